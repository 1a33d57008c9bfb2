/*
 * Fixes the base page's format to Mp4, giving two padding rows.
 */
#include "app/settings/TaggingMp4SettingsPage.h"

TaggingMp4SettingsPage::TaggingMp4SettingsPage(const QString &settingsKeyPrefix, QWidget *parent)
    : TaggingOptionsSettingsPage(Format::Mp4, settingsKeyPrefix, parent)
{
}
