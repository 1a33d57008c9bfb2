#include "coreutil/SaveJournalParts.h"

#include "coreutil/FileCommit.h"
#include "coreutil/FileStream.h"
#include "coreutil/FileSystem.h"
#include "coreutil/JournalIndex.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

using namespace JournalFormat;

namespace {

#ifdef Q_OS_UNIX
// A journal this program wrote: a regular file, the running user's own, that nobody else may
// write. Another name made for it elsewhere (a backup by hard links) does not carry it out of its
// folder: a journal of more than one link runs only over a file of its own folder (SaveRecovery).
bool isOwnJournalFile(const struct stat &status)
{
    return S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}
#endif

} // namespace

SaveJournal::~SaveJournal()
{
#ifdef Q_OS_UNIX
    if (_handle >= 0 && _owned)
        ::close(_handle);
    if (_folderHandle >= 0)
        ::close(_folderHandle);
#endif
}

QString SaveJournal::stateFolder()
{
    // Every load and save asks, and QStandardPaths builds the path anew each time (the home folder
    // cleaned, the names appended). Kept with all that it is made of: the data and home folders of
    // the environment, the test mode and the application's names, any of which may change while
    // the process runs.
    struct Made
    {
        QByteArray dataHome;
        QByteArray home;
        QString organization;
        QString application;
        bool testMode = false;
        QString folder;
    };
    thread_local Made made;
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QByteArray home = qgetenv("HOME");
    const QString organization = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    const bool testMode = QStandardPaths::isTestModeEnabled();
    if (made.folder.isEmpty() || made.dataHome != dataHome || made.home != home || made.organization != organization
        || made.application != application || made.testMode != testMode) {
        made = {dataHome, home, organization, application, testMode,
                QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                    .filePath(QStringLiteral("journals"))};
    }
    return made.folder;
}

bool SaveJournal::makeStateFolder()
{
#ifdef Q_OS_UNIX
    const QString folder = stateFolder();
    if (!QDir().mkpath(folder))
        return false;
    // A symbolic link that the user put in its place (the folder kept on another disk) is followed,
    // here as by every look at the folder and by isStateFolder: what counts is the folder it leads
    // to, which must be the user's own.
    const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return false;
    // Its journals may name any file of the user: nobody else may put one there.
    struct stat status;
    bool own = ::fstat(handle, &status) == 0 && status.st_uid == ::geteuid();
    if (own && (status.st_mode & 07777) != 0700)
        own = ::fchmod(handle, 0700) == 0;
    ::close(handle);
    return own;
#else
    return false;
#endif
}

bool SaveJournal::isStateFolder(int folderHandle)
{
#ifdef Q_OS_UNIX
    struct stat folder, state;
    return ::fstat(folderHandle, &folder) == 0 && folder.st_uid == ::geteuid()
           && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0
           && ::stat(QFile::encodeName(stateFolder()).constData(), &state) == 0 && state.st_dev == folder.st_dev
           && state.st_ino == folder.st_ino;
#else
    Q_UNUSED(folderHandle)
    return false;
#endif
}

int SaveJournal::create_E(const QString &folder, const QString &targetPath, EditStream &edits, int fileHandle,
                          bool flushed)
{
    // Without the system calls a journal needs, describe fails (ENOSYS) before anything is made.
    if (const int failed = describe(targetPath, edits, fileHandle, flushed))
        return failed;
    int error = 0;
    _handle = FileCommit::createTemporary(folder.isEmpty() ? FileSystem::parentPath(_targetPath) : folder,
                                          FileSystem::fileName(_targetPath), &_path, &error,
                                          FileCommit::TemporaryKind::Journal);
    if (_handle < 0)
        return error;
    _owned = true;
    if (const int failed = write_E(edits, fileHandle))
        return failed;
    // A journal beside its file is found by the file's other names through the state folder.
    if (folder.isEmpty())
        _indexPath = JournalIndex::add(_path, _device, _inode, _flushed);
    return 0;
}

int SaveJournal::createIn_E(int handle, const QString &path, const QString &targetPath, EditStream &edits,
                            int fileHandle)
{
    if (const int failed = describe(targetPath, edits, fileHandle, false))
        return failed;
    _handle = handle;
    _path = path;
    _owned = false;
    return write_E(edits, fileHandle);
}

SaveJournal::Found SaveJournal::open(int folderHandle, const QString &journalPath)
{
#ifdef Q_OS_UNIX
    // Looked at before it is opened (opening a device or a pipe could block or take a terminal),
    // opened without following a link, and looked at again through the handle.
    const QByteArray name = QFile::encodeName(FileSystem::fileName(journalPath));
    struct stat named;
    if (::fstatat(folderHandle, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Found::Gone : Found::Held;
    _journalDevice = quint64(named.st_dev);
    _journalInode = quint64(named.st_ino);
    _journalModifiedTime = qint64(named.st_mtim.tv_sec) * 1000000000 + named.st_mtim.tv_nsec;
    if (!isOwnJournalFile(named))
        return Found::Foreign;
    const int handle = ::openat(folderHandle, name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0)
        return errno == ENOENT ? Found::Gone : Found::Held;
    // A save that runs holds its lock; a journal removed meanwhile shows as another file or none.
    struct stat own, again;
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0 || ::fstat(handle, &own) != 0 || own.st_ino != named.st_ino
        || own.st_dev != named.st_dev || ::fstatat(folderHandle, name.constData(), &again, AT_SYMLINK_NOFOLLOW) != 0
        || own.st_ino != again.st_ino || own.st_dev != again.st_dev) {
        ::close(handle);
        return Found::Held;
    }
    if (!isOwnJournalFile(own)) {
        ::close(handle);
        return Found::Foreign;
    }
    _journalLinks = quint64(own.st_nlink);
    // Only a name a save gives its journal, or one that stays takes.
    quint64 namedDevice = 0;
    quint64 namedInode = 0;
    const bool staying = JournalIndex::parseStaying(name.constData(), size_t(name.size()), &namedDevice, &namedInode);
    const QString fileName = QFile::decodeName(name);
    if (!staying && !FileCommit::isTemporaryName(fileName, FileCommit::TemporaryKind::Journal)
        && !FileCommit::isTemporaryName(fileName, FileCommit::TemporaryKind::KeptJournal)) {
        ::close(handle);
        return Found::NotJournal;
    }
    read(handle, own.st_size);
    // Its bytes: a journal's mark, or its place cleared. A journal that stays is a whole one of the
    // file its name holds.
    const bool marked = !_idle;
    if ((!marked && !_markCleared) || (staying && (!_complete || _device != namedDevice || _inode != namedInode))) {
        ::close(_handle);
        _handle = -1;
        _complete = false;
        return Found::NotJournal;
    }
    _path = journalPath;
    _owned = true;
    _inStateFolder = QDir::cleanPath(FileSystem::parentPath(journalPath)) == QDir::cleanPath(stateFolder());
    // Removed through the folder it was checked in, not by the text of its path.
    if (_folderHandle >= 0)
        ::close(_folderHandle);
    _folderHandle = ::fcntl(folderHandle, F_DUPFD_CLOEXEC, 0);
    return Found::Journal;
#else
    Q_UNUSED(folderHandle)
    Q_UNUSED(journalPath)
    return Found::Gone;
#endif
}

void SaveJournal::remove()
{
#ifdef Q_OS_UNIX
    if (_handle < 0)
        return;
    if (!_owned) {
        // A journal file that stays for the next save: without its mark it holds no plan.
        static const char cleared[markLength] = {};
        (void)FileStream::Device::writeDescriptor(_handle, 0, cleared, markLength);
        _handle = -1;
        return;
    }
    // A journal that a recovery opened may have an entry in the state folder (one made beside its
    // file by another process): it goes after the journal, and one left by a kill between the two
    // goes with the next look at the state folder.
    const bool opened = _folderHandle >= 0;
    // Only the journal itself goes: a name that leads to another file now (its folder swapped for
    // another, the name taken over) is left alone. Through the folder that open checked it in; a
    // journal this object made, by its path.
    struct stat own, named;
    const bool known = ::fstat(_handle, &own) == 0;
    bool unlinked = false;
    if (opened) {
        const QByteArray name = QFile::encodeName(FileSystem::fileName(_path));
        if (known && ::fstatat(_folderHandle, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
            && named.st_dev == own.st_dev && named.st_ino == own.st_ino)
            unlinked = ::unlinkat(_folderHandle, name.constData(), 0) == 0;
        ::close(_folderHandle);
        _folderHandle = -1;
    } else {
        const QByteArray path = QFile::encodeName(_path);
        if (known && ::lstat(path.constData(), &named) == 0 && named.st_dev == own.st_dev && named.st_ino == own.st_ino)
            unlinked = ::unlink(path.constData()) == 0;
    }
    // The journal is gone with its name; the close that frees its blocks (a wait for the disk on
    // some file systems, which a read finishing thousands of old journals would add up) need not
    // hold up this thread.
    if (unlinked && own.st_nlink == 1)
        FileCommit::closeUnlinked(_handle);
    else
        ::close(_handle);
    _handle = -1;
    // An entry leads to a journal beside its file: one in the state folder is found by the
    // listing of that folder, and costs no look for an entry (one left for a file kept in the
    // state folder itself goes with the next listing, which finds its journal gone).
    if (!_indexPath.isEmpty())
        ::unlink(QFile::encodeName(_indexPath).constData());
    else if (opened && _complete && hasChecks() && !_inStateFolder)
        JournalIndex::remove(_path, _device, _inode);
    _indexPath.clear();
#endif
}

QString SaveJournal::markStaying()
{
#ifdef Q_OS_LINUX
    if (_handle < 0 || _folderHandle < 0 || !_complete || !_owned)
        return _path;
    const QByteArray oldName = QFile::encodeName(FileSystem::fileName(_path));
    quint64 device = 0;
    quint64 inode = 0;
    if (JournalIndex::parseStaying(oldName.constData(), size_t(oldName.size()), &device, &inode))
        return _path;
    // Only the journal itself, in the folder open found it in, and never over another file.
    const QByteArray newName = JournalIndex::stayingName(_device, _inode, oldName);
    struct stat own, named;
    if (::fstat(_handle, &own) != 0
        || ::fstatat(_folderHandle, oldName.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0
        || own.st_dev != named.st_dev || own.st_ino != named.st_ino
        || ::renameat2(_folderHandle, oldName.constData(), _folderHandle, newName.constData(), RENAME_NOREPLACE) != 0)
        return _path;
    const QString oldPath = _path;
    _path = QDir(FileSystem::parentPath(_path)).filePath(QFile::decodeName(newName));
    // A journal beside its file may have an entry in the state folder.
    if (!_inStateFolder)
        JournalIndex::move(oldPath, _path, _device, _inode);
#endif
    return _path;
}
