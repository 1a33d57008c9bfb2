// Building the identification model of 1,000 audio files in 100 album folders, as one
// identification run does: folder climb, file name and six tag fields cut into words and sections.
// Prints the microseconds and the peak memory per file (targets: under 1 ms and 50 KB).
#include "BenchIdentification.h"

#include "BenchCorpus.h"
#include "app/identification/IdAudioFile.h"
#include "coreutil/IoStream.h"
#include "tagutil/AudioFile.h"
#include "tagutil/TagItemType.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    benchRegisterAppResources();
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    // Fixture-like names: "Artist NN/2004 - Album NN/NN - Title Words (Live).mp3", tagged in memory.
    BenchAlbumCollection collection;
    collection.album = [](int folder) { return QStringLiteral("Harbour_Lights Vol. %1").arg(folder); };
    collection.title = [](int track) {
        return QStringLiteral("Salt and Signal feat. Ada Quill (Live at the Granary %1)").arg(track);
    };
    collection.extraTagValues = {{TagItemType::DiscNumber, 1}, {TagItemType::ReleaseDate, QStringLiteral("2004-03-15")}};
    QObject owner;
    const QList<AudioFile *> files = benchMakeAlbumCollection(dir.path(), collection, &owner);

    // Word lists loaded before the measurement, as in any run after the first.
    { QObject warmUp; new IdAudioFile(files.first(), &warmUp); }

    const bool peakKnown = benchResetPeakMemory();
    const qint64 before = benchResidentMemoryKiB();
    QObject root;
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpuStart = std::clock();
    for (const AudioFile *file : files)
        new IdAudioFile(file, &root);
    const qint64 nanoseconds = timer.nsecsElapsed();
    const double cpuMicroseconds = double(std::clock() - cpuStart) * 1e6 / CLOCKS_PER_SEC;
    const qint64 peak = benchPeakMemoryKiB();
    // The folder climb alone: the part of the time spent listing folders.
    timer.restart();
    const std::clock_t climbStart = std::clock();
    for (const AudioFile *file : files)
        IdAudioFile::folderNames(file->stream()->name());
    const qint64 climbNanoseconds = timer.nsecsElapsed();
    const double climbCpuMicroseconds = double(std::clock() - climbStart) * 1e6 / CLOCKS_PER_SEC;
    std::printf("IdAudioFile: %d files in %d folders: %.1f us per file\n", int(files.size()), collection.folderCount,
                double(nanoseconds) / 1000.0 / files.size());
    std::printf("IdAudioFile: %.1f us processor time per file (the wall time suffers most on a busy machine)\n",
                cpuMicroseconds / files.size());
    std::printf("IdAudioFile: of which %.1f us per file (%.1f us processor time) climb the folders\n",
                double(climbNanoseconds) / 1000.0 / files.size(), climbCpuMicroseconds / files.size());
    if (peakKnown && peak >= 0 && before >= 0)
        std::printf("IdAudioFile: peak memory %.1f KB per file\n", double(peak - before) * 1024.0 / 1000.0 / files.size());
    else
        std::printf("IdAudioFile: peak memory not measurable here\n");
    return 0;
}
