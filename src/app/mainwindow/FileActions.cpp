/*
 * Builds the file menu and tool bar out of shared actions and carries out each command on what the
 * main window holds at that moment. The constructor sorts the actions into groups and connects
 * each to its slot; updateActions() later enables them by the selection and the table's content.
 * Files come in and are saved through AudioFileHandler, while removal becomes an operation applied
 * by the window's queue. Saving, the library wizard and the properties dialog first end a cell
 * edit in progress, so that a value still being typed is taken in. No selection is kept between
 * calls: each slot asks the main window afresh.
 */
#include "app/mainwindow/FileActions.h"

#include "app/dialogs/FileInfoDialog.h"
#include "app/library/MusicLibrary.h"
#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/CommonActionCode.h"
#include "app/model/AudioFileHandler.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/ModelRemoveOperation.h"
#include "app/model/ModifiedSelectionTracker.h"
#include "app/model/OperationQueue.h"
#include "app/wizards/AddNewLibraryWizard.h"
#include "app/wizards/AddToLibraryWizard.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/IoStream.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/Static.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LogMessageDialog.h"
#include "guiutil/ModalUtil.h"
#include "tagutil/AudioFile.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QKeySequence>
#include <QSet>
#include <QUrl>

namespace {

// The action gets no parent, so it does not go away with a menu or window that shows it. Without a
// shortcut argument it gets an empty key sequence, which means no shortcut.
QAction *fileAction(const char *iconName, unsigned int textId, const QString &whatsThis,
                    const QKeySequence &shortcut = QKeySequence())
{
    auto *action = new QAction(IconProvider::icon(iconName), UiString(textId).toString(true));
    action->setWhatsThis(whatsThis);
    action->setShortcut(shortcut);
    return action;
}

// Gives the accessors below a plain string, as fileAction() takes a finished text because the
// library commands put theirs together from several messages.
QString fileActionWhatsThis(unsigned int id)
{
    return UiString(id).toString(true);
}

// The what's-this text of moving or copying into a destination folder.
QString fileActionLibraryWhatsThis(unsigned int verbId)
{
    const UiString verb(verbId);
    // The verb fills the first two places and a fixed message the third, so moving and copying
    // share one sentence and differ in the verb alone.
    return UiString(0xd70224c3_msg).arg(verb).arg(verb).arg(UiString(0x590caae0_msg)).toString(true);
}

// The question before files leave the program, with a word on the unsaved changes that leave with
// them and the command that brings them back, when there are any.
QString fileActionRemoveQuestion(unsigned int textId, const QList<AudioFile *> &files)
{
    QString text = UiString::fillMessage(textId, {files.size()});
    const QList<const AudioFile *> modified =
        AppMainWindow::instance()->modifiedSelectionTracker()->modifiedSelection().audioFiles();
    // A set, so that the loop below does one quick lookup for each file instead of searching the
    // whole list of modified files every time.
    const QSet<const AudioFile *> unsavedFiles(modified.cbegin(), modified.cend());
    int unsaved = 0;
    for (const AudioFile *file : files) {
        if (unsavedFiles.contains(file))
            ++unsaved;
    }
    // The note counts just those files that are both about to leave and modified. For 5 files of
    // which 2 are modified, the question speaks of 5 and the added paragraph of 2; with none
    // modified the question stands alone.
    if (unsaved > 0)
        text += QStringLiteral("\n\n")
                + UiString(UiString::countedId(unsaved, 0x22add684_msg, 0x28ea6349_msg))
                      .arg(unsaved)
                      .arg(UiString(0xef623054_msg).toString(true))
                      .toString(true);
    return text;
}

// The group becomes a child of the given parent, here the FileActions object, while the actions in
// it are merely listed and stay shared with other menus.
ActionTree *fileActionGroup(unsigned int titleId, bool toolBar, const QList<QAction *> &actions, QObject *parent)
{
    auto *group = new ActionTree(UiString(titleId).toString(true), parent);
    group->toolBar = toolBar;
    group->actions = actions;
    return group;
}

// Takes its argument by value because replace() changes the string in place. A path such as
// "C:\Music\a.mp3" comes back as "C:/Music/a.mp3"; one without backslashes comes back unchanged.
QString fileActionSlashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

// The actions outlive this object, but each connection has it as receiver and so ends with it.
// Make one instance at a time: with two alive, a single trigger would run the slot of both.
FileActions::FileActions(QObject *parent) : ActionTree(UiString(0x2e108a13_msg).toString(true), parent)
{
    toolBar = true;
    // The groups and the actions in them are listed in the order they are meant to appear. The
    // last two groups pass false and so stay off the tool bar.
    subTrees = {
        fileActionGroup(0xd8b51ed0_msg, true, {addFileAction(), addFolderAction(), addSubfolderAction()}, this),
        fileActionGroup(0xf4513afa_msg, true, {saveAction(), saveAllAction()}, this),
        fileActionGroup(0x1e1cd595_msg, true, {autoTaggerAction(), moveToLibraryAction(), copyToLibraryAction()}, this),
        fileActionGroup(0xe0199b15_msg, true, {removeAction(), removeAllAction()}, this),
        fileActionGroup(0x6a7ea427_msg, false, {openInFileManagerAction(), openInMusicPlayerAction()}, this),
        fileActionGroup(0x7952b989_msg, false, {showPropertiesAction()}, this),
    };
    connect(addFileAction(), &QAction::triggered, this, &FileActions::onAddFile);
    connect(addFolderAction(), &QAction::triggered, this, &FileActions::onAddFolder);
    connect(addSubfolderAction(), &QAction::triggered, this, &FileActions::onAddSubfolder);
    connect(saveAction(), &QAction::triggered, this, &FileActions::onSave);
    connect(saveAllAction(), &QAction::triggered, this, &FileActions::onSaveAll);
    connect(autoTaggerAction(), &QAction::triggered, this, &FileActions::onAutoTagger);
    connect(moveToLibraryAction(), &QAction::triggered, this, &FileActions::onMoveToLibrary);
    connect(copyToLibraryAction(), &QAction::triggered, this, &FileActions::onCopyToLibrary);
    connect(removeAction(), &QAction::triggered, this, &FileActions::onRemove);
    connect(removeAllAction(), &QAction::triggered, this, &FileActions::onRemoveAll);
    connect(openInFileManagerAction(), &QAction::triggered, this, &FileActions::onOpenInFileManager);
    connect(openInMusicPlayerAction(), &QAction::triggered, this, &FileActions::onOpenInMusicPlayer);
    connect(showPropertiesAction(), &QAction::triggered, this, &FileActions::onShowProperties);
}

FileActions::~FileActions() = default;

void FileActions::updateActions()
{
    AppMainWindow *window = AppMainWindow::instance();
    const AudioFileSelection &selection = window->selection();
    const bool selected = !selection.isEmpty();
    const int selectedFiles = selection.audioFiles().size();
    // Saving all and removing all depend on the table, not on the selection, so they stay
    // available when nothing is selected.
    const bool tableHasFiles = !window->audioFileModel()->dataSource()->modelAudioFiles().isEmpty();
    saveAction()->setEnabled(selected);
    autoTaggerAction()->setEnabled(selected);
    saveAllAction()->setEnabled(tableHasFiles);
    removeAction()->setEnabled(selected);
    removeAllAction()->setEnabled(tableHasFiles);
    // The two commands that open a file outside take exactly one file; their slots test the count
    // again.
    openInFileManagerAction()->setEnabled(selectedFiles == 1);
    openInMusicPlayerAction()->setEnabled(selectedFiles == 1);
    showPropertiesAction()->setEnabled(selected);
    moveToLibraryAction()->setEnabled(selected);
    copyToLibraryAction()->setEnabled(selected);
}

// As in the accessors below, the lambda does the building and Static::constant keeps the result.
// Callers share one object, so its enabled state, set in updateActions(), shows wherever the
// action appears.
QAction *FileActions::addFileAction()
{
    return Static::constant(
        [] { return fileAction("addFile", 0x763fa3cc_msg, fileActionWhatsThis(0xc8a3ec5e_msg), QKeySequence::Open); });
}

QAction *FileActions::addFolderAction()
{
    return Static::constant([] { return fileAction("addFolder", 0x088b6e2d_msg, fileActionWhatsThis(0x9b1acdc9_msg)); });
}

QAction *FileActions::addSubfolderAction()
{
    return Static::constant(
        [] { return fileAction("addSubfolder", 0x28b3418e_msg, fileActionWhatsThis(0x580f3f1a_msg)); });
}

QAction *FileActions::saveAction()
{
    return Static::constant(
        [] { return fileAction("save", 0xf4513afa_msg, fileActionWhatsThis(0xbfb8ca08_msg), QKeySequence::Save); });
}

QAction *FileActions::saveAllAction()
{
    return Static::constant([] { return fileAction("saveAll", 0xc7f8a5e7_msg, fileActionWhatsThis(0x3a47c0b7_msg)); });
}

QAction *FileActions::autoTaggerAction()
{
    return Static::constant([] { return fileAction("autoTag", 0xcf939b97_msg, fileActionWhatsThis(0x724f6ddf_msg)); });
}

QAction *FileActions::moveToLibraryAction()
{
    return Static::constant([] { return fileAction("moveToFolder", 0x6ccf6779_msg, fileActionLibraryWhatsThis(0xba0bca83_msg)); });
}

QAction *FileActions::copyToLibraryAction()
{
    return Static::constant([] { return fileAction("copyToFolder", 0x872b697d_msg, fileActionLibraryWhatsThis(0x2e8d735f_msg)); });
}

// The platform's standard key for closing, such as Ctrl+W, takes the selected files out of the
// program here; it does not close the window.
QAction *FileActions::removeAction()
{
    return Static::constant([] {
        return fileAction("removeFile", 0x07ad8095_msg, fileActionWhatsThis(0xda8c5605_msg), QKeySequence::Close);
    });
}

QAction *FileActions::removeAllAction()
{
    return Static::constant(
        [] { return fileAction("removeAllFiles", 0xabc857cc_msg, fileActionWhatsThis(0x946fb80d_msg)); });
}

QAction *FileActions::openInFileManagerAction()
{
    return Static::constant([] { return fileAction("open", 0x16760f76_msg, fileActionWhatsThis(0x8d1f6fab_msg)); });
}

QAction *FileActions::openInMusicPlayerAction()
{
    return Static::constant([] { return fileAction("play", 0x4999bf89_msg, fileActionWhatsThis(0x804e1dbe_msg)); });
}

QAction *FileActions::showPropertiesAction()
{
    return Static::constant([] { return fileAction("list", 0x7952b989_msg, fileActionWhatsThis(0x66072dd9_msg)); });
}

// The pattern supplies "*." for the first suffix and the separator supplies it for the others:
// "mp3" and "ogg" give "(*.mp3 *.ogg)". Both places are filled by one arg() call, so a percent
// sign in the label cannot be mistaken for a place marker.
QString FileActions::audioFileFilter()
{
    return QStringLiteral("%1 (*.%2)")
        .arg(UiString(0x7c184a0b_msg).toString(true), AudioFile::supportedFileExtensions().join(QStringLiteral(" *.")));
}

void FileActions::onAddFile()
{
    AppMainWindow *window = AppMainWindow::instance();
    auto *dialog = new QFileDialog(window, UiString(0x763fa3cc_msg).toString(true), QuaveroApp::lastBrowsingPath(),
                                   audioFileFilter());
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    const bool accepted = ModalUtil::exec(dialog, 0x763fa3cc_msg) == QDialog::Accepted;
    // The paths are copied out before the dialog is deleted. Canceling gives an empty list, which
    // ends the command with the remembered folder unchanged.
    QStringList paths = accepted ? dialog->selectedFiles() : QStringList();
    delete dialog;
    if (paths.isEmpty())
        return;
    for (QString &path : paths)
        path = fileActionSlashes(path);
    // The next dialog starts in the folder of the first chosen file. The paths already have
    // forward slashes at this point.
    QuaveroApp::storeLastBrowsingPath(FileSystem::parentPath(paths.first()));
    AudioFileHandler::addAudioFiles(paths, QString());
}

void FileActions::onAddFolder()
{
    addFolder(false);
}

void FileActions::onAddSubfolder()
{
    addFolder(true);
}

// Both folder commands end here; the flag picks the caption and tells AudioFileHandler whether to
// go into subfolders.
void FileActions::addFolder(bool withSubfolders)
{
    AppMainWindow *window = AppMainWindow::instance();
    const unsigned int captionId = withSubfolders ? 0x28b3418e_msg : 0x088b6e2d_msg;
    auto *dialog = new QFileDialog(window, UiString(captionId).toString(true), QuaveroApp::lastBrowsingPath());
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    const bool accepted = ModalUtil::exec(dialog, captionId) == QDialog::Accepted;
    // value(0) gives an empty string for an empty list, so a dialog that returns no folder is
    // handled just like a canceled one.
    const QString folder = accepted ? fileActionSlashes(dialog->selectedFiles().value(0)) : QString();
    delete dialog;
    if (folder.isEmpty())
        return;
    // The chosen folder itself is remembered, whereas onAddFile() remembers the parent of a file.
    QuaveroApp::storeLastBrowsingPath(folder);
    AudioFileHandler::addAudioFilesInFolders({folder}, withSubfolders);
}

void FileActions::onSave()
{
    AppMainWindow *window = AppMainWindow::instance();
    // A value still being typed is part of what the user saves.
    window->finishEditing();
    // Hands over every selected file, changed or not, unlike onSaveAll(), which passes the unsaved
    // ones.
    AudioFileHandler::saveAudioFiles(window->selection().audioFiles(), true);
}

void FileActions::onSaveAll()
{
    AppMainWindow *window = AppMainWindow::instance();
    window->finishEditing();
    // Only what changed: rewriting an unchanged file would still alter it (tag versions, padding).
    AudioFileHandler::saveAudioFiles(window->unsavedAudioFiles(), true);
}

void FileActions::onAutoTagger()
{
    CommonActionCode::autoTagSelectedFiles();
}

void FileActions::onMoveToLibrary()
{
    addToLibrary(true);
}

void FileActions::onCopyToLibrary()
{
    addToLibrary(false);
}

void FileActions::addToLibrary(bool move)
{
    AppMainWindow *window = AppMainWindow::instance();
    window->finishEditing();
    // There must be a library to move or copy into. Declining the question or canceling the
    // new-library wizard ends the command; once the new library is stored, the code goes on to the
    // add wizard with it, so the user need not start again.
    if (MusicLibrary::libraryMap().isEmpty()) {
        if (ModalUtil::question(window, window->windowTitle(), 0x59608ba1_msg, UiString(0x59608ba1_msg).toString(true),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
            != QMessageBox::Yes)
            return;
        auto *newLibraryWizard = new AddNewLibraryWizard(window);
        const bool accepted = ModalUtil::exec(newLibraryWizard, 0xcba59a1b_msg) == QDialog::Accepted;
        if (!accepted) {
            delete newLibraryWizard;
            return;
        }
        // Set up before anything is written, so that the dialog below has the messages to show if
        // saving fails.
        BufferedLogger logger;
        // Stored, the library leaves the wizard for the registry.
        newLibraryWizard->library()->writeToSettings();
        delete newLibraryWizard;
        // When the configuration file cannot be written, the messages are shown and the move or
        // copy is not started.
        try {
            Settings::save_E(QuaveroApp::configFile());
        } catch (const Exception &) {
            Logger::error(0x84499ad0_msg);
            LogMessageDialog::showDialog(&logger, window);
            return;
        }
    }
    auto *wizard = new AddToLibraryWizard(move, window);
    ModalUtil::exec(wizard, move ? 0x6ccf6779_msg : 0x872b697d_msg);
    delete wizard;
}

void FileActions::onRemove()
{
    AppMainWindow *window = AppMainWindow::instance();
    QList<AudioFile *> files;
    // The selection hands out const pointers, but the operation takes mutable ones. Building the
    // list once also means that the question and the removal speak of the same files.
    for (const AudioFile *file : window->selection().audioFiles())
        files.append(const_cast<AudioFile *>(file));
    const unsigned int textId = UiString::countedId(files.size(), 0x94f2afc4_msg, 0xc9fb5c98_msg);
    const QMessageBox::StandardButton answer =
        ModalUtil::question(window, window->windowTitle(), textId, fileActionRemoveQuestion(textId, files),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        removeAudioFiles(files);
}

void FileActions::onRemoveAll()
{
    AppMainWindow *window = AppMainWindow::instance();
    // Every file in the table, whatever is selected. The list is a copy, so it stays valid while
    // the removal changes the table.
    const QList<AudioFile *> files = window->audioFileModel()->dataSource()->modelAudioFiles().values();
    const unsigned int textId = UiString::countedId(files.size(), 0x5bd74a55_msg, 0x5571210e_msg);
    const QMessageBox::StandardButton answer =
        ModalUtil::question(window, window->windowTitle(), textId, fileActionRemoveQuestion(textId, files),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        removeAudioFiles(files);
}

void FileActions::removeAudioFiles(const QList<AudioFile *> &files)
{
    AppMainWindow *window = AppMainWindow::instance();
    // The operation starts as a child of this local object, so it is deleted on return, or when
    // something throws, unless it has been given another parent by then.
    QObject owner;
    auto *operation = new ModelRemoveOperation(window->selection(), &owner);
    const QList<const AudioFile *> named(files.cbegin(), files.cend());
    // The description, which names the files, and the file list must be in place before apply()
    // runs the operation. Passing through the queue is what lets the removal be undone.
    operation->setDescription(UiString(0xfbf87cc3_msg).arg(toUiString(named)).toString(false));
    operation->setAudioFiles(files);
    window->operationQueue()->apply(operation);
    // Logged after apply(), so no removal is reported if that throws.
    Logger::info(UiString::countedId(files.size(), 0x143b6aaf_msg, 0x14a5ba24_msg), {files.size()});
}

void FileActions::onOpenInFileManager()
{
    const QList<const AudioFile *> files = AppMainWindow::instance()->selection().audioFiles();
    // first() needs a list that is not empty; testing here keeps the slot correct even if the
    // action's enabled state is out of date.
    if (files.size() == 1)
        FileSystem::openInFileManager(files.first()->stream()->name());
}

void FileActions::onOpenInMusicPlayer()
{
    const QList<const AudioFile *> files = AppMainWindow::instance()->selection().audioFiles();
    // fromLocalFile() treats the name as a path, so a "#" or "%" in it stays part of the name. The
    // system then opens the file with the program registered for its type.
    if (files.size() == 1)
        QDesktopServices::openUrl(QUrl::fromLocalFile(files.first()->stream()->name()));
}

void FileActions::onShowProperties()
{
    AppMainWindow *window = AppMainWindow::instance();
    window->finishEditing();
    // Reading the audio attributes may open every file.
    window->setCursor(Qt::WaitCursor);
    // Lets the wait cursor appear before the dialog's constructor, which does the reading, keeps
    // the thread busy.
    QCoreApplication::processEvents();
    auto *dialog = new FileInfoDialog(window->selection(), window);
    window->unsetCursor();
    // Canceled while the files were read again: nothing to show.
    if (dialog->isComplete())
        ModalUtil::exec(dialog, 0x0a4e5ed7_msg);
    delete dialog;
}
