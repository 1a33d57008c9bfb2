#include "tagutil/streamio/AsfAttributeEncoding.h"

#include "coreutil/PartialDateTime.h"
#include "coreutil/StringUtil.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/DiscTocTagItem.h"
#include "tagutil/LanguageTagItem.h"
#include "tagutil/ReleaseCountryTagItem.h"
#include "tagutil/ScriptTagItem.h"
#include "tagutil/SynchronizedLyricsTagItem.h"
#include "tagutil/UnknownAsfDataTagItem.h"
#include "tagutil/UnknownAsfStringTagItem.h"
#include "tagutil/UserDefinedLinkTagItem.h"
#include "tagutil/UserDefinedTextTagItem.h"
#include "tagutil/streamio/AsfAttribute.h"
#include "tagutil/streamio/AsfTables.h"

#include <QDateTime>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

// Writes the low 16 bits only; higher bits are dropped without notice, so callers mask the value
// or make sure beforehand that it fits.
void asfEncodingAppendLe16(QByteArray &bytes, quint32 value)
{
    bytes.append(char(value & 0xff));
    bytes.append(char((value >> 8) & 0xff));
}

void asfEncodingAppendLe32(QByteArray &bytes, quint32 value)
{
    // The low half goes first, which together with the byte order of the 16-bit helper gives
    // little-endian: 0x00010203 becomes 03 02 01 00.
    asfEncodingAppendLe16(bytes, value & 0xffff);
    asfEncodingAppendLe16(bytes, value >> 16);
}

void asfEncodingAppendLe64(QByteArray &bytes, quint64 value)
{
    asfEncodingAppendLe32(bytes, quint32(value & 0xffffffffu));
    asfEncodingAppendLe32(bytes, quint32(value >> 32));
}

QByteArray asfEncodingLe32(quint32 value)
{
    QByteArray bytes;
    asfEncodingAppendLe32(bytes, value);
    return bytes;
}

QByteArray asfEncodingLe64(quint64 value)
{
    QByteArray bytes;
    asfEncodingAppendLe64(bytes, value);
    return bytes;
}

// The first count characters of text as little-endian UTF-16 with a terminating zero, in one
// conversion: a long comment a character at a time cost milliseconds a save.
QByteArray asfEncodingUtf16(const QString &text, int count)
{
    // The array starts uninitialised, so both bytes of the closing zero unit have to be set by
    // hand below. count must not exceed the length of text, as the conversion reads that many
    // units.
    QByteArray bytes(count * 2 + 2, Qt::Uninitialized);
    qToLittleEndian<quint16>(text.utf16(), count, bytes.data());
    bytes[count * 2] = '\0';
    bytes[count * 2 + 1] = '\0';
    return bytes;
}

// The name of an attribute as UTF-16 text, cut so that its length fits the 16-bit length field.
QByteArray asfEncodingName(const QString &name)
{
    // Its bytes with the terminating zero stay below 0xffff.
    return asfEncodingUtf16(name, std::min(name.size(), (0xffff - 2) / 2));
}

// The name under which the items of a type are written by their own encoding (text or other); empty
// for the types written under names of their own rules, or not at all.
QString asfEncodingAttributeName(TagItemType type)
{
    // The table of text names is asked first, so a type with a row there never reaches the switch.
    for (const AsfAttributeName &row : asfTextAttributeNames()) {
        if (row.type == type)
            return QString::fromLatin1(row.name);
    }
    switch (type) {
    case TagItemType::Artwork: return QStringLiteral("WM/Picture");
    case TagItemType::DiscToc: return QStringLiteral("WM/MCDI");
    case TagItemType::EncodingDate: return QStringLiteral("WM/EncodingTime");
    case TagItemType::ExplicitContent: return QStringLiteral("WM/ParentalRating");
    case TagItemType::FileSize: return QStringLiteral("FileSize");
    case TagItemType::PartOfCompilation: return QStringLiteral("WM/IsCompilation");
    case TagItemType::PlayDuration: return QStringLiteral("Duration");
    case TagItemType::Rating: return QStringLiteral("WM/SharedUserRating");
    case TagItemType::SynchronizedLyrics: return QStringLiteral("WM/Lyrics_Synchronised");
    case TagItemType::UserDefinedLink: return QStringLiteral("WM/UserWebURL");
    case TagItemType::UserDefinedText: return QStringLiteral("WM/Text");
    default: return QString();
    }
}

// The value of one item's attribute by the item's type; false when the item gives no attribute.
bool asfEncodingItemValue(const TagItem *item, const QString &format, int *dataType, QByteArray *value)
{
    using Text = AsfAttributeEncoding;
    // The casts below rely on type() telling the class of the item. value arrives empty: some
    // cases append to it and others replace it. A case that returns false leaves the item out of
    // the file.
    switch (item->type()) {
    case TagItemType::Artwork: {
        const auto *artwork = static_cast<const ArtworkTagItem *>(item);
        const QByteArray image = artwork->image().data();
        // An artwork item without image bytes gives no attribute at all, rather than a picture of
        // length 0.
        if (image.isEmpty())
            return false;
        *dataType = 1;
        // The layout is one byte of picture type, the 32-bit image length, MIME type, description,
        // then the image. The length counts the image alone, so a reader finds the image by
        // passing the two zero-terminated texts. With "image/png", no description and 1000 image
        // bytes that is 1 + 4 + 20 + 2 + 1000 = 1027 bytes.
        value->append(char(static_cast<int>(artwork->artworkType())));
        asfEncodingAppendLe32(*value, quint32(image.size()));
        value->append(Text::utf16Text(artwork->mimeType()));
        value->append(Text::utf16Text(artwork->description()));
        value->append(image);
        return true;
    }
    case TagItemType::DiscToc: {
        // Back in the form it was read in (binary, or text as Windows Media Player writes it). A
        // new table goes as that player's text, which lists audio tracks only: one with data
        // tracks goes binary, so that nothing is lost.
        const auto *toc = static_cast<const DiscTocTagItem *>(item);
        // The check comes before the all_of below, which would answer true for a table without
        // entries.
        if (toc->isEmpty())
            return false;
        const QList<DiscTocTagItem::TrackEntry> &entries = toc->entries();
        // The lead-out entry marks the end of the disc and is no track, so it does not count
        // against an audio-only table.
        const bool audioOnly = std::all_of(entries.begin(), entries.end(), [](const DiscTocTagItem::TrackEntry &e) {
            return e.audio || e.trackNumber == DiscTocTagItem::leadOutTrackNumber;
        });
        *dataType = 1;
        // Stored bytes win over anything computed, so a table that was read from a file goes back
        // unchanged.
        if (!toc->storedBytes().isEmpty())
            *value = toc->storedBytes();
        else if (audioOnly)
            *value = Text::utf16Text(toc->toTocString(DiscTocTagItem::HexAudioTracks));
        else
            *value = toc->toBytes();
        return true;
    }
    case TagItemType::EncodingDate: {
        const PartialDateTime date = item->value().value<PartialDateTime>();
        // The value counts units of 100 nanoseconds from the start of 1601, 10000 to the
        // millisecond: one second after the epoch is written as 10000000. An earlier date would be
        // negative, which the unsigned value cannot express, so it gives no attribute.
        const QDateTime epoch(QDate(1601, 1, 1), QTime(0, 0), Qt::LocalTime);
        const qint64 milliseconds = epoch.msecsTo(date.beginDateTime());
        if (milliseconds < 0)
            return false;
        *dataType = 4;
        *value = asfEncodingLe64(quint64(milliseconds) * 10000u);
        return true;
    }
    // Only a true value is written, as a fixed text; false is expressed by the absence of the
    // attribute. PartOfCompilation differs: there false is written as 0.
    case TagItemType::ExplicitContent:
        if (!item->value().toBool())
            return false;
        *dataType = 0;
        *value = Text::utf16Text(QStringLiteral("Explicit Lyrics"));
        return true;
    case TagItemType::FileSize:
        *dataType = 4;
        *value = asfEncodingLe64(quint64(qint64(item->value().toInt())));
        return true;
    // Four bytes are given here whatever the list; appendAsfAttribute brings BOOL values to the
    // width that the chosen list needs.
    case TagItemType::PartOfCompilation:
        *dataType = 2;
        *value = asfEncodingLe32(item->value().toBool() ? 1 : 0);
        return true;
    // The int is widened to 64 bits before the multiplication: 300000 becomes 3000000000, which a
    // 32-bit int could not hold.
    case TagItemType::PlayDuration:
        *dataType = 4;
        *value = asfEncodingLe64(quint64(qint64(item->value().toInt()) * 10000));
        return true;
    case TagItemType::Rating: {
        double rating = item->value().toDouble();
        // std::clamp lets a NaN through, and converting that to an integer is undefined, so values
        // that are not finite become 0 first. The range 0 to 1 then maps onto 1 to 99, with
        // fractions cut off: 0 gives 1, 0.25 gives 25 (from 25.5), 0.5 gives 50 and 1 gives 99. A
        // rated item is therefore never written as 0.
        rating = std::isfinite(rating) ? std::clamp(rating, 0.0, 1.0) : 0.0;
        *dataType = 3;
        *value = asfEncodingLe32(quint32(rating * 98 + 1));
        return true;
    }
    case TagItemType::SynchronizedLyrics: {
        const auto *lyrics = static_cast<const SynchronizedLyricsTagItem *>(item);
        // The phrases are gathered apart because their total byte length stands in front of them
        // and of the description. Each is a zero-terminated text followed by its 32-bit time, so
        // "Hi" takes 6 + 4 = 10 bytes.
        QByteArray phrases;
        for (const SynchronizedLyricsTextPhrase &phrase : lyrics->phrases()) {
            phrases.append(Text::utf16Text(phrase.text));
            asfEncodingAppendLe32(phrases, quint32(phrase.time));
        }
        *dataType = 1;
        value->append('\0');
        value->append(char(static_cast<int>(lyrics->contentType())));
        // This length covers the phrases only, not the description that comes between it and them.
        asfEncodingAppendLe32(*value, quint32(phrases.size()));
        value->append(Text::utf16Text(lyrics->description()));
        value->append(phrases);
        return true;
    }
    // The description and the text follow each other, each with its own zero unit, which is what
    // marks the border between them. An empty description still takes its two bytes and must not
    // be left out.
    case TagItemType::UserDefinedLink:
    case TagItemType::UserDefinedText: {
        const auto *described = static_cast<const DescribedTextTagItem *>(item);
        *dataType = 1;
        *value = Text::utf16Text(described->description()) + Text::utf16Text(described->text());
        return true;
    }
    // All other types go out as text. An empty text is still an attribute, whose value is just the
    // zero unit.
    default:
        *dataType = 0;
        *value = Text::utf16Text(item->toString(format));
        return true;
    }
}

QStringList asfEncodingTexts(const QList<TagItem *> &items, const QString &format = QString())
{
    QStringList texts;
    for (const TagItem *item : items)
        texts << item->toString(format);
    return texts;
}

} // namespace

// Each list has a set of its own, so equal bytes in the other list do not count as a duplicate.
// The sets only answer whether an entry is known; the order of writing comes from the lists, as a
// QSet keeps none. QByteArray shares its data, so holding an entry in both places does not double
// its bytes.
void AsfAttributeEncoding::Lists::append(bool toLibrary, const QByteArray &entry)
{
    // One look-up, not two: an entry may hold a cover, whose bytes a look-up hashes whole.
    QSet<QByteArray> &seen = toLibrary ? _librarySet : _contentSet;
    // Inserting an equal entry leaves the size of the set as it was, so an unchanged size tells a
    // duplicate from a new entry.
    const int before = seen.size();
    seen.insert(entry);
    if (seen.size() == before)
        return;
    (toLibrary ? _library : _content).append(entry);
}

bool AsfAttributeEncoding::ContentDescription::isEmpty() const
{
    return std::none_of(std::begin(present), std::end(present), [](bool p) { return p; });
}

// Lengths and texts are collected apart because all five lengths precede the first text, and the
// order of the Field enum fixes the order of both. An absent field has length 0, whereas a present
// but empty text has length 2 for its zero unit. With only the title "Ab" set, the lengths are 6,
// 0, 0, 0, 0 and the payload is 10 + 6 = 16 bytes. Each text must encode to at most 0xffff bytes,
// which appendDescribedTexts checks before it sets a field.
QByteArray AsfAttributeEncoding::ContentDescription::toPayload() const
{
    QByteArray lengths;
    QByteArray texts;
    for (int field = 0; field < FieldCount; ++field) {
        const QByteArray text = present[field] ? utf16Text(this->texts[field]) : QByteArray();
        asfEncodingAppendLe16(lengths, quint32(text.size()));
        texts.append(text);
    }
    asfEncodingAppendLe16(lengths, 0); // rating
    return lengths + texts;
}

QByteArray AsfAttributeEncoding::utf16Text(const QString &text)
{
    // The length is taken after the conversion, since each lone line feed grows by one unit: "a",
    // line feed, "b" becomes four units and, with the zero unit, 10 bytes.
    const QString converted = StringUtil::convertNewlines(text, LineBreakType::CrLf);
    return asfEncodingUtf16(converted, converted.size());
}

void AsfAttributeEncoding::appendAsfAttribute(const AsfAttribute &attribute, Lists &lists)
{
    // A content descriptor has no place for a language or stream and only a 16-bit value length,
    // so such values need a description record with its 32-bit length. A value of 65535 bytes
    // still goes to the content list, one of 65536 to the library.
    const bool toLibrary = attribute.languageIndex != 0 || attribute.streamNumber != 0 || attribute.dataType > 5
                           || attribute.value.size() >= 0x10000;
    QByteArray value = attribute.value;
    if (attribute.dataType == 2) {
        // Any non-zero byte counts as true, so the value may come in any width; an empty one
        // counts as false. Setting the first byte gives a little-endian 1 in either width.
        const bool set = std::any_of(value.cbegin(), value.cend(), [](char byte) { return byte != 0; });
        value = QByteArray(toLibrary ? 2 : 4, '\0');
        value[0] = set ? 1 : 0;
    }
    const QByteArray name = asfEncodingName(attribute.name);
    QByteArray entry;
    // The 16 spare bytes cover the fixed fields of both layouts: 12 in a description record and 6
    // in a content descriptor.
    entry.reserve(name.size() + value.size() + 16);
    // The two layouts differ in order as well as in width. A record has all its fixed fields
    // before the name, while a descriptor has the name between its own length and the data type.
    if (toLibrary) {
        asfEncodingAppendLe16(entry, quint32(attribute.languageIndex) & 0xffff);
        asfEncodingAppendLe16(entry, quint32(attribute.streamNumber) & 0xffff);
        asfEncodingAppendLe16(entry, quint32(name.size()));
        asfEncodingAppendLe16(entry, quint32(attribute.dataType) & 0xffff);
        asfEncodingAppendLe32(entry, quint32(value.size()));
        entry.append(name);
    } else {
        asfEncodingAppendLe16(entry, quint32(name.size()));
        entry.append(name);
        asfEncodingAppendLe16(entry, quint32(attribute.dataType) & 0xffff);
        asfEncodingAppendLe16(entry, quint32(value.size()));
    }
    entry.append(value);
    lists.append(toLibrary, entry);
}

// The name comes from the caller and the encoding from the item, so the same items can be written
// under several names. Items for which asfEncodingItemValue returns false are passed over.
void AsfAttributeEncoding::appendAsfItemAttributes(const QList<TagItem *> &items, const QString &name, Lists &lists,
                                                   const QString &format)
{
    for (const TagItem *item : items) {
        int dataType = 0;
        QByteArray value;
        if (asfEncodingItemValue(item, format, &dataType, &value))
            appendAsfAttribute(AsfAttribute(name, value, dataType), lists);
    }
}

void AsfAttributeEncoding::appendAsfTextAttributes(const QStringList &texts, const QString &name, Lists &lists)
{
    for (const QString &text : texts)
        appendAsfAttribute(AsfAttribute(name, utf16Text(text), 0), lists);
}

void AsfAttributeEncoding::appendDescribedTexts(const QStringList &texts, const QString &name, Lists &lists,
                                                ContentDescription *description, int field)
{
    QStringList rest = texts;
    // The field takes a text only while it is free and the encoded bytes, line breaks converted
    // and zero unit included, fit its 16-bit length. That allows 32766 units, or 65534 bytes. If
    // the first text is too long, no later one takes its place, and all go out as attributes.
    if (description && !rest.isEmpty() && !description->present[field]
        && utf16Text(rest.first()).size() <= 0xffff) {
        const QString first = rest.takeFirst();
        description->texts[field] = first;
        description->present[field] = true;
        // Without this, a copy of the first text would be read back as a second value. From "A",
        // "A", "B" the description gets "A" and only "B" becomes an attribute.
        rest.removeAll(first);
    }
    appendAsfTextAttributes(rest, name, lists);
}

void AsfAttributeEncoding::appendAsfTagAttributes(const AudioTag *tag, const AudioTaggingOptions &options,
                                                  Lists &lists, ContentDescription *description)
{
    const bool separately = options.asf.writeTrackAndDiscCountSeparately;
    const QMap<TagItemType, QList<TagItem *>> groups = tag->tagItemGroups();
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        const QList<TagItem *> &items = group.value();
        switch (group.key()) {
        case TagItemType::Title:
            appendDescribedTexts(asfEncodingTexts(items), QStringLiteral("Title"), lists, description,
                                 ContentDescription::Title);
            break;
        case TagItemType::Comment:
            appendDescribedTexts(asfEncodingTexts(items), QStringLiteral("Description"), lists, description,
                                 ContentDescription::Description);
            break;
        case TagItemType::Artist: {
            // When one artist text holds all the others, the option leaves the single artists to
            // "WM/ARTISTS"; without such a text every artist stays in "Author", where other readers
            // look.
            QList<TagItem *> artists = tag->tagItems(TagItemType::Artist);
            // The reordering works on a local copy, and the code below relies on the combined text
            // standing first in it whenever the result is true. items keeps the order of the tag,
            // which is why "Author" uses it when all artists are written.
            const bool combined = AudioTag::reorderMultipleArtistTagItems(artists);
            const bool combinedOnly = options.multipleArtistsInExtraFieldOnly && combined;
            appendDescribedTexts(asfEncodingTexts(combinedOnly ? artists.mid(0, 1) : items), QStringLiteral("Author"),
                                 lists, description, ContentDescription::Author);
            // The combined text is no single artist, so it is kept out of "WM/ARTISTS". Without a
            // combined text, all artists go under both names.
            if (combined)
                artists.removeFirst();
            appendAsfItemAttributes(artists, QStringLiteral("WM/ARTISTS"), lists, QString());
            break;
        }
        case TagItemType::Copyright: {
            QStringList plain;
            QStringList urls;
            for (const TagItem *item : items) {
                const QString text = item->toString(QString());
                (StringUtil::isUrl(text) ? urls : plain) << text;
            }
            appendDescribedTexts(plain, QStringLiteral("Copyright"), lists, description,
                                 ContentDescription::Copyright);
            appendAsfTextAttributes(urls, QStringLiteral("CopyrightURL"), lists);
            break;
        }
        // With the option off, number and count are fetched together and share "WM/PartOfSet", and
        // the DiscCount case then writes nothing of its own.
        case TagItemType::DiscNumber:
            if (separately)
                appendAsfItemAttributes(items, QStringLiteral("WM/PartOfSet"), lists, QString());
            else
                appendAsfTextAttributes(tag->obtainNumberStrings(TagItemType::DiscNumber, TagItemType::DiscCount),
                                        QStringLiteral("WM/PartOfSet"), lists);
            break;
        case TagItemType::DiscCount:
            if (separately)
                appendAsfItemAttributes(items, QStringLiteral("WM/DiscTotal"), lists, QString());
            break;
        // Other readers take "WM/TrackNumber" as a number, so the count always goes to "WM/TrackTotal".
        case TagItemType::TrackNumber:
            appendAsfItemAttributes(items, QStringLiteral("WM/TrackNumber"), lists, QString());
            break;
        case TagItemType::TrackCount:
            if (separately || tag->contains(TagItemType::TrackNumber))
                appendAsfItemAttributes(items, QStringLiteral("WM/TrackTotal"), lists, QString());
            break;
        case TagItemType::Language:
            appendAsfItemAttributes(items, QStringLiteral("WM/Language"), lists, LanguageTagItem::iso639Part1);
            break;
        // Each date goes out under two names, once as the year alone and once in the default text
        // form.
        case TagItemType::OriginalReleaseDate:
            appendAsfItemAttributes(items, QStringLiteral("WM/OriginalReleaseYear"), lists, QStringLiteral("yyyy"));
            appendAsfItemAttributes(items, QStringLiteral("WM/OriginalReleaseTime"), lists, QString());
            break;
        case TagItemType::ReleaseDate:
            appendAsfItemAttributes(items, QStringLiteral("WM/Year"), lists, QStringLiteral("yyyy"));
            break;
        case TagItemType::ReleaseCountry:
            appendAsfItemAttributes(items, QStringLiteral("MusicBrainz/Album Release Country"), lists,
                                    ReleaseCountryTagItem::iso3166Part1Alpha2);
            appendAsfItemAttributes(items, QStringLiteral("WM/Country"), lists,
                                    ReleaseCountryTagItem::iso3166Part1Alpha2);
            break;
        case TagItemType::Script:
            appendAsfItemAttributes(items, QStringLiteral("WM/Script"), lists, ScriptTagItem::iso15924);
            break;
        // Key, value type, language and stream are passed on as the item holds them, so
        // appendAsfAttribute chooses the list from the same numbers again. Items without data are
        // left out.
        case TagItemType::UnknownAsfData:
            for (const TagItem *item : items) {
                const auto *unknown = static_cast<const UnknownAsfDataTagItem *>(item);
                if (unknown->data().isEmpty())
                    continue;
                appendAsfAttribute(AsfAttribute(unknown->key(), unknown->data(), unknown->valueType(),
                                                unknown->languageIndex(), unknown->streamNumber()),
                                   lists);
            }
            break;
        // Unlike the binary items above, an empty text is kept, as its value still has the zero
        // unit.
        case TagItemType::UnknownAsfString:
            for (const TagItem *item : items) {
                const auto *unknown = static_cast<const UnknownAsfStringTagItem *>(item);
                appendAsfAttribute(AsfAttribute(unknown->key(), utf16Text(unknown->text()), 0,
                                                unknown->languageIndex(), unknown->streamNumber()),
                                   lists);
            }
            break;
        default: {
            const QString name = asfEncodingAttributeName(group.key());
            // An empty name means that the type has no attribute in ASF, and its items are left
            // out without a message.
            if (!name.isEmpty())
                appendAsfItemAttributes(items, name, lists, QString());
            break;
        }
        }
    }
}

QList<TagItemType> AsfAttributeEncoding::supportedTags()
{
    static const QList<TagItemType> types = [] {
        // Each pair gives the first and last enum value of a run, both included: {28, 32} adds
        // five types, and the nineteen pairs add up to 91. The numbers depend on the order of
        // TagItemType; inserting a value in the middle of that enum would shift the meaning of the
        // runs without any compile error.
        static const int ranges[][2] = {{0, 26},   {28, 32},   {34, 38},   {40, 40},   {42, 42},   {44, 44},
                                        {46, 46},  {48, 50},   {54, 62},   {66, 72},   {75, 75},   {77, 77},
                                        {83, 85},  {87, 87},   {90, 91},   {93, 102},  {104, 108}, {110, 111},
                                        {120, 125}};
        QList<TagItemType> list;
        for (const auto &range : ranges)
            for (int type = range[0]; type <= range[1]; ++type)
                list << static_cast<TagItemType>(type);
        return list;
    }();
    return types;
}
