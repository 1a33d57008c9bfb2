#pragma once

#include <QtGlobal>

namespace TestSupport {

// The memory of the test process as the kernel counts it (Linux), for tests that a reader keeps its
// memory bounded on hostile or large input. Sizes in bytes; -1 where they cannot be read.
namespace MemoryUsage {

// The resident set now.
qint64 residentBytes();
// The most the resident set has been since the start or since the last resetPeak().
qint64 peakResidentBytes();
// Starts a new peak at the present resident set; false where the kernel does not allow it (the
// peak then still counts from the start of the process).
bool resetPeak();
// Limits the address space to what the process holds now plus extra bytes, so that an input that
// makes a reader allocate without bound fails the test with an allocation failure instead of
// taking the machine. False where no limit was set (under a sanitizer, which reserves terabytes).
bool limitAddressSpace(qint64 extra);
// Lifts the limit of limitAddressSpace.
void restoreAddressSpace();

} // namespace MemoryUsage

} // namespace TestSupport
