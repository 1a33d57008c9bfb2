/*
 * Turns the boxes of a parsed MP4 tree into tag items. A call walks the "data" boxes of every item
 * list, and the type indicator and the box type together pick the conversion: text, integer
 * layout, cover or, for "----" boxes, a lookup by name. Three static tables map box types and
 * names to item types. What no table or conversion takes is mostly kept as an unknown or
 * user-defined item. ID3v2 tags inside "ID32" boxes follow as tags of their own. New tags belong
 * to a local owner until the end, when the returned ones pass to the caller's parent.
 */
#include "tagutil/streamio/Mp4TagReading.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/LocaleUtil.h"
#include "coreutil/Logger.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/ScopeOwner.h"
#include "coreutil/StringUtil.h"
#include "coreutil/TextCodec.h"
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
#include "tagutil/LanguageTagItem.h"
#include "tagutil/LyricsTagItem.h"
#include "tagutil/ReleaseCountryTagItem.h"
#include "tagutil/ScriptTagItem.h"
#include "tagutil/StringTagItem.h"
#include "tagutil/TagInfo.h"
#include "tagutil/UnknownDataTagItem.h"
#include "tagutil/UnknownMp4StringTagItem.h"
#include "tagutil/UserDefinedTextTagItem.h"
#include "tagutil/streamio/Mp4Box.h"
#include "tagutil/streamio/Mp4Tables.h"
#include "tagutil/tagio/Id3v1TagIo.h"
#include "tagutil/tagio/Id3v2TagIo.h"

#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <limits>

namespace {

const QString mp4ReadingFreeformType = QStringLiteral("----");
const QString mp4ReadingITunesMean = QStringLiteral("com.apple.iTunes");
const QString mp4ReadingDatePattern = QStringLiteral("yyyy-MM-ddThh:mm:ss:zzz");
constexpr int mp4ReadingDataHeaderSize = 8; // version, type indicator, locale

// One row can serve several keys: the field is split at "|", so "a|b" gives two entries that point
// to the same row. The hash holds pointers into rows, which must therefore outlive it. If two rows
// share a key, the later one wins.
template <class Row, std::size_t N>
QHash<QString, const Row *> mp4ReadingIndex(const std::array<Row, N> &rows, const char *Row::*keys)
{
    QHash<QString, const Row *> index;
    for (const Row &row : rows)
        for (const QString &key : QString::fromLatin1(row.*keys).split(QLatin1Char('|')))
            index.insert(key, &row);
    return index;
}

const Mp4TextItemRow *mp4TextItemRow(const QString &boxType)
{
    // Built on the first call and kept from then on. An unlisted box type gives a null pointer,
    // the default value of the hash, and callers take that as "no item type".
    static const QHash<QString, const Mp4TextItemRow *> index = mp4ReadingIndex(mp4TextItemRows(), &Mp4TextItemRow::boxType);
    return index.value(boxType);
}

const Mp4IntegerItemRow *mp4IntegerItemRow(const QString &boxType)
{
    static const QHash<QString, const Mp4IntegerItemRow *> index =
        mp4ReadingIndex(mp4IntegerItemRows(), &Mp4IntegerItemRow::boxType);
    return index.value(boxType);
}

// The key has to be in the form StringUtil::indexString gives a name, as the caller passes it; the
// table's keys must be written in that form to be found.
const Mp4FreeformItemRow *mp4FreeformItemRow(const QString &key)
{
    static const QHash<QString, const Mp4FreeformItemRow *> index =
        mp4ReadingIndex(mp4FreeformItemRows(), &Mp4FreeformItemRow::keys);
    return index.value(key);
}

// The bytes of a box as they stand in the file: the tree holds every box below an item box whole.
QByteArray mp4ReadingStoredBytes(const Mp4Box *box)
{
    // A box's own bytes come first, then its children in order, each rebuilt with its header by
    // recursion.
    QByteArray body = box->data;
    for (const Mp4Box *child : box->children)
        body += mp4ReadingStoredBytes(child);
    // The header keeps its stored length, so that the bytes come out as they were. A body of 12
    // bytes with an 8-byte header gives the size field 20; with a 16-byte header that field is 1
    // and the real size, 28, follows the type as 64 bits.
    QByteArray header(box->headerSize == 16 ? 16 : 8, '\0');
    const qint64 size = body.size() + header.size();
    qToBigEndian(quint32(box->headerSize == 16 ? 1 : size), header.data());
    // Padding and cutting to exactly four bytes keeps the copy below inside the type field.
    // Latin-1 gives one byte per character, also for types that begin with a character beyond
    // ASCII.
    const QByteArray type = box->type.toLatin1().leftJustified(4, ' ', true);
    std::copy(type.constBegin(), type.constEnd(), header.data() + 4);
    if (box->headerSize == 16)
        qToBigEndian(quint64(size), header.data() + 8);
    return header + body;
}

// The body of an item box as stored (for "----": its "mean", "name" and "data" boxes).
QByteArray mp4ReadingItemBody(const Mp4Box *itemBox)
{
    QByteArray body;
    // Children only, since the header of the item box itself is not part of its body.
    for (const Mp4Box *child : itemBox->children)
        body += mp4ReadingStoredBytes(child);
    return body;
}

void mp4ReadingAppendUnknownData(AudioTag *tag, const QString &key, const QByteArray &bytes)
{
    tag->appendTagItem(new UnknownMp4DataTagItem(key, bytes, tag));
}

// A freeform item box whose value is not one text keeps its "mean" and "name" boxes with it: as one
// unknown item of the whole body, which a write puts back unchanged.
bool mp4ReadingIsTextFreeform(const Mp4Box *itemBox)
{
    // One "data" box of another kind is enough to make the whole item box unknown. Boxes with no
    // payload behind their 8 header bytes do not count, as the reader skips them too; an item box
    // with nothing else passes as text and yields no items.
    for (const Mp4Box *child : itemBox->children) {
        if (child->type != QLatin1String("data") || child->data.size() <= mp4ReadingDataHeaderSize)
            continue;
        const QByteArray &data = child->data;
        // The first byte is the version and the next three are the type indicator in big-endian
        // order, so text means 0, 0, 0 and then TextData.
        if (data.at(0) != 0 || data.at(1) != 0 || data.at(2) != 0 || data.at(3) != Mp4Box::TextData)
            return false;
    }
    return true;
}

QString mp4ReadingUtf8(const QByteArray &bytes)
{
    return StringUtil::convertNewlines(TextCodec::utf8->decode_E(bytes, -1, true, TextCodec::Drop), LineBreakType::Lf);
}

// The text of a "mean" or "name" box: past version and flags, up to a zero character.
QString mp4ReadingFreeformPart(const Mp4Box *box)
{
    // For a body of four bytes or fewer, mid returns an empty array, so a cut box reads as an
    // empty text.
    return TextCodec::utf8->decode_E(box->data.mid(4), -1, true, TextCodec::Drop);
}

template <class T>
T *mp4ReadingCreate(TagItemType type, QObject *parent)
{
    // T must be the class that TagItem::create builds for this type. The assertion checks this in
    // debug builds only and callers use the result without a test, so a new table row has to name
    // a type that fits its conversion.
    auto *item = dynamic_cast<T *>(TagItem::create(type, parent));
    Q_ASSERT(item);
    return item;
}

// A date item, or null when the text gives no date: such a text is kept rather than becoming an
// empty date that the next save drops.
TagItem *mp4ReadingDateItem(TagItemType type, const QString &text, QObject *parent)
{
    const PartialDateTime date(text, mp4ReadingDatePattern);
    // A negative year stands for a missing one: a text that yields only a month or a time is
    // refused as well.
    if (date.year() < 0 || !date.isValid())
        return nullptr;
    auto *item = mp4ReadingCreate<DateTimeTagItem>(type, parent);
    item->setDateTime(date);
    return item;
}

void mp4ReadingTextItem(const QString &boxType, const QString &text, AudioTag *tag)
{
    const Mp4TextItemRow *row = mp4TextItemRow(boxType);
    if (!row) {
        tag->appendTagItem(new UnknownMp4StringTagItem(boxType, text, QString(), QString(), tag));
        return;
    }
    switch (row->type) {
    case TagItemType::Comment:
        // The language is fixed to English here and for lyrics; the locale field in the header of
        // the "data" box is not consulted.
        tag->appendTagItem(new CommentTagItem(text, QString(), QLocale::English, tag));
        return;
    case TagItemType::Lyrics:
        tag->appendTagItem(new LyricsTagItem(text, QString(), QLocale::English, tag));
        return;
    default:
        break;
    }
    // Tested by data type rather than by item type, so that each date row of the table comes this
    // way without being listed.
    if (TagItem::dataType(row->type) == TagItemDataType::DateTime) {
        TagItem *item = mp4ReadingDateItem(row->type, text, tag);
        tag->appendTagItem(item ? item : new UnknownMp4StringTagItem(boxType, text, QString(), QString(), tag));
        return;
    }
    // Whatever row gets this far must have a type that is created as a StringTagItem.
    auto *item = mp4ReadingCreate<StringTagItem>(row->type, tag);
    item->setText(text);
    tag->appendTagItem(item);
}

// One name of a freeform item box with the iTunes mean (or none).
void mp4ReadingFreeformItem_E(IoStream *stream, const QString &name, const QString &text, AudioTag *tag)
{
    const Mp4FreeformItemRow *row = mp4FreeformItemRow(StringUtil::indexString(name));
    if (!row) {
        tag->appendTagItem(new UserDefinedTextTagItem(text, name, tag));
        return;
    }
    using C = Mp4FreeformConversion;
    TagItem *item = nullptr;
    switch (row->conversion) {
    case C::Text: {
        auto *textItem = mp4ReadingCreate<StringTagItem>(row->type, tag);
        textItem->setText(text);
        item = textItem;
        break;
    }
    case C::DiscToc:
        // The warning is logged here because the caller swallows the exception; it is passed on so
        // that the caller can keep the text together with its mean and name.
        try {
            item = DiscTocTagItem::fromTocString_E(text, tag);
        } catch (const Exception &) {
            Logger::warning(0x065c8895_msg, {stream->identifier()});
            throw;
        }
        break;
    // appendNumberString adds its items to the tag itself. Leaving the switch with break would
    // reach the test below with a null item and add the same text again as a user-defined item.
    case C::NumberPair:
        tag->appendNumberString(text, row->type, row->secondType);
        return;
    case C::Language:
        // Codes are looked up without surrounding blanks, but if the lookup fails the text is kept
        // untrimmed.
        item = new LanguageTagItem(LocaleUtil::codeToLanguage(text.trimmed()), tag);
        break;
    case C::Country:
        item = new ReleaseCountryTagItem(LocaleUtil::codeToCountry(text.trimmed()), tag);
        break;
    case C::Script:
        item = new ScriptTagItem(LocaleUtil::codeToScript(text.trimmed()), tag);
        break;
    case C::Date:
        item = mp4ReadingDateItem(row->type, text, tag);
        break;
    }
    // An unknown code or a text without a date holds nothing as such an item and would be lost on
    // the next save: it is kept under its name instead.
    if (!item || item->isEmpty()) {
        // The item is null for a text without a date, where delete does nothing; an empty item has
        // to go because it already has the tag as its parent.
        delete item;
        item = new UserDefinedTextTagItem(text, name, tag);
    }
    tag->appendTagItem(item);
}

struct Mp4FreeformNames
{
    QString mean; // empty for the iTunes mean
    // The last non-empty mean as stored, the iTunes one included. The field above cannot tell the
    // iTunes mean from none, and the fallback for a value that does not parse needs the real one.
    QString storedMean;
    QStringList names;
};

Mp4FreeformNames mp4ReadingFreeformNames(const Mp4Box *itemBox)
{
    Mp4FreeformNames result;
    for (const Mp4Box *child : itemBox->children) {
        if (child->type == QLatin1String("mean")) {
            const QString mean = mp4ReadingFreeformPart(child);
            if (!mean.isEmpty())
                result.storedMean = mean;
            if (!mean.isEmpty() && mean != mp4ReadingITunesMean)
                result.mean = mean;
        } else if (child->type == QLatin1String("name")) {
            // Several "name" boxes are all collected, and the text is then added once under each.
            result.names << mp4ReadingFreeformPart(child);
        }
    }
    return result;
}

void mp4ReadingFreeform_E(IoStream *stream, const Mp4Box *itemBox, const QString &text, AudioTag *tag)
{
    const Mp4FreeformNames freeform = mp4ReadingFreeformNames(itemBox);
    for (const QString &name : freeform.names) {
        // The name table holds only for the iTunes mean. Under another mean the same name may
        // stand for something else, so the item stays unknown, with its mean.
        if (!freeform.mean.isEmpty()) {
            tag->appendTagItem(new UnknownMp4StringTagItem(mp4ReadingFreeformType, text, freeform.mean, name, tag));
            continue;
        }
        // Caught for each name, so that one failing conversion does not keep the remaining names
        // from being added.
        try {
            mp4ReadingFreeformItem_E(stream, name, text, tag);
        } catch (const Exception &) {
            // A value that does not parse (a disc TOC) stays with its mean and name, so that a
            // write puts it back under them.
            tag->appendTagItem(
                new UnknownMp4StringTagItem(mp4ReadingFreeformType, text, freeform.storedMean, name, tag));
        }
    }
}

// Does not check the length: offset + 2 must lie within the payload. The caller's test against the
// row's minimumPayload has to ensure this.
quint16 mp4ReadingUInt16(const QByteArray &payload, int offset)
{
    return qFromBigEndian<quint16>(payload.constData() + offset);
}

// Expects a payload of at least row.minimumPayload bytes. That number must cover the furthest byte
// the row's conversion reads: 1 for the two flag conversions, 6 for a number pair and 2 for the
// others.
void mp4ReadingIntegerItem(const Mp4IntegerItemRow &row, const QByteArray &payload, AudioTag *tag)
{
    using C = Mp4IntegerConversion;
    const auto appendInteger = [tag](TagItemType type, int value) {
        auto *item = mp4ReadingCreate<IntegerTagItem>(type, tag);
        item->setIntValue(value);
        tag->appendTagItem(item);
    };
    const auto appendFlag = [tag](TagItemType type, bool value) {
        auto *item = mp4ReadingCreate<BooleanTagItem>(type, tag);
        item->setBoolValue(value);
        tag->appendTagItem(item);
    };
    switch (row.conversion) {
    // Here a stored zero is a value and gives an item; in the next case it means "not set" and
    // gives none.
    case C::UInt16:
        appendInteger(row.type, mp4ReadingUInt16(payload, 0));
        break;
    case C::NonZeroUInt16:
        if (const quint16 value = mp4ReadingUInt16(payload, 0))
            appendInteger(row.type, value);
        break;
    case C::Flag:
        appendFlag(row.type, payload.at(0) != 0);
        break;
    // Three outcomes from one byte: 0 gives no item, 1 gives true and another value, such as 2,
    // gives false.
    case C::ExplicitContent:
        if (payload.at(0) != 0)
            appendFlag(row.type, payload.at(0) == 1);
        break;
    case C::Rating: {
        const quint16 value = mp4ReadingUInt16(payload, 0);
        // Maps 1 to 100 onto 0.0 to 1.0: 1 gives 0.0, 50 gives 49 / 99, about 0.495, and 100 gives
        // 1.0. Zero and values above 100 give no item.
        if (value >= 1 && value <= 100) {
            auto *item = mp4ReadingCreate<FloatingPointTagItem>(row.type, tag);
            item->setDoubleValue((value - 1) / 99.0);
            tag->appendTagItem(item);
        }
        break;
    }
    case C::Genre: {
        const quint16 value = mp4ReadingUInt16(payload, 0);
        // The stored number is one higher than the ID3v1 genre index: 1 means index 0 and 18 means
        // index 17. The limits keep the index within 0 to 255.
        if (value < 1 || value > 256)
            break;
        auto *item = mp4ReadingCreate<StringTagItem>(row.type, tag);
        item->setText(Id3v1TagIo::_genreIndexHash().value(value - 1));
        tag->appendTagItem(item);
        break;
    }
    // The first two bytes are skipped, then come number and total. The payload 00 00 00 03 00 0C
    // gives 3 and 12; with a total of 0 only the number is added.
    case C::NumberPair:
        if (const quint16 number = mp4ReadingUInt16(payload, 2))
            appendInteger(row.type, number);
        if (const quint16 count = mp4ReadingUInt16(payload, 4))
            appendInteger(row.secondType, count);
        break;
    }
}

// The smallest stream offset of the boxes and their summed size.
void mp4ReadingSetRange(TagInfo *info, const QList<Mp4Box *> &boxes)
{
    // -1 marks "no box yet" and remains the offset for an empty list. Lists at 500 (300 bytes) and
    // 200 (100 bytes) give offset 200 and size 400, so with several boxes the range need not be
    // contiguous.
    qint64 offset = -1;
    qint64 size = 0;
    for (const Mp4Box *box : boxes) {
        offset = offset < 0 ? box->streamOffset : std::min(offset, box->streamOffset);
        size += box->size;
    }
    info->setOffset(offset);
    // The size is kept as an int, so a larger sum is capped instead of wrapping to a negative
    // number.
    info->setSize(int(std::min<qint64>(size, std::numeric_limits<int>::max())));
}

// Whether a range starting at offset lies before the media data; absent without media data.
void mp4ReadingSetPrepended(TagInfo *info, qint64 offset, const Mp4Box *root)
{
    // Only the first "mdat" box counts. Without one the key is removed, so that an answer the info
    // already carried does not survive.
    const auto media = std::find_if(root->children.cbegin(), root->children.cend(),
                                    [](const Mp4Box *box) { return box->type == QLatin1String("mdat"); });
    if (media == root->children.cend())
        info->remove(TagInfo::PrependedKey);
    else
        info->setPrepended(offset < (*media)->streamOffset);
}

AudioTag *mp4ReadingId32Tag_E(IoStream *stream, const Mp4Box *box, const Mp4Box *root,
                              const AudioTaggingOptions *options, QObject *owner)
{
    // The ID3v2 reader works on the box body as a stream of its own, which takes the name of the
    // file.
    MemoryStream body(box->data, QIODevice::ReadWrite);
    body.setName(stream->name());
    // Past version and flags and the packed language code.
    body.seek_E(6);
    const Id3v2TagIo *io = Id3v2TagIo::instance();
    TagInfo *info = io->locateTag_E(&body, true, owner);
    if (!info)
        return nullptr;
    body.seek_E(info->contains(TagInfo::BodyOffsetKey) ? info->bodyOffset() : -1);
    AudioTag *tag = io->readTag_E(&body, info, options, owner);
    TagInfo *tagInfo = tag->info();
    if (tagInfo) {
        // The reader's offsets count from the start of the box body and are turned into file
        // offsets. With the box at 1000 and an 8-byte header, a tag at offset 6 ends up at 1014.
        const qint64 shift = box->streamOffset + box->headerSize;
        tagInfo->setOffset((tagInfo->contains(TagInfo::OffsetKey) ? tagInfo->offset() : -1) + shift);
        tagInfo->setBodyOffset((tagInfo->contains(TagInfo::BodyOffsetKey) ? tagInfo->bodyOffset() : -1) + shift);
        mp4ReadingSetPrepended(tagInfo, box->streamOffset, root);
    }
    return tag;
}

// The body size of a "data" box, held or left in the stream.
qint64 mp4ReadingDataBodySize(const Mp4Box *dataBox)
{
    // The held data lacks the box header, while the size includes it: a box of 5008 bytes with an
    // 8-byte header has a body of 5000 in either case.
    return dataBox->loaded ? dataBox->data.size() : dataBox->size - dataBox->headerSize;
}

// The body of a "data" box: the bytes it holds, or those it left in the stream.
QByteArray mp4ReadingDataBody_E(IoStream *stream, const Mp4Box *dataBox)
{
    if (dataBox->loaded)
        return dataBox->data;
    // Moves the stream position; readMp4Tags_E puts it back once all tags are read.
    stream->seek_E(dataBox->streamOffset + dataBox->headerSize);
    return stream->read_E(mp4ReadingDataBodySize(dataBox));
}

} // namespace

void readMp4TagItems_E(IoStream *stream, const Mp4Box *itemBox, const Mp4Box *dataBox, AudioTag *tag)
{
    const QString &key = itemBox->type;
    // A box left in the stream (a cover) is read in two parts, so that the payload lands in a
    // buffer of its own, which the image keeps, instead of being copied out of the whole body.
    QByteArray body;
    QByteArray payload;
    if (dataBox->loaded) {
        body = dataBox->data;
        if (body.size() >= mp4ReadingDataHeaderSize)
            payload = body.mid(mp4ReadingDataHeaderSize);
    } else {
        const qint64 bodySize = mp4ReadingDataBodySize(dataBox);
        stream->seek_E(dataBox->streamOffset + dataBox->headerSize);
        // Reads at most the 8 header bytes, fewer if the body is shorter. The second read goes on
        // from there, so nothing may move the stream in between.
        body = stream->read_E(std::min<qint64>(bodySize, mp4ReadingDataHeaderSize));
        if (bodySize > mp4ReadingDataHeaderSize)
            payload = stream->read_E(bodySize - mp4ReadingDataHeaderSize);
    }
    // For a held box, body already includes the payload and adding it would double it. For a box
    // read in two parts they are joined only when an unknown item needs them.
    const auto wholeBody = [&body, &payload, dataBox] { return dataBox->loaded ? body : body + payload; };
    // From here on the 8 header bytes are known to be present and the version to be 0; other
    // bodies are kept whole as unknown data.
    if (body.size() < mp4ReadingDataHeaderSize || body.at(0) != 0) {
        mp4ReadingAppendUnknownData(tag, key, wholeBody());
        return;
    }
    // The mask drops the version byte and leaves the 24-bit type indicator: 00 00 00 01 gives 1.
    const int indicator = int(qFromBigEndian<quint32>(body.constData()) & 0xFFFFFF);
    switch (indicator) {
    case Mp4Box::TextData: {
        const QString text = mp4ReadingUtf8(payload);
        // A text of nothing but white space gives no item.
        if (text.trimmed().isEmpty())
            return;
        try {
            if (key == mp4ReadingFreeformType)
                mp4ReadingFreeform_E(stream, itemBox, text, tag);
            else
                mp4ReadingTextItem(key, text, tag);
        } catch (const Exception &) {
            tag->appendTagItem(new UnknownMp4StringTagItem(key, text, QString(), QString(), tag));
        }
        return;
    }
    // Both indicators go through the same table, because the layout depends on the box type and
    // not on the indicator. A listed box with too short a payload adds nothing; an unlisted one is
    // kept as unknown data.
    case Mp4Box::BinaryData:
    case Mp4Box::IntegerData:
        if (const Mp4IntegerItemRow *row = mp4IntegerItemRow(key)) {
            if (payload.size() >= row->minimumPayload)
                mp4ReadingIntegerItem(*row, payload, tag);
        } else {
            mp4ReadingAppendUnknownData(tag, key, wholeBody());
        }
        return;
    case Mp4Box::JpegData:
    case Mp4Box::PngData:
        if (key == QLatin1String("covr") && !payload.isEmpty()) {
            // The image is built from the bytes alone; whether the indicator said JPEG or PNG is
            // not passed on.
            const CodedImage image(payload);
            if (image.isEmpty()) {
                Logger::warning(0xc108595d_msg, {stream->identifier()});
                // Carries no message, as the warning is already logged. readMp4Tags_E catches it
                // and keeps the box as unknown data.
                throw Exception(0, {}, false);
            }
            tag->appendTagItem(new ArtworkTagItem(image, ArtworkTagType::FrontCover, QString(), tag));
        } else {
            mp4ReadingAppendUnknownData(tag, key, wholeBody());
        }
        return;
    default:
        mp4ReadingAppendUnknownData(tag, key, wholeBody());
        return;
    }
}

QList<AudioTag *> readMp4Tags_E(IoStream *stream, const QList<AudioTagType> &types, const AudioTaggingOptions *options,
                                QObject *parent)
{
    // Tested before the file is read, so that a call for other tag types costs no parsing. An
    // empty list of types asks for all.
    if (!types.isEmpty() && !types.contains(AudioTagType::Mp4))
        return {};
    // The temporary tree lives until the end of this statement, which covers the whole inner call;
    // the returned tags must not point into it.
    return readMp4Tags_E(stream, readMp4File_E(stream, Mp4ReadScope::TagsAndAttributes).get(), types, options, parent);
}

QList<AudioTag *> readMp4Tags_E(IoStream *stream, const Mp4Box *root, const QList<AudioTagType> &types,
                                const AudioTaggingOptions *options, QObject *parent)
{
    if (!types.isEmpty() && !types.contains(AudioTagType::Mp4))
        return {};
    if (!options)
        options = &AudioTaggingOptions::defaultOptions();

    // Tags are created below this local owner. Those still there on return or on an exception,
    // such as an MP4 tag that got no items, are deleted with it.
    ScopeOwner owner;
    // Covers are read from their place: the stream is left where the tree read left it.
    const qint64 treeEnd = stream->device()->pos();
    auto *tag = new AudioTag(&owner);
    const QList<Mp4Box *> itemLists = findMp4Boxes(root, QStringLiteral("moov.udta.meta.ilst"));
    for (const Mp4Box *itemList : itemLists) {
        for (const Mp4Box *itemBox : itemList->children) {
            if (itemBox->type == mp4ReadingFreeformType && !mp4ReadingIsTextFreeform(itemBox)) {
                mp4ReadingAppendUnknownData(tag, itemBox->type, mp4ReadingItemBody(itemBox));
                continue;
            }
            // An item box may hold several "data" boxes, such as one per cover, and each is
            // converted by itself. A box with nothing behind its 8 header bytes has no value and
            // is skipped.
            for (const Mp4Box *dataBox : itemBox->children) {
                if (dataBox->type != QLatin1String("data") || mp4ReadingDataBodySize(dataBox) <= mp4ReadingDataHeaderSize)
                    continue;
                try {
                    readMp4TagItems_E(stream, itemBox, dataBox, tag);
                } catch (const Exception &) {
                    // The body is fetched again from its place, since the failed attempt may have
                    // left the stream anywhere. If this read throws too, the exception leaves the
                    // function and no tags are returned.
                    mp4ReadingAppendUnknownData(tag, itemBox->type, mp4ReadingDataBody_E(stream, dataBox));
                }
            }
        }
    }

    QList<AudioTag *> result;
    if (!tag->tagItems().isEmpty()) {
        auto *info = new TagInfo;
        info->setTagType(int(AudioTagType::Mp4));
        // The item lists are read as plain containers: no bytes of their own are held.
        info->setData(QByteArray());
        // Has to come before the next line, which reads the offset set here. All item lists feed
        // one tag, so the range covers them all.
        mp4ReadingSetRange(info, itemLists);
        mp4ReadingSetPrepended(info, info->offset(), root);
        tag->setInfo(info);
        result << tag;
    }

    // Both spellings of the type are looked up, and their tags come after the MP4 tag in the
    // result.
    const QList<Mp4Box *> id32Boxes = findMp4Boxes(root, QStringLiteral("moov.udta.meta.ID32"))
                                      + findMp4Boxes(root, QStringLiteral("moov.udta.meta.id32"));
    for (const Mp4Box *box : id32Boxes) {
        try {
            AudioTag *id3v2 = mp4ReadingId32Tag_E(stream, box, root, options, &owner);
            if (id3v2 && !id3v2->tagItems().isEmpty())
                result << id3v2;
        } catch (const Exception &) {
            // Logged where it was raised; the other tags still count.
        }
    }
    stream->seek_E(treeEnd);
    // Done last, when nothing more can throw from reading: from here on parent owns the returned
    // tags and the local owner no longer deletes them.
    for (AudioTag *found : result)
        found->setParent(parent);
    return result;
}
