// Segment finding: the cut points and text kinds that the segmenting stage puts on the words of real
// files' names, folder names and tags, and the segments it cuts from them.
#include "app/identification/IdAudioFile.h"
#include "app/identification/IdGroup.h"
#include "app/identification/IdGroupingHandler.h"
#include "app/identification/IdSegment.h"
#include "app/identification/IdSegmentGroup.h"
#include "app/identification/IdSegmentHandler.h"
#include "app/identification/IdString.h"
#include "app/identification/IdStringList.h"
#include "coreutil/FileStream.h"
#include "coreutil/StringUtil.h"
#include "support/Fixtures.h"
#include "support/IdSegmentFiles.h"
#include "support/TestMain.h"
#include "tagutil/AudioFile.h"

#include <QDir>
#include <QTemporaryDir>

namespace IdSegmentFindingTests {

using TestSupport::Fixtures;
using TestSupport::IdFileSpec;
using Interpretation = IdSegmentInterpretation;

namespace {

// The segments of one string as "text:segment type:split type", the text without outer spaces.
QString describe(const IdAudioFile *file, const IdString *string)
{
    // Pieces appear in the order the file lists its segments, with no sorting here, so an expected
    // text pins the order of the cuts as well as their place. A string without segments gives an
    // empty text.
    QStringList parts;
    for (const IdSegment *segment : file->segments()) {
        // Compares the string objects, not their words: a file name and a tag with equal text stay
        // apart.
        if (segment->string() == string)
            parts << QStringLiteral("%1:%2:%3")
                         .arg(segment->stringData().trimmed())
                         .arg(segment->segmentType())
                         .arg(segment->splitType());
    }
    return parts.join(QStringLiteral(" | "));
}

// Turns the "source" column into a string type. "file" has no branch of its own and reaches the
// last return, as does a misspelt source, which would then test the file name without a warning.
IdStringType sourceType(const QString &source)
{
    if (source == QLatin1String("dir"))
        return IdStringType::FolderNames;
    if (source == QLatin1String("title"))
        return IdStringType::Title;
    if (source == QLatin1String("album"))
        return IdStringType::Album;
    if (source == QLatin1String("artist"))
        return IdStringType::Artist;
    return IdStringType::FileName;
}

} // namespace

// Each test builds its audio files below one temporary directory, optionally runs the grouping
// over them, runs the segmenting and compares the printed segments. The tests share only that
// directory and the folder counter. The handlers are called statically, and the audio file objects
// hang from a root object local to the test.
class TestIdSegmentFinding : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    // Never reset, so data rows of one test also get different folders.
    int _folderCount = 0;

    // Returns a relative path and creates nothing on disk. "Album" becomes "f1/Album" on the first
    // call; the number goes in as an outer folder, so the folder names next to the file stay
    // exactly as the test wrote them.
    QString newFolder(const QString &path)
    {
        return QStringLiteral("f%1/").arg(++_folderCount) + path;
    }

private slots:
    // Qt Test runs this once before the other tests, and skips them if it fails, so they can rely
    // on the directory.
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
    }

    // One file analysed alone (no groups): the typed phrases, years, lists, addresses and cuts.
    void singleFile_data()
    {
        // The cells of a row follow this column order. "x" and "n" are fillers for a folder or
        // file name that the row does not examine.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("segments");
        QTest::newRow("track number and count") << "x" << "Track 5 of 12" << "" << "" << "file"
                                                << "Track:13:2 | 5:3:2 | of:14:2 | 12:4:2";
        // Same words as the row above with the numbers swapped: 5 keeps type 3 and 12 keeps type
        // 4, so the types follow the values and not their positions.
        QTest::newRow("count before number") << "x" << "Track 12 of 5" << "" << "" << "file"
                                             << "Track:13:2 | 12:4:2 | of:14:2 | 5:3:2";
        // The slash does the work of "of" but leaves no segment of its own; "No" stays with the
        // track word.
        QTest::newRow("track number with a slash") << "x" << "n" << "" << "Track No 3/9 Harbour" << "title"
                                                   << "Track No:13:2 | 3:3:2 | 9:4:2 | Harbour:1:1";
        QTest::newRow("track word without a number") << "x" << "Track Harbour" << "" << "" << "file"
                                                     << "Track Harbour:1:1";
        QTest::newRow("disc in a title") << "x" << "n" << "" << "Harbour Song CD 2" << "title"
                                         << "Harbour Song:1:2 | CD:9:2 | 2:5:2";
        QTest::newRow("disc in a folder name") << "Harbour Lights CD 2" << "n" << "" << "" << "dir"
                                               << "Harbour Lights:1:2 | CD:9:2 | 2:5:2";
        // A disc word is cut from a folder name, as in the row above, but a track word is not,
        // even with a number behind it.
        QTest::newRow("track word in a folder name") << "Harbour Lights Track 2" << "n" << "" << "" << "dir"
                                                     << "Harbour Lights Track 2:1:1";
        QTest::newRow("year in brackets") << "x" << "Harbour Song (1998) Live" << "" << "" << "file"
                                          << "Harbour Song:1:2 | 1998:8:2 | Live:1:1";
        // Rising years stay one plain text, while the falling pair in the next row is cut into two
        // year segments. Only the order of the numbers differs.
        QTest::newRow("rising years") << "x" << "Harbour 1998 - 2003" << "" << "" << "file"
                                      << "Harbour 1998 - 2003:1:1";
        QTest::newRow("falling years") << "x" << "2003 - 1998" << "" << "" << "file" << "2003:8:2 | 1998:8:2";
        // A space alone does not set off the year; with the dash in the next row it does.
        QTest::newRow("year after a word") << "x" << "Harbour 1998" << "" << "" << "file" << "Harbour 1998:1:1";
        QTest::newRow("year after a dash") << "x" << "Harbour - 1998" << "" << "" << "file"
                                           << "Harbour:1:2 | 1998:8:2";
        // The dash still separates the two parts, but 2999 keeps the plain type 1, and the split
        // type of "Harbour" is 1 where 1998 made it 2.
        QTest::newRow("year too late") << "x" << "Harbour - 2999" << "" << "" << "file"
                                       << "Harbour:1:1 | 2999:1:1";
        // Six is the boundary: these numbers get type 14 as one segment, while the five in the
        // next row stay plain text. The brackets cut in both rows and are left out of the text.
        QTest::newRow("six short numbers") << "x" << "Harbour (1 2 3 4 5 6) Song" << "" << "" << "file"
                                           << "Harbour:1:2 | 1 2 3 4 5 6:14:1 | Song:1:1";
        QTest::newRow("five short numbers") << "x" << "Harbour (1 2 3 4 5) Song" << "" << "" << "file"
                                            << "Harbour:1:1 | 1 2 3 4 5:1:1 | Song:1:1";
        // The address runs to the next space, so "b" becomes a segment of its own.
        QTest::newRow("web address") << "x" << "n" << "" << "Harbour Song http://example.org/a b" << "title"
                                     << "Harbour Song:1:2 | http://example.org/a:14:2 | b:1:1";
        QTest::newRow("web address from www") << "x" << "n" << "" << "www.example.org Harbour" << "title"
                                              << "www.example.org:14:2 | Harbour:1:1";
        QTest::newRow("http alone") << "x" << "n" << "" << "Harbour http Song" << "title"
                                    << "Harbour http Song:1:1";
        QTest::newRow("file name and artist tag") << "x" << "The Lanterns Harbour Song" << "The Lanterns" << ""
                                                  << "file" << "The Lanterns:1:1 | Harbour Song:1:1";
        // A title tag alone does not cut the name, though its words stand at the end of it. The
        // artist tag in the row above does, and the row below shows the artist cut with the words
        // in the other order.
        QTest::newRow("file name and title tag") << "x" << "The Lanterns Harbour Song" << "" << "Harbour Song"
                                                 << "file" << "The Lanterns Harbour Song:1:1";
        QTest::newRow("file name, artist and title tags")
            << "x" << "Harbour Song The Lanterns" << "The Lanterns" << "Harbour Song" << "file"
            << "Harbour Song:1:1 | The Lanterns:1:1";
        // The cut falls before the dash, which stays with the second piece as "-Sea". It needs the
        // title as a second string holding the same parts: the next row has the same name without
        // it and is not cut.
        QTest::newRow("section in two strings") << "x" << "Harbour-Sea" << "" << "Sea-Harbour" << "file"
                                                << "Harbour:1:2 | -Sea:1:2";
        QTest::newRow("section in one string") << "x" << "Harbour-Sea" << "" << "" << "file" << "Harbour-Sea:1:1";
        QTest::newRow("invalid artist text") << "x" << "n" << "Various Artists" << "" << "artist"
                                             << "Various Artists:11:2";
    }

    void singleFile()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, artist);
        QFETCH(QString, title);
        QFETCH(QString, source);
        QObject root;
        IdFileSpec spec;
        spec.folder = newFolder(QStringLiteral("Music/") + folder);
        spec.name = name;
        spec.artist = artist;
        spec.title = title;
        IdAudioFile *file = TestSupport::idAudioFile(_dir.path(), spec, &root);
        QVERIFY(file);
        // No groups are passed, so the cuts come from the words and tags of this file alone.
        IdSegmentHandler::findSegments({file}, {});
        const IdString *string = TestSupport::idString(file, sourceType(source));
        QVERIFY(string);
        QTEST(describe(file, string), "segments");
        for (const IdSegment *segment : file->segments())
            QCOMPARE(segment->parent(), file);

        // A second run over the same words cuts the same segments.
        const QString first = describe(file, string);
        // The string pointer from before this run is used again, so the run must keep the file's
        // strings. If it added to the old segments instead of replacing them, each piece would be
        // listed twice and the comparison would fail.
        IdSegmentHandler::findSegments({file}, {});
        QCOMPARE(describe(file, string), first);
    }

    // An album of twelve files named "NN - The Lanterns - Title": the grouping finds the artist and
    // the track numbers, and the segments follow them.
    void namedAlbum()
    {
        QObject root;
        const QString folder = newFolder(QStringLiteral("The Lanterns/2004 - Harbour Lights"));
        const QStringList titles{"Harbour Song", "Harbour Wall", "Salt and Signal", "Northbound",
                                 "The Keeper's Daughter", "Fog Bell", "Low Tide Letters", "Driftwood Choir",
                                 "Second Mooring", "Homeward", "Lantern Light", "Night Ferry"};
        QList<IdAudioFile *> files;
        for (int i = 0; i < titles.size(); ++i) {
            IdFileSpec spec;
            spec.folder = folder;
            // Pads the number to two digits: i = 0 gives "01 - The Lanterns - Harbour Song".
            spec.name = QStringLiteral("%1 - The Lanterns - %2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(titles.at(i));
            files << TestSupport::idAudioFile(_dir.path(), spec, &root);
            QVERIFY(files.last());
        }
        const QList<IdGroup *> groups = IdGroupingHandler::findGroups(files, &root);
        // Checked before the segmenting, so a grouping that misses the track numbers fails here
        // and not as a puzzling difference in the segments.
        bool trackGroup = false;
        for (const IdGroup *group : groups)
            trackGroup = trackGroup || (group->type() == IdGroup::trackNumberGroupType && group->entryCount() == 12);
        QVERIFY(trackGroup);
        IdSegmentHandler::findSegments(files, groups);

        const IdAudioFile *first = files.first();
        QCOMPARE(describe(first, TestSupport::idString(first, IdStringType::FileName)),
                 QStringLiteral("01:2:2 | The Lanterns:1:2 | Harbour Song:1:1"));
        // The dash is dropped, and the expected text covers the innermost folder only, without
        // "The Lanterns" above it.
        QCOMPARE(describe(first, TestSupport::idString(first, IdStringType::FolderNames)),
                 QStringLiteral("2004:8:2 | Harbour Lights:1:1"));
        for (const IdSegment *segment : first->segments()) {
            // The parent folder carries the same words, hence the test for the file name. The
            // comparisons above have shown that the artist and number segments exist, so this loop
            // cannot pass by matching nothing.
            if (segment->stringData().contains(QLatin1String("Lanterns"))
                && segment->stringType() == IdStringType::FileName) {
                QCOMPARE(segment->cardinality(), 12);
                QCOMPARE(segment->groupType(), IdGroup::defaultGroupType);
            }
            if (segment->segmentType() == 2)
                QCOMPARE(segment->groupType(), IdGroup::trackNumberGroupType);
        }
    }

    // The fixture album folder as it was made by the encoders and taggers.
    void fixtureAlbum()
    {
        QObject root;
        const QString fixtures = Fixtures::dir();
        QVERIFY2(!fixtures.isEmpty(), qPrintable(Fixtures::lastError()));
        const QString source = QDir(fixtures).filePath(QStringLiteral("albums/The Lanterns/2004 - Harbour Lights"));
        // The files are copied into the temporary directory, below folders with the same names,
        // because the folder names are analysed too.
        const QString target = _dir.filePath(newFolder(QStringLiteral("The Lanterns/2004 - Harbour Lights")));
        QVERIFY(QDir().mkpath(target));
        QList<IdAudioFile *> files;
        // Sorting by name makes the first entry the "01" file that the comparisons below expect;
        // the minimum size also keeps first() and at(1) valid.
        const QStringList names = QDir(source).entryList({QStringLiteral("*.mp3")}, QDir::Files, QDir::Name);
        QVERIFY(names.size() >= 5);
        for (const QString &name : names) {
            QVERIFY(QFile::copy(QDir(source).filePath(name), QDir(target).filePath(name)));
            auto *audioFile = new AudioFile(new FileStream(QDir(target).filePath(name)), &root);
            // The tags are read before the file is wrapped, since the comparisons below need its
            // artist and track number strings.
            audioFile->readTag_E(AudioTagType::All, true);
            files << new IdAudioFile(audioFile, &root);
        }
        const QList<IdGroup *> groups = IdGroupingHandler::findGroups(files, &root);
        IdSegmentHandler::findSegments(files, groups);
        const IdAudioFile *first = files.first();
        QCOMPARE(describe(first, TestSupport::idString(first, IdStringType::FileName)),
                 QStringLiteral("01:2:2 | Lantern Light:1:2"));
        QCOMPARE(describe(first, TestSupport::idString(first, IdStringType::Artist)),
                 QStringLiteral("The Lanterns:1:2"));
        // The number in the tag keeps the plain type 1, while the "01" of the file name has type
        // 2.
        QCOMPARE(describe(first, TestSupport::idString(first, IdStringType::TrackNumber)), QStringLiteral("1:1:1"));
        // The track numbers of all ten file names form one group.
        QCOMPARE(first->segments().first()->cardinality(), names.size());
        // Relies on the number of the file name being the first segment in the file's list.
        QCOMPARE(first->segments().first()->groupType(), IdGroup::trackNumberGroupType);
        // The untagged second file has segments from its names only.
        for (const IdSegment *segment : files.at(1)->segments())
            QVERIFY(segment->stringType() == IdStringType::FileName || segment->stringType() == IdStringType::FolderNames);
    }

    // A punctuation character shared at one place by every file of an album separates two values
    // when the track numbers form a group of more than four entries.
    void sharedPunctuation_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("segments");
        // The colon after "Red" belongs to the text here, not to the printed format. With five
        // files it disappears, "Red" and "Harbour" become two segments, and the first of them gets
        // split type 2.
        QTest::newRow("4 files") << 4 << "01:2:2 | Red: Harbour:1:1";
        QTest::newRow("5 files") << 5 << "01:2:2 | Red:1:2 | Harbour:1:1";
    }

    void sharedPunctuation()
    {
        QFETCH(int, count);
        QObject root;
        const QString folder = newFolder(QStringLiteral("Album"));
        // Colours and places all differ, so the words give the files nothing in common but the
        // colon. A count above five would read past these lists.
        const QStringList colours{"Red", "Blue", "Green", "Amber", "Grey"};
        const QStringList places{"Harbour", "Night", "Signal", "Mooring", "Ferry"};
        QList<IdAudioFile *> files;
        for (int i = 0; i < count; ++i) {
            IdFileSpec spec;
            spec.folder = folder;
            // The first arg() fills the number, the second fills both words at once: i = 0 gives
            // "01 Red: Harbour".
            spec.name = QStringLiteral("%1 %2: %3").arg(i + 1, 2, 10, QLatin1Char('0')).arg(colours.at(i), places.at(i));
            files << TestSupport::idAudioFile(_dir.path(), spec, &root);
            QVERIFY(files.last());
        }
        const QList<IdGroup *> groups = IdGroupingHandler::findGroups(files, &root);
        // Both rows must have a track number group covering all files. That shows the four-file
        // row stays uncut because of the group's size and not because the group is absent.
        int entries = 0;
        for (const IdGroup *group : groups) {
            if (group->type() == IdGroup::trackNumberGroupType)
                entries = qMax(entries, group->entryCount());
        }
        QCOMPARE(entries, count);
        IdSegmentHandler::findSegments(files, groups);
        QTEST(describe(files.first(), TestSupport::idString(files.first(), IdStringType::FileName)), "segments");
    }

    // The segments of one file analysed alone gather into one artist group: folder name, file name
    // and tag; the value text comes from the tag.
    void groupOfOneFile()
    {
        QObject root;
        IdFileSpec spec;
        spec.folder = newFolder(QStringLiteral("The Lanterns/2004 - Harbour Lights"));
        spec.name = QStringLiteral("01 - The Lanterns - Harbour Song");
        spec.artist = QStringLiteral("the lanterns");
        spec.title = QStringLiteral("Harbour Song");
        IdAudioFile *file = TestSupport::idAudioFile(_dir.path(), spec, &root);
        QVERIFY(file);
        IdSegmentHandler::findSegments({file}, {});
        // Without groups "01" stays plain, 1:1, where the album test above gets 2:2 for the same
        // number.
        QCOMPARE(describe(file, TestSupport::idString(file, IdStringType::FileName)),
                 QStringLiteral("01:1:1 | The Lanterns:1:2 | Harbour Song:1:2"));

        // Strictly first, as the evaluation asks; a folder name joins a file name only loosely.
        auto *artist = new IdSegmentGroup;
        for (IdSegment *segment : file->segments()) {
            // The index form ignores case and spaces, so the tag "the lanterns" matches the
            // capitalised names.
            if (StringUtil::indexString(segment->stringData()) != QLatin1String("thelanterns"))
                continue;
            // Asked before the segment is added, because the answer depends on what the group
            // already holds.
            const bool strict = artist->canAddSegment(segment, true);
            QCOMPARE(strict, segment->stringType() != IdStringType::FolderNames);
            QVERIFY(strict || artist->canAddSegment(segment, false));
            artist->addSegment(segment);
        }
        QStringList sources;
        for (const IdSegment *segment : artist->segments())
            sources << QString::number(int(segment->stringType()));
        // The string types in the order the segments were added; the values set by position below
        // rely on it.
        QCOMPARE(sources, (QStringList{"1", "0", "2"}));
        QCOMPARE(artist->stringData(), QStringLiteral("the lanterns"));
        // The article comes out as "The" although the group's text has it in lower case.
        QCOMPARE(artist->artistName().floatingPart(), QStringLiteral("The"));
        artist->segments().at(0)->interpretationValue(Interpretation::Artist) = 10;
        artist->segments().at(1)->interpretationValue(Interpretation::Artist) = 20;
        artist->segments().at(2)->interpretationValue(Interpretation::Artist) = -2;
        // Negative values are left out of the sum: 10 + 20 = 30, not 28.
        QCOMPARE(artist->interpretationValue(Interpretation::Artist), 30);
        QCOMPARE(artist->interpretationAccuracy(Interpretation::Artist), IdSegmentAccuracy::High);
        // The segment values stay as they are; the adjustment alone takes the accuracy from High
        // to Medium.
        artist->setInterpretationAdjustment(Interpretation::Artist, -1);
        QCOMPARE(artist->interpretationAccuracy(Interpretation::Artist), IdSegmentAccuracy::Medium);
        // The group was created without a parent. This call makes the file its parent, and a
        // QObject deletes its children.
        file->setSegmentGroups({artist});
        QCOMPARE(artist->parent(), file);
    }
};

} // namespace IdSegmentFindingTests

// The moc file has to be included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QUAVERO_TEST_GUILESS_MAIN(IdSegmentFindingTests::TestIdSegmentFinding)
#include "tst_idsegmentfinding.moc"
