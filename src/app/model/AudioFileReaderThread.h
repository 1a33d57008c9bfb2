#pragma once

#include "coreutil/ProgressThread.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <utility>

class AudioFile;
class FolderArtworkCache;
class LinearProgressObject;

// Opens paths as audio files and reads their tags, in the order given, on a worker thread. A path
// that cannot be read is logged and left out. Cancelable after every file; the files read are
// taken by the GUI thread once the thread has ended. Files read by a thread that is deleted before
// they were taken go with it. The cover images of the files' folders come from the cache of the
// load batch, which all readers of a batch share, so that each folder is read once per batch.
class AudioFileReaderThread : public ProgressThread
{
    Q_OBJECT

public:
    // Paths are opened under their cleaned absolute form.
    AudioFileReaderThread(const QStringList &paths, QObject *parent = nullptr);
    ~AudioFileReaderThread() override;

    const QStringList &paths() const { return _paths; }

    // The folder cover cache of the batch, shared by its readers; set before the start. The thread
    // holds it until it is deleted (a canceled reader may outlive the call that made the batch).
    // Without one the thread makes its own for its run.
    void setFolderArtworkCache(const std::shared_ptr<FolderArtworkCache> &cache) { _folderArtwork = cache; }
    const std::shared_ptr<FolderArtworkCache> &folderArtworkCache() const { return _folderArtwork; }

    // The files read, in path order, handed over to the new parent; the thread keeps none. Empty
    // while the thread runs.
    QList<AudioFile *> takeAudioFiles(QObject *newParent);
    // The paths left unread because another program (or a save) kept them locked through the one
    // wait of the run, which comes after every other file; empty while the thread runs.
    QStringList lockedPaths() const;

    // Reads the file as a load into the table does: its tags with its folder's covers from the
    // cache, and its audio attributes. Throws for a file that cannot be read, and for one in which
    // no audio of its kind is found: that is no audio file, whatever its name says, and it is
    // refused before anything could be written into it.
    static void readAudioFile_E(AudioFile *file, FolderArtworkCache *folderArtwork);

protected:
    void run() override;

private:
    // Reads the file as a load does, logging a failure: whether it was read. A file locked on
    // the first try (a wait of 0 seconds) goes into locked instead, and one locked still into
    // _lockedPaths.
    bool readFile(AudioFile *file, const QString &path, FolderArtworkCache *folderArtwork,
                  QList<std::pair<AudioFile *, QString>> *locked);

    QStringList _paths;
    QStringList _lockedPaths;
    QList<AudioFile *> _audioFiles;
    LinearProgressObject *_progress;
    std::shared_ptr<FolderArtworkCache> _folderArtwork;
};
