/*
 * Queues file actions and runs them against the disk, forwards for apply and redo, backwards for
 * undo. The builders only fill the list; apply_E and undo_E hand each entry to applyAction_E or
 * undoAction_E, which throw when a condition on disk does not hold. Both loops turn such an
 * exception into a voided entry and throw one exception of their own at the end, after the rest
 * has run. Moves also record where the file ended up, and followMoves carries that into the file
 * lists of the removal and the insertion before either loop reports its failure.
 */
#include "app/model/FileSystemOperation.h"

#include "app/model/ModelInsertOperation.h"
#include "app/model/ModelRemoveOperation.h"

#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ModalUtil.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QWidget>

namespace {

QString fileSystemOperationNative(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Where the destination of a copy or move ended up: inside the destination when that is a folder.
QString fileSystemOperationTarget(const QString &source, const QString &destination)
{
    // With /out a folder, /in/a.mp3 sent to /out gives /out/a.mp3; a destination that is a file or
    // does not exist yet is the target itself. The answer depends on the disk at the time of the
    // call.
    if (FileSystem::isDir(destination))
        return FileSystem::joinPath(destination, FileSystem::fileName(source));
    return destination;
}

// Whether a move that failed still brought the file to its target: a failing step of a move
// across file systems may leave it there and no longer at the source.
bool fileSystemOperationArrived(const QString &source, const QString &target)
{
    // Both conditions are needed: when the copying half worked but the source could not be
    // removed, the file exists twice and still counts as being at the source.
    return !FileSystem::exists(source) && FileSystem::exists(target);
}

// The list with the object of the other path replaced by the one on the file's path.
QList<AudioFile *> fileSystemOperationFollowed(QList<AudioFile *> files, AudioFile *away, AudioFile *present)
{
    // The list came by value, so the reference changes this copy, and the model operation's own
    // list stays as it is until setAudioFiles. Every occurrence is replaced; a list without the
    // object comes back unchanged.
    for (AudioFile *&file : files) {
        if (file == away)
            file = present;
    }
    return files;
}

} // namespace

FileSystemOperation::FileSystemOperation(QObject *parent) : Operation(parent)
{
}

FileSystemOperation::~FileSystemOperation()
{
    qDeleteAll(_actions);
}

// Each action gets its own heap object, so its address stays valid while the list grows.
// FollowedMove relies on that.
void FileSystemOperation::appendAction(ActionType type, const QVariant &first, const QVariant &second)
{
    _actions.append(new Action{type, first, second});
}

void FileSystemOperation::createFile(const QString &path, const QByteArray &data)
{
    appendAction(CreateFile, path, data);
}

void FileSystemOperation::deleteFile(const QString &path)
{
    appendAction(DeleteFile, path, QVariant());
}

void FileSystemOperation::copyFile(const QString &source, const QString &destination)
{
    appendAction(CopyFile, source, destination);
}

void FileSystemOperation::moveFile(const QString &source, const QString &destination)
{
    appendAction(MoveFile, source, destination);
}

void FileSystemOperation::moveFile(const QString &source, const QString &destination, AudioFile *atSource,
                                   AudioFile *atTarget)
{
    moveFile(source, destination);
    // The call above has just appended this move, so the last action is the one to follow. Voiding
    // it later overwrites the object in place, which keeps this pointer usable.
    _followedMoves.append({_actions.last(), atSource, atTarget});
}

void FileSystemOperation::setModelOperations(ModelRemoveOperation *removal, ModelInsertOperation *insertion)
{
    _removal = removal;
    _insertion = insertion;
}

void FileSystemOperation::createFolder(const QString &path)
{
    appendAction(CreateFolder, path, QVariant());
}

void FileSystemOperation::deleteEmptyFolder(const QString &path)
{
    appendAction(DeleteEmptyFolder, path, QVariant());
}

void FileSystemOperation::apply_E()
{
    bool success = true;
    // A failed action keeps its place in the list as a void one, so the indexes and the order for
    // undo stay the same, and undo passes over it.
    for (Action *action : qAsConst(_actions)) {
        try {
            applyAction_E(*action);
        } catch (const Exception &) {
            // Logged when made; the action is skipped from now on, the others go on.
            *action = Action{VoidAction, QVariant(), QVariant(), action->done};
            success = false;
        }
    }
    // Must come before the throw: a failed move may still have changed where its file is, and the
    // model operations need the right object in that case too.
    followMoves();
    if (!success)
        throw Exception(0x4d466f7a_msg);
}

void FileSystemOperation::undo_E()
{
    bool success = true;
    const int count = _actions.size();
    // Later actions can depend on earlier ones. After creating /new and moving a file into it,
    // undo first moves the file out; only then is /new empty, as the undo of CreateFolder demands.
    for (int i = count - 1; i >= 0; --i) {
        Action *action = _actions.at(i);
        try {
            undoAction_E(*action);
        } catch (const Exception &) {
            *action = Action{VoidAction, QVariant(), QVariant(), action->done};
            success = false;
        }
    }
    followMoves();
    if (!success)
        throw Exception(0x5dce044e_msg);
}

// Takes the action by reference because running it changes it: the bytes in second are dropped or
// stored, and a move sets done.
void FileSystemOperation::applyAction_E(Action &action)
{
    const QString first = action.first.toString();
    switch (action.type) {
    case CreateFile: {
        const QByteArray data = action.second.toByteArray();
        if (!_keepFileData)
            action.second = QVariant();
        if (first.isEmpty())
            throw Exception(0xce53f4d8_msg);
        // An existing file is not overwritten. The exception also voids the action, which keeps
        // undo from removing a file that this action did not create.
        if (FileSystem::exists(first))
            throw Exception(0x50462f81_msg, {fileSystemOperationNative(first)});
        FileSystem::writeFile_E(first, data);
        Logger::info(0xf2925182_msg, {fileSystemOperationNative(first)});
        break;
    }
    case DeleteFile:
        if (first.isEmpty())
            throw Exception(0xa3e4c330_msg);
        // Only a file: removing would take a whole folder tree that stands at the path now.
        if (!FileSystem::isFile(first))
            throw Exception(0x7b23a5ef_msg, {fileSystemOperationNative(first)});
        // Read before the removal, so a file that cannot be read raises the exception while it is
        // still on disk.
        if (_keepFileData)
            action.second = FileSystem::readFile_E(first);
        FileSystem::remove_E(first, nullptr);
        Logger::info(0x390dc5d8_msg, {fileSystemOperationNative(first)});
        break;
    case CopyFile:
    case MoveFile: {
        const bool copy = action.type == CopyFile;
        const QString second = action.second.toString();
        if (first.isEmpty() || second.isEmpty())
            throw Exception(copy ? 0xa24359ec_msg : 0xa69c091f_msg);
        if (copy) {
            FileSystem::copy_E(first, second, nullptr);
        } else {
            const QString target = fileSystemOperationTarget(first, second);
            try {
                FileSystem::move_E(first, second, nullptr);
            } catch (const Exception &) {
                // The exception voids the action, but apply_E carries done over, so followMoves
                // still picks the object that matches the disk.
                action.done = fileSystemOperationArrived(first, target);
                throw;
            }
            action.done = true;
        }
        Logger::info(copy ? 0xac3333df_msg : 0x648721ce_msg,
                     {fileSystemOperationNative(first), fileSystemOperationNative(second)});
        break;
    }
    case CreateFolder:
        if (first.isEmpty())
            throw Exception(0xcf99d42d_msg);
        if (FileSystem::isRoot(first))
            throw Exception(0x5305688d_msg, {fileSystemOperationNative(first)});
        if (FileSystem::exists(first))
            throw Exception(0xcd85d3e9_msg, {fileSystemOperationNative(first)});
        if (!FileSystem::exists(FileSystem::parentPath(first)))
            throw Exception(0xec6696c7_msg, {fileSystemOperationNative(first)});
        FileSystem::createDir_E(first);
        Logger::info(0x9d143d9d_msg, {fileSystemOperationNative(first)});
        break;
    case DeleteEmptyFolder:
        if (first.isEmpty())
            throw Exception(0x6899fb68_msg);
        if (FileSystem::isRoot(first))
            throw Exception(0x3bfca9f0_msg, {fileSystemOperationNative(first)});
        if (!FileSystem::exists(first))
            throw Exception(0x0ddc76c8_msg, {fileSystemOperationNative(first)});
        // The undo of this action can only bring back an empty folder, so contents would be lost
        // for good.
        if (!FileSystem::isEmptyDir(first))
            throw Exception(0xf0b77c41_msg, {fileSystemOperationNative(first)});
        FileSystem::remove_E(first, nullptr);
        Logger::info(0x56c52b47_msg, {fileSystemOperationNative(first)});
        break;
    default:
        // Voided, no action and unknown kinds.
        break;
    }
}

// Reverses one action, testing the disk afresh because files may have come or gone since apply.
// Voided actions reach the default branch and do nothing.
void FileSystemOperation::undoAction_E(Action &action)
{
    const QString first = action.first.toString();
    switch (action.type) {
    case CreateFile:
        if (first.isEmpty())
            throw Exception(0x1eba2e83_msg);
        // Only a file: a folder that took the file's place since is not ours to remove.
        if (!FileSystem::isFile(first))
            throw Exception(0x5e4797c2_msg, {fileSystemOperationNative(first)});
        FileSystem::remove_E(first, nullptr);
        Logger::info(0x88f2d6f4_msg, {fileSystemOperationNative(first)});
        break;
    case DeleteFile:
        if (first.isEmpty())
            throw Exception(0xbedfa096_msg);
        // Without saved bytes an "undo" could only leave an empty file in place of the old one.
        if (action.second.type() != QVariant::ByteArray)
            throw Exception(0x9a40a33b_msg, {fileSystemOperationNative(first)});
        if (FileSystem::exists(first))
            throw Exception(0x2b30faee_msg, {fileSystemOperationNative(first)});
        FileSystem::writeFile_E(first, action.second.toByteArray());
        Logger::info(0xa47b6272_msg, {fileSystemOperationNative(first)});
        break;
    case CopyFile:
    case MoveFile: {
        const bool copy = action.type == CopyFile;
        const QString second = action.second.toString();
        if (first.isEmpty() || second.isEmpty())
            throw Exception(copy ? 0xfe07cc51_msg : 0xa56f2610_msg);
        const QString target = fileSystemOperationTarget(first, second);
        if (copy) {
            FileSystem::remove_E(target, nullptr);
        } else {
            try {
                FileSystem::move_E(target, first, nullptr);
            } catch (const Exception &) {
                // Here arrival means back at the source. Unless the file is gone from the target
                // and present at its old path, it still counts as being at the destination.
                action.done = !fileSystemOperationArrived(target, first);
                throw;
            }
            action.done = false;
        }
        Logger::info(copy ? 0x0d44f43a_msg : 0x29db21f6_msg,
                     {fileSystemOperationNative(first), fileSystemOperationNative(target)});
        break;
    }
    case CreateFolder:
        if (first.isEmpty())
            throw Exception(0xac684ec5_msg);
        if (!FileSystem::exists(first))
            throw Exception(0xcf8f5419_msg, {fileSystemOperationNative(first)});
        if (!FileSystem::isEmptyDir(first))
            throw Exception(0x699fe92c_msg, {fileSystemOperationNative(first)});
        FileSystem::remove_E(first, nullptr);
        Logger::info(0xb75ba740_msg, {fileSystemOperationNative(first)});
        break;
    case DeleteEmptyFolder:
        if (first.isEmpty())
            throw Exception(0x30387438_msg);
        if (FileSystem::exists(first))
            throw Exception(0x20df6371_msg, {fileSystemOperationNative(first)});
        if (!FileSystem::exists(FileSystem::parentPath(first)))
            throw Exception(0xb547bf2f_msg, {fileSystemOperationNative(first)});
        FileSystem::createDir_E(first);
        Logger::info(0x63905bad_msg, {fileSystemOperationNative(first)});
        break;
    default:
        break;
    }
}

// Before the first apply done is false, so the source object counts. After a successful move
// atTarget replaces atSource in both lists, and the insertion, which runs next, adds atTarget.
// After an undo the swap goes the other way, so the undo of the removal brings back atSource.
void FileSystemOperation::followMoves()
{
    for (const FollowedMove &move : qAsConst(_followedMoves)) {
        AudioFile *present = move.action->done ? move.atTarget : move.atSource;
        AudioFile *away = move.action->done ? move.atSource : move.atTarget;
        if (_removal)
            _removal->setAudioFiles(fileSystemOperationFollowed(_removal->audioFiles(), away, present));
        if (_insertion)
            _insertion->setAudioFiles(fileSystemOperationFollowed(_insertion->audioFiles(), away, present));
    }
}

QSet<const AudioFile *> FileSystemOperation::referencedAudioFiles() const
{
    // Both objects of a followed move: either may be the one on the file's path after the next step.
    QSet<const AudioFile *> files;
    for (const FollowedMove &move : _followedMoves)
        files << move.atSource << move.atTarget;
    return files;
}

// Opens a question and waits for the answer on each call, so this is no cheap state query, for
// instance for enabling a menu entry.
bool FileSystemOperation::canUndo() const
{
    return confirm(0xbf717970_msg, 0xf30a387c_msg);
}

bool FileSystemOperation::canRedo() const
{
    return confirm(0xd2fff5ea_msg, 0xb83b34e4_msg);
}

bool FileSystemOperation::confirm(unsigned int textId, unsigned int unnamedId) const
{
    // The window that owns the queue (through a compound and the queue) is the main window.
    QWidget *window = nullptr;
    // Climbs the parent chain to the first widget and takes its top-level window, since the
    // objects in between need not be widgets.
    for (QObject *object = parent(); object && !window; object = object->parent()) {
        if (object->isWidgetType())
            window = static_cast<QWidget *>(object)->window();
    }
    if (!window)
        window = QApplication::activeWindow();
    const QString title = window ? window->windowTitle() : QGuiApplication::applicationDisplayName();
    const QString step = stepDescription();
    const QString name = step.isEmpty() ? UiString(unnamedId).toString(false) : step;
    const QString text = UiString(textId).arg(name).toString(true);
    return ModalUtil::question(window, title, textId, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}
