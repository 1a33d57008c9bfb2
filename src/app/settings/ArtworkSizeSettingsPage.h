#pragma once

#include "guiutil/CommonDialogSettingsPage.h"

// The preferred album cover size, which downloads ask for and shrinking aims at.
// GUI thread only.
class ArtworkSizeSettingsPage : public CommonDialogSettingsPage
{
    Q_OBJECT

public:
    explicit ArtworkSizeSettingsPage(QWidget *parent = nullptr);

    static const QString id;

protected:
    void createSettingWidgets() override;
};
