#pragma once

#include <QtGlobal>

// The checksum that a load notes of the bytes it read and a save compares with the file under its
// lock. It is compared within one process only, and taken of every byte a load reads of a file's
// audio: it runs at the speed of memory, with the widest vector instructions the processor has.
namespace ReadChecksum {

// The checksum of count bytes at data.
quint64 of(const char *data, qint64 count);
// The same value, computed a word at a time without vector instructions.
quint64 portable(const char *data, qint64 count);

} // namespace ReadChecksum
