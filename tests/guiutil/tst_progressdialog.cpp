// The progress dialog and its static operations over real worker threads, and the progress page.
#include "support/Screenshot.h"
#include "support/TestCatalogue.h"
#include "support/TestMain.h"

#include "coreutil/LinearProgressObject.h"
#include "coreutil/ProgressThread.h"
#include "guiutil/CommonDialogProgressPage.h"
#include "guiutil/ProgressDialog.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <atomic>

namespace ProgressDialogTests {

namespace {

// A worker whose behaviour a test picks: how long it works, whether it honours a cancel, whether
// it fails (returns without finishing its progress), and where it waits.
class TestWorker : public ProgressThread
{
public:
    enum Ending { Finishes, Fails };

    TestWorker(int steps, bool honoursCancel, Ending ending = Finishes)
        : _steps(steps), _honoursCancel(honoursCancel), _ending(ending)
    {
    }

    // The worker stops at that step of 1000 until it is canceled or released.
    int holdAt = -1;
    std::atomic<bool> release{false};
    std::atomic<bool> ended{false};
    bool cancelable = true;
    QString text = QStringLiteral("Saving %1");

protected:
    void run() override
    {
        auto *linear = new LinearProgressObject();
        linear->setTargetValue(1000);
        progressObject()->setText(text);
        progressObject()->setTextArgs({QStringLiteral("track.flac")});
        progressObject()->setCanBeCanceled(cancelable);
        progressObject()->addChildProgress(linear, 1.0, true);
        if (progressObject()->childProgressCount() == 0) {
            // Canceled before it began: the progress object, no longer idle, did not take the
            // child as progress but owns it.
            ended = true;
            return;
        }
        if (holdAt > 0) {
            linear->setCurrentValue(holdAt);
            while (!release && !(_honoursCancel && progressObject()->isCanceled()))
                msleep(5);
        }
        const int from = qMax(holdAt, 0);
        for (int step = 0; step < _steps; ++step) {
            if (_honoursCancel && progressObject()->isCanceled())
                break;
            if (_ending == Fails && step >= _steps / 2)
                break;
            msleep(10);
            linear->setCurrentValue(from + (step + 1) * (1000 - from) / _steps);
        }
        if (_steps == 0 && _ending == Finishes)
            linear->setCurrentValue(1000);
        ended = true;
    }

private:
    int _steps;
    bool _honoursCancel;
    Ending _ending;
};

// Watches the top-level widgets while a static operation waits and acts on the progress dialog.
class DialogWatcher : public QObject
{
public:
    explicit DialogWatcher(std::function<bool(ProgressDialog *)> onVisible) : _onVisible(std::move(onVisible))
    {
        connect(&_timer, &QTimer::timeout, this, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<ProgressDialog *>(widget);
                if (!dialog || !dialog->isVisible())
                    continue;
                shown = true;
                if (_onVisible && _onVisible(dialog))
                    _onVisible = nullptr;
            }
        });
        _timer.start(5);
    }

    bool shown = false;

private:
    QTimer _timer;
    std::function<bool(ProgressDialog *)> _onVisible;
};

} // namespace

class TestProgressDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/guiutil.xml"));
    }

    void shortWorkShowsNoWindow()
    {
        auto *thread = new TestWorker(0, true);
        DialogWatcher watcher(nullptr);
        QVERIFY(ProgressDialog::executeProgressThread(thread, true));
        QVERIFY(!watcher.shown);
        QVERIFY(thread->isFinished());
        delete thread;
    }

    // A long worker: the window shows text and bar; Cancel ends the wait at once, the thread
    // deletes itself when it has stopped.
    void cancelLongWork()
    {
        auto *thread = new TestWorker(20, false);
        thread->holdAt = 425;
        QPointer<TestWorker> guard(thread);
        QString text;
        int value = -1;
        bool cancelVisible = false;
        QString title;
        DialogWatcher watcher([&](ProgressDialog *dialog) {
            if (dialog->progressBar()->value() != 425)
                return false;
            text = dialog->textLabel()->text();
            value = dialog->progressBar()->value();
            cancelVisible = dialog->cancelButton()->isVisible();
            title = dialog->windowTitle();
            TestSupport::saveScreenshot(dialog, QStringLiteral("progressdialog"));
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            return true;
        });
        QVERIFY(!ProgressDialog::executeProgressThread(thread, true));
        QVERIFY(watcher.shown);
        QCOMPARE(text, QStringLiteral("Saving track.flac"));
        QCOMPARE(value, 425);
        QVERIFY(cancelVisible);
        QCOMPARE(title, QStringLiteral("Operation in progress..."));
        // The worker ignores the cancel while it holds: the call came back without waiting for it.
        QVERIFY(!guard.isNull());
        QVERIFY(!guard->ended);
        QVERIFY(guard->progressObject()->isCanceled());
        QVERIFY(guard->parent() == nullptr);
        guard->release = true;
        QTRY_VERIFY(guard.isNull());
    }

    // Waiting for a canceled worker that is still busy: a dialog with the text and neither Cancel
    // nor bar, which Escape does not close; the call returns once the thread has ended, and at
    // once for a thread that does not run.
    void waitForThreadEnd()
    {
        TestWorker idle(1, true);
        ProgressDialog::waitForThreadEnd(&idle, QStringLiteral("Never shown"));

        TestWorker thread(10, false);
        thread.holdAt = 500;
        thread.start();
        QString text;
        bool cancelVisible = true;
        bool barVisible = true;
        bool closedByEscape = true;
        DialogWatcher watcher([&](ProgressDialog *dialog) {
            text = dialog->textLabel()->text();
            cancelVisible = dialog->cancelButton()->isVisible();
            barVisible = dialog->progressBar()->isVisible();
            QTest::keyClick(dialog, Qt::Key_Escape);
            closedByEscape = !dialog->isVisible();
            thread.release = true;
            return true;
        });
        ProgressDialog::waitForThreadEnd(&thread, QStringLiteral("Stopping, please wait..."));
        QVERIFY(thread.isFinished());
        QCOMPARE(text, QStringLiteral("Stopping, please wait..."));
        QVERIFY(!cancelVisible);
        QVERIFY(!barVisible);
        QVERIFY(!closedByEscape);
    }

    void workerBehaviours_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("result");
        QTest::newRow("finishes") << 15 << false << true;
        QTest::newRow("fails") << 15 << true << false;
        QTest::newRow("fails at once") << 1 << true << false;
    }

    // A failing worker leaves its progress running; the wait ends with the thread all the same.
    void workerBehaviours()
    {
        QFETCH(int, steps);
        QFETCH(bool, fails);
        QFETCH(bool, result);
        QObject owner;
        auto *thread = new TestWorker(steps, true, fails ? TestWorker::Fails : TestWorker::Finishes);
        thread->setParent(&owner);
        QSignalSpy failed(thread, &ProgressThread::failed);
        QSignalSpy completed(thread, &ProgressThread::completed);
        QCOMPARE(ProgressDialog::executeProgressThread(thread, false), result);
        QVERIFY(thread->isFinished());
        QCOMPARE(thread->parent(), &owner); // not canceled: the creator keeps it
        QTRY_COMPARE(failed.count() + completed.count(), 1);
        QCOMPARE(failed.count(), fails ? 1 : 0);
    }

    void severalThreads_data()
    {
        QTest::addColumn<bool>("cancelSecond");
        QTest::newRow("both finish") << false;
        QTest::newRow("one canceled") << true;
    }

    void severalThreads()
    {
        QFETCH(bool, cancelSecond);
        auto *first = new TestWorker(5, true);
        auto *second = new TestWorker(cancelSecond ? 50 : 5, true);
        if (cancelSecond)
            second->holdAt = 100;
        QPointer<TestWorker> firstGuard(first);
        QPointer<TestWorker> secondGuard(second);
        QString text;
        DialogWatcher watcher([&](ProgressDialog *dialog) {
            // The cancel of one thread reaches every thread still running: it waits until the
            // first has finished, which a busy machine may delay past the dialog's showing.
            if (cancelSecond && !first->progressObject()->isFinished())
                return false;
            text = dialog->textLabel()->text();
            if (cancelSecond)
                secondGuard->progressObject()->cancel();
            return true;
        });
        const bool result =
            ProgressDialog::executeProgressThreads({first, second}, QStringLiteral("Reading files"), true);
        QCOMPARE(result, !cancelSecond);
        if (cancelSecond) {
            QCOMPARE(text, QStringLiteral("Reading files"));
            // The canceled thread disposes of itself.
            QTRY_VERIFY(secondGuard.isNull());
        } else {
            QVERIFY(second->isFinished());
            delete second;
        }
        // The first had finished before the cancel came: its creator keeps it.
        QVERIFY(!firstGuard.isNull());
        QVERIFY(first->progressObject()->isFinished());
        QVERIFY(first->isFinished());
        delete first;
    }

    // Work that cannot be canceled shows no Cancel button; Escape hides the dialog and the call
    // returns when the work ends.
    void escapeOnWorkThatCannotBeCanceled()
    {
        auto *thread = new TestWorker(10, true);
        thread->holdAt = 300;
        thread->cancelable = false;
        bool cancelVisible = true;
        bool hidden = false;
        DialogWatcher watcher([&](ProgressDialog *dialog) {
            if (dialog->progressBar()->value() != 300)
                return false;
            cancelVisible = dialog->cancelButton()->isVisible();
            QTest::keyClick(dialog, Qt::Key_Escape);
            hidden = !dialog->isVisible();
            thread->release = true;
            return true;
        });
        QVERIFY(ProgressDialog::executeProgressThread(thread, true));
        QVERIFY(!cancelVisible);
        QVERIFY(hidden);
        QVERIFY(thread->ended);
        delete thread;
    }

    void labelWidth_data()
    {
        QTest::addColumn<int>("desktop");
        QTest::addColumn<int>("width");
        QTest::newRow("800") << 800 << 500;
        QTest::newRow("1300") << 1300 << 650;
        QTest::newRow("1301") << 1301 << 650;
        QTest::newRow("3000") << 3000 << 1000;
    }

    void labelWidth()
    {
        QFETCH(int, desktop);
        QFETCH(int, width);
        QCOMPARE(ProgressDialog::labelWidth(desktop), width);
    }

    // Only the delayed show shows the dialog, only accept or reject hide it.
    void visibilityGuards()
    {
        LinearProgressObject progress;
        progress.setTargetValue(10);
        ProgressDialog dialog(&progress);
        QCOMPARE(dialog.textLabel()->width(), ProgressDialog::labelWidth(dialog.screen()->availableGeometry().width()));
        QVERIFY(dialog.okButton()->isHidden());
        QVERIFY(dialog.isModal());
        QTRY_VERIFY(dialog.isVisible());
        dialog.hide();
        QVERIFY(dialog.isVisible());
        dialog.reject();
        QVERIFY(!dialog.isVisible());
        QVERIFY(progress.isCanceled());
        dialog.show();
        QVERIFY(!dialog.isVisible());
    }

    void cleanupOfOtherStates()
    {
        // A thread never started, its progress idle: left alone.
        TestWorker thread(1, true);
        ProgressDialog::cleanupThreadAfterExecution(&thread);
        QVERIFY(!thread.isRunning());
    }

    void progressPage()
    {
        CommonDialogProgressPage page;
        QCOMPARE(page.progressBar()->maximum(), 1000);
        QVERIFY(!page.cancelWorkerThread());

        TestWorker first(200, true);
        first.holdAt = 250;
        QSignalSpy canceled(&page, &CommonDialogProgressPage::canceled);
        QSignalSpy completed(&page, &CommonDialogProgressPage::completed);
        QSignalSpy failed(&page, &CommonDialogProgressPage::failed);
        page.startWorkerThread(&first);
        page.startWorkerThread(&first);
        QCOMPARE(page.workerThread(), &first);
        QTRY_COMPARE(page.progressBar()->value(), 250);

        // Another thread abandons the first: canceled and disconnected, not waited for.
        TestWorker second(3, true);
        page.startWorkerThread(&second);
        QCOMPARE(page.progressBar()->value(), 0);
        QVERIFY(first.progressObject()->isCanceled());
        QTRY_COMPARE(completed.count(), 1);
        QTRY_COMPARE(page.progressBar()->value(), 1000);
        QVERIFY(first.wait());
        QCoreApplication::processEvents();
        QCOMPARE(canceled.count(), 0);
        QCOMPARE(failed.count(), 0);
        // After the thread completed nothing is canceled.
        QVERIFY(!page.cancelWorkerThread());
        QCOMPARE(canceled.count(), 0);

        TestWorker third(200, true);
        third.holdAt = 100;
        page.startWorkerThread(&third);
        QVERIFY(page.cancelWorkerThread());
        QCOMPARE(canceled.count(), 1);
        QVERIFY(third.wait());
        QCoreApplication::processEvents();
        QCOMPARE(canceled.count(), 1); // the thread's own report no longer reaches the page

        TestWorker fourth(4, true, TestWorker::Fails);
        page.startWorkerThread(&fourth);
        QTRY_COMPARE(failed.count(), 1);
        QVERIFY(!page.cancelWorkerThread());
        QCOMPARE(canceled.count(), 1);
    }
};

} // namespace ProgressDialogTests

QUAVERO_TEST_MAIN(ProgressDialogTests::TestProgressDialog)
#include "tst_progressdialog.moc"
