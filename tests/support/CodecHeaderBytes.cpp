/*
 * Assembles header bytes for several audio formats from plain field values, so that codec readers
 * can be tested against known numbers. Fields are appended in file order and written as given,
 * without range checks; a value too wide for its field loses its upper bits. Sizes and checksums
 * are computed from bytes already built, which makes the order of the steps matter. The result can
 * be read back from memory through a codec, or written to disk with tags behind it.
 */
#include "support/CodecHeaderBytes.h"

#include "support/TagIoCalls.h"
#include "support/TestFiles.h"

#include "coreutil/MemoryStream.h"
#include "tagutil/AudioAttributes.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"
#include "tagutil/streamio/ICodecIo.h"
#include "tagutil/tagio/ApeTagIo.h"
#include "tagutil/tagio/Id3v1TagIo.h"

#include <QDir>
#include <QtEndian>

#include <zlib.h>

namespace {

void appendLe16(QByteArray &bytes, quint32 value)
{
    char b[2];
    qToLittleEndian(quint16(value), b);
    bytes.append(b, 2);
}

void appendLe32(QByteArray &bytes, quint32 value)
{
    char b[4];
    qToLittleEndian(value, b);
    bytes.append(b, 4);
}

// Sets count bits of the value at a bit offset, counted from bit 0 of byte 0.
void setBitsLsbFirst(QByteArray &bytes, int offset, int count, quint64 value)
{
    // Bits are only ever set, not cleared, so the target range must be zero beforehand and the
    // array long enough. Bit offset 14 is bit 6 of byte 1.
    for (int i = 0; i < count; ++i) {
        if ((value >> i) & 1) {
            const int bit = offset + i;
            bytes[bit / 8] = char(quint8(bytes.at(bit / 8)) | (1 << (bit % 8)));
        }
    }
}

} // namespace

namespace TestSupport::CodecHeaderBytes {

QByteArray MonkeysAudio::bytes() const
{
    QByteArray bytes("MAC ");
    appendLe16(bytes, quint32(version));
    // Versions from 3980 on get a descriptor followed by a separate header; older ones get a
    // single short header.
    if (version >= 3980) {
        appendLe16(bytes, 0);
        appendLe32(bytes, descriptorLength);
        for (quint32 length : {headerLength, seekTableLength, wavHeaderLength, quint32(frameDataLength),
                               quint32(frameDataLength >> 32), terminatingLength})
            appendLe32(bytes, length);
        // The fields so far take 36 bytes, so a descriptorLength of 52 adds 16 zeros. A smaller
        // value is still written in the length field, but the padding stops at 52.
        bytes.append(int(qMax<quint32>(descriptorLength, 52)) - bytes.size(), '\0');
        appendLe16(bytes, quint32(level));
        appendLe16(bytes, 0);
        appendLe32(bytes, blocksPerFrame);
        appendLe32(bytes, finalFrameBlocks);
        appendLe32(bytes, totalFrames);
        appendLe16(bytes, quint32(bitsPerSample));
        appendLe16(bytes, quint32(channels));
        appendLe32(bytes, sampleRate);
    } else {
        // This layout has no place for blocksPerFrame and bitsPerSample, and totalFrames comes
        // before finalFrameBlocks, the reverse of the newer one.
        appendLe16(bytes, quint32(level));
        appendLe16(bytes, 0);
        appendLe16(bytes, quint32(channels));
        appendLe32(bytes, sampleRate);
        bytes.append(8, '\0');
        appendLe32(bytes, totalFrames);
        appendLe32(bytes, finalFrameBlocks);
    }
    return bytes;
}

QByteArray OptimFrog::bytes() const
{
    QByteArray bytes("OFR ");
    appendLe32(bytes, headerSize);
    appendLe32(bytes, quint32(totalSamples));
    // The sample count is 48 bits wide: the low 32 bits come first, then the next 16.
    appendLe16(bytes, quint32(totalSamples >> 32));
    bytes.append(char(sampleType));
    bytes.append(char(channelConfiguration));
    appendLe32(bytes, sampleRate);
    appendLe16(bytes, quint32(encoderId));
    return bytes;
}

QByteArray TrueAudio::bytes() const
{
    QByteArray bytes("TTA1");
    appendLe16(bytes, 1);
    appendLe16(bytes, quint32(channels));
    appendLe16(bytes, quint32(bitsPerSample));
    appendLe32(bytes, sampleRate);
    appendLe32(bytes, samples);
    // The checksum covers the 18 bytes before it, so it has to be computed last.
    appendLe32(bytes, quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size()))));
    return bytes;
}

QByteArray takBlock(int type, const QByteArray &data)
{
    QByteArray bytes(1, char(type));
    const quint32 size = quint32(data.size());
    // The size is a 24-bit little-endian number: 300 (0x12C) becomes 2C 01 00.
    bytes.append(char(size & 0xFF)).append(char((size >> 8) & 0xFF)).append(char((size >> 16) & 0xFF));
    return bytes + data;
}

QByteArray takStreamInformation(quint64 samples, int sampleRate, int bitsPerSample, int channels, bool extension)
{
    // The fields are packed across byte borders and end with bit 79, the last of these ten bytes.
    // Rate, bit depth and channels are stored less their minimum: 44100 Hz as 38100, 16 bits as 8,
    // stereo as 1.
    QByteArray bytes(10, '\0');
    setBitsLsbFirst(bytes, 14, 35, samples);
    setBitsLsbFirst(bytes, 52, 18, quint64(sampleRate - 6000));
    setBitsLsbFirst(bytes, 70, 5, quint64(bitsPerSample - 8));
    setBitsLsbFirst(bytes, 75, 4, quint64(channels - 1));
    setBitsLsbFirst(bytes, 79, 1, extension ? 1 : 0);
    return bytes + QByteArray(3, '\0');
}

QByteArray takEncoderInformation(int major, int minor, int patch)
{
    QByteArray bytes;
    // The patch number comes first: 2.3.1 is stored as 01 03 02.
    bytes.append(char(patch)).append(char(minor)).append(char(major));
    return bytes + QByteArray(3, '\0');
}

QByteArray musePackSv7(quint32 frames, int rateIndex, int lastFrameLength, int versionByte)
{
    QByteArray bytes("MP+");
    bytes.append(char(versionByte));
    appendLe32(bytes, frames);
    bytes.append(2, '\0');
    bytes.append(char(rateIndex & 3));
    bytes.append(10, '\0');
    // The 11-bit length is split over two bytes: the low four bits fill the upper half of the
    // first, the other seven go into the second. 1000 (0x3E8) gives 80 3E.
    bytes.append(char((lastFrameLength & 0x0F) << 4));
    bytes.append(char((lastFrameLength >> 4) & 0x7F));
    bytes.append(32 - bytes.size(), '\0');
    return bytes;
}

QByteArray musePackSize(quint64 value)
{
    // Seven bits go into each byte, most significant group first, and every byte but the last has
    // its top bit set. 300 becomes 82 2C, and 0 still takes one byte.
    QByteArray bytes(1, char(value & 0x7F));
    for (value >>= 7; value != 0; value >>= 7)
        bytes.prepend(char(0x80 | (value & 0x7F)));
    return bytes;
}

QByteArray musePackPacket(const QByteArray &key, const QByteArray &payload)
{
    // The size counts its own field: grow the field until the total fits it.
    int fieldLength = 1;
    // With a 2-byte key and 125 bytes of payload, a one-byte field makes the total 128, which
    // needs two bytes; with two the total is 129, which fits.
    while (musePackSize(quint64(key.size() + fieldLength + payload.size())).size() != fieldLength)
        ++fieldLength;
    return key + musePackSize(quint64(key.size() + fieldLength + payload.size())) + payload;
}

QByteArray musePackStreamHeader(quint64 samples, quint64 silence, int rateIndex, int channels)
{
    QByteArray bytes(1, char(8)); // stream version
    bytes += musePackSize(samples) + musePackSize(silence);
    bytes.append(char(rateIndex << 5));
    bytes.append(char((channels - 1) << 4));
    // The CRC-32 of what follows it.
    QByteArray checksum(4, '\0');
    // Computed from the stream version onwards and stored big-endian in front of those bytes.
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size()))),
                 checksum.data());
    return checksum + bytes;
}

quint32 wavPackFlags(int bytesPerSample, bool mono, bool hybrid, int rateIndex, bool initialBlock, bool finalBlock)
{
    // For 2 bytes per sample, stereo, rate index 9 and a block that is both initial and final,
    // this gives 0x04801801.
    return quint32(bytesPerSample - 1) | (mono ? 4u : 0u) | (hybrid ? 8u : 0u) | (initialBlock ? 1u << 11 : 0u)
           | (finalBlock ? 1u << 12 : 0u) | quint32(rateIndex) << 23;
}

QByteArray wavPackSubBlock(int id, const QByteArray &data)
{
    QByteArray padded = data;
    // Sizes are counted in 16-bit words, so odd data gets a pad byte and the 0x40 bit to mark it.
    // Three bytes are stored as two words.
    if (padded.size() % 2 != 0) {
        id |= 0x40;
        padded.append('\0');
    }
    const int words = padded.size() / 2;
    QByteArray bytes;
    // One byte holds up to 255 words. Beyond that the 0x80 bit announces a three-byte
    // little-endian count, so 256 words are written as 00 01 00.
    if (words > 255) {
        bytes.append(char(id | 0x80));
        bytes.append(char(words & 0xFF)).append(char((words >> 8) & 0xFF)).append(char((words >> 16) & 0xFF));
    } else {
        bytes.append(char(id)).append(char(words));
    }
    return bytes + padded;
}

QByteArray wavPackBlock(quint32 totalSamples, quint32 blockIndex, quint32 blockSamples, quint32 flags,
                        const QByteArray &subBlocks)
{
    QByteArray bytes("wvpk");
    // The size leaves out the first 8 bytes, the id and the size field itself, so the 32-byte
    // header counts as 24.
    appendLe32(bytes, quint32(24 + subBlocks.size()));
    appendLe16(bytes, 0x410);
    bytes.append(2, '\0');
    appendLe32(bytes, totalSamples);
    appendLe32(bytes, blockIndex);
    appendLe32(bytes, blockSamples);
    appendLe32(bytes, flags);
    appendLe32(bytes, 0);
    return bytes + subBlocks;
}

QString writeTaggedFile_E(const QString &folder, const QString &fileName, const QByteArray &audio,
                          const QString &title, const QString &artist)
{
    const QString path = QDir(folder).filePath(fileName);
    AudioTag tag(nullptr);
    TagItem *titleItem = TagItem::create(TagItemType::Title, nullptr);
    titleItem->setValue(title);
    tag.appendTagItem(titleItem);
    TagItem *artistItem = TagItem::create(TagItemType::Artist, nullptr);
    artistItem->setValue(artist);
    tag.appendTagItem(artistItem);

    // The ID3v1 tag goes last because readers look for it in the final 128 bytes of a file. Both
    // tags are built before writeFile is called.
    writeFile(path, audio + writtenTag_E(ApeTagIo::instance(), tag, nullptr, path)
                        + writtenTag_E(Id3v1TagIo::instance(), tag, nullptr, path));
    return path;
}

AudioAttributes probe(const ICodecIo *codec, const QByteArray &bytes, qint64 size, const QString &name)
{
    MemoryStream stream(bytes, QIODevice::ReadOnly);
    if (!name.isEmpty())
        stream.setName(name);
    // A negative size stands for the real length; another value lets a short header pass for a
    // file of that size.
    return codec->readAudioAttributes_E(&stream, size < 0 ? bytes.size() : size);
}

int expectedBitrate(qint64 size, int duration)
{
    // The duration is in milliseconds and the result in bits per second, with the fraction cut
    // off: 40000 bytes over 2000 ms give 160000. The zero check avoids a division by zero.
    return duration == 0 ? 0 : int(size * 8 / (duration / 1000.0));
}

} // namespace TestSupport::CodecHeaderBytes
