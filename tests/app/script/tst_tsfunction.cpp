// The function library of tag script: each name and alias with its argument counts, the number,
// text and date rules, integer overflow, the cut of growing texts, and the signatures a chooser
// offers. Calls are written as patterns and evaluated on a real MP3 file with known tags.
#include "support/Fixtures.h"
#include "support/TestCatalogue.h"
#include "support/TestMain.h"

#include "app/script/TsExpression.h"
#include "app/script/TsFunction.h"
#include "app/script/TsParser.h"
#include "coreutil/FileStream.h"
#include "coreutil/PartialDateTime.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItemType.h"

#include <QTemporaryDir>

#include <memory>

namespace TsFunctionTests {

using TestSupport::Fixtures;

namespace {

// The value's type and text, so that a table row states both ("int:5", "QString:abc").
QString describe(const QVariant &value)
{
    // An invalid QVariant has no type name, so it gets a word of its own. A row can thereby tell
    // "no value" from an empty text, which prints as "QString:" with nothing after the colon.
    if (!value.isValid())
        return QStringLiteral("invalid");
    return QStringLiteral("%1:%2").arg(QString::fromLatin1(value.typeName()), value.toString());
}

} // namespace

// All slots share one MP3 copy with a tag set once in initTestCase. Rows rely on both the values
// set there and those left out, so changing that tag changes expected results across the class.
class TestTsFunction : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    // Declared after _dir, so it is destroyed first and the audio file is gone before the
    // temporary directory that holds its copy is removed.
    std::unique_ptr<AudioFile> _file;

    // Parses and evaluates in one step. Unknown names and wrong argument counts still parse and
    // show up as an invalid result, whereas a syntax error would leave as an exception, so
    // patterns here must be well formed.
    QVariant evaluate(const QString &pattern, TsExpression::EvaluationContext context = TsExpression::StringContext)
    {
        // The parser makes the tree a child of this object, so the tree is freed on return. The
        // result is handed back by value and outlives it.
        QObject owner;
        const TsExpression *tree = TsParser::parseFormatString_E(pattern, &owner);
        return tree->evaluate(_file.get(), context);
    }

private slots:
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/coreutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
        const QString path = Fixtures::copy(QStringLiteral("mpeg/cbr128.mp3"), _dir.path());
        QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
        _file = std::make_unique<AudioFile>(new FileStream(path));
        _file->readTag_E(AudioTagType::All, true);
        // Composer, conductor and trackCount stay unset on purpose: the rows use them as missing
        // values.
        auto *tag = new AudioTag;
        // The text "0" counts as false, which is what makes $if(%albumArtist%,%artist%) fall
        // through to the artist.
        tag->setTagValue(TagItemType::AlbumArtist, QStringLiteral("0"), 0);
        // Fourteen characters long, the number the "length" row expects.
        tag->setTagValue(TagItemType::Artist, QStringLiteral("Fixture Artist"), 0);
        // The slash matters to pathContext(), where a variable's value must lose it.
        tag->setTagValue(TagItemType::Title, QStringLiteral("AC/DC"), 0);
        tag->setTagValue(TagItemType::DiscNumber, 1, 0);
        tag->setTagValue(TagItemType::DiscCount, 2, 0);
        // Only the year is known. Date rows depend on this: a format asking for month and day is
        // cut after the year, and $timestamp has to fill in 1 January.
        tag->setTagValue(TagItemType::ReleaseDate,
                         QVariant::fromValue(PartialDateTime(QStringLiteral("2001"), QStringLiteral("yyyy"))), 0);
        _file->setTag(tag, AudioTagType::All);
    }

    // The expected column is the output of describe(), so a right value of the wrong type fails as
    // well: "int:3" does not match "double:3".
    void library_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");

        // Arithmetic: integer unless a floating-point value takes part; division by zero is 0.
        QTest::newRow("add any case") << "$ADD(2,3)" << "int:5";
        QTest::newRow("+ double") << "$+(2,1.5)" << "double:3.5";
        // An operand that is no number makes the whole result invalid; it is not read as 0.
        QTest::newRow("+ no number") << "$+(2,x)" << "invalid";
        QTest::newRow("sub") << "$sub(2,5)" << "int:-3";
        // The parser keeps blanks in arguments, so the function receives " 3 " and has to read it
        // as a number itself.
        QTest::newRow("* blanks") << "$*( 3 , 4 )" << "int:12";
        // Both operands are integers, so 7/2 drops its fraction. Writing one of them as 7.0 is
        // enough to get 3.5 in the next row.
        QTest::newRow("/ truncates") << "$/(7,2)" << "int:3";
        QTest::newRow("/ double") << "$/(7.0,2)" << "double:3.5";
        QTest::newRow("/ by zero") << "$/(7,0)" << "int:0";
        QTest::newRow("/ double by zero") << "$div(7.5,0)" << "double:0";
        // The remainder takes the sign of the first operand, as the C++ operator does: -7 is -2
        // times 3 with -1 left, not -3 times 3 with 2 left.
        QTest::newRow("mod sign of first") << "$mod(-7,3)" << "int:-1";
        QTest::newRow("mod by zero") << "$mod(7,0)" << "int:0";
        QTest::newRow("mod of double") << "$mod(7.5,2)" << "invalid";
        // Overflow: computed in 64 bits, an int only when it fits.
        QTest::newRow("add overflow") << "$add(2147483647,1)" << "qlonglong:2147483648";
        QTest::newRow("sub overflow") << "$-(-2147483648,1)" << "qlonglong:-2147483649";
        // 65536 times 65536 is 2 to the power of 32; in 32 bits the product would wrap to 0.
        QTest::newRow("mul overflow") << "$mul(65536,65536)" << "qlonglong:4294967296";
        // The quotient is one more than the largest int, and in C++ this int division is
        // undefined. The same holds for the remainder in the next row, although its value, 0,
        // would fit.
        QTest::newRow("div INT_MIN by -1") << "$div(-2147483648,-1)" << "qlonglong:2147483648";
        QTest::newRow("mod INT_MIN by -1") << "$mod(-2147483648,-1)" << "int:0";
        // The wider range is for results only: 3000000000 as an operand does not fit an int and is
        // refused.
        QTest::newRow("add beyond int") << "$add(3000000000,1)" << "invalid";

        // Comparison: numbers by value, texts without case, two non-texts never.
        QTest::newRow("== texts") << "$==(abc,ABC)" << "bool:true";
        QTest::newRow("eq numbers") << "$eq(1.0,1)" << "bool:true";
        // As texts the answer would be the opposite, because "1" sorts before "9". The a10 and a9
        // of the next row are no numbers and do compare that way.
        QTest::newRow("> numbers") << "$>(10,9)" << "bool:true";
        QTest::newRow("> texts") << "$>(a10,a9)" << "bool:false";
        // With both values missing, == and != are both false, so neither may be computed as the
        // negation of the other.
        QTest::newRow("== both missing") << "$==(%composer%,%conductor%)" << "bool:false";
        QTest::newRow("!= both missing") << "$!=(%composer%,%conductor%)" << "bool:false";
        QTest::newRow("ne texts") << "$ne(a,b)" << "bool:true";
        QTest::newRow(">= texts") << "$>=(b,B)" << "bool:true";
        QTest::newRow("lte") << "$lte(2,10)" << "bool:true";
        QTest::newRow("< texts") << "$<(abc,abd)" << "bool:true";
        // One missing value against a text does compare, and sorts before it.
        QTest::newRow("< missing and text") << "$<(%composer%,a)" << "bool:true";
        QTest::newRow("and") << "$and(1,0)" << "bool:false";
        // A text other than "0" or "false" counts as true, here x; "false" is recognised in any
        // case, as the FALSE row below shows.
        QTest::newRow("|| texts") << "$||(0,x)" << "bool:true";
        QTest::newRow("not") << "$not(0)" << "bool:true";
        QTest::newRow("! false text") << "$!(FALSE)" << "bool:true";

        // Choices.
        QTest::newRow("if 3") << "$if(0,a,b)" << "QString:b";
        // With two arguments the first is both condition and result: it is returned when true,
        // otherwise the second is.
        QTest::newRow("if 2 text 0 is false") << "$if(%albumArtist%,%artist%)" << "QString:Fixture Artist";
        QTest::newRow("if2") << "$if2(x,y)" << "QString:x";
        // The comma before the bracket adds an empty fourth argument, the value for "not greater".
        // Disc count 2 exceeds 1, so the third is taken.
        QTest::newRow("ifgreater disc") << "$ifgreater(%discCount%,1,Disc %discNumber%,)" << "QString:Disc 1";
        // A missing number is not greater than 1, so the empty fourth argument is the result: an
        // empty text, not an invalid value.
        QTest::newRow("ifgreater missing") << "$ifgreater(%trackCount%,1,Disc %discNumber%,)" << "QString:";
        // The second argument is a text whose length counts, not a limit: "abcd" has 4 characters
        // and "10" has 2, so the first is longer. Read as the number 10 it would give "short".
        QTest::newRow("iflonger") << "$iflonger(abcd,10,long,short)" << "QString:long";
        QTest::newRow("isempty none") << "$isempty()" << "bool:true";
        QTest::newRow("isempty missing") << "$isempty(%composer%)" << "bool:true";
        QTest::newRow("odd") << "$odd(3)" << "bool:true";
        QTest::newRow("odd no number") << "$odd(x)" << "bool:false";

        // Capitalisation.
        QTest::newRow("caps") << "$caps(hello wORLD)" << "QString:Hello World";
        QTest::newRow("title") << "$title(hello wORLD)" << "QString:Hello World";
        // The second argument names characters after which a capital follows too, here the slash.
        QTest::newRow("caps after") << "$caps(ac/dc live,/)" << "QString:Ac/Dc Live";
        QTest::newRow("caps2 raises only") << "$caps2(hello wORLD)" << "QString:Hello WORLD";
        QTest::newRow("caps2 after") << "$caps2(ac/dC,/)" << "QString:Ac/DC";
        QTest::newRow("caps3") << "$caps3(hello WORLD)" << "QString:Hello world";
        // The slash starts a new capital but the blank does not, so "live" stays small.
        QTest::newRow("caps3 after") << "$caps3(ac/dc live,/)" << "QString:Ac/Dc live";

        // Text.
        QTest::newRow("lower") << "$lower(ÄB)" << "QString:äb";
        QTest::newRow("upper") << "$upper(äb)" << "QString:ÄB";
        QTest::newRow("trim") << "$trim(  a b  )" << "QString:a b";
        // The emoji takes two UTF-16 units. Reversing unit by unit would swap its surrogates and
        // destroy the character.
        QTest::newRow("reverse pair") << QString::fromUtf8("$reverse(a\U0001F600b)")
                                      << QString::fromUtf8("QString:b\U0001F600a");
        QTest::newRow("len") << "$len(abc)" << "int:3";
        QTest::newRow("length") << "$length(%artist%)" << "int:14";
        QTest::newRow("size") << "$size()" << "invalid";
        QTest::newRow("left") << "$left(abc,2)" << "QString:ab";
        // A negative or unreadable count leaves the text whole, unlike $truncate, where -1 gives
        // an empty text.
        QTest::newRow("left negative") << "$left(abc,-1)" << "QString:abc";
        QTest::newRow("left no number") << "$left(abc,x)" << "QString:abc";
        // A date is not treated as a text here, so the result is empty rather than "2001".
        QTest::newRow("left of a date") << "$left(%releaseDate%,4)" << "QString:";
        QTest::newRow("right") << "$right(abc,2)" << "QString:bc";
        // The two forms of $mid disagree on a bad position: with two arguments the result is
        // invalid, with three the text comes back unchanged.
        QTest::newRow("mid no number") << "$mid(abc,x)" << "invalid";
        QTest::newRow("mid 3 no number") << "$mid(abc,x,1)" << "QString:abc";
        // Positions count from 1, and the two-argument form gives a single character. $mid2 gives
        // everything from that position on.
        QTest::newRow("mid one") << "$mid(abc,2)" << "QString:b";
        QTest::newRow("mid zero") << "$mid(abc,0)" << "QString:";
        QTest::newRow("mid 3") << "$mid(abcdef,2,3)" << "QString:bcd";
        QTest::newRow("mid 3 rest") << "$mid(abcdef,5,-1)" << "QString:ef";
        // Position 0 lies one place before the text, and that place uses up one of the three,
        // leaving "ab".
        QTest::newRow("mid 3 before start") << "$mid(abcdef,0,3)" << "QString:ab";
        // Counted from 0 this start would be -2147483649, which no int holds. The span ends before
        // the text begins, hence the empty result.
        QTest::newRow("mid int min") << "$mid(abc,-2147483648,2147483647)" << "QString:";
        QTest::newRow("mid2") << "$mid2(abc,2)" << "QString:bc";
        // Unlike $mid, $substr counts from 0, and a negative index counts from the end: -2 in six
        // characters is index 4, the "e".
        QTest::newRow("substr") << "$substr(abcdef,-2)" << "QString:ef";
        // The end index is exclusive: -1 stands for index 5, so indexes 1 to 4 remain.
        QTest::newRow("substr end") << "$substr(abcdef,1,-1)" << "QString:bcde";
        QTest::newRow("substr empty") << "$substr(abc,2,1)" << "QString:";
        QTest::newRow("truncate") << "$truncate(abc,-1)" << "QString:";
        // A positive width fills on the left, a negative one on the right. The empty third
        // argument of the next row means filling with blanks.
        QTest::newRow("pad") << "$pad(7,3,0)" << "QString:007";
        QTest::newRow("pad right") << "$pad(7,-3,)" << "QString:7  ";
        QTest::newRow("pad no number") << "$pad(7,x,0)" << "QString:7";
        QTest::newRow("repeat") << "$repeat(ab,3)" << "QString:ababab";
        QTest::newRow("repeat negative") << "$repeat(ab,-1)" << "QString:";
        // The position counts from 1, so X has to land in fifth place and two blanks fill the gap.
        // With nothing to insert, as in the next row, no blanks are added either.
        QTest::newRow("insert beyond end") << "$insert(ab,5,X)" << "QString:ab  X";
        QTest::newRow("insert empty") << "$insert(ab,5,)" << "QString:ab";
        QTest::newRow("insert front") << "$insert(ab,-3,X)" << "QString:Xab";
        // Position 0 lies before the first character and reaches round to the end, so the "c"
        // goes. Otherwise positions count from 1: 3 in the next row is the "c" of "abcdef".
        QTest::newRow("remove range") << "$remove(abc,0,1)" << "QString:ab";
        QTest::newRow("remove range past end") << "$remove(abcdef,3,100)" << "QString:ab";
        QTest::newRow("remove range zero count") << "$remove(abc,1,0)" << "QString:abc";
        QTest::newRow("remove text") << "$remove(abcabc,b)" << "QString:acac";
        QTest::newRow("replace pairs") << "$replace(abc,a,1,b,2)" << "QString:12c";
        // Four arguments leave the search text b without a replacement; the total has to be odd.
        QTest::newRow("replace even") << "$replace(abc,a,1,b)" << "invalid";
        QTest::newRow("regexp case") << "$regexp(Abc,a,x)" << "QString:Abc";
        QTest::newRow("regexp no case") << "$regexp(Abc,a,x,1)" << "QString:xbc";
        // The apostrophes are needed because a bare closing bracket would end the argument. The
        // C++ literal \\1 reaches the function as \1, the captured group, here "b" twice.
        QTest::newRow("rreplace group") << "$rreplace(abc,'(b)','<\\1\\1>')" << "QString:a<bb>c";
        // An expression that does not compile leaves the text unchanged.
        QTest::newRow("regexp invalid") << "$regexp(abc,'(',x)" << "QString:abc";
        // Parts count from 0 and negative indexes from the end. Empty parts keep their place, so
        // index 1 of "a;;c" is empty and not "c".
        QTest::newRow("split last") << "$split(a;b;c,;,-1)" << "QString:c";
        QTest::newRow("split outside") << "$split(a;b;c,;,3)" << "QString:";
        QTest::newRow("split empty part") << "$split(a;;c,;,1)" << "QString:";
        QTest::newRow("contains") << "$contains(abc,b)" << "bool:true";
        // Searching respects case, unlike the == comparison above.
        QTest::newRow("in") << "$in(abc,B)" << "bool:false";
        QTest::newRow("startswith") << "$startswith(abc,ab)" << "bool:true";
        QTest::newRow("endswith") << "$endswith(abc,ab)" << "bool:false";
        // $indexof and its aliases count from 1 and give 0 for "not found"; $find counts from 0
        // and gives -1.
        QTest::newRow("indexof") << "$indexof(abc,c)" << "int:3";
        QTest::newRow("find") << "$find(abc,c)" << "int:2";
        QTest::newRow("strstr none") << "$strstr(abc,x)" << "int:0";
        QTest::newRow("find none") << "$find(abc,x)" << "int:-1";
        QTest::newRow("lastindexof") << "$lastindexof(abcabc,b)" << "int:5";
        QTest::newRow("strrchr none") << "$strrchr(abc,x)" << "int:0";
        // Three edits: k to s, e to i, and a g at the end.
        QTest::newRow("distance") << "$distance(kitten,sitting)" << "int:3";
        QTest::newRow("char") << "$char(65)" << "QString:A";
        // 128512 is U+1F600, too large for one UTF-16 unit, so a surrogate pair must come out. A
        // number that is no code point gives the replacement character instead, as in the next
        // row.
        QTest::newRow("char pair") << "$char(128512)" << QString::fromUtf8("QString:\U0001F600");
        QTest::newRow("char negative") << "$char(-1)" << QString::fromUtf8("QString:\uFFFD");
        QTest::newRow("char no number") << "$char(x)" << "invalid";
        QTest::newRow("ord pair") << QString::fromUtf8("$ord(\U0001F600)") << "int:128512";
        QTest::newRow("ord empty") << "$ord(%composer%)" << "int:0";
        // Only the first character is tested, so the x behind it does no harm, and digits of other
        // scripts count.
        QTest::newRow("isdigit arabic-indic") << QString::fromUtf8("$isdigit(\u0663x)") << "bool:true";
        QTest::newRow("isdigit letter") << "$isdigit(x1)" << "bool:false";
        // Colon and question mark are replaced, the slash stays, and the dot and blank at the end
        // are dropped.
        QTest::newRow("validate") << "$validate(a:b/c?. ,_)" << "QString:a_b/c_";

        // Numbers, sizes, durations, dates.
        QTest::newRow("num") << "$num(7,2)" << "QString:07";
        QTest::newRow("num no number") << "$num(x,2)" << "QString:x";
        QTest::newRow("fmtnum") << "$fmtnum(1234567)" << "QString:1.234.567";
        // The sign must not count as a digit: six digits and a minus are seven characters, and
        // grouping those by threes would put a stray dot right after the minus.
        QTest::newRow("fmtnum negative") << "$fmtnum(-123456)" << "QString:-123.456";
        QTest::newRow("fmtnum negative million") << "$fmtnum(-1234567)" << "QString:-1.234.567";
        QTest::newRow("fmtnum small") << "$fmtnum(123)" << "QString:123";
        QTest::newRow("fmtsize") << "$fmtsize(1536)" << "QString:1.5 KiB";
        QTest::newRow("fmtsize no number") << "$fmtsize(x)" << "QString:0 bytes";
        // The value is in milliseconds: 65000 is 1 minute and 5 seconds. Hours appear only when
        // there are some, as in the next row.
        QTest::newRow("fmtduration") << "$fmtduration(65000)" << "QString:01.05";
        QTest::newRow("fmtduration separator") << "$fmtduration(3723000,:)" << "QString:01:02:03";
        QTest::newRow("date of release") << "$date(%releaseDate%,yyyy)" << "QString:2001";
        QTest::newRow("datetime cut") << "$datetime(%releaseDate%,yyyy-MM-dd)" << "QString:2001";
        // The text form accepts milliseconds after a colon, and a format may reorder the parts.
        QTest::newRow("date of text") << "$date(1999-05-04T10:11:12:013,dd.MM.yyyy)" << "QString:04.05.1999";
        QTest::newRow("timestamp without year") << "$timestamp(abc)" << "invalid";

        // Unknown names and counts.
        QTest::newRow("unknown") << "$unknown(1)" << "invalid";
        QTest::newRow("upper none") << "$upper()" << "invalid";
        QTest::newRow("upper two") << "$upper(a,b)" << "invalid";
        // The grammar allows a blank inside a name, so this is a call to an unknown function and
        // not a syntax error. The empty name below is treated alike.
        QTest::newRow("blank in name") << "$up per(x)" << "invalid";
        QTest::newRow("empty name") << "$(x)" << "invalid";
    }

    void library()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(describe(evaluate(pattern)), expected);
    }

    // All names of a row must give the same result for the same arguments. Rows with a single name
    // cover a further argument count or value of that function.
    void aliases_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("add") << QStringList{"add", "+"} << "(2,3)" << "int:5";
        QTest::newRow("sub") << QStringList{"sub", "-"} << "(2,3)" << "int:-1";
        QTest::newRow("mul") << QStringList{"mul", "*"} << "(2,3)" << "int:6";
        QTest::newRow("div") << QStringList{"div", "/"} << "(6,3)" << "int:2";
        QTest::newRow("eql") << QStringList{"eql", "eq", "=="} << "(a,A)" << "bool:true";
        QTest::newRow("neql") << QStringList{"neql", "ne", "!="} << "(a,A)" << "bool:false";
        QTest::newRow("geql") << QStringList{"geql", "gte", ">="} << "(2,2)" << "bool:true";
        QTest::newRow("grtr") << QStringList{"grtr", "gt", ">"} << "(2,2)" << "bool:false";
        QTest::newRow("leql") << QStringList{"leql", "lte", "<="} << "(3,2)" << "bool:false";
        QTest::newRow("less") << QStringList{"less", "lt", "<"} << "(1,2)" << "bool:true";
        QTest::newRow("and") << QStringList{"and", "&&"} << "(1,x)" << "bool:true";
        QTest::newRow("or") << QStringList{"or", "||"} << "(0,false)" << "bool:false";
        QTest::newRow("not") << QStringList{"not", "!"} << "(1)" << "bool:false";
        // The empty first argument is false, so both names yield the second.
        QTest::newRow("if2") << QStringList{"if2", "if"} << "(,b)" << "QString:b";
        QTest::newRow("caps") << QStringList{"caps", "title"} << "(a b)" << "QString:A B";
        QTest::newRow("len") << QStringList{"len", "length", "size"} << "(ab)" << "int:2";
        QTest::newRow("regexp") << QStringList{"regexp", "rreplace"} << "(ab,b,c)" << "QString:ac";
        QTest::newRow("contains") << QStringList{"contains", "in"} << "(ab,b)" << "bool:true";
        // The doubled b separates the first position, 2, from the last, 3, in the next row; with a
        // single b the two functions could be confused unnoticed.
        QTest::newRow("indexof") << QStringList{"strchr", "strstr", "indexof"} << "(abb,b)" << "int:2";
        QTest::newRow("lastindexof") << QStringList{"strrchr", "strrstr", "lastindexof"} << "(abb,b)" << "int:3";
        QTest::newRow("date") << QStringList{"date", "datetime"} << "(2001-02-03,MM)" << "QString:02";
        QTest::newRow("substr 3") << QStringList{"substr"} << "(abc,0,2)" << "QString:ab";
        QTest::newRow("remove 2") << QStringList{"remove"} << "(abc,b)" << "QString:ac";
        QTest::newRow("fmtduration 1") << QStringList{"fmtduration"} << "(3723000)" << "QString:01.02.03";
        // Only the value 1 turns case off; 2 leaves the search case-sensitive, so "A" is not
        // matched.
        QTest::newRow("regexp 4 other") << QStringList{"regexp"} << "(Ab,a,c,2)" << "QString:Ab";
    }

    void aliases()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, arguments);
        QFETCH(QString, expected);
        for (const QString &name : names)
            QCOMPARE(describe(evaluate('$' + name + arguments)), expected);
    }

    void longValues()
    {
        // The width is held at 100: 99 zeros and the 7. $pad has the same bound.
        QCOMPARE(evaluate(QStringLiteral("$num(7,200)")).toString(), QString(99, QLatin1Char('0')) + '7');
        QCOMPARE(evaluate(QStringLiteral("$pad(x,1000,-)")).toString().size(), 100);
        // Nested repetitions would reach 10^6 units: every function result is cut.
        const QString nested = QStringLiteral("$repeat($repeat($repeat(abcdefghij,100),100),100)");
        QCOMPARE(evaluate(nested).toString().size(), TsFunction::maximumTextLength);
        QCOMPARE(evaluate("$len(" + nested + ")"), QVariant(TsFunction::maximumTextLength));
        // Each a grows to three units in a text already at the limit, so $replace must cut its own
        // result again.
        QCOMPARE(evaluate("$len($replace(" + nested + ",a,xyz))"), QVariant(TsFunction::maximumTextLength));
        // The empty expression matches at every position, so text is inserted between all
        // characters, the strongest growth a replacement can cause.
        QCOMPARE(evaluate("$len($regexp(" + nested + ",,xyz))"), QVariant(TsFunction::maximumTextLength));
        // Two long texts are compared by their first 2048 units only, so that the distance of
        // two pages of text cannot hold the thread.
        QCOMPARE(evaluate("$distance($repeat($repeat(a,100),30),$repeat($repeat(b,100),30))"), QVariant(2048));
        // At 2000 units the texts stay below the bound, so every unit counts and the distance is
        // exact.
        QCOMPARE(evaluate("$distance($repeat($repeat(a,100),20),$repeat($repeat(b,100),20))"), QVariant(2000));
        // A cut never leaves half a surrogate pair.
        const QString pairs =
            evaluate(QString::fromUtf8("$repeat($repeat($repeat(\U0001F600x,100),100),100)")).toString();
        // The repeated piece is a pair and an x, three units. The limit falls between the two
        // halves of a pair, so one more unit is dropped. This holds only while maximumTextLength
        // leaves a remainder of 1 when divided by 3.
        QCOMPARE(pairs.size(), TsFunction::maximumTextLength - 1);
        QVERIFY(!pairs.back().isHighSurrogate());
    }

    void environmentAndTime()
    {
        // The literal is split before the e because a hex escape takes in every hex digit that
        // follows, and e is one.
        qputenv("QUAVERO_TSFUNCTION_TEST", QByteArray("Gr\xc3\xbc\xc3\x9f" "e"));
        QCOMPARE(evaluate(QStringLiteral("$getenv(QUAVERO_TSFUNCTION_TEST)")).toString(), QString::fromUtf8("Grüße"));
        qunsetenv("QUAVERO_TSFUNCTION_TEST");
        // An unset variable gives an empty text, not an invalid value.
        QCOMPARE(describe(evaluate(QStringLiteral("$getenv(QUAVERO_TSFUNCTION_TEST)"))), QString("QString:"));

        // Midnight is taken in local time, so the expected seconds follow the time zone of the
        // machine, as the function's result must.
        const qint64 start = QDateTime(QDate(2001, 1, 1), QTime(0, 0)).toMSecsSinceEpoch() / 1000;
        QCOMPARE(evaluate(QStringLiteral("$timestamp(%releaseDate%)")), QVariant(qlonglong(start)));
        QCOMPARE(evaluate(QStringLiteral("$timestamp(2001-02)")),
                 QVariant(qlonglong(QDateTime(QDate(2001, 2, 1), QTime(0, 0)).toMSecsSinceEpoch() / 1000)));

        // With a format alone, $date uses the current time. The year is read before and after the
        // call so that a run across New Year still passes.
        const QString year = QString::number(QDate::currentDate().year());
        const QString now = evaluate(QStringLiteral("$date(yyyy)")).toString();
        QVERIFY2(now == year || now == QString::number(QDate::currentDate().year()), qPrintable(now));
        // The value is random, so only its type can be checked.
        QCOMPARE(evaluate(QStringLiteral("$rand()")).userType(), int(QMetaType::UInt));
    }

    void pathContext()
    {
        // The variable loses its slash; a slash the function makes from a literal stays.
        QCOMPARE(evaluate(QStringLiteral("$lower(%title%)"), TsExpression::FileSystemPathContext).toString(),
                 QString("acdc"));
        QCOMPARE(evaluate(QStringLiteral("$replace(a-b,-,/)"), TsExpression::FileSystemPathContext).toString(),
                 QString("a/b"));
    }

    void offeredSignatures()
    {
        const QList<TsFunction::Signature> &signatures = TsFunction::signatures();
        // The exact count and the first and last entry pin the list; adding or removing a
        // signature means changing them here.
        QCOMPARE(signatures.size(), 67);
        QCOMPARE(signatures.first().text, QString("$+(num1,num2)"));
        QCOMPARE(signatures.last().text, QString("$validate(text,replace)"));
        for (const TsFunction::Signature &signature : signatures) {
            // Takes the text apart by its opening bracket. In "$+(num1,num2)" it is at index 2, so
            // the name is the one character after the dollar sign, and the 9 characters between
            // the brackets are the arguments.
            const int open = signature.text.indexOf('(');
            QCOMPARE(signature.text.mid(1, open - 1), signature.name);
            const QString arguments = signature.text.mid(open + 1, signature.text.size() - open - 2);
            const int count = arguments.isEmpty() ? 0 : arguments.count(',') + 1;
            QVERIFY2(TsFunction::accepts(signature.name, count), qPrintable(signature.text));
            // Every offered text parses to a call of that name with that many arguments.
            QObject owner;
            // Anything but a single call at the root, such as text left over after it, makes the
            // cast null, and the check below ends the test before the pointer is used.
            const auto *call = dynamic_cast<const TsFunction *>(TsParser::parseFormatString_E(signature.text, &owner));
            QVERIFY(call);
            QCOMPARE(call->childExpressions().size(), count);
        }
        // Names are matched without case, and 7 arguments are a text with three pairs. Four would
        // leave a pair incomplete.
        QVERIFY(TsFunction::accepts(QStringLiteral("REPLACE"), 7));
        QVERIFY(!TsFunction::accepts(QStringLiteral("replace"), 4));
        QVERIFY(TsFunction::accepts(QStringLiteral("rating"), 0) == false);
        QVERIFY(TsFunction::accepts(QStringLiteral("isempty"), 0));
        QVERIFY(!TsFunction::accepts(QStringLiteral("isempty"), 2));
    }
};

} // namespace TsFunctionTests

QUAVERO_TEST_GUILESS_MAIN(TsFunctionTests::TestTsFunction)
#include "tst_tsfunction.moc"
