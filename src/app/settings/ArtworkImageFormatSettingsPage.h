#pragma once

#include "guiutil/CommonDialogSettingsPage.h"

// The image format and quality that reformatted album covers get.
// GUI thread only.
class ArtworkImageFormatSettingsPage : public CommonDialogSettingsPage
{
    Q_OBJECT

public:
    explicit ArtworkImageFormatSettingsPage(QWidget *parent = nullptr);

    CommonDialogPage::InputStatus inputStatus() const override;

protected:
    void createSettingWidgets() override;
};
