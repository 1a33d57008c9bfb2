#include "coreutil/FileCommit.h"

#include "coreutil/EditStream.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/FileSystem.h"
#include "coreutil/JournalIndex.h"
#include "coreutil/KeptJournalFile.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/SaveJournal.h"
#include "coreutil/SaveRecovery.h"
#include "coreutil/SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#ifdef Q_OS_LINUX
#include <linux/magic.h>
#include <sys/vfs.h>
#endif
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

namespace {

const char temporaryMark[] = ".quavero-save-";
const char journalMark[] = ".quavero-journal-";
const char keptJournalMark[] = ".quavero-kept-journal-";
constexpr int temporaryRandomLength = 6;
constexpr qint64 pageSize = FileCommit::pageSize;

const char *markOf(FileCommit::TemporaryKind kind)
{
    switch (kind) {
    case FileCommit::TemporaryKind::Journal:
        return journalMark;
    case FileCommit::TemporaryKind::KeptJournal:
        return keptJournalMark;
    default:
        return temporaryMark;
    }
}

struct CommitPiece
{
    EditStream::Piece piece;
    qint64 start;
};

std::vector<CommitPiece> placedPieces(const EditStream &edits)
{
    std::vector<CommitPiece> result;
    result.reserve(edits.pieces().size());
    qint64 start = 0;
    for (const EditStream::Piece &piece : edits.pieces()) {
        result.push_back({piece, start});
        start += piece.length;
    }
    return result;
}

bool isNoRoom(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

#ifdef Q_OS_UNIX

// Starts writing the bytes written to a new file out to the disk, without waiting, a chunk at a
// time: the flush before the rename then finds most of a large file written, so the disk works
// while the copy goes on instead of after it. What is left when the save ends goes with that flush
// in one request: a small file (most of them) asks nothing of the disk before it.
class Writeback
{
public:
    explicit Writeback(int handle)
        : _handle(handle)
    {
    }

    // The new file's bytes from offset on, count of them, are written; the writes of one save come
    // in the order of the file.
    void written(qint64 offset, qint64 count)
    {
        if (_end <= _start)
            _start = offset;
        _end = offset + count;
        if (_end - _start < FileCommit::chunkSize)
            return;
#ifdef Q_OS_LINUX
        (void)::sync_file_range(_handle, off_t(_start), off_t(_end - _start), SYNC_FILE_RANGE_WRITE);
#endif
        _start = _end;
    }

private:
    const int _handle;
    qint64 _start = 0;
    qint64 _end = 0;
};

#ifdef Q_OS_LINUX
// A pipe that a copy moves the pages of the old file through into the new one, made for one save
// at its first copy that shifts the bytes within their pages.
class CopyPipe
{
public:
    CopyPipe() = default;
    CopyPipe(const CopyPipe &) = delete;
    CopyPipe &operator=(const CopyPipe &) = delete;
    ~CopyPipe() { close(); }

    // Whether the pipe is there with its full size: false where it cannot be had (no descriptors
    // left, or the user's pipes already hold all the room the system allows them).
    bool open()
    {
        if (_ends[0] >= 0)
            return true;
        if (_refused || ::pipe2(_ends, O_CLOEXEC) != 0) {
            _refused = true;
            return false;
        }
        const int size = ::fcntl(_ends[1], F_SETPIPE_SZ, int(capacity));
        if (size < int(capacity)) {
            close();
            _refused = true;
            return false;
        }
        return true;
    }

    // After a failed step the pipe may hold bytes that never reached the new file: a later copy
    // must not find them.
    void close()
    {
        for (int &end : _ends) {
            if (end >= 0)
                ::close(end);
            end = -1;
        }
    }

    int readEnd() const { return _ends[0]; }
    int writeEnd() const { return _ends[1]; }

    // The pipe's room, and so the most bytes one step moves: larger than the kernel's own pipe for
    // copies (16 pages), smaller than the room an unprivileged user's pipe may get.
    static constexpr qint64 capacity = 1024 * 1024;

private:
    int _ends[2] = {-1, -1};
    bool _refused = false;
};

// Whether the kernel copies between files of the file system page by page through a pipe of its
// own (local disks and memory): a copy that shifts the bytes within their pages then goes faster
// through a larger pipe of ours. Network file systems may copy on the server instead: theirs stay
// with the kernel's copy.
bool copiesPageByPage(int handle)
{
    struct statfs info = {};
    if (::fstatfs(handle, &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC: // ext2, ext3 and ext4
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
        return true;
    default:
        return false;
    }
}

// Moves count bytes of one file into another through the pipe, one pipe's room at a time: the old
// file's pages go into the pipe by reference, and the new file gets the one copy. The error number of a failure, 0 on success; a refusal of the first step,
// before a byte moved, as -errno (the file system does not move pages so): the caller copies
// another way then.
int spliceRange(int from, qint64 fromOffset, int to, qint64 toOffset, qint64 count, CopyPipe &pipe,
                Writeback &writeback)
{
    bool moved = false;
    while (count > 0) {
        loff_t in = fromOffset;
        const ssize_t filled = ::splice(from, &in, pipe.writeEnd(), nullptr,
                                        size_t(std::min(count, CopyPipe::capacity)), SPLICE_F_MOVE);
        if (filled < 0) {
            const int error = errno;
            if (error == EINTR)
                continue;
            return moved || (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP) ? error : -error;
        }
        if (filled == 0)
            return EIO; // the source ended early
        moved = true;
        for (ssize_t drained = 0; drained < filled;) {
            loff_t out = toOffset + drained;
            const ssize_t n = ::splice(pipe.readEnd(), nullptr, to, &out, size_t(filled - drained), SPLICE_F_MOVE);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                const int error = n < 0 ? errno : EIO;
                pipe.close();
                return error;
            }
            drained += n;
        }
        writeback.written(toOffset, filled);
        fromOffset += filled;
        toOffset += filled;
        count -= filled;
    }
    return 0;
}
#endif

// What one save copies the old file's ranges with: a buffer and a pipe, each made at its first use,
// and the writeback of what it wrote.
struct CopyMeans
{
    explicit CopyMeans(int target)
        : writeback(target)
    {
    }

    QByteArray buffer;
    Writeback writeback;
#ifdef Q_OS_LINUX
    CopyPipe pipe;
    std::optional<bool> pageByPage; // whether the target's file system copies so, once asked
#endif
};

// The shortest range that shifts within its pages which goes through the save's own pipe: below it,
// the kernel's copy is the faster (measured on ext4: about even at 128 KiB, the pipe twice as fast
// at 30 MB, the kernel's copy twice as fast at 16 KB).
constexpr qint64 pipedCopyLength = 128 * 1024;

// Copies count bytes of one file into another, in the kernel where it can (through the save's own
// pipe where a long range shifts within its pages), else through a buffer of at most one chunk, one
// chunk at a time; the error number of a failure, 0 on success.
int copyRange(int from, qint64 fromOffset, int to, qint64 toOffset, qint64 count, CopyMeans &means)
{
#ifdef Q_OS_LINUX
    // Where the shift keeps the bytes' places within their pages, the kernel's copy is the fast one
    // (and may share the blocks); else a larger pipe than the kernel's own moves the pages of a long
    // range faster, while a short one (the audio of a small file) costs the pipe's making more than
    // it saves.
    if ((toOffset - fromOffset) % FileCommit::pageSize != 0 && count >= pipedCopyLength) {
        if (!means.pageByPage)
            means.pageByPage = copiesPageByPage(to);
        if (*means.pageByPage && means.pipe.open()) {
            const int error = spliceRange(from, fromOffset, to, toOffset, count, means.pipe, means.writeback);
            if (error >= 0)
                return error;
            means.pageByPage = false;
        }
    }
#endif
    QByteArray &buffer = means.buffer;
    bool kernelCopy = true;
    while (count > 0) {
        if (kernelCopy) {
            loff_t in = fromOffset;
            loff_t out = toOffset;
            const ssize_t n =
                ::copy_file_range(from, &in, to, &out, size_t(std::min(count, FileCommit::chunkSize)), 0);
            if (n > 0) {
                means.writeback.written(toOffset, n);
                fromOffset += n;
                toOffset += n;
                count -= n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0)
                return EIO; // the source ended early
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EPERM)
                return errno;
            kernelCopy = false;
        }
        if (buffer.isEmpty())
            buffer.resize(int(FileCommit::chunkSize));
        const qint64 n = std::min<qint64>(count, buffer.size());
        int error = 0;
        if (FileStream::Device::readDescriptor(from, fromOffset, buffer.data(), n, &error) != n)
            return error ? error : EIO;
        if (const int failed = FileStream::Device::writeDescriptor(to, toOffset, buffer.constData(), n))
            return failed;
        means.writeback.written(toOffset, n);
        fromOffset += n;
        toOffset += n;
        count -= n;
    }
    return 0;
}

// Copies the extended attributes (access control lists among them) of one open file to another;
// the error number of a failure, 0 on success.
int copyAttributes(int from, int to)
{
    ssize_t listSize = ::flistxattr(from, nullptr, 0);
    if (listSize < 0)
        return errno == ENOTSUP ? 0 : errno;
    if (listSize == 0)
        return 0;
    QByteArray names(int(listSize), '\0');
    listSize = ::flistxattr(from, names.data(), size_t(names.size()));
    if (listSize < 0)
        return errno;
    QByteArray value;
    for (const char *name = names.constData(); name < names.constData() + listSize; name += strlen(name) + 1) {
        const ssize_t valueSize = ::fgetxattr(from, name, nullptr, 0);
        if (valueSize < 0)
            return errno;
        value.resize(int(valueSize));
        const ssize_t read = ::fgetxattr(from, name, value.data(), size_t(value.size()));
        if (read < 0)
            return errno;
        // A security label is the system's to give: the new file keeps the one it got where the
        // old one's may not be set.
        if (::fsetxattr(to, name, value.constData(), size_t(read), 0) != 0 && strncmp(name, "security.", 9) != 0)
            return errno;
    }
    return 0;
}

#endif

// How a folder stood when it was listed: its device, inode and change time. A folder that another
// replaced, or whose entries changed, shows another stamp.
struct FolderStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 changeTime = -1;

    bool operator==(const FolderStamp &other) const
    {
        return changeTime == other.changeTime && inode == other.inode && device == other.device;
    }
};

// A folder this process looked at: its name in the file system's encoding (made once), whether it
// was listed, and the stamp of that listing where the stamp tells every later change.
struct FolderLook
{
    QByteArray encoded;
    bool listed = false;
    FolderStamp stamp;
};

// The folders already looked at, spread over shards so that readers of different folders do not
// wait for each other.
struct LeftoverShard
{
    QMutex mutex;
    QHash<QString, FolderLook> looks;
};

LeftoverShard &leftoverShard(const QString &folder)
{
    static LeftoverShard shards[64];
    return shards[qHash(folder) % 64];
}

// The next look at folder lists it, whether or not it changed.
void forgetLook(const QString &folder)
{
    LeftoverShard &shard = leftoverShard(folder);
    QMutexLocker locker(&shard.mutex);
    const auto found = shard.looks.find(folder);
    if (found != shard.looks.end())
        found->stamp = FolderStamp();
}

// Whether a name in the file system's encoding is one that createTemporary makes: a dot, at
// least one byte, the mark and the random letters. Compared byte for byte, without a pattern.
bool isTemporaryEncodedName(const char *name, size_t length, const char *mark)
{
    const size_t markLength = strlen(mark);
    if (length < 2 + markLength + temporaryRandomLength || name[0] != '.')
        return false;
    const char *random = name + length - temporaryRandomLength;
    if (memcmp(random - markLength, mark, markLength) != 0)
        return false;
    for (int i = 0; i < temporaryRandomLength; ++i) {
        const char c = random[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

#ifdef Q_OS_UNIX
FolderStamp stampOf(const struct stat &status)
{
    return {quint64(status.st_dev), quint64(status.st_ino),
            qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}
#endif

// One write that lies within one page needs no journal: the kernel copies a write into the page
// cache a page at a time and gives up on a fatal signal (a kill) only between pages, so that such a
// write lands whole or not at all. A longer write, or two, could stop half way. Changes that all lie
// within one page (an Ogg page's checksum and the title after it) go as one write from the first
// to the last, the unchanged bytes between them written as they are.
bool isSingleWrite(const EditStream &edits, qint64 *start, qint64 *end)
{
    if (edits.size() != edits.baseSize())
        return false;
    *start = -1;
    for (const CommitPiece &placed : placedPieces(edits)) {
        // A base range elsewhere than its source is a move, no unchanged byte.
        if (placed.piece.kind == EditStream::PieceKind::Base && placed.piece.source == placed.start)
            continue;
        if (*start < 0)
            *start = placed.start;
        *end = placed.start + placed.piece.length;
        if (*start / pageSize != (*end - 1) / pageSize)
            return false;
    }
    return *start >= 0;
}

#ifdef Q_OS_UNIX

// Lets go of files that a save replaced, and of journals a recovery removed, on a thread of its own
// (FileCommit::closeUnlinked). The last close of a file that no name leads to any more frees its
// blocks and its pages in the page cache: milliseconds for a file of megabytes, or a wait for the
// disk, which the saving or reading thread then spends on its next file instead. A save that finds no
// room for its new file first waits until these files are let go of, since their blocks may be the
// room it needs.
class ReplacedFiles
{
public:
    static ReplacedFiles &instance()
    {
        // Never destroyed: its thread may still wait for work while the process ends, and the
        // system closes what is left then.
        static ReplacedFiles *files = [] {
            auto *made = new ReplacedFiles;
            ::pthread_atfork(&ReplacedFiles::beforeFork, &ReplacedFiles::afterForkInParent,
                             &ReplacedFiles::afterForkInChild);
            return made;
        }();
        return *files;
    }

    // Closes handle (a duplicate of the replaced file's own) on the thread; where no thread can be
    // started, or many handles wait for it already, here and now.
    void release(int handle)
    {
        QMutexLocker locker(&_mutex);
        if (_closeHere || _handles.size() >= maxWaiting) {
            locker.unlock();
            ::close(handle);
            return;
        }
        if (!_started) {
            try {
                std::thread(&ReplacedFiles::run, this).detach();
                _started = true;
            } catch (const std::system_error &) {
                locker.unlock();
                ::close(handle);
                return;
            }
        }
        // The thread takes every handle waiting when it wakes: woken for the first, it waits a
        // moment for the rest of a run (thousands of old journals) unless a batch fills first,
        // rather than being woken for each.
        _handles.push_back(handle);
        if (_handles.size() == 1 || _handles.size() % wakeBatch == 0)
            _work.wakeOne();
    }

    // Waits until every file handed over so far is closed.
    void waitReleased()
    {
        QMutexLocker locker(&_mutex);
        if (!_handles.empty())
            _work.wakeOne();
        while (!_handles.empty() || _closing)
            _done.wait(&_mutex);
    }

private:
    // A removal of thousands of journals hands over one handle each; the process keeps room for
    // its other files.
    static constexpr size_t maxWaiting = 64;
    static constexpr size_t wakeBatch = 16;
    static constexpr unsigned long gatherMilliseconds = 5;

    ReplacedFiles() = default;

    // A process forked while the thread held the lock would find it held for good, with no thread
    // to let go of it (a child that saves or reads before it runs another program, as tests do):
    // the fork waits for the lock, and the child, which has none of the parent's threads, closes
    // what waits and all it is given itself, never touching the thread's wait conditions.
    static void beforeFork() { instance()._mutex.lock(); }
    static void afterForkInParent() { instance()._mutex.unlock(); }
    static void afterForkInChild()
    {
        ReplacedFiles &files = instance();
        for (const int handle : files._handles)
            ::close(handle);
        files._handles.clear();
        files._closing = false;
        files._closeHere = true;
        files._mutex.unlock();
    }

    void run()
    {
        QMutexLocker locker(&_mutex);
        for (;;) {
            while (_handles.empty())
                _work.wait(&_mutex);
            if (_handles.size() < wakeBatch)
                _work.wait(&_mutex, gatherMilliseconds);
            const std::vector<int> handles = std::move(_handles);
            _handles.clear();
            _closing = true;
            locker.unlock();
            for (const int handle : handles)
                ::close(handle);
            locker.relock();
            _closing = false;
            _done.wakeAll();
        }
    }

    QMutex _mutex;
    QWaitCondition _work;
    QWaitCondition _done;
    std::vector<int> _handles;
    bool _closing = false;
    bool _started = false;
    bool _closeHere = false; // in a forked child, which has no thread to hand to
};

// Writes the pieces of a new content into a new file in content order. A long base range goes from
// file to file in the kernel. Short pieces (the page headers and bodies of a renumbered Ogg stream,
// thousands of them) gather in a buffer that goes out in one write, their base bytes read a window
// of the old file at a time: a few system calls a mebibyte instead of two a piece.
class PieceWriter
{
public:
    PieceWriter(int source, int target, const EditStream &edits)
        : _source(source)
        , _target(target)
        , _edits(edits)
        , _copyMeans(target)
    {
        // Reserved, the buffer keeps its room when emptied after each write.
        _gathered.reserve(int(gatherLength));
    }

    // The error number of a failed write or read, 0 on success; throws where new bytes cannot be
    // read.
    int put(const EditStream::Piece &piece, qint64 start)
    {
        const bool bigBase = piece.kind == EditStream::PieceKind::Base && piece.length >= kernelCopyLength;
        // A long run of new bytes in memory (a grown tag) is written from there, not copied first.
        const char *added = piece.kind == EditStream::PieceKind::Added && piece.length >= directAddedLength
                                ? _edits.addedInMemory(piece.source)
                                : nullptr;
        if (added) {
            if (const int error = flush())
                return error;
            const int error = FileStream::Device::writeDescriptor(_target, start, added, piece.length);
            if (error == 0)
                _copyMeans.writeback.written(start, piece.length);
            return error;
        }
        if (bigBase || piece.kind == EditStream::PieceKind::Zero) {
            if (const int error = flush())
                return error;
            // Zero pieces stay as the room taken for the file (or a hole of its cut) leaves them.
            return piece.kind == EditStream::PieceKind::Zero
                       ? 0
                       : copyRange(_source, piece.source, _target, start, piece.length, _copyMeans);
        }
        for (qint64 done = 0; done < piece.length;) {
            if (_gathered.size() == gatherLength)
                if (const int error = flush())
                    return error;
            if (_gathered.isEmpty())
                _gatheredStart = start + done;
            const qint64 n = std::min(piece.length - done, gatherLength - _gathered.size());
            const int at = _gathered.size();
            _gathered.resize(at + int(n));
            if (piece.kind == EditStream::PieceKind::Added)
                _edits.readAdded_E(piece.source + done, _gathered.data() + at, n);
            else if (const int error = copyFromWindow(piece.source + done, n, _gathered.data() + at))
                return error;
            done += n;
        }
        return 0;
    }

    // Writes what is gathered still.
    int finish() { return flush(); }

private:
    // A base range this long goes through the kernel (the audio of a small file among them, as the
    // file system's own copy takes it); everything shorter gathers into writes of the other size.
    static constexpr qint64 kernelCopyLength = 32 * 1024;
    static constexpr qint64 gatherLength = 1024 * 1024;
    static constexpr qint64 directAddedLength = 64 * 1024;

    // Copies count bytes of the old file from source, through a window of it read at once; a
    // window grows with each refill: one short piece (an unchanged header) costs no mebibyte, a
    // run of thousands (Ogg pages) few reads.
    int copyFromWindow(qint64 source, qint64 count, char *to)
    {
        if (source < _windowStart || source + count > _windowStart + _window.size()) {
            _windowLength = std::min(gatherLength, std::max(_windowLength * 2, count));
            _window.resize(int(_windowLength));
            int error = 0;
            const qint64 read =
                FileStream::Device::readDescriptor(_source, source, _window.data(), _windowLength, &error);
            if (read < count) {
                _window.resize(0);
                return error ? error : EIO; // the old file ended early
            }
            _window.resize(int(read));
            _windowStart = source;
        }
        memcpy(to, _window.constData() + (source - _windowStart), size_t(count));
        return 0;
    }

    int flush()
    {
        if (_gathered.isEmpty())
            return 0;
        const int error =
            FileStream::Device::writeDescriptor(_target, _gatheredStart, _gathered.constData(), _gathered.size());
        if (error == 0)
            _copyMeans.writeback.written(_gatheredStart, _gathered.size());
        _gathered.resize(0);
        return error;
    }

    const int _source;
    const int _target;
    const EditStream &_edits;
    QByteArray _gathered;
    qint64 _gatheredStart = 0;
    // The bytes of the old file from _windowStart on, which short base pieces are taken from.
    QByteArray _window;
    qint64 _windowStart = 0;
    // Half a page: the first refill reads one page (the unchanged header before a grown tag), not
    // tens of KiB of audio that the kernel copies anyway.
    qint64 _windowLength = FileCommit::pageSize / 2;
    // Where a big base range is not copied in the kernel's own way.
    CopyMeans _copyMeans;
};

// Writes the content into the new file beside the old one and renames it over that: true when done,
// false (with the new file gone) when the disk has no room for it; throws on any other failure.
bool writeBeside_E(EditStream &edits, FileStream &file, int handle, const QString &temporary,
                   const QByteArray &target, const struct stat &status)
{
    const QByteArray temporaryName = QFile::encodeName(temporary);
    const int source = static_cast<QFile *>(file.device())->handle();
    auto discard = [&] {
        ::close(handle);
        ::unlink(temporaryName.constData());
    };
    auto fail = [&](unsigned int id, int error) {
        discard();
        return Exception(id, {QDir::toNativeSeparators(temporary), SystemErrorText::of(error)});
    };

    const qint64 size = edits.size();
    // All the room first: a disk without it refuses here, before anything else is written. Taken,
    // it gives the new file its whole size too.
    bool sized = size == 0;
    if (size > 0) {
        int error = ::posix_fallocate(handle, 0, off_t(size));
        if (isNoRoom(error)) {
            // Tried again even where nothing waits to be let go of by now: the thread may have
            // let go of the file that held the room since the first try.
            ReplacedFiles::instance().waitReleased();
            error = ::posix_fallocate(handle, 0, off_t(size));
        }
        if (isNoRoom(error)) {
            discard();
            return false;
        }
        sized = error == 0;
    }
    PieceWriter writer(source, handle, edits);
    int error = 0;
    try {
        for (const CommitPiece &placed : placedPieces(edits))
            if ((error = writer.put(placed.piece, placed.start)) != 0)
                break;
    } catch (const Exception &) {
        discard();
        throw;
    }
    if (error == 0)
        error = writer.finish();
    if (isNoRoom(error)) {
        discard();
        return false;
    }
    if (error != 0)
        throw fail(0x4f815c8c_msg, error);
    // Only where the room could not be taken (a file system without it): a cut to the size it
    // already has costs milliseconds on a file whose blocks are being written out.
    if (!sized && ::ftruncate(handle, off_t(size)) != 0)
        throw fail(0x4f815c8c_msg, errno);
    // Owner and group where the process may (the group alone where it may only that), then the
    // bits, since a change of owner clears the set-user-id bit.
    if (::fchown(handle, status.st_uid, status.st_gid) != 0)
        (void)::fchown(handle, uid_t(-1), status.st_gid);
    if (::fchmod(handle, status.st_mode & 07777) != 0)
        throw fail(0xe3858c65_msg, errno);
    if (const int error = copyAttributes(source, handle))
        throw fail(0xe3858c65_msg, error);
    if (::fsync(handle) != 0) {
        const int error = errno;
        if (isNoRoom(error)) {
            discard();
            return false;
        }
        throw fail(0x4f815c8c_msg, error);
    }
    if (::rename(temporaryName.constData(), target.constData()) != 0) {
        const int error = errno;
        discard();
        throw Exception(0xe9553b84_msg,
                        {QDir::toNativeSeparators(QFile::decodeName(target)), QDir::toNativeSeparators(temporary),
                         SystemErrorText::of(error)});
    }
#ifdef Q_OS_LINUX
    // The replaced file goes at the last close of a handle of it, else the stream's own close. A
    // duplicate of it stays, and the stream's handle leads to the new file from now on (which its
    // file is now), so that the stream's close is a cheap one.
    int replaced = ::fcntl(source, F_DUPFD_CLOEXEC, 0);
    if (replaced >= 0 && ::dup3(handle, source, O_CLOEXEC) != source) {
        ::close(replaced);
        replaced = -1;
    }
#endif
    ::close(handle);
    // The rename itself reaches the disk with the folder.
    const int folder =
        ::open(QFile::encodeName(FileSystem::parentPath(temporary)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
#ifdef Q_OS_LINUX
    // Only now: freeing the old blocks is a change of the file system that a flush before it
    // would wait for.
    if (replaced >= 0)
        FileCommit::closeUnlinked(replaced);
#endif
    return true;
}

// The path of the file itself, through symbolic links: the name a journal gives for its recovery.
QString resolvedPath_E(const FileStream &file)
{
    char *resolved = ::realpath(QFile::encodeName(file.name()).constData(), nullptr);
    if (!resolved)
        throw Exception(0xc3a7eeb0_msg, {file.identifier(), SystemErrorText::of(errno)});
    const QString result = QFile::decodeName(resolved);
    ::free(resolved);
    return result;
}

// Applies the edits to the file in place under a journal, beside the file or, where its folder
// takes none, in the state folder; refuses the save before the file changes where neither has room.
// A save that moves base ranges flushes the journal and each step, so that a power cut in the middle
// of a move that takes seconds leaves a file that the journal finishes. A save that only writes new
// bytes over old ones (a title: a few KiB in two places) flushes nothing: a flush costs milliseconds
// on a disk, several times a save that writes the bytes alone, and the journal written before the
// file in the page cache already makes a kill or a crash of the program leave the old file or the
// new one, as a writer of tags that flushes nothing promises no more against a power cut.
void commitJournaled_E(EditStream &edits, FileStream &file, const QString &targetPath, bool flushed)
{
    const int handle = static_cast<QFile *>(file.device())->handle();
    SaveJournal journal;
    KeptJournalFile *kept = flushed ? nullptr : KeptJournalFile::tryAcquire();
    const auto release = qScopeGuard([&kept] {
        if (kept)
            kept->release();
    });
    if (kept && journal.createIn_E(kept->handle(), kept->path(), targetPath, edits, handle) != 0) {
        kept->release();
        kept = nullptr;
    }
    if (!kept) {
        // Beside the file itself (not beside a symbolic link to it): a recovery runs a journal in
        // a file's folder only over a file of that folder.
        int error = journal.create_E(QString(), targetPath, edits, handle, flushed);
        if (error == EACCES || error == EPERM || error == EROFS || isNoRoom(error)) {
            const int stateError = SaveJournal::makeStateFolder()
                                       ? journal.create_E(SaveJournal::stateFolder(), targetPath, edits, handle, flushed)
                                       : EACCES;
            // The reason of the file's own folder tells more where the other is not there at all.
            error = stateError == ENOENT || stateError == EACCES ? error : stateError;
        }
        if (isNoRoom(error))
            throw Exception(0x9d28f9e2_msg, {file.identifier(), SystemErrorText::of(error)});
        if (error != 0)
            throw Exception(0x3e0005a7_msg, {file.identifier(), SystemErrorText::of(error)});
    }
    // The run takes the room first: a disk without it refuses there, and the file is as it was.
    try {
        journal.run_E(file, handle);
    } catch (const Exception &exception) {
        // A run that changed no byte leaves the old file: its journal goes with the save.
        if (!journal.changedFile()) {
            journal.remove();
            throw;
        }
        // The journal stays for the next load or save of the folder to finish. A kept one goes
        // unlocked, and the folder of journals does not change with that: its next look lists it
        // all the same, in this process as in the next one.
        if (kept) {
            const QString folder = kept->folder();
            kept->abandon();
            kept = nullptr;
            forgetLook(folder);
        }
        throw Exception(0x156a14ac_msg, {file.identifier(), exception.message()});
    }
    journal.remove();
}

#endif

} // namespace

namespace {

// A save's lock of its file taken, one that reads share taken, or only asked after.
enum class LockRequest { Take, Share, Ask };

// Who holds a lock of a file that a request waited for.
struct LockHolder
{
    bool held = false;
    // The process of another program's lock where the system tells it (a lock of a process, not
    // of an open file: those of this program's saves, and most others, name none); 0 otherwise.
    qint64 process = 0;
};

std::atomic<int> defaultLockWaitSeconds{FileCommit::saveLockSeconds};
thread_local FileCommit::LockWait *currentLockWait = nullptr;

qint64 steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The deadline of a wait of seconds, or of the thread's LockWait where seconds is below 0.
qint64 deadlineOf(int seconds)
{
    if (seconds < 0 && currentLockWait)
        return currentLockWait->deadline();
    return steadyMilliseconds() + qint64(seconds < 0 ? FileCommit::lockWaitSeconds() : seconds) * 1000;
}

#ifdef Q_OS_LINUX
// The lock that stands in the way of one of type on the open file (F_OFD_GETLK tells the locks of
// processes with their process, and those of open files without).
LockHolder holderOf(int handle, short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    if (::fcntl(handle, F_OFD_GETLK, &lock) != 0 || lock.l_type == F_UNLCK)
        return {};
    return {true, lock.l_pid > 0 ? qint64(lock.l_pid) : 0};
}

bool setLock(int handle, short type, int *error)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    if (::fcntl(handle, F_OFD_SETLK, &lock) == 0)
        return true;
    *error = errno;
    return false;
}
#endif

// Pauses between two tries of a wait, longer each time up to 50 ms: false once the deadline has
// passed or the thread's wait was cancelled (*error then says which).
bool pauseBeforeNextTry(qint64 deadline, std::chrono::milliseconds *pause, int *error)
{
    if (currentLockWait && currentLockWait->isCanceled()) {
        *error = ECANCELED;
        return false;
    }
    const qint64 left = deadline - steadyMilliseconds();
    if (left <= 0) {
        *error = EAGAIN;
        return false;
    }
    std::this_thread::sleep_for(std::min(*pause, std::chrono::milliseconds(left)));
    *pause = std::min(*pause * 2, std::chrono::milliseconds(50));
    return true;
}

// Makes the request of the open file again and again until the file system grants it, rather than
// waiting in the kernel: a waiting lock has no end of its own, and a save that hangs (a network
// mount gone) must not hang every other save and read of its file. 0; EAGAIN at the deadline
// (seconds, or the thread's LockWait for seconds below 0) or ECANCELED where that was cancelled,
// with the holder as last seen; or the error number of a file system that takes no locks. 0 where
// there are no locks of open files. A lock taken holds a lock of the whole file by flock too, which
// other programs take as theirs and no fcntl lock sees.
int untilGranted(int handle, LockRequest request, int seconds, LockHolder *holder = nullptr)
{
#ifdef Q_OS_LINUX
    const qint64 deadline = deadlineOf(seconds);
    auto pause = std::chrono::milliseconds(1);
    const short type = request == LockRequest::Take ? F_WRLCK : F_RDLCK;
    for (;;) {
        int error = EAGAIN;
        LockHolder seen;
        if (request == LockRequest::Ask) {
            seen = holderOf(handle, type);
            if (!seen.held)
                return 0;
        } else if (setLock(handle, type, &error)) {
            if (::flock(handle, (request == LockRequest::Take ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0
                || errno != EWOULDBLOCK)
                return 0; // a file system without flock has the fcntl lock alone
            // Another program's flock: nothing is held while it holds that.
            struct flock unlock = {};
            unlock.l_type = F_UNLCK;
            unlock.l_whence = SEEK_SET;
            ::fcntl(handle, F_OFD_SETLK, &unlock);
            seen.held = true;
            error = EAGAIN;
        } else if (error == EINTR) {
            continue;
        } else if (error == EAGAIN || error == EACCES) {
            seen = holderOf(handle, type);
            seen.held = true;
        } else {
            return error;
        }
        if (holder)
            *holder = seen;
        if (seconds == 0)
            return EAGAIN;
        if (!pauseBeforeNextTry(deadline, &pause, &error))
            return error;
    }
#else
    Q_UNUSED(handle)
    Q_UNUSED(request)
    Q_UNUSED(seconds)
    Q_UNUSED(holder)
    return 0;
#endif
}

// The refusal of a read (or of a save, with forSave) of the file that stayed locked by holder
// until the wait ended (or whose wait was cancelled, error ECANCELED); not logged by a batch's
// first try.
Exception lockRefusal(const FileStream &file, bool forSave, const LockHolder &holder, int error)
{
    const bool log = !currentLockWait || !currentLockWait->isQuiet();
    if (error == ECANCELED)
        return Exception(forSave ? 0xef367fac_msg : 0xd57c7f53_msg, {file.identifier()}, log);
    const QString seconds = QString::number(FileCommit::lockWaitSeconds());
    if (holder.process > 0)
        return Exception(forSave ? 0x2366ba5d_msg : 0xa63a2167_msg,
                         {file.identifier(), QString::number(holder.process), seconds}, log);
    return Exception(forSave ? 0x7c658a67_msg : 0xa3fe268d_msg, {file.identifier(), seconds}, log);
}

// Waits for the file's lock as request asks: 0, or the error number of a file system that takes no
// locks; throws the refusal where it stayed held until the wait ended or the wait was cancelled.
int untilGranted_E(const FileStream &file, int handle, LockRequest request, bool forSave)
{
    LockHolder holder;
    const int error = untilGranted(handle, request, -1, &holder);
    if (error == EAGAIN || error == ECANCELED)
        throw lockRefusal(file, forSave, holder, error);
    return error;
}


// Journals whose run a lock of their file held off while no save held the journal (another
// program's lock of the file, which the recovery's lock must not wait for): by the device and
// inode of their file, so that a read of that file waits for the lock and finishes the journal
// before it shows the file half written.
QMutex heldOffMutex;
QHash<QPair<quint64, quint64>, QString> &heldOffJournals()
{
    static QHash<QPair<quint64, quint64>, QString> journals;
    return journals;
}

// Notes the journal that a listing found held, where no save holds it.
void noteIfHeldOff(const QString &journalPath)
{
#ifdef Q_OS_UNIX
    const int folder =
        ::open(QFile::encodeName(FileSystem::parentPath(journalPath)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    {
        SaveJournal journal;
        if (journal.open(folder, journalPath) == SaveJournal::Found::Journal && journal.isComplete()) {
            QMutexLocker locker(&heldOffMutex);
            heldOffJournals().insert(qMakePair(journal.device(), journal.inode()), journalPath);
        }
    }
    ::close(folder);
#else
    Q_UNUSED(journalPath)
#endif
}

// Whether no journal stays for a file of its own and none was held off by a lock: then a read or a
// save of any file finds nothing to finish before it reads.
bool nothingHeldOff()
{
    if (SaveRecovery::anyStaying())
        return false;
    QMutexLocker locker(&heldOffMutex);
    return heldOffJournals().isEmpty();
}

// Finishes the journal of the open file that a lock held off, waiting for the lock as a read or a
// save does: whether it was finished (or went). Throws the refusal of the read (or the save) that
// names the journal and who holds the file where it is still held at the end of the wait.
bool finishHeldOffJournal_E(const FileStream &file, bool forSave)
{
#ifdef Q_OS_LINUX
    const int handle = static_cast<const QFile *>(file.device())->handle();
    QString journalPath;
    QPair<quint64, quint64> key;
    {
        // Mostly none: then no look at the file.
        QMutexLocker locker(&heldOffMutex);
        if (heldOffJournals().isEmpty())
            return false;
    }
    struct stat status;
    if (::fstat(handle, &status) != 0)
        return false;
    key = qMakePair(quint64(status.st_dev), quint64(status.st_ino));
    {
        QMutexLocker locker(&heldOffMutex);
        journalPath = heldOffJournals().value(key);
    }
    if (journalPath.isEmpty())
        return false;
    const qint64 deadline = deadlineOf(-1);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        const SaveRecovery::Outcome outcome = SaveRecovery::recover(journalPath);
        if (outcome != SaveRecovery::Outcome::Held) {
            QMutexLocker locker(&heldOffMutex);
            if (heldOffJournals().value(key) == journalPath)
                heldOffJournals().remove(key);
            return outcome == SaveRecovery::Outcome::Settled;
        }
        const LockHolder holder = holderOf(handle, F_WRLCK);
        int error = 0;
        if (!pauseBeforeNextTry(deadline, &pause, &error)) {
            if (error == ECANCELED)
                throw lockRefusal(file, forSave, holder, error);
            const bool log = !currentLockWait || !currentLockWait->isQuiet();
            const QString journal = QDir::toNativeSeparators(journalPath);
            if (holder.process > 0)
                throw Exception(forSave ? 0x5864b217_msg : 0x1250f7f4_msg,
                                {file.identifier(), journal, QString::number(holder.process)}, log);
            throw Exception(forSave ? 0x2f1fb1cb_msg : 0xc1839428_msg, {file.identifier(), journal}, log);
        }
    }
#else
    Q_UNUSED(file)
    Q_UNUSED(forSave)
    return false;
#endif
}
} // namespace

namespace {

// commit_E once the file is locked and checked.
FileCommit::Path commitChecked_E(EditStream &edits, FileStream &file);

// Where the content differs from the base at the same offset (new bytes, and old ones moved): its
// offsets and lengths, with the new bytes where the edits hold them in memory.
std::vector<FileStream::Device::WrittenRange> writtenRanges(const EditStream &edits)
{
    using Kind = EditStream::PieceKind;
    // Padding: zeros are zeros wherever they are written. A page of them: a larger padding is
    // read back rather than held in memory for good.
    static const QByteArray zeros(4096, '\0');
    std::vector<FileStream::Device::WrittenRange> ranges;
    for (const CommitPiece &placed : placedPieces(edits)) {
        const EditStream::Piece &piece = placed.piece;
        if (piece.kind == Kind::Base && piece.source == placed.start)
            continue;
        const char *bytes = piece.kind == Kind::Added                               ? edits.addedInMemory(piece.source)
                            : piece.kind == Kind::Zero && piece.length <= zeros.size() ? zeros.constData()
                                                                                      : nullptr;
        ranges.push_back({placed.start, piece.length, bytes});
    }
    return ranges;
}

} // namespace

FileCommit::Path FileCommit::commit_E(EditStream &edits, FileStream &file)
{
    if (!edits.isChanged())
        return Path::Unchanged;
    if (file.isScratch()) {
        // Nothing of value to keep whole: the copy beside, a journal and their flushes would only
        // cost time.
        SaveJournal::applyUnjournaled_E(edits, file);
        return Path::InPlace;
    }
#ifdef Q_OS_UNIX
    // One save of a file at a time, in every process: from before anything of the file is looked at
    // again (its journals, its bytes for the plan) to its end.
    const int lockedHandle = static_cast<QFile *>(file.device())->handle();
    auto *known = dynamic_cast<FileStream::Device *>(file.device());
    // One taken at the open (finishStayingJournals) is held to the close, which lets it go.
    const bool lockedAtOpen = known && known->takeSaveLock();
    if (!lockedAtOpen)
        untilGranted_E(file, lockedHandle, LockRequest::Take, true);
    const auto unlock = qScopeGuard([&file, lockedHandle, lockedAtOpen] {
        // The lock goes with its open file: one closed meanwhile took it along.
        if (!lockedAtOpen && static_cast<QFile *>(file.device())->handle() == lockedHandle)
            unlockFile(lockedHandle);
    });
    // A save of another process that ended while this one waited, or between this one's read and
    // its lock, changed what the edits were made from: the bytes this save would keep could mix
    // with that save's. It is refused; that save stays whole.
    if (known && !known->isAsKnown())
        throw Exception(0xd6f61398_msg, {file.identifier()});
    // The read before the save finished such a journal where it could; one that still stays waits.
    SaveRecovery::refuseSaveWhileStaying_E(static_cast<QFile *>(file.device())->handle(), file.identifier());
    const Path path = commitChecked_E(edits, file);
    // Still under the lock: the next save compares the file with what this one left.
    if (known && path != Path::Unchanged)
        known->takeSavedAsKnown(writtenRanges(edits), path == Path::InPlace);
    return path;
#else
    return commitChecked_E(edits, file);
#endif
}

namespace {

FileCommit::Path commitChecked_E(EditStream &edits, FileStream &file)
{
    using Path = FileCommit::Path;
    const bool keepsOffsets = edits.keepsBaseOffsets();
    if (keepsOffsets) {
        // Writers rewrite whole blocks for a title: only the bytes that differ are written (and
        // journaled), often one write within a page that needs no journal.
        edits.keepUnchangedBase_E();
        if (!edits.isChanged())
            return Path::InPlace;
    }
    qint64 start = 0;
    qint64 end = 0;
    if (isSingleWrite(edits, &start, &end)) {
        IoStream &content = edits;
        content.seek_E(start);
        const QByteArray bytes = content.read_E(end - start);
        file.seek_E(start);
        file.write_E(bytes);
        return Path::InPlace;
    }
#ifdef Q_OS_UNIX
    if (keepsOffsets) {
        // Only the changed ranges are written, whatever lies between them; the journal makes
        // several writes (or a growth at the end) one step for a kill. It names the file as it
        // was opened: a recovery through a symbolic link reaches the same file, which the journal
        // checks by its device and inode. The stream's name is absolute already: no look at the
        // working folder.
        commitJournaled_E(edits, file, file.name(), false);
        return Path::InPlace;
    }
    // A symbolic link is saved through to its target.
    const QString targetName = resolvedPath_E(file);
    auto *device = static_cast<QFile *>(file.device());
    struct stat status;
    if (::fstat(device->handle(), &status) != 0)
        throw Exception(0xc3a7eeb0_msg, {file.identifier(), SystemErrorText::of(errno)});
    unsigned int reason = 0;
    if (status.st_nlink > 1) {
        // A rename would leave the other names with the old file.
        reason = 0xa49e6a64_msg;
    } else {
        const QByteArray target = QFile::encodeName(targetName);
        const QString folder = FileSystem::parentPath(targetName);
        // The save looked at its folder before it read the file; another folder (that of a link's
        // target) is looked at once. A look whenever the folder changed would list it again after
        // every save of a batch, each of which changes it by its own rename.
        FileCommit::removeLeftoversOnFirstLook(folder);
        QString temporary;
        int error = 0;
        const int handle = FileCommit::createTemporary(folder, FileSystem::fileName(targetName), &temporary, &error);
        if (handle >= 0) {
            if (writeBeside_E(edits, file, handle, temporary, target, status))
                return Path::Beside;
            reason = 0x25e88ef0_msg;
        } else if (error == EACCES || error == EPERM || error == EROFS) {
            reason = 0x0f2d2289_msg;
        } else if (isNoRoom(error)) {
            reason = 0x25e88ef0_msg;
        } else {
            throw Exception(0xfbc53c21_msg, {file.identifier(), SystemErrorText::of(error)});
        }
    }
    if (reason == 0x25e88ef0_msg)
        Logger::warning(reason, {file.identifier()});
    else
        Logger::info(reason, {file.identifier()});
    commitJournaled_E(edits, file, targetName, true);
#else
    SaveJournal::applyUnjournaled_E(edits, file);
#endif
    return Path::InPlaceFallback;
}

} // namespace

FileCommit::LockWait::LockWait(int seconds, bool (*canceled)(void *), void *context)
    : _deadline(steadyMilliseconds() + qint64(seconds) * 1000)
    , _canceled(canceled)
    , _context(context)
    , _quiet(seconds == 0)
    , _outer(currentLockWait)
{
    currentLockWait = this;
}

FileCommit::LockWait::~LockWait()
{
    currentLockWait = _outer;
}

int FileCommit::lockWaitSeconds()
{
    return defaultLockWaitSeconds.load();
}

void FileCommit::setLockWaitSeconds(int seconds)
{
    defaultLockWaitSeconds.store(std::max(0, seconds));
}

bool FileCommit::isLockRefusal(unsigned int id)
{
    switch (id) {
    case 0x7c658a67_msg:
    case 0xa3fe268d_msg:
    case 0x2366ba5d_msg:
    case 0xa63a2167_msg:
    case 0xef367fac_msg:
    case 0xd57c7f53_msg:
    case 0x1250f7f4_msg:
    case 0xc1839428_msg:
    case 0x5864b217_msg:
    case 0x2f1fb1cb_msg:
        return true;
    default:
        return false;
    }
}

int FileCommit::lockFile(int handle, int seconds)
{
    return untilGranted(handle, LockRequest::Take, seconds);
}

void FileCommit::unlockFile(int handle)
{
#ifdef Q_OS_LINUX
    struct flock lock = {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    ::fcntl(handle, F_OFD_SETLK, &lock);
    ::flock(handle, LOCK_UN);
#else
    Q_UNUSED(handle)
#endif
}

void FileCommit::closeUnlinked(int handle)
{
#ifdef Q_OS_UNIX
    ReplacedFiles::instance().release(handle);
#else
    Q_UNUSED(handle)
#endif
}

bool FileCommit::lockForRead_E(const FileStream &file)
{
    const auto *device = dynamic_cast<const FileStream::Device *>(file.device());
    if (!device || !device->isPositional())
        return false;
    // Locked before its open looked at the file: the file is as the open found it.
    if (device->isReadLockedSinceOpen())
        return false;
    return untilGranted_E(file, device->handle(), LockRequest::Share, false) == 0 && !device->isUnchangedSinceOpen();
}

bool FileCommit::tryLockForRead(int handle)
{
    // A journal that waits to be finished must not find the file locked by the read that finishes it.
    return nothingHeldOff() && untilGranted(handle, LockRequest::Share, 0) == 0;
}

void FileCommit::refuseIfChanged_E(FileStream &file)
{
#ifdef Q_OS_UNIX
    const auto *known = dynamic_cast<const FileStream::Device *>(file.device());
    if (!known || !known->isPositional() || file.isScratch())
        return;
    untilGranted_E(file, known->handle(), LockRequest::Take, true);
    const auto unlock = qScopeGuard([handle = known->handle()] { unlockFile(handle); });
    if (!known->isAsKnown())
        throw Exception(0xd6f61398_msg, {file.identifier()});
#else
    Q_UNUSED(file)
#endif
}

bool FileCommit::finishStayingJournals(const FileStream &file, bool forSave)
{
    const auto *device = qobject_cast<const QFile *>(file.device());
    if (!device || device->handle() < 0)
        return false;
    auto *fileDevice = dynamic_cast<FileStream::Device *>(file.device());
    if (fileDevice && fileDevice->isPositional() && nothingHeldOff()) {
        // Nothing to finish: the lock itself waits for a running save, and a query before it would
        // only ask what the lock learns. A read takes its shared lock next (lockForRead_E); a save
        // takes its own now and keeps it to its close, so that the commit asks for nothing more.
        if (!forSave)
            return false;
        if (untilGranted_E(file, fileDevice->handle(), LockRequest::Take, true) == 0)
            fileDevice->noteSaveLockTaken();
        return false;
    }
    // The journal's run takes the file's lock by a handle of its own: the read's waits until then.
    if (fileDevice)
        fileDevice->releaseReadLockOfOpen();
    // A save that runs in place leaves the file half written until it ends: a read waits for it.
    untilGranted_E(file, device->handle(), LockRequest::Ask, forSave);
    bool settled = false;
    SaveRecovery::finishStayingOf(device->handle(), &settled);
    return finishHeldOffJournal_E(file, forSave) || settled;
}

int FileCommit::createTemporary(const QString &folder, const QString &fileName, QString *path, int *error,
                                TemporaryKind kind)
{
#ifdef Q_OS_UNIX
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // A long name is shortened so that the marks still fit into a name of NAME_MAX bytes.
    QString stem = fileName;
    const char *mark = markOf(kind);
    const int marks = 1 + int(strlen(mark)) + temporaryRandomLength;
    while (!stem.isEmpty() && QFile::encodeName(stem).size() + marks > NAME_MAX)
        stem.chop(stem.size() >= 2 && stem.at(stem.size() - 1).isLowSurrogate() ? 2 : 1);
    const QString prefix = QDir(folder).filePath(QLatin1Char('.') + stem + QLatin1String(mark));
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = prefix;
        for (int i = 0; i < temporaryRandomLength; ++i)
            name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
        const QByteArray encoded = QFile::encodeName(name);
        const int handle = ::open(encoded.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (handle < 0) {
            if (errno == EEXIST)
                continue;
            *error = errno;
            return -1;
        }
        // Locked against removal as a leftover; a removal that came first shows as another file
        // (or none) under the name, and the next name is tried.
        struct stat own, named;
        if (::flock(handle, LOCK_EX) != 0 || ::fstat(handle, &own) != 0 || ::stat(encoded.constData(), &named) != 0
            || own.st_ino != named.st_ino || own.st_dev != named.st_dev) {
            ::close(handle);
            continue;
        }
        *path = name;
        return handle;
    }
    *error = EEXIST;
    return -1;
#else
    Q_UNUSED(folder)
    Q_UNUSED(fileName)
    Q_UNUSED(path)
    Q_UNUSED(kind)
    *error = ENOSYS;
    return -1;
#endif
}

bool FileCommit::isTemporaryName(const QString &fileName, TemporaryKind kind)
{
    const QByteArray encoded = fileName.toUtf8();
    quint64 device = 0;
    quint64 inode = 0;
    // A journal that stays has a name of its own.
    return isTemporaryEncodedName(encoded.constData(), size_t(encoded.size()), markOf(kind))
           || (kind == TemporaryKind::Journal
               && JournalIndex::parseStaying(encoded.constData(), size_t(encoded.size()), &device, &inode));
}

namespace {

// What a listing of a folder for leftovers left: whether something stays that a later look must
// see again whatever changed (a running save's file or journal), and whether a journal stays that
// its file finds when it is read (SaveRecovery).
struct Leftovers
{
    bool held = false;
    bool staying = false;
};

void listLeftovers(const QString &folder, Leftovers *leftovers)
{
#ifdef Q_OS_UNIX
    // One plain listing: this runs for the first file of every folder a load reads.
    QByteArray path = QFile::encodeName(folder);
    DIR *listing = ::opendir(path.constData());
    if (!listing)
        return;
    if (!path.endsWith('/'))
        path += '/';
    const int folderLength = path.size();
    // Entries that find journals kept beside their files live in the state folder alone.
    const bool stateFolder = QDir::cleanPath(folder) == QDir::cleanPath(SaveJournal::stateFolder());
    while (const struct dirent *entry = ::readdir(listing)) {
        // A link named as a journal is told about too (SaveRecovery), never followed.
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK)
            continue;
        const size_t nameLength = strlen(entry->d_name);
        quint64 device = 0;
        quint64 inode = 0;
        if (stateFolder && entry->d_type != DT_REG && JournalIndex::parse(entry->d_name, nameLength, &device, &inode)) {
            path.truncate(folderLength);
            path += entry->d_name;
            SaveRecovery::noteIndexEntry(QFile::decodeName(path), device, inode);
            continue;
        }
        // A journal that stays is found by its file when that is read: known here unopened.
        if (entry->d_type != DT_LNK && JournalIndex::parseStaying(entry->d_name, nameLength, &device, &inode)) {
            path.truncate(folderLength);
            path += entry->d_name;
            SaveRecovery::noteStayingJournal(QFile::decodeName(path), device, inode);
            leftovers->staying = true;
            continue;
        }
        const bool journal = isTemporaryEncodedName(entry->d_name, nameLength, journalMark)
                             || isTemporaryEncodedName(entry->d_name, nameLength, keptJournalMark);
        if (!journal && entry->d_type == DT_LNK)
            continue;
        if (!journal && !isTemporaryEncodedName(entry->d_name, nameLength, temporaryMark))
            continue;
        path.truncate(folderLength);
        path += entry->d_name;
        if (journal) {
            const QString journalPath = QFile::decodeName(path);
            const SaveRecovery::Outcome outcome = SaveRecovery::recover(journalPath);
            // This process holds its kept journal file as long as it lives. A journal of a running
            // save is looked for again, even if the folder does not change once the save ends or
            // is killed; one that stays is found by its file.
            if (outcome == SaveRecovery::Outcome::Stays)
                leftovers->staying = true;
            else if (outcome == SaveRecovery::Outcome::Held && !KeptJournalFile::isHeldHere(journalPath)) {
                leftovers->held = true;
                noteIfHeldOff(journalPath);
            }
            continue;
        }
        const int handle = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (handle < 0)
            continue;
        // A save that runs holds its lock; one that was killed holds none.
        struct stat own, named;
        if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
            leftovers->held = true;
        } else if (::fstat(handle, &own) == 0 && S_ISREG(own.st_mode) && ::lstat(path.constData(), &named) == 0
                   && own.st_ino == named.st_ino && own.st_dev == named.st_dev && ::unlink(path.constData()) == 0) {
            Logger::info(0xd60527df_msg, {QDir::toNativeSeparators(QFile::decodeName(path))});
        }
        ::close(handle);
    }
    ::closedir(listing);
#else
    Q_UNUSED(folder)
    Q_UNUSED(leftovers)
#endif
}

} // namespace

bool FileCommit::removeLeftovers(const QString &folder)
{
    Leftovers leftovers;
    listLeftovers(folder, &leftovers);
    return !leftovers.held && !leftovers.staying;
}

namespace {

// removeLeftovers, unless the folder did not change since this process last looked (or, with
// onlyFirst, unless this process has looked at it at all).
void removeLeftoversInChanged(const QString &folder, bool onlyFirst = false)
{
#ifdef Q_OS_UNIX
    if (folder.isEmpty())
        return;
    LeftoverShard &shard = leftoverShard(folder);
    QByteArray encoded;
    FolderStamp seen;
    {
        // Waits for a look that another reader is taking.
        QMutexLocker locker(&shard.mutex);
        FolderLook &look = shard.looks[folder];
        if (onlyFirst && look.listed)
            return;
        if (look.encoded.isEmpty())
            look.encoded = QFile::encodeName(folder);
        encoded = look.encoded;
        seen = look.stamp;
    }
    struct stat status;
    if (::stat(encoded.constData(), &status) != 0)
        return;
    // A stamp is only kept once the listing that it belongs to has finished its journals.
    if (seen.changeTime >= 0 && stampOf(status) == seen)
        return;
    // Listed under the lock: a reader of another file of the folder waits here until the first
    // one has finished the journals it found, instead of reading a file that a recovery is still
    // writing. The folder is looked at again under the lock, since that recovery changes it.
    QMutexLocker locker(&shard.mutex);
    FolderLook &look = shard.looks[folder];
    const qint64 now = FileStream::Device::fileClockNow();
    if (::stat(encoded.constData(), &status) != 0)
        return;
    const FolderStamp before = stampOf(status);
    if (look.stamp.changeTime >= 0 && before == look.stamp)
        return;
    Leftovers leftovers;
    listLeftovers(folder, &leftovers);
    look.listed = true;
    // The stamp from before the listing: an entry made while it ran changed the folder after it,
    // and the next look lists again. A folder changed within the present tick of the clock that
    // times changes may change again without its time moving: its stamp tells nothing, and the
    // next look lists again too, and so does one whose times are coarse, and one that holds what
    // a later look must see again whatever changes. Journals that stay do not: their files find
    // them.
    // Its fineness is measured on the folder's own times, as they stood before the listing.
    const bool kept =
        !leftovers.held && before.changeTime < now && FileStream::Device::stampsChangesFinely(-1, encoded, &status);
    look.stamp = kept ? before : FolderStamp();
#else
    Q_UNUSED(folder)
    Q_UNUSED(onlyFirst)
#endif
}

} // namespace

void FileCommit::removeLeftoversOnChange(const QString &folder)
{
    removeLeftoversInChanged(folder);
    // One look more: journals of files whose own folder takes none.
    removeLeftoversInChanged(SaveJournal::stateFolder());
}

void FileCommit::removeLeftoversOnFirstLook(const QString &folder)
{
    removeLeftoversInChanged(folder, true);
    removeLeftoversInChanged(SaveJournal::stateFolder(), true);
}
