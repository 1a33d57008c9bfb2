#pragma once

#include "coreutil/ProgressThread.h"

#include <QList>
#include <QStringList>

class AudioFile;
class LinearProgressObject;

// Opens paths as audio files and reads their tags, in the order given, on a worker thread. A path
// that cannot be read is logged and left out. Cancelable after every file; the files read are
// taken by the GUI thread once the thread has ended. Files read by a thread that is deleted before
// they were taken go with it.
class AudioFileReaderThread : public ProgressThread
{
    Q_OBJECT

public:
    // Paths are opened under their cleaned absolute form.
    AudioFileReaderThread(const QStringList &paths, QObject *parent = nullptr);
    ~AudioFileReaderThread() override;

    const QStringList &paths() const { return _paths; }

    // The files read, in path order, handed over to the new parent; the thread keeps none. Empty
    // while the thread runs.
    QList<AudioFile *> takeAudioFiles(QObject *newParent);

protected:
    void run() override;

private:
    QStringList _paths;
    QList<AudioFile *> _audioFiles;
    LinearProgressObject *_progress;
};
