// Artist names in their plain, sortable and index forms, and the stage that gives the sections of
// one artist one form across the files of a run.
#include "app/identification/IdArtistName.h"
#include "app/identification/IdAudioFile.h"
#include "app/identification/IdConsistentArtistEntry.h"
#include "app/identification/IdConsistentArtistHandler.h"
#include "app/identification/IdSection.h"
#include "app/identification/IdString.h"
#include "app/identification/IdStringHandler.h"
#include "app/identification/IdStringList.h"
#include "support/AlbumFiles.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "tagutil/AudioFile.h"

#include <QTemporaryDir>

namespace IdArtistTests {

namespace {

// Builds the name from text by way of setName(), so each caller gets what the parser makes of its
// text rather than parts set by hand.
IdArtistName parsedName(const QString &text)
{
    IdArtistName name;
    name.setName(text);
    return name;
}

// Joins the section texts with a bar, so one string shows both the words and where the cuts lie.
// Nothing is trimmed: "Lanterns |-| Song A" stands for the three sections "Lanterns ", "-" and "
// Song A".
QString sectionTexts(const IdString *string)
{
    QStringList texts;
    for (const IdSection *section : string->sections())
        texts << section->stringData();
    return texts.join(QLatin1Char('|'));
}

} // namespace

// Tests artist names on three levels: the name object alone, an entry that collects sections of
// one artist, and the handler that runs over whole files. Slots ending in _data fill the table for
// the slot of the same name, which then runs once per row. The tests with files create them in a
// temporary directory, run the handler and read the strings back from the same IdAudioFile
// objects.
class TestIdArtist : public QObject
{
    Q_OBJECT

private slots:
    // The parts "The" and "Lanterns" give the plain form "The Lanterns" and the sortable form
    // "Lanterns, The". The index form is lower case without spaces or punctuation. It drops an
    // article but keeps a first name: "lanterns", but "adaquill".
    void setName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("floating");
        QTest::addColumn<QString>("fixed");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("sortable");
        QTest::addColumn<QString>("index");
        QTest::newRow("trailing article") << "Lanterns, The" << "The" << "Lanterns" << "The Lanterns"
                                          << "Lanterns, The" << "lanterns";
        QTest::newRow("leading article") << "The Lanterns" << "The" << "Lanterns" << "The Lanterns"
                                         << "Lanterns, The" << "lanterns";
        // Where a text is split, surplus spaces go. A text that stays whole keeps them, as "  Solo
        // " shows below, and only its index form loses them.
        QTest::newRow("spaced article") << "  The   Lanterns  " << "The" << "Lanterns" << "The Lanterns"
                                        << "Lanterns, The" << "lanterns";
        // One word behind the comma becomes the floating part even if it is no article. Without
        // the comma nothing marks "Ada" as a first name, so the next row keeps the text whole, yet
        // both rows share the index "adaquill".
        QTest::newRow("first name behind comma") << "Quill, Ada" << "Ada" << "Quill" << "Ada Quill" << "Quill, Ada"
                                                 << "adaquill";
        QTest::newRow("first name in front stays") << "Ada Quill" << "" << "Ada Quill" << "Ada Quill"
                                                   << "Ada Quill" << "adaquill";
        QTest::newRow("single word keeps spaces") << "  Solo  " << "" << "  Solo  " << "  Solo  " << "  Solo  "
                                                  << "solo";
        // With no other word to attach to, the article is the fixed part and also stays in the
        // index, which would otherwise be empty.
        QTest::newRow("article alone") << "The" << "" << "The" << "The" << "The" << "the";
        // Three words follow this comma, so it belongs to the name and nothing is moved to the
        // front.
        QTest::newRow("comma before several words") << "Earth, Wind and Fire" << "" << "Earth, Wind and Fire"
                                                    << "Earth, Wind and Fire" << "Earth, Wind and Fire"
                                                    << "earthwindandfire";
        // The article is recognised in either case but keeps the case it was written in.
        QTest::newRow("lower-case article") << "Lanterns, the" << "the" << "Lanterns" << "the Lanterns"
                                            << "Lanterns, the" << "lanterns";
        QTest::newRow("empty") << "" << "" << "" << "" << "" << "";
    }

    // QTEST compares each result with the column of that name in the current row. The argument of
    // name() chooses between the plain form (false) and the sortable form (true).
    void setName()
    {
        QFETCH(QString, text);
        const IdArtistName name = parsedName(text);
        QTEST(name.floatingPart(), "floating");
        QTEST(name.fixedPart(), "fixed");
        QTEST(name.name(false), "plain");
        QTEST(name.name(true), "sortable");
        QTEST(name.indexName(), "index");
    }

    // The flag fixedPart chooses the setter and part is its argument. The last two columns hold
    // both parts afterwards, since setting one part can also change the other.
    void setParts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fixedPart");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("floating");
        QTest::addColumn<QString>("fixed");
        // The text ends in the new fixed part, so what stands before it becomes the floating part:
        // "Ada Quill" minus "Quill" leaves "Ada".
        QTest::newRow("fixed part splits off first name") << "Ada Quill" << true << "Quill" << "Ada" << "Quill";
        // The spelling already in the name wins over the one passed in: "quill" finds "Quill" and
        // leaves it capitalised.
        QTest::newRow("fixed part ignores case") << "Ada Quill" << true << "quill" << "Ada" << "Quill";
        QTest::newRow("fixed part before comma") << "Quill, Ada Bea" << true << "Quill" << "Ada Bea" << "Quill";
        // Both texts have the index "adaquill", so there is nothing to split off. The new text is
        // taken as given, with its two spaces.
        QTest::newRow("fixed part of same index") << "Ada Quill" << true << "ada  quill" << "" << "ada  quill";
        // "Solo" does not occur in the old name, so it replaces the whole name and is trimmed.
        // Nothing of "Ada Quill" is left over as a floating part.
        QTest::newRow("fixed part elsewhere trimmed") << "Ada Quill" << true << "  Solo " << "" << "Solo";
        // A floating part exists already, so only the fixed part is replaced and "Ada" is not
        // split off a second time.
        QTest::newRow("fixed part beside floating") << "Quill, Ada" << true << "Ada Quill" << "Ada" << "Ada Quill";
        // Setting the value the name already has changes nothing, so here the outer spaces
        // survive, unlike in the row with " Solo " above.
        QTest::newRow("fixed part unchanged") << "  Solo  " << true << "  Solo  " << "" << "  Solo  ";
        QTest::newRow("floating part from front") << "Ada Quill" << false << "Ada" << "Ada" << "Quill";
        QTest::newRow("floating part ignores case") << "Ada Quill" << false << "ADA" << "Ada" << "Quill";
        QTest::newRow("floating part behind comma") << "Quill, Ada Bea" << false << "Ada Bea" << "Ada Bea"
                                                    << "Quill";
        // The name does not start with this part, so the part is trimmed and added, and the fixed
        // part stays as it was.
        QTest::newRow("floating part added") << "Lanterns" << false << " The " << "The" << "Lanterns";
        QTest::newRow("floating part replaced") << "Quill, Ada" << false << "Bea" << "Bea" << "Quill";
        QTest::newRow("floating part removed") << "The Lanterns" << false << "" << "" << "Lanterns";
        QTest::newRow("floating part unchanged") << "Quill, Ada" << false << "Ada" << "Ada" << "Quill";
        // A part made of spaces counts as empty. It neither splits the name nor becomes a floating
        // part.
        QTest::newRow("blank floating part") << "Ada Quill" << false << "  " << "" << "Ada Quill";
        // The dots in "A.B." must not keep the part from being found at the start of the text.
        QTest::newRow("floating part with pattern characters") << "A.B. Quill" << false << "A.B." << "A.B."
                                                               << "Quill";
    }

    void setParts()
    {
        QFETCH(QString, text);
        QFETCH(bool, fixedPart);
        QFETCH(QString, part);
        IdArtistName name = parsedName(text);
        if (fixedPart)
            name.setFixedPart(part);
        else
            name.setFloatingPart(part);
        QTEST(name.floatingPart(), "floating");
        QTEST(name.fixedPart(), "fixed");
    }

    void variant()
    {
        const IdArtistName name = parsedName(QStringLiteral("The Lanterns"));
        const QVariant value = QVariant::fromValue(name);
        QCOMPARE(QByteArray(value.typeName()), QByteArray("IdArtistName"));
        // Looking a type up by its name works only after registration, which fromValue() has done
        // above. For an unknown name type() gives 0.
        QCOMPARE(QMetaType::type("IdArtistName"), qMetaTypeId<IdArtistName>());
        QCOMPARE(value.value<IdArtistName>().name(true), QStringLiteral("Lanterns, The"));
        // Two separately built names must compare equal by value inside a QVariant: both texts
        // parse to "The" and "Lanterns". The last check uses a name with the same index "lanterns"
        // but no article, so the comparison has to look at more than the index.
        QVERIFY(value == QVariant::fromValue(parsedName(QStringLiteral("Lanterns, The"))));
        QVERIFY(value != QVariant::fromValue(parsedName(QStringLiteral("Lanterns"))));
    }

    void isSimilarArtist_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("similar");
        QTest::newRow("sortable and plain") << "Lanterns, The" << "The Lanterns" << true;
        QTest::newRow("article left out") << "The Lanterns" << "lanterns" << true;
        QTest::newRow("first name behind comma") << "Quill, Ada" << "Ada Quill" << true;
        // Two differences at once: the article is missing and two letters are swapped, "lantrens"
        // for "lanterns".
        QTest::newRow("typing slip") << "The Lanterns" << "Lantrens" << true;
        QTest::newRow("other artist") << "Ada Quill" << "The Lanterns" << false;
        // A missing article is forgiven, a missing first name is not, because "Ada Quill" and
        // "Quill" may be two artists.
        QTest::newRow("first name is no article") << "Ada Quill" << "Quill" << false;
    }

    void isSimilarArtist()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        // Both orders are checked because the result must not depend on which name comes first.
        QTEST(IdStringHandler::isSimilarArtist(a, b), "similar");
        QTEST(IdStringHandler::isSimilarArtist(b, a), "similar");
    }

    // An entry takes sections of one index name only; one other name ends it for good.
    void entry()
    {
        // The entry works on pointers to sections of these strings. They are declared before it
        // and so are destroyed after it.
        IdString first(QStringLiteral("The Lanterns"));
        IdString second(QStringLiteral("Lanterns"));
        IdString other(QStringLiteral("Ada Quill"));
        IdString third(QStringLiteral("Lanterns"));
        IdSection *firstSection = first.sections().first();
        IdConsistentArtistEntry entry;
        entry.addSection(firstSection, parsedName(first.stringData()));
        entry.addSection(second.sections().first(), parsedName(second.stringData()));
        QVERIFY(entry.isConsistent());
        QCOMPARE(entry.indexName(), QStringLiteral("lanterns"));
        // The second name has no floating part and adds none to the list, not even an empty one.
        QCOMPARE(entry.floatingParts(), QStringList{QStringLiteral("The")});
        // The index "adaquill" differs from "lanterns", which makes the entry inconsistent.
        entry.addSection(other.sections().first(), parsedName(other.stringData()));
        QVERIFY(!entry.isConsistent());
        // This name would have matched the index, but it comes after the break. Both counts stay
        // at 2, so neither "Ada Quill" nor this section was taken in.
        entry.addSection(third.sections().first(), parsedName(third.stringData()));
        QCOMPARE(entry.sections().size(), 2);
        QCOMPARE(entry.names().size(), 2);
        // An inconsistent entry writes nothing back, so the first string keeps its plain form
        // instead of becoming "Lanterns, The".
        entry.updateSections();
        QCOMPARE(first.stringData(), QStringLiteral("The Lanterns"));

        // A name without index text joins any entry.
        IdString blank(QStringLiteral("--"));
        IdConsistentArtistEntry open;
        open.addSection(blank.sections().first(), parsedName(blank.stringData()));
        // The entry has a section but still no index name. The next name that has one supplies it.
        QVERIFY(open.indexName().isEmpty());
        open.addSection(second.sections().first(), parsedName(second.stringData()));
        open.addSection(blank.sections().first(), parsedName(blank.stringData()));
        QVERIFY(open.isConsistent());
        QCOMPARE(open.indexName(), QStringLiteral("lanterns"));
        // The blank section was added before and after "Lanterns" and counts each time: 1 + 1 + 1
        // = 3.
        QCOMPARE(open.sections().size(), 3);
    }

    // File names as a run sees them: the artist sections at one place become one form; the other
    // sections stay.
    void fileNames_data()
    {
        // The expected texts carry the bars of sectionTexts(), so a row also fails if a cut moves
        // or a space beside it is lost.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("article of one in three dropped")
            << QStringList{"The Lanterns - Song A", "Lanterns - Song B", "Lanterns - Song C"}
            << QStringList{"Lanterns |-| Song A", "Lanterns |-| Song B", "Lanterns |-| Song C"};
        // Two of three names carry the article, so all three get it, including the one written
        // without. The common form is the sortable one, which also changes the two that had the
        // article in front.
        QTest::newRow("article of two in three kept")
            << QStringList{"The Lanterns - Song A", "The Lanterns - Song B", "Lanterns - Song C"}
            << QStringList{"Lanterns, The |-| Song A", "Lanterns, The |-| Song B", "Lanterns, The |-| Song C"};
        // Only the comma in the second name tells that "Ada" is a first name. The shared index
        // "adaquill" carries this over to the first.
        QTest::newRow("first name kept in sortable form")
            << QStringList{"Ada Quill - Song A", "Quill, Ada - Song B"}
            << QStringList{"Quill, Ada |-| Song A", "Quill, Ada |-| Song B"};
        // The index names differ, so neither name affects the other, and "The Lanterns" is not
        // even turned into its sortable form.
        QTest::newRow("other artists untouched")
            << QStringList{"The Lanterns - Song A", "Ada Quill - Song A"}
            << QStringList{"The Lanterns |-| Song A", "Ada Quill |-| Song A"};
        // The leading number is a section of its own, so the artists are compared at the next
        // place. The space in front of each name outlives the rewriting.
        QTest::newRow("number sections keep their place")
            << QStringList{"01 The Lanterns - Song A", "02 Lanterns - Song B", "03 Lanterns - Song C"}
            << QStringList{"01| Lanterns |-| Song A", "02| Lanterns |-| Song B", "03| Lanterns |-| Song C"};
        // Taken together regardless of place, the article would occur once in three names and be
        // dropped, as in the first row. It stays because "The Lanterns" stands at a different
        // place from the other two.
        QTest::newRow("second section not compared with first")
            << QStringList{"Song A - The Lanterns", "Lanterns - Song B", "Lanterns - Song C"}
            << QStringList{"Song A |-| The Lanterns", "Lanterns |-| Song B", "Lanterns |-| Song C"};
    }

    void fileNames()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Parent of the objects made below. It is declared after dir and so is destroyed first,
        // which removes its children before the directory is deleted, also when a check returns
        // early.
        QObject root;
        QList<IdAudioFile *> files;
        for (const QString &name : names) {
            AudioFile *audioFile = TestSupport::albumFile(dir.path(), name, {}, true, &root);
            QVERIFY2(audioFile, qPrintable(TestSupport::Fixtures::lastError()));
            files << new IdAudioFile(audioFile, &root);
        }
        // Without a type the call covers file names here and artist tags in artistTags(). With a
        // type, as in equalSectionsKeepWords(), it is limited to strings of that type.
        IdConsistentArtistHandler::ensureArtistNameConsistency(files);
        QStringList actual;
        for (const IdAudioFile *file : files)
            actual << sectionTexts(file->stringList(IdStringType::FileName)->strings().first());
        QCOMPARE(actual, expected);
    }

    // Sections that already agree keep their words: nothing is rewritten.
    void equalSectionsKeepWords()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QObject root;
        QList<IdAudioFile *> files;
        for (const QString &name : {QStringLiteral("Lanterns - Song A"), QStringLiteral("Lanterns - Song B")}) {
            AudioFile *audioFile = TestSupport::albumFile(dir.path(), name, {}, true, &root);
            QVERIFY2(audioFile, qPrintable(TestSupport::Fixtures::lastError()));
            files << new IdAudioFile(audioFile, &root);
        }
        IdString *string = files.first()->stringList(IdStringType::FileName)->strings().first();
        // The flags are set before the words are fetched, so the list below describes the string
        // as the handler finds it.
        string->setSectionFlags(IdSectionSplitModeFlags(3));
        const QList<IdWord *> words = string->words();
        IdConsistentArtistHandler::ensureArtistNameConsistency(files, IdStringType::FileName);
        // The lists hold pointers, so this compares the word objects themselves. A comparison of
        // the text would not notice a section rewritten with the same words.
        QCOMPARE(string->words(), words);
    }

    // Artist tags: every artist string of a file is a string position of its own.
    void artistTags()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QObject root;
        QList<IdAudioFile *> files;
        const QStringList artists{QStringLiteral("Lanterns, The"), QStringLiteral("The Lanterns"),
                                  QStringLiteral("Lanterns"), QStringLiteral("Ada Quill")};
        // The first three artists share the index "lanterns" and two of them carry the article, so
        // all three end as "Lanterns, The". "Ada Quill" stays as it is and does not keep the
        // others from being unified.
        for (int i = 0; i < artists.size(); ++i) {
            TestSupport::TrackTags tags;
            tags.artist = artists.at(i);
            tags.title = QStringLiteral("Song");
            AudioFile *audioFile =
                TestSupport::albumFile(dir.path(), QStringLiteral("track %1").arg(i + 1), tags, false, &root);
            QVERIFY2(audioFile, qPrintable(TestSupport::Fixtures::lastError()));
            files << new IdAudioFile(audioFile, &root);
        }
        IdConsistentArtistHandler::ensureArtistNameConsistency(files);
        QStringList actual;
        for (const IdAudioFile *file : files)
            actual << file->stringList(IdStringType::Artist)->strings().first()->stringData();
        QCOMPARE(actual, (QStringList{"Lanterns, The", "Lanterns, The", "Lanterns, The", "Ada Quill"}));
        // The title tags are no artist strings.
        QCOMPARE(files.first()->stringList(IdStringType::Title)->strings().first()->stringData(),
                 QStringLiteral("Song"));
    }

    // The file is made without tags, so a run limited to artist strings finds nothing to do and
    // must leave the file name alone. The second call does the same with no files at all.
    void noStringsOfType()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QObject root;
        AudioFile *audioFile = TestSupport::albumFile(dir.path(), QStringLiteral("The Lanterns"), {}, true, &root);
        QVERIFY(audioFile);
        QList<IdAudioFile *> files{new IdAudioFile(audioFile, &root)};
        IdConsistentArtistHandler::ensureArtistNameConsistency(files, IdStringType::Artist);
        IdConsistentArtistHandler::ensureArtistNameConsistency({}, IdStringType::FileName);
        QCOMPARE(files.first()->stringList(IdStringType::FileName)->strings().first()->stringData(),
                 QStringLiteral("The Lanterns"));
    }
};

} // namespace IdArtistTests

// The Q_OBJECT class is defined in this .cpp file, so the moc output has to be included here as
// well. Without it the class has no meta-object and the program does not link.
QUAVERO_TEST_GUILESS_MAIN(IdArtistTests::TestIdArtist)
#include "tst_idartist.moc"
