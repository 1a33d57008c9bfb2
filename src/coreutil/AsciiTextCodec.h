/*
 * Declares a codec without fields of its own: the progress of a conversion is kept in the
 * EncoderData or DecoderData passed in.
 */
#pragma once

#include "coreutil/TextCodec.h"

// US-ASCII: code points below U+0080 as one byte each.
class AsciiTextCodec : public TextCodec
{
public:
    constexpr AsciiTextCodec() = default;

    bool encodeCharacter(UnicodeChar c, EncoderData &data) const override;
    bool decodeCharacter(DecoderData &data) const override;
    QString name() const override;
    QByteArray bom() const override;
    int codeUnitSize() const override;
    bool decodesAsciiAsItself() const override { return true; }
    // Also decides in encodeCharacter what can be written.
    bool canEncodeCharacter(UnicodeChar c) const override;
};
