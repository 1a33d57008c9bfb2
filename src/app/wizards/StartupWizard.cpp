/*
 * Builds the wizard's pages around one library with default settings and turns the user's way
 * through them into stored settings. Both nextPage, before the success page, and accept go through
 * applySettings, which writes the choices once and then saves the settings file. _applied divides
 * a run in two: before it is set the choices are open, afterwards previousPage,
 * updateDialogButtons and reject treat them as final. A root folder that could not be made leaves
 * it false, so the path can be corrected; a failed save leaves it true, so only the save is
 * repeated.
 */
#include "app/wizards/StartupWizard.h"

#include "app/dialogs/LibraryAlbumRenamingSettingsPage.h"
#include "app/dialogs/LibraryCompilationRenamingSettingsPage.h"
#include "app/dialogs/LibraryDuplicateActionSettingsPage.h"
#include "app/dialogs/LibraryGeneralSettingsPage.h"
#include "app/dialogs/LibraryTracksRenamingSettingsPage.h"
#include "app/library/FsMusicLibrary.h"
#include "app/main/QuaveroApp.h"
#include "app/wizards/AddNewLibraryConfigPage.h"
#include "app/wizards/AddNewLibraryStartPage.h"
#include "app/wizards/StartupWizardArtworkPage.h"
#include "app/wizards/StartupWizardQuickStartPage.h"
#include "app/wizards/StartupWizardStartPage.h"
#include "app/wizards/StartupWizardSuccessPage.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LogMessageDialog.h"
#include "guiutil/ModalUtil.h"

#include <QPushButton>

StartupWizard::StartupWizard(QWidget *parent, Qt::WindowFlags flags) : WizardDialog(parent, flags)
{
    _library = new FsMusicLibrary(this);
    // Comes before the pages are made: they receive this library in their constructors and must
    // not meet it without its defaults.
    _library->restoreDefaultSettings();
    setWindowTitle(UiString(0xf250016d_msg).toString(true));
    setWindowIcon(IconProvider::icon("right"));
    setMinimumSize(1000, 700);

    _startPage = new StartupWizardStartPage(this);
    _artworkPage = new StartupWizardArtworkPage(this);
    _addLibraryPage = new AddNewLibraryStartPage(true, this);
    _generalPage = new LibraryGeneralSettingsPage(_library, this);
    _configPage = new AddNewLibraryConfigPage(this);
    _albumPage = new LibraryAlbumRenamingSettingsPage(_library, this);
    _compilationPage = new LibraryCompilationRenamingSettingsPage(_library, this);
    _tracksPage = new LibraryTracksRenamingSettingsPage(_library, this);
    _duplicateActionPage = new LibraryDuplicateActionSettingsPage(_library, this);
    _successPage = new StartupWizardSuccessPage(this);
    _quickStartPage = new StartupWizardQuickStartPage(this);
    // The order matters: nextPage overrides the base class's choice only for the shortcuts to the
    // success page, and storeLibrary hands this same list to the general page.
    setTopLevelPages({_startPage, _artworkPage, _addLibraryPage, _generalPage, _configPage, _albumPage,
                      _compilationPage, _tracksPage, _duplicateActionPage, _successPage, _quickStartPage});

    // The casts give the braced list one element type; from three different pointer types it could
    // not be deduced.
    for (LibraryRenamingSettingsPage *page :
         {static_cast<LibraryRenamingSettingsPage *>(_albumPage), static_cast<LibraryRenamingSettingsPage *>(_compilationPage),
          static_cast<LibraryRenamingSettingsPage *>(_tracksPage)})
        connect(_generalPage, &LibraryGeneralSettingsPage::rootPathChanged, page,
                &LibraryRenamingSettingsPage::onRootPathChanged);
    connect(_generalPage, &LibraryGeneralSettingsPage::rootPathChanged, _duplicateActionPage,
            &LibraryDuplicateActionSettingsPage::onRootPathChanged);
    showPage(_startPage, CommonDialogPage::DirectUpdate);
}

CommonDialogPage *StartupWizard::nextPage(CommonDialogPage *page)
{
    CommonDialogPage *next = WizardDialog::nextPage(page);
    // Skipping the library goes from here straight to the success page, and applySettings then
    // stores none. Choosing the defaults on the configuration page leaves out only the renaming
    // and duplicate pages; the library is still stored.
    if (page == _addLibraryPage && _addLibraryPage->skipAddLibrary())
        next = _successPage;
    if (page == _configPage && _configPage->useDefaultSettings())
        next = _successPage;
    // The success page says the program is configured: it shows only once that is true.
    if (next != _successPage || page == _successPage)
        return next;
    switch (applySettings()) {
    case Applying::Done:
        return _successPage;
    case Applying::RootFolderNotMade:
        return _generalPage;
    case Applying::NotSaved:
        break;
    }
    // Staying on the page leaves Next as the way to try the save again.
    return page;
}

CommonDialogPage *StartupWizard::previousPage(CommonDialogPage *page)
{
    // What the pages chose is in place: there is no going back to change it here.
    if (_applied)
        return page;
    return WizardDialog::previousPage(page);
}

void StartupWizard::updateDialogButtons()
{
    WizardDialog::updateDialogButtons();
    if (_applied) {
        backButton()->hide();
        cancelButton()->hide();
    }
}

bool StartupWizard::storeLibrary()
{
    if (!_generalPage->writeNewLibrary(topLevelPages(), _configPage->useDefaultSettings()))
        return false;
    // The first destination folder is where files go without asking.
    const bool first = MusicLibrary::libraryMap().isEmpty();
    // The map was tested before this write, so the library being stored cannot influence whether
    // it counts as the first.
    _library->writeToSettings();
    if (first)
        MusicLibrary::setDefaultLibrary(_library);
    return true;
}

void StartupWizard::accept()
{
    // OK is offered after the success page only; a wizard accepted before gets there first.
    if (!_applied && applySettings() != Applying::Done)
        return;
    QDialog::accept();
}

StartupWizard::Applying StartupWizard::applySettings()
{
    if (!_applied) {
        if (!_addLibraryPage->skipAddLibrary() && !storeLibrary())
            return Applying::RootFolderNotMade;
        Settings::setBoolValue(QuaveroApp::firstStartSetting, false);
        _artworkPage->writeSettings();
        // Set before the file is saved: after a failed save the next call skips this block and
        // does not store the library a second time.
        _applied = true;
        updateDialogButtons();
    }
    return saveSettings() ? Applying::Done : Applying::NotSaved;
}

void StartupWizard::reject()
{
    // Nothing is left to cancel once the settings are in place: closing is all there is.
    if (_applied) {
        WizardDialog::reject();
        return;
    }
    if (ModalUtil::question(this, windowTitle(), 0xc1c64054_msg, UiString(0xc1c64054_msg).toString(true),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    Settings::setBoolValue(QuaveroApp::firstStartSetting, false);
    // The result is not used: a failed save is shown, and the wizard closes all the same. The
    // library and the cover settings are not written on this path.
    saveSettings();
    WizardDialog::reject();
}

bool StartupWizard::saveSettings()
{
    // Has to exist before the save starts, so that the dialog can show what is logged during it.
    BufferedLogger logger;
    try {
        Settings::save_E(QuaveroApp::configFile());
    } catch (const Exception &) {
        Logger::error(0x7099f226_msg);
        LogMessageDialog::showDialog(&logger, this);
        return false;
    }
    return true;
}
