/*
 * Assembles the settings pages of one library into a tree and writes them back together on OK. The
 * pages share the library object but keep their edits to themselves until accept() has them
 * written. The root folder is the exception: other pages depend on it while it is being edited, so
 * the general page announces it by signal. Closing the dialog without accept() writes none of the
 * pages.
 */
#include "app/dialogs/LibraryEditorDialog.h"

#include "app/dialogs/LibraryAlbumRenamingSettingsPage.h"
#include "app/dialogs/LibraryCompilationRenamingSettingsPage.h"
#include "app/dialogs/LibraryDuplicateActionSettingsPage.h"
#include "app/dialogs/LibraryDuplicateResolutionSettingsPage.h"
#include "app/dialogs/LibraryGeneralSettingsPage.h"
#include "app/dialogs/LibraryTaggingSettingsPage.h"
#include "app/dialogs/LibraryTracksRenamingSettingsPage.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/CommonDialogNavigationPage.h"
#include "guiutil/IconProvider.h"

LibraryEditorDialog::LibraryEditorDialog(MusicLibrary *library, QWidget *parent, Qt::WindowFlags flags)
    : TreeViewDialog(parent, flags), _library(library)
{
    setWindowIcon(IconProvider::icon("folder"));
    setWindowTitle(UiString(0x8e0f2a61_msg).toString(true));

    auto *general = new LibraryGeneralSettingsPage(library, this);
    auto *renaming = new CommonDialogNavigationPage(this);
    renaming->setTitle(UiString(0x4f6bd3a2_msg).toString(true));
    renaming->setIdentifier(renamingPageId);
    auto *album = new LibraryAlbumRenamingSettingsPage(library, this);
    auto *compilation = new LibraryCompilationRenamingSettingsPage(library, this);
    auto *tracks = new LibraryTracksRenamingSettingsPage(library, this);
    // The order in these lists is the order of the child pages: album, compilation, tracks.
    renaming->childPages() = {album, compilation, tracks};
    auto *tagging = new LibraryTaggingSettingsPage(library, this);
    auto *duplicates = new CommonDialogNavigationPage(this);
    duplicates->setTitle(UiString(0x1b7c5e90_msg).toString(true));
    auto *resolution = new LibraryDuplicateResolutionSettingsPage(library, this);
    auto *action = new LibraryDuplicateActionSettingsPage(library, this);
    duplicates->childPages() = {resolution, action};

    // The library still holds the old root folder while the user types, so the three renaming
    // pages and the duplicate action page are told of the new one directly.
    connect(general, &LibraryGeneralSettingsPage::rootPathChanged, album, &LibraryRenamingSettingsPage::onRootPathChanged);
    connect(general, &LibraryGeneralSettingsPage::rootPathChanged, compilation,
            &LibraryRenamingSettingsPage::onRootPathChanged);
    connect(general, &LibraryGeneralSettingsPage::rootPathChanged, tracks, &LibraryRenamingSettingsPage::onRootPathChanged);
    connect(general, &LibraryGeneralSettingsPage::rootPathChanged, action,
            &LibraryDuplicateActionSettingsPage::onRootPathChanged);
    // The child lists are filled by now, so the groups are handed over complete.
    setTopLevelPages({general, renaming, tagging, duplicates});
}

void LibraryEditorDialog::accept()
{
    // What a page refuses (another library's root folder) is never written, however OK came.
    if (!isInputValid())
        return;
    // Writing comes before QDialog::accept(), so code that waits for the dialog's result finds the
    // library already updated.
    LibraryEditorDialogPage::writeLoadedPages(registeredPages());
    QDialog::accept();
}
