// The text tests and conversions of StringUtil, qHash of string lists, and the user patterns of
// RegexUtil.
#include "support/TestMain.h"

#include "coreutil/RegexUtil.h"
#include "coreutil/StringUtil.h"

// Checks the text helpers of StringUtil, the hash of a QStringList and the patterns and options
// RegexUtil builds, by comparing their results with fixed expectations. Qt Test pairs a slot with
// the slot of the same name ending in _data: the latter fills a table of named rows, and the
// former runs once per row, fetching the columns by name and type. Slots without such a table loop
// or compare directly. The pattern syntax travels through these tables as a QVariant, which is why
// the enum has to be declared a metatype before the class uses it.
Q_DECLARE_METATYPE(RegexUtil::PatternSyntax)

namespace StringUtilTests {

// The units StringUtil::forEachIndexUnit hands out, as one text.
QString indexUnits(const QString &text)
{
    QString units;
    // A character beyond U+FFFF arrives as two calls, one for each surrogate, so appending unit by
    // unit puts the pair together again.
    StringUtil::forEachIndexUnit(text, [&units](ushort unit) { units.append(QChar(unit)); });
    return units;
}

// Qt Test finds the tests through the meta-object, so a new one must be a private slot. The
// strings given to addColumn must match the variable names in QFETCH, and the column types must
// match too.
class TestStringUtil : public QObject
{
    Q_OBJECT

private slots:
    // The count is of marks found, not of distinct numbers: "%1 %1" gives 2. A mark is a percent
    // sign, an optional L and a decimal digit.
    void argCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("localised mark and percent sign") << "%1 of %L2, 100%" << 2;
        // The first percent sign is followed by another one and is no mark, but the second must
        // still be looked at with its digit.
        QTest::newRow("double percent") << "%%1" << 1;
        QTest::newRow("repeated mark") << "%1 %1" << 2;
        QTest::newRow("L without digit") << "%L %Lx" << 0;
        QTest::newRow("percent at the end") << "50%" << 0;
        // U+0661 is a decimal digit to Unicode, so digits outside ASCII make marks as well.
        QTest::newRow("Arabic-Indic digit") << QString::fromUtf8("%\xD9\xA1") << 1;
        QTest::newRow("fullwidth digit") << QString::fromUtf8("%L\xEF\xBC\x92") << 1;
        // U+00B9 has a digit value but is not in the decimal digit category, which is what counts
        // here.
        QTest::newRow("superscript is no digit") << QString::fromUtf8("%\xC2\xB9") << 0;
    }

    void argCount()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(StringUtil::argCount(text), count);
    }

    // Numeric means at least one decimal digit with nothing but white space around the digits.
    // Signs, decimal points and inner spaces make the answer false.
    void isNumeric_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("space") << " " << false;
        QTest::newRow("spaced") << " 42 " << true;
        QTest::newRow("inner space") << "4 2" << false;
        QTest::newRow("tab and line feed") << "\t7\n" << true;
        QTest::newRow("sign") << "-1" << false;
        QTest::newRow("decimal point") << "1.5" << false;
        QTest::newRow("no-break space and Devanagari digits") << QString::fromUtf8("\xC2\xA0\xE0\xA5\xA7\xE0\xA5\xA8")
                                                              << true;
        // These digits, U+1D7CE and U+1D7CF, take two code units each, so a test of single QChars
        // would see only surrogates and refuse them.
        QTest::newRow("astral digits") << QString::fromUtf8("\xF0\x9D\x9F\x8E\xF0\x9D\x9F\x8F") << true;
        // U+2160 is a letter number, not a decimal digit.
        QTest::newRow("roman numeral") << QString::fromUtf8("\xE2\x85\xA0") << false;
    }

    void isNumeric()
    {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QCOMPARE(StringUtil::isNumeric(text), numeric);
    }

    // Equality is that of the digit strings once outer white space and leading ASCII zeros are
    // gone. No number is computed.
    void isNumericallyEqual_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("leading zeros") << "007" << "7" << true;
        QTest::newRow("zeros only") << "0" << "00" << true;
        QTest::newRow("white space") << " 5" << "5 " << true;
        QTest::newRow("prefix") << "12" << "123" << false;
        QTest::newRow("longer first") << "123" << "12" << false;
        // Two texts without digits are not equal, even if they are identical. A zero still counts
        // as a digit, so "0" equals "00" but not "".
        QTest::newRow("both empty") << "" << "" << false;
        QTest::newRow("zero and empty") << "0" << "" << false;
        QTest::newRow("letters") << "a" << "a" << false;
        QTest::newRow("digits after white space") << "1 2" << "1 2" << false;
        QTest::newRow("trailing white space of both") << "5 " << "5\t " << true;
        QTest::newRow("trailing text") << "1 x" << "1" << false;
        QTest::newRow("Arabic-Indic by identity") << QString::fromUtf8("\xD9\xA1") << QString::fromUtf8("\xD9\xA1")
                                                  << true;
        // Digits are compared as characters and not by value: U+0661 equals itself but not "1".
        QTest::newRow("Arabic-Indic against ASCII") << QString::fromUtf8("\xD9\xA1") << "1" << false;
        // Only the ASCII zero is skipped in front. U+0660 stays, so a text of two digits meets one
        // of a single digit.
        QTest::newRow("Arabic-Indic zero not skipped") << QString::fromUtf8("\xD9\xA0\xD9\xA1")
                                                       << QString::fromUtf8("\xD9\xA1") << false;
    }

    void isNumericallyEqual()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        QCOMPARE(StringUtil::isNumericallyEqual(a, b), equal);
        // The relation has to be symmetric, so each row is asked both ways. This also covers a
        // shorter text in either place.
        QCOMPARE(StringUtil::isNumericallyEqual(b, a), equal);
    }

    // Only the start of the text decides, after leading spaces and without regard to case. What
    // follows the prefix is not checked, as "ftp:x" shows.
    void isUrl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("url");
        QTest::newRow("spaces and upper case") << "   HTTP://example.org" << true;
        QTest::newRow("https") << "https://example.org" << true;
        QTest::newRow("www") << "Www.example.org" << true;
        QTest::newRow("ftp") << "ftp:x" << true;
        QTest::newRow("ftps") << "FTPS:x" << true;
        QTest::newRow("file") << "file:///tmp" << false;
        QTest::newRow("inside") << "see http://x" << false;
        QTest::newRow("empty") << "" << false;
    }

    void isUrl()
    {
        QFETCH(QString, text);
        QFETCH(bool, url);
        QCOMPARE(StringUtil::isUrl(text), url);
    }

    // The index form keeps letters and numbers in lower case and drops the rest, so "AC/DC" and
    // "acdc" come out alike. A text of punctuation alone gives an empty index.
    void indexString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("index");
        QTest::newRow("band name") << QString::fromUtf8("AC/DC \xE2\x80\x93 Live!") << "acdclive";
        QTest::newRow("punctuation only") << "-- !? ..." << "";
        QTest::newRow("ASCII field name") << "MusicBrainz_Album-Id 2" << "musicbrainzalbumid2";
        // In code order the digits come first, then A to Z, then a to z. Lower-casing the capitals
        // therefore puts the alphabet into the expected text twice.
        QString everyAscii;
        for (ushort u = 0; u < 128; ++u)
            everyAscii.append(QChar(u));
        QTest::newRow("every ASCII character")
            << everyAscii << "0123456789abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz";
        QTest::newRow("empty") << "" << "";
        // The combining accent U+0301 is dropped, while the precomposed U+00DC is a letter and
        // becomes U+00FC. The literals are split before "ber" because b and e are hex digits and
        // would be taken into the escape.
        QTest::newRow("marks dropped, letters kept") << QString::fromUtf8("Cafe\xCC\x81 \xC3\x9C" "ber")
                                                     << QString::fromUtf8("cafe\xC3\xBC" "ber");
        QTest::newRow("numbers of every kind")
            << QString::fromUtf8("\xE2\x85\xA0 \xC2\xBD 9") << QString::fromUtf8("\xE2\x85\xB0\xC2\xBD" "9");
        QTest::newRow("astral letter")
            << QString::fromUtf8("\xF0\x90\x90\x80!") << QString::fromUtf8("\xF0\x90\x90\xA8");
        // U+0130 lower-cases to an i and the combining dot U+0307. That dot stays although marks
        // in the input are dropped, so the choice falls on the characters before lower-casing and
        // not after it.
        QTest::newRow("capital I with dot above") << QString::fromUtf8("\xC4\xB0stanbul")
                                                  << QString::fromUtf8("i\xCC\x87stanbul");
        // The low surrogate stands before the high one here, so the two form no pair, and halves
        // without a partner are dropped.
        QTest::newRow("lone surrogates") << QString(QChar(0xD801)) + "a" + QChar(0xDC00) + QChar(0xD801)
                                         << "a";
    }

    void indexString()
    {
        QFETCH(QString, text);
        QFETCH(QString, index);
        // Asked again, the thread's remembered answer comes back.
        QCOMPARE(StringUtil::indexString(text), index);
        QCOMPARE(StringUtil::indexString(text), index);
        // The unit-by-unit path must agree with the string path, so a change to one of them needs
        // the same change in the other.
        QCOMPARE(indexUnits(text), index);
    }

    // The units handed out one by one are the index string's, for every letter and number there is
    // (each alone and after a capital, which a text lower-cases whole).
    void indexUnitsOfEveryCharacter()
    {
        // The loop covers code points, not code units. Surrogates are neither letters nor numbers
        // and are passed over by the test below.
        for (uint c = 0; c <= 0x10ffff; ++c) {
            if (!QChar::isLetterOrNumber(c))
                continue;
            const QString text = QStringLiteral("A") + QString::fromUcs4(&c, 1);
            // A plain comparison with QFAIL lets the message name the code point, padded to at
            // least four hex digits. QFAIL leaves the slot, so the first mismatch ends the loop.
            if (indexUnits(text) != StringUtil::indexString(text))
                QFAIL(qPrintable(QStringLiteral("U+%1").arg(c, 4, 16, QLatin1Char('0'))));
        }
    }

    // More texts than the thread remembers, so that they displace each other, each asked twice.
    void indexStringOfManyTexts()
    {
        // The rounds form the outer loop, so 999 other texts come between the two requests for the
        // same one. A wrongly kept entry would show as another number, such as field7 for Field-8.
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < 1000; ++i)
                QCOMPARE(StringUtil::indexString(QStringLiteral("Field-%1").arg(i)), QStringLiteral("field%1").arg(i));
    }

    // Every apostrophe-like mark that stands alone is written straight; a combining mark is an
    // accent of its letter and stays, and so do marks that only look alike (quotation marks).
    void withStraightApostrophes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("straight");
        QTest::newRow("typographic") << QStringLiteral("C\u00f4te d\u2019Ivoire") << QStringLiteral("C\u00f4te d'Ivoire");
        QTest::newRow("straight stays") << "rock 'n' roll" << "rock 'n' roll";
        // Thirteen different marks go in and thirteen straight apostrophes come out.
        QTest::newRow("every spacing kind")
            << QStringLiteral("`\u00b4\u02b9\u02bb\u02bc\u02bd\u02ca\u02cb\u2018\u2019\u201b\u2032\u2035")
            << QStringLiteral("'''''''''''''");
        QTest::newRow("combining accents stay") << QStringLiteral("Cafe\u0301 a\u0300") << QStringLiteral("Cafe\u0301 a\u0300");
        QTest::newRow("quotation marks stay") << QStringLiteral("\u201cx\u201d \u201a") << QStringLiteral("\u201cx\u201d \u201a");
        QTest::newRow("surrogate pair stays") << QString::fromUtf8("\U0001F600'") << QString::fromUtf8("\U0001F600'");
        QTest::newRow("empty") << "" << "";
    }

    void withStraightApostrophes()
    {
        QFETCH(QString, text);
        QFETCH(QString, straight);
        const QString result = StringUtil::withStraightApostrophes(text);
        QCOMPARE(result, straight);
        // Replacement is one unit for one unit, so a position found in the result is valid in the
        // original text too.
        QCOMPARE(result.size(), text.size());
    }

    // The first word is written small and later words get a capital, as in "helloWorld".
    // Characters other than ASCII letters, digits and the underscore are left out and start a new
    // word.
    void identifierString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("identifier");
        QTest::newRow("two words") << "Hello World" << "helloWorld";
        QTest::newRow("dash") << "ALBUM-ARTIST" << "albumArtist";
        // The space already ends an empty first word, so "hello" counts as a later word and gets
        // its capital.
        QTest::newRow("leading space") << " hello" << "Hello";
        QTest::newRow("underscore and digits") << "track_2 of 10" << "track_2Of10";
        // The U+00FC splits the word: "gr", "n" and "blau" become gr, N and Blau.
        QTest::newRow("non-ASCII letters dropped") << QString::fromUtf8("gr\xC3\xBCn blau") << "grNBlau";
        QTest::newRow("empty") << "" << "";
    }

    void identifierString()
    {
        QFETCH(QString, text);
        QFETCH(QString, identifier);
        QCOMPARE(StringUtil::identifierString(text), identifier);
    }

    // Of several strings with the same count the smallest wins, whatever their order in the list.
    void frequentString_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("frequent");
        QTest::addColumn<int>("count");
        QTest::newRow("tie goes to the smallest") << QStringList{"b", "a", "b", "a"} << "a" << 2;
        QTest::newRow("most frequent") << QStringList{"x", "y", "y", "a"} << "y" << 2;
        // The order is by code unit, and B (0x42) comes before a (0x61).
        QTest::newRow("case-sensitive order") << QStringList{"a", "B"} << "B" << 1;
        QTest::newRow("empty list") << QStringList() << "" << 0;
        // The string returned is empty here and for the empty list alike. Only the count, 2
        // against 0, tells the cases apart.
        QTest::newRow("empty strings count") << QStringList{"", "", "z"} << "" << 2;
    }

    void frequentString()
    {
        QFETCH(QStringList, list);
        QFETCH(QString, frequent);
        QFETCH(int, count);
        // No row expects -1, so a call that failed to write the count would be noticed, also for
        // the empty list where it must write 0.
        int found = -1;
        QCOMPARE(StringUtil::frequentString(list, &found), frequent);
        QCOMPARE(found, count);
        QCOMPARE(StringUtil::frequentString(list), frequent);
        QCOMPARE(StringUtil::frequentStringCount(list), count);
    }

    // Marks are looked for by number, starting at %1, and become parts of their own in text order.
    // The text between them is trimmed, and empty pieces are left out.
    void splitByPlaceMarks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("two marks") << "Remove %1 characters from %2"
                                   << QStringList{"Remove", "%1", "characters from", "%2"};
        QTest::newRow("reversed marks") << "%2 before %1" << QStringList{"%2", "before", "%1"};
        // The search ends at the first missing number. Without a %2, the %3 remains ordinary text.
        QTest::newRow("gap stops") << "%1 and %3" << QStringList{"%1", "and %3"};
        QTest::newRow("first occurrence only") << "%1-%1" << QStringList{"%1", "-%1"};
        QTest::newRow("no marks") << "  plain  " << QStringList{"plain"};
        QTest::newRow("empty") << "" << QStringList();
        // %1 is also the beginning of %10, so the last mark must come out whole and not as "%1"
        // and "0".
        QTest::newRow("ten marks") << "%1%2%3%4%5%6%7%8%9%10"
                                   << QStringList{"%1", "%2", "%3", "%4", "%5", "%6", "%7", "%8", "%9", "%10"};
    }

    void splitByPlaceMarks()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, parts);
        QCOMPARE(StringUtil::splitByPlaceMarks(text), parts);
    }

    // The hash reads a limited part of its input, and these checks pin down where it stops.
    // Changing the limits or the way of combining breaks them.
    void hashOfStringList()
    {
        QStringList a;
        for (int k = 0; k < 120; ++k)
            a.append(QString::number(k));
        QStringList b = a;
        b[110] = QStringLiteral("different");
        QCOMPARE(qHash(a), qHash(b)); // differs only after the hundredth element
        QStringList c = a;
        c[3] = QString(100, QLatin1Char('x')) + QStringLiteral("tail");
        QStringList d = a;
        d[3] = QString(100, QLatin1Char('x')) + QStringLiteral("other");
        QCOMPARE(qHash(c), qHash(d)); // differs only after the hundredth code unit
        QCOMPARE(qHash(QStringList()), 0u);
        // For one element the hash is the list size XOR the element's hash with seed 0.
        QCOMPARE(qHash(QStringList{QStringLiteral("x")}), 1u ^ qHash(QStringLiteral("x"), 0));
        // The lists differ only in element 119, which lies past the limit, so the difference has
        // to come from the sizes 120 and 119.
        QVERIFY(qHash(a) != qHash(a.mid(0, 119)));
        // A hash key like any other.
        QHash<QStringList, int> table;
        // The hashes of a and b were equal above, so it takes the comparison of the lists
        // themselves to keep the two entries apart.
        table.insert(a, 1);
        table.insert(b, 2);
        QCOMPARE(table.value(a), 1);
        QCOMPARE(table.value(b), 2);
    }

    // Regular expressions pass through unchanged, fixed strings are escaped, and wildcards are
    // translated. Anchoring is no part of this step.
    void patternForSyntax_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<RegexUtil::PatternSyntax>("syntax");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("regular expression") << "a.*b" << RegexUtil::RegularExpression << "a.*b";
        QTest::newRow("multi-line") << "^a$" << RegexUtil::RegularExpressionMultiline << "^a$";
        QTest::newRow("fixed") << "a.b*" << RegexUtil::FixedString << "a\\.b\\*";
        QTest::newRow("wildcard") << "a*b?.txt" << RegexUtil::Wildcard << "a.*b.\\.txt";
        QTest::newRow("wildcard escapes") << "\\$()+.^{|}" << RegexUtil::Wildcard
                                          << "\\\\\\$\\(\\)\\+\\.\\^\\{\\|\\}";
        QTest::newRow("wildcard negated set") << "[!a-c]x" << RegexUtil::Wildcard << "[^a-c]x";
        // A closing bracket right at the start of a set, or right after its negation, is a member
        // and does not end the set.
        QTest::newRow("wildcard bracket member") << "[]a]" << RegexUtil::Wildcard << "[]a]";
        QTest::newRow("wildcard negated bracket member") << "[!]a]*" << RegexUtil::Wildcard << "[^]a].*";
        QTest::newRow("wildcard backslash in a set") << "[\\a]" << RegexUtil::Wildcard << "[\\\\a]";
        QTest::newRow("wildcard set keeps its characters") << "[*?]" << RegexUtil::Wildcard << "[*?]";
        // A set that is never closed is passed on as it is, which yields an invalid expression.
        // createRegexOptions relies on this.
        QTest::newRow("wildcard open set") << "a[bc" << RegexUtil::Wildcard << "a[bc";
        // Qt's own conversion supplies the expected text. It wraps the pattern in \A(?: and )\z,
        // so five characters are cut in front and three at the end.
        QTest::newRow("unanchored wildcard") << "a*b" << RegexUtil::WildcardUnanchored
            << QRegularExpression::wildcardToRegularExpression("a*b").mid(5).chopped(3);
    }

    void patternForSyntax()
    {
        QFETCH(QString, text);
        QFETCH(RegexUtil::PatternSyntax, syntax);
        QFETCH(QString, pattern);
        QCOMPARE(RegexUtil::patternForSyntax(text, syntax), pattern);
    }

    void createRegex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<RegexUtil::PatternSyntax>("syntax");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("matches");
        QTest::newRow("wildcard, any case") << "a*b?.txt" << false << RegexUtil::Wildcard << true << "AXXBZ.TXT"
                                            << true;
        // The question mark must take one character. After the b that is the dot, and then none is
        // left for the dot of ".txt".
        QTest::newRow("wildcard, exact") << "a*b?.txt" << false << RegexUtil::Wildcard << true << "xab.txt"
                                         << false;
        QTest::newRow("wildcard, not exact") << "a*b?.txt" << false << RegexUtil::Wildcard << false
                                             << "xaYbZ.txt!" << true;
        QTest::newRow("wildcard, case") << "a*" << true << RegexUtil::Wildcard << true << "Abc" << false;
        QTest::newRow("negated set matches") << "[!a-c]x" << true << RegexUtil::Wildcard << true << "dx" << true;
        QTest::newRow("negated set refuses") << "[!a-c]x" << true << RegexUtil::Wildcard << true << "ax" << false;
        QTest::newRow("star crosses lines") << "a*b" << true << RegexUtil::Wildcard << true << "a\nb" << true;
        QTest::newRow("unanchored star") << "b*d" << true << RegexUtil::WildcardUnanchored << false << "abcde"
                                         << true;
        QTest::newRow("fixed string") << "1+1" << true << RegexUtil::FixedString << true << "1+1" << true;
        // Read as an expression, 1+1 would match "11", so this row fails if the plus sign is not
        // escaped.
        QTest::newRow("fixed string is literal") << "1+1" << true << RegexUtil::FixedString << false << "11"
                                                 << false;
        QTest::newRow("dot matches a line break") << "a.b" << true << RegexUtil::RegularExpression << true << "a\nb"
                                                  << true;
        QTest::newRow("multi-line anchors") << "^b$" << true << RegexUtil::RegularExpressionMultiline << false
                                            << "a\nb\nc" << true;
        // In this syntax the dot does not cross lines, unlike in the other regular expression
        // syntax two rows above.
        QTest::newRow("multi-line dot stops at a line break")
            << "a.b" << true << RegexUtil::RegularExpressionMultiline << false << "a\nb" << false;
        // Without Unicode properties \w covers ASCII only. As the match is exact, both accented
        // letters must be accepted.
        QTest::newRow("Unicode word characters") << "\\w+" << true << RegexUtil::RegularExpression << true
                                                 << QString::fromUtf8("\xC3\xA9t\xC3\xA9") << true;
        QTest::newRow("Unicode case folding") << QString::fromUtf8("\xC3\xA9") << false << RegexUtil::FixedString
                                              << true << QString::fromUtf8("\xC3\x89") << true;
    }

    void createRegex()
    {
        QFETCH(QString, text);
        QFETCH(bool, caseSensitive);
        QFETCH(RegexUtil::PatternSyntax, syntax);
        QFETCH(bool, exact);
        QFETCH(QString, subject);
        QFETCH(bool, matches);
        const QRegularExpression regex =
            RegexUtil::createRegex(text, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive, syntax, exact);
        QVERIFY2(regex.isValid(), qPrintable(regex.errorString()));
        QCOMPARE(regex.match(subject).hasMatch(), matches);
    }

    void createRegexOptions()
    {
        using O = QRegularExpression;
        QCOMPARE(int(RegexUtil::createRegex("a", Qt::CaseSensitive, RegexUtil::Wildcard, false).patternOptions()),
                 int(O::UseUnicodePropertiesOption | O::DotMatchesEverythingOption));
        // 0x43 is made of Qt's flags for case insensitivity (0x1), a dot that matches everything
        // (0x2) and Unicode properties (0x40).
        QCOMPARE(
            int(RegexUtil::createRegex("a", Qt::CaseInsensitive, RegexUtil::FixedString, false).patternOptions()),
            0x43);
        // 0x44 is the multi-line flag (0x4) with Unicode properties (0x40). Ignoring case adds
        // 0x1, which gives the 0x45 below.
        QCOMPARE(int(RegexUtil::createRegex("a", Qt::CaseSensitive, RegexUtil::RegularExpressionMultiline, false)
                         .patternOptions()),
                 0x44);
        QCOMPARE(int(RegexUtil::createRegex("a", Qt::CaseInsensitive, RegexUtil::RegularExpressionMultiline, false)
                         .patternOptions()),
                 0x45);
        // The alternation shows why anchoring needs a group: in \Aa|b\z each anchor would bind to
        // one branch only, and "ab" would match.
        const QRegularExpression exact =
            RegexUtil::createRegex("a|b", Qt::CaseSensitive, RegexUtil::RegularExpression, true);
        QCOMPARE(exact.pattern(), QRegularExpression::anchoredPattern("a|b"));
        QVERIFY(!exact.match("ab").hasMatch());
        // An invalid pattern comes back all the same, for the caller to test.
        const QRegularExpression open = RegexUtil::createRegex("a[bc", Qt::CaseSensitive, RegexUtil::Wildcard, false);
        QVERIFY(!open.isValid());
        QCOMPARE(open.pattern(), QStringLiteral("a[bc"));
    }
};

} // namespace StringUtilTests

// The macro stands outside the namespace, so the class name is qualified. The moc output has to
// follow the class, since Q_OBJECT is used in a source file and not in a header.
QUAVERO_TEST_GUILESS_MAIN(StringUtilTests::TestStringUtil)
#include "tst_stringutil.moc"
