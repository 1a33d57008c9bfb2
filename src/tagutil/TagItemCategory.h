#pragma once

#include "tagutil/TagItemTable.h"

#include <QHashFunctions>
#include <QString>

// The first number after the last category.
constexpr int tagItemCategoryCount = 18;

inline uint qHash(TagItemCategory category, uint seed = 0) noexcept
{
    return ::qHash(static_cast<int>(category), seed);
}

// The display name of a category; empty for a number outside the table.
QString toUiString(TagItemCategory category);
