// The leak suppressions of the sanitizer build (tests/lsan.supp) hide the blocks that Qt's offscreen
// platform keeps for the process and nothing that our own code allocates. A suppression matches any
// frame of a leak's stack, and the offscreen platform delivers window events, timers and queued calls
// from frames of its own plugin: a suppression naming a library that our handlers run under hides
// their leaks. A small child program leaks one block of its own in one handler; the test reads the
// leak checker's report of it, under the suite's own LSAN_OPTIONS.
#include "support/TestMain.h"

#include <QFocusEvent>
#include <QPaintEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace LeakSuppressionsTests {

namespace {

const char childOption[] = "--leak-in";

// The handlers the child leaks in, each with a block of its own size to find it by in the report.
struct Handler
{
    const char *name;
    int bytes;
};
const Handler handlers[] = {
    {"none", 0},
    {"paintEvent", 1301},
    {"focusInEvent", 1303},
    {"timedOut", 1307},
    {"queuedCall", 1319},
};

int leakedBytes(const QString &name)
{
    for (const Handler &handler : handlers)
        if (name == QLatin1String(handler.name))
            return handler.bytes;
    return -1;
}

// The child's window: paints, takes the focus, and leaks in the handler it was told to.
class LeakingWindow : public QWidget
{
public:
    explicit LeakingWindow(const QString &handler) : _handler(handler)
    {
        setFocusPolicy(Qt::StrongFocus);
        resize(120, 80);
    }

    bool painted = false;
    bool focused = false;
    bool leaked = false;

    // The slots of a timer and of a queued call.
    void timedOut() { leakIn("timedOut"); }
    void queuedCall() { leakIn("queuedCall"); }

    // Allocates a block and drops its only pointer, once, when handler is the one of this run.
    void leakIn(const char *handler)
    {
        if (leaked || _handler != QLatin1String(handler))
            return;
        leaked = true;
        char *block = static_cast<char *>(std::malloc(static_cast<size_t>(leakedBytes(_handler))));
        block[0] = 1;
        std::fprintf(stderr, "LEAKED IN %s\n", handler);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        painted = true;
        leakIn("paintEvent");
    }

    void focusInEvent(QFocusEvent *event) override
    {
        focused = true;
        leakIn("focusInEvent");
        QWidget::focusInEvent(event);
    }

private:
    const QString _handler;
};

// The child program: shows the window, waits until it has painted and taken the focus, leaks in a
// timer's and a queued call's slot when told to, and ends. The leak checker runs at its exit.
int runLeakingWindow(const QString &handler)
{
    if (leakedBytes(handler) < 0) {
        std::fprintf(stderr, "unknown handler %s\n", qPrintable(handler));
        return 2;
    }
    LeakingWindow window(handler);
    QTimer::singleShot(0, &window, &LeakingWindow::timedOut);
    QMetaObject::invokeMethod(&window, &LeakingWindow::queuedCall, Qt::QueuedConnection);
    window.show();
    window.activateWindow();
    window.setFocus();
    const bool done = QTest::qWaitFor([&] {
        return window.painted && window.focused && (window.leaked || handler == QLatin1String("none"));
    }, 60000);
    if (!done) {
        std::fprintf(stderr, "painted %d focused %d leaked %d\n", window.painted, window.focused, window.leaked);
        return 3;
    }
    return 0;
}

// The part of a leak checker's report about the block of the given size: its header line and stack.
QString leakReport(const QString &output, int bytes)
{
    const int start = output.indexOf(QStringLiteral("leak of %1 byte(s) in 1 object(s)").arg(bytes));
    if (start < 0)
        return QString();
    const int end = output.indexOf(QLatin1String("\n\n"), start);
    return output.mid(start, end < 0 ? -1 : end - start);
}

} // namespace

class TestLeakSuppressions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
#ifndef __SANITIZE_ADDRESS__
        QSKIP("the leak checker is in the sanitizer build only (-DQUAVERO_SANITIZE=ON)");
#endif
        // The child inherits the options that CTest gives every test of the sanitizer build.
        const QString options = qEnvironmentVariable("LSAN_OPTIONS");
        QVERIFY2(options.contains(QStringLiteral("suppressions=" QUAVERO_SOURCE_DIR "/tests/lsan.supp")),
                 "run through CTest, which hands the suite's LSAN_OPTIONS to the test");
    }

    void ownLeakReported_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<bool>("glib");
        // Qt's event loop on glib takes timers and posted events from glib; without it, from the
        // offscreen plugin's own dispatcher, which then sits under their slots too.
        for (const bool glib : {true, false}) {
            for (const Handler &handler : handlers)
                QTest::addRow("%s, %s", handler.name, glib ? "glib's event loop" : "Qt's own event loop")
                    << QString::fromLatin1(handler.name) << glib;
        }
    }

    void ownLeakReported()
    {
        QFETCH(QString, handler);
        QFETCH(bool, glib);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (glib)
            environment.remove(QStringLiteral("QT_NO_GLIB"));
        else
            environment.insert(QStringLiteral("QT_NO_GLIB"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(childOption), handler});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForFinished(300000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);

        const int bytes = leakedBytes(handler);
        if (bytes == 0) {
            // Nothing of ours leaks: the platform's own blocks are all suppressed.
            QVERIFY2(child.exitCode() == 0, qPrintable(output));
            QVERIFY2(!output.contains(QLatin1String("LeakSanitizer")), qPrintable(output));
            return;
        }
        QVERIFY2(output.contains(QStringLiteral("LEAKED IN %1").arg(handler)), qPrintable(output));
        QVERIFY2(child.exitCode() != 0, qPrintable(output));
        // Our block is reported, with the handler on its stack, and it is the only block reported.
        const QString report = leakReport(output, bytes);
        QVERIFY2(report.startsWith(QLatin1String("leak of")), qPrintable(output));
        QVERIFY2(report.contains(QStringLiteral("LeakingWindow::%1(").arg(handler)), qPrintable(report));
        const QString summary = QStringLiteral("SUMMARY: AddressSanitizer: %1 byte(s) leaked in 1 allocation(s).");
        QVERIFY2(output.contains(summary.arg(bytes)), qPrintable(output));
    }
};

int runTest(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TestSupport::initTestEnvironment();
    if (argc == 3 && qstrcmp(argv[1], childOption) == 0)
        return runLeakingWindow(QString::fromLocal8Bit(argv[2]));
    TestLeakSuppressions testObject;
    return QTest::qExec(&testObject, argc, argv);
}

} // namespace LeakSuppressionsTests

QUAVERO_TEST_RUNNER(&LeakSuppressionsTests::runTest)
#include "tst_leaksuppressions.moc"
