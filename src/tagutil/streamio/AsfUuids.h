#pragma once

#include "tagutil/streamio/AsfUuidTable.h"

#include <QUuid>

// The GUIDs of the ASF objects this program reads and writes, and of the audio stream type. On
// disk their first three fields are little-endian (IoStream::readUuid_E and writeUuid_E with
// QSysInfo::LittleEndian). Constant-initialised, so they are ready before any other static.
namespace AsfUuids {
#define QUAVERO_DECLARE_ASF_UUID(name, ...) extern const QUuid name;
QUAVERO_ASF_UUIDS(QUAVERO_DECLARE_ASF_UUID)
#undef QUAVERO_DECLARE_ASF_UUID
} // namespace AsfUuids
