/*
 * Collects the allowed ranges of whole-number settings in two tables, one by full key path and one
 * by key relative to a library's entry. The tagging options of the pages come from the rows that
 * TaggingOptionsSettingsPage describes, while the other settings are listed here one by one. Both
 * tables are built at the first request and stay unchanged afterwards. Lookups by key go through a
 * hash made from the table, and SettingValueCheck also walks the lists themselves.
 */
#include "app/settings/SettingRangeTable.h"

#include "app/identification/IdMainHandler.h"
#include "app/library/DuplicateResolutionCondition.h"
#include "app/library/DuplicateResolutionStrategy.h"
#include "app/library/MusicLibrary.h"
#include "app/main/QuaveroApp.h"
#include "app/model/ImageHandler.h"
#include "app/model/UpdateSet.h"
#include "app/settings/TaggingOptionsSettingsPage.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/streamio/ContainerPaddingOptions.h"
#include "tagutil/tagio/VorbisCommentTagIoOptions.h"

#include <QHash>

#include <limits>

namespace {

using RangeKind = TaggingOptionsSettingsPage::RowKind;
using RangeFormat = TaggingOptionsSettingsPage::Format;

// The largest padding offered: 16 MiB.
constexpr int maximumPaddingSetting = 16777216;

// The values a kind of tagging options row offers; a switch row has none (minimum > maximum).
QPair<int, int> taggingRowRange(RangeKind kind)
{
    switch (kind) {
    case RangeKind::PreferredPaddingSize:
    case RangeKind::MaximumPaddingSize:
        return {0, maximumPaddingSetting};
    case RangeKind::Id3Version:
        return {2, 4};
    case RangeKind::Id3v2TextEncoding:
        return {0, 6};
    case RangeKind::Id3v1TextEncoding:
    case RangeKind::CoverArtType:
        return {0, 2};
    // A reversed pair marks a kind without a range: buildSettingRanges() tests 1 <= 0, finds it
    // false and appends no row. A new kind that holds a number needs its own case above, or its
    // values get no row.
    default:
        return {1, 0};
    }
}

QString taggingKey(const QString &group, const QString &name)
{
    // The three-argument arg() fills all places in one pass, so a percent sign inside a name is
    // not taken for a place.
    return QStringLiteral("%1/%2/%3").arg(QuaveroApp::audioTaggingSetting, group, name);
}

QList<SettingRangeTable::Row> buildSettingRanges()
{
    QList<SettingRangeTable::Row> rows;
    const QPair<RangeFormat, const QString *> pages[] = {
        {RangeFormat::Id3v1, &AudioTaggingOptions::id3v1Setting}, {RangeFormat::Id3v2, &AudioTaggingOptions::id3v2Setting},
        {RangeFormat::Vorbis, &AudioTaggingOptions::vorbisSetting}, {RangeFormat::Flac, &AudioTaggingOptions::flacSetting},
        {RangeFormat::Speex, &AudioTaggingOptions::speexSetting},   {RangeFormat::Asf, &AudioTaggingOptions::asfSetting},
        {RangeFormat::Mp4, &AudioTaggingOptions::mp4Setting},       {RangeFormat::Riff, &AudioTaggingOptions::riffSetting},
        {RangeFormat::Aiff, &AudioTaggingOptions::aiffSetting}};
    for (const auto &page : pages) {
        for (const TaggingOptionsSettingsPage::Row &row : TaggingOptionsSettingsPage::rows(page.first)) {
            // The pages' own row lists drive this loop, so an option of a known numeric kind gets
            // its range without an entry here. An Id3Version row, for example, gives 2 to 4.
            const QPair<int, int> range = taggingRowRange(row.kind);
            if (range.first <= range.second)
                rows.append({taggingKey(*page.second, *row.keyName), range.first, range.second});
        }
    }
    // Read like the options of the pages above, though no page shows them.
    const QPair<int, int> padding = taggingRowRange(RangeKind::PreferredPaddingSize);
    rows.append({taggingKey(AudioTaggingOptions::opusSetting, ContainerPaddingOptions::preferredPaddingSizeSetting),
                 padding.first, padding.second});
    rows.append({taggingKey(AudioTaggingOptions::opusSetting, ContainerPaddingOptions::maximumPaddingSizeSetting),
                 padding.first, padding.second});
    const QPair<int, int> coverArtType = taggingRowRange(RangeKind::CoverArtType);
    rows.append({taggingKey(AudioTaggingOptions::vorbisCommentSetting, VorbisCommentTagIoOptions::coverArtTypeSetting),
                 coverArtType.first, coverArtType.second});

    rows.append({ImageHandler::preferredArtworkSizeSetting, 16, 2048});
    rows.append({ImageHandler::forceArtworkQualitySetting, -1, 100}); // -1: the quality is not forced
    rows.append({IdMainHandler::artistNameFormatSetting, 0, 3});
    rows.append({IdMainHandler::sortableArtistNameFormatSetting, 1, 3});
    rows.append({IdMainHandler::preferOriginalReleasesSetting, 0, 2});
    rows.append({IdMainHandler::capitalizationStyleSetting, 0, 5});
    // How a tagger's update set is given: 0 a stored set by id, 1 the set itself.
    const QString updateSetType = QStringLiteral("/type");
    rows.append({IdMainHandler::updateSetSetting + updateSetType, 0, 1});
    rows.append({IdMainHandler::capitalizationUpdateSetSetting + updateSetType, 0, 1});
    // Kept by the program, shown by no page; each reads a missing value in its own way.
    constexpr int largest = std::numeric_limits<int>::max();
    rows.append({QuaveroApp::lastVersionCheckSetting, 0, largest}); // a day number
    rows.append({MusicLibrary::librariesNextIdSetting, 1, largest});
    rows.append({UpdateSet::updateSetsNextIdSetting, 1, largest});
    return rows;
}

QString conditionTypeKey()
{
    // Names the field without an index. SettingValueCheck recognises the conditions' key as a
    // prefix and puts in the index of each stored condition: with two of them, C/T is checked as
    // C[0]/T and C[1]/T below the library's entry.
    return QStringLiteral("%1/%2").arg(MusicLibrary::duplicateResolutionConditionsSetting,
                                        DuplicateResolutionCondition::typeSetting);
}

QList<SettingRangeTable::Row> buildLibraryRanges()
{
    // The upper bounds are named enumerators, so a value added beyond one of them is out of range
    // until its row is changed.
    return {{MusicLibrary::duplicateDetectionStrategySetting, 0, MusicLibrary::detectByDestinationPath},
            {MusicLibrary::duplicateResolutionStrategySetting, int(DuplicateResolutionStrategy::LeaveInPlace),
             int(DuplicateResolutionStrategy::Delete)},
            {conditionTypeKey(), DuplicateResolutionCondition::KeepLower, DuplicateResolutionCondition::KeepClosest}};
}

QHash<QString, SettingRangeTable::Row> rowsByKey(const QList<SettingRangeTable::Row> &rows)
{
    QHash<QString, SettingRangeTable::Row> hash;
    // insert() replaces an earlier entry, so if two rows shared a key, the later one would answer
    // lookups while the list still held both.
    for (const SettingRangeTable::Row &row : rows)
        hash.insert(row.key, row);
    return hash;
}

} // namespace

const QList<SettingRangeTable::Row> &SettingRangeTable::rows()
{
    // Built on the first call rather than at program start, because the rows copy key strings that
    // are static objects of other source files and might not be constructed yet.
    static const QList<Row> table = buildSettingRanges();
    return table;
}

SettingRangeTable::Row SettingRangeTable::row(const QString &key)
{
    static const QHash<QString, Row> byKey = rowsByKey(rows());
    // An unknown key gives a default Row with both bounds 0. Callers have to ask isNull() first,
    // or they would take it for a range that allows 0 alone.
    return byKey.value(key);
}

const QList<SettingRangeTable::Row> &SettingRangeTable::libraryRows()
{
    static const QList<Row> table = buildLibraryRanges();
    return table;
}

SettingRangeTable::Row SettingRangeTable::libraryRow(const QString &key)
{
    static const QHash<QString, Row> byKey = rowsByKey(libraryRows());
    return byKey.value(key);
}
