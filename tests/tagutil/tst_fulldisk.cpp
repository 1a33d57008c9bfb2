// Saves that need more room than the disk has left: each ends in an Exception and leaves the file
// byte for byte as it was, whether nothing is free or half of what the save needs. Run through a
// stream that runs out of room at a set size, and on a real small tmpfs where the test may mount
// one. With room enough, the same save then succeeds, so it is the room that refused it. A save
// that fails at any one of its writes leaves the file as it was too.
#include "support/TestMain.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/MessageId.h"
#include "support/FaultyStream.h"
#include "support/Fixtures.h"
#include "support/SmallFileSystem.h"
#include "support/TestCatalogue.h"
#include "support/TestFiles.h"
#include "support/ThrownException.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioStream.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace FullDiskTests {

using namespace TestSupport;

namespace {

enum class Disk { Stream, Tmpfs };

// A comment far larger than any padding a fixture holds: every save must move audio or grow.
QString longComment()
{
    QString text;
    for (int i = 0; text.size() < 100000; ++i)
        text += QStringLiteral("Line %1 of a long comment. ").arg(i);
    return text;
}

// The combined tag of a read stream with the long comment, and long lyrics where a container cuts
// comments short; a stream without tags gets one.
void addLongComment(AudioStream *stream, bool lyrics = false)
{
    AudioTag *tag = stream->tag(AudioTagType::All);
    if (!tag) {
        tag = new AudioTag;
        stream->setTag(tag, AudioTagType::All);
    }
    QVERIFY(tag->setTagValues(TagItemType::Comment, {longComment()}, false));
    if (lyrics)
        QVERIFY(tag->setTagValues(TagItemType::Lyrics, {longComment()}, false));
}

AudioTaggingOptions optionsFor(bool id3v1AndApe)
{
    AudioTaggingOptions options;
    // The two saves of a row must write the same bytes.
    options.updateTaggingDate = false;
    if (id3v1AndApe) {
        // Both tags go after the audio, one after the other.
        options.writtenTagTypes[AudioStreamType::Mpeg] = {
            {AudioTagType::Id3v1, WrittenTagUpdateType::Save},
            {AudioTagType::Id3v2, WrittenTagUpdateType::Keep},
            {AudioTagType::Lyrics3, WrittenTagUpdateType::Keep},
            {AudioTagType::Ape, WrittenTagUpdateType::Save},
        };
    }
    return options;
}

} // namespace

} // namespace FullDiskTests
Q_DECLARE_METATYPE(FullDiskTests::Disk)
namespace FullDiskTests {

class TestFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        loadCatalogue(QStringLiteral(":/translations/tagutil.xml"));
        QVERIFY2(!Fixtures::dir().isEmpty(), qPrintable(Fixtures::lastError()));
    }

    void failedSaveLeavesFileAsItWas_data()
    {
        QTest::addColumn<Disk>("disk");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("id3v1AndApe");
        QTest::addColumn<bool>("halfFree");
        const struct
        {
            const char *name;
            const char *fixture;
            bool id3v1AndApe;
            // Saved only as files: a stream in memory is edited directly, and only files get the
            // record of edits that takes the whole room before anything is written.
            bool fileOnly;
        } saves[] = {
            {"ID3v2 grows", "mpeg/id3v23.mp3", false, false},
            {"ID3v2 inserted", "mpeg/cbr128.mp3", false, false},
            {"ID3v1 and APE appended", "mpeg/cbr128.mp3", true, false},
            {"FLAC grows", "flac/tagged.flac", false, false},
            {"Ogg grows", "ogg/vorbis.ogg", false, false},
            {"WAVE, LIST before the data", "riff/info.wav", false, true},
            {"WAVE, LIST after the data", "riff/info-after-data.wav", false, true},
            {"AIFF", "aiff/text.aiff", false, true},
            {"MP4, moov first", "mp4/faststart.m4a", false, true},
            {"MP4, moov last", "mp4/aac.m4a", false, true},
        };
        for (const Disk disk : {Disk::Stream, Disk::Tmpfs}) {
            for (const auto &save : saves) {
                if (save.fileOnly && disk == Disk::Stream)
                    continue;
                for (const bool halfFree : {false, true}) {
                    const QString name = QStringLiteral("%1, %2, %3")
                                             .arg(QLatin1String(save.name),
                                                  halfFree ? QStringLiteral("half the growth free")
                                                           : QStringLiteral("nothing free"),
                                                  disk == Disk::Stream ? QStringLiteral("stream")
                                                                       : QStringLiteral("tmpfs"));
                    QTest::newRow(qPrintable(name))
                        << disk << QString::fromLatin1(save.fixture) << save.id3v1AndApe << halfFree;
                }
            }
        }
    }

    void failedSaveLeavesFileAsItWas()
    {
        QFETCH(Disk, disk);
        QFETCH(QString, fixture);
        QFETCH(bool, id3v1AndApe);
        QFETCH(bool, halfFree);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString copy = Fixtures::copy(fixture, dir.path());
        QVERIFY2(!copy.isEmpty(), qPrintable(Fixtures::lastError()));
        const QByteArray original = readFile(copy);
        const AudioTaggingOptions options = optionsFor(id3v1AndApe);
        // MP4 cuts a comment to 255 characters: long lyrics make its tag grow.
        const bool lyrics = fixture.endsWith(QLatin1String(".m4a"));

        // How much the save makes the file grow, with all the room it wants.
        qint64 growth = 0;
        {
            auto *stream = new FaultyStream(original);
            stream->setName(copy);
            AudioStream unlimited(stream);
            unlimited.setTaggingOptions(options);
            unlimited.readTag_E(AudioTagType::All, true);
            addLongComment(&unlimited, lyrics);
            unlimited.saveTag_E(AudioTagType::All);
            growth = stream->content().size() - original.size();
        }
        QVERIFY2(growth > 65536, qPrintable(QString::number(growth)));
        const qint64 free = halfFree ? growth / 2 : 0;

        BufferedLogger logger;
        if (disk == Disk::Stream) {
            auto *stream = new FaultyStream(original);
            stream->setName(copy);
            AudioStream audio(stream);
            audio.setTaggingOptions(options);
            audio.readTag_E(AudioTagType::All, true);
            addLongComment(&audio, lyrics);
            stream->setFreeSpace(free);
            QUAVERO_COMPARE_THROWN(audio.saveTag_E(AudioTagType::All), 0x510e203a_msg);
            QVERIFY(stream->content() == original);

            stream->setFreeSpace(-1);
            audio.saveTag_E(AudioTagType::All);
            QCOMPARE(qint64(stream->content().size()), original.size() + growth);
            return;
        }

        SmallFileSystem fileSystem(dir.filePath(QStringLiteral("disk")), 1024 * 1024);
        if (!fileSystem.isMounted())
            QSKIP(qPrintable(fileSystem.errorString()));
        const QString path = QDir(fileSystem.path()).filePath(QFileInfo(copy).fileName());
        writeFile(path, original);
        auto audio = std::make_unique<AudioFile>(new FileStream(path));
        audio->setTaggingOptions(options);
        audio->readTag_E(AudioTagType::All, true);
        addLongComment(audio.get(), lyrics);
        QVERIFY(fileSystem.fill());
        QVERIFY(fileSystem.release(free));
        // The commit's reason (no room) goes with the message of the failed save.
        QUAVERO_COMPARE_THROWN(audio->saveTag_E(AudioTagType::All), 0x34f55f27_msg);
        QVERIFY(readFile(path) == original);

        fileSystem.empty();
        audio->saveTag_E(AudioTagType::All);
        QCOMPARE(qint64(readFile(path).size()), original.size() + growth);
        audio.reset();
    }

    // A save that writes ID3v2 and ID3v1 and removes an APE tag between them, failing at each of
    // its writes in turn: the removal fails after both tags are written as often as any earlier
    // step, and every failure leaves the file as it was.
    void failureAtEveryWriteLeavesFileAsItWas()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString copy = Fixtures::copy(QStringLiteral("mpeg/id3v2-ape-id3v1.mp3"), dir.path());
        QVERIFY2(!copy.isEmpty(), qPrintable(Fixtures::lastError()));
        const QByteArray original = readFile(copy);
        AudioTaggingOptions options;
        options.updateTaggingDate = false;
        options.writtenTagTypes[AudioStreamType::Mpeg] = {
            {AudioTagType::Id3v1, WrittenTagUpdateType::Save},
            {AudioTagType::Id3v2, WrittenTagUpdateType::Save},
            {AudioTagType::Lyrics3, WrittenTagUpdateType::Keep},
            {AudioTagType::Ape, WrittenTagUpdateType::Remove},
        };

        BufferedLogger logger;
        int failures = 0;
        for (int failAt = 1;; ++failAt) {
            QVERIFY2(failAt < 1000, "the save never succeeded");
            auto *stream = new FaultyStream(original);
            stream->setName(copy);
            AudioStream audio(stream);
            audio.setTaggingOptions(options);
            audio.readTag_E(AudioTagType::All, true);
            QVERIFY(audio.tag(AudioTagType::All)->setTagValues(TagItemType::Title, {QStringLiteral("New")}, false));
            stream->buffer()->failWriteAt = failAt;
            stream->buffer()->writeCalls = 0;
            const auto thrown = thrownBy([&] { audio.saveTag_E(AudioTagType::All); });
            if (!thrown) {
                QVERIFY(stream->buffer()->writeCalls < failAt);
                auto *savedStream = new FaultyStream(stream->content());
                savedStream->setName(copy);
                AudioStream saved(savedStream);
                saved.setTaggingOptions(options);
                saved.readTag_E(AudioTagType::All, true);
                QCOMPARE(saved.tag(AudioTagType::Ape), nullptr);
                QCOMPARE(saved.tag(AudioTagType::Id3v2)->tagString(TagItemType::Title, 0), QStringLiteral("New"));
                QCOMPARE(saved.tag(AudioTagType::Id3v1)->tagString(TagItemType::Title, 0), QStringLiteral("New"));
                break;
            }
            QCOMPARE(thrown->id(), 0x510e203a_msg);
            QVERIFY2(stream->content() == original, qPrintable(QString::number(failAt)));
            ++failures;
        }
        // The ID3v2 tag, the ID3v1 record and the removal each write at least once.
        QVERIFY(failures >= 3);
    }
};

} // namespace FullDiskTests

QUAVERO_TEST_GUILESS_MAIN(FullDiskTests::TestFullDisk)
#include "tst_fulldisk.moc"
