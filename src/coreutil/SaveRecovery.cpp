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
#include <QMutex>

#include <cerrno>
#include <set>
#include <tuple>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Whether this process has not yet told about the journal file: a journal that is left alone is
// looked at again with its folder, and told about once. Known by its device, inode and change
// time: a new file may get the inode of a removed one.
bool firstTellOf(const SaveJournal &journal)
{
    using Key = std::tuple<quint64, quint64, qint64>;
    static QMutex mutex;
    static std::set<Key> told;
    QMutexLocker locker(&mutex);
    const Key key(journal.journalDevice(), journal.journalInode(), journal.journalChangeTime());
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
// (EINVAL for a path that is not absolute and plain).
int openParentFolder(const QByteArray &path, QByteArray *name)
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
        ::close(folder);
        folder = next;
        errno = error;
    }
    *name = parts.last();
    return folder;
}

// Opens the file the journal names, which lies in the open folder of the journal (any file, for a
// journal in the state folder), for reading and writing.
Reach reachFile(const SaveJournal &journal, int journalFolder, Handle *file)
{
    QByteArray name;
    const Handle folder(openParentFolder(QFile::encodeName(journal.targetPath()), &name));
    if (folder.get() < 0)
        return errno == EINVAL ? Reach::Elsewhere : Reach::Unreachable;
    struct stat folderStatus, journalFolderStatus;
    if (::fstat(folder.get(), &folderStatus) != 0 || ::fstat(journalFolder, &journalFolderStatus) != 0)
        return Reach::Unreachable;
    if (!isSameFile(folderStatus, journalFolderStatus) && !SaveJournal::isStateFolder(journalFolder))
        return Reach::Elsewhere;
    // A folder on another file system than the file: the file's one is not mounted there now.
    if (quint64(folderStatus.st_dev) != journal.device())
        return Reach::Unreachable;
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
    return isSameFile(opened, named) ? Reach::Reached : Reach::Gone;
}

#endif

} // namespace

SaveRecovery::Outcome SaveRecovery::recover(const QString &journalPath)
{
#ifdef Q_OS_LINUX
    const QString journalName = QDir::toNativeSeparators(journalPath);
    const Handle journalFolder(
        ::open(QFile::encodeName(FileSystem::parentPath(journalPath)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (journalFolder.get() < 0)
        return errno == ENOENT ? Outcome::Settled : Outcome::Stays;
    SaveJournal journal;
    switch (journal.open(journalFolder.get(), journalPath)) {
    case SaveJournal::Found::Journal:
        break;
    case SaveJournal::Found::Gone:
        return Outcome::Settled;
    case SaveJournal::Found::Held:
        return Outcome::Held;
    case SaveJournal::Found::Foreign:
        if (firstTellOf(journal))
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
    switch (reachFile(journal, journalFolder.get(), &opened)) {
    case Reach::Reached:
        break;
    case Reach::Elsewhere:
        if (firstTellOf(journal))
            Logger::warning(0x01b02634_msg, {journalName});
        return Outcome::Refused;
    case Reach::Unreachable:
        // A disk not mounted now, a folder not readable for the moment: the journal waits.
        if (firstTellOf(journal))
            Logger::info(0x718d80f1_msg, {target, journalName});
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
        // The journal stays for the next try; a run that failed before it changed the file left it
        // as it was, without the growth it had begun.
        Logger::error(0xe9609a00_msg, {target, journalName, exception.message()});
        return Outcome::Stays;
    }
    file.device()->close();
    journal.remove();
    Logger::info(0x713806c7_msg, {target, journalName});
    return Outcome::Settled;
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
