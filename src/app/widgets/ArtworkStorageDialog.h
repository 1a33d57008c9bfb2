#pragma once

#include "guiutil/CommonDialog.h"

class ArtworkTagEditorWidget;
class ExtLineEdit;
class QRadioButton;
class QToolButton;

// Decides where the album cover editor's current cover is stored: embedded in the tag or in an
// image file beside the audio file (or below its folder) that the tag links to. Accepting sets
// the link of the current index state; the editor then announces the change, and the image files
// are written when the tags are saved. GUI thread only.
class ArtworkStorageDialog : public CommonDialog
{
    Q_OBJECT

public:
    ArtworkStorageDialog(ArtworkTagEditorWidget *editor, Qt::WindowFlags flags = Qt::WindowFlags());

    CommonDialogPage::InputStatus inputStatus() const override;

    QRadioButton *keepRadio() const { return _keepRadio; }
    QRadioButton *embeddedRadio() const { return _embeddedRadio; }
    QRadioButton *externalRadio() const { return _externalRadio; }
    ExtLineEdit *nameEdit() const { return _nameEdit; }
    QToolButton *browseButton() const { return _browseButton; }
    QToolButton *editButton() const { return _editButton; }
    QToolButton *undoButton() const { return _undoButton; }

public slots:
    void accept() override;

private slots:
    void updateGui();
    void onEditUndoButtonClicked();
    void onBrowseButtonClicked();

private:
    // The name as typed, with forward slashes; an absolute path inside the folder of the audio
    // files made relative to it.
    QString enteredName() const;
    // The folder of all selected audio files; empty when they lie in several.
    QString commonFolder() const;
    // The files of the selection that hold a cover at the current index, in selection order.
    QList<const AudioFile *> filesWithCover() const;
    // The covers that embedding leaves linked, as they have no image (their linked file is missing).
    int linkedCoversWithoutImage() const;

    ArtworkTagEditorWidget *_editor;
    int _storageMode = 1;
    QString _extension;
    // Files of one folder with a cover hold equal images: one image file can serve them all. Links
    // never leave the folder of their audio file, so files of different folders never conflict.
    bool _noFolderConflict = true;
    QRadioButton *_keepRadio = nullptr;
    QRadioButton *_embeddedRadio = nullptr;
    QRadioButton *_externalRadio = nullptr;
    ExtLineEdit *_nameEdit = nullptr;
    QToolButton *_browseButton = nullptr;
    QToolButton *_editButton = nullptr;
    QToolButton *_undoButton = nullptr;
};
