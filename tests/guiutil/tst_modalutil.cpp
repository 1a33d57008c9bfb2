// The modal seam: every modal run goes to the installed hooks, and the test answerer matches
// dialogs by kind, class and message id.
#include "support/ModalAnswerer.h"
#include "support/TestMain.h"

#include "guiutil/ModalUtil.h"

#include <QColorDialog>
#include <QDialog>
#include <QDrag>
#include <QMimeData>
#include <QMessageBox>

namespace ModalUtilTests {

using TestSupport::ModalAnswerer;

namespace {

// Records the answerer's failures for as long as it lives, instead of failing the test.
class FailureRecorder
{
public:
    // Swaps in a handler that appends to `messages`. The lambda holds `this`, so the recorder must
    // stay where it is until the destructor has put the earlier handler back.
    FailureRecorder()
    {
        _previous = ModalAnswerer::setFailureHandler([this](const QString &message) { messages.append(message); });
    }
    // Recorders must end in the reverse order of their creation, since each puts back the handler
    // it found.
    ~FailureRecorder() { ModalAnswerer::setFailureHandler(std::move(_previous)); }

    QStringList messages;

private:
    ModalAnswerer::FailureHandler _previous;
};

} // namespace

// Each slot queues answers on a ModalAnswerer, makes the ModalUtil call that production code would
// make, and checks both the returned value and what the answerer recorded.
class TestModalUtil : public QObject
{
    Q_OBJECT

private slots:
    void answersInOrder()
    {
        ModalAnswerer answerer;
        answerer.answerQuestion(0x11111111, QMessageBox::No);
        answerer.answerExec("QDialog", 0x22222222, 7);
        answerer.answerColor(0x33333333, QColor(1, 2, 3));
        // Counts the answers not yet used; the three calls below bring it down until isDone()
        // holds.
        QCOMPARE(answerer.pendingCount(), 3);

        QWidget parent;
        QCOMPARE(ModalUtil::question(&parent, QStringLiteral("Title"), 0x11111111, QStringLiteral("Sure?")),
                 QMessageBox::No);
        // A message box is a dialog: the class named may be a base class.
        QMessageBox box;
        QCOMPARE(ModalUtil::exec(&box, 0x22222222), 7);
        QCOMPARE(ModalUtil::getColor(Qt::red, nullptr, 0x33333333, QStringLiteral("Pick")), QColor(1, 2, 3));
        QVERIFY(answerer.isDone());

        // The record of calls outlives the answers used. It names the dialog's real class, so the
        // second call reads QMessageBox although "QDialog" was queued.
        QCOMPARE(answerer.calls().size(), 3);
        QCOMPARE(answerer.calls().at(0).title, QStringLiteral("Title"));
        QCOMPARE(answerer.calls().at(0).text, QStringLiteral("Sure?"));
        QCOMPARE(answerer.calls().at(1).className, QStringLiteral("QMessageBox"));
        QCOMPARE(answerer.calls().at(2).title, QStringLiteral("Pick"));
    }

    void answerWorksTheDialog()
    {
        ModalAnswerer answerer;
        bool wasVisible = false;
        // A function may be queued in place of a fixed result. It runs while the dialog is on
        // screen, and the number it returns becomes the result of exec.
        answerer.answerExec("QDialog", 0, [&wasVisible](QDialog *dialog) {
            wasVisible = dialog->isVisible();
            return int(QDialog::Accepted);
        });
        QDialog dialog;
        QCOMPARE(ModalUtil::exec(&dialog, 0), int(QDialog::Accepted));
        QVERIFY(wasVisible);
        // Afterwards the dialog is in the state a real exec leaves: hidden, with its result set.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // A drag is answered by a function that sees its data and picture; the action is the drop's.
    void dragAnswered()
    {
        ModalAnswerer answerer;
        QString seenText;
        QSize seenPixmap;
        // Copies out what it needs while the drag runs, so the checks below need not touch the
        // drag again.
        answerer.answerDrag([&](QDrag *drag) {
            seenText = drag->mimeData()->text();
            seenPixmap = drag->pixmap().size();
            return Qt::CopyAction;
        });
        QWidget source;
        auto *drag = new QDrag(&source);
        auto *data = new QMimeData;
        data->setText(QStringLiteral("dragged"));
        // From here the drag owns the data.
        drag->setMimeData(data);
        drag->setPixmap(QPixmap(12, 7));
        QCOMPARE(ModalUtil::execDrag(drag, Qt::CopyAction), Qt::CopyAction);
        QCOMPARE(seenText, QStringLiteral("dragged"));
        QCOMPARE(seenPixmap, QSize(12, 7));
        QVERIFY(answerer.isDone());
        QCOMPARE(answerer.calls().size(), 1);
        QCOMPARE(int(answerer.calls().first().kind), int(ModalAnswerer::Drag));
    }

    // Each row must cause exactly one failure. The kind -1 matches neither queue branch and so
    // leads to the colour call with nothing queued.
    void unexpectedCallsFail_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<uint>("expectedId");
        QTest::addColumn<uint>("callId");
        QTest::newRow("question with another id") << int(ModalAnswerer::Question) << 1u << 2u;
        // The ids agree here, so only the class can cause the mismatch.
        QTest::newRow("exec of another class") << int(ModalAnswerer::Exec) << 1u << 1u;
        QTest::newRow("nothing queued") << -1 << 0u << 5u;
    }

    void unexpectedCallsFail()
    {
        QFETCH(int, kind);
        QFETCH(uint, expectedId);
        QFETCH(uint, callId);
        // Declared before the answerer and so destroyed after it: the exec row leaves its answer
        // unused, and the complaint about that at the answerer's end still lands here.
        FailureRecorder failures;
        ModalAnswerer answerer;
        if (kind == ModalAnswerer::Question) {
            answerer.answerQuestion(expectedId, QMessageBox::Yes);
            // An unmatched question gets the declining button: Cancel where it is offered, as
            // here, and No with the default buttons, as in guardFailsOutsideAnAnswerer.
            QCOMPARE(ModalUtil::question(nullptr, QString(), callId, QString(),
                                         QMessageBox::Yes | QMessageBox::Cancel),
                     QMessageBox::Cancel);
            // The answer stays queued and is used by the right question.
            QCOMPARE(ModalUtil::question(nullptr, QString(), expectedId, QString()), QMessageBox::Yes);
        } else if (kind == ModalAnswerer::Exec) {
            // The class match goes one way: a QMessageBox satisfies "QDialog", but a plain QDialog
            // does not satisfy "QMessageBox".
            answerer.answerExec("QMessageBox", expectedId, QDialog::Accepted);
            QDialog dialog;
            QCOMPARE(ModalUtil::exec(&dialog, callId), int(QDialog::Rejected));
        } else {
            QVERIFY(!ModalUtil::getColor(Qt::red, nullptr, callId, QString()).isValid());
        }
        // An unexpected call keeps isDone() false for good, even when the queue is empty, as in
        // the question and colour rows.
        QVERIFY(!answerer.isDone());
        QCOMPARE(failures.messages.size(), 1);
        QVERIFY2(failures.messages.first().startsWith(QStringLiteral("Unexpected modal")),
                 qPrintable(failures.messages.first()));
    }

    void answersLeftFail()
    {
        FailureRecorder failures;
        {
            // The inner scope ends the answerer while the recorder still lives, because leftover
            // answers are reported only at its destruction.
            ModalAnswerer answerer;
            answerer.answerQuestion(0x77777777, QMessageBox::Yes);
        }
        QCOMPARE(failures.messages.size(), 1);
        // The message gives the id in hexadecimal; in decimal it would read 2004318071.
        QVERIFY(failures.messages.first().contains(QStringLiteral("77777777")));
    }

    // With no answerer alive, each kind of call still returns at once with its declining value and
    // reports one failure, so four calls give four messages.
    void guardFailsOutsideAnAnswerer()
    {
        FailureRecorder failures;
        QDialog dialog;
        QCOMPARE(ModalUtil::exec(&dialog, 0x44444444), int(QDialog::Rejected));
        QCOMPARE(ModalUtil::question(nullptr, QString(), 0x44444445, QString()), QMessageBox::No);
        QVERIFY(!ModalUtil::getColor(Qt::red, nullptr, 0x44444446, QString()).isValid());
        QWidget source;
        QDrag drag(&source);
        QCOMPARE(ModalUtil::execDrag(&drag, Qt::CopyAction), Qt::IgnoreAction);
        QCOMPARE(failures.messages.size(), 4);
    }

    void nestedAnswerersRestore()
    {
        ModalAnswerer outer;
        outer.answerQuestion(0x55555555, QMessageBox::Yes);
        {
            // The inner answerer takes over the calls while it lives. Its end hands them back to
            // the outer one, whose queued answer is still there.
            ModalAnswerer inner;
            inner.answerQuestion(0x66666666, QMessageBox::No);
            QCOMPARE(ModalUtil::question(nullptr, QString(), 0x66666666, QString()), QMessageBox::No);
        }
        QCOMPARE(ModalUtil::question(nullptr, QString(), 0x55555555, QString()), QMessageBox::Yes);
        QVERIFY(outer.isDone());
    }
};

} // namespace ModalUtilTests

QUAVERO_TEST_MAIN(ModalUtilTests::TestModalUtil)
#include "tst_modalutil.moc"
