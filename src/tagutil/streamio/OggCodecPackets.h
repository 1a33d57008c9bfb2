#pragma once

#include "tagutil/AudioAttributes.h"
#include "tagutil/AudioTagType.h"

#include <QByteArray>
#include <QList>
#include <QString>

class AudioTag;
class AudioTaggingOptions;
struct ContainerPaddingOptions;
class IoStream;
class MemoryStream;
class QObject;

// What the Ogg codecs Vorbis, Opus and Speex share in their header packets: the Vorbis comment
// kept in a packet and the start of the attributes. Packets are joined in memory by OggStreamIo,
// so offsets inside them mean nothing in the file; the file's stream only lends its name to
// messages and linked covers.
class OggCodecPackets
{
public:
    OggCodecPackets() = delete;

    // Whether a tag operation acts on the requested types: all of them (empty) or the Vorbis comment.
    static bool isRequested(const QList<AudioTagType> &types);
    // The options to work with: the defaults stand in for null.
    static const AudioTaggingOptions &effective(const AudioTaggingOptions *options);
    // Header packet number index; a header cut before it (a damaged file) is refused. The stream
    // names the file in the message; the attribute readers have none.
    static const QByteArray &packet_E(const IoStream *stream, const QList<QByteArray> &packets, int index);
    // A memory stream over a copy of the packet that bears the name of the file's stream.
    static MemoryStream *packetStream(const IoStream *stream, const QByteArray &packet, QObject *parent);

    // The comment that starts at offset in the packet, as a list of one tag owned by parent, or an
    // empty list when no well-formed comment starts there. Its TagInfo has no start and no body
    // offset.
    static QList<AudioTag *> readComment_E(const IoStream *stream, const QByteArray &packet, int offset,
                                           const AudioTaggingOptions &options, QObject *parent);
    // What of the bytes behind a packet's comment is data to keep as it stands rather than padding:
    // Opus marks such data by bit 0 of its first byte; Vorbis and Speex have no mark, so any byte
    // that is not zero is data.
    enum class TrailingData { FirstBitMarked, NotAllZero };

    // Packet 1 becomes its first offset bytes and the tag's comment (null: no fields) with the old
    // vendor string, the codec's cover-art choice and the framing bit, then either the data that
    // followed the old comment, or zero padding: the leftover of the old packet while the comment
    // fits and the leftover is at most the maximum, else the preferred size. A packet that keeps
    // its length keeps the header pages, so the audio behind them does not move.
    static void replacePaddedComment_E(const IoStream *stream, QList<QByteArray> &packets, int offset,
                                       const AudioTag *tag, const AudioTaggingOptions &options, int coverArtType,
                                       bool framingBit, TrailingData trailingData,
                                       const ContainerPaddingOptions &padding);
    // A copy of the options whose Vorbis comment settings are the codec's cover-art choice, the
    // vendor string of the old comment and the framing bit.
    static AudioTaggingOptions writeOptions(const AudioTaggingOptions &options, int coverArtType,
                                            const QString &vendorString, bool framingBit);

    // The little-endian 32-bit integer at the stream position, as the codecs' headers store them.
    static qint32 readInt32_E(IoStream *stream);

    // Valid lossy audio of the codec in Ogg, its bitrate type unknown, numbers the codec reads
    // left 0.
    static AudioAttributes attributes(AudioCodecType codec, const QString &codecName, qint64 streamSize,
                                      qint64 audioSize);
};
