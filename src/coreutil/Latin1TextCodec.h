#pragma once

#include "coreutil/TextCodec.h"

// ISO 8859-1: code points below U+0100 as one byte each; every byte is valid.
class Latin1TextCodec : public TextCodec
{
public:
    constexpr Latin1TextCodec() = default;

    bool encodeCharacter(UnicodeChar c, EncoderData &data) const override;
    bool decodeCharacter(DecoderData &data) const override;
    QString name() const override;
    QByteArray bom() const override;
    int codeUnitSize() const override;
    bool decodesAsciiAsItself() const override { return true; }
    bool canEncodeCharacter(UnicodeChar c) const override;
};
