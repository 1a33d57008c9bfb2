// Building the identification model of 1,000 audio files in 100 album folders, as one
// identification run does: folder climb, file name and six tag fields cut into words and sections.
// Prints the microseconds and the peak memory per file (targets: under 1 ms and 50 KB).
#include "BenchIdentification.h"

#include "BenchCorpus.h"
#include "app/identification/IdAudioFile.h"
#include "coreutil/FileStream.h"
#include "coreutil/IoStream.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

constexpr int folderCount = 100;
constexpr int filesPerFolder = 10;

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    benchRegisterAppResources();
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    // Fixture-like names: "Artist NN/2004 - Album NN/NN - Title Words (Live).mp3", tagged in memory.
    QObject owner;
    QList<AudioFile *> files;
    for (int folder = 0; folder < folderCount; ++folder) {
        const QString artist = QStringLiteral("The Lantern Players %1").arg(folder, 2, 10, QLatin1Char('0'));
        const QString album = QStringLiteral("Harbour_Lights Vol. %1").arg(folder);
        const QString path = QStringLiteral("%1/Music/%2/2004 - %3").arg(dir.path(), artist, album);
        QDir().mkpath(path);
        for (int track = 1; track <= filesPerFolder; ++track) {
            const QString title = QStringLiteral("Salt and Signal feat. Ada Quill (Live at the Granary %1)").arg(track);
            const QString name = QStringLiteral("%1/%2 - %3.mp3").arg(path).arg(track, 2, 10, QLatin1Char('0')).arg(title);
            QFile(name).open(QIODevice::WriteOnly);
            auto *file = new AudioFile(new FileStream(name), &owner);
            auto *tag = new AudioTag();
            benchAddTagValue(tag, TagItemType::Artist, artist);
            benchAddTagValue(tag, TagItemType::Album, album);
            benchAddTagValue(tag, TagItemType::Title, title);
            benchAddTagValue(tag, TagItemType::TrackNumber, track);
            benchAddTagValue(tag, TagItemType::DiscNumber, 1);
            benchAddTagValue(tag, TagItemType::ReleaseDate, QStringLiteral("2004-03-15"));
            file->setTag(tag, AudioTagType::All);
            files << file;
        }
    }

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
    std::printf("IdAudioFile: %d files in %d folders: %.1f us per file\n", int(files.size()), folderCount,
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
