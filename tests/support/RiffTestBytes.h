#pragma once

#include <QByteArray>
#include <QList>
#include <QtEndian>

namespace TestSupport {

// Hand-built pieces of RIFF and RIFX files, laid out as the RIFF format describes them.

inline QByteArray riffSize(quint32 size, bool bigEndian = false)
{
    char bytes[4];
    if (bigEndian)
        qToBigEndian(size, bytes);
    else
        qToLittleEndian(size, bytes);
    return QByteArray(bytes, 4);
}

// A chunk with its header, its data and a pad byte when the data's length is odd.
inline QByteArray riffChunk(const QByteArray &id, const QByteArray &data, bool bigEndian = false)
{
    QByteArray chunk = id + riffSize(quint32(data.size()), bigEndian) + data;
    if (data.size() % 2)
        chunk.append('\0');
    return chunk;
}

// A container chunk ("RIFF", "RIFX", "LIST") of the type holding the chunks.
inline QByteArray riffContainer(const QByteArray &id, const QByteArray &type, const QList<QByteArray> &chunks,
                                bool bigEndian = false)
{
    QByteArray data = type;
    for (const QByteArray &chunk : chunks)
        data += chunk;
    return riffChunk(id, data, bigEndian);
}

// A "fmt " chunk of 16 bytes.
inline QByteArray riffFormatChunk(quint16 formatTag, quint16 channels, quint32 sampleRate, quint32 byteRate,
                                  quint16 blockAlign, quint16 bitsPerSample, bool bigEndian = false)
{
    QByteArray data;
    auto u16 = [&](quint16 value) {
        char bytes[2];
        if (bigEndian)
            qToBigEndian(value, bytes);
        else
            qToLittleEndian(value, bytes);
        data.append(bytes, 2);
    };
    u16(formatTag);
    u16(channels);
    data += riffSize(sampleRate, bigEndian) + riffSize(byteRate, bigEndian);
    u16(blockAlign);
    u16(bitsPerSample);
    return riffChunk("fmt ", data, bigEndian);
}

// The usual PCM header: 2 channels, 44.1 kHz, 16 bits.
inline QByteArray riffPcmFormatChunk(bool bigEndian = false)
{
    return riffFormatChunk(1, 2, 44100, 176400, 4, 16, bigEndian);
}

// Audio bytes that differ from position to position, so that a shifted copy shows.
inline QByteArray riffAudio(int size)
{
    QByteArray audio(size, '\0');
    for (int i = 0; i < size; ++i)
        audio[i] = char((i * 7 + 3) & 0xFF);
    return audio;
}

// A whole WAVE file: "RIFF" (or "RIFX") of form type "WAVE" holding the chunks.
inline QByteArray riffWave(const QList<QByteArray> &chunks, bool bigEndian = false)
{
    return riffContainer(bigEndian ? "RIFX" : "RIFF", "WAVE", chunks, bigEndian);
}

} // namespace TestSupport
