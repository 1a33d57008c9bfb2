#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QRecursiveMutex>
#include <QString>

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

    ~ExtNetworkAccessManager() override;

    // Sends the request and waits for the end of the transfer, or for a cancel of the request's
    // progress object. The caller owns the reply (through the parent or by deleting it). Throws
    // nothing: a reply without network reply, still running or with an error is a failure.
    // Callers keep request.wait set: a reply returned before its end is served only by the
    // caller's own event loop and is no longer serialised with the requests of other threads.
    static ExtNetworkReply *httpRequest(QNetworkAccessManager::Operation operation, const ExtNetworkRequest &request,
                                        QObject *parent);
    // The body of an http or https resource, following at most maxRedirections redirections that
    // stay on http or https and never go from https to http.
    static QByteArray download_E(const QString &url);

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
