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
#include "coreutil/FileSystem.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtLineEdit.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LogMessageDialog.h"
#include "guiutil/ModalUtil.h"

#include <QDir>

StartupWizard::StartupWizard(QWidget *parent, Qt::WindowFlags flags) : WizardDialog(parent, flags)
{
    _library = new FsMusicLibrary(this);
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
    setTopLevelPages({_startPage, _artworkPage, _addLibraryPage, _generalPage, _configPage, _albumPage,
                      _compilationPage, _tracksPage, _duplicateActionPage, _successPage, _quickStartPage});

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
    if (page == _addLibraryPage && _addLibraryPage->skipAddLibrary())
        next = _successPage;
    if (page == _configPage && _configPage->useDefaultSettings())
        next = _successPage;
    // The success page says the folder is configured: where its root folder cannot be made, the
    // general page shows the folder again instead.
    if (next == _successPage && !_addLibraryPage->skipAddLibrary() && !rootFolderCanBeMade())
        return _generalPage;
    return next;
}

bool StartupWizard::rootFolderCanBeMade()
{
    const QString root =
        FileSystem::cleanPath(LibraryGeneralSettingsPage::enteredRootPath(_generalPage->rootPathEdit()->text()));
    // Made and taken away again: nothing is left on disk before OK, whose step makes it for good.
    QStringList missing; // deepest first
    for (QString folder = root; !folder.isEmpty() && !FileSystem::exists(folder);) {
        missing.append(folder);
        const QString parent = FileSystem::parentPath(folder);
        if (parent == folder)
            break;
        folder = parent;
    }
    BufferedLogger logger;
    try {
        FileSystem::createDir_E(root);
    } catch (const Exception &) {
        LogMessageDialog::showDialog(&logger, this);
        return false;
    }
    for (const QString &folder : qAsConst(missing))
        QDir().rmdir(folder);
    return true;
}

CommonDialogPage *StartupWizard::previousPage(CommonDialogPage *page)
{
    if (page == _successPage) {
        if (_addLibraryPage->skipAddLibrary())
            return _addLibraryPage;
        if (_configPage->useDefaultSettings())
            return _configPage;
    }
    return WizardDialog::previousPage(page);
}

bool StartupWizard::storeLibrary()
{
    if (!_generalPage->writeNewLibrary(topLevelPages(), _configPage->useDefaultSettings())) {
        showPage(_generalPage, CommonDialogPage::DirectUpdate);
        return false;
    }
    // The first destination folder is where files go without asking.
    const bool first = MusicLibrary::libraryMap().isEmpty();
    _library->writeToSettings();
    if (first)
        MusicLibrary::setDefaultLibrary(_library);
    return true;
}

void StartupWizard::accept()
{
    if (!_addLibraryPage->skipAddLibrary() && !storeLibrary())
        return;
    Settings::setBoolValue(QuaveroApp::firstStartSetting, false);
    _artworkPage->writeSettings();
    saveSettings();
    QDialog::accept();
}

void StartupWizard::reject()
{
    if (ModalUtil::question(this, windowTitle(), 0xc1c64054_msg, UiString(0xc1c64054_msg).toString(true),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    Settings::setBoolValue(QuaveroApp::firstStartSetting, false);
    saveSettings();
    WizardDialog::reject();
}

void StartupWizard::saveSettings()
{
    BufferedLogger logger;
    try {
        Settings::save_E(QuaveroApp::configFile());
    } catch (const Exception &) {
        Logger::error(0x7099f226_msg);
        LogMessageDialog::showDialog(&logger, this);
    }
}
