/*
 * Loads and stores the two padding sizes as integers, with reader and writer building the same
 * keys from the group and the names below.
 */
#include "tagutil/streamio/ContainerPaddingOptions.h"

#include "coreutil/Settings.h"

const QString ContainerPaddingOptions::preferredPaddingSizeSetting = QStringLiteral("preferredPaddingSize");
const QString ContainerPaddingOptions::maximumPaddingSizeSetting = QStringLiteral("maximumPaddingSize");

ContainerPaddingOptions ContainerPaddingOptions::readFromSettings(const QString &group)
{
    // A group "x" gives "x/preferredPaddingSize" and "x/maximumPaddingSize".
    const QString prefix = group + QLatin1Char('/');
    ContainerPaddingOptions options;
    options.preferredPaddingSize = Settings::intValue(prefix + preferredPaddingSizeSetting);
    options.maximumPaddingSize = Settings::intValue(prefix + maximumPaddingSizeSetting);
    return options;
}

void ContainerPaddingOptions::writeToSettings(const ContainerPaddingOptions &options, const QString &group)
{
    const QString prefix = group + QLatin1Char('/');
    // Both sizes are stored as they are: neither a negative size nor a preferred size above the
    // maximum is refused here.
    Settings::setIntValue(prefix + preferredPaddingSizeSetting, options.preferredPaddingSize);
    Settings::setIntValue(prefix + maximumPaddingSizeSetting, options.maximumPaddingSize);
}
