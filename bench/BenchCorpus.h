#pragma once

#include <QStringList>

// The audio files of a benchmark corpus (bench/make-corpus): every file below the folder with a
// suffix the program reads, sorted; at most limit files when limit is positive.
QStringList benchCorpusAudioFiles(const QString &folder, int limit = 0);
