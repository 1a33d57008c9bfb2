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

#include <cerrno>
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

// Opens the file the journal names, which lies in the open folder of the journal (any file, for a
// journal in the state folder), for reading and writing. Where it is unreachable, *wait is what
// it waits for.
Reach reachFile(const SaveJournal &journal, int journalFolder, Handle *file, SaveRecovery::Wait *wait)
{
    const qint64 now = FileStream::Device::fileClockNow();
    const QByteArray path = QFile::encodeName(journal.targetPath());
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

SaveRecovery::Outcome recoverFrom(int journalFolder, const QString &journalPath, SaveRecovery::Wait *wait)
{
    using Outcome = SaveRecovery::Outcome;
    const QString journalName = QDir::toNativeSeparators(journalPath);
    SaveJournal journal;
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
    const QString target = QDir::toNativeSeparators(journal.targetPath());
    Handle opened;
    switch (reachFile(journal, journalFolder, &opened, wait)) {
    case Reach::Reached:
        break;
    case Reach::Elsewhere:
        if (firstTellOf(journal, 0x01b02634_msg))
            Logger::warning(0x01b02634_msg, {journalName});
        return Outcome::Refused;
    case Reach::Unreachable:
        // A disk not mounted now, a folder not readable for the moment: the journal waits.
        if (firstTellOf(journal, 0x718d80f1_msg))
            Logger::info(0x718d80f1_msg, {target, journalName});
        noteStaying(journalFolder, journal, journalPath, *wait);
        return Outcome::Stays;
    case Reach::Gone:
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
        *wait = waitAfterFailedRun(journal, handle, status.st_size);
        noteStaying(journalFolder, journal, journalPath, *wait);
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

SaveRecovery::Outcome SaveRecovery::recover(const QString &journalPath, Wait *wait)
{
    Wait waits;
    if (!wait)
        wait = &waits;
    *wait = Wait();
#ifdef Q_OS_LINUX
    const Handle journalFolder(
        ::open(QFile::encodeName(FileSystem::parentPath(journalPath)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (journalFolder.get() < 0)
        return errno == ENOENT ? Outcome::Settled : Outcome::Stays;
    // A journal that stayed is not opened again until it or what it waits for changed.
    if (stillWaits(journalFolder.get(), journalPath, wait))
        return Outcome::Stays;
    const Outcome outcome = recoverFrom(journalFolder.get(), journalPath, wait);
    if (outcome != Outcome::Stays || !wait->isSet())
        forgetStaying(journalPath);
    return outcome;
#else
    Q_UNUSED(journalPath)
    return Outcome::Settled;
#endif
}

void SaveRecovery::finishStateFolder()
{
    // An older folder may be readable for others: made the user's alone first.
    if (SaveJournal::makeStateFolder())
        FileCommit::removeLeftovers(SaveJournal::stateFolder());
}
