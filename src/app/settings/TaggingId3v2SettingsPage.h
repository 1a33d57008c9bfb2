#pragma once

#include "app/settings/TaggingOptionsSettingsPage.h"

// The write options of ID3v2 tags. GUI thread only.
class TaggingId3v2SettingsPage : public TaggingOptionsSettingsPage
{
    Q_OBJECT

public:
    TaggingId3v2SettingsPage(const QString &settingsKeyPrefix, QWidget *parent = nullptr);
};
