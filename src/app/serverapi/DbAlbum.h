#pragma once

#include "app/serverapi/DbAlbumImage.h"
#include "app/serverapi/DbRecordEnums.h"
#include "coreutil/PartialDateTime.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class DbAlbumGroup;
class DbMedium;
class DbTrack;

// A release of the online music database: one version of an album, with its mediums, release
// events and covers. Carries the rule by which the release of a group to offer first is chosen.
class DbAlbum : public QObject
{
    Q_OBJECT

public:
    explicit DbAlbum(QObject *parent = nullptr);

    // The group the release belongs to; the release-group lookup sets it and parents the release.
    DbAlbumGroup *group = nullptr;
    QString artistCredit;

    const QList<DbMedium *> &mediums() const { return _mediums; }
    // Stores the list and makes the release the parent of every medium; the mediums' album field
    // is the caller's to set.
    void setMediums(const QList<DbMedium *> &mediums);

    QString name;
    DbAlbumStatus status = DbAlbumStatus::Other;
    // Country code to the release date in that country.
    QMap<QString, PartialDateTime> releaseEvents;
    QList<DbAlbumImage> images;

    // The tracks of all mediums, medium after medium.
    QList<DbTrack *> tracks() const;
    // The earliest release-event date; all parts absent without events.
    PartialDateTime firstReleaseDate() const;

    // "2×CD + DVD": the mediums counted per format.
    QString mediumDescription() const;
    // "12 + 9": the track count of each medium.
    QString trackCountDescription() const;
    // The English names of the release countries, each once, sorted.
    QString countryDescription() const;
    // The group's kind for this release's status; empty without a group.
    QString typeDescription() const;

    // Whether this release is to be offered before the other, for a wanted number of tracks (0 for
    // none): official first, then the better track-count fit, then the higher score.
    bool isPreferredOver(const DbAlbum *other, int trackCount) const;

    // The weighted sum of group type, content types, medium formats, track fit, date and country
    // by which releases of equal status and fit are ordered.
    double preferenceScore(int trackCount) const;
    // How well the release's track counts meet the wanted number: 2 when a medium or the whole
    // release has exactly that many, 1 when one has more, 0 otherwise.
    int trackCountFitLevel(int trackCount) const;
    // How much a medium of the format is worth in a release first released on that date.
    static double mediumFormatValue(DbMediumFormat format, const PartialDateTime &firstReleaseDate);

private:
    QList<DbMedium *> _mediums;
};
