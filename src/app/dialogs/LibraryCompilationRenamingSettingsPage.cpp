/*
 * Ties the inherited pattern editor to one value of the library, the various-artist albums
 * pattern. The editor is created under its own caption, then filled by readSettings(). Edits reach
 * the library only when writeSettings() runs.
 */
#include "app/dialogs/LibraryCompilationRenamingSettingsPage.h"

#include "app/library/MusicLibrary.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

LibraryCompilationRenamingSettingsPage::LibraryCompilationRenamingSettingsPage(MusicLibrary *library, QWidget *parent)
    : LibraryRenamingSettingsPage(library, parent)
{
    setTitle(UiString(0x48743385_msg).toString(true));
}

void LibraryCompilationRenamingSettingsPage::createEditorWidgets()
{
    createPatternWidgets(UiString(0x5e897dec_msg).toString(true));
}

void LibraryCompilationRenamingSettingsPage::readSettings()
{
    setPattern(library()->variousArtistAlbumsPattern());
}

void LibraryCompilationRenamingSettingsPage::writeSettings() const
{
    library()->setVariousArtistAlbumsPattern(pattern());
}
