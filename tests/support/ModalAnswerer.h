#pragma once

#include "guiutil/ModalUtil.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

class QDialog;
class QDrag;

namespace TestSupport {

// Answers the program's modal dialogs (guiutil/ModalUtil.h) in a test, so that nothing blocks on a
// nested event loop. Queue the answers first, in the order the dialogs will come, then run the code:
//
//     TestSupport::ModalAnswerer answerer;
//     answerer.answerQuestion(0xdd4e06c8_msg, QMessageBox::No);
//     answerer.answerExec("LogMessageDialog", errorId, QDialog::Accepted); // the id of the event shown
//     QTest::keyClick(dialog, Qt::Key_Escape);
//     QVERIFY(answerer.isDone());
//
// Each modal call must match the head of the queue: the same kind (exec, question, colour, drag), the same
// message id and, for exec, a dialog that inherits the class named. A call that matches nothing fails
// the running test and is answered as cancelled (QDialog::Rejected, the escape button, an invalid
// colour). The answerer installs its hooks when made and puts the previous ones back when destroyed;
// answers still queued then fail the test. Outside an answerer the test environment keeps a guard
// that fails every modal call (installGuard).
class ModalAnswerer
{
public:
    enum Kind { Exec, Question, Color, Drag };

    // One modal call as it came.
    struct Call
    {
        Kind kind;
        QString className;   // the dialog's class for exec; empty otherwise
        unsigned int messageId;
        QString title;       // the window title given to a question or colour dialog
        QString text;        // the question's text
    };

    ModalAnswerer();
    ~ModalAnswerer();
    ModalAnswerer(const ModalAnswerer &) = delete;
    ModalAnswerer &operator=(const ModalAnswerer &) = delete;

    // The next exec() must be of a dialog of that class; it returns the result without running.
    void answerExec(const char *className, unsigned int messageId, int result);
    // The same, with a function that looks at or works the dialog (shown, not modal) and returns the
    // result; the dialog is hidden again afterwards.
    void answerExec(const char *className, unsigned int messageId, std::function<int(QDialog *)> answer);
    void answerQuestion(unsigned int messageId, QMessageBox::StandardButton answer);
    // The same, with a function that runs while the question is asked and returns the answer.
    void answerQuestion(unsigned int messageId, std::function<QMessageBox::StandardButton()> answer);
    void answerColor(unsigned int messageId, const QColor &color);
    // The next drag and drop: the function looks at the drag (its pixmap, data and source) and
    // returns the action the drop target took.
    void answerDrag(std::function<Qt::DropAction(QDrag *)> answer);

    // Every queued answer was used and no call came unexpected.
    bool isDone() const { return _answers.isEmpty() && !_unexpected; }
    int pendingCount() const { return _answers.size(); }
    const QList<Call> &calls() const { return _calls; }

    // Hooks that fail the running test on any modal call; the test environment installs them.
    static void installGuard();

    // Where failures go: by default QTest::qFail on the running test. The answerer's own test
    // records them instead. Returns the handler replaced; an empty one restores the default.
    using FailureHandler = std::function<void(const QString &message)>;
    static FailureHandler setFailureHandler(FailureHandler handler);

private:
    struct Answer
    {
        Kind kind;
        QString className;
        unsigned int messageId;
        std::function<int(QDialog *)> exec;
        std::function<Qt::DropAction(QDrag *)> drag;
        int result;          // the exec result or the question's button
        QColor color;
    };

    bool takeAnswer(const Call &call, Answer *answer);

    QList<Answer> _answers;
    QList<Call> _calls;
    bool _unexpected = false;
    ModalUtil::ExecHook _previousExec;
    ModalUtil::QuestionHook _previousQuestion;
    ModalUtil::ColorHook _previousColor;
    ModalUtil::DragHook _previousDrag;
};

} // namespace TestSupport
