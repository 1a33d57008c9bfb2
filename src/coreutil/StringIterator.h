#pragma once

#include <QString>

// A cursor that steps over the code points of a text. A high surrogate joins only a low surrogate
// that follows it; an unpaired surrogate is a code point of its own, so no unit is ever swallowed.
class StringIterator
{
public:
    explicit StringIterator(const QString &text, int position = 0);
    static StringIterator fromEnd(const QString &text);

    // The code point at a code-unit index, and how many units it takes (1 or 2).
    static uint decodeAt(const QString &text, int index, int *units = nullptr);
    // The code point that ends just before a code-unit index, and how many units it takes.
    static uint decodeBefore(const QString &text, int position, int *units = nullptr);

    bool hasNext() const { return _position < _text.size(); }
    bool hasPrevious() const { return _position > 0; }
    int position() const { return _position; }
    const QString &text() const { return _text; }

    uint next();
    uint peekNext() const;
    uint previous();
    uint peekPrevious() const;

private:
    QString _text;
    int _position = 0;
};
