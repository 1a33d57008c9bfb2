/*
 * Keeps a queue of faults per key and hands each out once, oldest first, with one mutex guarding
 * every access.
 */
#include "FaultPlan.h"

#include <QMutexLocker>

namespace metadataservice {

void FaultPlan::add(const QString &key, const ServiceFault &fault, int count)
{
    QMutexLocker locker(&_mutex);
    QList<ServiceFault> &faults = _faults[key];
    for (int i = 0; i < count; ++i)
        faults.append(fault);
}

std::optional<ServiceFault> FaultPlan::take(const QString &key)
{
    QMutexLocker locker(&_mutex);
    const auto it = _faults.find(key);
    // add() with a count of 0 leaves an empty queue behind, hence the second test.
    if (it == _faults.end() || it->isEmpty())
        return std::nullopt;
    const ServiceFault fault = it->takeFirst();
    // Used-up keys are dropped so the hash does not keep empty queues.
    if (it->isEmpty())
        _faults.erase(it);
    return fault;
}

int FaultPlan::pending(const QString &key) const
{
    QMutexLocker locker(&_mutex);
    return _faults.value(key).size();
}

void FaultPlan::clear()
{
    QMutexLocker locker(&_mutex);
    _faults.clear();
}

} // namespace metadataservice
