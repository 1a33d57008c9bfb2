/*
 * Paints cells that have no item in the table's disabled colours with a fixed text, and filters
 * what their editors write back. Both methods ask the table for the cell's item and take null as
 * the placeholder state.
 */
#include "guiutil/TableEditorDelegate.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

#include <QLineEdit>
#include <QTableWidget>

TableEditorDelegate::TableEditorDelegate(QTableWidget *table) : ExtItemDelegate(table), _table(table) {}

void TableEditorDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base fills the option from the index first; run later, it could overwrite the
    // placeholder's values.
    ExtItemDelegate::initStyleOption(option, index);
    if (_table->item(index.row(), index.column()))
        return;
    const QPalette &palette = _table->palette();
    option->palette.setBrush(QPalette::Text, palette.brush(QPalette::Disabled, QPalette::Text));
    option->backgroundBrush = palette.brush(QPalette::Disabled, QPalette::Base);
    // The style draws the text only with this flag, which QStyledItemDelegate sets only for a
    // valid display value.
    option->features |= QStyleOptionViewItem::HasDisplay;
    option->text = UiString(0x815e0964_msg).toString(true);
}

void TableEditorDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // An editor opened and closed on a placeholder leaves it a placeholder.
    if (!_table->item(index.row(), index.column())) {
        const auto *lineEdit = qobject_cast<const QLineEdit *>(editor);
        if (lineEdit && lineEdit->text().isEmpty())
            return;
    }
    // For a cell without an item this write makes the table's model create one, which ends the
    // placeholder state.
    QStyledItemDelegate::setModelData(editor, model, index);
}
