#pragma once

#include "app/model/AudioFileSelection.h"
#include "app/model/IAudioFileModel.h"

#include <QAbstractTableModel>
#include <QBitArray>
#include <QHash>
#include <QItemSelection>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QSet>
#include <QVector>

class AudioFileModelData;
class QColor;

// The main table: one row per displayed file of the store, one column per chosen data type. Cell
// values come from the store's cache; the backgrounds blend the three highlights. It applies the
// model operations (insertion, tag update, removal; apply, undo and redo) on the store, and its
// rows follow the store's displayed files through model resets. Views and commands hold the
// sorting proxy over it, never this model itself. GUI thread only.
class AudioFileModel : public QAbstractTableModel, public IAudioFileModel
{
    Q_OBJECT
    Q_INTERFACES(IAudioFileModel)

public:
    // The store is not owned; it must outlive the model.
    explicit AudioFileModel(AudioFileModelData *dataSource, QObject *parent = nullptr);
    ~AudioFileModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QList<ModelDataType> columns() const override { return _columns; }
    void setColumns(const QList<ModelDataType> &columns) override;
    void insert_E(ModelInsertOperation *operation, OperationApplyType type) override;
    void update_E(ModelUpdateOperation *operation, OperationApplyType type) override;
    void remove_E(ModelRemoveOperation *operation, OperationApplyType type) override;
    QAbstractItemModel *itemModel() override { return this; }
    AudioFileModelData *dataSource() const override { return _dataSource; }
    QList<AudioFile *> rows() const override;
    AudioFile *audioFile(const QModelIndex &index) const override;
    ModelDataType dataType(const QModelIndex &index) const override;
    MimeDataEntry *mimeData(const QModelIndex &index, QObject *parent) const override;
    // The drag data of a list of indexes stays the base's.
    using QAbstractTableModel::mimeData;
    // A tag field cell whose file holds at most one item of the field, with an editor that works
    // inside a table cell.
    bool isInPlaceEditable(const QModelIndex &index) const override;
    AudioFileSelection audioFileSelection(const QItemSelection &selection) override;
    QItemSelection itemSelection(const AudioFileSelection &selection) const override;
    void setHighlight(AudioFileHighlightType type, const QItemSelection &selection) override;

    // The cells of the files in every column.
    QItemSelection itemSelectionOfFiles(const QList<AudioFile *> &files) const;

signals:
    void modelChanged() override;
    void selectionChanged(QItemSelection selection) override;
    void selectionUpdated() override;

private slots:
    void onDisplayedFilesAboutToBeChanged();
    void onDisplayedFilesChanged();
    void onCachedValuesDropped(const QList<const AudioFile *> &files);

private:
    // Throws the message when the operation was made for a model over another store.
    void checkDataSource_E(const AudioFileSelection &selection, unsigned int messageId) const;
    // The row of every displayed file, built on first use after each change of the rows.
    const QHash<const AudioFile *, int> &rowsOfFiles() const;
    // Emits dataChanged over the selection's ranges, for the roles (every role when empty).
    void repaint(const QItemSelection &selection, const QVector<int> &roles = QVector<int>());
    // After the rows or columns changed: every highlight's indexes again from its cells.
    void rederiveHighlights();
    // The blend of the index's highlight colours; invalid without highlight.
    QColor backgroundColor(const QModelIndex &index) const;
    // Per row the highlighted columns. Rows highlighted alike share one bit array, so a
    // selection of whole rows costs a hash entry per row, not a set entry per cell.
    using HighlightRows = QHash<int, QBitArray>;
    HighlightRows highlightRows(const QItemSelection &selection) const;
    bool isHighlighted(AudioFileHighlightType type, const QModelIndex &index) const;

    AudioFileModelData *_dataSource;
    QList<ModelDataType> _columns;
    // Per highlight type the highlighted indexes, for the look-ups of painting, and the cells
    // they show, from which the indexes are derived again when the rows or columns change.
    QMap<AudioFileHighlightType, HighlightRows> _highlights;
    QMap<AudioFileHighlightType, AudioFileSelection> _highlightCells;
    mutable QHash<const AudioFile *, int> _rowsOfFiles;
    mutable bool _rowsOfFilesValid = false;
};
