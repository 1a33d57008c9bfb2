// Letter case by style and flags: English song-title case with its small words and phrases, the
// first letter of the text or of each word, raising after given characters.
#include "support/TestCatalogue.h"
#include "support/TestMain.h"

#include "app/script/TextCapitalizer.h"
#include "coreutil/StringUtil.h"
#include "coreutil/UnicodeChar.h"

// Both types are columns of the test data and must be known to QVariant. The macros stand at
// global scope, before the namespace opens.
Q_DECLARE_METATYPE(CapitalizationStyle)
Q_DECLARE_METATYPE(TextCapitalizer::OptionFlags)

namespace TextCapitalizerTests {

using Flags = TextCapitalizer::OptionFlags;

// Nearly all the cases are rows of capitalize_data, each with a text, a style, the flags and the
// expected result. The flags limit what a style may do: raising and lowering are allowed
// separately. capitalizeAfter is tested by itself and together with a style.
class TestTextCapitalizer : public QObject
{
    Q_OBJECT

private slots:
    // stoplistAndTexts compares the names of the styles as shown to the user, so the texts must be
    // loaded first.
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
    }

    void capitalize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<CapitalizationStyle>("style");
        QTest::addColumn<TextCapitalizer::OptionFlags>("flags");
        QTest::addColumn<QString>("expected");

        const Flags both = TextCapitalizer::AllowLowering | TextCapitalizer::AllowRaising;
        const Flags raise = TextCapitalizer::AllowRaising;
        const Flags lower = TextCapitalizer::AllowLowering;
        const auto title = CapitalizationStyle::EnglishSongTitle;
        // The first "a" is raised because it begins the title, while "in" and "the" stay small
        // inside it.
        QTest::newRow("small words inside") << "a day in the life" << title << both << "A Day in the Life";
        // The last word is raised even if it is one of the small words.
        QTest::newRow("last word small") << "give it up" << title << both << "Give It Up";
        QTest::newRow("'n' small") << "rock 'n' roll" << title << both << "Rock 'n' Roll";
        QTest::newRow("apostrophe inside word") << "don't stop" << title << both << "Don't Stop";
        QTest::newRow("typographic apostrophe") << QString::fromUtf8("don\u2019t stop") << title << both
                                                << QString::fromUtf8("Don\u2019t Stop");
        // An opening bracket, a spaced hyphen and a colon each begin a new phrase, and its first
        // word is raised like that of a title. So "of" becomes "Of" after the bracket, and "the"
        // becomes "The" after the colon.
        QTest::newRow("phrases") << "the man (of the year) - part two: the end" << title << both
                                 << "The Man (Of the Year) - Part Two: The End";
        // Between hyphens "and" is raised, although it stays small between spaces in the row with
        // the comma.
        QTest::newRow("hyphenated") << "rock-and-roll" << title << both << "Rock-And-Roll";
        // The digit takes the place of the capital, so the letters after it are lowered: "2ND"
        // becomes "2nd", not "2Nd".
        QTest::newRow("digit at capital") << "the 2ND time" << title << both << "The 2nd Time";
        // Without lowering, the capitals of HELLO stay, and only the w is raised.
        QTest::newRow("raise only") << "HELLO world" << title << raise << "HELLO World";
        // Without raising, HELLO keeps its first capital and loses the others, but "world" gets
        // none.
        QTest::newRow("lower only") << "HELLO world" << title << lower << "Hello world";
        QTest::newRow("no flags") << "hELLO wORLD" << title << Flags() << "hELLO wORLD";
        QTest::newRow("comma separates words") << "love, peace and the rest" << title << both
                                               << "Love, Peace and the Rest";
        // The bracketed phrase has no word to raise, and "the" after it must still be treated as
        // the beginning of a phrase.
        QTest::newRow("phrase of punctuation only") << "(...) the end" << title << both << "(...) The End";
        // A letter outside the BMP (DESERET SMALL LETTER LONG I) raised to its capital.
        QTest::newRow("surrogate pair") << QString::fromUtf8("\U00010428x in the \U00010428") << title << both
                                        << QString::fromUtf8("\U00010400x in the \U00010400");
        QTest::newRow("title empty") << "" << title << both << "";

        QTest::newRow("keep") << "hELLO" << CapitalizationStyle::KeepAsIs << both << "hELLO";
        QTest::newRow("lower") << "HeLLo" << CapitalizationStyle::AllLowerCase << both << "hello";
        // The style alone changes nothing; without permission to lower, the text comes back as it
        // was.
        QTest::newRow("lower without flag") << "HeLLo" << CapitalizationStyle::AllLowerCase << raise << "HeLLo";
        // The spaces in front are kept and skipped in the search for the first letter. The rest of
        // the text is lowered.
        QTest::newRow("first letter") << "  hello WORLD" << CapitalizationStyle::FirstLetter << both
                                      << "  Hello world";
        QTest::newRow("first letter raise only") << "  hello WORLD" << CapitalizationStyle::FirstLetter << raise
                                                 << "  Hello WORLD";
        QTest::newRow("first letter empty") << "" << CapitalizationStyle::FirstLetter << both << "";
        // An apostrophe does not begin a new word, so the n in "o'neil" stays small.
        QTest::newRow("each word") << "hello wORLD o'neil" << CapitalizationStyle::FirstLetterOfEachWord << both
                                   << "Hello World O'neil";
        QTest::newRow("each word lower only") << "hello wORLD" << CapitalizationStyle::FirstLetterOfEachWord
                                              << lower << "hello world";
        QTest::newRow("each word empty") << "" << CapitalizationStyle::FirstLetterOfEachWord << both << "";
        // The upper case of ß is two letters, so the result can be longer than the text and cannot
        // be written over it character by character.
        QTest::newRow("upper") << QString::fromUtf8("straße") << CapitalizationStyle::AllUpperCase << both
                               << QString::fromUtf8("STRASSE");
        QTest::newRow("upper without flag") << "abc" << CapitalizationStyle::AllUpperCase << lower << "abc";
        // A value outside the known styles gives an empty text, not the unchanged one.
        QTest::newRow("unknown style") << "abc" << static_cast<CapitalizationStyle>(6) << both << "";
    }

    void capitalize()
    {
        QFETCH(QString, text);
        QFETCH(CapitalizationStyle, style);
        QFETCH(TextCapitalizer::OptionFlags, flags);
        QFETCH(QString, expected);
        QCOMPARE(TextCapitalizer::capitalize(text, style, flags), expected);
    }

    void capitalizeAfter()
    {
        // toCharList splits by code point and not by UTF-16 unit, so a character made of a
        // surrogate pair is one entry of the list.
        const QList<UnicodeChar> characters = StringUtil::toCharList(QStringLiteral("/_"));
        // The d follows the slash and the l follows the underscore, so both are raised. The other
        // letters are not touched, as this function does not lower.
        QCOMPARE(TextCapitalizer::capitalizeAfter(QStringLiteral("ac/dc_live"), characters), QString("ac/Dc_Live"));
        // The first code point is never raised, and the characters are compared before any change.
        QCOMPARE(TextCapitalizer::capitalizeAfter(QStringLiteral("/a//b"), characters), QString("/A//B"));
        QCOMPARE(TextCapitalizer::capitalizeAfter(QString(), characters), QString());
        // Repeated characters and characters beyond the basic plane.
        QCOMPARE(TextCapitalizer::capitalizeAfter(QString::fromUtf8("\U0001F600a xb"),
                                                  StringUtil::toCharList(QString::fromUtf8("x\U0001F600x"))),
                 QString::fromUtf8("\U0001F600A xB"));
        // With a style: the style first, then the letters after the characters; flags do not apply.
        QCOMPARE(TextCapitalizer::capitalize(QStringLiteral("AC/DC LIVE"), CapitalizationStyle::FirstLetter,
                                             characters, TextCapitalizer::AllowLowering | TextCapitalizer::AllowRaising),
                 QString("Ac/Dc live"));
        // The letters after the given characters are raised even with a style that keeps the text
        // and with no flags set.
        QCOMPARE(TextCapitalizer::capitalize(QStringLiteral("ac/dc"), CapitalizationStyle::KeepAsIs, characters,
                                             Flags()),
                 QString("ac/Dc"));
    }

    void stoplistAndTexts()
    {
        // The size is fixed here, so a word added to the list or taken from it needs a change to
        // this number too.
        QCOMPARE(TextCapitalizer::englishCapitalizationStoplist().size(), 26);
        QVERIFY(TextCapitalizer::englishCapitalizationStoplist().contains(QStringLiteral("'n'")));
        QVERIFY(TextCapitalizer::englishCapitalizationStoplist().contains(QStringLiteral("via")));
        QCOMPARE(toUiString(CapitalizationStyle::EnglishSongTitle), QString("Automatic capitalization"));
        QCOMPARE(toUiString(CapitalizationStyle::AllUpperCase), QString("CHANGE TO ALL UPPER CASE"));
        // An unknown style has an empty name, just as capitalize gives an empty text for it.
        QCOMPARE(toUiString(static_cast<CapitalizationStyle>(6)), QString());
    }
};

} // namespace TextCapitalizerTests

QUAVERO_TEST_GUILESS_MAIN(TextCapitalizerTests::TestTextCapitalizer)
#include "tst_textcapitalizer.moc"
