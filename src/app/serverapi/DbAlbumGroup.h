#pragma once

#include "app/serverapi/DbRecordEnums.h"
#include "coreutil/PartialDateTime.h"

#include <QList>
#include <QObject>
#include <QString>

class DbAlbum;
class DbArtist;

// A release group of the online music database: every version of one album. Owns its releases
// (and through them their mediums and tracks); the artists belong to the lookup's owner.
class DbAlbumGroup : public QObject
{
    Q_OBJECT

public:
    explicit DbAlbumGroup(QObject *parent = nullptr);

    // The service's release-group id; the release-group lookup sends it back.
    int id = 0;
    // The credited artists as one display text.
    QString artistCredit;
    // Not owned.
    QList<DbArtist *> artists;

    const QList<DbAlbum *> &albums() const { return _albums; }
    // Stores the list and makes the group the parent of every release; the releases' group field is
    // the caller's to set.
    void setAlbums(const QList<DbAlbum *> &albums);

    QString name;
    DbAlbumGroupType type = DbAlbumGroupType::Other;
    QList<DbAlbumGroupContentType> contentTypes;
    DbAlbumStatus status = DbAlbumStatus::Other;
    PartialDateTime firstReleaseDate;

    bool isVariousArtistsAlbum() const { return artists.isEmpty(); }
    // An official album without content types.
    bool isStudioAlbum() const;

    // "Bootleg live compilation album": the group's kind for a release of the status.
    QString typeDescription() const { return typeDescription(status); }
    QString typeDescription(DbAlbumStatus status) const;

    // The release to offer first for a wanted number of tracks (0 for none): the earliest release
    // that no later one is preferred over; null without releases.
    DbAlbum *preferredAlbum(int trackCount) const;

private:
    QList<DbAlbum *> _albums;
};
