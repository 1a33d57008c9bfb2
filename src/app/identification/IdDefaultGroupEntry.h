#pragma once

#include "app/identification/IdGroupEntry.h"

class IdDefaultGroup;

// The words of one occurrence of a default group, all of one string.
class IdDefaultGroupEntry : public IdGroupEntry
{
    Q_OBJECT

public:
    // Appends the words one by one (appendWord); the caller puts the entry into the group.
    IdDefaultGroupEntry(const QList<IdWord *> &words, IdDefaultGroup *group);
    ~IdDefaultGroupEntry() override;

    IdGroup *group() const override;
    // The string of the first word; null without words or when the first word has no section.
    IdString *containingString() const override;
    QList<IdWord *> words() const override { return _words; }
    int wordCount() const { return _words.size(); }

    // Refuses, with a logged error, a word of another string than the first word's.
    void appendWord(IdWord *word);
    // Orders the words by their position among the regular words of the string.
    void sortWords();

private:
    friend class IdDefaultGroup;
    // Whether the word was in the entry.
    bool takeWord(IdWord *word);

    QList<IdWord *> _words;
};
