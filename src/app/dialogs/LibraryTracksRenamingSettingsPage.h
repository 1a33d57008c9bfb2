#pragma once

#include "app/dialogs/LibraryRenamingSettingsPage.h"

// The naming pattern of the library's tracks that belong to no album.
class LibraryTracksRenamingSettingsPage : public LibraryRenamingSettingsPage
{
    Q_OBJECT

public:
    LibraryTracksRenamingSettingsPage(MusicLibrary *library, QWidget *parent);

    void createEditorWidgets() override;
    void readSettings() override;
    void writeSettings() const override;
};
