#pragma once

#include "app/identification/IdGroup.h"
#include "app/identification/IdTrackNumberGroupEntry.h"

class IdDefaultGroup;

// Track-number words that form a sequence across the files of an album; the disc number when the
// numbers carry one (203 for disc 2, track 3).
class IdTrackNumberGroup : public IdGroup
{
    Q_OBJECT

public:
    explicit IdTrackNumberGroup(QObject *parent = nullptr);
    ~IdTrackNumberGroup() override;

    int type() const override { return trackNumberGroupType; }
    int entryCount() const override { return _entries.size(); }
    // Null outside the list.
    IdTrackNumberGroupEntry *entry(int index) const override { return _entries.value(index, nullptr); }
    const QList<IdTrackNumberGroupEntry *> &entries() const { return _entries; }
    void setActive(bool active) override;
    // Deletes the first entry of the word, when the word refers to this group; the word keeps its
    // reference: the caller moves it.
    void removeWord(IdWord *word) override;

    // Takes the entry as it is.
    void appendEntry(IdTrackNumberGroupEntry *entry);
    // The largest track number; -1 without entries.
    int maximumTrackNumber() const;
    // -1 when the numbers carry no disc number.
    int discNumber() const { return _discNumber; }
    void setDiscNumber(int discNumber) { _discNumber = discNumber; }

    // Rewrites each track-number word to its bare track number and inserts a word with the disc
    // number in front of it; returns the disc-number words as a new default group (a child of
    // parent) of one-word entries, or null when there is no disc number or no word was split.
    IdDefaultGroup *splitDiscNumberGroup(QObject *parent) const;

private:
    QList<IdTrackNumberGroupEntry *> _entries;
    int _discNumber = -1;
};
