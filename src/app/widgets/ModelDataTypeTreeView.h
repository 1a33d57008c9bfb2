#pragma once

#include "app/model/DataTypeModel.h"

#include <QFlags>
#include <QList>
#include <QTreeView>

class ExtComboBox;
class ModelDataType;
class QStandardItem;
class UpdateSet;

// What a data-type tree view offers besides pointing at one entry.
enum class ModelDataTypeTreeViewFlag : int {
    CheckableItems = 0x1,       // every entry has a check box; the checked data types are the result
    UpdateTypeComboBoxes = 0x2, // every data type has a combo box of its update type in column 1
};
Q_DECLARE_FLAGS(ModelDataTypeTreeViewFlags, ModelDataTypeTreeViewFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ModelDataTypeTreeViewFlags)

// The data-type chooser tree for a list of data types: the user checks any number of them (with
// check boxes) or points at one (without), and with the update-type boxes chooses per data type how
// an automatic change may touch it. Converts its state to and from an update set. GUI thread only.
class ModelDataTypeTreeView : public QTreeView
{
    Q_OBJECT

public:
    ModelDataTypeTreeView(ModelDataTypeTreeViewFlags flags, DataTypeModelFlags modelFlags, QWidget *parent = nullptr);
    ~ModelDataTypeTreeView() override;

    ModelDataTypeTreeViewFlags flags() const { return _flags; }
    // Null until the first setDataTypes.
    DataTypeModel *dataTypeModel() const { return _model; }

    // A new tree over the data types: nothing checked, every update-type box shown.
    void setDataTypes(const QList<ModelDataType> &dataTypes);

    // With check boxes the checked data types from top to bottom; without, the current entry's data
    // type (none for a category).
    QList<ModelDataType> selectedDataTypes() const;
    // The selected data types with the update type of their box (0 without one); id -1, no name.
    UpdateSet selectedUpdateSet() const;
    // Checks (or points at) the set's data types and sets their boxes; the built-in set checks all.
    void setSelectedUpdateSet(const UpdateSet &set);
    // Checks or unchecks every entry and tells once.
    void setAllChecked(bool checked);
    // The entry and its whole subtree; hides the update-type boxes of unchecked data types.
    void setChecked(QStandardItem *item, bool checked);
    // The update-type box in the entry's row; null when it has none.
    ExtComboBox *updateTypeComboBox(const QStandardItem *item) const;

signals:
    void selectionChanged();

protected:
    // The view's own selection slot stays beside the signal of the same name, which connects
    // name with qOverload<>().
    using QTreeView::selectionChanged;

private slots:
    void onItemChanged(QStandardItem *item);

private:
    // Adds the empty columns below a category and the update-type box of each data type.
    void addUpdateTypeComboBoxes(QStandardItem *parent);
    void addUpdateTypeComboBox(QStandardItem *item, const ModelDataType &dataType);
    void expandCategories(QStandardItem *parent);
    // Every branch above the entry takes the common state of its children, or partial.
    void updateParentCheckStates(QStandardItem *item);
    // Depth first: the checked entries that carry a data type.
    void collectCheckedItems(QStandardItem *parent, QList<QStandardItem *> &items) const;
    QList<QStandardItem *> selectedItems() const;
    // Every entry checked or unchecked with the spreading off, then one signal.
    void checkAll(bool checked);

    DataTypeModel *_model = nullptr;
    ModelDataTypeTreeViewFlags _flags;
    DataTypeModelFlags _modelFlags;
    // True while a check change spreads through the tree.
    bool _spreadingCheckState = false;
};
