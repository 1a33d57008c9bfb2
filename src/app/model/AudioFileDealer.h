#pragma once

#include <QList>
#include <QStringList>

class AudioFile;

// How the loading and saving of audio files is spread over worker threads, and which paths a load
// reads. One disk file is known by its canonical path, so that a link or another spelling of a
// loaded file does not load it twice, and no two writers ever edit one disk file at once.
class AudioFileDealer
{
public:
    AudioFileDealer() = delete;

    // The number of threads for n items: min(max(idealThreadCount, 1), n / 20 + 1); one thread
    // serves up to 19 items and every further one needs 20 more. The callers pass
    // QThread::idealThreadCount().
    static int threadCount(int itemCount, int idealThreadCount);

    // The paths dealt to threadCount lists by folder, so that each folder is read by one thread,
    // which looks at it once, instead of by every thread at once: the paths of a folder (in their
    // order) are cut into runs of at most min(ceil(n / k), max(32, ceil(n / 4k))) paths, and each
    // run goes whole to the first of the lists that hold the fewest paths so far, the runs taken
    // in an order of a hash of their folder's name. Each list holds its runs in the order of their
    // first paths. No lists for no paths.
    static QList<QStringList> dealPaths(const QStringList &paths, int idealThreadCount);

    // The files dealt to writers in the given order. Every file object of one disk file (an older
    // object brought back by an undo, a file given twice) goes to the same writer, in the given
    // order, so that they are saved one after another: disk file j (in order of first appearance)
    // goes to list j mod k, with k the thread count for the number of disk files.
    static QList<QList<const AudioFile *>> dealFiles(const QList<const AudioFile *> &files, int idealThreadCount);

    // The key by which two paths name one disk file: the canonical path (links resolved); for a
    // path that does not exist, the cleaned absolute path (lower case on a case-insensitive file
    // system). Logs nothing.
    static QString fileKey(const QString &path);

    // The paths a load reads, sorted by plain string order: each given path cleaned and made
    // absolute (the form the files are opened under), only those with a supported suffix (under
    // the file system's case sensitivity), one per disk file (the first in sorted order), and none
    // of a disk file that one of the loaded files already names.
    static QStringList pathsToRead(const QStringList &paths, const QList<const AudioFile *> &loadedFiles);
};
