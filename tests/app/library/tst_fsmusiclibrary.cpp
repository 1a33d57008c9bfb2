// Carrying out add runs on a folder library, in a worker thread as the wizard runs them: placing,
// retagging (checked with mutagen, audio checked with ffmpeg), duplicates by strategy, taken
// destinations, failures that must leave the library as it was, cancel, related files, clean-up
// of source folders, and removing files.
#include "support/Fixtures.h"
#include "support/LibraryFiles.h"
#include "support/Oracle.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include "app/library/DuplicateGroup.h"
#include "app/library/DuplicateResolutionStrategy.h"
#include "app/library/FsMusicLibrary.h"
#include "app/library/MusicLibraryProcessingData.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/CombinedProgressObject.h"
#include "coreutil/FileStream.h"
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
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

namespace FsMusicLibraryTests {

using namespace TestSupport;

namespace {

// Plans and runs an add in its own thread, as the add-to-library wizard does.
class AddRun : public ProgressThread
{
public:
    AddRun(MusicLibrary *library, MusicLibraryProcessingData *plan, const MusicLibrary::AddFileOptions &options)
        : _library(library), _plan(plan), _options(options)
    {
    }

    void run() override { result = _library->addFiles(_plan, _options, progressObject(), &leftInPlace, &stranded); }

    QList<const AudioFile *> result;
    QList<const AudioFile *> leftInPlace;
    QHash<const AudioFile *, QString> stranded;

private:
    MusicLibrary *_library;
    MusicLibraryProcessingData *_plan;
    MusicLibrary::AddFileOptions _options;
};

MusicLibrary::AddFileOptions addOptions(bool move, bool related = false, bool removeFolders = false)
{
    MusicLibrary::AddFileOptions options;
    options.move = move;
    options.includeRelatedFiles = related;
    options.removeEmptySourceFolders = removeFolders;
    return options;
}

// The first value of a field as mutagen reads the file.
QString mutagenValue(const QString &path, const QString &key)
{
    return Oracle::mutagen(path).value("file").toObject().value("tags").toObject().value(key).toArray().first().toString();
}

// Runs a step in the logging thread when a message of the id comes the n-th time: the test acts at
// a known point of the run.
class ActingLogger : public BufferedLogger
{
public:
    ActingLogger(quint32 id, int n, std::function<void()> step) : _id(id), _left(n), _step(std::move(step)) {}

    void log(const LogEvent *event) override
    {
        BufferedLogger::log(event);
        if (event->id() == _id && --_left == 0)
            _step();
    }

private:
    quint32 _id;
    int _left;
    std::function<void()> _step;
};

// Rows for both values of a flag, each by copy and by move, under each duplicate strategy 0 to 3.
void addFlagModeAndStrategyRows(const char *flag, const char *whenFalse, const char *whenTrue)
{
    QTest::addColumn<bool>(flag);
    QTest::addColumn<bool>("move");
    QTest::addColumn<int>("strategy");
    for (const bool value : {false, true}) {
        for (const bool move : {false, true}) {
            for (int strategy = 0; strategy <= 3; ++strategy)
                QTest::addRow("%s, %s, %d", value ? whenTrue : whenFalse, move ? "move" : "copy", strategy)
                    << value << move << strategy;
        }
    }
}

int countOf(const BufferedLogger &logger, quint32 id)
{
    int count = 0;
    for (const LogEvent &event : logger.events())
        count += event.id() == id;
    return count;
}

} // namespace

class TestFsMusicLibrary : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir *_dir = nullptr;
    QString _source;
    QString _root;

    // Plans the files for the library and runs the add; the plan stays with the owner.
    QList<const AudioFile *> add(MusicLibrary *library, const QList<AudioFile *> &files,
                                 const MusicLibrary::AddFileOptions &options, QObject *owner,
                                 MusicLibraryProcessingData **planOut = nullptr,
                                 QList<const AudioFile *> *leftInPlace = nullptr)
    {
        auto *plan = new MusicLibraryProcessingData(constFiles(files), owner);
        plan->createProcessingData(library, nullptr);
        if (planOut)
            *planOut = plan;
        AddRun run(library, plan, options);
        run.start();
        run.wait();
        if (leftInPlace)
            *leftInPlace = run.leftInPlace;
        return run.result;
    }

    // The track in the library as the smaller MP3 at the path, and the larger FLAC of it to add
    // at the other path; null when a fixture cannot be copied.
    AudioFile *flacOverTheLibrarysMp3(const QString &inLibrary, const QString &flac, QObject *owner)
    {
        if (!libraryFixture("library/track.mp3", inLibrary, owner))
            return nullptr;
        return libraryFixture("library/track.flac", flac, owner);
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
    }

    void cleanup()
    {
        // Nothing ever lands beside the source and the library folders.
        QCOMPARE(QDir(_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"library", "source"}));
        delete _dir;
        _dir = nullptr;
    }

    void albumsCompilationAndSingle()
    {
        QObject owner;
        QList<AudioFile *> files;
        for (int i = 1; i <= 4; ++i) {
            files << libraryTrack("mpeg/cbr128.mp3", _source + QStringLiteral("/one/%1.mp3").arg(i),
                                  {"First", "Band One", "Band One", QStringLiteral("Song %1").arg(i), i, "2001", false},
                                  &owner);
            files << libraryTrack("flac/plain.flac", _source + QStringLiteral("/two/%1.flac").arg(i),
                                  {"Second", "Band Two", "Band Two", QStringLiteral("Tune %1").arg(i), i, "2002", false},
                                  &owner);
            files << libraryTrack("mpeg/cbr128.mp3", _source + QStringLiteral("/mix/%1.mp3").arg(i),
                                  {"Mix", "", QStringLiteral("Artist %1").arg(i), "Hit", i, "", true}, &owner);
        }
        files << libraryTrack("mpeg/cbr128.mp3", _source + "/single.mp3", {"", "", "Loner", "Alone", 0, "", false},
                              &owner);
        QVERIFY(!files.contains(nullptr));
        const QString sourceMd5 = Oracle::audioMd5(Fixtures::path("mpeg/cbr128.mp3"));
        QVERIFY2(!sourceMd5.isEmpty(), qPrintable(Oracle::lastError()));
        const QStringList sources = filesBelow(_source);
        FsMusicLibrary *library = plainLibrary(_root, 2, &owner);

        const QList<const AudioFile *> added = add(library, files, addOptions(false), &owner);
        QCOMPARE(added.size(), files.size());
        QStringList expected;
        for (int i = 1; i <= 4; ++i) {
            expected << QStringLiteral("Artists/Band One/First/%1 Song %1.mp3").arg(i)
                     << QStringLiteral("Artists/Band Two/Second/%1 Tune %1.flac").arg(i)
                     << QStringLiteral("Compilations/Mix/%1 Artist %1 - Hit.mp3").arg(i);
        }
        expected << "Artists/Loner/Loner - Alone.mp3";
        expected.sort();
        QCOMPARE(filesBelow(_root), expected);
        // Copies leave the sources as they were.
        QCOMPARE(filesBelow(_source), sources);

        const QString placed = _root + "/Artists/Band One/First/3 Song 3.mp3";
        QCOMPARE(mutagenValue(placed, "TIT2"), QStringLiteral("Song 3"));
        QCOMPARE(mutagenValue(placed, "TALB"), QStringLiteral("First"));
        QCOMPARE(mutagenValue(placed, "TPE2"), QStringLiteral("Band One"));
        QCOMPARE(Oracle::audioMd5(placed), sourceMd5);
        const QString flac = _root + "/Artists/Band Two/Second/2 Tune 2.flac";
        QCOMPARE(mutagenValue(flac, "TITLE"), QStringLiteral("Tune 2"));
        QCOMPARE(Oracle::audioMd5(flac), Oracle::audioMd5(Fixtures::path("flac/plain.flac")));
        QCOMPARE(mutagenValue(_root + "/Compilations/Mix/4 Artist 4 - Hit.mp3", "TPE1"), QStringLiteral("Artist 4"));

        // A second run over the placed files finds each where it belongs.
        QList<AudioFile *> placedFiles;
        for (const QString &path : expected)
            placedFiles << loadedFile(_root + '/' + path, &owner);
        QVERIFY(!placedFiles.contains(nullptr));
        MusicLibraryProcessingData *plan = nullptr;
        BufferedLogger logger;
        const QList<const AudioFile *> again = add(library, placedFiles, addOptions(true, true, true), &owner, &plan);
        for (const AudioFile *file : qAsConst(placedFiles))
            QCOMPARE(plan->newAudioFilePaths().value(file), file->stream()->name());
        QVERIFY(plan->duplicateGroups().isEmpty());
        QCOMPARE(again.size(), placedFiles.size());
        QCOMPARE(filesBelow(_root), expected);
        QCOMPARE(countOf(logger, 0xbeb0e8c6_msg), 0);
        QCOMPARE(logger.lastError().id(), 0u);
    }

    void templateLibrary()
    {
        QObject owner;
        QList<AudioFile *> files;
        for (int i = 1; i <= 4; ++i) {
            files << libraryTrack("mpeg/cbr128.mp3", _source + QStringLiteral("/one/%1.mp3").arg(i),
                                  {"First", "Band One", "Band One", QStringLiteral("Song %1").arg(i), i, "2001", false},
                                  &owner);
            files << libraryTrack("mpeg/cbr128.mp3", _source + QStringLiteral("/two/%1.mp3").arg(i),
                                  {"Second", "", "Band Two", QStringLiteral("Tune %1").arg(i), i, "", false}, &owner);
            files << libraryTrack("mpeg/cbr128.mp3", _source + QStringLiteral("/mix/%1.mp3").arg(i),
                                  {"Mix", "", QStringLiteral("Artist %1").arg(i), "Hit", i, "", true}, &owner);
        }
        files << libraryTrack("mpeg/cbr128.mp3", _source + "/single.mp3", {"", "", "Loner", "Alone", 0, "", false},
                              &owner);
        for (int i = 1; i <= 4; ++i)
            files << libraryFixture("library/dotdot.mp3", _source + QStringLiteral("/dots/%1.mp3").arg(i), &owner);
        QVERIFY(!files.contains(nullptr));
        auto *library = new FsMusicLibrary(&owner);
        library->restoreDefaultSettings();
        library->setRootPath(_root);
        const QList<const AudioFile *> added = add(library, files, addOptions(false), &owner);
        QCOMPARE(added.size(), files.size());
        QStringList expected;
        for (int i = 1; i <= 4; ++i) {
            expected << QStringLiteral("Artists/Band One/2001 - First/0%1 - Band One - First - Song %1.mp3").arg(i)
                     << QStringLiteral("Artists/Band Two/Second/0%1 - Band Two - Second - Tune %1.mp3").arg(i)
                     << QStringLiteral("Compilations/Mix/0%1 - Mix - Artist %1 - Hit.mp3").arg(i);
        }
        expected << "Artists/Loner/Loner - Alone.mp3";
        // The four copies of the ".." track are one duplicate set: one stays, inside the root, and
        // three go aside under their own names.
        expected << "Artists/01 - .. - .. - Escape.mp3";
        expected.sort();
        QStringList placed = filesBelow(_root);
        const QStringList aside = placed.filter(QRegularExpression("^Duplicates/[1-4]\\.mp3$"));
        QCOMPARE(aside.size(), 3);
        for (const QString &file : aside)
            placed.removeOne(file);
        QCOMPARE(placed, expected);
        QCOMPARE(mutagenValue(_root + "/" + expected.first(), "TPE2"), QStringLiteral(".."));
        QCOMPARE(mutagenValue(_root + "/" + expected.at(1), "TIT2"), QStringLiteral("Song 1"));
        QCOMPARE(Oracle::audioMd5(_root + "/" + expected.at(1)), Oracle::audioMd5(Fixtures::path("mpeg/cbr128.mp3")));

        // Read back from the library, every file plans to where it is, and a move run changes nothing.
        // (The lone ".." track left would be a single track now, planned by another pattern.)
        const QStringList before = filesBelow(_root);
        QList<AudioFile *> placedFiles;
        for (const QString &path : qAsConst(expected)) {
            if (!path.contains(".."))
                placedFiles << loadedFile(_root + '/' + path, &owner);
        }
        QVERIFY(!placedFiles.contains(nullptr));
        MusicLibraryProcessingData *plan = nullptr;
        QCOMPARE(add(library, placedFiles, addOptions(true, true, true), &owner, &plan).size(), placedFiles.size());
        for (const AudioFile *file : qAsConst(placedFiles))
            QCOMPARE(plan->newAudioFilePaths().value(file), file->stream()->name());
        QVERIFY(plan->duplicateGroups().isEmpty());
        QCOMPARE(filesBelow(_root), before);
    }

    void duplicatesByStrategy_data()
    {
        QTest::addColumn<int>("strategy");
        QTest::addColumn<bool>("move");
        QTest::addColumn<bool>("inLibrary");
        QTest::addColumn<QStringList>("libraryFiles");
        QTest::addColumn<bool>("mp3LeftInSource");
        // The file that the run reports as handled but left where it was: "mp3", "flac" or none.
        QTest::addColumn<QString>("stays");

        const QString flac = "Artists/Artist A/Artist A - Song.flac";
        const QString mp3 = "Artists/Artist A/Artist A - Song.mp3";
        for (const bool move : {false, true}) {
            const char *mode = move ? "move" : "copy";
            QTest::addRow("planned, 1, %s", mode) << 1 << move << false << QStringList{flac, "Duplicates/track.mp3"}
                                                 << !move << QString();
            QTest::addRow("planned, 2, %s", mode) << 2 << move << false << QStringList{flac, "Duplicates/" + mp3}
                                                 << !move << QString();
            QTest::addRow("planned, 3, %s", mode) << 3 << move << false << QStringList{flac} << !move
                                                 << (move ? QString() : QStringLiteral("mp3"));
            QTest::addRow("library, 1, %s", mode) << 1 << move << true
                                                 << QStringList{flac, "Duplicates/Artist A - Song.mp3"} << false
                                                 << QString();
            QTest::addRow("library, 2, %s", mode) << 2 << move << true << QStringList{flac, "Duplicates/" + mp3}
                                                 << false << QString();
            QTest::addRow("library, 3, %s", mode) << 3 << move << true << QStringList{flac} << false << QString();
            QTest::addRow("library, 0, %s", mode) << 0 << move << true << QStringList{mp3} << false
                                                 << QStringLiteral("flac");
            QTest::addRow("planned, 0, %s", mode) << 0 << move << false << QStringList{flac} << true
                                                 << QStringLiteral("mp3");
        }
    }

    void duplicatesByStrategy()
    {
        QFETCH(int, strategy);
        QFETCH(bool, move);
        QFETCH(bool, inLibrary);
        QFETCH(QStringList, libraryFiles);
        QFETCH(bool, mp3LeftInSource);
        QFETCH(QString, stays);

        QObject owner;
        const QString mp3Path = inLibrary ? _root + "/Artists/Artist A/Artist A - Song.mp3" : _source + "/track.mp3";
        AudioFile *mp3 = libraryFixture("library/track.mp3", mp3Path, &owner);
        AudioFile *flac = libraryFixture("library/track.flac", _source + "/track.flac", &owner);
        QVERIFY(mp3 && flac);
        FsMusicLibrary *library = plainLibrary(_root, strategy, &owner);
        QList<AudioFile *> files{flac};
        if (!inLibrary)
            files << mp3;
        BufferedLogger logger;
        QList<const AudioFile *> leftInPlace;
        const QList<const AudioFile *> added = add(library, files, addOptions(move), &owner, nullptr, &leftInPlace);
        QCOMPARE(added.size(), files.size());
        QList<const AudioFile *> expectedLeft;
        if (!stays.isEmpty())
            expectedLeft.append(stays == "mp3" ? mp3 : flac);
        QCOMPARE(leftInPlace, expectedLeft);
        libraryFiles.sort();
        QCOMPARE(filesBelow(_root), libraryFiles);
        QCOMPARE(QFile::exists(_source + "/track.mp3"), mp3LeftInSource);
        const bool flacPlaced = libraryFiles.first().endsWith(".flac");
        QCOMPARE(QFile::exists(_source + "/track.flac"), !move || !flacPlaced);
        if (strategy == 2) {
            // Organised: tagged like the file it lost against would have been.
            QCOMPARE(mutagenValue(_root + "/Duplicates/Artists/Artist A/Artist A - Song.mp3", "TIT2"),
                     QStringLiteral("Song"));
        }
        QCOMPARE(logger.lastError().id(), 0u);
    }

    // The library's file is smaller and has the very name the new file gets; the root may lie
    // behind a symbolic link, and the file found there is put aside by its own path all the same.
    void libraryDuplicateAtTheDestinationItself_data()
    {
        QTest::addColumn<int>("strategy");
        QTest::addColumn<bool>("rootByLink");
        QTest::addColumn<QString>("aside");
        for (const bool rootByLink : {false, true}) {
            const char *root = rootByLink ? "root by a link" : "root";
            QTest::addRow("1, %s", root) << 1 << rootByLink << "Duplicates/Artist A - Song.mp3";
            QTest::addRow("2, %s", root) << 2 << rootByLink << "Duplicates/Artists/Artist A/Artist A - Song.mp3";
        }
    }

    void libraryDuplicateAtTheDestinationItself()
    {
        QFETCH(int, strategy);
        QFETCH(bool, rootByLink);
        QFETCH(QString, aside);
        QObject owner;
        const QString link = _source + "/link";
        QVERIFY(QFile::link(_root, link));
        const QString target = _root + "/Artists/Artist A/Artist A - Song.mp3";
        QVERIFY(libraryFixture("library/track.mp3", target, &owner));
        AudioFile *longer = libraryTrack("mpeg/noxing-12s.mp3", _source + "/long.mp3",
                                         {"", "", "Artist A", "Song", 0, "", false}, &owner);
        QVERIFY(longer);
        FsMusicLibrary *library = plainLibrary(rootByLink ? link : _root, strategy, &owner);
        BufferedLogger logger;
        const QList<const AudioFile *> added = add(library, {longer}, addOptions(true), &owner);
        QCOMPARE(added.size(), 1);
        QCOMPARE(logger.lastErrorOrWarning().id(), 0u);
        QStringList expected{"Artists/Artist A/Artist A - Song.mp3", aside};
        expected.sort();
        QCOMPARE(filesBelow(_root), expected);
        QCOMPARE(Oracle::audioMd5(target), Oracle::audioMd5(Fixtures::path("mpeg/noxing-12s.mp3")));
        QCOMPARE(readFile(_root + "/" + aside), readFile(Fixtures::path("library/track.mp3")));
        QVERIFY(QFile::remove(link));
    }

    void takenDestination()
    {
        QObject owner;
        const QString target = _root + "/Artists/Artist A/Artist A - Song.mp3";
        writeFile(target, "someone else's file");
        AudioFile *mp3 = libraryFixture("library/track.mp3", _source + "/track.mp3", &owner);
        QVERIFY(mp3);
        FsMusicLibrary *library = plainLibrary(_root, 2, &owner);
        library->setDuplicateDetectionStrategy(0);
        BufferedLogger logger;
        const QList<const AudioFile *> added = add(library, {mp3}, addOptions(true), &owner);
        // Not added, so not reported as added.
        QVERIFY(added.isEmpty());
        QCOMPARE(logger.lastErrorOrWarning().id(), 0xbeb0e8c6_msg);
        QCOMPARE(logger.lastError().id(), 0u);
        QCOMPARE(readFile(target), QByteArray("someone else's file"));
        QCOMPARE(readFile(_source + "/track.mp3"), readFile(Fixtures::path("library/track.mp3")));
        QCOMPARE(filesBelow(_root), QStringList{"Artists/Artist A/Artist A - Song.mp3"});
    }

    void countedNamesInTheDuplicateFolder()
    {
        QObject owner;
        writeFile(_root + "/Duplicates/track.mp3", "1");
        writeFile(_root + "/Duplicates/track (2).mp3", "2");
        AudioFile *mp3 = libraryFixture("library/track.mp3", _source + "/track.mp3", &owner);
        AudioFile *flac = libraryFixture("library/track.flac", _source + "/track.flac", &owner);
        QVERIFY(mp3 && flac);
        FsMusicLibrary *library = plainLibrary(_root, 1, &owner);
        QCOMPARE(add(library, {mp3, flac}, addOptions(false), &owner).size(), 2);
        QCOMPARE(readFile(_root + "/Duplicates/track (3).mp3"), readFile(Fixtures::path("library/track.mp3")));
        QCOMPARE(readFile(_root + "/Duplicates/track (2).mp3"), QByteArray("2"));
    }

    void failureLeavesTheLibraryAlone_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<bool>("cutShort");
        QTest::newRow("copy, source deleted") << false << false;
        QTest::newRow("move, source deleted") << true << false;
        QTest::newRow("copy, source cut short") << false << true;
        QTest::newRow("move, source cut short") << true << true;
    }

    void failureLeavesTheLibraryAlone()
    {
        QFETCH(bool, move);
        QFETCH(bool, cutShort);
        QObject owner;
        const QString inLibrary = _root + "/Artists/Artist A/Artist A - Song.mp3";
        AudioFile *flac = flacOverTheLibrarysMp3(inLibrary, _source + "/track.flac", &owner);
        QVERIFY(flac);
        for (const int strategy : {1, 2, 3}) {
            FsMusicLibrary *library = plainLibrary(_root, strategy, &owner);
            auto *plan = new MusicLibraryProcessingData({flac}, &owner);
            plan->createProcessingData(library, nullptr);
            QVERIFY(plan->isDuplicateAudioFilePath(inLibrary));
            // The source changes after the plan was made.
            QByteArray cut;
            if (cutShort) {
                cut = readFile(_source + "/track.flac").left(60);
                writeFile(_source + "/track.flac", cut);
            } else {
                QVERIFY(QFile::remove(_source + "/track.flac"));
            }
            BufferedLogger logger;
            AddRun run(library, plan, addOptions(move));
            run.start();
            run.wait();
            QVERIFY(run.result.isEmpty());
            QVERIFY(run.stranded.isEmpty());
            QCOMPARE(logger.lastError().id(), 0x916fcebf_msg);
            QCOMPARE(logger.lastError().arguments().value(1).toString(),
                     QDir::toNativeSeparators(QFileInfo(plan->newAudioFilePaths().value(flac)).path()));
            QCOMPARE(filesBelow(_root), (QStringList{"Artists/Artist A/Artist A - Song.mp3"}));
            QCOMPARE(readFile(inLibrary), readFile(Fixtures::path("library/track.mp3")));
            if (cutShort)
                QCOMPARE(readFile(_source + "/track.flac"), cut);
            QFile::remove(_source + "/track.flac");
            QVERIFY(QFile::copy(Fixtures::path("library/track.flac"), _source + "/track.flac"));
        }
    }

    // A planned duplicate put into the duplicate folder whose retagging then fails (the file was
    // cut short after the plan): it is taken back, so it is where the table says it is; a copy goes.
    void duplicateTakenBackWhenItsRetaggingFails_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("move") << true;
    }

    void duplicateTakenBackWhenItsRetaggingFails()
    {
        QFETCH(bool, move);
        QObject owner;
        AudioFile *first = libraryFixture("library/track.flac", _source + "/a/track.flac", &owner);
        AudioFile *second = libraryFixture("library/track.flac", _source + "/b/track.flac", &owner);
        QVERIFY(first && second);
        FsMusicLibrary *library = plainLibrary(_root, 2, &owner);
        auto *plan = new MusicLibraryProcessingData({first, second}, &owner);
        plan->createProcessingData(library, nullptr);
        QCOMPARE(plan->duplicateGroups().size(), 1);
        QCOMPARE(plan->duplicateGroups().first()->fileSets().size(), 1);
        const AudioFile *kept = plan->duplicateGroups().first()->fileSets().first().keptFile;
        QVERIFY(kept == first || kept == second);
        const QString duplicate = (kept == first ? second : first)->stream()->name();
        const QByteArray cut = readFile(duplicate).left(60);
        writeFile(duplicate, cut);
        BufferedLogger logger;
        AddRun run(library, plan, addOptions(move));
        run.start();
        run.wait();
        QCOMPARE(run.result.size(), 1);
        QCOMPARE(logger.lastError().id(), 0x916fcebf_msg);
        QCOMPARE(readFile(duplicate), cut);
        QCOMPARE(filesBelow(_root).filter(QStringLiteral("Duplicates")), QStringList());
    }

    // A moved file whose add fails after it left its folder, and whose way back is taken meanwhile
    // (here: two library tracks swap names, and the retagging of the one the run took up first
    // fails, its file cut short after the plan, when the other already has its old name): it
    // stays whole at the library's temporary name, and the log and the run's result say where.
    void strandedFileIsNamedInTheLog()
    {
        QObject owner;
        const QString folder = _root + "/Artists/Band/";
        AudioFile *a = libraryTrack("library/track.flac", folder + "Band - T1.flac",
                                    {"", "", "Band", "T2", 0, "", false}, &owner);
        AudioFile *b = libraryTrack("library/track.flac", folder + "Band - T2.flac",
                                    {"", "", "Band", "T1", 0, "", false}, &owner);
        QVERIFY(a && b);
        FsMusicLibrary *library = plainLibrary(_root, int(DuplicateResolutionStrategy::Delete), &owner);
        auto *plan = new MusicLibraryProcessingData({a, b}, &owner);
        plan->createProcessingData(library, nullptr);
        QVERIFY(plan->duplicateGroups().isEmpty());
        const AudioFile *first = plan->newAudioFilePaths().firstKey();
        const AudioFile *second = first == a ? b : a;
        const QString source = first->stream()->name();
        const QByteArray cut = readFile(source).left(60);
        writeFile(source, cut);
        BufferedLogger logger;
        AddRun run(library, plan, addOptions(true));
        run.start();
        run.wait();
        QCOMPARE(run.result, QList<const AudioFile *>{second});
        QCOMPARE(logger.lastError().id(), 0x916fcebf_msg);
        // The other track has the old name, with its own title.
        QCOMPARE(mutagenValue(source, "TITLE"), QString(second == a ? "T2" : "T1"));
        QCOMPARE(Oracle::audioMd5(source), Oracle::audioMd5(Fixtures::path("library/track.flac")));
        QStringList placed = filesBelow(_root);
        QCOMPARE(placed.size(), 2);
        placed.removeOne(QFileInfo(source).filePath().mid(_root.size() + 1));
        QCOMPARE(placed.size(), 1);
        const QString stranded = QDir::toNativeSeparators(_root + "/" + placed.first());
        QVERIFY2(QFileInfo(stranded).fileName().startsWith(QLatin1Char('.')), qPrintable(stranded));
        QCOMPARE(readFile(stranded), cut);
        QCOMPARE(countOf(logger, 0x3f795503_msg), 1);
        for (const LogEvent &event : logger.events()) {
            if (event.id() == 0x3f795503_msg)
                QCOMPARE(event.arguments(), (QList<QVariant>{QDir::toNativeSeparators(source), stranded}));
        }
        QCOMPARE(run.stranded.keys(), QList<const AudioFile *>{first});
        QCOMPARE(QDir::toNativeSeparators(run.stranded.value(first)), stranded);
    }

    void plannedDuplicateStaysWhenItsKeptFileFails()
    {
        QObject owner;
        AudioFile *mp3 = libraryFixture("library/track.mp3", _source + "/track.mp3", &owner);
        AudioFile *flac = libraryFixture("library/track.flac", _source + "/track.flac", &owner);
        QVERIFY(mp3 && flac);
        FsMusicLibrary *library = plainLibrary(_root, 3, &owner);
        auto *plan = new MusicLibraryProcessingData({mp3, flac}, &owner);
        plan->createProcessingData(library, nullptr);
        QVERIFY(plan->isDuplicateAudioFile(mp3));
        QVERIFY(QFile::remove(_source + "/track.flac"));
        AddRun run(library, plan, addOptions(true));
        run.start();
        run.wait();
        QCOMPARE(run.result, QList<const AudioFile *>{mp3});
        QCOMPARE(run.leftInPlace, QList<const AudioFile *>{mp3});
        QCOMPARE(readFile(_source + "/track.mp3"), readFile(Fixtures::path("library/track.mp3")));
        QCOMPARE(filesBelow(_root), QStringList());
    }

    // Library tracks renamed onto each other's names, in a chain (T1 becomes T2, T2 becomes T3) or
    // a swap: a file that the run takes away from its name is no duplicate of the file that gets
    // the name, whatever the strategy, and every track's audio ends at the name its tags give.
    void crossingNames_data()
    {
        addFlagModeAndStrategyRows("swap", "chain", "swap");
    }

    void crossingNames()
    {
        QFETCH(bool, swap);
        QFETCH(bool, move);
        QFETCH(int, strategy);
        QObject owner;
        const QString shortAudio = "mpeg/cbr128.mp3";
        const QString longAudio = "mpeg/noxing-12s.mp3";
        const QString longMd5 = Oracle::audioMd5(Fixtures::path(longAudio));
        const QString shortMd5 = Oracle::audioMd5(Fixtures::path(shortAudio));
        QVERIFY2(!longMd5.isEmpty() && !shortMd5.isEmpty() && longMd5 != shortMd5, qPrintable(Oracle::lastError()));
        const QString bTitle = swap ? "T1" : "T3";
        // Two bands, each with the larger file at T1 and the smaller at T2. The run takes the
        // files up in the order of their addresses: one band's T1 comes first, the other's T2.
        QList<const AudioFile *> files;
        for (const QString &band : {QStringLiteral("Band"), QStringLiteral("Crew")}) {
            const QString folder = _root + "/Artists/" + band + "/" + band;
            QList<AudioFile *> as;
            QList<AudioFile *> bs;
            const AudioFile *a = nullptr;
            const AudioFile *b = nullptr;
            for (int round = 0; round < 8 && !a; ++round) {
                as << libraryTrack(longAudio, folder + " - T1.mp3", {"", "", band, "T2", 0, "", false}, &owner);
                bs << libraryTrack(shortAudio, folder + " - T2.mp3", {"", "", band, bTitle, 0, "", false}, &owner);
                QVERIFY(!as.contains(nullptr) && !bs.contains(nullptr));
                for (const AudioFile *x : qAsConst(as)) {
                    for (const AudioFile *y : qAsConst(bs)) {
                        if (!a && std::less<const AudioFile *>()(x, y) == (band == "Band")) {
                            a = x;
                            b = y;
                        }
                    }
                }
            }
            QVERIFY(a && b);
            files << a << b;
        }
        FsMusicLibrary *library = plainLibrary(_root, strategy, &owner);
        BufferedLogger logger;
        auto *plan = new MusicLibraryProcessingData(files, &owner);
        plan->createProcessingData(library, nullptr);
        QVERIFY(plan->duplicateGroups().isEmpty());
        AddRun run(library, plan, addOptions(move));
        run.start();
        run.wait();
        QCOMPARE(run.result.size(), 4);
        QVERIFY(run.leftInPlace.isEmpty());
        QCOMPARE(logger.lastErrorOrWarning().id(), 0u);

        QStringList expected;
        for (const QString &band : {QStringLiteral("Band"), QStringLiteral("Crew")}) {
            const QString folder = _root + "/Artists/" + band + "/" + band;
            const QString inLibrary = "Artists/" + band + "/" + band;
            expected << inLibrary + " - T2.mp3" << inLibrary + " - " + bTitle + ".mp3";
            QCOMPARE(Oracle::audioMd5(folder + " - T2.mp3"), longMd5);
            QCOMPARE(mutagenValue(folder + " - T2.mp3", "TIT2"), QStringLiteral("T2"));
            QCOMPARE(Oracle::audioMd5(folder + " - " + bTitle + ".mp3"), shortMd5);
            QCOMPARE(mutagenValue(folder + " - " + bTitle + ".mp3", "TIT2"), bTitle);
            // A copy leaves the first track's source where nothing else was planned.
            if (!move && !swap) {
                expected << inLibrary + " - T1.mp3";
                QCOMPARE(readFile(folder + " - T1.mp3"), readFile(Fixtures::path(longAudio)));
            }
        }
        expected.sort();
        QCOMPARE(filesBelow(_root), expected);
    }

    // A library whose root is reached through a symbolic link, or a file loaded through one: the
    // file already in its place is the same file as the one at its planned path, so no duplicate
    // of itself, and it stays; so does the playlist beside it, already where it belongs.
    void fileInPlaceThroughALink_data()
    {
        addFlagModeAndStrategyRows("rootByLink", "file by the link", "root by the link");
    }

    void fileInPlaceThroughALink()
    {
        QFETCH(bool, rootByLink);
        QFETCH(bool, move);
        QFETCH(int, strategy);
        QObject owner;
        const QString link = _source + "/link";
        QVERIFY(QFile::link(_root, link));
        const QString name = "/Artists/Artist A/Artist A - Song.mp3";
        QVERIFY(libraryFixture("library/track.mp3", _root + name, &owner));
        const QString playlist = "/Artists/Artist A/songs.m3u";
        writeFile(_root + playlist, "songs");
        AudioFile *file = loadedFile((rootByLink ? _root : link) + name, &owner);
        QVERIFY(file);
        FsMusicLibrary *library = plainLibrary(rootByLink ? link : _root, strategy, &owner);
        BufferedLogger logger;
        MusicLibraryProcessingData *plan = nullptr;
        QList<const AudioFile *> leftInPlace;
        const QList<const AudioFile *> added = add(library, {file}, addOptions(move, true), &owner, &plan, &leftInPlace);
        QVERIFY(plan->duplicateGroups().isEmpty());
        QCOMPARE(added, QList<const AudioFile *>{file});
        QVERIFY(leftInPlace.isEmpty());
        QCOMPARE(logger.lastErrorOrWarning().id(), 0u);
        // Nothing is copied, nor moved away and back: the file is where it belongs.
        QCOMPARE(countOf(logger, 0x669b9269_msg), 0);
        QCOMPARE(countOf(logger, 0x80057a66_msg), 1);
        QCOMPARE(filesBelow(_root), (QStringList{name.mid(1), playlist.mid(1)}));
        QCOMPARE(Oracle::audioMd5(_root + name), Oracle::audioMd5(Fixtures::path("library/track.mp3")));
        QCOMPARE(readFile(_root + playlist), QByteArray("songs"));
        QVERIFY(QFile::remove(link));
    }

    // The library's duplicate cannot be put aside (the duplicate folder's name is taken by a plain
    // file): the new file, also one already in its place, is not added and is where and as it
    // was, byte for byte.
    void libraryDuplicateThatCannotGoAside_data()
    {
        QTest::addColumn<int>("strategy");
        QTest::addColumn<bool>("move");
        QTest::addColumn<bool>("inPlace");
        for (const int strategy : {1, 2}) {
            for (const bool move : {false, true})
                QTest::addRow("%d, %s", strategy, move ? "move" : "copy") << strategy << move << false;
            QTest::addRow("%d, in place", strategy) << strategy << true << true;
        }
    }

    void libraryDuplicateThatCannotGoAside()
    {
        QFETCH(int, strategy);
        QFETCH(bool, move);
        QFETCH(bool, inPlace);
        QObject owner;
        const QString inLibrary = _root + "/Artists/Artist A/Artist A - Song.mp3";
        const QString flacPath = inPlace ? _root + "/Artists/Artist A/Artist A - Song.flac" : _source + "/track.flac";
        AudioFile *flac = flacOverTheLibrarysMp3(inLibrary, flacPath, &owner);
        QVERIFY(flac);
        writeFile(_root + "/Duplicates", "a plain file");
        // Its tag in memory differs from the file's, so a retag would change the file.
        flac->tag(AudioTagType::All)->setTagValue(TagItemType::Composer, "edited", 0);
        const QByteArray before = readFile(flacPath);
        FsMusicLibrary *library = plainLibrary(_root, strategy, &owner);
        BufferedLogger logger;
        MusicLibraryProcessingData *plan = nullptr;
        const QList<const AudioFile *> added = add(library, {flac}, addOptions(move), &owner, &plan);
        QVERIFY(plan->isDuplicateAudioFilePath(inLibrary));
        QVERIFY(added.isEmpty());
        QCOMPARE(logger.lastError().id(), 0x916fcebf_msg);
        QCOMPARE(readFile(flacPath), before);
        QCOMPARE(readFile(inLibrary), readFile(Fixtures::path("library/track.mp3")));
        QCOMPARE(readFile(_root + "/Duplicates"), QByteArray("a plain file"));
        QStringList expected{"Artists/Artist A/Artist A - Song.mp3", "Duplicates"};
        if (inPlace)
            expected << "Artists/Artist A/Artist A - Song.flac";
        expected.sort();
        QCOMPARE(filesBelow(_root), expected);
    }

    // A library track retitled onto a name where a larger file of it arrives, so that it is a
    // duplicate to delete, while a new track takes its old name: the file kept instead goes first,
    // then the duplicate, and the new track finds its name free.
    void duplicateToDeleteGivesUpItsName()
    {
        QObject owner;
        const QString folder = _root + "/Artists/Artist A/";
        AudioFile *retitled = libraryTrack("library/track.mp3", folder + "Artist A - Song.mp3",
                                           {"", "", "Artist A", "Other", 0, "", false}, &owner);
        AudioFile *first = libraryTrack("mpeg/noxing-12s.mp3", _source + "/1.mp3",
                                        {"", "", "Artist A", "", 0, "", false}, &owner);
        AudioFile *second = libraryTrack("mpeg/noxing-12s.mp3", _source + "/2.mp3",
                                         {"", "", "Artist A", "", 0, "", false}, &owner);
        QVERIFY(retitled && first && second);
        // The run takes the files up in the order of their addresses: the new track comes before
        // the file kept over the retitled one.
        AudioFile *song = std::less<AudioFile *>()(first, second) ? first : second;
        AudioFile *larger = song == first ? second : first;
        song->tag(AudioTagType::All)->setTagValue(TagItemType::Title, "Song", 0);
        larger->tag(AudioTagType::All)->setTagValue(TagItemType::Title, "Other", 0);
        FsMusicLibrary *library = plainLibrary(_root, int(DuplicateResolutionStrategy::Delete), &owner);
        BufferedLogger logger;
        MusicLibraryProcessingData *plan = nullptr;
        const QList<const AudioFile *> added = add(library, {song, retitled, larger}, addOptions(true), &owner, &plan);
        QVERIFY(plan->isDuplicateAudioFile(retitled));
        QCOMPARE(added.size(), 3);
        QCOMPARE(logger.lastErrorOrWarning().id(), 0u);
        QCOMPARE(filesBelow(_root), (QStringList{"Artists/Artist A/Artist A - Other.mp3",
                                                 "Artists/Artist A/Artist A - Song.mp3"}));
        QCOMPARE(mutagenValue(folder + "Artist A - Song.mp3", "TIT2"), QStringLiteral("Song"));
        QCOMPARE(Oracle::audioMd5(folder + "Artist A - Song.mp3"),
                 Oracle::audioMd5(Fixtures::path("mpeg/noxing-12s.mp3")));
        QCOMPARE(filesBelow(_source), QStringList());
    }

    // A library track in its place and a larger new file of the same name, deleting duplicates:
    // the library's file gives up its name to the new one, and goes.
    void duplicateToDeleteInPlace()
    {
        QObject owner;
        const QString target = _root + "/Artists/Artist A/Artist A - Song.mp3";
        AudioFile *inPlace = libraryTrack("library/track.mp3", target, {"", "", "Artist A", "Song", 0, "", false},
                                          &owner);
        AudioFile *larger = libraryTrack("mpeg/noxing-12s.mp3", _source + "/new.mp3",
                                         {"", "", "Artist A", "Song", 0, "", false}, &owner);
        QVERIFY(inPlace && larger);
        FsMusicLibrary *library = plainLibrary(_root, int(DuplicateResolutionStrategy::Delete), &owner);
        BufferedLogger logger;
        MusicLibraryProcessingData *plan = nullptr;
        const QList<const AudioFile *> added = add(library, {inPlace, larger}, addOptions(true), &owner, &plan);
        QVERIFY(plan->isDuplicateAudioFile(inPlace));
        QCOMPARE(added.size(), 2);
        QCOMPARE(logger.lastErrorOrWarning().id(), 0u);
        QCOMPARE(filesBelow(_root), QStringList{"Artists/Artist A/Artist A - Song.mp3"});
        QCOMPARE(Oracle::audioMd5(target), Oracle::audioMd5(Fixtures::path("mpeg/noxing-12s.mp3")));
        QCOMPARE(filesBelow(_source), QStringList());
    }

    void cancelBetweenFiles()
    {
        QObject owner;
        QList<AudioFile *> files;
        for (int i = 0; i < 3; ++i)
            files << libraryTrack("mpeg/cbr128.mp3", _source + QStringLiteral("/folder/%1.mp3").arg(i),
                                  {"", "", "A", QStringLiteral("T%1").arg(i), 0, "", false}, &owner);
        QVERIFY(!files.contains(nullptr));
        writeFile(_source + "/folder/cover.jpg", "jpg");
        FsMusicLibrary *library = plainLibrary(_root, 2, &owner);
        auto *plan = new MusicLibraryProcessingData(constFiles(files), &owner);
        plan->createProcessingData(library, nullptr);
        AddRun run(library, plan, addOptions(true, true, true));
        CombinedProgressObject *progress = run.progressObject();
        // The user cancels while the second file moves; the run stops after it.
        ActingLogger logger(0x80057a66_msg, 2, [progress] { progress->cancel(); });
        run.start();
        run.wait();
        QVERIFY(progress->isCanceled());
        QCOMPARE(run.result.size(), 2);
        QCOMPARE(filesBelow(_root).size(), 2);
        QCOMPARE(filesBelow(_source + "/folder").size(), 2);
        QVERIFY(QFile::exists(_source + "/folder/cover.jpg"));
    }

    void relatedFilesAndEmptiedFolders()
    {
        QObject owner;
        AudioFile *a = libraryTrack("mpeg/cbr128.mp3", _source + "/one/a.mp3", {"", "", "A", "T1", 0, "", false}, &owner);
        AudioFile *b = libraryTrack("mpeg/cbr128.mp3", _source + "/two/b.mp3", {"", "", "B", "T2", 0, "", false}, &owner);
        AudioFile *c = libraryTrack("mpeg/cbr128.mp3", _source + "/three/c.mp3", {"", "", "C", "T3", 0, "", false}, &owner);
        QVERIFY(a && b && c);
        writeFile(_source + "/one/.directory", "[Dolphin]");
        writeFile(_source + "/one/cover.jpg", "new cover");
        writeFile(_source + "/two/cover.jpg", "same");
        writeFile(_root + "/Artists/B/cover.jpg", "same");
        writeFile(_source + "/three/cover.jpg", "abcd");
        writeFile(_root + "/Artists/C/cover.jpg", "wxyz");
        FsMusicLibrary *library = plainLibrary(_root, 2, &owner);
        BufferedLogger logger;
        const QList<const AudioFile *> added = add(library, {a, b, c}, addOptions(true, true, true), &owner);
        QCOMPARE(added.size(), 3);
        QCOMPARE(readFile(_root + "/Artists/A/cover.jpg"), QByteArray("new cover"));
        // The library had this very file: the source copy goes, and the log says so before the
        // emptied folder goes.
        QVERIFY(!QFile::exists(_source + "/two"));
        QCOMPARE(countOf(logger, 0xe1b3add4_msg), 1);
        int identical = -1;
        int folderRemoved = -1;
        const QList<LogEvent> events = logger.events();
        for (int i = 0; i < events.size(); ++i) {
            const QString first = events.at(i).arguments().value(0).toString();
            if (events.at(i).id() == 0xe1b3add4_msg && first == QDir::toNativeSeparators(_source + "/two/cover.jpg"))
                identical = i;
            if (events.at(i).id() == 0xde884aa9_msg && first.startsWith(QDir::toNativeSeparators(_source + "/two")))
                folderRemoved = i;
        }
        QVERIFY(identical >= 0);
        QVERIFY(folderRemoved > identical);
        // Another file of the same size is not the same file: both stay, and that is an error that
        // names the file and the destination folder.
        QCOMPARE(logger.lastError().id(), 0x503e54b4_msg);
        QCOMPARE(logger.lastError().arguments(),
                 (QVariantList{QDir::toNativeSeparators(_source + "/three/cover.jpg"),
                               QDir::toNativeSeparators(_root + "/Artists/C")}));
        QCOMPARE(readFile(_source + "/three/cover.jpg"), QByteArray("abcd"));
        QCOMPARE(readFile(_root + "/Artists/C/cover.jpg"), QByteArray("wxyz"));
        // A folder with a hidden file is not empty.
        QCOMPARE(filesBelow(_source + "/one"), QStringList{".directory"});
        QCOMPARE(countOf(logger, 0xde884aa9_msg), 1);
    }

    // Only regular files are compared: opening a pipe that takes the destination's name would wait
    // for a writer for good, and an empty cover has the pipe's size.
    void relatedFileOverAPipe()
    {
        QObject owner;
        AudioFile *d = libraryTrack("mpeg/cbr128.mp3", _source + "/four/d.mp3", {"", "", "D", "T4", 0, "", false}, &owner);
        QVERIFY(d);
        writeFile(_source + "/four/cover.jpg", "");
        QVERIFY(QDir().mkpath(_root + "/Artists/D"));
        QCOMPARE(::mkfifo(QFile::encodeName(_root + "/Artists/D/cover.jpg").constData(), 0600), 0);
        QCOMPARE(FsMusicLibrary::relatedTarget(_source + "/four/cover.jpg", _root + "/Artists/D/cover.jpg"),
                 FsMusicLibrary::RelatedTarget::Taken);
        FsMusicLibrary *library = plainLibrary(_root, 2, &owner);
        BufferedLogger logger;
        QCOMPARE(add(library, {d}, addOptions(true, true), &owner).size(), 1);
        QCOMPARE(logger.lastError().id(), 0x503e54b4_msg);
        QVERIFY(QFileInfo(_source + "/four/cover.jpg").isFile());
    }

    void hostileAndUntaggedFiles()
    {
        QObject owner;
        QList<AudioFile *> files;
        for (int i = 1; i <= 4; ++i)
            files << libraryFixture("library/dotdot.mp3", _source + QStringLiteral("/dots%1.mp3").arg(i), &owner);
        files << libraryFixture("library/tilde.flac", _source + "/tilde.flac", &owner);
        files << libraryFixture("library/untagged.mp3", _source + "/untagged.mp3", &owner);
        QVERIFY(!files.contains(nullptr));
        FsMusicLibrary *library = plainLibrary(_root, 3, &owner);
        BufferedLogger logger;
        const QList<const AudioFile *> added = add(library, files, addOptions(true), &owner);
        // The four tracks share one name; the first stays, the others are duplicates and go.
        QCOMPARE(added.size(), 5);
        QCOMPARE(filesBelow(_root), (QStringList{"Artists/1 Escape.mp3", "Artists/_/~ - etc.flac"}));
        QCOMPARE(filesBelow(_source), QStringList{"untagged.mp3"});
        QCOMPARE(countOf(logger, 0x95502563_msg), 1);
        QCOMPARE(mutagenValue(_root + "/Artists/1 Escape.mp3", "TPE2"), QStringLiteral(".."));
    }

    // Tag values that make a folder or file name longer than the file system takes: the names
    // are cut on a character boundary, the file name before its suffix, and the files move.
    void longNamesAreShortened()
    {
        QObject owner;
        const QString album = QString::fromUtf8("\u65e5").repeated(100); // 300 bytes
        const QString title = QString::fromUtf8("\u00e9").repeated(150); // 300 bytes
        QList<AudioFile *> files;
        // An album of four, so that the album names a folder.
        for (int i = 1; i <= 4; ++i)
            files << libraryTrack("mpeg/cbr128.mp3", _source + QStringLiteral("/%1.mp3").arg(i),
                                  {album, "Band", "Band", title, i, "", false}, &owner);
        QVERIFY(!files.contains(nullptr));
        FsMusicLibrary *library = plainLibrary(_root, 2, &owner);
        BufferedLogger logger;
        const QList<const AudioFile *> added = add(library, files, addOptions(true), &owner);
        QCOMPARE(added.size(), 4);
        QCOMPARE(logger.lastError().id(), 0u);
        // "1 " and ".mp3" leave 249 bytes of the title: 124 characters of two bytes.
        const QString folder = QStringLiteral("Artists/Band/") + QString::fromUtf8("\u65e5").repeated(85);
        const QString name = QString::fromUtf8("\u00e9").repeated(124) + QStringLiteral(".mp3");
        QCOMPARE(filesBelow(_root), (QStringList{folder + "/1 " + name, folder + "/2 " + name, folder + "/3 " + name,
                                                 folder + "/4 " + name}));
        QCOMPARE(filesBelow(_source), QStringList());
        QCOMPARE(mutagenValue(_root + '/' + folder + "/2 " + name, "TIT2"), title);
    }

    void emptyPlan()
    {
        QObject owner;
        FsMusicLibrary *library = plainLibrary(_root, 2, &owner);
        MusicLibraryProcessingData plan({});
        plan.createProcessingData(library, nullptr);
        AddRun run(library, &plan, addOptions(true, true, true));
        run.start();
        run.wait();
        QVERIFY(run.result.isEmpty());
        QVERIFY(run.progressObject()->isFinished());
        QCOMPARE(run.progressObject()->childProgressCount(), 3);
    }

    void removeFiles_data()
    {
        QTest::addColumn<bool>("related");
        QTest::addColumn<bool>("folders");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("files only") << false << false << QStringList{"one/cover.jpg", "one/list.M3U", "two/c.mp3",
                                                                     "two/cover.jpg"};
        QTest::newRow("related files") << true << false << QStringList{"two/c.mp3", "two/cover.jpg"};
        QTest::newRow("related files and folders") << true << true << QStringList{"two/c.mp3", "two/cover.jpg"};
        QTest::newRow("folders") << false << true << QStringList{"one/cover.jpg", "one/list.M3U", "two/c.mp3",
                                                                 "two/cover.jpg"};
    }

    void removeFiles()
    {
        QFETCH(bool, related);
        QFETCH(bool, folders);
        QFETCH(QStringList, left);
        QObject owner;
        AudioFile *a = libraryFixture("library/track.mp3", _root + "/one/a.mp3", &owner);
        AudioFile *b = libraryFixture("library/track.mp3", _root + "/two/b.mp3", &owner);
        QVERIFY(a && b && libraryFixture("library/track.mp3", _root + "/two/c.mp3", &owner));
        writeFile(_root + "/one/cover.jpg", "jpg");
        writeFile(_root + "/one/list.M3U", "m3u");
        writeFile(_root + "/two/cover.jpg", "jpg");
        AudioFile *gone = new AudioFile(new FileStream(_root + "/nowhere/x.mp3"), &owner);
        FsMusicLibrary *library = plainLibrary(_root, 2, &owner);
        MusicLibrary::RemoveFileOptions options;
        options.removeRelatedFiles = related;
        options.removeEmptyFolders = folders;
        CombinedProgressObject progress;
        const QList<const AudioFile *> removed = library->removeFiles({a, gone, b}, options, &progress);
        QCOMPARE(removed, (QList<const AudioFile *>{a, b}));
        QVERIFY(progress.isFinished());
        QCOMPARE(filesBelow(_root), left);
        QCOMPARE(QFileInfo::exists(_root + "/one"), !(related && folders));
    }
};

} // namespace FsMusicLibraryTests

QUAVERO_TEST_GUILESS_MAIN(FsMusicLibraryTests::TestFsMusicLibrary)
#include "tst_fsmusiclibrary.moc"
