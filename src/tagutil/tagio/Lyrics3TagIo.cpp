/*
 * Finds, reads and writes Lyrics3 tags, which are recognised from their end. The locator takes the
 * stream's current position as the end of a possible tag, checks the last nine bytes and works
 * back to the start. The reader begins at the stream's current position, which must already be the
 * start of the body, and turns the fields into tag items. The writer builds the whole tag in
 * memory before one write, because the total size follows the fields.
 */
#include "tagutil/tagio/Lyrics3TagIo.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/ScopeOwner.h"
#include "coreutil/StringUtil.h"
#include "coreutil/TextCodec.h"
#include "coreutil/ThreadUtil.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioTag.h"
#include "tagutil/LocalizedTextTagItem.h"
#include "tagutil/SynchronizedLyricsTagItem.h"
#include "tagutil/TagInfo.h"
#include "tagutil/UnknownStringTagItem.h"
#include "tagutil/tagio/Lyrics3FieldTable.h"
#include "tagutil/tagio/Lyrics3TimedLyrics.h"

#include <QHash>


namespace {

const QByteArray beginMarker = QByteArrayLiteral("LYRICSBEGIN");
const QByteArray version1EndMarker = QByteArrayLiteral("LYRICSEND");
const QByteArray version2EndMarker = QByteArrayLiteral("LYRICS200");
// Both end markers are nine bytes long, so a single read is enough to tell the versions apart.
constexpr int endMarkerSize = 9;
constexpr int tagSizeDigits = 6;
constexpr int fieldSizeDigits = 5;
constexpr int identifierSize = 3;

// The item type of the fields whose text becomes an item, by identifier in lower case.
const QHash<QString, TagItemType> &textFieldTypes()
{
    static const QHash<QString, TagItemType> types = {
#define X(identifier, type) {QStringLiteral(identifier).toLower(), TagItemType::type},
        QUAVERO_LYRICS3_TEXT_FIELDS(X)
#undef X
    };
    return types;
}

// Builds the information both versions share. The object has no parent yet, so it belongs to the
// caller until one is set. bodySize leaves out "LYRICSBEGIN" and the trailer, while the size set
// here covers the whole tag.
TagInfo *newTagInfo(qint64 offset, const QByteArray &data, int bodySize, int version)
{
    auto *info = new TagInfo();
    info->setTagType(int(AudioTagType::Lyrics3));
    info->setPrepended(false);
    info->setData(data);
    info->setOffset(offset);
    info->setSize(data.size());
    info->setBodyOffset(offset + beginMarker.size());
    info->setBodySize(bodySize);
    info->setVersion(version);
    return info;
}

// The version 2 tag that ends with "LYRICS200" at position, or null.
TagInfo *locateVersion2_E(IoStream *stream, qint64 position)
{
    // The six digits before the marker count the bytes from "LYRICSBEGIN" to the last field; a
    // count that cannot even hold "LYRICSBEGIN" or that reaches before the stream is no tag.
    const qint64 trailerSize = tagSizeDigits + endMarkerSize;
    if (position < trailerSize)
        return nullptr;
    stream->seek_E(position - trailerSize);
    const int size = QString::fromLatin1(stream->read_E(tagSizeDigits)).toInt(nullptr, 10);
    // With position 1000 and the digits "000185", the tag starts at 1000 - 185 - 15 = 800, its
    // data is 200 bytes long and its body 185 - 11 = 174. Digits that are no number give 0, which
    // the next check rejects.
    const qint64 start = position - size - trailerSize;
    if (size < beginMarker.size() || start < 0)
        return nullptr;
    stream->seek_E(start);
    if (stream->read_E(beginMarker.size()) != beginMarker)
        return nullptr;
    stream->seek_E(start);
    return newTagInfo(start, stream->read_E(size + trailerSize), size - beginMarker.size(), 2);
}

// The image links of a field value, one per line: link||description||.
void appendCovers(AudioTag *tag, const QString &basePath, const QString &value)
{
    const QStringList lines = value.split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList parts = line.split(QStringLiteral("||"));
        // A line "art\a.jpg||Front||" gives the link "art/a.jpg" and the description "Front"; what
        // follows the last bars is ignored. For a line without bars parts.value(1) is an empty
        // text, where parts.at(1) would be out of range.
        tag->appendTagItem(new ArtworkTagItem(basePath, QString(parts.first()).replace(u'\\', u'/'),
                                              ArtworkTagType::FrontCover, parts.value(1), tag));
    }
}

// Reads fields from the current position up to end. A field is three identifier bytes, five digits
// and the value, so "ETT00005Hello" takes 13 bytes. Even a field of size 0 moves the stream on by
// its eight header bytes.
void readFields_E(IoStream *stream, AudioTag *tag, qint64 end)
{
    while (stream->device()->pos() < end) {
        const QString identifier = QString::fromLatin1(stream->read_E(identifierSize));
        const QByteArray sizeText = stream->read_E(fieldSizeDigits);
        const qint64 afterSize = stream->device()->pos();
        bool ok = false;
        qint64 size = QString::fromLatin1(sizeText).toInt(&ok, 10);
        // A sign is taken as QString::toInt takes it, but a negative count is no size.
        if (!ok || size < 0)
            throw Exception(0x8a77e32e_msg, {stream->identifier(), afterSize});
        // A count that runs past the tag is cut to what is left: 500 with 120 bytes remaining
        // reads 120. The lower bound 0 covers a header that itself crossed end.
        size = std::max<qint64>(0, std::min(size, end - afterSize));
        const QString value = stream->readString_E(nullptr, SizeFieldType::None, int(size), int(size), false, false);
        if (value.trimmed().isEmpty())
            continue;

        const QString key = identifier.toLower();
        const auto textType = textFieldTypes().constFind(key);
        if (textType != textFieldTypes().constEnd()) {
            TagItem *item = TagItem::create(*textType, tag);
            item->setValue(value);
            if (auto *localized = dynamic_cast<LocalizedTextTagItem *>(item))
                localized->setLanguage(QLocale::English);
            tag->appendTagItem(item);
        } else if (key == QLatin1String("lyr")) {
            tag->appendTagItem(Lyrics3TimedLyrics::parse(value, tag));
        } else if (key == QLatin1String("img")) {
            appendCovers(tag, stream->name(), value);
        } else if (key != QLatin1String("ind")) {
            // The identifier keeps the case it was read with, so writeTag_E can store the field
            // again under the same name. "IND" is dropped, because the writer works it out anew
            // from the lyrics.
            tag->appendTagItem(new UnknownLyrics3StringTagItem(identifier, value, tag));
        }
    }
}

} // namespace

Lyrics3TagIo *Lyrics3TagIo::instance()
{
    static Lyrics3TagIo tagIo;
    return &tagIo;
}

AudioTagType Lyrics3TagIo::tagType() const
{
    return AudioTagType::Lyrics3;
}

bool Lyrics3TagIo::isPrepended() const
{
    return false;
}

// Null means that no Lyrics3 tag was found to end at the current position. That position is not
// restored, so the stream has to be moved to the body before readTag_E.
TagInfo *Lyrics3TagIo::locateTag_E(IoStream *stream, bool atStart, QObject *parent) const
{
    const qint64 position = stream->device()->pos();
    if (atStart || position < endMarkerSize)
        return nullptr;
    stream->seek_E(position - endMarkerSize);
    const QByteArray endMarker = stream->read_E(endMarkerSize);

    TagInfo *info = nullptr;
    if (endMarker == version1EndMarker) {
        const int window = int(std::min<qint64>(position, version1SearchSize));
        stream->seek_E(position - window);
        const QByteArray bytes = stream->read_E(window);
        const int begin = bytes.indexOf(beginMarker);
        if (begin < 0)
            return nullptr;
        const QByteArray data = bytes.mid(begin);
        // With position 8000 the window starts at 2880; a marker found 100 bytes into it gives
        // offset 2980, 5020 data bytes and a body of 5020 - 11 - 9 = 5000.
        info = newTagInfo(position - window + begin, data, data.size() - beginMarker.size() - endMarkerSize, 1);
    } else if (endMarker == version2EndMarker) {
        try {
            info = locateVersion2_E(stream, position);
        } catch (const Exception &) {
            // A stream that fails to give the bytes holds no tag here.
        }
        if (!info)
            return nullptr;
    } else {
        return nullptr;
    }
    ThreadUtil::setParentOfOwn(info, parent);
    return info;
}

AudioTag *Lyrics3TagIo::readTag_E(IoStream *stream, TagInfo *tagInfo, const AudioTaggingOptions * /*options*/,
                                  QObject *parent) const
{
    if (!tagInfo || !tagInfo->contains(TagInfo::TagTypeKey) || tagInfo->tagType() != AudioTagType::Lyrics3)
        throw Exception(0xb93ce27b_msg, {stream->identifier()});

    // The tag belongs to this local owner while it is filled, so an exception from the reading
    // below destroys it together with its items.
    ScopeOwner owner;
    auto *tag = new AudioTag(&owner);
    // -1 stands for an unknown body size, which for version 2 means reading up to the end of the
    // stream; a negative stored size counts as 0.
    const qint64 bodySize = tagInfo->contains(TagInfo::BodySizeKey) ? std::max(tagInfo->bodySize(), 0) : -1;
    if (tagInfo->version() == 1) {
        const QString text =
            stream->readString_E(nullptr, SizeFieldType::None, -1, int(bodySize), true, false);
        tag->appendTagItem(Lyrics3TimedLyrics::parse(text, tag));
    } else if (tagInfo->version() == 2) {
        // Never past the stream, whatever the tag information says.
        const qint64 streamSize = stream->device()->size();
        const qint64 position = stream->device()->pos();
        readFields_E(stream, tag, bodySize < 0 ? streamSize : std::min(position + bodySize, streamSize));
    }
    // The tag takes the information over only now, so a failed read leaves it with the caller.
    tag->setInfo(tagInfo);
    // Must come before the return: the local owner would otherwise delete the tag at the end of
    // the scope.
    ThreadUtil::setParentOfOwn(tag, parent);
    return tag;
}

void Lyrics3TagIo::writeTag_E(IoStream *stream, const AudioTag *tag, const AudioTaggingOptions * /*options*/) const
{
    QString lyrics;
    bool timed = false;
    if (const auto *timedLyrics =
            static_cast<const SynchronizedLyricsTagItem *>(tag->tagItem(TagItemType::SynchronizedLyrics, 0))) {
        // Timed lyrics win over plain ones. format puts a stamp before each phrase, so its text is
        // blank just when there are no phrases, and then the plain lyrics are used.
        lyrics = Lyrics3TimedLyrics::format(timedLyrics->phrases());
        timed = !lyrics.trimmed().isEmpty();
    }
    if (!timed) {
        lyrics = tag->tagString(TagItemType::Lyrics, 0);
        if (lyrics.trimmed().isEmpty())
            lyrics.clear();
    }

    QString images;
    for (TagItem *item : tag->tagItems(TagItemType::Artwork)) {
        auto *cover = static_cast<ArtworkTagItem *>(item);
        if (cover->link().isEmpty())
            continue;
        cover->updateLinkedArtwork_E(stream->name());
        images += cover->link() + QStringLiteral("||") + cover->description() + QStringLiteral("||\n");
    }

    QByteArray bytes = beginMarker;
    // The first digit says that there are lyrics, the second that they carry time stamps. The
    // value is never blank, so this field is written even for a tag without lyrics.
    bytes += encodeField_E(QStringLiteral("IND"), lyrics.isEmpty() ? QStringLiteral("000")
                                                  : timed         ? QStringLiteral("110")
                                                                  : QStringLiteral("100"));
    bytes += encodeField_E(QStringLiteral("EAL"), tag->tagString(TagItemType::Album, 0));
    bytes += encodeField_E(QStringLiteral("EAR"), tag->tagString(TagItemType::Artist, 0));
    bytes += encodeField_E(QStringLiteral("INF"), tag->tagString(TagItemType::Comment, 0));
    bytes += encodeField_E(QStringLiteral("AUT"), tag->tagString(TagItemType::Lyricist, 0));
    bytes += encodeField_E(QStringLiteral("LYR"), lyrics);
    bytes += encodeField_E(QStringLiteral("ETT"), tag->tagString(TagItemType::Title, 0));
    bytes += encodeField_E(QStringLiteral("IMG"), images.trimmed());
    for (const TagItem *item : tag->tagItems(TagItemType::UnknownLyrics3String)) {
        const auto *unknown = static_cast<const UnknownStringTagItem *>(item);
        bytes += encodeField_E(unknown->key(), unknown->text());
    }
    // Six digits cannot count more: a larger tag is refused rather than written with a wrong size.
    if (bytes.size() > maximumFieldsSize)
        throw Exception(0xee04dd57_msg, {stream->identifier(), bytes.size()});
    // bytes still starts with "LYRICSBEGIN", so the count includes it as locateVersion2_E expects:
    // 185 bytes are followed by "000185LYRICS200", 200 in all.
    bytes += QByteArray::number(bytes.size()).rightJustified(tagSizeDigits, '0') + version2EndMarker;
    stream->write_E(bytes);
}

QList<TagItemType> Lyrics3TagIo::supportedTags() const
{
    static const QList<TagItemType> types = {
#define X(type) TagItemType::type,
        QUAVERO_LYRICS3_SUPPORTED_TYPES(X)
#undef X
    };
    return types;
}

QByteArray Lyrics3TagIo::encodeField_E(const QString &identifier, const QString &value)
{
    if (value.trimmed().isEmpty())
        return QByteArray();
    // Line breaks are converted before encoding because CR LF adds bytes to the count: "a\nb" is
    // stored as four bytes after "00004".
    const QString text = StringUtil::convertNewlines(value, LineBreakType::CrLf);
    const TextCodec *codec = TextCodec::latin1->canEncodeString(text) ? TextCodec::latin1 : TextCodec::utf8;
    const QByteArray bytes = codec->encode_E(text, -1, maximumFieldSize, false, false, TextCodec::Throw);
    const QByteArray id = TextCodec::latin1->encode_E(identifier, identifierSize, identifierSize, false, false,
                                                      TextCodec::Drop);
    // The count is taken from the encoded and cut bytes, so it fits five digits; rightJustified
    // pads but does not shorten, and a sixth digit would shift everything after it.
    return id + QByteArray::number(bytes.size()).rightJustified(fieldSizeDigits, '0') + bytes;
}
