/*
 * Builds the page for the automatic tagger's choice of album release: a three-way strategy, a
 * switch for the original release date and a switch for the preferred country. The rows are
 * independent of each other, and their settings belong to IdMainHandler.
 */
#include "app/settings/AutoTaggerAlbumSettingsPage.h"

#include "app/identification/IdMainHandler.h"
#include "app/settings/AutoTaggerLocalizationSettingsPage.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/BooleanSettingEditorWidget.h"
#include "guiutil/EnumSettingEditorWidget.h"
#include "guiutil/IconProvider.h"

AutoTaggerAlbumSettingsPage::AutoTaggerAlbumSettingsPage(QWidget *parent) : CommonDialogSettingsPage(QString(), parent)
{
    setTitle(UiString(0x9573720f_msg).toString(true));
    setIcon(IconProvider::icon("disc"));
}

void AutoTaggerAlbumSettingsPage::createSettingWidgets()
{
    auto *strategyEditor = new EnumSettingEditorWidget(IdMainHandler::preferOriginalReleasesSetting,
                                                       EnumSettingEditorWidget::RadioButtons);
    // The setting holds a number from 0 to 2, not a boolean as its name may suggest. Reordering
    // the buttons is harmless as long as each text keeps its number.
    strategyEditor->addValue(UiString(0xbe6cfbad_msg).toString(true), 0);
    strategyEditor->addValue(UiString(0xcfc948c2_msg).toString(true), 1);
    strategyEditor->addValue(UiString(0x3298c5f1_msg).toString(true), 2);
    addSettingWidget(strategyEditor, UiString(0x38bd8f79_msg).toString(true), UiString(0x6493065f_msg).toString(true));

    const QString dateText = UiString(0x23e2cfac_msg).toString(true);
    addSettingWidget(new BooleanSettingEditorWidget(IdMainHandler::originalReleaseDateSetting, dateText), dateText,
                     UiString(0xff708e07_msg).toString(true));

    const QString countryText = UiString(0x2ec8fa34_msg).toString(true);
    // The country itself isn't chosen on this page, so the description refers to the localization
    // page by its id.
    addSettingWidget(new BooleanSettingEditorWidget(IdMainHandler::considerPreferredCountrySetting, countryText),
                     countryText, UiString(0xd1669a04_msg).arg(AutoTaggerLocalizationSettingsPage::id).toString(true));
}
