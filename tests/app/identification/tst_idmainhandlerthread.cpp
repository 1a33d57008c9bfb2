// The identification thread: its progress text with the estimate of the time left (a table of file
// counts, progress and elapsed time), and what a run leaves behind against the metadata service
// stand-in: a result after success and after a cancel, none while it runs and none after a failure,
// which is logged.
#include "support/LookupService.h"
#include "support/AppTestMain.h"

#include "support/Fixtures.h"
#include "support/TestCatalogue.h"

#include "app/identification/IdFingerprinter.h"
#include "app/identification/IdMainHandlerThread.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/ImageHandler.h"
#include "app/model/ModelDataType.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/serverapi/ServerApiCall.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/FileStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "metadataservice/MetadataService.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemType.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <signal.h>

#include <cerrno>

namespace IdMainHandlerThreadTests {

using metadataservice::MetadataService;
using TestSupport::Fixtures;

namespace {

// Stands for the fingerprint program and waits until it is killed; each start leaves a line.
constexpr char idThreadSlowScript[] = "#!/bin/sh\necho $$ >>\"$(dirname \"$0\")/started\"\nexec sleep 60\n";

} // namespace

class TestIdMainHandlerThread : public QObject
{
    Q_OBJECT

    MetadataService _service;
    QTemporaryDir _dir;
    QByteArray _path;
    QString _apiUrl;
    QObject *_owner = nullptr;

    QString binDir() const { return _dir.filePath(QStringLiteral("bin")); }

    // The three tones of a fixture folder, read, in a selection of their title cells.
    AudioFileSelection toneSelection()
    {
        const QString folder = _dir.filePath(QStringLiteral("tones"));
        QDir().mkpath(folder);
        AudioFileSelection selection;
        for (const char *name : {"01 - tone.mp3", "02 - tone.flac", "03 - tone.ogg"}) {
            const QString path = Fixtures::copy(QStringLiteral("fingerprint/album-a/") + QLatin1String(name), folder);
            if (path.isEmpty()) {
                QTest::qFail(qPrintable(Fixtures::lastError()), __FILE__, __LINE__);
                return selection;
            }
            auto *file = new AudioFile(new FileStream(path), _owner);
            file->readTag_E(AudioTagType::All, true);
            selection.unite(file, ModelDataType(TagItemType::Title));
        }
        return selection;
    }

    void installSlowProgram()
    {
        QDir().mkpath(binDir());
        QFile file(QDir(binDir()).filePath(IdFingerprinter::fingerprintProgram));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(idThreadSlowScript);
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", QFile::encodeName(binDir()) + ':' + _path);
    }

private slots:
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/coreutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
        QVERIFY(_dir.isValid());
        _path = qgetenv("PATH");
        QString error;
        QVERIFY2(TestSupport::startLookupService(_service, &error), qPrintable(error));
        _apiUrl = _service.apiUrl();
    }

    void init()
    {
        _owner = new QObject;
        ServerApiCall::testApiUrl = _apiUrl;
        Settings::setBoolValue(ImageHandler::downloadArtworkSetting, false);
    }

    void cleanup()
    {
        delete _owner;
        _owner = nullptr;
        qputenv("PATH", _path);
        QDir(binDir()).removeRecursively();
    }

    void progressText_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<double>("progress");
        QTest::addColumn<qint64>("elapsedMs"); // negative: not started
        QTest::addColumn<bool>("artwork");
        QTest::addColumn<QString>("estimate");
        const QString fewSeconds = QStringLiteral("Estimated time left is a few seconds.");
        QTest::newRow("120 files") << 120 << 0.0 << qint64(-1) << false << fewSeconds;
        QTest::newRow("1,000 files") << 1000 << 0.0 << qint64(-1) << false
                                     << QStringLiteral("Estimated time left is between 2 minutes and 4 minutes.");
        QTest::newRow("1,000 files with covers") << 1000 << 0.0 << qint64(-1) << true
                                                 << QStringLiteral("Estimated time left is between 4 minutes and 11 minutes.");
        QTest::newRow("0 files") << 0 << 0.0 << qint64(-1) << false << fewSeconds;
        QTest::newRow("1 file") << 1 << 0.0 << qint64(-1) << false << fewSeconds;
        // 13 and 40 seconds.
        QTest::newRow("seconds") << 200 << 0.0 << qint64(-1) << false
                                 << QStringLiteral("Estimated time left is about 26 seconds.");
        // 33 and 100 seconds: only one of them a minute or more.
        QTest::newRow("seconds across a minute") << 500 << 0.0 << qint64(-1) << false
                                                 << QStringLiteral("Estimated time left is about 66 seconds.");
        // 3,100 done of 3,200 in 3,100 s, 60 a minute: rates 86 and 67 give 69 and 89 seconds.
        QTest::newRow("low and high in one minute") << 3200 << 31.0 / 32 << qint64(3100000) << false
                                                    << QStringLiteral("Estimated time left is about 2 minutes.");
        // The same before a whole second has passed: the default rates still hold.
        QTest::newRow("under a second") << 3200 << 31.0 / 32 << qint64(999) << false << fewSeconds;
    }

    void progressText()
    {
        QFETCH(int, files);
        QFETCH(double, progress);
        QFETCH(qint64, elapsedMs);
        QFETCH(bool, artwork);
        QFETCH(QString, estimate);
        const QString expected = (files == 1 ? QStringLiteral("Automatically identifying 1 audio file...\n")
                                             : QStringLiteral("Automatically identifying %1 audio files...\n").arg(files))
                                 + estimate;
        QCOMPARE(IdMainHandlerThread::progressText(files, progress, elapsedMs, artwork), expected);
    }

    // The units of the estimate come from the catalogue like the sentences around them.
    void progressTextInGerman_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("estimate");
        QTest::newRow("minutes") << 1000 << QStringLiteral("Die geschätzte Restzeit liegt zwischen 2 Minuten und 4 Minuten.");
        QTest::newRow("seconds") << 200 << QStringLiteral("Die geschätzte Restzeit beträgt etwa 26 Sekunden.");
    }

    void progressTextInGerman()
    {
        QFETCH(int, files);
        QFETCH(QString, estimate);
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        UiString::createTranslations_E(QLocale(QLocale::German, QLocale::Germany), english);
        const QString text = IdMainHandlerThread::progressText(files, 0.0, -1, false);
        UiString::createTranslations_E(english, english);
        QVERIFY2(text.endsWith(QLatin1Char('\n') + estimate), qPrintable(text));
    }

    // Made, not started: the text is there for the dialog, and there is no result.
    void beforeStart()
    {
        Settings::setBoolValue(ImageHandler::downloadArtworkSetting, true);
        IdMainHandlerThread thread(toneSelection());
        QCOMPARE(thread.progressObject()->text(),
                 QStringLiteral("Automatically identifying 3 audio files...\nEstimated time left is a few seconds."));
        QVERIFY(!thread.takeTaggingResult(_owner));
    }

    // A run over three tones: the operation is taken once; a failed lookup leaves none and logs why.
    void run_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::newRow("service answers") << true;
        QTest::newRow("service unreachable") << false;
    }

    void run()
    {
        QFETCH(bool, reachable);
        if (QStandardPaths::findExecutable(IdFingerprinter::fingerprintProgram).isEmpty())
            QSKIP("the fingerprint program is not installed");
        if (!reachable) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            ServerApiCall::testApiUrl = QStringLiteral("http://127.0.0.1:%1/api.php").arg(closed.serverPort());
        }
        BufferedLogger logger;
        auto *thread = new IdMainHandlerThread(toneSelection(), _owner);
        thread->start();
        QVERIFY(thread->wait(120000));
        QVERIFY(thread->progressObject()->isFinished());
        QObject *result = thread->takeTaggingResult(_owner);
        QCOMPARE(logger.containsId(0xecdfd7a0_msg), !reachable);
        if (!reachable) {
            QVERIFY(!result);
            return;
        }
        auto *operation = qobject_cast<ModelUpdateOperation *>(result);
        QVERIFY(operation);
        QCOMPARE(operation->parent(), _owner);
        QCOMPARE(operation->description(), QStringLiteral("automatically identify 3 files"));
        QVERIFY(!thread->takeTaggingResult(_owner));
    }

    // While the fingerprint program runs the result is not handed out; after the cancel the run
    // still leaves what it had, for the caller to discard.
    void cancel()
    {
        installSlowProgram();
        auto *thread = new IdMainHandlerThread(toneSelection(), _owner);
        thread->start();
        const QString started = QDir(binDir()).filePath(QStringLiteral("started"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started), 30000);
        QVERIFY(thread->isRunning());
        QVERIFY(!thread->takeTaggingResult(_owner));
        thread->progressObject()->cancel();
        QVERIFY(thread->wait(30000));
        QVERIFY(thread->progressObject()->isCanceled());
        QVERIFY(qobject_cast<ModelUpdateOperation *>(thread->takeTaggingResult(_owner)));
    }

    // Deleted while it runs: the worker is stopped and waited for before its selection and its
    // result go. Had it still run, the base class would find it running and warn; the fingerprint
    // programs it started have ended.
    void deletedWhileRunning()
    {
        installSlowProgram();
        auto *thread = new IdMainHandlerThread(toneSelection(), _owner);
        thread->start();
        const QString started = QDir(binDir()).filePath(QStringLiteral("started"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started), 30000);
        QVERIFY(thread->isRunning());
        BufferedLogger logger;
        delete thread;
        QVERIFY(!logger.containsId(0x1d7ec670_msg));
        QFile pids(started);
        QVERIFY(pids.open(QIODevice::ReadOnly));
        for (const QByteArray &pid : pids.readAll().split('\n')) {
            if (!pid.trimmed().isEmpty())
                QVERIFY2(::kill(pid.trimmed().toInt(), 0) != 0 && errno == ESRCH, pid.constData());
        }
    }
};

} // namespace IdMainHandlerThreadTests

QUAVERO_TEST_APP_MAIN(IdMainHandlerThreadTests::TestIdMainHandlerThread)

#include "tst_idmainhandlerthread.moc"
