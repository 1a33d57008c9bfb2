/*
 * Keeps the words of one occurrence as plain pointers it does not own. The first word fixes the
 * string that later words must share, and the group is found through the object's parent, so no
 * second pointer has to be kept in step.
 */
#include "app/identification/IdDefaultGroupEntry.h"

#include "app/identification/IdDefaultGroup.h"
#include "app/identification/IdString.h"
#include "app/identification/IdWord.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"

#include <algorithm>

namespace {

// Serves the log message only and yields an empty text where the word or its string is null.
QString idDefaultGroupEntryStringText(const IdWord *word)
{
    const IdString *string = word ? word->parentString() : nullptr;
    return string ? string->stringData() : QString();
}

} // namespace

IdDefaultGroupEntry::IdDefaultGroupEntry(const QList<IdWord *> &words, IdDefaultGroup *group) : IdGroupEntry(group)
{
    for (IdWord *word : words)
        appendWord(word);
}

IdDefaultGroupEntry::~IdDefaultGroupEntry() = default;

IdGroup *IdDefaultGroupEntry::group() const
{
    // Follows any later setParent call, such as the one made when a group takes the entry.
    return qobject_cast<IdGroup *>(parent());
}

IdString *IdDefaultGroupEntry::containingString() const
{
    if (_words.isEmpty() || !_words.first())
        return nullptr;
    return _words.first()->parentString();
}

void IdDefaultGroupEntry::appendWord(IdWord *word)
{
    if (!word)
        return;
    if (!_words.isEmpty() && word->parentString() != _words.first()->parentString()) {
        Logger::error(0xca1e2759_msg, {idDefaultGroupEntryStringText(word), idDefaultGroupEntryStringText(_words.first())});
        return;
    }
    _words.append(word);
}

void IdDefaultGroupEntry::sortWords()
{
    // A stable sort leaves words with equal positions in the order in which they were appended.
    std::stable_sort(_words.begin(), _words.end(),
                     [](const IdWord *a, const IdWord *b) { return a->position() < b->position(); });
}

bool IdDefaultGroupEntry::takeWord(IdWord *word)
{
    return _words.removeOne(word);
}
