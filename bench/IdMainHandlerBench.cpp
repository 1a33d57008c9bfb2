// The identification driver over few and many album folders of 10 files each (one selected, nine
// read as context, each with a 64 KB comment), looked up against the service stand-in in this
// process. Prints the time and the peak memory above the start of each run: the peak follows the
// largest folder, so it stays about the same when the number of folders grows eightfold.
#include "BenchCorpus.h"
#include "BenchIdentification.h"

#include "app/identification/IdMainHandler.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/serverapi/ServerApiCall.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "metadataservice/MetadataService.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemType.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int idMainBenchFilesPerFolder = 10;
constexpr int idMainBenchCommentSize = 64 * 1024;

// Writes the folders with tagged files; every tag holds a duration and a fingerprint, so no
// fingerprint program runs. Returns the selected file of each folder.
QStringList idMainBenchWriteFolders(const QString &root, int folders)
{
    const QString comment(idMainBenchCommentSize, QLatin1Char('c'));
    QStringList selected;
    for (int folder = 0; folder < folders; ++folder) {
        const QString path = QStringLiteral("%1/The Lantern Players %2/2004 - Harbour Lights %2").arg(root).arg(folder);
        QDir().mkpath(path);
        for (int track = 1; track <= idMainBenchFilesPerFolder; ++track) {
            const QString name = QStringLiteral("%1/%2 - Salt and Signal %3.mp3")
                                     .arg(path)
                                     .arg(track, 2, 10, QLatin1Char('0'))
                                     .arg(QChar(QLatin1Char('A' + track)));
            QFile(name).open(QIODevice::WriteOnly);
            AudioFile file(new FileStream(name));
            auto *tag = new AudioTag;
            benchAddTagValue(tag, TagItemType::Artist, QStringLiteral("The Lantern Players %1").arg(folder));
            benchAddTagValue(tag, TagItemType::Album, QStringLiteral("Harbour Lights %1").arg(folder));
            benchAddTagValue(tag, TagItemType::Title, QStringLiteral("Salt and Signal %1").arg(QChar(QLatin1Char('A' + track))));
            benchAddTagValue(tag, TagItemType::TrackNumber, track);
            benchAddTagValue(tag, TagItemType::PlayDuration, 3000 + track * 1000);
            benchAddTagValue(tag, TagItemType::Fingerprint, QStringLiteral("AQAAbenchprint%1").arg(track));
            benchAddTagValue(tag, TagItemType::Comment, comment);
            file.setTag(tag, AudioTagType::All);
            file.saveTag_E(AudioTagType::All);
            if (track == 1)
                selected.append(name);
        }
    }
    return selected;
}

void idMainBenchRun(const QString &root, int folders)
{
    const QStringList paths = idMainBenchWriteFolders(QStringLiteral("%1/%2").arg(root).arg(folders), folders);
    QObject owner;
    AudioFileSelection selection;
    for (const QString &path : paths) {
        auto *file = new AudioFile(new FileStream(path), &owner);
        file->readTag_E(AudioTagType::All, true);
        selection.unite(file, ModelDataType(TagItemType::Title));
    }

    const bool peakKnown = benchResetPeakMemory();
    const qint64 before = benchResidentMemoryKiB();
    QElapsedTimer timer;
    timer.start();
    ModelUpdateOperation *operation = IdMainHandler::identify_E(selection, nullptr, &owner);
    const qint64 milliseconds = timer.elapsed();
    const qint64 peak = benchPeakMemoryKiB();

    std::printf("IdMainHandler: %d folders of %d files (%d selected, %d updated): %.1f s\n", folders,
                idMainBenchFilesPerFolder, int(paths.size()), int(operation->audioFiles().size()),
                double(milliseconds) / 1000.0);
    if (peakKnown && peak >= 0 && before >= 0)
        std::printf("IdMainHandler: %d folders: peak memory %.1f MB above the start\n", folders,
                    double(peak - before) / 1024.0);
    else
        std::printf("IdMainHandler: peak memory not measurable here\n");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    benchRegisterAppResources();
    metadataservice::MetadataService service;
    QString error;
    if (!service.loadCatalogue(metadataservice::MetadataService::defaultCatalogueFolder(), &error)
        || !service.start(0, true, &error)) {
        std::fprintf(stderr, "IdMainHandler: the service stand-in did not start: %s\n", qPrintable(error));
        return 1;
    }
    ServerApiCall::liveApiUrl = service.apiUrl();
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    try {
        Settings::loadDefaults_E(QStringLiteral(":/settings/defaults.xml"));
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        UiString::createTranslations_E(english, english);
        // Few folders first, so that the second run's start already holds what the first left.
        idMainBenchRun(dir.path(), 8);
        idMainBenchRun(dir.path(), 64);
    } catch (const Exception &) {
        std::fprintf(stderr, "IdMainHandler: the run failed\n");
        return 1;
    }
    return 0;
}
