#pragma once

#include "app/dialogs/LibraryEditorDialogPage.h"
#include "app/script/NamingPattern.h"

#include <QString>

class ExtLineEdit;
class FilePatternEditorWidget;
class FolderPatternEditorWidget;
class QCheckBox;

// One naming pattern of a music library: an optional subfolder of the root folder, the folder
// pattern and the file pattern. The subclasses choose which of the library's patterns it is.
class LibraryRenamingSettingsPage : public LibraryEditorDialogPage
{
    Q_OBJECT

public:
    LibraryRenamingSettingsPage(MusicLibrary *library, QWidget *parent);

    InputStatus inputStatus() const override;

    NamingPattern pattern() const;
    void setPattern(const NamingPattern &pattern);

    // The subfolder as typed: empty when not used, else trimmed with "/" separators.
    QString enteredSubfolderPath() const;
    // The root folder the page shows (the library's, or the one entered on the general page).
    const QString &rootPath() const { return _rootPath; }

    // Null until the page is loaded.
    FilePatternEditorWidget *filePatternEditor() const { return _filePatternEditor; }
    QCheckBox *subfolderCheckBox() const { return _subfolderCheckBox; }
    ExtLineEdit *subfolderEdit() const { return _subfolderEdit; }
    FolderPatternEditorWidget *folderPatternEditor() const { return _folderPatternEditor; }

public slots:
    void onRootPathChanged(const QString &rootPath);

protected slots:
    void updateGui();

protected:
    void createPatternWidgets(const QString &description);

private:
    QString _rootPath;
    FilePatternEditorWidget *_filePatternEditor = nullptr;
    QCheckBox *_subfolderCheckBox = nullptr;
    ExtLineEdit *_subfolderEdit = nullptr;
    FolderPatternEditorWidget *_folderPatternEditor = nullptr;
};
