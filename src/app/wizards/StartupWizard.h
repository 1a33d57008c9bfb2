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
// settings, optionally a first destination folder, and how to add audio files. Next to the success
// page applies the choices (the library stored and its root folder made), marks the first start as
// done and saves the settings file; from there on neither Back nor Cancel is offered. Confirming a
// cancellation before marks the first start as done and saves the file. GUI thread only.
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
    // Asks first, unless the choices are applied already; No keeps the wizard open.
    void reject() override;

protected slots:
    void updateDialogButtons() override;

private:
    enum class Applying { Done, RootFolderNotMade, NotSaved };

    // Writes what the pages chose, once, then saves the settings file (again after a failed save).
    Applying applySettings();
    // Writes the chosen library pages into the library and stores it; false when its root folder
    // could not be made (the page has shown why) and nothing was stored.
    bool storeLibrary();
    // Shows a failure over the wizard, whose changes stay in memory for the next save.
    bool saveSettings();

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
    bool _applied = false;
};
