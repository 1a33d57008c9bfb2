/*
 * Keeps a set of file and data type pairs in two mirrored maps and walks them in either direction.
 * Each change is applied to both maps, and a key whose set runs empty is dropped, so the keys
 * alone tell which files and data types are selected. The iterator has one position per map; the
 * first next call after toFront picks the outer map, and the other pair of calls then walks the
 * set of the current key.
 */
#include "app/model/AudioFileSelection.h"

namespace {

// Removes the entries of b's sets from a's sets key by key, dropping keys left empty.
template <class Index>
void subtractIndex(Index &a, const Index &b)
{
    // erase already returns the following entry, so only a kept entry is stepped over. Taking {f1:
    // {x}} from {f1: {x, y}, f2: {x}} leaves {f1: {y}, f2: {x}}.
    for (auto it = a.begin(); it != a.end();) {
        const auto other = b.constFind(it.key());
        if (other != b.constEnd()) {
            it.value().subtract(other.value());
            if (it.value().isEmpty()) {
                it = a.erase(it);
                continue;
            }
        }
        ++it;
    }
}

// Adds the set to the set of the key. A key seen first takes a shared copy of the set: whole rows
// of a large selection then share one set of data types, and whole columns one set of files.
template <class Set>
void uniteSet(Set &a, const Set &b)
{
    if (a.isEmpty())
        a = b;
    else
        a.unite(b);
}

template <class Index>
void uniteIndex(Index &a, const Index &b)
{
    // For a key new to a, operator[] inserts an empty set, which uniteSet then replaces with b's
    // set.
    for (auto it = b.constBegin(); it != b.constEnd(); ++it)
        uniteSet(a[it.key()], it.value());
}

} // namespace

AudioFileSelection::AudioFileSelection(IAudioFileModel *model) : _model(model)
{
}

void AudioFileSelection::unite(const AudioFile *file, const ModelDataType &dataType)
{
    _fileIndex[file].insert(dataType);
    _dataTypeIndex[dataType].insert(file);
}

void AudioFileSelection::unite(const QList<const AudioFile *> &files, const QList<ModelDataType> &dataTypes)
{
    // With one list empty, the loop over the other would create keys with empty sets.
    if (files.isEmpty() || dataTypes.isEmpty())
        return;
    const QSet<ModelDataType> typeSet(dataTypes.cbegin(), dataTypes.cend());
    const QSet<const AudioFile *> fileSet(files.cbegin(), files.cend());
    for (const AudioFile *file : files)
        uniteSet(_fileIndex[file], typeSet);
    for (const ModelDataType &dataType : dataTypes)
        uniteSet(_dataTypeIndex[dataType], fileSet);
}

void AudioFileSelection::unite(const AudioFileSelection &other)
{
    if (isEmpty()) {
        _fileIndex = other._fileIndex;
        _dataTypeIndex = other._dataTypeIndex;
        return;
    }
    uniteIndex(_fileIndex, other._fileIndex);
    uniteIndex(_dataTypeIndex, other._dataTypeIndex);
}

void AudioFileSelection::subtract(const AudioFile *file)
{
    const auto entry = _fileIndex.find(file);
    if (entry == _fileIndex.end())
        return;
    // Copied before the erase, which destroys the entry; the copy names the data types whose sets
    // still hold the file, so the other keys need no visit.
    const QSet<ModelDataType> dataTypes = entry.value();
    _fileIndex.erase(entry);
    for (const ModelDataType &dataType : dataTypes) {
        const auto files = _dataTypeIndex.find(dataType);
        if (files == _dataTypeIndex.end())
            continue;
        files.value().remove(file);
        if (files.value().isEmpty())
            _dataTypeIndex.erase(files);
    }
}

void AudioFileSelection::subtract(const AudioFileSelection &other)
{
    if (isEmpty())
        return;
    subtractIndex(_fileIndex, other._fileIndex);
    subtractIndex(_dataTypeIndex, other._dataTypeIndex);
}

void AudioFileSelection::clear()
{
    _fileIndex.clear();
    _dataTypeIndex.clear();
}

AudioFileSelection::Iterator::Iterator(const AudioFileSelection &selection)
    : _selection(&selection), _fileIndex(selection._fileIndex), _dataTypeIndex(selection._dataTypeIndex)
{
    toFront();
}

bool AudioFileSelection::Iterator::hasNextAudioFile() const
{
    if (_mode == ByDataType)
        return _nextFileOfDataType < _filesOfDataType.size();
    return _nextFile != _fileIndex.constEnd();
}

const AudioFile *AudioFileSelection::Iterator::nextAudioFile()
{
    if (_mode == ByDataType)
        return _filesOfDataType.at(_nextFileOfDataType++);
    // From here the data type calls answer for this file alone. The position moves on at once, so
    // the file is kept in _currentFile for dataTypes.
    _mode = ByFile;
    _currentFile = _nextFile.key();
    _dataTypesOfFile = _nextFile.value().values();
    _nextDataTypeOfFile = 0;
    ++_nextFile;
    return _currentFile;
}

bool AudioFileSelection::Iterator::hasNextDataType() const
{
    if (_mode == ByFile)
        return _nextDataTypeOfFile < _dataTypesOfFile.size();
    return _nextDataType != _dataTypeIndex.constEnd();
}

ModelDataType AudioFileSelection::Iterator::nextDataType()
{
    if (_mode == ByFile)
        return _dataTypesOfFile.at(_nextDataTypeOfFile++);
    // The mirror of nextAudioFile: the file calls now walk the files of this data type until
    // toFront.
    _mode = ByDataType;
    _currentDataType = _nextDataType.key();
    _filesOfDataType = _nextDataType.value().values();
    _nextFileOfDataType = 0;
    ++_nextDataType;
    return _currentDataType;
}

QSet<ModelDataType> AudioFileSelection::Iterator::dataTypes() const
{
    // This branch reads the iterator's own copy, the one below the selection as it is now, changes
    // since the start included.
    if (_mode == ByFile)
        return _fileIndex.value(_currentFile);
    const QList<ModelDataType> all = _selection->dataTypes();
    return QSet<ModelDataType>(all.cbegin(), all.cend());
}

void AudioFileSelection::Iterator::toFront()
{
    _mode = Fresh;
    // Both positions point into the iterator's own copies, which nothing modifies; a changed
    // selection detaches from the shared data and leaves them valid.
    _nextFile = _fileIndex.constBegin();
    _nextDataType = _dataTypeIndex.constBegin();
    _filesOfDataType.clear();
    _nextFileOfDataType = 0;
    _dataTypesOfFile.clear();
    _nextDataTypeOfFile = 0;
}
