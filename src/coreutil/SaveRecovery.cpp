#include "coreutil/SaveRecovery.h"

#include "coreutil/Exception.h"
#include "coreutil/FileCommit.h"
#include "coreutil/FileStream.h"
#include "coreutil/FileSystem.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/SaveJournal.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QPair>

#include <atomic>
#include <cerrno>
#include <climits>
#include <limits>
#include <set>
#include <tuple>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace {

// Whether this process has not yet told the message about the journal file: a journal that is
// left alone is looked at again with its folder, and told about once. Known by its device, inode
// and change time: a new file may get the inode of a removed one.
bool firstTellOf(const SaveJournal &journal, quint32 message)
{
    using Key = std::tuple<quint64, quint64, qint64, quint32>;
    static QMutex mutex;
    static std::set<Key> told;
    QMutexLocker locker(&mutex);
    const Key key(journal.journalDevice(), journal.journalInode(), journal.journalChangeTime(), message);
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
        const QString path = QDir::cleanPath(journalPath);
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
        removeLocked(QDir::cleanPath(journalPath));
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

SaveRecovery::Wait waitOf(const QByteArray &path, const struct stat &status)
{
    SaveRecovery::Wait wait;
    wait.path = path;
    wait.device = quint64(status.st_dev);
    wait.inode = quint64(status.st_ino);
    wait.modified = nanosecondsOf(status.st_mtim);
    wait.changed = nanosecondsOf(status.st_ctim);
    wait.size = qint64(status.st_size);
    wait.mode = quint32(status.st_mode);
    wait.owner = quint32(status.st_uid);
    wait.group = quint32(status.st_gid);
    return wait;
}

auto waitStampOf(const SaveRecovery::Wait &wait)
{
    return std::tie(wait.device, wait.inode, wait.modified, wait.changed, wait.size, wait.mode, wait.owner,
                    wait.group);
}

// The room on a disk that a write of the running user may take.
qint64 freeRoom(const struct statvfs &disk)
{
    const auto blocks = ::geteuid() == 0 ? disk.f_bfree : disk.f_bavail;
    if (disk.f_frsize > 0 && blocks > quint64(std::numeric_limits<qint64>::max()) / disk.f_frsize)
        return std::numeric_limits<qint64>::max();
    return qint64(blocks * disk.f_frsize);
}

// What a journal whose file cannot be reached waits for: the folder or file at path (open as
// handle), where its times tell every later change (it changed before the present tick of the
// clock, on a file system that stamps changes finely); else nothing that tells a change.
SaveRecovery::Wait waitForChangeOf(const QByteArray &path, int handle, qint64 now)
{
    struct stat status;
    if (handle < 0 || ::fstat(handle, &status) != 0 || nanosecondsOf(status.st_mtim) >= now
        || !FileStream::Device::stampsChangesFinely(handle, QByteArray()))
        return {};
    return waitOf(path, status);
}

// How the file a journal names stands now.
enum class Reach
{
    Reached,     // open, the file the journal names
    Gone,        // another file under the name, or none, in a folder that is there
    Unreachable, // its folder or file system is not there now, or it cannot be opened now
    Elsewhere,   // a file that the journal may not name
};

// Opens the folder of an absolute path from the root folder by folder, following no symbolic
// link (a journal names its file by the path without one): its handle, or -1 with errno set
// (EINVAL for a path that is not absolute and plain). Where a folder on the way cannot be opened,
// *reached is the last one that could and *reachedPath its path.
int openParentFolder(const QByteArray &path, QByteArray *name, Handle *reached, QByteArray *reachedPath)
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
        if (next < 0) {
            reached->reset(folder);
            *reachedPath = '/' + parts.mid(0, i).join('/');
        } else {
            ::close(folder);
        }
        folder = next;
        errno = error;
    }
    *name = parts.last();
    return folder;
}

// Opens the file the journal names at targetPath (its own, or another that reaches the file), which lies
// in the open folder of the journal (any file, for a journal in the state folder), for reading and
// writing. Where it is unreachable, *wait is what it waits for.
Reach reachFile(const SaveJournal &journal, const QString &targetPath, int journalFolder, Handle *file,
                SaveRecovery::Wait *wait)
{
    const qint64 now = FileStream::Device::fileClockNow();
    const QByteArray path = QFile::encodeName(targetPath);
    QByteArray name, reachedPath;
    Handle reached;
    const Handle folder(openParentFolder(path, &name, &reached, &reachedPath));
    if (folder.get() < 0) {
        if (errno == EINVAL)
            return Reach::Elsewhere;
        *wait = waitForChangeOf(reachedPath, reached.get(), now);
        return Reach::Unreachable;
    }
    struct stat folderStatus, journalFolderStatus;
    if (::fstat(folder.get(), &folderStatus) != 0 || ::fstat(journalFolder, &journalFolderStatus) != 0)
        return Reach::Unreachable;
    const bool ownFolder = isSameFile(folderStatus, journalFolderStatus);
    if (!ownFolder && !SaveJournal::isStateFolder(journalFolder))
        return Reach::Elsewhere;
    // A folder on another file system than the file: the file's one is not mounted there now. A
    // journal in its own folder names a file of that folder, which tells whether it is the one.
    const QByteArray folderPath = path.left(path.size() - name.size() - 1);
    if (!ownFolder && quint64(folderStatus.st_dev) != journal.device()) {
        *wait = waitForChangeOf(folderPath.isEmpty() ? QByteArray("/") : folderPath, folder.get(), now);
        return Reach::Unreachable;
    }
    struct stat named;
    if (::fstatat(folder.get(), name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return Reach::Gone;
        *wait = waitForChangeOf(folderPath.isEmpty() ? QByteArray("/") : folderPath, folder.get(), now);
        return Reach::Unreachable;
    }
    if (!S_ISREG(named.st_mode) || quint64(named.st_dev) != journal.device() || quint64(named.st_ino) != journal.inode())
        return Reach::Gone;
    file->reset(::openat(folder.get(), name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file->get() < 0)
        return errno == ENOENT || errno == ELOOP ? Reach::Gone : Reach::Unreachable;
    struct stat opened;
    if (::fstat(file->get(), &opened) != 0)
        return Reach::Unreachable;
    return isSameFile(opened, named) ? Reach::Reached : Reach::Gone;
}

// The journals that stayed at a try of this process, by path: the journal file as it was after
// that try, and what it waits for.
struct Staying
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 modified = 0;
    qint64 changed = 0;
    qint64 size = 0;
    SaveRecovery::Wait wait;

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
// and neither it nor what it waits for changed since: *wait is what it waits for then.
bool stillWaits(int journalFolder, const QString &journalPath, SaveRecovery::Wait *wait)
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
    if (::fstatat(journalFolder, QFile::encodeName(FileSystem::fileName(journalPath)).constData(), &status,
                  AT_SYMLINK_NOFOLLOW)
            != 0
        || !known.isFile(status) || !known.wait.holds())
        return false;
    *wait = known.wait;
    return true;
}

// Notes what the journal that stays waits for, where that tells its changes, or forgets it.
void noteStaying(int journalFolder, const SaveJournal &journal, const QString &journalPath,
                 const SaveRecovery::Wait &wait)
{
    struct stat status;
    const bool noted = wait.isSet()
                       && ::fstatat(journalFolder, QFile::encodeName(FileSystem::fileName(journalPath)).constData(),
                                    &status, AT_SYMLINK_NOFOLLOW)
                              == 0
                       && quint64(status.st_dev) == journal.journalDevice()
                       && quint64(status.st_ino) == journal.journalInode();
    StayingJournals &staying = stayingJournals();
    QMutexLocker locker(&staying.mutex);
    if (noted)
        staying.journals.insert(journalPath, {quint64(status.st_dev), quint64(status.st_ino),
                                              nanosecondsOf(status.st_mtim), nanosecondsOf(status.st_ctim),
                                              qint64(status.st_size), wait});
    else
        staying.journals.remove(journalPath);
}

void forgetStaying(const QString &journalPath)
{
    StayingJournals &staying = stayingJournals();
    QMutexLocker locker(&staying.mutex);
    staying.journals.remove(journalPath);
}

// What a journal whose run failed waits for: its file changed, or, where the disk had no room
// for the growth the run needed, that room.
SaveRecovery::Wait waitAfterFailedRun(const SaveJournal &journal, int fileHandle, qint64 sizeBefore)
{
    struct stat status;
    if (::fstat(fileHandle, &status) != 0)
        return {};
    SaveRecovery::Wait wait = waitOf(QFile::encodeName(journal.targetPath()), status);
    const qint64 growth = journal.newSize() - sizeBefore;
    struct statvfs disk;
    if (growth > 0 && ::fstatvfs(fileHandle, &disk) == 0 && freeRoom(disk) < growth)
        wait.room = growth;
    return wait;
}

// Recovers from the journal at journalPath, reaching its file at reachedPath where that is given
// (a read or save of the file by another path), else at the path the journal names.
SaveRecovery::Outcome recoverFrom(SaveJournal &journal, int journalFolder, const QString &journalPath,
                                  const QString &reachedPath, SaveRecovery::Wait *wait)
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
    const QString targetPath = reachedPath.isEmpty() ? journal.targetPath() : reachedPath;
    const QString target = QDir::toNativeSeparators(targetPath);
    Handle opened;
    switch (reachFile(journal, targetPath, journalFolder, &opened, wait)) {
    case Reach::Reached:
        break;
    case Reach::Elsewhere:
        // Not over the file by that path (another folder than the journal's): by its own it may be.
        if (!reachedPath.isEmpty())
            return Outcome::Stays;
        if (firstTellOf(journal, 0x01b02634_msg))
            Logger::warning(0x01b02634_msg, {journalName});
        return Outcome::Refused;
    case Reach::Unreachable:
        // A disk not mounted now, a folder not readable for the moment: the journal waits.
        if (firstTellOf(journal, 0x718d80f1_msg))
            Logger::info(0x718d80f1_msg, {target, journalName});
        if (reachedPath.isEmpty())
            noteStaying(journalFolder, journal, journalPath, *wait);
        return Outcome::Stays;
    case Reach::Gone:
        // Another path than the journal's own tells nothing about the file the journal names.
        if (!reachedPath.isEmpty())
            return Outcome::Stays;
        journal.remove();
        Logger::warning(0x3d7afd49_msg, {journalName, target});
        return Outcome::Settled;
    }
    struct stat status;
    if (::fstat(opened.get(), &status) != 0 || !journal.fits(status.st_size)) {
        // Not a size the save could leave: another program has written the file since.
        journal.remove();
        Logger::warning(0x3d7afd49_msg, {journalName, target});
        return Outcome::Settled;
    }
    if (journal.changedSince(qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec)) {
        // Written after the save stopped (a later save by another path, another program): the
        // journal's plan no longer describes the file, and running it would undo that change.
        journal.remove();
        Logger::warning(0x114e7b9a_msg, {journalName, target});
        return Outcome::Settled;
    }
    // The stream opens the very file that was checked, through its handle.
    FileStream file(QStringLiteral("/proc/self/fd/%1").arg(opened.get()));
    try {
        file.open_E(QIODevice::ReadWrite | QIODevice::ExistingOnly);
    } catch (const Exception &) {
        // Logged when made.
        return Outcome::Stays;
    }
    const int handle = static_cast<QFile *>(file.device())->handle();
    if (!journal.names(handle))
        return Outcome::Stays;
    try {
        journal.run_E(file, handle);
    } catch (const Exception &exception) {
        // The journal stays for a try once its file or the room on its disk changed; a run that
        // failed before it changed the file left it as it was, without the growth it had begun.
        if (firstTellOf(journal, 0xe9609a00_msg))
            Logger::error(0xe9609a00_msg, {target, journalName, exception.message()});
        if (reachedPath.isEmpty()) {
            *wait = waitAfterFailedRun(journal, handle, status.st_size);
            noteStaying(journalFolder, journal, journalPath, *wait);
        }
        return Outcome::Stays;
    }
    file.device()->close();
    journal.remove();
    Logger::info(0x713806c7_msg, {target, journalName});
    return Outcome::Settled;
}

#endif

} // namespace

bool SaveRecovery::Wait::holds() const
{
#ifdef Q_OS_LINUX
    struct stat status;
    if (path.isEmpty() || ::stat(path.constData(), &status) != 0
        || waitStampOf(waitOf(path, status)) != waitStampOf(*this))
        return false;
    struct statvfs disk;
    return room <= 0 || ::statvfs(path.constData(), &disk) != 0 || freeRoom(disk) < room;
#else
    return false;
#endif
}

bool SaveRecovery::Wait::operator<(const Wait &other) const
{
    return std::tie(path, device, inode, modified, changed, size, mode, owner, group, room)
           < std::tie(other.path, other.device, other.inode, other.modified, other.changed, other.size, other.mode,
                      other.owner, other.group, other.room);
}

namespace {

// Recovers from the journal at journalPath as recoverFrom does, and notes the outcome: for a look by
// the journal's own path (reachedPath empty) what a journal that stays waits for, and for every look
// the file that a complete journal which stays names.
SaveRecovery::Outcome recoverAt(const QString &journalPath, const QString &reachedPath, SaveRecovery::Wait *wait)
{
    using Outcome = SaveRecovery::Outcome;
    *wait = SaveRecovery::Wait();
#ifdef Q_OS_LINUX
    const Handle journalFolder(
        ::open(QFile::encodeName(FileSystem::parentPath(journalPath)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (journalFolder.get() < 0)
        return errno == ENOENT ? Outcome::Settled : Outcome::Stays;
    // A journal that stayed is not opened again until it or what it waits for changed; a look by
    // another path than its own waits for nothing of that.
    const bool ownPath = reachedPath.isEmpty();
    if (ownPath && stillWaits(journalFolder.get(), journalPath, wait))
        return Outcome::Stays;
    SaveJournal journal;
    const Outcome outcome = recoverFrom(journal, journalFolder.get(), journalPath, reachedPath, wait);
    if (ownPath ? outcome != Outcome::Stays || !wait->isSet() : outcome == Outcome::Settled)
        forgetStaying(journalPath);
    // A journal that could not be opened or read stays as it was noted; a held one too.
    if (outcome == Outcome::Stays) {
        if (journal.isComplete())
            StayingByFile::instance().stays(journal.device(), journal.inode(), journalPath);
    } else if (outcome != Outcome::Held) {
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
// The device and inode of the open file, and the path it was opened at (through no symbolic link).
bool identify(int fileHandle, quint64 *device, quint64 *inode, QString *path)
{
    struct stat status;
    if (::fstat(fileHandle, &status) != 0)
        return false;
    *device = quint64(status.st_dev);
    *inode = quint64(status.st_ino);
    if (!path)
        return true;
    char resolved[PATH_MAX + 1];
    const ssize_t length =
        ::readlink(("/proc/self/fd/" + QByteArray::number(fileHandle)).constData(), resolved, sizeof resolved - 1);
    if (length <= 0 || resolved[0] != '/' || length >= PATH_MAX)
        return false;
    *path = QFile::decodeName(QByteArray(resolved, int(length)));
    return true;
}

// The journals that stayed and name the open file (none without a look, at no cost), and where
// asked the path it was opened at: none for a file whose path cannot be told.
QStringList stayingJournalsOf(int fileHandle, QString *path)
{
    StayingByFile &staying = StayingByFile::instance();
    quint64 device = 0;
    quint64 inode = 0;
    if (staying.isEmpty() || !identify(fileHandle, &device, &inode, path))
        return {};
    return staying.of(device, inode);
}
#endif

} // namespace

SaveRecovery::Outcome SaveRecovery::recover(const QString &journalPath, Wait *wait)
{
    Wait waits;
    return recoverAt(journalPath, QString(), wait ? wait : &waits);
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
        Wait wait;
        if (recoverAt(journalPath, path, &wait) != Outcome::Settled)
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

void SaveRecovery::finishStateFolder()
{
    // An older folder may be readable for others: made the user's alone first.
    if (SaveJournal::makeStateFolder())
        FileCommit::removeLeftovers(SaveJournal::stateFolder());
}
