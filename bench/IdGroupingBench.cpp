// The grouping stage over one flat folder of 100, 500 and 1,000 files, as one identification run
// gives it: file names "NNN - Artist - Title words" with the artist, album and title tags. A flat
// folder is the costly case: every start word of the default-group scan looks at every file.
// Prints the milliseconds per run (target for 1,000 files: under 2 s).
#include "BenchIdentification.h"

#include "app/identification/IdAudioFile.h"
#include "app/identification/IdGroup.h"
#include "app/identification/IdGroupingHandler.h"
#include "tagutil/TagItemType.h"

#include <QCoreApplication>
#include <QDir>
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

    const QStringList artists{"Ada Quill", "The Lantern Players", "Harbour Lights", "Salt and Signal"};
    const QStringList words{"Dawn", "Ember", "Frost", "Gale", "Haze", "Isle", "Jade", "Kelp", "Lark", "Mire", "Nook",
                            "Opal", "Pine", "Quay", "Reed", "Sand", "Tide"};
    for (int count : {100, 500, 1000}) {
        const QString folder = QStringLiteral("%1/flat%2").arg(dir.path()).arg(count);
        QDir().mkpath(folder);
        QObject owner;
        QList<AudioFile *> audioFiles;
        for (int i = 0; i < count; ++i) {
            const QString artist = artists.at(i * artists.size() / count);
            const QString title = words.at(i % words.size()) + QLatin1Char(' ') + words.at(i / words.size() % words.size());
            const QString name =
                QStringLiteral("%1/%2 - %3 - %4.mp3").arg(folder).arg(i + 1, 3, 10, QLatin1Char('0')).arg(artist, title);
            audioFiles << benchAddAudioFile(name,
                                            {{TagItemType::Artist, artist},
                                             {TagItemType::Album, QStringLiteral("Collected Works")},
                                             {TagItemType::Title, title}},
                                            &owner);
        }
        QObject root;
        const QList<IdAudioFile *> files = benchIdAudioFiles(audioFiles, &root);

        QElapsedTimer timer;
        timer.start();
        const std::clock_t cpuStart = std::clock();
        const QList<IdGroup *> groups = IdGroupingHandler::findGroups(files, &root);
        const double milliseconds = double(timer.nsecsElapsed()) / 1e6;
        const double cpuMilliseconds = double(std::clock() - cpuStart) * 1e3 / CLOCKS_PER_SEC;
        std::printf("IdGroupingHandler::findGroups: %d files in one folder: %.1f ms (%.1f ms processor time), "
                    "%d groups\n",
                    count, milliseconds, cpuMilliseconds, int(groups.size()));
    }
    return 0;
}
