// The audio attributes of hand-built AIFF and AIFC files from their COMM chunk and the size of the
// sound data: codec names by compression type, duration and bitrate, damaged sample rates, and the
// table of compression types.
#include "support/TestMain.h"

#include "support/AiffTestBytes.h"
#include "support/TestCatalogue.h"
#include "support/ThrownException.h"

#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "tagutil/streamio/AiffCompressionTable.h"
#include "tagutil/streamio/AiffStreamIo.h"

#include <iterator>
#include <limits>

namespace AiffAttributesTests {

using namespace TestSupport;

namespace {

// Lays out an 80-bit extended float, big-endian: two bytes of sign and exponent, then the
// significand with its explicit integer bit. It lets a row hold bit patterns, such as NaN, that
// are written directly instead of converted from a number.
QByteArray float80Bytes(quint16 signExponent, quint64 significand)
{
    char tail[8];
    qToBigEndian(significand, tail);
    return aiffUInt16(signExponent) + QByteArray(tail, 8);
}

// soundBytes is the full data size of the SSND chunk, with nothing added for its offset and block
// fields, and so equals the audioSize a row expects.
QByteArray aifc(const QByteArray &commonData, int soundBytes)
{
    return aiffForm(aiffChunk("COMM", commonData) + aiffChunk("SSND", QByteArray(soundBytes, '\0')), "AIFC");
}

} // namespace

// The slots attributes and failures run once per row of their _data partner, each time on a new
// stream. compressionTable pins the table entries that several of those rows depend on.
class TestAiffAttributes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { loadCatalogue(QStringLiteral(":/translations/tagutil.xml")); }
    void compressionTable();
    void attributes_data();
    void attributes();
    void failures_data();
    void failures();
};

void TestAiffAttributes::compressionTable()
{
    // The table's four kinds plus one for ima4, whose frame count counts packets.
    QCOMPARE(int(std::size(AiffCompressionTable::kinds)), 5);
    QCOMPARE(int(std::size(AiffCompressionTable::types)), 10);
    // The types refer to their kind by index, so reordering the kinds would silently give a type
    // another name and frame factor. The checks by position catch that.
    const AiffCompressionTable::Kind &floating = AiffCompressionTable::kinds[1];
    QCOMPARE(QString::fromLatin1(floating.codecFullName), QStringLiteral("Pulse Code Modulation (floating point)"));
    const AiffCompressionTable::Kind &mace = AiffCompressionTable::kinds[2];
    // Without a name in the table the codec is named by the file's own text, as the MAC6 row of
    // attributes_data shows.
    QVERIFY(!mace.codecName);
    QCOMPARE(mace.frameFactor, 6);
    QCOMPARE(mace.compressionType, CompressionType::Lossy);
    QCOMPARE(QByteArray(AiffCompressionTable::types[0].type), QByteArray());
    QCOMPARE(QByteArray(AiffCompressionTable::types[8].type), QByteArray("MAC6"));
    QCOMPARE(AiffCompressionTable::types[8].kind, 2);
    // The table holds the type in upper case while the row below stores "ima4", so the lookup has
    // to ignore case.
    QCOMPARE(QByteArray(AiffCompressionTable::types[9].type), QByteArray("IMA4"));
    QCOMPARE(AiffCompressionTable::kinds[AiffCompressionTable::types[9].kind].frameFactor, 64);
}

// Durations are in milliseconds and bitrates in bits per second, both truncated. In the first row
// 441000 frames at 44100 Hz last 10000 ms, and 1764008 bytes * 8 * 1000 / 10000 gives 1411206. The
// size is 441000 frames of 4 bytes plus the 8 bytes of the offset and block fields, which count as
// audio here.
void TestAiffAttributes::attributes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("bitsPerSample");
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<qint64>("audioSize");
    QTest::addColumn<QString>("codecName");
    QTest::addColumn<QString>("codecFullName");
    QTest::addColumn<int>("codec");
    QTest::addColumn<int>("bitrateType");
    QTest::addColumn<int>("compressionType");

    const QString pcm = QStringLiteral("Pulse Code Modulation");
    const QByteArray rate = aiffFloat80(44100);
    QTest::newRow("PCM, 10 s")
        << aiffForm(aiffChunk("COMM", aiffCommonData(2, 441000, 16, rate)) + aiffChunk("SSND", QByteArray(1764008, '\0')))
        << 2 << 44100 << 16 << 10000 << 1411206 << qint64(1764008) << "PCM" << pcm << 14 << 0 << 1;
    // 100 frames last 2.27 ms, cut to 2, and the bitrate follows from the cut value: 400 * 8 *
    // 1000 / 2 = 1600000.
    QTest::newRow("sowt in lower case") << aifc(aiffCommonData(2, 100, 16, rate) + aifcCompression("sowt", ""), 400)
                                        << 2 << 44100 << 16 << 2 << 1600000 << qint64(400) << "PCM" << pcm << 14 << 0 << 1;
    QTest::newRow("fl32 in lower case")
        << aifc(aiffCommonData(1, 44100, 32, rate) + aifcCompression("fl32", "32-bit float"), 8)
        << 1 << 44100 << 32 << 1000 << 64 << qint64(8) << "PCM" << pcm + " (floating point)" << 14 << 0 << 1;
    QTest::newRow("NONE") << aifc(aiffCommonData(1, 8000, 8, aiffFloat80(8000)) + aifcCompression("NONE", ""), 8)
                          << 1 << 8000 << 8 << 1000 << 64 << qint64(8) << "PCM" << pcm << 14 << 0 << 1;
    // The 18 fixed bytes and the type alone are too short for the type to count, so the file is
    // taken as PCM. 8000 frames then last 1000 ms; with the 64 frames a packet of ima4 it would be
    // 64000.
    QTest::newRow("22 bytes: type not read")
        << aifc(aiffCommonData(1, 8000, 8, aiffFloat80(8000)) + "ima4", 8) << 1 << 8000 << 8 << 1000 << 64 << qint64(8)
        << "PCM" << pcm << 14 << 0 << 1;
    // The extra byte is a name length of 4 with no name behind it, and the type still does not
    // count.
    QTest::newRow("23 bytes: type not read")
        << aifc(aiffCommonData(1, 8000, 8, aiffFloat80(8000)) + "ima4\4", 8) << 1 << 8000 << 8 << 1000 << 64
        << qint64(8) << "PCM" << pcm << 14 << 0 << 1;
    // An unknown type takes both codec names from the file and counts one frame a packet, so 8000
    // at 8000 Hz last 1000 ms.
    QTest::newRow("type outside the table")
        << aifc(aiffCommonData(2, 8000, 16, aiffFloat80(8000)) + aifcCompression("ADP4", "ADPCM 4:1"), 100) << 2 << 8000
        << 16 << 1000 << 800 << qint64(100) << "ADPCM 4:1" << "ADPCM 4:1" << 15 << 2 << 0;
    // 125 packets * 64 = 8000 frames, which last 1000 ms at 8000 Hz.
    QTest::newRow("ima4: 64 frames a packet")
        << aifc(aiffCommonData(2, 125, 16, aiffFloat80(8000)) + aifcCompression("ima4", "IMA 4:1"), 100) << 2 << 8000
        << 16 << 1000 << 800 << qint64(100) << "IMA 4:1" << "IMA 4:1" << 15 << 2 << 0;
    // 1000 packets * 6 = 6000 frames, which last 272.1 ms at 22050 Hz. Without sound bytes the
    // bitrate is 0.
    QTest::newRow("MAC6: six frames a packet")
        << aifc(aiffCommonData(1, 1000, 8, aiffFloat80(22050)) + aifcCompression("MAC6", "MACE 6-to-1"), 0) << 1
        << 22050 << 8 << 272 << 0 << qint64(0) << "MACE 6-to-1" << "MACE 6-to-1" << 15 << 2 << 0;
    // The duration comes from COMM alone, so a missing SSND affects just the audio size and the
    // bitrate.
    QTest::newRow("no SSND") << aiffForm(aiffChunk("COMM", aiffCommonData(1, 8000, 8, aiffFloat80(8000)))) << 1
                             << 8000 << 8 << 1000 << 0 << qint64(0) << "PCM" << pcm << 14 << 0 << 1;
    // Neither the duration nor the bitrate may divide by zero here: both are 0 although there are
    // sound bytes.
    QTest::newRow("sample rate 0")
        << aiffForm(aiffChunk("COMM", aiffCommonData(1, 8000, 8, aiffFloat80(0))) + aiffChunk("SSND", "12345678")) << 1
        << 0 << 8 << 0 << 0 << qint64(8) << "PCM" << pcm << 14 << 0 << 1;
    QTest::newRow("fractional sample rate truncated")
        << aiffForm(aiffChunk("COMM", aiffCommonData(1, 8000, 8, aiffFloat80(7999.75))) + aiffChunk("SSND", "12345678"))
        << 1 << 7999 << 8 << 1000 << 64 << qint64(8) << "PCM" << pcm << 14 << 0 << 1;

    // A damaged rate: the conversions saturate instead of overflowing.
    const QByteArray nan = float80Bytes(0x7FFF, 0xC000000000000000ULL);
    // The highest exponent with just the integer bit set is infinity; a further significand bit,
    // as in the other constant, makes it NaN.
    const QByteArray infinite = float80Bytes(0x7FFF, 0x8000000000000000ULL);
    const QByteArray huge = aiffFloat80(1e300);
    const QByteArray tiny = aiffFloat80(1e-3);
    const int maxInt = std::numeric_limits<int>::max();
    QTest::newRow("NaN rate") << aiffForm(aiffChunk("COMM", aiffCommonData(1, 8000, 8, nan)) + aiffChunk("SSND", "1234"))
                              << 1 << 0 << 8 << 0 << 0 << qint64(4) << "PCM" << pcm << 14 << 0 << 1;
    // The rate is held at the largest int, and 8000 frames at such a rate last less than a
    // millisecond, so the duration and with it the bitrate are 0.
    QTest::newRow("infinite rate")
        << aiffForm(aiffChunk("COMM", aiffCommonData(1, 8000, 8, infinite)) + aiffChunk("SSND", "1234")) << 1 << maxInt
        << 8 << 0 << 0 << qint64(4) << "PCM" << pcm << 14 << 0 << 1;
    QTest::newRow("rate beyond int")
        << aiffForm(aiffChunk("COMM", aiffCommonData(1, 8000, 8, huge)) + aiffChunk("SSND", "1234")) << 1 << maxInt << 8
        << 0 << 0 << qint64(4) << "PCM" << pcm << 14 << 0 << 1;
    // The rate truncates to 0 Hz, and the row expects the same zeros as for rate 0, not the
    // 8,000,000 s that 8000 frames would last at 0.001 Hz.
    QTest::newRow("rate below 1 Hz") << aiffForm(aiffChunk("COMM", aiffCommonData(1, 8000, 8, tiny)) + aiffChunk("SSND", "1234"))
                                     << 1 << 0 << 8 << 0 << 0 << qint64(4) << "PCM" << pcm << 14 << 0 << 1;
    // 4294967295 s are about 4.3e12 ms, far beyond an int, so the duration stops at the largest
    // one.
    QTest::newRow("duration beyond int")
        << aiffForm(aiffChunk("COMM", aiffCommonData(1, 0xFFFFFFFF, 8, aiffFloat80(1))) + aiffChunk("SSND", "1234"))
        << 1 << 1 << 8 << maxInt << 0 << qint64(4) << "PCM" << pcm << 14 << 0 << 1;
}

void TestAiffAttributes::attributes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, channels);
    QFETCH(int, sampleRate);
    QFETCH(int, bitsPerSample);
    QFETCH(int, duration);
    QFETCH(int, bitrate);
    QFETCH(qint64, audioSize);
    QFETCH(QString, codecName);
    QFETCH(QString, codecFullName);
    QFETCH(int, codec);
    QFETCH(int, bitrateType);
    QFETCH(int, compressionType);

    MemoryStream stream(bytes, QIODevice::ReadOnly);
    const AudioAttributes attributes = AiffStreamIo::instance()->readAudioAttributes_E(&stream, nullptr);
    QVERIFY(attributes.valid);
    QCOMPARE(attributes.containerType, AudioContainerType::Aiff);
    // The stream size covers the whole file with its headers, unlike audioSize, which is the data
    // of SSND.
    QCOMPARE(attributes.streamSize, qint64(bytes.size()));
    QCOMPARE(attributes.channels, channels);
    QCOMPARE(attributes.sampleRate, sampleRate);
    QCOMPARE(attributes.bitsPerSample, bitsPerSample);
    QCOMPARE(attributes.duration, duration);
    QCOMPARE(attributes.bitrate, bitrate);
    QCOMPARE(attributes.audioSize, audioSize);
    QCOMPARE(attributes.codecName, codecName);
    QCOMPARE(attributes.codecFullName, codecFullName);
    // The enum values are compared as numbers because the columns hold ints, so renumbering an
    // enum fails these rows.
    QCOMPARE(int(attributes.codec), codec);
    QCOMPARE(int(attributes.bitrateType), bitrateType);
    QCOMPARE(int(attributes.compressionType), compressionType);
}

void TestAiffAttributes::failures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("error");
    QTest::addColumn<QVariant>("detail"); // the second argument, when the message has one

    const QByteArray sound = aiffChunk("SSND", "1234");
    // COMM has 18 fixed bytes; this one is a byte short, and the message reports the size found.
    QTest::newRow("COMM of 17 bytes") << aiffForm(aiffChunk("COMM", QByteArray(17, '\1')) + sound)
                                      << quint32(0x11961b60_msg) << QVariant(17);
    QTest::newRow("no COMM") << aiffForm(sound) << quint32(0x03f23c0e_msg) << QVariant();
    // Only the direct children of the outer FORM are searched, so a COMM one level deeper gives
    // the same error as none.
    QTest::newRow("COMM only in a nested FORM")
        << aiffForm(aiffForm(aiffChunk("COMM", aiffCommonData(1, 1, 8, aiffFloat80(8000)))) + sound)
        << quint32(0x03f23c0e_msg) << QVariant();
    // An empty FORM has an error of its own, distinct from the missing COMM.
    QTest::newRow("FORM without chunks") << aiffForm(QByteArray()) << quint32(0x10154ed4_msg) << QVariant();
    // The length is given because the bytes contain zeros, at which a plain literal would end.
    QTest::newRow("not AIFF") << QByteArray("FORM\0\0\0\4WAVE", 12) << quint32(0xf0ccd00c_msg) << QVariant();
}

void TestAiffAttributes::failures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, error);
    QFETCH(QVariant, detail);
    MemoryStream stream(bytes, QIODevice::ReadOnly);
    const std::optional<Exception> thrown =
        thrownBy([&] { AiffStreamIo::instance()->readAudioAttributes_E(&stream, nullptr); });
    // A failed check returns from the slot, so the exception is not read when there is none.
    QVERIFY(thrown);
    QCOMPARE(QString::number(thrown->id(), 16), QString::number(error, 16));
    if (detail.isValid())
        QCOMPARE(thrown->arguments().value(1), detail);
}

} // namespace AiffAttributesTests

QUAVERO_TEST_GUILESS_MAIN(AiffAttributesTests::TestAiffAttributes)
#include "tst_aiffattributes.moc"
