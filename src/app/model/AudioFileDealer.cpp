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
    QList<QStringList> lists;
    const int k = threadCount(paths.size(), idealThreadCount);
    for (int i = 0; i < k; ++i)
        lists.append(QStringList());
    for (int i = 0; i < paths.size(); ++i)
        lists[i % k].append(paths.at(i));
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
