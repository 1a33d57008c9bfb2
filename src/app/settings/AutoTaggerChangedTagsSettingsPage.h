#pragma once

#include "guiutil/CommonDialogSettingsPage.h"

// The tag fields the automatic tagger may change, each with its update mode.
// GUI thread only.
class AutoTaggerChangedTagsSettingsPage : public CommonDialogSettingsPage
{
    Q_OBJECT

public:
    explicit AutoTaggerChangedTagsSettingsPage(QWidget *parent = nullptr);

protected:
    void createSettingWidgets() override;
};
