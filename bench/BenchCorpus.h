#pragma once

#include <QStringList>

// The audio files of a benchmark corpus (bench/make-corpus): every file below the folder with a
// suffix the program reads, sorted; at most limit files when limit is positive.
QStringList benchCorpusAudioFiles(const QString &folder, int limit = 0);

// The peak resident memory in KiB since the last reset (Linux: VmHWM, reset through clear_refs);
// -1 where it cannot be read.
void benchResetPeakMemory();
qint64 benchPeakMemoryKiB();
