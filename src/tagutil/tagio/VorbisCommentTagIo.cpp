#include "tagutil/tagio/VorbisCommentTagIo.h"

#include "coreutil/ByteArrayUtil.h"
#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/LocaleUtil.h"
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
#include "tagutil/BooleanTagItem.h"
#include "tagutil/CommentTagItem.h"
#include "tagutil/DateTimeTagItem.h"
#include "tagutil/DiscTocTagItem.h"
#include "tagutil/FloatingPointTagItem.h"
#include "tagutil/IntegerTagItem.h"
#include "tagutil/InvolvedPeopleListTagItem.h"
#include "tagutil/LanguageTagItem.h"
#include "tagutil/ReleaseCountryTagItem.h"
#include "tagutil/ScriptTagItem.h"
#include "tagutil/StringTagItem.h"
#include "tagutil/TagInfo.h"
#include "tagutil/UserDefinedTextTagItem.h"
#include "tagutil/VolumeAdjustmentTagItem.h"
#include "tagutil/streamio/FlacStreamIo.h"
#include "tagutil/tagio/TagFormatOptionTypes.h"
#include "tagutil/tagio/VorbisCommentFields.h"
#include "tagutil/tagio/TagItemText.h"

#include <QBuffer>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// Every length and count field, and the comment count, take this many bytes.
constexpr qint64 fieldSize = 4;

qint64 remainingBytes(IoStream *stream)
{
    return std::max<qint64>(stream->device()->size() - stream->device()->pos(), 0);
}

quint32 readVorbisUInt32_E(IoStream *stream)
{
    // Every comment starts with one: read into place where the bytes are there, else through the
    // reading that reports the short read.
    QIODevice *device = stream->device();
    if (device->size() - device->pos() >= fieldSize) {
        char bytes[fieldSize];
        stream->read_E(bytes, fieldSize);
        return qFromLittleEndian<quint32>(bytes);
    }
    return qFromLittleEndian<quint32>(stream->read_E(fieldSize).constData());
}

void appendVorbisUInt32(QByteArray &bytes, quint32 value)
{
    char field[fieldSize];
    qToLittleEndian(value, field);
    bytes.append(field, fieldSize);
}

// A length from the file is checked against the bytes that are left before the stream moves or
// anything is allocated: a seek behind the end of a writable memory stream would fill it with zeros.
void checkLength_E(IoStream *stream, quint32 length)
{
    const qint64 remaining = remainingBytes(stream);
    if (qint64(length) > remaining)
        throw Exception(0xd9914329_msg, {stream->identifier(), qint64(length), stream->device()->pos(), remaining});
}

// Each announced comment takes at least its length field.
void checkCount_E(IoStream *stream, quint32 count)
{
    const qint64 remaining = remainingBytes(stream);
    if (qint64(count) * fieldSize > remaining)
        throw Exception(0x705355f9_msg, {stream->identifier(), qint64(count), stream->device()->pos(), remaining});
}

void skip_E(IoStream *stream, quint32 length)
{
    checkLength_E(stream, length);
    stream->seek_E(stream->device()->pos() + length);
}

// The length is checked first, so the bytes are all there.
QString readUtf8_E(IoStream *stream, quint32 length)
{
    checkLength_E(stream, length);
    if (length == 0)
        return QString();
    return StringUtil::convertNewlines(
        TextCodec::utf8->decode_E(stream->read_E(qint64(length)), -1, false, TextCodec::Drop),
        stream->readLineBreakType());
}

// Whether the character is ASCII but a carriage return: its byte in the block is its code.
bool vorbisCommentIsPlainAscii(QChar c)
{
    return c.unicode() < 0x80 && c.unicode() != '\r';
}

// Whether the text is all such characters.
bool vorbisCommentIsPlainAscii(const QString &text)
{
    for (const QChar c : text) {
        if (!vorbisCommentIsPlainAscii(c))
            return false;
    }
    return true;
}

// Line breaks go into the block as single line feeds, whatever the stream's own line-break type.
QByteArray encodeComment(const QString &text)
{
    if (vorbisCommentIsPlainAscii(text))
        return text.toLatin1();
    return TextCodec::utf8->encode_E(StringUtil::convertNewlines(text, LineBreakType::Lf), -1, -1, false, false,
                                     TextCodec::Drop);
}

void appendSized(QByteArray &body, const QByteArray &bytes)
{
    appendVorbisUInt32(body, quint32(bytes.size()));
    body.append(bytes);
}

// Appends "name=text" with its size field, encoded as encodeComment encodes it. Plain ASCII, the
// usual case, is narrowed straight into the block while it is checked.
void appendComment(QByteArray &block, const QString &name, const QString &text)
{
    const int start = block.size();
    const int length = name.size() + 1 + text.size();
    block.resize(start + int(fieldSize) + length);
    char *out = block.data() + start + fieldSize;
    const auto narrow = [&out](const QString &part) {
        for (const QChar c : part) {
            if (!vorbisCommentIsPlainAscii(c))
                return false;
            *out++ = char(c.unicode());
        }
        return true;
    };
    if (narrow(name)) {
        *out++ = '=';
        if (narrow(text)) {
            qToLittleEndian(quint32(length), block.data() + start);
            return;
        }
    }
    // Encoded as encodeComment encodes it, in place behind the size field.
    block.resize(start + int(fieldSize));
    TextCodec::utf8->appendEncoded(
        block, StringUtil::convertNewlines(name + QLatin1Char('=') + text, LineBreakType::Lf), false, false);
    qToLittleEndian(quint32(block.size() - start - fieldSize), block.data() + start);
}

// The signed comment count of reading and locating: a count of 2^31 or more reads no comment.
int readCommentCount_E(IoStream *stream)
{
    const auto count = qint32(readVorbisUInt32_E(stream));
    if (count > 0)
        checkCount_E(stream, quint32(count));
    return count;
}

// A comment's length, cut to the bytes that are left.
quint32 readCommentLength_E(IoStream *stream)
{
    const quint32 length = readVorbisUInt32_E(stream);
    return quint32(std::min<qint64>(length, remainingBytes(stream)));
}

// A value that this format cannot hold as its item: the comment is kept as free text instead. The
// reason, where there is one, has been logged already.
[[noreturn]] void keepAsFreeText()
{
    throw Exception(0, {}, false);
}

// The state of one read: the tag being built below a local owner, and the values that several
// comments add to one item.
class CommentReader
{
public:
    CommentReader(IoStream *stream, AudioTag *tag, QObject *owner) : _stream(stream), _tag(tag), _owner(owner) {}

    // A comment as its bytes: a cover, tens of kilobytes of base64, is taken from them as it
    // stands; every other comment is read as its text.
    void read(const QByteArray &comment)
    {
        if (comment.size() < minCoverSize || !readCover(comment))
            read(comment.isEmpty() ? QString()
                                   : StringUtil::convertNewlines(
                                         TextCodec::utf8->decode_E(comment, -1, false, TextCodec::Drop),
                                         _stream->readLineBreakType()));
    }

    // The same for a comment that lies in memory. A comment of ASCII bytes alone, as most are,
    // decodes as Latin-1 does: its name and value are made straight from the bytes on both sides of
    // the first "=", without the whole text between.
    void read(const char *data, int size)
    {
        if (size >= minCoverSize) {
            read(QByteArray::fromRawData(data, size));
            return;
        }
        if (size == 0)
            return;
        const auto *begin = reinterpret_cast<const uchar *>(data);
        if (!std::all_of(begin, begin + size, [](uchar c) { return c < 0x80; })) {
            read(StringUtil::convertNewlines(TextCodec::utf8->decode_E(data, size, TextCodec::Drop),
                                             _stream->readLineBreakType()));
            return;
        }
        const auto *separator = static_cast<const char *>(std::memchr(data, '=', size_t(size)));
        if (!separator)
            return;
        const LineBreakType lineBreaks = _stream->readLineBreakType();
        const int nameSize = int(separator - data);
        readPair(StringUtil::convertNewlines(QString::fromLatin1(data, nameSize), lineBreaks),
                 StringUtil::convertNewlines(QString::fromLatin1(separator + 1, size - nameSize - 1), lineBreaks));
    }

    void read(const QString &comment)
    {
        const int separator = comment.indexOf(QLatin1Char('='));
        if (separator < 0)
            return;
        readPair(comment.left(separator), comment.mid(separator + 1));
    }

    void readPair(const QString &name, const QString &value)
    {
        if (value.trimmed().isEmpty())
            return;
        try {
            convert_E(VorbisCommentFields::readField(StringUtil::indexString(name)), name, value);
        } catch (const Exception &) {
            append(new UserDefinedTextTagItem(value, name, _owner));
        }
    }

    // The items that gather several comments, after the last comment.
    void finish(const QString &vendor)
    {
        if (!_tag->contains(TagItemType::Encoder)) {
            auto *encoder = TagItem::create(TagItemType::Encoder, _owner);
            static_cast<StringTagItem *>(encoder)->setText(vendor);
            append(encoder);
        }
        if (!_performers.isEmpty())
            append(new InvolvedPeopleListTagItem(_performers, _owner));
        if (_volume.trackGain() != 0 || _volume.trackPeak() != 0 || _volume.albumGain() != 0
            || _volume.albumPeak() != 0)
            append(_volume.clone(_owner));
    }

private:
    static constexpr int minCoverSize = 4096;

    // Reads an embedded cover from the bytes of its comment and returns true; returns false for
    // anything the text of the comment must be read for: another field, a name that is not plain
    // ASCII, a value with other bytes than ASCII (so the text is the bytes, and what decoding
    // skips in it is what the text would skip).
    bool readCover(const QByteArray &comment)
    {
        const char *const bytes = comment.constData();
        const int size = comment.size();
        int separator = 0;
        while (separator < size && bytes[separator] != '=') {
            if (bytes[separator] < 0x20 || bytes[separator] > 0x7E)
                return false;
            ++separator;
        }
        if (separator == size)
            return false;
        const QString name = QString::fromLatin1(bytes, separator);
        const VorbisCommentReadField &field = VorbisCommentFields::readField(StringUtil::indexString(name));
        if (field.conversion != VorbisCommentConversion::EmbeddedCover
            && field.conversion != VorbisCommentConversion::PictureBlock)
            return false;
        const char *const value = bytes + separator + 1;
        const int valueSize = size - separator - 1;
        int first = 0;
        for (; first < valueSize; ++first) {
            const auto c = uchar(value[first]);
            if (c >= 0x80)
                return false;
            if (c != ' ' && (c < '\t' || c > '\r'))
                break;
        }
        if (first == valueSize)
            return true; // as a text, the value trims to nothing: no item
        // The rest only needs to be ASCII: eight bytes are looked at together.
        int i = first;
        for (; valueSize - i >= 8; i += 8) {
            quint64 word;
            memcpy(&word, value + i, 8);
            if (word & 0x8080808080808080ull)
                return false;
        }
        for (; i < valueSize; ++i) {
            if (uchar(value[i]) >= 0x80)
                return false;
        }
        try {
            const QByteArray data = ByteArrayUtil::fromBase64(value, valueSize);
            if (field.conversion == VorbisCommentConversion::EmbeddedCover) {
                if (data.isEmpty()) {
                    Logger::warning(0xfa86eb10_msg, {_stream->identifier()});
                    keepAsFreeText();
                }
                append(new ArtworkTagItem(CodedImage(data), ArtworkTagType::FrontCover, QString(), _owner));
            } else {
                MemoryStream block(data, QIODevice::ReadWrite);
                block.setName(_stream->name());
                append(FlacStreamIo::instance()->readPictureBlock_E(&block, _owner));
            }
        } catch (const Exception &) {
            const QString text = StringUtil::convertNewlines(
                TextCodec::utf8->decode_E(QByteArray(value, valueSize), -1, false, TextCodec::Drop),
                _stream->readLineBreakType());
            append(new UserDefinedTextTagItem(text, name, _owner));
        }
        return true;
    }

    void append(TagItem *item) { _tag->appendTagItem(item); }

    template <class T>
    T *create(TagItemType type)
    {
        auto *item = dynamic_cast<T *>(TagItem::create(type, _owner));
        Q_ASSERT(item);
        return item;
    }

    // Appends a locale item, or keeps the comment as free text when the code is unknown: an item
    // for "any language" holds no code and would be lost on the next save.
    void appendLocaleItem(TagItem *item)
    {
        if (item->isEmpty())
            keepAsFreeText();
        append(item);
    }

    void convert_E(const VorbisCommentReadField &field, const QString &name, const QString &value)
    {
        using C = VorbisCommentConversion;
        switch (field.conversion) {
        case C::Text: {
            auto *item = create<StringTagItem>(field.type);
            item->setText(value);
            append(item);
            break;
        }
        case C::FreeText:
            append(new UserDefinedTextTagItem(value, name, _owner));
            break;
        case C::DescribedText: {
            auto *item = create<LocalizedTextTagItem>(field.type);
            item->setText(value);
            item->setLanguage(QLocale::English);
            append(item);
            break;
        }
        case C::Integer: {
            auto *item = create<IntegerTagItem>(field.type);
            item->setIntValue(value.toInt());
            append(item);
            break;
        }
        case C::NumberPair:
            _tag->appendNumberString(value, field.type, field.secondType);
            break;
        case C::Date: {
            // A text that gives no date (or digits the date does not take) stays free text rather
            // than becoming an empty date that the next save drops.
            auto *item = create<DateTimeTagItem>(field.type);
            if (!item->setValue(value.trimmed()))
                keepAsFreeText();
            append(item);
            break;
        }
        case C::Flag: {
            auto *item = create<BooleanTagItem>(field.type);
            item->setBoolValue(value.trimmed() == QLatin1String("1"));
            append(item);
            break;
        }
        case C::Rating: {
            // Ratings of other scales (RATING:WMP=80) are kept as they are, not dropped.
            bool ok = false;
            const int stars = value.trimmed().toInt(&ok);
            if (!ok || stars < 1 || stars > 5)
                keepAsFreeText();
            auto *item = create<FloatingPointTagItem>(field.type);
            item->setDoubleValue((stars - 1) * 0.25);
            append(item);
            break;
        }
        case C::Performer:
            _performers.append(InvolvedPeopleListTagItem::parsePerformer(value));
            break;
        case C::LanguageCode:
            appendLocaleItem(new LanguageTagItem(LocaleUtil::codeToLanguage(value.trimmed()), _owner));
            break;
        case C::CountryCode:
            appendLocaleItem(new ReleaseCountryTagItem(LocaleUtil::codeToCountry(value.trimmed()), _owner));
            break;
        case C::ScriptCode:
            appendLocaleItem(new ScriptTagItem(LocaleUtil::codeToScript(value.trimmed()), _owner));
            break;
        case C::DiscToc:
            try {
                append(DiscTocTagItem::fromTocString_E(value, _owner));
            } catch (const Exception &) {
                Logger::warning(0xb2172a49_msg, {_stream->identifier()});
                throw;
            }
            break;
        case C::EmbeddedCover: {
            const QByteArray bytes = ByteArrayUtil::fromBase64(value);
            if (bytes.isEmpty()) {
                Logger::warning(0xfa86eb10_msg, {_stream->identifier()});
                keepAsFreeText();
            }
            append(new ArtworkTagItem(CodedImage(bytes), ArtworkTagType::FrontCover, QString(), _owner));
            break;
        }
        case C::LinkedCover: {
            QString link = value;
            link.replace(QLatin1Char('\\'), QLatin1Char('/'));
            append(new ArtworkTagItem(_stream->name(), link, ArtworkTagType::FrontCover, QString(), _owner));
            break;
        }
        case C::PictureBlock: {
            MemoryStream block(ByteArrayUtil::fromBase64(value), QIODevice::ReadWrite);
            block.setName(_stream->name());
            append(FlacStreamIo::instance()->readPictureBlock_E(&block, _owner));
            break;
        }
        case C::AlbumGain:
            _volume.setAlbumGain(gainValue(value));
            break;
        case C::AlbumPeak:
            _volume.setAlbumPeak(gainValue(value));
            break;
        case C::TrackGain:
            _volume.setTrackGain(gainValue(value));
            break;
        case C::TrackPeak:
            _volume.setTrackPeak(gainValue(value));
            break;
        }
    }

    // The number before a trailing unit "dB"; 0 for a value that is no number.
    static double gainValue(QString value)
    {
        value = value.trimmed();
        if (value.endsWith(QLatin1String("dB"), Qt::CaseInsensitive))
            value.chop(2);
        return value.trimmed().toDouble();
    }

    IoStream *_stream;
    AudioTag *_tag;
    QObject *_owner;
    QList<InvolvedPeopleListTagItem::InvolvedPerson> _performers;
    VolumeAdjustmentTagItem _volume;
};

// Reads the comment block at the position of a stream in memory from the bytes where they lie,
// without a read per field, and leaves the stream behind the block; returns false without reading
// anything when the stream is not in memory or the block would not read, so that reading it from
// the stream raises what reading raises.
bool readInMemory_E(IoStream *stream, CommentReader &reader)
{
    const auto *buffer = qobject_cast<const QBuffer *>(stream->device());
    if (!buffer || !buffer->isReadable())
        return false;
    const QByteArray &data = buffer->data();
    const qint64 start = buffer->pos();
    if (start < 0 || start > data.size())
        return false;
    const char *const bytes = data.constData() + start;
    const qint64 size = data.size() - start;
    if (!VorbisCommentTagIo::instance()->isReadable(QByteArray::fromRawData(bytes, int(size))))
        return false;
    // The length fields are all there and within the block now.
    qint64 position = 0;
    const auto field = [&] {
        const quint32 value = qFromLittleEndian<quint32>(bytes + position);
        position += fieldSize;
        return value;
    };
    const quint32 vendorLength = field();
    const QString vendor = vendorLength == 0
        ? QString()
        : StringUtil::convertNewlines(TextCodec::utf8->decode_E(QByteArray::fromRawData(bytes + position,
                                                                                         int(vendorLength)),
                                                                -1, false, TextCodec::Drop),
                                      stream->readLineBreakType());
    position += vendorLength;
    const auto count = qint32(field());
    for (qint32 i = 0; i < count; ++i) {
        const quint32 announced = field();
        const qint64 length = std::min<qint64>(announced, size - position);
        reader.read(bytes + position, int(length));
        position += length;
    }
    stream->seek_E(start + position);
    reader.finish(vendor);
    return true;
}

// The text of an item in a comment, by the item text rules.
QString itemText(const TagItem *item)
{
    if (item->dataType() == TagItemDataType::Boolean)
        return item->value().toBool() ? QStringLiteral("1") : QStringLiteral("0");
    switch (item->type()) {
    case TagItemType::DiscToc:
        return static_cast<const DiscTocTagItem *>(item)->toTocString(DiscTocTagItem::HexAllTracks);
    case TagItemType::Rating:
        return QString::number(int(item->value().toDouble() * 4 + 1));
    default:
        return TagItemText::written(item);
    }
}

// The state of one write: the comments gathered so far and what they are written for.
class CommentWriter
{
public:
    CommentWriter(const IoStream *stream, const AudioTag *tag, const AudioTaggingOptions &options)
        : _stream(stream), _tag(tag), _options(options)
    {
    }

    // The block so far: the comments are appended to it, each with its size field, as they are
    // encoded, and counted.
    QByteArray encoded;
    quint32 count = 0;

    void appendGroup_E(const VorbisCommentWriteField &field, const QList<TagItem *> &items)
    {
        const QStringList names = VorbisCommentFields::fieldNames(field);
        using F = VorbisCommentValueForm;
        switch (field.form) {
        case F::ItemText:
            for (const QString &name : names)
                appendComments(name, items);
            break;
        case F::Artists:
            appendArtists(names.at(0), names.at(1), items);
            break;
        case F::Covers:
            for (TagItem *item : items)
                appendCover(static_cast<ArtworkTagItem *>(item));
            break;
        case F::Performers:
            appendPerformers(names.at(0), items);
            break;
        case F::Described:
            for (const TagItem *item : items)
                appendDescribed(static_cast<const DescribedTextTagItem *>(item));
            break;
        case F::ReplayGain:
            for (const TagItem *item : items)
                appendReplayGain(names, static_cast<const VolumeAdjustmentTagItem *>(item));
            break;
        }
    }

private:
    void add(const QString &comment)
    {
        appendSized(encoded, encodeComment(comment));
        ++count;
    }

    void appendComments(const QString &fieldName, const QList<TagItem *> &items)
    {
        count += quint32(VorbisCommentTagIo::appendComments(encoded, fieldName, items));
    }

    void appendArtists(const QString &artistName, const QString &artistsName, const QList<TagItem *> &group)
    {
        QList<TagItem *> artists = _tag->tagItems(TagItemType::Artist);
        // When one artist text holds all the others it goes first and is written under ARTIST only;
        // the option leaves the single artists to ARTISTS then. Without such a text every artist
        // stays under ARTIST, where other readers look.
        const bool combined = AudioTag::reorderMultipleArtistTagItems(artists);
        const bool combinedOnly = _options.multipleArtistsInExtraFieldOnly && combined;
        appendComments(artistName, combinedOnly ? artists.mid(0, 1) : group);
        if (combined)
            artists.removeFirst();
        appendComments(artistsName, artists);
    }

    // The name and the base64 of the bytes, made in place in the block.
    void appendCoverComment(const QByteArray &name, const QByteArray &bytes)
    {
        const int start = encoded.size();
        const int length = name.size() + (bytes.size() + 2) / 3 * 4;
        encoded.reserve(start + int(fieldSize) + length);
        appendVorbisUInt32(encoded, 0);
        encoded.append(name);
        ByteArrayUtil::appendBase64Ascii(encoded, bytes);
        qToLittleEndian(quint32(encoded.size() - start - fieldSize), encoded.data() + start);
        ++count;
    }

    // Each cover on its own: one that cannot be written leaves the others in.
    void appendCover(ArtworkTagItem *item)
    {
        try {
            switch (VorbisCommentCoverArtType(_options.vorbisComment.coverArtType)) {
            case VorbisCommentCoverArtType::MetadataBlockPicture: {
                MemoryStream block(QByteArray(), QIODevice::ReadWrite);
                block.setName(_stream->name());
                FlacStreamIo::instance()->writePictureBlock_E(&block, item);
                // Tens of kilobytes of base64, which needs no text encoding.
                appendCoverComment(QByteArrayLiteral("METADATA_BLOCK_PICTURE="), block.data_E());
                break;
            }
            case VorbisCommentCoverArtType::CoverArt:
                if (!item->link().isEmpty()) {
                    try {
                        item->updateLinkedArtwork_E(_stream->name());
                    } catch (const Exception &) {
                        // The link stays valid for the file that holds it.
                    }
                    add(QStringLiteral("COVERARTFILE=") + item->link());
                } else if (!item->image().isEmpty()) {
                    add(QStringLiteral("COVERARTMIME=") + item->mimeType());
                    appendCoverComment(QByteArrayLiteral("COVERART="), item->image().data());
                }
                break;
            case VorbisCommentCoverArtType::None:
            default:
                break;
            }
        } catch (const Exception &) {
            // Logged where it was raised; the next cover follows.
        }
    }

    void appendPerformers(const QString &fieldName, const QList<TagItem *> &items)
    {
        for (const TagItem *item : items) {
            for (const auto &person : static_cast<const InvolvedPeopleListTagItem *>(item)->people()) {
                if (!person.musicianCredit)
                    continue;
                // A person without role is written without the empty parentheses.
                add(person.role.isEmpty() ? QStringLiteral("%1=%2").arg(fieldName, person.name)
                                          : QStringLiteral("%1=%2 (%3)").arg(fieldName, person.name, person.role));
            }
        }
    }

    // A user defined text or link under its description, which becomes a legal field name first.
    void appendDescribed(const DescribedTextTagItem *item)
    {
        if (item->description().isEmpty())
            return;
        const QString name = VorbisCommentTagIo::legalFieldName(item->description());
        if (name.isEmpty()) {
            Logger::warning(0xb00468d5_msg, {item->description(), _stream->identifier()});
            return;
        }
        if (name != item->description())
            Logger::warning(0x61ea218e_msg, {item->description(), name, _stream->identifier()});
        add(name + QLatin1Char('=') + item->toString(QString()));
    }

    void appendReplayGain(const QStringList &names, const VolumeAdjustmentTagItem *item)
    {
        const QStringList values = TagItemText::replayGain(item);
        for (int i = 0; i < values.size(); ++i) {
            if (!values.at(i).isEmpty())
                add(names.at(i) + QLatin1Char('=') + values.at(i));
        }
    }

    const IoStream *_stream;
    const AudioTag *_tag;
    const AudioTaggingOptions &_options;
};

} // namespace

VorbisCommentTagIo *VorbisCommentTagIo::instance()
{
    static VorbisCommentTagIo object;
    return &object;
}

AudioTagType VorbisCommentTagIo::tagType() const
{
    return AudioTagType::VorbisComment;
}

bool VorbisCommentTagIo::isPrepended() const
{
    return false;
}

TagInfo *VorbisCommentTagIo::locateTag_E(IoStream *stream, bool atStart, QObject *parent) const
{
    const qint64 start = stream->device()->pos();
    ScopeOwner owner;
    auto *info = new TagInfo(&owner);
    info->setTagType(int(AudioTagType::VorbisComment));
    info->setOffset(start);
    info->setPrepended(atStart);
    try {
        skip_E(stream, readVorbisUInt32_E(stream));
        const qint64 bodyOffset = stream->device()->pos();
        info->setBodyOffset(bodyOffset);
        const int count = readCommentCount_E(stream);
        for (int i = 0; i < count; ++i)
            skip_E(stream, readCommentLength_E(stream));
        const qint64 end = stream->device()->pos();
        info->setSize(int(end - start));
        info->setBodySize(int(end - bodyOffset));
        stream->seek_E(start);
        info->setData(stream->read_E(end - start));
        stream->seek_E(start);
    } catch (const Exception &) {
        try {
            stream->seek_E(start);
        } catch (const Exception &) {
        }
        return nullptr;
    }
    ThreadUtil::setParentOfOwn(info, parent);
    return info;
}

AudioTag *VorbisCommentTagIo::readTag_E(IoStream *stream, TagInfo *tagInfo, const AudioTaggingOptions *,
                                        QObject *parent) const
{
    ScopeOwner owner;
    auto *tag = new AudioTag(&owner);
    CommentReader reader(stream, tag, &owner);
    if (!readInMemory_E(stream, reader)) {
        const QString vendor = readUtf8_E(stream, readVorbisUInt32_E(stream));
        const int count = readCommentCount_E(stream);
        for (int i = 0; i < count; ++i) {
            const quint32 length = readCommentLength_E(stream);
            checkLength_E(stream, length);
            reader.read(length == 0 ? QByteArray() : stream->read_E(qint64(length)));
        }
        reader.finish(vendor);
    }
    // The tag takes the TagInfo only now: when reading fails the caller still owns it.
    tag->setInfo(tagInfo);
    ThreadUtil::setParentOfOwn(tag, parent);
    return tag;
}

void VorbisCommentTagIo::writeTag_E(IoStream *stream, const AudioTag *tag, const AudioTaggingOptions *options) const
{
    stream->write_E(encodeTag_E(stream, tag, options));
}

QByteArray VorbisCommentTagIo::encodeTag_E(const IoStream *stream, const AudioTag *tag,
                                           const AudioTaggingOptions *options) const
{
    const AudioTaggingOptions &effective = options ? *options : AudioTaggingOptions::defaultOptions();

    CommentWriter writer(stream, tag, effective);
    // The block is made in memory in room for the usual comments: the vendor, the count (set at
    // the end) and the comments as they are made.
    const QByteArray vendor = encodeComment(effective.vorbisComment.vendorString);
    writer.encoded.reserve(int(2 * fieldSize) + vendor.size() + 1024);
    appendSized(writer.encoded, vendor);
    const int countOffset = writer.encoded.size();
    appendVorbisUInt32(writer.encoded, 0);
    const auto groups = tag->tagItemGroups();
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const VorbisCommentWriteField *field = VorbisCommentFields::writeField(it.key());
        if (!field)
            continue;
        try {
            writer.appendGroup_E(*field, it.value());
        } catch (const Exception &) {
            // Logged where it was raised; the comments of this group made so far stay.
        }
    }
    qToLittleEndian(writer.count, writer.encoded.data() + countOffset);
    if (effective.vorbisComment.framingBit)
        writer.encoded.append(char(1));
    return writer.encoded;
}

QList<TagItemType> VorbisCommentTagIo::supportedTags() const
{
    return VorbisCommentFields::supportedTags();
}

int VorbisCommentTagIo::vorbisCommentSize_E(IoStream *stream, const Options *options) const
{
    const qint64 start = stream->device()->pos();
    skip_E(stream, readVorbisUInt32_E(stream));
    const quint32 count = readVorbisUInt32_E(stream);
    checkCount_E(stream, count);
    for (quint32 i = 0; i < count; ++i)
        skip_E(stream, readVorbisUInt32_E(stream));
    // A framing byte that the stream does not hold is not counted: the block ends with the stream.
    const bool framing = options ? options->framingBit : Options().framingBit;
    if (framing && remainingBytes(stream) > 0)
        stream->seek_E(stream->device()->pos() + 1);
    return int(stream->device()->pos() - start);
}

QString VorbisCommentTagIo::readVendorString_E(IoStream *stream) const
{
    return readUtf8_E(stream, readVorbisUInt32_E(stream));
}

bool VorbisCommentTagIo::isReadable(const QByteArray &block, QString *vendorString, int *size) const
{
    // The steps of readTag_E that can throw, in its order: a length field cut short, the vendor
    // string within the bytes left, the count within them, and a length field for every comment
    // (each length is cut to what is left, which never throws).
    const char *bytes = block.constData();
    const qint64 held = block.size();
    qint64 position = 0;
    const auto readField = [&](quint32 *value) {
        if (held - position < fieldSize)
            return false;
        *value = qFromLittleEndian<quint32>(bytes + position);
        position += fieldSize;
        return true;
    };
    quint32 vendorLength = 0;
    if (!readField(&vendorLength) || qint64(vendorLength) > held - position)
        return false;
    const qint64 vendorStart = position;
    position += vendorLength;
    quint32 count = 0;
    if (!readField(&count))
        return false;
    if (qint32(count) > 0 && qint64(count) * fieldSize > held - position)
        return false;
    for (qint32 i = 0; i < qint32(count); ++i) {
        quint32 length = 0;
        if (!readField(&length))
            return false;
        position += std::min<qint64>(length, held - position);
    }
    if (size)
        *size = int(position);
    if (vendorString) {
        *vendorString = vendorLength == 0
            ? QString()
            : StringUtil::convertNewlines(TextCodec::utf8->decode_E(block.mid(int(vendorStart), int(vendorLength)), -1,
                                                                    false, TextCodec::Drop),
                                          LineBreakType::Lf);
    }
    return true;
}

int VorbisCommentTagIo::appendComments(QByteArray &block, const QString &fieldName, const QList<TagItem *> &items)
{
    int count = 0;
    for (const TagItem *item : items) {
        const QString text = itemText(item).trimmed();
        if (text.isEmpty())
            continue;
        appendComment(block, fieldName, text);
        ++count;
    }
    return count;
}

QString VorbisCommentTagIo::legalFieldName(const QString &name)
{
    // Accented letters keep their base letter: decomposed, the accent is a mark of its own.
    QString result;
    for (const QChar c : name.normalized(QString::NormalizationForm_KD)) {
        if (c.unicode() >= 0x20 && c.unicode() <= 0x7D && c != QLatin1Char('='))
            result.append(c);
    }
    return result;
}
