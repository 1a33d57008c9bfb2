#pragma once

#include "guiutil/TreeViewDialog.h"

#include <QString>

class MusicLibrary;

// "edit destination folder": the library pages of one music library in a tree. Accepting writes
// the pages that were shown into the library object; storing it is the caller's business.
class LibraryEditorDialog : public TreeViewDialog
{
    Q_OBJECT

public:
    // The page that groups the three naming pattern pages.
    inline static const QString renamingPageId = QStringLiteral("renamingPage");

    // The library is not owned and must outlive the dialog.
    LibraryEditorDialog(MusicLibrary *library, QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

public slots:
    void accept() override;

private:
    MusicLibrary *_library;
};
