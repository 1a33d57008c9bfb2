/*
 * Gives an edited view of a base stream: device reads walk the list of pieces, while device writes
 * and structural edits splice that list. New bytes enter the store first, through store_E, and a
 * piece that points at them goes in afterwards through replaceRange, so a failed store leaves the
 * content as it was. The store only grows, which keeps the pieces of an earlier checkpoint
 * readable. _pieces, _starts and _size describe one content and have to change together. The
 * insert, remove and replace methods work at the device position, so callers seek first.
 */
#include "coreutil/EditStream.h"

#include "coreutil/ChangedRuns.h"
#include "coreutil/Exception.h"
#include "coreutil/FileCommit.h"
#include "coreutil/FileStream.h"
#include "coreutil/FileSystem.h"
#include "coreutil/MessageId.h"
#include "coreutil/SystemErrorText.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// The content as a random-access device: reads come from the pieces, writes become new pieces.
class EditStream::Device : public QIODevice
{
public:
    explicit Device(EditStream *stream)
        : QIODevice(stream)
        , _stream(stream)
    {
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return _stream->_size; }
    // An offset past the end is accepted: a read there gives nothing, and a write there makes
    // replaceRange fill the gap with zeros.
    bool seek(qint64 offset) override
    {
        if (offset < 0) {
            setErrorString(SystemErrorText::of(EINVAL));
            return false;
        }
        return QIODevice::seek(offset);
    }
    bool atEnd() const override { return pos() >= size(); }
    // setErrorString is protected in QIODevice, so this is how readContent passes on its reason.
    void fail(const QString &reason) { setErrorString(reason); }

protected:
    qint64 readData(char *data, qint64 maxSize) override { return _stream->readContent(pos(), data, maxSize); }
    // QIODevice reports failure by return value, so the exception of overwrite_E ends here as -1
    // and an error string.
    qint64 writeData(const char *data, qint64 maxSize) override
    {
        try {
            _stream->overwrite_E(pos(), data, maxSize);
        } catch (const Exception &exception) {
            setErrorString(exception.message());
            return -1;
        }
        return maxSize;
    }

private:
    EditStream *_stream;
};

EditStream::EditStream(IoStream *base, QObject *parent)
    : IoStream(parent)
    , _base(base)
    , _baseSize(std::max<qint64>(0, base->device()->size()))
    , _size(_baseSize)
    , _device(new Device(this))
{
    // An empty base gets no piece at all: a piece of length 0 would break the lookup by start.
    if (_baseSize > 0) {
        _pieces.push_back({PieceKind::Base, _baseSize, 0});
        _starts.push_back(0);
    }
    // Unbuffered, because insert_E and the other edits change the content behind the device, and a
    // read buffer would go on giving the old bytes.
    _device->open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    setChunkSize(base->chunkSize());
}

// Closing the descriptor also frees the scratch file's disk space, as store_E has already unlinked
// its name.
EditStream::~EditStream()
{
#ifdef Q_OS_UNIX
    if (_scratch >= 0)
        ::close(_scratch);
#endif
}

QIODevice *EditStream::device() const
{
    return _device;
}

QString EditStream::name() const
{
    return _base->name();
}

void EditStream::setName(const QString & /*name*/) {}

// The size is compared as well because a base of 100 bytes cut to 60 is still a single base piece
// from offset 0.
bool EditStream::isChanged() const
{
    // Pieces that continue each other are joined: an unchanged content is one base piece or none.
    return _size != _baseSize || _pieces.size() > 1
           || (_pieces.size() == 1 && (_pieces[0].kind != PieceKind::Base || _pieces[0].source != 0));
}

// Replacing 10 bytes at 20 by 10 others leaves the rest of the base with source 30 at start 30,
// which passes; inserting 4 bytes at 0 puts source 0 at start 4, which does not.
bool EditStream::keepsBaseOffsets() const
{
    for (size_t i = 0; i < _pieces.size(); ++i)
        if (_pieces[i].kind == PieceKind::Base && _pieces[i].source != _starts[i])
            return false;
    return true;
}

std::vector<EditStream::Piece> EditStream::checkpoint()
{
    // From here on overwrite_E must not change these stored bytes in place, or the returned pieces
    // would read differently after a rollback.
    _frozen = _stored;
    return _pieces;
}

// The pieces must come from a checkpoint of this same stream, since their sources are offsets into
// its store and base. Bytes stored since then stay in the store without a piece.
void EditStream::rollBack(const std::vector<Piece> &pieces)
{
    _pieces = pieces;
    updateStarts(0);
    if (_device->pos() > _size)
        _device->seek(_size);
}

// With starts 0, 10 and 30, offset 10 finds index 1 and start 10. An offset at or past the end
// gives the piece count, which callers must check before indexing.
size_t EditStream::pieceAt(qint64 offset, qint64 *start) const
{
    // The last piece that starts at or before offset.
    auto it = std::upper_bound(_starts.begin(), _starts.end(), offset);
    if (it == _starts.begin() || offset >= _size) {
        *start = _size;
        return _pieces.size();
    }
    const size_t index = size_t(it - _starts.begin()) - 1;
    *start = _starts[index];
    return index;
}

// Recomputes the starts from this index on, and _size with them. The starts and lengths before it
// must already be right, as the sum goes on from there.
void EditStream::updateStarts(size_t from)
{
    _starts.resize(_pieces.size());
    qint64 start = from == 0 ? 0 : _starts[from - 1] + _pieces[from - 1].length;
    for (size_t i = from; i < _pieces.size(); ++i) {
        _starts[i] = start;
        start += _pieces[i].length;
    }
    _size = start;
}

qint64 EditStream::readContent(qint64 offset, char *data, qint64 count)
{
    qint64 start = 0;
    size_t index = pieceAt(offset, &start);
    qint64 done = 0;
    while (done < count && index < _pieces.size()) {
        const Piece &piece = _pieces[index];
        // Only the first piece can be entered in its middle: reading from 12 in a piece that
        // starts at 10 gives 2, and each later piece is read from 0.
        const qint64 inside = offset + done - start;
        const qint64 n = std::min(count - done, piece.length - inside);
        switch (piece.kind) {
        case PieceKind::Zero:
            memset(data + done, 0, size_t(n));
            break;
        case PieceKind::Added:
            try {
                readAdded_E(piece.source + inside, data + done, n);
            } catch (const Exception &exception) {
                _device->fail(exception.message());
                // Bytes copied before the failure are still handed out as a short read; -1 is left
                // for a read that got nothing.
                return done > 0 ? done : -1;
            }
            break;
        case PieceKind::Base: {
            QIODevice *base = _base->device();
            if (!base->seek(piece.source + inside) || base->read(data + done, n) != n) {
                _device->fail(SystemErrorText::ofDevice(base));
                return done > 0 ? done : -1;
            }
            break;
        }
        }
        done += n;
        start += piece.length;
        ++index;
    }
    return done;
}

void EditStream::readAdded_E(qint64 source, char *data, qint64 count) const
{
    if (_scratch < 0) {
        memcpy(data, _memory.constData() + source, size_t(count));
        return;
    }
#ifdef Q_OS_UNIX
    int error = 0;
    // A short read without an error number means the scratch file ended too early, and is reported
    // as EIO.
    if (FileStream::Device::readDescriptor(_scratch, source, data, count, &error) != count)
        throw Exception(0xcc0808e7_msg, {count, source, identifier(), SystemErrorText::of(error ? error : EIO)});
#endif
}

// Store offsets run on unchanged from memory into the scratch file. With 8388600 bytes held, 20
// more would pass the limit of 8388608: the held bytes go to file offset 0 and the new ones to
// 8388600. Once the file exists, even small additions go there.
qint64 EditStream::store_E(const char *data, qint64 count)
{
    const qint64 source = _stored;
    if (_scratch < 0 && _stored + count <= memoryLimit) {
        _memory.append(data, int(count));
        _stored += count;
        return source;
    }
#ifdef Q_OS_UNIX
    if (_scratch < 0) {
        // Past the limit the bytes go on into a file of their own that nobody else sees: beside the
        // base where its folder lets us write, since the disk of the temporary folder may be small.
        const QString baseName = name();
        int error = 0;
        QString path;
        if (!baseName.isEmpty())
            _scratch = FileCommit::createTemporary(FileSystem::parentPath(baseName), FileSystem::fileName(baseName),
                                                   &path, &error);
        if (_scratch < 0)
            _scratch = FileCommit::createTemporary(QDir::tempPath(), QStringLiteral("scratch"), &path, &error);
        if (_scratch < 0)
            throw Exception(0x7ed252ea_msg, {identifier(), SystemErrorText::of(error)});
        ::unlink(QFile::encodeName(path).constData());
        // With _scratch set, restore_E writes to the file; the bytes keep their offsets, so
        // existing pieces need no change.
        restore_E(0, _memory.constData(), _memory.size());
        _memory = QByteArray();
    }
    restore_E(source, data, count);
    // Counted only after the write, so that after a failed one the next call uses the same offset
    // again.
    _stored += count;
    return source;
#else
    throw Exception(0x7ed252ea_msg, {identifier(), SystemErrorText::of(ENOSYS)});
#endif
}

// In memory the range must already lie inside the store; in the scratch file store_E also uses
// this to write at the end.
void EditStream::restore_E(qint64 source, const char *data, qint64 count)
{
    if (_scratch < 0) {
        memcpy(_memory.data() + source, data, size_t(count));
        return;
    }
    if (const int error = FileStream::Device::writeDescriptor(_scratch, source, data, count))
        throw Exception(0xc1c99ebc_msg, {count, source, identifier(), SystemErrorText::of(error)});
}

// Tries the pairs before and after index. Base pieces of 10 bytes from 0 and 5 bytes from 10
// become one of 15 from 0; zero runs join whatever their source. The first start of a pair stays
// right, so only the second is erased.
void EditStream::joinAround(size_t index)
{
    size_t i = index > 0 ? index - 1 : 0;
    size_t stop = index + 1;
    while (i < stop && i + 1 < _pieces.size()) {
        Piece &a = _pieces[i];
        const Piece &b = _pieces[i + 1];
        if (a.kind == b.kind && (a.kind == PieceKind::Zero || a.source + a.length == b.source)) {
            a.length += b.length;
            _pieces.erase(_pieces.begin() + qptrdiff(i) + 1);
            _starts.erase(_starts.begin() + qptrdiff(i) + 1);
            // The pieces behind have moved down by one, and the end of the search moves with them.
            --stop;
        } else {
            ++i;
        }
    }
}

// Replacing 10 bytes at 20 in a base of 100 first splits it into 20, 10 and 70 bytes, then swaps
// the middle piece for the new ones. A count that reaches past the end is cut to it.
void EditStream::replaceRange(qint64 offset, qint64 count, std::vector<Piece> with)
{
    if (offset > _size) {
        with.insert(with.begin(), Piece{PieceKind::Zero, offset - _size, 0});
        offset = _size;
        count = 0;
    }
    count = std::min(count, _size - offset);
    // Split at both ends, then drop what lies between.
    auto splitAt = [this](qint64 at) -> size_t {
        qint64 start = 0;
        const size_t index = pieceAt(at, &start);
        if (index == _pieces.size() || start == at)
            return index;
        Piece tail = _pieces[index];
        const qint64 head = at - start;
        _pieces[index].length = head;
        tail.length -= head;
        if (tail.kind != PieceKind::Zero)
            tail.source += head;
        _pieces.insert(_pieces.begin() + qptrdiff(index) + 1, tail);
        // The start goes in at once, because the second split looks it up through pieceAt.
        _starts.insert(_starts.begin() + qptrdiff(index) + 1, at);
        return index + 1;
    };
    // The front is split first: the second split lies at or behind it and so leaves this index
    // valid.
    const size_t first = splitAt(offset);
    const size_t end = splitAt(offset + count);
    _pieces.erase(_pieces.begin() + qptrdiff(first), _pieces.begin() + qptrdiff(end));
    with.erase(std::remove_if(with.begin(), with.end(), [](const Piece &p) { return p.length <= 0; }), with.end());
    _pieces.insert(_pieces.begin() + qptrdiff(first), with.begin(), with.end());
    updateStarts(first);
    if (!_pieces.empty()) {
        // The rear seam is joined before the front one, as a join in front would shift the rear
        // index.
        joinAround(std::min(first + with.size(), _pieces.size() - 1));
        joinAround(std::min(first, _pieces.size() - 1));
        updateStarts(0 < first ? first - 1 : 0);
    }
}

// A 4-byte placeholder stored at 0 is overwritten in place there; after a checkpoint _frozen is 4,
// so the same write stores new bytes and splices in a piece. Writing past the end extends the
// content.
void EditStream::overwrite_E(qint64 offset, const char *data, qint64 count)
{
    if (count <= 0)
        return;
    // Bytes written over new bytes of one piece (a size field filled in later) change the store.
    qint64 start = 0;
    const size_t index = pieceAt(offset, &start);
    if (index < _pieces.size() && _pieces[index].kind == PieceKind::Added && _pieces[index].source >= _frozen
        && offset + count <= start + _pieces[index].length) {
        restore_E(_pieces[index].source + (offset - start), data, count);
        return;
    }
    const qint64 source = store_E(data, count);
    replaceRange(offset, count, {Piece{PieceKind::Added, count, source}});
}

void EditStream::keepUnchangedBase_E()
{
    std::vector<Piece> result;
    result.reserve(_pieces.size() + 2);
    // Joins pieces as they are added and drops empty ones, so the result needs no joinAround.
    auto add = [&result](const Piece &piece) {
        if (piece.length <= 0)
            return;
        if (!result.empty()) {
            Piece &last = result.back();
            if (last.kind == piece.kind && (piece.kind == PieceKind::Zero || last.source + last.length == piece.source)) {
                last.length += piece.length;
                return;
            }
        }
        result.push_back(piece);
    };
    // A piece from offset `from` to `to` of the given piece, which starts at start.
    auto part = [](const Piece &piece, qint64 start, qint64 from, qint64 to) {
        Piece result = piece;
        result.length = to - from;
        if (piece.kind != PieceKind::Zero)
            result.source += from - start;
        return result;
    };
    QByteArray now;
    QByteArray old;
    for (size_t i = 0; i < _pieces.size(); ++i) {
        const Piece &piece = _pieces[i];
        const qint64 start = _starts[i];
        // A piece of 1000 bytes at 500 over a base of 1200 overlaps it by 700; the other 300 stay
        // new. A piece behind the base's end gives 0 or less and is taken over as it is.
        const qint64 overlap = std::min(piece.length, _baseSize - start);
        if (piece.kind == PieceKind::Base || overlap < separateWriteGap || overlap > FileCommit::chunkSize) {
            add(piece);
            continue;
        }
        now.resize(int(overlap));
        if (piece.kind == PieceKind::Added)
            readAdded_E(piece.source, now.data(), overlap);
        else
            now.fill('\0');
        old.resize(int(overlap));
        QIODevice *base = _base->device();
        if (!base->seek(start) || base->read(old.data(), overlap) != overlap)
            throw Exception(0xcc0808e7_msg, {overlap, start, _base->identifier(), SystemErrorText::ofDevice(base)});
        // The runs that differ stay new, the bytes between them go back to the base; a short equal
        // stretch at an end that meets new bytes joins them instead of making a write of its own.
        const bool baseBefore = result.empty() || result.back().kind == PieceKind::Base;
        // Where the base ends inside the piece, the piece's own new bytes follow the compared
        // stretch.
        const bool baseAfter =
            overlap == piece.length && (i + 1 == _pieces.size() || _pieces[i + 1].kind == PieceKind::Base);
        qint64 kept = 0;
        ChangedRuns runs(
            [&](qint64 from, qint64 to) {
                // For a piece at 500, a changed run from 100 to 130 adds 100 base bytes from 500,
                // then 30 new ones; with an overlap of 700, the last 570 come from base offset
                // 630.
                add({PieceKind::Base, from - kept, start + kept});
                add(part(piece, start, start + from, start + to));
                kept = to;
            },
            !baseBefore);
        runs.feed(now.constData(), old.constData(), overlap);
        runs.finish(!baseAfter);
        add({PieceKind::Base, overlap - kept, start + kept});
        add(part(piece, start, start + overlap, start + piece.length));
    }
    // Put in place only now, so a failed read above leaves the pieces untouched.
    _pieces = std::move(result);
    updateStarts(0);
}

// Growing adds a zero run without storing bytes. Cutting pulls a position behind the new end back
// to it.
void EditStream::resize_E(qint64 size)
{
    if (size < 0)
        throw Exception(0x976dee66_msg, {identifier(), size});
    if (size > _size)
        replaceRange(_size, 0, {Piece{PieceKind::Zero, size - _size, 0}});
    else if (size < _size)
        replaceRange(size, _size - size, {});
    if (_device->pos() > size)
        _device->seek(size);
}

void EditStream::grow_E(qint64 size)
{
    // The room is taken when the content is committed.
    if (size > _size)
        resize_E(size);
}

// At position 15 in a content of 10 bytes, inserting 3 adds 5 zeros first, so the size and the new
// position are both 18.
void EditStream::insert_E(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    const qint64 position = _device->pos();
    const qint64 source = store_E(bytes.constData(), bytes.size());
    replaceRange(position, 0, {Piece{PieceKind::Added, bytes.size(), source}});
    seek_E(position + bytes.size());
}

void EditStream::insertZeros_E(qint64 count)
{
    if (count < 0)
        throw Exception(0x60e3e649_msg, {count});
    if (count == 0)
        return;
    const qint64 position = _device->pos();
    replaceRange(position, 0, {Piece{PieceKind::Zero, count, 0}});
    seek_E(position + count);
}

void EditStream::remove_E(qint64 count)
{
    if (count < 0)
        throw Exception(0x6d444d51_msg, {identifier(), count});
    const qint64 position = _device->pos();
    // Without this check a position past the end would make replaceRange fill the gap with zeros.
    if (count == 0 || position >= _size)
        return;
    replaceRange(position, count, {});
}

// The two lengths may differ. At position 8 of 10 bytes, replacing 5 by 3 drops only the 2 that
// exist and leaves 11 bytes, with the position at 11.
void EditStream::replace_E(qint64 count, const QByteArray &bytes)
{
    if (count < 0)
        throw Exception(0x5b7b5c89_msg, {identifier(), count});
    const qint64 position = _device->pos();
    std::vector<Piece> with;
    if (!bytes.isEmpty())
        with.push_back({PieceKind::Added, bytes.size(), store_E(bytes.constData(), bytes.size())});
    replaceRange(position, count, with);
    seek_E(position + bytes.size());
}
