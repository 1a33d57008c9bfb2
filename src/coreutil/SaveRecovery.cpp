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
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Whether this process has not yet told about what the key names: what is left alone is looked at
// again with its folder, and told about once.
template <typename Key>
bool firstTell(const Key &key)
{
    static QMutex mutex;
    static std::set<Key> told;
    QMutexLocker locker(&mutex);
    return told.insert(key).second;
}

// The same for the message about the journal file, known by its device, inode and modification
// time (a new journal may get the inode of a removed one); a journal that stays keeps them when
// it takes its name of its own.
bool firstTellOf(const SaveJournal &journal, quint32 message)
{
    return firstTell(
        std::make_tuple(journal.journalDevice(), journal.journalInode(), journal.journalModifiedTime(), message));
}

// The same for what is known by its path alone (an entry of the journal index).
bool firstTellOfPath(const QString &path, quint32 message)
{
    return firstTell(std::make_pair(path, message));
}

using FileKey = QPair<quint64, quint64>;

// The journals that stayed, by the device and inode of the file they name: a read or a save of that
// file by another path finishes them first, or a save is refused. A journal of an older version
// runs only by the path it names: once a read by another path found it so, it waits for a read by
// that path, and a read by any other tries it no more (whatever their number, they cost a read of
// their file nothing).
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
        const FileKey key(device, inode);
        // A listing notes the journals it knows by their names again and again.
        const auto known = _byPath.constFind(journalPath);
        if (known != _byPath.constEnd() && known->key == key)
            return;
        removeLocked(journalPath);
        _byFile[key].toTry.insert(journalPath);
        _byPath.insert(journalPath, {key, QString()});
        _count.store(int(_byPath.size()), std::memory_order_release);
    }

    // The journal at journalPath runs only by the path ownPath it names.
    void waitsFor(const QString &journalPath, const QString &ownPath)
    {
        QMutexLocker locker(&_mutex);
        const auto known = _byPath.find(journalPath);
        if (known == _byPath.end() || known->waitsFor == ownPath)
            return;
        Journals &journals = _byFile[known->key];
        takeLocked(journals, journalPath, known->waitsFor);
        journals.waiting[ownPath].insert(journalPath);
        known->waitsFor = ownPath;
    }

    void settles(const QString &journalPath)
    {
        if (isEmpty())
            return;
        QMutexLocker locker(&_mutex);
        removeLocked(journalPath);
        _count.store(int(_byPath.size()), std::memory_order_release);
    }

    // Every journal that stays for the file.
    QStringList of(const FileKey &key)
    {
        QMutexLocker locker(&_mutex);
        const auto found = _byFile.constFind(key);
        if (found == _byFile.constEnd())
            return {};
        QStringList journals = found->toTry.values();
        for (const QSet<QString> &waiting : found->waiting)
            journals += waiting.values();
        return journals;
    }

    // The journals that a read of the file by path tries.
    QStringList toTry(const FileKey &key, const QString &path)
    {
        QMutexLocker locker(&_mutex);
        const auto found = _byFile.constFind(key);
        if (found == _byFile.constEnd())
            return {};
        QStringList journals = found->toTry.values();
        journals += found->waiting.value(path).values();
        return journals;
    }

    bool isEmpty() const { return _count.load(std::memory_order_acquire) == 0; }

private:
    struct Journals
    {
        QSet<QString> toTry;
        QHash<QString, QSet<QString>> waiting; // by the path they run by
    };
    struct Known
    {
        FileKey key;
        QString waitsFor;
    };

    static void takeLocked(Journals &journals, const QString &path, const QString &waitsFor)
    {
        if (waitsFor.isEmpty()) {
            journals.toTry.remove(path);
            return;
        }
        const auto waiting = journals.waiting.find(waitsFor);
        if (waiting == journals.waiting.end())
            return;
        waiting->remove(path);
        if (waiting->isEmpty())
            journals.waiting.erase(waiting);
    }

    void removeLocked(const QString &path)
    {
        const auto found = _byPath.find(path);
        if (found == _byPath.end())
            return;
        const auto journals = _byFile.find(found->key);
        if (journals != _byFile.end()) {
            takeLocked(*journals, path, found->waitsFor);
            if (journals->toTry.isEmpty() && journals->waiting.isEmpty())
                _byFile.erase(journals);
        }
        _byPath.erase(found);
    }

    QMutex _mutex;
    QHash<FileKey, Journals> _byFile;
    QHash<QString, Known> _byPath;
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
// path, a file of the journal's own folder (any file, for a journal in the state folder of one
// link: another name of it may lie anywhere); by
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
    if (!byOtherPath && !ownFolder && (journal.journalLinks() > 1 || !SaveJournal::isStateFolder(journalFolder)))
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
// (a read or save of the file by another path), else at the path the journal names. forFile, where
// given, is the file (device and inode) the journal was found for by an entry of the index or its
// name: only a whole journal of that file is taken then.
SaveRecovery::Outcome recoverFrom(SaveJournal &journal, int journalFolder, const QString &journalPath,
                                  const QString &reachedPath, const FileKey *forFile, QString *waitsFor)
{
    using Outcome = SaveRecovery::Outcome;
    const QString journalName = QDir::toNativeSeparators(journalPath);
    // Left as it is and told about once; an entry of the index that led to it goes.
    const auto leftAlone = [&](quint32 message) {
        if (forFile)
            JournalIndex::remove(journalPath, forFile->first, forFile->second);
        if (firstTellOf(journal, message))
            Logger::warning(message, {journalName});
        return Outcome::Refused;
    };
    switch (journal.open(journalFolder, journalPath)) {
    case SaveJournal::Found::Journal:
        break;
    case SaveJournal::Found::Gone:
        return Outcome::Settled;
    case SaveJournal::Found::Held:
        return Outcome::Held;
    case SaveJournal::Found::Foreign:
        return leftAlone(0x01b02634_msg);
    case SaveJournal::Found::NotJournal:
        return leftAlone(0xdfe1cd59_msg);
    }
    // Not a journal of the file it was found for: left to a look at its own folder.
    if (forFile && (!journal.isComplete() || qMakePair(journal.device(), journal.inode()) != *forFile))
        return leftAlone(0xdfe1cd59_msg);
    if (journal.journalLinks() > 1 && (!journal.isComplete() || journal.isRefused() || !journal.hasChecks())) {
        // Another name of it (a backup by hard links) could carry it out of its folder, and
        // without the checks of its bytes nothing tells that its file is still as its save left
        // it: a whole one stays, and a save of its file is refused until its other names are
        // gone; any other is left as it is (its other names keep it anyway).
        if (firstTellOf(journal, 0x01b02634_msg))
            Logger::warning(0x01b02634_msg, {journalName});
        return journal.isComplete() && !journal.isRefused() ? Outcome::Stays : Outcome::Refused;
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
    if (byOtherPath && !journal.hasChecks()) {
        *waitsFor = journal.targetPath();
        return Outcome::Stays;
    }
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
    if (FileCommit::lockFile(opened.get(), 0) == EAGAIN)
        return Outcome::Held;
    struct stat status;
    if (::fstat(opened.get(), &status) != 0)
        return dropJournal(journal, 0x3d7afd49_msg, journalName, target);
    SaveJournal::Verdict verdict = SaveJournal::Verdict::Foreign;
    try {
        verdict = journal.decide_E(opened.get(), status.st_size, nanosecondsOf(status.st_ctim));
    } catch (const Exception &) {
        // Logged when made: the file could not be read now.
        return Outcome::Stays;
    }
    // The file's size and bytes decide: a size or a range that its own save cannot have left was
    // written by someone else after the save stopped, which the journal would overwrite.
    if (verdict == SaveJournal::Verdict::SizeOutside)
        return dropJournal(journal, 0x3d7afd49_msg, journalName, target);
    if (verdict == SaveJournal::Verdict::Foreign)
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
SaveRecovery::Outcome recoverAt(const QString &journalPath, const QString &reachedPath, const FileKey *forFile)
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
    QString waitsFor;
    const Outcome outcome = recoverFrom(journal, journalFolder.get(), journalPath, reachedPath, forFile, &waitsFor);
    if (outcome == Outcome::Stays) {
        // Renamed so that the next listing, in this process or another one, knows it unopened;
        // where the folder takes no rename, this process remembers it. One of several links keeps
        // its names, which the backup that made them knows.
        const QString stayingPath = journal.isComplete() && ownPath && journal.journalLinks() == 1
                                        ? journal.markStaying()
                                        : journalPath;
        if (stayingPath != journalPath) {
            forgetStaying(journalPath);
            StayingByFile::instance().settles(journalPath);
        } else if (ownPath) {
            noteStaying(journalFolder.get(), journal, journalPath);
        }
        if (journal.isComplete())
            StayingByFile::instance().stays(journal.device(), journal.inode(), stayingPath);
        if (!waitsFor.isEmpty())
            StayingByFile::instance().waitsFor(stayingPath, waitsFor);
    } else if (outcome != Outcome::Held) {
        forgetStaying(journalPath);
        StayingByFile::instance().settles(journalPath);
    }
    return outcome;
#else
    Q_UNUSED(journalPath)
    Q_UNUSED(reachedPath)
    Q_UNUSED(forFile)
    return Outcome::Settled;
#endif
}

#ifdef Q_OS_UNIX
// The device and inode of the open file where any journal stays: none without a look, at no cost,
// and one fstat where any stays.
bool stayingKeyOf(int fileHandle, FileKey *key)
{
    struct stat status;
    if (StayingByFile::instance().isEmpty() || ::fstat(fileHandle, &status) != 0)
        return false;
    *key = FileKey(quint64(status.st_dev), quint64(status.st_ino));
    return true;
}
#endif

} // namespace

SaveRecovery::Outcome SaveRecovery::recover(const QString &journalPath)
{
    return recoverAt(journalPath, QString(), nullptr);
}

QStringList SaveRecovery::finishStayingOf(int fileHandle, bool *settled)
{
    if (settled)
        *settled = false;
#ifdef Q_OS_UNIX
    FileKey key;
    if (!stayingKeyOf(fileHandle, &key))
        return {};
    // A file whose path cannot be told is left to the journals' own paths.
    const QString path = SaveJournal::nameOfOpenFile(fileHandle);
    if (path.isEmpty())
        return {};
    const QStringList journals = StayingByFile::instance().toTry(key, path);
    QStringList left;
    for (const QString &journalPath : journals) {
        const Outcome outcome = recoverAt(journalPath, path, &key);
        if (outcome == Outcome::Settled && settled)
            *settled = true;
        if (outcome == Outcome::Stays || outcome == Outcome::Held)
            left << journalPath;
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
    // nothing; the first that is still there refuses a save.
    FileKey key;
    if (!stayingKeyOf(fileHandle, &key))
        return {};
    StayingByFile &staying = StayingByFile::instance();
    for (const QString &journal : staying.of(key)) {
        struct stat named;
        if (::lstat(QFile::encodeName(journal).constData(), &named) == 0 || errno != ENOENT)
            return {journal};
        staying.settles(journal);
    }
    return {};
#else
    Q_UNUSED(fileHandle)
    return {};
#endif
}

bool SaveRecovery::anyStaying()
{
#ifdef Q_OS_UNIX
    return !StayingByFile::instance().isEmpty();
#else
    return false;
#endif
}

void SaveRecovery::refuseSaveWhileStaying_E(int fileHandle, const QString &fileName)
{
    const QStringList staying = stayingOf(fileHandle);
    if (staying.isEmpty())
        return;
    const QString journal = QDir::toNativeSeparators(staying.first());
#ifdef Q_OS_UNIX
    // One that a backup by hard links gave other names says what to do about them.
    struct stat status;
    if (::lstat(QFile::encodeName(staying.first()).constData(), &status) == 0 && status.st_nlink > 1)
        throw Exception(0x19370ee5_msg, {fileName, journal});
#endif
    throw Exception(0xf5810e6b_msg, {fileName, journal});
}

void SaveRecovery::noteStayingJournal(const QString &journalPath, quint64 device, quint64 inode)
{
    StayingByFile::instance().stays(device, inode, journalPath);
}

void SaveRecovery::noteIndexEntry(const QString &entryPath, quint64 device, quint64 inode)
{
#ifdef Q_OS_LINUX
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
        // It leads to what its name says (the path it names, a journal's name) and to a journal
        // kept beside the file it names: a regular file of the user's own on that file's device.
        // Anything else is none of ours, left as it is; the entry goes. The recovery looks at the
        // journal's own bytes again.
        const QString name = FileSystem::fileName(journalPath);
        bool journal = JournalIndex::isEntryOf(entryPath, journalPath, device, inode)
                       && FileCommit::isTemporaryName(name, FileCommit::TemporaryKind::Journal)
                       && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && quint64(status.st_dev) == device;
        if (journal) {
            // Its first bytes: a whole journal of the file the entry names.
            const Handle opened(::open(QFile::encodeName(journalPath).constData(),
                                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
            struct stat own;
            journal = opened.get() >= 0 && ::fstat(opened.get(), &own) == 0 && isSameFile(own, status)
                      && SaveJournal::beginsAsJournalOf(opened.get(), device, inode);
        }
        if (!journal) {
            if (::unlink(QFile::encodeName(entryPath).constData()) == 0 || firstTellOfPath(entryPath, 0xd2eabee5_msg))
                Logger::warning(0xd2eabee5_msg,
                                {QDir::toNativeSeparators(entryPath), QDir::toNativeSeparators(journalPath)});
            return;
        }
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
