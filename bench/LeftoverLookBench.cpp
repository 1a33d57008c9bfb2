// The reads of a folder after its first one, as the load of each of its files pays them
// (FileCommit::removeLeftoversOnChange looks at the file's folder and at the state folder): of a
// clean folder while the state folder is clean too (the baseline: what a read costs where no
// journal stays anywhere), and of folders whose journals stay because the folder their files lie
// in was renamed away, the journals beside the files or in the state folder. Prints microseconds
// per read (the mean over --reads reads), the first read that tries every journal, a read after
// the journals' folder changed (listed again, each journal looked at but not opened), and the ratio
// of a later read to the clean one.
//
//   bench_leftoverlook [--journals 5000] [--reads 2000] [--old 5000] [--of-one-file 4000] [--dir DIR]
//
// Then the reads of one file (its folder looked at, the file opened, the journals that name it
// finished first): with --old journals of the second version beside it that name a path in a
// folder that is not there (its first read, a later one, against a clean file), and with
// --of-one-file journals of the present version in the state folder that all name it, the file
// renamed away (start-up, which finds each of them staying, and the first read by the new name,
// which finishes one and removes the others: their bytes do not fit the file then).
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
#include "coreutil/SaveRecovery.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtEndian>

#include <algorithm>

#include <zlib.h>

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

// Writes a file of size bytes of one letter: the audio file the journals name.
bool writeFilled(const QString &path, int size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(size, 'a')) == size;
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
        if (!writeFilled(path, 4096))
            return false;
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

template <typename T>
void append(QByteArray &bytes, T value)
{
    const T little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char *>(&little), int(sizeof little));
}

// Six letters of a journal's name for number i.
QByteArray lettersOf(int i)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name;
    for (int n = 0; n < 6; ++n, i /= 62)
        name += letters[i % 62];
    return name;
}

// Writes count journals of the second version beside the file at path, each a whole plan that
// writes one byte of it, naming the file's device and inode and a path in a folder that is not
// there.
bool makeOldJournals(const QString &path, int count)
{
    struct stat file;
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return false;
    const QFileInfo info(path);
    const QByteArray named = QFile::encodeName(info.path() + QStringLiteral("-gone/") + info.fileName());
    QByteArray bytes("QVJRNL02");
    append<quint64>(bytes, quint64(file.st_dev));
    append<quint64>(bytes, quint64(file.st_ino));
    append<qint64>(bytes, file.st_size);
    append<qint64>(bytes, file.st_size);
    append<quint32>(bytes, quint32(named.size()));
    append<quint32>(bytes, 3);
    append<qint64>(bytes, 1);
    append<qint64>(bytes, SaveJournal::stepSize);
    bytes += named;
    for (const auto &piece : {std::make_pair(0, 10), std::make_pair(1, 0), std::make_pair(0, 11)}) {
        append<quint32>(bytes, quint32(piece.first));
        append<qint64>(bytes, piece.first == 0 ? (piece.second == 10 ? 10 : file.st_size - 11) : 1);
        append<qint64>(bytes, piece.first == 0 ? (piece.second == 10 ? 0 : 11) : 0);
    }
    bytes += 'b';
    const auto crc = quint32(::crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
    bytes += "COMPLETE";
    append<quint32>(bytes, crc);
    const QString folder = QFileInfo(path).path();
    for (int i = 0; i < count; ++i) {
        QFile journal(QDir(folder).filePath(QLatin1Char('.') + QFileInfo(path).fileName()
                                            + QStringLiteral(".quavero-journal-") + QString::fromLatin1(lettersOf(i))));
        if (!journal.open(QIODevice::WriteOnly) || journal.write(bytes) != bytes.size()
            || !journal.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return false;
    }
    return true;
}

// Writes count journals of saves in place of the file at path into the state folder, each of its
// own two bytes at offset 10, left as a killed save leaves them.
bool makeJournalsOfOneFile(const QString &path, int count)
{
    FileStream stream(path);
    stream.open_E(QIODevice::ReadWrite);
    for (int i = 0; i < count; ++i) {
        EditStream edits(&stream);
        edits.seek_E(10);
        edits.replace_E(2, QByteArray(1, char(i & 0xff)) + char((i >> 8) & 0xff));
        SaveJournal journal;
        if (journal.create_E(SaveJournal::stateFolder(), path, edits, static_cast<QFile *>(stream.device())->handle(),
                             false)
            != 0)
            return false;
    }
    return true;
}

// A read of the file as a load takes it: its folder looked at, the file opened, the journals that
// stay and name it finished first.
void readFileAsLoad(const QString &path)
{
    FileCommit::removeLeftoversOnChange(QFileInfo(path).path());
    FileStream stream(path);
    stream.open_E(QIODevice::ReadOnly);
    FileCommit::finishStayingJournals(stream);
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
    const QCommandLineOption oldOption(QStringLiteral("old"),
                                       QStringLiteral("Journals of the second version beside one file."),
                                       QStringLiteral("count"), QStringLiteral("5000"));
    const QCommandLineOption oneFileOption(QStringLiteral("of-one-file"),
                                           QStringLiteral("Journals of the present version of one file."),
                                           QStringLiteral("count"), QStringLiteral("4000"));
    const QCommandLineOption dirOption(QStringLiteral("dir"), QStringLiteral("Folder for the files."),
                                       QStringLiteral("folder"), QDir::tempPath());
    parser.addOptions({journalsOption, readsOption, oldOption, oneFileOption, dirOption});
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

    // Reads of one file.
    const int old = parser.value(oldOption).toInt();
    const int ofOneFile = parser.value(oneFileOption).toInt();
    try {
        const QString cleanFile = QDir(clean).filePath(QStringLiteral("clean.bin"));
        if (!writeFilled(cleanFile, 4096))
            return 1;
        readFileAsLoad(cleanFile);
        const Spent cleanFileRead = timed(reads, [&] { readFileAsLoad(cleanFile); });
        out() << "a clean file: " << cleanFileRead << " per read\n";
        if (old > 0) {
            const QString folder = top.filePath(QStringLiteral("old"));
            const QString file = QDir(folder).filePath(QStringLiteral("song.bin"));
            QDir().mkpath(folder);
            if (!writeFilled(file, 4096))
                return 1;
            if (!makeOldJournals(file, old)) {
                out() << "could not make the old journals\n";
                return 1;
            }
            backdate(folder);
            const Spent first = timed(1, [&] { readFileAsLoad(file); });
            const Spent later = timed(reads, [&] { readFileAsLoad(file); });
            out() << old << " journals of the second version beside a file: first read " << first
                  << ", later reads " << later << " per read; ratio " << later.wall / cleanFileRead.wall
                  << " (wall)\n";
        }
        if (ofOneFile > 0) {
            const QString folder = top.filePath(QStringLiteral("one"));
            const QString file = QDir(folder).filePath(QStringLiteral("song.bin"));
            QDir().mkpath(folder);
            if (!writeFilled(file, 9000))
                return 1;
            if (!makeJournalsOfOneFile(file, ofOneFile)) {
                out() << "could not make the journals of one file\n";
                return 1;
            }
            const QString renamed = QDir(folder).filePath(QStringLiteral("renamed.bin"));
            QFile::rename(file, renamed);
            backdate(folder);
            const Spent startUp = timed(1, [] { SaveRecovery::finishStateFolder(); });
            const Spent first = timed(1, [&] { readFileAsLoad(renamed); });
            out() << ofOneFile << " journals of one file, renamed: start-up " << startUp
                  << ", first read by the new name " << first << '\n';
        }
    } catch (const Exception &exception) {
        out() << "failed: " << exception.message() << '\n';
        return 1;
    }
    return 0;
}
