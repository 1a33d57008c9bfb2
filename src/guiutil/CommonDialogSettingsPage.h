#pragma once

#include "guiutil/CommonDialogLayoutPage.h"

#include <QList>
#include <QString>
#include <QStringList>

class SettingEditorWidget;

// A page of setting editors. A subclass creates them in createSettingWidgets(), which runs when the
// page is first shown, so a dialog of many pages builds only those the user opens; the editors then
// show the stored values. writeSettings() and restoreDefaults() act on the editors that exist.
class CommonDialogSettingsPage : public CommonDialogLayoutPage
{
    Q_OBJECT

public:
    explicit CommonDialogSettingsPage(const QString &settingsKeyPrefix, QWidget *parent = nullptr);

    bool isLoaded() const override { return _loaded; }
    void load() override;

    // Places the editor as a row and keeps it; only from within createSettingWidgets(), any other
    // time the editor is neither placed nor kept.
    void addSettingWidget(SettingEditorWidget *editor, const QString &title, const QString &description);
    void writeSettings() const;
    // Removes the user's value of every editor's key, so that the default applies, and shows it.
    void restoreDefaults();

    const QList<SettingEditorWidget *> &settingWidgets() const { return _editors; }
    // The title of the editor's row, as the page shows it above the editor.
    QString settingTitle(const SettingEditorWidget *editor) const;

protected:
    virtual void createSettingWidgets() = 0;

    // The editors' keys are this prefix, "/" and the key name.
    const QString &settingsKeyPrefix() const { return _settingsKeyPrefix; }

private:
    bool _loaded = false;
    const QString _settingsKeyPrefix;
    QList<SettingEditorWidget *> _editors;
    QStringList _titles;
};
