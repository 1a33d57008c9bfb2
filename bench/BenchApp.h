#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QStringList>

#include <algorithm>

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

// The best and the median time of repeated runs, in milliseconds.
struct BenchFigures
{
    double best = 0;
    double median = 0;
};

// Times run repeat times; reset, when given, runs after each run and is not timed.
template <typename Run, typename Reset>
BenchFigures benchMeasure(int repeat, Run run, Reset reset)
{
    QList<double> times;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.append(timer.nsecsElapsed() / 1e6);
        reset();
    }
    std::sort(times.begin(), times.end());
    return {times.first(), times.at(times.size() / 2)};
}

template <typename Run>
BenchFigures benchMeasure(int repeat, Run run)
{
    return benchMeasure(repeat, run, [] {});
}

// The count after "--repeat" in the arguments (at least 1), else defaultRepeat.
int benchRepeatArgument(const QStringList &arguments, int defaultRepeat);
