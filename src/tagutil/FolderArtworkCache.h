#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>

class ArtworkTagItem;
class QObject;

// The cover images of the folders of one batch of loaded files. A loader makes one for a batch,
// hands it to every AudioStream::readTag_E of the batch and drops it when the batch ends: each
// folder is then listed, and each of its images read, once per batch instead of once per file,
// whatever the number of files in it. A file loaded without one reads its folder itself. Images
// added to a folder while a batch runs are seen by the next batch. Shared by the reader threads of
// a batch: every operation is thread-safe, and readers of different folders mostly take different
// locks.
class FolderArtworkCache
{
public:
    // Where the batch's look at a folder for the leftovers of killed saves stands, for a reader of a
    // file in it: it takes the look (the batch's first reader there), the look may still run in
    // another reader, or the look has finished and nothing is left to do.
    enum class Look { Take, MayRun, Finished };

    FolderArtworkCache();
    ~FolderArtworkCache();
    FolderArtworkCache(const FolderArtworkCache &) = delete;
    FolderArtworkCache &operator=(const FolderArtworkCache &) = delete;

    // Copies, made children of parent (moved into its thread when it lives in another one), of
    // the linked covers that ArtworkTagItem::readFolderArtwork_E(folder, parent, maxEntries) gives;
    // the folder is read at the first request of the batch. An unreadable folder gives none, and
    // its Exception is thrown again at every request (logged once, when the folder was read).
    QList<ArtworkTagItem *> folderArtwork_E(const QString &folder, QObject *parent, int maxEntries);
    // Reads the folder now unless another thread reads it or has read it: for a reader about to
    // spend a while on the tags of a file in it. The threads that find the folder taken read their
    // tags meanwhile instead of waiting for it, and rarely wait at folderArtwork_E.
    void readAhead(const QString &folder, int maxEntries);

    // For what a load does once per folder and batch besides the covers (looking for the leftovers
    // of killed saves): Take at the batch's first call for the folder; later calls get Finished once
    // the reader that took it called lookFinished, and MayRun before.
    Look look(const QString &folder);
    // The look that look() gave to take has finished: no later reader of the folder waits for it.
    void lookFinished(const QString &folder);

    // How many folder readings the batch made so far (one per folder and entry limit).
    int folderReadCount() const { return _folderReadCount.load(); }

private:
    struct Covers;
    struct Folder;
    struct Shard
    {
        QMutex mutex;
        QHash<QString, std::shared_ptr<Folder>> folders;
    };
    // Spread over shards so that the readers of different folders do not wait for each other.
    static constexpr int shardCount = 32;

    Shard &shardOf(const QString &folder);
    // The folder's entry, made at the first call; under the shard's lock.
    static Folder &folderIn(Shard &shard, const QString &folder);
    // The folder's entry as the calling thread last found it in this cache, else null: the files
    // of a batch come folder by folder, so the readers of one folder skip its shard's lock, which
    // they would otherwise queue at several times a file.
    struct ThreadMemo;
    static ThreadMemo &threadMemo();
    Folder *lastFolderOfThread(const QString &folder) const;
    void rememberForThread(const QString &folder, Folder *entry) const;
    // Entries live as long as the cache: callers keep references to them.
    Covers &coversOf(const QString &folder, int maxEntries);
    void readOnce(Covers &entry, const QString &folder, int maxEntries);

    Shard _shards[shardCount];
    std::atomic<int> _folderReadCount{0};
    // Tells this cache from any other one, also from one made later at the same address: the
    // threads' memos of last folders carry it.
    const quint64 _id;
};
