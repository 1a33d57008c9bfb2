/*
 * Saves the ID3v2 options under a settings group, loads them from there and compares two option
 * values. Loading and saving build their keys alike, as group, slash and static name, so group "a"
 * gives "a/version"; a changed name or group no longer finds the values stored before. Six of the
 * eight fields go through the settings. The two meant for a single call keep their defaults after
 * loading, yet they count in the comparison.
 */
#include "tagutil/tagio/Id3v2TagIoOptions.h"

#include "coreutil/Settings.h"

const QString Id3v2TagIoOptions::versionSetting = QStringLiteral("version");
const QString Id3v2TagIoOptions::textEncodingSetting = QStringLiteral("textEncoding");
const QString Id3v2TagIoOptions::useUnsynchronizationSetting = QStringLiteral("useUnsync");
const QString Id3v2TagIoOptions::useIncompatibleItunesTagsSetting = QStringLiteral("iTunesTags");
const QString Id3v2TagIoOptions::preferredPaddingSizeSetting = QStringLiteral("preferredPaddingSize");
const QString Id3v2TagIoOptions::maximumPaddingSizeSetting = QStringLiteral("maximumPaddingSize");

Id3v2TagIoOptions Id3v2TagIoOptions::readFromSettings(const QString &group)
{
    const QString prefix = group + QLatin1Char('/');
    Id3v2TagIoOptions options;
    // No default goes with the key, so the struct's member initialisers do not hold for these six
    // fields: each takes what Settings returns. The numbers are not checked against a range here.
    options.version = Settings::intValue(prefix + versionSetting);
    options.textEncoding = Settings::intValue(prefix + textEncodingSetting);
    options.useUnsync = Settings::boolValue(prefix + useUnsynchronizationSetting);
    options.iTunesTags = Settings::boolValue(prefix + useIncompatibleItunesTagsSetting);
    options.preferredPaddingSize = Settings::intValue(prefix + preferredPaddingSizeSetting);
    options.maximumPaddingSize = Settings::intValue(prefix + maximumPaddingSizeSetting);
    return options;
}

void Id3v2TagIoOptions::writeToSettings(const Id3v2TagIoOptions &options, const QString &group)
{
    const QString prefix = group + QLatin1Char('/');
    Settings::setIntValue(prefix + versionSetting, options.version);
    Settings::setIntValue(prefix + textEncodingSetting, options.textEncoding);
    Settings::setBoolValue(prefix + useUnsynchronizationSetting, options.useUnsync);
    Settings::setBoolValue(prefix + useIncompatibleItunesTagsSetting, options.iTunesTags);
    Settings::setIntValue(prefix + preferredPaddingSizeSetting, options.preferredPaddingSize);
    Settings::setIntValue(prefix + maximumPaddingSizeSetting, options.maximumPaddingSize);
}

// Options loaded after saving equal the saved ones only if existingTagSize was 0 and
// dropRepeatedValues false, because those two are compared but not stored.
bool operator==(const Id3v2TagIoOptions &a, const Id3v2TagIoOptions &b)
{
    return a.version == b.version && a.textEncoding == b.textEncoding && a.useUnsync == b.useUnsync
           && a.iTunesTags == b.iTunesTags && a.preferredPaddingSize == b.preferredPaddingSize
           && a.maximumPaddingSize == b.maximumPaddingSize && a.existingTagSize == b.existingTagSize
           && a.dropRepeatedValues == b.dropRepeatedValues;
}
