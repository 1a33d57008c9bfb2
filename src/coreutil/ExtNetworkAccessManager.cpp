#include "coreutil/ExtNetworkAccessManager.h"

#include "coreutil/CombinedProgressObject.h"
#include "coreutil/Exception.h"
#include "coreutil/ExtNetworkReply.h"
#include "coreutil/ExtNetworkRequest.h"
#include "coreutil/FileSystem.h"
#include "coreutil/Logger.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QMutexLocker>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>

#include <limits>
#include <memory>

ExtNetworkAccessManager::ExtNetworkAccessManager() : QNetworkAccessManager(nullptr) {}

ExtNetworkAccessManager::~ExtNetworkAccessManager() = default;

QRecursiveMutex &ExtNetworkAccessManager::_mutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}

ExtNetworkAccessManager *&ExtNetworkAccessManager::_instance()
{
    // Made on the first request and kept for the life of the process.
    static ExtNetworkAccessManager *instance = nullptr;
    return instance;
}

QString &ExtNetworkAccessManager::_certificatesFolder()
{
    static QString folder = QStringLiteral(":/certificates");
    return folder;
}

QString ExtNetworkAccessManager::certificatesFolder()
{
    QMutexLocker locker(&_mutex());
    return _certificatesFolder();
}

void ExtNetworkAccessManager::setCertificatesFolder(const QString &folder)
{
    QMutexLocker locker(&_mutex());
    _certificatesFolder() = folder;
    if (ExtNetworkAccessManager *manager = _instance()) {
        installCertificates();
        // Connections made so far keep the configuration they were made with.
        manager->moveToThread(QThread::currentThread());
        manager->clearConnectionCache();
        manager->moveToThread(nullptr);
    }
}

void ExtNetworkAccessManager::installCertificates()
{
    // The configuration as the process found it; each installation starts from it, so that a
    // changed folder does not leave the authorities of the previous one trusted.
    static const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> added;
    const QString folder = _certificatesFolder();
    if (FileSystem::exists(folder)) {
        try {
            const QStringList names = FileSystem::entryList_E(folder, {QStringLiteral("*.pem")}, QDir::NoFilter,
                                                              QDir::NoSort, false, false, nullptr);
            for (const QString &name : names)
                added += QSslCertificate::fromData(FileSystem::readFile_E(FileSystem::joinPath(folder, name)),
                                                   QSsl::Pem);
        } catch (const Exception &) {
            // The exception has logged itself; the system's authorities stay in force.
            added.clear();
        }
    }
    QSslConfiguration configuration = original;
    if (!added.isEmpty()) {
        // Setting authorities explicitly switches off the on-demand loading of the system's, so
        // they are named here too.
        configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() + added);
    }
    QSslConfiguration::setDefaultConfiguration(configuration);
}

bool ExtNetworkAccessManager::isAllowedAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

namespace {

// The rest of a total timeout for waits and timers: -1 without one, at least 0 otherwise.
int remainingTime(const QDeadlineTimer &deadline)
{
    return deadline.isForever() ? -1 : int(qMin<qint64>(deadline.remainingTime(), std::numeric_limits<int>::max()));
}

QDeadlineTimer deadlineAfter(int totalTimeout)
{
    return totalTimeout > 0 ? QDeadlineTimer(totalTimeout) : QDeadlineTimer(QDeadlineTimer::Forever);
}

// Unlocks the shared lock that a timed wait took.
struct MutexUnlocker
{
    QRecursiveMutex &mutex;
    ~MutexUnlocker() { mutex.unlock(); }
};

} // namespace

ExtNetworkReply *ExtNetworkAccessManager::httpRequest(QNetworkAccessManager::Operation operation,
                                                      const ExtNetworkRequest &request, QObject *parent)
{
    // The network access object would read files, resources and data addresses as well.
    if (!isAllowedAddress(request.url()))
        throw Exception(0x99fae853_msg, {request.url().toString()});

    const QDeadlineTimer deadline = deadlineAfter(request.totalTimeout);
    if (!_mutex().tryLock(remainingTime(deadline))) {
        // The requests of other threads took the whole time: nothing is sent.
        auto *reply = new ExtNetworkReply(nullptr, request.timeout, nullptr, request.progress, parent);
        reply->failWithTotalTimeout(request.totalTimeout);
        return reply;
    }
    const MutexUnlocker unlocker{_mutex()};
    // A temporary owner of what is made below until the reply takes it.
    auto owner = std::make_unique<QObject>();

    ExtNetworkAccessManager *&manager = _instance();
    if (!manager) {
        manager = new ExtNetworkAccessManager;
        installCertificates();
        manager->moveToThread(nullptr);
    }
    manager->moveToThread(QThread::currentThread());

    // Naming the encodings here keeps the network access object from inflating answers on its own,
    // all at once and without a limit; the reply decodes them piece by piece.
    ExtNetworkRequest sent = request;
    if (!sent.hasRawHeader("Accept-Encoding"))
        sent.setRawHeader("Accept-Encoding", "gzip, deflate");

    QNetworkReply *networkReply = nullptr;
    switch (operation) {
    case QNetworkAccessManager::HeadOperation:
        networkReply = manager->head(sent);
        break;
    case QNetworkAccessManager::GetOperation:
        networkReply = manager->get(sent);
        break;
    case QNetworkAccessManager::PutOperation:
        networkReply = manager->put(sent, sent.data);
        break;
    case QNetworkAccessManager::PostOperation:
        networkReply = manager->post(sent, sent.data);
        break;
    case QNetworkAccessManager::DeleteOperation:
        networkReply = manager->deleteResource(sent);
        break;
    default:
        break;
    }

    IoStream *target = nullptr;
    MemoryStream *memory = nullptr;
    if (request.dataTarget == ExtNetworkRequest::StreamData) {
        target = request.targetStream;
    } else if (request.dataTarget == ExtNetworkRequest::MemoryData) {
        memory = new MemoryStream(QByteArray(), QIODevice::ReadWrite, owner.get());
        target = memory;
    }

    auto *reply = new ExtNetworkReply(networkReply, request.timeout, target, request.progress, parent);
    reply->setMaxBodySize(request.maxBodySize);
    if (memory)
        memory->setParent(reply);
    if (networkReply && !deadline.isForever()) {
        if (deadline.hasExpired())
            reply->failWithTotalTimeout(request.totalTimeout);
        else
            reply->startTotalTimeout(remainingTime(deadline), request.totalTimeout);
    }

    if (request.wait && networkReply && reply->status() == ExtNetworkReply::Running) {
        QEventLoop loop;
        connect(reply, &ExtNetworkReply::finished, &loop, &QEventLoop::quit);
        connect(reply, &ExtNetworkReply::errorOccurred, &loop, &QEventLoop::quit);
        if (request.progress)
            connect(request.progress, &ProgressObject::progressCanceled, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    manager->moveToThread(nullptr);
    return reply;
}

QByteArray ExtNetworkAccessManager::download_E(const QString &url, int totalTimeout)
{
    const QDeadlineTimer deadline = deadlineAfter(totalTimeout);
    auto timedOut = [&]() {
        const QString details = ExtNetworkReply::totalTimeoutText(totalTimeout);
        Logger::warning(0xda4a09ff_msg, {url, details});
        return Exception(0x1f8f85e4_msg, {url, details}, false);
    };
    if (!_mutex().tryLock(remainingTime(deadline)))
        throw timedOut();
    const MutexUnlocker unlocker{_mutex()};
    QObject owner; // the parent of every reply, so that all go at the end
    QUrl current = QUrl(url, QUrl::TolerantMode);
    QSet<QUrl> visited;
    int redirections = 0;
    auto allowed = [](const QUrl &from, const QUrl &to) {
        if (!isAllowedAddress(to))
            return false;
        // Never from an encrypted connection down to a plain one.
        return !(from.scheme().toLower() == QLatin1String("https") && to.scheme().toLower() == QLatin1String("http"));
    };
    if (!allowed(current, current)) {
        Logger::warning(0x6f4cc5f6_msg, {url, current.toString()});
        throw Exception(0x717fc1e9_msg, {url, current.toString()}, false);
    }
    for (;;) {
        if (deadline.hasExpired())
            throw timedOut();
        ExtNetworkRequest request(current);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.maxBodySize = maxDownloadSize;
        // Each request gets what is left of the time, and always at least a millisecond: 0 is none.
        if (!deadline.isForever())
            request.setTotalTimeout(qMax(1, remainingTime(deadline)));
        ExtNetworkReply *reply = httpRequest(QNetworkAccessManager::GetOperation, request, &owner);
        visited.insert(current);
        if (reply->status() != ExtNetworkReply::Succeeded) {
            // The request was given what was left of the time; the message names the whole time.
            if (reply->error() == QNetworkReply::TimeoutError && deadline.hasExpired())
                throw timedOut();
            Logger::warning(0xda4a09ff_msg, {url, reply->errorText()});
            throw Exception(0x1f8f85e4_msg, {url, reply->errorText()}, false);
        }
        const QVariant target = reply->networkReply()->attribute(QNetworkRequest::RedirectionTargetAttribute);
        if (!target.isValid())
            return reply->data();
        const QUrl next = current.resolved(target.toUrl());
        if (visited.contains(next)) {
            Logger::warning(0xdeae0d1c_msg, {url, next.toString()});
            throw Exception(0xc00985c9_msg, {url, next.toString()}, false);
        }
        if (!allowed(current, next)) {
            Logger::warning(0x6f4cc5f6_msg, {url, next.toString()});
            throw Exception(0x717fc1e9_msg, {url, next.toString()}, false);
        }
        if (++redirections > maxRedirections) {
            Logger::warning(0xe81d3147_msg, {url, maxRedirections});
            throw Exception(0x55725fbe_msg, {url, maxRedirections}, false);
        }
        delete reply; // its body is not needed any more
        current = next;
    }
}
