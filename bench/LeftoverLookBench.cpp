// The reads of a folder after its first one, as the load of each of its files pays them
// (FileCommit::removeLeftoversOnChange looks at the file's folder and at the state folder): of a
// clean folder while the state folder is clean too (the baseline: what a read costs where no
// journal stays anywhere), and of folders whose journals stay because the folder their files lie
// in was renamed away, the journals beside the files or in the state folder. Prints microseconds
// per read (the mean over --reads reads), the first read that tries every journal, a read after
// the journals' folder changed (listed again, each journal looked at but not opened), and the ratio
// of a later read to the clean one.
//
//   bench_leftoverlook [--journals 5000] [--reads 2000] [--dir DIR]
//
// The folders go into a temporary folder (below DIR) with a home folder of their own, so that the
// state folder is one of the bench's. Their times are set ten seconds back, as those of folders
// that changed before the present tick of the clock, which a look takes as final; each time set is
// another, to the nanosecond, so that a folder changed and set back again shows the change.
#include "coreutil/EditStream.h"
#include "coreutil/Exception.h"
#include "coreutil/FileCommit.h"
#include "coreutil/FileStream.h"
#include "coreutil/SaveJournal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

#include <time.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Sets the folder's modification time ten seconds back, a nanosecond after any time set before:
// two settings within one second (or of one folder) never give one time, which would hide the
// change between them from a look that compares the times.
bool backdate(const QString &path)
{
    static qint64 last = 0;
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    last = std::max(last + 1, (qint64(now.tv_sec) - 10) * 1000000000 + now.tv_nsec);
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(last / 1000000000), long(last % 1000000000)}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Writes count files into folder and, for each, the journal of a save in place that changes a
// byte of it into journalFolder (beside the file for an empty one), left as a killed save leaves
// it.
bool makeJournals(const QString &folder, const QString &journalFolder, int count)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 0; i < count; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("song-%1.bin").arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(4096, 'a')) != 4096)
            return false;
        file.close();
        FileStream stream(path);
        stream.open_E(QIODevice::ReadWrite);
        EditStream edits(&stream);
        edits.seek_E(10);
        edits.replace_E(1, "b");
        SaveJournal journal;
        if (journal.create_E(journalFolder, path, edits, static_cast<QFile *>(stream.device())->handle(), false) != 0)
            return false;
    }
    return true;
}

// The processor time of this thread in nanoseconds: on a busy machine it tells the work a read
// does, where its wall time also holds the waits for a processor.
qint64 cpuNow()
{
    struct timespec now;
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Wall time and processor time of some work, in microseconds.
struct Spent
{
    double wall = 0;
    double cpu = 0;
};

template <typename Work>
Spent timed(int times, Work work)
{
    QElapsedTimer timer;
    timer.start();
    const qint64 cpu = cpuNow();
    for (int i = 0; i < times; ++i)
        work();
    return {double(timer.nsecsElapsed()) / 1000.0 / times, double(cpuNow() - cpu) / 1000.0 / times};
}

QTextStream &operator<<(QTextStream &stream, const Spent &spent)
{
    return stream << spent.wall << " us (processor " << spent.cpu << " us)";
}

// The mean time of a read of folder, over reads reads.
Spent readTime(const QString &folder, int reads)
{
    return timed(reads, [&folder] { FileCommit::removeLeftoversOnChange(folder); });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Reads of folders whose journals stay, against a clean folder."));
    parser.addHelpOption();
    const QCommandLineOption journalsOption(QStringLiteral("journals"), QStringLiteral("Journals that stay."),
                                            QStringLiteral("count"), QStringLiteral("5000"));
    const QCommandLineOption readsOption(QStringLiteral("reads"), QStringLiteral("Reads timed for a mean."),
                                         QStringLiteral("count"), QStringLiteral("2000"));
    const QCommandLineOption dirOption(QStringLiteral("dir"), QStringLiteral("Folder for the files."),
                                       QStringLiteral("folder"), QDir::tempPath());
    parser.addOptions({journalsOption, readsOption, dirOption});
    parser.process(app);
    const int count = parser.value(journalsOption).toInt();
    const int reads = parser.value(readsOption).toInt();
    QTemporaryDir dir(QDir(parser.value(dirOption)).filePath(QStringLiteral("leftoverlook-XXXXXX")));
    if (count <= 0 || reads <= 0 || !dir.isValid()) {
        out() << "bad count or folder\n";
        return 2;
    }
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    qputenv("HOME", QFile::encodeName(QDir(root).filePath(QStringLiteral("home"))));
    qunsetenv("XDG_DATA_HOME");
    if (!SaveJournal::makeStateFolder()) {
        out() << "no state folder\n";
        return 2;
    }
    const QString state = SaveJournal::stateFolder();
    const QString clean = QDir(root).filePath(QStringLiteral("clean"));
    QDir().mkpath(clean);

    // The baseline: a clean folder while the state folder holds no journal either, as a read
    // finds them where no save was ever killed.
    for (const QString &folder : {root, clean, state})
        backdate(folder);
    readTime(clean, 1);
    const Spent cleanRead = readTime(clean, reads);

    const QDir top(root);
    try {
        // The folders of the files renamed, so that the path each journal names is not there: the
        // journals beside the files go along, those in the state folder stay.
        if (!makeJournals(top.filePath(QStringLiteral("music")), QString(), count)
            || !QDir().rename(top.filePath(QStringLiteral("music")), top.filePath(QStringLiteral("beside")))
            || !makeJournals(top.filePath(QStringLiteral("other")), state, count)
            || !QDir().rename(top.filePath(QStringLiteral("other")), top.filePath(QStringLiteral("moved")))) {
            out() << "could not make the journals\n";
            return 1;
        }
    } catch (const Exception &exception) {
        out() << "could not make the journals: " << exception.message() << '\n';
        return 1;
    }
    const QString beside = QDir(root).filePath(QStringLiteral("beside"));
    for (const QString &folder : {root, beside, state})
        backdate(folder);

    out() << count << " journals that stay, " << reads << " reads timed\n";
    out() << "a clean folder, the state folder clean too (the baseline): " << cleanRead << " per read\n";
    // The clean folder again, now with the journals in the state folder: its first read tries them.
    const Spent stateFirst = readTime(clean, 1);
    const Spent stateRead = readTime(clean, reads);
    out() << "a clean folder, the state folder with the journals: first read " << stateFirst << ", later reads "
          << stateRead << " per read\n";

    const Spent besideFirst = readTime(beside, 1);
    const Spent besideRead = readTime(beside, reads);
    out() << "the journals beside their files: first read " << besideFirst << ", later reads " << besideRead
          << " per read\n";

    // The folder changed (a file made and removed by another program): listed again.
    QFile touched(QDir(beside).filePath(QStringLiteral("touched")));
    touched.open(QIODevice::WriteOnly);
    touched.remove();
    backdate(beside);
    out() << "the journals beside their files, a read after their folder changed: " << readTime(beside, 1) << '\n';

    out() << "ratio of a later read to the clean one (processor time): beside " << besideRead.cpu / cleanRead.cpu
          << ", state folder " << stateRead.cpu / cleanRead.cpu << "; wall time: beside "
          << besideRead.wall / cleanRead.wall << ", state folder " << stateRead.wall / cleanRead.wall << '\n';
    return 0;
}
