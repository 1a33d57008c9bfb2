#include "coreutil/FileBlockCache.h"

#include <algorithm>
#include <cstring>

namespace {

// Blocks of caches that let them go, kept for the next cache the thread fills: files are opened and
// closed one after another by the thousand, and handing the blocks back to the heap each time made
// it shrink and grow again, with system calls and page faults.
constexpr int fileBlockCacheSpareCount = 4;

std::vector<QByteArray> &fileBlockCacheSpareBlocks()
{
    thread_local std::vector<QByteArray> spare;
    return spare;
}

} // namespace

FileBlockCache::FileBlockCache(ReadFunction read, void *owner, Options options)
    : _read(read)
    , _owner(owner)
    , _options(options)
{
}

FileBlockCache::~FileBlockCache()
{
    clear();
}

qint64 FileBlockCache::read(qint64 offset, char *data, qint64 count, qint64 fileSize)
{
    if (offset < 0 || count < 0)
        return -1;
    count = std::min(count, std::max<qint64>(0, fileSize - offset));
    if (count == 0)
        return 0;
    // A read of several blocks at once (a move of audio data) goes straight to the file.
    if (count >= directReadSize)
        return _read(_owner, offset, data, count);
    qint64 done = 0;
    while (done < count) {
        const qint64 position = offset + done;
        const QByteArray *block = blockAt(position / blockSize, fileSize);
        if (!block)
            return done > 0 ? done : -1;
        const qint64 within = position % blockSize;
        const qint64 n = std::min<qint64>(count - done, block->size() - within);
        if (n <= 0)
            break;
        std::memcpy(data + done, block->constData() + within, size_t(n));
        done += n;
    }
    return done;
}

const QByteArray *FileBlockCache::blockAt(qint64 index, qint64 fileSize)
{
    for (const Block &block : _blocks) {
        if (block.index == index)
            return &block.bytes;
    }
    // A reader walking through a huge file must not keep all of it: past the limit only the head
    // and the tail, which readers come back to, stay.
    if (_blocks.size() >= size_t(maxKeptBlocks)) {
        const qint64 last = (fileSize - 1) / blockSize;
        size_t kept = 0;
        for (Block &block : _blocks) {
            if (block.index == 0 || block.index == last)
                keep(block, kept++);
            else
                release(block.bytes);
        }
        _blocks.resize(kept);
    }
    const qint64 offset = index * blockSize;
    QByteArray bytes;
    if (!_options.recycleBlocks) {
        bytes = QByteArray(int(std::clamp<qint64>(fileSize - offset, 0, blockSize)), Qt::Uninitialized);
    } else {
        std::vector<QByteArray> &spare = fileBlockCacheSpareBlocks();
        if (spare.empty()) {
            bytes = QByteArray(int(blockSize), Qt::Uninitialized);
        } else {
            bytes = std::move(spare.back());
            spare.pop_back();
        }
        // Resizing within the capacity keeps it: the block can take a write that extends the file.
        bytes.resize(int(std::clamp<qint64>(fileSize - offset, 0, blockSize)));
    }
    const qint64 read = _read(_owner, offset, bytes.data(), bytes.size());
    if (read < 0 && !_options.keepFailedBlocks) {
        release(bytes);
        return nullptr;
    }
    bytes.truncate(int(std::max<qint64>(0, read)));
    _blocks.push_back({index, std::move(bytes)});
    return &_blocks.back().bytes;
}

void FileBlockCache::wrote(qint64 offset, const char *data, qint64 count, qint64 fileSize)
{
    if (count <= 0)
        return;
    const qint64 end = offset + count;
    const qint64 first = offset / blockSize;
    const qint64 last = (end - 1) / blockSize;
    // The kept blocks take the new bytes (a writer often reads back what it moved), each as long
    // as the file's bytes in it. A write behind the end leaves a hole that reads as zeros: the
    // short last block it passes goes instead.
    for (size_t i = 0; i < _blocks.size();) {
        Block &block = _blocks[i];
        if (block.index < first || block.index > last) {
            ++i;
            continue;
        }
        const qint64 blockStart = block.index * blockSize;
        const qint64 from = std::max(offset, blockStart);
        const qint64 to = std::min(end, blockStart + blockSize);
        if (from > blockStart + block.bytes.size()) {
            release(block.bytes);
            _blocks.erase(_blocks.begin() + qptrdiff(i));
            continue;
        }
        if (to - blockStart > block.bytes.size())
            block.bytes.resize(int(to - blockStart));
        std::memcpy(block.bytes.data() + (from - blockStart), data + (from - offset), size_t(to - from));
        ++i;
    }
    if (offset > fileSize)
        drop(fileSize, offset);
}

void FileBlockCache::drop(qint64 offset, qint64 end)
{
    if (_blocks.empty() || end <= offset)
        return;
    const qint64 first = offset / blockSize;
    const qint64 last = (end - 1) / blockSize;
    size_t kept = 0;
    for (Block &block : _blocks) {
        if (block.index >= first && block.index <= last)
            release(block.bytes);
        else
            keep(block, kept++);
    }
    _blocks.resize(kept);
}

void FileBlockCache::clear()
{
    for (Block &block : _blocks)
        release(block.bytes);
    _blocks.clear();
}

void FileBlockCache::keep(Block &block, size_t slot)
{
    if (&_blocks[slot] != &block)
        _blocks[slot] = std::move(block);
}

void FileBlockCache::release(QByteArray &bytes)
{
    if (!_options.recycleBlocks)
        return;
    std::vector<QByteArray> &spare = fileBlockCacheSpareBlocks();
    if (int(spare.size()) < fileBlockCacheSpareCount && bytes.isDetached() && bytes.capacity() >= blockSize)
        spare.push_back(std::move(bytes));
}
