// The word lists of the identification and the text tests built on them.
#include "app/identification/IdStringHandler.h"
#include "app/identification/IdVersionSignalPhrase.h"
#include "app/identification/IdWord.h"
#include "app/main/QuaveroApp.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "coreutil/UnicodeChar.h"
#include "support/TestMain.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

namespace IdStringHandlerTests {

namespace {

using ListAccessor = const QSet<QString> &(*)();

// Gives a year as text, counted from the later of the current UTC year and the year of the build.
// With a clock in 2030, a build from 2024 and offset 1 it returns 2031; a clock set back to 1970
// would give 2025. The rows built on it therefore move along with the upper limit of toYear.
QString yearText(int offset)
{
    return QString::number(qMax(QDateTime::currentDateTimeUtc().date().year(), QuaveroApp::compileTimeYear) + offset);
}

} // namespace

} // namespace IdStringHandlerTests
// The macro has to stand at global scope, so the namespace is closed before it and opened again
// after it. It must also come before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(IdStringHandlerTests::ListAccessor)
namespace IdStringHandlerTests {

// The slots call static functions of IdStringHandler and keep no members, so none needs another to
// have run. Most come in pairs: the slot ending in _data fills a table, and the slot of the same
// name runs once for each row of it.
class TestIdStringHandler : public QObject
{
    Q_OBJECT

private slots:
    // Row counts of the lists as shipped (duplicates counted once) and a few spot rows.
    void wordLists_data()
    {
        // The column carries the accessor function, not the set, so a list is fetched only when
        // its row runs in wordLists.
        QTest::addColumn<ListAccessor>("list");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("spots");
        QTest::newRow("articles") << ListAccessor(&IdStringHandler::articles) << 25 << QStringList{"the", "l'", "dr.", "tha"};
        QTest::newRow("common") << ListAccessor(&IdStringHandler::commonWords) << 41 << QStringList{"a", "aka", "feat", "bonus"};
        QTest::newRow("track") << ListAccessor(&IdStringHandler::trackNumberWords) << 5 << QStringList{"track", "titel"};
        QTest::newRow("bridge") << ListAccessor(&IdStringHandler::numberBridgeWords) << 4 << QStringList{"no", "nummer"};
        QTest::newRow("disc") << ListAccessor(&IdStringHandler::discNumberWords) << 2 << QStringList{"cd", "disc"};
        QTest::newRow("separator") << ListAccessor(&IdStringHandler::numberSeparatorWords) << 3
                                   << QStringList{"/", "\\", "of"};
        QTest::newRow("single") << ListAccessor(&IdStringHandler::invalidSingleWords) << 3 << QStringList{"untitled"};
        QTest::newRow("artist") << ListAccessor(&IdStringHandler::invalidArtistWords) << 6
                                << QStringList{"interprets", QString::fromUtf8("künstler")};
        QTest::newRow("album") << ListAccessor(&IdStringHandler::invalidAlbumWords) << 11 << QStringList{"ep", "compilation"};
        QTest::newRow("title") << ListAccessor(&IdStringHandler::invalidTitleWords) << 6 << QStringList{"tracks", "name"};
        QTest::newRow("general") << ListAccessor(&IdStringHandler::invalidGeneralWords) << 6 << QStringList{"mp3", "www"};
        QTest::newRow("various") << ListAccessor(&IdStringHandler::invalidVariousArtistsWords) << 4 << QStringList{"va"};
        QTest::newRow("additional") << ListAccessor(&IdStringHandler::invalidAdditionalWords) << 9
                                    << QStringList{"unbekanntes", "unrecognised"};
    }

    void wordLists()
    {
        QFETCH(ListAccessor, list);
        QFETCH(int, count);
        QFETCH(QStringList, spots);
        QCOMPARE(list().size(), count);
        // An empty and a null QString compare equal, so this finds an empty entry of either kind,
        // such as one left by a line feed at the end of a list.
        QVERIFY(!list().contains(QString()));
        // QVERIFY2 prints the missing word. The row name alone would only tell which list it
        // belongs to.
        for (const QString &spot : spots)
            QVERIFY2(list().contains(spot), qPrintable(spot));
    }

    // Eight threads asking at once get the same sets, each built once.
    void concurrentLoading()
    {
        QList<QThread *> threads;
        // One place per thread, sized before the threads start. Each thread writes only its own
        // index, so no lock is needed, but the vectors must not be resized or copied while the
        // threads run, because operator[] would then move or detach the data.
        QVector<const QSet<QString> *> seen(8, nullptr);
        QVector<QList<IdVersionSignalPhrase *>> phrases(8);
        for (int i = 0; i < 8; ++i) {
            // The vectors are captured by reference to bring the results out, and i by value
            // because the loop goes on changing it.
            threads << QThread::create([&seen, &phrases, i] {
                seen[i] = &IdStringHandler::invalidAdditionalWords();
                // The result is dropped: the call is here to have all threads ask for the common
                // words too.
                IdStringHandler::isCommonWord(QStringLiteral("feat"));
                phrases[i] = IdVersionSignalPhrase::phrases();
            });
        }
        // Starting in a loop of its own, after all threads exist, brings the calls closer
        // together.
        for (QThread *thread : threads)
            thread->start();
        for (QThread *thread : threads) {
            // Waits at most a minute for each thread. A QThread may be deleted only after it has
            // finished, so the delete has to follow the wait.
            QVERIFY(thread->wait(60000));
            delete thread;
        }
        // Compares addresses, not contents: equal pointers mean that all threads were given one
        // shared set.
        for (const QSet<QString> *set : seen)
            QCOMPARE(set, &IdStringHandler::invalidAdditionalWords());
        // The lists hold pointers, so the comparison below asks for the same 35 phrase objects,
        // not just for equal texts.
        QCOMPARE(phrases.first().size(), 35);
        for (const QList<IdVersionSignalPhrase *> &list : phrases)
            QCOMPARE(list, phrases.first());
    }

    // A header line, then one entry per line; empty lines (a closing line feed) are no entries.
    void readCsvFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("list.csv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The header is skipped, the empty line gives nothing and the second "the" falls together
        // with the first in the set. Entries are not trimmed, so "  spaced " keeps its blanks, and
        // three entries remain.
        file.write("Header\nthe\n\n  spaced \nthe\nlast\n");
        file.close();
        QCOMPARE(IdStringHandler::readCsvFile(file.fileName()),
                 (QSet<QString>{"the", "  spaced ", "last"}));

        QFile header(dir.filePath(QStringLiteral("header.csv")));
        QVERIFY(header.open(QIODevice::WriteOnly));
        // Without any line feed the whole text is the header, so the set is empty.
        header.write("Header only");
        header.close();
        QVERIFY(IdStringHandler::readCsvFile(header.fileName()).isEmpty());

        // The logger is in place before the read that fails. A missing file gives an empty set and
        // an error whose first argument is the path.
        BufferedLogger logger;
        const QString missing = dir.filePath(QStringLiteral("missing.csv"));
        QVERIFY(IdStringHandler::readCsvFile(missing).isEmpty());
        QCOMPARE(logger.lastError().id(), 0xef5ee2c0_msg);
        QCOMPARE(logger.lastError().arguments().value(0).toString(), missing);
    }

    void predicates()
    {
        // Case is ignored, but the whole word has to match: "Thee" is no article although it
        // begins with one.
        QVERIFY(IdStringHandler::isArticle(QStringLiteral("The")));
        QVERIFY(!IdStringHandler::isArticle(QStringLiteral("Thee")));
        QVERIFY(IdStringHandler::isCommonWord(QStringLiteral("FEAT")));
        QVERIFY(!IdStringHandler::isCommonWord(QStringLiteral("-")));
        QVERIFY(!IdStringHandler::isCommonWord(QString()));
        QVERIFY(IdStringHandler::isDiscNumberWord(QStringLiteral("CD")));
        QVERIFY(IdStringHandler::isNumberBridgeWord(QStringLiteral("Nr")));
        QVERIFY(IdStringHandler::isNumberSeparatorWord(QStringLiteral("\\")));
        QVERIFY(IdStringHandler::isNumberSeparatorWord(QStringLiteral("OF")));
        QVERIFY(IdStringHandler::isWordDelimiter(UnicodeChar('-')));
        // Half a surrogate pair counts as a delimiter, while U+10400, a letter that takes two
        // UTF-16 units, does not. The test therefore has to be made on code points and not on
        // single QChars.
        QVERIFY(IdStringHandler::isWordDelimiter(UnicodeChar(0xD800)));
        QVERIFY(!IdStringHandler::isWordDelimiter(UnicodeChar(0x10400)));
        // An en dash separates sections; an underscore does not.
        QVERIFY(IdStringHandler::isSectionDelimiter(UnicodeChar(0x2013)));
        QVERIFY(!IdStringHandler::isSectionDelimiter(UnicodeChar('_')));
    }

    void isTrackNumberWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("Track") << "Track" << true;
        QTest::newRow("TRK") << "TRK" << true;
        QTest::newRow("Tracknr") << "Tracknr" << true;
        QTest::newRow("Titel") << "Titel" << true;
        QTest::newRow("Tracknummer") << "Tracknummer" << true;
        // Up to seven characters may stand in front of the track word. "Sound" has five and
        // passes, as does "abcdefg" with seven; "abcdefgh" with eight fails, and so does
        // "Originalsound" with thirteen.
        QTest::newRow("Soundtrack") << "Soundtrack" << true;
        QTest::newRow("seven more") << "abcdefgtrack" << true;
        QTest::newRow("eight more") << "abcdefghtrack" << false;
        QTest::newRow("Originalsoundtrack") << "Originalsoundtrack" << false;
        // A bridge word such as "nummer" may follow the track word and does not count towards the
        // seven characters in front.
        QTest::newRow("bridge seven more") << "abcdefgtracknummer" << true;
        QTest::newRow("bridge eight more") << "abcdefghtracknummer" << false;
        // Anything after the track word other than a bridge word rules the text out, here a single
        // "s".
        QTest::newRow("track in front") << "Tracks" << false;
        QTest::newRow("empty") << "" << false;
    }

    void isTrackNumberWord()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(IdStringHandler::isTrackNumberWord(text), expected);
    }

    void trimming()
    {
        // Blanks, tabs, hyphens, en dashes and the paragraph separator U+2029 go from both ends.
        // Brackets stop the trimming, as the next check shows.
        QCOMPARE(IdStringHandler::trimSectionDelimiters(QString::fromUtf8(" \t–- Title - \u2029")), QStringLiteral("Title"));
        QCOMPARE(IdStringHandler::trimSectionDelimiters(QStringLiteral(" (Title) ")), QStringLiteral("(Title)"));
        QCOMPARE(IdStringHandler::trimSectionDelimiters(QStringLiteral(" - ")), QString());
        // The word version also takes brackets and punctuation, but only at the ends: the blank
        // inside "Title 2" stays.
        QCOMPARE(IdStringHandler::trimWordDelimiters(QStringLiteral("..(Title 2)!")), QStringLiteral("Title 2"));
        QCOMPARE(IdStringHandler::trimWordDelimiters(QString(QChar(0xD800)) + "a" + QChar(0xDC00)), QStringLiteral("a"));
        // The letter takes two QChars and must survive whole. Trimming by single QChars would see
        // its second half as a delimiter and cut it off.
        QCOMPARE(IdStringHandler::trimWordDelimiters(QString::fromUcs4(U"\U00010400!")), QString::fromUcs4(U"\U00010400"));
        QCOMPARE(IdStringHandler::trimWordDelimiters(QStringLiteral("?!")), QString());
    }

    void prettyString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "";
        // Brackets go when they enclose the whole text. In "(Live) Title" further down the bracket
        // closes before the end, so it stays.
        QTest::newRow("enclosing") << "(Title)" << "Title";
        QTest::newRow("empty brackets") << "Title ()" << "Title";
        // A bracket left open is closed at the end, while a closing one without a partner is
        // removed.
        QTest::newRow("unclosed") << "Title (Live" << "Title (Live)";
        QTest::newRow("unclosed deluxe") << "Album (Deluxe" << "Album (Deluxe)";
        QTest::newRow("stray closing") << "Title)" << "Title";
        QTest::newRow("leading note stays") << "(Live) Title" << "(Live) Title";
        QTest::newRow("year stays") << "[2005] Album" << "[2005] Album";
        QTest::newRow("spaces") << "Live  -  Title" << "Live - Title";
        QTest::newRow("many spaces") << "a     b" << "a b";
        QTest::newRow("nested") << "Title (Mix [Edit])" << "Title (Mix [Edit])";
        QTest::newRow("braces enclosing") << "{Title}" << "Title";
        // Brackets without a word inside are dropped, which leaves "Title -!-". The dash now at
        // the end goes too, as in the row with outer dashes.
        QTest::newRow("punctuation only inside") << "Title (-!-)" << "Title -!";
        // These quotation marks are not handled as brackets, so nothing is paired, closed or
        // removed.
        QTest::newRow("other closing punctuation") << QString::fromUtf8("Title »x«") << QString::fromUtf8("Title »x«");
        QTest::newRow("unpaired closings") << "a) b] c}" << "a b c";
        QTest::newRow("outer dashes") << "- Title -" << "Title";
    }

    void prettyString()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(IdStringHandler::prettyString(text), expected);
    }

    void numbers_data()
    {
        // In both columns -1 means that the text is not such a number. 1900 up to next year is a
        // year, 1 to 1899 a track or disc number, and no row is both.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("number");
        QTest::newRow("0") << "0" << -1 << -1;
        QTest::newRow("1") << "1" << -1 << 1;
        QTest::newRow("1899") << "1899" << -1 << 1899;
        QTest::newRow("1900") << "1900" << 1900 << -1;
        QTest::newRow("next year") << yearText(1) << yearText(1).toInt() << -1;
        // Two years ahead is too late for a year, yet it does not fall back to a track number
        // either.
        QTest::newRow("beyond next year") << yearText(2) << -1 << -1;
        QTest::newRow("letters") << "12a" << -1 << -1;
        QTest::newRow("empty") << "" << -1 << -1;
    }

    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(int, year);
        QFETCH(int, number);
        QCOMPARE(IdStringHandler::toYear(text), year);
        QCOMPARE(IdStringHandler::toTrackDiscNumber(text), number);
    }

    void replaceUnderscores_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // What one underscore becomes depends on the rest of the text. It turns into a hyphen only
        // if the text has blanks but no hyphen, as in the next row; here there is a hyphen, so it
        // turns into a blank.
        QTest::newRow("dash kept") << "Artist_-_Title" << "Artist - Title";
        QTest::newRow("space, no dash") << "My Artist_Title" << "My Artist-Title";
        // Three underscores in a row stand for a spaced dash.
        QTest::newRow("three") << "A___B" << "A - B";
        QTest::newRow("song live") << "My_Song___Live" << "My Song - Live";
        // The first three give " - " and the fourth a blank of its own, hence the two blanks
        // before B.
        QTest::newRow("four") << "A____B" << "A -  B";
        QTest::newRow("none") << "A B" << "A B";
        QTest::newRow("space and dash") << "A_B - C" << "A B - C";
    }

    void replaceUnderscores()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(IdStringHandler::replaceUnderscores(text), expected);
    }

    void replaceIncorrectYears_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The letter o, small or capital, becomes a zero in a word made up of such letters and
        // digits. "oo" has no digit and "Boo5" has another letter, so both stay as they are.
        QTest::newRow("2oo5") << "2oo5" << "2005";
        QTest::newRow("199O") << "199O" << "1990";
        QTest::newRow("oo") << "oo" << "oo";
        QTest::newRow("Boo5") << "Boo5" << "Boo5";
        QTest::newRow("in text") << "Live 2oo4 (o1)" << "Live 2004 (01)";
        // The Arabic digit does not count as a digit here, so the o beside it stays.
        QTest::newRow("arabic digits stay") << QString::fromUtf8("٢o") << QString::fromUtf8("٢o");
        // The first character takes two QChars. A position counted in code points would change the
        // wrong place in the string.
        QTest::newRow("outside the BMP") << QString::fromUcs4(U"\U00010400 1o") << QString::fromUcs4(U"\U00010400 10");
    }

    void replaceIncorrectYears()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(IdStringHandler::replaceIncorrectYears(text), expected);
    }

    void validateString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        // 0 means that the text passes as a name; the other values tell which kind of placeholder
        // it is. One listed word is not enough: "Unknown Title" gives 5, but "Best Of Title" and
        // "Unknown Band" give 0.
        QTest::newRow("Unknown Artist") << "Unknown Artist" << 3;
        QTest::newRow("Various Artists") << "Various Artists" << 2;
        QTest::newRow("Untitled") << "Untitled" << 1;
        QTest::newRow("New Album") << "New Album" << 4;
        QTest::newRow("Unknown Title") << "Unknown Title" << 5;
        QTest::newRow("Unknown www") << "Unknown www" << 1;
        QTest::newRow("Track 01") << "Track 01" << 1;
        QTest::newRow("Best Of Title") << "Best Of Title" << 0;
        // A text without a regular word gives 1, the same as the empty text below, and not 0.
        QTest::newRow("no regular word") << " - " << 1;
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("unknown alone with others") << "Unknown Band" << 0;
        QTest::newRow("various alone") << "Various" << 1;
        QTest::newRow("plain") << "Harbour Lights" << 0;
    }

    void validateString()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        // With a null parent the words belong to nobody, so they are deleted here once
        // validateString has read them.
        const QList<IdWord *> words = IdWord::createWords(text, nullptr);
        QCOMPARE(IdStringHandler::validateString(words), expected);
        qDeleteAll(words);
    }
};

} // namespace IdStringHandlerTests

QUAVERO_TEST_GUILESS_MAIN(IdStringHandlerTests::TestIdStringHandler)

#include "tst_idstringhandler.moc"
