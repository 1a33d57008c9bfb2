#include "tagutil/AudioAttributes.h"

#include "tagutil/TagModelNameTables.h"

using namespace TagModelNameTables;

QString toUiString(AudioContainerType type)
{
    return displayName(audioContainerTypes(), static_cast<int>(type));
}

QString toUiString(BitrateType type)
{
    return displayName(bitrateTypes(), static_cast<int>(type));
}

QString toUiString(CompressionType type)
{
    return displayName(compressionTypes(), static_cast<int>(type));
}
