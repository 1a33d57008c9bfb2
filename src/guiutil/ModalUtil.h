#pragma once

#include <QColorDialog>
#include <QMessageBox>

#include <functional>

class QColor;
class QDialog;
class QDrag;
class QString;
class QWidget;

// The one road to modal dialogs, so that tests can answer them without blocking on a nested event
// loop. Every modal run in the program goes through these functions instead of calling Qt:
//
//     const int result = ModalUtil::exec(dialog, titleId);                  // not dialog->exec()
//     if (ModalUtil::question(this, windowTitle(), textId, text)              // not QMessageBox::question
//         == QMessageBox::Yes) ...
//     const QColor color = ModalUtil::getColor(initial, this, titleId, title); // not QColorDialog::getColor
//     ModalUtil::execDrag(drag, Qt::CopyAction);                              // not drag->exec()
//
// The message id names the dialog for tests: for a question or a colour dialog the id of its text
// or title; for exec() the id of the dialog's title or main text (0 when it has none; the class
// name then tells dialogs apart). The ids are not shown to users.
//
// Each function hands its call to a hook. The default hooks call Qt (QDialog::exec,
// QMessageBox::question, QColorDialog::getColor, QDrag::exec). A test installs its own hooks (see
// tests/support/ModalAnswerer.h) that answer from a queue and fail on a dialog nobody expected.
// Installing a hook returns the one it replaces, so that it can be put back; an empty hook
// restores the default. GUI thread only.
class ModalUtil
{
public:
    ModalUtil() = delete;

    using ExecHook = std::function<int(QDialog *dialog, unsigned int messageId)>;
    using QuestionHook = std::function<QMessageBox::StandardButton(
        QWidget *parent, const QString &title, unsigned int messageId, const QString &text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)>;
    using ColorHook = std::function<QColor(const QColor &initial, QWidget *parent, unsigned int messageId,
                                           const QString &title, QColorDialog::ColorDialogOptions options)>;
    using DragHook = std::function<Qt::DropAction(QDrag *drag, Qt::DropActions supportedActions,
                                                  Qt::DropAction defaultAction)>;

    // Runs the dialog modally and returns its result (QDialog::Accepted, QDialog::Rejected or the
    // value given to QDialog::done). The caller keeps the dialog and deletes it afterwards.
    static int exec(QDialog *dialog, unsigned int messageId);

    // Asks a question with a message box; the answer is the button clicked (Escape gives the
    // escape button, as QMessageBox::question does).
    static QMessageBox::StandardButton question(
        QWidget *parent, const QString &title, unsigned int messageId, const QString &text,
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // Shows an information box with an OK button, run through the exec hook (the box is a
    // QMessageBox named by messageId).
    static void information(QWidget *parent, const QString &title, unsigned int messageId, const QString &text);

    // Lets the user pick a colour; an invalid colour when the user cancels.
    static QColor getColor(const QColor &initial, QWidget *parent, unsigned int messageId, const QString &title,
                           QColorDialog::ColorDialogOptions options = QColorDialog::ColorDialogOptions());

    // Runs a drag and drop, which blocks in its own event loop until the drop; returns the action
    // the target took (Qt::IgnoreAction when nothing took it). The caller keeps the drag and
    // deletes it afterwards (deleteLater: Qt may still refer to it while the loop winds down).
    static Qt::DropAction execDrag(QDrag *drag, Qt::DropActions supportedActions,
                                   Qt::DropAction defaultAction = Qt::IgnoreAction);

    static ExecHook setExecHook(ExecHook hook);
    static QuestionHook setQuestionHook(QuestionHook hook);
    static ColorHook setColorHook(ColorHook hook);
    static DragHook setDragHook(DragHook hook);

    static ExecHook _execHook;
    static QuestionHook _questionHook;
    static ColorHook _colorHook;
    static DragHook _dragHook;
};
