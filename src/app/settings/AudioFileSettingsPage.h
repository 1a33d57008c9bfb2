#pragma once

#include "guiutil/CommonDialogSettingsPage.h"

// How moved and copied files are named, and which other files travel with audio files. GUI
// thread only.
class AudioFileSettingsPage : public CommonDialogSettingsPage
{
    Q_OBJECT

public:
    explicit AudioFileSettingsPage(QWidget *parent = nullptr);

protected:
    void createSettingWidgets() override;
};
