#pragma once

#include "tagutil/AudioTagType.h"

#include <QByteArray>
#include <QList>
#include <QString>

class AudioTag;
class AudioTaggingOptions;
class IoStream;
class MemoryStream;
class QObject;

// The Vorbis comment that the Ogg codecs (Vorbis, Opus, Speex) keep in a header packet: what their
// tag operations share. Packets are joined in memory by OggStreamIo, so offsets inside them mean
// nothing in the file; the file's stream only lends its name to messages and linked covers.
class OggCommentPacket
{
public:
    OggCommentPacket() = delete;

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
    // A copy of the options whose Vorbis comment settings are the codec's cover-art choice, the
    // vendor string of the old comment and the framing bit.
    static AudioTaggingOptions writeOptions(const AudioTaggingOptions &options, int coverArtType,
                                            const QString &vendorString, bool framingBit);
};
