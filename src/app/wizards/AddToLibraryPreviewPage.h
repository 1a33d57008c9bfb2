#pragma once

#include "guiutil/CommonDialogPage.h"

#include <QString>
#include <QStringList>

class AddToLibraryWizard;
class FileSystemPreviewWidget;
class QCheckBox;
class QGroupBox;
class QLabel;

// The review page of the add-to-library wizard: the library with links to choose another one or
// edit its naming patterns, the options of the run, the library's folders after the run with the
// changes highlighted, and the offer to adjust the duplicate choices by hand. A change of library
// or pattern computes the plan again; until that completes the page holds no plan and OK stays
// disabled.
class AddToLibraryPreviewPage : public CommonDialogPage
{
    Q_OBJECT

public:
    inline static const QString considerRelatedFilesSetting = QStringLiteral("addToLibraryWizard/considerRelatedFiles");
    inline static const QString removeEmptyFoldersSetting = QStringLiteral("addToLibraryWizard/removeEmptyFolders");
    // The link of the notice that the preview is out of date.
    inline static const QString recreatePreviewLink = QStringLiteral("recreatePreview");

    AddToLibraryPreviewPage(AddToLibraryWizard *wizard, QWidget *parent = nullptr);

    // Not valid while the preview is out of date; a warning that names the files the plan leaves
    // out, each with its reason, and one that names the selected files that lack tags.
    InputStatus inputStatus() const override;
    void updatePage(UpdateReason reason) override;

    // Stores both options and saves the settings file; a failed save is logged only.
    void saveSettings() const;
    // The manual box is offered (the plan has duplicates) and checked.
    bool manuallyResolveDuplicates() const;
    // Plans again for the wizard's library under a progress dialog; whether it completed. A
    // canceled thread is waited for.
    bool recreatePreview();
    void changeDestinationFolder();
    void changeNamePattern();

    bool isOutOfDate() const { return _outOfDate; }
    int incompleteFileCount() const { return _incompleteFileCount; }
    // The names of those files, and why each file the plan leaves out is left out (the message
    // that names it), as the page's warnings list them.
    const QStringList &incompleteFileNames() const { return _incompleteFileNames; }
    const QStringList &leftOutReasons() const { return _leftOutReasons; }
    QLabel *libraryLabel() const { return _libraryLabel; }
    QCheckBox *considerRelatedFilesCheckBox() const { return _considerRelatedFilesCheckBox; }
    QCheckBox *removeEmptyFoldersCheckBox() const { return _removeEmptyFoldersCheckBox; }
    QCheckBox *highlightChangesCheckBox() const { return _highlightChangesCheckBox; }
    FileSystemPreviewWidget *previewWidget() const { return _previewWidget; }
    QGroupBox *duplicateGroupBox() const { return _duplicateGroupBox; }
    QCheckBox *manualDuplicateResolutionCheckBox() const { return _manualDuplicateResolutionCheckBox; }

private slots:
    void updateGui();
    void onLibraryLabelLinkActivated(const QString &link);

private:
    void createGui();
    // Whatever the plan was, it no longer matches the library's settings.
    void dropPlan();

    AddToLibraryWizard *_wizard;
    QLabel *_libraryLabel = nullptr;
    QCheckBox *_considerRelatedFilesCheckBox = nullptr;
    QCheckBox *_removeEmptyFoldersCheckBox = nullptr;
    QCheckBox *_highlightChangesCheckBox = nullptr;
    FileSystemPreviewWidget *_previewWidget = nullptr;
    QGroupBox *_duplicateGroupBox = nullptr;
    QCheckBox *_manualDuplicateResolutionCheckBox = nullptr;
    bool _hasDuplicates = false;
    bool _outOfDate = false;
    int _incompleteFileCount = 0;
    QStringList _incompleteFileNames;
    QStringList _leftOutReasons;
};
