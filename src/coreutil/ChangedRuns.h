#pragma once

#include <QtGlobal>

#include <functional>

// Finds the runs of bytes where new content differs from the old at the same offsets, fed in
// order a block at a time. Runs fewer than EditStream::separateWriteGap equal bytes apart join:
// each run becomes a write of its own, a system call that costs more than copying that many bytes.
// The one comparison behind both the writers' changed-bytes writes and the commit's return of
// unchanged new bytes to the base.
class ChangedRuns
{
public:
    using Found = std::function<void(qint64 from, qint64 to)>;

    // With changedBefore, the bytes before the first block count as changed: a short equal start
    // joins them instead of making a write of its own.
    explicit ChangedRuns(Found found, bool changedBefore = false);

    // Compares count bytes of now and old, which follow the last block.
    void feed(const char *now, const char *old, qint64 count);
    // Reports the last run; with changedAfter the bytes after the last block count as changed.
    void finish(bool changedAfter = false);

private:
    void flush();

    Found _found;
    qint64 _offset = 0;
    // The run that differs and is not yet reported, [_runStart, _runEnd); -1 for none.
    qint64 _runStart = -1;
    qint64 _runEnd = -1;
};
