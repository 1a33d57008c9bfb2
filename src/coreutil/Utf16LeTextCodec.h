/*
 * Pins the UTF-16 codec to little-endian by replacing the detection; encoding and decoding stay
 * those of Utf16TextCodec.
 */
#pragma once

#include "coreutil/Utf16TextCodec.h"

// UTF-16LE: always little-endian, whatever the data.
class Utf16LeTextCodec : public Utf16TextCodec
{
public:
    constexpr Utf16LeTextCodec() = default;

    QString name() const override;
    QByteArray bom() const override;
    ByteOrder byteOrder(const QByteArray &data) const override;
};
