/*
 * Finds runs of words and sequences of track numbers that recur across the names and tags of a set
 * of files, and ties each word to the group that holds it. findGroups drives the work: default
 * groups first, then number sequences that lean on them, then disc numbers, a second search for
 * runs, a pruning step and a split at section boundaries. The shared state is the group a word
 * refers to: searches pass over taken words, though a number sequence may claim words of a default
 * group. A group must therefore be active before the next search starts.
 */
#include "app/identification/IdGroupingHandler.h"

#include "app/identification/IdAudioFile.h"
#include "app/identification/IdDefaultGroup.h"
#include "app/identification/IdDefaultGroupEntry.h"
#include "app/identification/IdGroupingSplitEntry.h"
#include "app/identification/IdSection.h"
#include "app/identification/IdString.h"
#include "app/identification/IdStringHandler.h"
#include "app/identification/IdStringList.h"
#include "app/identification/IdTable.h"
#include "app/identification/IdTrackNumberGroup.h"
#include "app/identification/IdTrackNumberGroupEntry.h"
#include "app/identification/IdWord.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/StringUtil.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <QVector>

#include <algorithm>

namespace {

// Dash, leading-number and bracketed-number cuts: numbers become sections of their own.
const IdSectionSplitModeFlags idGroupingNumberSections(13);
// Dash and hyphen cuts: the boundaries at which default groups may be split.
const IdSectionSplitModeFlags idGroupingSplitSections(33);

// The number a word reads as whole, from 1 to 1899; 0 when it is none.
int idGroupingNumber(const IdWord *word)
{
    // Only a text that is a number as a whole counts: "07" gives 7, while "3a" and "1900" give 0.
    // Callers use the 0 directly as a test.
    bool ok = false;
    const int number = word->stringData().toInt(&ok, 10);
    return ok && number >= 1 && number <= 1899 ? number : 0;
}

bool idGroupingInTrackGroup(const IdWord *word)
{
    return word->group() && word->group()->type() == IdGroup::trackNumberGroupType;
}

// A word of a default group may still become a track number; createTrackNumberGroups then takes it
// out of that group.
bool idGroupingFreeOrDefault(const IdWord *word)
{
    return !word->group() || word->group()->type() == IdGroup::defaultGroupType;
}

// A candidate when the word is free or of a default group and a number word.
void idGroupingAppendCandidate(QList<IdGroupingTrackEntry> *candidates, IdWord *word)
{
    if (!idGroupingFreeOrDefault(word))
        return;
    if (const int number = idGroupingNumber(word))
        candidates->append(IdGroupingTrackEntry(word, number));
}

IdAudioFile *idGroupingEntryFile(const IdGroupEntry *entry)
{
    const IdString *string = entry->containingString();
    return string ? string->parentAudioFile() : nullptr;
}

// Activation of a track-number group goes with the marks of the files of its entries.
void idGroupingSetTrackGroupsActive(const QList<IdTrackNumberGroup *> &groups, bool active)
{
    // The mark is one flag per file, not a count, so switching a group off clears it even where
    // another active group holds the same file. When one set of groups replaces another, the old
    // set has to go off before the new one comes on.
    for (IdTrackNumberGroup *group : groups) {
        group->setActive(active);
        for (const IdTrackNumberGroupEntry *entry : group->entries()) {
            if (IdAudioFile *file = idGroupingEntryFile(entry))
                file->setTrackNumberMark(active);
        }
    }
}

int idGroupingEntrySum(const QList<IdTrackNumberGroup *> &groups)
{
    int sum = 0;
    for (const IdTrackNumberGroup *group : groups)
        sum += group->entryCount();
    return sum;
}

// The cast is unchecked, so the list may hold nothing but track-number groups.
QList<IdTrackNumberGroup *> idGroupingTrackGroups(const QList<IdGroup *> &groups)
{
    QList<IdTrackNumberGroup *> result;
    for (IdGroup *group : groups)
        result.append(static_cast<IdTrackNumberGroup *>(group));
    return result;
}

// One row per file with a list of the type: its strings; a list without strings gives an empty row.
IdTable<IdString *> *idGroupingStringTable(const QList<IdAudioFile *> &files, IdStringType type, QObject *owner)
{
    auto *table = new IdTable<IdString *>(owner);
    for (const IdAudioFile *file : files) {
        // A file without such a list adds no row, so a row's index is not the file's index.
        if (const IdStringList *list = file->stringList(type))
            table->appendRow(list->strings());
    }
    return table;
}

// One row per non-empty word row: the regular sections of the row's string, cut at numbers.
IdTable<IdSection *> *idGroupingSectionTable(const IdTable<IdWord *> &words, QObject *owner)
{
    auto *table = new IdTable<IdSection *>(owner);
    for (const QList<IdWord *> &row : words.rows()) {
        if (row.isEmpty())
            continue;
        // The first word speaks for the whole row, which is taken to come from one string. The
        // sections are those of that string, whatever words the row leaves out.
        IdString *string = row.first()->parentString();
        if (!string)
            continue;
        string->setSectionFlags(idGroupingNumberSections);
        table->appendRow(string->regularSections());
    }
    return table;
}

QList<IdGroup *> idGroupingGroups(const QList<IdTrackNumberGroup *> &groups)
{
    QList<IdGroup *> result;
    for (IdTrackNumberGroup *group : groups)
        result.append(group);
    return result;
}

// Least entry counts of a default group by its word count, chosen by the files of the run.
struct IdGroupingThresholds {
    int oneWord;
    int twoWords;
    int moreWords; // also the least rows for a start and for growing
};

// The more files there are and the shorter the run, the more occurrences it needs. With 30 files a
// single word must occur 5 times, two words 4 times and longer runs 3 times.
IdGroupingThresholds idGroupingThresholds(int fileCount)
{
    if (fileCount <= 25)
        return {4, 3, 3};
    if (fileCount <= 40)
        return {5, 4, 3};
    if (fileCount <= 55)
        return {6, 5, 4};
    return {7, 6, 5};
}

bool idGroupingGroupedBefore(const QList<IdWord *> &row, int column)
{
    for (int i = 0; i < column; ++i) {
        if (!row.at(i)->group())
            return false;
    }
    return true;
}

} // namespace

// Returns the default groups first and the track-number groups after them. Groups that are emptied
// or replaced on the way leave the list but are not deleted here.
QList<IdGroup *> IdGroupingHandler::findGroups(const QList<IdAudioFile *> &files, QObject *parent)
{
    static const IdStringType defaultTypes[] = {IdStringType::FileName, IdStringType::Artist, IdStringType::Album,
                                                IdStringType::Title};
    static const IdStringType trackTypes[] = {IdStringType::FileName, IdStringType::Artist, IdStringType::Album,
                                              IdStringType::Title, IdStringType::TrackNumber};

    QList<IdDefaultGroup *> defaults;
    for (IdStringType type : defaultTypes)
        defaults += findDefaultGroups(files, type, parent);
    // Largest first: findTrackNumberGroupsPerDefaultGroup goes through them in this order, and
    // numbers placed for one group are out of reach for the next.
    std::sort(defaults.begin(), defaults.end(), [](const IdDefaultGroup *a, const IdDefaultGroup *b) {
        return a->entryCount() > b->entryCount();
    });

    QList<IdGroup *> tracks;
    for (IdStringType type : trackTypes)
        tracks += findTrackNumberGroups(files, type, defaults, parent);
    for (IdGroup *group : qAsConst(tracks)) {
        if (IdDefaultGroup *discs = static_cast<IdTrackNumberGroup *>(group)->splitDiscNumberGroup(parent)) {
            // Active like every group of the stage: the search below must not group the disc
            // numbers a second time, and later stages find the group through its words.
            discs->setActive(true);
            defaults.append(discs);
        }
    }
    // Words that no longer hold track numbers may now recur as runs.
    if (!tracks.isEmpty()) {
        for (IdStringType type : defaultTypes)
            defaults += findDefaultGroups(files, type, parent);
    }

    // A default group much smaller than the track-number group of a file is no album-wide run: it
    // gives up its occurrences in such files. A track-number group counts only the files that hold
    // strings of the run's type at all: the album tags of a half-tagged album recur in every file
    // that has tags, and are no smaller run for the untagged ones.
    QHash<QPair<const IdGroup *, IdStringType>, int> trackGroupSizes;
    // This memo and the one below hold for the whole pruning loop only because that loop edits
    // default groups alone; touching track-number groups there would leave stale sizes.
    auto trackGroupSize = [&trackGroupSizes](const IdGroup *group, IdStringType type) {
        const QPair<const IdGroup *, IdStringType> key(group, type);
        auto found = trackGroupSizes.constFind(key);
        if (found != trackGroupSizes.constEnd())
            return *found;
        int size = 0;
        for (int i = 0; i < group->entryCount(); ++i) {
            const IdAudioFile *file = idGroupingEntryFile(group->entry(i));
            const IdStringList *list = file ? file->stringList(type) : nullptr;
            if (list && !list->strings().isEmpty())
                ++size;
        }
        trackGroupSizes.insert(key, size);
        return size;
    };
    QHash<QPair<const IdAudioFile *, IdStringType>, int> largestTrackGroup;
    // Looks through the file's strings of every type; the given type only decides which files
    // count towards a group's size. The result is -1 when no word of the file is in a track-number
    // group, and then nothing is pruned.
    auto largestTrackGroupOf = [&](const IdAudioFile *file, IdStringType type) {
        const QPair<const IdAudioFile *, IdStringType> key(file, type);
        auto found = largestTrackGroup.constFind(key);
        if (found != largestTrackGroup.constEnd())
            return *found;
        int largest = -1;
        for (const IdStringList *list : file->stringLists()) {
            for (const IdString *string : list->strings()) {
                for (const IdWord *word : string->regularWords()) {
                    if (idGroupingInTrackGroup(word))
                        largest = qMax(largest, trackGroupSize(word->group(), type));
                }
            }
        }
        largestTrackGroup.insert(key, largest);
        return largest;
    };
    for (IdDefaultGroup *group : qAsConst(defaults)) {
        // Goes backwards so that removing entry i does not move the entries still to be visited.
        for (int i = group->entryCount() - 1; i >= 0; --i) {
            IdDefaultGroupEntry *entry = group->entry(i);
            const IdString *string = entry->containingString();
            const IdStringList *list = string ? string->parentStringList() : nullptr;
            const IdAudioFile *file = list ? list->parentAudioFile() : nullptr;
            if (!file)
                continue;
            const int largest = largestTrackGroupOf(file, list->stringType());
            // With a largest track-number group of 12 the limit is 2 * 12 / 3 = 8: a default group
            // of 7 entries gives up this occurrence, one of 8 keeps it. The count is read again
            // for each entry, so it falls with each removal.
            if (largest != -1 && group->entryCount() < 2 * largest / 3) {
                for (IdWord *word : entry->words())
                    word->setGroup(nullptr);
                group->removeEntryAt(i);
            }
        }
    }
    // splitGroups would hand an empty group back unchanged, so emptied ones leave the list first.
    for (int i = defaults.size() - 1; i >= 0; --i) {
        if (defaults.at(i)->entryCount() == 0)
            defaults.removeAt(i);
    }

    QList<IdGroup *> result;
    for (IdDefaultGroup *group : splitGroups(defaults, parent))
        result.append(group);
    return result + tracks;
}

// The strings at the same index of every file's list form one column, and each column is searched
// on its own. The tables belong to local and go with it on return, while accepted groups belong to
// parent.
QList<IdDefaultGroup *> IdGroupingHandler::findDefaultGroups(const QList<IdAudioFile *> &files, IdStringType type,
                                                             QObject *parent)
{
    QList<IdDefaultGroup *> result;
    QObject local;
    const IdTable<IdString *> *strings = idGroupingStringTable(files, type, &local);
    for (int i = 0; i < strings->columnCount(); ++i) {
        auto *sections = new IdTable<IdSection *>(&local);
        for (IdString *string : strings->column(i)) {
            string->setSectionFlags(idGroupingNumberSections);
            sections->appendRow(string->regularSections());
        }

        // A section recurs when its text is found in more than two strings or in half of them.
        QHash<QString, QList<IdSection *>> byText;
        for (const QList<IdSection *> &row : sections->rows()) {
            for (IdSection *section : row)
                byText[StringUtil::indexString(section->stringData())].append(section);
        }
        const int rowCount = sections->rowCount();
        for (const QList<IdSection *> &same : qAsConst(byText)) {
            // The half rounds down: among 3 rows one occurrence is enough, among 4 or 5 it takes
            // two, and from 6 rows on three suffice.
            const bool recurs = same.size() > 2 || same.size() >= rowCount / 2;
            for (IdSection *section : same)
                section->setRecurrenceMark(recurs);
        }

        auto *recurring = new IdTable<IdWord *>(&local);
        auto *all = new IdTable<IdWord *>(&local);
        // Sections that do not recur are left out of the first table, so neighbours in its rows
        // need not be neighbours in the string. scanDefaultGroups compares word positions, which
        // keeps a run from bridging such a gap.
        for (const QList<IdSection *> &row : sections->rows()) {
            QList<IdWord *> recurringWords;
            QList<IdWord *> allWords;
            for (const IdSection *section : row) {
                const QList<IdWord *> words = section->regularWords();
                if (section->recurrenceMark())
                    recurringWords += words;
                allWords += words;
            }
            if (!recurringWords.isEmpty())
                recurring->appendRow(recurringWords);
            if (!allWords.isEmpty())
                all->appendRow(allWords);
        }
        // The groups found here are active at once, and the second look depends on that to tell
        // which beginnings are grouped.
        result += findDefaultGroupsInTable(*recurring, files.size(), false, parent);
        // The second look, over all sections, continues runs whose beginning is grouped already;
        // large runs would make it costly.
        if (files.size() <= 75)
            result += findDefaultGroupsInTable(*all, files.size(), true, parent);
    }
    return result;
}

// Scans the rows forwards and then mirrored. A scan starts runs only in the first half of a row,
// so the mirrored one reaches those anchored at the end. The groups of the forward scan are active
// by then, which leaves the second only the words still free.
QList<IdDefaultGroup *> IdGroupingHandler::findDefaultGroupsInTable(const IdTable<IdWord *> &table, int fileCount,
                                                                    bool continuationsOnly, QObject *parent)
{
    QList<IdDefaultGroup *> result = scanDefaultGroups(table, fileCount, continuationsOnly, parent);
    QObject local;
    auto *reversed = new IdTable<IdWord *>(&local);
    for (const QList<IdWord *> &row : table.rows()) {
        QList<IdWord *> words;
        words.reserve(row.size());
        for (auto word = row.crbegin(); word != row.crend(); ++word)
            words.append(*word);
        reversed->appendRow(words);
    }
    return result + scanDefaultGroups(*reversed, fileCount, continuationsOnly, parent);
}

QList<IdDefaultGroup *> IdGroupingHandler::scanDefaultGroups(const IdTable<IdWord *> &table, int fileCount,
                                                             bool continuationsOnly, QObject *parent)
{
    const IdGroupingThresholds thresholds = idGroupingThresholds(fileCount);
    const QList<QList<IdWord *>> &rows = table.rows();

    // Index texts once, and the rows by index text per column: every start position looks for its
    // matches in all rows.
    QVector<QStringList> keys(rows.size());
    // The lists are filled in rising row order. The matched rows, the best continuation and the
    // group's entries inherit that order, and the trimming further down depends on it.
    QVector<QHash<QString, QVector<int>>> rowsByKey(table.columnCount());
    for (int r = 0; r < rows.size(); ++r) {
        const QList<IdWord *> &row = rows.at(r);
        for (int c = 0; c < row.size(); ++c) {
            keys[r].append(StringUtil::indexString(row.at(c)->stringData()));
            rowsByKey[c][keys.at(r).at(c)].append(r);
        }
    }

    QList<IdDefaultGroup *> result;
    for (int startRow = 0; startRow < rows.size(); ++startRow) {
        const QList<IdWord *> &row = rows.at(startRow);
        // Starts are limited to the first half with the middle word included: a row of 5 words
        // gives columns 0, 1 and 2.
        for (int k = 0; k < (row.size() + 1) / 2; ++k) {
            const IdWord *start = row.at(k);
            if (start->group())
                continue;

            QVector<int> matched;
            for (int r : rowsByKey.at(k).value(keys.at(startRow).at(k))) {
                if (rows.at(r).at(k)->group())
                    continue;
                // In the second look a start past the first column counts only in rows whose
                // earlier words are all grouped. Column 0 is free of this condition.
                if (continuationsOnly && k >= 1 && !idGroupingGroupedBefore(rows.at(r), k))
                    continue;
                matched.append(r);
            }
            // No threshold lies below moreWords, so fewer matches cannot give a group of any
            // length.
            if (matched.size() < thresholds.moreWords) {
                if (matched.size() >= 2) {
                    for (int r : qAsConst(matched))
                        rows.at(r).at(k)->setCardinality(matched.size());
                }
                continue;
            }

            bool numeric = StringUtil::isNumeric(start->stringData());
            bool common = !numeric && IdStringHandler::isCommonWord(start->stringData());
            // The group has no parent until it is accepted; the other ways out delete it. From
            // here on entry i of the group stands for row matched.at(i).
            auto *group = new IdDefaultGroup;
            for (int r : qAsConst(matched))
                group->appendEntry(new IdDefaultGroupEntry({rows.at(r).at(k)}, group));

            bool startRowContinued = false;
            bool dropped = false;
            // Each pass adds the next word to the rows that agree on it and lets the other rows
            // go. When too few agree, the run keeps the words and rows it has.
            for (int column = k;; ++column) {
                const int next = column + 1;
                // Continuations by index text; the map's order makes the smallest text win a tie.
                QMap<QString, QVector<int>> continuations;
                for (int r : qAsConst(matched)) {
                    const QList<IdWord *> &words = rows.at(r);
                    if (next >= words.size())
                        continue;
                    const IdWord *word = words.at(next);
                    if (word->group() || (numeric && IdStringHandler::isCommonWord(word->stringData())))
                        continue;
                    // The distance is taken without its sign because positions fall in the
                    // mirrored table. A larger step means that words between the two are absent
                    // from the row.
                    if (qAbs(word->position() - words.at(column)->position()) > 1)
                        continue;
                    continuations[keys.at(r).at(next)].append(r);
                }
                QVector<int> best;
                for (const QVector<int> &continuing : qAsConst(continuations)) {
                    if (continuing.size() > best.size())
                        best = continuing;
                }
                if (best.size() < thresholds.moreWords)
                    break;
                // A lone number or common word grows whatever follows; a run grows only where most of
                // its rows go on the same way, and only along with the row that started it.
                if (!numeric && !common) {
                    // Of 10 rows at least 8 must go on with the same word (5 * 8 = 4 * 10); with 7
                    // the run ends here.
                    if (5 * best.size() < 4 * matched.size())
                        break;
                    // Each row has its own turn as start row, so a run that moves on without this
                    // one is dropped instead of kept. Once the start row has gone along for a
                    // step, losing it later does not matter.
                    if (best.contains(startRow)) {
                        startRowContinued = true;
                    } else if (!startRowContinued) {
                        dropped = true;
                        break;
                    }
                }

                if (group->entryCount() != matched.size() || group->entryCount() < best.size()) {
                    Logger::error(0x4149cb99_msg);
                } else {
                    // Both lists rise and best is a subset of matched, so one walk from the end is
                    // enough: with matched 0, 2, 5, 7 and best 0, 5, 7 only entry 1 goes. Walking
                    // backwards keeps the lower indexes valid.
                    int kept = best.size() - 1;
                    for (int i = matched.size() - 1; i >= 0; --i) {
                        if (kept >= 0 && best.at(kept) == matched.at(i))
                            --kept;
                        else
                            group->removeEntryAt(i);
                    }
                    if (group->entryCount() != best.size()) {
                        Logger::error(0xe77e47f2_msg, {group->entryCount(), best.size()});
                    } else {
                        for (int i = 0; i < best.size(); ++i)
                            group->entry(i)->appendWord(rows.at(best.at(i)).at(next));
                    }
                }
                matched = best;
                // With a second word the run is no longer a lone number or common word, so the
                // stricter rules of growth apply from the next column on.
                numeric = false;
                common = false;
            }
            if (dropped) {
                delete group;
                continue;
            }

            const int entries = group->entryCount();
            // A lone number passes only when it is frequent: 4 entries among 13 rows do (40
            // against 39), 4 among 20 do not (40 against 60), and 5 do among however many. It must
            // still reach the count for one word below. A lone common word has no such way in.
            if (numeric && (entries * 10 >= rows.size() * 3 || entries >= 5))
                numeric = false;
            const int wordCount = entries > 0 ? group->entry(0)->wordCount() : 0;
            const int needed = wordCount >= 3   ? thresholds.moreWords
                               : wordCount == 2 ? thresholds.twoWords
                                                : thresholds.oneWord;
            if (entries >= 1 && !numeric && !common && entries >= needed) {
                // The mirrored scan collects words from last to first, so they are put in order
                // before the group is used. Activating it here keeps later starts and scans off
                // its words.
                group->sortWords();
                group->setActive(true);
                group->setParent(parent);
                result.append(group);
                continue;
            }
            // Too few for a group: the words keep how often they were seen together.
            if (entries > 1) {
                for (const IdDefaultGroupEntry *entry : group->entries()) {
                    for (IdWord *word : entry->words())
                        word->setCardinality(entries);
                }
            }
            delete group;
        }
    }
    return result;
}

// Works column by column and repeats a column as long as leftover numbers enlarge a default group,
// because a larger default group offers more rows in which to find a sequence. Each pass starts
// afresh with the groups of the pass before switched off.
QList<IdGroup *> IdGroupingHandler::findTrackNumberGroups(const QList<IdAudioFile *> &files, IdStringType type,
                                                          const QList<IdDefaultGroup *> &defaultGroups,
                                                          QObject *parent)
{
    QList<IdGroup *> result;
    QObject local;
    const IdTable<IdString *> *strings = idGroupingStringTable(files, type, &local);
    for (int j = 0; j < strings->columnCount(); ++j) {
        auto *words = new IdTable<IdWord *>(&local);
        for (const IdString *string : strings->column(j))
            words->appendRow(string->regularWords());

        // Each repetition gives at least one more word of the column a group, so there are no more
        // repetitions than words. The bound holds also when a word taken out of a default group
        // for a sequence that is set aside again would be added back on every pass.
        int wordCount = 0;
        for (const QList<IdWord *> &row : words->rows())
            wordCount += row.size();
        QList<IdTrackNumberGroup *> column;
        for (bool changed = true; changed && wordCount-- >= 0;) {
            idGroupingSetTrackGroupsActive(column, false);
            column.clear();

            // Both orders of the two searches; the one that places more numbers wins, the second
            // on a tie.
            // (Separate statements: the operands of + run in no fixed order.)
            QList<IdTrackNumberGroup *> first = findTrackNumberGroupsPerDefaultGroup(*words, defaultGroups, parent);
            first += findTrackNumberGroupsRepeatedly(*words, parent);
            const int firstSum = idGroupingEntrySum(first);
            // The first result must be off before the second search, or its numbers would be out
            // of reach and the two sums could not be compared.
            idGroupingSetTrackGroupsActive(first, false);
            QList<IdTrackNumberGroup *> second = findTrackNumberGroupsRepeatedly(*words, parent);
            second += findTrackNumberGroupsPerDefaultGroup(*words, defaultGroups, parent);
            if (idGroupingEntrySum(second) < firstSum) {
                // Off before on, since both results may hold the same words and files.
                idGroupingSetTrackGroupsActive(second, false);
                idGroupingSetTrackGroupsActive(first, true);
                column = first;
            } else {
                column = second;
            }

            QObject pass;
            // Files that have no track number yet get a search of their own, undisturbed by the
            // numbers of the files already placed.
            const IdTable<IdWord *> *rest = withoutGroupedFiles(*words, &pass);
            for (QList<IdGroup *> found = findNumberSequenceGroups(*rest, parent); !found.isEmpty();
                 found = findNumberSequenceGroups(*rest, parent))
                column += idGroupingTrackGroups(found);

            // Numbers left over that would continue a sequence bring the words around them into
            // the default groups that accompany the sequence; then the search runs again.
            const IdTable<IdWord *> *left = withoutGroupedFiles(*words, &pass);
            // findNumberSequenceGroups stops at the first kind of place that gives a sequence,
            // whereas this gathers the numbers from all of them. A word may be listed more than
            // once.
            QList<IdGroupingTrackEntry> candidates = trackNumberWordCandidates(*left);
            candidates += firstWordCandidates(*left);
            candidates += lastWordCandidates(*left);
            const IdTable<IdSection *> *sections = idGroupingSectionTable(*left, &pass);
            candidates += singleWordSectionCandidates(*sections);
            for (int c = 0; c < sections->columnCount(); ++c)
                candidates += sectionColumnCandidates(sections->column(c));
            candidates += separatedNumberCandidates(*left);
            changed = false;
            for (const IdGroupingTrackEntry &candidate : qAsConst(candidates)) {
                for (IdTrackNumberGroup *group : qAsConst(column)) {
                    if (extendDefaultGroups(candidate.word, candidate.number, group))
                        changed = true;
                }
            }
        }
        result += idGroupingGroups(column);
    }
    return result;
}

// Tries the places of a number in a fixed order and stops at the first that yields a sequence:
// first word, last word, a section of one word, the start of the n-th section, after a
// track-number word, and last the numbers that are not the count of a pair. An empty list means no
// place gave one, which ends the callers' loops.
QList<IdGroup *> IdGroupingHandler::findNumberSequenceGroups(const IdTable<IdWord *> &table, QObject *parent)
{
    QList<IdTrackNumberGroup *> groups = createTrackNumberGroups(firstWordCandidates(table), parent);
    if (groups.isEmpty())
        groups = createTrackNumberGroups(lastWordCandidates(table), parent);
    if (!groups.isEmpty())
        return idGroupingGroups(groups);

    QObject local;
    const IdTable<IdSection *> *sections = idGroupingSectionTable(table, &local);
    groups = createTrackNumberGroups(singleWordSectionCandidates(*sections), parent);
    for (int c = 0; groups.isEmpty() && c < sections->columnCount(); ++c)
        groups = createTrackNumberGroups(sectionColumnCandidates(sections->column(c)), parent);
    if (groups.isEmpty())
        groups = createTrackNumberGroups(trackNumberWordCandidates(table), parent);
    if (groups.isEmpty())
        groups = createTrackNumberGroups(separatedNumberCandidates(table), parent);
    return idGroupingGroups(groups);
}

// Passing over words that already hold a track number lets the repeated searches come to an end.
QList<IdGroupingTrackEntry> IdGroupingHandler::firstWordCandidates(const IdTable<IdWord *> &table)
{
    QList<IdGroupingTrackEntry> candidates;
    for (const QList<IdWord *> &row : table.rows()) {
        if (row.isEmpty() || idGroupingInTrackGroup(row.first()))
            continue;
        if (const int number = idGroupingNumber(row.first()))
            candidates.append(IdGroupingTrackEntry(row.first(), number));
    }
    return candidates;
}

QList<IdGroupingTrackEntry> IdGroupingHandler::lastWordCandidates(const IdTable<IdWord *> &table)
{
    QList<IdGroupingTrackEntry> candidates;
    for (const QList<IdWord *> &row : table.rows()) {
        if (row.isEmpty() || idGroupingInTrackGroup(row.last()))
            continue;
        if (const int number = idGroupingNumber(row.last()))
            candidates.append(IdGroupingTrackEntry(row.last(), number));
    }
    return candidates;
}

QList<IdGroupingTrackEntry> IdGroupingHandler::singleWordSectionCandidates(const IdTable<IdSection *> &table)
{
    QList<IdGroupingTrackEntry> candidates;
    for (const QList<IdSection *> &row : table.rows()) {
        for (const IdSection *section : row) {
            const QList<IdWord *> words = section->regularWords();
            if (words.size() == 1)
                idGroupingAppendCandidate(&candidates, words.first());
        }
    }
    return candidates;
}

// Here the number need only open the section, whereas singleWordSectionCandidates wants it alone.
QList<IdGroupingTrackEntry> IdGroupingHandler::sectionColumnCandidates(const QList<IdSection *> &sections)
{
    QList<IdGroupingTrackEntry> candidates;
    for (const IdSection *section : sections) {
        const QList<IdWord *> words = section->regularWords();
        if (!words.isEmpty())
            idGroupingAppendCandidate(&candidates, words.first());
    }
    return candidates;
}

QList<IdGroupingTrackEntry> IdGroupingHandler::trackNumberWordCandidates(const IdTable<IdWord *> &table)
{
    QList<IdGroupingTrackEntry> candidates;
    for (const QList<IdWord *> &row : table.rows()) {
        // The last word is no start because a number has to follow it. The later size test is for
        // a bridge word that ends the row.
        for (int i = 0; i + 1 < row.size(); ++i) {
            if (!IdStringHandler::isTrackNumberWord(row.at(i)->stringData()))
                continue;
            // One bridge word ("Track no 3") may stand between.
            int taken = i + 1;
            if (IdStringHandler::isNumberBridgeWord(row.at(taken)->stringData()))
                ++taken;
            if (taken < row.size())
                idGroupingAppendCandidate(&candidates, row.at(taken));
        }
    }
    return candidates;
}

QList<IdGroupingTrackEntry> IdGroupingHandler::separatedNumberCandidates(const IdTable<IdWord *> &table)
{
    QList<IdGroupingTrackEntry> candidates;
    for (const QList<IdWord *> &row : table.rows()) {
        // In a row of 3, a separator, 12 and 5, the 3 is taken, the separator skipped, 12 dropped
        // as the count and 5 taken as a new number. A number directly after the first is dropped
        // as well.
        bool afterNumber = false;
        for (IdWord *word : row) {
            if (afterNumber) {
                if (IdStringHandler::isNumberSeparatorWord(word->stringData()))
                    continue;
                afterNumber = false;
                // The count of a pair ("3 of 12") is no track number.
                if (idGroupingNumber(word))
                    continue;
            }
            if (idGroupingFreeOrDefault(word) && idGroupingNumber(word)) {
                candidates.append(IdGroupingTrackEntry(word, idGroupingNumber(word)));
                afterNumber = true;
            }
        }
    }
    return candidates;
}

// Picks at most one candidate per number and lets a known file give at most one sure pick. The
// picks are returned only when enough of all candidates were sure and the numbers lie close
// together; otherwise the list is empty. Sure picks come before unsure ones, so the result as a
// whole is not sorted by number.
QList<IdGroupingTrackEntry> IdGroupingHandler::bestTrackNumberSequence(QList<IdGroupingTrackEntry> candidates)
{
    const int total = candidates.size();
    if (total < 4)
        return {};

    struct Place {
        IdAudioFile *file;
        int position;
        int fromEnd;
    };
    QHash<const IdWord *, Place> places;
    QHash<const IdAudioFile *, int> perFile;
    QMap<int, int> positionCounts;
    QMap<int, int> fromEndCounts;
    for (const IdGroupingTrackEntry &candidate : qAsConst(candidates)) {
        const IdString *string = candidate.word->parentString();
        const int position = candidate.word->position();
        // The place is measured from both ends because either may be the steady one: where names
        // end with the number, its position varies with the length of the title but its distance
        // from the end does not.
        const int fromEnd = (string ? string->regularWords().size() : 0) - position;
        IdAudioFile *file = candidate.word->parentAudioFile();
        places.insert(candidate.word, {file, position, fromEnd});
        ++perFile[file];
        ++positionCounts[position];
        ++fromEndCounts[fromEnd];
    }
    // The place most candidates share, when it clearly dominates: more than half of them and more
    // than twice the runner-up. The lower place wins a tie. -1 for none.
    auto dominant = [total](const QMap<int, int> &counts) {
        int best = -1;
        int bestCount = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > bestCount) {
                best = it.key();
                bestCount = it.value();
            }
        }
        int second = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.key() != best)
                second = qMax(second, it.value());
        }
        // Of 10 candidates, 7 at one place against 3 at another dominate (7 > 5 and 7 > 6); 6
        // against 3 do not, as 6 is not more than twice 3.
        const bool dominates = bestCount > total / 2 && (counts.size() == 1 || bestCount > 2 * second);
        return dominates ? best : -1;
    };
    const int startPosition = dominant(positionCounts);
    const int endDistance = dominant(fromEndCounts);
    const bool hasStart = startPosition != -1;
    // Distances from the end are at least 1.
    const bool hasEnd = endDistance != -1;

    // The mark is working state of this function and may be left over from an earlier call, so it
    // is cleared before it is read below.
    for (const Place &place : qAsConst(places)) {
        if (place.file)
            place.file->setSequenceMark(false);
    }
    // Equal numbers keep the order of their rows, which is that of the files: a tie below goes to
    // the same file whatever the order the files came in.
    std::stable_sort(candidates.begin(), candidates.end());

    // Per number one candidate, preferring files with fewer candidates; among equals the one at the
    // dominant place. A choice that rests on no such preference is unsure.
    QList<IdGroupingTrackEntry> sure;
    QList<IdGroupingTrackEntry> unsure;
    for (int runStart = 0; runStart < total;) {
        int runEnd = runStart;
        while (runEnd < total && candidates.at(runEnd).number == candidates.at(runStart).number)
            ++runEnd;
        const IdGroupingTrackEntry *choice = nullptr;
        int choiceCount = 0;
        bool choiceSure = false;
        for (int i = runStart; i < runEnd; ++i) {
            const IdGroupingTrackEntry &candidate = candidates.at(i);
            const Place &place = places[candidate.word];
            // A file that has given a sure number is out, so early sure picks narrow the choice
            // for the numbers after them.
            if (place.file && place.file->sequenceMark())
                continue;
            const int count = perFile.value(place.file);
            // The first usable candidate counts as sure, so a number with just one is sure
            // whatever its place. A file with fewer candidates wins because it has fewer other
            // numbers to offer.
            if (!choice || count < choiceCount) {
                choice = &candidate;
                choiceCount = count;
                choiceSure = true;
            } else if (count == choiceCount) {
                // A tie goes to the candidate at the dominant start position, else to the one at
                // the dominant end distance, else to the one seen first. Without a difference the
                // choice is unsure.
                const Place &chosen = places[choice->word];
                if ((!hasStart && !hasEnd) || place.position == chosen.position) {
                    choiceSure = false;
                    continue;
                }
                // A higher rank replaces the choice and makes it sure. A lower rank leaves the
                // choice as it was, sure or not.
                auto rank = [&](const Place &p) {
                    if (hasStart && p.position == startPosition)
                        return 2;
                    return hasEnd && p.fromEnd == endDistance ? 1 : 0;
                };
                const int candidateRank = rank(place);
                const int choiceRank = rank(chosen);
                if (candidateRank > choiceRank) {
                    choice = &candidate;
                    choiceSure = true;
                } else if (candidateRank == choiceRank) {
                    choiceSure = false;
                }
            }
        }
        if (choice) {
            if (choiceSure) {
                // An unsure pick sets no mark, so its file can still give a sure one for a later
                // number.
                if (IdAudioFile *file = places[choice->word].file)
                    file->setSequenceMark(true);
                sure.append(*choice);
            } else {
                unsure.append(*choice);
            }
        }
        runStart = runEnd;
    }

    // The measure is all candidates, not distinct numbers, so repeated numbers count against a
    // sequence: of 10 candidates at least 8 must end as sure picks.
    if (5 * sure.size() < 4 * total)
        return {};
    QList<IdGroupingTrackEntry> result = sure + unsure;
    if (result.size() < 4)
        return {};
    int smallest = result.first().number;
    int largest = smallest;
    for (const IdGroupingTrackEntry &entry : qAsConst(result)) {
        smallest = qMin(smallest, entry.number);
        largest = qMax(largest, entry.number);
    }
    // Most numbers of the span are taken, and not many more than it holds.
    const int span = largest - smallest + 1;
    // Ten numbers may lie in a span of at most 12 (5 * 12 = 6 * 10) and five in one of 6. Four
    // must be without a gap, since 5 * 5 exceeds 6 * 4.
    if (4 * result.size() <= 5 * span && 5 * span <= 6 * result.size())
        return result;
    return {};
}

// Makes a group of the best sequence over all candidates, then looks in what is left for one more
// per disc. Numbers are read whole first, so an undisturbed run from 101 to 112 becomes one group
// with no disc, and hundreds are split off only for candidates left over.
QList<IdTrackNumberGroup *> IdGroupingHandler::createTrackNumberGroups(QList<IdGroupingTrackEntry> candidates,
                                                                       QObject *parent)
{
    QList<IdTrackNumberGroup *> groups;
    auto makeGroup = [&groups, parent](const QList<IdGroupingTrackEntry> &sequence, int discNumber) {
        auto *group = new IdTrackNumberGroup(parent);
        group->setDiscNumber(discNumber);
        for (const IdGroupingTrackEntry &entry : sequence)
            group->appendEntry(new IdTrackNumberGroupEntry(entry.word, entry.number, group));
        groups.append(group);
    };

    const QList<IdGroupingTrackEntry> sequence = bestTrackNumberSequence(candidates);
    if (!sequence.isEmpty()) {
        // Every copy of a chosen candidate goes (a file's row may be listed twice): a copy left over
        // would form a second group of the same words and empty the first.
        for (const IdGroupingTrackEntry &entry : sequence)
            candidates.removeAll(entry);
        makeGroup(sequence, -1);
    }

    // Numbers above 100 may carry the disc in their hundreds (203: disc 2, track 3).
    QMap<int, QList<IdGroupingTrackEntry>> discs;
    // 203 goes to disc 2 as number 3, 1112 to disc 11 as number 12, and 100 stays whole under the
    // key -1. That key gives the numbers up to 100 a second chance once the first sequence is out,
    // and its group carries no disc.
    for (const IdGroupingTrackEntry &candidate : qAsConst(candidates)) {
        if (candidate.number <= 100)
            discs[-1].append(candidate);
        else
            discs[candidate.number / 100].append(IdGroupingTrackEntry(candidate.word, candidate.number % 100));
    }
    for (auto disc = discs.cbegin(); disc != discs.cend(); ++disc) {
        const QList<IdGroupingTrackEntry> discSequence = bestTrackNumberSequence(disc.value());
        if (!discSequence.isEmpty())
            makeGroup(discSequence, disc.key());
    }

    // The words are copied to a list first because removeWord may change the entries of the very
    // group being walked. Each word leaves its former group before it is made to refer to the new
    // one.
    for (IdTrackNumberGroup *group : qAsConst(groups)) {
        QList<IdWord *> words;
        for (const IdTrackNumberGroupEntry *entry : group->entries())
            words.append(entry->word());
        for (IdWord *word : qAsConst(words)) {
            if (IdGroup *previous = word->group())
                previous->removeWord(word);
            word->setGroup(group);
            if (IdAudioFile *file = word->parentAudioFile())
                file->setTrackNumberMark(true);
        }
    }
    return groups;
}

// Searches the files that share a default group by themselves, so that numbers of other files do
// not spoil their sequence. The file's whole row is searched, not just the words of the group.
QList<IdTrackNumberGroup *> IdGroupingHandler::findTrackNumberGroupsPerDefaultGroup(
    const IdTable<IdWord *> &table, const QList<IdDefaultGroup *> &defaultGroups, QObject *parent)
{
    // The first row of each file.
    QHash<const IdAudioFile *, int> firstRows;
    // Filled from the last row to the first, so that a file with several rows ends up with its
    // first.
    for (int r = table.rowCount() - 1; r >= 0; --r) {
        if (!table.row(r).isEmpty())
            firstRows.insert(table.row(r).first()->parentAudioFile(), r);
    }

    QList<IdTrackNumberGroup *> result;
    for (const IdDefaultGroup *defaultGroup : defaultGroups) {
        QObject local;
        auto *rows = new IdTable<IdWord *>(&local);
        // The rows are complete before the search starts, because the search may take words out of
        // this very default group. A file with two occurrences of the group adds its row twice.
        for (const IdDefaultGroupEntry *entry : defaultGroup->entries()) {
            const IdAudioFile *file = idGroupingEntryFile(entry);
            auto found = firstRows.constFind(file);
            if (file && found != firstRows.constEnd())
                rows->appendRow(table.row(*found));
        }
        result += findTrackNumberGroupsRepeatedly(*rows, parent);
    }
    return result;
}

QList<IdTrackNumberGroup *> IdGroupingHandler::findTrackNumberGroupsRepeatedly(const IdTable<IdWord *> &table,
                                                                               QObject *parent)
{
    // Each search takes the numbers it groups out of the next one's reach.
    QList<IdTrackNumberGroup *> result;
    for (QList<IdGroup *> found = findNumberSequenceGroups(table, parent); !found.isEmpty();
         found = findNumberSequenceGroups(table, parent))
        result += idGroupingTrackGroups(found);
    return result;
}

// Words go by the mark of their file, not by their own group, so a numbered file loses its words
// altogether. Words without a file are kept. Row indexes can differ from those of the table passed
// in.
IdTable<IdWord *> *IdGroupingHandler::withoutGroupedFiles(const IdTable<IdWord *> &table, QObject *owner)
{
    auto *result = new IdTable<IdWord *>(owner);
    for (const QList<IdWord *> &row : table.rows()) {
        QList<IdWord *> words;
        for (IdWord *word : row) {
            const IdAudioFile *file = word->parentAudioFile();
            if (!file || !file->trackNumberMark())
                words.append(word);
        }
        if (!words.isEmpty())
            result->appendRow(words);
    }
    return result;
}

// Gives the string of a leftover number an occurrence of the default groups that accompany the
// sequence, provided the number would fill a gap or lengthen the sequence by one. The number
// itself is not added; the next pass of findTrackNumberGroups may place it, as the file then
// counts among the rows of those default groups. Returns whether any group gained an entry.
bool IdGroupingHandler::extendDefaultGroups(IdWord *word, int number, IdTrackNumberGroup *group)
{
    if (group->entryCount() == 0)
        return false;
    int smallest = group->entries().first()->trackNumber();
    int largest = smallest;
    for (const IdTrackNumberGroupEntry *entry : group->entries()) {
        if (entry->trackNumber() == number)
            return false;
        smallest = qMin(smallest, entry->trackNumber());
        largest = qMax(largest, entry->trackNumber());
    }
    // A sequence from 2 to 9 that lacks 5 lets 1, 5 and 10 through; numbers it already has were
    // turned away above.
    if (number < smallest - 1 || number > largest + 1)
        return false;
    const IdString *string = word->parentString();
    if (!string)
        return false;

    // The default groups that accompany the sequence in its strings.
    QList<IdDefaultGroup *> companions;
    for (const IdTrackNumberGroupEntry *entry : group->entries()) {
        const IdString *entryString = entry->containingString();
        if (!entryString)
            continue;
        for (const IdWord *entryWord : entryString->regularWords()) {
            IdGroup *owner = entryWord->group();
            if (owner && owner->type() == IdGroup::defaultGroupType) {
                auto *defaultGroup = static_cast<IdDefaultGroup *>(owner);
                if (!companions.contains(defaultGroup))
                    companions.append(defaultGroup);
            }
        }
    }

    bool extended = false;
    const QList<IdWord *> words = string->words();
    for (IdDefaultGroup *companion : qAsConst(companions)) {
        const int wordCount = companion->wordSize();
        if (wordCount == 0)
            continue;
        QList<IdWord *> found;
        int next = 0;
        // The words are looked for in order and without regard to case. Grouped words are passed
        // over and other words may stand between, but unless every word of the companion is found
        // the string stays as it is.
        for (int p = 0; p < wordCount; ++p) {
            const QString text = companion->wordStringData(p);
            while (next < words.size()
                   && (words.at(next)->group()
                       || words.at(next)->stringData().compare(text, Qt::CaseInsensitive) != 0))
                ++next;
            if (next == words.size())
                break;
            found.append(words.at(next++));
        }
        if (found.size() != wordCount)
            continue;
        // Claimed at once, so that the next companion cannot use the same words.
        for (IdWord *foundWord : qAsConst(found))
            foundWord->setGroup(companion);
        const int before = companion->entryCount();
        companion->appendEntry(new IdDefaultGroupEntry(found, companion));
        if (companion->entryCount() > before)
            extended = true;
    }
    return extended;
}

// Works in three steps: one row of pieces per group, then a cut flag on each piece after which its
// group is to be parted, then new groups in place of those with cuts. The rows hold plain
// pointers, so no group may be deleted before the last step is done.
QList<IdDefaultGroup *> IdGroupingHandler::splitGroups(QList<IdDefaultGroup *> groups, QObject *parent)
{
    // Pieces of every group between the section boundaries that any of its occurrences shows.
    QList<QList<IdGroupingSplitEntry>> table;
    for (IdDefaultGroup *group : qAsConst(groups)) {
        if (group->entryCount() == 0)
            continue;
        const int wordCount = group->wordSize();
        QList<int> points;
        for (const IdDefaultGroupEntry *entry : group->entries()) {
            const QList<IdWord *> words = entry->words();
            const IdString *string = entry->containingString();
            if (words.isEmpty() || !string)
                continue;
            // The occurrence becomes a string of its own, so that its word positions count from
            // its own start and can serve as indexes into the group's words.
            IdString occurrence(string->stringDataByWordPosition(words.first()->position(), words.last()->position()));
            occurrence.setSectionFlags(idGroupingSplitSections);
            for (const IdSection *section : occurrence.sections()) {
                // A section begins with the delimiters that part it from the one before; its
                // boundary lies at its first regular word. Points past the group's words (an
                // occurrence whose words are not adjacent) cut nothing.
                const QList<IdWord *> sectionWords = section->regularWords();
                if (sectionWords.isEmpty())
                    continue;
                const int point = sectionWords.first()->position();
                if (point > 0 && point < wordCount)
                    points.append(point);
            }
        }
        // The end of the group is a point too, which closes the last piece. Repeated points are
        // skipped below: 2, 2 and 5 give one piece of words 0 and 1 and one of words 2 to 4.
        points.append(wordCount);
        std::sort(points.begin(), points.end());

        QList<IdGroupingSplitEntry> row;
        int previous = 0;
        for (int point : qAsConst(points)) {
            if (point == previous)
                continue;
            QString text;
            for (int i = previous; i < point; ++i)
                text += group->wordStringData(i);
            row.append(IdGroupingSplitEntry(group, StringUtil::indexString(text), previous, point - previous));
            previous = point;
        }
        table.append(row);
    }

    // A piece that recurs next to other neighbours is cut off on the side where they differ; equal
    // neighbourhoods stay whole.
    for (int j = 0; j < table.size(); ++j) {
        QList<IdGroupingSplitEntry> &rowJ = table[j];
        for (int x = 0; x < rowJ.size(); ++x) {
            for (int k = j; k < table.size(); ++k) {
                QList<IdGroupingSplitEntry> &rowK = table[k];
                // Within one row y starts after x, so each pair of pieces is compared once and
                // none with itself.
                for (int y = k == j ? x + 1 : 0; y < rowK.size(); ++y) {
                    if (rowJ.at(x).text != rowK.at(y).text)
                        continue;
                    // The flag means a cut after a piece, so a cut before x is set on x - 1. With
                    // the rows A B and A C the shared A has different neighbours on its right, and
                    // both rows are cut after it.
                    if (!(x > 0 && y > 0 && rowJ.at(x - 1).text == rowK.at(y - 1).text)) {
                        if (x > 0)
                            rowJ[x - 1].cut = true;
                        if (y > 0)
                            rowK[y - 1].cut = true;
                    }
                    const bool lastX = x == rowJ.size() - 1;
                    const bool lastY = y == rowK.size() - 1;
                    // A missing neighbour counts as a different one. A flag on the last piece of a
                    // row has no effect, as the loop that reads the flags stops before it.
                    if (lastX || lastY || rowJ.at(x + 1).text != rowK.at(y + 1).text) {
                        rowJ[x].cut = true;
                        rowK[y].cut = true;
                    }
                }
            }
        }
    }

    for (const QList<IdGroupingSplitEntry> &row : qAsConst(table)) {
        if (row.isEmpty())
            continue;
        IdDefaultGroup *group = row.first().group;
        QList<int> cuts;
        for (int i = 0; i + 1 < row.size(); ++i) {
            const IdGroupingSplitEntry &piece = row.at(i);
            if (piece.group != group)
                Logger::error(0x1feea873_msg);
            if (piece.cut)
                cuts.append(piece.start + piece.count);
        }
        if (cuts.isEmpty())
            continue;

        // Switched off before the parts are switched on, or the words would lose their new groups
        // again. The old group leaves the list but must stay alive, as its entries are read below.
        group->setActive(false);
        groups.removeOne(group);
        // The word count closes the last part: a group of 5 words with a cut at 2 gives parts of 2
        // and 3 words, each with one entry for every entry of the old group.
        cuts.append(group->wordSize());
        int previous = 0;
        for (int cut : qAsConst(cuts)) {
            auto *part = new IdDefaultGroup(parent);
            for (const IdDefaultGroupEntry *entry : group->entries())
                part->appendEntry(new IdDefaultGroupEntry(entry->words().mid(previous, cut - previous), part));
            part->setActive(true);
            groups.append(part);
            previous = cut;
        }
    }
    return groups;
}
