#include "app/model/AudioFileWriterThread.h"

#include "app/main/QuaveroApp.h"
#include "coreutil/Exception.h"
#include "coreutil/FileCommit.h"
#include "coreutil/IoStream.h"
#include "coreutil/LeftoverLookBatch.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "guiutil/ProgressDialog.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioStream.h"
#include "tagutil/AudioTaggingOptions.h"

#include <QDir>
#include <QGuiApplication>
#include <QPointer>

AudioFileWriterThread::AudioFileWriterThread(const QList<const AudioFile *> &files, QObject *parent)
    : ProgressThread(parent), _audioFiles(files), _progress(new LinearProgressObject())
{
    _progress->setTargetValue(_audioFiles.size());
    progressObject()->addChildProgress(_progress, 1.0, true);
}

AudioFileWriterThread::~AudioFileWriterThread() = default;

QList<const AudioFile *> AudioFileWriterThread::savedAudioFiles() const
{
    if (isRunning())
        return {};
    return _savedAudioFiles;
}

void AudioFileWriterThread::saveAudioFile(const AudioFile *file, LeftoverLookBatch *leftoverLooks,
                                          QList<const AudioFile *> *locked)
{
    try {
        file->saveTag_E(AudioTagType::All, leftoverLooks);
        _savedAudioFiles.append(file);
    } catch (const Exception &exception) {
        if (FileCommit::isLockRefusal(exception.id())) {
            if (locked) {
                locked->append(file);
                return;
            }
            if (!_progress->isCanceled())
                _lockedAudioFiles.append(file);
        }
        // The reason first; the general advice only where the save knew none.
        const QString path = QDir::toNativeSeparators(file->stream()->name());
        const QString reason = AudioStream::failureReason(exception);
        if (reason.isEmpty())
            Logger::error(0x2241b959_msg, {path});
        else
            Logger::error(0x0a379dd1_msg, {path, reason});
    }
}

void AudioFileWriterThread::run()
{
    const AudioTaggingOptions options = AudioTaggingOptions::readFromSettings(QuaveroApp::audioTaggingSetting);
    LeftoverLookBatch leftoverLooks;
    const auto canceled = [](void *progress) { return static_cast<LinearProgressObject *>(progress)->isCanceled(); };
    QList<const AudioFile *> locked;
    {
        // Every file that is free now is saved first: one that another program holds locked waits
        // with the others at the end, not 30 seconds each in a row.
        const FileCommit::LockWait atOnce(0, canceled, _progress);
        for (const AudioFile *file : qAsConst(_audioFiles)) {
            // A cancel that came before this file: leave it untouched.
            if (_progress->isCanceled())
                break;
            // The files belong to the store; while the writers run the GUI thread leaves them alone.
            const_cast<AudioFile *>(file)->setTaggingOptions(options);
            const int lockedBefore = locked.size();
            saveAudioFile(file, &leftoverLooks, &locked);
            if (_progress->isCanceled())
                break;
            if (locked.size() == lockedBefore)
                _progress->increaseCurrentValue(1);
        }
    }
    if (!locked.isEmpty() && !_progress->isCanceled()) {
        // One wait for all of them, which a cancel ends at once.
        const FileCommit::LockWait once(FileCommit::lockWaitSeconds(), canceled, _progress);
        for (const AudioFile *file : qAsConst(locked)) {
            if (_progress->isCanceled())
                break;
            saveAudioFile(file, &leftoverLooks, nullptr);
            if (_progress->isCanceled())
                break;
            _progress->increaseCurrentValue(1);
        }
    }
    // Nothing to save never reaches a target.
    if (_audioFiles.isEmpty())
        progressObject()->finish();
}

bool AudioFileWriterThread::executeWriters(const QList<AudioFileWriterThread *> &writers, const QString &text,
                                           QWidget *parent, QList<const AudioFile *> *savedFiles,
                                           QList<const AudioFile *> *lockedFiles)
{
    // A canceled writer is let go by the progress dialog and deletes itself once it has ended,
    // which needs this thread's event loop; nothing below runs it, but the guards make sure.
    QList<QPointer<AudioFileWriterThread>> guards;
    QList<ProgressThread *> threads;
    for (AudioFileWriterThread *writer : writers) {
        guards.append(writer);
        threads.append(writer);
    }
    const bool finished = ProgressDialog::executeProgressThreads(threads, text, true, parent);
    if (!finished)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QList<const AudioFile *> saved;
    QList<const AudioFile *> locked;
    for (const QPointer<AudioFileWriterThread> &writer : qAsConst(guards)) {
        if (!writer)
            continue;
        writer->wait();
        saved += writer->_savedAudioFiles;
        locked += writer->_lockedAudioFiles;
    }
    if (lockedFiles)
        *lockedFiles = locked;
    if (!finished)
        QGuiApplication::restoreOverrideCursor();
    if (savedFiles)
        *savedFiles = saved;
    return finished;
}
