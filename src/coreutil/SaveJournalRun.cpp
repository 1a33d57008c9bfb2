#include "coreutil/SaveJournalParts.h"

#include "coreutil/Exception.h"
#include "coreutil/FileCommit.h"
#include "coreutil/FileStream.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/SystemErrorText.h"

#include <QDir>

#include <algorithm>
#include <atomic>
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
        forEachWindow(piece.length, [&](qint64 done, qint64 n) {
            if (buffer.size() < n)
                buffer.fill('\0', int(n));
            else
                memset(buffer.data(), 0, size_t(n));
            writeFile_E(file, start + done, buffer.constData(), n, Stage::MidWrite);
            return true;
        });
        return;
    }
    const qint64 at = _dataOffset + piece.source;
    // Still in memory where the edits hold the new bytes (the journal took them from there) or a
    // reordered range was read before the moves; else read back from the journal, or from the
    // edits where there is none.
    const char *held = newBytesInMemory(index);
    if (!held && _handle < 0 && index < _reordered.size() && !_reordered[index].isNull())
        held = _reordered[index].constData();
    if (held) {
        writeFile_E(file, start, held, piece.length, Stage::MidWrite);
        return;
    }
    forEachWindow(piece.length, [&](qint64 done, qint64 n) {
        buffer.resize(int(n));
        if (_handle >= 0)
            readJournal_E(at + done, buffer.data(), n);
        else
            _edits->readAdded_E(_edits->pieces()[index].source + done, buffer.data(), n);
        writeFile_E(file, start + done, buffer.constData(), n, Stage::MidWrite);
        return true;
    });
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
        // Every piece of new bytes, front to back, and one flush after them all.
        QByteArray buffer;
        qint64 newBytesLeft = std::count_if(_pieces.begin(), _pieces.end(), [](const EditStream::Piece &piece) {
            return piece.kind != EditStream::PieceKind::Base;
        });
        forEachPiece([&](size_t i, const EditStream::Piece &piece, qint64 at, qint64) {
            if (piece.kind != EditStream::PieceKind::Base) {
                writeNewBytes_E(file, i, at, buffer);
                if (--newBytesLeft > 0)
                    reachStage(Stage::NewBytes);
            }
            return true;
        });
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
    journal.forEachPiece([&](size_t i, const EditStream::Piece &piece, qint64, qint64) {
        const EditStream::Piece &original = edits.pieces()[i];
        if (original.kind == EditStream::PieceKind::Base && piece.kind != EditStream::PieceKind::Base) {
            journal._reordered.resize(journal._pieces.size());
            edits.base()->seek_E(original.source);
            journal._reordered[i] = edits.base()->read_E(original.length);
        }
        return true;
    });
    journal.run_E(file, -1);
}
