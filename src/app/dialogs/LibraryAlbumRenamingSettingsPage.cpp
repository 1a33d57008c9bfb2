/*
 * Ties the inherited pattern editor to one value of the library, the single-artist albums pattern.
 * The editor is created under its own caption, then filled by readSettings(). Edits reach the
 * library when writeSettings() runs.
 */
#include "app/dialogs/LibraryAlbumRenamingSettingsPage.h"

#include "app/library/MusicLibrary.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

LibraryAlbumRenamingSettingsPage::LibraryAlbumRenamingSettingsPage(MusicLibrary *library, QWidget *parent)
    : LibraryRenamingSettingsPage(library, parent)
{
    setTitle(UiString(0x5fc88623_msg).toString(true));
}

void LibraryAlbumRenamingSettingsPage::createEditorWidgets()
{
    createPatternWidgets(UiString(0x94d5d21b_msg).toString(true));
}

void LibraryAlbumRenamingSettingsPage::readSettings()
{
    setPattern(library()->singleArtistAlbumsPattern());
}

void LibraryAlbumRenamingSettingsPage::writeSettings() const
{
    library()->setSingleArtistAlbumsPattern(pattern());
}
