// The dialog frame (pages, notifications, buttons, Escape, sizing) and the hint dialog built on it.
#include "support/ModalAnswerer.h"
#include "support/Screenshot.h"
#include "support/TestCatalogue.h"
#include "support/TestMain.h"

#include "coreutil/MessageId.h"
#include "guiutil/CommonDialog.h"
#include "guiutil/DidYouKnowDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace CommonDialogTests {

using TestSupport::ModalAnswerer;

namespace {

// A page whose input status, loaded state and calls a test controls and counts.
class TestPage : public CommonDialogPage
{
public:
    explicit TestPage(const QString &identifier = QString(), QWidget *parent = nullptr) : CommonDialogPage(parent)
    {
        setIdentifier(identifier);
    }

    InputStatus inputStatus() const override
    {
        // The counter is mutable because the overridden method is const. A count of 0 proves that
        // the dialog did not ask the page.
        ++statusCalls;
        return status;
    }
    bool isLoaded() const override { return loaded; }
    // Counts repeated calls too, since the dialog may load a page that is loaded already.
    void load() override
    {
        ++loadCalls;
        loaded = true;
    }
    // Keeps the reasons in the order of the calls, so that tests can check how a page was reached
    // and how often.
    void updatePage(UpdateReason reason) override { reasons.append(reason); }

    void setError(const QString &text)
    {
        // Replaces earlier notifications. The text and the valid flag are separate: the text is
        // what the label shows, the flag is what disables OK.
        status.notifications = {UserNotification(MessageType::Error, text)};
        status.valid = false;
    }

    // Public, so that a test can change it at will. The dialog learns of a change when it next
    // asks, for instance after updateDialogGui().
    InputStatus status;
    bool loaded = false;
    mutable int statusCalls = 0;
    int loadCalls = 0;
    QList<UpdateReason> reasons;
};

// A dialog with a fixed size hint.
class HintDialog : public CommonDialog
{
public:
    explicit HintDialog(const QSize &hint) : _hint(hint) {}
    QSize sizeHint() const override { return _hint; }

private:
    QSize _hint;
};

// The notification text with every image reduced to "<img/>" (icon URLs depend on the style).
QString withoutImageSources(QString text)
{
    // The pattern stops at the next quote, so each image is replaced on its own and links in the
    // text stay untouched. "<p><img src='...'/> fine</p>" becomes "<p><img/> fine</p>".
    return text.replace(QRegularExpression(QStringLiteral("<img src='[^']*'/>")), QStringLiteral("<img/>"));
}

} // namespace

class TestCommonDialog : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once before the first test, so the catalogue is there when the tests
    // compare the texts of buttons and questions.
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/guiutil.xml"));
    }

    void buttons()
    {
        CommonDialog dialog;
        QCOMPARE(dialog.backButton()->text(), QStringLiteral("< Back"));
        QCOMPARE(dialog.nextButton()->text(), QStringLiteral("Next >"));
        QCOMPARE(dialog.okButton()->text(), QStringLiteral("OK"));
        QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
        // The dialog is not shown here, so isVisible() would be false for every button. isHidden()
        // tells whether a button was hidden itself.
        QVERIFY(dialog.backButton()->isHidden());
        QVERIFY(dialog.nextButton()->isHidden());
        QVERIFY(dialog.okButton()->isDefault());
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        QVERIFY(dialog.notificationLabel()->isHidden());
        QCOMPARE(dialog.currentPage(), nullptr);
    }

    void notifications_data()
    {
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("expected");
        // The types travel through the table as int and are cast back in the test.
        const int info = int(MessageType::Info);
        const int warning = int(MessageType::Warning);
        const int error = int(MessageType::Error);
        const int question = int(MessageType::Question);
        QTest::newRow("none") << QList<int>{} << QStringList{} << QString();
        QTest::newRow("one info") << QList<int>{info} << QStringList{"fine"} << "<p><img/> fine</p>";
        // The order of display is question, error, warning, info, whatever order the list has: i,
        // e, q, w comes out as q, e, w, i.
        QTest::newRow("by type") << QList<int>{info, error, question, warning} << QStringList{"i", "e", "q", "w"}
                                 << "<p><img/> q</p><p><img/> e</p><p><img/> w</p><p><img/> i</p>";
        QTest::newRow("same type keeps order") << QList<int>{error, info, error} << QStringList{"e1", "i", "e2"}
                                               << "<p><img/> e1</p><p><img/> e2</p><p><img/> i</p>";
        // Plain text is shown in a rich text label, so its special characters must be escaped or
        // "< b" could be read as markup.
        QTest::newRow("plain text escaped") << QList<int>{warning} << QStringList{"a < b & c"}
                                            << "<p><img/> a &lt; b &amp; c</p>";
        // Text that is rich already keeps its markup. Escaping it would break the links that lead
        // to other pages.
        QTest::newRow("rich text kept") << QList<int>{error} << QStringList{"see <a href='other'>there</a>"}
                                        << "<p><img/> see <a href='other'>there</a></p>";
        // Only the four kinds of notification are shown.
        QTest::newRow("type none") << QList<int>{int(MessageType::None)} << QStringList{"x"} << QString();
    }

    void notifications()
    {
        QFETCH(QList<int>, types);
        QFETCH(QStringList, texts);
        QFETCH(QString, expected);
        QList<UserNotification> notifications;
        // The two lists of a row are read in parallel and must have the same length.
        for (int i = 0; i < types.size(); ++i)
            notifications.append(UserNotification(MessageType(types.at(i)), texts.at(i)));
        CommonDialog dialog;
        dialog.setUserNotifications(notifications);
        // The dialog keeps each notification it was given, even one it does not show. In the row
        // "type none" the list has one element while the label stays empty and hidden.
        QCOMPARE(dialog.userNotifications().size(), notifications.size());
        QCOMPARE(withoutImageSources(dialog.notificationLabel()->text()), expected);
        QCOMPARE(dialog.notificationLabel()->isHidden(), expected.isEmpty());
    }

    void notificationIcon()
    {
        const QString text = UserNotification(MessageType::Error, QStringLiteral("x")).toRichText();
        // The second condition excludes an empty source, which would mean that no icon was found.
        // The message is cut to 40 characters because an image source can be long.
        QVERIFY2(text.startsWith(QStringLiteral("<p><img src='")) && !text.startsWith(QStringLiteral("<p><img src=''")),
                 qPrintable(text.left(40)));
    }

    // A hidden page that is loaded and reports an error disables OK; one not loaded is not asked.
    void inputStatusOfHiddenPages()
    {
        CommonDialog dialog;
        auto *first = new TestPage(QStringLiteral("first"));
        auto *second = new TestPage(QStringLiteral("second"));
        auto *unloaded = new TestPage(QStringLiteral("unloaded"));
        // This error would disable OK and show up in the label if the dialog asked the page, so
        // the later checks would notice it as well as the counter.
        unloaded->setError(QStringLiteral("never asked"));
        dialog.setTopLevelPages({first, second, unloaded});
        // Loaded directly, without being shown. The dialog takes up the status of its loaded pages
        // when a current page is set below.
        second->load();
        second->setError(QStringLiteral("The name is <missing>."));
        dialog.setCurrentPage(first);
        QCOMPARE(dialog.currentPage(), first);
        QVERIFY(!dialog.isInputValid());
        QVERIFY(!dialog.okButton()->isEnabled());
        QVERIFY(dialog.cancelButton()->isEnabled());
        QVERIFY(!dialog.notificationLabel()->isHidden());
        QVERIFY(dialog.notificationLabel()->text().contains(QStringLiteral("The name is &lt;missing&gt;.")));
        QCOMPARE(unloaded->statusCalls, 0);

        // The page mends its input and says so.
        second->status = CommonDialogPage::InputStatus();
        // Changing the status alone tells the dialog nothing. This signal makes it ask the loaded
        // pages again, and it still leaves out the one that is not loaded.
        emit second->updateDialogGui();
        QVERIFY(dialog.okButton()->isEnabled());
        QVERIFY(dialog.notificationLabel()->isHidden());
        QCOMPARE(unloaded->statusCalls, 0);
    }

    void notificationLinkShowsPage()
    {
        CommonDialog dialog;
        auto *first = new TestPage(QStringLiteral("first"));
        auto *second = new TestPage(QStringLiteral("second"));
        first->load();
        // The target of the link is the identifier of a page.
        first->status.notifications = {
            UserNotification(MessageType::Warning, QStringLiteral("Check <a href='second'>the second page</a>."))};
        dialog.setTopLevelPages({first, second});
        dialog.setCurrentPage(first);
        dialog.resize(420, 200);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        TestSupport::saveScreenshot(&dialog, QStringLiteral("commondialog-notifications"));
        // Created after the first page was set and shown, so that it counts the changes made by
        // the links alone.
        QSignalSpy changed(&dialog, &CommonDialog::currentPageChanged);

        // Emitting the label's signal stands in for a click on a link. An identifier that no page
        // has leaves the current page and sends no signal.
        emit dialog.notificationLabel()->linkActivated(QStringLiteral("nowhere"));
        QCOMPARE(dialog.currentPage(), first);
        QCOMPARE(changed.count(), 0);

        emit dialog.notificationLabel()->linkActivated(QStringLiteral("second"));
        QCOMPARE(dialog.currentPage(), second);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<CommonDialogPage *>(), second);
        // The page was updated exactly once, and a jump by link counts as a direct update rather
        // than a step forward or back.
        QCOMPARE(second->reasons, QList<CommonDialogPage::UpdateReason>{CommonDialogPage::DirectUpdate});

        // A page's own signals lead there too.
        emit second->pageIdLinkActivated(QStringLiteral("first"));
        QCOMPARE(dialog.currentPage(), first);
        // This signal carries the page itself, the one before it an identifier. Both end at the
        // same place.
        emit first->pageLinkActivated(second);
        QCOMPARE(dialog.currentPage(), second);
        // An empty identifier is no page, so the current one stays.
        dialog.setCurrentPageId(QString());
        QCOMPARE(dialog.currentPage(), second);
    }

    void showCurrentPageAgain()
    {
        CommonDialog dialog;
        auto *page = new TestPage();
        dialog.setTopLevelPages({page});
        QSignalSpy changed(&dialog, &CommonDialog::currentPageChanged);
        dialog.setCurrentPage(page, CommonDialogPage::NextUpdate);
        dialog.setCurrentPage(page, CommonDialogPage::BackUpdate);
        QCOMPARE(changed.count(), 0); // the first page added was current already
        // load() is called each time the page is shown, although isLoaded() was true the second
        // time. A page has to cope with repeated loading or check for itself.
        QCOMPARE(page->loadCalls, 2);
        QCOMPARE(page->reasons, (QList<CommonDialogPage::UpdateReason>{CommonDialogPage::NextUpdate,
                                                                       CommonDialogPage::BackUpdate}));
        // An unregistered page is loaded and updated, but the stack stays.
        TestPage stranger;
        dialog.setCurrentPage(&stranger);
        QCOMPARE(stranger.loadCalls, 1);
        QCOMPARE(dialog.currentPage(), page);
    }

    void childPagesDepthFirst()
    {
        CommonDialog dialog;
        auto *a = new TestPage(QStringLiteral("a"));
        auto *a1 = new TestPage(QStringLiteral("a1"));
        auto *a2 = new TestPage(QStringLiteral("a2"));
        auto *a11 = new TestPage(QStringLiteral("a11"));
        auto *b = new TestPage(QStringLiteral("b"));
        // The children are attached before the pages are handed over, since the registration walks
        // down the tree from the top-level pages.
        a1->childPages().append(a11);
        a->childPages() << a1 << a2;
        dialog.setTopLevelPages({a, b});
        // Each page comes before its children, and a whole branch before the next one: a11 follows
        // a1 and precedes a2.
        QCOMPARE(dialog.registeredPages(), (QList<CommonDialogPage *>{a, a1, a11, a2, b}));
        QCOMPARE(dialog.topLevelPages(), (QList<CommonDialogPage *>{a, b}));
        // A page three levels down is found by its identifier just like a top-level one.
        dialog.setCurrentPageId(QStringLiteral("a11"));
        QCOMPARE(dialog.currentPage(), a11);
    }

    void replacingPages()
    {
        CommonDialog dialog;
        // A QPointer turns null when its object is deleted, which lets the test see which pages
        // the dialog has destroyed.
        QPointer<TestPage> kept = new TestPage(QStringLiteral("kept"));
        QPointer<TestPage> dropped = new TestPage(QStringLiteral("dropped"));
        dialog.setTopLevelPages({kept, dropped});
        auto *added = new TestPage(QStringLiteral("added"));
        // The new list takes the place of the old one. The dialog deletes pages that are no longer
        // in it at once, so a caller must not use them afterwards; a page in both lists survives.
        dialog.setTopLevelPages({added, kept});
        QVERIFY(dropped.isNull());
        QVERIFY(!kept.isNull());
        QCOMPARE(dialog.registeredPages(), (QList<CommonDialogPage *>{added, kept.data()}));
        // A page registered again reaches the dialog once per signal.
        dialog.setCurrentPage(kept);
        const int statusCalls = kept->statusCalls;
        emit kept->updateDialogGui();
        // A second connection made by the second registration would ask the page twice and give
        // +2.
        QCOMPARE(kept->statusCalls, statusCalls + 1);
        // The identifier of the deleted page leads nowhere, so the current page stays.
        dialog.setCurrentPageId(QStringLiteral("dropped"));
        QCOMPARE(dialog.currentPage(), kept.data());
    }

    void singlePageDialogs()
    {
        CommonDialog dialog;
        auto *label = new QLabel(QStringLiteral("content"));
        dialog.setDialogWidget(label);
        QVERIFY(dialog.currentPage());
        // The widget is put inside a page made for it, so a dialog with a single content works
        // through pages as well.
        QVERIFY(dialog.currentPage()->isAncestorOf(label));
        QCOMPARE(dialog.currentPage()->layout()->contentsMargins(), QMargins());

        auto *layout = new QVBoxLayout();
        auto *other = new QLabel(QStringLiteral("other"));
        layout->addWidget(other);
        QPointer<CommonDialogPage> first = dialog.currentPage();
        dialog.setDialogLayout(layout);
        // Setting new content replaces the page and deletes the former one at once, with the label
        // in it.
        QVERIFY(first.isNull());
        // The layout is installed on the new page directly and not nested in another one.
        QCOMPARE(dialog.currentPage()->layout(), layout);
    }

    void panelWidget()
    {
        CommonDialog dialog;
        auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
        QVERIFY(grid);
        // Taking the panel away when there is none is allowed and changes nothing.
        dialog.setPanelWidget(nullptr);
        QCOMPARE(grid->horizontalSpacing(), 0);
        QPointer<QWidget> panel = new QLabel(QStringLiteral("panel"));
        dialog.setPanelWidget(panel);
        QCOMPARE(grid->itemAtPosition(0, 0)->widget(), panel.data());
        // Surplus width is shared 1 to 3 between the columns: of 400 pixels the panel gets 100 and
        // the other column 300.
        QCOMPARE(grid->columnStretch(0), 1);
        QCOMPARE(grid->columnStretch(1), 3);
        // Setting the same panel again must not delete it, as setting a different one does below.
        dialog.setPanelWidget(panel);
        QVERIFY(!panel.isNull());
        QPointer<QWidget> other = new QLabel(QStringLiteral("other"));
        dialog.setPanelWidget(other);
        QVERIFY(panel.isNull());
        QCOMPARE(grid->itemAtPosition(0, 0)->widget(), other.data());
        // Removing the panel deletes it and resets spacing and stretch, so that the empty column
        // takes no room.
        dialog.setPanelWidget(nullptr);
        QVERIFY(other.isNull());
        QCOMPARE(grid->horizontalSpacing(), 0);
        QCOMPARE(grid->columnStretch(0), 0);
        QCOMPARE(grid->columnStretch(1), 0);
    }

    void buttonRowAndMargins()
    {
        CommonDialog dialog;
        auto *extra = new QPushButton(QStringLiteral("Extra"));
        dialog.prependDialogButton(extra);
        QVERIFY(extra->x() <= dialog.backButton()->x());
        auto *row = qobject_cast<QBoxLayout *>(buttonRowOf(dialog));
        QVERIFY(row);
        // A layout counts spacers as well as widgets, so index 1 means that one item stands before
        // the button.
        QCOMPARE(row->indexOf(extra), 1);
        dialog.setHasMargins(true);
        QVERIFY(dialog.layout()->contentsMargins() != QMargins());
        dialog.setHasMargins(false);
        QCOMPARE(dialog.layout()->contentsMargins(), QMargins());
        // With this constraint the layout holds the dialog at its size hint, and the user cannot
        // resize it.
        dialog.setHasFixedSize(true);
        QCOMPARE(dialog.layout()->sizeConstraint(), QLayout::SetFixedSize);
        dialog.setHasFixedSize(false);
        QCOMPARE(dialog.layout()->sizeConstraint(), QLayout::SetDefaultConstraint);
    }

    void escape_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("canBeCanceled");
        QTest::addColumn<int>("answer"); // of the question; 0: none asked
        QTest::addColumn<bool>("closed");
        QTest::newRow("closes") << int(CommonDialog::EscapeCloses) << true << 0 << true;
        QTest::newRow("ignored") << int(CommonDialog::EscapeIgnored) << true << 0 << false;
        QTest::newRow("asks, no") << int(CommonDialog::EscapeAsks) << true << int(QMessageBox::No) << false;
        QTest::newRow("asks, yes") << int(CommonDialog::EscapeAsks) << true << int(QMessageBox::Yes) << true;
        // A dialog that cannot be cancelled ignores Escape in the mode that closes at once. The
        // next row shows the same for the mode that asks, even when the answer is Yes.
        QTest::newRow("closes, cannot cancel") << int(CommonDialog::EscapeCloses) << false << 0 << false;
        QTest::newRow("asks, yes, cannot cancel") << int(CommonDialog::EscapeAsks) << false << int(QMessageBox::Yes)
                                                  << false;
    }

    void escape()
    {
        QFETCH(int, mode);
        QFETCH(bool, canBeCanceled);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        CommonDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Rename files"));
        dialog.setEscapeKeyMode(CommonDialog::EscapeKeyMode(mode));
        dialog.setCanBeCanceled(canBeCanceled);
        QCOMPARE(dialog.cancelButton()->isEnabled(), canBeCanceled);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        ModalAnswerer answerer;
        // The answer has to be prepared before the key press. The question is modal, so keyClick()
        // returns after it has been answered.
        if (answer != 0)
            answerer.answerQuestion(0xdd4e06c8_msg, QMessageBox::StandardButton(answer));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(answerer.isDone());
        if (answer != 0) {
            // The question takes its title from the dialog, so the user can see which window it is
            // about.
            QCOMPARE(answerer.calls().first().title, QStringLiteral("Rename files"));
            QCOMPARE(answerer.calls().first().text, QStringLiteral("Do you really want to close the dialog window?"));
        }
        QCOMPARE(!dialog.isVisible(), closed);
        // The result is compared for a closed dialog alone; an open one has none yet.
        if (closed)
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void closeButtonRefusedWhenNotCancelable()
    {
        CommonDialog dialog;
        dialog.setCanBeCanceled(false);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // close() returns false when the dialog refuses the close event. This covers the window's
        // own close button, which does not go through Escape or Cancel.
        QVERIFY(!dialog.close());
        QVERIFY(dialog.isVisible());
        dialog.setCanBeCanceled(true);
        QVERIFY(dialog.close());
    }

    // Each side is raised to at least 200 and then limited to three quarters of the available
    // space: 1920 x 1080 allows 1440 x 810. Width and height are treated separately.
    void initialSize_data()
    {
        QTest::addColumn<QSize>("hint");
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("small hint") << QSize(150, 150) << QSize(1920, 1080) << QSize(200, 200);
        QTest::newRow("200 stays") << QSize(200, 201) << QSize(1920, 1080) << QSize(200, 201);
        QTest::newRow("invalid hint") << QSize(-1, -1) << QSize(1920, 1080) << QSize(200, 200);
        QTest::newRow("large hint") << QSize(3000, 2000) << QSize(1920, 1080) << QSize(1440, 810);
        // The limit is rounded to the nearest pixel: 750.75 becomes 751 and 752.25 becomes 752.
        QTest::newRow("odd screen") << QSize(3000, 2000) << QSize(1001, 1003) << QSize(751, 752);
        // The limit wins over the minimum of 200: a space of 200 x 160 allows just 150 x 120.
        QTest::newRow("tiny screen") << QSize(100, 100) << QSize(200, 160) << QSize(150, 120);
        QTest::newRow("offscreen") << QSize(700, 500) << QSize(800, 600) << QSize(600, 450);
    }

    void initialSize()
    {
        QFETCH(QSize, hint);
        QFETCH(QSize, available);
        QFETCH(QSize, expected);
        QCOMPARE(CommonDialog::initialSize(hint, available), expected);
    }

    void sizeOnShow()
    {
        const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
        HintDialog small(QSize(150, 150));
        small.show();
        QCOMPARE(small.size(), QSize(200, 200));

        // Twice the available space is sure to reach the limit on any screen. The expected size is
        // computed because the screen of the test machine is not known.
        HintDialog large(available * 2);
        large.show();
        QCOMPARE(large.size(), CommonDialog::initialSize(available * 2, available));

        // The initial size applies to the first showing. A size set later survives hiding and
        // showing again.
        small.hide();
        small.resize(333, 222);
        small.show();
        QCOMPARE(small.size(), QSize(333, 222));
    }

    void sizeByScreenPortion_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("expected");
        // Half of 1920 x 1080 is 960 x 540, below the minimum of 1200 x 800. Half of 5120 x 2880
        // is 2560 x 1440 and is cut to the maximum. Half of 2560 x 1800 lies between the two and
        // stays.
        QTest::newRow("full HD") << QSize(1920, 1080) << QSize(1200, 800);
        QTest::newRow("5K") << QSize(5120, 2880) << QSize(1920, 1080);
        QTest::newRow("between") << QSize(2560, 1800) << QSize(1280, 900);
        // A size of zero, for want of a screen, ends at the minimum and so still gives a usable
        // dialog.
        QTest::newRow("no screen") << QSize(0, 0) << QSize(1200, 800);
    }

    void sizeByScreenPortion()
    {
        QFETCH(QSize, screen);
        QFETCH(QSize, expected);
        QCOMPARE(CommonDialog::sizeByScreenPortion(screen, 50, QSize(1200, 800), QSize(1920, 1080)), expected);
        // The minimum wins over a smaller maximum.
        QCOMPARE(CommonDialog::sizeByScreenPortion(screen, 50, QSize(1200, 800), QSize(100, 100)), QSize(1200, 800));
    }

    void pageTitle()
    {
        TestPage page;
        QSignalSpy titles(&page, &CommonDialogPage::pageTitleChanged);
        page.setTitle(QStringLiteral("General"));
        page.setTitle(QStringLiteral("General"));
        // Setting the same title again sends the signal again, so a receiver must not take it for
        // a real change.
        QCOMPARE(titles.count(), 2);
        QCOMPARE(page.title(), QStringLiteral("General"));
        QVERIFY(!page.isUndecorated());
    }

    void hintDialog_data()
    {
        QTest::addColumn<bool>("check");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("OK, box untouched") << false << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("OK, box checked") << true << int(Qt::Key_Return) << int(QDialog::Accepted);
        // The check box counts however the dialog is closed: Escape rejects the dialog but the
        // wish not to see the hint again is kept.
        QTest::newRow("Escape, box checked") << true << int(Qt::Key_Escape) << int(QDialog::Rejected);
        QTest::newRow("Escape, box untouched") << false << int(Qt::Key_Escape) << int(QDialog::Rejected);
    }

    void hintDialog()
    {
        QFETCH(bool, check);
        QFETCH(int, key);
        QFETCH(int, result);
        DidYouKnowDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Did you know?"));
        QCOMPARE(dialog.checkBox()->text(), QStringLiteral("Don't show this message again"));
        QVERIFY(dialog.cancelButton()->isHidden());
        QVERIFY(!dialog.okButton()->isHidden());
        dialog.setText(QStringLiteral("You can drop <b>folders</b> on the table."));
        QCOMPARE(dialog.textLabel()->text(), QStringLiteral("You can drop <b>folders</b> on the table."));
        QVERIFY(dialog.showThisAgain());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Clicks near the left edge at half height, where the box is drawn. The middle of the
        // widget may lie beyond the text if the layout has stretched it, and a click there would
        // not toggle the box.
        if (check)
            QTest::mouseClick(dialog.checkBox(), Qt::LeftButton, {}, QPoint(5, dialog.checkBox()->height() / 2));
        TestSupport::saveScreenshot(&dialog, QStringLiteral("didyouknowdialog"));
        // Return reaches the default button OK, and Escape rejects the dialog.
        QTest::keyClick(&dialog, Qt::Key(key));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), result);
        QCOMPARE(dialog.showThisAgain(), !check);
    }

private:
    // Not a slot, so QtTest does not run it as a test. The result is null if no layout matches,
    // and the caller checks for that after its cast.
    static QLayout *buttonRowOf(const CommonDialog &dialog)
    {
        // The button row is the layout that holds the OK button.
        for (QBoxLayout *box : dialog.findChildren<QBoxLayout *>()) {
            // indexOf() finds direct items alone, so an outer layout that merely contains the
            // button row is passed over.
            if (box->indexOf(dialog.okButton()) >= 0)
                return box;
        }
        return nullptr;
    }
};

} // namespace CommonDialogTests

QUAVERO_TEST_MAIN(CommonDialogTests::TestCommonDialog)
#include "tst_commondialog.moc"
