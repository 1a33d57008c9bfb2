#pragma once

#include "guiutil/CommonDialogSettingsPage.h"

class BooleanSettingEditorWidget;

// The switch for internet access and the one for the update check, which can be changed only
// while internet access is on. GUI thread only.
class InternetAccessSettingsPage : public CommonDialogSettingsPage
{
    Q_OBJECT

public:
    explicit InternetAccessSettingsPage(QWidget *parent = nullptr);

    static const QString id;

    // The internet access box as shown, which may differ from the stored value until the dialog is
    // accepted; false while the page is not loaded.
    bool internetAccessSetting() const;

    BooleanSettingEditorWidget *internetAccessEditor() const { return _internetAccessEditor; }
    BooleanSettingEditorWidget *versionCheckEditor() const { return _versionCheckEditor; }

protected:
    void createSettingWidgets() override;

private slots:
    void updateGui();

private:
    BooleanSettingEditorWidget *_internetAccessEditor = nullptr;
    BooleanSettingEditorWidget *_versionCheckEditor = nullptr;
};
