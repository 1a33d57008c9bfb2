// The server lookup stage against the service stand-in: which files go through the fingerprint
// program (a script first on PATH that notes each file), when album covers are downloaded, which
// file keeps a track the service gives two files of a group, and how a cancel or a failed request
// leaves the groups written before.
#include "support/LookupService.h"
#include "support/AppTestMain.h"

#include "support/TestCatalogue.h"

#include "app/identification/IdArtistName.h"
#include "app/identification/IdAudioFile.h"
#include "app/identification/IdAudioFileGroup.h"
#include "app/identification/IdFingerprinter.h"
#include "app/identification/IdMainHandler.h"
#include "app/identification/IdServerLookupHandler.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/ImageHandler.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/serverapi/AutoLookupApiCall.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/CombinedProgressObject.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/Settings.h"
#include "metadataservice/AutomaticLookup.h"
#include "metadataservice/MetadataService.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <atomic>

namespace IdServerLookupTests {

using metadataservice::MetadataService;
namespace AutomaticLookup = metadataservice::AutomaticLookup;

namespace {

// Notes the file it was given beside itself and prints a usable result.
constexpr char idLookupScript[] = "#!/bin/sh\n"
                                  "printf '%s\\n' \"$1\" >>\"$(dirname \"$0\")/files\"\n"
                                  "printf 'DURATION=4\\nFINGERPRINT=SCRIPTFP\\n'\n";

// What a test file holds: identification results, and tag values by type.
struct LookupFileSpec
{
    QString title;
    int track = 0;
    QMap<TagItemType, QString> tag;
    bool identified = false;
};

LookupFileSpec harbourTrack(const QString &title, int track)
{
    LookupFileSpec spec;
    spec.title = title;
    spec.track = track;
    spec.identified = true;
    // A duration and a fingerprint already: no program run.
    spec.tag = {{TagItemType::PlayDuration, QStringLiteral("3000")}, {TagItemType::Fingerprint, QStringLiteral("TAGFP")}};
    return spec;
}

} // namespace

class TestIdServerLookup : public QObject
{
    Q_OBJECT

    MetadataService _service;
    QTemporaryDir _dir;
    QByteArray _path;
    QObject *_root = nullptr;
    int _fileCount = 0;

    QString binDir() const { return _dir.filePath(QStringLiteral("bin")); }

    // The names of the files the fingerprint script was run on, in order.
    QStringList fingerprintedFiles() const
    {
        QFile file(QDir(binDir()).filePath(QStringLiteral("files")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList names;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                names.append(QFileInfo(QString::fromUtf8(line)).fileName());
        }
        return names;
    }

    IdAudioFile *makeFile(const LookupFileSpec &spec, const QString &name = QString())
    {
        const QString path =
            _dir.filePath(name.isEmpty() ? QStringLiteral("memory %1.mp3").arg(++_fileCount) : name);
        auto *audioFile = new AudioFile(new FileStream(path), _root);
        if (!spec.tag.isEmpty()) {
            auto *tag = new AudioTag;
            for (auto it = spec.tag.constBegin(); it != spec.tag.constEnd(); ++it)
                tag->setTagValue(it.key(), it.value(), 0);
            audioFile->setTag(tag, AudioTagType::All);
        }
        auto *file = new IdAudioFile(audioFile, _root);
        if (spec.identified) {
            IdArtistName artist;
            artist.setName(QStringLiteral("The Lanterns"));
            file->setIdentificationResult(IdSegmentInterpretation::Artist, QVariant::fromValue(artist));
            file->setIdentificationResult(IdSegmentInterpretation::Album, QStringLiteral("Harbour Lights"));
            file->setIdentificationResult(IdSegmentInterpretation::Title, spec.title);
            file->setIdentificationResult(IdSegmentInterpretation::TrackNumber, spec.track);
        }
        return file;
    }

    // A group of the kind whose files are all to be updated.
    IdAudioFileGroup *makeGroup(int kind, const QList<IdAudioFile *> &files)
    {
        auto *group = new IdAudioFileGroup(_root);
        group->kind = kind;
        if (kind == IdAudioFileGroup::singleArtistKind)
            group->artistName.setName(QStringLiteral("The Lanterns"));
        if (kind != IdAudioFileGroup::leftoverKind)
            group->album = QStringLiteral("Harbour Lights");
        group->files = files;
        group->filesToUpdate = QSet<IdAudioFile *>(files.cbegin(), files.cend());
        return group;
    }

    // The file elements of every automatic lookup, one text per request: "f<m> m:60=.. m:105=..".
    QStringList sentFingerprints() const
    {
        QStringList requests;
        for (const QList<TestSupport::SentLookupFile> &sent : TestSupport::sentLookupFiles(_service)) {
            QStringList files;
            for (const TestSupport::SentLookupFile &file : sent) {
                QStringList values;
                for (const QString &key : {QStringLiteral("60"), QStringLiteral("105")}) {
                    if (file.values.contains(key))
                        values.append(key + QLatin1Char('=') + file.values.value(key));
                }
                files.append(values.join(QLatin1Char(' ')));
            }
            requests.append(files.join(QStringLiteral(" | ")));
        }
        return requests;
    }

    static QString titleOf(ModelUpdateOperation &operation, const IdAudioFile *file)
    {
        if (!operation.audioFiles().contains(file->audioFile()))
            return QStringLiteral("(untouched)");
        return operation.newAudioTag(file->audioFile())->tagStrings(TagItemType::Title).join(QLatin1Char('|'));
    }

    // Sets a handler of the automatic lookup that uses the test's locals. The stand-in runs it on
    // its own thread, where it may still be at work after the lookup gave up on its answer: the
    // guard returned waits for it and puts the plain handler back, so that the locals outlive
    // every call of it however the test ends. Keep the guard after the locals it protects.
    [[nodiscard]] auto setLocalLookupHandler(const metadataservice::MetadataService::CallHandler &handler)
    {
        _service.setCallHandler(AutomaticLookup::apiId(), handler);
        return qScopeGuard([this] {
            _service.waitForExchanges(TestSupport::lookupServiceWaitLimit);
            _service.setCallHandler(AutomaticLookup::apiId(), &AutomaticLookup::answer);
        });
    }

    static bool hasArtwork(ModelUpdateOperation &operation, const IdAudioFile *file)
    {
        return operation.audioFiles().contains(file->audioFile())
               && !operation.newAudioTag(file->audioFile())->tagItems(TagItemType::Artwork).isEmpty();
    }

private slots:
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/coreutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
        IdArtistName::registerMetaType();
        PartialDateTime::registerMetaType();
        QVERIFY(_dir.isValid());
        _path = qgetenv("PATH");
        QVERIFY(!QFile::exists(IdFingerprinter::fingerprintProgramPath()));
        QString error;
        QVERIFY2(TestSupport::startLookupService(_service, &error), qPrintable(error));
        TestSupport::setAutomaticLookupSettings();
    }

    void init()
    {
        _root = new QObject;
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        _service.log().clear();
        _service.setCallHandler(AutomaticLookup::apiId(), &AutomaticLookup::answer);
        Settings::setBoolValue(ImageHandler::downloadArtworkSetting, false);
        QDir().mkpath(binDir());
        QFile script(QDir(binDir()).filePath(IdFingerprinter::fingerprintProgram));
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(idLookupScript);
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", QFile::encodeName(binDir()) + ':' + _path);
    }

    void cleanup()
    {
        delete _root;
        _root = nullptr;
        qputenv("PATH", _path);
        QDir(binDir()).removeRecursively();
    }

    // Only files whose tag holds both a duration and a fingerprint keep theirs; the others are
    // fingerprinted and sent with the program's values.
    void fingerprintProgramRuns()
    {
        LookupFileSpec both;
        both.tag = {{TagItemType::PlayDuration, QStringLiteral("1000")}, {TagItemType::Fingerprint, QStringLiteral("TAGFP")}};
        LookupFileSpec fingerprintOnly;
        fingerprintOnly.tag = {{TagItemType::Fingerprint, QStringLiteral("TAGFP")}};
        LookupFileSpec durationOnly;
        durationOnly.tag = {{TagItemType::PlayDuration, QStringLiteral("1000")}, {TagItemType::Title, QStringLiteral("x")}};
        const QList<IdAudioFile *> files = {makeFile(both, QStringLiteral("both.mp3")),
                                            makeFile(fingerprintOnly, QStringLiteral("fingerprint only.mp3")),
                                            makeFile(durationOnly, QStringLiteral("duration only.mp3")),
                                            makeFile(LookupFileSpec(), QStringLiteral("no tag.mp3"))};
        ModelUpdateOperation operation{AudioFileSelection()};
        IdServerLookupHandler::performServerLookup_E({makeGroup(IdAudioFileGroup::leftoverKind, files)}, nullptr,
                                                     &operation);
        // Several programs run at once, so the order in which they log their files is not fixed.
        QStringList fingerprinted = fingerprintedFiles();
        fingerprinted.sort();
        QCOMPARE(fingerprinted, QStringList({QStringLiteral("duration only.mp3"), QStringLiteral("fingerprint only.mp3"),
                                             QStringLiteral("no tag.mp3")}));
        QCOMPARE(sentFingerprints(), QStringList{QStringLiteral("60=TAGFP 105=1000 | 60=SCRIPTFP 105=4000"
                                                                " | 60=SCRIPTFP 105=4000 | 60=SCRIPTFP 105=4000")});

        // A group whose files hold both runs no program and still sends its request.
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        _service.log().clear();
        IdServerLookupHandler::performServerLookup_E({makeGroup(IdAudioFileGroup::leftoverKind, {files.first()})},
                                                     nullptr, &operation);
        QCOMPARE(fingerprintedFiles().size(), 3);
        QCOMPARE(sentFingerprints(), QStringList{QStringLiteral("60=TAGFP 105=1000")});
    }

    void artwork_data()
    {
        QTest::addColumn<int>("albumKind");
        QTest::addColumn<int>("leftoverCount");
        QTest::addColumn<bool>("download");
        QTest::addColumn<bool>("albumCovers");
        QTest::addColumn<bool>("leftoverCovers");

        QTest::newRow("one artist, 250 files in all") << IdAudioFileGroup::singleArtistKind << 249 << true << true << true;
        QTest::newRow("one artist, 251 files in all") << IdAudioFileGroup::singleArtistKind << 250 << true << true << false;
        QTest::newRow("various artists, 251 files in all")
            << IdAudioFileGroup::variousArtistsKind << 250 << true << true << false;
        QTest::newRow("download off") << IdAudioFileGroup::singleArtistKind << 1 << false << false << false;
    }

    // Album groups get covers whenever the setting is on; the leftovers only while the groups of
    // the call hold no more than 250 files together.
    void artwork()
    {
        QFETCH(int, albumKind);
        QFETCH(int, leftoverCount);
        QFETCH(bool, download);
        QFETCH(bool, albumCovers);
        QFETCH(bool, leftoverCovers);
        Settings::setBoolValue(ImageHandler::downloadArtworkSetting, download);
        IdAudioFile *albumFile = makeFile(harbourTrack(QStringLiteral("Lantern Light"), 1));
        QList<IdAudioFile *> leftovers{makeFile(harbourTrack(QStringLiteral("Fog Bell"), 6))};
        LookupFileSpec plain;
        plain.tag = harbourTrack(QString(), 0).tag;
        while (leftovers.size() < leftoverCount)
            leftovers.append(makeFile(plain));
        ModelUpdateOperation operation{AudioFileSelection()};
        IdServerLookupHandler::performServerLookup_E(
            {makeGroup(albumKind, {albumFile}), makeGroup(IdAudioFileGroup::leftoverKind, leftovers)}, nullptr,
            &operation);
        QVERIFY(fingerprintedFiles().isEmpty());
        QCOMPARE(titleOf(operation, albumFile), QStringLiteral("Lantern Light"));
        QCOMPARE(titleOf(operation, leftovers.first()), QStringLiteral("Fog Bell"));
        QCOMPARE(hasArtwork(operation, albumFile), albumCovers);
        QCOMPARE(hasArtwork(operation, leftovers.first()), leftoverCovers);
    }

    // The progress gets one child per group, weighted by its files, and is finished at the end; an
    // empty list writes nothing and finishes it at once.
    void progress_data()
    {
        QTest::addColumn<int>("groupCount");
        QTest::newRow("no group") << 0;
        QTest::newRow("two groups") << 2;
    }

    void progress()
    {
        QFETCH(int, groupCount);
        QList<const IdAudioFileGroup *> groups;
        for (int i = 0; i < groupCount; ++i)
            groups.append(makeGroup(IdAudioFileGroup::singleArtistKind,
                                    {makeFile(harbourTrack(QStringLiteral("Lantern Light"), 1))}));
        CombinedProgressObject progress;
        ModelUpdateOperation operation{AudioFileSelection()};
        IdServerLookupHandler::performServerLookup_E(groups, &progress, &operation);
        QCOMPARE(progress.state(), ProgressObject::Finished);
        QCOMPARE(progress.childProgressCount(), groupCount);
        QCOMPARE(operation.audioFiles().size(), groupCount);
        QCOMPARE(TestSupport::settledLog(_service).entriesOf(AutomaticLookup::apiId()).size(), groupCount);
    }

    // A cancel during the second request: that answer is not written, the first group's stays,
    // and the third group is not asked for.
    void cancelDuringRequest()
    {
        QList<IdAudioFile *> files;
        QList<const IdAudioFileGroup *> groups;
        for (const auto &track : {qMakePair(QStringLiteral("Lantern Light"), 1), qMakePair(QStringLiteral("Fog Bell"), 6),
                                  qMakePair(QStringLiteral("Homeward"), 10)}) {
            files.append(makeFile(harbourTrack(track.first, track.second)));
            groups.append(makeGroup(IdAudioFileGroup::singleArtistKind, {files.last()}));
        }
        CombinedProgressObject progress;
        std::atomic<int> requests{0};
        const auto restore =
            setLocalLookupHandler([&](const metadataservice::ServiceCall &call, const MetadataService &service) {
                if (++requests == 2)
                    progress.cancel();
                return AutomaticLookup::answer(call, service);
            });
        ModelUpdateOperation operation{AudioFileSelection()};
        IdServerLookupHandler::performServerLookup_E(groups, &progress, &operation);
        QCOMPARE(requests.load(), 2);
        QCOMPARE(progress.state(), ProgressObject::Canceled);
        QCOMPARE(titleOf(operation, files.at(0)), QStringLiteral("Lantern Light"));
        QCOMPARE(titleOf(operation, files.at(1)), QStringLiteral("(untouched)"));
        QCOMPARE(titleOf(operation, files.at(2)), QStringLiteral("(untouched)"));
    }

    void oneTrackPerFile_data()
    {
        // Two files of one album group, each "identified title|identified track|tag title|tag
        // track|tag album"; the service gives each the track of its identified number. The second
        // file may be context only. Each file's title and track afterwards ("-" for none), and the
        // file left unchanged (-1 for none).
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("secondUpdated");
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<int>("leftUnchanged");

        QTest::newRow("different tracks") << "Lantern Light|1|||" << "Fog Bell|6|||" << true
                                          << QStringList({"Lantern Light 1", "Fog Bell 6"}) << -1;
        QTest::newRow("the better match keeps the track")
            << "Harbour Wall|6|||" << "Fog Bell|6|||" << true << QStringList({"-", "Fog Bell 6"}) << 0;
        QTest::newRow("the title of the tag counts")
            << "first|6|||" << "second|6|Fog Bell||" << true << QStringList({"-", "Fog Bell 6"}) << 0;
        QTest::newRow("equal matches: the first keeps the track")
            << "first|6|||" << "second|6|||" << true << QStringList({"Fog Bell 6", "-"}) << 1;
        QTest::newRow("a file keeps the track its tag held")
            << "Fog Bell|6|Harbour Wall|2|Harbour Lights" << "second|6|Fog Bell|6|Harbour Lights" << true
            << QStringList({"Harbour Wall 2", "Fog Bell 6"}) << 0;
        QTest::newRow("a context file keeps its track")
            << "Fog Bell|6|||" << "second|6|Fog Bell|6|Harbour Lights" << false << QStringList({"-", "Fog Bell 6"}) << 0;
        QTest::newRow("the same track of another album")
            << "Fog Bell|6|||" << "second|6|Fog Bell|6|Lowland Songs" << false
            << QStringList({"Fog Bell 6", "Fog Bell 6"}) << -1;
    }

    // The service matches each file on its own; no two files of a group leave the stage with one
    // track of one release. The file left unchanged is named in a warning.
    void oneTrackPerFile()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, secondUpdated);
        QFETCH(QStringList, results);
        QFETCH(int, leftUnchanged);
        QList<IdAudioFile *> files;
        for (const QString &text : {first, second}) {
            const QStringList parts = text.split(QLatin1Char('|'));
            LookupFileSpec spec = harbourTrack(parts.at(0), parts.at(1).toInt());
            const QPair<TagItemType, int> fields[] = {
                {TagItemType::Title, 2}, {TagItemType::TrackNumber, 3}, {TagItemType::Album, 4}};
            for (const auto &field : fields) {
                if (!parts.at(field.second).isEmpty())
                    spec.tag.insert(field.first, parts.at(field.second));
            }
            if (!parts.at(4).isEmpty())
                spec.tag.insert(TagItemType::AlbumArtist, QStringLiteral("The Lanterns"));
            files.append(makeFile(spec));
        }
        IdAudioFileGroup *group = makeGroup(IdAudioFileGroup::singleArtistKind, files);
        if (!secondUpdated)
            group->filesToUpdate.remove(files.at(1));
        BufferedLogger logger;
        ModelUpdateOperation operation{AudioFileSelection()};
        IdServerLookupHandler::performServerLookup_E({group}, nullptr, &operation);
        QStringList seen;
        for (const IdAudioFile *file : files) {
            const AudioTag *tag = operation.audioFiles().contains(file->audioFile())
                                      ? operation.newAudioTag(file->audioFile())
                                      : file->audioFile()->tag(AudioTagType::All);
            const QString text =
                (tag->tagString(TagItemType::Title, 0) + QLatin1Char(' ') + tag->tagString(TagItemType::TrackNumber, 0)).trimmed();
            seen.append(text.isEmpty() ? QStringLiteral("-") : text);
        }
        QCOMPARE(seen, results);
        QStringList warned;
        for (const LogEvent &event : logger.events()) {
            if (event.id() == 0x1f78ac69_msg)
                warned.append(event.arguments().value(0).toString());
        }
        QStringList expected;
        if (leftUnchanged >= 0)
            expected.append(QDir::toNativeSeparators(files.at(leftUnchanged)->audioFile()->stream()->name()));
        QCOMPARE(warned, expected);
        // A file left unchanged keeps every value of its tag.
        if (leftUnchanged >= 0 && operation.audioFiles().contains(files.at(leftUnchanged)->audioFile())) {
            const AudioFile *audioFile = files.at(leftUnchanged)->audioFile();
            QVERIFY(AudioTag::differentTagItemTypes(operation.newAudioTag(audioFile), audioFile->tag(AudioTagType::All)).isEmpty());
        }
    }

    // A request that fails on every attempt ends the stage with its exception; the group written
    // before stays in the operation.
    void failedRequest()
    {
        const QList<IdAudioFile *> files = {makeFile(harbourTrack(QStringLiteral("Lantern Light"), 1)),
                                            makeFile(harbourTrack(QStringLiteral("Fog Bell"), 6))};
        std::atomic<int> requests{0};
        const auto restore =
            setLocalLookupHandler([&](const metadataservice::ServiceCall &call, const MetadataService &service) {
                if (++requests == 1)
                    return AutomaticLookup::answer(call, service);
                MetadataService::CallResult refused;
                refused.errorCode = MetadataService::unknownApiError();
                return refused;
            });
        ModelUpdateOperation operation{AudioFileSelection()};
        QVERIFY_EXCEPTION_THROWN(IdServerLookupHandler::performServerLookup_E(
                                     {makeGroup(IdAudioFileGroup::singleArtistKind, {files.at(0)}),
                                      makeGroup(IdAudioFileGroup::singleArtistKind, {files.at(1)})},
                                     nullptr, &operation),
                                 Exception);
        QCOMPARE(requests.load(), 4); // one, then three attempts
        QCOMPARE(titleOf(operation, files.at(0)), QStringLiteral("Lantern Light"));
        QCOMPARE(titleOf(operation, files.at(1)), QStringLiteral("(untouched)"));
    }
};

} // namespace IdServerLookupTests

QUAVERO_TEST_APP_MAIN(IdServerLookupTests::TestIdServerLookup)
#include "tst_idserverlookup.moc"
