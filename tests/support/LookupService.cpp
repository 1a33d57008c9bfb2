/*
 * Connects tests to a metadata service that runs inside the test process and reads back what the
 * program sent to it. A test starts the service, which also redirects the program's API address,
 * then sets the lookup settings, runs the lookup and inspects the log. Log reading goes through
 * one function that first waits for open exchanges to end.
 */
#include "support/LookupService.h"

#include "app/identification/IdMainHandler.h"
#include "app/model/ImageHandler.h"
#include "app/serverapi/ServerApiCall.h"
#include "coreutil/Settings.h"
#include "metadataservice/AutomaticLookup.h"
#include "metadataservice/MetadataService.h"

namespace TestSupport {

// The catalogue is loaded before the service starts, and a failure of either step leaves the
// program's API address unchanged. Port 0 leaves the choice of port to the system, so the address
// is asked for after the start.
bool startLookupService(metadataservice::MetadataService &service, QString *error)
{
    if (!service.loadCatalogue(metadataservice::MetadataService::defaultCatalogueFolder(), error)
        || !service.start(0, true, error))
        return false;
    ServerApiCall::testApiUrl = service.apiUrl();
    return true;
}

const metadataservice::RequestLog &settledLog(const metadataservice::MetadataService &service)
{
    QString error;
    // qFail marks the test as failed but does not leave this function, so the log is returned
    // either way.
    if (!service.waitForExchanges(lookupServiceWaitLimit, &error))
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
    return service.log();
}

void setAutomaticLookupSettings()
{
    Settings::setIntValue(IdMainHandler::preferOriginalReleasesSetting, 1);
    Settings::setValue(ImageHandler::artworkDownloadTypesSetting, QStringLiteral("1,2"));
    Settings::setValue(ImageHandler::preferredArtworkProvidersSetting, QStringLiteral("301266ba,4d7c3290"));
    Settings::setIntValue(ImageHandler::preferredArtworkSizeSetting, 500);
    Settings::setBoolValue(ImageHandler::reprocessDownloadedArtworkSetting, false);
}

QList<QList<SentLookupFile>> sentLookupFiles(const metadataservice::MetadataService &service)
{
    using metadataservice::XmlElement;
    QList<QList<SentLookupFile>> requests;
    for (const auto &entry : settledLog(service).entriesOf(metadataservice::AutomaticLookup::apiId())) {
        QList<SentLookupFile> files;
        const XmlElement *group = entry.call.data.child(QStringLiteral("g"));
        // A request without a "g" element still adds an empty list, so that positions in the
        // result keep matching the order of the log.
        for (const XmlElement *f : group ? group->childrenNamed(QStringLiteral("f")) : QList<const XmlElement *>()) {
            SentLookupFile file;
            file.update = f->attribute(QStringLiteral("m"));
            // Values go into a map: where a key occurs twice in one file, the later value replaces
            // the earlier.
            for (const XmlElement *m : f->childrenNamed(QStringLiteral("m")))
                file.values.insert(m->attribute(QStringLiteral("k")), m->attribute(QStringLiteral("v")));
            files.append(file);
        }
        requests.append(files);
    }
    return requests;
}

} // namespace TestSupport
