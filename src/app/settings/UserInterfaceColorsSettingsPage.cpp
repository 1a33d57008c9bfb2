/*
 * Builds the page of highlight colours from a local table, one colour editor per row. The page
 * passes no key prefix to its base, and the editors take the application's setting keys as they
 * stand. The constructor gives the page its title, icon and identifier; the editors follow in
 * createSettingWidgets().
 */
#include "app/settings/UserInterfaceColorsSettingsPage.h"

#include "app/main/QuaveroApp.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ColorSettingEditorWidget.h"
#include "guiutil/IconProvider.h"

const QString UserInterfaceColorsSettingsPage::id = QStringLiteral("userInterfaceColors");

UserInterfaceColorsSettingsPage::UserInterfaceColorsSettingsPage(QWidget *parent)
    : CommonDialogSettingsPage(QString(), parent)
{
    setTitle(UiString(0xa17f20b3_msg).toString(true));
    setIcon(IconProvider::icon("color"));
    setIdentifier(id);
}

void UserInterfaceColorsSettingsPage::createSettingWidgets()
{
    struct Row
    {
        // Refers to the application's static key, which must outlive the table.
        const QString &key;
        unsigned int titleId;
        unsigned int descriptionId;
    };
    const Row rows[] = {
        {QuaveroApp::modifiedColorSetting, 0x94b3785f_msg, 0x65ab9fda_msg},
        {QuaveroApp::deletedColorSetting, 0x268953f3_msg, 0xf9347e5d_msg},
        {QuaveroApp::searchResultColorSetting, 0xbf43a4f6_msg, 0xdd0f3b72_msg},
    };
    for (const Row &row : rows)
        addSettingWidget(new ColorSettingEditorWidget(row.key), UiString(row.titleId).toString(true),
                         UiString(row.descriptionId).toString(true));
}
