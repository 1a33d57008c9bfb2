#pragma once

#include "app/mainwindow/AppDockWidget.h"

class AudioFileSelection;
class MultiTagEditorWidget;
class OperationQueue;
class TagEditorWidget;

// The "tag editor" dock: the basic and the supplementary tags of the selected cells in a
// multi-field editor. Every finished edit of one of its editors becomes one undoable update on
// the queue. GUI thread only.
class MultiTagEditorDockWidget : public AppDockWidget
{
    Q_OBJECT

public:
    MultiTagEditorDockWidget(OperationQueue *queue, QWidget *parent);

    void setSelection(const AudioFileSelection &selection);
    MultiTagEditorWidget *multiTagEditorWidget() const { return _multiTagEditorWidget; }

    // Lets the view menu's check mark follow the dock.

private slots:
    void onEditingFinished(TagEditorWidget *editor);

private:
    OperationQueue *_operationQueue;
    MultiTagEditorWidget *_multiTagEditorWidget;
};
