// The typed values of streams: bytes, integers by bits, 80-bit floats, UUIDs and strings with size
// fields and terminators. Integers, floats and UUIDs are also read from real files made by lame,
// sox and ffmpeg, and checked against what ffprobe reads.
#include "support/TestMain.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/FileStream.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/StringUtil.h"
#include "coreutil/TextCodec.h"
#include "support/ExternalTool.h"
#include "support/TestMetaTypes.h"
#include "support/ThrownException.h"

#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <limits>

// Feeds known bytes to the stream classes and compares the values read, the position left behind
// and the message ID of failures, then does the reverse for writing. Table-driven tests get their
// rows from the method of the same name ending in _data, which Qt Test runs first and whose
// columns QFETCH picks up by name. Memory streams cover seekable input, and the pipe classes cover
// input that cannot go back, where reading too far would lose bytes. The tests on real files share
// one temporary directory and need external tools. The metatype declarations let the two enums
// serve as table columns.
Q_DECLARE_METATYPE(SizeFieldType)
Q_DECLARE_METATYPE(QSysInfo::Endian)

namespace StreamValuesTests {

namespace {

// fromHex skips characters that are not hex digits, so the spaces in the test data just group
// bytes: "7F80 78" gives three bytes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// A device that cannot go back, like a pipe: bytes are read once, in order.
class PipeDevice : public QIODevice
{
public:
    // The device opens itself, so it can be read as soon as it exists.
    explicit PipeDevice(const QByteArray &bytes, QObject *parent = nullptr) : QIODevice(parent), _bytes(bytes)
    {
        // Unbuffered keeps QIODevice from reading ahead into its own buffer, so a plain read takes
        // from _bytes no more than was asked for.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    // For a sequential device QIODevice refuses to seek, so code under test that relied on going
    // back would fail here.
    bool isSequential() const override { return true; }
    // A peek moves bytes out of _bytes into the buffer of QIODevice. The base class counts those,
    // so the sum stays right before and after a peek, and rest() depends on that.
    qint64 bytesAvailable() const override { return _bytes.size() + QIODevice::bytesAvailable(); }
    // What nobody has read yet, peeked bytes included.
    QByteArray rest() { return peek(bytesAvailable()); }

protected:
    // Hands out bytes from the front and drops them. Once empty it returns 0 rather than -1, which
    // QIODevice takes as nothing available at the moment.
    qint64 readData(char *data, qint64 maxSize) override
    {
        // The smaller value is chosen in 64 bits before narrowing, so a huge maxSize cannot
        // overflow the int.
        const int count = int(std::min<qint64>(maxSize, _bytes.size()));
        // Qt asks for nothing into no buffer at times, which memcpy must not be given.
        if (count > 0)
            std::memcpy(data, _bytes.constData(), size_t(count));
        // Removing what was delivered is what makes a second read of the same bytes impossible.
        _bytes.remove(0, count);
        return count;
    }
    // QIODevice declares this pure virtual, so it must exist; -1 reports an error.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray _bytes;
};

// Puts a PipeDevice behind the IoStream interface, so the same read methods can be tried without
// seeking.
class PipeStream : public IoStream
{
public:
    // The device gets the stream as its QObject parent and is deleted with it, so no destructor is
    // needed.
    explicit PipeStream(const QByteArray &bytes) : _device(new PipeDevice(bytes, this)) {}
    QIODevice *device() const override { return _device; }
    // Looks by peeking, so a test can check what is left and still read it afterwards.
    QByteArray rest() const { return _device->rest(); }

private:
    PipeDevice *_device;
};

// Runs ffprobe and returns its key=value lines as a map, for example "sample_rate" to "44100".
// With noprint_wrappers=1 the section lines around the values are left out. If a key comes twice,
// the later value replaces the earlier one.
QMap<QString, QString> ffprobeValues(const QString &path, const QString &entries)
{
    bool ok = false;
    const QByteArray output = TestSupport::runTool(
        QStringLiteral("ffprobe"),
        {"-v", "error", "-show_entries", entries, "-of", "default=noprint_wrappers=1", path}, &ok);
    QMap<QString, QString> values;
    for (const QByteArray &line : output.split('\n')) {
        const int equals = line.indexOf('=');
        // Skips lines without an equals sign (-1) and lines with an empty key (0). Splitting at
        // the first sign keeps further ones in the value, and trimming removes a carriage return
        // at the line end.
        if (equals > 0)
            values.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)).trimmed());
    }
    return values;
}

// Comparing bit patterns tells -0.0 from 0.0 and lets NaN equal itself, neither of which == on
// doubles does. memcpy gets at the bits without breaking the aliasing rules.
quint64 toBits(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

class TestStreamValues : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests that make files and removed with its contents when the test object is
    // destroyed. File names must therefore differ between rows, which is why they carry the row's
    // parameters.
    QTemporaryDir _dir;

    // A short sine tone as a WAVE or AIFF file made by sox.
    QString makeTone(const QString &name, int sampleRate, int channels)
    {
        // The extension in the name decides the format, since sox derives the output type from it.
        const QString path = _dir.filePath(name);
        bool ok = false;
        TestSupport::runTool(QStringLiteral("sox"),
                             {"-n", "-r", QString::number(sampleRate), "-c", QString::number(channels), "-b",
                              "16", path, "synth", "0.2", "sine", "440"},
                             &ok);
        // An empty path reports that sox failed; callers check for it with QVERIFY before they use
        // the file.
        return ok ? path : QString();
    }

private slots:
    // Qt Test calls this before the other tests and runs none of them if it fails.
    void initTestCase() { QVERIFY(_dir.isValid()); }

    // 7F and 80 lie on both sides of the sign change of a signed char, so the second byte shows
    // that a negative char is still an ordinary value and not an error.
    void bytes()
    {
        MemoryStream stream(hex("7F80"), QIODevice::ReadWrite);
        QCOMPARE(stream.readByte_E(), char(0x7F));
        QCOMPARE(stream.readByte_E(), char(0x80));
        BufferedLogger logger;
        QUAVERO_COMPARE_THROWN(stream.readByte_E(), 0x5ca4915e_msg);
        // The first logged argument is 2, the position at which no further byte was found.
        QCOMPARE(logger.lastError().arguments().value(0).toLongLong(), 2);
        // The failed read left the position at 2, so the written byte is appended after the two
        // existing ones.
        stream.writeByte_E('x');
        QCOMPARE(stream.data_E(), hex("7F80 78"));
        MemoryStream readOnly(hex("00"), QIODevice::ReadOnly);
        QUAVERO_COMPARE_THROWN(readOnly.writeByte_E('x'), 0x727848db_msg);
    }

    // Bit positions count from the start of the stream. In big-endian order bit 0 is the highest
    // bit of the first byte, in little-endian order the lowest. streamPosition is the byte after
    // the last one touched.
    void readUInt_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("bitPosition");
        QTest::addColumn<int>("bitCount");
        QTest::addColumn<QSysInfo::Endian>("bitOrder");
        QTest::addColumn<quint64>("value");
        QTest::addColumn<qint64>("streamPosition");
        const auto big = QSysInfo::BigEndian;
        const auto little = QSysInfo::LittleEndian;
        // ABCD is 1010 1011 1100 1101, and bits 4 to 11 from the left are 1011 1100, or BC.
        QTest::newRow("across bytes, big-endian") << hex("ABCD") << qint64(4) << 8 << big << quint64(0xBC) << qint64(2);
        // Here the second byte is the more significant one: 0xCDAB shifted right by 4 and cut to 8
        // bits is 0xDA.
        QTest::newRow("across bytes, little-endian") << hex("ABCD") << qint64(4) << 8 << little << quint64(0xDA)
                                                     << qint64(2);
        // Bit 9 is the second highest bit of the second byte, which 0x40 has set. Counted from the
        // lowest bit, the same bit is number 14, as in the next row.
        QTest::newRow("one bit") << hex("0040") << qint64(9) << 1 << big << quint64(1) << qint64(2);
        QTest::newRow("one bit, little-endian") << hex("0040") << qint64(14) << 1 << little << quint64(1)
                                                << qint64(2);
        QTest::newRow("whole bytes, big-endian") << hex("01020304") << qint64(0) << 32 << big
                                                 << quint64(0x01020304) << qint64(4);
        QTest::newRow("whole bytes, little-endian") << hex("01020304") << qint64(0) << 32 << little
                                                    << quint64(0x04030201) << qint64(4);
        // 64 bits that start in the middle of a byte touch nine bytes, more than a 64-bit value
        // holds at once. The result begins with the low half of 01 and ends with the high half of
        // the final FF.
        QTest::newRow("64 bits at an odd bit") << hex("FF 0102030405060708 FF") << qint64(8 + 4) << 64 << big
                                               << quint64(0x102030405060708FULL) << qint64(10);
        // The full width is an edge case for masks, because shifting a 64-bit value by 64 is
        // undefined in C++.
        QTest::newRow("64 bits all set") << hex("FFFFFFFFFFFFFFFF") << qint64(0) << 64 << little
                                         << std::numeric_limits<quint64>::max() << qint64(8);
        // Bits 12 to 19 are the low half of 0F and the high half of F0. The position 3 shows that
        // the fourth byte was not read.
        QTest::newRow("only the bytes needed") << hex("00 0F F0 00") << qint64(12) << 8 << big << quint64(0xFF)
                                               << qint64(3);
        // Asking for no bits gives 0 and leaves the stream at 0, even though the bit position is
        // inside the first byte.
        QTest::newRow("no bits") << hex("FF") << qint64(3) << 0 << big << quint64(0) << qint64(0);
    }

    void readUInt()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, bitPosition);
        QFETCH(int, bitCount);
        QFETCH(QSysInfo::Endian, bitOrder);
        QFETCH(quint64, value);
        QFETCH(qint64, streamPosition);
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        // readUInt_E advances the position through the pointer, so it works on a copy and the
        // start remains known for the comparison.
        qint64 position = bitPosition;
        QCOMPARE(stream.readUInt_E(&position, bitCount, bitOrder), value);
        QCOMPARE(position, bitPosition + bitCount);
        // The device position moves in whole bytes, separately from the bit position: after bits 4
        // to 11 the bit position is 12 and the device stands at 2.
        QCOMPARE(stream.device()->pos(), streamPosition);
    }

    void readUIntFailures()
    {
        MemoryStream stream(hex("ABCD"), QIODevice::ReadOnly);
        qint64 position = 0;
        // Counts outside 0 to 64 are refused with one message, and the caller's bit position stays
        // as it was.
        QUAVERO_COMPARE_THROWN(stream.readUInt_E(&position, 65, QSysInfo::BigEndian), 0xf3dc4592_msg);
        QUAVERO_COMPARE_THROWN(stream.readUInt_E(&position, -1, QSysInfo::BigEndian), 0xf3dc4592_msg);
        QCOMPARE(position, 0);
        // Bits 12 to 19 need a third byte that is not there, which fails with the same message as
        // readByte_E at the end.
        position = 12;
        QUAVERO_COMPARE_THROWN(stream.readUInt_E(&position, 8, QSysInfo::BigEndian), 0x5ca4915e_msg);
        position = -3;
        QUAVERO_COMPARE_THROWN(stream.readUInt_E(&position, 8, QSysInfo::BigEndian), 0x1bf792a2_msg);
    }

    // Bits 4 to 11 need the first two bytes. EF must still be in the device afterwards, since a
    // byte read too early could not be put back.
    void readUIntSequential()
    {
        // No seeking: each new byte is the device's next one.
        PipeStream stream(hex("AB CD EF"));
        qint64 position = 4;
        QCOMPARE(stream.readUInt_E(&position, 8, QSysInfo::BigEndian), quint64(0xBC));
        QCOMPARE(stream.rest(), hex("EF"));
    }

    // The first frame header of lame's MP3 files, field by field, against ffprobe.
    void mpegFrameHeader_data()
    {
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("kbps");
        // The rows vary what the header encodes: the three MPEG-1 sample rates, one and two
        // channels, several bit rates, and MPEG-2 with its own bit rate table.
        QTest::newRow("44100 Hz stereo 128 kbit/s") << 44100 << 2 << 128;
        QTest::newRow("48000 Hz mono 64 kbit/s") << 48000 << 1 << 64;
        QTest::newRow("32000 Hz stereo 320 kbit/s") << 32000 << 2 << 320;
        QTest::newRow("22050 Hz mono 32 kbit/s (MPEG-2)") << 22050 << 1 << 32;
    }

    void mpegFrameHeader()
    {
        QFETCH(int, sampleRate);
        QFETCH(int, channels);
        QFETCH(int, kbps);
        const QString wave =
            makeTone(QStringLiteral("tone-%1-%2-%3.wav").arg(sampleRate).arg(channels).arg(kbps), sampleRate, channels);
        QVERIFY(!wave.isEmpty());
        const QString mp3 = wave + QStringLiteral(".mp3");
        // With -t lame leaves out its info frame, so the file begins with the header of an
        // ordinary audio frame and the test can read from byte 0.
        QStringList arguments = {"-t", "--quiet", "-b", QString::number(kbps)};
        if (channels == 1)
            arguments << "-m" << "m";
        bool ok = false;
        TestSupport::runTool(QStringLiteral("lame"), arguments << wave << mp3, &ok);
        QVERIFY(ok);
        const QMap<QString, QString> probed = ffprobeValues(mp3, "stream=sample_rate,channels,bit_rate");

        FileStream stream(mp3);
        stream.open_E(QIODevice::ReadOnly);
        qint64 bit = 0;
        // Each call takes the next bits of the header and moves the shared bit position on. Calls
        // whose result is dropped are still needed, and their order is the layout of the header.
        const auto field = [&](int bits) { return int(stream.readUInt_E(&bit, bits, QSysInfo::BigEndian)); };
        QCOMPARE(field(11), 0x7FF); // frame sync
        const int version = field(2);
        QCOMPARE(field(2), 1); // layer III
        field(1);              // protection
        const int bitrateIndex = field(4);
        const int sampleRateIndex = field(2);
        field(2); // padding, private
        const int mode = field(2);
        field(6); // mode extension, copyright, original, emphasis
        // The field widths 11+2+2+1+4+2+2+2+6 add up to 32, so no bit was skipped or read twice,
        // and the device stands right behind the four bytes.
        QCOMPARE(bit, 32);
        QCOMPARE(stream.device()->pos(), 4);

        // The version field is 3 for MPEG-1 and 2 for MPEG-2; the other values are not expected
        // from these rows.
        const bool mpeg1 = version == 3;
        QVERIFY(mpeg1 || version == 2);
        // Bit rates of layer III in kbit/s by header index. Index 9 means 128 for MPEG-1 but 80
        // for MPEG-2. Index 0 stands for a free bit rate, and index 15 has no entry.
        static const int mpeg1Rates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
        static const int mpeg2Rates[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
        static const int mpeg1SampleRates[] = {44100, 48000, 32000};
        // Must come before the tables are used: index 15 and sample rate index 3 would read past
        // their ends.
        QVERIFY(bitrateIndex > 0 && bitrateIndex < 15 && sampleRateIndex < 3);
        const int headerKbps = mpeg1 ? mpeg1Rates[bitrateIndex] : mpeg2Rates[bitrateIndex];
        // The MPEG-2 rates are half the MPEG-1 rates at the same index, so index 0 gives 44100 / 2
        // = 22050.
        const int headerSampleRate = mpeg1SampleRates[sampleRateIndex] / (mpeg1 ? 1 : 2);
        // The table counts in thousands while ffprobe reports bits per second: 128 becomes
        // "128000".
        QCOMPARE(QString::number(headerKbps * 1000), probed.value("bit_rate"));
        QCOMPARE(QString::number(headerSampleRate), probed.value("sample_rate"));
        // Mode 3 is single channel; the other three modes carry two.
        QCOMPARE(QString::number(mode == 3 ? 1 : 2), probed.value("channels"));
        // ffprobe reads the same header, so this also checks against the rate that was asked for.
        QCOMPARE(headerSampleRate, sampleRate);

        // The whole header at once is the big-endian 32-bit value of its bytes.
        bit = 0;
        const quint64 whole = stream.readUInt_E(&bit, 32, QSysInfo::BigEndian);
        // The read just before left the stream at byte 4, so it has to go back before the same
        // bytes are fetched raw.
        stream.seek_E(0);
        QCOMPARE(whole, quint64(qFromBigEndian<quint32>(stream.read_E(4).constData())));
    }

    // An 80-bit float has a sign bit, a 15-bit exponent with a bias of 16383, and a 64-bit
    // mantissa whose top bit is the integer part. For 44100 the exponent 400E is 16398, so the
    // power is 15; the mantissa AC44... is 44100 / 32768, and times 2^15 that is 44100.
    void readFloat80_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // big-endian
        QTest::addColumn<quint64>("bits");     // of the expected double
        QTest::newRow("44100") << hex("400E AC44000000000000") << toBits(44100.0);
        QTest::newRow("one") << hex("3FFF 8000000000000000") << toBits(1.0);
        QTest::newRow("minus two") << hex("C000 8000000000000000") << toBits(-2.0);
        QTest::newRow("zero") << hex("0000 0000000000000000") << toBits(0.0);
        // A zero mantissa makes the value zero, however large the exponent.
        QTest::newRow("zero whatever the exponent") << hex("4005 0000000000000000") << toBits(0.0);
        QTest::newRow("negative zero") << hex("8000 0000000000000000") << toBits(-0.0);
        // The integer bit is clear here: 5622 is 22050, and with the exponent one higher the value
        // is 22050 / 32768 * 65536 = 44100 again.
        QTest::newRow("unnormalised 44100") << hex("400F 5622000000000000") << toBits(44100.0);
        QTest::newRow("infinity") << hex("7FFF 8000000000000000") << toBits(std::numeric_limits<double>::infinity());
        QTest::newRow("infinity without integer bit") << hex("7FFF 0000000000000000")
                                                      << toBits(std::numeric_limits<double>::infinity());
        QTest::newRow("negative infinity") << hex("FFFF 8000000000000000")
                                           << toBits(-std::numeric_limits<double>::infinity());
        QTest::newRow("quiet NaN") << hex("7FFF C000000000000000") << quint64(0x7FF8000000000000ULL);
        // The single low mantissa bit would be lost when the mantissa is cut to 52 fraction bits,
        // and the result would look like infinity. The expected value is a quiet NaN that keeps
        // the sign.
        QTest::newRow("negative NaN") << hex("FFFF 8000000000000001") << quint64(0xFFF8000000000000ULL);
        // The exponent 43FF is 2^1024, just beyond the range of a double, and becomes infinity.
        QTest::newRow("too large") << hex("43FF 8000000000000000") << toBits(std::numeric_limits<double>::infinity());
        // 53 set bits at the exponent 1023 are the most a double can hold.
        QTest::newRow("largest double") << hex("43FE FFFFFFFFFFFFF800") << toBits(std::numeric_limits<double>::max());
        QTest::newRow("smallest normal") << hex("3C01 8000000000000000") << toBits(std::numeric_limits<double>::min());
        // 3C00 is 2^-1023, one below the smallest normal exponent, so the double has to store it
        // without its implicit leading bit.
        QTest::newRow("subnormal") << hex("3C00 8000000000000000") << quint64(0x0008000000000000ULL);
        QTest::newRow("smallest subnormal") << hex("3BCD 8000000000000000")
                                            << toBits(std::numeric_limits<double>::denorm_min());
        // 2^-1075 is half the smallest subnormal. It becomes zero, but the sign survives.
        QTest::newRow("below the smallest subnormal") << hex("BBCC 8000000000000000") << toBits(-0.0);
        // All 64 mantissa bits are set, and the lowest 11 do not fit into a double. Rounding would
        // give 2.0, while cutting gives the largest double below it.
        QTest::newRow("cut, not rounded") << hex("3FFF FFFFFFFFFFFFFFFF") << toBits(2.0 - std::ldexp(1.0, -52));
    }

    void readFloat80()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(quint64, bits);
        // The extra bytes show that exactly ten are consumed, which the position check then
        // confirms.
        MemoryStream bigEndian(bytes + "tail", QIODevice::ReadOnly);
        // Compared as hex text, so that a failure prints readable bit patterns.
        QCOMPARE(QString::number(toBits(bigEndian.readFloat80_E(QSysInfo::BigEndian)), 16), QString::number(bits, 16));
        QCOMPARE(bigEndian.device()->pos(), 10);
        QByteArray reversed(bytes.size(), '\0');
        // Little-endian order reverses all ten bytes, exponent and mantissa together, so every row
        // serves for both orders.
        std::reverse_copy(bytes.begin(), bytes.end(), reversed.begin());
        MemoryStream littleEndian(reversed, QIODevice::ReadOnly);
        QCOMPARE(QString::number(toBits(littleEndian.readFloat80_E(QSysInfo::LittleEndian)), 16),
                 QString::number(bits, 16));
        MemoryStream tooShort(bytes.left(9), QIODevice::ReadOnly);
        QUAVERO_COMPARE_THROWN(tooShort.readFloat80_E(QSysInfo::BigEndian), 0xed254e67_msg);
    }

    // The sample rates of sox's AIFF files, read from their COMM chunks.
    void aiffSampleRate_data()
    {
        QTest::addColumn<int>("sampleRate");
        for (int rate : {8000, 22050, 44100, 48000, 96000})
            QTest::newRow(qPrintable(QString::number(rate))) << rate;
    }

    void aiffSampleRate()
    {
        QFETCH(int, sampleRate);
        const QString path = makeTone(QStringLiteral("tone%1.aiff").arg(sampleRate), sampleRate, 2);
        QVERIFY(!path.isEmpty());
        FileStream stream(path);
        stream.open_E(QIODevice::ReadOnly);
        QCOMPARE(stream.read_E(4), QByteArray("FORM"));
        // Bytes 4 to 7 hold the size of the whole form, which the test does not need.
        stream.seek_E(8);
        QCOMPARE(stream.read_E(4), QByteArray("AIFF"));
        // The -1 values match no real file, so the comparisons below fail if no COMM chunk turns
        // up.
        double rate = -1;
        int channels = -1;
        // Goes from chunk to chunk as long as a full chunk header, four bytes of ID and four of
        // size, still fits into the file.
        while (stream.device()->pos() + 8 <= stream.device()->size()) {
            const QByteArray id = stream.read_E(4);
            // readUInt_E expects a bit position from the start of the stream, so the current byte
            // position is multiplied by 8.
            qint64 bit = stream.device()->pos() * 8;
            const qint64 size = qint64(stream.readUInt_E(&bit, 32, QSysInfo::BigEndian));
            const qint64 body = stream.device()->pos();
            if (id == "COMM") {
                // The assignment sets the bit position to the chunk body and yields the variable
                // itself, whose address is then passed. The channel count is the first field of
                // the body.
                channels = int(stream.readUInt_E(&(bit = body * 8), 16, QSysInfo::BigEndian));
                // Channels (2 bytes), frame count (4) and sample size (2) come before the 80-bit
                // sample rate.
                stream.seek_E(body + 8);
                rate = stream.readFloat80_E(QSysInfo::BigEndian);
                break;
            }
            // Chunks are padded to an even length, but the size leaves the padding out: a body of
            // 15 bytes takes up 16.
            stream.seek_E(body + size + size % 2);
        }
        QCOMPARE(rate, double(sampleRate));
        const QMap<QString, QString> probed = ffprobeValues(path, "stream=sample_rate,channels");
        QCOMPARE(probed.value("sample_rate"), QString::number(sampleRate));
        QCOMPARE(probed.value("channels"), QString::number(channels));
    }

    // The byte order affects the first three fields of a UUID. The last eight bytes are the same
    // in both rows.
    void uuid_data()
    {
        QTest::addColumn<QSysInfo::Endian>("byteOrder");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("big-endian") << QSysInfo::BigEndian << hex("00112233 4455 6677 8899AABBCCDDEEFF");
        QTest::newRow("little-endian") << QSysInfo::LittleEndian << hex("33221100 5544 7766 8899AABBCCDDEEFF");
    }

    void uuid()
    {
        QFETCH(QSysInfo::Endian, byteOrder);
        QFETCH(QByteArray, bytes);
        const QUuid uuid(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}"));
        MemoryStream stream(QByteArray(), QIODevice::ReadWrite);
        stream.writeUuid_E(uuid, byteOrder);
        QCOMPARE(stream.data_E().toHex(), bytes.toHex());
        // Writing left the stream behind the 16 bytes, so it must go back before it can read them.
        stream.seek_E(0);
        QCOMPARE(stream.readUuid_E(byteOrder), uuid);
        // In the other order the first three fields come back byte-swapped.
        stream.seek_E(0);
        const auto other = byteOrder == QSysInfo::BigEndian ? QSysInfo::LittleEndian : QSysInfo::BigEndian;
        QCOMPARE(stream.readUuid_E(other), QUuid(QStringLiteral("{33221100-5544-7766-8899-aabbccddeeff}")));
    }

    // The GUIDs of ffmpeg's ASF file: the header object and two of the objects inside it.
    void asfGuids()
    {
        const QString path = _dir.filePath(QStringLiteral("tone.wma"));
        bool ok = false;
        TestSupport::runTool(QStringLiteral("ffmpeg"),
                             {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=0.2", "-c:a",
                              "wmav2", "-b:a", "64k", path},
                             &ok);
        QVERIFY(ok);
        QCOMPARE(ffprobeValues(path, "format=format_name").value("format_name"), QStringLiteral("asf"));

        FileStream stream(path);
        stream.open_E(QIODevice::ReadOnly);
        // ASF stores its GUIDs in little-endian order, so a wrong order would already fail on this
        // first one.
        QCOMPARE(stream.readUuid_E(QSysInfo::LittleEndian),
                 QUuid(QStringLiteral("{75B22630-668E-11CF-A6D9-00AA0062CE6C}")));
        // The 64-bit header size follows the 16-byte GUID. The bit position then moves on to the
        // object count by itself.
        qint64 bit = 16 * 8;
        const qint64 headerSize = qint64(stream.readUInt_E(&bit, 64, QSysInfo::LittleEndian));
        const int objectCount = int(stream.readUInt_E(&bit, 32, QSysInfo::LittleEndian));
        // The fixed part of the header takes 16 + 8 + 4 + 2 = 30 bytes, and the inner objects
        // start there.
        QVERIFY(headerSize > 30 && headerSize <= stream.device()->size());
        QList<QUuid> objects;
        qint64 position = 30;
        // An object begins with 24 bytes, its GUID and its size. The count also limits the loop,
        // so a size of 0 could not keep it running forever.
        for (int k = 0; k < objectCount && position + 24 <= headerSize; ++k) {
            stream.seek_E(position);
            objects.append(stream.readUuid_E(QSysInfo::LittleEndian));
            bit = (position + 16) * 8;
            // An object's size includes its own 24 bytes, so adding it to the object's start gives
            // the start of the next.
            position += qint64(stream.readUInt_E(&bit, 64, QSysInfo::LittleEndian));
        }
        // Together these two checks show that the loop did not stop early and that the sizes fill
        // the header exactly.
        QCOMPARE(objects.size(), objectCount);
        QCOMPARE(position, headerSize);
        QVERIFY(objects.contains(QUuid(QStringLiteral("{8CABDCA1-A947-11CF-8EE4-00C00C205365}")))); // file properties
        QVERIFY(objects.contains(QUuid(QStringLiteral("{B7DC0791-A9B7-11CF-8EE6-00C00C205365}")))); // stream properties
    }

    void readString_data()
    {
        // Sizes are in bytes, and -1 means no minimum or no maximum. The expected position counts
        // from the start of the stream, so it includes the size field and a consumed terminator.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("start");
        QTest::addColumn<const TextCodec *>("codec");
        QTest::addColumn<SizeFieldType>("sizeField");
        QTest::addColumn<int>("minBytes");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<bool>("zeroTerminated");
        QTest::addColumn<bool>("lineTerminated");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");

        const TextCodec *latin1 = TextCodec::latin1;
        const QByteArray hello = "hello world";
        QTest::newRow("16-bit big-endian size") << hex("0005") + hello << 0 << latin1 << SizeFieldType::UInt16Be << -1
                                                << -1 << false << false << "hello" << 7;
        // Read as little-endian, 0005 is 1280. Only 11 bytes follow, so the string is cut to them
        // without an error and ends at 2 + 11 = 13.
        QTest::newRow("16-bit little-endian size, cut to what remains")
            << hex("0005") + hello << 0 << latin1 << SizeFieldType::UInt16Le << -1 << -1 << false << false
            << "hello world" << 13;
        QTest::newRow("8-bit size beyond the end") << hex("64") + "0123456789" << 0 << latin1 << SizeFieldType::UInt8
                                                   << -1 << -1 << false << false << "0123456789" << 11;
        // The maximum wins over the size field, and the stream stays behind the 3 bytes used
        // instead of skipping the 8 announced.
        QTest::newRow("8-bit size above the maximum")
            << hex("08") + hello << 0 << latin1 << SizeFieldType::UInt8 << -1 << 3 << false << false << "hel" << 4;
        // The minimum raises the announced 2 bytes to 4.
        QTest::newRow("8-bit size below the minimum")
            << hex("02") + hello << 0 << latin1 << SizeFieldType::UInt8 << 4 << -1 << false << false << "hell" << 5;
        QTest::newRow("32-bit big-endian size") << hex("00000003") + hello << 0 << latin1 << SizeFieldType::UInt32Be
                                                << -1 << -1 << false << false << "hel" << 7;
        QTest::newRow("32-bit little-endian size") << hex("03000000") + hello << 0 << latin1 << SizeFieldType::UInt32Le
                                                   << -1 << -1 << false << false << "hel" << 7;
        QTest::newRow("64-bit big-endian size") << hex("0000000000000002") + hello << 0 << latin1
                                                << SizeFieldType::UInt64Be << -1 << -1 << false << false << "he" << 10;
        QTest::newRow("64-bit little-endian size")
            << hex("0200000000000000") + hello << 0 << latin1 << SizeFieldType::UInt64Le << -1 << -1 << false << false
            << "he" << 10;
        // The size sets a limit, but the terminator ends the string earlier: 1 size byte, 2
        // characters and the zero make 4. The explicit length 9 is needed because a plain literal
        // would end at its zero.
        QTest::newRow("size field and terminator") << hex("08") + QByteArray("ab\0cdefgh", 9) << 0 << latin1
                                                   << SizeFieldType::UInt8 << -1 << -1 << true << false << "ab" << 4;
        QTest::newRow("from a later start")
            << QByteArray("xxhello") << 2 << latin1 << SizeFieldType::None << -1 << 3 << false << false << "hel" << 5;
        QTest::newRow("all that remains") << QByteArray("xxhello") << 2 << latin1 << SizeFieldType::None << -1 << -1
                                          << false << false << "hello" << 7;
        // Although 30 bytes are asked for, the stream goes back to just behind the terminator, at
        // 6. A pipe cannot do that, as readStringSequential shows.
        QTest::newRow("minimum read, terminator inside")
            << QByteArray("abcde\0", 6) + QByteArray(24, 'z') + "tail" << 0 << latin1 << SizeFieldType::None << 30 << 30
            << true << false << "abcde" << 6;
        // Reaching the maximum without a terminator is a normal end of the string and not a
        // failure.
        QTest::newRow("no terminator within the maximum")
            << QByteArray("abcdef") << 0 << latin1 << SizeFieldType::None << -1 << 4 << true << false << "abcd" << 4;
        QTest::newRow("no terminator before the end")
            << QByteArray("abcdef") << 1 << latin1 << SizeFieldType::None << -1 << -1 << true << false << "bcdef" << 6;
        // A maximum of 0 reads nothing, unlike -1, which sets no limit.
        QTest::newRow("maximum 0") << QByteArray("abc") << 0 << latin1 << SizeFieldType::None << -1 << 0 << true
                                   << false << "" << 0;
        QTest::newRow("empty at the end")
            << QByteArray("abc") << 3 << latin1 << SizeFieldType::None << -1 << -1 << true << false << "" << 3;
        // 1500 characters and the terminator make 1501; the position shows that nothing read ahead
        // stays consumed.
        QTest::newRow("long string read ahead in steps")
            << QByteArray(1500, 'q') + QByteArray(1, '\0') + "rest" << 0 << latin1 << SizeFieldType::None << -1 << -1
            << true << false << QString(1500, 'q') << 1501;
        // The zero bytes at offsets 1 and 2 belong to two different characters. A search for two
        // zero bytes that ignored alignment would end the string there instead of at offset 4.
        QTest::newRow("utf16 terminator only at even offsets")
            << hex("4100 0001 0000 4200") << 0 << TextCodec::utf16Le << SizeFieldType::None << -1 << -1 << true << false
            << QString::fromUtf16(u"A\u0100") << 6;
        // The single last byte is consumed, so the position is 3, but it is half a code unit and
        // yields no character.
        QTest::newRow("utf16 odd tail without terminator")
            << hex("4100 42") << 0 << TextCodec::utf16Le << SizeFieldType::None << -1 << -1 << true << false << "A"
            << 3;
        QTest::newRow("guessed codec drops the mark")
            << hex("FFFE 4100 4200") << 0 << static_cast<const TextCodec *>(nullptr) << SizeFieldType::None << -1 << 6
            << false << false << "AB" << 6;
        // Without a codec the terminator is one zero byte, so the high byte of the first UTF-16
        // unit already ends the string.
        QTest::newRow("guessed codec, one zero byte ends")
            << hex("4100 4200 0000") << 0 << static_cast<const TextCodec *>(nullptr) << SizeFieldType::None << -1 << -1
            << true << false << "A" << 2;
        // E9 followed by 74 is not valid UTF-8, so the text is taken as Latin-1.
        QTest::newRow("guessed codec, latin1 text")
            << hex("E974E9 00") << 0 << static_cast<const TextCodec *>(nullptr) << SizeFieldType::None << -1 << -1
            << true << false << QString::fromLatin1("\xE9t\xE9") << 4;
        // Eight bytes are consumed but seven characters come back, because CR LF becomes a single
        // line feed.
        QTest::newRow("line breaks come back as LF") << QByteArray("a\r\nb\rc\nd") << 0 << latin1 << SizeFieldType::None
                                                     << -1 << -1 << false << false << "a\nb\nc\nd" << 8;
        QTest::newRow("CR LF ends a line")
            << QByteArray("ab\r\ncd") << 0 << latin1 << SizeFieldType::None << -1 << -1 << false << true << "ab" << 4;
        QTest::newRow("CR ends a line") << QByteArray("ab\rcd") << 0 << latin1 << SizeFieldType::None << -1 << -1
                                        << false << true << "ab" << 3;
        QTest::newRow("LF ends a line") << QByteArray("ab\ncd") << 0 << latin1 << SizeFieldType::None << -1 << -1
                                        << true << true << "ab" << 3;
        // With both kinds of terminator enabled, the one that comes first ends the string.
        QTest::newRow("zero before a line break")
            << QByteArray("a\0b\n", 4) << 0 << latin1 << SizeFieldType::None << -1 << -1 << true << true << "a" << 2;
        QTest::newRow("utf16 CR LF") << hex("6100 0D00 0A00 6200") << 0 << TextCodec::utf16Le << SizeFieldType::None
                                     << -1 << -1 << false << true << "a" << 6;
        QTest::newRow("utf8 multi-byte text")
            << QByteArray("gr\xC3\xBC\xC3\x9F\0x", 8) << 0 << TextCodec::utf8 << SizeFieldType::None << -1 << -1 << true
            << false << QString::fromUtf8("gr\xC3\xBC\xC3\x9F") << 7;
    }

    void readString()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, start);
        QFETCH(const TextCodec *, codec);
        QFETCH(SizeFieldType, sizeField);
        QFETCH(int, minBytes);
        QFETCH(int, maxBytes);
        QFETCH(bool, zeroTerminated);
        QFETCH(bool, lineTerminated);
        QFETCH(QString, text);
        QFETCH(int, position);
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        stream.seek_E(start);
        QCOMPARE(stream.readString_E(codec, sizeField, minBytes, maxBytes, zeroTerminated, lineTerminated), text);
        // The position matters as much as the text, because the next value in a file is read from
        // there.
        QCOMPARE(stream.device()->pos(), position);
    }

    void readStringFailures()
    {
        BufferedLogger logger;
        // The size 80000000 is 2^31, one more than a signed 32-bit integer holds. It is refused,
        // whereas smaller sizes beyond the end are cut to what remains.
        MemoryStream stream(hex("80000000") + "0123456789", QIODevice::ReadOnly);
        const TextCodec *latin1 = TextCodec::latin1;
        QUAVERO_COMPARE_THROWN(stream.readString_E(latin1, SizeFieldType::UInt32Be, -1, -1, false, false),
                               0xd906ba94_msg);
        QCOMPARE(stream.device()->pos(), 4); // no string byte read
        QCOMPARE(logger.lastError().arguments().value(0).toULongLong(), 0x80000000ULL);
        stream.seek_E(0);
        // Now the first eight bytes form the size, with four of the digits as its upper half,
        // which is again far too large.
        QUAVERO_COMPARE_THROWN(stream.readString_E(latin1, SizeFieldType::UInt64Le, -1, -1, false, false),
                               0xd906ba94_msg);
        stream.seek_E(0);
        // 8 is one past the last accepted size field type. The position 0 shows that it is refused
        // before a byte is read.
        QUAVERO_COMPARE_THROWN(stream.readString_E(latin1, SizeFieldType(8), -1, -1, false, false), 0xbfef3792_msg);
        QCOMPARE(stream.device()->pos(), 0);
        // Limits below -1 and a minimum above the maximum are refused with the same message.
        QUAVERO_COMPARE_THROWN(stream.readString_E(latin1, SizeFieldType::None, -2, -1, true, false), 0x56d9f547_msg);
        QUAVERO_COMPARE_THROWN(stream.readString_E(latin1, SizeFieldType::None, 5, 3, true, false), 0x56d9f547_msg);
        QUAVERO_COMPARE_THROWN(stream.readString_E(latin1, SizeFieldType::None, -1, -7, true, false), 0x56d9f547_msg);
        // The stream holds 14 bytes, so 4 remain from position 10 while the minimum asks for 5.
        // Those three numbers are found in the logged arguments.
        stream.seek_E(10);
        QUAVERO_COMPARE_THROWN(stream.readString_E(latin1, SizeFieldType::None, 5, -1, true, false), 0xff6eea70_msg);
        const QList<QVariant> arguments = logger.lastError().arguments();
        QCOMPARE(arguments.value(0).toInt(), 5);
        QCOMPARE(arguments.value(1).toLongLong(), 10);
        QCOMPARE(arguments.value(3).toLongLong(), 4);
    }

    // On a device that cannot go back nothing beyond the terminator is read.
    void readStringSequential()
    {
        const TextCodec *latin1 = TextCodec::latin1;
        {
            // The length is given because the literal contains zeros, at which a plain conversion
            // would stop.
            PipeStream stream(QByteArray("abc\0def\0", 8));
            QCOMPARE(stream.readString_E(latin1, SizeFieldType::None, -1, -1, true, false), QStringLiteral("abc"));
            QCOMPARE(stream.rest(), QByteArray("def\0", 4));
        }
        {
            // The minimum is read first, whatever the terminator.
            PipeStream stream(QByteArray("ab\0cdefg", 8));
            // Five bytes are consumed, including c and d after the terminator, which do not show
            // up in the text. A pipe has no way to give them back.
            QCOMPARE(stream.readString_E(latin1, SizeFieldType::None, 5, -1, true, false), QStringLiteral("ab"));
            QCOMPARE(stream.rest(), QByteArray("efg"));
        }
        {
            PipeStream stream(hex("03") + "abcdef");
            QCOMPARE(stream.readString_E(latin1, SizeFieldType::UInt8, -1, -1, false, false), QStringLiteral("abc"));
            QCOMPARE(stream.rest(), QByteArray("def"));
        }
        {
            // A carriage return takes the line feed after it, and only a line feed.
            PipeStream stream(QByteArray("ab\r\ncd\ref\n"));
            QCOMPARE(stream.readString_E(latin1, SizeFieldType::None, -1, -1, false, true), QStringLiteral("ab"));
            // The byte after this carriage return is e, so it may be looked at but must stay in
            // the device, as the next check shows.
            QCOMPARE(stream.readString_E(latin1, SizeFieldType::None, -1, -1, false, true), QStringLiteral("cd"));
            QCOMPARE(stream.rest(), QByteArray("ef\n"));
            QCOMPARE(stream.readString_E(latin1, SizeFieldType::None, -1, -1, false, true), QStringLiteral("ef"));
        }
        {
            // Not beyond the maximum, though.
            PipeStream stream(QByteArray("ab\r\n"));
            // The carriage return is the third and last allowed byte, so the line feed stays for
            // the next read.
            QCOMPARE(stream.readString_E(latin1, SizeFieldType::None, -1, 3, false, true), QStringLiteral("ab"));
            QCOMPARE(stream.rest(), QByteArray("\n"));
        }
        {
            PipeStream stream(QByteArray("abc"));
            // With no size, maximum or terminator a seekable stream returns all that remains. A
            // pipe has no known end, so the same call is refused.
            QUAVERO_COMPARE_THROWN(stream.readString_E(latin1, SizeFieldType::None, -1, -1, false, false),
                                   0x52379a24_msg);
        }
        {
            PipeStream stream(QByteArray("abc"));
            // Running out of bytes before the terminator is an error on a pipe, while the memory
            // stream rows return the text up to the end.
            QUAVERO_COMPARE_THROWN(stream.readString_E(latin1, SizeFieldType::None, -1, -1, true, false),
                                   0xed254e67_msg);
        }
    }

    // The counts in the expected bytes cover everything after the size field: mark, text, padding
    // and terminator.
    void writeString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<const TextCodec *>("codec");
        QTest::addColumn<SizeFieldType>("sizeField");
        QTest::addColumn<int>("minBytes");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<bool>("byteOrderMark");
        QTest::addColumn<bool>("terminated");
        QTest::addColumn<QByteArray>("bytes");

        const TextCodec *latin1 = TextCodec::latin1;
        QTest::newRow("no size field") << "abc" << latin1 << SizeFieldType::None << -1 << -1 << false << true
                                       << QByteArray("abc\0", 4);
        QTest::newRow("8-bit count") << "abc" << latin1 << SizeFieldType::UInt8 << -1 << -1 << false << false
                                     << hex("03") + "abc";
        // The count is 2 bytes of mark + 6 of text + 2 of terminator = 10, or 0A.
        QTest::newRow("16-bit little-endian count") << "abc" << TextCodec::utf16Le << SizeFieldType::UInt16Le << -1
                                                    << -1 << true << true << hex("0A00 FFFE 610062006300 0000");
        QTest::newRow("16-bit big-endian count") << "abc" << latin1 << SizeFieldType::UInt16Be << -1 << -1 << false
                                                 << false << hex("0003") + "abc";
        // The text is filled up with zeros to the minimum of 4, and the count includes them.
        QTest::newRow("32-bit counts padding") << "ab" << latin1 << SizeFieldType::UInt32Be << 4 << -1 << false
                                               << false << hex("00000004 61620000");
        QTest::newRow("32-bit little-endian count") << "ab" << latin1 << SizeFieldType::UInt32Le << -1 << -1 << false
                                                    << false << hex("02000000 6162");
        QTest::newRow("64-bit big-endian count") << "ab" << latin1 << SizeFieldType::UInt64Be << -1 << -1 << false
                                                 << false << hex("0000000000000002 6162");
        QTest::newRow("64-bit little-endian count") << "ab" << latin1 << SizeFieldType::UInt64Le << -1 << -1 << false
                                                    << false << hex("0200000000000000 6162");
        // Latin-1 has no euro sign, so it is left out and the count is 2. The literal is split
        // because the b would otherwise be taken as part of the hex escape before it.
        QTest::newRow("unencodable dropped") << QString::fromUtf8("a\xE2\x82\xAC" "b") << latin1
                                             << SizeFieldType::UInt8 << -1 << -1 << false << false << hex("02") + "ab";
        QTest::newRow("line breaks as LF") << "a\r\nb\rc" << latin1 << SizeFieldType::None << -1 << -1 << false
                                           << false << QByteArray("a\nb\nc");

        // A text longer than its size field can count loses whole characters at its end.
        QTest::newRow("300 bytes, 8-bit count") << QString(300, 'x') << latin1 << SizeFieldType::UInt8 << -1 << -1
                                                << false << false << hex("FF") + QByteArray(255, 'x');
        // This character takes two bytes in UTF-8, so an odd limit falls into the middle of one.
        const QString eAcutes(200, QChar(0xE9));
        // 255 bytes would cut the 128th character in half, so 127 characters remain, and 254 is
        // FE.
        QTest::newRow("8-bit count, whole characters")
            << eAcutes << TextCodec::utf8 << SizeFieldType::UInt8 << -1 << -1 << false << false
            << hex("FE") + QString(127, QChar(0xE9)).toUtf8();
        // The terminator takes the byte that was left over: 254 + 1 = 255, without losing another
        // character.
        QTest::newRow("8-bit count keeps the terminator")
            << eAcutes << TextCodec::utf8 << SizeFieldType::UInt8 << -1 << -1 << false << true
            << hex("FF") + QString(127, QChar(0xE9)).toUtf8() + QByteArray(1, '\0');
        // The maximum of 10 includes the terminator, which leaves 9 characters.
        QTest::newRow("8-bit count below the maximum") << QString(300, 'x') << latin1 << SizeFieldType::UInt8 << -1
                                                       << 10 << false << true
                                                       << hex("0A") + QByteArray(9, 'x') + QByteArray(1, '\0');
        // The count cannot exceed 255, so the minimum of 400 gives way: 2 bytes of text and 253 of
        // padding.
        QTest::newRow("8-bit count, minimum above the capacity")
            << "ab" << latin1 << SizeFieldType::UInt8 << 400 << -1 << false << false
            << hex("FF") + "ab" + QByteArray(253, '\0');
        // One emoji is a surrogate pair, D83D DE00, and takes four bytes in little-endian order.
        QByteArray pairs;
        for (int k = 0; k < 16383; ++k)
            pairs += hex("3DD8 00DE");
        // Of the 65535 bytes that can be counted, mark and terminator take 4. The other 65531 hold
        // 16382 whole pairs, so the count is 16382 * 4 + 4 = 65532, or FFFC. Replacing each of
        // 20000 single units by a full pair is how the long input is built.
        QTest::newRow("16-bit count, surrogate pairs and terminator")
            << QString(20000, QChar(0xD83D)).replace(QChar(0xD83D), QString::fromUtf16(u"\U0001F600"))
            << TextCodec::utf16Le << SizeFieldType::UInt16Be << -1 << -1 << true << true
            << hex("FFFC FFFE") + pairs.left(16382 * 4) + hex("0000");
    }

    void writeString()
    {
        QFETCH(QString, text);
        QFETCH(const TextCodec *, codec);
        QFETCH(SizeFieldType, sizeField);
        QFETCH(int, minBytes);
        QFETCH(int, maxBytes);
        QFETCH(bool, byteOrderMark);
        QFETCH(bool, terminated);
        QFETCH(QByteArray, bytes);
        MemoryStream stream(QByteArray(), QIODevice::ReadWrite);
        stream.writeString_E(text, codec, sizeField, minBytes, maxBytes, byteOrderMark, terminated);
        // Sizes are compared first, so a wrong length shows as two numbers before any long hex
        // dump.
        QCOMPARE(stream.data_E().size(), bytes.size());
        QCOMPARE(stream.data_E().toHex(' '), bytes.toHex(' '));
    }

    // What is written with a size field, a mark and a terminator reads back, followed by the
    // next value.
    void roundTrip_data()
    {
        QTest::addColumn<const TextCodec *>("codec");
        QTest::addColumn<SizeFieldType>("sizeField");
        const QList<const TextCodec *> codecs = {TextCodec::utf8, TextCodec::utf16, TextCodec::utf16Be,
                                                 TextCodec::utf32Le};
        for (const TextCodec *codec : codecs) {
            // 0 to 7 are the accepted size field types; the failure tests use 8 and -1 as the
            // values next to them.
            for (int field = 0; field <= 7; ++field) {
                QTest::addRow("%s, size field %d", qPrintable(codec->name()), field)
                    << codec << SizeFieldType(field);
            }
        }
    }

    void roundTrip()
    {
        QFETCH(const TextCodec *, codec);
        QFETCH(SizeFieldType, sizeField);
        // The text has characters of one to four UTF-8 bytes, one that needs a surrogate pair in
        // UTF-16, and a line break.
        const QString text = QString::fromUtf8("Gr\xC3\xBC\xC3\x9F\xE2\x82\xAC \xF0\x9F\x98\x80\nzwei");
        MemoryStream stream(QByteArray(), QIODevice::ReadWrite);
        // Only the first string gets a mark. It must not show up in the text read back.
        stream.writeString_E(text, codec, sizeField, -1, -1, true, true);
        stream.writeString_E(QStringLiteral("next"), codec, sizeField, -1, -1, false, true);
        stream.seek_E(0);
        QCOMPARE(stream.readString_E(codec, sizeField, -1, -1, true, false), text);
        // Finds its start only if the first read consumed exactly its own size field, mark, text
        // and terminator.
        QCOMPARE(stream.readString_E(codec, sizeField, -1, -1, true, false), QStringLiteral("next"));
        QCOMPARE(stream.device()->pos(), stream.device()->size());
    }

    void writeStringFailuresAndLineBreaks()
    {
        MemoryStream stream(QByteArray("keep"), QIODevice::ReadWrite);
        // An unknown size field type is refused before anything is written, so the content and the
        // position stay as they were.
        QUAVERO_COMPARE_THROWN(stream.writeString_E("abc", TextCodec::latin1, SizeFieldType(-1), -1, -1, false, false),
                               0x15b53f45_msg);
        QCOMPARE(stream.data_E(), QByteArray("keep"));
        QCOMPARE(stream.device()->pos(), 0);

        stream.setWriteLineBreakType(LineBreakType::CrLf);
        // Both kinds of break in the input become CR LF. The count is taken after that: 3 letters
        // and 2 breaks of 2 bytes make 7. Writing starts at 0 and covers the old content.
        stream.writeString_E("a\nb\rc", TextCodec::latin1, SizeFieldType::UInt8, -1, -1, false, false);
        QCOMPARE(stream.data_E(), hex("07") + "a\r\nb\r\nc");
        stream.seek_E(0);
        // Reading turns the breaks back into line feeds, whatever type was set for writing.
        QCOMPARE(stream.readString_E(TextCodec::latin1, SizeFieldType::UInt8, -1, -1, false, false),
                 QStringLiteral("a\nb\nc"));
    }
};

} // namespace StreamValuesTests

// The test class has Q_OBJECT but is defined in a source file, so the moc output has to be
// included below for its slots to be found.
QUAVERO_TEST_GUILESS_MAIN(StreamValuesTests::TestStreamValues)
#include "tst_streamvalues.moc"
