#include "coreutil/SaveJournalParts.h"

#include "coreutil/FileCommit.h"
#include "coreutil/IoStream.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>

using namespace JournalFormat;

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
    forEachPiece([this](size_t, const EditStream::Piece &piece, qint64, qint64) {
        if (piece.kind != EditStream::PieceKind::Base)
            _beforeSize += piece.length;
        return true;
    });
    IoStream *base = edits.base();
    if (!base)
        return;
    // The bytes past a cut are never written, only cut away: one checksum tells them.
    quint32 tail = 0;
    forEachWindow(_oldSize - _newSize, [&](qint64 done, qint64 n) {
        const QByteArray bytes = readRange_E(*base, _newSize + done, _newSize + done + n);
        tail = checksum(tail, bytes.constData(), n);
        return true;
    });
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
    forEachPiece([&](size_t, const EditStream::Piece &piece, qint64 at, qint64) {
        if (piece.kind != EditStream::PieceKind::Base)
            add(at, at + piece.length);
        return true;
    });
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
    // The same for every plan, and most plans (a title's) move nothing.
    static const uLong granuleOperator = ::crc32_combine_gen(z_off_t(granuleSize));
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
    forEachMovedRange([&ranges](const Move &range) { ranges.push_back(range); });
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

qint64 SaveJournal::recordedBytes() const
{
    // Range by range, without listing the chunks (a plan's sizes are not yet held against its file
    // here): every chunk of a range moves by the same distance, and the largest overlaps its
    // source where any does.
    qint64 most = 0;
    forEachMovedRange([&](const Move &range) {
        const qint64 chunk = std::min(_stepSize, range.length);
        if (std::abs(range.target - range.source) < chunk)
            most = std::max(most, chunk);
    });
    return most;
}
