/*
 * Finds a category's message id by its number and turns it into text.
 */
#include "tagutil/TagItemCategory.h"

#include "coreutil/UiString.h"

QString toUiString(TagItemCategory category)
{
#define QUAVERO_DISPLAY_NAME_ID(number, name, displayNameId, ...) displayNameId,
    // The number column is dropped, so rows must stay in ascending order without gaps.
    static const quint32 displayNameIds[] = {QUAVERO_TAG_ITEM_CATEGORIES(QUAVERO_DISPLAY_NAME_ID)};
#undef QUAVERO_DISPLAY_NAME_ID
    static_assert(sizeof(displayNameIds) / sizeof(displayNameIds[0]) == tagItemCategoryCount);

    const int number = static_cast<int>(category);
    if (number < 0 || number >= tagItemCategoryCount)
        return QString();
    return UiString(displayNameIds[number]).toString(false);
}
