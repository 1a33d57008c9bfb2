/*
 * Overrides only what depends on the byte order; everything else is inherited from the common
 * UTF-16 codec.
 */
#pragma once

#include "coreutil/Utf16TextCodec.h"

// UTF-16BE: always big-endian, whatever the data.
class Utf16BeTextCodec : public Utf16TextCodec
{
public:
    constexpr Utf16BeTextCodec() = default;

    QString name() const override;
    QByteArray bom() const override;
    ByteOrder byteOrder(const QByteArray &data) const override;
};
