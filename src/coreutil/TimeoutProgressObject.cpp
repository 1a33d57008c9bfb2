/*
 * Measures progress by the clock, not by counting ticks: start records the timeout and starts an
 * elapsed timer, and currentProgress works out the fraction whenever it is asked. The repeating
 * timer only prompts onProgressUpdated, so a late tick delays a refresh but does not distort the
 * value. The public methods and the tick handler hold _lock, also while they emit progressUpdated,
 * so directly connected slots run under it.
 */
#include "coreutil/TimeoutProgressObject.h"

#include <QThread>

namespace {

constexpr int tickMilliseconds = 100;

} // namespace

TimeoutProgressObject::TimeoutProgressObject(QObject *parent) : ProgressObject(parent), _timer(this)
{
    _timer.setInterval(tickMilliseconds);
    connect(&_timer, &QTimer::timeout, this, &TimeoutProgressObject::onProgressUpdated);
}

TimeoutProgressObject::~TimeoutProgressObject() = default;

void TimeoutProgressObject::start(int milliseconds)
{
    QMutexLocker locker(&_lock);
    if (state() != Idle)
        return;
    markRunning();
    _timeout = milliseconds;
    // Started in the calling thread, so that time counts from this call even when the start of
    // _timer is still queued.
    _elapsedTimer.start();
    // A timer only runs in its own thread: from another thread the start is handed over, and it
    // does nothing when the object has ended before it arrives.
    if (_timer.thread() == QThread::currentThread()) {
        _timer.start();
    } else {
        QMetaObject::invokeMethod(
            &_timer,
            [this] {
                if (isRunning())
                    _timer.start();
            },
            Qt::QueuedConnection);
    }
    emit progressUpdated();
}

int TimeoutProgressObject::timeout() const
{
    QMutexLocker locker(&_lock);
    return _timeout;
}

bool TimeoutProgressObject::finishOnTimeout() const
{
    QMutexLocker locker(&_lock);
    return _finishOnTimeout;
}

void TimeoutProgressObject::setFinishOnTimeout(bool finishOnTimeout)
{
    QMutexLocker locker(&_lock);
    _finishOnTimeout = finishOnTimeout;
}

double TimeoutProgressObject::currentProgress() const
{
    QMutexLocker locker(&_lock);
    switch (state()) {
    case Running:
        // Guards the division against a timeout of 0. With a timeout of 2000, 500 ms give 0.25 and
        // 3000 ms are held at 1.0.
        if (_timeout < 1 || !_elapsedTimer.isValid())
            return 0.0;
        return qBound(0.0, double(_elapsedTimer.elapsed()) / double(_timeout), 1.0);
    case Finished:
        return 1.0;
    default:
        return 0.0;
    }
}

void TimeoutProgressObject::onFinish()
{
    stopTiming();
}

void TimeoutProgressObject::onCancel()
{
    stopTiming();
}

void TimeoutProgressObject::onProgressUpdated()
{
    QMutexLocker locker(&_lock);
    // Expiry is only noticed on a tick: a timeout of 250 ms ends at about 300. A tick still queued
    // after the end fails isRunning and cannot finish the object again.
    if (isRunning() && _finishOnTimeout && _elapsedTimer.isValid() && _elapsedTimer.hasExpired(_timeout))
        finish();
    else
        emit progressUpdated();
}

// From another thread the stop is queued, so a few ticks may still arrive; the elapsed timer is
// invalid at once.
void TimeoutProgressObject::stopTiming()
{
    _elapsedTimer.invalidate();
    if (_timer.thread() == QThread::currentThread())
        _timer.stop();
    else
        QMetaObject::invokeMethod(&_timer, qOverload<>(&QTimer::stop), Qt::QueuedConnection);
}
