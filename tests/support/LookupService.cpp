#include "support/LookupService.h"

#include "app/serverapi/ServerApiCall.h"
#include "metadataservice/AutomaticLookup.h"
#include "metadataservice/MetadataService.h"

namespace TestSupport {

bool startLookupService(metadataservice::MetadataService &service, QString *error)
{
    if (!service.loadCatalogue(metadataservice::MetadataService::defaultCatalogueFolder(), error)
        || !service.start(0, true, error))
        return false;
    ServerApiCall::testApiUrl = service.apiUrl();
    return true;
}

QList<QList<SentLookupFile>> sentLookupFiles(const metadataservice::MetadataService &service)
{
    using metadataservice::XmlElement;
    QList<QList<SentLookupFile>> requests;
    for (const auto &entry : service.log().entriesOf(metadataservice::AutomaticLookup::apiId())) {
        QList<SentLookupFile> files;
        const XmlElement *group = entry.call.data.child(QStringLiteral("g"));
        for (const XmlElement *f : group ? group->childrenNamed(QStringLiteral("f")) : QList<const XmlElement *>()) {
            SentLookupFile file;
            file.update = f->attribute(QStringLiteral("m"));
            for (const XmlElement *m : f->childrenNamed(QStringLiteral("m")))
                file.values.insert(m->attribute(QStringLiteral("k")), m->attribute(QStringLiteral("v")));
            files.append(file);
        }
        requests.append(files);
    }
    return requests;
}

} // namespace TestSupport
