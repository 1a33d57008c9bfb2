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

// Whether a journal may run is decided from its file's bytes and size alone, in two steps: the
// file is classified range by range against the plan, each range of the rows below by the states
// of the run that it is consistent with; then the table says which states each column (how far
// the journal's records say the run got) accepts. CONTRIBUTING ("Safety of files") has the same
// table, row for row.

namespace JournalDecision {

// The states of a range, as bits: a range shows each one it is consistent with (bytes that a
// write leaves as they were show both states), and an empty range shows them all.
constexpr unsigned AsItWas = 1; // as before the run (zeros past the old end, where a growth put them)
constexpr unsigned Moved = 2;   // a chunk's target holding the bytes of its source
constexpr unsigned New = 4;     // the plan's new bytes
// A chunk's target: each granule as it was or moved (a power cut in the middle of the chunk). The
// new pieces: each granule as it was, new, or in write order new up to some byte and as it was
// from there (the pages of one flush land in any order, and a write stops at any byte).
constexpr unsigned Torn = 8;
constexpr unsigned Nothing = 16;   // the range is empty (a "-" of the table)
constexpr unsigned Unchecked = 32; // the journal holds no check of the range (the older versions)
constexpr unsigned Anything = AsItWas | Moved | New | Torn | Nothing;
// The size: the old one, one the growth passes through (from the old size to the larger of the
// two), the larger one, the new one.
constexpr unsigned OldSize = AsItWas;
constexpr unsigned Growing = Torn;
constexpr unsigned LargerSize = Moved;
constexpr unsigned NewSize = New;

// The rows of the table: the ranges a run writes or cuts, and the size.
enum Row {
    DoneTargets,    // the targets of the chunks before the recorded one
    RecordedTarget, // the target of the recorded chunk
    LaterChunks,    // the targets of later chunks, and the sources of the chunks not done
    NewPieces,      // the new pieces (each granule of them)
    Around,         // the rest of the granules a new piece touches and of those around a cut (the
                    // plan checks them where nothing moves)
    PastCut,        // the bytes past the new end, while the file is longer
    Size,
    RowCount
};

// The columns: what the journal records (the last chunk of the moves recorded, the record that
// the moves are done), or a plan without moves.
enum Column { BeforeRecord, ChunkRecorded, MovesDone, NoMoves, ColumnCount };

// The table: the states each row may show in each column. Anything else was written by someone
// else (or, for the size, is one that no run passes through).
constexpr unsigned accepted[RowCount][ColumnCount] = {
    //                   before record  chunk recorded  moves done            no moves
    /* DoneTargets */    {Nothing,      Moved,          Moved,                Nothing},
    /* RecordedTarget */ {Nothing,      Torn,           Nothing,              Nothing},
    /* LaterChunks */    {AsItWas,      AsItWas,        Nothing,              Nothing},
    /* NewPieces */      {AsItWas,      AsItWas,        Torn,                 Torn},
    /* Around */         {AsItWas,      AsItWas,        AsItWas,              AsItWas},
    /* PastCut */        {AsItWas,      AsItWas,        AsItWas,              AsItWas},
    /* Size */           {Growing,      LargerSize,     LargerSize | NewSize, Growing | NewSize},
};

} // namespace JournalDecision

using namespace JournalDecision;

namespace {

// Adds a part of a range to what the range shows so far (Anything for none yet): the range shows
// the states that every part shows.
void addPart(unsigned &range, unsigned part)
{
    range &= part | Nothing;
    range &= ~Nothing;
}

// Reads count bytes at offset of the open file named path, all of them or throws.
void readWhole_E(int handle, const QString &path, qint64 offset, char *data, qint64 count)
{
    int error = 0;
    if (FileStream::Device::readDescriptor(handle, offset, data, count, &error) != count)
        throw Exception(0x3e0005a7_msg, {QDir::toNativeSeparators(path), SystemErrorText::of(error ? error : EIO)});
}

} // namespace

struct SaveJournal::Classification
{
    std::vector<Move> planned;
    qint64 last = -1;
    QByteArray recorded;
    Column column = NoMoves;
    unsigned rows[RowCount];
};

SaveJournal::Verdict SaveJournal::decide_E(int fileHandle, qint64 size, qint64 changeTime) const
{
    Classification shows;
    classifySize(size, shows);
    // The size first: a file of a size no run passes through is not read.
    if (!(shows.rows[Size] & accepted[Size][shows.column]))
        return Verdict::SizeOutside;
    classify_E(fileHandle, size, shows);
    for (int row = 0; row < Size; ++row)
        if (!(shows.rows[row] & (accepted[row][shows.column] | Unchecked)))
            return Verdict::Foreign;
    // A journal of the two oldest versions holds no checks: one whose new bytes are all in the
    // file runs (a run changes nothing but the size then); else the second version's stamp of the
    // file's change time decides.
    if (shows.rows[NewPieces] == Unchecked && changedSince(changeTime))
        return Verdict::Foreign;
    return Verdict::Run;
}

void SaveJournal::classifySize(qint64 size, Classification &shows) const
{
    shows.planned = moves();
    const auto count = qint64(shows.planned.size());
    shows.last = count > 0 && _handle >= 0 ? lastStep(shows.planned, &shows.recorded) : -1;
    shows.column = count == 0 ? NoMoves : shows.last < 0 ? BeforeRecord : shows.last < count ? ChunkRecorded : MovesDone;
    std::fill(std::begin(shows.rows), std::end(shows.rows), Unchecked);
    const qint64 larger = std::max(_oldSize, _newSize);
    unsigned &sized = shows.rows[Size];
    sized = 0;
    if (size == _oldSize)
        sized |= OldSize;
    if (size >= _oldSize && size <= larger)
        sized |= Growing;
    if (size == larger)
        sized |= LargerSize;
    if (size == _newSize)
        sized |= NewSize;
}

void SaveJournal::classify_E(int fileHandle, qint64 size, Classification &shows) const
{
    switch (_checks) {
    case Checks::None:
        shows.rows[NewPieces] = Unchecked | (newBytesThere(fileHandle, size) ? New : 0);
        return;
    case Checks::Granules:
        shows.rows[NewPieces] = granulesShow_E(fileHandle, size);
        return;
    case Checks::Bytes:
        classifyMoves_E(fileHandle, size, shows);
        classifyNewBytes_E(fileHandle, size, shows.rows[NewPieces], shows.rows[Around]);
        shows.rows[PastCut] = pastCutShows_E(fileHandle, size);
        return;
    }
}

void SaveJournal::readJournal_E(qint64 offset, char *data, qint64 count) const
{
    readWhole_E(_handle, _path, offset, data, count);
}

void SaveJournal::readTarget_E(int fileHandle, qint64 offset, char *data, qint64 count) const
{
    readWhole_E(fileHandle, _targetPath, offset, data, count);
}

bool SaveJournal::newBytesThere(int fileHandle, qint64 size) const
{
    // Without checks only the new bytes are known, read as far as they can be.
    QByteArray file, made;
    return forEachPiece([&](size_t, const EditStream::Piece &piece, qint64 at, qint64) {
        if (piece.kind == EditStream::PieceKind::Base)
            return true;
        return at + piece.length <= size && forEachWindow(piece.length, [&](qint64 done, qint64 n) {
            int error = 0;
            file.resize(int(n));
            made.fill('\0', int(n));
            return FileStream::Device::readDescriptor(fileHandle, at + done, file.data(), n, &error) == n
                   && (piece.kind != EditStream::PieceKind::Added
                       || FileStream::Device::readDescriptor(_handle, _dataOffset + piece.source + done, made.data(),
                                                             n, &error)
                              == n)
                   && file == made;
        });
    });
}

unsigned SaveJournal::granulesShow_E(int fileHandle, qint64 size) const
{
    // Granules of the third version: each as it was or as the save makes it.
    unsigned shows = Anything;
    QByteArray buffer;
    bool each = true;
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
            readTarget_E(fileHandle, from, buffer.data(), readEnd - from);
        }
        for (size_t i = first; i < next; ++i) {
            const Granule &granule = _granules[i];
            if (granule.offset + granule.length > size) {
                // Past the end lie only a growth not made yet and bytes already cut.
                if (granule.offset >= _oldSize || granule.offset >= _newSize)
                    continue;
                return 0;
            }
            const quint32 sum = checksum(0, buffer.constData() + (granule.offset - from), granule.length);
            const unsigned part = (sum == granule.before ? AsItWas : 0) | (sum == granule.after ? New : 0);
            each = each && part != 0;
            addPart(shows, part);
        }
        first = next;
    }
    return each ? shows | Torn : 0;
}

void SaveJournal::classifyMoves_E(int fileHandle, qint64 size, Classification &shows) const
{
    const std::vector<Move> &planned = shows.planned;
    unsigned &done = shows.rows[DoneTargets];
    unsigned &recordedTarget = shows.rows[RecordedTarget];
    unsigned &later = shows.rows[LaterChunks];
    done = recordedTarget = later = Anything;
    // Counted against the plan when the journal was read: never read past them.
    size_t granules = 0;
    for (const Move &move : planned)
        granules += targetGranuleCount(move);
    if (_sourceChecks.size() != planned.size() || _targetChecks.size() != granules) {
        done = recordedTarget = later = 0;
        return;
    }
    QByteArray file;
    QByteArray source;
    size_t granule = 0;
    for (qint64 step = 0; step < qint64(planned.size()); ++step) {
        const Move &move = planned[size_t(step)];
        const quint32 moved = _sourceChecks[size_t(step)];
        const bool overlaps = std::abs(move.target - move.source) < move.length;
        const size_t firstGranule = granule;
        granule += targetGranuleCount(move);
        // Whether the file holds the chunk's source bytes at from, read into bytes.
        auto holdsSource = [&](QByteArray &bytes, qint64 from) {
            if (from + move.length > size)
                return false;
            bytes.resize(int(move.length));
            readTarget_E(fileHandle, from, bytes.data(), move.length);
            return checksum(0, bytes.constData(), move.length) == moved;
        };
        // A chunk before the recorded one: its target as moved (no later write reaches it).
        if (step < shows.last) {
            addPart(done, holdsSource(file, move.target) ? Moved : 0);
            continue;
        }
        // The source of a chunk not done, as it was: a later chunk moves it. The recorded chunk
        // that overlaps its source moves from the journal's record.
        const bool recordedHere = step == shows.last && overlaps;
        if (!recordedHere)
            addPart(later, holdsSource(source, move.source) ? AsItWas : 0);
        const QByteArray &bytes = recordedHere ? shows.recorded : source;
        // The target granule by granule, as it was or moved; before the growth, its granules past
        // the old end are not there yet.
        const qint64 readable = std::max<qint64>(0, std::min(move.length, size - move.target));
        file.resize(int(readable));
        if (readable > 0)
            readTarget_E(fileHandle, move.target, file.data(), readable);
        size_t index = firstGranule;
        unsigned target = Anything;
        bool each = true;
        forEachTargetGranule(move, [&](qint64 at, qint64 length) {
            const quint32 before = _targetChecks[index++];
            const qint64 offset = at - move.target;
            unsigned part = 0;
            if (offset + length > readable) {
                part = at >= _oldSize ? Anything : 0;
            } else {
                const quint32 sum = checksum(0, file.constData() + offset, length);
                part = (sum == before ? AsItWas : 0)
                       | (step == shows.last && sum == checksum(0, bytes.constData() + offset, length) ? Moved : 0);
            }
            each = each && part != 0;
            addPart(target, part);
        });
        if (step == shows.last && each)
            target |= Torn;
        addPart(step == shows.last ? recordedTarget : later, target);
    }
}

void SaveJournal::classifyNewBytes_E(int fileHandle, qint64 size, unsigned &pieces, unsigned &around) const
{
    // Each granule of the new bytes by itself: the run writes every piece before one flush, front
    // to back, and a write may stop at any byte; the kernel writes the pages back in any order, and
    // a power cut leaves each sector of them written or not. Bytes past the file's end (a growth
    // not made yet) count as old.
    struct Span
    {
        qint64 at;
        qint64 length;
        qint64 before; // offset of its old bytes in the journal
    };
    std::vector<Span> spans;
    bool asItWas = true;
    bool isNew = true;
    bool torn = true;
    qint64 granuleIndex = -1;
    bool newSoFar = true; // whether the granule's bytes so far are all new
    QByteArray file, made, old;
    forEachPiece([&](size_t, const EditStream::Piece &piece, qint64 at, qint64 before) {
        if (piece.kind == EditStream::PieceKind::Base)
            return true;
        spans.push_back({at, piece.length, before});
        return forEachWindow(piece.length, [&](qint64 offset, qint64 n) {
            const qint64 present = std::clamp<qint64>(size - (at + offset), 0, n);
            file.resize(int(present));
            made.resize(int(n));
            old.resize(int(n));
            if (present > 0)
                readTarget_E(fileHandle, at + offset, file.data(), present);
            readJournal_E(before + offset, old.data(), n);
            if (piece.kind == EditStream::PieceKind::Zero)
                memset(made.data(), 0, size_t(n));
            else
                readJournal_E(_dataOffset + piece.source + offset, made.data(), n);
            isNew = isNew && present == n && file == made;
            asItWas = asItWas && std::equal(file.constBegin(), file.constEnd(), old.constBegin());
            for (qint64 from = 0; from < present && torn;) {
                const qint64 position = at + offset + from;
                const qint64 to = std::min(present, (position / granuleSize + 1) * granuleSize - (at + offset));
                if (position / granuleSize != granuleIndex) {
                    granuleIndex = position / granuleSize;
                    newSoFar = true;
                }
                const char *first = file.constData() + from;
                const char *last = file.constData() + to;
                const char *oldFrom = first;
                if (newSoFar) {
                    oldFrom = std::mismatch(first, last, made.constData() + from).first;
                    newSoFar = oldFrom == last;
                }
                torn = std::equal(oldFrom, last, old.constData() + (oldFrom - file.constData()));
                from = to;
            }
            return torn;
        });
    });
    pieces = spans.empty() ? Anything
                           : torn ? (Torn | (asItWas ? AsItWas : 0) | (isNew ? New : 0)) : 0;
    // The granules around the pieces hold their other bytes as they were: each is read with the
    // old bytes of the pieces in place of what the file has there.
    around = _granules.empty() ? Anything : AsItWas;
    QByteArray bytes;
    size_t span = 0;
    for (const Granule &granule : _granules) {
        const qint64 end = granule.offset + granule.length;
        if (end > size) {
            // Past the end lie only a growth not made yet and bytes already cut.
            if (granule.offset >= _oldSize || granule.offset >= _newSize)
                continue;
            around = 0;
            return;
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
        if (checksum(0, bytes.constData(), granule.length) != granule.before) {
            around = 0;
            return;
        }
    }
}

unsigned SaveJournal::pastCutShows_E(int fileHandle, qint64 size) const
{
    if (_newSize >= _oldSize || size <= _newSize)
        return Anything;
    // Only whole: a run cuts them at once.
    if (size < _oldSize)
        return 0;
    QByteArray bytes;
    quint32 tail = 0;
    forEachWindow(_oldSize - _newSize, [&](qint64 done, qint64 n) {
        bytes.resize(int(n));
        readTarget_E(fileHandle, _newSize + done, bytes.data(), n);
        tail = checksum(tail, bytes.constData(), n);
        return true;
    });
    return tail == _tailChecksum ? AsItWas : 0;
}

size_t SaveJournal::targetGranuleCount(const Move &move) const
{
    size_t count = 0;
    forEachTargetGranule(move, [&count](qint64, qint64) { ++count; });
    return count;
}

bool SaveJournal::changedSince(qint64 changeTime) const
{
    // A change time earlier than the stamp is one a power cut lost with the file's metadata.
    return !_inFlight && _stampedTime >= 0 && changeTime > _stampedTime;
}
