#pragma once

#include <QString>

// The write options of the containers that pad their tag area (FLAC, MP4 and Opus): the padding
// left when a new padding size is needed, and the largest leftover kept as padding. A plain value
// held in AudioTaggingOptions; the containers name it FlacStreamIo::Options, Mp4StreamIo::Options
// and OpusStreamIo::Options.
struct ContainerPaddingOptions
{
    int preferredPaddingSize = 2048;
    int maximumPaddingSize = 8192;

    static const QString preferredPaddingSizeSetting;
    static const QString maximumPaddingSizeSetting;

    static ContainerPaddingOptions readFromSettings(const QString &group);
    static void writeToSettings(const ContainerPaddingOptions &options, const QString &group);

    friend bool operator==(const ContainerPaddingOptions &a, const ContainerPaddingOptions &b)
    {
        return a.preferredPaddingSize == b.preferredPaddingSize && a.maximumPaddingSize == b.maximumPaddingSize;
    }
    friend bool operator!=(const ContainerPaddingOptions &a, const ContainerPaddingOptions &b) { return !(a == b); }
};
