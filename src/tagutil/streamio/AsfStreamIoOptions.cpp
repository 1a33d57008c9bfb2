/*
 * Stores the three ASF write options in the application settings and reads them back. Both
 * directions build their keys from the same group and names, so a group that was written can be
 * read again.
 */
#include "tagutil/streamio/AsfStreamIoOptions.h"

#include "coreutil/Settings.h"

// These strings are part of the stored keys: after a change, values saved under the old name are
// no longer found.
const QString AsfStreamIoOptions::preferredPaddingSizeSetting = QStringLiteral("preferredPaddingSize");
const QString AsfStreamIoOptions::maximumPaddingSizeSetting = QStringLiteral("maximumPaddingSize");
const QString AsfStreamIoOptions::writeTrackAndDiscCountSeparatelySetting = QStringLiteral("writeCountSeparately");

AsfStreamIoOptions AsfStreamIoOptions::readFromSettings(const QString &group)
{
    // The group "asf" gives the key "asf/preferredPaddingSize".
    const QString prefix = group + QLatin1Char('/');
    AsfStreamIoOptions options;
    // Each of the three fields is overwritten, so the defaults of the struct are no fallback here.
    options.preferredPaddingSize = Settings::intValue(prefix + preferredPaddingSizeSetting);
    options.maximumPaddingSize = Settings::intValue(prefix + maximumPaddingSizeSetting);
    options.writeTrackAndDiscCountSeparately = Settings::boolValue(prefix + writeTrackAndDiscCountSeparatelySetting);
    return options;
}

void AsfStreamIoOptions::writeToSettings(const AsfStreamIoOptions &options, const QString &group)
{
    const QString prefix = group + QLatin1Char('/');
    Settings::setIntValue(prefix + preferredPaddingSizeSetting, options.preferredPaddingSize);
    Settings::setIntValue(prefix + maximumPaddingSizeSetting, options.maximumPaddingSize);
    Settings::setBoolValue(prefix + writeTrackAndDiscCountSeparatelySetting, options.writeTrackAndDiscCountSeparately);
}
