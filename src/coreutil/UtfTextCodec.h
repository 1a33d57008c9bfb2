#pragma once

#include "coreutil/TextCodec.h"

// The base of the Unicode transformation formats. Its byteOrder detects the byte order of UTF-16
// or UTF-32 bytes from a byte order mark or from statistics of the decoded text; for UTF-8 no byte
// order applies. The fixed-order codecs override it with their own order.
class UtfTextCodec : public TextCodec
{
public:
    ByteOrder byteOrder(const QByteArray &data) const override;
    bool canEncodeCharacter(UnicodeChar c) const override;

protected:
    constexpr UtfTextCodec() = default;

    // The byte order of a pass, fixed at its first character; undetermined means little-endian.
    QSysInfo::Endian encoderByteOrder(EncoderData &data) const;
    QSysInfo::Endian decoderByteOrder(DecoderData &data) const;
};
