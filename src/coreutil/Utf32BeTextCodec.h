/*
 * Pins the UTF-32 codec to big-endian by replacing the detection; encoding and decoding stay those
 * of Utf32TextCodec.
 */
#pragma once

#include "coreutil/Utf32TextCodec.h"

// UTF-32BE: always big-endian, whatever the data.
class Utf32BeTextCodec : public Utf32TextCodec
{
public:
    constexpr Utf32BeTextCodec() = default;

    QString name() const override;
    QByteArray bom() const override;
    ByteOrder byteOrder(const QByteArray &data) const override;
};
