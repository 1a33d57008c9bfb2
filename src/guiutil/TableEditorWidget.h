#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class ExtTableWidget;
class QToolButton;

// An editable table of text cells with add, edit, remove, up and down buttons. It remembers for
// every row the row it had when the rows were last set (rowOrigins), so that a caller can map the
// edited rows back to its records. A cell without an item has no common value: it shows a greyed
// placeholder. GUI thread only.
class TableEditorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TableEditorWidget(QWidget *parent = nullptr);

    void setColumns(const QStringList &labels);
    int columnCount() const;
    int rowCount() const;
    // n empty rows (placeholders) of origins 0 to n - 1.
    void setRowCount(int n);
    // An invalid value makes the cell a placeholder; any other value is shown as its text.
    void setData(int row, int column, const QVariant &value);
    // The cell's text as a string; invalid for a placeholder.
    QVariant data(int row, int column) const;
    void resizeColumnsToContents();
    // Moves the current row by delta rows; nothing when the target lies outside the table.
    void moveCurrentRow(int delta);

    // For each row in order the row it had at the last setRowCount; -1 for an added row.
    const QList<int> &rowOrigins() const { return _rowOrigins; }

    ExtTableWidget *table() const { return _table; }
    QToolButton *addButton() const { return _addButton; }
    QToolButton *editButton() const { return _editButton; }
    QToolButton *removeButton() const { return _removeButton; }
    QToolButton *upButton() const { return _upButton; }
    QToolButton *downButton() const { return _downButton; }

signals:
    void rowInserted(int index);
    void rowEdited(int index);
    void rowRemoved(int index);
    void rowMoved(int from, int to);

public slots:
    void onAddButtonClicked();
    void onEditButtonClicked();
    void onRemoveButtonClicked();
    void onUpButtonClicked();
    void onDownButtonClicked();
    void updateGui();
    void onRowDataChanged();

private:
    void createGui();
    QToolButton *createButton(const char *icon, unsigned int toolTipId, void (TableEditorWidget::*slot)());

    ExtTableWidget *_table = nullptr;
    QToolButton *_addButton = nullptr;
    QToolButton *_editButton = nullptr;
    QToolButton *_removeButton = nullptr;
    QToolButton *_upButton = nullptr;
    QToolButton *_downButton = nullptr;
    QList<int> _rowOrigins;
};
