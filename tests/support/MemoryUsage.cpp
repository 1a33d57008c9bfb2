/*
 * Reads memory figures of the test process from /proc/self and sets or lifts its address space
 * limit. The limit functions share two static values, the original limit and whether one is in
 * force, so restoring does nothing unless a limit was set.
 */
#include "support/MemoryUsage.h"

#include <QFile>
#include <QList>

#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
#define QUAVERO_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUAVERO_ADDRESS_SANITIZER
#endif
#endif

namespace TestSupport {
namespace MemoryUsage {

namespace {

// A "Name:   1234 kB" line of /proc/self/status, in bytes.
qint64 statusValue(const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The colon is part of the comparison so that a longer name with the same start does not
        // match. "VmRSS:  1234 kB" gives 1234 * 1024 = 1263616 bytes.
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

rlimit &savedLimit()
{
    static rlimit limit{};
    return limit;
}

bool &limited()
{
    static bool value = false;
    return value;
}

} // namespace

qint64 residentBytes()
{
    return statusValue("VmRSS");
}

qint64 peakResidentBytes()
{
    return statusValue("VmHWM");
}

bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing "5" to clear_refs makes the kernel reset the peak to the present resident set.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

bool limitAddressSpace(qint64 extra)
{
#ifdef QUAVERO_ADDRESS_SANITIZER
    Q_UNUSED(extra)
    return false;
#else
    const qint64 held = statusValue("VmSize");
    rlimit old{};
    if (held < 0 || getrlimit(RLIMIT_AS, &old) != 0)
        return false;
    rlimit limit = old;
    limit.rlim_cur = rlim_t(held + extra);
    // Refuses to raise a stricter limit: with 200 MiB held, 100 MiB extra and a limit of 256 MiB,
    // nothing changes.
    if (old.rlim_cur != RLIM_INFINITY && limit.rlim_cur >= old.rlim_cur)
        return false;
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        return false;
    // A second call without a restore must not save the first call's limit as the original.
    if (!limited())
        savedLimit() = old;
    limited() = true;
    return true;
#endif
}

void restoreAddressSpace()
{
    if (limited())
        setrlimit(RLIMIT_AS, &savedLimit());
    limited() = false;
}

} // namespace MemoryUsage
} // namespace TestSupport
