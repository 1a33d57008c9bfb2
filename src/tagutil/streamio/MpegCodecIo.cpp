#include "tagutil/streamio/MpegCodecIo.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"

#include <QIODevice>
#include <QtEndian>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Version bits of the header: 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5, 1 reserved.
constexpr int mpeg1 = 3;
constexpr int mpeg2 = 2;
constexpr int mpeg25 = 0;
constexpr int reservedVersion = 1;
// Layer bits: 3 Layer I, 2 Layer II, 1 Layer III, 0 reserved.
constexpr int layer1Bits = 3;

constexpr qint64 searchWindow = 16384;
constexpr qint64 searchBlock = 1024;

int versionBits(quint8 byte1) { return (byte1 >> 3) & 3; }
int layerBits(quint8 byte1) { return (byte1 >> 1) & 3; }
int bitrateIndex(quint8 byte2) { return byte2 >> 4; }
int sampleRateIndex(quint8 byte2) { return (byte2 >> 2) & 3; }

int sampleRate(int version, int index)
{
    static const int rates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    const int row = version == mpeg1 ? 0 : version == mpeg2 ? 1 : 2;
    return rates[row][index];
}

// Layer number 1-3 from the layer bits 3-1.
int layerNumber(int layer) { return 4 - layer; }

int samplesPerFrame(int version, int layer)
{
    switch (layerNumber(layer)) {
    case 1:
        return 384;
    case 2:
        return 1152;
    default:
        return version == mpeg1 ? 1152 : 576;
    }
}

// kbit/s by bitrate index 0-14 (0: free format).
int bitrateKbps(int version, int layer, int index)
{
    static const int table[5][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG-1 Layer I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // MPEG-1 Layer II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // MPEG-1 Layer III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // MPEG-2/2.5 Layer I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // MPEG-2/2.5 Layers II, III
    };
    if (index < 0 || index > 14)
        return 0;
    int row;
    if (version == mpeg1)
        row = layerNumber(layer) - 1;
    else
        row = layerNumber(layer) == 1 ? 3 : 4;
    return table[row][index];
}

int xingOffset(int version, bool mono)
{
    if (version == mpeg1)
        return mono ? 21 : 36;
    return mono ? 13 : 21;
}

quint32 bigEndian32(const QByteArray &bytes, int offset)
{
    return qFromBigEndian<quint32>(bytes.constData() + offset);
}

void setLengthFromFrameCount(AudioAttributes &attributes, double frameCount, int samples)
{
    attributes.duration = AudioAttributes::clampedInt(frameCount * samples / (attributes.sampleRate / 1000.0));
    if (attributes.duration != 0)
        attributes.bitrate = AudioAttributes::clampedInt(attributes.audioSize * 8.0 / (attributes.duration / 1000.0));
}

bool isUsableHeader(const QByteArray &header)
{
    const quint8 byte1 = quint8(header.at(1));
    return versionBits(byte1) != reservedVersion && layerBits(byte1) != 0 && sampleRateIndex(quint8(header.at(2))) != 3;
}

// The length in bytes of a frame with that header; 0 for free format or a reserved field.
qint64 frameLength(quint8 byte1, quint8 byte2)
{
    const int version = versionBits(byte1);
    const int layer = layerBits(byte1);
    const int rateIndex = sampleRateIndex(byte2);
    const int index = bitrateIndex(byte2);
    if (version == reservedVersion || layer == 0 || rateIndex == 3 || index == 0 || index == 15)
        return 0;
    const bool isLayer1 = layer == layer1Bits;
    const qint64 slotCount = qint64(bitrateKbps(version, layer, index)) * 1000 * samplesPerFrame(version, layer)
                             / (qint64(sampleRate(version, rateIndex)) * (isLayer1 ? 32 : 8));
    return (slotCount + ((byte2 >> 1) & 1)) * (isLayer1 ? 4 : 1);
}

// Whether a header continues the stream of the first one: the same version, layer and sample rate.
bool continuesStream(const QByteArray &header, quint8 firstByte1, quint8 firstByte2)
{
    return header.size() >= 3 && quint8(header.at(0)) == 0xFF && quint8(header.at(1)) == firstByte1
           && sampleRateIndex(quint8(header.at(2))) == sampleRateIndex(firstByte2)
           && bitrateIndex(quint8(header.at(2))) != 15;
}

// Whether the header at frameStart begins audio rather than a chance sync word in other bytes: its
// frame carries a Xing, Info or VBRI header, or the next two frames (as many as the range holds)
// follow it at their places with the same version, layer and sample rate. A free-format frame
// has no length: the same header must come again within the next 4 KiB.
bool startsFrameSequence_E(IoStream *stream, qint64 frameStart, qint64 rangeEnd, const QByteArray &header)
{
    const quint8 byte1 = quint8(header.at(1));
    const quint8 byte2 = quint8(header.at(2));
    const bool mono = (quint8(header.at(3)) >> 6) == 3;
    const auto tagAt = [stream, rangeEnd](qint64 position) {
        if (position + 4 > rangeEnd)
            return QByteArray();
        stream->seek_E(position);
        return stream->read_E(4);
    };
    const QByteArray xing = tagAt(frameStart + xingOffset(versionBits(byte1), mono));
    if (xing == "Xing" || xing == "Info" || tagAt(frameStart + 36) == "VBRI")
        return true;

    if (bitrateIndex(byte2) == 0) {
        if (frameStart + 4 >= rangeEnd)
            return false;
        stream->seek_E(frameStart + 4);
        const QByteArray following = stream->read_E(qMin<qint64>(rangeEnd - frameStart - 4, 4096));
        for (int i = following.indexOf(char(0xFF)); i >= 0 && i + 2 < following.size();
             i = following.indexOf(char(0xFF), i + 1)) {
            if (quint8(following.at(i + 1)) == byte1 && (quint8(following.at(i + 2)) & 0xFC) == (byte2 & 0xFC))
                return true;
        }
        return false;
    }
    qint64 position = frameStart;
    qint64 length = frameLength(byte1, byte2);
    for (int followers = 0; followers < 2; ++followers) {
        position += length;
        // A file cut short after its first frames still holds audio.
        if (position + 4 > rangeEnd)
            return true;
        const QByteArray next = tagAt(position);
        if (!continuesStream(next, byte1, byte2))
            return false;
        length = frameLength(byte1, quint8(next.at(2)));
        if (length == 0)
            return true; // free format after a frame of known length
    }
    return true;
}

} // namespace

MpegCodecIo *MpegCodecIo::instance()
{
    static MpegCodecIo *const io = new MpegCodecIo();
    return io;
}

bool findMpegHeader_E(IoStream *stream)
{
    QIODevice *device = stream->device();
    const qint64 windowEnd = qMin(device->pos() + searchWindow, device->size());
    while (device->pos() + 2 < windowEnd) {
        const qint64 blockStart = device->pos();
        const QByteArray block = stream->read_E(qMin(searchBlock, windowEnd - blockStart));
        const int count = block.size();
        if (count < 3)
            break;
        for (int i = 1; i < count; ++i) {
            const quint8 byte0 = quint8(block.at(i - 1));
            const quint8 byte1 = quint8(block.at(i));
            if (byte0 != 0xFF || byte1 < 0xE0 || versionBits(byte1) == reservedVersion || layerBits(byte1) == 0)
                continue;
            if (i + 1 < count) {
                const quint8 byte2 = quint8(block.at(i + 1));
                if (bitrateIndex(byte2) == 15 || sampleRateIndex(byte2) == 3)
                    continue;
            }
            stream->seek_E(blockStart + i - 1);
            return true;
        }
        // Blocks overlap by two bytes so that a header across a block border is still seen.
        stream->seek_E(blockStart + count - 2);
    }
    return false;
}

void locateMpegHeader_E(IoStream *stream)
{
    if (!findMpegHeader_E(stream))
        throw Exception(0x3af077d2_msg, {stream->identifier()});
}

AudioAttributes MpegCodecIo::readAudioAttributes_E(IoStream *stream, qint64 size) const
{
    AudioAttributes attributes;
    attributes.valid = true;
    attributes.bitsPerSample = 0;
    attributes.streamSize = stream->device()->size();
    attributes.audioSize = size;
    attributes.containerType = AudioContainerType::None;
    attributes.codec = AudioCodecType::MpegAudio;
    attributes.compressionType = CompressionType::Lossy;

    const qint64 entry = stream->device()->pos();
    const qint64 rangeEnd = entry + size;
    locateMpegHeader_E(stream);
    qint64 frameStart = stream->device()->pos();
    QByteArray header = stream->read_E(4);
    {
        const quint8 firstByte1 = quint8(header.at(1));
        const quint8 firstByte2 = quint8(header.at(2));
        const int firstVersion = versionBits(firstByte1);
        if (firstVersion == reservedVersion)
            throw Exception(0xd0e71e6a_msg, {stream->identifier(), firstVersion});
        if (layerBits(firstByte1) == 0)
            throw Exception(0x726bd875_msg, {stream->identifier(), layerBits(firstByte1)});
        if (sampleRateIndex(firstByte2) == 3)
            throw Exception(0x00a07248_msg, {stream->identifier(), sampleRateIndex(firstByte2)});
    }
    // Bytes that are no audio hold sync words by chance: only a header that frames follow counts,
    // searched for within the first 16 KiB of the range.
    while (!isUsableHeader(header) || !startsFrameSequence_E(stream, frameStart, rangeEnd, header)) {
        stream->seek_E(frameStart + 1);
        if (!findMpegHeader_E(stream) || stream->device()->pos() - entry >= searchWindow
            || stream->device()->pos() + 4 > rangeEnd)
            throw Exception(0x3af077d2_msg, {stream->identifier()});
        frameStart = stream->device()->pos();
        header = stream->read_E(4);
    }
    const quint8 byte1 = quint8(header.at(1));
    const quint8 byte2 = quint8(header.at(2));
    const quint8 byte3 = quint8(header.at(3));
    const int version = versionBits(byte1);
    const int layer = layerBits(byte1);
    const int rateIndex = sampleRateIndex(byte2);

    const QString versionName = version == mpeg1   ? QStringLiteral("MPEG-1")
                                : version == mpeg2 ? QStringLiteral("MPEG-2")
                                                   : QStringLiteral("MPEG-2.5");
    attributes.codecFullName = versionName + QStringLiteral(" Layer %1").arg(layerNumber(layer));
    attributes.codecName = version == mpeg25 ? attributes.codecFullName
                                             : QStringLiteral("MP%1").arg(layerNumber(layer));
    attributes.sampleRate = sampleRate(version, rateIndex);
    const bool mono = (byte3 >> 6) == 3;
    attributes.channels = mono ? 1 : 2;
    const int samples = samplesPerFrame(version, layer);

    attributes.bitrateType = BitrateType::Constant;

    // A Xing ("Info" for constant bitrate) header in the first frame gives the frame count.
    stream->seek_E(frameStart + xingOffset(version, mono));
    const QByteArray xing = stream->read_E(16);
    if (xing.startsWith("Xing") || xing.startsWith("Info")) {
        const quint32 flags = bigEndian32(xing, 4);
        int field = 8;
        quint32 frameCount = 0;
        if (flags & 1) {
            frameCount = bigEndian32(xing, field);
            field += 4;
        }
        if (flags & 2) {
            const qint64 streamBytes = bigEndian32(xing, field);
            if (streamBytes < attributes.audioSize)
                attributes.audioSize = streamBytes;
        }
        if (xing.startsWith("Xing"))
            attributes.bitrateType = BitrateType::Variable;
        if (frameCount > 0) {
            setLengthFromFrameCount(attributes, frameCount, samples);
            return attributes;
        }
    }

    stream->seek_E(frameStart + 36);
    const QByteArray vbri = stream->read_E(18);
    if (vbri.startsWith("VBRI")) {
        const qint64 streamBytes = bigEndian32(vbri, 10);
        const quint32 frameCount = bigEndian32(vbri, 14);
        if (streamBytes < attributes.audioSize)
            attributes.audioSize = streamBytes;
        attributes.bitrateType = BitrateType::Variable;
        if (frameCount > 0) {
            setLengthFromFrameCount(attributes, frameCount, samples);
            return attributes;
        }
    }

    // No usable header: walk the frames. Only headers that lie wholly inside the range count, so
    // that a few stray bytes at its end are never read together with the tag after it.
    const int tenSecondFrames = attributes.sampleRate * 10 / samples;
    const bool isLayer1 = layer == layer1Bits;
    attributes.bitrateType = BitrateType::Constant;
    qint64 position = frameStart;
    qint64 count = 0;
    int previousBitrate = 0;
    // Hundreds of frames to a file: their headers come from a window read in large steps, each as
    // large as a file stream reads straight from the file. The thread keeps the window's memory
    // from file to file: freed each time, it would mostly go back to the system and come again.
    constexpr qint64 windowSize = 65536;
    thread_local std::vector<char> window(static_cast<size_t>(windowSize));
    qint64 windowStart = 0;
    qint64 windowLength = 0;
    while (position + 4 <= rangeEnd) {
        // The walk only goes forward: a window is read again once the next header passes its end.
        if (position + 4 > windowStart + windowLength) {
            windowStart = position;
            windowLength = qMin(windowSize, rangeEnd - position);
            stream->seek_E(position);
            stream->read_E(window.data(), windowLength);
        }
        const char *frameHeader = window.data() + (position - windowStart);
        const quint8 frameByte2 = quint8(frameHeader[2]);
        const int index = bitrateIndex(frameByte2);
        const bool synchronized = quint8(frameHeader[0]) == 0xFF && (quint8(frameHeader[1]) & 0xE0) == 0xE0;
        if (!synchronized || index == 0 || index == 15) {
            // Free format, damage, or no frame here: find the next header. Encoders and editors leave
            // padding or junk after the last frame: once frames were counted, that ends the walk
            // instead of failing the file (and junk is never counted as frames).
            stream->seek_E(position + 4);
            if (!findMpegHeader_E(stream)) {
                if (count == 0)
                    throw Exception(0x3af077d2_msg, {stream->identifier()});
                break;
            }
            position = stream->device()->pos();
            continue;
        }
        const int bitrate = bitrateKbps(version, layer, index) * 1000;
        if (previousBitrate != 0 && previousBitrate != bitrate) {
            attributes.bitrateType = BitrateType::Variable;
            ++count;
        } else {
            ++count;
            if (count == tenSecondFrames && attributes.bitrateType == BitrateType::Constant) {
                attributes.bitrate = bitrate;
                attributes.duration = AudioAttributes::clampedInt(attributes.audioSize * 8.0 / (bitrate / 1000.0));
                return attributes;
            }
        }
        const int padding = (frameByte2 >> 1) & 1;
        const qint64 slotCount = qint64(bitrate) * samples / (qint64(attributes.sampleRate) * (isLayer1 ? 32 : 8));
        position += (slotCount + padding) * (isLayer1 ? 4 : 1);
        previousBitrate = bitrate;
    }
    setLengthFromFrameCount(attributes, count, samples);
    return attributes;
}

bool MpegCodecIo::startsAudio_E(IoStream *stream, qint64 end) const
{
    const qint64 position = stream->device()->pos();
    if (position + 4 > end)
        return false;
    const QByteArray header = stream->read_E(4);
    const quint8 byte1 = quint8(header.at(1));
    return quint8(header.at(0)) == 0xFF && byte1 >= 0xE0 && isUsableHeader(header)
           && bitrateIndex(quint8(header.at(2))) != 15 && startsFrameSequence_E(stream, position, end, header);
}

bool MpegCodecIo::startsAudioInsideTag_E(IoStream *stream, qint64 tagEnd, qint64 end, bool *atTagEnd) const
{
    if (atTagEnd)
        *atTagEnd = false;
    qint64 position = stream->device()->pos();
    if (position + 4 > end)
        return false;
    const QByteArray header = stream->read_E(4);
    const quint8 byte1 = quint8(header.at(1));
    const quint8 byte2 = quint8(header.at(2));
    if (quint8(header.at(0)) != 0xFF || byte1 < 0xE0 || !isUsableHeader(header))
        return false;
    qint64 length = frameLength(byte1, byte2);
    // Whether a frame ends right at tagEnd (and the next follows it there).
    bool met = false;
    for (int followers = 0; position < tagEnd || followers < 2; ++followers) {
        if (length == 0)
            return false;
        position += length;
        // Audio that ends behind the tag still ran into it.
        if (position + 4 > end) {
            if (atTagEnd)
                *atTagEnd = met;
            return position >= tagEnd;
        }
        stream->seek_E(position);
        const QByteArray next = stream->read_E(4);
        if (!continuesStream(next, byte1, byte2))
            return false;
        met = met || position == tagEnd;
        length = frameLength(byte1, quint8(next.at(2)));
    }
    if (atTagEnd)
        *atTagEnd = met;
    return true;
}

bool MpegCodecIo::startsStream_E(IoStream *stream, qint64 end) const
{
    // A frame header whose frame carries a Xing, Info or VBRI header, which only a stream's first
    // frame does.
    const qint64 position = stream->device()->pos();
    if (position + 4 > end)
        return false;
    const QByteArray header = stream->read_E(4);
    if (quint8(header.at(0)) != 0xFF || quint8(header.at(1)) < 0xE0 || !isUsableHeader(header)
        || bitrateIndex(quint8(header.at(2))) == 15)
        return false;
    const qint64 xingAt = position + xingOffset(versionBits(quint8(header.at(1))), (quint8(header.at(3)) >> 6) == 3);
    if (xingAt + 4 <= end) {
        stream->seek_E(xingAt);
        const QByteArray xing = stream->read_E(4);
        if (xing == "Xing" || xing == "Info")
            return true;
    }
    if (position + 40 > end)
        return false;
    stream->seek_E(position + 36);
    return stream->read_E(4) == "VBRI";
}
