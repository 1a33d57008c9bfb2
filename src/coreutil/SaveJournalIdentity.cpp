#include "coreutil/SaveJournalParts.h"

#include "coreutil/FileStream.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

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

// The mount number of the tests' stand-in for a file system whose handles start again at each
// mount (0: none).
std::atomic<int> restartingMount{0};

// The bytes a handle id of the stand-in ends in: its mount number.
QByteArray mountSuffix(int mount)
{
    return "mount" + QByteArray::number(mount);
}

// The handle the file system gives the open file (its type, then its bytes: on most file systems
// the inode and its generation, which a new file that gets the inode of a removed one does not
// share), or empty where it gives none.
QByteArray handleIdOf(int handle)
{
#ifdef Q_OS_LINUX
    alignas(struct file_handle) char buffer[sizeof(struct file_handle) + MAX_HANDLE_SZ];
    auto *fileHandle = reinterpret_cast<struct file_handle *>(buffer);
    fileHandle->handle_bytes = MAX_HANDLE_SZ;
    int mountId = 0;
    if (::name_to_handle_at(handle, "", fileHandle, &mountId, AT_EMPTY_PATH) != 0
        || fileHandle->handle_bytes > MAX_HANDLE_SZ)
        return {};
    QByteArray id;
    append<qint32>(id, qint32(fileHandle->handle_type));
    id.append(reinterpret_cast<const char *>(fileHandle->f_handle), int(fileHandle->handle_bytes));
    if (const int mount = restartingMount.load())
        id += mountSuffix(mount);
    return id;
#else
    Q_UNUSED(handle)
    return {};
#endif
}

// Whether a handle of the open file's file system holds the generation of its inode (the handle
// types of inode and generation that most file systems give, with a generation of 0 on those
// that keep none); a handle of another type is taken as the file system's own lasting name.
bool handleHoldsGeneration(const QByteArray &id)
{
    if (id.size() < 4)
        return false;
    const auto type = qFromLittleEndian<qint32>(id.constData());
    const char *words = id.constData() + 4;
    const int length = id.size() - 4;
    auto word = [&](int index) { return qFromUnaligned<quint32>(words + 4 * index); };
    switch (type) {
    case 1: // inode and generation, 32 bits each
    case 2: // the same with the parent's
        return length >= 8 && word(1) != 0;
    case 0x81: // a 64-bit inode and a generation
    case 0x82:
        return length >= 12 && word(2) != 0;
    default:
        return true;
    }
}

// Whether the handles of the open file's file system survive a remount (SaveJournal::handlesPersist),
// and if so the file's handle as handleIdOf gives it.
bool persistentHandleOf(int handle, QByteArray *id)
{
#ifdef Q_OS_LINUX
    if (restartingMount.load())
        return false;
    constexpr decltype(statfs::f_type) fuseMagic = 0x65735546;
    struct statfs fileSystem;
    if (::fstatfs(handle, &fileSystem) == 0 && fileSystem.f_type == fuseMagic)
        return false;
    *id = handleIdOf(handle);
    return !id->isEmpty() && handleHoldsGeneration(*id);
#else
    Q_UNUSED(handle)
    Q_UNUSED(id)
    return false;
#endif
}

// The birth time of the open file in nanoseconds, or -1 where its file system keeps none.
qint64 birthTimeOf(int handle)
{
#ifdef Q_OS_LINUX
    struct statx status;
    if (::statx(handle, "", AT_EMPTY_PATH, STATX_BTIME, &status) != 0 || !(status.stx_mask & STATX_BTIME))
        return -1;
    return qint64(status.stx_btime.tv_sec) * 1000000000 + status.stx_btime.tv_nsec;
#else
    Q_UNUSED(handle)
    return -1;
#endif
}

#ifdef Q_OS_UNIX
// The folders that saves opened their files in, each with the same folder named through no
// symbolic link: a save of a folder's next file looks at its own name alone (the saves of an album
// or a batch share their folder), where asking the system for the open file's name costs more
// than the rest of the file's naming together.
class LinkFreeFolders
{
public:
    static LinkFreeFolders &instance()
    {
        static LinkFreeFolders folders;
        return folders;
    }

    QString of(const QString &folder)
    {
        const QMutexLocker lock(&_mutex);
        return _folders.value(folder);
    }

    void note(const QString &folder, const QString &linkFree)
    {
        const QMutexLocker lock(&_mutex);
        // A few hundred folders are far more than any batch keeps coming back to.
        if (_folders.size() >= 256)
            _folders.clear();
        _folders.insert(folder, linkFree);
    }

private:
    QMutex _mutex;
    QHash<QString, QString> _folders;
};

// Whether path names the file of device and inode itself (not a symbolic link to it).
bool namesFile(const QString &path, quint64 device, quint64 inode)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode)
           && quint64(status.st_dev) == device && quint64(status.st_ino) == inode;
}

// The path of the open file of device and inode, opened at openedPath, through no symbolic link;
// empty with errno set where it cannot be told.
// namedDirectly: the save found openedPath to be the file itself under its lock just before.
QString pathThroughNoLink(const QString &openedPath, int fileHandle, quint64 device, quint64 inode,
                          bool namedDirectly)
{
    const int slash = openedPath.lastIndexOf(QLatin1Char('/'));
    const bool absolute = openedPath.startsWith(QLatin1Char('/')) && slash + 1 < openedPath.size();
    const QString folder = openedPath.left(slash);
    const QString name = openedPath.mid(slash + 1);
    // The name in the folder as last seen through no link, where it still leads to the very file
    // (a folder or a link renamed meanwhile, a file moved away or put there, shows otherwise).
    if (absolute) {
        const QString linkFree = LinkFreeFolders::instance().of(folder);
        if (!linkFree.isNull()) {
            const QString path = linkFree + QLatin1Char('/') + name;
            if ((namedDirectly && linkFree == folder) || namesFile(path, device, inode))
                return path;
        }
    }
    QString path = SaveJournal::nameOfOpenFile(fileHandle);
    if (path.isEmpty()) {
        char *real = ::realpath(QFile::encodeName(openedPath).constData(), nullptr);
        if (!real) {
            errno = errno ? errno : ENOENT;
            return {};
        }
        path = QFile::decodeName(real);
        ::free(real);
    }
    // A folder whose opened name holds the file under the same name is that folder.
    const int pathSlash = path.lastIndexOf(QLatin1Char('/'));
    if (absolute && QStringView(path).mid(pathSlash + 1) == name)
        LinkFreeFolders::instance().note(folder, path.left(pathSlash));
    return path;
}
#endif

} // namespace

int SaveJournal::describe(const QString &targetPath, EditStream &edits, int fileHandle, bool flushed)
{
#ifdef Q_OS_UNIX
    // The file stream under the edits knows its file from the open already.
    const auto *file = dynamic_cast<const FileStream::Device *>(edits.base() ? edits.base()->device() : nullptr);
    if (!file || file->handle() != fileHandle || !file->fileId(&_device, &_inode)) {
        struct stat status;
        if (::fstat(fileHandle, &status) != 0)
            return errno;
        _device = quint64(status.st_dev);
        _inode = quint64(status.st_ino);
    }
    // The journal names the file itself, through no symbolic link: a recovery follows none.
    const bool checked = file && file->handle() == fileHandle;
    _targetPath = pathThroughNoLink(targetPath, fileHandle, _device, _inode,
                                    checked && file->isNamedDirectly() && file->fileName() == targetPath);
    if (_targetPath.isEmpty())
        return errno;
    _flushed = flushed;
    // The handle holds the inode's generation on most file systems; the birth time serves where
    // there is none, or where the handle does not outlast a mount.
    _fileHandleId = handleIdOf(fileHandle);
    if (!checked || !file->birthTime(&_birthTime))
        _birthTime = birthTimeOf(fileHandle);
    plan(edits);
    planChecks_E(edits);
    return 0;
#else
    Q_UNUSED(targetPath)
    Q_UNUSED(edits)
    Q_UNUSED(fileHandle)
    Q_UNUSED(flushed)
    return ENOSYS;
#endif
}

QString SaveJournal::nameOfOpenFile(int handle)
{
#ifdef Q_OS_LINUX
    char resolved[PATH_MAX + 1];
    const ssize_t length =
        ::readlink(("/proc/self/fd/" + QByteArray::number(handle)).constData(), resolved, sizeof resolved - 1);
    if (length > 0 && resolved[0] == '/' && length < PATH_MAX)
        return QFile::decodeName(QByteArray(resolved, int(length)));
#else
    Q_UNUSED(handle)
#endif
    return {};
}

bool SaveJournal::names(int fileHandle) const
{
#ifdef Q_OS_UNIX
    struct stat status;
    return ::fstat(fileHandle, &status) == 0 && quint64(status.st_dev) == _device && quint64(status.st_ino) == _inode;
#else
    Q_UNUSED(fileHandle)
    return false;
#endif
}

bool SaveJournal::isItsFile(int fileHandle) const
{
    if (!names(fileHandle))
        return false;
    QByteArray id;
    if (!_fileHandleId.isEmpty() && persistentHandleOf(fileHandle, &id) && id != _fileHandleId)
        return false;
    if (_birthTime >= 0) {
        const qint64 birth = birthTimeOf(fileHandle);
        if (birth >= 0 && birth != _birthTime)
            return false;
    }
    return true;
}

bool SaveJournal::handlesPersist(int handle)
{
    QByteArray id;
    return persistentHandleOf(handle, &id);
}

void SaveJournal::setRestartingMount(int mount)
{
    restartingMount.store(mount);
}

// Whether the file system no longer opens the journal's file by its handle: the file is gone for
// good. Asked through a folder of the file's device; only a process with the right to open files
// by their handles gets an answer, any other finds nothing proven.
bool SaveJournal::fileProvenGone(int folder) const
{
#ifdef Q_OS_LINUX
    QByteArray id = _fileHandleId;
    struct stat status;
    // A handle of a file system whose handles start again at each mount opens nothing after a
    // remount, and proves nothing by that.
    if (folder < 0 || !handlesPersist(folder))
        return false;
    if (restartingMount.load()) {
        // The stand-in's handle of another mount opens nothing (ESTALE).
        if (!id.endsWith(mountSuffix(restartingMount.load())))
            return true;
        id.chop(mountSuffix(restartingMount.load()).size());
    }
    if (id.size() <= 4 || id.size() - 4 > MAX_HANDLE_SZ || ::fstat(folder, &status) != 0
        || quint64(status.st_dev) != _device)
        return false;
    alignas(struct file_handle) char buffer[sizeof(struct file_handle) + MAX_HANDLE_SZ];
    auto *fileHandle = reinterpret_cast<struct file_handle *>(buffer);
    fileHandle->handle_type = qFromLittleEndian<qint32>(id.constData());
    fileHandle->handle_bytes = unsigned(id.size() - 4);
    memcpy(fileHandle->f_handle, id.constData() + 4, size_t(id.size() - 4));
    // The folder of a path walk is opened for its path alone, which names no file system here.
    const int mount = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (mount < 0)
        return false;
    const int opened = ::open_by_handle_at(mount, fileHandle, O_PATH | O_CLOEXEC);
    const int error = errno;
    ::close(mount);
    if (opened >= 0) {
        ::close(opened);
        return false;
    }
    return error == ESTALE;
#else
    Q_UNUSED(folder)
    return false;
#endif
}
