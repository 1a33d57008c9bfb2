/*
 * Turns code points into one to four bytes and back. The decoder takes the length from the lead
 * byte and then gathers six bits from each continuation byte. On false it leaves U+FFFD and a
 * position past the bytes it accepted.
 */
#include "coreutil/Utf8TextCodec.h"

bool Utf8TextCodec::encodeCharacter(UnicodeChar c, EncoderData &data) const
{
    const uint codePoint = c.codePoint();
    char bytes[4];
    int size = 0;
    if (codePoint < 0x80) {
        bytes[size++] = char(codePoint);
    } else if (codePoint < 0x800) {
        bytes[size++] = char(0xC0 | (codePoint >> 6));
        bytes[size++] = char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        // U+20AC becomes 0xE2 0x82 0xAC: the top four bits go into the lead byte, then six bits
        // into each of the others.
        bytes[size++] = char(0xE0 | (codePoint >> 12));
        bytes[size++] = char(0x80 | ((codePoint >> 6) & 0x3F));
        bytes[size++] = char(0x80 | (codePoint & 0x3F));
    } else if (codePoint <= 0x10FFFF) {
        bytes[size++] = char(0xF0 | (codePoint >> 18));
        bytes[size++] = char(0x80 | ((codePoint >> 12) & 0x3F));
        bytes[size++] = char(0x80 | ((codePoint >> 6) & 0x3F));
        bytes[size++] = char(0x80 | (codePoint & 0x3F));
    } else {
        return false;
    }
    appendWithinBudget(data, bytes, size);
    return true;
}

bool Utf8TextCodec::decodeCharacter(DecoderData &data) const
{
    // The caller must make sure that a byte is left; only the continuation bytes are checked
    // against the end.
    const uchar lead = data.byteAt(0);
    // Moving on before any check means that even an invalid lead byte is consumed, so a decoding
    // loop cannot stall on it.
    ++data.position;
    data.character = UnicodeChar(0xFFFD);
    if (lead < 0x80) {
        data.character = UnicodeChar(lead);
        return true;
    }
    int continuations = 0;
    uint value = 0;
    if ((lead & 0xE0) == 0xC0) {
        continuations = 1;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        continuations = 2;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        continuations = 3;
        value = lead & 0x07;
    } else {
        return false; // a stray continuation byte or 0xF8 to 0xFF
    }
    for (int k = 0; k < continuations; ++k) {
        if (data.available() <= 0)
            return false; // cut off by the end: everything up to it is consumed
        const uchar byte = data.byteAt(0);
        if ((byte & 0xC0) != 0x80)
            return false; // decoding resumes at this byte
        // For 0xE2 0x82 0xAC the value grows from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (byte & 0x3F);
        ++data.position;
    }
    // Four bytes can carry more than Unicode allows: 0xF4 0x90 0x80 0x80 gives 0x110000, which is
    // refused with all four bytes consumed.
    if (value > 0x10FFFF)
        return false;
    data.character = UnicodeChar(value);
    return true;
}

QString Utf8TextCodec::name() const
{
    return QStringLiteral("UTF-8");
}

QByteArray Utf8TextCodec::bom() const
{
    return QByteArrayLiteral("\xEF\xBB\xBF");
}

int Utf8TextCodec::codeUnitSize() const
{
    return 1;
}
