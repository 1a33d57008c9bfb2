#include "tagutil/streamio/FlacStreamIo.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/Logger.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/ScopeOwner.h"
#include "coreutil/StringUtil.h"
#include "coreutil/TextCodec.h"
#include "coreutil/ThreadUtil.h"
#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/TagInfo.h"
#include "tagutil/streamio/OggPage.h"
#include "tagutil/streamio/StreamPartName.h"
#include "tagutil/tagio/TagFormatOptionTypes.h"
#include "tagutil/tagio/VorbisCommentTagIo.h"

#include <QDir>
#include <QImage>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The MIME type that marks a linked cover: the data field holds a path instead of image bytes.
const QString linkMimeType = QStringLiteral("-->");

quint32 readFlacUInt32_E(IoStream *stream)
{
    return qFromBigEndian<quint32>(stream->read_E(4).constData());
}

void writeFlacUInt32_E(IoStream *stream, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    stream->write_E(bytes, 4);
}

// A field behind a 32-bit big-endian byte count. read_E checks the count against the bytes that
// are left before it allocates anything.
QByteArray readSizedBytes_E(IoStream *stream)
{
    return stream->read_E(qint64(readFlacUInt32_E(stream)));
}

// Line breaks go into the body as single line feeds, whatever the stream's own line-break type.
QByteArray encodeFlacText_E(const QString &text, const TextCodec *codec)
{
    return codec->encode_E(StringUtil::convertNewlines(text, LineBreakType::Lf), -1, -1, false, false,
                           TextCodec::Drop);
}

void writeSizedText_E(IoStream *stream, const QString &text, const TextCodec *codec)
{
    const QByteArray bytes = encodeFlacText_E(text, codec);
    writeFlacUInt32_E(stream, quint32(bytes.size()));
    stream->write_E(bytes);
}

// Every reader and writer here drops padding or only counts its size: its bytes are not read.
constexpr FlacMetadataBlock::PaddingBodies paddingSizeOnly = FlacMetadataBlock::PaddingBodies::SizeOnly;

// The tag operations act only for every type or for the Vorbis comment among the requested types.
bool requestsVorbisComment(const QList<AudioTagType> &types)
{
    return types.isEmpty() || types.contains(AudioTagType::VorbisComment);
}

const AudioTaggingOptions &effectiveOptions(const AudioTaggingOptions *options)
{
    return options ? *options : AudioTaggingOptions::defaultOptions();
}

// A quotient truncated toward zero to int; a malformed STREAMINFO (1 Hz and 2^36 samples) must
// not take the conversion out of the int range, where it is undefined.
int truncatedToInt(double value)
{
    return value >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(value);
}

// The end of the fields of STREAMINFO that the attributes take: sample rate, channels, bits per
// sample and total samples lie in its bytes 10 to 17.
constexpr int flacStreamInfoFieldsEnd = 18;

// The mapping header of packet 0: 0x7F, "FLAC", major and minor version, header packet count.
constexpr int oggMappingHeaderSize = 9;
// The mapping header and the native marker that follows it.
constexpr int oggPacketPrefixSize = oggMappingHeaderSize + 4;
constexpr int oggPacketCountOffset = 7;
// The first byte of a FLAC frame's sync code, which starts the first audio packet.
constexpr quint8 frameSyncByte = 0xFF;

// CRC-8 of a FLAC frame header (polynomial x^8 + x^2 + x + 1, starting at 0).
quint8 flacHeaderCrc8(const char *bytes, int count)
{
    quint8 crc = 0;
    for (int i = 0; i < count; ++i) {
        crc ^= quint8(bytes[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = quint8(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

// The length of the frame header at bytes (count of them there), its CRC-8 included; 0 when no
// header stands there: the sync code, fields that name no reserved value, a frame or sample number
// coded in one to seven bytes, and the right CRC-8.
int flacFrameHeaderLength(const char *bytes, qint64 count)
{
    if (count < 6)
        return 0;
    const auto byte = [bytes](int i) { return quint8(bytes[i]); };
    const int blockSizeCode = byte(2) >> 4;
    const int sampleRateCode = byte(2) & 0x0F;
    if (byte(0) != frameSyncByte || (byte(1) & 0xFE) != 0xF8 || blockSizeCode == 0 || sampleRateCode == 15
        || (byte(3) >> 4) >= 11 || ((byte(3) >> 1) & 7) == 3 || (byte(3) & 1))
        return 0;
    // The number is coded as UTF-8 codes a character: the ones that lead its first byte count its
    // bytes, and each byte after the first is 10xxxxxx.
    int ones = 0;
    while (ones < 8 && (byte(4) & (0x80 >> ones)))
        ++ones;
    if (ones == 1 || ones == 8)
        return 0;
    int length = 4 + (ones == 0 ? 1 : ones);
    if (count < length)
        return 0;
    for (int i = 5; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
    length += blockSizeCode == 6 ? 1 : blockSizeCode == 7 ? 2 : 0;
    length += sampleRateCode == 12 ? 1 : sampleRateCode == 13 || sampleRateCode == 14 ? 2 : 0;
    if (count <= length || flacHeaderCrc8(bytes, length) != byte(length))
        return 0;
    return length + 1;
}

// The longest frame header: sync and fields, 7 bytes of number, 2 of block size and 2 of sample
// rate, the CRC-8.
constexpr qint64 flacLongestFrameHeader = 16;

// Whether two frame headers belong to one stream: the same blocking strategy, sample rate, sample
// size and channel count (the channel assignment of a stereo frame changes from frame to frame).
bool sameFlacStream(const char *a, const char *b)
{
    const auto channels = [](quint8 byte3) { return (byte3 >> 4) <= 7 ? (byte3 >> 4) + 1 : 2; };
    return a[1] == b[1] && (a[2] & 0x0F) == (b[2] & 0x0F) && (a[3] & 0x0E) == (b[3] & 0x0E)
           && channels(quint8(a[3])) == channels(quint8(b[3]));
}

// The number a frame header (flacFrameHeaderLength bytes of it there) gives its frame: the frame's
// number where the stream's blocks are of one size, else its first sample's; and the samples of
// its block.
void flacFrameNumber(const char *bytes, quint64 *number, quint64 *samples)
{
    const auto byte = [bytes](int i) { return quint8(bytes[i]); };
    int ones = 0;
    while (ones < 8 && (byte(4) & (0x80 >> ones)))
        ++ones;
    const int length = ones == 0 ? 1 : ones;
    quint64 value = ones == 0 ? byte(4) : byte(4) & (0xFF >> (ones + 1));
    for (int i = 5; i < 4 + length; ++i)
        value = value << 6 | (byte(i) & 0x3F);
    *number = value;
    const int code = byte(2) >> 4;
    const int at = 4 + length;
    if (code == 1)
        *samples = 192;
    else if (code <= 5)
        *samples = 576u << (code - 2);
    else if (code == 6)
        *samples = quint64(byte(at)) + 1;
    else if (code == 7)
        *samples = (quint64(byte(at)) << 8 | byte(at + 1)) + 1;
    else
        *samples = 256u << (code - 8);
}

// Whether the bytes from from to to hide audio frames of the stream whose frame header is first
// (flacFrameHeaderLength bytes there), which follows them: a block length that reaches a later
// frame takes the frames before it into its block, and the last of them is the frame right before
// first's. So only a header of that stream (CRC-8 right) whose number comes right before first's
// counts; frames of another stream, or of the same one's start (a clip in a picture), do not. No
// frame comes before a stream's first frame: behind one there is nothing to look for. The bytes of
// last, the block that ends at to, are taken as it was read, but for padding, whose bytes were not.
bool flacFrameBetween_E(IoStream *stream, const FlacMetadataBlock &last, qint64 from, qint64 to,
                        const QByteArray &first)
{
    quint64 number = 0;
    quint64 samples = 0;
    flacFrameNumber(first.constData(), &number, &samples);
    if (number == 0)
        return false;
    const bool variable = quint8(first.at(1)) & 1;
    // Whether the first count positions of bytes hold such a header.
    const auto hides = [&](const QByteArray &bytes, int count) {
        for (int i = bytes.indexOf(char(frameSyncByte)); i >= 0 && i < count;
             i = bytes.indexOf(char(frameSyncByte), i + 1)) {
            if (bytes.size() - i < 4 || !sameFlacStream(bytes.constData() + i, first.constData())
                || flacFrameHeaderLength(bytes.constData() + i, bytes.size() - i) == 0)
                continue;
            quint64 hidden = 0;
            quint64 hiddenSamples = 0;
            flacFrameNumber(bytes.constData() + i, &hidden, &hiddenSamples);
            if (variable ? hidden + hiddenSamples == number : hidden + 1 == number)
                return true;
        }
        return false;
    };
    if (last.type != FlacMetadataBlock::Padding && last.size() == to - from) {
        const QByteArray bytes = last.tail.isEmpty() ? last.body : last.body + last.tail;
        return hides(bytes, bytes.size());
    }
    constexpr qint64 block = 65536;
    for (qint64 at = from; at < to; at += block) {
        stream->seek_E(at);
        const QByteArray bytes = stream->read_E(std::min(block + flacLongestFrameHeader, to - at));
        if (hides(bytes, int(std::min<qint64>(block, bytes.size()))))
            return true;
    }
    return false;
}

// Where the bytes from from on stop being zeros, looking no further than to. The first few bytes
// are read alone: mostly a frame header stands right there, and the audio behind it is not read.
qint64 flacZerosEnd_E(IoStream *stream, qint64 from, qint64 to)
{
    constexpr qint64 block = 65536;
    for (qint64 at = from, step = flacLongestFrameHeader; at < to; at += step, step = block) {
        stream->seek_E(at);
        const QByteArray bytes = stream->read_E(std::min(step, to - at));
        for (int i = 0; i < bytes.size(); ++i)
            if (bytes.at(i) != 0)
                return at + i;
    }
    return to;
}

// Where the audio frames begin behind metadata blocks that end at end, the last of them last;
// throws unless that is proven. The first frame's header stands at end, whatever its number (a
// stream cut from a longer one begins at a later frame), or behind zeros that follow end (the rest
// of a padding block whose length is too small: they count as padding), and the last block hides
// no frame of the same stream that comes right before it (a length that reaches a later frame
// would let the blocks written in its place cover the frames before it). Or the last block is
// padding of zeros only (a length that lies then takes nothing but zeros), or its length reached
// the end of the stream and no further. The stream stands anywhere afterwards.
qint64 flacAudioStart_E(IoStream *stream, const FlacMetadataBlock &last, qint64 end)
{
    stream->seek_E(last.offset);
    const QByteArray header = stream->read_E(FlacMetadataBlock::headerSize);
    const qint64 stated = qFromBigEndian<quint32>(header.constData()) & 0xffffff;
    const qint64 size = stream->device()->size();
    if (end >= size) {
        if (stated != last.size())
            throw Exception(0x4caf34e2_msg, {stream->identifier(), StreamPartName::flacMetadataBlock(), last.offset});
        return end;
    }
    const qint64 body = last.offset + FlacMetadataBlock::headerSize;
    // As many zeros as a padding block holds at most.
    const qint64 first = flacZerosEnd_E(stream, end, std::min(size, end + FlacMetadataBlock::maxBodySize));
    stream->seek_E(first);
    const QByteArray frame = stream->read_E(std::min(flacLongestFrameHeader, size - first));
    if (flacFrameHeaderLength(frame.constData(), frame.size()) > 0
        && !flacFrameBetween_E(stream, last, body, end, frame))
        return first;
    if (last.type == FlacMetadataBlock::Padding && flacZerosEnd_E(stream, body, end) == end)
        return end;
    throw Exception(0x1cef616b_msg, {stream->identifier(), StreamPartName::flacMetadataBlock(), last.offset, stated});
}

} // namespace

FlacStreamIo *FlacStreamIo::instance()
{
    static FlacStreamIo *const object = new FlacStreamIo;
    return object;
}

namespace {

// The fields of a picture body as stored; a body cut short throws the stream's read exception.
struct FlacStreamIoPictureFields
{
    quint32 type = 0;
    QString mimeType;
    QByteArray description;
    quint32 geometry[4] = {}; // width, height, colour depth, colours used
    QByteArray data;
};

FlacStreamIoPictureFields readFlacPictureFields_E(IoStream *stream)
{
    FlacStreamIoPictureFields fields;
    fields.type = readFlacUInt32_E(stream);
    fields.mimeType = TextCodec::ascii->decode_E(readSizedBytes_E(stream), -1, false, TextCodec::Drop);
    fields.description = readSizedBytes_E(stream);
    for (quint32 &value : fields.geometry)
        value = readFlacUInt32_E(stream);
    fields.data = readSizedBytes_E(stream);
    return fields;
}

// The whole body of a block, its tail joined (only blocks that do not decode from their parts).
QByteArray flacBlockBytes(const FlacMetadataBlock &block)
{
    return block.tail.isEmpty() ? block.body : block.body + block.tail;
}

// What readPictureBlock_E refuses besides a cut body: an embedded cover without image bytes.
bool isEmptyFlacPicture(const FlacStreamIoPictureFields &fields)
{
    return fields.mimeType != linkMimeType && fields.data.isEmpty();
}

// The fields of a picture block taken straight from its bytes, as readFlacPictureFields_E reads
// them; false for a body cut short, which the stream then reads to give its messages. Without
// withData, only whether the image bytes are empty is known (data holds one byte otherwise). A
// block read with its image bytes apart (its tail) gives them as they are, without a copy.
bool parseFlacPictureFields(const FlacMetadataBlock &block, FlacStreamIoPictureFields *fields, bool withData)
{
    const QByteArray &body = block.body;
    const auto *bytes = reinterpret_cast<const uchar *>(body.constData());
    const quint32 size = quint32(body.size());
    quint32 position = 0;
    const auto number = [&](quint32 *value) {
        if (size - position < 4)
            return false;
        *value = qFromBigEndian<quint32>(bytes + position);
        position += 4;
        return true;
    };
    // A field of the given length, or false when fewer bytes are left; an empty field is null,
    // as a read of no bytes gives it.
    const auto field = [&](quint32 length, QByteArray *value) {
        if (size - position < length)
            return false;
        *value = length == 0 ? QByteArray() : body.mid(int(position), int(length));
        position += length;
        return true;
    };
    quint32 length = 0;
    QByteArray mimeType;
    if (!number(&fields->type) || !number(&length) || !field(length, &mimeType))
        return false;
    fields->mimeType = TextCodec::ascii->decode_E(mimeType, -1, false, TextCodec::Drop);
    if (!number(&length) || !field(length, &fields->description))
        return false;
    for (quint32 &value : fields->geometry) {
        if (!number(&value))
            return false;
    }
    if (!block.tail.isEmpty()) {
        // The reader split the block only where the image bytes fill the rest of it.
        if (!number(&length) || position != size || length != quint32(block.tail.size()))
            return false;
        fields->data = withData ? block.tail : QByteArray(1, '\0');
        return true;
    }
    if (!number(&length) || size - position < length)
        return false;
    if (withData)
        return field(length, &fields->data);
    fields->data = length == 0 ? QByteArray() : QByteArray(1, '\0');
    return true;
}

// The item of a picture's fields, unless it is an embedded cover without image bytes. name is the
// stream's, against which a linked cover's path is taken.
ArtworkTagItem *flacPictureItem(const FlacStreamIoPictureFields &fields, const QString &name, QObject *parent)
{
    const auto type = static_cast<ArtworkTagType>(fields.type);
    const QString description = TextCodec::utf8->decode_E(fields.description, -1, false, TextCodec::Drop);
    if (fields.mimeType == linkMimeType) {
        QString link = TextCodec::likelyCodecOfData(fields.data)->decode_E(fields.data, -1, false, TextCodec::Drop);
        link.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return new ArtworkTagItem(name, link, type, description, parent);
    }
    auto *item = new ArtworkTagItem(CodedImage(fields.data), type, description, parent);
    ArtworkTagItem::StoredFields stored;
    stored.mimeType = fields.mimeType;
    stored.hasGeometry = true;
    stored.width = fields.geometry[0];
    stored.height = fields.geometry[1];
    stored.depth = fields.geometry[2];
    stored.colors = fields.geometry[3];
    item->setStoredFields(stored);
    return item;
}

void appendFlacUInt32(QByteArray &bytes, quint32 value)
{
    char number[4];
    qToBigEndian(value, number);
    bytes.append(number, 4);
}

// The body of a picture up to the length of its image bytes or link: type, MIME type, description,
// and the image's size and depth as they were read, else as the image tells them (0 where it does
// not decode).
QByteArray flacPictureHead_E(const ArtworkTagItem *item, const QString &mimeType)
{
    const CodedImage &image = item->image();
    const QByteArray mime = encodeFlacText_E(mimeType, TextCodec::ascii);
    const QByteArray description = encodeFlacText_E(item->description(), TextCodec::utf8);
    const ArtworkTagItem::StoredFields &stored = item->storedFields();
    quint32 geometry[4] = {stored.width, stored.height, stored.depth, stored.colors};
    if (!stored.hasGeometry) {
        const CodedImage::PixelDepth depth = image.pixelDepth();
        const QSize size = image.size();
        geometry[0] = quint32(qMax(size.width(), 0));
        geometry[1] = quint32(qMax(size.height(), 0));
        geometry[2] = quint32(depth.bitPlanes);
        geometry[3] = quint32(depth.colors);
    }
    QByteArray head;
    // Room for the length that follows too.
    head.reserve(32 + mime.size() + description.size());
    appendFlacUInt32(head, quint32(item->artworkType()));
    appendFlacUInt32(head, quint32(mime.size()));
    head.append(mime);
    appendFlacUInt32(head, quint32(description.size()));
    head.append(description);
    for (const quint32 value : geometry)
        appendFlacUInt32(head, value);
    return head;
}

// The body of an embedded cover with image bytes, as writePictureBlock_E writes it, up to the
// image bytes, which follow it as the block's tail; false for other covers, which that function
// writes (they may warn, update their link or be refused).
bool encodeEmbeddedFlacPicture(const ArtworkTagItem *item, QByteArray *body, QByteArray *tail)
{
    const CodedImage &image = item->image();
    if (!item->link().isEmpty() || image.isEmpty())
        return false;
    *body = flacPictureHead_E(item, item->mimeType());
    appendFlacUInt32(*body, quint32(image.data().size()));
    *tail = image.data();
    return true;
}

} // namespace

ArtworkTagItem *FlacStreamIo::readPictureBlock_E(IoStream *stream, QObject *parent) const
{
    const FlacStreamIoPictureFields fields = readFlacPictureFields_E(stream);
    if (isEmptyFlacPicture(fields)) {
        Logger::warning(0xddf40070_msg, {stream->identifier()});
        throw Exception(0, {}, false);
    }
    return flacPictureItem(fields, stream->name(), parent);
}

void FlacStreamIo::writePictureBlock_E(IoStream *stream, ArtworkTagItem *item) const
{
    const CodedImage &image = item->image();
    const bool linked = !item->link().isEmpty();
    // A linked cover stores only its link, so one whose image file has gone is still written (its
    // update warns); an embedded cover without bytes has nothing to store.
    if (image.isEmpty() && !linked)
        throw Exception(0x9cad1826_msg, {stream->identifier()});

    stream->write_E(flacPictureHead_E(item, linked ? linkMimeType : item->mimeType()));

    if (linked) {
        item->updateLinkedArtwork_E(stream->name());
        writeSizedText_E(stream, QDir::toNativeSeparators(item->link()), TextCodec::utf8);
    } else {
        writeFlacUInt32_E(stream, quint32(image.data().size()));
        stream->write_E(image.data());
    }
}

AudioTag *FlacStreamIo::readBlockTag_E(IoStream *stream, const FlacMetadataBlock &block,
                                       const AudioTaggingOptions &options, QObject *owner) const
{
    if (block.type != FlacMetadataBlock::Picture && block.type != FlacMetadataBlock::VorbisComment)
        return nullptr;
    if (block.type == FlacMetadataBlock::Picture) {
        // A sound picture is taken from the block's bytes; a faulty one is read through a stream,
        // which gives the messages.
        FlacStreamIoPictureFields fields;
        if (parseFlacPictureFields(block, &fields, true) && !isEmptyFlacPicture(fields)) {
            auto *tag = new AudioTag(owner);
            tag->appendTagItem(flacPictureItem(fields, stream->name(), tag));
            return tag;
        }
    }
    MemoryStream body(flacBlockBytes(block), QIODevice::ReadOnly);
    body.setName(stream->name());
    if (block.type == FlacMetadataBlock::Picture) {
        auto *tag = new AudioTag(owner);
        tag->appendTagItem(readPictureBlock_E(&body, tag));
        return tag;
    }
    // FLAC keeps no framing byte after the comments.
    AudioTaggingOptions commentOptions = options;
    commentOptions.vorbisComment.framingBit = false;
    return VorbisCommentTagIo::instance()->readTag_E(&body, nullptr, &commentOptions, owner);
}

bool FlacStreamIo::isBlockReadable(IoStream *stream, const FlacMetadataBlock &block, QString *vendorString) const
{
    // What readBlockTag_E refuses, without decoding texts and images (reading a block again cost
    // a save as much as the rest of it). The messages of a refusal are those of reading.
    if (block.type == FlacMetadataBlock::VorbisComment)
        return VorbisCommentTagIo::instance()->isReadable(block.body, vendorString);
    if (block.type != FlacMetadataBlock::Picture)
        return false;
    FlacStreamIoPictureFields fields;
    if (parseFlacPictureFields(block, &fields, false) && !isEmptyFlacPicture(fields))
        return true;
    MemoryStream body(flacBlockBytes(block), QIODevice::ReadOnly);
    body.setName(stream->name());
    try {
        if (!isEmptyFlacPicture(readFlacPictureFields_E(&body)))
            return true;
        Logger::warning(0xddf40070_msg, {body.identifier()});
    } catch (const Exception &) {
    }
    return false;
}

QList<AudioTag *> FlacStreamIo::readTags_E(IoStream *stream, const QList<AudioTagType> &types,
                                           const AudioTaggingOptions *options, QObject *parent) const
{
    if (!requestsVorbisComment(types))
        return {};
    FlacMetadataBlock::checkFlacHeader_E(stream);
    const FlacMetadataBlockList blocks = FlacMetadataBlock::readFlacMetadataBlocks_E(stream, paddingSizeOnly);
    return blockTags(stream, blocks, effectiveOptions(options), parent);
}

IAudioStreamIo::TagsAndAttributes FlacStreamIo::readTagsAndAudioAttributes_E(IoStream *stream,
                                                                            const QList<AudioTagType> &types,
                                                                            const AudioTaggingOptions *options,
                                                                            QObject *parent, const ICodecIo *codec) const
{
    if (!requestsVorbisComment(types))
        return IAudioStreamIo::readTagsAndAudioAttributes_E(stream, types, options, parent, codec);
    // One walk through the blocks serves both: readAudioAttributes_E would walk them again to
    // find STREAMINFO and where the audio begins, which the tags' walk has found.
    FlacMetadataBlock::checkFlacHeader_E(stream);
    const FlacMetadataBlockList blocks = FlacMetadataBlock::readFlacMetadataBlocks_E(stream, paddingSizeOnly);
    const qint64 streamSize = stream->device()->size();
    const qint64 audioSize = streamSize - stream->device()->pos();
    TagsAndAttributes result;
    result.tags = blockTags(stream, blocks, effectiveOptions(options), parent);
    // A STREAMINFO too short for its fields is left to readAudioAttributes_E, which refuses it as
    // it always did, in the words the user is told.
    if (blocks.front()->body.size() >= flacStreamInfoFieldsEnd) {
        result.attributes = readFlacStreamInfo_E(blocks, streamSize, audioSize);
        result.measured = true;
    }
    return result;
}

QList<AudioTag *> FlacStreamIo::blockTags(IoStream *stream, const FlacMetadataBlockList &blocks,
                                          const AudioTaggingOptions &effective, QObject *parent) const
{
    ScopeOwner owner;
    AudioTag *result = nullptr;
    // The bodies stay as they were read: joined only when someone asks for the tag's bytes.
    QList<QByteArray> usedBytes;
    qint64 usedOffset = -1;
    int usedSize = 0;
    for (const auto &block : blocks) {
        AudioTag *tag = nullptr;
        try {
            tag = readBlockTag_E(stream, *block, effective, &owner);
        } catch (const Exception &) {
            // Logged where it was raised; the other blocks still count.
            continue;
        }
        if (!tag)
            continue;
        usedBytes << block->body;
        if (!block->tail.isEmpty())
            usedBytes << block->tail;
        usedOffset = usedOffset < 0 ? block->offset : std::min(usedOffset, block->offset);
        usedSize += block->size() + FlacMetadataBlock::headerSize;
        if (!result)
            result = tag;
        else
            result->takeTagItemsFrom(tag);
    }
    if (!result || result->tagItems().isEmpty())
        return {};

    auto *info = new TagInfo;
    info->setTagType(int(AudioTagType::VorbisComment));
    info->setDataParts(usedBytes);
    info->setOffset(usedOffset);
    info->setSize(usedSize);
    info->setPrepended(true);
    result->setInfo(info);
    ThreadUtil::setParentOfOwn(result, parent);
    return {result};
}

void FlacStreamIo::rebuildFlacMetadataBlocks_E(IoStream *stream, FlacMetadataBlockList &blocks, const AudioTag *tag,
                                               const AudioTaggingOptions &options, int oldTotal) const
{
    if (oldTotal < 0)
        oldTotal = FlacMetadataBlock::totalSize(blocks);
    QString vendorString;
    bool keptComment = false;
    // From the last block to the first, so that the vendor string of the first comment wins.
    for (auto it = blocks.end(); it != blocks.begin();) {
        --it;
        const FlacMetadataBlock &block = **it;
        bool owned = block.type == FlacMetadataBlock::Padding;
        if (block.type == FlacMetadataBlock::VorbisComment || block.type == FlacMetadataBlock::Picture) {
            // A block the reader could not decode never reached the tag: dropping it would lose
            // what it holds, so it stays as it is.
            QString vendor;
            owned = isBlockReadable(stream, block, &vendor);
            if (owned && block.type == FlacMetadataBlock::VorbisComment)
                vendorString = vendor;
            keptComment = keptComment || (!owned && block.type == FlacMetadataBlock::VorbisComment);
        }
        if (owned)
            it = blocks.erase(it);
    }
    if (blocks.empty() || blocks.front()->type != FlacMetadataBlock::StreamInfo)
        throw Exception(0xa0b453b0_msg, {stream->identifier()});

    // A new comment block beside the kept one would make two, which other readers refuse: the
    // save fails before anything is written.
    if (tag && keptComment)
        throw Exception(0x8e1fc7f3_msg, {stream->identifier()});
    if (tag) {
        AudioTaggingOptions commentOptions = options;
        commentOptions.vorbisComment.coverArtType = int(VorbisCommentCoverArtType::None);
        commentOptions.vorbisComment.vendorString = vendorString;
        commentOptions.vorbisComment.framingBit = false;
        FlacMetadataBlockList written;
        written.push_back(std::make_unique<FlacMetadataBlock>(
            FlacMetadataBlock::VorbisComment, VorbisCommentTagIo::instance()->encodeTag_E(stream, tag, &commentOptions)));
        for (TagItem *item : tag->tagItems(TagItemType::Artwork)) {
            auto *cover = static_cast<ArtworkTagItem *>(item);
            QByteArray body;
            QByteArray tail;
            if (!encodeEmbeddedFlacPicture(cover, &body, &tail)) {
                MemoryStream picture;
                picture.setName(stream->name());
                // An exception passes on: the save fails before anything is written, and the file
                // keeps the covers it had.
                writePictureBlock_E(&picture, cover);
                body = picture.data_E();
            }
            written.push_back(std::make_unique<FlacMetadataBlock>(FlacMetadataBlock::Picture, body));
            written.back()->tail = tail;
        }
        blocks.insert(blocks.begin() + 1, std::make_move_iterator(written.begin()),
                      std::make_move_iterator(written.end()));
    }
    FlacMetadataBlock::appendPadding_E(stream, blocks, oldTotal, options.flac.preferredPaddingSize,
                                       options.flac.maximumPaddingSize);
}

void FlacStreamIo::writeTags_E(IoStream *stream, const AudioTag *tag, const QList<AudioTagType> &types,
                               const AudioTaggingOptions *options) const
{
    if (!requestsVorbisComment(types))
        return;
    const AudioTaggingOptions &effective = effectiveOptions(options);
    const qint64 start = stream->device()->pos();
    FlacMetadataBlock::checkFlacHeader_E(stream);
    FlacMetadataBlockList blocks = FlacMetadataBlock::readFlacMetadataBlocks_E(stream, paddingSizeOnly);
    // The zeros between the blocks and the first frame, if any, are room for the new blocks.
    const qint64 end = flacAudioStart_E(stream, *blocks.back(), stream->device()->pos());
    const int oldTotal = int(end - start - 4);
    rebuildFlacMetadataBlocks_E(stream, blocks, tag, effective, oldTotal);
    const qint64 blocksStart = start + 4;
    if (FlacMetadataBlock::totalSize(blocks) == end - blocksStart) {
        // The padding took up the difference (the usual case): the blocks go over the old ones,
        // without being joined in memory first.
        stream->seek_E(blocksStart);
        FlacMetadataBlock::writeFlacMetadataBlocksTo_E(stream, blocks);
        return;
    }
    const QByteArray encoded = FlacMetadataBlock::encodeFlacMetadataBlocks_E(stream, blocks);
    stream->seek_E(blocksStart);
    stream->replace_E(end - blocksStart, encoded);
}

void FlacStreamIo::deleteTags_E(IoStream *stream, const QList<AudioTagType> &types,
                                const AudioTaggingOptions *options) const
{
    writeTags_E(stream, nullptr, types, options);
}

AudioAttributes FlacStreamIo::readAudioAttributes_E(IoStream *stream, const ICodecIo *) const
{
    FlacMetadataBlock::checkFlacHeader_E(stream);
    const FlacMetadataBlockList blocks =
        FlacMetadataBlock::readFlacMetadataBlocks_E(stream, FlacMetadataBlock::PaddingBodies::StreamInfoOnly);
    const qint64 streamSize = stream->device()->size();
    return readFlacStreamInfo_E(blocks, streamSize, streamSize - stream->device()->pos());
}

QList<TagItemType> FlacStreamIo::supportedTags() const
{
    return VorbisCommentTagIo::instance()->supportedTags();
}

AudioAttributes FlacStreamIo::readFlacStreamInfo_E(const FlacMetadataBlockList &blocks, qint64 streamSize,
                                                   qint64 audioSize)
{
    AudioAttributes attributes;
    attributes.valid = true;
    attributes.codecName = QStringLiteral("FLAC");
    attributes.codecFullName = QStringLiteral("Free Lossless Audio Codec");
    attributes.streamSize = streamSize;
    attributes.audioSize = audioSize;
    attributes.bitrateType = BitrateType::Variable;
    attributes.compressionType = CompressionType::Lossless;
    attributes.containerType = AudioContainerType::None;
    attributes.codec = AudioCodecType::Flac;

    // The reader refuses a list that does not start with STREAMINFO, so there is a first block.
    MemoryStream body(blocks.front()->body, QIODevice::ReadOnly);
    // Sample rate (20 bits), channels - 1 (3), bits per sample - 1 (5) and total samples (36)
    // from byte 10 on; a body too short for them throws the stream's read exception.
    body.seek_E(flacStreamInfoFieldsEnd - 8);
    const QByteArray fields = body.read_E(8);
    const auto *bytes = reinterpret_cast<const uchar *>(fields.constData());
    const quint32 v = (quint32(bytes[0]) << 16) | (quint32(bytes[1]) << 8) | quint32(bytes[2]);
    const quint32 b = bytes[3];
    const quint64 totalSamples = (quint64(b & 0x0F) << 32) | qFromBigEndian<quint32>(bytes + 4);
    attributes.sampleRate = int(v >> 4);
    attributes.channels = int(((v >> 1) & 7) + 1);
    attributes.bitsPerSample = int((((v & 1) << 4) | (b >> 4)) + 1);
    if (v > 15)
        attributes.duration = truncatedToInt(double(totalSamples) / (attributes.sampleRate / 1000.0));
    if (attributes.duration != 0)
        attributes.bitrate = truncatedToInt(double(audioSize) * 8 / (attributes.duration / 1000.0));
    return attributes;
}

namespace {

// The first bytes of the mapping header of an Ogg FLAC stream's header packets, wherever the
// packets divide them (zeros where they are fewer).
QByteArray oggFlacMappingStart(const QList<QByteArray> &packets)
{
    QByteArray mapping(6, '\0');
    int held = 0;
    for (const QByteArray &packet : packets) {
        const int n = qMin(mapping.size() - held, packet.size());
        std::memcpy(mapping.data() + held, packet.constData(), size_t(n));
        held += n;
        if (held == mapping.size())
            break;
    }
    return mapping;
}

// The FLAC metadata of an Ogg FLAC stream's header packets, read where the packets hold it: the
// bytes after packet 0's mapping header, as if the packets were joined.
class OggFlacMetadataView
{
public:
    explicit OggFlacMetadataView(const QList<QByteArray> &packets)
        : _packets(packets)
    {
        for (const QByteArray &packet : packets)
            _size += packet.size();
        _size = qMax<qint64>(_size - oggMappingHeaderSize, 0);
    }

    qint64 size() const { return _size; }

    // Copies count bytes from offset on; false where they run past the end. The walk goes forward:
    // the search starts at the packet of the last copy, so that many blocks in many small packets
    // cost no more than joining them.
    bool copy(qint64 offset, char *to, qint64 count)
    {
        if (offset < 0 || count < 0 || count > _size - offset)
            return false;
        qint64 at = offset + oggMappingHeaderSize;
        if (at < _packetStart) {
            _packet = 0;
            _packetStart = 0;
        }
        for (; _packet < _packets.size() && count > 0; _packetStart += _packets.at(_packet++).size()) {
            const QByteArray &packet = _packets.at(_packet);
            const qint64 skip = at - _packetStart;
            if (skip >= packet.size())
                continue;
            const qint64 n = qMin<qint64>(count, packet.size() - skip);
            std::memcpy(to, packet.constData() + skip, size_t(n));
            to += n;
            at += n;
            count -= n;
            if (count == 0)
                break;
        }
        return true;
    }

private:
    const QList<QByteArray> &_packets;
    qint64 _size = 0;
    // The packet where the last copy ended, and where it begins in the joined packets.
    int _packet = 0;
    qint64 _packetStart = 0;
};

// The blocks that readFlacMetadataBlocks_E finds with StreamInfoOnly in the joined metadata, read
// from the packets without joining them. False for anything that walk would refuse (a wrong
// mapping header or marker, a cut header, too many blocks or bytes, no STREAMINFO first): the
// joined stream then says why, as before.
bool readOggFlacStreamInfoBlocks(const QList<QByteArray> &packets, FlacMetadataBlockList *blocks)
{
    OggFlacMetadataView view(packets);
    const QByteArray mapping = oggFlacMappingStart(packets);
    if (quint8(mapping[0]) != 0x7F || std::memcmp(mapping.constData() + 1, "FLAC", 4) != 0 || mapping[5] != 1)
        return false;
    char marker[4];
    if (!view.copy(0, marker, 4) || std::memcmp(marker, "fLaC", 4) != 0)
        return false;
    const qint64 size = view.size();
    qint64 offset = 4;
    qint64 totalBodySize = 0;
    bool last = false;
    blocks->reserve(8);
    while (!last) {
        if (blocks->size() >= std::size_t(FlacMetadataBlock::maxBlockCount))
            return false;
        uchar header[FlacMetadataBlock::headerSize];
        if (!view.copy(offset, reinterpret_cast<char *>(header), FlacMetadataBlock::headerSize))
            return false;
        last = (header[0] & 0x80) != 0;
        const int type = header[0] & 0x7f;
        qint64 length = (quint32(header[1]) << 16) | (quint32(header[2]) << 8) | quint32(header[3]);
        length = qMin(length, size - (offset + FlacMetadataBlock::headerSize));
        totalBodySize += length;
        if (totalBodySize > FlacMetadataBlock::maxTotalBodySize)
            return false;
        QByteArray body;
        if (type == FlacMetadataBlock::StreamInfo) {
            body.resize(int(length));
            view.copy(offset + FlacMetadataBlock::headerSize, body.data(), length);
        }
        blocks->push_back(std::make_unique<FlacMetadataBlock>(type, body, offset));
        offset += FlacMetadataBlock::headerSize + length;
    }
    return blocks->front()->type == FlacMetadataBlock::StreamInfo;
}

} // namespace

MemoryStream *FlacStreamIo::openOggFlacMetadataStream_E(const QList<QByteArray> &headerPackets, QObject *owner)
{
    int total = 0;
    for (const QByteArray &packet : headerPackets)
        total += packet.size();
    // The messages name the joined packets as a memory stream without a name: by its device and size.
    const auto fail = [&headerPackets](quint32 id) {
        QByteArray joined;
        for (const QByteArray &packet : headerPackets)
            joined += packet;
        const MemoryStream named(joined);
        throw Exception(id, {named.identifier()});
    };
    if (total <= 8)
        fail(0x4c257c9d_msg);
    const QByteArray mapping = oggFlacMappingStart(headerPackets);
    if (quint8(mapping[0]) != 0x7F)
        fail(0x105f9ca5_msg);
    if (std::memcmp(mapping.constData() + 1, "FLAC", 4) != 0)
        fail(0x7e3b3d45_msg);
    if (mapping[5] != 1)
        fail(0x9b281530_msg);
    // The FLAC metadata follows the mapping header: the stream holds it alone, joined in one copy.
    QByteArray metadata;
    metadata.reserve(total - oggMappingHeaderSize);
    int skip = oggMappingHeaderSize;
    for (const QByteArray &packet : headerPackets) {
        if (skip >= packet.size()) {
            skip -= packet.size();
            continue;
        }
        metadata.append(packet.constData() + skip, packet.size() - skip);
        skip = 0;
    }
    return new MemoryStream(metadata, QIODevice::ReadWrite, owner);
}

QList<AudioTag *> FlacStreamIo::readOggTags_E(const IoStream *stream, const QList<QByteArray> &headerPackets,
                                              const QList<AudioTagType> &types, const AudioTaggingOptions *options,
                                              QObject *parent) const
{
    if (!requestsVorbisComment(types))
        return {};
    ScopeOwner owner;
    MemoryStream *metadata = openOggFlacMetadataStream_E(headerPackets, &owner);
    metadata->setName(stream->name());
    const QList<AudioTag *> tags = readTags_E(metadata, types, &effectiveOptions(options), parent);
    // Offsets inside the joined packets mean nothing in the file.
    for (AudioTag *tag : tags) {
        if (TagInfo *info = tag->info()) {
            info->remove(TagInfo::OffsetKey);
            info->remove(TagInfo::BodyOffsetKey);
        }
    }
    return tags;
}

void FlacStreamIo::writeOggTags_E(const IoStream *stream, QList<QByteArray> &headerPackets, const AudioTag *tag,
                                  const QList<AudioTagType> &types, const AudioTaggingOptions *options) const
{
    if (!requestsVorbisComment(types))
        return;
    ScopeOwner owner;
    MemoryStream *metadata = openOggFlacMetadataStream_E(headerPackets, &owner);
    metadata->setName(stream->name());
    FlacMetadataBlock::checkFlacHeader_E(metadata);
    FlacMetadataBlockList blocks = FlacMetadataBlock::readFlacMetadataBlocks_E(metadata, paddingSizeOnly);
    rebuildFlacMetadataBlocks_E(metadata, blocks, tag, effectiveOptions(options));
    QList<QByteArray> packets = FlacMetadataBlock::writeFlacMetadataBlocks_E(metadata, blocks);

    // The mapping header and marker of the old packet 0, versions kept, with the new count of the
    // header packets that follow it; a packet 0 too short for them throws the read exception.
    QByteArray prefix = MemoryStream(headerPackets.first(), QIODevice::ReadOnly).read_E(oggPacketPrefixSize);
    qToBigEndian(quint16(packets.size() - 1), prefix.data() + oggPacketCountOffset);
    packets.first().prepend(prefix);
    headerPackets = packets;
}

void FlacStreamIo::deleteOggTags_E(const IoStream *stream, QList<QByteArray> &headerPackets,
                                   const QList<AudioTagType> &types, const AudioTaggingOptions *options) const
{
    writeOggTags_E(stream, headerPackets, nullptr, types, options);
}

AudioAttributes FlacStreamIo::readOggAudioAttributes_E(const QList<QByteArray> &headerPackets, qint64 streamSize,
                                                       qint64 audioSize) const
{
    // As in a native stream, the attributes want the STREAMINFO body alone: the comment and the
    // covers (tens of KiB) are passed over in the packets, not joined into one copy.
    FlacMetadataBlockList blocks;
    if (!readOggFlacStreamInfoBlocks(headerPackets, &blocks)) {
        ScopeOwner owner;
        MemoryStream *metadata = openOggFlacMetadataStream_E(headerPackets, &owner);
        FlacMetadataBlock::checkFlacHeader_E(metadata);
        blocks = FlacMetadataBlock::readFlacMetadataBlocks_E(metadata, FlacMetadataBlock::PaddingBodies::StreamInfoOnly);
    }
    AudioAttributes attributes = readFlacStreamInfo_E(blocks, streamSize, audioSize);
    attributes.containerType = AudioContainerType::Ogg;
    return attributes;
}

QList<TagItemType> FlacStreamIo::supportedOggTags() const
{
    return supportedTags();
}

QByteArray FlacStreamIo::oggStreamIdentifier() const
{
    return QByteArrayLiteral("\x7f" "FLAC" "\x01");
}

bool FlacStreamIo::isOggHeaderPage(int, const OggPage *page) const
{
    return page->containsContinuedPacket() || page->data().isEmpty()
        || quint8(page->data().at(0)) != frameSyncByte;
}
