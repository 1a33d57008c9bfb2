/*
 * Lets a step counter drive the state inherited from ProgressObject: the first step that raises it
 * marks the object running, and reaching the target finishes it. The target has to be set before
 * the first step, since steps are capped at it and it is refused outside Idle.
 */
#include "coreutil/LinearProgressObject.h"

#include <QtGlobal>

#include <limits>

LinearProgressObject::LinearProgressObject(QObject *parent) : ProgressObject(parent) {}

int LinearProgressObject::currentValue() const
{
    QMutexLocker locker(&_lock);
    return _currentValue;
}

int LinearProgressObject::targetValue() const
{
    QMutexLocker locker(&_lock);
    return _targetValue;
}

void LinearProgressObject::setTargetValue(int value)
{
    QMutexLocker locker(&_lock);
    if (state() != Idle || value == _targetValue)
        return;
    _targetValue = value;
    emit progressUpdated();
}

void LinearProgressObject::setCurrentValue(int value)
{
    QMutexLocker locker(&_lock);
    // A step that a worker reports after the object was canceled (or finished) changes nothing:
    // otherwise it could turn a cancel that the worker has not yet seen back into running.
    if (isEnded())
        return;
    // With target 10 and value 4, a report of 15 gives 10 and one of 2 leaves 4; with target 0 the
    // value stays 0.
    const int newValue = qMax(_currentValue, qMin(value, _targetValue));
    if (newValue == _currentValue)
        return;
    _currentValue = newValue;
    markRunning();
    if (_targetValue != 0 && newValue == _targetValue)
        finish();
    else
        emit progressUpdated();
}

void LinearProgressObject::increaseCurrentValue(int delta)
{
    QMutexLocker locker(&_lock);
    // Summed in 64 bits, as int overflow is undefined. The lock spans reading and writing so that
    // no concurrent step is lost; setCurrentValue takes it again, so it must be recursive.
    const qint64 sum = qint64(_currentValue) + delta;
    setCurrentValue(int(qBound<qint64>(std::numeric_limits<int>::min(), sum, std::numeric_limits<int>::max())));
}

double LinearProgressObject::currentProgress() const
{
    QMutexLocker locker(&_lock);
    switch (state()) {
    case Running:
        if (_targetValue <= 0)
            return 0.0;
        return qBound(0.0, double(_currentValue) / double(_targetValue), 1.0);
    case Finished:
        return 1.0;
    default:
        return 0.0;
    }
}
