#include "app/widgets/TagEditorWidgetEventFilter.h"

#include "app/widgets/TagEditorWidget.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "guiutil/LayoutUtil.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QScrollBar>

TagEditorWidgetEventFilter *TagEditorWidgetEventFilter::instance()
{
    // Never deleted: the application may deliver events up to its very end.
    static TagEditorWidgetEventFilter *const filter = new TagEditorWidgetEventFilter;
    return filter;
}

TagEditorWidgetEventFilter::TagEditorWidgetEventFilter() : QObject(nullptr)
{
}

void TagEditorWidgetEventFilter::setEnabled(bool enabled)
{
    if (enabled == _enabled || !qApp)
        return;
    _enabled = enabled;
    if (enabled)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void TagEditorWidgetEventFilter::setEditSelectionAction(QAction *action)
{
    _editSelectionAction = action;
}

QAction *TagEditorWidgetEventFilter::editSelectionAction() const
{
    return _editSelectionAction;
}

void TagEditorWidgetEventFilter::finishEditing()
{
    if (!_currentEditor)
        return;
    QPointer<TagEditorWidget> editor = _currentEditor;
    releaseCurrentEditor();
    // Focus left inside would let the user type on without a current editor, and the next click
    // elsewhere would then finish nothing.
    QWidget *focus = QApplication::focusWidget();
    if (focus && LayoutUtil::isAncestorOf(editor, focus))
        focus->clearFocus();
    if (editor) {
        QEvent finished(TagEditorWidget::eventTypeEditingFinished());
        QCoreApplication::sendEvent(editor, &finished);
    }
}

bool TagEditorWidgetEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    const QEvent::Type type = event->type();

    // The key of "edit selected tags" reaches the focused control of the current editor (Return
    // finishes a line there) instead of running the command.
    if (type == QEvent::ShortcutOverride && _currentEditor && _editSelectionAction) {
        const auto *keyEvent = static_cast<QKeyEvent *>(event);
        if (QKeySequence(keyEvent->key()) == _editSelectionAction->shortcut()
            && TagEditorWidget::parentTagEditorWidget(widget) == _currentEditor) {
            event->accept();
            return true;
        }
    }

    if (type == QEvent::MouseButtonPress || type == QEvent::FocusIn || type == QEvent::TouchBegin) {
        if (widget == _currentEditor)
            return true;
        // Scrolling never changes the current editor. A click on a scroll bar gives the focus to
        // its scroll area first, so focus that a click gives is left to the press that follows
        // it: the widget clicked decides.
        const bool clickFocus =
            type == QEvent::FocusIn && static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason;
        if (!clickFocus && !qobject_cast<QScrollBar *>(widget)) {
            TagEditorWidget *newEditor = TagEditorWidget::parentTagEditorWidget(widget);
            TagEditorWidget *oldEditor = _currentEditor;
            if (newEditor != oldEditor) {
                if (oldEditor) {
                    releaseCurrentEditor();
                    QCoreApplication::postEvent(oldEditor, new QEvent(TagEditorWidget::eventTypeEditingFinished()));
                    QWidget *focus = QApplication::focusWidget();
                    if (focus && LayoutUtil::isAncestorOf(oldEditor, focus))
                        focus->clearFocus();
                }
                if (newEditor) {
                    _currentEditor = newEditor;
                    QCoreApplication::postEvent(newEditor, new QEvent(TagEditorWidget::eventTypeEditingStarted()));
                    connect(newEditor, &QObject::destroyed, this, &TagEditorWidgetEventFilter::onCurrentEditorDeleted);
                }
            }
        }
    }

    // Tab in a table cell goes to the cell editor itself, where the table's delegate sees it and
    // moves on to the neighbouring cell.
    if (type == QEvent::KeyPress && _currentEditor && _currentEditor->editorType() == TagEditorType::TableCell
        && widget != _currentEditor) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            if (QWidget *focus = _currentEditor->focusWidget())
                focus->clearFocus();
            QCoreApplication::sendEvent(_currentEditor, event);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TagEditorWidgetEventFilter::onCurrentEditorDeleted(QObject *object)
{
    if (object != _currentEditor) {
        Logger::error(0x08f27fa5_msg);
        return;
    }
    _currentEditor = nullptr;
}

void TagEditorWidgetEventFilter::releaseCurrentEditor()
{
    if (_currentEditor)
        disconnect(_currentEditor, &QObject::destroyed, this, &TagEditorWidgetEventFilter::onCurrentEditorDeleted);
    _currentEditor = nullptr;
}
