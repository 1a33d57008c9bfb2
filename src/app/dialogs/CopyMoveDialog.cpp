/*
 * Copies or moves the selected files into folders named by a pattern, with a preview that follows
 * the editing. A change of the pattern restarts a short timer; when it fires, updatePreview
 * computes relative targets, marks the conflicts and renews the notices. On OK, accept computes
 * the targets again as absolute paths, has unsaved files saved and hands one compound operation to
 * the queue. A copy consists of file steps alone, while a move also takes the old files out of the
 * model and puts clones in. Both ways go through computeTargetPaths, so preview and result follow
 * the same rules.
 */
#include "app/dialogs/CopyMoveDialog.h"

#include "app/dialogs/LibraryGeneralSettingsPage.h"
#include "app/dialogs/TargetPathPlanner.h"
#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/model/AudioFileHandler.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/CompoundOperation.h"
#include "app/model/FileSystemOperation.h"
#include "app/model/ModelInsertOperation.h"
#include "app/model/ModelRemoveOperation.h"
#include "app/model/ModifiedSelectionTracker.h"
#include "app/model/OperationQueue.h"
#include "app/script/TsExpression.h"
#include "app/script/TsParser.h"
#include "app/widgets/FileSystemPreviewWidget.h"
#include "app/widgets/FolderPatternEditorWidget.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/FileSystem.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/ColorUtil.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LogMessageDialog.h"
#include "guiutil/ModalUtil.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/FolderArtworkCache.h"
#include "tagutil/TagItemType.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

// The keys under which accept stores the destination and the pattern, and from which the
// constructor fills the editor the next time.
const QString CopyMoveDialog::pathSetting = QStringLiteral("copyMoveDialog/path");
const QString CopyMoveDialog::patternSetting = QStringLiteral("copyMoveDialog/pattern");

namespace {

QString copyMoveText(unsigned int id)
{
    return UiString(id).toString(true);
}

} // namespace

CopyMoveDialog::CopyMoveDialog(bool copy, QWidget *parent, Qt::WindowFlags flags)
    : CommonDialog(parent, flags), _copy(copy), _patternEditor(nullptr), _previewWidget(nullptr),
      _caseSensitivity(FileSystem::caseSensitivity())
{
    auto *layout = new QVBoxLayout;
    setDialogLayout(layout);
    setWindowIcon(IconProvider::icon(copy ? "copyToFolder" : "moveToFolder"));
    setWindowTitle(copyMoveText(copy ? 0xb33c9778_msg : 0xa3f607ca_msg));
    setEscapeKeyMode(EscapeAsks);

    auto *patternBox = new QGroupBox(copyMoveText(0x51b70c3c_msg), this);
    auto *patternLayout = new QVBoxLayout(patternBox);
    patternLayout->setAlignment(Qt::AlignTop);
    auto *label = new QLabel(copyMoveText(0xbcb6fcf3_msg), patternBox);
    label->setWordWrap(true);
    patternLayout->addWidget(label);
    patternLayout->addSpacing(14);
    _patternEditor = new FolderPatternEditorWidget(true, patternBox);
    _patternEditor->setRootPath(Settings::stringValue(pathSetting));
    _patternEditor->setPattern(BasicNamingPattern::readFromSettings(patternSetting));
    _patternEditor->setMinimumWidth(400);
    patternLayout->addWidget(_patternEditor);
    // Connected after the stored path and pattern are set, so that loading them does not run
    // updateGui while the dialog is half built.
    connect(_patternEditor, &CombinedPatternEditorWidget::patternChanged, this, &CopyMoveDialog::updateGui);
    layout->addWidget(patternBox);

    _previewWidget = addPreviewBox(layout, this);

    // Each start begins the wait anew, so a quick run of edits leads to one preview, 150 ms after
    // the last of them.
    _previewTimer.setSingleShot(true);
    connect(&_previewTimer, &QTimer::timeout, this, &CopyMoveDialog::updatePreview);
    _previewTimer.start(150);
    // The notices appear at once, before the first preview; a conflict can show only after the
    // timer has fired.
    showInputStatus();
}

FileSystemPreviewWidget *CopyMoveDialog::addPreviewBox(QBoxLayout *layout, QWidget *dialog)
{
    auto *previewBox = new QGroupBox(copyMoveText(0x1c38b2fb_msg), dialog);
    auto *previewLayout = new QVBoxLayout(previewBox);
    auto *preview = new FileSystemPreviewWidget(previewBox);
    preview->setMinimumSize(400, 300);
    previewLayout->addWidget(preview);
    layout->addWidget(previewBox);
    return preview;
}

QSize CopyMoveDialog::sizeHint() const
{
    return sizeHintByScreenPortion(50, QSize(1200, 800), QSize(1920, 1080));
}

// Target planning, preview and the folder keys in accept must all compare names by the same rule.
// The call does not start a new preview; the planner uses the value the next time targets are
// computed.
void CopyMoveDialog::setCaseSensitivity(Qt::CaseSensitivity sensitivity)
{
    _caseSensitivity = sensitivity;
    _previewWidget->setCaseSensitivity(sensitivity);
}

// Joins the parts of each level, trims the result and closes it with a slash: the levels {"A", " -
// ", "B"} and {"C "} become "A - B/C/". A pattern without levels gives an empty string.
QString CopyMoveDialog::folderNamePatternString() const
{
    QString text;
    for (const QStringList &level : _patternEditor->pattern().levels)
        text += level.join(QString()).trimmed() + QLatin1Char('/');
    return text;
}

// With the destination /music and the folder Rock, a.mp3 maps to /music/Rock/a.mp3 when absolute
// is set and to Rock/a.mp3 otherwise. The planner fills both the returned targets and
// _conflictingPaths, so a call also changes what inputStatus reports. An Exception means that no
// usable set of targets exists, and callers must not go on with the move or copy.
QHash<const AudioFile *, QString> CopyMoveDialog::computeTargetPaths(bool absolute)
{
    const QString destination = _patternEditor->rootPath();
    const QString cleanDestination = FileSystem::cleanPath(destination);
    const bool trim = Settings::boolValue(QuaveroApp::trimSeparatorsSetting);
    auto firstTarget = [&](const AudioFile *file, const TsExpression *expression) {
        QString folder = expression->evaluateAsFileSystemPath(file);
        // Done before the cleaning below, so that a backslash from a tag value counts as a folder
        // separator there too.
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (trim)
            folder = TsExpression::trimmed(folder, true);
        // Tag values must not lead out of the destination: "..", "~" and a leading "/" are
        // neutralised, no level is hidden and empty levels vanish, in the preview and on OK alike.
        folder = FileSystem::safeRelativePath(TsExpression::withoutLeadingDots(folder));
        // The pattern names folders only; the file keeps its own name.
        const QString name = FileSystem::fileName(file->stream()->name());
        const QString target = FileSystem::joinPath(absolute ? FileSystem::joinPath(cleanDestination, folder) : folder, name);
        // Without a destination there is nothing a target could lie under; inputStatus reports the
        // empty path as an error.
        if (!destination.isEmpty()) {
            // The check needs the full path in either mode, so that the preview refuses the same
            // targets as OK does.
            const QString full = absolute ? target : FileSystem::joinPath(cleanDestination, target);
            if (!FileSystem::liesUnder(cleanDestination, full))
                throw Exception(0xdaf5e965_msg, {full, destination});
        }
        return target;
    };
    QHash<const AudioFile *, QString> targets;
    // Relative targets need the destination as their base, while absolute ones already contain it
    // and go with an empty base.
    TargetPathPlanner(_caseSensitivity)
        .plan_E(folderNamePatternString(), AppMainWindow::instance()->selection(),
                _copy ? TargetPathPlanner::ExistingFileRule::AlwaysTaken
                      : TargetPathPlanner::ExistingFileRule::TakenUnlessItself,
                absolute ? QString() : cleanDestination, firstTarget, targets, _conflictingPaths);
    return targets;
}

CommonDialogPage::InputStatus CopyMoveDialog::inputStatus() const
{
    CommonDialogPage::InputStatus status;
    const QString destination = _patternEditor->rootPath();
    // The tests form a chain, so at most one notice about the destination appears, and the disk is
    // consulted only for an absolute path. A folder that does not exist yet is merely an
    // information, since accept creates it.
    if (destination.isEmpty()) {
        status.notifications.append(UserNotification(MessageType::Error, copyMoveText(0xe7cca2ee_msg)));
    } else if (!FileSystem::isAbsolute(destination)) {
        status.notifications.append(UserNotification(MessageType::Error, copyMoveText(0xa715f27f_msg)));
    } else if (const QString file = LibraryGeneralSettingsPage::fileInTheWay(destination); !file.isEmpty()) {
        // A file where the folder should be, or above it, leaves no folder to make.
        status.notifications.append(UserNotification(
            MessageType::Error,
            UiString(0x5e0b7a93_msg).arg(QDir::toNativeSeparators(file).toHtmlEscaped()).toString(true)));
    } else if (!FileSystem::exists(destination)) {
        status.notifications.append(UserNotification(MessageType::Info, copyMoveText(0x28c040b1_msg)));
    }
    // The pattern is parsed only to learn whether it throws; the result is not used.
    try {
        QObject owner;
        TsParser::parseFormatString_E(folderNamePatternString(), &owner);
    } catch (const Exception &exception) {
        status.notifications.append(UserNotification(MessageType::Error, exception.message()));
    }
    BasicNamingPattern::addUnstorableCharacterNotice(_patternEditor->pattern().unstorableCharacter(),
                                                     &status.notifications);
    // Reflects the latest computation of targets, not necessarily the pattern now in the editor.
    if (!_conflictingPaths.isEmpty())
        status.notifications.append(UserNotification(MessageType::Warning, copyMoveText(0x2aeb80de_msg)));
    status.notifications.append(UserNotification(
        MessageType::Info, UiString(0x393c981c_msg)
                               .arg(UiString(_copy ? 0x2e8d735f_msg : 0xba0bca83_msg).toString(false))
                               .arg(UiString(_copy ? 0x872b697d_msg : 0x6ccf6779_msg).toString(false))
                               .toString(true)));
    // Only an error makes the input invalid: conflicting paths are a warning and leave OK
    // available.
    for (const UserNotification &notification : qAsConst(status.notifications))
        status.valid = status.valid && notification.type != MessageType::Error;
    return status;
}

void CopyMoveDialog::showInputStatus()
{
    const CommonDialogPage::InputStatus status = inputStatus();
    setUserNotifications(status.notifications);
    setInputValid(status.valid);
    updateDialogButtons();
}

void CopyMoveDialog::updateGui()
{
    // The pattern and destination are judged immediately, whereas the warning about conflicts may
    // still belong to the earlier pattern until the timer fires.
    _previewTimer.start(150);
    showInputStatus();
}

void CopyMoveDialog::updatePreview()
{
    // Cleared before the targets are computed, so that an exception leaves an empty preview and
    // not the one of the previous pattern.
    _previewPaths.clear();
    _previewWidget->clearPreview();
    try {
        const QHash<const AudioFile *, QString> targets = computeTargetPaths(false);
        _previewPaths = targets.values();
        _previewWidget->setPreview(_previewPaths, _patternEditor->rootPath());
        _previewWidget->clearHighlights(_previewWidget->invisibleRootItem());
        for (const QString &path : qAsConst(_conflictingPaths))
            _previewWidget->highlightItem(path, ColorUtil::warningColor);
    } catch (const Exception &) {
        // The pattern does not parse: the input status says so, the preview stays empty.
    }
    // Needed a second time after updateGui, because the computation above may have changed
    // _conflictingPaths and with it the warning.
    showInputStatus();
}

// Returns true when no selected file has unsaved changes or when saving them succeeded. It returns
// false when the user declines or when saving fails; in the second case the logged messages have
// been shown already, and the caller just stops.
bool CopyMoveDialog::saveUnsavedFiles(QWidget *parent, const AudioFileSelection &selection,
                                      const BufferedLogger *logger)
{
    const QSet<const AudioFile *> modified = [] {
        // Held in a variable so that both iterators below belong to the same list.
        const QList<const AudioFile *> files =
            AppMainWindow::instance()->modifiedSelectionTracker()->modifiedSelection().audioFiles();
        return QSet<const AudioFile *>(files.cbegin(), files.cend());
    }();
    QList<const AudioFile *> unsaved;
    for (const AudioFile *file : selection.audioFiles()) {
        if (modified.contains(file))
            unsaved.append(file);
    }
    if (unsaved.isEmpty())
        return true;
    const unsigned int textId = UiString::countedId(unsaved.size(), 0xf91bb32c_msg, 0x70679716_msg);
    const QString text = UiString(textId).arg(int(unsaved.size())).toString(true);
    if (ModalUtil::question(parent, parent->windowTitle(), textId, text, QMessageBox::Save | QMessageBox::Cancel,
                            QMessageBox::Save)
        != QMessageBox::Save)
        return false;
    if (AudioFileHandler::saveAudioFiles(unsaved, false))
        return true;
    LogMessageDialog::showDialog(logger, parent);
    return false;
}

// Builds the object that stands for the file at its new place: a stream on the target path, the
// same tagging options and a clone of each tag present. It is called while the move is still being
// planned, so the target need not exist yet. The original is left unchanged and remains in use if
// the step is undone.
AudioFile *CopyMoveDialog::cloneAudioFile(const AudioFile *file, const QString &target, QObject *parent,
                                          FolderArtworkCache *folderArtwork)
{
    auto *copy = new AudioFile(new FileStream(target), parent);
    copy->setTaggingOptions(file->taggingOptions());
    // Relies on the order of the enumeration: a type placed before All or after Matroska would be
    // left out of the clone.
    for (int type = static_cast<int>(AudioTagType::All); type <= static_cast<int>(AudioTagType::Matroska); ++type) {
        const auto tagType = static_cast<AudioTagType>(type);
        if (const AudioTag *tag = file->tag(tagType))
            copy->setTag(tag->clone(copy), tagType);
    }
    // The image files of the source folder stay there: in another folder their covers are no
    // longer the file's, and those of the other folder are.
    const QString sourceFolder = FileSystem::cleanPath(FileSystem::parentPath(file->stream()->name()));
    // A rename within the folder keeps its covers as cloned; neither the removal nor the new
    // lookup below is needed.
    if (sourceFolder == FileSystem::cleanPath(FileSystem::parentPath(target)))
        return copy;
    if (AudioTag *combined = copy->tag(AudioTagType::All)) {
        const QList<TagItem *> covers = combined->tagItems(TagItemType::Artwork);
        // Runs backwards because a removal shifts the items behind it: after taking out index 1 of
        // three, the former index 2 would be skipped by a forward loop.
        for (int i = covers.size() - 1; i >= 0; --i) {
            const auto *cover = static_cast<const ArtworkTagItem *>(covers.at(i));
            // Embedded covers travel with the file, and so do links whose base is some other
            // folder.
            if (cover->isLinked() && FileSystem::cleanPath(cover->basePath()) == sourceFolder)
                combined->removeTagItem(TagItemType::Artwork, i);
        }
    }
    copy->addCoversOfItsFolder(folderArtwork);
    return copy;
}

// A failure is logged under the caller's message and goes no further, so accept still carries out
// the copy or move.
void CopyMoveDialog::saveSettings(unsigned int errorId)
{
    try {
        Settings::save_E(QuaveroApp::configFile());
    } catch (const Exception &) {
        Logger::error(errorId);
    }
}

void CopyMoveDialog::accept()
{
    // Parent of the four operations below. For a copy the remove and insert operations are never
    // added to the compound.
    QObject temporary;
    BufferedLogger logger;
    QHash<const AudioFile *, QString> targets;
    try {
        // Computed afresh, since the preview holds relative paths and its timer may not have fired
        // since the last edit. On failure the dialog stays open, so the pattern can still be
        // corrected.
        targets = computeTargetPaths(true);
    } catch (const Exception &) {
        Logger::error(0x9cce734f_msg);
        LogMessageDialog::showDialog(&logger, this);
        return;
    }
    AppMainWindow *window = AppMainWindow::instance();
    const AudioFileSelection selection = window->selection();
    // Comes before the dialog closes, so that Cancel or a failed save returns the user to it with
    // nothing moved or copied.
    if (!saveUnsavedFiles(this, selection, &logger))
        return;
    // Hides the dialog and sets its result, but the function runs on and can still read the
    // pattern editor.
    QDialog::accept();

    Settings::setValue(pathSetting, _patternEditor->rootPath());
    BasicNamingPattern::writeToSettings(_patternEditor->pattern(), patternSetting);
    saveSettings(0xc3c08298_msg);
    logger.reset();

    auto *compound = new CompoundOperation(&temporary);
    auto *removeOperation = new ModelRemoveOperation(selection, &temporary);
    auto *insertOperation = new ModelInsertOperation(selection, &temporary);
    auto *fileOperation = new FileSystemOperation(&temporary);
    QList<AudioFile *> removed;
    QList<AudioFile *> inserted;
    QSet<QString> createdFolders;
    int count = 0;
    // Each target folder's covers are read once for the files moving there.
    FolderArtworkCache folderArtwork;
    AudioFileSelection::Iterator it(selection);
    while (it.hasNextAudioFile()) {
        const AudioFile *file = it.nextAudioFile();
        if (!_copy)
            removed.append(const_cast<AudioFile *>(file));
        const QString target = targets.value(file);
        // A file moved onto its own path stays where it is: it is not counted as moved.
        if (target != file->stream()->name())
            ++count;
        // The missing ancestors of the target, top-down, each once.
        const QString parent = FileSystem::parentPath(target);
        // For /music/Rock/Live the empty part before the first slash is skipped, then /music/,
        // /music/Rock/ and /music/Rock/Live/ follow. The last part has no slash behind it, so the
        // length of the path serves as its end, and the position then passes that length and ends
        // the loop.
        for (int position = 0; !parent.isEmpty() && position <= parent.size();) {
            int slash = parent.indexOf(QLatin1Char('/'), position);
            if (slash < 0)
                slash = parent.size();
            QString folder = parent.left(slash);
            position = slash + 1;
            if (folder.isEmpty())
                continue;
            // The closing slash matters for a Windows drive, where "C:" alone would mean the
            // current folder of that drive. A parent that already ends in a slash yields its last
            // folder twice, and the set of created folders drops the repeat.
            if (!folder.endsWith(QLatin1Char('/')))
                folder += QLatin1Char('/');
            // Where case does not count, /music/Rock/ and /music/rock/ are one folder and must
            // lead to one creation.
            const QString key = _caseSensitivity == Qt::CaseSensitive ? folder : folder.toLower();
            // The disk does not show folders that are only planned so far, hence the additional
            // look into the set.
            if (!FileSystem::exists(folder) && !createdFolders.contains(key)) {
                fileOperation->createFolder(folder);
                createdFolders.insert(key);
            }
        }
        if (_copy) {
            fileOperation->copyFile(file->stream()->name(), target);
        } else {
            // The insert operation owns the new files until the store takes them over, so they
            // live as long as the undo step that lists them, also when its apply fails.
            AudioFile *moved = cloneAudioFile(file, target, insertOperation, &folderArtwork);
            inserted.append(moved);
            fileOperation->moveFile(file->stream()->name(), target, const_cast<AudioFile *>(file), moved);
        }
    }
    compound->setDescription(UiString(_copy ? UiString::countedId(count, 0xd7d7ba43_msg, 0x1029544b_msg)
                                            : UiString::countedId(count, 0xf8d84cff_msg, 0x8786021c_msg))
                                 .arg(count)
                                 .toString(false));
    // The parts are added in the order removal, file steps, insertion; a copy leaves the model
    // alone and adds the file steps only.
    if (!_copy) {
        removeOperation->setAudioFiles(removed);
        compound->addOperation(removeOperation);
    }
    compound->addOperation(fileOperation);
    if (!_copy) {
        insertOperation->setAudioFiles(inserted);
        compound->addOperation(insertOperation);
        fileOperation->setModelOperations(removeOperation, insertOperation);
    }
    // The summary below shows the step's problems with it, in one message box.
    window->operationQueue()->apply(compound, OperationQueue::Problems::LeaveToCaller);

    // The last error in the buffer chooses the summary: the count of files if there is none,
    // otherwise a general error that joins the messages already gathered.
    if (logger.lastError().type() == MessageType::None)
        Logger::info(_copy ? UiString::countedId(count, 0x7eb92191_msg, 0x8aa613ec_msg)
                           : UiString::countedId(count, 0x14d1784a_msg, 0xc6917e28_msg),
                     {count});
    else
        Logger::error(_copy ? 0xb5f50bfe_msg : 0x1e7e96f6_msg);
    LogMessageDialog::showDialog(&logger, this);
}
