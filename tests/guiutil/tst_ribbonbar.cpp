// The ribbon bar: button forms by icon, the group grid, pages that shrink and grow their groups as
// the window narrows and widens, the bar built from an action tree, and the button tool tips.
#include "support/Screenshot.h"
#include "support/TestMain.h"

#include "guiutil/ActionTree.h"
#include "guiutil/ActionUtil.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LayoutUtil.h"
#include "guiutil/RibbonBar.h"
#include "guiutil/RibbonButton.h"
#include "guiutil/RibbonGroup.h"
#include "guiutil/RibbonPage.h"

#include <QGridLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

// Runs Qt Test checks against buttons, groups, pages and the bar, from the smallest part up to a
// bar generated from an action tree. Several tests are table driven: a slot ending in _data fills
// the rows, and the slot of the same name runs once for each row. Helpers turn layouts and shrink
// states into short strings, so tables can hold them and failures stay readable. A message handler
// installed around each run gathers style sheet warnings in one shared list, so a run can fail in
// cleanup even though its own checks passed. Groups are filled with buttons and updated first,
// then added to a page, and only then is the page resized.
Q_DECLARE_METATYPE(RibbonButtonSize)

namespace RibbonBarTests {

namespace {

// Turns the word from a test table into an icon. A word without a branch here, such as "none",
// gives a null icon.
QIcon makeIcon(const QString &kind)
{
    if (kind == QLatin1String("16 and 32"))
        return IconProvider::icon("add");
    if (kind == QLatin1String("16 only")) {
        // An icon made from a single pixmap offers only that pixmap's size, so a 32 pixel form has
        // nothing to draw from.
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::darkGreen);
        return QIcon(pixmap);
    }
    return QIcon();
}

// Warnings such as a style sheet that does not parse make a test fail.
QStringList &caughtWarnings()
{
    // The message handler is a plain function without an object to keep state in, so the list
    // lives here and is created on first use.
    static QStringList warnings;
    return warnings;
}

// While installed, this replaces the earlier handler and does not call it, so messages that match
// neither word are dropped instead of printed.
void catchWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Qt's complaint about a bad sheet contains both words. Either one is enough here, in any
    // case, so a warning that merely mentions parsing also fails the test.
    const bool aboutStyleSheets = message.contains(QLatin1String("stylesheet"), Qt::CaseInsensitive)
                                  || message.contains(QLatin1String("parse"), Qt::CaseInsensitive);
    if ((type == QtWarningMsg || type == QtCriticalMsg) && aboutStyleSheets)
        caughtWarnings() << message;
}

// Keeps the order of the page's list, so one string comparison checks both which groups are shrunk
// and in what order. With nothing shrunk the result is empty, which is what a step like "W>"
// expects.
QString shrunkNames(const RibbonPage &page)
{
    QStringList names;
    for (const RibbonGroup *group : page.shrunkGroups())
        names << group->title();
    return names.join(QLatin1Char(','));
}

// Place of one button in the group's grid. The column span is left out because the tables do not
// check it.
struct GridCell
{
    int row, column, rowSpan;
    bool operator==(const GridCell &other) const
    {
        return row == other.row && column == other.column && rowSpan == other.rowSpan;
    }
};

// Writes each cell as row/column/span, joined by blanks: a full height button in the second column
// reads "0/1/3".
QString describeCells(const QList<GridCell> &cells)
{
    QStringList parts;
    for (const GridCell &cell : cells)
        parts << QStringLiteral("%1/%2/%3").arg(cell.row).arg(cell.column).arg(cell.rowSpan);
    return parts.join(QLatin1Char(' '));
}

// "row/column/span" of each button of the group, in button order.
QString gridCells(const RibbonGroup &group)
{
    // The lookup goes by type, so it relies on the button grid being the first QGridLayout found
    // below the group.
    const auto *grid = group.findChild<QGridLayout *>();
    QList<GridCell> cells;
    for (const RibbonButton *button : group.buttons()) {
        const int index = grid->indexOf(const_cast<RibbonButton *>(button));
        // The zeros matter: a button that is not in the grid has index -1, for which
        // getItemPosition writes nothing. It then shows as 0/0/0, a span that none of the expected
        // strings contain.
        GridCell cell{};
        // getItemPosition requires a target for the column span too; the value is dropped.
        int columnSpan = 0;
        grid->getItemPosition(index, &cell.row, &cell.column, &cell.rowSpan, &columnSpan);
        cells << cell;
    }
    return describeCells(cells);
}

// Builds a group whose actions belong to owner and whose widgets belong to parent. Callers declare
// owner before the widgets, so the actions are destroyed after the buttons that show them.
RibbonGroup *makeGroup(const QString &title, const QStringList &texts, QWidget *parent, QObject *owner,
                       RibbonButtonSize size = RibbonButtonSize::LargeWithText)
{
    auto *group = new RibbonGroup(title, parent);
    for (const QString &text : texts) {
        auto *action = new QAction(IconProvider::icon("add"), text, owner);
        group->appendButton(new RibbonButton(action, size, group));
        // Updating after each button, not once at the end, means the finished group has also been
        // through repeated updates with a growing number of buttons.
        group->updateGui();
    }
    return group;
}

} // namespace

// Qt Test calls initTestCase once, and init and cleanup around each test, for table driven tests
// around each row. The remaining slots are independent tests that build their own widgets.
class TestRibbonBar : public QObject
{
    Q_OBJECT

private:
    // Handler that was active before init, kept so that cleanup can put it back.
    QtMessageHandler _previousHandler = nullptr;

private slots:
    void initTestCase()
    {
        // The path list is static and thus shared by the whole process, so the path is added only
        // if absent. This has to happen before the first icon is asked for.
        if (!IconProvider::_iconRootPaths.contains(QStringLiteral(":/icons")))
            IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
        // The tests take for granted that this icon has both sizes. Checking it here stops the run
        // at the real cause, since Qt Test skips the tests when initTestCase fails.
        QVERIFY(IconProvider::icon("add").availableSizes().contains(QSize(32, 32)));
        QVERIFY(IconProvider::icon("add").availableSizes().contains(QSize(16, 16)));
    }

    void init()
    {
        // Emptied before each row, so a warning is charged to the row that caused it.
        caughtWarnings().clear();
        _previousHandler = qInstallMessageHandler(catchWarnings);
    }

    void cleanup()
    {
        // Restored before the check, because a failing QVERIFY2 returns at once. Otherwise the
        // handler would stay installed and the next init would save it as the previous one.
        qInstallMessageHandler(_previousHandler);
        QVERIFY2(caughtWarnings().isEmpty(), qPrintable(caughtWarnings().join(QLatin1Char('\n'))));
    }

    // The rule behind the rows: a large form needs a 32 pixel icon, and a form without text needs
    // some icon. If the request cannot be met, the button takes the nearest form that the icon
    // permits.
    void buttonForms_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<RibbonButtonSize>("requested");
        QTest::addColumn<RibbonButtonSize>("expected");
        QTest::addColumn<int>("iconExtent");
        QTest::addColumn<Qt::ToolButtonStyle>("style");
        using S = RibbonButtonSize;
        // Without an icon the text is all there is to show, so each of the four requests ends as
        // the small form with text.
        for (const S size : {S::LargeWithText, S::LargeIconOnly, S::SmallWithText, S::SmallIconOnly}) {
            const QByteArray number = QByteArray::number(int(size));
            QTest::newRow("no icon, size " + number) << "none" << size << S::SmallWithText << 16 << Qt::ToolButtonTextBesideIcon;
        }
        // With 16 pixels only, a large request drops to the small form but keeps its choice about
        // text: 0 becomes 2 and 1 becomes 3.
        QTest::newRow("16 only, size 0") << "16 only" << S::LargeWithText << S::SmallWithText << 16 << Qt::ToolButtonTextBesideIcon;
        QTest::newRow("16 only, size 1") << "16 only" << S::LargeIconOnly << S::SmallIconOnly << 16 << Qt::ToolButtonIconOnly;
        QTest::newRow("16 only, size 2") << "16 only" << S::SmallWithText << S::SmallWithText << 16 << Qt::ToolButtonTextBesideIcon;
        QTest::newRow("16 only, size 3") << "16 only" << S::SmallIconOnly << S::SmallIconOnly << 16 << Qt::ToolButtonIconOnly;
        // With both sizes each request is granted as it is; large forms use the 32 pixel icon and
        // small ones the 16 pixel icon.
        QTest::newRow("16 and 32, size 0") << "16 and 32" << S::LargeWithText << S::LargeWithText << 32 << Qt::ToolButtonTextUnderIcon;
        QTest::newRow("16 and 32, size 1") << "16 and 32" << S::LargeIconOnly << S::LargeIconOnly << 32 << Qt::ToolButtonIconOnly;
        QTest::newRow("16 and 32, size 2") << "16 and 32" << S::SmallWithText << S::SmallWithText << 16 << Qt::ToolButtonTextBesideIcon;
        QTest::newRow("16 and 32, size 3") << "16 and 32" << S::SmallIconOnly << S::SmallIconOnly << 16 << Qt::ToolButtonIconOnly;
    }

    void buttonForms()
    {
        QFETCH(QString, icon);
        QFETCH(RibbonButtonSize, requested);
        QFETCH(RibbonButtonSize, expected);
        QFETCH(int, iconExtent);
        QFETCH(Qt::ToolButtonStyle, style);
        // Declared before the button, so it outlives the button that refers to it.
        QAction action(makeIcon(icon), QStringLiteral("Add"), nullptr);
        RibbonButton button(&action, requested);
        QCOMPARE(button.buttonSize(), expected);
        // The preferred form is the one already adapted to the icon, not the one requested, so
        // growing later cannot bring back a form the icon does not permit.
        QCOMPARE(button.preferredSize(), expected);
        QCOMPARE(button.iconSize(), QSize(iconExtent, iconExtent));
        QCOMPARE(button.toolButtonStyle(), style);
        QCOMPARE(button.defaultAction(), &action);

        // Shrinking keeps the preferred form; growing returns to it.
        button.shrink();
        QCOMPARE(button.preferredSize(), expected);
        // One call shrinks by one step. Size 0 with both icons becomes 1, dropping the text but
        // keeping the large icon; size 1 or 2 becomes 3, and 3 stays. The missing icon has to be
        // tested first, because its expected form, small with text, would otherwise select the
        // icon only form.
        const RibbonButtonSize shrunk = icon == QLatin1String("none") ? RibbonButtonSize::SmallWithText
                                        : expected == RibbonButtonSize::LargeWithText ? RibbonButtonSize::LargeIconOnly
                                                                                      : RibbonButtonSize::SmallIconOnly;
        QCOMPARE(button.buttonSize(), shrunk);
        button.grow();
        QCOMPARE(button.buttonSize(), expected);
        QCOMPARE(button.toolButtonStyle(), style);
    }

    void buttonMinimumSize()
    {
        // The smallest form sets the minimum size, whatever form is shown.
        QAction action(makeIcon(QStringLiteral("16 and 32")), QStringLiteral("Add"), nullptr);
        RibbonButton small(&action, RibbonButtonSize::SmallIconOnly);
        RibbonButton large(&action, RibbonButtonSize::LargeWithText);
        QCOMPARE(large.minimumSize(), small.sizeHint());
        // Shows that the two forms really differ in height, so the comparison above says something
        // about the large button.
        QVERIFY(large.sizeHint().height() > small.sizeHint().height());
    }

    // Each row lists fragments the sheet must have and fragments of the other layout that it must
    // not have: the menu area is at the bottom of a large button and at the right of a small one.
    void buttonStyleSheets_data()
    {
        QTest::addColumn<RibbonButtonSize>("size");
        QTest::addColumn<bool>("menu");
        QTest::addColumn<QStringList>("contained");
        QTest::addColumn<QStringList>("absent");
        // Computed because the application font differs between systems; a 10 point font gives
        // "font-size: 9pt;".
        const QString fontSize = QStringLiteral("font-size: %1pt;").arg(QApplication::font().pointSize() - 1);
        QTest::newRow("large with menu")
            << RibbonButtonSize::LargeWithText << true
            << QStringList{fontSize, "padding-bottom: 12px;", "subcontrol-position: center bottom;", "height: 14px;"}
            << QStringList{"padding-right: 12px;", "width: 14px;", "right center"};
        // Without a menu the padding that makes room for the arrow must go, while the 14 pixel
        // height rule stays in the sheet.
        QTest::newRow("large without menu")
            << RibbonButtonSize::LargeIconOnly << false << QStringList{fontSize, "height: 14px;"}
            << QStringList{"padding-bottom: 12px;", "padding-right: 12px;", "width: 14px;"};
        QTest::newRow("small with menu")
            << RibbonButtonSize::SmallWithText << true
            << QStringList{fontSize, "padding-right: 12px;", "subcontrol-position: right center;", "width: 14px;"}
            << QStringList{"padding-bottom: 12px;", "height: 14px;", "center bottom"};
        // The second fragment carries no value, so bottom padding of whatever size makes this row
        // fail.
        QTest::newRow("small without menu") << RibbonButtonSize::SmallIconOnly << false << QStringList{"width: 14px;"}
                                            << QStringList{"padding-right: 12px;", "padding-bottom"};
    }

    void buttonStyleSheets()
    {
        QFETCH(RibbonButtonSize, size);
        QFETCH(bool, menu);
        QFETCH(QStringList, contained);
        QFETCH(QStringList, absent);
        // setMenu does not take ownership, so the menu is declared first to outlive the action and
        // the button.
        QMenu dropDown;
        QAction action(makeIcon(QStringLiteral("16 and 32")), QStringLiteral("Add"), nullptr);
        // Set before the button is made, so the sheet read below is the one chosen during
        // construction.
        if (menu)
            action.setMenu(&dropDown);
        RibbonButton button(&action, size);
        const QString sheet = button.styleSheet();
        QVERIFY2(!sheet.contains(QLatin1Char('$')), qPrintable(sheet));
        for (const QString &part : contained)
            QVERIFY2(sheet.contains(part), qPrintable(part));
        for (const QString &part : absent)
            QVERIFY2(!sheet.contains(part), qPrintable(part));
        // Polishing parses the sheet; a sheet that does not parse is reported as a warning.
        button.ensurePolished();
        // These metrics say how far a pressed button's content moves; zero keeps icon and text in
        // place. The button is passed along because a style sheet is looked up for a particular
        // widget.
        QCOMPARE(button.style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, nullptr, &button), 0);
        QCOMPARE(button.style()->pixelMetric(QStyle::PM_ButtonShiftVertical, nullptr, &button), 0);
    }

    void buttonText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << "Add";
        QTest::newRow("two words") << "Remove files";
        QTest::newRow("long") << "Look up the selected albums in the online database";
        // The given line feeds would make three lines if kept, so they must be turned into blanks
        // before the text is wrapped again.
        QTest::newRow("line feeds become blanks") << "Look up\nthe\nselected albums";
    }

    void buttonText()
    {
        // A large button's text takes at most two lines, wrapped at the narrowest width tried,
        // starting at the icon width and growing by half of it.
        QFETCH(QString, text);
        QAction action(makeIcon(QStringLiteral("16 and 32")), text, nullptr);
        RibbonButton button(&action, RibbonButtonSize::LargeWithText);
        const QString flat = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QFontMetrics metrics = button.fontMetrics();
        // Repeats the search for the width: if the text needs three lines at 32 and 48 but two at
        // 64, the result is 64. It ends because a wide enough line holds the whole text.
        int width = 32;
        while (LayoutUtil::wordWrap(flat, metrics, width).count(QLatin1Char('\n')) > 1)
            width += 16;
        QCOMPARE(button.text(), LayoutUtil::wordWrap(flat, metrics, width));
        QVERIFY(button.text().count(QLatin1Char('\n')) <= 1);
        QVERIFY(width == 32 || LayoutUtil::wordWrap(flat, metrics, width - 16).count(QLatin1Char('\n')) > 1);

        // Other forms and checkable buttons show the text as it is.
        button.setButtonSize(RibbonButtonSize::SmallWithText);
        // Compared with the original text, not the flattened one, so line feeds in the action's
        // text survive in this form.
        QCOMPARE(button.text(), text);
        button.setButtonSize(RibbonButtonSize::LargeWithText);
        // The form stays large here. The button has to react to the action's change alone, without
        // another call on the button.
        action.setCheckable(true);
        QCOMPARE(button.text(), text);
    }

    void buttonTextFollowsAction()
    {
        QAction action(makeIcon(QStringLiteral("16 and 32")), QStringLiteral("Add"), nullptr);
        RibbonButton button(&action, RibbonButtonSize::LargeWithText);
        // A tool button takes its label from the action's icon text, so changing that must lead to
        // a newly wrapped label.
        action.setIconText(QStringLiteral("Add the files of a whole folder tree"));
        QVERIFY(button.text().contains(QLatin1Char('\n')));
        QCOMPARE(button.text().count(QLatin1Char('\n')), 1);
        // Undoing the break must give back the exact text. The comparison leaves open where the
        // break falls, which depends on the font.
        QCOMPARE(QString(button.text()).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                 QStringLiteral("Add the files of a whole folder tree"));
    }

    // The grid is three rows high. Each digit in "sizes" is the numeric value of a requested form;
    // the other columns give the cells before and after shrinking. A shrunk button with an icon
    // takes a column of its own over the full height.
    void groupGrid_data()
    {
        QTest::addColumn<QString>("sizes"); // requested size of each button
        QTest::addColumn<QString>("grown");
        QTest::addColumn<QString>("shrunk");
        QTest::newRow("three small buttons: one column grown, three shrunk")
            << "222" << "0/0/1 1/0/1 2/0/1" << "0/0/3 0/1/3 0/2/3";
        QTest::newRow("large buttons: a column each") << "00" << "0/0/3 0/1/3" << "0/0/3 0/1/3";
        // Three small buttons fill rows 0 to 2 of column 0, so the fourth goes to row 0 of column
        // 1.
        QTest::newRow("a fourth small button starts a column") << "2222" << "0/0/1 1/0/1 2/0/1 0/1/1"
                                                               << "0/0/3 0/1/3 0/2/3 0/3/3";
        // Row 2 of the first column is still free, but a large button needs all three rows, so it
        // starts column 1 and that row stays empty.
        QTest::newRow("a large button after small ones") << "220" << "0/0/1 1/0/1 0/1/3" << "0/0/3 0/1/3 0/2/3";
        // The large button fills column 0 and the three small ones stack in column 1. Shrunk, the
        // four buttons stand side by side in four columns.
        QTest::newRow("small after large") << "0222" << "0/0/3 0/1/1 1/1/1 2/1/1" << "0/0/3 0/1/3 0/2/3 0/3/3";
    }

    void groupGrid()
    {
        QFETCH(QString, sizes);
        QFETCH(QString, grown);
        QFETCH(QString, shrunk);
        QObject owner;
        QWidget window;
        auto *group = new RibbonGroup(QStringLiteral("Files"), &window);
        for (const QChar size : sizes) {
            auto *action = new QAction(IconProvider::icon("add"), QStringLiteral("Add"), &owner);
            // The digit is cast to the enum without a check, so the table may use only 0 to 3.
            group->appendButton(new RibbonButton(action, RibbonButtonSize(size.digitValue()), group));
            group->updateGui();
        }
        QVERIFY(!group->isShrunk());
        QCOMPARE(gridCells(*group), grown);
        // Remembered while grown, because the maximum width must keep this value after shrinking.
        // Minimum and maximum then tell the width of both states, and other tests take their
        // difference as the saving.
        const int grownHint = group->sizeHint().width();
        QCOMPARE(group->maximumWidth(), grownHint);

        group->shrink();
        QVERIFY(group->isShrunk());
        QCOMPARE(gridCells(*group), shrunk);
        QCOMPARE(group->minimumWidth(), group->sizeHint().width());
        QCOMPARE(group->maximumWidth(), grownHint);

        // updateGui keeps the state it finds.
        group->updateGui();
        QVERIFY(group->isShrunk());
        QCOMPARE(gridCells(*group), shrunk);
        group->grow();
        group->updateGui();
        QVERIFY(!group->isShrunk());
        QCOMPARE(gridCells(*group), grown);
    }

    void groupWithoutIcons()
    {
        // Buttons without icons keep their text when shrunk: a group of them cannot shrink.
        QObject owner;
        RibbonGroup group(QStringLiteral("Texts"));
        // Large buttons are requested, but without icons they become small ones with text. They
        // stack three to a column, and the fourth shows that a second column is started.
        for (int i = 0; i < 4; ++i) {
            group.appendButton(new RibbonButton(new QAction(QStringLiteral("Item %1").arg(i), &owner),
                                                RibbonButtonSize::LargeWithText, &group));
            group.updateGui();
        }
        QCOMPARE(gridCells(group), QStringLiteral("0/0/1 1/0/1 2/0/1 0/1/1"));
        group.shrink();
        QCOMPARE(gridCells(group), QStringLiteral("0/0/1 1/0/1 2/0/1 0/1/1"));
        // Equal limits mean a saving of zero, so shrinking such a group gains the page nothing.
        QCOMPARE(group.minimumWidth(), group.maximumWidth());
    }

    void pageShrinkAndGrow_data()
    {
        // Groups: "one" with one large button, "three" with three, "two" with two, side by side.
        // Widths are W (all grown), S (all shrunk), and the savings dOne, dTwo, dThree of the
        // groups; each step is "width>shrunk groups in order".
        QTest::addColumn<QStringList>("steps");
        // One pixel short is enough to shrink "one". Its saving then also covers the second
        // missing pixel, so the next step shrinks nothing more.
        QTest::newRow("the narrowest shrinks first and grows back")
            << QStringList{"W>", "W-1>one", "W-2>one", "W>"};
        // If the saving is 40, the page goes from W-1 to W+39, which has room for the grown group
        // again.
        QTest::newRow("widening by the saving grows it back") << QStringList{"W-1>one", "W-1+dOne>"};
        // With "one" shrunk the page needs W-dOne, one pixel more than it gets, so "two" follows.
        // At W-1 there is room for "two" again, but "one" would need the full W.
        QTest::newRow("two shrink; the last grows first")
            << QStringList{"W-dOne-1>one,two", "W-1>one", "W>"};
        // S is W less the three savings. One pixel below S+dThree the group "three" has to stay
        // shrunk; at exactly that width it grows, and adding dTwo brings back "two".
        QTest::newRow("the widest shrinks last, grows first")
            << QStringList{"S>one,two,three", "S+dThree-1>one,two,three", "S+dThree>one,two", "S+dThree+dTwo>one", "W>"};
        // Below S there is nothing left to shrink, so the list must stay the same however narrow
        // the page gets.
        QTest::newRow("all shrunk and still too wide: unchanged") << QStringList{"S-20>one,two,three", "S-40>one,two,three"};
        // A single resize has to grow several groups, not just the last one shrunk.
        QTest::newRow("wider at once grows all") << QStringList{"S-20>one,two,three", "W+50>"};
    }

    void pageShrinkAndGrow()
    {
        QFETCH(QStringList, steps);
        QObject owner;
        // Not a window: a window's layout would keep it as wide as its shrunk groups.
        QWidget window;
        window.resize(800, 300);
        auto &page = *new RibbonPage(QStringLiteral("Home"), &window);
        // The groups are added in another order than that of their widths, so shrinking by
        // position instead of by width would be noticed.
        const QStringList names{"one", "three", "two"};
        // Words wider than the icon, so a group saves width when it drops them.
        const QList<QStringList> texts{{"Collection"}, {"Bookmarks", "Collection", "Directories"}, {"Playlists", "Favourites"}};
        QHash<QString, int> savings;
        for (int i = 0; i < names.size(); ++i) {
            RibbonGroup *group = makeGroup(names.at(i), texts.at(i), &page, &owner);
            page.addGroup(group);
            // The group's limits describe both states, so the saving is known without shrinking
            // the group.
            savings.insert(names.at(i), group->maximumWidth() - group->minimumWidth());
            // The steps go up to two pixels below W and expect only "one" to shrink, so a saving
            // must be larger than that.
            QVERIFY(savings.value(names.at(i)) > 2);
        }
        // Called once the groups are in, so that the page's minimum width, read below, covers
        // them.
        page.updateGui();
        const int allGrown = page.sizeHint().width();
        const int allShrunk = page.minimumWidth();
        // The page's width may differ between the states only by the savings; margins and spacing
        // have to stay constant.
        QCOMPARE(allShrunk, allGrown - savings.value("one") - savings.value("two") - savings.value("three"));
        // The page may be made narrower than its groups allow, to show what it does then.
        page.setMinimumWidth(0);
        page.resize(allGrown, page.sizeHint().height());
        window.show();
        // Hidden widgets get their resize events only when shown, so the window must be visible
        // before the steps start.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(page.shrunkGroups().isEmpty());

        const QHash<QString, int> terms{{"W", allGrown}, {"S", allShrunk}, {"dOne", savings.value("one")},
                                        {"dTwo", savings.value("two")}, {"dThree", savings.value("three")}};
        // Matches an optional sign and a word or number: "W-dOne-1" yields W, -dOne and -1, which
        // are added up from left to right.
        static const QRegularExpression termPattern(QStringLiteral("([+-]?)(\\w+)"));
        for (const QString &step : steps) {
            int width = 0;
            for (auto it = termPattern.globalMatch(step.section(QLatin1Char('>'), 0, 0)); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                bool isNumber = false;
                int value = match.captured(2).toInt(&isNumber);
                // A name missing from the table counts as -100000. The page cannot take such a
                // width, so a mistyped step fails the width check below instead of passing as
                // zero.
                if (!isNumber)
                    value = terms.value(match.captured(2), -100000);
                width += match.captured(1) == QLatin1String("-") ? -value : value;
            }
            page.resize(width, page.height());
            QCoreApplication::processEvents();
            // Makes sure the page really has the requested width; a limit holding it wider would
            // make the next comparison meaningless.
            QVERIFY2(page.width() == width, qPrintable(step));
            QCOMPARE(shrunkNames(page), step.section(QLatin1Char('>'), 1));
            // The page's list and each group's own state must agree both ways: listed groups are
            // shrunk, and the others are not.
            for (const RibbonGroup *group : page.findChildren<RibbonGroup *>())
                QCOMPARE(group->isShrunk(), page.shrunkGroups().contains(const_cast<RibbonGroup *>(group)));
        }
    }

    void pageForgetsDeletedGroups()
    {
        QObject owner;
        RibbonPage page(QStringLiteral("Home"));
        RibbonGroup *first = makeGroup(QStringLiteral("first"), {"Collection"}, &page, &owner);
        page.addGroup(first);
        page.addGroup(makeGroup(QStringLiteral("second"), {"Collection", "Directories"}, &page, &owner));
        // Lifts the lower limit so that it cannot stop the page from becoming narrower than its
        // hint.
        page.setMinimumWidth(0);
        page.show();
        // One pixel short shrinks the narrower group, the one with a single button, so the group
        // deleted next is in the page's list.
        page.resize(page.sizeHint().width() - 1, 100);
        QCoreApplication::processEvents();
        QCOMPARE(shrunkNames(page), QStringLiteral("first"));
        // Deleted directly, without telling the page, which must drop the pointer on its own.
        delete first;
        QVERIFY(page.shrunkGroups().isEmpty());
        // Widening makes the page look for groups to grow. A pointer left in its list would be
        // used here, so getting through without a crash is the check.
        page.resize(page.width() + 200, 100);
        QCoreApplication::processEvents();
    }

    // The extent changes at font heights 12 and 20; the rows lie on both sides of each limit.
    void quickAccessIconExtent_data()
    {
        QTest::addColumn<int>("fontHeight");
        QTest::addColumn<int>("extent");
        QTest::newRow("11") << 11 << 16;
        QTest::newRow("12") << 12 << 24;
        QTest::newRow("14") << 14 << 24;
        QTest::newRow("19") << 19 << 24;
        QTest::newRow("20") << 20 << 32;
    }

    void quickAccessIconExtent()
    {
        QFETCH(int, fontHeight);
        QFETCH(int, extent);
        QCOMPARE(RibbonBar::quickAccessIconExtent(fontHeight), extent);
    }

    void barParts()
    {
        QWidget window;
        auto *bar = new RibbonBar(&window);
        (new QVBoxLayout(&window))->addWidget(bar);
        bar->setAppButtonText(QStringLiteral("Quavero"));
        auto *page = new RibbonPage(QStringLiteral("Home"));
        bar->insertPage(0, page);
        QCOMPARE(bar->pageCount(), 1);
        // The bar adds a blank on each side of the page's title.
        QCOMPARE(bar->tabWidget()->tabText(0), QStringLiteral(" Home "));
        QAction *save = ActionUtil::createAction(IconProvider::icon("save"), QStringLiteral("Save"), QString(),
                                                 QKeySequence(Qt::CTRL + Qt::Key_S), &window);
        bar->addQuickAccessAction(save);
        window.resize(600, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Font height plus 12 is the height shared by the application button and the quick access
        // tool bar, and the bar's minimum height. A font height of 17 gives 29, and icons of 24
        // pixels.
        const int height = bar->fontMetrics().height() + 12;
        QCOMPARE(bar->minimumHeight(), height);
        QCOMPARE(bar->quickAccessToolBar()->iconSize().width(),
                 RibbonBar::quickAccessIconExtent(bar->fontMetrics().height()));
        const QRect appButton = bar->appButton()->geometry();
        // The button starts 2 pixels from the left and is at least 100 wide, even when its text
        // needs less.
        QCOMPARE(appButton, QRect(2, 0, qMax(100, bar->appButton()->sizeHint().width()), height));
        QCOMPARE(bar->appButton()->popupMode(), QToolButton::InstantPopup);
        QCOMPARE(bar->appButton()->menu(), bar->appButtonMenu());
        const QRect toolBar = bar->quickAccessToolBar()->geometry();
        // QRect::right() is left plus width minus one, so a 100 pixel button ends at 101. With
        // tabs 60 pixels wide the tool bar then starts at 177, to the right of the tabs.
        QCOMPARE(toolBar.left(), appButton.right() + bar->tabWidget()->tabBar()->sizeHint().width() + 16);
        QCOMPARE(toolBar.height(), height);

        auto *quickButton = bar->quickAccessToolBar()->findChild<RibbonButton *>();
        QVERIFY(quickButton);
        QCOMPARE(quickButton->buttonSize(), RibbonButtonSize::SmallIconOnly);
        QCOMPARE(quickButton->defaultAction(), save);

        const QString sheet = bar->tabWidget()->styleSheet();
        // The sheet carries measured numbers: for a height of 29 it must say 28px, and for an
        // application button ending at 101 the left offset must be 105px.
        QVERIFY(sheet.contains(QStringLiteral("height: %1px;").arg(height - 1)));
        QVERIFY(sheet.contains(QStringLiteral("left: %1px;").arg(appButton.right() + 4)));
        QVERIFY(sheet.contains(QStringLiteral("border-bottom-color: %1;").arg(QApplication::palette().color(QPalette::Base).name())));
        QVERIFY(!sheet.contains(QLatin1Char('$')));
        QVERIFY(!bar->styleSheet().contains(QLatin1Char('$')));
        // Preferred allows a layout to make the page narrower than its hint, without which there
        // would be no reason to shrink groups.
        QCOMPARE(page->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    }

    void barFromActionTree()
    {
        // An application menu and a file menu with the groups {A, B} and {C}.
        QWidget window;
        auto *top = new ActionTree(QString(), &window);
        auto *appMenu = new ActionTree(QStringLiteral("Quavero"), top);
        // This flag sends the tree to the application button's menu instead of to a page, which is
        // why the bar ends up with one page only.
        appMenu->applicationMenu = true;
        auto *fileMenu = new ActionTree(QStringLiteral("File"), top);
        top->subTrees << appMenu << fileMenu;
        auto *settingsGroup = new ActionTree(QString(), appMenu);
        auto *quitGroup = new ActionTree(QString(), appMenu);
        appMenu->subTrees << settingsGroup << quitGroup;
        settingsGroup->actions << ActionUtil::createAction(IconProvider::icon("settings"), QStringLiteral("Settings"),
                                                           QString(), QKeySequence(), &window);
        quitGroup->actions << ActionUtil::createAction(IconProvider::icon("exit"), QStringLiteral("Quit"), QString(),
                                                       QKeySequence(Qt::CTRL + Qt::Key_Q), &window);
        auto *openGroup = new ActionTree(QStringLiteral("Open"), fileMenu);
        // Groups usually have no title.
        auto *saveGroup = new ActionTree(QString(), fileMenu);
        fileMenu->subTrees << openGroup << saveGroup;
        // Words wider than the icons, so both groups save width when they drop them.
        QAction *a = ActionUtil::createAction(IconProvider::icon("open"), QStringLiteral("Open collection"),
                                              QStringLiteral("Opens audio files"), QKeySequence(Qt::CTRL + Qt::Key_O), &window);
        QAction *b = ActionUtil::createAction(IconProvider::icon("folder"), QStringLiteral("Directories"), QString(),
                                              QKeySequence(), &window);
        // The action carries the popup mode as an int in a dynamic property; the button made from
        // it must take it over, as checked further down.
        b->setProperty("popupMode", int(QToolButton::MenuButtonPopup));
        b->setMenu(new QMenu(&window));
        QAction *c = ActionUtil::createAction(IconProvider::icon("save"), QStringLiteral("Synchronise"),
                                              QStringLiteral("Saves every changed file"),
                                              QKeySequence(Qt::CTRL + Qt::Key_S), &window);
        openGroup->actions << a << b;
        saveGroup->actions << c;

        RibbonBar *bar = top->toRibbonBar(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(bar);
        layout->addStretch();
        QCOMPARE(bar->parent(), &window);
        QCOMPARE(bar->appButton()->text(), QStringLiteral("Quavero"));
        const QList<QAction *> menuActions = bar->appButtonMenu()->actions();
        // Two groups of one action each, with a separator between them and none at either end.
        QCOMPARE(menuActions.size(), 3);
        QVERIFY(menuActions.at(1)->isSeparator());
        QCOMPARE(bar->pageCount(), 1);
        QCOMPARE(bar->tabWidget()->tabText(0), QStringLiteral(" File "));
        auto *page = qobject_cast<RibbonPage *>(bar->tabWidget()->widget(0));
        QVERIFY(page);
        const QList<RibbonGroup *> groups = page->findChildren<RibbonGroup *>();
        QCOMPARE(groups.size(), 2);
        // The groups are told apart by title, so the test does not depend on the order in which
        // findChildren returns them.
        RibbonGroup *openFiles = groups.at(0)->title() == QLatin1String("Open") ? groups.at(0) : groups.at(1);
        RibbonGroup *saveFiles = openFiles == groups.at(0) ? groups.at(1) : groups.at(0);
        QCOMPARE(openFiles->buttons().size(), 2);
        QCOMPARE(saveFiles->buttons().size(), 1);
        QCOMPARE(openFiles->buttons().at(1)->popupMode(), QToolButton::MenuButtonPopup);
        QCOMPARE(gridCells(*openFiles), QStringLiteral("0/0/3 0/1/3"));
        for (const RibbonButton *button : openFiles->buttons() + saveFiles->buttons())
            QCOMPARE(button->buttonSize(), RibbonButtonSize::LargeWithText);

        // Leaves 100 pixels to spare beyond the page's hint, so that the test starts with both
        // groups grown.
        window.resize(qMax(page->sizeHint().width() + 100, 400), 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        QVERIFY(page->shrunkGroups().isEmpty());
        // Every action's shortcut works wherever the bar is.
        for (QAction *action : {a, b, c, settingsGroup->actions.first(), quitGroup->actions.first()})
            QVERIFY(bar->actions().contains(action));
        TestSupport::saveScreenshot(&window, QStringLiteral("ribbonbar-wide"));

        // The window's width beyond the page's.
        const int frame = window.width() - page->width();
        const int grownPage = page->sizeHint().width();
        const int saving = saveFiles->maximumWidth() - saveFiles->minimumWidth();
        QVERIFY(saving > 0);
        // The order checked below holds only if this group is the narrower one, so that is made
        // certain first.
        QVERIFY(saveFiles->width() < openFiles->width());

        // One pixel too narrow: the narrower group shrinks, not the wider.
        window.resize(grownPage + frame - 1, window.height());
        // A window system may apply a new size with a delay, so the comparison is retried until it
        // holds or times out.
        QTRY_COMPARE(page->width(), grownPage - 1);
        QCOMPARE(page->shrunkGroups(), QVector<RibbonGroup *>{saveFiles});
        QVERIFY(saveFiles->isShrunk());
        QCOMPARE(saveFiles->buttons().first()->buttonSize(), RibbonButtonSize::LargeIconOnly);
        // Widening by the width it saved grows it back.
        window.resize(grownPage - 1 + saving + frame, window.height());
        QTRY_COMPARE(page->width(), grownPage - 1 + saving);
        QVERIFY(page->shrunkGroups().isEmpty());
        QVERIFY(!saveFiles->isShrunk());

        // As narrow as the window may get: both groups shrunk, the narrower first.
        window.resize(1, window.height());
        QCoreApplication::processEvents();
        // The extra parentheses keep the macro from taking the comma inside the braces as a
        // separator between its arguments.
        QTRY_COMPARE(page->shrunkGroups(), (QVector<RibbonGroup *>{saveFiles, openFiles}));
        // The page's minimum width, set while the tree was built, is its width with every group
        // shrunk, so the window stops there.
        QCOMPARE(page->minimumWidth(), page->sizeHint().width());
        QCOMPARE(openFiles->buttons().first()->buttonSize(), RibbonButtonSize::LargeIconOnly);
        TestSupport::saveScreenshot(&window, QStringLiteral("ribbonbar-narrow"));

        // Groups grow in the reverse order of shrinking.
        window.resize(window.width() + openFiles->maximumWidth() - openFiles->minimumWidth(), window.height());
        QTRY_COMPARE(page->shrunkGroups(), QVector<RibbonGroup *>{saveFiles});
    }

    void buttonToolTip()
    {
        QWidget window;
        auto *bar = new RibbonBar(&window);
        (new QVBoxLayout(&window))->addWidget(bar);
        auto *page = new RibbonPage(QStringLiteral("Home"));
        bar->insertPage(0, page);
        QAction *save = ActionUtil::createAction(IconProvider::icon("save"), QStringLiteral("Save"),
                                                 QStringLiteral("Saves the files"), QKeySequence(Qt::CTRL + Qt::Key_S), &window);
        RibbonGroup *group = new RibbonGroup(QStringLiteral("Files"), page);
        auto *button = new RibbonButton(save, RibbonButtonSize::LargeWithText, group);
        group->appendButton(button);
        group->updateGui();
        page->addGroup(group);
        window.move(40, 30);
        window.resize(400, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QPoint anchor = button->toolTipAnchor();
        QCOMPARE(anchor.x(), button->mapToGlobal(QPoint(0, 0)).x());
        // The tip starts two pixels below the bar's last row of pixels. For a bar 120 high whose
        // top is at 40 on the screen, that row is 159 and the anchor 161.
        QCOMPARE(anchor.y(), bar->mapToGlobal(QPoint(0, bar->height() - 1)).y() + 2);
        // The bar reaches below the button, so a tip placed there leaves the button and its
        // neighbours uncovered.
        QVERIFY(anchor.y() > button->mapToGlobal(QPoint(0, button->height())).y());

        const QPoint cursor = button->rect().center();
        // Sent directly instead of waiting for the hover delay. A true result from sendEvent shows
        // that the button handled the event itself.
        QHelpEvent event(QEvent::ToolTip, cursor, button->mapToGlobal(cursor));
        QVERIFY(QCoreApplication::sendEvent(button, &event));
        QCOMPARE(QToolTip::text(), ActionUtil::richToolTipText(save));
        QWidget *tip = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            // The tip's class is private to Qt, so it is found by class name among the top level
            // widgets; the visibility test skips a label that is already hidden.
            if (widget->inherits("QTipLabel") && widget->isVisible())
                tip = widget;
        }
        QVERIFY(tip);
        // The label has to be exactly at the anchor, not at a distance from it or from the cursor.
        QCOMPARE(tip->pos(), anchor);
        // Hidden so that this tip is gone before the next button is shown.
        QToolTip::hideText();

        // A button outside any ribbon bar shows its tip right below itself.
        RibbonButton alone(save, RibbonButtonSize::SmallWithText);
        alone.move(100, 100);
        alone.show();
        QVERIFY(QTest::qWaitForWindowExposed(&alone));
        // The same distance of two pixels, measured from the button instead of the bar: a button
        // 30 high with its top at 100 gives 131.
        QCOMPARE(alone.toolTipAnchor(), alone.mapToGlobal(QPoint(0, alone.height() - 1)) + QPoint(0, 2));
    }
};

} // namespace RibbonBarTests

// The macro stands outside the namespace, so the class is named in full. The moc output is
// included after it because a class with Q_OBJECT defined in a source file needs its generated
// code in the same unit.
QUAVERO_TEST_MAIN(RibbonBarTests::TestRibbonBar)
#include "tst_ribbonbar.moc"
