// Word splitting, edit distance and the similarity limits of StringUtil, and the accents table.
#include "support/TestMain.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/MessageId.h"
#include "coreutil/StringUtil.h"

#include <QThread>

namespace TextComparisonTests {

// Runs StringUtil's accent table, word splitting, edit distance and similarity checks against rows
// of worked inputs. Qt Test calls a method ending in _data first and then runs the slot of the
// same base name once per row, with QFETCH reading the row's columns by name. The rows sit in
// close pairs on either side of a limit, so a changed limit fails a named row. The class has no
// fields, so no slot hands a result to another. The last slot repeats two of the calls from
// several threads at once.
class TestTextComparison : public QObject
{
    Q_OBJECT

private slots:
    void accentsFile()
    {
        QFile file(QStringLiteral(":/data/accents.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Looked for in the raw bytes because QString::fromUtf8 drops a leading byte order mark,
        // which would hide it from the checks on the decoded text.
        QVERIFY(!bytes.startsWith("\xef\xbb\xbf"));
        // A final line feed would make split() return an empty last line, which has one field and
        // not two.
        QVERIFY(!bytes.endsWith('\n'));
        // The file is opened without QIODevice::Text, so a carriage return would survive and end
        // up at the end of the second field.
        QVERIFY(!bytes.contains('\r'));
        const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("accented\tunaccented"));
        // A replacement is one or two plain ASCII letters, so folded text needs no second pass
        // through the table.
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z]{1,2}$"));
        for (int i = 1; i < lines.size(); ++i) {
            const QStringList fields = lines.at(i).split(QLatin1Char('\t'));
            QCOMPARE(fields.size(), 2);
            // size() counts UTF-16 units, so two covers a letter with a combining mark, such as a
            // followed by U+0331.
            QVERIFY(fields.at(0).size() == 1 || fields.at(0).size() == 2);
            QVERIFY2(plain.match(fields.at(1)).hasMatch(), qPrintable(lines.at(i)));
        }
    }

    void accentRows_data()
    {
        QTest::addColumn<QString>("accented");
        QTest::addColumn<QString>("plain");
        QTest::newRow("ae") << QStringLiteral("æ") << "ae";
        QTest::newRow("AE") << QStringLiteral("Æ") << "AE";
        QTest::newRow("oe") << QStringLiteral("œ") << "oe";
        QTest::newRow("o stroke") << QStringLiteral("ø") << "o";
        QTest::newRow("sharp s") << QStringLiteral("ß") << "ss";
        QTest::newRow("capital sharp s") << QStringLiteral("ẞ") << "SS";
        QTest::newRow("ij") << QStringLiteral("ĳ") << "ij";
        QTest::newRow("hv") << QStringLiteral("ƕ") << "hv";
        QTest::newRow("oo") << QStringLiteral("ꝏ") << "oo";
        QTest::newRow("U+1EA5") << QStringLiteral("\u1EA5") << "a";
        QTest::newRow("U+1EA4") << QStringLiteral("\u1EA4") << "A";
        QTest::newRow("U+022F") << QStringLiteral("\u022F") << "o";
        QTest::newRow("U+022E") << QStringLiteral("\u022E") << "O";
        // The key is the letter and its mark together, so the table has to hold the pair as one
        // entry.
        QTest::newRow("a macron below") << QStringLiteral("a\u0331") << "a";
        // Here the mark adds a letter of its own, whereas the macron below is simply dropped.
        QTest::newRow("a small e above") << QStringLiteral("a\u0364") << "ae";
        QTest::newRow("e acute") << QStringLiteral("é") << "e";
        QTest::newRow("l stroke") << QStringLiteral("ł") << "l";
    }

    void accentRows()
    {
        QFETCH(QString, accented);
        QFETCH(QString, plain);
        // value() gives an empty string for an absent key, and no row expects one, so a missing
        // entry fails here.
        QCOMPARE(StringUtil::readAccentTable(QStringLiteral(":/data/accents.csv")).value(accented), plain);
    }

    void unreadableAccents()
    {
        // Created before the call so that it exists when the failed open is logged.
        BufferedLogger logger;
        // Declared outside the try block so that it can still be checked after it.
        QHash<QString, QString> table;
        try {
            table = StringUtil::readAccentTable(QStringLiteral(":/data/missing.csv"));
        } catch (...) {
            QFAIL("an exception left readAccentTable");
        }
        QVERIFY(table.isEmpty());
        QVERIFY(logger.containsId(0xe4551ae1_msg)); // the failed open, logged when it was made
    }

    void tokenize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("processing");
        QTest::addColumn<QStringList>("words");
        // 63 sets the six lowest bits. "Don't" becomes "don" and not "dont": bit 8 cuts the ending
        // and prevails over bit 16, which would only remove the apostrophe.
        QTest::newRow("flags 63") << "Don't Stop Me-Now_Live" << 63 << QStringList{"don", "stop", "me", "now", "live"};
        // 21 is 16 + 4 + 1: bit 4 joins the initials, bit 16 closes up "l'amour" and bit 1 lowers
        // the case.
        QTest::newRow("initials and apostrophe") << "R.E.M. l'amour" << 21 << QStringList{"rem", "lamour"};
        QTest::newRow("only separators") << " -_/. ,;'! " << 63 << QStringList{};
        QTest::newRow("no flags keep case and accents") << QStringLiteral("Café") << 0 << QStringList{"Café"};
        // 3 is 2 + 1, so Æ unfolds to two letters and ø to one before the result appears in lower
        // case.
        QTest::newRow("accents") << QStringLiteral(" Ærøskøbing ") << 3 << QStringList{"aeroskobing"};
        // With neither apostrophe bit set, the apostrophe separates words like any other
        // punctuation, leaving "t" as a word.
        QTest::newRow("flags 32 and 128 change nothing") << "Don't stop" << 128 + 32 << QStringList{"Don", "t", "stop"};
        QTest::newRow("typographic apostrophe") << QStringLiteral("we\u2019re") << 8 << QStringList{"we"};
        QTest::newRow("full stops split") << "a.b.c" << 0 << QStringList{"a", "b", "c"};
        QTest::newRow("initials need single letters") << "ab.c" << 4 << QStringList{"ab", "c"};
        QTest::newRow("digits are no initials") << "1.2" << 4 << QStringList{"1", "2"};
        QTest::newRow("unicode letters are words") << QStringLiteral("Привет, мир") << 1 << QStringList{"привет", "мир"};
        // The mark must be folded along with the letter before it; bit 1 is not set, so the
        // capital B stays.
        QTest::newRow("letter and mark pair") << QStringLiteral("Ba\u0364r") << 2 << QStringList{"Baer"};
    }

    void tokenize()
    {
        QFETCH(QString, text);
        QFETCH(int, processing);
        QFETCH(QStringList, words);
        // Compares the whole list, so the order and number of words count as well as their text.
        QCOMPARE(StringUtil::tokenize(text, StringUtil::TokenProcessing(processing)), words);
    }

    void editDistance_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("distance");
        QTest::newRow("equal") << "abc" << "abc" << 0;
        QTest::newRow("swap") << "ab" << "ba" << 1;
        QTest::newRow("empty") << "" << QStringLiteral("äx") << 2;
        QTest::newRow("empty second") << "abc" << "" << 3;
        // Distance is counted in code points: removing the emoji is one edit, where counting
        // UTF-16 units would give 2.
        QTest::newRow("surrogate pair") << QStringLiteral("a\U0001F600b") << "ab" << 1;
        QTest::newRow("two surrogate pairs") << QStringLiteral("\U0001F600") << QStringLiteral("\U0001F601") << 1;
        // Two replacements, k to s and e to i, and one added g.
        QTest::newRow("kitten") << "kitten" << "sitting" << 3;
        // Swapping to "ac" and then inserting b between the two would take 2 edits, but a swapped
        // pair may not be edited again. Deleting c and adding b and c takes 3.
        QTest::newRow("no double swap") << "ca" << "abc" << 3; // optimal string alignment, not Damerau
        QTest::newRow("insert") << "autum" << "autumn" << 1;
    }

    void editDistance()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, distance);
        QCOMPARE(StringUtil::editDistance(a, b), distance);
        // Swapping the arguments turns insertions into deletions, which must cost the same.
        QCOMPARE(StringUtil::editDistance(b, a), distance);
    }

    void isSimilarIndexString_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("similar");
        const QString fifteen = QStringLiteral("abcdefghijklmno");
        // One differing letter is too much for so short a text; the next row shows that equal
        // texts pass at any such length.
        QTest::newRow("below 4 code points") << "abc" << "abd" << false;
        QTest::newRow("equal short") << "ab" << "ab" << true;
        QTest::newRow("autumn") << "autumn" << "autum" << true;
        // Positions 1, 6 and 11 differ. The next row also changes the last letter, and that fourth
        // edit exceeds the limit for 15 code points.
        QTest::newRow("15, 3 differ") << fifteen << "xbcdexghijxlmno" << true;
        QTest::newRow("15, 4 differ") << fifteen << "xbcdexghijxlmnx" << false;
        // The three added letters alone cost 3 edits, one more than the 2 that the next row allows
        // for 8 code points.
        QTest::newRow("length difference") << "abcdefgh" << "abcdefghijk" << false;
        QTest::newRow("8, 2 differ") << "abcdefgh" << "abxdefgx" << true;
        QTest::newRow("8, 3 differ") << "abcdefgh" << "xbxdefgx" << false;
    }

    void isSimilarIndexString()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, similar);
        QCOMPARE(StringUtil::isSimilarIndexString(a, b), similar);
        QCOMPARE(StringUtil::isSimilarIndexString(b, a), similar);
    }

    void isSimilar()
    {
        QVERIFY(StringUtil::isSimilar(QStringLiteral("Don't Stop Me Now"), QStringLiteral("don't stop me now!")));
        // Accents are folded before comparing, which leaves the u of "Harbour" as the only edit.
        QVERIFY(StringUtil::isSimilar(QStringLiteral("Ærøskøbing Harbour"), QStringLiteral("Aeroskobing Harbor")));
        QVERIFY(!StringUtil::isSimilar(QStringLiteral("abc"), QStringLiteral("abd")));
    }

    void isTruncationOf_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("truncation");
        // Case, spaces and punctuation do not count: "symphonyno9ind", 14 code points, begins the
        // longer text's index string.
        QTest::newRow("symphony") << "Symphony No 9 In D" << "Symphony No. 9 in D minor, Op. 125" << true;
        // Equal index strings pass although 6 code points are fewer than the 12 a real truncation
        // needs.
        QTest::newRow("same index string, short") << "Abc-Def!" << "abcdef" << true;
        QTest::newRow("11 code points") << "Abcdefghijk" << "Abcdefghijk lmnop" << false;
        QTest::newRow("12 code points") << "Abcdefghijkl" << "Abcdefghijkl mnop" << true;
        QTest::newRow("longer than b") << "Abcdefghijklm" << "Abcdefghijkl" << false;
        // 12 + 25 is 37, one more than 3 times 12; the next row has exactly 36 and passes.
        QTest::newRow("more than 3 times") << "Abcdefghijkl" << QStringLiteral("Abcdefghijkl") + QString(25, 'x') << false;
        QTest::newRow("3 times") << "Abcdefghijkl" << QStringLiteral("Abcdefghijkl") + QString(24, 'x') << true;
        // At 17 code points the ratio may reach 4, so 68 is the longest accepted text and 69 is
        // refused.
        QTest::newRow("17, more than 4 times") << QString(17, 'a') << QString(69, 'a') << false;
        QTest::newRow("17, 4 times") << QString(17, 'a') << QString(68, 'a') << true;
        QTest::newRow("25, no ratio limit") << QString(25, 'a') << QString(500, 'a') << true;
        QTest::newRow("start differs") << "Sonata No 8 In F Major" << "Symphony No. 9 in D minor, Op. 125" << false;
    }

    void isTruncationOf()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, truncation);
        // Tested in one direction only, because a is the shortened text and b the full one.
        QCOMPARE(StringUtil::isTruncationOf(a, b), truncation);
    }

    void concurrentUse()
    {
        QList<QThread *> threads;
        // The workers only count failures, since a QVERIFY inside the lambda would merely return
        // from the lambda. The counter is captured by reference and has to outlive the threads.
        QAtomicInt failures;
        for (int t = 0; t < 8; ++t) {
            threads.append(QThread::create([&failures] {
                for (int i = 0; i < 500; ++i) {
                    if (StringUtil::tokenize(QStringLiteral(" Ærøskøbing "), StringUtil::TokenProcessing(3))
                        != QStringList{QStringLiteral("aeroskobing")})
                        failures.ref();
                    if (!StringUtil::isTruncationOf(QStringLiteral("Symphony No 9 In D"),
                                                    QStringLiteral("Symphony No. 9 in D minor, Op. 125")))
                        failures.ref();
                }
            }));
            threads.last()->start();
        }
        for (QThread *thread : qAsConst(threads)) {
            QVERIFY(thread->wait(60000));
            // QThread::create leaves ownership with the caller, and a thread may be deleted only
            // once it has finished, hence the wait first.
            delete thread;
        }
        // A relaxed load is enough because every thread has been waited for by now.
        QCOMPARE(failures.loadRelaxed(), 0);
    }
};

} // namespace TextComparisonTests

QUAVERO_TEST_GUILESS_MAIN(TextComparisonTests::TestTextComparison)
#include "tst_textcomparison.moc"
