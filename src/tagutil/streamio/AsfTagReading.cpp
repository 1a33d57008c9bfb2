/*
 * Converts one ASF attribute into tag items and appends them to an AudioTag. The entry function
 * joins image bytes held apart from the value unless the attribute is a picture, then a
 * short-lived reader picks text, bytes or number reading by the data type. These three look the
 * attribute name up in a table of their own, and the conversion of the row found decides which
 * items are built. The items gather in a list and move to the tag after the conversion has
 * succeeded; if it throws an Exception they are dropped and the attribute is kept as an unknown
 * item.
 */
#include "tagutil/streamio/AsfTagReading.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/LocaleUtil.h"
#include "coreutil/Logger.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/StringUtil.h"
#include "coreutil/TextCodec.h"
#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioTag.h"
#include "tagutil/BooleanTagItem.h"
#include "tagutil/DateTimeTagItem.h"
#include "tagutil/DiscTocTagItem.h"
#include "tagutil/FloatingPointTagItem.h"
#include "tagutil/IntegerTagItem.h"
#include "tagutil/LanguageTagItem.h"
#include "tagutil/LocalizedTextTagItem.h"
#include "tagutil/ReleaseCountryTagItem.h"
#include "tagutil/ScriptTagItem.h"
#include "tagutil/StringTagItem.h"
#include "tagutil/SynchronizedLyricsTagItem.h"
#include "tagutil/UnknownAsfDataTagItem.h"
#include "tagutil/UnknownAsfStringTagItem.h"
#include "tagutil/UserDefinedLinkTagItem.h"
#include "tagutil/UserDefinedTextTagItem.h"
#include "tagutil/streamio/AsfAttribute.h"
#include "tagutil/streamio/AsfTables.h"
#include "tagutil/tagio/Id3v2TagIo.h"

#include <QHash>
#include <QtEndian>

#include <algorithm>

namespace {

// The rows of a reading table by key, built once.
template <class Conversion, std::size_t N>
QHash<QString, const AsfReadAttribute<Conversion> *> asfReadingIndex(const std::array<AsfReadAttribute<Conversion>, N> &rows)
{
    // One row can serve several names, separated by single spaces in its keys, and each name gets
    // an entry for that row. A name listed twice ends up with the later row, since insert
    // replaces. The hash stores addresses of the elements of rows, so that array has to outlive
    // the index.
    QHash<QString, const AsfReadAttribute<Conversion> *> index;
    for (const auto &row : rows) {
        for (const QString &key : QString::fromLatin1(row.keys).split(QLatin1Char(' ')))
            index.insert(key, &row);
    }
    return index;
}

// Gives null for a name without a row, which readText_E takes as an unknown attribute. The key
// must already have gone through StringUtil::indexString, as _key has, because the lookup compares
// it with the table's keys as they stand.
const AsfReadAttribute<AsfTextConversion> *asfReadingTextRow(const QString &key)
{
    static const auto index = asfReadingIndex(asfTextAttributes());
    return index.value(key);
}

// Byte attributes have their own table, so a name known as text can still be unknown here.
const AsfReadAttribute<AsfBytesConversion> *asfReadingBytesRow(const QString &key)
{
    static const auto index = asfReadingIndex(asfBytesAttributes());
    return index.value(key);
}

const AsfReadAttribute<AsfNumberConversion> *asfReadingNumberRow(const QString &key)
{
    static const auto index = asfReadingIndex(asfNumberAttributes());
    return index.value(key);
}

// A value that does not become its item: the attribute is kept as an unknown item instead. The
// reason, where there is one, has been logged already.
[[noreturn]] void asfReadingFallback()
{
    // Call this only below readText_E or readOrKeepData_E: their catch blocks turn the throw into
    // an unknown item.
    throw Exception(0, {}, false);
}

// UTF-16LE text up to the first zero code unit or the end of the value; the position ends after
// the zero code unit.
QString asfReadingText_E(IoStream *value)
{
    // Because the stream moves on, fields that follow each other are read by repeated calls in
    // their stored order.
    return value->readString_E(TextCodec::utf16Le, SizeFieldType::None, -1, -1, true, false);
}

// The text of a whole value, read as the stream above reads it from the value's start: a stream
// made for each text attribute cost more than the text.
QString asfReadingText_E(const QByteArray &value)
{
    // Without a zero code unit the whole value is text.
    int size = value.size();
    // Steps by whole code units, so only an aligned pair of zero bytes ends the text. The bytes 41
    // 00 00 01 are the units 0x0041 and 0x0100: the two zeros in the middle belong to different
    // units and do not count.
    for (int offset = 0; offset + 2 <= value.size(); offset += 2) {
        if (value.at(offset) == '\0' && value.at(offset + 1) == '\0') {
            size = offset;
            break;
        }
    }
    // fromRawData wraps the bytes without copying them; that holds because value outlives the
    // decoding.
    const QString text =
        TextCodec::utf16Le->decode_E(QByteArray::fromRawData(value.constData(), size), -1, false, TextCodec::Drop);
    return StringUtil::convertNewlines(text, LineBreakType::Lf);
}

// Reads one attribute into items below a local owner; only a whole result reaches the tag.
class AsfAttributeReader
{
public:
    // Keeps a reference to the attribute, which therefore has to live until read_E has returned.
    AsfAttributeReader(IoStream *stream, const AsfAttribute &attribute, AudioTag *tag)
        : _stream(stream), _attribute(attribute), _tag(tag), _key(StringUtil::indexString(attribute.name))
    {
    }

    void read_E()
    {
        // Text goes without readOrKeepData_E because it has a better fallback of its own: once
        // decoded, it is kept as a string rather than as bytes.
        switch (AsfAttributeDataType(_attribute.dataType)) {
        case AsfAttributeDataType::UnicodeString:
            readText_E();
            break;
        case AsfAttributeDataType::ByteArray:
            // Leaves before the fallback is in place, so an empty value is not kept as an unknown
            // item either.
            if (_attribute.value.isEmpty())
                return;
            readOrKeepData_E([this] { readBytes_E(); });
            break;
        case AsfAttributeDataType::Bool:
        case AsfAttributeDataType::DWord:
        case AsfAttributeDataType::QWord:
        case AsfAttributeDataType::Word:
            readOrKeepData_E([this] { readNumber_E(); });
            break;
        // A data type without a case is kept raw together with its type number.
        default:
            appendUnknownData();
            break;
        }
    }

private:
    // The type passed in must be one for which TagItem::create makes a T. With any other the cast
    // gives null, and only the assertion checks that.
    template <class T>
    T *create(TagItemType type)
    {
        auto *item = dynamic_cast<T *>(TagItem::create(type, &_owner));
        Q_ASSERT(item);
        return item;
    }

    // Call this once the item is complete. An item that was created but not yet kept when a read
    // throws is left to _owner.
    void keep(TagItem *item) { _items.append(item); }

    // Moves the items made for the attribute into the tag.
    void commit()
    {
        for (TagItem *item : qAsConst(_items))
            _tag->appendTagItem(item);
        // The tag holds the items from here on; emptying the list keeps a later discard from
        // deleting them.
        _items.clear();
    }

    // Drops whatever was made for the attribute.
    void discard()
    {
        qDeleteAll(_items);
        _items.clear();
    }

    void appendUnknownData()
    {
        // The value may be a view into the bytes of its object: the item keeps a copy.
        QByteArray value(_attribute.value.constData(), _attribute.value.size());
        // Image bytes held apart come after the other fields, so appending them restores the value
        // in full.
        value.append(_attribute.image);
        _tag->appendTagItem(new UnknownAsfDataTagItem(_attribute.name, value, _attribute.dataType,
                                                      _attribute.languageIndex, _attribute.streamNumber));
    }

    // Holds the decoded text only, so whatever followed the first zero code unit of the value is
    // not part of the item.
    void appendUnknownString(const QString &text)
    {
        _tag->appendTagItem(new UnknownAsfStringTagItem(_attribute.name, text, _attribute.languageIndex,
                                                        _attribute.streamNumber));
    }

    // All or nothing: either every item of the attribute is committed or the raw value is kept. A
    // read that returns without keeping an item also counts as success, and the attribute then
    // leaves no trace in the tag, as with Drop rows.
    template <class Read>
    void readOrKeepData_E(Read read)
    {
        try {
            read();
            commit();
        } catch (const Exception &) {
            discard();
            appendUnknownData();
        }
    }

    // Falls back in two stages: a value that cannot be decoded is kept as bytes, while one that
    // decodes but has no row or fails its conversion is kept as text.
    void readText_E()
    {
        QString text;
        try {
            text = asfReadingText_E(_attribute.value);
        } catch (const Exception &) {
            appendUnknownData();
            return;
        }
        // Trimming serves this test alone; a text that passes goes on with its outer spaces.
        if (text.trimmed().isEmpty())
            return;
        const AsfReadAttribute<AsfTextConversion> *row = asfReadingTextRow(_key);
        if (!row) {
            appendUnknownString(text);
            return;
        }
        try {
            convertText_E(*row, text);
            commit();
        } catch (const Exception &) {
            discard();
            appendUnknownString(text);
        }
    }

    // Each case either keeps finished items or throws; the caller commits or discards them.
    void convertText_E(const AsfReadAttribute<AsfTextConversion> &row, const QString &text)
    {
        using C = AsfTextConversion;
        switch (row.conversion) {
        case C::Text: {
            auto *item = create<StringTagItem>(row.type);
            item->setText(text);
            keep(item);
            break;
        }
        case C::LocalizedText: {
            auto *item = create<LocalizedTextTagItem>(row.type);
            item->setText(text);
            // The attribute's language index is not consulted here: a known text gets an empty
            // description and English.
            item->setDescription(QString());
            item->setLanguage(QLocale::English);
            keep(item);
            break;
        }
        // IntegerPlusOne is for numbers counted from zero in the attribute: the text "4" becomes
        // 5, where Integer leaves it at 4.
        case C::Integer:
        case C::IntegerPlusOne: {
            auto *item = create<IntegerTagItem>(row.type);
            item->setIntValue(text.toInt() + (row.conversion == C::IntegerPlusOne ? 1 : 0));
            keep(item);
            break;
        }
        // An unknown code would make an item that holds nothing: the text is kept instead.
        case C::Country: {
            const QLocale::Country country = LocaleUtil::codeToCountry(text.trimmed());
            if (country == QLocale::AnyCountry)
                asfReadingFallback();
            keep(new ReleaseCountryTagItem(country, &_owner));
            break;
        }
        case C::Language: {
            const QLocale::Language language = LocaleUtil::codeToLanguage(text.trimmed());
            if (language == QLocale::AnyLanguage)
                asfReadingFallback();
            keep(new LanguageTagItem(language, &_owner));
            break;
        }
        case C::Script: {
            const QLocale::Script script = LocaleUtil::codeToScript(text.trimmed());
            if (script == QLocale::AnyScript)
                asfReadingFallback();
            keep(new ScriptTagItem(script, &_owner));
            break;
        }
        // One text can name several genres, and each becomes an item of its own.
        case C::Genre:
            for (const QString &genre : Id3v2TagIo::instance()->parseGenre(text)) {
                auto *item = create<StringTagItem>(row.type);
                item->setText(genre);
                keep(item);
            }
            break;
        case C::DiscToc:
            try {
                keep(DiscTocTagItem::fromTocString_E(text, &_owner));
            } catch (const Exception &) {
                // Logs here, where the kind of failure is known, then rethrows so that readText_E
                // keeps the text.
                Logger::warning(0xe3b919ca_msg, {_stream->identifier()});
                throw;
            }
            break;
        case C::Date: {
            const PartialDateTime date(text.trimmed(), QStringLiteral("yyyy-MM-ddThh:mm:ss:zzz"));
            // A text that gives no date is kept rather than lost on the next save.
            if (!date.isValid())
                asfReadingFallback();
            auto *item = create<DateTimeTagItem>(row.type);
            item->setDateTime(date);
            keep(item);
            break;
        }
        case C::Explicit: {
            auto *item = create<BooleanTagItem>(row.type);
            // The word may stand anywhere in the text. A text without it still makes an item, set
            // to false.
            item->setBoolValue(StringUtil::indexString(text).contains(QLatin1String("explicit")));
            keep(item);
            break;
        }
        case C::NumberPair: {
            // Parsed into a scratch tag first, so that only a text with a number leaves the
            // attribute; any other is kept rather than lost on the next save.
            AudioTag pair;
            pair.appendNumberString(text, row.type, row.secondType);
            const QList<TagItem *> items = pair.tagItems();
            if (items.isEmpty())
                asfReadingFallback();
            // The parsed items belong to the scratch tag, which ends with this block, so clones
            // are kept in their place.
            for (const TagItem *item : items)
                keep(item->clone(&_owner));
            break;
        }
        }
    }

    // The cases that use the value stream read its fields strictly in order, so a field of no
    // interest still has to be read to reach the next one. BannerImage and DiscToc take the
    // attribute's bytes directly.
    void readBytes_E()
    {
        const AsfReadAttribute<AsfBytesConversion> *row = asfReadingBytesRow(_key);
        if (!row)
            asfReadingFallback();
        MemoryStream value(_attribute.value, QIODevice::ReadOnly);
        value.setName(_stream->name());
        using C = AsfBytesConversion;
        switch (row->conversion) {
        case C::BannerImage: {
            // Makes a deep copy, since the value may be a view into bytes that the image outlives.
            const CodedImage image(QByteArray(_attribute.value.constData(), _attribute.value.size()));
            if (image.isEmpty()) {
                Logger::warning(0x057cd3b1_msg, {_stream->identifier()});
                asfReadingFallback();
            }
            keep(new ArtworkTagItem(image, ArtworkTagType::Media, QString(), &_owner));
            break;
        }
        case C::SynchronizedLyrics: {
            value.readByte_E(); // time stamp format: always milliseconds here
            // The cast to quint8 keeps codes above 127 from turning negative.
            const auto contentType = SynchronizedLyricsType(quint8(value.readByte_E()));
            value.read_E(4); // the length of what follows
            auto *item = new SynchronizedLyricsTagItem(&_owner);
            item->setContentType(contentType);
            item->setDescription(asfReadingText_E(&value));
            QList<SynchronizedLyricsTextPhrase> phrases;
            // The phrases run to the end of the value, whatever the length field said. Each is a
            // zero-terminated text followed by a four-byte little-endian time: E8 03 00 00 is 1000
            // ms.
            while (value.device()->pos() < value.device()->size()) {
                SynchronizedLyricsTextPhrase phrase;
                phrase.text = asfReadingText_E(&value);
                phrase.time = int(qFromLittleEndian<quint32>(value.read_E(4).constData()));
                phrases.append(phrase);
            }
            // Stable, so that phrases with the same time stay in their stored order.
            std::stable_sort(phrases.begin(), phrases.end(),
                             [](const SynchronizedLyricsTextPhrase &a, const SynchronizedLyricsTextPhrase &b) {
                                 return a.time < b.time;
                             });
            item->setPhrases(phrases);
            keep(item);
            break;
        }
        case C::DiscToc:
            try {
                keep(DiscTocTagItem::fromBytes_E(_attribute.value, &_owner));
            } catch (const Exception &) {
                Logger::warning(0xdfee7aa4_msg, {_stream->identifier()});
                throw;
            }
            break;
        case C::Picture: {
            // The fields are a type byte, a four-byte size, the MIME type and the description as
            // zero-terminated texts, then the image.
            const auto type = ArtworkTagType(quint8(value.readByte_E()));
            value.read_E(4); // the image size: the image is the rest of the value
            const QString mimeType = asfReadingText_E(&value); // written back while the image stays
            const QString description = asfReadingText_E(&value);
            // Image bytes read apart follow the fields directly; those left in the value are copied.
            if (!_attribute.image.isEmpty() && value.device()->pos() != value.device()->size())
                asfReadingFallback();
            const CodedImage image(_attribute.image.isEmpty() ? value.readAll_E() : _attribute.image);
            if (image.isEmpty()) {
                Logger::warning(0xfdfa95c5_msg, {_stream->identifier()});
                asfReadingFallback();
            }
            auto *cover = new ArtworkTagItem(image, type, description, &_owner);
            ArtworkTagItem::StoredFields stored;
            stored.mimeType = mimeType;
            cover->setStoredFields(stored);
            keep(cover);
            break;
        }
        case C::DescribedText: {
            // The description comes first; reading it leaves the stream at the start of the text.
            const QString description = asfReadingText_E(&value);
            auto *item = create<DescribedTextTagItem>(row->type);
            item->setDescription(description);
            item->setText(asfReadingText_E(&value));
            keep(item);
            break;
        }
        }
    }

    void readNumber_E()
    {
        const QByteArray &bytes = _attribute.value;
        qint64 v = 0;
        // The width comes from the value's size, not from the declared data type, so a flag may be
        // stored in two or in four bytes. Two and four bytes are read unsigned, making FF FF 65535
        // rather than -1; eight bytes are read signed.
        switch (bytes.size()) {
        case 2:
            v = qFromLittleEndian<quint16>(bytes.constData());
            break;
        case 4:
            v = qFromLittleEndian<quint32>(bytes.constData());
            break;
        case 8:
            v = qFromLittleEndian<qint64>(bytes.constData());
            break;
        default:
            asfReadingFallback();
        }
        const AsfReadAttribute<AsfNumberConversion> *row = asfReadingNumberRow(_key);
        if (!row)
            asfReadingFallback();
        // Integer items hold the low 32 bits.
        const auto low = [](qint64 number) { return int(quint32(quint64(number))); };
        using C = AsfNumberConversion;
        switch (row->conversion) {
        // Nothing is kept and nothing thrown, so the attribute is left out of the tag without
        // becoming an unknown item.
        case C::Drop:
            break;
        case C::Duration:
        case C::Value:
        case C::PlusOne: {
            auto *item = create<IntegerTagItem>(row->type);
            // Duration divides before the cut to 32 bits: 30,000,000,000 becomes 3,000,000, which
            // fits, whereas the undivided number would lose its high bits.
            item->setIntValue(row->conversion == C::Duration ? low(v / 10000)
                              : row->conversion == C::PlusOne ? low(v) + 1
                                                              : low(v));
            keep(item);
            break;
        }
        case C::FileTime: {
            // The value counts steps of 100 nanoseconds from the start of 1601. Dividing by 10000
            // gives the milliseconds addMSecs expects, so 864,000,000,000 moves on by 86,400,000
            // ms, one day.
            const QDateTime time = QDateTime(QDate(1601, 1, 1), QTime(0, 0), Qt::LocalTime).addMSecs(v / 10000);
            if (!time.isValid())
                asfReadingFallback();
            PartialDateTime date;
            date.initialize(time.date().year(), time.date().month(), time.date().day(), time.time().hour(),
                            time.time().minute(), time.time().second(), time.time().msec());
            auto *item = create<DateTimeTagItem>(row->type);
            item->setDateTime(date);
            keep(item);
            break;
        }
        case C::Flag: {
            auto *item = create<BooleanTagItem>(row->type);
            item->setBoolValue(v != 0);
            keep(item);
            break;
        }
        case C::Rating:
            // Zero and negative values make no item and do not reach the fallback.
            if (v > 0) {
                auto *item = create<FloatingPointTagItem>(row->type);
                // Maps 1 to 99 onto 0.0 to 1.0: 1 gives 0.0, 50 gives 49 / 98 = 0.5 and 99 gives
                // 1.0. Larger values are capped at 99 first, so the result never exceeds 1.0.
                item->setDoubleValue(double(std::min<qint64>(v, 99) - 1) / 98.0);
                keep(item);
            }
            break;
        }
    }

    // Used for its name and its identifier in warnings; the bytes come from _attribute.
    IoStream *_stream;
    const AsfAttribute &_attribute;
    AudioTag *_tag;
    const QString _key;
    // Parent of the items while they are being built, so those never handed to the tag go away
    // with the reader.
    QObject _owner;
    // Finished items awaiting commit or discard; both leave the list empty.
    QList<TagItem *> _items;
};

} // namespace

// Normalises the name as the reader does, so the answer agrees with the row readBytes_E will pick.
// It judges the name alone; the data type has to be checked separately.
bool isAsfPictureAttributeName(const QString &name)
{
    const AsfReadAttribute<AsfBytesConversion> *row = asfReadingBytesRow(StringUtil::indexString(name));
    return row && row->conversion == AsfBytesConversion::Picture;
}

void readAsfTagItems_E(IoStream *stream, const AsfAttribute &attribute, AudioTag *tag)
{
    // An attribute with image bytes apart is a cover's; any other use of it needs the value whole.
    if (!attribute.image.isEmpty() && (attribute.dataType != int(AsfAttributeDataType::ByteArray)
                                       || !isAsfPictureAttributeName(attribute.name))) {
        // The reader refers to this copy, so it must stay in scope until read_E returns.
        AsfAttribute whole = attribute;
        whole.value = attribute.value + attribute.image;
        // The bytes are part of the value now; left here as well, they would be appended a second
        // time by appendUnknownData.
        whole.image.clear();
        AsfAttributeReader(stream, whole, tag).read_E();
        return;
    }
    AsfAttributeReader(stream, attribute, tag).read_E();
}
