#pragma once

#include "app/settings/TaggingOptionsSettingsPage.h"

// The write options of ASF files. GUI thread only.
class TaggingAsfSettingsPage : public TaggingOptionsSettingsPage
{
    Q_OBJECT

public:
    TaggingAsfSettingsPage(const QString &settingsKeyPrefix, QWidget *parent = nullptr);
};
