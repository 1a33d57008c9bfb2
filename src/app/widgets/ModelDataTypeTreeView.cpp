/*
 * Builds a tree of data types and translates between its state and a list or update set.
 * setDataTypes replaces the model and prepares check boxes, update-type boxes and signal
 * connections according to the flags, so it has to run before there is anything to select. With
 * check boxes, a click reaches onItemChanged, which spreads the state down the subtree and then
 * recomputes the ancestors; _spreadingCheckState keeps the resulting item changes from starting
 * the same work again. Without check boxes, the current entry is the selection. The update-type
 * boxes are index widgets in column 1, found again through the row of their entry.
 */
#include "app/widgets/ModelDataTypeTreeView.h"

#include "app/model/ModelDataType.h"
#include "app/model/UpdateSet.h"
#include "app/model/UpdateType.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtComboBox.h"
#include "guiutil/LayoutUtil.h"
#include "tagutil/TagItemType.h"

#include <QItemSelectionModel>
#include <QStandardItem>
#include <QVBoxLayout>

namespace {

// The data type an entry stands for; none for categories, the empty entry and snippets.
ModelDataType treeItemDataType(const QStandardItem *item)
{
    const QVariant value = item->data(DataTypeModel::dataTypeRole);
    return value.canConvert<ModelDataType>() ? value.value<ModelDataType>() : ModelDataType();
}

bool treeItemHasDataType(const QStandardItem *item)
{
    return treeItemDataType(item).isValid();
}

} // namespace

ModelDataTypeTreeView::ModelDataTypeTreeView(ModelDataTypeTreeViewFlags flags, DataTypeModelFlags modelFlags,
                                             QWidget *parent)
    : QTreeView(parent), _flags(flags), _modelFlags(modelFlags)
{
    setHeaderHidden(true);
    setUniformRowHeights(true);
}

ModelDataTypeTreeView::~ModelDataTypeTreeView() = default;

void ModelDataTypeTreeView::setDataTypes(const QList<ModelDataType> &dataTypes)
{
    // The old model and selection model are kept until the view has switched to the new ones,
    // since the view still refers to them up to then.
    DataTypeModel *previous = _model;
    QItemSelectionModel *previousSelection = selectionModel();
    _model = new DataTypeModel(dataTypes, _modelFlags, this);
    if (_flags.testFlag(ModelDataTypeTreeViewFlag::CheckableItems)) {
        // Walks the tree with a list of pending entries instead of recursion. Making an entry
        // checkable changes the item, so this happens before itemChanged is connected.
        QList<QStandardItem *> pending{_model->invisibleRootItem()};
        while (!pending.isEmpty()) {
            QStandardItem *item = pending.takeLast();
            for (int row = 0; row < item->rowCount(); ++row) {
                QStandardItem *child = item->child(row);
                child->setCheckable(true);
                pending.append(child);
            }
        }
    }
    setModel(_model);
    // The view made a selection model of its own for the new model; the old one served the old.
    if (previousSelection && previousSelection != selectionModel())
        delete previousSelection;
    // Index widgets and expansion belong to the view's current model, so both steps have to follow
    // setModel.
    if (_flags.testFlag(ModelDataTypeTreeViewFlag::UpdateTypeComboBoxes))
        addUpdateTypeComboBoxes(_model->invisibleRootItem());
    delete previous;
    expandCategories(_model->invisibleRootItem());
    // Comes after expanding, so that the entries now visible count towards the column widths.
    LayoutUtil::resizeColumnsToContents(this);
    // Connected last, so that building the tree does not trigger the handlers. The connections are
    // made anew each time because the model and its selection model are new as well.
    if (_flags.testFlag(ModelDataTypeTreeViewFlag::CheckableItems))
        connect(_model, &QStandardItemModel::itemChanged, this, &ModelDataTypeTreeView::onItemChanged);
    else
        connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
                qOverload<>(&ModelDataTypeTreeView::selectionChanged));
    emit selectionChanged();
}

void ModelDataTypeTreeView::addUpdateTypeComboBoxes(QStandardItem *parent)
{
    for (int row = 0; row < parent->rowCount(); ++row) {
        QStandardItem *child = parent->child(row);
        const ModelDataType dataType = treeItemDataType(child);
        // Gives the row cells in columns 1 and 2 where the model has none; index widgets need a
        // cell to sit on. They start unselectable, which suits categories.
        for (int column = 1; column <= 2; ++column) {
            if (!parent->child(row, column)) {
                auto *filler = new QStandardItem;
                filler->setEditable(false);
                filler->setSelectable(false);
                parent->setChild(row, column, filler);
            }
        }
        // The descent stops at a data type, so entries nested below one get no box of their own.
        if (dataType.isValid())
            addUpdateTypeComboBox(child, dataType);
        else
            addUpdateTypeComboBoxes(child);
    }
}

void ModelDataTypeTreeView::addUpdateTypeComboBox(QStandardItem *item, const ModelDataType &dataType)
{
    // parent() is null for a top-level item, whose cells hang on the invisible root.
    QStandardItem *parent = item->parent() ? item->parent() : _model->invisibleRootItem();
    // Makes the fillers of this row selectable again, so that the whole row of a data type can be
    // selected.
    for (int column = 0; column <= 2; ++column) {
        if (QStandardItem *cell = parent->child(item->row(), column))
            cell->setSelectable(true);
    }
    auto *container = new QWidget;
    auto *layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *comboBox = new ExtComboBox(container);
    comboBox->setStyleSheet(QStringLiteral("QComboBox { background: transparent; }"));
    layout->addWidget(comboBox);
    // Artwork has two more choices than the other types and starts with UpdateIfBetter; the others
    // start with UpdateAlways.
    const bool artwork = dataType == ModelDataType(TagItemType::Artwork);
    const QList<UpdateType> offered = artwork ? QList<UpdateType>{UpdateAlways, UpdateIfBetter, UpdateIfEmpty,
                                                                  KeepExistingAddNew}
                                              : QList<UpdateType>{UpdateAlways, UpdateIfEmpty};
    for (UpdateType type : offered)
        comboBox->addItem(UiString::capitalized(toUiString(type)), static_cast<int>(type));
    comboBox->setCurrentIndex(comboBox->findData(static_cast<int>(artwork ? UpdateIfBetter : UpdateAlways)));
    // Fixed while the box is still visible, so the container keeps its height when setChecked
    // hides the box inside it.
    container->setFixedHeight(container->sizeHint().height());
    setIndexWidget(_model->indexFromItem(parent->child(item->row(), 1)), container);
    // Connected after the default is set, so that building the box does not announce a change.
    connect(comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            qOverload<>(&ModelDataTypeTreeView::selectionChanged));
}

void ModelDataTypeTreeView::expandCategories(QStandardItem *parent)
{
    for (int row = 0; row < parent->rowCount(); ++row) {
        QStandardItem *child = parent->child(row);
        // Data types stay closed even when they have entries below them; only the way down to them
        // is opened.
        if (treeItemHasDataType(child))
            continue;
        expand(child->index());
        expandCategories(child);
    }
}

QList<ModelDataType> ModelDataTypeTreeView::selectedDataTypes() const
{
    QList<ModelDataType> dataTypes;
    for (const QStandardItem *item : selectedItems())
        dataTypes.append(treeItemDataType(item));
    return dataTypes;
}

QList<QStandardItem *> ModelDataTypeTreeView::selectedItems() const
{
    QList<QStandardItem *> items;
    if (!_model)
        return items;
    if (_flags.testFlag(ModelDataTypeTreeViewFlag::CheckableItems)) {
        collectCheckedItems(_model->invisibleRootItem(), items);
        return items;
    }
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return items;
    // The current cell may lie in another column, but the data type is stored in column 0.
    QStandardItem *item = _model->itemFromIndex(current.sibling(current.row(), 0));
    if (item && treeItemHasDataType(item))
        items.append(item);
    return items;
}

void ModelDataTypeTreeView::collectCheckedItems(QStandardItem *parent, QList<QStandardItem *> &items) const
{
    for (int row = 0; row < parent->rowCount(); ++row) {
        QStandardItem *child = parent->child(row);
        // A partially checked entry does not count. The search goes on below data types too, so
        // nested ones are found even when the entry above is unchecked.
        if (treeItemHasDataType(child) && child->data(Qt::CheckStateRole).toInt() == Qt::Checked)
            items.append(child);
        collectCheckedItems(child, items);
    }
}

UpdateSet ModelDataTypeTreeView::selectedUpdateSet() const
{
    UpdateSet set;
    set.id = -1;
    for (const QStandardItem *item : selectedItems()) {
        UpdateType type = NoUpdateRule;
        if (_flags.testFlag(ModelDataTypeTreeViewFlag::UpdateTypeComboBoxes)) {
            const ExtComboBox *comboBox = updateTypeComboBox(item);
            // A box can be without a choice: setting UpdateIfBetter on a type other than artwork
            // finds no such entry, leaves the index at -1, and is read back here as NoUpdateRule.
            if (comboBox && comboBox->currentIndex() >= 0)
                type = static_cast<UpdateType>(comboBox->currentData(Qt::UserRole).toInt());
        }
        set.updateTypes.insert(treeItemDataType(item), type);
    }
    return set;
}

void ModelDataTypeTreeView::setSelectedUpdateSet(const UpdateSet &set)
{
    const bool checkable = _flags.testFlag(ModelDataTypeTreeViewFlag::CheckableItems);
    // Id 0 checks everything and leaves the update-type boxes at their present choices; without
    // check boxes it changes nothing.
    if (set.id == 0) {
        if (_model && checkable)
            checkAll(true);
        return;
    }
    // Clears earlier checks, so that the checked entries come from this set alone.
    if (_model && checkable)
        checkAll(false);
    if (!_model)
        return;
    for (auto it = set.updateTypes.cbegin(); it != set.updateTypes.cend(); ++it) {
        QStandardItem *item = DataTypeModel::itemForDataType(_model->invisibleRootItem(), it.key());
        if (!item)
            continue;
        if (checkable) {
            // The flag keeps onItemChanged out while the entry, its subtree and its ancestors are
            // set; the signal is sent once they agree.
            _spreadingCheckState = true;
            setChecked(item, true);
            updateParentCheckStates(item);
            _spreadingCheckState = false;
            emit selectionChanged();
        } else {
            setCurrentIndex(item->index());
        }
        if (_flags.testFlag(ModelDataTypeTreeViewFlag::UpdateTypeComboBoxes)) {
            if (ExtComboBox *comboBox = updateTypeComboBox(item)) {
                comboBox->setCurrentIndex(
                    comboBox->findData(static_cast<int>(it.value()), Qt::UserRole, Qt::MatchExactly));
                emit selectionChanged();
            }
        }
        // Without check boxes there is one current entry, so the first data type found in the tree
        // ends the loop.
        if (!checkable)
            break;
    }
}

void ModelDataTypeTreeView::setAllChecked(bool checked)
{
    if (_model && _flags.testFlag(ModelDataTypeTreeViewFlag::CheckableItems))
        checkAll(checked);
}

void ModelDataTypeTreeView::checkAll(bool checked)
{
    // Blocks the view's own signals, not the model's, which is why the flag below is needed as
    // well. The previous blocking state is restored, so a caller that had blocked the view does
    // not get the final signal either.
    const bool blocked = blockSignals(true);
    // Every entry takes the state itself, so there is nothing to spread.
    _spreadingCheckState = true;
    QStandardItem *root = _model->invisibleRootItem();
    for (int row = 0; row < root->rowCount(); ++row)
        setChecked(root->child(row), checked);
    _spreadingCheckState = false;
    blockSignals(blocked);
    emit selectionChanged();
}

void ModelDataTypeTreeView::setChecked(QStandardItem *item, bool checked)
{
    if (item->isCheckable())
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    if (treeItemHasDataType(item)) {
        // Unchecking closes a data type's branch, while categories stay open.
        if (!checked)
            collapse(item->index());
        if (ExtComboBox *comboBox = updateTypeComboBox(item))
            comboBox->setVisible(checked);
    }
    for (int row = 0; row < item->rowCount(); ++row)
        setChecked(item->child(row), checked);
}

void ModelDataTypeTreeView::onItemChanged(QStandardItem *item)
{
    if (_spreadingCheckState || !item->isCheckable())
        return;
    _spreadingCheckState = true;
    // The new state goes down first; the ancestors are then recomputed from children that are
    // already final.
    setChecked(item, item->data(Qt::CheckStateRole).toInt() == Qt::Checked);
    updateParentCheckStates(item);
    _spreadingCheckState = false;
    emit selectionChanged();
}

void ModelDataTypeTreeView::updateParentCheckStates(QStandardItem *item)
{
    // Works from the nearest parent upwards, because each result is an input for the level above.
    // Children with 2, 2 and 0 differ from the first, so the parent becomes partially checked; a
    // single partial child makes its parent partial too.
    for (QStandardItem *parent = item->parent(); parent; parent = parent->parent()) {
        if (!parent->hasChildren() || !parent->isCheckable())
            continue;
        const int first = parent->child(0)->data(Qt::CheckStateRole).toInt();
        int state = first;
        for (int row = 1; row < parent->rowCount(); ++row) {
            if (parent->child(row)->data(Qt::CheckStateRole).toInt() != first) {
                state = Qt::PartiallyChecked;
                break;
            }
        }
        parent->setCheckState(static_cast<Qt::CheckState>(state));
    }
}

ExtComboBox *ModelDataTypeTreeView::updateTypeComboBox(const QStandardItem *item) const
{
    // An item of another model, such as one from before the last setDataTypes, has no box in this
    // tree.
    if (!_model || !item || item->model() != _model)
        return nullptr;
    const QModelIndex index = _model->indexFromItem(item);
    const QWidget *container = indexWidget(index.sibling(index.row(), 1));
    if (!container || !container->layout() || container->layout()->count() == 0)
        return nullptr;
    // Relies on addUpdateTypeComboBox placing the combo box as the first item of the container's
    // layout.
    return qobject_cast<ExtComboBox *>(container->layout()->itemAt(0)->widget());
}
