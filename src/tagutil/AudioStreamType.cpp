/*
 * Looks up display names by enum number; Matroska (15) has one too.
 */
#include "tagutil/AudioStreamType.h"

#include "tagutil/AudioStreamTable.h"

QString toUiString(AudioStreamType type)
{
    return TagModelNameTables::displayName(AudioStreamTable::displayNames(), static_cast<int>(type));
}
