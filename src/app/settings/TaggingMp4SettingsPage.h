#pragma once

#include "app/settings/TaggingOptionsSettingsPage.h"

// The write options of MP4 files. GUI thread only.
class TaggingMp4SettingsPage : public TaggingOptionsSettingsPage
{
    Q_OBJECT

public:
    TaggingMp4SettingsPage(const QString &settingsKeyPrefix, QWidget *parent = nullptr);
};
