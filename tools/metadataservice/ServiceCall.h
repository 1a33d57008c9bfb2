#pragma once

#include "XmlElement.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace metadataservice {

// A request document of the service protocol as the stand-in read it: root "r" with the client
// element "c", the API element "a", the settings "s" and the data "d".
class ServiceCall
{
public:
    // The names of the root's child elements, in document order.
    QStringList childOrder;
    QString clientVersion;
    QString clientSystem;
    bool hasMachineKey = false;
    QString machineKey;
    // Empty when "r/a/@i" is missing.
    QString apiId;
    QString apiVersion;
    // The children of "s" in order: element name and text.
    QList<QPair<QString, QString>> settings;
    // "r/d"; null when absent.
    XmlElement data;

    // The text of a setting; empty when the request has none of that name.
    QString setting(const QString &name) const;
    bool hasSetting(const QString &name) const;

    // Reads the envelope from a parsed document element; false when it is no "r".
    static bool fromDocument(const XmlElement &root, ServiceCall *call);
};

} // namespace metadataservice
