// Capitalisation and typo unification: the capitalisation vote, the typo thresholds, folder levels
// counted once, the rounds over the strings of real identification models, and the values found for
// artists and albums.
#include "app/identification/IdArtistName.h"
#include "app/identification/IdAudioFile.h"
#include "app/identification/IdAudioFileGroup.h"
#include "app/identification/IdMainHandler.h"
#include "app/identification/IdCapsAndTypoEntry.h"
#include "app/identification/IdCapsAndTypoHandler.h"
#include "app/identification/IdSection.h"
#include "app/identification/IdString.h"
#include "app/identification/IdStringList.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/UpdateSet.h"
#include "coreutil/FileStream.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/TestMain.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

namespace IdCapsAndTyposTests {

using TestSupport::Fixtures;
using TestSupport::Oracle;

namespace {

// An ID3v2.4 tag with the frames whose fields a careless capitalisation would lose or mangle.
const char *const idCapsFixtureScript =
    "import sys\n"
    "from mutagen.id3 import ID3, TIT2, TPE1, COMM, TXXX, WXXX, TSRC, TIPL, TMCL, USLT\n"
    "t = ID3()\n"
    "t.add(TIT2(encoding=3, text=\"hello world\"))\n"
    "t.add(TPE1(encoding=3, text=\"some band\"))\n"
    "t.add(COMM(encoding=3, lang=\"deu\", desc=\"Desc\", text=\"a little note\"))\n"
    "t.add(TXXX(encoding=3, desc=\"first\", text=\"one text\"))\n"
    "t.add(TXXX(encoding=3, desc=\"second\", text=\"two text\"))\n"
    "t.add(WXXX(encoding=3, desc=\"site\", url=\"https://example.org/x\"))\n"
    "t.add(TSRC(encoding=3, text=\"usabc1234567\"))\n"
    "t.add(TIPL(encoding=3, people=[[\"lighting\", \"jo doe\"]]))\n"
    "t.add(TMCL(encoding=3, people=[[\"piano\", \"ann lee\"]]))\n"
    "t.add(USLT(encoding=3, lang=\"eng\", desc=\"words\", text=\"la la la\"))\n"
    "t.save(sys.argv[1], v2_version=4)\n";

} // namespace

// Covers the handler from its pure helpers to saved files. The vote and the threshold are tested
// on plain values, fixCapsAndTypos() on strings cut from paths, fixInterpretationCapsAndTypos() on
// results set by hand, and fixCaps() on the tags of a copied fixture. The models hang on _root,
// which init() creates and cleanup() deletes around every row, so no model passes from one row to
// the next. Settings and _count do carry over.
class TestIdCapsAndTypos : public QObject
{
    Q_OBJECT

    QObject *_root = nullptr;

    // The paths used with this need not exist, since the tests look only at the strings taken from
    // the path and never read the file. Both objects get _root as parent and are valid until
    // cleanup().
    IdAudioFile *makeFile(const QString &path)
    {
        return new IdAudioFile(new AudioFile(new FileStream(path), _root), _root);
    }

    // The running number goes on from call to call. If one call for 1 file uses number 0, the next
    // for 3 files uses 1 to 3, so two patterns with "f%1" never share a folder.
    QList<IdAudioFile *> makeFiles(int count, const QString &pattern)
    {
        QList<IdAudioFile *> files;
        for (int i = 0; i < count; ++i)
            files.append(makeFile(pattern.arg(_count++)));
        return files;
    }

    // For folder names, string 0 is the folder that holds the file and string 1 the one above it.
    // The string must exist and have a section, because neither at() nor first() checks for that
    // gracefully.
    static IdSection *firstSection(const IdAudioFile *file, IdStringType type, int string = 0)
    {
        return file->stringList(type)->strings().at(string)->sections().first();
    }

    // The file read with its tags, the one file of the group and the one it updates.
    AudioFile *readIntoGroup(const QString &path, IdAudioFileGroup *group)
    {
        auto *audioFile = new AudioFile(new FileStream(path), _root);
        audioFile->readTag_E(AudioTagType::All, true);
        auto *file = new IdAudioFile(audioFile, _root);
        group->files = {file};
        group->filesToUpdate = {file};
        return audioFile;
    }

    // Deliberately not reset in init(), so generated paths stay different across all rows and
    // tests of a run.
    int _count = 0;

private slots:
    // Runs once before all tests. The fixed locale keeps the results independent of the machine,
    // and the defaults give every setting a known value until a test sets its own.
    void initTestCase()
    {
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        UiString::createTranslations_E(english, english);
        Settings::loadDefaults_E(QStringLiteral(":/settings/defaults.xml"));
    }

    // Called before each test function and each data row, with cleanup() after it even when a
    // check has failed.
    void init() { _root = new QObject; }
    void cleanup()
    {
        delete _root;
        _root = nullptr;
    }

    // The vote is taken for each character on its own and needs texts that differ in case only.
    void commonCapitalization_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("expected");
        // Without texts there is nothing to vote on, and the result is empty.
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("one") << QStringList{"aBc"} << "aBc";
        // The first letter is upper case in two of three texts, the other letters of "abbey" in
        // one, and the "r" in one. The result "Abbey road" is therefore a form that none of the
        // three texts has.
        QTest::newRow("majority per letter") << QStringList{"abbey road", "Abbey Road", "ABBEY road"} << "Abbey road";
        // Each letter has one vote for either case, and upper case wins the tie.
        QTest::newRow("tie gives upper case") << QStringList{"abbey", "ABBEY"} << "ABBEY";
        // The texts differ in more than case, so there is no common form. The empty result says
        // so, and no text is picked.
        QTest::newRow("different texts") << QStringList{"abbey", "abbot"} << QString();
        // The "1" and the "-" have no case and pass through unchanged, while the letter goes to
        // upper case by two votes to one.
        QTest::newRow("characters without case") << QStringList{"a-1", "A-1", "A-1"} << "A-1";
        // The title-case digraph is neither the lower nor the upper form of itself.
        QTest::newRow("neither case form") << QStringList{QString::fromUtf8("ǅa"), QString::fromUtf8("ǆA")}
                                           << QString::fromUtf8("ǅa");
        // Outside the basic plane: a surrogate pair is one character.
        QTest::newRow("surrogate pairs") << QStringList{QString::fromUtf8("𐐨x"), QString::fromUtf8("𐐀X"),
                                                        QString::fromUtf8("𐐀x")}
                                         << QString::fromUtf8("𐐀x");
    }

    void commonCapitalization()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, expected);
        QCOMPARE(IdCapsAndTypoHandler::commonCapitalization(texts), expected);
    }

    // The position in the list is the number of uses of the doubtful spelling, the value how many
    // uses of the better one are needed. The values fit one and a half times the count, rounded
    // down but at least 3: 2 gives 3, 5 gives 7 and 6 gives 9.
    void typoThreshold()
    {
        const QList<int> expected{3, 3, 3, 4, 6, 7, 9};
        for (int count = 0; count < expected.size(); ++count)
            QCOMPARE(IdCapsAndTypoHandler::typoThreshold(count), expected.at(count));
    }

    // Ten files of one folder give its name once; file names always count.
    void folderLevelsCountOnce()
    {
        // All ten files lie in one folder, so each first folder section reads "Album Name".
        const QList<IdAudioFile *> files = makeFiles(10, QStringLiteral("/music/Album Name/%1 song.mp3"));
        IdCapsAndTypoEntry entry;
        QCOMPARE(entry.relevanceCount(), 0);
        for (IdAudioFile *file : files)
            entry.addSection(firstSection(file, IdStringType::FolderNames));
        QCOMPARE(entry.relevanceCount(), 1);
        // The folder one level up is another level.
        entry.addSection(firstSection(files.first(), IdStringType::FolderNames, 1));
        QCOMPARE(entry.relevanceCount(), 2);
        // Two files from the same folder still add 2, which takes the count from 2 to 4.
        entry.addSection(firstSection(files.first(), IdStringType::FileName));
        entry.addSection(firstSection(files.last(), IdStringType::FileName));
        QCOMPARE(entry.relevanceCount(), 4);
        // Relevance and membership are separate: all 10 + 1 + 2 sections are kept so that each can
        // be rewritten, although they count only 4.
        QCOMPARE(entry.sections.size(), 13);
        // Each string position is listed once. The file names are at position 0, like the
        // innermost folder, and add nothing new.
        QCOMPARE(entry.stringIndexes, QList<int>({0, 1}));
    }

    void capitalizationOfFileNames()
    {
        // Every file has its own folder, so the names are matched across folders.
        const QList<IdAudioFile *> files{makeFile(QStringLiteral("/m/a/abbey road.mp3")),
                                         makeFile(QStringLiteral("/m/b/Abbey Road.mp3")),
                                         makeFile(QStringLiteral("/m/c/ABBEY road.mp3")),
                                         makeFile(QStringLiteral("/m/d/Lone Title.mp3"))};
        IdCapsAndTypoHandler::fixCapsAndTypos(files, nullptr);
        // All three names change, since the voted form is found in none of them. "Lone Title" has
        // no counterpart to vote with and stays.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(firstSection(files.at(i), IdStringType::FileName)->stringData(), QStringLiteral("Abbey road"));
        QCOMPARE(firstSection(files.at(3), IdStringType::FileName)->stringData(), QStringLiteral("Lone Title"));
    }

    // These rows sit on both sides of typoThreshold(): 2 uses need 3, so 2 by 2 fails and 2 by 3
    // passes; 4 uses need 6, so 4 by 5 fails and 4 by 6 passes.
    void typoThresholds_data()
    {
        QTest::addColumn<int>("typoCount");
        QTest::addColumn<int>("rightCount");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("1 by 3") << 1 << 3 << true;
        QTest::newRow("2 by 2") << 2 << 2 << false;
        QTest::newRow("2 by 3") << 2 << 3 << true;
        QTest::newRow("4 by 5") << 4 << 5 << false;
        QTest::newRow("4 by 6") << 4 << 6 << true;
        // Twice as many right spellings are not enough here, although 4 by 6 passes with a smaller
        // ratio. Seven equal spellings are too many to be taken for a typo, and albumValues()
        // shows the same with 7 by 30.
        QTest::newRow("7 by 14") << 7 << 14 << false;
    }

    // File names of different files: the per-type round needs no shared file.
    void typoThresholds()
    {
        QFETCH(int, typoCount);
        QFETCH(int, rightCount);
        QFETCH(bool, replaced);
        const QList<IdAudioFile *> typos = makeFiles(typoCount, QStringLiteral("/m/f%1/Moonlight Sonta.mp3"));
        const QList<IdAudioFile *> right = makeFiles(rightCount, QStringLiteral("/m/f%1/Moonlight Sonata.mp3"));
        IdCapsAndTypoHandler::fixCapsAndTypos(typos + right, nullptr);
        for (const IdAudioFile *file : typos)
            QCOMPARE(firstSection(file, IdStringType::FileName)->stringData(),
                     replaced ? QStringLiteral("Moonlight Sonata") : QStringLiteral("Moonlight Sonta"));
        // The more frequent spelling must survive in every row, whether or not the other one is
        // replaced.
        for (const IdAudioFile *file : right)
            QCOMPARE(firstSection(file, IdStringType::FileName)->stringData(), QStringLiteral("Moonlight Sonata"));
    }

    // Folder names are only compared in the combined round, and there only within one file.
    void combinedRoundNeedsSameFile_data()
    {
        QTest::addColumn<bool>("sameFiles");
        QTest::newRow("same files") << true;
        QTest::newRow("other files") << false;
    }

    void combinedRoundNeedsSameFile()
    {
        QFETCH(bool, sameFiles);
        QList<IdAudioFile *> files;
        // Both cases give the same counts: the folder name counts once and the right spelling
        // three times, which meets the threshold of 3 for one use. Only the sharing of files
        // differs, so that alone must decide the result.
        if (sameFiles) {
            // The suffixes let three files in one folder have the same name, which gives three
            // uses of the right spelling against one folder.
            for (const char *suffix : {"mp3", "flac", "ogg"})
                files.append(makeFile(QStringLiteral("/m/Moonlight Sonta/Moonlight Sonata.") + QLatin1String(suffix)));
        } else {
            // The folder's own files have names unlike it, and the right spelling occurs only in
            // files from other folders.
            files = makeFiles(3, QStringLiteral("/m/Moonlight Sonta/x%1.mp3"));
            files += makeFiles(3, QStringLiteral("/n/g%1/Moonlight Sonata.mp3"));
        }
        IdCapsAndTypoHandler::fixCapsAndTypos(files, nullptr);
        QCOMPARE(firstSection(files.first(), IdStringType::FolderNames)->stringData(),
                 sameFiles ? QStringLiteral("Moonlight Sonata") : QStringLiteral("Moonlight Sonta"));
    }

    // The spaces around a dash belong to the cut, not to the folder's section: the same text in the
    // file names is no typo of it, and a real typo is fixed with the spacing kept.
    void folderSectionSpacing_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        // Here the folder's section has a space in front that the file names lack. If that space
        // counted as a difference, the folder would look like a misspelling of the three file
        // names and lose its spacing.
        QTest::newRow("same text after dash") << "2004 - Harbour Lights" << "2004 - Harbour Lights";
        QTest::newRow("typo after dash") << "2004 - Harbour Lihgts" << "2004 - Harbour Lights";
        // The mirrored case, with the space behind the text.
        QTest::newRow("typo before dash") << "Harbour Lihgts - 2004" << "Harbour Lights - 2004";
    }

    void folderSectionSpacing()
    {
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        QList<IdAudioFile *> files;
        for (const char *suffix : {"mp3", "flac", "ogg"})
            files.append(makeFile(QStringLiteral("/m/%1/Harbour Lights.").arg(folder) + QLatin1String(suffix)));
        IdCapsAndTypoHandler::fixCapsAndTypos(files, nullptr);
        for (const IdAudioFile *file : qAsConst(files)) {
            // The whole folder string is compared and not just a section, so a space lost beside
            // the dash shows up.
            QCOMPARE(file->stringList(IdStringType::FolderNames)->strings().first()->stringData(), expected);
            QCOMPARE(firstSection(file, IdStringType::FileName)->stringData(), QStringLiteral("Harbour Lights"));
        }
    }

    // The same threshold as for file names: 2 uses need 3, and 4 uses need 6, so 5 are too few.
    void albumValues_data()
    {
        QTest::addColumn<int>("typoCount");
        QTest::addColumn<int>("rightCount");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("2 by 3") << 2 << 3 << true;
        QTest::newRow("4 by 5") << 4 << 5 << false;
        QTest::newRow("7 by 30") << 7 << 30 << false;
    }

    void albumValues()
    {
        QFETCH(int, typoCount);
        QFETCH(int, rightCount);
        QFETCH(bool, replaced);
        const QList<IdAudioFile *> typos = makeFiles(typoCount, QStringLiteral("/m/%1.mp3"));
        const QList<IdAudioFile *> right = makeFiles(rightCount, QStringLiteral("/m/%1.mp3"));
        // The two spellings differ by a missing letter and by case. A replacement has to mend
        // both, and a refused one must leave the value exactly as it was.
        for (IdAudioFile *file : typos)
            file->setIdentificationResult(IdSegmentInterpretation::Album, QStringLiteral("abbey rod"));
        for (IdAudioFile *file : right)
            file->setIdentificationResult(IdSegmentInterpretation::Album, QStringLiteral("Abbey Road"));
        // A file without an album takes part in the run and must come out without one. The check
        // uses contains(), because value() would give an invalid variant for a missing entry and
        // not show the difference so plainly.
        IdAudioFile *without = makeFile(QStringLiteral("/m/none.mp3"));
        IdCapsAndTypoHandler::fixInterpretationCapsAndTypos(typos + right + QList<IdAudioFile *>{without},
                                                            IdSegmentInterpretation::Album);
        for (const IdAudioFile *file : typos)
            QCOMPARE(file->identificationResults().value(IdSegmentInterpretation::Album).toString(),
                     replaced ? QStringLiteral("Abbey Road") : QStringLiteral("abbey rod"));
        QVERIFY(!without->identificationResults().contains(IdSegmentInterpretation::Album));
    }

    // Floating and fixed parts are voted separately over the files of the better spelling.
    void artistValues()
    {
        // The floating part is set first, so it is already there when the fixed part arrives and
        // the two reach the name as given.
        const auto setArtist = [](IdAudioFile *file, const QString &floating, const QString &fixed) {
            IdArtistName name;
            name.setFloatingPart(floating);
            name.setFixedPart(fixed);
            file->setIdentificationResult(IdSegmentInterpretation::Artist, QVariant::fromValue(name));
        };
        const QList<IdAudioFile *> files = makeFiles(5, QStringLiteral("/m/%1.mp3"));
        // One "Lantern" stands against three "Lanterns", which meets the threshold. The floating
        // part has to follow as well, from "the" to "The".
        setArtist(files.at(0), QStringLiteral("the"), QStringLiteral("Lantern"));
        // An artist of a quite different spelling, to show that the correction stays with the
        // names that resemble each other.
        setArtist(files.at(1), QStringLiteral("Quill,"), QStringLiteral("Ada"));
        for (int i = 2; i < files.size(); ++i)
            setArtist(files.at(i), QStringLiteral("The"), QStringLiteral("Lanterns"));
        IdCapsAndTypoHandler::fixInterpretationCapsAndTypos(files, IdSegmentInterpretation::Artist);
        const IdArtistName fixed =
            files.first()->identificationResults().value(IdSegmentInterpretation::Artist).value<IdArtistName>();
        QCOMPARE(fixed.floatingPart(), QStringLiteral("The"));
        QCOMPARE(fixed.fixedPart(), QStringLiteral("Lanterns"));
        const IdArtistName other =
            files.at(1)->identificationResults().value(IdSegmentInterpretation::Artist).value<IdArtistName>();
        QCOMPARE(other.fixedPart(), QStringLiteral("Ada"));
    }

    // The words that name featured artists stay as written in every style; other words change.
    void fixCapsKeepsFeaturingWords_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("song title") << 0 << "song feat. someone" << "Song feat. Someone";
        // The bracket in front of "ft." does not hide the word, and the name behind it is still
        // capitalised.
        QTest::newRow("song title, ft") << 0 << "song (ft. someone)" << "Song (ft. Someone)";
        QTest::newRow("each word") << 4 << "song featuring someone" << "Song featuring Someone";
        QTest::newRow("upper case") << 5 << "song feat. someone" << "SONG feat. SOMEONE";
        // This style lowers the other words, while "FEAT." keeps its capitals. The word is thus
        // recognised in either case and left as written, not turned into a fixed form.
        QTest::newRow("written in capitals") << 2 << "SONG FEAT. SOMEONE" << "song FEAT. someone";
        // "featured" only begins like one of these words, so it is capitalised like any other.
        QTest::newRow("a longer word") << 0 << "featured artist" << "Featured Artist";
    }

    void fixCapsKeepsFeaturingWords()
    {
        QFETCH(int, style);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = Fixtures::copy(QStringLiteral("mpeg/cbr128.mp3"), dir.path());
        QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
        IdAudioFileGroup group;
        AudioFile *audioFile = readIntoGroup(path, &group);
        // Settings outlive the test, so each test that calls fixCaps() sets the style it needs
        // beforehand.
        QVERIFY(Settings::setIntValue(IdMainHandler::capitalizationStyleSetting, style));
        // Selects all tag fields for capitalisation, so the outcome does not hinge on which fields
        // the defaults include.
        UpdateSet::writeToSettings(UpdateSet::updateAllSet(), IdMainHandler::capitalizationUpdateSetSetting);
        // The braces matter: with round brackets this line would declare a function instead of an
        // object.
        ModelUpdateOperation operation{AudioFileSelection()};
        // The operation's tag for this file is the one that fixCaps() changes. The title is put in
        // before the call and read from the same tag after it, so the file need not be saved.
        AudioTag *tag = operation.newAudioTag(audioFile);
        // A negative return value means the title was not set, in which case the comparison below
        // would say nothing about the capitalisation.
        QVERIFY(tag->setTagValue(TagItemType::Title, text, 0) >= 0);
        IdCapsAndTypoHandler::fixCaps({&group}, &operation);
        QCOMPARE(tag->tagString(TagItemType::Title, 0), expected);
    }

    // Upper case over every tag field: the texts change, the other fields of each frame stay.
    void fixCapsKeepsFieldsOfSavedFile()
    {
        QTemporaryDir dir;
        const QString path = Fixtures::copy(QStringLiteral("mpeg/cbr128.mp3"), dir.path());
        QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
        // With -c the path arrives as sys.argv[1], where the script expects it. The option -I
        // keeps Python's environment variables and the user's own packages out of the run.
        const Oracle::Result made =
            Oracle::run(QStringLiteral("/usr/bin/python3"), {"-I", "-c", idCapsFixtureScript, path});
        QVERIFY2(made.ok(), made.err.constData());
        // Mutagen reads the frames independently of the code under test, both before and after.
        const QJsonObject before = Oracle::mutagen(path).value("id3").toObject().value("frames").toObject();
        // Stops here if the frames could not be written or read. An empty object would make the
        // later comparisons with before meaningless.
        QVERIFY2(before.contains("TIPL"), qPrintable(Oracle::lastError()));

        IdAudioFileGroup group;
        AudioFile *audioFile = readIntoGroup(path, &group);

        // With this style the texts stay as they are, even though all fields are selected.
        QVERIFY(Settings::setIntValue(IdMainHandler::capitalizationStyleSetting, 1));
        UpdateSet::writeToSettings(UpdateSet::updateAllSet(), IdMainHandler::capitalizationUpdateSetSetting);
        ModelUpdateOperation unchanged{AudioFileSelection()};
        AudioTag *untouched = unchanged.newAudioTag(audioFile);
        IdCapsAndTypoHandler::fixCaps({&group}, &unchanged);
        QCOMPARE(untouched->tagString(TagItemType::Title, 0), QStringLiteral("hello world"));

        QVERIFY(Settings::setIntValue(IdMainHandler::capitalizationStyleSetting, 5));
        // A second operation starts again from the tag of the file, so the run before has no part
        // in this result.
        ModelUpdateOperation operation{AudioFileSelection()};
        AudioTag *tag = operation.newAudioTag(audioFile);
        IdCapsAndTypoHandler::fixCaps({&group}, &operation);
        // The file gets a copy, so it does not share the tag object with the operation. Saving
        // matters because the checks below look at what is on disk, not at the tag in memory.
        audioFile->setTag(tag->clone(nullptr), AudioTagType::All);
        audioFile->saveTag_E(AudioTagType::All);

        const QJsonObject after = Oracle::mutagen(path).value("id3").toObject().value("frames").toObject();
        QVERIFY2(!after.isEmpty(), qPrintable(Oracle::lastError()));
        // The array has exactly one element, so the change must not have split or doubled the text
        // either.
        QCOMPARE(after.value("TIT2").toArray(), QJsonArray{"HELLO WORLD"});
        QCOMPARE(after.value("TPE1").toArray(), QJsonArray{"SOME BAND"});
        // Mutagen builds this key from the description and the language. If either had been put in
        // capitals, the lookup would give an empty object and both checks below would fail.
        const QJsonObject comment = after.value("COMM:Desc:deu").toObject();
        QCOMPARE(comment.value("desc").toString(), QStringLiteral("Desc"));
        QCOMPARE(comment.value("lang").toString(), QStringLiteral("deu"));
        // The two frames are told apart only by their descriptions, so both must still be found
        // under their old ones.
        QCOMPARE(after.value("TXXX:first").toObject().value("desc").toString(), QStringLiteral("first"));
        QCOMPARE(after.value("TXXX:second").toObject().value("desc").toString(), QStringLiteral("second"));
        QVERIFY(after.contains("USLT:words:eng"));
        // These frames are compared as a whole, because an address and a recording code are not
        // text to be capitalised: "usabc1234567" stays in lower case even in the upper-case style.
        for (const char *key : {"WXXX:site", "TSRC"})
            QCOMPARE(after.value(key), before.value(key));
        // The involved people keep role and name, in whichever of the two frames they are written.
        const QString people = after.value("TIPL").toString() + after.value("TMCL").toString();
        // The pairs are expected in lower case, so the upper-case style must not reach them. A
        // frame that is absent adds an empty string to the text searched here and does no harm.
        QVERIFY2(people.contains(QStringLiteral("['lighting', 'jo doe']")), qPrintable(people));
        QVERIFY2(people.contains(QStringLiteral("['piano', 'ann lee']")), qPrintable(people));
    }
};

} // namespace IdCapsAndTyposTests

QUAVERO_TEST_GUILESS_MAIN(IdCapsAndTyposTests::TestIdCapsAndTypos)
#include "tst_idcapsandtypos.moc"
