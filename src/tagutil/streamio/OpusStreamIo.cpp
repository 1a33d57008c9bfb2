#include "tagutil/streamio/OpusStreamIo.h"

#include "coreutil/MemoryStream.h"
#include "coreutil/ScopeOwner.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/TagInfo.h"
#include "tagutil/streamio/OggCodecPackets.h"
#include "tagutil/tagio/TagFormatOptionTypes.h"
#include "tagutil/tagio/VorbisCommentTagIo.h"

namespace {

// "OpusHead" and "OpusTags" take the first 8 bytes of their packets.
constexpr int magicSize = 8;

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

OpusStreamIo *OpusStreamIo::instance()
{
    static OpusStreamIo *const object = new OpusStreamIo;
    return object;
}

QList<AudioTag *> OpusStreamIo::readOggTags_E(const IoStream *stream, const QList<QByteArray> &headerPackets,
                                              const QList<AudioTagType> &types, const AudioTaggingOptions *options,
                                              QObject *parent) const
{
    if (!OggCodecPackets::isRequested(types))
        return {};
    const AudioTaggingOptions &effective = OggCodecPackets::effective(options);
    const AudioTaggingOptions read = OggCodecPackets::writeOptions(
        effective, effective.vorbisComment.coverArtType, effective.vorbisComment.vendorString, false);
    return OggCodecPackets::readComment_E(stream, OggCodecPackets::packet_E(stream, headerPackets, 1), magicSize,
                                           read, parent);
}

void OpusStreamIo::writeOggTags_E(const IoStream *stream, QList<QByteArray> &headerPackets, const AudioTag *tag,
                                  const QList<AudioTagType> &types, const AudioTaggingOptions *options) const
{
    if (!OggCodecPackets::isRequested(types))
        return;
    const AudioTaggingOptions &effective = OggCodecPackets::effective(options);
    ScopeOwner owner;
    const QByteArray &oldPacket = OggCodecPackets::packet_E(stream, headerPackets, 1);
    const qint64 oldSize = oldPacket.size();
    MemoryStream *packet = OggCodecPackets::packetStream(stream, oldPacket, &owner);
    packet->seek_E(magicSize);

    QByteArray trailing;
    if (const TagInfo *located = VorbisCommentTagIo::instance()->locateTag_E(packet, true, &owner)) {
        const qint64 end = located->offset() + located->size();
        if (oldSize > end)
            trailing = oldPacket.mid(int(end));
    }

    OggCodecPackets::writeComment_E(packet, magicSize, tag, effective,
                                    int(VorbisCommentCoverArtType::MetadataBlockPicture), false);

    if (!trailing.isEmpty() && (quint8(trailing.at(0)) & 1) != 0)
        packet->write_E(trailing);
    else
        packet->write_E(char(0), paddingSize(packet->device()->pos(), oldSize, effective.opus));
    packet->resize_E(packet->device()->pos());
    headerPackets[1] = packet->data_E();
}

void OpusStreamIo::deleteOggTags_E(const IoStream *stream, QList<QByteArray> &headerPackets,
                                   const QList<AudioTagType> &types, const AudioTaggingOptions *options) const
{
    writeOggTags_E(stream, headerPackets, nullptr, types, options);
}

AudioAttributes OpusStreamIo::readOggAudioAttributes_E(const QList<QByteArray> &headerPackets, qint64 streamSize,
                                                       qint64 audioSize) const
{
    AudioAttributes attributes =
        OggCodecPackets::attributes(AudioCodecType::Opus, QStringLiteral("Opus"), streamSize, audioSize);
    MemoryStream packet(OggCodecPackets::packet_E(nullptr, headerPackets, 0), QIODevice::ReadOnly);
    packet.seek_E(magicSize);
    attributes.codecFullName = QStringLiteral("Opus version %1").arg(quint8(packet.readByte_E()));
    attributes.channels = quint8(packet.readByte_E());
    packet.read_E(2); // the pre-skip
    attributes.sampleRate = OggCodecPackets::readInt32_E(&packet);
    return attributes;
}

QList<TagItemType> OpusStreamIo::supportedOggTags() const
{
    return VorbisCommentTagIo::instance()->supportedTags();
}

QByteArray OpusStreamIo::oggStreamIdentifier() const
{
    return QByteArrayLiteral("OpusHead");
}
