#include "app/wizards/AddToLibraryWizard.h"

#include "app/library/MusicLibraryProcessingData.h"
#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/model/AudioFileReaderThread.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/CompoundOperation.h"
#include "app/model/ModelInsertOperation.h"
#include "app/model/ModelRemoveOperation.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/ModifiedSelectionTracker.h"
#include "app/model/OperationQueue.h"
#include "app/wizards/AddToLibraryCreatePreviewThread.h"
#include "app/wizards/AddToLibraryDuplicatePage.h"
#include "app/wizards/AddToLibraryFinishedPage.h"
#include "app/wizards/AddToLibraryPreviewPage.h"
#include "app/wizards/AddToLibrarySelectionPage.h"
#include "app/wizards/AddToLibraryWorkerThread.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/CommonDialogErrorPage.h"
#include "guiutil/CommonDialogProgressPage.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ModalUtil.h"
#include "guiutil/ProgressDialog.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/FolderArtworkCache.h"

#include <QLabel>
#include <QPushButton>

AddToLibraryWizard::AddToLibraryWizard(bool move, QWidget *parent, Qt::WindowFlags flags)
    : WizardDialog(parent, flags), _moveFiles(move)
{
    // Taken here, on the GUI thread: the threads get copies and never read the main window.
    _audioFiles = AppMainWindow::instance()->selection().audioFiles();
    _addFileOptions.move = false;
    _addFileOptions.includeRelatedFiles = true;
    _addFileOptions.removeEmptySourceFolders = true;

    setWindowTitle(UiString(move ? 0x6ccf6779_msg : 0x872b697d_msg).toString(true));
    setWindowIcon(IconProvider::icon(move ? "moveToFolder" : "copyToFolder"));

    _selectionPage = new AddToLibrarySelectionPage(this);
    _previewPage = new AddToLibraryPreviewPage(this, this);
    _duplicatePage = new AddToLibraryDuplicatePage(this, this);
    _finishedPage = new AddToLibraryFinishedPage(this, this);
    setTopLevelPages({_selectionPage, _previewPage, _duplicatePage, _finishedPage});

    connect(progressPage(), &CommonDialogProgressPage::completed, this, &AddToLibraryWizard::onProgressCompleted);
    connect(progressPage(), &CommonDialogProgressPage::canceled, this, &AddToLibraryWizard::onProgressCanceled);
    connect(progressPage(), &CommonDialogProgressPage::failed, this, &AddToLibraryWizard::onProgressFailed);
    // The link of the notice that the preview is out of date.
    connect(notificationLabel(), &QLabel::linkActivated, this, [this](const QString &link) {
        if (link == AddToLibraryPreviewPage::recreatePreviewLink && currentPage() == _previewPage)
            _previewPage->recreatePreview();
    });

    _library = MusicLibrary::defaultLibrary();
    if (!_library) {
        const QMap<int, MusicLibrary *> &libraries = MusicLibrary::libraryMap();
        if (libraries.size() == 1)
            _library = libraries.first();
        _selectionPageUsed = !_library;
    }
    if (!_library) {
        showPage(_selectionPage, CommonDialogPage::DirectUpdate);
        return;
    }
    startPreview();
    showPage(progressPage(), CommonDialogPage::DirectUpdate);
}

AddToLibraryWizard::~AddToLibraryWizard()
{
    // A thread still running reads the selected files, which the store may release once the
    // wizard is gone.
    for (ProgressThread *thread : findChildren<ProgressThread *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (thread->isRunning()) {
            thread->progressObject()->cancel();
            thread->wait();
        }
    }
}

QSize AddToLibraryWizard::sizeHint() const
{
    return sizeHintByScreenPortion(75, QSize(1200, 800), QSize(1920, 1350));
}

void AddToLibraryWizard::setProcessingData(MusicLibraryProcessingData *data)
{
    if (data == _processingData)
        return;
    // The duplicate page points into the plan.
    _duplicatePage->clear();
    delete _processingData;
    _processingData = data;
    if (data)
        data->setParent(this);
}

bool AddToLibraryWizard::isFirstPage(CommonDialogPage *page) const
{
    if (page == _selectionPage || page == progressPage())
        return true;
    if (page == _previewPage)
        return !_selectionPageUsed;
    if (page == errorPage())
        return !_errorReturnPage;
    return false;
}

bool AddToLibraryWizard::isLastPage(CommonDialogPage *page) const
{
    if (page == _previewPage)
        return !_previewPage->manuallyResolveDuplicates();
    return page == _duplicatePage || page == _finishedPage || page == errorPage();
}

CommonDialogPage *AddToLibraryWizard::previousPage(CommonDialogPage *page)
{
    if (page == _previewPage && _selectionPageUsed) {
        _previewPage->saveSettings();
        return _selectionPage;
    }
    if (page == _duplicatePage)
        return _previewPage;
    if (page == errorPage() && _errorReturnPage)
        return _errorReturnPage;
    return page;
}

CommonDialogPage *AddToLibraryWizard::nextPage(CommonDialogPage *page)
{
    if (page == _selectionPage) {
        _library = _selectionPage->selectedLibrary();
        if (!_library)
            return page;
        if (_selectionPage->useSelectedLibraryAsDefault()) {
            MusicLibrary::setDefaultLibrary(_library);
            try {
                Settings::save_E(QuaveroApp::configFile());
            } catch (const Exception &) {
                Logger::error(0x84499ad0_msg);
            }
        }
        startPreview();
        return progressPage();
    }
    if (page == _previewPage && _previewPage->manuallyResolveDuplicates()) {
        _previewPage->saveSettings();
        return _duplicatePage;
    }
    return page;
}

void AddToLibraryWizard::updateDialogButtons()
{
    WizardDialog::updateDialogButtons();
    // The run is over: there is nothing to go back to and nothing left to cancel, only OK.
    if (currentPage() == _finishedPage) {
        backButton()->hide();
        cancelButton()->hide();
    }
}

void AddToLibraryWizard::startPreview()
{
    // A plan of another library must not survive into the run.
    setProcessingData(nullptr);
    _previewData = AddToLibraryPreviewData();
    logger()->reset();
    progressPage()->setTitle(UiString(0x2d4a1111_msg).toString(true));
    progressPage()->startWorkerThread(new AddToLibraryCreatePreviewThread(_library, _audioFiles, _moveFiles, this));
}

void AddToLibraryWizard::accept()
{
    CommonDialogPage *page = currentPage();
    if (page != _previewPage && page != _duplicatePage) {
        QDialog::accept();
        return;
    }
    // Without a plan (the preview is out of date) there is nothing to run.
    if (!_library || !_processingData)
        return;
    // The files the plan places; those it leaves out (named on the preview page) stay out of the run.
    const int count = _processingData->newAudioFilePaths().size();
    const unsigned int textId = UiString::countedId(count, 0x951dc2c1_msg, 0x1531efe5_msg);
    if (ModalUtil::question(this, windowTitle(), textId, UiString(textId).arg(count).toString(true),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    if (page == _previewPage)
        _previewPage->saveSettings();
    logger()->reset();
    progressPage()->setTitle(
        UiString(UiString::countedId(count, 0xd63f6da0_msg, 0x61c3091e_msg)).arg(count).toString(true));
    progressPage()->startWorkerThread(
        new AddToLibraryWorkerThread(_library, _processingData, _addFileOptions, _audioFiles.size(), this));
    showPage(progressPage(), CommonDialogPage::DirectUpdate);
}

void AddToLibraryWizard::onProgressCompleted()
{
    ProgressThread *thread = progressPage()->workerThread();
    if (auto *preview = qobject_cast<AddToLibraryCreatePreviewThread *>(thread)) {
        preview->wait();
        setProcessingData(preview->takeProcessingDataResult(this));
        _previewData = preview->takePreviewDataResult();
        preview->deleteLater();
        showPage(_previewPage, CommonDialogPage::DirectUpdate);
    } else if (auto *worker = qobject_cast<AddToLibraryWorkerThread *>(thread)) {
        showPage(_finishedPage, CommonDialogPage::DirectUpdate);
        finishRun(worker);
    }
}

void AddToLibraryWizard::onProgressCanceled()
{
    ProgressThread *thread = progressPage()->workerThread();
    if (auto *preview = qobject_cast<AddToLibraryCreatePreviewThread *>(thread)) {
        // It reads the selected files until its next check: they must outlive it.
        waitForThreadEnd(preview);
        preview->deleteLater();
        if (_selectionPageUsed)
            showPage(_selectionPage, CommonDialogPage::DirectUpdate);
        else
            WizardDialog::reject();
    } else if (auto *worker = qobject_cast<AddToLibraryWorkerThread *>(thread)) {
        setCanBeCanceled(false);
        const QString cancelText = cancelButton()->text();
        cancelButton()->setText(UiString(0xf2aab141_msg).toString(true));
        progressPage()->setTitle(UiString(0xf2aab141_msg).toString(true));
        // The worker may still be moving a file: the table changes only once it has stopped.
        waitForThreadEnd(worker);
        finishRun(worker);
        setCanBeCanceled(true);
        cancelButton()->setText(cancelText);
        WizardDialog::reject();
    }
}

void AddToLibraryWizard::onProgressFailed()
{
    ProgressThread *thread = progressPage()->workerThread();
    if (auto *preview = qobject_cast<AddToLibraryCreatePreviewThread *>(thread)) {
        preview->deleteLater();
        showError(_selectionPageUsed ? _selectionPage : nullptr);
    } else if (auto *worker = qobject_cast<AddToLibraryWorkerThread *>(thread)) {
        // Files may have moved before the failure: the table and history follow first.
        finishRun(worker);
        showPage(_finishedPage, CommonDialogPage::DirectUpdate);
    }
}

void AddToLibraryWizard::showError(CommonDialogPage *returnPage)
{
    _errorReturnPage = returnPage;
    showPage(errorPage(), CommonDialogPage::DirectUpdate);
}

void AddToLibraryWizard::waitForThreadEnd(ProgressThread *thread)
{
    ProgressDialog::waitForThreadEnd(thread, UiString(0xf2aab141_msg).toString(true), this);
    // It has left run(); its end is being reported.
    thread->wait();
}

void AddToLibraryWizard::finishRun(AddToLibraryWorkerThread *thread)
{
    thread->wait();
    updateListAfterRun(thread);
    AppMainWindow::instance()->operationQueue()->clear();
}

void AddToLibraryWizard::updateListAfterRun(const AddToLibraryWorkerThread *thread) const
{
    const QHash<const AudioFile *, QString> &stranded = thread->strandedAudioFiles();
    if (!thread->isFinished() || (thread->addedAudioFiles().isEmpty() && stranded.isEmpty()))
        return;
    AppMainWindow *window = AppMainWindow::instance();
    QObject owner;
    QList<AudioFile *> removed;
    for (const AudioFile *file : thread->addedAudioFiles())
        removed.append(const_cast<AudioFile *>(file));
    // The insert operation owns the files read again until the store takes them over.
    auto *insertion = new ModelInsertOperation(window->selection(), &owner);
    QList<AudioFile *> inserted;
    // The unsaved edits of a stranded file's entry, which its retagging did not write: a copy of
    // its tag, and the fields that differed from the file.
    struct Edits
    {
        AudioFile *file;
        const AudioTag *tag;
        QSet<ModelDataType> fields;
    };
    QList<Edits> edits;
    const AudioFileSelection unsaved = window->modifiedSelectionTracker()->modifiedSelection();
    const AudioFileSelection::FileIndex &modified = unsaved.fileIndex();
    FolderArtworkCache folderArtwork;
    for (auto it = stranded.cbegin(); it != stranded.cend(); ++it) {
        removed.append(const_cast<AudioFile *>(it.key()));
        // What the file holds: read again from where it is, as a load reads it.
        auto *found = new AudioFile(new FileStream(it.value()), insertion);
        try {
            AudioFileReaderThread::readAudioFile_E(found, &folderArtwork);
        } catch (const Exception &) {
            // The log of the run says where the file is.
            delete found;
            continue;
        }
        inserted.append(found);
        const QSet<ModelDataType> fields = modified.value(it.key());
        const AudioTag *tag = it.key()->tag(AudioTagType::All);
        if (!fields.isEmpty() && tag)
            edits.append({found, tag->clone(&owner), fields});
    }
    auto *removal = new ModelRemoveOperation(window->selection(), &owner);
    removal->setAudioFiles(removed);
    if (inserted.isEmpty()) {
        window->operationQueue()->apply(removal);
        return;
    }
    insertion->setAudioFiles(inserted);
    auto *compound = new CompoundOperation(&owner);
    compound->addOperation(removal);
    compound->addOperation(insertion);
    window->operationQueue()->apply(compound);
    if (edits.isEmpty())
        return;
    // Applied as an edit, so that the fields show as changed and unsaved, as they were.
    auto *update = new ModelUpdateOperation(window->selection(), &owner);
    for (const Edits &edit : qAsConst(edits)) {
        AudioTag *tag = update->newAudioTag(edit.file);
        for (const ModelDataType &field : edit.fields) {
            if (field.category() != ModelDataTypeCategory::TagField)
                continue;
            const auto type = static_cast<TagItemType>(field.type());
            tag->removeTagItems(type);
            tag->copyTagItemsFrom(edit.tag, type);
        }
    }
    window->operationQueue()->apply(update);
}
