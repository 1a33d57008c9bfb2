/*
 * Holds the logged requests in one list behind one mutex, and hands out copies so that readers
 * keep no lock. An entry is appended first and completed later by its serial; the listener hears
 * of it at whichever of these steps settles it. Each append also wakes the threads blocked in
 * waitForEntries.
 */
#include "RequestLog.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

namespace metadataservice {

void RequestLog::append(const Entry &entry)
{
    std::function<void(const Entry &)> listener;
    {
        QMutexLocker locker(&_mutex);
        _entries.append(entry);
        _changed.wakeAll();
        if (entry.answeredAt < 0 && entry.httpStatus == 0)
            listener = _listener; // never answered: reported now
    }
    // Called after the lock is released: the mutex is not recursive, so a listener that reads the
    // log would otherwise deadlock.
    if (listener)
        listener(entry);
}

void RequestLog::markAnswered(quint64 serial, qint64 answeredAt)
{
    std::function<void(const Entry &)> listener;
    Entry answered;
    {
        QMutexLocker locker(&_mutex);
        // Searched from the newest entry back. If clear removed the serial meanwhile, the listener
        // stays empty and nothing is reported.
        for (auto it = _entries.rbegin(); it != _entries.rend(); ++it) {
            if (it->serial == serial) {
                it->answeredAt = answeredAt;
                answered = *it;
                listener = _listener;
                break;
            }
        }
        _changed.wakeAll();
    }
    if (listener)
        listener(answered);
}

QList<RequestLog::Entry> RequestLog::entries() const
{
    QMutexLocker locker(&_mutex);
    return _entries;
}

QList<RequestLog::Entry> RequestLog::entriesOf(const QString &apiId) const
{
    QMutexLocker locker(&_mutex);
    QList<Entry> result;
    for (const Entry &entry : _entries) {
        if (entry.apiId == apiId)
            result.append(entry);
    }
    return result;
}

QList<RequestLog::Entry> RequestLog::entriesOf(const QByteArray &method, const QString &pathPrefix) const
{
    QMutexLocker locker(&_mutex);
    QList<Entry> result;
    for (const Entry &entry : _entries) {
        if (entry.method == method && entry.path.startsWith(pathPrefix))
            result.append(entry);
    }
    return result;
}

QByteArray RequestLog::header(const Entry &entry, const QByteArray &name)
{
    for (const auto &header : entry.headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return QByteArray();
}

void RequestLog::clear()
{
    QMutexLocker locker(&_mutex);
    _entries.clear();
}

bool RequestLog::waitForEntries(int count, int milliseconds) const
{
    QMutexLocker locker(&_mutex);
    // One deadline for the whole wait, so wake-ups that leave too few entries do not extend it.
    QDeadlineTimer deadline(milliseconds);
    while (_entries.size() < count) {
        // The wait releases the mutex while asleep, which lets append in; after a timeout the
        // count is checked once more.
        if (!_changed.wait(&_mutex, deadline))
            return _entries.size() >= count;
    }
    return true;
}

void RequestLog::setListener(const std::function<void(const Entry &)> &listener)
{
    QMutexLocker locker(&_mutex);
    _listener = listener;
}

} // namespace metadataservice
