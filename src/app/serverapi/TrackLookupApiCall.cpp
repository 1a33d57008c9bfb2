/*
 * Builds a lookup request from a list of track ids and spreads the answer over the tags that
 * belong to each id. The constructor fills the request, execute_E runs the exchange, and
 * writeResult is then called to read the response, so it has an answer to work on only after
 * execute_E. Values given once for a whole group are read first and handed on to the reading of
 * each track in it.
 */
#include "app/serverapi/TrackLookupApiCall.h"

#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/XmlUtil.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItem.h"

TrackLookupApiCall::TrackLookupApiCall(const Args &args, QObject *parent)
    : MetadataApiCall(QStringLiteral("251c1a89"), parent), _trackIds(args.trackIds)
{
    // The request is one g element with a t child per id, in list order and with repeats kept: ids
    // 12 and 40 give two t elements whose i attributes are "12" and "40". An empty list still
    // sends the g element, without children.
    QDomElement data = requestDataElement();
    QDomElement group = XmlUtil::addChildElement_E(data, QStringLiteral("g"));
    for (int id : _trackIds) {
        QDomElement track = XmlUtil::addChildElement_E(group, QStringLiteral("t"));
        track.setAttribute(QStringLiteral("i"), QString::number(id));
    }
}

TrackLookupApiCall::~TrackLookupApiCall() = default;

void TrackLookupApiCall::execute_E(CombinedProgressObject *progress)
{
    executeHelper_E(progress, timeLimit);
}

void TrackLookupApiCall::writeResult(const QMultiMap<int, AudioTag *> &tags, bool downloadArtwork) const
{
    // Just the first g element is read. When the response has none, the tags stay as they are.
    const QDomElement group = responseDataElement().firstChildElement(QStringLiteral("g"));
    if (!group.isNull())
        readTrackGroupElement(group, downloadArtwork, tags);
}

void TrackLookupApiCall::readTrackGroupElement(const QDomElement &group, bool downloadArtwork,
                                               const QMultiMap<int, AudioTag *> &tags) const
{
    // Lives until the method returns, so whatever readMetadataElements parents to it outlasts the
    // loop that uses groupValues and is deleted afterwards.
    QObject temporary;
    const QMap<TagItemType, QList<TagItem *>> groupValues = readMetadataElements(group, downloadArtwork, &temporary);
    for (QDomElement track = group.firstChildElement(QStringLiteral("t")); !track.isNull();
         track = track.nextSiblingElement(QStringLiteral("t"))) {
        const QString idText = track.attribute(QStringLiteral("i"));
        bool ok = false;
        const int id = idText.toInt(&ok, 10);
        // A missing or non-numeric i attribute ends up here; that track is logged and skipped, and
        // the rest are still read.
        if (!ok) {
            Logger::error(0xe2234e42_msg, {idText});
            continue;
        }
        // One id can have several tags, and QMultiMap keeps equal keys adjacent. With two tags
        // under 7 and one under 8, track 7 fills the first two and stops at key 8. An id the
        // caller didn't register makes constFind return the end, so nothing is written.
        for (auto it = tags.constFind(id); it != tags.constEnd() && it.key() == id; ++it)
            readMetadataElements(track, groupValues, downloadArtwork, it.value());
    }
}
