/*
 * Fixes the base page's format to Asf; the base builds all rows.
 */
#include "app/settings/TaggingAsfSettingsPage.h"

TaggingAsfSettingsPage::TaggingAsfSettingsPage(const QString &settingsKeyPrefix, QWidget *parent)
    : TaggingOptionsSettingsPage(Format::Asf, settingsKeyPrefix, parent)
{
}
