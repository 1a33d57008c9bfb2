/*
 * Writes a code point as UTF-16 and classifies it, mostly by the Unicode general category that Qt
 * reports. Exceptions are the apostrophes, which have a table of their own, and the control
 * characters that count as space.
 */
#include "coreutil/UnicodeChar.h"

#include <algorithm>
#include <array>

// Above U+FFFF a surrogate pair is written: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D
// give 0xD83D, and the low ten bits 0x200 give 0xDE00. The value must not exceed 0x10FFFF.
void UnicodeChar::appendTo(QString &text) const
{
    if (_codePoint < 0x10000) {
        text.append(QChar(static_cast<ushort>(_codePoint)));
    } else {
        text.append(QChar(static_cast<ushort>(0xD800 + ((_codePoint - 0x10000) >> 10))));
        text.append(QChar(static_cast<ushort>(0xDC00 + (_codePoint & 0x3FF))));
    }
}

QString UnicodeChar::toString() const
{
    QString text;
    appendTo(text);
    return text;
}

bool UnicodeChar::isApostrophe() const
{
    // Must stay in ascending order for the binary search. The size has to match too: spare
    // elements would be zeros at the end and break the order.
    static constexpr std::array<uint, 24> apostrophes = {
        0x0027, 0x0060, 0x00B4, 0x02B9, 0x02BB, 0x02BC, 0x02BD, 0x02CA, 0x02CB, 0x0300, 0x0301, 0x0312,
        0x0313, 0x0314, 0x0315, 0x031B, 0x0340, 0x0341, 0x0343, 0x2018, 0x2019, 0x201B, 0x2032, 0x2035};
    return std::binary_search(apostrophes.begin(), apostrophes.end(), _codePoint);
}

bool UnicodeChar::isLetter() const
{
    switch (QChar::category(_codePoint)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
        return true;
    default:
        return false;
    }
}

// Wider than the digits 0 to 9: superscripts, fractions and Roman numeral characters count too.
bool UnicodeChar::isNumber() const
{
    switch (QChar::category(_codePoint)) {
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// Only control and unassigned code points fail; spaces and format characters pass.
bool UnicodeChar::isPrint() const
{
    const QChar::Category category = QChar::category(_codePoint);
    return category != QChar::Other_Control && category != QChar::Other_NotAssigned;
}

bool UnicodeChar::isPunct() const
{
    switch (QChar::category(_codePoint)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
        return true;
    default:
        return false;
    }
}

bool UnicodeChar::isSpace() const
{
    // Tab to carriage return are control characters by category, so the switch below would miss
    // them.
    if (_codePoint >= 0x09 && _codePoint <= 0x0D)
        return true;
    switch (QChar::category(_codePoint)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}
