#pragma once

#include <QList>
#include <QStringList>

class AudioFile;
class QObject;

// Set-up and loading shared by the benchmarks of the application's models and views.

// After the QApplication is made: resources, default settings, English texts, the application's
// icons, and a modal hook that prints a dialog's message id instead of waiting for an answer.
void benchSetUpApplication();

// The command line the model and view benchmarks share: FOLDER [--limit N] [--threads T].
struct BenchArguments
{
    QString folder;
    int limit = 0;
    int threadCount = 1;
};

// The arguments after the program name, with the limit's default; false (after printing the usage
// line of program) when no folder is given.
bool benchParseArguments(const QStringList &arguments, const char *program, int defaultLimit, BenchArguments *result);

class AudioFileReaderThread;

// Starts reader threads over the paths to read, dealt as the program deals them, sharing one
// cover cache; the threads are children of owner.
QList<AudioFileReaderThread *> benchStartReaders(const QStringList &paths, int threadCount, QObject *owner);

// Reads the paths as the program loads them (paths to read, dealt over reader threads sharing one
// cover cache) and returns the files read, children of owner.
QList<AudioFile *> benchReadAudioFiles(const QStringList &corpusPaths, int threadCount, QObject *owner,
                                       int *pathCount = nullptr);
