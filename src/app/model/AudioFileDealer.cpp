#include "app/model/AudioFileDealer.h"

#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/IoStream.h"
#include "tagutil/AudioFile.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>
#include <QVector>

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

namespace {

// fileKey for many paths: a file that is no link lies, under its own name, in the canonical path
// of its folder, and each folder is resolved once instead of once per file.
class DealerKeys
{
public:
    QString key(const QString &path)
    {
        const QString absolute = FileSystem::absolutePath(path);
        const QFileInfo info(absolute);
        const QString name = info.fileName();
        if (FileSystem::caseSensitivity() != Qt::CaseSensitive || info.isSymLink() || !info.exists()
            || name.isEmpty())
            return AudioFileDealer::fileKey(absolute);
        const QString folder = FileSystem::parentPath(absolute);
        auto canonical = _folders.constFind(folder);
        if (canonical == _folders.cend())
            canonical = _folders.insert(folder, AudioFileDealer::fileKey(folder));
        const QString &base = canonical.value();
        return base.endsWith(QLatin1Char('/')) ? base + name : base + QLatin1Char('/') + name;
    }

private:
    QHash<QString, QString> _folders;
};

// The paths of a folder go to the threads in runs: shorter runs deal the paths more evenly, longer
// ones keep more folders whole. A run holds an album's files (up to 32) whole, and at least a
// quarter of a thread's share of a large batch, but never more than a whole share.
constexpr int albumRun = 32;
constexpr int runsPerThread = 4;

// A hash whose every bit depends on every bit of the given one: the hash of a string changes
// little with its last character, and names that differ there ("album001", "album002") would keep
// their order.
uint mixedHash(uint hash)
{
    hash ^= hash >> 16;
    hash *= 0x85ebca6bU;
    hash ^= hash >> 13;
    hash *= 0xc2b2ae35U;
    hash ^= hash >> 16;
    return hash;
}

// The fewest paths worth a thread of their own: a key costs a few microseconds.
constexpr int pathsPerKeyThread = 256;

// The keys of the paths, position by position. Every file costs a question to the file system (is
// it a link?), which would hold the start of a large load for a noticeable time: the paths are cut
// into runs, in their given order so that a folder's files share a run, and the runs are worked
// out on threads of their own.
QVector<QString> keysOf(const QStringList &paths)
{
    QVector<QString> keys(paths.size());
    QString *const out = keys.data();
    const int runs = qBound(1, (int(paths.size()) + pathsPerKeyThread - 1) / pathsPerKeyThread,
                            qMax(1, QThread::idealThreadCount()));
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(runs));
    auto work = [&paths, out, runs, &failures](int run) {
        try {
            DealerKeys dealerKeys;
            const int end = int(qint64(paths.size()) * (run + 1) / runs);
            for (int i = int(qint64(paths.size()) * run / runs); i < end; ++i)
                out[i] = dealerKeys.key(paths.at(i));
        } catch (...) {
            failures[static_cast<std::size_t>(run)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(runs - 1));
    for (int run = 1; run < runs; ++run) {
        try {
            threads.emplace_back(work, run);
        } catch (const std::system_error &) {
            // No thread to be had: the run is worked out here.
            work(run);
        }
    }
    work(0);
    for (std::thread &thread : threads)
        thread.join();
    for (const std::exception_ptr &failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
    return keys;
}

} // namespace

int AudioFileDealer::threadCount(int itemCount, int idealThreadCount)
{
    return qMin(qMax(idealThreadCount, 1), qMax(itemCount, 0) / 20 + 1);
}

QList<QStringList> AudioFileDealer::dealPaths(const QStringList &paths, int idealThreadCount)
{
    if (paths.isEmpty())
        return {};
    const int k = threadCount(paths.size(), idealThreadCount);
    // The positions of each folder's paths, folders in the order of their first path. The paths
    // are those pathsToRead gives, cleaned and absolute: their folder is all before the last slash.
    QHash<QStringView, int> folderIndex;
    std::vector<QStringView> folderNames;
    std::vector<std::vector<int>> folders;
    for (int i = 0; i < paths.size(); ++i) {
        const QString &path = paths.at(i);
        const QStringView folder = QStringView(path).left(std::max(0, int(path.lastIndexOf(QLatin1Char('/')))));
        auto it = folderIndex.constFind(folder);
        if (it == folderIndex.constEnd()) {
            it = folderIndex.insert(folder, int(folders.size()));
            folderNames.push_back(folder);
            folders.emplace_back();
        }
        folders[std::size_t(it.value())].push_back(i);
    }
    const int n = int(paths.size());
    const int runLength = std::min((n + k - 1) / k, std::max(albumRun, (n + runsPerThread * k - 1) / (runsPerThread * k)));
    struct Run
    {
        uint order;
        int folder;
        int start;
        int length;
    };
    std::vector<Run> runs;
    for (std::size_t f = 0; f < folders.size(); ++f) {
        const int size = int(folders[f].size());
        for (int start = 0; start < size; start += runLength)
            runs.push_back({mixedHash(qHash(folderNames[f], uint(start))), int(f), start, std::min(runLength, size - start)});
    }
    // Dealt in an order of their own (by a hash of the folder's name) rather than in the paths':
    // folders that follow a pattern (albums of two kinds of files in turn) would otherwise go to
    // the threads in that pattern, and one thread get all the costly ones.
    std::sort(runs.begin(), runs.end(), [](const Run &a, const Run &b) {
        return std::tie(a.order, a.folder, a.start) < std::tie(b.order, b.folder, b.start);
    });
    std::vector<std::vector<const Run *>> dealt(static_cast<std::size_t>(k));
    std::vector<int> sizes(static_cast<std::size_t>(k), 0);
    for (const Run &run : runs) {
        // The first of the lists that hold the fewest paths.
        const auto target = std::size_t(std::min_element(sizes.cbegin(), sizes.cend()) - sizes.cbegin());
        dealt[target].push_back(&run);
        sizes[target] += run.length;
    }
    QList<QStringList> lists;
    for (std::size_t t = 0; t < dealt.size(); ++t) {
        // Each thread's runs in the order of their first paths.
        std::vector<const Run *> &mine = dealt[t];
        std::sort(mine.begin(), mine.end(), [&folders](const Run *a, const Run *b) {
            return folders[std::size_t(a->folder)][std::size_t(a->start)]
                   < folders[std::size_t(b->folder)][std::size_t(b->start)];
        });
        QStringList list;
        list.reserve(sizes[t]);
        for (const Run *run : mine)
            for (int i = run->start; i < run->start + run->length; ++i)
                list.append(paths.at(folders[std::size_t(run->folder)][std::size_t(i)]));
        lists.append(list);
    }
    return lists;
}

QList<QList<const AudioFile *>> AudioFileDealer::dealFiles(const QList<const AudioFile *> &files,
                                                             int idealThreadCount)
{
    QHash<QString, int> diskFiles;
    QList<int> diskFileOf;
    for (const AudioFile *file : files) {
        const QString key = fileKey(file->stream()->name());
        auto it = diskFiles.constFind(key);
        if (it == diskFiles.constEnd())
            it = diskFiles.insert(key, diskFiles.size());
        diskFileOf.append(it.value());
    }
    if (diskFiles.isEmpty())
        return {};
    const int k = threadCount(diskFiles.size(), idealThreadCount);
    QList<QList<const AudioFile *>> lists;
    for (int i = 0; i < k; ++i)
        lists.append(QList<const AudioFile *>());
    for (int i = 0; i < files.size(); ++i)
        lists[diskFileOf.at(i) % k].append(files.at(i));
    return lists;
}

QString AudioFileDealer::fileKey(const QString &path)
{
    const QString absolute = FileSystem::absolutePath(path);
    if (FileSystem::exists(absolute)) {
        try {
            return FileSystem::canonicalPath_E(absolute);
        } catch (const Exception &) {
            // Gone since the test above.
        }
    }
    return FileSystem::caseSensitivity() == Qt::CaseSensitive ? absolute : absolute.toLower();
}

QStringList AudioFileDealer::pathsToRead(const QStringList &paths, const QList<const AudioFile *> &loadedFiles)
{
    const Qt::CaseSensitivity sensitivity = FileSystem::caseSensitivity();
    auto folded = [sensitivity](const QString &text) {
        return sensitivity == Qt::CaseSensitive ? text : text.toLower();
    };
    QSet<QString> suffixes;
    for (const QString &suffix : AudioFile::supportedFileExtensions())
        suffixes.insert(folded(suffix));

    QStringList candidates;
    QSet<QString> seenPaths;
    for (const QString &path : paths) {
        const QString absolute = FileSystem::absolutePath(path);
        if (seenPaths.contains(absolute))
            continue;
        seenPaths.insert(absolute);
        const QString suffix = FileSystem::fileSuffix(absolute);
        if (!suffix.isEmpty() && suffixes.contains(folded(suffix)))
            candidates.append(absolute);
    }
    std::sort(candidates.begin(), candidates.end());

    QStringList loadedNames;
    loadedNames.reserve(loadedFiles.size());
    for (const AudioFile *file : loadedFiles)
        loadedNames.append(file->stream()->name());
    const QVector<QString> loadedKeys = keysOf(loadedNames);
    QSet<QString> keys(loadedKeys.cbegin(), loadedKeys.cend());
    const QVector<QString> candidateKeys = keysOf(candidates);
    QStringList result;
    for (int i = 0; i < candidates.size(); ++i) {
        const QString &key = candidateKeys.at(i);
        if (keys.contains(key))
            continue;
        keys.insert(key);
        result.append(candidates.at(i));
    }
    return result;
}
