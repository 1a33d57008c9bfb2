/*
 * Keeps a rectangular grid of cells as one bit array, where a set bit marks a cell that the search
 * visits. The setters go through setScope(), which stores the request and lets refresh() rebuild
 * rows, columns, both lookup tables and the bits together, so they agree with each other. Moving
 * and looking up read only this stored grid, so a change in the model shows after the next
 * refresh(). The cursor is a plain index that next() and previous() carry from one set bit to
 * another; the current-cell getters turn it back into a file and a data type.
 */
#include "app/model/SearchScope.h"

#include "app/model/AudioFileModelData.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/ModelDataProvider.h"
#include "app/model/SearchResultEntry.h"

#include <QSet>
#include <QStringList>

SearchScope::SearchScope(IAudioFileModel *model) : _selection(model)
{
}

// The cursor is not reset here, so a caller that wants to start afresh has to set it as well.
void SearchScope::setScope(ScopeType type, const QList<ModelDataType> &types, const AudioFileSelection &selection)
{
    _scopeType = type;
    _dataTypes = types;
    _selection = selection;
    refresh();
}

void SearchScope::setScopeToAllFiles(const QList<ModelDataType> &types)
{
    // The model pointer lives inside the selection, so even a scope that selects nothing needs a
    // selection made for the same model; without a model refresh() leaves the grid empty.
    setScope(AllFiles, types, AudioFileSelection(model()));
}

void SearchScope::setScopeToDisplayedFiles(const QList<ModelDataType> &types)
{
    setScope(DisplayedFiles, types, AudioFileSelection(model()));
}

void SearchScope::setScopeToSelectedFiles(const AudioFileSelection &selection, const QList<ModelDataType> &types)
{
    setScope(SelectedFiles, types, selection);
}

void SearchScope::setScopeToSelection(const AudioFileSelection &selection)
{
    // The type list stays empty because refresh() takes these cells exactly as selected, without
    // crossing files with types.
    setScope(Selection, {}, selection);
}

void SearchScope::forgetAudioFile(const AudioFile *file)
{
    // The selection is cleaned even when the file has no row, since a later refresh() would read
    // the file from there again. The other scope types read their files from the model on each
    // refresh.
    _selection.subtract(file);
    const int row = _audioFileIndexes.value(file, -1);
    if (row < 0)
        return;
    // The row stays in the grid, so that indexes keep their meaning until the next refresh, but it
    // no longer names the file nor holds scope cells.
    _audioFileIndexes.remove(file);
    // With 3 columns, forgetting row 2 clears bits 6, 7 and 8, while row 3 still starts at index
    // 9. A cursor left inside the cleared row names no cell, but can still move on from there.
    _audioFiles[row] = nullptr;
    for (int column = 0; column < _columns.size(); ++column)
        _cells.clearBit(row * _columns.size() + column);
}

void SearchScope::refresh()
{
    IAudioFileModel *const model = this->model();
    _audioFiles.clear();
    _audioFileIndexes.clear();
    _columns.clear();
    _columnIndexes.clear();
    _cells = QBitArray();
    // With the bit array empty, no index counts as a scope cell, so the getters return before they
    // divide by a column count of 0.
    if (!model)
        return;

    // Rows in the table's order first, then the model's files the browsing path hides.
    QList<const AudioFile *> modelFiles;
    for (AudioFile *file : model->rows()) {
        _audioFileIndexes.insert(file, _audioFiles.size());
        _audioFiles.append(file);
    }
    if (const AudioFileModelData *store = model->dataSource()) {
        for (const AudioFile *file : store->modelAudioFiles()) {
            modelFiles.append(file);
            // A file that the table already shows keeps that row. If the table shows B, A and the
            // store holds A, B, C, the rows become B, A, C.
            if (!_audioFileIndexes.contains(file)) {
                _audioFileIndexes.insert(file, _audioFiles.size());
                _audioFiles.append(file);
            }
        }
    }
    _columns = model->columns();
    for (int i = 0; i < _columns.size(); ++i)
        _columnIndexes.insert(_columns.at(i), i);

    // An empty list stands for all columns of the table.
    const QList<ModelDataType> types = _dataTypes.isEmpty() ? _columns : _dataTypes;
    AudioFileSelection cells(model);
    switch (_scopeType) {
    case AllFiles: cells.unite(modelFiles, types); break;
    case DisplayedFiles: {
        QList<const AudioFile *> rows;
        for (AudioFile *file : model->rows())
            rows.append(file);
        cells.unite(rows, types);
        break;
    }
    // Only the files of the selection count here, crossed with the types; the next case keeps the
    // selected cells themselves.
    case SelectedFiles: cells.unite(_selection.audioFiles(), types); break;
    case Selection: cells.unite(_selection); break;
    case NoScope: break;
    }

    const int columnCount = _columns.size();
    _cells = QBitArray(_audioFiles.size() * columnCount);
    // Cells become bits here. A file without a row or a type without a column is skipped, so a
    // selected cell whose column the model lacks is not visited. With 3 columns, row 2 and column
    // 1 set bit 7.
    for (auto it = cells.fileIndex().cbegin(); it != cells.fileIndex().cend(); ++it) {
        const int row = _audioFileIndexes.value(it.key(), -1);
        if (row < 0)
            continue;
        for (const ModelDataType &type : it.value()) {
            const int column = _columnIndexes.value(type, -1);
            if (column >= 0)
                _cells.setBit(row * columnCount + column);
        }
    }
}

// Finds the cell in the grid whether or not it is in scope; -1 means that the file or the type is
// unknown, which includes a forgotten file.
int SearchScope::indexOf(const AudioFile *file, const ModelDataType &type) const
{
    if (!file)
        return -1;
    const int row = _audioFileIndexes.value(file, -1);
    const int column = _columnIndexes.value(type, -1);
    if (row < 0 || column < 0)
        return -1;
    return row * _columns.size() + column;
}

int SearchScope::indexOf(const SearchResultEntry *entry) const
{
    return entry ? indexOf(entry->audioFile(), entry->dataType()) : -1;
}

void SearchScope::setCurrent(const AudioFile *file, const ModelDataType &type)
{
    const int index = indexOf(file, type);
    // For an unknown cell the cursor keeps its old place. A known cell outside the scope is
    // accepted, and next() or previous() then searches on from it.
    if (index != -1)
        _currentIndex = index;
}

int SearchScope::previousScopeCell(int before) const
{
    // The upper bound matters when the cursor is parked past the end, or when a refresh has made
    // the grid smaller than the cursor's index. The cell at the given index itself is not tested.
    for (int i = qMin(before, _cells.size()) - 1; i >= 0; --i) {
        if (_cells.testBit(i))
            return i;
    }
    return -1;
}

int SearchScope::nextScopeCell(int after) const
{
    // An index of -1 starts the search at cell 0.
    for (int i = qMax(after + 1, 0); i < _cells.size(); ++i) {
        if (_cells.testBit(i))
            return i;
    }
    return -1;
}

bool SearchScope::hasPrevious() const
{
    return previousScopeCell(_currentIndex) != -1;
}

void SearchScope::previous()
{
    if (_currentIndex < 0)
        return;
    // Without an earlier scope cell the cursor becomes -1, from where next() finds the first one
    // again.
    _currentIndex = previousScopeCell(_currentIndex);
}

bool SearchScope::hasNext() const
{
    return nextScopeCell(_currentIndex) != -1;
}

void SearchScope::next()
{
    if (_currentIndex >= _cells.size())
        return;
    const int next = nextScopeCell(_currentIndex);
    // Running out parks the cursor at the cell count, so that previous() can return to the last
    // scope cell. With scope cells 2 and 5 in a grid of 6, next() goes from -1 to 2, 5 and 6, and
    // previous() goes back through 5 and 2 to -1.
    _currentIndex = next == -1 ? _cells.size() : next;
}

const AudioFile *SearchScope::currentAudioFile() const
{
    if (!isScopeCell(_currentIndex))
        return nullptr;
    // Whole division undoes the index formula: with 3 columns, index 7 is row 2, and its remainder
    // 1 is the column. A forgotten row has no set bits, so its null entry is not reached.
    return _audioFiles.at(_currentIndex / _columns.size());
}

ModelDataType SearchScope::currentDataType() const
{
    if (!isScopeCell(_currentIndex))
        return ModelDataType();
    return _columns.at(_currentIndex % _columns.size());
}

// The list has at least one entry on every path, which currentText() needs for its call to
// first().
QStringList SearchScope::cellTexts(const AudioFile *file, const ModelDataType &type) const
{
    const IAudioFileModel *const model = this->model();
    const AudioFileModelData *const store = model ? model->dataSource() : nullptr;
    const ModelDataProvider::DisplayHint hint = ModelDataProvider::displayHint(type);
    // A picture has no text; it is not decoded to find that out.
    if (!file || !store || hint == ModelDataProvider::Image)
        return {QString()};
    const bool tagField = type.category() == ModelDataTypeCategory::TagField;
    const auto itemType = static_cast<TagItemType>(type.type());
    // The item type means something only for a tag field, so that test has to come first.
    const QString stored =
        tagField && ModelDataProvider::showsNames(itemType)
            ? ModelDataProvider::storedValuesText(file, itemType)
            : ModelDataProvider::data(store->data(file, type, Qt::UserRole), Qt::DisplayRole, hint).toString();
    if (!tagField)
        return {stored};
    // The store keeps only the shortened text of a cell: a tag field's whole text is made here.
    const QString shown = ModelDataProvider::data(file, type, Qt::DisplayRole).toString();
    // Equal texts are returned once, so that a search does not test the same text twice.
    if (shown == stored)
        return {shown};
    return {shown, stored};
}

QString SearchScope::currentText() const
{
    if (!isScopeCell(_currentIndex))
        return QString();
    return cellTexts(currentAudioFile(), currentDataType()).first();
}

qlonglong SearchScope::currentValue(bool *ok) const
{
    bool converted = false;
    // Set at the start so that each early return already reports failure; a returned 0 alone does
    // not tell a failure from a real zero.
    if (ok)
        *ok = false;
    if (!isScopeCell(_currentIndex))
        return 0;
    const IAudioFileModel *const model = this->model();
    const AudioFileModelData *const store = model ? model->dataSource() : nullptr;
    if (!store)
        return 0;
    const QVariant raw = store->data(currentAudioFile(), currentDataType(), Qt::UserRole);
    qlonglong value = raw.toLongLong(&converted);
    // A raw value that is no number gets a second try through the shown text, read in base 10, so
    // "010" gives 10.
    if (!converted)
        value = currentText().toLongLong(&converted, 10);
    if (ok)
        *ok = converted;
    return converted ? value : 0;
}
