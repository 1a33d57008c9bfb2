#pragma once

#include "app/dialogs/LibraryRenamingSettingsPage.h"

// The naming pattern of the library's compilations (various-artist albums).
class LibraryCompilationRenamingSettingsPage : public LibraryRenamingSettingsPage
{
    Q_OBJECT

public:
    LibraryCompilationRenamingSettingsPage(MusicLibrary *library, QWidget *parent);

    void createEditorWidgets() override;
    void readSettings() override;
    void writeSettings() const override;
};
