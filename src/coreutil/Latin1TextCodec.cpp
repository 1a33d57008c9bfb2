/*
 * Maps code points 0 to 255 to the byte of the same value and back, without a table.
 */
#include "coreutil/Latin1TextCodec.h"

bool Latin1TextCodec::encodeCharacter(UnicodeChar c, EncoderData &data) const
{
    // U+00E9 goes out as 0xE9; U+20AC fails the range test and passes -1.
    return appendByte(data, canEncodeCharacter(c) ? int(c.codePoint()) : -1);
}

bool Latin1TextCodec::decodeCharacter(DecoderData &data) const
{
    data.character = UnicodeChar(data.byteAt(0));
    ++data.position;
    return true;
}

QString Latin1TextCodec::name() const
{
    return QStringLiteral("ISO 8859-1");
}

QByteArray Latin1TextCodec::bom() const
{
    return QByteArray();
}

int Latin1TextCodec::codeUnitSize() const
{
    return 1;
}

bool Latin1TextCodec::canEncodeCharacter(UnicodeChar c) const
{
    return c.codePoint() < 0x100;
}
