// Groups of words that recur across identification strings, their entries and tallies, the split of
// disc numbers off track numbers, and the table in which the stages lay out strings and words.
#include "app/identification/IdDefaultGroup.h"
#include "app/identification/IdDefaultGroupEntry.h"
#include "app/identification/IdSection.h"
#include "app/identification/IdString.h"
#include "app/identification/IdTable.h"
#include "app/identification/IdTrackNumberGroup.h"
#include "app/identification/IdTrackNumberGroupEntry.h"
#include "app/identification/IdWord.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/MessageId.h"
#include "support/TestMain.h"

#include <QPointer>

namespace IdGroupsTests {

using Pattern = QList<IdSegmentInterpretation>;

namespace {

// Tests how words shared by several identification strings are collected into groups and how a
// disc number is split off a track number. A test builds strings, wraps their words in entries and
// appends these to a group, which refuses an entry whose words don't match its first one or, for
// track numbers, takes differing numbers. Activating a group makes its entries' words refer to it,
// and removal of a word depends on that reference, so the order of activating, removing and
// deactivating matters. Words belong to their strings and entries to their group, so strings and
// words have to exist as long as entries are used. Refusals are checked through the message id and
// arguments left in a logger.
QStringList wordTexts(const QList<IdWord *> &words)
{
    QStringList texts;
    for (const IdWord *word : words)
        texts << word->stringData();
    return texts;
}

// The bar marks where one section ends, so spaces stay visible on the side they belong to: "05 -
// Song" gives "05 |-| Song".
QString sectionTexts(const IdString &string)
{
    QStringList texts;
    for (const IdSection *section : string.sections())
        texts << section->stringData();
    return texts.join(QLatin1Char('|'));
}

} // namespace

// Qt Test runs the private slots in the order declared and feeds each row of a slot named with
// "_data" to the slot of the same name without it. Q_OBJECT in a source file needs the moc output
// included at the end.
class TestIdGroups : public QObject
{
    Q_OBJECT

private slots:
    // Rows may differ in length, and the column count is that of the widest row. A column is
    // gathered by skipping the rows too short for it: of {1, 2}, {}, {3, 4, 5} and {6}, column 1
    // is {2, 4}, so an index into a column isn't a row number.
    void table()
    {
        QObject parent;
        // The guarded pointer becomes null when the table is destroyed, which the last check
        // relies on. Deleting the table by hand is fine although it has a parent, as a QObject
        // leaves its parent when destroyed.
        QPointer<IdTable<int>> table = new IdTable<int>(&parent);
        QCOMPARE(table->columnCount(), 0);
        QVERIFY(table->isEmpty());
        QVERIFY(table->column(0).isEmpty());
        table->appendRow({1, 2});
        table->appendRow({});
        table->appendRow({3, 4, 5});
        table->appendRow({6});
        QCOMPARE(table->rowCount(), 4);
        QCOMPARE(table->columnCount(), 3);
        QVERIFY(table->row(1).isEmpty());
        QCOMPARE(table->column(0), (QList<int>{1, 3, 6}));
        QCOMPARE(table->column(1), (QList<int>{2, 4}));
        QCOMPARE(table->column(2), (QList<int>{5}));
        QVERIFY(table->column(3).isEmpty());
        QVERIFY(table->column(-1).isEmpty());
        QVERIFY(table->hasElement(2, 2));
        // The row comes first, then the column: row 3 holds only the 6, so it has nothing in
        // column 1 although the table has three columns.
        QVERIFY(!table->hasElement(3, 1));
        QVERIFY(!table->hasElement(0, -1));
        // A shorter row later leaves the column count.
        table->appendRow({7});
        QCOMPARE(table->columnCount(), 3);

        // Pointer elements are not owned: the words outlive a deleted table.
        IdString string(QStringLiteral("Harbour Lights"));
        auto *words = new IdTable<IdWord *>(&parent);
        words->appendRow(string.regularWords());
        delete words;
        QCOMPARE(string.regularWords().size(), 2);
        QCOMPARE(string.regularWords().first()->stringData(), QStringLiteral("Harbour"));
        delete table.data();
        QVERIFY(table.isNull());
    }

    // For a refusal, the arguments name the refused entry's side first and the group's second: the
    // two word counts if these differ, else the two words that don't match.
    void appendEntry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<quint32>("error");
        QTest::addColumn<QVariantList>("arguments");
        QTest::newRow("same words") << "Harbour Lights" << true << 0u << QVariantList();
        QTest::newRow("case differs") << "HARBOUR lights" << true << 0u << QVariantList();
        // The first two words match the group's, so only the differing count can refuse this
        // entry.
        QTest::newRow("one word more") << "Harbour Lights Live" << false << quint32(0x2eca298c_msg)
                                       << QVariantList{3, 2};
        QTest::newRow("one word less") << "Harbour" << false << quint32(0x2eca298c_msg) << QVariantList{1, 2};
        QTest::newRow("second word differs") << "Harbour Nights" << false << quint32(0xb8a7381b_msg)
                                             << QVariantList{"Nights", "Lights"};
        // Both pairs differ, yet the last error names the first pair: comparing stops at the first
        // mismatch, or "Drive" and "Lights" would be reported last.
        QTest::newRow("both words differ") << "Night Drive" << false << quint32(0xb8a7381b_msg)
                                           << QVariantList{"Night", "Harbour"};
    }

    void appendEntry()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(quint32, error);
        QFETCH(QVariantList, arguments);
        IdString first(QStringLiteral("Harbour Lights"));
        IdString other(text);
        QPointer<IdDefaultGroup> group = new IdDefaultGroup;
        // The first entry sets the words that later ones are compared with.
        group->appendEntry(new IdDefaultGroupEntry(first.regularWords(), group));
        BufferedLogger logger;
        QPointer<IdDefaultGroupEntry> entry = new IdDefaultGroupEntry(other.regularWords(), group);
        group->appendEntry(entry);
        QCOMPARE(group->entryCount(), accepted ? 2 : 1);
        QCOMPARE(group->entries().contains(entry), accepted);
        // The group is the parent from construction on, whether or not the entry is accepted, so
        // the caller never has to delete a refused entry.
        QCOMPARE(entry->parent(), group.data());
        QCOMPARE(entry->group(), group.data());
        if (accepted) {
            QVERIFY(!logger.containsId(0x2eca298c_msg) && !logger.containsId(0xb8a7381b_msg));
        } else {
            QCOMPARE(logger.lastError().id(), error);
            QCOMPARE(logger.lastError().arguments(), arguments);
        }
        // A refused entry still dies with the group.
        delete group.data();
        QVERIFY(entry.isNull());
    }

    // An empty group answers with 0, an empty text or null instead of failing. Entries without
    // words match each other, so the second is accepted too and the word size stays 0.
    void appendEntryWithoutWords()
    {
        IdDefaultGroup group;
        QCOMPARE(group.wordSize(), 0);
        QVERIFY(group.wordStringData(0).isEmpty());
        QVERIFY(!group.entry(0));
        auto *empty = new IdDefaultGroupEntry({}, &group);
        QVERIFY(!empty->containingString());
        group.appendEntry(empty);
        group.appendEntry(new IdDefaultGroupEntry({}, &group));
        QCOMPARE(group.entryCount(), 2);
        QCOMPARE(group.wordSize(), 0);
        QCOMPARE(group.type(), 1);
    }

    // An entry holds words of one string only, and the first word decides which. A word of another
    // string is reported and left out, while the words already there stay.
    void appendWord()
    {
        IdString first(QStringLiteral("Harbour Lights"));
        IdString other(QStringLiteral("Night Drive"));
        IdDefaultGroup group;
        BufferedLogger logger;
        auto *entry = new IdDefaultGroupEntry(first.regularWords(), &group);
        QVERIFY(!logger.containsId(0xca1e2759_msg));
        QCOMPARE(entry->containingString(), &first);
        entry->appendWord(other.regularWords().first());
        QCOMPARE(logger.lastError().id(), 0xca1e2759_msg);
        // The arguments are the full texts of the two strings, that of the refused word first, not
        // the word "Night" itself.
        QCOMPARE(logger.lastError().arguments(), (QVariantList{"Night Drive", "Harbour Lights"}));
        QCOMPARE(wordTexts(entry->words()), (QStringList{"Harbour", "Lights"}));

        // Words without a section count as words of one string.
        IdWord loose(QStringLiteral("Loose"));
        IdWord other2(QStringLiteral("Words"));
        // Without the reset, the message logged for "Night" above would still be found by the
        // check after the loose words.
        logger.reset();
        auto *looseEntry = new IdDefaultGroupEntry({&loose, &other2}, &group);
        QCOMPARE(looseEntry->wordCount(), 2);
        QVERIFY(!looseEntry->containingString());
        QVERIFY(!logger.containsId(0xca1e2759_msg));
        // The constructor refuses a word of another string the same way.
        auto *mixed = new IdDefaultGroupEntry({first.regularWords().first(), other.regularWords().first()}, &group);
        QCOMPARE(wordTexts(mixed->words()), QStringList{"Harbour"});
        QCOMPARE(logger.lastError().id(), 0xca1e2759_msg);
    }

    // Sorting puts an entry's words back in the order they have in their string, whatever order
    // they were given in: Live, Harbour, Lights becomes Harbour, Lights, Live. The group's word
    // texts follow, and an index just past the last word gives an empty text.
    void sortWords()
    {
        IdString string(QStringLiteral("Harbour Lights Live"));
        const QList<IdWord *> words = string.regularWords();
        IdDefaultGroup group;
        auto *entry = new IdDefaultGroupEntry({words.at(2), words.at(0), words.at(1)}, &group);
        group.appendEntry(entry);
        QCOMPARE(group.wordStringData(0), QStringLiteral("Live"));
        group.sortWords();
        QCOMPARE(entry->words(), words);
        QCOMPARE(group.wordSize(), 3);
        QCOMPARE(group.wordStringData(1), QStringLiteral("Lights"));
        QVERIFY(group.wordStringData(3).isEmpty());
    }

    // Removing a word takes it from the entry holding it only while the word refers to this group,
    // and leaves that reference as it is. An entry lives on as long as it has a regular word;
    // delimiters alone don't keep it.
    void activeAndRemoveWord()
    {
        IdString a(QStringLiteral("Lights - Live"));
        IdString b(QStringLiteral("LIGHTS - LIVE"));
        IdDefaultGroup group;
        IdDefaultGroup otherGroup;
        // All words of the strings: the delimiters go with them.
        group.appendEntry(new IdDefaultGroupEntry(a.words(), &group));
        QPointer<IdDefaultGroupEntry> second = new IdDefaultGroupEntry(b.words(), &group);
        group.appendEntry(second);
        QCOMPARE(group.entryCount(), 2);
        group.setActive(true);
        for (const IdWord *word : a.words() + b.words())
            QCOMPARE(word->group(), &group);

        // A word of another group is left alone.
        IdWord *live = b.regularWords().at(1);
        live->setGroup(&otherGroup);
        group.removeWord(live);
        QCOMPARE(second->words().size(), 5);
        // The reference has to name this group again, or the next removal would be ignored like
        // the last one.
        live->setGroup(&group);

        // One regular word left: the entry stays; the word keeps its reference.
        group.removeWord(live);
        QCOMPARE(wordTexts(second->words()), (QStringList{"LIGHTS", " ", "-", " "}));
        QCOMPARE(live->group(), &group);
        // The word still refers to the group but no entry holds it any more, so a repeated removal
        // changes nothing.
        group.removeWord(live);
        QCOMPARE(second->words().size(), 4);

        // Only delimiters left: the entry goes.
        IdWord *lights = b.regularWords().at(0);
        group.removeWord(lights);
        QVERIFY(second.isNull());
        QCOMPARE(group.entryCount(), 1);
        // Words are matched by identity, not by text: the first entry keeps all five although
        // "Lights" and "Live" read the same as the words removed from the second.
        QCOMPARE(wordTexts(group.entry(0)->words()), (QStringList{"Lights", " ", "-", " ", "Live"}));

        group.setActive(false);
        for (const IdWord *word : a.words())
            QVERIFY(!word->group());

        // Indexes past the end or below zero are ignored.
        group.removeEntryAt(5);
        group.removeEntryAt(-1);
        QCOMPARE(group.entryCount(), 1);
        group.removeEntryAt(0);
        QCOMPARE(group.entryCount(), 0);
    }

    // Equal patterns share one record, and the order of the segments counts: artist then album is
    // tallied apart from album then artist. Records keep the order in which their patterns first
    // came, and the empty pattern gets a record like the others.
    void countPattern()
    {
        IdDefaultGroup group;
        const Pattern artistAlbum{IdSegmentInterpretation::Artist, IdSegmentInterpretation::Album};
        const Pattern albumArtist{IdSegmentInterpretation::Album, IdSegmentInterpretation::Artist};
        group.countPattern(artistAlbum);
        group.countPattern(albumArtist);
        group.countPattern(artistAlbum);
        group.countPattern({IdSegmentInterpretation::Artist});
        group.countPattern({});
        QCOMPARE(group.patternCounts().size(), 4);
        QCOMPARE(group.patternCounts().at(0).pattern, artistAlbum);
        QCOMPARE(group.patternCounts().at(0).count, 2);
        QCOMPARE(group.patternCounts().at(1).pattern, albumArtist);
        QCOMPARE(group.patternCounts().at(1).count, 1);
        QCOMPARE(group.patternCounts().at(2).count, 1);
        QVERIFY(group.patternCounts().at(3).pattern.isEmpty());
    }

    // A pattern dominates when its count is more than twice that of the runner-up: 9 against 4
    // passes as 9 > 8, while 8 against 4 and 10 against 5 only reach the double and fail. The
    // dominant column is an index into the counts, with -1 for none.
    void mostUsedPattern_data()
    {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<int>("dominant");
        QTest::newRow("9 and 4") << QList<int>{9, 4} << 0;
        QTest::newRow("8 and 4") << QList<int>{8, 4} << -1;
        QTest::newRow("10 and 5") << QList<int>{10, 5} << -1;
        QTest::newRow("4 and 9") << QList<int>{4, 9} << 1;
        QTest::newRow("equal") << QList<int>{7, 7} << -1;
        // However high its count, a single record gives no result, as there is no runner-up to
        // compare it with.
        QTest::newRow("one record") << QList<int>{50} << -1;
        QTest::newRow("none") << QList<int>{} << -1;
        // The runner-up is the largest of the other counts, here 4 and not 2, wherever it stands
        // in the list.
        QTest::newRow("runner-up among three") << QList<int>{2, 9, 4} << 1;
        QTest::newRow("equal best") << QList<int>{9, 1, 9} << -1;
        QTest::newRow("5 and 0 others") << QList<int>{1, 6} << 1;
    }

    void mostUsedPattern()
    {
        QFETCH(QList<int>, counts);
        QFETCH(int, dominant);
        IdTrackNumberGroup group;
        QList<Pattern> patterns;
        for (int i = 0; i < counts.size(); ++i) {
            // The second segment differs for each count, which keeps the patterns apart; which
            // interpretation it is doesn't matter here.
            patterns << Pattern{IdSegmentInterpretation::TrackNumber, IdSegmentInterpretation(i + 1)};
            for (int n = 0; n < counts.at(i); ++n)
                group.countPattern(patterns.last());
        }
        QCOMPARE(group.mostUsedPattern(), dominant < 0 ? Pattern() : patterns.at(dominant));
    }

    // Unlike a default group, this one takes entries whose words differ, since each file has its
    // own number. Disc number and maximum track number are -1 until there is something to report.
    void trackNumberGroup()
    {
        IdString a(QStringLiteral("05 - Song"));
        IdString b(QStringLiteral("12 - Song"));
        IdWord *five = a.regularWords().first();
        IdWord *twelve = b.regularWords().first();
        IdTrackNumberGroup group;
        QCOMPARE(group.type(), 2);
        QCOMPARE(group.discNumber(), -1);
        QCOMPARE(group.maximumTrackNumber(), -1);
        QVERIFY(!group.entry(0));
        auto *entry = new IdTrackNumberGroupEntry(five, 5, &group);
        group.appendEntry(entry);
        // Appending makes the group the parent of an entry created without one, as the check of
        // entry 1 below shows. The same word is then appended again, and both entries are kept.
        group.appendEntry(new IdTrackNumberGroupEntry(twelve, 12, nullptr));
        group.appendEntry(new IdTrackNumberGroupEntry(twelve, 12, &group));
        QCOMPARE(group.entryCount(), 3);
        QCOMPARE(group.maximumTrackNumber(), 12);
        QCOMPARE(group.entry(1)->parent(), &group);
        QCOMPARE(entry->group(), &group);
        QCOMPARE(entry->containingString(), &a);
        QCOMPARE(entry->words(), QList<IdWord *>{five});
        QCOMPARE(entry->trackNumber(), 5);

        group.setActive(true);
        QCOMPARE(five->group(), &group);
        QCOMPARE(twelve->group(), &group);
        // The first entry of the word goes; the word keeps its reference.
        group.removeWord(twelve);
        QCOMPARE(group.entryCount(), 2);
        QCOMPARE(twelve->group(), &group);
        IdDefaultGroup other;
        // The word now refers to another group, so the removal that follows must leave its entry
        // in place.
        five->setGroup(&other);
        group.removeWord(five);
        QCOMPARE(group.entryCount(), 2);
        // Deactivating clears the reference of each word in the entries even if it names another
        // group: that of "05" pointed to the other group until here.
        group.setActive(false);
        QVERIFY(!five->group());
        QVERIFY(!twelve->group());

        // An entry without word and group has to answer with empty or null values instead of
        // following a null pointer.
        IdTrackNumberGroupEntry loose(nullptr, 1, nullptr);
        QVERIFY(loose.words().isEmpty());
        QVERIFY(!loose.containingString());
        QVERIFY(!loose.group());
    }

    // The strings column holds the texts after the split. The number word is replaced by the disc
    // number and the bare track number, with nothing between them: "05" on disc 2 becomes "2" and
    // "5", read together as "25".
    void splitDiscNumberGroup_data()
    {
        QTest::addColumn<int>("discNumber");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("trackNumbers");
        QTest::addColumn<QStringList>("strings");
        QTest::addColumn<QStringList>("sections");
        QTest::newRow("no disc number") << -1 << QStringList{"05 - Song"} << QList<int>{5} << QStringList{"05 - Song"}
                                        << QStringList{"05 |-| Song"};
        QTest::newRow("disc number 0") << 0 << QStringList{"05 - Song"} << QList<int>{5} << QStringList{"05 - Song"}
                                       << QStringList{"05 |-| Song"};
        QTest::newRow("leading zero") << 2 << QStringList{"05 - Song"} << QList<int>{5} << QStringList{"25 - Song"}
                                      << QStringList{"25 |-| Song"};
        // The new text comes from the entry's track number, not from the remaining digits: "203"
        // with track 3 becomes "2" and "3", so the zero goes, while "210" with track 10 still
        // reads "210".
        QTest::newRow("disc 2 of a flat folder")
            << 2 << QStringList{"203 Harbour Wall", "210 Night Drive"} << QList<int>{3, 10}
            << QStringList{"23 Harbour Wall", "210 Night Drive"} << QStringList{"23 Harbour Wall", "210 Night Drive"};
    }

    void splitDiscNumberGroup()
    {
        QFETCH(int, discNumber);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, trackNumbers);
        QObject root;
        QList<IdString *> strings;
        auto *group = new IdTrackNumberGroup(&root);
        group->setDiscNumber(discNumber);
        for (int i = 0; i < texts.size(); ++i) {
            strings << new IdString(texts.at(i), nullptr);
            strings.last()->setParent(&root);
            group->appendEntry(new IdTrackNumberGroupEntry(strings.last()->regularWords().first(), trackNumbers.at(i), group));
        }
        // Activated before the split, so the checks below can tell that the bare number words
        // refer to the track-number group while the new disc words refer to none.
        group->setActive(true);
        QObject target;
        IdDefaultGroup *discGroup = group->splitDiscNumberGroup(&target);
        QStringList actualStrings;
        QStringList actualSections;
        for (const IdString *string : strings) {
            actualStrings << string->stringData();
            actualSections << sectionTexts(*string);
        }
        QTEST(actualStrings, "strings");
        QTEST(actualSections, "sections");
        // Without a positive disc number there is no group to look at, and the target must not
        // have gained a child either.
        if (discNumber <= 0) {
            QVERIFY(!discGroup);
            QVERIFY(target.children().isEmpty());
            return;
        }
        QVERIFY(discGroup);
        QCOMPARE(discGroup->parent(), &target);
        QCOMPARE(discGroup->entryCount(), texts.size());
        // The track-number group keeps its entries, now bare numbers, with the disc words in front.
        QCOMPARE(group->entryCount(), texts.size());
        QCOMPARE(group->discNumber(), discNumber);
        for (int i = 0; i < texts.size(); ++i) {
            IdWord *trackWord = group->entry(i)->word();
            QCOMPARE(trackWord->stringData(), QString::number(trackNumbers.at(i)));
            QCOMPARE(trackWord->group(), group);
            // Entries of both groups run in parallel: entry i of each comes from the same string.
            const QList<IdWord *> discWords = discGroup->entry(i)->words();
            QCOMPARE(discWords.size(), 1);
            IdWord *discWord = discWords.first();
            QCOMPARE(discWord->stringData(), QString::number(discNumber));
            QCOMPARE(discWord->segmentType(), 7);
            QVERIFY(!discWord->group());
            QCOMPARE(discWord->parentString(), strings.at(i));
            // Both words sit in the same section, the disc word first, and the positions in
            // section and string are counted anew, so the number moves from 0 to 1.
            QCOMPARE(discWord->sectionPosition(), 0);
            QCOMPARE(trackWord->sectionPosition(), 1);
            QCOMPARE(discWord->position(), 0);
            QCOMPARE(trackWord->position(), 1);
        }
    }

    // A track-number word outside any section has no place for a disc number.
    void splitDiscNumberGroupWithoutSection()
    {
        IdWord loose(QStringLiteral("203"));
        IdTrackNumberGroup group;
        group.setDiscNumber(2);
        group.appendEntry(new IdTrackNumberGroupEntry(&loose, 3, &group));
        QObject target;
        QVERIFY(!group.splitDiscNumberGroup(&target));
        QVERIFY(target.children().isEmpty());
        // The text is still whole, so a refused split hasn't shortened the word to its track
        // number.
        QCOMPARE(loose.stringData(), QStringLiteral("203"));
    }
};

} // namespace IdGroupsTests

QUAVERO_TEST_GUILESS_MAIN(IdGroupsTests::TestIdGroups)
#include "tst_idgroups.moc"
