#pragma once

#include "app/settings/TaggingOptionsSettingsPage.h"

// The write options of AIFF files. GUI thread only.
class TaggingAiffSettingsPage : public TaggingOptionsSettingsPage
{
    Q_OBJECT

public:
    TaggingAiffSettingsPage(const QString &settingsKeyPrefix, QWidget *parent = nullptr);
};
