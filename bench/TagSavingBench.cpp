// Saves a changed title into every audio file of a folder, as the file collection does (load the
// tags through AudioFile in one batch, set the title in the combined tag, save it), on one copy of
// the folder, and in the same run lets TagLib do the same on a second copy. Prints microseconds per
// file (load, change and save, wall time over the whole folder, one thread), the files that failed,
// the files whose saved title TagLib does not read back, and the ratio Quavero / TagLib.
//
//   bench_tagsaving FOLDER [--repeat 3] [--work DIR] [--only quavero|taglib] [--keep]
//
// --only runs one side, so that an instruction or system-call count (callgrind, strace -c) of the
// run holds only that side's saves; the ratio is then not printed. --keep leaves the saved copies
// (their folder is printed), so that a dump of them can be compared with one of the originals.
//
// The copies go into a temporary folder (or below DIR) and are removed at the end. Each round
// writes a new title into every file; the best round counts. Make a corpus with bench/make-corpus.
#include "coreutil/CoreUtilResources.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "guiutil/GuiUtilResources.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/FolderArtworkCache.h"
#include "tagutil/TagUtilResources.h"

#include "BenchCorpus.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

struct PassResult
{
    double microsecondsPerFile = 0;
    int failures = 0;
};

// Copies the audio files of the folder into target, keeping their relative paths.
QStringList copyFiles(const QString &folder, const QStringList &paths, const QString &target)
{
    QStringList copies;
    const QDir source(folder);
    for (const QString &path : paths) {
        const QString copy = QDir(target).filePath(source.relativeFilePath(path));
        QDir().mkpath(QFileInfo(copy).path());
        if (!QFile::copy(path, copy)) {
            fprintf(stderr, "bench_tagsaving: cannot copy %s\n", qPrintable(path));
            return {};
        }
        copies << copy;
    }
    return copies;
}

QString titleOf(int round, int index)
{
    return QStringLiteral("Saved title %1 of round %2 – Ω").arg(index).arg(round);
}

// The folder artwork cache of the running round: one load batch.
FolderArtworkCache *currentBatchCache = nullptr;

bool saveWithQuavero(const QString &path, const QString &title)
{
    AudioFile file(new FileStream(path));
    try {
        file.readTag_E(AudioTagType::All, true, currentBatchCache);
        AudioTag *tag = file.tag(AudioTagType::All);
        if (!tag) {
            tag = new AudioTag;
            file.setTag(tag, AudioTagType::All);
        }
        if (tag->setTagValue(TagItemType::Title, title, 0) < 0)
            return false;
        file.saveTag_E(AudioTagType::All);
    } catch (const Exception &) {
        return false;
    }
    return true;
}

bool saveWithTagLib(const QString &path, const QString &title)
{
    const QByteArray name = QFile::encodeName(path);
    TagLib::FileRef file(name.constData(), false);
    if (file.isNull() || !file.tag())
        return false;
    file.tag()->setTitle(TagLib::String(title.toUtf8().constData(), TagLib::String::UTF8));
    return file.save();
}

QString titleReadByTagLib(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    TagLib::FileRef file(name.constData(), false);
    if (file.isNull() || !file.tag())
        return QString();
    return QString::fromStdString(file.tag()->title().to8Bit(true));
}

// The time of one round: save a new title into every file.
qint64 runRound(const QStringList &paths, int round, const std::function<bool(const QString &, const QString &)> &save,
                int *failures)
{
    *failures = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < paths.size(); ++i)
        if (!save(paths.at(i), titleOf(round, i)))
            ++*failures;
    return timer.nsecsElapsed();
}

// The files whose title, as TagLib reads it, is not the one the last round wrote.
int mismatches(const QStringList &paths, int lastRound)
{
    int count = 0;
    for (int i = 0; i < paths.size(); ++i)
        if (titleReadByTagLib(paths.at(i)) != titleOf(lastRound, i))
            ++count;
    return count;
}

int usage()
{
    fprintf(stderr, "usage: bench_tagsaving FOLDER [--repeat 3] [--work DIR] [--only quavero|taglib] [--keep]\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    CoreUtilResources::registerResources();
    GuiUtilResources::registerResources();
    TagUtilResources::registerResources();

    const QStringList arguments = application.arguments().mid(1);
    int repeat = 3;
    QString folder;
    QString work;
    QString only;
    bool keep = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--repeat") && i + 1 < arguments.size())
            repeat = std::max(1, arguments.at(++i).toInt());
        else if (argument == QLatin1String("--work") && i + 1 < arguments.size())
            work = arguments.at(++i);
        else if (argument == QLatin1String("--keep"))
            keep = true;
        else if (argument == QLatin1String("--only") && i + 1 < arguments.size())
            only = arguments.at(++i);
        else if (folder.isEmpty() && !argument.startsWith(QLatin1String("--")))
            folder = argument;
        else
            return usage();
    }
    if (folder.isEmpty() || !(only.isEmpty() || only == QLatin1String("quavero") || only == QLatin1String("taglib")))
        return usage();
    const bool runQuavero = only != QLatin1String("taglib");
    const bool runTagLib = only != QLatin1String("quavero");

    const QStringList paths = benchCorpusAudioFiles(folder);
    if (paths.isEmpty()) {
        fprintf(stderr, "bench_tagsaving: no audio files in %s\n", qPrintable(folder));
        return 1;
    }
    QTemporaryDir copies(work.isEmpty() ? QDir::tempPath() + QStringLiteral("/bench_tagsaving-XXXXXX")
                                        : QDir(work).filePath(QStringLiteral("bench_tagsaving-XXXXXX")));
    if (!copies.isValid()) {
        fprintf(stderr, "bench_tagsaving: cannot make a work folder\n");
        return 1;
    }
    if (keep) {
        copies.setAutoRemove(false);
        printf("saved copies stay in %s\n", qPrintable(copies.path()));
    }
    const QStringList ours = copyFiles(folder, paths, copies.filePath(QStringLiteral("quavero")));
    const QStringList peers = copyFiles(folder, paths, copies.filePath(QStringLiteral("taglib")));
    if (ours.size() != paths.size() || peers.size() != paths.size())
        return 1;

    // The copies are on disk before anything is timed, and the two writers take turns round by
    // round, so that neither meets the other's write-back alone.
#ifdef Q_OS_UNIX
    ::sync();
#endif
    printf("%d files in %s, best of %d\n", int(paths.size()), qPrintable(folder), repeat);
    PassResult quavero;
    PassResult taglib;
    qint64 bestQuavero = -1;
    qint64 bestTagLib = -1;
    for (int round = 0; round < repeat; ++round) {
        qint64 ourTime = 0;
        if (runQuavero) {
            FolderArtworkCache cache;
            currentBatchCache = &cache;
            ourTime = runRound(ours, round, saveWithQuavero, &quavero.failures);
            currentBatchCache = nullptr;
        }
        const qint64 peerTime = runTagLib ? runRound(peers, round, saveWithTagLib, &taglib.failures) : 0;
        bestQuavero = bestQuavero < 0 ? ourTime : std::min(bestQuavero, ourTime);
        bestTagLib = bestTagLib < 0 ? peerTime : std::min(bestTagLib, peerTime);
    }
    quavero.microsecondsPerFile = bestQuavero / 1000.0 / paths.size();
    taglib.microsecondsPerFile = bestTagLib / 1000.0 / paths.size();
    if (!runQuavero || !runTagLib) {
        printf("%s: %.1f us/file, %d failed, %d mismatches\n", runQuavero ? "quavero" : "taglib",
               (runQuavero ? quavero : taglib).microsecondsPerFile, (runQuavero ? quavero : taglib).failures,
               mismatches(runQuavero ? ours : peers, repeat - 1));
        return 0;
    }
    printf("%14s %8s %10s %14s %8s %10s %8s\n", "quavero us/f", "failed", "mismatch", "taglib us/f", "failed",
           "mismatch", "ratio");
    printf("%14.1f %8d %10d %14.1f %8d %10d %8.2f\n", quavero.microsecondsPerFile, quavero.failures,
           mismatches(ours, repeat - 1), taglib.microsecondsPerFile, taglib.failures, mismatches(peers, repeat - 1),
           taglib.microsecondsPerFile > 0 ? quavero.microsecondsPerFile / taglib.microsecondsPerFile : 0.0);
    return 0;
}
