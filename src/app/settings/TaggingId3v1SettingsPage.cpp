/*
 * Fixes the base page's format to Id3v1, whose only row is text encoding.
 */
#include "app/settings/TaggingId3v1SettingsPage.h"

TaggingId3v1SettingsPage::TaggingId3v1SettingsPage(const QString &settingsKeyPrefix, QWidget *parent)
    : TaggingOptionsSettingsPage(Format::Id3v1, settingsKeyPrefix, parent)
{
}
