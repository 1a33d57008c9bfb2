/*
 * Checks and normalises a fixed-width date and time in which an underscore marks an empty place.
 * In mask mode validate corrects the text around the cursor, grades it and keeps it in _lastText
 * unless it is invalid; date, maxCursorPos and contentTip answer from there. Outside mask mode
 * validate accepts everything and leaves _lastText alone, so a text set then is read with dateOf,
 * which needs no earlier validation.
 */
#include "guiutil/DateTimeValidator.h"

#include "coreutil/DateTimeUtil.h"
#include "coreutil/MessageId.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/UiString.h"

namespace {

enum Field { Year, Month, Day, Hour, Minute, Second, FieldCount };

// Positions in yyyy-MM-dd hh:mm:ss: the year takes 0 to 3, the month 5 and 6, and the separators
// belong to no field.
constexpr int fieldStart[FieldCount] = {0, 5, 8, 11, 14, 17};
constexpr int fieldWidth[FieldCount] = {4, 2, 2, 2, 2, 2};

const QChar blank = QLatin1Char('_');

// A place of the text; places beyond its end are empty.
QChar charAt(const QString &text, int position)
{
    return position >= 0 && position < text.size() ? text.at(position) : blank;
}

void setCharAt(QString &text, int position, QChar c)
{
    if (position >= 0 && position < text.size())
        text[position] = c;
}

// The value must be at least as long as the field, since at() needs a valid index. Places beyond
// the end of the text are skipped, so the text never grows.
void writeField(QString &text, Field field, const QString &value)
{
    for (int i = 0; i < fieldWidth[field]; ++i)
        setCharAt(text, fieldStart[field] + i, value.at(i));
}

// Blanks are trimmed at the ends only: "_5" and "5_" both read as 5, while a year "1__5" does not
// parse. An empty, unreadable or out-of-range field gives -1.
int parseField(const QString &text, Field field, int minimum, int maximum)
{
    QString digits;
    for (int i = 0; i < fieldWidth[field]; ++i) {
        const QChar c = charAt(text, fieldStart[field] + i);
        digits.append(c == blank ? QLatin1Char(' ') : c);
    }
    bool ok = false;
    const int value = digits.trimmed().toInt(&ok, 10);
    return ok && value >= minimum && value <= maximum ? value : -1;
}

int digitValue(QChar c)
{
    return c.isDigit() ? c.digitValue() : -1;
}

// The days of the month; a year no calendar has (0) counts as a year without month lengths of
// its own, like an absent one.
int dayLimit(int year, int month)
{
    const int days = DateTimeUtil::maxDaysInMonth(year, month);
    return days > 0 ? days : DateTimeUtil::maxDaysInMonth(-1, month);
}

int dayLimit(const QString &text)
{
    return dayLimit(DateTimeValidator::parseYear(text), DateTimeValidator::parseMonth(text));
}

bool isInside(int position, Field field)
{
    return position >= fieldStart[field] && position < fieldStart[field] + fieldWidth[field];
}

// Pads each readable field with zeros and blanks the others. The field under the cursor stays as
// typed: otherwise a month begun with "1" would become "01" before its second digit.
void fixFields(QString &text, int cursorPosition)
{
    const int year = DateTimeValidator::parseYear(text);
    const int month = DateTimeValidator::parseMonth(text);
    const int values[FieldCount] = {year,
                                    month,
                                    DateTimeValidator::parseDay(text, dayLimit(year, month)),
                                    DateTimeValidator::parseHour(text),
                                    DateTimeValidator::parseMinute(text),
                                    DateTimeValidator::parseSecond(text)};
    bool gap = false;
    for (int field = Year; field < FieldCount; ++field) {
        const Field f = static_cast<Field>(field);
        // Without a cursor, everything after the first empty field goes.
        const int value = gap ? -1 : values[field];
        // In 2024-__-15 the missing month opens the gap, and the day is blanked too. With a cursor
        // the day stays, so that the month can still be filled in.
        if (cursorPosition == -1 && value == -1)
            gap = true;
        if (isInside(cursorPosition, f))
            continue;
        const int width = fieldWidth[field];
        writeField(text, f, value == -1 ? QString(width, blank) : QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')));
    }
}

} // namespace

int DateTimeValidator::parseYear(const QString &text)
{
    return parseField(text, Year, 0, 9999);
}

int DateTimeValidator::parseMonth(const QString &text)
{
    return parseField(text, Month, 1, 12);
}

int DateTimeValidator::parseDay(const QString &text, int maxDay)
{
    return parseField(text, Day, 1, maxDay);
}

int DateTimeValidator::parseHour(const QString &text)
{
    return parseField(text, Hour, 0, 23);
}

int DateTimeValidator::parseMinute(const QString &text)
{
    return parseField(text, Minute, 0, 59);
}

int DateTimeValidator::parseSecond(const QString &text)
{
    return parseField(text, Second, 0, 59);
}

QValidator::State DateTimeValidator::validate(QString &text, int &position) const
{
    if (!_maskMode)
        return Acceptable;

    const int year = parseYear(text);
    const int month = parseMonth(text);
    const int limit = dayLimit(year, month);
    // Read against 31 rather than the month's limit, so that a day too large for the month can be
    // told from an empty one.
    int day = parseDay(text, 31);
    if (day != -1 && day > limit) {
        // At or before the day's start, the cursor shows that the day is not what is being typed:
        // 31 becomes 30 when the month changes to 04. Otherwise the loop below judges the typed
        // day.
        if (position <= fieldStart[Day]) {
            // The month or year just changed under a day the month does not have.
            writeField(text, Day, QStringLiteral("%1").arg(limit, 2, 10, QLatin1Char('0')));
            day = limit;
        } else {
            day = -1;
        }
    }
    const int hour = parseHour(text);
    const int minute = parseMinute(text);

    State state = Acceptable;
    bool yearDigits = true;
    bool yearBlank = true;
    for (int i = 0; i < fieldWidth[Year]; ++i) {
        yearDigits = yearDigits && charAt(text, i).isDigit();
        yearBlank = yearBlank && charAt(text, i) == blank;
    }
    // A wholly empty year passes here, a partly typed one does not yet. A field filled behind an
    // empty year lowers the state in the loop.
    if (!yearDigits && !yearBlank)
        state = Intermediate;

    struct Check
    {
        Field field;
        int minimum;
        int maximum;
        // The value of the field before, -1 if it is missing, which reveals a field filled after a
        // gap.
        int previous;
    };
    const Check checks[] = {{Month, 1, 12, year},   {Day, 1, limit, month},     {Hour, 0, 23, day},
                            {Minute, 0, 59, hour}, {Second, 0, 59, minute}};
    for (const Check &check : checks) {
        if (state == Invalid)
            break;
        const int start = fieldStart[check.field];
        const QChar first = charAt(text, start);
        const QChar second = charAt(text, start + 1);
        // True just after the first digit was typed; the loop then corrects a value that does not
        // fit instead of refusing it.
        const bool cursorBetween = position == start + 1;
        if (first == blank) {
            if (second != blank)
                state = Intermediate;
            continue;
        }
        const int tens = digitValue(first) * 10;
        // Typing 5 first in the month gives 50, above 12: the field becomes 05 and the cursor
        // moves from 6 to 8, the start of the day.
        if (tens > check.maximum) {
            if (cursorBetween) {
                // A first digit that cannot start the field is its second digit.
                setCharAt(text, start, QLatin1Char('0'));
                setCharAt(text, start + 1, first);
                position += 2;
                if (check.previous == -1)
                    state = Intermediate;
            } else {
                state = Invalid;
            }
            continue;
        }
        if (second == blank) {
            state = Intermediate;
            continue;
        }
        const int value = tens + digitValue(second);
        if (value >= check.minimum && value <= check.maximum) {
            if (check.previous == -1)
                state = Intermediate; // filled after a gap
        } else if (cursorBetween) {
            // The new first digit can stand but the old second one no longer fits: typing 1 over
            // the 0 of month 05 gives 15, so the 5 is blanked and awaits a new digit.
            setCharAt(text, start + 1, blank);
            state = Intermediate;
        } else {
            state = Invalid;
        }
    }

    // The line edit throws an invalid text away: it must not become the last validated one.
    if (state == Invalid)
        return state;
    // Done before the text is stored, so that the methods reading _lastText see the normalised
    // fields.
    doFixup(text, position);
    _lastText = text;
    return state;
}

void DateTimeValidator::doFixup(QString &text, int cursorPosition) const
{
    fixFields(text, cursorPosition);
}

PartialDateTime DateTimeValidator::date() const
{
    return dateOf(_lastText);
}

PartialDateTime DateTimeValidator::dateOf(QString text)
{
    // Works on a copy, so the caller's text stays as it is; parts after the first missing one then
    // parse as -1.
    fixFields(text, -1);
    const int year = parseYear(text);
    const int month = parseMonth(text);
    PartialDateTime value;
    value.initialize(year, month, parseDay(text, dayLimit(year, month)), parseHour(text), parseMinute(text),
                     parseSecond(text), -1);
    return value;
}

int DateTimeValidator::maxCursorPos() const
{
    int end = 0;
    for (int i = _lastText.size() - 1; i >= 0; --i)
        if (_lastText.at(i).isDigit()) {
            end = i + 1;
            break;
        }
    // Searched from behind the last digit, so that a gap further left does not hold the cursor
    // back. In 2024-05-__ the last digit is at 6 and the result is 8; a full text gives its
    // length.
    const int firstBlank = _lastText.indexOf(blank, end);
    return firstBlank >= 0 ? firstBlank : _lastText.size();
}

QString DateTimeValidator::contentTip(int cursorPosition) const
{
    // Each bound is the last place of its field, so a cursor on a separator gets the tip of the
    // field that follows: position 4 explains the month.
    if (cursorPosition <= 3)
        return QStringLiteral("<b>YYYY</b>-MM-DD hh:mm:ss<br>") + UiString(0xf9dad75e_msg).toString(true);
    if (cursorPosition <= 6)
        return QStringLiteral("YYYY-<b>MM</b>-DD hh:mm:ss<br>") + UiString(0x96007bd8_msg).toString(true);
    if (cursorPosition <= 9)
        return QStringLiteral("YYYY-MM-<b>DD</b> hh:mm:ss<br>")
               + UiString(0x1458c714_msg).arg(dayLimit(_lastText)).toString(true);
    if (cursorPosition <= 12)
        return QStringLiteral("YYYY-MM-DD <b>hh</b>:mm:ss<br>") + UiString(0x8ccb7545_msg).toString(true);
    if (cursorPosition <= 15)
        return QStringLiteral("YYYY-MM-DD hh:<b>mm</b>:ss<br>") + UiString(0x97c010ad_msg).toString(true);
    return QStringLiteral("YYYY-MM-DD hh:mm:<b>ss</b><br>") + UiString(0x1432a10e_msg).toString(true);
}
