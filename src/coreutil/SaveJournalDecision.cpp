#include "coreutil/SaveJournalParts.h"

#include "coreutil/Exception.h"
#include "coreutil/FileCommit.h"
#include "coreutil/FileStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/SystemErrorText.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

using namespace JournalFormat;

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

bool SaveJournal::changedSince(qint64 changeTime) const
{
    // A change time earlier than the stamp is one a power cut lost with the file's metadata.
    return !_inFlight && _stampedTime >= 0 && changeTime > _stampedTime;
}
