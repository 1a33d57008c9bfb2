/*
 * Passes modal calls on to four replaceable function objects, which start out as thin wrappers
 * around Qt. The hooks are static, so a replaced one serves every caller in the process until
 * another is set. The setters swap in the new hook and hand back the old one, turning an empty
 * hook into the default so that the forwarding functions can call without a check.
 */
#include "guiutil/ModalUtil.h"

#include <QColor>
#include <QDialog>
#include <QDrag>

namespace {

int defaultExec(QDialog *dialog, unsigned int /*messageId*/)
{
    // A null dialog counts as rejected, so callers take their cancel path.
    return dialog ? dialog->exec() : int(QDialog::Rejected);
}

// The id is dropped here, as Qt's message box has no use for it; it matters only to hooks that
// replace this one.
QMessageBox::StandardButton defaultQuestion(QWidget *parent, const QString &title, unsigned int /*messageId*/,
                                            const QString &text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton)
{
    return QMessageBox::question(parent, title, text, buttons, defaultButton);
}

QColor defaultColor(const QColor &initial, QWidget *parent, unsigned int /*messageId*/, const QString &title,
                    QColorDialog::ColorDialogOptions options)
{
    return QColorDialog::getColor(initial, parent, title, options);
}

Qt::DropAction defaultDrag(QDrag *drag, Qt::DropActions supportedActions, Qt::DropAction defaultAction)
{
    return drag ? drag->exec(supportedActions, defaultAction) : Qt::IgnoreAction;
}

} // namespace

// These are set during static initialisation. A modal call from another file's static constructor
// could come before it and find an empty hook, which throws std::bad_function_call.
ModalUtil::ExecHook ModalUtil::_execHook = defaultExec;
ModalUtil::QuestionHook ModalUtil::_questionHook = defaultQuestion;
ModalUtil::ColorHook ModalUtil::_colorHook = defaultColor;
ModalUtil::DragHook ModalUtil::_dragHook = defaultDrag;

int ModalUtil::exec(QDialog *dialog, unsigned int messageId)
{
    return _execHook(dialog, messageId);
}

QMessageBox::StandardButton ModalUtil::question(QWidget *parent, const QString &title, unsigned int messageId,
                                                const QString &text, QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton)
{
    return _questionHook(parent, title, messageId, text, buttons, defaultButton);
}

void ModalUtil::information(QWidget *parent, const QString &title, unsigned int messageId, const QString &text)
{
    // The box lives on the stack, so a hook must not keep the pointer after it returns. The result
    // is dropped, as OK is the only button.
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    _execHook(&box, messageId);
}

QColor ModalUtil::getColor(const QColor &initial, QWidget *parent, unsigned int messageId, const QString &title,
                           QColorDialog::ColorDialogOptions options)
{
    return _colorHook(initial, parent, messageId, title, options);
}

ModalUtil::ExecHook ModalUtil::setExecHook(ExecHook hook)
{
    // The move leaves _execHook in an unspecified state, so the next line must assign it. Nested
    // replacements have to be put back in reverse order, or an inner hook ends up installed again.
    ExecHook previous = std::move(_execHook);
    _execHook = hook ? std::move(hook) : ExecHook(defaultExec);
    return previous;
}

ModalUtil::QuestionHook ModalUtil::setQuestionHook(QuestionHook hook)
{
    QuestionHook previous = std::move(_questionHook);
    _questionHook = hook ? std::move(hook) : QuestionHook(defaultQuestion);
    return previous;
}

ModalUtil::ColorHook ModalUtil::setColorHook(ColorHook hook)
{
    ColorHook previous = std::move(_colorHook);
    _colorHook = hook ? std::move(hook) : ColorHook(defaultColor);
    return previous;
}

Qt::DropAction ModalUtil::execDrag(QDrag *drag, Qt::DropActions supportedActions, Qt::DropAction defaultAction)
{
    return _dragHook(drag, supportedActions, defaultAction);
}

ModalUtil::DragHook ModalUtil::setDragHook(DragHook hook)
{
    DragHook previous = std::move(_dragHook);
    _dragHook = hook ? std::move(hook) : DragHook(defaultDrag);
    return previous;
}
