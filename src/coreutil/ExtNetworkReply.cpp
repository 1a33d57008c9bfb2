#include "coreutil/ExtNetworkReply.h"

#include "coreutil/CombinedProgressObject.h"
#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/MessageId.h"
#include "coreutil/TimeoutProgressObject.h"
#include "coreutil/UiString.h"

#include <QSslCipher>
#include <QSslConfiguration>

ExtNetworkReply::ExtNetworkReply(QNetworkReply *reply, int timeout, IoStream *target,
                                 CombinedProgressObject *progress, QObject *parent)
    : QObject(parent), _reply(reply), _timer(this), _target(target), _progress(progress)
{
    if (!_reply)
        return;
    _reply->setParent(this);
    connect(_reply, &QNetworkReply::readyRead, this, &ExtNetworkReply::onReadyRead);
    connect(_reply, &QNetworkReply::finished, this, &ExtNetworkReply::onFinished);
    connect(_reply, &QNetworkReply::errorOccurred, this, &ExtNetworkReply::onErrorOccurred);
    connect(_reply, &QNetworkReply::sslErrors, this, &ExtNetworkReply::onSslErrors);
    connect(&_timer, &QTimer::timeout, this, &ExtNetworkReply::onTimeout);
    if (_progress) {
        // Children 0 and 1: the wait for the first data, then the transfer.
        auto *waiting = new TimeoutProgressObject;
        waiting->start(timeout);
        _progress->addChildProgress(waiting, 0.5, true);
        _progress->addChildProgress(new LinearProgressObject, 0.5, true);
    }
    if (timeout != -1) {
        _timer.setSingleShot(true);
        _timer.start(timeout);
    }
}

ExtNetworkReply::~ExtNetworkReply() = default;

int ExtNetworkReply::status() const
{
    if (!_reply || _error != QNetworkReply::NoError)
        return Failed;
    return _reply->isFinished() ? Succeeded : Running;
}

QByteArray ExtNetworkReply::data() const
{
    if (!_target)
        return QByteArray();
    try {
        return _target->data_E();
    } catch (const Exception &) {
        return QByteArray();
    }
}

void ExtNetworkReply::onReadyRead()
{
    if (_timer.isActive())
        _timer.start(); // the timeout counts from the last data
    if (_maxBodySize >= 0) {
        const QVariant declared = _reply->header(QNetworkRequest::ContentLengthHeader);
        if (declared.isValid() && declared.toLongLong() > _maxBodySize) {
            abortWithError(QNetworkReply::UnknownContentError,
                           UiString::fillMessage(0x87290967_msg, {_maxBodySize}));
            return;
        }
    }
    const QByteArray bytes = _reply->readAll();
    _receivedBytes += bytes.size();
    if (_maxBodySize >= 0 && _receivedBytes > _maxBodySize) {
        abortWithError(QNetworkReply::UnknownContentError, UiString::fillMessage(0x87290967_msg, {_maxBodySize}));
        return;
    }
    if (_target) {
        try {
            _target->write_E(bytes);
        } catch (const Exception &) {
            // The chunk is lost; the transfer goes on (the exception has logged itself).
        }
    }
    if (_progress) {
        if (ProgressObject *waiting = _progress->childProgress(0))
            waiting->finish();
        if (auto *transfer = qobject_cast<LinearProgressObject *>(_progress->childProgress(1))) {
            if (transfer->state() == ProgressObject::Idle) {
                bool ok = false;
                const qint64 length = _reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
                if (ok && length > 0)
                    transfer->setTargetValue(int(qMin<qint64>(length, std::numeric_limits<int>::max())));
            }
            transfer->setCurrentValue(int(qMin<qint64>(qint64(transfer->currentValue()) + bytes.size(),
                                                       std::numeric_limits<int>::max())));
        }
    }
    emit dataArrived(bytes);
}

void ExtNetworkReply::onFinished()
{
    if (_error != QNetworkReply::NoError)
        return;
    if (_progress)
        _progress->finish();
    emit finished();
}

void ExtNetworkReply::onErrorOccurred(QNetworkReply::NetworkError error)
{
    if (_error != QNetworkReply::NoError || error == QNetworkReply::NoError)
        return;
    _error = error;
    const QString text = error == QNetworkReply::TimeoutError ? UiString(0x785e6c60_msg).toString(true)
                                                               : (_reply ? _reply->errorString() : QString());
    if (!text.isEmpty())
        _errorTexts.append(text);
    emit errorOccurred(error);
}

void ExtNetworkReply::onSslErrors(const QList<QSslError> &errors)
{
    for (const QSslError &error : errors) {
        if (error.error() != QSslError::NoError)
            _errorTexts.append(error.errorString());
    }
    const QSslCipher cipher = _reply->sslConfiguration().sessionCipher();
    if (!cipher.isNull()) {
        _errorTexts.append(UiString::fillMessage(0xf57023c4_msg,
                                                 {cipher.authenticationMethod(), cipher.encryptionMethod(),
                                                  cipher.keyExchangeMethod(), cipher.name(), cipher.protocolString()}));
    }
    // The errors are not ignored: the transfer fails with its own TLS error, carrying these texts.
}

void ExtNetworkReply::onTimeout()
{
    if (!_reply || _reply->isFinished())
        return;
    _reply->blockSignals(true);
    _reply->abort();
    _reply->blockSignals(false);
    onErrorOccurred(QNetworkReply::TimeoutError);
}

void ExtNetworkReply::abortWithError(QNetworkReply::NetworkError error, const QString &text)
{
    _timer.stop();
    _reply->blockSignals(true);
    _reply->abort();
    _reply->blockSignals(false);
    if (_error != QNetworkReply::NoError)
        return;
    _error = error;
    _errorTexts.append(text);
    emit errorOccurred(error);
}
