#include "app/serverapi/ServerApiCall.h"

#include "app/main/QuaveroApp.h"
#include "app/serverapi/DbAlbumImage.h"
#include "coreutil/ByteArrayUtil.h"
#include "coreutil/CombinedProgressObject.h"
#include "coreutil/Exception.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/ExtNetworkAccessManager.h"
#include "coreutil/ExtNetworkReply.h"
#include "coreutil/ExtNetworkRequest.h"
#include "coreutil/Logger.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/PlatformUtil.h"
#include "coreutil/Static.h"
#include "coreutil/XmlUtil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QThread>
#include <QUrl>
#include <QtEndian>

#include <new>

QString ServerApiCall::liveApiUrl = QStringLiteral("https://api.quavero.invalid/api.php");
QString ServerApiCall::testApiUrl = QStringLiteral("http://127.0.0.1:47917/api.php");
int ServerApiCall::unavailablePause = 10000;
std::atomic<qint64> ServerApiCall::_lastRequestTimestamp{0};

namespace {

// The service's error code for "temporarily unavailable".
constexpr uint unavailableErrorCode = 0x1127aea6;
constexpr int protocolVersion = 3;

qint64 monotonicNow()
{
    QElapsedTimer timer;
    timer.start();
    return timer.msecsSinceReference();
}

// Held from the wait for the spacing through the exchange to the new time stamp, so that two
// threads cannot both find the spacing kept and send back to back. Recursive: the local event
// loop of an exchange on the GUI thread may start another call on that thread.
QRecursiveMutex &exchangeMutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}

bool isSecure(const QString &url)
{
    return QUrl(url).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

int decimalAttribute(const QDomElement &element, const QString &name, bool *ok)
{
    return element.attribute(name).toInt(ok, 10);
}

} // namespace

ServerApiCall::ServerApiCall(const QString &apiId, QObject *parent) : QObject(parent)
{
    _request = XmlUtil::createDocument(QStringLiteral("r"), QStringLiteral("1.0"), QStringLiteral("UTF-8"));
    QDomElement root = _request.documentElement();
    QDomElement client = XmlUtil::addChildElement_E(root, QStringLiteral("c"));
    client.setAttribute(QStringLiteral("v"), QCoreApplication::applicationVersion());
    client.setAttribute(QStringLiteral("o"), PlatformUtil::operatingSystemIdentifier());
    // The key identifies the machine: it never travels over a plain connection.
    client.setAttribute(QStringLiteral("k"), isSecure(apiUrl()) ? machineKey() : QString());
    QDomElement api = XmlUtil::addChildElement_E(root, QStringLiteral("a"));
    api.setAttribute(QStringLiteral("i"), apiId);
    api.setAttribute(QStringLiteral("v"), protocolVersion);
    XmlUtil::addChildElement_E(root, QStringLiteral("s"));
    XmlUtil::addChildElement_E(root, QStringLiteral("d"));
    addSetting_E(QStringLiteral("ploc"), QuaveroApp::preferredLocale().bcp47Name());
}

ServerApiCall::~ServerApiCall() = default;

QString ServerApiCall::apiUrl()
{
    const auto *app = qobject_cast<const QuaveroApp *>(QCoreApplication::instance());
    return app && app->useTestserver ? testApiUrl : liveApiUrl;
}

const QString &ServerApiCall::machineKey()
{
    return Static::constant([] {
        try {
            const QByteArray &identifier = PlatformUtil::machineIdentifier();
            MemoryStream stream(QByteArray(), QIODevice::ReadWrite);
            stream.write_E(identifier);
            char crc[4];
            qToBigEndian<quint32>(ByteArrayUtil::crc32(identifier, 0, 0x04C11DB7), crc);
            stream.seek_E(identifier.size());
            stream.write_E(crc, 4);
            return QString::fromLatin1(stream.data_E().toHex());
        } catch (const Exception &) {
            return QString(); // it has logged itself; calls go without a key
        }
    });
}

QString ServerApiCall::apiId() const
{
    return XmlUtil::nodeText(XmlUtil::queryNode(_request, QStringLiteral("r/a/@i")));
}

QDomElement ServerApiCall::requestDataElement() const
{
    return XmlUtil::queryNode(_request, QStringLiteral("r/d")).toElement();
}

QDomElement ServerApiCall::responseDataElement() const
{
    return XmlUtil::queryNode(_response, QStringLiteral("r/d")).toElement();
}

void ServerApiCall::addSetting_E(const QString &name, const QString &value)
{
    if (value.isEmpty())
        return;
    QDomNode settings = XmlUtil::queryNode(_request, QStringLiteral("r/s"));
    XmlUtil::addTextChildElement_E(settings, name, value);
}

bool ServerApiCall::executeSearch_E(CombinedProgressObject *progress, int timeLimit,
                                    LinearProgressObject *&readProgress)
{
    CombinedProgressObject *exchangeProgress = nullptr;
    readProgress = nullptr;
    if (progress) {
        exchangeProgress = new CombinedProgressObject;
        readProgress = new LinearProgressObject;
        progress->addChildProgress(exchangeProgress, 0.5, true);
        progress->addChildProgress(readProgress, 0.5, true);
    }
    executeHelper_E(exchangeProgress, timeLimit);
    if (responseDataElement().firstChildElement(QStringLiteral("tmr")).text() == QLatin1String("1")) {
        if (progress)
            progress->finish();
        return false;
    }
    return true;
}

void ServerApiCall::executeHelper_E(CombinedProgressObject *progress, int timeLimit)
{
    try {
        exchange_E(progress, timeLimit);
    } catch (const std::bad_alloc &) {
        // An answer that the parser or a reader cannot hold ends this call, not the program.
        throw Exception(0x4e1994b6_msg, {apiId()});
    }
}

void ServerApiCall::exchange_E(CombinedProgressObject *progress, int timeLimit)
{
    const QString id = apiId();
    // A request cancelled before it starts is not sent.
    if (progress && progress->isCanceled())
        throw Exception(0xe998cb2c_msg, {id, QString()});

    QMutexLocker exchange(&exchangeMutex());
    const qint64 last = _lastRequestTimestamp.load();
    if (last != 0) {
        const qint64 elapsed = qMax<qint64>(0, monotonicNow() - last);
        if (elapsed < requestSpacing)
            QThread::msleep(static_cast<unsigned long>(requestSpacing - elapsed));
    }

    const QString url = apiUrl();
    QDomDocument sent = _request;
    QDomElement client = XmlUtil::queryNode(_request, QStringLiteral("r/c")).toElement();
    if (!isSecure(url) && !client.attribute(QStringLiteral("k")).isEmpty()) {
        // The endpoint changed to a plain one since the call was built: send a copy without the key.
        sent = _request.cloneNode(true).toDocument();
        XmlUtil::queryNode(sent, QStringLiteral("r/c")).toElement().setAttribute(QStringLiteral("k"), QString());
    }

    // The transfer reports into a progress object of its own, which the reply finishes when the
    // answer is in. Handing it the caller's object would finish that one after the first exchange,
    // even when the answer is an error, so that a later cancel could no longer reach the retries.
    CombinedProgressObject transfer;
    if (progress) {
        connect(progress, &ProgressObject::progressCanceled, &transfer, &ProgressObject::cancel,
                Qt::DirectConnection);
        if (progress->isCanceled())
            transfer.cancel();
    }

    ExtNetworkRequest request{QUrl(url)};
    request.setData(XmlUtil::writeDocumentToByteArray(sent, true));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/xml; charset=UTF-8"));
    request.timeout = timeLimit;
    // The inactivity limit restarts with every piece of the answer, so a server that trickles
    // would hold the thread forever without a limit on the whole exchange.
    if (timeLimit > 0)
        request.setTotalTimeout(totalTimeFactor * timeLimit);
    request.maxBodySize = maxAnswerSize;
    request.progress = progress ? &transfer : nullptr;

    QObject owner; // owns the reply on every way out
    const ExtNetworkReply *reply = nullptr;
    QString failure;
    if (!transfer.isCanceled()) {
        try {
            reply = ExtNetworkAccessManager::httpRequest(QNetworkAccessManager::PostOperation, request, &owner);
        } catch (const Exception &e) {
            failure = e.message(); // an endpoint that is no http or https address
        }
    }
    _lastRequestTimestamp.store(monotonicNow());
    exchange.unlock();
    if (progress)
        disconnect(progress, nullptr, &transfer, nullptr);

    if (!reply || reply->status() != ExtNetworkReply::Succeeded)
        throw Exception(0xe998cb2c_msg, {id, reply ? reply->errorText() : failure});
    readResponse_E(reply->data());
    if (progress)
        progress->finish();
}

void ServerApiCall::readResponse_E(const QByteArray &body)
{
    _response = XmlUtil::createDocumentFromByteArray_E(body);
    const QString id = apiId();
    const QDomElement status = XmlUtil::queryNode(_response, QStringLiteral("r/s")).toElement();
    bool timeOk = false;
    int time = decimalAttribute(status, QStringLiteral("t"), &timeOk);
    if (!timeOk)
        time = 0;
    bool codeOk = false;
    const int code = decimalAttribute(status, QStringLiteral("c"), &codeOk);
    if (codeOk && code == 0) {
        Logger::info(0xa5de1cbc_msg, {id, time});
        return;
    }
    if (codeOk && code == 1) {
        const QString errorCode = status.attribute(QStringLiteral("e"));
        bool hexOk = false;
        if (errorCode.toUInt(&hexOk, 16) == unavailableErrorCode && hexOk)
            throw Exception(0x8ccbf554_msg, {id});
        throw Exception(0x73ab8d00_msg, {id, errorCode});
    }
    throw Exception(0x15d06d63_msg, {id});
}

void ServerApiCall::executeReliably_E(ServerApiCall *call, CombinedProgressObject *progress)
{
    int attempt = 1;
    int limit = 3;
    for (;;) {
        if (progress && progress->isCanceled())
            return;
        try {
            try {
                call->execute_E(progress);
            } catch (const std::bad_alloc &) {
                // Reading the records of an answer may outgrow memory too; asking again would
                // only do the same.
                throw Exception(0x4e1994b6_msg, {call->apiId()});
            }
            return;
        } catch (const Exception &e) {
            if (e.id() == 0x4e1994b6_msg)
                throw;
            if (attempt >= limit)
                throw;
            if (e.id() == 0x8ccbf554_msg) {
                limit = 10;
                // Slept in slices, so that a cancel ends the wait.
                QElapsedTimer paused;
                paused.start();
                while (paused.elapsed() < unavailablePause) {
                    if (progress && progress->isCanceled())
                        return;
                    QThread::msleep(static_cast<unsigned long>(
                        qBound<qint64>(1, unavailablePause - paused.elapsed(), pauseSlice)));
                }
            }
            ++attempt;
        }
    }
}

DbAlbumImage ServerApiCall::readArtworkElement(const QDomNode &element)
{
    DbAlbumImage image;
    const QDomElement artwork = element.toElement();
    bool ok = false;
    const int type = decimalAttribute(artwork, QStringLiteral("t"), &ok);
    image.type = static_cast<DbAlbumImageType>(ok ? type : 0);
    image.provider = artwork.attribute(QStringLiteral("p"));
    image.comment = artwork.attribute(QStringLiteral("c"));
    image.marked = artwork.attribute(QStringLiteral("d")) == QLatin1String("1");
    for (QDomElement size = artwork.firstChildElement(QStringLiteral("i")); !size.isNull();
         size = size.nextSiblingElement(QStringLiteral("i"))) {
        DbAlbumImage::SizeEntry entry;
        entry.url = size.attribute(QStringLiteral("u"));
        entry.text = size.attribute(QStringLiteral("d"));
        entry.id = size.attribute(QStringLiteral("i"));
        bool widthOk = false;
        bool heightOk = false;
        const int width = decimalAttribute(size, QStringLiteral("w"), &widthOk);
        const int height = decimalAttribute(size, QStringLiteral("h"), &heightOk);
        if (widthOk && heightOk)
            entry.size = QSize(width, height);
        image.sizes.append(entry);
    }
    return image;
}
