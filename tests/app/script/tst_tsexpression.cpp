// Tag-script trees: concatenation, optional sections, the two evaluation contexts and the clean-up
// of separators in generated names.
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include "app/script/TsConditional.h"
#include "app/script/TsLiteral.h"
#include "app/script/TsOperation.h"
#include "app/script/TsVariable.h"
#include "coreutil/FileStream.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItemType.h"

#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace TsExpressionTests {

using TestSupport::Fixtures;

namespace {

// The file is a copy inside the caller's directory. The callers declare the directory first, so
// that it is destroyed after the file that reads from it.
std::unique_ptr<AudioFile> untaggedFile(const QTemporaryDir &dir)
{
    const QString path = Fixtures::copy(QStringLiteral("mpeg/cbr128.mp3"), dir.path());
    auto file = std::make_unique<AudioFile>(new FileStream(path));
    file->readTag_E(AudioTagType::All, true);
    return file;
}

// Puts a new tag holding just the given values on the file, in memory only. An item that is not
// listed has no value in it, which the tests of optional sections depend on.
void setTagValues(AudioFile *file, const QList<QPair<TagItemType, QVariant>> &values)
{
    auto *tag = new AudioTag;
    for (const auto &value : values)
        tag->setTagValue(value.first, value.second, 0);
    file->setTag(tag, AudioTagType::All);
}

// Returns a bare pointer. It must go into a tree, whose operation becomes its parent, or into a
// unique_ptr if it is itself the root.
TsExpression *literal(const char *text)
{
    return new TsLiteral(QString::fromUtf8(text));
}

TsExpression *variable(const char *name)
{
    return new TsVariable(QString::fromUtf8(name));
}

TsExpression *concat(const QList<TsExpression *> &operands)
{
    return new TsOperation(TsOperation::Concatenation, operands);
}

} // namespace

// The tests build their trees by hand instead of parsing a script, so a failure points to the
// evaluation and not to the parser. Each tree is evaluated against an audio file, either as plain
// text or as a file system path. trimmed works on text alone and needs neither a tree nor a file.
class TestTsExpression : public QObject
{
    Q_OBJECT

private slots:
    void concatenation()
    {
        QTemporaryDir dir;
        auto file = untaggedFile(dir);
        // Joining nothing gives a valid, empty text. An unknown operator, by contrast, gives an
        // invalid QVariant, which as text is empty too.
        std::unique_ptr<TsExpression> empty(concat({}));
        QCOMPARE(empty->evaluate(file.get(), TsExpression::StringContext), QVariant(QString("")));

        std::unique_ptr<TsExpression> wrongOperator(
            new TsOperation(static_cast<TsOperation::Operator>(1), {literal("x")}));
        QVERIFY(!wrongOperator->evaluate(file.get(), TsExpression::StringContext).isValid());
        QCOMPARE(wrongOperator->evaluateAsString(file.get()), QString());

        setTagValues(file.get(), {{TagItemType::DiscNumber, 2}});
        std::unique_ptr<TsExpression> disc(concat({literal("Disc "), variable("discNumber")}));
        QCOMPARE(disc->evaluateAsString(file.get()), QString("Disc 2"));
        QCOMPARE(disc->childExpressions().size(), 2);
        // The operation is the parent of its operands, so only the root of a tree is held in a
        // unique_ptr here. Holding a child in one as well would delete it twice.
        QCOMPARE(disc->childExpressions().at(0)->parent(), disc.get());
    }

    void optionalSections_data()
    {
        QTest::addColumn<bool>("withTitle");
        QTest::addColumn<bool>("withDiscCount");
        QTest::addColumn<QString>("titleSection");
        QTest::addColumn<QString>("discSection");
        QTest::newRow("no values") << false << false << "" << "";
        QTest::newRow("title and disc count") << true << true << "Yesterday - " << "/3";
    }

    void optionalSections()
    {
        QFETCH(bool, withTitle);
        QFETCH(bool, withDiscCount);
        QTemporaryDir dir;
        auto file = untaggedFile(dir);
        // The disc number is not set in any row, so the outer disc section can be opened only by
        // the disc count inside it.
        QList<QPair<TagItemType, QVariant>> values;
        if (withTitle)
            values.append({TagItemType::Title, QString("Yesterday")});
        if (withDiscCount)
            values.append({TagItemType::DiscCount, 3});
        setTagValues(file.get(), values);

        // [%title% - ]
        std::unique_ptr<TsExpression> title(new TsConditional(concat({variable("title"), literal(" - ")})));
        // With a title the section gives "Yesterday - ". Without one the whole section goes,
        // including the hyphen, so no separator is left hanging.
        QTEST(title->evaluateAsString(file.get()), "titleSection");
        // A hidden section is still a valid value, an empty text, and not an invalid QVariant.
        QVERIFY(title->evaluate(file.get(), TsExpression::StringContext).isValid());

        // [%discNumber%[/%discCount%]]: the nested variable opens the outer section
        std::unique_ptr<TsExpression> disc(new TsConditional(
            concat({variable("discNumber"), new TsConditional(concat({literal("/"), variable("discCount")}))})));
        // With a disc count of 3, the inner section gives "/3" and counts as a value for the outer
        // one. The missing disc number adds nothing, so the result is "/3".
        QTEST(disc->evaluateAsString(file.get()), "discSection");

        // [abc] never shows
        std::unique_ptr<TsExpression> constant(new TsConditional(literal("abc")));
        QCOMPARE(constant->evaluateAsString(file.get()), QString());

        // %year% is an empty text without a release date, which counts as a value
        std::unique_ptr<TsExpression> year(new TsConditional(concat({literal("y"), variable("year")})));
        QCOMPARE(year->evaluateAsString(file.get()), QString("y"));
        // Unlike the year, a missing release date is no value at all, so the section closes and
        // the letter r disappears with it.
        std::unique_ptr<TsExpression> releaseDate(new TsConditional(concat({literal("r"), variable("releaseDate")})));
        QCOMPARE(releaseDate->evaluateAsString(file.get()), QString());
    }

    void fixtureFile()
    {
        QTemporaryDir dir;
        const QString path = Fixtures::copy(QStringLiteral("mpeg/id3v24.mp3"), dir.path());
        QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
        AudioFile file(new FileStream(path));
        file.readTag_E(AudioTagType::All, true);
        std::unique_ptr<TsExpression> pattern(concat({variable("artist"), literal(" - "), variable("title")}));
        QCOMPARE(pattern->evaluateAsString(&file), QString("Fixture Artist - Fixture Title"));
        // No value here contains a slash, so both kinds of evaluation must agree. pathContext
        // covers the case where they differ.
        QCOMPARE(pattern->evaluateAsFileSystemPath(&file), QString("Fixture Artist - Fixture Title"));
    }

    void pathContext()
    {
        QTemporaryDir dir;
        const QString path = Fixtures::copy(QStringLiteral("mpeg/cbr128.mp3"), dir.path());
        // Needs the program mid3v2 on the machine. It writes the artist and the track number into
        // the copy, and this must be done before the file is opened and its tag read. An exit code
        // other than 0, or a program that cannot be started, fails the test here.
        QVERIFY(QProcess::execute(QStringLiteral("mid3v2"), {QStringLiteral("-a"), QStringLiteral("AC/DC"),
                                                              QStringLiteral("-T"), QStringLiteral("4"), path})
                == 0);
        AudioFile file(new FileStream(path));
        file.readTag_E(AudioTagType::All, true);
        std::unique_ptr<TsExpression> pattern(concat({variable("artist"), literal("/"), variable("trackNumber")}));
        // A slash that comes from a tag value is removed, since it would create a folder, while
        // one written in the pattern stays as a separator. So "AC/DC" becomes "ACDC", and "/4"
        // keeps its slash.
        QCOMPARE(pattern->evaluateAsFileSystemPath(&file), QString("ACDC/4"));
        QCOMPARE(pattern->evaluateAsString(&file), QString("AC/DC/4"));
        // The path of the file is itself a value, so it loses its slashes too. Evaluated as plain
        // text, it comes back unchanged.
        std::unique_ptr<TsExpression> filePath(variable("filePath"));
        QVERIFY(!filePath->evaluateAsFileSystemPath(&file).contains(QLatin1Char('/')));
        QCOMPARE(filePath->evaluateAsString(&file), path);
    }

    void trimmed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isPath");
        QTest::addColumn<QString>("expected");
        // This is what an empty value in the middle and an empty pair of brackets leave behind.
        // The two hyphens become one, and the brackets go together with the space before them.
        QTest::newRow("hyphens and brackets") << "Artist -  - Title ()" << false << "Artist - Title";
        QTest::newRow("leading separators") << " - Album [ ]" << false << "Album";
        QTest::newRow("underscores") << "__a__" << false << "a";
        QTest::newRow("nested brackets") << "(( ))" << false << "";
        QTest::newRow("mixed brackets") << "([ ])x" << false << "x";
        QTest::newRow("white space") << "a \t\n b" << false << "a b";
        // In a path each level is cleaned by itself: "x - " becomes x and " - y" becomes y.
        QTest::newRow("slash as path") << "x - / - y" << true << "x/y";
        // In a name the slash is an ordinary character, so both hyphens stand between other text
        // and stay.
        QTest::newRow("slash as name") << "x - / - y" << false << "x - / - y";
        QTest::newRow("empty") << "" << true << "";
        QTest::newRow("braces in path") << "{ }a_/_{}b -" << true << "a/b";
        // Each bracket closes across the other, so there is no empty pair to remove and the text
        // stays as it is.
        QTest::newRow("crossed brackets stay") << "a ( [ ) ]" << false << "a ( [ ) ]";
        // The square brackets go first, which leaves the braces empty, and so on outwards until
        // the round brackets go as well. The spaces left over shrink to one.
        QTest::newRow("emptied from the inside out") << "a ({ [] } ( ))b" << false << "a b";
        // The x in the middle keeps 20000 pairs from being empty, so none may be removed. Depth
        // like this would exhaust the stack of a deeply recursive solution. The unmatched brackets
        // at the end must stay too.
        QTest::newRow("deep nesting") << QString("(").repeated(20000) + "x" + QString(")").repeated(20000) + "[ ( ]" << false
                                      << QString("(").repeated(20000) + "x" + QString(")").repeated(20000) + "[ ( ]";
        // Here each pair becomes empty only after the one inside it is gone, so removing one layer
        // per pass over the text would take 20000 passes.
        QTest::newRow("deep empty nesting") << "x" + QString("( ").repeated(20000) + QString(" )").repeated(20000) << false << "x";
        // U+180E and U+2028 count as white space here, so brackets holding only these two are
        // empty and are removed.
        QTest::newRow("space the patterns count") << QString::fromUtf8("(\u180e\u2028)x") << false << "x";
    }

    void trimmed()
    {
        QFETCH(QString, text);
        QFETCH(bool, isPath);
        QTEST(TsExpression::trimmed(text, isPath), "expected");
    }
};

} // namespace TsExpressionTests

QUAVERO_TEST_GUILESS_MAIN(TsExpressionTests::TestTsExpression)
#include "tst_tsexpression.moc"
