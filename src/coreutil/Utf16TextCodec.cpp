/*
 * Writes a code point as one 16-bit unit, or as a surrogate pair from 0x10000 up, and reads units
 * back into code points. Both directions ask the base class for the byte order, which it settles
 * at the first character of a pass and keeps in the pass data. Bytes that form no character give
 * false with U+FFFD.
 */
#include "coreutil/Utf16TextCodec.h"

#include <QChar>
#include <QtEndian>

namespace {

void putUnit(char *target, ushort unit, QSysInfo::Endian order)
{
    if (order == QSysInfo::BigEndian)
        qToBigEndian(unit, target);
    else
        qToLittleEndian(unit, target);
}

ushort unitAt(const QByteArray &bytes, int position, QSysInfo::Endian order)
{
    const char *source = bytes.constData() + position;
    return order == QSysInfo::BigEndian ? qFromBigEndian<ushort>(source) : qFromLittleEndian<ushort>(source);
}

} // namespace

bool Utf16TextCodec::encodeCharacter(UnicodeChar c, EncoderData &data) const
{
    const QSysInfo::Endian order = encoderByteOrder(data);
    const uint codePoint = c.codePoint();
    char bytes[4];
    int size = 2;
    if (codePoint < 0x10000) {
        putUnit(bytes, ushort(codePoint), order);
    } else {
        // U+1F600 leaves 0xF600 after the subtraction, so the units are 0xD83D and 0xDE00. The low
        // half can skip the subtraction because 0x10000 has no bits in the lower ten.
        putUnit(bytes, ushort(0xD800 + ((codePoint - 0x10000) >> 10)), order);
        putUnit(bytes + 2, ushort(0xDC00 + (codePoint & 0x3FF)), order);
        size = 4;
    }
    appendWithinBudget(data, bytes, size);
    return true;
}

bool Utf16TextCodec::decodeCharacter(DecoderData &data) const
{
    const QSysInfo::Endian order = decoderByteOrder(data);
    // Set before any check, so that every return of false below leaves the replacement character.
    data.character = UnicodeChar(0xFFFD);
    if (data.available() < 2) {
        data.position = data.data->size();
        return false;
    }
    const ushort unit = unitAt(*data.data, data.position, order);
    if (!QChar::isHighSurrogate(unit) && !QChar::isLowSurrogate(unit)) {
        data.position += 2;
        data.character = UnicodeChar(unit);
        return true;
    }
    if (QChar::isLowSurrogate(unit)) {
        // A low surrogate with no high one before it is consumed alone, so decoding goes on at the
        // next unit.
        data.position += 2;
        return false;
    }
    if (data.available() < 4) {
        data.position = data.data->size();
        return false;
    }
    const ushort low = unitAt(*data.data, data.position + 2, order);
    if (!QChar::isLowSurrogate(low)) {
        data.position += 2; // the unit after the lone high surrogate is read again
        return false;
    }
    data.position += 4;
    data.character = UnicodeChar((uint(unit & 0x3FF) << 10 | (low & 0x3FF)) + 0x10000);
    return true;
}

QString Utf16TextCodec::name() const
{
    return QStringLiteral("UTF-16");
}

QByteArray Utf16TextCodec::bom() const
{
    return QByteArrayLiteral("\xFF\xFE");
}

int Utf16TextCodec::codeUnitSize() const
{
    return 2;
}
