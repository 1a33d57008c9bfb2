#include "app/model/AudioFileHandler.h"

#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/FileActions.h"
#include "app/model/AudioFileDealer.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/AudioFileReaderThread.h"
#include "app/model/AudioFileSearcherThread.h"
#include "app/model/AudioFileWriterThread.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/ModelInsertOperation.h"
#include "app/model/ModifiedSelectionTracker.h"
#include "app/model/OperationQueue.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/ProgressObject.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/DidYouKnowDialog.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LogMessageDialog.h"
#include "guiutil/ModalUtil.h"
#include "guiutil/ProgressDialog.h"
#include "tagutil/AudioFile.h"
#include "tagutil/FolderArtworkCache.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

// More paths than this are worth a warning before they are read.
constexpr int handlerQuestionLimit = 5000;
// From this many paths on, the undo history is dropped first: it would keep every loaded file.
constexpr int handlerHistoryLimit = 250;

// The wait cursor for the life of a scope.
class HandlerWaitCursor
{
public:
    HandlerWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HandlerWaitCursor() { QApplication::restoreOverrideCursor(); }
    HandlerWaitCursor(const HandlerWaitCursor &) = delete;
    HandlerWaitCursor &operator=(const HandlerWaitCursor &) = delete;
};

int handlerBusyDepth = 0;

// Marks a handler call for its whole life; the main window hears when the last one has ended.
class HandlerBusy
{
public:
    HandlerBusy() { ++handlerBusyDepth; }
    ~HandlerBusy()
    {
        if (--handlerBusyDepth == 0) {
            AppMainWindow *window = AppMainWindow::instance();
            QTimer::singleShot(0, window, [window] { window->onFileWorkEnded(); });
        }
    }
    HandlerBusy(const HandlerBusy &) = delete;
    HandlerBusy &operator=(const HandlerBusy &) = delete;
};

QString handlerNativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The native paths of files, for a message that names them all.
QString handlerFileNames(const QList<const AudioFile *> &files)
{
    QStringList names;
    names.reserve(files.size());
    for (const AudioFile *file : files)
        names << handlerNativePath(file->stream()->name());
    return names.join(QStringLiteral(", "));
}

// The message for files that failed out of a batch: a batch of one names its file's failure alone,
// otherwise the failed count chooses the form (German "1 von 3 Dateien konnte ...").
unsigned int handlerFailedOfId(qlonglong failed, qlonglong total, unsigned int onlyId, unsigned int oneId,
                               unsigned int otherId)
{
    return total == 1 ? onlyId : UiString::countedId(failed, oneId, otherId);
}

} // namespace

void AudioFileHandler::addAudioFiles(const QStringList &paths, const QString &folder)
{
    const HandlerBusy busy;
    AppMainWindow *const window = AppMainWindow::instance();
    IAudioFileModel *const model = window->audioFileModel();

    // Files in the table count by their disk file (links and other spellings included); files kept
    // only for undo are read again.
    QList<const AudioFile *> modelFiles;
    if (const AudioFileModelData *store = model->dataSource()) {
        for (const AudioFile *file : store->modelAudioFiles())
            modelFiles.append(file);
    }
    const QStringList toRead = AudioFileDealer::pathsToRead(paths, modelFiles);
    const int count = toRead.size();
    if (count == 0)
        return;
    if (count > handlerQuestionLimit) {
        const QString text = UiString(0x1f83d30d_msg).arg(count).toString(true);
        if (ModalUtil::question(window, window->windowTitle(), 0x1f83d30d_msg, text,
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return;
    }
    if (count > handlerHistoryLimit)
        window->operationQueue()->clear();

    QObject owner;
    QList<AudioFileReaderThread *> readers;
    QList<ProgressThread *> threads;
    // One cache for the batch, so that each folder's covers are read once, whatever the number of
    // its files or of the threads reading them.
    const auto folderArtwork = std::make_shared<FolderArtworkCache>();
    for (const QStringList &part : AudioFileDealer::dealPaths(toRead, QThread::idealThreadCount())) {
        auto *reader = new AudioFileReaderThread(part, &owner);
        reader->setFolderArtworkCache(folderArtwork);
        readers.append(reader);
        threads.append(reader);
    }
    BufferedLogger logger;
    if (!ProgressDialog::executeProgressThreads(
            threads, UiString(UiString::countedId(count, 0x3313fd0e_msg, 0x36f65a2f_msg)).arg(count).toString(true),
            true, window))
        return;

    QList<AudioFile *> files;
    {
        HandlerWaitCursor waitCursor;
        QStringList locked;
        for (AudioFileReaderThread *reader : readers) {
            files.append(reader->takeAudioFiles(&owner));
            for (const QString &path : reader->lockedPaths())
                locked << handlerNativePath(path);
        }
        // The files that other programs kept locked through the one wait of the batch, in one message.
        if (!locked.isEmpty())
            Logger::warning(0xd7d4bcc7_msg, {locked.join(QStringLiteral(", "))});
        if (!files.isEmpty()) {
            auto *operation = new ModelInsertOperation(window->selection(), &owner);
            if (!folder.isEmpty()) {
                operation->setDescription(UiString(UiString::countedId(files.size(), 0xae6cee1f_msg, 0x301f55ee_msg))
                                              .arg(files.size())
                                              .arg(handlerNativePath(folder))
                                              .toString(false));
                Logger::info(UiString::countedId(files.size(), 0xc10e5ac7_msg, 0x54db796d_msg),
                             {files.size(), handlerNativePath(folder)});
            } else {
                operation->setDescription(UiString(UiString::countedId(files.size(), 0x136b4857_msg, 0xe1d99461_msg))
                                              .arg(files.size())
                                              .toString(false));
                Logger::info(UiString::countedId(files.size(), 0x68a23dbf_msg, 0x163d0d79_msg), {files.size()});
            }
            operation->setAudioFiles(files);
            window->operationQueue()->apply(operation);
        }
    }

    if (files.size() < count) {
        Logger::warning(handlerFailedOfId(count - files.size(), count, 0xf570760a_msg, 0x5521dd57_msg, 0xaba815f2_msg),
                        {count - files.size(), count});
        LogMessageDialog::showDialog(&logger, window);
    } else if (Settings::boolValue(QuaveroApp::showAutoTaggerHintSetting)) {
        showAutoTaggerHint();
    }
}

bool AudioFileHandler::isBusy()
{
    return handlerBusyDepth > 0;
}

void AudioFileHandler::showAutoTaggerHint()
{
    AppMainWindow *const window = AppMainWindow::instance();
    auto *dialog = new DidYouKnowDialog(window);
    dialog->setText(QStringLiteral("<p style='margin-bottom: 30px;'>%1</p><p align='center'><img src='%2'/> <b>%3</b></p>")
                        .arg(UiString(0xb4bcaeea_msg).toString(true), IconProvider::iconUrl("autoTag", 32),
                             FileActions::autoTaggerAction()->text()));
    ModalUtil::exec(dialog, 0xb4bcaeea_msg);
    const bool showAgain = dialog->showThisAgain();
    delete dialog;
    if (showAgain)
        return;
    Settings::setBoolValue(QuaveroApp::showAutoTaggerHintSetting, false);
    try {
        Settings::save_E(Settings::filePath(QSettings::UserScope));
    } catch (const Exception &) {
        Logger::error(0x57d274ae_msg);
    }
}

bool AudioFileHandler::searchFolders(const QStringList &folders, bool recursive, QObject *owner, QStringList *found)
{
    auto *searcher = new AudioFileSearcherThread(folders, recursive, owner);
    searcher->start(QThread::InheritPriority);
    ProgressDialog::displayProgress(searcher->progressObject(), false, AppMainWindow::instance());
    ProgressDialog::cleanupThreadAfterExecution(searcher);
    if (!searcher->progressObject()->isFinished())
        return false;
    *found = searcher->foundPaths();
    return true;
}

void AudioFileHandler::addAudioFilesInFolders(const QStringList &folders, bool recursive)
{
    const HandlerBusy busy;
    if (folders.isEmpty())
        return;
    AppMainWindow *const window = AppMainWindow::instance();
    QObject owner;
    BufferedLogger logger;
    QStringList found;
    if (!searchFolders(folders, recursive, &owner, &found))
        return;
    if (found.isEmpty()) {
        if (logger.lastErrorOrWarning().type() != MessageType::None) {
            LogMessageDialog::showDialog(&logger, window);
            return;
        }
        QString text = UiString(0x9cccf21c_msg).toString(false);
        if (!recursive) {
            text = QStringLiteral("%1\n\n%2").arg(
                text, UiString(0x7404bac8_msg).arg(FileActions::addSubfolderAction()->text()).toString(false));
        }
        ModalUtil::information(window, window->windowTitle(), 0x9cccf21c_msg, UiString::capitalized(text));
        return;
    }
    addAudioFiles(found, folders.size() == 1 ? folders.first() : QString());
}

void AudioFileHandler::addAudioFilesFromPaths(const QStringList &paths, bool recursive)
{
    const HandlerBusy busy;
    if (paths.isEmpty())
        return;
    AppMainWindow *const window = AppMainWindow::instance();
    BufferedLogger logger;
    QStringList files;
    QStringList folders;
    for (const QString &path : paths) {
        if (FileSystem::isFile(path))
            files.append(path);
        else if (FileSystem::isDir(path))
            folders.append(path);
        else if (!FileSystem::exists(path))
            // Gone since it was dropped: read as a file, so that its failure tells the user why.
            // What exists and is neither (a device, a pipe) is not opened.
            files.append(path);
    }
    if (!folders.isEmpty()) {
        QObject owner;
        QStringList found;
        if (!searchFolders(folders, recursive, &owner, &found))
            return;
        files.append(found);
    }
    if (files.isEmpty()) {
        if (logger.lastErrorOrWarning().type() != MessageType::None)
            LogMessageDialog::showDialog(&logger, window);
        return;
    }
    addAudioFiles(files, paths.size() == 1 && folders.size() == 1 ? folders.first() : QString());
}

bool AudioFileHandler::saveAudioFiles(const QList<const AudioFile *> &files, bool showSuccess)
{
    const HandlerBusy busy;
    if (files.isEmpty())
        return true;
    AppMainWindow *const window = AppMainWindow::instance();
    QObject owner;
    QList<AudioFileWriterThread *> writers;
    for (const QList<const AudioFile *> &part : AudioFileDealer::dealFiles(files, QThread::idealThreadCount()))
        writers.append(new AudioFileWriterThread(part, &owner));
    BufferedLogger logger;
    QList<const AudioFile *> saved;
    QList<const AudioFile *> locked;
    // Returns only when every writer has ended, also after a cancel: nothing is written afterwards.
    const bool finished = AudioFileWriterThread::executeWriters(writers, UiString(0xe90f932a_msg).toString(true),
                                                                window, &saved, &locked);
    // The files that other programs kept locked through the one wait of the batch, in one message.
    if (!locked.isEmpty())
        Logger::warning(0x4554ba7a_msg, {handlerFileNames(locked)});

    bool result = false;
    if (finished) {
        if (saved.size() < files.size()) {
            Logger::warning(handlerFailedOfId(files.size() - saved.size(), files.size(), 0xd0530b80_msg, 0xe3ffb6f0_msg,
                                              0x1d681f1f_msg),
                            {files.size() - saved.size(), files.size()});
            LogMessageDialog::showDialog(&logger, window);
        } else if (logger.lastError().type() == MessageType::None) {
            Logger::info(UiString::countedId(saved.size(), 0xd7fb2223_msg, 0xd136e266_msg), {saved.size()});
            result = true;
            if (showSuccess)
                LogMessageDialog::showDialog(&logger, window);
        } else {
            Logger::warning(UiString::countedId(files.size(), 0x948515a3_msg, 0x26968e5e_msg), {files.size()});
            LogMessageDialog::showDialog(&logger, window);
        }
    } else {
        // Cancelled: what was saved, and which files were not.
        QList<const AudioFile *> unsaved;
        for (const AudioFile *file : files) {
            if (!saved.contains(file))
                unsaved.append(file);
        }
        Logger::warning(0x085b1f6a_msg, {saved.size(), files.size(), handlerFileNames(unsaved)});
    }

    if (!saved.isEmpty()) {
        // A save adds the tagging date and changes the size, the dates and the tag sizes: the
        // table shows them again.
        if (AudioFileModelData *store = window->audioFileModel()->dataSource())
            store->dropCachedValues(saved);
        window->modifiedSelectionTracker()->onAudioFilesSaved(saved);
    }
    return result;
}
