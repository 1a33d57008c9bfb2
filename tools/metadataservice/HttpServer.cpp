/*
 * Runs a small HTTP/1.1 server that answers one request per connection and can delay, trickle or
 * withhold its answer. The listener wraps each accepted socket in a connection, which gathers
 * bytes until the request is complete, calls the handler and sends the response in pieces or by
 * timer. Listener, sockets and connections form a chain of Qt parents, so deleting the listener
 * ends them all. Handler and observer run in the listener's thread, which is the caller's or one
 * of the server's own. A mutex guards only the table of open exchanges, through which
 * waitForExchanges() learns from another thread when the connections are gone.
 */
#include "HttpServer.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QSemaphore>
#include <QSslSocket>
#include <QStringList>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <climits>
#include <memory>

namespace metadataservice {

namespace {

// ok must not be null. It tells an unreadable file from an empty one, since both give empty bytes.
QByteArray readFile(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    return *ok ? file.readAll() : QByteArray();
}

} // namespace

// Accepts connections (TLS when the server has a certificate) and owns their sockets.
class HttpServer::Listener : public QTcpServer
{
public:
    explicit Listener(HttpServer *owner) : _owner(owner) {}

    // Called once a request is complete, so the numbers start at 1 and refused requests take none.
    quint64 nextSerial() { return ++_serial; }
    // Takes the connections that wait in the listen queue now, without waiting for more.
    void acceptWaiting()
    {
        bool timedOut = false;
        waitForNewConnection(0, &timedOut);
    }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    HttpServer *_owner;
    quint64 _serial = 0;
};

// One connection: reads one request, asks the handler and sends its answer as it says. It is an
// open exchange of the server from its acceptance until it is destroyed with its socket.
class HttpServer::Connection : public QObject
{
public:
    // The socket is the parent, so the connection goes when the socket is deleted after its
    // disconnection, and the destructor then closes the exchange. The owner must therefore outlive
    // every connection.
    Connection(QTcpSocket *socket, HttpServer *owner, Listener *listener)
        : QObject(socket), _socket(socket), _owner(owner), _listener(listener),
          _exchange(owner->openExchange(QStringLiteral("receiving a request")))
    {
        connect(socket, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
    ~Connection() override { _owner->closeExchange(_exchange); }

private:
    void onReadyRead();
    // A complete answer without handler, for requests the server refuses itself.
    void refuse(int status);
    void sendHead();
    // Hands the body over a piece at a time as the connection drains.
    void sendPieces();
    void finish(const QByteArray &lastBytes);
    qint64 bodySize() const { return _response.body.size() + qMax<qint64>(0, _response.padding); }
    // Bytes of the body and its padding from the offset on.
    QByteArray bodyBytes(qint64 offset, qint64 size) const;
    void setState(const QString &what);

    QTcpSocket *_socket;
    HttpServer *_owner;
    Listener *_listener;
    const quint64 _exchange;
    // Raw bytes of the request so far; emptied when the request is complete.
    QByteArray _received;
    Request _request;
    Response _response;
    // Body bytes handed to the socket so far, padding included and head excluded; also the offset
    // of the next piece.
    qint64 _sent = 0;
    // Set when the request is complete or refused; bytes that arrive later are dropped.
    bool _answered = false;
    // Set when the last bytes are handed over, which keeps sendPieces() from starting again on the
    // bytesWritten signals that follow.
    bool _finished = false;
};

void HttpServer::Listener::incomingConnection(qintptr descriptor)
{
    QTcpSocket *socket = nullptr;
    if (!_owner->isSecure()) {
        socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
    } else {
        // The descriptor, certificate and key must be in place before the handshake starts.
        // VerifyNone means that clients are not asked for a certificate of their own.
        auto *sslSocket = new QSslSocket(this);
        sslSocket->setSocketDescriptor(descriptor);
        sslSocket->setLocalCertificate(_owner->_certificate);
        sslSocket->setPrivateKey(_owner->_key);
        sslSocket->setPeerVerifyMode(QSslSocket::VerifyNone);
        sslSocket->startServerEncryption();
        socket = sslSocket;
    }
    // The connection belongs to its socket, so the pointer need not be kept. The socket is not
    // added to the server's pending connections, and nextPendingConnection() has nothing to
    // return.
    new Connection(socket, _owner, this);
}

// Runs whenever bytes arrive and parses the head afresh each time, because nothing but the
// received bytes is kept until the body is complete. Each check either refuses the request or
// returns to wait for more.
void HttpServer::Connection::onReadyRead()
{
    if (_answered) {
        _socket->readAll(); // one request per connection; the rest is ignored
        return;
    }
    _received += _socket->readAll();
    const int headEnd = _received.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        // Without this limit a client that never ends its head would make the buffer grow on and
        // on.
        if (_received.size() > maxHeadSize)
            refuse(431);
        return;
    }
    if (headEnd > maxHeadSize) {
        refuse(431);
        return;
    }
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
    const QList<QByteArray> lines = _received.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1.")) {
        refuse(400);
        return;
    }
    Request request;
    request.method = requestLine.at(0);
    request.target = requestLine.at(1);
    qint64 contentLength = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0) {
            refuse(400);
            return;
        }
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            contentLength = value.toLongLong(&ok);
            if (!ok || contentLength < 0) {
                refuse(400);
                return;
            }
        } else if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0) {
            refuse(411); // bodies are framed by Content-Length only
            return;
        }
    }
    if (contentLength > maxBodySize) {
        refuse(413);
        return;
    }
    // The 4 is the blank line's "\r\n\r\n": a head of 100 bytes with a Content-Length of 20 is
    // complete at 124 bytes. Without a Content-Length the body is empty and the head alone
    // suffices.
    if (_received.size() < headEnd + 4 + contentLength)
        return;
    _answered = true;
    request.body = _received.mid(headEnd + 4, int(contentLength));
    const QUrl url(QString::fromLatin1(request.target), QUrl::StrictMode);
    request.path = url.path(QUrl::FullyDecoded);
    request.query = url.query(QUrl::FullyDecoded);
    request.secure = _owner->isSecure();
    // Taken when the last byte needed has arrived, not when the connection was accepted.
    request.arrivedAt = monotonicNow();
    request.serial = _listener->nextSerial();
    _received.clear();
    _request = request;
    _response = _owner->_handler(_request);
    // Nothing closes the connection here: it stays an open exchange until the client leaves or the
    // server stops, so waitForExchanges() reports it.
    if (_response.silent) {
        setState(QStringLiteral("answer withheld"));
        return;
    }
    if (_response.delay > 0) {
        setState(QStringLiteral("answer delayed by %1 ms").arg(_response.delay));
        // With this object as context, the timer's call is dropped if the client disconnects and
        // the connection is destroyed first.
        QTimer::singleShot(_response.delay, this, [this] { sendHead(); });
    } else {
        sendHead();
    }
}

// The padding consists of spaces made on demand, so a large one takes no memory up front. With a
// body of 10 bytes and a padding of 5, offset 8 and size 10 give end 15: 2 bytes of the body and 5
// spaces.
QByteArray HttpServer::Connection::bodyBytes(qint64 offset, qint64 size) const
{
    const qint64 end = qMin(offset + size, bodySize());
    if (offset >= end)
        return QByteArray();
    // Past the body the length would turn negative, which mid() can take as "up to the end"; the
    // bounds make it 0 there.
    QByteArray bytes = _response.body.mid(int(qMin<qint64>(offset, _response.body.size())),
                                          int(qMax<qint64>(0, qMin<qint64>(end, _response.body.size()) - offset)));
    bytes.append(QByteArray(int(end - offset - bytes.size()), ' '));
    return bytes;
}

void HttpServer::Connection::setState(const QString &what)
{
    // All three texts go into one arg() call on purpose. With chained calls, a "%2" inside an
    // encoded target such as "/a%2Fb" would be taken for a place marker.
    _owner->setExchangeState(_exchange, QStringLiteral("%1 %2: %3")
                                            .arg(QString::fromLatin1(_request.method),
                                                 QString::fromLatin1(_request.target), what));
}

// Neither handler nor observer hears of a refused request. The state is set without setState()
// because the request's method and target are not stored yet.
void HttpServer::Connection::refuse(int status)
{
    _answered = true;
    _finished = true;
    _owner->setExchangeState(_exchange, QStringLiteral("refused with status %1, closing").arg(status));
    _socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status)
                   + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    _socket->disconnectFromHost();
}

void HttpServer::Connection::sendHead()
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(_response.status) + ' ' + reasonPhrase(_response.status)
                      + "\r\n";
    for (const auto &header : qAsConst(_response.headers))
        head += header.first + ": " + header.second + "\r\n";
    // Without the length the client can recognise the end of the body only by the closing of the
    // connection.
    if (!_response.omitContentLength)
        head += "Content-Length: " + QByteArray::number(bodySize()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    // An empty body has nothing to trickle and takes the direct way, where sendPieces() finishes
    // at once.
    if (_response.dripInterval <= 0 || bodySize() == 0) {
        _socket->write(head);
        connect(_socket, &QTcpSocket::bytesWritten, this, [this] { sendPieces(); });
        // The first call is made directly; later ones come from bytesWritten as the socket drains.
        sendPieces();
        return;
    }
    _socket->write(head);
    setState(QStringLiteral("answer trickling"));
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        const int chunk = qMax(1, _response.dripChunk);
        // The chunk that reaches the end goes through finish(): 10 bytes in chunks of 4 are sent
        // as 4, 4 and 2. The timer has to stop first, or its next tick would finish the answer a
        // second time.
        if (_sent + chunk >= bodySize()) {
            timer->stop();
            finish(bodyBytes(_sent, bodySize() - _sent));
            return;
        }
        _socket->write(bodyBytes(_sent, chunk));
        // Pushes each chunk out on its own tick instead of leaving it to gather in the socket's
        // buffer.
        _socket->flush();
        _sent += chunk;
    });
    timer->start(_response.dripInterval);
}

void HttpServer::Connection::sendPieces()
{
    // Only as much as the connection takes: a large answer is neither copied whole into the
    // socket nor kept from its client by the time it would take to build.
    constexpr qint64 pieceSize = 64 * 1024;
    // If the client has gone, the loop ends without finish(), so the observer is not told of an
    // answer that was broken off.
    while (!_finished && _socket->state() == QAbstractSocket::ConnectedState && _socket->bytesToWrite() < pieceSize) {
        // A body of 150000 bytes goes out as two pieces of 65536 and a last one of 18928, which
        // finish() sends.
        if (bodySize() - _sent <= pieceSize) {
            finish(bodyBytes(_sent, bodySize() - _sent));
            return;
        }
        _socket->write(bodyBytes(_sent, pieceSize));
        _sent += pieceSize;
        setState(QStringLiteral("%1 of %2 bytes of the answer handed over").arg(_sent).arg(bodySize()));
    }
}

void HttpServer::Connection::finish(const QByteArray &lastBytes)
{
    _finished = true;
    // The observer runs before the last bytes are written, so a client that has received a whole
    // body can rely on the observer having been called.
    if (_owner->_observer)
        _owner->_observer(_request, monotonicNow());
    _socket->write(lastBytes);
    setState(QStringLiteral("answer handed over, closing"));
    // Closes only after the bytes still waiting in the socket have been written.
    _socket->disconnectFromHost();
}

HttpServer::HttpServer(Handler handler, AnswerObserver observer)
    : _handler(std::move(handler)), _observer(std::move(observer))
{
}

HttpServer::~HttpServer()
{
    stop();
}

// Has to be called before start(), since the listener reads certificate and key for each
// connection without a lock.
bool HttpServer::setTls(const QString &certificateFile, const QString &keyFile, QString *error)
{
    bool ok = false;
    const QByteArray certificate = readFile(certificateFile, &ok);
    if (ok) {
        const QByteArray key = readFile(keyFile, &ok);
        if (ok) {
            _certificate = QSslCertificate(certificate, QSsl::Pem);
            _key = QSslKey(key, QSsl::Rsa, QSsl::Pem);
            // QSslKey must be told the algorithm, so a key that does not load as RSA is tried as
            // an elliptic curve key.
            if (_key.isNull())
                _key = QSslKey(key, QSsl::Ec, QSsl::Pem);
        }
    }
    if (!ok || _certificate.isNull() || _key.isNull()) {
        // Clears both, so that a certificate never remains without its key.
        _certificate = QSslCertificate();
        _key = QSslKey();
        if (error)
            *error = QStringLiteral("cannot read the certificate %1 or the key %2").arg(certificateFile, keyFile);
        return false;
    }
    return true;
}

// Port 0 lets the system choose a free port, which _port then holds. start(), stop() and
// waitForExchanges() use _listener without a lock and belong in one controlling thread.
bool HttpServer::start(const QHostAddress &address, quint16 port, bool ownThread, QString *error)
{
    if (_listener) {
        if (error)
            *error = QStringLiteral("already started");
        return false;
    }
    _listener = new Listener(this);
    QString failure;
    auto listen = [&] {
        if (_listener->listen(address, port))
            _port = _listener->serverPort();
        else
            failure = _listener->errorString();
    };
    if (!ownThread) {
        listen();
    } else {
        _thread = new QThread;
        _thread->setObjectName(QStringLiteral("HttpServer"));
        // A listener must listen in the thread whose event loop serves it, so it is moved first
        // and listen() is then queued there.
        _listener->moveToThread(_thread);
        _thread->start();
        QSemaphore started;
        QMetaObject::invokeMethod(
            _listener,
            [&] {
                listen();
                started.release();
            },
            Qt::QueuedConnection);
        // Blocks until the queued call is done; only this makes it valid for the lambda to capture
        // local variables by reference.
        started.acquire();
    }
    // A successful listen() never leaves the port at 0, so 0 marks the failure. stop() then
    // removes listener and thread, and start() can be tried again.
    if (_port == 0) {
        if (error)
            *error = failure;
        stop();
        return false;
    }
    return true;
}

// Can be called repeatedly, and the server can be started again afterwards. With an own thread it
// must not be called from the handler or observer, since it waits for the very thread they run in.
void HttpServer::stop()
{
    if (!_listener)
        return;
    if (_thread) {
        // The listener goes in its own thread, with its sockets and their connections; the thread
        // ends after it.
        QThread *thread = _thread;
        // The signal comes before the listener's children are deleted, but quit() takes effect
        // only when control returns to the event loop, so the sockets are gone by then.
        QObject::connect(_listener, &QObject::destroyed, [thread] { thread->quit(); });
        _listener->deleteLater();
        _thread->wait();
        delete _thread;
        _thread = nullptr;
    } else {
        delete _listener;
    }
    _listener = nullptr;
    _port = 0;
}

// Takes in the connections still waiting in the listen queue first, since they are not exchanges
// yet and would be missed. A time of -1 waits without limit.
bool HttpServer::waitForExchanges(int milliseconds, QString *error) const
{
    const QDeadlineTimer deadline(milliseconds);
    if (_listener) {
        if (_listener->thread() == QThread::currentThread()) {
            _listener->acceptWaiting();
            // The exchanges end in this thread's event loop.
            while (!openExchanges().isEmpty() && !deadline.hasExpired()) {
                QEventLoop loop;
                // Runs the event loop in slices of 1 to 10 ms, so the end of the last exchange is
                // noticed soon and the deadline is hardly overrun.
                QTimer::singleShot(qBound<qint64>(1, deadline.remainingTime(), 10), &loop, &QEventLoop::quit);
                loop.exec();
            }
        } else {
            // Shared, since a wait that runs out leaves the call behind in the queue.
            auto accepted = std::make_shared<QSemaphore>();
            Listener *listener = _listener;
            QMetaObject::invokeMethod(
                listener,
                [listener, accepted] {
                    listener->acceptWaiting();
                    accepted->release();
                },
                Qt::QueuedConnection);
            if (!accepted->tryAcquire(1, int(qMin<qint64>(deadline.remainingTime(), INT_MAX)))) {
                if (error)
                    *error = QStringLiteral("the server did not take its waiting connections within %1 ms")
                                 .arg(milliseconds);
                return false;
            }
            QMutexLocker locker(&_exchangesMutex);
            // wait() releases the mutex while it sleeps, which lets closeExchange() remove
            // entries. Each closing wakes it, so the table is checked again every time.
            while (!_exchanges.isEmpty()) {
                if (!_exchangesEnded.wait(&_exchangesMutex, deadline))
                    break;
            }
        }
    }
    // openExchanges() locks the same mutex, so it may be called only after the locker above has
    // gone out of scope.
    const QString open = openExchanges();
    if (open.isEmpty())
        return true;
    if (error)
        *error = QStringLiteral("exchanges still open after %1 ms: %2").arg(milliseconds).arg(open);
    return false;
}

// Numbers are not reused, so a late state change cannot hit another connection's entry.
quint64 HttpServer::openExchange(const QString &state)
{
    QMutexLocker locker(&_exchangesMutex);
    _exchanges.insert(++_lastExchange, state);
    return _lastExchange;
}

void HttpServer::setExchangeState(quint64 exchange, const QString &state)
{
    QMutexLocker locker(&_exchangesMutex);
    // Inserting without this test would bring back a closed exchange that nothing removes again.
    if (_exchanges.contains(exchange))
        _exchanges.insert(exchange, state);
}

void HttpServer::closeExchange(quint64 exchange)
{
    QMutexLocker locker(&_exchangesMutex);
    _exchanges.remove(exchange);
    _exchangesEnded.wakeAll();
}

QString HttpServer::openExchanges() const
{
    QMutexLocker locker(&_exchangesMutex);
    QStringList open;
    for (auto it = _exchanges.cbegin(); it != _exchanges.cend(); ++it)
        open.append(QStringLiteral("#%1 %2").arg(it.key()).arg(it.value()));
    return open.join(QStringLiteral("; "));
}

// Names the loopback address whatever address start() was given; the port is 0 while the server is
// not running.
QString HttpServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(isSecure() ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(_port);
}

// Milliseconds from the clock's own reference point, not the time of day: only differences between
// two values are meaningful.
qint64 HttpServer::monotonicNow()
{
    QElapsedTimer timer;
    timer.start();
    return timer.msecsSinceReference();
}

QByteArray HttpServer::reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace metadataservice
