/*
 * Fixes the base page's format to Id3v2, the longest row list.
 */
#include "app/settings/TaggingId3v2SettingsPage.h"

TaggingId3v2SettingsPage::TaggingId3v2SettingsPage(const QString &settingsKeyPrefix, QWidget *parent)
    : TaggingOptionsSettingsPage(Format::Id3v2, settingsKeyPrefix, parent)
{
}
