#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <vector>

class QXmlStreamWriter;

namespace metadataservice {

// An element of an XML document as the stand-in reads and writes it: name, attributes in order,
// the text directly inside it and the child elements. Parsing is strict (a stream reader, no
// document type declarations, no unresolved entities, bounded nesting); the service protocol
// needs nothing else.
class XmlElement
{
public:
    static constexpr int maxDepth = 64;

    XmlElement() = default;
    explicit XmlElement(const QString &name) : name(name) {}

    QString name;
    QList<QPair<QString, QString>> attributes;
    QString text;
    std::vector<XmlElement> children;

    bool isNull() const { return name.isEmpty(); }
    bool hasAttribute(const QString &attributeName) const;
    QString attribute(const QString &attributeName, const QString &fallback = QString()) const;
    // Appends the attribute, or changes it when the element has it.
    XmlElement &setAttribute(const QString &attributeName, const QString &value);
    XmlElement &setAttribute(const QString &attributeName, qint64 value);
    // The first child of the name; null when there is none.
    const XmlElement *child(const QString &childName) const;
    QList<const XmlElement *> childrenNamed(const QString &childName) const;
    XmlElement &appendChild(const XmlElement &child);

    // The document element of the bytes; false with a message (and line) when they are not a
    // well-formed document by the rules above.
    static bool parse(const QByteArray &bytes, XmlElement *root, QString *error);
    // The element as a compact UTF-8 document with an XML declaration.
    QByteArray toDocument() const;
    void write(QXmlStreamWriter &writer) const;
};

} // namespace metadataservice
