/*
 * Reads an XML catalogue and enters its texts into the global UiString table, where they stay
 * after the call. An unreadable or malformed file ends the program.
 */
#include "support/TestCatalogue.h"

#include "coreutil/UiString.h"

#include <QDomDocument>
#include <QFile>

void TestSupport::loadCatalogue(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot open catalogue %s", qPrintable(path));
    QDomDocument document;
    if (!document.setContent(&file))
        qFatal("catalogue %s is no XML document", qPrintable(path));
    const QDomNodeList entries = document.documentElement().elementsByTagName(QStringLiteral("t"));
    for (int i = 0; i < entries.size(); ++i) {
        const QDomElement entry = entries.at(i).toElement();
        const QString text = entry.firstChildElement(QStringLiteral("tr")).text();
        // One entry can carry several ids that share its text. Ids are hexadecimal, so "1F" is
        // stored under 31.
        for (QDomElement id = entry.firstChildElement(QStringLiteral("id")); !id.isNull();
             id = id.nextSiblingElement(QStringLiteral("id")))
            UiString::_translations.insert(id.text().toUInt(nullptr, 16), UiString::fromText(text));
    }
}
