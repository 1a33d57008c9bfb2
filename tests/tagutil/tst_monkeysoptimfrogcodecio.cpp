// The Monkey's Audio and OptimFROG probes on byte-built headers (no encoder of either is at hand):
// layouts and versions, compression levels, sample types, DualStream names and damaged headers,
// checked against mutagen's reading where it reads the header the same way, and files with APE and
// ID3v1 tags loaded through AudioFile.
#include "support/TestMain.h"

#include "coreutil/FileStream.h"
#include "coreutil/MessageId.h"
#include "support/CodecHeaderBytes.h"
#include "support/Oracle.h"
#include "support/TestCatalogue.h"
#include "support/ThrownException.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/streamio/MonkeysAudioCodecIo.h"
#include "tagutil/streamio/OptimFrogCodecIo.h"
#include "tagutil/streamio/StreamIoRegistry.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <limits>

namespace MonkeysOptimFrogCodecIoTests {

using TestSupport::Oracle;
namespace Bytes = TestSupport::CodecHeaderBytes;
using Bytes::expectedBitrate;
using Bytes::probe;

namespace {

// Some audio after the header: mutagen reads the first 76 bytes whatever the header's size.
const QByteArray audioTail(200, '\x5a');

// Builds a header from the four values the rows vary; the other fields keep the struct's defaults,
// which the first row below expects to read as 2 channels, 44,100 Hz, 16 bits and 73,728 blocks
// per frame. The version is a thousandfold number, so 3990 stands for 3.99. The last frame counts
// among totalFrames, and finalFrameBlocks is its own, usually shorter, length.
Bytes::MonkeysAudio monkeys(int version, int level, quint32 totalFrames, quint32 finalFrameBlocks)
{
    Bytes::MonkeysAudio header;
    header.version = version;
    header.level = level;
    header.totalFrames = totalFrames;
    header.finalFrameBlocks = finalFrameBlocks;
    return header;
}

// Turns readable values into the stored ones. The encoder id holds the version above 4500 in the
// bits over the low four: 4519 becomes 19 * 16 = 304, so a version below 4500 has no valid id
// here. Channels are stored less one, and totalSamples counts the samples of all channels
// together, not those of one. The default sample type 2 stands for 16 bits.
Bytes::OptimFrog optimFrog(int version, quint64 totalSamples, int channels, quint32 sampleRate, int sampleType = 2)
{
    Bytes::OptimFrog header;
    header.encoderId = (version - 4500) * 16;
    header.totalSamples = totalSamples;
    header.channelConfiguration = channels - 1;
    header.sampleRate = sampleRate;
    header.sampleType = sampleType;
    return header;
}

// mutagen's stream information of a file as JSON "info".
QJsonObject mutagenInfo(const QString &path)
{
    // A key that is absent gives an empty object at each step, so a failed run of mutagen ends as
    // an empty result. Callers therefore check isEmpty() first and print the oracle's last error.
    const QJsonObject seen = Oracle::mutagen(path);
    return seen[QStringLiteral("file")].toObject()[QStringLiteral("info")].toObject();
}

} // namespace

// Qt Test calls each slot once for every row that the slot of the same name with _data adds. The
// two header tests check a probe's result field by field, failures() checks the exception a
// damaged header raises, and taggedFilesLoad() goes through AudioFile and compares its result with
// a direct probe.
class TestMonkeysOptimFrogCodecIo : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once before all the others, so the message catalogue is in place for
    // every row.
    void initTestCase() { TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml")); }
    void registered();
    void monkeysAudioHeaders_data();
    void monkeysAudioHeaders();
    void optimFrogHeaders_data();
    void optimFrogHeaders();
    void failures_data();
    void failures();
    void taggedFilesLoad_data();
    void taggedFilesLoad();
};

void TestMonkeysOptimFrogCodecIo::registered()
{
    // This compares addresses: the registry has to hand out the singleton itself, not another
    // object of the same class. The cast gives both sides the same pointer type, which QCOMPARE
    // needs.
    QCOMPARE(StreamIoRegistry::codecIo(QStringLiteral("MonkeysAudioCodecIo")),
             static_cast<ICodecIo *>(MonkeysAudioCodecIo::instance()));
    QCOMPARE(StreamIoRegistry::codecIo(QStringLiteral("OptimFrogCodecIo")),
             static_cast<ICodecIo *>(OptimFrogCodecIo::instance()));
}

void TestMonkeysOptimFrogCodecIo::monkeysAudioHeaders_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("bitsPerSample");
    QTest::addColumn<int>("duration");
    QTest::addColumn<bool>("mutagenAgrees"); // mutagen reads this header the same way

    // 10 frames: 9 whole ones of the layout's blocks per frame and 1,000 blocks in the last.
    const auto durationOf = [](qint64 blocksPerFrame) { return int((blocksPerFrame * 9 + 1000) / 44.1); };
    // Worked duration: 9 * 73,728 + 1,000 = 664,552 blocks, which at 44.1 blocks per millisecond
    // is 15,069.2, cut to 15,069 ms.
    QTest::newRow("3.99, normal") << monkeys(3990, 2000, 10, 1000).bytes()
                                  << "Monkey's Audio Codec 3.99 (normal compression)" << 2 << 44100 << 16
                                  << durationOf(73728) << true;
    // A stored length of 0 has to give the same values as the row above. Taken literally it would
    // place the header at the start of the descriptor, and rate and channels would come from the
    // wrong bytes.
    Bytes::MonkeysAudio noDescriptorLength = monkeys(3990, 2000, 10, 1000);
    noDescriptorLength.descriptorLength = 0;
    QTest::newRow("descriptor length 0: header at 52") << noDescriptorLength.bytes()
                                                       << "Monkey's Audio Codec 3.99 (normal compression)" << 2
                                                       << 44100 << 16 << durationOf(73728) << true;
    // The descriptor is 12 bytes longer than the usual 52, so the header moves back by as much and
    // the probe must follow the stored length. Blocks per frame, channels and bits all differ from
    // the defaults, so a value read from the wrong place shows up. Duration: 9 * 294,912 + 1,000 =
    // 2,655,208 blocks, or 60,208 ms.
    Bytes::MonkeysAudio longDescriptor = monkeys(3990, 3000, 10, 1000);
    longDescriptor.descriptorLength = 64;
    longDescriptor.blocksPerFrame = 294912;
    longDescriptor.channels = 1;
    longDescriptor.bitsPerSample = 24;
    QTest::newRow("descriptor of 64 bytes") << longDescriptor.bytes() << "Monkey's Audio Codec 3.99 (high compression)"
                                            << 1 << 44100 << 24 << durationOf(294912) << false;
    // The lowest version in this table with the descriptor layout; 3.97 further down already has
    // the older header. The two rows hold the switch between layouts in place from both sides.
    QTest::newRow("3.98, insane") << monkeys(3980, 5000, 10, 1000).bytes()
                                  << "Monkey's Audio Codec 3.98 (insane compression)" << 2 << 44100 << 16
                                  << durationOf(73728) << true;
    // The version is printed as a decimal without needless zeros but with at least one digit after
    // the point: 4000 gives "4.0", and 3900 below gives "3.9".
    QTest::newRow("4.0, extra high") << monkeys(4000, 4000, 10, 1000).bytes()
                                     << "Monkey's Audio Codec 4.0 (extra high compression)" << 2 << 44100 << 16
                                     << durationOf(73728) << true;
    QTest::newRow("4.11, fast") << monkeys(4110, 1000, 10, 1000).bytes() << "Monkey's Audio Codec 4.11 (fast compression)"
                                << 2 << 44100 << 16 << durationOf(73728) << true;
    // Level 2500 lies between the named levels 2000 and 3000. It must not be rounded to either,
    // and the full name then ends after the version, without empty brackets.
    QTest::newRow("unnamed level") << monkeys(3990, 2500, 10, 1000).bytes() << "Monkey's Audio Codec 3.99" << 2 << 44100
                                   << 16 << durationOf(73728) << true;
    // The older header stores neither blocks per frame nor bits per sample.
    QTest::newRow("3.97: 294,912 blocks") << monkeys(3970, 2000, 10, 1000).bytes()
                                          << "Monkey's Audio Codec 3.97 (normal compression)" << 2 << 44100 << 0
                                          << durationOf(294912) << true;
    // 3.95 still has the long frames and 3.90 in the next row has not, so a changed version limit
    // between them fails one of the two.
    QTest::newRow("3.95: 294,912 blocks") << monkeys(3950, 2000, 10, 1000).bytes()
                                          << "Monkey's Audio Codec 3.95 (normal compression)" << 2 << 44100 << 0
                                          << durationOf(294912) << true;
    QTest::newRow("3.90: 73,728 blocks") << monkeys(3900, 1000, 10, 1000).bytes()
                                         << "Monkey's Audio Codec 3.9 (fast compression)" << 2 << 44100 << 0
                                         << durationOf(73728) << true;
    // The level matters for this version: extra high gives 73,728 blocks, while the next row, the
    // same version at level 3000, gives 9,216. mutagen is left out because it does not arrive at
    // the same length here.
    QTest::newRow("3.85 extra high: 73,728 blocks") << monkeys(3850, 4000, 10, 1000).bytes()
                                                    << "Monkey's Audio Codec 3.85 (extra high compression)" << 2
                                                    << 44100 << 0 << durationOf(73728) << false;
    QTest::newRow("3.85 high: 9,216 blocks") << monkeys(3850, 3000, 10, 1000).bytes()
                                             << "Monkey's Audio Codec 3.85 (high compression)" << 2 << 44100 << 0
                                             << durationOf(9216) << true;
    // Extra high compression alone is not enough for the longer frames. At 3.79 the frame stays at
    // 9,216 blocks, so the duration is (9 * 9,216 + 1,000) / 44.1, cut to 1,903 ms.
    QTest::newRow("3.79 extra high: 9,216 blocks") << monkeys(3790, 4000, 10, 1000).bytes()
                                                   << "Monkey's Audio Codec 3.79 (extra high compression)" << 2
                                                   << 44100 << 0 << durationOf(9216) << true;
    // With no frames the stored 1,000 blocks of a last frame must not count, or the duration would
    // be 22 ms. Taking one from an unsigned frame count of 0 would also wrap round to a huge
    // number.
    QTest::newRow("no frames") << monkeys(3990, 2000, 0, 1000).bytes() << "Monkey's Audio Codec 3.99 (normal compression)"
                               << 2 << 44100 << 16 << 0 << true;
    // A rate of 0 must not lead to a division by zero. The header still counts as valid, and only
    // the duration falls to 0.
    Bytes::MonkeysAudio noRate = monkeys(3990, 2000, 10, 1000);
    noRate.sampleRate = 0;
    QTest::newRow("sample rate 0") << noRate.bytes() << "Monkey's Audio Codec 3.99 (normal compression)" << 2 << 0 << 16
                                   << 0 << false;
    // 2^32 - 1 frames of 2^32 - 1 blocks at 1 Hz: the count needs all 64 bits, the duration is
    // clamped instead of overflowing.
    Bytes::MonkeysAudio huge = monkeys(3990, 2000, 0xFFFFFFFF, 0xFFFFFFFF);
    // The block count is (2^32 - 2) * (2^32 - 1) + (2^32 - 1) = (2^32 - 1)^2, just under 2^64, so
    // it fits an unsigned 64-bit integer but not a signed one. Multiplying it by 1,000 for
    // milliseconds would overflow even the unsigned type.
    huge.blocksPerFrame = 0xFFFFFFFF;
    huge.sampleRate = 1;
    QTest::newRow("largest counts") << huge.bytes() << "Monkey's Audio Codec 3.99 (normal compression)" << 2 << 1 << 16
                                    << std::numeric_limits<int>::max() << false;
}

void TestMonkeysOptimFrogCodecIo::monkeysAudioHeaders()
{
    QFETCH(QByteArray, header);
    QFETCH(QString, fullName);
    QFETCH(int, channels);
    QFETCH(int, sampleRate);
    QFETCH(int, bitsPerSample);
    QFETCH(int, duration);
    QFETCH(bool, mutagenAgrees);

    // The tail belongs to the stream that is measured, so bytes.size(), not header.size(), is what
    // the size and bitrate checks below use.
    const QByteArray bytes = header + audioTail;
    const AudioAttributes attributes = probe(MonkeysAudioCodecIo::instance(), bytes);
    // This holds for the odd rows too: no frames, a rate of 0 and an unnamed level are unusual
    // values, not errors.
    QVERIFY(attributes.valid);
    QCOMPARE(attributes.codec, AudioCodecType::MonkeysAudio);
    QCOMPARE(attributes.codecName, QStringLiteral("MAC"));
    QCOMPARE(attributes.codecFullName, fullName);
    QCOMPARE(attributes.containerType, AudioContainerType::None);
    QCOMPARE(attributes.bitrateType, BitrateType::Variable);
    QCOMPARE(attributes.compressionType, CompressionType::Lossless);
    QCOMPARE(attributes.channels, channels);
    QCOMPARE(attributes.sampleRate, sampleRate);
    QCOMPARE(attributes.bitsPerSample, bitsPerSample);
    QCOMPARE(attributes.duration, duration);
    // The expected bitrate is worked out from the size of the whole stream, header included, and
    // the duration of the row.
    QCOMPARE(attributes.bitrate, expectedBitrate(bytes.size(), duration));
    QCOMPARE(attributes.audioSize, qint64(bytes.size()));

    // By now the probe has been checked against the row's own values. What follows is a second
    // opinion, asked only where mutagen gives the same numbers.
    if (!mutagenAgrees)
        return;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("header.ape"));
    QFile file(path);
    // The write happens inside the check, so a file that cannot be opened or is written only in
    // part stops the row here and does not show up later as a strange mutagen result.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    // Closing flushes QFile's buffer. Without it mutagen could open a file that is still empty or
    // incomplete.
    file.close();
    const QJsonObject info = mutagenInfo(path);
    QVERIFY2(!info.isEmpty(), qPrintable(Oracle::lastError()));
    QCOMPARE(info[QStringLiteral("channels")].toInt(), channels);
    QCOMPARE(info[QStringLiteral("sample_rate")].toInt(), sampleRate);
    QCOMPARE(info[QStringLiteral("bits_per_sample")].toInt(), bitsPerSample);
    // mutagen gives seconds with a fraction while the probe cuts to whole milliseconds, so the two
    // may differ by less than 1: 15,069.2 against 15,069 in the first row.
    QVERIFY(qAbs(info[QStringLiteral("length")].toDouble() * 1000 - duration) < 1);
}

void TestMonkeysOptimFrogCodecIo::optimFrogHeaders_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fullName");
    // The enum travels through the table as an int, and the test casts the probed value to int in
    // the same way before comparing.
    QTest::addColumn<int>("compressionType");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("bitsPerSample");
    // Milliseconds per channel, cut to a whole number. In the row with the 48-bit count, 2^34
    // samples are 2^33 per channel, which at 192 samples per millisecond is 44,739,242. The low 32
    // bits of 2^34 are all 0, so a reader that took only those would get a duration of 0.
    QTest::addColumn<int>("duration");
    QTest::addColumn<bool>("mutagenAgrees");

    const int lossy = int(CompressionType::Lossy);
    const int lossless = int(CompressionType::Lossless);
    // 88,200,000 samples of two channels are 44,100,000 per channel: 1,000 s.
    QTest::newRow("4.519 stereo") << optimFrog(4519, 88200000, 2, 44100).bytes() << "/music/a.ofr" << "OptimFROG 4.519"
                                  << lossless << 2 << 44100 << 16 << 1000000 << true;
    // The bytes are the same as in the row above, so the name alone makes this lossy and changes
    // the full name. The capitals show that the suffix is matched without regard to case.
    QTest::newRow("DualStream by its .OFS name") << optimFrog(4519, 88200000, 2, 44100).bytes() << "/music/a.OFS"
                                                 << "OptimFROG DualStream 4.519" << lossy << 2 << 44100 << 16
                                                 << 1000000 << true;
    QTest::newRow("ofs only as the suffix") << optimFrog(4519, 88200000, 2, 44100).bytes() << "/music/ofs.ofr"
                                            << "OptimFROG 4.519" << lossless << 2 << 44100 << 16 << 1000000 << true;
    // A mono header stores 0 as its channel configuration, and sample type 0 stands for 8 bits.
    // 441,000 samples of one channel at 44,100 Hz last 10 s.
    QTest::newRow("4.505 mono") << optimFrog(4505, 441000, 1, 44100, 0).bytes() << "/music/a.ofr" << "OptimFROG 4.505"
                                << lossless << 1 << 44100 << 8 << 10000 << true;
    // The encoder id is (5003 - 4500) * 16 = 8,048, and the name is expected to say 5.3. The
    // 288,000 samples shared by six channels are 48,000 for each, which is 1 s at 48 kHz.
    QTest::newRow("5.3, six channels of 24 bits") << optimFrog(5003, 6 * 48000, 6, 48000, 5).bytes() << "/music/a.ofr"
                                                  << "OptimFROG 5.3" << lossless << 6 << 48000 << 24 << 1000 << true;
    // The id becomes 304 + 15 = 319, and 319 / 16 is still 19, hence 4.519. Sample type 3 gives 16
    // bits, like type 2 in the rows before.
    Bytes::OptimFrog oddId = optimFrog(4519, 88200, 2, 44100, 3);
    oddId.encoderId += 15; // the low four bits are not part of the version
    QTest::newRow("encoder id with low bits") << oddId.bytes() << "/music/a.ofr" << "OptimFROG 4.519" << lossless << 2
                                              << 44100 << 16 << 1000 << true;
    QTest::newRow("sample type 4: 24 bits") << optimFrog(4519, 88200, 2, 44100, 4).bytes() << "/music/a.ofr"
                                            << "OptimFROG 4.519" << lossless << 2 << 44100 << 24 << 1000 << true;
    QTest::newRow("sample type 6: 32 bits") << optimFrog(4519, 88200, 2, 44100, 6).bytes() << "/music/a.ofr"
                                            << "OptimFROG 4.519" << lossless << 2 << 44100 << 32 << 1000 << true;
    QTest::newRow("sample type 10: 32 bits") << optimFrog(4519, 88200, 2, 44100, 10).bytes() << "/music/a.ofr"
                                             << "OptimFROG 4.519" << lossless << 2 << 44100 << 32 << 1000 << false;
    // A type without a known width leaves bits per sample at 0, but the header stays valid and the
    // other values are still read.
    QTest::newRow("sample type 11: no bits") << optimFrog(4519, 88200, 2, 44100, 11).bytes() << "/music/a.ofr"
                                             << "OptimFROG 4.519" << lossless << 2 << 44100 << 0 << 1000 << false;
    // The count's upper 16 bits: 2^34 samples of two channels at 192 kHz.
    QTest::newRow("48-bit sample count") << optimFrog(4519, quint64(1) << 34, 2, 192000).bytes() << "/music/a.ofr"
                                         << "OptimFROG 4.519" << lossless << 2 << 192000 << 16
                                         << int((quint64(1) << 33) / 192.0) << true;
    QTest::newRow("sample rate 0") << optimFrog(4519, 88200, 2, 0).bytes() << "/music/a.ofr" << "OptimFROG 4.519"
                                   << lossless << 2 << 0 << 16 << 0 << false;
    // The header size is unsigned: its largest value is no small one.
    Bytes::OptimFrog bigHeader = optimFrog(4519, 88200, 2, 44100);
    // Read as a signed number this would be -1 and would be refused along with the sizes 12 and 14
    // in failures_data(). Here it has to pass, with the other fields read as usual.
    bigHeader.headerSize = 0xFFFFFFFF;
    QTest::newRow("header size 2^32 - 1") << bigHeader.bytes() << "/music/a.ofr" << "OptimFROG 4.519" << lossless << 2
                                          << 44100 << 16 << 1000 << false;
}

void TestMonkeysOptimFrogCodecIo::optimFrogHeaders()
{
    QFETCH(QByteArray, header);
    QFETCH(QString, name);
    QFETCH(QString, fullName);
    QFETCH(int, compressionType);
    QFETCH(int, channels);
    QFETCH(int, sampleRate);
    QFETCH(int, bitsPerSample);
    QFETCH(int, duration);
    QFETCH(bool, mutagenAgrees);

    const QByteArray bytes = header + audioTail;
    // The name goes to the probe along with the bytes because the suffix is what tells DualStream
    // files apart. It is only a text here: nothing in this test creates a file under /music.
    const AudioAttributes attributes = probe(OptimFrogCodecIo::instance(), bytes, -1, name);
    QVERIFY(attributes.valid);
    QCOMPARE(attributes.codec, AudioCodecType::OptimFrog);
    QCOMPARE(attributes.codecName, QStringLiteral("OptimFROG"));
    QCOMPARE(attributes.codecFullName, fullName);
    QCOMPARE(int(attributes.compressionType), compressionType);
    QCOMPARE(attributes.bitrateType, BitrateType::Variable);
    QCOMPARE(attributes.containerType, AudioContainerType::None);
    QCOMPARE(attributes.channels, channels);
    QCOMPARE(attributes.sampleRate, sampleRate);
    QCOMPARE(attributes.bitsPerSample, bitsPerSample);
    QCOMPARE(attributes.duration, duration);
    QCOMPARE(attributes.bitrate, expectedBitrate(bytes.size(), duration));

    if (!mutagenAgrees)
        return;
    QTemporaryDir dir;
    // The copy for mutagen is named .ofr in every row, the DualStream one included. Only channels,
    // rate, bits and length are compared below, and none of these depends on the name.
    const QString path = dir.filePath(QStringLiteral("header.ofr"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    const QJsonObject info = mutagenInfo(path);
    QVERIFY2(!info.isEmpty(), qPrintable(Oracle::lastError()));
    QCOMPARE(info[QStringLiteral("channels")].toInt(), channels);
    QCOMPARE(info[QStringLiteral("sample_rate")].toInt(), sampleRate);
    QCOMPARE(info[QStringLiteral("bits_per_sample")].toInt(), bitsPerSample);
    QVERIFY(qAbs(info[QStringLiteral("length")].toDouble() * 1000 - duration) < 1);
}

void TestMonkeysOptimFrogCodecIo::failures_data()
{
    QTest::addColumn<bool>("monkeysAudio");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("id");
    QTest::addColumn<QString>("argument"); // %2, when the message has one

    const quint32 shortRead = 0xed254e67_msg;
    // mid(4) drops the four bytes of the signature and a changed one is put in front, so length
    // and all later fields stay as they were. Only the signature can then cause the error, and the
    // fourth byte, the blank, is shown to be part of it.
    const QByteArray monkeysHeader = monkeys(3990, 2000, 10, 1000).bytes();
    QTest::newRow("mac in lower case") << true << "mac " + monkeysHeader.mid(4) << quint32(0x732a7cdd_msg) << "";
    QTest::newRow("MAC without the blank") << true << "MAC_" + monkeysHeader.mid(4) << quint32(0x732a7cdd_msg) << "";
    // An empty stream has to be reported as a short read, not as a wrong signature.
    QTest::newRow("empty Monkey's Audio") << true << QByteArray() << shortRead << "";
    // The first 70 bytes hold the whole descriptor of 52 bytes but only 18 bytes of the header
    // after it, so the signature check passes and a later read fails.
    QTest::newRow("Monkey's Audio cut in the header") << true << monkeysHeader.left(70) << shortRead << "";
    // The older header has no descriptor and takes 32 bytes. One byte less cuts into its last
    // field, the block count of the final frame.
    QTest::newRow("old Monkey's Audio cut in the header") << true << monkeys(3970, 2000, 10, 1000).bytes().left(31)
                                                          << shortRead << "";
    Bytes::MonkeysAudio farDescriptor = monkeys(3990, 2000, 10, 1000);
    // As an unsigned length this points about 4 GB past a stream of 60 bytes. The probe must raise
    // an error and not go on with whatever it has.
    farDescriptor.descriptorLength = 0xFFFFFFFF;
    QTest::newRow("descriptor length beyond the stream") << true << farDescriptor.bytes().left(60) << 0u << "";

    const QByteArray frogHeader = optimFrog(4519, 88200, 2, 44100).bytes();
    QTest::newRow("OFR without the blank") << false << "OFR_" + frogHeader.mid(4) << quint32(0x4fc0f8ac_msg) << "";
    Bytes::OptimFrog smallHeader = optimFrog(4519, 88200, 2, 44100);
    // The same struct serves two rows. bytes() has already made the data of the first row when the
    // size changes to 12, so that row keeps its 14. The refused size is expected back as an
    // argument of the message.
    smallHeader.headerSize = 14;
    QTest::newRow("header size 14") << false << smallHeader.bytes() << quint32(0xc95ec11b_msg) << "14";
    smallHeader.headerSize = 12;
    QTest::newRow("header size 12") << false << smallHeader.bytes() << quint32(0xc95ec11b_msg) << "12";
    QTest::newRow("OptimFROG cut in the header") << false << frogHeader.left(21) << shortRead << "";
}

void TestMonkeysOptimFrogCodecIo::failures()
{
    QFETCH(bool, monkeysAudio);
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, id);
    QFETCH(QString, argument);

    // One cast is enough: the two instances are of different classes, so the conditional needs one
    // side as ICodecIo, and the other then converts by itself.
    const ICodecIo *codec = monkeysAudio ? static_cast<const ICodecIo *>(MonkeysAudioCodecIo::instance())
                                         : OptimFrogCodecIo::instance();
    // The attributes a successful probe would return are dropped, since only the exception
    // matters. Both codecs get the same .ofr name.
    const std::optional<Exception> thrown =
        TestSupport::thrownBy([&] { probe(codec, bytes, -1, QStringLiteral("/music/file.ofr")); });
    // This check has to stay before the accesses through thrown, because an empty optional must
    // not be dereferenced. QVERIFY2 leaves the function when it fails.
    QVERIFY2(thrown.has_value(), "no exception thrown");
    if (id != 0) // 0: whichever error the stream gives for a seek or read past its end
        QCOMPARE(QString::number(thrown->id(), 16), QString::number(id, 16));
    // The list counts from 0, so index 1 is %2. value() gives a default value when the list is
    // shorter, so a missing argument fails the comparison and does not go out of range.
    if (!argument.isEmpty())
        QCOMPARE(thrown->arguments().value(1).toString(), argument);
}

void TestMonkeysOptimFrogCodecIo::taggedFilesLoad_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("audio");
    QTest::addColumn<QString>("codecName");

    // The audio already includes the tail, and the tags are put around it later. The two OptimFROG
    // rows hold the same bytes under different suffixes, which shows whether AudioFile passes the
    // name on to the probe.
    QTest::newRow("Monkey's Audio") << "song.ape" << monkeys(3990, 2000, 10, 1000).bytes() + audioTail << "MAC";
    QTest::newRow("OptimFROG") << "song.ofr" << optimFrog(4519, 88200000, 2, 44100).bytes() + audioTail << "OptimFROG";
    QTest::newRow("OptimFROG DualStream") << "song.ofs" << optimFrog(4519, 88200000, 2, 44100).bytes() + audioTail
                                          << "OptimFROG";
}

void TestMonkeysOptimFrogCodecIo::taggedFilesLoad()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, audio);
    QFETCH(QString, codecName);

    QTemporaryDir dir;
    const QString path = Bytes::writeTaggedFile_E(dir.path(), fileName, audio, QStringLiteral("Probe Title"),
                                                  QStringLiteral("Probe Artist"));
    AudioFile file(new FileStream(path));
    // The tags are read first; the checks after it ask for the combined tag and then for the
    // single ones.
    file.readTag_E(AudioTagType::All, false);
    QCOMPARE(file.tag(AudioTagType::All)->tagString(TagItemType::Title, 0), QStringLiteral("Probe Title"));
    QCOMPARE(file.tag(AudioTagType::All)->tagString(TagItemType::Artist, 0), QStringLiteral("Probe Artist"));
    // The combined title and artist could come from one tag alone. These two checks prove that
    // both the APE and the ID3v1 tag were found.
    QVERIFY(file.tag(AudioTagType::Ape));
    QVERIFY(file.tag(AudioTagType::Id3v1));

    // The probe sees exactly the audio between the tags, and the name of the file.
    const AudioAttributes attributes = file.attributes_E();
    // The reference is a probe of the bare audio with the codec that AudioFile chose and the same
    // path, so the suffix has the same effect on both. A tag byte that slipped into the audio
    // range would make the two results differ.
    const AudioAttributes alone = probe(file.description()->codecIo, audio, -1, path);
    QCOMPARE(attributes.codecName, codecName);
    QCOMPARE(attributes.codecFullName, alone.codecFullName);
    QCOMPARE(attributes.compressionType, alone.compressionType);
    // The two sizes must differ: audioSize leaves the tags out, while streamSize is the length of
    // the whole file.
    QCOMPARE(attributes.audioSize, qint64(audio.size()));
    QCOMPARE(attributes.streamSize, QFileInfo(path).size());
    QCOMPARE(attributes.sampleRate, alone.sampleRate);
    QCOMPARE(attributes.duration, alone.duration);
    // Without this, two durations of 0 would also count as equal above and the comparison would
    // prove nothing.
    QVERIFY(attributes.duration > 0);
    QCOMPARE(attributes.bitrate, alone.bitrate);
}

} // namespace MonkeysOptimFrogCodecIoTests

// The class with Q_OBJECT is defined in this source file, so moc's output has to be included after
// it. The macro stands outside the namespace and needs the full name.
QUAVERO_TEST_GUILESS_MAIN(MonkeysOptimFrogCodecIoTests::TestMonkeysOptimFrogCodecIo)
#include "tst_monkeysoptimfrogcodecio.moc"
