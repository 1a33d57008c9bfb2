/*
 * Manages the entries of a recurring run of words and the link from each word back to its group.
 * The first entry is taken unchecked and becomes the measure for those that follow, and it answers
 * for size and texts. Entries are owned as child objects, words are only referred to.
 */
#include "app/identification/IdDefaultGroup.h"

#include "app/identification/IdWord.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"

IdDefaultGroup::IdDefaultGroup(QObject *parent) : IdGroup(parent) {}

IdDefaultGroup::~IdDefaultGroup() = default;

void IdDefaultGroup::setActive(bool active)
{
    for (const IdDefaultGroupEntry *entry : qAsConst(_entries)) {
        // Whatever group the word referred to before is overwritten, so of several groups sharing
        // a word the one activated last holds it.
        for (IdWord *word : entry->_words)
            word->setGroup(active ? this : nullptr);
    }
}

void IdDefaultGroup::removeWord(IdWord *word)
{
    if (!word || word->group() != this)
        return;
    for (int i = 0; i < _entries.size(); ++i) {
        IdDefaultGroupEntry *entry = _entries.at(i);
        if (!entry->takeWord(word))
            continue;
        // One regular word is enough to keep the entry; without any, the whole entry is deleted.
        for (const IdWord *rest : qAsConst(entry->_words)) {
            if (rest->isRegular())
                return;
        }
        removeEntryAt(i);
        return;
    }
}

void IdDefaultGroup::appendEntry(IdDefaultGroupEntry *entry)
{
    if (!entry)
        return;
    entry->setParent(this);
    if (_entries.isEmpty()) {
        _entries.append(entry);
        return;
    }
    const QList<IdWord *> &expected = _entries.first()->_words;
    const QList<IdWord *> &actual = entry->_words;
    if (actual.size() != expected.size()) {
        Logger::error(0x2eca298c_msg, {actual.size(), expected.size()});
        return;
    }
    // Words are compared position by position, so the same words in another order are refused too.
    for (int i = 0; i < actual.size(); ++i) {
        const QString &actualText = actual.at(i)->stringData();
        const QString &expectedText = expected.at(i)->stringData();
        if (actualText.compare(expectedText, Qt::CaseInsensitive) != 0) {
            Logger::error(0xb8a7381b_msg, {actualText, expectedText});
            return;
        }
    }
    _entries.append(entry);
}

void IdDefaultGroup::removeEntryAt(int index)
{
    if (index < 0 || index >= _entries.size())
        return;
    // The entry leaves the list before it is deleted, so no dangling pointer stays behind. If it
    // was the first, the next one becomes the measure.
    delete _entries.takeAt(index);
}

void IdDefaultGroup::sortWords()
{
    for (IdDefaultGroupEntry *entry : qAsConst(_entries))
        entry->sortWords();
}

int IdDefaultGroup::wordSize() const
{
    return _entries.isEmpty() ? 0 : _entries.first()->_words.size();
}

QString IdDefaultGroup::wordStringData(int index) const
{
    if (_entries.isEmpty())
        return QString();
    const QList<IdWord *> &words = _entries.first()->_words;
    if (index < 0 || index >= words.size())
        return QString();
    return words.at(index)->stringData();
}
