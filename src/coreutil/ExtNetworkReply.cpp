/*
 * Turns the signals of one network reply into a single outcome: a decoded body in the target
 * stream, or the first error with its texts. Received bytes go from onReadyRead through decode,
 * and inflate if they are compressed, to the target, the progress object and dataArrived. Two
 * timers watch the transfer, one restarted by arriving data and one for the total time. The slots
 * and the decoder share _error: once it is set, later data, errors and the end of the transfer are
 * ignored, so a transfer ends with either finished or errorOccurred.
 */
#include "coreutil/ExtNetworkReply.h"

#include "coreutil/CombinedProgressObject.h"
#include "coreutil/Exception.h"
#include "coreutil/ExtNetworkAccessManager.h"
#include "coreutil/IoStream.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/MessageId.h"
#include "coreutil/TimeoutProgressObject.h"
#include "coreutil/UiString.h"

#include <QLocale>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QUrl>

#include <zlib.h>

#include <limits>

ExtNetworkReply::ExtNetworkReply(QNetworkReply *reply, int timeout, IoStream *target,
                                 CombinedProgressObject *progress, QObject *parent)
    : QObject(parent), _reply(reply), _timer(this), _target(target), _progress(progress)
{
    // Without a network reply nothing is connected or timed; status() is Failed from the start,
    // and failWithTotalTimeout can still add an error and its text.
    if (!_reply)
        return;
    _reply->setParent(this);
    connect(_reply, &QNetworkReply::metaDataChanged, this, &ExtNetworkReply::onMetaDataChanged);
    connect(_reply, &QNetworkReply::readyRead, this, &ExtNetworkReply::onReadyRead);
    connect(_reply, &QNetworkReply::finished, this, &ExtNetworkReply::onFinished);
    connect(_reply, &QNetworkReply::errorOccurred, this, &ExtNetworkReply::onErrorOccurred);
    connect(_reply, &QNetworkReply::sslErrors, this, &ExtNetworkReply::onSslErrors);
    connect(_reply, &QNetworkReply::redirected, this, &ExtNetworkReply::onRedirected);
    connect(&_timer, &QTimer::timeout, this, &ExtNetworkReply::onTimeout);
    connect(&_totalTimer, &QTimer::timeout, this, &ExtNetworkReply::onTotalTimeout);
    if (_progress) {
        // Children 0 and 1: the wait for the first data, then the transfer.
        auto *waiting = new TimeoutProgressObject;
        waiting->start(timeout);
        _progress->addChildProgress(waiting, 0.5, true);
        _progress->addChildProgress(new LinearProgressObject, 0.5, true);
    }
    // Single shot, but onReadyRead restarts it with the same interval, so it measures silence and
    // not the length of the transfer. With -1 it never becomes active, and onReadyRead then leaves
    // it alone.
    if (timeout != -1) {
        _timer.setSingleShot(true);
        _timer.start(timeout);
    }
}

ExtNetworkReply::~ExtNetworkReply()
{
    // The unique_ptr frees only the struct; zlib's own buffers behind it need inflateEnd. The
    // pointer is set only while inflateInit2 has succeeded, so this never meets a stream that was
    // not set up.
    if (_inflater)
        inflateEnd(_inflater.get());
}

int ExtNetworkReply::status() const
{
    // The error is tested first because an aborted reply counts as finished too and would
    // otherwise pass for a success.
    if (!_reply || _error != QNetworkReply::NoError)
        return Failed;
    return _reply->isFinished() ? Succeeded : Running;
}

QByteArray ExtNetworkReply::data() const
{
    if (!_target)
        return QByteArray();
    try {
        // A stream that cannot be read gives the same empty result as an empty body; status()
        // tells whether the transfer itself failed.
        return _target->data_E();
    } catch (const Exception &) {
        return QByteArray();
    }
}

void ExtNetworkReply::onMetaDataChanged()
{
    if (_error != QNetworkReply::NoError || _maxBodySize < 0)
        return;
    // A declared length decides with the head: no byte of such a body is waited for.
    const QVariant declared = _reply->header(QNetworkRequest::ContentLengthHeader);
    // The length equal to the limit passes: with a limit of 1000, 1000 is accepted and 1001
    // aborts. The header counts bytes as sent, so decode and inflate still count the decoded ones.
    if (declared.isValid() && declared.toLongLong() > _maxBodySize)
        abortWithError(QNetworkReply::UnknownContentError, UiString::fillMessage(0x87290967_msg, {_maxBodySize}));
}

void ExtNetworkReply::onReadyRead()
{
    if (_error != QNetworkReply::NoError)
        return;
    if (_timer.isActive())
        _timer.start(); // the timeout counts from the last data
    const QByteArray received = _reply->readAll();
    QByteArray bytes;
    // On false the error has already been stored and signalled, and nothing of this chunk reaches
    // the target, not even pieces decoded before the failure.
    if (!decode(received, &bytes))
        return;
    // Compressed input may yield no body bytes yet, for example when only part of a header has
    // arrived.
    if (_target && !bytes.isEmpty()) {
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
            // The target value is set once, before the first step; without a usable Content-Length
            // it is left as it was.
            if (transfer->state() == ProgressObject::Idle) {
                bool ok = false;
                const qint64 length = _reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
                // Progress values are int, so a length of 3000000000 is capped at 2147483647, and
                // the current value below is capped alike.
                if (ok && length > 0)
                    transfer->setTargetValue(int(qMin<qint64>(length, std::numeric_limits<int>::max())));
            }
            // Counted in received bytes, as the Content-Length header is.
            transfer->setCurrentValue(int(qMin<qint64>(qint64(transfer->currentValue()) + received.size(),
                                                       std::numeric_limits<int>::max())));
        }
    }
    emit dataArrived(bytes);
}

void ExtNetworkReply::onFinished()
{
    if (_error != QNetworkReply::NoError)
        return;
    // Takes bytes that are still unread when the transfer ends. Decoding them can fail, hence the
    // second look at _error before success is reported.
    if (_reply->bytesAvailable() > 0)
        onReadyRead();
    if (_error != QNetworkReply::NoError)
        return;
    if (_inStream) {
        // The compressed body ended early: what arrived is not the whole answer.
        fail(QNetworkReply::ProtocolFailure, UiString(0xe65cd23b_msg).toString(true));
        return;
    }
    _totalTimer.stop();
    if (_progress)
        _progress->finish();
    emit finished();
}

void ExtNetworkReply::onErrorOccurred(QNetworkReply::NetworkError error)
{
    // The first error wins. A later one, such as a follow-up of the same failure, changes neither
    // the code nor the texts.
    if (_error != QNetworkReply::NoError || error == QNetworkReply::NoError)
        return;
    _error = error;
    const QString text = error == QNetworkReply::TimeoutError ? UiString(0x785e6c60_msg).toString(true)
                                                               : (_reply ? _reply->errorString() : QString());
    if (!text.isEmpty())
        _errorTexts.append(text);
    emit errorOccurred(error);
}

// Only collects texts and leaves _error alone, so the error that follows through onErrorOccurred
// is still accepted and its text is appended after these.
void ExtNetworkReply::onSslErrors(const QList<QSslError> &errors)
{
    for (const QSslError &error : errors) {
        if (error.error() != QSslError::NoError)
            _errorTexts.append(error.errorString());
    }
    const QSslCipher cipher = _reply->sslConfiguration().sessionCipher();
    // The cipher is null when no session has been negotiated.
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
    // abort() emits its own error and finished signals at once. Unblocked, they would reach
    // onErrorOccurred first and record a cancelled operation instead of the timeout.
    _reply->blockSignals(true);
    _reply->abort();
    _reply->blockSignals(false);
    onErrorOccurred(QNetworkReply::TimeoutError);
}

void ExtNetworkReply::onTotalTimeout()
{
    if (!_reply || _reply->isFinished())
        return;
    abortWithError(QNetworkReply::TimeoutError, totalTimeoutText(_totalTimeout));
}

void ExtNetworkReply::onRedirected(const QUrl &url)
{
    // The network access object would follow a redirection to a file or another protocol too.
    if (!ExtNetworkAccessManager::isAllowedAddress(url))
        abortWithError(QNetworkReply::ProtocolUnknownError, UiString::fillMessage(0x4b3a0f71_msg, {url.toString()}));
}

void ExtNetworkReply::startTotalTimeout(int remaining, int totalTimeout)
{
    // The full timeout is kept for the message only, the timer runs for what is left: of 30000 ms
    // with 12000 already spent, it runs 18000 and the text still speaks of 30 seconds.
    _totalTimeout = totalTimeout;
    // Never early: a caller that shares its deadline with the request sees it expired.
    _totalTimer.setTimerType(Qt::PreciseTimer);
    _totalTimer.setSingleShot(true);
    _totalTimer.start(remaining);
}

void ExtNetworkReply::failWithTotalTimeout(int totalTimeout)
{
    // A running transfer must be stopped first; with a null or finished reply there is only the
    // error to record.
    if (_reply && !_reply->isFinished())
        abortWithError(QNetworkReply::TimeoutError, totalTimeoutText(totalTimeout));
    else
        fail(QNetworkReply::TimeoutError, totalTimeoutText(totalTimeout));
}

QString ExtNetworkReply::totalTimeoutText(int totalTimeout)
{
    // Milliseconds become seconds in the user's number format, without trailing zeros: 120000
    // gives 120, and 1500 gives 1.5 with the local decimal sign.
    return UiString::fillMessage(0x07bfc319_msg, {QLocale().toString(totalTimeout / 1000.0, 'g', 6)});
}

bool ExtNetworkReply::decode(const QByteArray &received, QByteArray *body)
{
    // The coding is chosen once, with the first bytes, when the headers are known. An empty chunk
    // leaves it open and passes below as an empty identity body.
    if (_encoding == Undecided && !received.isEmpty()) {
        const QByteArray name = _reply->rawHeader("Content-Encoding").trimmed().toLower();
        if (name.isEmpty() || name == "identity") {
            _encoding = Identity;
        } else if (name == "gzip" || name == "x-gzip") {
            _encoding = Gzip;
        } else if (name == "deflate") {
            _encoding = Deflate;
        } else {
            abortWithError(QNetworkReply::ProtocolFailure,
                           UiString::fillMessage(0x1122d61f_msg, {QString::fromLatin1(name)}));
            return false;
        }
    }
    if (_encoding == Undecided || _encoding == Identity) {
        _bodyBytes += received.size();
        if (_maxBodySize >= 0 && _bodyBytes > _maxBodySize) {
            abortWithError(QNetworkReply::UnknownContentError, UiString::fillMessage(0x87290967_msg, {_maxBodySize}));
            return false;
        }
        *body = received;
        return true;
    }
    _compressed += received;
    // Set here as well as in inflate, which returns early on a single deflate byte; a body ending
    // there is then still reported as incomplete by onFinished.
    if (!received.isEmpty())
        _inStream = true;
    return inflate(body);
}

bool ExtNetworkReply::inflate(QByteArray *body)
{
    if (!_inflater) {
        // Adding 16 to the window bits makes zlib expect a gzip header and trailer.
        int windowBits = 15 + 16; // gzip
        if (_encoding == Deflate) {
            // Meant to be zlib data, but some servers send bare deflate data; the first two bytes tell.
            if (_compressed.size() < 2)
                return true;
            const int header = (uchar(_compressed.at(0)) << 8) | uchar(_compressed.at(1));
            // A zlib header has 8 in the low half of its first byte and is a multiple of 31 as a
            // 16-bit number. 0x78 0x9c is 30876 = 996 * 31, so it gives 15; 0x4b 0x4c has 0xb
            // there and gives -15, which means bare deflate data.
            windowBits = (header & 0x0f00) == 0x0800 && header % 31 == 0 ? 15 : -15;
        }
        // make_unique zeroes the struct, which inflateInit2 relies on: null allocators select
        // zlib's defaults, and there is no input yet.
        _inflater = std::make_unique<z_stream_s>();
        if (inflateInit2(_inflater.get(), windowBits) != Z_OK) {
            // Dropped so that the destructor does not call inflateEnd on a stream that failed to
            // initialise.
            _inflater.reset();
            abortWithError(QNetworkReply::ProtocolFailure, UiString(0xe65cd23b_msg).toString(true));
            return false;
        }
    }
    // Inflated a piece at a time, so that a small answer that inflates to a huge body stops at the
    // limit instead of filling the memory first.
    constexpr int pieceSize = 64 * 1024;
    char piece[pieceSize];
    z_stream_s *stream = _inflater.get();
    int consumed = 0;
    // A full piece means more output may be pending, so the loop goes round again even with no
    // input left.
    for (;;) {
        stream->next_in = reinterpret_cast<Bytef *>(_compressed.data() + consumed);
        stream->avail_in = uInt(_compressed.size() - consumed);
        stream->next_out = reinterpret_cast<Bytef *>(piece);
        stream->avail_out = pieceSize;
        // Bytes left after the end of a gzip member begin another one, which must again reach its
        // end.
        if (stream->avail_in > 0)
            _inStream = true;
        const uInt before = stream->avail_in;
        const int result = ::inflate(stream, Z_NO_FLUSH);
        consumed += int(before - stream->avail_in);
        const int produced = pieceSize - int(stream->avail_out);
        // Z_BUF_ERROR without output only says that no progress was possible. It comes up when the
        // last piece was filled exactly, 65536 bytes, and nothing was pending after it.
        if (result != Z_OK && result != Z_STREAM_END && !(result == Z_BUF_ERROR && produced == 0)) {
            abortWithError(QNetworkReply::ProtocolFailure, UiString(0xe65cd23b_msg).toString(true));
            return false;
        }
        _bodyBytes += produced;
        // Checked before the append, so the body in memory never grows beyond the limit, and the
        // excess inflated is at most one piece.
        if (_maxBodySize >= 0 && _bodyBytes > _maxBodySize) {
            abortWithError(QNetworkReply::UnknownContentError, UiString::fillMessage(0x87290967_msg, {_maxBodySize}));
            return false;
        }
        body->append(piece, produced);
        if (result == Z_STREAM_END) {
            _inStream = false;
            if (_encoding == Deflate) {
                consumed = _compressed.size(); // nothing follows a deflate body
                break;
            }
            inflateReset(stream); // a gzip body may hold several members one after the other
            if (consumed == _compressed.size())
                break;
        } else if (stream->avail_out != 0) {
            break; // all input taken; the rest of the body has not arrived yet
        }
    }
    // Keeps only input the inflater has not taken, so the next chunk is appended at the right
    // place.
    _compressed.remove(0, consumed);
    return true;
}

void ExtNetworkReply::abortWithError(QNetworkReply::NetworkError error, const QString &text)
{
    // Both timers stop before the abort, and the reply is silenced during it, so the error given
    // here is the one that gets stored.
    _timer.stop();
    _totalTimer.stop();
    if (_reply) {
        _reply->blockSignals(true);
        _reply->abort();
        _reply->blockSignals(false);
    }
    fail(error, text);
}

void ExtNetworkReply::fail(QNetworkReply::NetworkError error, const QString &text)
{
    if (_error != QNetworkReply::NoError)
        return;
    // Stored before the signal, so a receiver that asks status() or errorText() already sees the
    // failure.
    _error = error;
    _errorTexts.append(text);
    emit errorOccurred(error);
}
