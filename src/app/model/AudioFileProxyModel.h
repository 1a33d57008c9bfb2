#pragma once

#include "app/model/IAudioFileModel.h"
#include "guiutil/ExtSortFilterProxyModel.h"

#include <QItemSelection>

#include <QHash>

#include <memory>
#include <vector>

// The sorted view of the audio file table, over the table model: it sorts the rows by the clicked
// column's sort key and passes every other request through, translating rows and selections
// between its order and the source's. It never filters; which files are rows is the store's
// browsing path. The vertical header numbers the rows in the current order. GUI thread only.
class AudioFileProxyModel : public ExtSortFilterProxyModel, public IAudioFileModel
{
    Q_OBJECT
    Q_INTERFACES(IAudioFileModel)

public:
    // The source is not owned; its item model becomes the proxy's source model.
    explicit AudioFileProxyModel(IAudioFileModel *source, QObject *parent = nullptr);
    ~AudioFileProxyModel() override;

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Sorts, then tells the listeners once.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // How many rows each thread that reads a tag column for a sort takes at least (as the store's
    // passingData does).
    void setSortRowsPerThread(int rows) { _sortRowsPerThread = qMax(1, rows); }

    QList<ModelDataType> columns() const override;
    void setColumns(const QList<ModelDataType> &columns) override;
    void insert_E(ModelInsertOperation *operation, OperationApplyType type) override;
    void update_E(ModelUpdateOperation *operation, OperationApplyType type) override;
    void remove_E(ModelRemoveOperation *operation, OperationApplyType type) override;
    QAbstractItemModel *itemModel() override { return this; }
    AudioFileModelData *dataSource() const override;
    QList<AudioFile *> rows() const override;
    AudioFile *audioFile(const QModelIndex &index) const override;
    ModelDataType dataType(const QModelIndex &index) const override;
    MimeDataEntry *mimeData(const QModelIndex &index, QObject *parent) const override;
    // The drag data of a list of indexes stays the base's.
    using ExtSortFilterProxyModel::mimeData;
    bool isInPlaceEditable(const QModelIndex &index) const override;
    AudioFileSelection audioFileSelection(const QItemSelection &selection) override;
    QItemSelection itemSelection(const AudioFileSelection &selection) const override;
    void setHighlight(AudioFileHighlightType type, const QItemSelection &selection) override;

signals:
    void modelChanged() override;
    void selectionChanged(QItemSelection selection) override;
    void selectionUpdated() override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private slots:
    void onSelectionChanged(const QItemSelection &selection);
    void onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles);

private:
    struct CollationKeys;

    // The selection in the other model's rows (the columns are the same in both).
    QItemSelection mapRowsFromSource(const QItemSelection &sourceSelection) const;
    QItemSelection mapRowsToSource(const QItemSelection &proxySelection) const;

    // The collation keys of the column's sort keys when all of them are texts or no value; null
    // otherwise (the comparison of the base class then decides).
    std::unique_ptr<CollationKeys> collationKeys(int column) const;
    // Below zero when the left row's key comes first, above when the right one's, zero for equal keys.
    int compareKeys(const QModelIndex &left, const QModelIndex &right) const;

    IAudioFileModel *_source;
    // While a sort runs over a column of texts, the collation key of every source row's sort key,
    // so that the comparisons ask neither the model nor the collator: they dominate a sort.
    std::unique_ptr<CollationKeys> _collationKeys;
    // The files in the order the rows had before the source was reset, and while the reset is
    // reported, each source row's place in that order (rows new to the table after all): the
    // rows of equal keys keep their order through the re-sort instead of taking the source's.
    QHash<const AudioFile *, int> _placesBeforeReset;
    std::vector<int> _previousPlaces;
    // True when the toolkit's own handler of the source's value changes was replaced by
    // onSourceDataChanged, which hands it only the changes that can move or hide rows.
    bool _filtersValueChanges = false;
    int _sortRowsPerThread = 4096;
};
