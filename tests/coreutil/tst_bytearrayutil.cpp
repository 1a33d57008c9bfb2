/*
 * Checks the checksum, Base64, hex, view and zero-test functions of ByteArrayUtil. Qt Test runs a
 * slot with a matching _data slot once for each row of that table, and the slot fetches the row's
 * columns by name and type, so both must agree. Expected values come from sources outside the
 * tested code: fixed check values, a plain bitwise loop, QByteArray's own Base64, or checksums
 * stored by a real Ogg encoder. The test class has no fields, so its cases share no state and can
 * run alone. The Ogg case also needs the oggenc program to be installed.
 */
#include "support/TestMain.h"

#include "coreutil/ByteArrayUtil.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>

namespace ByteArrayUtilTests {

namespace {

// A short mono 16-bit WAVE file with a tone, as input for an encoder.
QByteArray toneWave(int sampleRate, int samples)
{
    QByteArray pcm;
    for (int i = 0; i < samples; ++i) {
        // The peak of 8000 stays well inside the range of qint16, so the conversion from double
        // cannot overflow.
        const qint16 value = qint16(8000 * std::sin(i * 2 * M_PI * 440 / sampleRate));
        // WAVE samples are stored low byte first: -2 is 0xFFFE and is appended as FE FF.
        pcm.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
    }
    // The four dots hold the place of the RIFF size, which is known only once the samples are
    // attached. With the 20 bytes of format fields and the 8 bytes of the data chunk's head, the
    // header comes to 44 bytes.
    QByteArray header("RIFF....WAVEfmt ");
    const auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
    const auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); };
    header += le32(16) + le16(1) + le16(1) + le32(quint32(sampleRate)) + le32(quint32(sampleRate * 2)) + le16(2)
              + le16(16) + "data" + le32(quint32(pcm.size()));
    QByteArray wave = header + pcm;
    // The RIFF size leaves out the tag and the size field itself, hence the 8. For 22050 samples
    // the PCM data takes 44100 bytes, the whole file 44144, and the stored size is 44136.
    qToLittleEndian<quint32>(quint32(wave.size() - 8), wave.data() + 4);
    return wave;
}

} // namespace

class TestByteArrayUtil : public QObject
{
    Q_OBJECT

private slots:
    void crc32_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<uint>("crc");
        QTest::addColumn<uint>("polynomial");
        QTest::addColumn<uint>("expected");
        QTest::newRow("empty keeps the start value") << QByteArray() << 0x12345678u << 0x04C11DB7u << 0x12345678u;
        QTest::newRow("ogg check value") << QByteArray("123456789") << 0u << 0x04C11DB7u << 0x89A1897Fu;
        // Check values of other unreflected CRCs without final XOR (the CRC catalogue's CRC-32Q
        // and CRC-32/XFER), and of CRC-32/MPEG-2, which starts from all ones.
        QTest::newRow("CRC-32Q") << QByteArray("123456789") << 0u << 0x814141ABu << 0x3010BF7Fu;
        QTest::newRow("CRC-32/XFER") << QByteArray("123456789") << 0u << 0x000000AFu << 0xBD0BE338u;
        QTest::newRow("CRC-32/MPEG-2") << QByteArray("123456789") << 0xFFFFFFFFu << 0x04C11DB7u << 0x0376E6E7u;
        // A register of zero stays zero while zero bytes are fed in, because no set bit is shifted
        // out to bring in the polynomial.
        QTest::newRow("one zero byte") << QByteArray(1, '\0') << 0u << 0x04C11DB7u << 0u;
    }

    void crc32()
    {
        QFETCH(QByteArray, data);
        QFETCH(uint, crc);
        QFETCH(uint, polynomial);
        QFETCH(uint, expected);
        // Comparing hex strings makes a failed row print both checksums in base 16, the form used
        // in the table.
        QCOMPARE(QString::number(ByteArrayUtil::crc32(data, crc, polynomial), 16), QString::number(expected, 16));
        // Continuing from the checksum of a first part gives the checksum of the whole.
        const int half = data.size() / 2;
        // The row "123456789" is split into "1234" and "56789". For the empty and the one-byte row
        // half is 0, so the inner call gets no data and must hand crc back unchanged. A final XOR
        // inside the function would break this chaining.
        QCOMPARE(ByteArrayUtil::crc32(data.mid(half), ByteArrayUtil::crc32(data.left(half), crc, polynomial), polynomial),
                 ByteArrayUtil::crc32(data, crc, polynomial));
    }

    // Long inputs take other ways than short ones (several bytes a step, or wide registers where the
    // processor has them): each length and start value gives what a bit at a time gives.
    void crc32OfLongerData_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<uint>("crc");
        for (const int size : {1, 7, 8, 15, 16, 17, 63, 64, 65, 79, 80, 127, 128, 129, 191, 255, 256, 1000, 4111, 65307})
            QTest::newRow(qPrintable(QStringLiteral("%1 bytes").arg(size))) << size << 0u;
        for (const int size : {64, 100, 513})
            QTest::newRow(qPrintable(QStringLiteral("%1 bytes from all ones").arg(size))) << size << 0xFFFFFFFFu;
    }

    void crc32OfLongerData()
    {
        QFETCH(int, size);
        QFETCH(uint, crc);
        QByteArray data(size, Qt::Uninitialized);
        // The fixed seed makes the data the same in each run, so a failing length can be
        // reproduced.
        quint32 state = 0x2545F491u;
        for (char &byte : data) {
            state = state * 1664525u + 1013904223u;
            // The top byte is taken because the low bits of such a generator repeat quickly:
            // modulo 2^32 its lowest byte starts over after 256 steps.
            byte = char(state >> 24);
        }
        unsigned int expected = crc;
        for (const char byte : qAsConst(data)) {
            // The reference works from the highest bit down: the byte enters at the top of the
            // register, and the polynomial is applied whenever a set bit leaves there.
            expected ^= unsigned(quint8(byte)) << 24;
            for (int bit = 0; bit < 8; ++bit)
                expected = (expected & 0x80000000u) ? (expected << 1) ^ 0x04C11DB7u : expected << 1;
        }
        QCOMPARE(QString::number(ByteArrayUtil::crc32(data, crc, 0x04C11DB7u), 16), QString::number(expected, 16));
    }

    // Every page of a real Ogg Vorbis file keeps its checksum when the field is zeroed and the
    // checksum computed again.
    void crc32OfOggPages()
    {
        // Declared before the QFile objects, so it is destroyed after them and the folder is
        // removed once they are closed.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile wave(dir.filePath(QStringLiteral("tone.wav")));
        QVERIFY(wave.open(QIODevice::WriteOnly));
        wave.write(toneWave(22050, 22050));
        // Closing writes out what QFile still buffers; without it the encoder could read a
        // truncated file.
        wave.close();
        const QString ogg = dir.filePath(QStringLiteral("tone.ogg"));
        QProcess encoder;
        encoder.start(QStringLiteral("oggenc"), {QStringLiteral("-Q"), QStringLiteral("-o"), ogg, wave.fileName()});
        // The wait also returns false if the program cannot be started or takes longer than 60
        // seconds, and the exit code is looked at only after a finished run.
        QVERIFY2(encoder.waitForFinished(60000) && encoder.exitCode() == 0, encoder.readAllStandardError().constData());
        QFile file(ogg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();

        int pages = 0;
        // The body moves offset on by the size of the page, so each round must begin exactly at a
        // page's "OggS" mark.
        for (int offset = 0; offset < bytes.size(); ++pages) {
            QCOMPARE(bytes.mid(offset, 4), QByteArray("OggS"));
            QVERIFY(offset + 27 <= bytes.size());
            // Byte 26 of the page header holds the number of entries in the segment table that
            // follows it.
            const int segments = quint8(bytes.at(offset + 26));
            // A page is 27 fixed bytes, the segment table and the segments whose lengths the table
            // lists. One segment of 30 bytes gives 27 + 1 + 30 = 58; the largest page has 27 + 255
            // + 255 * 255 = 65307 bytes, the longest size in crc32OfLongerData_data.
            int size = 27 + segments;
            for (int i = 0; i < segments; ++i)
                size += quint8(bytes.at(offset + 27 + i));
            QVERIFY(offset + size <= bytes.size());
            QByteArray page = bytes.mid(offset, size);
            // The checksum has to be read before the next line zeroes its field, since the encoder
            // computed it with these four bytes at zero.
            const quint32 stored = qFromLittleEndian<quint32>(page.constData() + 22);
            page.replace(22, 4, QByteArray(4, '\0'));
            QCOMPARE(QString::number(ByteArrayUtil::crc32(page, 0, 0x04C11DB7u), 16), QString::number(stored, 16));
            offset += size;
        }
        // An empty file would pass the loop without one comparison. Vorbis puts its first header
        // on a page of its own and starts the audio on a fresh page after the other headers, which
        // makes three pages the least.
        QVERIFY(pages >= 3);
    }

    void base64_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("standard") << "aGk+" << QByteArray("hi>");
        QTest::newRow("url-safe") << "aGk-" << QByteArray("hi>");
        QTest::newRow("url-safe slash") << "Pz8_" << QByteArray("???");
        // The characters 3 and d belong to the Base64 alphabet, so "%3d" must be dropped as a
        // unit; skipping just the percent sign would decode them as data.
        QTest::newRow("percent padding") << "YQ%3d%3d" << QByteArray("a");
        QTest::newRow("percent padding upper") << "YQ%3D%3D" << QByteArray("a");
        QTest::newRow("padding") << "YQ==" << QByteArray("a");
        QTest::newRow("line breaks skipped") << "YWJj\nZGVm" << QByteArray("abcdef");
        QTest::newRow("line break inside a group") << "YWJjZG\nVm" << QByteArray("abcdef");
        QTest::newRow("empty") << "" << QByteArray();
        // Padding and foreign characters are skipped wherever they stand, as QByteArray does it.
        QTest::newRow("padding in the middle") << "YQ==YQ==" << QByteArray("a\x06\x10");
        QTest::newRow("non-ASCII skipped") << QString::fromUtf8("Y\xC3\xA9Q==") << QByteArray("a");
        QTest::newRow("percent without padding") << "%YQ" << QByteArray("a");
        // Long texts (covers) are decoded many characters a step where they are all of the alphabet;
        // whatever else stands among them is skipped as one at a time skips it.
        QByteArray bytes(301, Qt::Uninitialized);
        // 167 is odd, so the first 256 bytes take each value once. The 301 bytes leave one over
        // after 100 groups of three, so the text has 404 characters and ends in "==".
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 167 + 13) & 0xFF);
        const QString text = QString::fromLatin1(bytes.toBase64());
        QTest::newRow("long") << text << bytes;
        QString urlSafe = text;
        urlSafe.replace(QLatin1Char('+'), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('_'));
        QTest::newRow("long url-safe") << urlSafe << bytes;
        QString lines = text;
        // The step is 77 because each inserted break adds a character: breaks at 76, 153 and so on
        // leave lines of 76.
        for (int i = 76; i < lines.size(); i += 77)
            lines.insert(i, QLatin1Char('\n'));
        QTest::newRow("long with line breaks") << lines << bytes;
        QString foreign = text;
        // U+0141 has the low byte of 'A' and would pass for it if cut to 8 bits. The ASCII signs
        // from '@' to ':' stand directly beside the ranges of letters and digits, and ',' and '.'
        // beside '+' and '/', where a range check off by one would show.
        const QList<QChar> others = {QChar(0xE9), QChar(0x141), QChar(0x8000), QLatin1Char('@'), QLatin1Char('['),
                                     QLatin1Char('`'), QLatin1Char('{'), QLatin1Char(':'), QLatin1Char(' '),
                                     QLatin1Char(','), QLatin1Char('.'), QLatin1Char('=')};
        for (int i = 0; i < others.size(); ++i)
            foreign.insert(5 + 31 * i, others.at(i));
        foreign.insert(200, QLatin1String("%3d"));
        QTest::newRow("long with other characters") << foreign << bytes;
    }

    void base64()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(ByteArrayUtil::fromBase64(text), bytes);
        // The bytes of the text decode alike (readers take covers straight from the file's bytes).
        const QByteArray encoded = text.toUtf8();
        // In UTF-8 a non-ASCII character becomes several bytes, and each of them has to be
        // skipped.
        QCOMPARE(ByteArrayUtil::fromBase64(encoded.constData(), encoded.size()), bytes);
    }

    void base64RoundTrip()
    {
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        const QString text = ByteArrayUtil::toBase64(all);
        // 256 bytes make 344 characters, far more than the 76 at which MIME encoders break lines.
        QVERIFY(!text.contains(QLatin1Char('\n')));
        QCOMPARE(text, QString::fromLatin1(all.toBase64()));
        QCOMPARE(ByteArrayUtil::fromBase64(text), all);
        QCOMPARE(ByteArrayUtil::toBase64("a"), QStringLiteral("YQ=="));
        // Every length of the last group: none, one or two bytes left; and long data, which is
        // encoded many bytes a step, with every length around those steps.
        for (int length = 0; length <= 7; ++length) {
            const QByteArray bytes = all.mid(250, length);
            QCOMPARE(ByteArrayUtil::toBase64(bytes), QString::fromLatin1(bytes.toBase64()));
            QCOMPARE(ByteArrayUtil::toBase64Ascii(bytes), bytes.toBase64());
            QCOMPARE(ByteArrayUtil::fromBase64(ByteArrayUtil::toBase64(bytes)), bytes);
        }
        for (int length = 8; length <= 70; ++length) {
            // The start moves with the length, so the contents differ too: length 8 takes bytes
            // 232 to 239, length 70 bytes 46 to 115. It stays non-negative up to length 85.
            const QByteArray bytes = all.mid(256 - 3 * length, length);
            QCOMPARE(ByteArrayUtil::toBase64(bytes), QString::fromLatin1(bytes.toBase64()));
            QCOMPARE(ByteArrayUtil::toBase64Ascii(bytes), bytes.toBase64());
        }
    }

    void hexAndLiterals()
    {
        QCOMPARE(ByteArrayUtil::toHex(ByteArrayUtil::fromData({'\x00', '\xAB'})), QStringLiteral("00ab"));
        QCOMPARE(ByteArrayUtil::toHex(QByteArray()), QString());
        const QByteArray bytes = ByteArrayUtil::fromData({'a', '\0', 'b'});
        QCOMPARE(bytes.size(), 3);
        // The size is passed because the constructor would otherwise stop at the zero byte.
        QCOMPARE(bytes, QByteArray("a\0b", 3));
    }

    void views_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("left 0") << "left" << 0 << 0 << QByteArray();
        // The length column is unused in the rows for "left".
        QTest::newRow("left -1") << "left" << -1 << 0 << QByteArray();
        QTest::newRow("left 3") << "left" << 3 << 0 << QByteArray("012");
        QTest::newRow("left 1000") << "left" << 1000 << 0 << QByteArray("0123456789");
        // A negative position counts as 0 and does not shorten the length; a length of -1 in the
        // next row means up to the end.
        QTest::newRow("mid -5, 3") << "mid" << -5 << 3 << QByteArray("012");
        QTest::newRow("mid 8, -1") << "mid" << 8 << -1 << QByteArray("89");
        QTest::newRow("mid 8, 100") << "mid" << 8 << 100 << QByteArray("89");
        QTest::newRow("mid 2, 3") << "mid" << 2 << 3 << QByteArray("234");
        QTest::newRow("mid 10, 1") << "mid" << 10 << 1 << QByteArray();
        QTest::newRow("mid 2, 0") << "mid" << 2 << 0 << QByteArray();
    }

    void views()
    {
        QFETCH(QString, function);
        QFETCH(int, position);
        QFETCH(int, length);
        QFETCH(QByteArray, expected);
        const QByteArray data("0123456789");
        const QByteArray view = function == QLatin1String("left") ? ByteArrayUtil::leftRef(data, position)
                                                                   : ByteArrayUtil::midRef(data, position, length);
        QCOMPARE(view, expected);
        // A view shares the memory of the data instead of copying it.
        if (!view.isEmpty()) {
            // A copy would have its own buffer and fall outside this range. Because the memory is
            // shared, data has to outlive view.
            QVERIFY(view.constData() >= data.constData());
            QVERIFY(view.constData() + view.size() <= data.constData() + data.size());
        }
        QVERIFY(ByteArrayUtil::leftRef(QByteArray(), 3).isEmpty());
    }

    void isZeroed_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("zeroed");
        // The data: four non-zero bytes, then six zero bytes.
        QTest::newRow("from 4 to the end") << 4 << -1 << true;
        QTest::newRow("from 3 to the end") << 3 << -1 << false;
        // A range without bytes counts as zeroed, whether it starts past the end or has a count of
        // 0.
        QTest::newRow("empty range past the end") << 20 << 5 << true;
        QTest::newRow("empty count") << 0 << 0 << true;
        // The count is cut at the end of the data, so the bytes 5 to 9 are tested.
        QTest::newRow("count past the end") << 5 << 100 << true;
        QTest::newRow("from 0") << 0 << 5 << false;
    }

    void isZeroed()
    {
        QFETCH(int, first);
        QFETCH(int, count);
        QFETCH(bool, zeroed);
        const QByteArray data = QByteArray("abcd") + QByteArray(6, '\0');
        QCOMPARE(ByteArrayUtil::isZeroed(data, first, count), zeroed);
    }
};

} // namespace ByteArrayUtilTests

QUAVERO_TEST_GUILESS_MAIN(ByteArrayUtilTests::TestByteArrayUtil)
#include "tst_bytearrayutil.moc"
