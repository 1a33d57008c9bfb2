#pragma once

#include "guiutil/WizardDialog.h"

class AddNewLibraryConfigPage;
class AddNewLibraryStartPage;
class LibraryAlbumRenamingSettingsPage;
class LibraryCompilationRenamingSettingsPage;
class LibraryDuplicateActionSettingsPage;
class LibraryGeneralSettingsPage;
class LibraryTracksRenamingSettingsPage;
class MusicLibrary;
class StartupWizardArtworkPage;
class StartupWizardQuickStartPage;
class StartupWizardStartPage;
class StartupWizardSuccessPage;

// The wizard of a user's first start, also run from the application menu: the album cover
// settings, optionally a first destination folder, and how to add audio files. Accepting it, or
// confirming its cancellation, marks the first start as done and saves the settings file.
// GUI thread only.
class StartupWizard : public WizardDialog
{
    Q_OBJECT

public:
    explicit StartupWizard(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // A child of the wizard until accepting stores it.
    MusicLibrary *library() const { return _library; }

    CommonDialogPage *previousPage(CommonDialogPage *page) override;
    CommonDialogPage *nextPage(CommonDialogPage *page) override;

    StartupWizardStartPage *startPage() const { return _startPage; }
    StartupWizardArtworkPage *artworkPage() const { return _artworkPage; }
    AddNewLibraryStartPage *addLibraryPage() const { return _addLibraryPage; }
    LibraryGeneralSettingsPage *generalPage() const { return _generalPage; }
    AddNewLibraryConfigPage *configPage() const { return _configPage; }
    LibraryAlbumRenamingSettingsPage *albumPage() const { return _albumPage; }
    LibraryCompilationRenamingSettingsPage *compilationPage() const { return _compilationPage; }
    LibraryTracksRenamingSettingsPage *tracksPage() const { return _tracksPage; }
    LibraryDuplicateActionSettingsPage *duplicateActionPage() const { return _duplicateActionPage; }
    StartupWizardSuccessPage *successPage() const { return _successPage; }
    StartupWizardQuickStartPage *quickStartPage() const { return _quickStartPage; }

public slots:
    void accept() override;
    // Asks first; No keeps the wizard open.
    void reject() override;

private:
    // Writes the chosen library pages into the library and stores it; false when its root folder
    // could not be made (the page has shown why) and nothing was stored.
    bool storeLibrary();
    // Whether the root folder entered for the new library can be made; shows why not over the
    // wizard.
    bool rootFolderCanBeMade();
    // Shows a failure over the wizard; the changes stay in memory for the next save.
    void saveSettings();

    MusicLibrary *_library;
    StartupWizardStartPage *_startPage;
    StartupWizardArtworkPage *_artworkPage;
    AddNewLibraryStartPage *_addLibraryPage;
    LibraryGeneralSettingsPage *_generalPage;
    AddNewLibraryConfigPage *_configPage;
    LibraryAlbumRenamingSettingsPage *_albumPage;
    LibraryCompilationRenamingSettingsPage *_compilationPage;
    LibraryTracksRenamingSettingsPage *_tracksPage;
    LibraryDuplicateActionSettingsPage *_duplicateActionPage;
    StartupWizardSuccessPage *_successPage;
    StartupWizardQuickStartPage *_quickStartPage;
};
