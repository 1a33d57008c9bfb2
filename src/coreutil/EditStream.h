#pragma once

#include "coreutil/IoStream.h"

#include <QByteArray>
#include <QIODevice>

#include <vector>

// A stream that records the edits made to another stream instead of making them: a piece table of
// ranges of the base stream, new bytes and runs of zero bytes. Reads see the edited content; the
// base is only read. A save runs its writers against it and then commits the result in one step
// (FileCommit), so that a writer that fails half way leaves nothing to undo, and no edit moves
// bytes around: an insertion or a removal in front of the media costs a few pieces, not a move.
// New bytes stay in memory up to memoryLimit and go on into a scratch file beside the base (or in
// the temporary folder) from there, so that a writer that rewrites a whole large file (renumbered
// Ogg pages) holds no more than that limit.
class EditStream : public IoStream
{
    Q_OBJECT

public:
    static constexpr qint64 memoryLimit = 8 * 1024 * 1024;
    // Unchanged bytes between two changed runs that are fewer than this are written again with
    // them: each run is a write of its own at the commit, a system call that costs more than
    // copying that many bytes, and a title and the tagging time beside it become one write.
    static constexpr qint64 separateWriteGap = 256;

    enum class PieceKind { Base, Added, Zero };
    struct Piece
    {
        PieceKind kind = PieceKind::Base;
        qint64 length = 0;
        // The offset in the base (Base) or in the store of new bytes (Added); unused for Zero.
        qint64 source = 0;
    };

    // The base stays the caller's and must stay open for reading while this stream lives.
    explicit EditStream(IoStream *base, QObject *parent = nullptr);
    ~EditStream() override;

    QIODevice *device() const override;
    QString name() const override;
    // Named after its base: a new name is ignored.
    void setName(const QString &name) override;
    void resize_E(qint64 size) override;
    void grow_E(qint64 size) override;
    void insert_E(const QByteArray &bytes) override;
    void insertZeros_E(qint64 count) override;
    void remove_E(qint64 count) override;
    void replace_E(qint64 count, const QByteArray &bytes) override;

    IoStream *base() const { return _base; }
    // The size of the base when this stream was made.
    qint64 baseSize() const { return _baseSize; }
    qint64 size() const { return _size; }
    // The pieces in content order; adjacent pieces never join up to one that reads the same.
    const std::vector<Piece> &pieces() const { return _pieces; }
    // Whether the content differs from the base in anything but bytes that read the same.
    bool isChanged() const;
    // Whether every base range stays at its own offset, so that writing the new bytes over the old
    // ones (and extending or cutting the end) makes the base the content.
    bool keepsBaseOffsets() const;
    // The pieces now, which rollBack takes the content back to: a writer that failed half way
    // leaves nothing of its edits for the next one. New bytes stored so far stay as they are.
    std::vector<Piece> checkpoint();
    void rollBack(const std::vector<Piece> &pieces);
    // Turns new bytes (and zero runs) that equal the base bytes at the same offset back into base
    // ranges, where a run of them is long enough to save a write: a writer that wrote a whole block
    // for a title then leaves a commit in place the title's bytes alone. Throws on a failed read.
    void keepUnchangedBase_E();
    // Copies count new bytes from the store at source; throws on a failed read of the scratch file.
    void readAdded_E(qint64 source, char *data, qint64 count) const;
    // The new bytes from source on where they lie in memory; null when they went to a scratch file.
    const char *addedInMemory(qint64 source) const { return _scratch < 0 ? _memory.constData() + source : nullptr; }

private:
    class Device;
    friend class Device;

    // Up to count content bytes at offset: the count copied, -1 on a failed read.
    qint64 readContent(qint64 offset, char *data, qint64 count);
    // Puts the content bytes from offset to offset + count in place of the given pieces, which
    // must not be empty ones; offset may lie past the end (zeros fill the gap).
    void replaceRange(qint64 offset, qint64 count, std::vector<Piece> with);
    // Writes count bytes over the content at offset, extending it past the end.
    void overwrite_E(qint64 offset, const char *data, qint64 count);
    // Appends bytes to the store of new bytes and gives their store offset.
    qint64 store_E(const char *data, qint64 count);
    // Writes into the store at an offset it already holds.
    void restore_E(qint64 source, const char *data, qint64 count);
    // The index of the piece holding offset (the piece count at the end), and its start.
    size_t pieceAt(qint64 offset, qint64 *start) const;
    void updateStarts(size_t from);
    // Joins pieces that continue each other around index.
    void joinAround(size_t index);

    IoStream *_base;
    qint64 _baseSize = 0;
    qint64 _size = 0;
    std::vector<Piece> _pieces;
    // The content offset where each piece starts, beside _pieces.
    std::vector<qint64> _starts;
    QByteArray _memory;
    int _scratch = -1;
    qint64 _stored = 0;
    // New bytes below this store offset belong to a checkpoint and are never written over.
    qint64 _frozen = 0;
    Device *_device;
};
