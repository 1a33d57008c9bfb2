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
#include "tagutil/streamio/Mp4TagEncodingTable.h"
#include "tagutil/tagio/TagItemText.h"

#include <QObject>
#include <QString>

namespace {

const int mp4TagEncodingTextLimit = 255;

// The stored text of an item: dates as "yyyy-MM-dd" (a date known to the year only gives the year),
// locale items as their codes, everything else as its display text.
QString mp4TagEncodingText(const TagItem *item)
{
    if (item->dataType() == TagItemDataType::DateTime)
        return item->toString(QStringLiteral("yyyy-MM-dd"));
    return TagItemText::written(item);
}

int mp4TagEncodingInt(const TagItem *item)
{
    const auto *number = dynamic_cast<const IntegerTagItem *>(item);
    return number ? number->intValue() : 0;
}

bool mp4TagEncodingBool(const TagItem *item)
{
    const auto *flag = dynamic_cast<const BooleanTagItem *>(item);
    return flag && flag->boolValue();
}

// Adds a box made by a builder under a scratch parent to ilst.
void mp4TagEncodingAppend(Mp4Box *ilst, Mp4Box *box)
{
    ilst->appendChild(box);
}

void mp4TagEncodingUInt16Boxes_E(Mp4Box *ilst, const QString &boxType, const QList<TagItem *> &items)
{
    for (const TagItem *item : items)
        mp4TagEncodingAppend(ilst, Mp4Box::createUInt16Box_E(boxType, quint16(mp4TagEncodingInt(item)), ilst));
}

// One byte per item: trueValue or falseValue.
void mp4TagEncodingByteBoxes_E(Mp4Box *ilst, const QString &boxType, const QList<TagItem *> &items, char trueValue,
                               char falseValue)
{
    for (const TagItem *item : items)
        mp4TagEncodingAppend(ilst, Mp4Box::createByteBox_E(boxType, mp4TagEncodingBool(item) ? trueValue : falseValue,
                                                           ilst));
}

// The i-th number with the i-th count of the whole tag, when there is one.
void mp4TagEncodingNumberBoxes_E(Mp4Box *ilst, const AudioTag *tag, const QString &boxType,
                                 const QList<TagItem *> &numbers, TagItemType countType, int payloadSize)
{
    const QList<TagItem *> counts = tag->tagItems(countType);
    for (int i = 0; i < numbers.size(); ++i) {
        const auto *number = dynamic_cast<const IntegerTagItem *>(numbers.at(i));
        const auto *count = i < counts.size() ? dynamic_cast<const IntegerTagItem *>(counts.at(i)) : nullptr;
        mp4TagEncodingAppend(ilst, Mp4Box::createNumberBox_E(boxType, number, count, payloadSize, ilst));
    }
}

void mp4TagEncodingArtists_E(Mp4Box *ilst, const AudioTaggingOptions *options, const QList<TagItem *> &items)
{
    const bool first = options->multipleArtistsInExtraFieldOnly && items.size() >= 2;
    Mp4TagEncoding::createMp4TextBoxes_E(ilst, QStringLiteral("\u00a9ART"), first ? items.mid(0, 1) : items);
    // "ARTISTS" carries the single artists: a combined artist text that holds all others is left out.
    QList<TagItem *> singles = items;
    if (AudioTag::reorderMultipleArtistTagItems(singles))
        singles.removeFirst();
    Mp4TagEncoding::createMp4ReverseDnsBoxes_E(ilst, QStringLiteral("ARTISTS"), singles);
}

void mp4TagEncodingDiscTocs_E(Mp4Box *ilst, const AudioTag *tag, const QList<TagItem *> &items)
{
    for (const TagItem *item : items) {
        const auto *toc = dynamic_cast<const DiscTocTagItem *>(item);
        const QString text = toc ? toc->toTocString(DiscTocTagItem::DecimalWithDiscId) : QString();
        mp4TagEncodingAppend(ilst, Mp4Box::createReverseDnsBox_E(QStringLiteral("iTunes_CDDB_1"), text, ilst));
    }
    const QList<TagItem *> tracks = tag->tagItems(TagItemType::TrackNumber);
    if (!tracks.isEmpty())
        mp4TagEncodingAppend(ilst, Mp4Box::createReverseDnsBox_E(QStringLiteral("iTunes_CDDB_TrackNumber"),
                                                                 tracks.first()->toString(QString()), ilst));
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
            mp4TagEncodingAppend(ilst, new Mp4Box(unknown->key(), unknown->data(), ilst));
            continue;
        }
        QObject scratch;
        auto *box = new Mp4Box(unknown->key(), QByteArray(), &scratch);
        box->appendChild(new Mp4Box(QStringLiteral("data"), unknown->data(), box));
        box->setParent(ilst);
        mp4TagEncodingAppend(ilst, box);
    }
}

void mp4TagEncodingUnknownStrings_E(Mp4Box *ilst, const QList<TagItem *> &items)
{
    for (const TagItem *item : items) {
        const auto *unknown = dynamic_cast<const UnknownMp4StringTagItem *>(item);
        if (!unknown)
            continue;
        if (unknown->key() == QLatin1String("----"))
            mp4TagEncodingAppend(ilst, Mp4Box::createReverseDnsBox_E(unknown->mean(), unknown->name(),
                                                                     unknown->text(), ilst));
        else
            mp4TagEncodingAppend(ilst, Mp4Box::createTextBox_E(unknown->key(), unknown->text(),
                                                               mp4TagEncodingTextLimit, ilst));
    }
}

// Freeform items named by their descriptions.
void mp4TagEncodingDescribed_E(Mp4Box *ilst, const QList<TagItem *> &items)
{
    for (const TagItem *item : items) {
        const auto *described = dynamic_cast<const DescribedTextTagItem *>(item);
        if (described)
            mp4TagEncodingAppend(ilst, Mp4Box::createReverseDnsBox_E(described->description(), described->text(),
                                                                     ilst));
    }
}

} // namespace

void Mp4TagEncoding::createMp4TextBoxes_E(Mp4Box *ilst, const QString &boxType, const QList<TagItem *> &items)
{
    for (const TagItem *item : items) {
        const int limit = item->type() == TagItemType::Lyrics ? -1 : mp4TagEncodingTextLimit;
        mp4TagEncodingAppend(ilst, Mp4Box::createTextBox_E(boxType, mp4TagEncodingText(item), limit, ilst));
    }
}

void Mp4TagEncoding::createMp4ReverseDnsBoxes_E(Mp4Box *ilst, const QString &name, const QList<TagItem *> &items)
{
    for (const TagItem *item : items)
        mp4TagEncodingAppend(ilst, Mp4Box::createReverseDnsBox_E(name, mp4TagEncodingText(item), ilst));
}

void Mp4TagEncoding::createMp4TagBoxes_E(Mp4Box *ilst, const AudioTag *tag, const AudioTaggingOptions *options,
                                         TagItemType type, const QList<TagItem *> &items)
{
    switch (type) {
    case TagItemType::Artist:
        mp4TagEncodingArtists_E(ilst, options, items);
        return;
    case TagItemType::Artwork:
        mp4TagEncodingAppend(ilst, Mp4Box::createArtworkBox_E(QStringLiteral("covr"), items, ilst));
        return;
    case TagItemType::Bpm:
        mp4TagEncodingUInt16Boxes_E(ilst, QStringLiteral("tmpo"), items);
        return;
    case TagItemType::MovementCount:
        mp4TagEncodingUInt16Boxes_E(ilst, QStringLiteral("\u00a9mvc"), items);
        return;
    case TagItemType::MovementNumber:
        mp4TagEncodingUInt16Boxes_E(ilst, QStringLiteral("\u00a9mvi"), items);
        return;
    case TagItemType::Rating:
        for (const TagItem *item : items) {
            const auto *rating = dynamic_cast<const FloatingPointTagItem *>(item);
            // 0.0 to 1.0 becomes 1 to 100, cut toward zero.
            const int value = int((rating ? rating->doubleValue() : 0.0) * 99.0 + 1.0);
            mp4TagEncodingAppend(ilst, Mp4Box::createUInt16Box_E(QStringLiteral("rate"), quint16(value), ilst));
        }
        return;
    case TagItemType::ExplicitContent:
        mp4TagEncodingByteBoxes_E(ilst, QStringLiteral("rtng"), items, 1, 2);
        return;
    case TagItemType::GaplessPlayback:
        mp4TagEncodingByteBoxes_E(ilst, QStringLiteral("pgap"), items, 1, 0);
        return;
    case TagItemType::IsClassicalMusic:
        mp4TagEncodingByteBoxes_E(ilst, QStringLiteral("shwm"), items, 1, 0);
        return;
    case TagItemType::IsPodcast:
        mp4TagEncodingByteBoxes_E(ilst, QStringLiteral("pcst"), items, 1, 0);
        return;
    case TagItemType::PartOfCompilation:
        mp4TagEncodingByteBoxes_E(ilst, QStringLiteral("cpil"), items, 1, 0);
        return;
    case TagItemType::TrackNumber:
        mp4TagEncodingNumberBoxes_E(ilst, tag, QStringLiteral("trkn"), items, TagItemType::TrackCount, 8);
        return;
    case TagItemType::DiscNumber:
        mp4TagEncodingNumberBoxes_E(ilst, tag, QStringLiteral("disk"), items, TagItemType::DiscCount, 6);
        return;
    case TagItemType::DiscToc:
        mp4TagEncodingDiscTocs_E(ilst, tag, items);
        return;
    case TagItemType::ReleaseCountry:
        createMp4ReverseDnsBoxes_E(ilst, QStringLiteral("MusicBrainz Album Release Country"), items);
        createMp4ReverseDnsBoxes_E(ilst, QStringLiteral("Country"), items);
        return;
    case TagItemType::UnknownMp4Data:
        mp4TagEncodingUnknownData(ilst, items);
        return;
    case TagItemType::UnknownMp4String:
        mp4TagEncodingUnknownStrings_E(ilst, items);
        return;
    case TagItemType::UserDefinedLink:
    case TagItemType::UserDefinedText:
        mp4TagEncodingDescribed_E(ilst, items);
        return;
    default:
        break;
    }
    const Mp4TagEncodingRow *row = mp4TagEncodingRow(type);
    if (!row)
        return;
    if (row->freeform)
        createMp4ReverseDnsBoxes_E(ilst, row->name, items);
    else
        createMp4TextBoxes_E(ilst, row->name, items);
}

const QList<TagItemType> &Mp4TagEncoding::supportedTags()
{
    static const QList<TagItemType> types = [] {
        QList<TagItemType> result;
        for (const Mp4TagEncodingRow &row : mp4TagEncodingRows())
            result.append(row.type);
        // The counts go into the number pairs of the track and disc numbers.
        result.append(TagItemType::DiscCount);
        result.append(TagItemType::TrackCount);
        std::sort(result.begin(), result.end());
        return result;
    }();
    return types;
}
