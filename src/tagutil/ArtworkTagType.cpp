/*
 * Gives picture types their display text, looked up by enumerator number.
 */
#include "tagutil/ArtworkTagType.h"

#include "tagutil/TagModelNameTables.h"

QString toUiString(ArtworkTagType type)
{
    return TagModelNameTables::displayName(TagModelNameTables::artworkTagTypes(), static_cast<int>(type));
}
