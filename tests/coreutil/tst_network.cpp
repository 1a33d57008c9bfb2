// Blocking HTTP access against servers on 127.0.0.1 that the test starts: bodies and targets,
// inactivity timeouts, redirections and their limits, TLS with a certification authority from the
// certificates folder, and the serialisation of requests from several threads.
#include "support/TestMain.h"

#include "support/ExternalTool.h"
#include "support/HttpTestServer.h"
#include "support/MemoryUsage.h"
#include "support/TestCatalogue.h"
#include "support/ThrownException.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/CombinedProgressObject.h"
#include "coreutil/Exception.h"
#include "coreutil/ExtNetworkAccessManager.h"
#include "coreutil/ExtNetworkReply.h"
#include "coreutil/ExtNetworkRequest.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

#include <QFile>
#include <QSslError>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <zlib.h>

#include <memory>

// Makes the type storable in a QVariant, which the columns of type HttpTestResponse in
// totalTimeout_data and contentEncodings_data need. The macro specialises a template of the global
// namespace, so it has to stay outside NetworkTests.
Q_DECLARE_METATYPE(HttpTestResponse)

namespace NetworkTests {

namespace {

HttpTestResponse body(const QByteArray &bytes)
{
    HttpTestResponse response;
    response.body = bytes;
    return response;
}

// The location goes into the header unchanged, so a caller may pass a path, a full address or a
// bare name such as "third". Resolving it is left to the client under test.
HttpTestResponse redirect(const QByteArray &location)
{
    HttpTestResponse response;
    response.status = 302;
    response.headers.append({"Location", location});
    return response;
}

HttpTestResponse silent()
{
    HttpTestResponse response;
    response.silent = true;
    return response;
}

// Sends the body in pieces with `interval` milliseconds between them. The piece size stays at the
// default of HttpTestResponse; a test that needs another one sets dripChunk itself, as
// bodySizeLimit does.
HttpTestResponse drip(const QByteArray &bytes, int interval)
{
    HttpTestResponse response;
    response.body = bytes;
    response.dripInterval = interval;
    return response;
}

// httpRequest hands back a raw pointer that the caller has to delete, so it goes straight into a
// unique_ptr. As `wait` is true by default, the call blocks and the reply can be checked as soon
// as it returns.
std::unique_ptr<ExtNetworkReply> get(const ExtNetworkRequest &request)
{
    return std::unique_ptr<ExtNetworkReply>(
        ExtNetworkAccessManager::httpRequest(QNetworkAccessManager::GetOperation, request, nullptr));
}

// `timeout` is the longest pause without data in milliseconds, not the length of the whole
// transfer; -1 switches it off. For a limit on the whole transfer, build a request, call
// setTotalTimeout and use the other overload.
std::unique_ptr<ExtNetworkReply> get(const QUrl &url, int timeout = 10000)
{
    ExtNetworkRequest request(url);
    request.timeout = timeout;
    return get(request);
}

// `size` bytes of the repeated pattern, deflated with zlib's window bits: 31 gzip, 15 zlib, -15
// bare deflate. Made piece by piece, so that a body of hundreds of megabytes needs no such memory.
QByteArray deflated(const QByteArray &pattern, qint64 size, int windowBits)
{
    // The zeroed structure leaves zalloc, zfree and opaque null, which deflateInit2 reads and
    // takes as a wish for zlib's own allocator.
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    QByteArray piece;
    // The piece holds whole patterns only, so sending it again and again continues the pattern
    // without a seam. A pattern of 28 bytes gives 2341 copies, 65548 bytes. The pattern must not
    // be empty, or this loop would not end.
    while (piece.size() < 64 * 1024)
        piece += pattern;
    QByteArray result;
    char out[16 * 1024];
    qint64 left = size;
    int flush = Z_NO_FLUSH;
    do {
        // The last round takes only what is left. 200 MiB from a one-byte pattern are 3200 rounds
        // of 65536 bytes; a text of 5600 bytes asked for once is a single round that uses only the
        // start of the piece.
        const int take = int(qMin<qint64>(left, piece.size()));
        left -= take;
        // Z_FINISH has to come with the last input, as it makes zlib write the final block and the
        // trailer. A size of 0 finishes in the first round and still gives a complete stream.
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<Bytef *>(piece.data());
        stream.avail_in = uInt(take);
        // A full output buffer means that zlib may hold more, so deflate is called again with the
        // same input until it leaves room in the buffer. Only then is the input used up, and after
        // Z_FINISH the stream complete.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, flush);
            result.append(out, int(sizeof out - stream.avail_out));
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return result;
}

// Only labels the bytes and does not compress them. Callers pass bytes that are already in that
// encoding, or on purpose some that are not, as the row "gzip, not compressed" does.
HttpTestResponse encoded(const QByteArray &encoding, const QByteArray &bytes)
{
    HttpTestResponse response = body(bytes);
    response.headers.append({"Content-Encoding", encoding});
    return response;
}

// The server's events of these paths only: transfers that a test abandoned may still end later.
QStringList eventsOf(const HttpTestServer &server, const QStringList &paths)
{
    QStringList events;
    for (const QString &event : server.events()) {
        // An event reads like "begin /first"; section 1 onwards is the part after the first space,
        // "/first". Paths are compared as a whole, so "/c" does not pick up "/cover", and the
        // order of the events is kept.
        if (paths.contains(event.section(QLatin1Char(' '), 1)))
            events.append(event);
    }
    return events;
}

} // namespace

// The test functions share one server. Its responses stay set from one function to the next, so
// each test sets the paths whose answers it relies on. "/missing" is the exception: it must never
// get a response, because httpErrorFails and failedDownloadThrows need it to be unknown. Functions
// ending in _data supply the rows for the function of the same name.
class TestNetwork : public QObject
{
    Q_OBJECT

    HttpTestServer *_server = nullptr;

private slots:
    void initTestCase()
    {
        // The texts that the replies put into their error lists.
        TestSupport::loadCatalogue(QStringLiteral(":/translations/coreutil.xml"));
        // The check after this line guards the whole class: when initTestCase fails, Qt Test skips
        // the test functions, so none of them runs against a server that does not listen.
        _server = new HttpTestServer;
        QVERIFY(_server->isListening());
    }

    void cleanupTestCase() { delete _server; }

    // Qt Test calls this before each test function and each data row, so checks of the events see
    // nothing from earlier tests that had already ended. The responses are not cleared.
    void init() { _server->clearEvents(); }

    void requestDefaults()
    {
        ExtNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1/")));
        QCOMPARE(request.header(QNetworkRequest::UserAgentHeader).toString(),
                 QStringLiteral("Mozilla/5.0 (Macintosh; Intel Mac OS X 10.15; rv:100.0) Gecko/20100101 Firefox/100.0"));
        QCOMPARE(request.dataTarget, int(ExtNetworkRequest::MemoryData));
        QCOMPARE(request.targetStream, nullptr);
        QVERIFY(request.wait);
        QCOMPARE(request.timeout, 10000);
        QCOMPARE(request.progress, nullptr);
        QVERIFY(!request.header(QNetworkRequest::ContentLengthHeader).isValid());

        request.setData("abc");
        QCOMPARE(request.header(QNetworkRequest::ContentLengthHeader).toInt(), 3);
        // Empty data has to take the Content-Length header away again. Otherwise the 3 from "abc"
        // would stay and announce a body that is no longer there.
        request.setData(QByteArray());
        QVERIFY(request.data.isEmpty());
        QVERIFY(!request.header(QNetworkRequest::ContentLengthHeader).isValid());
    }

    void bodyWithProgress()
    {
        _server->setResponse(QStringLiteral("/body"), body("hello world"));
        CombinedProgressObject progress;
        ExtNetworkRequest request(_server->url(QStringLiteral("/body")));
        request.progress = &progress;
        const auto reply = get(request);
        QCOMPARE(reply->status(), int(ExtNetworkReply::Succeeded));
        QCOMPARE(reply->data(), QByteArray("hello world"));
        QVERIFY(reply->errorText().isEmpty());
        QVERIFY(progress.isFinished());
        QCOMPARE(progress.childProgressCount(), 2);
        // The transfer is the second child and counts bytes: "hello world" gives 11 of 11. The
        // cast returns null for another type of progress, hence the check before it is used.
        auto *transfer = qobject_cast<LinearProgressObject *>(progress.childProgress(1));
        QVERIFY(transfer);
        QCOMPARE(transfer->currentValue(), 11);
        QCOMPARE(transfer->targetValue(), 11);
    }

    // The same request is sent twice with different targets. NoData still succeeds but keeps
    // nothing; StreamData writes the body into the caller's stream, and the reply offers the same
    // bytes through data() as well.
    void dataTargets()
    {
        _server->setResponse(QStringLiteral("/target"), body("payload"));
        ExtNetworkRequest request(_server->url(QStringLiteral("/target")));
        request.dataTarget = ExtNetworkRequest::NoData;
        auto reply = get(request);
        QCOMPARE(reply->status(), int(ExtNetworkReply::Succeeded));
        QVERIFY(reply->data().isEmpty());

        MemoryStream stream(QByteArray(), QIODevice::ReadWrite);
        request.dataTarget = ExtNetworkRequest::StreamData;
        // The request holds a plain pointer to the stream, so the stream has to live until the
        // blocking call has returned.
        request.targetStream = &stream;
        reply = get(request);
        QCOMPARE(reply->status(), int(ExtNetworkReply::Succeeded));
        QCOMPARE(stream.data_E(), QByteArray("payload"));
        QCOMPARE(reply->data(), QByteArray("payload"));
    }

    // The server sends the request body back, so finding it unchanged in the reply shows that the
    // data set with setData really went out with the POST.
    void postSendsData()
    {
        HttpTestResponse echo;
        echo.echo = true;
        _server->setResponse(QStringLiteral("/echo"), echo);
        ExtNetworkRequest request(_server->url(QStringLiteral("/echo")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/xml; charset=UTF-8"));
        request.setData("<request/>");
        std::unique_ptr<ExtNetworkReply> reply(
            ExtNetworkAccessManager::httpRequest(QNetworkAccessManager::PostOperation, request, nullptr));
        QCOMPARE(reply->status(), int(ExtNetworkReply::Succeeded));
        QCOMPARE(reply->data(), QByteArray("<request/>"));
    }

    // An operation that httpRequest does not handle still gives a reply object, not null and not
    // an exception. Its networkReply() is null and its status Failed, and the empty event list
    // shows that the server saw no request.
    void unsupportedOperationSendsNothing()
    {
        ExtNetworkRequest request(_server->url(QStringLiteral("/body")));
        std::unique_ptr<ExtNetworkReply> reply(
            ExtNetworkAccessManager::httpRequest(QNetworkAccessManager::CustomOperation, request, nullptr));
        QCOMPARE(reply->networkReply(), nullptr);
        QCOMPARE(reply->status(), int(ExtNetworkReply::Failed));
        QVERIFY(reply->data().isEmpty());
        QVERIFY(eventsOf(*_server, {QStringLiteral("/body")}).isEmpty());
    }

    // Shows that arriving data starts the timeout anew. If it covered the whole transfer, it would
    // strike at 500 ms, after two or three of the six pieces.
    void drippingServerIsNotCutOff()
    {
        // Six pieces 200 ms apart: 1.2 s in all, but never 500 ms without data.
        _server->setResponse(QStringLiteral("/drip"), drip("abcdef", 200));
        const auto reply = get(_server->url(QStringLiteral("/drip")), 500);
        QCOMPARE(reply->status(), int(ExtNetworkReply::Succeeded));
        QCOMPARE(reply->data(), QByteArray("abcdef"));
    }

    void silentServerTimesOut()
    {
        _server->setResponse(QStringLiteral("/silent"), silent());
        CombinedProgressObject progress;
        ExtNetworkRequest request(_server->url(QStringLiteral("/silent")));
        request.timeout = 500;
        request.progress = &progress;
        const auto reply = get(request);
        QCOMPARE(reply->status(), int(ExtNetworkReply::Failed));
        QCOMPARE(reply->error(), int(QNetworkReply::TimeoutError));
        // The list holds exactly one text, so errorText() equals that entry. The comparison is
        // with the English text from the catalogue that initTestCase loads.
        QCOMPARE(reply->errorTexts(), QStringList{QStringLiteral("Network timeout error")});
        QCOMPARE(reply->errorText(), QStringLiteral("Network timeout error"));
        QVERIFY(!progress.isFinished()); // no finished signal came
    }

    void cancelingTheProgressEndsTheWait()
    {
        _server->setResponse(QStringLiteral("/never"), silent());
        CombinedProgressObject progress;
        ExtNetworkRequest request(_server->url(QStringLiteral("/never")));
        // Without an inactivity timeout, and with a server that does not answer, only the
        // cancelling can end the wait.
        request.timeout = -1;
        request.progress = &progress;
        // The timer has to be started before the request, as get() blocks. It can fire only
        // because events are still handled while the request waits. With the progress as context,
        // it is dropped should the progress be destroyed first.
        QTimer::singleShot(300, &progress, &ProgressObject::cancel);
        const auto reply = get(request);
        // The transfer had not ended: the caller takes that as a failure and drops the reply.
        QCOMPARE(reply->status(), int(ExtNetworkReply::Running));
        QVERIFY(progress.isCanceled());
    }

    // The first request is the counter-check: pauses of 300 ms are too long for a timeout of 100
    // ms. The same response then arrives in full with -1, so the timeout alone made the
    // difference.
    void noTimeoutWithMinusOne()
    {
        _server->setResponse(QStringLiteral("/slow"), drip("xyz", 300));
        auto reply = get(_server->url(QStringLiteral("/slow")), 100);
        QCOMPARE(reply->status(), int(ExtNetworkReply::Failed));
        QCOMPARE(reply->error(), int(QNetworkReply::TimeoutError));
        reply = get(_server->url(QStringLiteral("/slow")), -1);
        QCOMPARE(reply->status(), int(ExtNetworkReply::Succeeded));
        QCOMPARE(reply->data(), QByteArray("xyz"));
    }

    // No response is set for this path, and the server answers that it does not exist. An HTTP
    // error status thus becomes a failed reply with a text, not an exception; download_E is what
    // throws, see failedDownloadThrows.
    void httpErrorFails()
    {
        const auto reply = get(_server->url(QStringLiteral("/missing")));
        QCOMPARE(reply->status(), int(ExtNetworkReply::Failed));
        QCOMPARE(reply->error(), int(QNetworkReply::ContentNotFoundError));
        QVERIFY(!reply->errorText().isEmpty());
    }

    void bodySizeLimit_data()
    {
        QTest::addColumn<bool>("declared");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<int>("bodyAfter"); // ms between the head and the body; 0: at once
        QTest::newRow("declared, over") << true << qint64(10) << false << 0;
        QTest::newRow("undeclared, over") << false << qint64(10) << false << 0;
        // The limit is inclusive: a body of 100 bytes passes a limit of 100. A limit of -1 in the
        // next row means none.
        QTest::newRow("declared, at the limit") << true << qint64(100) << true << 0;
        QTest::newRow("undeclared, no limit") << false << qint64(-1) << true << 0;
        // The declared length decides with the head, not after the first bytes of the body.
        QTest::newRow("declared, over, body held back") << true << qint64(10) << false << 600000;
    }

    void bodySizeLimit()
    {
        QFETCH(bool, declared);
        QFETCH(qint64, limit);
        QFETCH(bool, succeeds);
        QFETCH(int, bodyAfter);
        HttpTestResponse big = body(QByteArray(100, 'x'));
        // Without a declared length the client can only count the bytes as they arrive; with one
        // it can refuse as soon as it has the head. Both ways have to end in the same error text.
        big.omitContentLength = !declared;
        if (bodyAfter > 0) {
            // A chunk of 100 makes the whole body one piece, held back for ten minutes. A client
            // that waited for it would run into the inactivity timeout of 10 s and report that
            // instead, so the check for "larger than 10 bytes" proves that the head was enough.
            big.dripInterval = bodyAfter;
            big.dripChunk = 100;
        }
        _server->setResponse(QStringLiteral("/big"), big);
        ExtNetworkRequest request(_server->url(QStringLiteral("/big")));
        request.maxBodySize = limit;
        const auto reply = get(request);
        QCOMPARE(reply->status() == ExtNetworkReply::Succeeded, succeeds);
        if (succeeds)
            QCOMPARE(reply->data().size(), 100);
        else
            QVERIFY2(reply->errorText().contains(QStringLiteral("larger than 10 bytes")), qPrintable(reply->errorText()));
    }

    void downloadFollowsRedirections()
    {
        _server->setResponse(QStringLiteral("/a"), redirect("/b"));
        // The first hop uses a path and this one a full address, so both forms are covered. The
        // events checked below also show that each request has ended before the next one begins.
        _server->setResponse(QStringLiteral("/b"), redirect(_server->url(QStringLiteral("/c")).toEncoded()));
        _server->setResponse(QStringLiteral("/c"), body("cover C"));
        QCOMPARE(ExtNetworkAccessManager::download_E(_server->url(QStringLiteral("/a")).toString()), QByteArray("cover C"));
        QCOMPARE(eventsOf(*_server, {QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")}),
                 (QStringList{QStringLiteral("begin /a"), QStringLiteral("end /a"), QStringLiteral("begin /b"),
                              QStringLiteral("end /b"), QStringLiteral("begin /c"), QStringLiteral("end /c")}));

        // A relative target is resolved against the address asked for last.
        _server->setResponse(QStringLiteral("/dir/first"), redirect("/dir/sub/second"));
        // Seen from /dir/sub/second, "third" is /dir/sub/third. Resolved against the first address
        // it would be /dir/third, which has no response, and the download would fail.
        _server->setResponse(QStringLiteral("/dir/sub/second"), redirect("third"));
        _server->setResponse(QStringLiteral("/dir/sub/third"), body("relative"));
        QCOMPARE(ExtNetworkAccessManager::download_E(_server->url(QStringLiteral("/dir/first")).toString()),
                 QByteArray("relative"));
    }

    // /x leads to /y and back to /x. The exception names the address of /x twice, as the chain
    // both starts and closes there. The message that is logged has another id than the one that is
    // thrown, and both are checked.
    void circularRedirectionThrows()
    {
        _server->setResponse(QStringLiteral("/x"), redirect("/y"));
        _server->setResponse(QStringLiteral("/y"), redirect("/x"));
        BufferedLogger logger;
        const QString url = _server->url(QStringLiteral("/x")).toString();
        const auto thrown = TestSupport::thrownBy([&] { ExtNetworkAccessManager::download_E(url); });
        QVERIFY(thrown);
        QCOMPARE(thrown->id(), 0xc00985c9_msg);
        QCOMPARE(thrown->arguments(), (QList<QVariant>{url, url}));
        QVERIFY(logger.containsId(0xdeae0d1c_msg));
        QVERIFY(!logger.containsId(0xc00985c9_msg)); // thrown without logging
    }

    void redirectionLimit()
    {
        // With a limit of 10 this makes /hop0 to /hop11 redirect to their successors. The two
        // lines after the loop then replace /hop10 and /hop11 with bodies, so the chain from /hop0
        // to /hop10 has exactly ten redirections.
        for (int i = 0; i <= ExtNetworkAccessManager::maxRedirections + 1; ++i)
            _server->setResponse(QStringLiteral("/hop%1").arg(i), redirect("/hop" + QByteArray::number(i + 1)));
        _server->setResponse(QStringLiteral("/hop%1").arg(ExtNetworkAccessManager::maxRedirections), body("ten"));
        _server->setResponse(QStringLiteral("/hop%1").arg(ExtNetworkAccessManager::maxRedirections + 1), body("eleven"));
        // Ten redirections are followed, eleven are not.
        QCOMPARE(ExtNetworkAccessManager::download_E(_server->url(QStringLiteral("/hop0")).toString()), QByteArray("ten"));
        // Turning /hop10 back into a redirection makes /hop11 the eleventh step. That page has a
        // body, so only the limit can make the download fail here.
        _server->setResponse(QStringLiteral("/hop%1").arg(ExtNetworkAccessManager::maxRedirections),
                             redirect("/hop" + QByteArray::number(ExtNetworkAccessManager::maxRedirections + 1)));
        BufferedLogger logger;
        QUAVERO_COMPARE_THROWN(ExtNetworkAccessManager::download_E(_server->url(QStringLiteral("/hop0")).toString()), 0x55725fbe_msg);
        QVERIFY(logger.containsId(0xe81d3147_msg));
    }

    void onlyHttpAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("file") << QStringLiteral("file:///etc/hostname");
        QTest::newRow("resource") << QStringLiteral("qrc:/translations/coreutil.xml");
        // No FTP server is needed on this address: the scheme alone decides, and the error
        // expected is the same as for the other rows.
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/cover.jpg");
        QTest::newRow("redirect to file") << QStringLiteral("/to-file");
        QTest::newRow("redirect to resource") << QStringLiteral("/to-qrc");
    }

    void onlyHttpAddresses()
    {
        QFETCH(QString, url);
        _server->setResponse(QStringLiteral("/to-file"), redirect("file:///etc/hostname"));
        _server->setResponse(QStringLiteral("/to-qrc"), redirect("qrc:/translations/coreutil.xml"));
        // Rows that start with a slash are paths on the test server, whose full address is known
        // only at run time. The other rows are passed on as they are. Both kinds have to end in
        // the same exception, whether the address was given directly or came from a redirection.
        if (url.startsWith(QLatin1Char('/')))
            url = _server->url(url).toString();
        BufferedLogger logger;
        QUAVERO_COMPARE_THROWN(ExtNetworkAccessManager::download_E(url), 0x717fc1e9_msg);
        QVERIFY(logger.containsId(0x6f4cc5f6_msg));
    }

    void totalTimeout_data()
    {
        QTest::addColumn<HttpTestResponse>("response");
        QTest::addColumn<int>("timeout");
        QTest::addColumn<int>("totalTimeout");
        QTest::addColumn<bool>("succeeds");
        // A byte a second never trips the inactivity timeout; only the total time stops it.
        QTest::newRow("byte a second") << drip(QByteArray(60, 'd'), 1000) << 10000 << 1500 << false;
        // With the inactivity timeout off and no data coming, the total time is the only thing
        // that can end this request.
        QTest::newRow("silent, no inactivity timeout") << silent() << -1 << 500 << false;
        QTest::newRow("quick answer") << body("quick") << 10000 << 10000 << true;
        QTest::newRow("small pieces within the time") << drip("abc", 20) << 10000 << 20000 << true;
        // A total timeout of 0 means no limit, not a limit that has already passed.
        QTest::newRow("no total timeout") << drip("abc", 20) << 10000 << 0 << true;
    }

    void totalTimeout()
    {
        QFETCH(HttpTestResponse, response);
        QFETCH(int, timeout);
        QFETCH(int, totalTimeout);
        QFETCH(bool, succeeds);
        _server->setResponse(QStringLiteral("/total"), response);
        ExtNetworkRequest request(_server->url(QStringLiteral("/total")));
        request.timeout = timeout;
        request.setTotalTimeout(totalTimeout);
        const auto reply = get(request);
        if (succeeds) {
            QVERIFY2(reply->status() == ExtNetworkReply::Succeeded, qPrintable(reply->errorText()));
            QCOMPARE(reply->data(), response.body);
            return;
        }
        QCOMPARE(reply->status(), int(ExtNetworkReply::Failed));
        QCOMPARE(reply->error(), int(QNetworkReply::TimeoutError));
        // Both kinds of timeout give the error TimeoutError, so only this text tells them apart.
        // The time is shown in seconds in the format of the default locale; dividing by 1000.0
        // keeps the fraction, so that 1500 ms become 1.5 and 500 ms become 0.5.
        QCOMPARE(reply->errorText(), QStringLiteral("The transfer did not end within %1 seconds.")
                                         .arg(QLocale().toString(totalTimeout / 1000.0)));
    }

    // The setter turns values below zero into 0, so the field has a single value for "no limit".
    // This differs from `timeout`, where -1 is the value that switches the limit off.
    void totalTimeoutBelowZeroIsNone()
    {
        ExtNetworkRequest request(_server->url(QStringLiteral("/total")));
        QCOMPARE(request.totalTimeout, 0);
        request.setTotalTimeout(-5);
        QCOMPARE(request.totalTimeout, 0);
        request.setTotalTimeout(2500);
        QCOMPARE(request.totalTimeout, 2500);
    }

    void totalTimeoutReleasesTheSharedLock()
    {
        // The first request holds the lock until its total timeout; one queued behind it without a
        // limit then runs, and one whose own total timeout runs out while waiting sends nothing.
        _server->setResponse(QStringLiteral("/trickle"), drip(QByteArray(120, 't'), 1000));
        _server->setResponse(QStringLiteral("/queued"), body("queued"));
        _server->setResponse(QStringLiteral("/impatient"), body("impatient"));
        // Each thread fills its own Outcome through a pointer, and the test reads it only after
        // wait() has returned for that thread, so no lock is needed.
        struct Outcome
        {
            int status = -1;
            int error = -1;
            bool sent = false;
            QByteArray data;
        };
        auto fetch = [](const QUrl &url, int totalTimeout, Outcome *outcome) {
            ExtNetworkRequest request(url);
            request.setTotalTimeout(totalTimeout);
            std::unique_ptr<ExtNetworkReply> reply(
                ExtNetworkAccessManager::httpRequest(QNetworkAccessManager::GetOperation, request, nullptr));
            outcome->status = reply->status();
            outcome->error = reply->error();
            // A reply without a network reply has never been handed to the network. This tells a
            // request that gave up in the queue from one that timed out during its transfer.
            outcome->sent = reply->networkReply() != nullptr;
            outcome->data = reply->data();
        };
        Outcome trickle, queued, impatient;
        // The 120 bytes would take about two minutes, so the 4000 ms end the transfer. The 200 ms
        // of the third request run out long before that, while the lock is still held.
        std::unique_ptr<QThread> first(QThread::create(fetch, _server->url(QStringLiteral("/trickle")), 4000, &trickle));
        std::unique_ptr<QThread> second(QThread::create(fetch, _server->url(QStringLiteral("/queued")), 0, &queued));
        std::unique_ptr<QThread> third(QThread::create(fetch, _server->url(QStringLiteral("/impatient")), 200, &impatient));
        first->start();
        // The others may start only once the server has seen this request, as it surely holds the
        // lock by then. Otherwise one of them could get the lock first and the test would prove
        // nothing.
        QVERIFY(_server->waitForEvent(QStringLiteral("begin /trickle"), 10000));
        second->start();
        third->start();
        // The threads have to end before the test does, as destroying a running QThread aborts the
        // program. 30 s are ample for the 4 s that the first request may take.
        QVERIFY(third->wait(30000));
        QVERIFY(first->wait(30000));
        QVERIFY(second->wait(30000));
        QCOMPARE(trickle.status, int(ExtNetworkReply::Failed));
        QCOMPARE(trickle.error, int(QNetworkReply::TimeoutError));
        QCOMPARE(impatient.status, int(ExtNetworkReply::Failed));
        QCOMPARE(impatient.error, int(QNetworkReply::TimeoutError));
        QVERIFY(!impatient.sent);
        QCOMPARE(queued.status, int(ExtNetworkReply::Succeeded));
        QCOMPARE(queued.data, QByteArray("queued"));
        QVERIFY(!_server->events().contains(QStringLiteral("begin /impatient")));
    }

    void contentEncodings_data()
    {
        QTest::addColumn<HttpTestResponse>("response");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray text = QByteArray("Cover art, again and again. ").repeated(200);
        QTest::newRow("identity") << encoded("identity", text) << text;
        QTest::newRow("gzip") << encoded("gzip", deflated(text, text.size(), 31)) << text;
        QTest::newRow("x-gzip") << encoded("x-gzip", deflated(text, text.size(), 31)) << text;
        QTest::newRow("deflate, zlib form") << encoded("deflate", deflated(text, text.size(), 15)) << text;
        // Servers send both forms under the name "deflate": with the zlib header as in the row
        // before, or without it as here. The client has to find out from the data which one it
        // got.
        QTest::newRow("deflate, bare") << encoded("deflate", deflated(text, text.size(), -15)) << text;
        // A gzip body may consist of several members one after the other. A decoder that stopped
        // at the first trailer would deliver "one " and lose the rest.
        QTest::newRow("gzip, two members")
            << encoded("gzip", deflated("one ", 4, 31) + deflated("two", 3, 31)) << QByteArray("one two");
        HttpTestResponse dripped = encoded("deflate", deflated("bare", 4, -15));
        dripped.dripInterval = 5;
        // When the bytes come singly, the first one has to be enough, or be kept until more
        // arrive, to tell the bare form from the zlib form. Data that comes in one block would not
        // test this.
        QTest::newRow("deflate, bare, a byte at a time") << dripped << QByteArray("bare");
        dripped = encoded("gzip", deflated("zipped", 6, 31));
        dripped.dripInterval = 5;
        QTest::newRow("gzip, a byte at a time") << dripped << QByteArray("zipped");
        // Failures: what arrived is not the body.
        const QByteArray gzip = deflated(text, text.size(), 31);
        // Half of the stream can be inflated without an error, but its end is missing. That has to
        // count as a failure and not as a shorter body.
        QTest::newRow("gzip, cut short") << encoded("gzip", gzip.left(gzip.size() / 2)) << QByteArray();
        QTest::newRow("gzip, not compressed") << encoded("gzip", text) << QByteArray();
        QTest::newRow("unknown encoding") << encoded("br", text) << QByteArray();
    }

    void contentEncodings()
    {
        QFETCH(HttpTestResponse, response);
        QFETCH(QByteArray, expected);
        _server->setResponse(QStringLiteral("/encoded"), response);
        const auto reply = get(_server->url(QStringLiteral("/encoded")));
        // An empty `expected` marks the rows that have to fail, so a row for an empty body that
        // succeeds would need a column of its own.
        if (expected.isEmpty()) {
            QCOMPARE(reply->status(), int(ExtNetworkReply::Failed));
            QVERIFY(!reply->errorText().isEmpty());
            return;
        }
        QVERIFY2(reply->status() == ExtNetworkReply::Succeeded, qPrintable(reply->errorText()));
        QCOMPARE(reply->data(), expected);
    }

    void compressionBombStopsAtTheLimit_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<int>("windowBits");
        QTest::newRow("gzip") << QByteArray("gzip") << 31;
        QTest::newRow("deflate") << QByteArray("deflate") << 15;
        QTest::newRow("bare deflate") << QByteArray("deflate") << -15;
    }

    void compressionBombStopsAtTheLimit()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(int, windowBits);
        // About 200 kB that inflate to 200 MB.
        const qint64 inflated = 200 * 1024 * 1024;
        // A single repeated byte is what deflate packs best, about a thousand to one. The pattern
        // is one byte long, and deflated() works in pieces, so building the response does not need
        // 200 MB either.
        _server->setResponse(QStringLiteral("/bomb"), encoded(encoding, deflated(QByteArray(1, '\0'), inflated, windowBits)));
        ExtNetworkRequest request(_server->url(QStringLiteral("/bomb")));
        // The compressed body of about 200 kB is well below this limit of 1 MiB. The request can
        // therefore fail only if the inflated bytes are counted.
        request.maxBodySize = 1024 * 1024;
        // The peak is a high-water mark that does not fall when memory is freed, so a short-lived
        // large buffer would show too. It is read after the response has been built, to keep that
        // work out of the result.
        const qint64 peakBefore = TestSupport::MemoryUsage::peakResidentBytes();
        const auto reply = get(request);
        QCOMPARE(reply->status(), int(ExtNetworkReply::Failed));
        QVERIFY2(reply->errorText().contains(QStringLiteral("larger than 1048576 bytes")), qPrintable(reply->errorText()));
        QVERIFY(reply->data().size() <= request.maxBodySize);
        // Nothing near the inflated size was ever held.
        const qint64 grown = TestSupport::MemoryUsage::peakResidentBytes() - peakBefore;
        // 64 MiB leave room for what a request normally needs and for the 1 MiB of body allowed,
        // yet lie far below the 200 MiB that inflating everything would take.
        QVERIFY2(grown < 64 * 1024 * 1024, qPrintable(QString::number(grown)));
    }

    void onlyHttpRequests_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("file") << QStringLiteral("file:///etc/hostname");
        QTest::newRow("data") << QStringLiteral("data:text/plain,secret");
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/cover.jpg");
        QTest::newRow("resource") << QStringLiteral("qrc:/translations/coreutil.xml");
        QTest::newRow("no scheme") << QStringLiteral("/etc/hostname");
    }

    void onlyHttpRequests()
    {
        QFETCH(QString, url);
        BufferedLogger logger;
        // The braces are needed: with round brackets the line would declare a function that takes
        // a QUrl named url.
        ExtNetworkRequest request{QUrl(url)};
        // A scheme other than http or https is refused with an exception, while an unsupported
        // operation gives a failed reply. Here the message thrown is also the one logged, which
        // differs from download_E.
        QUAVERO_COMPARE_THROWN(get(request), 0x99fae853_msg);
        QVERIFY(logger.containsId(0x99fae853_msg));
    }

    void followedRedirectionToOtherSchemeFails_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("file") << QByteArray("file:///etc/hostname");
        QTest::newRow("data") << QByteArray("data:text/plain,secret");
        QTest::newRow("ftp") << QByteArray("ftp://127.0.0.1/cover.jpg");
    }

    void followedRedirectionToOtherSchemeFails()
    {
        QFETCH(QByteArray, target);
        _server->setResponse(QStringLiteral("/elsewhere"), redirect(target));
        ExtNetworkRequest request(_server->url(QStringLiteral("/elsewhere")));
        // With this policy Qt follows the redirection itself, inside the request, so the address
        // of the target never passes through a new call of httpRequest. The refusal therefore
        // shows up as a failed reply. For the data address, the word "secret" in the body would
        // reveal that it had been followed.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        const auto reply = get(request);
        QCOMPARE(reply->status(), int(ExtNetworkReply::Failed));
        QVERIFY(!reply->data().contains("secret"));
        QVERIFY(!reply->errorText().isEmpty());
    }

    void downloadFailures_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("totalTimeout");
        QTest::addColumn<unsigned int>("id");
        QTest::addColumn<QString>("details");
        const QString tooLong = QStringLiteral("The transfer did not end within 1.5 seconds.");
        QTest::newRow("byte a second") << QStringLiteral("/drip-download") << 1500 << 0x1f8f85e4_msg << tooLong;
        // Four hops of six bytes at 100 ms each take about 2.4 s together, more than the 1.5 s
        // allowed. If each request got the full time anew, the chain would reach /slow5 and
        // succeed.
        QTest::newRow("redirections that take too long together")
            << QStringLiteral("/slow1") << 1500 << 0x1f8f85e4_msg << tooLong;
        // The body inflates to 1 MiB more than maxDownloadSize. There is no total timeout in this
        // row, so the size has to be what stops the download.
        QTest::newRow("gzip bomb") << QStringLiteral("/bomb-download") << 0 << 0x1f8f85e4_msg
                                   << QStringLiteral("larger than %1 bytes").arg(ExtNetworkAccessManager::maxDownloadSize);
        QTest::newRow("file") << QStringLiteral("file:///etc/hostname") << 0 << 0x717fc1e9_msg << QString();
        QTest::newRow("data") << QStringLiteral("data:text/plain,secret") << 0 << 0x717fc1e9_msg << QString();
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/cover.jpg") << 0 << 0x717fc1e9_msg << QString();
        QTest::newRow("redirect to data") << QStringLiteral("/to-data") << 0 << 0x717fc1e9_msg << QString();
    }

    void downloadFailures()
    {
        QFETCH(QString, url);
        QFETCH(int, totalTimeout);
        QFETCH(unsigned int, id);
        QFETCH(QString, details);
        _server->setResponse(QStringLiteral("/drip-download"), drip(QByteArray(60, 'd'), 1000));
        // Each hop takes about 0.6 s, well within the inactivity timeout; the chain does not.
        for (int i = 1; i <= 4; ++i) {
            HttpTestResponse hop = redirect("/slow" + QByteArray::number(i + 1));
            hop.body = "moving";
            hop.dripInterval = 100;
            _server->setResponse(QStringLiteral("/slow%1").arg(i), hop);
        }
        _server->setResponse(QStringLiteral("/slow5"), body("arrived"));
        _server->setResponse(QStringLiteral("/to-data"), redirect("data:text/plain,secret"));
        // The large body is built for its own row only, as compressing it takes time. This has to
        // come before `url` is turned into a full address, because both the comparison and
        // setResponse use the bare path.
        if (url == QLatin1String("/bomb-download")) {
            _server->setResponse(url, encoded("gzip", deflated(QByteArray(1, '\0'),
                                                               ExtNetworkAccessManager::maxDownloadSize + 1024 * 1024, 31)));
        }
        if (url.startsWith(QLatin1Char('/')))
            url = _server->url(url).toString();
        BufferedLogger logger;
        const auto thrown = TestSupport::thrownBy([&] { ExtNetworkAccessManager::download_E(url, totalTimeout); });
        QVERIFY(thrown);
        // Compared as hexadecimal text so that a failure shows the ids as they are written in the
        // source.
        QCOMPARE(QString::number(thrown->id(), 16), QString::number(id, 16));
        // value(1) gives an invalid QVariant when there is no such argument, so a missing one
        // leads to a failed check and not to a crash.
        QVERIFY2(thrown->arguments().value(1).toString().contains(details),
                 qPrintable(thrown->arguments().value(1).toString()));
    }

    // The counterpart to the slow chain in downloadFailures: four redirections within the time do
    // no harm. The last answer is compressed, so this also shows that download_E returns the
    // decoded body.
    void downloadWithinTheTotalTime()
    {
        for (int i = 1; i <= 4; ++i)
            _server->setResponse(QStringLiteral("/hop-quick%1").arg(i), redirect("/hop-quick" + QByteArray::number(i + 1)));
        _server->setResponse(QStringLiteral("/hop-quick5"), encoded("gzip", deflated("cover", 5, 31)));
        QCOMPARE(ExtNetworkAccessManager::download_E(_server->url(QStringLiteral("/hop-quick1")).toString(), 20000),
                 QByteArray("cover"));
    }

    // The exception carries the address as its first argument and the reason as its second. The
    // logger holds a message with another id, written on the way to the exception.
    void failedDownloadThrows()
    {
        BufferedLogger logger;
        const QString url = _server->url(QStringLiteral("/missing")).toString();
        const auto thrown = TestSupport::thrownBy([&] { ExtNetworkAccessManager::download_E(url); });
        QVERIFY(thrown);
        QCOMPARE(thrown->id(), 0x1f8f85e4_msg);
        QCOMPARE(thrown->arguments().value(0).toString(), url);
        QVERIFY(!thrown->arguments().value(1).toString().isEmpty());
        QVERIFY(logger.containsId(0xda4a09ff_msg));
    }

    void tlsWithCertificatesFolder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString d = dir.path();
        // The server is addressed by its IP address, so the certificate has to list that address
        // as a subject alternative name; otherwise the check of the host would fail even with a
        // trusted authority.
        QFile extensions(d + QStringLiteral("/server.ext"));
        QVERIFY(extensions.open(QIODevice::WriteOnly));
        extensions.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
        // Closing writes the buffered text to disk, which has to happen before openssl reads the
        // file in the last step.
        extensions.close();
        // A certification authority and a server certificate for 127.0.0.1 that it signed.
        const QList<QStringList> steps = {
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "/ca.key", "-out", d + "/ca.pem",
             "-days", "2", "-subj", "/CN=Test Authority", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
             "keyUsage=critical,keyCertSign,cRLSign"},
            {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "/server.key", "-out", d + "/server.csr", "-subj",
             "/CN=127.0.0.1"},
            {"x509", "-req", "-in", d + "/server.csr", "-CA", d + "/ca.pem", "-CAkey", d + "/ca.key", "-set_serial",
             "1", "-out", d + "/server.pem", "-days", "2", "-extfile", d + "/server.ext"},
        };
        // The order matters: the last step signs the request from the second with the key and
        // certificate from the first. Each step has to succeed before the next one runs.
        for (const QStringList &arguments : steps) {
            bool ok = false;
            TestSupport::runTool(QStringLiteral("openssl"), arguments, &ok);
            QVERIFY(ok);
        }
        // The authority gets a folder of its own, so that the folder given to the manager below
        // holds neither the keys nor the server's own certificate.
        QDir(d).mkdir(QStringLiteral("authorities"));
        QVERIFY(QFile::copy(d + QStringLiteral("/ca.pem"), d + QStringLiteral("/authorities/test-ca.pem")));

        HttpTestServer tlsServer(d + QStringLiteral("/server.pem"), d + QStringLiteral("/server.key"));
        QVERIFY(tlsServer.isListening());
        tlsServer.setResponse(QStringLiteral("/secure"), body("secret cover"));
        tlsServer.setResponse(QStringLiteral("/down"), redirect(_server->url(QStringLiteral("/c")).toEncoded()));
        _server->setResponse(QStringLiteral("/c"), body("cover C"));
        const QUrl secure = tlsServer.url(QStringLiteral("/secure"));
        QCOMPARE(secure.scheme(), QStringLiteral("https"));

        // The authority is unknown to the system: the TLS errors travel with the failure.
        auto reply = get(secure);
        QCOMPARE(reply->status(), int(ExtNetworkReply::Failed));
        // At least two texts: the one for the failed transfer and one or more for the TLS errors.
        // Either of the two errors listed below is accepted as the reason.
        QVERIFY2(reply->errorTexts().size() >= 2, qPrintable(reply->errorText()));
        const QStringList expected = {QSslError(QSslError::UnableToGetLocalIssuerCertificate).errorString(),
                                      QSslError(QSslError::UnableToVerifyFirstCertificate).errorString()};
        bool found = false;
        for (const QString &text : reply->errorTexts())
            found = found || expected.contains(text);
        QVERIFY2(found, qPrintable(reply->errorText()));

        // Placed in the certificates folder, it is trusted.
        const QString defaultFolder = ExtNetworkAccessManager::certificatesFolder();
        QCOMPARE(defaultFolder, QStringLiteral(":/certificates"));
        ExtNetworkAccessManager::setCertificatesFolder(d + QStringLiteral("/authorities"));
        reply = get(secure);
        QVERIFY2(reply->status() == ExtNetworkReply::Succeeded, qPrintable(reply->errorText()));
        QCOMPARE(reply->data(), QByteArray("secret cover"));
        QCOMPARE(ExtNetworkAccessManager::download_E(secure.toString()), QByteArray("secret cover"));

        // Never from https down to http.
        QUAVERO_COMPARE_THROWN(ExtNetworkAccessManager::download_E(tlsServer.url(QStringLiteral("/down")).toString()), 0x717fc1e9_msg);

        ExtNetworkAccessManager::setCertificatesFolder(defaultFolder);
        // With the old folder back, the same address has to fail again. This shows that the trust
        // ends with the setting and is not carried over from the requests that succeeded.
        reply = get(secure);
        QCOMPARE(reply->status(), int(ExtNetworkReply::Failed));
    }

    // The first body takes about 0.6 s, long enough for the second request to arrive while it
    // runs. If the two overlapped, "begin /second" would stand before "end /first" in the events.
    void requestsOfTwoThreadsRunOneAfterTheOther()
    {
        _server->setResponse(QStringLiteral("/first"), drip("1234", 150));
        _server->setResponse(QStringLiteral("/second"), body("second"));
        QByteArray firstBody;
        QByteArray secondBody;
        auto fetch = [](const QUrl &url, QByteArray *result) {
            ExtNetworkRequest request(url);
            std::unique_ptr<ExtNetworkReply> reply(
                ExtNetworkAccessManager::httpRequest(QNetworkAccessManager::GetOperation, request, nullptr));
            *result = reply->data();
        };
        std::unique_ptr<QThread> first(QThread::create(fetch, _server->url(QStringLiteral("/first")), &firstBody));
        std::unique_ptr<QThread> second(QThread::create(fetch, _server->url(QStringLiteral("/second")), &secondBody));
        first->start();
        // Fixes which request comes first. Without this wait the second thread could win the race,
        // and the order of events expected below would not hold.
        QVERIFY(_server->waitForEvent(QStringLiteral("begin /first"), 10000));
        second->start();
        QVERIFY(first->wait(20000));
        QVERIFY(second->wait(20000));
        QCOMPARE(firstBody, QByteArray("1234"));
        QCOMPARE(secondBody, QByteArray("second"));
        QCOMPARE(eventsOf(*_server, {QStringLiteral("/first"), QStringLiteral("/second")}),
                 (QStringList{QStringLiteral("begin /first"), QStringLiteral("end /first"),
                              QStringLiteral("begin /second"), QStringLiteral("end /second")}));
    }
};

} // namespace NetworkTests

// The class is defined in a .cpp file, so the moc file included after this line has to supply its
// meta-object code; without it the Q_OBJECT class would not link.
QUAVERO_TEST_GUILESS_MAIN(NetworkTests::TestNetwork)
#include "tst_network.moc"
