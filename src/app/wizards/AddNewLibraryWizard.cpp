/*
 * Collects the settings of a new music library in one FsMusicLibrary object that the settings
 * pages share. The pages run in a fixed order with one shortcut: keeping the defaults leads from
 * the configuration question straight to the last page, and back again. A root path entered on the
 * general page is passed on to the later pages that need it. Accepting writes the library through
 * the general page and closes the wizard only if that succeeds.
 */
#include "app/wizards/AddNewLibraryWizard.h"

#include "app/dialogs/LibraryAlbumRenamingSettingsPage.h"
#include "app/dialogs/LibraryCompilationRenamingSettingsPage.h"
#include "app/dialogs/LibraryDuplicateActionSettingsPage.h"
#include "app/dialogs/LibraryGeneralSettingsPage.h"
#include "app/dialogs/LibraryTracksRenamingSettingsPage.h"
#include "app/library/FsMusicLibrary.h"
#include "app/wizards/AddNewLibraryConfigPage.h"
#include "app/wizards/AddNewLibraryFinishPage.h"
#include "app/wizards/AddNewLibraryStartPage.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ModalUtil.h"

AddNewLibraryWizard::AddNewLibraryWizard(QWidget *parent, Qt::WindowFlags flags) : WizardDialog(parent, flags)
{
    _library = new FsMusicLibrary(this);
    // Done before the pages are created, so each page is handed a library that already has its
    // defaults.
    _library->restoreDefaultSettings();
    setWindowTitle(UiString(0xcba59a1b_msg).toString(true));
    setWindowIcon(IconProvider::icon("folder"));

    _startPage = new AddNewLibraryStartPage(false, this);
    _generalPage = new LibraryGeneralSettingsPage(_library, this);
    _configPage = new AddNewLibraryConfigPage(this);
    _albumPage = new LibraryAlbumRenamingSettingsPage(_library, this);
    _compilationPage = new LibraryCompilationRenamingSettingsPage(_library, this);
    _tracksPage = new LibraryTracksRenamingSettingsPage(_library, this);
    _duplicateActionPage = new LibraryDuplicateActionSettingsPage(_library, this);
    _finishPage = new AddNewLibraryFinishPage(this);
    // The shortcut in nextPage() and previousPage() passes over the four pages between _configPage
    // and _finishPage; a page placed there is skipped as well.
    setTopLevelPages({_startPage, _generalPage, _configPage, _albumPage, _compilationPage, _tracksPage,
                      _duplicateActionPage, _finishPage});

    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (LibraryRenamingSettingsPage *page :
         {static_cast<LibraryRenamingSettingsPage *>(_albumPage), static_cast<LibraryRenamingSettingsPage *>(_compilationPage),
          static_cast<LibraryRenamingSettingsPage *>(_tracksPage)})
        connect(_generalPage, &LibraryGeneralSettingsPage::rootPathChanged, page,
                &LibraryRenamingSettingsPage::onRootPathChanged);
    connect(_generalPage, &LibraryGeneralSettingsPage::rootPathChanged, _duplicateActionPage,
            &LibraryDuplicateActionSettingsPage::onRootPathChanged);
    showPage(_startPage, CommonDialogPage::DirectUpdate);
}

CommonDialogPage *AddNewLibraryWizard::nextPage(CommonDialogPage *page)
{
    // The answer is read at each step, so going back and changing it alters the path.
    if (page == _configPage && _configPage->useDefaultSettings())
        return _finishPage;
    return WizardDialog::nextPage(page);
}

CommonDialogPage *AddNewLibraryWizard::previousPage(CommonDialogPage *page)
{
    // Has to mirror nextPage(): otherwise going back would lead to a settings page that was
    // skipped on the way forward.
    if (page == _finishPage && _configPage->useDefaultSettings())
        return _configPage;
    return WizardDialog::previousPage(page);
}

void AddNewLibraryWizard::accept()
{
    // The caller stores the library: not at a folder the user never entered (maybe another
    // library's) when the new one could not be made.
    if (!_generalPage->writeNewLibrary(topLevelPages(), _configPage->useDefaultSettings())) {
        // The wizard stays open on the page with the root path, so the entry can be corrected.
        showPage(_generalPage, CommonDialogPage::DirectUpdate);
        return;
    }
    QDialog::accept();
}

void AddNewLibraryWizard::reject()
{
    // QDialog also sends the Escape key and the window's close button through reject(), so they
    // ask too. Any answer but Yes keeps the wizard open.
    if (ModalUtil::question(this, windowTitle(), 0x89660c53_msg, UiString(0x89660c53_msg).toString(true),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    WizardDialog::reject();
}
