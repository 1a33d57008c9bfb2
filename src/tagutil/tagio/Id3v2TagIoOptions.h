#pragma once

#include <QString>

// The ID3v2 write options, a plain value held in AudioTaggingOptions. The ID3v2 reader-writer names
// it Id3v2TagIo::Options; the settings keys below the caller's group are the static members.
struct Id3v2TagIoOptions
{
    int version = 3;                 // an Id3v2Version
    int textEncoding = 6;            // an Id3v2TextEncoding
    bool useUnsync = false;
    bool iTunesTags = false;
    int preferredPaddingSize = 2048;
    int maximumPaddingSize = 8192;
    // The total size of the tag being replaced, set by the caller for one write; never stored.
    int existingTagSize = 0;
    // Set by the caller for one read whose equal items are dropped afterwards; never stored. The
    // reader then makes no item for a value that its frame held before.
    bool dropRepeatedValues = false;

    static const QString versionSetting;
    static const QString textEncodingSetting;
    static const QString useUnsynchronizationSetting;
    static const QString useIncompatibleItunesTagsSetting;
    static const QString preferredPaddingSizeSetting;
    static const QString maximumPaddingSizeSetting;

    static Id3v2TagIoOptions readFromSettings(const QString &group);
    static void writeToSettings(const Id3v2TagIoOptions &options, const QString &group);

    friend bool operator==(const Id3v2TagIoOptions &a, const Id3v2TagIoOptions &b);
    friend bool operator!=(const Id3v2TagIoOptions &a, const Id3v2TagIoOptions &b) { return !(a == b); }
};
