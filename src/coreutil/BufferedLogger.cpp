/*
 * Appends a copy of each event it receives and answers queries under the same lock. Results are
 * copies as well, so they stay valid after later events or a reset.
 */
#include "coreutil/BufferedLogger.h"

BufferedLogger::BufferedLogger(QObject *parent) : Logger(parent)
{
    setEnabled(true);
}

BufferedLogger::~BufferedLogger()
{
    // Done here because _events is already destroyed when the base class destructor runs, and log
    // needs it.
    setEnabled(false);
}

void BufferedLogger::log(const LogEvent *event)
{
    QMutexLocker locker(&_lock);
    _events.append(*event);
    if (_eventLimit >= 0) {
        // The oldest events go first; a negative limit, the initial value, keeps them all.
        while (_events.size() > _eventLimit)
            _events.removeFirst();
    }
    emit changed();
}

QList<LogEvent> BufferedLogger::events() const
{
    QMutexLocker locker(&_lock);
    return _events;
}

bool BufferedLogger::containsId(unsigned int id) const
{
    QMutexLocker locker(&_lock);
    for (const LogEvent &event : _events) {
        if (event.id() == id)
            return true;
    }
    return false;
}

void BufferedLogger::reset()
{
    QMutexLocker locker(&_lock);
    _events.clear();
    emit changed();
}

LogEvent BufferedLogger::lastEvent() const
{
    QMutexLocker locker(&_lock);
    return _events.isEmpty() ? LogEvent() : _events.last();
}

LogEvent BufferedLogger::lastOfType(const QList<MessageType> &types) const
{
    QMutexLocker locker(&_lock);
    // Runs from the newest event back, so the first match is the latest.
    for (auto it = _events.crbegin(); it != _events.crend(); ++it) {
        if (types.contains(it->type()))
            return *it;
    }
    return LogEvent();
}

LogEvent BufferedLogger::lastError() const
{
    return lastOfType({MessageType::Error});
}

LogEvent BufferedLogger::lastErrorOrWarning() const
{
    return lastOfType({MessageType::Error, MessageType::Warning});
}
