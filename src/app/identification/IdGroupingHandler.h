#pragma once

#include "app/identification/IdGroupingTrackEntry.h"
#include "app/identification/IdStringType.h"

#include <QList>

class IdAudioFile;
class IdDefaultGroup;
class IdGroup;
class IdSection;
class IdTrackNumberGroup;
class IdWord;
class QObject;
template <typename T>
class IdTable;

// The grouping stage of an identification run: finds the runs of words that recur across the
// files' strings (default groups) and the number sequences that read as track numbers
// (track-number groups). Every group returned is active (its words refer to it) and a child of the
// parent passed in; groups set aside on the way stay inactive children of that parent.
class IdGroupingHandler
{
public:
    IdGroupingHandler() = delete;

    // The whole stage: default groups of file names and the artist, album and title tags (split
    // where their pieces recur in other neighbourhoods), followed by the track-number groups.
    static QList<IdGroup *> findGroups(const QList<IdAudioFile *> &files, QObject *parent);

    // Recurring word runs in the strings of one type, compared string column by string column.
    static QList<IdDefaultGroup *> findDefaultGroups(const QList<IdAudioFile *> &files, IdStringType type,
                                                     QObject *parent);
    // The scan over the table as it is, then over the table with every row reversed, so that runs
    // at the end of the strings are found too. fileCount (the files of the run) picks the group
    // sizes needed; with continuationsOnly a match past the first column counts only in a row whose
    // words before it are all grouped already.
    static QList<IdDefaultGroup *> findDefaultGroupsInTable(const IdTable<IdWord *> &table, int fileCount,
                                                            bool continuationsOnly, QObject *parent);
    static QList<IdDefaultGroup *> scanDefaultGroups(const IdTable<IdWord *> &table, int fileCount,
                                                     bool continuationsOnly, QObject *parent);
    // Track-number groups in the strings of one type; the default groups may receive the words that
    // accompany new track numbers.
    static QList<IdGroup *> findTrackNumberGroups(const QList<IdAudioFile *> &files, IdStringType type,
                                                  const QList<IdDefaultGroup *> &defaultGroups, QObject *parent);
    // The track-number groups of the first candidate finder that yields any.
    static QList<IdGroup *> findNumberSequenceGroups(const IdTable<IdWord *> &table, QObject *parent);

    // Candidate finders. A number word reads whole as a decimal number from 1 to 1899. Words of
    // track-number groups are never taken; words of default groups are.
    static QList<IdGroupingTrackEntry> firstWordCandidates(const IdTable<IdWord *> &table);
    static QList<IdGroupingTrackEntry> lastWordCandidates(const IdTable<IdWord *> &table);
    // Sections of a single word.
    static QList<IdGroupingTrackEntry> singleWordSectionCandidates(const IdTable<IdSection *> &table);
    // The first word of each section.
    static QList<IdGroupingTrackEntry> sectionColumnCandidates(const QList<IdSection *> &sections);
    // The number after a track word ("Track 3", "Track no 3").
    static QList<IdGroupingTrackEntry> trackNumberWordCandidates(const IdTable<IdWord *> &table);
    // Every number except the second of a pair ("3 of 12", "3 12").
    static QList<IdGroupingTrackEntry> separatedNumberCandidates(const IdTable<IdWord *> &table);

    // The candidates that form one track-number sequence: one per number, at most one per file,
    // covering the numbers densely; empty when there is none. Works with the files' sequence marks.
    static QList<IdGroupingTrackEntry> bestTrackNumberSequence(QList<IdGroupingTrackEntry> candidates);
    // Groups of the best sequence and of the leftovers read as disc and track (203: disc 2, track 3).
    static QList<IdTrackNumberGroup *> createTrackNumberGroups(QList<IdGroupingTrackEntry> candidates,
                                                               QObject *parent);
    // Searches, per default group, the rows of the files of its entries, until nothing more is found.
    static QList<IdTrackNumberGroup *> findTrackNumberGroupsPerDefaultGroup(const IdTable<IdWord *> &table,
                                                                            const QList<IdDefaultGroup *> &defaultGroups,
                                                                            QObject *parent);
    // Searches the table until nothing more is found.
    static QList<IdTrackNumberGroup *> findTrackNumberGroupsRepeatedly(const IdTable<IdWord *> &table,
                                                                       QObject *parent);
    // The table without the words of files that hold a track-number group entry; empty rows go.
    static IdTable<IdWord *> *withoutGroupedFiles(const IdTable<IdWord *> &table, QObject *owner);
    // Gives the default groups that accompany the group's entries an entry of the same words beside
    // a candidate that would continue the sequence. Whether any group received one.
    static bool extendDefaultGroups(IdWord *word, int number, IdTrackNumberGroup *group);

    // Cuts default groups where a piece of them recurs elsewhere next to other words: the groups
    // not cut, in order, followed by the pieces of those cut.
    static QList<IdDefaultGroup *> splitGroups(QList<IdDefaultGroup *> groups, QObject *parent);
};
