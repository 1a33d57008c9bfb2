#pragma once

#include "coreutil/UtfTextCodec.h"

// UTF-32. Without a subclass the byte order is detected like that of UTF-16; the subclasses fix it.
class Utf32TextCodec : public UtfTextCodec
{
public:
    constexpr Utf32TextCodec() = default;

    bool encodeCharacter(UnicodeChar c, EncoderData &data) const override;
    bool decodeCharacter(DecoderData &data) const override;
    QString name() const override;
    QByteArray bom() const override;
    int codeUnitSize() const override;
};
