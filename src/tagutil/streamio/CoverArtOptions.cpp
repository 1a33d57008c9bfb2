/*
 * Loads and stores the cover-art choice as one integer under the group's key.
 */
#include "tagutil/streamio/CoverArtOptions.h"

#include "coreutil/Settings.h"

const QString CoverArtOptions::coverArtTypeSetting = QStringLiteral("coverArtType");

CoverArtOptions CoverArtOptions::readFromSettings(const QString &group)
{
    CoverArtOptions options;
    // The number is taken over unchecked, even when it matches no cover-art type.
    options.coverArtType = Settings::intValue(group + QLatin1Char('/') + coverArtTypeSetting);
    return options;
}

void CoverArtOptions::writeToSettings(const CoverArtOptions &options, const QString &group)
{
    Settings::setIntValue(group + QLatin1Char('/') + coverArtTypeSetting, options.coverArtType);
}
