/*
 * Supplies Format::Flac to the base, whose tables then decide the rows.
 */
#include "app/settings/TaggingFlacSettingsPage.h"

TaggingFlacSettingsPage::TaggingFlacSettingsPage(const QString &settingsKeyPrefix, QWidget *parent)
    : TaggingOptionsSettingsPage(Format::Flac, settingsKeyPrefix, parent)
{
}
