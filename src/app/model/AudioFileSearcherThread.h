#pragma once

#include "coreutil/ProgressThread.h"

#include <QStringList>

// Lists the supported audio files of folders (and of their subfolders when recursive) on a worker
// thread. A folder that is missing or unreadable is logged by the listing and skipped. The progress
// text names the folder being listed and the files found in it so far.
class AudioFileSearcherThread : public ProgressThread
{
    Q_OBJECT

public:
    AudioFileSearcherThread(const QStringList &folders, bool recursive, QObject *parent = nullptr);
    ~AudioFileSearcherThread() override;

    const QStringList &folders() const { return _folders; }
    bool isRecursive() const { return _recursive; }
    // The paths found, folder by folder; empty while the thread runs.
    QStringList foundPaths() const;

protected:
    void run() override;

private slots:
    // Runs on the thread object's thread: shows the text of the folder search that reported last.
    void onProgressUpdated();

private:
    QStringList _folders;
    bool _recursive;
    QStringList _foundPaths;
};
