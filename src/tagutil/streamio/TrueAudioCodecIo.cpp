#include "tagutil/streamio/TrueAudioCodecIo.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>

#include <zlib.h>

TrueAudioCodecIo *TrueAudioCodecIo::instance()
{
    static TrueAudioCodecIo *const io = new TrueAudioCodecIo();
    return io;
}

AudioAttributes TrueAudioCodecIo::readAudioAttributes_E(IoStream *stream, qint64 size) const
{
    AudioAttributes attributes;
    attributes.valid = true;
    attributes.streamSize = stream->device()->size();
    attributes.audioSize = size;
    attributes.containerType = AudioContainerType::None;
    attributes.codec = AudioCodecType::TrueAudio;
    attributes.codecName = QStringLiteral("True Audio");
    attributes.codecFullName = QStringLiteral("True Audio");
    attributes.bitrateType = BitrateType::Variable;
    attributes.compressionType = CompressionType::Lossless;

    if (stream->read_E(4) != "TTA1")
        throw Exception(0xd577d3be_msg, {stream->identifier()});
    // The audio format, channels, bits per sample, sample rate and the samples per channel.
    const QByteArray header = stream->read_E(14);
    attributes.channels = qFromLittleEndian<quint16>(header.constData() + 2);
    attributes.bitsPerSample = qFromLittleEndian<quint16>(header.constData() + 4);
    attributes.sampleRate = AudioAttributes::clampedInt(qFromLittleEndian<quint32>(header.constData() + 6));
    const quint32 samples = qFromLittleEndian<quint32>(header.constData() + 10);
    if (attributes.sampleRate != 0) {
        attributes.duration = AudioAttributes::clampedInt(samples / (attributes.sampleRate / 1000.0));
        if (attributes.duration != 0)
            attributes.bitrate = AudioAttributes::clampedInt(attributes.audioSize * 8.0 / (attributes.duration / 1000.0));
    }
    return attributes;
}

bool TrueAudioCodecIo::startsAudio_E(IoStream *stream, qint64 end) const
{
    return startsWithMagic_E(stream, end, {"TTA1"});
}

bool TrueAudioCodecIo::startsStream_E(IoStream *stream, qint64 end) const
{
    // "TTA1", the format (1 plain, 2 encrypted, 3 floating point), the channels, the bits per sample
    // and the sample rate, each in the range of real files, the sample count, and the CRC-32 of
    // those 18 bytes, which text and pictures do not give by chance.
    const QByteArray head = readCodecHead_E(stream, 22, end);
    if (head.size() < 22 || !head.startsWith("TTA1"))
        return false;
    const int format = qFromLittleEndian<quint16>(head.constData() + 4);
    const int channels = qFromLittleEndian<quint16>(head.constData() + 6);
    const int bits = qFromLittleEndian<quint16>(head.constData() + 8);
    const quint32 rate = qFromLittleEndian<quint32>(head.constData() + 10);
    const quint32 checksum = qFromLittleEndian<quint32>(head.constData() + 18);
    return format >= 1 && format <= 3 && channels >= 1 && channels <= 255 && bits >= 8 && bits <= 32 && rate >= 1
           && rate <= 1000000 && checksum == quint32(crc32(0, reinterpret_cast<const Bytef *>(head.constData()), 18));
}

ICodecIo::CutBlock TrueAudioCodecIo::cutBlock_E(IoStream *stream, qint64 end) const
{
    // The header (its checksum right) gives the samples and the rate, and with them the number of
    // frames: each holds 256/245 seconds of samples, the last the rest. The seek table behind it
    // states the size of every frame, and decoders read each frame by it.
    constexpr qint64 headerSize = 22;
    const qint64 start = stream->device()->pos();
    if (!startsStream_E(stream, end))
        return {};
    stream->seek_E(start);
    const QByteArray header = stream->read_E(headerSize);
    const qint64 rate = qFromLittleEndian<quint32>(header.constData() + 10);
    const qint64 samples = qFromLittleEndian<quint32>(header.constData() + 14);
    const qint64 frameLength = rate * 256 / 245;
    const qint64 frames = samples / frameLength + (samples % frameLength ? 1 : 0);
    // The table and its checksum: a table that runs past the end is cut off itself.
    const qint64 tableSize = frames * 4 + 4;
    if (tableSize > end - start - headerSize)
        return {start + headerSize, tableSize};
    qint64 position = start + headerSize + tableSize;
    constexpr qint64 entriesAtOnce = 16384;
    for (qint64 first = 0; first < frames; first += entriesAtOnce) {
        const qint64 count = std::min(entriesAtOnce, frames - first);
        stream->seek_E(start + headerSize + first * 4);
        const QByteArray sizes = stream->read_E(count * 4);
        for (qint64 i = 0; i < count; ++i) {
            const qint64 frameSize = qFromLittleEndian<quint32>(sizes.constData() + i * 4);
            if (frameSize > end - position)
                return {position, frameSize};
            position += frameSize;
        }
    }
    return {};
}
