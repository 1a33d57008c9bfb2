/*
 * Keeps the cover art type as an integer under the key group/coverArtType, which both functions
 * must build alike.
 */
#include "tagutil/tagio/VorbisCommentTagIoOptions.h"

#include "coreutil/Settings.h"

const QString VorbisCommentTagIoOptions::coverArtTypeSetting = QStringLiteral("coverArtType");

VorbisCommentTagIoOptions VorbisCommentTagIoOptions::readFromSettings(const QString &group)
{
    // The vendor string stays empty and framingBit true, whatever options were last written.
    VorbisCommentTagIoOptions options;
    options.coverArtType = Settings::intValue(group + QLatin1Char('/') + coverArtTypeSetting);
    return options;
}

void VorbisCommentTagIoOptions::writeToSettings(const VorbisCommentTagIoOptions &options, const QString &group)
{
    Settings::setIntValue(group + QLatin1Char('/') + coverArtTypeSetting, options.coverArtType);
}
