/*
 * Converts between XML bytes and a tree of elements that hold their children by value. Parsing
 * keeps a stack of the elements still open and hangs each one into its parent when its end tag
 * arrives; writing walks the finished tree recursively. Lookups are linear scans for the exact
 * name, and the child pointers they return point into the parent's vector, so appending to that
 * parent can invalidate them.
 */
#include "XmlElement.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace metadataservice {

bool XmlElement::hasAttribute(const QString &attributeName) const
{
    for (const auto &attribute : attributes) {
        if (attribute.first == attributeName)
            return true;
    }
    return false;
}

// The fallback stands for a missing attribute only: one that is present but empty returns its
// empty value.
QString XmlElement::attribute(const QString &attributeName, const QString &fallback) const
{
    for (const auto &attribute : attributes) {
        if (attribute.first == attributeName)
            return attribute.second;
    }
    return fallback;
}

// A changed attribute keeps its place in the order. Returns the element itself, so calls can be
// chained.
XmlElement &XmlElement::setAttribute(const QString &attributeName, const QString &value)
{
    for (auto &attribute : attributes) {
        if (attribute.first == attributeName) {
            attribute.second = value;
            return *this;
        }
    }
    attributes.append({attributeName, value});
    return *this;
}

XmlElement &XmlElement::setAttribute(const QString &attributeName, qint64 value)
{
    return setAttribute(attributeName, QString::number(value));
}

const XmlElement *XmlElement::child(const QString &childName) const
{
    for (const XmlElement &element : children) {
        if (element.name == childName)
            return &element;
    }
    return nullptr;
}

QList<const XmlElement *> XmlElement::childrenNamed(const QString &childName) const
{
    QList<const XmlElement *> result;
    for (const XmlElement &element : children) {
        if (element.name == childName)
            result.append(&element);
    }
    return result;
}

// Stores a copy and returns a reference to it, so later additions must go through that reference,
// not through the argument. The next append may move the vector and end the reference.
XmlElement &XmlElement::appendChild(const XmlElement &child)
{
    children.push_back(child);
    return children.back();
}

bool XmlElement::parse(const QByteArray &bytes, XmlElement *root, QString *error)
{
    QXmlStreamReader reader(bytes);
    // Without namespace processing, a prefix needs no declaration.
    reader.setNamespaceProcessing(false);
    std::vector<XmlElement> open; // the elements being read, outermost first
    bool rootSeen = false;
    auto fail = [&](const QString &message) {
        if (error)
            *error = QStringLiteral("line %1, column %2: %3").arg(reader.lineNumber()).arg(reader.columnNumber()).arg(message);
        return false;
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        // With no document type, a document cannot define entities of its own; references other
        // than the predefined ones end in the next case.
        case QXmlStreamReader::DTD:
            return fail(QStringLiteral("document type declarations are not accepted"));
        case QXmlStreamReader::EntityReference:
            return fail(QStringLiteral("unknown entity %1").arg(reader.name().toString()));
        case QXmlStreamReader::StartElement: {
            if (open.empty() && rootSeen)
                return fail(QStringLiteral("a second document element"));
            // Checked before the push: 64 nested elements pass and the 65th fails. This also
            // bounds the recursion of write() for parsed trees.
            if (int(open.size()) >= maxDepth)
                return fail(QStringLiteral("elements nested deeper than %1").arg(maxDepth));
            XmlElement element(reader.name().toString());
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                element.attributes.append({attribute.qualifiedName().toString(), attribute.value().toString()});
            open.push_back(element);
            rootSeen = true;
            break;
        }
        case QXmlStreamReader::EndElement: {
            XmlElement element = std::move(open.back());
            open.pop_back();
            // Whitespace in an element without children is kept as its value.
            if (!element.children.empty() && element.text.trimmed().isEmpty())
                element.text.clear(); // the layout between child elements
            if (open.empty())
                *root = std::move(element);
            else
                open.back().children.push_back(std::move(element));
            break;
        }
        // Text can come in several pieces, hence the appending: "a", a child and "c" give the text
        // "ac".
        case QXmlStreamReader::Characters:
            if (!open.empty())
                open.back().text += reader.text();
            break;
        default:
            break;
        }
    }
    // atEnd() is also true after an error, so truncated or malformed input shows up only here.
    // root may already be set by then; only the return value tells whether it counts.
    if (reader.hasError())
        return fail(reader.errorString());
    if (!rootSeen)
        return fail(QStringLiteral("no document element"));
    return true;
}

QByteArray XmlElement::toDocument() const
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(false);
    writer.writeStartDocument(QStringLiteral("1.0"));
    write(writer);
    writer.writeEndDocument();
    return bytes;
}

// Text goes out before all children, so its original position among them is not restored.
void XmlElement::write(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(name);
    for (const auto &attribute : attributes)
        writer.writeAttribute(attribute.first, attribute.second);
    if (!text.isEmpty())
        writer.writeCharacters(text);
    for (const XmlElement &element : children)
        element.write(writer);
    writer.writeEndElement();
}

} // namespace metadataservice
