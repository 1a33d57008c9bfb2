#pragma once

#include "app/script/BasicNamingPattern.h"

#include <QIcon>
#include <QList>
#include <QWidget>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QToolButton;

// Edits one naming pattern as one row per level in a grid: an indented row with an optional line
// icon, the subclass's controls, and an add (first row) or remove (later rows) button. Owners may
// put rows of their own in between (a root folder row). The subclass fills each row and converts
// between rows and pattern; owners listen to patternChanged() and read pattern() again.
class PatternEditorWidget : public QWidget
{
    Q_OBJECT

public:
    // One row of the grid.
    struct EditorLine
    {
        int gridRow = -1;
        // A row holding an owner's widget instead of pattern controls.
        bool isWidgetRow = false;
        QHBoxLayout *contentLayout = nullptr;
        QSpacerItem *indentationSpacer = nullptr;
        QLabel *iconLabel = nullptr;
        QHBoxLayout *buttonLayout = nullptr;
    };

    PatternEditorWidget(bool multiRow, QWidget *parent = nullptr);
    ~PatternEditorWidget() override;

    // Appends an editor row; null when a single-row editor has its row already. The result is the
    // control that should take the focus.
    QWidget *addRow();
    void addWidgetRow(QWidget *widget, const QList<QToolButton *> &buttons);
    // Rows are counted with widget rows.
    void removeRow(int index);
    // Replaces every editor row by at least one new row.
    void setRowCount(int count);

    void setIndentation(int pixels);
    void setLineIcon(const QIcon &icon);
    void updateGui();

    bool isMultiRow() const { return _multiRow; }
    int indentation() const { return _indentation; }
    const QList<EditorLine *> &rows() const { return _rows; }
    int editorRowCount() const;

    virtual BasicNamingPattern pattern() const = 0;
    virtual void setPattern(const BasicNamingPattern &pattern) = 0;

signals:
    void patternChanged();

protected:
    // Whether the user may add a row now; a subclass that says no shows its hint.
    virtual bool canAddRow() const = 0;
    // Fills a new row; it is counted among the rows only after this returns.
    virtual QWidget *onRowAdded(QHBoxLayout *contentLayout, QHBoxLayout *buttonLayout) = 0;
    // The editor row with this index (widget rows not counted) is about to go.
    virtual void onRowRemoved(int editorRowIndex) = 0;

    EditorLine *createEditorLine(bool widgetRow);

private slots:
    void onAddButtonClicked();
    void onRemoveButtonClicked();

private:
    QGridLayout *_layout;
    QList<EditorLine *> _rows;
    const bool _multiRow;
    int _indentation = 0;
    QIcon _lineIcon;
};
