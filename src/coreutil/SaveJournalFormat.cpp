#include "coreutil/SaveJournalParts.h"

#include "coreutil/Crc32.h"
#include "coreutil/Exception.h"
#include "coreutil/FileCommit.h"
#include "coreutil/FileStream.h"
#include "coreutil/FileSystem.h"
#include "coreutil/MessageId.h"
#include "coreutil/SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <limits>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>
#endif

using namespace JournalFormat;

quint32 JournalFormat::checksum(quint32 crc, const char *data, qint64 count)
{
    return Crc32::update(crc, data, count);
}

namespace {

// Adds value to sum unless that overflows: false then, with sum as it was.
bool addChecked(qint64 &sum, qint64 value)
{
    qint64 result = 0;
    if (__builtin_add_overflow(sum, value, &result))
        return false;
    sum = result;
    return true;
}

// A record of the journal (a stamp, a step head) as read, read bytes of it: its mark, the
// checksum of its two fields (and of any bytes behind it), the fields. Whether it holds the mark;
// fieldsSum is the checksum of its fields.
struct Record
{
    quint32 crc = 0;
    quint32 fieldsSum = 0;
    qint64 first = 0;
    qint64 second = 0;
};

bool takeRecord(const QByteArray &bytes, qint64 read, const char *mark, Record *record)
{
    if (read != bytes.size() || bytes.size() < 24 || memcmp(bytes.constData(), mark, 4) != 0)
        return false;
    int at = 4;
    record->crc = take<quint32>(bytes, at);
    record->first = take<qint64>(bytes, at);
    record->second = take<qint64>(bytes, at);
    record->fieldsSum = checksum(0, bytes.constData() + 8, 16);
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

#ifdef Q_OS_UNIX
// The most runs of memory one write of the journal gathers.
constexpr qint64 maxWrittenRuns = IOV_MAX;

// Writes the parts one after the other from offset on, in as few calls as the system takes them
// in: 0, or the error number. Parts that a call wrote are taken off the front.
int writeParts(int handle, qint64 offset, std::vector<iovec> &parts)
{
    size_t first = 0;
    while (first < parts.size()) {
        if (parts[first].iov_len == 0) {
            ++first;
            continue;
        }
        const int count = int(std::min<size_t>(parts.size() - first, size_t(IOV_MAX)));
        const ssize_t n = ::pwritev(handle, parts.data() + first, count, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        offset += n;
        for (size_t left = size_t(n); left > 0;) {
            iovec &part = parts[first];
            const size_t taken = std::min(left, part.iov_len);
            part.iov_base = static_cast<char *>(part.iov_base) + taken;
            part.iov_len -= taken;
            left -= taken;
            if (part.iov_len == 0)
                ++first;
        }
    }
    return 0;
}
#endif

} // namespace

const char *SaveJournal::newBytesInMemory(size_t index) const
{
    if (!_edits || index >= _pieces.size() || _pieces[index].kind != EditStream::PieceKind::Added)
        return nullptr;
    const EditStream::Piece &original = _edits->pieces()[index];
    return original.kind == EditStream::PieceKind::Added ? _edits->addedInMemory(original.source) : nullptr;
}

QByteArray SaveJournal::encodePlan(qint64 room) const
{
    const QByteArray path = QFile::encodeName(_targetPath);
    QByteArray bytes;
    // Room for the bytes behind the plan that the journal's first write takes from the same buffer.
    bytes.reserve(int(std::min<qint64>(fixedHeaderSize + path.size() + qint64(_pieces.size()) * pieceRecordSize
                                           + 16 + _fileHandleId.size() + qint64(_granules.size()) * granuleRecordSize
                                           + 12 + 4 * qint64(_sourceChecks.size() + _targetChecks.size()) + room,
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

int SaveJournal::write_E(EditStream &edits, int fileHandle)
{
#ifdef Q_OS_UNIX
    int error = 0;
    auto fail = [this](int failed) {
        remove();
        return failed;
    };
    // What the journal's buffer takes behind the plan: the bytes read for it, and the trailer.
    qint64 buffered = trailerSize;
    forEachPiece([&](size_t i, const EditStream::Piece &piece, qint64 at, qint64) {
        if (piece.kind != EditStream::PieceKind::Base)
            buffered += (piece.kind == EditStream::PieceKind::Added && !newBytesInMemory(i) ? piece.length : 0)
                        + std::clamp<qint64>(_oldSize - at, 0, piece.length);
        return true;
    });
    // All its room first: a disk without it refuses the save here, before the file changes.
    QByteArray header;
    _checks = Checks::Bytes;
    _stampSize = 0;
    for (const qint64 step : {stepSize, smallStepSize}) {
        _stepSize = step;
        // The checks of the chunks follow their size.
        if (edits.base())
            planMoveChecks_E(*edits.base());
        header = encodePlan(buffered);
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
    // The plan, the new bytes and the trailer follow each other, in writes of up to a chunk: one
    // write of the journal of a title. New bytes that the edits hold in memory, and zeros, go from
    // where they lie: the journal's buffer holds only the plan and the bytes read for it, not a
    // second copy of the tag. A journal within one page is gathered whole into the buffer, as its
    // mark goes along (see below). The mark comes last: a journal without it was never a plan
    // (see open).
    const bool copied = planSize() <= FileCommit::pageSize;
    QByteArray out = std::move(header);
    memset(out.data(), 0, size_t(markLength));
    // The bytes of the next write in order: runs of out (data null, at their offset there) and of
    // memory elsewhere.
    struct Run
    {
        const char *data;
        qint64 offset;
        qint64 count;
    };
    std::vector<Run> runs{{nullptr, 0, qint64(out.size())}};
    qint64 pending = out.size();
    qint64 written = 0;
    auto flush = [&]() {
        std::vector<iovec> parts;
        parts.reserve(runs.size());
        for (const Run &run : runs)
            parts.push_back({const_cast<char *>(run.data ? run.data : out.constData() + run.offset), size_t(run.count)});
        const int failed = writeParts(_handle, written, parts);
        written += pending;
        pending = 0;
        runs.clear();
        out.clear();
        return failed;
    };
    int failed = 0;
    auto added = [&](const char *data, qint64 count) {
        crc = checksum(crc, data, count);
        pending += count;
        if (pending >= FileCommit::chunkSize || qint64(runs.size()) >= maxWrittenRuns)
            failed = flush();
        return failed == 0;
    };
    // Appends count bytes that fill puts at data (false where it cannot read them) to the
    // journal's bytes, written at each chunk.
    auto gather = [&](qint64 count, const auto &fill) {
        const int end = out.size();
        out.resize(end + int(count));
        char *data = out.data() + end;
        if (!fill(data))
            return false;
        if (!runs.empty() && !runs.back().data)
            runs.back().count += count;
        else
            runs.push_back({nullptr, end, count});
        return added(data, count);
    };
    // Appends count bytes at data, which stay there until the journal is written.
    auto hold = [&](const char *data, qint64 count) {
        if (copied)
            return gather(count, [&](char *into) {
                memcpy(into, data, size_t(count));
                return true;
            });
        runs.push_back({data, 0, count});
        return added(data, count);
    };
    auto readOrFail = [&](qint64 offset, char *data, qint64 count) {
        int readError = 0;
        if (count <= 0 || readOfFile(offset, data, count, &readError) == count)
            return true;
        failed = readError ? readError : EIO;
        return false;
    };
    // The new bytes: the plan has one piece for each of the edits', in the same order.
    bool gathered = forEachPiece([&](size_t i, const EditStream::Piece &piece, qint64, qint64) {
        if (piece.kind != EditStream::PieceKind::Added)
            return true;
        // A base range that the plan turned into new bytes is read from the file itself.
        const EditStream::Piece &original = edits.pieces()[i];
        const char *held = newBytesInMemory(i);
        return forEachWindow(piece.length, [&](qint64 done, qint64 n) {
            if (held)
                return hold(held + done, n);
            return gather(n, [&](char *data) {
                if (original.kind == EditStream::PieceKind::Base)
                    return readOrFail(original.source + done, data, n);
                try {
                    edits.readAdded_E(original.source + done, data, n);
                } catch (const Exception &) {
                    remove();
                    throw;
                }
                return true;
            });
        });
    });
    // The old bytes of every new piece behind the new ones, zeros past the old end: what the file
    // shows where a write of the piece has not reached.
    static const char zeros[FileCommit::pageSize] = {};
    gathered = gathered && forEachPiece([&](size_t, const EditStream::Piece &piece, qint64 at, qint64) {
        if (piece.kind == EditStream::PieceKind::Base)
            return true;
        const qint64 inFile = std::clamp<qint64>(_oldSize - at, 0, piece.length);
        return forEachWindow(inFile,
                             [&](qint64 done, qint64 n) {
                                 return gather(n, [&](char *data) { return readOrFail(at + done, data, n); });
                             })
               && forEachWindow(piece.length - inFile, [&](qint64, qint64 n) {
                      for (qint64 done = 0; done < n; done += FileCommit::pageSize)
                          if (!hold(zeros, std::min(n - done, FileCommit::pageSize)))
                              return false;
                      return true;
                  });
    });
    if (!gathered)
        return fail(failed ? failed : EIO);
    if (runs.empty() || runs.back().data)
        runs.push_back({nullptr, out.size(), 0});
    out += completeMark;
    append<quint32>(out, crc);
    runs.back().count += trailerSize;
    pending += trailerSize;
    // Within one page the mark goes along: one write within one page lands whole or not at all.
    const bool markAlong = written == 0 && copied;
    if (markAlong)
        memcpy(out.data(), planMark, size_t(markLength));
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
    _checks = Checks::None;
    _stampSize = 0;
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
    // What the journal's version holds, into the one plan: nothing else asks for the version.
    const int version = planVersion(header.constData());
    _checks = version >= 4 ? Checks::Bytes : version == 3 ? Checks::Granules : Checks::None;
    _stampSize = version == 2 ? stampRecordSize : 0;
    _refused = headerRead != fixedHeaderSize || !decodePlan(header) || !readPlan(header, size);
    // A journal shorter than its plan was cut short: a save that never got to change its file.
    if (_refused || planSize() > size)
        return;
    // The checksum over the plan and the data proves that the whole plan was written.
    quint32 crc = checksum(0, header.constData(), header.size());
    QByteArray buffer;
    const qint64 dataSize = _dataSize + _beforeSize;
    if (!forEachWindow(dataSize, [&](qint64 done, qint64 n) {
            buffer.resize(int(n));
            if (readHead(_dataOffset + done, buffer.data(), n, &error) != n)
                return false;
            crc = checksum(crc, buffer.constData(), n);
            return true;
        }))
        return;
    QByteArray trailer(int(trailerSize), '\0');
    if (readHead(_dataOffset + dataSize, trailer.data(), trailerSize, &error)
        != trailerSize)
        return;
    int at = int(markLength);
    _complete = memcmp(trailer.constData(), completeMark, size_t(markLength)) == 0 && take<quint32>(trailer, at) == crc;
    if (!_complete)
        return;
    // A journal of the first version records every chunk at the step size.
    _slotSize = version == 1 ? _stepSize : recordedBytes();
    readStamp();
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
        if (_checks == Checks::Bytes && piece.kind != EditStream::PieceKind::Base)
            _beforeSize += piece.length;
        _pieces.push_back(piece);
    }
    if (newSize != _newSize || dataSize != _dataSize || !addChecked(end, _beforeSize))
        return false;
    if (_checks != Checks::None && !readChecks(header, journalSize))
        return false;
    _dataOffset = header.size();
    return true;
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
    if (_checks != Checks::Bytes)
        return true;
    // The checks of the cut and of the moves: one for each chunk of the plan's moves, one for each
    // granule of their targets.
    if (!readMore(8))
        return false;
    _tailChecksum = take<quint32>(header, at);
    const quint32 chunks = take<quint32>(header, at);
    // Counted before they are listed: the plan's sizes are not yet held against its file.
    qint64 chunkCount = 0;
    forEachMovedRange([&](const Move &range) {
        if (chunkCount <= maxChunks)
            chunkCount += range.length / _stepSize + (range.length % _stepSize != 0 ? 1 : 0);
    });
    if (chunkCount > maxChunks || chunkCount != chunks || !readMore(qint64(chunks) * 4 + 4))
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

void SaveJournal::readStamp()
{
    // Without a whole stamp (a journal of the first version, a torn write) a write may have been
    // under way: nothing tells a later change from the save's own.
    _inFlight = true;
    _stampedTime = -1;
    if (_stampSize == 0)
        return;
    QByteArray bytes(int(stampRecordSize), '\0');
    int error = 0;
    Record stamp;
    if (!takeRecord(bytes, readHead(planSize(), bytes.data(), stampRecordSize, &error), stampMark, &stamp)
        || stamp.fieldsSum != stamp.crc || (stamp.first != 0 && stamp.first != 1))
        return;
    _inFlight = stamp.first != 0;
    _stampedTime = stamp.second;
}

qint64 SaveJournal::readHead(qint64 offset, char *data, qint64 count, int *error) const
{
    if (offset >= 0 && count >= 0 && offset <= _head.size() && count <= _head.size() - offset) {
        memcpy(data, _head.constData() + offset, size_t(count));
        return count;
    }
    return FileStream::Device::readDescriptor(_handle, offset, data, count, error);
}

qint64 SaveJournal::planSize() const
{
    return _dataOffset + _dataSize + _beforeSize + trailerSize;
}

qint64 SaveJournal::slotOffset(qint64 step) const
{
    return planSize() + _stampSize + (step % 2) * (stepHeaderSize + _slotSize);
}

qint64 SaveJournal::lastStep(const std::vector<Move> &planned, QByteArray *bytes) const
{
    const auto count = qint64(planned.size());
    qint64 last = -1;
    for (qint64 slot = 0; slot < 2; ++slot) {
        QByteArray header(int(stepHeaderSize), '\0');
        int error = 0;
        Record record;
        if (!takeRecord(header,
                        FileStream::Device::readDescriptor(_handle, slotOffset(slot), header.data(), stepHeaderSize,
                                                           &error),
                        stepMark, &record))
            continue;
        const qint64 step = record.first;
        const qint64 length = record.second;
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
            || checksum(record.fieldsSum, data.constData(), length) != record.crc)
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
