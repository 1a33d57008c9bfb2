// Layout building and walking, word wrapping for a pixel width, and the colour helpers.
#include "support/TestMain.h"

#include "guiutil/ColorUtil.h"
#include "guiutil/LayoutUtil.h"

#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace LayoutUtilTests {

// Checks the layout helpers, the word wrapping and the colour helpers against real Qt widgets and
// colours. Qt Test runs the private slots one after another, and a slot with a _data companion
// once per row of that table. The slots share no members: the layout tests build their own windows
// on the stack, and child widgets go with them. Deletion is observed through QPointer, which turns
// null when its widget is destroyed, and placement is read back from the layout itself.
class TestLayoutUtil : public QObject
{
    Q_OBJECT

private slots:
    // The width limit is given as a text to be measured, not in pixels, so the rows hold whatever
    // the font's real metrics are.
    void wordWrap_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fitting"); // the widest line that must fit
        QTest::addColumn<QString>("expected");
        QTest::newRow("three words, two fit") << "alpha beta gamma" << "alpha beta" << "alpha beta\ngamma";
        // The three blanks inside the line are kept and count towards its width. Only the blank at
        // the break and the one at the end of the text are dropped.
        QTest::newRow("blanks at line ends go") << "alpha   beta gamma " << "alpha   beta" << "alpha   beta\ngamma";
        // A break after a hyphen drops nothing: the hyphen stays on the first line, unlike a
        // blank, which the line break replaces.
        QTest::newRow("hyphen ends the line") << "well-known" << "well-" << "well-\nknown";
        // The first word is wider than the limit, so it overflows on a line of its own and the
        // break comes at the next blank.
        QTest::newRow("a long word is not broken") << "extraordinarily x" << "extra" << "extraordinarily\nx";
        QTest::newRow("everything fits") << "a b c" << "a b c" << "a b c";
        QTest::newRow("tab ends a word") << "alpha\tbeta" << "alpha" << "alpha\nbeta";
        // An unpaired high surrogate keeps the blank after it: no character is swallowed.
        QTest::newRow("lone surrogate") << QString(QChar(0xd800)) + " beta" << QString(QChar(0xd800)) + " beta"
                                        << QString(QChar(0xd800)) + " beta";
    }

    void wordWrap()
    {
        QFETCH(QString, text);
        QFETCH(QString, fitting);
        QFETCH(QString, expected);
        // One metrics object both measures the fitting text and wraps, so the limit is exactly the
        // width of that text. A line as wide as the limit must therefore still count as fitting.
        const QFontMetrics metrics(QFont(QStringLiteral("DejaVu Sans"), 10));
        QCOMPARE(LayoutUtil::wordWrap(text, metrics, metrics.horizontalAdvance(fitting)), expected);
    }

    // A width of zero or less means no wrapping at all. The text has blanks at both ends and a
    // line break, so even the trimming at line ends would show up as a difference.
    void wordWrapWithoutWidth()
    {
        const QFontMetrics metrics(QApplication::font());
        const QString text = QStringLiteral(" alpha beta \n");
        QCOMPARE(LayoutUtil::wordWrap(text, metrics, 0), text);
        QCOMPARE(LayoutUtil::wordWrap(text, metrics, -5), text);
    }

    void textColor_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("yellow") << QColor(255, 255, 0) << QColor(Qt::black);
        QTest::newRow("blue") << QColor(0, 0, 255) << QColor(Qt::white);
        // The two sum rows sit on either side of the threshold. With the weights 299, 587 and 114
        // for red, green and blue, this one gives 598 + 110943 + 15960 = 127501, just enough for
        // black text.
        QTest::newRow("sum 127501") << QColor(2, 189, 140) << QColor(Qt::black);
        // 204 * 587 + 68 * 114 = 119748 + 7752 = 127500, which is half of 255 * 1000. The
        // threshold itself still gets white text.
        QTest::newRow("sum 127500") << QColor(0, 204, 68) << QColor(Qt::white);
        QTest::newRow("white") << QColor(Qt::white) << QColor(Qt::black);
    }

    void textColor()
    {
        QFETCH(QColor, background);
        QFETCH(QColor, expected);
        QCOMPARE(ColorUtil::textColor(background), expected);
    }

    void blendColors()
    {
        // With nothing to blend the result is an invalid colour, which callers have to tell apart
        // from black.
        QVERIFY(!ColorUtil::blendColors({}).isValid());
        const QColor halfBlue(0, 0, 255, 128);
        // A single colour comes back unchanged, including its alpha of 128.
        QCOMPARE(ColorUtil::blendColors({halfBlue}), halfBlue);
        // Alpha acts as the weight: the fully transparent blue adds nothing, so red stays pure and
        // opaque.
        QCOMPARE(ColorUtil::blendColors({QColor(Qt::red), QColor(0, 0, 255, 0)}), QColor(Qt::red));
        // When all weights are zero there is no average to take, and the result is invalid as for
        // an empty list.
        QVERIFY(!ColorUtil::blendColors({QColor(255, 0, 0, 0), QColor(0, 0, 255, 0)}).isValid());
        const QColor mixed = ColorUtil::blendColors({QColor(Qt::red), QColor(Qt::blue)});
        QCOMPARE(mixed.alpha(), 255);
        // Two opaque colours weigh the same, so red is the mean of 255 and 0. That is 127.5,
        // expected rounded up to 128, and the same holds for blue.
        QCOMPARE(mixed.red(), 128);
        QCOMPARE(mixed.blue(), 128);
    }

    // Pins the length and the colours at positions 0, 3 and 11, so a change of the palette that
    // moves one of them fails here.
    void basicColors()
    {
        const QList<QColor> &colors = ColorUtil::basicColors();
        QCOMPARE(colors.size(), 12);
        QCOMPARE(colors.first(), QColor(Qt::red));
        QCOMPARE(colors.at(3), QColor(Qt::cyan));
        QCOMPARE(colors.last(), QColor(Qt::darkYellow));
    }

    void removeByRow()
    {
        QWidget window;
        auto *grid = new QGridLayout(&window);
        // The labels are children of the window, so taking them out of the grid does not delete
        // them by itself. No event loop runs before the checks, so the pointers turn null only if
        // the deletion is immediate; deleteLater() would not be enough.
        QPointer<QLabel> spanning = new QLabel(&window);
        QPointer<QLabel> inRow2 = new QLabel(&window);
        QPointer<QLabel> inRow0 = new QLabel(&window);
        QPointer<QLabel> inRow4 = new QLabel(&window);
        // Starts in row 1 and spans three rows, so it covers rows 1 to 3. Removing row 2 has to
        // find it although its own position is row 1.
        grid->addWidget(spanning, 1, 1, 3, 1);
        grid->addWidget(inRow2, 2, 0);
        grid->addWidget(inRow0, 0, 0);
        grid->addWidget(inRow4, 4, 0);
        // The -1 stands for no column: only items that touch row 2 are meant.
        LayoutUtil::remove(grid, 2, -1, true);
        QVERIFY(spanning.isNull());
        QVERIFY(inRow2.isNull());
        QVERIFY(!inRow0.isNull());
        QVERIFY(!inRow4.isNull());
        QCOMPARE(grid->count(), 2);

        // Without deleteWidgets the widgets stay, only their items go.
        LayoutUtil::removeRow(grid, 4, false);
        QVERIFY(!inRow4.isNull());
        QCOMPARE(grid->count(), 1);
        QCOMPARE(grid->indexOf(inRow4), -1);
    }

    void removeByColumn()
    {
        QWidget window;
        auto *grid = new QGridLayout(&window);
        QPointer<QLabel> wide = new QLabel(&window);
        QPointer<QLabel> other = new QLabel(&window);
        // Covers columns 0 to 2, so the removal of column 2 below takes it, while the label in
        // column 0 of the next row stays.
        grid->addWidget(wide, 0, 0, 1, 3);
        grid->addWidget(other, 1, 0);
        LayoutUtil::remove(grid, -1, 2, true);
        QVERIFY(wide.isNull());
        QVERIFY(!other.isNull());
        // With -1 for both row and column nothing matches. It must not be read as a wildcard that
        // empties the grid.
        LayoutUtil::remove(grid, -1, -1, true);
        QVERIFY(!other.isNull());
    }

    void clearDeletesNestedWidgets()
    {
        QWidget window;
        auto *outer = new QVBoxLayout(&window);
        auto *inner = new QVBoxLayout;
        // The inner layout is itself an item of the outer one, so clearing has to descend into it
        // to reach the two nested labels.
        outer->addLayout(inner);
        QPointer<QLabel> top = new QLabel(&window);
        QPointer<QLabel> nested1 = new QLabel(&window);
        QPointer<QLabel> nested2 = new QLabel(&window);
        outer->addWidget(top);
        inner->addWidget(nested1);
        inner->addWidget(nested2);
        // A stretch is an item without a widget. It has to go as well, or the count below would
        // not be 0.
        outer->addStretch();
        LayoutUtil::clear(outer, true);
        QCOMPARE(outer->count(), 0);
        QVERIFY(top.isNull());
        QVERIFY(nested1.isNull());
        QVERIFY(nested2.isNull());
    }

    // A QGridLayout keeps row stretches and column minimum widths after its items are gone.
    // Clearing has to set them back, or a grid that is filled again would inherit the old sizes.
    void clearResetsGridRows()
    {
        QWidget window;
        auto *grid = new QGridLayout(&window);
        QPointer<QLabel> label = new QLabel(&window);
        grid->addWidget(label, 1, 1);
        grid->setRowStretch(1, 5);
        grid->setColumnMinimumWidth(1, 40);
        LayoutUtil::clear(grid, false);
        QCOMPARE(grid->count(), 0);
        QVERIFY(!label.isNull());
        QCOMPARE(grid->rowStretch(1), 0);
        QCOMPARE(grid->columnMinimumWidth(1), 0);
    }

    // The layout of a QMainWindow is Qt's own and holds the central widget. The helpers treat it
    // as empty: the count is 0 and clearing with deletion leaves the central widget in place. A
    // null layout counts as 0 too.
    void mainWindowLayoutIsNotWalked()
    {
        QMainWindow window;
        auto *central = new QLabel(&window);
        window.setCentralWidget(central);
        QVERIFY(window.layout());
        QCOMPARE(LayoutUtil::itemCount(window.layout()), 0);
        LayoutUtil::clear(window.layout(), true);
        LayoutUtil::invalidate(window.layout());
        QCOMPARE(window.centralWidget(), central);
        QCOMPARE(LayoutUtil::itemCount(nullptr), 0);
    }

    void addStretch()
    {
        QWidget window;
        auto *grid = new QGridLayout(&window);
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        // An empty QGridLayout already reports one row and one column, yet the first stretch must
        // land in cell 0, 0 and not behind it.
        LayoutUtil::addStretch(grid, true);
        grid->getItemPosition(0, &row, &column, &rowSpan, &columnSpan);
        // The points are built as (column, row), so x is the column.
        QCOMPARE(QPoint(column, row), QPoint(0, 0));
        QCOMPARE(grid->itemAt(0)->spacerItem()->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);

        // The label in row 1, column 2 makes the grid 2 rows by 3 columns. The next horizontal
        // stretch therefore goes to column 3 of row 0, and the vertical one to row 2 of column 0.
        // Item indexes follow insertion: 0 is the first stretch, 1 the label, 2 and 3 the new
        // stretches.
        grid->addWidget(new QLabel(&window), 1, 2);
        LayoutUtil::addStretch(grid, true);
        grid->getItemPosition(2, &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(QPoint(column, row), QPoint(3, 0));
        LayoutUtil::addStretch(grid, false);
        grid->getItemPosition(3, &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(QPoint(column, row), QPoint(0, 2));
        QCOMPARE(grid->itemAt(3)->spacerItem()->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    }

    void parentLayoutAndEnabling()
    {
        QWidget window;
        auto *outer = new QVBoxLayout(&window);
        auto *inner = new QHBoxLayout;
        outer->addLayout(inner);
        auto *button = new QPushButton(&window);
        auto *label = new QLabel(&window);
        inner->addWidget(button);
        outer->addWidget(label);
        // The button's parent widget is the window, whose layout is the outer one. The search has
        // to go down from there to find the inner layout that really holds the button.
        QCOMPARE(LayoutUtil::parentLayout(button), inner);
        QCOMPARE(LayoutUtil::parentLayout(label), outer);
        QCOMPARE(LayoutUtil::parentLayout(&window), nullptr);
        QCOMPARE(LayoutUtil::parentLayout(button, nullptr), nullptr);

        // Only the outer layout is passed; the button is reached through the nested one.
        LayoutUtil::setWidgetsEnabled(outer, false);
        QVERIFY(!button->isEnabled());
        QVERIFY(!label->isEnabled());
        LayoutUtil::setWidgetsEnabled(outer, true);
        QVERIFY(button->isEnabled());

        QVBoxLayout *wrapped = LayoutUtil::wrapWidget(new QLabel);
        QCOMPARE(wrapped->count(), 1);
        QCOMPARE(wrapped->contentsMargins(), QMargins());
        // Deleting a layout does not delete its widgets, and this label has no parent to do it. So
        // the widget is cleared first and the layout deleted after it.
        LayoutUtil::clear(wrapped, true);
        delete wrapped;
    }

    void isAncestorOf()
    {
        QWidget window;
        auto *child = new QWidget(&window);
        auto *grandChild = new QWidget(child);
        // Has no parent at all. Its only link to the window is the focus proxy, which is a child
        // of that window.
        QWidget proxied;
        auto *proxy = new QWidget(&window);
        proxied.setFocusProxy(proxy);
        QVERIFY(LayoutUtil::isAncestorOf(&window, grandChild));
        QVERIFY(LayoutUtil::isAncestorOf(child, child));
        QVERIFY(!LayoutUtil::isAncestorOf(grandChild, &window));
        QVERIFY(LayoutUtil::isAncestorOf(&window, &proxied)); // through the focus proxy
        QVERIFY(!LayoutUtil::isAncestorOf(nullptr, child));
        QVERIFY(!LayoutUtil::isAncestorOf(child, nullptr));
    }

    void guiLock()
    {
        QWidget window;
        auto *shown = new QLabel(QStringLiteral("shown"), &window);
        auto *hidden = new QLabel(QStringLiteral("hidden"), &window);
        // Hidden explicitly before the window is shown, otherwise showing the window would show
        // this label with it.
        hidden->hide();
        window.show();
        QVERIFY(shown->isVisible());

        LayoutUtil::setGuiLock(shown, true);
        LayoutUtil::setGuiLock(hidden, true);
        QVERIFY(!shown->isVisible());
        hidden->show(); // rebuilding code may show it; it must not reach the screen
        LayoutUtil::setGuiLock(shown, false);
        LayoutUtil::setGuiLock(hidden, false);
        QVERIFY(shown->isVisible());
        // Unlocking has to take the attribute off again, or the label could not appear on the
        // screen later.
        QVERIFY(!hidden->testAttribute(Qt::WA_DontShowOnScreen));

        auto *stillHidden = new QLabel(&window);
        stillHidden->hide();
        LayoutUtil::setGuiLock(stillHidden, true);
        LayoutUtil::setGuiLock(stillHidden, false);
        // Unlocking restores the state from before the lock and does not simply show the widget: a
        // label that was hidden stays hidden.
        QVERIFY(stillHidden->isHidden());

        // A window is left alone.
        LayoutUtil::setGuiLock(&window, true);
        QVERIFY(window.isVisible());
    }

    void ensureWidgetVisible()
    {
        QScrollArea area;
        area.resize(200, 200);
        auto *content = new QWidget;
        content->setFixedSize(180, 2000);
        auto *target = new QLabel(QStringLiteral("target"), content);
        target->setGeometry(10, 1500, 100, 30);
        // The scroll area takes ownership of the content, and the target goes with it.
        area.setWidget(content);
        area.show();
        QCOMPARE(area.verticalScrollBar()->value(), 0);
        LayoutUtil::ensureWidgetVisible(&area, target, 0, 0);
        const int value = area.verticalScrollBar()->value();
        // The target covers y 1500 to 1529 of the content, and the bar's value is the content's y
        // at the top of the viewport. The two checks ask that the whole target lies inside the
        // viewport and leave the exact scroll position open.
        QVERIFY(value <= 1500);
        QVERIFY(value + area.viewport()->height() >= 1530);
    }

    void marginsAndLabels()
    {
        const QMargins radio = LayoutUtil::radioButtonMargins();
        QVERIFY(radio.left() > 0);
        QCOMPARE(radio.top() + radio.right() + radio.bottom(), 0);
        QVERIFY(LayoutUtil::defaultMargins().left() >= 0);

        QPixmap pixmap(64, 64);
        pixmap.fill(Qt::red);
        QWidget parent;
        QLabel *label = LayoutUtil::iconLabel(QIcon(pixmap), 16, &parent);
        QCOMPARE(label->parentWidget(), &parent);
        QCOMPARE(label->pixmap(Qt::ReturnByValue).size(), QSize(16, 16));
        LayoutUtil::updateLabelCursor(label);
    }
};

} // namespace LayoutUtilTests

// The moc output is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QUAVERO_TEST_MAIN(LayoutUtilTests::TestLayoutUtil)
#include "tst_layoututil.moc"
