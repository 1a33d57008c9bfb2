#include "coreutil/FileStream.h"

#include "coreutil/Exception.h"
#include "coreutil/FileCommit.h"
#include "coreutil/FileSystem.h"
#include "coreutil/MessageId.h"
#include "coreutil/ReadChecksum.h"
#include "coreutil/SystemErrorText.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <tuple>


#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#endif

namespace {

// The closed devices whose blocks stay for their next open, the latest first. A few: a load and
// the save after it are near each other, and thousands of closed streams hold no blocks.
constexpr int keptClosedDevices = 4;
QMutex keptClosedMutex;
FileStream::Device *keptClosed[keptClosedDevices] = {};

// The devices that a load made know their file, by its device and inode: a save of one hands
// what it wrote on to the others of the same file that knew it as the saving one did (two entries
// of one file in a list), so that the program's own save does not count as another program's. The
// lock guards every device's known file.
QMutex knownFilesMutex;
QHash<QPair<quint64, quint64>, QList<FileStream::Device *>> &knownFiles()
{
    static QHash<QPair<quint64, quint64>, QList<FileStream::Device *>> files;
    return files;
}

// Takes the device out of the devices that know the file; under the lock.
void dropKnownFile(quint64 device, quint64 inode, FileStream::Device *known)
{
    const auto it = knownFiles().find(qMakePair(device, inode));
    if (it == knownFiles().end())
        return;
    it->removeOne(known);
    if (it->isEmpty())
        knownFiles().erase(it);
}

#ifdef Q_OS_UNIX
qint64 nanoseconds(const struct timespec &time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}
#endif

} // namespace

FileStream::FileStream(const QString &path, QObject *parent)
    : IoStream(parent)
    // Made absolute once: a relative path would otherwise ask for the working folder at every name()
    // (several times a load). The device opens that same path, so that the file opened and the name
    // it bears stay one whatever the working folder does later.
    , _file(path.isEmpty() ? QString() : FileSystem::absolutePath(path), this)
{
}

FileStream::~FileStream() = default;

QIODevice *FileStream::device() const
{
    return &_file;
}

QString FileStream::name() const
{
    return _file.fileName();
}

void FileStream::setName(const QString & /*name*/) {}

void FileStream::resize_E(qint64 size)
{
    // The device keeps no read-ahead: nothing read before the cut can come back after it.
    if (size < 0 || !_file.resize(size))
        throw Exception(0x976dee66_msg, {identifier(), size});
    if (_file.isOpen() && _file.pos() > size)
        seek_E(size);
}

FileStream::Device::Device(const QString &name, QObject *parent)
    : QFile(name, parent)
    , _blocks(&Device::readBlocks, this, {/*recycleBlocks*/ true, /*keepFailedBlocks*/ false})
{
}

FileStream::Device::~Device()
{
    takeKeptBlocks();
    QMutexLocker locker(&knownFilesMutex);
    if (_known.valid)
        dropKnownFile(_known.device, _known.inode, this);
}

qint64 FileStream::Device::fileClockNow()
{
#ifdef Q_OS_UNIX
    struct timespec now;
#ifdef CLOCK_REALTIME_COARSE
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0)
#endif
        ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
#else
    return QDateTime::currentMSecsSinceEpoch() * 1000000;
#endif
}

bool FileStream::Device::stampsChangesFinely(int handle, const QByteArray &encodedPath, const struct ::stat *status)
{
#ifdef Q_OS_LINUX
    constexpr unsigned long xfsMagic = 0x58465342;
    constexpr unsigned long f2fsMagic = 0xF2F52010;
    struct statfs fileSystem;
    if ((handle >= 0 ? ::fstatfs(handle, &fileSystem) : ::statfs(encodedPath.constData(), &fileSystem)) != 0)
        return false;
    switch (static_cast<unsigned long>(fileSystem.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case xfsMagic:
    case f2fsMagic:
        break;
    default:
        return false;
    }
    // Measured, not assumed from the type: ext4 with small inodes (as mke2fs makes them for small
    // volumes) keeps whole seconds. The change time that the kernel set shows a fraction of a
    // second on a file system that keeps them; one that happens to show none costs only a listing
    // or a read more.
    struct stat times;
    if (status)
        times = *status;
    else if ((handle >= 0 ? ::fstat(handle, &times) : ::stat(encodedPath.constData(), &times)) != 0)
        return false;
    return times.st_ctim.tv_nsec != 0 || times.st_mtim.tv_nsec != 0;
#else
    Q_UNUSED(handle)
    Q_UNUSED(encodedPath)
    Q_UNUSED(status)
    return false;
#endif
}

bool FileStream::Device::deviceStampsChangesFinely(quint64 device, int handle)
{
#ifdef Q_OS_LINUX
    // The answer for the last device asked holds for a second: a load closes thousands of files of
    // one file system, and asking it costs as much as reading the file. Another file system takes
    // a device number over only after an unmount, and kept blocks serve only the same file again
    // (the same inode, size and stamps).
    struct Answer
    {
        quint64 device = 0;
        qint64 until = 0;
        bool finely = false;
    };
    static QMutex mutex;
    static Answer last;
    struct timespec now;
    if (::clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0)
        return stampsChangesFinely(handle, QByteArray());
    const qint64 moment = nanoseconds(now);
    {
        QMutexLocker locker(&mutex);
        if (last.device == device && moment < last.until)
            return last.finely;
    }
    const bool finely = stampsChangesFinely(handle, QByteArray());
    QMutexLocker locker(&mutex);
    last = {device, moment + 1000000000, finely};
    return finely;
#else
    Q_UNUSED(device)
    return stampsChangesFinely(handle, QByteArray());
#endif
}

bool FileStream::Device::Identity::operator==(const Identity &other) const
{
    return changed == other.changed && modified == other.modified && size == other.size && inode == other.inode
           && device == other.device;
}

void FileStream::Device::resetOpenState()
{
    _positional = false;
    _size = -1;
    _keepable = false;
    _saveLocked = false;
    _readLockedSinceOpen = false;
    _namedDirectly = false;
    _birthTimeKnown = false;
    _birthTime = -1;
    _directSums.clear();
    _summedDirectBytes = 0;
    _summingReads = false;
}

void FileStream::Device::forget()
{
    resetOpenState();
    _blocks.clear();
}

void FileStream::Device::keepBlocks()
{
    QMutexLocker locker(&keptClosedMutex);
    // The oldest drops its blocks: its owner touches them only after taking it out, under the lock.
    if (Device *oldest = keptClosed[keptClosedDevices - 1])
        oldest->_blocks.clear();
    std::copy_backward(keptClosed, keptClosed + keptClosedDevices - 1, keptClosed + keptClosedDevices);
    keptClosed[0] = this;
}

bool FileStream::Device::takeKeptBlocks()
{
    QMutexLocker locker(&keptClosedMutex);
    Device **end = keptClosed + keptClosedDevices;
    Device **found = std::find(keptClosed, end, this);
    if (found == end)
        return false;
    std::copy(found + 1, end, found);
    *(end - 1) = nullptr;
    return true;
}

bool FileStream::Device::open(OpenMode mode)
{
    // An open file stays as it is (QFile refuses the second open).
    if (isOpen())
        return QFile::open(mode | Unbuffered);
    const bool kept = takeKeptBlocks();
    const Identity before = _identity;
    resetOpenState();
    _identity = Identity();
#ifdef Q_OS_UNIX
    // Taken before the file is looked at: a change of it after that gets a later change time.
    const qint64 now = fileClockNow();
#endif
    const bool lockRead = std::exchange(_lockReadAtNextOpen, false) && !(mode & WriteOnly);
    // Unbuffered: QIODevice's read-ahead would keep bytes that a write or a resize beside it changes.
    if (!QFile::open(mode | Unbuffered)) {
        _blocks.clear();
        return false;
    }
#ifdef Q_OS_UNIX
    // The lock first, then the look: a save that locks either ended before it or waits for the close.
    _readLockedSinceOpen = lockRead && FileCommit::tryLockForRead(handle());
    // Appending writes at the end whatever the position says: that stays QFile's way.
    struct stat status;
    if (!(mode & Append) && ::fstat(handle(), &status) == 0 && S_ISREG(status.st_mode)) {
        _positional = true;
        _size = qint64(status.st_size);
        _identity = identityOf(status);
        // A file changed within the present tick of the clock may change again without its change
        // time moving: its identity would not tell, and its blocks go with the close. Whether its
        // file system stamps changes finely enough is asked at the close, and only of a device that
        // wrote nothing (a save writes: its blocks go anyway).
        _keepable = _identity.changed < now;
        _summingReads = true;
    }
#else
    Q_UNUSED(lockRead)
#endif
    if (_readLockedSinceOpen && !_positional)
        releaseReadLockOfOpen();
    // The blocks of the last open stay where the file is the same one, unchanged since then.
    if (!kept || !_positional || !(before == _identity))
        _blocks.clear();
    return true;
}

void FileStream::Device::close()
{
    const bool keep = _keepable && !_blocks.isEmpty() && deviceStampsChangesFinely(_identity.device, handle());
    QFile::close();
    if (!keep) {
        forget();
        return;
    }
    resetOpenState();
    keepBlocks();
}

bool FileStream::Device::isSequential() const
{
    return !_positional && QFile::isSequential();
}

qint64 FileStream::Device::size() const
{
    if (!_positional)
        return QFile::size();
    if (_size < 0) {
#ifdef Q_OS_UNIX
        struct stat status;
        if (::fstat(handle(), &status) != 0)
            return QFile::size();
        _size = qint64(status.st_size);
#endif
    }
    return _size;
}

bool FileStream::Device::seek(qint64 offset)
{
    if (!_positional)
        return QFile::seek(offset);
    if (offset < 0) {
        failed(EINVAL);
        return false;
    }
    // The position is only noted: the next read or write takes it along.
    return QIODevice::seek(offset);
}

bool FileStream::Device::atEnd() const
{
    return _positional ? pos() >= size() : QFile::atEnd();
}

bool FileStream::Device::resize(qint64 size)
{
    if (!_positional)
        return QFile::resize(size);
#ifdef Q_OS_UNIX
    const qint64 oldSize = this->size();
    int result = 0;
    do {
        result = ::ftruncate(handle(), off_t(size));
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        failed(errno);
        _size = -1; // taken again when asked: a refused cut may still have changed the file
        _keepable = false;
        _blocks.clear();
        return false;
    }
    _size = size;
    _keepable = false;
    _blocks.drop(std::min(oldSize, size), std::max(oldSize, size));
    if (pos() > size)
        QIODevice::seek(size);
    return true;
#else
    return QFile::resize(size);
#endif
}

qint64 FileStream::Device::readData(char *data, qint64 maxSize)
{
    if (!_positional)
        return QFile::readData(data, maxSize);
    return readAt(pos(), data, maxSize);
}

qint64 FileStream::Device::readLineData(char *data, qint64 maxSize)
{
    // Line by line through readData (QFile's own way would read behind the noted position).
    if (_positional)
        return QIODevice::readLineData(data, maxSize);
    return QFile::readLineData(data, maxSize);
}

qint64 FileStream::Device::readAt(qint64 offset, char *data, qint64 count)
{
    if (!_positional)
        return -1;
    const qint64 read = _blocks.read(offset, data, count, size());
    // Reads this large went past the blocks: their checksums stand in for them.
    if (_summingReads && read >= FileBlockCache::directReadSize)
        noteDirectRead(offset, data, read);
    return read;
}

void FileStream::Device::noteDirectRead(qint64 offset, const char *data, qint64 count)
{
    if (_summedDirectBytes + count > maxSummedDirectBytes)
        return;
    _summedDirectBytes += count;
    _directSums.push_back({offset, count, ReadChecksum::of(data, count)});
}

bool FileStream::Device::sumsMatch(const std::vector<ReadSum> &sums, const std::vector<ReadSum> &passed) const
{
    QByteArray buffer;
    for (const ReadSum &sum : sums) {
        if (std::find(passed.begin(), passed.end(), sum) != passed.end())
            continue;
        const char *bytes = _blocks.keptBytes(sum.offset, sum.count);
        if (!bytes) {
            buffer.resize(int(sum.count));
            int error = 0;
            if (readDescriptor(handle(), sum.offset, buffer.data(), sum.count, &error) != sum.count)
                return false;
            bytes = buffer.constData();
        }
        if (ReadChecksum::of(bytes, sum.count) != sum.sum)
            return false;
    }
    return true;
}

bool FileStream::Device::sameKnown(const KnownFile &one, const KnownFile &other)
{
    if (!one.valid || !other.valid || one.device != other.device || one.inode != other.inode
        || one.size != other.size)
        return false;
    for (const ReadSum &sum : one.sums) {
        for (const ReadSum &otherSum : other.sums) {
            if (sum.offset == otherSum.offset && sum.count == otherSum.count && sum.sum != otherSum.sum)
                return false;
        }
    }
    return true;
}

FileStream::Device::KnownFile FileStream::Device::known() const
{
    QMutexLocker locker(&knownFilesMutex);
    return _known;
}

void FileStream::Device::takeReadAsKnown()
{
#ifdef Q_OS_UNIX
    if (!_positional)
        return;
    KnownFile known = {true, _identity.device, _identity.inode, size(), keptSums()};
    if (_keepable && deviceStampsChangesFinely(_identity.device, handle())) {
        known.modified = _identity.modified;
        known.changed = _identity.changed;
    }
    known.sums.insert(known.sums.end(), _directSums.begin(), _directSums.end());
    QMutexLocker locker(&knownFilesMutex);
    if (_known.valid)
        dropKnownFile(_known.device, _known.inode, this);
    _known = std::move(known);
    if (_known.valid)
        knownFiles()[qMakePair(_known.device, _known.inode)].append(this);
#endif
}

namespace {

// The bytes from offset to offset + count where written ranges with their bytes in memory hold them
// all, one after the other; false where one of them is missing.
bool bytesHeld(const std::vector<FileStream::Device::WrittenRange> &written, qint64 offset, qint64 count,
               QByteArray *bytes)
{
    bytes->resize(int(count));
    for (qint64 done = 0; done < count;) {
        const auto holding = std::find_if(written.begin(), written.end(), [at = offset + done](const auto &range) {
            return range.bytes && range.offset <= at && at < range.offset + range.count;
        });
        if (holding == written.end())
            return false;
        const qint64 from = offset + done - holding->offset;
        const qint64 part = std::min(count - done, holding->count - from);
        memcpy(bytes->data() + done, holding->bytes + from, size_t(part));
        done += part;
    }
    return true;
}

} // namespace

void FileStream::Device::takeSavedAsKnown(const std::vector<WrittenRange> &written, bool offsetsKept)
{
#ifdef Q_OS_UNIX
    // What the check before this save found of the file's name and birth: a save beside put another
    // file under the handle.
    _namedDirectly = false;
    _birthTimeKnown = false;
    const KnownFile before = known();
    if (!before.valid || !_positional)
        return;
    KnownFile after;
    // The ranges whose bytes are summed: from memory where the save held them, read again otherwise.
    std::vector<WrittenRange> ranges;
    if (offsetsKept) {
        // In place, every old byte at its offset: the kept blocks hold what the save wrote (its
        // writes went through this device), and a range known before that no write touched holds
        // what it held. Only the rest is summed again.
        const auto touches = [&written](qint64 offset, qint64 count) {
            return std::any_of(written.begin(), written.end(), [offset, count](const WrittenRange &range) {
                return range.offset < offset + count && offset < range.offset + range.count;
            });
        };
        // A kept run that no write touched holds what it held when its sum became known.
        std::vector<ReadSum> untouched;
        std::copy_if(before.sums.begin(), before.sums.end(), std::back_inserter(untouched),
                     [&touches](const ReadSum &sum) { return !touches(sum.offset, sum.count); });
        after = {true, _identity.device, _identity.inode, size(), keptSums(untouched)};
        for (const ReadSum &sum : before.sums) {
            if (_blocks.keptBytes(sum.offset, sum.count))
                continue;
            if (touches(sum.offset, sum.count))
                ranges.push_back({sum.offset, sum.count, nullptr});
            else if (sum.offset + sum.count <= after.size)
                after.sums.push_back(sum);
        }
        for (const WrittenRange &range : written) {
            if (!_blocks.keptBytes(range.offset, range.count))
                ranges.push_back(range);
        }
    } else {
        struct stat status;
        if (::fstat(handle(), &status) == 0) {
            after = {true, quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size), {}};
            if (after.inode != _identity.inode || after.device != _identity.device) {
                // A save beside put a new file under the handle: the blocks were those of the old one.
                _blocks.clear();
                _keepable = false;
            }
            _size = after.size;
            ranges = written;
            for (const ReadSum &sum : before.sums)
                ranges.push_back({sum.offset, sum.count, nullptr});
        }
    }
    std::sort(ranges.begin(), ranges.end(), [](const WrittenRange &one, const WrittenRange &other) {
        return std::tie(one.offset, one.count) < std::tie(other.offset, other.count);
    });
    QByteArray buffer;
    qint64 summed = 0;
    for (size_t i = 0; i < ranges.size() && after.valid; ++i) {
        WrittenRange range = ranges.at(i);
        if (i > 0 && range.offset == ranges.at(i - 1).offset && range.count == ranges.at(i - 1).count)
            continue;
        range.count = std::min(range.count, after.size - range.offset);
        if (range.count <= 0 || summed + range.count > maxSummedDirectBytes)
            continue;
        summed += range.count;
        if (!range.bytes && bytesHeld(written, range.offset, range.count, &buffer))
            range.bytes = buffer.constData();
        if (!range.bytes) {
            buffer.resize(int(range.count));
            int error = 0;
            if (readDescriptor(handle(), range.offset, buffer.data(), range.count, &error) != range.count) {
                // Not read now: nothing is known of the file, and the next save checks what it reads.
                after = KnownFile();
                break;
            }
            range.bytes = buffer.constData();
        }
        after.sums.push_back({range.offset, range.count, ReadChecksum::of(range.bytes, range.count)});
    }
    QMutexLocker locker(&knownFilesMutex);
    // The other entries of the same file that knew it as this one did know what this save left;
    // those that knew it otherwise were made from bytes that had changed already.
    QList<Device *> moved;
    for (Device *device : knownFiles().value(qMakePair(before.device, before.inode))) {
        if (device == this || sameKnown(device->_known, before))
            moved.append(device);
    }
    for (Device *device : qAsConst(moved)) {
        dropKnownFile(before.device, before.inode, device);
        device->_known = after;
        if (after.valid)
            knownFiles()[qMakePair(after.device, after.inode)].append(device);
    }
#else
    Q_UNUSED(written)
    Q_UNUSED(offsetsKept)
#endif
}

qint64 FileStream::Device::readFile(qint64 offset, char *data, qint64 count)
{
    int error = 0;
    const qint64 read = readDescriptor(handle(), offset, data, count, &error);
    if (error != 0)
        failed(error);
    return read;
}

void FileStream::Device::releaseReadLockOfOpen()
{
    if (std::exchange(_readLockedSinceOpen, false))
        FileCommit::unlockFile(handle());
}

bool FileStream::Device::isUnchangedSinceOpen() const
{
#ifdef Q_OS_UNIX
    if (!_positional)
        return true;
    struct stat status;
    if (::fstat(handle(), &status) != 0)
        return false;
    return identityOf(status) == _identity;
#else
    return true;
#endif
}

#ifdef Q_OS_UNIX
FileStream::Device::Identity FileStream::Device::identityOf(const struct ::stat &status)
{
    return {quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size), nanoseconds(status.st_mtim),
            nanoseconds(status.st_ctim)};
}

std::vector<FileStream::Device::ReadSum> FileStream::Device::keptSums(const std::vector<ReadSum> &known) const
{
    std::vector<ReadSum> sums;
    for (const auto &run : _blocks.keptRanges()) {
        const auto same = std::find_if(known.begin(), known.end(), [&run](const ReadSum &sum) {
            return sum.offset == run.first && sum.count == run.second;
        });
        sums.push_back(same != known.end() ? *same
                                           : ReadSum{run.first, run.second,
                                                     ReadChecksum::of(_blocks.keptBytes(run.first, run.second),
                                                                      run.second)});
    }
    return sums;
}
#endif

bool FileStream::Device::unchangedByStamps(const struct ::stat &status) const
{
#ifdef Q_OS_UNIX
    // Not kept either where this open wrote or the file changed within the tick of its open.
    return _keepable && identityOf(status) == _identity && deviceStampsChangesFinely(_identity.device, handle());
#else
    Q_UNUSED(status)
    return false;
#endif
}

bool FileStream::Device::statusWithBirth(struct ::stat *status) const
{
#if defined(Q_OS_LINUX) && defined(STATX_BTIME)
    // One call for both: a journal of the save names the file by its birth time too.
    struct statx extended;
    if (::statx(handle(), "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &extended) == 0
        && (extended.stx_mask & STATX_BASIC_STATS) == STATX_BASIC_STATS) {
        *status = {};
        status->st_dev = makedev(extended.stx_dev_major, extended.stx_dev_minor);
        status->st_ino = ino_t(extended.stx_ino);
        status->st_mode = mode_t(extended.stx_mode);
        status->st_nlink = nlink_t(extended.stx_nlink);
        status->st_size = off_t(extended.stx_size);
        status->st_mtim = {time_t(extended.stx_mtime.tv_sec), long(extended.stx_mtime.tv_nsec)};
        status->st_ctim = {time_t(extended.stx_ctime.tv_sec), long(extended.stx_ctime.tv_nsec)};
        _birthTimeKnown = true;
        _birthTime = (extended.stx_mask & STATX_BTIME)
                         ? qint64(extended.stx_btime.tv_sec) * 1000000000 + extended.stx_btime.tv_nsec
                         : -1;
        return true;
    }
#endif
#ifdef Q_OS_UNIX
    return ::fstat(handle(), status) == 0;
#else
    Q_UNUSED(status)
    return false;
#endif
}

bool FileStream::Device::isAsKnown() const
{
#ifdef Q_OS_UNIX
    if (!_positional)
        return true;
    struct stat status;
    // A file without a name any more was replaced (another save renamed its new file over it): a
    // save into it would be lost.
    if (!statusWithBirth(&status) || status.st_nlink == 0 || qint64(status.st_size) != size())
        return false;
    // Nor may a save go into a file that the user's name no longer leads to: another program that
    // renamed a new file over it, while a second link (a backup) keeps the old one, put the user's
    // file there. The name as it stands tells the journal too that it is the file itself; only a
    // symbolic link is followed.
    const QByteArray name = QFile::encodeName(fileName());
    struct stat named;
    if (::lstat(name.constData(), &named) != 0)
        return false;
    _namedDirectly = !S_ISLNK(named.st_mode);
    if ((!_namedDirectly && ::stat(name.constData(), &named) != 0) || named.st_dev != status.st_dev
        || named.st_ino != status.st_ino) {
        _namedDirectly = false;
        return false;
    }
    // The file that the edits were made from, as the load read it (this open may have read it
    // after another program's save).
    const KnownFile known = this->known();
    if (known.valid
        && (known.device != quint64(status.st_dev) || known.inode != quint64(status.st_ino)
            || known.size != qint64(status.st_size)))
        return false;
    // Stamps that a change since would have moved prove the bytes read then without reading them
    // again: those of this open for its blocks and larger reads, those of the load for its sums.
    const bool unchanged = unchangedByStamps(status);
    // Read again without the device's own error state: a block that cannot be read is not known.
    const auto readAgain = [](void *device, qint64 offset, char *data, qint64 count) {
        int error = 0;
        return readDescriptor(static_cast<const Device *>(device)->handle(), offset, data, count, &error);
    };
    if (!unchanged && !_blocks.matches(readAgain, const_cast<Device *>(this)))
        return false;
    // What this open reads from now on is the save's own work.
    _summingReads = false;
    const bool knownUnchanged = known.valid && known.changed != 0 && known.changed == nanoseconds(status.st_ctim)
                                && known.modified == nanoseconds(status.st_mtim);
    if (known.valid && !knownUnchanged && !sumsMatch(known.sums, {}))
        return false;
    return unchanged || sumsMatch(_directSums, known.sums);
#else
    return true;
#endif
}

qint64 FileStream::Device::readBlocks(void *device, qint64 offset, char *data, qint64 count)
{
    return static_cast<Device *>(device)->readFile(offset, data, count);
}

qint64 FileStream::Device::readDescriptor(int handle, qint64 offset, char *data, qint64 count, int *error)
{
#ifdef Q_OS_UNIX
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = ::pread(handle, data + done, size_t(count - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = errno;
            return done > 0 ? done : -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
#else
    Q_UNUSED(handle)
    Q_UNUSED(offset)
    Q_UNUSED(data)
    Q_UNUSED(count)
    *error = ENOSYS;
    return -1;
#endif
}

int FileStream::Device::writeDescriptor(int handle, qint64 offset, const char *data, qint64 count, qint64 *written)
{
    qint64 done = 0;
    int error = 0;
#ifdef Q_OS_UNIX
    while (done < count) {
        const ssize_t n = ::pwrite(handle, data + done, size_t(count - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += n;
    }
#else
    Q_UNUSED(handle)
    Q_UNUSED(offset)
    Q_UNUSED(data)
    error = count > 0 ? ENOSYS : 0;
#endif
    if (written)
        *written = done;
    return error;
}

qint64 FileStream::Device::writeData(const char *data, qint64 maxSize)
{
    if (!_positional)
        return QFile::writeData(data, maxSize);
    const qint64 offset = pos();
    const qint64 written = writeFile(offset, data, maxSize);
    return written > 0 || maxSize == 0 ? written : -1;
}

qint64 FileStream::Device::writeFile(qint64 offset, const char *data, qint64 count)
{
#ifdef Q_OS_UNIX
    qint64 done = 0;
    // The file changes: its identity from the open no longer tells its blocks.
    _keepable = false;
    if (const int error = writeDescriptor(handle(), offset, data, count, &done))
        failed(error);
    if (done > 0) {
        const qint64 oldSize = size();
        _blocks.wrote(offset, data, done, oldSize);
        _size = std::max(oldSize, offset + done);
    }
    return done;
#else
    Q_UNUSED(offset)
    Q_UNUSED(data)
    Q_UNUSED(count)
    return -1;
#endif
}

bool FileStream::Device::writeZerosAt(qint64 offset, qint64 count)
{
    if (!_positional || offset < 0 || count < 0)
        return false;
#ifdef Q_OS_LINUX
    // Zeros that make the file longer: the file system takes their blocks and reads them as zeros,
    // without a byte of them copied or written (a growth in front of new bytes that go there).
    const qint64 oldSize = size();
    if (count > 0 && offset == oldSize) {
        int result = 0;
        do {
            result = ::fallocate(handle(), 0, off_t(offset), off_t(count));
        } while (result != 0 && errno == EINTR);
        if (result == 0) {
            _keepable = false;
            _size = offset + count;
            // The short last run of kept blocks now ends in zeros of the growth: it goes.
            _blocks.drop(oldSize, _size);
            return true;
        }
        if (errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL) {
            failed(errno);
            return false;
        }
    }
#endif
    static const char zeros[65536] = {};
    while (count > 0) {
        const qint64 n = std::min<qint64>(count, qint64(sizeof zeros));
        const qint64 written = writeFile(offset, zeros, n);
        if (written != n)
            return false;
        offset += n;
        count -= n;
    }
    return true;
}

void FileStream::Device::failed(int error)
{
    setErrorString(SystemErrorText::of(error));
}
