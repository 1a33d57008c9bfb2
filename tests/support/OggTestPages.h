#pragma once

#include "coreutil/ByteArrayUtil.h"
#include "tagutil/streamio/OggPage.h"

#include <QByteArray>
#include <QtEndian>

namespace TestSupport {

// An Ogg page built from raw fields, with the checksum left as given.
inline QByteArray rawOggPage(quint8 flags, qint64 granule, quint32 serial, quint32 sequence, const QByteArray &lacing,
                             const QByteArray &data, quint32 checksum = 0)
{
    QByteArray bytes("OggS");
    bytes.append(char(0));
    bytes.append(char(flags));
    char field[8];
    qToLittleEndian(granule, field);
    bytes.append(field, 8);
    qToLittleEndian(serial, field);
    bytes.append(field, 4);
    qToLittleEndian(sequence, field);
    bytes.append(field, 4);
    qToLittleEndian(checksum, field);
    bytes.append(field, 4);
    bytes.append(char(lacing.size()));
    bytes.append(lacing);
    bytes.append(data);
    return bytes;
}

// The same page with a correct checksum.
inline QByteArray validOggPage(quint8 flags, qint64 granule, quint32 serial, quint32 sequence,
                               const QByteArray &lacing, const QByteArray &data)
{
    QByteArray bytes = rawOggPage(flags, granule, serial, sequence, lacing, data);
    const quint32 crc = ByteArrayUtil::crc32(bytes, 0, 0x04C11DB7);
    for (int i = 0; i < 4; ++i)
        bytes[22 + i] = char((crc >> (8 * i)) & 0xFF);
    return bytes;
}

// A valid page that carries one whole packet.
inline QByteArray validOggPage(quint8 flags, qint64 granule, quint32 serial, quint32 sequence, const QByteArray &data)
{
    return validOggPage(flags, granule, serial, sequence, OggPage::lacePacket(data.size()), data);
}

} // namespace TestSupport
