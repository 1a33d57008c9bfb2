/*
 * Reports little-endian without looking at the data; the coding itself is inherited from
 * Utf32TextCodec.
 */
#include "coreutil/Utf32LeTextCodec.h"

QString Utf32LeTextCodec::name() const
{
    return QStringLiteral("UTF-32LE");
}

QByteArray Utf32LeTextCodec::bom() const
{
    return QByteArrayLiteral("\xFF\xFE\x00\x00");
}

TextCodec::ByteOrder Utf32LeTextCodec::byteOrder(const QByteArray &) const
{
    // False marks the order as determined.
    return {false, QSysInfo::LittleEndian};
}
