// The tag-script grammar: texts to tree shapes (node kinds, names, literal texts, arguments) and
// malformed texts to their error and position, nesting bounds included.
#include "support/Fixtures.h"
#include "support/TestCatalogue.h"
#include "support/TestMain.h"

#include "app/script/TsConditional.h"
#include "app/script/TsFunction.h"
#include "app/script/TsLiteral.h"
#include "app/script/TsOperation.h"
#include "app/script/TsParser.h"
#include "app/script/TsVariable.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItemType.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace TsParserTests {

namespace {

// L(text) literal, V(name) variable, F(name:arguments) call, C(content) section, O(operands).
QString shape(const TsExpression *node)
{
    // The children are rendered first, so the text is built from the leaves up and shows order and
    // nesting in one string.
    QStringList children;
    for (const TsExpression *child : node->childExpressions()) {
        // Each node must be the QObject parent of its children, or deleting the root would not
        // free the whole tree. A breach puts "not owned" into the text, and the comparison fails.
        if (child->parent() != node)
            return QStringLiteral("not owned");
        children.append(shape(child));
    }
    if (const auto *literal = dynamic_cast<const TsLiteral *>(node))
        return QStringLiteral("L(%1)").arg(literal->value().toString());
    if (const auto *variable = dynamic_cast<const TsVariable *>(node))
        return QStringLiteral("V(%1)").arg(variable->name());
    if (const auto *function = dynamic_cast<const TsFunction *>(node))
        return QStringLiteral("F(%1:%2)").arg(function->name(), children.join(QLatin1Char('|')));
    if (dynamic_cast<const TsConditional *>(node))
        return QStringLiteral("C(%1)").arg(children.join(QLatin1Char('|')));
    if (dynamic_cast<const TsOperation *>(node))
        return QStringLiteral("O(%1)").arg(children.join(QLatin1Char('|')));
    // A node kind not known above shows up as a mismatch rather than passing unnoticed.
    return QStringLiteral("?");
}

} // namespace

class TestTsParser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
    }

    void tree_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        // A single part becomes the root itself. An operation node appears only for several parts
        // or, as in the next row, for none.
        QTest::newRow("single variable") << "%title%" << "V(title)";
        QTest::newRow("empty") << "" << "O()";
        // The doubled percent sign joins the text around it, so one literal results and not three.
        QTest::newRow("escaped percent") << "100%% %title%" << "O(L(100% )|V(title))";
        QTest::newRow("escaped dollar") << "$$5" << "L($5)";
        QTest::newRow("doubled apostrophe") << "it''s" << "L(it's)";
        // Inside quotes a doubled apostrophe is no escape: the first closes the quotation and the
        // second opens another, so "it" and "s" join without an apostrophe. Outside quotes, as in
        // the row above, it stands for one.
        QTest::newRow("quoted with doubled") << "'it''s'" << "L(its)";
        QTest::newRow("quoted specials") << "'[%x%]'" << "L([%x%])";
        // The quoted comma and bracket are text; only the last bracket ends the call.
        QTest::newRow("quoted comma in argument") << "$f('a,b)')" << "F(f:L(a,b)))";
        // The third argument has two parts and becomes an operation of its own; the empty fourth
        // becomes one without operands.
        QTest::newRow("four arguments") << "$ifgreater(%discCount%,1,Disc %discNumber%,)"
                                        << "F(ifgreater:V(discCount)|L(1)|O(L(Disc )|V(discNumber))|O())";
        QTest::newRow("nested calls") << "$upper($left(%title%,1))" << "F(upper:F(left:V(title)|L(1)))";
        QTest::newRow("two empty arguments") << "$f(,)" << "F(f:O()|O())";
        // Nothing between the brackets means no argument at all, not one empty argument. A single
        // comma, as in the row above, makes two.
        QTest::newRow("no arguments") << "$rand()" << "F(rand:)";
        QTest::newRow("argument keeps blank") << "$f( 3)" << "F(f:L( 3))";
        // Once the call is closed, a further round bracket is plain text.
        QTest::newRow("call then text") << "$f(a)b)" << "O(F(f:L(a))|L(b)))";
        QTest::newRow("comma at top level") << "a,b)" << "L(a,b))";
        QTest::newRow("round bracket is text") << "(a)" << "L((a))";
        QTest::newRow("nested sections") << "[%discNumber%[/%discCount%]]"
                                         << "C(O(V(discNumber)|C(O(L(/)|V(discCount)))))";
        QTest::newRow("section in argument") << "$f([%a%])" << "F(f:C(V(a)))";
        QTest::newRow("blank name") << "% title %" << "V( title )";
        QTest::newRow("blank in function name") << "$up per(x)" << "F(up per:L(x))";
        QTest::newRow("operator names") << "$==(a,b)$||(a,b)%rating wmp%" << "O(F(==:L(a)|L(b))|F(||:L(a)|L(b))|V(rating wmp))";
        // Whether a name exists is not the parser's concern; an empty one still gives a call node.
        QTest::newRow("empty function name") << "$(x)" << "F(:L(x))";
        QTest::newRow("line break is text") << "a\nb" << "L(a\nb)";
        QTest::newRow("pair in literal") << QString::fromUtf8("\U0001F600%a%") << QString::fromUtf8("O(L(\U0001F600)|V(a))");
        // Exactly the deepest nesting allowed; one more level is an error in errors_data().
        QTest::newRow("hundred sections") << QString(100, '[') + "%a%" + QString(100, ']')
                                          << QString("C(").repeated(100) + "V(a)" + QString(100, ')');
    }

    void tree()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QObject owner;
        TsExpression *root = TsParser::parseFormatString_E(pattern, &owner);
        QCOMPARE(root->parent(), &owner);
        // The root must be the only object left under the owner, so no helper node may remain
        // there after parsing.
        QCOMPARE(owner.children().size(), 1);
        QCOMPARE(shape(root), expected);
    }

    // Positions count from 1. Where the input ends too early, the error points at the last
    // character, such as 3 for "50%".
    void errors_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("position");
        const QString end = QStringLiteral("Unexpected end of input");
        const QString round = QStringLiteral("Missing closing round bracket");
        const QString square = QStringLiteral("Missing closing square bracket");
        const QString quote = QStringLiteral("Missing closing single quote");
        // The comma is reported at its own position because the section opened inside the argument
        // must be closed before the argument may end.
        QTest::newRow("comma in section in argument") << "$f([a,b])" << square << 6;
        QTest::newRow("dot in variable") << "%ab.c%" << "Invalid identifier character ." << 4;
        QTest::newRow("dot in function") << "$upper.(x)" << "Invalid identifier character ." << 7;
        QTest::newRow("letter outside ASCII") << QString::fromUtf8("%é%") << QString::fromUtf8("Invalid identifier character é") << 2;
        QTest::newRow("percent last") << "50%" << end << 3;
        QTest::newRow("variable unfinished") << "%a" << end << 2;
        QTest::newRow("dollar last") << "abc$" << end << 4;
        QTest::newRow("function name unfinished") << "$abc" << end << 4;
        QTest::newRow("arguments unfinished") << "$left(%title%,3" << round << 15;
        QTest::newRow("argument closed by ]") << "$left(%title%,3]" << round << 16;
        QTest::newRow("section unfinished") << "[%title%" << square << 8;
        QTest::newRow("apostrophe last") << "abc'" << quote << 4;
        QTest::newRow("quote unfinished") << "'abc" << quote << 4;
        QTest::newRow("stray closing bracket") << "abc]def" << "Unexpected closing square bracket" << 4;
        QTest::newRow("stray after section") << "[%a%]]" << "Unexpected closing square bracket" << 6;
        QTest::newRow("101 sections") << QString(101, '[') << "Nesting deeper than 100 levels" << 101;
        // Three characters per call, so the bracket of the 101st is character 303.
        QTest::newRow("101 calls") << QString("$f(").repeated(101) << "Nesting deeper than 100 levels" << 303;
        QTest::newRow("deep sections") << QString(100000, '[') << "Nesting deeper than 100 levels" << 101;
        // Each repetition of four characters opens two levels, a call and a section. Fifty use up
        // 200 characters and 100 levels, and the next round bracket, character 203, is one too
        // many.
        QTest::newRow("deep calls") << QString("$f([").repeated(50000) << "Nesting deeper than 100 levels" << 203;
    }

    void errors()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, error);
        QFETCH(int, position);
        // Declared outside the try block so that its children can still be checked after the
        // exception.
        QObject owner;
        try {
            TsParser::parseFormatString_E(pattern, &owner);
            QFAIL("no syntax error");
        } catch (const Exception &e) {
            QCOMPARE(e.id(), 0xf54c9386u);
            QVERIFY(!e.isLogged());
            QCOMPARE(e.message(), QStringLiteral("%1 at position %2").arg(error).arg(position));
        }
        // Nothing of the tree survives.
        QVERIFY(owner.children().isEmpty());
    }

    void idRegex()
    {
        // Holds both ends of each letter and digit range, plus the blank, the underscore and the
        // operator signs.
        const QString allowed = QStringLiteral("09azAZ_ !&|<>=+-*/");
        for (const QChar c : allowed)
            QVERIFY2(TsParser::idRegex().match(QString(c)).hasMatch(), qPrintable(QString(c)));
        // The é and the tab are included because letters outside ASCII and white space other than
        // the blank are refused.
        const QString rejected = QString::fromUtf8(".,()[]%$'\"é\t");
        for (const QChar c : rejected)
            QVERIFY2(!TsParser::idRegex().match(QString(c)).hasMatch(), qPrintable(QString(c)));
        // The expression must match one whole character, not find one inside a longer text.
        QVERIFY(!TsParser::idRegex().match(QStringLiteral("ab")).hasMatch());
    }

    void deepTreeEvaluates()
    {
        // Declared before the file, so the file object is destroyed first and the directory is
        // removed last.
        QTemporaryDir dir;
        const QString path = TestSupport::Fixtures::copy(QStringLiteral("mpeg/cbr128.mp3"), dir.path());
        QVERIFY2(!path.isEmpty(), qPrintable(TestSupport::Fixtures::lastError()));
        AudioFile file(new FileStream(path));
        auto *tag = new AudioTag;
        tag->setTagValue(TagItemType::Title, QStringLiteral("x"), 0);
        file.setTag(tag, AudioTagType::All);
        QObject owner;
        // Fifty calls with a section in each make 100 levels, the most the parser accepts, so
        // evaluation is shown to cope with the deepest tree it can be given.
        const QString pattern = QString("$upper([").repeated(50) + "%title%" + QString("])").repeated(50);
        const TsExpression *tree = TsParser::parseFormatString_E(pattern, &owner);
        QCOMPARE(tree->evaluateAsString(&file), QString("X"));
    }
};

} // namespace TsParserTests

QUAVERO_TEST_GUILESS_MAIN(TsParserTests::TestTsParser)
#include "tst_tsparser.moc"
