#pragma once

#include "coreutil/TextCodec.h"

// Windows-1252 as Unicode publishes it. The bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D are undefined and
// decode as invalid; a code point outside the table, U+0080 to U+009F included, cannot be encoded.
class Cp1252TextCodec : public TextCodec
{
public:
    constexpr Cp1252TextCodec() = default;

    bool encodeCharacter(UnicodeChar c, EncoderData &data) const override;
    bool decodeCharacter(DecoderData &data) const override;
    QString name() const override;
    QByteArray bom() const override;
    int codeUnitSize() const override;
    bool decodesAsciiAsItself() const override { return true; }
    bool canEncodeCharacter(UnicodeChar c) const override;

private:
    // The byte of a code point, or -1 when the table has none.
    static int byteOf(uint codePoint);
};
