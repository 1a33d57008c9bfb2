#include "coreutil/ProgressThread.h"

#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/ThreadUtil.h"

ProgressThread::ProgressThread(QObject *parent) : QThread(parent)
{
    connect(&_progress, &ProgressObject::progressUpdated, this, &ProgressThread::progressUpdated);
    connect(this, &QThread::finished, this, &ProgressThread::onFinished);
}

ProgressThread::~ProgressThread()
{
    if (isRunning()) {
        Logger::warning(0x1d7ec670_msg, {ThreadUtil::addressString(this)});
        _progress.cancel();
        wait();
    }
}

CombinedProgressObject *ProgressThread::progressObject()
{
    return &_progress;
}

void ProgressThread::deleteWhenFinished()
{
    setParent(nullptr);
    // onFinished is queued into this object's thread by every end of the thread; only a thread
    // that never started (neither running nor finished) will not send it.
    if (_endReported || (!isRunning() && !isFinished()))
        deleteLater();
    else
        _deleteWhenFinished = true;
}

void ProgressThread::onFinished()
{
    _endReported = true;
    if (_progress.isFinished())
        emit completed();
    else if (_progress.isCanceled())
        emit canceled();
    else
        emit failed();
    if (_deleteWhenFinished)
        deleteLater();
}
