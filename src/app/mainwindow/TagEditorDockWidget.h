#pragma once

#include "app/mainwindow/AppDockWidget.h"
#include "tagutil/TagItemType.h"

class AudioFileSelection;
class OperationQueue;
class TagEditorWidget;

// A dock with the one tag editor of a single item type over the selected cells, in its dock panel
// form when the type's editor has one. Every finished edit becomes one undoable update on the
// queue. GUI thread only.
class TagEditorDockWidget : public AppDockWidget
{
    Q_OBJECT

public:
    // The item type must have an editor factory.
    TagEditorDockWidget(TagItemType itemType, OperationQueue *queue, QWidget *parent);

    void setSelection(const AudioFileSelection &selection);
    TagEditorWidget *tagEditorWidget() const { return _tagEditorWidget; }

    // Lets the view menu's check mark follow the dock.

private slots:
    void onEditingFinished(TagEditorWidget *editor);

private:
    OperationQueue *_operationQueue;
    TagEditorWidget *_tagEditorWidget = nullptr;
};
