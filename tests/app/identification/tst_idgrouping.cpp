// The grouping stage: word runs that recur across the files of a run, track-number sequences with
// their candidate finders and disc numbers, the extension of default groups beside a sequence, the
// pruning of small runs and the splitting of runs that glue unrelated pieces together.
#include "app/identification/IdAudioFile.h"
#include "app/identification/IdDefaultGroup.h"
#include "app/identification/IdDefaultGroupEntry.h"
#include "app/identification/IdGroupingHandler.h"
#include "app/identification/IdSection.h"
#include "app/identification/IdString.h"
#include "app/identification/IdStringList.h"
#include "app/identification/IdTable.h"
#include "app/identification/IdTrackNumberGroup.h"
#include "app/identification/IdTrackNumberGroupEntry.h"
#include "app/identification/IdWord.h"
#include "support/AlbumFiles.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItemType.h"

#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

namespace IdGroupingTests {

namespace {

// Keeps the words in order and in their own case, so a comparison with an expected list also
// checks both.
QStringList wordTexts(const QList<IdWord *> &words)
{
    QStringList texts;
    for (const IdWord *word : words)
        texts << word->stringData();
    return texts;
}

// Drops the words and keeps the order in which a finder reported its numbers. Tests that compare
// the result directly therefore check that order too; tests that care only about the choice sort
// it first.
QList<int> candidateNumbers(const QList<IdGroupingTrackEntry> &candidates)
{
    QList<int> numbers;
    for (const IdGroupingTrackEntry &candidate : candidates)
        numbers << candidate.number;
    return numbers;
}

// "Harbour Lights/8": the words of the first entry and the entry count.
QString describe(const IdDefaultGroup *group)
{
    // A group without entries has no first entry, so its text is just the slash and the count,
    // "/0". The brackets around the conditional are needed, because + binds tighter than ?: and
    // the slash would otherwise become part of the last branch.
    const IdDefaultGroupEntry *first = group->entry(0);
    return (first ? wordTexts(first->words()).join(QLatin1Char(' ')) : QString()) + QLatin1Char('/')
           + QString::number(group->entryCount());
}

// One text per group, in the order of the list. The expected lists in the tests therefore also fix
// the order in which groups are made.
QStringList describe(const QList<IdDefaultGroup *> &groups)
{
    QStringList texts;
    for (const IdDefaultGroup *group : groups)
        texts << describe(group);
    return texts;
}

// "2:1,2,3": the disc number and the track numbers in entry order.
QString describe(const IdTrackNumberGroup *group)
{
    // The numbers are not sorted, so the expected texts also fix the order in which entries joined
    // the sequence. A disc number of -1 shows up as it is, as in "-1:1,2,3,4".
    QStringList numbers;
    for (const IdTrackNumberGroupEntry *entry : group->entries())
        numbers << QString::number(entry->trackNumber());
    return QString::number(group->discNumber()) + QLatin1Char(':') + numbers.join(QLatin1Char(','));
}

// Both ends are included: range(1, 3) is "1,2,3". It matches the part after the colon in the text
// of a track-number group; a last below first gives an empty text.
QString range(int first, int last)
{
    QStringList numbers;
    for (int n = first; n <= last; ++n)
        numbers << QString::number(n);
    return numbers.join(QLatin1Char(','));
}

// The same run as a list, again with both ends. Two of them can be joined with + to make the
// numbers of two discs.
QList<int> numberRange(int first, int last)
{
    QList<int> numbers;
    for (int n = first; n <= last; ++n)
        numbers << n;
    return numbers;
}

// count texts "<prefix> Taila", "<prefix> Tailb", ...: rows that end in words of their own.
QStringList tailed(const QString &prefix, int count, int offset = 0)
{
    // The letter comes from offset + i, so blocks in one table can be given different tails: four
    // rows from offset 0 end in Taila to Taild, four from offset 4 in Taile to Tailh. Tails shared
    // between blocks would recur and could form runs of their own. The sum must stay below 26 to
    // remain a letter.
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows << prefix + QStringLiteral(" Tail") + QChar(QLatin1Char('a' + offset + i));
    return rows;
}

// Standalone strings and the word table of their regular words.
struct Strings {
    // The table holds bare pointers to words taken from these strings, so the strings are kept
    // beside it for as long as the table is in use.
    std::vector<std::unique_ptr<IdString>> strings;
    IdTable<IdWord *> table;

    // Row r of the table belongs to text r. Tests rely on this when they reach for a word by row
    // and position.
    explicit Strings(const QStringList &texts, IdSectionSplitModeFlags flags = IdSectionSplitModeFlag::DashSplit)
    {
        for (const QString &text : texts) {
            strings.emplace_back(new IdString(text));
            // The flags decide where the string is cut into sections, so they are set before its
            // words are read into the table.
            strings.back()->setSectionFlags(flags);
            table.appendRow(strings.back()->regularWords());
        }
    }
    // The position counts regular words from 0: in "05 Harbour 3" the 3 is word(0, 2). Both
    // indexes must exist, as at() does not accept a position past the end of the row.
    IdWord *word(int row, int position) const { return table.row(row).at(position); }
};

// Keeps the order of the list, so a test can join the parts again and compare them with the whole.
// Callers cast the results to the class of the type without a further check, which is sound
// because only groups of that type are let through.
QList<IdGroup *> ofType(const QList<IdGroup *> &groups, int type)
{
    QList<IdGroup *> result;
    for (IdGroup *group : groups) {
        if (group->type() == type)
            result << group;
    }
    return result;
}

} // namespace

// The tests climb from the parts to the whole: finders that pick number words, the choice of the
// best sequence, the making of groups, the extension of default groups, the scan for word runs,
// then findGroups over complete sets of files, and last the splitting. The lower tests feed the
// handler small word tables or hand-made groups; the upper ones go through files made by makeFile.
// Results are turned into short texts by describe and compared as lists.
class TestIdGrouping : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    // Parent of the files, word tables and groups that a test makes. Deleting it in cleanup frees
    // them together, so the helpers can hand out plain pointers.
    QObject *_root = nullptr;

    // An identification file over a real MP3 copy named "<name>.mp3", tagged in memory.
    IdAudioFile *makeFile(const QString &name, const TestSupport::TrackTags &tags = {}, int trackNumber = 0)
    {
        // Only the three texts and the number are looked at. A number alone is enough to make the
        // file a tagged one, which is what lets a file with nothing but a track number exist.
        const bool untagged = tags.artist.isEmpty() && tags.album.isEmpty() && tags.title.isEmpty() && !trackNumber;
        AudioFile *audioFile = TestSupport::albumFile(_dir.path(), name, tags, untagged, _root);
        // The caller gets null when the copy could not be made. makeFiles leaves such a file out;
        // the other callers check the pointer themselves.
        if (!audioFile)
            return nullptr;
        // Zero stands for "no number", so this helper cannot make a file whose tag says track 0.
        if (trackNumber)
            audioFile->tag(AudioTagType::All)->setTagValue(TagItemType::TrackNumber, trackNumber, 0);
        // The identification file is made last, over an audio file whose tags are already
        // complete.
        return new IdAudioFile(audioFile, _root);
    }

    // A file that could not be made is dropped, which would shift the indexes of those after it.
    // Tests therefore compare the size of the result with the number of names before they use it.
    QList<IdAudioFile *> makeFiles(const QStringList &names)
    {
        QList<IdAudioFile *> files;
        for (const QString &name : names) {
            if (IdAudioFile *file = makeFile(name))
                files << file;
        }
        return files;
    }

    // Expects the file to have a file-name list with at least one string; neither is checked. The
    // pointer also serves as an identity: tests compare containingString() of an entry with it to
    // see which file the entry came from.
    static IdString *fileName(const IdAudioFile *file)
    {
        return file->stringList(IdStringType::FileName)->strings().first();
    }

    // One row per file: the regular words of its file name.
    IdTable<IdWord *> *wordTable(const QList<IdAudioFile *> &files)
    {
        // The table is a child of _root, so a caller may dereference the result in the middle of
        // an expression and forget the pointer; cleanup deletes it.
        auto *table = new IdTable<IdWord *>(_root);
        for (const IdAudioFile *file : files)
            table->appendRow(fileName(file)->regularWords());
        return table;
    }

    // Every number word of the files' names is a candidate.
    static QList<IdGroupingTrackEntry> allNumbers(const QList<IdAudioFile *> &files)
    {
        // A file with several numbers gives several candidates: "1 2 Piecea" gives 1 and 2.
        // Nothing is filtered by size or position here, unlike in the handler's own finders, so
        // the choice between the numbers is left to bestTrackNumberSequence.
        QList<IdGroupingTrackEntry> candidates;
        for (const IdAudioFile *file : files) {
            for (IdWord *word : fileName(file)->regularWords()) {
                // The flag tells a real number from a word, because toInt() returns 0 for both "0"
                // and "Piecea".
                bool ok = false;
                const int number = word->stringData().toInt(&ok);
                if (ok)
                    candidates << IdGroupingTrackEntry(word, number);
            }
        }
        return candidates;
    }

private slots:
    // Qt Test skips the test functions when this one fails. A missing fixture is then reported
    // once, with the fixture's own message, and not by every test that makes files.
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        QVERIFY2(!TestSupport::Fixtures::path(QStringLiteral("mpeg/cbr128.mp3")).isEmpty(),
                 qPrintable(TestSupport::Fixtures::lastError()));
    }

    // Qt Test calls this before each data row and not only before each test function, so groups
    // made in one row cannot reach the next.
    void init() { _root = new QObject; }

    // The test function has returned by now, so its local variables are gone. Groups under _root
    // are thus destroyed after the words of a local Strings they were made from.
    void cleanup()
    {
        delete _root;
        // Leaves no pointer to the deleted object between two tests.
        _root = nullptr;
    }

    // A number of 0 in a row means that no candidate is expected. The rows mark the limits of a
    // usable number: 1 to 1899, with leading zeros allowed and nothing but digits in the word.
    // 1900 already counts as a year.
    void numberWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("seven") << "7" << 7;
        QTest::newRow("leading zero") << "07" << 7;
        QTest::newRow("largest") << "1899" << 1899;
        QTest::newRow("a year") << "1900" << 0;
        QTest::newRow("with a letter") << "3a" << 0;
        QTest::newRow("a word") << "Seven" << 0;
    }

    void numberWords()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        IdWord word(text);
        // With one word in its only row, the table offers the same word as first word, as last
        // word and as a number standing alone. Three finders can so be checked against one
        // expectation.
        IdTable<IdWord *> table;
        table.appendRow({&word});
        const QList<int> expected = number ? QList<int>{number} : QList<int>{};
        QCOMPARE(candidateNumbers(IdGroupingHandler::firstWordCandidates(table)), expected);
        QCOMPARE(candidateNumbers(IdGroupingHandler::lastWordCandidates(table)), expected);
        QCOMPARE(candidateNumbers(IdGroupingHandler::separatedNumberCandidates(table)), expected);
        // The fourth finder needs a track word in front of the number, so it gets a row of its
        // own. The number must pass the same limits there.
        IdTable<IdWord *> track;
        IdWord trackWord(QStringLiteral("Track"));
        track.appendRow({&trackWord, &word});
        QCOMPARE(candidateNumbers(IdGroupingHandler::trackNumberWordCandidates(track)), expected);
    }

    // The first column chooses the finder that runs, the second gives one string per row of the
    // table, and the third lists the numbers in the order they are found.
    void finders_data()
    {
        QTest::addColumn<QString>("finder");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("numbers");
        // One text for each case: a number only at the start, only at the end, a number that is
        // the whole text, and none. The 7 is both first and last word, so it appears in both
        // results.
        const QStringList ends{"05 Harbour", "Harbour 06", "7", "Harbour"};
        QTest::newRow("first words") << "first" << ends << QList<int>{5, 7};
        QTest::newRow("last words") << "last" << ends << QList<int>{6, 7};
        QTest::newRow("after a track word") << "track" << QStringList{"Track 3 Harbour", "Harbour Tracknr 4"}
                                            << QList<int>{3, 4};
        // One other word may stand between the track word and its number; the next row shows that
        // a second one breaks the link.
        QTest::newRow("one bridge word") << "track" << QStringList{"Track no 3"} << QList<int>{3};
        QTest::newRow("two bridge words") << "track" << QStringList{"Track no no 3"} << QList<int>{};
        QTest::newRow("track word at the end") << "track" << QStringList{"Harbour Track"} << QList<int>{};
        // The search goes on in the row after a hit, so the second track word gives its number
        // too.
        QTest::newRow("two track words in a row") << "track" << QStringList{"Track 3 Track 4"} << QList<int>{3, 4};
        // In "3 of 12" the second number belongs to the first and is no candidate. The same holds
        // when the two simply stand side by side, as in the next row.
        QTest::newRow("pair with separator") << "separated" << QStringList{"3 of 12"} << QList<int>{3};
        QTest::newRow("pair without separator") << "separated" << QStringList{"3 12"} << QList<int>{3};
        // The pair 3 and 12 is used up as a whole, so the 5 behind it starts afresh and counts.
        QTest::newRow("number after a pair") << "separated" << QStringList{"3 of 12 5"} << QList<int>{3, 5};
        // The word between the numbers is no separator, so they make no pair and both count.
        QTest::newRow("numbers parted by a word") << "separated" << QStringList{"Disc 1 Track 7"} << QList<int>{1, 7};
        // Numbers are paired from the left: 1 with 2, then 3 with 4. The first of each pair
        // remains.
        QTest::newRow("run of numbers") << "separated" << QStringList{"1 2 3 4"} << QList<int>{1, 3};
        // A number counts when it is the only word of its section. "Harbour 03" gives nothing,
        // because its number shares a section with a word, while the brackets in "Harbour (04)"
        // set the 4 apart.
        QTest::newRow("single-word sections")
            << "single" << QStringList{"01 - Harbour", "Harbour - 02 - Lights", "Harbour 03", "Harbour (04)"}
            << QList<int>{1, 2, 4};
        // Column 0 holds the first section of each text: "01 Harbour", "Harbour" and "03". Here
        // the number may share its section with words, so 1 and 3 are found. Column 1 exists only
        // for the second text and gives 2.
        QTest::newRow("first section column") << "column 0" << QStringList{"01 Harbour", "Harbour - 02", "03"}
                                              << QList<int>{1, 3};
        QTest::newRow("second section column") << "column 1" << QStringList{"01 Harbour", "Harbour - 02", "03"}
                                               << QList<int>{2};
    }

    void finders()
    {
        QFETCH(QString, finder);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, numbers);
        // The track-number search cuts numbers into sections of their own.
        const Strings strings(texts, IdSectionSplitModeFlags(13));
        // The rows of sections come from the same strings as the rows of words, so both kinds of
        // finder look at the same text.
        IdTable<IdSection *> sections;
        for (const auto &string : strings.strings)
            sections.appendRow(string->regularSections());
        // The chain ends in the column finder, which takes its column from the last character of
        // the name, "column 1" giving 1. A new finder name needs its own branch above, or it lands
        // there, and digitValue() gives -1 for a name that does not end in a digit.
        QList<IdGroupingTrackEntry> candidates;
        if (finder == QLatin1String("first"))
            candidates = IdGroupingHandler::firstWordCandidates(strings.table);
        else if (finder == QLatin1String("last"))
            candidates = IdGroupingHandler::lastWordCandidates(strings.table);
        else if (finder == QLatin1String("track"))
            candidates = IdGroupingHandler::trackNumberWordCandidates(strings.table);
        else if (finder == QLatin1String("separated"))
            candidates = IdGroupingHandler::separatedNumberCandidates(strings.table);
        else if (finder == QLatin1String("single"))
            candidates = IdGroupingHandler::singleWordSectionCandidates(sections);
        else
            candidates = IdGroupingHandler::sectionColumnCandidates(sections.column(finder.back().digitValue()));
        QCOMPARE(candidateNumbers(candidates), numbers);
        // Each candidate is the word that holds its number.
        for (const IdGroupingTrackEntry &candidate : candidates)
            QCOMPARE(candidate.word->stringData().toInt(), candidate.number);
    }

    void findersSkipTrackNumberWords()
    {
        // By row and position, the number words are 05 at (0, 0), 3 at (0, 2), 6 at (1, 1) and 7
        // at (2, 1).
        const Strings strings({"05 Harbour 3", "Track 6", "Harbour (7)"}, IdSectionSplitModeFlags(13));
        IdTrackNumberGroup tracks;
        IdDefaultGroup defaults;
        // Words of a track-number group are never candidates; words of a default group are.
        strings.word(0, 0)->setGroup(&defaults);
        // The 3, 6 and 7 are taken by the sequence, which leaves 05 as the one free number. The
        // last words of the three rows are just these taken ones, and so is the number behind
        // "Track", which is why two finders return nothing below.
        strings.word(0, 2)->setGroup(&tracks);
        strings.word(1, 1)->setGroup(&tracks);
        strings.word(2, 1)->setGroup(&tracks);
        QCOMPARE(candidateNumbers(IdGroupingHandler::firstWordCandidates(strings.table)), QList<int>{5});
        QVERIFY(IdGroupingHandler::lastWordCandidates(strings.table).isEmpty());
        QVERIFY(IdGroupingHandler::trackNumberWordCandidates(strings.table).isEmpty());
        QCOMPARE(candidateNumbers(IdGroupingHandler::separatedNumberCandidates(strings.table)), QList<int>{5});
        IdTable<IdSection *> sections;
        for (const auto &string : strings.strings)
            sections.appendRow(string->regularSections());
        QCOMPARE(candidateNumbers(IdGroupingHandler::singleWordSectionCandidates(sections)), QList<int>{5});
        // The 7 changes from the track-number group to the default group and is found again: what
        // counts is the type of the group and not whether the word has one.
        strings.word(2, 1)->setGroup(&defaults);
        QCOMPARE(candidateNumbers(IdGroupingHandler::singleWordSectionCandidates(sections)), (QList<int>{5, 7}));
    }

    // An empty list of numbers means that the sequence is refused. chosenTwo is given where two
    // files offer the number 2, and names the one that has to win.
    void bestTrackNumberSequence_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QString>("chosenTwo");
        // Files marked as sure choices; the marks stay also when the sequence is refused.
        QTest::addColumn<int>("marked");
        // The letter follows the position in the list and not the number, so files with equal
        // numbers still get different names and words: {8, 8} becomes "8 Piecea" and "8 Pieceb".
        auto numbered = [](const QList<int> &numbers) {
            QStringList names;
            for (int n : numbers)
                names << QStringLiteral("%1 Piece%2").arg(n).arg(QChar(QLatin1Char('a' + names.size())));
            return names;
        };
        // Three files are too few for a sequence, and four are enough if they have no gap: 1, 2,
        // 3, 5 is refused. With five files one gap is accepted, as in 1, 2, 3, 4, 6.
        QTest::newRow("three") << numbered({1, 2, 3}) << QList<int>{} << QString() << 0;
        QTest::newRow("four") << numbered({1, 2, 3, 4}) << QList<int>{1, 2, 3, 4} << QString() << 4;
        QTest::newRow("gap in four") << numbered({1, 2, 3, 5}) << QList<int>{} << QString() << 4;
        QTest::newRow("five of six") << numbered({1, 2, 3, 4, 6}) << QList<int>{1, 2, 3, 4, 6} << QString() << 5;
        QTest::newRow("one to five") << numbered({1, 2, 3, 4, 5}) << numberRange(1, 5) << QString() << 5;
        // Three files at one place with the same number: one unsure choice.
        QTest::newRow("seven sure of ten") << numbered({1, 2, 3, 4, 5, 6, 7, 8, 8, 8}) << QList<int>{} << QString() << 7;
        // Here 1 to 8 are sure and only the 9 is shared by two files, so 8 of 10 files are sure
        // and the sequence stands. In the row before, 7 of 10 were sure and it was refused.
        QTest::newRow("eight sure of ten") << numbered({1, 2, 3, 4, 5, 6, 7, 8, 9, 9}) << numberRange(1, 9)
                                           << QString() << 8;
        // Equal counts per file: the one at the position most candidates share wins.
        QTest::newRow("tie at the start position")
            << QStringList{"1 Piecea", "Pieceb 2", "2 Piecec", "3 Pieced", "4 Piecee"} << numberRange(1, 4)
            << "2 Piecec" << 4;
        // The numbers 1, 3 and 4 are the last words of their files, so the 2 that is also last
        // wins, though it stands third in its own name. The rival 2 stands first, where no other
        // candidate does.
        QTest::newRow("tie at the end distance")
            << QStringList{"Piecea 1", "2 Pieceb Dusk", "Piecec Dawn 2", "Pieced 3", "Piecee 4"} << numberRange(1, 4)
            << "Piecec Dawn 2" << 4;
        // A file that already gave a number and files with more numbers give way.
        QTest::newRow("fewer numbers in the file") << QStringList{"1 2 Piecea", "2 Pieceb", "3 Piecec", "4 Pieced"}
                                                   << numberRange(1, 4) << "2 Pieceb" << 4;
    }

    void bestTrackNumberSequence()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<int>, numbers);
        QFETCH(QString, chosenTwo);
        QFETCH(int, marked);
        const QList<IdAudioFile *> files = makeFiles(names);
        QCOMPARE(files.size(), names.size());
        const QList<IdGroupingTrackEntry> candidates = allNumbers(files);
        // Equal numbers come in no fixed order: both orders choose alike.
        QList<IdGroupingTrackEntry> reversed = candidates;
        // The reversed list holds the same candidates, so a choice that depended on their order
        // would differ between the two rounds.
        std::reverse(reversed.begin(), reversed.end());
        for (const QList<IdGroupingTrackEntry> &input : {candidates, reversed}) {
            QList<IdGroupingTrackEntry> sequence = IdGroupingHandler::bestTrackNumberSequence(input);
            QList<int> chosen = candidateNumbers(sequence);
            // Only the choice is compared here, not the order in which the sequence lists it.
            std::sort(chosen.begin(), chosen.end());
            QCOMPARE(chosen, numbers);
            for (const IdGroupingTrackEntry &entry : sequence) {
                if (entry.number == 2 && !chosenTwo.isEmpty())
                    QCOMPARE(entry.word->parentString()->stringData(), chosenTwo);
            }
        }
        // A new selection starts by clearing the marks of the first: the counts are alike.
        int markedFiles = 0;
        for (const IdAudioFile *file : files)
            markedFiles += file->sequenceMark() ? 1 : 0;
        QCOMPARE(markedFiles, marked);
    }

    // An unstable sort such as std::sort can leave equal elements in order in a short list and
    // still mix them in a longer one. The short list alone might therefore pass by luck.
    void bestTrackNumberSequenceTie_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("ten numbers") << 10;
        QTest::newRow("thirty numbers") << 30;
    }

    // Two files with one number at one place: the tie goes to the candidate that comes first, also
    // among many candidates, in either order.
    void bestTrackNumberSequenceTie()
    {
        QFETCH(int, count);
        QStringList names;
        for (int n = 1; n <= count; ++n)
            names << QStringLiteral("%1 Piece").arg(n);
        // The list now starts "1 Piece", "2 Piece", "2 Piece Copy", "3 Piece". Both files with a 2
        // have one number, at the start of the name, so nothing but their order in the list can
        // decide between them.
        names.insert(2, QStringLiteral("2 Piece Copy"));
        const QList<IdAudioFile *> files = makeFiles(names);
        QCOMPARE(files.size(), names.size());
        QList<IdGroupingTrackEntry> candidates = allNumbers(files);
        for (int pass = 0; pass < 2; ++pass) {
            // Found anew in each pass: "2 Piece" comes first in the given order, "2 Piece Copy"
            // after the list is reversed.
            QString first;
            for (const IdGroupingTrackEntry &candidate : qAsConst(candidates)) {
                if (candidate.number == 2 && first.isEmpty())
                    first = candidate.word->parentString()->stringData();
            }
            const QList<IdGroupingTrackEntry> sequence = IdGroupingHandler::bestTrackNumberSequence(candidates);
            // There is one file more than there are numbers, and one of the two with a 2 has to
            // stay out.
            QCOMPARE(sequence.size(), count);
            for (const IdGroupingTrackEntry &entry : sequence) {
                if (entry.number == 2)
                    QCOMPARE(entry.word->parentString()->stringData(), first);
            }
            std::reverse(candidates.begin(), candidates.end());
        }
    }

    // The texts have the form disc:tracks. Three-digit numbers are read as disc and track, 203 as
    // track 3 of disc 2, where the row expects it; a disc number of -1 marks a sequence without a
    // disc.
    void createTrackNumberGroups_data()
    {
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("two discs") << numberRange(101, 112) + numberRange(201, 210)
                                   << QStringList{"1:" + range(1, 12), "2:" + range(1, 10)};
        // With a single block of hundreds there is no second disc to compare with, so the numbers
        // are kept whole and no disc is set.
        QTest::newRow("hundreds of one disc") << numberRange(101, 112) << QStringList{"-1:" + range(101, 112)};
        // The run from 1 to 12 is taken first. What is left, 200 to 203, then makes a second group
        // as disc 2 with the tracks 0 to 3.
        QTest::newRow("leftover disc 2") << numberRange(1, 12) + numberRange(200, 203)
                                         << QStringList{"-1:" + range(1, 12), "2:" + range(0, 3)};
        QTest::newRow("too few") << QList<int>{1, 2, 3} << QStringList{};
    }

    void createTrackNumberGroups()
    {
        QFETCH(QList<int>, numbers);
        QFETCH(QStringList, groups);
        QStringList names;
        for (int n : numbers)
            names << QStringLiteral("%1 Piece").arg(n);
        QList<IdAudioFile *> files = makeFiles(names);
        QCOMPARE(files.size(), names.size());
        // This file has a number too, but it is not in the table the candidates come from, so it
        // must not be marked.
        IdAudioFile *bystander = makeFile(QStringLiteral("Piece 5"));
        QVERIFY(bystander);
        const QList<IdTrackNumberGroup *> made =
            IdGroupingHandler::createTrackNumberGroups(IdGroupingHandler::firstWordCandidates(*wordTable(files)), _root);
        QStringList described;
        for (const IdTrackNumberGroup *group : made) {
            described << describe(group);
            QCOMPARE(group->parent(), _root);
            // Active: the words refer to the group and their files are marked.
            for (const IdTrackNumberGroupEntry *entry : group->entries()) {
                // The word has to point back to the group that lists it; the later tests use this
                // to tell active groups from inactive ones.
                QCOMPARE(entry->word()->group(), group);
                QVERIFY(entry->word()->parentAudioFile()->trackNumberMark());
            }
        }
        QCOMPARE(described, groups);
        QVERIFY(!bystander->trackNumberMark());
        // The files whose numbers fit no sequence stay free.
        int inGroups = 0;
        for (const IdTrackNumberGroup *group : made)
            inGroups += group->entryCount();
        int marked = 0;
        for (const IdAudioFile *file : files)
            marked += file->trackNumberMark() ? 1 : 0;
        // Each file has one number and can give at most one entry, so the entries and the marked
        // files must come to the same count.
        QCOMPARE(marked, inGroups);
    }

    void createTrackNumberGroupsTakesWordsOfDefaultGroups()
    {
        const QList<IdAudioFile *> files = makeFiles({"1 Piece", "2 Piece", "3 Piece", "4 Piece"});
        QCOMPARE(files.size(), 4);
        // A default group over the number of the first file.
        auto *numbers = new IdDefaultGroup(_root);
        // The group covers just the word "1" of the first file, the word that the sequence will
        // want as well.
        numbers->appendEntry(new IdDefaultGroupEntry({fileName(files.at(0))->regularWords().first()}, numbers));
        // Activation comes after the entry is in the group, because it is what makes the words of
        // the entries refer to the group.
        numbers->setActive(true);
        const QList<IdTrackNumberGroup *> made =
            IdGroupingHandler::createTrackNumberGroups(IdGroupingHandler::firstWordCandidates(*wordTable(files)), _root);
        QCOMPARE(made.size(), 1);
        QCOMPARE(made.first()->entryCount(), 4);
        // The numbers left the default group for the sequence.
        QCOMPARE(numbers->entryCount(), 0);
        QCOMPARE(fileName(files.at(0))->regularWords().first()->group(), made.first());
    }

    // The sequence in the test runs from 1 to 4, so only 0 and 5 join on to it. Beside the number,
    // the name must hold the words "Ada Quill" in this order; letter case does not matter, and
    // other words may stand between them, as in "Ada 5 Live Quill".
    void extendDefaultGroups_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("extended");
        QTest::newRow("next number") << "Bonus 05 ada quill" << 5 << true;
        QTest::newRow("one below") << "Bonus 0 ADA QUILL" << 0 << true;
        QTest::newRow("words apart") << "Ada 5 Live Quill" << 5 << true;
        QTest::newRow("two past the end") << "Bonus 06 ada quill" << 6 << false;
        QTest::newRow("number taken") << "Bonus 03 ada quill" << 3 << false;
        QTest::newRow("a word missing") << "Bonus 05 ada" << 5 << false;
        QTest::newRow("words in the wrong order") << "Bonus 05 quill ada" << 5 << false;
    }

    void extendDefaultGroups()
    {
        QFETCH(QString, name);
        QFETCH(int, number);
        QFETCH(bool, extended);
        const QList<IdAudioFile *> files = makeFiles({"01 Ada Quill", "02 Ada Quill", "03 Ada Quill", "04 Ada Quill"});
        QCOMPARE(files.size(), 4);
        auto *artist = new IdDefaultGroup(_root);
        // mid(1) leaves out the track number, so the four entries of the group read "Ada Quill".
        for (const IdAudioFile *file : files)
            artist->appendEntry(new IdDefaultGroupEntry(fileName(file)->regularWords().mid(1), artist));
        artist->setActive(true);
        const QList<IdTrackNumberGroup *> tracks =
            IdGroupingHandler::createTrackNumberGroups(IdGroupingHandler::firstWordCandidates(*wordTable(files)), _root);
        QCOMPARE(tracks.size(), 1);

        IdAudioFile *candidate = makeFile(name);
        QVERIFY(candidate);
        // The search needs the digit check: toInt() gives 0 for "Bonus", so in the row with the
        // number 0 a plain word would match as well.
        IdWord *numberWord = nullptr;
        for (IdWord *word : fileName(candidate)->regularWords()) {
            if (word->stringData().toInt() == number && word->stringData().at(0).isDigit())
                numberWord = word;
        }
        QVERIFY(numberWord);
        // The candidate's file is not part of the sequence. The call only answers whether its
        // words joined a default group beside the sequence.
        QCOMPARE(IdGroupingHandler::extendDefaultGroups(numberWord, number, tracks.first()), extended);
        QCOMPARE(artist->entryCount(), extended ? 5 : 4);
        if (extended) {
            // The new entry is the fifth, behind the four of the sequence's own files.
            const QList<IdWord *> words = artist->entry(4)->words();
            // Lowered before the comparison, because the words keep the spelling of their file and
            // one row writes them in capitals.
            QCOMPARE(wordTexts(words).join(QLatin1Char(' ')).toLower(), QStringLiteral("ada quill"));
            for (const IdWord *word : words)
                QCOMPARE(word->group(), artist);
            QCOMPARE(artist->entry(4)->containingString(), fileName(candidate));
        }
        // A sequence without entries takes nothing.
        IdTrackNumberGroup empty;
        // An empty sequence has no first or last number to join on to.
        QVERIFY(!IdGroupingHandler::extendDefaultGroups(numberWord, number, &empty));
    }

    // The rows stand close to both sides of the limits. A one-word run needs four entries at 25
    // files, five at 26 and more than five at 41. Longer runs get by with fewer: at 41 files, five
    // entries are enough for two words and four for three words.
    void scanThresholds_data()
    {
        QTest::addColumn<int>("fileCount");
        QTest::addColumn<int>("wordCount");
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("activated");
        // The numbers of a row also build its name, so a failure shows the case at once and the
        // names differ as long as the rows do.
        const struct {
            int files, words, entries;
            bool activated;
        } rows[] = {
            {25, 1, 2, false}, {25, 1, 3, false}, {25, 1, 4, true},  {26, 1, 4, false}, {26, 1, 5, true},
            {40, 1, 5, true},  {41, 1, 5, false}, {55, 1, 6, true},  {56, 1, 6, false}, {76, 1, 7, true},
            {25, 2, 3, true},  {26, 2, 3, false}, {26, 2, 4, true},  {40, 2, 4, true},  {41, 2, 4, false},
            {41, 2, 5, true},  {56, 2, 5, false}, {75, 2, 6, true},  {25, 3, 3, true},  {41, 3, 4, true},
            {55, 3, 3, false}, {56, 3, 4, false}, {56, 3, 5, true},
        };
        for (const auto &row : rows) {
            QTest::addRow("%d files, %d words, %d entries", row.files, row.words, row.entries)
                << row.files << row.words << row.entries << row.activated;
        }
    }

    void scanThresholds()
    {
        QFETCH(int, fileCount);
        QFETCH(int, wordCount);
        QFETCH(int, entries);
        QFETCH(bool, activated);
        // Takes the first words of the three, so a count of 2 gives the run "Harbour Lights".
        const QString run = QStringList{"Harbour", "Lights", "Beacon"}.mid(0, wordCount).join(QLatin1Char(' '));
        // One row outside the run is added at index entries. Its tail starts where the others
        // stop, so it shares no word with them: with four entries they end in Taila to Taild and
        // it ends in Taile.
        const Strings strings(tailed(run, entries) + tailed(QStringLiteral("Other"), 1, entries));
        // The file count is passed apart from the table, so a table of five rows can be judged as
        // part of a run of 25 or 76 files.
        const QList<IdDefaultGroup *> groups =
            IdGroupingHandler::findDefaultGroupsInTable(strings.table, fileCount, false, _root);
        if (activated) {
            QCOMPARE(describe(groups), QStringList{run + QLatin1Char('/') + QString::number(entries)});
            QCOMPARE(groups.first()->parent(), _root);
            QCOMPARE(strings.word(0, 0)->group(), groups.first());
        } else {
            QVERIFY2(groups.isEmpty(), qPrintable(describe(groups).join(QLatin1Char(' '))));
            // The words remember how often they were seen together.
            for (int row = 0; row < entries; ++row) {
                QVERIFY(!strings.word(row, 0)->group());
                // The count is kept although the run was too small for a group.
                QCOMPARE(strings.word(row, 0)->cardinality(), entries);
            }
        }
        // The first word of the added row, "Other", occurs once in the table.
        QCOMPARE(strings.word(entries, 0)->cardinality(), 1);
    }

    // Each table is scanned with the same file count of 20, so differences between the rows come
    // from the texts alone. The expected lists give the groups in the order they are made.
    void scanGrowth_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("groups");
        // "Harbour" starts all ten rows and eight of them go on with "Lights", which is just
        // enough for the run to grow. The two other rows then fall out of the group, which is why
        // it has 8 entries and not 10.
        QTest::newRow("80 % continue")
            << tailed("Harbour Lights", 8) + QStringList{"Harbour Moon Tailx", "Harbour Sun Taily"}
            << QStringList{"Harbour Lights/8"};
        // The run stays one word; the rows that continued form a group of their own from the end.
        QTest::newRow("70 % continue")
            << tailed("Harbour Lights", 7) + QStringList{"Harbour Moon Tailx", "Harbour Sun Taily", "Harbour Dew Tailz"}
            << QStringList{"Harbour/10", "Lights/7"};
        // The first row goes elsewhere: its start is dropped, the next row starts the group.
        QTest::newRow("start row leaves") << QStringList{"Harbour Moon Tailz"} + tailed("Harbour Lights", 9)
                                          << QStringList{"Harbour Lights/9"};
        // Ten rows would be plenty for another word, but a common word like "The" makes no group
        // on its own.
        QTest::newRow("common word alone") << tailed("The", 10) << QStringList{};
        // Equal continuations: the smaller index text goes on.
        QTest::newRow("common word starts a run")
            << tailed("The Beacon", 4) + tailed("The Anchor", 4, 4) << QStringList{"The Anchor/4", "Beacon/4"};
        // Rows of one word that occurs nowhere else. Replacing the first of them keeps the table
        // at 20 rows: four rows with a 7 and the 16 fillers from mid(4).
        QStringList fillers;
        for (int i = 0; i < 20; ++i)
            fillers << QStringLiteral("Filler") + QChar(QLatin1Char('a' + i));
        // Four rows do make a group of a plain word at this file count, as "Beacon/4" above shows.
        // A number needs more: 4 of 20 rows are refused, and 5 and 6 are accepted below.
        QTest::newRow("number in 20 % of the rows") << tailed("7", 4) + fillers.mid(4) << QStringList{};
        QTest::newRow("number in 30 % of the rows") << tailed("7", 6) + fillers.mid(6) << QStringList{"7/6"};
        QTest::newRow("number in five rows") << tailed("7", 5) + fillers.mid(5) << QStringList{"7/5"};
        // After a number the run grows without the 80 % rule, but never by a common word.
        QTest::newRow("number grows") << tailed("7 Harbour", 5) + tailed("7 Moon", 5, 5).mid(0, 1)
                                             + QStringList{"7 Dew Tailp", "7 Sun Tailq", "7 Mist Tailr", "7 Rain Tails"}
                                      << QStringList{"7 Harbour/5", "7/5"};
        // The six rows would allow "7 the", but the run stops in front of the common word.
        QTest::newRow("number before a common word") << tailed("7 the", 6) + fillers.mid(6) << QStringList{"7/6"};
    }

    void scanGrowth()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, groups);
        const Strings strings(texts);
        QCOMPARE(describe(IdGroupingHandler::findDefaultGroupsInTable(strings.table, 20, false, _root)), groups);
        // Every group found is active.
        for (int row = 0; row < strings.table.rowCount(); ++row) {
            // Words that belong to no group are passed over; a group made by the scan is known by
            // its parent.
            for (const IdWord *word : strings.table.row(row)) {
                if (word->group())
                    QCOMPARE(word->group()->parent(), _root);
            }
        }
    }

    // The table holds "Harbour Lights" six times, four of them behind words that are grouped
    // already. Continuations only means that a run may start just behind such words, which leaves
    // four entries.
    void scanContinuationsOnly_data()
    {
        QTest::addColumn<bool>("continuationsOnly");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("continuations only") << true << QStringList{"Harbour Lights/4"};
        QTest::newRow("any row") << false << QStringList{"Harbour Lights/6"};
    }

    void scanContinuationsOnly()
    {
        QFETCH(bool, continuationsOnly);
        QFETCH(QStringList, groups);
        // Rows whose first two words are grouped already, and rows where they are free.
        const Strings strings(tailed("Ada Quill Harbour Lights", 4) + tailed("Foo Bar Harbour Lights", 2, 4));
        // Stands for the result of an earlier scan. It is no child of _root, so it does not mix
        // with the groups this scan makes.
        IdDefaultGroup earlier;
        for (int row = 0; row < 4; ++row) {
            // "Ada" and "Quill" are taken in the first four rows. In the last two rows "Foo" and
            // "Bar" stay free, and two rows are too few to make them a group.
            strings.word(row, 0)->setGroup(&earlier);
            strings.word(row, 1)->setGroup(&earlier);
        }
        QCOMPARE(describe(IdGroupingHandler::scanDefaultGroups(strings.table, 20, continuationsOnly, _root)), groups);
        for (int row = 4; row < 6; ++row)
            QCOMPARE(strings.word(row, 2)->group() != nullptr, !continuationsOnly);
    }

    void findDefaultGroups()
    {
        QStringList names;
        // The first name is "01 - Ada Quill - Harbour Lights - Songb". The numbers and the song
        // words differ from file to file, so only the two middle sections recur.
        for (int i = 1; i <= 10; ++i)
            names << QStringLiteral("%1 - Ada Quill - Harbour Lights - Song%2").arg(i, 2, 10, QLatin1Char('0')).arg(QChar(QLatin1Char('a' + i)));
        const QList<IdAudioFile *> files = makeFiles(names);
        QCOMPARE(files.size(), 10);
        // The run goes across the dash, so artist and album come out as one group of four words.
        const QList<IdDefaultGroup *> groups = IdGroupingHandler::findDefaultGroups(files, IdStringType::FileName, _root);
        QCOMPARE(describe(groups), QStringList{"Ada Quill Harbour Lights/10"});
        // One entry per file, active, and the recurring sections marked.
        const IdDefaultGroup *group = groups.first();
        for (int i = 0; i < files.size(); ++i) {
            // The entries follow the order of the files.
            QCOMPARE(group->entry(i)->containingString(), fileName(files.at(i)));
            for (const IdWord *word : group->entry(i)->words())
                QCOMPARE(word->group(), group);
            // Number and song sections must stay unmarked. trimmed() takes off blanks at the ends
            // of a section's text, so that only the words are compared.
            const QList<IdSection *> sections = fileName(files.at(i))->regularSections();
            QStringList recurring;
            for (const IdSection *section : sections) {
                if (section->recurrenceMark())
                    recurring << section->stringData().trimmed();
            }
            QCOMPARE(recurring, (QStringList{"Ada Quill", "Harbour Lights"}));
        }
        // Strings of a type the files lack give nothing.
        QVERIFY(IdGroupingHandler::findDefaultGroups(files, IdStringType::Album, _root).isEmpty());
        QVERIFY(IdGroupingHandler::findTrackNumberGroups(files, IdStringType::Album, groups, _root).isEmpty());
    }

    // The look at all sections is made for at most 75 files. With one more, a run that sits in a
    // single section per name is no longer found.
    void findDefaultGroupsSecondLook_data()
    {
        QTest::addColumn<int>("fileCount");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("75 files") << 75 << QStringList{"Ada Quill Harbour/75"};
        QTest::newRow("76 files") << 76 << QStringList{};
    }

    void findDefaultGroupsSecondLook()
    {
        QFETCH(int, fileCount);
        QFETCH(QStringList, groups);
        // One section per name, never twice the same: only the look at all sections finds the run.
        QStringList names;
        // Two letters give each file a song word of its own: 0 becomes "Songaa" and 75 becomes
        // "Songcx".
        for (int i = 0; i < fileCount; ++i)
            names << QStringLiteral("Ada Quill Harbour Song") + QChar(QLatin1Char('a' + i / 26)) + QChar(QLatin1Char('a' + i % 26));
        const QList<IdAudioFile *> files = makeFiles(names);
        QCOMPARE(files.size(), fileCount);
        QCOMPARE(describe(IdGroupingHandler::findDefaultGroups(files, IdStringType::FileName, _root)), groups);
    }

    // The search runs in two orders, once album by album and once over all rows, and the order
    // that places more files wins. In the first case the albums place 5 + 5 = 10 files against 9
    // numbers over all rows; in the second the album places 8 and the search over all rows 10.
    void findTrackNumberGroupsOrders_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("groups");
        // Over all rows 1 to 9 form one run with an unsure 5; per album both sequences are whole.
        QTest::newRow("per album places more") << QStringList{"01 Ada Quill", "02 Ada Quill", "03 Ada Quill",
                                                              "04 Ada Quill", "05 Ada Quill", "05 Ben Rook",
                                                              "06 Ben Rook", "07 Ben Rook", "08 Ben Rook", "09 Ben Rook"}
                                               << QStringList{"-1:" + range(1, 5), "-1:" + range(5, 9)};
        // Two loose files continue the album: the search over all rows places them too.
        QTest::newRow("all rows place more") << QStringList{"01 Ada Quill", "02 Ada Quill", "03 Ada Quill",
                                                            "04 Ada Quill", "05 Ada Quill", "06 Ada Quill",
                                                            "07 Ada Quill", "08 Ada Quill", "09 Kelp", "10 Lark"}
                                             << QStringList{"-1:" + range(1, 10)};
    }

    void findTrackNumberGroupsOrders()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, groups);
        const QList<IdAudioFile *> files = makeFiles(names);
        QCOMPARE(files.size(), names.size());
        // The default groups come first, because the album-by-album order takes its albums from
        // them.
        const QList<IdDefaultGroup *> defaults = IdGroupingHandler::findDefaultGroups(files, IdStringType::FileName, _root);
        QStringList described;
        for (IdGroup *group : IdGroupingHandler::findTrackNumberGroups(files, IdStringType::FileName, defaults, _root)) {
            described << describe(static_cast<IdTrackNumberGroup *>(group));
            // The groups kept are the active ones.
            for (int i = 0; i < group->entryCount(); ++i)
                QCOMPARE(group->entry(i)->words().first()->group(), group);
        }
        QCOMPARE(described, groups);
    }

    void findTrackNumberGroupsRepeatsAfterExtension()
    {
        // The fifth name holds the artist's words in lower case and the number that follows the
        // sequence, but at another place than in the four other names.
        const QList<IdAudioFile *> files =
            makeFiles({"01 Ada Quill", "02 Ada Quill", "03 Ada Quill", "04 Ada Quill", "Bonus 05 ada quill live"});
        QCOMPARE(files.size(), 5);
        const QList<IdDefaultGroup *> defaults = IdGroupingHandler::findDefaultGroups(files, IdStringType::FileName, _root);
        QCOMPARE(describe(defaults), QStringList{"Ada Quill/4"});

        // The fifth file joins the artist group during this call. The groups have then changed, so
        // the search is made again before the call returns.
        const QList<IdGroup *> tracks =
            IdGroupingHandler::findTrackNumberGroups(files, IdStringType::FileName, defaults, _root);
        QCOMPARE(tracks.size(), 1);
        QCOMPARE(describe(static_cast<IdTrackNumberGroup *>(tracks.first())), "-1:" + range(1, 4));
        // The number beside the artist brought its words into the artist group.
        QCOMPARE(defaults.first()->entryCount(), 5);
        QCOMPARE(defaults.first()->entry(4)->containingString(), fileName(files.at(4)));
        // Two passes of both orders; each kept the second order's groups on the tie. The others
        // stay inactive children of the parent.
        const QList<IdTrackNumberGroup *> made = _root->findChildren<IdTrackNumberGroup *>(QString(), Qt::FindDirectChildrenOnly);
        // Two passes of two orders give one group each. The one made last is the one returned, and
        // it alone is active.
        QCOMPARE(made.size(), 4);
        QCOMPARE(made.last(), tracks.first());
        for (const IdTrackNumberGroup *group : made.mid(0, 3)) {
            for (const IdTrackNumberGroupEntry *entry : group->entries())
                QVERIFY(entry->word()->group() != group);
        }
        for (int i = 0; i < 4; ++i)
            QVERIFY(files.at(i)->trackNumberMark());
        // Its words went to the artist group, but its number is not in the sequence, so it does
        // not count as a file with a track number.
        QVERIFY(!files.at(4)->trackNumberMark());
    }

    void findGroupsAlbum()
    {
        QStringList names;
        const QStringList titles{"Dawn", "Ember", "Frost", "Gale", "Haze", "Isle", "Jade", "Kelp", "Lark", "Mire", "Nook", "Opal"};
        // The titles are all different, so the artist is the only run that recurs: "01 - Ada Quill
        // - Dawn", "02 - Ada Quill - Ember".
        for (int i = 0; i < 12; ++i)
            names << QStringLiteral("%1 - Ada Quill - %2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(titles.at(i));
        const QList<IdAudioFile *> files = makeFiles(names);
        QCOMPARE(files.size(), 12);
        // From here on the tests run the whole stage, from the files to the list of groups kept.
        const QList<IdGroup *> groups = IdGroupingHandler::findGroups(files, _root);
        const QList<IdGroup *> defaults = ofType(groups, IdGroup::defaultGroupType);
        const QList<IdGroup *> tracks = ofType(groups, IdGroup::trackNumberGroupType);
        QCOMPARE(defaults.size(), 1);
        QCOMPARE(describe(static_cast<IdDefaultGroup *>(defaults.first())), QStringLiteral("Ada Quill/12"));
        QCOMPARE(tracks.size(), 1);
        QCOMPARE(describe(static_cast<IdTrackNumberGroup *>(tracks.first())), "-1:" + range(1, 12));
        // Default groups come first.
        QCOMPARE(groups, defaults + tracks);
        for (const IdGroup *group : groups)
            QCOMPARE(group->parent(), _root);
    }

    void findGroupsTwoDiscs()
    {
        QStringList names;
        // Gives 101 to 112 and 201 to 210, 22 files in all. A song letter is shared by at most two
        // files, too few for a run.
        for (int disc = 1; disc <= 2; ++disc) {
            for (int track = 1; track <= (disc == 1 ? 12 : 10); ++track)
                names << QStringLiteral("%1 Harbour Song%2").arg(disc * 100 + track).arg(QChar(QLatin1Char('a' + track)));
        }
        const QList<IdAudioFile *> files = makeFiles(names);
        QCOMPARE(files.size(), 22);
        const QList<IdGroup *> groups = IdGroupingHandler::findGroups(files, _root);
        QStringList tracks;
        for (IdGroup *group : ofType(groups, IdGroup::trackNumberGroupType))
            tracks << describe(static_cast<IdTrackNumberGroup *>(group));
        QCOMPARE(tracks, (QStringList{"1:" + range(1, 12), "2:" + range(1, 10)}));
        // The disc number became a word of its own in front of the bare track number.
        const IdString *name = fileName(files.at(14));
        // Index 14 is the third file of the second disc, "203 Harbour Songd". Its number is
        // replaced by the words 2 and 3 with no blank between them and without the zero, so the
        // text then starts with "23".
        QCOMPARE(wordTexts(name->regularWords()).mid(0, 3), (QStringList{"2", "3", "Harbour"}));
        QVERIFY(name->stringData().startsWith(QLatin1String("23 Harbour")));
        // The word made from the disc number has this segment type. The loop below uses it to pick
        // the disc groups from the other default groups.
        QCOMPARE(name->regularWords().at(0)->segmentType(), 7);
        // The disc numbers form default groups of one-word entries.
        QStringList discs;
        for (IdGroup *group : ofType(groups, IdGroup::defaultGroupType)) {
            const auto *defaultGroup = static_cast<IdDefaultGroup *>(group);
            // wordSize() is tested first, so only groups of single words are looked at further.
            if (defaultGroup->wordSize() == 1 && defaultGroup->entry(0)->words().first()->segmentType() == 7)
                discs << describe(defaultGroup);
        }
        QCOMPARE(discs, (QStringList{"1/12", "2/10"}));
    }

    void findGroupsTrackNumberTags()
    {
        // The file names hold no number, "Tagged Dawn" for example, so a sequence can only come
        // from the tags.
        QList<IdAudioFile *> files;
        const QStringList titles{"Dawn", "Ember", "Frost", "Gale", "Haze", "Isle"};
        for (int i = 0; i < titles.size(); ++i) {
            TestSupport::TrackTags tags;
            tags.title = titles.at(i);
            files << makeFile(QStringLiteral("Tagged %1").arg(titles.at(i)), tags, i + 1);
            // makeFile may return null and the list takes it, so the pointer is checked before
            // findGroups sees it.
            QVERIFY(files.last());
        }
        const QList<IdGroup *> tracks = ofType(IdGroupingHandler::findGroups(files, _root), IdGroup::trackNumberGroupType);
        QCOMPARE(tracks.size(), 1);
        QCOMPARE(describe(static_cast<IdTrackNumberGroup *>(tracks.first())), "-1:" + range(1, 6));
        // Shows where the sequence came from: its first entry lies in the string of the
        // track-number tag and not in the file name.
        QCOMPARE(tracks.first()->entry(0)->containingString(),
                 files.first()->stringList(IdStringType::TrackNumber)->strings().first());
    }

    // Beside a sequence over twelve files, a run in 7 of them (58 %) is dropped and one in 8 (67
    // %) stays. The scan itself is not the limit here: three entries of a two-word run already
    // pass it at 25 files.
    void findGroupsPruning_data()
    {
        QTest::addColumn<int>("runEntries");
        QTest::addColumn<bool>("kept");
        QTest::newRow("7 beside a sequence of 12") << 7 << false;
        QTest::newRow("8 beside a sequence of 12") << 8 << true;
    }

    void findGroupsPruning()
    {
        QFETCH(int, runEntries);
        QFETCH(bool, kept);
        const QStringList titles{"Dawn", "Ember", "Frost", "Gale", "Haze", "Isle", "Jade", "Kelp", "Lark", "Mire", "Nook", "Opal"};
        QStringList names;
        for (int i = 0; i < 12; ++i) {
            // Files within the run are named like "01 - Harbour Lights - Dawn", the others like
            // "12 - Opal".
            const QString run = i < runEntries ? QStringLiteral(" - Harbour Lights") : QString();
            names << QStringLiteral("%1%2 - %3").arg(i + 1, 2, 10, QLatin1Char('0')).arg(run, titles.at(i));
        }
        const QList<IdAudioFile *> files = makeFiles(names);
        QCOMPARE(files.size(), 12);
        QStringList defaults;
        const QList<IdGroup *> all = IdGroupingHandler::findGroups(files, _root);
        for (IdGroup *group : ofType(all, IdGroup::defaultGroupType))
            defaults << describe(static_cast<IdDefaultGroup *>(group));
        QCOMPARE(defaults, kept ? QStringList{"Harbour Lights/8"} : QStringList{});
        const IdWord *harbour = fileName(files.first())->regularWords().at(1);
        QCOMPARE(harbour->stringData(), QStringLiteral("Harbour"));
        // When the group is dropped its words become free again, so checking the list of groups
        // alone would not be enough.
        QCOMPARE(harbour->group() != nullptr, kept);
    }

    // Tag runs beside a file-name sequence over all ten files: a run that fills every file with tags
    // is album-wide even when half the files have none, but a run in half of the tagged files is not.
    void findGroupsPartlyTagged_data()
    {
        QTest::addColumn<QStringList>("albums"); // per file; empty for a file without tags
        QTest::addColumn<QStringList>("groups");
        QStringList halfTagged;
        QStringList halfRun;
        const QStringList others{"Dawn", "Ember", "Frost", "Gale", "Haze"};
        // Even indexes are the odd tracks 1, 3, 5, 7 and 9. In halfRun the other five files take
        // one word each from others, i / 2 giving 0 to 4, so none of those albums recurs.
        for (int i = 0; i < 10; ++i) {
            halfTagged << (i % 2 ? QString() : QStringLiteral("Harbour Lights"));
            halfRun << (i % 2 ? others.at(i / 2) : QStringLiteral("Harbour Lights"));
        }
        // The expected groups are in alphabetical order, as the test sorts them. In the first case
        // both runs fill all five tagged files and stay; in the second the album fills 5 of 10
        // tagged files and goes, while the artist fills all 10.
        QTest::newRow("odd tracks tagged") << halfTagged << QStringList{"Harbour Lights/5", "The Lanterns/5"};
        QTest::newRow("album run in half the tags") << halfRun << QStringList{"The Lanterns/10"};
    }

    void findGroupsPartlyTagged()
    {
        QFETCH(QStringList, albums);
        QFETCH(QStringList, groups);
        const QStringList titles{"Isle", "Jade", "Kelp", "Lark", "Mire", "Nook", "Opal", "Pike", "Quay", "Reef"};
        QList<IdAudioFile *> files;
        for (int i = 0; i < albums.size(); ++i) {
            TestSupport::TrackTags tags;
            // Without an album the tags stay empty and the number passed below is 0, which makes
            // makeFile create an untagged file.
            if (!albums.at(i).isEmpty()) {
                tags.album = albums.at(i);
                tags.artist = QStringLiteral("The Lanterns");
                tags.title = titles.at(i);
            }
            files << makeFile(QStringLiteral("%1 - %2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(titles.at(i)), tags,
                              albums.at(i).isEmpty() ? 0 : i + 1);
            QVERIFY(files.last());
        }
        const QList<IdGroup *> all = IdGroupingHandler::findGroups(files, _root);
        QStringList defaults;
        for (IdGroup *group : ofType(all, IdGroup::defaultGroupType))
            defaults << describe(static_cast<IdDefaultGroup *>(group));
        defaults.sort();
        QCOMPARE(defaults, groups);
        // The file names' sequence comes first (the track-number tags of ten files give a second).
        const QList<IdGroup *> tracks = ofType(all, IdGroup::trackNumberGroupType);
        // Checked first, because first() must not be called on an empty list.
        QVERIFY(!tracks.isEmpty());
        QCOMPARE(describe(static_cast<IdTrackNumberGroup *>(tracks.first())), "-1:" + range(1, 10));
        // The kept runs' words point to them.
        const IdString *album = files.first()->stringList(IdStringType::Album)->strings().first();
        // The first file carries the album run in both cases, so its word has a group just where
        // the run is expected to be kept.
        QCOMPARE(album->regularWords().first()->group() != nullptr, groups.contains(QStringLiteral("Harbour Lights/5")));
    }

    // Each inner list is one group and each of its texts one entry. Groups that are not split keep
    // their place in the result, and the parts of split groups follow behind them.
    void splitGroups_data()
    {
        QTest::addColumn<QList<QStringList>>("groups");
        QTest::addColumn<QStringList>("result");
        // Without a dash there is nowhere to cut.
        QTest::newRow("no section boundary") << QList<QStringList>{{"Harbour Lights", "harbour lights"}}
                                             << QStringList{"Harbour Lights/2"};
        // Both groups are a single piece already, so they stay two groups although their words are
        // equal.
        QTest::newRow("equal single pieces") << QList<QStringList>{{"Lights", "Lights"}, {"LIGHTS", "lights"}}
                                             << QStringList{"Lights/2", "LIGHTS/2"};
        // "Lights" also occurs without "Harbour" in front of it, so the two pieces are not bound
        // to each other and the first group is cut at the dash.
        QTest::newRow("piece alone elsewhere")
            << QList<QStringList>{{"Harbour - Lights", "Harbour - Lights"}, {"Lights", "Lights"}}
            << QStringList{"Lights/2", "Harbour/2", "Lights/2"};
        // "Quill" is followed by "Harbour" in one group and by "Beacon" in the other, so both are
        // cut behind it. "Ada" and "Quill" stay together, because they are neighbours in both
        // groups.
        QTest::newRow("different continuations")
            << QList<QStringList>{{"Ada - Quill - Harbour", "Ada - Quill - Harbour"},
                                  {"Ada - Quill - Beacon", "ada - quill - beacon"}}
            << QStringList{"Ada Quill/2", "Harbour/2", "Ada Quill/2", "Beacon/2"};
        // The pieces have the same neighbours in both groups, so nothing shows that they are
        // separate and the dash is not cut.
        QTest::newRow("same neighbourhood")
            << QList<QStringList>{{"Ada - Quill", "Ada - Quill"}, {"Ada - Quill", "Ada - Quill"}}
            << QStringList{"Ada Quill/2", "Ada Quill/2"};
        // Pieces compare by their letters and numbers only.
        QTest::newRow("index text") << QList<QStringList>{{"Ada Quill - Harbour", "Ada Quill - Harbour"},
                                                          {"ADA, quill", "ada  QUILL"}}
                                    << QStringList{"ADA quill/2", "Ada Quill/2", "Harbour/2"};
        // One occurrence with a boundary is enough to make a piece.
        QTest::newRow("boundary in one occurrence")
            << QList<QStringList>{{"Harbour Lights", "Harbour - Lights"}, {"Lights", "Lights"}}
            << QStringList{"Lights/2", "Harbour/2", "Lights/2"};
    }

    void splitGroups()
    {
        QFETCH(QList<QStringList>, groups);
        QFETCH(QStringList, result);
        std::vector<std::unique_ptr<Strings>> strings;
        QList<IdDefaultGroup *> input;
        for (const QStringList &occurrences : groups) {
            // Each group gets strings of its own, since a word can refer to only one group at a
            // time.
            strings.emplace_back(new Strings(occurrences));
            auto *group = new IdDefaultGroup(_root);
            for (int row = 0; row < occurrences.size(); ++row)
                group->appendEntry(new IdDefaultGroupEntry(strings.back()->table.row(row), group));
            // The groups must be active before the split, with their words pointing to them, as
            // they are when the stage reaches this step.
            group->setActive(true);
            input << group;
        }
        // A parent of its own lets the new parts be told from the groups passed in, which stay
        // under _root. It is declared after the strings and is therefore destroyed before them, so
        // the parts go before their words.
        QObject splitParent;
        const QList<IdDefaultGroup *> split = IdGroupingHandler::splitGroups(input, &splitParent);
        QCOMPARE(describe(split), result);
        for (const IdDefaultGroup *group : split) {
            // The cast only satisfies the type that contains() asks for; the group is not changed
            // through it.
            QVERIFY(group->parent() == &splitParent || input.contains(const_cast<IdDefaultGroup *>(group)));
            // The parts are active over the old entries' words.
            for (const IdDefaultGroupEntry *entry : group->entries()) {
                for (const IdWord *word : entry->words())
                    QCOMPARE(word->group(), group);
            }
        }
        // A split group leaves the list, inactive but alive.
        for (IdDefaultGroup *group : qAsConst(input)) {
            if (!split.contains(group))
                QCOMPARE(group->parent(), _root);
        }
    }

    void emptyRun()
    {
        // The empty cases must return before any ratio or first element is needed, and the scan is
        // even given a file count of 0.
        QCOMPARE(IdGroupingHandler::findGroups({}, _root), QList<IdGroup *>{});
        IdTable<IdWord *> table;
        QVERIFY(IdGroupingHandler::findNumberSequenceGroups(table, _root).isEmpty());
        QVERIFY(IdGroupingHandler::scanDefaultGroups(table, 0, false, _root).isEmpty());
        QVERIFY(IdGroupingHandler::splitGroups({}, _root).isEmpty());
        // The calls may not leave helper objects behind either. The table above is a local
        // variable for this reason: one from wordTable would be a child of _root.
        QVERIFY(_root->children().isEmpty());
    }
};

} // namespace IdGroupingTests

// The class name is written in full because the macro stands outside the namespace. The moc output
// is included below it, since a class with Q_OBJECT that is defined in a source file needs its
// generated code in the same file.
QUAVERO_TEST_GUILESS_MAIN(IdGroupingTests::TestIdGrouping)
#include "tst_idgrouping.moc"
