#pragma once

#include "app/identification/IdGroupEntry.h"

class IdTrackNumberGroup;

// One track-number word of one file, with the number read from it.
class IdTrackNumberGroupEntry : public IdGroupEntry
{
    Q_OBJECT

public:
    IdTrackNumberGroupEntry(IdWord *word, int trackNumber, IdTrackNumberGroup *group);
    ~IdTrackNumberGroupEntry() override;

    IdGroup *group() const override;
    // The string of the word; null without a word or a section.
    IdString *containingString() const override;
    // The word alone.
    QList<IdWord *> words() const override;

    IdWord *word() const { return _word; }
    int trackNumber() const { return _trackNumber; }

private:
    IdWord *_word;
    int _trackNumber;
};
