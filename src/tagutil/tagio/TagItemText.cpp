/*
 * Gives the text forms that tag formats store for items. The item's type picks the format passed
 * to toString, while the replay gain values and their keys come as two lists that are matched by
 * position.
 */
#include "tagutil/tagio/TagItemText.h"

#include "tagutil/LanguageTagItem.h"
#include "tagutil/ReleaseCountryTagItem.h"
#include "tagutil/ScriptTagItem.h"
#include "tagutil/VolumeAdjustmentTagItem.h"

QString TagItemText::written(const TagItem *item)
{
    switch (item->type()) {
    case TagItemType::Language:
        return item->toString(LanguageTagItem::iso639Part2T);
    case TagItemType::ReleaseCountry:
        return item->toString(ReleaseCountryTagItem::iso3166Part1Alpha2);
    case TagItemType::Script:
        return item->toString(ScriptTagItem::iso15924);
    default:
        return item->toString(QString());
    }
}

QStringList TagItemText::replayGain(const VolumeAdjustmentTagItem *item)
{
    const auto text = [](double value, int decimals, const QString &unit) {
        // A gain of -6.5 becomes "-6.50 dB" and a peak of 0.98 becomes "0.980000".
        return value == 0 ? QString() : QString::number(value, 'f', decimals) + unit;
    };
    const QString decibels = QStringLiteral(" dB");
    return {text(item->albumGain(), 2, decibels), text(item->albumPeak(), 6, QString()),
            text(item->trackGain(), 2, decibels), text(item->trackPeak(), 6, QString())};
}

const QStringList &TagItemText::replayGainKeys()
{
    // The order must stay that of replayGain above, or values end up under the wrong keys.
    static const QStringList keys = {QStringLiteral("REPLAYGAIN_ALBUM_GAIN"), QStringLiteral("REPLAYGAIN_ALBUM_PEAK"),
                                     QStringLiteral("REPLAYGAIN_TRACK_GAIN"), QStringLiteral("REPLAYGAIN_TRACK_PEAK")};
    return keys;
}
