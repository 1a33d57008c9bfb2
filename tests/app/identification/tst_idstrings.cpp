// The identification model of audio files: words, cut marks, sections, edits that propagate, and
// the strings an IdAudioFile collects from folder names, file name and combined tag.
#include "app/identification/IdAudioFile.h"
#include "app/identification/IdInterpretationResult.h"
#include "app/identification/IdSection.h"
#include "app/identification/IdString.h"
#include "app/identification/IdStringHandler.h"
#include "app/identification/IdStringList.h"
#include "app/identification/IdWord.h"
#include "app/main/QuaveroApp.h"
#include "coreutil/FileStream.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <unistd.h>

namespace IdStringsTests {

using TestSupport::Fixtures;

namespace {

// Switches the program between its two roles: folderNamesUnreadable sets the variable for its
// child process and runTest looks for it.
const char folderChildEnvironment[] = "QUAVERO_IDSTRINGS_FOLDER_CHILD";

// Writes the words with bars between them, so that blanks show as words: "a 1" gives "a| |1". An
// empty list gives an empty text, just like a list with a single empty word.
QString joinedWords(const QList<IdWord *> &words)
{
    QStringList texts;
    for (const IdWord *word : words)
        texts << word->stringData();
    return texts.join(QLatin1Char('|'));
}

QString joinedSections(const IdString &string)
{
    QStringList texts;
    for (const IdSection *section : string.sections())
        texts << section->stringData();
    return texts.join(QLatin1Char('|'));
}

// Writes the marks of every word, delimiters included, as decimal bit sums. "Title (2)" has the
// five words Title, blank, bracket, 2 and bracket and gives "0 8 10 10 8".
QString joinedMarks(const IdString &string)
{
    QStringList marks;
    for (const IdWord *word : string.words())
        marks << QString::number(int(word->splitMarks()));
    return marks.join(QLatin1Char(' '));
}

// The last year that still counts as one, which is the year after the current one and not the year
// before. It starts from the year of the build if the clock is behind that.
QString lastYear()
{
    return QString::number(qMax(QDateTime::currentDateTimeUtc().date().year(), QuaveroApp::compileTimeYear) + 1);
}

} // namespace

// The slots build up from single words to marks and sections, then to edits, the folder climb and
// the whole IdAudioFile. They share no members: each one creates its own strings, folder trees and
// files, so they can run one by one.
class TestIdStrings : public QObject
{
    Q_OBJECT

private slots:
    void createWords_data()
    {
        // The last column lists the word types: 0 regular, 1 delimiter, 2 dash.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("types");
        const QString emoji = QString::fromUcs4(U"\U0001F3B5");
        // Letters and digits form separate runs even with nothing between them, so "Track05" is
        // two regular words. The blank and both brackets are words of their own.
        QTest::newRow("example") << "Track05-Intro (2)" << "Track|05|-|Intro| |(|2|)" << "0 0 2 0 1 1 0 1";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("letter and digit runs") << "abc123def4" << "abc|123|def|4" << "0 0 0 0";
        QTest::newRow("single letter and digit") << "a 1" << "a| |1" << "0 1 0";
        // The Roman numeral sign and the fraction count as numbers: they join into one run and are
        // kept apart from the letter X.
        QTest::newRow("letter numbers and other numbers") << QString::fromUtf8("XⅫ½") << QString::fromUtf8("X|Ⅻ½") << "0 0";
        QTest::newRow("CJK letters") << QString::fromUtf8("東京 2") << QString::fromUtf8("東京| |2") << "0 1 0";
        // An accent stored as a character of its own is a delimiter and cuts the word, so the same
        // text with a composed letter would give fewer words.
        QTest::newRow("combining mark is a word") << QString::fromUtf8("e\u0301t") << QString::fromUtf8("e|\u0301|t") << "0 1 0";
        QTest::newRow("surrogate pair is one symbol") << ("a" + emoji + "b") << ("a|" + emoji + "|b") << "0 1 0";
        // A letter beyond the 16-bit range joins its neighbours like any other letter.
        QTest::newRow("letter outside the BMP")
            << QString::fromUcs4(U"x\U00010400y") << QString::fromUcs4(U"x\U00010400y") << "0";
        // The en dash is a dash like the hyphen; the underscore is only a delimiter.
        QTest::newRow("en dash and underscore") << QString::fromUtf8("a–b_c") << QString::fromUtf8("a|–|b|_|c") << "0 2 0 1 0";
        // A lone high surrogate does not swallow the next character.
        QTest::newRow("lone high surrogate") << (QString(QChar(0xD800)) + "ab")
                                             << (QString(QChar(0xD800)) + "|ab") << "1 0";
        QTest::newRow("lone high surrogate before space") << (QString(QChar(0xDBFF)) + " ")
                                                          << (QString(QChar(0xDBFF)) + "| ") << "1 1";
        // A low half without its partner becomes a delimiter word as well, so no input is lost.
        QTest::newRow("lone low surrogate") << ("a" + QString(QChar(0xDC00)))
                                            << ("a|" + QString(QChar(0xDC00))) << "0 1";
    }

    void createWords()
    {
        QFETCH(QString, text);
        QFETCH(QString, words);
        QFETCH(QString, types);
        const QList<IdWord *> created = IdWord::createWords(text, nullptr);
        QStringList createdTypes;
        QString joined;
        for (const IdWord *word : created) {
            createdTypes << QString::number(word->wordType());
            joined += word->stringData();
            QVERIFY(!word->parent());
            // These are the values of a word that is in no string yet. Positions are given out
            // only once an IdString or IdSection takes the words.
            QCOMPARE(word->position(), -1);
            QCOMPARE(word->segmentType(), 1);
            QCOMPARE(word->cardinality(), 1);
        }
        QCOMPARE(joinedWords(created), words);
        QCOMPARE(createdTypes.join(QLatin1Char(' ')), types);
        // Joined again, the words give the exact input. Strings and sections build their text from
        // the words, so a dropped character would be missing there as well.
        QCOMPARE(joined, text);
        qDeleteAll(created);
    }

    void wordTypeAndCharacter()
    {
        IdWord word(QStringLiteral("-"));
        QCOMPARE(word.wordType(), IdWord::dashType);
        QCOMPARE(word.characterData().codePoint(), uint('-'));
        // setStringData works out the type again from the new text at once, whereas
        // replaceStringData in the slot edits leaves that to the caller.
        word.setStringData(QStringLiteral("ab"));
        QCOMPARE(word.wordType(), IdWord::regularType);
        // An empty word counts as regular and has the code point 0.
        word.setStringData(QString());
        QCOMPARE(word.wordType(), IdWord::regularType);
        QCOMPARE(word.characterData().codePoint(), 0u);
        word.setStringData(QString::fromUcs4(U"\U0001F3B5"));
        QCOMPARE(word.wordType(), IdWord::delimiterType);
        // The character is the full code point, not the first half of the surrogate pair.
        QCOMPARE(word.characterData().codePoint(), 0x1F3B5u);
    }

    void sections_data()
    {
        // A word carries marks, and a cut falls after it when its marks share a bit with the
        // flags. "Artist - Title" has the marks 0 1 1 0 0, so flags 1 cut after the first blank
        // and after the dash. The rows show 1 for a dash, 2 for a number, 4 for a leading number
        // and 8 for a number in brackets; 16, 32 and 64 replace the 1 where a dash must not cut.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("sections");
        QTest::addColumn<QString>("marks");

        QTest::newRow("artist - title") << "Artist - Title" << 1 << "Artist |-| Title" << "0 1 1 0 0";
        // As a spaced dash exists, the one inside "Jay-Z" is taken for a hyphen and gets 32
        // instead of 1.
        QTest::newRow("hyphenated name") << "Jay-Z - Title" << 1 << "Jay-Z |-| Title" << "32 32 0 1 1 0 0";
        // With no spaced dash in the text an unspaced one may cut, provided that neither side is
        // too short: "Ab" in the next row is.
        QTest::newRow("unspaced dash alone") << "Artist-Title" << 1 << "Artist|-|Title" << "1 1 0";
        QTest::newRow("short side, spaced nowhere") << "Ab-Title" << 1 << "Ab-Title" << "32 32 0";
        // A number may be short and still be cut off. Its mark 7 is 4 + 2 + 1: leading number,
        // number and dash.
        QTest::newRow("numbers only on one side") << "12-Title" << 1 << "12|-|Title" << "7 1 0";
        // The marks are the same in the next two rows; only the flags decide whether they cut. 6
        // is 4 + 2, so flags 4 and flags 2 both cut after 01, and flags 1 do not.
        QTest::newRow("leading number flags 1") << "01. Title" << 1 << "01. Title" << "6 0 0 0";
        QTest::newRow("leading number flags 4") << "01. Title" << 4 << "01|. Title" << "6 0 0 0";
        QTest::newRow("leading number flags 2") << "01. Title" << 2 << "01|. Title" << "6 0 0 0";
        QTest::newRow("later number flags 4") << "Title 05" << 4 << "Title 05" << "0 2 2";
        // The blank before a number carries the mark too, which is what cuts the number off from
        // the text in front of it. The mark on the last word cuts nothing.
        QTest::newRow("later number flags 2") << "Title 05" << 2 << "Title |05" << "0 2 2";
        // Both brackets and the number come out as sections of their own. 10 is 8 + 2, as the
        // words around the end of the number also carry the number mark.
        QTest::newRow("bracketed number") << "Title (2)" << 8 << "Title |(|2|)" << "0 8 10 10 8";
        QTest::newRow("bracketed number flags 1") << "Title (2)" << 1 << "Title (2)" << "0 8 10 10 8";
        // Only digits in the brackets count; a number written as a word leaves no marks.
        QTest::newRow("bracketed words") << "Title (Two)" << 8 << "Title (Two)" << "0 0 0 0 0";
        // A dash between two rising years is a range and gets 16, so it does not cut. If the years
        // fall, or the second lies beyond next year, it is an ordinary dash again.
        QTest::newRow("year range") << "1999 - 2005" << 1 << "1999 - 2005" << "0 16 16 0 0";
        QTest::newRow("falling years") << "2005 - 1999" << 1 << "2005 |-| 1999" << "0 1 1 0 0";
        QTest::newRow("range to next year") << ("1999 - " + lastYear()) << 1 << ("1999 - " + lastYear()) << "0 16 16 0 0";
        const QString beyond = QString::number(lastYear().toInt() + 1);
        QTest::newRow("range beyond next year") << ("1999 - " + beyond) << 1 << ("1999 |-| " + beyond) << "0 1 1 0 0";
        // A dash with nothing but a common word on one side gets 64 and does not cut.
        QTest::newRow("common word left") << "The - Title" << 1 << "The - Title" << "0 64 64 0 0";
        QTest::newRow("common word right") << "Title - feat" << 1 << "Title - feat" << "0 64 64 0 0";
        // Both reasons apply at once: 32 for the short side and 64 for the common word make 96.
        QTest::newRow("hyphen beside common word") << "a-Title" << 1 << "a-Title" << "96 96 0";
        // The number follows a regular word, so it has the mark 2 but not 4. The two dashes alone
        // cut here.
        QTest::newRow("number after dash") << "Artist - 05 - Title" << 5
                                           << "Artist |-| 05 |-| Title" << "0 1 1 2 2 1 1 0 0";
        // A bracketed note that is only a version is passed over and counts as a regular word seen.
        QTest::newRow("version note before number") << "(Live) 05 Title" << 4 << "(Live) 05 Title" << "0 0 0 2 2 0 0";
        QTest::newRow("empty brackets count as seen") << "() 05 Title" << 4 << "() 05 Title" << "0 0 2 2 0 0";
        // The full stop is no regular word, so 05 is still the leading number. The blank in front
        // of it is marked as well, and the number is cut off on both sides.
        QTest::newRow("leading number after a delimiter") << ". 05 Title" << 4 << ". |05| Title" << "0 6 6 0 0";
        // Every word in the brackets belongs to a version note, so the dash gets no mark at all.
        // The next row has other words in the brackets and is cut.
        QTest::newRow("version note hides its dash") << "Title (Live - Instrumental)" << 1
                                                     << "Title (Live - Instrumental)" << "0 0 0 0 0 0 0 0 0";
        QTest::newRow("plain note keeps its dash") << "Title (Here - There)" << 1 << "Title (Here |-| There)"
                                                   << "0 0 0 0 1 1 0 0 0";
        // A bracket that is never closed makes no note: its dash keeps the mark 1, and the word
        // Live keeps the 5 from being a leading number.
        QTest::newRow("unclosed bracket") << "(Live - 5" << 4 << "(Live - 5" << "0 0 1 1 2 2";
        QTest::newRow("empty") << "" << 1 << "" << "";
        // The mark after the last word does not produce an empty section.
        QTest::newRow("dash only") << "-" << 1 << "-" << "1";
        // 13 is 8 + 4 + 1. The leading 01 is cut off by 4, both dashes by 1 and the bracketed 2 by
        // 8. The blank between 01 and the first dash ends up as a section of its own.
        QTest::newRow("section flags 13") << "01 - Artist - Title (2)" << 13
                                          << "01| |-| Artist |-| Title |(|2|)" << "6 1 1 0 0 1 1 0 0 8 10 10 8";
    }

    void sections()
    {
        QFETCH(QString, text);
        QFETCH(int, flags);
        QFETCH(QString, sections);
        QFETCH(QString, marks);
        IdString string(text);
        // A new string is already cut at its dashes. Other flags make it divide itself again
        // without changing the text.
        QCOMPARE(string.sectionFlags(), IdSectionSplitModeFlags(IdSectionSplitModeFlag::DashSplit));
        string.setSectionFlags(IdSectionSplitModeFlags(QFlag(flags)));
        QCOMPARE(joinedSections(string), sections);
        QCOMPARE(joinedMarks(string), marks);
        QCOMPARE(string.stringData(), text);
        // Positions count the regular words of the string and of each section.
        int position = 0;
        // position runs on through the whole string, while sectionPosition starts again in each
        // section. In "Artist - Title" the word Title has position 1 and sectionPosition 0. Words
        // that are not regular have -1 in both and do not move the counters.
        for (int i = 0; i < string.sections().size(); ++i) {
            const IdSection *section = string.sections().at(i);
            QCOMPARE(section->index(), i);
            QCOMPARE(section->parentString(), &string);
            QCOMPARE(section->isRegular(), !section->regularWords().isEmpty());
            int sectionPosition = 0;
            for (const IdWord *word : section->words()) {
                QCOMPARE(word->parentSection(), section);
                QCOMPARE(word->position(), word->isRegular() ? position++ : -1);
                QCOMPARE(word->sectionPosition(), word->isRegular() ? sectionPosition++ : -1);
            }
        }
        // Back to flags 1 over the same words and marks.
        const QList<IdWord *> words = string.words();
        string.setSectionFlags(IdSectionSplitModeFlag::DashSplit);
        // The lists hold pointers, so the very same word objects are shared out again. A word
        // someone holds stays valid when the flags change.
        QCOMPARE(string.words(), words);
        QCOMPARE(joinedMarks(string), marks);
    }

    void wordPositions()
    {
        IdString string(QStringLiteral("Artist - Title"));
        // Both ends count regular words and are included, and the text between them comes with its
        // delimiters: 0 to 1 is the whole string.
        QCOMPARE(string.stringDataByWordPosition(0, 1), QStringLiteral("Artist - Title"));
        QCOMPARE(string.stringDataByWordPosition(1, 1), QStringLiteral("Title"));
        // A range that runs backwards or starts behind the last word is empty, while an end that
        // is too high is lowered to the last word.
        QCOMPARE(string.stringDataByWordPosition(1, 0), QString());
        QCOMPARE(string.stringDataByWordPosition(0, 7), QStringLiteral("Artist - Title"));
        QCOMPARE(string.stringDataByWordPosition(5, 7), QString());
        QCOMPARE(joinedWords(string.regularWords()), QStringLiteral("Artist|Title"));
        QCOMPARE(string.regularSections().size(), 2);
        // A string made on its own is in no list, so it has the index -1 and no file.
        QCOMPARE(string.index(), -1);
        QVERIFY(!string.parentAudioFile());
    }

    // Edits propagate from word to section to string; new words carry no marks.
    void edits()
    {
        IdString string(QStringLiteral("Artist - Title"));
        IdSection *first = string.sections().first();
        IdSection *last = string.sections().last();
        // The section cuts the new text into words and passes the change up to the string. The
        // regular words are now Artist 0, The 1 and Title 2, and within the section Title has 1.
        last->setStringData(QStringLiteral(" The Title"));
        QCOMPARE(string.stringData(), QStringLiteral("Artist - The Title"));
        QCOMPARE(joinedWords(string.regularWords()), QStringLiteral("Artist|The|Title"));
        QCOMPARE(string.regularWords().last()->position(), 2);
        QCOMPARE(string.regularWords().last()->sectionPosition(), 1);
        QCOMPARE(int(last->words().first()->splitMarks()), 0);

        // The first section holds "Artist" and the blank before the dash. Only the word is
        // replaced, so the blank stays.
        first->words().first()->setStringData(QStringLiteral("Band"));
        QCOMPARE(first->stringData(), QStringLiteral("Band "));
        QCOMPARE(string.stringData(), QStringLiteral("Band - The Title"));

        // The index counts regular words, not all words: 1 means in front of Title, where a count
        // of all words would put it in front of The. The text goes in as one word together with
        // its blank.
        IdWord *inserted = last->insertWord(1, QStringLiteral("Long "));
        QCOMPARE(inserted->parentSection(), last);
        QCOMPARE(string.stringData(), QStringLiteral("Band - The Long Title"));
        QCOMPARE(inserted->sectionPosition(), 1);
        // An index past the end puts the word last.
        IdWord *appended = last->insertWord(9, QStringLiteral("!"));
        QCOMPARE(last->words().last(), appended);
        QCOMPARE(string.stringData(), QStringLiteral("Band - The Long Title!"));

        IdWord *word = first->words().first();
        // replaceStringData changes the text only. The type and the positions in section and
        // string follow with determineType and update, in this order, because the positions depend
        // on the type.
        word->replaceStringData(QStringLiteral("."));
        word->determineType();
        first->update();
        QVERIFY(!first->isRegular());
        QCOMPARE(word->position(), -1);
        // The first section has no regular word left, so the count now starts with The.
        QCOMPARE(string.regularWords().first()->position(), 0);

        // A section made from a text cuts it into words of its own.
        IdSection free(QStringLiteral("x-1"), nullptr);
        QCOMPARE(joinedWords(free.words()), QStringLiteral("x|-|1"));
        QCOMPARE(free.words().first()->parentSection(), &free);
        // The new words take the place of the old ones: three again, not six.
        free.setStringData(QStringLiteral("x-1"));
        QCOMPARE(free.words().size(), 3);
    }

    // Hostile lengths are cut at a code-point boundary before the string is analysed.
    void longText()
    {
        const QString pair = QString::fromUcs4(U"\U0001F3B5");
        // The result is 999 letters and the pair, 1001 UTF-16 units, with the tail gone. The pair
        // is either kept or dropped as a whole, since half of it would be an invalid character.
        QString text = QString(999, QLatin1Char('a')) + pair + QStringLiteral("tail");
        IdString string(text);
        QCOMPARE(string.stringData(), QString(999, QLatin1Char('a')) + pair);
        // 600000 characters of open brackets and spaced dashes. Searching for a partner for each
        // bracket would take very long if the text were not cut before the analysis.
        QString dashes;
        for (int i = 0; i < 200000; ++i)
            dashes += QStringLiteral("(- ");
        IdString hostile(dashes);
        QCOMPARE(hostile.stringData().size(), IdString::maximumLength);
    }

    void toSegmentInterpretation_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("interpretation");
        // The place in the array is the string type. File name and folder names, the types below
        // 2, give 0 because they may contain anything. The step between type and result is not
        // constant (5 gives 4, but 6 gives 6 and 7 gives 8), so the mapping cannot be computed.
        const int expected[] = {0, 0, 1, 2, 3, 4, 6, 8, 0};
        for (int type = 0; type <= 8; ++type)
            QTest::addRow("%d", type) << type << expected[type];
    }

    void toSegmentInterpretation()
    {
        QFETCH(int, type);
        QFETCH(int, interpretation);
        QCOMPARE(int(IdString::toSegmentInterpretation(IdStringType(type))), interpretation);
    }

    // The folder climb over real trees: a folder with more than 20 subfolders ends it.
    void folderNames_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("wide");
        QTest::addColumn<QStringList>("expected");
        const QString file = QStringLiteral("root/Music/Artist/Album/01 - Title.mp3");
        // At most three names come back, the nearest folder first, so "root" is not among them.
        QTest::newRow("small folders") << file << QStringList() << QStringList{"Album", "Artist", "Music"};
        QTest::newRow("album folder with 20") << file << QStringList{"20:root/Music/Artist/Album"}
                                              << QStringList{"Album", "Artist", "Music"};
        // The file's own folder is already too wide, so there is no name at all. The row before
        // shows that 20 is still allowed.
        QTest::newRow("album folder with 21") << file << QStringList{"21:root/Music/Artist/Album"} << QStringList();
        // The folder below counts as well, so Artist has 22 subfolders here. Only the rows for the
        // album folder meet the limit exactly.
        QTest::newRow("parent with 21") << file << QStringList{"21:root/Music/Artist"} << QStringList{"Album"};
        QTest::newRow("grandparent with 21") << file << QStringList{"21:root/Music"} << QStringList{"Album", "Artist"};
        // A wide folder above the third name changes nothing, because the climb has ended by then.
        QTest::newRow("above grandparent with 21") << file << QStringList{"21:root"}
                                                   << QStringList{"Album", "Artist", "Music"};
        QTest::newRow("hidden subfolders count") << file << QStringList{"21h:root/Music/Artist"} << QStringList{"Album"};
    }

    void folderNames()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, wide);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QDir base(dir.path());
        // Only the folders are created. The audio file itself never exists, as its path is all
        // that folderNames is given.
        QVERIFY(base.mkpath(QFileInfo(file).path()));
        for (const QString &entry : wide) {
            const QString count = entry.section(QLatin1Char(':'), 0, 0);
            const QString folder = entry.section(QLatin1Char(':'), 1);
            const bool hidden = count.endsWith(QLatin1Char('h'));
            // leftRef(2) drops the "h" for hidden folders, so the counts in the table need two
            // digits: "21h" gives 21, but "5h" would give 0 folders and test nothing.
            for (int i = 0; i < count.leftRef(2).toInt(); ++i)
                QVERIFY(base.mkpath(folder + (hidden ? QStringLiteral("/.sub%1") : QStringLiteral("/sub%1")).arg(i)));
            // Files are no subfolders.
            QFile extra(base.filePath(folder + QStringLiteral("/file.txt")));
            QVERIFY(extra.open(QIODevice::WriteOnly));
        }
        QCOMPARE(IdAudioFile::folderNames(base.filePath(file)), expected);
    }

    // Links to folders, links that lead nowhere and special files count as Qt's folder and system
    // filters count them; files and links to files do not.
    void subfolderKinds()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QDir base(dir.path());
        QVERIFY(base.mkpath(QStringLiteral("Music/Album")));
        const QString music = base.filePath(QStringLiteral("Music"));
        // These 17 and Album make 18 folders. The five files and the link to a file below must not
        // add to that.
        for (int i = 0; i < 17; ++i)
            QVERIFY(base.mkpath(QStringLiteral("Music/sub%1").arg(i)));
        for (int i = 0; i < 5; ++i) {
            QFile file(QStringLiteral("%1/file%2").arg(music).arg(i));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(music + QStringLiteral("/file0"), music + QStringLiteral("/fileLink")));
        const QString albumPath = base.filePath(QStringLiteral("Music/Album/01 - Title.mp3"));
        // Counts with Qt's own filters for comparison. System is what brings in broken links and
        // special files, and NoDotAndDotDot keeps the two standard entries out.
        auto qtCount = [&music] {
            return QDir(music).entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size();
        };
        // 18 folders and links to folders.
        QVERIFY(QFile::link(music + QStringLiteral("/sub0"), music + QStringLiteral("/folderLink")));
        QCOMPARE(qtCount(), 19);
        // Music stays in the result as long as it has no more than 20 entries. value(1) gives an
        // empty string if the list is too short, so a wrong result fails the comparison and does
        // not crash.
        QCOMPARE(IdAudioFile::folderNames(albumPath).value(1), QStringLiteral("Music"));
        QVERIFY(QFile::link(music + QStringLiteral("/missing"), music + QStringLiteral("/brokenLink")));
        QCOMPARE(qtCount(), 20);
        QCOMPARE(IdAudioFile::folderNames(albumPath).value(1), QStringLiteral("Music"));
        // Qt has no call to create a named pipe, so the system's program is run; 0 means it
        // succeeded.
        QCOMPARE(QProcess::execute(QStringLiteral("mkfifo"), {music + QStringLiteral("/fifo")}), 0);
        QCOMPARE(qtCount(), 21);
        // The pipe is entry 21 and takes the folder over the limit: the climb ends before Music,
        // and Album alone is left.
        QCOMPARE(IdAudioFile::folderNames(albumPath), QStringList{"Album"});
    }

    // The climb ends at the root.
    void folderNamesAtRoot()
    {
        // The folder of the file is the root, which has no name to return.
        QCOMPARE(IdAudioFile::folderNames(QStringLiteral("/x.mp3")), QStringList());
    }

    // A folder that cannot be listed counts as small: run as a user that cannot read it.
    void folderNamesUnreadable()
    {
        // Root can read any folder whatever its permissions, so the test needs setpriv to run its
        // child as another user. Any other user is kept out by the permissions themselves.
        if (::geteuid() == 0 && QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("setpriv is missing: no user to drop to");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QDir base(dir.path());
        // Together with Album these are 22 subfolders, enough to end the climb if they could be
        // counted. Locked in the result therefore shows that the count failed and was taken as
        // small.
        for (int i = 0; i < 21; ++i)
            QVERIFY(base.mkpath(QStringLiteral("Music/Locked/sub%1").arg(i)));
        QVERIFY(base.mkpath(QStringLiteral("Music/Locked/Album")));
        // Qt's permissions have four hex digits for owner, user, group and others, so 0x7755 gives
        // others read and search rights. The temporary folder is created for its owner alone, and
        // the child's user could not get through it otherwise.
        QFile::setPermissions(dir.path(), QFile::Permissions(0x7755));
        QFile::setPermissions(base.filePath(QStringLiteral("Music")), QFile::Permissions(0x7755));
        QFile::setPermissions(base.filePath(QStringLiteral("Music/Locked/Album")), QFile::Permissions(0x7755));
        // Searchable but not readable: its subfolders cannot be counted.
        QFile::setPermissions(base.filePath(QStringLiteral("Music/Locked")), QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        const QString child = base.filePath(QStringLiteral("child-program"));
        // The child runs a copy of this program from the open folder, because the other user may
        // have no access to the place where the original lies.
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), child));
        QFile::setPermissions(child, QFile::Permissions(0x7755));

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The variable makes the copy print the folder names of this path and run no tests, see
        // runTest.
        environment.insert(QString::fromLatin1(folderChildEnvironment),
                           base.filePath(QStringLiteral("Music/Locked/Album/01 - Title.mp3")));
        // Otherwise the child would inherit the home folder of the user who started the tests.
        environment.insert(QStringLiteral("HOME"), dir.path());
        process.setProcessEnvironment(environment);
        // Error texts of setpriv arrive in the same output, where the check for a refused change
        // of user looks for them.
        process.setProcessChannelMode(QProcess::MergedChannels);
        if (::geteuid() == 0)
            process.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                       QStringLiteral("--clear-groups"), child});
        else
            process.start(child, QStringList());
        QVERIFY(process.waitForFinished(120000));
        const QString output = QString::fromUtf8(process.readAll());
        // Gives the owner access again so that QTemporaryDir can list and delete the folder. It
        // stands before the skip and the comparisons because those can leave the slot.
        QFile::setPermissions(base.filePath(QStringLiteral("Music/Locked")), QFile::Permissions(0x7700));
        // Some environments, containers for example, refuse the change of user even to root. That
        // says nothing about the climb, so the test is skipped.
        if (process.exitCode() != 0 && output.contains(QLatin1String("Operation not permitted")))
            QSKIP("dropping privileges is not permitted here");
        QCOMPARE(process.exitCode(), 0);
        // Locked and Music are both there: the climb took the unreadable folder and went on above
        // it.
        QCOMPARE(output.trimmed(), QStringLiteral("NAMES Album|Locked|Music"));
    }

    // The strings of a file without a tag: the file name (also when empty) and the folder names.
    void audioFileWithoutTag()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("2oo4 - My_Album")));
        QObject root;
        // Only the folder exists on disk; the file is just a path. The objects get root as their
        // parent and are deleted with it at the end of the slot.
        auto *audioFile = new AudioFile(new FileStream(dir.filePath(QStringLiteral("2oo4 - My_Album/Track___Live.mp3"))), &root);
        auto *file = new IdAudioFile(audioFile, &root);
        QCOMPARE(file->audioFile(), audioFile);
        QVERIFY(!file->tag());
        // Without a tag there are these two lists and no empty ones for the tag fields.
        QCOMPARE(file->stringLists().size(), 2);
        QCOMPARE(file->stringLists().at(0)->stringType(), IdStringType::FileName);
        QCOMPARE(file->stringLists().at(1)->stringType(), IdStringType::FolderNames);
        // The extension is gone, and the three underscores have become a spaced dash.
        QCOMPARE(file->stringList(IdStringType::FileName)->strings().first()->stringData(), QStringLiteral("Track - Live"));
        const QList<IdString *> folders = file->stringList(IdStringType::FolderNames)->strings();
        // How many folders lie above the temporary one differs between machines, so only the first
        // two are relied on.
        QVERIFY(folders.size() >= 2);
        // Both corrections apply: the underscore becomes a blank because the name already has a
        // dash, and 2oo4 becomes 2004.
        QCOMPARE(folders.first()->stringData(), QStringLiteral("2004 - My Album"));
        // The temporary folder has a random name that may itself contain underscores or an o
        // beside digits, so the expected text goes through the same two functions.
        QCOMPARE(folders.at(1)->stringData(),
                 IdStringHandler::replaceIncorrectYears(IdStringHandler::replaceUnderscores(QDir(dir.path()).dirName())));
        QCOMPARE(folders.at(1)->index(), 1);
        QCOMPARE(folders.at(1)->parentAudioFile(), file);
        // For a string type without any strings the result is null, not an empty list, so callers
        // have to check it.
        QVERIFY(!file->stringList(IdStringType::Artist));
        const IdWord *word = folders.first()->words().first();
        // From any word the way leads up through section, string and list to the file.
        QCOMPARE(word->parentAudioFile(), file);
        QCOMPARE(word->parentString(), folders.first());
        QCOMPARE(word->parentSection()->parentStringList(), file->stringList(IdStringType::FolderNames));

        // The name has nothing in front of the extension. The list is there all the same and holds
        // one empty string without sections, so the first string of the file name can be read
        // without a check.
        auto *hidden = new AudioFile(new FileStream(dir.filePath(QStringLiteral(".mp3"))), &root);
        IdAudioFile empty(hidden);
        QCOMPARE(empty.stringList(IdStringType::FileName)->strings().first()->stringData(), QString());
        QVERIFY(empty.stringList(IdStringType::FileName)->strings().first()->sections().isEmpty());
    }

    // Tag strings in the order artist, album, title, track, disc, date; trimmed; empty ones dropped.
    void audioFileWithTag()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QObject root;
        auto *audioFile = new AudioFile(new FileStream(dir.filePath(QStringLiteral("song.mp3"))), &root);
        auto *tag = new AudioTag();
        // Creates an item under the tag, sets its value and appends it. A failed QVERIFY leaves
        // only this lambda: the item is then not appended, and the slot goes on.
        auto add = [tag](TagItemType type, const QVariant &value) {
            TagItem *item = TagItem::create(type, tag);
            QVERIFY(item->setValue(value));
            tag->appendTagItem(item);
        };
        // The title goes in before the artists on purpose of the check below: the lists follow
        // their own fixed order and not that of the tag items.
        add(TagItemType::Title, QStringLiteral("Song (Live)"));
        add(TagItemType::Artist, QStringLiteral("A"));
        add(TagItemType::Artist, QStringLiteral(" B "));
        // Nothing is left of the blanks after trimming, so no album list appears in the types
        // below.
        add(TagItemType::Album, QStringLiteral("   "));
        // A number is turned into text, so 5 comes back as "5".
        add(TagItemType::TrackNumber, 5);
        add(TagItemType::ReleaseDate, QStringLiteral("2004"));
        audioFile->setTag(tag, AudioTagType::All);
        IdAudioFile file(audioFile);
        QCOMPARE(file.tag(), tag);
        QList<IdStringType> types;
        for (const IdStringList *list : file.stringLists())
            types << list->stringType();
        // The two artists share one list, so Artist appears once.
        QCOMPARE(types, (QList<IdStringType>{IdStringType::FileName, IdStringType::FolderNames, IdStringType::Artist,
                                              IdStringType::Title, IdStringType::TrackNumber, IdStringType::ReleaseDate}));
        const QList<IdString *> artists = file.stringList(IdStringType::Artist)->strings();
        QCOMPARE(artists.size(), 2);
        QCOMPARE(artists.at(0)->stringData(), QStringLiteral("A"));
        QCOMPARE(artists.at(1)->stringData(), QStringLiteral("B"));
        QCOMPARE(file.stringList(IdStringType::TrackNumber)->strings().first()->stringData(), QStringLiteral("5"));
        QCOMPARE(file.stringList(IdStringType::ReleaseDate)->strings().first()->stringData(), QStringLiteral("2004"));
        QCOMPARE(file.stringList(IdStringType::Title)->parentAudioFile(), &file);
    }

    // The album folders of the fixtures: real trees and tags as the taggers wrote them.
    void fixtureAlbums_data()
    {
        // tagStrings holds type and text with a colon between them: 2 artist, 3 album, 4 title, 5
        // track, 6 disc, 7 date.
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("fileSections");
        QTest::addColumn<QStringList>("tagStrings");
        QTest::newRow("tagged mp3") << "albums/The Lanterns/2004 - Harbour Lights/05 - The Keeper's Daughter.mp3"
                                    << QStringList{"2004 - Harbour Lights", "The Lanterns", "albums"}
                                    << "05 |-| The Keeper's Daughter"
                                    << QStringList{"2:The Lanterns feat. Ada Quill", "3:Harbour Lights",
                                                   "4:The Keeper's Daughter", "5:5", "7:2004"};
        QTest::newRow("untagged mp3") << "albums/The Lanterns/2004 - Harbour Lights/02 - Harbour Wall.mp3"
                                      << QStringList{"2004 - Harbour Lights", "The Lanterns", "albums"}
                                      << "02 |-| Harbour Wall" << QStringList();
        QTest::newRow("compilation ogg") << "albums/Various Artists/2011 - Night Drive Sessions/05 - Northbound (Night Mix).ogg"
                                         << QStringList{"2011 - Night Drive Sessions", "Various Artists", "albums"}
                                         << "05 |-| Northbound (Night Mix)"
                                         << QStringList{"2:The Lanterns", "3:Night Drive Sessions",
                                                        "4:Northbound (Night Mix)", "5:5", "7:2011"};
        // The disc folder takes one of the three places, so "albums" no longer appears, unlike in
        // the rows above.
        QTest::newRow("second disc flac") << "albums/Ada Quill/2012 - Live at the Granary/CD 2/05 - Encore: Paper Boats (Reprise).flac"
                                         << QStringList{"CD 2", "2012 - Live at the Granary", "Ada Quill"}
                                         << "05 |-| Encore: Paper Boats (Reprise)"
                                         << QStringList{"2:Ada Quill", "3:Live at the Granary",
                                                        "4:Encore: Paper Boats (Reprise)", "5:5", "6:2", "7:2012"};
        // The name has a dash, so its underscores turn into blanks, and the misspelt year is put
        // right after that.
        const QString messy = QStringLiteral("albums/messy/the_lanterns_-_harbour_lights_(2oo4)/");
        const QStringList messyFolders{"the lanterns - harbour lights (2004)", "messy", "albums"};
        // There is no dash, and a number does not cut under the flags a new string has, so the
        // name stays one section.
        QTest::newRow("track word") << messy + "Track05.mp3" << messyFolders << "Track05" << QStringList();
        // Neither blank nor dash occurs in the name, so single underscores become blanks. In the
        // next row the group of three becomes a dash and cuts the name in two.
        QTest::newRow("underscores") << messy + "02_harbour_wall.mp3" << messyFolders << "02 harbour wall" << QStringList();
        QTest::newRow("three underscores") << messy + "the_lanterns___fog_bell.mp3" << messyFolders
                                           << "the lanterns |-| fog bell" << QStringList();
        QTest::newRow("live") << messy + "Northbound (Live).mp3" << messyFolders << "Northbound (Live)" << QStringList();
        QTest::newRow("feat") << messy + "The Keeper's Daughter feat. Ada Quill.mp3" << messyFolders
                              << "The Keeper's Daughter feat. Ada Quill" << QStringList();
        QTest::newRow("misspelt year") << messy + "Homeward 2oo4.mp3" << messyFolders << "Homeward 2004" << QStringList();
    }

    void fixtureAlbums()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, folders);
        QFETCH(QString, fileSections);
        QFETCH(QStringList, tagStrings);
        const QString path = Fixtures::path(fixture);
        QVERIFY2(QFile::exists(path), qPrintable(Fixtures::lastError() + path));
        QObject root;
        auto *audioFile = new AudioFile(new FileStream(path), &root);
        // The tag is read before the IdAudioFile is made from the audio file, so that its strings
        // can be collected.
        audioFile->readTag_E(AudioTagType::All, true);
        IdAudioFile file(audioFile);
        QStringList folderTexts;
        // The list can be missing. The texts then stay empty, and the comparison below reports the
        // difference without a null access.
        if (const IdStringList *list = file.stringList(IdStringType::FolderNames)) {
            for (const IdString *string : list->strings())
                folderTexts << string->stringData();
        }
        QCOMPARE(folderTexts, folders);
        QCOMPARE(joinedSections(*file.stringList(IdStringType::FileName)->strings().first()), fileSections);
        QStringList tagTexts;
        for (const IdStringList *list : file.stringLists()) {
            // The types below 2 are the file name and the folder names, which were compared above.
            if (int(list->stringType()) < 2)
                continue;
            for (const IdString *string : list->strings())
                tagTexts << QStringLiteral("%1:%2").arg(int(list->stringType())).arg(string->stringData());
        }
        QCOMPARE(tagTexts, tagStrings);
        QCOMPARE(file.stringLists().first()->stringType(), IdStringType::FileName);
    }

    void results()
    {
        QObject root;
        auto *audioFile = new AudioFile(new FileStream(QStringLiteral("/nowhere/x.mp3")), &root);
        IdAudioFile file(audioFile);
        QVERIFY(file.identificationResults().isEmpty());
        QVERIFY(!file.sequenceMark());
        QVERIFY(!file.trackNumberMark());
        file.setIdentificationResult(IdSegmentInterpretation::Title, QStringLiteral("Song"));
        file.setIdentificationAccuracy(IdSegmentInterpretation::Title, IdSegmentAccuracy::High);
        // None removes the entry for the accuracy but leaves the result itself in place.
        file.setIdentificationAccuracy(IdSegmentInterpretation::Title, IdSegmentAccuracy::None);
        QVERIFY(file.identificationAccuracies().isEmpty());
        QCOMPARE(file.identificationResults().value(IdSegmentInterpretation::Title).toString(), QStringLiteral("Song"));
        file.setIdentificationAccuracy(IdSegmentInterpretation::Title, IdSegmentAccuracy::Medium);
        // An invalid QVariant removes the result and takes its accuracy with it, so no accuracy is
        // left without a value.
        file.setIdentificationResult(IdSegmentInterpretation::Title, QVariant());
        QVERIFY(file.identificationResults().isEmpty());
        QVERIFY(file.identificationAccuracies().isEmpty());

        auto *result = new IdInterpretationResult(nullptr, 7);
        // The file becomes the parent of the result and so deletes it. It keeps the pointer and
        // makes no copy: the 8 set afterwards is seen through the file.
        file.setFirstPassResult({{IdSegmentInterpretation::TrackNumber, result}});
        QCOMPARE(result->parent(), &file);
        result->setValue(8);
        QCOMPARE(file.firstPassResult().value(IdSegmentInterpretation::TrackNumber)->value().toInt(), 8);
        file.setSequenceMark(true);
        file.setTrackNumberMark(true);
        QVERIFY(file.sequenceMark() && file.trackNumberMark());
    }
};

// The child of folderNamesUnreadable prints the folder names of the path it is given.
int runTest(int argc, char *argv[])
{
    // This comes before the setup of the test environment, as the child must print its one line
    // and nothing else. With the variable set the program returns 0 without running a single test.
    const QByteArray childPath = qgetenv(folderChildEnvironment);
    if (!childPath.isEmpty()) {
        // Each branch creates its own application object, since only one may exist at a time.
        QCoreApplication app(argc, argv);
        printf("NAMES %s\n", qPrintable(IdAudioFile::folderNames(QString::fromUtf8(childPath)).join(QLatin1Char('|'))));
        return 0;
    }
    QCoreApplication app(argc, argv);
    // The environment is prepared once the application object exists and before the first slot
    // runs.
    TestSupport::initTestEnvironment();
    TestIdStrings test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace IdStringsTests

// Names its own function to run, where the other tests use the ready-made main, because the child
// role has to be recognised before the tests are set up.
QUAVERO_TEST_RUNNER(&IdStringsTests::runTest)
#include "tst_idstrings.moc"
