// Segments of identification strings and the segment groups that take them: what a segment takes
// from its words, scores and their sums, the value text, membership and chaining rules.
#include "app/identification/IdAudioFile.h"
#include "app/identification/IdDefaultGroup.h"
#include "app/identification/IdSegment.h"
#include "app/identification/IdSegmentGroup.h"
#include "app/identification/IdString.h"
#include "app/identification/IdVersionItem.h"
#include "app/identification/IdWord.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "support/IdSegmentFiles.h"
#include "support/TestCatalogue.h"
#include "support/TestMain.h"
#include "tagutil/TagItemType.h"

#include <QPointer>
#include <QTemporaryDir>

namespace IdSegmentsTests {

using TestSupport::IdFileSpec;
using Interpretation = IdSegmentInterpretation;

namespace {

// The exact count matters to construction(), which expects 0 or 1, so an event that was logged
// twice is noticed as well as one that is absent.
int countId(const BufferedLogger &logger, quint32 id)
{
    int count = 0;
    for (const LogEvent &event : logger.events())
        count += event.id() == id ? 1 : 0;
    return count;
}

// The file most tables work on: one folder name, file name and tag field holding the same artist.
const IdFileSpec &lanternsSpec()
{
    // Fields are positional: folder, file name, artist, album, title, track number, then two left
    // empty. A "|" separates several strings of one tag, so "artist#1" picks "Lanterns, The" and
    // "title#1" picks "(Live)". Many tables depend on these texts, down to the track "1" that has
    // to equal the "01" of the file name, so a change here shifts their expected results.
    static const IdFileSpec spec{QStringLiteral("Music/The Lanterns"),
                                 QStringLiteral("01 - The Lanterns - Harbour Song"),
                                 QStringLiteral("The Lanterns|Lanterns, The"),
                                 QStringLiteral("The Lanterns"),
                                 QStringLiteral("Harbour Song|(Live)"),
                                 QStringLiteral("1"),
                                 QString(),
                                 QString()};
    return spec;
}

IdStringType sourceType(const QString &source)
{
    // A name that is not in this map yields a value-initialised IdStringType from QMap::value(),
    // not an error, so a new source word must be added here before a table can use it.
    static const QMap<QString, IdStringType> types{
        {QStringLiteral("dir"), IdStringType::FolderNames}, {QStringLiteral("file"), IdStringType::FileName},
        {QStringLiteral("artist"), IdStringType::Artist},   {QStringLiteral("album"), IdStringType::Album},
        {QStringLiteral("title"), IdStringType::Title},     {QStringLiteral("track"), IdStringType::TrackNumber},
    };
    return types.value(source);
}

// A segment from a short description: "<source>[#index] <*|first-last> [c<cardinality>]
// [t<segment type>] [s<split type>] [T<title score>] [A<artist score>] [F<file interpretation>]".
// The marks are put on the words first (replacing earlier ones), the scores set afterwards.
IdSegment *segmentFromSpec(IdAudioFile *file, const QString &spec)
{
    // For example, "file 1-2 c5 A45" gives the source "file", the range "1-2" and the marks "c5"
    // and "A45". The first two parts must be present, because they are read by position with at().
    const QStringList parts = spec.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList source = parts.at(0).split(QLatin1Char('#'));
    // Without a "#", source.value(1) is an empty string and toInt() makes it 0, so "title" means
    // the first title string and "title#1" the second.
    IdString *string = TestSupport::idString(file, sourceType(source.at(0)), source.value(1).toInt());
    // Callers get null when the file has no such string; makeGroup() passes that on to the test.
    if (!string)
        return nullptr;
    // "*" leaves both ends at -1, which idWords() and idSegment() receive as the request for the
    // whole string.
    int first = -1;
    int last = -1;
    // Both ends have to be written, even for one word: "0-0" is the first word, while a bare "3"
    // would give first 3 and last 0, as the absent second section converts to 0. Positions skip
    // the separators, so "file 3-4" is "Harbour Song" in "01 - The Lanterns - Harbour Song".
    if (parts.at(1) != QLatin1String("*")) {
        first = parts.at(1).section(QLatin1Char('-'), 0, 0).toInt();
        last = parts.at(1).section(QLatin1Char('-'), 1, 1).toInt();
    }
    const QList<IdWord *> words = TestSupport::idWords(string, first, last);
    // Keyed by the first letter, with case kept apart: "t2" sets a segment type and "T30" a title
    // score. When a letter is repeated, the last one wins. Negative numbers work too, so "A-40"
    // becomes -40 under 'A'.
    QMap<QChar, int> values;
    for (const QString &part : parts.mid(2))
        values.insert(part.at(0), part.mid(1).toInt());
    // This has to happen before the segment is built, because the segment takes its type, split
    // type and cardinality from these words. Marks that the description omits are written with
    // their defaults of 1, 1 and 0, and two segments over the same words share whatever was
    // written last.
    for (IdWord *word : qAsConst(words)) {
        word->setCardinality(values.value(QLatin1Char('c'), 1));
        word->setSegmentType(values.value(QLatin1Char('t'), 1));
        word->setSplitType(values.value(QLatin1Char('s'), 0));
    }
    auto *segment = TestSupport::idSegment(file, string, first, last);
    // The check keeps an unnamed score without an entry. Calling interpretationValue() creates
    // one, and hasInterpretationValue() would then report a score the description never gave.
    if (values.contains(QLatin1Char('T')))
        segment->interpretationValue(Interpretation::Title) = values.value(QLatin1Char('T'));
    if (values.contains(QLatin1Char('A')))
        segment->interpretationValue(Interpretation::Artist) = values.value(QLatin1Char('A'));
    // The number is cast straight to the enum, so "F2" is Album and "F3" is Title, the same
    // numbers as in segmentInterpretationMap_data().
    if (values.contains(QLatin1Char('F')))
        segment->setFileInterpretation(Interpretation(values.value(QLatin1Char('F'))));
    return segment;
}

} // namespace

// Each test with files builds them below one temporary directory and hands them a local QObject as
// parent, so the files go when the test function ends. Segments have their file as parent and
// therefore outlive the groups that hold them. Functions ending in _data fill the table for the
// test of the same name, which Qt Test then runs once per row; the column names are the link
// between the two.
class TestIdSegments : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    // Counts on through the whole run, since one test object serves all rows, so no two files
    // share a folder.
    int _fileCount = 0;

    // A new file each time, so that word marks of one case never reach the next.
    IdAudioFile *makeFile(QObject *parent, IdFileSpec spec = lanternsSpec())
    {
        // The prefix goes in front, giving for example "f1/Music/The Lanterns", so the innermost
        // folder keeps the name that the tables rely on. The spec is taken by value, which leaves
        // the shared static one untouched.
        spec.folder = QStringLiteral("f%1/").arg(++_fileCount) + spec.folder;
        return TestSupport::idAudioFile(_dir.path(), spec, parent);
    }

    // Members are added in the given order and without asking canAddSegment(), so a table can also
    // set up groups that a rule might refuse, such as two parts of one file name in
    // possibleTitle_data(). The result is null as soon as one description matches no string.
    IdSegmentGroup *makeGroup(IdAudioFile *file, const QStringList &specs)
    {
        auto *group = new IdSegmentGroup(file);
        for (const QString &spec : specs) {
            IdSegment *segment = segmentFromSpec(file, spec);
            if (!segment)
                return nullptr;
            group->addSegment(segment);
        }
        return group;
    }

private slots:
    void initTestCase()
    {
        // Qt Test runs this before the other slots and skips them if it fails, so no test goes on
        // to create files without a directory.
        QVERIFY(_dir.isValid());
        // Loaded once up front because segmentInterpretationMap() compares the display names of
        // tag item types.
        TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml"));
    }

    // The marks of the words: the first value seen wins, a second different one is logged once.
    void construction_data()
    {
        // The first four columns hold one mark per word and the rest hold the expected result.
        // Entries of "groups" and "group" are indexes into knownGroups, not group types.
        QTest::addColumn<QList<int>>("splitTypes");
        QTest::addColumn<QList<int>>("segmentTypes");
        QTest::addColumn<QList<int>>("cardinalities");
        QTest::addColumn<QList<int>>("groups");
        QTest::addColumn<int>("splitType");
        QTest::addColumn<int>("segmentType");
        QTest::addColumn<int>("cardinality");
        QTest::addColumn<int>("group");
        QTest::addColumn<QList<quint32>>("errors");
        // The words are "a", " ", "b", " ", "c"; group 0 is none.
        const QList<int> none{0, 0, 0, 0, 0};
        const QList<int> ones{1, 1, 1, 1, 1};
        // All split types are 0 here and the segment still reports 1: 0 on a word means not set,
        // and 1 is what remains when no word sets anything.
        QTest::newRow("plain words") << none << ones << ones << none << 1 << 1 << 1 << 0 << QList<quint32>();
        // The zeros before and between the 2s do not count as different values, so the result is 2
        // and nothing is logged.
        QTest::newRow("split types 0, 2, 2") << QList<int>{0, 0, 2, 0, 2} << ones << ones << none << 2 << 1 << 1 << 0
                                             << QList<quint32>();
        QTest::newRow("split types 1 and 2") << QList<int>{1, 0, 2, 0, 0} << ones << ones << none << 1 << 1 << 1 << 0
                                             << QList<quint32>{0xb31925c5_msg};
        // The differing value is on the very last word, so the check has to run through all words
        // even though the result is settled by the first.
        QTest::newRow("segment types 1 and 2") << none << QList<int>{1, 1, 1, 1, 2} << ones << none << 1 << 1 << 1 << 0
                                               << QList<quint32>{0xd180c871_msg};
        // The 1s belong to the two spaces. Only 5, 3 and 4 count, which gives 3; taking the spaces
        // in would give 1.
        QTest::newRow("smallest cardinality of regular words")
            << none << ones << QList<int>{5, 1, 3, 1, 4} << none << 1 << 1 << 3 << 0 << QList<quint32>();
        QTest::newRow("group of a later word") << none << ones << ones << QList<int>{0, 0, 1, 0, 1} << 1 << 1 << 1 << 1
                                               << QList<quint32>();
        // The second group comes first in the text, so it is kept and group 1 is the one reported.
        // The words without a group in between cause no message.
        QTest::newRow("two groups") << none << ones << ones << QList<int>{2, 0, 1, 0, 0} << 1 << 1 << 1 << 2
                                    << QList<quint32>{0xbeac2d1b_msg};
        // The three checks are independent: each keeps its own first value (2, 3 and group 1) and
        // each logs its own message once.
        QTest::newRow("all three mixed") << QList<int>{2, 0, 1, 0, 0} << QList<int>{3, 3, 3, 3, 1} << ones
                                         << QList<int>{1, 0, 2, 0, 0} << 2 << 3 << 1 << 1
                                         << QList<quint32>{0xbeac2d1b_msg, 0xb31925c5_msg, 0xd180c871_msg};
    }

    void construction()
    {
        QFETCH(QList<int>, splitTypes);
        QFETCH(QList<int>, segmentTypes);
        QFETCH(QList<int>, cardinalities);
        QFETCH(QList<int>, groups);
        QObject root;
        // Locals are destroyed in reverse order, so the segment goes first, then the string with
        // its words, and last the root that owns the groups. Neither the words nor the groups
        // disappear while the segment still refers to them.
        IdString string(QStringLiteral("a b c"));
        const QList<IdWord *> words = string.words();
        QCOMPARE(words.size(), 5);
        // The null entry stands for "no group", and two separate objects of the same type make
        // sure that groups are compared by identity and not by type.
        const QList<IdGroup *> knownGroups{nullptr, new IdDefaultGroup(&root), new IdDefaultGroup(&root)};
        for (int i = 0; i < words.size(); ++i) {
            words.at(i)->setSplitType(splitTypes.at(i));
            words.at(i)->setSegmentType(segmentTypes.at(i));
            words.at(i)->setCardinality(cardinalities.at(i));
            words.at(i)->setGroup(knownGroups.at(groups.at(i)));
        }
        // The logger has to exist before the segment, or messages logged while the segment is
        // being constructed would be missed.
        BufferedLogger logger;
        IdSegment segment(&string, words, nullptr);
        QTEST(segment.splitType(), "splitType");
        QTEST(segment.segmentType(), "segmentType");
        QTEST(segment.cardinality(), "cardinality");
        QFETCH(int, group);
        QCOMPARE(segment.group(), knownGroups.at(group));
        // A segment without a group reports type 0 and does not need a group object to ask.
        QCOMPARE(segment.groupType(), group ? IdGroup::defaultGroupType : 0);
        QFETCH(QList<quint32>, errors);
        // All three ids are checked in every row, so a message that the row does not expect fails
        // the test too.
        for (quint32 id : {0xbeac2d1b_msg, 0xb31925c5_msg, 0xd180c871_msg})
            QCOMPARE(countId(logger, id), errors.contains(id) ? 1 : 0);
        // A segment that logged stays usable.
        QCOMPARE(segment.stringData(), QStringLiteral("a b c"));
        // The segment has five words, but the two spaces are not regular.
        QCOMPARE(segment.regularWords().size(), 3);
        QVERIFY(segment.isRegular());
        QVERIFY(!segment.segmentGroup());
    }

    // Version analysis and artist name over the words, and where the segment comes from.
    void textOfSegment()
    {
        QObject root;
        // The second title string consists of nothing but a version text, which is what the check
        // for a segment without regular words needs.
        IdAudioFile *file = makeFile(&root, {QStringLiteral("Music/x"), QStringLiteral("name"),
                                             QStringLiteral("Lanterns, The"), QString(),
                                             QStringLiteral("Harbour Song (Live)|(Live)"), QString(), QString(),
                                             QString()});
        QVERIFY(file);
        IdSegment *title = segmentFromSpec(file, QStringLiteral("title *"));
        QCOMPARE(title->parent(), file);
        QCOMPARE(title->stringType(), IdStringType::Title);
        QCOMPARE(title->stringIndex(), 0);
        QCOMPARE(title->stringData(), QStringLiteral("Harbour Song (Live)"));
        QVERIFY(title->versionItem()->hasVersionType(IdVersionType::Live));
        // The given interpretation follows from where the text was found: a title tag says it is a
        // title, while the file name at the end of this test says nothing.
        QCOMPARE(title->versionItem()->givenInterpretation(), Interpretation::Title);
        // The version text "(Live)" is not part of the name. Trimming makes the comparison ignore
        // white space at the ends.
        QCOMPARE(title->artistName().fixedPart().trimmed(), QStringLiteral("Harbour Song"));
        QVERIFY(title->isRegular());

        IdSegment *liveOnly = segmentFromSpec(file, QStringLiteral("title#1 *"));
        QCOMPARE(liveOnly->stringIndex(), 1);
        // "(Live)" has words but no regular ones. The first rule in canAddSegment_data() uses this
        // same string to be refused.
        QVERIFY(!liveOnly->isRegular());

        IdSegment *artist = segmentFromSpec(file, QStringLiteral("artist *"));
        // The name is split at the comma: "The" becomes the floating part, "Lanterns" the fixed
        // one, and the comma belongs to neither.
        QCOMPARE(artist->artistName().floatingPart(), QStringLiteral("The"));
        QCOMPARE(artist->artistName().fixedPart(), QStringLiteral("Lanterns"));
        IdSegment *name = segmentFromSpec(file, QStringLiteral("file *"));
        QVERIFY(!name->versionItem()->hasGivenInterpretation());
    }

    void segmentInterpretationMap_data()
    {
        // Types are given as plain numbers, and the name column guards them: if the enum were
        // renumbered, the display name would differ and show which row is affected.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("interpretation");
        QTest::newRow("artist") << 11 << "artist" << 1;
        // Sort names share the interpretation of their plain field, so several types can map to
        // one interpretation and the map cannot be inverted.
        QTest::newRow("artist sort name") << 13 << "artist sort name" << 1;
        QTest::newRow("album") << 1 << "album" << 2;
        QTest::newRow("album sort name") << 6 << "album sort name" << 2;
        QTest::newRow("title") << 104 << "title" << 3;
        QTest::newRow("track number") << 108 << "track number" << 4;
        QTest::newRow("track count") << 106 << "track count" << 5;
        QTest::newRow("disc number") << 30 << "disc number" << 6;
        QTest::newRow("disc count") << 28 << "disc count" << 7;
        QTest::newRow("release date") << 94 << "release date" << 8;
        // A type outside the map has to yield 0, the value of None, without being entered in the
        // map.
        QTest::newRow("album artist is none") << 2 << "album artist" << 0;
    }

    void segmentInterpretationMap()
    {
        QFETCH(int, type);
        QFETCH(int, interpretation);
        QTEST(toUiString(TagItemType(type)), "name");
        QCOMPARE(int(IdSegment::toSegmentInterpretation(TagItemType(type))), interpretation);
        QCOMPARE(IdSegment::segmentInterpretationMap().contains(TagItemType(type)), interpretation != 0);
        // Ten is the number of rows above with an interpretation other than 0, so a mapping that
        // is added without a row makes every row fail.
        QCOMPARE(IdSegment::segmentInterpretationMap().size(), 10);
    }

    // Writers hold a reference to a score while readers take copies of all scores: the reference
    // must keep pointing into the segment.
    void scoreReferences()
    {
        QObject root;
        IdAudioFile *file = makeFile(&root);
        QVERIFY(file);
        IdSegment *segment = segmentFromSpec(file, QStringLiteral("artist *"));
        // This reference is held across the copy and the insertions below; both are events that
        // could leave it pointing at the wrong place.
        int &artist = segment->interpretationValue(Interpretation::Artist);
        // QMap shares its data on copying and separates it at the next write. If the scores were
        // simply such a map, the write after this line could move the segment to new data and
        // leave the reference in the data of the copy.
        const QMap<Interpretation, int> copy = segment->interpretationValues();
        // Creates the seven other entries, so the reference also has to survive a growing
        // container.
        for (int i = 2; i <= 8; ++i)
            segment->interpretationValue(Interpretation(i)) = i;
        // Must show up in the segment and not in the copy, which is why both are checked below.
        artist += 7;
        QCOMPARE(segment->interpretationValue(Interpretation::Artist), 7);
        QCOMPARE(copy.value(Interpretation::Artist), 0);
        // Artist from the first call plus the interpretations 2 to 8; each call of
        // interpretationValue() left an entry behind.
        QCOMPARE(segment->interpretationValues().size(), 8);
    }

    // Default and explicit scores, and what each operation does to both.
    void segmentScores()
    {
        QObject root;
        IdAudioFile *file = makeFile(&root);
        QVERIFY(file);
        IdSegment *segment = segmentFromSpec(file, QStringLiteral("artist * A10"));
        QVERIFY(segment->hasInterpretationValue(Interpretation::Artist));
        QVERIFY(!segment->hasInterpretationValue(Interpretation::Album));
        // Replaces the explicit 10 for Artist and also sets the default, which is why Album reads
        // 5 without having been set by itself.
        segment->setAllInterpretationValues(5);
        QCOMPARE(segment->interpretationValue(Interpretation::Artist), 5);
        QCOMPARE(segment->interpretationValue(Interpretation::Album), 5);
        // False a few lines above, true now: the read of Album alone is enough to leave an entry.
        QVERIFY(segment->hasInterpretationValue(Interpretation::Album));
        // Moves the default along with the entries, from 5 to 2, so Title gives 2 although nobody
        // set it.
        segment->adjustAllInterpretationValues(-3);
        QCOMPARE(segment->interpretationValue(Interpretation::Title), 2);
        QCOMPARE(segment->defaultInterpretationValue(), 2);
        segment->interpretationValue(Interpretation::Artist) = 40;
        // The explicit 40 becomes 41 and the default 2 becomes 3. ReleaseDate has no entry yet and
        // reads that new default.
        segment->adjustAllInterpretationValues(1);
        QCOMPARE(segment->interpretationValue(Interpretation::Artist), 41);
        QCOMPARE(segment->interpretationValue(Interpretation::ReleaseDate), 3);

        auto *group = new IdSegmentGroup(file);
        group->addSegment(segment);
        QCOMPARE(segment->segmentGroup(), group);
        // With one member the count bonus is 0 (members minus one), so the sum is just the 41 of
        // the segment.
        QCOMPARE(group->interpretationValue(Interpretation::Artist), 41);
        segment->resetInterpretation();
        QVERIFY(!segment->segmentGroup());
        QVERIFY(segment->interpretationValues().isEmpty());
        QCOMPARE(segment->defaultInterpretationValue(), 0);
        // The value is 0 and not the -1 of an empty group: the segment no longer points to the
        // group, but the group still counts it as a member, giving 0 + (1 - 1).
        QCOMPARE(group->interpretationValue(Interpretation::Artist), 0);

        // A segment outlives a group that took it.
        group->addSegment(segment);
        // The segment belongs to the file, so deleting the group must only clear the pointer in
        // the segment.
        delete group;
        QVERIFY(!segment->segmentGroup());
        // Score changes are passed on to a group's sums, so after the deletion these writes must
        // not reach for the old group.
        segment->interpretationValue(Interpretation::Artist) = 1;
        segment->setAllInterpretationValues(2);
    }

    void fileInterpretation_data()
    {
        // Only a part of the file name accepts a file interpretation. For other sources the setter
        // has no effect and the getter keeps returning None.
        QTest::addColumn<QString>("spec");
        QTest::addColumn<bool>("taken");
        QTest::newRow("file name") << "file 1-2" << true;
        QTest::newRow("folder name") << "dir *" << false;
        QTest::newRow("artist tag") << "artist *" << false;
        QTest::newRow("title tag") << "title *" << false;
    }

    void fileInterpretation()
    {
        QFETCH(QString, spec);
        QFETCH(bool, taken);
        QObject root;
        IdAudioFile *file = makeFile(&root);
        QVERIFY(file);
        IdSegment *segment = segmentFromSpec(file, spec);
        segment->setFileInterpretation(Interpretation::Album);
        QCOMPARE(segment->hasFileInterpretation(), taken);
        QCOMPARE(segment->fileInterpretation(), taken ? Interpretation::Album : Interpretation::None);
        segment->resetInterpretation();
        QVERIFY(!segment->hasFileInterpretation());
    }

    // Sums, the count bonus, adjustments that replace each other, and the accuracy bands.
    void groupScores()
    {
        QObject root;
        IdAudioFile *file = makeFile(&root);
        QVERIFY(file);
        auto *empty = new IdSegmentGroup(file);
        // The value is the sum of the members' scores plus their number minus one, so no members
        // give 0 + 0 - 1 = -1.
        QCOMPARE(empty->interpretationValue(Interpretation::Album), -1);
        QVERIFY(empty->interpretations().isEmpty());
        QCOMPARE(empty->cardinality(), 0);

        IdSegmentGroup *group = makeGroup(file, {QStringLiteral("artist * A10"), QStringLiteral("file 1-2 A20")});
        // 10 + 20 and a bonus of 1 for the second member. This is just above the limit of 30 for
        // High.
        QCOMPARE(group->interpretationValue(Interpretation::Artist), 31);
        QCOMPARE(group->interpretationAccuracy(Interpretation::Artist), IdSegmentAccuracy::High);
        group->setInterpretationAdjustment(Interpretation::Artist, -2);
        // Set twice on purpose: an adjustment replaces the previous one, so the result is 31 - 2 =
        // 29 and not 27. That also drops the accuracy to Medium.
        group->setInterpretationAdjustment(Interpretation::Artist, -2);
        QCOMPARE(group->interpretationValue(Interpretation::Artist), 29);
        QCOMPARE(group->interpretationAccuracy(Interpretation::Artist), IdSegmentAccuracy::Medium);
        QCOMPARE(group->interpretationAdjustment(Interpretation::Artist), -2);
        // Interpretations without explicit scores sum the defaults.
        QCOMPARE(group->interpretationValue(Interpretation::Title), 1);
        // Only Artist with its 29 is listed, although Title has a value above 0 as well.
        QCOMPARE(group->interpretations(), (QList<Interpretation>{Interpretation::Artist}));

        // The sums follow every change of a member's scores.
        group->segments().first()->interpretationValue(Interpretation::Artist) = -30;
        // -30 + 20, plus the bonus of 1, minus the adjustment of 2. The sum had been read before,
        // so a cached 29 would be noticed here.
        QCOMPARE(group->interpretationValue(Interpretation::Artist), -11);
        group->segments().last()->setAllInterpretationValues(5);
        // The last member drops from 20 to 5: -30 + 5 + 1 - 2.
        QCOMPARE(group->interpretationValue(Interpretation::Artist), -26);
        QCOMPARE(group->interpretationValue(Interpretation::Album), 1 + 0 + 5);
        group->segments().first()->adjustAllInterpretationValues(3);
        QCOMPARE(group->interpretationValue(Interpretation::Album), 1 + 3 + 5);
        // The first member is now at -27, so -27 + 5 + 1 - 2. The adjustment stays in place
        // through all changes of the members.
        QCOMPARE(group->interpretationValue(Interpretation::Artist), -23);
        // Reading the sums made explicit entries on the members.
        QVERIFY(group->segments().first()->hasInterpretationValue(Interpretation::Artist));
        IdSegment *third = segmentFromSpec(file, QStringLiteral("artist#1 * A-2"));
        group->addSegment(third);
        // A third member brings its own -2 and raises the bonus by 1, which takes the sum to -24.
        QCOMPARE(group->interpretationValue(Interpretation::Artist), -23 + 1 - 2);
        // Absolute differences between group and segment are added up. Artist gives 22, from -24
        // against -2. Album and Title both stand at 3 + 5 + 0 with a bonus of 2, so 10 against the
        // segment's 0.
        QCOMPARE(group->interpretationDifference(third), 22 + 10 + 10);
        QCOMPARE(group->cardinality(), 1);
        // The second argument chooses between one member of that type being enough (false) and all
        // members having to be of it (true). The file name member makes the strict form fail.
        QVERIFY(group->hasStringType(IdStringType::Artist, false));
        QVERIFY(!group->hasStringType(IdStringType::Artist, true));
        QVERIFY(!group->hasStringType(IdStringType::Album, false));
        // With no members, "all of them" holds and "at least one" does not.
        QVERIFY(empty->hasStringType(IdStringType::Album, true));
        QVERIFY(!empty->hasStringType(IdStringType::Album, false));
    }

    void accuracy_data()
    {
        QTest::addColumn<int>("adjustment");
        QTest::addColumn<int>("accuracy");
        // An empty group has the value -1 plus its adjustment.
        QTest::newRow("-3") << -2 << int(IdSegmentAccuracy::Low);
        // Together the rows mark both edges of Medium: -2 to 29 inclusive, with Low from -3 down
        // and High from 30 up.
        QTest::newRow("-2") << -1 << int(IdSegmentAccuracy::Medium);
        QTest::newRow("29") << 30 << int(IdSegmentAccuracy::Medium);
        QTest::newRow("30") << 31 << int(IdSegmentAccuracy::High);
    }

    void accuracy()
    {
        QFETCH(int, adjustment);
        IdSegmentGroup group;
        group.setInterpretationAdjustment(Interpretation::Title, adjustment);
        QCOMPARE(group.interpretationValue(Interpretation::Title), adjustment - 1);
        QTEST(int(group.interpretationAccuracy(Interpretation::Title)), "accuracy");
        // The adjustment belongs to Title alone; Artist stays at the -1 of an empty group, which
        // is Medium.
        QCOMPARE(group.interpretationAccuracy(Interpretation::Artist), IdSegmentAccuracy::Medium);
    }

    void valueText_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QString>("text");
        const QString full = QStringLiteral("Harbour Song of the Northern Lights");
        // Ends in the middle of the last word, as a text does that was cut at a fixed length.
        const QString cut = QStringLiteral("Harbour Song of the Northern Li");
        QTest::newRow("full form in the title") << "x" << cut << "" << full
                                                << QStringList{"file *", "title *"} << full;
        // The complete text wins even against a title tag, which would otherwise come before the
        // file name.
        QTest::newRow("full form in the file name") << "x" << full << "" << cut
                                                    << QStringList{"title *", "file *"} << full;
        // The members are listed from the weakest source to the strongest, so the result cannot
        // come from simply taking the first one. The three spellings differ only in case, which
        // shows whose text was used.
        QTest::newRow("tag over file name over folder") << "THE LANTERNS" << "The lanterns" << "The Lanterns" << ""
                                                        << QStringList{"dir *", "file *", "artist *"}
                                                        << "The Lanterns";
        QTest::newRow("file name over folder") << "THE LANTERNS" << "The lanterns" << "" << ""
                                               << QStringList{"dir *", "file *"} << "The lanterns";
        // The tag is chosen but loses its "(Live)", and the dash at the end of the file name does
        // not get into the value either.
        QTest::newRow("version-free and tidied") << "x" << "Harbour Song -" << "" << "Harbour Song (Live)"
                                                 << QStringList{"file *", "title *"} << "Harbour Song";
        QTest::newRow("file name tidied") << "x" << "Harbour Song -" << "" << ""
                                          << QStringList{"file *"} << "Harbour Song";
    }

    void valueText()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, artist);
        QFETCH(QString, title);
        QFETCH(QStringList, members);
        QObject root;
        IdAudioFile *file = makeFile(&root, {QStringLiteral("Music/") + folder, name, artist, QString(), title,
                                             QString(), QString(), QString()});
        QVERIFY(file);
        IdSegmentGroup *group = makeGroup(file, members);
        QVERIFY(group);
        QTEST(group->stringData(), "text");
    }

    // The caches follow membership; the artist name takes the members' floating part.
    void groupCaches()
    {
        QObject root;
        IdAudioFile *file = makeFile(&root);
        QVERIFY(file);
        auto *group = new IdSegmentGroup(file);
        QCOMPARE(group->stringData(), QString());
        QCOMPARE(group->artistName(), IdArtistName());
        QVERIFY(group->versionInfo().isEmpty());

        group->addSegment(segmentFromSpec(file, QStringLiteral("file 1-2")));
        // Reading the text here fills the cache, so that the next addSegment() has something
        // outdated to replace.
        QCOMPARE(group->stringData(), QStringLiteral("The Lanterns"));
        group->addSegment(segmentFromSpec(file, QStringLiteral("artist#1 *")));
        // The tag now comes before the file name, so the text changes although both members name
        // the same artist.
        QCOMPARE(group->stringData(), QStringLiteral("Lanterns, The"));
        QCOMPARE(group->artistName().floatingPart(), QStringLiteral("The"));
        QCOMPARE(group->artistName().fixedPart(), QStringLiteral("Lanterns"));
        // Here name(false) puts the floating part back in front of the fixed one.
        QCOMPARE(group->artistName().name(false), QStringLiteral("The Lanterns"));

        IdAudioFile *live = makeFile(&root, {QStringLiteral("Music/x"), QStringLiteral("Harbour Song"), QString(),
                                             QString(), QStringLiteral("Harbour Song (Live)"), QString(), QString(),
                                             QString()});
        QVERIFY(live);
        IdSegmentGroup *versions = makeGroup(live, {QStringLiteral("file *"), QStringLiteral("title *")});
        // One member with a version is enough: the file name has none, the title tag has "(Live)".
        QVERIFY(versions->versionInfo().hasVersionType(IdVersionType::Live));
        QVERIFY(!versions->versionInfo().hasVersionType(IdVersionType::Remix));
    }

    // One row per rule; the file holds "The Lanterns" in its folder name, file name ("01 - The
    // Lanterns - Harbour Song", positions 0 to 4), artist tags ("The Lanterns", "Lanterns, The") and
    // album tag, and "Harbour Song" and "(Live)" as titles.
    void canAddSegment_data()
    {
        // The number that starts a row name is the rule it tests. "strict" and "loose" are the
        // results expected for the second argument of canAddSegment() being true and false.
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<bool>("strict");
        QTest::addColumn<bool>("loose");
        QTest::newRow("1 no regular word") << QStringList() << "title#1 *" << false << false;
        QTest::newRow("2 empty group") << QStringList() << "dir *" << true << true;
        QTest::newRow("3 high title against a folder") << QStringList{"dir *"} << "artist * T30" << false << false;
        // A cardinality of 5 makes a part of the file name count as broad, just as a folder name
        // does. The row after it shows that the limit for the title score is 30, as 29 is
        // accepted.
        QTest::newRow("3 high title against a broad segment") << QStringList{"file 1-2 c5"} << "artist * T30" << false
                                                               << false;
        QTest::newRow("3 lower title") << QStringList{"dir *"} << "artist * T29" << true << true;
        QTest::newRow("4 broad into a title group") << QStringList{"artist * T30"} << "dir *" << false << false;
        QTest::newRow("4 broad into another group") << QStringList{"artist *"} << "dir *" << true << true;
        // Rule 5 concerns the order of joining and binds only in strict mode: going from narrow to
        // broad is refused there, while a tag may join a folder.
        QTest::newRow("5 broad file name to a tag") << QStringList{"artist *"} << "file 1-2 c5" << false << true;
        QTest::newRow("5 folder to a file name") << QStringList{"file 1-2"} << "dir *" << false << true;
        QTest::newRow("5 file name to a folder") << QStringList{"dir *"} << "file 1-2" << false << true;
        QTest::newRow("5 tag to a folder") << QStringList{"dir *"} << "artist *" << true << true;
        QTest::newRow("5 to a broad tag") << QStringList{"artist * c5"} << "file 1-2" << false << true;
        // Strongly opposed scores keep segments apart in both modes. The limit includes -40 and
        // 40, works in either direction, and is just missed with -39.
        QTest::newRow("6 45 against -40") << QStringList{"artist * A-40"} << "file 1-2 A45" << false << false;
        QTest::newRow("6 -40 against 40") << QStringList{"artist * A40"} << "file 1-2 A-40" << false << false;
        QTest::newRow("6 45 against -39") << QStringList{"artist * A-39"} << "file 1-2 A45" << true << true;
        // Segment types 2, 3 and 4 mark these parts. They do not go together with a folder,
        // whichever side comes first, but a tag accepts them.
        QTest::newRow("7 folder to a track-number part") << QStringList{"file 1-2 t2"} << "dir *" << false << false;
        QTest::newRow("7 track-number part to a folder") << QStringList{"dir *"} << "file 1-2 t3" << false << false;
        QTest::newRow("7 track-number part to a tag") << QStringList{"artist *"} << "file 1-2 t4" << true << true;
        QTest::newRow("8 second file name") << QStringList{"file 1-2"} << "file 1-2" << false << false;
        QTest::newRow("8 other tag field") << QStringList{"artist *"} << "album *" << false << false;
        QTest::newRow("8 same tag string") << QStringList{"artist *"} << "artist *" << false << false;
        // Several strings of one tag field may share a group, while the same string twice, or a
        // string of another field, may not.
        QTest::newRow("8 other string of the tag") << QStringList{"artist *"} << "artist#1 *" << true << true;
        QTest::newRow("9 other text") << QStringList{"artist *"} << "file 3-4" << false << false;
        // "1" and "01" differ as text but are equal as numbers.
        QTest::newRow("9 numerically equal") << QStringList{"track *"} << "file 0-0" << true << true;
        // The file name fits the value but comes after both a folder and a tag, so only loose mode
        // takes it. In the next row the tag comes last and strict mode agrees too.
        QTest::newRow("10 same value") << QStringList{"dir *", "artist *"} << "file 1-2" << false << true;
        QTest::newRow("10 tag to folder and file name") << QStringList{"dir *", "file 1-2"} << "artist#1 *" << true
                                                        << true;
    }

    void canAddSegment()
    {
        QFETCH(QStringList, members);
        QFETCH(QString, candidate);
        QObject root;
        IdAudioFile *file = makeFile(&root);
        QVERIFY(file);
        IdSegmentGroup *group = makeGroup(file, members);
        QVERIFY(group);
        IdSegment *segment = segmentFromSpec(file, candidate);
        QVERIFY(segment);
        QTEST(group->canAddSegment(segment, true), "strict");
        QTEST(group->canAddSegment(segment, false), "loose");
        // Asking must not change the group, neither on acceptance nor on refusal.
        QCOMPARE(group->segments().size(), members.size());
    }

    void append_data()
    {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<bool>("appended");
        QTest::addColumn<QString>("text");
        // The joined text runs through the words between the two parts, which is where the " - "
        // comes from.
        QTest::newRow("artist on both") << QStringList{"file 1-2 A30"} << QStringList{"file 3-4 A30"} << true
                                        << "The Lanterns - Harbour Song";
        QTest::newRow("same file interpretation") << QStringList{"file 1-2 F2"} << QStringList{"file 3-4 F2"} << true
                                                  << "The Lanterns - Harbour Song";
        QTest::newRow("different kinds") << QStringList{"file 1-2 A30"} << QStringList{"file 3-4 T30"} << false
                                         << "The Lanterns";
        QTest::newRow("different file interpretations") << QStringList{"file 1-2 F2"} << QStringList{"file 3-4 F3"}
                                                        << false << "The Lanterns";
        // Both groups need the same number of members, since every part needs its counterpart to
        // follow it.
        QTest::newRow("unequal sizes") << QStringList{"file 1-2 A30", "artist * A30"} << QStringList{"file 3-4 A30"}
                                       << false << "The Lanterns";
        QTest::newRow("split type 2") << QStringList{"file 1-2 A30 s2"} << QStringList{"file 3-4 A30"} << false
                                      << "The Lanterns";
        // The word at position 2 lies between the parts, so they are not adjacent.
        QTest::newRow("gap between") << QStringList{"file 1-1 A30"} << QStringList{"file 3-4 A30"} << false << "The";
        QTest::newRow("other string") << QStringList{"file 1-2 A30"} << QStringList{"title 0-1 A30"} << false
                                      << "The Lanterns";
        // The parts do follow each other in the file name, but the appended one has to be the
        // later one.
        QTest::newRow("second part first") << QStringList{"file 3-4 A30"} << QStringList{"file 1-2 A30"} << false
                                           << "Harbour Song";
    }

    void append()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(bool, appended);
        QObject root;
        IdAudioFile *file = makeFile(&root);
        QVERIFY(file);
        IdSegmentGroup *group = makeGroup(file, first);
        IdSegmentGroup *next = makeGroup(file, second);
        QVERIFY(group && next);
        const int value = group->interpretationValue(Interpretation::Artist);
        // Also reads the text before the append, so a cached value must be renewed once a group
        // follows.
        QCOMPARE(group->stringData(), group->segments().first()->versionItem()->versionFreeString());
        QCOMPARE(group->append(next), appended);
        QCOMPARE(group->nextGroup(), appended ? next : nullptr);
        QTEST(group->stringData(), "text");
        // Appending only links the groups. Score and members stay those of the first group; the
        // text alone covers both.
        QCOMPARE(group->interpretationValue(Interpretation::Artist), value);
        QCOMPARE(group->segments().size(), first.size());
        if (appended) {
            IdSegmentGroup *third = makeGroup(file, second);
            // A group has one successor at most. The third group is built like the accepted one,
            // so only the existing link can be the reason for the refusal.
            QVERIFY(!group->append(third));
            QCOMPARE(group->nextGroup(), next);
        }
    }

    void possibleTitle_data()
    {
        // "possible" is what isPossibleTitle() returns and "processed" what
        // processForPossibleTitle() returns. They are independent: a group can be a possible title
        // and still not be processed, or the other way round.
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<bool>("possible");
        QTest::addColumn<bool>("processed");
        QTest::newRow("empty") << QStringList() << true << false;
        QTest::newRow("file name and title tag") << QStringList{"file 3-4", "title *"} << true << true;
        QTest::newRow("title tag only") << QStringList{"title *"} << true << false;
        QTest::newRow("with an artist tag") << QStringList{"file 3-4", "artist *"} << true << false;
        QTest::newRow("track word") << QStringList{"file 3-4", "file 1-1 t13"} << false << true;
        // The value is -40 + 0 + 1 = -39, below the limit seen in the next rows, yet the group is
        // processed: the track word outweighs the low score.
        QTest::newRow("track word with a low score") << QStringList{"file 3-4", "file 1-1 t13 T-40"} << false << true;
        // One member has no bonus, so the group value is the score itself: -30 is too low and -29
        // is enough.
        QTest::newRow("title score -30") << QStringList{"file 3-4 T-30"} << true << false;
        QTest::newRow("title score -29") << QStringList{"file 3-4 T-29"} << true << true;
        QTest::newRow("numeric") << QStringList{"file 0-0"} << true << false;
        QTest::newRow("a year") << QStringList{"file 3-4 t8"} << true << false;
        // Five is where a segment becomes too broad for a title; the next row with 4 is still
        // accepted.
        QTest::newRow("broad") << QStringList{"file 3-4 c5"} << false << true;
        QTest::newRow("four strings") << QStringList{"file 3-4 c4"} << true << true;
    }

    void possibleTitle()
    {
        QFETCH(QStringList, members);
        QObject root;
        IdAudioFile *file = makeFile(&root);
        QVERIFY(file);
        IdSegmentGroup *group = makeGroup(file, members);
        QVERIFY(group);
        QTEST(group->isPossibleTitle(), "possible");
        QTEST(group->processForPossibleTitle(), "processed");
    }

    void isRelated_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("related");
        // Equal apart from case and separators counts as the same value, and that is not
        // "related".
        QTest::newRow("the value itself") << "Harbour Song" << "harbour-song" << false;
        QTest::newRow("similar") << "Harbour Song" << "Harbour Sonk" << true;
        // A shorter text matches the beginning of the segment; the next row has the reverse case,
        // where the segment is the beginning of a longer text.
        QTest::newRow("start of the segment") << "Harbour Song" << "Harbour" << true;
        QTest::newRow("segment starts the text") << "Harbour Song" << "Harbour Song and the Northern Lights" << true;
        QTest::newRow("unrelated") << "Harbour Song" << "Night Drive" << false;
        // Two characters outside the BMP: cut by code units instead of characters, the text would be
        // compared with "𐌰𐌱cdefghi".
        QTest::newRow("surrogate pairs") << "𐌰𐌱cdefghijkl mnopqrstuvwx" << "abcdefghijkl" << true;
    }

    void isRelated()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QObject root;
        IdAudioFile *file = makeFile(&root, {QStringLiteral("Music/x"), QStringLiteral("name"), QString(), QString(),
                                             title, QString(), QString(), QString()});
        QVERIFY(file);
        IdSegmentGroup *group = makeGroup(file, {QStringLiteral("title *")});
        // Makes sure that the group really carries the whole title, as otherwise the result below
        // would be about a different text.
        QCOMPARE(group->stringData(), title);
        QTEST(group->isRelated(text), "related");
    }
};

} // namespace IdSegmentsTests

// Provides a main() that needs no GUI. The moc file has to be included after it in this source,
// because the class with Q_OBJECT is defined here and not in a header.
QUAVERO_TEST_GUILESS_MAIN(IdSegmentsTests::TestIdSegments)
#include "tst_idsegments.moc"
