#include "app/model/AudioFileProxyModel.h"

#include "app/model/AudioFileModel.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/AudioFileSelection.h"
#include "guiutil/ItemSelectionUtil.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <limits>
#include <vector>

struct AudioFileProxyModel::CollationKeys
{
    // Per source row: the place of its text among the column's distinct texts in collation
    // order (equal texts share a place), or -1 when it has no value.
    std::vector<int> ranks;
};

AudioFileProxyModel::AudioFileProxyModel(IAudioFileModel *source, QObject *parent)
    : ExtSortFilterProxyModel(parent), _source(source)
{
    // The rows of a reset are sorted when a view first asks for them, which it does while the
    // reset is reported: the collation keys are made before the toolkit's own handler runs (so
    // connected first) and dropped after it, instead of collating two texts per comparison.
    QAbstractItemModel *sourceItems = source->itemModel();
    connect(sourceItems, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        _placesBeforeReset.clear();
        if (!dynamicSortFilter() || sortColumn() < 0)
            return;
        const QList<AudioFile *> files = rows();
        _placesBeforeReset.reserve(files.size());
        for (int place = 0; place < files.size(); ++place)
            _placesBeforeReset.insert(files.at(place), place);
    });
    connect(sourceItems, &QAbstractItemModel::modelReset, this, [this] {
        if (!dynamicSortFilter() || sortColumn() < 0)
            return;
        _collationKeys = collationKeys(sortColumn());
        const QList<AudioFile *> files = _source->rows();
        _previousPlaces.assign(size_t(files.size()), std::numeric_limits<int>::max());
        for (int row = 0; row < files.size(); ++row)
            _previousPlaces[size_t(row)] = _placesBeforeReset.value(files.at(row), std::numeric_limits<int>::max());
    });
    setSourceModel(sourceItems);
    connect(sourceItems, &QAbstractItemModel::modelReset, this, [this] {
        _collationKeys.reset();
        _placesBeforeReset.clear();
        _previousPlaces.clear();
    });
    // The toolkit re-sorts every changed row of a range that spans the sort column, whatever the
    // roles, and tells the views of a layout change: for a highlight that only recolours rows, that
    // re-lays out the whole table. Its handler then sees only the changes that can move rows.
    _filtersValueChanges =
        disconnect(sourceItems, SIGNAL(dataChanged(QModelIndex,QModelIndex,QVector<int>)), this,
                   SLOT(_q_sourceDataChanged(QModelIndex,QModelIndex,QVector<int>)));
    if (_filtersValueChanges)
        connect(sourceItems, &QAbstractItemModel::dataChanged, this, &AudioFileProxyModel::onSourceDataChanged);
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
    // The toolkit's table view asks twice for one sort; the second time there is nothing to do, and
    // the base class does nothing, but the keys would be made all the same.
    if (dynamicSortFilter() && sortColumn() == column && sortOrder() == order)
        return;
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
    // The files of the source's rows, to read the column's values from the store without keeping
    // them in its cache; through the model when they do not match its rows.
    const AudioFileModelData *store = _source->dataSource();
    const QList<AudioFile *> files = store ? _source->rows() : QList<AudioFile *>();
    const QList<ModelDataType> types = _source->columns();
    const bool fromStore = files.size() == rows && column < types.size();
    // A column holds few distinct texts (an artist per album, say): each is collated once, and
    // the sort then compares places, not collation keys. Each part of the store's pass finds the
    // distinct texts of its rows (on its own thread); the parts' texts are then merged.
    struct Part
    {
        QHash<QString, int> textIndexes;
        QStringList texts;
        bool otherType = false;
    };
    std::vector<int> textOfRow(size_t(rows), -1);
    std::vector<int> partOfRow(size_t(rows), 0);
    const auto visit = [&textOfRow, &partOfRow](Part &part, int partIndex, int row, const QVariant &value) {
        if (!value.isValid())
            return;
        if (value.userType() != QMetaType::QString) {
            part.otherType = true;
            return;
        }
        const QString text = value.toString();
        auto known = part.textIndexes.constFind(text);
        if (known == part.textIndexes.cend()) {
            known = part.textIndexes.insert(text, part.texts.size());
            part.texts.append(text);
        }
        textOfRow[size_t(row)] = known.value();
        partOfRow[size_t(row)] = partIndex;
    };
    std::vector<Part> parts(
        size_t(fromStore ? store->passingDataParts(rows, types.at(column), _sortRowsPerThread) : 1));
    if (fromStore) {
        store->passingData(
            files, types.at(column), sortRole(),
            [&](int part, int row, const QVariant &value) { visit(parts[size_t(part)], part, row, value); },
            _sortRowsPerThread);
    } else {
        for (int row = 0; row < rows; ++row)
            visit(parts.front(), 0, row, source->index(row, column).data(sortRole()));
    }
    QHash<QString, int> textIndexes;
    QStringList texts;
    std::vector<std::vector<int>> mergedIndexes(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].otherType)
            return nullptr;
        for (const QString &text : qAsConst(parts[i].texts)) {
            auto known = textIndexes.constFind(text);
            if (known == textIndexes.cend()) {
                known = textIndexes.insert(text, texts.size());
                texts.append(text);
            }
            mergedIndexes[i].push_back(known.value());
        }
    }
    for (size_t row = 0; row < textOfRow.size(); ++row) {
        if (textOfRow[row] >= 0)
            textOfRow[row] = mergedIndexes[size_t(partOfRow[row])][size_t(textOfRow[row])];
    }
    const QCollator &collator = this->collator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(texts.size()));
    for (const QString &text : qAsConst(texts))
        keys.push_back(collator.sortKey(text));
    std::vector<int> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(),
              [&keys](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    std::vector<int> rankOfText(keys.size());
    int rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && keys[size_t(order[i - 1])].compare(keys[size_t(order[i])]) != 0)
            ++rank;
        rankOfText[size_t(order[i])] = rank;
    }
    auto result = std::make_unique<CollationKeys>();
    result->ranks.reserve(textOfRow.size());
    for (int text : textOfRow)
        result->ranks.push_back(text < 0 ? -1 : rankOfText[size_t(text)]);
    return result;
}

bool AudioFileProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const int order = compareKeys(left, right);
    const size_t places = _previousPlaces.size();
    if (order != 0 || size_t(left.row()) >= places || size_t(right.row()) >= places)
        return order < 0;
    // The toolkit sorts downwards by asking with the rows swapped: the earlier row still wins.
    const int leftPlace = _previousPlaces[size_t(left.row())];
    const int rightPlace = _previousPlaces[size_t(right.row())];
    return sortOrder() == Qt::AscendingOrder ? leftPlace < rightPlace : leftPlace > rightPlace;
}

int AudioFileProxyModel::compareKeys(const QModelIndex &left, const QModelIndex &right) const
{
    const CollationKeys *keys = _collationKeys.get();
    const auto rows = keys ? keys->ranks.size() : 0;
    if (!keys || size_t(left.row()) >= rows || size_t(right.row()) >= rows) {
        if (ExtSortFilterProxyModel::lessThan(left, right))
            return -1;
        // Equal keys only matter while the rows' earlier order is known: the second comparison
        // is spared otherwise.
        return !_previousPlaces.empty() && ExtSortFilterProxyModel::lessThan(right, left) ? 1 : 0;
    }
    // No value (-1) comes first.
    const int leftRank = keys->ranks[size_t(left.row())];
    const int rightRank = keys->ranks[size_t(right.row())];
    return leftRank < rightRank ? -1 : leftRank > rightRank ? 1 : 0;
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

void AudioFileProxyModel::onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                              const QVector<int> &roles)
{
    const bool movesRows = roles.isEmpty() || roles.contains(sortRole()) || roles.contains(filterRole());
    if (movesRows || !topLeft.isValid() || !bottomRight.isValid() || topLeft.parent().isValid()) {
        QMetaObject::invokeMethod(this, "_q_sourceDataChanged", Qt::DirectConnection, Q_ARG(QModelIndex, topLeft),
                                  Q_ARG(QModelIndex, bottomRight), Q_ARG(QVector<int>, roles));
        return;
    }
    const QAbstractItemModel *source = sourceModel();
    QVector<int> rows;
    rows.reserve(bottomRight.row() - topLeft.row() + 1);
    int left = -1;
    int right = -1;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QModelIndex first = mapFromSource(source->index(row, topLeft.column()));
        if (!first.isValid())
            continue;
        if (left < 0) {
            left = first.column();
            right = mapFromSource(source->index(row, bottomRight.column())).column();
        }
        rows.append(first.row());
    }
    if (rows.isEmpty() || right < 0)
        return;
    ItemSelectionUtil::forEachRowRun(std::move(rows), [&](int first, int last) {
        emit dataChanged(index(first, left), index(last, right), roles);
    });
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
        for (auto span = _rows.cbegin(); span != _rows.cend(); ++span)
            ItemSelectionUtil::appendRowRuns(model, span.value(), span.key().first, span.key().second, &result);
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
