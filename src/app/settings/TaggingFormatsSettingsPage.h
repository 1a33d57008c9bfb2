#pragma once

#include "guiutil/CommonDialogSettingsPage.h"

// Which tag types saving writes, keeps or removes per stream type, with a warning to change them
// only for the sake of other programs. GUI thread only.
class TaggingFormatsSettingsPage : public CommonDialogSettingsPage
{
    Q_OBJECT

public:
    TaggingFormatsSettingsPage(const QString &settingsKeyPrefix, QWidget *parent = nullptr);

    InputStatus inputStatus() const override;

protected:
    void createSettingWidgets() override;
};
