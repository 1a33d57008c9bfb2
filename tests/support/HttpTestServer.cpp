/*
 * Answers HTTP requests from a table of paths and keeps a log of when each began and ended. The
 * server's thread runs the two handlers, while the test's thread fills the table and reads or
 * awaits the log. One mutex guards both the table and the log, and a wait condition wakes a
 * waiting test when an event is added.
 */
#include "support/HttpTestServer.h"

#include "metadataservice/HttpServer.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QMutexLocker>

HttpTestServer::HttpTestServer(const QString &certificateFile, const QString &keyFile)
{
    using metadataservice::HttpServer;
    _server = std::make_unique<HttpServer>(
        [this](const HttpServer::Request &request) {
            // Paths are the request targets as sent, query included.
            const QString path = QString::fromLatin1(request.target);
            // The mutex is not recursive; record() and response() each lock it for themselves, so
            // neither may be called with it held.
            record(QStringLiteral("begin ") + path);
            const HttpTestResponse wanted = response(path);
            HttpServer::Response answer;
            answer.status = wanted.status;
            answer.headers = wanted.headers;
            answer.body = wanted.echo ? request.body : wanted.body;
            answer.dripInterval = wanted.dripInterval;
            answer.dripChunk = wanted.dripChunk;
            answer.silent = wanted.silent;
            answer.omitContentLength = wanted.omitContentLength;
            return answer;
        },
        [this](const HttpServer::Request &request, qint64) { record(QStringLiteral("end ") + QString::fromLatin1(request.target));
        });
    QString error;
    // Certificates are loaded before the start, and a failure there skips the start, so
    // isListening() is what a test should check. Port 0 lets the system pick a free one.
    if (!certificateFile.isEmpty() && !_server->setTls(certificateFile, keyFile, &error))
        qWarning("HttpTestServer: %s", qPrintable(error));
    else if (!_server->start(QHostAddress(QHostAddress::LocalHost), 0, true, &error))
        qWarning("HttpTestServer: %s", qPrintable(error));
}

HttpTestServer::~HttpTestServer()
{
    // The handlers use the mutex, table and log, which are destroyed before _server because they
    // are declared after it; stopping here comes before that.
    _server->stop();
}

bool HttpTestServer::isListening() const
{
    return _server->isListening();
}

quint16 HttpTestServer::port() const
{
    return _server->port();
}

QUrl HttpTestServer::url(const QString &path) const
{
    return QUrl(_server->baseUrl() + path);
}

void HttpTestServer::setResponse(const QString &path, const HttpTestResponse &response)
{
    // Replaces an earlier answer for the same path. The query is part of the key, so "/a" and
    // "/a?x=1" are separate entries.
    QMutexLocker locker(&_mutex);
    _responses.insert(path, response);
}

HttpTestResponse HttpTestServer::response(const QString &path) const
{
    QMutexLocker locker(&_mutex);
    HttpTestResponse notFound;
    notFound.status = 404;
    notFound.body = "not found";
    return _responses.value(path, notFound);
}

QStringList HttpTestServer::events() const
{
    QMutexLocker locker(&_mutex);
    return _events;
}

void HttpTestServer::clearEvents()
{
    QMutexLocker locker(&_mutex);
    _events.clear();
}

bool HttpTestServer::waitForEvent(const QString &event, int milliseconds)
{
    // Events already in the log count too, so clearEvents() is needed before waiting for a repeat
    // of the same one.
    QMutexLocker locker(&_mutex);
    QDeadlineTimer deadline(milliseconds);
    while (!_events.contains(event)) {
        // Waiting releases the mutex so that record() can get in. The deadline is fixed once, so
        // wake-ups by other events do not extend the total time, and the log is checked a last
        // time when it runs out.
        if (!_eventRecorded.wait(&_mutex, deadline))
            return _events.contains(event);
    }
    return true;
}

void HttpTestServer::record(const QString &event)
{
    QMutexLocker locker(&_mutex);
    _events.append(event);
    _eventRecorded.wakeAll();
}
