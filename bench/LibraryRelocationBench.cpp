// Measures moving a music library's root folder to a sibling folder (the entry-by-entry road):
// 5,000 small files in 50 album folders. In the same run the peer moves the same files one by one
// with `mv` from one shell script (folders made first with `mkdir -p`). Prints both times and the
// ratio.
//
//   bench_libraryrelocation [--files 5000]
#include "app/dialogs/LibraryRelocationThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// File i goes into folder i % 50, so 5,000 files give 100 per folder, and a run with fewer than 50
// files uses only the first few folders.
constexpr int benchFolderCount = 50;

// Returns the paths relative to root, in creation order, so that main can put both the old and the
// new root in front of them.
QStringList benchMakeTree(const QString &root, int files)
{
    QStringList paths;
    for (int i = 0; i < files; ++i) {
        // File 123 becomes "Album 23/123 Track.mp3"; the running number keeps every name unique.
        const QString relative = QStringLiteral("Album %1/%2 Track.mp3").arg(i % benchFolderCount).arg(i);
        // QFile creates no folders, so the folder must exist before the open; mkpath also succeeds
        // when it already does.
        QDir().mkpath(QDir(root).filePath(QStringLiteral("Album %1").arg(i % benchFolderCount)));
        QFile file(QDir(root).filePath(relative));
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(512, 'x'));
        paths << relative;
    }
    return paths;
}

QString benchQuoted(const QString &path)
{
    // A quote inside the path closes the quoted string, adds an escaped quote and opens it again:
    // it's becomes 'it'\''s'. replace() works in place, hence the copy.
    return QLatin1Char('\'') + QString(path).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int files = 5000;
    const QStringList arguments = QCoreApplication::arguments();
    const int at = arguments.indexOf(QStringLiteral("--files"));
    // Text that is no number converts to 0 and is raised to 1, so at least one file is moved.
    if (at > 0 && at + 1 < arguments.size())
        files = qMax(1, arguments.at(at + 1).toInt());
    QTemporaryDir dir;

    const QString ours = dir.filePath(QStringLiteral("ours"));
    benchMakeTree(ours + QStringLiteral("/Lib"), files);
    LibraryRelocationThread thread(ours + QStringLiteral("/Lib"), ours + QStringLiteral("/Sibling"), nullptr);
    QElapsedTimer timer;
    timer.start();
    thread.start();
    // The result may be read only once the thread has ended; the measured time includes starting
    // it.
    thread.wait();
    const double oursMs = timer.nsecsElapsed() / 1e6;
    if (!thread.isRelocated()) {
        std::fprintf(stderr, "bench_libraryrelocation: the relocation did not finish\n");
        return 1;
    }

    // The peer gets its own tree with the same names, built before its timer starts.
    const QString peer = dir.filePath(QStringLiteral("peer"));
    const QStringList paths = benchMakeTree(peer + QStringLiteral("/Lib"), files);
    QString script;
    for (int i = 0; i < benchFolderCount && i < files; ++i)
        script += QStringLiteral("mkdir -p %1\n").arg(benchQuoted(peer + QStringLiteral("/Sibling/Album %1").arg(i)));
    // One arg() call fills both markers in a single pass, so a "%2" within the first path would
    // stay untouched.
    for (const QString &path : paths)
        script += QStringLiteral("mv %1 %2\n")
                      .arg(benchQuoted(peer + QStringLiteral("/Lib/") + path),
                           benchQuoted(peer + QStringLiteral("/Sibling/") + path));
    QFile scriptFile(dir.filePath(QStringLiteral("move.sh")));
    if (!scriptFile.open(QIODevice::WriteOnly))
        return 1;
    scriptFile.write(script.toUtf8());
    // Closing flushes the buffered text, which sh must find complete on disk.
    scriptFile.close();
    timer.restart();
    // Blocks until the shell ends, so its start and the mkdir calls count in the peer's time. A
    // shell that can't be started gives a negative code.
    const int exitCode = QProcess::execute(QStringLiteral("sh"), {scriptFile.fileName()});
    const double peerMs = timer.nsecsElapsed() / 1e6;
    if (exitCode != 0)
        return 1;

    // A ratio below 1 means the thread was faster: 200 ms against 400 ms prints 0.500.
    std::printf("relocating %d files to a sibling folder: %.1f ms; mv one by one: %.1f ms; ratio %.3f\n", files,
                oursMs, peerMs, oursMs / peerMs);
    return 0;
}
