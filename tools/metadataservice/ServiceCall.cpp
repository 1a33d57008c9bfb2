/*
 * Turns the parsed XML envelope of a request into plain fields and looks up its settings by name.
 * Missing parts are no error here: their fields keep the defaults, and only a wrong root name
 * makes the reading fail.
 */
#include "ServiceCall.h"

namespace metadataservice {

QString ServiceCall::setting(const QString &name) const
{
    // The first of several settings with the same name wins.
    for (const auto &setting : settings) {
        if (setting.first == name)
            return setting.second;
    }
    return QString();
}

// Tells a setting sent without text from one not sent at all, which the result of setting may not
// show.
bool ServiceCall::hasSetting(const QString &name) const
{
    for (const auto &setting : settings) {
        if (setting.first == name)
            return true;
    }
    return false;
}

bool ServiceCall::fromDocument(const XmlElement &root, ServiceCall *call)
{
    if (root.name != QLatin1String("r"))
        return false;
    // Filled apart and copied out at the end, so a failed call leaves the caller's object
    // untouched.
    ServiceCall result;
    for (const XmlElement &child : root.children)
        result.childOrder.append(child.name);
    if (const XmlElement *client = root.child(QStringLiteral("c"))) {
        result.clientVersion = client->attribute(QStringLiteral("v"));
        result.clientSystem = client->attribute(QStringLiteral("o"));
        result.hasMachineKey = client->hasAttribute(QStringLiteral("k"));
        result.machineKey = client->attribute(QStringLiteral("k"));
    }
    if (const XmlElement *api = root.child(QStringLiteral("a"))) {
        result.apiId = api->attribute(QStringLiteral("i"));
        result.apiVersion = api->attribute(QStringLiteral("v"));
    }
    if (const XmlElement *settings = root.child(QStringLiteral("s"))) {
        for (const XmlElement &setting : settings->children)
            result.settings.append({setting.name, setting.text});
    }
    if (const XmlElement *data = root.child(QStringLiteral("d")))
        result.data = *data;
    *call = result;
    return true;
}

} // namespace metadataservice
