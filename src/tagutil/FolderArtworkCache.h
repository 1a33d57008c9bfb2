#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QSet>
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
// a batch: every operation is thread-safe.
class FolderArtworkCache
{
public:
    FolderArtworkCache();
    ~FolderArtworkCache();
    FolderArtworkCache(const FolderArtworkCache &) = delete;
    FolderArtworkCache &operator=(const FolderArtworkCache &) = delete;

    // Copies, made children of parent, of the linked covers that
    // ArtworkTagItem::readFolderArtwork_E(folder, parent, maxEntries) gives; the folder is read at
    // the first request of the batch. An unreadable folder gives none, and its Exception is thrown
    // again at every request (logged once, when the folder was read).
    QList<ArtworkTagItem *> folderArtwork_E(const QString &folder, QObject *parent, int maxEntries);
    // Reads the folder now unless another thread reads it or has read it: for a reader about to
    // spend a while on the tags of a file in it. The files of a folder come to the reader threads
    // together; the threads that find the folder taken read their tags meanwhile instead of
    // waiting for it, and rarely wait at folderArtwork_E.
    void readAhead(const QString &folder, int maxEntries);

    // Whether this is the batch's first call for the folder: for what a load does once per folder
    // and batch besides the covers (looking for the leftovers of killed saves).
    bool isFirstVisit(const QString &folder);

    // How many folder readings the batch made so far (one per folder and entry limit).
    int folderReadCount() const { return _folderReadCount.load(); }

private:
    struct Folder;
    // A folder by its entry limit and name.
    using Key = QPair<int, QString>;
    std::shared_ptr<Folder> folderOf(const Key &key);
    void readOnce(Folder &entry, const QString &folder, int maxEntries);

    QMutex _mutex;
    QHash<Key, std::shared_ptr<Folder>> _folders;
    QSet<QString> _visited;
    std::atomic<int> _folderReadCount{0};
};
