// Album groups: the album candidates of a run made from track-number sequences, album and artist
// names and leftovers, with piece sizes, kinds and the files to be written.
#include "app/identification/IdArtistName.h"
#include "app/identification/IdAudioFile.h"
#include "app/identification/IdAudioFileGroup.h"
#include "app/identification/IdString.h"
#include "app/identification/IdStringList.h"
#include "app/identification/IdTrackNumberGroup.h"
#include "app/identification/IdTrackNumberGroupEntry.h"
#include "app/identification/IdWord.h"
#include "coreutil/FileStream.h"
#include "support/TestMain.h"
#include "tagutil/AudioFile.h"

namespace IdAlbumGroupsTests {

namespace {

// The specs are written as brace lists, and those that stop after the album get Medium, the
// accuracy of a good album. The accuracy is applied only together with an album; without one the
// file gets neither.
struct FileSpec {
    QString artist; // a complete name, or empty for no artist result
    QString album;  // empty for no album result
    IdSegmentAccuracy accuracy = IdSegmentAccuracy::Medium;
};

} // namespace

// The objects of a case hang on _root, which init() creates and cleanup() deletes, so files,
// sequences and groups live exactly as long as their case and need no deletes in the tests.
class TestIdAlbumGroups : public QObject
{
    Q_OBJECT

    QObject *_root = nullptr;
    // The counter isn't reset between cases, so no two files of a run share a path.
    int _fileCount = 0;

    IdAudioFile *makeFile(const FileSpec &spec)
    {
        // The number is raised first and padded to two digits, giving "01 track.mp3" for the first
        // file and three digits from 100 on. It also makes sure that the name starts with a word,
        // which makeSequence() picks up.
        const QString path = QStringLiteral("/nowhere/%1 track.mp3").arg(++_fileCount, 2, 10, QLatin1Char('0'));
        auto *file = new IdAudioFile(new AudioFile(new FileStream(path), _root), _root);
        if (!spec.artist.isEmpty()) {
            IdArtistName name;
            name.setName(spec.artist);
            file->setIdentificationResult(IdSegmentInterpretation::Artist, QVariant::fromValue(name));
        }
        if (!spec.album.isEmpty()) {
            file->setIdentificationResult(IdSegmentInterpretation::Album, spec.album);
            file->setIdentificationAccuracy(IdSegmentInterpretation::Album, spec.accuracy);
        }
        return file;
    }

    QList<IdAudioFile *> makeFiles(int count, const FileSpec &spec)
    {
        QList<IdAudioFile *> files;
        for (int i = 0; i < count; ++i)
            files.append(makeFile(spec));
        return files;
    }

    // A track-number sequence over the files' file-name words.
    IdTrackNumberGroup *makeSequence(const QList<IdAudioFile *> &files)
    {
        auto *group = new IdTrackNumberGroup(_root);
        int number = 0;
        for (IdAudioFile *file : files) {
            // The first word of the file name has to exist, as first() must not be called on an
            // empty list. The entry's number comes from the position in the list, so a sequence
            // starts at 1 even when the file names have higher numbers.
            IdWord *word = file->stringList(IdStringType::FileName)->strings().first()->words().first();
            group->appendEntry(new IdTrackNumberGroupEntry(word, ++number, group));
        }
        return group;
    }

    // One size per group in the order of the groups, so a comparison checks how many pieces there
    // are and how they follow each other.
    static QList<int> sizes(const QList<IdAudioFileGroup *> &groups)
    {
        QList<int> result;
        for (const IdAudioFileGroup *group : groups)
            result.append(group->files.size());
        return result;
    }

    static QList<int> kinds(const QList<IdAudioFileGroup *> &groups)
    {
        QList<int> result;
        for (const IdAudioFileGroup *group : groups)
            result.append(group->kind);
        return result;
    }

private slots:
    void init() { _root = new QObject; }
    void cleanup()
    {
        delete _root;
        _root = nullptr;
    }

    // One artist needs 75 percent of the files, rounded down: 12 * 75 / 100 = 9. So 9 of 12 still
    // make a single-artist group (kind 0), while 8 make one of various artists (kind 1). In the
    // last row the 5 files of one artist and 7 guests are 8 artists.
    void sequenceKind_data()
    {
        QTest::addColumn<int>("sameArtist");
        QTest::addColumn<int>("otherArtists");
        QTest::addColumn<int>("kind");
        QTest::newRow("all one artist") << 12 << 0 << 0;
        QTest::newRow("9 of 12") << 9 << 3 << 0;
        QTest::newRow("8 of 12") << 8 << 4 << 1;
        QTest::newRow("8 artists") << 5 << 7 << 1;
    }

    void sequenceKind()
    {
        QFETCH(int, sameArtist);
        QFETCH(int, otherArtists);
        QFETCH(int, kind);
        QList<IdAudioFile *> files = makeFiles(sameArtist, {QStringLiteral("The Lanterns"), QStringLiteral("Lights")});
        // Each guest has a name of its own, so the guests never add up to a second large artist.
        for (int i = 0; i < otherArtists; ++i)
            files.append(makeFile({QStringLiteral("Guest %1").arg(i), QStringLiteral("Lights")}));
        IdTrackNumberGroup *sequence = makeSequence(files);
        // The first list is the files of the run, the second those to be written. Here they are
        // the same, so filesToUpdate must be as large as files.
        IdAudioFileGroup::Factory factory(files, files);
        const QList<IdAudioFileGroup *> groups = factory.createGroups({sequence}, _root);
        QCOMPARE(groups.size(), 1);
        IdAudioFileGroup *group = groups.first();
        QCOMPARE(group->parent(), _root);
        QCOMPARE(group->kind, kind);
        QCOMPARE(group->files, files);
        QCOMPARE(group->filesToUpdate.size(), files.size());
        QCOMPARE(group->album, QStringLiteral("Lights"));
        if (kind == IdAudioFileGroup::singleArtistKind) {
            // The article is kept apart from the name proper, so "The Lanterns" comes back in two
            // parts.
            QCOMPARE(group->artistName.floatingPart(), QStringLiteral("The"));
            QCOMPARE(group->artistName.fixedPart(), QStringLiteral("Lanterns"));
        } else {
            // A group of various artists must not carry the name of its most frequent artist.
            QVERIFY(group->artistName.fixedPart().isEmpty() && group->artistName.floatingPart().isEmpty());
        }
        QVERIFY(factory.ungroupedFiles().isEmpty());
    }

    // The larger sequence is taken first; a file it took is skipped by the smaller one.
    void fileInTwoSequencesGoesToTheLarger()
    {
        const QList<IdAudioFile *> a = makeFiles(5, {QStringLiteral("Ada Quill"), QStringLiteral("One")});
        const QList<IdAudioFile *> b = makeFiles(3, {QStringLiteral("Ada Quill"), QStringLiteral("Two")});
        // The smaller sequence has 4 entries, 3 of its own and one shared, against 5 in the
        // larger. It is passed first below, so the result can't come from the order of the input.
        IdTrackNumberGroup *small = makeSequence(b + QList<IdAudioFile *>{a.first()});
        IdTrackNumberGroup *large = makeSequence(a);
        IdAudioFileGroup::Factory factory(a + b, a + b);
        const QList<IdAudioFileGroup *> groups = factory.createGroups({small, large}, _root);
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0)->files, a);
        QCOMPARE(groups.at(1)->files, b);
    }

    // Groups of one album are cut at 100 files and leftovers at 25, and the last piece takes the
    // rest: 230 = 100 + 100 + 30 and 60 = 25 + 25 + 10. Kind 2 stands for leftovers.
    void pieceSizes_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("accuracy");
        QTest::addColumn<QList<int>>("expectedSizes");
        QTest::addColumn<int>("kind");
        QTest::newRow("230 of one album") << 230 << int(IdSegmentAccuracy::High) << QList<int>{100, 100, 30} << 0;
        QTest::newRow("60 leftovers") << 60 << int(IdSegmentAccuracy::Low) << QList<int>{25, 25, 10} << 2;
    }

    void pieceSizes()
    {
        QFETCH(int, count);
        QFETCH(int, accuracy);
        QFETCH(QList<int>, expectedSizes);
        QFETCH(int, kind);
        // Leftovers: files without an artist, with a low album accuracy.
        const QList<IdAudioFile *> files = makeFiles(
            count, {kind == 2 ? QString() : QStringLiteral("Ada Quill"), QStringLiteral("Album"), IdSegmentAccuracy(accuracy)});
        IdAudioFileGroup::Factory factory(files, files);
        const QList<IdAudioFileGroup *> groups = factory.createGroups({}, _root);
        QCOMPARE(sizes(groups), expectedSizes);
        for (const IdAudioFileGroup *group : groups) {
            QCOMPARE(group->kind, kind);
            // Leftovers carry no album, even though these files all name the same one.
            QCOMPARE(group->album.isEmpty(), kind == 2);
        }
        // The pieces follow the order of the run.
        QCOMPARE(groups.first()->files, files.mid(0, expectedSizes.first()));
        // For 230 files the last piece starts at 230 - 30 = 200.
        QCOMPARE(groups.last()->files, files.mid(count - expectedSizes.last()));
    }

    // 105 files of one album; the second piece holds only context files.
    void contextOnlyPieceMakesNoGroup()
    {
        const QList<IdAudioFile *> files = makeFiles(105, {QStringLiteral("Ada Quill"), QStringLiteral("Album")});
        // The 105 files split into 100 and 5. The three files to be written are in the first
        // piece, so the second has nothing to write.
        const QList<IdAudioFile *> toUpdate = files.mid(0, 3);
        IdAudioFileGroup::Factory factory(files, toUpdate);
        const QList<IdAudioFileGroup *> groups = factory.createGroups({}, _root);
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups.first()->files.size(), 100);
        // The group has 100 files but lists just the three to be written; the other 97 are
        // context.
        QCOMPARE(groups.first()->filesToUpdate, QSet<IdAudioFile *>(toUpdate.begin(), toUpdate.end()));
        // The context files of the missing piece belong to no group, and are not ungrouped again.
        QVERIFY(factory.ungroupedFiles().isEmpty());
    }

    // The rows give the number of files by three artists on one album, then the kinds of the
    // groups in order: 0 for a single artist, 1 for various artists, 2 for leftovers.
    void albumRemainders_data()
    {
        QTest::addColumn<int>("countA");
        QTest::addColumn<int>("countB");
        QTest::addColumn<int>("countC");
        QTest::addColumn<QList<int>>("expectedKinds");
        // A covers 3 of 5 (5 * 75 / 100 = 3): not various artists.
        QTest::newRow("3 A and 2 B") << 3 << 2 << 0 << QList<int>{2};
        // 3 of 6, below 4: various artists.
        QTest::newRow("3 A, 2 B, 1 C") << 3 << 2 << 1 << QList<int>{1};
        // A makes its own album, B and C fall to the leftovers.
        QTest::newRow("4 A, 2 B, 1 C") << 4 << 2 << 1 << QList<int>{0, 2};
    }

    void albumRemainders()
    {
        QFETCH(int, countA);
        QFETCH(int, countB);
        QFETCH(int, countC);
        QFETCH(QList<int>, expectedKinds);
        // "Mix", "MIX" and "mix!" must count as one album. Taken apart, the 3 A files of the
        // second row would be seen alone and not as 3 of 6.
        const QList<IdAudioFile *> files = makeFiles(countA, {QStringLiteral("Ada Quill"), QStringLiteral("Mix")})
            + makeFiles(countB, {QStringLiteral("Bea Rook"), QStringLiteral("MIX")})
            + makeFiles(countC, {QStringLiteral("Cy Dune"), QStringLiteral("mix!")});
        IdAudioFileGroup::Factory factory(files, files);
        const QList<IdAudioFileGroup *> groups = factory.createGroups({}, _root);
        QCOMPARE(kinds(groups), expectedKinds);
        QVERIFY(factory.ungroupedFiles().isEmpty());
    }

    // A file without an album accuracy, or a low one, is a leftover even beside a good album.
    void lowAccuracyFilesAreLeftovers()
    {
        // Four files have a good accuracy, so one artist would need 4 * 75 / 100 = 3 of them. Ada
        // Quill and Bea Rook have 2 each, which makes a group of various artists. The low files
        // and the one without results stay out of that count.
        QList<IdAudioFile *> files = makeFiles(2, {QStringLiteral("Ada Quill"), QStringLiteral("Mix"),
                                                   IdSegmentAccuracy::Medium});
        files += makeFiles(2, {QStringLiteral("Bea Rook"), QStringLiteral("Mix")});
        files += makeFiles(2, {QStringLiteral("Cy Dune"), QStringLiteral("Mix"), IdSegmentAccuracy::Low});
        files += makeFiles(1, {QString(), QString()});
        IdAudioFileGroup::Factory factory(files, files);
        const QList<IdAudioFileGroup *> groups = factory.createGroups({}, _root);
        QCOMPARE(kinds(groups), QList<int>({1, 2}));
        QCOMPARE(groups.at(0)->files, files.mid(0, 4));
        // Leftovers in the order they were found: the album keys ascend, the empty one first.
        QCOMPARE(groups.at(1)->files, QList<IdAudioFile *>({files.at(6), files.at(4), files.at(5)}));
    }

    // The two steps of the grouping are called one by one here. The sequence takes all six files,
    // so the step by names finds none left and must not add a group, although album and artist
    // would fit.
    void everyFileInSequences()
    {
        const QList<IdAudioFile *> files = makeFiles(6, {QStringLiteral("Ada Quill"), QStringLiteral("Mix")});
        IdAudioFileGroup::Factory factory(files, files);
        factory.createGroupsBasedOnTnrSequences({makeSequence(files)}, _root);
        QCOMPARE(factory.groups().size(), 1);
        factory.createGroupsBasedOnAlbumAndArtistNames(_root);
        QCOMPARE(factory.groups().size(), 1);
    }

    // Two factories get the same file objects in the same order, so a difference could only come
    // from the grouping itself, such as an order that depends on a hash.
    void sameInputSameGroups()
    {
        QList<IdAudioFile *> files;
        // The remainders mix three artists, two albums and three accuracies; file 4 gets Artist 1,
        // Album 0 and accuracy 2. This way both good albums and leftovers take part.
        for (int i = 0; i < 40; ++i)
            files.append(makeFile({QStringLiteral("Artist %1").arg(i % 3), QStringLiteral("Album %1").arg(i % 2),
                                   IdSegmentAccuracy(1 + i % 3)}));
        QList<IdAudioFile *> toUpdate;
        for (int i = 0; i < files.size(); i += 2)
            toUpdate.append(files.at(i));
        IdAudioFileGroup::Factory first(files, toUpdate);
        IdAudioFileGroup::Factory second(files, toUpdate);
        const QList<IdAudioFileGroup *> a = first.createGroups({}, _root);
        const QList<IdAudioFileGroup *> b = second.createGroups({}, _root);
        // Equal sizes are checked first, as the loop reads both lists with the same index.
        QCOMPARE(a.size(), b.size());
        for (int i = 0; i < a.size(); ++i) {
            QCOMPARE(a.at(i)->files, b.at(i)->files);
            QCOMPARE(a.at(i)->kind, b.at(i)->kind);
            QCOMPARE(a.at(i)->album, b.at(i)->album);
        }
    }
};

} // namespace IdAlbumGroupsTests

QUAVERO_TEST_GUILESS_MAIN(IdAlbumGroupsTests::TestIdAlbumGroups)
#include "tst_idalbumgroups.moc"
