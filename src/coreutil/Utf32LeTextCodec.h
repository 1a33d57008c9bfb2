/*
 * Pins the UTF-32 codec to little-endian by replacing the detection; encoding and decoding stay
 * those of Utf32TextCodec.
 */
#pragma once

#include "coreutil/Utf32TextCodec.h"

// UTF-32LE: always little-endian, whatever the data.
class Utf32LeTextCodec : public Utf32TextCodec
{
public:
    constexpr Utf32LeTextCodec() = default;

    QString name() const override;
    QByteArray bom() const override;
    ByteOrder byteOrder(const QByteArray &data) const override;
};
