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
#include "coreutil/MessageType.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/Settings.h"
#include "metadataservice/AutomaticLookup.h"
#include "metadataservice/MetadataService.h"
#include "metadataservice/XmlElement.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// Fails as the real program does on a file too short or too quiet for a fingerprint: the files
// whose names say "short"; prints a usable result for the others.
constexpr char idLookupShortScript[] = "#!/bin/sh\n"
                                       "case \"$1\" in *short*) echo 'ERROR: Empty fingerprint' >&2; exit 3;; esac\n"
                                       "printf 'DURATION=4\\nFINGERPRINT=SCRIPTFP\\n'\n";

// What a test file holds: identification results, and tag values by type.
struct LookupFileSpec
{
    QString title;
    int track = 0;
    QMap<TagItemType, QString> tag;
    bool identified = false;
    // What the identification found besides title and track; disc 0 for none.
    QString album = QStringLiteral("Harbour Lights");
    QString artist = QStringLiteral("The Lanterns");
    int disc = 0;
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

    // With tagged given, the file's tag is a copy of it instead of the spec's.
    IdAudioFile *makeFile(const LookupFileSpec &spec, const QString &name = QString(),
                          const AudioTag *tagged = nullptr)
    {
        const QString path =
            _dir.filePath(name.isEmpty() ? QStringLiteral("memory %1.mp3").arg(++_fileCount) : name);
        auto *audioFile = new AudioFile(new FileStream(path), _root);
        if (tagged) {
            auto *tag = new AudioTag;
            tag->copyTagItemsFrom(tagged);
            audioFile->setTag(tag, AudioTagType::All);
        } else if (!spec.tag.isEmpty()) {
            auto *tag = new AudioTag;
            for (auto it = spec.tag.constBegin(); it != spec.tag.constEnd(); ++it)
                tag->setTagValue(it.key(), it.value(), 0);
            audioFile->setTag(tag, AudioTagType::All);
        }
        auto *file = new IdAudioFile(audioFile, _root);
        if (spec.identified) {
            IdArtistName artist;
            artist.setName(spec.artist);
            file->setIdentificationResult(IdSegmentInterpretation::Artist, QVariant::fromValue(artist));
            file->setIdentificationResult(IdSegmentInterpretation::Album, spec.album);
            file->setIdentificationResult(IdSegmentInterpretation::Title, spec.title);
            file->setIdentificationResult(IdSegmentInterpretation::TrackNumber, spec.track);
            if (spec.disc > 0)
                file->setIdentificationResult(IdSegmentInterpretation::DiscNumber, spec.disc);
        }
        return file;
    }

    // A group of the kind whose files are all to be updated.
    IdAudioFileGroup *makeGroup(int kind, const QList<IdAudioFile *> &files,
                                const QString &album = QStringLiteral("Harbour Lights"),
                                const QString &artist = QStringLiteral("The Lanterns"))
    {
        auto *group = new IdAudioFileGroup(_root);
        group->kind = kind;
        if (kind == IdAudioFileGroup::singleArtistKind)
            group->artistName.setName(artist);
        if (kind != IdAudioFileGroup::leftoverKind)
            group->album = album;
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

    // A file the program cannot fingerprint is still looked up by its tags and name: when the
    // service identifies it, the failure is a note beside the result; else it is the error.
    void fingerprintFailure_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("track");
        QTest::addColumn<bool>("identified");
        // The file's tags already as the answer gives them: the run changes nothing, and the file
        // is identified all the same.
        QTest::addColumn<bool>("taggedAlready");
        QTest::newRow("identified all the same") << "Fog Bell" << 6 << true << false;
        QTest::newRow("identified, tagged as the answer already") << "Fog Bell" << 6 << true << true;
        QTest::newRow("not identified") << "Rehearsal Tape" << 42 << false << false;
    }

    void fingerprintFailure()
    {
        QFETCH(QString, title);
        QFETCH(int, track);
        QFETCH(bool, identified);
        QFETCH(bool, taggedAlready);
        QFile script(QDir(binDir()).filePath(IdFingerprinter::fingerprintProgram));
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(idLookupShortScript);
        script.close();
        LookupFileSpec spec = harbourTrack(title, track);
        spec.tag.clear();
        IdAudioFile *other = makeFile(harbourTrack(QStringLiteral("Lantern Light"), 1));
        IdAudioFile *file = makeFile(spec, QStringLiteral("short.mp3"));
        if (taggedAlready) {
            ModelUpdateOperation first{AudioFileSelection()};
            IdServerLookupHandler::performServerLookup_E(
                {makeGroup(IdAudioFileGroup::singleArtistKind, {other, file})}, nullptr, &first);
            QCOMPARE(titleOf(first, file), title);
            file = makeFile(spec, QStringLiteral("short.mp3"), first.newAudioTag(file->audioFile()));
        }
        BufferedLogger logger;
        ModelUpdateOperation operation{AudioFileSelection()};
        IdServerLookupHandler::performServerLookup_E({makeGroup(IdAudioFileGroup::singleArtistKind, {other, file})},
                                                     nullptr, &operation);
        QCOMPARE(titleOf(operation, file), identified ? title : QString());
        if (taggedAlready)
            QVERIFY(AudioTag::differentTagItemTypes(operation.newAudioTag(file->audioFile()),
                                                    file->audioFile()->tag(AudioTagType::All))
                        .isEmpty());
        QStringList told;
        for (const LogEvent &event : logger.events()) {
            if (event.id() == 0xdda20a3d_msg || event.id() == 0xfabdf752_msg)
                told.append(QStringLiteral("%1 %2 %3").arg(event.type() == MessageType::Error ? "error" : "note",
                                                         QFileInfo(event.arguments().value(0).toString()).fileName(),
                                                         event.arguments().value(1).toString()));
        }
        QCOMPARE(told, QStringList{QStringLiteral("%1 short.mp3 The audio file is too short or too quiet to be fingerprinted.")
                                       .arg(identified ? "note" : "error")});
        QCOMPARE(logger.containsId(0xdda20a3d_msg), identified);
        if (identified)
            QCOMPARE(logger.lastErrorOrWarning().type(), MessageType::None);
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

    // A file's linked cover whose file holds no image (the folder's cover.jpg is text) is sent and
    // named back by the service, but it does not stand before the album's downloaded covers.
    void coverWithoutImageFollowsImages()
    {
        Settings::setBoolValue(ImageHandler::downloadArtworkSetting, true);
        QFile text(_dir.filePath(QStringLiteral("cover.jpg")));
        QVERIFY(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
        text.write("This is no picture.\n");
        text.close();
        const LookupFileSpec spec = harbourTrack(QStringLiteral("Lantern Light"), 1);
        AudioTag tagged;
        for (auto it = spec.tag.constBegin(); it != spec.tag.constEnd(); ++it)
            tagged.setTagValue(it.key(), it.value(), 0);
        const QString name = QStringLiteral("linked.mp3");
        tagged.appendTagItem(
            new ArtworkTagItem(_dir.filePath(name), QStringLiteral("cover.jpg"), ArtworkTagType::FrontCover, QString()));
        IdAudioFile *file = makeFile(spec, name, &tagged);
        ModelUpdateOperation operation{AudioFileSelection()};
        IdServerLookupHandler::performServerLookup_E({makeGroup(IdAudioFileGroup::singleArtistKind, {file})}, nullptr,
                                                     &operation);
        QStringList covers; // "image" or "link" for each, in tag order
        for (const TagItem *item : operation.newAudioTag(file->audioFile())->tagItems(TagItemType::Artwork)) {
            const auto *cover = static_cast<const ArtworkTagItem *>(item);
            covers.append(cover->image().isEmpty() ? cover->link() : QStringLiteral("image"));
        }
        QVERIFY2(covers.size() >= 2, qPrintable(covers.join(QLatin1Char(' '))));
        QCOMPARE(covers.last(), QStringLiteral("cover.jpg"));
        QCOMPARE(covers.count(QStringLiteral("image")), covers.size() - 1);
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
        // Two files of one album group (or the first in an album group and the second in a group
        // of leftovers, looked up after it), each "identified title|identified track|tag title|tag
        // track|tag album|identified disc"; the service gives each the track of its identified
        // number (and disc) or title, on the release of the album named. The second file may be
        // context only. Each file's title and track afterwards ("-" for none), and the file left
        // unchanged (-1 for none).
        QTest::addColumn<QString>("album"); // "harbour": one disc, "granary": two discs
        QTest::addColumn<bool>("twoGroups");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("secondUpdated");
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<int>("leftUnchanged");

        QTest::newRow("different tracks") << "harbour" << false << "Lantern Light|1||||" << "Fog Bell|6||||" << true
                                          << QStringList({"Lantern Light 1", "Fog Bell 6"}) << -1;
        QTest::newRow("the better match keeps the track")
            << "harbour" << false << "Harbour Wall|6||||" << "Fog Bell|6||||" << true << QStringList({"-", "Fog Bell 6"}) << 0;
        QTest::newRow("the title of the tag counts")
            << "harbour" << false << "first|6||||" << "second|6|Fog Bell|||" << true << QStringList({"-", "Fog Bell 6"}) << 0;
        QTest::newRow("equal matches: the first keeps the track")
            << "harbour" << false << "first|6||||" << "second|6||||" << true << QStringList({"Fog Bell 6", "-"}) << 1;
        QTest::newRow("a file keeps the track its tag held")
            << "harbour" << false << "Fog Bell|6|Harbour Wall|2|Harbour Lights|" << "second|6|Fog Bell|6|Harbour Lights|"
            << true << QStringList({"Harbour Wall 2", "Fog Bell 6"}) << 0;
        // A copy of a tagged track beside its original: both held the track, one gets it.
        QTest::newRow("two files that held the track")
            << "harbour" << false << "Fog Bell|6|Fog Bell|6|Harbour Lights|" << "Fog Bell|6|Fog Bell|6|Harbour Lights|"
            << true << QStringList({"Fog Bell 6", "Fog Bell 6"}) << 1;
        QTest::newRow("two files that held the track, the second by a better match")
            << "harbour" << false << "Fog Bell (1)|6|Fog Bell|6|Harbour Lights|" << "Fog Bell|6|Fog Bell|6|Harbour Lights|"
            << true << QStringList({"Fog Bell 6", "Fog Bell 6"}) << 0;
        QTest::newRow("a context file keeps its track")
            << "harbour" << false << "Fog Bell|6||||" << "second|6|Fog Bell|6|Harbour Lights|" << false
            << QStringList({"-", "Fog Bell 6"}) << 0;
        QTest::newRow("the same track of another album")
            << "harbour" << false << "Fog Bell|6||||" << "second|6|Fog Bell|6|Lowland Songs|" << false
            << QStringList({"Fog Bell 6", "Fog Bell 6"}) << -1;
        // The disc is part of a track: one number on two discs is two tracks.
        QTest::newRow("one number on two discs")
            << "granary" << false << "Grain Store Waltz|3||||1" << "Copper Kettle|3||||2" << true
            << QStringList({"Grain Store Waltz 3", "Copper Kettle 3"}) << -1;
        QTest::newRow("one number on one disc")
            << "granary" << false << "Copper Kettle|3||||2" << "Copper Kettle|3||||2" << true
            << QStringList({"Copper Kettle 3", "-"}) << 1;
        // A copy that formed no album with the others is looked up after them, on its own.
        QTest::newRow("a copy in another group")
            << "harbour" << true << "Fog Bell|6||||" << "Fog Bell|6||||" << true << QStringList({"Fog Bell 6", "-"}) << 1;
        QTest::newRow("other tracks in two groups")
            << "harbour" << true << "Lantern Light|1||||" << "Fog Bell|6||||" << true
            << QStringList({"Lantern Light 1", "Fog Bell 6"}) << -1;
    }

    // The service matches each file on its own; no two files of the groups of a folder leave the
    // stage with one track of one release. The file left unchanged is named in a warning.
    void oneTrackPerFile()
    {
        QFETCH(QString, album);
        QFETCH(bool, twoGroups);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, secondUpdated);
        QFETCH(QStringList, results);
        QFETCH(int, leftUnchanged);
        const bool granary = album == QLatin1String("granary");
        const QString albumName = granary ? QStringLiteral("Live at the Granary") : QStringLiteral("Harbour Lights");
        const QString artistName = granary ? QStringLiteral("Ada Quill") : QStringLiteral("The Lanterns");
        QList<IdAudioFile *> files;
        for (const QString &text : {first, second}) {
            const QStringList parts = text.split(QLatin1Char('|'));
            LookupFileSpec spec = harbourTrack(parts.at(0), parts.at(1).toInt());
            spec.album = albumName;
            spec.artist = artistName;
            spec.disc = parts.at(5).toInt();
            const QPair<TagItemType, int> fields[] = {
                {TagItemType::Title, 2}, {TagItemType::TrackNumber, 3}, {TagItemType::Album, 4}};
            for (const auto &field : fields) {
                if (!parts.at(field.second).isEmpty())
                    spec.tag.insert(field.first, parts.at(field.second));
            }
            if (!parts.at(4).isEmpty())
                spec.tag.insert(TagItemType::AlbumArtist, artistName);
            files.append(makeFile(spec));
        }
        QList<const IdAudioFileGroup *> groups;
        IdAudioFileGroup *group = makeGroup(IdAudioFileGroup::singleArtistKind,
                                            twoGroups ? QList<IdAudioFile *>{files.first()} : files, albumName, artistName);
        groups.append(group);
        if (twoGroups) {
            group = makeGroup(IdAudioFileGroup::leftoverKind, {files.at(1)});
            groups.append(group);
        }
        if (!secondUpdated)
            group->filesToUpdate.remove(files.at(1));
        BufferedLogger logger;
        ModelUpdateOperation operation{AudioFileSelection()};
        IdServerLookupHandler::performServerLookup_E(groups, nullptr, &operation);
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

    void notIdentified_data()
    {
        // A file of a group: its identified title and track, whether it is to be updated, whether
        // the service finds a release at all. The message naming it (0 for none).
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("track");
        QTest::addColumn<bool>("updated");
        QTest::addColumn<bool>("releaseFound");
        QTest::addColumn<unsigned int>("messageId");
        QTest::newRow("identified") << "Fog Bell" << 6 << true << true << 0u;
        QTest::newRow("no track on the release") << "Rehearsal Tape" << 42 << true << true << unsigned(0x5e0c2b03_msg);
        QTest::newRow("no release") << "Rehearsal Tape" << 42 << true << false << unsigned(0x4fb00ac0_msg);
        QTest::newRow("context file") << "Rehearsal Tape" << 42 << false << true << 0u;
    }

    // A file the service gives nothing keeps its tags and is named in a warning, with the album the
    // service found, when it found one.
    void notIdentified()
    {
        QFETCH(QString, title);
        QFETCH(int, track);
        QFETCH(bool, updated);
        QFETCH(bool, releaseFound);
        QFETCH(unsigned int, messageId);
        IdAudioFile *other = makeFile(harbourTrack(QStringLiteral("Lantern Light"), 1));
        IdAudioFile *file = makeFile(harbourTrack(title, track));
        IdAudioFileGroup *group = makeGroup(IdAudioFileGroup::singleArtistKind, {other, file});
        if (!updated)
            group->filesToUpdate.remove(file);
        // An answer of empty file elements: no release, no track.
        const auto restore =
            setLocalLookupHandler([&](const metadataservice::ServiceCall &call, const MetadataService &service) {
                if (releaseFound)
                    return AutomaticLookup::answer(call, service);
                MetadataService::CallResult result;
                metadataservice::XmlElement answer(QStringLiteral("g"));
                for (int i = 0; i < call.data.child(QStringLiteral("g"))->childrenNamed(QStringLiteral("f")).size(); ++i)
                    answer.appendChild(metadataservice::XmlElement(QStringLiteral("f")));
                result.data.appendChild(answer);
                return result;
            });
        BufferedLogger logger;
        ModelUpdateOperation operation{AudioFileSelection()};
        IdServerLookupHandler::performServerLookup_E({group}, nullptr, &operation);
        QStringList named;
        for (const LogEvent &event : logger.events()) {
            if (event.id() == 0x5e0c2b03_msg || event.id() == 0x4fb00ac0_msg)
                named.append(QStringLiteral("%1 %2").arg(event.id(), 0, 16).arg(event.arguments().value(0).toString()));
        }
        const QString path = QDir::toNativeSeparators(file->audioFile()->stream()->name());
        QStringList expected;
        // Without a release the other file is not identified either.
        if (!releaseFound)
            expected.append(QStringLiteral("%1 %2").arg(messageId, 0, 16).arg(QDir::toNativeSeparators(other->audioFile()->stream()->name())));
        if (messageId)
            expected.append(QStringLiteral("%1 %2").arg(messageId, 0, 16).arg(path));
        QCOMPARE(named, expected);
        if (messageId == 0x5e0c2b03_msg) {
            QCOMPARE(logger.lastOfType({MessageType::Warning}).message(),
                     path + QStringLiteral(" was not identified: the online database found no track for it on the album "
                                           "\"Harbour Lights\". Its tags are left unchanged."));
        }
        // Its tags are as they were.
        if (messageId && operation.audioFiles().contains(file->audioFile()))
            QVERIFY(AudioTag::differentTagItemTypes(operation.newAudioTag(file->audioFile()),
                                                    file->audioFile()->tag(AudioTagType::All))
                        .isEmpty());
        QCOMPARE(titleOf(operation, other), releaseFound ? QStringLiteral("Lantern Light") : QString());
    }

    void splitReleases_data()
    {
        // The files of a folder's groups (the first half in one group, the rest in another), each
        // "release|release group|album|how": "u" the operation gives it these values, "c" its own
        // tag holds them (context, or a file the operation leaves alone). Release "A" is the British
        // one, "B" the German one. The files named, and the text of the first warning.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QList<int>>("named");
        QTest::addColumn<QString>("message");
        const QString bInsteadOfA = QStringLiteral(
            "The tags of <2> come from another release version of the album \"Harbour Lights\" (The Lanterns, Germany, "
            "2005) than those of the other files of the album in the same folder (The Lanterns, United Kingdom, "
            "2004-03-15).");
        QTest::newRow("one release") << QStringList{"A|G|Harbour Lights|u", "A|G|Harbour Lights|u", "A|G|Harbour Lights|u"}
                                     << QList<int>{} << "";
        QTest::newRow("one file on another release")
            << QStringList{"A|G|Harbour Lights|u", "A|G|Harbour Lights|u", "B|G|Harbour Lights|u"} << QList<int>{2}
            << bInsteadOfA;
        QTest::newRow("the release most files hold")
            << QStringList{"B|G|Harbour Lights|u", "A|G|Harbour Lights|u", "A|G|Harbour Lights|u"} << QList<int>{0} << "";
        QTest::newRow("equal counts: the release met first")
            << QStringList{"A|G|Harbour Lights|u", "B|G|Harbour Lights|u"} << QList<int>{1} << "";
        QTest::newRow("another album") << QStringList{"A|G|Harbour Lights|u", "B|H|Lowland Songs|u"} << QList<int>{} << "";
        QTest::newRow("without release groups: the album's name")
            << QStringList{"A||Harbour Lights|u", "A||Harbour Lights|u", "B||harbour lights|u"} << QList<int>{2} << "";
        QTest::newRow("a file that holds another release already")
            << QStringList{"A|G|Harbour Lights|u", "A|G|Harbour Lights|u", "B|G|Harbour Lights|c"} << QList<int>{2}
            << bInsteadOfA;
        QTest::newRow("nothing of the album changed")
            << QStringList{"A|G|Harbour Lights|c", "B|G|Harbour Lights|c"} << QList<int>{} << "";
        QTest::newRow("no release id") << QStringList{"A|G|Harbour Lights|u", "|G|Harbour Lights|u"} << QList<int>{} << "";
    }

    // One album of a folder tagged from two of its releases: every file that is not on the
    // release most of the album's files hold is named.
    void splitReleases()
    {
        QFETCH(QStringList, files);
        QFETCH(QList<int>, named);
        QFETCH(QString, message);
        ModelUpdateOperation operation{AudioFileSelection()};
        QList<IdAudioFile *> made;
        QSet<IdAudioFile *> unchanged;
        for (const QString &text : files) {
            const QStringList parts = text.split(QLatin1Char('|'));
            QMap<TagItemType, QString> values;
            if (!parts.at(0).isEmpty()) {
                const bool british = parts.at(0) == QLatin1String("A");
                values.insert(TagItemType::AlbumMbid, QStringLiteral("release-") + parts.at(0));
                values.insert(TagItemType::ReleaseCountry, british ? QStringLiteral("GB") : QStringLiteral("DE"));
                values.insert(TagItemType::ReleaseDate, british ? QStringLiteral("2004-03-15") : QStringLiteral("2005"));
            }
            if (!parts.at(1).isEmpty())
                values.insert(TagItemType::ReleaseGroupMbid, QStringLiteral("group-") + parts.at(1));
            values.insert(TagItemType::Album, parts.at(2));
            values.insert(TagItemType::AlbumArtist, QStringLiteral("The Lanterns"));
            LookupFileSpec spec;
            if (parts.at(3) == QLatin1String("c"))
                spec.tag = values;
            IdAudioFile *file = makeFile(spec);
            if (parts.at(3) == QLatin1String("u")) {
                AudioTag *tag = operation.newAudioTag(file->audioFile());
                for (auto it = values.cbegin(); it != values.cend(); ++it)
                    tag->setTagValue(it.key(), it.value(), 0);
            } else {
                unchanged.insert(file);
            }
            made.append(file);
        }
        const int half = (made.size() + 1) / 2;
        IdAudioFileGroup *first = makeGroup(IdAudioFileGroup::singleArtistKind, made.mid(0, half));
        IdAudioFileGroup *second = makeGroup(IdAudioFileGroup::leftoverKind, made.mid(half));
        // A file the operation leaves alone may be to be updated all the same.
        second->filesToUpdate.subtract(unchanged);
        BufferedLogger logger;
        IdServerLookupHandler::warnOfSplitReleases({first, second}, &operation);
        QList<int> warned;
        QStringList texts;
        for (const LogEvent &event : logger.events()) {
            if (event.id() != 0x4f0b334c_msg)
                continue;
            texts.append(event.message());
            for (int i = 0; i < made.size(); ++i) {
                if (event.arguments().value(0).toString() == QDir::toNativeSeparators(made.at(i)->audioFile()->stream()->name()))
                    warned.append(i);
            }
        }
        QCOMPARE(warned, named);
        if (!message.isEmpty()) {
            for (int i = 0; i < made.size(); ++i)
                message.replace(QStringLiteral("<%1>").arg(i), QDir::toNativeSeparators(made.at(i)->audioFile()->stream()->name()));
            QCOMPARE(texts.value(0), message);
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
