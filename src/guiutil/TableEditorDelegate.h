#pragma once

#include "guiutil/ExtItemDelegate.h"

class QTableWidget;

// Draws a cell without an item (the rows stand for several files whose values differ) as a greyed
// placeholder, and keeps it so when its editor is closed empty.
class TableEditorDelegate : public ExtItemDelegate
{
    Q_OBJECT

public:
    // The table becomes the delegate's parent.
    explicit TableEditorDelegate(QTableWidget *table);

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QTableWidget *_table;
};
