#pragma once

#include <QHashFunctions>

// The kind of value a tag item class carries.
enum class TagItemDataType : int {
    Boolean = 0,
    DateTime = 1, // a PartialDateTime
    FloatingPoint = 2,
    Integer = 3,
    Image = 4, // an album cover
    String = 5,
    Other = 6, // binary and structured values
};

// The number itself, so that data types serve as hash keys.
inline uint qHash(TagItemDataType type, uint seed = 0) noexcept
{
    return ::qHash(static_cast<int>(type), seed);
}
