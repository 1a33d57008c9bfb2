#pragma once

#include "guiutil/CommonDialogSettingsPage.h"

// The language and country preferred in the metadata the automatic tagger fetches.
// GUI thread only.
class AutoTaggerLocalizationSettingsPage : public CommonDialogSettingsPage
{
    Q_OBJECT

public:
    explicit AutoTaggerLocalizationSettingsPage(QWidget *parent = nullptr);

    static const QString id;

protected:
    void createSettingWidgets() override;
};
