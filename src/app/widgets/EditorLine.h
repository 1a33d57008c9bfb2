#pragma once

#include <QList>

class QBoxLayout;
class QLabel;
class QToolButton;
class QWidget;

// One line of a line tag editor: the control that edits the value of one index and the column
// of buttons beside it. The widgets belong to the editor's widget tree; the record only refers to
// them.
struct EditorLine
{
    QWidget *editorWidget = nullptr;   // column 0 of the editor's grid
    QBoxLayout *controlLayout = nullptr; // the button column, column 1 of the same row
    QToolButton *editButton = nullptr;
    QToolButton *undoButton = nullptr;
    QToolButton *detailButton = nullptr; // none in a table cell
    QToolButton *removeButton = nullptr; // every line but the first of an editor of all items
    QList<QWidget *> customButtons;      // the typed editor's own buttons
    QLabel *placeholderLabel = nullptr;  // keeps the column's width when every button is hidden
    bool isEmpty = true;                 // the control's emptiness as prepareUpdateData read it
};
