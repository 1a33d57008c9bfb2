/*
 * Ties the shared pattern page to the library's pattern for non-album tracks, filling the editors
 * from it and storing what they hold. The widgets must be created before either, since the
 * inherited pattern methods use them unchecked.
 */
#include "app/dialogs/LibraryTracksRenamingSettingsPage.h"

#include "app/library/MusicLibrary.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

LibraryTracksRenamingSettingsPage::LibraryTracksRenamingSettingsPage(MusicLibrary *library, QWidget *parent)
    : LibraryRenamingSettingsPage(library, parent)
{
    setTitle(UiString(0x3ed39bf6_msg).toString(true));
}

void LibraryTracksRenamingSettingsPage::createEditorWidgets()
{
    createPatternWidgets(UiString(0xf341f789_msg).toString(true));
}

void LibraryTracksRenamingSettingsPage::readSettings()
{
    setPattern(library()->nonAlbumTracksPattern());
}

void LibraryTracksRenamingSettingsPage::writeSettings() const
{
    library()->setNonAlbumTracksPattern(pattern());
}
