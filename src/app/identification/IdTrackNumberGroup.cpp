/*
 * Keeps the entries of track-number words and points those words to the group or away from it.
 * Appended entries become children of the group and go with it, while the words are only referred
 * to. Splitting off the disc number changes the words and their sections, not the entries.
 */
#include "app/identification/IdTrackNumberGroup.h"

#include "app/identification/IdDefaultGroup.h"
#include "app/identification/IdSection.h"
#include "app/identification/IdWord.h"

IdTrackNumberGroup::IdTrackNumberGroup(QObject *parent) : IdGroup(parent) {}

IdTrackNumberGroup::~IdTrackNumberGroup() = default;

void IdTrackNumberGroup::setActive(bool active)
{
    // Deactivating clears the word's group without asking which one it is, so an old group must go
    // inactive before a new one takes over the same words.
    for (const IdTrackNumberGroupEntry *entry : qAsConst(_entries)) {
        if (IdWord *word = entry->word())
            word->setGroup(active ? this : nullptr);
    }
}

void IdTrackNumberGroup::removeWord(IdWord *word)
{
    if (!word || word->group() != this)
        return;
    for (int i = 0; i < _entries.size(); ++i) {
        if (_entries.at(i)->word() == word) {
            // The entry leaves the list before it is deleted, so no dangling pointer stays behind;
            // the return also avoids going on with shifted indexes.
            delete _entries.takeAt(i);
            return;
        }
    }
}

void IdTrackNumberGroup::appendEntry(IdTrackNumberGroupEntry *entry)
{
    if (!entry)
        return;
    entry->setParent(this);
    _entries.append(entry);
}

int IdTrackNumberGroup::maximumTrackNumber() const
{
    int maximum = -1;
    for (const IdTrackNumberGroupEntry *entry : _entries)
        maximum = qMax(maximum, entry->trackNumber());
    return maximum;
}

IdDefaultGroup *IdTrackNumberGroup::splitDiscNumberGroup(QObject *parent) const
{
    if (_discNumber <= 0)
        return nullptr;
    // The new group dies with this scratch parent unless it gets entries.
    QObject scratch;
    auto *discGroup = new IdDefaultGroup(&scratch);
    const QString discText = QString::number(_discNumber);
    for (const IdTrackNumberGroupEntry *entry : _entries) {
        IdWord *trackWord = entry->word();
        IdSection *section = trackWord ? trackWord->parentSection() : nullptr;
        // A word outside a section has no place for the disc number in front of it.
        if (!section)
            continue;
        // For disc 2 and track 3 the word "203" becomes "3" and a word "2" goes in at its place.
        // The position is asked for at each entry, as an earlier insertion into the same section
        // may have moved the word.
        trackWord->setStringData(QString::number(entry->trackNumber()));
        IdWord *discWord = section->insertWord(trackWord->sectionPosition(), discText);
        discWord->setSegmentType(7);
        discGroup->appendEntry(new IdDefaultGroupEntry({discWord}, discGroup));
    }
    if (discGroup->entryCount() == 0)
        return nullptr;
    // Has to happen before the return, because scratch deletes the children it still has when it
    // goes out of scope.
    discGroup->setParent(parent);
    return discGroup;
}
