// Loads a folder of audio files as the file collection does (every tag and the audio attributes
// of each file, through AudioFile, with N reader threads) and, in the same run, reads the same
// files with TagLib at the same thread count (tags and audio properties). Prints microseconds per
// file (wall time over the whole folder), the peak memory of each pass, the files that failed,
// and the ratio Quavero / TagLib, in wall time and in the readers' own processor time (their
// threads' clocks, which other processes on the same cores change least); then the same figures per
// file-name suffix, with one thread.
//
//   bench_tagloading FOLDER [--threads 1,8] [--repeat 3] [--alone] [--keep]
//   bench_tagloading FOLDER --only quavero|taglib [--threads 1] [--repeat 3] [--alone] [--keep]
//   bench_tagloading FOLDER --dump FILE
//
// Each pass runs --repeat times, the two taking turns, and its best time counts; the folder is read once beforehand so
// both readers meet a warm page cache. Every pass is one load batch: its files share one folder
// artwork cache, as the file collection's loader shares one, and are dealt to the threads as the
// loader deals them (AudioFileDealer::dealPaths: the files of a folder in runs to one thread each,
// so that a batch of few files may take fewer threads than asked for); --alone loads each file as
// a file loaded on its own is (no cache). Make a corpus with bench/make-corpus.
//
// --keep keeps every file Quavero read until the round ends, as the file collection's loader keeps
// them, instead of dropping each at once; its memory then grows as a load's does.
//
// --only runs one reader alone over the folder and prints its time per file, its page faults per
// file and its peak memory, so that `perf stat` or `perf record` around it sees one reader only.
//
// --dump writes, for every file, each tag read (its TagInfo and every item) and the audio
// attributes as text, to compare the loaded values before and after a change of the readers.
#include "app/model/AudioFileDealer.h"
#include "coreutil/CoreUtilResources.h"
#include "coreutil/HeapPolicy.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "guiutil/GuiUtilResources.h"
#include "tagutil/AudioFile.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioTag.h"
#include "tagutil/FolderArtworkCache.h"
#include "tagutil/TagInfo.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagUtilResources.h"

#include "BenchCorpus.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QMutex>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTextStream>

#include <sys/resource.h>

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <ctime>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct PassResult
{
    double microsecondsPerFile = 0;
    // The readers' own processor time (their threads' clocks), per file: what another process's
    // load on the same cores changes least.
    double cpuMicrosecondsPerFile = 0;
    qint64 peakKiB = 0;
    int failures = 0;
};

// The folder artwork cache of the running round; null when files load alone.
FolderArtworkCache *currentBatchCache = nullptr;
bool loadAlone = false;
// Whether every file read stays until the round ends, as a loader keeps them.
bool keepFiles = false;
QMutex keptMutex;
std::vector<std::unique_ptr<AudioFile>> keptFiles;

qint64 threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Runs read over every path once with the given number of threads, each reading the paths that
// the loader would deal to it; the time in nanoseconds.
qint64 runRound(const QStringList &paths, int threadCount, const std::function<bool(const QString &)> &read,
                int *failures, qint64 *cpuNanoseconds = nullptr)
{
    const QList<QStringList> dealt = AudioFileDealer::dealPaths(paths, threadCount);
    std::atomic<int> failed{0};
    std::atomic<qint64> cpu{0};
    QElapsedTimer timer;
    timer.start();
    // One batch per round, dropped when it ends, as the loader does.
    std::unique_ptr<FolderArtworkCache> cache(loadAlone ? nullptr : new FolderArtworkCache);
    currentBatchCache = cache.get();
    std::vector<std::thread> threads;
    for (const QStringList &part : dealt) {
        threads.emplace_back([&read, &failed, &cpu, list = &part] {
            const qint64 start = threadCpuNanoseconds();
            for (const QString &path : *list)
                if (!read(path))
                    ++failed;
            cpu += threadCpuNanoseconds() - start;
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    cache.reset();
    currentBatchCache = nullptr;
    // The kept files go outside the time, as a loader hands them on.
    const qint64 elapsed = timer.nsecsElapsed();
    keptFiles.clear();
    *failures = failed;
    if (cpuNanoseconds)
        *cpuNanoseconds = cpu;
    return elapsed;
}

// The two readers take turns round by round, so that a change of the machine's load between the
// rounds meets both alike; the best round of each counts.
void runPasses(const QStringList &paths, int threadCount, int repeat, const std::function<bool(const QString &)> &ours,
               const std::function<bool(const QString &)> &peer, PassResult *ourResult, PassResult *peerResult)
{
    qint64 best[2] = {-1, -1};
    qint64 bestCpu[2] = {-1, -1};
    PassResult *results[2] = {ourResult, peerResult};
    const std::function<bool(const QString &)> *readers[2] = {&ours, &peer};
    for (int round = 0; round < repeat; ++round) {
        for (int which = 0; which < 2; ++which) {
            benchResetPeakMemory();
            qint64 cpu = 0;
            const qint64 elapsed = runRound(paths, threadCount, *readers[which], &results[which]->failures, &cpu);
            results[which]->peakKiB = std::max(results[which]->peakKiB, benchPeakMemoryKiB());
            if (best[which] < 0 || elapsed < best[which])
                best[which] = elapsed;
            if (bestCpu[which] < 0 || cpu < bestCpu[which])
                bestCpu[which] = cpu;
        }
    }
    for (int which = 0; which < 2; ++which) {
        results[which]->microsecondsPerFile = paths.isEmpty() ? 0 : best[which] / 1000.0 / paths.size();
        results[which]->cpuMicrosecondsPerFile = paths.isEmpty() ? 0 : bestCpu[which] / 1000.0 / paths.size();
    }
}

bool readWithQuavero(const QString &path)
{
    auto file = std::make_unique<AudioFile>(new FileStream(path));
    try {
        file->readTag_E(AudioTagType::All, true, currentBatchCache);
        const AudioTag *tag = file->tag(AudioTagType::All);
        if (tag)
            tag->tagItems();
        file->attributes_E();
    } catch (const Exception &) {
        return false;
    }
    if (keepFiles) {
        QMutexLocker locker(&keptMutex);
        keptFiles.push_back(std::move(file));
    }
    return true;
}

bool readWithTagLib(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    TagLib::FileRef file(name.constData(), true, TagLib::AudioProperties::Average);
    if (file.isNull() || !file.tag() || !file.audioProperties())
        return false;
    // Touch what a tag table shows, as the Quavero pass builds every item.
    const TagLib::Tag *tag = file.tag();
    volatile std::size_t sink = tag->title().size() + tag->artist().size() + tag->album().size()
        + tag->comment().size() + tag->genre().size() + tag->year() + tag->track();
    sink += file.audioProperties()->lengthInMilliseconds() + file.audioProperties()->bitrate();
    (void)sink;
    return true;
}

QString hashOf(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString describeValue(const QVariant &value)
{
    if (value.userType() == QMetaType::QByteArray)
        return QStringLiteral("bytes %1 %2").arg(value.toByteArray().size()).arg(hashOf(value.toByteArray()));
    QString text;
    QDebug(&text) << value;
    return text;
}

// Every tag of one file loaded in a batch, then its attributes, one line each.
void dumpFile(const QString &path, QTextStream &out, FolderArtworkCache *cache)
{
    out << "file " << path << '\n';
    AudioFile file(new FileStream(path));
    try {
        file.readTag_E(AudioTagType::All, true, cache);
    } catch (const Exception &exception) {
        out << "  read failed " << QString::number(exception.id(), 16) << '\n';
    }
    for (int type = 0; type <= 16; ++type) {
        const AudioTag *tag = file.tag(AudioTagType(type));
        if (!tag)
            continue;
        out << "  tag " << type << '\n';
        if (const TagInfo *info = tag->info()) {
            const QMap<int, QVariant> &properties = info->properties();
            for (auto it = properties.cbegin(); it != properties.cend(); ++it)
                out << "    info " << it.key() << ' ' << describeValue(it.value()) << '\n';
        }
        for (const TagItem *item : tag->tagItems()) {
            out << "    item " << int(item->type()) << ' ' << int(item->dataType());
            if (item->hasStringRepresentation())
                out << " text " << item->toString(QString());
            if (item->type() == TagItemType::Artwork) {
                const auto *cover = static_cast<const ArtworkTagItem *>(item);
                out << " cover " << int(cover->artworkType()) << ' ' << cover->description() << " link "
                    << cover->link() << " base " << cover->basePath() << ' ' << hashOf(cover->image().data()) << ' '
                    << cover->image().format();
            } else {
                out << " value " << describeValue(item->value());
            }
            out << '\n';
        }
    }
    try {
        const AudioAttributes a = file.attributes_E();
        out << "  attributes " << a.channels << ' ' << a.bitrate << ' ' << a.sampleRate << ' ' << a.bitsPerSample
            << ' ' << a.duration << ' ' << a.streamSize << ' ' << a.audioSize << ' ' << int(a.containerType) << ' '
            << int(a.codec) << ' ' << a.codecName << ' ' << a.codecFullName << ' ' << int(a.bitrateType) << ' '
            << int(a.compressionType) << '\n';
    } catch (const Exception &exception) {
        out << "  attributes failed " << QString::number(exception.id(), 16) << '\n';
    }
}

void warmPageCache(const QStringList &paths)
{
    for (const QString &path : paths) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            while (!file.read(1 << 20).isEmpty()) {
            }
    }
}

int usage()
{
    fprintf(stderr, "usage: bench_tagloading FOLDER [--threads 1,8] [--repeat 3] [--alone] [--keep]\n"
                    "       bench_tagloading FOLDER --only quavero|taglib [--threads 1] [--repeat 3] [--alone] [--keep]\n"
                    "       bench_tagloading FOLDER --dump FILE\n");
    return 2;
}

// Page faults of the process so far, minor and major.
qint64 pageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_minflt) + qint64(usage.ru_majflt);
}

// One reader alone, each round over all paths; the best round's time and that round's page faults.
int runAlone(const QStringList &paths, const QString &which, int threadCount, int repeat)
{
    const std::function<bool(const QString &)> read =
        which == QLatin1String("taglib") ? std::function<bool(const QString &)>(readWithTagLib) : readWithQuavero;
    qint64 best = -1;
    qint64 bestFaults = 0;
    int failures = 0;
    for (int round = 0; round < repeat; ++round) {
        const qint64 faultsBefore = pageFaults();
        const qint64 elapsed = runRound(paths, threadCount, read, &failures);
        const qint64 faults = pageFaults() - faultsBefore;
        if (best < 0 || elapsed < best) {
            best = elapsed;
            bestFaults = faults;
        }
    }
    printf("%s alone, %d files, %d threads, best of %d: %.1f us/f, %.1f page faults/f, peak %lld KiB, %d failed\n",
           qPrintable(which), int(paths.size()), threadCount, repeat, best / 1000.0 / paths.size(),
           double(bestFaults) / paths.size(), benchPeakMemoryKiB(), failures);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    HeapPolicy::apply();
    CoreUtilResources::registerResources();
    GuiUtilResources::registerResources();
    TagUtilResources::registerResources();

    QStringList arguments = application.arguments().mid(1);
    QList<int> threadCounts{1, 8};
    int repeat = 3;
    QString folder;
    QString dumpPath;
    QString only;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--threads") && i + 1 < arguments.size()) {
            threadCounts.clear();
            for (const QString &count : arguments.at(++i).split(QLatin1Char(',')))
                threadCounts << std::max(1, count.toInt());
        } else if (argument == QLatin1String("--repeat") && i + 1 < arguments.size()) {
            repeat = std::max(1, arguments.at(++i).toInt());
        } else if (argument == QLatin1String("--dump") && i + 1 < arguments.size()) {
            dumpPath = arguments.at(++i);
        } else if (argument == QLatin1String("--only") && i + 1 < arguments.size()) {
            only = arguments.at(++i);
            if (only != QLatin1String("quavero") && only != QLatin1String("taglib"))
                return usage();
        } else if (argument == QLatin1String("--alone")) {
            loadAlone = true;
        } else if (argument == QLatin1String("--keep")) {
            keepFiles = true;
        } else if (folder.isEmpty() && !argument.startsWith(QLatin1String("--"))) {
            folder = argument;
        } else {
            return usage();
        }
    }
    if (folder.isEmpty())
        return usage();

    // Under their absolute paths, as the file collection hands files to its loader: a relative one
    // costs each file a look at the working folder that a load never pays.
    const QStringList paths = benchCorpusAudioFiles(QDir::cleanPath(QDir(folder).absolutePath()));
    if (paths.isEmpty()) {
        fprintf(stderr, "bench_tagloading: no audio files in %s\n", qPrintable(folder));
        return 1;
    }
    if (!dumpPath.isEmpty()) {
        QFile dump(dumpPath);
        if (!dump.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            fprintf(stderr, "bench_tagloading: cannot write %s\n", qPrintable(dumpPath));
            return 1;
        }
        QTextStream out(&dump);
        out.setCodec("UTF-8");
        FolderArtworkCache cache;
        for (const QString &path : paths)
            dumpFile(path, out, loadAlone ? nullptr : &cache);
        return 0;
    }
    warmPageCache(paths);
    if (!only.isEmpty())
        return runAlone(paths, only, threadCounts.value(0, 1), repeat);
    printf("%d files in %s, best of %d\n", int(paths.size()), qPrintable(folder), repeat);
    printf("%8s %14s %12s %8s %14s %12s %8s %8s %10s\n", "threads", "quavero us/f", "peak KiB", "failed", "taglib us/f",
           "peak KiB", "failed", "ratio", "cpu ratio");
    for (const int threads : threadCounts) {
        PassResult ours;
        PassResult peer;
        runPasses(paths, threads, repeat, readWithQuavero, readWithTagLib, &ours, &peer);
        printf("%8d %14.1f %12lld %8d %14.1f %12lld %8d %8.2f %10.2f\n", threads, ours.microsecondsPerFile,
               ours.peakKiB, ours.failures, peer.microsecondsPerFile, peer.peakKiB, peer.failures,
               peer.microsecondsPerFile > 0 ? ours.microsecondsPerFile / peer.microsecondsPerFile : 0.0,
               peer.cpuMicrosecondsPerFile > 0 ? ours.cpuMicrosecondsPerFile / peer.cpuMicrosecondsPerFile : 0.0);
        fflush(stdout);
    }

    // Per suffix, so that one container's reader can be held against TagLib's on its own.
    QMap<QString, QStringList> bySuffix;
    for (const QString &path : paths)
        bySuffix[path.section(QLatin1Char('.'), -1).toLower()] << path;
    printf("%8s %8s %14s %14s %8s %14s %14s %10s\n", "suffix", "files", "quavero us/f", "taglib us/f", "ratio",
           "quavero cpu", "taglib cpu", "cpu ratio");
    for (auto it = bySuffix.cbegin(); it != bySuffix.cend(); ++it) {
        PassResult ours;
        PassResult peer;
        runPasses(it.value(), 1, repeat, readWithQuavero, readWithTagLib, &ours, &peer);
        printf("%8s %8d %14.1f %14.1f %8.2f %14.1f %14.1f %10.2f\n", qPrintable(it.key()), int(it.value().size()),
               ours.microsecondsPerFile, peer.microsecondsPerFile,
               peer.microsecondsPerFile > 0 ? ours.microsecondsPerFile / peer.microsecondsPerFile : 0.0,
               ours.cpuMicrosecondsPerFile, peer.cpuMicrosecondsPerFile,
               peer.cpuMicrosecondsPerFile > 0 ? ours.cpuMicrosecondsPerFile / peer.cpuMicrosecondsPerFile : 0.0);
        fflush(stdout);
    }
    return 0;
}
