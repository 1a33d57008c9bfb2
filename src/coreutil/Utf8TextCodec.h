#pragma once

#include "coreutil/UtfTextCodec.h"

// UTF-8. Lenient where tags need it: overlong forms and encoded surrogates decode as the values
// they encode, and a lone surrogate of a text is encoded in three bytes.
class Utf8TextCodec : public UtfTextCodec
{
public:
    constexpr Utf8TextCodec() = default;

    bool encodeCharacter(UnicodeChar c, EncoderData &data) const override;
    bool decodeCharacter(DecoderData &data) const override;
    QString name() const override;
    QByteArray bom() const override;
    int codeUnitSize() const override;
    bool decodesAsciiAsItself() const override { return true; }
};
