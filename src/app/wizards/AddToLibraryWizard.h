#pragma once

#include "app/library/MusicLibrary.h"
#include "app/wizards/AddToLibraryPreviewData.h"
#include "guiutil/WizardDialog.h"

#include <QList>

class AddToLibraryDuplicatePage;
class AddToLibraryFinishedPage;
class AddToLibraryPreviewPage;
class AddToLibrarySelectionPage;
class AddToLibraryWorkerThread;
class AudioFile;
class MusicLibraryProcessingData;
class ProgressThread;

// Moves or copies the audio files selected in the main window into a music library, in one run
// that cannot be undone: the library is chosen (or taken from the settings), the plan previewed
// and optionally its duplicate choices changed, then the run executed on a worker thread. The
// added files leave the table and the undo history is emptied. Run modally and deleted by its
// opener. GUI thread only.
class AddToLibraryWizard : public WizardDialog
{
    Q_OBJECT

public:
    AddToLibraryWizard(bool move, QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // Ends a preview thread still running before the files it reads may be released.
    ~AddToLibraryWizard() override;

    // Three quarters of the primary screen, at least 1200 by 800, at most 1920 by 1350.
    QSize sizeHint() const override;
    bool isFirstPage(CommonDialogPage *page) const override;
    bool isLastPage(CommonDialogPage *page) const override;
    CommonDialogPage *previousPage(CommonDialogPage *page) override;
    CommonDialogPage *nextPage(CommonDialogPage *page) override;

    bool moveFiles() const { return _moveFiles; }
    bool selectionPageUsed() const { return _selectionPageUsed; }
    // The selected audio files when the wizard was made; the threads get copies of this list.
    const QList<const AudioFile *> &audioFiles() const { return _audioFiles; }

    MusicLibrary *library() const { return _library; }
    void setLibrary(MusicLibrary *library) { _library = library; }
    // Null until a preview has completed, and again once a change made it out of date.
    MusicLibraryProcessingData *processingData() const { return _processingData; }
    // The previous plan is deleted; the new one becomes the wizard's child.
    void setProcessingData(MusicLibraryProcessingData *data);
    const AddToLibraryPreviewData &previewData() const { return _previewData; }
    void setPreviewData(const AddToLibraryPreviewData &data) { _previewData = data; }
    MusicLibrary::AddFileOptions &addFileOptions() { return _addFileOptions; }
    const MusicLibrary::AddFileOptions &addFileOptions() const { return _addFileOptions; }

    AddToLibrarySelectionPage *selectionPage() const { return _selectionPage; }
    AddToLibraryPreviewPage *previewPage() const { return _previewPage; }
    AddToLibraryDuplicatePage *duplicatePage() const { return _duplicatePage; }
    AddToLibraryFinishedPage *finishedPage() const { return _finishedPage; }

    // Brings the table up to date with the ended run, as one operation: the files it added leave
    // the table, and a file it stranded (moved away, failed and not moved back) is shown where it
    // is now, read again from there, instead of at a path that now names another file or none.
    void updateListAfterRun(const AddToLibraryWorkerThread *thread) const;
    // Shows the error page over the wizard's log; Back leads to the page given, if any.
    void showError(CommonDialogPage *returnPage);
    // Keeps the user waiting until a canceled thread has ended: it still reads the selected files.
    void waitForThreadEnd(ProgressThread *thread);

public slots:
    // On the preview or duplicate page: asks, then starts the run; on the finished page: closes.
    void accept() override;

protected slots:
    // The finished page offers neither a way back nor a cancel, only OK.
    void updateDialogButtons() override;

private slots:
    void onProgressCompleted();
    void onProgressCanceled();
    void onProgressFailed();

private:
    void startPreview();
    // The end of a run, completed, canceled or failed: the added files leave the table and the
    // history is emptied.
    void finishRun(AddToLibraryWorkerThread *thread);

    bool _moveFiles;
    bool _selectionPageUsed = false;
    QList<const AudioFile *> _audioFiles;
    MusicLibrary *_library = nullptr;
    MusicLibraryProcessingData *_processingData = nullptr;
    AddToLibraryPreviewData _previewData;
    MusicLibrary::AddFileOptions _addFileOptions;
    // Where Back leads from the error page; null when nowhere.
    CommonDialogPage *_errorReturnPage = nullptr;
    AddToLibrarySelectionPage *_selectionPage;
    AddToLibraryPreviewPage *_previewPage;
    AddToLibraryDuplicatePage *_duplicatePage;
    AddToLibraryFinishedPage *_finishedPage;
};
