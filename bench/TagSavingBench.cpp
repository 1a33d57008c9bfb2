// Saves a changed title into every audio file of a folder, as the file collection does (load the
// tags through AudioFile in one batch, set the title in the combined tag, save it), on one copy of
// the folder, and in the same run lets TagLib do the same on a second copy. Prints microseconds per
// file (load, change and save, wall time over the whole folder, one thread), the files that failed,
// the files whose saved title TagLib does not read back, and the ratio Quavero / TagLib; for a folder
// of several formats also the figures of each file suffix.
//
//   bench_tagsaving FOLDER [--repeat 3] [--work DIR] [--only quavero|taglib] [--keep] [--peer-tags-only]
//                   [--grow [--on-disk]]
//
// Both sides read the audio properties with the tags, as a tagger that shows a file's length and
// bitrate in its list must (TagLib as the loading bench has it: AudioProperties::Average);
// --peer-tags-only lets TagLib skip them, which spares it the walk to the last page or frame. An
// ".aac" file (ADTS) goes to TagLib's MPEG reader, which reads its tags but not its properties.
// TagLib's True Audio reader knows no APE tag: the corpus gives ".tta" files the ID3v2 and ID3v1
// tags that our save leaves them with, so that both sides read and write the same tags. Of a file
// that holds an APE tag only (make-corpus --tta-ape, a run of its own), TagLib keeps the APE tag
// unread and writes an ID3v2 tag of the title alone, where the stream type table has us write the
// APE tag's fields as ID3v2 (with the cover) and ID3v1 and remove it: the two sides then do unequal
// work. The row of ".aac" files says so too: TagLib reads no audio properties of them.
//
// --only runs one side, so that an instruction or system-call count (callgrind, strace -c) of the
// run holds only that side's saves; the ratio is then not printed. --keep leaves the saved copies
// (their folder is printed), so that a dump of them can be compared with one of the originals.
//
// The copies go into a temporary folder (or below DIR) and are removed at the end. Each round
// writes a new title into every file; the best round counts. Make a corpus with bench/make-corpus.
// A round that takes less than a tick of the clock that stamps file changes (4 ms on a kernel of
// 250 Hz: a few dozen small files) loads files that its last round changed within the present
// tick; the blocks that such a load read cannot be kept for the save (FileStream), which then reads
// them again. Measure one format with a hundred files or more.
//
// --grow: each round starts again from fresh copies and also writes a comment far larger than any
// padding, so that every save must grow the tag and move the media (give it a folder of a few
// large files, e.g. from quavero-savekill make). Such a save goes into a new file beside the old
// one; a third pass saves copies that have a second hard link, which keeps them on the in-place
// path that every growing save took before. Prints that pass too, the ratio beside / in place, and
// the peak memory of one save above the memory before it (the most of any file), measured in a
// first round of saves beside whose time is not counted. A last pass does the file system's own
// work of an atomic save beside, alone, on the same fresh copies: a new file beside each takes the
// room of the file our save made of it and gets the old bytes (within the kernel where it can, each
// step sent on to the disk at once, as ours are) and as many bytes from memory as the tag grew by,
// is flushed and renamed over the old one, and the folder is flushed; the old file is let go of on
// a thread of its own, as ours is. Every run prints the ratio
// of our saves beside to that reference, in all and per file suffix, with the peak memory of each
// suffix's saves beside (in a folder of several files, the first save takes the heap memory that
// the later ones find again: measure a suffix's memory in a folder of its own).
//
// A growing save of ours that moves the audio is flushed by itself, in both passes: the new file
// before its rename and the folder after it, or each step of the save in place. One that keeps every
// old byte where it is (a tag chunk or atom that grows at the file's end: WAVE, AIFF, MP4 with its
// media in front) flushes nothing, as a title save in place does: the journal makes a kill leave
// the old file or the new one, not a power cut. TagLib's save rewrites the file in place
// and flushes nothing, so that by default the TagLib pass returns with its bytes still in the page
// cache, and its time is not one of equal durability. --on-disk flushes each file that TagLib
// saved (fsync) before its time stops: the passes then compare the time until the new bytes are on
// the disk (TagLib's file in place needs no flush of its folder). The header line says which.
#include "coreutil/CoreUtilResources.h"
#include "coreutil/HeapPolicy.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/LeftoverLookBatch.h"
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
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <taglib/fileref.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <memory>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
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

// The folder artwork cache and the leftover looks of the running round: one batch of loads and
// one of saves, as the file collection has them.
FolderArtworkCache *currentBatchCache = nullptr;
LeftoverLookBatch *currentLeftoverLooks = nullptr;
// With --grow, the comment of every save, and the most memory one save took above its start.
QString growingComment;
const bool verboseRounds = qEnvironmentVariableIsSet("BENCH_ROUNDS");
qint64 peakSaveKiB = 0;
// With --grow, the most memory one save beside of each suffix took above its start.
QMap<QString, qint64> peakSaveKiBBySuffix;
// Whether the running saves of ours go beside (not kept in place by a second link).
bool savingBeside = false;
// Whether the running saves of ours measure their memory: only in a round of its own, whose time is
// not counted (reading the process's status takes as long as a small save).
bool measuringMemory = false;
// With --grow, the size each file had after our save beside of the round, by its index in the
// round: the reference writes a file of that size, as a save beside must.
QVector<qint64> sizesSavedBeside;
int currentFileIndex = 0;
bool flushEachSave = false;
bool peerReadsProperties = true;

// With --on-disk, waits until a file TagLib saved is on the disk, as our growing saves do by
// themselves.
bool flushed(const QString &path, bool saved)
{
#ifdef Q_OS_UNIX
    if (saved && flushEachSave) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && ::fsync(file.handle()) == 0;
    }
#endif
    return saved;
}

QString makeGrowingComment()
{
    QString text;
    for (int i = 0; text.size() < 60000; ++i)
        text += QStringLiteral("Line %1 of a comment that makes the tag grow. ").arg(i);
    return text;
}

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
        if (growingComment.isEmpty()) {
            file.saveTag_E(AudioTagType::All, currentLeftoverLooks);
            return true;
        }
        tag->setTagValues(TagItemType::Comment, {growingComment}, false);
        if (!measuringMemory) {
            file.saveTag_E(AudioTagType::All, currentLeftoverLooks);
            if (savingBeside && currentFileIndex < sizesSavedBeside.size())
                sizesSavedBeside[currentFileIndex] = QFileInfo(path).size();
            return true;
        }
        benchResetPeakMemory();
        const qint64 before = benchResidentMemoryKiB();
        file.saveTag_E(AudioTagType::All, currentLeftoverLooks);
        const qint64 taken = benchPeakMemoryKiB() - before;
        peakSaveKiB = std::max(peakSaveKiB, taken);
        if (savingBeside) {
            qint64 &ofSuffix = peakSaveKiBBySuffix[QFileInfo(path).suffix().toLower()];
            ofSuffix = std::max(ofSuffix, taken);
        }
    } catch (const Exception &) {
        return false;
    }
    return true;
}

// TagLib's file by its suffix. FileRef knows no ".aac", but its MPEG reader takes the ID3v2 and
// ID3v1 tags of an ADTS stream: that is the yardstick of those files. It reads the tags only, as
// with --peer-tags-only: its MPEG properties know no ADTS frames, and looking for MPEG ones walks
// the whole stream (milliseconds a file) to answer a length of zero.
TagLib::FileRef openWithTagLib(const QString &path, bool readProperties)
{
    const QByteArray name = QFile::encodeName(path);
    if (path.endsWith(QLatin1String(".aac"), Qt::CaseInsensitive))
        return TagLib::FileRef(new TagLib::MPEG::File(name.constData(), false));
    return TagLib::FileRef(name.constData(), readProperties, TagLib::AudioProperties::Average);
}

bool saveWithTagLib(const QString &path, const QString &title)
{
    TagLib::FileRef file = openWithTagLib(path, peerReadsProperties);
    if (file.isNull() || !file.tag())
        return false;
    file.tag()->setTitle(TagLib::String(title.toUtf8().constData(), TagLib::String::UTF8));
    if (!growingComment.isEmpty())
        file.tag()->setComment(TagLib::String(growingComment.toUtf8().constData(), TagLib::String::UTF8));
    return file.save();
}

// The old files the reference pass let go of, closed on threads of their own (joined once a round's
// time has stopped): freeing the blocks of a replaced file takes milliseconds, which our saves
// spend on a thread of their own too.
std::vector<std::thread> referenceClosers;

#ifdef Q_OS_UNIX
// Writes all of size bytes, or fails.
bool writeWhole(int descriptor, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size_t(size));
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}
#endif

// The file system's own work of an atomic save beside, and nothing else: a new file beside the old
// one takes its whole room and gets the old file's bytes (in steps of the size our saves use, each
// sent on to the disk at once), is flushed and renamed over the old one, and then the folder is
// flushed. With --grow the new file has the size our save gave it: the bytes the tag grew by are
// written from memory behind the old ones, as a save writes its new tag.
bool saveBesideByCopy(const QString &path, const QString &)
{
#ifdef Q_OS_UNIX
    constexpr qint64 stepSize = 4 * 1024 * 1024;
    static std::vector<char> buffer(static_cast<size_t>(stepSize));
    const QByteArray name = QFile::encodeName(path);
    const QByteArray temporary = name + ".bench-copy";
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int old = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (old < 0)
        return false;
    const int copy = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    bool ok = copy >= 0;
    // Its whole room first, as our saves take it.
    struct stat status {};
    ok = ok && ::fstat(old, &status) == 0;
    const qint64 newSize = std::max<qint64>(status.st_size, sizesSavedBeside.value(currentFileIndex));
    ok = ok && (newSize == 0 || ::posix_fallocate(copy, 0, newSize) == 0);
    // The kernel copies within the file system where it can (as our saves do), through the
    // buffer where it cannot.
    bool inKernel = true;
    while (ok && inKernel) {
        const off_t at = ::lseek(copy, 0, SEEK_CUR);
        const ssize_t copied = ::copy_file_range(old, nullptr, copy, nullptr, size_t(stepSize), 0);
        if (copied == 0)
            break;
#ifdef Q_OS_LINUX
        // Each step on its way to the disk at once, as ours are: the flush then waits for less.
        if (copied > 0)
            ::sync_file_range(copy, at, copied, SYNC_FILE_RANGE_WRITE);
#endif
        if (copied < 0) {
            const int error = errno;
            inKernel = false;
            ok = at == 0 && (error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL);
        }
    }
    while (ok && !inKernel) {
        const ssize_t read = ::read(old, buffer.data(), buffer.size());
        if (read <= 0) {
            ok = read == 0;
            break;
        }
        const off_t at = ::lseek(copy, 0, SEEK_CUR);
        ok = writeWhole(copy, buffer.data(), read);
#ifdef Q_OS_LINUX
        if (ok)
            ::sync_file_range(copy, at, read, SYNC_FILE_RANGE_WRITE);
#endif
    }
    for (qint64 at = status.st_size; ok && at < newSize;) {
        const qint64 count = std::min<qint64>(newSize - at, stepSize);
        const ssize_t written = ::pwrite(copy, buffer.data(), size_t(count), at);
        ok = written > 0;
#ifdef Q_OS_LINUX
        if (ok)
            ::sync_file_range(copy, at, written, SYNC_FILE_RANGE_WRITE);
#endif
        at += written;
    }
    ok = ok && ::fsync(copy) == 0;
    if (copy >= 0)
        ok = ::close(copy) == 0 && ok;
    ok = ok && ::rename(temporary.constData(), name.constData()) == 0;
    if (!ok && copy >= 0)
        ::unlink(temporary.constData());
    const int directory = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = ok && directory >= 0 && ::fsync(directory) == 0;
    if (directory >= 0)
        ::close(directory);
    referenceClosers.emplace_back([old] { ::close(old); });
    return ok;
#else
    Q_UNUSED(path)
    return false;
#endif
}

QString titleReadByTagLib(const QString &path)
{
    TagLib::FileRef file = openWithTagLib(path, false);
    if (file.isNull() || !file.tag())
        return QString();
    return QString::fromStdString(file.tag()->title().to8Bit(true));
}

// What TagLib leaves out of the work of a file suffix's saves, for its row of the table.
QString unequalWork(const QString &suffix)
{
    return suffix == QLatin1String("aac") && peerReadsProperties
               ? QStringLiteral("  (taglib: tags only, no audio properties)")
               : QString();
}

// The nanoseconds of each file suffix (lower case) in one round.
using SuffixTimes = QMap<QString, qint64>;

// The time of one round: save a new title into every file. With bySuffix, the time of each save
// also goes to its file's suffix.
qint64 runRound(const QStringList &paths, int round, const std::function<bool(const QString &, const QString &)> &save,
                int *failures, SuffixTimes *bySuffix = nullptr, bool flush = false)
{
    *failures = 0;
    QElapsedTimer timer;
    timer.start();
    qint64 last = 0;
    for (int i = 0; i < paths.size(); ++i) {
        currentFileIndex = i;
        const bool saved = save(paths.at(i), titleOf(round, i));
        if (!(flush ? flushed(paths.at(i), saved) : saved))
            ++*failures;
        if (bySuffix) {
            const qint64 now = timer.nsecsElapsed();
            (*bySuffix)[QFileInfo(paths.at(i)).suffix().toLower()] += now - last;
            last = now;
        }
    }
    return timer.nsecsElapsed();
}

// Keeps the best round of each suffix.
void keepBest(SuffixTimes &best, const SuffixTimes &round)
{
    for (auto it = round.cbegin(); it != round.cend(); ++it)
        best[it.key()] = best.contains(it.key()) ? std::min(best[it.key()], it.value()) : it.value();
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

// Fresh copies of the files below target (the old ones go first); with linked, each copy gets a
// second hard link in a folder beside, so that a save keeps to the file in place.
QStringList freshCopies(const QString &folder, const QStringList &paths, const QString &target, bool linked)
{
    QDir(target).removeRecursively();
    QDir(target + QStringLiteral("-links")).removeRecursively();
    const QStringList result = copyFiles(folder, paths, target);
    if (!linked)
        return result;
    QDir().mkpath(target + QStringLiteral("-links"));
    for (int i = 0; i < result.size(); ++i) {
        const QByteArray from = QFile::encodeName(result.at(i));
        const QByteArray to = QFile::encodeName(target + QStringLiteral("-links/") + QString::number(i));
#ifdef Q_OS_UNIX
        if (::link(from.constData(), to.constData()) == 0)
            continue;
#endif
        fprintf(stderr, "bench_tagsaving: cannot link %s\n", qPrintable(result.at(i)));
        return {};
    }
    return result;
}

// The smallest and the middle of the times.
QString minAndMedian(QList<double> times)
{
    std::sort(times.begin(), times.end());
    return times.isEmpty() ? QString()
                           : QStringLiteral("%1/%2").arg(times.first(), 0, 'f', 1).arg(times.at(times.size() / 2), 0, 'f', 1);
}

// The ratio of two times, or 0 without the second.
double ratioOf(double ours, double reference)
{
    return reference > 0 ? ours / reference : 0.0;
}

// --grow: every round on fresh copies, so that every save must grow the tag.
int runGrowing(const QString &folder, const QStringList &paths, const QString &work, int repeat, bool runQuavero,
               bool runTagLib)
{
    growingComment = makeGrowingComment();
    printf("%d files in %s, %d rounds, every save grows the tag; ours that move the audio flush themselves "
           "(beside: the file before its rename, the folder after; in place: each step), ours that grow at the "
           "end flush nothing, %s; the file system's own atomic save beside of a file of the same new size "
           "(copy, the bytes the tag grew by, flushes, rename) as the reference; memory in a round of its own\n",
           int(paths.size()), qPrintable(folder), repeat,
           flushEachSave ? "TagLib's flushed after each save (fsync): equal durability"
                         : "TagLib's not flushed (unequal durability: --on-disk flushes them)");
    enum Pass { Beside, InPlace, Peer, Reference, PassCount };
    const char *names[] = {"quavero beside", "quavero in place", flushEachSave ? "taglib flushed" : "taglib",
                           "file system beside"};
    QList<double> times[PassCount];
    int failures[PassCount] = {};
    // Each suffix's time per file in every round, of our saves beside and of the reference.
    QMap<QString, QList<double>> suffixTimes[PassCount];
    QMap<QString, int> counts;
    for (const QString &path : paths)
        ++counts[QFileInfo(path).suffix().toLower()];
    sizesSavedBeside = QVector<qint64>(paths.size(), 0);
    // One round of our saves beside that measures their memory (the first save takes the heap memory
    // that the later ones find again), then the timed rounds.
    for (int round = -1; round < repeat; ++round) {
        measuringMemory = round < 0;
        if (measuringMemory && !runQuavero)
            break;
        for (int pass = Beside; pass < PassCount; ++pass) {
            if (measuringMemory && pass != Beside)
                continue;
            if ((pass == Peer && !runTagLib) || ((pass == Beside || pass == InPlace) && !runQuavero))
                continue;
            // A hard-linked file cannot be renamed over without splitting its names: saved in place.
            const QStringList files = freshCopies(folder, paths, work + QStringLiteral("/pass%1").arg(pass), pass == InPlace);
            if (files.size() != paths.size())
                return 1;
#ifdef Q_OS_UNIX
            ::sync();
#endif
            int failed = 0;
            FolderArtworkCache cache;
            LeftoverLookBatch leftoverLooks;
            currentBatchCache = &cache;
            currentLeftoverLooks = &leftoverLooks;
            SuffixTimes bySuffix;
            savingBeside = pass == Beside;
            const std::function<bool(const QString &, const QString &)> save =
                pass == Peer ? saveWithTagLib : pass == Reference ? saveBesideByCopy : saveWithQuavero;
            const qint64 elapsed = runRound(files, round, save, &failed, &bySuffix, pass == Peer && flushEachSave);
            for (std::thread &closer : referenceClosers)
                closer.join();
            referenceClosers.clear();
            currentBatchCache = nullptr;
            currentLeftoverLooks = nullptr;
            failures[pass] += failed;
            if (measuringMemory)
                continue;
            times[pass] << elapsed / 1000.0 / paths.size();
            for (auto it = bySuffix.cbegin(); it != bySuffix.cend(); ++it)
                suffixTimes[pass][it.key()] << it.value() / 1000.0 / counts.value(it.key());
            if (verboseRounds)
                printf("round %d %s %.1f\n", round, names[pass], times[pass].last());
        }
    }
    printf("%18s %16s %8s\n", "pass", "us/f min/median", "failed");
    for (int pass = Beside; pass < PassCount; ++pass)
        if (!times[pass].isEmpty())
            printf("%18s %16s %8d\n", names[pass], qPrintable(minAndMedian(times[pass])), failures[pass]);
    if (!runQuavero)
        return 0;
    for (const int pass : {Beside, InPlace, Reference})
        std::sort(times[pass].begin(), times[pass].end());
    printf("beside / in place: min %.2f, median %.2f; peak memory of one save %lld KiB above its start\n",
           times[Beside].first() / times[InPlace].first(),
           times[Beside].at(repeat / 2) / times[InPlace].at(repeat / 2), peakSaveKiB);
    printf("beside / file system beside: min %.2f, median %.2f\n",
           ratioOf(times[Beside].first(), times[Reference].first()),
           ratioOf(times[Beside].at(repeat / 2), times[Reference].at(repeat / 2)));
    // Per suffix: the best and the middle round of each, and the peak memory of its saves.
    printf("%8s %6s %22s %22s %16s %10s\n", "suffix", "files", "beside us/f min/med", "file system min/med",
           "ratio min/med", "beside KiB");
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        QList<double> ours = suffixTimes[Beside].value(it.key());
        QList<double> reference = suffixTimes[Reference].value(it.key());
        std::sort(ours.begin(), ours.end());
        std::sort(reference.begin(), reference.end());
        if (ours.isEmpty() || reference.isEmpty())
            continue;
        printf("%8s %6d %22s %22s %7.2f/%-8.2f %10lld\n", qPrintable(it.key()), it.value(),
               qPrintable(minAndMedian(ours)), qPrintable(minAndMedian(reference)),
               ratioOf(ours.first(), reference.first()),
               ratioOf(ours.at(ours.size() / 2), reference.at(reference.size() / 2)),
               peakSaveKiBBySuffix.value(it.key()));
    }
    return 0;
}

int usage()
{
    fprintf(stderr,
            "usage: bench_tagsaving FOLDER [--repeat 3] [--work DIR] [--only quavero|taglib] [--keep] [--peer-tags-only]\n"
            "                       [--grow [--on-disk]]\n");
    return 2;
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

    const QStringList arguments = application.arguments().mid(1);
    int repeat = 3;
    QString folder;
    QString work;
    QString only;
    bool keep = false;
    bool grow = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--repeat") && i + 1 < arguments.size())
            repeat = std::max(1, arguments.at(++i).toInt());
        else if (argument == QLatin1String("--work") && i + 1 < arguments.size())
            work = arguments.at(++i);
        else if (argument == QLatin1String("--keep"))
            keep = true;
        else if (argument == QLatin1String("--grow"))
            grow = true;
        else if (argument == QLatin1String("--peer-tags-only"))
            peerReadsProperties = false;
        else if (argument == QLatin1String("--on-disk"))
            flushEachSave = true;
        else if (argument == QLatin1String("--only") && i + 1 < arguments.size())
            only = arguments.at(++i);
        else if (folder.isEmpty() && !argument.startsWith(QLatin1String("--")))
            folder = argument;
        else
            return usage();
    }
    if (folder.isEmpty() || (flushEachSave && !grow) || !(only.isEmpty() || only == QLatin1String("quavero") || only == QLatin1String("taglib")))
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
    if (grow)
        return runGrowing(folder, paths, copies.path(), repeat, runQuavero, runTagLib);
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
    SuffixTimes ourSuffixes;
    SuffixTimes peerSuffixes;
    for (int round = 0; round < repeat; ++round) {
        qint64 ourTime = 0;
        SuffixTimes ourRound;
        SuffixTimes peerRound;
        if (runQuavero) {
            FolderArtworkCache cache;
            LeftoverLookBatch leftoverLooks;
            currentBatchCache = &cache;
            currentLeftoverLooks = &leftoverLooks;
            ourTime = runRound(ours, round, saveWithQuavero, &quavero.failures, &ourRound);
            currentBatchCache = nullptr;
            currentLeftoverLooks = nullptr;
        }
        const qint64 peerTime = runTagLib ? runRound(peers, round, saveWithTagLib, &taglib.failures, &peerRound) : 0;
        keepBest(ourSuffixes, ourRound);
        keepBest(peerSuffixes, peerRound);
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
    // A mixed folder: which formats the total hides (each suffix's best round).
    QMap<QString, int> counts;
    for (const QString &path : paths)
        ++counts[QFileInfo(path).suffix().toLower()];
    if (counts.size() > 1) {
        printf("%8s %6s %14s %14s %8s\n", "suffix", "files", "quavero us/f", "taglib us/f", "ratio");
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            const double ourMicroseconds = ourSuffixes.value(it.key()) / 1000.0 / it.value();
            const double peerMicroseconds = peerSuffixes.value(it.key()) / 1000.0 / it.value();
            printf("%8s %6d %14.1f %14.1f %8.2f%s\n", qPrintable(it.key()), it.value(), ourMicroseconds,
                   peerMicroseconds, peerMicroseconds > 0 ? ourMicroseconds / peerMicroseconds : 0.0,
                   qPrintable(unequalWork(it.key())));
        }
    }
    return 0;
}
