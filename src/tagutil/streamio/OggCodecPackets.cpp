#include "tagutil/streamio/OggCodecPackets.h"

#include "coreutil/Exception.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/ScopeOwner.h"
#include "coreutil/ThreadUtil.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/TagInfo.h"
#include "tagutil/streamio/ContainerPaddingOptions.h"
#include "tagutil/tagio/VorbisCommentTagIo.h"

#include <QtEndian>

#include <algorithm>

namespace {

bool isKeptData(const QByteArray &trailing, OggCodecPackets::TrailingData kind)
{
    if (trailing.isEmpty())
        return false;
    if (kind == OggCodecPackets::TrailingData::FirstBitMarked)
        return (quint8(trailing.at(0)) & 1) != 0;
    return std::any_of(trailing.cbegin(), trailing.cend(), [](char byte) { return byte != 0; });
}

// The zero bytes to put after a comment that ends at position end, in a packet that was oldSize
// bytes long: the leftover of the old packet while it is not too large, else a fresh amount.
qint64 paddingSize(qint64 end, qint64 oldSize, const ContainerPaddingOptions &options)
{
    if (end > oldSize)
        return options.preferredPaddingSize;
    const qint64 leftover = oldSize - end;
    return leftover <= options.maximumPaddingSize ? leftover : options.preferredPaddingSize;
}

} // namespace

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
    if (offset > packet.size())
        return {};
    // The comment is measured from its length fields where it lies, as locating it in a stream
    // would measure it.
    int size = 0;
    if (!VorbisCommentTagIo::instance()->isReadable(
            QByteArray::fromRawData(packet.constData() + offset, packet.size() - offset), nullptr, &size))
        return {};
    ScopeOwner owner;
    MemoryStream *comment = packetStream(stream, packet, &owner);
    comment->seek_E(offset);
    // Without offsets: positions inside a packet would be taken for positions in the file. The
    // body follows the vendor string and its length field, which the walk found within the comment.
    auto *info = new TagInfo(&owner);
    info->setTagType(int(AudioTagType::VorbisComment));
    info->setPrepended(true);
    info->setSize(size);
    info->setBodySize(size - 4 - int(qFromLittleEndian<quint32>(packet.constData() + offset)));
    info->setData(packet.mid(offset, size));
    AudioTag *tag = VorbisCommentTagIo::instance()->readTag_E(comment, info, &options, &owner);
    ThreadUtil::setParentOfOwn(tag, parent);
    return {tag};
}

void OggCodecPackets::replacePaddedComment_E(const IoStream *stream, QList<QByteArray> &packets, int offset,
                                             const AudioTag *tag, const AudioTaggingOptions &options,
                                             int coverArtType, bool framingBit, TrailingData trailingData,
                                             const ContainerPaddingOptions &padding)
{
    const QByteArray &oldPacket = packet_E(stream, packets, 1);
    const qint64 oldSize = oldPacket.size();
    // A well-formed comment (nearly every save) is measured and made from the bytes as they lie,
    // without streams over copies of the packet.
    QString vendor;
    int commentSize = 0;
    const AudioTag empty;
    if (stream && offset <= oldSize
        && VorbisCommentTagIo::instance()->isReadable(
            QByteArray::fromRawData(oldPacket.constData() + offset, int(oldSize - offset)), &vendor, &commentSize)) {
        qint64 end = offset + commentSize;
        if (framingBit && end < oldSize && oldPacket.at(int(end)) == 1)
            ++end;
        const QByteArray trailing = QByteArray::fromRawData(oldPacket.constData() + end, int(oldSize - end));
        const AudioTaggingOptions written = writeOptions(options, coverArtType, vendor, framingBit);
        QByteArray packet = oldPacket.left(offset);
        packet += VorbisCommentTagIo::instance()->encodeTag_E(stream, tag ? tag : &empty, &written);
        if (isKeptData(trailing, trailingData)) {
            packet += trailing;
        } else {
            const qint64 zeros = paddingSize(packet.size(), oldSize, padding);
            // Refused as writing the zeros to a stream refuses it.
            if (zeros < 0)
                throw Exception(0x60e3e649_msg, {zeros});
            packet += QByteArray(int(zeros), '\0');
        }
        packets[1] = packet;
        return;
    }

    ScopeOwner owner;
    MemoryStream *packet = packetStream(stream, oldPacket, &owner);
    packet->seek_E(offset);

    QByteArray trailing;
    if (const TagInfo *located = VorbisCommentTagIo::instance()->locateTag_E(packet, true, &owner)) {
        qint64 end = located->offset() + located->size();
        // An old framing byte is written anew with the comment, not kept as data; a byte other
        // than 1 there is no framing byte and stays.
        if (framingBit && end < oldSize && oldPacket.at(int(end)) == 1)
            ++end;
        if (oldSize > end)
            trailing = oldPacket.mid(int(end));
    }

    packet->seek_E(offset);
    vendor = VorbisCommentTagIo::instance()->readVendorString_E(packet);
    const AudioTaggingOptions written = writeOptions(options, coverArtType, vendor, framingBit);
    packet->seek_E(offset);
    VorbisCommentTagIo::instance()->writeTag_E(packet, tag ? tag : &empty, &written);

    if (isKeptData(trailing, trailingData))
        packet->write_E(trailing);
    else
        packet->write_E(char(0), paddingSize(packet->device()->pos(), oldSize, padding));
    packet->resize_E(packet->device()->pos());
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
