// The evaluation stage of one identification run over 1,000 audio files in 100 album folders: the
// files go through the earlier stages as the driver runs them (artist consistency, groups,
// segments), then the two evaluation passes are measured. Prints the milliseconds and the peak
// memory per file (target: under 10 ms per file on one core).
#include "BenchIdentification.h"

#include "BenchCorpus.h"
#include "app/identification/IdAudioFile.h"
#include "app/identification/IdConsistentArtistHandler.h"
#include "app/identification/IdEvaluationHandler.h"
#include "app/identification/IdGroupingHandler.h"
#include "app/identification/IdSegmentHandler.h"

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

    // "Artist NN/2004 - Album NN/NN - Title.mp3"; the odd tracks tagged, as a half-tagged
    // collection is.
    BenchAlbumCollection collection;
    collection.album = [](int folder) { return QStringLiteral("Harbour Lights Vol %1").arg(folder); };
    collection.title = [](int track) {
        return QStringLiteral("Salt and Signal %1 feat. Ada Quill").arg(QChar(QLatin1Char('A' + track)));
    };
    collection.tagged = [](int track) { return track % 2 == 1; };
    QObject owner;
    const QList<AudioFile *> audioFiles = benchMakeAlbumCollection(dir.path(), collection, &owner);

    QObject root;
    const QList<IdAudioFile *> files = benchIdAudioFiles(audioFiles, &root);
    IdConsistentArtistHandler::ensureArtistNameConsistency(files);
    const QList<IdGroup *> groups = IdGroupingHandler::findGroups(files, &root);
    IdSegmentHandler::findSegments(files, groups);

    const bool peakKnown = benchResetPeakMemory();
    const qint64 before = benchResidentMemoryKiB();
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpuStart = std::clock();
    IdEvaluationHandler::evaluateFiles(files, nullptr, files.size());
    const qint64 nanoseconds = timer.nsecsElapsed();
    const double cpuMilliseconds = double(std::clock() - cpuStart) * 1e3 / CLOCKS_PER_SEC;
    const qint64 peak = benchPeakMemoryKiB();

    int identified = 0;
    for (const IdAudioFile *file : qAsConst(files))
        identified += file->identificationResults().isEmpty() ? 0 : 1;
    std::printf("IdEvaluation: %d files in %d folders (%d groups): %.2f ms per file\n", int(files.size()),
                collection.folderCount, int(groups.size()), double(nanoseconds) / 1e6 / files.size());
    std::printf("IdEvaluation: %.2f ms processor time per file (target under 10 ms on one core)\n",
                cpuMilliseconds / files.size());
    std::printf("IdEvaluation: %d files with results\n", identified);
    if (peakKnown && peak >= 0 && before >= 0)
        std::printf("IdEvaluation: peak memory %.1f KB per file\n", double(peak - before) * 1024.0 / 1000.0 / files.size());
    else
        std::printf("IdEvaluation: peak memory not measurable here\n");
    return 0;
}
