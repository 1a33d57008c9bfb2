// The date and time editor: the validator's checks and normalising of the masked text, the value
// and the cursor limit it derives, the content tip per field, and the editor's focus cycle between
// the mask and the short form.
#include "support/TestMain.h"

#include "support/TestCatalogue.h"
#include "support/WindowsScreenshot.h"

#include "coreutil/PartialDateTime.h"
#include "guiutil/ContentTip.h"
#include "guiutil/ContentTipLabel.h"
#include "guiutil/DateTimeEditor.h"
#include "guiutil/DateTimeValidator.h"

#include <QVBoxLayout>

// Table-driven tests hand masked text straight to the validator, and window tests type real keys
// to check the same rules through the editor. Qt Test runs each _data function first and then the
// test of the same name once per row; the declaration below lets a validator state be a column of
// such a table. The window tests share one tip label, reached through ContentTipLabel::instance(),
// so each test must leave it hidden for the next. Focus only moves in an active window, so these
// tests wait for activation before they set the focus or type.
Q_DECLARE_METATYPE(QValidator::State)

namespace DateTimeEditorTests {

namespace {

// Cursor numbers in the tables index into this 19-character text: the year takes 0 to 3, the month
// 5 and 6, the day 8 and 9, the hour 11 and 12, the minute 14 and 15, the second 17 and 18. The
// other five positions are separators.
const QString emptyMask = QStringLiteral("____-__-__ __:__:__");

// The second line edit gives the focus somewhere to go, which is how the tests make the editor
// leave its mask and return to the short form.
struct EditorWindow
{
    EditorWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(editor);
        layout->addWidget(other);
        window.setGeometry(100, 100, 260, 80);
        window.show();
        // Activation is only requested here and may come later, so a test has to wait for it
        // before using the focus.
        window.activateWindow();
    }
    // Must stay declared before the two editors: members are initialised in this order, and both
    // take the window as parent. As their parent it also deletes them.
    QWidget window;
    DateTimeEditor *editor = new DateTimeEditor(&window);
    QLineEdit *other = new QLineEdit(&window);
};

// Writes all six fields in one string, so that a single comparison covers the whole value and a
// failure prints it. A field that is not set shows as -1: year 2023 with month 5 alone gives "2023
// 5 -1 -1 -1 -1".
QString parts(const PartialDateTime &value)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(value.year())
        .arg(value.month())
        .arg(value.day())
        .arg(value.hour())
        .arg(value.minute())
        .arg(value.second());
}

} // namespace

class TestDateTimeEditor : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so the catalogue is in place before any tip text is
    // compared.
    void initTestCase() { TestSupport::loadCatalogue(QStringLiteral(":/translations/guiutil.xml")); }
    // Runs after each test and each data row, also after a failed one, so a tip left open cannot
    // leak into the next.
    void cleanup() { ContentTip::hideText(); }

    // The cursor matters as much as the text: the field it stands in may be unfinished, while
    // fields elsewhere are padded or refused. Acceptable needs the filled fields to run from the
    // year without a gap; Intermediate lets typing go on; Invalid refuses the change.
    void validate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QValidator::State>("state");
        QTest::addColumn<QString>("fixed");
        QTest::addColumn<int>("cursorAfter");
        const auto I = QValidator::Intermediate;
        const auto A = QValidator::Acceptable;
        const auto X = QValidator::Invalid;
        // Every field is optional, so a mask with nothing filled in is already a complete answer.
        QTest::newRow("empty") << emptyMask << 0 << A << emptyMask << 0;
        QTest::newRow("year typing") << "202_-__-__ __:__:__" << 3 << I << "202_-__-__ __:__:__" << 3;
        // No month starts with 5, so the digit becomes 05 at once and the cursor goes from 6 over
        // the separator to 8, the first digit of the day.
        QTest::newRow("month digit shifted") << "2023-5_-__ __:__:__" << 6 << A << "2023-05-__ __:__:__" << 8;
        // The digit is shifted here too, but the missing year keeps the state at Intermediate.
        QTest::newRow("month shifted without year") << "____-5_-__ __:__:__" << 6 << I << "____-05-__ __:__:__" << 8;
        // 1 can still become 10, 11 or 12, so it waits for a second digit and the cursor stays.
        QTest::newRow("month first digit") << "2023-1_-__ __:__:__" << 6 << I << "2023-1_-__ __:__:__" << 6;
        // With the cursor between the digits, the first was just typed over an old month. The old
        // second digit is dropped, 13 to "1_", instead of refusing the key; with the cursor behind
        // the month, as in the next row, 13 is Invalid and the text stays.
        QTest::newRow("month too large, cursor between") << "2023-13-__ __:__:__" << 6 << I << "2023-1_-__ __:__:__" << 6;
        QTest::newRow("month too large") << "2023-13-__ __:__:__" << 8 << X << "2023-13-__ __:__:__" << 8;
        QTest::newRow("month zero, cursor between") << "2023-00-__ __:__:__" << 6 << I << "2023-0_-__ __:__:__" << 6;
        QTest::newRow("month after a gap") << "____-05-__ __:__:__" << 8 << I << "____-05-__ __:__:__" << 8;
        // February has no day in the thirties, so 3 becomes 03 and the cursor moves on to the hour
        // at 11. March, in the next row, has a 30th and a 31st, so there the 3 waits.
        QTest::newRow("day digit shifted in February") << "2023-02-3_ __:__:__" << 9 << A << "2023-02-03 __:__:__" << 11;
        QTest::newRow("day 3 stays in March") << "2023-03-3_ __:__:__" << 9 << I << "2023-03-3_ __:__:__" << 9;
        // The cursor stands before the day, as it does once a month has been entered. A day the
        // month lacks is then lowered to its last day: 30 becomes 28, since 2023 is no leap year.
        QTest::newRow("day clamped to the month") << "2023-02-30 __:__:__" << 8 << A << "2023-02-28 __:__:__" << 8;
        QTest::newRow("leap day kept") << "2024-02-29 __:__:__" << 8 << A << "2024-02-29 __:__:__" << 8;
        // The same day as two rows above, but with the cursor in the hour: now it is refused and
        // the text left alone, not lowered to 28.
        QTest::newRow("day beyond the month later") << "2023-02-30 1_:__:__" << 12 << X << "2023-02-30 1_:__:__" << 12;
        QTest::newRow("hour digit shifted") << "2023-05-06 3_:__:__" << 12 << A << "2023-05-06 03:__:__" << 14;
        // Each filled field is fine by itself, but the empty hour before the minute is a gap, so
        // the text is not yet acceptable.
        QTest::newRow("minute after a gap") << "2023-05-06 __:30:__" << 16 << I << "2023-05-06 __:30:__" << 16;
        // The cursor moves past the field and one separator as in the other fields, though none
        // follows the second: 17 + 2 + 1 = 20, one beyond the 19 characters.
        QTest::newRow("second digit shifted") << "2023-05-06 07:08:7_" << 18 << A << "2023-05-06 07:08:07" << 20;
        QTest::newRow("full") << "1999-12-31 23:59:59" << 19 << A << "1999-12-31 23:59:59" << 19;
        // The cursor is in the month, so the half-filled year counts as left and is padded from 7
        // to 0007.
        QTest::newRow("other fields padded") << "7___-05-__ __:__:__" << 6 << I << "0007-05-__ __:__:__" << 6;
        // The short form shown without focus has no placeholders, and it must pass as well.
        QTest::newRow("shorter text") << "2023-05" << 7 << A << "2023-05" << 7;
        QTest::newRow("shorter text, month started") << "2023-1" << 6 << I << "2023-1" << 6;
        QTest::newRow("no text") << QString() << 0 << A << QString() << 0;
    }

    // The validator takes text and cursor by reference and changes them in place, so after the
    // call both variables hold its corrections and can be compared with the expected ones.
    void validate()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(QValidator::State, state);
        QFETCH(QString, fixed);
        QFETCH(int, cursorAfter);
        DateTimeValidator validator;
        QCOMPARE(validator.validate(text, cursor), state);
        QCOMPARE(text, fixed);
        QCOMPARE(cursor, cursorAfter);
    }

    // With the mask mode off, the validator accepts any text unchanged and derives no value from
    // it, so all fields stay at -1.
    void withoutMaskEverythingGoes()
    {
        DateTimeValidator validator;
        validator.setMaskMode(false);
        QString text = QStringLiteral("not a date");
        int cursor = 3;
        QCOMPARE(validator.validate(text, cursor), QValidator::Acceptable);
        QCOMPARE(text, QStringLiteral("not a date"));
        QCOMPARE(parts(validator.date()), QStringLiteral("-1 -1 -1 -1 -1 -1"));
    }

    // Fixup tidies a text that is being left: it pads half-filled fields and clears everything
    // behind the first gap. The date column is the value of the same text.
    void fixup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fixed");
        QTest::addColumn<QString>("date");
        QTest::newRow("complete") << "2023-05-06 07:08:09" << "2023-05-06 07:08:09" << "2023 5 6 7 8 9";
        QTest::newRow("year and month") << "2023-05-__ __:__:__" << "2023-05-__ __:__:__" << "2023 5 -1 -1 -1 -1";
        // The missing day is the gap, so the hour 10 behind it goes and only year and month
        // remain.
        QTest::newRow("after a gap cleared") << "2023-05-__ 10:__:__" << "2023-05-__ __:__:__" << "2023 5 -1 -1 -1 -1";
        // The gap is the very first field, so nothing is left.
        QTest::newRow("month without year") << "____-05-__ __:__:__" << emptyMask << "-1 -1 -1 -1 -1 -1";
        QTest::newRow("half fields padded") << "2023-5_-6_ 7_:__:__" << "2023-05-06 07:__:__" << "2023 5 6 7 -1 -1";
        // Unlike validation with the cursor before the day, fixup does not lower 30 to 28: it
        // clears the impossible day, and the hour behind it goes too.
        QTest::newRow("day beyond the month") << "2023-02-30 10:__:__" << "2023-02-__ __:__:__" << "2023 2 -1 -1 -1 -1";
        // Year 0 is a real value, distinct from the -1 of an empty year, and it counts as a leap
        // year, so the 29th stays.
        QTest::newRow("year zero") << "0000-02-29 __:__:__" << "0000-02-29 __:__:__" << "0 2 29 -1 -1 -1";
        QTest::newRow("short form") << "2023-05" << "2023-05" << "2023 5 -1 -1 -1 -1";
    }

    // The date is read from the original text, not from the tidied copy, so this also proves that
    // reading a value does not depend on fixup having run first.
    void fixup()
    {
        QFETCH(QString, text);
        QFETCH(QString, fixed);
        QFETCH(QString, date);
        DateTimeValidator validator;
        QString copy = text;
        validator.fixup(copy);
        QCOMPARE(copy, fixed);
        QCOMPARE(parts(DateTimeValidator::dateOf(text)), date);
    }

    // The limit is how far right the cursor may go: the start of the field after the last filled
    // one, or the place after the last digit in a field only begun.
    void maxCursorPos_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("position");
        // A cursor of -1 marks the row that skips validation, to check the limit of a fresh
        // validator.
        QTest::newRow("nothing validated yet") << QString() << -1 << 0;
        QTest::newRow("empty") << emptyMask << 0 << 0;
        QTest::newRow("year") << "2023-__-__ __:__:__" << 5 << 5;
        QTest::newRow("month started") << "2023-1_-__ __:__:__" << 6 << 6;
        QTest::newRow("up to the day") << "2023-05-__ __:__:__" << 8 << 8;
        QTest::newRow("full") << "2023-05-06 07:08:09" << 19 << 19;
        // The limit follows the last filled field even behind a gap: after the minute 30 it is 17,
        // where the second starts.
        QTest::newRow("after a gap") << "____-__-__ __:30:__" << 16 << 17;
    }

    void maxCursorPos()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(int, position);
        DateTimeValidator validator;
        if (cursor >= 0)
            QVERIFY(validator.validate(text, cursor) != QValidator::Invalid);
        QCOMPARE(validator.maxCursorPos(), position);
    }

    // The tip marks the field at the cursor in bold and gives its range. A cursor at the end of a
    // field, before the separator, already belongs to the next one: 7 gives the day and 13 the
    // minute.
    void contentTip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("tip");
        QTest::newRow("year") << emptyMask << 0 << "<b>YYYY</b>-MM-DD hh:mm:ss<br>Year (four digits)";
        QTest::newRow("month") << emptyMask << 5 << "YYYY-<b>MM</b>-DD hh:mm:ss<br>Month (from 01 to 12)";
        QTest::newRow("February 2024") << "2024-02-__ __:__:__" << 8 << "YYYY-MM-<b>DD</b> hh:mm:ss<br>Day (from 01 to 29)";
        QTest::newRow("February 2023") << "2023-02-__ __:__:__" << 9 << "YYYY-MM-<b>DD</b> hh:mm:ss<br>Day (from 01 to 28)";
        // Without a year, February may be in a leap year, so 29 is offered; without a month, as in
        // the next row, the limit is 31.
        QTest::newRow("February, no year") << "____-02-__ __:__:__" << 8 << "YYYY-MM-<b>DD</b> hh:mm:ss<br>Day (from 01 to 29)";
        QTest::newRow("no month") << "2023-__-__ __:__:__" << 7 << "YYYY-MM-<b>DD</b> hh:mm:ss<br>Day (from 01 to 31)";
        QTest::newRow("hour") << emptyMask << 12 << "YYYY-MM-DD <b>hh</b>:mm:ss<br>Hour (from 00 to 23)";
        QTest::newRow("minute") << emptyMask << 13 << "YYYY-MM-DD hh:<b>mm</b>:ss<br>Minute (from 00 to 59)";
        QTest::newRow("second") << emptyMask << 19 << "YYYY-MM-DD hh:mm:<b>ss</b><br>Second (from 00 to 59)";
    }

    // contentTip() gets only a cursor, so the text must be validated first for the day range to
    // follow its year and month. Validation may move the cursor it is given, hence the copy: the
    // tip is asked for at the row's own position.
    void contentTip()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(QString, tip);
        DateTimeValidator validator;
        int position = cursor;
        validator.validate(text, position);
        QCOMPARE(validator.contentTip(cursor), tip);
    }

    void focusShowsTheMask()
    {
        EditorWindow window;
        QVERIFY(QTest::qWaitForWindowActive(&window.window));
        window.editor->setFocus();
        QCOMPARE(window.editor->displayText(), emptyMask);
        QCOMPARE(window.editor->displayText().count(QLatin1Char('_')), 14);
        QCOMPARE(window.editor->cursorPosition(), 0);
        // Position 10 lies behind the limit, which is 0 while nothing is filled in, so the click
        // must leave the cursor at the start.
        QTest::mouseClick(window.editor, Qt::LeftButton, Qt::NoModifier,
                          window.editor->cursorRect(10).center());
        QCOMPARE(window.editor->cursorPosition(), 0);
    }

    void typingYearAndMonth()
    {
        EditorWindow window;
        QVERIFY(QTest::qWaitForWindowActive(&window.window));
        window.editor->setFocus();
        // The fourth digit completes the year, and the cursor skips the separator at 4 to stand at
        // 5.
        QTest::keyClicks(window.editor, QStringLiteral("2023"));
        QCOMPARE(window.editor->displayText(), QStringLiteral("2023-__-__ __:__:__"));
        QCOMPARE(window.editor->cursorPosition(), 5);
        QTest::keyClicks(window.editor, QStringLiteral("5"));
        QCOMPARE(window.editor->displayText(), QStringLiteral("2023-05-__ __:__:__"));
        QCOMPARE(window.editor->cursorPosition(), 8);
        QVERIFY(window.editor->hasAcceptableInput());

        // The day tip, with the days of May.
        ContentTipLabel *tip = ContentTipLabel::instance();
        QVERIFY(tip->isVisible());
        QVERIFY(tip->text().endsWith(QLatin1String("Day (from 01 to 31)")));
        // The tip's top left corner meets the editor's bottom left corner, so it does not cover
        // the text being typed.
        QCOMPARE(tip->pos(), window.editor->mapToGlobal(QPoint(0, window.editor->height())));
        QVERIFY(tip->hideOnSpecialKey());
        TestSupport::saveWindowsScreenshot({&window.window, tip}, QStringLiteral("datetimeeditor-focused-day-tip"));

        // Losing the focus swaps the mask for the short form, which ends at the last filled field,
        // and takes the tip away.
        window.other->setFocus();
        QCOMPARE(window.editor->text(), QStringLiteral("2023-05"));
        QCOMPARE(parts(window.editor->dateTime()), QStringLiteral("2023 5 -1 -1 -1 -1"));
        QVERIFY(!tip->isVisible());
        TestSupport::saveWindowsScreenshot({&window.window}, QStringLiteral("datetimeeditor-unfocused"));
    }

    void typingFebruaryDay()
    {
        EditorWindow window;
        QVERIFY(QTest::qWaitForWindowActive(&window.window));
        window.editor->setFocus();
        QTest::keyClicks(window.editor, QStringLiteral("202402"));
        QCOMPARE(window.editor->cursorPosition(), 8);
        QVERIFY(ContentTipLabel::instance()->text().endsWith(QLatin1String("Day (from 01 to 29)")));
        // 2024 is a leap year, but its February still has no day from 30 on, so 3 becomes 03 and
        // the cursor goes to 11.
        QTest::keyClicks(window.editor, QStringLiteral("3"));
        QCOMPARE(window.editor->displayText(), QStringLiteral("2024-02-03 __:__:__"));
        QCOMPARE(window.editor->cursorPosition(), 11);
        QTest::keyClicks(window.editor, QStringLiteral("99")); // hour 9, then minute 9
        QCOMPARE(window.editor->displayText(), QStringLiteral("2024-02-03 09:09:__"));
        QCOMPARE(window.editor->cursorPosition(), 17);
        window.other->setFocus();
        QCOMPARE(window.editor->text(), QStringLiteral("2024-02-03 09:09"));
    }

    void gapClearedOnLeaving()
    {
        EditorWindow window;
        QVERIFY(QTest::qWaitForWindowActive(&window.window));
        // Set before the focus arrives, so that gaining it must expand the short form into the
        // mask.
        window.editor->setText(QStringLiteral("2023-05-06 07"));
        window.editor->setFocus();
        QCOMPARE(window.editor->displayText(), QStringLiteral("2023-05-06 07:__:__"));
        // Empty the day: leaving then drops the hour that follows the gap.
        window.editor->setSelection(8, 2);
        QTest::keyClick(window.editor, Qt::Key_Delete);
        QCOMPARE(window.editor->displayText(), QStringLiteral("2023-05-__ 07:__:__"));
        // The hour 07 is still displayed, but the value already stops at the gap; the text itself
        // is cleared only when the focus leaves.
        QCOMPARE(parts(window.editor->dateTime()), QStringLiteral("2023 5 -1 -1 -1 -1"));
        window.other->setFocus();
        QCOMPARE(window.editor->text(), QStringLiteral("2023-05"));
    }

    void valueSetWhileUnfocused()
    {
        EditorWindow window;
        QVERIFY(QTest::qWaitForWindowActive(&window.window));
        // Takes the focus away from the editor first, so that the text below reaches it in its
        // short form.
        window.other->setFocus();
        // The same format parses and writes the value, with minute and second missing, so a
        // partial value must survive the round trip.
        const PartialDateTime value(QStringLiteral("1987-11-30 22"), DateTimeEditor::_maskFormat);
        window.editor->setText(value.toString(DateTimeEditor::_maskFormat));
        QCOMPARE(window.editor->text(), QStringLiteral("1987-11-30 22"));
        QCOMPARE(window.editor->dateTime(), value); // read back without ever being focused

        window.editor->setFocus();
        QCOMPARE(window.editor->displayText(), QStringLiteral("1987-11-30 22:__:__"));
        QCOMPARE(window.editor->dateTime(), value);
        window.other->setFocus();
        QCOMPARE(window.editor->text(), QStringLiteral("1987-11-30 22"));
        QCOMPARE(window.editor->dateTime(), value);

        // Once more after the focus has come and gone.
        window.editor->setText(QStringLiteral("2001-02"));
        QCOMPARE(parts(window.editor->dateTime()), QStringLiteral("2001 2 -1 -1 -1 -1"));
        window.editor->setText(QString());
        QCOMPARE(parts(window.editor->dateTime()), QStringLiteral("-1 -1 -1 -1 -1 -1"));
    }

    void typingOverAValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("ctrlA"); // else focus by the keyboard
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left"); // the text after leaving
        QTest::newRow("year, keyboard focus") << "2008" << false << "20080501" << "2008-05-01";
        QTest::newRow("date, Ctrl+A") << "2008-05-01" << true << "19991231" << "1999-12-31";
        // The old month, day and time must not survive behind the new year, or leaving would bring
        // them back.
        QTest::newRow("date and time, Ctrl+A, year only") << "2008-05-01 12:30" << true << "1999" << "1999";
    }

    void typingOverAValue()
    {
        // Typed digits replace a selected value from the first field on, as the mask shows them.
        QFETCH(QString, value);
        QFETCH(bool, ctrlA);
        QFETCH(QString, typed);
        QFETCH(QString, left);
        EditorWindow window;
        QVERIFY(QTest::qWaitForWindowActive(&window.window));
        window.other->setFocus();
        window.editor->setText(value);
        if (ctrlA) {
            // A click puts the cursor into the text without selecting anything, as the checks
            // below confirm, so the selection can only come from Ctrl+A.
            QTest::mouseClick(window.editor, Qt::LeftButton, Qt::NoModifier, window.editor->cursorRect(1).center());
            QVERIFY(window.editor->hasFocus());
            QVERIFY(!window.editor->hasSelectedText());
            QTest::keyClick(window.editor, Qt::Key_A, Qt::ControlModifier);
        } else {
            // Focus by Tab makes a line edit select its whole text, here the mask and not the
            // short form.
            window.editor->setFocus(Qt::TabFocusReason);
        }
        QCOMPARE(window.editor->selectedText(), window.editor->displayText());
        QTest::keyClicks(window.editor, typed);
        window.other->setFocus();
        QCOMPARE(window.editor->text(), left);
    }

    // Only the last character of each typed text is refused. The text shown is what the earlier
    // ones left: in the last row the 3 waits, since January has a 30th and a 31st, and 32 is then
    // turned down.
    void refusedInput_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("shown");
        QTest::newRow("month 13") << "200813" << "3" << "2008-1_-__ __:__:__";
        QTest::newRow("a letter") << "2008x" << "x" << "2008-__-__ __:__:__";
        QTest::newRow("day 32") << "20080132" << "2" << "2008-01-3_ __:__:__";
    }

    void refusedInput()
    {
        // A key that cannot be part of the date is refused, and the tip says so.
        QFETCH(QString, typed);
        QFETCH(QString, refused);
        QFETCH(QString, shown);
        EditorWindow window;
        QVERIFY(QTest::qWaitForWindowActive(&window.window));
        window.editor->setFocus();
        // Everything but the last character goes in first, to show that the refusal message comes
        // from that last key alone.
        QTest::keyClicks(window.editor, typed.chopped(1));
        QVERIFY(!ContentTipLabel::instance()->text().contains(QLatin1String("cannot be typed")));
        QTest::keyClicks(window.editor, typed.right(1));
        QCOMPARE(window.editor->displayText(), shown);
        const QString tip = ContentTipLabel::instance()->text();
        QVERIFY(ContentTipLabel::instance()->isVisible());
        QVERIFY2(tip.startsWith(QStringLiteral("\"%1\" cannot be typed here: the date would not be valid.<br>").arg(refused)),
                 qPrintable(tip));
        // The next key that fits takes the field's tip back.
        QTest::keyClick(window.editor, Qt::Key_Backspace);
        QVERIFY(!ContentTipLabel::instance()->text().contains(QLatin1String("cannot be typed")));
    }

    void tipSpecialKeys_data()
    {
        QTest::addColumn<bool>("hideTip");
        QTest::addColumn<bool>("tipVisible");
        QTest::newRow("escape closes the tip") << true << false;
        QTest::newRow("escape reaches the editor") << false << true;
    }

    void tipSpecialKeys()
    {
        QFETCH(bool, hideTip);
        QFETCH(bool, tipVisible);
        EditorWindow window;
        QVERIFY(QTest::qWaitForWindowActive(&window.window));
        // Set before the focus and the typed digit bring up the tip, so that the tip is shown with
        // this setting.
        window.editor->hideTipOnSpecialKey = hideTip;
        window.editor->setFocus();
        QTest::keyClicks(window.editor, QStringLiteral("1"));
        QVERIFY(ContentTipLabel::instance()->isVisible());
        bool escapeSeen = false;
        // Records whether Escape gets as far as the editor. It returns false, so it only watches
        // and does not change what happens to the key.
        struct EscapeWatcher : QObject
        {
            bool *seen;
            explicit EscapeWatcher(bool *flag) : seen(flag) {}
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
                    *seen = true;
                return false;
            }
        } watcher(&escapeSeen);
        window.editor->installEventFilter(&watcher);
        QTest::keyClick(window.editor, Qt::Key_Escape);
        QCOMPARE(ContentTipLabel::instance()->isVisible(), tipVisible);
        // The key has one receiver: either it closes the tip and the editor never sees it, or it
        // reaches the editor and the tip stays.
        QCOMPARE(escapeSeen, !hideTip);
    }
};

} // namespace DateTimeEditorTests

// The class has Q_OBJECT in a .cpp file, so the generated .moc must be included here, after the
// class definition it refers to.
QUAVERO_TEST_MAIN(DateTimeEditorTests::TestDateTimeEditor)
#include "tst_datetimeeditor.moc"
