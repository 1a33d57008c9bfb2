// MP3 files made by lame and ffmpeg, with ID3v2.3/2.4, APE and ID3v1 tags in several arrangements,
// loaded through AudioFile with their tags and audio attributes and saved with edited tags in
// place. After each save the decoded audio is unchanged, mutagen reads what was written, the tags
// that were to go are gone, and saving the same tags again leaves the file byte-identical.
#include "support/TestMain.h"

#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/TestCatalogue.h"
#include "support/TestFiles.h"

#include "coreutil/FileStream.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/TagItemType.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

using TestSupport::Fixtures;
using TestSupport::Oracle;

namespace {

// What a save does with each free-stream tag type, as "S" save or "R" remove, in the order
// ID3v2, APE, ID3v1 (Lyrics3 is always removed).
QList<WrittenTagType> writtenTypes(const QString &plan)
{
    const AudioTagType order[] = {AudioTagType::Id3v2, AudioTagType::Ape, AudioTagType::Id3v1};
    QList<WrittenTagType> result;
    for (int i = 0; i < 3; ++i)
        result << WrittenTagType{order[i], plan.at(i) == QLatin1Char('S') ? WrittenTagUpdateType::Save
                                                                          : WrittenTagUpdateType::Remove};
    result << WrittenTagType{AudioTagType::Lyrics3, WrittenTagUpdateType::Remove};
    return result;
}

std::unique_ptr<AudioFile> load(const QString &path, const QString &plan, int id3v2Version)
{
    auto file = std::make_unique<AudioFile>(new FileStream(path));
    AudioTaggingOptions options = file->taggingOptions();
    options.updateTaggingDate = false;
    options.id3v2.version = id3v2Version;
    options.writtenTagTypes[AudioStreamType::Mpeg] = writtenTypes(plan);
    file->setTaggingOptions(options);
    file->readTag_E(AudioTagType::All, false);
    return file;
}

QString firstText(const QJsonValue &value)
{
    if (value.isArray())
        return value.toArray().first().toString();
    return value.toString();
}

} // namespace

class TestMp3EndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml")); }
    void loadEditSave_data();
    void loadEditSave();
};

void TestMp3EndToEnd::loadEditSave_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("source");      // the untagged encoder output it was made from
    QTest::addColumn<QString>("titleBefore"); // of the combined tag; empty for a file without tags
    QTest::addColumn<QString>("plan");        // ID3v2, APE, ID3v1: S save, R remove
    QTest::addColumn<int>("id3v2Version");

    QTest::newRow("lame, no tags, ID3v2.3 and ID3v1") << "mpeg/cbr128.mp3" << "mpeg/cbr128.mp3"
                  << "" << "SRS" << 3;
    QTest::newRow("lame VBR, no tags, every kind") << "mpeg/vbr.mp3" << "mpeg/vbr.mp3"
                  << "" << "SSS" << 4;
    QTest::newRow("ffmpeg, no tags, ID3v2.4 and APE") << "mpeg/ffmpeg-cbr128.mp3" << "mpeg/ffmpeg-cbr128.mp3"
                  << "" << "SSR" << 4;
    QTest::newRow("ffmpeg VBR, no tags, APE only") << "mpeg/ffmpeg-vbr.mp3" << "mpeg/ffmpeg-vbr.mp3"
                  << "" << "RSR" << 3;
    QTest::newRow("ID3v2.3 kept as 2.3, APE added") << "mpeg/id3v23.mp3" << "mpeg/cbr128.mp3"
                  << "Fixture Title" << "SSR" << 3;
    QTest::newRow("ID3v2.4 with cover, ID3v1 added") << "mpeg/id3v24.mp3" << "mpeg/cbr128.mp3"
                  << "Fixture Title" << "SRS" << 4;
    QTest::newRow("ID3v1 only, replaced by ID3v2.4") << "mpeg/id3v1.mp3" << "mpeg/cbr128.mp3"
                  << "Fixture Title" << "SRR" << 4;
    QTest::newRow("APE only, ID3v2.3 and ID3v1 instead") << "mpeg/ape.mp3" << "mpeg/cbr128.mp3"
                  << "Fixture Title" << "SRS" << 3;
    QTest::newRow("ID3v2, APE and ID3v1, all kept") << "mpeg/id3v2-ape-id3v1.mp3" << "mpeg/cbr128.mp3"
                  << "ID3v2 Title" << "SSS" << 4;
    QTest::newRow("ID3v2, APE and ID3v1, APE removed") << "mpeg/id3v2-ape-id3v1.mp3" << "mpeg/cbr128.mp3"
                  << "ID3v2 Title" << "SRS" << 3;
    QTest::newRow("ID3v2 on both sides") << "mpeg/id3v2-both-sides.mp3" << "mpeg/cbr128.mp3"
                  << "Front Title" << "SRR" << 4;
    QTest::newRow("APE on both sides") << "mpeg/ape-both-sides.mp3" << "mpeg/cbr128.mp3"
                  << "Front Title" << "RSR" << 3;
}

void TestMp3EndToEnd::loadEditSave()
{
    QFETCH(QString, fixture);
    QFETCH(QString, source);
    QFETCH(QString, titleBefore);
    QFETCH(QString, plan);
    QFETCH(int, id3v2Version);

    QTemporaryDir dir;
    const QString path = Fixtures::copy(fixture, dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    // ffmpeg decodes a leading APE tag as a broken frame, so the reference is the untagged file.
    const QByteArray frames = TestSupport::readFile(Fixtures::path(source));
    QVERIFY(!frames.isEmpty());
    const QString md5 = Oracle::audioMd5(Fixtures::path(source));
    QVERIFY2(!md5.isEmpty(), qPrintable(Oracle::lastError()));

    std::unique_ptr<AudioFile> file = load(path, plan, id3v2Version);
    AudioTag *combined = file->tag(AudioTagType::All);
    QCOMPARE(combined ? combined->tagString(TagItemType::Title, 0) : QString(), titleBefore);
    const AudioAttributes attributes = file->attributes_E();
    QVERIFY(attributes.valid);
    QCOMPARE(attributes.codecName, QStringLiteral("MP3"));
    QCOMPARE(attributes.sampleRate, 44100);
    QCOMPARE(attributes.channels, 2);
    const double seconds = Oracle::ffprobe(path)[QStringLiteral("format")].toObject()[QStringLiteral("duration")]
                               .toString()
                               .toDouble();
    QVERIFY2(qAbs(attributes.duration - seconds * 1000) < 100,
             qPrintable(QStringLiteral("%1 ms against %2 s").arg(attributes.duration).arg(seconds)));

    if (!combined) {
        combined = new AudioTag(nullptr);
        file->setTag(combined, AudioTagType::All);
    }
    QVERIFY(combined->setTagValues(TagItemType::Title, {QStringLiteral("Edited Title")}, false));
    QVERIFY(combined->setTagValues(TagItemType::Artist, {QStringLiteral("Edited Artist")}, false));
    file->saveTag_E(AudioTagType::All);
    QCOMPARE(Oracle::audioMd5(path), md5);
    QVERIFY(TestSupport::readFile(path).contains(frames));

    const QJsonObject seen = Oracle::mutagen(path);
    QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
    const bool id3v2 = plan.at(0) == QLatin1Char('S');
    const bool ape = plan.at(1) == QLatin1Char('S');
    const bool id3v1 = plan.at(2) == QLatin1Char('S');
    QCOMPARE(seen.contains(QStringLiteral("id3")), id3v2);
    QCOMPARE(seen.contains(QStringLiteral("apev2")), ape);
    QCOMPARE(seen.contains(QStringLiteral("id3v1")), id3v1);
    if (id3v2) {
        const QJsonObject id3 = seen[QStringLiteral("id3")].toObject();
        QCOMPARE(id3[QStringLiteral("version")].toString(), QStringLiteral("2.%1.0").arg(id3v2Version));
        const QJsonObject frames = id3[QStringLiteral("frames")].toObject();
        QCOMPARE(firstText(frames[QStringLiteral("TIT2")]), QStringLiteral("Edited Title"));
        QCOMPARE(firstText(frames[QStringLiteral("TPE1")]), QStringLiteral("Edited Artist"));
    }
    if (ape) {
        const QJsonObject items = seen[QStringLiteral("apev2")].toObject();
        QCOMPARE(items[QStringLiteral("Title")].toString(), QStringLiteral("Edited Title"));
        QCOMPARE(items[QStringLiteral("Artist")].toString(), QStringLiteral("Edited Artist"));
    }
    if (id3v1) {
        const QJsonObject record = seen[QStringLiteral("id3v1")].toObject();
        QCOMPARE(firstText(record[QStringLiteral("TIT2")]), QStringLiteral("Edited Title"));
        QCOMPARE(firstText(record[QStringLiteral("TPE1")]), QStringLiteral("Edited Artist"));
    }

    // Saving the same tags again changes nothing.
    const QByteArray once = TestSupport::readFile(path);
    file->saveTag_E(AudioTagType::All);
    QCOMPARE(TestSupport::readFile(path), once);

    // A fresh load reads what was saved, and saving it unchanged keeps the file as it is.
    std::unique_ptr<AudioFile> again = load(path, plan, id3v2Version);
    QCOMPARE(again->tag(AudioTagType::All)->tagString(TagItemType::Title, 0), QStringLiteral("Edited Title"));
    QCOMPARE(again->attributes_E().duration, attributes.duration);
    again->saveTag_E(AudioTagType::All);
    QCOMPARE(TestSupport::readFile(path), once);
}

QUAVERO_TEST_GUILESS_MAIN(TestMp3EndToEnd)
#include "tst_mp3endtoend.moc"
