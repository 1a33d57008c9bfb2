// String items: the text rules, the described texts, the locale items and the unknown text fields.
#include "support/TestMain.h"

#include "tagutil/CommentTagItem.h"
#include "tagutil/IndexStringScope.h"
#include "tagutil/LanguageTagItem.h"
#include "tagutil/LyricsTagItem.h"
#include "tagutil/ReleaseCountryTagItem.h"
#include "tagutil/ScriptTagItem.h"
#include "tagutil/StringTagItem.h"
#include "tagutil/UnknownAsfStringTagItem.h"
#include "tagutil/UnknownMp4StringTagItem.h"
#include "tagutil/UnknownStringTagItem.h"
#include "tagutil/UserDefinedLinkTagItem.h"
#include "tagutil/UserDefinedTextTagItem.h"

#include <QPoint>
#include <memory>

namespace StringTagItemsTests {

namespace {

// The null argument leaves the copy without a parent, as cloneIsIndependent() checks, so the
// returned pointer is its only owner.
std::unique_ptr<TagItem> cloneOf(const TagItem &item)
{
    return std::unique_ptr<TagItem>(item.clone(nullptr));
}

} // namespace

// Many checks pass a temporary unique_ptr's get() to isEqual() or isTruncationOf(). The temporary
// lives until the end of the full expression, so the item is still there during the call.
class TestStringTagItems : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot ending in _data with the slot of the same name and runs that one once
    // for each row.
    void emptiness_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("empty");
        QTest::newRow("empty") << QString() << true;
        // Text made only of blanks, tabs and line breaks counts as empty, although its length is
        // not zero.
        QTest::newRow("blanks and breaks") << QStringLiteral(" \t\r\n ") << true;
        // A lone zero is content and must not be taken for a missing value.
        QTest::newRow("zero") << QStringLiteral("0") << false;
        QTest::newRow("word in blanks") << QStringLiteral("  a ") << false;
    }

    void emptiness()
    {
        QFETCH(QString, text);
        QFETCH(bool, empty);
        QCOMPARE(TitleTagItem(text).isEmpty(), empty);
    }

    // Equality is exact: the type, the case and even a trailing blank count. This is much stricter
    // than the comparison in truncation(), which overlooks case and punctuation.
    void equality()
    {
        const ArtistTagItem rain(QStringLiteral("Rain"));
        QVERIFY(rain.isEqual(std::unique_ptr<TagItem>(new ArtistTagItem(QStringLiteral("Rain"))).get()));
        QVERIFY(!rain.isEqual(std::unique_ptr<TagItem>(new ArtistTagItem(QStringLiteral("RAIN"))).get()));
        QVERIFY(!rain.isEqual(std::unique_ptr<TagItem>(new ArtistTagItem(QStringLiteral("Rain "))).get()));
        QVERIFY(!rain.isEqual(std::unique_ptr<TagItem>(new AlbumArtistTagItem(QStringLiteral("Rain"))).get()));
    }

    // The rows pin down when an item may pass for a shortened form of another: the texts agree
    // apart from case and punctuation, they are numerically equal, the own text has a length
    // typical of a cut field, or it is a prefix with enough letters. A short prefix alone is not
    // enough.
    void truncation_data()
    {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("truncation");
        // This title has 39 characters. Its first 28 end after "To" and hold 23 letters, so they
        // would also pass as a prefix of 20 letters; the row with 27 punctuation characters tests
        // the length by itself.
        const QString longTitle = QStringLiteral("The Long And Winding Road To Nowhere!!!");
        QTest::newRow("punctuation and case") << "Summer" << "summer!" << true;
        // The relation is not strict: a text counts as a truncation of an equal one.
        QTest::newRow("equal texts") << "Summer" << "Summer" << true;
        // Three letters in common say little, as these may well be two different titles. The next
        // row shows that ten are still too few.
        QTest::newRow("short prefix") << "Sun" << "Sunset Road" << false;
        QTest::newRow("ten letter prefix") << "Abcdefghij" << "Abcdefghijklm" << false;
        QTest::newRow("numerically equal") << "7" << "007" << true;
        // The number is the same as in the row before, but a text longer than the other cannot be
        // a cut form of it.
        QTest::newRow("longer than other") << "007" << "7" << false;
        // The leading tab and blank do not spoil the number. Both texts are three characters long,
        // so the own one is not the longer.
        QTest::newRow("numerically equal after blanks") << "\t 7" << "007" << true;
        // The digit is the Arabic-Indic seven, here behind an ASCII zero: digits outside ASCII
        // have their numeric value too, even when mixed with ASCII ones.
        QTest::newRow("numerically equal, other digits") << QString::fromUtf8("٧") << QString::fromUtf8("0٧") << true;
        // U+3000 is the ideographic space, which must be skipped before a number just like an
        // ASCII blank.
        QTest::newRow("numerically equal after other blanks") << QString::fromUtf8("\u3000٧") << QString::fromUtf8("0٧")
                                                              << true;
        // Cut at a fixed field length: 28 characters of a longer text, whatever they reduce to.
        QTest::newRow("28 characters") << longTitle.left(28) << longTitle << true;
        // Seven groups of three marks with six blanks make 27 characters, and left(26) drops the
        // last mark. No letters remain to compare, so the length decides, and 26 is too short.
        QTest::newRow("26 characters") << QStringLiteral("!!! !!! !!! !!! !!! !!! !!!").left(26)
                                       << QStringLiteral("!!! !!! !!! !!! !!! !!! !!! x") << false;
        // The same text uncut, with its 27 characters, is accepted as a prefix of the 29
        // characters beside it.
        QTest::newRow("27 punctuation characters") << QStringLiteral("!!! !!! !!! !!! !!! !!! !!!")
                                                   << QStringLiteral("!!! !!! !!! !!! !!! !!! !!! x") << true;
        // Eight groups and seven blanks make 31 characters, which is too long for a cut field.
        // Together with the rows above, this keeps the accepted lengths within 27 to 30.
        QTest::newRow("31 punctuation characters") << QStringLiteral("!!! !!! !!! !!! !!! !!! !!! !!!")
                                                   << QStringLiteral("!!! !!! !!! !!! !!! !!! !!! !!! x") << false;
        // The blank does not count: the own text has 21 characters but 20 letters, which is just
        // enough. The next row has 19 letters in 20 characters and fails.
        QTest::newRow("20 letters prefix") << "Abcdefghij Klmnopqrst" << "Abcdefghij Klmnopqrst Uvw" << true;
        QTest::newRow("19 letters prefix") << "Abcdefghij Klmnopqrs" << "Abcdefghij Klmnopqrst Uvw" << false;
        // Enough letters do not help when they differ: the first one already does, so this is no
        // prefix.
        QTest::newRow("20 letters, other words") << "Abcdefghij Klmnopqrst" << "Xbcdefghij Klmnopqrst Uvw" << false;
        // ASCII texts are compared in place; any other character takes the general comparison.
        QTest::newRow("non-ASCII case") << QString::fromUtf8("ÉTÉ") << QString::fromUtf8("été!") << true;
        // Case is overlooked but accents are not: e and é remain different letters.
        QTest::newRow("non-ASCII letter") << QStringLiteral("Cafe") << QString::fromUtf8("Café") << false;
        // This pair and the next repeat the limit of 20 letters with Á in front, so the general
        // comparison must count letters as the ASCII one does.
        QTest::newRow("non-ASCII 20 letters prefix") << QString::fromUtf8("Ábcdefghij Klmnopqrst")
                                                     << QString::fromUtf8("Ábcdefghij Klmnopqrst Uvw") << true;
        QTest::newRow("non-ASCII 19 letters prefix") << QString::fromUtf8("Ábcdefghij Klmnopqrs")
                                                     << QString::fromUtf8("Ábcdefghij Klmnopqrst Uvw") << false;
        // Texts long enough that a combination keeps what it learnt of them per item.
        const QString words = QStringLiteral("Winding road, ").repeated(8);
        // The repeated words make 112 characters, far above the cut lengths, so it is the long
        // common prefix that decides here.
        QTest::newRow("long ASCII prefix") << words << words + "end" << true;
        // Both texts have 113 characters and differ in the last one alone, so a comparison that
        // stopped early would wrongly accept them.
        QTest::newRow("long ASCII, other ending") << words + "x" << words + "y" << false;
        QTest::newRow("long non-ASCII case") << QString::fromUtf8("ÉTÉ ") + words
                                             << QString::fromUtf8("été ") + words + "!" << true;
        // The only character outside ASCII comes at the very end of the other text, so looking at
        // the beginning is not enough to choose the ASCII comparison.
        QTest::newRow("long, non-ASCII letter at the end") << words + "Cafe" << words + QString::fromUtf8("Café")
                                                           << false;
        // Both texts hold the same characters in the same number, so nothing but their order tells
        // them apart.
        QTest::newRow("long, non-ASCII letters in another order")
            << words + QString::fromUtf8("éa") << words + QString::fromUtf8("aé") << false;
    }

    void truncation()
    {
        QFETCH(QString, own);
        QFETCH(QString, other);
        QFETCH(bool, truncation);
        const TitleTagItem ownItem(own);
        const TitleTagItem otherItem(other);
        QCOMPARE(ownItem.isTruncationOf(&otherItem), truncation);
        // The same text in an item of another type is no truncation, whatever the row expects for
        // two titles.
        const AlbumTagItem otherType(other);
        QVERIFY(!ownItem.isTruncationOf(&otherType));
        // The same where a combination compares them, asked twice as it asks every pair.
        const IndexStringScope scope;
        // The second round must give the same answers as the first, when anything kept from the
        // first may be used again.
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(ownItem.isTruncationOf(&otherItem), truncation);
            QVERIFY(!ownItem.isTruncationOf(&otherType));
        }
    }

    // A value is accepted if it can be turned into text, and is then taken over unchanged, blanks
    // included. A point and an invalid QVariant have no text and are refused.
    void setValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << QVariant(QStringLiteral(" x ")) << true << " x ";
        QTest::newRow("integer") << QVariant(12) << true << "12";
        QTest::newRow("bool") << QVariant(true) << true << "true";
        QTest::newRow("bytes") << QVariant(QByteArray("ab")) << true << "ab";
        QTest::newRow("point") << QVariant(QPoint(1, 2)) << false << "old";
        QTest::newRow("invalid") << QVariant() << false << "old";
    }

    void setValue()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QFETCH(QString, text);
        // The item starts with a text of its own, so the refused rows can show that a failed
        // setValue() leaves it alone.
        GenreTagItem item(QStringLiteral("old"));
        QCOMPARE(item.setValue(value), accepted);
        QCOMPARE(item.text(), text);
        // The value comes back as text whatever type went in: the integer 12 is returned as the
        // string "12".
        QCOMPARE(item.value(), QVariant(text));
    }

    void textForEveryFormat()
    {
        const CommentTagItem comment(QStringLiteral("Nice"), QStringLiteral("note"), QLocale::German);
        // A null format, the data format and a date pattern all give the plain text. For the
        // comment, neither description nor language is added.
        for (const QString &format : {QString(), QString(TagItem::dataFormat), QStringLiteral("yyyy")}) {
            QCOMPARE(TitleTagItem(QStringLiteral("T")).toString(format), QStringLiteral("T"));
            QCOMPARE(comment.toString(format), QStringLiteral("Nice"));
        }
    }

    void cloneIsIndependent()
    {
        TitleTagItem item(QStringLiteral("One"));
        std::unique_ptr<TagItem> copy = cloneOf(item);
        QVERIFY(dynamic_cast<TitleTagItem *>(copy.get()));
        QCOMPARE(copy->parent(), nullptr);
        QCOMPARE(copy->toString(QString()), QStringLiteral("One"));
        // The original is changed after the copy was made, so shared text would show up in the
        // copy.
        item.setText(QStringLiteral("Two"));
        QCOMPARE(copy->toString(QString()), QStringLiteral("One"));
    }

    void describedTexts()
    {
        const CommentTagItem comment(QStringLiteral("Good"), QStringLiteral("review"), QLocale::English);
        const CommentTagItem otherLanguage(QStringLiteral("Good"), QStringLiteral("review"), QLocale::German);
        const CommentTagItem otherDescription(QStringLiteral("Good"), QStringLiteral("note"), QLocale::English);
        // The language counts: changing it alone is a change to save.
        QVERIFY(!comment.isEqual(&otherLanguage));
        // Asked from both sides, because equality has to be symmetric.
        QVERIFY(!otherLanguage.isEqual(&comment));
        // Text, description and language all match here, so the type alone makes the difference.
        QVERIFY(!LyricsTagItem(QStringLiteral("Good"), QStringLiteral("review"), QLocale::English).isEqual(&comment));
        QVERIFY(!comment.isEqual(&otherDescription));
        // Only the text decides emptiness: a description and a language without text are still an
        // empty comment.
        QVERIFY(CommentTagItem(QString(), QStringLiteral("review"), QLocale::English).isEmpty());

        std::unique_ptr<TagItem> copy = cloneOf(comment);
        // This pointer looks into the object that copy owns and is valid only as long as copy is.
        const auto *commentCopy = dynamic_cast<CommentTagItem *>(copy.get());
        QVERIFY(commentCopy);
        QCOMPARE(commentCopy->text(), QStringLiteral("Good"));
        QCOMPARE(commentCopy->description(), QStringLiteral("review"));
        QCOMPARE(commentCopy->language(), QLocale::English);

        const LyricsTagItem lyrics(QStringLiteral("La la"), QStringLiteral("v1"), QLocale::French);
        std::unique_ptr<TagItem> lyricsCopy = cloneOf(lyrics);
        QCOMPARE(dynamic_cast<LyricsTagItem *>(lyricsCopy.get())->language(), QLocale::French);
        QVERIFY(lyricsCopy->isEqual(&lyrics));

        const UserDefinedTextTagItem text(QStringLiteral("value"), QStringLiteral("NAME"));
        // The case of a description counts in equality, as it does for truncation in the rows
        // further down.
        QVERIFY(!text.isEqual(std::unique_ptr<TagItem>(new UserDefinedTextTagItem(QStringLiteral("value"),
                                                                                   QStringLiteral("name")))
                                  .get()));
        std::unique_ptr<TagItem> textCopy = cloneOf(text);
        QCOMPARE(dynamic_cast<UserDefinedTextTagItem *>(textCopy.get())->description(), QStringLiteral("NAME"));
        const UserDefinedLinkTagItem link(QStringLiteral("https://example.org"), QStringLiteral("home"));
        QVERIFY(cloneOf(link)->isEqual(&link));
        QVERIFY(!link.isEqual(&text));
    }

    // Two fields that differ by description are two fields, even when one text begins the other.
    void describedTruncationNeedsTheSameDescription_data()
    {
        QTest::addColumn<QString>("ownDescription");
        QTest::addColumn<QString>("otherDescription");
        QTest::addColumn<bool>("truncation");
        QTest::newRow("same description") << "note" << "note" << true;
        QTest::newRow("other description") << "note" << "review" << false;
        QTest::newRow("case of description") << "note" << "Note" << false;
    }

    void describedTruncationNeedsTheSameDescription()
    {
        QFETCH(QString, ownDescription);
        QFETCH(QString, otherDescription);
        QFETCH(bool, truncation);
        const QString longText = QStringLiteral("A very long comment about this recording");
        // The 28 characters "A very long comment about th" hold 23 letters, so the text qualifies
        // in each row and the description alone decides the result.
        const QString cut = longText.left(28);
        // The languages differ on purpose: unlike isEqual(), isTruncationOf() does not look at the
        // language, and the row with the same description still expects true.
        QCOMPARE(CommentTagItem(cut, ownDescription, QLocale::English)
                     .isTruncationOf(std::unique_ptr<TagItem>(
                                         new CommentTagItem(longText, otherDescription, QLocale::German))
                                         .get()),
                 truncation);
        QCOMPARE(LyricsTagItem(cut, ownDescription, QLocale::English)
                     .isTruncationOf(std::unique_ptr<TagItem>(
                                         new LyricsTagItem(longText, otherDescription, QLocale::English))
                                         .get()),
                 truncation);
        QCOMPARE(UserDefinedTextTagItem(cut, ownDescription)
                     .isTruncationOf(
                         std::unique_ptr<TagItem>(new UserDefinedTextTagItem(longText, otherDescription)).get()),
                 truncation);
        QCOMPARE(UserDefinedLinkTagItem(cut, ownDescription)
                     .isTruncationOf(
                         std::unique_ptr<TagItem>(new UserDefinedLinkTagItem(longText, otherDescription)).get()),
                 truncation);
        // The arguments come in the other order here, key first and text second. The key takes the
        // part of the description, so its case counts as well.
        QCOMPARE(UnknownId3v2StringTagItem(ownDescription, cut)
                     .isTruncationOf(
                         std::unique_ptr<TagItem>(new UnknownId3v2StringTagItem(otherDescription, longText)).get()),
                 truncation);
    }

    // The item's text is the three-letter ISO 639-2/T code. English has the same code in both
    // variants, so German is needed to tell them apart: "deu" in 639-2/T and "ger" in 639-2/B.
    void languageItem()
    {
        const LanguageTagItem english(QLocale::English);
        QCOMPARE(english.text(), QStringLiteral("eng"));
        QCOMPARE(english.language(), QLocale::English);
        QCOMPARE(english.toString(QString()), QLocale::languageToString(QLocale::English));
        QCOMPARE(english.toString(LanguageTagItem::iso639Part1), QStringLiteral("en"));
        QCOMPARE(english.toString(LanguageTagItem::iso639Part2T), QStringLiteral("eng"));
        // Unlike the plain text items in textForEveryFormat(), a language item answers a format it
        // does not know with an empty string, and the data format is one of those.
        QCOMPARE(english.toString(TagItem::dataFormat), QString());
        // Format names are matched with their case, so this lower-case spelling is unknown.
        QCOMPARE(english.toString(QStringLiteral("iso639part1")), QString());
        const LanguageTagItem german(QLocale::German);
        QCOMPARE(german.toString(LanguageTagItem::iso639Part2B), QStringLiteral("ger"));
        QCOMPARE(german.toString(LanguageTagItem::iso639Part2T), QStringLiteral("deu"));
        QCOMPARE(german.toString(LanguageTagItem::iso639Part3), QStringLiteral("deu"));
        QCOMPARE(german.text(), QStringLiteral("deu"));
        // AnyLanguage stands for no language: it gives no code and an empty item, like the default
        // constructor.
        QVERIFY(LanguageTagItem(QLocale::AnyLanguage).text().isEmpty());
        QVERIFY(LanguageTagItem(QLocale::AnyLanguage).isEmpty());
        QVERIFY(LanguageTagItem().isEmpty());
        QVERIFY(!english.isEqual(&german));
        QVERIFY(english.isEqual(std::unique_ptr<TagItem>(new LanguageTagItem(QLocale::English)).get()));
    }

    // A new value changes the code and the enumeration value together, and a clone keeps both.
    void localeSetValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        // Codes from different lists lead to the same language, and the text kept is the 639-2/T
        // code, not the code that was passed in: "fre" becomes "fra".
        QTest::newRow("ISO 639-2/T") << QVariant(QStringLiteral("fra")) << true << int(QLocale::French) << "fra";
        QTest::newRow("ISO 639-2/B") << QVariant(QStringLiteral("fre")) << true << int(QLocale::French) << "fra";
        // Blanks around the code and its case are overlooked.
        QTest::newRow("ISO 639-1 upper case") << QVariant(QStringLiteral(" FR ")) << true << int(QLocale::French)
                                              << "fra";
        QTest::newRow("enumeration value") << QVariant::fromValue(QLocale::French) << true << int(QLocale::French)
                                           << "fra";
        // Empty text is a valid value that resets the language, whereas an unknown code is refused
        // and leaves English in place.
        QTest::newRow("empty text clears") << QVariant(QString()) << true << int(QLocale::AnyLanguage) << "";
        QTest::newRow("unknown code") << QVariant(QStringLiteral("xyz")) << false << int(QLocale::English) << "eng";
        QTest::newRow("no text") << QVariant(QPoint(1, 1)) << false << int(QLocale::English) << "eng";
    }

    void localeSetValue()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QFETCH(int, language);
        QFETCH(QString, text);
        // English appears in no accepted row, so finding it afterwards proves that a refused value
        // changed neither the language nor the text.
        LanguageTagItem item(QLocale::English);
        QCOMPARE(item.setValue(value), accepted);
        QCOMPARE(int(item.language()), language);
        QCOMPARE(item.text(), text);
        // The clone is made after the change, so it must carry the new value and not the one from
        // construction.
        std::unique_ptr<TagItem> copy = cloneOf(item);
        const auto *languageCopy = dynamic_cast<LanguageTagItem *>(copy.get());
        QCOMPARE(int(languageCopy->language()), language);
        QCOMPARE(languageCopy->text(), text);
        QVERIFY(copy->isEqual(&item));
    }

    void releaseCountryItem()
    {
        ReleaseCountryTagItem germany(QLocale::Germany);
        QCOMPARE(germany.text(), QStringLiteral("DE"));
        QCOMPARE(germany.toString(ReleaseCountryTagItem::iso3166Part1Alpha3), QStringLiteral("DEU"));
        QCOMPARE(germany.toString(ReleaseCountryTagItem::iso3166Part1Alpha2), QStringLiteral("DE"));
        QCOMPARE(germany.toString(QString()), QLocale::countryToString(QLocale::Germany));
        // A format meant for languages means nothing to a country item and gives an empty string.
        QCOMPARE(germany.toString(LanguageTagItem::iso639Part1), QString());
        // The three-letter code is accepted in lower case and stored as the two-letter "US". From
        // here on, the item named germany holds the United States.
        QVERIFY(germany.setValue(QStringLiteral("usa")));
        QCOMPARE(germany.country(), QLocale::UnitedStates);
        QCOMPARE(germany.text(), QStringLiteral("US"));
        QCOMPARE(dynamic_cast<ReleaseCountryTagItem *>(cloneOf(germany).get())->country(), QLocale::UnitedStates);
        // A name that is no known country is refused, and the country set before it stays.
        QVERIFY(!germany.setValue(QStringLiteral("Atlantis")));
        QCOMPARE(germany.text(), QStringLiteral("US"));
    }

    void scriptItem()
    {
        ScriptTagItem latin(QLocale::LatinScript);
        QCOMPARE(latin.text(), QStringLiteral("Latn"));
        QCOMPARE(latin.toString(ScriptTagItem::iso15924), QStringLiteral("Latn"));
        QCOMPARE(latin.toString(QString()), QLocale::scriptToString(QLocale::LatinScript));
        QCOMPARE(latin.toString(TagItem::dataFormat), QString());
        // The code is recognised in any of these spellings but stored in the standard one, with a
        // single capital: "CYRL" becomes "Cyrl".
        QVERIFY(latin.setValue(QStringLiteral("CYRL")));
        QCOMPARE(latin.script(), QLocale::CyrillicScript);
        QCOMPARE(latin.text(), QStringLiteral("Cyrl"));
        QVERIFY(ScriptTagItem().isEmpty());
    }

    void unknownStrings()
    {
        const UnknownLyrics3StringTagItem lyrics3(QStringLiteral("XYZ"), QStringLiteral("hello"));
        QCOMPARE(lyrics3.text(), QStringLiteral("hello"));
        QCOMPARE(lyrics3.key(), QStringLiteral("XYZ"));
        QCOMPARE(lyrics3.toString(QString()), QStringLiteral("hello"));
        QCOMPARE(lyrics3.dataType(), TagItemDataType::String);
        // The key is compared with its case, so "XYZ" and "xyz" are different fields even with the
        // same text.
        QVERIFY(!lyrics3.isEqual(
            std::unique_ptr<TagItem>(new UnknownLyrics3StringTagItem(QStringLiteral("xyz"), QStringLiteral("hello")))
                .get()));
        // Key and text are equal here, but fields from different tag formats are of different
        // types and so do not match.
        QVERIFY(!lyrics3.isEqual(
            std::unique_ptr<TagItem>(new UnknownRiffStringTagItem(QStringLiteral("XYZ"), QStringLiteral("hello")))
                .get()));
        QVERIFY(cloneOf(lyrics3)->isEqual(&lyrics3));

        const UnknownMp4StringTagItem mp4(QStringLiteral("----"), QStringLiteral("v"), QStringLiteral("com.x"),
                                          QStringLiteral("one"));
        const UnknownMp4StringTagItem otherName(QStringLiteral("----"), QStringLiteral("v"), QStringLiteral("com.x"),
                                                QStringLiteral("two"));
        // The two items differ only in their name, which equality leaves out.
        QVERIFY(mp4.isEqual(&otherName));
        std::unique_ptr<TagItem> mp4Copy = cloneOf(mp4);
        const auto *mp4Clone = dynamic_cast<UnknownMp4StringTagItem *>(mp4Copy.get());
        // These fields are read one by one because isEqual() would not notice a clone that had
        // lost its name.
        QCOMPARE(mp4Clone->mean(), QStringLiteral("com.x"));
        QCOMPARE(mp4Clone->name(), QStringLiteral("one"));
        QCOMPARE(mp4Clone->key(), QStringLiteral("----"));

        const UnknownAsfStringTagItem asf(QStringLiteral("WM/Foo"), QStringLiteral("bar"), 2, 3);
        std::unique_ptr<TagItem> asfCopy = cloneOf(asf);
        const auto *asfClone = dynamic_cast<UnknownAsfStringTagItem *>(asfCopy.get());
        // The same applies here: the language index and the stream number must survive cloning,
        // although the comparison below treats 2 and 3 as equal to 0 and 0.
        QCOMPARE(asfClone->languageIndex(), 2);
        QCOMPARE(asfClone->streamNumber(), 3);
        QCOMPARE(asfClone->text(), QStringLiteral("bar"));
        QVERIFY(asf.isEqual(std::unique_ptr<TagItem>(
                                new UnknownAsfStringTagItem(QStringLiteral("WM/Foo"), QStringLiteral("bar"), 0, 0))
                                .get()));

        UnknownId3v2StringTagItem id3(QStringLiteral("TXYZ"), QString());
        // A key without text is still an empty item.
        QVERIFY(id3.isEmpty());
        // Setting a value replaces the text and leaves the key as it was.
        QVERIFY(id3.setValue(QStringLiteral("new")));
        QCOMPARE(id3.text(), QStringLiteral("new"));
        QCOMPARE(id3.key(), QStringLiteral("TXYZ"));
    }
};

} // namespace StringTagItemsTests

QUAVERO_TEST_GUILESS_MAIN(StringTagItemsTests::TestStringTagItems)
#include "tst_stringtagitems.moc"
