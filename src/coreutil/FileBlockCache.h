#pragma once

#include <QByteArray>

#include <utility>
#include <vector>

// The 4 KiB blocks of a file that its readers touched, kept until the owner lets them go. Readers of
// tags make many small reads and seeks, and come back to the head and the tail; most tags are far
// smaller than a block, so a read takes little more than the reader needs. The blocks that one read
// needs, or that a reader going on from the block before will need, come in with one call of the
// owner's read function and stay together as one run. At most 16 blocks besides the runs of the
// first and the last block stay, so a walk through a huge file holds little; reads of many blocks at
// once go straight to the file. The owner keeps the blocks up to date with what it writes and cuts
// (wrote, drop).
class FileBlockCache
{
public:
    static constexpr qint64 blockSize = 4096;
    static constexpr int maxKeptBlocks = 16;
    // A read of this many bytes or more is not kept.
    static constexpr qint64 directReadSize = 65536;
    // The most blocks one read of the file brings in, and the blocks a reader going on from the block
    // before brings in.
    static constexpr int maxRunBlocks = 8;
    static constexpr int readAheadBlocks = 4;

    // Reads count bytes of the file at offset into data: the count read (short at the end), -1 on
    // an error.
    using ReadFunction = qint64 (*)(void *owner, qint64 offset, char *data, qint64 count);

    struct Options
    {
        // Blocks that leave go to a small spare set of the thread, and new blocks come from it:
        // for owners that are made and dropped by the thousand, so that the heap does not shrink
        // and grow again each time.
        bool recycleBlocks = false;
        // A block whose read failed is kept empty (reads of it end there) instead of being read
        // again next time.
        bool keepFailedBlocks = false;
    };

    FileBlockCache(ReadFunction read, void *owner, Options options);
    ~FileBlockCache();
    FileBlockCache(const FileBlockCache &) = delete;
    FileBlockCache &operator=(const FileBlockCache &) = delete;

    // Up to count bytes at offset of a file of fileSize bytes: the count copied (short where a block
    // was read short, 0 past the end), -1 when the first block could not be read.
    qint64 read(qint64 offset, char *data, qint64 count, qint64 fileSize);
    // Takes count bytes that the owner wrote at offset into the kept blocks; fileSize is the size
    // before the write.
    void wrote(qint64 offset, const char *data, qint64 count, qint64 fileSize);
    // Drops the blocks that a change of the bytes from offset to end makes stale.
    void drop(qint64 offset, qint64 end);
    void clear();
    bool isEmpty() const { return _runs.empty(); }
    // Whether every kept block still holds what read (with the owner's read function's arguments)
    // gives now: false where one differs, or cannot be read.
    bool matches(ReadFunction read, void *owner) const;
    // The offset and the count of the bytes of each kept run.
    std::vector<std::pair<qint64, qint64>> keptRanges() const;
    // The kept bytes of count bytes at offset, where one run holds them all; null otherwise.
    const char *keptBytes(qint64 offset, qint64 count) const;

private:
    // Blocks first to first + count - 1, read with one call: the bytes are short only where the
    // read was (at the end of the file, or a failed read kept empty).
    struct Run
    {
        qint64 first;
        qint64 count;
        QByteArray bytes;

        bool holds(qint64 index) const { return index >= first && index < first + count; }
        qint64 start() const { return first * blockSize; }
    };

    // The kept run that holds the block of the given index, read now when none does, with the
    // blocks up to lastWanted that no run holds either; null on a read error.
    const Run *runAt(qint64 index, qint64 lastWanted, qint64 fileSize);
    bool isKept(qint64 index) const;
    // Makes room for count more blocks: past the limit only the runs of the head and the tail stay.
    void makeRoom(qint64 count, qint64 fileSize);
    QByteArray newBytes(qint64 size);
    // Moves a run that stays to the given slot of a pass that drops others.
    void keep(Run &run, size_t slot);
    void release(QByteArray &bytes);

    ReadFunction _read;
    void *_owner;
    Options _options;
    std::vector<Run> _runs;
    qint64 _keptBlocks = 0;
};
