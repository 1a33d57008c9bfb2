/*
 * Each table entry becomes a QUuid constant built from its numbers; its text is dropped.
 */
#include "tagutil/streamio/AsfUuids.h"

namespace AsfUuids {
#define QUAVERO_DEFINE_ASF_UUID(name, text, ...) const QUuid name(__VA_ARGS__);
QUAVERO_ASF_UUIDS(QUAVERO_DEFINE_ASF_UUID)
#undef QUAVERO_DEFINE_ASF_UUID
} // namespace AsfUuids
