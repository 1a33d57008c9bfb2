// The tree-view dialog: the page tree and the selection following the shown page, the tab and scroll
// area around each page, and the input status gathered from pages out of sight.
#include "support/Screenshot.h"
#include "support/TestCatalogue.h"
#include "support/TestMain.h"

#include "guiutil/CommonDialogLayoutPage.h"
#include "guiutil/ExtTreeWidget.h"
#include "guiutil/IconProvider.h"
#include "guiutil/TreeViewDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>

namespace TreeViewDialogTests {

namespace {

// A page whose loaded state and input status a test sets, and that records why it was shown.
class TreeTestPage : public CommonDialogLayoutPage
{
public:
    // Each page gets one row whose line edit is labelled with the page's own title.
    explicit TreeTestPage(const QString &title, const QString &identifier = QString())
    {
        setTitle(title);
        setIdentifier(identifier);
        addPageWidget(new QLineEdit(this), title, QString());
    }

    // The overrides hand back plain fields, so a test sets a page's state directly without driving
    // its editor. Assigning a field signals nothing; the dialog learns of it only when it next
    // asks the page.
    InputStatus inputStatus() const override { return status; }
    bool isLoaded() const override { return loaded; }
    // Loading does no work but set the flag, so a page that starts unloaded tells by it whether
    // the dialog has loaded it.
    void load() override { loaded = true; }
    bool isUndecorated() const override { return undecorated; }
    void updatePage(UpdateReason reason) override { reasons.append(reason); }

    InputStatus status;
    bool loaded = false;
    bool undecorated = false;
    // Kept in call order, one entry for each update, so comparing the list also catches a page
    // that was updated twice.
    QList<UpdateReason> reasons;
};

// Pages A (children A1 and A2) and B in a dialog.
struct TreeDialog
{
    // The children and the link row are in place before setTopLevelPages(), which is given only
    // the two roots; A1 and A2 reach the dialog through A's childPages().
    TreeDialog()
    {
        a = new TreeTestPage(QStringLiteral("A"), QStringLiteral("a"));
        a1 = new TreeTestPage(QStringLiteral("A1"), QStringLiteral("a1"));
        a2 = new TreeTestPage(QStringLiteral("A2"), QStringLiteral("a2"));
        b = new TreeTestPage(QStringLiteral("B"), QStringLiteral("b"));
        // Only A has an icon, which leaves B as the case of a tree item without one.
        a->setIcon(IconProvider::icon("folder"));
        a->childPages() << a1 << a2;
        // A row of text alone, with no widget. The link's target is the identifier of B, not its
        // title.
        a2->addPageWidget(nullptr, QString(), QStringLiteral("Go to <a href='b'>B</a>."));
        dialog.setTopLevelPages({a, b});
    }

    // Looks a page up by the title used in the data rows. An unknown title gives null, which
    // inputStatus() would dereference, so the rows must use A, A1, A2 or B.
    TreeTestPage *page(const QString &title) const
    {
        for (TreeTestPage *p : {a, a1, a2, b}) {
            if (p->title() == title)
                return p;
        }
        return nullptr;
    }

    TreeViewDialog dialog;
    TreeTestPage *a;
    TreeTestPage *a1;
    TreeTestPage *a2;
    TreeTestPage *b;
};

// The tree's items depth first as "title" or "title+" when expanded with children and "title*" when current.
QStringList treeItems(const TreeViewDialog &dialog)
{
    QStringList items;
    // The iterator also visits the children of collapsed items, so the list has the same entries
    // whatever is expanded; only the "+" marks differ.
    for (QTreeWidgetItemIterator it(dialog.pageTree()); *it; ++it) {
        QString text = (*it)->text(0);
        // The child count is checked too, so that a leaf carries no "+" whatever its expanded
        // state.
        if ((*it)->childCount() > 0 && (*it)->isExpanded())
            text += QLatin1Char('+');
        // Appended after the "+", so an expanded current item reads "A+*", not "A*+".
        if (*it == dialog.pageTree()->currentItem())
            text += QLatin1Char('*');
        items << text;
    }
    return items;
}

} // namespace

// Each test builds its own dialog, so the loaded flags and recorded reasons start fresh. Only the
// catalogue and the icon path are shared between tests.
class TestTreeViewDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/guiutil.xml"));
        // The list of root paths is static and outlives a single dialog, so the path is added only
        // if it is not there yet.
        if (!IconProvider::_iconRootPaths.contains(QStringLiteral(":/icons")))
            IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
    }

    void treeOfPages()
    {
        TreeDialog tree;
        QCOMPARE(treeItems(tree.dialog), (QStringList{"A+*", "A1", "A2", "B"}));
        QCOMPARE(tree.dialog.currentPage(), tree.a);
        // Becoming the current page loaded A, though no test code called load(). A1 stays
        // unloaded, as being in the tree is not enough.
        QVERIFY(tree.a->loaded);
        QVERIFY(!tree.a1->loaded);
        QVERIFY(!tree.dialog.itemOfPage(tree.a)->icon(0).isNull());
        // Asks for the stored data itself, because icon(0) would return an empty icon here without
        // telling whether anything had been set.
        QVERIFY(tree.dialog.itemOfPage(tree.b)->data(0, Qt::DecorationRole).isNull());
        QCOMPARE(tree.dialog.pageTree()->minimumWidth(), 250);
        QCOMPARE(tree.dialog.pageTree()->iconSize(), IconProvider::defaultIconSize());
    }

    void selectionFollowsPages()
    {
        TreeDialog tree;
        tree.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree.dialog));
        QTreeWidget *view = tree.dialog.pageTree();
        QTreeWidgetItem *a2Item = tree.dialog.itemOfPage(tree.a2);
        // Item views take mouse events on their viewport, and visualItemRect() is in viewport
        // coordinates, so the click goes there and not to the tree itself. The window is exposed
        // first so that the items have been laid out.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualItemRect(a2Item).center());
        QCOMPARE(tree.dialog.currentPage(), tree.a2);
        // A single entry: selecting the item and showing its page must not update the page twice.
        QCOMPARE(tree.a2->reasons, (QList<CommonDialogPage::UpdateReason>{CommonDialogPage::DirectUpdate}));

        // The link on A2 shows B and selects it.
        QLabel *link = nullptr;
        // The page's rows bring labels of their own, so the one with the link is found by its
        // text.
        for (QLabel *label : tree.a2->findChildren<QLabel *>()) {
            if (label->text().contains(QLatin1String("href")))
                link = label;
        }
        QVERIFY(link);
        // Emitting the signal stands in for a click on the link, whose position inside the label
        // would otherwise have to be worked out.
        emit link->linkActivated(QStringLiteral("b"));
        QCOMPARE(tree.dialog.currentPage(), tree.b);
        QCOMPARE(treeItems(tree.dialog), (QStringList{"A+", "A1", "A2", "B*"}));

        tree.dialog.setCurrentPageId(QStringLiteral("a1"));
        QCOMPARE(treeItems(tree.dialog), (QStringList{"A+", "A1*", "A2", "B"}));
        // Shown once for the call and once for the item that became current.
        QCOMPARE(tree.a1->reasons.size(), 2);
    }

    void decoration()
    {
        TreeDialog tree;
        // QScrollArea::setWidget() puts its widget under the viewport, so the scroll area is the
        // grandparent of the page.
        auto *scrollArea = qobject_cast<QScrollArea *>(tree.a->parentWidget()->parentWidget());
        QVERIFY(scrollArea);
        QVERIFY(scrollArea->widgetResizable());
        QCOMPARE(scrollArea->focusPolicy(), Qt::NoFocus);
        QCOMPARE(scrollArea->frameShape(), QFrame::NoFrame);
        QTabWidget *tabs = nullptr;
        // QTabWidget keeps its pages in an inner stacked widget, so the loop climbs until it meets
        // the tab widget instead of counting parents. Without one it runs out of parents and the
        // check below fails.
        for (QWidget *w = scrollArea; w && !tabs; w = w->parentWidget())
            tabs = qobject_cast<QTabWidget *>(w);
        QVERIFY(tabs);
        QCOMPARE(tabs->count(), 1);
        QCOMPARE(tabs->tabText(0), QStringLiteral("A"));
        QVERIFY(!tabs->tabIcon(0).isNull());

        auto *bare = new TreeTestPage(QStringLiteral("Bare"));
        // Set before the page is handed over, so that the flag already holds when the dialog takes
        // the page in.
        bare->undecorated = true;
        TreeViewDialog dialog;
        dialog.setTopLevelPages({bare});
        QCOMPARE(bare->parentWidget(), &dialog);
        QCOMPARE(dialog.currentPage(), bare);
    }

    // Notifications and OK from the status of the pages, current or out of sight.
    void inputStatus_data()
    {
        // "current" is the page shown, "page" the one given the status. They differ in the hidden
        // rows. A type of -1 means that no notification is set.
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QStringList>("notifications");
        QTest::addColumn<bool>("okEnabled");
        const int error = int(MessageType::Error);
        const int warning = int(MessageType::Warning);
        const int info = int(MessageType::Info);
        // The expected text is the type's number, a colon and the notification. An error from a
        // page out of sight gets that page's title in front: "2:A1: Broken", against "2:Broken"
        // when A1 is current.
        QTest::newRow("hidden loaded error") << "A" << "A1" << true << error << false << QStringList{"2:A1: Broken"} << false;
        QTest::newRow("hidden loaded warning") << "A" << "A1" << true << warning << true << QStringList{} << true;
        QTest::newRow("hidden loaded info") << "A" << "A1" << true << info << true << QStringList{} << true;
        // The same error as in the first row, but an unloaded page is left out altogether: neither
        // its notification nor its invalid state counts, and OK stays enabled.
        QTest::newRow("hidden unloaded error") << "A" << "A1" << false << error << false << QStringList{} << true;
        // The valid flag alone disables OK, so a hidden page can block the dialog without any
        // message.
        QTest::newRow("hidden invalid without notification") << "A" << "B" << true << -1 << false << QStringList{} << false;
        QTest::newRow("current error") << "A1" << "A1" << true << error << false << QStringList{"2:Broken"} << false;
        QTest::newRow("current warning") << "A1" << "A1" << true << warning << true << QStringList{"1:Broken"} << true;
        QTest::newRow("current invalid without notification") << "A1" << "A1" << true << -1 << false << QStringList{} << false;
    }

    void inputStatus()
    {
        QFETCH(QString, current);
        QFETCH(QString, page);
        QFETCH(bool, loaded);
        QFETCH(int, type);
        QFETCH(bool, valid);
        QFETCH(QStringList, notifications);
        QFETCH(bool, okEnabled);
        TreeDialog tree;
        TreeTestPage *target = tree.page(page);
        if (type >= 0)
            target->status.notifications = {UserNotification(MessageType(type), QStringLiteral("Broken"))};
        target->status.valid = valid;
        target->loaded = loaded;
        // Comes after the status is set, as the fields report no change. Where A is to be current
        // it already is, and showing it again makes the dialog take in the new state.
        tree.dialog.showPage(tree.page(current), CommonDialogPage::DirectUpdate);

        QStringList shown;
        for (const UserNotification &notification : tree.dialog.userNotifications())
            shown << QStringLiteral("%1:%2").arg(int(notification.type)).arg(notification.text);
        QCOMPARE(shown, notifications);
        QCOMPARE(tree.dialog.isInputValid(), okEnabled);
        QCOMPARE(tree.dialog.okButton()->isEnabled(), okEnabled);
    }

    void sizeHint()
    {
        TreeViewDialog dialog;
        // The offscreen screen is smaller than the minimum.
        QCOMPARE(dialog.sizeHint(), QSize(1200, 800));
    }

    void screenshot()
    {
        TreeDialog tree;
        // A1 is never shown here, so its loaded flag is set by hand; an error on an unloaded page
        // would not disable OK.
        tree.a1->loaded = true;
        tree.a1->status.notifications = {UserNotification(MessageType::Error, QStringLiteral("The value is missing."))};
        tree.a1->status.valid = false;
        tree.dialog.showPage(tree.a, CommonDialogPage::DirectUpdate);
        tree.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree.dialog));
        QVERIFY(!tree.dialog.okButton()->isEnabled());
        TestSupport::saveScreenshot(&tree.dialog, QStringLiteral("treeviewdialog-hidden-error"));
    }
};

} // namespace TreeViewDialogTests

QUAVERO_TEST_MAIN(TreeViewDialogTests::TestTreeViewDialog)
#include "tst_treeviewdialog.moc"
