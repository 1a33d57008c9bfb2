#pragma once

#include "app/model/ModelDataType.h"

#include <QList>
#include <QMap>
#include <QSet>

class AudioFile;
class IAudioFileModel;

// A set of cells of the audio file table: pairs of a loaded file and a data type, with the table
// model they belong to. The cells are indexed twice, by file and by data type, so that both the
// data types of one file and the files of one data type are answered without a scan; every change
// keeps the two indexes in step and leaves no key with an empty set. A value: copies share both
// indexes until one side changes. Files come ordered by object identity, not by table row; data
// types in ModelDataType's order.
class AudioFileSelection
{
public:
    using FileIndex = QMap<const AudioFile *, QSet<ModelDataType>>;
    using DataTypeIndex = QMap<ModelDataType, QSet<const AudioFile *>>;

    class Iterator;

    // An empty selection over the model (which may be null and is never owned).
    explicit AudioFileSelection(IAudioFileModel *model = nullptr);

    IAudioFileModel *model() const { return _model; }
    // The distinct files, in the order of the file index.
    QList<const AudioFile *> audioFiles() const { return _fileIndex.keys(); }
    // The distinct data types, in ModelDataType's order.
    QList<ModelDataType> dataTypes() const { return _dataTypeIndex.keys(); }
    // Neither files nor data types.
    bool isEmpty() const { return _fileIndex.isEmpty() && _dataTypeIndex.isEmpty(); }
    const FileIndex &fileIndex() const { return _fileIndex; }
    const DataTypeIndex &dataTypeIndex() const { return _dataTypeIndex; }

    void unite(const AudioFile *file, const ModelDataType &dataType);
    // Every pair of the cross product; nothing when either list is empty.
    void unite(const QList<const AudioFile *> &files, const QList<ModelDataType> &dataTypes);
    // Every cell of the other selection; the model stays.
    void unite(const AudioFileSelection &other);
    // Every cell of the file.
    void subtract(const AudioFile *file);
    // Every cell that the other selection holds too; the model stays.
    void subtract(const AudioFileSelection &other);
    // No cells; the model stays.
    void clear();

private:
    IAudioFileModel *_model;
    FileIndex _fileIndex;
    DataTypeIndex _dataTypeIndex;
};

// Walks the cells of a selection file by file:
//     while (it.hasNextAudioFile()) { file = it.nextAudioFile(); while (it.hasNextDataType()) ... }
// or data type by data type, the same with the roles swapped. A loop over files alone (or data
// types alone) walks the whole index. The iterator walks copies of the indexes taken when it was
// made, so changing the selection meanwhile does not change the walk; but the selection must
// outlive it (dataTypes reads it). next... may only follow a hasNext... that answered true.
class AudioFileSelection::Iterator
{
public:
    explicit Iterator(const AudioFileSelection &selection);

    // Walking data types: whether files of the current data type remain; else whether files of
    // the file index remain.
    bool hasNextAudioFile() const;
    // Walking data types: the next file of the current data type. Else the next file of the file
    // index, which starts (or goes on with) the walk file by file.
    const AudioFile *nextAudioFile();
    // Walking files: whether data types of the current file remain; else whether data types of
    // the data type index remain.
    bool hasNextDataType() const;
    // Walking files: the next data type of the current file. Else the next data type of the data
    // type index, which starts (or goes on with) the walk data type by data type.
    ModelDataType nextDataType();
    // Walking files: the data types of the current file; else every data type of the selection.
    QSet<ModelDataType> dataTypes() const;
    // Back before the first file and the first data type; the next call starts a new walk.
    void toFront();

private:
    enum Mode { Fresh = 0, ByFile = 1, ByDataType = 2 };

    const AudioFileSelection *_selection;
    Mode _mode = Fresh;
    const AudioFile *_currentFile = nullptr;
    ModelDataType _currentDataType;
    FileIndex _fileIndex;
    FileIndex::const_iterator _nextFile;
    DataTypeIndex _dataTypeIndex;
    DataTypeIndex::const_iterator _nextDataType;
    QList<const AudioFile *> _filesOfDataType;
    int _nextFileOfDataType = 0;
    QList<ModelDataType> _dataTypesOfFile;
    int _nextDataTypeOfFile = 0;
};
