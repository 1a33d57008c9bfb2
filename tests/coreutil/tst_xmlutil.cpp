// XmlUtil: the path language against a table of documents, paths and the nodes they select;
// random paths; parsing limits and errors; the writer (checked by xmllint); the element helpers.
#include "support/TestMain.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/MessageId.h"
#include "coreutil/XmlUtil.h"
#include "support/ExternalTool.h"
#include "support/TestFiles.h"
#include "support/ThrownException.h"

#include <QDomComment>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace XmlUtilTests {

namespace {

// The second argument of the parser is left at its default, so elements holding nothing but spaces
// come out empty; spaceValues() shows the difference. A malformed document throws out of the
// calling test.
QDomDocument parse(const QString &xml)
{
    return XmlUtil::createDocumentFromByteArray_E(xml.toUtf8());
}

// A readable name of a node: the element path with 1-based positions among same-named siblings,
// "/@name" for attributes, "/text()=value" and "/comment()=value" for texts and comments.
QString describe(const QDomNode &node)
{
    if (node.isNull())
        return QStringLiteral("null");
    if (node.isDocument())
        return QStringLiteral("#document");
    // An attribute has no parent node in QDom, only an owner element, so it has to be handled
    // before parentNode() is used below. Otherwise its name would start with "null".
    if (node.isAttr())
        return describe(node.toAttr().ownerElement()) + QStringLiteral("/@") + node.nodeName();
    // The recursion stops below the document, which adds nothing to the name: the root element is
    // "/r[1]" and not "#document/r[1]".
    const QString parent = node.parentNode().isDocument() ? QString() : describe(node.parentNode());
    if (node.isText())
        return parent + QStringLiteral("/text()=") + node.nodeValue();
    if (node.isComment())
        return parent + QStringLiteral("/comment()=") + node.nodeValue();
    // Only earlier elements of the same name are counted. In <r><a/><b/><a/></r> the last element
    // is therefore "/r[1]/a[2]", whatever stands between the two.
    int position = 1;
    for (QDomNode n = node.previousSibling(); !n.isNull(); n = n.previousSibling()) {
        if (n.isElement() && n.nodeName() == node.nodeName())
            ++position;
    }
    return parent + QStringLiteral("/%1[%2]").arg(node.nodeName()).arg(position);
}

QStringList describeAll(const QList<QDomNode> &nodes)
{
    QStringList names;
    for (const QDomNode &node : nodes)
        names.append(describe(node));
    return names;
}

// Whether xmllint takes the bytes as well-formed XML (it prints its complaint otherwise).
bool xmllintAccepts(const QByteArray &bytes)
{
    bool ok = false;
    // The argument "-" makes xmllint read standard input, which is given the bytes, and --noout
    // keeps it from printing the parsed document back.
    TestSupport::runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")}, &ok, bytes);
    return ok;
}

// The two parents have different numbers of children, two and three, so that a position counted
// within each parent gives another result than one counted over the whole selection, and last()
// lands on a different index in each.
const char *const nestedDocument = "<r>"
                                   "<p><a/><a/></p>"
                                   "<p><a/><a/><a/></p>"
                                   "</r>";

} // namespace

class TestXmlUtil : public QObject
{
    Q_OBJECT

private slots:
    void query_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("start"); // a path from the document node; "" for the document
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("expected");

        const QString simple = QStringLiteral("<r><a/><b/></r>");
        // The expected names are compared as a list, so each row fixes the order of the selected
        // nodes and the absence of duplicates as well as the nodes themselves.
        QTest::newRow("empty path") << simple << "r" << "" << QStringList{"/r[1]"};
        QTest::newRow("dot") << simple << "r" << "." << QStringList{"/r[1]"};
        QTest::newRow("parent") << simple << "r/a" << ".." << QStringList{"/r[1]"};
        QTest::newRow("parent of root") << simple << "r" << ".." << QStringList{"#document"};
        // The document node has no parent, so the step selects nothing; it does not stay where it
        // is.
        QTest::newRow("parent of document") << simple << "" << ".." << QStringList{};
        QTest::newRow("parent then child") << simple << "r/a" << "../b" << QStringList{"/r[1]/b[1]"};

        const QString catalogue = QStringLiteral("<text><t>1</t><x/><t>2</t></text>");
        // The first step of a path with a leading slash is matched against the start node itself,
        // not against the document's children as in XPath. "/text/t" thus works from the element
        // "text", but selects nothing from "x" or from the document. From the document the same
        // nodes need the relative form "text/t".
        QTest::newRow("absolute from named root")
            << catalogue << "text" << "/text/t" << QStringList{"/text[1]/t[1]", "/text[1]/t[2]"};
        QTest::newRow("absolute from other element") << catalogue << "text/x" << "/text/t" << QStringList{};
        QTest::newRow("absolute from document") << catalogue << "" << "/text/t" << QStringList{};
        QTest::newRow("relative from document")
            << catalogue << "" << "text/t" << QStringList{"/text[1]/t[1]", "/text[1]/t[2]"};

        const QString nestedA = QStringLiteral("<a><b/><a><c><b/></c></a></a>");
        QTest::newRow("//a includes self")
            << nestedA << "a" << "//a" << QStringList{"/a[1]", "/a[1]/a[1]"};
        QTest::newRow(".//a includes self")
            << nestedA << "a" << ".//a" << QStringList{"/a[1]", "/a[1]/a[1]"};
        QTest::newRow("a//b at any depth")
            << QStringLiteral("<r><a><b/><c><b/></c></a><b/></r>") << "r" << "a//b"
            << QStringList{"/r[1]/a[1]/b[1]", "/r[1]/a[1]/c[1]/b[1]"};
        // The inner b lies below both a elements, so it is reached twice: once from /a[1] and once
        // from /a[1]/a[1]. It must still be listed once.
        QTest::newRow("//a//b once each")
            << nestedA << "" << "//a//b" << QStringList{"/a[1]/b[1]", "/a[1]/a[1]/c[1]/b[1]"};

        QTest::newRow("position per parent")
            << nestedDocument << "r" << "p/a[2]" << QStringList{"/r[1]/p[1]/a[2]", "/r[1]/p[2]/a[2]"};
        // After "//" the position counts through all descendants found, not within each parent. Of
        // the five a elements the second is /r[1]/p[1]/a[2], and the one at p[2]/a[2] is not
        // selected, whereas "p/a[2]" above selects both.
        QTest::newRow("position over descendants")
            << nestedDocument << "r" << "//a[2]" << QStringList{"/r[1]/p[1]/a[2]"};
        QTest::newRow("first()") << nestedDocument << "r" << "p/a[first()]"
                                 << QStringList{"/r[1]/p[1]/a[1]", "/r[1]/p[2]/a[1]"};
        QTest::newRow("last()") << nestedDocument << "r" << "p/a[last()]"
                                << QStringList{"/r[1]/p[1]/a[2]", "/r[1]/p[2]/a[3]"};
        QTest::newRow("position with spaces") << nestedDocument << "r" << "p[ 2 ]/a[3]"
                                              << QStringList{"/r[1]/p[2]/a[3]"};
        // Positions count from 1. Zero, negative numbers, names and numbers beyond the end select
        // nothing and raise no error.
        QTest::newRow("position 0") << nestedDocument << "r" << "p[0]" << QStringList{};
        QTest::newRow("position -1") << nestedDocument << "r" << "p[-1]" << QStringList{};
        QTest::newRow("position x") << nestedDocument << "r" << "p[x]" << QStringList{};
        QTest::newRow("position too large") << nestedDocument << "r" << "p[3]" << QStringList{};

        const QString mixed = QStringLiteral("<r><a k='1'>x<!--c--><e/>y</a></r>");
        // Unlike in XPath, node() covers attributes too, and puts them before the children. The
        // text is split in two by the comment and the element, so "x" and "y" are separate nodes.
        QTest::newRow("node() lists attributes first")
            << mixed << "r" << "a/node()"
            << QStringList{"/r[1]/a[1]/@k", "/r[1]/a[1]/text()=x", "/r[1]/a[1]/comment()=c",
                           "/r[1]/a[1]/e[1]", "/r[1]/a[1]/text()=y"};
        QTest::newRow("attribute()") << mixed << "r" << "a/attribute()" << QStringList{"/r[1]/a[1]/@k"};
        QTest::newRow("@*") << mixed << "r" << "a/@*" << QStringList{"/r[1]/a[1]/@k"};
        QTest::newRow("@name") << mixed << "r" << "a/@k" << QStringList{"/r[1]/a[1]/@k"};
        QTest::newRow("* only elements") << mixed << "r" << "a/*" << QStringList{"/r[1]/a[1]/e[1]"};
        QTest::newRow("text()") << mixed << "r" << "a/text()"
                                << QStringList{"/r[1]/a[1]/text()=x", "/r[1]/a[1]/text()=y"};
        QTest::newRow("comment()") << mixed << "r" << "a/comment()" << QStringList{"/r[1]/a[1]/comment()=c"};
        QTest::newRow("element()") << mixed << "r" << "a/element()" << QStringList{"/r[1]/a[1]/e[1]"};
        // A plain or slash-separated step looks among the children, where no document node can be.
        // Only the form attached to the dot, two rows below, tests the start node itself.
        QTest::newRow("document-node()") << mixed << "" << "document-node()" << QStringList{};
        QTest::newRow("./document-node()") << mixed << "" << "./document-node()" << QStringList{};
        QTest::newRow("self document-node()") << mixed << "" << ".document-node()" << QStringList{"#document"};

        const QString attributes = QStringLiteral(
            "<r><a n='7'/><a n='007'/><a n='abc'/><a/><a n='x'/><a x='1' y='01'/></r>");
        QTest::newRow("[b] without @") << attributes << "r" << "a[b]" << QStringList{};
        QTest::newRow("[@n]") << attributes << "r" << "a[@n]"
                              << QStringList{"/r[1]/a[1]", "/r[1]/a[2]", "/r[1]/a[3]", "/r[1]/a[5]"};
        // Values that both read as numbers are compared as numbers, so 7 matches "7" and "007".
        // The quoted '7' two rows after the next one behaves the same: quotes do not force a
        // comparison of texts.
        QTest::newRow("= numeric") << attributes << "r" << "a[@n=7]" << QStringList{"/r[1]/a[1]", "/r[1]/a[2]"};
        // "abc" and "x" are not numbers and the fourth and sixth elements have no n at all, so
        // none of them passes an ordering test.
        QTest::newRow("< fails for text") << attributes << "r" << "a[@n<10]"
                                          << QStringList{"/r[1]/a[1]", "/r[1]/a[2]"};
        QTest::newRow(">=") << attributes << "r" << "a[@n >= 7]" << QStringList{"/r[1]/a[1]", "/r[1]/a[2]"};
        QTest::newRow("> none") << attributes << "r" << "a[@n>7]" << QStringList{};
        QTest::newRow("<= literal") << attributes << "r" << "a[@n<='7']" << QStringList{"/r[1]/a[1]", "/r[1]/a[2]"};
        // A missing attribute counts as different from any literal given here: the fourth and
        // sixth elements have no n and pass "!=", and for the same reason they fail "=" in the
        // next row.
        QTest::newRow("!= passes missing")
            << attributes << "r" << "a[@n!='x']"
            << QStringList{"/r[1]/a[1]", "/r[1]/a[2]", "/r[1]/a[3]", "/r[1]/a[4]", "/r[1]/a[6]"};
        QTest::newRow("= rejects missing") << attributes << "r" << "a[@n='x']" << QStringList{"/r[1]/a[5]"};
        QTest::newRow("= double quotes") << attributes << "r" << "a[@n=\"abc\"]" << QStringList{"/r[1]/a[3]"};
        // Elements one to five have neither x nor y, and two missing operands are equal. The sixth
        // has x='1' and y='01', which are equal as numbers.
        QTest::newRow("both missing are equal")
            << attributes << "r" << "a[@x=@y]"
            << QStringList{"/r[1]/a[1]", "/r[1]/a[2]", "/r[1]/a[3]", "/r[1]/a[4]", "/r[1]/a[5]", "/r[1]/a[6]"};
        QTest::newRow("two predicates") << attributes << "r" << "a[@n][2]" << QStringList{"/r[1]/a[2]"};
        QTest::newRow("unknown predicate") << attributes << "r" << "a[foo()]" << QStringList{};

        const QString children = QStringLiteral(
            "<r><a><b>x</b><b>y</b></a><a><b>x</b></a><a><b>x</b><b>x</b></a><a/></r>");
        // A comparison holds only if it holds for every selected node, where XPath would be
        // content with one. The first a contains "x" and "y" and is rejected, the third contains
        // "x" twice and passes. The last has no b, and a missing operand fails "=".
        QTest::newRow("every pair must hold")
            << children << "r" << "a[b='x']" << QStringList{"/r[1]/a[2]", "/r[1]/a[3]"};
        QTest::newRow("count()") << children << "r" << "a[count(b)>1]" << QStringList{"/r[1]/a[1]", "/r[1]/a[3]"};
        QTest::newRow("count() = 0") << children << "r" << "a[count(b)=0]" << QStringList{"/r[1]/a[4]"};
        QTest::newRow("text() operand") << children << "r" << "a/b[text()='y']" << QStringList{"/r[1]/a[1]/b[2]"};
        QTest::newRow("dot operand") << children << "r" << "a/b[.='y']" << QStringList{"/r[1]/a[1]/b[2]"};
        // The inner position is applied before the comparison: the first a has "y" as its second
        // b, the third has "x", and the other two have no second b.
        QTest::newRow("nested predicate")
            << children << "r" << "a[b[2]='y']" << QStringList{"/r[1]/a[1]"};

        const QString slashes = QStringLiteral("<r><a p='x/y'/><a p='x!=y'/><a p='x]'/></r>");
        QTest::newRow("slash inside brackets") << slashes << "r" << "a[@p='x/y']" << QStringList{"/r[1]/a[1]"};
        // Quotes keep a slash from splitting the path no more than the brackets do, and they do
        // not shield operators or brackets. This literal contains "!=", at which the predicate is
        // divided, and the one in the next row ends the predicate at its own "]". Neither selects
        // the element whose attribute equals the literal.
        QTest::newRow("operator inside literal splits") << slashes << "r" << "a[@p='x!=y']" << QStringList{};
        QTest::newRow("bracket inside literal closes") << slashes << "r" << "a[@p='x]']" << QStringList{};
    }

    void query()
    {
        QFETCH(QString, xml);
        QFETCH(QString, start);
        QFETCH(QString, path);
        QFETCH(QStringList, expected);

        const QDomDocument document = parse(xml);
        const QDomNode node = start.isEmpty() ? QDomNode(document) : XmlUtil::queryNode(document, start);
        // Without this check a mistyped start path would yield a null node, whose empty selection
        // would satisfy the rows that expect nothing.
        QVERIFY(!node.isNull());
        QCOMPARE(describeAll(XmlUtil::query(node, path)), expected);
    }

    void queryTextAndNode()
    {
        const QDomDocument document = parse(QStringLiteral("<r><a>1</a><a>2<b>3</b></a></r>"));
        // The text of an element includes that of its descendants, so the second a gives "23". The
        // text() step below selects only the element's own text nodes and gives "2".
        QCOMPARE(XmlUtil::queryText(document, QStringLiteral("r/a")), (QStringList{"1", "23"}));
        QCOMPARE(XmlUtil::queryText(document, QStringLiteral("r/a/text()")), (QStringList{"1", "2"}));
        QVERIFY(XmlUtil::queryNode(document, QStringLiteral("r/x")).isNull());
        // Both a elements match; queryNode() returns the first one in document order.
        QCOMPARE(describe(XmlUtil::queryNode(document, QStringLiteral("//a"))), QStringLiteral("/r[1]/a[1]"));
        // A null node selects only itself.
        QCOMPARE(XmlUtil::query(QDomNode(), QString()).size(), 1);
        QVERIFY(XmlUtil::query(QDomNode(), QStringLiteral("a")).isEmpty());
    }

    void randomPathsNeverCrash()
    {
        const QDomDocument document = parse(QStringLiteral(
            "<r a='1'><p n='2'>t<q/><!--c--><q n='x'>u</q></p><p/><?pi d?></r>"));
        static const QStringList tokens = {
            "a", "p", "q", "r", "n", "/", "//", ".", "..", "[", "]", "@", "@*", "*", "=", "!=", "<",
            ">", "<=", ">=", "'", "\"", "0", "1", "2", "-1", " ", "count(", ")", "(", "text()",
            "node()", "first()", "last()", "comment()"};
        // The fixed seed gives the same sequence of paths in each run, so a failure can be
        // reproduced. Changing the token list or the order of the calls to random changes all
        // paths that follow.
        QRandomGenerator random(20240611);
        for (int i = 0; i < 20000; ++i) {
            QString path;
            // The upper bound is exclusive: a path has 1 to 15 tokens.
            const int length = random.bounded(1, 16);
            for (int k = 0; k < length; ++k)
                path += tokens.at(random.bounded(tokens.size()));
            // The results are ignored, since most random paths are malformed and nothing can be
            // expected of them. The test passes if each query returns. Starting from both the
            // document and its root element exercises both cases of the leading slash.
            XmlUtil::query(document, path);
            XmlUtil::query(document.documentElement(), path);
        }
        // Very long and deeply nested paths end without exhausting the stack.
        QString longPath = QStringLiteral("r");
        for (int i = 0; i < 100000; ++i)
            longPath += QStringLiteral("/p");
        // The document has p elements below r but no p inside a p, so the selection is empty from
        // the second "/p" on, with nearly 100000 steps still to parse.
        QVERIFY(XmlUtil::query(document, longPath).isEmpty());
        QString nested;
        for (int i = 0; i < 20000; ++i)
            nested += QStringLiteral("p[count(");
        // None of these brackets and parentheses is ever closed, so the parser meets 20000 open
        // levels and then the end of the string. A parser that called itself for each level could
        // run out of stack here.
        XmlUtil::query(document, nested);
        XmlUtil::query(document, QString(100000, QLatin1Char('[')));
        XmlUtil::query(document, QString(100000, QLatin1Char('.')));
        XmlUtil::query(document, QStringLiteral("/.").repeated(50000));
    }

    // Each "//" takes every descendant of every node again: the work grows as a power of the
    // document. Such a path selects nothing once it would visit too many nodes; its shorter
    // forms still select what they should.
    void pathsThatRevisitNodesEnd()
    {
        const QDomDocument document = parse(QStringLiteral(
            "<r a='1'><p n='2'>t<q/><!--c--><q n='x'>u</q></p><p/><?pi d?></r>"));
        QCOMPARE(XmlUtil::query(document, QStringLiteral("//").repeated(2) + QStringLiteral("q")).size(), 2);
        // The two q elements have the same parent, and a selected node is listed once, so going up
        // gives one node and not two.
        QCOMPARE(XmlUtil::query(document, QStringLiteral("//").repeated(3) + QStringLiteral("q/..")).size(), 1);
        // Repeated steps select what one of them does, without visiting the document again per
        // ancestor of each node.
        QCOMPARE(XmlUtil::query(document, QStringLiteral("//").repeated(45) + QStringLiteral("..")),
                 XmlUtil::query(document, QStringLiteral("//..")));
        // An odd number of slashes leaves a single one after the pairs are taken: 91 is 45 pairs
        // and one, 3 is one pair and one. The short path for the comparison therefore needs an odd
        // number too.
        QCOMPARE(XmlUtil::queryText(document.documentElement(), QStringLiteral("/").repeated(91) + QStringLiteral("..")),
                 XmlUtil::queryText(document.documentElement(), QStringLiteral("///..")));

        // Predicates that query the whole document for each node still multiply: past a bound of
        // visits the query selects nothing.
        QString wide = QStringLiteral("<r>");
        for (int i = 0; i < 20; ++i)
            wide += QStringLiteral("<e/>");
        const QDomDocument wideDocument = parse(wide + QStringLiteral("</r>"));
        // (Operators differ per level: a predicate splits at the first operator of its list.)
        QCOMPARE(XmlUtil::query(wideDocument, QStringLiteral("//e[count(..//e[count(..//e)>=20])!=0]")).size(), 20);
        // One more level multiplies the work by 20 again, to about 160000 matches. The predicates
        // would hold for all 20 elements, since each inner count is 20, so an empty result can
        // only come from the bound on visits.
        QVERIFY(XmlUtil::query(wideDocument, QStringLiteral("//e[count(..//e[count(..//e[count(..//e)>=20])<=20])!=0]"))
                    .isEmpty());
        // The budget is the whole query's: the next query has its own.
        QCOMPARE(XmlUtil::queryText(document, QStringLiteral("r/p/@n")), (QStringList{"2"}));
    }

    void nodeText()
    {
        const QDomDocument document = parse(QStringLiteral("<r k='v'><a>x<!--c-->y</a><?pi data?></r>"));
        QDomElement root = document.documentElement();
        // The text of a comment counts as part of the element's text, and so does the data of a
        // processing instruction, as the check on the root shows.
        QCOMPARE(XmlUtil::nodeText(root.firstChildElement()), QStringLiteral("xcy"));
        QCOMPARE(XmlUtil::nodeText(root.attributeNode(QStringLiteral("k"))), QStringLiteral("v"));
        QCOMPARE(XmlUtil::nodeText(root), QStringLiteral("xcydata")); // attributes do not count
        QCOMPARE(XmlUtil::nodeText(QDomNode()), QString());

        // Deep documents within the limit are walked without recursion.
        QByteArray deep;
        // One level fewer is opened here because the innermost element, which holds the text, is
        // the last one: the document is nested exactly maxDepth deep, the most the parser accepts.
        // The "//a" query below must then find maxDepth elements.
        for (int i = 0; i < XmlUtil::maxDepth - 1; ++i)
            deep += "<a>";
        deep += "<a>z</a>";
        for (int i = 0; i < XmlUtil::maxDepth - 1; ++i)
            deep += "</a>";
        const QDomDocument deepDocument = XmlUtil::createDocumentFromByteArray_E(deep);
        QCOMPARE(XmlUtil::nodeText(deepDocument), QStringLiteral("z"));
        QCOMPARE(XmlUtil::query(deepDocument, QStringLiteral("//a")).size(), XmlUtil::maxDepth);
    }

    void createDocument()
    {
        const QDomDocument document = XmlUtil::createDocument(QStringLiteral("settings"),
                                                              QStringLiteral("1.0"), QStringLiteral("UTF-8"));
        QCOMPARE(XmlUtil::writeDocumentToByteArray(document, false),
                 QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings/>\n"));
        // An empty version leaves out the declaration altogether, while an empty encoding with a
        // version leaves out only the encoding. The compact form also drops the final newline but
        // keeps the one after the declaration.
        const QDomDocument bare = XmlUtil::createDocument(QStringLiteral("r"), QString(), QString());
        QCOMPARE(XmlUtil::writeDocumentToByteArray(bare, false), QByteArray("<r/>\n"));
        const QDomDocument versionOnly = XmlUtil::createDocument(QStringLiteral("r"), QStringLiteral("1.0"), QString());
        QCOMPARE(XmlUtil::writeDocumentToByteArray(versionOnly, true), QByteArray("<?xml version=\"1.0\"?>\n<r/>"));
    }

    void parseErrors()
    {
        // The logger is created before the call so that it receives what the call logs: an error
        // has to be both thrown and logged.
        BufferedLogger logger;
        const auto thrown = TestSupport::thrownBy([] { XmlUtil::createDocumentFromByteArray_E("<a>\n<b></a>"); });
        QVERIFY(thrown);
        QCOMPARE(thrown->id(), 0x5dca8c39_msg);
        // The arguments are the line, the column and a description. The wrong closing tag is on
        // the second line; the column and the wording are checked only loosely.
        QCOMPARE(thrown->arguments().value(0).toInt(), 2);
        QVERIFY(thrown->arguments().value(1).toInt() > 0);
        QVERIFY(!thrown->arguments().value(2).toString().isEmpty());
        QVERIFY(logger.containsId(0x5dca8c39_msg));
        // Empty input is not an empty document: it fails with the same error as malformed input.
        QUAVERO_COMPARE_THROWN(XmlUtil::createDocumentFromByteArray_E(QByteArray()), 0x5dca8c39_msg);
    }

    void namesOutsideXml_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("name");
        // Qt's reader lets these through; written back they would make a file no parser reads.
        QTest::newRow("attribute name") << QByteArray("<r a$b='1'/>") << "a$b";
        QTest::newRow("attribute name with braces") << QByteArray("<r>\n<a x{}='1'/></r>") << "x{}";
        // The two bytes are U+00D7 in UTF-8. XML allows the letters on both sides of it in names
        // but not the sign itself, so a check by range has to leave this gap.
        QTest::newRow("attribute name with a multiplication sign") << QByteArray("<r a\xc3\x97='1'/>")
                                                                  << QStringLiteral("a\u00d7");
        QTest::newRow("processing instruction target") << QByteArray("<r><?pi$d?></r>") << "pi$d";
        QTest::newRow("target Qt rejects after a space") << QByteArray("<r><?p\xcb\xb6?></r>") << QStringLiteral("p\u02f6");
    }

    void namesOutsideXml()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, name);
        BufferedLogger logger;
        const auto thrown = TestSupport::thrownBy([&] { XmlUtil::createDocumentFromByteArray_E(data); });
        QVERIFY(thrown);
        QCOMPARE(thrown->id(), 0x0338879e_msg);
        QCOMPARE(thrown->arguments().value(2).toString(), name);
        // Names XML allows stay fine, prefixes without declarations included.
        const QDomDocument document = XmlUtil::createDocumentFromByteArray_E(
            "<x:r \u00e9-l\u00e0.1='1' _:b='2'><?pi-1 data?></x:r>");
        QVERIFY(xmllintAccepts(XmlUtil::writeDocumentToByteArray(document, false)));
    }

    void nestingLimit_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("accepted");
        // The sign of the depth is a switch: its absolute value is the number of opening tags, and
        // only a positive depth gets closing tags as well.
        QTest::newRow("at the limit") << XmlUtil::maxDepth << true;
        QTest::newRow("one deeper") << XmlUtil::maxDepth + 1 << false;
        QTest::newRow("far deeper") << 200000 << false;
        // This input is also malformed, but it has to fail with the nesting error: the limit must
        // take effect while the tags are being read, before the missing end is noticed.
        QTest::newRow("unclosed") << -200000 << false;
        QTest::newRow("undeclared prefix") << -(XmlUtil::maxDepth + 1) << false;
    }

    void nestingLimit()
    {
        QFETCH(int, depth);
        QFETCH(bool, accepted);
        // The tag name is chosen by the name of the row, so renaming the row "undeclared prefix"
        // would silently make it test plain elements. Wrapping the literal in QByteArray makes
        // this a comparison of contents; two char pointers would be compared by address.
        const QByteArray open = QTest::currentDataTag() == QByteArray("undeclared prefix") ? "<p:a>" : "<a>";
        QByteArray data = open.repeated(qAbs(depth));
        if (depth > 0)
            data += QByteArray("</a>").repeated(depth);
        BufferedLogger logger;
        const auto thrown = TestSupport::thrownBy([&] { XmlUtil::createDocumentFromByteArray_E(data); });
        QCOMPARE(!thrown, accepted);
        if (thrown) {
            QCOMPARE(thrown->id(), 0x977a6acd_msg);
            QCOMPARE(thrown->arguments().value(2).toInt(), XmlUtil::maxDepth);
        }
    }

    // Nothing the program reads declares entities: a document type that declares any is refused
    // before anything expands; one without declarations stays fine.
    void entityDeclarations_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("accepted");
        // The reference &amp; is built into XML and needs no declaration, so it has to keep
        // working.
        QTest::newRow("document type alone") << QByteArray("<!DOCTYPE r><r>&amp;</r>") << true;
        // An internal subset is not refused as such. What counts is an entity declaration in it,
        // even one that nothing refers to, as the row "entity unused" shows.
        QTest::newRow("element declaration") << QByteArray("<!DOCTYPE r [<!ELEMENT r ANY>]><r/>") << true;
        QTest::newRow("entity referenced") << QByteArray("<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>") << false;
        QTest::newRow("entity unused") << QByteArray("<!DOCTYPE r [<!ENTITY e \"x\">]><r/>") << false;
        QTest::newRow("external entity") << QByteArray("<!DOCTYPE r [<!ENTITY e SYSTEM \"/etc/passwd\">]><r>&e;</r>")
                                         << false;
    }

    void entityDeclarations()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, accepted);
        BufferedLogger logger;
        const auto thrown = TestSupport::thrownBy([&] { XmlUtil::createDocumentFromByteArray_E(data); });
        QCOMPARE(!thrown, accepted);
        if (thrown) {
            QCOMPARE(thrown->id(), 0x842c6963_msg);
            // All documents in the table are a single line, so the first argument, the line, is 1.
            QCOMPARE(thrown->arguments().value(0).toInt(), 1);
        }
    }

    void spaceValues()
    {
        // The cases are, in order: spaces, a line break, spaces around a child element, a CDATA
        // section, a character reference, an empty element and a text with spaces at its ends.
        const QByteArray data = "<r>\n\t<a>  </a>\n\t<b>\n\t</b>\n\t<c> <d/> </c>\n\t<e><![CDATA[ ]]></e>\n"
                                "\t<f>&#32;</f>\n\t<g></g>\n\t<h> x </h>\n</r>";
        const QDomDocument kept = XmlUtil::createDocumentFromByteArray_E(data, true);
        // With the flag set, spaces survive where they are the whole content of an element. In c
        // they stand beside the child d and count as indentation, so its text is empty. The seven
        // values belong to a, b, c, e, f, g and h; d is not a child of r.
        QCOMPARE(XmlUtil::queryText(kept, QStringLiteral("r/*")),
                 (QStringList{"  ", "\n\t", "", " ", " ", "", " x "}));
        QCOMPARE(XmlUtil::query(kept, QStringLiteral("r/c/node()")).size(), 1); // indentation dropped
        QCOMPARE(XmlUtil::query(kept, QStringLiteral("r/node()")).size(), 7);

        const QDomDocument plain = XmlUtil::createDocumentFromByteArray_E(data);
        // Without the flag an element of spaces only becomes empty, but the spaces around the "x"
        // in h are part of a text and stay.
        QCOMPARE(XmlUtil::queryText(plain, QStringLiteral("r/a")), QStringList{""});
        QCOMPARE(XmlUtil::queryText(plain, QStringLiteral("r/h")), QStringList{" x "});
    }

    void fileParsing()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString good = dir.filePath(QStringLiteral("good.xml"));
        const QString bad = dir.filePath(QStringLiteral("bad.xml"));
        TestSupport::writeFile(good, "<r><a>1</a></r>");
        TestSupport::writeFile(bad, "<r><a>1</r>");

        QCOMPARE(XmlUtil::queryText(XmlUtil::createDocumentFromFile_E(good), QStringLiteral("r/a")),
                 QStringList{"1"});
        // A malformed file and a missing one give the caller the same error, with the path in
        // native form as its only argument.
        for (const QString &path : {bad, dir.filePath(QStringLiteral("missing.xml"))}) {
            BufferedLogger logger;
            const auto thrown = TestSupport::thrownBy([&] { XmlUtil::createDocumentFromFile_E(path); });
            QVERIFY(thrown);
            QCOMPARE(thrown->id(), 0xa4690abc_msg);
            QCOMPARE(thrown->arguments(), QList<QVariant>{QDir::toNativeSeparators(path)});
            QCOMPARE(logger.lastError().id(), 0xa4690abc_msg);
        }
        BufferedLogger logger;
        QUAVERO_COMPARE_THROWN(XmlUtil::createDocumentFromFile_E(bad), 0xa4690abc_msg);
        // For a malformed file the parser logs its own error first, and the file function then
        // adds the one that it throws. That order makes the file error the last one logged, while
        // the exact position stays available in the first.
        QCOMPARE(logger.events().size(), 2); // the parser's details first
        QCOMPARE(logger.events().first().id(), 0x5dca8c39_msg);
    }

    void writing_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QByteArray>("expected");

        // The parser keeps the declaration, written with apostrophes.
        QTest::newRow("encoding in apostrophes")
            << "<?xml version='1.0' encoding='ISO-8859-1'?><r><a>x</a></r>" << false
            << QByteArray("<?xml version='1.0' encoding='UTF-8'?>\n<r>\n\t<a>x</a>\n</r>\n");
        QTest::newRow("no declaration") << "<r><a><b/></a></r>" << false
                                        << QByteArray("<r>\n\t<a>\n\t\t<b/>\n\t</a>\n</r>\n");
        QTest::newRow("declaration without encoding") << "<?xml version='1.0'?><r/>" << true
                                                      << QByteArray("<?xml version='1.0'?>\n<r/>");
        // The line breaks and spaces between the elements were already dropped by parse(), so the
        // compact form has nothing left to print between the tags.
        QTest::newRow("compact") << "<r>\n  <a>x</a>\n  <b/>\n</r>" << true
                                 << QByteArray("<r><a>x</a><b/></r>");
        // Indentation is written with tabs, one for each level, and only in front of tags. The
        // second line of a text keeps its three spaces, since changing them would change the
        // value.
        QTest::newRow("continuation lines keep spaces")
            << "<r><a>one\n   two</a></r>" << false << QByteArray("<r>\n\t<a>one\n   two</a>\n</r>\n");
        // Spaces that end a text are no indentation, though the closing tag follows them.
        QTest::newRow("text ending in spaces")
            << "<r><a>one\n  </a><!-- x\n <y> --></r>" << false
            << QByteArray("<r>\n\t<a>one\n  </a>\n\t<!-- x\n <y> -->\n</r>\n");
    }

    void writing()
    {
        QFETCH(QString, xml);
        QFETCH(bool, compact);
        QFETCH(QByteArray, expected);
        const QByteArray written = XmlUtil::writeDocumentToByteArray(parse(xml), compact);
        QCOMPARE(written, expected);
        // This second check does not depend on the expected bytes: a mistake in the table that
        // made it expect malformed output would show up here.
        QVERIFY(xmllintAccepts(written));
    }

    void declarationInQuotes()
    {
        // The document is built by hand because the parser would rewrite the declaration with
        // apostrophes. Only the value of the encoding may change; the double quotes and the spaces
        // around the equals sign stay.
        QDomDocument document;
        document.appendChild(document.createProcessingInstruction(
            QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding = \"latin1\"")));
        document.appendChild(document.createElement(QStringLiteral("r")));
        QCOMPARE(XmlUtil::writeDocumentToByteArray(document, true),
                 QByteArray("<?xml version=\"1.0\" encoding = \"UTF-8\"?>\n<r/>"));
    }

    void writtenTextsAreWellFormed_data()
    {
        // QDom writes what the declared encoding cannot hold as character references.
        QTest::addColumn<QString>("encoding");
        QTest::newRow("UTF-8") << "UTF-8";
        QTest::newRow("ISO-8859-1") << "ISO-8859-1";
        QTest::newRow("US-ASCII") << "US-ASCII";
        QTest::newRow("CP949") << "CP949";
    }

    void writtenTextsAreWellFormed()
    {
        // Every value a user may type, and characters that XML cannot hold at all (left out).
        QFETCH(QString, encoding);
        QDomDocument document = XmlUtil::createDocument(QStringLiteral("settings"), QStringLiteral("1.0"), encoding);
        QDomNode root = document.documentElement();
        // A parser turns a literal carriage return into a line feed, and tabs and line breaks in
        // attributes into spaces. The text can only come back unchanged if the writer puts out
        // such characters as references. The sequence "]]>" is likewise not allowed to stand
        // literally in a text.
        const QString awkward = QStringLiteral("<&>\"' ]]> \t\r\n%1 \u00e9 \U0001F600 \x7f\n ")
                                    .arg(QChar(0xFFFD));
        // The literal is split after \x01 because a hexadecimal escape takes all the digits that
        // follow: "\x01b" would be the single character 0x1b. The lone surrogate is followed by
        // "c", so it cannot form a pair. Only "abc" is left once the characters that XML forbids
        // are gone.
        const QString invalid = QStringLiteral("a\x01" "b\x1f") + QChar(0xFFFE) + QChar(0xFFFF)
                                + QChar(0xD800) + QStringLiteral("c");
        XmlUtil::addTextChildElement_E(root, QStringLiteral("awkward"), awkward);
        XmlUtil::addTextChildElement_E(root, QStringLiteral("invalid"), invalid);
        QDomElement withAttribute = XmlUtil::addChildElement_E(root, QStringLiteral("attr"));
        withAttribute.setAttribute(QStringLiteral("v"), awkward + invalid);
        root.appendChild(document.createComment(QStringLiteral("note ") + invalid));
        XmlUtil::addTextChildElement_E(root, QStringLiteral("space"), QStringLiteral("   "));
        // Here text and an element stand side by side, and both texts end in a line break and
        // spaces. Any indentation the writer added or removed around e would change one of the two
        // values compared below.
        QDomElement mixed = XmlUtil::addTextChildElement_E(root, QStringLiteral("mixed"), QStringLiteral("x\n  "));
        XmlUtil::addChildElement_E(mixed, QStringLiteral("e"));
        mixed.appendChild(document.createTextNode(QStringLiteral("\n\t y") + invalid + QStringLiteral("\n  ")));

        for (const bool compact : {false, true}) {
            const QByteArray written = XmlUtil::writeDocumentToByteArray(document, compact);
            QVERIFY(xmllintAccepts(written));
            // The flag is needed for the element "space": without it the three spaces would be
            // dropped while reading, though they had been written correctly.
            const QDomDocument reread = XmlUtil::createDocumentFromByteArray_E(written, true);
            QCOMPARE(XmlUtil::queryText(reread, QStringLiteral("settings/awkward")), QStringList{awkward});
            QCOMPARE(XmlUtil::queryText(reread, QStringLiteral("settings/invalid")), QStringList{"abc"});
            QCOMPARE(XmlUtil::queryText(reread, QStringLiteral("settings/attr/@v")), QStringList{awkward + "abc"});
            QCOMPARE(XmlUtil::queryText(reread, QStringLiteral("settings/space")), QStringList{"   "});
            QCOMPARE(XmlUtil::queryText(reread, QStringLiteral("settings/mixed/text()")),
                     (QStringList{"x\n  ", "\n\t yabc\n  "}));
        }
        // The document itself is left as it was.
        QCOMPARE(XmlUtil::queryText(document, QStringLiteral("settings/invalid")), QStringList{invalid});
    }

    void elementHelpers()
    {
        QDomDocument document = parse(QStringLiteral("<r><a/>x<!--c--><b/></r>"));
        // QDom nodes are handles to shared data, so what the helpers change through root is seen
        // by later queries, and by the copy made with toElement() below.
        QDomNode root = document.documentElement();

        QDomElement c = XmlUtil::addChildElement_E(root, QStringLiteral("c"));
        // The new element goes in front of the given child, here a, while addChildElement_E()
        // appends. So "first" leads the list below and c comes after b. The "*" step leaves out
        // the text "x" and the comment.
        QDomElement before = XmlUtil::insertChildElement_E(root, QStringLiteral("first"), root.firstChild());
        QDomElement empty = XmlUtil::addTextChildElement_E(root, QStringLiteral("t"), QString());
        QCOMPARE(empty.childNodes().size(), 1); // a text node even for the empty text
        QCOMPARE(describeAll(XmlUtil::query(root, QStringLiteral("*"))),
                 (QStringList{"/r[1]/first[1]", "/r[1]/a[1]", "/r[1]/b[1]", "/r[1]/c[1]", "/r[1]/t[1]"}));

        QDomElement element = root.toElement();
        // Only the element's own texts are replaced: "x" disappears, the child elements and the
        // comment stay, and the new text goes to the end, not to the place of the old one.
        XmlUtil::setElementText(element, QStringLiteral("new"));
        QCOMPARE(describeAll(XmlUtil::query(root, QStringLiteral("node()"))),
                 (QStringList{"/r[1]/first[1]", "/r[1]/a[1]", "/r[1]/comment()=c", "/r[1]/b[1]",
                              "/r[1]/c[1]", "/r[1]/t[1]", "/r[1]/text()=new"}));
        // An empty text removes the old one and leaves no text node behind, unlike
        // addTextChildElement_E(), which creates a node even for an empty text.
        XmlUtil::setElementText(element, QString());
        QCOMPARE(XmlUtil::query(root, QStringLiteral("text()")).size(), 0);
        QCOMPARE(XmlUtil::query(root, QStringLiteral("*")).size(), 5);
        Q_UNUSED(c);
        Q_UNUSED(before);

        BufferedLogger logger;
        // A null node cannot take children. Adding and inserting report this with different ids,
        // and the name of the element that could not be created is the argument of the first.
        QDomNode orphan;
        const auto thrown = TestSupport::thrownBy([&] { XmlUtil::addChildElement_E(orphan, QStringLiteral("x")); });
        QVERIFY(thrown);
        QCOMPARE(thrown->id(), 0x2a67bff1_msg);
        QCOMPARE(thrown->arguments(), QList<QVariant>{QStringLiteral("x")});
        QUAVERO_COMPARE_THROWN(XmlUtil::insertChildElement_E(orphan, QStringLiteral("y"), QDomNode()), 0xd47538df_msg);
        QVERIFY(logger.containsId(0x2a67bff1_msg));
        QVERIFY(logger.containsId(0xd47538df_msg));
    }
};

} // namespace XmlUtilTests

QUAVERO_TEST_GUILESS_MAIN(XmlUtilTests::TestXmlUtil)
#include "tst_xmlutil.moc"
