/*
 * Gathers votes on which texts are artists and which are albums, then uses them to pick one group
 * of a list for each role. addEntry() files votes under a normalised key and itemEntry() finds
 * them again, so the votes must be in before apply() runs. apply() leaves the counts alone and
 * writes its decision to the winning group and its segments.
 */
#include "app/identification/IdTaggingPool.h"

#include "app/identification/IdArtistName.h"
#include "app/identification/IdSegment.h"
#include "app/identification/IdSegmentGroup.h"
#include "app/identification/IdTaggingPoolItemEntry.h"
#include "coreutil/StringUtil.h"

namespace {

// The most a value found only in folder names is raised to.
constexpr int idTaggingPoolFolderOnlyCap = 15;

bool idTaggingPoolHasNonFolderSegment(const IdSegmentGroup *group)
{
    for (const IdSegment *segment : group->segments()) {
        if (segment->stringType() != IdStringType::FolderNames)
            return true;
    }
    return false;
}

// A value of 30 or more votes Strong, 0 to 29 Medium and a negative one Weak.
IdTaggingPoolItemType idTaggingPoolVoteType(int value)
{
    if (value >= 30)
        return IdTaggingPoolItemType::Strong;
    if (value >= 0)
        return IdTaggingPoolItemType::Medium;
    return IdTaggingPoolItemType::Weak;
}

} // namespace

IdTaggingPool::IdTaggingPool(QObject *parent) : QObject(parent) {}

IdTaggingPool::~IdTaggingPool() = default;

// Filing and lookup must both use this key, or votes would not be found. Artists are keyed by the
// index name of IdArtistName, other values by the plain index string.
QString IdTaggingPool::entryKey(const QString &text, IdSegmentInterpretation interpretation)
{
    if (interpretation == IdSegmentInterpretation::Artist) {
        IdArtistName name;
        name.setName(text);
        return name.indexName();
    }
    return StringUtil::indexString(text);
}

void IdTaggingPool::addEntry(const IdSegmentGroup *group, IdSegmentInterpretation interpretation)
{
    if (!group)
        return;
    const QString key = entryKey(group->stringData(), interpretation);
    const IdTaggingPoolItemType type = idTaggingPoolVoteType(group->interpretationValue(interpretation));
    auto found = _entries.find(key);
    if (found == _entries.end()) {
        // The first entry of the pair counts artist votes, the second album votes. Both are made
        // at once with the pool as parent, so a lookup for the role without votes still finds an
        // entry.
        found = _entries.insert(key, EntryPair(new IdTaggingPoolItemEntry(this),
                                               new IdTaggingPoolItemEntry(this)));
    }
    if (interpretation == IdSegmentInterpretation::Artist)
        found.value().first->increaseCount(type);
    else if (interpretation == IdSegmentInterpretation::Album)
        found.value().second->increaseCount(type);
}

IdTaggingPoolItemEntry *IdTaggingPool::itemEntry(const IdSegmentGroup *group,
                                                 IdSegmentInterpretation interpretation) const
{
    if (!group
        || (interpretation != IdSegmentInterpretation::Artist && interpretation != IdSegmentInterpretation::Album))
        return nullptr;
    const auto found = _entries.constFind(entryKey(group->stringData(), interpretation));
    if (found == _entries.constEnd())
        return nullptr;
    IdTaggingPoolItemEntry *entry =
        interpretation == IdSegmentInterpretation::Artist ? found.value().first : found.value().second;
    // Set for the group being asked about, since groups with the same key share the entry.
    entry->setIsFolderUsable(idTaggingPoolHasNonFolderSegment(group));
    return entry;
}

bool IdTaggingPool::apply(const QList<IdSegmentGroup *> &groups, IdSegmentInterpretation interpretation,
                          bool nonFolderOnly) const
{
    if (groups.isEmpty())
        return false;
    IdSegmentGroup *best = nullptr;
    int bestValue = 0;
    for (IdSegmentGroup *group : groups) {
        const int value = group->interpretationValue(interpretation);
        // Testing for no best yet lets a negative first value in; on equal values the earlier
        // group stays.
        if (!best || value > bestValue) {
            best = group;
            bestValue = value;
        }
    }
    const IdTaggingPoolItemEntry *bestEntry = itemEntry(best, interpretation);

    IdSegmentGroup *winner = nullptr;
    IdTaggingPoolItemEntry *winnerEntry = nullptr;
    for (IdSegmentGroup *group : groups) {
        if (nonFolderOnly && !idTaggingPoolHasNonFolderSegment(group))
            continue;
        IdTaggingPoolItemEntry *entry = itemEntry(group, interpretation);
        // Compares the entries, not the pointers; a tie keeps the earlier group.
        if (entry && (!winnerEntry || *winnerEntry < *entry)) {
            winner = group;
            winnerEntry = entry;
        }
    }
    if (!winner || !winnerEntry->isUseable())
        return false;
    // When the votes favour another group than the one with the highest value of its own, they
    // must be strong enough to overrule that group's entry.
    if (winner != best && bestEntry && !winnerEntry->canOverrule(bestEntry))
        return false;

    // A value that reads as a title is not taken against it lightly.
    IdTaggingPoolItemEntry title;
    // A title value of exactly 0 casts no vote here, whereas idTaggingPoolVoteType() would make it
    // Medium.
    const int titleValue = winner->interpretationValue(IdSegmentInterpretation::Title);
    if (titleValue >= 30)
        title.increaseCount(IdTaggingPoolItemType::Strong);
    else if (titleValue > 0)
        title.increaseCount(IdTaggingPoolItemType::Medium);
    if (!winnerEntry->canOverrule(&title))
        return false;

    const IdSegmentInterpretation other = interpretation == IdSegmentInterpretation::Artist
                                              ? IdSegmentInterpretation::Album
                                              : IdSegmentInterpretation::Artist;
    // The same text may also have votes for the opposite role, and the winner must beat those too.
    const IdTaggingPoolItemEntry *otherEntry = itemEntry(winner, other);
    if (otherEntry && !winnerEntry->canOverrule(otherEntry))
        return false;

    const int current = winner->interpretationValue(interpretation);
    // The group receives a difference, not the new value: if 5 were raised to 40 for a group found
    // only in folder names, the cap makes it 15 and the adjustment 10.
    int value = winnerEntry->overruleValue(current);
    if (value > idTaggingPoolFolderOnlyCap && !idTaggingPoolHasNonFolderSegment(winner))
        value = idTaggingPoolFolderOnlyCap;
    winner->setInterpretationAdjustment(interpretation, value - current);
    for (IdSegment *segment : winner->segments())
        segment->setFileInterpretation(interpretation);
    return true;
}

void IdTaggingPool::apply(const QList<IdSegmentGroup *> &groups, bool restrictArtist, bool restrictAlbum) const
{
    if (groups.isEmpty())
        return;
    // Order matters: the album is held to groups with a segment from outside the folder names only
    // if no artist was applied. Once an album is applied, a restricted artist search is repeated
    // over all groups, so a folder name can then supply the artist.
    const bool artist = apply(groups, IdSegmentInterpretation::Artist, restrictArtist);
    const bool album = apply(groups, IdSegmentInterpretation::Album, restrictAlbum && !artist);
    if (album && restrictArtist)
        apply(groups, IdSegmentInterpretation::Artist, false);
}
