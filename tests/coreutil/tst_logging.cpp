// Exceptions, log events and the loggers: the log-line format, dispatch to registered sinks, the
// buffered queries, and file and console output from many threads.
#include "support/TestMain.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/ConsoleLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/FileLogger.h"
#include "coreutil/LogEvent.h"
#include "coreutil/StreamLogger.h"
#include "coreutil/UiString.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace LoggingTests {

namespace {

constexpr unsigned int warningId = 0x1d7ec670;
// This id and the next get their texts in initTestCase(): one with two placeholders, to show what
// missing arguments leave behind, and one with a line break inside.
constexpr unsigned int twoMarksId = 0x7e570010;
constexpr unsigned int multiLineId = 0x7e570011;

// Matches a line only with time, id and type all present. The dot does not match a line break, so
// of an event with two lines only the first, taken alone, fits. The static local compiles the
// expression once for all callers.
const QRegularExpression &logLinePattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] \\[[0-9a-f]{8}\\] "
        "\\[(INFO|WARNING|ERROR|QUESTION)\\] .*$"));
    return pattern;
}

// Drops the one empty part that follows a final line break, so "a" and "b", each with its line
// end, count as two lines, not three. A further blank line would stay and be counted.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A sink that records the order in which sinks receive events.
class OrderLogger : public StreamLogger
{
public:
    // The list belongs to the caller and must outlive the sink; registration() declares it before
    // its loggers, so it is destroyed after them.
    OrderLogger(QString name, QStringList *order) : _name(std::move(name)), _order(order) {}
    void log(const LogEvent *) override { _order->append(_name); }

private:
    QString _name;
    QStringList *_order;
};

// Counts the events it receives. It registers only when enabled, and leaves the registry through
// the base class alone.
class CountingLogger : public Logger
{
public:
    void log(const LogEvent *) override { ++count; }
    int count = 0;
};

} // namespace

// Sinks share one registry, so a logger left registered would also receive the events of later
// tests. In these tests BufferedLogger, FileLogger and ConsoleLogger receive events as soon as
// they are made, while the other sinks need setEnabled(true).
class TestLogging : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs before the other slots, which rely on these texts. They begin with a small letter
        // on purpose of the checks: the messages expected later start with "Copy" and "First", so
        // a capital is set when the message is composed.
        UiString::_translations.insert(warningId,
            UiString::fromText(QStringLiteral("Thread %1 was terminated while still running.")));
        UiString::_translations.insert(twoMarksId, UiString::fromText(QStringLiteral("copy %1 to %2")));
        UiString::_translations.insert(multiLineId, UiString::fromText(QStringLiteral("first\r\nsecond %1")));
    }

    void logLine_data()
    {
        QTest::addColumn<bool>("time");
        QTest::addColumn<bool>("id");
        QTest::addColumn<bool>("type");
        QTest::addColumn<QString>("suffix");

        const QString text = QStringLiteral("Thread worker was terminated while still running.");
        QTest::newRow("all") << true << true << true << (QStringLiteral("[1d7ec670] [WARNING] ") + text);
        QTest::newRow("none") << false << false << false << text;
        QTest::newRow("id only") << false << true << false << (QStringLiteral("[1d7ec670] ") + text);
        QTest::newRow("type only") << false << false << true << (QStringLiteral("[WARNING] ") + text);
    }

    void logLine()
    {
        QFETCH(bool, time);
        QFETCH(bool, id);
        QFETCH(bool, type);
        QFETCH(QString, suffix);
        const LogEvent event(warningId, MessageType::Warning, {QStringLiteral("worker")});
        QString expected = suffix;
        // The expected stamp is built from the event's own time, not from the clock, so the
        // comparison cannot miss by a millisecond. Only the row "all" has a time, and only its
        // line is held against the full pattern.
        if (time)
            expected.prepend(QStringLiteral("[%1] ").arg(QDateTime::fromMSecsSinceEpoch(event.time())
                                                             .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))));
        QCOMPARE(event.toString(time, id, type), expected);
        if (time)
            QVERIFY(logLinePattern().match(event.toString(time, id, type)).hasMatch());
    }

    void plainTextAndEmptyEvents()
    {
        // An event made from plain text has the id 0, printed with eight digits. Its text keeps
        // its small first letter, unlike the texts looked up by id.
        const LogEvent ready(QStringLiteral("ready"), MessageType::Info);
        QVERIFY(ready.toString(false, true, true) == QStringLiteral("[00000000] [INFO] ready"));
        QCOMPARE(ready.message(), QStringLiteral("ready"));

        const LogEvent none;
        QCOMPARE(none.type(), MessageType::None);
        QVERIFY(none.toString(true, true, true).isEmpty());
        QVERIFY(none.message().isEmpty());
        const LogEvent question(QStringLiteral("?"), MessageType::Question);
        QCOMPARE(question.toString(false, false, true), QStringLiteral("[QUESTION] ?"));
    }

    void argumentsAreCut_data()
    {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QVariant>("stored");

        const QString text1025(1025, QLatin1Char('x'));
        // Exactly at the limit of 1024 nothing is cut; one character more, as above, loses its
        // last one.
        const QString text1024(1024, QLatin1Char('x'));
        QTest::newRow("string 1025") << QVariant(text1025) << QVariant(text1024);
        QTest::newRow("string 1024") << QVariant(text1024) << QVariant(text1024);
        QTest::newRow("bytes 2000") << QVariant(QByteArray(2000, 'b')) << QVariant(QByteArray(1024, 'b'));
        QTest::newRow("int") << QVariant(123456789) << QVariant(123456789);
        // The limit applies to a string or byte array given as an argument itself; a string inside
        // a list keeps all its 1025 characters.
        QTest::newRow("string list") << QVariant(QStringList{text1025}) << QVariant(QStringList{text1025});
    }

    void argumentsAreCut()
    {
        QFETCH(QVariant, argument);
        QFETCH(QVariant, stored);
        const LogEvent event(twoMarksId, MessageType::Info, {argument});
        QCOMPARE(event.arguments().first(), stored);
    }

    void exceptionLogsBeforeCatch()
    {
        BufferedLogger logger;
        bool seenInCatch = false;
        try {
            throw Exception(twoMarksId, {QStringLiteral("a")});
        } catch (const Exception &e) {
            // By the time the handler runs, the event is already in the buffer: creating the
            // exception logs it, not catching it. The argument missing for the second placeholder
            // leaves "%2" in the message.
            seenInCatch = logger.lastError().id() == twoMarksId;
            QCOMPARE(e.message(), QStringLiteral("Copy a to %2"));
            QVERIFY(e.isLogged());
        }
        QVERIFY(seenInCatch);
        QCOMPARE(logger.lastError().arguments(), QVariantList{QStringLiteral("a")});

        logger.reset();
        try {
            throw Exception(twoMarksId, {}, false);
        } catch (const Exception &e) {
            QVERIFY(!e.isLogged());
        }
        QVERIFY(logger.events().isEmpty());
    }

    void registration()
    {
        // The list is never cleared, so it grows over both events: A and B for the first, then A
        // alone once B has left. Sinks are served in the order in which they were enabled.
        QStringList order;
        OrderLogger a(QStringLiteral("A"), &order);
        OrderLogger b(QStringLiteral("B"), &order);
        a.setEnabled(true);
        b.setEnabled(true);
        a.setEnabled(true); // already registered: still once
        Logger::info(twoMarksId);
        QCOMPARE(order, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        b.setEnabled(false);
        b.setEnabled(false);
        Logger::info(twoMarksId);
        QCOMPARE(order, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")}));
        a.setEnabled(false);
    }

    void nestedListArgument()
    {
        BufferedLogger logger;
        // A list given as the only argument counts as the arguments themselves, so both calls
        // store "a" and 2, and the message reads "Copy a to 2".
        Logger::info(twoMarksId, {QVariantList{QStringLiteral("a"), 2}});
        Logger::warning(twoMarksId, {QStringLiteral("a"), 2});
        const QList<LogEvent> events = logger.events();
        QCOMPARE(events.size(), 2);
        QCOMPARE(events.at(0).arguments(), events.at(1).arguments());
        QCOMPARE(events.at(0).message(), QStringLiteral("Copy a to 2"));
    }

    void bufferedQueries()
    {
        BufferedLogger logger;
        QCOMPARE(logger.lastEvent().type(), MessageType::None);
        QCOMPARE(logger.lastOfType({}).type(), MessageType::None);
        QCOMPARE(logger.lastError().id(), 0u);
        QCOMPARE(logger.lastErrorOrWarning().type(), MessageType::None);

        int changes = 0;
        // Counts the signals up to the end of the test: one for reset(), even on an empty buffer,
        // and one for each of the four events, which makes five. The queries add none.
        connect(&logger, &BufferedLogger::changed, this, [&changes] { ++changes; });
        logger.reset();
        QCOMPARE(changes, 1);

        Logger::warning(0x7e570020);
        Logger::info(0x7e570021);
        QCOMPARE(logger.lastErrorOrWarning().id(), 0x7e570020u);
        Logger::error(0x7e570022);
        Logger::info(0x7e570023);
        QCOMPARE(logger.lastErrorOrWarning().id(), 0x7e570022u);
        QCOMPARE(logger.lastOfType({MessageType::Warning}).id(), 0x7e570020u);
        QCOMPARE(logger.lastEvent().id(), 0x7e570023u);
        QVERIFY(logger.containsId(0x7e570021));
        QVERIFY(!logger.containsId(0x7e570099));
        QCOMPARE(changes, 5);
    }

    // Infos logged on a thread while a QuietInfos lives there go nowhere; its warnings and errors
    // and every other thread's infos still do, and infos come back when the last one ends.
    void quietInfos()
    {
        BufferedLogger logger;
        {
            const Logger::QuietInfos outer;
            {
                // Ends before the outer one does. The info after this block must still be dropped,
                // so the end of an inner object may not switch infos back on.
                const Logger::QuietInfos inner;
                Logger::info(0x7e570030);
            }
            Logger::info(0x7e570031);
            Logger::warning(0x7e570032);
            Logger::error(0x7e570033);
            std::unique_ptr<QThread> other(QThread::create([] { Logger::info(0x7e570034); }));
            other->start();
            // Waiting here keeps the outer object alive while the other thread logs, and fixes the
            // order of the ids: 0x7e570034 is in the buffer before 0x7e570035 is logged.
            QVERIFY(other->wait(30000));
        }
        Logger::info(0x7e570035);
        QList<unsigned int> ids;
        for (const LogEvent &event : logger.events())
            ids << event.id();
        QCOMPARE(ids, (QList<unsigned int>{0x7e570032, 0x7e570033, 0x7e570034, 0x7e570035}));
    }

    void nestedLoggingFromASlot()
    {
        // A slot connected directly to changed() may log again on the same thread.
        BufferedLogger logger;
        // The nested info emits changed() again, so without this flag the slot would call itself
        // without end. A sink holding a non-recursive mutex while it emits would hang here.
        bool nested = false;
        connect(&logger, &BufferedLogger::changed, this, [&] {
            if (!nested) {
                nested = true;
                Logger::info(0x7e570031);
            }
        });
        Logger::info(0x7e570030);
        QCOMPARE(logger.events().size(), 2);
    }

    void fileLoggerAppendsAndConvertsLineEnds()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("run.txt"));
        {
            FileLogger logger(path);
            QCOMPARE(logger.path(), path);
            Logger::info(multiLineId, {1});
        }
        {
            FileLogger second(path); // a second logger on the same file appends
            Logger::warning(multiLineId, {2});
        }
        // Read without text mode, so a carriage return left in the file would still be seen.
        const QByteArray bytes = [&] {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }();
        QVERIFY(!bytes.contains('\r'));
        const QStringList lines = readLines(path);
        // Two events of two lines each. Only the first line of an event carries time, id and type;
        // the second is bare text.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.at(0).endsWith(QStringLiteral("[INFO] First")));
        QCOMPARE(lines.at(1), QStringLiteral("second 1"));
        QVERIFY(lines.at(2).endsWith(QStringLiteral("[WARNING] First")));
    }

    void fileLoggerWithoutFolder()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("no/such/folder/run.txt"));
        FileLogger logger(missing);
        QVERIFY(logger.path().isEmpty());
        Logger::info(twoMarksId); // dropped, no exception, no file
        QVERIFY(!QFile::exists(missing));

        const QString valid = dir.filePath(QStringLiteral("run.txt"));
        logger.setFile(valid);
        Logger::info(twoMarksId, {QStringLiteral("x"), QStringLiteral("y")});
        // The logger still has the file open here, so the line must have reached the file by the
        // time info() returns.
        QCOMPARE(readLines(valid).size(), 1);

        logger.setFile(missing); // a failing setFile keeps the current file
        Logger::info(twoMarksId);
        QCOMPARE(logger.path(), valid);
        QCOMPARE(readLines(valid).size(), 2);
    }

    void manyThreadsIntoOneFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("threads.txt"));
        constexpr int threadCount = 8;
        constexpr int linesPerThread = 10000;
        {
            FileLogger logger(path);
            std::vector<std::unique_ptr<QThread>> threads;
            for (int t = 0; t < threadCount; ++t) {
                // Takes t by copy, since the loop changes it while the thread runs.
                threads.emplace_back(QThread::create([t] {
                    for (int i = 0; i < linesPerThread; ++i)
                        Logger::info(twoMarksId, {t, i});
                }));
                threads.back()->start();
            }
            // All threads have to end before the logger goes out of scope, or their last lines
            // would find no sink.
            for (auto &thread : threads)
                thread->wait();
        }
        const QStringList lines = readLines(path);
        QCOMPARE(lines.size(), threadCount * linesPerThread);
        // The number expected next from each thread. It is compared and then raised, so a lost,
        // doubled or swapped line fails, while lines of different threads may mix freely.
        QVector<int> next(threadCount, 0);
        static const QRegularExpression body(QStringLiteral("\\[INFO\\] Copy (\\d+) to (\\d+)$"));
        for (const QString &line : lines) {
            QVERIFY2(logLinePattern().match(line).hasMatch(), qPrintable(line));
            const QRegularExpressionMatch match = body.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            const int thread = match.captured(1).toInt();
            // Each thread's lines arrive whole and in its own order.
            QCOMPARE(match.captured(2).toInt(), next[thread]++);
        }
    }

    void consoleLoggerWritesStandardOutput()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("stdout.txt"));
        // Text still waiting in the buffer belongs to the real output and must leave before
        // descriptor 1 is pointed at the file.
        fflush(stdout);
        const int saved = dup(STDOUT_FILENO);
        QFile capture(path);
        QVERIFY(capture.open(QIODevice::WriteOnly));
        dup2(capture.handle(), STDOUT_FILENO);
        {
            ConsoleLogger console;
            std::vector<std::unique_ptr<QThread>> threads;
            for (int t = 0; t < 4; ++t) {
                threads.emplace_back(QThread::create([] {
                    for (int i = 0; i < 500; ++i)
                        Logger::error(multiLineId, {i});
                }));
                threads.back()->start();
            }
            for (auto &thread : threads)
                thread->wait();
        }
        // Has to come before the descriptor is restored, or buffered log lines would go to the
        // real output and be missing from the file.
        fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
        capture.close();
        const QStringList lines = readLines(path);
        QCOMPARE(lines.size(), 4 * 500 * 2);
        // Steps by event: 4 threads with 500 events of two lines give 4000 lines. A line of
        // another thread between the two halves of an event would break the pairs.
        for (int i = 0; i < lines.size(); i += 2) {
            QVERIFY2(logLinePattern().match(lines.at(i)).hasMatch(), qPrintable(lines.at(i)));
            QVERIFY(lines.at(i + 1).startsWith(QStringLiteral("second ")));
        }
    }

    void streamLoggerOnABuffer()
    {
        // setStream() makes the logger its parent, so the buffer is deleted with the logger and
        // needs no delete here.
        auto *buffer = new QBuffer;
        buffer->open(QIODevice::WriteOnly);
        StreamLogger logger;
        logger.setStream(buffer);
        QCOMPARE(buffer->parent(), &logger);
        Logger::info(twoMarksId); // not registered yet: nothing
        QVERIFY(buffer->data().isEmpty());
        logger.setEnabled(true);
        Logger::info(multiLineId, {QStringLiteral("ü")});
        logger.setEnabled(false);
        QVERIFY(buffer->data().endsWith("First\nsecond \xc3\xbc\n"));
    }

    // A sink destroyed while registered: a later event must not reach it. A fresh sink that was
    // never registered is made at its address, where a registration left behind would lead.
    void destroyedSinkLeavesTheRegistry_data()
    {
        QTest::addColumn<QString>("sink");
        QTest::newRow("buffered") << QStringLiteral("buffered");
        QTest::newRow("stream") << QStringLiteral("stream");
        QTest::newRow("without a destructor of its own") << QStringLiteral("plain");
    }

    void destroyedSinkLeavesTheRegistry()
    {
        QFETCH(QString, sink);
        alignas(std::max_align_t) unsigned char room[std::max({sizeof(BufferedLogger), sizeof(StreamLogger),
                                                                sizeof(CountingLogger)})];
        if (sink == QLatin1String("buffered")) {
            (new (room) BufferedLogger)->~BufferedLogger();
        } else if (sink == QLatin1String("stream")) {
            auto *logger = new (room) StreamLogger;
            logger->setEnabled(true);
            logger->~StreamLogger();
        } else {
            auto *logger = new (room) CountingLogger;
            logger->setEnabled(true);
            logger->~CountingLogger();
        }
        // Never enabled, so it should receive nothing. Were the old address still registered, the
        // event would arrive at this object and raise its count to 1.
        auto *counter = new (room) CountingLogger;
        Logger::info(twoMarksId, {1, 2});
        // The count is read first and compared last, because a failing QCOMPARE leaves the slot
        // and would skip the explicit destructor call that placement new requires.
        const int received = counter->count;
        counter->~CountingLogger();
        QCOMPARE(received, 0);
    }
};

} // namespace LoggingTests

QUAVERO_TEST_GUILESS_MAIN(LoggingTests::TestLogging)
#include "tst_logging.moc"
