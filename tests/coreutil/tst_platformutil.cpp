// Platform utilities and Unix signal handling: the identifiers against the system's own records,
// flushing files and folders, and signals turned into Qt signals.
#include "support/TestMain.h"

#include "support/ExternalTool.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/MessageId.h"
#include "coreutil/PlatformUtil.h"
#include "coreutil/SignalHandler.h"
#include "coreutil/UnixSignalHandlerBase.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace PlatformUtilTests {

namespace {

// The using declaration makes the inherited handler public here, so that a test can call it
// directly and connect its own notifier to it.
class ProbeSignalHandler : public UnixSignalHandlerBase
{
public:
    using UnixSignalHandlerBase::handleUnixSignal;
};

// The file repeats its fields for each processor, and match() returns the first hit. The result is
// empty if the file cannot be opened or the field is missing.
QString cpuInfoField(const QString &name)
{
    QFile file(QStringLiteral("/proc/cpuinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The multiline option lets ^ and $ match at each line. Just blanks may stand between the name
    // and the colon, so "model" does not pick up the "model name" line.
    const QRegularExpression line(QStringLiteral("^%1\\s*:\\s*(.*)$").arg(QRegularExpression::escape(name)),
                                  QRegularExpression::MultilineOption);
    return line.match(QString::fromLatin1(file.readAll())).captured(1).trimmed();
}

} // namespace

// Qt Test runs the slots in the order they are declared. A test that uses machineIdentifier() must
// not move above the first one, or the identifier would already be computed and the threads would
// have nothing to race for.
class TestPlatformUtil : public QObject
{
    Q_OBJECT

private slots:
    // First, so that the threads race for the first computation.
    void identifiersAreComputedOnce()
    {
        // Addresses are collected, not contents: all callers have to be given the same object.
        QList<const QByteArray *> seen;
        QMutex mutex;
        QList<QThread *> threads;
        for (int i = 0; i < 8; ++i) {
            threads.append(QThread::create([&] {
                // The call stands before the lock. With the mutex already held the threads would
                // make it one after another and never race.
                const QByteArray *id = &PlatformUtil::machineIdentifier();
                QMutexLocker locker(&mutex);
                seen.append(id);
            }));
        }
        // All threads are created before the first one starts, which brings their calls closer
        // together.
        for (QThread *thread : threads)
            thread->start();
        for (QThread *thread : threads) {
            QVERIFY(thread->wait(10000));
            delete thread;
        }
        // The list can be read without the mutex, as all threads have been waited for.
        for (const QByteArray *id : seen)
            QCOMPARE(id, &PlatformUtil::machineIdentifier());
        QCOMPARE(PlatformUtil::machineIdentifier(), PlatformUtil::machineIdentifier());
    }

    void cpuIdentifierAgreesWithCpuInfo()
    {
        const QByteArray id = PlatformUtil::cpuIdentifier();
        QCOMPARE(id.size(), 32);
#if defined(__x86_64__) || defined(__i386__)
        const QString vendor = cpuInfoField(QStringLiteral("vendor_id"));
        if (vendor.isEmpty())
            QSKIP("No processor information in /proc/cpuinfo");
        // Leaf 0 gives EBX, ECX, EDX; the vendor text reads EBX, EDX, ECX.
        QCOMPARE(QString::fromLatin1(id.mid(0, 4) + id.mid(8, 4) + id.mid(4, 4)), vendor);
        // The processor signature follows the 12 bytes of vendor text. As an example, 0x000906EA
        // gives stepping 10, family 6 and low model digit 14; the extended model 9 then makes 14 +
        // 9 * 16 = 158.
        const quint32 signature = qFromLittleEndian<quint32>(id.constData() + 12);
        const int stepping = signature & 0xf;
        int family = (signature >> 8) & 0xf;
        int model = (signature >> 4) & 0xf;
        // The extended family is added only when the base field is at its highest value, 15: with
        // an extended family of 8 the result is 23.
        if (family == 0xf)
            family += (signature >> 20) & 0xff;
        // This tests the family after the addition above, so it also takes in the extended
        // families. The extended model supplies the upper four bits.
        if (family == 0x6 || family >= 0xf)
            model += ((signature >> 16) & 0xf) << 4;
        QCOMPARE(QString::number(family), cpuInfoField(QStringLiteral("cpu family")));
        QCOMPARE(QString::number(model), cpuInfoField(QStringLiteral("model")));
        QCOMPARE(QString::number(stepping), cpuInfoField(QStringLiteral("stepping")));
#else
        QCOMPARE(id, QByteArray(32, '\0'));
#endif
    }

    void driveIdentifierIsTheMachineId()
    {
        QByteArray expected;
        // The first file with any content wins. One that is missing or blank falls through to the
        // next, and if neither helps, an empty identifier is expected.
        for (const char *name : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
            QFile file(QString::fromLatin1(name));
            if (file.open(QIODevice::ReadOnly)) {
                expected = file.readAll().trimmed();
                if (!expected.isEmpty())
                    break;
            }
        }
        QCOMPARE(PlatformUtil::driveIdentifier(), expected);
    }

    void machineIdentifierIsSha1OfBoth()
    {
        // The order counts, processor first. The drive part enters as the text of the machine id,
        // not as the bytes its hex digits stand for.
        const QByteArray input = PlatformUtil::cpuIdentifier() + PlatformUtil::driveIdentifier();
        bool ok = false;
        // The input goes to Python as hex, because a command line argument cannot carry zero
        // bytes.
        const QByteArray digest = TestSupport::runTool(
            TestSupport::systemPython(),
            {QStringLiteral("-c"), QStringLiteral("import hashlib,sys; print(hashlib.sha1(bytes.fromhex(sys.argv[1])).hexdigest())"),
             QString::fromLatin1(input.toHex())},
            &ok);
        QVERIFY(ok);
        QCOMPARE(PlatformUtil::machineIdentifier().size(), 20);
        QCOMPARE(PlatformUtil::machineIdentifier().toHex(), digest.trimmed());
        QVERIFY(!PlatformUtil::operatingSystemIdentifier().isEmpty());
    }

    void startProcessPassesArguments()
    {
        QProcess process;
        // echo joins its arguments with one space. The quotes and $c have to come out as they went
        // in, so no shell may expand them and no quoting may be added.
        PlatformUtil::startProcess(&process, QStringLiteral("/bin/echo"), {QStringLiteral("a \"b\""), QStringLiteral("$c")},
                                   QIODevice::ReadOnly);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.readAllStandardOutput(), QByteArray("a \"b\" $c\n"));
    }

    void synchronize_data()
    {
        // An error of 0 means that no exception is expected. Relative paths are taken inside the
        // temporary folder, absolute ones as they stand.
        QTest::addColumn<bool>("directory");
        QTest::addColumn<QString>("path");
        QTest::addColumn<quint32>("error");
        QTest::newRow("file") << false << "file.txt" << 0u;
        QTest::newRow("folder") << true << "sub" << 0u;
        QTest::newRow("folder as file") << false << "sub" << 0x983063d6_msg;
        QTest::newRow("missing as file") << false << "missing" << 0x983063d6_msg;
        QTest::newRow("file as folder") << true << "file.txt" << 0x14c6ce93_msg;
        QTest::newRow("missing as folder") << true << "missing" << 0x14c6ce93_msg;
        // procfs has no flush: fsync fails there after the open succeeded.
        QTest::newRow("fsync fails on a file") << false << "/proc/self/status" << 0x820fa749_msg;
    }

    void synchronize()
    {
        QFETCH(bool, directory);
        QFETCH(QString, path);
        QFETCH(quint32, error);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        QFile file(dir.filePath(QStringLiteral("file.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        file.close();
        const QString full = path.startsWith(QLatin1Char('/')) ? path : dir.filePath(path);
        BufferedLogger logger;
        // Stays 0 unless something is thrown, so the final comparison catches a missing exception
        // as well as an unwanted one.
        quint32 thrown = 0;
        try {
            if (directory)
                PlatformUtil::synchronizeDirectory_E(full);
            else
                PlatformUtil::synchronizeFile_E(full);
        } catch (const Exception &e) {
            thrown = e.id();
            QCOMPARE(e.arguments(), QList<QVariant>{QDir::toNativeSeparators(full)});
            // The logger is created before the call, since the failure must be logged as well as
            // thrown.
            QVERIFY(logger.containsId(e.id()));
        }
        QCOMPARE(thrown, error);
    }

    void onUnixSignalReceived_data()
    {
        QTest::addColumn<int>("unixSignal");
        QTest::addColumn<bool>("quits");
        QTest::newRow("SIGHUP") << 1 << true;
        QTest::newRow("SIGINT") << 2 << true;
        QTest::newRow("SIGQUIT") << 3 << true;
        QTest::newRow("SIGABRT") << 6 << true;
        QTest::newRow("SIGTERM") << 15 << true;
        // A process cannot catch SIGKILL, but here only its number is handed to the slot and no
        // signal is raised.
        QTest::newRow("SIGKILL") << 9 << false;
        QTest::newRow("SIGUSR1") << 10 << false;
        QTest::newRow("30") << 30 << false;
    }

    void onUnixSignalReceived()
    {
        QFETCH(int, unixSignal);
        BufferedLogger logger;
        SignalHandler handler;
        QSignalSpy quit(&handler, &SignalHandler::quitSignal);
        // Called by name through the meta-object. The handler lives in this thread, so the slot
        // has run by the time the call returns.
        QVERIFY(QMetaObject::invokeMethod(&handler, "onUnixSignalReceived", Q_ARG(int, unixSignal)));
        QTEST(quit.count() == 1, "quits");
        // The event is expected in all rows, whether or not the signal leads to quitting.
        QCOMPARE(logger.lastEvent().id(), 0x8908d539_msg);
        QCOMPARE(logger.lastEvent().type(), MessageType::Info);
        QCOMPARE(logger.lastEvent().arguments(), QList<QVariant>{unixSignal});
    }

    void raisedSignalsArrive()
    {
        BufferedLogger logger;
        SignalHandler handler;
        QSignalSpy quit(&handler, &SignalHandler::quitSignal);
        {
            UnixSignalHandlerBase watcher;
            handler.listenTo(&watcher);
            QSignalSpy received(&watcher, &UnixSignalHandlerBase::unixSignalReceived);
            // Both signals must be watched before they are raised, because their default action
            // ends the process.
            QVERIFY(watcher.watchUnixSignal(SIGUSR1));
            QVERIFY(watcher.watchUnixSignal(SIGHUP));
            // One handler per signal and process.
            UnixSignalHandlerBase other;
            // Refused for three reasons: SIGUSR1 is already held by the watcher, the system allows
            // no handler for SIGKILL, and 0 is no signal.
            QVERIFY(!other.watchUnixSignal(SIGUSR1));
            QVERIFY(!other.watchUnixSignal(SIGKILL));
            QVERIFY(!other.watchUnixSignal(0));
            ::raise(SIGUSR1);
            // The Qt signal comes through the event loop, after raise() has returned, so the test
            // has to wait for it.
            QTRY_COMPARE(received.count(), 1);
            QCOMPARE(received.first().first().toInt(), SIGUSR1);
            QCOMPARE(quit.count(), 0);
            ::raise(SIGHUP);
            // The count includes the earlier SIGUSR1; of the two, only SIGHUP makes the handler
            // ask to quit.
            QTRY_COMPARE(received.count(), 2);
            QCOMPARE(quit.count(), 1);
        }
        // The watcher is gone: the signal can be watched again.
        UnixSignalHandlerBase again;
        QVERIFY(again.watchUnixSignal(SIGUSR1));
    }

    void notificationWithoutByteEmitsNothing()
    {
        ProbeSignalHandler probe;
        QSignalSpy received(&probe, &UnixSignalHandlerBase::unixSignalReceived);
        // Not called by a notifier: returns at once.
        probe.handleUnixSignal();
        // A socket pair of its own lets the test make the notifier fire without raising a signal.
        int fds[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        QSocketNotifier notifier(fds[1], QSocketNotifier::Read);
        notifier.setProperty("unixSignal", 12);
        connect(&notifier, &QSocketNotifier::activated, &probe, &ProbeSignalHandler::handleUnixSignal);
        int notified = 0;
        // Connected after the probe, and slots run in the order of connection. Once the counter
        // has moved, the handler has finished with that notification.
        connect(&notifier, &QSocketNotifier::activated, this, [&notified] { ++notified; });
        // The other end closed: the notifier fires and the read returns no byte.
        ::close(fds[0]);
        QTRY_VERIFY(notified > 0);
        QCOMPARE(received.count(), 0);
        QVERIFY(notifier.isEnabled());
        // A socket whose other end is closed stays readable, so the notifier would go on firing,
        // and it must not watch a descriptor that is already closed.
        notifier.setEnabled(false);
        ::close(fds[1]);
    }
};

} // namespace PlatformUtilTests

QUAVERO_TEST_GUILESS_MAIN(PlatformUtilTests::TestPlatformUtil)
#include "tst_platformutil.moc"
