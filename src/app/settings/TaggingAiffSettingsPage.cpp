/*
 * Fixes the base page's format to Aiff, which selects title and rows.
 */
#include "app/settings/TaggingAiffSettingsPage.h"

TaggingAiffSettingsPage::TaggingAiffSettingsPage(const QString &settingsKeyPrefix, QWidget *parent)
    : TaggingOptionsSettingsPage(Format::Aiff, settingsKeyPrefix, parent)
{
}
