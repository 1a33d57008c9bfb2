/*
 * Renames the selected audio files within their folders by a file name pattern, with a preview. A
 * pattern change refreshes the messages at once and restarts a timer; when that fires,
 * updatePreview() plans the targets through computeTargetPaths() and shows them. The planned
 * paths, the conflicts and the number of kept names are shared state, from which inputStatus()
 * reports what the last plan found. accept() plans anew, has unsaved files dealt with, and then
 * gives the queue one compound of model removal, file move and model insertion.
 */
#include "app/dialogs/RenameDialog.h"

#include "app/dialogs/CopyMoveDialog.h"
#include "app/dialogs/TargetPathPlanner.h"
#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/CompoundOperation.h"
#include "app/model/FileSystemOperation.h"
#include "app/model/ModelInsertOperation.h"
#include "app/model/ModelRemoveOperation.h"
#include "app/model/OperationQueue.h"
#include "app/script/TsExpression.h"
#include "app/script/TsParser.h"
#include "app/widgets/FilePatternEditorWidget.h"
#include "app/widgets/FileSystemPreviewWidget.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/IoStream.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/ColorUtil.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LogMessageDialog.h"
#include "tagutil/AudioFile.h"
#include "tagutil/FolderArtworkCache.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

// Read when the dialog is made and written only by an accept() that goes ahead, so a canceled
// dialog leaves the stored pattern as it was.
const QString RenameDialog::patternSetting = QStringLiteral("renameDialog/pattern");

RenameDialog::RenameDialog(QWidget *parent, Qt::WindowFlags flags)
    : CommonDialog(parent, flags), _patternEditor(nullptr), _previewWidget(nullptr),
      _caseSensitivity(FileSystem::caseSensitivity())
{
    auto *layout = new QVBoxLayout;
    setDialogLayout(layout);
    setWindowIcon(IconProvider::icon("rename"));
    setWindowTitle(UiString(0xe87de5bc_msg).toString(true));
    setEscapeKeyMode(EscapeAsks);

    auto *patternBox = new QGroupBox(UiString(0x0e56f336_msg).toString(true), this);
    auto *patternLayout = new QVBoxLayout(patternBox);
    patternLayout->setAlignment(Qt::AlignTop);
    auto *label = new QLabel(UiString(0x0d2375e1_msg).toString(true), patternBox);
    label->setWordWrap(true);
    patternLayout->addWidget(label);
    patternLayout->addSpacing(14);
    _patternEditor = new FilePatternEditorWidget(patternBox);
    _patternEditor->setPattern(BasicNamingPattern::readFromSettings(patternSetting));
    _patternEditor->setMinimumWidth(400);
    patternLayout->addWidget(_patternEditor);
    // Connected after the stored pattern has been set, so that loading it does not run updateGui()
    // while the dialog is half built.
    connect(_patternEditor, &CombinedPatternEditorWidget::patternChanged, this, &RenameDialog::updateGui);
    layout->addWidget(patternBox);

    _previewWidget = CopyMoveDialog::addPreviewBox(layout, this);

    // Each start() begins the 150 ms anew, so quick typing leads to one plan after the last change
    // instead of one for each key.
    _previewTimer.setSingleShot(true);
    connect(&_previewTimer, &QTimer::timeout, this, &RenameDialog::updatePreview);
    _previewTimer.start(150);
    showInputStatus();
}

QSize RenameDialog::sizeHint() const
{
    return sizeHintByScreenPortion(50, QSize(1200, 800), QSize(1920, 1080));
}

// The planner and the preview have to agree on case, so both get the value. It counts from the
// next plan on; none is started here.
void RenameDialog::setCaseSensitivity(Qt::CaseSensitivity sensitivity)
{
    _caseSensitivity = sensitivity;
    _previewWidget->setCaseSensitivity(sensitivity);
}

QString RenameDialog::fileNamePatternString() const
{
    QString text;
    // Each level is joined and trimmed, then the levels follow one another without a separator: a
    // level of "A" and " - " and a level of "B " give "A -B".
    for (const QStringList &level : _patternEditor->pattern().levels)
        text += level.join(QString()).trimmed();
    return text;
}

// Replans for the main window's current selection and passes on the planner's exception, so
// callers must expect a throw and not use the paths after it.
void RenameDialog::computeTargetPaths()
{
    const bool trim = Settings::boolValue(QuaveroApp::trimSeparatorsSetting);
    int keptNames = 0;
    // Gives the path wanted for one file: the name made by the pattern, with the file's own
    // suffix, in the file's own folder. "/m/a.flac" and the name "Intro" give "/m/Intro.flac".
    auto firstTarget = [&](const AudioFile *file, const TsExpression *expression) {
        const QString path = file->stream()->name();
        QString name = expression->evaluateAsFileSystemPath(file);
        if (trim)
            name = TsExpression::trimmed(name, false);
        // Without leading dots no name makes a hidden file; an empty, blank, "." or ".." name
        // would point at the folder.
        name = TsExpression::withoutLeadingDots(FileSystem::validateName(name));
        // Nothing usable is left of the name, so the file asks for its present path and is counted
        // for the warning in inputStatus().
        if (name.isEmpty()) {
            ++keptNames;
            return path;
        }
        const QString suffix = FileSystem::fileSuffix(path);
        // The suffix joins only after the first validation, so the complete name is validated once
        // more. A file without a suffix gets no trailing dot.
        name = FileSystem::validateName(suffix.isEmpty() ? name : name + QLatin1Char('.') + suffix);
        return FileSystem::joinPath(FileSystem::parentPath(path), name);
    };
    _keptNameCount = 0;
    try {
        TargetPathPlanner(_caseSensitivity)
            .plan_E(fileNamePatternString(), AppMainWindow::instance()->selection(),
                    TargetPathPlanner::ExistingFileRule::TakenUnlessItself, QString(), firstTarget, _targetPaths,
                    _conflictingPaths);
    } catch (const Exception &) {
        // The count is taken over on failure too, since updatePreview() catches the exception and
        // still shows the messages.
        _keptNameCount = keptNames;
        throw;
    }
    _keptNameCount = keptNames;
}

// Checks the pattern afresh, but takes conflicts and kept names from the last plan. Until the
// timer fires these two describe the pattern before the change; updatePreview() then shows the
// status again.
CommonDialogPage::InputStatus RenameDialog::inputStatus() const
{
    CommonDialogPage::InputStatus status;
    const QString text = fileNamePatternString();
    if (text.isEmpty()) {
        status.notifications.append(UserNotification(MessageType::Error, UiString(0x9a72a9a0_msg).toString(true)));
    } else {
        bool parses = true;
        try {
            // Only whether parsing throws matters here; what it parents to this owner goes at the
            // end of the block.
            QObject owner;
            TsParser::parseFormatString_E(text, &owner);
        } catch (const Exception &exception) {
            parses = false;
            status.notifications.append(UserNotification(MessageType::Error, exception.message()));
        }
        BasicNamingPattern::addUnstorableCharacterNotice(_patternEditor->pattern().unstorableCharacter(),
                                                         &status.notifications);
        // Conflicts and kept names are warnings, which leave the status valid, and they are held
        // back while the pattern does not parse, as they would then belong to an earlier one.
        if (parses && !_conflictingPaths.isEmpty())
            status.notifications.append(UserNotification(MessageType::Warning, UiString(0x2aeb80de_msg).toString(true)));
        if (parses && _keptNameCount > 0)
            status.notifications.append(UserNotification(
                MessageType::Warning, UiString(UiString::countedId(_keptNameCount, 0xbbe49b0d_msg, 0x3e2c5479_msg))
                                          .arg(_keptNameCount)
                                          .toString(true)));
    }
    status.notifications.append(UserNotification(MessageType::Info, UiString(0x393c981c_msg)
                                                                        .arg(UiString(0xba0bca83_msg).toString(false))
                                                                        .arg(UiString(0x6ccf6779_msg).toString(false))
                                                                        .toString(true)));
    for (const UserNotification &notification : qAsConst(status.notifications))
        status.valid = status.valid && notification.type != MessageType::Error;
    return status;
}

void RenameDialog::showInputStatus()
{
    const CommonDialogPage::InputStatus status = inputStatus();
    setUserNotifications(status.notifications);
    setInputValid(status.valid);
    updateDialogButtons();
}

void RenameDialog::updateGui()
{
    _previewTimer.start(150);
    showInputStatus();
}

void RenameDialog::updatePreview()
{
    bool planned = true;
    try {
        computeTargetPaths();
    } catch (const Exception &) {
        planned = false;
    }
    // A failed plan may leave paths behind, hence the separate flag. The test for an empty plan
    // also protects splits.first() below, which needs at least one target.
    if (!planned || _targetPaths.isEmpty() || fileNamePatternString().isEmpty()) {
        _previewWidget->clearPreview();
        showInputStatus();
        return;
    }
    // The deepest folder that every target lies in; a file name is never part of it.
    QList<QStringList> splits;
    for (const QString &target : qAsConst(_targetPaths))
        splits.append(target.split(QLatin1Char('/')));
    const QStringList &first = splits.first();
    // Round k asks that every path has more than k parts, which keeps the file name out, and that
    // all agree on part k - 1. "/m/a/x.mp3" and "/m/b/y.mp3" share "" and "m"; round 3 fails on
    // "a" against "b", so common is 2 and the root "/m". The loop ends at the latest when k
    // reaches the shortest path's number of parts.
    int k = 1;
    for (;; ++k) {
        bool shared = true;
        for (const QStringList &parts : qAsConst(splits)) {
            if (parts.size() <= k || QString::compare(parts.at(k - 1), first.at(k - 1), _caseSensitivity) != 0) {
                shared = false;
                break;
            }
        }
        if (!shared)
            break;
    }
    const int common = k - 1;
    const QString root = first.mid(0, common).join(QLatin1Char('/'));
    QStringList items;
    for (const QStringList &parts : qAsConst(splits))
        items.append(parts.mid(common).join(QLatin1Char('/')));
    _previewWidget->setPreview(items, root);
    _previewWidget->clearHighlights(_previewWidget->invisibleRootItem());
    // Skipping the root and the slash after it gives the form the items have: with the root "/m",
    // "/m/a/x.mp3" becomes "a/x.mp3".
    for (const QString &path : qAsConst(_conflictingPaths))
        _previewWidget->highlightItem(path.mid(root.size() + 1), ColorUtil::warningColor);
    showInputStatus();
}

void RenameDialog::accept()
{
    // Parent of the four operations below, so that any of them nobody takes over is deleted when
    // this method ends.
    QObject temporary;
    BufferedLogger logger;
    try {
        // Planned again instead of reusing the preview's paths, because the timer may still be
        // waiting after the last pattern change. A failure leaves the dialog open.
        computeTargetPaths();
    } catch (const Exception &) {
        Logger::error(0x9bdf60e1_msg);
        LogMessageDialog::showDialog(&logger, this);
        return;
    }
    AppMainWindow *window = AppMainWindow::instance();
    const AudioFileSelection selection = window->selection();
    // Comes before the dialog closes: on false it stays open, with no file renamed and the pattern
    // not stored.
    if (!CopyMoveDialog::saveUnsavedFiles(this, selection, &logger))
        return;
    QDialog::accept();

    BasicNamingPattern::writeToSettings(_patternEditor->pattern(), patternSetting);
    CopyMoveDialog::saveSettings(0x851a9c3d_msg);
    // Clears what was logged so far, so that lastError() at the end judges the renaming alone.
    logger.reset();

    auto *compound = new CompoundOperation(&temporary);
    auto *removeOperation = new ModelRemoveOperation(selection, &temporary);
    auto *insertOperation = new ModelInsertOperation(selection, &temporary);
    auto *fileOperation = new FileSystemOperation(&temporary);
    QList<AudioFile *> removed;
    QList<AudioFile *> inserted;
    int count = 0;
    // Each target folder's covers are read once for the files moving there.
    FolderArtworkCache folderArtwork;
    AudioFileSelection::Iterator it(selection);
    while (it.hasNextAudioFile()) {
        const AudioFile *file = it.nextAudioFile();
        removed.append(const_cast<AudioFile *>(file));
        const QString target = _targetPaths.value(file);
        // A file that keeps its name is not renamed, whatever the pattern made of it.
        if (target != file->stream()->name())
            ++count;
        // Owned by the insert operation until the store takes them over (see the move of
        // CopyMoveDialog::accept).
        AudioFile *renamed = CopyMoveDialog::cloneAudioFile(file, target, insertOperation, &folderArtwork);
        inserted.append(renamed);
        // A file that keeps its name goes through the removal, move and insertion like the others;
        // only the count leaves it out.
        fileOperation->moveFile(file->stream()->name(), target, const_cast<AudioFile *>(file), renamed);
    }
    compound->setDescription(
        UiString(UiString::countedId(count, 0x4c2ff5a3_msg, 0xd64ae9ad_msg)).arg(count).toString(false));
    removeOperation->setAudioFiles(removed);
    insertOperation->setAudioFiles(inserted);
    // The clones carry the target paths, so their insertion is added after the file move that
    // brings the files there, and the removal of the old entries before it.
    compound->addOperation(removeOperation);
    compound->addOperation(fileOperation);
    compound->addOperation(insertOperation);
    fileOperation->setModelOperations(removeOperation, insertOperation);
    // The summary below shows the step's problems with it, in one message box.
    window->operationQueue()->apply(compound, OperationQueue::Problems::LeaveToCaller);

    // The count is that of the planned renames, so it is reported only if no problem was logged;
    // otherwise a general error closes the messages.
    if (logger.lastError().type() == MessageType::None)
        Logger::info(UiString::countedId(count, 0x81c55874_msg, 0x3742e478_msg), {count});
    else
        Logger::error(0x0cc6fcc5_msg);
    LogMessageDialog::showDialog(&logger, this);
}
