#pragma once

#include "app/settings/TaggingOptionsSettingsPage.h"

// The write options of Speex files. GUI thread only.
class TaggingSpeexSettingsPage : public TaggingOptionsSettingsPage
{
    Q_OBJECT

public:
    TaggingSpeexSettingsPage(const QString &settingsKeyPrefix, QWidget *parent = nullptr);
};
