#pragma once

#include "guiutil/CommonDialogSettingsPage.h"

// The capitalisation the automatic tagger applies, and to which tag fields.
// GUI thread only.
class AutoTaggerCapitalizationSettingsPage : public CommonDialogSettingsPage
{
    Q_OBJECT

public:
    explicit AutoTaggerCapitalizationSettingsPage(QWidget *parent = nullptr);

protected:
    void createSettingWidgets() override;
};
