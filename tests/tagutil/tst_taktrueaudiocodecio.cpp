// The TAK and True Audio probes: True Audio files from ffmpeg checked against ffprobe and mutagen,
// byte-built TAK metadata (no encoder of it is at hand) and True Audio headers for their fields and
// edge cases, damaged data, and files with APE and ID3v1 tags loaded through AudioFile.
#include "support/TestMain.h"

#include "coreutil/FileStream.h"
#include "coreutil/MessageId.h"
#include "support/CodecHeaderBytes.h"
#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/TestCatalogue.h"
#include "support/TestFiles.h"
#include "support/ThrownException.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/streamio/StreamIoRegistry.h"
#include "tagutil/streamio/TakCodecIo.h"
#include "tagutil/streamio/TrueAudioCodecIo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <QtEndian>

#include <limits>

namespace TakTrueAudioCodecIoTests {

using TestSupport::Fixtures;
using TestSupport::Oracle;
namespace Bytes = TestSupport::CodecHeaderBytes;
using Bytes::expectedBitrate;
using Bytes::probe;

namespace {

// Hands hand-built byte strings and whole files to the TAK and True Audio probes and compares the
// attributes that come back. Small helpers build the bytes, the data slots combine them into rows,
// and the test slots probe each row and check it against fixed values and, where one can read the
// input, a second reader. Errors are checked by message id and arguments. The last pair of slots
// goes through AudioFile, to see that tags around the audio are left out of the sizes. The tail
// here stands in for audio frames: it adds to the byte count behind the bit rate but is not meant
// to be parsed.
const QByteArray audioTail(200, '\x5a');

// Builds a TAK stream from its signature and the given blocks, in the order given, so a row can
// put the encoder block before or after the stream information.
QByteArray tak(const QList<QByteArray> &blocks, bool end = true)
{
    QByteArray bytes("tBaK");
    for (const QByteArray &block : blocks)
        bytes += block;
    // The end block keeps the probe from taking following bytes for more blocks. A row that passes
    // false must therefore append no audio tail: its 0x5a bytes would be read as another block.
    if (end)
        bytes += Bytes::takBlock(0, QByteArray());
    return bytes;
}

// The defaults describe CD audio, so a row names just the values it is about. A block of type 1
// carries the stream information.
QByteArray takInfo(quint64 samples, int sampleRate = 44100, int bits = 16, int channels = 2, bool extension = false)
{
    return Bytes::takBlock(1, Bytes::takStreamInformation(samples, sampleRate, bits, channels, extension));
}

// A block of type 4 carries the encoder version, which ends up in the full codec name as "2.3.0".
QByteArray takEncoder(int major, int minor, int patch)
{
    return Bytes::takBlock(4, Bytes::takEncoderInformation(major, minor, patch));
}

// Sets the four fields that the tests vary; the rest of the header keeps the defaults of
// Bytes::TrueAudio.
QByteArray trueAudio(int channels, int bits, quint32 sampleRate, quint32 samples)
{
    Bytes::TrueAudio header;
    header.channels = channels;
    header.bitsPerSample = bits;
    header.sampleRate = sampleRate;
    header.samples = samples;
    return header.bytes();
}

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row. A
// new pair must keep that naming.
class TestTakTrueAudioCodecIo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml")); }
    void registered();
    void takMetadata_data();
    void takMetadata();
    void trueAudioHeaders_data();
    void trueAudioHeaders();
    void trueAudioFiles_data();
    void trueAudioFiles();
    void failures_data();
    void failures();
    void taggedFilesLoad_data();
    void taggedFilesLoad();
};

void TestTakTrueAudioCodecIo::registered()
{
    // Compares addresses: the registry must hand out the shared instance under this name, not
    // another object of the class. The cast gives both sides of QCOMPARE the same type.
    QCOMPARE(StreamIoRegistry::codecIo(QStringLiteral("TakCodecIo")), static_cast<ICodecIo *>(TakCodecIo::instance()));
    QCOMPARE(StreamIoRegistry::codecIo(QStringLiteral("TrueAudioCodecIo")),
             static_cast<ICodecIo *>(TrueAudioCodecIo::instance()));
}

void TestTakTrueAudioCodecIo::takMetadata_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("bitsPerSample");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("duration");
    QTest::addColumn<bool>("mutagenAgrees"); // mutagen reads the blocks the same way

    // The full name is this text alone without an encoder block, and this text, a space and the
    // version with one.
    const QString name = QStringLiteral("Tom's lossless audio compressor");
    // 441000 samples at 44100 Hz are 10 seconds, hence 10000 ms.
    QTest::newRow("encoder 2.3.0") << tak({takInfo(441000), takEncoder(2, 3, 0)}) + audioTail << name + " 2.3.0" << 44100
                                   << 16 << 2 << 10000 << true;
    QTest::newRow("no encoder block") << tak({takInfo(441000)}) + audioTail << name << 44100 << 16 << 2 << 10000 << true;
    // The whole 35-bit sample count: 2^34 + 2^33 + 3 samples at 192 kHz, 24 bits, 6 channels.
    const quint64 largest = (quint64(1) << 34) + (quint64(1) << 33) + 3;
    // The count is 25769803779. Divided by 192 samples per millisecond it gives 134217728.02, cut
    // to 134217728, which still fits an int. Both high bits lie above bit 31, so a count cut to 32
    // bits would leave 3 samples and a duration of 0. The encoder block comes first here, so the
    // order of the blocks must not matter.
    QTest::newRow("35-bit sample count") << tak({takEncoder(2, 3, 1), takInfo(largest, 192000, 24, 6)}) + audioTail
                                         << name + " 2.3.1" << 192000 << 24 << 6 << int(largest / 192.0) << true;
    // The lowest and highest values of each field.
    QTest::newRow("6 kHz, 8 bits, mono") << tak({takInfo(6000, 6000, 8, 1)}) + audioTail << name << 6000 << 8 << 1
                                         << 1000 << true;
    // 262143 is 2^18 - 1, the top of a rate field that counts from 6000. In the same way 39 bits
    // are 8 + 31 and 16 channels are 1 + 15. As many samples as the rate make one second.
    QTest::newRow("largest rate, 39 bits, 16 channels")
        << tak({takInfo(268143, 6000 + 262143, 39, 16)}) + audioTail << name << 268143 << 39 << 16 << 1000 << true;
    // The flag after the channel count is no part of it.
    QTest::newRow("extension flag") << tak({takInfo(48000, 48000, 16, 6, true)}) + audioTail << name << 48000 << 16 << 6
                                    << 1000 << false;
    // Blocks of other types (seek table, wave header, padding, MD5) are skipped by their sizes.
    QTest::newRow("unknown blocks first")
        << tak({Bytes::takBlock(3, QByteArray(44, 'W')), Bytes::takBlock(5, QByteArray(300, '\0')),
                Bytes::takBlock(0x80 | 6, QByteArray(19, 'M')), takInfo(88200), takEncoder(2, 2, 0)})
               + audioTail
        << name + " 2.2.0" << 44100 << 16 << 2 << 2000 << true;
    // The type is in the low seven bits of its byte.
    QTest::newRow("type byte with bit 7") << tak({Bytes::takBlock(0x81, Bytes::takStreamInformation(44100, 44100, 16, 2))})
                                                 + audioTail
                                          << name << 44100 << 16 << 2 << 1000 << true;
    // A count of 0 is valid metadata: the probe succeeds with a duration of 0 instead of failing.
    QTest::newRow("no samples") << tak({takInfo(0)}) + audioTail << name << 44100 << 16 << 2 << 0 << true;
    // The last stream information block counts; the blocks end with the range, or with type 0.
    QTest::newRow("without an end block") << tak({takInfo(44100)}, false) << name << 44100 << 16 << 2 << 1000 << false;
    // If reading went on past the end block, the version 9.9.9 would show up in the full name.
    QTest::newRow("blocks after the end block are not read")
        << tak({takInfo(44100)}) + takEncoder(9, 9, 9) << name << 44100 << 16 << 2 << 1000 << true;
}

// Checks the probe against the row first, then writes the same bytes to a file for mutagen, which
// guards against a mistake shared by the block builders and the probe.
void TestTakTrueAudioCodecIo::takMetadata()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fullName);
    QFETCH(int, sampleRate);
    QFETCH(int, bitsPerSample);
    QFETCH(int, channels);
    QFETCH(int, duration);
    QFETCH(bool, mutagenAgrees);

    const AudioAttributes attributes = probe(TakCodecIo::instance(), bytes);
    QVERIFY(attributes.valid);
    QCOMPARE(attributes.codec, AudioCodecType::Tak);
    QCOMPARE(attributes.codecName, QStringLiteral("TAK"));
    QCOMPARE(attributes.codecFullName, fullName);
    QCOMPARE(attributes.containerType, AudioContainerType::None);
    QCOMPARE(attributes.bitrateType, BitrateType::Variable);
    QCOMPARE(attributes.compressionType, CompressionType::Lossless);
    QCOMPARE(attributes.sampleRate, sampleRate);
    QCOMPARE(attributes.bitsPerSample, bitsPerSample);
    QCOMPARE(attributes.channels, channels);
    QCOMPARE(attributes.duration, duration);
    // The whole range counts for the bit rate, signature and metadata blocks included, not just
    // the audio tail.
    QCOMPARE(attributes.bitrate, expectedBitrate(bytes.size(), duration));

    // The checks above have run by now; rows with false skip only the comparison with mutagen.
    if (!mutagenAgrees)
        return;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("header.tak"));
    TestSupport::writeFile(path, bytes);
    const QJsonObject info = Oracle::mutagen(path)[QStringLiteral("file")].toObject()[QStringLiteral("info")].toObject();
    // Without this check a failed mutagen run would show as fields of 0, since a missing JSON key
    // converts to 0, and its error text would be lost.
    QVERIFY2(!info.isEmpty(), qPrintable(Oracle::lastError()));
    QCOMPARE(info[QStringLiteral("channels")].toInt(), channels);
    QCOMPARE(info[QStringLiteral("sample_rate")].toInt(), sampleRate);
    QCOMPARE(info[QStringLiteral("bits_per_sample")].toInt(), bitsPerSample);
    // mutagen gives seconds as a fraction and the probe whole milliseconds, so the part cut off
    // may differ: 134217728.02 against 134217728 in the 35-bit row.
    QVERIFY(qAbs(info[QStringLiteral("length")].toDouble() * 1000 - duration) < 1);
}

// Only the duration is listed as an expected value; the test reads the other fields back from the
// header bytes.
void TestTakTrueAudioCodecIo::trueAudioHeaders_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("duration");

    // 4410000 / 44100 is 100 seconds.
    QTest::newRow("44.1 kHz stereo, 4,410,000 samples") << trueAudio(2, 16, 44100, 4410000) << 100000;
    // There is nothing to divide by at rate 0; the header must still be accepted, with a duration
    // of 0.
    QTest::newRow("sample rate 0") << trueAudio(2, 16, 0, 4410000) << 0;
    QTest::newRow("no samples") << trueAudio(1, 24, 48000, 0) << 0;
    // The sample count is unsigned: its largest value is no negative one.
    QTest::newRow("2^32 - 1 samples at 1 kHz: clamped") << trueAudio(2, 16, 1000, 0xFFFFFFFF)
                                                       << std::numeric_limits<int>::max();
}

// Every row must come out valid, including those without a rate or samples: such headers are
// unusual, not damaged.
void TestTakTrueAudioCodecIo::trueAudioHeaders()
{
    QFETCH(QByteArray, header);
    QFETCH(int, duration);

    const QByteArray bytes = header + audioTail;
    const AudioAttributes attributes = probe(TrueAudioCodecIo::instance(), bytes);
    QVERIFY(attributes.valid);
    QCOMPARE(attributes.codec, AudioCodecType::TrueAudio);
    QCOMPARE(attributes.codecName, QStringLiteral("True Audio"));
    QCOMPARE(attributes.codecFullName, QStringLiteral("True Audio"));
    QCOMPARE(attributes.containerType, AudioContainerType::None);
    QCOMPARE(attributes.bitrateType, BitrateType::Variable);
    QCOMPARE(attributes.compressionType, CompressionType::Lossless);
    // The other fields stand as read, also without a rate.
    QCOMPARE(attributes.channels, int(qFromLittleEndian<quint16>(header.constData() + 6)));
    // Channels, bits and rate lie at offsets 6, 8 and 10, little-endian. Reading them from the
    // bytes keeps the expectation right for any row, as long as the rate fits an int.
    QCOMPARE(attributes.bitsPerSample, int(qFromLittleEndian<quint16>(header.constData() + 8)));
    QCOMPARE(attributes.sampleRate, int(qFromLittleEndian<quint32>(header.constData() + 10)));
    // In the clamped row 4294967295 samples at 1000 Hz would be 4294967295 ms, past the int
    // maximum of 2147483647; a wrapped value would come out negative.
    QCOMPARE(attributes.duration, duration);
    QCOMPARE(attributes.bitrate, expectedBitrate(bytes.size(), duration));
}

// An empty title stands for a file without tags.
void TestTakTrueAudioCodecIo::trueAudioFiles_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("bitsPerSample");
    QTest::addColumn<QString>("title");

    QTest::newRow("stereo 16-bit") << "truaudio/plain.tta" << 2 << 44100 << 16 << "";
    QTest::newRow("APE tag by ffmpeg") << "truaudio/tagged.tta" << 2 << 44100 << 16 << "Fixture Title";
    QTest::newRow("mono 24-bit") << "truaudio/mono24.tta" << 1 << 22050 << 24 << "";
}

// Loads a real file through AudioFile, then compares the attributes with the row, with ffprobe and
// with mutagen, so a wrong row and a wrong probe cannot hide each other.
void TestTakTrueAudioCodecIo::trueAudioFiles()
{
    QFETCH(QString, fixture);
    QFETCH(int, channels);
    QFETCH(int, sampleRate);
    QFETCH(int, bitsPerSample);
    QFETCH(QString, title);

    const QString path = Fixtures::path(fixture);
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    AudioFile file(new FileStream(path));
    file.readTag_E(AudioTagType::All, false);
    const AudioTag *combined = file.tag(AudioTagType::All); // none for a file without tags
    // A null string from the missing tag equals the empty title of the row.
    QCOMPARE(combined ? combined->tagString(TagItemType::Title, 0) : QString(), title);
    const AudioAttributes attributes = file.attributes_E();
    QVERIFY(attributes.valid);
    QCOMPARE(attributes.codecName, QStringLiteral("True Audio"));
    QCOMPARE(attributes.channels, channels);
    QCOMPARE(attributes.sampleRate, sampleRate);
    QCOMPARE(attributes.bitsPerSample, bitsPerSample);
    // Uses the audio size and not the file size, because the APE tag of the tagged file is no part
    // of the audio.
    QCOMPARE(attributes.bitrate, expectedBitrate(attributes.audioSize, attributes.duration));

    const QJsonObject seen = Oracle::ffprobe(path);
    QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
    const QJsonObject stream = seen[QStringLiteral("streams")].toArray().first().toObject();
    QCOMPARE(attributes.channels, stream[QStringLiteral("channels")].toInt());
    // ffprobe writes the channel count as a number but the rate as a string; toInt() directly on
    // that string value would give 0.
    QCOMPARE(attributes.sampleRate, stream[QStringLiteral("sample_rate")].toString().toInt());
    // This one is a string as well, so the probe's number is turned into text for the comparison.
    QCOMPARE(QString::number(attributes.bitsPerSample), stream[QStringLiteral("bits_per_raw_sample")].toString());
    const double ffprobeDuration = seen[QStringLiteral("format")].toObject()[QStringLiteral("duration")].toString().toDouble();
    // The probe reports milliseconds and ffprobe seconds. 50 ms of difference are allowed here,
    // while mutagen below must agree to within one.
    QVERIFY2(qAbs(attributes.duration - ffprobeDuration * 1000) <= 50,
             qPrintable(QStringLiteral("%1 ms, ffprobe %2 s").arg(attributes.duration).arg(ffprobeDuration)));
    const QJsonObject info = Oracle::mutagen(path)[QStringLiteral("file")].toObject()[QStringLiteral("info")].toObject();
    QVERIFY2(!info.isEmpty(), qPrintable(Oracle::lastError()));
    QCOMPARE(attributes.sampleRate, info[QStringLiteral("sample_rate")].toInt());
    QVERIFY(qAbs(attributes.duration - info[QStringLiteral("length")].toDouble() * 1000) < 1);
}

// Each row damages one thing in otherwise well-formed input, so that the expected error cannot
// come from another cause.
void TestTakTrueAudioCodecIo::failures_data()
{
    QTest::addColumn<bool>("isTak");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("id"); // 0: the stream's own error for a read past its end
    QTest::addColumn<QVariantList>("arguments"); // %2 and on, when the message has them

    // Shared by both formats: the input ends before the signature or the fixed header has been
    // read in full.
    const quint32 shortRead = 0xed254e67_msg;
    // mid(4) drops the proper signature and keeps the blocks, so only the letter case is wrong.
    QTest::newRow("tbak in lower case") << true << "tbak" + tak({takInfo(100)}).mid(4) << quint32(0x691e8bf8_msg)
                                        << QVariantList();
    // The message arguments are the size found, 9, and the block type, 1.
    QTest::newRow("stream information of 9 bytes")
        << true << tak({Bytes::takBlock(1, QByteArray(9, '\0'))}) << quint32(0xcbeae4ad_msg) << QVariantList{9, 1};
    // Stream information has already been read when the short block comes, yet the probe must fail
    // rather than return what it has.
    QTest::newRow("encoder information of 2 bytes")
        << true << tak({takInfo(100), Bytes::takBlock(4, QByteArray(2, '\0'))}) << quint32(0x271ddb7c_msg)
        << QVariantList{2, 4};
    // The second stream holds valid stream information, but it lies after the end block of the
    // first and must not be found.
    QTest::newRow("end before any stream information") << true << tak({takEncoder(2, 3, 0)}) + tak({takInfo(100)})
                                                       << quint32(0x757f0aca_msg) << QVariantList();
    QTest::newRow("no blocks at all") << true << QByteArray("tBaK") << quint32(0x757f0aca_msg) << QVariantList();
    // The skipped block ends exactly where the range does: reaching the end there is no read
    // error, but the stream information is still missing.
    QTest::newRow("blocks end with the range, no stream information")
        << true << tak({Bytes::takBlock(2, QByteArray(30, '\0'))}, false) << quint32(0x757f0aca_msg) << QVariantList();
    // Ten bytes are the signature and six bytes of the first block. With id 0 the test asks only
    // that something is thrown.
    QTest::newRow("block cut short") << true << tak({takInfo(100)}).left(10) << 0u << QVariantList();
    // Empty input counts as a short read, not as a wrong signature.
    QTest::newRow("empty TAK") << true << QByteArray() << shortRead << QVariantList();

    QTest::newRow("TTA2") << false << "TTA2" + trueAudio(2, 16, 44100, 100).mid(4) << quint32(0xd577d3be_msg)
                          << QVariantList();
    // The sample count takes bytes 14 to 17, so 17 bytes stop one short of its end.
    QTest::newRow("True Audio cut in the header") << false << trueAudio(2, 16, 44100, 100).left(17) << shortRead
                                                  << QVariantList();
}

// Catches what the probe throws and compares its id, then the arguments the row lists.
void TestTakTrueAudioCodecIo::failures()
{
    QFETCH(bool, isTak);
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, id);
    QFETCH(QVariantList, arguments);

    // The two instances have different pointer types; casting one to the base lets the conditional
    // expression convert the other.
    const ICodecIo *codec = isTak ? static_cast<const ICodecIo *>(TakCodecIo::instance()) : TrueAudioCodecIo::instance();
    const std::optional<Exception> thrown = TestSupport::thrownBy([&] { probe(codec, bytes); });
    QVERIFY2(thrown.has_value(), "no exception thrown");
    if (id == 0)
        return;
    // Hexadecimal text makes a mismatch print the ids in the form in which the rows write them.
    QCOMPARE(QString::number(thrown->id(), 16), QString::number(id, 16));
    // Row argument i belongs to message argument i + 1, because %1 at index 0 is not checked: for
    // {9, 1}, 9 is compared with %2 and 1 with %3. A missing argument reads as 0 and so fails
    // against these values.
    for (int i = 0; i < arguments.size(); ++i)
        QCOMPARE(thrown->arguments().value(i + 1).toLongLong(), arguments.at(i).toLongLong());
}

// Both rows hold 441000 samples at 44100 Hz, since the test expects 10000 ms for each; a row of
// another length would need a duration column.
void TestTakTrueAudioCodecIo::taggedFilesLoad_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("audio");
    QTest::addColumn<QString>("codecName");

    QTest::newRow("TAK") << "song.tak" << tak({takInfo(441000), takEncoder(2, 3, 0)}) + audioTail << "TAK";
    QTest::newRow("True Audio") << "song.tta" << trueAudio(2, 16, 44100, 441000) + audioTail << "True Audio";
}

// Wraps the built audio in tags, loads it as a file and checks that both the tags and the codec
// are recognised.
void TestTakTrueAudioCodecIo::taggedFilesLoad()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, audio);
    QFETCH(QString, codecName);

    QTemporaryDir dir;
    const QString path = Bytes::writeTaggedFile_E(dir.path(), fileName, audio, QStringLiteral("Probe Title"),
                                                  QStringLiteral("Probe Artist"));
    AudioFile file(new FileStream(path));
    file.readTag_E(AudioTagType::All, false);
    QCOMPARE(file.tag(AudioTagType::All)->tagString(TagItemType::Title, 0), QStringLiteral("Probe Title"));
    QCOMPARE(file.tag(AudioTagType::All)->tagString(TagItemType::Artist, 0), QStringLiteral("Probe Artist"));
    // The combined title could come from one tag alone, so each tag is also asked for separately.
    QVERIFY(file.tag(AudioTagType::Ape));
    QVERIFY(file.tag(AudioTagType::Id3v1));

    // The probe is handed exactly the audio between the tags.
    const AudioAttributes attributes = file.attributes_E();
    QCOMPARE(attributes.codecName, codecName);
    // A tag counted as audio would make this size larger than the bytes that were written. The
    // stream size, in contrast, is that of the whole file.
    QCOMPARE(attributes.audioSize, qint64(audio.size()));
    QCOMPARE(attributes.streamSize, QFileInfo(path).size());
    QCOMPARE(attributes.duration, 10000);
    // The bit rate follows from the audio bytes alone; using the file size would raise it by the
    // tags.
    QCOMPARE(attributes.bitrate, expectedBitrate(audio.size(), 10000));
}

} // namespace TakTrueAudioCodecIoTests

QUAVERO_TEST_GUILESS_MAIN(TakTrueAudioCodecIoTests::TestTakTrueAudioCodecIo)
#include "tst_taktrueaudiocodecio.moc"
