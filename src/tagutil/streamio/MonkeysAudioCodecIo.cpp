#include "tagutil/streamio/MonkeysAudioCodecIo.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>

namespace {

quint16 monkeysUInt16(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

quint32 monkeysUInt32(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

QString monkeysLevelName(int level)
{
    switch (level) {
    case 1000:
        return QStringLiteral("fast");
    case 2000:
        return QStringLiteral("normal");
    case 3000:
        return QStringLiteral("high");
    case 4000:
        return QStringLiteral("extra high");
    case 5000:
        return QStringLiteral("insane");
    default:
        return QString();
    }
}

// Blocks per frame of the headers before the descriptor layout, which do not store it.
quint64 monkeysOldBlocksPerFrame(int version, int level)
{
    if (version >= 3950)
        return 294912;
    if (version >= 3900)
        return 73728;
    if (version >= 3800)
        return level == 4000 ? 73728 : 9216;
    return 9216;
}

} // namespace

MonkeysAudioCodecIo *MonkeysAudioCodecIo::instance()
{
    static MonkeysAudioCodecIo *const io = new MonkeysAudioCodecIo();
    return io;
}

AudioAttributes MonkeysAudioCodecIo::readAudioAttributes_E(IoStream *stream, qint64 size) const
{
    AudioAttributes attributes;
    attributes.valid = true;
    attributes.streamSize = stream->device()->size();
    attributes.audioSize = size;
    attributes.containerType = AudioContainerType::None;
    attributes.codec = AudioCodecType::MonkeysAudio;
    attributes.codecName = QStringLiteral("MAC");
    attributes.bitrateType = BitrateType::Variable;
    attributes.compressionType = CompressionType::Lossless;

    const qint64 start = stream->device()->pos();
    if (stream->read_E(4) != "MAC ")
        throw Exception(0x732a7cdd_msg, {stream->identifier()});
    const int version = monkeysUInt16(stream->read_E(2), 0);
    int minor = version % 1000;
    while (minor != 0 && minor % 10 == 0)
        minor /= 10;
    attributes.codecFullName = QStringLiteral("Monkey's Audio Codec %1.%2").arg(version / 1000).arg(minor);

    int level = 0;
    quint64 blocksPerFrame = 0;
    quint32 finalFrameBlocks = 0;
    quint32 totalFrames = 0;
    if (version >= 3980) {
        // The descriptor tells where the header follows; it is never inside the descriptor's
        // own 52 bytes.
        const quint32 descriptorLength = monkeysUInt32(stream->read_E(6), 2);
        stream->seek_E(start + qMax<qint64>(descriptorLength, 52));
        const QByteArray header = stream->read_E(24);
        level = monkeysUInt16(header, 0);
        blocksPerFrame = monkeysUInt32(header, 4);
        finalFrameBlocks = monkeysUInt32(header, 8);
        totalFrames = monkeysUInt32(header, 12);
        attributes.bitsPerSample = monkeysUInt16(header, 16);
        attributes.channels = monkeysUInt16(header, 18);
        attributes.sampleRate = AudioAttributes::clampedInt(monkeysUInt32(header, 20));
    } else {
        const QByteArray header = stream->read_E(26);
        level = monkeysUInt16(header, 0);
        attributes.channels = monkeysUInt16(header, 4);
        attributes.sampleRate = AudioAttributes::clampedInt(monkeysUInt32(header, 6));
        totalFrames = monkeysUInt32(header, 18);
        finalFrameBlocks = monkeysUInt32(header, 22);
        blocksPerFrame = monkeysOldBlocksPerFrame(version, level);
    }
    const QString levelName = monkeysLevelName(level);
    if (!levelName.isEmpty())
        attributes.codecFullName += QStringLiteral(" (%1 compression)").arg(levelName);

    // Up to 2^32 frames of up to 2^32 blocks: the count needs all 64 bits.
    const quint64 samples = totalFrames == 0 ? 0 : blocksPerFrame * (quint64(totalFrames) - 1) + finalFrameBlocks;
    if (attributes.sampleRate != 0) {
        attributes.duration = AudioAttributes::clampedInt(double(samples) / (attributes.sampleRate / 1000.0));
        if (attributes.duration != 0)
            attributes.bitrate = AudioAttributes::clampedInt(attributes.audioSize * 8.0 / (attributes.duration / 1000.0));
    }
    return attributes;
}

bool MonkeysAudioCodecIo::startsAudio_E(IoStream *stream, qint64 end) const
{
    return startsWithMagic_E(stream, end, {"MAC "});
}

bool MonkeysAudioCodecIo::startsStream_E(IoStream *stream, qint64 end) const
{
    // "MAC " and a version below 8192, which text never makes of its next two bytes; from version
    // 3980 on the descriptor's length, at least its own 52 bytes.
    const QByteArray head = readCodecHead_E(stream, 12, end);
    if (head.size() < 6 || !head.startsWith("MAC "))
        return false;
    const int version = qFromLittleEndian<quint16>(head.constData() + 4);
    if (version < 1000 || version >= 8192)
        return false;
    if (version < 3980)
        return true;
    if (head.size() < 12)
        return false;
    const quint32 descriptorLength = qFromLittleEndian<quint32>(head.constData() + 8);
    return descriptorLength >= 52 && descriptorLength <= 65536;
}

ICodecIo::CutBlock MonkeysAudioCodecIo::cutBlock_E(IoStream *stream, qint64 end) const
{
    // From version 3980 on the descriptor states the length of each part: itself, the header, the
    // seek table, the original file's header, the frame data (in two 32-bit halves) and the
    // original file's tail. Decoders read the last frame up to the end of the file, less the tail.
    // The older headers state no length of the frame data.
    const qint64 start = stream->device()->pos();
    if (!startsStream_E(stream, end))
        return {};
    stream->seek_E(start);
    const QByteArray descriptor = readCodecHead_E(stream, 36, end);
    if (descriptor.size() < 36 || monkeysUInt16(descriptor, 4) < 3980)
        return {};
    const qint64 framesStart = start + qint64(monkeysUInt32(descriptor, 8)) + monkeysUInt32(descriptor, 12)
                               + monkeysUInt32(descriptor, 16) + monkeysUInt32(descriptor, 20);
    // A high half beyond 2^30 (an exbibyte) is past any end all the same; capped, the sum fits.
    const qint64 high = std::min<qint64>(monkeysUInt32(descriptor, 28), qint64(1) << 30);
    const qint64 framesSize = (high << 32 | monkeysUInt32(descriptor, 24)) + monkeysUInt32(descriptor, 32);
    if (framesSize <= end - framesStart)
        return {};
    // Parts before the frames that already run past the end are cut off with them.
    if (framesStart > end)
        return {start, framesStart - start + framesSize};
    return {framesStart, framesSize};
}
