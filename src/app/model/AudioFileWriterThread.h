#pragma once

#include "coreutil/ProgressThread.h"

#include <QList>

class AudioFile;
class LeftoverLookBatch;
class LinearProgressObject;
class QString;
class QWidget;

// Saves the tags of audio files in place, in the order given, on a worker thread, with the tagging
// options of the settings. A file that fails is logged and left out of the saved list. A file that
// another program (or a save) holds locked is tried again after the others, all such files within
// one wait (FileCommit::LockWait); executeWriters hands out those still locked then. On a cancel it
// stops after the file in hand (a wait for a lock ends at once), so that no file is left
// half-written. The files stay owned by the store; the GUI thread leaves them alone until every
// writer has ended (executeWriters).
class AudioFileWriterThread : public ProgressThread
{
    Q_OBJECT

public:
    AudioFileWriterThread(const QList<const AudioFile *> &files, QObject *parent = nullptr);
    ~AudioFileWriterThread() override;

    const QList<const AudioFile *> &audioFiles() const { return _audioFiles; }
    // The files saved, in order; empty while the thread runs.
    QList<const AudioFile *> savedAudioFiles() const;

    // Runs the writers under one progress dialog with the text, then, also after a cancel, waits
    // (with the wait cursor) until every writer has ended after the file in hand, so that nothing
    // is written once this returns. savedFiles receives the files saved by all writers, in writer
    // order, and lockedFiles (where given) those that stayed locked. Whether the run finished (false
    // after a cancel). Canceled writers delete themselves.
    static bool executeWriters(const QList<AudioFileWriterThread *> &writers, const QString &text, QWidget *parent,
                               QList<const AudioFile *> *savedFiles, QList<const AudioFile *> *lockedFiles = nullptr);

protected:
    void run() override;

private:
    // Saves the file, logging a failure; a file locked on the first try (a wait of 0 seconds) is
    // put into locked instead, and one locked still into _lockedAudioFiles.
    void saveAudioFile(const AudioFile *file, LeftoverLookBatch *leftoverLooks, QList<const AudioFile *> *locked);

    QList<const AudioFile *> _audioFiles;
    QList<const AudioFile *> _savedAudioFiles;
    QList<const AudioFile *> _lockedAudioFiles;
    LinearProgressObject *_progress;
};
