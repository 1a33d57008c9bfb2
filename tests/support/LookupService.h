#pragma once

#include <QList>
#include <QMap>
#include <QString>

namespace metadataservice {
class MetadataService;
}

namespace TestSupport {

// Starts the metadata-service stand-in with its own catalogue on a free local port, in a thread of
// its own, and points the program's calls at it.
bool startLookupService(metadataservice::MetadataService &service, QString *error);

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
