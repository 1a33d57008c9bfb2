// Planning an add to a music library: destination paths from the library's patterns, neutralised
// tag values, related files, duplicates among the planned files and against the files on disk.
#include "support/Fixtures.h"
#include "support/LibraryFiles.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include "app/library/DuplicateGroup.h"
#include "app/library/FsMusicLibrary.h"
#include "app/library/MusicLibraryProcessingData.h"
#include "app/main/QuaveroApp.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/CombinedProgressObject.h"
#include "coreutil/FileSystem.h"
#include "coreutil/IoStream.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "coreutil/ProgressThread.h"
#include "coreutil/Settings.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItemType.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace LibraryPlanningTests {

using namespace TestSupport;

namespace {

// The planned paths relative to the root, by source file name.
QMap<QString, QString> plannedByName(const MusicLibraryProcessingData &plan, const QString &root)
{
    // Keyed by the bare file name, so two source files of the same name in different folders would
    // collapse into one entry and the later insert would win. The tests that use this give their
    // sources distinct names.
    QMap<QString, QString> result;
    // Held in one reference so that both iterators of the loop come from the same map, whether the
    // getter returns a reference or a value.
    const QMap<const AudioFile *, QString> &paths = plan.newAudioFilePaths();
    for (auto it = paths.cbegin(); it != paths.cend(); ++it)
        result.insert(FileSystem::fileName(it.key()->stream()->name()), FileSystem::relativePath(root, it.value()));
    return result;
}

// Plans in its own thread, as the add-to-library preview does.
class PlanRun : public ProgressThread
{
public:
    // Both pointers are borrowed. The library and the plan have to outlive the run, which the
    // caller gets by declaring them before the thread object.
    PlanRun(const MusicLibrary *library, MusicLibraryProcessingData *plan) : _library(library), _plan(plan) {}
    // Executes in the worker thread while the plan object still belongs to the thread that
    // constructed it. Objects created in here therefore start with the wrong thread affinity,
    // which planningInAWorkerThread checks after the run.
    void run() override { _plan->createProcessingData(_library, progressObject()); }

private:
    const MusicLibrary *_library;
    MusicLibraryProcessingData *_plan;
};

} // namespace

// Each test follows the same order: load audio files into the source folder, build a library on
// the root folder, construct a plan from the files, call createProcessingData, then read the
// results from the plan. Nothing is planned before that call. The files and the library belong to
// a local QObject declared first, and the plan comes after it, so the plan is destroyed while the
// files it points to still exist.
class TestLibraryPlanning : public QObject
{
    Q_OBJECT

private:
    // Created anew by init and deleted by cleanup, which also removes the folder on disk. The two
    // paths below point into it and are valid only between those calls.
    QTemporaryDir *_dir = nullptr;
    QString _source;
    QString _root;

private slots:
    void initTestCase()
    {
        // Runs once. If the fixtures could not be provided, the check below fails here with their
        // own error text and Qt Test runs none of the tests, instead of each one failing on a
        // missing file.
        prepareLibraryTests();
        QVERIFY2(!Fixtures::dir().isEmpty(), qPrintable(Fixtures::lastError()));
    }

    void init()
    {
        // Runs before every test function and also before every data row, so both rows of
        // trimmingSeparators start with an empty library root.
        _dir = new QTemporaryDir();
        QVERIFY(makeLibraryFolders(*_dir, &_source, &_root));
    }

    void cleanup()
    {
        delete _dir;
        _dir = nullptr;
        // Removed here and not at the end of trimmingSeparators, because a failing QCOMPARE
        // returns from the test at once. Left in place, the setting would change the names
        // expected by the tests that follow.
        Settings::remove(QuaveroApp::trimSeparatorsSetting);
    }

    void destinationsByGroup()
    {
        // Three kinds of file lead to three kinds of destination: an album by one artist, an album
        // marked as a compilation, and a track that belongs to no album.
        QObject owner;
        QList<AudioFile *> files;
        for (int i = 1; i <= 4; ++i) {
            // As the expected paths show, the first value is the album, the third the artist, the
            // fourth the title and the fifth the track number. The second is left empty for the
            // compilation below, which sets the flag at the end instead.
            files << libraryTrack("mpeg/cbr128.mp3", _source + QStringLiteral("/a%1.mp3").arg(i),
                                  {"First", "Band", "Band", QStringLiteral("Song %1").arg(i), i, "2001", false}, &owner);
            files << libraryTrack("mpeg/cbr128.mp3", _source + QStringLiteral("/c%1.MP3").arg(i),
                                  {"Mix", "", QStringLiteral("Artist %1").arg(i), "Tune", i, "", true}, &owner);
        }
        files << libraryTrack("mpeg/cbr128.mp3", _source + "/single", {"", "", "Loner", "Alone", 0, "", false}, &owner);
        QVERIFY(!files.contains(nullptr));
        FsMusicLibrary *library = plainLibrary(_root, 2, &owner);
        MusicLibraryProcessingData plan(constFiles(files));
        CombinedProgressObject progress;
        plan.createProcessingData(library, &progress);
        // Planning is synchronous, so the progress object must already have reached its end when
        // the call returns.
        QVERIFY(progress.isFinished());

        const QMap<QString, QString> planned = plannedByName(plan, _root);
        // Four album tracks, four compilation tracks and the single one. The keys are source names
        // with their case kept, which is why "c2.MP3" is looked up in capitals although its
        // destination ends in ".mp3".
        QCOMPARE(planned.size(), 9);
        QCOMPARE(planned.value("a1.mp3"), QStringLiteral("Artists/Band/First/1 Song 1.mp3"));
        QCOMPARE(planned.value("a4.mp3"), QStringLiteral("Artists/Band/First/4 Song 4.mp3"));
        // The suffix is lower-cased.
        QCOMPARE(planned.value("c2.MP3"), QStringLiteral("Compilations/Mix/2 Artist 2 - Tune.mp3"));
        // No suffix, no trailing dot.
        QCOMPARE(planned.value("single"), QStringLiteral("Artists/Loner/Loner - Alone"));
        // The four compilation tracks share the title "Tune" and are kept apart by track number
        // and artist in the name, so none of them collide.
        QVERIFY(plan.duplicateGroups().isEmpty());
        QCOMPARE(plan.newAudioFilePathsWithoutDuplicates(), plan.newAudioFilePaths());
        // Nothing on disk changed.
        QCOMPARE(filesBelow(_root), QStringList());
    }

    void hostileTagValuesStayInside()
    {
        // Tag values are used as path parts here: "..", "~" and a value with a leading slash could
        // each name a place outside the root if they were taken literally.
        QObject owner;
        QList<AudioFile *> files;
        // Album artist "..", album "..": an album of four.
        for (int i = 1; i <= 4; ++i)
            files << libraryFixture("library/dotdot.mp3", _source + QStringLiteral("/dots%1.mp3").arg(i), &owner);
        files << libraryFixture("library/tilde.flac", _source + "/tilde.flac", &owner);
        // The artist is "/etc" and the title "..", so one file tests the slash in a folder name
        // and the dots in a file name.
        files << libraryTrack("mpeg/cbr128.mp3", _source + "/slash.mp3", {"", "", "/etc", "..", 0, "", false}, &owner);
        QVERIFY(!files.contains(nullptr));
        FsMusicLibrary *library = plainLibrary(_root, 2, &owner);
        MusicLibraryProcessingData plan(constFiles(files));
        plan.createProcessingData(library, nullptr);

        const QMap<QString, QString> planned = plannedByName(plan, _root);
        // Four album files, the tilde file and the slash file. None is dropped for its odd values;
        // they get changed names instead.
        QCOMPARE(planned.size(), 6);
        for (const QString &path : plan.newAudioFilePaths())
            QVERIFY2(FileSystem::liesUnder(_root, path), qPrintable(path));
        // ".." loses its dots as a name and with them the level.
        QCOMPARE(planned.value("dots1.mp3"), QStringLiteral("Artists/1 Escape.mp3"));
        // As a whole folder name "~" is replaced by "_", while in the file name, where more text
        // follows it, the character stays.
        QCOMPARE(planned.value("tilde.flac"), QStringLiteral("Artists/_/~ - etc.flac"));
        // The slash goes from the artist, leaving "etc" in both places. The title ".." contributes
        // nothing, so the name ends after the dash, and the suffix follows without a space.
        QCOMPARE(planned.value("slash.mp3"), QStringLiteral("Artists/etc/etc -.mp3"));
    }

    // A character cut in half by a pattern or a damaged tag leaves no half of a surrogate pair in a
    // folder or file name of the plan.
    void cutCharactersInNames()
    {
        QObject owner;
        // The title is "T" followed by 0xD800, a high surrogate without its partner, as a damaged
        // tag might hold.
        AudioFile *file = libraryTrack("mpeg/cbr128.mp3", _source + "/a.mp3",
                                       {"Album", "", "Band", QString("T" + QString(QChar(0xD800))), 0, "", false}, &owner);
        QVERIFY(file);
        FsMusicLibrary *library = plainLibrary(_root, 2, &owner);
        NamingPattern pattern;
        // The emoji takes two UTF-16 units, so $left with a length of 1 keeps just the first half.
        // The slashes inside this single level also have to come out as separate folders a and b.
        pattern.folderPattern.levels = {{QStringLiteral("a/$left(\U0001F600x,1)/b")}};
        pattern.filePattern.levels = {{QStringLiteral("%title%")}};
        // The same pattern is set for single-artist albums and for tracks outside albums, so the
        // result does not depend on which group the lone file is put in.
        library->setSingleArtistAlbumsPattern(pattern);
        library->setNonAlbumTracksPattern(pattern);
        MusicLibraryProcessingData plan({file});
        plan.createProcessingData(library, nullptr);
        // Each half becomes U+FFFD, once as a folder of its own and once behind the "T" of the
        // file name.
        QCOMPARE(plannedByName(plan, _root).value("a.mp3"), QStringLiteral("a/\uFFFD/b/T\uFFFD.mp3"));
    }

    void unsafeRootGetsNoPaths()
    {
        QObject owner;
        AudioFile *file = libraryTrack("mpeg/cbr128.mp3", _source + "/a.mp3", {"", "", "A", "T", 0, "", false}, &owner);
        QVERIFY(file);
        // The library has an empty root. Its patterns and the file are ordinary, so the root is
        // the sole reason for the missing paths.
        FsMusicLibrary *library = plainLibrary(QString(), 2, &owner);
        // Created before planning, so that the error logged during createProcessingData is caught.
        BufferedLogger logger;
        MusicLibraryProcessingData plan({file});
        plan.createProcessingData(library, nullptr);
        // The file is dropped from the plan, not given a path without a root, and the logged error
        // tells why.
        QVERIFY(plan.newAudioFilePaths().isEmpty());
        QCOMPARE(logger.lastError().id(), 0xe146a103_msg);
    }

    void filesWithoutNameValuesAreLeftOut()
    {
        QObject owner;
        QList<AudioFile *> files;
        // The same untagged fixture is used twice under two names. Since neither copy gets a path,
        // they must not turn up as duplicates of each other either.
        files << libraryFixture("library/untagged.mp3", _source + "/untagged.mp3", &owner);
        files << libraryFixture("library/untagged.mp3", _source + "/untagged2.mp3", &owner);
        files << libraryFixture("library/empty.ogg", _source + "/empty.ogg", &owner);
        files << libraryTrack("mpeg/cbr128.mp3", _source + "/named.mp3", {"", "", "A", "T", 0, "", false}, &owner);
        QVERIFY(!files.contains(nullptr));
        FsMusicLibrary *library = plainLibrary(_root, 3, &owner);
        BufferedLogger logger;
        MusicLibraryProcessingData plan(constFiles(files));
        plan.createProcessingData(library, nullptr);
        // Comparing the complete key list shows both that the tagged file is planned and that the
        // other three are missing.
        QCOMPARE(plannedByName(plan, _root).keys(), QStringList{"named.mp3"});
        QVERIFY(plan.duplicateGroups().isEmpty());
        // Counts events of this one id; the comparison yields 0 or 1 for each event. Three are
        // expected, one for each file left out: two untagged and one empty.
        int warnings = 0;
        for (const LogEvent &event : logger.events())
            warnings += event.id() == 0x95502563_msg;
        QCOMPARE(warnings, 3);
    }

    void trimmingSeparators_data()
    {
        // The track has a title but no artist, so the file name starts as the separator followed
        // by "Alone". The row decides whether that leading dash remains. The folder level for the
        // artist is empty and disappears in both cases.
        QTest::addColumn<bool>("trim");
        QTest::addColumn<QString>("expected");
        QTest::newRow("trimmed") << true << "Artists/Alone.mp3";
        QTest::newRow("untrimmed") << false << "Artists/- Alone.mp3";
    }

    void trimmingSeparators()
    {
        QFETCH(bool, trim);
        QFETCH(QString, expected);
        // Has to be set before createProcessingData, which is where the names are built.
        Settings::setBoolValue(QuaveroApp::trimSeparatorsSetting, trim);
        QObject owner;
        AudioFile *file = libraryTrack("mpeg/cbr128.mp3", _source + "/a.mp3", {"", "", "", "Alone", 0, "", false}, &owner);
        QVERIFY(file);
        FsMusicLibrary *library = plainLibrary(_root, 2, &owner);
        MusicLibraryProcessingData plan({file});
        plan.createProcessingData(library, nullptr);
        QCOMPARE(plannedByName(plan, _root).value("a.mp3"), expected);
    }

    void relatedFiles()
    {
        QObject owner;
        QList<AudioFile *> files;
        // One folder whose files all go to one place, one whose files go to two; the same again
        // with one of the files loaded through a link to its folder, which is the same folder.
        for (const QString &folder : {QStringLiteral("three"), QStringLiteral("four")}) {
            // The real folder must exist before the link to it, and the cover is written through
            // the real path, so it is one file that can be reached by two paths.
            QVERIFY(QDir().mkpath(_source + "/" + folder));
            QVERIFY(QFile::link(_source + "/" + folder, _source + "/" + folder + "link"));
            writeFile(_source + "/" + folder + "/cover.jpg", "jpg");
        }
        // Files a and b share the artist A and so one destination folder, whereas c and d go to B
        // and C. In the second case no single folder is right for the cover, and it is not
        // planned.
        files << libraryTrack("mpeg/cbr128.mp3", _source + "/one/a.mp3", {"", "", "A", "T1", 0, "", false}, &owner);
        files << libraryTrack("mpeg/cbr128.mp3", _source + "/one/b.mp3", {"", "", "A", "T2", 0, "", false}, &owner);
        files << libraryTrack("mpeg/cbr128.mp3", _source + "/two/c.mp3", {"", "", "B", "T3", 0, "", false}, &owner);
        files << libraryTrack("mpeg/cbr128.mp3", _source + "/two/d.mp3", {"", "", "C", "T4", 0, "", false}, &owner);
        files << libraryTrack("mpeg/cbr128.mp3", _source + "/threelink/e.mp3", {"", "", "D", "T5", 0, "", false}, &owner);
        files << libraryTrack("mpeg/cbr128.mp3", _source + "/three/f.mp3", {"", "", "D", "T6", 0, "", false}, &owner);
        // Files g and h go to E and F but lie in one real folder. Were the link taken for a folder
        // of its own, each path would seem to have a single destination, and the cover would be
        // planned after all.
        files << libraryTrack("mpeg/cbr128.mp3", _source + "/fourlink/g.mp3", {"", "", "E", "T7", 0, "", false}, &owner);
        files << libraryTrack("mpeg/cbr128.mp3", _source + "/four/h.mp3", {"", "", "F", "T8", 0, "", false}, &owner);
        QVERIFY(!files.contains(nullptr));
        // The capitals show that the suffix is matched regardless of case. The hidden text file
        // and the playlist are expected to come along too, the .doc file is not.
        writeFile(_source + "/one/cover.JPG", "jpg");
        writeFile(_source + "/one/.hidden.txt", "txt");
        writeFile(_source + "/one/list.m3u", "m3u");
        writeFile(_source + "/one/other.doc", "doc");
        writeFile(_source + "/two/cover.jpg", "jpg");
        FsMusicLibrary *library = plainLibrary(_root, 2, &owner);
        MusicLibraryProcessingData plan(constFiles(files));
        plan.createProcessingData(library, nullptr);
        const QString target = _root + "/Artists/A/";
        // The whole map is compared, so the absent entries count as well: other.doc and the covers
        // of two and four. The cover of three appears once, under its real folder and not under
        // the link.
        QCOMPARE(plan.relatedFilePaths(),
                 (QMap<QString, QString>{{_source + "/one/.hidden.txt", target + ".hidden.txt"},
                                         {_source + "/one/cover.JPG", target + "cover.JPG"},
                                         {_source + "/one/list.m3u", target + "list.m3u"},
                                         {_source + "/three/cover.jpg", _root + "/Artists/D/cover.jpg"}}));
    }

    void duplicatesAmongPlannedFiles()
    {
        QObject owner;
        AudioFile *mp3 = libraryFixture("library/track.mp3", _source + "/track.mp3", &owner);
        AudioFile *flac = libraryFixture("library/track.flac", _source + "/track.flac", &owner);
        AudioFile *other = libraryTrack("mpeg/cbr128.mp3", _source + "/x.mp3", {"", "", "Z", "Other", 0, "", false}, &owner);
        QVERIFY(mp3 && flac && other);
        // A precondition of the test: the larger file is the one kept, so the FLAC must really be
        // larger for the checks below to mean anything.
        QVERIFY(QFileInfo(flac->stream()->name()).size() > QFileInfo(mp3->stream()->name()).size());
        FsMusicLibrary *library = plainLibrary(_root, 2, &owner);
        // The FLAC comes last, so it cannot be kept merely for being the first of its set.
        MusicLibraryProcessingData plan({mp3, other, flac});
        plan.createProcessingData(library, nullptr);

        QCOMPARE(plan.duplicateGroups().size(), 1);
        const DuplicateGroup *group = plan.duplicateGroups().first();
        // The group is named after the destination folder relative to the root; the set inside it
        // holds the files that share a base name there.
        QCOMPARE(group->name(), QStringLiteral("Artists/Artist A"));
        QCOMPARE(group->fileSets().size(), 1);
        QCOMPARE(group->fileSets().first().files.size(), 2);
        QCOMPARE(group->fileSets().first().keptFile, flac);
        QCOMPARE(group->parent(), &plan);
        // Being a duplicate means being in a set without being the kept file. The FLAC is in the
        // same set and still answers false, here and in the lookup by source path below.
        QVERIFY(plan.isDuplicateAudioFile(mp3));
        QVERIFY(!plan.isDuplicateAudioFile(flac));
        QVERIFY(!plan.isDuplicateAudioFile(other));
        QVERIFY(plan.isDuplicateAudioFilePath(mp3->stream()->name()));
        QVERIFY(!plan.isDuplicateAudioFilePath(flac->stream()->name()));
        // This relation goes both ways, unlike the one above: each file names the other members of
        // its set, whichever is kept.
        QCOMPARE(plan.duplicateFilesOf(mp3), QList<const AudioFile *>{flac});
        QCOMPARE(plan.duplicateFilesOf(flac), QList<const AudioFile *>{mp3});
        QVERIFY(plan.duplicateFilesOf(other).isEmpty());
        const QMap<const AudioFile *, QString> kept = plan.newAudioFilePathsWithoutDuplicates();
        // Three files were planned; the MP3 gives way to the FLAC, and the unrelated track stays.
        QCOMPARE(kept.size(), 2);
        QVERIFY(!kept.contains(mp3));
    }

    void duplicatesOnDisk()
    {
        QObject owner;
        // The library holds the track as FLAC, with a suffix in capitals beside it.
        const QString placed = _root + "/Artists/Artist A/Artist A - Song";
        QVERIFY(libraryFixture("library/track.flac", placed + ".flac", &owner));
        writeFile(placed + ".OGG", "not looked at on a case-sensitive file system");
        AudioFile *mp3 = libraryFixture("library/track.mp3", _source + "/track.mp3", &owner);
        QVERIFY(mp3);
        FsMusicLibrary *library = plainLibrary(_root, 2, &owner);
        MusicLibraryProcessingData plan({mp3});
        plan.createProcessingData(library, nullptr);
        QCOMPARE(plan.duplicateGroups().size(), 1);
        const DuplicateFileSet set = plan.duplicateGroups().first()->fileSets().first();
        // Two files on a case-sensitive system: the planned one and the FLAC. Elsewhere the .OGG
        // may match too, so the count is not checked there.
        if (FileSystem::caseSensitivity() == Qt::CaseSensitive)
            QCOMPARE(set.files.size(), 2);
        // The planned file comes first in the set and the one found on disk follows. It is an
        // AudioFile made by the plan, not the one that libraryFixture returned above.
        const AudioFile *onDisk = set.files.at(1);
        QCOMPARE(onDisk->stream()->name(), placed + ".flac");
        QCOMPARE(onDisk->parent(), &plan);
        // Its tags were read, and being larger it stays.
        QVERIFY(onDisk->tag(AudioTagType::All));
        QCOMPARE(set.keptFile, onDisk);
        QVERIFY(plan.isDuplicateAudioFile(mp3));
        // The kept file is already in the library, so the only planned file falls away and nothing
        // is left to add.
        QVERIFY(plan.newAudioFilePathsWithoutDuplicates().isEmpty());
    }

    void planningInAWorkerThread()
    {
        QObject owner;
        QVERIFY(libraryFixture("library/track.flac", _root + "/Artists/Artist A/Artist A - Song.flac", &owner));
        AudioFile *mp3 = libraryFixture("library/track.mp3", _source + "/track.mp3", &owner);
        QVERIFY(mp3);
        FsMusicLibrary *library = plainLibrary(_root, 2, &owner);
        MusicLibraryProcessingData plan({mp3});
        PlanRun run(library, &plan);
        // Connected before the thread starts, so the signal cannot be missed however short the run
        // is.
        QSignalSpy completed(&run, &ProgressThread::completed);
        run.start();
        // The plan is read without a lock below, which is allowed only because the thread has
        // ended by then. The wait blocks this thread's event loop; the next check runs it again
        // and so lets a queued signal arrive.
        QVERIFY(run.wait(60000));
        QTRY_COMPARE(completed.size(), 1);
        QCOMPARE(plan.duplicateGroups().size(), 1);
        const DuplicateGroup *group = plan.duplicateGroups().first();
        const AudioFile *onDisk = group->fileSets().first().files.at(1);
        // What the worker made belongs to the plan, in the plan's thread.
        QCOMPARE(group->parent(), &plan);
        // Qt requires a parent and its children to live in the same thread. The group and the file
        // were created by the worker, so they must have been moved before the plan became their
        // parent.
        QCOMPARE(group->thread(), plan.thread());
        QCOMPARE(onDisk->parent(), &plan);
        QCOMPARE(onDisk->thread(), plan.thread());
        QVERIFY(onDisk->tag(AudioTagType::All));
    }

    void fileInPlaceIsNoDuplicateOfItself()
    {
        QObject owner;
        const QString placed = _root + "/Artists/Artist A/Artist A - Song";
        AudioFile *inPlace = libraryFixture("library/track.mp3", placed + ".mp3", &owner);
        QVERIFY(inPlace);
        FsMusicLibrary *library = plainLibrary(_root, 2, &owner);
        {
            // The file already lies at the destination the pattern gives it. The plan lists that
            // path, and must not take the file found there for a second one.
            MusicLibraryProcessingData plan({inPlace});
            plan.createProcessingData(library, nullptr);
            QCOMPARE(plan.newAudioFilePaths().value(inPlace), placed + ".mp3");
            QVERIFY(plan.duplicateGroups().isEmpty());
        }
        AudioFile *flac = libraryFixture("library/track.flac", _source + "/track.flac", &owner);
        QVERIFY(flac);
        MusicLibraryProcessingData plan({inPlace, flac});
        plan.createProcessingData(library, nullptr);
        QCOMPARE(plan.duplicateGroups().size(), 1);
        // Two and not three: the MP3 is both a planned file and the file on disk at its
        // destination, and it counts once beside the FLAC.
        QCOMPARE(plan.duplicateGroups().first()->fileSets().first().files.size(), 2);
    }

    void caseOfBaseNames()
    {
        QObject owner;
        AudioFile *lower = libraryTrack("mpeg/cbr128.mp3", _source + "/a.mp3", {"", "", "A", "song", 0, "", false}, &owner);
        AudioFile *upper = libraryFixture("library/track.flac", _source + "/b.flac", &owner);
        QVERIFY(lower && upper);
        // Changed on the loaded file with no save here, so that the base names become "A - song"
        // and "A - SONG", which differ in case alone.
        upper->tag(AudioTagType::All)->setTagValue(TagItemType::Title, "SONG", 0);
        upper->tag(AudioTagType::All)->setTagValue(TagItemType::Artist, "A", 0);
        FsMusicLibrary *library = plainLibrary(_root, 2, &owner);
        MusicLibraryProcessingData plan({lower, upper});
        plan.createProcessingData(library, nullptr);
        QCOMPARE(plan.newAudioFilePaths().size(), 2);
        // Whether the two names clash depends on the file system: both can exist side by side
        // where case matters, and they are one group where it does not.
        QCOMPARE(plan.duplicateGroups().size(), FileSystem::caseSensitivity() == Qt::CaseSensitive ? 0 : 1);
    }

    void detectionOff()
    {
        QObject owner;
        AudioFile *mp3 = libraryFixture("library/track.mp3", _source + "/track.mp3", &owner);
        AudioFile *flac = libraryFixture("library/track.flac", _source + "/track.flac", &owner);
        QVERIFY(mp3 && flac);
        FsMusicLibrary *library = plainLibrary(_root, 2, &owner);
        // Strategy 0 turns the search off. The two files share a base name and form a group in
        // duplicatesAmongPlannedFiles, so the empty result here comes from this setting.
        library->setDuplicateDetectionStrategy(0);
        MusicLibraryProcessingData plan({mp3, flac});
        plan.createProcessingData(library, nullptr);
        QVERIFY(plan.duplicateGroups().isEmpty());
        QCOMPARE(plan.newAudioFilePathsWithoutDuplicates().size(), 2);
        QVERIFY(!plan.isDuplicateAudioFile(mp3));
    }

    void patternThatDoesNotParse()
    {
        QObject owner;
        AudioFile *file = libraryTrack("mpeg/cbr128.mp3", _source + "/a.mp3", {"", "", "A", "T", 0, "", false}, &owner);
        QVERIFY(file);
        FsMusicLibrary *library = plainLibrary(_root, 2, &owner);
        // The folder level "%artist" lacks its closing percent sign. The pattern goes through the
        // settings, the way a stored library would supply it.
        storeNamingPattern("test/broken", "Artists", {"%artist"}, "%title%");
        library->setNonAlbumTracksPattern(NamingPattern::readFromSettings("test/broken"));
        // The library already holds its own pattern, so the entry can go before planning starts.
        Settings::remove("test");
        MusicLibraryProcessingData plan({file});
        CombinedProgressObject progress;
        plan.createProcessingData(library, &progress);
        QVERIFY(plan.newAudioFilePaths().isEmpty());
        // Progress has to reach its end even when there is nothing to plan.
        QVERIFY(progress.isFinished());
    }

    void cancelStopsPlanning()
    {
        QObject owner;
        QList<AudioFile *> files;
        for (int i = 0; i < 3; ++i)
            files << libraryTrack("mpeg/cbr128.mp3", _source + QStringLiteral("/%1.mp3").arg(i),
                                  {"", "", "A", QString::number(i), 0, "", false}, &owner);
        FsMusicLibrary *library = plainLibrary(_root, 2, &owner);
        MusicLibraryProcessingData plan(constFiles(files));
        CombinedProgressObject progress;
        // The first planned path cancels the run.
        connect(&progress, &ProgressObject::progressUpdated, &progress, [&progress]() {
            // An update that still reports 0 is passed over, so the cancel comes once planning has
            // advanced. The direct connection runs this inside createProcessingData, in the middle
            // of the run and not after it.
            if (progress.currentProgress() > 0)
                progress.cancel();
        }, Qt::DirectConnection);
        plan.createProcessingData(library, &progress);
        QVERIFY(progress.isCanceled());
        // A cancelled run hands out no partial result, even though progress had already been made
        // when the cancel came.
        QVERIFY(plan.newAudioFilePaths().isEmpty());
        QVERIFY(plan.relatedFilePaths().isEmpty());
        QVERIFY(plan.duplicateGroups().isEmpty());
    }
};

} // namespace LibraryPlanningTests

// Supplies main for the class without needing a GUI.
QUAVERO_TEST_GUILESS_MAIN(LibraryPlanningTests::TestLibraryPlanning)
#include "tst_libraryplanning.moc"
