/*
 * Builds a dialog page with a single editor for the preferred locale setting; the constructor
 * gives the page its identity, and the editor is made separately in createSettingWidgets().
 */
#include "app/settings/AutoTaggerLocalizationSettingsPage.h"

#include "app/main/QuaveroApp.h"
#include "app/settings/AutoTaggerArtistNameSettingsPage.h"
#include "coreutil/LocaleUtil.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LocaleSettingEditorWidget.h"

#include <QLocale>

const QString AutoTaggerLocalizationSettingsPage::id = QStringLiteral("autoTaggerLocalization");

AutoTaggerLocalizationSettingsPage::AutoTaggerLocalizationSettingsPage(QWidget *parent)
    : CommonDialogSettingsPage(QString(), parent)
{
    setTitle(UiString(0xae521b7a_msg).toString(true));
    setIcon(IconProvider::icon("comment"));
    setIdentifier(id);
}

void AutoTaggerLocalizationSettingsPage::createSettingWidgets()
{
    // The locale name is markup text in the description.
    const QString system = LocaleUtil::nativeDescription(QLocale()).toHtmlEscaped();
    // The identifier of the artist name page goes into the description first and the name of the
    // default QLocale second, so a reworded text has to number its places in that order.
    addSettingWidget(new LocaleSettingEditorWidget(QuaveroApp::preferredLocaleSetting), UiString(0xae521b7a_msg).toString(true),
                     UiString(0x47186b7a_msg).arg(AutoTaggerArtistNameSettingsPage::id).arg(system).toString(true));
}
