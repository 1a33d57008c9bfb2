#include "coreutil/ChangedRuns.h"

#include "coreutil/EditStream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The first place where a and b differ before aEnd, or aEnd. Equal stretches are passed a cache
// line at a time: most of what a writer lays out again is what the file holds.
const char *firstDifferenceOf(const char *a, const char *aEnd, const char *b)
{
    constexpr qint64 line = 64;
    while (aEnd - a >= line && std::memcmp(a, b, line) == 0) {
        a += line;
        b += line;
    }
    return std::mismatch(a, aEnd, b).first;
}

} // namespace

ChangedRuns::ChangedRuns(Found found, bool changedBefore) : _found(std::move(found))
{
    if (changedBefore) {
        _runStart = 0;
        _runEnd = 0;
    }
}

void ChangedRuns::feed(const char *now, const char *old, qint64 count)
{
    const char *oldEnd = old + count;
    const char *o = old;
    const char *n = now;
    while (o != oldEnd) {
        const char *o2 = firstDifferenceOf(o, oldEnd, n);
        if (o2 == oldEnd)
            break;
        const char *n2 = n + (o2 - o);
        const qint64 at = _offset + (o2 - old);
        if (_runStart >= 0 && at - _runEnd >= EditStream::separateWriteGap)
            flush();
        if (_runStart < 0)
            _runStart = at;
        const auto [o3, n3] = std::mismatch(o2, oldEnd, n2, std::not_equal_to<char>());
        _runEnd = _offset + (o3 - old);
        o = o3;
        n = n3;
    }
    _offset += count;
}

void ChangedRuns::finish(bool changedAfter)
{
    // A short equal end joins the last run to the changed bytes after it: one write instead of two.
    if (changedAfter && _runStart >= 0 && _offset - _runEnd < EditStream::separateWriteGap)
        _runEnd = _offset;
    flush();
}

void ChangedRuns::flush()
{
    if (_runEnd > _runStart)
        _found(_runStart, _runEnd);
    _runStart = -1;
    _runEnd = -1;
}
