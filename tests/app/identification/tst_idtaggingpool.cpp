// The tagging pool: votes of a run's segment groups for their values as artist and album, and how
// they overrule one file's own choice.
#include "app/identification/IdAudioFile.h"
#include "app/identification/IdSegment.h"
#include "app/identification/IdSegmentGroup.h"
#include "app/identification/IdTaggingPool.h"
#include "app/identification/IdTaggingPoolItemEntry.h"
#include "support/IdSegmentFiles.h"
#include "support/TestMain.h"

#include <QTemporaryDir>

namespace IdTaggingPoolTests {

using TestSupport::IdFileSpec;
using Interpretation = IdSegmentInterpretation;

namespace {

// Votes as "strong/medium/weak", with "f" appended when weak votes do not count.
void setVotes(IdTaggingPoolItemEntry &entry, const QString &votes)
{
    const QStringList counts = votes.split(QLatin1Char('/'));
    // The index picks the field of the string and is also cast to the vote type, so the enum's
    // values 0, 1 and 2 must mean strong, medium and weak in that order. "3/45/0" thus makes 3
    // strong and 45 medium votes. An empty string or a missing field converts to 0 and adds
    // nothing.
    for (int type = 0; type < 3; ++type) {
        for (int i = 0; i < counts.value(type).toInt(); ++i)
            entry.increaseCount(IdTaggingPoolItemType(type));
    }
    entry.setIsFolderUsable(!votes.endsWith(QLatin1Char('f')));
}

} // namespace

// Qt Test runs each private slot as a test, once per row of its matching _data slot. The first
// tests feed vote counts straight into single entries; from addEntry on, real segment groups vote
// into a pool, and apply() must then change or leave the scores of other groups. The expected
// numbers pin the thresholds of the entry class, so a changed threshold shows up in the entry rows
// and again in the apply rows.
class TestIdTaggingPool : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    // Counts on through the whole run, as the temporary directory is shared by all tests. It gives
    // each file its own top folder, so two groups with the same folder and name don't meet on
    // disk.
    int _fileCount = 0;
    // Handed to each file made by group(). It is created and deleted around every test row, while
    // the directory and the counter outlive the rows.
    QObject *_root = nullptr;

    // A group over whole strings of a new file whose folder is "Music/<folder>" and whose file name
    // is name; sources are "dir" and "file". Its segments' scores start at the given artist,
    // album and title values (the group then sums them).
    IdSegmentGroup *group(const QString &folder, const QString &name, const QStringList &sources, int artist,
                          int album = 0, int title = 0)
    {
        // For the first file and folder "x" the path is "f1/Music/x". Only the leading part
        // differs between files, so the folder nearest the file stays what the caller asked for.
        IdFileSpec spec;
        spec.folder = QStringLiteral("f%1/Music/").arg(++_fileCount) + folder;
        spec.name = name;
        IdAudioFile *file = TestSupport::idAudioFile(_dir.path(), spec, _root);
        // Callers check the result with QVERIFY before they use it, since a file that can't be set
        // up gives null here.
        if (!file)
            return nullptr;
        auto *result = new IdSegmentGroup(file);
        for (const QString &source : sources) {
            // Anything other than "dir" counts as the file name. The choice matters to the apply
            // tests, because values that come only from folders are capped and don't profit from
            // weak votes.
            const IdStringType type = source == QLatin1String("dir") ? IdStringType::FolderNames : IdStringType::FileName;
            IdSegment *segment = TestSupport::idSegment(file, TestSupport::idString(file, type));
            // interpretationValue() of a segment returns a reference, so scores are written
            // straight into the segment. With two sources both segments would get the same scores
            // and the group would double them; the tests here pass one source each.
            segment->interpretationValue(Interpretation::Artist) = artist;
            segment->interpretationValue(Interpretation::Album) = album;
            segment->interpretationValue(Interpretation::Title) = title;
            result->addSegment(segment);
        }
        // The members' scores sum up; one segment gives the values as they are.
        return result;
    }

    // Votes for a value by a voter group whose score is set before each vote.
    void vote(IdTaggingPool &pool, const QString &value, Interpretation interpretation, const QList<int> &scores)
    {
        // The value becomes the file name, and the group spans that whole string, so the vote is
        // cast for exactly this text. The starting score of 0 is overwritten before the first
        // vote.
        IdSegmentGroup *voter = group(QStringLiteral("x"), value, {QStringLiteral("file")}, 0);
        QVERIFY(voter);
        for (int score : scores) {
            // The same group votes again and again with a new score. This works because the
            // group's score follows its segment's current one, and the pool sorts the vote by the
            // score at the time of the call.
            voter->segments().first()->interpretationValue(interpretation) = score;
            pool.addEntry(voter, interpretation);
        }
    }

private slots:
    void initTestCase()
    {
        // A failure in initTestCase makes Qt Test skip the remaining tests, which could not write
        // their files without the directory.
        QVERIFY(_dir.isValid());
    }

    void init()
    {
        // init and cleanup run for each data row, not just for each test function, so objects of
        // one row don't pile up into the next.
        _root = new QObject(this);
    }

    void cleanup()
    {
        // Deleting a QObject deletes its children too, so whatever was parented to the root goes
        // with it. Pointers to groups must not be kept beyond a test row.
        delete _root;
    }

    void canOverrule_data()
    {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("result");
        // An empty string stands for no rival entry at all, unlike "0/0/0", which is an entry
        // without votes. Without a rival even an entry with no votes may overrule, whereas the
        // last row expects a refusal.
        QTest::newRow("against none") << "0/0/0" << "" << true;
        // With one strong vote on the other side, two are not enough and three are. The 50 medium
        // votes don't make up for the missing strong one.
        QTest::newRow("2 strong against 1") << "2/50/0" << "1/0/0" << false;
        QTest::newRow("3 strong against 1") << "3/0/0" << "1/0/0" << true;
        // A lead in strong votes can still fail against broad support. Three strong votes alone
        // win against 30 medium ones but not 31; against 31 the entry needs support of its own,
        // where 45 is too little and 46 is enough.
        QTest::newRow("3 strong against support 30") << "3/0/0" << "0/30/0" << true;
        QTest::newRow("3 strong against support 31") << "3/0/0" << "0/31/0" << false;
        QTest::newRow("3 strong, support 45 against 31") << "3/45/0" << "0/31/0" << false;
        QTest::newRow("3 strong, support 46 against 31") << "3/46/0" << "0/31/0" << true;
        // Without strong votes the lead in support decides, and these four rows hold both sides of
        // the limit: 6 is needed against 2, and 15 against 10. A lead of 4 is therefore enough for
        // small counts but not for larger ones.
        QTest::newRow("support 5 against 2") << "0/5/0" << "0/2/0" << false;
        QTest::newRow("support 6 against 2") << "0/6/0" << "0/2/0" << true;
        QTest::newRow("support 14 against 10") << "0/14/0" << "0/10/0" << false;
        QTest::newRow("support 15 against 10") << "0/15/0" << "0/10/0" << true;
        QTest::newRow("weak votes that count") << "0/0/6" << "0/2/0" << true;
        QTest::newRow("weak votes from folders") << "0/0/6f" << "0/2/0" << false;
        QTest::newRow("other's weak votes count") << "0/14/0" << "0/0/10" << false;
        QTest::newRow("other's weak votes from folders") << "0/14/0" << "0/0/10f" << true;
        QTest::newRow("nothing against nothing") << "0/0/0" << "0/0/0" << false;
    }

    void canOverrule()
    {
        QFETCH(QString, own);
        QFETCH(QString, other);
        IdTaggingPoolItemEntry entry;
        setVotes(entry, own);
        IdTaggingPoolItemEntry otherEntry;
        setVotes(otherEntry, other);
        // The empty string has to become a null pointer here; passing otherEntry would test an
        // entry with zero votes instead, which gives a different answer.
        QTEST(entry.canOverrule(other.isEmpty() ? nullptr : &otherEntry), "result");
    }

    void overruleValue_data()
    {
        QTest::addColumn<QString>("votes");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("result");
        // The results fit one rule: a negative value counts as 0, then 3 is added, and a strong
        // vote lifts the sum to at least 30. So -5 gives 0 + 3 = 3 with medium votes, and 30 with
        // a strong one.
        QTest::newRow("negative") << "0/4/0" << -5 << 3;
        QTest::newRow("negative, strong") << "1/0/0" << -5 << 30;
        QTest::newRow("zero") << "0/4/0" << 0 << 3;
        // The three rows surround the point where the floor of 30 stops mattering: 26 + 3 = 29 is
        // lifted to 30, 27 + 3 is 30 by itself, and 28 + 3 = 31 stays.
        QTest::newRow("26, strong") << "1/0/0" << 26 << 30;
        QTest::newRow("27, strong") << "1/0/0" << 27 << 30;
        QTest::newRow("28, strong") << "1/0/0" << 28 << 31;
        QTest::newRow("20") << "0/4/0" << 20 << 23;
        QTest::newRow("40") << "0/4/0" << 40 << 43;
    }

    void overruleValue()
    {
        QFETCH(QString, votes);
        QFETCH(int, value);
        IdTaggingPoolItemEntry entry;
        setVotes(entry, votes);
        QTEST(entry.overruleValue(value), "result");
    }

    void isUseable_data()
    {
        QTest::addColumn<QString>("votes");
        QTest::addColumn<bool>("useable");
        // Four votes or a single strong one make an entry usable. Three medium votes fall short,
        // and one countable weak vote closes the gap.
        QTest::newRow("3 medium") << "0/3/0" << false;
        QTest::newRow("4 medium") << "0/4/0" << true;
        QTest::newRow("one strong") << "1/0/0" << true;
        QTest::newRow("4 weak") << "0/0/4" << true;
        QTest::newRow("4 weak from folders") << "0/0/4f" << false;
        QTest::newRow("3 medium and a weak") << "0/3/1" << true;
        QTest::newRow("3 medium and a weak from folders") << "0/3/1f" << false;
    }

    void isUseable()
    {
        QFETCH(QString, votes);
        IdTaggingPoolItemEntry entry;
        setVotes(entry, votes);
        QTEST(entry.isUseable(), "useable");
    }

    void order_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("less");
        // Strong votes are compared first, so 1 strong with 50 medium sorts below 2 strong.
        // Support decides only between equal strong counts, and equal entries are not less than
        // each other, as a strict ordering requires.
        QTest::newRow("fewer strong") << "1/50/0" << "2/0/0" << true;
        QTest::newRow("more strong") << "2/0/0" << "1/50/0" << false;
        QTest::newRow("less support") << "1/3/0" << "1/4/0" << true;
        QTest::newRow("equal") << "1/4/0" << "1/4/0" << false;
        QTest::newRow("weak votes from folders") << "0/0/5f" << "0/1/0" << true;
    }

    void order()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        IdTaggingPoolItemEntry a;
        setVotes(a, left);
        IdTaggingPoolItemEntry b;
        setVotes(b, right);
        QTEST(a < b, "less");
    }

    // The forms of one artist name share a key; the vote type follows the group's score.
    void addEntry()
    {
        // Artist keys drop the article in either position, giving "lanterns", while the album key
        // keeps it as "thelanterns". One text can therefore have its artist and album votes under
        // different keys.
        QCOMPARE(IdTaggingPool::entryKey(QStringLiteral("Lanterns, The"), Interpretation::Artist),
                 IdTaggingPool::entryKey(QStringLiteral("The Lanterns"), Interpretation::Artist));
        QCOMPARE(IdTaggingPool::entryKey(QStringLiteral("The Lanterns"), Interpretation::Album),
                 QStringLiteral("thelanterns"));
        IdTaggingPool pool;
        // The scores sit on the limits between vote types: 30 is strong, 29 and 0 are medium, -1
        // is weak. The next call adds a strong vote through the other form of the name, which
        // makes the 2 strong, 2 medium and 1 weak checked below.
        vote(pool, QStringLiteral("The Lanterns"), Interpretation::Artist, {30, 29, 0, -1});
        vote(pool, QStringLiteral("Lanterns, The"), Interpretation::Artist, {45});
        vote(pool, QStringLiteral("The Lanterns"), Interpretation::Album, {10});
        vote(pool, QStringLiteral("Harbour Song"), Interpretation::Title, {40});
        // The lists are compared in order, so this also expects the keys sorted. The title vote
        // has left a key of its own.
        QCOMPARE(pool.entries().keys(), (QStringList{"harboursong", "lanterns", "thelanterns"}));
        // Each key holds a pair of entries, the first for artist votes and the second for album
        // votes. The checks look at both halves so that a vote landing in the wrong one is
        // noticed.
        const IdTaggingPool::EntryPair artist = pool.entries().value(QStringLiteral("lanterns"));
        QCOMPARE(artist.first->strongCount(), 2);
        QCOMPARE(artist.first->mediumCount(), 2);
        QCOMPARE(artist.first->weakCount(), 1);
        QCOMPARE(artist.second->mediumCount(), 0);
        QCOMPARE(artist.first->parent(), &pool);
        const IdTaggingPool::EntryPair album = pool.entries().value(QStringLiteral("thelanterns"));
        QCOMPARE(album.second->mediumCount(), 1);
        QCOMPARE(album.first->mediumCount(), 0);
        // A title vote makes the key without counting.
        const IdTaggingPool::EntryPair title = pool.entries().value(QStringLiteral("harboursong"));
        QCOMPARE(title.first->strongCount() + title.second->strongCount(), 0);
    }

    // One file's candidates for the artist: the votes raise the group they back.
    void applyRaises_data()
    {
        QTest::addColumn<QStringList>("winnerSources");
        QTest::addColumn<int>("winnerValue");
        QTest::addColumn<QList<int>>("votes");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<int>("result");
        const QStringList fileName{"file"};
        const QStringList folder{"dir"};
        // Five medium votes stand against the single one for the other group, which is a
        // sufficient lead, and no strong vote is involved, so 10 becomes 13.
        QTest::newRow("medium votes add 3") << fileName << 10 << QList<int>{10, 10, 10, 10, 10} << true << 13;
        QTest::newRow("negative value") << fileName << -8 << QList<int>{10, 10, 10, 10, 10} << true << 3;
        QTest::newRow("a strong vote lifts to 30") << fileName << 10 << QList<int>{35} << true << 30;
        // The strong vote would lift the value to 30, but a group taken only from folders stops at
        // 15. The cap can even lower a score, here from 20.
        QTest::newRow("folder only capped at 15") << folder << 20 << QList<int>{35} << true << 15;
        QTest::newRow("folder only below the cap") << folder << 5 << QList<int>{10, 10, 10, 10, 10} << true << 8;
        // Three votes don't make the entry usable, so apply() reports false and the score stays at
        // 10.
        QTest::newRow("too few votes") << fileName << 10 << QList<int>{10, 10, 10} << false << 10;
        QTest::newRow("weak votes") << fileName << 10 << QList<int>{-5, -5, -5, -5, -5} << true << 13;
        QTest::newRow("weak votes for a folder") << folder << 10 << QList<int>{-5, -5, -5, -5, -5} << false << 10;
    }

    void applyRaises()
    {
        QFETCH(QStringList, winnerSources);
        QFETCH(int, winnerValue);
        QFETCH(QList<int>, votes);
        QFETCH(bool, applied);
        IdTaggingPool pool;
        vote(pool, QStringLiteral("The Lanterns"), Interpretation::Artist, votes);
        // Gives the leading group one medium vote, so the backed group has to win against a known
        // rival entry rather than against none.
        vote(pool, QStringLiteral("Harbour Lights"), Interpretation::Artist, {10});
        IdSegmentGroup *best = group(QStringLiteral("x"), QStringLiteral("Harbour Lights"), {QStringLiteral("file")}, 25);
        IdSegmentGroup *backed = group(QStringLiteral("The Lanterns"), QStringLiteral("The Lanterns"), winnerSources,
                                       winnerValue);
        QVERIFY(best && backed);
        // The leading group comes first in the list. Passing false as the last argument lets
        // folder groups take part, which the folder rows rely on.
        QCOMPARE(pool.apply({best, backed}, Interpretation::Artist, false), applied);
        QTEST(backed->interpretationValue(Interpretation::Artist), "result");
        // Overruling adjusts the backed group and leaves the leader's score alone. The backed
        // group may even stay below it, as with 13 against 25, so the return value is what tells
        // that the pool stepped in.
        QCOMPARE(best->interpretationValue(Interpretation::Artist), 25);
        const IdSegment *segment = backed->segments().first();
        // Only a segment from the file name is marked when the pool applies a value; a folder
        // segment stays unmarked even if its group was raised.
        QCOMPARE(segment->hasFileInterpretation(), applied && segment->stringType() == IdStringType::FileName);
    }

    // The checks that keep a file's own choice.
    void applyRefuses_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::newRow("empty list") << "empty";
        QTest::newRow("no votes for the candidates") << "unknown";
        QTest::newRow("title is not pooled") << "title";
        QTest::newRow("best group's votes hold") << "best";
        QTest::newRow("reads as a title") << "title value";
        QTest::newRow("more votes as album") << "album";
        QTest::newRow("folder groups left out") << "non-folder only";
    }

    void applyRefuses()
    {
        QFETCH(QString, refusal);
        IdTaggingPool pool;
        // One strong and four medium votes would be enough to raise the backed group, so each
        // refusal has to come from what the row changes.
        vote(pool, QStringLiteral("The Lanterns"), Interpretation::Artist, {35, 10, 10, 10, 10});
        IdSegmentGroup *best = group(QStringLiteral("x"), QStringLiteral("Harbour Lights"), {QStringLiteral("file")}, 25);
        const QStringList sources{refusal == QLatin1String("non-folder only") ? "dir" : "file"};
        // For the title row the group scores 30 as title against 10 as artist, and votes for the
        // artist must not override that reading.
        IdSegmentGroup *backed = group(QStringLiteral("x"), QStringLiteral("The Lanterns"), sources, 10, 0,
                                       refusal == QLatin1String("title value") ? 30 : 0);
        QVERIFY(best && backed);
        QList<IdSegmentGroup *> groups{best, backed};
        Interpretation interpretation = Interpretation::Artist;
        // Each branch changes one condition. In the "best" row the leader gets a strong vote too,
        // and one strong against one is no sufficient lead. In the "album" row a single strong
        // album vote already blocks the artist, although the artist entry has four medium votes
        // more.
        if (refusal == QLatin1String("empty"))
            groups.clear();
        else if (refusal == QLatin1String("unknown"))
            groups = {best};
        else if (refusal == QLatin1String("title"))
            interpretation = Interpretation::Title;
        else if (refusal == QLatin1String("best"))
            vote(pool, QStringLiteral("Harbour Lights"), Interpretation::Artist, {35});
        else if (refusal == QLatin1String("album"))
            vote(pool, QStringLiteral("The Lanterns"), Interpretation::Album, {35});
        QVERIFY(!pool.apply(groups, interpretation, refusal == QLatin1String("non-folder only")));
        // A refusal must leave no trace: both scores keep their starting values and the segment
        // isn't marked.
        QCOMPARE(backed->interpretationValue(Interpretation::Artist), 10);
        QCOMPARE(best->interpretationValue(Interpretation::Artist), 25);
        QVERIFY(!backed->segments().first()->hasFileInterpretation());
    }

    // A second overrule replaces the first adjustment instead of adding to it.
    void applyTwice()
    {
        IdTaggingPool pool;
        // Four medium votes are the fewest that make an entry usable without a strong one.
        vote(pool, QStringLiteral("The Lanterns"), Interpretation::Artist, {10, 10, 10, 10});
        IdSegmentGroup *backed = group(QStringLiteral("x"), QStringLiteral("The Lanterns"), {QStringLiteral("file")}, 10);
        QVERIFY(backed);
        QVERIFY(pool.apply({backed}, Interpretation::Artist, false));
        QCOMPARE(backed->interpretationValue(Interpretation::Artist), 13);
        QVERIFY(pool.apply({backed}, Interpretation::Artist, false));
        // The score read after the first call already contains the adjustment of 3. The second
        // call has to work from the original 10 again; starting from 13 would give 16.
        QCOMPARE(backed->interpretationAdjustment(Interpretation::Artist), 3);
        QCOMPARE(backed->interpretationValue(Interpretation::Artist), 13);
    }

    // Artist, album, and artist again when the album changed while the artist was restricted.
    void applyBoth_data()
    {
        QTest::addColumn<bool>("restrictArtist");
        QTest::addColumn<bool>("restrictAlbum");
        QTest::addColumn<bool>("albumInFileName");
        QTest::addColumn<bool>("artistRaised");
        QTest::addColumn<bool>("albumRaised");
        // A restriction on one side alone doesn't stop that side when the other one changes: both
        // values are raised in the first three rows. With both restricted nothing starts the
        // chain, unless the album comes from the file name; its change then lets the folder-only
        // artist follow.
        QTest::newRow("no restriction") << false << false << false << true << true;
        QTest::newRow("artist restricted") << true << false << false << true << true;
        QTest::newRow("album restricted") << false << true << false << true << true;
        QTest::newRow("both restricted") << true << true << false << false << false;
        QTest::newRow("both restricted, album in the file name") << true << true << true << true << true;
    }

    void applyBoth()
    {
        QFETCH(bool, restrictArtist);
        QFETCH(bool, restrictAlbum);
        QFETCH(bool, albumInFileName);
        IdTaggingPool pool;
        vote(pool, QStringLiteral("The Lanterns"), Interpretation::Artist, {35});
        vote(pool, QStringLiteral("Harbour Lights"), Interpretation::Album, {35});
        // Both groups start at 5 for artist and for album, so neither score favours a reading and
        // only the votes tell them apart.
        IdSegmentGroup *artist = group(QStringLiteral("The Lanterns"), QStringLiteral("n"), {QStringLiteral("dir")}, 5, 5);
        IdSegmentGroup *album = group(QStringLiteral("Harbour Lights"), QStringLiteral("Harbour Lights"),
                                      {albumInFileName ? QStringLiteral("file") : QStringLiteral("dir")}, 5, 5);
        QVERIFY(artist && album);
        // The bool as second argument selects the overload that handles artist and album together,
        // in place of the one for a single interpretation.
        pool.apply({artist, album}, restrictArtist, restrictAlbum);
        QFETCH(bool, artistRaised);
        QFETCH(bool, albumRaised);
        // The strong votes aim at 30, but folder-only groups end at 15. Only an album found in the
        // file name reaches 30.
        QCOMPARE(artist->interpretationValue(Interpretation::Artist), artistRaised ? 15 : 5);
        QCOMPARE(album->interpretationValue(Interpretation::Album), albumRaised ? (albumInFileName ? 30 : 15) : 5);
        QCOMPARE(album->interpretationValue(Interpretation::Artist), 5);
        // An empty list has nothing to choose from; the call just has to return, and nothing is
        // checked after it.
        pool.apply({}, false, false);
    }
};

} // namespace IdTaggingPoolTests

// The moc include that follows is needed because a class with Q_OBJECT is declared in a source
// file; without it the meta-object code would be missing at link time.
QUAVERO_TEST_GUILESS_MAIN(IdTaggingPoolTests::TestIdTaggingPool)
#include "tst_idtaggingpool.moc"
