#pragma once

class IdWord;

// A candidate track-number word with the number read from it. Candidates sort by number.
class IdGroupingTrackEntry
{
public:
    IdGroupingTrackEntry(IdWord *word = nullptr, int number = 0) : word(word), number(number) {}

    bool operator<(const IdGroupingTrackEntry &other) const { return number < other.number; }
    bool operator==(const IdGroupingTrackEntry &other) const
    {
        return word == other.word && number == other.number;
    }
    bool operator!=(const IdGroupingTrackEntry &other) const { return !(*this == other); }

    IdWord *word; // not owned
    int number;
};
