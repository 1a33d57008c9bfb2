#pragma once

#include <QString>

class IdDefaultGroup;

// One piece of a default group's word sequence, between two section boundaries of its occurrences;
// the group is cut after a piece marked cut.
class IdGroupingSplitEntry
{
public:
    IdGroupingSplitEntry(IdDefaultGroup *group = nullptr, const QString &text = QString(), int start = 0,
                         int count = 0)
        : group(group), text(text), start(start), count(count)
    {
    }

    IdDefaultGroup *group; // not owned
    QString text;          // the index text of the piece's words, compared between pieces
    int start;             // the index of the piece's first word in the group's word sequence
    int count;
    bool cut = false;
};
