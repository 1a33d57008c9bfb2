#include "tagutil/FolderArtworkCache.h"

#include "coreutil/Exception.h"
#include "coreutil/ScopeOwner.h"
#include "tagutil/ArtworkTagItem.h"

#include <QMutexLocker>
#include <QObject>

#include <mutex>

// One folder of the batch: read by the first thread that asks, while later ones wait for it.
struct FolderArtworkCache::Folder
{
    std::once_flag read;
    std::atomic<bool> claimed{false}; // a thread reads it or has read it
    ScopeOwner owner; // parent of the images read
    QList<const ArtworkTagItem *> images;
    std::unique_ptr<Exception> failure;
};

FolderArtworkCache::FolderArtworkCache() = default;

FolderArtworkCache::~FolderArtworkCache() = default;

std::shared_ptr<FolderArtworkCache::Folder> FolderArtworkCache::folderOf(const Key &key)
{
    QMutexLocker locker(&_mutex);
    std::shared_ptr<Folder> &folder = _folders[key];
    if (!folder)
        folder = std::make_shared<Folder>();
    return folder;
}

void FolderArtworkCache::readOnce(Folder &entry, const QString &folder, int maxEntries)
{
    entry.claimed.store(true, std::memory_order_relaxed);
    std::call_once(entry.read, [&] {
        ++_folderReadCount;
        try {
            for (const ArtworkTagItem *image : ArtworkTagItem::readFolderArtwork_E(folder, &entry.owner, maxEntries))
                entry.images << image;
        } catch (const Exception &exception) {
            entry.failure.reset(new Exception(exception));
        }
    });
}

bool FolderArtworkCache::isFirstVisit(const QString &folder)
{
    QMutexLocker locker(&_mutex);
    const int before = _visited.size();
    _visited.insert(folder);
    return _visited.size() != before;
}

void FolderArtworkCache::readAhead(const QString &folder, int maxEntries)
{
    const std::shared_ptr<Folder> entry = folderOf(Key(maxEntries, folder));
    if (!entry->claimed.exchange(true, std::memory_order_relaxed))
        readOnce(*entry, folder, maxEntries);
}

QList<ArtworkTagItem *> FolderArtworkCache::folderArtwork_E(const QString &folder, QObject *parent, int maxEntries)
{
    // The limit is part of the key: a caller with another limit must not get a listing cut at ours.
    const std::shared_ptr<Folder> entry = folderOf(Key(maxEntries, folder));
    readOnce(*entry, folder, maxEntries);
    if (entry->failure)
        throw Exception(*entry->failure);
    QList<ArtworkTagItem *> copies;
    // Read only, through a const list: a loop over the list itself would detach it (an empty one
    // too), and the reader threads of the batch would each write the shared folder's list at once.
    for (const ArtworkTagItem *image : qAsConst(entry->images))
        copies << static_cast<ArtworkTagItem *>(image->clone(parent));
    return copies;
}
