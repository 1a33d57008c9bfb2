/*
 * Supplies the Vorbis-specific steps for Ogg streams, working on the list of header packets: index
 * 0 is the identification packet, index 1 the comment packet. Reading and writing tags first ask
 * OggCodecPackets whether the requested types concern it, then leave the comment itself to it.
 * Deleting is a write without a tag.
 */
#include "tagutil/streamio/VorbisStreamIo.h"

#include "coreutil/MemoryStream.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/streamio/ContainerPaddingOptions.h"
#include "tagutil/streamio/OggCodecPackets.h"
#include "tagutil/tagio/VorbisCommentTagIo.h"

namespace {

// The packet type byte and "vorbis" that begin every header packet.
constexpr int packetPrefixSize = 7;

} // namespace

VorbisStreamIo *VorbisStreamIo::instance()
{
    static VorbisStreamIo *const object = new VorbisStreamIo;
    return object;
}

QList<AudioTag *> VorbisStreamIo::readOggTags_E(const IoStream *stream, const QList<QByteArray> &headerPackets,
                                                const QList<AudioTagType> &types,
                                                const AudioTaggingOptions *options, QObject *parent) const
{
    // Checked before packet 1 is fetched, so a call for other tag types does not depend on a
    // comment packet being there.
    if (!OggCodecPackets::isRequested(types))
        return {};
    return OggCodecPackets::readComment_E(stream, OggCodecPackets::packet_E(stream, headerPackets, 1),
                                           packetPrefixSize, OggCodecPackets::effective(options), parent);
}

void VorbisStreamIo::writeOggTags_E(const IoStream *stream, QList<QByteArray> &headerPackets, const AudioTag *tag,
                                    const QList<AudioTagType> &types, const AudioTaggingOptions *options) const
{
    if (!OggCodecPackets::isRequested(types))
        return;
    const AudioTaggingOptions &effective = OggCodecPackets::effective(options);
    OggCodecPackets::replacePaddedComment_E(stream, headerPackets, packetPrefixSize, tag, effective,
                                            effective.vorbis.coverArtType, effective.vorbisComment.framingBit,
                                            OggCodecPackets::TrailingData::NotAllZero, ContainerPaddingOptions());
}

void VorbisStreamIo::deleteOggTags_E(const IoStream *stream, QList<QByteArray> &headerPackets,
                                     const QList<AudioTagType> &types, const AudioTaggingOptions *options) const
{
    // The null tag takes the write path, so the same type check applies to a deletion.
    writeOggTags_E(stream, headerPackets, nullptr, types, options);
}

AudioAttributes VorbisStreamIo::readOggAudioAttributes_E(const QList<QByteArray> &headerPackets, qint64 streamSize,
                                                         qint64 audioSize) const
{
    AudioAttributes attributes =
        OggCodecPackets::attributes(AudioCodecType::Vorbis, QStringLiteral("Vorbis"), streamSize, audioSize);
    MemoryStream packet(OggCodecPackets::packet_E(nullptr, headerPackets, 0), QIODevice::ReadOnly);
    // The reads below run in packet order from here: version at byte 7, channels at 11, sample
    // rate at 12, maximum bitrate at 16, nominal at 20, minimum at 24. Dropping one shifts those
    // behind it.
    packet.seek_E(packetPrefixSize);
    const auto version = quint32(OggCodecPackets::readInt32_E(&packet));
    attributes.codecFullName = QStringLiteral("Vorbis version %1").arg(version);
    attributes.channels = quint8(packet.readByte_E());
    attributes.sampleRate = OggCodecPackets::readInt32_E(&packet);
    const qint32 maximumBitrate = OggCodecPackets::readInt32_E(&packet);
    packet.read_E(4); // the nominal bitrate
    const qint32 minimumBitrate = OggCodecPackets::readInt32_E(&packet);
    // Both zero keeps the type that attributes() set; 128000 and 128000 give Constant, 0 and
    // 128000 give Variable.
    if (maximumBitrate != 0 || minimumBitrate != 0)
        attributes.bitrateType = maximumBitrate == minimumBitrate ? BitrateType::Constant : BitrateType::Variable;
    return attributes;
}

QList<TagItemType> VorbisStreamIo::supportedOggTags() const
{
    return VorbisCommentTagIo::instance()->supportedTags();
}

QByteArray VorbisStreamIo::oggStreamIdentifier() const
{
    // The escape ends at "v", which is no hex digit, so this is 7 bytes.
    return QByteArrayLiteral("\x01vorbis");
}

bool VorbisStreamIo::isOggHeaderPage(int completedPackets, const OggPage *) const
{
    // The count alone decides: 2 finished packets still mean a header page, 3 do not.
    return completedPackets < 3;
}
