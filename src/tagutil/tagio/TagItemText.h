#pragma once

#include <QStringList>

class TagItem;
class VolumeAdjustmentTagItem;

// The text the tag formats store for an item: a language, a release country and a script as
// their standard codes (ISO 639-2/T, ISO 3166-1 alpha-2, ISO 15924), any other item as its plain
// text. Formats with rules of their own apply them first.
class TagItemText
{
public:
    TagItemText() = delete;

    static QString written(const TagItem *item);
    // The four replay gain values as the formats store them, in the order album gain, album peak,
    // track gain, track peak. A value of 0 means "not set" and gives an empty text: written as
    // "0.00 dB", it would make a player in album mode skip its fallback to the track gain.
    static QStringList replayGain(const VolumeAdjustmentTagItem *item);
    // The keys of these values in APE tags and in ID3v2 "TXXX" frames, in the same order.
    static const QStringList &replayGainKeys();
};
