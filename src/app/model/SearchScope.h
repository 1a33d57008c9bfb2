#pragma once

#include "app/model/AudioFileSelection.h"
#include "app/model/ModelDataType.h"

#include <QBitArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class AudioFile;
class IAudioFileModel;
class SearchResultEntry;

// The cells a search visits, in the order the table shows them, with a cursor. The cells form a
// grid of the table's rows (files shown first, then the model's files that the browsing path hides)
// by its columns; cell index = row x column count + column. A value type; refresh() rebuilds the
// grid from the model, the cursor stays where it is.
class SearchScope
{
public:
    enum ScopeType {
        NoScope = 0,
        AllFiles = 1,
        DisplayedFiles = 2,
        SelectedFiles = 3,
        Selection = 4,
    };

    explicit SearchScope(IAudioFileModel *model = nullptr);

    ScopeType scopeType() const { return _scopeType; }
    QList<ModelDataType> dataTypes() const { return _dataTypes; }
    const AudioFileSelection &selection() const { return _selection; }
    IAudioFileModel *model() const { return _selection.model(); }

    void setScopeToAllFiles(const QList<ModelDataType> &types);
    void setScopeToDisplayedFiles(const QList<ModelDataType> &types);
    void setScopeToSelectedFiles(const AudioFileSelection &selection, const QList<ModelDataType> &types);
    void setScopeToSelection(const AudioFileSelection &selection);
    // Takes a file out of the selection of the scope types 3 and 4 and out of the grid, so that no
    // cell refers to it any more (the file is about to be deleted).
    void forgetAudioFile(const AudioFile *file);

    void refresh();

    int cellCount() const { return _cells.size(); }
    bool isScopeCell(int index) const { return index >= 0 && index < _cells.size() && _cells.testBit(index); }
    int indexOf(const AudioFile *file, const ModelDataType &type) const;
    int indexOf(const SearchResultEntry *entry) const;
    int currentIndex() const { return _currentIndex; }
    void setCurrentIndex(int index) { _currentIndex = index; }
    void setCurrent(const AudioFile *file, const ModelDataType &type);

    bool hasPrevious() const;
    void previous();
    bool hasNext() const;
    void next();

    const AudioFile *currentAudioFile() const;
    ModelDataType currentDataType() const;
    // The current cell's first text (see cellTexts).
    QString currentText() const;
    qlonglong currentValue(bool *ok) const;

    // The texts a search tests in a cell: first the text the table shows, without its shortening
    // and line-break marks, then the stored value as text where that differs (the codes and words
    // behind the names of a language, country, script, release status or type).
    QStringList cellTexts(const AudioFile *file, const ModelDataType &type) const;

private:
    void setScope(ScopeType type, const QList<ModelDataType> &types, const AudioFileSelection &selection);
    int previousScopeCell(int before) const;
    int nextScopeCell(int after) const;

    ScopeType _scopeType = NoScope;
    QList<ModelDataType> _dataTypes;
    AudioFileSelection _selection;
    int _currentIndex = -1;
    QList<const AudioFile *> _audioFiles;
    QHash<const AudioFile *, int> _audioFileIndexes;
    QList<ModelDataType> _columns;
    QHash<ModelDataType, int> _columnIndexes;
    QBitArray _cells;
};
