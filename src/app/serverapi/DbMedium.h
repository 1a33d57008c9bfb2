#pragma once

#include "app/serverapi/DbRecordEnums.h"

#include <QList>
#include <QObject>
#include <QString>

class DbAlbum;
class DbTrack;

// A medium of a release of the online music database: its tracks in medium order.
class DbMedium : public QObject
{
    Q_OBJECT

public:
    explicit DbMedium(QObject *parent = nullptr);

    DbAlbum *album = nullptr;

    const QList<DbTrack *> &tracks() const { return _tracks; }
    // Stores the list and makes the medium the parent of every track; the tracks' medium field is
    // the caller's to set.
    void setTracks(const QList<DbTrack *> &tracks);

    // The medium's number within the release.
    int position = 0;
    DbMediumFormat format = DbMediumFormat::Other;
    QString title;

    // "CD 1", "Medium 2: Bonus disc": the format (or "medium" for an unknown one), the position and
    // the title when there is one.
    QString description() const;

private:
    QList<DbTrack *> _tracks;
};
