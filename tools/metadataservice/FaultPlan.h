#pragma once

#include "ServiceFault.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <optional>

namespace metadataservice {

// The faults that the next requests of each API id (or download path) meet, in order. Filled by a
// test or the program's caller in any thread and taken by the server thread.
class FaultPlan
{
public:
    // The next count requests for the key (after those already planned) meet the fault.
    void add(const QString &key, const ServiceFault &fault, int count = 1);
    // The fault of the next request for the key, if one is planned; it is used up.
    std::optional<ServiceFault> take(const QString &key);
    // How many requests for the key still meet a fault.
    int pending(const QString &key) const;
    void clear();

private:
    mutable QMutex _mutex;
    QHash<QString, QList<ServiceFault>> _faults;
};

} // namespace metadataservice
