#pragma once

#include "app/model/AudioFileSelection.h"
#include "coreutil/ProgressThread.h"

#include <QElapsedTimer>
#include <QMutex>

class ModelUpdateOperation;

// Runs the automatic identification of a selection in a worker thread, behind a progress dialog.
// It keeps the resulting operation until the GUI thread takes it, and turns the run's progress
// into a text with an estimate of the time left. Made, read and deleted in the GUI thread; the
// worker only reads its own copy of the selection.
class IdMainHandlerThread : public ProgressThread
{
    Q_OBJECT

public:
    // Files identified per minute without a measurement, fast and slow; downloading album covers
    // makes each run slower.
    static constexpr int fastFilesPerMinute = 900;
    static constexpr int slowFilesPerMinute = 300;
    static constexpr int fastFilesPerMinuteWithArtwork = 300;
    static constexpr int slowFilesPerMinuteWithArtwork = 100;

    IdMainHandlerThread(const AudioFileSelection &selection, QObject *parent = nullptr);
    // A thread still running is canceled and waited for here, before the selection it reads goes.
    ~IdMainHandlerThread() override;

    // The operation of a run that ended without failure, given to the new parent; null while the
    // thread runs, after a failure and once taken. A canceled run leaves the operation it had
    // built so far: the caller discards it.
    QObject *takeTaggingResult(QObject *parent);

    // Sets the progress object's text to the header and the estimate of the time left.
    void updateProgressText();

    // The text for that many files, a progress from 0 to 1, the milliseconds since the run began
    // (negative before) and whether album covers are downloaded; first letter in upper case.
    static QString progressText(int fileCount, double progress, qint64 elapsedMs, bool artworkDownload);

protected:
    void run() override;

private slots:
    void onProgressUpdated();

private:
    AudioFileSelection _selection;
    // Started by the worker and read by the GUI thread.
    mutable QMutex _timerLock;
    QElapsedTimer _timer;
    ModelUpdateOperation *_result = nullptr;
};
