// Code points over UTF-16 texts: counting, indexing, cutting, reversing, classification, and the
// conversion of line breaks.
#include "support/TestMain.h"

#include "coreutil/StringIterator.h"
#include "coreutil/StringUtil.h"
#include "coreutil/UnicodeChar.h"

namespace CodePointsTests {

namespace {

const QString clef = UnicodeChar(0x1D11E).toString(); // MUSICAL SYMBOL G CLEF, a surrogate pair
// The two halves of clef on their own: 0x1D11E - 0x10000 is 0xD11E, whose upper ten bits 0x34 give
// 0xD800 + 0x34 = 0xD834 and whose lower ten bits 0x11E give 0xDC00 + 0x11E = 0xDD1E. Put in this
// order they would form the clef again, so the rows for broken texts place them apart or swapped.
const QChar loneHigh(ushort(0xD834));
const QChar loneLow(ushort(0xDD1E));

// Flattens the character list to plain numbers, so that a row can state its expectation as a list
// of integers. A lone surrogate has to appear with its own value, such as 0xD834, and not as a
// replacement character.
QList<uint> codePoints(const QString &text)
{
    QList<uint> result;
    for (const UnicodeChar &c : StringUtil::toCharList(text))
        result << c.codePoint();
    return result;
}

} // namespace

// Each slot with a partner ending in _data runs once per row of that partner; the others run once.
// The texts hold characters outside the basic plane and halves of surrogate pairs, because there
// an index in code points and an index in UTF-16 units differ.
class TestCodePoints : public QObject
{
    Q_OBJECT

private slots:
    void decoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<uint>>("expected");
        QTest::addColumn<int>("size");

        QTest::newRow("plain") << QStringLiteral("ab") << QList<uint>{'a', 'b'} << 2;
        QTest::newRow("pair") << (QStringLiteral("a") + clef + QStringLiteral("b"))
                              << QList<uint>{'a', 0x1D11E, 'b'} << 3;
        // The decoder may join two units only if the second is a low surrogate. Here 0xD834 is
        // followed by 0x41, so it stands alone and the letter has to come out as a code point of
        // its own, which makes the size 2.
        QTest::newRow("lone high before a letter keeps the letter")
            << (QString(loneHigh) + QStringLiteral("A")) << QList<uint>{0xD834, 'A'} << 2;
        QTest::newRow("lone low") << (QStringLiteral("x") + loneLow) << QList<uint>{'x', 0xDD1E} << 2;
        QTest::newRow("trailing high") << (QStringLiteral("x") + loneHigh) << QList<uint>{'x', 0xD834} << 2;
        // Low then high is no pair: both halves stay separate and count as two code points.
        QTest::newRow("low before high") << (QString(loneLow) + loneHigh) << QList<uint>{0xDD1E, 0xD834} << 2;
        QTest::newRow("empty") << QString() << QList<uint>{} << 0;
    }

    void decoding()
    {
        QFETCH(QString, text);
        QFETCH(QList<uint>, expected);
        QFETCH(int, size);
        QCOMPARE(codePoints(text), expected);
        QCOMPARE(StringUtil::unicodeSize(text), size);

        // A forward and a backward walk see the same code points, and re-encoding them gives the
        // text back unit for unit (no unit of a broken text is lost).
        QList<uint> backward;
        // Walking from the end yields the last code point first; prepending each one restores the
        // reading order, so the list can be compared with the one of the forward walk.
        for (StringIterator it = StringIterator::fromEnd(text); it.hasPrevious();)
            backward.prepend(it.previous());
        QCOMPARE(backward, expected);
        QString rebuilt;
        for (uint c : expected)
            UnicodeChar(c).appendTo(rebuilt);
        QCOMPARE(rebuilt, text);
    }

    void iteratorPeeks()
    {
        const QString text = clef + QStringLiteral("z");
        // A peek must leave the position alone. The position counts UTF-16 units and not
        // characters, so reading the clef moves it from 0 to 2.
        StringIterator it(text);
        QCOMPARE(it.peekNext(), 0x1D11Eu);
        QCOMPARE(it.position(), 0);
        QCOMPARE(it.next(), 0x1D11Eu);
        QCOMPARE(it.position(), 2);
        QCOMPARE(it.peekPrevious(), 0x1D11Eu);
        QCOMPARE(it.next(), uint('z'));
        QVERIFY(!it.hasNext());
        QCOMPARE(it.previous(), uint('z'));
        QCOMPARE(it.previous(), 0x1D11Eu);
        QVERIFY(!it.hasPrevious());
    }

    void codeUnitIndex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("expected");

        const QString mixed = QStringLiteral("a") + clef + QStringLiteral("b"); // units a H L b
        // A count from the start gives the unit index behind that many code points: for 2 these
        // are "a" (one unit) and the clef (two units), hence 3.
        QTest::newRow("zero") << mixed << 0 << 0;
        QTest::newRow("over a pair") << mixed << 2 << 3;
        QTest::newRow("past the end stops at the length") << mixed << 9 << 4;
        // A negative count gives a negative unit index, also counted from the end. The clef is the
        // second code point from the end, but its first unit is the third from the end, so -2
        // becomes -3 and "a" at -3 becomes -4.
        QTest::newRow("last") << mixed << -1 << -1;
        QTest::newRow("pair from the end") << mixed << -2 << -3;
        QTest::newRow("first from the end") << mixed << -3 << -4;
        // The text has four units, so its start is -4. Every count that reaches further must give
        // -5, one before the start, however far it goes; a caller can thus tell it from the first
        // character.
        QTest::newRow("beyond the start") << mixed << -4 << -5;
        QTest::newRow("beyond the start, far") << mixed << -10 << -5;
    }

    void codeUnitIndex()
    {
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(int, expected);
        QCOMPARE(StringUtil::codeUnitIndex(text, n), expected);
    }

    void positions()
    {
        const QString text = clef + QStringLiteral("bc") + clef;
        QCOMPARE(StringUtil::unicodeAt(text, 0), 0x1D11Eu);
        QCOMPARE(StringUtil::unicodeAt(text, 1), uint('b'));
        QCOMPARE(StringUtil::unicodeAt(text, -1), 0x1D11Eu);
        // The text has four code points in six units. Index 4 is past the last code point and
        // gives 0, although unit 4 exists: an index wrongly taken as units would find the second
        // clef there.
        QCOMPARE(StringUtil::unicodeAt(text, 4), 0u);
        QCOMPARE(StringUtil::unicodeLast(text), 0x1D11Eu);
        QCOMPARE(StringUtil::unicodeMid(text, 1, 2), QStringLiteral("bc"));
        // A length of -1 takes everything up to the end.
        QCOMPARE(StringUtil::unicodeMid(text, 2, -1), QStringLiteral("c") + clef);
        QCOMPARE(StringUtil::unicodeMid(text, 0, 1), clef);

        QString removed = text;
        // Position and count are code points: two of them from the start are the clef and "b",
        // three units in all.
        StringUtil::unicodeRemove(removed, 0, 2);
        QCOMPARE(removed, QStringLiteral("c") + clef);
        QString replaced = text;
        StringUtil::unicodeReplace(replaced, 3, 1, QStringLiteral("!"));
        QCOMPARE(replaced, clef + QStringLiteral("bc!"));
    }

    void reverseKeepsPairs()
    {
        QCOMPARE(StringUtil::reverse(QStringLiteral("ab") + clef), clef + QStringLiteral("ba"));
        QCOMPARE(StringUtil::reverse(QString()), QString());
        // The unpaired half moves as a character of its own, and reversing must not drop or
        // replace it.
        const QString broken = QStringLiteral("a") + loneHigh;
        QCOMPARE(StringUtil::reverse(broken), QString(loneHigh) + QStringLiteral("a"));
    }

    void classification_data()
    {
        QTest::addColumn<uint>("codePoint");
        QTest::addColumn<bool>("apostrophe");
        QTest::addColumn<bool>("letter");
        QTest::addColumn<bool>("number");
        QTest::addColumn<bool>("punct");
        QTest::addColumn<bool>("space");
        QTest::addColumn<bool>("print");

        // The apostrophe column is independent of the punctuation column: U+2019 and U+0027 are
        // both, the combining acute U+0301 is an apostrophe but no punctuation, and the similar
        // looking U+201A is punctuation only.
        QTest::newRow("U+2019") << 0x2019u << true << false << false << true << false << true;
        QTest::newRow("U+201A") << 0x201Au << false << false << false << true << false << true;
        QTest::newRow("apostrophe") << 0x27u << true << false << false << true << false << true;
        QTest::newRow("combining acute") << 0x301u << true << false << false << false << false << true;
        // Space and printable are separate questions too: the vertical tab is a space that does
        // not print, the no-break space U+00A0 is one that does.
        QTest::newRow("U+000B") << 0x0Bu << false << false << false << false << true << false;
        QTest::newRow("U+00A0") << 0xA0u << false << false << false << false << true << true;
        QTest::newRow("a") << uint('a') << false << true << false << false << false << true;
        QTest::newRow("Roman numeral") << 0x2160u << false << false << true << false << false << true;
        QTest::newRow("G clef") << 0x1D11Eu << false << false << false << false << false << true;
        QTest::newRow("unassigned") << 0x0378u << false << false << false << false << false << false;
    }

    void classification()
    {
        QFETCH(uint, codePoint);
        const UnicodeChar c(codePoint);
        // QTEST compares with the named column of the current row, so these names have to match
        // the ones given to addColumn.
        QTEST(c.isApostrophe(), "apostrophe");
        QTEST(c.isLetter(), "letter");
        QTEST(c.isNumber(), "number");
        QTEST(c.isPunct(), "punct");
        QTEST(c.isSpace(), "space");
        QTEST(c.isPrint(), "print");
    }

    void convertNewlines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");

        const QString mixed = QStringLiteral("a\r\nb\rc\nd");
        QTest::newRow("CrLf") << mixed << int(LineBreakType::CrLf) << QStringLiteral("a\r\nb\r\nc\r\nd");
        QTest::newRow("Lf") << mixed << int(LineBreakType::Lf) << QStringLiteral("a\nb\nc\nd");
        QTest::newRow("Cr") << mixed << int(LineBreakType::Cr) << QStringLiteral("a\rb\rc\rd");
        QTest::newRow("Native") << mixed << int(LineBreakType::Native) << QStringLiteral("a\nb\nc\nd");
        // The type travels as an int so that a row can pass a value that names no kind of line
        // break. The text must then come back unchanged, with its mixed breaks.
        QTest::newRow("outside 0-3") << mixed << 7 << QStringLiteral("a\r\nb\rc\nd");
        // A pair is one break only as carriage return then line feed; breaks at either end stay.
        QTest::newRow("runs and ends") << QStringLiteral("\r\r\n\n\rx\r") << int(LineBreakType::CrLf)
                                       << QStringLiteral("\r\n\r\n\r\n\r\nx\r\n");
        // The text splits into CR, CR LF, LF, CR, then x, then CR: four breaks before the letter
        // and one after it. Taking the first two CR as one, or the LF after the pair as part of
        // it, would change the count.
        QTest::newRow("runs and ends to Lf") << QStringLiteral("\r\r\n\n\rx\r") << int(LineBreakType::Lf)
                                             << QStringLiteral("\n\n\n\nx\n");
        QTest::newRow("no break") << QStringLiteral("x") << int(LineBreakType::CrLf) << QStringLiteral("x");
        QTest::newRow("breaks only") << QStringLiteral("\n\r") << int(LineBreakType::Cr) << QStringLiteral("\r\r");
    }

    void convertNewlines()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(QString, expected);
        QCOMPARE(StringUtil::convertNewlines(text, static_cast<LineBreakType>(type)), expected);
        // Only the row with type 7 lies above 3, so there the delimiter must be empty, and for the
        // kinds used by the other rows it must not be.
        QCOMPARE(StringUtil::lineDelimiter(static_cast<LineBreakType>(type)).isEmpty(), type > 3);
    }
};

} // namespace CodePointsTests

QUAVERO_TEST_GUILESS_MAIN(CodePointsTests::TestCodePoints)
#include "tst_codepoints.moc"
