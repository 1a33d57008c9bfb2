#include "tagutil/tagio/Id3v2TagIo.h"

#include "coreutil/ByteArrayUtil.h"
#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/StringUtil.h"
#include "coreutil/ThreadUtil.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/TagInfo.h"
#include "tagutil/tagio/Id3v1TagIo.h"
#include "tagutil/tagio/Id3v2BodyReader.h"
#include "tagutil/tagio/Id3v2FrameIdentifierTable.h"
#include "tagutil/tagio/Id3v2TagReader.h"
#include "tagutil/tagio/Id3v2TagWriter.h"

#include <QHash>

#include <zlib.h>

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int headerSize = 10;

// The whole tag whose header was just read at offset p: a stream that holds nothing but the tag (one
// just written in memory) hands its bytes over as they are; any other adds the rest to the header.
// The stream is left behind the tag.
QByteArray readTagBytes_E(IoStream *stream, qint64 p, const char *header, qint64 totalSize)
{
    QByteArray whole;
    if (MemoryStream::takeWhole_E(stream, p, totalSize, &whole))
        return whole;
    QByteArray bytes(int(totalSize), Qt::Uninitialized);
    std::memcpy(bytes.data(), header, headerSize);
    stream->readBytes_E(bytes.data() + headerSize, totalSize - headerSize);
    return bytes;
}

// Tags smaller than this are read in one piece.
constexpr qint64 id3v2SplitTagSize = 65536;
// The bytes of a large picture frame read first, in which its fields before the image bytes
// usually lie.
constexpr qint64 id3v2PictureHeadRead = 4096;

// Where the string from offset, terminated as the frame reader takes it (a zero byte, or two at a
// unit boundary for UTF-16), ends with its terminator; -1 when it does not end before end.
qint64 id3v2StringEnd(const QByteArray &bytes, qint64 offset, qint64 end, int unit)
{
    for (qint64 at = offset; at + unit <= end; at += unit)
        if (bytes.at(int(at)) == 0 && (unit == 1 || bytes.at(int(at + 1)) == 0))
            return at + unit;
    return -1;
}

// Reads a whole 2.3 or 2.4 tag (without unsynchronisation and extended header) of totalSize bytes
// whose header has been read, walking its frames: the image bytes of the first large picture frame
// without format flags whose fields lie in its first bytes are read into an array of their own,
// which the cover then takes without a copy. The parts are the bytes before them, they, and the
// bytes after; false, with the tag read whole into the first part, when there is no such frame.
bool readSplitTagBytes_E(IoStream *stream, const char *header, qint64 totalSize, QList<QByteArray> *parts)
{
    const int version = static_cast<uchar>(header[3]);
    QByteArray bytes(header, headerSize);
    const qint64 bodyEnd = headerSize + Id3v2TagIo::fromSyncSafeInteger(header + 6);
    // Makes bytes hold the first n bytes of the tag (never more than the tag).
    const auto need = [&](qint64 n) { stream->readOnUntil_E(bytes, std::min(n, totalSize)); };
    qint64 position = headerSize;
    while (position + 10 <= bodyEnd) {
        need(position + 10);
        const char *frame = bytes.constData() + position;
        if (!std::all_of(frame, frame + 4, [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }))
            break;
        qint64 size = 0;
        if (version == 4) {
            // A plain size in a 2.4 tag is told from the whole body: not here.
            if ((frame[4] | frame[5] | frame[6] | frame[7]) & 0x80)
                break;
            size = Id3v2TagIo::fromSyncSafeInteger(frame + 4);
        } else {
            size = qFromBigEndian<quint32>(frame + 4);
        }
        const qint64 content = position + 10;
        const qint64 end = content + size;
        if (end > bodyEnd)
            break;
        position = end;
        if (std::memcmp(frame, "APIC", 4) != 0 || frame[9] != 0 || size < id3v2SplitTagSize)
            continue;
        // Encoding, MIME type, picture type, description: the image bytes follow.
        need(std::min(end, content + id3v2PictureHeadRead));
        const int encoding = static_cast<uchar>(bytes.at(int(content)));
        if (encoding > 3)
            break;
        const qint64 mimeEnd = id3v2StringEnd(bytes, content + 1, bytes.size(), 1);
        if (mimeEnd < 0 || std::memcmp(bytes.constData() + content + 1, "-->", std::size_t(std::min<qint64>(4, mimeEnd - content - 1))) == 0)
            break;
        const qint64 imageStart =
            mimeEnd + 1 >= bytes.size() ? -1
                                         : id3v2StringEnd(bytes, mimeEnd + 1, bytes.size(), encoding == 1 || encoding == 2 ? 2 : 1);
        if (imageStart < 0 || imageStart >= end)
            break;
        const qint64 inBytes = bytes.size() - imageStart;
        QByteArray image(int(end - imageStart), Qt::Uninitialized);
        std::memcpy(image.data(), bytes.constData() + imageStart, std::size_t(inBytes));
        stream->readBytes_E(image.data() + inBytes, end - imageStart - inBytes);
        bytes.truncate(int(imageStart));
        *parts = {bytes, image, stream->read_E(totalSize - end)};
        return true;
    }
    need(totalSize);
    *parts = {bytes};
    return false;
}

// Whether the bytes at offset start an ID3v2 footer; the stream stands where it stood.
bool id3v2HasFooterAt_E(IoStream *stream, qint64 offset)
{
    const qint64 position = stream->device()->pos();
    if (offset + qint64(headerSize) > stream->device()->size())
        return false;
    stream->seek_E(offset);
    char footer[3];
    stream->readBytes_E(footer, 3);
    stream->seek_E(position);
    return std::memcmp(footer, "3DI", 3) == 0;
}

// The body of a located tag as the parts its TagInfo holds, read at any offset without joining
// them: a tag with a large cover is held in several parts.
class Id3v2PartedBody
{
public:
    Id3v2PartedBody(const QList<QByteArray> &parts, qint64 from, qint64 size)
        : _parts(parts)
        , _from(from)
        , _size(size)
    {
    }

    qint64 size() const { return _size; }

    // Copies count bytes of the body at offset into buffer; false when they are not all there.
    bool read(qint64 offset, char *buffer, qint64 count) const
    {
        if (offset < 0 || count < 0 || offset + count > _size)
            return false;
        return forEachRun(offset, count, [&buffer](const char *bytes, qint64 n) {
            std::memcpy(buffer, bytes, size_t(n));
            buffer += n;
            return true;
        });
    }

    // Whether every byte from offset to the end of the body is zero (false when the parts do not
    // hold them all), checked where the bytes lie, not in a copy.
    bool zerosFrom(qint64 offset) const
    {
        if (offset >= _size)
            return true;
        if (offset < 0)
            return false;
        return forEachRun(offset, _size - offset,
                          [](const char *bytes, qint64 n) { return ByteArrayUtil::isZeroed(bytes, n); });
    }

private:
    // Hands the count bytes at offset to take as the parts hold them, run by run, until take
    // returns false; whether the parts held them all and take took every run.
    template <typename Take>
    bool forEachRun(qint64 offset, qint64 count, Take take) const
    {
        qint64 at = _from + offset;
        for (const QByteArray &part : _parts) {
            if (count == 0)
                break;
            if (at >= part.size()) {
                at -= part.size();
                continue;
            }
            const qint64 n = std::min<qint64>(count, part.size() - at);
            if (!take(part.constData() + at, n))
                return false;
            count -= n;
            at = 0;
        }
        return count == 0;
    }

    const QList<QByteArray> &_parts;
    qint64 _from;
    qint64 _size;
};

// Whether a 2.4 body codes its frame sizes sync-safe, decided as the body reader decides it.
bool id3v2UsesSyncSafeSizes(const Id3v2PartedBody &body, qint64 position)
{
    for (;;) {
        char header[8];
        if (!body.read(position, header, 8) || position + 10 > body.size())
            return body.zerosFrom(position);
        if ((header[4] | header[5] | header[6] | header[7]) & 0x80)
            return false;
        if (!Id3v2TagIo::isValidFrameIdentifier(header, 4))
            return body.zerosFrom(position);
        position += 10 + qint64(Id3v2TagIo::fromSyncSafeInteger(header + 4));
        if (position > body.size())
            return true;
    }
}

// Where the frames of a body end as the body reader walks them: behind its extended header and the
// last frame that lies whole in the body. lastContent receives where that frame's content begins
// (behind its header), or -1 without a frame; lastIdentifier, when given, that frame's identifier.
qint64 id3v2FramesEnd(const Id3v2PartedBody &body, int version, bool hasExtendedHeader, qint64 *lastContent,
                      QString *lastIdentifier = nullptr)
{
    *lastContent = -1;
    qint64 position = 0;
    if (hasExtendedHeader && version > 2) {
        char sizeBytes[4];
        if (!body.read(0, sizeBytes, 4))
            return 0;
        qint64 end = 0;
        if (version == 3) {
            end = 4 + qint64(qFromBigEndian<quint32>(sizeBytes));
        } else {
            end = Id3v2TagIo::fromSyncSafeInteger(sizeBytes);
            if (end < 4)
                return 0;
        }
        position = end <= body.size() ? end : 0;
    }
    const bool syncSafe = version == 4 && id3v2UsesSyncSafeSizes(body, position);
    const qint64 headerLength = version == 2 ? 6 : 10;
    char header[10];
    // The last frame's identifier is made into text once, behind the walk, not for every frame.
    char identifier[4];
    while (body.read(position, header, headerLength) && Id3v2TagIo::isValidFrameIdentifier(header, version)) {
        qint64 size = 0;
        if (version == 2)
            size = qint64(quint8(header[3])) << 16 | qint64(quint8(header[4])) << 8 | quint8(header[5]);
        else
            size = syncSafe ? Id3v2TagIo::fromSyncSafeInteger(header + 4) : qFromBigEndian<quint32>(header + 4);
        if (size >= 0x80000000LL || position + headerLength + size > body.size())
            break;
        *lastContent = position + headerLength;
        std::memcpy(identifier, header, sizeof identifier);
        position += headerLength + size;
    }
    if (lastIdentifier && *lastContent >= 0)
        *lastIdentifier = QString::fromLatin1(identifier, version == 2 ? 3 : 4);
    return position;
}

// The offset in unsynchronised bytes of the byte that is at offset once unsynchronisation is
// removed (as Id3v2TagIo::removeUnsynchronization removes it).
qint64 id3v2SynchronisedOffset(const QByteArray &raw, qint64 offset)
{
    qint64 i = 0;
    for (qint64 out = 0; out < offset && i < raw.size(); ++out, ++i) {
        if (quint8(raw.at(int(i))) == 0xFF && i + 1 < raw.size() && raw.at(int(i + 1)) == 0)
            ++i;
    }
    return i;
}

// A frame name of one to four Latin-1 characters other than zero as a number (its length and its
// characters), so that equal names, and only they, give equal numbers; 0 for any other name.
quint64 packedFrameIdentifier(const QString &identifier)
{
    const int length = identifier.size();
    if (length == 0 || length > 4)
        return 0;
    quint64 key = quint64(length) << 32;
    for (int i = 0; i < length; ++i) {
        const ushort unit = identifier.at(i).unicode();
        if (unit == 0 || unit > 0xFF)
            return 0;
        key |= quint64(unit) << (8 * i);
    }
    return key;
}

// Where text of the ID3v2 encoding (0 ISO-8859-1, 1 UTF-16 with byte order marks, 2 UTF-16BE,
// 3 UTF-8) at bytes ends: with one, behind the terminator of its first string; otherwise at count,
// its strings apart by terminators. -1 where the bytes are no such text: a control character, a
// broken sequence, a noncharacter, or (with one) no terminator.
qint64 id3v2TextEnd(const uchar *bytes, qint64 count, int encoding, bool one)
{
    const auto allowed = [](quint32 c) {
        return (c >= 0x20 && c < 0x7F) || c == 0x09 || c == 0x0A || c == 0x0D
               || (c >= 0xA0 && c != 0xFFFE && c != 0xFFFF);
    };
    if (encoding == 0 || encoding == 3) {
        for (qint64 i = 0; i < count;) {
            const quint32 lead = bytes[i];
            if (lead == 0) {
                if (one)
                    return i + 1;
                ++i;
                continue;
            }
            if (encoding == 0 || lead < 0x80) {
                if (!allowed(lead))
                    return -1;
                ++i;
                continue;
            }
            const int more = lead >= 0xC2 && lead <= 0xDF   ? 1
                             : lead >= 0xE0 && lead <= 0xEF ? 2
                             : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                            : -1;
            if (more < 0 || count - i <= more)
                return -1;
            quint32 c = lead & (0x3F >> more);
            for (int k = 1; k <= more; ++k) {
                if ((bytes[i + k] & 0xC0) != 0x80)
                    return -1;
                c = c << 6 | (bytes[i + k] & 0x3F);
            }
            const quint32 least = more == 1 ? 0x80 : more == 2 ? 0x800 : 0x10000;
            if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || !allowed(c))
                return -1;
            i += 1 + more;
        }
        return one ? -1 : count;
    }
    bool bigEndian = encoding == 2;
    bool stringStart = true;
    for (qint64 i = 0; i + 1 < count; i += 2) {
        quint32 unit = bigEndian ? quint32(bytes[i]) << 8 | bytes[i + 1] : quint32(bytes[i + 1]) << 8 | bytes[i];
        if (encoding == 1 && stringStart && (unit == 0xFEFF || unit == 0xFFFE)) {
            bigEndian = unit == 0xFEFF ? bigEndian : !bigEndian;
            stringStart = false;
            continue;
        }
        stringStart = false;
        if (unit == 0) {
            if (one)
                return i + 2;
            stringStart = true;
            continue;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 3 >= count)
                return -1;
            const quint32 low =
                bigEndian ? quint32(bytes[i + 2]) << 8 | bytes[i + 3] : quint32(bytes[i + 3]) << 8 | bytes[i + 2];
            if (low < 0xDC00 || low > 0xDFFF)
                return -1;
            i += 2;
            continue;
        }
        if ((unit >= 0xDC00 && unit <= 0xDFFF) || !allowed(unit))
            return -1;
    }
    return one || count % 2 != 0 ? -1 : count;
}

} // namespace

const Id3v2TagIo *Id3v2TagIo::instance()
{
    static const Id3v2TagIo tagIo;
    return &tagIo;
}

const QList<std::array<QString, 3>> &Id3v2TagIo::_frameIdentifiers()
{
    static const QList<std::array<QString, 3>> table = {
#define QUAVERO_ID3V2_FRAME_ROW(v2, v3, v4) {QStringLiteral(v2), QStringLiteral(v3), QStringLiteral(v4)},
        QUAVERO_ID3V2_FRAME_IDENTIFIERS(QUAVERO_ID3V2_FRAME_ROW)
#undef QUAVERO_ID3V2_FRAME_ROW
    };
    return table;
}

TagInfo *Id3v2TagIo::locateTag_E(IoStream *stream, bool atStart, QObject *parent) const
{
    return locate_E(stream, atStart, parent, true);
}

TagInfo *Id3v2TagIo::locateTagExtent_E(IoStream *stream, bool atStart, QObject *parent) const
{
    return locate_E(stream, atStart, parent, false);
}

TagInfo *Id3v2TagIo::locate_E(IoStream *stream, bool atStart, QObject *parent, bool withData) const
{
    const qint64 p = stream->device()->pos();
    const qint64 n = stream->device()->size();
    if (atStart) {
        if (p + headerSize > n)
            return nullptr;
    } else {
        if (p < headerSize || p > n)
            return nullptr;
        stream->seek_E(p - headerSize);
    }
    // Locating tries this at both ends of every stream, mostly in vain: the header needs no array.
    char header[headerSize];
    stream->readBytes_E(header, headerSize);
    if (std::memcmp(header, atStart ? "ID3" : "3DI", 3) != 0)
        return nullptr;
    const int version = static_cast<uchar>(header[3]);
    const int revision = static_cast<uchar>(header[4]);
    const int flags = static_cast<uchar>(header[5]);
    const qint64 bodySize = fromSyncSafeInteger(header + 6);
    if (version < 2 || version > 4)
        return nullptr;
    // A footer flag at the start counts only where the footer is: the bytes after a tag whose flags
    // lie are the audio, which a save must not take as the tag's.
    const bool hasFooter = version == 4 && (flags & 0x10) && (!atStart || id3v2HasFooterAt_E(stream, p + headerSize + bodySize));
    const qint64 totalSize = headerSize + bodySize + (hasFooter ? headerSize : 0);
    if (n < totalSize)
        return nullptr;
    // Only a plain size that a file states instead of a sync-safe one can exceed this; nothing that
    // large is read into memory.
    if (totalSize > maximumTagSize)
        throw Exception(0x60cc44c3_msg, {stream->identifier(), totalSize, maximumTagSize});

    std::unique_ptr<TagInfo> info(new TagInfo());
    info->setTagType(3);
    info->setSize(static_cast<int>(totalSize));
    info->setBodySize(static_cast<int>(bodySize));
    info->setVersion(version);
    info->setRevision(revision);
    info->setHasHeader(true);
    info->setHasExtendedHeader((flags & 0x40) && version > 2);
    info->setHasFooter(hasFooter);
    info->setUnsynchronised(flags & 0x80);
    info->setCompressed((flags & 0x40) && version == 2);
    info->setExperimental((flags & 0x20) && version > 2);

    if (atStart) {
        QList<QByteArray> parts;
        if (withData && totalSize >= id3v2SplitTagSize && (version == 3 || version == 4) && !(flags & 0xc0))
            readSplitTagBytes_E(stream, header, totalSize, &parts);
        if (!parts.isEmpty())
            info->setDataParts(parts);
        else if (withData)
            info->setData(readTagBytes_E(stream, p, header, totalSize));
        info->setOffset(p);
        info->setBodyOffset(p + headerSize);
        info->setPrepended(true);
    } else {
        if (p < totalSize)
            return nullptr;
        stream->seek_E(p - totalSize);
        std::unique_ptr<TagInfo> start(locate_E(stream, true, nullptr, withData));
        if (!start)
            return nullptr;
        if (withData)
            info->setDataParts(start->dataParts());
        info->setOffset(p - totalSize);
        info->setBodyOffset(p - totalSize + headerSize);
        info->setPrepended(false);
    }
    info->setParent(parent);
    return info.release();
}

AudioTag *Id3v2TagIo::readTag_E(IoStream *stream, TagInfo *tagInfo, const AudioTaggingOptions *options,
                                QObject *parent) const
{
    if (!tagInfo || tagInfo->tagType() != AudioTagType::Id3v2)
        throw Exception(0x3aabc0d1_msg, {stream->identifier()});
    const int version = tagInfo->contains(TagInfo::VersionKey) ? tagInfo->version() : -1;
    if (version < 2 || version > 4)
        throw Exception(0x01b72746_msg, {stream->identifier(), version});
    if (!options)
        options = &AudioTaggingOptions::defaultOptions();

    // Locating read the whole tag already: the body is taken from those bytes when the stream stands
    // where they say it begins, and read from the stream otherwise.
    QByteArray body;
    const QList<QByteArray> parts = tagInfo->dataParts();
    const qint64 position = stream->device()->pos();
    const qint64 bodyStart = tagInfo->bodyOffset() - tagInfo->offset();
    const int bodySize = tagInfo->bodySize();
    // A tag read with a cover's image bytes apart (see readSplitTagBytes_E): the frames are read
    // from the rest, and the picture frame takes those bytes as they are.
    if (parts.size() == 3 && parts.at(0).size() + parts.at(1).size() + parts.at(2).size() == tagInfo->size()
        && position == tagInfo->bodyOffset() && bodyStart == headerSize && bodyStart < parts.at(0).size()
        && headerSize + bodySize <= tagInfo->size() && !tagInfo->isUnsynchronised()
        && !tagInfo->hasExtendedHeader()) {
        const QByteArray &image = parts.at(1);
        const int rest = headerSize + bodySize - parts.at(0).size() - image.size();
        const QByteArray cut = parts.at(0).mid(int(bodyStart)) + parts.at(2).left(std::max(rest, 0));
        Id3v2BodyReader::Result result;
        bool whole = rest < 0;
        if (!whole) {
            try {
                result = Id3v2BodyReader::read_E(cut, {parts.at(0).size() - bodyStart, image}, version, false,
                                                 stream->name());
            } catch (const Id3v2BodyReader::HoleNotHeld &) {
                whole = true;
            }
        }
        if (whole) {
            const QByteArray joined = tagInfo->data();
            body = joined.mid(int(bodyStart), bodySize);
            result = Id3v2BodyReader::read_E(body, version, false, stream->name(), true);
        }
        stream->seek_E(position + bodySize);
        return readFrames_E(stream, tagInfo, result, *options, parent);
    }
    const QByteArray raw = parts.size() == 1 ? parts.first() : tagInfo->data();
    if (raw.size() == tagInfo->size() && position == tagInfo->bodyOffset() && bodyStart > 0 && bodySize >= 0
        && bodyStart + bodySize <= raw.size()) {
        // A view: raw outlives the read, and what items keep is copied.
        body = QByteArray::fromRawData(raw.constData() + bodyStart, bodySize);
        stream->seek_E(position + bodySize);
    } else {
        body = stream->read_E(bodySize);
    }
    if (version < 4 && tagInfo->isUnsynchronised())
        removeUnsynchronization(body);
    // The frames are views into the body, which outlives the reader; the reader copies what items keep.
    const Id3v2BodyReader::Result result =
        Id3v2BodyReader::read_E(body, version, tagInfo->hasExtendedHeader(), stream->name(), true);
    return readFrames_E(stream, tagInfo, result, *options, parent);
}

AudioTag *Id3v2TagIo::readFrames_E(IoStream *stream, TagInfo *tagInfo, const Id3v2BodyReader::Result &result,
                                   const AudioTaggingOptions &optionsRef, QObject *parent) const
{
    const AudioTaggingOptions *options = &optionsRef;
    const int version = tagInfo->version();
    // The tag and its items go when something throws.
    std::unique_ptr<AudioTag> tag(new AudioTag(nullptr));
    Id3v2TagReader reader(stream, tag.get(), version, options->id3v2.version, options->id3v2.iTunesTags,
                          options->id3v2.dropRepeatedValues);
    for (const Id3v2Frame &frame : result.frames)
        reader.readFrame(frame);
    reader.finish();
    tag->setInfo(tagInfo);
    ThreadUtil::setParentOfOwn(tag.get(), parent);
    return tag.release();
}

void Id3v2TagIo::writeTag_E(IoStream *stream, const AudioTag *tag, const AudioTaggingOptions *options) const
{
    Id3v2TagWriter::write_E(stream, tag, options ? *options : AudioTaggingOptions::defaultOptions());
}

QList<TagItemType> Id3v2TagIo::supportedTags() const
{
    static const QList<TagItemType> types = [] {
        // Types that no ID3v2 frame holds: encoder settings, explicit content, gapless playback,
        // recording date and place, and the leftovers of the other formats.
        const QList<int> excluded = {36, 40, 47, 88, 89, 109, 110, 111, 114, 115, 116, 117, 118, 119};
        QList<TagItemType> list;
        for (int type = 0; type <= 125; ++type) {
            if (!excluded.contains(type))
                list.append(static_cast<TagItemType>(type));
        }
        return list;
    }();
    return types;
}

QStringList Id3v2TagIo::parseGenre(const QString &text) const
{
    QStringList genres;
    const auto take = [&genres](const QString &piece) {
        const QString key = StringUtil::indexString(piece);
        if (StringUtil::isNumeric(key)) {
            const auto name = Id3v1TagIo::_genreIndexHash().constFind(key.toInt());
            if (name != Id3v1TagIo::_genreIndexHash().constEnd())
                genres.append(*name);
        } else if (key == QLatin1String("rx")) {
            genres.append(QStringLiteral("Remix"));
        } else if (key == QLatin1String("cr")) {
            genres.append(QStringLiteral("Cover"));
        } else if (!piece.trimmed().isEmpty()) {
            genres.append(piece.trimmed());
        }
    };
    // Most genre texts are a name alone: with no parenthesis and no zero character to split at,
    // the text is its only piece (none when empty), taken without a copy and a list of pieces.
    const bool whole = std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == QLatin1Char('(') || c == QLatin1Char(')') || c.unicode() == 0;
    });
    if (whole) {
        if (!text.isEmpty())
            take(text);
        return genres;
    }
    QString separated = text;
    separated.replace(QLatin1Char('('), QChar(0)).replace(QLatin1Char(')'), QChar(0));
    for (const QString &piece : separated.split(QChar(0), Qt::SkipEmptyParts))
        take(piece);
    return genres;
}

QString Id3v2TagIo::frameIdentifierForVersion(const QString &identifier, int version)
{
    if (version >= 2 && version <= 4) {
        // Every frame of every tag is looked up here, on reading and on writing: an identifier
        // names the first row that holds it in any version, found by hash instead of a walk.
        static const QHash<QString, int> rows = [] {
            QHash<QString, int> hash;
            const QList<std::array<QString, 3>> &table = _frameIdentifiers();
            for (int i = 0; i < table.size(); ++i)
                for (const QString &name : table.at(i))
                    if (!hash.contains(name))
                        hash.insert(name, i);
            return hash;
        }();
        // The same rows by the name packed into a number, for the names of three or four Latin-1
        // characters that every frame of a save and a read asks for: no string hash to compute.
        static const QHash<quint64, int> packedRows = [] {
            QHash<quint64, int> hash;
            for (auto row = rows.cbegin(); row != rows.cend(); ++row)
                if (const quint64 key = packedFrameIdentifier(row.key()))
                    hash.insert(key, row.value());
            return hash;
        }();
        if (const quint64 key = packedFrameIdentifier(identifier)) {
            const auto packed = packedRows.constFind(key);
            if (packed != packedRows.constEnd())
                return _frameIdentifiers().at(*packed)[version - 2];
        }
        // The table's names are upper-case letters and digits: a name found as it stands is its own
        // trimmed, upper-case form.
        auto row = rows.constFind(identifier);
        if (row == rows.constEnd())
            row = rows.constFind(identifier.trimmed().toUpper());
        if (row != rows.constEnd())
            return _frameIdentifiers().at(*row)[version - 2];
    }
    return isValidFrameIdentifier(identifier, version) ? identifier : QString();
}

namespace {

bool id3v2IsFrameIdentifierCharacter(ushort u)
{
    return (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ' ';
}

} // namespace

bool Id3v2TagIo::isValidFrameIdentifier(const QString &identifier, int version)
{
    const int length = version == 2 ? 3 : version == 3 || version == 4 ? 4 : -1;
    if (identifier.size() != length)
        return false;
    return std::all_of(identifier.cbegin(), identifier.cend(),
                       [](QChar c) { return id3v2IsFrameIdentifierCharacter(c.unicode()); });
}

bool Id3v2TagIo::isValidFrameIdentifier(const char *bytes, int version)
{
    // Checked where the bytes lie: a text made of them for every frame header cost an allocation
    // each. A byte above 0x7F is a Latin-1 character outside the allowed ones, as its text would be.
    if (version < 2 || version > 4)
        return false;
    const int length = version == 2 ? 3 : 4;
    return std::all_of(bytes, bytes + length, [](char c) { return id3v2IsFrameIdentifierCharacter(uchar(c)); });
}

void Id3v2TagIo::removeUnsynchronization(QByteArray &bytes)
{
    const int size = bytes.size();
    QByteArray result;
    result.reserve(size);
    const char *in = bytes.constData();
    for (int i = 0; i < size; ++i) {
        result.append(in[i]);
        if (static_cast<uchar>(in[i]) == 0xFF && i + 1 < size && in[i + 1] == 0)
            ++i;
    }
    bytes = result;
}

bool Id3v2TagIo::applyUnsynchronization(QByteArray &bytes)
{
    const int size = bytes.size();
    const auto at = [&bytes](int i) { return static_cast<uchar>(bytes.at(i)); };
    bool falseSync = size > 0 && at(size - 1) == 0xFF;
    for (int i = 0; i + 1 < size && !falseSync; ++i)
        falseSync = at(i) == 0xFF && at(i + 1) >= 0xE0;
    if (!falseSync)
        return false;
    QByteArray result;
    result.reserve(size + size / 8 + 1);
    for (int i = 0; i < size; ++i) {
        result.append(bytes.at(i));
        if (at(i) == 0xFF && (i + 1 == size || at(i + 1) == 0 || at(i + 1) >= 0xE0))
            result.append('\0');
    }
    bytes = result;
    return true;
}

qint64 Id3v2TagIo::paddingOffset(const TagInfo &info, qint64 *lastFrameContent, QString *lastFrameIdentifier)
{
    qint64 lastContent = -1;
    if (lastFrameContent)
        *lastFrameContent = -1;
    const QList<QByteArray> parts = info.dataParts();
    qint64 held = 0;
    for (const QByteArray &part : parts)
        held += part.size();
    const qint64 bodySize = info.bodySize();
    const int version = info.version();
    if (held != info.size() || bodySize < 0 || headerSize + bodySize > held || version < 2 || version > 4)
        return -1;
    // A compressed 2.2 tag has no frames to walk.
    if (info.isCompressed())
        return headerSize;
    if (version < 4 && info.isUnsynchronised()) {
        const QByteArray raw = info.data().mid(headerSize, int(bodySize));
        QByteArray synchronised = raw;
        removeUnsynchronization(synchronised);
        const QList<QByteArray> whole{synchronised};
        const qint64 end = id3v2FramesEnd(Id3v2PartedBody(whole, 0, synchronised.size()), version,
                                          info.hasExtendedHeader(), &lastContent, lastFrameIdentifier);
        if (lastFrameContent && lastContent >= 0)
            *lastFrameContent = headerSize + id3v2SynchronisedOffset(raw, lastContent);
        return headerSize + id3v2SynchronisedOffset(raw, end);
    }
    const qint64 end = id3v2FramesEnd(Id3v2PartedBody(parts, headerSize, bodySize), version,
                                      info.hasExtendedHeader(), &lastContent, lastFrameIdentifier);
    if (lastFrameContent && lastContent >= 0)
        *lastFrameContent = headerSize + lastContent;
    return headerSize + end;
}

bool Id3v2TagIo::lastFrameExplained(const TagInfo &info)
{
    qint64 content = -1;
    const qint64 end = paddingOffset(info, &content);
    const int version = info.version();
    const qint64 headerLength = version == 2 ? 6 : 10;
    if (content < headerLength || end < content || info.isUnsynchronised() || info.isCompressed())
        return false;
    const QByteArray data = info.data();
    if (end > data.size())
        return false;
    const auto *header = reinterpret_cast<const uchar *>(data.constData() + content - headerLength);
    // Compressed, encrypted, grouped or unsynchronised content, or a data length before it.
    if (version != 2 && (header[9] & (version == 3 ? 0xE0 : 0x4F)))
        return false;
    const QByteArray id = QByteArray(reinterpret_cast<const char *>(header), version == 2 ? 3 : 4);
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData() + content);
    const qint64 count = end - content;
    if (id == "PRIV")
        return id3v2TextEnd(bytes, count, 0, true) >= 0;
    if (count < 1 || bytes[0] > 3)
        return false;
    const int encoding = bytes[0];
    qint64 at = 1;
    // A string of the frame ends at (false when it does not).
    const auto string = [&](int stringEncoding) {
        const qint64 length = at < count ? id3v2TextEnd(bytes + at, count - at, stringEncoding, true) : -1;
        at += length;
        return length >= 0;
    };
    if (id.startsWith('T'))
        return id3v2TextEnd(bytes + 1, count - 1, encoding, false) >= 0;
    if (id == "COMM" || id == "USLT" || id == "COM" || id == "ULT") {
        if (count < 4)
            return false;
        for (int i = 1; i < 4; ++i)
            if (((bytes[i] | 0x20) < 'a' || (bytes[i] | 0x20) > 'z') && bytes[i] != 0)
                return false;
        at = 4;
        return string(encoding) && id3v2TextEnd(bytes + at, count - at, encoding, false) >= 0;
    }
    // A picture's or an object's data: whatever the fields before it leave.
    if (id == "APIC" || id == "GEOB" || id == "GEO")
        return string(0) && (id != "APIC" || (at < count && bytes[at++] <= 20)) && (id == "APIC" || string(encoding))
               && string(encoding);
    if (id == "PIC") {
        if (count < 5 || id3v2TextEnd(bytes + 1, 3, 0, false) < 0 || bytes[4] > 20)
            return false;
        at = 5;
        return string(encoding);
    }
    return false;
}

quint32 Id3v2TagIo::fromSyncSafeInteger(const char *bytes)
{
    const auto b = [bytes](int i) { return static_cast<quint32>(static_cast<uchar>(bytes[i])); };
    if ((b(0) | b(1) | b(2) | b(3)) & 0x80)
        return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
    return b(0) << 21 | b(1) << 14 | b(2) << 7 | b(3);
}

quint32 Id3v2TagIo::toSyncSafeInteger_E(qint64 value)
{
    if (value < 0 || value > 0x0FFFFFFF)
        throw Exception(0x4c6520a6_msg, {value});
    const quint32 v = static_cast<quint32>(value);
    return (v & 0x7F) | (v >> 7 & 0x7F) << 8 | (v >> 14 & 0x7F) << 16 | (v >> 21 & 0x7F) << 24;
}

QByteArray Id3v2TagIo::uncompress(const QByteArray &data, qint64 expectedSize)
{
    if (data.isEmpty() || expectedSize <= 0 || expectedSize > 0x0FFFFFFF
        || expectedSize > qMax<qint64>(1048576, data.size() * maximumInflation))
        return QByteArray();
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return QByteArray();
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = static_cast<uInt>(data.size());
    QByteArray output;
    constexpr qint64 step = 65536;
    int result = Z_OK;
    while (result == Z_OK) {
        // One byte beyond the stated size is room enough to notice output that exceeds it.
        const qint64 room = qMin(step, expectedSize + 1 - output.size());
        if (room <= 0)
            break;
        const int before = output.size();
        output.resize(before + static_cast<int>(room));
        z.next_out = reinterpret_cast<Bytef *>(output.data() + before);
        z.avail_out = static_cast<uInt>(room);
        result = inflate(&z, Z_NO_FLUSH);
        output.resize(before + static_cast<int>(room) - static_cast<int>(z.avail_out));
    }
    inflateEnd(&z);
    if (result != Z_STREAM_END || output.size() > expectedSize)
        return QByteArray();
    return output;
}
