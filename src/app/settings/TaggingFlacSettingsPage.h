#pragma once

#include "app/settings/TaggingOptionsSettingsPage.h"

// The write options of FLAC files. GUI thread only.
class TaggingFlacSettingsPage : public TaggingOptionsSettingsPage
{
    Q_OBJECT

public:
    TaggingFlacSettingsPage(const QString &settingsKeyPrefix, QWidget *parent = nullptr);
};
