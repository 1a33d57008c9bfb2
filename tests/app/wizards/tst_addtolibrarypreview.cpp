// The add-to-library threads on a real folder library: what the preview lists (present files,
// losing duplicates, missing folders, related files) and what the run counts and reports as added.
#include "support/Fixtures.h"
#include "support/LibraryFiles.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include "app/library/FsMusicLibrary.h"
#include "app/library/MusicLibraryProcessingData.h"
#include "app/wizards/AddToLibraryCreatePreviewThread.h"
#include "app/wizards/AddToLibraryWorkerThread.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "tagutil/AudioFile.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>

namespace AddToLibraryPreviewTests {

using namespace TestSupport;

namespace {

// Runs the thread to its end and waits for it.
void runToEnd(QThread &thread)
{
    thread.start();
    QVERIFY(thread.wait(60000));
}

} // namespace

class TestAddToLibraryPreview : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir *_dir = nullptr;
    QString _source;
    QString _root;
    // A symbolic link to the root.
    QString _link;

    // The files of a case, planned in the library at the root: two of the library's tracks
    // renamed onto each other's names, in a "chain" (T1 becomes T2, T2 becomes T3), a "swap", or
    // a "held chain" whose T3 is another file; or the library's MP3 of a song and another song
    // with a new, larger FLAC of the song, the MP3 not planned ("library duplicate") or planned,
    // loaded through the link ("planned duplicate"); or the MP3 planned with a new, larger MP3 of
    // the song that is to take its name ("replaced"). The losing duplicate's path goes to losing,
    // through the link when the root is taken through it.
    QList<AudioFile *> libraryFiles(const QString &setup, bool rootByLink, QString *losing, QObject *owner)
    {
        QList<AudioFile *> files;
        if (setup.endsWith("chain") || setup == "swap") {
            const QString band = _root + "/Artists/Band/Band - ";
            files << libraryTrack("mpeg/noxing-12s.mp3", band + "T1.mp3", {"", "", "Band", "T2", 0, "", false}, owner)
                  << libraryTrack("mpeg/cbr128.mp3", band + "T2.mp3",
                                  {"", "", "Band", setup == "swap" ? "T1" : "T3", 0, "", false}, owner);
            if (setup == "held chain" && !libraryFixture("mpeg/cbr128.mp3", band + "T3.mp3", owner))
                return {};
            return files;
        }
        const QString song = "/Artists/Artist A/Artist A - Song.mp3";
        AudioFile *mp3 = libraryFixture("library/track.mp3", _root + song, owner);
        if (!mp3 || !libraryFixture("mpeg/cbr128.mp3", _root + "/Artists/Artist A/other.mp3", owner))
            return {};
        if (setup == "planned duplicate")
            files << loadedFile(_link + song, owner);
        if (setup == "replaced") {
            files << mp3
                  << libraryTrack("mpeg/noxing-12s.mp3", _source + "/new.mp3",
                                  {"", "", "Artist A", "Song", 0, "", false}, owner);
        } else {
            files << libraryFixture("library/track.flac", _source + "/track.flac", owner);
        }
        *losing = (rootByLink ? _link : _root) + song;
        return files;
    }

private slots:
    void initTestCase()
    {
        prepareLibraryTests();
        QVERIFY2(!Fixtures::dir().isEmpty(), qPrintable(Fixtures::lastError()));
    }

    void init()
    {
        _dir = new QTemporaryDir();
        QVERIFY(makeLibraryFolders(*_dir, &_source, &_root));
        _link = _dir->filePath("link");
        QVERIFY(QFile::link(_root, _link));
    }

    void cleanup()
    {
        delete _dir;
        _dir = nullptr;
    }

    void relativePaths_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("expected");
        const QStringList paths{"/music/a/b.mp3", "/musicx/c.mp3", "/music/d.mp3", "/elsewhere/e.mp3"};
        QTest::newRow("root") << "/music" << paths << QStringList{"a/b.mp3", "d.mp3"};
        QTest::newRow("root with slash") << "/music/" << paths << QStringList{"a/b.mp3", "d.mp3"};
        QTest::newRow("no root") << "" << paths << paths;
        QTest::newRow("nothing below") << "/other" << paths << QStringList();
    }

    void relativePaths()
    {
        QFETCH(QString, root);
        QFETCH(QStringList, paths);
        QFETCH(QStringList, expected);
        QCOMPARE(AddToLibraryCreatePreviewThread::relativePaths(paths, root), expected);
    }

    void previewData_data()
    {
        QTest::addColumn<QStringList>("inLibrary");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QStringList>("audio");
        QTest::addColumn<QStringList>("related");
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QStringList>("clashing");

        const QString flac = "Artists/Artist A/Artist A - Song.flac";
        const QString mp3 = "Artists/Artist A/Artist A - Song.mp3";
        const QString other = "Artists/Artist A/other.mp3";
        const QString cover = "Artists/Artist A/cover.jpg";
        QTest::newRow("missing folders, related file")
            << QStringList() << QStringList{"track.flac", "cover.jpg"} << QStringList{flac} << QStringList{cover}
            << QStringList{flac, cover, "Artists/Artist A", "Artists"} << QStringList();
        QTest::newRow("present file of the folder")
            << QStringList{other} << QStringList{"track.flac"} << QStringList{flac, other} << QStringList()
            << QStringList{flac} << QStringList();
        QTest::newRow("losing planned duplicate")
            << QStringList() << QStringList{"track.flac", "track.mp3"} << QStringList{flac} << QStringList()
            << QStringList{flac, "Artists/Artist A", "Artists"} << QStringList();
        QTest::newRow("losing library duplicate")
            << QStringList{mp3, other} << QStringList{"track.flac"} << QStringList{flac, other} << QStringList()
            << QStringList{flac} << QStringList();
        // A related file of the same name: with other contents it clashes and is no change, with
        // the same contents the library has it already.
        QTest::newRow("related file clashing at the target")
            << QStringList{cover + "=another cover"} << QStringList{"track.flac", "cover.jpg"} << QStringList{flac}
            << QStringList{cover} << QStringList{flac} << QStringList{cover};
        QTest::newRow("related file already at the target")
            << QStringList{cover + "=jpg"} << QStringList{"track.flac", "cover.jpg"} << QStringList{flac}
            << QStringList{cover} << QStringList{flac} << QStringList();
    }

    void previewData()
    {
        QFETCH(QStringList, inLibrary);
        QFETCH(QStringList, sources);
        QFETCH(QStringList, audio);
        QFETCH(QStringList, related);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, clashing);

        QObject owner;
        // "other.mp3" is another song of the artist, the rest copies of the fixture's song; a
        // "path=text" entry is a file of that text.
        for (const QString &path : qAsConst(inLibrary)) {
            if (path.contains('=')) {
                writeFile(_root + "/" + path.section('=', 0, 0), path.section('=', 1).toUtf8());
                continue;
            }
            const QString fixture = path.endsWith("other.mp3") ? "mpeg/cbr128.mp3" : "library/track.mp3";
            QVERIFY(libraryFixture(fixture, _root + "/" + path, &owner));
        }
        QList<AudioFile *> files;
        for (const QString &name : qAsConst(sources)) {
            if (name.endsWith(".jpg"))
                writeFile(_source + "/" + name, "jpg");
            else
                files << libraryFixture("library/" + name, _source + "/" + name, &owner);
        }
        QVERIFY(!files.contains(nullptr));
        FsMusicLibrary *library = plainLibrary(_root, 1, &owner);
        const QStringList before = filesBelow(_dir->path());

        AddToLibraryCreatePreviewThread thread(library, constFiles(files), false);
        runToEnd(thread);
        QVERIFY(thread.progressObject()->isFinished());
        MusicLibraryProcessingData *plan = thread.takeProcessingDataResult(&owner);
        QVERIFY(plan);
        QCOMPARE(plan->parent(), &owner);
        QCOMPARE(thread.takeProcessingDataResult(&owner), nullptr);
        const AddToLibraryPreviewData preview = thread.takePreviewDataResult();
        QCOMPARE(preview.audioFilePaths, audio);
        QCOMPARE(preview.relatedFilePaths, related);
        QCOMPARE(preview.changedPaths, changed);
        QCOMPARE(preview.clashingPaths, clashing);
        QVERIFY(thread.takePreviewDataResult().isEmpty());
        // A preview changes nothing on disk.
        QCOMPARE(filesBelow(_dir->path()), before);
    }

    // The library's own tracks renamed onto each other's names (a chain: T1 becomes T2 and T2
    // becomes T3; or a swap), and a root or a file reached through a symbolic link: the preview
    // lists what the run leaves in the folders, by every strategy and mode, as the run itself
    // then leaves them (out of the duplicate folder). A run that moves takes a track from its old
    // name; a losing duplicate is one whatever path leads to it, and a copy run leaves a losing
    // planned file where it is. Lists sorted: the planned files come in the order of their
    // addresses. Rows without the lists are checked against the run alone.
    void libraryFilesByModeAndLink_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("move");
        QTest::addColumn<int>("strategy");
        QTest::addColumn<bool>("rootByLink");
        QTest::addColumn<QStringList>("audio");
        QTest::addColumn<QStringList>("changed");

        const QString t1 = "Artists/Band/Band - T1.mp3";
        const QString t2 = "Artists/Band/Band - T2.mp3";
        const QString t3 = "Artists/Band/Band - T3.mp3";
        const QString flac = "Artists/Artist A/Artist A - Song.flac";
        const QString mp3 = "Artists/Artist A/Artist A - Song.mp3";
        const QString other = "Artists/Artist A/other.mp3";
        for (const bool rootByLink : {false, true}) {
            const char *root = rootByLink ? "root by link" : "root";
            QTest::addRow("chain, move, %s", root) << "chain" << true << 3 << rootByLink << QStringList{t2, t3}
                                                   << QStringList{t2, t3};
            QTest::addRow("chain, copy, %s", root) << "chain" << false << 3 << rootByLink
                                                   << QStringList{t1, t2, t3} << QStringList{t2, t3};
            for (const bool move : {false, true}) {
                const char *mode = move ? "move" : "copy";
                QTest::addRow("swap, %s, %s", mode, root) << "swap" << move << 3 << rootByLink
                                                          << QStringList{t1, t2} << QStringList{t1, t2};
                QTest::addRow("library duplicate, %s, %s", mode, root)
                    << "library duplicate" << move << 3 << rootByLink << QStringList{flac, other}
                    << QStringList{flac};
            }
        }
        // The library's file, loaded through a link to the root, loses to a new one.
        QTest::newRow("planned duplicate by link, copy")
            << "planned duplicate" << false << 3 << false << QStringList{flac, mp3, other} << QStringList{flac};
        QTest::newRow("planned duplicate by link, move")
            << "planned duplicate" << true << 3 << false << QStringList{flac, other} << QStringList{flac};
        // Without detection, a file at the end of the chain holds its name: the run adds neither.
        QTest::newRow("chain onto a file that stays, move")
            << "held chain" << true << 3 << false << QStringList{t1, t2, t3} << QStringList();

        for (const char *setup :
             {"chain", "swap", "library duplicate", "planned duplicate", "replaced", "held chain"}) {
            for (const bool move : {false, true}) {
                for (int strategy = 0; strategy <= 3; ++strategy) {
                    QTest::addRow("%s, %s, strategy %d", setup, move ? "move" : "copy", strategy)
                        << setup << move << strategy << false << QStringList() << QStringList();
                }
            }
        }
    }

    void libraryFilesByModeAndLink()
    {
        QFETCH(QString, setup);
        QFETCH(bool, move);
        QFETCH(int, strategy);
        QFETCH(bool, rootByLink);
        QFETCH(QStringList, audio);
        QFETCH(QStringList, changed);
        QObject owner;
        QString losing;
        const QList<AudioFile *> files = libraryFiles(setup, rootByLink, &losing, &owner);
        QVERIFY(!files.isEmpty() && !files.contains(nullptr));
        FsMusicLibrary *library = plainLibrary(rootByLink ? _link : _root, strategy, &owner);
        if (setup == "held chain")
            library->setDuplicateDetectionStrategy(0);
        const QStringList before = filesBelow(_dir->path());

        AddToLibraryCreatePreviewThread thread(library, constFiles(files), move);
        runToEnd(thread);
        QVERIFY(thread.progressObject()->isFinished());
        MusicLibraryProcessingData *plan = thread.takeProcessingDataResult(&owner);
        QVERIFY(plan);
        QCOMPARE(plan->duplicateGroups().isEmpty(), losing.isEmpty());
        if (!losing.isEmpty())
            QVERIFY(plan->isDuplicateAudioFilePath(losing));
        AddToLibraryPreviewData preview = thread.takePreviewDataResult();
        preview.audioFilePaths.sort();
        preview.changedPaths.sort();
        if (!audio.isEmpty()) {
            QCOMPARE(preview.audioFilePaths, audio);
            QCOMPARE(preview.changedPaths, changed);
        }
        QCOMPARE(filesBelow(_dir->path()), before);

        QHash<QString, QByteArray> contents;
        for (const QString &path : filesBelow(_root))
            contents.insert(path, readFile(_root + "/" + path));
        MusicLibrary::AddFileOptions options;
        options.move = move;
        BufferedLogger logger;
        AddToLibraryWorkerThread run(library, plan, options, files.size());
        runToEnd(run);
        QVERIFY(run.progressObject()->isFinished());
        QStringList after;
        QStringList written;
        for (const QString &path : filesBelow(_root)) {
            if (path.startsWith("Duplicates/"))
                continue;
            after.append(path);
            if (readFile(_root + "/" + path) != contents.value(path))
                written.append(path);
        }
        QCOMPARE(preview.audioFilePaths, after);
        QCOMPARE(preview.changedPaths, written);
    }

    void withoutLibraryOrCancelled()
    {
        QObject owner;
        AudioFile *flac = libraryFixture("library/track.flac", _source + "/track.flac", &owner);
        QVERIFY(flac);
        AddToLibraryCreatePreviewThread noLibrary(nullptr, {flac}, false);
        runToEnd(noLibrary);
        QVERIFY(noLibrary.progressObject()->isFinished());
        QCOMPARE(noLibrary.takeProcessingDataResult(&owner), nullptr);
        QVERIFY(noLibrary.takePreviewDataResult().isEmpty());

        AddToLibraryCreatePreviewThread cancelled(plainLibrary(_root, 1, &owner), {flac}, false);
        cancelled.progressObject()->cancel();
        runToEnd(cancelled);
        QVERIFY(!cancelled.progressObject()->isFinished());
        QCOMPARE(cancelled.takeProcessingDataResult(&owner), nullptr);
        QVERIFY(cancelled.takePreviewDataResult().isEmpty());
    }

    void summary_data()
    {
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("relatedFailed"); // related files that could not follow
        QTest::addColumn<int>("type");
        QTest::addColumn<unsigned int>("id");
        QTest::addColumn<QVariantList>("arguments");
        QTest::newRow("all") << 5 << 5 << 0 << int(MessageType::Info) << 0x3f4154e4_msg << QVariantList{5};
        QTest::newRow("some") << 2 << 5 << 0 << int(MessageType::Warning) << 0x344bf8e1_msg << QVariantList{2, 5};
        QTest::newRow("none") << 0 << 5 << 0 << int(MessageType::Error) << 0x5ea35058_msg << QVariantList{5};
        QTest::newRow("empty") << 0 << 0 << 0 << int(MessageType::Info) << 0x3f4154e4_msg << QVariantList{0};
        // One file has texts of its own; so has one added of several, whose German verb is singular.
        QTest::newRow("the only one") << 1 << 1 << 0 << int(MessageType::Info) << 0xc82030c3_msg << QVariantList{1};
        QTest::newRow("one of five") << 1 << 5 << 0 << int(MessageType::Warning) << 0x20737def_msg << QVariantList{1, 5};
        QTest::newRow("none of one") << 0 << 1 << 0 << int(MessageType::Error) << 0x15e3a141_msg << QVariantList{1};
        // Every audio file arrived, but related files could not follow: no success.
        QTest::newRow("all, one related file failed") << 5 << 5 << 1 << int(MessageType::Warning) << 0xbdc87127_msg << QVariantList{1};
        QTest::newRow("all, two related files failed") << 6 << 6 << 2 << int(MessageType::Warning) << 0x0e4d18b0_msg << QVariantList{2};
        QTest::newRow("some, and related files failed") << 2 << 5 << 3 << int(MessageType::Warning) << 0x344bf8e1_msg << QVariantList{2, 5};
    }

    void summary()
    {
        QFETCH(int, added);
        QFETCH(int, selected);
        QFETCH(int, relatedFailed);
        QFETCH(int, type);
        QFETCH(unsigned int, id);
        QFETCH(QVariantList, arguments);
        BufferedLogger logger;
        AddToLibraryWorkerThread::logSummary(added, selected, relatedFailed);
        const LogEvent event = logger.lastEvent();
        QCOMPARE(event.id(), id);
        QCOMPARE(int(event.type()), type);
        QCOMPARE(event.arguments(), arguments);
    }

    // A file the duplicate rules leave where it is counts as not added.
    void runLeavesAFileInPlace_data()
    {
        QTest::addColumn<int>("strategy");
        QTest::addColumn<int>("added");
        QTest::addColumn<unsigned int>("summary");
        QTest::newRow("leave in place") << 0 << 1 << 0x20737def_msg;
        QTest::newRow("duplicate folder") << 1 << 2 << 0x3f4154e4_msg;
    }

    void runLeavesAFileInPlace()
    {
        QFETCH(int, strategy);
        QFETCH(int, added);
        QFETCH(unsigned int, summary);
        QObject owner;
        QVERIFY(libraryFixture("library/track.mp3", _root + "/Artists/Artist A/Artist A - Song.mp3", &owner));
        AudioFile *flac = libraryFixture("library/track.flac", _source + "/track.flac", &owner);
        AudioFile *single = libraryTrack("mpeg/cbr128.mp3", _source + "/single.mp3",
                                         {"", "", "Artist B", "Other", 0, "", false}, &owner);
        QVERIFY(flac && single);
        FsMusicLibrary *library = plainLibrary(_root, strategy, &owner);
        auto *plan = new MusicLibraryProcessingData({flac, single}, &owner);
        plan->createProcessingData(library, nullptr);
        MusicLibrary::AddFileOptions options;
        options.move = true;
        BufferedLogger logger;
        AddToLibraryWorkerThread thread(library, plan, options, 2);
        runToEnd(thread);
        QVERIFY(thread.progressObject()->isFinished());
        QCOMPARE(thread.addedAudioFiles().size(), added);
        QVERIFY(thread.addedAudioFiles().contains(single));
        QCOMPARE(thread.addedAudioFiles().contains(flac), strategy != 0);
        QCOMPARE(QFile::exists(_source + "/track.flac"), strategy == 0);
        QCOMPARE(logger.lastEvent().id(), summary);
    }

    void runWithoutPlan()
    {
        QObject owner;
        BufferedLogger logger;
        AddToLibraryWorkerThread thread(plainLibrary(_root, 1, &owner), nullptr, {}, 3);
        runToEnd(thread);
        QVERIFY(thread.progressObject()->isFinished());
        QVERIFY(thread.addedAudioFiles().isEmpty());
        QCOMPARE(logger.lastEvent().id(), 0u);
    }
};

} // namespace AddToLibraryPreviewTests

QUAVERO_TEST_GUILESS_MAIN(AddToLibraryPreviewTests::TestAddToLibraryPreview)
#include "tst_addtolibrarypreview.moc"
