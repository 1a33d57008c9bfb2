#pragma once

#include "coreutil/TextCodec.h"

// A TextCodec over one of Qt's codecs, fed one character or one byte at a time through the
// converter state of the pass.
class TextCodecAdapter : public TextCodec
{
public:
    explicit TextCodecAdapter(QTextCodec *codec) : _codec(codec) {}

    bool encodeCharacter(UnicodeChar c, EncoderData &data) const override;
    bool decodeCharacter(DecoderData &data) const override;
    QString name() const override;
    QByteArray bom() const override;
    int codeUnitSize() const override;
    bool canEncodeCharacter(UnicodeChar c) const override;

private:
    QTextCodec *_codec;
};
