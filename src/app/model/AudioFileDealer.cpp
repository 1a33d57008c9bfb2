#include "app/model/AudioFileDealer.h"

#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/IoStream.h"
#include "tagutil/AudioFile.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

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

    DealerKeys dealerKeys;
    QSet<QString> keys;
    for (const AudioFile *file : loadedFiles)
        keys.insert(dealerKeys.key(file->stream()->name()));
    QStringList result;
    for (const QString &path : qAsConst(candidates)) {
        const QString key = dealerKeys.key(path);
        if (keys.contains(key))
            continue;
        keys.insert(key);
        result.append(path);
    }
    return result;
}
