#pragma once

#include "app/identification/IdDefaultGroupEntry.h"
#include "app/identification/IdGroup.h"

#include <QString>

// A run of words that recurs in several strings: every entry has the words of the first entry,
// equal but for case.
class IdDefaultGroup : public IdGroup
{
    Q_OBJECT

public:
    explicit IdDefaultGroup(QObject *parent = nullptr);
    ~IdDefaultGroup() override;

    int type() const override { return defaultGroupType; }
    int entryCount() const override { return _entries.size(); }
    // Null outside the list.
    IdDefaultGroupEntry *entry(int index) const override { return _entries.value(index, nullptr); }
    const QList<IdDefaultGroupEntry *> &entries() const { return _entries; }
    void setActive(bool active) override;
    // Takes the word out of the first entry that holds it, when it refers to this group; an entry
    // left without a regular word goes. The word keeps its reference: the caller moves it.
    void removeWord(IdWord *word) override;

    // The group becomes the entry's parent first, so a refused entry still dies with the group. An
    // entry whose word count or word texts differ from the first entry's is refused with a logged
    // error.
    void appendEntry(IdDefaultGroupEntry *entry);
    // Deletes the entry; an index outside the list changes nothing.
    void removeEntryAt(int index);
    void sortWords();
    // The word count of the first entry; 0 without entries.
    int wordSize() const;
    // The text of the first entry's word at that position; empty when there is none.
    QString wordStringData(int index) const;

private:
    QList<IdDefaultGroupEntry *> _entries;
};
