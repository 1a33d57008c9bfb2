#pragma once

#include "app/dialogs/LibraryRenamingSettingsPage.h"

// The naming pattern of the library's single-artist albums.
class LibraryAlbumRenamingSettingsPage : public LibraryRenamingSettingsPage
{
    Q_OBJECT

public:
    LibraryAlbumRenamingSettingsPage(MusicLibrary *library, QWidget *parent);

    void createEditorWidgets() override;
    void readSettings() override;
    void writeSettings() const override;
};
