#pragma once

#include "app/settings/TaggingOptionsSettingsPage.h"

// The write options of RIFF files. GUI thread only.
class TaggingRiffSettingsPage : public TaggingOptionsSettingsPage
{
    Q_OBJECT

public:
    TaggingRiffSettingsPage(const QString &settingsKeyPrefix, QWidget *parent = nullptr);
};
