// Fingerprinting 64 audio files through the external program, against the same program run over
// the same files by "xargs -P <processor threads>". Both run every file once; the figure is the
// wall time of each and their ratio (ours / xargs), which shows what dealing files to processes
// from one event loop costs.
//
//   bench_fingerprint [FOLDER]
//
// Without a folder the files are 64 copies of a 30 s tone that ffmpeg makes; with one, its first
// 64 audio files (bench/make-corpus makes a corpus).
#include "BenchIdentification.h"

#include "BenchCorpus.h"
#include "app/identification/IdAudioFile.h"
#include "app/identification/IdFingerprinter.h"
#include "coreutil/FileStream.h"
#include "tagutil/AudioFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

constexpr int fingerprintBenchFileCount = 64;

bool fingerprintBenchRun(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    // Only the time counts; the program's notes on the files are left out, as ours leaves them.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return false;
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    benchRegisterAppResources();
    if (QStandardPaths::findExecutable(IdFingerprinter::fingerprintProgram).isEmpty()) {
        std::fprintf(stderr, "bench_fingerprint: fpcalc is missing (scripts/setup installs it)\n");
        return 1;
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    QStringList paths;
    if (argc > 1) {
        paths = benchCorpusAudioFiles(QString::fromLocal8Bit(argv[1]), fingerprintBenchFileCount);
    } else {
        const QString tone = dir.filePath(QStringLiteral("tone.mp3"));
        if (!fingerprintBenchRun(QStringLiteral("ffmpeg"),
                                 {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                  QStringLiteral("aevalsrc=0.4*sin(2*PI*(440+220*sin(2*PI*t))*t):s=44100:d=30"),
                                  QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), tone})
            || !QFile::exists(tone)) {
            std::fprintf(stderr, "bench_fingerprint: ffmpeg could not make the tone\n");
            return 1;
        }
        for (int i = 0; i < fingerprintBenchFileCount; ++i) {
            const QString copy = dir.filePath(QStringLiteral("tone-%1.mp3").arg(i, 2, 10, QLatin1Char('0')));
            QFile::copy(tone, copy);
            paths.append(copy);
        }
    }
    if (paths.size() < fingerprintBenchFileCount) {
        std::fprintf(stderr, "bench_fingerprint: %d audio files found, %d needed\n", int(paths.size()),
                     fingerprintBenchFileCount);
        return 1;
    }

    QObject owner;
    QList<IdAudioFile *> files;
    for (const QString &path : qAsConst(paths))
        files.append(new IdAudioFile(new AudioFile(new FileStream(path), &owner), &owner));

    // The peer first, so that both find the files in the page cache.
    QByteArray list;
    for (const QString &path : qAsConst(paths))
        list += QFile::encodeName(path) + '\0';
    const QString threads = QString::number(QThread::idealThreadCount());
    QElapsedTimer timer;
    timer.start();
    if (!fingerprintBenchRun(QStringLiteral("xargs"),
                             {QStringLiteral("-0"), QStringLiteral("-P"), threads, QStringLiteral("-n"),
                              QStringLiteral("1"), IdFingerprinter::fingerprintProgram},
                             list))
        return 1;
    const qint64 peerMs = timer.elapsed();

    timer.restart();
    const IdFingerprinter::Results results = IdFingerprinter::fingerprint(files, nullptr);
    const qint64 ourMs = timer.elapsed();

    std::printf("fingerprint: %d files, %s processes\n", int(files.size()), qPrintable(threads));
    std::printf("fingerprint: ours %lld ms (%d fingerprinted), xargs -P %s fpcalc %lld ms, ratio %.2f\n",
                static_cast<long long>(ourMs), int(results.size()), qPrintable(threads),
                static_cast<long long>(peerMs), peerMs > 0 ? double(ourMs) / double(peerMs) : 0.0);
    return results.size() == files.size() ? 0 : 2;
}
