#include "app/mainwindow/MultiTagEditorDockWidget.h"

#include "app/mainwindow/AppMainWindow.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/OperationQueue.h"
#include "app/widgets/MultiTagEditorWidget.h"
#include "app/widgets/TagEditorWidget.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ActionTree.h"
#include "guiutil/IconProvider.h"
#include "tagutil/TagItemCategory.h"

MultiTagEditorDockWidget::MultiTagEditorDockWidget(OperationQueue *queue, QWidget *parent)
    : ExtDockWidget(parent), _operationQueue(queue), _multiTagEditorWidget(nullptr)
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
    // A tab brought to the front or sent behind changes whether the user sees the dock.
    connect(this, &QDockWidget::visibilityChanged, this, [this] {
        if (auto *window = qobject_cast<AppMainWindow *>(parentWidget())) {
            if (ActionTree *tree = window->actionTree())
                tree->updateActions();
        }
    });
}

void MultiTagEditorDockWidget::setSelection(const AudioFileSelection &selection)
{
    const auto &editors = _multiTagEditorWidget->tagEditorWidgets();
    for (auto it = editors.cbegin(); it != editors.cend(); ++it)
        _multiTagEditorWidget->setSelection(it.key(), selection);
}

void MultiTagEditorDockWidget::setVisible(bool visible)
{
    ExtDockWidget::setVisible(visible);
    // The window's own dock: the window is its parent from construction on. During the window's
    // build the action tree may not exist yet.
    if (auto *window = qobject_cast<AppMainWindow *>(parentWidget())) {
        if (ActionTree *tree = window->actionTree())
            tree->updateActions();
    }
}

void MultiTagEditorDockWidget::onEditingFinished(TagEditorWidget *editor)
{
    QObject temporaryParent;
    if (!editor->hasPendingChanges())
        return;
    auto *operation = new ModelUpdateOperation(AudioFileSelection(editor->selection()), &temporaryParent);
    editor->accept(operation);
    _operationQueue->apply(operation);
}
