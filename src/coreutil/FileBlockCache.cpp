#include "coreutil/FileBlockCache.h"

#include <algorithm>
#include <cstring>

namespace {

// Blocks of caches that let them go, kept for the next cache the thread fills: files are opened and
// closed one after another by the thousand, and handing the blocks back to the heap each time made
// it shrink and grow again, with system calls and page faults.
constexpr int fileBlockCacheSpareCount = 8;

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

bool FileBlockCache::matches(ReadFunction read, void *owner) const
{
    QByteArray now;
    for (const Run &run : _runs) {
        now.resize(run.bytes.size());
        if (read(owner, run.start(), now.data(), now.size()) != now.size() || now != run.bytes)
            return false;
    }
    return true;
}

std::vector<std::pair<qint64, qint64>> FileBlockCache::keptRanges() const
{
    std::vector<std::pair<qint64, qint64>> ranges;
    ranges.reserve(_runs.size());
    for (const Run &run : _runs) {
        if (!run.bytes.isEmpty())
            ranges.emplace_back(run.start(), qint64(run.bytes.size()));
    }
    return ranges;
}

const char *FileBlockCache::keptBytes(qint64 offset, qint64 count) const
{
    for (const Run &run : _runs) {
        if (offset >= run.start() && offset + count <= run.start() + run.bytes.size())
            return run.bytes.constData() + (offset - run.start());
    }
    return nullptr;
}

qint64 FileBlockCache::read(qint64 offset, char *data, qint64 count, qint64 fileSize)
{
    if (offset < 0 || count < 0)
        return -1;
    count = std::min(count, std::max<qint64>(0, fileSize - offset));
    if (count == 0)
        return 0;
    // A read of many blocks at once (a move of audio data) goes straight to the file.
    if (count >= directReadSize)
        return _read(_owner, offset, data, count);
    const qint64 lastWanted = (offset + count - 1) / blockSize;
    qint64 done = 0;
    while (done < count) {
        const qint64 position = offset + done;
        const Run *run = runAt(position / blockSize, lastWanted, fileSize);
        if (!run)
            return done > 0 ? done : -1;
        const qint64 within = position - run->start();
        const qint64 n = std::min<qint64>(count - done, run->bytes.size() - within);
        if (n <= 0)
            break;
        std::memcpy(data + done, run->bytes.constData() + within, size_t(n));
        done += n;
    }
    return done;
}

const FileBlockCache::Run *FileBlockCache::runAt(qint64 index, qint64 lastWanted, qint64 fileSize)
{
    for (const Run &run : _runs) {
        if (run.holds(index))
            return &run;
    }
    // The blocks this read needs come along, and a reader that goes on from the block before will
    // need the next ones: as far as no run holds them already.
    const qint64 lastOfFile = std::max<qint64>(0, (fileSize - 1) / blockSize);
    qint64 wanted = std::max(index, lastWanted);
    if (index > 0 && isKept(index - 1))
        wanted = std::max(wanted, index + readAheadBlocks - 1);
    wanted = std::min({wanted, lastOfFile, index + maxRunBlocks - 1});
    qint64 last = index;
    while (last < wanted && !isKept(last + 1))
        ++last;
    makeRoom(last - index + 1, fileSize);
    // A tag reader keeps a run at the head, one at the tail and few others.
    if (_runs.capacity() == 0)
        _runs.reserve(4);
    const qint64 offset = index * blockSize;
    if (last > index) {
        const qint64 size = std::min(fileSize, (last + 1) * blockSize) - offset;
        QByteArray bytes = newBytes(size);
        // A short or failed read of several blocks tells nothing about each: they come in one by one.
        if (_read(_owner, offset, bytes.data(), size) == size) {
            _runs.push_back({index, last - index + 1, std::move(bytes)});
            _keptBlocks += last - index + 1;
            return &_runs.back();
        }
        release(bytes);
    }
    QByteArray bytes = newBytes(std::clamp<qint64>(fileSize - offset, 0, blockSize));
    const qint64 read = _read(_owner, offset, bytes.data(), bytes.size());
    if (read < 0 && !_options.keepFailedBlocks) {
        release(bytes);
        return nullptr;
    }
    bytes.truncate(int(std::max<qint64>(0, read)));
    _runs.push_back({index, 1, std::move(bytes)});
    ++_keptBlocks;
    return &_runs.back();
}

bool FileBlockCache::isKept(qint64 index) const
{
    return std::any_of(_runs.begin(), _runs.end(), [index](const Run &run) { return run.holds(index); });
}

void FileBlockCache::makeRoom(qint64 count, qint64 fileSize)
{
    // A reader walking through a huge file must not keep all of it: past the limit only the head
    // and the tail, which readers come back to, stay.
    if (_keptBlocks + count <= maxKeptBlocks)
        return;
    const qint64 last = (fileSize - 1) / blockSize;
    size_t kept = 0;
    _keptBlocks = 0;
    for (Run &run : _runs) {
        if (run.holds(0) || run.holds(last)) {
            _keptBlocks += run.count;
            keep(run, kept++);
        } else {
            release(run.bytes);
        }
    }
    _runs.resize(kept);
}

QByteArray FileBlockCache::newBytes(qint64 size)
{
    if (_options.recycleBlocks) {
        std::vector<QByteArray> &spare = fileBlockCacheSpareBlocks();
        for (auto it = spare.rbegin(); it != spare.rend(); ++it) {
            if (it->capacity() < size)
                continue;
            QByteArray bytes = std::move(*it);
            spare.erase(std::next(it).base());
            // Resizing within the capacity keeps it: the run can take a write that extends the file.
            bytes.resize(int(size));
            return bytes;
        }
        // Room for a whole run of blocks, which a write that extends the file may fill.
        QByteArray bytes(int(std::max(size, blockSize)), Qt::Uninitialized);
        bytes.resize(int(size));
        return bytes;
    }
    return QByteArray(int(size), Qt::Uninitialized);
}

void FileBlockCache::wrote(qint64 offset, const char *data, qint64 count, qint64 fileSize)
{
    if (count <= 0)
        return;
    const qint64 end = offset + count;
    // The kept runs take the new bytes (a writer often reads back what it moved), each as long as
    // the file's bytes in it. A write behind the end leaves a hole that reads as zeros: the short
    // last run it passes goes instead.
    for (size_t i = 0; i < _runs.size();) {
        Run &run = _runs[i];
        const qint64 runStart = run.start();
        const qint64 runEnd = runStart + run.count * blockSize;
        if (runEnd <= offset || runStart >= end) {
            ++i;
            continue;
        }
        const qint64 from = std::max(offset, runStart);
        const qint64 to = std::min(end, runEnd);
        if (from > runStart + run.bytes.size()) {
            _keptBlocks -= run.count;
            release(run.bytes);
            _runs.erase(_runs.begin() + qptrdiff(i));
            continue;
        }
        if (to - runStart > run.bytes.size())
            run.bytes.resize(int(to - runStart));
        std::memcpy(run.bytes.data() + (from - runStart), data + (from - offset), size_t(to - from));
        ++i;
    }
    if (offset > fileSize)
        drop(fileSize, offset);
}

void FileBlockCache::drop(qint64 offset, qint64 end)
{
    if (_runs.empty() || end <= offset)
        return;
    const qint64 first = offset / blockSize;
    const qint64 last = (end - 1) / blockSize;
    size_t kept = 0;
    for (Run &run : _runs) {
        if (run.first <= last && run.first + run.count - 1 >= first) {
            _keptBlocks -= run.count;
            release(run.bytes);
        } else {
            keep(run, kept++);
        }
    }
    _runs.resize(kept);
}

void FileBlockCache::clear()
{
    for (Run &run : _runs)
        release(run.bytes);
    _runs.clear();
    _keptBlocks = 0;
}

void FileBlockCache::keep(Run &run, size_t slot)
{
    if (&_runs[slot] != &run)
        _runs[slot] = std::move(run);
}

void FileBlockCache::release(QByteArray &bytes)
{
    if (!_options.recycleBlocks)
        return;
    std::vector<QByteArray> &spare = fileBlockCacheSpareBlocks();
    if (int(spare.size()) < fileBlockCacheSpareCount && bytes.isDetached() && bytes.capacity() >= blockSize)
        spare.push_back(std::move(bytes));
}
