#pragma once

#include <QHashFunctions>

// What a piece of text is taken to mean; the key of every per-meaning table of the identification.
enum class IdSegmentInterpretation : int {
    None = 0,
    Artist = 1,
    Album = 2,
    Title = 3,
    TrackNumber = 4,
    TrackCount = 5,
    DiscNumber = 6,
    DiscCount = 7,
    ReleaseDate = 8,
};

inline uint qHash(IdSegmentInterpretation interpretation, uint seed = 0) noexcept
{
    return ::qHash(static_cast<int>(interpretation), seed);
}
