#include "tagutil/streamio/OggCodecPackets.h"

#include "coreutil/Exception.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/ScopeOwner.h"
#include "coreutil/ThreadUtil.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/TagInfo.h"
#include "tagutil/tagio/VorbisCommentTagIo.h"

#include <QtEndian>

bool OggCodecPackets::isRequested(const QList<AudioTagType> &types)
{
    return types.isEmpty() || types.contains(AudioTagType::VorbisComment);
}

const AudioTaggingOptions &OggCodecPackets::effective(const AudioTaggingOptions *options)
{
    return options ? *options : AudioTaggingOptions::defaultOptions();
}

const QByteArray &OggCodecPackets::packet_E(const IoStream *stream, const QList<QByteArray> &packets, int index)
{
    if (index < packets.size())
        return packets.at(index);
    if (stream)
        throw Exception(0x860317fa_msg, {stream->identifier()});
    throw Exception(0xcafb722f_msg);
}

MemoryStream *OggCodecPackets::packetStream(const IoStream *stream, const QByteArray &packet, QObject *parent)
{
    auto *result = new MemoryStream(packet, QIODevice::ReadWrite, parent);
    if (stream)
        result->setName(stream->name());
    return result;
}

QList<AudioTag *> OggCodecPackets::readComment_E(const IoStream *stream, const QByteArray &packet, int offset,
                                                   const AudioTaggingOptions &options, QObject *parent)
{
    ScopeOwner owner;
    MemoryStream *comment = packetStream(stream, packet, &owner);
    if (offset > packet.size())
        return {};
    comment->seek_E(offset);
    const TagInfo *located = VorbisCommentTagIo::instance()->locateTag_E(comment, true, &owner);
    if (!located)
        return {};
    // Positions inside a packet would be taken for positions in the file.
    // A copy of the slots, without a map of all properties made for it.
    TagInfo *info = located->clone(&owner);
    info->remove(TagInfo::OffsetKey);
    info->remove(TagInfo::BodyOffsetKey);
    AudioTag *tag = VorbisCommentTagIo::instance()->readTag_E(comment, info, &options, &owner);
    ThreadUtil::setParentOfOwn(tag, parent);
    return {tag};
}

void OggCodecPackets::writeComment_E(IoStream *packet, qint64 offset, const AudioTag *tag,
                                     const AudioTaggingOptions &options, int coverArtType, bool framingBit)
{
    packet->seek_E(offset);
    const QString vendor = VorbisCommentTagIo::instance()->readVendorString_E(packet);
    const AudioTaggingOptions written = writeOptions(options, coverArtType, vendor, framingBit);
    const AudioTag empty;
    packet->seek_E(offset);
    VorbisCommentTagIo::instance()->writeTag_E(packet, tag ? tag : &empty, &written);
}

void OggCodecPackets::replaceComment_E(const IoStream *stream, QList<QByteArray> &packets, int offset,
                                       const AudioTag *tag, const AudioTaggingOptions &options, int coverArtType)
{
    ScopeOwner owner;
    const QByteArray &oldPacket = packet_E(stream, packets, 1);
    // The old packet is only read (for its vendor string); the new one is written from its first
    // offset bytes on, without a copy of the whole old packet to write over.
    MemoryStream *old = packetStream(stream, oldPacket, &owner);
    old->seek_E(offset);
    const QString vendor = VorbisCommentTagIo::instance()->readVendorString_E(old);
    const AudioTaggingOptions written = writeOptions(options, coverArtType, vendor, options.vorbisComment.framingBit);
    const AudioTag empty;
    MemoryStream *packet = packetStream(stream, oldPacket.left(offset), &owner);
    packet->seek_E(offset);
    VorbisCommentTagIo::instance()->writeTag_E(packet, tag ? tag : &empty, &written);
    packets[1] = packet->data_E();
}

AudioTaggingOptions OggCodecPackets::writeOptions(const AudioTaggingOptions &options, int coverArtType,
                                                   const QString &vendorString, bool framingBit)
{
    AudioTaggingOptions result = options;
    result.vorbisComment.coverArtType = coverArtType;
    result.vorbisComment.vendorString = vendorString;
    result.vorbisComment.framingBit = framingBit;
    return result;
}

qint32 OggCodecPackets::readInt32_E(IoStream *stream)
{
    return qFromLittleEndian<qint32>(stream->read_E(4).constData());
}

AudioAttributes OggCodecPackets::attributes(AudioCodecType codec, const QString &codecName, qint64 streamSize,
                                            qint64 audioSize)
{
    AudioAttributes attributes;
    attributes.valid = true;
    attributes.containerType = AudioContainerType::Ogg;
    attributes.codec = codec;
    attributes.codecName = codecName;
    attributes.bitrateType = BitrateType::Unknown;
    attributes.compressionType = CompressionType::Lossy;
    attributes.streamSize = streamSize;
    attributes.audioSize = audioSize;
    return attributes;
}
