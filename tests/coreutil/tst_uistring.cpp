// Catalogue texts: lookup, capitalisation, filling place marks, concatenation and the formatters
// of counts, sizes, bit rates and durations.
#include "support/TestMain.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "coreutil/UnicodeChar.h"

namespace UiStringTests {

namespace {

// Ids that only this test puts into the catalogue.
constexpr unsigned int filesId = 0x7e570001;
constexpr unsigned int renamedId = 0x7e570002;
constexpr unsigned int twiceId = 0x7e570003;
// Never put into the catalogue, so that the slots can ask for an id without a text.
constexpr unsigned int missingId = 0x7e5700ff;

} // namespace

// Checks UiString against a catalogue that the test fills itself. The catalogue is static and
// shared by all slots, so initTestCase saves it and adds known texts before the first slot runs,
// and cleanupTestCase puts it back after the last. Slots that build their text with fromText need
// no entry of their own, but the formatters and enumString take words such as "bytes" and "and"
// from the catalogue.
class TestUiString : public QObject
{
    Q_OBJECT

private:
    // The catalogue as it was before the test's inserts. QHash shares its data until one side is
    // changed, so the copy costs little.
    QHash<unsigned int, UiString> _saved;

private slots:
    void initTestCase()
    {
        // Has to come before the inserts, or the saved copy would contain the test's own texts.
        _saved = UiString::_translations;
        // The expected strings of enumString contain this word; setting it here keeps them
        // independent of whatever text was loaded before.
        UiString::_translations.insert(0xe2aac156_msg, UiString::fromText(QStringLiteral("and")));
        UiString::_translations.insert(0x2e30f410_msg, UiString::fromText(QStringLiteral("bytes")));
        UiString::_translations.insert(0xf162fed2_msg, UiString::fromText(QStringLiteral("bit/s")));
        UiString::_translations.insert(filesId, UiString::fromText(QStringLiteral("%1 of %2 files")));
        UiString::_translations.insert(renamedId, UiString::fromText(QStringLiteral("%1 was renamed")));
        UiString::_translations.insert(twiceId, UiString::fromText(QStringLiteral("%1 and %1 (%2)")));
    }

    // Assigning the whole table also removes the ids that only this test added.
    void cleanupTestCase() { UiString::_translations = _saved; }

    void missingIdIsEmpty()
    {
        QVERIFY(UiString(missingId).toString(false).isEmpty());
        QVERIFY(UiString(missingId).toString(true).isEmpty());
        QVERIFY(!UiString::_translations.contains(missingId)); // a lookup never inserts
    }

    void capitalize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("accented") << QStringLiteral("élan") << QStringLiteral("Élan");
        // Only the first character is considered: the f after the digit is not sought out, nor is
        // the x after a quotation mark.
        QTest::newRow("digit") << QStringLiteral("1 file") << QStringLiteral("1 file");
        QTest::newRow("upper umlaut") << QStringLiteral("Über") << QStringLiteral("Über");
        QTest::newRow("quote") << QStringLiteral("\"x\"") << QStringLiteral("\"x\"");
        QTest::newRow("empty") << QString() << QString();
        // U+10428 DESERET SMALL LETTER LONG I upper-cases to U+10400 across the surrogate pair.
        QTest::newRow("outside the BMP") << (UnicodeChar(0x10428).toString() + QStringLiteral("x"))
                                         << (UnicodeChar(0x10400).toString() + QStringLiteral("x"));
        // Only an upper-case letter is left alone; a title-case letter is upper-cased too.
        QTest::newRow("title case") << QStringLiteral("\u01C5x") << QStringLiteral("\u01C4x");
        // A first word with a capital inside is a name written its own way; a later word's is not.
        QTest::newRow("capital inside") << QStringLiteral("iTunes stores") << QStringLiteral("iTunes stores");
        // The first word is searched past its first letter, so the B is enough to keep the small
        // e.
        QTest::newRow("capital inside, one word") << QStringLiteral("eBay") << QStringLiteral("eBay");
        QTest::newRow("capital before a hyphen") << QStringLiteral("iTunes-Format") << QStringLiteral("iTunes-Format");
        // The search for an inner capital ends at the hyphen. "mix" has none and is capitalised,
        // while the T of "iTunes" comes before the hyphen and protects the word.
        QTest::newRow("capital after a hyphen") << QStringLiteral("mix-DJ") << QStringLiteral("Mix-DJ");
        QTest::newRow("capital in a later word") << QStringLiteral("the iPod") << QStringLiteral("The iPod");
    }

    void capitalize()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(UiString::fromText(text).toString(true), expected);
        // Without capitalisation the text must come back unchanged, in every row.
        QCOMPARE(UiString::fromText(text).toString(false), text);
    }

    void fillMessage_data()
    {
        QTest::addColumn<unsigned int>("id");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("expected");

        QTest::newRow("two of two") << filesId << QVariantList{3, 10} << QStringLiteral("3 of 10 files");
        // A mark without an argument stays visible in the result instead of being blanked out.
        QTest::newRow("one of two") << filesId << QVariantList{3} << QStringLiteral("3 of %2 files");
        QTest::newRow("surplus ignored") << filesId << QVariantList{3, 10, 99} << QStringLiteral("3 of 10 files");
        // The text starts with a mark, so capitalising before filling would find no letter to
        // change.
        QTest::newRow("capitalised after filling") << renamedId << QVariantList{QStringLiteral("song.mp3")}
                                                   << QStringLiteral("Song.mp3 was renamed");
        // A mark used twice counts twice but takes one argument; the second then finds %2.
        QTest::newRow("repeated mark") << twiceId << QVariantList{QStringLiteral("x"), QStringLiteral("y")}
                                       << QStringLiteral("X and x (y)");
        // Without a text there is no mark to fill, so the argument is dropped and the result is
        // empty.
        QTest::newRow("missing id") << missingId << QVariantList{1} << QString();
    }

    void fillMessage()
    {
        QFETCH(unsigned int, id);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, expected);
        QCOMPARE(UiString::fillMessage(id, arguments), expected);
    }

    void placeMarkCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");

        // A percent sign counts only when a digit, or L and a digit, follows it.
        QTest::newRow("none") << QStringLiteral("100% sure") << 0;
        QTest::newRow("plain and localised") << QStringLiteral("%1 %L2") << 2;
        // Doubling is no escape: the first percent sign is passed over and the second forms a mark
        // with the 1.
        QTest::newRow("double percent") << QStringLiteral("%%1") << 1;
        QTest::newRow("trailing percent") << QStringLiteral("50%") << 0;
        QTest::newRow("L without digit") << QStringLiteral("%Lx") << 0;
        // Digits are recognised by their Unicode value, not just from 0 to 9.
        QTest::newRow("Arabic-Indic digit") << QStringLiteral("%\u0661") << 1;
    }

    void placeMarkCount()
    {
        QFETCH(QString, text);
        // QTEST fetches the expected column itself, so only the input needs a QFETCH.
        QTEST(UiString::placeMarkCount(text), "count");
    }

    void argOverloads()
    {
        // The arguments after the value are field width and base; numbers are padded with zeros
        // unless told otherwise.
        QCOMPARE(UiString::fromText(QStringLiteral("[%1]")).arg(7, 3, 10).toString(false), QStringLiteral("[007]"));
        QCOMPARE(UiString::fromText(QStringLiteral("[%1]")).arg(255, 0, 16).toString(false), QStringLiteral("[ff]"));
        // Two decimals make "2.50", four characters, and the width of 6 adds two zeros in front.
        QCOMPARE(UiString::fromText(QStringLiteral("[%1]")).arg(2.5, 6, 2).toString(false), QStringLiteral("[002.50]"));
        // A negative width aligns to the left, so the filling goes behind the text.
        QCOMPARE(UiString::fromText(QStringLiteral("[%1]")).arg(QStringLiteral("ab"), -4, QLatin1Char('.')).toString(false),
                 QStringLiteral("[ab..]"));
        // The inserted text keeps its own unfilled %1, and the outer %2 is still there for a later
        // argument.
        QCOMPARE(UiString::fromText(QStringLiteral("%1/%2")).arg(UiString(renamedId), 0, QLatin1Char(' '))
                     .toString(false),
                 QStringLiteral("%1 was renamed/%2"));
        // %L asks for the locale's digit grouping, so the commas hold only under a locale that
        // groups this way.
        QCOMPARE(UiString::fromText(QStringLiteral("%L1")).arg(1234567).toString(false), QStringLiteral("1,234,567"));
    }

    void concatenation()
    {
        UiString s = UiString::fromText(QStringLiteral("b"));
        s += UiString::fromText(QStringLiteral("c"));
        QCOMPARE(s.toString(false), QStringLiteral("bc"));
        // The narrow literal is decoded as UTF-8; read byte by byte, é would turn into two
        // characters.
        QCOMPARE(("é" + s).toString(false), QStringLiteral("ébc"));
        // Still starts from "bc", which shows that the + above left s unchanged, unlike +=.
        QCOMPARE(('a' + s).toString(false), QStringLiteral("abc"));
        QCOMPARE((s + s).toString(false), QStringLiteral("bcbc"));
    }

    void enumString_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("expected");

        QTest::newRow("0") << 0 << QString() << QString();
        // A negative count is treated like zero and gives an empty pattern.
        QTest::newRow("-1") << -1 << QString() << QString();
        QTest::newRow("1") << 1 << QString() << QStringLiteral("%1");
        // The last two marks are joined by the catalogue's "and", the others by a comma.
        QTest::newRow("2") << 2 << QString() << QStringLiteral("%1 and %2");
        QTest::newRow("3") << 3 << QString() << QStringLiteral("%1, %2 and %3");
        // A given separator is used between all marks, the last two included, and "and" is left
        // out.
        QTest::newRow("3 with separator") << 3 << QStringLiteral("; ") << QStringLiteral("%1; %2; %3");
        QTest::newRow("1 with separator") << 1 << QStringLiteral("; ") << QStringLiteral("%1");
        QTest::newRow("0 with separator") << 0 << QStringLiteral("; ") << QString();
    }

    void enumString()
    {
        QFETCH(int, count);
        QFETCH(QString, separator);
        QFETCH(QString, expected);
        // Null, not empty, selects the overload without a separator; an empty but non-null string
        // would be passed on as a separator.
        const UiString pattern = separator.isNull() ? UiString::enumString(count)
                                                    : UiString::enumString(count, separator);
        QCOMPARE(pattern.toString(false), expected);
    }

    void enumStringFillsInOrder()
    {
        UiString pattern = UiString::enumString(3);
        // arg() changes the pattern itself and can be chained, so the result is read from pattern
        // afterwards. Each call fills the lowest mark left.
        pattern.arg(QStringLiteral("a")).arg(QStringLiteral("b")).arg(QStringLiteral("c"));
        QCOMPARE(pattern.toString(false), QStringLiteral("a, b and c"));
    }

    void fromSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("binary");
        QTest::addColumn<QString>("expected");

        // One below the first binary step, so the count stays in bytes, with digit grouping.
        QTest::newRow("1023 binary") << qint64(1023) << true << QStringLiteral("1,023 bytes");
        QTest::newRow("1024 binary") << qint64(1024) << true << QStringLiteral("1.0 KiB");
        // 1,536,000 / 1,000,000 is 1.536, rounded to two decimals; kilo units show one.
        QTest::newRow("1536000 decimal") << qint64(1536000) << false << QStringLiteral("1.54 MB");
        QTest::newRow("999 decimal") << qint64(999) << false << QStringLiteral("999 bytes");
        // The cast on the first factor makes the whole product 64 bits wide; 5,368,709,120 does
        // not fit an int.
        QTest::newRow("5 GiB") << qint64(5) * 1024 * 1024 * 1024 << true << QStringLiteral("5.00 GiB");
        // Negative sizes stay in bytes however large they are: 5,000 without the sign would
        // already be in the kilo range.
        QTest::newRow("negative") << qint64(-5000) << false << QStringLiteral("-5,000 bytes");
    }

    void fromSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(bool, binary);
        QTEST(UiString::fromSize(bytes, binary).toString(false), "expected");
    }

    void fromBitrate_data()
    {
        QTest::addColumn<int>("bps");
        QTest::addColumn<QString>("expected");

        QTest::newRow("999") << 999 << QStringLiteral("999 bit/s");
        // Decimals grow with the unit: none for kbit/s, one for Mbit/s (1.4112 becomes 1.4) and
        // two for Gbit/s.
        QTest::newRow("128000") << 128000 << QStringLiteral("128 kbit/s");
        QTest::newRow("1411200") << 1411200 << QStringLiteral("1.4 Mbit/s");
        QTest::newRow("2000000000") << 2000000000 << QStringLiteral("2.00 Gbit/s");
    }

    void fromBitrate()
    {
        QFETCH(int, bps);
        QTEST(UiString::fromBitrate(bps).toString(false), "expected");
    }

    void fromDuration_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<bool>("showMs");
        QTest::addColumn<QString>("expected");

        // 59 minutes and 59.999 seconds: the fraction is cut off, as rounding would show a full
        // hour.
        QTest::newRow("just under an hour") << 3599999 << false << QStringLiteral("59:59");
        QTest::newRow("an hour") << 3600000 << false << QStringLiteral("01:00:00");
        // 61,500 ms is 1 minute and 1.5 seconds; the part in brackets keeps the half second that
        // the clock form loses.
        QTest::newRow("with ms") << 61500 << true << QStringLiteral("01:01 (61,500 ms)");
        QTest::newRow("zero") << 0 << false << QStringLiteral("00:00");
        // Hours are the largest unit, so they grow past two digits instead of turning into days.
        QTest::newRow("100 hours") << 360000000 << false << QStringLiteral("100:00:00");
    }

    void fromDuration()
    {
        QFETCH(int, ms);
        QFETCH(bool, showMs);
        QTEST(UiString::fromDuration(ms, showMs).toString(false), "expected");
    }

    // Totals of many files' durations.
    void fromLongDuration_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("expected");
        // 2,147,483 whole seconds are 596 hours, 31 minutes and 23 seconds. Narrowed to a 32-bit
        // int, the value would turn negative.
        QTest::newRow("one past the largest int")
            << Q_INT64_C(2147483648) << QStringLiteral("596:31:23 (2,147,483,648 ms)");
        // The hours are written without digit grouping, while the milliseconds have it.
        QTest::newRow("10,000 hours") << Q_INT64_C(36000000000) << QStringLiteral("10000:00:00 (36,000,000,000 ms)");
        // The same value as in the int rows, which must read the same when it arrives as a qint64.
        QTest::newRow("below an hour") << Q_INT64_C(61500) << QStringLiteral("01:01 (61,500 ms)");
    }

    void fromLongDuration()
    {
        QFETCH(qint64, ms);
        QTEST(UiString::fromDuration(ms, true).toString(false), "expected");
    }
};

} // namespace UiStringTests

QUAVERO_TEST_GUILESS_MAIN(UiStringTests::TestUiString)
#include "tst_uistring.moc"
