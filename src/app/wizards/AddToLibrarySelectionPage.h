#pragma once

#include "guiutil/CommonDialogPage.h"

class LibraryListWidget;
class MusicLibrary;
class QCheckBox;

// The first page of the add-to-library wizard, shown when the wizard cannot choose the library
// itself: the user picks one and may make it the default.
class AddToLibrarySelectionPage : public CommonDialogPage
{
    Q_OBJECT

public:
    explicit AddToLibrarySelectionPage(QWidget *parent = nullptr);

    // Valid when the list has a row.
    InputStatus inputStatus() const override;

    // Null when no row is current.
    MusicLibrary *selectedLibrary() const;
    bool useSelectedLibraryAsDefault() const;

    LibraryListWidget *libraryList() const { return _libraryList; }
    QCheckBox *useAsDefaultCheckBox() const { return _useAsDefaultCheckBox; }

private:
    LibraryListWidget *_libraryList;
    QCheckBox *_useAsDefaultCheckBox;
};
