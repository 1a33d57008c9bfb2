#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QTest>

namespace metadataservice {
class MetadataService;
class RequestLog;
} // namespace metadataservice

namespace TestSupport {

// Starts the metadata-service stand-in with its own catalogue on a free local port, in a thread of
// its own, and points the program's calls at it.
bool startLookupService(metadataservice::MetadataService &service, QString *error);

// How long a test gives the stand-in to end the exchanges it has open before it reads its log.
constexpr int lookupServiceWaitLimit = 30000;

// The stand-in's log once every exchange it accepted has ended. When some are still open at the
// limit, the current test fails naming them, and the log is read as it is.
const metadataservice::RequestLog &settledLog(const metadataservice::MetadataService &service);

// Settings the automatic lookup tests share: original releases preferred unless clearly a
// compilation, front and back covers from the service's providers at 500 pixels, not processed
// afterwards.
void setAutomaticLookupSettings();

// One file element of an automatic lookup as the stand-in received it: whether the file is to be
// updated (its "m" attribute) and its metadata values by key.
struct SentLookupFile
{
    QString update;
    QMap<QString, QString> values;
};

// The file elements of every logged automatic lookup, one list per request in log order.
QList<QList<SentLookupFile>> sentLookupFiles(const metadataservice::MetadataService &service);

} // namespace TestSupport

// Fails the test unless every exchange that the stand-in accepted has ended within the limit: its
// log is complete only then (a client that gave up may leave the stand-in still sending, and a
// request that came late would count in the next test).
#define QUAVERO_WAIT_FOR_LOOKUP_SERVICE(service)                                                                   \
    do {                                                                                                           \
        QString waitError_;                                                                                        \
        QVERIFY2((service).waitForExchanges(TestSupport::lookupServiceWaitLimit, &waitError_), qPrintable(waitError_)); \
    } while (false)
