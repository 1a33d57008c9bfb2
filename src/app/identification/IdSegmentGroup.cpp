/*
 * Gathers segments that seem to state the same value in different sources and derives one text,
 * version info, artist name and set of scores from them. canAddSegment only tests a segment,
 * addSegment takes it without a test, and append links the group whose text follows. Text, version
 * info and artist name are built together on demand and cover the whole chain of linked groups,
 * whereas scores are summed on every read from the group's own segments alone. Even const score
 * reads can create explicit entries in member segments, with the value their default already gave.
 */
#include "app/identification/IdSegmentGroup.h"

#include "app/identification/IdSegment.h"
#include "app/identification/IdString.h"
#include "app/identification/IdStringHandler.h"
#include "app/identification/IdVersionItem.h"
#include "app/identification/IdWord.h"
#include "coreutil/StringUtil.h"

#include <QSet>
#include <QVector>

#include <cstdlib>

namespace {

bool idSegmentGroupIsTagType(IdStringType type)
{
    return type != IdStringType::FolderNames && type != IdStringType::FileName;
}

bool idSegmentGroupIsTrackNumberPart(const IdSegment *segment)
{
    const int type = segment->segmentType();
    return type == 2 || type == 3 || type == 4;
}

// A segment that repeats in many strings or comes from a folder name: a value shared by many files.
bool idSegmentGroupIsBroad(const IdSegment *segment)
{
    return segment->cardinality() > IdSegmentGroup::broadCardinality
           || segment->stringType() == IdStringType::FolderNames;
}

IdSegmentInterpretation idSegmentGroupFileInterpretation(const QList<IdSegment *> &segments)
{
    // The first segment that has one decides, and later segments are not compared with it.
    for (const IdSegment *segment : segments) {
        if (segment->hasFileInterpretation())
            return segment->fileInterpretation();
    }
    return IdSegmentInterpretation::None;
}

// The positions of the first and last regular word; false when there is none.
bool idSegmentGroupRegularSpan(const IdSegment *segment, int &first, int &last)
{
    // Other words at either end do not count, so append compares the places of regular words only.
    const QList<IdWord *> regular = segment->regularWords();
    if (regular.isEmpty())
        return false;
    first = regular.first()->position();
    last = regular.last()->position();
    return true;
}

} // namespace

IdSegmentGroup::IdSegmentGroup(QObject *parent) : QObject(parent)
{
    _artistName.setName(QString());
}

IdSegmentGroup::~IdSegmentGroup() = default;

void IdSegmentGroup::addSegment(IdSegment *segment)
{
    _segments.append(segment);
    // Moves the segment's back link to this group. An earlier group keeps the segment in its list,
    // and the segment's QObject parent stays as it was.
    segment->setSegmentGroup(this);
    _stringDataValid = false;
    _interpretationValid = false;
}

bool IdSegmentGroup::canAddSegment(IdSegment *segment, bool strict) const
{
    if (!segment->isRegular())
        return false;
    if (_segments.isEmpty())
        return true;

    const IdStringType type = segment->stringType();
    const bool fromFolder = type == IdStringType::FolderNames;
    // A likely title does not share a group with a value that many files have in common. The check
    // after this one covers the opposite case, a shared value meeting a group that already scores
    // high as a title.
    if (segment->interpretationValue(IdSegmentInterpretation::Title) >= highScore) {
        for (const IdSegment *member : _segments) {
            if (member->cardinality() > broadCardinality || member->stringType() == IdStringType::FolderNames)
                return false;
        }
    }

    const bool broad = idSegmentGroupIsBroad(segment);
    if (broad && interpretationValue(IdSegmentInterpretation::Title) >= highScore)
        return false;

    if (strict) {
        for (const IdSegment *member : _segments) {
            const bool memberFromFolder = member->stringType() == IdStringType::FolderNames;
            if (broad) {
                // A file name of low cardinality refuses any broad segment. A tag field of low
                // cardinality refuses one too, unless it comes from a folder, so a folder name may
                // join a rare tag field but not a rare file name.
                if (!memberFromFolder && member->cardinality() <= broadCardinality
                    && (member->stringType() == IdStringType::FileName || !fromFolder))
                    return false;
            } else {
                // The new segment cannot be a folder name here, since those count as broad. A file
                // name refuses a folder member, while a tag field accepts one.
                if (memberFromFolder && type == IdStringType::FileName)
                    return false;
                if (!memberFromFolder && member->cardinality() > broadCardinality)
                    return false;
            }
        }
    }

    // No contradiction between the group's scores and the segment's.
    QList<IdSegmentInterpretation> checked = interpretations();
    const QMap<IdSegmentInterpretation, int> explicitValues = segment->interpretationValues();
    for (auto it = explicitValues.constBegin(); it != explicitValues.constEnd(); ++it) {
        if (!checked.contains(it.key()))
            checked.append(it.key());
    }
    for (IdSegmentInterpretation interpretation : qAsConst(checked)) {
        // Only opposite scores that both reach contradictionScore block the segment; a strong
        // score against a weak opposite one passes. The group's side includes its member bonus and
        // its adjustments.
        const int groupValue = interpretationValue(interpretation);
        const int value = segment->interpretationValue(interpretation);
        if ((groupValue <= -contradictionScore && value >= contradictionScore)
            || (groupValue >= contradictionScore && value <= -contradictionScore))
            return false;
    }

    // A track-number part never joins folder names, nor the other way round.
    bool trackNumberPart = idSegmentGroupIsTrackNumberPart(segment);
    bool folderName = fromFolder;
    // The newcomer and the members are judged together, so one track-number part and one folder
    // name anywhere among them are enough to refuse.
    for (const IdSegment *member : _segments) {
        trackNumberPart = trackNumberPart || idSegmentGroupIsTrackNumberPart(member);
        folderName = folderName || member->stringType() == IdStringType::FolderNames;
    }
    if (trackNumberPart && folderName)
        return false;

    // One segment per source: one folder name, one file name, one tag field.
    for (const IdSegment *member : _segments) {
        // A second file name is refused, but a file name and a tag field may meet. Two tag fields
        // need the same type and different string indexes: Title 0 can join Title 1, but not
        // Artist 0 or another segment of Title 0.
        const IdStringType memberType = member->stringType();
        if (!idSegmentGroupIsTagType(type)) {
            if (memberType == type)
                return false;
        } else if (idSegmentGroupIsTagType(memberType)) {
            if (memberType != type)
                return false;
            if (member->stringIndex() == segment->stringIndex())
                return false;
        }
    }

    // The new text has to resemble every member, not just one, or near matches could lead step by
    // step to unrelated values. Truncation is tested both ways because either side may be the
    // cut-off one.
    const QString text = segment->stringData();
    for (const IdSegment *member : _segments) {
        const QString memberText = member->stringData();
        if (!IdStringHandler::isSimilarArtist(memberText, text) && !StringUtil::isNumericallyEqual(memberText, text)
            && !StringUtil::isTruncationOf(memberText, text) && !StringUtil::isTruncationOf(text, memberText))
            return false;
    }
    return true;
}

// Links the group whose text directly follows this one in the same strings. A failed check returns
// false before the link is set, and an existing link is never replaced.
bool IdSegmentGroup::append(const IdSegmentGroup *other)
{
    if (_nextGroup || !other || other == this)
        return false;
    if (_segments.size() != other->_segments.size())
        return false;
    // Split type 2 on any own segment forbids a continuation; the split types of the other group
    // are not looked at.
    for (const IdSegment *segment : _segments) {
        if (segment->splitType() == 2)
            return false;
    }

    const bool agree = [&] {
        // One of these fields scoring high on both sides is enough. Failing that, both groups need
        // the same file interpretation.
        for (IdSegmentInterpretation interpretation :
             {IdSegmentInterpretation::Artist, IdSegmentInterpretation::Album, IdSegmentInterpretation::Title}) {
            if (interpretationValue(interpretation) >= highScore && other->interpretationValue(interpretation) >= highScore)
                return true;
        }
        const IdSegmentInterpretation own = idSegmentGroupFileInterpretation(_segments);
        return own != IdSegmentInterpretation::None && own == idSegmentGroupFileInterpretation(other->_segments);
    }();
    if (!agree)
        return false;

    const int count = _segments.size();
    QVector<int> firsts(count);
    QVector<int> lasts(count);
    QVector<int> otherFirsts(count);
    for (int i = 0; i < count; ++i) {
        int unused = 0;
        // A segment without a regular word has no position to compare, so it rules out the link.
        if (!idSegmentGroupRegularSpan(_segments.at(i), firsts[i], lasts[i])
            || !idSegmentGroupRegularSpan(other->_segments.at(i), otherFirsts[i], unused))
            return false;
    }
    // Each own segment claims one partner that is still free, which with equal counts pairs the
    // groups one to one. If its last regular word is at position 3, the partner must lie on the
    // same string and start at position 4.
    QVector<bool> paired(count, false);
    for (int i = 0; i < count; ++i) {
        const IdSegment *segment = _segments.at(i);
        int partner = -1;
        for (int j = 0; j < count && partner < 0; ++j) {
            if (!paired.at(j) && other->_segments.at(j)->string() == segment->string()
                && otherFirsts.at(j) == lasts.at(i) + 1)
                partner = j;
        }
        if (partner < 0)
            return false;
        paired[partner] = true;
    }

    _nextGroup = other;
    // Only the text caches follow the chain. The scores cover the own segments alone and are
    // unaffected by the link.
    _stringDataValid = false;
    return true;
}

QString IdSegmentGroup::stringData() const
{
    reCreateCaches();
    return _stringData;
}

IdVersionInfo IdSegmentGroup::versionInfo() const
{
    reCreateCaches();
    return _versionInfo;
}

IdArtistName IdSegmentGroup::artistName() const
{
    reCreateCaches();
    return _artistName;
}

// Agreement between sources earns one point per member beyond the first. Three segments with
// Artist scores 10, 5 and 0 and an adjustment of -4 give 2 + 15 - 4 = 13. An interpretation
// without an explicit score in any member uses the summed defaults, and an empty group starts from
// -1.
int IdSegmentGroup::interpretationValue(IdSegmentInterpretation interpretation) const
{
    reComputeInterpretation();
    return int(_segments.size()) - 1 + _interpretationValues.value(interpretation, _defaultInterpretationValue)
           + _interpretationAdjustments.value(interpretation, 0);
}

// Never returns None. Two segments scored -2 each give 1 - 4 = -3 and so Low, while -1 and -2 give
// -2, which is no longer Low.
IdSegmentAccuracy IdSegmentGroup::interpretationAccuracy(IdSegmentInterpretation interpretation) const
{
    const int value = interpretationValue(interpretation);
    if (value < -2)
        return IdSegmentAccuracy::Low;
    if (value >= highScore)
        return IdSegmentAccuracy::High;
    return IdSegmentAccuracy::Medium;
}

QList<IdSegmentInterpretation> IdSegmentGroup::interpretations() const
{
    reComputeInterpretation();
    return _interpretationValues.keys();
}

// Replaces an earlier adjustment instead of adding to it, so 5 and then 3 leaves 3. It is applied
// when a score is read, so no cache has to be cleared.
void IdSegmentGroup::setInterpretationAdjustment(IdSegmentInterpretation interpretation, int adjustment)
{
    _interpretationAdjustments.insert(interpretation, adjustment);
}

// A group of one with Artist 10, Album 0 and Title -5 against a segment with 4, 0 and 0 gives 6 +
// 0 + 5 = 11. The member bonus of a larger group counts in each of the three distances.
int IdSegmentGroup::interpretationDifference(IdSegment *segment) const
{
    int difference = 0;
    for (IdSegmentInterpretation interpretation :
         {IdSegmentInterpretation::Artist, IdSegmentInterpretation::Album, IdSegmentInterpretation::Title})
        difference += std::abs(interpretationValue(interpretation) - segment->interpretationValue(interpretation));
    return difference;
}

bool IdSegmentGroup::hasStringType(IdStringType type, bool all) const
{
    if (_segments.isEmpty())
        return all;
    for (const IdSegment *segment : _segments) {
        const bool matches = segment->stringType() == type;
        if (all && !matches)
            return false;
        if (!all && matches)
            return true;
    }
    // Getting here means no mismatch if all is set and no match if it is not, so all is the right
    // answer in both cases.
    return all;
}

// The highest member value counts, so a single widespread segment is enough for isPossibleTitle to
// refuse the group.
int IdSegmentGroup::cardinality() const
{
    int result = 0;
    for (const IdSegment *segment : _segments)
        result = qMax(result, segment->cardinality());
    return result;
}

bool IdSegmentGroup::isPossibleTitle() const
{
    // An empty group still passes here, whereas processForPossibleTitle refuses one.
    if (_segments.isEmpty())
        return true;
    if (cardinality() > broadCardinality)
        return false;
    for (const IdSegment *segment : _segments) {
        if (segment->segmentType() == 13)
            return false;
    }
    return true;
}

// Stricter than isPossibleTitle: the segments may come only from file names and Title tags, and at
// least one must be from a file name.
bool IdSegmentGroup::processForPossibleTitle() const
{
    if (_segments.isEmpty())
        return false;
    bool fileName = false;
    for (const IdSegment *segment : _segments) {
        const IdStringType type = segment->stringType();
        if (type != IdStringType::FileName && type != IdStringType::Title)
            return false;
        fileName = fileName || type == IdStringType::FileName;
    }
    if (!fileName)
        return false;
    for (IdSegment *segment : _segments) {
        // Type 13 passes whatever its score. Other segments need type 1 and a Title score of at
        // least -29, so -30 fails.
        if (segment->segmentType() != 13
            && (segment->interpretationValue(IdSegmentInterpretation::Title) < -29 || segment->segmentType() != 1))
            return false;
        // Applies to type 13 as well.
        if (StringUtil::isNumeric(segment->stringData()))
            return false;
    }
    return true;
}

bool IdSegmentGroup::isRelated(const QString &text) const
{
    const QString value = stringData();
    // Texts with equal index strings count as the same value rather than a related one, so they
    // are turned away before any similarity test.
    if (StringUtil::indexString(text) == StringUtil::indexString(value))
        return false;
    if (StringUtil::isSimilar(text, value))
        return true;
    const int n = StringUtil::unicodeSize(text);
    for (const IdSegment *segment : _segments) {
        const QString segmentText = segment->stringData();
        const int m = StringUtil::unicodeSize(segmentText);
        // Both sides are cut to the shorter length, so a text that matches just the beginning of
        // the other still counts. With sizes 5 and 9, the first 5 of the segment are compared with
        // the whole text.
        if (n < m) {
            if (StringUtil::isSimilar(StringUtil::unicodeMid(segmentText, 0, n), text))
                return true;
        } else if (StringUtil::isSimilar(segmentText, StringUtil::unicodeMid(text, 0, m))) {
            return true;
        }
    }
    return false;
}

QList<IdSegment *> IdSegmentGroup::chainSegments() const
{
    QList<IdSegment *> result = _segments;
    // Starting with this group as seen ends the walk even if the links should lead back here.
    QSet<const IdSegmentGroup *> seen{this};
    for (const IdSegmentGroup *group = _nextGroup; group && !seen.contains(group); group = group->_nextGroup) {
        seen.insert(group);
        result += group->_segments;
    }
    return result;
}

// One flag covers all three results. addSegment and append clear it on their own group only, so
// groups further down the chain should get their segments before this one is read.
void IdSegmentGroup::reCreateCaches() const
{
    if (_stringDataValid)
        return;
    reCreateVersionInfo();
    reCreateStringData();
    // Must follow reCreateStringData, because the name is made from _stringData.
    reCreateArtistName();
    _stringDataValid = true;
}

void IdSegmentGroup::reCreateVersionInfo() const
{
    QList<IdVersionItem *> items;
    for (const IdSegment *segment : chainSegments())
        items.append(segment->versionItem());
    _versionInfo.setVersionItems(items);
}

void IdSegmentGroup::reCreateStringData() const
{
    _stringData.clear();
    if (_segments.isEmpty())
        return;

    // The full forms: segments of which another segment is a cut-off form.
    const int count = _segments.size();
    QStringList texts;
    for (const IdSegment *segment : _segments)
        texts.append(segment->stringData());
    QList<IdSegment *> candidates;
    for (int j = 0; j < count; ++j) {
        // A text is kept when some other member is a cut-off form of it: with Long Ti and Long
        // Title, only Long Title becomes a candidate. If no member is cut off, all of them
        // compete.
        for (int k = 0; k < count; ++k) {
            if (k != j && StringUtil::isTruncationOf(texts.at(k), texts.at(j))) {
                candidates.append(_segments.at(j));
                break;
            }
        }
    }
    if (candidates.isEmpty())
        candidates = _segments;

    // A tag field before the file name before a folder name.
    IdSegment *representative = nullptr;
    // Each pass scans all candidates before the next kind of source is tried, so the order of the
    // members matters only within one kind.
    for (int pass = 0; pass < 3 && !representative; ++pass) {
        for (IdSegment *candidate : qAsConst(candidates)) {
            const IdStringType type = candidate->stringType();
            const bool matches = pass == 0   ? idSegmentGroupIsTagType(type)
                                 : pass == 1 ? type == IdStringType::FileName
                                             : type == IdStringType::FolderNames;
            if (matches) {
                representative = candidate;
                break;
            }
        }
    }
    if (!representative)
        representative = candidates.first();

    // The representative and its continuations on the same string, with the words between them.
    const IdString *string = representative->string();
    QList<IdWord *> stringWords;
    if (string)
        stringWords = string->words();
    // Version phrases are left out of every segment's part, while the words between two segments
    // are added unchanged.
    QString text = representative->versionItem()->versionFreeString();
    const IdSegment *previous = representative;
    QSet<const IdSegmentGroup *> seen{this};
    for (const IdSegmentGroup *group = _nextGroup; group && !seen.contains(group); group = group->_nextGroup) {
        seen.insert(group);
        const IdSegment *next = nullptr;
        for (const IdSegment *segment : group->_segments) {
            if (segment->string() == string) {
                next = segment;
                break;
            }
        }
        // The first group without a segment on this string ends the text, even if a later group
        // has one.
        if (!next)
            break;
        if (!previous->words().isEmpty() && !next->words().isEmpty()) {
            // If the previous segment ends at index 2 and the next one starts at 5, words 3 and 4
            // are added. An index of -1 on either side adds nothing, which also covers a
            // representative without a string.
            const int from = stringWords.indexOf(previous->words().last());
            const int to = stringWords.indexOf(next->words().first());
            for (int i = from + 1; from >= 0 && i < to; ++i)
                text += stringWords.at(i)->stringData();
        }
        text += next->versionItem()->versionFreeString();
        previous = next;
    }
    _stringData = IdStringHandler::prettyString(text);
}

void IdSegmentGroup::reCreateArtistName() const
{
    QString floatingPart;
    bool conflict = false;
    for (const IdSegment *segment : chainSegments()) {
        const QString part = segment->artistName().floatingPart();
        if (part.isEmpty())
            continue;
        // The first spelling found is kept, and a difference in case alone is no conflict. One
        // real difference anywhere in the chain drops the floating part altogether.
        if (floatingPart.isEmpty())
            floatingPart = part;
        else if (part.compare(floatingPart, Qt::CaseInsensitive) != 0)
            conflict = true;
    }
    if (conflict)
        floatingPart.clear();
    _artistName.setName(_stringData);
    _artistName.setFloatingPart(floatingPart);
}

// Sums each interpretation over the own segments, using a member's default where it has no
// explicit score. If one segment has Artist 10 and default 0 and another only a default of -3,
// Artist sums to 7 and the default to -3; interpretationValue then adds 1 for the second member.
void IdSegmentGroup::reComputeInterpretation() const
{
    // Summed on every read: a member segment that a later group took reports its score changes
    // only to that group.
    _interpretationValid = true;
    _interpretationValues.clear();
    _defaultInterpretationValue = 0;
    QList<IdSegmentInterpretation> collected;
    for (const IdSegment *segment : _segments) {
        _defaultInterpretationValue += segment->defaultInterpretationValue();
        const QMap<IdSegmentInterpretation, int> explicitValues = segment->interpretationValues();
        for (auto it = explicitValues.constBegin(); it != explicitValues.constEnd(); ++it) {
            if (!collected.contains(it.key()))
                collected.append(it.key());
        }
    }
    for (IdSegmentInterpretation interpretation : qAsConst(collected)) {
        int sum = 0;
        // Creates the entry in any member that lacked it, which is why the segments are not const
        // in this loop.
        for (IdSegment *segment : _segments)
            sum += segment->interpretationValue(interpretation);
        _interpretationValues.insert(interpretation, sum);
    }
}
