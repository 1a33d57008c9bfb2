#include "coreutil/SaveRecovery.h"

#include "coreutil/Exception.h"
#include "coreutil/FileCommit.h"
#include "coreutil/FileStream.h"
#include "coreutil/FileSystem.h"
#include "coreutil/JournalIndex.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/SaveJournal.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QPair>
#include <QSet>

#include <atomic>
#include <cerrno>
#include <climits>
#include <limits>
#include <set>
#include <tuple>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Whether this process has not yet told the message about the journal file: a journal that is
// left alone is looked at again with its folder, and told about once. Known by its device, inode
// and modification time (a new journal may get the inode of a removed one); a journal that stays
// keeps them when it takes its name of its own.
bool firstTellOf(const SaveJournal &journal, quint32 message)
{
    using Key = std::tuple<quint64, quint64, qint64, quint32>;
    static QMutex mutex;
    static std::set<Key> told;
    QMutexLocker locker(&mutex);
    const Key key(journal.journalDevice(), journal.journalInode(), journal.journalModifiedTime(), message);
    return told.insert(key).second;
}

// The journals that stayed, by the device and inode of the file they name: a read or a save of that
// file by another path finishes them first, or a save is refused.
class StayingByFile
{
public:
    static StayingByFile &instance()
    {
        static StayingByFile journals;
        return journals;
    }

    void stays(quint64 device, quint64 inode, const QString &journalPath)
    {
        QMutexLocker locker(&_mutex);
        const QString &path = journalPath;
        // A listing notes the journals it knows by their names again and again.
        const auto known = _byPath.constFind(path);
        if (known != _byPath.constEnd() && known.value() == qMakePair(device, inode))
            return;
        removeLocked(path);
        _byFile.insert(qMakePair(device, inode), path);
        _byPath.insert(path, qMakePair(device, inode));
        _count.store(int(_byFile.size()), std::memory_order_release);
    }

    void settles(const QString &journalPath)
    {
        if (isEmpty())
            return;
        QMutexLocker locker(&_mutex);
        removeLocked(journalPath);
        _count.store(int(_byFile.size()), std::memory_order_release);
    }

    QStringList of(quint64 device, quint64 inode)
    {
        QMutexLocker locker(&_mutex);
        return _byFile.values(qMakePair(device, inode));
    }

    bool isEmpty() const { return _count.load(std::memory_order_acquire) == 0; }

private:
    void removeLocked(const QString &path)
    {
        const auto found = _byPath.find(path);
        if (found == _byPath.end())
            return;
        _byFile.remove(found.value(), path);
        _byPath.erase(found);
    }

    QMutex _mutex;
    QMultiHash<QPair<quint64, quint64>, QString> _byFile;
    QHash<QString, QPair<quint64, quint64>> _byPath;
    std::atomic<int> _count{0};
};

#ifdef Q_OS_LINUX

// A handle that closes itself.
class Handle
{
public:
    explicit Handle(int handle = -1) : _handle(handle) {}
    ~Handle()
    {
        if (_handle >= 0)
            ::close(_handle);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    void reset(int handle)
    {
        if (_handle >= 0)
            ::close(_handle);
        _handle = handle;
    }
    int get() const { return _handle; }

private:
    int _handle;
};

bool isSameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

qint64 nanosecondsOf(const struct timespec &time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// How the file a journal names stands now.
enum class Reach
{
    Reached,     // open, the file the journal names
    Gone,        // another file under the name, or none, in a folder that is there
    Replaced,    // a file of the journal's device and inode that is not its file: the inode was reused
    Unreachable, // its folder or file system is not there now, or it cannot be opened now
    Elsewhere,   // a file that the journal may not name
};

// Opens the folder of an absolute path from the root folder by folder, following no symbolic
// link (a journal names its file by the path without one): its handle, or -1 with errno set
// (EINVAL for a path that is not absolute and plain). *reached is the last folder on the way
// that could be opened.
int openParentFolder(const QByteArray &path, QByteArray *name, Handle *reached)
{
    const QList<QByteArray> parts = path.mid(1).split('/');
    for (const QByteArray &part : parts)
        if (!path.startsWith('/') || part.isEmpty() || part == "." || part == ".." || part.contains('\0')) {
            errno = EINVAL;
            return -1;
        }
    int folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; folder >= 0 && i + 1 < parts.size(); ++i) {
        const int next = ::openat(folder, parts.at(i).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        if (next < 0)
            reached->reset(folder);
        else
            ::close(folder);
        folder = next;
        errno = error;
    }
    *name = parts.last();
    return folder;
}

// Opens the file the journal names at targetPath for reading and writing: by the journal's own
// path, a file of the journal's own folder (any file, for a journal in the state folder); by
// another path (byOtherPath: a read or a save reached the file there), any file of the
// journal's device and inode. Either way it must be the journal's very file (SaveJournal::isItsFile).
// *folderOnDevice is a folder on the way on the file's device, where there is one.
Reach reachFile(const SaveJournal &journal, const QString &targetPath, int journalFolder, bool byOtherPath,
                Handle *file, Handle *folderOnDevice)
{
    const QByteArray path = QFile::encodeName(targetPath);
    QByteArray name;
    Handle reached;
    const Handle folder(openParentFolder(path, &name, &reached));
    if (folder.get() < 0)
        return errno == EINVAL ? Reach::Elsewhere : Reach::Unreachable;
    struct stat folderStatus, journalFolderStatus;
    if (::fstat(folder.get(), &folderStatus) != 0 || ::fstat(journalFolder, &journalFolderStatus) != 0)
        return Reach::Unreachable;
    const bool ownFolder = isSameFile(folderStatus, journalFolderStatus);
    if (!byOtherPath && !ownFolder && !SaveJournal::isStateFolder(journalFolder))
        return Reach::Elsewhere;
    // A folder on another file system than the file: the file's one is not mounted there now. A
    // journal in its own folder names a file of that folder, which tells whether it is the one.
    if (!ownFolder && quint64(folderStatus.st_dev) != journal.device())
        return Reach::Unreachable;
    folderOnDevice->reset(::fcntl(folder.get(), F_DUPFD_CLOEXEC, 0));
    struct stat named;
    if (::fstatat(folder.get(), name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Reach::Gone : Reach::Unreachable;
    if (!S_ISREG(named.st_mode) || quint64(named.st_dev) != journal.device() || quint64(named.st_ino) != journal.inode())
        return Reach::Gone;
    file->reset(::openat(folder.get(), name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file->get() < 0)
        return errno == ENOENT || errno == ELOOP ? Reach::Gone : Reach::Unreachable;
    struct stat opened;
    if (::fstat(file->get(), &opened) != 0)
        return Reach::Unreachable;
    if (!isSameFile(opened, named))
        return Reach::Gone;
    return journal.isItsFile(file->get()) ? Reach::Reached : Reach::Replaced;
}

// The journals that stayed at a try of this process by their own path, as their files were then:
// one that is still the same file is not opened again by a later listing of its folder (its file
// is found by its device and inode when it is read, StayingByFile).
struct Staying
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 modified = 0;
    qint64 changed = 0;
    qint64 size = 0;

    bool isFile(const struct stat &status) const
    {
        return std::tie(device, inode, modified, changed, size)
               == std::make_tuple(quint64(status.st_dev), quint64(status.st_ino), nanosecondsOf(status.st_mtim),
                                  nanosecondsOf(status.st_ctim), qint64(status.st_size));
    }
};

struct StayingJournals
{
    QMutex mutex;
    QHash<QString, Staying> journals;
};

StayingJournals &stayingJournals()
{
    static StayingJournals staying;
    return staying;
}

// Whether the journal at journalPath (in the open folder journalFolder) stayed at an earlier try
// and did not change since.
bool stillStays(int journalFolder, const QString &journalPath)
{
    StayingJournals &staying = stayingJournals();
    Staying known;
    {
        QMutexLocker locker(&staying.mutex);
        const auto it = staying.journals.constFind(journalPath);
        if (it == staying.journals.constEnd())
            return false;
        known = *it;
    }
    struct stat status;
    return ::fstatat(journalFolder, QFile::encodeName(FileSystem::fileName(journalPath)).constData(), &status,
                     AT_SYMLINK_NOFOLLOW)
               == 0
           && known.isFile(status);
}

// Notes the journal that stays as its file is now.
void noteStaying(int journalFolder, const SaveJournal &journal, const QString &journalPath)
{
    struct stat status;
    const bool noted = ::fstatat(journalFolder, QFile::encodeName(FileSystem::fileName(journalPath)).constData(),
                                 &status, AT_SYMLINK_NOFOLLOW)
                           == 0
                       && quint64(status.st_dev) == journal.journalDevice()
                       && quint64(status.st_ino) == journal.journalInode();
    StayingJournals &staying = stayingJournals();
    QMutexLocker locker(&staying.mutex);
    if (noted)
        staying.journals.insert(journalPath, {quint64(status.st_dev), quint64(status.st_ino),
                                              nanosecondsOf(status.st_mtim), nanosecondsOf(status.st_ctim),
                                              qint64(status.st_size)});
    else
        staying.journals.remove(journalPath);
}

void forgetStaying(const QString &journalPath)
{
    StayingJournals &staying = stayingJournals();
    QMutexLocker locker(&staying.mutex);
    staying.journals.remove(journalPath);
}

// Removes the journal that may not run over its file, and tells why.
SaveRecovery::Outcome dropJournal(SaveJournal &journal, quint32 message, const QString &journalName,
                                  const QString &target)
{
    journal.remove();
    Logger::warning(message, {journalName, target});
    return SaveRecovery::Outcome::Settled;
}

// Recovers from the journal at journalPath, reaching its file at reachedPath where that is given
// (a read or save of the file by another path), else at the path the journal names.
SaveRecovery::Outcome recoverFrom(SaveJournal &journal, int journalFolder, const QString &journalPath,
                                  const QString &reachedPath)
{
    using Outcome = SaveRecovery::Outcome;
    const QString journalName = QDir::toNativeSeparators(journalPath);
    switch (journal.open(journalFolder, journalPath)) {
    case SaveJournal::Found::Journal:
        break;
    case SaveJournal::Found::Gone:
        return Outcome::Settled;
    case SaveJournal::Found::Held:
        return Outcome::Held;
    case SaveJournal::Found::Foreign:
        if (firstTellOf(journal, 0x01b02634_msg))
            Logger::warning(0x01b02634_msg, {journalName});
        return Outcome::Refused;
    }
    if (journal.isRefused()) {
        // The user's own, but no plan of a save: nothing to finish with it.
        journal.remove();
        Logger::warning(0x391e3760_msg, {journalName});
        return Outcome::Settled;
    }
    if (!journal.isComplete()) {
        journal.remove();
        // A kept journal file of a program that ended holds nothing to tell.
        if (!journal.isIdle())
            Logger::info(0x9a278e00_msg, {journalName});
        return Outcome::Settled;
    }
    // A read that reached the file by the journal's own path takes it as its own.
    const bool byOtherPath = !reachedPath.isEmpty() && reachedPath != journal.targetPath();
    // A journal without the file's identity cannot tell its file from another that got its inode:
    // it runs only by its own path.
    if (byOtherPath && !journal.hasChecks())
        return Outcome::Stays;
    const QString targetPath = byOtherPath ? reachedPath : journal.targetPath();
    const QString target = QDir::toNativeSeparators(targetPath);
    Handle opened, folderOnDevice;
    switch (reachFile(journal, targetPath, journalFolder, byOtherPath, &opened, &folderOnDevice)) {
    case Reach::Reached:
        break;
    case Reach::Elsewhere:
        // Not over a file of another folder by its own path: its folder may have been renamed
        // and another made at its old name. It stays for a read of its very file.
        if (!byOtherPath && firstTellOf(journal, 0x01b02634_msg))
            Logger::warning(0x01b02634_msg, {journalName});
        return Outcome::Stays;
    case Reach::Replaced:
        // The journal's device and inode belong to a new file now: its own is gone for good.
        return dropJournal(journal, 0x3d7afd49_msg, journalName, target);
    case Reach::Gone:
        // A path that no longer leads to the file tells only that it went from there (renamed,
        // or another name left of it): the journal stays for a read of the file by its other
        // names, unless the file system proves it gone.
        if (!byOtherPath) {
            if (journal.fileProvenGone(folderOnDevice.get() >= 0 ? folderOnDevice.get() : journalFolder))
                return dropJournal(journal, 0x3d7afd49_msg, journalName, target);
            if (firstTellOf(journal, 0x718d80f1_msg))
                Logger::info(0x718d80f1_msg, {target, journalName});
        }
        return Outcome::Stays;
    case Reach::Unreachable:
        // A disk not mounted now, a folder not readable for the moment: the journal waits.
        if (firstTellOf(journal, 0x718d80f1_msg))
            Logger::info(0x718d80f1_msg, {target, journalName});
        return Outcome::Stays;
    }
    // A save of the file that runs (in another process, or another thread) holds its lock from
    // before it looks at the file to its end: the journal waits for a later look.
    if (FileCommit::lockFile(opened.get(), true, 0) == EAGAIN)
        return Outcome::Held;
    struct stat status;
    if (::fstat(opened.get(), &status) != 0 || !journal.fits(status.st_size))
        // Not a size the save could leave: another program has written the file since.
        return dropJournal(journal, 0x3d7afd49_msg, journalName, target);
    SaveJournal::Bytes bytes = SaveJournal::Bytes::Differs;
    try {
        bytes = journal.bytesOf(opened.get(), status.st_size);
    } catch (const Exception &) {
        // Logged when made: the file could not be read now.
        return Outcome::Stays;
    }
    // The file's bytes decide: granules that its own save cannot have left were written by
    // someone else after the save stopped, which the journal would overwrite. A journal of an
    // older version without the checks falls back on its stamp of the file's change time.
    if (bytes == SaveJournal::Bytes::Differs
        || (bytes == SaveJournal::Bytes::Unknown && journal.changedSince(nanosecondsOf(status.st_ctim))))
        return dropJournal(journal, 0x114e7b9a_msg, journalName, target);
    // The stream opens the checked file again by the path that reached it, and runs only on the
    // same file; messages name it by that path.
    FileStream file(targetPath);
    try {
        file.open_E(QIODevice::ReadWrite | QIODevice::ExistingOnly);
    } catch (const Exception &) {
        // Logged when made.
        return Outcome::Stays;
    }
    const int handle = static_cast<QFile *>(file.device())->handle();
    struct stat again;
    if (::fstat(handle, &again) != 0 || !isSameFile(again, status))
        return Outcome::Stays;
    try {
        journal.run_E(file, handle);
    } catch (const Exception &exception) {
        // The journal stays for the next read of its file; a run that failed before it changed
        // the file left it as it was, without the growth it had begun.
        if (firstTellOf(journal, 0xe9609a00_msg))
            Logger::error(0xe9609a00_msg, {target, journalName, exception.message()});
        return Outcome::Stays;
    }
    file.device()->close();
    journal.remove();
    Logger::info(0x713806c7_msg, {target, journalName});
    return Outcome::Settled;
}

#endif

} // namespace

namespace {

// Recovers from the journal at journalPath as recoverFrom does, and notes the outcome: the file
// that a complete journal which stays names, and, for a try by the journal's own path, the
// journal as it was then, so that a later listing of its folder does not open it again.
SaveRecovery::Outcome recoverAt(const QString &journalPath, const QString &reachedPath)
{
    using Outcome = SaveRecovery::Outcome;
#ifdef Q_OS_LINUX
    const Handle journalFolder(
        ::open(QFile::encodeName(FileSystem::parentPath(journalPath)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (journalFolder.get() < 0)
        return errno == ENOENT ? Outcome::Settled : Outcome::Stays;
    const bool ownPath = reachedPath.isEmpty();
    if (ownPath && stillStays(journalFolder.get(), journalPath))
        return Outcome::Stays;
    SaveJournal journal;
    const Outcome outcome = recoverFrom(journal, journalFolder.get(), journalPath, reachedPath);
    if (outcome == Outcome::Stays) {
        // Renamed so that the next listing, in this process or another one, knows it unopened;
        // where the folder takes no rename, this process remembers it.
        const QString stayingPath = journal.isComplete() && ownPath ? journal.markStaying() : journalPath;
        if (stayingPath != journalPath) {
            forgetStaying(journalPath);
            StayingByFile::instance().settles(journalPath);
        } else if (ownPath) {
            noteStaying(journalFolder.get(), journal, journalPath);
        }
        if (journal.isComplete())
            StayingByFile::instance().stays(journal.device(), journal.inode(), stayingPath);
    } else if (outcome != Outcome::Held) {
        forgetStaying(journalPath);
        StayingByFile::instance().settles(journalPath);
    }
    return outcome;
#else
    Q_UNUSED(journalPath)
    Q_UNUSED(reachedPath)
    return Outcome::Settled;
#endif
}

#ifdef Q_OS_UNIX
// The journals that stayed and name the open file (none without a look, at no cost: one fstat
// where any stays), and where asked and one does, the path it was opened at (through no symbolic
// link); none for a file whose path cannot be told.
QStringList stayingJournalsOf(int fileHandle, QString *path)
{
    StayingByFile &staying = StayingByFile::instance();
    struct stat status;
    if (staying.isEmpty() || ::fstat(fileHandle, &status) != 0)
        return {};
    QStringList journals = staying.of(quint64(status.st_dev), quint64(status.st_ino));
    if (journals.isEmpty() || !path)
        return journals;
    char resolved[PATH_MAX + 1];
    const ssize_t length =
        ::readlink(("/proc/self/fd/" + QByteArray::number(fileHandle)).constData(), resolved, sizeof resolved - 1);
    if (length <= 0 || resolved[0] != '/' || length >= PATH_MAX)
        return {};
    *path = QFile::decodeName(QByteArray(resolved, int(length)));
    return journals;
}
#endif

} // namespace

SaveRecovery::Outcome SaveRecovery::recover(const QString &journalPath)
{
    return recoverAt(journalPath, QString());
}

QStringList SaveRecovery::finishStayingOf(int fileHandle, bool *settled)
{
    if (settled)
        *settled = false;
#ifdef Q_OS_UNIX
    QString path;
    // A file whose path cannot be told is left to the journals' own paths.
    const QStringList journals = stayingJournalsOf(fileHandle, &path);
    QStringList left;
    for (const QString &journalPath : journals) {
        if (recoverAt(journalPath, path) != Outcome::Settled)
            left << journalPath;
        else if (settled)
            *settled = true;
    }
    return left;
#else
    Q_UNUSED(fileHandle)
    return {};
#endif
}

QStringList SaveRecovery::stayingOf(int fileHandle)
{
#ifdef Q_OS_UNIX
    // A journal that went meanwhile (removed by the user, finished by another process) waits for
    // nothing.
    QStringList journals = stayingJournalsOf(fileHandle, nullptr);
    for (auto it = journals.begin(); it != journals.end();) {
        struct stat status;
        if (::lstat(QFile::encodeName(*it).constData(), &status) != 0 && errno == ENOENT) {
            StayingByFile::instance().settles(*it);
            it = journals.erase(it);
        } else {
            ++it;
        }
    }
    return journals;
#else
    Q_UNUSED(fileHandle)
    return {};
#endif
}

void SaveRecovery::noteStayingJournal(const QString &journalPath, quint64 device, quint64 inode)
{
    StayingByFile::instance().stays(device, inode, journalPath);
}

void SaveRecovery::noteIndexEntry(const QString &entryPath, quint64 device, quint64 inode)
{
#ifdef Q_OS_UNIX
    // An entry is made once and never changed: one noted already needs no look again.
    static QMutex mutex;
    static QSet<QString> noted;
    {
        QMutexLocker locker(&mutex);
        if (noted.contains(entryPath))
            return;
    }
    const QString journalPath = JournalIndex::journalOf(entryPath);
    struct stat status;
    if (!journalPath.isEmpty() && ::lstat(QFile::encodeName(journalPath).constData(), &status) == 0) {
        StayingByFile::instance().stays(device, inode, journalPath);
        QMutexLocker locker(&mutex);
        noted.insert(entryPath);
        return;
    }
    // The journal it leads to went (its save ended, or was finished): the entry goes too.
    if (journalPath.isEmpty() || errno == ENOENT)
        ::unlink(QFile::encodeName(entryPath).constData());
#else
    Q_UNUSED(entryPath)
    Q_UNUSED(device)
    Q_UNUSED(inode)
#endif
}

void SaveRecovery::finishStateFolder()
{
    // An older folder may be readable for others: made the user's alone first.
    if (SaveJournal::makeStateFolder())
        FileCommit::removeLeftovers(SaveJournal::stateFolder());
}
