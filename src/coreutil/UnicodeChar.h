/*
 * A small value type around one unsigned number, comparable and usable in constant expressions;
 * the tests and the conversion to UTF-16 are defined apart from it.
 */
#pragma once

#include <QString>

// One Unicode code point with its classification tests.
class UnicodeChar
{
public:
    constexpr UnicodeChar() = default;
    // Takes the number unchecked; appendTo relies on it being within the Unicode range.
    constexpr explicit UnicodeChar(uint codePoint) : _codePoint(codePoint) {}

    constexpr uint codePoint() const { return _codePoint; }
    constexpr bool operator==(const UnicodeChar &other) const { return _codePoint == other._codePoint; }
    constexpr bool operator!=(const UnicodeChar &other) const { return _codePoint != other._codePoint; }

    void appendTo(QString &text) const;
    QString toString() const;

    bool isApostrophe() const;
    bool isLetter() const;
    bool isNumber() const;
    bool isPrint() const;
    bool isPunct() const;
    bool isSpace() const;

private:
    uint _codePoint = 0;
};
