/*
 * Reads, rewrites and measures the header packets of an Opus stream that the Ogg layer has already
 * joined from pages. Packet 0 supplies the audio properties and packet 1 the Vorbis comment, both
 * behind an 8-byte magic. Rewriting changes only the packet list in memory; laying it out into
 * pages is left to the caller. Deleting is a write without a tag, so both share one path.
 */
#include "tagutil/streamio/OpusStreamIo.h"

#include "coreutil/MemoryStream.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/streamio/OggCodecPackets.h"
#include "tagutil/tagio/TagFormatOptionTypes.h"
#include "tagutil/tagio/VorbisCommentTagIo.h"

namespace {

// "OpusHead" and "OpusTags" take the first 8 bytes of their packets.
constexpr int magicSize = 8;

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
    // Reading keeps the caller's cover art type and vendor string, whereas writing forces picture
    // blocks.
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
    // The bytes behind the old comment decide what happens to them: a first byte of 0x01 has bit 0
    // set and marks data to keep, 0x00 marks padding that may be resized within the limits in the
    // Opus options.
    OggCodecPackets::replacePaddedComment_E(stream, headerPackets, magicSize, tag, effective,
                                            int(VorbisCommentCoverArtType::MetadataBlockPicture), false,
                                            OggCodecPackets::TrailingData::FirstBitMarked, effective.opus);
}

void OpusStreamIo::deleteOggTags_E(const IoStream *stream, QList<QByteArray> &headerPackets,
                                   const QList<AudioTagType> &types, const AudioTaggingOptions *options) const
{
    // The null tag is what asks for removal; the check of the requested types happens in the
    // write.
    writeOggTags_E(stream, headerPackets, nullptr, types, options);
}

AudioAttributes OpusStreamIo::readOggAudioAttributes_E(const QList<QByteArray> &headerPackets, qint64 streamSize,
                                                       qint64 audioSize) const
{
    // Duration and bit rate are not set here: the Ogg layer fills them in from the granule
    // positions and the audio size.
    AudioAttributes attributes =
        OggCodecPackets::attributes(AudioCodecType::Opus, QStringLiteral("Opus"), streamSize, audioSize);
    MemoryStream packet(OggCodecPackets::packet_E(nullptr, headerPackets, 0), QIODevice::ReadOnly);
    // The fields are read in sequence, so their order matters. After the magic, the bytes 01 02 38
    // 01 80 BB 00 00 mean version 1, 2 channels, a pre-skip of 312 and a rate of 48000. The
    // pre-skip is read only to reach the rate.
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
    // Matched against the start of a stream's first packet; its length has to agree with
    // magicSize.
    return QByteArrayLiteral("OpusHead");
}
