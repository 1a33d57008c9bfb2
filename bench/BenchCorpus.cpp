#include "BenchCorpus.h"

#include "tagutil/AudioFile.h"

#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <fstream>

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

void benchResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

qint64 benchPeakMemoryKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}
