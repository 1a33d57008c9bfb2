/*
 * Connects a multi-field tag editor to the operation queue. Selections flow in through
 * setSelection(), which hands them to each of the inner editors, and finished edits flow back
 * through onEditingFinished(), which turns them into queued changes.
 */
#include "app/mainwindow/MultiTagEditorDockWidget.h"

#include "app/model/OperationQueue.h"
#include "app/widgets/MultiTagEditorWidget.h"
#include "app/widgets/TagEditorWidget.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "tagutil/TagItemCategory.h"

// The queue is kept as a plain pointer and used on each finished edit, so it must outlive the
// dock's editing.
MultiTagEditorDockWidget::MultiTagEditorDockWidget(OperationQueue *queue, QWidget *parent)
    : AppDockWidget(parent), _operationQueue(queue), _multiTagEditorWidget(nullptr)
{
    setWindowTitle(UiString(0xeb403899_msg).toString(true));
    setMinimumSize(100, 38);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    setIcon(IconProvider::icon("editTag"));
    setObjectName(QString::fromLatin1(metaObject()->className()));

    _multiTagEditorWidget = new MultiTagEditorWidget(this);
    setWidget(_multiTagEditorWidget);
    _multiTagEditorWidget->addCategory(TagItemCategory::BasicTags);
    _multiTagEditorWidget->addCategory(TagItemCategory::SupplementaryTags);
    connect(_multiTagEditorWidget, &MultiTagEditorWidget::editingFinished, this,
            &MultiTagEditorDockWidget::onEditingFinished);
}

// Gives the same selection to each editor in the map, addressing it by its key.
void MultiTagEditorDockWidget::setSelection(const AudioFileSelection &selection)
{
    const auto &editors = _multiTagEditorWidget->tagEditorWidgets();
    for (auto it = editors.cbegin(); it != editors.cend(); ++it)
        _multiTagEditorWidget->setSelection(it.key(), selection);
}

// The target cells are taken from the editor that finished, not from a selection remembered by the
// dock, so the edit goes to the cells that editor holds.
void MultiTagEditorDockWidget::onEditingFinished(TagEditorWidget *editor)
{
    editor->applyPendingChanges(AudioFileSelection(editor->selection()), _operationQueue);
}
