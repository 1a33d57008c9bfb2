#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class ICodecIo;
struct AudioAttributes;

namespace TestSupport {

// Hand-built headers of the raw audio formats that have no encoder at hand (Monkey's Audio,
// OptimFROG, TAK, MusePack stream version 7) and pieces of the others (MusePack packets, WavPack
// blocks and metadata sub-blocks, True Audio), laid out as the formats describe them. Numbers are
// little-endian unless a format says otherwise. Each record's defaults are a plain, valid header.
namespace CodecHeaderBytes {

// Descriptor layout from version 3980 on (descriptor of descriptorLength bytes, at least the 52 it
// has, then the header), the older header before it.
struct MonkeysAudio
{
    int version = 3990;
    int level = 2000;
    quint32 descriptorLength = 52;
    quint32 blocksPerFrame = 73728; // stored from version 3980 on
    quint32 finalFrameBlocks = 0;
    quint32 totalFrames = 0;
    int bitsPerSample = 16; // stored from version 3980 on
    int channels = 2;
    quint32 sampleRate = 44100;
    // The lengths the descriptor states of the parts behind it (from version 3980 on): the header,
    // the seek table, the original file's header, the frame data and the original file's tail.
    quint32 headerLength = 0;
    quint32 seekTableLength = 0;
    quint32 wavHeaderLength = 0;
    quint64 frameDataLength = 0;
    quint32 terminatingLength = 0;

    QByteArray bytes() const;
};

struct OptimFrog
{
    quint32 headerSize = 15;
    quint64 totalSamples = 0; // 48 bits, all channels together
    int sampleType = 2;
    int channelConfiguration = 1; // channels - 1
    quint32 sampleRate = 44100;
    int encoderId = 0;

    QByteArray bytes() const;
};

// "TTA1" and its header, its CRC-32 right.
struct TrueAudio
{
    int channels = 2;
    int bitsPerSample = 16;
    quint32 sampleRate = 44100;
    quint32 samples = 0;

    QByteArray bytes() const;
};

// One TAK metadata block: the type byte, the 24-bit size of the data, the data.
QByteArray takBlock(int type, const QByteArray &data);
// The data of a stream information block: the 80 bits of its fields (samples at bits 14-48,
// rate - 6000 at 52-69, bits per sample - 8 at 70-74, channels - 1 at 75-78, the extension flag at
// 79) and a 3-byte checksum.
QByteArray takStreamInformation(quint64 samples, int sampleRate, int bitsPerSample, int channels,
                                bool extension = false);
// The data of an encoder information block: patch, minor and major version and a checksum.
QByteArray takEncoderInformation(int major, int minor, int patch);

// "MP+", the version byte and the rest of the 32-byte stream version 7 header.
QByteArray musePackSv7(quint32 frames, int rateIndex, int lastFrameLength, int versionByte = 0x17);
// A version 8 size field: 7 bits a byte, most significant first.
QByteArray musePackSize(quint64 value);
// A version 8 packet: the key, the size field counting the whole packet, the payload.
QByteArray musePackPacket(const QByteArray &key, const QByteArray &payload);
// The payload of a stream header packet ("SH"), its CRC-32 right.
QByteArray musePackStreamHeader(quint64 samples, quint64 silence, int rateIndex, int channels);

// The flags of a WavPack block header.
quint32 wavPackFlags(int bytesPerSample, bool mono, bool hybrid, int rateIndex, bool initialBlock = true,
                     bool finalBlock = true);
// A metadata sub-block: the id (bit 6 added for odd data, bit 7 for data of more than 510 bytes), the
// size in 16-bit words, the data padded to an even size.
QByteArray wavPackSubBlock(int id, const QByteArray &data);
// A WavPack block: "wvpk", the size after that field, version 0x410, the header fields, a zero
// checksum and the sub-blocks.
QByteArray wavPackBlock(quint32 totalSamples, quint32 blockIndex, quint32 blockSamples, quint32 flags,
                        const QByteArray &subBlocks = QByteArray());

// Writes the audio bytes into a file of the folder with an APE tag (title and artist) and an ID3v1
// tag (title) after them, through our own tag writers; returns its path.
QString writeTaggedFile_E(const QString &folder, const QString &fileName, const QByteArray &audio,
                          const QString &title, const QString &artist);

// The codec's attributes of the bytes, read from memory as a stream of the given size (the bytes'
// own size when negative) and name (none when empty).
AudioAttributes probe(const ICodecIo *codec, const QByteArray &bytes, qint64 size = -1,
                      const QString &name = QString());
// The bitrate a reader gives for a stream of that size and duration in milliseconds (0 without one).
int expectedBitrate(qint64 size, int duration);

} // namespace CodecHeaderBytes

} // namespace TestSupport
