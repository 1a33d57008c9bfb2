/*
 * Keeps a list of data types and a list widget in step: row n of the widget shows element n of
 * _selectedDataTypes, so each change is made to both at the same position. The add button opens a
 * modal tree of the offered types, while the other buttons act on the selected block, read as a
 * rectangle whose top and bottom are row numbers. Changes end with selectedDataTypesChanged, and
 * updateGui derives the button states from the selection and the row count.
 */
#include "app/widgets/ModelDataTypeListWidget.h"

#include "app/widgets/ModelDataTypeTreeView.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/CommonDialog.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ItemSelectionUtil.h"
#include "guiutil/ModalUtil.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *dataTypeListButton(QWidget *parent, const char *icon, unsigned int toolTipId)
{
    auto *button = new QToolButton(parent);
    button->setIcon(IconProvider::icon(icon));
    button->setIconSize(IconProvider::defaultIconSize());
    button->setToolTip(UiString(toolTipId).toString(true));
    return button;
}

// The rows of the selection as a rectangle (rows are its y coordinates); invalid when none.
QRect dataTypeListSelectionRect(const QListWidget *list)
{
    return ItemSelectionUtil::boundingRect(list->selectionModel()->selection());
}

} // namespace

ModelDataTypeListWidget::ModelDataTypeListWidget(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _listWidget = new QListWidget(this);
    // The handlers treat everything from the top to the bottom of the selection's rectangle as
    // selected, which holds because a selection cannot have gaps.
    _listWidget->setSelectionMode(QAbstractItemView::ContiguousSelection);
    layout->addWidget(_listWidget);
    auto *buttons = new QVBoxLayout();
    buttons->setAlignment(Qt::AlignTop);
    _addButton = dataTypeListButton(this, "add", 0x9d99cae4_msg);
    _removeButton = dataTypeListButton(this, "remove", 0x176e1fa1_msg);
    _upButton = dataTypeListButton(this, "up", 0xecf7101c_msg);
    _downButton = dataTypeListButton(this, "down", 0x26040844_msg);
    for (QToolButton *button : {_addButton, _removeButton, _upButton, _downButton})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    connect(_listWidget, &QListWidget::currentRowChanged, this, &ModelDataTypeListWidget::updateGui);
    // The current row and the selection can change independently, so both signals refresh the
    // buttons.
    connect(_listWidget->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ModelDataTypeListWidget::updateGui);
    connect(_addButton, &QToolButton::clicked, this, &ModelDataTypeListWidget::onAddButtonClicked);
    connect(_removeButton, &QToolButton::clicked, this, &ModelDataTypeListWidget::onRemoveButtonClicked);
    connect(_upButton, &QToolButton::clicked, this, &ModelDataTypeListWidget::onUpButtonClicked);
    connect(_downButton, &QToolButton::clicked, this, &ModelDataTypeListWidget::onDownButtonClicked);
    updateGui();
}

void ModelDataTypeListWidget::setSelectedDataTypes(const QList<ModelDataType> &dataTypes)
{
    _selectedDataTypes = dataTypes;
    _listWidget->clear();
    for (const ModelDataType &dataType : dataTypes)
        _listWidget->addItem(toUiString(dataType));
    // The enabled states also depend on the row count, so they are computed again once the list is
    // filled.
    updateGui();
    emit selectedDataTypesChanged();
}

void ModelDataTypeListWidget::updateGui()
{
    const QRect rect = dataTypeListSelectionRect(_listWidget);
    const bool usable = rect.isValid();
    _addButton->setEnabled(true);
    _removeButton->setEnabled(usable);
    // A block at the edge cannot move further. With four rows and rows 0 to 1 selected, up is off
    // and down is on, since 1 is not 3; with all four selected, both are off and only removing is
    // left.
    _upButton->setEnabled(usable && rect.top() != 0);
    _downButton->setEnabled(usable && rect.bottom() != _listWidget->count() - 1);
}

void ModelDataTypeListWidget::onAddButtonClicked()
{
    auto *dialog = new CommonDialog(this);
    dialog->setWindowIcon(IconProvider::icon("add"));
    dialog->setWindowTitle(UiString(0xf066d711_msg).toString(true));
    auto *treeView = new ModelDataTypeTreeView(ModelDataTypeTreeViewFlag::CheckableItems, _dataTypeModelFlags, dialog);
    treeView->setMinimumSize(500, 500);
    dialog->setDialogWidget(treeView);
    // Works on a copy, so _availableDataTypes stays whole and a type removed from the list later
    // is offered again.
    QList<ModelDataType> offer = _availableDataTypes;
    for (const ModelDataType &dataType : qAsConst(_selectedDataTypes))
        offer.removeOne(dataType);
    treeView->setDataTypes(offer);

    QList<ModelDataType> added;
    // The result has to be read before the dialog is deleted, because the tree is a child of the
    // dialog and goes with it. Cancelling leaves the result empty, as does accepting with nothing
    // checked, and neither emits a signal.
    if (ModalUtil::exec(dialog, 0xf066d711_msg) == QDialog::Accepted)
        added = treeView->selectedDataTypes();
    delete dialog;
    if (added.isEmpty())
        return;
    // The row count before appending is the row of the first new entry, so the added block can be
    // selected as a whole.
    const int first = _listWidget->count();
    for (const ModelDataType &dataType : qAsConst(added)) {
        _selectedDataTypes.append(dataType);
        _listWidget->addItem(toUiString(dataType));
    }
    selectRows(first, _listWidget->count() - 1, _listWidget->count() - 1);
    updateGui();
    emit selectedDataTypesChanged();
}

void ModelDataTypeListWidget::onRemoveButtonClicked()
{
    const QRect rect = dataTypeListSelectionRect(_listWidget);
    if (!rect.isValid())
        return;
    // Runs from the bottom up, so that a removal does not shift the rows still to be removed.
    for (int row = rect.bottom(); row >= rect.top(); --row) {
        if (row < 0 || row >= _selectedDataTypes.size())
            continue;
        _selectedDataTypes.removeAt(row);
        // takeItem hands the item over to the caller, so it has to be deleted here.
        delete _listWidget->takeItem(row);
    }
    updateGui();
    emit selectedDataTypesChanged();
}

void ModelDataTypeListWidget::onUpButtonClicked()
{
    const QRect rect = dataTypeListSelectionRect(_listWidget);
    if (!rect.isValid() || rect.top() <= 0)
        return;
    // Each step lifts one row over the unselected row above the block, so that row travels down to
    // the end. With A B C D and rows 2 to 3 selected, the steps give A C B D and then A C D B.
    for (int row = rect.top(); row <= rect.bottom(); ++row) {
        _selectedDataTypes.swapItemsAt(row, row - 1);
        _listWidget->insertItem(row - 1, _listWidget->takeItem(row));
    }
    // Taking an item out drops its selection, so the block is selected again at its new place,
    // ready for another click.
    selectRows(rect.top() - 1, rect.bottom() - 1, rect.bottom() - 1);
    emit selectedDataTypesChanged();
}

void ModelDataTypeListWidget::onDownButtonClicked()
{
    const QRect rect = dataTypeListSelectionRect(_listWidget);
    if (!rect.isValid() || rect.bottom() >= _listWidget->count() - 1)
        return;
    // Mirrors the upward move and has to start at the bottom: with A B C D and rows 0 to 1
    // selected, it gives A C B D and then C A B D. Starting at the top would carry A past B and C,
    // and break up the block.
    for (int row = rect.bottom(); row >= rect.top(); --row) {
        _selectedDataTypes.swapItemsAt(row, row + 1);
        _listWidget->insertItem(row + 1, _listWidget->takeItem(row));
    }
    selectRows(rect.top() + 1, rect.bottom() + 1, rect.bottom() + 1);
    emit selectedDataTypesChanged();
}

void ModelDataTypeListWidget::selectRows(int top, int bottom, int current)
{
    QItemSelectionModel *selectionModel = _listWidget->selectionModel();
    const QItemSelection selection(_listWidget->model()->index(top, 0), _listWidget->model()->index(bottom, 0));
    selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
    // NoUpdate matters here: a selecting flag would replace the block just selected with the
    // single current row.
    selectionModel->setCurrentIndex(_listWidget->model()->index(current, 0), QItemSelectionModel::NoUpdate);
}
