#pragma once

#include "app/settings/TaggingOptionsSettingsPage.h"

// The write options of Ogg Vorbis files. GUI thread only.
class TaggingVorbisSettingsPage : public TaggingOptionsSettingsPage
{
    Q_OBJECT

public:
    TaggingVorbisSettingsPage(const QString &settingsKeyPrefix, QWidget *parent = nullptr);
};
