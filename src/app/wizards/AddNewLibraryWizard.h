#pragma once

#include "guiutil/WizardDialog.h"

class AddNewLibraryConfigPage;
class AddNewLibraryFinishPage;
class AddNewLibraryStartPage;
class LibraryAlbumRenamingSettingsPage;
class LibraryCompilationRenamingSettingsPage;
class LibraryDuplicateActionSettingsPage;
class LibraryGeneralSettingsPage;
class LibraryTracksRenamingSettingsPage;
class MusicLibrary;

// Creates a new folder library with the default settings, named and placed by the user and, when
// asked for, adapted page by page. Only the library object is prepared: whoever opened the wizard
// stores it when the wizard was accepted.
class AddNewLibraryWizard : public WizardDialog
{
    Q_OBJECT

public:
    explicit AddNewLibraryWizard(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Id -1 and a child of the wizard until the caller stores it.
    MusicLibrary *library() const { return _library; }

    CommonDialogPage *previousPage(CommonDialogPage *page) override;
    CommonDialogPage *nextPage(CommonDialogPage *page) override;

    AddNewLibraryStartPage *startPage() const { return _startPage; }
    LibraryGeneralSettingsPage *generalPage() const { return _generalPage; }
    AddNewLibraryConfigPage *configPage() const { return _configPage; }
    LibraryAlbumRenamingSettingsPage *albumPage() const { return _albumPage; }
    LibraryCompilationRenamingSettingsPage *compilationPage() const { return _compilationPage; }
    LibraryTracksRenamingSettingsPage *tracksPage() const { return _tracksPage; }
    LibraryDuplicateActionSettingsPage *duplicateActionPage() const { return _duplicateActionPage; }
    AddNewLibraryFinishPage *finishPage() const { return _finishPage; }

public slots:
    void accept() override;
    // Asks first; No keeps the wizard open.
    void reject() override;

private:
    MusicLibrary *_library;
    AddNewLibraryStartPage *_startPage;
    LibraryGeneralSettingsPage *_generalPage;
    AddNewLibraryConfigPage *_configPage;
    LibraryAlbumRenamingSettingsPage *_albumPage;
    LibraryCompilationRenamingSettingsPage *_compilationPage;
    LibraryTracksRenamingSettingsPage *_tracksPage;
    LibraryDuplicateActionSettingsPage *_duplicateActionPage;
    AddNewLibraryFinishPage *_finishPage;
};
