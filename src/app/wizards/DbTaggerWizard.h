#pragma once

#include "guiutil/WizardDialog.h"

#include <QList>

class AudioFile;
class DbAlbum;
class DbTaggerAssignmentPage;
class DbTaggerImagePreviewPage;
class DbTaggerImageSelectionPage;
class DbTaggerInputPage;
class DbTaggerNoResultPage;
class DbTaggerPreviewPage;
class DbTaggerSelectionPage;
class DbTaggerTooManyResultsPage;

// Looks up a release or its album covers in the online music database by artist, album and title,
// and applies what the user picks to the audio files selected in the main window as one undoable
// step. The search runs on a DbTaggerLookupThread behind the progress page; the connection test
// runs on the GUI thread under the wait cursor. GUI thread only.
class DbTaggerWizard : public WizardDialog
{
    Q_OBJECT

public:
    enum LookupMode { TagLookup = 0, ArtworkLookup = 1 };

    DbTaggerWizard(LookupMode mode, QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~DbTaggerWizard() override;

    // Three quarters of the primary screen, at least 1200 by 800, at most 1920 by 1350.
    QSize sizeHint() const override;

    bool isLastPage(CommonDialogPage *page) const override;
    bool isDeadEndPage(CommonDialogPage *page) const override;
    CommonDialogPage *previousPage(CommonDialogPage *page) override;
    CommonDialogPage *nextPage(CommonDialogPage *page) override;

    LookupMode lookupMode() const { return _lookupMode; }
    // The selected audio files when the wizard was made, each once, sorted by path.
    const QList<AudioFile *> &audioFiles() const { return _audioFiles; }

    DbTaggerInputPage *inputPage() const { return _inputPage; }
    DbTaggerNoResultPage *noResultPage() const { return _noResultPage; }
    DbTaggerTooManyResultsPage *tooManyResultsPage() const { return _tooManyResultsPage; }
    DbTaggerSelectionPage *selectionPage() const { return _selectionPage; }
    DbTaggerImageSelectionPage *imageSelectionPage() const { return _imageSelectionPage; }
    DbTaggerAssignmentPage *assignmentPage() const { return _assignmentPage; }
    DbTaggerPreviewPage *previewPage() const { return _previewPage; }
    DbTaggerImagePreviewPage *imagePreviewPage() const { return _imagePreviewPage; }
    // The page that Back leads to from the error and the two dead-end pages.
    CommonDialogPage *lastRegularPage() const { return _lastRegularPage; }

public slots:
    // Applies the operation of the preview page shown, if any, and closes the wizard.
    void accept() override;

private slots:
    void onProgressCompleted();
    void onProgressCanceled();
    void onProgressFailed();
    void onCurrentPageChanged(CommonDialogPage *currentPage);

private:
    bool pingServer();
    // Looks the assigned tracks up and hands the tagging operation to the preview page; the page
    // to go on to: the preview page, or the error page when the lookup failed.
    CommonDialogPage *createTaggingOperation();
    bool isRegularPage(CommonDialogPage *page) const;
    // Gives the release chosen on the selection page to the page that follows it, and returns that
    // page.
    CommonDialogPage *pageAfterSelection(DbAlbum *album);

    LookupMode _lookupMode;
    QList<AudioFile *> _audioFiles;
    DbTaggerInputPage *_inputPage;
    DbTaggerNoResultPage *_noResultPage;
    DbTaggerTooManyResultsPage *_tooManyResultsPage;
    DbTaggerSelectionPage *_selectionPage;
    DbTaggerImageSelectionPage *_imageSelectionPage;
    DbTaggerAssignmentPage *_assignmentPage;
    DbTaggerPreviewPage *_previewPage;
    DbTaggerImagePreviewPage *_imagePreviewPage;
    CommonDialogPage *_lastRegularPage;
};
