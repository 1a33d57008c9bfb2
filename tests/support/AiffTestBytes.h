#pragma once

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <cmath>

namespace TestSupport {

// Hand-built pieces of AIFF and AIFC files, laid out as the format describes them (big-endian).

inline QByteArray aiffUInt16(quint16 value)
{
    char bytes[2];
    qToBigEndian(value, bytes);
    return QByteArray(bytes, 2);
}

inline QByteArray aiffUInt32(quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// A chunk: id, size, body and the pad byte after an odd size (left out with pad false).
inline QByteArray aiffChunk(const QByteArray &id, const QByteArray &body, bool pad = true)
{
    QByteArray chunk = id + aiffUInt32(quint32(body.size())) + body;
    if (pad && (body.size() & 1))
        chunk.append('\0');
    return chunk;
}

// A FORM chunk around chunks already encoded.
inline QByteArray aiffForm(const QByteArray &chunks, const QByteArray &formType = "AIFF")
{
    return aiffChunk("FORM", formType + chunks);
}

// A positive finite value as an IEEE 754 80-bit extended number (exact for integers).
inline QByteArray aiffFloat80(double value)
{
    if (value == 0)
        return QByteArray(10, '\0');
    int exponent = 0;
    const double mantissa = std::frexp(value, &exponent); // value = mantissa * 2^exponent, 0.5 <= mantissa < 1
    const auto significand = quint64(std::ldexp(mantissa, 64));
    QByteArray bytes = aiffUInt16(quint16(16383 + exponent - 1));
    char tail[8];
    qToBigEndian(significand, tail);
    return bytes + QByteArray(tail, 8);
}

// COMM data: channels, sample frames, bits per sample and the sample rate as 10 raw bytes.
inline QByteArray aiffCommonData(quint16 channels, quint32 frames, quint16 bits, const QByteArray &rate)
{
    return aiffUInt16(channels) + aiffUInt32(frames) + aiffUInt16(bits) + rate;
}

// The AIFC additions: compression type and the counted compression name, padded to even length.
inline QByteArray aifcCompression(const QByteArray &type, const QByteArray &name)
{
    QByteArray bytes = type + char(name.size()) + name;
    if (bytes.size() & 1)
        bytes.append('\0');
    return bytes;
}

// One comment of a COMT chunk: time stamp, marker id, counted text and the pad byte of an odd text.
inline QByteArray aiffComment(quint32 stamp, quint16 marker, const QByteArray &text)
{
    QByteArray bytes = aiffUInt32(stamp) + aiffUInt16(marker) + aiffUInt16(quint16(text.size())) + text;
    if (text.size() & 1)
        bytes.append('\0');
    return bytes;
}

inline QByteArray aiffCommentsData(const QList<QByteArray> &comments)
{
    QByteArray bytes = aiffUInt16(quint16(comments.size()));
    for (const QByteArray &comment : comments)
        bytes += comment;
    return bytes;
}

// An SSND body: offset and block size 0, then the sample bytes.
inline QByteArray aiffSoundData(const QByteArray &samples)
{
    return QByteArray(8, '\0') + samples;
}

// A small whole file: COMM (2 channels, 16 bits, 44.1 kHz) with frames for the samples, the chunks
// given, then SSND.
inline QByteArray aiffFile(const QByteArray &chunksBeforeSound, const QByteArray &samples,
                           const QByteArray &chunksAfterSound = QByteArray())
{
    const QByteArray common = aiffChunk("COMM", aiffCommonData(2, quint32(samples.size() / 4), 16, aiffFloat80(44100)));
    return aiffForm(common + chunksBeforeSound + aiffChunk("SSND", aiffSoundData(samples)) + chunksAfterSound);
}

} // namespace TestSupport
