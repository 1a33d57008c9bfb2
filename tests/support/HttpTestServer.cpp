#include "support/HttpTestServer.h"

#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QMutexLocker>
#include <QPointer>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
    }
}

// One connection: reads one request, then answers it as the server's table says.
class Connection : public QObject
{
public:
    Connection(QTcpSocket *socket, HttpTestServer *owner) : QObject(socket), _socket(socket), _owner(owner)
    {
        connect(socket, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void onReadyRead()
    {
        if (_answered)
            return;
        _request += _socket->readAll();
        const int headerEnd = _request.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = _request.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        if (requestLine.size() < 2)
            return;
        int contentLength = 0;
        for (const QByteArray &line : lines) {
            if (line.toLower().startsWith("content-length:"))
                contentLength = line.mid(15).trimmed().toInt();
        }
        if (_request.size() < headerEnd + 4 + contentLength)
            return;
        _answered = true;
        _path = QString::fromLatin1(requestLine.at(1));
        const QByteArray requestBody = _request.mid(headerEnd + 4, contentLength);
        _owner->record(QStringLiteral("begin ") + _path);
        _response = _owner->response(_path);
        if (_response.silent)
            return;
        if (_response.echo)
            _response.body = requestBody;

        QByteArray head = "HTTP/1.1 " + QByteArray::number(_response.status) + ' ' + reasonPhrase(_response.status) + "\r\n";
        for (const auto &header : qAsConst(_response.headers))
            head += header.first + ": " + header.second + "\r\n";
        if (!_response.omitContentLength)
            head += "Content-Length: " + QByteArray::number(_response.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        _socket->write(head);
        if (_response.dripInterval <= 0) {
            _socket->write(_response.body);
            finish();
            return;
        }
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, timer] {
            _socket->write(_response.body.mid(_sent, _response.dripChunk));
            _socket->flush();
            _sent += _response.dripChunk;
            if (_sent >= _response.body.size()) {
                timer->stop();
                finish();
            }
        });
        timer->start(_response.dripInterval);
    }

    void finish()
    {
        _owner->record(QStringLiteral("end ") + _path);
        _socket->disconnectFromHost();
    }

    QTcpSocket *_socket;
    HttpTestServer *_owner;
    QByteArray _request;
    QString _path;
    HttpTestResponse _response;
    int _sent = 0;
    bool _answered = false;
};

class Server : public QTcpServer
{
public:
    Server(HttpTestServer *owner, const QSslCertificate &certificate, const QSslKey &key)
        : _owner(owner), _certificate(certificate), _key(key)
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        QTcpSocket *socket = nullptr;
        if (_certificate.isNull()) {
            socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
        } else {
            auto *sslSocket = new QSslSocket(this);
            sslSocket->setSocketDescriptor(descriptor);
            sslSocket->setLocalCertificate(_certificate);
            sslSocket->setPrivateKey(_key);
            sslSocket->setPeerVerifyMode(QSslSocket::VerifyNone);
            connect(sslSocket, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), sslSocket,
                    [sslSocket] { sslSocket->ignoreSslErrors(); });
            sslSocket->startServerEncryption();
            socket = sslSocket;
        }
        new Connection(socket, _owner);
    }

private:
    HttpTestServer *_owner;
    QSslCertificate _certificate;
    QSslKey _key;
};

QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

HttpTestServer::HttpTestServer(const QString &certificateFile, const QString &keyFile)
{
    QSslCertificate certificate;
    QSslKey key;
    if (!certificateFile.isEmpty()) {
        certificate = QSslCertificate(readAll(certificateFile), QSsl::Pem);
        key = QSslKey(readAll(keyFile), QSsl::Rsa, QSsl::Pem);
        _tls = true;
    }
    _thread = new QThread;
    _thread->setObjectName(QStringLiteral("HttpTestServer"));
    auto *server = new Server(this, certificate, key);
    server->moveToThread(_thread);
    _server = server;
    _thread->start();
    QSemaphore started;
    QMetaObject::invokeMethod(
        server,
        [this, server, &started] {
            if (server->listen(QHostAddress::LocalHost, 0))
                _port = server->serverPort();
            started.release();
        },
        Qt::QueuedConnection);
    started.acquire();
}

HttpTestServer::~HttpTestServer()
{
    QMetaObject::invokeMethod(_server, [this] {
        delete _server;
        QThread::currentThread()->quit();
    });
    _thread->wait();
    delete _thread;
}

QUrl HttpTestServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(_tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(_port)
                    .arg(path));
}

void HttpTestServer::setResponse(const QString &path, const HttpTestResponse &response)
{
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
    QMutexLocker locker(&_mutex);
    QDeadlineTimer deadline(milliseconds);
    while (!_events.contains(event)) {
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
