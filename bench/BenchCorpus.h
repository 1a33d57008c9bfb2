#pragma once

#include <QStringList>

// The audio files of a benchmark corpus (bench/make-corpus): every file below the folder with a
// suffix the program reads, sorted; at most limit files when limit is positive.
QStringList benchCorpusAudioFiles(const QString &folder, int limit = 0);

// The peak resident memory in KiB since the last reset (Linux: VmHWM, reset through clear_refs),
// and the resident memory now (VmRSS); -1 where it cannot be read. The reset is false where the
// kernel refuses it (the peak then counts from the start of the process).
bool benchResetPeakMemory();
qint64 benchPeakMemoryKiB();
qint64 benchResidentMemoryKiB();
