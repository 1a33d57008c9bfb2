#pragma once

#include "coreutil/UtfTextCodec.h"

// UTF-16. This instance encodes little-endian and decodes in the byte order that byteOrder finds
// in the data (little-endian when it finds none); the subclasses fix the order.
class Utf16TextCodec : public UtfTextCodec
{
public:
    constexpr Utf16TextCodec() = default;

    bool encodeCharacter(UnicodeChar c, EncoderData &data) const override;
    bool decodeCharacter(DecoderData &data) const override;
    QString name() const override;
    QByteArray bom() const override;
    int codeUnitSize() const override;
};
