// The fixture files and the independent readers that the format tests stand on: the script makes
// what its manifest lists, and each reader answers for a file whose content is known.
#include "support/TestMain.h"

#include "support/Fixtures.h"
#include "support/Oracle.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

namespace FixturesTests {

using TestSupport::Fixtures;
using TestSupport::Oracle;

// The slots share one pattern: Fixtures gives a path and Oracle runs an outside reader on it, and
// an empty result means failure with the reason in lastError(). Checking for empty first makes a
// missing tool or file show its reason instead of a puzzling value mismatch.
class TestFixtures : public QObject
{
    Q_OBJECT

private slots:
    void manifestListsExistingFiles();
    void ffprobeRecognisesEachFormat_data();
    void ffprobeRecognisesEachFormat();
    void mutagenReadsTagsOfEachKind();
    void metaflacAndExiftoolRead();
    void audioHashIgnoresTags();
    void copyIsWritableAndSeparate();
    void failuresAreReported();
};

void TestFixtures::manifestListsExistingFiles()
{
    const QString dir = Fixtures::dir();
    QVERIFY2(!dir.isEmpty(), qPrintable(Fixtures::lastError()));
    QFile manifest(QDir(dir).filePath(QStringLiteral("MANIFEST.tsv")));
    QVERIFY(manifest.open(QIODevice::ReadOnly));
    // Skipping empty parts drops the piece after the final newline, which would otherwise be
    // looked up as a file without a name.
    const QStringList lines = QString::fromUtf8(manifest.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("file\tcontent"));
    QVERIFY(lines.size() > 50);
    // Starts at 1 to pass over the heading line. The name is the part before the first tab; the
    // content column is not checked.
    for (const QString &line : lines.mid(1)) {
        const QString name = line.section(QLatin1Char('\t'), 0, 0);
        const QString path = Fixtures::path(name);
        QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
        // A script that stopped midway can leave a file that exists but is empty, so existence
        // alone is not enough.
        QVERIFY2(QFileInfo(path).size() > 0, qPrintable(name));
    }
}

// The format name is the container reader that ffprobe picked, the codec name what lies inside,
// and the two can differ: Layer II audio is read by "mp3" but has codec "mp2", and Ogg may hold
// FLAC, Vorbis, Opus or Speex. For MP4 files ffprobe reports its whole list of names, so the
// string must match in full.
void TestFixtures::ffprobeRecognisesEachFormat_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("formatName");
    QTest::addColumn<QString>("codecName");
    QTest::newRow("mp3") << "mpeg/cbr128.mp3" << "mp3" << "mp3";
    QTest::newRow("mpeg-2.5") << "mpeg/mpeg25-8k.mp3" << "mp3" << "mp3";
    QTest::newRow("mp2") << "mpeg/layer2.mp2" << "mp3" << "mp2";
    QTest::newRow("flac") << "flac/tagged.flac" << "flac" << "flac";
    QTest::newRow("ogg flac") << "flac/ogg-flac.oga" << "ogg" << "flac";
    QTest::newRow("vorbis") << "ogg/vorbis.ogg" << "ogg" << "vorbis";
    QTest::newRow("opus") << "opus/tagged.opus" << "ogg" << "opus";
    QTest::newRow("speex") << "speex/tagged.spx" << "ogg" << "speex";
    QTest::newRow("wavpack") << "wavpack/tagged.wv" << "wv" << "wavpack";
    QTest::newRow("musepack") << "musepack/tagged.mpc" << "mpc8" << "musepack8";
    QTest::newRow("tta") << "truaudio/tagged.tta" << "tta" << "tta";
    QTest::newRow("wav") << "riff/info.wav" << "wav" << "pcm_s16le";
    QTest::newRow("mp3 in wav") << "riff/mpeg.wav" << "wav" << "mp3";
    QTest::newRow("aiff") << "aiff/id3.aiff" << "aiff" << "pcm_s16be";
    QTest::newRow("aifc") << "aiff/alaw.aifc" << "aiff" << "pcm_alaw";
    QTest::newRow("m4a") << "mp4/aac.m4a" << "mov,mp4,m4a,3gp,3g2,mj2" << "aac";
    QTest::newRow("alac") << "mp4/alac.m4a" << "mov,mp4,m4a,3gp,3g2,mj2" << "alac";
    QTest::newRow("wma") << "asf/wma2.wma" << "asf" << "wmav2";
    QTest::newRow("adts") << "aac/plain.aac" << "aac" << "aac";
    QTest::newRow("au") << "other/tone.au" << "au" << "pcm_s16be";
}

void TestFixtures::ffprobeRecognisesEachFormat()
{
    QFETCH(QString, file);
    QFETCH(QString, formatName);
    QFETCH(QString, codecName);
    const QString path = Fixtures::path(file);
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    const QJsonObject probe = Oracle::ffprobe(path);
    QVERIFY2(!probe.isEmpty(), qPrintable(Oracle::lastError()));
    QCOMPARE(probe.value("format").toObject().value("format_name").toString(), formatName);
    // Only the first stream is looked at, so a fixture with cover art must keep its audio stream
    // in front.
    QCOMPARE(probe.value("streams").toArray().first().toObject().value("codec_name").toString(), codecName);
}

// Besides the values, this pins the shape of the JSON: a separate key for each kind of tag, with
// text values as arrays. Tests that read through Oracle::mutagen() depend on that shape.
void TestFixtures::mutagenReadsTagsOfEachKind()
{
    const QJsonObject id3v1 = Oracle::mutagen(Fixtures::path(QStringLiteral("mpeg/id3v1.mp3")));
    QVERIFY2(!id3v1.isEmpty(), qPrintable(Oracle::lastError()));
    // ID3v1 has no frames; its fields are reported under the ID3v2 frame names. The genre stays
    // the number 17 as text and is not turned into a name.
    const QJsonObject record = id3v1.value("id3v1").toObject();
    QCOMPARE(record.value("TIT2").toArray().first().toString(), QStringLiteral("Fixture Title"));
    QCOMPARE(record.value("TRCK").toArray().first().toString(), QStringLiteral("7"));
    QCOMPARE(record.value("TCON").toArray().first().toString(), QStringLiteral("17"));
    // A file with only ID3v1 must not show an ID3v2 tag, or the two kinds could not be told apart.
    QVERIFY(!id3v1.contains("id3"));

    const QJsonObject v24 = Oracle::mutagen(Fixtures::path(QStringLiteral("mpeg/id3v24.mp3")));
    QCOMPARE(v24.value("id3").toObject().value("version").toString(), QStringLiteral("2.4.0"));
    const QJsonObject frames = v24.value("id3").toObject().value("frames").toObject();
    QCOMPARE(frames.value("TRCK").toArray().first().toString(), QStringLiteral("7/12"));
    // The key joins the frame name and the picture's description. Type 3 is the front cover in
    // ID3v2.
    QCOMPARE(frames.value("APIC:Front").toObject().value("type").toInt(), 3);

    // The three tags in this file hold different titles, so a reader that mixed them up or merged
    // them would be noticed.
    const QJsonObject both = Oracle::mutagen(Fixtures::path(QStringLiteral("mpeg/id3v2-ape-id3v1.mp3")));
    QCOMPARE(both.value("apev2").toObject().value("Title").toString(), QStringLiteral("APE Title"));
    QCOMPARE(both.value("id3v1").toObject().value("TIT2").toArray().first().toString(),
             QStringLiteral("ID3v1 Title"));
    QCOMPARE(both.value("id3").toObject().value("frames").toObject().value("TIT2").toArray().first().toString(),
             QStringLiteral("ID3v2 Title"));

    const QJsonObject unicode = Oracle::mutagen(Fixtures::path(QStringLiteral("mpeg/id3v24-unicode.mp3")));
    QCOMPARE(unicode.value("id3").toObject().value("frames").toObject().value("TIT2").toArray().first().toString(),
             QStringLiteral("Grüße – テスト"));

    // For Ogg files the tags come under "file", not under a key of their own.
    const QJsonObject opus = Oracle::mutagen(Fixtures::path(QStringLiteral("opus/tagged.opus")));
    QCOMPARE(opus.value("file").toObject().value("type").toString(), QStringLiteral("OggOpus"));
    QCOMPARE(opus.value("file").toObject().value("tags").toObject().value("title").toArray().first().toString(),
             QStringLiteral("Fixture Title"));
}

void TestFixtures::metaflacAndExiftoolRead()
{
    const QStringList tags = Oracle::metaflacTags(Fixtures::path(QStringLiteral("flac/tagged.flac")));
    QVERIFY2(!tags.isEmpty(), qPrintable(Oracle::lastError()));
    QVERIFY(tags.contains(QStringLiteral("TITLE=Fixture Title")));
    // The artist is stored twice, and both values must come through. filter() matches anywhere in
    // an entry, so an ALBUMARTIST tag added to the fixture would be counted as well.
    QCOMPARE(tags.filter(QStringLiteral("ARTIST=")).size(), 2);

    const QJsonObject exif = Oracle::exiftool(Fixtures::path(QStringLiteral("mpeg/id3v23.mp3")));
    QVERIFY2(!exif.isEmpty(), qPrintable(Oracle::lastError()));
    // Keys have the form group:tag, and the group names the tag version, here ID3v2.3.
    QCOMPARE(exif.value("ID3v2_3:Title").toString(), QStringLiteral("Fixture Title"));
}

// The hash lets other tests prove that writing tags left the sound alone. It must therefore be
// equal for the same audio under different tags.
void TestFixtures::audioHashIgnoresTags()
{
    const QString plain = Oracle::audioMd5(Fixtures::path(QStringLiteral("mpeg/cbr128.mp3")));
    // Needed before the comparisons: two failed runs would both give an empty string and pass as
    // equal.
    QVERIFY2(!plain.isEmpty(), qPrintable(Oracle::lastError()));
    for (const char *tagged : {"mpeg/id3v1.mp3", "mpeg/id3v24.mp3", "mpeg/id3v2-ape-id3v1.mp3"})
        QCOMPARE(Oracle::audioMd5(Fixtures::path(QString::fromLatin1(tagged))), plain);
    // The counterpart: other audio must give another hash, or a constant result would satisfy the
    // checks above.
    QVERIFY(Oracle::audioMd5(Fixtures::path(QStringLiteral("mpeg/vbr.mp3"))) != plain);
    QCOMPARE(Oracle::audioMd5(Fixtures::path(QStringLiteral("riff/info.wav"))),
             Oracle::audioMd5(Fixtures::path(QStringLiteral("source/tone.wav"))));
}

void TestFixtures::copyIsWritableAndSeparate()
{
    QTemporaryDir tempDir;
    const QString copy = Fixtures::copy(QStringLiteral("mpeg/id3v1.mp3"), tempDir.path());
    QVERIFY2(!copy.isEmpty(), qPrintable(Fixtures::lastError()));
    QCOMPARE(QFileInfo(copy).dir().path(), tempDir.path());
    QFile file(copy);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Cutting the copy to 10 bytes is a change that would show at once in the original if both
    // were the same file, for instance through a link. The size check at the end looks for that.
    QVERIFY(file.resize(10));
    file.close();
    QVERIFY(QFileInfo(Fixtures::path(QStringLiteral("mpeg/id3v1.mp3"))).size() > 10);
}

// The other tests rely on failures being visible, so a missing fixture must be named in the error,
// a missing input must give an empty result with a reason, and a program that cannot be run must
// report that it did not start.
void TestFixtures::failuresAreReported()
{
    QVERIFY(Fixtures::path(QStringLiteral("no/such.file")).isEmpty());
    QVERIFY(Fixtures::lastError().contains(QStringLiteral("no/such.file")));
    QVERIFY(Oracle::mutagen(QStringLiteral("/nonexistent/file.mp3")).isEmpty());
    QVERIFY(!Oracle::lastError().isEmpty());
    QVERIFY(!Oracle::run(QStringLiteral("/nonexistent/program"), {}).started);
}

} // namespace FixturesTests

QUAVERO_TEST_GUILESS_MAIN(FixturesTests::TestFixtures)
#include "tst_fixtures.moc"
