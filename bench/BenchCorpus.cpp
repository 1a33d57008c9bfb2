#include "BenchCorpus.h"

#include "tagutil/AudioFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

QStringList benchCorpusAudioFiles(const QString &folder, int limit)
{
    QSet<QString> suffixes;
    for (const QString &suffix : AudioFile::supportedFileExtensions())
        suffixes.insert(suffix);
    QStringList paths;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (suffixes.contains(QFileInfo(path).suffix().toLower()))
            paths << path;
    }
    paths.sort();
    if (limit > 0 && paths.size() > limit)
        paths = paths.mid(0, limit);
    return paths;
}
