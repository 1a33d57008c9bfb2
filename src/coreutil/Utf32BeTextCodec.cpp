/*
 * Reports big-endian without looking at the data; the coding itself is inherited from
 * Utf32TextCodec.
 */
#include "coreutil/Utf32BeTextCodec.h"

QString Utf32BeTextCodec::name() const
{
    return QStringLiteral("UTF-32BE");
}

QByteArray Utf32BeTextCodec::bom() const
{
    // The literal's length comes from the array, so the zero bytes count.
    return QByteArrayLiteral("\x00\x00\xFE\xFF");
}

TextCodec::ByteOrder Utf32BeTextCodec::byteOrder(const QByteArray &) const
{
    return {false, QSysInfo::BigEndian};
}
