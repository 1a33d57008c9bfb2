// WAVE files made by ffmpeg, sox and mutagen (and a few the fixture script lays out from them),
// loaded through AudioFile with their tags and audio attributes and saved with edited tags in
// place. After each save the decoded audio is the same, exiftool and TagLib read the INFO texts as
// written, mutagen reads the "id3 " chunk in the configured version, and saving the same tags
// again leaves the file byte-identical.
#include "support/TestMain.h"

#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/TestCatalogue.h"
#include "support/TestFiles.h"

#include "coreutil/FileStream.h"
#include "coreutil/PartialDateTime.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/TagItemType.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>

#include <memory>

namespace RiffEndToEndTests {

using TestSupport::Fixtures;
using TestSupport::Oracle;

namespace {

// The defaults are those most tests save with: up to 8192 bytes of padding and ID3v2.3. The
// options are fetched, changed and set again before the tag is read, and the tagging date is
// switched off because a date written at each save would defeat the byte-by-byte comparison of
// repeated saves.
std::unique_ptr<AudioFile> load(const QString &path, int maximumPaddingSize = 8192, int id3Version = 3)
{
    auto file = std::make_unique<AudioFile>(new FileStream(path));
    AudioTaggingOptions options = file->taggingOptions();
    options.updateTaggingDate = false;
    options.riff.maximumPaddingSize = maximumPaddingSize;
    options.riff.id3Version = id3Version;
    file->setTaggingOptions(options);
    file->readTag_E(AudioTagType::All, false);
    return file;
}

// The offset of the first chunk with the id among the root's children, -1 when there is none.
qint64 rootChunkOffset(const QByteArray &bytes, const QByteArray &id, QByteArray *junkSize = nullptr)
{
    // The walk reads the raw bytes itself instead of using the library's chunk tree, so an error
    // shared by the library's reader and writer would still show up here. The first id decides the
    // byte order of the sizes.
    const bool big = bytes.startsWith("RIFX");
    qint64 position = 12;
    // A chunk header takes 8 bytes, so the loop stops when fewer are left and the size can be read
    // without running past the array.
    while (position + 8 <= bytes.size()) {
        const char *size = bytes.constData() + position + 4;
        const quint32 length = big ? qFromBigEndian<quint32>(size) : qFromLittleEndian<quint32>(size);
        if (bytes.mid(int(position), 4) == id) {
            // The size is handed out as decimal text and includes the 8 header bytes: a "JUNK"
            // chunk with 292 data bytes gives "300". When the id is not found the caller's array
            // is left as it was.
            if (junkSize)
                *junkSize = QByteArray::number(length + 8);
            return position;
        }
        // The length is widened to 64 bits before the sum, as a large 32-bit size plus the header
        // would wrap around. The last term skips the pad byte: a chunk of 3 bytes takes 8 + 3 + 1
        // = 12.
        position += 8 + qint64(length) + (length & 1);
    }
    return -1;
}

// What TagLib reads from the file's LIST INFO chunk: chunk id to text.
QJsonObject taglibInfo(const QString &path)
{
    // A missing tool and a failed run both give an empty object. The caller checks for that first,
    // so neither can pass for a file without INFO texts.
    if (!Oracle::hasTaglib())
        return {};
    const Oracle::Result result = Oracle::run(Oracle::taglibDump(), {QStringLiteral("riff"), path});
    return result.ok() ? QJsonDocument::fromJson(result.out).object() : QJsonObject();
}

// The version of the ID3v2 tag in the file's "id3 " chunk as mutagen reads it ("2.3.0").
QString mutagenId3Version(const QString &path)
{
    // Python's -I option runs it isolated from environment variables and the user's own packages,
    // so these cannot change the result. The path is passed as an argument and not pasted into the
    // script, so no quoting is needed. Version and title come back in one line, as in
    // "2.3.0|Edited Title".
    const Oracle::Result result = Oracle::run(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-I"), QStringLiteral("-c"),
         QStringLiteral("import sys, mutagen.wave; t = mutagen.wave.WAVE(sys.argv[1]).tags; "
                        "print('.'.join(map(str, t.version)), t['TIT2'].text[0], sep='|')"),
         path});
    // Trimming removes the line break that print adds. A failed run gives an empty string, which
    // matches no expected value.
    return result.ok() ? QString::fromUtf8(result.out).trimmed() : QString();
}

} // namespace

class TestRiffEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml")); }

    void attributes_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bitsPerSample");
        QTest::addColumn<QString>("codecName");
        QTest::addColumn<int>("bitrate");
        // The bit rates of the uncompressed files are rate times channels times sample width:
        // 44100 * 2 * 16 = 1411200, with 32-bit floats 2822400, and 44100 * 6 * 24 = 6350400 for
        // the six channels.
        QTest::newRow("PCM") << "riff/plain.wav" << 2 << 16 << "PCM" << 1411200;
        QTest::newRow("RIFX") << "riff/rifx.wav" << 2 << 16 << "PCM" << 1411200;
        QTest::newRow("odd chunk") << "riff/odd-chunk.wav" << 2 << 16 << "PCM" << 1411200;
        // Here and in the 24-bit row the expected sample width is 0 and the codec name empty,
        // although the bit rate is still exact.
        QTest::newRow("float") << "riff/float.wav" << 2 << 0 << "" << 2822400;
        QTest::newRow("24-bit 6 channels") << "riff/surround24.wav" << 6 << 0 << "" << 6350400;
        QTest::newRow("MPEG") << "riff/mpeg.wav" << 2 << 0 << "MP3" << 128000;
    }

    void attributes()
    {
        QFETCH(QString, fixture);
        QFETCH(int, channels);
        QFETCH(int, bitsPerSample);
        QFETCH(QString, codecName);
        QFETCH(int, bitrate);
        const std::unique_ptr<AudioFile> file = load(Fixtures::path(fixture));
        const AudioAttributes attributes = file->attributes_E();
        QVERIFY(attributes.valid);
        QCOMPARE(attributes.containerType, AudioContainerType::Riff);
        QCOMPARE(attributes.channels, channels);
        QCOMPARE(attributes.sampleRate, 44100);
        QCOMPARE(attributes.bitsPerSample, bitsPerSample);
        QCOMPARE(attributes.codecName, codecName);
        // The MPEG probe's own measure: near the nominal rate.
        QVERIFY2(qAbs(attributes.bitrate - bitrate) <= (codecName == QLatin1String("MP3") ? bitrate / 100 : 0),
                 qPrintable(QString::number(attributes.bitrate)));
        // ffprobe's duration of the stream, to the millisecond (MPEG: the encoder's delay aside).
        const QJsonObject probe = Oracle::ffprobe(Fixtures::path(fixture));
        QVERIFY2(!probe.isEmpty(), qPrintable(Oracle::lastError()));
        const double seconds = probe[QStringLiteral("format")].toObject()[QStringLiteral("duration")].toString().toDouble();
        // The attribute is in milliseconds and ffprobe's value in seconds, hence the factor 1000.
        // MP3 may differ by 60 ms, the rest by 1 ms for rounding.
        QVERIFY2(qAbs(attributes.duration - seconds * 1000) <= (codecName == QLatin1String("MP3") ? 60 : 1),
                 qPrintable(QStringLiteral("%1 ms against %2 s").arg(attributes.duration).arg(seconds)));
    }

    void loadEditSave_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("titleBefore");
        QTest::addColumn<QString>("artistBefore");
        // Empty texts stand for files without that field. "INFO of 300 bytes" has a title but no
        // artist, so the two columns are independent.
        QTest::newRow("plain") << "riff/plain.wav" << "" << "";
        QTest::newRow("ffmpeg INFO") << "riff/info.wav" << "Fixture Title" << "Fixture Artist";
        QTest::newRow("mutagen id3 chunk") << "riff/id3.wav" << "Fixture Title" << "Fixture Artist";
        QTest::newRow("INFO after data") << "riff/info-after-data.wav" << "Fixture Title" << "Fixture Artist";
        QTest::newRow("odd chunk") << "riff/odd-chunk.wav" << "" << "";
        QTest::newRow("INFO of 300 bytes") << "riff/info300.wav" << "Fixture Title" << "";
        QTest::newRow("RIFX") << "riff/rifx.wav" << "" << "";
        QTest::newRow("MPEG") << "riff/mpeg.wav" << "" << "";
    }

    void loadEditSave()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, titleBefore);
        QFETCH(QString, artistBefore);

        QTemporaryDir dir;
        // Saving changes the file in place, so the work is done on a copy in a temporary directory
        // and the fixture stays as it is for the other tests.
        const QString path = Fixtures::copy(fixture, dir.path());
        QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
        // The checksum, the raw bytes and the offset of "data" have to be taken before the save,
        // since the same path is overwritten.
        const QString md5 = Oracle::audioMd5(path);
        QVERIFY2(!md5.isEmpty(), qPrintable(Oracle::lastError()));
        const QByteArray before = TestSupport::readFile(path);
        const qint64 dataOffset = rootChunkOffset(before, "data");

        std::unique_ptr<AudioFile> file = load(path);
        AudioTag *combined = file->tag(AudioTagType::All);
        // A null tag is accepted for fixtures that expect no title. The tag is then fetched again
        // after setting a new one, and the edits go to the object that the file hands out, not to
        // the one passed in.
        if (!combined) { // a file without tags
            QVERIFY(titleBefore.isEmpty());
            file->setTag(new AudioTag, AudioTagType::All);
            combined = file->tag(AudioTagType::All);
        }
        QCOMPARE(combined->tagString(TagItemType::Title, 0), titleBefore);
        QCOMPARE(combined->tagString(TagItemType::Artist, 0), artistBefore);

        // The checks on the return values make a refused edit fail here, and not later as a
        // puzzling difference in the saved file.
        QVERIFY(combined->setTagValues(TagItemType::Title, {QStringLiteral("Edited Title")}, false));
        QVERIFY(combined->setTagValues(TagItemType::Artist, {QStringLiteral("Edited Artist")}, false));
        QVERIFY(combined->setTagValues(TagItemType::Album, {QStringLiteral("Edited Album")}, false));
        QVERIFY(combined->setTagValues(TagItemType::Genre, {QStringLiteral("Jazz")}, false));
        QVERIFY(combined->setTagValues(TagItemType::Comment, {QStringLiteral("Edited comment")}, false));
        QVERIFY(combined->setTagValues(
            TagItemType::ReleaseDate,
            {QVariant::fromValue(PartialDateTime(QStringLiteral("2004-06-07"), QStringLiteral("yyyy-MM-dd")))}, false));
        // Number and count are separate items and end up in separate INFO chunks, "ITRK" with 3
        // and "IFRM" with 12.
        QVERIFY(combined->setTagValues(TagItemType::TrackNumber, {3}, false));
        QVERIFY(combined->setTagValues(TagItemType::TrackCount, {12}, false));
        file->saveTag_E(AudioTagType::All);

        const QByteArray once = TestSupport::readFile(path);
        QCOMPARE(Oracle::audioMd5(path), md5);
        // The first four bytes give the byte order, which a save must not change.
        QCOMPARE(once.left(4), before.left(4)); // RIFX stays RIFX
        // The old metadata in front of "data" became padding: the audio stays where it was.
        QCOMPARE(rootChunkOffset(once, "data"), dataOffset);

        if (before.startsWith("RIFX")) {
            // The oracles read little-endian files only: walk the big-endian sizes instead. The
            // root's size is the file's, and its children end exactly at the file's end.
            QCOMPARE(qFromBigEndian<quint32>(once.constData() + 4), quint32(once.size() - 8));
            // A missing chunk gives -1, which is never greater than the offset of "data", so these
            // comparisons check both that the chunk exists and that it was written behind the
            // audio.
            QVERIFY(rootChunkOffset(once, "LIST") > dataOffset);
            const qint64 id3 = rootChunkOffset(once, "id3 ");
            QVERIFY(id3 > dataOffset);
            const quint32 id3Size = qFromBigEndian<quint32>(once.constData() + id3 + 4);
            // The "id3 " chunk has to be the last one: 8 header bytes, its data and a pad byte for
            // an odd size must lead exactly to the end of the file.
            QCOMPARE(id3 + 8 + id3Size + (id3Size & 1), qint64(once.size()));
        } else {
            const QJsonObject exif = Oracle::exiftool(path);
            QVERIFY2(!exif.isEmpty(), qPrintable(Oracle::lastError()));
            // The value goes through a QVariant because a field such as the track number may come
            // as a JSON number, for which QJsonValue::toString would return an empty string.
            auto exifText = [&](const char *name) {
                return exif[QStringLiteral("RIFF:") + name].toVariant().toString();
            };
            QCOMPARE(exifText("Title"), QStringLiteral("Edited Title"));
            QCOMPARE(exifText("Artist"), QStringLiteral("Edited Artist"));
            QCOMPARE(exifText("Product"), QStringLiteral("Edited Album"));
            QCOMPARE(exifText("Genre"), QStringLiteral("Jazz"));
            QCOMPARE(exifText("Comment"), QStringLiteral("Edited comment"));
            QCOMPARE(exifText("DateCreated"), QStringLiteral("2004:06:07")); // exiftool's date form
            QCOMPARE(exifText("TrackNumber"), QStringLiteral("3"));

            const QJsonObject taglib = taglibInfo(path);
            QVERIFY2(!taglib.isEmpty(), "quavero-taglib-dump was not built or failed");
            // The whole object is compared, so an INFO chunk too many fails just as a missing or
            // wrong one does. It also covers the track count, which the exiftool checks above
            // leave out.
            const QJsonObject expected{{"_valid", true},         {"INAM", "Edited Title"}, {"IART", "Edited Artist"},
                                       {"IPRD", "Edited Album"}, {"IGNR", "Jazz"},         {"ICMT", "Edited comment"},
                                       {"ICRD", "2004-06-07"},   {"ITRK", "3"},            {"IFRM", "12"}};
            QCOMPARE(taglib, expected);
            // The version is the default of load, and the title shows that the "id3 " chunk got
            // the edit as well as the INFO list.
            QCOMPARE(mutagenId3Version(path), QStringLiteral("2.3.0|Edited Title"));
        }

        // Saving the same tags again changes nothing, nor does a fresh load and save.
        file->saveTag_E(AudioTagType::All);
        QCOMPARE(TestSupport::readFile(path), once);
        std::unique_ptr<AudioFile> again = load(path);
        QCOMPARE(again->tag(AudioTagType::All)->tagString(TagItemType::Title, 0), QStringLiteral("Edited Title"));
        QCOMPARE(again->tag(AudioTagType::All)->tagString(TagItemType::TrackCount, 0), QStringLiteral("12"));
        again->saveTag_E(AudioTagType::All);
        QCOMPARE(TestSupport::readFile(path), once);
    }

    // A load and a save without change keep every field as our reader and mutagen read them, and
    // the audio; a second save leaves the file byte-identical.
    void unchangedSave_data()
    {
        // The rows are fixtures that already have tags, because the test requires a tag after
        // loading and compares its fields before and after.
        QTest::addColumn<QString>("fixture");
        QTest::newRow("ffmpeg INFO") << "riff/info.wav";
        QTest::newRow("mutagen id3 chunk") << "riff/id3.wav";
        QTest::newRow("INFO after data") << "riff/info-after-data.wav";
        QTest::newRow("INFO of 300 bytes") << "riff/info300.wav";
    }

    void unchangedSave()
    {
        QFETCH(QString, fixture);
        QTemporaryDir dir;
        const QString path = Fixtures::copy(fixture, dir.path());
        QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
        const QString md5 = Oracle::audioMd5(path);
        // mutagen's view is recorded before the save to have a reference that does not depend on
        // the library's own reader.
        const QJsonObject mutagenBefore = Oracle::mutagen(path);
        QVERIFY2(!mutagenBefore.isEmpty(), qPrintable(Oracle::lastError()));

        std::unique_ptr<AudioFile> file = load(path);
        QVERIFY(file->tag(AudioTagType::All));
        file->saveTag_E(AudioTagType::All);
        const QByteArray once = TestSupport::readFile(path);
        QCOMPARE(Oracle::audioMd5(path), md5);
        const QJsonObject mutagenAfter = Oracle::mutagen(path);
        const QJsonObject tagsBefore = mutagenBefore[QStringLiteral("file")].toObject()[QStringLiteral("tags")].toObject();
        const QJsonObject tagsAfter = mutagenAfter[QStringLiteral("file")].toObject()[QStringLiteral("tags")].toObject();
        // The loop goes over the fields from before the save: a lost or changed one fails, while
        // fields that the save adds are allowed, such as those of a tag format the file did not
        // have.
        for (auto it = tagsBefore.begin(); it != tagsBefore.end(); ++it)
            QCOMPARE(tagsAfter.value(it.key()), it.value());

        std::unique_ptr<AudioFile> again = load(path);
        // An empty result means that no item differs between the tag in memory and the one read
        // back from the saved file.
        QVERIFY(AudioTag::differentTagItemTypes(file->tag(AudioTagType::All), again->tag(AudioTagType::All)).isEmpty());
        again->saveTag_E(AudioTagType::All);
        QCOMPARE(TestSupport::readFile(path), once);
    }

    // The 300 bytes of INFO in front of "data" become a "JUNK" chunk of 300 bytes, unless the
    // maximum padding is smaller: then "data" moves 300 bytes towards the start.
    void paddingOrMove_data()
    {
        QTest::addColumn<int>("maximumPaddingSize");
        QTest::addColumn<int>("move");
        // The second column is the expected shift of "data". The 300 bytes fit below 8192 and
        // become padding, so nothing moves; they exceed 256, so the audio moves by -300.
        QTest::newRow("default maximum") << 8192 << 0;
        QTest::newRow("maximum 256") << 256 << -300;
    }

    void paddingOrMove()
    {
        QFETCH(int, maximumPaddingSize);
        QFETCH(int, move);
        QTemporaryDir dir;
        const QString path = Fixtures::copy(QStringLiteral("riff/info300.wav"), dir.path());
        QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
        const QString md5 = Oracle::audioMd5(path);
        const qint64 dataOffset = rootChunkOffset(TestSupport::readFile(path), "data");

        std::unique_ptr<AudioFile> file = load(path, maximumPaddingSize);
        QVERIFY(file->tag(AudioTagType::All)->setTagValues(TagItemType::Title, {QStringLiteral("New")}, false));
        file->saveTag_E(AudioTagType::All);
        const QByteArray once = TestSupport::readFile(path);
        QCOMPARE(rootChunkOffset(once, "data"), dataOffset + move);
        // The array stays empty unless a "JUNK" chunk is found, so a missing chunk cannot pass the
        // size check for the padding case.
        QByteArray junkSize;
        const qint64 junk = rootChunkOffset(once, "JUNK", &junkSize);
        if (move == 0) {
            QCOMPARE(junkSize, QByteArray("300"));
            // The padding has to end exactly where "data" begins, which shows that it fills the
            // old place of the INFO list and leaves no gap.
            QCOMPARE(junk + 300, dataOffset);
        } else {
            // With the smaller maximum no padding may be left at all, not even a chunk of the 256
            // bytes that would be allowed.
            QCOMPARE(junk, qint64(-1));
        }
        // The checksum matters most in the second row, where the audio bytes were really moved
        // inside the file.
        QCOMPARE(Oracle::audioMd5(path), md5);

        // The reload uses the same maximum as the first save, so that the second save works under
        // the same conditions and must change nothing.
        std::unique_ptr<AudioFile> again = load(path, maximumPaddingSize);
        again->saveTag_E(AudioTagType::All);
        QCOMPARE(TestSupport::readFile(path), once);
    }

    void id3Versions_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("2.3") << 3;
        QTest::newRow("2.4") << 4;
    }

    void id3Versions()
    {
        QFETCH(int, version);
        QTemporaryDir dir;
        const QString path = Fixtures::copy(QStringLiteral("riff/id3.wav"), dir.path());
        QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
        // The padding size repeats the default, because it has to be given to reach the version
        // argument.
        std::unique_ptr<AudioFile> file = load(path, 8192, version);
        // The Japanese title lies outside Latin-1, so it needs a Unicode text encoding in the tag.
        // ID3v2.3 has UTF-16 for this, and ID3v2.4 adds UTF-8; mutagen has to read the same text
        // from both versions.
        QVERIFY(file->tag(AudioTagType::All)->setTagValues(TagItemType::Title, {QStringLiteral("テスト")}, false));
        file->saveTag_E(AudioTagType::All);
        QCOMPARE(mutagenId3Version(path), QStringLiteral("2.%1.0|テスト").arg(version));
    }
};

} // namespace RiffEndToEndTests

QUAVERO_TEST_GUILESS_MAIN(RiffEndToEndTests::TestRiffEndToEnd)
#include "tst_riffendtoend.moc"
