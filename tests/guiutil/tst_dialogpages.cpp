// The standard pages: rows of the layout page, links of the navigation page to its children, and
// the error page showing the newest problem of a logger.
#include "support/TestCatalogue.h"
#include "support/TestMain.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/LogEvent.h"
#include "guiutil/CommonDialog.h"
#include "guiutil/CommonDialogErrorPage.h"
#include "guiutil/CommonDialogLayoutPage.h"
#include "guiutil/CommonDialogNavigationPage.h"
#include "guiutil/LayoutUtil.h"
#include "guiutil/LogMessageWidget.h"
#include "guiutil/LogTableWidget.h"
#include "guiutil/TaskWidget.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace DialogPagesTests {

namespace {

// "title", "description" or "widget" for each item of a row, in order.
QStringList rowParts(QLayout *row, const QWidget *widget)
{
    QStringList parts;
    for (int i = 0; i < row->count(); ++i) {
        QWidget *item = row->itemAt(i)->widget();
        // Compared before the label check, so the row's own widget is recognised whatever its
        // type. When the row has no widget, a spacer would match the null pointer here and show up
        // as an extra "widget", which fails the comparison.
        if (item == widget)
            parts << QStringLiteral("widget");
        else if (auto *label = qobject_cast<QLabel *>(item))
            parts << (label->styleSheet().contains(QLatin1String("bold")) ? QStringLiteral("title")
                                                                          : QStringLiteral("description"));
        else
            parts << QStringLiteral("?");
    }
    return parts;
}

// The task widget's link labels, top to bottom.
QList<QLabel *> linkLabels(const TaskWidget *widget)
{
    QList<QLabel *> links;
    const QList<QLabel *> labels = widget->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        // Headings and other texts are labels as well; only rich text with an anchor counts as a
        // link.
        if (label->text().contains(QLatin1String("<a ")))
            links.append(label);
    }
    // findChildren() follows the object tree, not the screen, so the labels are sorted by their
    // height in the window. The positions exist only after layout, so the dialog must be shown
    // before this is called.
    std::sort(links.begin(), links.end(), [](const QLabel *a, const QLabel *b) {
        return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
    });
    return links;
}

// The event is a local that is gone when this returns, so the logger must not hold on to the
// pointer.
void logText(BufferedLogger &logger, MessageType type, const QString &text)
{
    const LogEvent event(text, type);
    logger.log(&event);
}

} // namespace

class TestDialogPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::loadCatalogue(QStringLiteral(":/translations/guiutil.xml")); }

    // The parts column gives the expected items in order: title, description, widget. An empty
    // text or a null widget must leave no item behind, and the last row expects a row layout with
    // nothing in it.
    void layoutPageRows_data()
    {
        QTest::addColumn<bool>("withWidget");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("title only") << false << "Title" << "" << QStringList{"title"};
        QTest::newRow("description only") << false << "" << "Text" << QStringList{"description"};
        QTest::newRow("widget only") << true << "" << "" << QStringList{"widget"};
        QTest::newRow("all three") << true << "Title" << "Text" << QStringList{"title", "description", "widget"};
        QTest::newRow("nothing") << false << "" << "" << QStringList{};
    }

    void layoutPageRows()
    {
        QFETCH(bool, withWidget);
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(QStringList, parts);
        CommonDialogLayoutPage page;
        // A first row is added so that the row under test is the second one and the spacing
        // between two rows can be checked as well.
        page.addPageWidget(new QLineEdit(&page), QStringLiteral("First"), QString());
        QWidget *widget = withWidget ? new QLineEdit(&page) : nullptr;
        page.addPageWidget(widget, title, description);

        QVBoxLayout *layout = page.pageLayout();
        QCOMPARE(page.layout(), layout);
        QCOMPARE(layout->alignment(), Qt::AlignTop);
        QCOMPARE(layout->count(), 4); // spacing, first row, spacing, this row
        QCOMPARE(layout->itemAt(2)->spacerItem()->sizeHint().height(), 20);
        // The row under test sits at index 3, after two spacings and the first row.
        QLayout *row = layout->itemAt(3)->layout();
        QVERIFY(row);
        QCOMPARE(rowParts(row, widget), parts);

        const int indent = LayoutUtil::radioButtonMargins().left();
        // Without this check, an indent of 0 would let the margin comparisons below pass with no
        // indentation at all.
        QVERIFY(indent > 0);
        for (int i = 0; i < row->count(); ++i) {
            QWidget *item = row->itemAt(i)->widget();
            auto *label = qobject_cast<QLabel *>(item);
            // Only title and description are labels here, so the text tells them apart. With an
            // empty title the description does not match it and takes the next branch.
            if (label && label->text() == title) {
                QCOMPARE(label->styleSheet(), QStringLiteral("QLabel { font-size: 10pt; font-weight: bold; }"));
                QCOMPARE(label->contentsMargins().left(), 0);
            } else if (label) {
                QCOMPARE(label->text(), description);
                QCOMPARE(label->styleSheet(), QStringLiteral("QLabel { font-style: italic; }"));
                QVERIFY(label->wordWrap());
                QCOMPARE(label->contentsMargins(), QMargins(indent, 0, 0, 0));
            } else {
                QCOMPARE(item->contentsMargins(), QMargins(indent, 0, 0, 0));
            }
        }
    }

    // A link in a description names a page by its identifier; activating it must make the dialog
    // switch to that page.
    void layoutPageDescriptionLinkShowsPage()
    {
        auto *page = new CommonDialogLayoutPage();
        page->addPageWidget(nullptr, QString(), QStringLiteral("See <a href='other'>the other page</a>."));
        auto *other = new CommonDialogLayoutPage();
        other->setIdentifier(QStringLiteral("other"));
        CommonDialog dialog;
        dialog.setTopLevelPages({page, other});
        dialog.showPage(page, CommonDialogPage::DirectUpdate);
        QCOMPARE(dialog.currentPage(), page);
        auto *label = page->findChild<QLabel *>();
        QVERIFY(label);
        QCOMPARE(label->contextMenuPolicy(), Qt::NoContextMenu);
        // Emits the label's own signal instead of clicking, so the test does not depend on where
        // the link is drawn.
        emit label->linkActivated(QStringLiteral("other"));
        QCOMPARE(dialog.currentPage(), other);
    }

    void navigationPageLinks_data()
    {
        QTest::addColumn<QStringList>("children");
        QTest::newRow("three children") << QStringList{"First", "Second", "Third"};
        QTest::newRow("no children") << QStringList{};
    }

    // The page builds its links only when it is loaded, one per child in the order of the
    // children. The test follows it from unloaded to shown, then through a link and a second load.
    void navigationPageLinks()
    {
        QFETCH(QStringList, children);
        auto *navigation = new CommonDialogNavigationPage();
        navigation->setTitle(QStringLiteral("Overview"));
        QList<CommonDialogPage *> childPages;
        for (const QString &title : children) {
            auto *child = new CommonDialogLayoutPage();
            child->setTitle(title);
            navigation->childPages().append(child);
            childPages.append(child);
        }
        CommonDialog dialog;
        dialog.setTopLevelPages({navigation});
        // Adding the page to the dialog must not load it yet, so there is no task widget until it
        // is shown.
        QVERIFY(!navigation->isLoaded());
        QCOMPARE(navigation->taskWidget(), nullptr);
        dialog.showPage(navigation, CommonDialogPage::DirectUpdate);
        QVERIFY(navigation->isLoaded());
        TaskWidget *tasks = navigation->taskWidget();
        QVERIFY(tasks);
        QVERIFY(!tasks->autoUpdate());
        // The dialog has to be on screen and laid out before the links can be sorted by position.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        QStringList texts;
        for (const QLabel *label : tasks->findChildren<QLabel *>()) {
            if (!label->text().isEmpty())
                texts << label->text();
        }
        QVERIFY2(texts.contains(QStringLiteral("Please select a subpage.")), qPrintable(texts.join('|')));

        const QList<QLabel *> links = linkLabels(tasks);
        QCOMPARE(links.size(), children.size());
        for (int i = 0; i < links.size(); ++i)
            QVERIFY2(links.at(i)->text().contains(children.at(i)), qPrintable(links.at(i)->text()));
        // The row without children ends here: the steps below use the first and second child,
        // which it does not have.
        if (links.isEmpty())
            return;

        // Created after the first page is shown, so it counts only the change made by the link.
        QSignalSpy changes(&dialog, &CommonDialog::currentPageChanged);
        emit links.at(1)->linkActivated(QStringLiteral("."));
        QCOMPARE(dialog.currentPage(), childPages.at(1));
        QCOMPARE(changes.size(), 1);

        // Loading again builds nothing new; titles changed later do not reach the links.
        childPages.at(0)->setTitle(QStringLiteral("Renamed"));
        dialog.showPage(navigation, CommonDialogPage::DirectUpdate);
        // The same pointer and an unchanged number of actions show that the second load did not
        // build the links again.
        QCOMPARE(navigation->taskWidget(), tasks);
        QCOMPARE(tasks->actions().size(), children.size());
        // The action still carries "First" although the page is now called "Renamed", since its
        // text was taken at the first load.
        QCOMPARE(tasks->actions().first()->text(), children.first());
    }

    // The slot that opens a child receives no argument, so an action the page did not create must
    // not lead to a link.
    void navigationPageIgnoresForeignActions()
    {
        auto *navigation = new CommonDialogNavigationPage();
        auto *child = new CommonDialogLayoutPage();
        navigation->childPages().append(child);
        // Loads the page directly, as no dialog is needed to build its actions.
        navigation->load();
        QSignalSpy links(navigation, &CommonDialogPage::pageLinkActivated);
        QAction foreign(nullptr);
        // Connects by name, since the slot is reached here through the meta-object and not as a
        // member function.
        QObject::connect(&foreign, SIGNAL(triggered()), navigation, SLOT(onShowChildPage()));
        foreign.trigger();
        QVERIFY(links.isEmpty());
        // The counter-check: one of the page's own actions does emit the link, so the empty spy
        // above was not due to a broken connection.
        navigation->taskWidget()->actions().first()->trigger();
        QCOMPARE(links.size(), 1);
        QCOMPARE(links.first().first().value<CommonDialogPage *>(), child);
        // No dialog has been given these pages, so the test deletes both. The child is deleted
        // separately, which relies on the navigation page leaving it alive.
        delete navigation;
        delete child;
    }

    // The page picks its event each time it is shown: the newest warning or error, passing over
    // newer information. Here "Disk full" is chosen although "Done" was logged after it.
    void errorPageShowsNewestProblem()
    {
        BufferedLogger logger;
        logText(logger, MessageType::Warning, QStringLiteral("Slow disk"));
        logText(logger, MessageType::Error, QStringLiteral("Disk full"));
        logText(logger, MessageType::Info, QStringLiteral("Done"));
        auto *page = new CommonDialogErrorPage(&logger);
        CommonDialog dialog;
        dialog.setTopLevelPages({page});
        QCOMPARE(page->layout()->contentsMargins(), QMargins());
        LogMessageWidget *widget = page->logMessageWidget();
        // Opens the table beforehand, so that the check below proves that showing the page closes
        // it.
        widget->setShowTable(true);
        dialog.showPage(page, CommonDialogPage::DirectUpdate);
        QCOMPARE(widget->shownEvent().message(), QStringLiteral("Disk full"));
        QCOMPARE(widget->messageType(), MessageType::Error);
        QVERIFY(!widget->isTableShown());

        // A warning newer than the error must replace it, which shows that age decides and not
        // severity.
        logText(logger, MessageType::Warning, QStringLiteral("Retry later"));
        widget->setShowTable(true);
        // The page is already the current one; showing it again must still refresh the event and
        // close the table.
        dialog.showPage(page, CommonDialogPage::DirectUpdate);
        QCOMPARE(widget->shownEvent().message(), QStringLiteral("Retry later"));
        QVERIFY(!widget->isTableShown());
    }
};

} // namespace DialogPagesTests

QUAVERO_TEST_MAIN(DialogPagesTests::TestDialogPages)
#include "tst_dialogpages.moc"
