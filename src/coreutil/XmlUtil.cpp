#include "coreutil/XmlUtil.h"

#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/MessageId.h"
#include "coreutil/RegexUtil.h"
#include "coreutil/Static.h"
#include "coreutil/StringIterator.h"
#include "coreutil/StringUtil.h"
#include "coreutil/TextCodec.h"

#include <QDir>
#include <QDomNamedNodeMap>
#include <QDomNodeList>
#include <QHash>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QSet>
#include <QVector>
#include <QXmlStreamReader>

#include <utility>

QRecursiveMutex XmlUtil::_mutex;

namespace {

// Paths whose evaluation nests deeper than this (steps, or predicates inside predicates) select
// nothing below that level, so that no path can exhaust the stack.
constexpr int maxQueryDepth = 1000;

// Paths that select the same nodes again and again ("//" after "//", steps back up and down)
// grow as a power of the document's size: a 150-byte path took minutes on a small document. A
// query (with the queries of its predicates) visits at most this many nodes and selects nothing
// when it would visit more; the paths of settings, catalogues and the service visit a few hundred.
constexpr qint64 maxQueryVisits = 100000;
thread_local qint64 queryVisitsLeft = 0;

// The identity of a DOM node, as QDomNode::operator== compares it, usable as a hash key.
struct NodeIdentity : QDomNode
{
    static const void *of(const QDomNode &node) { return node.*(&NodeIdentity::impl); }
};

// The nodes from which the current query has evaluated the rest of its path, with the position
// that rest starts at. Evaluating it again would only add the same nodes again: with "//" after
// "//" every node is reached once from each of its ancestors, so a path of many such steps visits
// even a small document as a power of its size.
thread_local QSet<QPair<const void *, int>> *evaluatedRests = nullptr;

// False when the rest of the path from `from` was already evaluated from node in this query.
bool markEvaluated(const QDomNode &node, int from)
{
    if (!evaluatedRests)
        return true;
    const QPair<const void *, int> key(NodeIdentity::of(node), from);
    if (evaluatedRests->contains(key))
        return false;
    evaluatedRests->insert(key);
    return true;
}

bool isSpaceText(const QString &text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n')
            && c != QLatin1Char('\r'))
            return false;
    }
    return true;
}

bool isNameStart(uint c)
{
    return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z')
           || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF)
           || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D)
           || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF)
           || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// A Name of XML 1.0 (fifth edition).
bool isXmlName(const QStringRef &name)
{
    const QString text = name.toString();
    bool first = true;
    for (StringIterator it(text); it.hasNext(); first = false) {
        const uint c = it.next();
        const bool nameChar = c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7
                              || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
        if (!isNameStart(c) && (first || !nameChar))
            return false;
    }
    return !first;
}

// Qt's reader checks the target of a processing instruction only when data or white space
// follows it, and then by its own rules; QDom writes a space after every target.
bool isProcessingInstructionTarget(const QStringRef &target)
{
    if (!isXmlName(target))
        return false;
    QXmlStreamReader probe(QStringLiteral("<?%1 ?><r/>").arg(target));
    probe.setNamespaceProcessing(false);
    while (!probe.atEnd())
        probe.readNext();
    return !probe.hasError();
}

// What the DOM parser does not do: the nesting limit, the names it lets through although XML does
// not allow them (attribute names, some processing instruction targets: written back, they would
// make a file that no parser reads), and (when spaceValues is given) the texts of the elements
// whose whole content is white space, by the element's index in document order. Stops quietly
// at malformed input: parsing the same bytes reports that error.
void scanStructure(const QByteArray &data, QHash<int, QString> *spaceValues)
{
    struct OpenElement
    {
        int index;
        QString text;
        bool onlySpace;
    };
    QVector<OpenElement> open;
    int elements = 0;
    const auto invalidName = [](const QXmlStreamReader &reader, const QStringRef &name) {
        return Exception(0x0338879e_msg, {reader.lineNumber(), reader.columnNumber(), name.toString()});
    };
    QXmlStreamReader reader(data);
    reader.setNamespaceProcessing(false); // as the DOM parser reads it
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (open.size() >= XmlUtil::maxDepth) {
                throw Exception(0x977a6acd_msg, {reader.lineNumber(), reader.columnNumber(),
                                                  XmlUtil::maxDepth});
            }
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                if (!isXmlName(attribute.qualifiedName()))
                    throw invalidName(reader, attribute.qualifiedName());
            }
            if (!open.isEmpty())
                open.last().onlySpace = false;
            open.append({elements++, QString(), true});
            break;
        case QXmlStreamReader::EndElement:
            if (!open.isEmpty()) {
                const OpenElement element = open.takeLast();
                if (spaceValues && element.onlySpace && !element.text.isEmpty())
                    spaceValues->insert(element.index, element.text);
            }
            break;
        case QXmlStreamReader::Characters:
            if (!open.isEmpty()) {
                if (isSpaceText(reader.text().toString()))
                    open.last().text += reader.text();
                else
                    open.last().onlySpace = false;
            }
            break;
        case QXmlStreamReader::ProcessingInstruction:
            if (!isProcessingInstructionTarget(reader.processingInstructionTarget()))
                throw invalidName(reader, reader.processingInstructionTarget());
            if (!open.isEmpty())
                open.last().onlySpace = false;
            break;
        case QXmlStreamReader::DTD:
            // Nothing the program reads declares entities, and a few declared ones referenced a
            // million times expand to gigabytes: refused before any of it is expanded.
            if (!reader.entityDeclarations().isEmpty())
                throw Exception(0x842c6963_msg, {reader.lineNumber(), reader.columnNumber()});
            break;
        case QXmlStreamReader::Invalid:
            return;
        default:
            if (!open.isEmpty())
                open.last().onlySpace = false;
            break;
        }
    }
}

// Gives the elements that the DOM parser left empty their white-space text back.
void restoreSpaceValues(QDomDocument &document, const QHash<int, QString> &spaceValues)
{
    if (spaceValues.isEmpty())
        return;
    int index = 0;
    QVector<QDomElement> stack{document.documentElement()};
    while (!stack.isEmpty()) {
        QDomElement element = stack.takeLast();
        if (element.isNull())
            continue;
        const auto found = spaceValues.constFind(index++);
        if (found != spaceValues.constEnd() && !element.hasChildNodes())
            element.appendChild(document.createTextNode(found.value()));
        for (QDomElement child = element.lastChildElement(); !child.isNull();
             child = child.previousSiblingElement())
            stack.append(child);
    }
}

bool isXmlChar(uint c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
           || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Leaves out the code points that XML 1.0 does not allow anywhere (control characters, U+FFFE,
// U+FFFF, unpaired surrogates): neither as such nor as character references can they be written.
QString withoutInvalidXmlChars(const QString &text)
{
    QString result;
    for (int i = 0; i < text.size();) {
        int units = 1;
        const uint c = StringIterator::decodeAt(text, i, &units);
        const bool lone = units == 1 && QChar::isSurrogate(c);
        if (isXmlChar(c) && !lone)
            result += text.midRef(i, units);
        i += units;
    }
    return result;
}

// Calls visit for every node below and including node, attributes included, without recursion.
template <typename Visit>
void forEachNode(const QDomNode &node, Visit visit)
{
    QVector<QDomNode> stack{node};
    while (!stack.isEmpty()) {
        QDomNode current = stack.takeLast();
        visit(current);
        const QDomNamedNodeMap attributes = current.attributes();
        for (int i = 0; i < attributes.length(); ++i) {
            QDomNode attribute = attributes.item(i);
            visit(attribute);
        }
        for (QDomNode child = current.lastChild(); !child.isNull(); child = child.previousSibling())
            stack.append(child);
    }
}

bool hasValue(const QDomNode &node)
{
    return node.isAttr() || node.isCharacterData() || node.isProcessingInstruction();
}

// The data of the declaration with its encoding "UTF-8": the bytes written are UTF-8 whatever it
// said. (QDom writes with the codec the declaration names, and as references what that codec
// cannot encode, splitting a surrogate pair into two invalid ones.)
QString withUtf8Encoding(QString declaration)
{
    static const QRegularExpression single = RegexUtil::createRegex(
        QStringLiteral("encoding\\s*=\\s*'([^']*)'"), Qt::CaseSensitive, RegexUtil::RegularExpression, false);
    static const QRegularExpression dual = RegexUtil::createRegex(
        QStringLiteral("encoding\\s*=\\s*\"([^\"]*)\""), Qt::CaseSensitive, RegexUtil::RegularExpression, false);
    QRegularExpressionMatch match = single.match(declaration);
    if (!match.hasMatch())
        match = dual.match(declaration);
    if (match.hasMatch())
        declaration.replace(match.capturedStart(1), match.capturedLength(1), QStringLiteral("UTF-8"));
    return declaration;
}

// A copy of the document to write: its values hold only characters that XML allows, so that
// what is written always parses again, and a declaration at its start names UTF-8.
QDomDocument writableCopy(const QDomDocument &document)
{
    QDomDocument copy = document.cloneNode(true).toDocument();
    QDomNode first = copy.firstChild();
    if (first.isProcessingInstruction())
        first.setNodeValue(withUtf8Encoding(first.nodeValue()));
    forEachNode(copy, [](QDomNode &node) {
        if (!hasValue(node))
            return;
        const QString value = node.nodeValue();
        const QString valid = withoutInvalidXmlChars(value);
        if (valid.size() != value.size())
            node.setNodeValue(valid);
    });
    return copy;
}

// The document indented with one tab per level. QDom indents with spaces, and the spaces that
// begin a line are turned into tabs where the line goes on with "<". Line breaks inside values
// are hidden while that happens: otherwise the last line of a text such as " \n " (spaces before
// the closing tag) would look like indentation. A control character that the document does not
// hold stands in for them (an ASCII one, which QDom writes as it is whatever the declared
// encoding; XML cannot hold it, so the values hold none).
QString tabIndented(QDomDocument &document)
{
    const QString plain = document.toString(1);
    QChar marker;
    for (ushort c = 1; c < 0x20 && marker.isNull(); ++c) {
        if (!isXmlChar(c) && !plain.contains(QChar(c)))
            marker = QChar(c);
    }
    if (!marker.isNull()) {
        forEachNode(document, [marker](QDomNode &node) {
            if ((node.isCharacterData() || node.isProcessingInstruction())
                && node.nodeValue().contains(QLatin1Char('\n')))
                node.setNodeValue(node.nodeValue().replace(QLatin1Char('\n'), marker));
        });
    }
    QStringList lines = (marker.isNull() ? plain : document.toString(1)).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        int spaces = 0;
        while (spaces < line.size() && line.at(spaces) == QLatin1Char(' '))
            ++spaces;
        if (spaces > 0 && spaces < line.size() && line.at(spaces) == QLatin1Char('<'))
            line.replace(0, spaces, QString(spaces, QLatin1Char('\t')));
    }
    QString text = lines.join(QLatin1Char('\n'));
    if (!marker.isNull())
        text.replace(marker, QLatin1Char('\n'));
    return text;
}

bool compare(const QString &a, const QString &b, const QString &op)
{
    if (op == QLatin1String("="))
        return a == b || StringUtil::isNumericallyEqual(a, b);
    if (op == QLatin1String("!="))
        return a != b && !StringUtil::isNumericallyEqual(a, b);
    if (!StringUtil::isNumeric(a) || !StringUtil::isNumeric(b))
        return false;
    bool aOk = false;
    bool bOk = false;
    const qlonglong x = a.trimmed().toLongLong(&aOk);
    const qlonglong y = b.trimmed().toLongLong(&bOk);
    if (!aOk || !bOk)
        return false;
    if (op == QLatin1String("<"))
        return x < y;
    if (op == QLatin1String("<="))
        return x <= y;
    if (op == QLatin1String(">"))
        return x > y;
    return x >= y;
}

bool compareLists(QStringList a, QStringList b, const QString &op)
{
    if (a.isEmpty() && b.isEmpty())
        return op == QLatin1String("=");
    if (a.size() == 1 && b.size() > 1) {
        while (a.size() < b.size())
            a.append(a.first());
    } else if (b.size() == 1 && a.size() > 1) {
        while (b.size() < a.size())
            b.append(b.first());
    }
    if (a.size() != b.size())
        return op == QLatin1String("!=");
    for (int i = 0; i < a.size(); ++i) {
        if (!compare(a.at(i), b.at(i), op))
            return false;
    }
    return true;
}

bool matchesNodeTest(const QDomNode &node, const QString &test)
{
    if (test == QLatin1String("node()"))
        return true;
    if (test == QLatin1String("text()"))
        return node.isText();
    if (test == QLatin1String("comment()"))
        return node.isComment();
    if (test == QLatin1String("element()"))
        return node.isElement();
    if (test == QLatin1String("attribute()") || test == QLatin1String("@*"))
        return node.isAttr();
    if (test == QLatin1String("processing-instruction()"))
        return node.isProcessingInstruction();
    if (test == QLatin1String("document-node()"))
        return node.isDocument();
    if (test.startsWith(QLatin1Char('@')))
        return node.isAttr() && node.nodeName() == test.midRef(1);
    if (test == QLatin1String("*"))
        return node.isElement();
    return node.isElement() && node.nodeName() == test;
}

// A new element made by the parent's document; null when the parent belongs to no document (a
// null QDomDocument would quietly make itself a new document and an element nobody can attach).
QDomElement elementOfOwner(const QDomNode &parent, const QString &name)
{
    QDomDocument owner = parent.ownerDocument();
    if (owner.isNull())
        return QDomElement();
    return owner.createElement(name);
}

} // namespace

QList<QDomNode> XmlUtil::query(const QDomNode &node, const QString &path)
{
    queryVisitsLeft = maxQueryVisits;
    QList<QDomNode> result = query(node, path, 0);
    if (queryVisitsLeft < 0)
        result.clear();
    return result;
}

QList<QDomNode> XmlUtil::query(const QDomNode &node, const QString &path, int depth)
{
    QString normalized;
    if (path.startsWith(QLatin1String("//")))
        normalized = QLatin1Char('.') + path;
    else if (path.startsWith(QLatin1Char('/')))
        normalized = path.mid(1);
    else if (path.startsWith(QLatin1Char('.')))
        normalized = path;
    else
        normalized = QLatin1String("./") + path;
    // A query inside a predicate has a path of its own, so its own record of what it evaluated.
    QSet<QPair<const void *, int>> evaluated;
    const auto restore = qScopeGuard([outer = std::exchange(evaluatedRests, &evaluated)] { evaluatedRests = outer; });
    QList<QDomNode> result;
    evaluatePath({node}, normalized, 0, result, depth);
    return uniqueNodes(result);
}

QStringList XmlUtil::queryText(const QDomNode &node, const QString &path)
{
    QStringList texts;
    for (const QDomNode &found : query(node, path))
        texts.append(nodeText(found));
    return texts;
}

void XmlUtil::evaluatePath(const QList<QDomNode> &context, const QString &path, int from,
                           QList<QDomNode> &result, int depth)
{
    queryVisitsLeft -= context.size();
    if (context.isEmpty() || depth > maxQueryDepth || queryVisitsLeft < 0)
        return;
    const QStringRef p = path.midRef(from);
    if (p.isEmpty()) {
        result.append(context);
        return;
    }
    if (p.startsWith(QLatin1String("//"))) {
        for (const QDomNode &node : context) {
            if (queryVisitsLeft < 0)
                return;
            if (markEvaluated(node, from))
                evaluatePath(descendantsAndSelf(node), path, from + 2, result, depth + 1);
        }
        return;
    }
    if (p.startsWith(QLatin1Char('/'))) {
        if (p.startsWith(QLatin1String("/.")) || p.size() == 1) {
            evaluatePath(context, path, from + 1, result, depth + 1);
            return;
        }
        for (const QDomNode &node : context) {
            if (queryVisitsLeft < 0)
                return;
            if (markEvaluated(node, from))
                evaluatePath(attributesAndChildren(node), path, from + 1, result, depth + 1);
        }
        return;
    }
    if (p.startsWith(QLatin1String(".."))) {
        QList<QDomNode> parents;
        for (const QDomNode &node : context) {
            const QDomNode parent = node.parentNode();
            if (!parent.isNull())
                parents.append(parent);
        }
        for (const QDomNode &parent : uniqueNodes(parents)) {
            if (markEvaluated(parent, from))
                evaluatePath({parent}, path, from + 2, result, depth + 1);
        }
        return;
    }
    if (p.startsWith(QLatin1Char('.'))) {
        evaluatePath(context, path, from + 1, result, depth + 1);
        return;
    }

    // A step: node test, predicates, and the rest of the path from the "/" that ends it.
    int bracketDepth = 0;
    int testEnd = -1;
    int predicateStart = 0;
    QStringList predicates;
    int end = from;
    for (; end < path.size(); ++end) {
        const QChar c = path.at(end);
        if (c == QLatin1Char('[')) {
            if (testEnd < 0)
                testEnd = end;
            if (bracketDepth == 0)
                predicateStart = end + 1;
            ++bracketDepth;
        } else if (c == QLatin1Char(']')) {
            if (--bracketDepth == 0)
                predicates.append(path.mid(predicateStart, end - predicateStart));
        } else if (c == QLatin1Char('/') && bracketDepth == 0) {
            break;
        }
    }
    const QString test = path.mid(from, (testEnd < 0 ? end : testEnd) - from);
    QList<QDomNode> nodes;
    for (const QDomNode &node : context) {
        if (matchesNodeTest(node, test))
            nodes.append(node);
    }
    for (const QString &predicate : qAsConst(predicates))
        nodes = applyPredicate(nodes, predicate, depth + 1);
    evaluatePath(nodes, path, end, result, depth + 1);
}

QList<QDomNode> XmlUtil::applyPredicate(const QList<QDomNode> &nodes, const QString &predicate,
                                        int depth)
{
    if (StringUtil::isNumeric(predicate)) {
        bool ok = false;
        const qlonglong n = predicate.trimmed().toLongLong(&ok);
        if (ok && n >= 1 && n <= nodes.size())
            return {nodes.at(int(n - 1))};
        return {};
    }
    if (predicate == QLatin1String("first()"))
        return nodes.isEmpty() ? nodes : QList<QDomNode>{nodes.first()};
    if (predicate == QLatin1String("last()"))
        return nodes.isEmpty() ? nodes : QList<QDomNode>{nodes.last()};

    static const QStringList operators = {QStringLiteral("!="), QStringLiteral("<="),
                                          QStringLiteral(">="), QStringLiteral("="),
                                          QStringLiteral("<"), QStringLiteral(">")};
    for (const QString &op : operators) {
        const int at = predicate.indexOf(op);
        if (at < 0)
            continue;
        const QString left = predicate.left(at).trimmed();
        const QString right = predicate.mid(at + op.size()).trimmed();
        QList<QDomNode> kept;
        for (const QDomNode &node : nodes) {
            if (compareLists(evaluateOperand(node, left, depth), evaluateOperand(node, right, depth), op))
                kept.append(node);
        }
        return kept;
    }

    if (predicate.startsWith(QLatin1Char('@'))) {
        const QString name = predicate.mid(1);
        QList<QDomNode> kept;
        for (const QDomNode &node : nodes) {
            if (node.attributes().contains(name))
                kept.append(node);
        }
        return kept;
    }
    return {};
}

QStringList XmlUtil::evaluateOperand(const QDomNode &node, const QString &operand, int depth)
{
    if (StringUtil::isNumeric(operand))
        return {operand.trimmed()};
    if ((operand.startsWith(QLatin1Char('\'')) && operand.endsWith(QLatin1Char('\'')))
        || (operand.startsWith(QLatin1Char('"')) && operand.endsWith(QLatin1Char('"'))))
        return {operand.mid(1, qMax(0, operand.size() - 2))};
    if (operand.startsWith(QLatin1String("count(")) && operand.endsWith(QLatin1Char(')'))) {
        const QString inner = operand.mid(6, operand.size() - 7);
        return {QString::number(query(node, inner, depth + 1).size())};
    }
    QStringList texts;
    for (const QDomNode &found : query(node, operand, depth + 1))
        texts.append(nodeText(found));
    return texts;
}

QString XmlUtil::nodeText(const QDomNode &node)
{
    if (node.isNull())
        return QString();
    if (hasValue(node))
        return node.nodeValue();
    // Child nodes in document order, without recursion: deep documents must not exhaust the stack.
    QString text;
    QVector<QDomNode> stack;
    for (QDomNode child = node.lastChild(); !child.isNull(); child = child.previousSibling())
        stack.append(child);
    while (!stack.isEmpty()) {
        const QDomNode current = stack.takeLast();
        if (hasValue(current)) {
            text += current.nodeValue();
            continue;
        }
        for (QDomNode child = current.lastChild(); !child.isNull(); child = child.previousSibling())
            stack.append(child);
    }
    return text;
}

QList<QDomNode> XmlUtil::attributesAndChildren(const QDomNode &node)
{
    QList<QDomNode> nodes;
    const QDomNamedNodeMap attributes = node.attributes();
    for (int i = 0; i < attributes.length(); ++i)
        nodes.append(attributes.item(i));
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        nodes.append(child);
    return nodes;
}

QList<QDomNode> XmlUtil::descendantsAndSelf(const QDomNode &node)
{
    QList<QDomNode> nodes;
    QVector<QDomNode> stack{node};
    while (!stack.isEmpty()) {
        const QDomNode current = stack.takeLast();
        nodes.append(current);
        const QList<QDomNode> below = attributesAndChildren(current);
        for (auto it = below.crbegin(); it != below.crend(); ++it)
            stack.append(*it);
    }
    return nodes;
}

QList<QDomNode> XmlUtil::uniqueNodes(const QList<QDomNode> &nodes)
{
    QList<QDomNode> unique;
    QSet<const void *> seen;
    for (const QDomNode &node : nodes) {
        if (!seen.contains(NodeIdentity::of(node))) {
            seen.insert(NodeIdentity::of(node));
            unique.append(node);
        }
    }
    return unique;
}

QDomDocument XmlUtil::createDocument(const QString &rootName, const QString &version,
                                     const QString &encoding)
{
    QDomDocument document;
    QString data;
    if (!version.isEmpty())
        data += QStringLiteral("version=\"%1\" ").arg(version);
    if (!encoding.isEmpty())
        data += QStringLiteral("encoding=\"%1\" ").arg(encoding);
    data = data.trimmed();
    if (!data.isEmpty())
        document.appendChild(document.createProcessingInstruction(QStringLiteral("xml"), data));
    document.appendChild(document.createElement(rootName));
    return document;
}

QDomDocument XmlUtil::createDocumentFromByteArray_E(const QByteArray &data, bool keepSpaceValues)
{
    QMutexLocker locker(&_mutex);
    QHash<int, QString> spaceValues;
    scanStructure(data, keepSpaceValues ? &spaceValues : nullptr);
    // The stream reader is the lexer of both passes, so the nesting limit holds for all that the
    // DOM builds.
    QXmlStreamReader reader(data);
    reader.setNamespaceProcessing(false);
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(&reader, false, &message, &line, &column))
        throw Exception(0x5dca8c39_msg, {line, column, message});
    restoreSpaceValues(document, spaceValues);
    return document;
}

QDomDocument XmlUtil::createDocumentFromFile_E(const QString &path, bool keepSpaceValues)
{
    try {
        return createDocumentFromByteArray_E(FileSystem::readFile_E(path), keepSpaceValues);
    } catch (const Exception &) {
        throw Exception(0xa4690abc_msg, {QDir::toNativeSeparators(path)});
    }
}

QByteArray XmlUtil::writeDocumentToByteArray(const QDomDocument &document, bool compact)
{
    QDomDocument copy = writableCopy(document);
    const QString text = compact ? copy.toString(-1) : tabIndented(copy);
    return TextCodec::utf8->encode_E(text, -1, -1, false, false, TextCodec::Drop);
}

void XmlUtil::writeDocumentToFile_E(const QDomDocument &document, const QString &path, bool compact)
{
    FileSystem::writeFile_E(path, writeDocumentToByteArray(document, compact));
}

QDomElement XmlUtil::addChildElement_E(QDomNode &parent, const QString &name)
{
    QDomElement element = elementOfOwner(parent, name);
    if (element.isNull())
        throw Exception(0x2a67bff1_msg, {name});
    parent.appendChild(element);
    return element;
}

QDomElement XmlUtil::insertChildElement_E(QDomNode &parent, const QString &name,
                                          const QDomNode &before)
{
    QDomElement element = elementOfOwner(parent, name);
    if (element.isNull())
        throw Exception(0xd47538df_msg, {name});
    parent.insertBefore(element, before);
    return element;
}

QDomElement XmlUtil::addTextChildElement_E(QDomNode &parent, const QString &name,
                                           const QString &text)
{
    QDomElement element = addChildElement_E(parent, name);
    element.appendChild(element.ownerDocument().createTextNode(text));
    return element;
}

void XmlUtil::setElementText(QDomElement &element, const QString &text)
{
    for (QDomNode child = element.firstChild(); !child.isNull();) {
        const QDomNode next = child.nextSibling();
        if (child.isText())
            element.removeChild(child);
        child = next;
    }
    if (!text.isEmpty())
        element.appendChild(element.ownerDocument().createTextNode(text));
}
