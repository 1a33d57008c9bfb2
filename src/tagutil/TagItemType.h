#pragma once

#include "tagutil/TagItemTable.h"

#include <QHashFunctions>
#include <QString>

// The first number after the last tag item type.
constexpr int tagItemTypeCount = 126;

// The number itself, so that types serve as hash keys.
inline uint qHash(TagItemType type, uint seed = 0) noexcept
{
    return ::qHash(static_cast<int>(type), seed);
}

// The display name of a type; empty for the format-specific unknown-field types, which the user never
// picks, and for a number outside the table.
QString toUiString(TagItemType type);
