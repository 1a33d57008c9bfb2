#include "app/dialogs/LibraryRelocationThread.h"

#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/StringUtil.h"
#include "coreutil/UiString.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <functional>

namespace {

std::atomic<LibraryRelocationThread::ListingHook> listingHook{nullptr};

} // namespace

LibraryRelocationThread::LibraryRelocationThread(const QString &oldRootPath, const QString &newRootPath,
                                                 QObject *parent)
    : ProgressThread(parent),
      _oldRootPath(FileSystem::pathWithTrailingSlash(FileSystem::cleanPath(oldRootPath))),
      _newRootPath(FileSystem::pathWithTrailingSlash(FileSystem::cleanPath(newRootPath))),
      _wholeFolder(movesWholeFolder(oldRootPath, newRootPath, FileSystem::caseSensitivity()))
{
    // The whole-folder move is one rename or one copy: stopping it part way would leave the
    // library under a temporary name.
    if (_wholeFolder)
        progressObject()->setCanBeCanceled(false);
}

LibraryRelocationThread::LibraryRelocationThread(const QString &oldRootPath, const QString &newRootPath,
                                                 const Listing &listing, QObject *parent)
    : LibraryRelocationThread(oldRootPath, newRootPath, parent)
{
    _listing = listing;
    _listed = true;
}

bool LibraryRelocationThread::movesWholeFolder(const QString &oldRootPath, const QString &newRootPath,
                                               Qt::CaseSensitivity caseSensitivity)
{
    // Cleaned first, so that "~" and ".." cannot hide where the new root lies; the trailing
    // slashes keep "/M/Library" from counting as inside "/M/Lib".
    return FileSystem::pathWithTrailingSlash(FileSystem::cleanPath(newRootPath))
        .startsWith(FileSystem::pathWithTrailingSlash(FileSystem::cleanPath(oldRootPath)), caseSensitivity);
}

LibraryRelocationThread::Listing LibraryRelocationThread::listing_E(const QString &rootPath, ProgressObject *progress)
{
    // Folder by folder, parents first. Real folders only are entered: a link to a folder, like a
    // link that leads nowhere, moves as the link, never with what it leads to.
    Listing listing;
    const QString root = FileSystem::pathWithTrailingSlash(FileSystem::cleanPath(rootPath));
    for (int i = -1; i < listing.folders.size(); ++i) {
        if (progress && progress->isCanceled())
            break;
        const QString folder = i < 0 ? QString() : listing.folders.at(i);
        const QStringList entries =
            FileSystem::entryList_E(root + folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                    QDir::NoSort, false, false, nullptr);
        for (const QString &entry : entries) {
            const QString path = FileSystem::joinPath(folder, entry);
            const QFileInfo info(root + path);
            (info.isDir() && !info.isSymLink() ? listing.folders : listing.files).append(path);
        }
        if (progress)
            progress->setTextArgs({QDir::toNativeSeparators(FileSystem::cleanPath(root + folder)), listing.files.size()});
        if (const ListingHook hook = listingHook.load())
            hook(root + folder, progress);
    }
    return listing;
}

void LibraryRelocationThread::setListingHook(ListingHook hook)
{
    listingHook.store(hook);
}

unsigned int LibraryRelocationThread::resultId(int fileCount)
{
    return UiString::countedId(fileCount, 0xde03be7d_msg, 0x1c1652ca_msg);
}

void LibraryRelocationThread::run()
{
    auto *steps = new LinearProgressObject();
    progressObject()->addChildProgress(steps, 1.0, true);
    progressObject()->setText(UiString(0xa799c33c_msg).toString(true));
    bool complete = false;
    try {
        // A folder that cannot be listed ends the run before anything moves, so that no file
        // stays behind.
        if (!_listed) {
            _listing = listing_E(_oldRootPath, nullptr);
            _listed = true;
        }
        if (_wholeFolder) {
            moveWholeFolder_E();
            complete = true;
        } else {
            complete = moveEntries_E(steps);
        }
    } catch (const Exception &) {
        // The exception has logged itself.
    }
    if (complete) {
        // The files that moved: for a whole folder those listed, whatever came or went since.
        const int fileCount = _listing.files.size();
        // What moved where, for the program log and the page that shows it.
        const QString oldRoot = QDir::toNativeSeparators(FileSystem::cleanPath(_oldRootPath));
        const QString newRoot = QDir::toNativeSeparators(FileSystem::cleanPath(_newRootPath));
        Logger::info(resultId(fileCount), {fileCount, oldRoot, newRoot});
        // What came below the old root after the listing is still there when the entries moved
        // one by one, outside the library unless the old root lies inside the new one: the user
        // is told where to find it.
        if (!_wholeFolder && FileSystem::exists(_oldRootPath)
            && !movesWholeFolder(_newRootPath, _oldRootPath, FileSystem::caseSensitivity()))
            Logger::warning(0xbd645d22_msg, {oldRoot, newRoot});
        progressObject()->finish();
        return;
    }
    // A canceled progress tells the page the run did not complete.
    progressObject()->setCanBeCanceled(true);
    progressObject()->cancel();
}

void LibraryRelocationThread::moveWholeFolder_E()
{
    const QString oldRoot = FileSystem::cleanPath(_oldRootPath);
    const QString newRoot = FileSystem::cleanPath(_newRootPath);
    const QString parent = FileSystem::parentPath(oldRoot);
    QString name;
    do
        name = StringUtil::indexString(QUuid::createUuid().toString());
    while (FileSystem::exists(FileSystem::joinPath(parent, name)));
    FileSystem::rename_E(oldRoot, name);
    const QString renamed = FileSystem::joinPath(parent, name);
    try {
        // The new root's parent lay inside the renamed folder: it is made anew.
        FileSystem::createDir_E(FileSystem::parentPath(newRoot));
        FileSystem::move_E(renamed, newRoot, nullptr);
    } catch (const Exception &) {
        restoreOldFolder(renamed);
        throw;
    }
    _relocated = true;
}

void LibraryRelocationThread::restoreOldFolder(const QString &renamedPath) const
{
    const QString oldRoot = FileSystem::cleanPath(_oldRootPath);
    try {
        // The folders made on the way to the new root stand where the old root was; they hold
        // no file. Anything else there stays, and the rename below then fails and says where the
        // library is.
        if (FileSystem::isDir(oldRoot)
            && FileSystem::entryList_E(oldRoot, QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort, true, false,
                                       nullptr)
                   .isEmpty())
            FileSystem::remove_E(oldRoot, nullptr);
        FileSystem::rename_E(renamedPath, FileSystem::fileName(oldRoot));
    } catch (const Exception &) {
        // Logged with both paths by the exception itself.
    }
}

bool LibraryRelocationThread::moveEntries_E(LinearProgressObject *steps)
{
    QStringList &folders = _listing.folders;
    QStringList &files = _listing.files;
    for (const QString &file : qAsConst(files)) {
        // A link that leads nowhere is in the way too.
        const QFileInfo target(_newRootPath + file);
        if (target.exists() || target.isSymLink())
            throw Exception(0x04dd65d5_msg);
    }

    // The folders this run makes, parents first: the new root with its missing parents, then
    // those below it.
    QStringList created;
    for (QString path = FileSystem::cleanPath(_newRootPath); !FileSystem::exists(path);
         path = FileSystem::parentPath(path))
        created.prepend(path);
    int moved = 0;
    try {
        FileSystem::createDir_E(_newRootPath);
        for (const QString &folder : qAsConst(folders)) {
            if (!FileSystem::exists(_newRootPath + folder)) {
                FileSystem::createDir_E(_newRootPath + folder);
                created.append(_newRootPath + folder);
            }
        }
        steps->setTargetValue(folders.size() + files.size());
        while (moved < files.size() && !progressObject()->isCanceled()) {
            // A file removed since it was listed has nothing left to move; it leaves the count,
            // so that the result names the files that moved.
            const QFileInfo source(_oldRootPath + files.at(moved));
            if (source.exists() || source.isSymLink()) {
                FileSystem::move_E(_oldRootPath + files.at(moved), _newRootPath + files.at(moved), nullptr);
                ++moved;
            } else {
                files.removeAt(moved);
            }
            steps->increaseCurrentValue(1);
        }
    } catch (const Exception &) {
        // Logged when made; the files moved so far go back below.
    }
    if (moved < files.size()) {
        moveBack(files, moved, created, progressObject()->isCanceled());
        return false;
    }
    _relocated = true;

    // Descending order puts every subfolder before its parent.
    std::sort(folders.begin(), folders.end(), std::greater<QString>());
    for (const QString &folder : qAsConst(folders)) {
        if (FileSystem::isEmptyDir(_oldRootPath + folder))
            FileSystem::remove_E(_oldRootPath + folder, nullptr);
        steps->increaseCurrentValue(1);
    }
    if (FileSystem::isEmptyDir(_oldRootPath))
        FileSystem::remove_E(_oldRootPath, nullptr);
    return true;
}

void LibraryRelocationThread::moveBack(const QStringList &files, int moved, const QStringList &createdFolders,
                                       bool canceled)
{
    // With the same care as on the way there, and never over a file that took a place meanwhile.
    int stranded = 0;
    for (int i = moved - 1; i >= 0; --i) {
        try {
            FileSystem::move_E(_newRootPath + files.at(i), _oldRootPath + files.at(i), nullptr);
        } catch (const Exception &) {
            ++stranded;
        }
    }
    for (auto it = createdFolders.crbegin(); it != createdFolders.crend(); ++it) {
        if (FileSystem::isEmptyDir(*it))
            QDir().rmdir(*it);
    }
    const QString oldRoot = QDir::toNativeSeparators(FileSystem::cleanPath(_oldRootPath));
    if (stranded == 0) {
        // A failure before the first file has said all there is to say.
        if (moved > 0 || canceled)
            Logger::warning(canceled ? UiString::countedId(moved, 0xb2584b46_msg, 0x8b9ce98e_msg)
                                     : UiString::countedId(moved, 0x7f50660f_msg, 0x655ec318_msg),
                            {moved, files.size(), oldRoot});
        return;
    }
    const QString newRoot = QDir::toNativeSeparators(FileSystem::cleanPath(_newRootPath));
    const int left = files.size() - stranded;
    _relocated = stranded > left;
    // Each of the two counts takes its own form.
    const unsigned int id = UiString::countedId(left, UiString::countedId(stranded, 0x4f800f33_msg, 0xae5f08f1_msg),
                                                UiString::countedId(stranded, 0xa46b2245_msg, 0x0e46ac2e_msg));
    Logger::error(id, {left, oldRoot, stranded, newRoot, _relocated ? newRoot : oldRoot});
}
