/*
 * Asks for the releases of one group and builds them below that group as a tree of albums, mediums
 * and tracks. The answer lists artist credits once and refers to them by number, so they are read
 * into a table before the releases. Children are collected in lists and given to their owner once
 * complete, from the tracks upward. The group in the arguments is both the source of the id sent
 * and the place where the result goes, so it must outlive the call.
 */
#include "app/serverapi/ReleaseGroupLookupApiCall.h"

#include "app/serverapi/DbAlbum.h"
#include "app/serverapi/DbAlbumGroup.h"
#include "app/serverapi/DbMedium.h"
#include "app/serverapi/DbRecordEnums.h"
#include "app/serverapi/DbTrack.h"
#include "coreutil/PartialDateTime.h"

#include <QHash>

namespace {

const QString releaseGroupLookupDateFormat = QStringLiteral("yyyy-MM-ddThh:mm:ss:zzz");

int releaseGroupLookupNumber(const QDomElement &element, const QString &name)
{
    return element.attribute(name).toInt(); // 0 when missing or no number
}

} // namespace

ReleaseGroupLookupApiCall::ReleaseGroupLookupApiCall(const Args &args, QObject *parent)
    : ServerApiCall(QStringLiteral("b38ea9cf"), parent), _args(args)
{
    QDomElement data = requestDataElement();
    QDomDocument document = data.ownerDocument();
    QDomElement id = document.createElement(QStringLiteral("i"));
    // Without a group the request carries id 0, and execute_E later leaves the answer unread.
    id.appendChild(document.createTextNode(QString::number(args.albumGroup ? args.albumGroup->id : 0)));
    data.appendChild(id);
}

ReleaseGroupLookupApiCall::~ReleaseGroupLookupApiCall() = default;

void ReleaseGroupLookupApiCall::execute_E(CombinedProgressObject *progress)
{
    executeHelper_E(progress, timeLimit);
    // Reached only when the exchange did not throw, so a failed lookup leaves the group as it was.
    if (_args.albumGroup)
        readDataElement(responseDataElement(), _args.albumGroup);
}

void ReleaseGroupLookupApiCall::readDataElement(const QDomElement &data, DbAlbumGroup *group)
{
    // If a number occurs twice, the later credit wins.
    QHash<int, QString> credits;
    for (QDomElement e = data.firstChildElement(QStringLiteral("ac")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("ac")))
        credits.insert(releaseGroupLookupNumber(e, QStringLiteral("i")), e.attribute(QStringLiteral("n")));

    QList<DbAlbum *> albums;
    for (QDomElement r = data.firstChildElement(QStringLiteral("r")); !r.isNull();
         r = r.nextSiblingElement(QStringLiteral("r"))) {
        auto *album = new DbAlbum(group);
        album->group = group;
        album->name = r.attribute(QStringLiteral("n"));
        album->status = static_cast<DbAlbumStatus>(releaseGroupLookupNumber(r, QStringLiteral("s")));

        bool anyValidDate = false;
        for (QDomElement e = r.firstChildElement(QStringLiteral("e")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("e"))) {
            const PartialDateTime date(e.attribute(QStringLiteral("d")), releaseGroupLookupDateFormat);
            album->releaseEvents.insert(e.attribute(QStringLiteral("c")), date);
            anyValidDate = anyValidDate || date.isValid();
        }
        // The group's date steps in only when no event has a valid one. Events "DE" and "US"
        // without dates both get the group's 1999; if "DE" has a date of its own, "US" stays
        // without.
        if (!anyValidDate) {
            for (auto it = album->releaseEvents.begin(); it != album->releaseEvents.end(); ++it)
                it.value() = group->firstReleaseDate;
            // A release with no events gets one under an empty key, so there is at least one event
            // for every album.
            if (album->releaseEvents.isEmpty())
                album->releaseEvents.insert(QString(), group->firstReleaseDate);
        }
        // A number that is not in the table gives an empty credit. A missing attribute reads as 0
        // and is looked up like any other number.
        album->artistCredit = credits.value(releaseGroupLookupNumber(r, QStringLiteral("ac")));

        QList<DbMedium *> mediums;
        for (QDomElement m = r.firstChildElement(QStringLiteral("m")); !m.isNull();
             m = m.nextSiblingElement(QStringLiteral("m"))) {
            auto *medium = new DbMedium(album);
            medium->album = album;
            medium->title = m.attribute(QStringLiteral("n"));
            medium->position = releaseGroupLookupNumber(m, QStringLiteral("p"));
            medium->format = static_cast<DbMediumFormat>(releaseGroupLookupNumber(m, QStringLiteral("f")));
            QList<DbTrack *> tracks;
            for (QDomElement t = m.firstChildElement(QStringLiteral("t")); !t.isNull();
                 t = t.nextSiblingElement(QStringLiteral("t"))) {
                // The medium owns the track through the QObject parent; the pointer set next is a
                // plain link back up.
                auto *track = new DbTrack(medium);
                track->medium = medium;
                // A missing id becomes 0, not the -1 that a new record starts with.
                track->id = releaseGroupLookupNumber(t, QStringLiteral("i"));
                track->name = t.attribute(QStringLiteral("n"));
                track->position = releaseGroupLookupNumber(t, QStringLiteral("p"));
                track->length = releaseGroupLookupNumber(t, QStringLiteral("l"));
                track->artistCredit = credits.value(releaseGroupLookupNumber(t, QStringLiteral("ac")));
                tracks.append(track);
            }
            medium->setTracks(tracks);
            mediums.append(medium);
        }
        album->setMediums(mediums);

        for (QDomElement a = r.firstChildElement(QStringLiteral("a")); !a.isNull();
             a = a.nextSiblingElement(QStringLiteral("a")))
            album->images.append(readArtworkElement(a));
        albums.append(album);
    }
    // Handed over last, after all releases are built, and with an empty list when the answer has
    // none.
    group->setAlbums(albums);
}
