// The wizard: navigation over its pages, the button rules, the titled pages, and a real worker
// thread on its progress page that completes, is canceled or fails onto the error page.
#include "support/Screenshot.h"
#include "support/TestCatalogue.h"
#include "support/TestMain.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/LogEvent.h"
#include "coreutil/Logger.h"
#include "coreutil/ProgressThread.h"
#include "guiutil/CommonDialogErrorPage.h"
#include "guiutil/CommonDialogLayoutPage.h"
#include "guiutil/CommonDialogProgressPage.h"
#include "guiutil/LogMessageWidget.h"
#include "guiutil/WizardDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <atomic>

namespace WizardDialogTests {

namespace {

// A page whose input status a test sets and that records why it was shown.
class WizardTestPage : public CommonDialogLayoutPage
{
public:
    explicit WizardTestPage(const QString &title)
    {
        setTitle(title);
        addPageWidget(new QLineEdit(this), QStringLiteral("Value"), QStringLiteral("Type a value."));
    }

    InputStatus inputStatus() const override { return status; }
    void updatePage(UpdateReason reason) override { reasons.append(reason); }

    // Sets both the message and the flag. Only the fields change, so the buttons follow when a
    // page is shown afterwards, which is why the tests call this before showPage().
    void setInvalid()
    {
        status.notifications = {UserNotification(MessageType::Error, QStringLiteral("Invalid input"))};
        status.valid = false;
    }

    InputStatus status;
    QList<UpdateReason> reasons;
};

// A worker that holds until it is canceled or released, then finishes its work, or fails after
// logging a warning and an error. With holdAfterWork its thread stays on after the finished work
// until that is cleared, as a thread does while it cleans up.
class WizardTestWorker : public ProgressThread
{
public:
    // The outcome is fixed before the thread starts and not changed later, so run() can read it
    // without an atomic.
    explicit WizardTestWorker(bool fails) : _fails(fails) {}

    // These flags cross threads: the test sets release and holdAfterWork while run() polls them,
    // and run() sets workDone for the test to read.
    std::atomic<bool> release{false};
    std::atomic<bool> holdAfterWork{false};
    std::atomic<bool> workDone{false};

protected:
    // There are three ways out: canceled, which neither finishes nor logs; failed, which logs and
    // returns without finish(); and completed, which calls finish().
    void run() override
    {
        // Holding here lets a test inspect the progress page for as long as it likes; nothing ends
        // the work until the test releases or cancels it.
        while (!release && !progressObject()->isCanceled())
            msleep(2);
        // Cancellation is looked at before anything else, so it wins when the worker has been both
        // released and canceled.
        if (progressObject()->isCanceled())
            return;
        if (_fails) {
            // The warning is logged first and the error last; the error page is expected to show
            // the error.
            Logger::logHelper(LogEvent(QStringLiteral("Server is slow"), MessageType::Warning));
            Logger::logHelper(LogEvent(QStringLiteral("Server did not answer"), MessageType::Error));
            return;
        }
        progressObject()->finish();
        // Set after finish(), so a test that sees it knows the work has been reported finished,
        // while with holdAfterWork the thread itself is still running.
        workDone = true;
        // This loop does not look at cancellation. Canceling a held worker does not end its
        // thread; wait() can return only once holdAfterWork is cleared.
        while (holdAfterWork)
            msleep(2);
    }

private:
    bool _fails;
};

// A wizard of the pages A, B and C that runs a worker between B and C: completing leads to C,
// canceling back to B, failing to the error page.
class TestWizard : public WizardDialog
{
public:
    TestWizard()
    {
        setWindowTitle(QStringLiteral("Test wizard"));
        for (const QString &title : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
            pages.append(new WizardTestPage(title));
        // Only A, B and C are top-level pages. The progress and error pages belong to the wizard
        // itself and are merely given titles here.
        setTopLevelPages({pages.at(0), pages.at(1), pages.at(2)});
        progressPage()->setTitle(QStringLiteral("Working"));
        errorPage()->setTitle(QStringLiteral("Something went wrong"));
        // followWorker is read when the signal arrives, so a test can clear it after construction
        // to stay on the progress page once the worker has ended.
        connect(progressPage(), &CommonDialogProgressPage::completed, this, [this] {
            if (followWorker)
                showPage(pages.at(2), CommonDialogPage::NextUpdate);
        });
        connect(progressPage(), &CommonDialogProgressPage::canceled, this,
                [this] { showPage(pages.at(1), CommonDialogPage::BackUpdate); });
        connect(progressPage(), &CommonDialogProgressPage::failed, this,
                [this] { showPage(errorPage(), CommonDialogPage::NextUpdate); });
    }

    // The order matters: canceling ends the first loop of run() and clearing holdAfterWork the
    // second, and only then can wait() return. Destroying a QThread that still runs aborts the
    // program, so the delete comes last. It is harmless when there is no worker.
    ~TestWizard() override
    {
        if (worker) {
            worker->progressObject()->cancel();
            worker->holdAfterWork = false;
            worker->wait();
        }
        delete worker;
    }

    // With deadEnd left null no real page matches, so the wizard has no dead end unless a test
    // sets one.
    bool isDeadEndPage(CommonDialogPage *page) const override { return page == deadEnd; }

    // More than a query: with startsWorker set, asking for the page after B starts a new thread.
    // Each other case goes to the base class.
    CommonDialogPage *nextPage(CommonDialogPage *page) override
    {
        if (page != pages.at(1) || !startsWorker)
            return WizardDialog::nextPage(page);
        // Going on from B a second time replaces the worker of the first time, which is canceled
        // and waited for because its thread may still be running.
        if (worker) {
            worker->progressObject()->cancel();
            worker->wait();
            delete worker;
        }
        worker = new WizardTestWorker(workerFails);
        // Copied before the thread starts, so run() cannot get past its work before the flag is in
        // place.
        worker->holdAfterWork = workerHoldsAfterWork;
        progressPage()->startWorkerThread(worker);
        return progressPage();
    }

    // In the order A, B, C, so at(1) is B, the page from which a worker can be started.
    QList<WizardTestPage *> pages;
    CommonDialogPage *deadEnd = nullptr;
    bool startsWorker = false;
    bool workerFails = false;
    bool workerHoldsAfterWork = false;
    bool followWorker = true;
    // Becomes null by itself when the worker is deleted, so the null checks in nextPage() and the
    // destructor stay valid.
    QPointer<WizardTestWorker> worker;
};

// The visible buttons by name, in row order, with "-" after those disabled and "*" after the default one.
QString buttonState(const WizardDialog &wizard)
{
    // A state such as "back* next- cancel" reads: Back enabled and default, Next disabled, Cancel
    // enabled, OK hidden. Buttons count as visible only while the window is shown, so the wizard
    // has to be shown first.
    QStringList parts;
    const QList<QPair<QString, QPushButton *>> buttons{{"back", wizard.backButton()},
                                                       {"next", wizard.nextButton()},
                                                       {"ok", wizard.okButton()},
                                                       {"cancel", wizard.cancelButton()}};
    for (const auto &button : buttons) {
        // A default button that is hidden adds words of its own, such as "hidden default ok", so a
        // row fails if the default is left on a button the user cannot see.
        if (button.second->isDefault() && !button.second->isVisible())
            parts << QStringLiteral("hidden default ") + button.first;
        if (!button.second->isVisible())
            continue;
        parts << button.first + (button.second->isEnabled() ? QString() : QStringLiteral("-"))
                     + (button.second->isDefault() ? QStringLiteral("*") : QString());
    }
    return parts.join(QLatin1Char(' '));
}

// Shows the wizard on its second page and goes on into the progress page, which starts the
// worker; false when the window never showed.
bool showAndStartWorker(TestWizard &wizard)
{
    wizard.show();
    if (!QTest::qWaitForWindowExposed(&wizard))
        return false;
    // Goes straight to B, since only Next from there starts a worker. The caller must have set
    // startsWorker and the other worker options before.
    wizard.showPage(wizard.pages.at(1), CommonDialogPage::DirectUpdate);
    // The click is handled before it returns, so the callers can use wizard.worker right away.
    wizard.nextButton()->click();
    return true;
}

} // namespace

class TestWizardDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::loadCatalogue(QStringLiteral(":/translations/guiutil.xml")); }

    void buttonRules_data()
    {
        // "page" is the page shown and "invalidPage" the one made invalid, if any. Besides the
        // titles A, B and C, "progress" and "error" name the wizard's own pages.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("invalidPage");
        QTest::addColumn<bool>("deadEnd");
        QTest::addColumn<bool>("cancelable");
        QTest::addColumn<QString>("buttons");
        QTest::newRow("first") << "A" << "" << false << true << "next* cancel";
        QTest::newRow("middle") << "B" << "" << false << true << "back next* cancel";
        QTest::newRow("last") << "C" << "" << false << true << "back ok* cancel";
        // With Next disabled and no Back on the first page, no button is the default. On the
        // middle page below, the default moves to Back instead.
        QTest::newRow("first, invalid") << "A" << "A" << false << true << "next- cancel";
        QTest::newRow("middle, invalid") << "B" << "B" << false << true << "back* next- cancel";
        QTest::newRow("last, invalid") << "C" << "C" << false << true << "back* ok- cancel";
        // A is invalid but B is shown, and B's buttons are as in the "middle" row: only the
        // current page's status counts.
        QTest::newRow("another page invalid") << "B" << "A" << false << true << "back next* cancel";
        // A dead end has the same buttons as an invalid middle page, although its input status is
        // valid.
        QTest::newRow("dead end") << "B" << "" << true << true << "back* next- cancel";
        QTest::newRow("progress, can be canceled") << "progress" << "" << false << true << "cancel*";
        QTest::newRow("progress, cannot be canceled") << "progress" << "" << false << false << "";
        QTest::newRow("error page") << "error" << "" << false << true << "back* next- cancel";
        QTest::newRow("middle, cannot be canceled") << "B" << "" << false << false << "back next*";
    }

    void buttonRules()
    {
        QFETCH(QString, page);
        QFETCH(QString, invalidPage);
        QFETCH(bool, deadEnd);
        QFETCH(bool, cancelable);
        QFETCH(QString, buttons);
        TestWizard wizard;
        // The progress and error pages are not in the wizard's page list, so they are matched by
        // keyword before the titles are searched.
        auto pageNamed = [&wizard](const QString &name) -> CommonDialogPage * {
            if (name == QLatin1String("progress"))
                return wizard.progressPage();
            if (name == QLatin1String("error"))
                return wizard.errorPage();
            for (WizardTestPage *p : qAsConst(wizard.pages)) {
                if (p->title() == name)
                    return p;
            }
            return nullptr;
        };
        if (!invalidPage.isEmpty())
            static_cast<WizardTestPage *>(pageNamed(invalidPage))->setInvalid();
        if (deadEnd)
            wizard.deadEnd = pageNamed(page);
        wizard.setCanBeCanceled(cancelable);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        // Comes after the invalid status, dead end and cancelable settings, so that the buttons
        // are worked out from all of them.
        wizard.showPage(pageNamed(page), CommonDialogPage::DirectUpdate);
        QCOMPARE(buttonState(wizard), buttons);
    }

    void nextIsDefaultFromConstruction()
    {
        TestWizard wizard;
        // Asked before the wizard is shown or moved to another page, so this is the state the
        // constructor leaves.
        QVERIFY(wizard.nextButton()->isDefault());
        QVERIFY(!wizard.okButton()->isDefault());
    }

    void navigation()
    {
        TestWizard wizard;
        QList<WizardTestPage *> &pages = wizard.pages;
        QCOMPARE(wizard.topLevelPages(), (QList<CommonDialogPage *>{pages.at(0), pages.at(1), pages.at(2)}));
        // The three top-level pages plus the progress page and the error page.
        QCOMPARE(wizard.registeredPages().size(), 5);
        QVERIFY(wizard.isFirstPage(pages.at(0)));
        QVERIFY(wizard.isLastPage(pages.at(2)));
        QVERIFY(!wizard.isFirstPage(wizard.progressPage()) && !wizard.isLastPage(wizard.errorPage()));
        // At either end the walk stays put: the page before the first is the first, and the page
        // after the last is the last.
        QCOMPARE(wizard.previousPage(pages.at(0)), pages.at(0));
        QCOMPARE(wizard.nextPage(pages.at(2)), pages.at(2));

        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        wizard.showPage(pages.at(0), CommonDialogPage::DirectUpdate);
        wizard.nextButton()->click();
        QCOMPARE(wizard.currentPage(), pages.at(1));
        wizard.nextButton()->click();
        QCOMPARE(wizard.currentPage(), pages.at(2));
        // One entry in all, so C was not updated before Next reached it.
        QCOMPARE(pages.at(2)->reasons, (QList<CommonDialogPage::UpdateReason>{CommonDialogPage::NextUpdate}));
        wizard.backButton()->click();
        QCOMPARE(wizard.currentPage(), pages.at(1));
        // Only the last reason is compared, since B had already been shown once by Next on the way
        // to C.
        QCOMPARE(pages.at(1)->reasons.last(), CommonDialogPage::BackUpdate);

        // The error page is none of the pages Back and Next walk.
        wizard.showPage(wizard.errorPage(), CommonDialogPage::DirectUpdate);
        wizard.backButton()->click();
        QCOMPARE(wizard.currentPage(), wizard.errorPage());

        // Only the current page decides: an invalid page elsewhere leaves OK enabled.
        pages.at(0)->setInvalid();
        wizard.showPage(pages.at(2), CommonDialogPage::DirectUpdate);
        QVERIFY(wizard.isInputValid());
        QVERIFY(wizard.userNotifications().isEmpty());
    }

    void titledPages()
    {
        TestWizard wizard;
        WizardTestPage *page = wizard.pages.at(1);
        // The page does not sit directly in the wizard but in a container that also holds its
        // title label.
        QWidget *container = page->parentWidget();
        QVERIFY(container && container != &wizard);
        // Limited to direct children, because the page in the same container has labels of its
        // own, such as "Value", which a recursive search could return.
        auto *title = container->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("B"));
        QCOMPARE(title->styleSheet(), QStringLiteral("QLabel { font-size: 14pt; font-weight: bold; }"));
        // Changed after the wizard took the page, to show that the label follows the title instead
        // of keeping the first text.
        page->setTitle(QStringLiteral("Second step"));
        QCOMPARE(title->text(), QStringLiteral("Second step"));
        QCOMPARE(page->layout()->contentsMargins(), QMargins());
        // The offscreen screen is smaller than the minimum.
        QCOMPARE(wizard.sizeHint(), QSize(1200, 800));
    }

    void workerCompletes()
    {
        TestWizard wizard;
        wizard.startsWorker = true;
        QVERIFY(showAndStartWorker(wizard));
        QCOMPARE(wizard.currentPage(), wizard.progressPage());
        QCOMPARE(buttonState(wizard), QStringLiteral("cancel*"));
        wizard.worker->release = true;
        // The worker ends on its own thread, so the page changes only while the event loop runs;
        // the macro keeps it running until the page is C or time runs out.
        QTRY_COMPARE(wizard.currentPage(), wizard.pages.at(2));
        QCOMPARE(buttonState(wizard), QStringLiteral("back ok* cancel"));
        QVERIFY(wizard.isVisible());
    }

    void escapeCancelsRunningWorker()
    {
        TestWizard wizard;
        wizard.startsWorker = true;
        QVERIFY(showAndStartWorker(wizard));
        QCOMPARE(wizard.currentPage(), wizard.progressPage());
        QTest::keyClick(&wizard, Qt::Key_Escape);
        QVERIFY(wizard.isVisible());
        QVERIFY(wizard.worker->progressObject()->isCanceled());
        // Compared without waiting: the canceled signal and the step back to B happen within the
        // key press, not when the thread ends.
        QCOMPARE(wizard.currentPage(), wizard.pages.at(1));
        // Waits at most ten seconds and returns false if the thread is still running then, so a
        // worker that ignored the cancel fails the test.
        QVERIFY(wizard.worker->wait(10000));

        // Cancel on the progress page does the same.
        wizard.nextButton()->click();
        QCOMPARE(wizard.currentPage(), wizard.progressPage());
        wizard.cancelButton()->click();
        QVERIFY(wizard.isVisible());
        QCOMPARE(wizard.currentPage(), wizard.pages.at(1));
        QVERIFY(wizard.worker->wait(10000));
    }

    void escapeClosesOnceWorkerEnded()
    {
        TestWizard wizard;
        wizard.startsWorker = true;
        // Without this the completed signal would lead on to C, and Escape would not be tried on
        // the progress page.
        wizard.followWorker = false;
        QVERIFY(showAndStartWorker(wizard));
        // Attached after the start, yet it cannot miss the signal, because the worker holds until
        // it is released on the next line.
        QSignalSpy completed(wizard.progressPage(), &CommonDialogProgressPage::completed);
        wizard.worker->release = true;
        QTRY_COMPARE(completed.size(), 1);
        QCOMPARE(wizard.currentPage(), wizard.progressPage());
        QTest::keyClick(&wizard, Qt::Key_Escape);
        QVERIFY(!wizard.isVisible());
        QCOMPARE(wizard.result(), int(QDialog::Rejected));
    }

    // Escape once the work is done but before its thread has ended and reported it: the worker is
    // canceled as a running one is, instead of the wizard closing over a thread still running and
    // losing its report.
    void escapeCancelsWorkerStillEnding()
    {
        TestWizard wizard;
        wizard.startsWorker = true;
        wizard.workerHoldsAfterWork = true;
        QVERIFY(showAndStartWorker(wizard));
        QSignalSpy completed(wizard.progressPage(), &CommonDialogProgressPage::completed);
        QSignalSpy canceled(wizard.progressPage(), &CommonDialogProgressPage::canceled);
        wizard.worker->release = true;
        // From here on finish() has been called but the thread is kept in its second loop, the
        // very state this test needs.
        QTRY_VERIFY(wizard.worker->workDone);
        QTest::keyClick(&wizard, Qt::Key_Escape);
        QVERIFY(wizard.isVisible());
        QCOMPARE(canceled.size(), 1);
        QCOMPARE(wizard.currentPage(), wizard.pages.at(1));

        // The thread's own report, when it comes, is no second end.
        wizard.worker->holdAfterWork = false;
        QVERIFY(wizard.worker->wait(10000));
        // wait() blocks without handling events, so whatever the thread has queued for the wizard
        // is delivered here. Only after that do the counts prove that no second signal came.
        QApplication::processEvents();
        QCOMPARE(completed.size(), 0);
        QCOMPARE(canceled.size(), 1);
    }

    void failingWorkerShowsErrorPage()
    {
        TestWizard wizard;
        wizard.startsWorker = true;
        wizard.workerFails = true;
        // The steps of showAndStartWorker() are written out here because the picture of page B has
        // to be taken between showing it and going on.
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        wizard.showPage(wizard.pages.at(1), CommonDialogPage::DirectUpdate);
        QApplication::processEvents(); // lets the button row settle before the picture
        TestSupport::saveScreenshot(&wizard, QStringLiteral("wizard-page"));
        wizard.nextButton()->click();
        wizard.worker->release = true;
        QTRY_COMPARE(wizard.currentPage(), wizard.errorPage());
        LogMessageWidget *message = wizard.errorPage()->logMessageWidget();
        // Both messages went to the log, and the page picks the error, not the warning that came
        // first.
        QCOMPARE(message->shownEvent().message(), QStringLiteral("Server did not answer"));
        QVERIFY(!message->isTableShown());
        QCOMPARE(wizard.logger()->lastErrorOrWarning().message(), QStringLiteral("Server did not answer"));
        QCOMPARE(buttonState(wizard), QStringLiteral("back* next- cancel"));
        QApplication::processEvents();
        TestSupport::saveScreenshot(&wizard, QStringLiteral("wizard-errorpage"));
    }
};

} // namespace WizardDialogTests

QUAVERO_TEST_MAIN(WizardDialogTests::TestWizardDialog)
#include "tst_wizarddialog.moc"
