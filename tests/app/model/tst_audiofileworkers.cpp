// The worker threads that load and save audio files, on real fixture copies under the real
// progress dialog (offscreen): the folder search (nothing found, links, missing and unreadable
// folders, cancel), reading (spellings, failures, dealing order, cancel) and writing (what mutagen
// reads afterwards, audio unchanged, files gone or replaced by a folder, one disk file loaded
// twice, and a cancel of 200 files after which every writer has ended).
#include "support/ExternalTool.h"
#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/TestCatalogue.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include "savekill/KillAtEvent.h"

#include "app/main/QuaveroApp.h"
#include "app/model/AudioFileDealer.h"
#include "app/model/AudioFileReaderThread.h"
#include "app/model/AudioFileSearcherThread.h"
#include "app/model/AudioFileWriterThread.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/FileCommit.h"
#include "coreutil/FileStream.h"
#include "coreutil/IoStream.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/ProgressDialog.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/FolderArtworkCache.h"
#include "tagutil/TagItemType.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace AudioFileWorkersTests {

using TestSupport::Fixtures;
using TestSupport::Oracle;

namespace {

const char searcherChildEnvironment[] = "QUAVERO_SEARCHER_CHILD";
// A second instance of the program: loads the file named, sets its album and saves it.
const char saverChildEnvironment[] = "QUAVERO_SAVER_CHILD";
// The program of a round of overlapping saves: loads a file, saves a title at a word (see
// loadAndSaveInChild).
const char overlapChildEnvironment[] = "QUAVERO_OVERLAP_CHILD";
constexpr quint32 changedSinceReadId = 0xd6f61398_msg;
constexpr quint32 readFailedId = 0x37d51645_msg;
constexpr quint32 saveFailedId = 0x2241b959_msg;
constexpr quint32 listingFailedId = 0xd4a59819_msg;

const QString newTitle = QStringLiteral("New Title");

// Another program that honours locks: for each line "lockf|flock|read<TAB>path<TAB>album" it takes
// a lock of that kind on the file (a shared lockf to read), sets the album with mutagen (or only
// reads), and answers with the title and the album it found, as JSON, on a line. Where the name
// leads to another file once the lock is held (a save renamed its new file over the one it waited
// for), it opens the name again: a program that writes the file it waited for writes one that no
// name leads to any more.
const char otherProgram[] =
    "import sys, os, json, fcntl, mutagen.id3 as i, mutagen.flac\n"
    "for line in sys.stdin:\n"
    "    what, path, album = line.rstrip('\\n').split('\\t')\n"
    "    try:\n"
    "        while True:\n"
    "            f = open(path, 'rb+')\n"
    "            if what == 'flock':\n"
    "                fcntl.flock(f, fcntl.LOCK_EX)\n"
    "            else:\n"
    "                fcntl.lockf(f, fcntl.LOCK_SH if what == 'read' else fcntl.LOCK_EX)\n"
    "            held, named = os.fstat(f.fileno()), os.stat(path)\n"
    "            if (held.st_dev, held.st_ino) == (named.st_dev, named.st_ino):\n"
    "                break\n"
    "            f.close()\n"
    "        with f:\n"
    "            if path.endswith('.mp3'):\n"
    "                t = i.ID3(f)\n"
    "                if what != 'read':\n"
    "                    t.add(i.TALB(encoding=3, text=[album]))\n"
    "                    f.seek(0)\n"
    "                    t.save(f)\n"
    "                found = [str(t.get('TIT2', '')), str(t.get('TALB', ''))]\n"
    "            else:\n"
    "                t = mutagen.flac.FLAC(f)\n"
    "                if what != 'read':\n"
    "                    t['album'] = [album]\n"
    "                    f.seek(0)\n"
    "                    t.save(f)\n"
    "                found = [(t.get('title') or [''])[0], (t.get('album') or [''])[0]]\n"
    "    except Exception as e:\n"
    "        found = ['failed: ' + repr(e), '']\n"
    "    print(json.dumps(found), flush=True)\n";

// The setting of the tagging date: off where saves must write the same bytes each time.
QString taggingDateSetting()
{
    return QuaveroApp::audioTaggingSetting + QLatin1Char('/') + AudioTaggingOptions::updateTaggingDateSetting;
}

// The fixtures a load and a save go through: MP3 with ID3v2, APE and ID3v1, FLAC, Vorbis, Opus.
const QStringList &fixtureNames()
{
    static const QStringList names{QStringLiteral("mpeg/id3v2-ape-id3v1.mp3"), QStringLiteral("flac/tagged.flac"),
                                   QStringLiteral("ogg/vorbis.ogg"), QStringLiteral("opus/tagged.opus")};
    return names;
}

// The values of one field in every tag mutagen finds, each marked with its tag ("id3:Title").
QStringList fieldValues(const QJsonObject &seen, const QString &id3Frame, const QString &name)
{
    QStringList result;
    for (const QJsonValue &value : seen.value(QStringLiteral("id3")).toObject().value(QStringLiteral("frames"))
                                       .toObject().value(id3Frame).toArray())
        result << QStringLiteral("id3:") + value.toString();
    const QJsonObject ape = seen.value(QStringLiteral("apev2")).toObject();
    for (auto it = ape.begin(); it != ape.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            result << QStringLiteral("ape:") + it.value().toString();
    }
    for (const QJsonValue &value : seen.value(QStringLiteral("id3v1")).toObject().value(id3Frame).toArray())
        result << QStringLiteral("id3v1:") + value.toString();
    const QJsonObject file = seen.value(QStringLiteral("file")).toObject();
    if (file.value(QStringLiteral("type")).toString() != QLatin1String("MP3")) {
        const QJsonObject tags = file.value(QStringLiteral("tags")).toObject();
        for (auto it = tags.begin(); it != tags.end(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) != 0)
                continue;
            for (const QJsonValue &value : it.value().toArray())
                result << QStringLiteral("vorbis:") + value.toString();
        }
    }
    return result;
}

QByteArray md5Of(const QString &path)
{
    return QCryptographicHash::hash(TestSupport::readFile(path), QCryptographicHash::Md5);
}

QStringList eventIds(const BufferedLogger &logger, quint32 id, QStringList *arguments = nullptr)
{
    QStringList ids;
    for (const LogEvent &event : logger.events()) {
        if (event.id() != id)
            continue;
        ids << QString::number(event.id(), 16);
        if (arguments && !event.arguments().isEmpty())
            *arguments << event.arguments().first().toString();
    }
    return ids;
}

// The errors logged, for failure messages.
QString loggedErrors(const BufferedLogger &logger)
{
    QStringList texts;
    for (const LogEvent &event : logger.events()) {
        if (event.type() == MessageType::Error)
            texts << QStringLiteral("%1 %2").arg(event.id(), 8, 16, QLatin1Char('0')).arg(event.message());
    }
    return texts.join(QLatin1Char('\n'));
}

} // namespace

class TestAudioFileWorkers : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _dir;
    QString _previousCurrent;

    QString path(const QString &relative) const { return _dir.filePath(relative); }

    void touch(const QString &relative) { TestSupport::writeFile(path(relative), QByteArray("x")); }

    // A copy of a fixture under a new name.
    QString copyFixture(const QString &name, const QString &relative)
    {
        const QString target = path(relative);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        if (!QFile::copy(Fixtures::path(name), target))
            return QString();
        QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
        return target;
    }

    // Reads the paths on the dealt reader threads under the progress dialog; the files come back
    // under the owner, in thread order. The readers share one folder cover cache.
    static QList<AudioFile *> readFiles(const QStringList &paths, QObject *owner, int ideal = 2,
                                        std::shared_ptr<FolderArtworkCache> *batchCache = nullptr)
    {
        const auto cache = std::make_shared<FolderArtworkCache>();
        if (batchCache)
            *batchCache = cache;
        QList<AudioFileReaderThread *> readers;
        QList<ProgressThread *> threads;
        for (const QStringList &list : AudioFileDealer::dealPaths(paths, ideal)) {
            readers << new AudioFileReaderThread(list, owner);
            readers.last()->setFolderArtworkCache(cache);
            threads << readers.last();
        }
        const bool finished = ProgressDialog::executeProgressThreads(threads, QStringLiteral("Reading"), true);
        QList<AudioFile *> files;
        if (!finished)
            return files;
        for (AudioFileReaderThread *reader : readers)
            files += reader->takeAudioFiles(owner);
        return files;
    }

    static bool saveFiles(const QList<const AudioFile *> &files, QObject *owner, QList<const AudioFile *> *saved,
                          int ideal = QThread::idealThreadCount())
    {
        QList<AudioFileWriterThread *> writers;
        for (const QList<const AudioFile *> &list : AudioFileDealer::dealFiles(files, ideal))
            writers << new AudioFileWriterThread(list, owner);
        return AudioFileWriterThread::executeWriters(writers, UiString(0xe90f932a_msg).toString(true), nullptr,
                                                     saved);
    }

    static void setTitle(AudioFile *file, const QString &title)
    {
        QVERIFY(file->tag(AudioTagType::All));
        QVERIFY(file->tag(AudioTagType::All)->setTagValues(TagItemType::Title, {title}, false));
    }

    // In the child process: load the file, give it the other album, save it, end (0 when saved).
    static void saveAlbumInChild(const QString &file)
    {
        Settings::loadDefaults_E(QStringLiteral(":/settings/defaults.xml"));
        AudioFile audioFile(new FileStream(file));
        bool saved = false;
        try {
            audioFile.readTag_E(AudioTagType::All, true);
            AudioTag *tag = audioFile.tag(AudioTagType::All);
            saved = tag && tag->setTagValues(TagItemType::Album, {QStringLiteral("Other Album")}, false);
            if (saved)
                audioFile.saveTag_E(AudioTagType::All);
        } catch (const Exception &) {
            saved = false;
        }
        std::_Exit(saved ? 0 : 1);
    }

    // In the child process: the program of a round of overlapping saves. The request holds the
    // file, the title and the event of the save's run in place to kill it at (-1: none). Loads the
    // file through the reader thread, says "loaded", and at the next line of its input sets the
    // title and saves through the writer thread, which opens the file again; says "saved",
    // "refused" (changed by another program since it was read) or what else was logged.
    static void loadAndSaveInChild(const QString &request)
    {
        const QStringList parts = request.split(QLatin1Char('\n'));
        Settings::loadDefaults_E(QStringLiteral(":/settings/defaults.xml"));
        Settings::setBoolValue(taggingDateSetting(), false);
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
        BufferedLogger logger;
        QObject owner;
        const QList<AudioFile *> files = readFiles({parts.value(0)}, &owner);
        if (files.size() != 1) {
            std::printf("not loaded: %s\n", qPrintable(loggedErrors(logger)));
            std::fflush(stdout);
            std::_Exit(1);
        }
        std::printf("loaded\n");
        std::fflush(stdout);
        char line[16];
        if (!std::fgets(line, sizeof line, stdin)
            || !files.first()->tag(AudioTagType::All)->setTagValues(TagItemType::Title, {parts.value(1)}, false))
            std::_Exit(1);
        const int killEvent = parts.value(2).toInt();
        if (killEvent >= 0)
            SaveKill::killAtEvent(killEvent);
        std::printf("saving\n");
        std::fflush(stdout);
        QList<const AudioFile *> saved;
        saveFiles({files.first()}, &owner, &saved);
        if (saved.size() == 1)
            std::printf("saved\n");
        else if (!eventIds(logger, changedSinceReadId).isEmpty())
            std::printf("refused\n");
        else
            std::printf("failed: %s\n",
                        qPrintable(loggedErrors(logger).replace(QLatin1Char('\n'), QLatin1String("; "))));
        std::fflush(stdout);
        std::_Exit(0);
    }

    // In the child process: search the folders, say what was found and what was logged, end.
    static void searchInChild(const QString &request)
    {
        BufferedLogger logger;
        AudioFileSearcherThread searcher(request.split(QLatin1Char('\n')), true);
        searcher.start();
        searcher.wait();
        for (const QString &found : searcher.foundPaths())
            std::printf("FOUND %s\n", qPrintable(found));
        for (const LogEvent &event : logger.events()) {
            if (event.type() != MessageType::Error)
                continue;
            std::printf("LOGGED %08x %s\n", event.id(),
                        qPrintable(event.arguments().value(0).toString()));
        }
        std::fflush(stdout);
        std::_Exit(0);
    }

private slots:
    void initTestCase()
    {
        const QByteArray saved = qgetenv(saverChildEnvironment);
        if (!saved.isEmpty()) {
            _dir.remove();
            saveAlbumInChild(QString::fromUtf8(saved));
        }
        const QByteArray overlap = qgetenv(overlapChildEnvironment);
        if (!overlap.isEmpty()) {
            _dir.remove();
            loadAndSaveInChild(QString::fromUtf8(overlap));
        }
        const QByteArray request = qgetenv(searcherChildEnvironment);
        if (!request.isEmpty()) {
            // The child ends without unwinding: the folder its test object made goes first.
            _dir.remove();
            searchInChild(QString::fromUtf8(request));
        }
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
        // The writers read the application's tagging options over these defaults.
        Settings::loadDefaults_E(QStringLiteral(":/settings/defaults.xml"));
        QVERIFY(_dir.isValid());
        QVERIFY2(!Fixtures::dir().isEmpty(), qPrintable(Fixtures::lastError()));
        _previousCurrent = QDir::currentPath();
    }

    void cleanup() { QDir::setCurrent(_previousCurrent); }

    void searchFolders_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<bool>("recursive");
        QTest::addColumn<QStringList>("expected"); // per folder, in folder order
        QTest::addColumn<QStringList>("failed");   // folders whose listing failed

        QTest::newRow("nothing found") << QStringList{"s/empty"} << true << QStringList() << QStringList();
        QTest::newRow("without subfolders") << QStringList{"s/tree"} << false << QStringList{"s/tree/a.mp3"}
                                            << QStringList();
        // The folder linked into itself is not followed.
        QTest::newRow("with subfolders") << QStringList{"s/tree"} << true
                                         << QStringList{"s/tree/a.mp3", "s/tree/sub/b.flac"} << QStringList();
        QTest::newRow("a missing folder among others") << QStringList{"s/tree", "s/missing", "s/other"} << false
                                                       << QStringList{"s/tree/a.mp3", "s/other/c.ogg"}
                                                       << QStringList{"s/missing"};
        QTest::newRow("no folders") << QStringList() << true << QStringList() << QStringList();
    }

    // As the loading runs it: started, shown with the progress text only, cleaned up.
    void searchFolders()
    {
        QFETCH(QStringList, folders);
        QFETCH(bool, recursive);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, failed);
        if (!QFileInfo::exists(path(QStringLiteral("s")))) {
            touch(QStringLiteral("s/empty/notes.txt"));
            touch(QStringLiteral("s/tree/a.mp3"));
            touch(QStringLiteral("s/tree/cover.jpg"));
            touch(QStringLiteral("s/tree/sub/b.flac"));
            touch(QStringLiteral("s/other/c.ogg"));
            QVERIFY(QFile::link(path(QStringLiteral("s/tree")), path(QStringLiteral("s/tree/sub/self"))));
        }
        QStringList given;
        for (const QString &folder : folders)
            given << path(folder);

        QObject owner;
        BufferedLogger logger;
        auto *searcher = new AudioFileSearcherThread(given, recursive, &owner);
        searcher->start(QThread::InheritPriority);
        ProgressDialog::displayProgress(searcher->progressObject(), false, nullptr);
        ProgressDialog::cleanupThreadAfterExecution(searcher);
        QVERIFY(searcher->progressObject()->isFinished());
        QVERIFY(searcher->isFinished());
        QCoreApplication::processEvents();

        // Folder by folder; within a folder in any order.
        QStringList found = searcher->foundPaths();
        QCOMPARE(found.size(), expected.size());
        for (int i = 0; i < found.size(); ++i)
            QVERIFY2(found.at(i).startsWith(path(expected.at(i)).section(QLatin1Char('/'), 0, -2)), qPrintable(found.at(i)));
        std::sort(found.begin(), found.end());
        QStringList expectedPaths;
        for (const QString &name : expected)
            expectedPaths << path(name);
        std::sort(expectedPaths.begin(), expectedPaths.end());
        QCOMPARE(found, expectedPaths);

        QStringList arguments;
        QCOMPARE(eventIds(logger, listingFailedId, &arguments).size(), failed.size());
        for (int i = 0; i < failed.size(); ++i)
            QCOMPARE(arguments.at(i), QDir::toNativeSeparators(path(failed.at(i))));

        // The text of the folder search that reported last: the last folder listed.
        if (!given.isEmpty() && failed.isEmpty() && !recursive) {
            const QString text = UiString(0x67a71f83_msg).toString(true);
            QCOMPARE(searcher->progressObject()->text(),
                     text.arg(QDir::toNativeSeparators(given.last())).arg(expected.size()));
            QVERIFY(text.contains(QLatin1Char('\n')));
        }
    }

    // A search canceled before it could start finds nothing, and the thread goes by itself.
    void searchCanceled()
    {
        touch(QStringLiteral("c/a.mp3"));
        QObject owner;
        QPointer<AudioFileSearcherThread> searcher =
            new AudioFileSearcherThread({path(QStringLiteral("c"))}, true, &owner);
        searcher->progressObject()->cancel();
        searcher->start(QThread::InheritPriority);
        ProgressDialog::displayProgress(searcher->progressObject(), false, nullptr);
        QVERIFY(searcher->progressObject()->isCanceled());
        ProgressDialog::cleanupThreadAfterExecution(searcher);
        QVERIFY(!searcher->parent());
        QTRY_VERIFY(searcher.isNull());
    }

    // A folder that the user cannot read is skipped with its error; the others are searched.
    void searchUnreadableFolder()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty() && ::geteuid() == 0)
            QSKIP("setpriv is missing: no user to drop to");
        touch(QStringLiteral("u/open1/x.mp3"));
        touch(QStringLiteral("u/locked/hidden.mp3"));
        touch(QStringLiteral("u/open2/sub/y.opus"));
        QFile::setPermissions(_dir.path(), QFile::Permissions(0x7755));
        for (const char *folder : {"u", "u/open1", "u/open2", "u/open2/sub"})
            QFile::setPermissions(path(folder), QFile::Permissions(0x7755));
        QFile::setPermissions(path(QStringLiteral("u/locked")), QFile::Permissions());
        const QString child = path(QStringLiteral("child-program"));
        if (!QFile::exists(child))
            QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), child));
        QFile::setPermissions(child, QFile::Permissions(0x7755));

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(searcherChildEnvironment),
                           QStringList{path("u/open1"), path("u/locked"), path("u/open2")}.join(QLatin1Char('\n')));
        environment.insert(QStringLiteral("HOME"), _dir.path());
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        if (::geteuid() == 0)
            process.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                       QStringLiteral("--clear-groups"), child});
        else
            process.start(child, QStringList());
        QVERIFY(process.waitForFinished(120000));
        const QString output = QString::fromUtf8(process.readAll());
        if (process.exitCode() != 0 && output.contains(QLatin1String("Operation not permitted")))
            QSKIP("dropping privileges is not permitted here");
        QFile::setPermissions(path(QStringLiteral("u/locked")), QFile::Permissions(0x7700));

        QStringList found;
        QStringList logged;
        for (const QString &line : output.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("FOUND ")))
                found << line.mid(6);
            else if (line.startsWith(QLatin1String("LOGGED ")))
                logged << line.mid(7);
        }
        QVERIFY2(!found.isEmpty(), qPrintable(output));
        QCOMPARE(found, (QStringList{path("u/open1/x.mp3"), path("u/open2/sub/y.opus")}));
        QCOMPARE(logged, QStringList{QStringLiteral("%1 %2").arg(listingFailedId, 8, 16, QLatin1Char('0'))
                                         .arg(QDir::toNativeSeparators(path("u/locked")))});
    }

    // Paths in any spelling are opened under their cleaned absolute form; failures are logged per
    // path and left out; the files come thread by thread, each in dealt order.
    void readFiles()
    {
        QStringList names;
        for (int i = 0; i < 19; ++i) {
            const QString name = QStringLiteral("r/%1-%2").arg(i, 2, 10, QLatin1Char('0'))
                                     .arg(fixtureNames().at(i % 4).section(QLatin1Char('/'), 1));
            QVERIFY(!copyFixture(fixtureNames().at(i % 4), name).isEmpty());
            names << name;
        }
        // Two that fail: a missing file and a folder under an audio name.
        names << QStringLiteral("r/19-gone.flac");
        QVERIFY(QDir().mkpath(path(QStringLiteral("r/20-folder.mp3"))));
        names << QStringLiteral("r/20-folder.mp3");
        QDir::setCurrent(_dir.path());
        QStringList given;
        for (int i = 0; i < names.size(); ++i) {
            switch (i % 3) {
            case 0: given << QStringLiteral("./") + names.at(i); break;
            case 1: given << path(names.at(i)).replace(QStringLiteral("/r/"), QStringLiteral("//r/x/../")); break;
            default: given << path(names.at(i)); break;
            }
        }

        QObject owner;
        BufferedLogger logger;
        std::shared_ptr<FolderArtworkCache> cache;
        const QList<AudioFile *> files = readFiles(given, &owner, 2, &cache);
        // Both readers took the folder's covers from the batch's cache: one reading.
        QCOMPARE(cache->folderReadCount(), 1);
        QStringList arguments;
        QCOMPARE(eventIds(logger, readFailedId, &arguments).size(), 2);
        std::sort(arguments.begin(), arguments.end());
        QCOMPARE(arguments, (QStringList{QDir::toNativeSeparators(path(names.at(19))),
                                         QDir::toNativeSeparators(path(names.at(20)))}));
        // Thread by thread, each in dealt order, without the failures (19 and 20).
        QStringList expected;
        for (const QStringList &list : AudioFileDealer::dealPaths(given, 2)) {
            for (const QString &dealt : list) {
                const int i = int(given.indexOf(dealt));
                if (i < 19)
                    expected << path(names.at(i));
            }
        }
        // A line for each failure; none for the files read well, whose count the handler logs.
        for (const LogEvent &event : logger.events())
            QVERIFY2(event.type() != MessageType::Info, qPrintable(event.message()));
        QStringList streams;
        for (const AudioFile *file : files) {
            streams << file->stream()->name();
            QCOMPARE(file->parent(), &owner);
            QCOMPARE(file->thread(), owner.thread());
            QVERIFY(file->tag(AudioTagType::All));
            // Moved over with everything it holds.
            QCOMPARE(file->tag(AudioTagType::All)->thread(), owner.thread());
            QCOMPARE(file->stream()->thread(), owner.thread());
        }
        QCOMPARE(streams, expected);
        // Position 2: the Vorbis file.
        const AudioTag *vorbis = files.at(int(streams.indexOf(path(names.at(2)))))->tag(AudioTagType::All);
        QCOMPARE(vorbis->tagString(TagItemType::Title, 0), QStringLiteral("Fixture Title"));
    }

    void filesWithoutAudio_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // empty with a fixture: the fixture's first bytes
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("keptBytes");    // of the fixture; -1 for all
        QTest::addColumn<bool>("loads");
        QRandomGenerator random(94);
        QByteArray noise(200000, '\0');
        for (char &byte : noise)
            byte = char(random.bounded(256));
        QTest::newRow("0 bytes named .mp3") << "empty.mp3" << QByteArray() << QString() << 0 << false;
        QTest::newRow("random bytes named .mp3") << "noise.mp3" << noise << QString() << 0 << false;
        QTest::newRow("text named .flac") << "text.flac" << QByteArray("just text\n") << QString() << 0 << false;
        QTest::newRow("an ID3v2 tag and no audio") << "tagonly.mp3" << QByteArray() << "mpeg/id3v23.mp3" << -2
                                                   << false;
        QTest::newRow("MPEG cut short") << "cut.mp3" << QByteArray() << "mpeg/noxing.mp3" << 5000 << true;
        QTest::newRow("MPEG whole") << "whole.mp3" << QByteArray() << "mpeg/noxing.mp3" << -1 << true;
    }

    void filesWithoutAudio()
    {
        // A file in which no audio of its kind is found is refused as a text named .flac is; one
        // cut short after a sound start of audio still loads.
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fixture);
        QFETCH(int, keptBytes);
        QFETCH(bool, loads);
        const QString target = path(QStringLiteral("noaudio/") + name);
        QDir().mkpath(path(QStringLiteral("noaudio")));
        if (!fixture.isEmpty()) {
            QFile source(Fixtures::path(fixture));
            QVERIFY2(source.open(QIODevice::ReadOnly), qPrintable(Fixtures::lastError()));
            bytes = source.readAll();
            if (keptBytes == -2) {
                // Only the tag: its size from the header's syncsafe bytes.
                QVERIFY(bytes.startsWith("ID3"));
                const int tagSize = 10 + ((bytes.at(6) & 0x7f) << 21) + ((bytes.at(7) & 0x7f) << 14)
                                    + ((bytes.at(8) & 0x7f) << 7) + (bytes.at(9) & 0x7f);
                bytes = bytes.left(tagSize);
            } else if (keptBytes >= 0) {
                bytes = bytes.left(keptBytes);
            }
        }
        TestSupport::writeFile(target, bytes);
        const QByteArray before = bytes;

        QObject owner;
        BufferedLogger logger;
        const QList<AudioFile *> files = readFiles({target}, &owner);
        QCOMPARE(files.size(), loads ? 1 : 0);
        QCOMPARE(eventIds(logger, readFailedId).size(), loads ? 0 : 1);
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), before);
    }

    void takeTwice()
    {
        QVERIFY(!copyFixture(fixtureNames().at(1), QStringLiteral("t/a.flac")).isEmpty());
        QObject owner;
        auto *reader = new AudioFileReaderThread({path(QStringLiteral("t/a.flac"))}, &owner);
        // Nothing is handed over while the thread runs (asked here from the thread itself).
        int takenWhileRunning = -1;
        ProgressObject *progress = reader->progressObject()->childProgress(0);
        connect(progress, &ProgressObject::progressUpdated, progress, [reader, &takenWhileRunning] {
            if (takenWhileRunning < 0)
                takenWhileRunning = reader->takeAudioFiles(nullptr).size();
        }, Qt::DirectConnection);
        QVERIFY(ProgressDialog::executeProgressThreads({reader}, QStringLiteral("Reading"), true));
        QCOMPARE(takenWhileRunning, 0);
        QObject taker;
        QCOMPARE(reader->takeAudioFiles(&taker).size(), 1);
        QVERIFY(reader->takeAudioFiles(&taker).isEmpty());
        QCOMPARE(taker.children().size(), 1);
    }

    // A canceled read stops after the file in hand; the thread goes by itself with what it read.
    void readCanceled()
    {
        QStringList given;
        for (int i = 0; i < 12; ++i)
            given << copyFixture(fixtureNames().at(1), QStringLiteral("rc/%1.flac").arg(i));
        QObject owner;
        QPointer<AudioFileReaderThread> reader = new AudioFileReaderThread(given, &owner);
        ProgressObject *progress = reader->progressObject()->childProgress(0);
        QVERIFY(progress);
        // In the worker, right after the first file.
        connect(progress, &ProgressObject::progressUpdated, progress, [progress] {
            if (!progress->isCanceled())
                progress->cancel();
        }, Qt::DirectConnection);
        QVERIFY(!ProgressDialog::executeProgressThreads({reader}, QStringLiteral("Reading"), true));
        QVERIFY(!reader.isNull());
        QVERIFY(!reader->parent());
        QTRY_VERIFY(reader.isNull());
    }

    // Every file saved, read back by mutagen; the audio and the other fields unchanged.
    void saveFiles()
    {
        QStringList given;
        for (const QString &name : fixtureNames())
            given << copyFixture(name, QStringLiteral("w/") + name.section(QLatin1Char('/'), 1));
        QStringList md5s;
        QList<QStringList> artists;
        for (const QString &file : given) {
            md5s << Oracle::audioMd5(file);
            QVERIFY2(!md5s.last().isEmpty(), qPrintable(Oracle::lastError()));
            artists << fieldValues(Oracle::mutagen(file), QStringLiteral("TPE1"), QStringLiteral("artist"));
        }
        QObject owner;
        const QList<AudioFile *> files = readFiles(given, &owner);
        QCOMPARE(files.size(), 4);
        QList<const AudioFile *> toSave;
        for (AudioFile *file : files) {
            setTitle(file, newTitle);
            toSave << file;
        }
        BufferedLogger logger;
        QList<const AudioFile *> saved;
        QVERIFY(saveFiles(toSave, &owner, &saved));
        QVERIFY2(logger.lastError().type() == MessageType::None, qPrintable(loggedErrors(logger)));
        QCOMPARE(saved, toSave);

        for (int i = 0; i < given.size(); ++i) {
            const QJsonObject seen = Oracle::mutagen(given.at(i));
            QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
            const QStringList titles = fieldValues(seen, QStringLiteral("TIT2"), QStringLiteral("title"));
            QVERIFY2(!titles.isEmpty(), qPrintable(given.at(i)));
            for (const QString &title : titles)
                QCOMPARE(title.section(QLatin1Char(':'), 1), newTitle);
            QCOMPARE(fieldValues(seen, QStringLiteral("TPE1"), QStringLiteral("artist")).isEmpty(),
                     artists.at(i).isEmpty());
            QCOMPARE(Oracle::audioMd5(given.at(i)), md5s.at(i));
        }
        const QString flac = given.at(1);
        QVERIFY(Oracle::run(QStringLiteral("flac"), {QStringLiteral("-t"), QStringLiteral("-s"), flac}).ok());
        // The artists of the FLAC file stay as they were.
        QCOMPARE(fieldValues(Oracle::mutagen(flac), QStringLiteral("TPE1"), QStringLiteral("artist")), artists.at(1));
    }

    void saveOfAFileChangedByAnotherProgram_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("other"); // what the other program does: a Python script, or a row name below
        const QString mp3 = fixtureNames().at(0);
        const QString flac = fixtureNames().at(1);
        QTest::newRow("mutagen sets the album of an MP3")
            << mp3
            << "import sys, mutagen.id3 as i\nt = i.ID3(sys.argv[1])\n"
               "t.add(i.TALB(encoding=3, text=['Other Album']))\nt.save(sys.argv[1])\n";
        QTest::newRow("mutagen adds a 60 kB comment and sets the album of an MP3")
            << mp3
            << "import sys, mutagen.id3 as i\nt = i.ID3(sys.argv[1])\n"
               "t.add(i.TALB(encoding=3, text=['Other Album']))\n"
               "t.add(i.COMM(encoding=3, lang='eng', desc='', text=['x' * 60000]))\nt.save(sys.argv[1])\n";
        QTest::newRow("mutagen sets the album of a FLAC file")
            << flac
            << "import sys, mutagen.flac\nf = mutagen.flac.FLAC(sys.argv[1])\n"
               "f['album'] = ['Other Album']\nf.save()\n";
        QTest::newRow("a second instance sets the album") << flac << "second instance";
        QTest::newRow("replaced by a rename, a backup link keeps the old file") << mp3 << "replaced";
        QTest::newRow("a FLAC file's head written over by a save half done") << flac << "half done";
        QTest::newRow("an Ogg file's head written over by a save half done") << fixtureNames().at(2) << "half done";
    }

    // Another program saves the file (another field) between the load and the save of the window's
    // writer, which opens the file again: the save is refused and says why, the other program's
    // field stays, and the edit stays in the file's tags as unsaved. A file renamed over the one
    // loaded while a hard link keeps the old one is neither: the backup stays as it was. A file
    // that another program is writing, its head written and the rest to come, fails the writers
    // that read it: it is refused as changed all the same, not taken for a damaged file.
    void saveOfAFileChangedByAnotherProgram()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, other);
        const QString file = copyFixture(fixture, QStringLiteral("changed/") + QString::fromLatin1(QTest::currentDataTag())
                                                      .replace(QLatin1Char(' '), QLatin1Char('-'))
                                                      .left(40)
                                                      + QLatin1Char('.') + QFileInfo(fixture).suffix());
        QVERIFY(!file.isEmpty());
        QObject owner;
        const QList<AudioFile *> files = readFiles({file}, &owner);
        QCOMPARE(files.size(), 1);
        setTitle(files.first(), newTitle);

        const QString backup = file + QStringLiteral(".backup");
        QByteArray backupMd5;
        if (other == QLatin1String("replaced")) {
            QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(backup).constData()) == 0);
            backupMd5 = md5Of(backup);
            const QString replacement = file + QStringLiteral(".new");
            QVERIFY(QFile::copy(Fixtures::path(fixture), replacement));
            QVERIFY(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(file).constData()) == 0);
        } else if (other == QLatin1String("half done")) {
            QFile written(file);
            QVERIFY(written.open(QIODevice::ReadWrite));
            QCOMPARE(written.write(QByteArray(64, 'a')), qint64(64));
        } else if (other == QLatin1String("second instance")) {
            QProcess process;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(saverChildEnvironment), file);
            environment.insert(QStringLiteral("HOME"), _dir.path());
            process.setProcessEnvironment(environment);
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.start(QCoreApplication::applicationFilePath(), QStringList());
            QVERIFY(process.waitForFinished(120000));
            QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                     process.readAll().constData());
        } else {
            bool ok = false;
            const QByteArray output = TestSupport::runTool(TestSupport::systemPython(),
                                                           {QStringLiteral("-I"), QStringLiteral("-c"), other, file}, &ok);
            QVERIFY2(ok, output.constData());
        }
        const QByteArray otherMd5 = md5Of(file);

        BufferedLogger logger;
        QList<const AudioFile *> saved;
        QVERIFY(saveFiles({files.first()}, &owner, &saved));
        QVERIFY(saved.isEmpty());
        QVERIFY2(eventIds(logger, changedSinceReadId).size() == 1, qPrintable(loggedErrors(logger)));
        QCOMPARE(md5Of(file), otherMd5);
        if (other == QLatin1String("half done"))
            return;
        if (!backupMd5.isEmpty())
            QCOMPARE(md5Of(backup), backupMd5);
        else
            QVERIFY(fieldValues(Oracle::mutagen(file), QStringLiteral("TALB"), QStringLiteral("album"))
                        .join(QLatin1Char(' ')).contains(QLatin1String("Other Album")));
        QCOMPARE(files.first()->tag(AudioTagType::All)->tagValues(TagItemType::Title),
                 QList<QVariant>{QVariant(newTitle)});

        // Read again, the file takes the edit.
        const QList<AudioFile *> again = readFiles({file}, &owner);
        QCOMPARE(again.size(), 1);
        setTitle(again.first(), newTitle);
        QVERIFY(saveFiles({again.first()}, &owner, &saved));
        QCOMPARE(saved.size(), 1);
        const QJsonObject seen = Oracle::mutagen(file);
        for (const QString &title : fieldValues(seen, QStringLiteral("TIT2"), QStringLiteral("title")))
            QCOMPARE(title.section(QLatin1Char(':'), 1), newTitle);
        if (backupMd5.isEmpty())
            QVERIFY(fieldValues(seen, QStringLiteral("TALB"), QStringLiteral("album"))
                        .join(QLatin1Char(' ')).contains(QLatin1String("Other Album")));
        else
            QCOMPARE(md5Of(backup), backupMd5);
    }

    // Another program that honours locks (mutagen under a flock or a lockf of its own) saves the
    // album of a file before the window's program loads it, between its load and its save, at the
    // same time as its save, or after it. The window's program is a child copy of this test: the
    // reader thread loads, the writer thread opens the file again and saves a title; in some
    // rounds it is killed at a random event of its run in place, and the reader thread of this
    // process reads the file next. The file has one or two links (a save beside it or in place),
    // each field is short or grows the tag. In every round the other program's album is there at
    // the end, and our title exactly where our save ended or the killed one left the new file; a
    // refusal says that the file changed since it was read and comes exactly where the other
    // program saved after the load; a killed save leaves the file old or new byte for byte; no
    // temporary file stays, and the audio decodes as before. The rounds are random:
    // QUAVERO_OVERLAP_SEED and QUAVERO_OVERLAP_ROUNDS choose them (the seed is printed).
    void overlappingSavesWithKills()
    {
        bool given = false;
        const int chosenSeed = qEnvironmentVariableIntValue("QUAVERO_OVERLAP_SEED", &given);
        const quint32 seed = given ? quint32(chosenSeed) : 1u;
        const int rounds = qEnvironmentVariableIsSet("QUAVERO_OVERLAP_ROUNDS")
                               ? qEnvironmentVariableIntValue("QUAVERO_OVERLAP_ROUNDS")
                               : 100;
        qInfo("overlapping saves: seed %u, %d rounds (QUAVERO_OVERLAP_SEED, QUAVERO_OVERLAP_ROUNDS)", seed, rounds);
        QRandomGenerator random(seed);
        Settings::setBoolValue(taggingDateSetting(), false);
        const auto restoreDate = qScopeGuard([] { Settings::setBoolValue(taggingDateSetting(), true); });

        QProcess other;
        other.start(TestSupport::systemPython(),
                    {QStringLiteral("-I"), QStringLiteral("-c"), QString::fromLatin1(otherProgram)});
        QVERIFY(other.waitForStarted());
        const auto endOther = qScopeGuard([&other] {
            other.closeWriteChannel();
            other.waitForFinished();
        });
        const auto ask = [&other](const QString &what, const QString &file, const QString &album) {
            other.write((what + QLatin1Char('\t') + file + QLatin1Char('\t') + album + QLatin1Char('\n')).toUtf8());
        };
        // The title and the album of the other program's answer; a failure in the title.
        const auto answer = [&other]() -> QStringList {
            while (!other.canReadLine())
                if (!other.waitForReadyRead(120000))
                    return {QStringLiteral("failed: no answer: ") + QString::fromUtf8(other.readAllStandardError())};
            QStringList found;
            for (const QJsonValue &value : QJsonDocument::fromJson(other.readLine()).array())
                found << value.toString();
            return found;
        };

        // A second name of the file: a save goes in place then.
        const auto linked = [](const QString &name) {
            return ::link(QFile::encodeName(name).constData(), QFile::encodeName(name + QStringLiteral(".link")).constData())
                   == 0;
        };
        enum Timing { Before, Between, During, After };
        const char *const timings[] = {"before the load", "between the load and the save", "during the save",
                                       "after the save"};
        const QStringList fixtures{fixtureNames().at(0), fixtureNames().at(1)};
        QStringList oldTitles;
        for (const QString &fixture : fixtures) {
            ask(QStringLiteral("read"), Fixtures::path(fixture), QString());
            oldTitles << answer().value(0);
        }
        const QStringList fixtureAudio =
            Oracle::audioMd5s({Fixtures::path(fixtures.at(0)), Fixtures::path(fixtures.at(1))});
        QStringList finalFiles;
        QList<int> finalFixtures;
        QStringList faults;
        QMap<QString, int> outcomes;
        for (int round = 0; round < rounds; ++round) {
            const int fixture = int(random.bounded(2));
            const int links = 1 + int(random.bounded(2));
            const bool longTitle = random.bounded(3) == 0;
            const bool longAlbum = random.bounded(3) == 0;
            const Timing timing = Timing(random.bounded(4));
            // Not while the other program saves too: it would read the file half written, which
            // only this program's next read finishes.
            const int killEvent = timing != During && random.bounded(2) == 0 ? int(random.bounded(12)) : -1;
            const QString lock = random.bounded(2) == 0 ? QStringLiteral("flock") : QStringLiteral("lockf");
            const QString title =
                QStringLiteral("Ours %1").arg(round).leftJustified(longTitle ? 20000 : 0, QLatin1Char('t'));
            const QString album =
                QStringLiteral("Theirs %1").arg(round).leftJustified(longAlbum ? 20000 : 0, QLatin1Char('a'));
            QString description = QStringLiteral("round %1: %2, %3 link(s), title %4, album %5, %6 the other's save %7")
                                      .arg(round)
                                      .arg(fixtures.at(fixture))
                                      .arg(links)
                                      .arg(QLatin1String(longTitle ? "long" : "short"),
                                           QLatin1String(longAlbum ? "long" : "short"), lock,
                                           QLatin1String(timings[timing]));
            if (killEvent >= 0)
                description += QStringLiteral(", killed at event %1").arg(killEvent);

            const QString folder = QStringLiteral("overlap/%1/").arg(round);
            const QString suffix = QLatin1Char('.') + QFileInfo(fixtures.at(fixture)).suffix();
            const QString file = copyFixture(fixtures.at(fixture), folder + QStringLiteral("file") + suffix);
            QVERIFY(!file.isEmpty());
            if (links == 2)
                QVERIFY(linked(file));
            const auto otherSaves = [&] {
                ask(lock, file, album);
                const QString found = answer().value(1);
                if (found != album)
                    faults << description + QStringLiteral(": the other program's save failed: ") + found.left(200);
            };
            if (timing == Before)
                otherSaves();

            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(overlapChildEnvironment),
                               file + QLatin1Char('\n') + title + QLatin1Char('\n') + QString::number(killEvent));
            child.setProcessEnvironment(environment);
            // Under the test's name, which names the folder of journals that reads look in too.
            child.start(QCoreApplication::applicationFilePath(), {QCoreApplication::applicationName()});
            const auto endChild = qScopeGuard([&child] {
                child.kill();
                child.waitForFinished();
            });
            // Behind the test's own header.
            QByteArray loaded;
            while (loaded != "loaded" && !loaded.startsWith("not loaded")) {
                while (!child.canReadLine())
                    QVERIFY2(child.waitForReadyRead(120000), qPrintable(description));
                loaded = child.readLine().trimmed();
            }
            QVERIFY2(loaded == "loaded", qPrintable(description + QStringLiteral(": ") + QString::fromUtf8(loaded)));
            if (timing == Between)
                otherSaves();

            // What a whole save of the file as it is now makes, where the save is killed: a copy
            // with its links, saved by this process's writer once the child has ended.
            const QByteArray oldMd5 = md5Of(file);
            const QString whole = path(folder + QStringLiteral("whole/file") + suffix);
            if (killEvent >= 0) {
                QVERIFY(QDir().mkpath(QFileInfo(whole).path()));
                QVERIFY(QFile::copy(file, whole));
                if (links == 2)
                    QVERIFY(linked(whole));
            }
            child.write("save\n");
            if (timing == During) {
                // Started as the save starts, or a little later, so that either takes the file
                // first: any order must end well.
                QByteArray saving;
                while (saving != "saving") {
                    while (!child.canReadLine())
                        QVERIFY2(child.waitForReadyRead(120000), qPrintable(description));
                    saving = child.readLine().trimmed();
                }
                QThread::usleep(random.bounded(4000u));
                otherSaves();
            }
            QVERIFY2(child.waitForFinished(120000), qPrintable(description));
            QString result = QString::fromUtf8(child.readAll()).trimmed().section(QLatin1Char('\n'), -1);
            if (child.exitStatus() == QProcess::CrashExit)
                result = killEvent >= 0 ? QStringLiteral("killed") : QStringLiteral("crashed");

            bool ours = result == QLatin1String("saved");
            if (result == QLatin1String("killed")) {
                // The next read finishes or undoes the killed save.
                QObject owner;
                const QList<AudioFile *> read = readFiles({file}, &owner);
                const QList<AudioFile *> wholeRead = readFiles({whole}, &owner);
                QVERIFY(wholeRead.size() == 1);
                setTitle(wholeRead.first(), title);
                QList<const AudioFile *> saved;
                QVERIFY(saveFiles({wholeRead.first()}, &owner, &saved));
                QCOMPARE(saved.size(), 1);
                const QByteArray md5 = md5Of(file);
                ours = md5 == md5Of(whole);
                if (read.size() != 1)
                    faults << description + QStringLiteral(": not read after the kill");
                if (!ours && md5 != oldMd5)
                    faults << description + QStringLiteral(": after the kill and a read, neither old nor new");
                result += ours ? QStringLiteral(", new") : QStringLiteral(", old");
            } else if (result == QLatin1String("refused")) {
                if (timing == Before || timing == After)
                    faults << description + QStringLiteral(": refused, yet nobody saved since the load");
            } else if (!ours) {
                faults << description + QStringLiteral(": ") + result;
            }
            if (timing == Between && ours)
                faults << description + QStringLiteral(": saved over the other program's save since the load");
            ++outcomes[QStringLiteral("%1, %2").arg(QLatin1String(timings[timing]), result)];
            if (timing == After)
                otherSaves();

            ask(QStringLiteral("read"), file, QString());
            const QStringList found = answer();
            if (found.value(1) != album)
                faults << description + QStringLiteral(": ") + result
                              + QStringLiteral(", the other program's album is lost: ") + found.value(1).left(40);
            if (found.value(0) != (ours ? title : oldTitles.at(fixture)))
                faults << description + QStringLiteral(": ") + result + QStringLiteral(", the title is ")
                              + found.value(0).left(40);
            const QStringList left = QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
            for (const QString &name : left)
                if (FileCommit::isTemporaryName(name)
                    || FileCommit::isTemporaryName(name, FileCommit::TemporaryKind::Journal))
                    faults << description + QStringLiteral(": left ") + name;
            finalFiles << file;
            finalFixtures << fixture;
        }
        const QStringList audio = Oracle::audioMd5s(finalFiles);
        for (int i = 0; i < finalFiles.size(); ++i)
            if (audio.value(i).isEmpty() || audio.value(i) != fixtureAudio.at(finalFixtures.at(i)))
                faults << QStringLiteral("round %1: the audio changed").arg(i);
        for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
            qInfo("%s: %d", qPrintable(it.key()), it.value());
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("seed %1:\n").arg(seed) + faults.join(QLatin1Char('\n'))));
    }

    // Another program holds a lock of each of three files of 200: a lock of its process (which the
    // system names the process of), a flock, and a lock of an open file (as this program's saves
    // take). The load and the save each take every other file first and wait for the three once,
    // at the end (the wait is shortened here); the three are left as they are, each refused once
    // with its cause, and named together in the result. A cancel ends the wait at once.
    void batchWaitsOnceForLockedFiles_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("the wait ends") << false;
        QTest::newRow("cancelled during the wait") << true;
    }

    void batchWaitsOnceForLockedFiles()
    {
        QFETCH(bool, cancel);
        const QString folder = QStringLiteral("locked-%1/").arg(cancel ? 1 : 0);
        const QString original = copyFixture(fixtureNames().at(2), folder + QStringLiteral("original.ogg"));
        QVERIFY(!original.isEmpty());
        QStringList given;
        for (int i = 0; i < 200; ++i) {
            given << path(folder + QStringLiteral("%1.ogg").arg(i, 3, 10, QLatin1Char('0')));
            QVERIFY(QFile::copy(original, given.last()));
        }
        const QStringList locked{given.at(17), given.at(100), given.at(181)};
        QObject owner;
        const QList<AudioFile *> files = readFiles(given, &owner, 1);
        QCOMPARE(files.size(), 200);
        QList<const AudioFile *> toSave;
        for (AudioFile *file : files) {
            setTitle(file, newTitle);
            toSave << file;
        }

        // The other program: a lock of its process and a flock; this process holds a lock of an
        // open file of the third on a descriptor of its own.
        QProcess locker;
        locker.start(TestSupport::systemPython(),
                     {QStringLiteral("-I"), QStringLiteral("-c"),
                      QStringLiteral("import fcntl, sys\n"
                                     "a = open(sys.argv[1], 'rb+'); fcntl.lockf(a, fcntl.LOCK_EX)\n"
                                     "b = open(sys.argv[2], 'rb'); fcntl.flock(b, fcntl.LOCK_EX)\n"
                                     "print('locked', flush=True)\nsys.stdin.read()\n"),
                      locked.at(0), locked.at(1)});
        QVERIFY(locker.waitForStarted());
        const auto endLocker = qScopeGuard([&locker] {
            locker.closeWriteChannel();
            locker.waitForFinished();
        });
        while (!locker.canReadLine())
            QVERIFY2(locker.waitForReadyRead(60000), locker.readAllStandardError().constData());
        QCOMPARE(locker.readLine().trimmed(), QByteArray("locked"));
        const int held = ::open(QFile::encodeName(locked.at(2)).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(held >= 0);
        const auto closeHeld = qScopeGuard([held] { ::close(held); });
        QCOMPARE(FileCommit::lockFile(held, 0), 0);
        QList<QByteArray> lockedMd5s;
        for (const QString &file : locked)
            lockedMd5s << md5Of(file);
        const QString lockerProcess = QString::number(locker.processId());

        // A broken cancel would hold the run for ten minutes.
        FileCommit::setLockWaitSeconds(cancel ? 600 : 1);
        const auto restoreWait = qScopeGuard([] { FileCommit::setLockWaitSeconds(FileCommit::saveLockSeconds); });

        // Loaded again: the three are not read.
        {
            BufferedLogger logger;
            QObject readOwner;
            QPointer<AudioFileReaderThread> reader = new AudioFileReaderThread(given, &readOwner);
            ProgressObject *progress = reader->progressObject()->childProgress(0);
            if (cancel) {
                // Cancelled from here once every free file was read: the reader waits for the
                // three then (or, on a busy machine, is about to).
                connect(progress, &ProgressObject::progressUpdated, this, [progress] {
                    if (static_cast<LinearProgressObject *>(progress)->currentValue() >= 197)
                        progress->cancel();
                });
            }
            QCOMPARE(ProgressDialog::executeProgressThreads({reader}, QStringLiteral("Reading"), true), !cancel);
            if (cancel) {
                // A canceled reader deletes itself once it has ended: the wait ended.
                QTRY_VERIFY_WITH_TIMEOUT(reader.isNull(), 120000);
            } else {
                QCOMPARE(reader->takeAudioFiles(&readOwner).size(), 197);
                QCOMPARE(reader->lockedPaths(), locked);
                QStringList arguments;
                QCOMPARE(eventIds(logger, 0xa63a2167_msg, &arguments).size(), 1);
                QCOMPARE(arguments, QStringList{QDir::toNativeSeparators(locked.at(0))});
                QCOMPARE(eventIds(logger, 0xa3fe268d_msg).size(), 2);
            }
        }

        BufferedLogger logger;
        QList<AudioFileWriterThread *> writers{new AudioFileWriterThread(toSave, &owner)};
        ProgressObject *progress = writers.first()->progressObject()->childProgress(0);
        if (cancel) {
            connect(progress, &ProgressObject::progressUpdated, this, [progress] {
                if (static_cast<LinearProgressObject *>(progress)->currentValue() >= 197)
                    progress->cancel();
            });
        }
        QList<const AudioFile *> saved;
        QList<const AudioFile *> stillLocked;
        QCOMPARE(AudioFileWriterThread::executeWriters(writers, QStringLiteral("Writing"), nullptr, &saved, &stillLocked),
                 !cancel);
        QCOMPARE(saved.size(), 197);
        for (int i = 0; i < locked.size(); ++i)
            QCOMPARE(md5Of(locked.at(i)), lockedMd5s.at(i));
        QStringList stillLockedPaths;
        for (const AudioFile *file : stillLocked)
            stillLockedPaths << file->stream()->name();
        if (cancel) {
            QVERIFY(stillLocked.isEmpty());
            QVERIFY(eventIds(logger, 0xef367fac_msg).size() <= 1);
            return;
        }
        QCOMPARE(stillLockedPaths, locked);
        QStringList arguments;
        QCOMPARE(eventIds(logger, 0x2366ba5d_msg, &arguments).size(), 1);
        QCOMPARE(arguments, QStringList{QDir::toNativeSeparators(locked.at(0))});
        QCOMPARE(eventIds(logger, 0x7c658a67_msg).size(), 2);
        for (const LogEvent &event : logger.events()) {
            if (event.id() == 0x2366ba5d_msg)
                QCOMPARE(event.arguments().value(1).toString(), lockerProcess);
        }
        QCOMPARE(eventIds(logger, saveFailedId).size() + eventIds(logger, 0x0a379dd1_msg).size(), 3);
        // Tried again after every other file: the last file's save began before the first refusal.
        int lastStart = -1;
        int firstRefusal = -1;
        for (int i = 0; i < logger.events().size(); ++i) {
            const LogEvent &event = logger.events().at(i);
            if (event.id() == 0xa3a4f0d4_msg
                && event.arguments().value(0).toString() == QDir::toNativeSeparators(given.last()))
                lastStart = i;
            if (firstRefusal < 0 && (event.id() == 0x2366ba5d_msg || event.id() == 0x7c658a67_msg))
                firstRefusal = i;
        }
        QVERIFY(lastStart >= 0);
        QVERIFY(lastStart < firstRefusal);
    }

    // Files deleted or replaced by a folder after loading fail with their message; the others are
    // saved and the folder is left alone.
    void saveFailures()
    {
        QStringList given;
        for (int i = 0; i < 3; ++i)
            given << copyFixture(fixtureNames().at(1), QStringLiteral("f/%1.flac").arg(i));
        QObject owner;
        const QList<AudioFile *> files = readFiles(given, &owner);
        QCOMPARE(files.size(), 3);
        QList<const AudioFile *> toSave;
        for (AudioFile *file : files) {
            setTitle(file, newTitle);
            toSave << file;
        }
        QVERIFY(QFile::remove(given.at(0)));
        QVERIFY(QFile::remove(given.at(2)));
        QVERIFY(QDir().mkpath(given.at(2)));
        TestSupport::writeFile(given.at(2) + QStringLiteral("/inside"), "kept");

        BufferedLogger logger;
        QList<const AudioFile *> saved;
        QVERIFY(saveFiles(toSave, &owner, &saved));
        QCOMPARE(saved, QList<const AudioFile *>{toSave.at(1)});
        QStringList arguments;
        QCOMPARE(eventIds(logger, saveFailedId, &arguments).size(), 2);
        QCOMPARE(arguments, (QStringList{QDir::toNativeSeparators(given.at(0)), QDir::toNativeSeparators(given.at(2))}));
        QVERIFY(!QFile::exists(given.at(0)));
        QCOMPARE(TestSupport::readFile(given.at(2) + QStringLiteral("/inside")), QByteArray("kept"));
        QCOMPARE(QDir(given.at(2)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 1);
        QCOMPARE(fieldValues(Oracle::mutagen(given.at(1)), QStringLiteral("TIT2"), QStringLiteral("title")),
                 QStringList{QStringLiteral("vorbis:") + newTitle});
    }

    // Two objects of one disk file (one loaded through a link) among many: one writer saves them one
    // after the other, so the later one's tags are what the file holds.
    void oneDiskFileTwoObjects()
    {
        QStringList given;
        for (int i = 0; i < 44; ++i)
            given << copyFixture(fixtureNames().at(2), QStringLiteral("o/%1.ogg").arg(i, 2, 10, QLatin1Char('0')));
        QVERIFY(QFile::link(given.at(0), path(QStringLiteral("o/link.ogg"))));
        QObject owner;
        const QList<AudioFile *> files = readFiles(given, &owner, 8);
        const QList<AudioFile *> again = readFiles({path(QStringLiteral("o/link.ogg"))}, &owner);
        QCOMPARE(files.size(), 44);
        QCOMPARE(again.size(), 1);
        QList<const AudioFile *> toSave;
        for (AudioFile *file : files) {
            setTitle(file, file == files.first() ? QStringLiteral("First") : newTitle);
            toSave << file;
        }
        setTitle(again.first(), QStringLiteral("Second"));
        toSave << again.first();
        QList<const AudioFile *> saved;
        QVERIFY(saveFiles(toSave, &owner, &saved, 8));
        QCOMPARE(saved.size(), 45);
        QCOMPARE(fieldValues(Oracle::mutagen(given.at(0)), QStringLiteral("TIT2"), QStringLiteral("title")),
                 QStringList{QStringLiteral("vorbis:Second")});
    }

    // A cancel of 200 files: when the call returns every writer has ended after its file in hand,
    // each file holds its old or its new tags whole, and nothing is written afterwards.
    void cancelSaving()
    {
        const QString original = copyFixture(fixtureNames().at(0), QStringLiteral("c200/original.mp3"));
        QVERIFY(!original.isEmpty());
        const QByteArray originalMd5 = md5Of(original);
        QStringList given;
        for (int i = 0; i < 200; ++i) {
            given << path(QStringLiteral("c200/%1.mp3").arg(i, 3, 10, QLatin1Char('0')));
            QVERIFY(QFile::copy(original, given.last()));
        }
        QObject owner;
        const QList<AudioFile *> files = readFiles(given, &owner, 8);
        QCOMPARE(files.size(), 200);
        QList<const AudioFile *> toSave;
        for (AudioFile *file : files) {
            setTitle(file, newTitle);
            toSave << file;
        }

        QList<AudioFileWriterThread *> writers;
        QList<QPointer<AudioFileWriterThread>> guards;
        for (const QList<const AudioFile *> &list : AudioFileDealer::dealFiles(toSave, 8)) {
            writers << new AudioFileWriterThread(list, &owner);
            guards << writers.last();
        }
        QCOMPARE(writers.size(), 8);
        // The first writer is canceled in its own thread once it has saved two files.
        ProgressObject *first = writers.first()->progressObject()->childProgress(0);
        connect(first, &ProgressObject::progressUpdated, first, [first] {
            if (!first->isCanceled() && static_cast<LinearProgressObject *>(first)->currentValue() >= 2)
                first->cancel();
        }, Qt::DirectConnection);

        QList<const AudioFile *> saved;
        const bool finished = AudioFileWriterThread::executeWriters(writers, QStringLiteral("Writing"), nullptr, &saved);
        QVERIFY(!finished);
        for (const QPointer<AudioFileWriterThread> &writer : guards) {
            if (writer)
                QVERIFY(writer->isFinished());
        }
        QVERIFY(saved.size() >= 2);
        QVERIFY(saved.size() < 200);
        // The first writer's files are the disk files 0, 8, 16, ...: it stopped after two.
        QVERIFY(saved.contains(toSave.at(0)));
        QVERIFY(saved.contains(toSave.at(8)));
        QVERIFY(!saved.contains(toSave.at(16)));

        QList<QByteArray> afterReturn;
        for (const QString &file : given)
            afterReturn << md5Of(file);
        // The canceled writers delete themselves; meanwhile nothing touches the files. A writer that
        // saved its whole share before the cancel came (a busy machine can schedule it so) has
        // finished, and stays with its owner.
        QTRY_VERIFY(std::all_of(guards.cbegin(), guards.cend(), [](const auto &g) {
            return g.isNull() || g->progressObject()->isFinished();
        }));
        for (int i = 0; i < given.size(); ++i)
            QCOMPARE(md5Of(given.at(i)), afterReturn.at(i));

        // Old or new, whole: an unsaved file is byte-identical to the original, a saved one holds
        // the new title in every tag mutagen finds, and mutagen reads every file.
        const QByteArray script =
            "import sys, mutagen.id3, mutagen.apev2\n"
            "for p in sys.argv[1:]:\n"
            "    f = mutagen.id3.ID3(p, load_v1=False).get('TIT2')\n"
            "    t = [str(x) for x in f.text] if f else []\n"
            "    try:\n"
            "        t += [str(mutagen.apev2.APEv2(p).get('Title', ''))]\n"
            "    except mutagen.apev2.error:\n"
            "        pass\n"
            "    with open(p, 'rb') as f:\n"
            "        f.seek(-128, 2)\n"
            "        r = f.read(128)\n"
            "    if r.startswith(b'TAG'):\n"
            "        t += [r[3:33].rstrip(b'\\0 ').decode('latin-1')]\n"
            "    print(p + '\\t' + '|'.join(t))\n";
        bool ok = false;
        const QByteArray output = TestSupport::runTool(TestSupport::systemPython(),
                                                       QStringList{QStringLiteral("-I"), QStringLiteral("-c"),
                                                                   QString::fromUtf8(script)} + given, &ok);
        QVERIFY(ok);
        QHash<QString, QString> titles;
        for (const QByteArray &line : output.split('\n')) {
            if (!line.isEmpty())
                titles.insert(QString::fromUtf8(line).section(QLatin1Char('\t'), 0, 0),
                              QString::fromUtf8(line).section(QLatin1Char('\t'), 1));
        }
        QCOMPARE(titles.size(), 200);
        int newCount = 0;
        for (const AudioFile *file : qAsConst(toSave)) {
            const QString filePath = file->stream()->name();
            if (saved.contains(file)) {
                ++newCount;
                QVERIFY(!titles.value(filePath).isEmpty());
                for (const QString &title : titles.value(filePath).split(QLatin1Char('|')))
                    QCOMPARE(title, newTitle);
            } else {
                QCOMPARE(md5Of(filePath), originalMd5);
            }
        }
        QCOMPARE(newCount, saved.size());
    }
};

} // namespace AudioFileWorkersTests

QUAVERO_TEST_MAIN(AudioFileWorkersTests::TestAudioFileWorkers)
#include "tst_audiofileworkers.moc"
