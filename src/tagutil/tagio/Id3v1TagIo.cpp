#include "tagutil/tagio/Id3v1TagIo.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/Settings.h"
#include "coreutil/StringUtil.h"
#include "coreutil/TextCodec.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/DateTimeTagItem.h"
#include "tagutil/IntegerTagItem.h"
#include "tagutil/StringTagItem.h"
#include "tagutil/TagInfo.h"
#include "tagutil/TagItem.h"
#include "tagutil/tagio/Id3v1GenreTable.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Field offsets within the record, and their widths.
constexpr int titleOffset = 3;
constexpr int artistOffset = 33;
constexpr int albumOffset = 63;
constexpr int yearOffset = 93;
constexpr int commentOffset = 97;
constexpr int textWidth = 30;
constexpr int yearWidth = 4;
constexpr int trackMarkerOffset = 125;
constexpr int trackOffset = 126;
constexpr int genreOffset = 127;
constexpr int noGenre = 255;

// A text field: the bytes up to the first zero, decoded with the codec that fits them best, line
// breaks as the stream reads them. Empty after trimming means no item.
QString readTextField(const char *record, int recordSize, int offset, int width, const IoStream *stream)
{
    // Read where it lies in the record, which outlives every use of it here.
    const int available = std::max(0, std::min(width, recordSize - offset));
    const char *field = record + std::min(offset, recordSize);
    const int size = int(std::find(field, field + available, '\0') - field);
    // Most fields are printable ASCII, which the likely codec (UTF-8) takes as Latin-1; an empty
    // field is dropped by every caller. Neither needs an array to ask for the codec.
    if (size == 0)
        return QString();
    const bool plain = std::all_of(field, field + size, [](char c) {
        return (c >= 0x20 && c <= 0x7E) || c == '\t' || c == '\n' || c == '\r';
    });
    const QString text = plain ? QString::fromLatin1(field, size)
                               : TextCodec::likelyCodecOfData(QByteArray::fromRawData(field, size))
                                     ->decode_E(field, size, TextCodec::Drop);
    return StringUtil::convertNewlines(text, stream->readLineBreakType());
}

// Appends an item of the type holding the value. An item of the value class Item takes it through
// set, as its setValue would after the detour through a QVariant; any other through setValue.
template <typename Item, typename Value, typename Set>
void appendItem(AudioTag *tag, TagItemType type, const Value &value, Set set)
{
    TagItem *item = TagItem::create(type, nullptr);
    if (auto *typed = dynamic_cast<Item *>(item)) {
        set(typed, value);
        tag->appendTagItem(item);
    } else if (item && item->setValue(QVariant::fromValue(value))) {
        tag->appendTagItem(item);
    } else {
        delete item;
    }
}

void appendText(AudioTag *tag, TagItemType type, const QString &text)
{
    appendItem<StringTagItem>(tag, type, text, [](StringTagItem *item, const QString &value) { item->setText(value); });
}

const TagItem *firstItem(const AudioTag *tag, TagItemType type)
{
    return tag ? tag->tagItem(type, 0) : nullptr;
}

QString firstText(const AudioTag *tag, TagItemType type, const QString &format = QString())
{
    const TagItem *item = firstItem(tag, type);
    return item ? item->toString(format) : QString();
}

// Puts a text field into the zero-filled record at field, cut to width without splitting a
// character.
void putTextField(char *field, const QString &text, int width, Id3v1TextEncoding encoding)
{
    // Line breaks inside a record are CR LF.
    const QString crlfText = StringUtil::convertNewlines(text, LineBreakType::CrLf);
    // Most texts are ASCII, or ISO 8859-1 where that is chosen: one byte per character then, so
    // the field is the first width characters and zeros.
    const bool known = encoding == Id3v1TextEncoding::Latin1 || encoding == Id3v1TextEncoding::Utf8
                       || encoding == Id3v1TextEncoding::Latin1OrUtf8;
    const ushort oneByteLimit = encoding == Id3v1TextEncoding::Utf8 ? 0x80 : 0x100;
    if (known && std::all_of(crlfText.begin(), crlfText.end(), [oneByteLimit](QChar c) { return c.unicode() < oneByteLimit; })) {
        const int count = std::min(width, int(crlfText.size()));
        const QChar *characters = crlfText.constData();
        for (int i = 0; i < count; ++i)
            field[i] = char(characters[i].unicode());
        return;
    }
    const TextCodec *codec = nullptr;
    switch (encoding) {
    case Id3v1TextEncoding::Latin1:
        codec = TextCodec::latin1;
        break;
    case Id3v1TextEncoding::Utf8:
        codec = TextCodec::utf8;
        break;
    case Id3v1TextEncoding::Latin1OrUtf8:
        codec = TextCodec::latin1->canEncodeString(crlfText) ? TextCodec::latin1 : TextCodec::utf8;
        break;
    }
    if (!codec)
        return;
    const QByteArray bytes = codec->encode_E(crlfText, width, width, false, false, TextCodec::Drop);
    std::copy_n(bytes.constData(), std::min(width, int(bytes.size())), field);
}

// Puts the year of a release date item into the zero-filled field, as its "yyyy" text: four digits
// for a year up to 9999, nothing for none. A date item gives its year without that text.
void putYearField(char *field, const TagItem *item)
{
    if (const auto *date = dynamic_cast<const DateTimeTagItem *>(item)) {
        const int year = date->dateTime().year();
        if (year == -1 || year > 9999)
            return;
        if (year >= 0) {
            for (int i = yearWidth - 1, rest = year; i >= 0; --i, rest /= 10)
                field[i] = char('0' + rest % 10);
            return;
        }
    }
    const QByteArray year = TextCodec::ascii->encode_E(item ? item->toString(QStringLiteral("yyyy")) : QString(),
                                                       yearWidth, yearWidth, false, false, TextCodec::Drop);
    std::copy_n(year.constData(), std::min(yearWidth, int(year.size())), field);
}

// The byte a one-byte decoder read as c: ISO 8859-1, or Windows-1252 for its letters in 0x80-0x9F;
// -1 for none.
int storedByte(QChar c)
{
    if (c.unicode() < 0x100)
        return c.unicode();
    if (!TextCodec::cp1252->canEncodeString(QString(c)))
        return -1;
    return static_cast<uchar>(TextCodec::cp1252->encode_E(QString(c), -1, -1, false, false, TextCodec::Drop).at(0));
}

int utf8Length(const QString &text, int from, int to)
{
    return text.mid(from, to - from).toUtf8().size();
}

// Whether copy is text as an ID3v1 writer stores it (Id3v1TagIo::isTextCopyOf). A walk over both
// texts in UTF-16 units, where each writer's way with a character ISO 8859-1 lacks is one step;
// reached[i][j] marks text position i with copy position j, so each pair is visited once.
bool isStoredForm(const QString &copy, const QString &text)
{
    const int n = text.size();
    const int m = copy.size();
    const int copyUtf8Bytes = utf8Length(copy, 0, m);
    const bool oneBytePerCharacter = std::all_of(copy.begin(), copy.end(), [](QChar c) { return storedByte(c) >= 0; });
    std::vector<char> reached(size_t(n + 1) * size_t(m + 1), 0);
    const auto at = [&](int i, int j) -> char & { return reached[size_t(i) * size_t(m + 1) + size_t(j)]; };
    std::vector<std::pair<int, int>> pending{{0, 0}};
    at(0, 0) = 1;
    const auto step = [&](int i, int j) {
        if (i <= n && j <= m && !at(i, j)) {
            at(i, j) = 1;
            pending.emplace_back(i, j);
        }
    };
    while (!pending.empty()) {
        const auto [i, j] = pending.back();
        pending.pop_back();
        if (i == n) {
            // The whole text, perhaps padded with spaces by the writer.
            if (std::all_of(copy.begin() + j, copy.end(), [](QChar c) { return c == QLatin1Char(' '); }))
                return true;
            continue;
        }
        const QChar c = text.at(i);
        const bool latin1 = c.unicode() < 0x100;
        if (j == m) {
            // The copy ends here. Fine when the rest was dropped or trimmed (spaces and characters
            // ISO 8859-1 lacks), when a zero low byte ended the field, or when the field was full:
            // the next character, perhaps after spaces trimmed away, did not fit.
            if (std::all_of(text.begin() + i, text.end(), [oneBytePerCharacter](QChar r) {
                    return r == QLatin1Char(' ') || (oneBytePerCharacter && r.unicode() >= 0x100);
                }))
                return true;
            if (!latin1 && (c.unicode() & 0xFF) == 0)
                return true;
            int k = i;
            while (k < n && text.at(k) == QLatin1Char(' '))
                ++k;
            for (int cut : {i, k}) {
                const int spaces = cut - i;
                const int next = utf8Length(text, cut, text.at(cut).isHighSurrogate() && cut + 1 < n ? cut + 2 : cut + 1);
                for (int width : {28, 30}) {
                    if (oneBytePerCharacter && m + spaces == width)
                        return true;
                    if (copyUtf8Bytes + spaces <= width && copyUtf8Bytes + spaces + next > width)
                        return true;
                }
            }
            continue;
        }
        const QChar d = copy.at(j);
        if (d == c)
            step(i + 1, j + 1);
        if (latin1)
            continue;
        if (oneBytePerCharacter)
            step(i + 1, j); // dropped
        if (d == QLatin1Char('?')) {
            step(i + 1, j + 1); // one per UTF-16 unit
            if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate())
                step(i + 2, j + 1); // one per character
        }
        if ((c.unicode() & 0xFF) != 0 && storedByte(d) == (c.unicode() & 0xFF))
            step(i + 1, j + 1); // the low byte of the unit
    }
    return false;
}

} // namespace

const QString Id3v1TagIo::textEncodingSetting = QStringLiteral("textEncoding");

Id3v1TagIo::Options Id3v1TagIo::Options::readFromSettings(const QString &group)
{
    Options options;
    options.textEncoding = static_cast<Id3v1TextEncoding>(Settings::intValue(group + QLatin1Char('/') + textEncodingSetting));
    return options;
}

void Id3v1TagIo::Options::writeToSettings(const Options &options, const QString &group)
{
    Settings::setIntValue(group + QLatin1Char('/') + textEncodingSetting, static_cast<int>(options.textEncoding));
}

Id3v1TagIo *Id3v1TagIo::instance()
{
    static Id3v1TagIo *const io = new Id3v1TagIo();
    return io;
}

AudioTagType Id3v1TagIo::tagType() const
{
    return AudioTagType::Id3v1;
}

bool Id3v1TagIo::isPrepended() const
{
    return false;
}

bool Id3v1TagIo::looksLikeText(const QByteArray &record)
{
    if (record.size() != recordSize)
        return false;
    struct Field
    {
        int offset;
        int width;
    };
    // The comment's last two bytes may be the track number of the later revision of the format.
    static const Field fields[] = {{titleOffset, textWidth},
                                   {artistOffset, textWidth},
                                   {albumOffset, textWidth},
                                   {yearOffset, yearWidth},
                                   {commentOffset, trackMarkerOffset - commentOffset}};
    for (const Field &field : fields) {
        for (int i = field.offset; i < field.offset + field.width; ++i) {
            const auto byte = static_cast<unsigned char>(record.at(i));
            if (byte == 0)
                break;
            if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')
                return false;
        }
    }
    return true;
}

bool Id3v1TagIo::isTextCopyOf(const QString &copy, const QString &text, bool joinedValues)
{
    if (copy.isEmpty())
        return false;
    if (isStoredForm(copy, text))
        return true;
    if (!joinedValues)
        return false;
    static const QRegularExpression separator(QStringLiteral("/|; "));
    const int end = text.indexOf(separator);
    return end > 0 && isStoredForm(copy, text.left(end));
}

bool Id3v1TagIo::isCopyOf(const TagItem *item, const TagItem *other)
{
    if (!item || !other || item->type() != other->type())
        return false;
    switch (item->type()) {
    case TagItemType::Title:
    case TagItemType::Artist:
    case TagItemType::Album:
        return isTextCopyOf(item->toString(QString()), other->toString(QString()));
    case TagItemType::Comment:
        return isTextCopyOf(item->toString(QString()), other->toString(QString()), false);
    default:
        return false;
    }
}

TagInfo *Id3v1TagIo::locateTag_E(IoStream *stream, bool atStart, QObject *parent) const
{
    if (atStart)
        return nullptr;
    const qint64 end = stream->device()->pos();
    if (end < recordSize)
        return nullptr;
    const qint64 start = end - recordSize;
    // Three bytes before the record belong to it when they and its marker spell APETAGEX: then the
    // "TAG" is the middle of an APE tag's marker, not an ID3v1 record.
    const qint64 lead = qMin<qint64>(start, 3);
    stream->seek_E(start - lead);
    char bytes[recordSize + 3];
    stream->readBytes_E(bytes, recordSize + lead);
    const char *const at = bytes + lead;
    if (std::memcmp(at, "TAG", 3) != 0)
        return nullptr;
    if (lead == 3 && std::memcmp(bytes, "APETAGEX", 8) == 0)
        return nullptr;
    const QByteArray record(at, recordSize);
    const bool v11 = record.at(trackMarkerOffset) == '\0' && record.at(trackOffset) != '\0';
    auto *info = new TagInfo(parent);
    info->setTagType(static_cast<int>(AudioTagType::Id3v1));
    info->setData(record);
    info->setOffset(start);
    info->setSize(recordSize);
    info->setBodyOffset(start + 3);
    info->setBodySize(recordSize - 3);
    info->setPrepended(false);
    info->setVersion(v11 ? 1 : 0);
    stream->seek_E(end);
    return info;
}

AudioTag *Id3v1TagIo::readTag_E(IoStream *stream, TagInfo *tagInfo, const AudioTaggingOptions *,
                                QObject *parent) const
{
    if (!tagInfo || !tagInfo->value(TagInfo::TagTypeKey).isValid() || tagInfo->tagType() != AudioTagType::Id3v1)
        throw Exception(0x9a2c0bf2_msg, {stream->identifier()});
    // The stream stands behind "TAG"; the record is read whole and taken apart in memory. The tag
    // and its items go when something throws before the tag is complete, and the tag takes the
    // caller's TagInfo only then: a failure leaves the TagInfo with the caller.
    char record[recordSize] = {'T', 'A', 'G'};
    stream->readBytes_E(record + 3, recordSize - 3);
    std::unique_ptr<AudioTag> tag(new AudioTag(nullptr));
    const struct
    {
        TagItemType type;
        int offset;
    } textFields[] = {{TagItemType::Title, titleOffset}, {TagItemType::Artist, artistOffset}, {TagItemType::Album, albumOffset}};
    for (const auto &field : textFields) {
        const QString text = readTextField(record, recordSize, field.offset, textWidth, stream);
        if (!text.trimmed().isEmpty())
            appendText(tag.get(), field.type, text);
    }
    const QString year = TextCodec::ascii->decode_E(record + yearOffset, yearWidth, TextCodec::Drop);
    const PartialDateTime date(year, QStringLiteral("yyyy"));
    if (date.isValid())
        appendItem<DateTimeTagItem>(tag.get(), TagItemType::ReleaseDate, date,
                                    [](DateTimeTagItem *item, const PartialDateTime &value) { item->setDateTime(value); });
    const QString comment = readTextField(record, recordSize, commentOffset, textWidth, stream);
    if (!comment.trimmed().isEmpty())
        appendText(tag.get(), TagItemType::Comment, comment);
    const uchar track = static_cast<uchar>(record[trackOffset]);
    if (record[trackMarkerOffset] == '\0' && track != 0)
        appendItem<IntegerTagItem>(tag.get(), TagItemType::TrackNumber, static_cast<int>(track),
                                   [](IntegerTagItem *item, int value) { item->setIntValue(value); });
    const QString genre = _genreIndexHash().value(static_cast<uchar>(record[genreOffset]));
    if (!genre.isEmpty())
        appendText(tag.get(), TagItemType::Genre, genre);
    tag->setInfo(tagInfo);
    tag->setParent(parent);
    return tag.release();
}

void Id3v1TagIo::writeTag_E(IoStream *stream, const AudioTag *tag, const AudioTaggingOptions *options) const
{
    const AudioTaggingOptions &effective = options ? *options : AudioTaggingOptions::defaultOptions();
    const Id3v1TextEncoding encoding = effective.id3v1.textEncoding;
    const TagItem *trackItem = firstItem(tag, TagItemType::TrackNumber);
    bool trackOk = false;
    const int track = trackItem ? trackItem->value().toInt(&trackOk) : 0;
    const bool v11 = trackOk && track >= 1 && track <= 255;

    // The record is built in place: zeros wherever a field ends early.
    char bytes[genreOffset + 1] = {'T', 'A', 'G'};
    putTextField(bytes + titleOffset, firstText(tag, TagItemType::Title), textWidth, encoding);
    putTextField(bytes + artistOffset, firstText(tag, TagItemType::Artist), textWidth, encoding);
    putTextField(bytes + albumOffset, firstText(tag, TagItemType::Album), textWidth, encoding);
    putYearField(bytes + yearOffset, firstItem(tag, TagItemType::ReleaseDate));
    // With a track number the comment keeps 28 bytes; encoding it to that width keeps a character
    // from being cut in half by the track bytes.
    const int commentWidth = v11 ? textWidth - 2 : textWidth;
    putTextField(bytes + commentOffset, firstText(tag, TagItemType::Comment), commentWidth, encoding);
    if (v11)
        bytes[trackOffset] = static_cast<char>(track);
    bytes[genreOffset] = static_cast<char>(genreIndex(firstText(tag, TagItemType::Genre)));
    stream->write_E(QByteArray::fromRawData(bytes, sizeof bytes));
}

QList<TagItemType> Id3v1TagIo::supportedTags() const
{
    static const QList<TagItemType> types = {TagItemType::Album,       TagItemType::Artist, TagItemType::Comment,
                                             TagItemType::Genre,       TagItemType::ReleaseDate,
                                             TagItemType::Title,       TagItemType::TrackNumber};
    return types;
}

const QHash<int, QString> &Id3v1TagIo::_genreIndexHash()
{
    static const QHash<int, QString> hash = [] {
        QHash<int, QString> result;
        for (int i = 0; i < Id3v1GenreTable::count; ++i)
            result.insert(i, QString::fromLatin1(Id3v1GenreTable::names[i]));
        return result;
    }();
    return hash;
}

const QStringList &Id3v1TagIo::genreList()
{
    static const QStringList list = [] {
        QStringList result = _genreIndexHash().values();
        std::sort(result.begin(), result.end());
        return result;
    }();
    return list;
}

int Id3v1TagIo::genreIndex(const QString &name)
{
    static const QHash<QString, int> indexes = [] {
        QHash<QString, int> result;
        for (int i = 0; i < Id3v1GenreTable::count; ++i) {
            const QString key = StringUtil::indexString(QString::fromLatin1(Id3v1GenreTable::names[i]));
            if (!result.contains(key))
                result.insert(key, i);
        }
        return result;
    }();
    // Most genres are written as the table names them: found without making their index form.
    static const QHash<QString, int> names = [] {
        QHash<QString, int> result;
        for (int i = 0; i < Id3v1GenreTable::count; ++i) {
            const QString name = QString::fromLatin1(Id3v1GenreTable::names[i]);
            result.insert(name, indexes.value(StringUtil::indexString(name)));
        }
        return result;
    }();
    if (name.isEmpty())
        return noGenre;
    if (const auto exact = names.constFind(name); exact != names.constEnd())
        return *exact;
    return indexes.value(StringUtil::indexString(name), noGenre);
}
