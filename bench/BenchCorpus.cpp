/*
 * Collects the audio files below a folder, and separately reads and resets the process's memory
 * figures through Linux's /proc.
 */
#include "BenchCorpus.h"

#include "tagutil/AudioFile.h"

#include <QDir>
#include <QFile>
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
        // Lower-casing lets "Song.MP3" match the extension "mp3".
        if (suffixes.contains(QFileInfo(path).suffix().toLower()))
            paths << path;
    }
    // Sorting comes before the cut because directory order is unspecified; a limit then picks the
    // same files each time.
    paths.sort();
    if (limit > 0 && paths.size() > limit)
        paths = paths.mid(0, limit);
    return paths;
}

bool benchResetPeakMemory()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

namespace {

// A field of /proc/self/status in KiB ("VmHWM", "VmRSS").
qint64 benchStatusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    // A line such as "VmRSS:    5120 kB" loses its prefix, is trimmed to "5120 kB" and split at
    // the space, giving 5120.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
    return -1;
}

} // namespace

qint64 benchPeakMemoryKiB()
{
    return benchStatusKiB("VmHWM");
}

qint64 benchResidentMemoryKiB()
{
    return benchStatusKiB("VmRSS");
}
