#include "app/model/AudioFileProxyModel.h"

#include "app/model/AudioFileModel.h"
#include "app/model/AudioFileSelection.h"
#include "guiutil/ItemSelectionUtil.h"

#include <QCollator>
#include <QCollatorSortKey>

#include <QMap>
#include <QPair>
#include <QVector>

#include <algorithm>
#include <vector>

struct AudioFileProxyModel::CollationKeys
{
    // Per source row: whether it has a value, and the key of its text (of an empty text when not).
    std::vector<bool> valid;
    std::vector<QCollatorSortKey> keys;
};

AudioFileProxyModel::AudioFileProxyModel(IAudioFileModel *source, QObject *parent)
    : ExtSortFilterProxyModel(parent), _source(source)
{
    // The rows of a reset are sorted when a view first asks for them, which it does while the
    // reset is reported: the collation keys are made before the toolkit's own handler runs (so
    // connected first) and dropped after it, instead of collating two texts per comparison.
    QAbstractItemModel *sourceItems = source->itemModel();
    connect(sourceItems, &QAbstractItemModel::modelReset, this, [this] {
        if (dynamicSortFilter() && sortColumn() >= 0)
            _collationKeys = collationKeys(sortColumn());
    });
    setSourceModel(sourceItems);
    connect(sourceItems, &QAbstractItemModel::modelReset, this, [this] { _collationKeys.reset(); });
    setSortRole(Qt::UserRole + 1);
    setSortLocaleAware(true);

    QObject *sourceObject = source->itemModel();
    if (auto *model = qobject_cast<AudioFileModel *>(sourceObject)) {
        connect(model, &AudioFileModel::modelChanged, this, &AudioFileProxyModel::modelChanged);
        connect(model, &AudioFileModel::selectionChanged, this, &AudioFileProxyModel::onSelectionChanged);
        connect(model, &AudioFileModel::selectionUpdated, this, &AudioFileProxyModel::selectionUpdated);
    } else if (auto *proxy = qobject_cast<AudioFileProxyModel *>(sourceObject)) {
        connect(proxy, &AudioFileProxyModel::modelChanged, this, &AudioFileProxyModel::modelChanged);
        connect(proxy, &AudioFileProxyModel::selectionChanged, this, &AudioFileProxyModel::onSelectionChanged);
        connect(proxy, &AudioFileProxyModel::selectionUpdated, this, &AudioFileProxyModel::selectionUpdated);
    }
}

AudioFileProxyModel::~AudioFileProxyModel() = default;

QVariant AudioFileProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return QString::number(section + 1);
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

void AudioFileProxyModel::sort(int column, Qt::SortOrder order)
{
    _collationKeys = collationKeys(column);
    QSortFilterProxyModel::sort(column, order);
    _collationKeys.reset();
    emit modelChanged();
}

std::unique_ptr<AudioFileProxyModel::CollationKeys> AudioFileProxyModel::collationKeys(int column) const
{
    const QAbstractItemModel *source = sourceModel();
    if (!source || column < 0 || column >= source->columnCount() || !isSortLocaleAware())
        return nullptr;
    const int rows = source->rowCount();
    auto keys = std::make_unique<CollationKeys>();
    keys->valid.reserve(rows);
    keys->keys.reserve(rows);
    // The collator of the locale-aware comparison of texts.
    const QCollator &collator = this->collator();
    const QCollatorSortKey emptyKey = collator.sortKey(QString());
    for (int row = 0; row < rows; ++row) {
        const QVariant value = source->index(row, column).data(sortRole());
        if (!value.isValid()) {
            keys->valid.push_back(false);
            keys->keys.push_back(emptyKey);
        } else if (value.userType() == QMetaType::QString) {
            keys->valid.push_back(true);
            keys->keys.push_back(collator.sortKey(value.toString()));
        } else {
            return nullptr;
        }
    }
    return keys;
}

bool AudioFileProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const CollationKeys *keys = _collationKeys.get();
    const auto rows = keys ? keys->keys.size() : 0;
    if (!keys || size_t(left.row()) >= rows || size_t(right.row()) >= rows)
        return ExtSortFilterProxyModel::lessThan(left, right);
    if (!keys->valid[size_t(right.row())])
        return false;
    if (!keys->valid[size_t(left.row())])
        return true;
    return keys->keys[size_t(left.row())].compare(keys->keys[size_t(right.row())]) < 0;
}

QList<ModelDataType> AudioFileProxyModel::columns() const
{
    return _source->columns();
}

void AudioFileProxyModel::setColumns(const QList<ModelDataType> &columns)
{
    _source->setColumns(columns);
}

void AudioFileProxyModel::insert_E(ModelInsertOperation *operation, OperationApplyType type)
{
    _source->insert_E(operation, type);
}

void AudioFileProxyModel::update_E(ModelUpdateOperation *operation, OperationApplyType type)
{
    _source->update_E(operation, type);
}

void AudioFileProxyModel::remove_E(ModelRemoveOperation *operation, OperationApplyType type)
{
    _source->remove_E(operation, type);
}

AudioFileModelData *AudioFileProxyModel::dataSource() const
{
    return _source->dataSource();
}

QList<AudioFile *> AudioFileProxyModel::rows() const
{
    const QList<AudioFile *> sourceRows = _source->rows();
    // Without columns there are no indexes to map; nothing can be sorted either.
    if (columnCount() == 0)
        return sourceRows;
    QList<AudioFile *> result;
    const int count = rowCount();
    result.reserve(count);
    for (int row = 0; row < count; ++row) {
        const int sourceRow = mapToSource(index(row, 0)).row();
        if (sourceRow >= 0 && sourceRow < sourceRows.size())
            result.append(sourceRows.at(sourceRow));
    }
    return result;
}

AudioFile *AudioFileProxyModel::audioFile(const QModelIndex &index) const
{
    return _source->audioFile(mapToSource(index));
}

ModelDataType AudioFileProxyModel::dataType(const QModelIndex &index) const
{
    return _source->dataType(mapToSource(index));
}

MimeDataEntry *AudioFileProxyModel::mimeData(const QModelIndex &index, QObject *parent) const
{
    return _source->mimeData(mapToSource(index), parent);
}

bool AudioFileProxyModel::isInPlaceEditable(const QModelIndex &index) const
{
    return _source->isInPlaceEditable(mapToSource(index));
}

AudioFileSelection AudioFileProxyModel::audioFileSelection(const QItemSelection &selection)
{
    AudioFileSelection result(this);
    result.unite(_source->audioFileSelection(mapRowsToSource(selection)));
    return result;
}

QItemSelection AudioFileProxyModel::itemSelection(const AudioFileSelection &selection) const
{
    return ItemSelectionUtil::simplified(mapRowsFromSource(_source->itemSelection(selection)));
}

void AudioFileProxyModel::setHighlight(AudioFileHighlightType type, const QItemSelection &selection)
{
    _source->setHighlight(type, ItemSelectionUtil::simplified(mapRowsToSource(selection)));
}

void AudioFileProxyModel::onSelectionChanged(const QItemSelection &selection)
{
    emit selectionChanged(ItemSelectionUtil::simplified(mapRowsFromSource(selection)));
}

namespace {

// The rows of each column span as few ranges as possible: a range per run of adjacent rows. A
// range holds persistent indexes, which the model keeps up to date from then on, so a large
// selection is never built row by row.
class RowRuns
{
public:
    void add(int row, int left, int right) { _rows[qMakePair(left, right)].append(row); }

    QItemSelection selection(const QAbstractItemModel *model)
    {
        QItemSelection result;
        for (auto span = _rows.begin(); span != _rows.end(); ++span) {
            QVector<int> &rows = span.value();
            std::sort(rows.begin(), rows.end());
            rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
            for (int i = 0; i < rows.size();) {
                int last = i;
                while (last + 1 < rows.size() && rows.at(last + 1) == rows.at(last) + 1)
                    ++last;
                result.append(QItemSelectionRange(model->index(rows.at(i), span.key().first),
                                                  model->index(rows.at(last), span.key().second)));
                i = last + 1;
            }
        }
        return result;
    }

private:
    QMap<QPair<int, int>, QVector<int>> _rows;
};

} // namespace

// The proxy keeps the columns and reorders the rows: each row of a range is mapped on its own.
// The toolkit's selection mapping does the same cell by cell through persistent indexes, which
// costs seconds for the selection of a large insertion.
QItemSelection AudioFileProxyModel::mapRowsFromSource(const QItemSelection &sourceSelection) const
{
    RowRuns runs;
    const QAbstractItemModel *source = sourceModel();
    for (const QItemSelectionRange &range : sourceSelection) {
        if (!range.isValid() || range.model() != source)
            continue;
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const QModelIndex mapped = mapFromSource(source->index(row, range.left()));
            if (mapped.isValid())
                runs.add(mapped.row(), range.left(), range.right());
        }
    }
    return runs.selection(this);
}

QItemSelection AudioFileProxyModel::mapRowsToSource(const QItemSelection &proxySelection) const
{
    RowRuns runs;
    for (const QItemSelectionRange &range : proxySelection) {
        if (!range.isValid() || range.model() != this)
            continue;
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const QModelIndex mapped = mapToSource(index(row, range.left()));
            if (mapped.isValid())
                runs.add(mapped.row(), range.left(), range.right());
        }
    }
    return runs.selection(sourceModel());
}
