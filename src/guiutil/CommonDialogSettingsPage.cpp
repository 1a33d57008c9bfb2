/*
 * Creates the editors on the first load() and keeps them and their row titles in two parallel
 * lists, which are walked to read, write, restore and look up titles. Stored values are read once
 * the editors have been created.
 */
#include "guiutil/CommonDialogSettingsPage.h"

#include "coreutil/Settings.h"
#include "guiutil/SettingEditorWidget.h"

CommonDialogSettingsPage::CommonDialogSettingsPage(const QString &settingsKeyPrefix, QWidget *parent)
    : CommonDialogLayoutPage(parent), _settingsKeyPrefix(settingsKeyPrefix)
{
}

void CommonDialogSettingsPage::load()
{
    if (_loaded)
        return;
    // Set before the editors are created, because addSettingWidget() turns them away while it is
    // false.
    _loaded = true;
    createSettingWidgets();
    for (SettingEditorWidget *editor : qAsConst(_editors))
        editor->readSetting();
}

void CommonDialogSettingsPage::addSettingWidget(SettingEditorWidget *editor, const QString &title,
                                                const QString &description)
{
    if (!_loaded)
        return;
    addPageWidget(editor, title, description);
    connect(editor, &SettingEditorWidget::pageIdLinkActivated, this, &CommonDialogPage::pageIdLinkActivated);
    _editors.append(editor);
    _titles.append(title);
}

QString CommonDialogSettingsPage::settingTitle(const SettingEditorWidget *editor) const
{
    // An editor and its title share an index; an editor not on this page gives an empty string.
    for (int i = 0; i < _editors.size(); ++i) {
        if (_editors.at(i) == editor)
            return _titles.value(i);
    }
    return QString();
}

void CommonDialogSettingsPage::writeSettings() const
{
    for (const SettingEditorWidget *editor : _editors)
        editor->writeSetting();
}

void CommonDialogSettingsPage::restoreDefaults()
{
    for (SettingEditorWidget *editor : qAsConst(_editors)) {
        // Removed first, so that the read that follows no longer finds the user's value.
        Settings::remove(editor->settingKey());
        editor->readSetting();
    }
}
