#pragma once

#include "ServiceCall.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QWaitCondition>

#include <functional>

namespace metadataservice {

// Every request the stand-in received, with what it answered and when, on the monotonic clock of
// HttpServer::monotonicNow. Written by the server thread, read by any thread.
class RequestLog
{
public:
    struct Entry
    {
        quint64 serial = 0;
        QByteArray method;
        QString path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        bool secure = false;
        // The envelope of a service request, when it parsed; else the reason it did not.
        bool parsed = false;
        QString parseError;
        ServiceCall call;
        // The API id of a service request, empty for other requests.
        QString apiId;
        // The planned fault the answer met; empty for none.
        QString fault;
        int httpStatus = 0;
        // The status code and error code of a service answer, empty when it has none.
        QString statusCode;
        QString errorCode;
        qint64 arrivedAt = 0;
        // When the last bytes of the answer went out; -1 while there was no answer.
        qint64 answeredAt = -1;
    };

    void append(const Entry &entry);
    void markAnswered(quint64 serial, qint64 answeredAt);
    QList<Entry> entries() const;
    // The entries of one API id, or of one method and path prefix ("GET", "/covers/").
    QList<Entry> entriesOf(const QString &apiId) const;
    QList<Entry> entriesOf(const QByteArray &method, const QString &pathPrefix) const;
    // The value of a request header of an entry (names compared without case); empty when absent.
    static QByteArray header(const Entry &entry, const QByteArray &name);
    void clear();
    // Waits up to the time until at least count entries were logged.
    bool waitForEntries(int count, int milliseconds) const;

    // Called (in the server thread) for every entry once it was answered, and for silent ones when
    // they arrived; the program prints them.
    void setListener(const std::function<void(const Entry &)> &listener);

private:
    mutable QMutex _mutex;
    mutable QWaitCondition _changed;
    QList<Entry> _entries;
    std::function<void(const Entry &)> _listener;
};

} // namespace metadataservice
