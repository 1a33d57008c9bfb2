/*
 * Converts one character per call, and one byte stands for each.
 */
#include "coreutil/AsciiTextCodec.h"

bool AsciiTextCodec::encodeCharacter(UnicodeChar c, EncoderData &data) const
{
    return appendByte(data, canEncodeCharacter(c) ? int(c.codePoint()) : -1);
}

bool AsciiTextCodec::decodeCharacter(DecoderData &data) const
{
    const uchar byte = data.byteAt(0);
    // Moves on past an invalid byte too: 0xE9 gives U+FFFD and false, and the next call reads the
    // byte after it.
    ++data.position;
    data.character = UnicodeChar(byte < 0x80 ? byte : 0xFFFD);
    return byte < 0x80;
}

QString AsciiTextCodec::name() const
{
    return QStringLiteral("US-ASCII");
}

QByteArray AsciiTextCodec::bom() const
{
    return QByteArray();
}

int AsciiTextCodec::codeUnitSize() const
{
    return 1;
}

bool AsciiTextCodec::canEncodeCharacter(UnicodeChar c) const
{
    return c.codePoint() < 0x80;
}
