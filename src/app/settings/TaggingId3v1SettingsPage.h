#pragma once

#include "app/settings/TaggingOptionsSettingsPage.h"

// The write options of ID3v1 tags. GUI thread only.
class TaggingId3v1SettingsPage : public TaggingOptionsSettingsPage
{
    Q_OBJECT

public:
    TaggingId3v1SettingsPage(const QString &settingsKeyPrefix, QWidget *parent = nullptr);
};
