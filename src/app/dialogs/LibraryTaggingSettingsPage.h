#pragma once

#include "app/dialogs/LibraryEditorDialogPage.h"

class QCheckBox;

// Whether a music library updates the tags of the files added to it; the tagging options
// themselves are the program settings'.
class LibraryTaggingSettingsPage : public LibraryEditorDialogPage
{
    Q_OBJECT

public:
    LibraryTaggingSettingsPage(MusicLibrary *library, QWidget *parent);

    InputStatus inputStatus() const override;
    void createEditorWidgets() override;
    void readSettings() override;
    void writeSettings() const override;

    // Null until the page is loaded.
    QCheckBox *updateCheckBox() const { return _updateCheckBox; }

private:
    QCheckBox *_updateCheckBox = nullptr;
};
