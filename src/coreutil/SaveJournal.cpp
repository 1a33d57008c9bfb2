#include "coreutil/SaveJournal.h"

#include "coreutil/Exception.h"
#include "coreutil/FileCommit.h"
#include "coreutil/FileStream.h"
#include "coreutil/FileSystem.h"
#include "coreutil/IoStream.h"
#include "coreutil/JournalIndex.h"
#include "coreutil/MessageId.h"
#include "coreutil/SystemErrorText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include <climits>
#include <cstdlib>
#include <limits>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace {

// The mark of a plan: the fourth version holds, behind the checks of the third one, the checks of
// the cut and of the moves, and the old bytes of the new pieces behind their new bytes; the third
// version holds the file's identity and the checks of its granules behind the pieces; the second
// one a stamp of the file's change time between the plan and the step records; the first one
// neither.
const char planMark[] = "QVJRNL04";
const char thirdPlanMark[] = "QVJRNL03";
const char secondPlanMark[] = "QVJRNL02";
const char firstPlanMark[] = "QVJRNL01";
const char stampMark[] = "STMP";
const char completeMark[] = "COMPLETE";
const char stepMark[] = "STEP";
constexpr qint64 markLength = 8;
// Magic, device, inode, old size, new size, path length, piece count, data size, step size.
constexpr qint64 fixedHeaderSize = markLength + 8 + 8 + 8 + 8 + 4 + 4 + 8 + 8;
// What a look at a journal reads of it at once.
constexpr qint64 headReadSize = 64 * 1024;
constexpr qint64 pieceRecordSize = 4 + 8 + 8;
constexpr qint64 trailerSize = markLength + 4;
// Mark, checksum, step, length.
constexpr qint64 stepHeaderSize = 4 + 4 + 8 + 8;
// Mark, checksum, whether a write may be under way, the file's change time.
constexpr qint64 stampRecordSize = 4 + 4 + 8 + 8;
// No path or plan of a journal that this program writes comes near these.
constexpr quint32 maxPathLength = 1 << 16;
constexpr quint32 maxPieces = 1 << 20;
// The longest handle a file system gives a file (MAX_HANDLE_SZ) with its type, and a bound on the
// granules of a plan (those of a new content of several GiB).
constexpr quint32 maxHandleIdLength = 4 + 128;
constexpr quint32 maxGranules = 1 << 24;
// A bound on the chunks of a plan's moves (a TiB of them).
constexpr qint64 maxChunks = 1 << 20;
// Handle id length, handle id, birth time, granule count; each granule: offset, length, checksums.
constexpr qint64 granuleRecordSize = 8 + 4 + 4 + 4;

template <typename T>
void append(QByteArray &bytes, T value)
{
    const T little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char *>(&little), int(sizeof little));
}

template <typename T>
T take(const QByteArray &bytes, int &at)
{
    T value;
    memcpy(&value, bytes.constData() + at, sizeof value);
    at += int(sizeof value);
    return qFromLittleEndian(value);
}

quint32 checksum(quint32 crc, const char *data, qint64 count)
{
    while (count > 0) {
        const auto n = uInt(std::min<qint64>(count, 1 << 30));
        crc = quint32(::crc32(crc, reinterpret_cast<const Bytef *>(data), n));
        data += n;
        count -= n;
    }
    return crc;
}

void syncOrThrow_E(int handle, const QString &name)
{
#ifdef Q_OS_UNIX
    // A file without a handle (a stream in memory) has nothing to flush.
    if (handle >= 0 && ::fdatasync(handle) != 0)
        throw Exception(0x3e0005a7_msg, {QDir::toNativeSeparators(name), SystemErrorText::of(errno)});
#else
    Q_UNUSED(handle)
    Q_UNUSED(name)
#endif
}

// Adds value to sum unless that overflows: false then, with sum as it was.
bool addChecked(qint64 &sum, qint64 value)
{
    qint64 result = 0;
    if (__builtin_add_overflow(sum, value, &result))
        return false;
    sum = result;
    return true;
}

// The version of the journal whose header begins with the bytes, or 0 for none.
int planVersion(const char *header)
{
    if (memcmp(header, planMark, size_t(markLength)) == 0)
        return 4;
    if (memcmp(header, thirdPlanMark, size_t(markLength)) == 0)
        return 3;
    if (memcmp(header, secondPlanMark, size_t(markLength)) == 0)
        return 2;
    return memcmp(header, firstPlanMark, size_t(markLength)) == 0 ? 1 : 0;
}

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

// Whether the file open as handle (-1: none to ask about) may grow from size to newSize: 0, or
// the error number that the growth would end in (no room on its disk, or past the file size
// limit of the process).
int roomForGrowth(int handle, qint64 size, qint64 newSize)
{
#ifdef Q_OS_UNIX
    if (newSize <= size)
        return 0;
    struct rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && quint64(newSize) > quint64(limit.rlim_cur))
        return EFBIG;
    struct statvfs disk;
    if (handle < 0 || ::fstatvfs(handle, &disk) != 0 || disk.f_blocks == 0 || disk.f_frsize == 0)
        return 0;
    // The free blocks, those kept for the system among them: fewer than the growth needs cannot
    // take it.
    const quint64 room = disk.f_bfree;
    return quint64(newSize - size) / disk.f_frsize > room ? ENOSPC : 0;
#else
    Q_UNUSED(handle)
    Q_UNUSED(size)
    Q_UNUSED(newSize)
    return 0;
#endif
}

#ifdef Q_OS_UNIX
// A journal this program wrote: a regular file, the running user's own, that nobody else may
// write. Another name made for it elsewhere (a backup by hard links) does not carry it out of its
// folder: a journal of more than one link runs only over a file of its own folder (SaveRecovery).
bool isOwnJournalFile(const struct stat &status)
{
    return S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}
#endif

std::atomic<SaveJournal::StageHook> stageHook{nullptr};

void reachStage(SaveJournal::Stage stage)
{
    if (const SaveJournal::StageHook hook = stageHook.load(std::memory_order_relaxed))
        hook(stage);
}

} // namespace

void SaveJournal::setStageHook(StageHook hook)
{
    stageHook.store(hook);
}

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

void SaveJournal::plan(EditStream &edits)
{
    _oldSize = edits.baseSize();
    _newSize = edits.size();
    _pieces.clear();
    _edits = &edits;
    // Moves in the order of moves() are safe while the base ranges keep their order and do not
    // share bytes; a range that breaks it (a writer that reorders the file) goes into the journal
    // with the new bytes instead.
    qint64 baseEnd = 0;
    _dataSize = 0;
    for (const EditStream::Piece &piece : edits.pieces()) {
        EditStream::Piece planned = piece;
        if (piece.kind == EditStream::PieceKind::Base) {
            if (piece.source >= baseEnd) {
                baseEnd = piece.source + piece.length;
                _pieces.push_back(planned);
                continue;
            }
            planned.kind = EditStream::PieceKind::Added;
        }
        if (planned.kind == EditStream::PieceKind::Added) {
            // The source of a new piece becomes its offset in the journal's data.
            planned.source = _dataSize;
            _dataSize += planned.length;
        }
        _pieces.push_back(planned);
    }
}

namespace {

// The bytes of the stream from from up to to (none where to is not past from).
QByteArray readRange_E(IoStream &stream, qint64 from, qint64 to)
{
    if (to <= from)
        return {};
    stream.seek_E(from);
    return stream.read_E(to - from);
}

quint32 zeroChecksum(qint64 count)
{
    static const QByteArray zeros(int(SaveJournal::granuleSize), '\0');
    return checksum(0, zeros.constData(), count);
}

} // namespace

void SaveJournal::planChecks_E(EditStream &edits)
{
    _granules.clear();
    _tailChecksum = 0;
    _beforeSize = 0;
    for (const EditStream::Piece &piece : _pieces)
        if (piece.kind != EditStream::PieceKind::Base)
            _beforeSize += piece.length;
    IoStream *base = edits.base();
    if (!base)
        return;
    // The bytes past a cut are never written, only cut away: one checksum tells them.
    quint32 tail = 0;
    for (qint64 at = _newSize; at < _oldSize;) {
        const qint64 n = std::min(_oldSize - at, FileCommit::chunkSize);
        const QByteArray bytes = readRange_E(*base, at, at + n);
        tail = checksum(tail, bytes.constData(), n);
        at += n;
    }
    _tailChecksum = tail;
    // Where bytes move, the moves' checks tell the file's other bytes. Where nothing moves, the
    // bytes around the new ones stay where they are: whole granules are checked (a file that
    // someone else wrote shows mostly there), and around a cut the granules on both sides of the
    // new end too. Every byte of the new pieces is checked by itself (their old bytes are in the
    // journal): the granules tell the bytes between them.
    if (!moves().empty())
        return;
    const qint64 larger = std::max(_oldSize, _newSize);
    std::vector<std::pair<qint64, qint64>> ranges;
    auto add = [&](qint64 from, qint64 to) {
        from = from / granuleSize * granuleSize;
        to = std::min(larger, (to + granuleSize - 1) / granuleSize * granuleSize);
        if (from >= to)
            return;
        if (!ranges.empty() && from <= ranges.back().second)
            ranges.back().second = std::max(ranges.back().second, to);
        else
            ranges.emplace_back(from, to);
    };
    qint64 start = 0;
    for (const EditStream::Piece &piece : _pieces) {
        if (piece.kind != EditStream::PieceKind::Base)
            add(start, start + piece.length);
        start += piece.length;
    }
    if (_newSize < _oldSize)
        add(std::max<qint64>(0, _newSize - granuleSize), _newSize + granuleSize);
    std::sort(ranges.begin(), ranges.end());
    IoStream &content = edits;
    for (const auto &range : ranges) {
        // A window of a chunk at most in memory; chunks are whole granules.
        for (qint64 window = range.first; window < range.second;) {
            const qint64 windowEnd = std::min(range.second, window + FileCommit::chunkSize);
            const QByteArray old = readRange_E(*base, window, std::min(windowEnd, _oldSize));
            const QByteArray made = readRange_E(content, window, std::min(windowEnd, _newSize));
            for (qint64 at = window; at < windowEnd;) {
                // Granules end at each multiple of their size and at the old and the new end, so
                // that each lies wholly within a size the file passes through, or wholly past it.
                qint64 end = std::min(windowEnd, (at / granuleSize + 1) * granuleSize);
                for (const qint64 edge : {_oldSize, _newSize})
                    if (at < edge && edge < end)
                        end = edge;
                const quint32 before =
                    at < _oldSize ? checksum(0, old.constData() + (at - window), end - at) : zeroChecksum(end - at);
                const quint32 after =
                    at < _newSize ? checksum(0, made.constData() + (at - window), end - at) : before;
                _granules.push_back({at, end - at, before, after});
                at = end;
            }
            window = windowEnd;
        }
    }
}

template <typename Visit>
void SaveJournal::forEachTargetGranule(const Move &move, Visit visit) const
{
    const qint64 end = move.target + move.length;
    for (qint64 at = move.target; at < end;) {
        qint64 next = std::min(end, (at / granuleSize + 1) * granuleSize);
        if (at < _oldSize && _oldSize < next)
            next = _oldSize;
        visit(at, next - at);
        at = next;
    }
}

void SaveJournal::planMoveChecks_E(IoStream &base)
{
    _sourceChecks.clear();
    _targetChecks.clear();
    // The old bytes of a range into data, zeros past the old end (where a growth puts them).
    auto read = [&](qint64 from, qint64 count, char *data) {
        memset(data, 0, size_t(count));
        const qint64 inFile = std::max<qint64>(0, std::min(count, _oldSize - from));
        if (inFile > 0) {
            base.seek_E(from);
            base.read_E(data, inFile);
        }
    };
    // A chunk's source and target are mostly the same bytes (a tag grows or shrinks by far less than
    // a chunk): both are read and summed once, granule by granule, and each check is combined from
    // the granules, in windows that keep little in memory.
    constexpr qint64 window = 256 * 1024;
    const uLong granuleOperator = ::crc32_combine_gen(z_off_t(granuleSize));
    struct Cell
    {
        qint64 from;
        qint64 to;
        quint32 sum;
    };
    std::vector<Cell> cells;
    QByteArray bytes;
    QByteArray cut;
    // The checksum of the bytes from a to b of the chunk's, from the granules (a granule that the
    // range cuts is read again).
    auto rangeSum = [&](qint64 a, qint64 b) {
        uLong sum = 0;
        auto it = std::upper_bound(cells.cbegin(), cells.cend(), a,
                                   [](qint64 value, const Cell &cell) { return value < cell.to; });
        for (; it != cells.cend() && it->from < b; ++it) {
            const qint64 from = std::max(a, it->from);
            const qint64 to = std::min(b, it->to);
            uLong part = it->sum;
            if (from != it->from || to != it->to) {
                cut.resize(int(to - from));
                read(from, to - from, cut.data());
                part = checksum(0, cut.constData(), to - from);
            }
            sum = to - from == granuleSize ? ::crc32_combine_op(sum, part, granuleOperator)
                                           : ::crc32_combine(sum, part, z_off_t(to - from));
        }
        return quint32(sum);
    };
    for (const Move &move : moves()) {
        const qint64 from = std::min(move.source, move.target);
        const qint64 end = std::max(move.source, move.target) + move.length;
        // Far apart, a chunk's source and target are summed each by itself.
        const bool apart = std::abs(move.target - move.source) >= move.length;
        cells.clear();
        for (const auto &range : apart ? std::vector<std::pair<qint64, qint64>>{{from, from + move.length},
                                                                                {end - move.length, end}}
                                       : std::vector<std::pair<qint64, qint64>>{{from, end}}) {
            for (qint64 at = range.first; at < range.second;) {
                // Windows end between granules.
                const qint64 n = std::min(range.second - at, (at + window) / granuleSize * granuleSize - at);
                bytes.resize(int(n));
                read(at, n, bytes.data());
                for (qint64 cell = at; cell < at + n;) {
                    qint64 next = std::min(at + n, (cell / granuleSize + 1) * granuleSize);
                    if (cell < _oldSize && _oldSize < next)
                        next = _oldSize;
                    cells.push_back({cell, next, checksum(0, bytes.constData() + (cell - at), next - cell)});
                    cell = next;
                }
                at += n;
            }
        }
        _sourceChecks.push_back(rangeSum(move.source, move.source + move.length));
        forEachTargetGranule(move,
                             [&](qint64 at, qint64 length) { _targetChecks.push_back(rangeSum(at, at + length)); });
    }
}

std::vector<SaveJournal::Move> SaveJournal::moves() const
{
    // Towards the start front to back, then towards the end back to front, each range in chunks
    // in the same direction: a chunk only overwrites bytes already moved, or its own source.
    std::vector<Move> ranges;
    qint64 start = 0;
    for (const EditStream::Piece &piece : _pieces) {
        if (piece.kind == EditStream::PieceKind::Base && piece.source != start)
            ranges.push_back({piece.source, start, piece.length});
        start += piece.length;
    }
    std::vector<Move> result;
    for (const Move &range : ranges) {
        if (range.target > range.source)
            continue;
        for (qint64 done = 0; done < range.length; done += _stepSize)
            result.push_back({range.source + done, range.target + done, std::min(_stepSize, range.length - done)});
    }
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
        if (it->target < it->source)
            continue;
        for (qint64 rest = it->length; rest > 0; rest -= _stepSize) {
            const qint64 n = std::min(_stepSize, rest);
            result.push_back({it->source + rest - n, it->target + rest - n, n});
        }
    }
    return result;
}

qint64 SaveJournal::planSize() const
{
    return _dataOffset + _dataSize + _beforeSize + trailerSize;
}

qint64 SaveJournal::slotOffset(qint64 step) const
{
    return planSize() + _stampSize + (step % 2) * (stepHeaderSize + _slotSize);
}

qint64 SaveJournal::recordedBytes() const
{
    // Range by range, without listing the chunks (a plan's sizes are not yet held against its file
    // here): every chunk of a range moves by the same distance, and the largest overlaps its
    // source where any does.
    qint64 most = 0;
    qint64 start = 0;
    for (const EditStream::Piece &piece : _pieces) {
        if (piece.kind == EditStream::PieceKind::Base && piece.source != start) {
            const qint64 chunk = std::min(_stepSize, piece.length);
            if (std::abs(start - piece.source) < chunk)
                most = std::max(most, chunk);
        }
        start += piece.length;
    }
    return most;
}

QByteArray SaveJournal::encodePlan() const
{
    const QByteArray path = QFile::encodeName(_targetPath);
    QByteArray bytes;
    // Room for the data and the trailer that follow the plan in the journal's first write too.
    bytes.reserve(int(std::min<qint64>(fixedHeaderSize + path.size() + qint64(_pieces.size()) * pieceRecordSize
                                           + 16 + _fileHandleId.size() + qint64(_granules.size()) * granuleRecordSize
                                           + 12 + 4 * qint64(_sourceChecks.size() + _targetChecks.size())
                                           + _dataSize + _beforeSize + trailerSize,
                                       FileCommit::chunkSize)));
    bytes.append(planMark, int(markLength));
    append<quint64>(bytes, _device);
    append<quint64>(bytes, _inode);
    append<qint64>(bytes, _oldSize);
    append<qint64>(bytes, _newSize);
    append<quint32>(bytes, quint32(path.size()));
    append<quint32>(bytes, quint32(_pieces.size()));
    append<qint64>(bytes, _dataSize);
    append<qint64>(bytes, _stepSize);
    bytes += path;
    for (const EditStream::Piece &piece : _pieces) {
        append<quint32>(bytes, quint32(piece.kind));
        append<qint64>(bytes, piece.length);
        append<qint64>(bytes, piece.source);
    }
    append<quint32>(bytes, quint32(_fileHandleId.size()));
    bytes += _fileHandleId;
    append<qint64>(bytes, _birthTime);
    append<quint32>(bytes, quint32(_granules.size()));
    for (const Granule &granule : _granules) {
        append<qint64>(bytes, granule.offset);
        append<quint32>(bytes, quint32(granule.length));
        append<quint32>(bytes, granule.before);
        append<quint32>(bytes, granule.after);
    }
    append<quint32>(bytes, _tailChecksum);
    append<quint32>(bytes, quint32(_sourceChecks.size()));
    for (const quint32 check : _sourceChecks)
        append<quint32>(bytes, check);
    append<quint32>(bytes, quint32(_targetChecks.size()));
    for (const quint32 check : _targetChecks)
        append<quint32>(bytes, check);
    return bytes;
}

bool SaveJournal::decodePlan(const QByteArray &header)
{
    int at = int(markLength);
    _device = take<quint64>(header, at);
    _inode = take<quint64>(header, at);
    _oldSize = take<qint64>(header, at);
    _newSize = take<qint64>(header, at);
    const quint32 pathLength = take<quint32>(header, at);
    const quint32 pieceCount = take<quint32>(header, at);
    _dataSize = take<qint64>(header, at);
    _stepSize = take<qint64>(header, at);
    return planVersion(header.constData()) != 0 && pathLength <= maxPathLength
           && pieceCount <= maxPieces && _oldSize >= 0 && _newSize >= 0 && _dataSize >= 0
           && (_stepSize == stepSize || _stepSize == smallStepSize);
}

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
    _targetPath = targetPath;
#ifdef Q_OS_LINUX
    char resolved[PATH_MAX + 1];
    const ssize_t length =
        ::readlink(("/proc/self/fd/" + QByteArray::number(fileHandle)).constData(), resolved, sizeof resolved - 1);
    const bool named = length > 0 && resolved[0] == '/' && length < PATH_MAX;
    if (named)
        _targetPath = QFile::decodeName(QByteArray(resolved, int(length)));
#else
    const bool named = false;
#endif
    if (!named) {
        char *real = ::realpath(QFile::encodeName(targetPath).constData(), nullptr);
        if (!real)
            return errno;
        _targetPath = QFile::decodeName(real);
        ::free(real);
    }
    _flushed = flushed;
    // The handle holds the inode's generation on most file systems; the birth time serves where
    // there is none, or where the handle does not outlast a mount.
    _fileHandleId = handleIdOf(fileHandle);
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

int SaveJournal::write_E(EditStream &edits, int fileHandle)
{
#ifdef Q_OS_UNIX
    int error = 0;
    auto fail = [this](int failed) {
        remove();
        return failed;
    };
    // All its room first: a disk without it refuses the save here, before the file changes.
    QByteArray header;
    _version = 4;
    _stampSize = 0;
    for (const qint64 step : {stepSize, smallStepSize}) {
        _stepSize = step;
        // The checks of the chunks follow their size.
        if (edits.base())
            planMoveChecks_E(*edits.base());
        header = encodePlan();
        _dataOffset = header.size();
        // Two step records of the most bytes one holds, where bytes move: no more than the file
        // needs (a small file moves in one chunk).
        const std::vector<Move> planned = moves();
        _slotSize = recordedBytes();
        const qint64 size = planSize() + _stampSize + (planned.empty() ? 0 : 2 * (stepHeaderSize + _slotSize));
        // A kept journal file holds no moves: a write that finds no room fails before the file changes.
        error = _owned ? ::posix_fallocate(_handle, 0, off_t(size)) : 0;
        if (error == 0 || !(error == ENOSPC || error == EDQUOT) || step == smallStepSize)
            break;
        // Whatever part of the room the large size took goes back.
        (void)::ftruncate(_handle, 0);
    }
    if (error != 0)
        return fail(error);
    quint32 crc = checksum(0, header.constData(), header.size());
    // The file's own bytes come from the blocks its stream read where it holds them: the save
    // checked those against the file under its lock just before (FileStream::Device::isAsKnown),
    // so reading them from the file again would only read the tag a third time.
    auto *stream = edits.base() ? dynamic_cast<FileStream::Device *>(edits.base()->device()) : nullptr;
    if (stream && (stream->handle() != fileHandle || !stream->isPositional()))
        stream = nullptr;
    auto readOfFile = [stream, fileHandle](qint64 offset, char *data, qint64 count, int *readError) {
        if (stream && stream->readAt(offset, data, count) == count)
            return count;
        return FileStream::Device::readDescriptor(fileHandle, offset, data, count, readError);
    };
    // The plan, the new bytes and the trailer follow each other: gathered into writes of up to a
    // chunk, which makes one write of the journal of a title. The mark comes last: a journal
    // without it was never a plan (see open).
    QByteArray out = std::move(header);
    memset(out.data(), 0, size_t(markLength));
    qint64 written = 0;
    auto flush = [&]() {
        const int failed = FileStream::Device::writeDescriptor(_handle, written, out.constData(), out.size());
        written += out.size();
        out.clear();
        return failed;
    };
    // The plan has one piece for each of the edits', in the same order.
    for (size_t i = 0; i < _pieces.size(); ++i) {
        const EditStream::Piece &piece = _pieces[i];
        if (piece.kind != EditStream::PieceKind::Added)
            continue;
        // A base range that the plan turned into new bytes is read from the file itself.
        const EditStream::Piece &original = edits.pieces()[i];
        for (qint64 done = 0; done < piece.length;) {
            const qint64 n = std::min(piece.length - done, FileCommit::chunkSize);
            const int at = out.size();
            out.resize(at + int(n));
            char *data = out.data() + at;
            if (original.kind == EditStream::PieceKind::Base) {
                int readError = 0;
                if (readOfFile(original.source + done, data, n, &readError) != n)
                    return fail(readError ? readError : EIO);
            } else {
                try {
                    edits.readAdded_E(original.source + done, data, n);
                } catch (const Exception &) {
                    remove();
                    throw;
                }
            }
            crc = checksum(crc, data, n);
            if (out.size() >= FileCommit::chunkSize)
                if (const int failed = flush())
                    return fail(failed);
            done += n;
        }
    }
    // The old bytes of every new piece behind the new ones, zeros past the old end: what the file
    // shows where a write of the piece has not reached.
    qint64 start = 0;
    for (const EditStream::Piece &piece : _pieces) {
        const qint64 at = start;
        start += piece.length;
        if (piece.kind == EditStream::PieceKind::Base)
            continue;
        for (qint64 done = 0; done < piece.length;) {
            const qint64 n = std::min(piece.length - done, FileCommit::chunkSize);
            const int end = out.size();
            out.resize(end + int(n));
            char *data = out.data() + end;
            memset(data, 0, size_t(n));
            const qint64 inFile = std::max<qint64>(0, std::min(n, _oldSize - (at + done)));
            int readError = 0;
            if (inFile > 0
                && readOfFile(at + done, data, inFile, &readError) != inFile)
                return fail(readError ? readError : EIO);
            crc = checksum(crc, data, n);
            if (out.size() >= FileCommit::chunkSize)
                if (const int failed = flush())
                    return fail(failed);
            done += n;
        }
    }
    out += completeMark;
    append<quint32>(out, crc);
    // A journal written at once (a title's) stays in memory too: the save takes its new bytes from
    // there instead of reading them back.
    const bool atOnce = written == 0;
    // Within one page the mark goes along: one write within one page lands whole or not at all.
    const bool markAlong = atOnce && out.size() <= FileCommit::pageSize;
    if (markAlong)
        memcpy(out.data(), planMark, size_t(markLength));
    if (atOnce)
        _written = out;
    if (const int failed = flush())
        return fail(failed);
    // The mark alone, one write within one page too.
    if (!markAlong)
        if (const int failed = FileStream::Device::writeDescriptor(_handle, 0, planMark, markLength))
            return fail(failed);
    if (_flushed) {
        if (::fdatasync(_handle) != 0)
            return fail(errno);
        // The journal's name reaches the disk too: a recovery after a power cut must find it.
        const int folderHandle =
            ::open(QFile::encodeName(FileSystem::parentPath(_path)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderHandle >= 0) {
            ::fsync(folderHandle);
            ::close(folderHandle);
        }
    }
    _complete = true;
    return 0;
#else
    Q_UNUSED(edits)
    Q_UNUSED(fileHandle)
    return ENOSYS;
#endif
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
    const bool marked = _version != 0 && !_idle;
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

bool SaveJournal::beginsAsJournalOf(int handle, quint64 device, quint64 inode)
{
    QByteArray header(int(markLength + 16), '\0');
    int error = 0;
    if (FileStream::Device::readDescriptor(handle, 0, header.data(), header.size(), &error) != header.size()
        || planVersion(header.constData()) < 3)
        return false;
    int at = int(markLength);
    const quint64 named = take<quint64>(header, at);
    return named == device && take<quint64>(header, at) == inode;
}

void SaveJournal::read(int handle, qint64 size)
{
    _handle = handle;
    _complete = false;
    _refused = false;
    _version = 0;
    // A journal is small, and its parts are read one after another: one read takes them all
    // (a later run writes the journal, which reads it from the file again).
    const auto dropHead = qScopeGuard([this] { _head.clear(); });
    _head.resize(int(std::clamp<qint64>(size, 0, headReadSize)));
    int headError = 0;
    const qint64 headRead =
        _head.isEmpty() ? 0 : FileStream::Device::readDescriptor(_handle, 0, _head.data(), _head.size(), &headError);
    _head.resize(int(std::max<qint64>(headRead, 0)));
    QByteArray header(int(fixedHeaderSize), '\0');
    int error = 0;
    const qint64 headerRead = readHead(0, header.data(), fixedHeaderSize, &error);
    _markCleared = headerRead >= 0 && headerRead >= std::min<qint64>(size, markLength)
                   && std::all_of(header.constData(), header.constData() + std::min<qint64>(headerRead, markLength),
                                  [](char c) { return c == 0; });
    _idle = headerRead < markLength || planVersion(header.constData()) == 0;
    // Without its mark the plan was never finished; with it, a plan that cannot be run is refused.
    if (_idle)
        return;
    _version = planVersion(header.constData());
    _stampSize = _version == 2 ? stampRecordSize : 0;
    _refused = headerRead != fixedHeaderSize || !decodePlan(header) || !readPlan(header, size);
    // A journal shorter than its plan was cut short: a save that never got to change its file.
    if (_refused || planSize() > size)
        return;
    // The checksum over the plan and the data proves that the whole plan was written.
    quint32 crc = checksum(0, header.constData(), header.size());
    QByteArray buffer;
    const qint64 dataSize = _dataSize + _beforeSize;
    for (qint64 done = 0; done < dataSize;) {
        const qint64 n = std::min(dataSize - done, FileCommit::chunkSize);
        buffer.resize(int(n));
        if (readHead(_dataOffset + done, buffer.data(), n, &error) != n)
            return;
        crc = checksum(crc, buffer.constData(), n);
        done += n;
    }
    QByteArray trailer(int(trailerSize), '\0');
    if (readHead(_dataOffset + dataSize, trailer.data(), trailerSize, &error)
        != trailerSize)
        return;
    int at = int(markLength);
    _complete = memcmp(trailer.constData(), completeMark, size_t(markLength)) == 0 && take<quint32>(trailer, at) == crc;
    if (!_complete)
        return;
    // A journal of the first version records every chunk at the step size.
    _slotSize = _version >= 2 ? recordedBytes() : _stepSize;
    readStamp();
}

bool SaveJournal::readChecks(QByteArray &header, qint64 journalSize)
{
    auto readMore = [&](qint64 count) {
        const qint64 at = header.size();
        if (count == 0)
            return true;
        if (at + count > journalSize || at + count > qint64(std::numeric_limits<int>::max()))
            return false;
        header.resize(int(at + count));
        int error = 0;
        return readHead(at, header.data() + at, count, &error) == count;
    };
    int at = header.size();
    if (!readMore(4))
        return false;
    const quint32 idLength = take<quint32>(header, at);
    if (idLength > maxHandleIdLength || !readMore(qint64(idLength) + 8 + 4))
        return false;
    _fileHandleId = header.mid(at, int(idLength));
    at += int(idLength);
    _birthTime = take<qint64>(header, at);
    const quint32 count = take<quint32>(header, at);
    if (count > maxGranules || !readMore(qint64(count) * granuleRecordSize))
        return false;
    const qint64 larger = std::max(_oldSize, _newSize);
    _granules.clear();
    _granules.reserve(count);
    qint64 last = 0;
    for (quint32 i = 0; i < count; ++i) {
        Granule granule;
        granule.offset = take<qint64>(header, at);
        granule.length = take<quint32>(header, at);
        granule.before = take<quint32>(header, at);
        granule.after = take<quint32>(header, at);
        // In order, apart, each no longer than a granule and within the larger of the two sizes.
        if (granule.offset < last || granule.length <= 0 || granule.length > granuleSize
            || granule.offset > larger - granule.length)
            return false;
        last = granule.offset + granule.length;
        _granules.push_back(granule);
    }
    _sourceChecks.clear();
    _targetChecks.clear();
    if (_version < 4)
        return true;
    // The checks of the cut and of the moves: one for each chunk of the plan's moves, one for each
    // granule of their targets.
    if (!readMore(8))
        return false;
    _tailChecksum = take<quint32>(header, at);
    const quint32 chunks = take<quint32>(header, at);
    // Counted before they are listed: the plan's sizes are not yet held against its file.
    qint64 chunkCount = 0;
    qint64 start = 0;
    for (const EditStream::Piece &piece : _pieces) {
        if (piece.kind == EditStream::PieceKind::Base && piece.source != start)
            chunkCount += piece.length / _stepSize + (piece.length % _stepSize != 0 ? 1 : 0);
        start += piece.length;
        if (chunkCount > maxChunks)
            return false;
    }
    if (chunkCount != chunks || !readMore(qint64(chunks) * 4 + 4))
        return false;
    const std::vector<Move> planned = moves();
    _sourceChecks.reserve(chunks);
    for (quint32 i = 0; i < chunks; ++i)
        _sourceChecks.push_back(take<quint32>(header, at));
    const quint32 targetCount = take<quint32>(header, at);
    qint64 expected = 0;
    for (const Move &move : planned)
        expected += qint64(targetGranuleCount(move));
    if (targetCount > maxGranules || targetCount != expected || !readMore(qint64(targetCount) * 4))
        return false;
    _targetChecks.reserve(targetCount);
    for (quint32 i = 0; i < targetCount; ++i)
        _targetChecks.push_back(take<quint32>(header, at));
    return true;
}

bool SaveJournal::movesDone() const
{
    const std::vector<Move> planned = moves();
    if (planned.empty())
        return true;
    QByteArray recorded;
    return _handle >= 0 && lastStep(planned, &recorded) >= qint64(planned.size());
}

SaveJournal::Bytes SaveJournal::bytesOf(int fileHandle, qint64 size) const
{
    QByteArray buffer;
    int error = 0;
    if (_version < 3) {
        // Without checks only the new bytes are known: a file that holds them all is one the save
        // left after its last write (or one that holds them anyway), over which a run changes nothing
        // but the size.
        qint64 start = 0;
        for (const EditStream::Piece &piece : _pieces) {
            const qint64 at = start;
            start += piece.length;
            if (piece.kind == EditStream::PieceKind::Base)
                continue;
            if (at + piece.length > size)
                return Bytes::Unknown;
            for (qint64 done = 0; done < piece.length;) {
                const qint64 n = std::min(piece.length - done, FileCommit::chunkSize);
                buffer.resize(int(n));
                if (FileStream::Device::readDescriptor(fileHandle, at + done, buffer.data(), n, &error) != n)
                    return Bytes::Unknown;
                QByteArray expected(int(n), '\0');
                if (piece.kind == EditStream::PieceKind::Added
                    && FileStream::Device::readDescriptor(_handle, _dataOffset + piece.source + done, expected.data(),
                                                          n, &error)
                           != n)
                    return Bytes::Unknown;
                if (buffer != expected)
                    return Bytes::Unknown;
                done += n;
            }
        }
        return Bytes::Matches;
    }
    if (_version >= 4)
        return bytesOfPlan(fileHandle, size);
    // Before the moves are done no new byte is written; after that each granule is as it was or
    // as the save makes it.
    const bool done = movesDone();
    for (size_t first = 0; first < _granules.size();) {
        // Granules that follow each other are read at once, up to a chunk.
        const qint64 from = _granules[first].offset;
        size_t next = first;
        qint64 end = from;
        while (next < _granules.size() && _granules[next].offset == end && end - from < FileCommit::chunkSize)
            end += _granules[next++].length;
        const qint64 readEnd = std::min(end, size);
        if (readEnd > from) {
            buffer.resize(int(readEnd - from));
            if (FileStream::Device::readDescriptor(fileHandle, from, buffer.data(), readEnd - from, &error)
                != readEnd - from)
                throw Exception(0x3e0005a7_msg, {QDir::toNativeSeparators(_targetPath),
                                                 SystemErrorText::of(error ? error : EIO)});
        }
        for (size_t i = first; i < next; ++i) {
            const Granule &granule = _granules[i];
            if (granule.offset + granule.length > size) {
                // Past the end lie only a growth not made yet and bytes already cut.
                if (granule.offset >= _oldSize || granule.offset >= _newSize)
                    continue;
                return Bytes::Differs;
            }
            const quint32 sum = checksum(0, buffer.constData() + (granule.offset - from), granule.length);
            if (sum != granule.before && !(done && sum == granule.after))
                return Bytes::Differs;
        }
        first = next;
    }
    return Bytes::Matches;
}

namespace {

// Reads count bytes at offset of the open file named path, all of them or throws.
void readWhole_E(int handle, const QString &path, qint64 offset, char *data, qint64 count)
{
    int error = 0;
    if (FileStream::Device::readDescriptor(handle, offset, data, count, &error) != count)
        throw Exception(0x3e0005a7_msg, {QDir::toNativeSeparators(path), SystemErrorText::of(error ? error : EIO)});
}

} // namespace

void SaveJournal::readJournal_E(qint64 offset, char *data, qint64 count) const
{
    readWhole_E(_handle, _path, offset, data, count);
}

void SaveJournal::readTarget_E(int fileHandle, qint64 offset, char *data, qint64 count) const
{
    readWhole_E(fileHandle, _targetPath, offset, data, count);
}

size_t SaveJournal::targetGranuleCount(const Move &move) const
{
    size_t count = 0;
    forEachTargetGranule(move, [&count](qint64, qint64) { ++count; });
    return count;
}

bool SaveJournal::movesMatch_E(int fileHandle, qint64 size, const std::vector<Move> &planned, qint64 last,
                               const QByteArray &recorded) const
{
    QByteArray file;
    QByteArray source;
    size_t granule = 0;
    for (qint64 step = 0; step < qint64(planned.size()); ++step) {
        const Move &move = planned[size_t(step)];
        const quint32 moved = _sourceChecks[size_t(step)];
        const bool overlaps = std::abs(move.target - move.source) < move.length;
        const size_t firstGranule = granule;
        granule += targetGranuleCount(move);
        // A chunk done before the last recorded one holds its moved bytes (no later write reaches
        // its target), one after it its own as they were, and so do the sources of the chunks not
        // done: a later chunk moves them.
        if (step < last) {
            if (move.target + move.length > size)
                return false;
            file.resize(int(move.length));
            readTarget_E(fileHandle, move.target, file.data(), move.length);
            if (checksum(0, file.constData(), move.length) != moved)
                return false;
            continue;
        }
        const bool recordedHere = step == last && overlaps;
        if (!recordedHere) {
            if (move.source + move.length > size)
                return false;
            source.resize(int(move.length));
            readTarget_E(fileHandle, move.source, source.data(), move.length);
            if (checksum(0, source.constData(), move.length) != moved)
                return false;
        }
        const QByteArray &bytes = recordedHere ? recorded : source;
        // The target granule by granule: as it was, or, for the chunk that a kill may have stopped,
        // moved. Before the growth its granules past the old end are not there yet.
        const qint64 readable = std::max<qint64>(0, std::min(move.length, size - move.target));
        file.resize(int(readable));
        if (readable > 0)
            readTarget_E(fileHandle, move.target, file.data(), readable);
        size_t index = firstGranule;
        bool matches = true;
        forEachTargetGranule(move, [&](qint64 at, qint64 length) {
            const quint32 before = _targetChecks[index++];
            if (!matches)
                return;
            const qint64 offset = at - move.target;
            if (offset + length > readable) {
                matches = at >= _oldSize;
                return;
            }
            const quint32 sum = checksum(0, file.constData() + offset, length);
            matches = sum == before || (step == last && sum == checksum(0, bytes.constData() + offset, length));
        });
        if (!matches)
            return false;
    }
    return true;
}

bool SaveJournal::newBytesMatch_E(int fileHandle, qint64 size, bool done) const
{
    // The run writes every piece of new bytes before one flush, front to back, and a write may
    // stop at any byte; the kernel writes the pages back in any order, and a power cut leaves
    // each sector of them written or not. So each granule of the new bytes is judged by itself:
    // in write order, new bytes up to some byte and old ones from there (all old before the
    // moves are done). Bytes past the file's end (a growth not made yet) count as old.
    struct Span
    {
        qint64 at;
        qint64 length;
        qint64 before; // offset of its old bytes in the journal
    };
    std::vector<Span> spans;
    qint64 granuleIndex = -1;
    bool newSoFar = done; // whether the granule's bytes so far are all new
    QByteArray file, made, old;
    qint64 start = 0;
    qint64 beforeAt = _dataOffset + _dataSize;
    for (const EditStream::Piece &piece : _pieces) {
        const qint64 at = start;
        start += piece.length;
        if (piece.kind == EditStream::PieceKind::Base)
            continue;
        spans.push_back({at, piece.length, beforeAt});
        for (qint64 offset = 0; offset < piece.length;) {
            const qint64 n = std::min(piece.length - offset, FileCommit::chunkSize);
            const qint64 present = std::clamp<qint64>(size - (at + offset), 0, n);
            file.resize(int(present));
            made.resize(int(n));
            old.resize(int(n));
            if (present > 0)
                readTarget_E(fileHandle, at + offset, file.data(), present);
            readJournal_E(beforeAt + offset, old.data(), n);
            if (piece.kind == EditStream::PieceKind::Zero)
                memset(made.data(), 0, size_t(n));
            else
                readJournal_E(_dataOffset + piece.source + offset, made.data(), n);
            for (qint64 from = 0; from < present;) {
                const qint64 position = at + offset + from;
                const qint64 to = std::min(present, (position / granuleSize + 1) * granuleSize - (at + offset));
                if (position / granuleSize != granuleIndex) {
                    granuleIndex = position / granuleSize;
                    newSoFar = done;
                }
                const char *first = file.constData() + from;
                const char *last = file.constData() + to;
                const char *oldFrom = first;
                if (newSoFar) {
                    oldFrom = std::mismatch(first, last, made.constData() + from).first;
                    newSoFar = oldFrom == last;
                }
                if (!std::equal(oldFrom, last, old.constData() + (oldFrom - file.constData())))
                    return false;
                from = to;
            }
            offset += n;
        }
        beforeAt += piece.length;
    }
    // The granules around the pieces hold their other bytes as they were: each is read with the
    // old bytes of the pieces in place of what the file has there.
    QByteArray bytes;
    size_t span = 0;
    for (const Granule &granule : _granules) {
        const qint64 end = granule.offset + granule.length;
        if (end > size) {
            // Past the end lie only a growth not made yet and bytes already cut.
            if (granule.offset >= _oldSize || granule.offset >= _newSize)
                continue;
            return false;
        }
        while (span < spans.size() && spans[span].at + spans[span].length <= granule.offset)
            ++span;
        // One wholly within a piece holds none of the other bytes.
        if (span < spans.size() && spans[span].at <= granule.offset && end <= spans[span].at + spans[span].length)
            continue;
        bytes.resize(int(granule.length));
        readTarget_E(fileHandle, granule.offset, bytes.data(), granule.length);
        for (size_t i = span; i < spans.size() && spans[i].at < end; ++i) {
            const qint64 from = std::max(spans[i].at, granule.offset);
            const qint64 to = std::min(spans[i].at + spans[i].length, end);
            readJournal_E(spans[i].before + (from - spans[i].at), bytes.data() + (from - granule.offset), to - from);
        }
        if (checksum(0, bytes.constData(), granule.length) != granule.before)
            return false;
    }
    return true;
}

SaveJournal::Bytes SaveJournal::bytesOfPlan(int fileHandle, qint64 size) const
{
    const std::vector<Move> planned = moves();
    QByteArray recorded;
    const qint64 last = planned.empty() ? 0 : lastStep(planned, &recorded);
    const bool done = last >= qint64(planned.size());
    if (!planned.empty() && !movesMatch_E(fileHandle, size, planned, last, recorded))
        return Bytes::Differs;
    if (!newBytesMatch_E(fileHandle, size, done))
        return Bytes::Differs;
    // The bytes past a cut, while they are there.
    if (_newSize < _oldSize && size > _newSize) {
        if (size != _oldSize && size != std::max(_oldSize, _newSize))
            return Bytes::Differs;
        QByteArray bytes;
        quint32 tail = 0;
        for (qint64 at = _newSize; at < _oldSize;) {
            const qint64 n = std::min(_oldSize - at, FileCommit::chunkSize);
            bytes.resize(int(n));
            readTarget_E(fileHandle, at, bytes.data(), n);
            tail = checksum(tail, bytes.constData(), n);
            at += n;
        }
        if (tail != _tailChecksum)
            return Bytes::Differs;
    }
    return Bytes::Matches;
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

void SaveJournal::setRestartingMount(int mount)
{
    restartingMount.store(mount);
}

bool SaveJournal::handlesPersist(int handle)
{
    QByteArray id;
    return persistentHandleOf(handle, &id);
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

void SaveJournal::readStamp()
{
    // Without a whole stamp (a journal of the first version, a torn write) a write may have been
    // under way: nothing tells a later change from the save's own.
    _inFlight = true;
    _stampedTime = -1;
    if (_stampSize == 0)
        return;
    QByteArray record(int(stampRecordSize), '\0');
    int error = 0;
    if (readHead(planSize(), record.data(), stampRecordSize, &error)
            != stampRecordSize
        || memcmp(record.constData(), stampMark, 4) != 0)
        return;
    int at = 4;
    const quint32 crc = take<quint32>(record, at);
    const qint64 inFlight = take<qint64>(record, at);
    const qint64 changeTime = take<qint64>(record, at);
    if (checksum(0, record.constData() + 8, 16) != crc || (inFlight != 0 && inFlight != 1))
        return;
    _inFlight = inFlight != 0;
    _stampedTime = changeTime;
}

qint64 SaveJournal::readHead(qint64 offset, char *data, qint64 count, int *error) const
{
    if (offset >= 0 && count >= 0 && offset <= _head.size() && count <= _head.size() - offset) {
        memcpy(data, _head.constData() + offset, size_t(count));
        return count;
    }
    return FileStream::Device::readDescriptor(_handle, offset, data, count, error);
}

bool SaveJournal::changedSince(qint64 changeTime) const
{
    // A change time earlier than the stamp is one a power cut lost with the file's metadata.
    return !_inFlight && _stampedTime >= 0 && changeTime > _stampedTime;
}

bool SaveJournal::readPlan(QByteArray &header, qint64 journalSize)
{
    int at = int(markLength) + 32;
    const quint32 pathLength = take<quint32>(header, at);
    const quint32 pieceCount = take<quint32>(header, at);
    // Both counts are bounded (decodePlan): their records cannot overflow; the data can.
    const qint64 rest = pathLength + qint64(pieceCount) * pieceRecordSize;
    qint64 end = fixedHeaderSize + rest;
    if (!addChecked(end, _dataSize) || !addChecked(end, trailerSize))
        return false;
    // The plan itself must be there (the data and the trailer are looked for by read).
    if (fixedHeaderSize + rest > journalSize)
        return false;
    header.resize(int(fixedHeaderSize + rest));
    int error = 0;
    if (readHead(fixedHeaderSize, header.data() + fixedHeaderSize, rest, &error)
        != rest)
        return false;
    _targetPath = QFile::decodeName(header.mid(int(fixedHeaderSize), int(pathLength)));
    at = int(fixedHeaderSize + pathLength);
    _pieces.clear();
    _pieces.reserve(pieceCount);
    // Every sum checked: a plan whose pieces wrap around, reach past the old file or lose their
    // order is none that a save wrote.
    qint64 newSize = 0;
    qint64 dataSize = 0;
    qint64 baseEnd = 0;
    _beforeSize = 0;
    for (quint32 i = 0; i < pieceCount; ++i) {
        EditStream::Piece piece;
        const quint32 kind = take<quint32>(header, at);
        piece.length = take<qint64>(header, at);
        piece.source = take<qint64>(header, at);
        if (kind > quint32(EditStream::PieceKind::Zero) || piece.length <= 0 || piece.source < 0
            || !addChecked(newSize, piece.length))
            return false;
        piece.kind = EditStream::PieceKind(kind);
        if (piece.kind == EditStream::PieceKind::Base) {
            qint64 sourceEnd = piece.source;
            if (piece.source < baseEnd || !addChecked(sourceEnd, piece.length) || sourceEnd > _oldSize)
                return false;
            baseEnd = sourceEnd;
        } else if (piece.kind == EditStream::PieceKind::Added) {
            if (piece.source != dataSize || !addChecked(dataSize, piece.length))
                return false;
        }
        // A journal of the fourth version holds the old bytes of each new piece too.
        if (_version >= 4 && piece.kind != EditStream::PieceKind::Base)
            _beforeSize += piece.length;
        _pieces.push_back(piece);
    }
    if (newSize != _newSize || dataSize != _dataSize || !addChecked(end, _beforeSize))
        return false;
    if (_version >= 3 && !readChecks(header, journalSize))
        return false;
    _dataOffset = header.size();
    return true;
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

bool SaveJournal::fits(qint64 size) const
{
    // The sizes a run passes through: from the old size up to the larger of the two while it grows,
    // before its first move is recorded; the larger one while bytes move and new bytes go in; the
    // new one after the cut. A shrinking plan that moves bytes reaches its new size only at its
    // last step, once every move is recorded as done.
    const qint64 larger = std::max(_oldSize, _newSize);
    // The bytes that move lie within the old size, which a size past this check bounds.
    if (size != _newSize && (size < _oldSize || size > larger))
        return false;
    const std::vector<Move> planned = moves();
    if (planned.empty())
        return (size >= _oldSize && size <= larger) || size == _newSize;
    QByteArray recorded;
    const qint64 last = _handle >= 0 ? lastStep(planned, &recorded) : -1;
    if (last < 0)
        return size >= _oldSize && size <= larger;
    if (last < qint64(planned.size()))
        return size == larger;
    return size == larger || size == _newSize;
}

qint64 SaveJournal::lastStep(const std::vector<Move> &planned, QByteArray *bytes) const
{
    const auto count = qint64(planned.size());
    qint64 last = -1;
    for (qint64 slot = 0; slot < 2; ++slot) {
        QByteArray header(int(stepHeaderSize), '\0');
        int error = 0;
        if (FileStream::Device::readDescriptor(_handle, slotOffset(slot), header.data(), stepHeaderSize, &error)
                != stepHeaderSize
            || memcmp(header.constData(), stepMark, 4) != 0)
            continue;
        int at = 4;
        const quint32 crc = take<quint32>(header, at);
        const qint64 step = take<qint64>(header, at);
        const qint64 length = take<qint64>(header, at);
        if (step < 0 || step > count || step % 2 != slot || step <= last || length < 0 || length > _slotSize)
            continue;
        // A chunk that overlaps its source holds all its bytes, any other none, and so does the
        // record that the moves are done.
        if (step < count) {
            const Move &move = planned[size_t(step)];
            if (length != (std::abs(move.target - move.source) < move.length ? move.length : 0))
                continue;
        } else if (length != 0) {
            continue;
        }
        QByteArray data(int(length), '\0');
        if (FileStream::Device::readDescriptor(_handle, slotOffset(slot) + stepHeaderSize, data.data(), length, &error)
                != length
            || checksum(checksum(0, header.constData() + 8, 16), data.constData(), length) != crc)
            continue;
        last = step;
        *bytes = data;
    }
    return last;
}

void SaveJournal::recordStep_E(qint64 step, const QByteArray &bytes)
{
    // A run without a journal (a scratch file) has nothing to record.
    if (_handle < 0)
        return;
    QByteArray record(stepMark, 4);
    QByteArray fields;
    append<qint64>(fields, step);
    append<qint64>(fields, bytes.size());
    append<quint32>(record, checksum(checksum(0, fields.constData(), fields.size()), bytes.constData(), bytes.size()));
    record += fields;
    // The bytes (mebibytes) go by a write of their own, before the head: no copy of them. Until
    // both are written the slot's checksum fails, and the record counts as none.
    int error = FileStream::Device::writeDescriptor(_handle, slotOffset(step) + record.size(), bytes.constData(),
                                                    bytes.size());
    if (error == 0)
        error = FileStream::Device::writeDescriptor(_handle, slotOffset(step), record.constData(), record.size());
    if (error != 0)
        throw Exception(0x3e0005a7_msg, {QDir::toNativeSeparators(_path), SystemErrorText::of(error)});
    syncJournal_E();
}

void SaveJournal::syncJournal_E()
{
    if (!_flushed)
        return;
    syncOrThrow_E(_handle, _path);
    reachStage(Stage::Flushed);
}

void SaveJournal::flushFile_E(IoStream &file, int fileHandle)
{
    if (!_flushed)
        return;
    syncOrThrow_E(fileHandle, displayName(file));
    reachStage(Stage::Flushed);
}

QString SaveJournal::displayName(const IoStream &file) const
{
    // A recovery opens the file it checked through that handle: the message names the file.
    return _targetPath.isEmpty() ? file.name() : QDir::toNativeSeparators(_targetPath);
}

void SaveJournal::writeFile_E(IoStream &file, qint64 at, const char *data, qint64 count, Stage midStage)
{
    file.seek_E(at);
    try {
        if (stageHook.load(std::memory_order_relaxed)) {
            // Where a kill can stop a write: a chunk of a move between two pages, new bytes at any
            // byte (a short write that the stream continues).
            const qint64 cut = midStage == Stage::MidMove
                                   ? (at + count / 2) / FileCommit::pageSize * FileCommit::pageSize - at
                                   : count / 2 + 1;
            if (cut > 0 && cut < count) {
                file.write_E(data, cut);
                _changedFile = true;
                reachStage(midStage);
                file.write_E(data + cut, count - cut);
            } else {
                file.write_E(data, count);
            }
        } else {
            file.write_E(data, count);
        }
    } catch (const Exception &) {
        // A write that failed without a byte written left the file as it was.
        _changedFile = _changedFile || file.device()->pos() != at;
        throw;
    }
    _changedFile = true;
    reachStage(Stage::Written);
}

void SaveJournal::runMoves_E(IoStream &file, int fileHandle, const std::vector<Move> &planned, qint64 last,
                             const QByteArray &recorded)
{
    // The last recorded chunk is done again (its write may have stopped half way), from the
    // journal where it overwrote its own source; the others are recorded before they are done.
    const auto count = qint64(planned.size());
    // One buffer for every chunk: memory touched for the first time costs a page fault a page.
    QByteArray buffer;
    for (qint64 step = std::max<qint64>(last, 0); step < count; ++step) {
        const Move &move = planned[size_t(step)];
        const QByteArray *bytes = &recorded;
        if (step != last || recorded.isEmpty()) {
            if (buffer.capacity() < move.length)
                buffer.reserve(int(move.length));
            buffer.resize(int(move.length));
            file.seek_E(move.source);
            file.read_E(buffer.data(), move.length);
            if (step != last) {
                const bool overlaps = std::abs(move.target - move.source) < move.length;
                recordStep_E(step, overlaps ? buffer : QByteArray());
            }
            bytes = &buffer;
        }
        writeFile_E(file, move.target, bytes->constData(), bytes->size(), Stage::MidMove);
        // On the disk before the next record says it is done.
        flushFile_E(file, fileHandle);
    }
    // The new bytes may cover sources of moves: a recovery must not move those again.
    recordStep_E(count, QByteArray());
    reachStage(Stage::MovesDone);
}

void SaveJournal::writeNewBytes_E(IoStream &file, size_t index, qint64 start, QByteArray &buffer)
{
    const EditStream::Piece &piece = _pieces[index];
    if (piece.kind == EditStream::PieceKind::Zero) {
        for (qint64 done = 0; done < piece.length;) {
            const qint64 n = std::min(piece.length - done, FileCommit::chunkSize);
            if (buffer.size() < n)
                buffer.fill('\0', int(n));
            else
                memset(buffer.data(), 0, size_t(n));
            writeFile_E(file, start + done, buffer.constData(), n, Stage::MidWrite);
            done += n;
        }
        return;
    }
    const qint64 at = _dataOffset + piece.source;
    // Still in memory where this object wrote the journal at once or read a reordered range
    // before the moves; else read back from the journal, or from the edits where there is none.
    const QByteArray *held = nullptr;
    qint64 heldAt = 0;
    if (_handle >= 0 && at + piece.length <= _written.size()) {
        held = &_written;
        heldAt = at;
    } else if (_handle < 0 && index < _reordered.size() && !_reordered[index].isNull()) {
        held = &_reordered[index];
    }
    if (held) {
        writeFile_E(file, start, held->constData() + heldAt, piece.length, Stage::MidWrite);
        return;
    }
    for (qint64 done = 0; done < piece.length;) {
        const qint64 n = std::min(piece.length - done, FileCommit::chunkSize);
        buffer.resize(int(n));
        if (_handle >= 0) {
            int error = 0;
            if (FileStream::Device::readDescriptor(_handle, at + done, buffer.data(), n, &error) != n)
                throw Exception(0x3e0005a7_msg,
                                {QDir::toNativeSeparators(_path), SystemErrorText::of(error ? error : EIO)});
        } else {
            _edits->readAdded_E(_edits->pieces()[index].source + done, buffer.data(), n);
        }
        writeFile_E(file, start + done, buffer.constData(), n, Stage::MidWrite);
        done += n;
    }
}

void SaveJournal::run_E(IoStream &file, int fileHandle)
{
    const std::vector<Move> planned = moves();
    const auto count = qint64(planned.size());
    QByteArray recorded;
    const qint64 last = count > 0 && _handle >= 0 ? lastStep(planned, &recorded) : -1;
    const bool movesLeft = count > 0 && last < count;
    const qint64 sizeBefore = file.device()->size();
    _changedFile = false;
    // Checked before the first write: the bytes still to move lie in the file as it is (a growth
    // adds none of them), and the file grows to its new size at most, within which every move
    // and new byte lands; where the disk or the process's limit has no room for that growth, the
    // run stops here instead of filling the disk up to its end.
    for (qint64 step = std::max<qint64>(last, 0); movesLeft && step < count; ++step) {
        const Move &move = planned[size_t(step)];
        if (move.source > sizeBefore || move.length > sizeBefore - move.source)
            throw Exception(0xd5291ef8_msg, {QDir::toNativeSeparators(_path), QDir::toNativeSeparators(_targetPath)});
    }
    if (const int error = roomForGrowth(fileHandle, sizeBefore, _newSize))
        throw Exception(0x3e0005a7_msg, {displayName(file), SystemErrorText::of(error)});
    reachStage(Stage::Started);
    try {
        if (_newSize > sizeBefore) {
            file.grow_E(_newSize);
            reachStage(Stage::Written);
        }
        if (movesLeft)
            runMoves_E(file, fileHandle, planned, last, recorded);
        QByteArray buffer;
        qint64 start = 0;
        qint64 newBytesLeft = std::count_if(_pieces.begin(), _pieces.end(), [](const EditStream::Piece &piece) {
            return piece.kind != EditStream::PieceKind::Base;
        });
        for (size_t i = 0; i < _pieces.size(); ++i) {
            if (_pieces[i].kind != EditStream::PieceKind::Base) {
                writeNewBytes_E(file, i, start, buffer);
                if (--newBytesLeft > 0)
                    reachStage(Stage::NewBytes);
            }
            start += _pieces[i].length;
        }
        reachStage(Stage::BeforeCut);
        if (file.device()->size() != _newSize) {
            file.resize_E(_newSize);
            _changedFile = true;
            reachStage(Stage::Written);
        }
    } catch (const Exception &) {
        // A run that changed no byte leaves the file as it found it, without the growth it began:
        // the bytes decide a later recovery, and zeros past the old end are in no granule's way.
        if (!_changedFile && file.device()->size() != sizeBefore) {
            try {
                file.resize_E(sizeBefore);
            } catch (const Exception &) {
            }
        }
        throw;
    }
    flushFile_E(file, fileHandle);
}

void SaveJournal::applyUnjournaled_E(EditStream &edits, IoStream &file)
{
    SaveJournal journal;
    journal._flushed = false;
    journal.plan(edits);
    // Base ranges that the plan takes as new bytes are read before anything moves.
    for (size_t i = 0; i < journal._pieces.size(); ++i) {
        const EditStream::Piece &original = edits.pieces()[i];
        if (original.kind != EditStream::PieceKind::Base || journal._pieces[i].kind == EditStream::PieceKind::Base)
            continue;
        journal._reordered.resize(journal._pieces.size());
        edits.base()->seek_E(original.source);
        journal._reordered[i] = edits.base()->read_E(original.length);
    }
    journal.run_E(file, -1);
}

void SaveJournal::remove()
{
#ifdef Q_OS_UNIX
    _written.clear();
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
    else if (opened && _complete && _version >= 3 && !_inStateFolder)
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
