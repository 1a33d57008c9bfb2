/*
 * Decides which parts of a file's names and tags are artist, album, title, track number and so on.
 * Each segment collects signed points per interpretation, segments are joined into groups, and
 * chooseResults matches groups with interpretations. All files run through the steps twice: the
 * first pass fills the tagging pool, the name patterns of the track sequences and the provisional
 * results, which the second pass reads before it writes the final values. The order of the steps
 * matters, since later ones test thresholds on the sums left by earlier ones and some overwrite
 * them.
 */
#include "app/identification/IdEvaluationHandler.h"

#include "app/identification/IdArtistName.h"
#include "app/identification/IdAudioFile.h"
#include "app/identification/IdEvaluationEntry.h"
#include "app/identification/IdFolderSegmentMapEntry.h"
#include "app/identification/IdGroup.h"
#include "app/identification/IdGroupEntry.h"
#include "app/identification/IdInterpretationResult.h"
#include "app/identification/IdMappingHandler.h"
#include "app/identification/IdMappingMatrix.h"
#include "app/identification/IdSegment.h"
#include "app/identification/IdSegmentGroup.h"
#include "app/identification/IdString.h"
#include "app/identification/IdStringHandler.h"
#include "app/identification/IdStringList.h"
#include "app/identification/IdTaggingPool.h"
#include "app/identification/IdTrackNumberGroup.h"
#include "app/identification/IdVersionInfo.h"
#include "app/identification/IdVersionItem.h"
#include "app/identification/IdVersionType.h"
#include "app/identification/IdWord.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/StringUtil.h"

#include <QMap>
#include <QObject>
#include <QVariant>

#include <algorithm>
#include <climits>

namespace {

using Interp = IdSegmentInterpretation;

// Scores are read through the writable accessor on purpose: a read makes the entry explicit, and
// the group sums count the interpretations that have explicit entries.
int &idEvalScore(IdSegment *segment, int interpretation)
{
    return segment->interpretationValue(static_cast<Interp>(interpretation));
}

int idEvalGroupScore(const IdSegmentGroup *group, int interpretation)
{
    return group->interpretationValue(static_cast<Interp>(interpretation));
}

int idEvalType(const IdSegment *segment)
{
    return static_cast<int>(segment->stringType());
}

bool idEvalSameString(const IdSegment *a, const IdSegment *b)
{
    // The index alone would mix up strings of different types, such as the first artist and the
    // first title.
    return a->stringType() == b->stringType() && a->stringIndex() == b->stringIndex();
}

bool idEvalIsSpace(uint c)
{
    // Code points 9 to 13 are the tab and line control characters. Unicode files them under
    // control characters and not under separators, so the categories below would miss them.
    if (c >= 9 && c <= 13)
        return true;
    const QChar::Category category = QChar::category(c);
    return category == QChar::Separator_Space || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

// Whether the first (or last) code point of the text that is not white space is dash punctuation.
bool idEvalDashAtEnd(const QString &text, bool atEnd)
{
    // Working on whole code points keeps a character outside the basic plane from being seen as
    // two halves. "Album - " has a dash at its end because the trailing space is skipped; a text
    // of white space alone has none.
    const QVector<uint> codePoints = text.toUcs4();
    const int count = codePoints.size();
    for (int k = 0; k < count; ++k) {
        const uint c = codePoints.at(atEnd ? count - 1 - k : k);
        if (!idEvalIsSpace(c))
            return QChar::category(c) == QChar::Punctuation_Dash;
    }
    return false;
}

bool idEvalBracketed(const QString &text)
{
    const QVector<uint> codePoints = text.trimmed().toUcs4();
    // The two marks need not belong together: "(CD 1]" counts as bracketed as well.
    return !codePoints.isEmpty() && QChar::category(codePoints.first()) == QChar::Punctuation_Open
        && QChar::category(codePoints.last()) == QChar::Punctuation_Close;
}

bool idEvalNumeric(const IdSegment *segment)
{
    return StringUtil::isNumeric(segment->stringData());
}

// Scores 4, 6 and 8 all 0 or less: the segment does not look like a number field.
bool idEvalNoNumberScore(IdSegment *segment)
{
    return idEvalScore(segment, 4) <= 0 && idEvalScore(segment, 6) <= 0 && idEvalScore(segment, 8) <= 0;
}

// The smallest and the next smallest by cardinality (or the largest and next largest), the earlier
// kept on ties.
template<typename T>
void idEvalRank(const QList<T *> &items, bool smallest, T **best, T **second)
{
    *best = nullptr;
    *second = nullptr;
    // For the smallest of 5, 2 and 3: 5 becomes best, 2 pushes it down to second, then 3 replaces
    // 5 as second. With one item second stays null, with none both do.
    for (T *item : items) {
        const int c = item->cardinality();
        if (!*best || (smallest ? c < (*best)->cardinality() : c > (*best)->cardinality())) {
            *second = *best;
            *best = item;
        } else if (!*second || (smallest ? c < (*second)->cardinality() : c > (*second)->cardinality())) {
            *second = item;
        }
    }
}

bool idEvalFromTrackNumberGroup(const IdSegment *segment)
{
    return segment->groupType() == IdGroup::trackNumberGroupType;
}

} // namespace

void IdEvaluationHandler::evaluateFiles(const QList<IdAudioFile *> &files, LinearProgressObject *progress,
                                        int fileCount)
{
    // Owns the tagging pool, which therefore lives exactly as long as this call, on the early
    // return too.
    QObject local;
    auto *pool = new IdTaggingPool(&local);
    const int overlap = measureOverlapPercent(files, fileCount);
    const int coherence = measureSetCoherence(fileCount, overlap);
    QList<IdEvaluationEntry> entries;
    entries.reserve(files.size());
    for (IdAudioFile *file : files)
        entries.append(IdEvaluationEntry(file, pool, fileCount, overlap, coherence));
    if (progress)
        progress->setTargetValue(2 * entries.size());

    // The passes form the outer loop because a file in the second pass needs what all files left
    // behind in the first. Swapping the loops would let a file see only the files before it.
    for (int pass = 0; pass < 2; ++pass) {
        for (IdEvaluationEntry &entry : entries) {
            IdAudioFile *file = entry.file;
            // The steps below add to the scores, so the sums of the first pass must go before the
            // second starts.
            resetSegmentScores(file);
            determineBaseCardinality(entry);
            findTrackSegment(entry);
            entry.artistTagCoverage = tagCoverage(entry, IdStringType::Artist);
            entry.albumTagCoverage = tagCoverage(entry, IdStringType::Album);
            entry.titleTagCoverage = tagCoverage(entry, IdStringType::Title);
            entry.averageTagCoverage =
                (entry.artistTagCoverage + entry.albumTagCoverage + entry.titleTagCoverage) / 3;
            detectVariousArtists(entry);
            scoreVersionItems(file);
            scoreByStringType(entry);
            scoreAgainstTrackSegment(entry);
            scoreSegmentTypes(entry);
            scoreMarkedSegments(file);
            evaluateFolderStructure(entry);
            scoreTitleTagParts(file);
            buildSegmentGroups(entry);
            scoreTitleGroups(file);
            applyTaggingPool(entry);
            applyInterpretationPatterns(entry);
            chainSegmentGroups(entry);
            chooseResults(entry);
            // Cleared only after the last step, so every step of a file's first round sees the
            // flag set.
            entry.firstPass = false;
            if (progress) {
                // Canceling is noticed between files only. During the first pass no identification
                // result has been written yet; during the second, the files already done keep
                // theirs.
                if (progress->isCanceled())
                    return;
                progress->increaseCurrentValue(1);
            }
        }
    }
}

int IdEvaluationHandler::measureOverlapPercent(const QList<IdAudioFile *> &files, int fileCount)
{
    // Guards the two divisions by the file count at the end.
    if (fileCount <= 0)
        return 0;
    const qint64 n = fileCount;
    qint64 fewSegmentFiles = 0;
    for (const IdAudioFile *file : files) {
        int fileNameSegments = 0;
        for (const IdSegment *segment : file->segments()) {
            if (segment->stringType() == IdStringType::FileName)
                ++fileNameSegments;
        }
        if (fileNameSegments < 2)
            ++fewSegmentFiles;
    }
    // If three quarters of the files have fewer than two file name segments, the overlap counts as
    // full. The test stays in whole numbers: with 4 files, 3 such files give 12 >= 12.
    if (4 * fewSegmentFiles >= 3 * n)
        return 100;
    qint64 sum = 0;
    for (const IdAudioFile *file : files) {
        // Starts at 1, so a file without any words still adds a share to the sum.
        int largest = 1;
        for (const IdStringList *list : file->stringLists()) {
            for (const IdString *string : list->strings()) {
                for (const IdWord *word : string->words())
                    largest = qMax(largest, word->cardinality());
            }
        }
        sum += largest;
    }
    // The average of the largest word cardinalities, as a percentage of the file count. Ten files
    // with a largest value of 5 each give a sum of 50, then 5000 / 10 = 500 and 500 / 10 = 50.
    return static_cast<int>(qMin<qint64>(100, (100 * sum / n) / n));
}

int IdEvaluationHandler::measureSetCoherence(qint64 fileCount, int overlapPercent)
{
    // Beyond a million files the value is 0 anyway unless the overlap is full; the bound keeps the
    // product inside 64 bits.
    const qint64 n = qBound<qint64>(0, fileCount, 1000000);
    const qint64 gap = 100 - qBound(0, overlapPercent, 100);
    // The loss grows with the square of both the gap and the file count. An overlap of 50 costs 10
    // files 9 * 2500 * 100 / 25000 = 90 and leaves 910; 100 files would lose 9000, which ends at
    // 0.
    const qint64 value = 1000 - (9 * gap * gap * n * n) / 25000;
    return static_cast<int>(qMax<qint64>(0, value));
}

void IdEvaluationHandler::resetSegmentScores(IdAudioFile *file)
{
    for (IdSegment *segment : file->segments())
        segment->resetInterpretation();
}

void IdEvaluationHandler::determineBaseCardinality(IdEvaluationEntry &entry)
{
    // Looks for the smallest cardinality among the plain, regular file name parts that are not
    // numbers. The result is the level above which scoreByStringType and
    // applyInterpretationPatterns treat a part as recurring.
    int smallest = -1;
    bool ended = false;
    for (const IdSegment *segment : entry.file->segments()) {
        if (segment->stringType() != IdStringType::FileName)
            continue;
        // A segment of this type settles the matter at once, whatever was found before it.
        if (segment->segmentType() == 13) {
            entry.baseCardinality = 1;
            return;
        }
        if (segment->segmentType() != 1 || !segment->isRegular() || idEvalNumeric(segment))
            continue;
        const int c = segment->cardinality();
        if (smallest != -1 && c >= smallest)
            continue;
        // A part this rare ends the search and leads to the base value 1.
        if (c <= 2) {
            ended = true;
            break;
        }
        smallest = c;
    }
    // A smallest value of 4 gives 5. Values from 7 up, an early end and a search without any find
    // all give 1.
    entry.baseCardinality = !ended && smallest >= 3 && smallest <= 6 ? smallest + 1 : 1;
}

IdSegment *IdEvaluationHandler::trackNumberSegment(const IdAudioFile *file)
{
    IdSegment *found = nullptr;
    for (IdSegment *segment : file->segments()) {
        // The strict comparison keeps the earlier segment when two recur equally often. The result
        // is null if no segment belongs to a track number group.
        if (idEvalFromTrackNumberGroup(segment) && (!found || segment->cardinality() > found->cardinality()))
            found = segment;
    }
    return found;
}

void IdEvaluationHandler::findTrackSegment(IdEvaluationEntry &entry)
{
    entry.trackSegment = trackNumberSegment(entry.file);
}

// Measures how many files of the track sequence carry a usable tag of the given type, as points
// from 1 to 45. scoreByStringType later adds these points to the segments of that tag.
int IdEvaluationHandler::tagCoverage(const IdEvaluationEntry &entry, IdStringType type)
{
    // Without a sequence there is nothing to compare with, so the tag gets the full points.
    if (!entry.trackSegment)
        return 45;
    const IdGroup *group = entry.trackSegment->group();
    int covered = 0;
    for (int i = 0; group && i < group->entryCount(); ++i) {
        const IdGroupEntry *groupEntry = group->entry(i);
        const IdString *string = groupEntry ? groupEntry->containingString() : nullptr;
        const IdAudioFile *file = string ? string->parentAudioFile() : nullptr;
        const IdStringList *list = file ? file->stringList(type) : nullptr;
        if (!list)
            continue;
        const QList<IdString *> strings = list->strings();
        // A tag whose index form is empty counts as missing.
        if (std::any_of(strings.cbegin(), strings.cend(), [](const IdString *s) {
                return !StringUtil::indexString(s->stringData()).isEmpty();
            }))
            ++covered;
    }
    const int cardinality = qMax(1, entry.trackSegment->cardinality());
    // The 264 is three times 88, so up to three files without the tag cost nothing. For a
    // cardinality of 10, 7 covered files give 880 / 10 = 88 and 45 points, 5 give 704 / 10 = 70
    // and 27 points, and none gives 26 and 1 point.
    const int g = qMin(88, (88 * covered + 264) / cardinality);
    return g < 45 ? 1 : g - 43;
}

// Tries several signs in turn and stops at the first that speaks for various artists: a segment of
// type 11, the shape of the file names along the sequence, featured artists, and in the second
// pass the spread of the artists found in the first.
void IdEvaluationHandler::detectVariousArtists(IdEvaluationEntry &entry)
{
    entry.variousArtists = false;
    const QList<IdSegment *> &segments = entry.file->segments();
    if (std::any_of(segments.cbegin(), segments.cend(), [](const IdSegment *s) { return s->segmentType() == 11; })) {
        entry.variousArtists = true;
        return;
    }

    // The files of the track sequence, or the file alone.
    QList<IdAudioFile *> sequenceFiles;
    const IdGroup *group = entry.trackSegment ? entry.trackSegment->group() : nullptr;
    for (int i = 0; group && i < group->entryCount(); ++i) {
        const IdGroupEntry *groupEntry = group->entry(i);
        const IdString *string = groupEntry ? groupEntry->containingString() : nullptr;
        if (IdAudioFile *file = string ? string->parentAudioFile() : nullptr)
            sequenceFiles.append(file);
    }

    QList<IdAudioFile *> examined;
    if (entry.trackSegment) {
        // Per file of the sequence: one long plain part (the album) beside two or more short ones
        // (artist and title) says the artist changes from track to track.
        int yes = 0;
        int no = 0;
        for (const IdAudioFile *file : sequenceFiles) {
            // Cardinality 3 separates the long parts from the short ones. A name with one part of
            // cardinality 12 and two of cardinality 1 votes yes; with only one short part it votes
            // no.
            int longParts = 0;
            int shortParts = 0;
            for (const IdSegment *segment : file->segments()) {
                if (!segment->isRegular() || segment->stringType() != IdStringType::FileName
                    || segment->segmentType() != 1)
                    continue;
                ++(segment->cardinality() >= 3 ? longParts : shortParts);
            }
            ++(longParts == 1 && shortParts >= 2 ? yes : no);
        }
        // A tie is decided for various artists, here as in the next vote.
        entry.variousArtists = yes >= no;
        if (entry.variousArtists)
            return;
        examined = sequenceFiles;
    } else {
        examined.append(entry.file);
    }

    // The second vote asks each examined file for a featured artist. For a file without a track
    // sequence this is the only vote, so its own segments decide alone.
    int yes = 0;
    int no = 0;
    for (const IdAudioFile *file : examined) {
        const QList<IdSegment *> &fileSegments = file->segments();
        const bool featuring = std::any_of(fileSegments.cbegin(), fileSegments.cend(), [](const IdSegment *s) {
            return s->versionItem() && s->versionItem()->hasVersionType(IdVersionType::Featuring);
        });
        ++(featuring ? yes : no);
    }
    entry.variousArtists = yes >= no;

    // The last sign needs first-pass results from at least two tracks, so it is left out in the
    // first pass and for a sequence of one.
    if (entry.firstPass || entry.variousArtists || !entry.trackSegment || entry.trackSegment->cardinality() < 2)
        return;
    // The artists the first pass found along the track sequence.
    QMap<QString, int> tally;
    for (const IdAudioFile *file : sequenceFiles) {
        // Files without an artist result add nothing to the tally but still count in the group's
        // entry count below, so gaps work towards various artists.
        const IdInterpretationResult *result = file->firstPassResult().value(Interp::Artist, nullptr);
        if (!result)
            continue;
        const QString key = result->value().value<IdArtistName>().indexName();
        if (!key.isEmpty())
            ++tally[key];
    }
    if (tally.isEmpty())
        return;
    int most = 0;
    for (int count : qAsConst(tally))
        most = qMax(most, count);
    // One artist must cover four fifths of the entries to rule out a mix: among 10 entries 8 are
    // enough (40 < 40 fails), 7 are not (35 < 40). The group cannot be null here, because the
    // tally was filled from its files.
    if (5 * most < 4 * group->entryCount())
        entry.variousArtists = true;
}

void IdEvaluationHandler::scoreVersionItems(IdAudioFile *file)
{
    for (IdSegment *segment : file->segments()) {
        // Irregular segments are set far below zero instead of being lowered, so the points of
        // later steps hardly lift them. Regular ones with a version item that names an
        // interpretation get a small push towards it.
        if (!segment->isRegular()) {
            segment->setAllInterpretationValues(-150);
        } else if (const IdVersionItem *item = segment->versionItem(); item && item->hasSegmentInterpretation()) {
            segment->interpretationValue(item->segmentInterpretation()) += 5;
        }
    }
}

bool IdEvaluationHandler::isFirstFileNameSegment(const QList<IdSegment *> &segments, int index)
{
    // Relies on the segments of one string type standing next to each other in the list.
    return segments.at(index)->stringType() == IdStringType::FileName
        && (index == 0 || segments.at(index - 1)->stringType() != IdStringType::FileName);
}

// Rates a title candidate by its own cardinality e and that of the next candidate f. The rarer it
// is and the further away the next one, the more points it gets.
int IdEvaluationHandler::titleBonus(int e, int f)
{
    if (e <= 2 && f >= e + 2)
        return 40;
    // With e = 3, f = 6 gives 180 / 10 = 18, f = 7 gives 23, and from f = 10 the cap of 40 holds.
    // At f = 5 the distance is too small and the result is 0.
    if (e == 3 && f >= 6)
        return qMin(40, (55 * f - 150) / 10);
    // With e = 4, f = 7 gives 270 / 10 = 27, and from f = 12 the cap of 43 holds.
    if (e == 4 && f >= 7)
        return qMin(43, (32 * f + 46) / 10);
    return 0;
}

// Gives points for the kind of string a segment comes from, then takes points away where its
// cardinality speaks against an interpretation. Two rankings over the file name follow, one for
// the rarest part as title and one for the most frequent as artist.
void IdEvaluationHandler::scoreByStringType(IdEvaluationEntry &entry)
{
    const QList<IdSegment *> &segments = entry.file->segments();
    for (int i = 0; i < segments.size(); ++i) {
        IdSegment *segment = segments.at(i);
        const int t = idEvalType(segment);
        const int c = segment->cardinality();
        switch (t) {
        case 5:
        case 6:
        case 7:
            // The 50 points taken from all interpretations come back for the matching one, which
            // ends up ahead by the average coverage while the others stay 50 lower.
            segment->adjustAllInterpretationValues(-50);
            idEvalScore(segment, t == 5 ? 4 : t == 6 ? 6 : 8) += entry.averageTagCoverage + 50;
            break;
        case 2:
            idEvalScore(segment, 1) += entry.artistTagCoverage;
            break;
        case 3:
            idEvalScore(segment, 2) += entry.albumTagCoverage;
            break;
        case 4:
            idEvalScore(segment, 3) += entry.titleTagCoverage;
            break;
        case 0:
            // A folder name is a poor title or track number, hence 50 points less, but a likely
            // artist or album, which lose only 2.
            idEvalScore(segment, 3) -= 50;
            idEvalScore(segment, 4) -= 50;
            idEvalScore(segment, 1) -= 2;
            idEvalScore(segment, 2) -= 2;
            // A set of files that hang together makes a folder name a better album and artist.
            if (entry.setCoherence <= 899)
                idEvalScore(segment, 2) += (entry.setCoherence + 35) / 69 - 15;
            // An overlap of 0 costs 0 - 15 = 15 points, 749 still costs 13 - 15 = 2, and from 750
            // nothing is taken. The coherence rule above works alike, with 900 as its limit.
            if (entry.overlapPermille <= 749)
                idEvalScore(segment, 1) += (entry.overlapPermille + 29) / 58 - 15;
            break;
        default:
            break;
        }
        if (t != 0) {
            if (c >= 3) {
                // What recurs is hardly a title. A cardinality of 5 against a base of 1 costs 9 *
                // 4 = 36 points, against a base of 5 nothing; from a distance of 12 the cap of 100
                // applies.
                const int d = c - (t == 1 ? entry.baseCardinality : 1);
                if (d >= 0)
                    idEvalScore(segment, 3) -= qMin(9 * d, 100);
            }
            // A number at the start of a file name is more likely a position than an artist or an
            // album.
            if (isFirstFileNameSegment(segments, i) && idEvalNumeric(segment)) {
                idEvalScore(segment, 1) -= 50;
                idEvalScore(segment, 2) -= 50;
            }
        }
        // A plain part with cardinality 5 loses 2 points as a track number, one with 54 or more
        // loses 100.
        if (segment->segmentType() == 1 && c >= 5)
            idEvalScore(segment, 4) -= qMin(2 * c - 8, 100);
    }

    // The title of the file name: the plain part that recurs least, well apart from the next.
    QList<IdSegment *> candidates;
    for (IdSegment *segment : segments) {
        if (segment->stringType() == IdStringType::FileName
            && (segment->segmentType() == 13 || segment->segmentType() == 1))
            candidates.append(segment);
    }
    QList<IdSegment *> textCandidates;
    // The rarest part may have a cardinality of up to 4, but only 1 once a text part of type 13 is
    // present.
    int limit = 4;
    for (IdSegment *segment : qAsConst(candidates)) {
        if (idEvalNumeric(segment))
            continue;
        textCandidates.append(segment);
        if (segment->segmentType() == 13)
            limit = 1;
    }
    IdSegment *best = nullptr;
    IdSegment *second = nullptr;
    idEvalRank(textCandidates, true, &best, &second);
    // The ranking takes in type 13 as well, but only a plain part can receive the bonus here.
    bool give = best && best->segmentType() == 1 && best->cardinality() <= limit;
    if (!give) {
        // The second attempt lets numbers compete, as a title can be a number, but then the part
        // must not recur at all.
        idEvalRank(candidates, true, &best, &second);
        give = best && best->segmentType() == 1 && best->cardinality() <= 1;
    }
    if (give) {
        // Without a second candidate 100 stands in for its cardinality, so the distance is wide
        // enough for any bonus.
        int bonus = titleBonus(best->cardinality(), second ? second->cardinality() : 100);
        // A number gets at most 10 points, which leaves it well behind a text in the same
        // position.
        if (idEvalNumeric(best) && bonus >= 11)
            bonus = 10;
        if (bonus > 0)
            idEvalScore(best, 3) += bonus;
    }

    // The artist of the file name: a part that recurs clearly more often than the next one.
    QList<IdSegment *> plain;
    for (IdSegment *segment : segments) {
        if (segment->stringType() == IdStringType::FileName && segment->segmentType() == 1)
            plain.append(segment);
    }
    IdSegment *largest = nullptr;
    IdSegment *nextLargest = nullptr;
    idEvalRank(plain, false, &largest, &nextLargest);
    // The largest must exceed the next by more than a fifth: against 5 it needs 7 (35 > 30), since
    // 6 gives only 30 > 30.
    if (largest && nextLargest && nextLargest->cardinality() >= 4
        && 5 * largest->cardinality() > 6 * nextLargest->cardinality())
        idEvalScore(largest, 1) += 5;
}

void IdEvaluationHandler::scoreAgainstTrackSegment(IdEvaluationEntry &entry)
{
    if (!entry.trackSegment)
        return;
    const int trackCardinality = entry.trackSegment->cardinality();
    QList<IdSegment *> remembered;
    for (IdSegment *segment : entry.file->segments()) {
        if (segment->segmentType() != 1 || segment->stringType() == IdStringType::FolderNames)
            continue;
        // An album recurs as often as the track sequence is long.
        const int d = trackCardinality - segment->cardinality();
        // With various artists, the parts that recur nearly as often as the track sequence are
        // remembered as possible albums.
        if (entry.variousArtists && d <= 3)
            remembered.append(segment);
        // The loss is the square of the distance: in a sequence of 12, a part with cardinality 9
        // loses 9 points and one with 2 loses 100. A part that recurs more often than the tracks
        // loses nothing.
        if (d > 0)
            idEvalScore(segment, 2) -= d <= 10 ? d * d : 100;
    }
    // Only a single remembered part earns the bonus. With two or more it would be open which one
    // is the album.
    if (entry.variousArtists && remembered.size() == 1)
        idEvalScore(remembered.first(), 2) += 30;
}

// Looks on both sides of a disc or date segment for the part that is probably the album and gives
// it 10 points. When the tests do not settle on one side, neither gets any.
void IdEvaluationHandler::scoreAlbumNeighbours(const QList<IdSegment *> &segments, int index)
{
    IdSegment *segment = segments.at(index);
    const bool overDiscWords = segment->segmentType() == 5;
    // Walks back to the start of the run of plain parts, so prev ends as the first part of that
    // run and not as the nearest one. For a segment of type 5 the walk also passes over type 9.
    IdSegment *prev = nullptr;
    for (int k = index - 1; k >= 0; --k) {
        const int type = segments.at(k)->segmentType();
        if (type != 1 && !(overDiscWords && type == 9))
            break;
        prev = segments.at(k);
    }
    // The run may reach into the string before. A part from there is no neighbour and is dropped.
    if (prev && !idEvalSameString(prev, segment))
        prev = nullptr;
    // Ahead only the directly following segment counts, unlike the walk back.
    IdSegment *next = index + 1 < segments.size() ? segments.at(index + 1) : nullptr;
    if (next && (next->segmentType() != 1 || !idEvalSameString(next, segment)))
        next = nullptr;

    IdSegment *album = nullptr;
    if (prev && !next) {
        album = prev;
    } else if (next && !prev) {
        album = next;
    } else if (prev && next) {
        // Between two neighbours a text goes before a number, and next the one with a cardinality
        // of at least 3 goes before a rarer one, as an album recurs over its tracks.
        const bool prevNumeric = idEvalNumeric(prev);
        const bool nextNumeric = idEvalNumeric(next);
        const bool prevLong = prev->cardinality() >= 3;
        const bool nextLong = next->cardinality() >= 3;
        if (prevNumeric != nextNumeric) {
            album = prevNumeric ? next : prev;
        } else if (prevLong != nextLong) {
            album = prevLong ? prev : next;
        } else {
            // "Album - CD 2 Title": the dash binds the album to the disc number.
            const bool prevDash = idEvalDashAtEnd(prev->stringData(), true);
            const bool nextDash = idEvalDashAtEnd(next->stringData(), false);
            if (prevDash && !nextDash)
                album = next;
            else if (nextDash && !prevDash)
                album = prev;
        }
    }
    if (album)
        idEvalScore(album, 2) += 10;
}

// Turns the recognised type of each segment into points. Types 2 to 8 name their interpretation
// directly; in the default branch the text itself is read as a number and judged by its size.
void IdEvaluationHandler::scoreSegmentTypes(IdEvaluationEntry &entry)
{
    const QList<IdSegment *> &segments = entry.file->segments();
    const int lastYear = IdStringHandler::lastPlausibleYear();
    for (int i = 0; i < segments.size(); ++i) {
        IdSegment *segment = segments.at(i);
        const int t = idEvalType(segment);
        const int c = segment->cardinality();
        switch (segment->segmentType()) {
        case 2:
            // All interpretations drop by 50 before the matching one is raised, so type 2 ends 55
            // up, type 3 30 up and type 5 40 up, while the others stay 50 down.
            segment->adjustAllInterpretationValues(-50);
            idEvalScore(segment, 4) += 105;
            break;
        case 3:
            segment->adjustAllInterpretationValues(-50);
            idEvalScore(segment, 4) += 80;
            break;
        case 4:
            segment->adjustAllInterpretationValues(-50);
            idEvalScore(segment, 5) += 80;
            break;
        case 5:
            segment->adjustAllInterpretationValues(-50);
            idEvalScore(segment, 6) += 90;
            scoreAlbumNeighbours(segments, i);
            break;
        case 6:
            segment->adjustAllInterpretationValues(-50);
            idEvalScore(segment, 7) += 80;
            break;
        case 7:
            segment->adjustAllInterpretationValues(-50);
            idEvalScore(segment, 6) += 90;
            break;
        case 8:
            segment->adjustAllInterpretationValues(-50);
            idEvalScore(segment, 8) += 90;
            // Only a bracketed one in a folder name, as in "Album (1999)", says something about
            // the part beside it.
            if (t == 0 && idEvalBracketed(segment->stringData()))
                scoreAlbumNeighbours(segments, i);
            break;
        default: {
            const QString text = segment->stringData();
            bool ok = false;
            // Text that is no number, or one too large for an int, leaves ok false and thus fails
            // both number tests below.
            const int n = text.toInt(&ok, 10);
            if (t != 6) {
                // A leading number from 1 to 10 that recurs exactly as often as the track sequence
                // is long looks like the disc number shared by all tracks. Other segments lose 50
                // points for that reading.
                const bool discLike = entry.trackSegment && c == entry.trackSegment->cardinality()
                    && isFirstFileNameSegment(segments, i) && ok && n >= 1 && n <= 10;
                idEvalScore(segment, 6) += discLike ? 10 : -50;
            }
            // Numbers below 1900 can be track numbers and those up to the last plausible year can
            // be years: "1203" is small, "1984" a year, "0" neither. In a folder name a small
            // number counts as neither.
            const bool small = ok && t != 0 && n > 0 && n < 1900;
            const bool year = ok && n >= 1900 && n <= lastYear;
            // Strings of types 5 and 7 already have points for their own reading, so here they
            // only lose the readings that the number rules out.
            if (t == 5 || t == 7) {
                if (small) {
                    idEvalScore(segment, 8) -= 100;
                } else if (year) {
                    idEvalScore(segment, 4) -= 100;
                } else {
                    idEvalScore(segment, 4) -= 100;
                    idEvalScore(segment, 8) -= 100;
                }
            } else if (small) {
                idEvalScore(segment, 4) += 2;
                idEvalScore(segment, 8) -= 100;
                // The mark also keeps the segment out of the search for unmarked artist, album and
                // title parts in applyInterpretationPatterns.
                segment->setFileInterpretation(Interp::TrackNumber);
            } else if (year) {
                idEvalScore(segment, 4) -= 100;
                idEvalScore(segment, 8) += 5;
                segment->setFileInterpretation(Interp::ReleaseDate);
            } else {
                idEvalScore(segment, 4) -= 100;
                idEvalScore(segment, 8) -= 100;
            }
            // A rare number can still be an artist, album or title, but its points are cut to 30
            // and then lowered by 5: 40 becomes 25 and 10 becomes 5.
            if ((small || year) && c <= 2) {
                for (int k = 1; k <= 3; ++k) {
                    int &score = idEvalScore(segment, k);
                    score = qMin(score, 30) - 5;
                }
            }
            break;
        }
        }
    }
}

void IdEvaluationHandler::scoreMarkedSegments(IdAudioFile *file)
{
    for (IdSegment *segment : file->segments()) {
        // Overwrites what the earlier steps added, so this step has to come after them. Points
        // from the steps that follow count again on top of -29.
        if (segment->segmentType() >= 9 && segment->segmentType() <= 14)
            segment->setAllInterpretationValues(-29);
        if (StringUtil::indexString(segment->stringData()).isEmpty())
            segment->adjustAllInterpretationValues(-3);
    }
}

// Compares folder names with the other parts of the file to find out at which level the artist
// folder stands and where the albums are. Most awards are a single point and serve to break ties;
// only repeated or layered matches earn about 30.
void IdEvaluationHandler::evaluateFolderStructure(IdEvaluationEntry &entry)
{
    const QList<IdSegment *> &segments = entry.file->segments();
    QList<IdSegment *> folderSegments;
    QList<IdSegment *> otherSegments;
    for (IdSegment *segment : segments) {
        if (segment->segmentType() != 1)
            continue;
        (segment->stringType() == IdStringType::FolderNames ? folderSegments : otherSegments).append(segment);
    }

    QList<QList<IdSegment *>> levelSegments{{}, {}, {}};
    for (IdSegment *segment : qAsConst(folderSegments)) {
        const int level = segment->stringIndex();
        // An index outside the three levels is logged and ends the step before any folder has
        // received points.
        if (level < 0 || level > 2) {
            Logger::error(0x3aa365fd_msg, {level});
            return;
        }
        levelSegments[level].append(segment);
    }

    QList<QList<IdFolderSegmentMapEntry>> levelMatches;
    int pairs = 0;
    // The first round accepts only parts with a cardinality of at least 5 as partners. If it finds
    // no pair at all, the second round admits the rarer ones too.
    for (const bool strict : {true, false}) {
        levelMatches = {{}, {}, {}};
        pairs = 0;
        for (IdSegment *folder : qAsConst(folderSegments)) {
            const int level = folder->stringIndex();
            if (level < 0 || level > 2) {
                Logger::error(0x83030771_msg, {level});
                return;
            }
            IdFolderSegmentMapEntry match(folder);
            bool matched = false;
            for (IdSegment *other : qAsConst(otherSegments)) {
                // Parts that already look like a title or a number say nothing about artist or
                // album folders.
                if (idEvalScore(other, 3) > 29 || idEvalScore(other, 4) > 29 || idEvalScore(other, 6) > 29
                    || idEvalScore(other, 8) > 29 || (strict && other->cardinality() < 5))
                    continue;
                if (!StringUtil::isSimilar(folder->stringData(), other->stringData()))
                    continue;
                // Pairs count every similar part, while a folder enters the matches only once: a
                // folder similar to both a file name part and an artist tag makes two pairs and
                // one match.
                ++pairs;
                match.artistValueSum += idEvalScore(other, 1);
                match.albumValueSum += idEvalScore(other, 2);
                matched = true;
            }
            if (matched)
                levelMatches[level].append(match);
        }
        if (pairs > 0)
            break;
    }

    // Levels without a plain folder segment do not count: the others move down.
    for (int level : {1, 0}) {
        // Level 1 must go before level 0. With only level 2 filled, removing 1 moves it to 1 and
        // removing 0 moves it to 0; in the other order it would stop at 1. Both lists shift
        // together so that their levels still correspond.
        if (levelSegments.at(level).isEmpty()) {
            levelSegments.removeAt(level);
            levelSegments.append(QList<IdSegment *>());
            levelMatches.removeAt(level);
            levelMatches.append(QList<IdFolderSegmentMapEntry>());
        }
    }

    int t = -1;
    // The highest level with a match wins; -1 means that no folder resembles any other part.
    for (int level = 2; level >= 0 && t < 0; --level) {
        if (!levelMatches.at(level).isEmpty())
            t = level;
    }
    auto below = [&levelSegments](int level) {
        QList<IdSegment *> found;
        for (int k = 0; k < level; ++k)
            found += levelSegments.at(k);
        return found;
    };

    if (entry.variousArtists) {
        if (t >= 0) {
            // With various artists no folder is taken for an artist, so the point goes to the
            // album: to a matched folder if there is one, else to the lowest level.
            idEvalScore(levelMatches.at(t).first().folderSegment, 2) += 1;
        } else if (!levelSegments.at(0).isEmpty()) {
            idEvalScore(levelSegments.at(0).first(), 2) += 1;
            t = 0;
        }
    } else if (pairs == 0) {
        // Without any match the layout alone decides. A single folder below another level is the
        // album and those above it the artist; a single folder alone is the artist; of several
        // parts in one folder name, the first is the artist and the rest are albums.
        const QList<IdSegment *> &own = levelSegments.at(0);
        if (!levelSegments.at(1).isEmpty() && own.size() == 1) {
            for (IdSegment *segment : levelSegments.at(1))
                idEvalScore(segment, 1) += 1;
            idEvalScore(own.first(), 2) += 1;
            t = 1;
        } else if (own.size() == 1) {
            idEvalScore(own.first(), 1) += 1;
            t = 0;
        } else if (own.size() >= 2) {
            idEvalScore(own.first(), 1) += 1;
            for (int k = 1; k < own.size(); ++k)
                idEvalScore(own.at(k), 2) += 1;
            t = 0;
        }
    } else if (pairs == 1) {
        const IdFolderSegmentMapEntry match = levelMatches.at(t).first();
        IdSegment *folder = match.folderSegment;
        const QList<IdSegment *> &level = levelSegments.at(t);
        const QList<IdSegment *> lower = below(t);
        if (t == 0 || lower.isEmpty()) {
            if (level.size() == 1) {
                // The partner of the only match scores as an album and not as an artist, so the
                // folder is the album and the one above it the artist. Moving t up spares that
                // upper folder the deduction at the end.
                if (t < 2 && match.artistValueSum < 5 && match.albumValueSum > 4 && !levelSegments.at(t + 1).isEmpty()) {
                    idEvalScore(levelSegments.at(t + 1).first(), 1) += 1;
                    idEvalScore(folder, 2) += 1;
                    ++t;
                } else {
                    idEvalScore(folder, 1) += 1;
                }
            } else {
                // Other parts of the same folder name take the opposite role: if the matched part
                // is the album, the rest may be the artist, and the other way round.
                const bool album = match.albumValueSum > 4;
                idEvalScore(folder, album ? 2 : 1) += 5;
                for (IdSegment *segment : level) {
                    if (segment != folder)
                        idEvalScore(segment, album ? 1 : 2) += 1;
                }
            }
        } else {
            // An artist folder above album folders.
            idEvalScore(folder, 1) += 33;
            // One folder below gets the full 33 points as album; several share the doubt and get
            // 10 each.
            for (IdSegment *segment : lower)
                idEvalScore(segment, 2) += lower.size() == 1 ? 33 : 10;
        }
    } else {
        const QList<IdFolderSegmentMapEntry> &matches = levelMatches.at(t);
        const int m = matches.size();
        // More pairs than matches at this level mean that a folder matched several parts or that
        // lower levels matched too. That is strong evidence for an artist folder here, with the
        // matched folders below it as albums.
        if (m < pairs) {
            const int v = pairs == 2 && m == 1 ? 33 : 30;
            for (const IdFolderSegmentMapEntry &match : matches)
                idEvalScore(match.folderSegment, 1) += v;
            for (int k = 0; k < t; ++k) {
                for (const IdFolderSegmentMapEntry &match : levelMatches.at(k))
                    idEvalScore(match.folderSegment, 2) += v;
            }
        } else {
            // Each match now has one partner, and the partners' sums decide. If only one role
            // shows up, the folders without it get the other; if neither does, the first is taken
            // as artist and the rest as albums; if both do, nothing is added.
            const bool hiArtist = std::any_of(matches.cbegin(), matches.cend(),
                                              [](const IdFolderSegmentMapEntry &e) { return e.artistValueSum > 4; });
            const bool hiAlbum = std::any_of(matches.cbegin(), matches.cend(),
                                             [](const IdFolderSegmentMapEntry &e) { return e.albumValueSum > 4; });
            if (!hiArtist && !hiAlbum) {
                for (int k = 0; k < m; ++k)
                    idEvalScore(matches.at(k).folderSegment, k == 0 ? 1 : 2) += 1;
            } else if (hiAlbum && !hiArtist) {
                for (const IdFolderSegmentMapEntry &match : matches) {
                    if (match.albumValueSum < 5)
                        idEvalScore(match.folderSegment, 1) += 1;
                }
            } else if (hiArtist && !hiAlbum) {
                for (const IdFolderSegmentMapEntry &match : matches) {
                    if (match.artistValueSum < 5)
                        idEvalScore(match.folderSegment, 2) += 1;
                }
            }
        }
    }

    // Folders above the artist folder hold neither artist nor album.
    if (t < 2) {
        // Starts above the level finally chosen as t, so a step that moves the artist up has to
        // adjust t as well.
        for (int k = t + 1; k <= 2; ++k) {
            for (IdSegment *segment : levelSegments.at(k)) {
                idEvalScore(segment, 1) -= 30;
                idEvalScore(segment, 2) -= 30;
            }
        }
    }
}

void IdEvaluationHandler::scoreTitleTagParts(IdAudioFile *file)
{
    QList<IdSegment *> shortParts;
    QList<IdSegment *> longParts;
    for (IdSegment *segment : file->segments()) {
        // Only parts that do not look like a number take part.
        if (segment->stringType() != IdStringType::Title || !idEvalNoNumberScore(segment))
            continue;
        if (segment->cardinality() <= 2)
            shortParts.append(segment);
        if (segment->cardinality() >= 3)
            longParts.append(segment);
    }
    // Moves three points from title to the other role, which widens the gap between the two by
    // six.
    auto shift = [](IdSegment *segment, int interpretation) {
        idEvalScore(segment, interpretation) += 3;
        idEvalScore(segment, 3) -= 3;
    };
    // "Artist - Album - Title" in a title tag: the leading parts are artist and album.
    if (shortParts.size() >= 3) {
        shift(shortParts.at(0), 1);
        shift(shortParts.at(1), 2);
    } else if (shortParts.size() == 2) {
        shift(shortParts.at(0), 1);
    }
    // Parts that recur in three or more files are unlikely titles, so even a single one is shifted
    // towards artist. Of short parts at least one stays untouched as the title.
    if (longParts.size() >= 2) {
        shift(longParts.at(0), 1);
        shift(longParts.at(1), 2);
    } else if (longParts.size() == 1) {
        shift(longParts.at(0), 1);
    }
}

void IdEvaluationHandler::buildSegmentGroups(IdEvaluationEntry &entry)
{
    // Groups left from the first pass would otherwise take up the segments again.
    entry.file->setSegmentGroups({});
    // The file name comes first and founds the groups that folder names and tags can then join.
    // Folder segments are taken from the last to the first, so this order shapes the result.
    groupStringTypeSegments(entry, IdStringType::FileName, true);
    groupStringTypeSegments(entry, IdStringType::FolderNames, false);
    for (IdStringType type : {IdStringType::Title, IdStringType::Artist, IdStringType::Album,
                              IdStringType::TrackNumber, IdStringType::DiscNumber, IdStringType::ReleaseDate})
        groupStringTypeSegments(entry, type, true);
}

// Puts each segment of one string type into the existing group it fits best, or into a new one. It
// works on a copy of the file's list and stores it at the end, so later types find the groups of
// earlier ones.
void IdEvaluationHandler::groupStringTypeSegments(IdEvaluationEntry &entry, IdStringType type, bool forward)
{
    IdAudioFile *file = entry.file;
    QList<IdSegmentGroup *> groups = file->segmentGroups();
    const QList<IdSegment *> &segments = file->segments();
    auto titleCapable = [](const IdSegmentGroup *group) {
        return idEvalGroupScore(group, 3) >= 0 || (group->processForPossibleTitle() && group->isPossibleTitle());
    };
    for (int k = 0; k < segments.size(); ++k) {
        IdSegment *segment = segments.at(forward ? k : segments.size() - 1 - k);
        if (segment->stringType() != type)
            continue;
        QList<IdSegmentGroup *> candidates;
        // The looser test is tried only if no group passes the strict one, so a loose fit does not
        // compete with a strict one.
        for (const bool strict : {true, false}) {
            for (IdSegmentGroup *group : qAsConst(groups)) {
                if (group->canAddSegment(segment, strict))
                    candidates.append(group);
            }
            if (!candidates.isEmpty())
                break;
        }
        IdSegmentGroup *best = nullptr;
        int bestDifference = 0;
        for (IdSegmentGroup *group : qAsConst(candidates)) {
            // The group whose interpretations differ least from those of the segment wins, and the
            // earlier one on a tie.
            const int difference = group->interpretationDifference(segment);
            if (!best || difference < bestDifference) {
                best = group;
                bestDifference = difference;
            }
        }
        // A broad segment must not take away the one group that can still be the title.
        if (best && (segment->cardinality() > 4 || type == IdStringType::FolderNames) && titleCapable(best)) {
            // If no other group could be the title, the segment gets a group of its own instead.
            // This applies to folder names and to segments with a cardinality above 4.
            const bool onlyOne = std::none_of(groups.cbegin(), groups.cend(), [&](const IdSegmentGroup *group) {
                return group != best && titleCapable(group);
            });
            if (onlyOne)
                best = nullptr;
        }
        if (!best) {
            best = new IdSegmentGroup(file);
            groups.append(best);
        }
        best->addSegment(segment);
    }
    file->setSegmentGroups(groups);
}

// Repeats the title search of scoreByStringType, now on whole groups, where file name parts and
// tags that belong together are rated as one.
void IdEvaluationHandler::scoreTitleGroups(IdAudioFile *file)
{
    QList<IdSegmentGroup *> candidates;
    int limit = 4;
    for (IdSegmentGroup *group : file->segmentGroups()) {
        if (!group->processForPossibleTitle())
            continue;
        candidates.append(group);
        const QList<IdSegment *> segments = group->segments();
        if (std::any_of(segments.cbegin(), segments.cend(), [](const IdSegment *s) { return s->segmentType() == 13; }))
            limit = 1;
    }
    IdSegmentGroup *best = nullptr;
    IdSegmentGroup *second = nullptr;
    idEvalRank(candidates, true, &best, &second);
    // A best group that fails a test ends the step: the second one is not tried, as it only
    // measures the distance.
    if (!best || !best->isPossibleTitle() || best->cardinality() > limit)
        return;
    const int bonus = titleBonus(best->cardinality(), second ? second->cardinality() : 100);
    if (bonus <= 0)
        return;
    // Every segment of the group gets the full bonus and is marked as title, which
    // applyInterpretationPatterns then takes into account.
    for (IdSegment *segment : best->segments()) {
        idEvalScore(segment, 3) += bonus;
        segment->setFileInterpretation(Interp::Title);
    }
}

void IdEvaluationHandler::applyTaggingPool(IdEvaluationEntry &entry)
{
    const QList<IdSegmentGroup *> &groups = entry.file->segmentGroups();
    // The pool is filled by chooseResults during the first pass, so it is complete only in the
    // second.
    if (entry.firstPass || groups.isEmpty() || !entry.taggingPool)
        return;
    const IdTaggingPool *pool = entry.taggingPool;
    const bool restrictArtist = entry.overlapPermille < 750;
    // The artist is tried first, restricted while the overlap is below 750. Success there lifts
    // the restriction for the album, and an album that applied in turn allows a second,
    // unrestricted attempt at the artist.
    const bool artist = pool->apply(groups, Interp::Artist, restrictArtist);
    const bool album = pool->apply(groups, Interp::Album, !artist && entry.setCoherence < 900);
    if (album && restrictArtist)
        pool->apply(groups, Interp::Artist, false);
}

void IdEvaluationHandler::assignFileInterpretations(const QList<IdSegment *> &candidates,
                                                    const QList<IdSegmentInterpretation> &wanted)
{
    for (int k = 0; k < candidates.size() && !wanted.isEmpty(); ++k) {
        // When candidates outnumber the wanted values, the last value repeats: three parts with
        // artist and album become artist, album, album.
        const IdSegmentInterpretation value = wanted.at(qMin(k, wanted.size() - 1));
        candidates.at(k)->setFileInterpretation(value);
        candidates.at(k)->interpretationValue(value) += 2;
    }
}

// Gives the file name parts an artist, album or title mark. Clear cases are marked first; the rest
// follows either the pattern most used in the track sequence or, without one, a guess from how
// often the parts recur. In the first pass the marks found are then counted as a pattern of the
// sequence.
void IdEvaluationHandler::applyInterpretationPatterns(IdEvaluationEntry &entry)
{
    IdAudioFile *file = entry.file;
    QList<IdSegment *> fileNameSegments;
    for (IdSegment *segment : file->segments()) {
        if (segment->stringType() == IdStringType::FileName)
            fileNameSegments.append(segment);
    }

    for (IdSegment *segment : qAsConst(fileNameSegments)) {
        switch (segment->segmentType()) {
        case 10:
            segment->setFileInterpretation(Interp::Artist);
            break;
        case 12:
            segment->setFileInterpretation(Interp::Album);
            break;
        case 13:
            segment->setFileInterpretation(Interp::Title);
            break;
        default:
            break;
        }
        const IdSegmentGroup *group = segment->segmentGroup();
        // Ten points on the segment or its group are enough for a mark and override the one given
        // by the type. Artist is tested before album and title, so it wins if several reach the
        // limit.
        for (int k = 1; k <= 3; ++k) {
            if (idEvalScore(segment, k) >= 10 || (group && idEvalGroupScore(group, k) >= 10)) {
                segment->setFileInterpretation(static_cast<Interp>(k));
                break;
            }
        }
    }

    IdSegment *track = trackNumberSegment(file);
    // Stays empty in the first pass, where the patterns are still being counted, and for files
    // without a track sequence.
    QList<IdSegmentInterpretation> pattern;
    if (!entry.firstPass && track && track->group())
        pattern = track->group()->mostUsedPattern();

    auto hasFileInterpretation = [&fileNameSegments](Interp value) {
        return std::any_of(fileNameSegments.cbegin(), fileNameSegments.cend(), [value](const IdSegment *s) {
            return s->hasFileInterpretation() && s->fileInterpretation() == value;
        });
    };

    if (pattern.isEmpty()) {
        bool hasArtist = hasFileInterpretation(Interp::Artist);
        bool hasAlbum = hasFileInterpretation(Interp::Album);
        const bool hasTitle = hasFileInterpretation(Interp::Title);
        auto candidates = [&](bool broad) {
            QList<IdSegment *> found;
            for (IdSegment *segment : qAsConst(fileNameSegments)) {
                if (segment->segmentType() != 1 || segment->hasFileInterpretation() || !idEvalNoNumberScore(segment))
                    continue;
                // With a base of 1 a part counts as broad from a cardinality of 3, with a base of
                // 5 from 7.
                const bool isBroad = segment->cardinality() >= entry.baseCardinality + 2;
                if (isBroad != broad)
                    continue;
                // Scores below -20 rule a reading out. For broad parts the title is not
                // considered, so a good title score alone does not admit them.
                const bool plausible = idEvalScore(segment, 1) >= -20 || idEvalScore(segment, 2) >= -20
                    || (!broad && idEvalScore(segment, 3) >= -20);
                if (plausible)
                    found.append(segment);
            }
            return found;
        };

        // Parts that recur over many files: artist or album.
        QList<IdSegmentInterpretation> wanted;
        if (!hasArtist && !entry.variousArtists)
            wanted.append(Interp::Artist);
        if (!hasAlbum)
            wanted.append(Interp::Album);
        QList<IdSegment *> found = candidates(true);
        if (!wanted.isEmpty() && !found.isEmpty()) {
            // A single broad part with both values open is taken as the artist.
            if (wanted.size() == 2 && found.size() == 1)
                wanted.removeAll(Interp::Album);
            assignFileInterpretations(found, wanted);
            // Repeats the distribution of assignFileInterpretations to learn which values were
            // handed out; the two index rules must stay the same.
            for (int k = 0; k < found.size(); ++k) {
                const Interp value = wanted.at(qMin(k, wanted.size() - 1));
                hasArtist = hasArtist || value == Interp::Artist;
                hasAlbum = hasAlbum || value == Interp::Album;
            }
        }

        // The other parts, title last.
        wanted.clear();
        if (!hasArtist)
            wanted.append(Interp::Artist);
        if (!hasAlbum)
            wanted.append(Interp::Album);
        if (!hasTitle)
            wanted.append(Interp::Title);
        found = candidates(false);
        if (!wanted.isEmpty() && !found.isEmpty()) {
            // With fewer than three parts for three values the album is given up first, so two
            // parts become artist and title.
            if (wanted.size() == 3 && found.size() < 3)
                wanted.removeOne(Interp::Album);
            // One part is left for two values. If the album was already dropped above, the artist
            // goes now and the part becomes the title; artist and album leave the artist.
            if (wanted.size() == 2 && found.size() == 1) {
                if (wanted.contains(Interp::Album))
                    wanted.removeOne(Interp::Album);
                else
                    wanted.removeOne(Interp::Artist);
            }
            assignFileInterpretations(found, wanted);
        }
    } else {
        // The album's dominant pattern, aligned with the parts of this file name.
        QList<IdSegment *> candidates;
        for (IdSegment *segment : qAsConst(fileNameSegments)) {
            if (segment->segmentType() == 1 && idEvalNoNumberScore(segment)
                && (idEvalScore(segment, 1) >= -20 || idEvalScore(segment, 2) >= -20 || idEvalScore(segment, 3) >= -20))
                candidates.append(segment);
        }
        const int patternSize = pattern.size();
        const int candidateCount = candidates.size();
        // These flags mark the pairs in which a part already bears a value of the pattern. They
        // serve as fixed points between which the remaining values are spread.
        QVector<bool> usedP(patternSize, false);
        QVector<bool> usedC(candidateCount, false);
        // Both directions search from the same index onwards, so a fixed point can be found
        // whether the pattern or the file name has extra members before it.
        for (int i = 0; i < patternSize && i < candidateCount; ++i) {
            if (!usedP.at(i)) {
                for (int j = i; j < candidateCount; ++j) {
                    if (!usedC.at(j) && candidates.at(j)->hasFileInterpretation()
                        && candidates.at(j)->fileInterpretation() == pattern.at(i)) {
                        usedP[i] = usedC[j] = true;
                        break;
                    }
                }
            }
            if (!usedC.at(i) && candidates.at(i)->hasFileInterpretation()) {
                for (int j = i; j < patternSize; ++j) {
                    if (!usedP.at(j) && pattern.at(j) == candidates.at(i)->fileInterpretation()) {
                        usedP[j] = usedC[i] = true;
                        break;
                    }
                }
            }
        }

        // Walks through the gaps between the fixed points. For the pattern artist, album, title
        // and two parts of which the second is marked as title, the gap holds artist and album for
        // one part; the album is dropped and the part becomes the artist.
        int p = 0;
        int c = 0;
        while (p < patternSize && c < candidateCount) {
            QList<IdSegmentInterpretation> gapP;
            for (; p < patternSize && !usedP.at(p); ++p)
                gapP.append(pattern.at(p));
            // Steps over the fixed point that ended the gap; the same happens on the side of the
            // parts.
            ++p;
            QList<IdSegment *> gapC;
            for (; c < candidateCount && !usedC.at(c); ++c)
                gapC.append(candidates.at(c));
            ++c;
            if (gapP.isEmpty() || gapC.isEmpty())
                continue;
            // With too many values the album goes first and then the artist. A title is not
            // removed.
            for (Interp drop : {Interp::Album, Interp::Artist}) {
                while (gapP.size() > gapC.size() && gapP.contains(drop))
                    gapP.removeOne(drop);
            }
            // With too few values one is doubled in place, the title by preference: artist and
            // title for three parts become artist, title, title. Inserting at its own index keeps
            // equal values side by side.
            for (Interp fill : {Interp::Title, Interp::Artist, Interp::Album}) {
                const int at = gapP.indexOf(fill);
                while (at >= 0 && gapP.size() < gapC.size())
                    gapP.insert(at, fill);
            }
            // Values may still outnumber the parts if only titles are left; the surplus at the end
            // is then ignored.
            if (gapC.size() <= gapP.size()) {
                for (int k = 0; k < gapC.size(); ++k) {
                    gapC.at(k)->setFileInterpretation(gapP.at(k));
                    gapC.at(k)->interpretationValue(gapP.at(k)) += 2;
                }
            }
        }
    }

    // The first pass teaches each album the pattern of its file names.
    if (entry.firstPass && track && track->group()) {
        // Only artist, album and title enter the pattern, in the order of the file name; track
        // numbers and dates are left out.
        QList<IdSegmentInterpretation> filePattern;
        for (const IdSegment *segment : qAsConst(fileNameSegments)) {
            if (!segment->hasFileInterpretation())
                continue;
            const int value = static_cast<int>(segment->fileInterpretation());
            if (value >= 1 && value <= 3)
                filePattern.append(segment->fileInterpretation());
        }
        track->group()->countPattern(filePattern);
    }
}

void IdEvaluationHandler::chainSegmentGroups(IdEvaluationEntry &entry)
{
    QList<IdSegmentGroup *> groups = entry.file->segmentGroups();
    // A successful append may make a further one possible, so the rounds go on until none
    // succeeds. Each further round starts with at least one group fewer, which ends the loop.
    for (;;) {
        QList<int> chained;
        for (int i = 0; i < groups.size(); ++i) {
            for (int j = 0; j < groups.size(); ++j) {
                // Each group takes at most one follower per round, and the follower's index is
                // noted for removal.
                if (j != i && groups.at(i)->append(groups.at(j))) {
                    chained.append(j);
                    break;
                }
            }
        }
        if (chained.isEmpty())
            break;
        // Two groups may chain the same follower; it leaves the list once.
        std::sort(chained.begin(), chained.end(), std::greater<int>());
        chained.erase(std::unique(chained.begin(), chained.end()), chained.end());
        // The indices run from high to low, so a removal does not shift the ones still to come.
        for (int index : qAsConst(chained)) {
            if (index >= 0 && index < groups.size())
                groups.removeAt(index);
        }
    }
    entry.file->setSegmentGroups(groups);
}

// Converts a numeric text to an int and leaves the target untouched on failure. Digits are read by
// their Unicode value, so decimal digits of other scripts work as well.
bool IdEvaluationHandler::numericValue(const QString &text, int *value)
{
    if (!StringUtil::isNumeric(text))
        return false;
    qint64 number = 0;
    for (const uint c : text.toUcs4()) {
        const int digit = QChar::digitValue(c);
        if (QChar::category(c) != QChar::Number_DecimalDigit || digit < 0)
            continue; // the white space around the digits
        // The check after each digit stops the sum just past the int range, long before 64 bits
        // could overflow.
        number = number * 10 + digit;
        if (number > INT_MAX)
            return false;
    }
    *value = static_cast<int>(number);
    return true;
}

// Matches interpretations with groups, turns the chosen groups into values and then corrects track
// count, disc number and album. The first pass stores these results for comparison and feeds the
// pool; the second writes them to the file.
void IdEvaluationHandler::chooseResults(IdEvaluationEntry &entry)
{
    IdAudioFile *file = entry.file;
    const QList<IdSegmentGroup *> &groups = file->segmentGroups();
    QObject local;

    // Gathers each interpretation that occurs in any group once; its place in this list is its row
    // in the matrix.
    QList<IdSegmentInterpretation> interpretations;
    for (const IdSegmentGroup *group : groups) {
        for (IdSegmentInterpretation interpretation : group->interpretations()) {
            if (interpretation != Interp::None && !interpretations.contains(interpretation))
                interpretations.append(interpretation);
        }
    }

    // Per interpretation its group scores, and one column per interpretation for no group at all.
    QList<QList<int>> scores;
    for (IdSegmentInterpretation interpretation : qAsConst(interpretations)) {
        QList<int> row;
        row.reserve(groups.size() + interpretations.size());
        for (const IdSegmentGroup *group : groups)
            row.append(qBound(-50, group->interpretationValue(interpretation), 50) + 50);
        // Scores were moved from the range -50 to 50 up to 0 to 100, so 47 equals a score of -3: a
        // group below that looks worse than no group. One such column per interpretation allows
        // all of them to stay empty.
        for (int k = 0; k < interpretations.size(); ++k)
            row.append(47);
        scores.append(row);
    }
    const IdMappingMatrix *mapping = IdMappingHandler::bestMultipleCrossMatch(scores, false, &local);

    QMap<IdSegmentInterpretation, IdInterpretationResult *> results;
    for (int row = 0; row < interpretations.size(); ++row) {
        IdSegmentGroup *group = nullptr;
        // Searches the group columns only. A match in one of the extra columns leaves group null,
        // and the interpretation gets no result.
        for (int column = 0; column < groups.size() && !group; ++column) {
            if (mapping->at(row, column))
                group = groups.at(column);
        }
        if (!group)
            continue;
        const IdSegmentInterpretation interpretation = interpretations.at(row);
        const int number = static_cast<int>(interpretation);
        QVariant value;
        if (interpretation == Interp::Artist) {
            value = QVariant::fromValue(group->artistName());
        } else if (number >= 4 && number <= 8) {
            // A text that cannot be converted leaves the value invalid, so no result is stored for
            // a number field without a number.
            int converted = 0;
            if (numericValue(group->stringData(), &converted))
                value = converted;
        } else {
            value = group->stringData();
        }
        if (value.isValid())
            results.insert(interpretation, new IdInterpretationResult(group, value, &local));
    }

    // The track count is at least the highest track number of the album's sequence.
    int maximumTrack = -1;
    for (const IdSegment *segment : file->segments()) {
        if (idEvalFromTrackNumberGroup(segment))
            if (const auto *group = qobject_cast<const IdTrackNumberGroup *>(segment->group()))
                maximumTrack = qMax(maximumTrack, group->maximumTrackNumber());
    }
    // A known track count is replaced only if it is smaller than the highest track number; a
    // missing one is filled in. The new result has no group.
    if (maximumTrack != -1) {
        const IdInterpretationResult *count = results.value(Interp::TrackCount, nullptr);
        if (!count || count->value().toInt() < maximumTrack)
            results.insert(Interp::TrackCount, new IdInterpretationResult(nullptr, maximumTrack, &local));
    }

    // 1203 read as a plain number is disc 12, track 3.
    if (IdInterpretationResult *track = results.value(Interp::TrackNumber, nullptr); track && track->segmentGroup()) {
        const QList<IdSegment *> segments = track->segmentGroup()->segments();
        // A number that belongs to a recognised track sequence is taken as it stands, even above
        // 100.
        if (std::none_of(segments.cbegin(), segments.cend(), idEvalFromTrackNumberGroup)) {
            const int v = track->value().toInt();
            // 1203 gives track 3 and disc 12, and 101 gives track 1 and disc 1, while 100 and 200
            // stay whole because the remainder would be 0. A disc number found elsewhere is kept,
            // but the track is still shortened.
            if (v > 100 && v % 100 != 0) {
                track->setValue(v % 100);
                if (!results.contains(Interp::DiscNumber))
                    results.insert(Interp::DiscNumber, new IdInterpretationResult(nullptr, v / 100, &local));
            }
        }
    }

    // An album that only repeats the artist or the title is no album.
    if (const IdInterpretationResult *album = results.value(Interp::Album, nullptr); album && album->segmentGroup()) {
        const IdSegmentGroup *albumGroup = album->segmentGroup();
        const IdInterpretationResult *artist = results.value(Interp::Artist, nullptr);
        const IdInterpretationResult *title = results.value(Interp::Title, nullptr);
        const IdSegmentGroup *artistGroup = artist ? artist->segmentGroup() : nullptr;
        const IdSegmentGroup *titleGroup = title ? title->segmentGroup() : nullptr;
        const QList<IdSegment *> albumSegments = albumGroup->segments();
        // Only an album read from the file name with less than 30 points is questioned, and only
        // next to an artist or title with at least 30.
        const bool fromFileName = albumGroup->hasStringType(IdStringType::FileName, false);
        const bool strongArtist = artistGroup && idEvalGroupScore(artistGroup, 1) >= 30;
        const bool strongTitle = titleGroup && idEvalGroupScore(titleGroup, 3) >= 30;
        if (fromFileName && idEvalGroupScore(albumGroup, 2) <= 29 && (strongArtist || strongTitle)) {
            const QString text = albumGroup->stringData();
            bool doubtful = false;
            // A text related to the artist or title is enough for doubt. Otherwise both must be
            // strong and no album segment may come from a folder or have a cardinality above 4.
            if (artistGroup && artistGroup->isRelated(text)) {
                doubtful = true;
            } else if (titleGroup && titleGroup->isRelated(text)) {
                doubtful = true;
            } else if (strongArtist && strongTitle) {
                doubtful = std::all_of(albumSegments.cbegin(), albumSegments.cend(), [](const IdSegment *s) {
                    return s->stringType() != IdStringType::FolderNames && s->cardinality() <= 4;
                });
            }
            if (doubtful)
                results.remove(Interp::Album);
        }
    }

    // Only results backed by a group go into the pool. This follows the album check above, so a
    // rejected album is not passed on to other files.
    if (entry.firstPass) {
        if (entry.taggingPool) {
            for (Interp interpretation : {Interp::Artist, Interp::Album}) {
                if (const IdInterpretationResult *result = results.value(interpretation, nullptr); result && result->segmentGroup())
                    entry.taggingPool->addEntry(result->segmentGroup(), interpretation);
            }
        }
        file->setFirstPassResult(results);
        return;
    }

    IdVersionInfo versionInfo;
    // Results without a group, such as a corrected track count or a split-off disc number, set a
    // value but no accuracy. Version details are united from the groups that were chosen, so those
    // of unused groups are left out.
    for (auto it = results.cbegin(); it != results.cend(); ++it) {
        file->setIdentificationResult(it.key(), it.value()->value());
        if (const IdSegmentGroup *group = it.value()->segmentGroup()) {
            versionInfo.unite(group->versionInfo());
            file->setIdentificationAccuracy(it.key(), group->interpretationAccuracy(it.key()));
        }
    }
    file->setVersionInfo(versionInfo);
}
