// Blocking HTTP access against servers on 127.0.0.1 that the test starts: bodies and targets,
// inactivity timeouts, redirections and their limits, TLS with a certification authority from the
// certificates folder, and the serialisation of requests from several threads.
#include "support/TestMain.h"

#include "support/ExternalTool.h"
#include "support/HttpTestServer.h"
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

#include <QSslError>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

HttpTestResponse body(const QByteArray &bytes)
{
    HttpTestResponse response;
    response.body = bytes;
    return response;
}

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

HttpTestResponse drip(const QByteArray &bytes, int interval)
{
    HttpTestResponse response;
    response.body = bytes;
    response.dripInterval = interval;
    return response;
}

std::unique_ptr<ExtNetworkReply> get(const ExtNetworkRequest &request)
{
    return std::unique_ptr<ExtNetworkReply>(
        ExtNetworkAccessManager::httpRequest(QNetworkAccessManager::GetOperation, request, nullptr));
}

std::unique_ptr<ExtNetworkReply> get(const QUrl &url, int timeout = 10000)
{
    ExtNetworkRequest request(url);
    request.timeout = timeout;
    return get(request);
}

// The server's events of these paths only: transfers that a test abandoned may still end later.
QStringList eventsOf(const HttpTestServer &server, const QStringList &paths)
{
    QStringList events;
    for (const QString &event : server.events()) {
        if (paths.contains(event.section(QLatin1Char(' '), 1)))
            events.append(event);
    }
    return events;
}

} // namespace

class TestNetwork : public QObject
{
    Q_OBJECT

    HttpTestServer *_server = nullptr;

private slots:
    void initTestCase()
    {
        // The texts that the replies put into their error lists.
        UiString::_translations.insert(0x785e6c60_msg, UiString::fromText(QStringLiteral("Network timeout error")));
        UiString::_translations.insert(0x87290967_msg,
                                       UiString::fromText(QStringLiteral("The response is larger than %1 bytes.")));
        _server = new HttpTestServer;
        QVERIFY(_server->isListening());
    }

    void cleanupTestCase() { delete _server; }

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
        auto *transfer = qobject_cast<LinearProgressObject *>(progress.childProgress(1));
        QVERIFY(transfer);
        QCOMPARE(transfer->currentValue(), 11);
        QCOMPARE(transfer->targetValue(), 11);
    }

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
        request.targetStream = &stream;
        reply = get(request);
        QCOMPARE(reply->status(), int(ExtNetworkReply::Succeeded));
        QCOMPARE(stream.data_E(), QByteArray("payload"));
        QCOMPARE(reply->data(), QByteArray("payload"));
    }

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
        QCOMPARE(reply->errorTexts(), QStringList{QStringLiteral("Network timeout error")});
        QCOMPARE(reply->errorText(), QStringLiteral("Network timeout error"));
        QVERIFY(!progress.isFinished()); // no finished signal came
    }

    void cancelingTheProgressEndsTheWait()
    {
        _server->setResponse(QStringLiteral("/never"), silent());
        CombinedProgressObject progress;
        ExtNetworkRequest request(_server->url(QStringLiteral("/never")));
        request.timeout = -1;
        request.progress = &progress;
        QTimer::singleShot(300, &progress, &ProgressObject::cancel);
        const auto reply = get(request);
        // The transfer had not ended: the caller takes that as a failure and drops the reply.
        QCOMPARE(reply->status(), int(ExtNetworkReply::Running));
        QVERIFY(progress.isCanceled());
    }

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
        QTest::newRow("declared, over") << true << qint64(10) << false;
        QTest::newRow("undeclared, over") << false << qint64(10) << false;
        QTest::newRow("declared, at the limit") << true << qint64(100) << true;
        QTest::newRow("undeclared, no limit") << false << qint64(-1) << true;
    }

    void bodySizeLimit()
    {
        QFETCH(bool, declared);
        QFETCH(qint64, limit);
        QFETCH(bool, succeeds);
        HttpTestResponse big = body(QByteArray(100, 'x'));
        big.omitContentLength = !declared;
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
        _server->setResponse(QStringLiteral("/b"), redirect(_server->url(QStringLiteral("/c")).toEncoded()));
        _server->setResponse(QStringLiteral("/c"), body("cover C"));
        QCOMPARE(ExtNetworkAccessManager::download_E(_server->url(QStringLiteral("/a")).toString()), QByteArray("cover C"));
        QCOMPARE(eventsOf(*_server, {QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")}),
                 (QStringList{QStringLiteral("begin /a"), QStringLiteral("end /a"), QStringLiteral("begin /b"),
                              QStringLiteral("end /b"), QStringLiteral("begin /c"), QStringLiteral("end /c")}));

        // A relative target is resolved against the address asked for last.
        _server->setResponse(QStringLiteral("/dir/first"), redirect("/dir/sub/second"));
        _server->setResponse(QStringLiteral("/dir/sub/second"), redirect("third"));
        _server->setResponse(QStringLiteral("/dir/sub/third"), body("relative"));
        QCOMPARE(ExtNetworkAccessManager::download_E(_server->url(QStringLiteral("/dir/first")).toString()),
                 QByteArray("relative"));
    }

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
        for (int i = 0; i <= ExtNetworkAccessManager::maxRedirections + 1; ++i)
            _server->setResponse(QStringLiteral("/hop%1").arg(i), redirect("/hop" + QByteArray::number(i + 1)));
        _server->setResponse(QStringLiteral("/hop%1").arg(ExtNetworkAccessManager::maxRedirections), body("ten"));
        _server->setResponse(QStringLiteral("/hop%1").arg(ExtNetworkAccessManager::maxRedirections + 1), body("eleven"));
        // Ten redirections are followed, eleven are not.
        QCOMPARE(ExtNetworkAccessManager::download_E(_server->url(QStringLiteral("/hop0")).toString()), QByteArray("ten"));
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
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/cover.jpg");
        QTest::newRow("redirect to file") << QStringLiteral("/to-file");
        QTest::newRow("redirect to resource") << QStringLiteral("/to-qrc");
    }

    void onlyHttpAddresses()
    {
        QFETCH(QString, url);
        _server->setResponse(QStringLiteral("/to-file"), redirect("file:///etc/hostname"));
        _server->setResponse(QStringLiteral("/to-qrc"), redirect("qrc:/translations/coreutil.xml"));
        if (url.startsWith(QLatin1Char('/')))
            url = _server->url(url).toString();
        BufferedLogger logger;
        QUAVERO_COMPARE_THROWN(ExtNetworkAccessManager::download_E(url), 0x717fc1e9_msg);
        QVERIFY(logger.containsId(0x6f4cc5f6_msg));
    }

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
        QFile extensions(d + QStringLiteral("/server.ext"));
        QVERIFY(extensions.open(QIODevice::WriteOnly));
        extensions.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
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
        for (const QStringList &arguments : steps) {
            bool ok = false;
            TestSupport::runTool(QStringLiteral("openssl"), arguments, &ok);
            QVERIFY(ok);
        }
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
        reply = get(secure);
        QCOMPARE(reply->status(), int(ExtNetworkReply::Failed));
    }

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

QUAVERO_TEST_GUILESS_MAIN(TestNetwork)
#include "tst_network.moc"
