#pragma once

#include "guiutil/CommonDialogSettingsPage.h"

// The language of the user interface: the system's, English or German. A change takes effect at
// the next start, which the page always says. GUI thread only.
class UserInterfaceLanguageSettingsPage : public CommonDialogSettingsPage
{
    Q_OBJECT

public:
    explicit UserInterfaceLanguageSettingsPage(QWidget *parent = nullptr);

    static const QString id;

    InputStatus inputStatus() const override;

protected:
    void createSettingWidgets() override;
};
