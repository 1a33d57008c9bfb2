/*
 * Loads and stores the three options as integers under keys made of the group, a slash and the
 * option's name, so each group keeps its own set.
 */
#include "tagutil/streamio/ChunkContainerOptions.h"

#include "coreutil/Settings.h"

// These names are part of the stored keys: after a rename, values saved under the old name are no
// longer found.
const QString ChunkContainerOptions::maximumPaddingSizeSetting = QStringLiteral("maximumPaddingSize");
const QString ChunkContainerOptions::id3VersionSetting = QStringLiteral("id3Version");
const QString ChunkContainerOptions::id3TextEncodingSetting = QStringLiteral("id3TextEncoding");

ChunkContainerOptions ChunkContainerOptions::readFromSettings(const QString &group)
{
    const QString prefix = group + QLatin1Char('/');
    ChunkContainerOptions options;
    // What the settings return replaces the member's default unchecked, so a range check is up to
    // the code that uses the value.
    options.maximumPaddingSize = Settings::intValue(prefix + maximumPaddingSizeSetting);
    options.id3Version = Settings::intValue(prefix + id3VersionSetting);
    options.id3TextEncoding = Settings::intValue(prefix + id3TextEncodingSetting);
    return options;
}

void ChunkContainerOptions::writeToSettings(const ChunkContainerOptions &options, const QString &group)
{
    const QString prefix = group + QLatin1Char('/');
    Settings::setIntValue(prefix + maximumPaddingSizeSetting, options.maximumPaddingSize);
    Settings::setIntValue(prefix + id3VersionSetting, options.id3Version);
    Settings::setIntValue(prefix + id3TextEncodingSetting, options.id3TextEncoding);
}
