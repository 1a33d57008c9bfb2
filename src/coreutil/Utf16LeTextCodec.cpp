/*
 * The little-endian counterpart: the mark is FF FE, and byteOrder ignores the data it is given.
 */
#include "coreutil/Utf16LeTextCodec.h"

QString Utf16LeTextCodec::name() const
{
    return QStringLiteral("UTF-16LE");
}

QByteArray Utf16LeTextCodec::bom() const
{
    return QByteArrayLiteral("\xFF\xFE");
}

TextCodec::ByteOrder Utf16LeTextCodec::byteOrder(const QByteArray &) const
{
    return {false, QSysInfo::LittleEndian};
}
