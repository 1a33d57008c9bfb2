#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QSslError>
#include <QStringList>
#include <QTimer>

#include <memory>

class CombinedProgressObject;
class IoStream;
class QUrl;
struct z_stream_s;

// The answer of ExtNetworkAccessManager::httpRequest: the state of the transfer, its body and the
// texts of the errors met. It lives in the thread that made the request.
class ExtNetworkReply : public QObject
{
    Q_OBJECT

public:
    enum Status { Running = 0, Succeeded = 1, Failed = 2 };

    // Made by ExtNetworkAccessManager::httpRequest only. The network reply (may be null) becomes a
    // child of this object.
    ExtNetworkReply(QNetworkReply *reply, int timeout, IoStream *target, CombinedProgressObject *progress,
                    QObject *parent);
    ~ExtNetworkReply() override;

    // Running while the network reply runs; Failed after an error or without a network reply.
    int status() const;
    // The content of the target stream; empty without one.
    QByteArray data() const;
    QNetworkReply *networkReply() const { return _reply; }
    // The first error (QNetworkReply::NetworkError), 0 for none.
    int error() const { return _error; }
    const QStringList &errorTexts() const { return _errorTexts; }
    // What callers put into their messages.
    QString errorText() const { return _errorTexts.join(QStringLiteral(" | ")); }

    // Aborts the transfer with an error once the body, decoded, grows beyond the size; -1 for no
    // limit.
    void setMaxBodySize(qint64 size) { _maxBodySize = size; }

signals:
    void finished();
    void errorOccurred(QNetworkReply::NetworkError error);
    void dataArrived(QByteArray data);

private slots:
    void onMetaDataChanged();
    void onReadyRead();
    void onFinished();
    void onErrorOccurred(QNetworkReply::NetworkError error);
    void onSslErrors(const QList<QSslError> &errors);
    void onTimeout();
    void onTotalTimeout();
    void onRedirected(const QUrl &url);

private:
    friend class ExtNetworkAccessManager;

    // How the body travels (the Content-Encoding header); Undecided until the first data.
    enum Encoding { Undecided, Identity, Gzip, Deflate };

    // The total timeout: the transfer is aborted after the remaining time.
    void startTotalTimeout(int remaining, int totalTimeout);
    // The total timeout ran out before or while sending.
    void failWithTotalTimeout(int totalTimeout);
    static QString totalTimeoutText(int totalTimeout);

    // The body bytes of the received bytes; false after an error (the transfer is then aborted).
    bool decode(const QByteArray &received, QByteArray *body);
    bool inflate(QByteArray *body);
    void abortWithError(QNetworkReply::NetworkError error, const QString &text);
    // Stores the first error and its text and tells the waiting caller.
    void fail(QNetworkReply::NetworkError error, const QString &text);

    QNetworkReply *_reply = nullptr;
    QTimer _timer;
    QTimer _totalTimer;
    int _totalTimeout = 0;
    IoStream *_target = nullptr;
    CombinedProgressObject *_progress = nullptr;
    int _error = QNetworkReply::NoError;
    QStringList _errorTexts;
    qint64 _maxBodySize = -1;
    qint64 _bodyBytes = 0;
    Encoding _encoding = Undecided;
    // The compressed bytes not yet given to the inflater (the start of a deflate body until its
    // form is known).
    QByteArray _compressed;
    std::unique_ptr<z_stream_s> _inflater;
    // Inside a compressed stream, which must end before the transfer does.
    bool _inStream = false;
};
