/*
 * Looks up a tag type's display name by its integer value.
 */
#include "tagutil/AudioTagType.h"

#include "tagutil/TagModelNameTables.h"

QString toUiString(AudioTagType type)
{
    return TagModelNameTables::displayName(TagModelNameTables::audioTagTypes(), static_cast<int>(type));
}
