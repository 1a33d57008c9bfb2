/*
 * Reads and rewrites the Vorbis comment of Speex audio and reports its audio properties. The
 * plain-stream methods work on positions: each notes where the stream stands, checks the
 * identifier there and finds the comment headerSize bytes further on. The Ogg methods never search
 * the file; they take the header packets from the caller, packet 0 being the Speex header and
 * packet 1 the comment. Both roles share the field reader readSpeexHeader_E, and in both a delete
 * is a write with a null tag. Nothing is kept between calls.
 */
#include "tagutil/streamio/SpeexStreamIo.h"

#include "coreutil/Exception.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/ScopeOwner.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/TagInfo.h"
#include "tagutil/streamio/ContainerPaddingOptions.h"
#include "tagutil/streamio/OggCodecPackets.h"
#include "tagutil/tagio/VorbisCommentTagIo.h"

namespace {

QByteArray speexIdentifier()
{
    // The plain check and oggStreamIdentifier both use these 8 bytes; the trailing spaces are part
    // of the comparison.
    return QByteArrayLiteral("Speex   ");
}

// Refuses a stream that does not begin with the Speex identifier at its position; leaves the
// stream 8 bytes further on.
void checkSpeexIdentifier_E(IoStream *stream)
{
    const qint64 remaining = stream->device()->size() - stream->device()->pos();
    const QByteArray identifier = speexIdentifier();
    // The length is tested first, so a stream with fewer than 8 bytes left is refused with this
    // message and without a read.
    if (remaining < identifier.size() || stream->read_E(identifier.size()) != identifier)
        throw Exception(0x0a92342c_msg, {stream->identifier()});
}

qint32 readInt32At_E(IoStream *stream, qint64 offset)
{
    // The offset is absolute, so callers add the start of the header themselves and may read the
    // fields in any order.
    stream->seek_E(offset);
    return OggCodecPackets::readInt32_E(stream);
}

// The attributes of the Speex header at the stream position; duration and bits per sample stay 0.
AudioAttributes readSpeexHeader_E(IoStream *stream, qint64 streamSize, qint64 audioSize)
{
    // Field offsets count from here: 0 for an Ogg packet, the start of the header for a plain
    // stream. It is saved because every field read moves the stream.
    const qint64 start = stream->device()->pos();
    AudioAttributes attributes =
        OggCodecPackets::attributes(AudioCodecType::Speex, QStringLiteral("Speex"), streamSize, audioSize);
    attributes.codecFullName = attributes.codecName;
    // Right for a plain stream; readOggAudioAttributes_E overwrites it.
    attributes.containerType = AudioContainerType::None;
    attributes.sampleRate = readInt32At_E(stream, start + 36);
    attributes.channels = readInt32At_E(stream, start + 48);
    // Encoders store -1 when the bitrate is not known; 0 lets the Ogg layer compute it.
    attributes.bitrate = qMax(readInt32At_E(stream, start + 52), 0);
    attributes.bitrateType = readInt32At_E(stream, start + 60) != 0 ? BitrateType::Variable : BitrateType::Constant;
    return attributes;
}

// The size of the comment at the stream position in a plain stream, where the audio follows right
// behind it: a framing byte is counted only when the options write one and the file holds a byte 1
// there. Counting a byte that is not there would let the rewrite swallow a byte of audio; a byte 1
// that is counted is written back as the new framing byte. Leaves the stream behind the comment.
qint64 plainCommentSize_E(IoStream *stream, bool framingBit)
{
    const qint64 start = stream->device()->pos();
    // Measured without a framing byte, so that the byte behind the comment can be tested here.
    VorbisCommentTagIo::Options bare;
    bare.framingBit = false;
    qint64 size = VorbisCommentTagIo::instance()->vorbisCommentSize_E(stream, &bare);
    // With start 80 and a comment of 200 bytes, a byte 1 at position 280 makes the size 201;
    // another value leaves it at 200. The bounds test comes before the read, so a comment that
    // ends the file causes no read past the end.
    if (framingBit && start + size < stream->device()->size() && stream->readByte_E() == 1)
        ++size;
    // The test above may have read one byte without counting it, so the position is set from the
    // size.
    stream->seek_E(start + size);
    return size;
}

} // namespace

SpeexStreamIo *SpeexStreamIo::instance()
{
    static SpeexStreamIo *const object = new SpeexStreamIo;
    return object;
}

QList<AudioTag *> SpeexStreamIo::readTags_E(IoStream *stream, const QList<AudioTagType> &types,
                                            const AudioTaggingOptions *options, QObject *parent) const
{
    const qint64 start = stream->device()->pos();
    checkSpeexIdentifier_E(stream);
    // Tested after the identifier, so a stream that is not Speex throws even when the requested
    // types do not concern it.
    if (!OggCodecPackets::isRequested(types))
        return {};
    stream->seek_E(start + headerSize);
    // Must outlive the readTag_E call below, which still uses the located info.
    ScopeOwner owner;
    TagInfo *info = VorbisCommentTagIo::instance()->locateTag_E(stream, true, &owner);
    if (!info)
        return {};
    return {VorbisCommentTagIo::instance()->readTag_E(stream, info, &OggCodecPackets::effective(options), parent)};
}

void SpeexStreamIo::writeTags_E(IoStream *stream, const AudioTag *tag, const QList<AudioTagType> &types,
                                const AudioTaggingOptions *options) const
{
    const qint64 start = stream->device()->pos();
    checkSpeexIdentifier_E(stream);
    if (!OggCodecPackets::isRequested(types))
        return;
    const AudioTaggingOptions &effective = OggCodecPackets::effective(options);
    const qint64 commentStart = start + headerSize;
    stream->seek_E(commentStart);
    const qint64 oldSize = plainCommentSize_E(stream, effective.vorbisComment.framingBit);
    // Measuring left the stream behind the comment; the vendor string is read from its beginning.
    stream->seek_E(commentStart);
    // Taken from the old comment while it is still there, and handed to the options of the new
    // one.
    const QString vendor = VorbisCommentTagIo::instance()->readVendorString_E(stream);

    const AudioTaggingOptions written = OggCodecPackets::writeOptions(
        effective, effective.speex.coverArtType, vendor, effective.vorbisComment.framingBit);
    // Stands in for a null tag: a delete writes a comment made from an empty tag instead of
    // cutting the comment out, so the audio still follows a comment.
    const AudioTag empty;
    // The new comment is built whole in memory before replace_E touches the stream, so an
    // exception thrown while building it leaves the file as it was.
    MemoryStream comment(QByteArray(), QIODevice::ReadWrite);
    comment.setName(stream->name());
    VorbisCommentTagIo::instance()->writeTag_E(&comment, tag ? tag : &empty, &written);
    stream->seek_E(commentStart);
    // If 200 old bytes at position 80 give way to 260 new ones, the audio moves from 280 to 340.
    stream->replace_E(oldSize, comment.data_E());
}

void SpeexStreamIo::deleteTags_E(IoStream *stream, const QList<AudioTagType> &types,
                                 const AudioTaggingOptions *options) const
{
    writeTags_E(stream, nullptr, types, options);
}

AudioAttributes SpeexStreamIo::readAudioAttributes_E(IoStream *stream, const ICodecIo *) const
{
    const qint64 start = stream->device()->pos();
    checkSpeexIdentifier_E(stream);
    stream->seek_E(start + headerSize);
    // Called for the position it leaves, which is where the audio begins; the size itself is not
    // needed. In a file of 10000 bytes with the header at 0 and a comment of 201 bytes, the audio
    // size is 10000 - 281 = 9719.
    plainCommentSize_E(stream, true);
    const qint64 streamSize = stream->device()->size();
    const qint64 audioSize = streamSize - stream->device()->pos();
    // readSpeexHeader_E counts its offsets from the stream position, so the stream must stand on
    // the header again.
    stream->seek_E(start);
    return readSpeexHeader_E(stream, streamSize, audioSize);
}

QList<TagItemType> SpeexStreamIo::supportedTags() const
{
    return VorbisCommentTagIo::instance()->supportedTags();
}

QList<AudioTag *> SpeexStreamIo::readOggTags_E(const IoStream *stream, const QList<QByteArray> &headerPackets,
                                               const QList<AudioTagType> &types, const AudioTaggingOptions *options,
                                               QObject *parent) const
{
    if (!OggCodecPackets::isRequested(types))
        return {};
    return OggCodecPackets::readComment_E(stream, OggCodecPackets::packet_E(stream, headerPackets, 1), 0,
                                           OggCodecPackets::effective(options), parent);
}

void SpeexStreamIo::writeOggTags_E(const IoStream *stream, QList<QByteArray> &headerPackets, const AudioTag *tag,
                                   const QList<AudioTagType> &types, const AudioTaggingOptions *options) const
{
    if (!OggCodecPackets::isRequested(types))
        return;
    const AudioTaggingOptions &effective = OggCodecPackets::effective(options);
    // Changes the caller's packet list, not the stream, which is const here. When the types are
    // not requested, the return above leaves the list untouched.
    OggCodecPackets::replacePaddedComment_E(stream, headerPackets, 0, tag, effective, effective.speex.coverArtType,
                                            effective.vorbisComment.framingBit,
                                            OggCodecPackets::TrailingData::NotAllZero, ContainerPaddingOptions());
}

void SpeexStreamIo::deleteOggTags_E(const IoStream *stream, QList<QByteArray> &headerPackets,
                                    const QList<AudioTagType> &types, const AudioTaggingOptions *options) const
{
    writeOggTags_E(stream, headerPackets, nullptr, types, options);
}

AudioAttributes SpeexStreamIo::readOggAudioAttributes_E(const QList<QByteArray> &headerPackets, qint64 streamSize,
                                                        qint64 audioSize) const
{
    // Wrapping the packet in a stream lets the plain-stream field reader serve here too, with its
    // start at 0.
    MemoryStream header(OggCodecPackets::packet_E(nullptr, headerPackets, 0), QIODevice::ReadOnly);
    AudioAttributes attributes = readSpeexHeader_E(&header, streamSize, audioSize);
    attributes.containerType = AudioContainerType::Ogg;
    return attributes;
}

QList<TagItemType> SpeexStreamIo::supportedOggTags() const
{
    return VorbisCommentTagIo::instance()->supportedTags();
}

QByteArray SpeexStreamIo::oggStreamIdentifier() const
{
    return speexIdentifier();
}
