/*
 * Looks up how a tag item type is stored in MP4 and appends the matching item boxes to the "ilst"
 * box handed in. createMp4TagBoxes_E finds the type's row in a table, splits the row's names and
 * switches on its encoding; the helpers above it cast the items to the class they need, build
 * boxes through Mp4Box and pass ownership to ilst. Most encodings need only the items given, while
 * number pairs, artists and disc TOCs also fetch other items from the whole tag. No state is kept
 * between calls except two constant statics, so boxes end up in the order in which the calls are
 * made.
 */
#include "tagutil/streamio/Mp4TagEncoding.h"

#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/BooleanTagItem.h"
#include "tagutil/DescribedTextTagItem.h"
#include "tagutil/DiscTocTagItem.h"
#include "tagutil/FloatingPointTagItem.h"
#include "tagutil/IntegerTagItem.h"
#include "tagutil/TagItem.h"
#include "tagutil/UnknownDataTagItem.h"
#include "tagutil/UnknownMp4StringTagItem.h"
#include "tagutil/streamio/Mp4Box.h"
#include "tagutil/streamio/Mp4Tables.h"
#include "tagutil/tagio/TagItemText.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace {

// The stored text of an item: dates as "yyyy-MM-dd" (a date known to the year only gives the year),
// locale items as their codes, everything else as its display text.
QString mp4TagEncodingText(const TagItem *item)
{
    if (item->dataType() == TagItemDataType::DateTime)
        return item->toString(QStringLiteral("yyyy-MM-dd"));
    return TagItemText::written(item);
}

// An item that is not an IntegerTagItem counts as 0, so it still gets a box of its own rather than
// being left out.
int mp4TagEncodingInt(const TagItem *item)
{
    const auto *number = dynamic_cast<const IntegerTagItem *>(item);
    return number ? number->intValue() : 0;
}

const QString &mp4TagEncodingITunesMean()
{
    static const QString mean = QStringLiteral("com.apple.iTunes");
    return mean;
}

// An item that is not a BooleanTagItem counts as false and is written with the caller's false
// byte.
bool mp4TagEncodingBool(const TagItem *item)
{
    const auto *flag = dynamic_cast<const BooleanTagItem *>(item);
    return flag && flag->boolValue();
}

// ilst takes over the box; the caller's pointer is empty afterwards and must not be used again.
void mp4TagEncodingAppend(Mp4Box *ilst, std::unique_ptr<Mp4Box> box)
{
    ilst->appendChild(std::move(box));
}

void mp4TagEncodingUInt16Boxes_E(Mp4Box *ilst, const QString &boxType, const QList<TagItem *> &items)
{
    // The cast to quint16 keeps the low 16 bits only, so the stored number matches the item just
    // for 0 to 65535; 65536 would be written as 0.
    for (const TagItem *item : items)
        mp4TagEncodingAppend(ilst, Mp4Box::createUInt16Box_E(boxType, quint16(mp4TagEncodingInt(item))));
}

// One byte per item: trueValue or falseValue.
void mp4TagEncodingByteBoxes_E(Mp4Box *ilst, const QString &boxType, const QList<TagItem *> &items, char trueValue,
                               char falseValue)
{
    for (const TagItem *item : items)
        mp4TagEncodingAppend(ilst,
                             Mp4Box::createByteBox_E(boxType, mp4TagEncodingBool(item) ? trueValue : falseValue));
}

// The i-th number with the i-th count of the whole tag, when there is one.
void mp4TagEncodingNumberBoxes_E(Mp4Box *ilst, const AudioTag *tag, const QString &boxType,
                                 const QList<TagItem *> &numbers, TagItemType countType, int payloadSize)
{
    // Numbers and counts are paired by position alone. With track numbers 3 and 5 and the single
    // count 12, the first box gets 3 with 12 and the second gets 5 with a null count. Counts
    // beyond the last number are not written.
    const QList<TagItem *> counts = tag->tagItems(countType);
    for (int i = 0; i < numbers.size(); ++i) {
        const auto *number = dynamic_cast<const IntegerTagItem *>(numbers.at(i));
        // The bounds check makes a missing count null, which the repeat test below depends on.
        // Numbers 3 and 3 with the one count 12 give one box, as the second 3 is skipped; with
        // counts 12 and 10 both are written. The first number is never skipped, because the range
        // searched before it is empty.
        const auto *count = i < counts.size() ? dynamic_cast<const IntegerTagItem *>(counts.at(i)) : nullptr;
        // A repeat of an earlier number without a count of its own adds nothing: the track number
        // written beside a disc TOC reads back as a second one.
        if (!count && number && std::any_of(numbers.cbegin(), numbers.cbegin() + i,
                                            [&](const TagItem *earlier) { return earlier->isEqual(number); }))
            continue;
        mp4TagEncodingAppend(ilst, Mp4Box::createNumberBox_E(boxType, number, count, payloadSize));
    }
}

// Gives one text per item in item order, with repeated and empty texts kept.
QStringList mp4TagEncodingTexts(const QList<TagItem *> &items)
{
    QStringList texts;
    texts.reserve(items.size());
    for (const TagItem *item : items)
        texts << mp4TagEncodingText(item);
    return texts;
}

void mp4TagEncodingArtists_E(Mp4Box *ilst, const AudioTag *tag, const AudioTaggingOptions *options,
                             const QList<TagItem *> &items, const QString &boxType, const QString &freeformName)
{
    // When one artist text holds all the others, the option leaves the single artists to "ARTISTS";
    // without such a text every artist stays in the artist box, where other readers look.
    QList<TagItem *> artists = tag->tagItems(TagItemType::Artist);
    // The call works on a local list of pointers, so the order inside the tag stays as it was.
    // When it returns true, the code below takes the first entry to be the text that holds all the
    // others.
    const bool combined = AudioTag::reorderMultipleArtistTagItems(artists);
    const bool combinedOnly = options->multipleArtistsInExtraFieldOnly && combined;
    // Take the artists "A/B", "A" and "B", with "A/B" recognised as the combined text. With the
    // option on, the artist box holds "A/B" alone; with it off, it holds all the items passed in.
    // Either way the freeform box gets "A" and "B". If no text is combined, the freeform box
    // repeats every artist of the tag.
    Mp4TagEncoding::createMp4TextBoxes_E(ilst, boxType, combinedOnly ? artists.mid(0, 1) : items);
    if (combined)
        artists.removeFirst();
    Mp4TagEncoding::createMp4ReverseDnsBoxes_E(ilst, freeformName, artists);
}

void mp4TagEncodingDiscTocs_E(Mp4Box *ilst, const AudioTag *tag, const QList<TagItem *> &items, const QString &tocName,
                              const QString &trackName)
{
    QStringList texts;
    for (const TagItem *item : items) {
        const auto *toc = dynamic_cast<const DiscTocTagItem *>(item);
        // An item that is not a disc TOC adds an empty text instead of being dropped, so the texts
        // keep the positions of the items.
        texts << (toc ? toc->toTocString(DiscTocTagItem::DecimalWithDiscId) : QString());
    }
    if (!texts.isEmpty())
        mp4TagEncodingAppend(ilst, Mp4Box::createReverseDnsBox_E(mp4TagEncodingITunesMean(), tocName, texts));
    // This box depends on the tag's track numbers and not on the items passed in. Only the first
    // track number is stored, as text, even if the tag has several.
    const QList<TagItem *> tracks = tag->tagItems(TagItemType::TrackNumber);
    if (!tracks.isEmpty())
        mp4TagEncodingAppend(ilst, Mp4Box::createReverseDnsBox_E(trackName, tracks.first()->toString(QString())));
}

// The bytes are a whole "data" body as read (version, type indicator, locale, payload); for a
// freeform key they are the item box's whole body, its "mean" and "name" boxes included.
void mp4TagEncodingUnknownData(Mp4Box *ilst, const QList<TagItem *> &items)
{
    for (const TagItem *item : items) {
        const auto *unknown = dynamic_cast<const UnknownDataTagItem *>(item);
        if (!unknown)
            continue;
        if (unknown->key() == QLatin1String("----")) {
            mp4TagEncodingAppend(ilst, std::make_unique<Mp4Box>(unknown->key(), unknown->data()));
            continue;
        }
        // The outer box starts with an empty body because its content is the "data" child added
        // next. The stored bytes already include the header fields of that body, so nothing may be
        // put in front of them.
        auto box = std::make_unique<Mp4Box>(unknown->key(), QByteArray());
        box->appendChild(std::make_unique<Mp4Box>(QStringLiteral("data"), unknown->data()));
        mp4TagEncodingAppend(ilst, std::move(box));
    }
}

// The texts of items that share an item box (the same key, or freeform mean and name), in the order
// of their first items.
struct Mp4TagEncodingBox
{
    QString key;
    QString mean;
    QString name;
    QStringList texts;
};

void mp4TagEncodingAddText(QList<Mp4TagEncodingBox> &boxes, const QString &key, const QString &mean,
                           const QString &name, const QString &text)
{
    // All three fields must match, and the comparison is case-sensitive. A linear search keeps the
    // boxes in order of first appearance, which a hash would lose: texts for keys X, Y, X give box
    // X with two texts, then box Y with one.
    for (Mp4TagEncodingBox &box : boxes) {
        if (box.key == key && box.mean == mean && box.name == name) {
            box.texts << text;
            return;
        }
    }
    boxes.append({key, mean, name, {text}});
}

void mp4TagEncodingUnknownStrings_E(Mp4Box *ilst, const QList<TagItem *> &items)
{
    QList<Mp4TagEncodingBox> boxes;
    for (const TagItem *item : items) {
        if (const auto *unknown = dynamic_cast<const UnknownMp4StringTagItem *>(item)) {
            // Mean and name are blanked for ordinary keys, so that items with the same key share a
            // box whatever else they carry.
            const bool freeform = unknown->key() == QLatin1String("----");
            mp4TagEncodingAddText(boxes, unknown->key(), freeform ? unknown->mean() : QString(),
                                  freeform ? unknown->name() : QString(), unknown->text());
        }
    }
    for (const Mp4TagEncodingBox &box : qAsConst(boxes)) {
        if (box.key == QLatin1String("----"))
            mp4TagEncodingAppend(ilst, Mp4Box::createReverseDnsBox_E(box.mean, box.name, box.texts));
        else
            mp4TagEncodingAppend(ilst, Mp4Box::createTextBox_E(box.key, box.texts));
    }
}

// Freeform items named by their descriptions, one item box per description.
void mp4TagEncodingDescribed_E(Mp4Box *ilst, const QList<TagItem *> &items)
{
    // Key and mean stay empty here, so the grouping goes by description alone, held in the name
    // field. Items of another class are skipped.
    QList<Mp4TagEncodingBox> boxes;
    for (const TagItem *item : items) {
        if (const auto *described = dynamic_cast<const DescribedTextTagItem *>(item))
            mp4TagEncodingAddText(boxes, QString(), QString(), described->description(), described->text());
    }
    for (const Mp4TagEncodingBox &box : qAsConst(boxes))
        mp4TagEncodingAppend(ilst, Mp4Box::createReverseDnsBox_E(mp4TagEncodingITunesMean(), box.name, box.texts));
}

} // namespace

void Mp4TagEncoding::createMp4TextBoxes_E(Mp4Box *ilst, const QString &boxType, const QList<TagItem *> &items)
{
    if (!items.isEmpty())
        mp4TagEncodingAppend(ilst, Mp4Box::createTextBox_E(boxType, mp4TagEncodingTexts(items)));
}

void Mp4TagEncoding::createMp4ReverseDnsBoxes_E(Mp4Box *ilst, const QString &name, const QList<TagItem *> &items)
{
    // The check matters to the artist path, which passes an empty list when the tag has no
    // artists.
    if (!items.isEmpty())
        mp4TagEncodingAppend(ilst, Mp4Box::createReverseDnsBox_E(mp4TagEncodingITunesMean(), name,
                                                                 mp4TagEncodingTexts(items)));
}

void Mp4TagEncoding::createMp4TagBoxes_E(Mp4Box *ilst, const AudioTag *tag, const AudioTaggingOptions *options,
                                         TagItemType type, const QList<TagItem *> &items)
{
    const auto &rows = mp4ItemEncodingRows();
    const auto row = std::find_if(rows.cbegin(), rows.cend(), [type](const Mp4ItemEncodingRow &r) { return r.type == type; });
    if (row == rows.cend())
        return;
    // split() returns at least one element even for an empty string, so first() has an entry to
    // return. name refers into names, which therefore has to stay alive and unchanged until the
    // end of the method.
    const QStringList names = QString::fromLatin1(row->names).split(QLatin1Char('|'));
    const QString &name = names.first();
    // There is no default label, so an encoding without a case would leave the switch and append
    // nothing.
    switch (row->encoding) {
    case Mp4ItemEncoding::Freeform:
        if (names.size() > 1) {
            // A release country is written under each of its names, and both are read back: each
            // value goes once under each name, or every save would double the boxes.
            QList<TagItem *> distinct;
            // The first of several equal items is kept, in its original place. With two names, one
            // country reads back as two equal items; without this step the next save would put two
            // texts under each name, and four would be read back.
            for (TagItem *item : items) {
                if (std::none_of(distinct.cbegin(), distinct.cend(),
                                 [item](const TagItem *earlier) { return earlier->isEqual(item); }))
                    distinct.append(item);
            }
            for (const QString &each : names)
                createMp4ReverseDnsBoxes_E(ilst, each, distinct);
            return;
        }
        // With a single name nothing is multiplied on reading, so repeated values are written as
        // they stand.
        createMp4ReverseDnsBoxes_E(ilst, name, items);
        return;
    case Mp4ItemEncoding::Text:
        createMp4TextBoxes_E(ilst, name, items);
        return;
    case Mp4ItemEncoding::Artwork:
        mp4TagEncodingAppend(ilst, Mp4Box::createArtworkBox_E(name, items));
        return;
    case Mp4ItemEncoding::Rating:
        // For example, 0.5 gives 50.5 and is stored as 50, while 1.0 gives exactly 100. An item of
        // another class counts as 0.0 and is stored as 1.
        for (const TagItem *item : items) {
            const auto *rating = dynamic_cast<const FloatingPointTagItem *>(item);
            // 0.0 to 1.0 becomes 1 to 100, cut toward zero.
            const int value = int((rating ? rating->doubleValue() : 0.0) * 99.0 + 1.0);
            mp4TagEncodingAppend(ilst, Mp4Box::createUInt16Box_E(name, quint16(value)));
        }
        return;
    case Mp4ItemEncoding::UInt16:
        mp4TagEncodingUInt16Boxes_E(ilst, name, items);
        return;
    case Mp4ItemEncoding::ExplicitContent:
        // False is written as 2 here, unlike the Flag case, which writes 0; the two byte pairs
        // must not be merged.
        mp4TagEncodingByteBoxes_E(ilst, name, items, 1, 2);
        return;
    case Mp4ItemEncoding::Flag:
        mp4TagEncodingByteBoxes_E(ilst, name, items, 1, 0);
        return;
    case Mp4ItemEncoding::NumberPair:
        // Any type other than DiscNumber that uses this encoding is paired with the track counts.
        if (type == TagItemType::DiscNumber)
            mp4TagEncodingNumberBoxes_E(ilst, tag, name, items, TagItemType::DiscCount, 6);
        else
            mp4TagEncodingNumberBoxes_E(ilst, tag, name, items, TagItemType::TrackCount, 8);
        return;
    case Mp4ItemEncoding::Described:
        mp4TagEncodingDescribed_E(ilst, items);
        return;
    case Mp4ItemEncoding::Artists:
        // value(1) yields an empty string if the row has only one name, where indexing would be
        // out of range.
        mp4TagEncodingArtists_E(ilst, tag, options, items, name, names.value(1));
        return;
    case Mp4ItemEncoding::DiscToc:
        mp4TagEncodingDiscTocs_E(ilst, tag, items, name, names.value(1));
        return;
    case Mp4ItemEncoding::UnknownData:
        mp4TagEncodingUnknownData(ilst, items);
        return;
    case Mp4ItemEncoding::UnknownString:
        mp4TagEncodingUnknownStrings_E(ilst, items);
        return;
    }
}

const QList<TagItemType> &Mp4TagEncoding::supportedTags()
{
    // The list is filled on the first call, and later calls return the same object, so the
    // reference stays valid for callers that keep it.
    static const QList<TagItemType> types = [] {
        QList<TagItemType> result;
        // The numbers are cast without a check, so each table row has to hold the value of a real
        // TagItemType. Order and repeats follow the table.
        for (int number : mp4SupportedTagTypeRows())
            result.append(TagItemType(number));
        return result;
    }();
    return types;
}
