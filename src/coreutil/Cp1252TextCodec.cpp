#include "coreutil/Cp1252TextCodec.h"

#include <QHash>

#include <array>

namespace {

constexpr ushort undefined = 0xFFFD;

// Both directions of the code page, built once on first use.
struct Cp1252Tables
{
    std::array<ushort, 256> toUnicode{};
    QHash<uint, uchar> fromUnicode;

    Cp1252Tables()
    {
        // 0x80 to 0x9F; the rest of the bytes map to the code points of their values.
        static constexpr std::array<ushort, 32> high = {
            0x20AC, undefined, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
            0x02C6, 0x2030,    0x0160, 0x2039, 0x0152, undefined, 0x017D, undefined,
            undefined, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
            0x02DC, 0x2122,    0x0161, 0x203A, 0x0153, undefined, 0x017E, 0x0178};
        for (int byte = 0; byte < 256; ++byte) {
            const ushort codePoint = byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : ushort(byte);
            toUnicode[byte] = codePoint;
            if (codePoint != undefined)
                fromUnicode.insert(codePoint, uchar(byte));
        }
    }
};

const Cp1252Tables &tables()
{
    static const Cp1252Tables instance;
    return instance;
}

} // namespace

int Cp1252TextCodec::byteOf(uint codePoint)
{
    // Outside 0x80 to 0x9F a byte is its own code point, as the table has it.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return int(codePoint);
    const auto &fromUnicode = tables().fromUnicode;
    const auto it = fromUnicode.constFind(codePoint);
    return it == fromUnicode.constEnd() ? -1 : *it;
}

bool Cp1252TextCodec::encodeCharacter(UnicodeChar c, EncoderData &data) const
{
    return appendByte(data, byteOf(c.codePoint()));
}

bool Cp1252TextCodec::decodeCharacter(DecoderData &data) const
{
    const ushort codePoint = tables().toUnicode[data.byteAt(0)];
    ++data.position;
    data.character = UnicodeChar(codePoint);
    return codePoint != undefined;
}

QString Cp1252TextCodec::name() const
{
    return QStringLiteral("CP-1252");
}

QByteArray Cp1252TextCodec::bom() const
{
    return QByteArray();
}

int Cp1252TextCodec::codeUnitSize() const
{
    return 1;
}

bool Cp1252TextCodec::canEncodeCharacter(UnicodeChar c) const
{
    return byteOf(c.codePoint()) >= 0;
}
