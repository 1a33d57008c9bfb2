/*
 * Fixes the base page's format to Speex, whose only row is cover storage.
 */
#include "app/settings/TaggingSpeexSettingsPage.h"

TaggingSpeexSettingsPage::TaggingSpeexSettingsPage(const QString &settingsKeyPrefix, QWidget *parent)
    : TaggingOptionsSettingsPage(Format::Speex, settingsKeyPrefix, parent)
{
}
