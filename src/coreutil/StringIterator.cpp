/*
 * Walks UTF-16 text by code point in both directions. Moving and peeking share the two static
 * decoders, which report how many units they read, and the position moves by that number. The
 * decoders take their first unit without a range check, so hasNext or hasPrevious has to be asked
 * first.
 */
#include "coreutil/StringIterator.h"

#include <QChar>

StringIterator::StringIterator(const QString &text, int position) : _text(text), _position(position) {}

StringIterator StringIterator::fromEnd(const QString &text)
{
    return StringIterator(text, text.size());
}

uint StringIterator::decodeAt(const QString &text, int index, int *units)
{
    const ushort unit = text.at(index).unicode();
    // A high surrogate at the very end has nothing to join and is returned as it is.
    if (QChar::isHighSurrogate(unit) && index + 1 < text.size()) {
        const ushort next = text.at(index + 1).unicode();
        if (QChar::isLowSurrogate(next)) {
            if (units)
                *units = 2;
            return QChar::surrogateToUcs4(unit, next);
        }
    }
    if (units)
        *units = 1;
    return unit;
}

uint StringIterator::decodeBefore(const QString &text, int position, int *units)
{
    const ushort unit = text.at(position - 1).unicode();
    // In "a" followed by a pair, position 3 joins units 1 and 2 and reports 2.
    if (QChar::isLowSurrogate(unit) && position >= 2) {
        const ushort before = text.at(position - 2).unicode();
        if (QChar::isHighSurrogate(before)) {
            if (units)
                *units = 2;
            return QChar::surrogateToUcs4(before, unit);
        }
    }
    if (units)
        *units = 1;
    return unit;
}

uint StringIterator::next()
{
    int units = 1;
    const uint codePoint = decodeAt(_text, _position, &units);
    _position += units;
    return codePoint;
}

uint StringIterator::peekNext() const
{
    return decodeAt(_text, _position);
}

uint StringIterator::previous()
{
    int units = 1;
    const uint codePoint = decodeBefore(_text, _position, &units);
    _position -= units;
    return codePoint;
}

uint StringIterator::peekPrevious() const
{
    return decodeBefore(_text, _position);
}
