// Naming patterns: their stored form in the settings, read back from a real settings file, the
// folder and file pattern texts, and the default library pattern evaluated on a real MP3 file.
#include "support/Fixtures.h"
#include "support/TestCatalogue.h"
#include "support/TestMain.h"

#include "app/script/NamingPattern.h"
#include "app/script/TsExpression.h"
#include "app/script/TsParser.h"
#include "coreutil/FileStream.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/Settings.h"
#include "tagutil/AudioFile.h"

#include <QTemporaryDir>

// Needed so that a whole pattern can be a column of test data. It stands outside the namespace
// because the macro specialises a template of Qt's.
Q_DECLARE_METATYPE(BasicNamingPattern)

namespace NamingPatternTests {

namespace {

// Every stored value of these tests lies below namingPatternTest, so removing that one key clears
// them all.
const QString patternKey = QStringLiteral("namingPatternTest/pattern");

// The default single-artist album pattern of a new music library.
NamingPattern singleArtistPattern()
{
    NamingPattern pattern;
    pattern.subfolderPath = QStringLiteral("Artists");
    // Each inner list is one folder level, and its strings are the parts that are joined without a
    // separator. The last level gives an empty text unless the disc count is above 1, so an album
    // on one disc gets no disc folder.
    pattern.folderPattern.levels = {{"$if(%albumArtist%,%artist%)"},
                                    {"$date(%releaseDate%,yyyy)", " - ", "%album%"},
                                    {"$ifgreater(%discCount%,1,Disc %discNumber%,)"}};
    pattern.filePattern.levels = {{"$num(%trackNumber%,2)", " - ", "%artist%", " - ", "%album%", " - ", "%title%"}};
    return pattern;
}

BasicNamingPattern levels(const QList<QStringList> &levels, bool isSimple = true)
{
    BasicNamingPattern pattern;
    pattern.isSimple = isSimple;
    pattern.levels = levels;
    return pattern;
}

// Saves the user settings to a file, forgets the pattern and loads the file again.
void roundTripThroughFile(const QString &path)
{
    // The order matters: the file is written first, then the pattern is removed and its absence
    // checked, and only then is the file loaded. Otherwise a test could read values that had never
    // left memory.
    Settings::save_E(path);
    Settings::remove(QStringLiteral("namingPatternTest"));
    QCOMPARE(Settings::count(patternKey), 0);
    Settings::load_E(path);
}

} // namespace

// The tests write a pattern below patternKey, usually send it through a file with
// roundTripThroughFile, and read it back to compare. The last one goes the whole way from stored
// pattern to pattern text, parsed expression and finished name. The tests share the settings
// store, and cleanup empties their part of it in between.
class TestNamingPattern : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;

private slots:
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
        QVERIFY(_dir.isValid());
    }

    // Qt Test calls this after each test function and after each data row, so nothing stored by
    // one row is seen by the next.
    void cleanup()
    {
        Settings::remove(QStringLiteral("namingPatternTest"));
    }

    void nothingStored()
    {
        // A key that holds nothing reads as a simple pattern without levels. This differs from
        // storedForm, where levels exist without a flag and the pattern counts as not simple.
        const BasicNamingPattern basic = BasicNamingPattern::readFromSettings(patternKey);
        QVERIFY(basic.isSimple);
        QVERIFY(basic.levels.isEmpty());
        const NamingPattern pattern = NamingPattern::readFromSettings(patternKey);
        QVERIFY(pattern.subfolderPath.isEmpty());
        QVERIFY(pattern.folderPattern.isSimple && pattern.folderPattern.levels.isEmpty());
        QVERIFY(pattern.filePattern.isSimple && pattern.filePattern.levels.isEmpty());
        QCOMPARE(pattern.folderNamePatternString(), QString());
        QCOMPARE(pattern.fileNamePatternString(), QString());
    }

    void storedForm()
    {
        Settings::setValue(patternKey + "/level[0]/part", QStringLiteral("%artist%"), 0);
        Settings::setValue(patternKey + "/level[0]/part", QStringLiteral(" "), 1);
        // The part is stored empty but read back as a single space, so it keeps its place between
        // its neighbours. That is why the expected level has two spaces in a row.
        Settings::setValue(patternKey + "/level[0]/part", QString(), 2);
        Settings::setValue(patternKey + "/level[0]/part", QStringLiteral(" - "), 3);
        const BasicNamingPattern pattern = BasicNamingPattern::readFromSettings(patternKey);
        // The pattern exists without a flag: not simple.
        QVERIFY(!pattern.isSimple);
        QCOMPARE(pattern.levels, (QList<QStringList>{{"%artist%", " ", " ", " - "}}));
        QCOMPARE(BasicNamingPattern::partsKey(patternKey, 2), patternKey + "/level[2]/part");
    }

    void writeAndReadBack_data()
    {
        QTest::addColumn<BasicNamingPattern>("pattern");
        QTest::newRow("simple levels") << levels({{"a", " - ", "b"}, {"c"}, {"$num(%trackNumber%,2)"}});
        QTest::newRow("advanced") << levels({{"%artist% - %album%"}}, false);
        // The flag has to be stored even when there are no levels. If it were left out, the
        // pattern would read back as simple, like a key that holds nothing.
        QTest::newRow("no levels") << levels({}, false);
        QTest::newRow("blank part") << levels({{"x", " ", "y"}});
    }

    void writeAndReadBack()
    {
        QFETCH(BasicNamingPattern, pattern);
        // Whatever was stored before is replaced.
        BasicNamingPattern::writeToSettings(levels({{"old"}, {"old"}, {"old"}, {"old"}}), patternKey);
        // The pattern written before has four levels, more than any row. An old level that was not
        // removed would show up in the levels read back.
        BasicNamingPattern::writeToSettings(pattern, patternKey);
        // The row's name is part of the file name, so each row loads its own file.
        roundTripThroughFile(_dir.filePath(QString("settings-%1.xml").arg(QTest::currentDataTag())));
        const BasicNamingPattern read = BasicNamingPattern::readFromSettings(patternKey);
        QCOMPARE(read.isSimple, pattern.isSimple);
        QCOMPARE(read.levels, pattern.levels);
    }

    // A part reads back as it was written, tab, line feed and carriage return included, from the
    // store and from the file. What the settings file cannot hold (the other control characters,
    // half of a surrogate pair, U+FFFE and U+FFFF) is named, so that the editors refuse it, and
    // left out should a pattern hold it still.
    void storedTextsReadBack()
    {
        NamingPattern pattern;
        // The carriage return is the hard case in an XML file, since parsers turn a literal one
        // into a line feed.
        pattern.subfolderPath = QStringLiteral("Sub\tfolder\r");
        pattern.folderPattern = levels({{QStringLiteral("%artist%\t"), QStringLiteral("\t-\t")}, {QStringLiteral("a\nb")}});
        // U+1F600 takes two UTF-16 units. Each half alone cannot be stored, but the complete pair
        // must count as storable.
        pattern.filePattern = levels({{QStringLiteral("%title%\r\n"), QStringLiteral("\U0001F600")}});
        QCOMPARE(pattern.unstorableCharacter(), QString());
        NamingPattern::writeToSettings(pattern, patternKey);
        // The first pass reads from the store in memory, the second after the way through the
        // file, so a failure shows which of the two changed the text.
        for (const bool fromFile : {false, true}) {
            if (fromFile)
                roundTripThroughFile(_dir.filePath(QStringLiteral("settings-texts.xml")));
            const NamingPattern read = NamingPattern::readFromSettings(patternKey);
            QCOMPARE(read.subfolderPath, pattern.subfolderPath);
            QCOMPARE(read.folderPattern.levels, pattern.folderPattern.levels);
            QCOMPARE(read.filePattern.levels, pattern.filePattern.levels);
        }
    }

    // Each row has a text, the first character in it that cannot be stored, and what is left of
    // the text after storing.
    void unstorableCharactersAreNamed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("character");
        QTest::addColumn<QString>("stored");
        const QString high(QChar(0xD83D));
        const QString low(QChar(0xDE00));
        // The literal is split because b is a hexadecimal digit and would otherwise belong to the
        // escape before it. Only the first bad character is named, but both are left out.
        QTest::newRow("unit separator") << QStringLiteral("a\x1f\x01" "b") << "U+001F" << "ab";
        QTest::newRow("non-character") << QString("a" + QString(QChar(0xFFFE))) << "U+FFFE" << "a";
        QTest::newRow("high surrogate alone") << QString("Album " + high) << "U+D83D" << "Album ";
        QTest::newRow("low surrogate alone") << QString(low + "x") << "U+DE00" << "x";
        // In the wrong order the halves form no pair, so both are left out and nothing remains.
        // The one named is the low half, as it comes first.
        QTest::newRow("pair reversed") << QString(low + high) << "U+DE00" << "";
        QTest::newRow("pair") << QString(high + low) << "" << QString(high + low);
    }

    void unstorableCharactersAreNamed()
    {
        QFETCH(QString, text);
        QFETCH(QString, character);
        QFETCH(QString, stored);
        QCOMPARE(BasicNamingPattern::unstorableCharacter(text), character);
        NamingPattern pattern;
        // The text is the second part of the file pattern, so the member function must look beyond
        // the first part and beyond the folder pattern to find it.
        pattern.filePattern = levels({{QStringLiteral("%title%"), text}});
        QCOMPARE(pattern.unstorableCharacter(), character);
        NamingPattern::writeToSettings(pattern, patternKey);
        roundTripThroughFile(_dir.filePath(QStringLiteral("settings-unstorable.xml")));
        // A text that loses all its characters is stored as an empty part, and an empty part reads
        // back as one space. This applies to the reversed pair.
        const QList<QStringList> expected{QStringList{"%title%", stored.isEmpty() ? QStringLiteral(" ") : stored}};
        QCOMPARE(NamingPattern::readFromSettings(patternKey).filePattern.levels, expected);
    }

    void patternTexts_data()
    {
        QTest::addColumn<QString>("subfolderPath");
        QTest::addColumn<BasicNamingPattern>("folder");
        QTest::addColumn<BasicNamingPattern>("file");
        QTest::addColumn<QString>("folderText");
        QTest::addColumn<QString>("fileText");
        QTest::newRow("subfolder only") << "Artists" << levels({}) << levels({}) << "Artists" << "";
        // Parts are joined directly and levels with a slash: a and b form one level, c the next,
        // giving "ab/c".
        QTest::newRow("no subfolder") << "" << levels({{"a", "b"}, {"c"}}) << levels({{"x"}}) << "ab/c" << "x";
        // The slash at the end of the subfolder is not doubled when the first level follows.
        QTest::newRow("subfolder with slash") << "Artists/" << levels({{"a"}}) << levels({}) << "Artists/a" << "";
        // A level whose text is empty is passed over, so no double slash appears between a and c.
        QTest::newRow("empty middle level") << "" << levels({{"a"}, {""}, {"c"}}) << levels({}) << "a/c" << "";
        // A file name has no folders, so only the first level of the file pattern counts: x and y
        // are joined and z is ignored.
        QTest::newRow("second file level ignored") << "" << levels({}) << levels({{"x", "y"}, {"z"}}) << "" << "xy";
        QTest::newRow("default") << singleArtistPattern().subfolderPath << singleArtistPattern().folderPattern
                                 << singleArtistPattern().filePattern
                                 << "Artists/$if(%albumArtist%,%artist%)/$date(%releaseDate%,yyyy) - %album%"
                                    "/$ifgreater(%discCount%,1,Disc %discNumber%,)"
                                 << "$num(%trackNumber%,2) - %artist% - %album% - %title%";
    }

    void patternTexts()
    {
        QFETCH(QString, subfolderPath);
        QFETCH(BasicNamingPattern, folder);
        QFETCH(BasicNamingPattern, file);
        NamingPattern pattern;
        pattern.subfolderPath = subfolderPath;
        pattern.folderPattern = folder;
        pattern.filePattern = file;
        QTEST(pattern.folderNamePatternString(), "folderText");
        QTEST(pattern.fileNamePatternString(), "fileText");
    }

    void defaultPatternOnFixture()
    {
        NamingPattern::writeToSettings(singleArtistPattern(), patternKey);
        roundTripThroughFile(_dir.filePath(QStringLiteral("settings-default.xml")));
        const NamingPattern pattern = NamingPattern::readFromSettings(patternKey);
        QCOMPARE(pattern.subfolderPath, QString("Artists"));
        QCOMPARE(pattern.folderPattern.levels, singleArtistPattern().folderPattern.levels);
        QCOMPARE(pattern.filePattern.levels, singleArtistPattern().filePattern.levels);
        QVERIFY(pattern.folderPattern.isSimple && pattern.filePattern.isSimple);

        PartialDateTime::registerMetaType();
        const QString path = TestSupport::Fixtures::copy(QStringLiteral("mpeg/id3v24.mp3"), _dir.path());
        // An empty path means that the fixture could not be copied; the message then gives the
        // reason.
        QVERIFY2(!path.isEmpty(), qPrintable(TestSupport::Fixtures::lastError()));
        AudioFile file(new FileStream(path));
        file.readTag_E(AudioTagType::All, true);

        // Handed to both parser calls as the parent of the trees, which are therefore not deleted
        // here. It must outlive their use below.
        QObject owner;
        const TsExpression *folder = TsParser::parseFormatString_E(pattern.folderNamePatternString(), &owner);
        const TsExpression *name = TsParser::parseFormatString_E(pattern.fileNamePatternString(), &owner);
        // The folder text is cleaned as a path, level by level, and the file name further down as
        // a single name. The slashes between the levels must survive the evaluation for the split
        // to work.
        const QString folderPath = TsExpression::trimmed(folder->evaluateAsFileSystemPath(&file), true);
        const QStringList folderLevels = folderPath.split('/', Qt::SkipEmptyParts);
        // The date is cut to its year, 2001. There is no fourth level, because the disc pattern
        // came out empty for this file.
        QCOMPARE(folderLevels, (QStringList{"Artists", "Fixture Artist", "2001 - Fixture Album"}));
        // $num fills the track number up to two digits, so track 7 becomes "07".
        QCOMPARE(TsExpression::trimmed(name->evaluateAsFileSystemPath(&file), false),
                 QString("07 - Fixture Artist - Fixture Album - Fixture Title"));
    }
};

} // namespace NamingPatternTests

QUAVERO_TEST_GUILESS_MAIN(NamingPatternTests::TestNamingPattern)
#include "tst_namingpattern.moc"
