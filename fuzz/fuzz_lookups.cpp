// Answers of the database tagger's lookups as their readers take them: the free-text search, the
// cover search, the release-group lookup and the track lookup (the first byte picks the reader; the
// rest is the answer document). The records read are then described and ranked as the wizard does.
// Nothing may crash or hang, and the records always match the elements they came from.
#include "app/AppResources.h"
#include "app/serverapi/DbAlbum.h"
#include "app/serverapi/DbAlbumGroup.h"
#include "app/serverapi/DbArtist.h"
#include "app/serverapi/DbMedium.h"
#include "app/serverapi/DbTrack.h"
#include "app/serverapi/ManualImageLookupApiCall.h"
#include "app/serverapi/ManualLookupApiCall.h"
#include "app/serverapi/ReleaseGroupLookupApiCall.h"
#include "app/serverapi/TrackLookupApiCall.h"
#include "coreutil/Exception.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/XmlUtil.h"
#include "support/FuzzSupport.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItem.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Counts direct children only: an "a" inside an "r" does not count as an "a" of the element above.
// A null parent gives 0, so a missing answer is expected to yield no records.
int fuzzLookupsCount(const QDomElement &parent, const QString &name)
{
    int count = 0;
    for (QDomElement e = parent.firstChildElement(name); !e.isNull(); e = e.nextSiblingElement(name))
        ++count;
    return count;
}

// Aborts in every build, where an assert would vanish under NDEBUG.
void fuzzLookupsCheck(bool condition)
{
    if (!condition)
        std::abort();
}

void fuzzLookupsManual(const QDomElement &data)
{
    // Parent of the records read, which are deleted with it on return.
    QObject owner;
    const ManualLookupApiCall::Result result = ManualLookupApiCall::readDataElement(data, &owner, nullptr);
    // With too many results nothing may be handed out, and no record may be left behind under the
    // owner either.
    if (result.tooManyResults) {
        fuzzLookupsCheck(result.artists.isEmpty() && result.albumGroups.isEmpty() && owner.children().isEmpty());
        return;
    }
    fuzzLookupsCheck(result.artists.size() == fuzzLookupsCount(data, QStringLiteral("a")));
    fuzzLookupsCheck(result.albumGroups.size() == fuzzLookupsCount(data, QStringLiteral("rg")));
    // Finds records that were created but not listed. Two "a" and three "rg" elements must leave
    // exactly five children.
    fuzzLookupsCheck(owner.children().size() == result.artists.size() + result.albumGroups.size());
    for (const DbArtist *artist : result.artists)
        artist->displayName();
    for (const DbAlbumGroup *group : result.albumGroups) {
        // Compares pointers: a group must refer to the artist objects of this result, not to equal
        // copies.
        for (DbArtist *artist : group->artists)
            fuzzLookupsCheck(result.artists.contains(artist));
        group->typeDescription();
        // Groups from the search carry no albums yet, so there is none to prefer.
        fuzzLookupsCheck(!group->preferredAlbum(10));
    }
}

void fuzzLookupsCovers(const QDomElement &data)
{
    const ManualImageLookupApiResult result = ManualImageLookupApiCall::readDataElement(data);
    fuzzLookupsCheck(result.downloadedImageCount() == 0);
    // The "a" elements count only when the answer was not cut off as too large; otherwise the list
    // must be empty.
    fuzzLookupsCheck(result.covers.size() == (result.tooManyResults ? 0 : fuzzLookupsCount(data, QStringLiteral("a"))));
}

void fuzzLookupsReleaseGroup(const QDomElement &data)
{
    // On the stack: its albums are its children and go with it when the function returns.
    DbAlbumGroup group;
    group.firstReleaseDate = PartialDateTime(QStringLiteral("2004-03"), QStringLiteral("yyyy-MM"));
    ReleaseGroupLookupApiCall::readDataElement(data, &group);
    fuzzLookupsCheck(group.albums().size() == fuzzLookupsCount(data, QStringLiteral("r")));
    // Moves in step with the albums, so the second album is checked against the second "r". This
    // holds the reader to document order as well as to the right number.
    QDomElement release = data.firstChildElement(QStringLiteral("r"));
    int trackCount = 0;
    for (const DbAlbum *album : group.albums()) {
        fuzzLookupsCheck(album->parent() == &group && album->group == &group && !album->releaseEvents.isEmpty());
        fuzzLookupsCheck(album->mediums().size() == fuzzLookupsCount(release, QStringLiteral("m")));
        fuzzLookupsCheck(album->images.size() == fuzzLookupsCount(release, QStringLiteral("a")));
        for (const DbMedium *medium : album->mediums()) {
            fuzzLookupsCheck(medium->parent() == album && medium->album == album);
            for (const DbTrack *track : medium->tracks())
                fuzzLookupsCheck(track->parent() == medium && track->medium == medium);
            // The results of this and the description calls below are dropped; they run only to
            // show that any record read can be described.
            medium->description();
        }
        // Ends up as the track count of the last album, or stays 0 without albums.
        trackCount = album->tracks().size();
        album->mediumDescription();
        album->trackCountDescription();
        album->countryDescription();
        album->typeDescription();
        album->firstReleaseDate();
        release = release.nextSiblingElement(QStringLiteral("r"));
    }
    // If the last album has 12 tracks, this asks for 0, 12 and 13: no count, one that matches an
    // album, and one just above it. Each time the choice must be an album of this group, and null
    // is allowed only when the group has none.
    for (int wanted : {0, trackCount, trackCount + 1}) {
        DbAlbum *preferred = group.preferredAlbum(wanted);
        fuzzLookupsCheck(preferred ? group.albums().contains(preferred) : group.albums().isEmpty());
    }
}

void fuzzLookupsTracks(const QDomElement &data)
{
    // Built once: the request reads the identification settings.
    static const TrackLookupApiCall *call = new TrackLookupApiCall({{1, 2}}, nullptr);
    // Two tags on track 1, one on track 2.
    AudioTag first;
    AudioTag copy;
    AudioTag second;
    QMultiMap<int, AudioTag *> tags;
    // The map holds plain pointers to the tags above, which outlive the call.
    tags.insert(1, &first);
    tags.insert(1, &copy);
    tags.insert(2, &second);
    // Unlike the other readers, this one is not run on a null element.
    const QDomElement group = data.firstChildElement(QStringLiteral("g"));
    if (group.isNull())
        return;
    call->readTrackGroupElement(group, false, tags);
    // Both tags of track 1 must receive the same number of items. Only the counts are compared,
    // not the values.
    fuzzLookupsCheck(first.tagItems().size() == copy.tagItems().size());
    for (const AudioTag *tag : {&first, &copy, &second}) {
        // Items meant for two tags must exist once per tag; a shared item would have the wrong
        // parent in one of them.
        for (const TagItem *item : tag->tagItems())
            fuzzLookupsCheck(item->parent() == tag);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The static initialiser runs once per process, before any reader is called.
    static const bool registered = [] {
        AppResources::registerResources();
        return true;
    }();
    Q_UNUSED(registered);
    QByteArray input = FuzzSupport::bytes(data, size);
    // Has to come before parsing, because it takes its byte off the input and only the rest is the
    // document.
    const int reader = FuzzSupport::choose(input, 4);
    QDomDocument document;
    try {
        document = XmlUtil::createDocumentFromByteArray_E(input);
    } catch (const Exception &) {
        return 0; // not XML: refused before any reader sees it
    }
    // If the path leads to no element, the result is null. The first three readers still run on it
    // and must then return no records.
    const QDomElement answer = XmlUtil::queryNode(document, QStringLiteral("r/d")).toElement();
    switch (reader) {
    case 0:
        fuzzLookupsManual(answer);
        break;
    case 1:
        fuzzLookupsCovers(answer);
        break;
    case 2:
        fuzzLookupsReleaseGroup(answer);
        break;
    default:
        fuzzLookupsTracks(answer);
        break;
    }
    return 0;
}
