#pragma once

#include <QString>

// The write options of the chunk containers that carry an ID3v2 tag in a chunk (AIFF and RIFF): the
// largest padding chunk kept, and the ID3v2 version and text encoding of that chunk. A plain value
// held in AudioTaggingOptions; the containers name it AiffStreamIo::Options and RiffStreamIo::Options.
struct ChunkContainerOptions
{
    int maximumPaddingSize = 8192;
    int id3Version = 3;      // an Id3v2Version
    int id3TextEncoding = 6; // an Id3v2TextEncoding

    static const QString maximumPaddingSizeSetting;
    static const QString id3VersionSetting;
    static const QString id3TextEncodingSetting;

    static ChunkContainerOptions readFromSettings(const QString &group);
    static void writeToSettings(const ChunkContainerOptions &options, const QString &group);

    friend bool operator==(const ChunkContainerOptions &a, const ChunkContainerOptions &b)
    {
        return a.maximumPaddingSize == b.maximumPaddingSize && a.id3Version == b.id3Version
               && a.id3TextEncoding == b.id3TextEncoding;
    }
    friend bool operator!=(const ChunkContainerOptions &a, const ChunkContainerOptions &b) { return !(a == b); }
};
