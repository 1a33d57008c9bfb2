#include "app/identification/IdMainHandlerThread.h"

#include "app/identification/IdMainHandler.h"
#include "app/model/ImageHandler.h"
#include "app/model/ModelUpdateOperation.h"
#include "coreutil/Exception.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/ThreadUtil.h"
#include "coreutil/UiString.h"

#include <algorithm>
#include <cmath>

IdMainHandlerThread::IdMainHandlerThread(const AudioFileSelection &selection, QObject *parent)
    : ProgressThread(parent), _selection(selection)
{
    // The progress comes from the worker; the slot runs queued in this object's thread.
    connect(progressObject(), &ProgressObject::progressUpdated, this, &IdMainHandlerThread::onProgressUpdated);
    updateProgressText();
}

IdMainHandlerThread::~IdMainHandlerThread()
{
    // The base class would wait only after the selection is gone, while the worker still reads it.
    if (isRunning()) {
        progressObject()->cancel();
        wait();
    }
}

void IdMainHandlerThread::run()
{
    QObject owner;
    {
        QMutexLocker locker(&_timerLock);
        _timer.start();
    }
    try {
        ModelUpdateOperation *operation = IdMainHandler::identify_E(_selection, progressObject(), &owner);
        ThreadUtil::setParent(operation, this);
        _result = operation;
    } catch (const Exception &) {
        Logger::error(0xecdfd7a0_msg, {});
    }
    // A canceled progress stays canceled.
    progressObject()->finish();
}

QObject *IdMainHandlerThread::takeTaggingResult(QObject *parent)
{
    if (isRunning() || !_result)
        return nullptr;
    ModelUpdateOperation *result = _result;
    _result = nullptr;
    result->setParent(parent);
    return result;
}

void IdMainHandlerThread::onProgressUpdated()
{
    updateProgressText();
}

void IdMainHandlerThread::updateProgressText()
{
    qint64 elapsedMs = -1;
    {
        QMutexLocker locker(&_timerLock);
        if (_timer.isValid())
            elapsedMs = _timer.elapsed();
    }
    const QString text = progressText(_selection.audioFiles().size(), progressObject()->currentProgress(), elapsedMs,
                                      Settings::boolValue(ImageHandler::downloadArtworkSetting));
    // An unchanged text emits nothing, so the slot that called this does not come back for it. A
    // changed one is reported, and the dialog shows it at once; the recomputation that follows
    // gives the same text. (Blocking the signals here instead would race with the worker's reports.)
    progressObject()->setText(text);
}

QString IdMainHandlerThread::progressText(int fileCount, double progress, qint64 elapsedMs, bool artworkDownload)
{
    const int done = int(fileCount * progress);
    const int left = fileCount - done;
    int fast = artworkDownload ? fastFilesPerMinuteWithArtwork : fastFilesPerMinute;
    int slow = artworkDownload ? slowFilesPerMinuteWithArtwork : slowFilesPerMinute;
    const qint64 seconds = elapsedMs / 1000;
    if (elapsedMs >= 0 && seconds > 0) {
        // The measured rate takes over from the default as the run advances.
        const qint64 measured = qint64(done) * 60 / seconds;
        fast = std::max(1, int(std::trunc(progress * double(measured) + (1 - progress) * fast)));
        slow = std::max(1, int(std::trunc(progress * double(measured) + (1 - progress) * slow)));
    }
    const int low = left * 60 / fast;
    const int high = left * 60 / slow;

    QString estimate;
    if (low >= 60 && high >= 60 && low / 60 == high / 60) {
        estimate = UiString(0xa0c251f0_msg).arg(UiString(0x2d800b59_msg).arg(low / 60 + 1)).toString(false);
    } else if (low >= 60 && high >= 60) {
        estimate = UiString(0x4f917072_msg)
                       .arg(UiString(0x2d800b59_msg).arg(low / 60 + 1))
                       .arg(UiString(0x2d800b59_msg).arg(high / 60 + 1))
                       .toString(false);
    } else if (low <= 10 || high <= 10) {
        estimate = UiString(0x6bb91474_msg).toString(false);
    } else {
        estimate = UiString(0xa0c251f0_msg).arg(UiString(0xf072b4e7_msg).arg((low + high) / 2)).toString(false);
    }
    return UiString(UiString::countedId(fileCount, 0xc08a39cd_msg, 0xc6f44fba_msg)).arg(fileCount).toString(true)
           + QLatin1Char('\n') + estimate;
}
