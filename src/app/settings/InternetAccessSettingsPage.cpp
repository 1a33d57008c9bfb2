/*
 * Builds two yes-or-no editors and keeps the row of the second enabled according to the first.
 * Both pointers are null until the page's widgets are created, and the methods that use them check
 * for that. SettingsDialog asks this page for the shown state to decide whether the artwork
 * download page is enabled.
 */
#include "app/settings/InternetAccessSettingsPage.h"

#include "app/main/QuaveroApp.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/BooleanSettingEditorWidget.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LayoutUtil.h"

#include <QLayout>

const QString InternetAccessSettingsPage::id = QStringLiteral("internetAccess");

InternetAccessSettingsPage::InternetAccessSettingsPage(QWidget *parent) : CommonDialogSettingsPage(QString(), parent)
{
    setTitle(UiString(0x0afd77c7_msg).toString(true));
    setIcon(IconProvider::icon("internet"));
    setIdentifier(id);
}

bool InternetAccessSettingsPage::internetAccessSetting() const
{
    return _internetAccessEditor && _internetAccessEditor->value();
}

void InternetAccessSettingsPage::createSettingWidgets()
{
    _internetAccessEditor = new BooleanSettingEditorWidget(QuaveroApp::internetAccessSetting,
                                                           UiString(0x40bb089e_msg).toString(true));
    // The connection is made before the second editor exists, so a signal arriving in between
    // would run updateGui() with _versionCheckEditor still null.
    connect(_internetAccessEditor, &SettingEditorWidget::valueChanged, this, &InternetAccessSettingsPage::updateGui);
    addSettingWidget(_internetAccessEditor, UiString(0x40bb089e_msg).toString(true),
                     UiString(0xf1f5124c_msg).toString(true));
    _versionCheckEditor = new BooleanSettingEditorWidget(QuaveroApp::versionCheckSetting,
                                                         UiString(0xd77380fa_msg).toString(true));
    addSettingWidget(_versionCheckEditor, UiString(0xd77380fa_msg).toString(true),
                     UiString(0xc1e44bda_msg).toString(true));
    // Brings the second row in line with the first editor's starting value, which no change signal
    // may ever announce.
    updateGui();
}

void InternetAccessSettingsPage::updateGui()
{
    if (!_internetAccessEditor || !_versionCheckEditor)
        return;
    // The row of the version check: its title, description and editor.
    LayoutUtil::setWidgetsEnabled(LayoutUtil::parentLayout(_versionCheckEditor),
                                  _internetAccessEditor->value());
}
