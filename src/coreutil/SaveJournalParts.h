#pragma once

// The parts of the journal's code that its files share (SaveJournal.cpp: the journal file's life;
// SaveJournalIdentity.cpp: the file it names; SaveJournalFormat.cpp: its bytes and versions;
// SaveJournalPlan.cpp: the plan and its checks; SaveJournalDecision.cpp: whether it may run;
// SaveJournalRun.cpp: the run).

#include "coreutil/FileCommit.h"
#include "coreutil/SaveJournal.h"

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace JournalFormat {

// The mark of a plan: the fourth version holds, behind the checks of the third one, the checks of
// the cut and of the moves, and the old bytes of the new pieces behind their new bytes; the third
// version holds the file's identity and the checks of its granules behind the pieces; the second
// one a stamp of the file's change time between the plan and the step records; the first one
// neither.
constexpr char planMark[] = "QVJRNL04";
constexpr char thirdPlanMark[] = "QVJRNL03";
constexpr char secondPlanMark[] = "QVJRNL02";
constexpr char firstPlanMark[] = "QVJRNL01";
constexpr char stampMark[] = "STMP";
constexpr char completeMark[] = "COMPLETE";
constexpr char stepMark[] = "STEP";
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

// The CRC-32 of count bytes at data, going on from crc.
quint32 checksum(quint32 crc, const char *data, qint64 count);

// Visits length bytes in windows of a chunk at most, front to back: visit(offset, count) tells
// whether to go on. Whether every window was visited.
template <typename Visit>
bool forEachWindow(qint64 length, Visit visit)
{
    for (qint64 done = 0; done < length;) {
        const qint64 n = std::min(length - done, FileCommit::chunkSize);
        if (!visit(done, n))
            return false;
        done += n;
    }
    return true;
}

} // namespace JournalFormat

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

template <typename Visit>
bool SaveJournal::forEachPiece(Visit visit) const
{
    qint64 at = 0;
    qint64 before = _dataOffset + _dataSize;
    for (size_t i = 0; i < _pieces.size(); ++i) {
        const EditStream::Piece &piece = _pieces[i];
        if (!visit(i, piece, at, before))
            return false;
        at += piece.length;
        if (piece.kind != EditStream::PieceKind::Base)
            before += piece.length;
    }
    return true;
}

template <typename Visit>
void SaveJournal::forEachMovedRange(Visit visit) const
{
    forEachPiece([&visit](size_t, const EditStream::Piece &piece, qint64 at, qint64) {
        if (piece.kind == EditStream::PieceKind::Base && piece.source != at)
            visit(Move{piece.source, at, piece.length});
        return true;
    });
}
