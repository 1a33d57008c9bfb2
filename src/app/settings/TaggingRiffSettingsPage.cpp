/*
 * Fixes the base page's format to Riff, giving padding and ID3 rows.
 */
#include "app/settings/TaggingRiffSettingsPage.h"

TaggingRiffSettingsPage::TaggingRiffSettingsPage(const QString &settingsKeyPrefix, QWidget *parent)
    : TaggingOptionsSettingsPage(Format::Riff, settingsKeyPrefix, parent)
{
}
