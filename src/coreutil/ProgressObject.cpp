#include "coreutil/ProgressObject.h"

ProgressObject::ProgressObject(QObject *parent) : QObject(parent) {}

ProgressObject::~ProgressObject() = default;

QString ProgressObject::text() const
{
    QMutexLocker locker(&_lock);
    QString result = _text;
    for (const QVariant &arg : _textArgs)
        result = result.arg(arg.toString());
    return result;
}

void ProgressObject::setText(const QString &text)
{
    QMutexLocker locker(&_lock);
    if (text == _text)
        return;
    _text = text;
    emit progressUpdated();
}

QList<QVariant> ProgressObject::textArgs() const
{
    QMutexLocker locker(&_lock);
    return _textArgs;
}

void ProgressObject::setTextArgs(const QList<QVariant> &args)
{
    QMutexLocker locker(&_lock);
    if (args == _textArgs)
        return;
    _textArgs = args;
    emit progressUpdated();
}

ProgressObject::State ProgressObject::state() const
{
    QMutexLocker locker(&_lock);
    return _state;
}

bool ProgressObject::isRunning() const
{
    return state() == Running;
}

bool ProgressObject::isFinished() const
{
    return state() == Finished;
}

bool ProgressObject::isCanceled() const
{
    return state() == Canceled;
}

bool ProgressObject::isEnded() const
{
    const State s = state();
    return s == Finished || s == Canceled;
}

bool ProgressObject::canBeCanceled() const
{
    QMutexLocker locker(&_lock);
    return _canBeCanceled;
}

void ProgressObject::setCanBeCanceled(bool canBeCanceled)
{
    QMutexLocker locker(&_lock);
    _canBeCanceled = canBeCanceled;
}

void ProgressObject::finish()
{
    QMutexLocker locker(&_lock);
    if (_state != Idle && _state != Running)
        return;
    _state = Finished;
    onFinish();
    // Signals go out unlocked: a receiver in this thread may lock a parent that another thread
    // holds while it waits for this object.
    locker.unlock();
    emit progressUpdated();
    emit progressFinished();
}

void ProgressObject::cancel()
{
    QMutexLocker locker(&_lock);
    if ((_state != Idle && _state != Running) || !_canBeCanceled)
        return;
    _state = Canceled;
    onCancel();
    // Signals go out unlocked: a receiver in this thread may lock a parent that another thread
    // holds while it waits for this object.
    locker.unlock();
    emit progressUpdated();
    emit progressCanceled();
}

void ProgressObject::onFinish() {}

void ProgressObject::onCancel() {}

void ProgressObject::markRunning()
{
    QMutexLocker locker(&_lock);
    if (_state == Idle)
        _state = Running;
}
