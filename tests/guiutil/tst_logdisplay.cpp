// The log table, the log message widget and the log message dialog over a buffered logger.
#include "support/ModalAnswerer.h"
#include "support/Screenshot.h"
#include "support/TestCatalogue.h"
#include "support/TestMain.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/MessageId.h"
#include "guiutil/ColorUtil.h"
#include "guiutil/LogMessageDialog.h"
#include "guiutil/LogMessageWidget.h"
#include "guiutil/LogTableWidget.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>

namespace LogDisplayTests {

namespace {

// Checks that the log table, the message widget around it and the message box dialog show what a
// BufferedLogger holds. Tests fill a logger through the two log helpers and then read back cells,
// rich text, icons and geometry. A table built over a filled logger has its rows at once, while
// events logged later reach it through the event loop or an explicit refresh(). Rows are newest
// first by default; the columns are type icon, id, timestamp and message. The widget and the
// dialog also turn one event into a message with a link that folds the table in and out.
void logText(BufferedLogger &logger, MessageType type, const QString &text)
{
    const LogEvent event(text, type);
    logger.log(&event);
}

// Logs an event that carries an id and arguments in place of a text. The words come from the
// message catalogue: 0x99774a9f with "cover.jpg" is displayed as "Failed to download cover.jpg."
void logId(BufferedLogger &logger, MessageType type, unsigned int id, const QList<QVariant> &arguments = {})
{
    const LogEvent event(id, type, arguments);
    logger.log(&event);
}

// The cell must exist. A cell without a background yields the black of a default QBrush, so the
// absence of a colour has to be tested through Qt::BackgroundRole instead.
QColor backgroundOf(const QTableWidget &table, int row, int column)
{
    return table.item(row, column)->background().color();
}

} // namespace

// The tests share only the catalogue loaded at the start. Loggers are local to a test, so row
// counts and newest events do not depend on the order of the tests.
class TestLogDisplay : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots, so the catalogue is in place when they compare
    // translated texts.
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/guiutil.xml"));
    }

    void emptyLogger()
    {
        BufferedLogger logger;
        LogMessageWidget widget(&logger);
        // Without events the widget falls back to an information with a fixed sentence. It still
        // offers the details link and an icon, though the table stays empty and folded.
        QCOMPARE(widget.messageType(), MessageType::Info);
        QCOMPARE(widget.messageRichText(),
                 QStringLiteral("<p>No errors have been logged. <a href='.'>Show details</a></p>"));
        QCOMPARE(widget.table()->rowCount(), 0);
        QVERIFY(!widget.isTableShown());
        QVERIFY(!widget.iconLabel()->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(widget.table()->columnCount(), 4);
        QCOMPARE(widget.table()->horizontalHeaderItem(0)->text(), QStringLiteral("Type"));
        QCOMPARE(widget.table()->horizontalHeaderItem(2)->text(), QStringLiteral("Timestamp"));
    }

    void warningThenError()
    {
        BufferedLogger logger;
        logText(logger, MessageType::Warning, QStringLiteral("low disk space"));
        logText(logger, MessageType::Error, QStringLiteral("cannot write <file> & more"));
        logText(logger, MessageType::Info, QStringLiteral("an information"));
        LogMessageWidget widget(&logger);
        // The information is the newest event, but by default only errors and warnings are shown.
        // The error is the newest of those and supplies both the type and the message.
        QCOMPARE(widget.messageType(), MessageType::Error);
        QCOMPARE(widget.messageRichText(),
                 QStringLiteral("<p>cannot write &lt;file&gt; &amp; more <a href='.'>Show details</a></p>"));
        const LogTableWidget &table = *widget.table();
        QCOMPARE(table.rowCount(), 2);
        QCOMPARE(table.item(0, 3)->text(), QStringLiteral("cannot write <file> & more"));
        QCOMPARE(table.item(1, 3)->text(), QStringLiteral("low disk space"));
        // The colour has to cover the whole row, not just the type cell.
        for (int column = 0; column < 4; ++column) {
            QCOMPARE(backgroundOf(table, 0, column), ColorUtil::errorColor);
            QCOMPARE(backgroundOf(table, 1, column), ColorUtil::warningColor);
        }
        QCOMPARE(ColorUtil::warningColor, QColor(254, 243, 218));
        QCOMPARE(ColorUtil::errorColor, QColor(254, 231, 224));
        // The type appears only as an icon; the cell has no text.
        QVERIFY(!table.item(0, 0)->icon().isNull());
        QVERIFY(table.item(0, 0)->text().isEmpty());

        // Showing informations too brings the newest event, an information without background.
        widget.setShowMessageType(MessageType::Info, true);
        QCOMPARE(widget.messageType(), MessageType::Info);
        QCOMPARE(table.rowCount(), 3);
        QCOMPARE(table.item(0, 3)->text(), QStringLiteral("an information"));
        // Asks for the role's data, since the colour of a missing brush would read as black.
        QVERIFY(!table.item(0, 0)->data(Qt::BackgroundRole).isValid());

        widget.setShowTable(true);
        QVERIFY(widget.messageRichText().endsWith(QStringLiteral("<a href='.'>Hide details</a></p>")));
    }

    void richTextMessageKept()
    {
        BufferedLogger logger;
        logText(logger, MessageType::Error, QStringLiteral("<b>bold</b> failure"));
        LogMessageWidget widget(&logger);
        QVERIFY(widget.messageRichText().startsWith(QStringLiteral("<p><b>bold</b> failure <a")));
    }

    void rowLimitAndOrder_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("newestRow");
        QTest::newRow("limit 250, newest first") << 250 << int(Qt::DescendingOrder) << 250 << 0;
        QTest::newRow("no limit, newest first") << 0 << int(Qt::DescendingOrder) << 300 << 0;
        // A negative limit means no limit, just like 0.
        QTest::newRow("negative limit") << -1 << int(Qt::DescendingOrder) << 300 << 0;
        // The order changes only where the newest row stands, not which events are kept. With 300
        // events and a limit of 250, rows 0 to 249 hold the messages 50 to 299.
        QTest::newRow("limit 250, newest last") << 250 << int(Qt::AscendingOrder) << 250 << 249;
        QTest::newRow("no limit, newest last") << 0 << int(Qt::AscendingOrder) << 300 << 299;
    }

    void rowLimitAndOrder()
    {
        QFETCH(int, limit);
        QFETCH(int, order);
        QFETCH(int, rows);
        QFETCH(int, newestRow);
        BufferedLogger logger;
        for (int i = 0; i < 300; ++i)
            logText(logger, MessageType::Error, QString::number(i));
        LogTableWidget table(&logger);
        // The default limit applies before anything is set.
        QCOMPARE(table.rowLimit(), 250);
        // Both setters take effect at once: the rows are counted below without a turn of the event
        // loop.
        table.setRowLimit(limit);
        table.setSortOrder(Qt::SortOrder(order));
        QCOMPARE(table.rowCount(), rows);
        QCOMPARE(table.item(newestRow, 3)->text(), QStringLiteral("299"));
        // The rows hold the newest events: the oldest shown is the 300 - rows-th.
        const int oldestRow = newestRow == 0 ? rows - 1 : 0;
        // With 250 rows the oldest one shown is message 300 - 250 = 50; without a limit it is
        // message 0.
        QCOMPARE(table.item(oldestRow, 3)->text(), QString::number(300 - rows));
    }

    void burstRefreshesOnce()
    {
        BufferedLogger logger;
        // The table has to exist before the events are logged, since the test is about updates to
        // a living table and not about the first fill.
        LogTableWidget table(&logger);
        QSignalSpy inserted(table.model(), &QAbstractItemModel::rowsInserted);
        for (int i = 0; i < 10; ++i)
            logText(logger, MessageType::Warning, QString::number(i));
        // Nothing is rebuilt while the burst goes on.
        QCOMPARE(table.rowCount(), 0);
        // QTRY_COMPARE runs the event loop while it waits, which gives the pending refresh its
        // chance.
        QTRY_COMPARE(table.rowCount(), 10);
        // One signal for ten rows shows that the burst led to a single insertion and not to one
        // per event.
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(table.item(0, 3)->text(), QStringLiteral("9"));
    }

    void idsAndTimes_data()
    {
        QTest::addColumn<uint>("id");
        QTest::addColumn<QString>("shown");
        QTest::newRow("catalogue id") << uint(0x1d7ec670) << QStringLiteral("1d7ec670");
        // Ids are shown as eight lower-case hexadecimal digits, padded with zeros on the left.
        QTest::newRow("small id") << uint(0xabc) << QStringLiteral("00000abc");
        // An id of 0 stands for an event logged as plain text, which has no message id. The test
        // uses it to choose between the two log helpers.
        QTest::newRow("plain text") << uint(0) << QStringLiteral("00000000");
    }

    void idsAndTimes()
    {
        QFETCH(uint, id);
        QFETCH(QString, shown);
        BufferedLogger logger;
        if (id == 0)
            logText(logger, MessageType::Error, QStringLiteral("plain"));
        else
            logId(logger, MessageType::Error, id);
        LogTableWidget table(&logger);
        QCOMPARE(table.item(0, 1)->text(), shown);
        // The expected time comes from the logged event and not from the clock, so the
        // milliseconds match however long the table took to build.
        const QString expectedTime = QDateTime::fromMSecsSinceEpoch(logger.lastEvent().time(), Qt::LocalTime)
                                         .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz"));
        QCOMPARE(table.item(0, 2)->text(), expectedTime);
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3}$"))
                    .match(table.item(0, 2)->text())
                    .hasMatch());
    }

    // Hiding or showing a type twice has the same effect as once. The list goes from error,
    // warning to warning alone, and then information is appended a single time.
    void showMessageTypes()
    {
        BufferedLogger logger;
        LogTableWidget table(&logger);
        QCOMPARE(table.shownMessageTypes(), (QList<MessageType>{MessageType::Error, MessageType::Warning}));
        table.setShowMessageType(MessageType::Error, false);
        table.setShowMessageType(MessageType::Error, false);
        table.setShowMessageType(MessageType::Info, true);
        table.setShowMessageType(MessageType::Info, true);
        QCOMPARE(table.shownMessageTypes(), (QList<MessageType>{MessageType::Warning, MessageType::Info}));
    }

    void sizeHintBounds()
    {
        BufferedLogger logger;
        LogTableWidget table(&logger);
        QVERIFY(table.sizeHint().isValid());
        QVERIFY(table.sizeHint().width() <= 1600);
        // 200 rows of 300 letters exceed the bounds in both directions, so the hint must equal the
        // upper bound exactly.
        for (int i = 0; i < 200; ++i)
            logText(logger, MessageType::Error, QString(300, QLatin1Char('x')));
        // Rebuilds the rows directly, so the test need not wait for the event loop.
        table.refresh();
        QCOMPARE(table.sizeHint(), QSize(1600, 1200));
    }

    // The dialog places its table inside Qt's own message box layout; this fails when that changes.
    void dialogLayout()
    {
        BufferedLogger logger;
        logText(logger, MessageType::Error, QStringLiteral("failed"));
        LogMessageDialog dialog(&logger);
        auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
        QVERIFY2(grid, "QMessageBox no longer builds a grid layout");
        auto *label = dialog.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY2(label, "QMessageBox no longer names its text label qt_msgbox_label");
        auto *buttons = dialog.findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        // Gives the grid row of a widget. For a widget that is not in the grid, indexOf() returns
        // -1, getItemPosition() then leaves its outputs alone, and row keeps its -1.
        auto rowOf = [grid](QWidget *widget) {
            int row = -1, column, rowSpan, columnSpan;
            grid->getItemPosition(grid->indexOf(widget), &row, &column, &rowSpan, &columnSpan);
            return row;
        };
        // The widget with the table takes row 2, with the message box's text above it and the
        // buttons below.
        QCOMPARE(rowOf(dialog.logMessageWidget()), 2);
        QVERIFY(rowOf(label) < 2);
        QVERIFY(rowOf(buttons) > 2);
        // The message box shows an icon and a text of its own, so the widget's copies are hidden.
        // isHidden() is asked because isVisible() would be false anyway while the dialog is not
        // shown.
        QVERIFY(dialog.logMessageWidget()->iconLabel()->isHidden());
        QVERIFY(dialog.logMessageWidget()->messageLabel()->isHidden());
        // The link only folds the table. It has to arrive as linkActivated and must not be opened
        // as an address.
        QVERIFY(!label->openExternalLinks());
    }

    // The dialog takes the newest event whatever its type, informations included, whereas the bare
    // widget skips those by default. The message is the event's position in the list, so "2" means
    // that the third event was chosen.
    void dialogIcon_data()
    {
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("text");
        const int error = int(MessageType::Error);
        const int warning = int(MessageType::Warning);
        const int info = int(MessageType::Info);
        QTest::newRow("newest information") << QList<int>{error, info} << int(QMessageBox::Information) << "1";
        QTest::newRow("newest warning") << QList<int>{error, warning} << int(QMessageBox::Warning) << "1";
        QTest::newRow("information before an error") << QList<int>{info, error} << int(QMessageBox::Critical) << "1";
        QTest::newRow("information after a warning") << QList<int>{warning, error, info}
                                                      << int(QMessageBox::Information) << "2";
        QTest::newRow("information before a warning") << QList<int>{info, error, warning}
                                                       << int(QMessageBox::Warning) << "2";
        QTest::newRow("empty") << QList<int>{} << int(QMessageBox::Information) << "No errors have been logged.";
    }

    void dialogIcon()
    {
        QFETCH(QList<int>, types);
        QFETCH(int, icon);
        QFETCH(QString, text);
        BufferedLogger logger;
        for (int i = 0; i < types.size(); ++i)
            logText(logger, MessageType(types.at(i)), QString::number(i));
        LogMessageDialog dialog(&logger);
        QCOMPARE(int(dialog.icon()), icon);
        QVERIFY2(dialog.text().startsWith(QStringLiteral("<p>%1 <a").arg(text)), qPrintable(dialog.text()));
    }

    void dialogDetails()
    {
        BufferedLogger logger;
        logText(logger, MessageType::Warning, QStringLiteral("The cover of the album is missing."));
        logText(logger, MessageType::Error, QStringLiteral("The file could not be saved."));
        QWidget parent;
        parent.setWindowTitle(QStringLiteral("Main window"));
        LogMessageDialog dialog(&logger, &parent);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Main window"));
        QCOMPARE(dialog.icon(), QMessageBox::Critical);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCoreApplication::processEvents();
        // Remembered to check at the end that folding restores both the size and the position.
        const QRect first = dialog.geometry();
        TestSupport::saveScreenshot(&dialog, QStringLiteral("logmessagedialog-folded"));

        auto *label = dialog.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        // Stands in for a click on the link; the signal toggles the details.
        emit label->linkActivated(QStringLiteral("."));
        QCoreApplication::processEvents();
        QVERIFY(dialog.logMessageWidget()->isTableShown());
        QVERIFY(dialog.text().contains(QStringLiteral("Hide details")));
        const QRect available = dialog.screen()->availableGeometry();
        QVERIFY(dialog.width() > first.width());
        QVERIFY(dialog.height() > first.height());
        // The dialog is centred with its window frame, so the frame's centre is compared. One
        // pixel of tolerance covers the rounding of QRect::center().
        const QRect frame = dialog.frameGeometry();
        QVERIFY(qAbs(frame.center().x() - available.center().x()) <= 1);
        QVERIFY(qAbs(frame.center().y() - available.center().y()) <= 1);
        const LogTableWidget &table = *dialog.logMessageWidget()->table();
        QCOMPARE(table.rowCount(), 2);
        QCOMPARE(backgroundOf(table, 0, 3), ColorUtil::errorColor);
        TestSupport::saveScreenshot(&dialog, QStringLiteral("logmessagedialog-details"));

        emit label->linkActivated(QStringLiteral("."));
        QCoreApplication::processEvents();
        QVERIFY(!dialog.logMessageWidget()->isTableShown());
        QVERIFY(dialog.text().contains(QStringLiteral("Show details")));
        QCOMPARE(dialog.geometry(), first);
    }

    // The minimum size is the table's hint, limited to two thirds of the screen: 1920 by 1080
    // allows 1280 by 720. The maximum is the screen less the frame extra and 32 pixels: 1920 - 10
    // - 32 = 1878.
    void detailsSizes_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("hint");
        QTest::addColumn<QSize>("frameExtra");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("maximum");
        // Of a frame of the minimum size plus the frame extra; QRect::center rounds down.
        QTest::addColumn<QPoint>("position");
        // The centre of this screen is (959, 539), as 1919 / 2 and 1079 / 2 are rounded down. Less
        // half of 600 by 300, that gives (659, 389).
        QTest::newRow("small hint") << QRect(0, 0, 1920, 1080) << QSize(600, 300) << QSize(0, 0)
                                    << QSize(600, 300) << QSize(1888, 1048) << QPoint(659, 389);
        // The frame extra counts towards the position: 1280 + 10 is 1290, half of it 645, and 959
        // - 645 = 314.
        QTest::newRow("large hint") << QRect(0, 0, 1920, 1080) << QSize(1600, 1200) << QSize(10, 30)
                                    << QSize(1280, 720) << QSize(1878, 1018) << QPoint(314, 164);
        // The screen's own offset has to enter the result: the centre is (499, 349), and half of
        // 533 by 200 is (266, 100), which leaves (233, 249).
        QTest::newRow("offset screen") << QRect(100, 50, 800, 600) << QSize(1000, 200) << QSize(0, 0)
                                       << QSize(533, 200) << QSize(768, 568) << QPoint(233, 249);
    }

    void detailsSizes()
    {
        QFETCH(QRect, available);
        QFETCH(QSize, hint);
        QFETCH(QSize, frameExtra);
        QFETCH(QSize, minimum);
        QFETCH(QSize, maximum);
        QFETCH(QPoint, position);
        // The three functions are static and take plain rectangles and sizes, so any screen can be
        // tested without a dialog on it.
        QCOMPARE(LogMessageDialog::detailsMinimumSize(available, hint), minimum);
        QCOMPARE(LogMessageDialog::detailsMaximumSize(available, frameExtra), maximum);
        QCOMPARE(LogMessageDialog::centredPosition(available, minimum + frameExtra), position);
    }

    void showDialogThroughTheSeam()
    {
        BufferedLogger logger;
        logId(logger, MessageType::Warning, 0x9b7ef223_msg, {QStringLiteral("star")});
        logId(logger, MessageType::Error, 0x99774a9f_msg, {QStringLiteral("cover.jpg")});
        TestSupport::ModalAnswerer answerer;
        QString shownText;
        // The answer has to be registered before showDialog(), which runs the dialog modally. It
        // expects the id of the error, the newer of the two events, and reads the text while the
        // dialog still exists.
        answerer.answerExec("LogMessageDialog", 0x99774a9f_msg, [&shownText](QDialog *dialog) {
            shownText = static_cast<QMessageBox *>(dialog)->text();
            return int(QDialog::Accepted);
        });
        LogMessageDialog::showDialog(&logger, nullptr);
        QVERIFY(answerer.isDone());
        // The argument has been filled into the catalogue text of the newest event; the warning
        // logged before it does not appear here.
        QVERIFY2(shownText.startsWith(QStringLiteral("<p>Failed to download cover.jpg.")), qPrintable(shownText));
    }
};

} // namespace LogDisplayTests

QUAVERO_TEST_MAIN(LogDisplayTests::TestLogDisplay)
#include "tst_logdisplay.moc"
