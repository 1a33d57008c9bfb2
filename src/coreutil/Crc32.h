#pragma once

#include <QtGlobal>

// The CRC-32 of zlib's crc32() (the polynomial of gzip and PNG), the same value for the same bytes,
// at the speed of memory where the processor multiplies without carries: the journal of a save
// checks every byte it writes and every granule around them, which zlib's tables make a tenth of
// the save's instructions.
namespace Crc32 {

// The CRC of count bytes at data, going on from crc (0 for none yet), as crc32(crc, data, count).
quint32 update(quint32 crc, const char *data, qint64 count);

} // namespace Crc32
