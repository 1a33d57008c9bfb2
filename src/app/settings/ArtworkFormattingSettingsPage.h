#pragma once

#include "guiutil/CommonDialogSettingsPage.h"

// When new album covers are reformatted; how is set on the child pages.
// GUI thread only.
class ArtworkFormattingSettingsPage : public CommonDialogSettingsPage
{
    Q_OBJECT

public:
    explicit ArtworkFormattingSettingsPage(QWidget *parent = nullptr);

    static const QString id;

    CommonDialogPage::InputStatus inputStatus() const override;

protected:
    void createSettingWidgets() override;
};
