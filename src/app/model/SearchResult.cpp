/*
 * Owns the entries of a search as a list with a current position, and derives from them the
 * selection of their cells. Adding and removing entries only marks the selection as outdated; it
 * is rebuilt when next asked for.
 */
#include "app/model/SearchResult.h"

#include "app/model/SearchResultEntry.h"
#include "app/model/SearchScope.h"

#include <algorithm>

SearchResult::SearchResult(IAudioFileModel *model, QObject *parent) : QObject(parent), _selection(model)
{
}

SearchResultEntry *SearchResult::currentEntry() const
{
    return _currentIndex >= 0 && _currentIndex < _entries.size() ? _entries.at(_currentIndex) : nullptr;
}

void SearchResult::addResultEntry(SearchResultEntry *entry)
{
    if (!entry)
        return;
    entry->setParent(this);
    _entries.append(entry);
    _selectionDirty = true;
}

void SearchResult::removeResultEntry(int index)
{
    if (index < 0 || index >= _entries.size())
        return;
    delete _entries.takeAt(index);
    _selectionDirty = true;
}

bool SearchResult::removeResultEntriesOf(const AudioFile *file)
{
    SearchResultEntry *const current = currentEntry();
    bool removed = false;
    // Runs backwards, so that taking an entry out does not shift those still to be visited.
    for (int i = _entries.size() - 1; i >= 0; --i) {
        if (_entries.at(i)->audioFile() == file) {
            delete _entries.takeAt(i);
            removed = true;
        }
    }
    if (removed) {
        // The current entry may have been deleted above; indexOf compares only the address and
        // gives -1 then.
        _currentIndex = _entries.indexOf(current);
        _selectionDirty = true;
    }
    return removed;
}

void SearchResult::moveToPrevious(bool wrap)
{
    const int count = _entries.size();
    if (count == 0)
        return;
    int index = qBound(0, _currentIndex, count - 1);
    if (index > 0 || wrap)
        index = index - 1 < 0 ? count - 1 : index - 1;
    _currentIndex = index;
}

void SearchResult::moveToNext(bool wrap)
{
    const int count = _entries.size();
    if (count == 0)
        return;
    int index = qBound(0, _currentIndex, count - 1);
    if (index < count - 1 || wrap)
        index = index + 1 >= count ? 0 : index + 1;
    _currentIndex = index;
}

void SearchResult::refresh(const SearchScope &scope)
{
    // Sorting moves the entries, so the current one is remembered by pointer and looked up again
    // afterwards. The selection stays valid, as the same cells remain.
    SearchResultEntry *const current = currentEntry();
    std::sort(_entries.begin(), _entries.end(), [&scope](const SearchResultEntry *a, const SearchResultEntry *b) {
        return scope.indexOf(a) < scope.indexOf(b);
    });
    _currentIndex = current ? _entries.indexOf(current) : -1;
}

AudioFileSelection SearchResult::audioFileSelection() const
{
    if (_selectionDirty) {
        _selection.clear();
        for (const SearchResultEntry *entry : _entries)
            _selection.unite(entry->audioFile(), entry->dataType());
        _selectionDirty = false;
    }
    return _selection;
}
