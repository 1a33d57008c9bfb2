#pragma once

#include <QHashFunctions>

// Where an identification string comes from: the folder names, the file name or a tag field.
enum class IdStringType : int {
    FolderNames = 0,
    FileName = 1,
    Artist = 2,
    Album = 3,
    Title = 4,
    TrackNumber = 5,
    DiscNumber = 6,
    ReleaseDate = 7,
};

inline uint qHash(IdStringType type, uint seed = 0) noexcept
{
    return ::qHash(static_cast<int>(type), seed);
}
