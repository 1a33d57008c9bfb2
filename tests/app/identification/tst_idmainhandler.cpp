// The identification driver over real folders of tones against the service stand-in: two album
// folders identified folder by folder with the real fingerprint program, the operation applied on
// a real queue, saved and read back by mutagen; which files are read as context; how the progress
// is weighted; where a cancel stops; a fingerprint program that hangs, and one missing for two
// folders, named once; and an album tagged before in another order than its file names count, of
// which no two files end with one track.
#include "support/LookupService.h"
#include "support/AppTestMain.h"

#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/TagUpdateModel.h"
#include "support/TestCatalogue.h"

#include "app/identification/IdArtistName.h"
#include "app/identification/IdFingerprinter.h"
#include "app/identification/IdMainHandler.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/ImageHandler.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/OperationQueue.h"
#include "app/serverapi/ServerApiCall.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/CombinedProgressObject.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/Settings.h"
#include "metadataservice/AutomaticLookup.h"
#include "metadataservice/MetadataService.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemType.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

#include <sys/stat.h>

namespace IdMainHandlerTests {

using metadataservice::MetadataService;
using TestSupport::Fixtures;
using TestSupport::Oracle;
namespace AutomaticLookup = metadataservice::AutomaticLookup;

namespace {

// Prints a usable result for any file.
constexpr char idMainQuickScript[] = "#!/bin/sh\nprintf 'DURATION=4\\nFINGERPRINT=SCRIPTFP\\n'\n";
// The fingerprint in the tag of the tagged tone.
constexpr char idMainTaggedPrint[] = "AQAAtaggedprint";
constexpr char idMainHangingScript[] = "#!/bin/sh\nexec sleep 30\n";
// As the fingerprint program ends on files too short for a fingerprint.
constexpr char idMainFailingScript[] = "#!/bin/sh\necho 'ERROR: Empty fingerprint' >&2\nexit 2\n";

QString idMainTagText(const QJsonObject &mutagen, const char *id3Frame, const char *vorbisKey)
{
    const QJsonObject frames = mutagen.value("id3").toObject().value("frames").toObject();
    if (!frames.isEmpty())
        return frames.value(QLatin1String(id3Frame)).toArray().first().toString();
    const QJsonObject tags = mutagen.value("file").toObject().value("tags").toObject();
    for (auto it = tags.constBegin(); it != tags.constEnd(); ++it) {
        if (it.key().compare(QLatin1String(vorbisKey), Qt::CaseInsensitive) == 0)
            return it.value().toArray().first().toString();
    }
    return QString();
}

// "track title release" of a tag.
QString idMainTrackText(const AudioTag *tag)
{
    if (!tag)
        return QString();
    return QStringList({tag->tagString(TagItemType::TrackNumber, 0), tag->tagString(TagItemType::Title, 0),
                        tag->tagString(TagItemType::AlbumMbid, 0)})
        .join(QLatin1Char(' '))
        .trimmed();
}

// Orders of the indexes below the count: all of them up to five, else the rotations of the
// ascending order and of the descending one.
QList<QList<int>> idMainOrders(int count)
{
    QList<int> order;
    for (int i = 0; i < count; ++i)
        order.append(i);
    QList<QList<int>> orders;
    if (count <= 5) {
        do
            orders.append(order);
        while (std::next_permutation(order.begin(), order.end()));
        return orders;
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (int shift = 0; shift < count; ++shift) {
            orders.append(order);
            order.append(order.takeFirst());
        }
        std::reverse(order.begin(), order.end());
    }
    return orders;
}

} // namespace

class TestIdMainHandler : public QObject
{
    Q_OBJECT

    MetadataService _service;
    QByteArray _path;
    QTemporaryDir *_dir = nullptr;
    QObject *_root = nullptr;

    QString binDir() const { return _dir->filePath(QStringLiteral("bin")); }

    void installScript(const QByteArray &body)
    {
        QDir().mkpath(binDir());
        QFile script(QDir(binDir()).filePath(IdFingerprinter::fingerprintProgram));
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(body);
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", QFile::encodeName(binDir()) + ':' + _path);
    }

    // Copies fixtures into a folder of the temporary folder, each under the name given after "=>"
    // ("fingerprint/album-a/01 - tone.mp3=>02 - Harbour Wall.mp3"), else under its own.
    QStringList copy(const QStringList &fixtures, const QString &folder)
    {
        const QString target = _dir->filePath(folder);
        QDir().mkpath(target);
        QStringList paths;
        for (const QString &fixture : fixtures) {
            const QString source = fixture.section(QStringLiteral("=>"), 0, 0);
            QString path = Fixtures::copy(source, target);
            if (path.isEmpty()) {
                qWarning("%s", qPrintable(Fixtures::lastError()));
            } else if (fixture.contains(QStringLiteral("=>"))) {
                const QString renamed = QDir(target).filePath(fixture.section(QStringLiteral("=>"), 1));
                QFile::rename(path, renamed);
                path = renamed;
            }
            paths.append(path);
        }
        return paths;
    }

    // Reads the files as the table would hold them.
    QList<AudioFile *> load(const QStringList &paths)
    {
        QList<AudioFile *> files;
        for (const QString &path : paths) {
            auto *file = new AudioFile(new FileStream(path), _root);
            file->readTag_E(AudioTagType::All, true);
            files.append(file);
        }
        return files;
    }

    // The title cells of the files, over a model that applies update operations.
    AudioFileSelection select(const QList<AudioFile *> &files)
    {
        auto *model = new TestSupport::TagUpdateModel(files, _root);
        AudioFileSelection selection(model);
        for (const AudioFile *file : files)
            selection.unite(file, ModelDataType(TagItemType::Title));
        return selection;
    }

    // The automatic lookups in order, each as its file elements "f<m>:<fingerprint>" in sorted
    // order, the fingerprint being "tag" for the tagged tone's, "program" for another and "none".
    QStringList requests() const
    {
        QStringList texts;
        for (const QList<TestSupport::SentLookupFile> &sent : TestSupport::sentLookupFiles(_service)) {
            QStringList files;
            for (const TestSupport::SentLookupFile &file : sent) {
                const QString fingerprint = file.values.value(QStringLiteral("60"));
                files.append(QStringLiteral("f%1:%2").arg(file.update,
                                                          fingerprint.isEmpty()                      ? QStringLiteral("none")
                                                          : fingerprint == QLatin1String(idMainTaggedPrint) ? QStringLiteral("tag")
                                                                                                    : QStringLiteral("program")));
            }
            files.sort();
            texts.append(files.join(QLatin1Char(' ')));
        }
        return texts;
    }

    static QString newTitle(const ModelUpdateOperation *operation, const AudioFile *file)
    {
        auto *op = const_cast<ModelUpdateOperation *>(operation);
        if (!op->audioFiles().contains(file))
            return QStringLiteral("(untouched)");
        return op->newAudioTag(file)->tagStrings(TagItemType::Title).join(QLatin1Char('|'));
    }

    static QStringList loggedFiles(const BufferedLogger &logger, unsigned int id)
    {
        QStringList names;
        for (const LogEvent &event : logger.events()) {
            if (event.id() == id)
                names.append(QFileInfo(event.arguments().value(0).toString()).fileName());
        }
        names.sort();
        return names;
    }

private slots:
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/coreutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
        IdArtistName::registerMetaType();
        PartialDateTime::registerMetaType();
        _path = qgetenv("PATH");
        QVERIFY(!QFile::exists(IdFingerprinter::fingerprintProgramPath()));
        QString error;
        QVERIFY2(TestSupport::startLookupService(_service, &error), qPrintable(error));
        Settings::setBoolValue(ImageHandler::downloadArtworkSetting, false);
    }

    void init()
    {
        _dir = new QTemporaryDir;
        QVERIFY(_dir->isValid());
        _root = new QObject;
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        _service.log().clear();
        _service.setCallHandler(AutomaticLookup::apiId(), &AutomaticLookup::answer);
    }

    void cleanup()
    {
        delete _root;
        _root = nullptr;
        delete _dir;
        _dir = nullptr;
        qputenv("PATH", _path);
        IdFingerprinter::timeLimitSeconds = 60;
    }

    // Two album folders with the real fingerprint program: the folder that sorts first is looked up
    // first, the unselected track of the second folder travels as context, only files without a
    // duration and fingerprint in their tags are fingerprinted, and the stand-in's titles and albums
    // reach the files through the queue and a save.
    void albumFolders()
    {
        if (QStandardPaths::findExecutable(IdFingerprinter::fingerprintProgram).isEmpty())
            QSKIP("The fingerprint program is not installed (scripts/setup installs it).");
        const QStringList compilation = copy({QStringLiteral("fingerprint/album-b/01 - tone.mp3=>01 - Sodium Lights.mp3"),
                                              QStringLiteral("fingerprint/album-b/02 - tone.flac=>02 - Slow Lane.flac"),
                                              QStringLiteral("fingerprint/album-b/03 - short tone.ogg=>04 - Rest Stop at 3 AM.ogg"),
                                              QStringLiteral("fingerprint/album-b/notes.txt")},
                                             QStringLiteral("Night Drive Sessions"));
        const QStringList album = copy({QStringLiteral("fingerprint/album-a/02 - tone.flac=>01 - Lantern Light.flac"),
                                        QStringLiteral("fingerprint/album-a/01 - tone.mp3=>02 - Harbour Wall.mp3"),
                                        QStringLiteral("fingerprint/album-a/03 - tone.ogg=>03 - Salt and Signal.ogg"),
                                        QStringLiteral("fingerprint/tagged/04 - tone.mp3=>06 - Fog Bell.mp3"),
                                        QStringLiteral("fingerprint/album-a/folder.jpg")},
                                       QStringLiteral("The Lanterns/2004 - Harbour Lights"));
        const QList<AudioFile *> files = load(album.mid(0, 4) + compilation.mid(0, 2));
        QStringList md5s;
        for (const AudioFile *file : files)
            md5s.append(Oracle::audioMd5(file->stream()->name()));

        BufferedLogger logger;
        CombinedProgressObject progress;
        ModelUpdateOperation *operation = IdMainHandler::identify_E(select(files), &progress, _root);
        QCOMPARE(operation->parent(), _root);
        QCOMPARE(operation->description(), QStringLiteral("automatically identify 6 files"));
        QVERIFY(operation->selectModifiedSelection());
        QCOMPARE(requests(), QStringList({QStringLiteral("f0:none f1:program f1:program"),
                                          QStringLiteral("f1:program f1:program f1:program f1:tag")}));
        QCOMPARE(loggedFiles(logger, 0x9d582fcd_msg),
                 QStringList({"01 - Lantern Light.flac", "01 - Sodium Lights.mp3", "02 - Harbour Wall.mp3",
                              "02 - Slow Lane.flac", "03 - Salt and Signal.ogg", "04 - Rest Stop at 3 AM.ogg"}));
        for (const AudioFile *file : operation->audioFiles())
            QVERIFY(files.contains(const_cast<AudioFile *>(file)));
        QCOMPARE(progress.state(), ProgressObject::Finished);

        OperationQueue queue;
        queue.apply(operation);
        QCOMPARE(operation->parent(), &queue);
        for (AudioFile *file : files)
            file->saveTag_E(AudioTagType::All);
        for (int i = 0; i < files.size(); ++i) {
            const QString path = files.at(i)->stream()->name();
            QCOMPARE(Oracle::audioMd5(path), md5s.at(i));
            const QJsonObject seen = Oracle::mutagen(path);
            QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
            const QString name = QFileInfo(path).completeBaseName();
            QCOMPARE(idMainTagText(seen, "TIT2", "TITLE"), name.mid(5));
            QCOMPARE(idMainTagText(seen, "TALB", "ALBUM"),
                     QLatin1String(i < 4 ? "Harbour Lights" : "Night Drive Sessions"));
        }
    }

    // Files of one album, 1 s each (no fingerprint, no duration), that the database tagger had given
    // the album's tracks in another order than their names count: a file named "08 eighth.wav" may
    // hold track 3 and "third track.flac" track 8. Whatever the lookup finds, no two of them end
    // with one track.
    void oneTrackPerFile()
    {
        installScript(idMainFailingScript);
        // File name => the track the database tagger gave it.
        const QList<QPair<QString, int>> layout{
            {QStringLiteral("mpeg/cbr128.mp3=>01 first.mp3"), 2},   {QStringLiteral("ogg/plain.ogg=>02 second.ogg"), 1},
            {QStringLiteral("flac/plain.flac=>third track.flac"), 8}, {QStringLiteral("mpeg/cbr128.mp3=>04 fourth.mp3"), 5},
            {QStringLiteral("flac/plain.flac=>05 fifth.flac"), 4},  {QStringLiteral("ogg/plain.ogg=>06 sixth.ogg"), 7},
            {QStringLiteral("mpeg/cbr128.mp3=>07 seventh.mp3"), 6}, {QStringLiteral("riff/plain.wav=>08 eighth.wav"), 3},
            {QStringLiteral("flac/plain.flac=>09 ninth.flac"), 9},
        };
        static const char *const names[] = {"", "Lantern Light", "Harbour Wall", "Salt and Signal", "Northbound",
                                            "The Keeper's Daughter", "Fog Bell", "Low Tide Letters", "Driftwood Choir",
                                            "Second Mooring"};
        QStringList fixtures;
        for (const auto &entry : layout)
            fixtures.append(entry.first);
        const QList<AudioFile *> files = load(copy(fixtures, QStringLiteral("Harbour Lights")));
        QCOMPARE(files.size(), layout.size());
        for (int i = 0; i < files.size(); ++i) {
            auto *tag = new AudioTag;
            const int track = layout.at(i).second;
            tag->setTagValue(TagItemType::Title, QString::fromLatin1(names[track]), 0);
            tag->setTagValue(TagItemType::Artist, QStringLiteral("The Lanterns"), 0);
            tag->setTagValue(TagItemType::TrackNumber, track, 0);
            tag->setTagValue(TagItemType::TrackCount, 10, 0);
            tag->setTagValue(TagItemType::Album, QStringLiteral("Harbour Lights"), 0);
            tag->setTagValue(TagItemType::AlbumArtist, QStringLiteral("The Lanterns"), 0);
            files.at(i)->setTag(tag, AudioTagType::All);
            files.at(i)->saveTag_E(AudioTagType::All);
        }
        QStringList paths;
        for (const AudioFile *file : files)
            paths.append(file->stream()->name());
        const QList<AudioFile *> tagged = load(paths);

        BufferedLogger logger;
        ModelUpdateOperation *operation = IdMainHandler::identify_E(select(tagged), nullptr, _root);
        // The names count 01 to 09 but for "third track.flac", whose tag says 8, as the name of
        // "08 eighth.wav" does: the service gives both track 8, and the file whose tag held it
        // keeps it.
        QMap<QString, QString> byTrack;
        for (const AudioFile *file : tagged) {
            const QString name = QFileInfo(file->stream()->name()).fileName();
            const AudioTag *tag = operation->audioFiles().contains(file) ? operation->newAudioTag(file) : file->tag(AudioTagType::All);
            const QString track = tag->tagString(TagItemType::TrackNumber, 0) + QLatin1Char(' ') + tag->tagString(TagItemType::Title, 0);
            QVERIFY2(!byTrack.contains(track), qPrintable(QStringLiteral("%1 and %2: %3").arg(byTrack.value(track), name, track)));
            byTrack.insert(track, name);
        }
        QCOMPARE(byTrack.value(QStringLiteral("8 Driftwood Choir")), QStringLiteral("third track.flac"));
        QCOMPARE(byTrack.value(QStringLiteral("3 Salt and Signal")), QStringLiteral("08 eighth.wav"));
        QCOMPARE(loggedFiles(logger, 0x1f78ac69_msg), QStringList{QStringLiteral("08 eighth.wav")});
    }

    // The same files identified in several orders give the same tracks each time: the two files
    // of one track (the one whose path sorts first keeps it), and an album of one country with a
    // copy of one of its tracks of another (the album stays on its own release, the copy goes
    // to the other one).
    void selectionOrder_data()
    {
        QTest::addColumn<QStringList>("fixtures"); // "fixture=>name", copied in this order
        QTest::addColumn<QStringList>("countries"); // "name=country": the release country a file's tag holds
        QTest::addColumn<QStringList>("tracks"); // "name: track title release" or "name: unchanged", sorted

        const QString release = AutomaticLookup::releaseIdentifier(10011);
        QTest::newRow("one track, two files")
            << QStringList({"mpeg/cbr128.mp3=>05 - The Keeper's Daughter.mp3",
                            "flac/plain.flac=>05 - The Keeper's Daughter.flac", "ogg/plain.ogg=>06 - Fog Bell.ogg"})
            << QStringList()
            << QStringList({"05 - The Keeper's Daughter.flac: 5 The Keeper's Daughter " + release,
                            "05 - The Keeper's Daughter.mp3: unchanged", "06 - Fog Bell.ogg: 6 Fog Bell " + release});

        const QString album = QStringLiteral("albums/The Lanterns/2004 - Harbour Lights/");
        const QString german = AutomaticLookup::releaseIdentifier(10013);
        // The copy first: copying its original again would replace the renamed copy.
        QStringList fixtures{album + "05 - The Keeper's Daughter.mp3=>05 - The Keeper's Daughter (1).mp3"};
        QStringList countries;
        QStringList tracks;
        const QStringList titles{"Lantern Light", "Harbour Wall", "Salt and Signal", "Northbound",
                                 "The Keeper's Daughter", "Fog Bell", "Low Tide Letters", "Driftwood Choir",
                                 "Second Mooring"};
        for (int i = 0; i < titles.size(); ++i) {
            const QString name = QStringLiteral("%1 - %2.mp3").arg(i + 1, 2, 10, QLatin1Char('0')).arg(titles.at(i));
            fixtures.append(album + name);
            countries.append(name + QStringLiteral("=DE"));
            tracks.append(QStringLiteral("%1: %2 %3 %4").arg(name).arg(i + 1).arg(titles.at(i), german));
        }
        countries.append(QStringLiteral("05 - The Keeper's Daughter (1).mp3=GB"));
        tracks.append("05 - The Keeper's Daughter (1).mp3: 5 The Keeper's Daughter " + release);
        tracks.sort();
        QTest::newRow("album of one country, copy of another") << fixtures << countries << tracks;
    }

    void selectionOrder()
    {
        QFETCH(QStringList, fixtures);
        QFETCH(QStringList, countries);
        QFETCH(QStringList, tracks);
        installScript(idMainFailingScript);
        QStringList paths = copy(fixtures, QStringLiteral("The Lanterns/2004 - Harbour Lights"));
        paths.sort();
        const QList<AudioFile *> files = load(paths);
        QHash<QString, QString> countryOf;
        for (const QString &entry : qAsConst(countries))
            countryOf.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        for (AudioFile *file : files) {
            const QString country = countryOf.value(QFileInfo(file->stream()->name()).fileName());
            if (country.isEmpty())
                continue;
            if (!file->tag(AudioTagType::All))
                file->setTag(new AudioTag, AudioTagType::All);
            file->tag(AudioTagType::All)->setTagValue(TagItemType::ReleaseCountry, country, 0);
        }
        const AudioFileSelection selection = select(files);
        for (const QList<int> &order : idMainOrders(files.size())) {
            QList<const AudioFile *> ordered;
            QStringList orderText;
            for (int i : order) {
                ordered.append(files.at(i));
                orderText.append(QString::number(i));
            }
            ModelUpdateOperation operation(selection);
            IdMainHandler::identifyFiles_E(ordered, nullptr, &operation);
            QStringList found;
            for (const AudioFile *file : files) {
                const QString before = idMainTrackText(file->tag(AudioTagType::All));
                const QString after =
                    operation.audioFiles().contains(file) ? idMainTrackText(operation.newAudioTag(file)) : before;
                found.append(QFileInfo(file->stream()->name()).fileName() + QStringLiteral(": ")
                             + (after == before ? QStringLiteral("unchanged") : after));
            }
            QVERIFY2(found == tracks,
                     qPrintable(QStringLiteral("order %1:\n%2").arg(orderText.join(' '), found.join('\n'))));
        }
    }

    // A fingerprint program that never ends fails its file after the time limit; the file is
    // looked up without a fingerprint and the run completes.
    void hangingProgram()
    {
        installScript(idMainHangingScript);
        IdFingerprinter::timeLimitSeconds = 1;
        const QList<AudioFile *> files = load(copy({QStringLiteral("fingerprint/album-b/01 - tone.mp3")}, QStringLiteral("f")));
        BufferedLogger logger;
        CombinedProgressObject progress;
        ModelUpdateOperation *operation = IdMainHandler::identify_E(select(files), &progress, _root);
        QVERIFY(operation);
        QStringList details;
        for (const LogEvent &event : logger.events()) {
            if (event.id() == 0xfabdf752_msg)
                details.append(event.arguments().value(1).toString());
        }
        QCOMPARE(details, QStringList{QStringLiteral("The fingerprint program didn't finish within 1 seconds.")});
        QCOMPARE(requests(), QStringList{QStringLiteral("f1:none")});
        QCOMPARE(progress.state(), ProgressObject::Finished);
    }

    // The fingerprint program missing for the files of two folders: the run names it once, when it
    // ends, and no file is told of it on its own.
    void missingProgramToldOnce()
    {
        QDir().mkpath(binDir());
        const QList<AudioFile *> files =
            load(copy({QStringLiteral("fingerprint/album-b/01 - tone.mp3")}, QStringLiteral("f"))
                 + copy({QStringLiteral("fingerprint/album-a/02 - tone.flac")}, QStringLiteral("g")));
        // Only now: the fixtures are made by programs found on PATH.
        qputenv("PATH", QFile::encodeName(binDir()));
        BufferedLogger logger;
        QVERIFY(IdMainHandler::identify_E(select(files), nullptr, _root));
        QStringList told;
        for (const LogEvent &event : logger.events()) {
            if (event.id() == 0x23af2933_msg || event.id() == 0xada69dd8_msg)
                told.append(event.arguments().value(0).toString());
        }
        QCOMPARE(told, QStringList{QStringLiteral("The fingerprint program %1 is missing.")
                                       .arg(IdFingerprinter::fingerprintProgramPath())});
        QVERIFY(!logger.containsId(0xfabdf752_msg));
        QVERIFY(!logger.containsId(0xdda20a3d_msg));
        QCOMPARE(requests(), (QStringList{QStringLiteral("f1:none"), QStringLiteral("f1:none")}));
    }

    void contextFiles_data()
    {
        // Tones selected in the folder; 0: a file of a missing folder; -1: one tone, opened under a
        // path that names the folder as "f/." Others named "pipe:..." are named pipes.
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<int>("context"); // files read for context

        QStringList texts;
        for (int i = 0; i < 100; ++i)
            texts.append(QStringLiteral("notes %1.txt").arg(i));
        const QString audio = QStringLiteral("other.mp3");
        QTest::newRow("unsupported suffixes, selected not read again")
            << 1
            << QStringList({"notes.txt", "cover.jpg", "song.xyz", "song.mp3.bak", "SONG.OGG", "b.flac", ".hidden.mp3"})
            << 3;
        QTest::newRow("100 others") << 1 << texts.mid(1) + QStringList(audio) << 1;
        QTest::newRow("100 others besides two selected") << 2 << texts.mid(1) + QStringList(audio) << 1;
        QTest::newRow("101 others") << 1 << texts + QStringList(audio) << 0;
        QTest::newRow("101 others, one hidden")
            << 1 << texts.mid(1) + QStringList({QStringLiteral(".hidden"), audio}) << 0;
        // A named pipe with an audio suffix would hold the run until something wrote to it.
        QTest::newRow("a named pipe") << 1 << QStringList({"pipe:held.mp3", "b.flac"}) << 1;
        QTest::newRow("folder missing") << 0 << QStringList() << 0;
        QTest::newRow("selected under another spelling") << -1 << QStringList() << 0;
    }

    // Which other files of a folder are read for context: the reading progress counts them. The
    // selected files are identified in every case.
    void contextFiles()
    {
        QFETCH(int, selected);
        QFETCH(QStringList, others);
        QFETCH(int, context);
        installScript(idMainQuickScript);
        QList<AudioFile *> files;
        if (selected == 0) {
            files.append(new AudioFile(new FileStream(_dir->filePath(QStringLiteral("gone/01 - tone.mp3"))), _root));
        } else if (selected < 0) {
            copy({QStringLiteral("fingerprint/album-b/01 - tone.mp3")}, QStringLiteral("f"));
            files = load({_dir->filePath(QStringLiteral("f/./01 - tone.mp3"))});
        } else {
            files = load(copy(QStringList({QStringLiteral("fingerprint/album-b/01 - tone.mp3"),
                                           QStringLiteral("fingerprint/album-b/02 - tone.flac")})
                                  .mid(0, selected),
                              QStringLiteral("f")));
        }
        for (const QString &name : others) {
            if (name.startsWith(QLatin1String("pipe:"))) {
                const QString path = _dir->filePath(QStringLiteral("f/") + name.mid(5));
                QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
                continue;
            }
            QFile file(_dir->filePath(QStringLiteral("f/") + name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        CombinedProgressObject progress;
        IdMainHandler::identify_E(select(files), &progress, _root);
        QCOMPARE(progress.childProgressCount(), context > 0 ? 2 : 1);
        if (context > 0) {
            auto *reading = qobject_cast<CombinedProgressObject *>(progress.childProgress(0));
            QVERIFY(reading);
            QCOMPARE(reading->childProgressCount(), 1);
            auto *folder = qobject_cast<LinearProgressObject *>(reading->childProgress(0));
            QVERIFY(folder);
            QCOMPARE(folder->targetValue(), context);
            QCOMPARE(folder->currentValue(), context);
        }
        const QString sent = requests().join(QLatin1Char(' '));
        QCOMPARE(sent.count(QStringLiteral("f1:")), files.size());
    }

    void progressWeights_data()
    {
        QTest::addColumn<bool>("withContext");
        QTest::addColumn<double>("atFirstFolderEnd");
        // Folders of 3 and 2 selected files: identification is weighted by them; reading, when any
        // folder has context, takes a quarter of the whole.
        QTest::newRow("identification alone") << false << 3.0 / 5;
        QTest::newRow("with context") << true << 0.75 * 3 / 5;
    }

    void progressWeights()
    {
        QFETCH(bool, withContext);
        QFETCH(double, atFirstFolderEnd);
        installScript(idMainQuickScript);
        QStringList second = {QStringLiteral("fingerprint/album-b/01 - tone.mp3"),
                              QStringLiteral("fingerprint/album-b/02 - tone.flac")};
        if (withContext)
            second.append(QStringLiteral("fingerprint/album-b/03 - short tone.ogg"));
        const QList<AudioFile *> files =
            load(copy({QStringLiteral("fingerprint/album-a/01 - tone.mp3"), QStringLiteral("fingerprint/album-a/02 - tone.flac"),
                       QStringLiteral("fingerprint/album-a/03 - tone.ogg")},
                      QStringLiteral("A"))
                 + copy(second, QStringLiteral("B")).mid(0, 2));
        CombinedProgressObject progress;
        double seen = -1;
        // Queued reports still pending when the test returns go with the progress (see cancel).
        connect(&progress, &ProgressObject::progressUpdated, &progress, [&] {
            auto *identification = qobject_cast<CombinedProgressObject *>(progress.childProgress(progress.childProgressCount() - 1));
            const ProgressObject *first = identification ? identification->childProgress(0) : nullptr;
            if (seen < 0 && first && first->isFinished())
                seen = progress.currentProgress();
        });
        IdMainHandler::identify_E(select(files), &progress, _root);
        QCOMPARE(progress.childProgressCount(), withContext ? 2 : 1);
        QVERIFY2(qAbs(seen - atFirstFolderEnd) < 1e-9, qPrintable(QString::number(seen)));
        QCOMPARE(progress.state(), ProgressObject::Finished);
        auto *identification = qobject_cast<CombinedProgressObject *>(progress.childProgress(progress.childProgressCount() - 1));
        QCOMPARE(identification->childProgressCount(), 2);
        QCOMPARE(qobject_cast<CombinedProgressObject *>(identification->childProgress(1))->childProgressCount(), 9);
    }

    void cancel_data()
    {
        QTest::addColumn<int>("when"); // 0 reading the second folder's context, 1 after the first stage, 2 during the second folder's lookup
        QTest::addColumn<int>("lookups");
        QTest::addColumn<bool>("firstWritten");

        QTest::newRow("while reading context") << 0 << 1 << true;
        QTest::newRow("after a stage") << 1 << 0 << false;
        QTest::newRow("during a lookup") << 2 << 2 << true;
    }

    // A cancel stops the run where it came: the folders done before keep their results, nothing
    // after the cancel is looked up, and the operation is still returned.
    void cancel()
    {
        QFETCH(int, when);
        QFETCH(int, lookups);
        QFETCH(bool, firstWritten);
        installScript(idMainQuickScript);
        const QList<AudioFile *> first =
            load(copy({QStringLiteral("fingerprint/album-a/01 - tone.mp3"), QStringLiteral("fingerprint/album-a/02 - tone.flac"),
                       QStringLiteral("fingerprint/album-a/03 - tone.ogg")},
                      QStringLiteral("A")));
        const QList<AudioFile *> second =
            load(copy({QStringLiteral("fingerprint/album-b/01 - tone.mp3"), QStringLiteral("fingerprint/album-b/02 - tone.flac"),
                       QStringLiteral("fingerprint/album-b/03 - short tone.ogg"),
                       QStringLiteral("fingerprint/album-a/03 - tone.ogg=>05 - tone.ogg")},
                      QStringLiteral("B"))
                     .mid(0, 2));
        CombinedProgressObject progress;
        // Reports of the workers come queued: with the progress as the receiver, those still
        // queued when the test returns go with it instead of reaching this test's gone variables.
        connect(&progress, &ProgressObject::progressUpdated, &progress, [&] {
            if (when == 0) {
                auto *reading = qobject_cast<CombinedProgressObject *>(progress.childProgress(0));
                auto *folder = reading ? qobject_cast<LinearProgressObject *>(reading->childProgress(0)) : nullptr;
                if (progress.childProgressCount() == 2 && folder && folder->currentValue() == 1)
                    progress.cancel();
            } else if (when == 1) {
                auto *identification =
                    qobject_cast<CombinedProgressObject *>(progress.childProgress(progress.childProgressCount() - 1));
                auto *folder = identification ? qobject_cast<CombinedProgressObject *>(identification->childProgress(0)) : nullptr;
                if (folder && folder->childProgress(0) && folder->childProgress(0)->isFinished())
                    progress.cancel();
            }
        });
        // A request the cancel cut off may reach the service only after this test has returned,
        // on the service's thread: what its handler touches outlives the test, and the progress
        // is let go under the lock the handler takes.
        struct Requests
        {
            QMutex mutex;
            ProgressObject *progress = nullptr;
            std::atomic<int> count{0};
        };
        const auto requests = std::make_shared<Requests>();
        requests->progress = &progress;
        const auto letGo = qScopeGuard([&] {
            QMutexLocker locker(&requests->mutex);
            requests->progress = nullptr;
        });
        _service.setCallHandler(AutomaticLookup::apiId(),
                                [requests, when](const metadataservice::ServiceCall &call, const MetadataService &service) {
                                    QMutexLocker locker(&requests->mutex);
                                    if (++requests->count == 2 && when == 2 && requests->progress)
                                        requests->progress->cancel();
                                    locker.unlock();
                                    return AutomaticLookup::answer(call, service);
                                });
        ModelUpdateOperation *operation = IdMainHandler::identify_E(select(first + second), &progress, _root);
        QVERIFY(operation);
        QCOMPARE(progress.state(), ProgressObject::Canceled);
        // Counted where the service takes the request: a request the cancel cut off may reach the
        // service's log only after the run has returned.
        QCOMPARE(requests->count.load(), lookups);
        for (const AudioFile *file : first)
            QCOMPARE(operation->audioFiles().contains(file), firstWritten);
        for (const AudioFile *file : second)
            QVERIFY(!operation->audioFiles().contains(file));
    }

    // An empty selection gives an operation without changes, named after the empty file list.
    void emptySelection()
    {
        CombinedProgressObject progress;
        ModelUpdateOperation *operation = IdMainHandler::identify_E(AudioFileSelection(), &progress, _root);
        QVERIFY(operation->audioFiles().isEmpty());
        QCOMPARE(operation->description(), QStringLiteral("automatically identify 0 files"));
        QVERIFY(requests().isEmpty());
    }

    // A lookup that fails after its attempts ends the run with its exception and leaves no
    // operation with the parent.
    void failedLookup()
    {
        installScript(idMainQuickScript);
        const QList<AudioFile *> files = load(copy({QStringLiteral("fingerprint/album-b/01 - tone.mp3")}, QStringLiteral("f")));
        _service.setCallHandler(AutomaticLookup::apiId(), [](const metadataservice::ServiceCall &, const MetadataService &) {
            MetadataService::CallResult refused;
            refused.errorCode = MetadataService::unknownApiError();
            return refused;
        });
        const AudioFileSelection selection = select(files);
        QVERIFY_EXCEPTION_THROWN(IdMainHandler::identify_E(selection, nullptr, _root), Exception);
        QCOMPARE(requests().size(), 3);
        QVERIFY(_root->findChildren<ModelUpdateOperation *>().isEmpty());
    }
};

} // namespace IdMainHandlerTests

QUAVERO_TEST_APP_MAIN(IdMainHandlerTests::TestIdMainHandler)
#include "tst_idmainhandler.moc"
