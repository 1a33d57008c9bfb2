/*
 * Edits rows of text cells through buttons and in-place editors and reports changes to the rows as
 * signals. The table and _rowOrigins describe the same rows, so code that adds, removes or moves a
 * row must change both alike. Callers set the columns and the row count before they fill cells
 * with setData. Changes of the current cell or the selection lead to updateGui, which sets which
 * buttons can be used.
 */
#include "guiutil/TableEditorWidget.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtTableWidget.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ItemSelectionUtil.h"
#include "guiutil/LayoutUtil.h"
#include "guiutil/TableEditorDelegate.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

TableEditorWidget::TableEditorWidget(QWidget *parent) : QWidget(parent)
{
    // The buttons must exist before updateGui runs; with no current row it disables all but the
    // add button.
    createGui();
    updateGui();
}

QToolButton *TableEditorWidget::createButton(const char *icon, unsigned int toolTipId,
                                             void (TableEditorWidget::*slot)())
{
    auto *button = new QToolButton(this);
    button->setIcon(IconProvider::icon(icon));
    button->setToolTip(UiString(toolTipId).toString(true));
    connect(button, &QToolButton::clicked, this, slot);
    return button;
}

void TableEditorWidget::createGui()
{
    _table = new ExtTableWidget(this);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(_table);
    auto *buttons = new QVBoxLayout();
    layout->addLayout(buttons);

    _table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    auto *delegate = new TableEditorDelegate(_table);
    _table->setItemDelegate(delegate);
    connect(_table, &QTableWidget::currentCellChanged, this, &TableEditorWidget::updateGui);
    connect(_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TableEditorWidget::updateGui);
    // The view connects itself to commitData in setItemDelegate, and slots run in the order of
    // connection. Connected after that, onRowDataChanged runs once the model already holds the new
    // text.
    connect(delegate, &QAbstractItemDelegate::commitData, this, &TableEditorWidget::onRowDataChanged);

    // Nothing may change the current cell or the selection between the connections above and the
    // creation of the buttons, because updateGui uses the button pointers unchecked.
    _addButton = createButton("add", 0x9d99cae4_msg, &TableEditorWidget::onAddButtonClicked);
    _editButton = createButton("edit", 0x2495e06b_msg, &TableEditorWidget::onEditButtonClicked);
    _removeButton = createButton("remove", 0x176e1fa1_msg, &TableEditorWidget::onRemoveButtonClicked);
    _upButton = createButton("up", 0xecf7101c_msg, &TableEditorWidget::onUpButtonClicked);
    _downButton = createButton("down", 0x26040844_msg, &TableEditorWidget::onDownButtonClicked);
    for (QToolButton *button : {_addButton, _editButton, _removeButton, _upButton, _downButton})
        buttons->addWidget(button);
    buttons->addStretch();
}

void TableEditorWidget::setColumns(const QStringList &labels)
{
    _table->setColumnCount(labels.size());
    _table->setHorizontalHeaderLabels(labels);
    updateGui();
}

int TableEditorWidget::columnCount() const
{
    return _table->columnCount();
}

int TableEditorWidget::rowCount() const
{
    return _table->rowCount();
}

void TableEditorWidget::setRowCount(int n)
{
    // After setRowCount(3) the origins are 0, 1, 2. Removing row 1 leaves 0, 2; adding a row gives
    // 0, 2, -1; moving that row up gives 0, -1, 2.
    _rowOrigins.clear();
    for (int row = 0; row < n; ++row)
        _rowOrigins.append(row);
    _table->setRowCount(n);
    updateGui();
}

void TableEditorWidget::setData(int row, int column, const QVariant &value)
{
    // takeItem passes ownership to the caller, hence the delete, which also accepts the null of a
    // cell without an item. setItem takes over the new item and deletes the one it replaces.
    if (!value.isValid())
        delete _table->takeItem(row, column);
    else
        _table->setItem(row, column, new QTableWidgetItem(value.toString()));
}

QVariant TableEditorWidget::data(int row, int column) const
{
    const QTableWidgetItem *item = _table->item(row, column);
    // An item with an empty text gives a valid, empty string, which callers can tell from a
    // placeholder's invalid value.
    return item ? QVariant(item->data(Qt::DisplayRole).toString()) : QVariant();
}

void TableEditorWidget::resizeColumnsToContents()
{
    LayoutUtil::resizeColumnsToContents(_table);
}

void TableEditorWidget::updateGui()
{
    const int row = _table->currentRow();
    _editButton->setEnabled(row != -1);
    _removeButton->setEnabled(row != -1);
    _upButton->setEnabled(row > 0);
    _downButton->setEnabled(row != -1 && row < _table->rowCount() - 1);
}

void TableEditorWidget::onAddButtonClicked()
{
    const int row = _table->rowCount();
    _table->insertRow(row);
    // Empty items make the cells of a new row empty texts instead of placeholders.
    for (int column = 0; column < _table->columnCount(); ++column)
        _table->setItem(row, column, new QTableWidgetItem());
    _rowOrigins.append(-1);
    // selectRow also makes the new row current, so the edit call below opens a cell of this row.
    _table->selectRow(row);
    updateGui();
    _table->edit(_table->currentIndex());
    emit rowInserted(row);
}

void TableEditorWidget::onEditButtonClicked()
{
    _table->edit(_table->currentIndex());
}

void TableEditorWidget::onRemoveButtonClicked()
{
    const int row = _table->currentRow();
    if (row == -1)
        return;
    _table->removeRow(row);
    // row still holds the index from before the removal, while removeRow may already have moved
    // the current cell.
    _rowOrigins.removeAt(row);
    updateGui();
    emit rowRemoved(row);
}

void TableEditorWidget::onUpButtonClicked()
{
    moveCurrentRow(-1);
}

void TableEditorWidget::onDownButtonClicked()
{
    moveCurrentRow(1);
}

void TableEditorWidget::onRowDataChanged()
{
    emit rowEdited(_table->currentRow());
}

// Swaps the row with its neighbour until it reaches the target, so the rows in between shift by
// one the other way. With rows A B C D, current row 0 and delta 2, the result is B C A D, the same
// order that _rowOrigins.move(0, 2) produces.
void TableEditorWidget::moveCurrentRow(int delta)
{
    const int from = _table->currentRow();
    const int to = from + delta;
    if (delta == 0 || from == -1 || to < 0 || to >= _table->rowCount())
        return;
    const int step = delta < 0 ? -1 : 1;
    for (int row = from; row != to; row += step) {
        for (int column = 0; column < _table->columnCount(); ++column) {
            // Both items are taken out before either is set, as setItem deletes an item still in
            // its cell. A null item travels the same way, so placeholders move with their row.
            QTableWidgetItem *here = _table->takeItem(row, column);
            QTableWidgetItem *there = _table->takeItem(row + step, column);
            _table->setItem(row, column, there);
            _table->setItem(row + step, column, here);
        }
    }
    _rowOrigins.move(from, to);
    // Swapping items leaves the selection and the current index at their old positions, so both
    // are moved here.
    QItemSelectionModel *selection = _table->selectionModel();
    selection->select(ItemSelectionUtil::adjusted(selection->selection(), delta, 0, delta, 0),
                      QItemSelectionModel::ClearAndSelect);
    // NoUpdate keeps the selection that was just set.
    selection->setCurrentIndex(_table->model()->index(to, _table->currentColumn()), QItemSelectionModel::NoUpdate);
    updateGui();
    emit rowMoved(from, to);
}
