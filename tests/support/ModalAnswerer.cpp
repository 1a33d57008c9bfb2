/*
 * Answers the program's modal dialogs, questions, colour choices and drags from a queue that the
 * test fills beforehand, so that no test blocks on user input. The constructor puts hooks into
 * ModalUtil; each hook asks takeAnswer for the next queued answer, and the destructor puts the
 * former hooks back and reports answers left over. A request that does not fit is reported through
 * a replaceable failure handler and then gets a declining result, so the program's code can run
 * on.
 */
#include "support/ModalAnswerer.h"

#include <QDialog>
#include <QtTest/QtTest>

namespace TestSupport {

namespace {

const char *kindName(ModalAnswerer::Kind kind)
{
    switch (kind) {
    case ModalAnswerer::Exec:
        return "exec";
    case ModalAnswerer::Question:
        return "question";
    case ModalAnswerer::Color:
        return "colour dialog";
    case ModalAnswerer::Drag:
        return "drag";
    }
    return "?";
}

// Message ids are shown as eight hexadecimal digits: an exec of class QDialog with id 42 reads
// "exec QDialog (id 0000002a)".
QString describe(ModalAnswerer::Kind kind, const QString &className, unsigned int messageId, const QString &text)
{
    QString description = QStringLiteral("%1 %2 (id %3)")
                              .arg(QLatin1String(kindName(kind)), className)
                              .arg(messageId, 8, 16, QLatin1Char('0'));
    if (!text.isEmpty())
        description += QStringLiteral(" \"%1\"").arg(text);
    return description;
}

void failTest(const QString &message)
{
    QTest::qFail(qPrintable(message), __FILE__, __LINE__);
}

// The handler is shared by all instances and by the guard; keeping it in a function makes sure it
// is initialised at first use.
ModalAnswerer::FailureHandler &failureHandler()
{
    static ModalAnswerer::FailureHandler handler = failTest;
    return handler;
}

void failUnexpected(ModalAnswerer::Kind kind, const QString &className, unsigned int messageId, const QString &text)
{
    failureHandler()(QStringLiteral("Unexpected modal %1").arg(describe(kind, className, messageId, text)));
}

// Picks the least committing button on offer: Yes and No give No, and with Cancel added it gives
// Cancel. Ok alone gives NoButton, as none of the three is there.
QMessageBox::StandardButton escapeAnswer(QMessageBox::StandardButtons buttons)
{
    for (QMessageBox::StandardButton button : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Abort}) {
        if (buttons.testFlag(button))
            return button;
    }
    return QMessageBox::NoButton;
}

QString classOf(const QDialog *dialog)
{
    return dialog ? QString::fromLatin1(dialog->metaObject()->className()) : QStringLiteral("(null)");
}

} // namespace

// The hooks capture this object, so they must not outlive it. When instances are nested, they have
// to end in reverse order, since each one puts back the hooks it found.
ModalAnswerer::ModalAnswerer()
{
    _previousExec = ModalUtil::setExecHook([this](QDialog *dialog, unsigned int messageId) {
        const Call call{Exec, classOf(dialog), messageId, QString(), QString()};
        Answer answer;
        if (!dialog || !takeAnswer(call, &answer))
            return int(QDialog::Rejected);
        // inherits also accepts subclasses of the named class. On a mismatch the answer has
        // already been taken from the queue, so it is not reported a second time as left over.
        if (!dialog->inherits(qPrintable(answer.className))) {
            _unexpected = true;
            failUnexpected(Exec, call.className, messageId, QStringLiteral("instead of ") + answer.className);
            return int(QDialog::Rejected);
        }
        // Without a function the fixed result is returned and the dialog is never shown.
        if (!answer.exec)
            return answer.result;
        // The dialog is shown without an event loop of its own, so that the function can work with
        // visible widgets; what it returns stands for the result of exec.
        dialog->show();
        const int result = answer.exec(dialog);
        dialog->hide();
        // Keeps dialog->result() in line with the returned value for code that asks the dialog
        // later.
        dialog->setResult(result);
        return result;
    });
    _previousQuestion = ModalUtil::setQuestionHook(
        [this](QWidget *, const QString &title, unsigned int messageId, const QString &text,
               QMessageBox::StandardButtons buttons, QMessageBox::StandardButton) {
            Answer answer;
            if (!takeAnswer(Call{Question, QString(), messageId, title, text}, &answer))
                return escapeAnswer(buttons);
            // A question has no dialog object here, so the function gets null; the wrapper made in
            // answerQuestion ignores its argument.
            return static_cast<QMessageBox::StandardButton>(answer.exec ? answer.exec(nullptr) : answer.result);
        });
    _previousColor = ModalUtil::setColorHook(
        [this](const QColor &, QWidget *, unsigned int messageId, const QString &title,
               QColorDialog::ColorDialogOptions) {
            Answer answer;
            if (!takeAnswer(Call{Color, QString(), messageId, title, QString()}, &answer))
                return QColor();
            return answer.color;
        });
    _previousDrag = ModalUtil::setDragHook([this](QDrag *drag, Qt::DropActions, Qt::DropAction) {
        Answer answer;
        // A null drag is ignored without using up an answer, while an answer with an empty
        // function is used up and also ends in IgnoreAction.
        if (!drag || !takeAnswer(Call{Drag, QString(), 0, QString(), QString()}, &answer) || !answer.drag)
            return Qt::IgnoreAction;
        return answer.drag(drag);
    });
}

ModalAnswerer::~ModalAnswerer()
{
    // The hooks are restored before leftovers are reported, so a failure handler already runs with
    // the former hooks in place.
    ModalUtil::setExecHook(std::move(_previousExec));
    ModalUtil::setQuestionHook(std::move(_previousQuestion));
    ModalUtil::setColorHook(std::move(_previousColor));
    ModalUtil::setDragHook(std::move(_previousDrag));
    if (!_answers.isEmpty()) {
        QStringList left;
        for (const Answer &answer : qAsConst(_answers))
            left.append(describe(answer.kind, answer.className, answer.messageId, QString()));
        failureHandler()(QStringLiteral("Modal answers never asked for: %1").arg(left.join(QStringLiteral("; "))));
    }
}

void ModalAnswerer::answerExec(const char *className, unsigned int messageId, int result)
{
    _answers.append(Answer{Exec, QString::fromLatin1(className), messageId, {}, {}, result, QColor()});
}

void ModalAnswerer::answerExec(const char *className, unsigned int messageId, std::function<int(QDialog *)> answer)
{
    _answers.append(Answer{Exec, QString::fromLatin1(className), messageId, std::move(answer), {}, 0, QColor()});
}

void ModalAnswerer::answerQuestion(unsigned int messageId, QMessageBox::StandardButton answer)
{
    _answers.append(Answer{Question, QString(), messageId, {}, {}, int(answer), QColor()});
}

void ModalAnswerer::answerQuestion(unsigned int messageId, std::function<QMessageBox::StandardButton()> answer)
{
    // Wrapped to fit the function type used for dialogs, so that one field of Answer serves both
    // kinds; the button travels as an int and is cast back in the question hook.
    _answers.append(Answer{Question, QString(), messageId, [answer](QDialog *) { return int(answer()); }, {}, 0,
                           QColor()});
}

void ModalAnswerer::answerColor(unsigned int messageId, const QColor &color)
{
    _answers.append(Answer{Color, QString(), messageId, {}, {}, 0, color});
}

void ModalAnswerer::answerDrag(std::function<Qt::DropAction(QDrag *)> answer)
{
    _answers.append(Answer{Drag, QString(), 0, {}, std::move(answer), 0, QColor()});
}

// Answers are matched strictly in order: only the first in the queue is compared, by kind and
// message id. If it does not fit, it stays there and can still serve a later request. For example,
// with answers for ids 1 and 2 queued, a request for 2 fails and a following request for 1
// succeeds.
bool ModalAnswerer::takeAnswer(const Call &call, Answer *answer)
{
    // Recorded before the check, so the list of calls also holds the unexpected ones.
    _calls.append(call);
    if (_answers.isEmpty() || _answers.first().kind != call.kind || _answers.first().messageId != call.messageId) {
        _unexpected = true;
        failUnexpected(call.kind, call.className, call.messageId, call.text.isEmpty() ? call.title : call.text);
        return false;
    }
    *answer = _answers.takeFirst();
    return true;
}

// Returns the former handler so that a caller can put it back. An empty handler selects the
// default, which fails the current test, so there is always something to call.
ModalAnswerer::FailureHandler ModalAnswerer::setFailureHandler(FailureHandler handler)
{
    FailureHandler previous = std::move(failureHandler());
    failureHandler() = handler ? std::move(handler) : FailureHandler(failTest);
    return previous;
}

// Makes any modal request fail while no ModalAnswerer exists. These hooks capture nothing and can
// therefore stay for the rest of the run; an instance made later replaces them and restores them
// at its end. Called during the life of an instance, it would take over that instance's hooks.
void ModalAnswerer::installGuard()
{
    ModalUtil::setExecHook([](QDialog *dialog, unsigned int messageId) {
        failUnexpected(Exec, classOf(dialog), messageId, QString());
        return int(QDialog::Rejected);
    });
    ModalUtil::setQuestionHook([](QWidget *, const QString &, unsigned int messageId, const QString &text,
                                  QMessageBox::StandardButtons buttons, QMessageBox::StandardButton) {
        failUnexpected(Question, QString(), messageId, text);
        // The same declining results as in the instance hooks, so the program continues as if the
        // user had backed out.
        return escapeAnswer(buttons);
    });
    ModalUtil::setColorHook([](const QColor &, QWidget *, unsigned int messageId, const QString &title,
                               QColorDialog::ColorDialogOptions) {
        failUnexpected(Color, QString(), messageId, title);
        return QColor();
    });
    ModalUtil::setDragHook([](QDrag *, Qt::DropActions, Qt::DropAction) {
        failUnexpected(Drag, QString(), 0, QString());
        return Qt::IgnoreAction;
    });
}

} // namespace TestSupport
