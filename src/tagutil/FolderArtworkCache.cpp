#include "tagutil/FolderArtworkCache.h"

#include "coreutil/Exception.h"
#include "coreutil/ScopeOwner.h"
#include "coreutil/ThreadUtil.h"
#include "tagutil/ArtworkTagItem.h"

#include <QMutexLocker>
#include <QObject>

#include <mutex>
#include <vector>

// The covers of one folder under one entry limit: read by the first thread that asks, while later
// ones wait for it.
struct FolderArtworkCache::Covers
{
    std::once_flag read;
    std::atomic<bool> claimed{false}; // a thread reads it or has read it
    // Parent of the images read. Made by the thread that reads them, as Qt gives a new object a
    // parent of its own thread only (the entry is made by whichever thread asks first, which need
    // not be the one that reads). Afterwards it and the images belong to no thread: the readers of
    // every thread only copy them, and whichever thread drops the batch deletes them.
    std::unique_ptr<ScopeOwner> owner;
    QList<const ArtworkTagItem *> images;
    std::unique_ptr<Exception> failure;
};

// One folder of the batch: its covers by entry limit (nearly always one) and its look.
struct FolderArtworkCache::Folder
{
    std::vector<std::pair<int, std::shared_ptr<Covers>>> covers; // under the shard's lock
    // The covers of the first limit asked for, once they are in covers: read without the lock.
    std::atomic<Covers *> firstCovers{nullptr};
    std::atomic<int> firstLimit{0};
    bool visited = false; // under the shard's lock
    std::atomic<bool> looked{false}; // set under the shard's lock
};

// The folder a thread asked a cache for last, and its entry there.
struct FolderArtworkCache::ThreadMemo
{
    quint64 cacheId = 0;
    QString folder;
    Folder *entry = nullptr;
};

namespace {

std::atomic<quint64> lastCacheId{0};

} // namespace

FolderArtworkCache::FolderArtworkCache() : _id(++lastCacheId) {}

FolderArtworkCache::~FolderArtworkCache() = default;

FolderArtworkCache::Shard &FolderArtworkCache::shardOf(const QString &folder)
{
    return _shards[qHash(folder) % shardCount];
}

FolderArtworkCache::Folder &FolderArtworkCache::folderIn(Shard &shard, const QString &folder)
{
    std::shared_ptr<Folder> &entry = shard.folders[folder];
    if (!entry)
        entry = std::make_shared<Folder>();
    return *entry;
}

FolderArtworkCache::ThreadMemo &FolderArtworkCache::threadMemo()
{
    thread_local ThreadMemo memo;
    return memo;
}

FolderArtworkCache::Folder *FolderArtworkCache::lastFolderOfThread(const QString &folder) const
{
    const ThreadMemo &memo = threadMemo();
    return memo.cacheId == _id && memo.folder == folder ? memo.entry : nullptr;
}

void FolderArtworkCache::rememberForThread(const QString &folder, Folder *entry) const
{
    ThreadMemo &memo = threadMemo();
    memo.cacheId = _id;
    memo.folder = folder;
    memo.entry = entry;
}

FolderArtworkCache::Covers &FolderArtworkCache::coversOf(const QString &folder, int maxEntries)
{
    if (const Folder *known = lastFolderOfThread(folder)) {
        Covers *first = known->firstCovers.load(std::memory_order_acquire);
        if (first && known->firstLimit.load(std::memory_order_relaxed) == maxEntries)
            return *first;
    }
    Shard &shard = shardOf(folder);
    QMutexLocker locker(&shard.mutex);
    Folder &entry = folderIn(shard, folder);
    rememberForThread(folder, &entry);
    // The limit is part of the key: a caller with another limit must not get a listing cut at ours.
    for (const auto &limited : entry.covers)
        if (limited.first == maxEntries)
            return *limited.second;
    entry.covers.emplace_back(maxEntries, std::make_shared<Covers>());
    Covers &covers = *entry.covers.back().second;
    if (entry.covers.size() == 1) {
        entry.firstLimit.store(maxEntries, std::memory_order_relaxed);
        entry.firstCovers.store(&covers, std::memory_order_release);
    }
    return covers;
}

void FolderArtworkCache::readOnce(Covers &entry, const QString &folder, int maxEntries)
{
    // Written only while false: every reader of the folder checks it, and a write would take the
    // line from all the others.
    if (!entry.claimed.load(std::memory_order_relaxed))
        entry.claimed.store(true, std::memory_order_relaxed);
    std::call_once(entry.read, [&] {
        ++_folderReadCount;
        auto owner = std::make_unique<ScopeOwner>();
        // Gathered apart: a read cut short by a lack of memory leaves the entry empty for the
        // next try, not pointing at the images that went with their owner.
        QList<const ArtworkTagItem *> images;
        try {
            for (const ArtworkTagItem *image : ArtworkTagItem::readFolderArtwork_E(folder, owner.get(), maxEntries))
                images << image;
        } catch (const Exception &exception) {
            entry.failure.reset(new Exception(exception));
        }
        owner->moveToThread(nullptr);
        entry.images.swap(images);
        entry.owner = std::move(owner);
    });
}

FolderArtworkCache::Look FolderArtworkCache::look(const QString &folder)
{
    if (const Folder *known = lastFolderOfThread(folder))
        if (known->looked.load(std::memory_order_acquire))
            return Look::Finished;
    Shard &shard = shardOf(folder);
    QMutexLocker locker(&shard.mutex);
    Folder &entry = folderIn(shard, folder);
    rememberForThread(folder, &entry);
    if (entry.looked.load(std::memory_order_relaxed))
        return Look::Finished;
    if (entry.visited)
        return Look::MayRun;
    entry.visited = true;
    return Look::Take;
}

void FolderArtworkCache::lookFinished(const QString &folder)
{
    Shard &shard = shardOf(folder);
    QMutexLocker locker(&shard.mutex);
    folderIn(shard, folder).looked.store(true, std::memory_order_release);
}

void FolderArtworkCache::readAhead(const QString &folder, int maxEntries)
{
    Covers &entry = coversOf(folder, maxEntries);
    if (!entry.claimed.load(std::memory_order_relaxed) && !entry.claimed.exchange(true, std::memory_order_relaxed))
        readOnce(entry, folder, maxEntries);
}

QList<ArtworkTagItem *> FolderArtworkCache::folderArtwork_E(const QString &folder, QObject *parent, int maxEntries)
{
    Covers &entry = coversOf(folder, maxEntries);
    readOnce(entry, folder, maxEntries);
    if (entry.failure)
        throw Exception(*entry.failure);
    QList<ArtworkTagItem *> copies;
    // Read only, through a const list: a loop over the list itself would detach it (an empty one
    // too), and the reader threads of the batch would each write the shared folder's list at once.
    for (const ArtworkTagItem *image : qAsConst(entry.images)) {
        // Made in this thread and then given to the parent, which may live in another one: made
        // as its child at once, a copy would be refused that parent and left without an owner.
        std::unique_ptr<TagItem> copy(image->clone(nullptr));
        ThreadUtil::setParentOfOwn(copy.get(), parent);
        copies << static_cast<ArtworkTagItem *>(copy.get());
        copy.release();
    }
    return copies;
}
