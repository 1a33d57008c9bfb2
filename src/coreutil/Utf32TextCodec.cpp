/*
 * Stores each code point as one 32-bit number in the byte order that the base class settles at the
 * first character of a pass. Decoding consumes four bytes at a time, or the shorter rest at the
 * end.
 */
#include "coreutil/Utf32TextCodec.h"

#include <QtEndian>

bool Utf32TextCodec::encodeCharacter(UnicodeChar c, EncoderData &data) const
{
    char bytes[4];
    if (encoderByteOrder(data) == QSysInfo::BigEndian)
        qToBigEndian(quint32(c.codePoint()), bytes);
    else
        qToLittleEndian(quint32(c.codePoint()), bytes);
    appendWithinBudget(data, bytes, 4);
    return true;
}

bool Utf32TextCodec::decodeCharacter(DecoderData &data) const
{
    const QSysInfo::Endian order = decoderByteOrder(data);
    data.character = UnicodeChar(0xFFFD);
    if (data.available() < 4) {
        data.position = data.data->size();
        return false;
    }
    const char *source = data.data->constData() + data.position;
    const quint32 value =
        order == QSysInfo::BigEndian ? qFromBigEndian<quint32>(source) : qFromLittleEndian<quint32>(source);
    data.position += 4;
    // The four bytes are already consumed here, so a value out of range costs one U+FFFD and
    // decoding goes on behind it. Surrogate values such as 0xD800 pass as they are.
    if (value > 0x10FFFF)
        return false;
    data.character = UnicodeChar(value);
    return true;
}

QString Utf32TextCodec::name() const
{
    return QStringLiteral("UTF-32");
}

QByteArray Utf32TextCodec::bom() const
{
    return QByteArrayLiteral("\xFF\xFE\x00\x00");
}

int Utf32TextCodec::codeUnitSize() const
{
    return 4;
}
