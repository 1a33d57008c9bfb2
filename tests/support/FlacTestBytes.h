#pragma once

#include <QByteArray>
#include <QList>
#include <QtEndian>

namespace TestSupport {

// Hand-built pieces of native FLAC files, laid out as the FLAC format describes them.

// A Vorbis comment body as FLAC stores it: no framing byte.
inline QByteArray flacCommentBody(const QByteArray &vendor, const QList<QByteArray> &fields)
{
    QByteArray body;
    auto u32 = [&body](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        body.append(b, 4);
    };
    u32(quint32(vendor.size()));
    body.append(vendor);
    u32(quint32(fields.size()));
    for (const QByteArray &field : fields) {
        u32(quint32(field.size()));
        body.append(field);
    }
    return body;
}

// The CRC-8 of a FLAC frame header (polynomial x^8 + x^2 + x + 1, starting at 0).
inline char flacCrc8(const QByteArray &bytes)
{
    quint8 crc = 0;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = quint8(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return char(crc);
}

// Audio frames as they follow the metadata: each a frame header (4096 samples, 44.1 kHz, stereo,
// 16-bit) with its number (from first, below 128) and CRC-8, then payload bytes.
inline QByteArray flacFrames(int count, int first = 0, const QByteArray &payload = QByteArray(" audio frames"))
{
    QByteArray frames;
    for (int n = first; n < first + count; ++n) {
        const QByteArray header = QByteArray("\xff\xf8\xc9\x18", 4) + char(n);
        frames += header + flacCrc8(header) + payload;
    }
    return frames;
}

inline QByteArray flacBlockHeader(int type, bool last, int length)
{
    return QByteArray(1, char(type | (last ? 0x80 : 0))) + char(length >> 16) + char(length >> 8) + char(length);
}

inline QByteArray flacBlock(int type, bool last, const QByteArray &body)
{
    return flacBlockHeader(type, last, body.size()) + body;
}

// A 34-byte STREAMINFO body: block sizes 4096, frame sizes unknown, the audio format and the total
// sample count (36 bits), MD5 zero.
inline QByteArray flacStreamInfoBody(quint32 sampleRate = 44100, int channels = 2, int bitsPerSample = 16,
                                     quint64 totalSamples = 44100)
{
    QByteArray body(34, '\0');
    body[0] = 0x10;
    body[2] = 0x10;
    const quint32 v = (sampleRate << 4) | (quint32(channels - 1) << 1) | (quint32(bitsPerSample - 1) >> 4);
    body[10] = char(v >> 16);
    body[11] = char(v >> 8);
    body[12] = char(v);
    body[13] = char(((quint32(bitsPerSample - 1) & 0x0F) << 4) | quint32((totalSamples >> 32) & 0x0F));
    qToBigEndian(quint32(totalSamples & 0xFFFFFFFFu), body.data() + 14);
    return body;
}

} // namespace TestSupport
