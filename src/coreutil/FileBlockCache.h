#pragma once

#include <QByteArray>

#include <vector>

// The 16 KiB blocks of a file that its readers touched, each read with one call of its owner's read
// function and kept until the owner lets them go. Readers of tags make many small reads and seeks,
// and come back to the head and the tail. At most 16 blocks besides the first and the last stay, so
// a walk through a huge file holds little; reads of several blocks at once go straight to the file.
// The owner keeps the blocks up to date with what it writes and cuts (wrote, drop).
class FileBlockCache
{
public:
    static constexpr qint64 blockSize = 16384;
    static constexpr int maxKeptBlocks = 16;
    // A read of this many bytes or more is not kept.
    static constexpr qint64 directReadSize = 4 * blockSize;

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

private:
    struct Block
    {
        qint64 index;
        QByteArray bytes;
    };

    // The kept block of the given index, read now when it is not kept; null on a read error.
    const QByteArray *blockAt(qint64 index, qint64 fileSize);
    // Moves a block that stays to the given slot of a pass that drops others.
    void keep(Block &block, size_t slot);
    void release(QByteArray &bytes);

    ReadFunction _read;
    void *_owner;
    Options _options;
    std::vector<Block> _blocks;
};
