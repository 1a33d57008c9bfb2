// Fingerprinting through the external program: the real program over real tones, what its output
// means (a table of outputs and exit codes), how files are dealt to processes, and programs that
// fail, crash, hang, flood their output or are missing, each a small script first on PATH. A cancel
// reaches the running programs.
#include "support/Fixtures.h"
#include "support/TestCatalogue.h"
#include "support/TestMain.h"

#include "app/identification/IdAudioFile.h"
#include "app/identification/IdFingerprinter.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/FileStream.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "tagutil/AudioFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace IdFingerprinterTests {

namespace {

// Every text the scripts print goes through a file beside them, so any bytes can be tested.
constexpr char fingerprintScript[] = "#!/bin/sh\ncat \"$(dirname \"$0\")/output\"\nexit %1\n";

int testThreadCount8()
{
    return 8;
}
int testThreadCount2()
{
    return 2;
}
int testThreadCount0()
{
    return 0;
}
int testThreadCountUnknown()
{
    return -1;
}

} // namespace

using ThreadCount = int (*)();
} // namespace IdFingerprinterTests
Q_DECLARE_METATYPE(IdFingerprinterTests::ThreadCount)
namespace IdFingerprinterTests {

class TestIdFingerprinter : public QObject
{
    Q_OBJECT

    QByteArray _path;
    QTemporaryDir _dir;
    QObject *_owner = nullptr;

    QString binDir() const { return _dir.filePath(QStringLiteral("bin")); }

    // Puts a script named like the program first on PATH (the test program's own folder has none).
    void installScript(const QByteArray &body)
    {
        QDir().mkpath(binDir());
        QFile file(QDir(binDir()).filePath(IdFingerprinter::fingerprintProgram));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(body);
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", QFile::encodeName(binDir()) + ':' + _path);
    }

    void writeOutput(const QByteArray &output)
    {
        QFile file(QDir(binDir()).filePath(QStringLiteral("output")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(output);
    }

    // Identification files over paths that need not exist (the scripts never read them).
    QList<IdAudioFile *> files(const QStringList &names)
    {
        QList<IdAudioFile *> result;
        for (const QString &name : names)
            result.append(new IdAudioFile(new AudioFile(new FileStream(_dir.filePath(name)), _owner), _owner));
        return result;
    }

    static QString name(const IdAudioFile *file) { return QFileInfo(file->audioFile()->stream()->name()).fileName(); }

    // The files named by the messages of the id, in log order.
    static QStringList loggedFiles(const BufferedLogger &logger, unsigned int id)
    {
        QStringList names;
        for (const LogEvent &event : logger.events()) {
            if (event.id() == id)
                names.append(QFileInfo(event.arguments().value(0).toString()).fileName());
        }
        return names;
    }

    static QStringList errorDetails(const BufferedLogger &logger)
    {
        QStringList details;
        for (const LogEvent &event : logger.events()) {
            if (event.id() == 0xfabdf752_msg)
                details.append(event.arguments().value(1).toString());
        }
        return details;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        _path = qgetenv("PATH");
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
        QVERIFY(!QFile::exists(IdFingerprinter::fingerprintProgramPath()));
    }

    void init() { _owner = new QObject; }

    void cleanup()
    {
        delete _owner;
        qputenv("PATH", _path);
        IdFingerprinter::idealThreadCount = &QThread::idealThreadCount;
        IdFingerprinter::timeLimitSeconds = 60;
        IdFingerprinter::outputLimitBytes = 1024 * 1024;
        QDir(binDir()).removeRecursively();
    }

    // The real program over the tones: whole seconds, a fingerprint per file, and the 2 s tone
    // that it cannot fingerprint, which is too short, not damaged.
    void realProgram()
    {
        if (QStandardPaths::findExecutable(IdFingerprinter::fingerprintProgram).isEmpty())
            QSKIP("The fingerprint program is not installed (scripts/setup installs it).");
        const QStringList names = {
            QStringLiteral("fingerprint/album-a/01 - tone.mp3"), QStringLiteral("fingerprint/album-a/02 - tone.flac"),
            QStringLiteral("fingerprint/album-a/03 - tone.ogg"), QStringLiteral("fingerprint/album-b/01 - tone.mp3"),
            QStringLiteral("fingerprint/album-b/02 - tone.flac"),
            QStringLiteral("fingerprint/album-b/03 - short tone.ogg")};
        QList<IdAudioFile *> idFiles;
        for (int i = 0; i < names.size(); ++i) {
            const QString folder = _dir.filePath(QStringLiteral("real/%1").arg(i));
            QDir().mkpath(folder);
            const QString path = TestSupport::Fixtures::copy(names.at(i), folder);
            QVERIFY2(!path.isEmpty(), qPrintable(TestSupport::Fixtures::lastError()));
            idFiles.append(new IdAudioFile(new AudioFile(new FileStream(path), _owner), _owner));
        }
        BufferedLogger logger;
        LinearProgressObject progress;
        const IdFingerprinter::Results results = IdFingerprinter::fingerprint(idFiles, &progress);
        const QList<int> seconds = {3, 4, 5, 5, 3};
        for (int i = 0; i < seconds.size(); ++i) {
            QVERIFY2(results.contains(idFiles.at(i)), qPrintable(names.at(i)));
            QCOMPARE(results.value(idFiles.at(i)).first, seconds.at(i) * 1000);
            QVERIFY(results.value(idFiles.at(i)).second.size() > 8);
        }
        QVERIFY(!results.contains(idFiles.last()));
        QCOMPARE(errorDetails(logger),
                 QStringList{QStringLiteral("The audio file is too short or too quiet to be fingerprinted.")});
        QCOMPARE(loggedFiles(logger, 0xfabdf752_msg), QStringList{QStringLiteral("03 - short tone.ogg")});
        QCOMPARE(progress.state(), ProgressObject::Finished);
        QCOMPARE(progress.currentValue(), 6);
        QCOMPARE(progress.targetValue(), 6);
    }

    void outputParsing_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("duration"); // milliseconds; 0: the file fails
        QTest::addColumn<QString>("fingerprint");
        QTest::addColumn<QString>("details"); // of the failure

        const QString unknown = QStringLiteral("Unknown error");
        QTest::newRow("whole seconds") << QByteArray("DURATION=215\nFINGERPRINT=AQAAbc\n") << 0 << 215000
                                       << "AQAAbc" << QString();
        QTest::newRow("fraction") << QByteArray("DURATION=215.3\nFINGERPRINT=AQAAbc\n") << 0 << 0 << QString()
                                  << unknown;
        QTest::newRow("lower-case key") << QByteArray("duration=215\nFINGERPRINT=AQAAbc\n") << 0 << 0 << QString()
                                        << unknown;
        QTest::newRow("CR LF") << QByteArray("DURATION=215\r\nFINGERPRINT=AQAAbc\r\n") << 0 << 215000 << "AQAAbc"
                               << QString();
        QTest::newRow("CR alone") << QByteArray("DURATION=215\rFINGERPRINT=AQAAbc") << 0 << 215000 << "AQAAbc"
                                  << QString();
        QTest::newRow("repeated keys, the last counts")
            << QByteArray("DURATION=1\nFINGERPRINT=first\nDURATION=215\nFINGERPRINT=second\n") << 0 << 215000
            << "second" << QString();
        QTest::newRow("value with =, other lines ignored")
            << QByteArray("FILE=x.mp3\nnoise\nDURATION=7\nFINGERPRINT=ab=cd\n") << 0 << 7000 << "ab=cd" << QString();
        QTest::newRow("usable output, exit 3") << QByteArray("DURATION=215\nFINGERPRINT=AQAAbc\n") << 3 << 215000
                                               << "AQAAbc" << QString();
        QTest::newRow("exit 0 without fingerprint") << QByteArray("DURATION=215\n") << 0 << 0 << QString() << unknown;
        QTest::newRow("zero duration") << QByteArray("DURATION=0\nFINGERPRINT=AQAAbc\n") << 0 << 0 << QString()
                                       << unknown;
        QTest::newRow("duration beyond int milliseconds")
            << QByteArray("DURATION=3000000\nFINGERPRINT=AQAAbc\n") << 0 << 0 << QString() << unknown;
        QTest::newRow("nothing, exit 2") << QByteArray() << 2 << 0 << QString()
                                         << "The audio file is potentially corrupted. Exit code: 2";
        QTest::newRow("invalid UTF-8 dropped") << QByteArray("DURATION=9\nFINGERPRINT=A\xff\xfe" "B\n") << 0 << 9000
                                               << "AB" << QString();
    }

    void outputParsing()
    {
        QFETCH(QByteArray, output);
        QFETCH(int, exitCode);
        QFETCH(int, duration);
        QFETCH(QString, fingerprint);
        QFETCH(QString, details);
        installScript(QByteArray(fingerprintScript).replace("%1", QByteArray::number(exitCode)));
        writeOutput(output);
        const QList<IdAudioFile *> idFiles = files({QStringLiteral("song.mp3")});
        BufferedLogger logger;
        const IdFingerprinter::Results results = IdFingerprinter::fingerprint(idFiles, nullptr);
        if (duration == 0) {
            QVERIFY(results.isEmpty());
            QCOMPARE(errorDetails(logger), QStringList{details});
            QCOMPARE(loggedFiles(logger, 0xfabdf752_msg), QStringList{QStringLiteral("song.mp3")});
        } else {
            QCOMPARE(results.value(idFiles.first()), IdFingerprinter::Result(duration, fingerprint));
            QVERIFY(errorDetails(logger).isEmpty());
        }
    }

    void processes_data()
    {
        QTest::addColumn<ThreadCount>("threadCount");
        QTest::addColumn<int>("fileCount");
        QTest::addColumn<int>("processCount");

        QTest::newRow("more threads than files") << &testThreadCount8 << 3 << 3;
        QTest::newRow("fewer threads than files") << &testThreadCount2 << 5 << 2;
        QTest::newRow("count 0") << &testThreadCount0 << 3 << 1;
        QTest::newRow("count unknown") << &testThreadCountUnknown << 3 << 1;
        QTest::newRow("no files") << &testThreadCount8 << 0 << 0;
    }

    void processes()
    {
        QFETCH(ThreadCount, threadCount);
        QFETCH(int, fileCount);
        QFETCH(int, processCount);
        IdFingerprinter::idealThreadCount = threadCount;
        installScript(QByteArray(fingerprintScript).replace("%1", "0"));
        writeOutput("DURATION=3\nFINGERPRINT=AQAA\n");
        QStringList names;
        for (int i = 0; i < fileCount; ++i)
            names.append(QStringLiteral("%1.mp3").arg(i));
        const QList<IdAudioFile *> idFiles = files(names);

        BufferedLogger logger;
        LinearProgressObject progress;
        IdFingerprinter fingerprinter(idFiles, &progress);
        QCOMPARE(progress.targetValue(), fileCount);
        fingerprinter.setupProcesses();
        QCOMPARE(fingerprinter.findChildren<QProcess *>().size(), processCount);
        fingerprinter.waitForProcessesToFinish();
        QCOMPARE(fingerprinter.results().size(), fileCount);
        QCOMPARE(progress.state(), ProgressObject::Finished);
        // The first processCount files started are the last files, last first.
        QStringList started = loggedFiles(logger, 0x9d582fcd_msg);
        QCOMPARE(started.size(), fileCount);
        started = started.mid(0, processCount);
        QStringList expected;
        for (int i = fileCount - 1; i >= fileCount - processCount; --i)
            expected.append(names.at(i));
        QCOMPARE(started, expected);
    }

    // One process: a failing file, then a good one on the same process, which succeeds.
    void failureThenSuccess()
    {
        IdFingerprinter::idealThreadCount = &testThreadCount0;
        installScript("#!/bin/sh\ncase \"$1\" in *bad*) exit 2;; esac\necho DURATION=4\necho FINGERPRINT=AQAA\n");
        const QList<IdAudioFile *> idFiles = files({QStringLiteral("good.mp3"), QStringLiteral("bad.mp3")});
        BufferedLogger logger;
        const IdFingerprinter::Results results = IdFingerprinter::fingerprint(idFiles, nullptr);
        QCOMPARE(results.keys(), QList<IdAudioFile *>{idFiles.first()});
        QCOMPARE(loggedFiles(logger, 0x9d582fcd_msg), (QStringList{QStringLiteral("bad.mp3"), QStringLiteral("good.mp3")}));
        QCOMPARE(errorDetails(logger), QStringList{QStringLiteral("The audio file is potentially corrupted. Exit code: 2")});
    }

    // A program that crashes, hangs or floods fails its own file; the run goes on and ends.
    void failingPrograms_data()
    {
        QTest::addColumn<QByteArray>("behaviour"); // shell lines run for a file named "bad"
        QTest::addColumn<QString>("details");

        // A crash reports its signal as the exit code.
        QTest::newRow("crash") << QByteArray("kill -SEGV $$")
                               << QStringLiteral("The audio file is potentially corrupted. Exit code: 11");
        QTest::newRow("hang") << QByteArray("exec sleep 600")
                              << QStringLiteral("The fingerprint program didn't finish within 1 seconds.");
        QTest::newRow("10 MB of output") << QByteArray("exec head -c 10485760 /dev/zero")
                                         << QStringLiteral("The fingerprint program wrote more output than expected.");
        QTest::newRow("output that stops early, then hangs")
            << QByteArray("echo DURATION=4; echo FINGERPRINT=AQAA; exec sleep 600")
            << QStringLiteral("The fingerprint program didn't finish within 1 seconds.");
        // The program ends with 2 on a file too short to fingerprint as on one it cannot read;
        // its message tells them apart.
        const QString tooShort = QStringLiteral("The audio file is too short or too quiet to be fingerprinted.");
        QTest::newRow("empty fingerprint")
            << QByteArray("echo 'ERROR: Error decoding audio frame (End of file)' >&2; "
                          "echo 'ERROR: Empty fingerprint' >&2; exit 2")
            << tooShort;
        QTest::newRow("unreadable file") << QByteArray("echo 'ERROR: Could not open the input file' >&2; exit 2")
                                         << QStringLiteral("The audio file is potentially corrupted. Exit code: 2");
        // Only the start of the error output is kept.
        QTest::newRow("1 MB of error output before the message")
            << QByteArray("head -c 1048576 /dev/zero >&2; echo 'ERROR: Empty fingerprint' >&2; exit 2")
            << QStringLiteral("The audio file is potentially corrupted. Exit code: 2");
    }

    void failingPrograms()
    {
        QFETCH(QByteArray, behaviour);
        QFETCH(QString, details);
        IdFingerprinter::idealThreadCount = &testThreadCount2;
        IdFingerprinter::timeLimitSeconds = 1;
        installScript("#!/bin/sh\ncase \"$1\" in *bad*) " + behaviour
                      + ";; esac\necho DURATION=4\necho FINGERPRINT=AQAA\n");
        const QList<IdAudioFile *> idFiles =
            files({QStringLiteral("good1.mp3"), QStringLiteral("good2.mp3"), QStringLiteral("bad.mp3")});
        BufferedLogger logger;
        LinearProgressObject progress;
        const IdFingerprinter::Results results = IdFingerprinter::fingerprint(idFiles, &progress);
        QCOMPARE(results.keys().size(), 2);
        QVERIFY(!results.contains(idFiles.last()));
        QCOMPARE(errorDetails(logger), QStringList{details});
        QCOMPARE(loggedFiles(logger, 0xfabdf752_msg), QStringList{QStringLiteral("bad.mp3")});
        QCOMPARE(progress.state(), ProgressObject::Finished);
    }

    // A program that ended within its time limit has not timed out when its end is noticed only
    // after the limit (the event loop busy elsewhere, or the process not scheduled on a loaded
    // machine): its timer and its end are then handled in the same pass.
    void endNoticedAfterTheLimit()
    {
        IdFingerprinter::timeLimitSeconds = 1;
        installScript(QByteArray(fingerprintScript).replace("%1", "0"));
        writeOutput("DURATION=3\nFINGERPRINT=AQAA\n");
        BufferedLogger logger;
        // The inner call is queued behind the start of the program and keeps the loop busy past
        // the limit; the program has ended long before.
        QTimer::singleShot(0, [] { QTimer::singleShot(0, [] { QThread::msleep(1500); }); });
        const QList<IdAudioFile *> idFiles = files({QStringLiteral("a.mp3")});
        const IdFingerprinter::Results results = IdFingerprinter::fingerprint(idFiles, nullptr);
        QCOMPARE(errorDetails(logger), QStringList());
        QCOMPARE(results.keys(), idFiles);
    }

    // Output over the cap fails the file also when all of it arrives with the end of the program.
    void outputCapAtExit()
    {
        IdFingerprinter::outputLimitBytes = 10;
        installScript(QByteArray(fingerprintScript).replace("%1", "0"));
        writeOutput("DURATION=3\nFINGERPRINT=AQAA\n");
        BufferedLogger logger;
        QVERIFY(IdFingerprinter::fingerprint(files({QStringLiteral("a.mp3")}), nullptr).isEmpty());
        QCOMPARE(errorDetails(logger),
                 QStringList{QStringLiteral("The fingerprint program wrote more output than expected.")});
    }

    void missingProgram()
    {
        QDir().mkpath(binDir());
        qputenv("PATH", QFile::encodeName(binDir()));
        IdFingerprinter::idealThreadCount = &testThreadCount2;
        const QList<IdAudioFile *> idFiles =
            files({QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3")});
        BufferedLogger logger;
        LinearProgressObject progress;
        QVERIFY(IdFingerprinter::fingerprint(idFiles, &progress).isEmpty());
        QStringList logged = loggedFiles(logger, 0xfabdf752_msg);
        logged.sort();
        QCOMPARE(logged, (QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3")}));
        // The start failure, naming the program, not a stale exit code.
        const QString missing =
            QStringLiteral("The fingerprint program %1 is missing.").arg(IdFingerprinter::fingerprintProgramPath());
        QCOMPARE(errorDetails(logger), (QStringList{missing, missing, missing}));
        QCOMPARE(progress.currentValue(), 3);
    }

    // A cancel from another thread, while the second of three files runs on the one process: the
    // running program is killed, the third never starts, the first keeps its result.
    void cancelWhileRunning()
    {
        IdFingerprinter::idealThreadCount = &testThreadCount0;
        const QString marker = _dir.filePath(QStringLiteral("started"));
        installScript("#!/bin/sh\ncase \"$1\" in *slow*) touch '" + QFile::encodeName(marker)
                      + "'; exec sleep 600;; esac\necho DURATION=4\necho FINGERPRINT=AQAA\n");
        const QList<IdAudioFile *> idFiles =
            files({QStringLiteral("never.mp3"), QStringLiteral("slow.mp3"), QStringLiteral("first.mp3")});
        BufferedLogger logger;
        LinearProgressObject progress;
        IdFingerprinter::Results results;
        std::atomic<bool> returned{false};
        QThread *worker = QThread::create([&] {
            results = IdFingerprinter::fingerprint(idFiles, &progress);
            returned = true;
        });
        worker->start();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 30000);
        progress.cancel();
        QVERIFY(worker->wait(30000));
        delete worker;
        QVERIFY(returned);
        QCOMPARE(results.keys(), QList<IdAudioFile *>{idFiles.last()});
        QCOMPARE(loggedFiles(logger, 0x9d582fcd_msg), (QStringList{QStringLiteral("first.mp3"), QStringLiteral("slow.mp3")}));
        // Canceled is not failed.
        QVERIFY(errorDetails(logger).isEmpty());
        QCOMPARE(progress.state(), ProgressObject::Canceled);
    }

    void canceledBeforeStart()
    {
        installScript(QByteArray(fingerprintScript).replace("%1", "0"));
        writeOutput("DURATION=3\nFINGERPRINT=AQAA\n");
        const QList<IdAudioFile *> idFiles = files({QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
        BufferedLogger logger;
        LinearProgressObject progress;
        progress.cancel();
        QVERIFY(IdFingerprinter::fingerprint(idFiles, &progress).isEmpty());
        QVERIFY(loggedFiles(logger, 0x9d582fcd_msg).isEmpty());
    }
};

} // namespace IdFingerprinterTests

QUAVERO_TEST_GUILESS_MAIN(IdFingerprinterTests::TestIdFingerprinter)
#include "tst_idfingerprinter.moc"
