/*
 * Hosts one tag editor, chosen by item type through the editor factories, inside a framed stack.
 * Selections are passed down to the editor, and its finished edits are put on the operation queue.
 * The editor pointer stays null if no editor could be made.
 */
#include "app/mainwindow/TagEditorDockWidget.h"

#include "app/model/OperationQueue.h"
#include "app/widgets/TagEditorWidget.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"

#include <QStackedWidget>

TagEditorDockWidget::TagEditorDockWidget(TagItemType itemType, OperationQueue *queue, QWidget *parent)
    : AppDockWidget(parent), _operationQueue(queue)
{
    setWindowTitle(UiString::capitalized(toUiString(itemType)));
    setMinimumSize(100, 38);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    setIcon(IconProvider::icon(itemType == TagItemType::Artwork ? "image" : "edit"));
    // The fixed vertical policy holds the dock at the height its size hint asks for, while the
    // width may still change.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setObjectName(QString::fromLatin1(metaObject()->className()));


    // The stack is installed before the factory lookup, so the early returns below leave an empty
    // frame instead of a dock without a widget.
    auto *stack = new QStackedWidget(this);
    setWidget(stack);
    stack->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

    const TagEditorWidget::AbstractFactory *factory = TagEditorWidget::findFactory(itemType);
    if (!factory)
        return;
    const TagEditorType editorType = factory->dockPanelSupported ? TagEditorType::DockPanel : TagEditorType::SingleItem;
    _tagEditorWidget = factory->create(itemType, editorType, this);
    if (!_tagEditorWidget)
        return;
    // The editor is set up before the signal is connected, so nothing it might emit during setup
    // reaches the queue.
    _tagEditorWidget->setupEditor();
    stack->addWidget(_tagEditorWidget);
    connect(_tagEditorWidget, &TagEditorWidget::editingFinished, this, &TagEditorDockWidget::onEditingFinished);
}

// Does nothing when the constructor ended without an editor.
void TagEditorDockWidget::setSelection(const AudioFileSelection &selection)
{
    if (_tagEditorWidget)
        _tagEditorWidget->setSelection(selection, -1, -1);
}

// Uses the selection held by the editor itself, so the change is applied to the cells being
// edited.
void TagEditorDockWidget::onEditingFinished(TagEditorWidget *editor)
{
    editor->applyPendingChanges(AudioFileSelection(editor->selection()), _operationQueue);
}
