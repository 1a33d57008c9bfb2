/*
 * Ties one word to the number read from it and answers a group's questions from that word, which
 * it does not own.
 */
#include "app/identification/IdTrackNumberGroupEntry.h"

#include "app/identification/IdTrackNumberGroup.h"
#include "app/identification/IdWord.h"

IdTrackNumberGroupEntry::IdTrackNumberGroupEntry(IdWord *word, int trackNumber, IdTrackNumberGroup *group)
    : IdGroupEntry(group), _word(word), _trackNumber(trackNumber)
{
}

IdTrackNumberGroupEntry::~IdTrackNumberGroupEntry() = default;

IdGroup *IdTrackNumberGroupEntry::group() const
{
    // The group is not stored but is the QObject parent, so appendEntry() changes this answer too.
    return qobject_cast<IdGroup *>(parent());
}

IdString *IdTrackNumberGroupEntry::containingString() const
{
    return _word ? _word->parentString() : nullptr;
}

QList<IdWord *> IdTrackNumberGroupEntry::words() const
{
    if (!_word)
        return {};
    return {_word};
}
