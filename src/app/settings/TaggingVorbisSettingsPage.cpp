/*
 * Fixes the base page's format to Vorbis, whose only row is cover storage.
 */
#include "app/settings/TaggingVorbisSettingsPage.h"

TaggingVorbisSettingsPage::TaggingVorbisSettingsPage(const QString &settingsKeyPrefix, QWidget *parent)
    : TaggingOptionsSettingsPage(Format::Vorbis, settingsKeyPrefix, parent)
{
}
