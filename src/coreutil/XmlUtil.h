#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>
#include <QList>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

// Making, reading, writing and searching XML documents (QtXml DOM).
//
// The path language of query(): steps separated by "/", "//" for descendants and self, "." and
// "..", node tests (a name, "*", "@name", "@*", "node()", "text()", "comment()", "element()",
// "attribute()", "processing-instruction()", "document-node()") and predicates in brackets: a
// position ("2"), "first()", "last()", "@name", or a comparison with "!=", "<=", ">=", "=", "<" or
// ">" between operands that are numbers, quoted literals, "count(path)" or relative paths. A path
// that begins with one "/" tests its first step against the starting node itself. The result is in
// the order of the walk (attributes of an element before its children), each node once.
class XmlUtil
{
public:
    XmlUtil() = delete;

    // Deepest element nesting that the parser accepts; deeper input is rejected before the DOM is
    // built, since the DOM recurses over its nesting.
    static constexpr int maxDepth = 512;

    static QList<QDomNode> query(const QDomNode &node, const QString &path);
    static QStringList queryText(const QDomNode &node, const QString &path);
    static QDomNode queryNode(const QDomNode &node, const QString &path)
    {
        const QList<QDomNode> nodes = query(node, path);
        return nodes.isEmpty() ? QDomNode() : nodes.first();
    }
    // The value of an attribute, text, comment or processing instruction; for other nodes the
    // texts of their child nodes, concatenated.
    static QString nodeText(const QDomNode &node);

    // A document with an "xml" declaration (when version or encoding is given) and an empty root.
    static QDomDocument createDocument(const QString &rootName, const QString &version,
                                       const QString &encoding);
    // Parses XML bytes under the process-wide parse lock. With keepSpaceValues, an element whose
    // whole content is white space keeps it as its text (the DOM parser drops such text). A
    // document type that declares entities is refused.
    static QDomDocument createDocumentFromByteArray_E(const QByteArray &data,
                                                      bool keepSpaceValues = false);
    static QDomDocument createDocumentFromFile_E(const QString &path, bool keepSpaceValues = false);
    // UTF-8 bytes, tab-indented unless compact; the declaration's encoding becomes "UTF-8".
    // Characters that XML 1.0 does not allow are left out, so the output always parses.
    static QByteArray writeDocumentToByteArray(const QDomDocument &document, bool compact);
    static void writeDocumentToFile_E(const QDomDocument &document, const QString &path,
                                      bool compact);

    static QDomElement addChildElement_E(QDomNode &parent, const QString &name);
    static QDomElement insertChildElement_E(QDomNode &parent, const QString &name,
                                            const QDomNode &before);
    static QDomElement addTextChildElement_E(QDomNode &parent, const QString &name,
                                             const QString &text);
    // Replaces the text children of an element; its other children stay.
    static void setElementText(QDomElement &element, const QString &text);

    // The attribute nodes of a node, then its child nodes.
    static QList<QDomNode> attributesAndChildren(const QDomNode &node);
    // The node, then for each of its attributes and children in order their descendants-and-self.
    static QList<QDomNode> descendantsAndSelf(const QDomNode &node);
    // The list without the nodes that occurred earlier in it.
    static QList<QDomNode> uniqueNodes(const QList<QDomNode> &nodes);

    static QRecursiveMutex _mutex;

private:
    // Evaluates the path from the code unit at from on, appending what it selects to result.
    static void evaluatePath(const QList<QDomNode> &context, const QString &path, int from,
                             QList<QDomNode> &result, int depth);
    static QList<QDomNode> query(const QDomNode &node, const QString &path, int depth);
    static QList<QDomNode> applyPredicate(const QList<QDomNode> &nodes, const QString &predicate,
                                          int depth);
    static QStringList evaluateOperand(const QDomNode &node, const QString &operand, int depth);
};
