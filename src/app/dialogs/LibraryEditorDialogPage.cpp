#include "app/dialogs/LibraryEditorDialogPage.h"

LibraryEditorDialogPage::LibraryEditorDialogPage(MusicLibrary *library, QWidget *parent)
    : CommonDialogLayoutPage(parent), _library(library)
{
}

void LibraryEditorDialogPage::load()
{
    if (isLoaded())
        return;
    // Set first: building the widgets emits signals that ask whether the page is loaded.
    _loaded = true;
    createEditorWidgets();
    readSettings();
}

void LibraryEditorDialogPage::writeLoadedPages(const QList<CommonDialogPage *> &pages)
{
    for (const CommonDialogPage *page : pages) {
        const auto *libraryPage = qobject_cast<const LibraryEditorDialogPage *>(page);
        if (libraryPage && libraryPage->isLoaded())
            libraryPage->writeSettings();
    }
}
