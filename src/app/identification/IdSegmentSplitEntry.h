#pragma once

#include <QString>

class IdWord;

// One section of a string as the segment finding compares the sections of one file: its index text
// and its last word (not owned).
class IdSegmentSplitEntry
{
public:
    IdSegmentSplitEntry() = default;
    IdSegmentSplitEntry(const QString &text, IdWord *word);

    const QString &text() const { return _text; }
    IdWord *word() const { return _word; }

private:
    QString _text;
    IdWord *_word = nullptr;
};
