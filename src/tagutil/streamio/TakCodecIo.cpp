/*
 * Recognizes TAK audio and reads its properties from the metadata blocks. readAudioAttributes_E
 * steps from block to block by their stated sizes, picks out two block types and throws when the
 * stream information is absent. The two starts methods only test the first bytes: startsAudio_E is
 * content with the magic, while startsStream_E also wants a plausible block type behind it.
 */
#include "tagutil/streamio/TakCodecIo.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"

#include <QIODevice>

namespace {

// Metadata block types.
constexpr int takEndOfMetadata = 0;
constexpr int takStreamInformation = 1;
constexpr int takEncoderInformation = 4;

// The fields of a stream information block are read from its first 10 bytes, the encoder's
// version from the first 3 of its block.
constexpr int takStreamInformationSize = 10;
// Both sizes are minimums: a larger block is accepted and its remaining bytes are skipped.
constexpr int takEncoderInformationSize = 3;

} // namespace

TakCodecIo *TakCodecIo::instance()
{
    static TakCodecIo *const io = new TakCodecIo();
    return io;
}

AudioAttributes TakCodecIo::readAudioAttributes_E(IoStream *stream, qint64 size) const
{
    AudioAttributes attributes;
    attributes.valid = true;
    attributes.streamSize = stream->device()->size();
    attributes.audioSize = size;
    attributes.containerType = AudioContainerType::None;
    attributes.codec = AudioCodecType::Tak;
    attributes.codecName = QStringLiteral("TAK");
    attributes.codecFullName = QStringLiteral("Tom's lossless audio compressor");
    attributes.bitrateType = BitrateType::Variable;
    attributes.compressionType = CompressionType::Lossless;

    const qint64 start = stream->device()->pos();
    const qint64 end = start + size;
    if (stream->read_E(4) != "tBaK")
        throw Exception(0x691e8bf8_msg, {stream->identifier()});

    bool streamInformationFound = false;
    qint64 position = start + 4;
    // Every round seeks to an absolute position, so it does not matter how much of a block the
    // previous round read.
    while (position < end) {
        stream->seek_E(position);
        // The top bit is not part of the type: 0x81 is type 1.
        const int type = quint8(stream->readByte_E()) & 0x7F;
        if (type == takEndOfMetadata)
            break;
        const QByteArray sizeBytes = stream->read_E(3);
        // Little-endian, 24 bits: the bytes 0A 01 00 give 10 + 256 = 266. The casts keep bytes
        // from 0x80 up from turning negative.
        const qint64 blockSize = quint8(sizeBytes.at(0)) | quint8(sizeBytes.at(1)) << 8 | quint8(sizeBytes.at(2)) << 16;
        if (type == takEncoderInformation) {
            if (blockSize < takEncoderInformationSize)
                throw Exception(0x271ddb7c_msg, {stream->identifier(), blockSize, type});
            const QByteArray data = stream->read_E(takEncoderInformationSize);
            // The version is stored with its last part first: the bytes 3, 2, 1 show as "1.2.3".
            attributes.codecFullName += QStringLiteral(" %1.%2.%3")
                                            .arg(quint8(data.at(2)))
                                            .arg(quint8(data.at(1)))
                                            .arg(quint8(data.at(0)));
        } else if (type == takStreamInformation) {
            if (blockSize < takStreamInformationSize)
                throw Exception(0xcbeae4ad_msg, {stream->identifier(), blockSize, type});
            const QByteArray data = stream->read_E(takStreamInformationSize);
            // 64 bits wide, because the sample count is 35 bits long and its upper shifts would
            // overflow an int.
            const auto byte = [&data](int i) { return quint64(quint8(data.at(i))); };
            // Bit fields counted from bit 0 of byte 0: samples at bits 14-48, rate - 6000 at 52-69,
            // bits per sample - 8 at 70-74, channels - 1 at 75-78 (bit 79 marks an extension).
            const quint64 samples = (byte(1) >> 6) | byte(2) << 2 | byte(3) << 10 | byte(4) << 18 | byte(5) << 26
                                    | (byte(6) & 1) << 34;
            // 44100 is stored as 38100, or 0x94D4: 4 in the high half of byte 6, 0x4D in byte 7
            // and 9 in the low six bits of byte 8.
            attributes.sampleRate = int((byte(6) >> 4) | byte(7) << 4 | (byte(8) & 0x3F) << 12) + 6000;
            attributes.bitsPerSample = int((byte(8) >> 6) | (byte(9) & 7) << 2) + 8;
            attributes.channels = int((byte(9) >> 3) & 0x0F) + 1;
            attributes.bitrate = 0;
            // In milliseconds: 441000 samples at 44100 give 10000. The added 6000 keeps the
            // divisor above zero.
            attributes.duration = AudioAttributes::clampedInt(double(samples) / (attributes.sampleRate / 1000.0));
            // A very short stream can round to a duration of 0; the bitrate then stays 0 instead
            // of dividing by it.
            if (attributes.duration != 0)
                attributes.bitrate = AudioAttributes::clampedInt(attributes.audioSize * 8.0 / (attributes.duration / 1000.0));
            streamInformationFound = true;
        }
        // The 4 bytes are the type and the size, so even an empty block moves the walk forward and
        // the loop ends.
        position += 4 + blockSize;
    }
    if (!streamInformationFound)
        throw Exception(0x757f0aca_msg, {stream->identifier()});
    return attributes;
}

bool TakCodecIo::startsAudio_E(IoStream *stream, qint64 end) const
{
    return startsWithMagic_E(stream, end, {"tBaK"});
}

bool TakCodecIo::startsStream_E(IoStream *stream, qint64 end) const
{
    // "tBaK" and the type of a metadata block (a small number, not the end of the metadata).
    const QByteArray head = readCodecHead_E(stream, 5, end);
    // The size test also guards the access to byte 4 below.
    if (head.size() < 5 || !head.startsWith("tBaK"))
        return false;
    const int type = quint8(head.at(4)) & 0x7F;
    return type >= 1 && type < 16;
}
