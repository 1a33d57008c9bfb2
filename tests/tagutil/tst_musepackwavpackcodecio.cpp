// The MusePack and WavPack probes: real files from mpcenc and wavpack (lossless, hybrid, 8 and 24
// bits, a rate outside the index table, 6 channels, totals left unknown) checked against ffprobe and
// mutagen, and byte-built streams for the stream version 8 packet walk and its size fields, the
// version 7 header, the WavPack block walk and its metadata sub-blocks, and damaged data.
#include "support/TestMain.h"

#include "coreutil/FileStream.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "support/CodecHeaderBytes.h"
#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/TestCatalogue.h"
#include "support/TestFiles.h"
#include "support/ThrownException.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/streamio/MusePackCodecIo.h"
#include "tagutil/streamio/StreamIoRegistry.h"
#include "tagutil/streamio/WavPackCodecIo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <limits>
#include <memory>

namespace MusePackWavPackCodecIoTests {

using TestSupport::Fixtures;
using TestSupport::Oracle;
namespace Bytes = TestSupport::CodecHeaderBytes;
using Bytes::expectedBitrate;
using Bytes::probe;

namespace {

// Opens a file the way an application does, through FileStream and AudioFile, and reads its tags
// before the caller asks for a title or for attributes_E(). The byte-built tests bypass this path
// and hand their bytes to probe() directly.
std::unique_ptr<AudioFile> load(const QString &path)
{
    auto file = std::make_unique<AudioFile>(new FileStream(path));
    file->readTag_E(AudioTagType::All, false);
    return file;
}

// Joins the magic and the packets with nothing in between, so the first packet always starts at
// offset 4. An empty list gives the bare magic, to which musePackFailures_data() appends a
// hand-written packet.
QByteArray sv8(const QList<QByteArray> &packets)
{
    QByteArray bytes("MPCK");
    for (const QByteArray &packet : packets)
        bytes += packet;
    return bytes;
}

// The order of arguments differs from musePackStreamHeader(): silence comes last here so that it
// can be left out, but second there. Rate index 0 is 44.1 kHz, so streamHeader(44100) stands for
// 1,000 ms of stereo.
QByteArray streamHeader(quint64 samples, int rateIndex = 0, int channels = 2, quint64 silence = 0)
{
    return Bytes::musePackPacket("SH", Bytes::musePackStreamHeader(samples, silence, rateIndex, channels));
}

// A replay gain packet and the end of the stream, as an encoder writes them.
const QByteArray replayGain = Bytes::musePackPacket("RG", QByteArray(9, '\0'));
// A packet without a payload is the smallest one allowed: two key bytes and one size byte, with a
// size of 3 that counts all three.
const QByteArray streamEnd = Bytes::musePackPacket("SE", QByteArray());

// Stereo 16-bit at 44.1 kHz, lossless.
quint32 plainFlags(bool initial = true, bool final = true)
{
    // The 2 is the number of bytes per sample (1 gives 8 bits, 4 gives 32), the two false values
    // leave out mono and hybrid, and 9 is the row of 44,100 Hz in WavPackCodecIo's rate table.
    return Bytes::wavPackFlags(2, false, false, 9, initial, final);
}

// Builds the sub-block that carries a rate the index table lacks. The rate is stored in three
// bytes, lowest first: 44,000 is 0xABE0 and becomes E0 AB 00.
QByteArray sampleRateSubBlock(int rate)
{
    QByteArray data;
    data.append(char(rate & 0xFF)).append(char((rate >> 8) & 0xFF)).append(char((rate >> 16) & 0xFF));
    // The id is 0x07 with the optional-data bit 0x20 added. The probe looks for both together,
    // which the row "id 0x07 is no rate" checks.
    return Bytes::wavPackSubBlock(0x27, data);
}

// A run of blocks of an unknown total: (index, samples) each, all stereo 44.1 kHz.
QByteArray blockRun(const QList<QPair<quint32, quint32>> &blocks, quint32 firstTotal = 0xFFFFFFFF)
{
    QByteArray bytes;
    // Only the first block gets firstTotal, recognised by bytes still being empty; the later ones
    // keep the unknown total. Read as metadata, the 0x11 filler announces 17 words, or 34 bytes,
    // which is more than the 16 there, so it can yield neither a rate nor a channel count. All
    // blocks come out equally long, and wavPackFailures_data() relies on that to find the second
    // one.
    for (const auto &[index, samples] : blocks)
        bytes += Bytes::wavPackBlock(bytes.isEmpty() ? firstTotal : 0xFFFFFFFF, index, samples, plainFlags(),
                                     QByteArray(16, '\x11'));
    return bytes;
}

// ffmpeg's length of the decoded audio in milliseconds: ffprobe gives no duration for stream
// version 8 or for WavPack files without a total. -1 when ffmpeg fails.
double decodedMilliseconds(const QString &path, int sampleRate)
{
    // Mixing down to one channel of 16-bit samples makes the output two bytes per sample whatever
    // the source has. No output rate is given, so the samples keep the rate of the source.
    const Oracle::Result result =
        Oracle::run(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                               QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-ac"),
                                               QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("s16le"),
                                               QStringLiteral("-")});
    // Bytes become samples, then milliseconds: 88,200 bytes at 44,100 Hz are 44,100 samples, or
    // 1,000 ms. The rate must not be 0; callers have compared it with ffprobe's before they get
    // here.
    return result.ok() ? result.out.size() / 2 / (sampleRate / 1000.0) : -1;
}

// ffprobe's format duration in milliseconds, or the decoded length where it has none.
double oracleMilliseconds(const QJsonObject &ffprobe, const QString &path, int sampleRate)
{
    const double duration =
        ffprobe[QStringLiteral("format")].toObject()[QStringLiteral("duration")].toString().toDouble() * 1000;
    return duration > 0 ? duration : decodedMilliseconds(path, sampleRate);
}

} // namespace

// Qt Test runs each slot once for every row that the slot of the same name with _data has added,
// and a failed check ends only the current row. The rows therefore hold input and expected values
// together, and the slots hold the checks.
class TestMusePackWavPackCodecIo : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test function, so the catalogue is loaded before
    // any test provokes an exception.
    void initTestCase() { TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml")); }
    void registeredWithTheirTables();
    void musePackFile();
    void sv8Streams_data();
    void sv8Streams();
    void sv8SizeFields_data();
    void sv8SizeFields();
    void sv8DamagedPacketSizes_data();
    void sv8DamagedPacketSizes();
    void sv7Headers_data();
    void sv7Headers();
    void musePackFailures_data();
    void musePackFailures();
    void wavPackFiles_data();
    void wavPackFiles();
    void wavPackBlocks_data();
    void wavPackBlocks();
    void wavPackSubBlocks_data();
    void wavPackSubBlocks();
    void wavPackFailures_data();
    void wavPackFailures();
    void damagedDataEndsWithAnExceptionOrAResult_data();
    void damagedDataEndsWithAnExceptionOrAResult();
};

void TestMusePackWavPackCodecIo::registeredWithTheirTables()
{
    // Compares pointers, not types: a lookup by name must return the very singleton that
    // instance() gives. The cast brings both sides to one type, which QCOMPARE needs.
    QCOMPARE(StreamIoRegistry::codecIo(QStringLiteral("MusePackCodecIo")),
             static_cast<ICodecIo *>(MusePackCodecIo::instance()));
    QCOMPARE(StreamIoRegistry::codecIo(QStringLiteral("WavPackCodecIo")),
             static_cast<ICodecIo *>(WavPackCodecIo::instance()));
    // The sample rate tables: their sizes and the rows around the edges.
    QCOMPARE(MusePackCodecIo::_sampleRates().size(), 4);
    // A stream header holds an index into this table, so the order of the rows matters as much as
    // their values. With four rows, index 5 in sv8Streams_data() lies outside it.
    QCOMPARE(MusePackCodecIo::_sampleRates().at(2), 37800);
    QCOMPARE(MusePackCodecIo::_sampleRates().at(3), 32000);
    // The rows run from 0 to 14, which leaves index 15 without a rate. wavPackSubBlocks() uses
    // that index to force the probe to look for the rate sub-block.
    QCOMPARE(WavPackCodecIo::_sampleRates().size(), 15);
    QCOMPARE(WavPackCodecIo::_sampleRates().at(0), 6000);
    QCOMPARE(WavPackCodecIo::_sampleRates().at(9), 44100);
    QCOMPARE(WavPackCodecIo::_sampleRates().at(14), 192000);
}

void TestMusePackWavPackCodecIo::musePackFile()
{
    // mpcenc writes stream version 8 with an APE tag after it.
    const QString path = Fixtures::path(QStringLiteral("musepack/tagged.mpc"));
    // Fixtures::path() reports trouble through an empty path, so it is checked here before the
    // file is opened, and the message carries the reason.
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    std::unique_ptr<AudioFile> file = load(path);
    QCOMPARE(file->tag(AudioTagType::All)->tagString(TagItemType::Title, 0), QStringLiteral("Fixture Title"));
    const AudioAttributes attributes = file->attributes_E();
    QVERIFY(attributes.valid);
    QCOMPARE(attributes.codec, AudioCodecType::MusePack);
    QCOMPARE(attributes.codecName, QStringLiteral("MusePack"));
    QCOMPARE(attributes.codecFullName, QStringLiteral("MusePack"));
    QCOMPARE(attributes.bitrateType, BitrateType::Variable);
    QCOMPARE(attributes.compressionType, CompressionType::Lossy);
    // Zero means that there is no sample size to report: a lossy MusePack stream does not keep
    // one.
    QCOMPARE(attributes.bitsPerSample, 0);
    QVERIFY(attributes.audioSize < attributes.streamSize); // the APE tag is not audio
    // The bitrate comes from the audio bytes alone. Taking streamSize instead would count the APE
    // tag as sound and raise the result.
    QCOMPARE(attributes.bitrate, expectedBitrate(attributes.audioSize, attributes.duration));

    // ffprobe and mutagen are asked about the same file, so the expected values do not depend on
    // this code or on the fixture's settings being repeated here.
    const QJsonObject seen = Oracle::ffprobe(path);
    QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
    const QJsonObject stream = seen[QStringLiteral("streams")].toArray().first().toObject();
    QCOMPARE(attributes.channels, stream[QStringLiteral("channels")].toInt());
    QCOMPARE(attributes.sampleRate, stream[QStringLiteral("sample_rate")].toString().toInt());
    const double seenDuration = oracleMilliseconds(seen, path, attributes.sampleRate);
    // The 50 ms leave room for the two programs counting the start and end of the stream
    // differently. If ffmpeg fails, seenDuration is -1, so a probed length of 50 ms or more still
    // fails the check.
    QVERIFY2(qAbs(attributes.duration - seenDuration) <= 50,
             qPrintable(QStringLiteral("%1 ms, ffmpeg %2 ms").arg(attributes.duration).arg(seenDuration)));
    const QJsonObject info = Oracle::mutagen(path)[QStringLiteral("file")].toObject()[QStringLiteral("info")].toObject();
    QCOMPARE(attributes.channels, info[QStringLiteral("channels")].toInt());
    QCOMPARE(attributes.sampleRate, info[QStringLiteral("sample_rate")].toInt());
}

void TestMusePackWavPackCodecIo::sv8Streams_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("size"); // -1: all of it
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("duration");

    // The channel count is stored less one in the upper four bits of its byte, so stereo gives
    // 0x10. The length is 144,000 samples / 48 per ms = 3,000 ms.
    QTest::newRow("48 kHz, channel byte 0x10") << sv8({streamHeader(144000, 1, 2), replayGain, streamEnd}) << qint64(-1)
                                              << 48000 << 2 << 3000;
    QTest::newRow("37.8 kHz mono") << sv8({streamHeader(37800, 2, 1), replayGain}) << qint64(-1) << 37800 << 1 << 1000;
    // The stream still counts as valid and keeps its two channels. Without a rate the 144,000
    // samples cannot be turned into time, so the duration stays 0.
    QTest::newRow("rate index 5: no rate, no length") << sv8({streamHeader(144000, 5, 2), replayGain}) << qint64(-1)
                                                      << 0 << 2 << 0;
    // The silence at the beginning is read past, not subtracted.
    QTest::newRow("silence at the beginning") << sv8({streamHeader(44100, 0, 2, 5000), replayGain}) << qint64(-1)
                                              << 44100 << 2 << 1000;
    // Packets of other keys are skipped by their sizes, one of them with a two-byte size field.
    QTest::newRow("unknown packets first")
        << sv8({Bytes::musePackPacket("XY", QByteArray(3, 'S')), Bytes::musePackPacket("AB", QByteArray(300, 'H')),
                streamHeader(88200, 0, 2)})
        << qint64(-1) << 44100 << 2 << 2000;
    // The walk passes every packet without finding "SH". That is not an error: the result is
    // valid, with rate, channels and duration left at 0.
    QTest::newRow("no stream header packet") << sv8({replayGain, Bytes::musePackPacket("AP", QByteArray(50, 'x')), streamEnd})
                                             << qint64(-1) << 0 << 0 << 0;
    // The range ends before the stream header (what follows is a tag).
    const QByteArray first = sv8({replayGain});
    // The range covers only the magic and the replay gain packet, although a well-formed stream
    // header comes directly after it. A walk that ran to the end of the stream instead of the end
    // of the range would report 44,100 Hz here.
    QTest::newRow("stream header after the range") << first + streamHeader(44100) << qint64(first.size()) << 0 << 0 << 0;
    // 2^40 samples need the 64-bit count; the duration is clamped.
    QTest::newRow("2^40 samples") << sv8({streamHeader(quint64(1) << 40), replayGain}) << qint64(-1) << 44100 << 2
                                  << std::numeric_limits<int>::max();
}

void TestMusePackWavPackCodecIo::sv8Streams()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, size);
    QFETCH(int, sampleRate);
    QFETCH(int, channels);
    QFETCH(int, duration);

    // A size of -1 probes the whole stream; any other value limits the probe to that many bytes
    // from the start.
    const AudioAttributes attributes = probe(MusePackCodecIo::instance(), bytes, size);
    QVERIFY(attributes.valid);
    QCOMPARE(attributes.sampleRate, sampleRate);
    QCOMPARE(attributes.channels, channels);
    QCOMPARE(attributes.duration, duration);
    // The bitrate is taken over the probed range, while streamSize below is the length of the
    // whole stream even when the range is shorter.
    QCOMPARE(attributes.bitrate, expectedBitrate(size < 0 ? bytes.size() : size, duration));
    QCOMPARE(attributes.streamSize, qint64(bytes.size()));
}

// A size field holds seven bits per byte, highest first, and a set bit 7 says that another byte
// follows. The rows cover the length of the field, where reading stops, and the largest value a
// qint64 can take.
void TestMusePackWavPackCodecIo::sv8SizeFields_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("value"); // -1: throws
    QTest::addColumn<qint64>("end");   // the stream position after the field

    QTest::newRow("one byte") << QByteArray::fromHex("05") << qint64(5) << qint64(1);
    // 0x81 gives 1 and goes on, 0x00 gives 0 and stops: 1 * 128 + 0 = 128.
    QTest::newRow("two bytes") << QByteArray::fromHex("8100") << qint64(128) << qint64(2);
    // 2 * 128 + 127 = 383. The 0x55 after it must stay unread, which the expected position of 2
    // checks.
    QTest::newRow("ends at the clear bit 7") << QByteArray::fromHex("827f55") << qint64(383) << qint64(2);
    QTest::newRow("63 bits in nine bytes") << QByteArray::fromHex("ffffffffffffffff7f")
                                          << std::numeric_limits<qint64>::max() << qint64(9);
    // The tenth byte ends the field whatever its bit 7.
    QTest::newRow("the tenth byte ends it") << QByteArray::fromHex("80808080808080808081ff") << qint64(1) << qint64(10);
    // Ten bytes of seven set bits each make 2^70 - 1, far beyond a qint64, so the field is refused
    // rather than cut down.
    QTest::newRow("70 bits") << QByteArray::fromHex("ffffffffffffffffff7f") << qint64(-1) << qint64(-1);
    // The first byte adds one bit and the nine others 63, which makes 2^64 - 1. It would fit an
    // unsigned 64-bit number but not the signed result, so the limit lies at 63 bits.
    QTest::newRow("64 bits") << QByteArray::fromHex("81ffffffffffffffff7f") << qint64(-1) << qint64(-1);
}

void TestMusePackWavPackCodecIo::sv8SizeFields()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, value);
    QFETCH(qint64, end);

    MemoryStream stream(bytes, QIODevice::ReadOnly);
    if (value < 0) {
        // The same message id reports a field that is too long here and a packet size that is too
        // small in sv8DamagedPacketSizes(). The position after a failure is not checked.
        QUAVERO_COMPARE_THROWN(readMusePackSize_E(&stream), 0xac171e2b_msg);
        return;
    }
    QCOMPARE(readMusePackSize_E(&stream), value);
    // The reader must stop directly behind the field. One byte more or less would shift everything
    // the packet walk reads next.
    QCOMPARE(stream.device()->pos(), end);
}

void TestMusePackWavPackCodecIo::sv8DamagedPacketSizes_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<QString>("size"); // %2 of the message

    // A size below the key and its own field would not move the walk forward.
    QTest::newRow("size 0") << QByteArray("XY") + char(0) << "0";
    QTest::newRow("size 1") << QByteArray("XY") + char(1) << "1";
    QTest::newRow("size 2") << QByteArray("XY") + char(2) << "2";
    // The smallest valid size depends on the length of the field: 80 03 also reads as 3, but the
    // key and this field already take 2 + 2 = 4 bytes. A fixed minimum of 3 would let it through.
    QTest::newRow("size 3 in a two-byte field") << QByteArray("XY") + QByteArray::fromHex("8003") << "3";
    // The message must show the full number, 2^70 - 1, although it does not fit into 64 bits. That
    // is why the column is a string.
    QTest::newRow("70-bit size") << QByteArray("XY") + QByteArray::fromHex("ffffffffffffffffff7f")
                                 << "1180591620717411303423";
}

void TestMusePackWavPackCodecIo::sv8DamagedPacketSizes()
{
    QFETCH(QByteArray, packet);
    QFETCH(QString, size);

    // The damaged packet follows a good one, so that its offset is not the first.
    const QByteArray bytes = sv8({replayGain}) + packet + QByteArray(40, '\0');
    // The 40 zero bytes behind the damaged packet keep data available, so the exception comes from
    // the size and not from the end of the stream.
    const std::optional<Exception> thrown = TestSupport::thrownBy([&] { probe(MusePackCodecIo::instance(), bytes); });
    QVERIFY2(thrown.has_value(), "no exception thrown");
    // Ids are compared as hexadecimal text so that a failure prints them in the form in which they
    // are written in the source.
    QCOMPARE(QString::number(thrown->id(), 16), QString::number(0xac171e2b_msg, 16));
    // Arguments are counted from 0 and placeholders from 1, so value(1) is %2 and value(2) is %3.
    QCOMPARE(thrown->arguments().value(1).toString(), size);
    // The magic takes the first four bytes and the replay gain packet follows. The size field of
    // the damaged packet lies two bytes further on, behind its key.
    const qint64 packetOffset = 4 + replayGain.size();
    // %3: the packet for a size too small, the size field for one too long.
    QVERIFY(thrown->arguments().value(2).toLongLong() == packetOffset
            || thrown->arguments().value(2).toLongLong() == packetOffset + 2);

    // An empty packet (its size just covers key and field) is no damage.
    const QByteArray empty = sv8({replayGain, Bytes::musePackPacket("XY", QByteArray()), streamHeader(44100)});
    // The 1,000 ms can only come from the stream header that follows the empty packet, so the walk
    // must have stepped over it.
    QCOMPARE(probe(MusePackCodecIo::instance(), empty).duration, 1000);
}

// The expected length is (frames - 1) * 1,152 plus the samples of the last frame, less 481,
// divided by the samples per millisecond and cut to whole milliseconds. A negative count becomes
// 0, and a result beyond an int becomes the largest int.
void TestMusePackWavPackCodecIo::sv7Headers_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("duration");

    // 1,000 frames and a last frame of 576: 1,000 * 1,152 + 576 - 1,152 - 481 = 1,150,943 samples.
    QTest::newRow("1,000 frames, last 576") << Bytes::musePackSv7(1000, 0, 576) << 44100 << int(1150943 / 44.1);
    QTest::newRow("48 kHz") << Bytes::musePackSv7(1000, 1, 576) << 48000 << int(1150943 / 48.0);
    // A last frame of 1,152 is a full one, so nothing but the 481 comes off: 115,200 - 481 =
    // 114,719 samples, or 3,584 ms at 32 kHz.
    QTest::newRow("32 kHz, last frame 1,152") << Bytes::musePackSv7(100, 3, 1152) << 32000
                                              << int((100 * 1152 - 481) / 32.0);
    // The formula would give 576 - 1,152 - 481, a negative count. The length must be 0, even
    // though the header names a last frame.
    QTest::newRow("no frames") << Bytes::musePackSv7(0, 0, 576) << 44100 << 0;
    QTest::newRow("fewer than 481 samples") << Bytes::musePackSv7(1, 0, 480) << 44100 << 0;
    QTest::newRow("exactly 481 samples") << Bytes::musePackSv7(1, 0, 481) << 44100 << 0;
    // One sample remains, about 0.02 ms, which is cut to 0. The next row has 1,481 - 481 = 1,000
    // samples and gives 22 ms.
    QTest::newRow("482 samples") << Bytes::musePackSv7(1, 0, 482) << 44100 << int(1 / 44.1);
    QTest::newRow("1,000 samples") << Bytes::musePackSv7(1, 0, 1481) << 44100 << int(1000 / 44.1);
    // Only the low four bits of the version byte count.
    QTest::newRow("version byte 0x27") << Bytes::musePackSv7(1000, 0, 576, 0x27) << 44100 << int(1150943 / 44.1);
    // The most frames there can be: the count needs more than 32 bits.
    QTest::newRow("2^32 - 1 frames: clamped") << Bytes::musePackSv7(0xFFFFFFFF, 0, 1152) << 44100
                                     << std::numeric_limits<int>::max();
}

void TestMusePackWavPackCodecIo::sv7Headers()
{
    QFETCH(QByteArray, header);
    QFETCH(int, sampleRate);
    QFETCH(int, duration);

    const QByteArray bytes = header + QByteArray(100, '\x33');
    const AudioAttributes attributes = probe(MusePackCodecIo::instance(), bytes);
    QCOMPARE(attributes.sampleRate, sampleRate);
    // Every row expects stereo, whatever its frame count, rate or version byte. The helper takes
    // no channel count that could vary.
    QCOMPARE(attributes.channels, 2);
    QCOMPARE(attributes.duration, duration);
    QCOMPARE(attributes.bitrate, expectedBitrate(bytes.size(), duration));
    QCOMPARE(attributes.codecFullName, QStringLiteral("MusePack"));
}

// Two columns have a value that turns a check off: id 0 accepts any exception, and version 0
// leaves the second argument unchecked. A version of -1 is a real expectation.
void TestMusePackWavPackCodecIo::musePackFailures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("id");
    QTest::addColumn<int>("version"); // %2

    // The fourth byte holds 7, a version that would be accepted, yet the message must say -1:
    // without a known magic the byte does not count as a version.
    QTest::newRow("neither MPCK nor MP+") << QByteArray("MP-\x07") + QByteArray(40, '\0') << quint32(0x1a2260ff_msg) << -1;
    QTest::newRow("mpck in lower case") << QByteArray("mpck") + QByteArray(40, '\0') << quint32(0x1a2260ff_msg) << -1;
    // Version 8 is accepted only under its own magic MPCK. Under MP+ the probe takes 7 and reports
    // any other number.
    QTest::newRow("MP+ version 8") << Bytes::musePackSv7(10, 0, 576, 0x08) << quint32(0x5eab6855_msg) << 8;
    // Only the low four bits are reported, so 0x16 is named as version 6 and not 22.
    QTest::newRow("MP+ version 6") << Bytes::musePackSv7(10, 0, 576, 0x16) << quint32(0x5eab6855_msg) << 6;
    QTest::newRow("MP+ cut in the header") << Bytes::musePackSv7(10, 0, 576).left(20) << quint32(0xed254e67_msg) << 0;
    // The packet states a size of 0x10 = 16 bytes, but the data ends after nine. The last byte,
    // 0x81, has bit 7 set and so promises another byte, which the reader cannot get.
    QTest::newRow("stream header cut short") << sv8({}) + QByteArray::fromHex("5348" "10" "0000000008" "81") << 0u << 0;
}

void TestMusePackWavPackCodecIo::musePackFailures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, id);
    QFETCH(int, version);

    const std::optional<Exception> thrown = TestSupport::thrownBy([&] { probe(MusePackCodecIo::instance(), bytes); });
    QVERIFY2(thrown.has_value(), "no exception thrown");
    if (id == 0) // a read past the end of the stream: the stream's own error
        return;
    QCOMPARE(QString::number(thrown->id(), 16), QString::number(id, 16));
    if (version != 0)
        QCOMPARE(thrown->arguments().value(1).toInt(), version);
}

// The rows pair each property with a file that has it. The two files without a total expect the
// same values as their ordinary counterparts, so the walk over the blocks has to reach what the
// header would have said.
void TestMusePackWavPackCodecIo::wavPackFiles_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("bitsPerSample");
    QTest::addColumn<bool>("lossy");
    QTest::addColumn<bool>("mutagenAgrees"); // mutagen knows neither rates outside the table nor 6 channels
    QTest::addColumn<QString>("title");      // of the APE tag after the blocks

    QTest::newRow("plain") << "wavpack/plain.wv" << 2 << 44100 << 16 << false << true << "";
    QTest::newRow("APE tag after the blocks") << "wavpack/tagged.wv" << 2 << 44100 << 16 << false << true
                                              << "Fixture Title";
    QTest::newRow("hybrid") << "wavpack/hybrid.wv" << 2 << 44100 << 16 << true << true << "";
    QTest::newRow("mono 8-bit 22.05 kHz") << "wavpack/mono8.wv" << 1 << 22050 << 8 << false << true << "";
    QTest::newRow("24-bit") << "wavpack/stereo24.wv" << 2 << 44100 << 24 << false << true << "";
    QTest::newRow("44,000 Hz from its sub-block") << "wavpack/rate44000.wv" << 2 << 44000 << 16 << false << false << "";
    QTest::newRow("6 channels") << "wavpack/six.wv" << 6 << 44100 << 16 << false << false << "";
    QTest::newRow("total unknown") << "wavpack/unknown-total.wv" << 2 << 44100 << 16 << false << true << "";
    QTest::newRow("total unknown, 6 channels") << "wavpack/unknown-total-six.wv" << 6 << 44100 << 16 << false << false << "";
}

void TestMusePackWavPackCodecIo::wavPackFiles()
{
    QFETCH(QString, fixture);
    QFETCH(int, channels);
    QFETCH(int, sampleRate);
    QFETCH(int, bitsPerSample);
    QFETCH(bool, lossy);
    QFETCH(bool, mutagenAgrees);
    QFETCH(QString, title);

    const QString path = Fixtures::path(fixture);
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    std::unique_ptr<AudioFile> file = load(path);
    const AudioTag *combined = file->tag(AudioTagType::All); // none for a file without tags
    // A file without tags gives a null QString, which Qt treats as equal to the empty title in the
    // row.
    QCOMPARE(combined ? combined->tagString(TagItemType::Title, 0) : QString(), title);
    const AudioAttributes attributes = file->attributes_E();
    QVERIFY(attributes.valid);
    QCOMPARE(attributes.codec, AudioCodecType::WavPack);
    QCOMPARE(attributes.codecName, QStringLiteral("WavPack"));
    QCOMPARE(attributes.codecFullName, QStringLiteral("WavPack"));
    QCOMPARE(attributes.bitrateType, BitrateType::Constant);
    QCOMPARE(attributes.compressionType, lossy ? CompressionType::Lossy : CompressionType::Lossless);
    QCOMPARE(attributes.channels, channels);
    QCOMPARE(attributes.sampleRate, sampleRate);
    QCOMPARE(attributes.bitsPerSample, bitsPerSample);
    // Every source is one second long, so a walk over the blocks must come to the same length as
    // the total of a file that has one.
    QCOMPARE(attributes.duration, 1000);
    QCOMPARE(attributes.bitrate, expectedBitrate(attributes.audioSize, attributes.duration));

    const QJsonObject seen = Oracle::ffprobe(path);
    QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
    const QJsonObject stream = seen[QStringLiteral("streams")].toArray().first().toObject();
    QCOMPARE(attributes.channels, stream[QStringLiteral("channels")].toInt());
    QCOMPARE(attributes.sampleRate, stream[QStringLiteral("sample_rate")].toString().toInt());
    // ffprobe writes this value as a string, unlike the channel count, so the probed number is
    // turned into text for the comparison.
    QCOMPARE(QString::number(attributes.bitsPerSample), stream[QStringLiteral("bits_per_raw_sample")].toString());
    const double seenDuration = oracleMilliseconds(seen, path, attributes.sampleRate);
    QVERIFY2(qAbs(attributes.duration - seenDuration) <= 50,
             qPrintable(QStringLiteral("%1 ms, ffmpeg %2 ms").arg(attributes.duration).arg(seenDuration)));

    // The ffprobe checks above have run for every row by now. Only the comparison with mutagen is
    // left out for files it reads differently.
    if (!mutagenAgrees)
        return;
    const QJsonObject info = Oracle::mutagen(path)[QStringLiteral("file")].toObject()[QStringLiteral("info")].toObject();
    QVERIFY2(!info.isEmpty(), qPrintable(Oracle::lastError()));
    // mutagen tells a mono WavPack stream by a channel count of true.
    QCOMPARE(attributes.channels, info[QStringLiteral("channels")].toVariant().toInt());
    QCOMPARE(attributes.sampleRate, info[QStringLiteral("sample_rate")].toInt());
    QCOMPARE(attributes.bitsPerSample, info[QStringLiteral("bits_per_sample")].toInt());
    // The probe cuts its duration to whole milliseconds, which loses less than 1 ms. The limit can
    // therefore be much tighter than the one for ffmpeg.
    QVERIFY(qAbs(attributes.duration - info[QStringLiteral("length")].toDouble() * 1000) < 1);
}

void TestMusePackWavPackCodecIo::wavPackBlocks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("size"); // -1: all of it
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bitsPerSample");
    QTest::addColumn<bool>("lossy");
    QTest::addColumn<qint64>("samples");

    // The block itself holds only 22,050 samples, half a second, while the header's total says
    // 441,000. A known total wins, so the expected length is ten seconds.
    QTest::newRow("total 441,000 at 44.1 kHz")
        << Bytes::wavPackBlock(441000, 0, 22050, plainFlags()) << qint64(-1) << 2 << 16 << false << qint64(441000);
    QTest::newRow("mono 8-bit hybrid") << Bytes::wavPackBlock(44100, 0, 22050, Bytes::wavPackFlags(1, true, true, 9))
                                       << qint64(-1) << 1 << 8 << true << qint64(44100);
    QTest::newRow("32-bit") << Bytes::wavPackBlock(44100, 0, 22050, Bytes::wavPackFlags(4, false, false, 9))
                            << qint64(-1) << 2 << 32 << false << qint64(44100);
    // The sum is 1,000 + 1,000 + 2,050 = 4,050 samples. Each index equals the sum of the blocks
    // before it, which the walk demands.
    QTest::newRow("unknown total: blocks summed") << blockRun({{0, 1000}, {1000, 1000}, {2000, 2050}}) << qint64(-1)
                                                  << 2 << 16 << false << qint64(4050);
    // Only the unknown total sends the probe over the blocks.
    QTest::newRow("total 0 taken as it is") << blockRun({{0, 1000}, {1000, 500}}, 0) << qint64(-1) << 2 << 16
                                            << false << qint64(0);
    // The range ends at the tag after the blocks: its bytes are never taken for a block.
    const QByteArray blocks = blockRun({{0, 1000}, {1000, 1000}});
    // With the whole stream as its range, the walk would take APETAGEX for the next block header
    // and throw, as the row "junk after the blocks" shows.
    QTest::newRow("walk ends at the range") << blocks + QByteArray("APETAGEX") + QByteArray(100, '\0')
                                            << qint64(blocks.size()) << 2 << 16 << false << qint64(2000);
    // Three blocks of two channels each make one frame of six: the later blocks repeat the frame's
    // index and add no samples. The channel count comes from the first block's channel sub-block.
    QByteArray sixChannels;
    // Two frames of 1,000 samples in three blocks each must give 2,000 samples. Adding up all six
    // blocks would give 6,000.
    for (quint32 frame = 0; frame < 2; ++frame) {
        for (int block = 0; block < 3; ++block) {
            // The data of the channel sub-block is the count, 6, and a speaker mask with six bits
            // set. The 0x22 filler elsewhere claims 34 words, or 68 bytes, which its eight bytes
            // cannot hold, so it supplies no channel count.
            const QByteArray subBlocks = block == 0 && frame == 0 ? Bytes::wavPackSubBlock(0x0D, QByteArray("\x06\x3f", 2))
                                                                  : QByteArray(8, '\x22');
            // All three blocks carry the index of their frame. The first is flagged as initial and
            // the last as final, and the middle one is neither; each one's own flags say stereo,
            // so 6 cannot be read from them.
            sixChannels += Bytes::wavPackBlock(0xFFFFFFFF, frame * 1000, 1000, plainFlags(block == 0, block == 2),
                                               subBlocks);
        }
    }
    QTest::newRow("channel blocks of a frame") << sixChannels << qint64(-1) << 6 << 16 << false << qint64(2000);
}

void TestMusePackWavPackCodecIo::wavPackBlocks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, size);
    QFETCH(int, channels);
    QFETCH(int, bitsPerSample);
    QFETCH(bool, lossy);
    QFETCH(qint64, samples);

    const AudioAttributes attributes = probe(WavPackCodecIo::instance(), bytes, size);
    QCOMPARE(attributes.sampleRate, 44100);
    QCOMPARE(attributes.channels, channels);
    QCOMPARE(attributes.bitsPerSample, bitsPerSample);
    QCOMPARE(attributes.compressionType, lossy ? CompressionType::Lossy : CompressionType::Lossless);
    // The rows give samples instead of milliseconds, and the conversion here cuts to whole
    // milliseconds like the probe: 4,050 samples / 44.1 give 91 ms. A total of 0 gives 0.
    const int duration = int(samples / 44.1);
    QCOMPARE(attributes.duration, duration);
    QCOMPARE(attributes.bitrate, expectedBitrate(size < 0 ? bytes.size() : size, duration));
}

void TestMusePackWavPackCodecIo::wavPackSubBlocks_data()
{
    QTest::addColumn<QByteArray>("subBlocks");
    QTest::addColumn<bool>("rateAfterBlock"); // a rate sub-block follows the block
    QTest::addColumn<int>("sampleRate");

    // Most rows put this same sub-block behind something else, so finding 44,000 proves that the
    // walk stepped over what came before by exactly the right number of bytes.
    const QByteArray rate = sampleRateSubBlock(44000);
    QTest::newRow("rate sub-block alone") << rate << false << 44000;
    // The size of a sub-block counts words of two bytes. Forty-four bytes are 22 words and fit the
    // one-byte size field.
    QTest::newRow("after a small sub-block") << Bytes::wavPackSubBlock(0x21, QByteArray(44, 'R')) + rate << false << 44000;
    // One byte can state 255 words, or 510 bytes, at most. A thousand bytes are 500 words and need
    // the large form with a three-byte size.
    QTest::newRow("after a large sub-block") << Bytes::wavPackSubBlock(0x0A, QByteArray(1000, 'A')) + rate << false << 44000;
    // Five bytes are stored as three words with one byte of padding. The walk has to move on by
    // six bytes, or it would read the padding as the next id.
    QTest::newRow("after an odd-sized sub-block") << Bytes::wavPackSubBlock(0x02, QByteArray(5, 'W')) + rate << false
                                                  << 44000;
    QTest::newRow("8 kHz") << sampleRateSubBlock(8000) << false << 8000;
    // Only the low six bits name the sub-block: 0x07 lacks the optional-data bit of the rate's id.
    QTest::newRow("id 0x07 is no rate") << Bytes::wavPackSubBlock(0x07, QByteArray("\xe0\xab\x00", 3)) << false << 0;
    QTest::newRow("rate of 4 bytes") << Bytes::wavPackSubBlock(0x27, QByteArray("\xe0\xab\x00\x00", 4)) << false << 44000;
    QTest::newRow("no rate sub-block") << Bytes::wavPackSubBlock(0x21, QByteArray(44, 'R')) << false << 0;
    QTest::newRow("no sub-blocks") << QByteArray() << false << 0;
    // A sub-block whose size runs past the block end ends the walk.
    QTest::newRow("size past the block end") << QByteArray("\x21\xff", 2) + QByteArray(20, 'R') + rate << false << 0;
    // Bit 0x80 in the id 0xA1 announces a three-byte size, here 65,535 words or 131,070 bytes. The
    // length 4 is given explicitly because the zero byte would otherwise end the string. The
    // intact rate sub-block behind it must stay unfound.
    QTest::newRow("large size past the block end") << QByteArray("\xa1\xff\xff\x00", 4) + rate << false << 0;
    // Bytes after the block are not the block's.
    QTest::newRow("rate only after the block") << Bytes::wavPackSubBlock(0x21, QByteArray(4, 'R')) << true << 0;
}

void TestMusePackWavPackCodecIo::wavPackSubBlocks()
{
    QFETCH(QByteArray, subBlocks);
    QFETCH(bool, rateAfterBlock);
    QFETCH(int, sampleRate);

    // Index 15 has no row in the table, so the rate can come only from a sub-block; when none is
    // found it is 0.
    const quint32 flags = Bytes::wavPackFlags(2, false, false, 15);
    // The total is known, so no further blocks are looked for. It gives 2,000 ms at 44,000 Hz and
    // 11,000 ms at 8,000 Hz.
    QByteArray bytes = Bytes::wavPackBlock(88000, 0, 88000, flags, subBlocks);
    // These bytes are inside the probed range but outside the block. Only the block's own size
    // tells the walk over the sub-blocks to stop before them.
    if (rateAfterBlock)
        bytes += sampleRateSubBlock(44000);
    const AudioAttributes attributes = probe(WavPackCodecIo::instance(), bytes);
    QCOMPARE(attributes.sampleRate, sampleRate);
    // Without a rate the expected duration is 0, which also keeps the test itself from dividing by
    // zero.
    QCOMPARE(attributes.duration, sampleRate == 0 ? 0 : int(88000 / (sampleRate / 1000.0)));
    QCOMPARE(attributes.channels, 2);
}

void TestMusePackWavPackCodecIo::wavPackFailures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("id");
    QTest::addColumn<qint64>("count"); // %2 of the sample count message

    const QByteArray good = blockRun({{0, 1000}, {1000, 1000}});
    // The magic must match in case as well. A wrong first block has its own message id, apart from
    // that of a wrong later one.
    QTest::newRow("first block is no wvpk") << "wvpK" + good.mid(4) << quint32(0x2d7ce90b_msg) << qint64(-1);
    QByteArray later = good;
    // Both blocks are equally long, so half the size is where the second begins, and 3 further on
    // is the last letter of its magic. The probe gets that far only because the total is unknown.
    later[good.size() / 2 + 3] = 'q';
    QTest::newRow("later block is no wvpk") << later << quint32(0x14cd120a_msg) << qint64(-1);
    // After two blocks the sum is 2,000, so a new frame has to start at index 2,000. The message
    // names this expected count, not the 2,500 found.
    QTest::newRow("index skips ahead") << blockRun({{0, 1000}, {1000, 1000}, {2500, 1000}})
                                       << quint32(0xef622c0c_msg) << qint64(2000);
    // Index 500 is neither the expected 2,000 nor a repeat of the current frame's 1,000, so it
    // cannot pass as a further channel block.
    QTest::newRow("index goes back") << blockRun({{0, 1000}, {1000, 1000}, {500, 1000}}) << quint32(0xef622c0c_msg)
                                     << qint64(2000);
    // Forty bytes are more than a block header of 32, so a whole header can be read and it is the
    // magic that fails, not the end of the stream.
    QTest::newRow("junk after the blocks") << good + QByteArray(40, 'j') << quint32(0x14cd120a_msg) << qint64(-1);
    QTest::newRow("cut in the first header") << good.left(20) << quint32(0xed254e67_msg) << qint64(-1);
    // Ten bytes of the second header are left. A cut in the first header has a message id of its
    // own; one further on surfaces as the stream's read error, so the id is left open.
    QTest::newRow("cut in a later header") << good.left(good.size() / 2 + 10) << 0u << qint64(-1);
}

void TestMusePackWavPackCodecIo::wavPackFailures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, id);
    QFETCH(qint64, count);

    const std::optional<Exception> thrown = TestSupport::thrownBy([&] { probe(WavPackCodecIo::instance(), bytes); });
    QVERIFY2(thrown.has_value(), "no exception thrown");
    if (id == 0) // a read past the end of the stream: the stream's own error
        return;
    QCOMPARE(QString::number(thrown->id(), 16), QString::number(id, 16));
    // A count of -1 marks messages that carry no sample count, so their second argument is not
    // looked at.
    if (count >= 0)
        QCOMPARE(thrown->arguments().value(1).toLongLong(), count);
}

// Each file sends the probe along a different walk: over stream version 8 packets, over all blocks
// for lack of a total, and over the sub-blocks of a block for a rate outside the table.
void TestMusePackWavPackCodecIo::damagedDataEndsWithAnExceptionOrAResult_data()
{
    QTest::addColumn<bool>("musePack");
    QTest::addColumn<QString>("fixture");

    QTest::newRow("stream version 8") << true << "musepack/tagged.mpc";
    QTest::newRow("WavPack, total unknown") << false << "wavpack/unknown-total-six.wv";
    QTest::newRow("WavPack at 44,000 Hz") << false << "wavpack/rate44000.wv";
}

void TestMusePackWavPackCodecIo::damagedDataEndsWithAnExceptionOrAResult()
{
    QFETCH(bool, musePack);
    QFETCH(QString, fixture);

    // Cut and damaged files must end in attributes or an Exception: no crash, no endless walk, no
    // read outside the stream.
    const ICodecIo *codec = musePack ? static_cast<const ICodecIo *>(MusePackCodecIo::instance())
                                     : WavPackCodecIo::instance();
    const QString path = Fixtures::path(fixture);
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    const QByteArray whole = TestSupport::readFile(path);
    // Catches Exception alone, so anything else thrown by the probe still fails the test. Negative
    // values would betray an overflow in the duration or bitrate. QVERIFY returns only from the
    // lambda: a failure is recorded, but the loops below go on.
    const auto survives = [codec](const QByteArray &bytes) {
        try {
            const AudioAttributes attributes = probe(codec, bytes);
            QVERIFY(attributes.duration >= 0 && attributes.bitrate >= 0);
        } catch (const Exception &) {
        }
    };
    // Starts with an empty stream and cuts at every seventh byte, at most 572 times. As 7 is odd,
    // the cuts fall on even and odd offsets alike and so inside fields as well as between them.
    for (int cut = 0; cut < qMin(whole.size(), 4000); cut += 7)
        survives(whole.left(cut));
    // The fixed seed gives the same damage in every run, so a failure can be repeated.
    QRandomGenerator random(42);
    for (int round = 0; round < 300; ++round) {
        // Every round starts again from the intact head of the file, so damage does not pile up.
        // Staying within 4,096 bytes aims the eight changes at the headers and keeps 300 rounds
        // quick. The file must not be empty, as a position is drawn from its size.
        QByteArray damaged = whole.left(4096);
        for (int i = 0; i < 8; ++i)
            damaged[int(random.bounded(damaged.size()))] = char(random.bounded(256));
        survives(damaged);
    }
}

} // namespace MusePackWavPackCodecIoTests

// The test class with its Q_OBJECT stands in a source file and not in a header, so the output of
// moc has to be included below, after the class is complete.
QUAVERO_TEST_GUILESS_MAIN(MusePackWavPackCodecIoTests::TestMusePackWavPackCodecIo)
#include "tst_musepackwavpackcodecio.moc"
