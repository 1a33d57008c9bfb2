/*
 * Looks up display names by enumerator number and fits computed doubles into int.
 */
#include "tagutil/AudioAttributes.h"

#include "tagutil/TagModelNameTables.h"

#include <cmath>
#include <limits>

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

int AudioAttributes::clampedInt(double value)
{
    // NaN compares false with everything, so both limit checks below would let it through to the
    // cast.
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    // In range by now, so the cast is defined; the fraction goes towards zero: -1.9 gives -1.
    return int(std::trunc(value));
}
