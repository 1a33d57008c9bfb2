#pragma once

#include <QHashFunctions>

// How sure an identified value is.
enum class IdSegmentAccuracy : int {
    None = 0,
    Low = 1,
    Medium = 2,
    High = 3,
};

inline uint qHash(IdSegmentAccuracy accuracy, uint seed = 0) noexcept
{
    return ::qHash(static_cast<int>(accuracy), seed);
}
