// Measures the add-to-library threads with a library of the default settings:
// 1. copying FILES copies of one audio file (in 100 album folders, each file tagged in memory)
//    into the library through the worker thread, retagging included; in the same run `cp -r`
//    copies the same source tree. Prints both times and the ratio.
// 2. the preview of PREVIEW planned files (planning, duplicate detection, folder scan): time and
//    the peak resident memory it adds.
//
//   bench_addtolibrary AUDIOFILE [--files 2000] [--preview 10000]
#include "BenchApp.h"
#include "BenchCorpus.h"

#include "app/library/FsMusicLibrary.h"
#include "app/library/MusicLibraryProcessingData.h"
#include "app/wizards/AddToLibraryCreatePreviewThread.h"
#include "app/wizards/AddToLibraryWorkerThread.h"
#include "coreutil/FileStream.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItemType.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int benchAlbumCount = 100;

int benchOption(const QStringList &arguments, const QString &name, int fallback)
{
    const int at = arguments.indexOf(name);
    return at > 0 && at + 1 < arguments.size() ? qMax(1, arguments.at(at + 1).toInt()) : fallback;
}

// Tracks of albums by artists, each an audio file with its tag set in memory; copies of the
// source on disk when copy is set, else only paths below the folder.
QList<const AudioFile *> benchTracks(const QString &audioFile, const QString &folder, int count, bool copy,
                                     QObject *owner)
{
    QList<const AudioFile *> files;
    const QString suffix = QFileInfo(audioFile).suffix();
    for (int i = 0; i < count; ++i) {
        const int album = i % benchAlbumCount;
        const QString albumFolder = QStringLiteral("%1/Album %2").arg(folder).arg(album);
        const QString path = QStringLiteral("%1/%2.%3").arg(albumFolder).arg(i).arg(suffix);
        if (copy) {
            QDir().mkpath(albumFolder);
            QFile::copy(audioFile, path);
        }
        auto *file = new AudioFile(new FileStream(path), owner);
        auto *tag = new AudioTag();
        tag->setTagValue(TagItemType::Album, QStringLiteral("Album %1").arg(album), 0);
        tag->setTagValue(TagItemType::AlbumArtist, QStringLiteral("Artist %1").arg(album % 20), 0);
        tag->setTagValue(TagItemType::Artist, QStringLiteral("Artist %1").arg(album % 20), 0);
        tag->setTagValue(TagItemType::Title, QStringLiteral("Song %1").arg(i), 0);
        tag->setTagValue(TagItemType::TrackNumber, i / benchAlbumCount + 1, 0);
        file->setTag(tag, AudioTagType::All);
        files.append(file);
    }
    return files;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    benchSetUpApplication();
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2 || !QFileInfo(arguments.at(1)).isFile()) {
        std::fprintf(stderr, "usage: bench_addtolibrary AUDIOFILE [--files 2000] [--preview 10000]\n");
        return 2;
    }
    const QString audioFile = arguments.at(1);
    const int files = benchOption(arguments, QStringLiteral("--files"), 2000);
    const int previewFiles = benchOption(arguments, QStringLiteral("--preview"), 10000);
    QTemporaryDir dir;
    QObject owner;
    FsMusicLibrary library;
    library.restoreDefaultSettings();
    library.setRootPath(dir.filePath(QStringLiteral("library")));
    QDir().mkpath(library.rootPath());

    const QList<const AudioFile *> tracks =
        benchTracks(audioFile, dir.filePath(QStringLiteral("source")), files, true, &owner);
    auto *plan = new MusicLibraryProcessingData(tracks, &owner);
    plan->createProcessingData(&library, nullptr);
    MusicLibrary::AddFileOptions options;
    options.includeRelatedFiles = true;
    AddToLibraryWorkerThread worker(&library, plan, options, tracks.size());
    QElapsedTimer timer;
    timer.start();
    worker.start();
    worker.wait();
    const double oursMs = timer.nsecsElapsed() / 1e6;
    if (worker.addedAudioFiles().size() != tracks.size()) {
        std::fprintf(stderr, "bench_addtolibrary: %d of %d files added\n", int(worker.addedAudioFiles().size()),
                     int(tracks.size()));
        return 1;
    }
    timer.restart();
    const int exitCode = QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), dir.filePath("source"),
                                                                  dir.filePath(QStringLiteral("peer"))});
    const double peerMs = timer.nsecsElapsed() / 1e6;
    if (exitCode != 0)
        return 1;
    std::printf("copying %d files into the library: %.1f ms; cp -r: %.1f ms; ratio %.3f\n", files, oursMs, peerMs,
                oursMs / peerMs);

    const QList<const AudioFile *> planned =
        benchTracks(audioFile, dir.filePath(QStringLiteral("unread")), previewFiles, false, &owner);
    benchResetPeakMemory();
    const qint64 before = benchPeakMemoryKiB();
    AddToLibraryCreatePreviewThread preview(&library, planned, false);
    timer.restart();
    preview.start();
    preview.wait();
    const double previewMs = timer.nsecsElapsed() / 1e6;
    const qint64 peak = benchPeakMemoryKiB();
    const int listed = preview.takePreviewDataResult().audioFilePaths.size();
    std::printf("preview of %d files (%d listed): %.1f ms; peak memory +%lld KiB\n", previewFiles, listed, previewMs,
                static_cast<long long>(peak - before));
    return 0;
}
