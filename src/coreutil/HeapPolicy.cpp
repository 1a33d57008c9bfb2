#include "coreutil/HeapPolicy.h"

#include <QtGlobal>

#include <cstdlib>

#if defined(Q_OS_LINUX) && defined(__GLIBC__)
#include <malloc.h>
#endif

void HeapPolicy::apply()
{
#if defined(Q_OS_LINUX) && defined(__GLIBC__)
    // Set both: setting either stops the allocator from moving them by itself.
    mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
#endif
}
