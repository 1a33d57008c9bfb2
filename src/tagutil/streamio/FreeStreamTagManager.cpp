#include "tagutil/streamio/FreeStreamTagManager.h"

#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/IoStream.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/ThreadUtil.h"
#include "tagutil/TagInfo.h"
#include "tagutil/streamio/CachedReadStream.h"
#include "tagutil/streamio/ChangedBytes.h"
#include "tagutil/streamio/FreeStreamIo.h"
#include "tagutil/streamio/ICodecIo.h"
#include "tagutil/streamio/MonkeysAudioCodecIo.h"
#include "tagutil/streamio/MpegCodecIo.h"
#include "tagutil/streamio/MusePackCodecIo.h"
#include "tagutil/streamio/OptimFrogCodecIo.h"
#include "tagutil/streamio/StreamPartName.h"
#include "tagutil/streamio/TakCodecIo.h"
#include "tagutil/streamio/TrueAudioCodecIo.h"
#include "tagutil/streamio/WavPackCodecIo.h"
#include "tagutil/tagio/ApeTagHeader.h"
#include "tagutil/tagio/ApeTagIo.h"
#include "tagutil/tagio/Id3v1TagIo.h"
#include "tagutil/tagio/Id3v2TagIo.h"
#include "tagutil/tagio/Lyrics3TagIo.h"

#include <QFileDevice>
#include <QIODevice>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

// The first tag one of the formats finds at position p, or null. A format that throws found none.
// Audio or container data that happens to hold "TAG" 128 bytes before its end would be cut off at
// the next save if it were taken for an ID3v1 record: a candidate must also look like one.
TagInfo *locateAt(IoStream *stream, qint64 p, const ITagIo *const *formats, int count, bool atStart,
                  bool extentsOnly)
{
    for (int i = 0; i < count; ++i) {
        TagInfo *info = nullptr;
        try {
            stream->seek_E(p);
            info = extentsOnly ? formats[i]->locateTagExtent_E(stream, atStart, nullptr)
                               : formats[i]->locateTag_E(stream, atStart, nullptr);
        } catch (const Exception &) {
            info = nullptr;
        }
        if (info && info->tagType() == AudioTagType::Id3v1 && !Id3v1TagIo::looksLikeText(info->data())) {
            delete info;
            info = nullptr;
        }
        if (info)
            return info;
    }
    return nullptr;
}

// The formats that could find a tag at position p of the stream, in the order they are asked:
// each one first needs its marker there ("ID3" or "APETAGEX" at p before the audio; "TAG" 128
// bytes, "LYRICSEND" or "LYRICS200" 9 bytes, "APETAGEX" 32 bytes or "3DI" 10 bytes before p after
// it), so one read of the bytes around p spares asking the others, which mostly find nothing.
// Bytes that cannot be read count as every marker: the formats decide then.
int candidatesAt(IoStream *stream, qint64 p, qint64 size, bool atStart, const ITagIo **formats)
{
    constexpr qint64 windowSize = 128;
    char window[windowSize];
    const qint64 count = atStart ? std::min(size - p, qint64(8)) : std::min(p, windowSize);
    const qint64 from = atStart ? p : p - count;
    bool readable = count >= 0;
    if (readable) {
        try {
            stream->seek_E(from);
            stream->readBytes_E(window, count);
        } catch (const Exception &) {
            readable = false;
        }
    }
    // Whether the marker stands fromEnd bytes before p (after the audio) or at p (before it).
    const auto has = [&](qint64 fromEnd, const char *marker, qint64 length) {
        if (!readable)
            return true;
        const qint64 at = atStart ? 0 : count - fromEnd;
        return at >= 0 && at + length <= count && std::memcmp(window + at, marker, size_t(length)) == 0;
    };
    int n = 0;
    if (atStart) {
        if (has(0, "ID3", 3))
            formats[n++] = Id3v2TagIo::instance();
        if (has(0, "APETAGEX", 8))
            formats[n++] = ApeTagIo::instance();
    } else {
        if (has(128, "TAG", 3))
            formats[n++] = Id3v1TagIo::instance();
        if (has(9, "LYRICSEND", 9) || has(9, "LYRICS200", 9))
            formats[n++] = Lyrics3TagIo::instance();
        if (has(32, "APETAGEX", 8))
            formats[n++] = ApeTagIo::instance();
        if (has(10, "3DI", 3))
            formats[n++] = Id3v2TagIo::instance();
    }
    return n;
}

// The most bytes of a tag that are searched for the audio's start when they are not zeros: far
// more than any tagger leaves as padding, and few enough to search at once.
constexpr qint64 maximumSearchedPadding = 1 << 20;

// Whether an ADTS frame of raw AAC begins at the stream position: its header, and the frames that
// follow it at their places with the same layout and sample rate, at least two and on until one
// begins at or behind through (as many as lie before end). *atThrough tells whether one of them
// begins right at through.
bool startsAdtsAudio_E(IoStream *stream, qint64 through, qint64 end, bool *atThrough = nullptr)
{
    constexpr qint64 headerLength = 7;
    qint64 position = stream->device()->pos();
    // Where the last frame that passed begins.
    qint64 passed = -1;
    quint8 first1 = 0;
    quint8 first2 = 0;
    bool met = false;
    if (atThrough)
        *atThrough = false;
    for (int frame = 0; frame < 3 || passed < through; ++frame) {
        if (position + headerLength > end) {
            if (atThrough)
                *atThrough = met;
            return frame > 0 && passed >= through;
        }
        stream->seek_E(position);
        const QByteArray header = stream->read_E(headerLength);
        const auto byte = [&header](int i) { return quint8(header.at(i)); };
        if (byte(0) != 0xFF || (byte(1) & 0xF6) != 0xF0 || ((byte(2) >> 2) & 0x0F) > 12)
            return false;
        if (frame == 0) {
            first1 = byte(1);
            first2 = byte(2);
        } else if (byte(1) != first1 || (byte(2) & 0xFC) != (first2 & 0xFC)) {
            return false;
        }
        const qint64 length = qint64(byte(3) & 0x03) << 11 | qint64(byte(4)) << 3 | byte(5) >> 5;
        if (length < headerLength)
            return false;
        met = met || (frame > 0 && position == through);
        passed = position;
        position += length;
    }
    if (atThrough)
        *atThrough = met;
    return true;
}

// Whether audio or a container of a kind this program reads begins at the stream position, before
// end: for a stream whose codec is not known (a container with tags in front, raw AAC).
bool startsKnownAudio_E(IoStream *stream, qint64 end)
{
    const qint64 position = stream->device()->pos();
    // ADTS first: a stream without a codec of its own is raw AAC, as a rule.
    if (startsAdtsAudio_E(stream, position, end))
        return true;
    static const ICodecIo *const codecs[] = {MpegCodecIo::instance(),  MonkeysAudioCodecIo::instance(),
                                             WavPackCodecIo::instance(), MusePackCodecIo::instance(),
                                             OptimFrogCodecIo::instance(), TakCodecIo::instance(),
                                             TrueAudioCodecIo::instance()};
    for (const ICodecIo *codec : codecs) {
        stream->seek_E(position);
        if (codec->startsAudio_E(stream, end))
            return true;
    }
    stream->seek_E(position);
    const QByteArray head = stream->read_E(std::min<qint64>(8, end - position));
    static const char asfHeader[] = "\x30\x26\xB2\x75\x8E\x66\xCF\x11";
    for (const char *magic : {"fLaC", "OggS", "RIFF", "RIFX", "FORM", "Speex   ", asfHeader})
        if (head.startsWith(magic))
            return true;
    return head.mid(4, 4) == "ftyp";
}

// Whether raw audio surely begins at the stream position though it lies inside a tag that ends at
// tagEnd, as ICodecIo::startsAudioInsideTag_E tells it (and *atTagEnd): the stream's codec, or
// without one (raw AAC) ADTS frames that run on across tagEnd. Containers are not looked for: a
// container's reader takes its own start where the tags end, or the file does not load.
bool startsAudioInsideTag_E(IoStream *stream, qint64 tagEnd, qint64 end, const ICodecIo *codec, bool *atTagEnd)
{
    return codec ? codec->startsAudioInsideTag_E(stream, tagEnd, end, atTagEnd)
                 : startsAdtsAudio_E(stream, tagEnd, end, atTagEnd);
}

// The count bytes at offset of the stream: those that lie in the located tag taken from the bytes
// it was located with (a tag is not read twice), the rest read. Bytes that lie whole in one part of
// the tag's are a view into it, not a copy (a cover of the last frame is searched at every save):
// the TagInfo keeps that part while the manager checks, and the callers drop the view before.
QByteArray bytesAt_E(IoStream *stream, const TagInfo &info, qint64 offset, qint64 count)
{
    QByteArray bytes;
    const qint64 tagEnd = info.offset() + info.size();
    if (offset >= info.offset() && offset < tagEnd) {
        const QList<QByteArray> parts = info.dataParts();
        qint64 held = 0;
        for (const QByteArray &part : parts)
            held += part.size();
        if (held == info.size()) {
            const qint64 inTag = std::min(count, tagEnd - offset);
            qint64 viewStart = info.offset();
            for (const QByteArray &part : parts) {
                if (inTag == count && offset >= viewStart && offset + count <= viewStart + part.size())
                    return QByteArray::fromRawData(part.constData() + (offset - viewStart), int(count));
                viewStart += part.size();
            }
            bytes.reserve(int(count));
            qint64 partStart = info.offset();
            for (const QByteArray &part : parts) {
                const qint64 from = std::max(offset, partStart);
                const qint64 to = std::min(offset + inTag, partStart + part.size());
                if (from < to)
                    bytes.append(part.constData() + (from - partStart), int(to - from));
                partStart += part.size();
            }
        }
    }
    if (bytes.size() < count) {
        stream->seek_E(offset + bytes.size());
        bytes += stream->read_E(count - bytes.size());
    }
    return bytes;
}

// Whether the bytes may begin raw audio, before any probe is asked: a frame sync (MPEG, ADTS) or
// the magic of another codec. count bytes are there.
// Each first byte is matched with its own magics only: the search asks this of every byte of the
// last frame's content (a cover), where a loop over all magics cost more than the rest of the check.
bool mayStartAudio(const char *bytes, qint64 count)
{
    // Most bytes are none of the first bytes: one look-up passes them.
    static constexpr auto firstBytes = [] {
        std::array<bool, 256> table{};
        for (const quint8 byte : {quint8(0xFF), quint8('M'), quint8('O'), quint8('T'), quint8('t'), quint8('w')})
            table[byte] = true;
        return table;
    }();
    if (!firstBytes[quint8(bytes[0])])
        return false;
    const auto is = [bytes, count](const char *magic, qint64 length) {
        return count >= length && std::memcmp(bytes, magic, size_t(length)) == 0;
    };
    switch (quint8(bytes[0])) {
    case 0xFF:
        return count >= 2 && quint8(bytes[1]) >= 0xE0;
    case 'M':
        return is("MAC ", 4) || is("MPCK", 4) || is("MP+", 3);
    case 'O':
        return is("OFR ", 4);
    case 'T':
        return is("TTA1", 4);
    case 't':
        return is("tBaK", 4);
    case 'w':
        return is("wvpk", 4);
    default:
        return false;
    }
}

// The first position from from to to whose bytes may start the audio (mayStart, handed the bytes
// there and their count) and where prove (handed the position, the stream standing there) then
// holds; -1 when there is none. The bytes are taken in blocks that overlap by the few that mayStart
// looks at beyond the first, no further than those few behind to (those of the tag from its bytes
// in memory); prove reads what it needs itself, up to end.
template <typename MayStart, typename Prove>
qint64 findProvenStart_E(IoStream *stream, const TagInfo &info, qint64 from, qint64 to, qint64 end, MayStart mayStart,
                         Prove prove)
{
    constexpr qint64 block = 65536;
    constexpr qint64 overlap = 3;
    for (qint64 at = from; at < to; at += block) {
        const qint64 blockEnd = std::min(at + block, to);
        const QByteArray bytes =
            bytesAt_E(stream, info, at, blockEnd - at + std::max<qint64>(0, std::min(overlap, end - blockEnd)));
        const qint64 count = std::min({block, to - at, qint64(bytes.size())});
        const char *data = bytes.constData();
        const qint64 size = bytes.size();
        for (qint64 i = 0; i < count; ++i) {
            if (!mayStart(data + i, size - i))
                continue;
            stream->seek_E(at + i);
            if (prove(at + i))
                return at + i;
        }
    }
    return -1;
}

// Whether the audio begins at position, before end: as the stream's codec tells, or, without one,
// any audio or container this program reads.
bool startsAudioAt_E(IoStream *stream, qint64 position, qint64 end, const ICodecIo *codec)
{
    if (position >= end)
        return false;
    stream->seek_E(position);
    return codec ? codec->startsAudio_E(stream, end) : startsKnownAudio_E(stream, end);
}

// How messages name a tag before the audio.
QString partName(const TagInfo &info)
{
    return info.tagType() == AudioTagType::Id3v2 ? StreamPartName::id3v2Tag() : StreamPartName::apeTag();
}

} // namespace

void moveTagInfoTo(TagInfo *info, qint64 offset)
{
    info->move(offset - info->offset());
}

FreeStreamTagManager::FreeStreamTagManager(IoStream *stream, QObject *parent, bool extentsOnly)
    : QObject(parent)
    , _stream(stream)
    , _extentsOnly(extentsOnly)
{
    // The TagInfos come and go by the dozen, and nothing here watches them.
    ThreadUtil::setReceivesChildEvents(this, false);
    // Locating makes many small reads at both ends of the file: on a file (a save) they go through
    // a view that reads each block once, after the file has handed on the bytes it buffers. A file
    // stream that reads at the position keeps its blocks itself and needs none.
    std::unique_ptr<CachedReadStream> view;
    if (auto *file = qobject_cast<QFileDevice *>(stream->device())) {
        if (!file->flush())
            throw Exception(0x510e203a_msg, {stream->identifier()});
        if (!FileStream::Device::isPositional(file))
            view = std::make_unique<CachedReadStream>(file, stream->name());
    }
    IoStream *reader = view ? view.get() : stream;
    locateLeadingTags(reader);
    locateTrailingTags(reader, leadingTagsEnd());
    // Where locating in vain leaves the stream.
    if (_tagInfos.isEmpty())
        reader->device()->seek(reader->device()->size());
}

void FreeStreamTagManager::locateLeadingTags(IoStream *stream)
{
    try {
        stream->seek_E(0);
    } catch (const Exception &) {
    }
    const qint64 streamSize = stream->device()->size();
    qint64 p = stream->device()->pos();
    const ITagIo *formats[2];
    while (TagInfo *info = locateAt(stream, p, formats, candidatesAt(stream, p, streamSize, true, formats), true,
                                      _extentsOnly)) {
        // A size of 0 would find the same tag again for ever; a size past the end is no tag.
        const qint64 size = info->size();
        if (size <= 0 || p + size > streamSize) {
            delete info;
            break;
        }
        info->setParent(this);
        // Room for the usual few tags of both sides at once.
        if (_tagInfos.isEmpty())
            _tagInfos.reserve(4);
        _tagInfos << info;
        p += size;
    }
}

void FreeStreamTagManager::locateTrailingTags(IoStream *stream, qint64 floor)
{
    const qint64 streamSize = stream->device()->size();
    try {
        stream->seek_E(streamSize);
    } catch (const Exception &) {
    }
    qint64 p = stream->device()->pos();
    const ITagIo *formats[4];
    // Found from the end backwards; listed in stream order.
    QVarLengthArray<TagInfo *, 4> found;
    while (p > floor) {
        TagInfo *info = locateAt(stream, p, formats, candidatesAt(stream, p, streamSize, false, formats), false,
                                 _extentsOnly);
        if (!info)
            break;
        // The scan ends where the leading tags end: in a file that is almost all tags a tag found
        // from the end (an ID3v2.4 footer, an APE footer) may be one already found from the start,
        // and listing it twice would remove its bytes twice.
        const qint64 size = info->size();
        if (size <= 0 || p - size < floor) {
            delete info;
            break;
        }
        info->setParent(this);
        found.append(info);
        p -= size;
    }
    if (found.isEmpty())
        return;
    _tagInfos.reserve(std::max(4, _tagInfos.size() + found.size()));
    for (int i = found.size() - 1; i >= 0; --i)
        _tagInfos << found[i];
}

qint64 FreeStreamTagManager::leadingTagsEnd() const
{
    qint64 end = 0;
    for (const TagInfo *info : _tagInfos)
        if (info->isPrepended())
            end = std::max(end, info->offset() + info->size());
    return end;
}

qint64 FreeStreamTagManager::trailingTagsStart() const
{
    qint64 start = _stream->device()->size();
    for (const TagInfo *info : _tagInfos)
        if (!info->isPrepended())
            start = std::min(start, info->offset());
    return start;
}

void FreeStreamTagManager::checkAudioEndWhole_E(const ICodecIo &codec) const
{
    const qint64 start = leadingTagsEnd();
    const qint64 end = trailingTagsStart();
    if (start >= end)
        return;
    _stream->seek_E(start);
    const ICodecIo::CutBlock cut = codec.cutBlock_E(_stream, end);
    if (cut.offset >= 0)
        throw Exception(0xe2148a4d_msg, {_stream->identifier(), cut.offset, cut.size, cut.offset + cut.size - end});
}

void FreeStreamTagManager::checkAudioStart_E(const ICodecIo *codec, qint64 audioEnd) const
{
    QVarLengthArray<const TagInfo *, 4> leading;
    for (const TagInfo *info : _tagInfos)
        if (info->isPrepended())
            leading.append(info);
    std::sort(leading.begin(), leading.end(), [](const TagInfo *a, const TagInfo *b) { return a->offset() < b->offset(); });
    for (int i = 0; i < leading.size(); ++i) {
        const TagInfo *info = leading.at(i);
        const qint64 tagEnd = info->offset() + info->size();
        // The bytes of the tag that no structure of its own vouches for: an ID3v2 tag's padding
        // behind its last frame; an APE tag's items when no footer stands where its size ends.
        qint64 unprovenStart = tagEnd;
        qint64 unprovenEnd = tagEnd;
        // Where the bytes begin that only sizes vouch for: the last frame's content too, as its size
        // may lie together with the tag's and take the audio's first bytes into the frame.
        qint64 claimedStart = tagEnd;
        // The identifier of an ID3v2 tag's last frame, for the message.
        QString lastFrame;
        if (info->tagType() == AudioTagType::Id3v2) {
            qint64 lastContent = -1;
            const qint64 padding = Id3v2TagIo::paddingOffset(*info, &lastContent, &lastFrame);
            unprovenStart = padding < 0 ? info->bodyOffset() : info->offset() + padding;
            // Locating took a footer only where it stands.
            unprovenEnd = info->bodyOffset() + info->bodySize();
            claimedStart = lastContent < 0 ? unprovenStart : info->offset() + lastContent;
        } else if (!apeFooterEnds_E(*info)) {
            unprovenStart = info->bodyOffset();
            claimedStart = unprovenStart;
        }
        const bool zeros = unprovenStart >= unprovenEnd || zerosBetween_E(*info, unprovenStart, unprovenEnd);
        // Padding other than zeros passes only where the audio, or the next tag, begins right at
        // the tag's end.
        bool proven = zeros || ((i + 1 < leading.size() ? leading.at(i + 1)->offset() == tagEnd
                                                        : startsAudioAt_E(_stream, tagEnd, audioEnd, codec))
                                && unprovenEnd - unprovenStart <= maximumSearchedPadding);
        // And nowhere in the last frame or the padding may the audio surely begin: a size that
        // reaches a later frame of the audio must not take the frames before it for the tag's.
        const qint64 searchEnd = zeros ? unprovenStart : unprovenEnd;
        qint64 start = -1;
        if (proven && claimedStart < searchEnd) {
            start = audioStartInside_E(*info, claimedStart, searchEnd, unprovenStart == tagEnd, audioEnd, codec);
            proven = start < 0;
        }
        // Audio that begins in the last frame's content: that frame is what leaves the start open.
        if (!proven && start >= claimedStart && start < unprovenStart && !lastFrame.isEmpty())
            throw Exception(0x54ead139_msg, {_stream->identifier(), partName(*info), info->offset(), lastFrame});
        if (!proven)
            throw Exception(0x1cef616b_msg, {_stream->identifier(), partName(*info), info->offset(), info->size()});
    }
}

bool FreeStreamTagManager::apeFooterEnds_E(const TagInfo &info) const
{
    const qint64 footer = info.offset() + info.size() - ApeTagHeader::size;
    if (!info.hasFooter() || footer < info.bodyOffset())
        return false;
    _stream->seek_E(footer);
    ApeTagHeader block;
    return ApeTagHeader::parse(_stream->read_E(ApeTagHeader::size), &block) && !(block.flags() & ApeTagHeader::isHeaderFlag)
           && qint64(block.tagSize()) == footer + ApeTagHeader::size - info.bodyOffset();
}

bool FreeStreamTagManager::zerosBetween_E(const TagInfo &info, qint64 from, qint64 to) const
{
    constexpr qint64 block = 65536;
    for (qint64 at = from; at < to; at += block) {
        const QByteArray bytes = bytesAt_E(_stream, info, at, std::min(block, to - at));
        if (bytes.count('\0') != bytes.size())
            return false;
    }
    return true;
}

qint64 FreeStreamTagManager::audioStartInside_E(const TagInfo &info, qint64 from, qint64 to, bool lastFrameEnds,
                                                qint64 audioEnd, const ICodecIo *codec) const
{
    const qint64 tagEnd = info.offset() + info.size();
    // Whether the last frame's own fields explain its content, and whether a stream's first header
    // stands at the tag's end; asked once, where a start is found.
    int explained = -1;
    int streamStart = -1;
    return findProvenStart_E(_stream, info, from, to, audioEnd, mayStartAudio, [&](qint64) {
               bool atTagEnd = false;
               if (!startsAudioInsideTag_E(_stream, tagEnd, audioEnd, codec, &atTagEnd))
                   return false;
               // Frames in the last frame's content that end right where the tag ends, with the audio
               // going on behind it, read alike whichever way the sizes are read. Where that content
               // is what the frame's fields make of it (a picture's image, an object's data, text),
               // a save carries the frame over whole and keeps the audio behind the tag as it is:
               // what every player plays stays, so they do not count.
               if (atTagEnd && lastFrameEnds && info.tagType() == AudioTagType::Id3v2) {
                   if (explained < 0)
                       explained = Id3v2TagIo::lastFrameExplained(info) ? 1 : 0;
                   if (explained)
                       return false;
               }
               // No audio of a stream comes before its first header: where the tag ends on one, the
               // audio begins there, and what looks like audio in the tag (a clip) is not it.
               if (streamStart < 0) {
                   streamStart = 0;
                   if (codec && tagEnd < audioEnd) {
                       _stream->seek_E(tagEnd);
                       streamStart = codec->startsStream_E(_stream, audioEnd) ? 1 : 0;
                   }
               }
               return streamStart == 0;
           });
}

void FreeStreamTagManager::checkAdtsStart_E(qint64 audioEnd) const
{
    const TagInfo *last = nullptr;
    for (const TagInfo *info : _tagInfos)
        if (info->isPrepended() && (!last || info->offset() > last->offset()))
            last = info;
    if (!last)
        return;
    const qint64 start = last->offset() + last->size();
    if (startsAudioAt_E(_stream, start, audioEnd, nullptr))
        return;
    // ADTS frames that begin further on, within the bytes a tag could have left.
    const auto adtsSync = [](const char *bytes, qint64 count) {
        return count >= 2 && quint8(bytes[0]) == 0xFF && (quint8(bytes[1]) & 0xF6) == 0xF0;
    };
    const auto adtsFrames = [&](qint64 position) { return startsAdtsAudio_E(_stream, position, audioEnd); };
    if (findProvenStart_E(_stream, *last, start, std::min(audioEnd, start + maximumSearchedPadding), audioEnd,
                          adtsSync, adtsFrames) >= 0)
        throw Exception(0x1cef616b_msg, {_stream->identifier(), partName(*last), last->offset(), last->size()});
}

void FreeStreamTagManager::checkAudioBoundsKnown_E(const ICodecIo *codec) const
{
    const qint64 start = leadingTagsEnd();
    const qint64 end = trailingTagsStart();
    _stream->seek_E(start);
    const QByteArray head = _stream->device()->peek(4);
    if (head.size() == 4 && head.startsWith("ID3") && head.at(3) >= 2 && head.at(3) <= 4)
        throw Exception(0x4caf34e2_msg, {_stream->identifier(), StreamPartName::id3v2Tag(), start});
    checkAudioStart_E(codec, end);
    if (!codec)
        checkAdtsStart_E(end);
    const qint64 footer = end - ApeTagHeader::size;
    if (footer < start)
        return;
    _stream->seek_E(footer);
    if (_stream->device()->peek(8) == "APETAGEX")
        throw Exception(0x4caf34e2_msg, {_stream->identifier(), StreamPartName::apeTag(), footer});
}

QVarLengthArray<TagInfo *, 4> FreeStreamTagManager::findTagInfos(AudioTagType type, bool prepended) const
{
    QVarLengthArray<TagInfo *, 4> result;
    for (TagInfo *info : _tagInfos)
        if (info->tagType() == type && info->isPrepended() == prepended)
            result.append(info);
    return result;
}

void FreeStreamTagManager::insertTag_E(TagInfo *info)
{
    const qint64 offset = info->offset();
    const QByteArray bytes = info->data();
    const Undo undo = undoOf_E(offset, 0, bytes.size());
    _stream->seek_E(offset);
    _stream->insert_E(bytes);
    keepUndo(undo);
    for (TagInfo *other : std::as_const(_tagInfos))
        if (other->offset() >= offset)
            other->move(bytes.size());
    info->setParent(this);
    _tagInfos << info;
}

void FreeStreamTagManager::replaceTag_E(TagInfo *oldInfo, TagInfo *newInfo)
{
    const int index = _tagInfos.indexOf(oldInfo);
    if (index < 0)
        throw Exception(0x28f88968_msg, {_stream->identifier(), static_cast<int>(oldInfo->tagType())});
    const qint64 offset = oldInfo->offset();
    const qint64 oldSize = oldInfo->size();
    const QByteArray bytes = newInfo->data();
    const Undo undo = undoOf_E(oldInfo, bytes.size());
    // A tag of the same size is written run by run, only where it changed: one run that fails
    // after others were written is taken back with them.
    const bool sameSize = bytes.size() == oldSize;
    if (sameSize)
        keepUndo(undo);
    _stream->seek_E(offset);
    // The undo holds the old bytes as the stream has them: compared with those, not read again.
    if (sameSize && undo.bytes.size() == oldSize)
        writeChangedBytes_E(_stream, bytes, undo.bytes);
    else
        replaceChangedBytes_E(_stream, oldSize, bytes, undo.bytes);
    if (!sameSize)
        keepUndo(undo);
    moveTagInfoTo(newInfo, offset);
    for (TagInfo *other : std::as_const(_tagInfos))
        if (other->offset() > offset)
            other->move(bytes.size() - oldSize);
    newInfo->setParent(this);
    _tagInfos[index] = newInfo;
    delete oldInfo;
}

void FreeStreamTagManager::deleteTag_E(TagInfo *info)
{
    const int index = _tagInfos.indexOf(info);
    if (index < 0)
        throw Exception(0x6e9b1c51_msg, {_stream->identifier(), static_cast<int>(info->tagType())});
    const qint64 offset = info->offset();
    const qint64 size = info->size();
    const Undo undo = undoOf_E(info, 0);
    _stream->seek_E(offset);
    _stream->remove_E(size);
    keepUndo(undo);
    for (TagInfo *other : std::as_const(_tagInfos))
        if (other != info && other->offset() > offset)
            other->move(-size);
    _tagInfos.removeAt(index);
    delete info;
}

void FreeStreamTagManager::ensureCorrectTagOrder_E()
{
    for (int i = 0; i + 1 < _tagInfos.size(); ++i) {
        const qint64 current = _tagInfos.at(i)->offset();
        const qint64 next = _tagInfos.at(i + 1)->offset();
        if (current > next)
            throw Exception(0x65e39e32_msg, {_stream->identifier(), current, next});
    }

    bool startOutOfOrder = false;
    bool endOutOfOrder = false;
    outOfOrderSides(&startOutOfOrder, &endOutOfOrder);
    if (startOutOfOrder)
        reorderFreeStreamTags_E(FreeStreamIo::prependedTagOrder(), true);
    if (endOutOfOrder)
        reorderFreeStreamTags_E(FreeStreamIo::appendedTagOrder(), false);
}

void FreeStreamTagManager::outOfOrderSides(bool *start, bool *end) const
{
    // One walk from the start side to the end side: on each side the first tag of a known type sets
    // the reference place in the side's order; a later tag whose place comes before it is out of
    // order.
    bool prepended = true;
    int reference = -1;
    *start = false;
    *end = false;
    for (const TagInfo *info : std::as_const(_tagInfos)) {
        if (prepended && !info->isPrepended()) {
            prepended = false;
            reference = -1;
        }
        const QList<AudioTagType> &order =
            prepended ? FreeStreamIo::prependedTagOrder() : FreeStreamIo::appendedTagOrder();
        const int place = order.indexOf(info->tagType());
        if (place < 0)
            continue;
        if (reference < 0)
            reference = place;
        else if (place < reference)
            *(prepended ? start : end) = true;
    }
}

void FreeStreamTagManager::reorderFreeStreamTags_E(const QList<AudioTagType> &order, bool prepended)
{
    QList<TagInfo *> side;
    for (TagInfo *info : std::as_const(_tagInfos))
        if (info->isPrepended() == prepended)
            side << info;
    qint64 position = 0;
    qint64 total = 0;
    for (int i = 0; i < side.size(); ++i) {
        position = i == 0 ? side.at(i)->offset() : std::min(position, side.at(i)->offset());
        total += side.at(i)->data().size();
    }
    const Undo undo = undoOf_E(position, total, total);
    _stream->seek_E(position);
    // Every tag of the side is written again, the tags of one type in their old order: the side's
    // tags lie back to back, so writing them all fills exactly the bytes they held. Writing only the
    // first of each type would leave a second tag of a type partly overwritten.
    for (AudioTagType type : order) {
        for (TagInfo *info : std::as_const(side)) {
            if (info->tagType() != type)
                continue;
            moveTagInfoTo(info, position);
            const QByteArray bytes = info->data();
            _stream->write_E(bytes);
            position += bytes.size();
        }
    }
    keepUndo(undo);
    // Keep the list in stream order, as later look-ups take the first tag of a type as the one that
    // comes first in the stream.
    sortInStreamOrder();
}

void FreeStreamTagManager::sortInStreamOrder()
{
    std::stable_sort(_tagInfos.begin(), _tagInfos.end(), [](const TagInfo *a, const TagInfo *b) {
        if (a->isPrepended() != b->isPrepended())
            return a->isPrepended();
        return a->offset() < b->offset();
    });
}

FreeStreamTagManager::Undo FreeStreamTagManager::undoOf_E(qint64 offset, qint64 oldCount, qint64 newCount)
{
    QByteArray old;
    if (oldCount > 0) {
        _stream->seek_E(offset);
        old = _stream->read_E(oldCount);
    }
    return {offset, newCount, old};
}

FreeStreamTagManager::Undo FreeStreamTagManager::undoOf_E(const TagInfo *info, qint64 newCount)
{
    // Every locator keeps the bytes from the tag's offset on, and the edits of this manager keep
    // each listed tag's bytes whole; a TagInfo whose bytes do not fill its size is read instead.
    const QByteArray bytes = info->data();
    if (info->size() > 0 && bytes.size() == info->size())
        return {info->offset(), newCount, bytes};
    return undoOf_E(info->offset(), info->size(), newCount);
}

void FreeStreamTagManager::keepUndo(const Undo &undo)
{
    // A save makes a few edits: room for them at once.
    if (_undo.isEmpty())
        _undo.reserve(4);
    _undo.append(undo);
}

void FreeStreamTagManager::rollBack() noexcept
{
    try {
        while (!_undo.isEmpty()) {
            const Undo undo = _undo.takeLast();
            _stream->seek_E(undo.offset);
            _stream->replace_E(undo.count, undo.bytes);
        }
    } catch (const Exception &) {
        // The exception has logged why; this says what it means for the file.
        _undo.clear();
        Logger::error(0x3c1f6a2e_msg, {_stream->identifier()});
    }
}
