#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QUrl>
#include <QWaitCondition>

#include <memory>

namespace metadataservice {
class HttpServer;
}

// What the test server answers on one path.
struct HttpTestResponse
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Above 0: the body goes out in pieces of dripChunk bytes, one every dripInterval ms.
    int dripInterval = 0;
    int dripChunk = 1;
    // Never answers; the connection stays open until the server stops.
    bool silent = false;
    // Answers with the body of the request.
    bool echo = false;
    // No Content-Length header: the body ends when the connection closes.
    bool omitContentLength = false;
};

// A small HTTP/1.1 server for tests, on 127.0.0.1 only, at a free port, in a thread of its own so
// that a test may block on a request. With a certificate and key (PEM files) it speaks TLS.
// It records "begin <path>" when a request has arrived and "end <path>" when its answer is sent.
// The server core is the metadata service stand-in's; this class answers from a table of paths.
class HttpTestServer : public QObject
{
    Q_OBJECT

public:
    explicit HttpTestServer(const QString &certificateFile = QString(), const QString &keyFile = QString());
    ~HttpTestServer() override;

    bool isListening() const;
    quint16 port() const;
    // "http://127.0.0.1:<port><path>" (https with TLS).
    QUrl url(const QString &path) const;

    void setResponse(const QString &path, const HttpTestResponse &response);
    HttpTestResponse response(const QString &path) const;

    QStringList events() const;
    void clearEvents();
    // Waits up to the time for an event to be recorded.
    bool waitForEvent(const QString &event, int milliseconds);

    // Called by the server thread.
    void record(const QString &event);

private:
    std::unique_ptr<metadataservice::HttpServer> _server;
    mutable QMutex _mutex;
    QWaitCondition _eventRecorded;
    QHash<QString, HttpTestResponse> _responses;
    QStringList _events;
};
