#pragma once

#include <QByteArray>
#include <QtEndian>

namespace TestSupport {

// A mono 16-bit PCM WAV of a saw tone, the input the container tests hand to the encoders.
inline QByteArray makeWav(int sampleRate, int samples)
{
    QByteArray pcm;
    for (int i = 0; i < samples; ++i) {
        const qint16 value = qint16((i % 100) * 200 - 10000);
        pcm.append(char(value & 0xff));
        pcm.append(char((value >> 8) & 0xff));
    }
    QByteArray wav("RIFF");
    auto u32 = [&wav](quint32 v) { char b[4]; qToLittleEndian(v, b); wav.append(b, 4); };
    auto u16 = [&wav](quint16 v) { char b[2]; qToLittleEndian(v, b); wav.append(b, 2); };
    u32(36 + pcm.size());
    wav.append("WAVEfmt ");
    u32(16); u16(1); u16(1); u32(sampleRate); u32(sampleRate * 2); u16(2); u16(16);
    wav.append("data");
    u32(pcm.size());
    wav.append(pcm);
    return wav;
}

} // namespace TestSupport
