#pragma once

#include <QString>

// The ASF write options: the padding of the Header Object and whether track and disc totals are
// written as attributes of their own. A plain value held in AudioTaggingOptions; the ASF container
// names it AsfStreamIo::Options.
struct AsfStreamIoOptions
{
    int preferredPaddingSize = 2048;
    int maximumPaddingSize = 8192;
    bool writeTrackAndDiscCountSeparately = false;

    static const QString preferredPaddingSizeSetting;
    static const QString maximumPaddingSizeSetting;
    static const QString writeTrackAndDiscCountSeparatelySetting;

    static AsfStreamIoOptions readFromSettings(const QString &group);
    static void writeToSettings(const AsfStreamIoOptions &options, const QString &group);

    friend bool operator==(const AsfStreamIoOptions &a, const AsfStreamIoOptions &b)
    {
        return a.preferredPaddingSize == b.preferredPaddingSize && a.maximumPaddingSize == b.maximumPaddingSize
               && a.writeTrackAndDiscCountSeparately == b.writeTrackAndDiscCountSeparately;
    }
    friend bool operator!=(const AsfStreamIoOptions &a, const AsfStreamIoOptions &b) { return !(a == b); }
};
