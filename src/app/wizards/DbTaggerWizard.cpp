/*
 * Steers the user from a search to an operation on the selected audio files. From the input page
 * nextPage checks the server and starts a worker thread behind the progress page, and
 * onProgressCompleted chooses what follows from its result. Tag lookups go on through release
 * selection and assignment to the tagging preview, artwork lookups through image selection to the
 * image preview. Failures lead to the error page, from which previousPage returns to
 * _lastRegularPage. The operation reaches the queue in accept, which takes it from the preview
 * page shown.
 */
#include "app/wizards/DbTaggerWizard.h"

#include "app/mainwindow/AppMainWindow.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/OperationQueue.h"
#include "app/serverapi/DbAlbumGroup.h"
#include "app/serverapi/PingApiCall.h"
#include "app/wizards/DbTaggerAssignmentPage.h"
#include "app/wizards/DbTaggerImagePreviewPage.h"
#include "app/wizards/DbTaggerImageSelectionPage.h"
#include "app/wizards/DbTaggerInputPage.h"
#include "app/wizards/DbTaggerLookupThread.h"
#include "app/wizards/DbTaggerNoResultPage.h"
#include "app/wizards/DbTaggerPreviewPage.h"
#include "app/wizards/DbTaggerSelectionPage.h"
#include "app/wizards/DbTaggerTooManyResultsPage.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/CommonDialogErrorPage.h"
#include "guiutil/CommonDialogProgressPage.h"
#include "guiutil/ExtLineEdit.h"
#include "guiutil/IconProvider.h"
#include "tagutil/AudioFile.h"

#include <QCoreApplication>

#include <algorithm>

DbTaggerWizard::DbTaggerWizard(LookupMode mode, QWidget *parent, Qt::WindowFlags flags)
    : WizardDialog(parent, flags), _lookupMode(mode)
{
    const QList<const AudioFile *> selected = AppMainWindow::instance()->selection().audioFiles();
    for (const AudioFile *file : selected)
        _audioFiles.append(const_cast<AudioFile *>(file));
    std::sort(_audioFiles.begin(), _audioFiles.end(), [](const AudioFile *a, const AudioFile *b) {
        return QString::localeAwareCompare(a->stream()->name(), b->stream()->name()) < 0;
    });

    if (mode == TagLookup) {
        setWindowTitle(UiString(0xba89e3bc_msg).toString(true));
        setWindowIcon(IconProvider::icon("onlineTag"));
    } else if (mode == ArtworkLookup) {
        setWindowTitle(UiString(0xe99a3467_msg).toString(true));
        setWindowIcon(IconProvider::icon("internet"));
    }

    _inputPage = new DbTaggerInputPage(this, this);
    _noResultPage = new DbTaggerNoResultPage(this);
    _tooManyResultsPage = new DbTaggerTooManyResultsPage(this);
    _selectionPage = new DbTaggerSelectionPage(this, this);
    // The selection page fetches releases outside the progress page, so its failures are joined to
    // the same slot.
    connect(_selectionPage, &DbTaggerSelectionPage::albumGroupLookupError, this, &DbTaggerWizard::onProgressFailed);
    _imageSelectionPage = new DbTaggerImageSelectionPage(this, this);
    _assignmentPage = new DbTaggerAssignmentPage(this, this);
    _previewPage = new DbTaggerPreviewPage(this);
    _imagePreviewPage = new DbTaggerImagePreviewPage(this);
    setTopLevelPages({_inputPage, _noResultPage, _tooManyResultsPage, _selectionPage, _imageSelectionPage, _assignmentPage,
                      _previewPage, _imagePreviewPage});
    errorPage()->setTitle(UiString(0xb6b29518_msg).toString(true));

    connect(progressPage(), &CommonDialogProgressPage::completed, this, &DbTaggerWizard::onProgressCompleted);
    connect(progressPage(), &CommonDialogProgressPage::canceled, this, &DbTaggerWizard::onProgressCanceled);
    connect(progressPage(), &CommonDialogProgressPage::failed, this, &DbTaggerWizard::onProgressFailed);
    connect(this, &DbTaggerWizard::currentPageChanged, this, &DbTaggerWizard::onCurrentPageChanged);

    // Given a value by hand, so previousPage has a page to return even if no page change has been
    // reported yet.
    _lastRegularPage = _inputPage;
    showPage(_inputPage, CommonDialogPage::DirectUpdate);
}

DbTaggerWizard::~DbTaggerWizard() = default;

QSize DbTaggerWizard::sizeHint() const
{
    return sizeHintByScreenPortion(75, QSize(1200, 800), QSize(1920, 1350));
}

bool DbTaggerWizard::isLastPage(CommonDialogPage *page) const
{
    // Each lookup mode has its own last page: the tagging preview or the image preview.
    return page == _previewPage || page == _imagePreviewPage;
}

bool DbTaggerWizard::isDeadEndPage(CommonDialogPage *page) const
{
    return page == _noResultPage || page == _tooManyResultsPage;
}

// Returns the page to show next, or the given page itself where there is no step forward. For a
// search that is only the progress page; the real successor is shown later by onProgressCompleted.
CommonDialogPage *DbTaggerWizard::nextPage(CommonDialogPage *page)
{
    if (page == _inputPage) {
        // The error page shows this log, so entries of an earlier search are dropped first.
        logger()->reset();
        if (!pingServer())
            return errorPage();
        // The texts are read here, on the GUI thread: the worker never touches the page.
        auto *thread = new DbTaggerLookupThread(_lookupMode, _inputPage->artistEdit()->text(),
                                                _inputPage->albumEdit()->text(), _inputPage->titleEdit()->text(), this);
        progressPage()->startWorkerThread(thread);
        return progressPage();
    }
    if (page == _selectionPage)
        return pageAfterSelection(_selectionPage->currentAlbum());
    if (page == _imageSelectionPage) {
        setCursor(Qt::WaitCursor);
        _imagePreviewPage->setOperation(_imageSelectionPage->createOperation(this));
        unsetCursor();
        return _imagePreviewPage;
    }
    if (page == _assignmentPage) {
        // Checked again, because the server may have become unreachable since the search.
        if (!pingServer())
            return errorPage();
        return createTaggingOperation();
    }
    return page;
}

CommonDialogPage *DbTaggerWizard::previousPage(CommonDialogPage *page)
{
    // After a failed search this is the input page; after a failed release fetch it is the
    // selection page, which was already shown when the fetch began.
    if (page == errorPage() || page == _noResultPage || page == _tooManyResultsPage)
        return _lastRegularPage;
    if (page == _selectionPage || page == _imageSelectionPage)
        return _inputPage;
    if (page == _assignmentPage)
        return _selectionPage;
    if (page == _previewPage)
        return _assignmentPage;
    if (page == _imagePreviewPage)
        return _imageSelectionPage;
    return page;
}

bool DbTaggerWizard::isRegularPage(CommonDialogPage *page) const
{
    return page == _inputPage || page == _selectionPage || page == _imageSelectionPage || page == _assignmentPage
           || page == _previewPage || page == _imagePreviewPage;
}

void DbTaggerWizard::onCurrentPageChanged(CommonDialogPage *currentPage)
{
    // Progress, error and dead end pages are left out, so that going back through this field does
    // not end on one of them.
    if (isRegularPage(currentPage))
        _lastRegularPage = currentPage;
}

CommonDialogPage *DbTaggerWizard::pageAfterSelection(DbAlbum *album)
{
    _assignmentPage->setAlbum(album);
    return _assignmentPage;
}

// Makes one call under a wait cursor. False means that the failure is already in the log, so the
// callers can go straight to the error page.
bool DbTaggerWizard::pingServer()
{
    setCursor(Qt::WaitCursor);
    // The call is parented to this local object and is destroyed with it, also after an exception.
    QObject owner;
    bool ok = true;
    try {
        auto *call = new PingApiCall(&owner);
        call->execute_E(nullptr);
    } catch (const Exception &) {
        Logger::error(0x83e8d6ee_msg, {QCoreApplication::organizationDomain()});
        ok = false;
    }
    unsetCursor();
    return ok;
}

CommonDialogPage *DbTaggerWizard::createTaggingOperation()
{
    setCursor(Qt::WaitCursor);
    CommonDialogPage *next = _previewPage;
    try {
        // If createOperation_E throws, setOperation is not reached and the preview page keeps what
        // it had.
        _previewPage->setOperation(_assignmentPage->createOperation_E(this));
    } catch (const Exception &) {
        // The exception logged itself into the wizard's log, which the error page shows.
        next = errorPage();
    }
    unsetCursor();
    return next;
}

// Picks the page for a finished search. Without a lookup thread the result is empty, which leads
// to the no result page. tooManyResults is tested before the lists, because such a result may have
// empty ones and would otherwise count as no result.
void DbTaggerWizard::onProgressCompleted()
{
    auto *thread = qobject_cast<DbTaggerLookupThread *>(progressPage()->workerThread());
    if (_lookupMode == TagLookup) {
        const ManualLookupApiCall::Result result =
            thread ? thread->takeLookupResult(this) : ManualLookupApiCall::Result();
        // Artists without a release group give nothing to choose from.
        if (result.tooManyResults) {
            showPage(_tooManyResultsPage, CommonDialogPage::DirectUpdate);
        } else if (result.albumGroups.isEmpty()) {
            showPage(_noResultPage, CommonDialogPage::DirectUpdate);
        } else {
            // Shown before it is filled: filling fetches the releases of the first group, and the
            // error page that a failure brings up must stay on top.
            showPage(_selectionPage, CommonDialogPage::DirectUpdate);
            _selectionPage->setLookupResult(result);
        }
    } else if (_lookupMode == ArtworkLookup) {
        const ManualImageLookupApiResult result = thread ? thread->takeImageLookupResult() : ManualImageLookupApiResult();
        if (result.tooManyResults) {
            showPage(_tooManyResultsPage, CommonDialogPage::DirectUpdate);
        } else if (result.covers.isEmpty()) {
            showPage(_noResultPage, CommonDialogPage::DirectUpdate);
        } else {
            _imageSelectionPage->setLookupResult(result);
            showPage(_imageSelectionPage, CommonDialogPage::DirectUpdate);
        }
    }
}

void DbTaggerWizard::onProgressCanceled()
{
    showPage(_inputPage, CommonDialogPage::DirectUpdate);
}

void DbTaggerWizard::onProgressFailed()
{
    showPage(errorPage(), CommonDialogPage::DirectUpdate);
}

// Applies an operation only from one of the preview pages; from another page, or with a null
// operation, the dialog just closes. On the tagging preview, operation() first restricts it to the
// selected changes, so the queue gets the reduced one.
void DbTaggerWizard::accept()
{
    CommonDialogPage *page = currentPage();
    ModelUpdateOperation *operation = nullptr;
    if (page && page == _previewPage)
        operation = _previewPage->operation();
    else if (page && page == _imagePreviewPage)
        operation = _imagePreviewPage->operation();
    if (operation)
        AppMainWindow::instance()->operationQueue()->apply(operation);
    QDialog::accept();
}
