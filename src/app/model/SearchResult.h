#pragma once

#include "app/model/AudioFileSelection.h"

#include <QList>
#include <QObject>

class AudioFile;
class IAudioFileModel;
class SearchResultEntry;
class SearchScope;

// Every match of one query, in scope order, with a current position and the cells of all matches.
class SearchResult : public QObject
{
    Q_OBJECT

public:
    SearchResult(IAudioFileModel *model, QObject *parent);

    const QList<SearchResultEntry *> &entries() const { return _entries; }
    int currentIndex() const { return _currentIndex; }
    SearchResultEntry *currentEntry() const;
    // The entry from which find next and previous continue; -1 (also for an index out of range): none.
    void setCurrentIndex(int index) { _currentIndex = index >= 0 && index < _entries.size() ? index : -1; }

    // Takes the entry over and appends it.
    void addResultEntry(SearchResultEntry *entry);
    // Deletes the entry at the index; the current index is not adjusted.
    void removeResultEntry(int index);
    // Deletes every entry of the file; the current index follows its entry (-1 when it was one of
    // them). Returns whether anything was removed.
    bool removeResultEntriesOf(const AudioFile *file);

    void moveToPrevious(bool wrap);
    void moveToNext(bool wrap);
    // Sorts the entries by their cell index in the scope; entries whose cell left the grid come first.
    void refresh(const SearchScope &scope);

    AudioFileSelection audioFileSelection() const;

private:
    QList<SearchResultEntry *> _entries;
    int _currentIndex = -1;
    mutable AudioFileSelection _selection;
    mutable bool _selectionDirty = false;
};
