#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QRecursiveMutex>
#include <QString>

class QUrl;

class ExtNetworkReply;
class ExtNetworkRequest;

// Blocking HTTP and HTTPS requests from any thread on one shared network access object. All
// requests of the process run one after the other under one lock; the shared object has no thread
// between requests and is moved into the thread of each caller, whose local event loop serves it.
class ExtNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT

public:
    // The most redirections download_E follows.
    static constexpr int maxRedirections = 10;
    // The largest body download_E accepts.
    static constexpr qint64 maxDownloadSize = 128 * 1024 * 1024;
    // The time download_E allows for a download with all its redirections, in milliseconds.
    static constexpr int defaultDownloadTimeout = 120000;

    ~ExtNetworkAccessManager() override;

    // Sends the request and waits for the end of the transfer, for the request's total timeout, or
    // for a cancel of the request's progress object. The caller owns the reply (through the parent
    // or by deleting it). A reply without network reply, still running or with an error is a
    // failure; a total timeout that runs out while waiting for the requests of other threads gives
    // a reply without network reply and the timeout error. Throws an Exception (logged) only for an
    // address that is not http or https: files, resources and other protocols are never read.
    // Callers keep request.wait set: a reply returned before its end is served only by the
    // caller's own event loop and is no longer serialised with the requests of other threads.
    static ExtNetworkReply *httpRequest(QNetworkAccessManager::Operation operation, const ExtNetworkRequest &request,
                                        QObject *parent);
    // The body of an http or https resource, following at most maxRedirections redirections that
    // stay on http or https and never go from https to http. The whole download, redirections
    // included, must end within totalTimeout milliseconds (0 for no limit).
    static QByteArray download_E(const QString &url, int totalTimeout = defaultDownloadTimeout);

    // Whether requests may go to the address: http and https only.
    static bool isAllowedAddress(const QUrl &url);

    // The folder whose "*.pem" certification authorities every TLS connection trusts besides the
    // system's; ":/certificates" unless changed. Changing it applies to the following requests.
    static QString certificatesFolder();
    static void setCertificatesFolder(const QString &folder);

private:
    ExtNetworkAccessManager();

    static QRecursiveMutex &_mutex();
    static ExtNetworkAccessManager *&_instance();
    static QString &_certificatesFolder();
    static void installCertificates();
};
