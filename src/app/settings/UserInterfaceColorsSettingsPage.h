#pragma once

#include "guiutil/CommonDialogSettingsPage.h"

// The highlight colours of changed, deleted and found values. GUI thread only.
class UserInterfaceColorsSettingsPage : public CommonDialogSettingsPage
{
    Q_OBJECT

public:
    explicit UserInterfaceColorsSettingsPage(QWidget *parent = nullptr);

    static const QString id;

protected:
    void createSettingWidgets() override;
};
