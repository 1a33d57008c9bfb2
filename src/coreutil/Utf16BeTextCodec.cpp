/*
 * Supplies the big-endian answers for the UTF-16 codec: its name, its mark FE FF and its fixed
 * order.
 */
#include "coreutil/Utf16BeTextCodec.h"

QString Utf16BeTextCodec::name() const
{
    return QStringLiteral("UTF-16BE");
}

QByteArray Utf16BeTextCodec::bom() const
{
    return QByteArrayLiteral("\xFE\xFF");
}

TextCodec::ByteOrder Utf16BeTextCodec::byteOrder(const QByteArray &) const
{
    return {false, QSysInfo::BigEndian};
}
