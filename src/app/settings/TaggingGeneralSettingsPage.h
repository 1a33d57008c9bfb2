#pragma once

#include "guiutil/CommonDialogSettingsPage.h"

// The switches of the tagging group that apply to every format. GUI thread only.
class TaggingGeneralSettingsPage : public CommonDialogSettingsPage
{
    Q_OBJECT

public:
    TaggingGeneralSettingsPage(const QString &settingsKeyPrefix, QWidget *parent = nullptr);

protected:
    void createSettingWidgets() override;
};
