#include "tagutil/streamio/WavPackCodecIo.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "tagutil/streamio/ProbeSampleRateTables.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr int wavPackHeaderSize = 32;
constexpr quint32 wavPackUnknownTotal = 0xFFFFFFFF;
constexpr quint32 wavPackMonoFlag = 1u << 2;
constexpr quint32 wavPackHybridFlag = 1u << 3;
constexpr quint32 wavPackInitialBlockFlag = 1u << 11;
constexpr quint32 wavPackFinalBlockFlag = 1u << 12;
constexpr int wavPackCustomRateIndex = 15;
// Metadata sub-block ids (the low six bits): the channel count and layout, the sample rate.
constexpr int wavPackChannelInfoId = 0x0D;
constexpr int wavPackSampleRateId = 0x27;

quint32 wavPackUInt32(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// What the metadata sub-blocks of the first block add to its header: a rate the index table lacks
// and the channel count of a multichannel stream (whose first block holds only its first channels).
struct WavPackSubBlockValues
{
    int sampleRate = 0;
    int channels = 0;
};

// Walks the metadata sub-blocks from the stream position to the block end: an id byte (bit 7: a
// 3-byte size follows instead of one; bit 6: the data is one byte shorter than its padded size),
// then the size in 16-bit words. A size that runs past the block end ends the walk.
WavPackSubBlockValues readWavPackSubBlocks_E(IoStream *stream, qint64 blockEnd)
{
    WavPackSubBlockValues values;
    qint64 position = stream->device()->pos();
    while (position + 2 <= blockEnd) {
        stream->seek_E(position);
        const quint8 id = quint8(stream->readByte_E());
        qint64 words = quint8(stream->readByte_E());
        qint64 dataStart = position + 2;
        if (id & 0x80) {
            if (dataStart + 2 > blockEnd)
                break;
            const QByteArray more = stream->read_E(2);
            words |= qint64(quint8(more.at(0))) << 8 | qint64(quint8(more.at(1))) << 16;
            dataStart += 2;
        }
        const qint64 paddedSize = words * 2;
        const qint64 dataSize = (id & 0x40) && paddedSize > 0 ? paddedSize - 1 : paddedSize;
        if (dataStart + paddedSize > blockEnd)
            break;
        const int type = id & 0x3F;
        if (type == wavPackSampleRateId && dataSize >= 3) {
            const QByteArray rate = stream->read_E(3);
            values.sampleRate = quint8(rate.at(0)) | quint8(rate.at(1)) << 8 | quint8(rate.at(2)) << 16;
        } else if (type == wavPackChannelInfoId && dataSize >= 1) {
            values.channels = quint8(stream->readByte_E());
        }
        position = dataStart + paddedSize;
    }
    return values;
}

// Where the last "wvpk" in bytes begins at or before from (-1: none), as QByteArray::lastIndexOf
// finds it. memrchr runs to each candidate's first byte at memory speed, where lastIndexOf hashes
// every byte it passes: over the few KiB of the last block that cost more than reading them.
int lastMagicAt(const QByteArray &bytes, int from)
{
    constexpr int magicSize = 4;
    const char *data = bytes.constData();
    const int last = bytes.size() - magicSize;
    if (from < 0 || from > last)
        from = last;
    for (size_t count = size_t(from + 1); from >= 0 && count > 0;) {
        const auto *hit = static_cast<const char *>(memrchr(data, 'w', count));
        if (!hit)
            return -1;
        count = size_t(hit - data);
        if (std::memcmp(hit, "wvpk", magicSize) == 0)
            return int(count);
    }
    return -1;
}

// Whether the audio from start to end ends with the last block of its stream, found from the end
// as seeking decoders find blocks: the last "wvpk" before end heads a block that ends at end, is the
// last block of its frame, and whose samples end where the first block says the stream ends. Such a
// stream was not cut short (a cut removes its end), and the walk through every block, which costs a
// read a block, is spared. False where anything else stands there (a cut stream, a total the first
// block does not know, blocks larger than the reach, samples beyond 32 bits): the walk decides.
bool endsWithLastBlock_E(IoStream *stream, qint64 start, qint64 end)
{
    stream->seek_E(start);
    const QByteArray first = readCodecHead_E(stream, wavPackHeaderSize, end);
    if (first.size() < wavPackHeaderSize || !first.startsWith("wvpk") || first.at(10) != 0 || first.at(11) != 0
        || wavPackUInt32(first, 16) != 0)
        return false;
    const quint32 total = wavPackUInt32(first, 12);
    if (total == wavPackUnknownTotal)
        return false;
    // Steps back from the end, each reading a window and the start of a header across its edge. The
    // windows grow: most blocks are a few KiB, and what a read copies costs as the walk's reads do.
    constexpr qint64 firstWindow = 16384;
    constexpr qint64 largestWindow = 65536;
    constexpr qint64 reach = 1024 * 1024;
    qint64 window = firstWindow;
    for (qint64 windowEnd = end; windowEnd > start && end - windowEnd < reach;
         window = std::min(largestWindow, 2 * window)) {
        const qint64 from = std::max(start, windowEnd - window);
        stream->seek_E(from);
        const QByteArray bytes = stream->read_E(std::min(end, windowEnd + wavPackHeaderSize - 1) - from);
        const int at = lastMagicAt(bytes, bytes.size() - wavPackHeaderSize);
        if (at < 0) {
            windowEnd = from;
            continue;
        }
        const QByteArray head = bytes.mid(at, wavPackHeaderSize);
        const int version = qFromLittleEndian<quint16>(head.constData() + 8);
        const quint32 flags = wavPackUInt32(head, 24);
        return from + at + 8 + qint64(wavPackUInt32(head, 4)) == end && version >= 0x402 && version <= 0x410
               && head.at(10) == 0 && (flags & wavPackFinalBlockFlag)
               && qint64(wavPackUInt32(head, 16)) + wavPackUInt32(head, 20) == qint64(total);
    }
    return false;
}

} // namespace

WavPackCodecIo *WavPackCodecIo::instance()
{
    static WavPackCodecIo *const io = new WavPackCodecIo();
    return io;
}

const QList<int> &WavPackCodecIo::_sampleRates()
{
    static const QList<int> rates(std::begin(ProbeSampleRateTables::wavPack), std::end(ProbeSampleRateTables::wavPack));
    return rates;
}

AudioAttributes WavPackCodecIo::readAudioAttributes_E(IoStream *stream, qint64 size) const
{
    AudioAttributes attributes;
    attributes.valid = true;
    attributes.streamSize = stream->device()->size();
    attributes.audioSize = size;
    attributes.containerType = AudioContainerType::None;
    attributes.codec = AudioCodecType::WavPack;
    attributes.codecName = QStringLiteral("WavPack");
    attributes.codecFullName = QStringLiteral("WavPack");
    attributes.bitrateType = BitrateType::Constant;

    const qint64 start = stream->device()->pos();
    const qint64 end = start + size;
    if (stream->read_E(4) != "wvpk")
        throw Exception(0x2d7ce90b_msg, {stream->identifier()});
    const QByteArray header = stream->read_E(wavPackHeaderSize - 4);
    const qint64 firstBlockEnd = start + 8 + wavPackUInt32(header, 0);
    const quint32 total = wavPackUInt32(header, 8);
    const quint32 firstIndex = wavPackUInt32(header, 12);
    const quint32 firstSamples = wavPackUInt32(header, 16);
    const quint32 flags = wavPackUInt32(header, 20);

    attributes.bitsPerSample = int(flags & 3) * 8 + 8;
    attributes.channels = (flags & wavPackMonoFlag) ? 1 : 2;
    attributes.compressionType = (flags & wavPackHybridFlag) ? CompressionType::Lossy : CompressionType::Lossless;
    const int rateIndex = (flags >> 23) & 15;
    if (rateIndex < _sampleRates().size())
        attributes.sampleRate = _sampleRates().at(rateIndex);
    // The sub-blocks are read only where the header does not say it all: a rate outside the table,
    // or a first block that is not also the last of its frame (more than two channels).
    const bool multichannel = !(flags & wavPackFinalBlockFlag);
    if (rateIndex == wavPackCustomRateIndex || multichannel) {
        const WavPackSubBlockValues values = readWavPackSubBlocks_E(stream, firstBlockEnd);
        if (rateIndex == wavPackCustomRateIndex)
            attributes.sampleRate = values.sampleRate;
        if (multichannel && values.channels > 0)
            attributes.channels = values.channels;
    }

    qint64 samples = 0;
    if (firstIndex == 0 && total != wavPackUnknownTotal) {
        samples = total;
    } else {
        // Sum the samples of the blocks. The later blocks of a multichannel frame carry the index of
        // their frame again: they add no samples.
        samples = firstSamples;
        quint32 previousIndex = firstIndex;
        qint64 position = firstBlockEnd;
        while (position < end) {
            stream->seek_E(position);
            if (stream->read_E(4) != "wvpk")
                throw Exception(0x14cd120a_msg, {stream->identifier()});
            const QByteArray blockHeader = stream->read_E(20);
            const quint32 index = wavPackUInt32(blockHeader, 12);
            if (index != previousIndex) {
                if (index != samples)
                    throw Exception(0xef622c0c_msg, {stream->identifier(), samples});
                samples += wavPackUInt32(blockHeader, 16);
                previousIndex = index;
            }
            position += 8 + wavPackUInt32(blockHeader, 0);
        }
    }

    if (samples != 0 && attributes.sampleRate != 0) {
        attributes.duration = AudioAttributes::clampedInt(samples / (attributes.sampleRate / 1000.0));
        if (attributes.duration != 0)
            attributes.bitrate = AudioAttributes::clampedInt(attributes.audioSize * 8.0 / (attributes.duration / 1000.0));
    }
    return attributes;
}

bool WavPackCodecIo::startsAudio_E(IoStream *stream, qint64 end) const
{
    return startsWithMagic_E(stream, end, {"wvpk"});
}

bool WavPackCodecIo::startsAudioInsideTag_E(IoStream *stream, qint64, qint64 end, bool *atTagEnd) const
{
    if (atTagEnd)
        *atTagEnd = false;
    // "wvpk", a block size that holds at least the rest of the header, and a stream version of
    // those that exist (0x402 to 0x410).
    const QByteArray head = readCodecHead_E(stream, 10, end);
    if (head.size() < 10 || !head.startsWith("wvpk"))
        return false;
    const quint32 blockSize = qFromLittleEndian<quint32>(head.constData() + 4);
    const int version = qFromLittleEndian<quint16>(head.constData() + 8);
    return blockSize >= wavPackHeaderSize - 8 && version >= 0x402 && version <= 0x410;
}

ICodecIo::CutBlock WavPackCodecIo::cutBlock_E(IoStream *stream, qint64 end) const
{
    const qint64 start = stream->device()->pos();
    if (endsWithLastBlock_E(stream, start, end))
        return {};
    // Block after block by their sizes, as decoders read them. "wvpk" whose size field is cut off
    // is cut short too: bytes behind it would complete the field. Bytes that begin no block (junk)
    // end the walk: no size of theirs reaches further; nor does a size too small for the header,
    // or a stream version of none that exist, where the bytes show it.
    for (qint64 position = start; position < end;) {
        stream->seek_E(position);
        const QByteArray head = readCodecHead_E(stream, 10, end);
        if (!head.startsWith("wvpk"))
            return {};
        if (head.size() < 8)
            return {position, wavPackHeaderSize};
        const qint64 blockSize = 8 + qint64(wavPackUInt32(head, 4));
        const int version = head.size() < 10 ? 0x402 : qFromLittleEndian<quint16>(head.constData() + 8);
        if (blockSize < wavPackHeaderSize || version < 0x402 || version > 0x410)
            return {};
        if (blockSize > end - position)
            return {position, blockSize};
        position += blockSize;
    }
    return {};
}

bool WavPackCodecIo::startsStream_E(IoStream *stream, qint64 end) const
{
    // A block as above whose samples are the stream's first: its index is 0, in the byte that
    // extends it too, and it is the first block of its frame (the later blocks of a frame of more
    // than two channels carry its index again).
    const qint64 position = stream->device()->pos();
    if (!startsAudioInsideTag_E(stream, end, end))
        return false;
    stream->seek_E(position);
    const QByteArray head = readCodecHead_E(stream, wavPackHeaderSize - 4, end);
    return head.size() == wavPackHeaderSize - 4 && head.at(11) == 0
           && qFromLittleEndian<quint32>(head.constData() + 16) == 0
           && (qFromLittleEndian<quint32>(head.constData() + 24) & wavPackInitialBlockFlag);
}
