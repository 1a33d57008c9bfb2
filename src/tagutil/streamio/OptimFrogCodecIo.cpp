/*
 * Measures OptimFROG audio from the fixed fields at the start of its header, and recognises such
 * audio by its first bytes. The measuring reads run strictly forward from the stream position,
 * without seeking, so the caller must place the stream on the magic first. Fields are
 * little-endian, and duration and bit rate are derived from them at the end. The two probes differ
 * in strictness: one accepts the magic alone, the other also wants a plausible header size.
 */
#include "tagutil/streamio/OptimFrogCodecIo.h"

#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"

#include <QIODevice>
#include <QtEndian>

namespace {

int optimFrogBitsPerSample(int sampleType)
{
    // Sample types are grouped by width, so only the range matters: 3 gives 16 bits, 5 gives 24,
    // 10 gives 32. Anything above 10 gives 0, meaning unknown, and does not fail the read.
    if (sampleType < 2)
        return 8;
    if (sampleType < 4)
        return 16;
    if (sampleType < 6)
        return 24;
    if (sampleType <= 10)
        return 32;
    return 0;
}

} // namespace

OptimFrogCodecIo *OptimFrogCodecIo::instance()
{
    static OptimFrogCodecIo *const io = new OptimFrogCodecIo();
    return io;
}

AudioAttributes OptimFrogCodecIo::readAudioAttributes_E(IoStream *stream, qint64 size) const
{
    AudioAttributes attributes;
    attributes.valid = true;
    attributes.streamSize = stream->device()->size();
    attributes.audioSize = size;
    attributes.containerType = AudioContainerType::None;
    attributes.codec = AudioCodecType::OptimFrog;
    attributes.codecName = QStringLiteral("OptimFROG");
    attributes.codecFullName = QStringLiteral("OptimFROG");
    attributes.bitrateType = BitrateType::Variable;
    attributes.compressionType = CompressionType::Lossless;

    if (stream->read_E(4) != "OFR ")
        throw Exception(0x4fc0f8ac_msg, {stream->identifier()});
    if (FileSystem::fileSuffix(stream->name()).toLower() == QLatin1String("ofs")) {
        attributes.compressionType = CompressionType::Lossy;
        attributes.codecFullName += QStringLiteral(" DualStream");
    }
    // Checked before the 14 bytes of fixed fields are read and decoded by offset; the size has to
    // be above 14.
    const quint32 headerSize = qFromLittleEndian<quint32>(stream->read_E(4).constData());
    if (headerSize <= 14)
        throw Exception(0xc95ec11b_msg, {stream->identifier(), QString::number(headerSize)});

    const QByteArray header = stream->read_E(14);
    // The count has 48 bits: the low 32 come first, then the high 16. It covers all channels
    // together, hence the division below: 882000 with 2 channels is 441000 samples each.
    const quint64 totalSamples = qFromLittleEndian<quint32>(header.constData())
                                 | quint64(qFromLittleEndian<quint16>(header.constData() + 4)) << 32;
    const int sampleType = quint8(header.at(6));
    // Stored as the count less one, so the result is at least 1 and safe as a divisor.
    attributes.channels = quint8(header.at(7)) + 1;
    attributes.sampleRate = AudioAttributes::clampedInt(qFromLittleEndian<quint32>(header.constData() + 8));
    const int encoderId = qFromLittleEndian<quint16>(header.constData() + 12);
    attributes.bitsPerSample = optimFrogBitsPerSample(sampleType);
    // An encoder id of 9600 gives 9600 / 16 + 4500 = 5100, shown as "5.100".
    const int version = encoderId / 16 + 4500;
    attributes.codecFullName += QStringLiteral(" %1.%2").arg(version / 1000).arg(version % 1000);

    const qint64 samples = qint64(totalSamples / quint64(attributes.channels));
    // A rate of 0 leaves duration and bit rate unset instead of dividing by zero. 441000 samples
    // at 44100 Hz make 10000 ms; 1250000 bytes over that time make 1000000 bits per second.
    if (attributes.sampleRate != 0) {
        attributes.duration = AudioAttributes::clampedInt(samples / (attributes.sampleRate / 1000.0));
        if (attributes.duration != 0)
            attributes.bitrate = AudioAttributes::clampedInt(attributes.audioSize * 8.0 / (attributes.duration / 1000.0));
    }
    return attributes;
}

bool OptimFrogCodecIo::startsAudio_E(IoStream *stream, qint64 end) const
{
    return startsWithMagic_E(stream, end, {"OFR "});
}

bool OptimFrogCodecIo::startsStream_E(IoStream *stream, qint64 end) const
{
    // "OFR " and a header size that the reader takes (above 14) and no text makes of four bytes.
    const QByteArray head = readCodecHead_E(stream, 8, end);
    // The length test comes first because the size field is read from bytes 4 to 7, which a short
    // range does not have.
    if (head.size() < 8 || !head.startsWith("OFR "))
        return false;
    const quint32 headerSize = qFromLittleEndian<quint32>(head.constData() + 4);
    return headerSize > 14 && headerSize <= 65536;
}
