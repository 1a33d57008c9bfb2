/*
 * Shows a DataTypeModel in a combo box whose popup is a fully expanded tree. The choice is held as
 * a model index, because a row number alone is ambiguous below the top level; both getters read a
 * role of that index, and both setters search the model and pass the entry found to
 * setCurrentItem. A pick by the user goes through onItemActivated, which may undo it.
 */
#include "app/widgets/ModelDataTypeComboBox.h"

#include "guiutil/LayoutUtil.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItem>
#include <QTreeView>

ModelDataTypeComboBox::ModelDataTypeComboBox(const QList<ModelDataType> &dataTypes, DataTypeModelFlags flags,
                                             QWidget *parent)
    : ExtComboBox(parent), _model(new DataTypeModel(dataTypes, flags, this)), _treeView(nullptr)
{
    setModel(_model);
    setMaxVisibleItems(20);
    // A scrolling drop-down list: a native popup menu cannot show a tree.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    // Setting the model can make its first entry current, so the choice is cleared here.
    setCurrentIndex(-1);

    _treeView = new QTreeView(this);
    setView(_treeView);
    _treeView->header()->hide();
    _treeView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _treeView->expandAll();
    LayoutUtil::resizeColumnsToContents(_treeView);
    // Counts the vertical scroll bar in, as it takes its width from the columns; sizeHint reads
    // this minimum later.
    _treeView->setMinimumWidth(_treeView->header()->length() + _treeView->verticalScrollBar()->sizeHint().width());

    // Branches the user collapsed are open again at the next popup.
    connect(this, &ExtComboBox::popupShown, _treeView, &QTreeView::expandAll);
    connect(this, QOverload<int>::of(&QComboBox::activated), this, &ModelDataTypeComboBox::onItemActivated);
}

ModelDataType ModelDataTypeComboBox::currentDataType() const
{
    const QVariant value = currentModelIndex().data(DataTypeModel::dataTypeRole);
    // Without a choice the index is invalid and yields an invalid QVariant, which ends here too.
    if (!value.canConvert<ModelDataType>())
        return ModelDataType();
    return value.value<ModelDataType>();
}

void ModelDataTypeComboBox::setCurrentDataType(const ModelDataType &dataType)
{
    setCurrentItem(DataTypeModel::itemForDataType(_model->invisibleRootItem(), dataType));
}

QString ModelDataTypeComboBox::currentTagScript() const
{
    return currentModelIndex().data(DataTypeModel::tagScriptRole).toString();
}

void ModelDataTypeComboBox::setCurrentTagScript(const QString &tagScript)
{
    setCurrentItem(DataTypeModel::itemForTagScript(_model->invisibleRootItem(), tagScript));
}

QSize ModelDataTypeComboBox::sizeHint() const
{
    QSize size = ExtComboBox::sizeHint();
    // With a base hint of 120 and a tree minimum of 260, the box asks for 260.
    size.setWidth(qMax(size.width(), _treeView->minimumWidth()));
    return size;
}

void ModelDataTypeComboBox::onItemActivated()
{
    const QModelIndex index = currentModelIndex();
    if (!index.isValid())
        return;
    // "[empty]" stands for no choice; its empty text is never a chosen piece of tag script.
    if (!index.data(DataTypeModel::tagScriptRole).toString().isEmpty())
        return;
    setCurrentModelIndex(QModelIndex());
}

void ModelDataTypeComboBox::setCurrentItem(QStandardItem *item)
{
    // A null item, meaning the search found nothing, becomes the invalid index that clears the
    // choice.
    setCurrentModelIndex(item ? item->index() : QModelIndex());
}
