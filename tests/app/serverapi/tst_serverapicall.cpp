// The service call frame against the metadata service stand-in: the request envelope as the
// stand-in parsed it, the answers' status and every failure mode, the retries, the spacing of
// requests from several threads, the machine key only over TLS, and an answer that independent
// tools (Python's urllib, xmllint) accept.
#include "support/LookupService.h"
#include "support/AppTestMain.h"

#include "support/ExternalTool.h"
#include "support/HttpTestServer.h"
#include "support/MemoryUsage.h"
#include "support/TestCatalogue.h"
#include "support/TestCertificates.h"
#include "support/ThrownException.h"

#include "app/serverapi/GetAppVersionApiCall.h"
#include "app/serverapi/PingApiCall.h"
#include "app/serverapi/ServerApiCall.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/ByteArrayUtil.h"
#include "coreutil/CombinedProgressObject.h"
#include "coreutil/ExtNetworkAccessManager.h"
#include "coreutil/ExtNetworkReply.h"
#include "coreutil/ExtNetworkRequest.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "coreutil/PlatformUtil.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "coreutil/XmlUtil.h"
#include "metadataservice/MetadataService.h"

#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

// Lets Qt Test carry a ServiceFault through addColumn() and QFETCH. The macro specialises a Qt
// template and so has to stand outside the namespaces below.
Q_DECLARE_METATYPE(metadataservice::ServiceFault)

namespace ServerApiCallTests {

using metadataservice::MetadataService;
using metadataservice::RequestLog;
using metadataservice::ServiceFault;

namespace {

const QString pingId = QStringLiteral("5d81fc49");

// A call of the connection test's API with a time limit of the test's choice and extra settings.
class TestCall : public ServerApiCall
{
public:
    // The default of 5000 ms leaves room for answers that are expected to arrive; tests of the
    // time limits pass 300 instead.
    explicit TestCall(int timeLimit = 5000, const QString &apiId = pingId)
        : ServerApiCall(apiId, nullptr), _timeLimit(timeLimit)
    {
    }

    void execute_E(CombinedProgressObject *progress) override { executeHelper_E(progress, _timeLimit); }

private:
    int _timeLimit;
};

// Uses the compact form, the same one that goes over the wire: envelopeAsTheServiceReadIt()
// compares these bytes with the body received. It also serves as a snapshot to show that a call
// leaves its request document unchanged.
QByteArray documentBytes(const QDomDocument &document)
{
    return XmlUtil::writeDocumentToByteArray(document, true);
}

// Counts occurrences, where containsId() would only tell whether there is one. retries() needs the
// number to match failures with attempts.
int eventsWithId(const BufferedLogger &logger, unsigned int id)
{
    int count = 0;
    for (const LogEvent &event : logger.events())
        count += event.id() == id ? 1 : 0;
    return count;
}

} // namespace

class TestServerApiCall : public QObject
{
    Q_OBJECT

    MetadataService _service;
    int _defaultPause = 0;

    // Call this after waiting for the service, because a request may still be in progress on its
    // side when the client has already returned.
    QList<RequestLog::Entry> pings() const { return _service.log().entriesOf(pingId); }

private slots:
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/coreutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
        QString error;
        QVERIFY2(TestSupport::startLookupService(_service, &error), qPrintable(error));
        _defaultPause = ServerApiCall::unavailablePause;
        // The shorter pause keeps the retry tests quick, as one of them goes through ten attempts.
        // The value is static, so the default is saved first and restored in cleanupTestCase().
        ServerApiCall::unavailablePause = 100;
    }

    // Runs before each data row as well as before each plain test, so tests can count entries from
    // zero and a plan that was not used up does not carry over.
    void init()
    {
        // A request of the test before, that came late, would count in this one.
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        _service.log().clear();
        _service.faults().clear();
    }

    void endpoints()
    {
        const auto *app = qobject_cast<QuaveroApp *>(QCoreApplication::instance());
        QVERIFY(app && app->useTestserver);
        QCOMPARE(ServerApiCall::apiUrl(), _service.apiUrl());
        QCOMPARE(ServerApiCall::liveApiUrl, QStringLiteral("https://api.quavero.invalid/api.php"));
        QVERIFY(QUrl(ServerApiCall::liveApiUrl).path() == QLatin1String("/api.php"));
    }

    void pingSucceeds()
    {
        // The logger has to exist before the call, as it holds the events logged during its
        // lifetime.
        BufferedLogger logger;
        PingApiCall call;
        call.execute_E(nullptr);
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        QCOMPARE(pings().size(), 1);
        QCOMPARE(pings().first().statusCode, QStringLiteral("0"));
        QVERIFY(logger.containsId(0xa5de1cbc_msg));
        // The success message is the last event of the call, and its first argument is the API id.
        QCOMPARE(logger.lastEvent().arguments().value(0).toString(), pingId);
        QVERIFY(call.responseDataElement().isElement());
    }

    void versionOfTheCatalogue()
    {
        GetAppVersionApiCall call;
        // Before an answer is read, the version is 0.0.0 and the date is invalid, so a caller can
        // tell that nothing has been received.
        QCOMPARE(call.latestReleaseVersion(), QVersionNumber(0, 0, 0));
        QVERIFY(!call.latestReleaseDate().isValid());
        call.execute_E(nullptr);
        QCOMPARE(call.latestReleaseVersion(), QVersionNumber(3, 5, 0));
        QCOMPARE(call.latestReleaseDate(), QDate(2025, 2, 14));
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        QCOMPARE(_service.log().entriesOf(QStringLiteral("74008092")).size(), 1);
    }

    // Answers of the version call that hold no usable segment read as 0 in its place.
    void versionOfAnAnswer_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QVersionNumber>("expected");
        QTest::newRow("whole") << QByteArray("<v a=\"3\" b=\"5\" c=\"1\"/>") << QVersionNumber(3, 5, 1);
        // Segments are judged one by one: -3 becomes 0 while the 4 before it is kept, giving
        // 4.0.0. In the next row "x" and the missing b both read as 0, but the 2 survives.
        QTest::newRow("negative segment") << QByteArray("<v a=\"4\" b=\"-3\" c=\"0\"/>") << QVersionNumber(4, 0, 0);
        QTest::newRow("no number") << QByteArray("<v a=\"x\" c=\"2\"/>") << QVersionNumber(0, 0, 2);
    }

    void versionOfAnAnswer()
    {
        QFETCH(QByteArray, version);
        QFETCH(QVersionNumber, expected);
        GetAppVersionApiCall call;
        // Feeds the answer straight to the reader without a request. The status with code 0 is
        // needed, or the answer would be rejected before the version is looked at.
        call.readResponse_E("<r><s t=\"3\" c=\"0\"/><d>" + version + "</d></r>");
        QCOMPARE(call.latestReleaseVersion(), expected);
    }

    void envelopeAsTheServiceReadIt()
    {
        // The locale is taken into the request when the call is constructed, so the setting can be
        // removed right after that and does not reach other tests. "de_AT" is sent as "de-AT".
        Settings::setValue(QuaveroApp::preferredLocaleSetting, QStringLiteral("de_AT"));
        TestCall call;
        Settings::remove(QuaveroApp::preferredLocaleSetting);
        // A setting with an empty value is left out of the request, which is why the list compared
        // below has two entries and not three.
        call.addSetting_E(QStringLiteral("empty"), QString());
        // The blanks at both ends and in the middle must arrive unchanged; a reader or writer that
        // trims text would break this.
        call.addSetting_E(QStringLiteral("extra"), QStringLiteral(" x y "));
        const QByteArray before = documentBytes(call.requestDocument());
        call.execute_E(nullptr);
        // Sending must not alter the document, since a retry sends the same call again.
        QCOMPARE(documentBytes(call.requestDocument()), before);

        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        QCOMPARE(pings().size(), 1);
        const RequestLog::Entry entry = pings().first();
        QVERIFY2(entry.parsed, qPrintable(entry.parseError));
        // The order of the children is part of what is checked, not just their presence.
        QCOMPARE(entry.call.childOrder, (QStringList{"c", "a", "s", "d"}));
        QCOMPARE(entry.call.apiId, pingId);
        QCOMPARE(entry.call.apiVersion, QStringLiteral("3"));
        QCOMPARE(entry.call.clientVersion, QCoreApplication::applicationVersion());
        QCOMPARE(entry.call.clientSystem, QSysInfo::prettyProductName());
        // The attribute for the key is present even over plain http, but it is empty.
        QVERIFY(entry.call.hasMachineKey);
        QCOMPARE(entry.call.machineKey, QString()); // plain http
        // Settings keep the order in which they were added, and the locale comes first because the
        // constructor puts it in.
        const QList<QPair<QString, QString>> settings = {{"ploc", "de-AT"}, {"extra", " x y "}};
        QCOMPARE(entry.call.settings, settings);
        QVERIFY(entry.call.data.isNull() == false && entry.call.data.children.empty());
        // UTF-8, with its length and type.
        // Compact: the document element is one line without indentation, after the declaration.
        QVERIFY(entry.body.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        const QByteArray element = entry.body.mid(entry.body.indexOf("<r>"));
        QVERIFY2(element.endsWith("</r>") && !element.contains('\n') && !element.contains('\t'),
                 entry.body.constData());
        // Byte for byte equal here because the key was already empty in the document; over a mixed
        // connection the two can differ, as machineKeyOnlyOverTls() shows.
        QCOMPARE(entry.body, before);
        QCOMPARE(RequestLog::header(entry, "Content-Type"), QByteArray("application/xml; charset=UTF-8"));
        // The length counts bytes of the UTF-8 body, not characters.
        QCOMPARE(RequestLog::header(entry, "Content-Length").toInt(), entry.body.size());

        // Without the setting the locale is the default one.
        TestCall plain;
        QCOMPARE(XmlUtil::nodeText(XmlUtil::queryNode(plain.requestDocument(), QStringLiteral("r/s/ploc"))),
                 QLocale().bcp47Name());
    }

    void faults_data()
    {
        QTest::addColumn<ServiceFault>("fault");
        QTest::addColumn<int>("timeLimit");
        QTest::addColumn<quint32>("id"); // 0: success
        QTest::addColumn<QString>("detail");

        // Marks rows where the second argument must hold some text whose wording is not fixed
        // here.
        const QString anyText = QStringLiteral("*");
        const QString timeout = QStringLiteral("Network timeout error");
        QTest::newRow("404") << ServiceFault::httpStatus(404) << 5000 << 0xe998cb2c_msg << anyText;
        QTest::newRow("500") << ServiceFault::httpStatus(500) << 5000 << 0xe998cb2c_msg << anyText;
        QTest::newRow("503") << ServiceFault::httpStatus(503) << 5000 << 0xe998cb2c_msg << anyText;
        QTest::newRow("empty body") << ServiceFault::emptyBody() << 5000 << 0x5dca8c39_msg << "";
        QTest::newRow("no XML") << ServiceFault::nonXmlBody() << 5000 << 0x5dca8c39_msg << "";
        QTest::newRow("no status") << ServiceFault::noStatus() << 5000 << 0x15d06d63_msg << "";
        QTest::newRow("code 2") << ServiceFault::statusCode("2") << 5000 << 0x15d06d63_msg << "";
        QTest::newRow("code not a number") << ServiceFault::statusCode("ok") << 5000 << 0x15d06d63_msg << "";
        QTest::newRow("code empty") << ServiceFault::statusCode("") << 5000 << 0x15d06d63_msg << "";
        QTest::newRow("unavailable") << ServiceFault::errorCode("1127aea6") << 5000 << 0x8ccbf554_msg << "";
        // The code is compared without regard to case, so both spellings lead to the message for
        // an unavailable service.
        QTest::newRow("unavailable, upper case") << ServiceFault::errorCode("1127AEA6") << 5000 << 0x8ccbf554_msg << "";
        QTest::newRow("other error") << ServiceFault::errorCode("deadbeef") << 5000 << 0x73ab8d00_msg << "deadbeef";
        // A code that is not hexadecimal still counts as an error from the service, and its text
        // is passed on as it came.
        QTest::newRow("error not hexadecimal") << ServiceFault::errorCode("busy!") << 5000 << 0x73ab8d00_msg << "busy!";
        QTest::newRow("error empty") << ServiceFault::errorCode("") << 5000 << 0x73ab8d00_msg << "";
        // A delay of 300 ms against a limit of 5000 ms must go unnoticed. The next row turns this
        // around: nothing arrives within a limit of 300 ms.
        QTest::newRow("delay within the limit") << ServiceFault::delay(300) << 5000 << 0u << "";
        QTest::newRow("silence") << ServiceFault::silence() << 300 << 0xe998cb2c_msg << timeout;
        // A byte every 100 ms keeps the inactivity limit from running out; the whole exchange may
        // take four times the limit.
        QTest::newRow("trickle") << ServiceFault::trickle(1, 100, 4096) << 300 << 0xe998cb2c_msg
                                 << "The transfer did not end within 1.2 seconds.";
        // One byte over the limit of 16 x 1024 x 1024 = 16777216 bytes, the smallest answer that
        // is refused for its size.
        QTest::newRow("oversize") << ServiceFault::oversize(16 * 1024 * 1024 + 1) << 5000 << 0xe998cb2c_msg
                                  << "The response is larger than 16777216 bytes.";
        // Without a declared length the client cannot refuse the answer from its header and has to
        // notice the excess while receiving.
        QTest::newRow("oversize, length undeclared") << ServiceFault::oversize(16 * 1024 * 1024 + 1, false) << 5000
                                                     << 0xe998cb2c_msg << "The response is larger than 16777216 bytes.";
    }

    void faults()
    {
        QFETCH(ServiceFault, fault);
        QFETCH(int, timeLimit);
        QFETCH(quint32, id);
        QFETCH(QString, detail);
        // One fault and one direct execute_E() give exactly one request, as the retries belong to
        // executeReliably_E().
        _service.faults().add(pingId, fault);
        BufferedLogger logger;
        TestCall call(timeLimit);
        const QByteArray request = documentBytes(call.requestDocument());
        const std::optional<Exception> thrown = TestSupport::thrownBy([&] { call.execute_E(nullptr); });
        // A client that gave up may leave the stand-in still sending.
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        QCOMPARE(pings().size(), 1);
        QCOMPARE(pings().first().fault, fault.describe());
        // A failed call leaves its request document as it was, so the same call can be executed
        // again.
        QCOMPARE(documentBytes(call.requestDocument()), request);
        if (id == 0) {
            QVERIFY2(!thrown, thrown ? qPrintable(thrown->message()) : "");
            return;
        }
        QVERIFY(thrown);
        // Compared as hexadecimal text, so that a mismatch prints the ids the way they are written
        // in the code.
        QCOMPARE(QString::number(thrown->id(), 16), QString::number(id, 16));
        // The exception is already logged when it reaches the caller, and the logger holds the
        // event under the same id.
        QVERIFY(thrown->isLogged());
        QVERIFY(logger.containsId(id));
        if (id == 0x5dca8c39_msg)
            return; // the XML reader's own arguments
        // The first argument is the API id in all remaining cases. The two ids excluded below
        // carry nothing else; the others add a detail, such as "deadbeef" for an unknown error
        // code.
        QCOMPARE(thrown->arguments().value(0).toString(), pingId);
        if (detail == QLatin1String("*"))
            QVERIFY(!thrown->arguments().value(1).toString().isEmpty());
        else if (id != 0x15d06d63_msg && id != 0x8ccbf554_msg)
            QCOMPARE(thrown->arguments().value(1).toString(), detail);
        else
            QCOMPARE(thrown->arguments().size(), 1);
    }

    void statusOfAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<quint32>("id"); // 0: success
        QTest::addColumn<int>("time");
        // Neither a time nor a data element is required for success; a missing time is logged as
        // 0, and so is one that is not a number.
        QTest::newRow("success without time") << QByteArray("<r><s c=\"0\"/></r>") << 0u << 0;
        QTest::newRow("success with time") << QByteArray("<r><s t=\"12\" c=\"0\"/><d/></r>") << 0u << 12;
        QTest::newRow("time not a number") << QByteArray("<r><s t=\"soon\" c=\"0\"/></r>") << 0u << 0;
        QTest::newRow("no status") << QByteArray("<r><d/></r>") << 0x15d06d63_msg << 0;
        // The status counts only as a child of the root r, so a well-formed document with another
        // root is treated like one without a status.
        QTest::newRow("status outside r") << QByteArray("<x><s c=\"0\"/></x>") << 0x15d06d63_msg << 0;
        QTest::newRow("code missing") << QByteArray("<r><s t=\"1\"/></r>") << 0x15d06d63_msg << 0;
        // Code 1 announces an error of the service. If the error itself is missing, the call still
        // fails with the message for service errors, not with the one for an unusable status.
        QTest::newRow("code 1 without error") << QByteArray("<r><s c=\"1\"/></r>") << 0x73ab8d00_msg << 0;
        QTest::newRow("empty") << QByteArray() << 0x5dca8c39_msg << 0;
        QTest::newRow("cut off") << QByteArray("<r><s c=\"0\"") << 0x5dca8c39_msg << 0;
    }

    void statusOfAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(quint32, id);
        QFETCH(int, time);
        BufferedLogger logger;
        TestCall call;
        const std::optional<Exception> thrown = TestSupport::thrownBy([&] { call.readResponse_E(answer); });
        if (id != 0) {
            QVERIFY(thrown);
            QCOMPARE(QString::number(thrown->id(), 16), QString::number(id, 16));
            return;
        }
        QVERIFY(!thrown);
        QVERIFY(logger.containsId(0xa5de1cbc_msg));
        // Compares the complete argument list, so the success message carries the API id and the
        // time and nothing more.
        QCOMPARE(logger.lastEvent().arguments(), (QList<QVariant>{pingId, time}));
    }

    // The stored answer is replaced as soon as a new one parses, before its status is judged. Text
    // that is no XML leaves "kept" in place, while the answer with code 2 throws but has already
    // put "new" there.
    void responseKeepsTheLastAnswerThatParsed()
    {
        TestCall call;
        call.readResponse_E("<r><s c=\"0\"/><d><kept/></d></r>");
        QUAVERO_COMPARE_THROWN(call.readResponse_E("no XML"), 0x5dca8c39_msg);
        QCOMPARE(call.responseDataElement().firstChildElement().tagName(), QStringLiteral("kept"));
        QUAVERO_COMPARE_THROWN(call.readResponse_E("<r><s c=\"2\"/><d><new/></d></r>"), 0x15d06d63_msg);
        QCOMPARE(call.responseDataElement().firstChildElement().tagName(), QStringLiteral("new"));
    }

    void settingsAndData()
    {
        TestCall call;
        call.addSetting_E(QStringLiteral("empty"), QString());
        call.addSetting_E(QStringLiteral("por"), QStringLiteral("2"));
        const QDomNode settings = XmlUtil::queryNode(call.requestDocument(), QStringLiteral("r/s"));
        // The two children are the locale from the constructor and "por"; the empty setting adds
        // none.
        QCOMPARE(XmlUtil::query(settings, QStringLiteral("*")).size(), 2);
        QVERIFY(XmlUtil::queryNode(settings, QStringLiteral("empty")).isNull());
        QCOMPARE(call.requestDataElement().tagName(), QStringLiteral("d"));
        // Until an answer has been read the data element is null, so callers have to check it
        // before they use it.
        QVERIFY(call.responseDataElement().isNull());
        QCOMPARE(call.apiId(), pingId);
    }

    void retries_data()
    {
        QTest::addColumn<QList<ServiceFault>>("plan");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<quint32>("id"); // 0: success

        const ServiceFault failure = ServiceFault::httpStatus(500);
        const ServiceFault unavailable = ServiceFault::errorCode("1127aea6");
        // Four failures are planned but three are used, which proves that the calls stop by
        // themselves and not because the plan has run out. init() clears the one left over.
        QTest::newRow("three failures") << QList<ServiceFault>{failure, failure, failure, failure} << 3
                                        << 0xe998cb2c_msg;
        QTest::newRow("two failures, then success") << QList<ServiceFault>{failure, failure} << 3 << 0u;
        QList<ServiceFault> unavailableFirst{unavailable};
        for (int i = 0; i < 10; ++i)
            unavailableFirst.append(failure);
        // An unavailable service at the first attempt raises the limit from three attempts to ten.
        // The plan holds 11 faults: the first attempt takes the unavailable one, nine failures
        // follow, and one stays unused.
        QTest::newRow("unavailable, then failures: ten attempts") << unavailableFirst << 10 << 0xe998cb2c_msg;
        // Here the unavailable answer comes at the third attempt, where the ordinary limit is
        // reached already. It does not extend the run, and the caller gets its message instead of
        // that of the earlier failures.
        QTest::newRow("unavailable on the third attempt ends")
            << QList<ServiceFault>{failure, failure, unavailable, failure} << 3 << 0x8ccbf554_msg;
        // Both faults are used up, so the third attempt meets a normal answer.
        QTest::newRow("unavailable twice, then success") << QList<ServiceFault>{unavailable, unavailable} << 3 << 0u;
    }

    void retries()
    {
        QFETCH(QList<ServiceFault>, plan);
        QFETCH(int, attempts);
        QFETCH(quint32, id);
        for (const ServiceFault &fault : plan)
            _service.faults().add(pingId, fault);
        BufferedLogger logger;
        PingApiCall call;
        // The exception of the last attempt is the one that reaches the caller; those of earlier
        // attempts show up only in the log.
        const std::optional<Exception> thrown =
            TestSupport::thrownBy([&] { ServerApiCall::executeReliably_E(&call, nullptr); });
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        QCOMPARE(pings().size(), attempts);
        if (id == 0) {
            QVERIFY(!thrown);
            return;
        }
        QVERIFY(thrown);
        QCOMPARE(QString::number(thrown->id(), 16), QString::number(id, 16));
        // Every failed attempt was logged.
        QCOMPARE(eventsWithId(logger, 0xe998cb2c_msg) + eventsWithId(logger, 0x8ccbf554_msg), attempts);
    }

    // The two ways of calling differ for a cancelled progress object: executeReliably_E() returns
    // quietly, whereas execute_E() throws. Neither sends a request.
    void cancelBeforeTheFirstAttempt()
    {
        CombinedProgressObject progress;
        progress.cancel();
        PingApiCall call;
        ServerApiCall::executeReliably_E(&call, &progress);
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        QVERIFY(pings().isEmpty());
        // Directly, a cancelled request is not sent either; it fails without details.
        const std::optional<Exception> thrown = TestSupport::thrownBy([&] { call.execute_E(&progress); });
        QVERIFY(thrown);
        // The empty second argument is what distinguishes a cancelled request from a network
        // failure, where it holds a text.
        QCOMPARE(thrown->arguments(), (QList<QVariant>{pingId, QString()}));
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        QVERIFY(pings().isEmpty());
    }

    void progressOfExchanges()
    {
        // Finished by a successful exchange only: after a failed one a cancel still reaches the
        // caller's retries.
        CombinedProgressObject succeeded;
        PingApiCall call;
        call.execute_E(&succeeded);
        QVERIFY(succeeded.isFinished());
        CombinedProgressObject failed;
        _service.faults().add(pingId, ServiceFault::errorCode("deadbeef"));
        QUAVERO_COMPARE_THROWN(call.execute_E(&failed), 0x73ab8d00_msg);
        // Were the progress ended by a failure, a cancel between two attempts would have no effect
        // and the retries would go on.
        QVERIFY(!failed.isEnded());
        failed.cancel();
        QVERIFY(failed.isCanceled());
    }

    void cancelDuringThePause()
    {
        // The service stays unavailable and the pause is long: a cancel ends the wait.
        ServerApiCall::unavailablePause = 600000;
        // The fault is planned ten times, so a retry that slipped through would not find a normal
        // answer and end the call that way.
        _service.faults().add(pingId, ServiceFault::errorCode("1127aea6"), 10);
        CombinedProgressObject progress;
        std::unique_ptr<QThread> canceller(QThread::create([this, &progress] {
            // Waits until the first request has been logged, then a little longer, so that the
            // client has received the answer and entered its pause when the cancel comes.
            _service.log().waitForEntries(1, 30000);
            QThread::msleep(100);
            progress.cancel();
        }));
        canceller->start();
        PingApiCall call;
        // Must return without an exception, as a cancel during the pause is not reported as a
        // failure.
        ServerApiCall::executeReliably_E(&call, &progress);
        // The thread refers to the local progress object, so it has to be finished before that
        // goes out of scope.
        canceller->wait();
        ServerApiCall::unavailablePause = 100;
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        QCOMPARE(pings().size(), 1);
    }

    void requestsOfTwoThreadsAreSpaced()
    {
        constexpr int callsPerThread = 3;
        // Each thread makes its calls one after another with objects of its own, so the spacing
        // checked below has to be kept across threads by something the calls share.
        auto calls = [] {
            for (int i = 0; i < callsPerThread; ++i) {
                PingApiCall call;
                call.execute_E(nullptr);
            }
        };
        std::unique_ptr<QThread> first(QThread::create(calls));
        std::unique_ptr<QThread> second(QThread::create(calls));
        first->start();
        second->start();
        QVERIFY(first->wait(60000));
        QVERIFY(second->wait(60000));
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        const QList<RequestLog::Entry> entries = pings();
        QCOMPARE(entries.size(), 2 * callsPerThread);
        for (int i = 1; i < entries.size(); ++i) {
            // Measured from the end of one answer to the arrival of the next request, which also
            // rules out overlapping requests. Six requests give five gaps.
            const qint64 gap = entries.at(i).arrivedAt - entries.at(i - 1).answeredAt;
            // An entry without an answer time would make the gap look huge and pass, so the time
            // is checked to be set first.
            QVERIFY2(entries.at(i - 1).answeredAt > 0 && gap >= ServerApiCall::requestSpacing,
                     qPrintable(QStringLiteral("request %1 came %2 ms after the previous answer").arg(i).arg(gap)));
        }
    }

    void machineKeyOnlyOverTls()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        bool ok = false;
        TestSupport::makeTestCertificates(dir.path(), &ok);
        QVERIFY(ok);
        MetadataService secure;
        QString error;
        QVERIFY2(TestSupport::startTlsService(&secure, dir.path(), &error), qPrintable(error));
        const QString previousFolder = ExtNetworkAccessManager::certificatesFolder();
        // Makes the client accept the authority that signed the certificate made for this test.
        ExtNetworkAccessManager::setCertificatesFolder(dir.path() + QStringLiteral("/authorities"));
        const QString plainUrl = ServerApiCall::testApiUrl;
        // The address decides whether a call is built for https, so it is switched before the
        // calls are constructed.
        ServerApiCall::testApiUrl = secure.apiUrl();

        PingApiCall call;
        const std::optional<Exception> thrown = TestSupport::thrownBy([&] { call.execute_E(nullptr); });
        // Built for https and sent over http: the key stays behind.
        PingApiCall builtForTls;
        // This call was constructed while the address was https, so its document holds the key.
        // From here on the requests go over plain http.
        ServerApiCall::testApiUrl = plainUrl;
        builtForTls.execute_E(nullptr);
        // Address and folder are put back before the checks that follow, because a failing QVERIFY
        // leaves the function at once and later tests would run with the changed values.
        ExtNetworkAccessManager::setCertificatesFolder(previousFolder);
        QVERIFY2(!thrown, thrown ? qPrintable(thrown->message()) : "");

        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(secure);
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        const QList<RequestLog::Entry> secureEntries = secure.log().entriesOf(pingId);
        QCOMPARE(secureEntries.size(), 1);
        QVERIFY(secureEntries.first().secure);
        const QString key = secureEntries.first().call.machineKey;
        const QByteArray identifier = PlatformUtil::machineIdentifier();
        QCOMPARE(identifier.size(), 20);
        // The 20 bytes of the identifier make 40 hexadecimal digits, and the checksum over them
        // adds 8.
        QCOMPARE(key.size(), 48);
        QVERIFY(key.startsWith(QString::fromLatin1(identifier.toHex())));
        // The checksum is padded with zeros to eight digits: a value of 0x1a2b, for example, is
        // written as 00001a2b. Without the padding the key could be shorter than 48.
        QCOMPARE(key.right(8), QStringLiteral("%1").arg(ByteArrayUtil::crc32(identifier, 0, 0x04C11DB7), 8, 16,
                                                        QLatin1Char('0')));
        QCOMPARE(ServerApiCall::machineKey(), key);

        QCOMPARE(pings().size(), 1);
        QVERIFY(pings().first().call.hasMachineKey);
        QVERIFY(pings().first().call.machineKey.isEmpty());
        // The document itself still holds the key; it was left out of what was sent and not
        // deleted from the call.
        QCOMPARE(XmlUtil::nodeText(XmlUtil::queryNode(builtForTls.requestDocument(), QStringLiteral("r/c/@k"))), key);
    }

    // Runs the exchange through a client that shares no code with the application, so an error
    // made alike in its writer and its reader cannot hide.
    void independentClientGetsWellFormedAnswer()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString requestFile = dir.filePath(QStringLiteral("ping.xml"));
        const QString answerFile = dir.filePath(QStringLiteral("answer.xml"));
        QFile request(requestFile);
        QVERIFY(request.open(QIODevice::WriteOnly));
        request.write(documentBytes(PingApiCall().requestDocument()));
        // Closed here so that the content is on disk when the other process opens the file.
        request.close();
        // With -c, sys.argv[0] is "-c" itself, so the address, the request file and the answer
        // file are arguments 1 to 3. urlopen() raises an error for a failing HTTP status, which
        // ends the script with a non-zero exit code.
        const QString script = QStringLiteral(
            "import sys, urllib.request\n"
            "body = open(sys.argv[2], 'rb').read()\n"
            "request = urllib.request.Request(sys.argv[1], data=body,\n"
            "    headers={'Content-Type': 'application/xml; charset=UTF-8'})\n"
            "with urllib.request.urlopen(request, timeout=30) as answer:\n"
            "    open(sys.argv[3], 'wb').write(answer.read())\n");
        bool ok = false;
        TestSupport::runTool(TestSupport::systemPython(), {QStringLiteral("-c"), script, _service.apiUrl(), requestFile,
                                                           answerFile},
                             &ok);
        QVERIFY(ok);
        // xmllint reads the answer and reports whether it is well-formed; --noout keeps it from
        // printing the document.
        TestSupport::runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), answerFile}, &ok);
        QVERIFY(ok);
        QFile answer(answerFile);
        QVERIFY(answer.open(QIODevice::ReadOnly));
        PingApiCall reader;
        // The application's own reader has to accept the same bytes; it throws if the status is
        // missing or reports an error.
        reader.readResponse_E(answer.readAll());
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        QCOMPARE(pings().size(), 1);
        QCOMPARE(pings().first().statusCode, QStringLiteral("0"));
    }

    void serviceRefusesBadRequests_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("errorCode"); // empty: success
        // The smallest request that is accepted: neither client data nor settings nor a data
        // element are needed.
        QTest::newRow("valid") << QByteArray("<r><a i=\"5d81fc49\" v=\"3\"/></r>") << QString();
        QTest::newRow("not XML") << QByteArray("ping") << MetadataService::malformedRequestError();
        QTest::newRow("cut off") << QByteArray("<r><a i=\"5d81fc49\" v=\"3\"/>") << MetadataService::malformedRequestError();
        // Well-formed, but with the wrong root element, which the service treats in the same way
        // as text that is no XML.
        QTest::newRow("other root") << QByteArray("<q><a i=\"5d81fc49\" v=\"3\"/></q>")
                                    << MetadataService::malformedRequestError();
        QTest::newRow("entity declarations")
            << QByteArray("<!DOCTYPE r [<!ENTITY x \"y\">]><r><a i=\"5d81fc49\" v=\"3\"/></r>")
            << MetadataService::malformedRequestError();
        QTest::newRow("no API id") << QByteArray("<r><c/><a v=\"3\"/><s/><d/></r>") << MetadataService::missingApiError();
        QTest::newRow("version 2") << QByteArray("<r><a i=\"5d81fc49\" v=\"2\"/></r>")
                                   << MetadataService::unsupportedVersionError();
        QTest::newRow("unknown API") << QByteArray("<r><a i=\"0badc0de\" v=\"3\"/></r>") << MetadataService::unknownApiError();
    }

    void serviceRefusesBadRequests()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, errorCode);
        // Sends the body as it is, bypassing ServerApiCall, which builds a complete envelope and
        // could not produce these requests.
        ExtNetworkRequest request{QUrl(_service.apiUrl())};
        request.setData(body);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/xml"));
        // Owns the reply, which must stay alive until its data has been read below.
        QObject owner;
        const ExtNetworkReply *reply = ExtNetworkAccessManager::httpRequest(QNetworkAccessManager::PostOperation,
                                                                            request, &owner);
        // A refused request is still a successful exchange for HTTP; the refusal is stated in the
        // answer's XML.
        QCOMPARE(reply->status(), int(ExtNetworkReply::Succeeded));
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        // Looks at all entries instead of pings(), since several of these requests carry no
        // readable API id or a different one.
        QCOMPARE(_service.log().entries().size(), 1);
        QCOMPARE(_service.log().entries().first().errorCode, errorCode);
        TestCall reader;
        const std::optional<Exception> thrown = TestSupport::thrownBy([&] { reader.readResponse_E(reply->data()); });
        if (errorCode.isEmpty()) {
            QVERIFY(!thrown);
        } else {
            QVERIFY(thrown);
            QCOMPARE(QString::number(thrown->id(), 16), QString::number(0x73ab8d00_msg, 16));
            // The client passes on the code it was given, so the refusal can be told from the
            // exception's second argument.
            QCOMPARE(thrown->arguments().value(1).toString(), errorCode);
        }
    }

    // Answers that a server other than the service may send: entities that expand to gigabytes
    // are refused before they expand, and an answer that the parser cannot hold in the memory
    // there is ends the call with an Exception instead of the program.
    void hostileAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<qint64>("memory"); // above what the test holds; 0: unlimited
        QTest::addColumn<quint32>("id");
        // A million references to an entity of 4000 bytes would expand to about 4 GB, while the
        // answer itself is only some 3 MB and stays below the size limit for responses.
        QByteArray expansion = "<!DOCTYPE r [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]><r><s c=\"0\"/><d>";
        expansion += QByteArray("&e;").repeated(1000000) + "</d></r>";
        QTest::newRow("a million references to an entity")
            << expansion << qint64(1024) * 1024 * 1024 << quint32(0x842c6963_msg);
        // Four million elements, a good deal more than a hundred bytes each in the document.
        const QByteArray elements = "<r><s c=\"0\"/><d>" + QByteArray("<a/>").repeated(4000000) + "</d></r>";
        // Four bytes for each of four million elements make about 16,000,000 bytes, just under the
        // limit of 16777216, so the answer is not refused for its size and reaches the parser. At
        // more than a hundred bytes an element the document needs over 400 MB, with 256 MB
        // allowed.
        QTest::newRow("more elements than memory") << elements << qint64(256) * 1024 * 1024 << quint32(0x4e1994b6_msg);
    }

    void hostileAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(qint64, memory);
        QFETCH(quint32, id);
        HttpTestServer server;
        QVERIFY(server.isListening());
        HttpTestResponse response;
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/xml")));
        response.body = answer;
        server.setResponse(QStringLiteral("/api.php"), response);
        const QString serviceUrl = ServerApiCall::testApiUrl;
        ServerApiCall::testApiUrl = server.url(QStringLiteral("/api.php")).toString();
        BufferedLogger logger;
        PingApiCall call;
        // Set as late as possible, so that the answer and the server already have their memory.
        // Where the limit cannot be set, the value becomes 0 and nothing is restored afterwards.
        if (memory > 0 && !TestSupport::MemoryUsage::limitAddressSpace(memory))
            memory = 0;
        const std::optional<Exception> thrown = TestSupport::thrownBy([&] { call.execute_E(nullptr); });
        // Lifted before the checks, which need memory for their own strings and may leave the
        // function early.
        if (memory > 0)
            TestSupport::MemoryUsage::restoreAddressSpace();
        ServerApiCall::testApiUrl = serviceUrl;
        QVERIFY(thrown);
        QCOMPARE(QString::number(thrown->id(), 16), QString::number(id, 16));
        // The failure has to be in the log as well, even when it came from a lack of memory.
        QVERIFY(logger.containsId(id));
    }

    // The pause belongs to the class ServerApiCall and not to this object, so the shortened value
    // would outlast the test.
    void cleanupTestCase()
    {
        ServerApiCall::unavailablePause = _defaultPause;
    }
};

} // namespace ServerApiCallTests

// The application object has to be a QuaveroApp, as endpoints() casts the running instance to it.
QUAVERO_TEST_APP_MAIN(ServerApiCallTests::TestServerApiCall)
#include "tst_serverapicall.moc"
