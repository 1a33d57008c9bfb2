#pragma once

#include "guiutil/CommonDialogSettingsPage.h"

// How the automatic tagger chooses among releases of an album.
// GUI thread only.
class AutoTaggerAlbumSettingsPage : public CommonDialogSettingsPage
{
    Q_OBJECT

public:
    explicit AutoTaggerAlbumSettingsPage(QWidget *parent = nullptr);

protected:
    void createSettingWidgets() override;
};
