// The common table's open-this-row gestures, and the table editor with its row origins and
// placeholder cells.
#include "support/Screenshot.h"
#include "support/TestCatalogue.h"
#include "support/TestMain.h"

#include "guiutil/ExtTableWidget.h"
#include "guiutil/IconProvider.h"
#include "guiutil/TableEditorDelegate.h"
#include "guiutil/TableEditorWidget.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>

// QTableWidgetItem is not a QObject, so a pointer to it has to be declared before a QVariant can
// hand it back with value(), as doubleClickRelease() needs. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(QTableWidgetItem *)

namespace TableEditorTests {

namespace {

// Makes the delegate's style option reachable.
class ProbeDelegate : public TableEditorDelegate
{
public:
    using TableEditorDelegate::initStyleOption;
    using TableEditorDelegate::TableEditorDelegate;
};

// Sends one single event, handled before the call returns. The caller gives both the button that
// caused the event and the buttons held after it, which lets a test compose sequences that the
// ready-made QTest clicks do not offer.
void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

QList<int> rowOrigins(const TableEditorWidget &editor)
{
    return editor.rowOrigins();
}

// Reads the column from top to bottom. A placeholder cell has an invalid value and comes out as an
// empty string here, so data() has to be asked directly to tell it from an empty text.
QStringList columnTexts(const TableEditorWidget &editor, int column)
{
    QStringList texts;
    for (int row = 0; row < editor.rowCount(); ++row)
        texts.append(editor.data(row, column).toString());
    return texts;
}

// An editor of three rows "a", "b", "c" in one column.
void fillThree(TableEditorWidget &editor)
{
    // Columns and rows are set before the data, so that the cells exist when they are filled.
    editor.setColumns({QStringLiteral("Value")});
    editor.setRowCount(3);
    // Adds the row number to 'a', so rows 0, 1 and 2 hold "a", "b" and "c". Their origins are 0, 1
    // and 2, which lets the tests compare texts and origins after a move.
    for (int row = 0; row < 3; ++row)
        editor.setData(row, 0, QString(QLatin1Char('a' + row)));
}

} // namespace

// Each test builds its own widget, as there is no shared state to reset. The table tests send
// mouse and key events and count the signals that follow. The editor tests change rows through
// buttons or calls and check rowOrigins(), which gives for each row the position it had when the
// row count was last set, or -1 for a row added since.
class TestTableEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/guiutil.xml"));
        // QSignalSpy keeps signal arguments as QVariants and needs the type registered at run time
        // to record the item pointer.
        qRegisterMetaType<QTableWidgetItem *>();
        IconProvider::_iconRootPaths = QStringList{QStringLiteral(":/icons")};
    }

    void tableSetUp()
    {
        ExtTableWidget table(2, 3);
        QCOMPARE(table.rowCount(), 2);
        QCOMPARE(table.selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(table.selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(table.editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(table.horizontalScrollMode(), QAbstractItemView::ScrollPerPixel);
        QVERIFY(table.horizontalHeader()->stretchLastSection());
        QVERIFY(table.verticalHeader()->isHidden());
        // Rows are slightly higher than the smallest height the header allows, which depends on
        // the style, so the check is relative to it.
        QCOMPARE(table.verticalHeader()->defaultSectionSize(), table.verticalHeader()->minimumSectionSize() + 4);
    }

    // Mouse sequences on the viewport, as (type, row) steps; the release signal fires only on the
    // release that ends a left double click.
    void doubleClickRelease_data()
    {
        // Packs two numbers into one: a press on row 1 is 2 * 10 + 1 = 21. This works because the
        // rows used are below 10.
        QTest::addColumn<QList<int>>("events"); // event type * 10 + row
        QTest::addColumn<int>("releasedRow");   // -1: no signal
        const int press = QEvent::MouseButtonPress * 10;
        const int release = QEvent::MouseButtonRelease * 10;
        const int doubleClick = QEvent::MouseButtonDblClick * 10;
        const int move = QEvent::MouseMove * 10;
        // The usual order of events in Qt: the second press arrives as a double click event, and
        // the gesture ends with the release after it.
        QTest::newRow("double click, release") << QList<int>{press, release, doubleClick, release} << 0;
        // The signal names the row under the mouse at the release, so a double click on row 1 that
        // is released on row 0 reports 0.
        QTest::newRow("released on another row") << QList<int>{press + 1, release + 1, doubleClick + 1, release}
                                                 << 0;
        QTest::newRow("single click") << QList<int>{press, release} << -1;
        // A move with the button held turns the double click into a drag, and the release then
        // reports nothing.
        QTest::newRow("drag before release") << QList<int>{press, release, doubleClick, move + 1, release + 1} << -1;
        // The first release ends the gesture, so the second one must not report it again.
        QTest::newRow("release twice") << QList<int>{press, release, doubleClick, release, release} << 0;
        // Row 5 does not exist in the table of two rows and stands for the free area below them.
        QTest::newRow("below the rows") << QList<int>{press + 5, release + 5, doubleClick + 5, release + 5} << -1;
    }

    void doubleClickRelease()
    {
        QFETCH(QList<int>, events);
        QFETCH(int, releasedRow);
        ExtTableWidget table(2, 2);
        // The only item in the table. Each row that expects a signal is released on this cell, so
        // the item signal is expected along with the cell signal.
        table.setItem(0, 0, new QTableWidgetItem(QStringLiteral("first")));
        table.resize(300, 300);
        table.show();
        // Cell positions are taken from the layout, so the table has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QSignalSpy cells(&table, &ExtTableWidget::cellDoubleClickReleased);
        QSignalSpy items(&table, &ExtTableWidget::itemDoubleClickReleased);
        for (int step : events) {
            // Undoes the packing: 21 / 10 gives the press and 21 % 10 gives row 1.
            const auto type = QEvent::Type(step / 10);
            const int row = step % 10;
            // For a row that does not exist the point lies 2 pixels above the bottom of the
            // viewport, well below the two rows in a table 300 pixels high.
            const QPoint pos = row < 2 ? table.visualRect(table.model()->index(row, 0)).center()
                                       : QPoint(5, table.viewport()->height() - 2);
            // The held buttons describe the state after the event: the left button is down after a
            // press or double click and up after a release. A move has no button of its own, but
            // the left one counts as held.
            const bool held = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
            sendMouse(table.viewport(), type, pos, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held || type == QEvent::MouseMove ? Qt::LeftButton : Qt::NoButton);
        }
        QCOMPARE(cells.count(), releasedRow < 0 ? 0 : 1);
        if (releasedRow >= 0) {
            QCOMPARE(cells.at(0).at(0).toInt(), releasedRow);
            QCOMPARE(cells.at(0).at(1).toInt(), 0);
            QCOMPARE(items.count(), 1);
            QCOMPARE(items.at(0).at(0).value<QTableWidgetItem *>(), table.item(0, 0));
        }
    }

    void doubleClickOnCellWithoutItem()
    {
        ExtTableWidget table(2, 2);
        table.resize(300, 300);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QSignalSpy cells(&table, &ExtTableWidget::cellDoubleClickReleased);
        QSignalSpy items(&table, &ExtTableWidget::itemDoubleClickReleased);
        const QPoint pos = table.visualRect(table.model()->index(1, 1)).center();
        QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, pos);
        // The double click alone reports nothing. The signal waits for the release, which is sent
        // separately.
        QCOMPARE(cells.count(), 0);
        QTest::mouseRelease(table.viewport(), Qt::LeftButton, {}, pos);
        QCOMPARE(cells.count(), 1);
        QCOMPARE(cells.at(0), (QList<QVariant>{1, 1}));
        // The cell signal comes for an empty cell as well, but the item signal needs an item to
        // report.
        QCOMPARE(items.count(), 0);
        // A right double click is no gesture.
        QTest::mouseDClick(table.viewport(), Qt::RightButton, {}, pos);
        QTest::mouseRelease(table.viewport(), Qt::RightButton, {}, pos);
        // Still the one signal from the left button.
        QCOMPARE(cells.count(), 1);
    }

    void editKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("row"); // the current row; -1 none
        QTest::addColumn<int>("column");
        // The expected numbers differ where the current cell has no item: the cell signal is sent
        // and the item signal is not.
        QTest::addColumn<int>("cellSignals");
        QTest::addColumn<int>("itemSignals");
        QTest::newRow("return on an item") << int(Qt::Key_Return) << 0 << 0 << 1 << 1;
        QTest::newRow("enter on an item") << int(Qt::Key_Enter) << 0 << 0 << 1 << 1;
        QTest::newRow("return on an empty cell") << int(Qt::Key_Return) << 1 << 1 << 1 << 0;
        // Without a current index there is no row to open, so neither signal is sent and the view
        // activates nothing.
        QTest::newRow("return without current index") << int(Qt::Key_Return) << -1 << -1 << 0 << 0;
        QTest::newRow("another key") << int(Qt::Key_Space) << 0 << 0 << 0 << 0;
    }

    void editKey()
    {
        QFETCH(int, key);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, cellSignals);
        QFETCH(int, itemSignals);
        ExtTableWidget table(2, 2);
        table.setItem(0, 0, new QTableWidgetItem(QStringLiteral("first")));
        // Left out for -1, so that the table keeps having no current cell.
        if (row >= 0)
            table.setCurrentCell(row, column);
        QSignalSpy cells(&table, &ExtTableWidget::cellEditKeyPressed);
        QSignalSpy items(&table, &ExtTableWidget::itemEditKeyPressed);
        QSignalSpy activated(&table, &QAbstractItemView::activated);
        QTest::keyClick(&table, Qt::Key(key));
        QCOMPARE(cells.count(), cellSignals);
        QCOMPARE(items.count(), itemSignals);
        if (cellSignals)
            QCOMPARE(cells.at(0), (QList<QVariant>{row, column}));
        // The key goes on to the item view's own handling, which activates the current index.
        QCOMPARE(activated.count(), cellSignals);
    }

    // The table handles Return and Enter itself but must pass other keys on, or moving with the
    // arrow keys would stop working.
    void otherKeysReachTheView()
    {
        ExtTableWidget table(3, 1);
        table.setCurrentCell(0, 0);
        QTest::keyClick(&table, Qt::Key_Down);
        QCOMPARE(table.currentRow(), 1);
    }

    void editorButtons()
    {
        TableEditorWidget editor;
        QCOMPARE(editor.addButton()->toolTip(), QStringLiteral("Add"));
        QCOMPARE(editor.editButton()->toolTip(), QStringLiteral("Edit"));
        QCOMPARE(editor.removeButton()->toolTip(), QStringLiteral("Remove"));
        QCOMPARE(editor.upButton()->toolTip(), QStringLiteral("Up"));
        QCOMPARE(editor.downButton()->toolTip(), QStringLiteral("Down"));
        QVERIFY(!editor.addButton()->icon().isNull());
        // Typing in a cell opens its editor here, whereas a plain ExtTableWidget has no edit
        // triggers at all.
        QVERIFY(editor.table()->editTriggers().testFlag(QAbstractItemView::AnyKeyPressed));
        QVERIFY(qobject_cast<TableEditorDelegate *>(editor.table()->itemDelegate()));
    }

    void buttonStates_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QList<bool>>("enabled"); // edit, remove, up, down
        // Without a current row, only adding is possible.
        QTest::newRow("none") << -1 << QList<bool>{false, false, false, false};
        QTest::newRow("first") << 0 << QList<bool>{true, true, false, true};
        QTest::newRow("middle") << 1 << QList<bool>{true, true, true, true};
        QTest::newRow("last") << 2 << QList<bool>{true, true, true, false};
    }

    void buttonStates()
    {
        QFETCH(int, row);
        QFETCH(QList<bool>, enabled);
        TableEditorWidget editor;
        fillThree(editor);
        // Left out for -1: filling the table must not make a row current by itself.
        if (row >= 0)
            editor.table()->setCurrentCell(row, 0);
        const QList<bool> actual{editor.editButton()->isEnabled(), editor.removeButton()->isEnabled(),
                                 editor.upButton()->isEnabled(), editor.downButton()->isEnabled()};
        QCOMPARE(actual, enabled);
        QVERIFY(editor.addButton()->isEnabled());
    }

    void moveRows_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<QList<int>>("origins");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("finalRow");
        // A flat list of pairs: {0, 1, 1, 2} means one move from 0 to 1 and another from 1 to 2.
        QTest::addColumn<QList<int>>("moves"); // from, to pairs emitted
        // Row "a" goes from 0 to 1 and on to 2, which leaves b, c, a. The origins {1, 2, 0} read
        // the same way: the top row was row 1 before.
        QTest::newRow("down twice") << 0 << QList<int>{1, 1} << QList<int>{1, 2, 0} << QStringList{"b", "c", "a"} << 2
                                    << QList<int>{0, 1, 1, 2};
        // Ends like the two single steps but is one move, so only one signal is sent, from 0 to 2.
        QTest::newRow("two at once") << 0 << QList<int>{2} << QList<int>{1, 2, 0} << QStringList{"b", "c", "a"} << 2
                                     << QList<int>{0, 2};
        QTest::newRow("up from the last") << 2 << QList<int>{-2} << QList<int>{2, 0, 1} << QStringList{"c", "a", "b"}
                                          << 0 << QList<int>{2, 0};
        // A move past either end is ignored as a whole: the order stays and no signal is sent. The
        // same goes for a move by 0 and for a missing current row.
        QTest::newRow("up from the first") << 0 << QList<int>{-1} << QList<int>{0, 1, 2} << QStringList{"a", "b", "c"}
                                           << 0 << QList<int>{};
        QTest::newRow("down from the last") << 2 << QList<int>{1} << QList<int>{0, 1, 2} << QStringList{"a", "b", "c"}
                                            << 2 << QList<int>{};
        QTest::newRow("by nothing") << 1 << QList<int>{0} << QList<int>{0, 1, 2} << QStringList{"a", "b", "c"} << 1
                                    << QList<int>{};
        QTest::newRow("no current row") << -1 << QList<int>{1} << QList<int>{0, 1, 2} << QStringList{"a", "b", "c"}
                                        << -1 << QList<int>{};
    }

    void moveRows()
    {
        QFETCH(int, current);
        QFETCH(QList<int>, deltas);
        QFETCH(QList<int>, origins);
        QFETCH(QStringList, texts);
        QFETCH(int, finalRow);
        QFETCH(QList<int>, moves);
        TableEditorWidget editor;
        fillThree(editor);
        // selectRow() makes the row current and selects it, so the test can check at the end that
        // both followed the move.
        if (current >= 0)
            editor.table()->selectRow(current);
        QSignalSpy moved(&editor, &TableEditorWidget::rowMoved);
        for (int delta : deltas)
            editor.moveCurrentRow(delta);
        QCOMPARE(rowOrigins(editor), origins);
        QCOMPARE(columnTexts(editor, 0), texts);
        QCOMPARE(editor.table()->currentRow(), finalRow);
        QList<int> emitted;
        for (const QList<QVariant> &arguments : qAsConst(moved))
            emitted << arguments.at(0).toInt() << arguments.at(1).toInt();
        QCOMPARE(emitted, moves);
        if (finalRow >= 0) {
            // The selection went with the row.
            const QModelIndexList selected = editor.table()->selectionModel()->selectedRows();
            QCOMPARE(selected.size(), 1);
            QCOMPARE(selected.first().row(), finalRow);
        }
    }

    // Follows "b" through three clicks: down from row 1 to 2, then up to 1 and to 0. The second
    // and third click reach the right row only because the current row moves along.
    void upAndDownButtons()
    {
        TableEditorWidget editor;
        fillThree(editor);
        editor.table()->selectRow(1);
        editor.downButton()->click();
        QCOMPARE(rowOrigins(editor), (QList<int>{0, 2, 1}));
        QVERIFY(!editor.downButton()->isEnabled());
        editor.upButton()->click();
        editor.upButton()->click();
        QCOMPARE(rowOrigins(editor), (QList<int>{1, 0, 2}));
        QVERIFY(!editor.upButton()->isEnabled());
    }

    // Rows keep their origins through adding, removing and moving.
    void addAndRemove()
    {
        TableEditorWidget editor;
        fillThree(editor);
        // Setting the columns again on a filled table adds the second column and keeps the rows:
        // the first column still holds their texts further down.
        editor.setColumns({QStringLiteral("Key"), QStringLiteral("Value")});
        QSignalSpy inserted(&editor, &TableEditorWidget::rowInserted);
        QSignalSpy removed(&editor, &TableEditorWidget::rowRemoved);
        editor.show();
        // The cell editor needs a visible window to receive the focus, which the Escape key below
        // relies on.
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.addButton()->click();
        // The new row goes to the end and gets the origin -1, as it matches none of the original
        // rows.
        QCOMPARE(rowOrigins(editor), (QList<int>{0, 1, 2, -1}));
        QCOMPARE(editor.table()->currentRow(), 3);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(0).toInt(), 3);
        // Its editor is open.
        QVERIFY(static_cast<ExtItemDelegate *>(editor.table()->itemDelegate())->editor());
        // The new cells hold common, empty values.
        QCOMPARE(editor.data(3, 0), QVariant(QString()));
        // Valid empty strings, not invalid values, so an added row does not show placeholders.
        QCOMPARE(editor.data(3, 1), QVariant(QString()));
        // Closes the open cell editor without taking over a text, so that it does not interfere
        // with the steps that follow.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

        editor.table()->selectRow(1);
        editor.removeButton()->click();
        // The remaining rows keep their origins and are not renumbered: the row that came from 2
        // is now at position 1 and still says 2.
        QCOMPARE(rowOrigins(editor), (QList<int>{0, 2, -1}));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(0).toInt(), 1);
        QCOMPARE(columnTexts(editor, 0), (QStringList{"a", "c", ""}));

        editor.table()->selectRow(2);
        // The added row moves from 2 to 0 and takes its -1 along.
        editor.moveCurrentRow(-2);
        QCOMPARE(rowOrigins(editor), (QList<int>{-1, 0, 2}));

        editor.table()->setCurrentIndex(QModelIndex());
        // Called directly, because the button is disabled without a current row and a click would
        // not get here. The call must leave the rows alone.
        editor.onRemoveButtonClicked();
        QCOMPARE(removed.count(), 1);
        QCOMPARE(editor.rowCount(), 3);

        // Setting the row count starts afresh: the remaining two rows count as original again,
        // with the origins 0 and 1, even though the first of them had been added.
        editor.setRowCount(2);
        QCOMPARE(rowOrigins(editor), (QList<int>{0, 1}));
    }

    void data_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("text") << QVariant(QStringLiteral("Guitar")) << QVariant(QStringLiteral("Guitar"));
        QTest::newRow("int as text") << QVariant(42) << QVariant(QStringLiteral("42"));
        QTest::newRow("empty text") << QVariant(QString()) << QVariant(QString());
        // An invalid value marks a cell whose value is not common. It has to stay different from
        // the empty text of the row above.
        QTest::newRow("no common value") << QVariant() << QVariant();
    }

    void data()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        TableEditorWidget editor;
        editor.setColumns({QStringLiteral("Value")});
        editor.setRowCount(1);
        // Filled first, so that the invalid value also has to remove an existing text.
        editor.setData(0, 0, QStringLiteral("old"));
        editor.setData(0, 0, value);
        const QVariant actual = editor.data(0, 0);
        // Compared before the value itself, because validity is what separates a placeholder from
        // an empty text.
        QCOMPARE(actual.isValid(), expected.isValid());
        if (expected.isValid()) {
            // The int 42 must come back as a string. Comparing only the values might let an int
            // pass, as QVariant can convert.
            QCOMPARE(actual.userType(), int(QMetaType::QString));
            QCOMPARE(actual, expected);
        }
    }

    void placeholder()
    {
        TableEditorWidget editor;
        editor.setColumns({QStringLiteral("Role"), QStringLiteral("Person")});
        editor.setRowCount(2);
        editor.setData(0, 0, QStringLiteral("Guitar"));
        editor.setData(0, 1, QStringLiteral("Ann"));
        editor.setData(1, 0, QStringLiteral("Drums"));
        editor.setData(1, 1, QVariant());
        QTableWidget *table = editor.table();
        // Used only to ask for the style options; the table keeps its own delegate.
        ProbeDelegate probe(table);

        QStyleOptionViewItem option;
        probe.initStyleOption(&option, table->model()->index(1, 1));
        QCOMPARE(option.text, QStringLiteral("Different"));
        QVERIFY(option.features.testFlag(QStyleOptionViewItem::HasDisplay));
        // The placeholder takes the disabled text colour even in the active group, so it looks
        // greyed out although the cell can be edited. The background below follows the same idea.
        QCOMPARE(option.palette.brush(QPalette::Active, QPalette::Text),
                 table->palette().brush(QPalette::Disabled, QPalette::Text));
        QCOMPARE(option.backgroundBrush, table->palette().brush(QPalette::Disabled, QPalette::Base));

        QStyleOptionViewItem plain;
        // A cell with a text in the same row must keep it, so the placeholder depends on the
        // single cell and not on the row.
        probe.initStyleOption(&plain, table->model()->index(1, 0));
        QCOMPARE(plain.text, QStringLiteral("Drums"));

        editor.resize(420, 160);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        TestSupport::saveScreenshot(&editor, QStringLiteral("tableeditor-placeholder"));
    }

    // Opening and closing the editor of a placeholder keeps it; typing a text gives it an item.
    void editPlaceholder()
    {
        TableEditorWidget editor;
        editor.setColumns({QStringLiteral("Value")});
        // The cell is given no value, so it starts as a placeholder.
        editor.setRowCount(1);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QSignalSpy edited(&editor, &TableEditorWidget::rowEdited);
        QTableWidget *table = editor.table();
        table->setCurrentCell(0, 0);

        editor.editButton()->click();
        auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(line);
        // The field opens empty. The text "Different" is only drawn and must not become something
        // the user edits.
        QVERIFY(line->text().isEmpty());
        QTest::keyClick(line, Qt::Key_Return);
        // The delegate commits a moment later.
        QTRY_COMPARE(edited.count(), 1);
        // Confirming the empty field reports an edit but leaves the cell a placeholder, so merely
        // opening and closing the editor does not overwrite differing values with an empty text.
        QVERIFY(!editor.data(0, 0).isValid());
        QCOMPARE(edited.at(0).at(0).toInt(), 0);

        editor.editButton()->click();
        // Each edit opens a new field, so the pointer from the previous edit must not be used
        // again.
        line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(line);
        QTest::keyClicks(line, QStringLiteral("Bass"));
        QTest::keyClick(line, Qt::Key_Return);
        QTRY_COMPARE(edited.count(), 2);
        QCOMPARE(editor.data(0, 0), QVariant(QStringLiteral("Bass")));

        // A common value emptied stays a common, empty value.
        editor.editButton()->click();
        line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(line);
        line->clear();
        QTest::keyClick(line, Qt::Key_Return);
        QTRY_COMPARE(edited.count(), 3);
        // The same empty input as in the first step has a different result here, because the cell
        // already had a text: it becomes a valid empty string and not a placeholder.
        QCOMPARE(editor.data(0, 0), QVariant(QString()));
    }
};

} // namespace TableEditorTests

QUAVERO_TEST_MAIN(TableEditorTests::TestTableEditor)
#include "tst_tableeditor.moc"
