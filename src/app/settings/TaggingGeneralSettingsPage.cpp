/*
 * Builds a page of on/off settings from a small local table. Each row pairs a key name with its
 * title and description messages, and one loop turns the rows into editors, so a further switch
 * needs only a further row.
 */
#include "app/settings/TaggingGeneralSettingsPage.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/BooleanSettingEditorWidget.h"
#include "guiutil/IconProvider.h"
#include "tagutil/AudioTaggingOptions.h"

TaggingGeneralSettingsPage::TaggingGeneralSettingsPage(const QString &settingsKeyPrefix, QWidget *parent)
    : CommonDialogSettingsPage(settingsKeyPrefix, parent)
{
    setTitle(UiString(0x3d8e2fd0_msg).toString(true));
    setIcon(IconProvider::icon("tag"));
}

void TaggingGeneralSettingsPage::createSettingWidgets()
{
    struct Row
    {
        // A reference, not a copy: the row must name a string that outlives the loop, as the
        // static setting names do.
        const QString &keyName;
        unsigned int titleId;
        unsigned int descriptionId;
    };
    const Row rows[] = {
        {AudioTaggingOptions::multipleArtistsInExtraFieldOnlySetting, 0x4895968f_msg, 0xa3b9ce2a_msg},
        {AudioTaggingOptions::updateTaggingDateSetting, 0x2562864f_msg, 0x42914dd0_msg},
        {AudioTaggingOptions::updateWriteProtectedFilesSetting, 0xec068b4f_msg, 0x44ec5a47_msg},
    };
    for (const Row &row : rows) {
        // The same text labels both the editor and its row.
        const QString title = UiString(row.titleId).toString(true);
        addSettingWidget(new BooleanSettingEditorWidget(settingsKeyPrefix() + QLatin1Char('/') + row.keyName, title),
                         title, UiString(row.descriptionId).toString(true));
    }
}
