/*
 * Maps a tag item type to its display name through an array indexed by number.
 */
#include "tagutil/TagItemType.h"

#include "coreutil/UiString.h"

QString toUiString(TagItemType type)
{
#define QUAVERO_DISPLAY_NAME_ID(number, name, base, dataType, category, displayNameId) displayNameId,
    static const quint32 displayNameIds[] = {QUAVERO_TAG_ITEM_TYPES(QUAVERO_DISPLAY_NAME_ID)};
#undef QUAVERO_DISPLAY_NAME_ID
    static_assert(sizeof(displayNameIds) / sizeof(displayNameIds[0]) == tagItemTypeCount);

    const int number = static_cast<int>(type);
    // The range tests come first to keep the index valid; UnknownApeData (109) has id 0.
    if (number < 0 || number >= tagItemTypeCount || displayNameIds[number] == 0)
        return QString();
    return UiString(displayNameIds[number]).toString(false);
}
