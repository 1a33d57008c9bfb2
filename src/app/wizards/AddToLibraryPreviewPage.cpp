/*
 * Previews an add-to-library run and collects the user's options for it. The wizard holds the
 * shared state: library, plan, preview data and run options. updateGui() redraws from that state,
 * writes the options back and gathers the warnings that inputStatus() reports. The links in the
 * library label change the library or its settings, after which recreatePreview() plans afresh in
 * a worker thread behind a progress dialog. Only a finished plan replaces the old one; otherwise
 * changeDestinationFolder() returns to the previous library, while changeNamePattern() drops the
 * plan and leaves the page invalid.
 */
#include "app/wizards/AddToLibraryPreviewPage.h"

#include "app/dialogs/LibraryEditorDialog.h"
#include "app/library/MusicLibrary.h"
#include "app/library/MusicLibraryProcessingData.h"
#include "app/main/QuaveroApp.h"
#include "app/widgets/FileSystemPreviewWidget.h"
#include "app/widgets/LibraryListWidget.h"
#include "app/wizards/AddToLibraryCreatePreviewThread.h"
#include "app/wizards/AddToLibraryWizard.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/IoStream.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/ColorUtil.h"
#include "guiutil/CommonDialog.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LayoutUtil.h"
#include "guiutil/ModalUtil.h"
#include "guiutil/ProgressDialog.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QCheckBox>
#include <QColor>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A file lacks its combined tag, an artist, or (with an artist) a title.
bool previewPageIsIncomplete(const AudioFile *file)
{
    const AudioTag *tag = file->tag(AudioTagType::All);
    if (!tag)
        return true;
    // The checks stop at the first gap, so a file without an artist is reported whatever its
    // title. An empty text counts like a missing item.
    const TagItem *artist = tag->tagItem(TagItemType::Artist, 0);
    if (!artist || artist->toString(QString()).isEmpty())
        return true;
    const TagItem *title = tag->tagItem(TagItemType::Title, 0);
    return !title || title->toString(QString()).isEmpty();
}

// The entries as a list below a warning: the first few, then how many more there are (the
// program log and the result name them all).
QString previewPageList(const QStringList &entries)
{
    // With 8 entries, five are listed and a last line gets the number 3; with exactly 5 that line
    // is left out. Entries are escaped because the list is HTML, where a "<" in a file name would
    // start a tag.
    constexpr int shown = 5;
    QString list;
    for (int i = 0; i < entries.size() && i < shown; ++i)
        list += QStringLiteral("<li>%1</li>").arg(entries.at(i).toHtmlEscaped());
    if (entries.size() > shown)
        list += QStringLiteral("<li>%1</li>").arg(UiString(0x973fa24d_msg).arg(entries.size() - shown).toString(false));
    return QStringLiteral("<ul>%1</ul>").arg(list);
}

} // namespace

// The widgets have to exist before updateGui(), which uses them unchecked. It also reads the
// wizard's library, plan and preview data and writes its run options, so the wizard must have
// these members ready before it creates the page.
AddToLibraryPreviewPage::AddToLibraryPreviewPage(AddToLibraryWizard *wizard, QWidget *parent)
    : CommonDialogPage(parent), _wizard(wizard)
{
    createGui();
    updateGui();
}

void AddToLibraryPreviewPage::createGui()
{
    setTitle(_wizard->windowTitle());
    auto *layout = new QGridLayout(this);

    auto *libraryBox = new QGroupBox(UiString(0xeb9a2b7a_msg).toString(true), this);
    auto *libraryLayout = new QHBoxLayout(libraryBox);
    libraryLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *iconLabel = new QLabel(libraryBox);
    iconLabel->setPixmap(IconProvider::icon("folder").pixmap(32, 32));
    libraryLayout->addWidget(iconLabel, 0, Qt::AlignTop);
    _libraryLabel = new QLabel(libraryBox);
    _libraryLabel->setTextFormat(Qt::RichText);
    _libraryLabel->setContextMenuPolicy(Qt::NoContextMenu);
    connect(_libraryLabel, &QLabel::linkActivated, this, &AddToLibraryPreviewPage::onLibraryLabelLinkActivated);
    libraryLayout->addWidget(_libraryLabel);
    layout->addWidget(libraryBox, 0, 0);

    auto *optionsBox = new QGroupBox(UiString(0x94d7d03d_msg).toString(true), this);
    auto *optionsLayout = new QVBoxLayout(optionsBox);
    optionsLayout->setAlignment(Qt::AlignTop);
    _considerRelatedFilesCheckBox = new QCheckBox(UiString(0xebbbcc8f_msg).toString(true), optionsBox);
    // This tick and the one for empty folders start from the settings that saveSettings() writes.
    // The highlight box starts ticked on every new page and is not stored.
    _considerRelatedFilesCheckBox->setChecked(Settings::boolValue(considerRelatedFilesSetting));
    _removeEmptyFoldersCheckBox = new QCheckBox(UiString(0xb540865e_msg).toString(true), optionsBox);
    _removeEmptyFoldersCheckBox->setChecked(Settings::boolValue(removeEmptyFoldersSetting));
    _highlightChangesCheckBox = new QCheckBox(UiString(0xd1f6377b_msg).toString(true), optionsBox);
    _highlightChangesCheckBox->setChecked(true);
    for (QCheckBox *box : {_considerRelatedFilesCheckBox, _removeEmptyFoldersCheckBox, _highlightChangesCheckBox}) {
        optionsLayout->addWidget(box);
        // QCheckBox::clicked is not emitted by setChecked(), so giving the boxes their first state
        // does not run updateGui() while the preview widget is still to be created.
        connect(box, &QCheckBox::clicked, this, &AddToLibraryPreviewPage::updateGui);
    }
    layout->addWidget(optionsBox, 0, 1);

    auto *previewBox = new QGroupBox(UiString(0x1c38b2fb_msg).toString(true), this);
    auto *previewLayout = new QVBoxLayout(previewBox);
    _previewWidget = new FileSystemPreviewWidget(previewBox);
    previewLayout->addWidget(_previewWidget);
    layout->addWidget(previewBox, 1, 0, 1, 2);
    layout->setRowStretch(1, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);

    _duplicateGroupBox = new QGroupBox(UiString(0xefaeecaa_msg).toString(true), this);
    auto *duplicateLayout = new QVBoxLayout(_duplicateGroupBox);
    _manualDuplicateResolutionCheckBox = new QCheckBox(UiString(0x437a1d53_msg).toString(true), _duplicateGroupBox);
    connect(_manualDuplicateResolutionCheckBox, &QCheckBox::clicked, this, &AddToLibraryPreviewPage::updateGui);
    duplicateLayout->addWidget(_manualDuplicateResolutionCheckBox);
    // updateGui() shows the box once a plan has duplicate groups.
    _duplicateGroupBox->hide();
    layout->addWidget(_duplicateGroupBox, 2, 0, 1, 2);
}

// Reports what the last updateGui() and recreatePreview() left in the fields and computes nothing
// anew. Only an outdated plan makes the input invalid; files left out and files with incomplete
// tags add warnings and do not touch the valid flag.
CommonDialogPage::InputStatus AddToLibraryPreviewPage::inputStatus() const
{
    InputStatus status;
    if (_outOfDate) {
        status.notifications.append(UserNotification(MessageType::Error, UiString(0x58782beb_msg).toString(true)));
        status.valid = false;
    }
    if (!_leftOutReasons.isEmpty()) {
        const int count = _leftOutReasons.size();
        status.notifications.append(UserNotification(
            MessageType::Warning,
            UiString(UiString::countedId(count, 0x1acffb61_msg, 0x587df42e_msg)).arg(count).toString(true)
                + previewPageList(_leftOutReasons)));
    }
    if (_incompleteFileCount > 0) {
        status.notifications.append(UserNotification(
            MessageType::Warning, UiString(UiString::countedId(_incompleteFileCount, 0x292d639c_msg, 0x36579a66_msg))
                                          .arg(_incompleteFileCount)
                                          .toString(true)
                                      + previewPageList(_incompleteFileNames)));
    }
    return status;
}

void AddToLibraryPreviewPage::updatePage(UpdateReason /*reason*/)
{
    updateGui();
}

// Runs after every change of an option, the library or the plan, and rebuilds everything from the
// wizard's state, so callers set that state first. It works without a library or a plan: the label
// and preview are then empty, and there are no duplicates or warnings.
void AddToLibraryPreviewPage::updateGui()
{
    const MusicLibrary *library = _wizard->library();
    if (library) {
        // A single arg() call with all the strings replaces the markers in one pass, so a "%1"
        // inside a library name stays as it is. The two href values must match those compared in
        // onLibraryLabelLinkActivated().
        _libraryLabel->setText(
            QStringLiteral("<b>%1:</b> %2<br/><b>%3:</b> <small>%4</small><br/><a href='changeDestFolder'>%5</a><br/>"
                           "<a href='changeNamePattern'>%6</a>")
                .arg(UiString(0x59dc644a_msg).toString(true), library->name().toHtmlEscaped(),
                     UiString(0xcec021e5_msg).toString(true),
                     QDir::toNativeSeparators(library->rootPath()).toHtmlEscaped(),
                     UiString(0x2529de0a_msg).toString(true), UiString(0xa379c16a_msg).toString(true)));
    } else {
        _libraryLabel->clear();
    }
    LayoutUtil::updateLabelCursor(_libraryLabel);

    // Emptied source folders can only arise when files are moved.
    _removeEmptyFoldersCheckBox->setVisible(_wizard->moveFiles());

    const AddToLibraryPreviewData &preview = _wizard->previewData();
    if (library) {
        QStringList paths = preview.audioFilePaths;
        if (_considerRelatedFilesCheckBox->isChecked())
            paths += preview.relatedFilePaths;
        _previewWidget->setPreview(paths, library->rootPath());
        _previewWidget->clearHighlights(_previewWidget->invisibleRootItem());
        if (_highlightChangesCheckBox->isChecked()) {
            const QColor color(Settings::stringValue(QuaveroApp::modifiedColorSetting));
            // changedPaths names related files and new folders too, so with the related files
            // switched off it can hold paths that were not handed to setPreview().
            for (const QString &path : preview.changedPaths)
                _previewWidget->highlightItem(path, color);
        }
        // A clash shows whether changes are highlighted or not, as in the copy and move preview.
        if (_considerRelatedFilesCheckBox->isChecked()) {
            for (const QString &path : preview.clashingPaths)
                _previewWidget->highlightItem(path, ColorUtil::warningColor);
        }
    } else {
        _previewWidget->clearPreview();
    }

    // A reference to the wizard's own options: these assignments are how the choices made on this
    // page reach the run.
    MusicLibrary::AddFileOptions &options = _wizard->addFileOptions();
    options.move = _wizard->moveFiles();
    options.includeRelatedFiles = _considerRelatedFilesCheckBox->isChecked();
    options.removeEmptySourceFolders = _removeEmptyFoldersCheckBox->isChecked();

    const MusicLibraryProcessingData *plan = _wizard->processingData();
    // Remembered for manuallyResolveDuplicates(), which needs it along with the check box.
    _hasDuplicates = plan && !plan->duplicateGroups().isEmpty();
    _duplicateGroupBox->setVisible(_hasDuplicates);

    // Counted afresh on each pass, as the plan may have been replaced or dropped since the last
    // one.
    _incompleteFileCount = 0;
    _incompleteFileNames.clear();
    _leftOutReasons.clear();
    if (plan) {
        for (const AudioFile *file : plan->audioFiles()) {
            if (previewPageIsIncomplete(file)) {
                ++_incompleteFileCount;
                _incompleteFileNames.append(FileSystem::fileName(file->stream()->name()));
            }
        }
        for (const MusicLibraryProcessingData::LeftOut &leftOut : plan->leftOutAudioFiles())
            _leftOutReasons.append(leftOut.reason.message());
    }
    // Emitted last, so that a slot that asks for inputStatus() finds the new counts and reasons.
    emit updateDialogButtons();
    emit updateDialogGui();
}

// Puts the two options into the settings and writes the configuration file. A failed save is
// logged and not passed on, so the caller carries on with the values in memory.
void AddToLibraryPreviewPage::saveSettings() const
{
    Settings::setBoolValue(considerRelatedFilesSetting, _considerRelatedFilesCheckBox->isChecked());
    Settings::setBoolValue(removeEmptyFoldersSetting, _removeEmptyFoldersCheckBox->isChecked());
    try {
        Settings::save_E(QuaveroApp::configFile());
    } catch (const Exception &) {
        Logger::error(0x84499ad0_msg);
    }
}

// The tick outlives a change of plan while its box is hidden. Asking for duplicates as well keeps
// an old tick from counting for a plan that has none.
bool AddToLibraryPreviewPage::manuallyResolveDuplicates() const
{
    return _hasDuplicates && _manualDuplicateResolutionCheckBox->isChecked();
}

void AddToLibraryPreviewPage::onLibraryLabelLinkActivated(const QString &link)
{
    if (link == QLatin1String("changeDestFolder"))
        changeDestinationFolder();
    else if (link == QLatin1String("changeNamePattern"))
        changeNamePattern();
    LayoutUtil::updateLabelCursor(_libraryLabel);
}

void AddToLibraryPreviewPage::changeDestinationFolder()
{
    auto *dialog = new CommonDialog(this);
    dialog->setWindowIcon(IconProvider::icon("folder"));
    dialog->setWindowTitle(UiString(0xfacae26b_msg).toString(true));
    dialog->setHasFixedSize(true);
    auto *list = new LibraryListWidget();
    dialog->setDialogWidget(list);
    list->setFocus();
    list->setSelectedLibrary(_wizard->library());
    connect(list, &QListWidget::itemDoubleClicked, dialog, &QDialog::accept);
    const bool accepted = ModalUtil::exec(dialog, 0xfacae26b_msg) == QDialog::Accepted;
    // Read before the dialog is deleted, since the list is its widget. Cancelling, selecting
    // nothing and choosing the current library all end below without a new plan.
    MusicLibrary *chosen = accepted ? list->selectedLibrary() : nullptr;
    delete dialog;
    MusicLibrary *previous = _wizard->library();
    if (!chosen || chosen == previous)
        return;
    // Must come before recreatePreview(), which takes the library to plan for from the wizard.
    _wizard->setLibrary(chosen);
    // The plan and preview stay those of the previous library, which therefore comes back.
    if (!recreatePreview()) {
        _wizard->setLibrary(previous);
        updateGui();
    }
}

void AddToLibraryPreviewPage::changeNamePattern()
{
    MusicLibrary *library = _wizard->library();
    if (!library)
        return;
    // The dialog edits the library object itself. Unlike a changed destination, accepted changes
    // have no previous state to return to, which is why a failed preview ends in dropPlan() here.
    auto *dialog = new LibraryEditorDialog(library, this);
    dialog->setCurrentPageId(LibraryEditorDialog::renamingPageId, DirectUpdate);
    const bool accepted = ModalUtil::exec(dialog, 0x8e0f2a61_msg) == QDialog::Accepted;
    delete dialog;
    if (!accepted)
        return;
    // The library goes into the settings first, so that the save within saveSettings() covers it
    // together with the two check boxes.
    library->writeToSettings();
    saveSettings();
    // The library's patterns or folder changed: a plan made before would place files where the
    // settings no longer say.
    if (!recreatePreview())
        dropPlan();
}

// Leaves the wizard without a plan and the page invalid until a later recreatePreview() finishes
// and resets _outOfDate. The closing updateGui() empties the preview and clears the duplicates and
// warnings of the old plan.
void AddToLibraryPreviewPage::dropPlan()
{
    _wizard->setProcessingData(nullptr);
    _wizard->setPreviewData(AddToLibraryPreviewData());
    _outOfDate = true;
    updateGui();
}

// Plans for the wizard's present library and files, and returns true only when the thread
// finished. On false the old plan, preview data and _outOfDate are untouched, and the caller
// decides what becomes of them. Without a library the thread finishes at once with no plan, which
// counts as success.
bool AddToLibraryPreviewPage::recreatePreview()
{
    // Done before the thread starts, so that messages of an earlier attempt are not mixed with
    // those of this one.
    _wizard->logger()->reset();
    // Parent of the thread, which it deletes on every way out of this method. Whatever is to be
    // kept must be taken from the thread before that.
    QObject owner;
    auto *thread = new AddToLibraryCreatePreviewThread(_wizard->library(), _wizard->audioFiles(),
                                                       _wizard->moveFiles(), &owner);
    CombinedProgressObject *progress = thread->progressObject();
    progress->setText(UiString(0x2d4a1111_msg).toString(true));
    // A thread that fails leaves its progress open; ending it ends the wait below.
    bool failed = false;
    connect(thread, &ProgressThread::failed, this, [&failed, progress] {
        failed = true;
        progress->cancel();
    });
    thread->start(QThread::InheritPriority);
    ProgressDialog::displayProgress(progress, true, this);
    // Tells the outcomes apart: a failure and a cancel by the user both leave the progress
    // unfinished, and only the failed flag separates them afterwards.
    const bool finished = progress->isFinished();
    if (!finished) {
        // It reads the selected files until its next check: they must outlive it.
        progress->cancel();
        ProgressDialog::waitForThreadEnd(thread, UiString(0xf2aab141_msg).toString(true), this);
    }
    // Needed after a finished progress too: the thread may still be on its way out of run(), its
    // results may be taken only once it has ended, and destroying a running QThread aborts the
    // program.
    thread->wait();
    if (finished) {
        // The wizard becomes the plan's parent, so the plan outlives the thread object. Plan and
        // preview data are replaced together, before updateGui() reads both.
        _wizard->setProcessingData(thread->takeProcessingDataResult(_wizard));
        _wizard->setPreviewData(thread->takePreviewDataResult());
        _outOfDate = false;
        updateGui();
        return true;
    }
    // A preview the user cancelled ends without a message.
    if (failed)
        _wizard->showError(this);
    return false;
}
