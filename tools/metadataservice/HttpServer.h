#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QWaitCondition>

#include <functional>

class QHostAddress;
class QObject;
class QThread;

namespace metadataservice {

// A small HTTP/1.1 server: one request per connection ("Connection: close"), bodies framed by
// Content-Length, optionally over TLS. It runs in the event loop of the thread that starts it, or
// in a thread of its own, so that a caller may block on a request to it. The handler is called in
// the server's thread when a request has arrived whole; its answer may be delayed, trickled or
// withheld. Every exchange is known from the moment its connection is accepted until it ends, so
// that a caller can wait until the server has nothing open before it reads what the server saw.
class HttpServer
{
public:
    struct Request
    {
        QByteArray method;
        // The request target as sent, and its path and query.
        QByteArray target;
        QString path;
        QString query;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        bool secure = false;
        // Monotonic milliseconds (monotonicNow) when the request had arrived whole.
        qint64 arrivedAt = 0;
        // Numbers the requests of a server from 1 on.
        quint64 serial = 0;
    };

    struct Response
    {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // White space after the body, made as it goes out: an answer padded far beyond its
        // document starts at once and is never held in memory whole.
        qint64 padding = 0;
        // Milliseconds before the first byte of the answer goes out.
        int delay = 0;
        // Above 0: the body goes out in pieces of dripChunk bytes, one every dripInterval ms.
        int dripInterval = 0;
        int dripChunk = 1;
        // Never answers; the connection stays open until the client leaves or the server stops.
        bool silent = false;
        // No Content-Length header: the body ends when the connection closes.
        bool omitContentLength = false;
    };

    using Handler = std::function<Response(const Request &)>;
    // Called when the last bytes of an answer are about to be handed to the connection, with the
    // monotonic time of that moment: the client cannot have seen the end of the answer before it.
    using AnswerObserver = std::function<void(const Request &, qint64 answeredAt)>;

    // The largest request head and body accepted; larger requests get status 413.
    static constexpr int maxHeadSize = 64 * 1024;
    static constexpr int maxBodySize = 32 * 1024 * 1024;

    explicit HttpServer(Handler handler, AnswerObserver observer = AnswerObserver());
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    // TLS with the certificate and private key of these PEM files; before start.
    bool setTls(const QString &certificateFile, const QString &keyFile, QString *error);

    // Listens on the address and port (0: a free one), in a thread of its own or in the calling
    // thread's event loop.
    bool start(const QHostAddress &address, quint16 port, bool ownThread, QString *error);
    // Closes every connection and stops listening; waits for the own thread.
    void stop();

    // Waits until every exchange the server has accepted has ended: its answer handed over whole
    // and its connection closed, or the connection closed by the client. Connections waiting in
    // the listen queue count as accepted. When the time runs out, false and the open exchanges in
    // the error. Called from any thread; from the server's own thread it runs the event loop.
    bool waitForExchanges(int milliseconds, QString *error = nullptr) const;

    bool isListening() const { return _port != 0; }
    quint16 port() const { return _port; }
    bool isSecure() const { return !_certificate.isNull(); }
    // "http://127.0.0.1:<port>" (https with TLS), without a trailing slash.
    QString baseUrl() const;

    // Milliseconds on the monotonic clock, the clock of every time the server records.
    static qint64 monotonicNow();

    static QByteArray reasonPhrase(int status);

private:
    class Listener;
    class Connection;

    // The open exchanges, by number, with what each is doing; written by the server thread.
    quint64 openExchange(const QString &state);
    void setExchangeState(quint64 exchange, const QString &state);
    void closeExchange(quint64 exchange);
    // What is open, one exchange a line part; empty when nothing is.
    QString openExchanges() const;

    Handler _handler;
    AnswerObserver _observer;
    mutable QMutex _exchangesMutex;
    mutable QWaitCondition _exchangesEnded;
    QMap<quint64, QString> _exchanges;
    quint64 _lastExchange = 0;
    QSslCertificate _certificate;
    QSslKey _key;
    QThread *_thread = nullptr;
    Listener *_listener = nullptr;
    quint16 _port = 0;
};

} // namespace metadataservice
