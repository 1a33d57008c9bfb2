#pragma once

#include "guiutil/CommonDialogLayoutPage.h"

#include <QList>

class MusicLibrary;

// A page that edits part of one music library's settings. It is built and filled from the library
// the first time it is shown, and writes its fields back into the in-memory library only when its
// host asks; storing the library in the settings is the host's business.
class LibraryEditorDialogPage : public CommonDialogLayoutPage
{
    Q_OBJECT

public:
    // The library is not owned and must outlive the page.
    LibraryEditorDialogPage(MusicLibrary *library, QWidget *parent);

    bool isLoaded() const override { return _loaded; }
    // Builds and reads the page once; later calls do nothing.
    void load() override;

    // Makes the page's widgets (null until then).
    virtual void createEditorWidgets() = 0;
    // Shows the library's values.
    virtual void readSettings() = 0;
    // Writes the shown values into the library; never the settings file.
    virtual void writeSettings() const = 0;

    MusicLibrary *library() const { return _library; }

    // Writes every loaded library page among the pages, in their order; other pages are skipped.
    static void writeLoadedPages(const QList<CommonDialogPage *> &pages);

private:
    MusicLibrary *_library;
    bool _loaded = false;
};
