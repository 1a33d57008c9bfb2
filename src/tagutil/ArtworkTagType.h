#pragma once

#include <QHashFunctions>
#include <QString>
#include <QtGlobal>

// What an album cover shows, numbered as the picture types of ID3v2.
enum class ArtworkTagType : int {
    Other = 0,
    FileIcon = 1,
    Icon = 2,
    FrontCover = 3,
    BackCover = 4,
    LeafletPage = 5,
    Media = 6,
    LeadArtist = 7,
    Artist = 8,
    Conductor = 9,
    Band = 10,
    Composer = 11,
    Lyricist = 12,
    RecordingLocation = 13,
    DuringRecording = 14,
    DuringPerformance = 15,
    VideoScreenCapture = 16,
    Unknown = 17,
    Illustration = 18,
    ArtistLogo = 19,
    PublisherLogo = 20,
};

inline uint qHash(ArtworkTagType type, uint seed = 0)
{
    return ::qHash(static_cast<int>(type), seed);
}

// The display name; an empty text for a value outside the enumeration.
QString toUiString(ArtworkTagType type);
