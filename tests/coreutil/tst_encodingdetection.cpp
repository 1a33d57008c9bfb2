// The byte order of UTF-16 text without a mark and the likely codec of unlabelled bytes: both are
// fixed functions of the bytes.
#include "support/TestMain.h"
#include "support/TestMetaTypes.h"

#include "coreutil/TextCodec.h"

#include <QThread>

namespace EncodingDetectionTests {

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The codec of the system locale, which nothing else returns: null stands for it in the tables.
const TextCodec *resolved(const TextCodec *codec)
{
    return codec ? codec : TextCodec::likelyCodecOfData(hex("E9 01 02"));
}

} // namespace

class TestEncodingDetection : public QObject
{
    Q_OBJECT

private slots:
    void byteOrder_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("undetermined");
        QTest::addColumn<int>("byteOrder");
        QTest::newRow("empty") << QByteArray() << true << 0;
        QTest::newRow("big-endian mark") << hex("FEFF 0041") << false << int(QSysInfo::BigEndian);
        QTest::newRow("little-endian mark") << hex("FFFE 4100") << false << int(QSysInfo::LittleEndian);
        QTest::newRow("marks checked big-endian first") << hex("FEFF FFFE") << false << int(QSysInfo::BigEndian);
        QTest::newRow("odd size") << hex("4100 42") << true << 0;
        QTest::newRow("only little-endian valid") << hex("DC00 4100") << false << int(QSysInfo::LittleEndian);
        QTest::newRow("only big-endian valid") << hex("0041 00DC") << false << int(QSysInfo::BigEndian);
        QTest::newRow("neither valid") << hex("DCDC") << true << 0;
        QTest::newRow("variance: big-endian") << hex("0041 0042") << false << int(QSysInfo::BigEndian);
        QTest::newRow("variance: little-endian") << hex("4100 4200 4300") << false << int(QSysInfo::LittleEndian);
        QTest::newRow("variance: little-endian German")
            << QByteArray::fromRawData(reinterpret_cast<const char *>(u"Gr\u00FC\u00DFe aus K\u00F6ln"), 30)
            << false << int(QSysInfo::LittleEndian);
        // Equal variances: the reading whose trailing zero bits stray far from one per character
        // loses, as long as it strays by more than the spread allows.
        QTest::newRow("zero bits decide") << hex("0102 0102 0102 0102 0102 0102 0102 0102 0102 0102") << false
                                          << int(QSysInfo::BigEndian);
        QTest::newRow("zero bits within the spread") << hex("0102 0102 0102 0102 0102 0102 0102 0102") << true
                                                     << 0;
        QTest::newRow("all zero") << hex("0000 0000 0000 0000") << true << 0;
        // Neither variance is nine times the other, and neither reading strays: no decision.
        QTest::newRow("undecided") << hex("E961 6263 6465 6667 6801") << true << 0;
    }

    void byteOrder()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, undetermined);
        QFETCH(int, byteOrder);
        const TextCodec::ByteOrder order = TextCodec::utf16->byteOrder(data);
        QCOMPARE(order.first, undetermined);
        if (!undetermined)
            QCOMPARE(int(order.second), byteOrder);
        // The fixed-order codecs and the one-byte codecs do not look at the data.
        QCOMPARE(TextCodec::utf16Be->byteOrder(data), TextCodec::ByteOrder(false, QSysInfo::BigEndian));
        QCOMPARE(TextCodec::utf32Le->byteOrder(data), TextCodec::ByteOrder(false, QSysInfo::LittleEndian));
        QVERIFY(TextCodec::utf8->byteOrder(data).first);
        QVERIFY(TextCodec::latin1->byteOrder(data).first);
    }

    void likelyCodec_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<const TextCodec *>("codec");
        QTest::newRow("empty") << QByteArray() << TextCodec::utf8;
        QTest::newRow("ascii letters") << hex("616263") << TextCodec::utf8;
        // Plain ASCII of a size that UTF-16 and UTF-32 could also read.
        QTest::newRow("ascii of four bytes") << hex("4142 4344") << TextCodec::utf8;
        QTest::newRow("ascii with tab and line breaks") << hex("61 09 62 0D 0A 63 20 7E") << TextCodec::utf8;
        QTest::newRow("utf8 text") << QByteArray("Gr\xC3\xBC\xC3\x9F" "e") << TextCodec::utf8;
        QTest::newRow("utf16le letters") << hex("6100 6200") << TextCodec::utf16Le;
        QTest::newRow("utf16be letters") << hex("0061 0062") << TextCodec::utf16Be;
        // Valid UTF-8 as well, but its control bytes make Latin letters in UTF-16.
        QTest::newRow("utf16be letters that are also utf8") << hex("0141 0142") << TextCodec::utf16Be;
        // Every character counts, not only the first: a CJK letter after a Latin one rules out UTF-16.
        QTest::newRow("utf16le with a later CJK letter") << hex("4100 2D4E") << TextCodec::utf8;
        QTest::newRow("utf16le mark") << hex("FFFE 4100") << TextCodec::utf16Le;
        QTest::newRow("utf16be mark") << hex("FEFF 4E2D") << TextCodec::utf16Be;
        // Without a zero byte too: Latin-1 would print each of these bytes.
        QTest::newRow("utf16le mark, no zero byte") << hex("FFFE 4142") << TextCodec::utf16Le;
        // An even-sized Latin-1 name that UTF-16 reads as well, as CJK letters.
        QTest::newRow("latin1 name of even size") << QByteArray("Bj\xF6rk Sample") << TextCodec::latin1;
        QTest::newRow("utf32le mark before utf16le") << hex("FFFE0000") << TextCodec::utf32Le;
        QTest::newRow("utf32be mark") << hex("0000FEFF 00000041") << TextCodec::utf32Be;
        QTest::newRow("utf8 mark") << hex("EFBBBF 61") << TextCodec::utf8;
        QTest::newRow("utf32be letters") << hex("00000041 00000042") << TextCodec::utf32Be;
        QTest::newRow("utf32 before utf16 when not latin") << hex("00004E2D") << TextCodec::utf32Be;
        QTest::newRow("utf16be hiragana by byte order") << hex("3081 309D") << TextCodec::utf16Be;
        QTest::newRow("utf16le hiragana by byte order") << hex("8130 9D30") << TextCodec::utf16Le;
        QTest::newRow("latin1 on a tie") << hex("E974E9") << TextCodec::latin1;
        QTest::newRow("cp1252 quotation marks") << hex("936194") << TextCodec::cp1252;
        QTest::newRow("only latin1 valid") << hex("E981E9") << TextCodec::latin1;
        QTest::newRow("latin1 at 95 percent") << QByteArray("\xE9" "abcdefghijklmnopqr\x01") << TextCodec::latin1;
        QTest::newRow("below 95 percent, utf16 undecided") << hex("E9 61 62 63 64 65 66 67 68 01")
                                                           << static_cast<const TextCodec *>(nullptr);
        QTest::newRow("below 95 percent, utf16 little-endian")
            << QByteArray("\xE9\x00\x01\x00", 4) << TextCodec::utf16Le;
        QTest::newRow("below 95 percent, odd size") << hex("E9 01 02") << static_cast<const TextCodec *>(nullptr);
        // Line breaks and tabs are text: CP-1252 lyrics of short lines (quotation marks, a euro
        // sign), one line break in every few characters, even-sized so that UTF-16 could take them.
        QTest::newRow("cp1252 lines with CR LF") << QByteArray("\x93" "Caf\xe9\x94\r\n\x80 5\r\n") << TextCodec::cp1252;
        QTest::newRow("cp1252 lines with LF") << QByteArray("\x93Oui\x94\n\x80 5\nNo\xeb" "l\n") << TextCodec::cp1252;
        QTest::newRow("latin1 with tab") << QByteArray("\xe9t\xe9\tHiver") << TextCodec::latin1;
        // Other control characters still count against the text.
        QTest::newRow("cp1252 with a bell") << QByteArray("\x93" "Caf\xe9\x94\x07\n\x80 5\x07\n") << static_cast<const TextCodec *>(nullptr);
    }

    void likelyCodec()
    {
        QFETCH(QByteArray, data);
        QFETCH(const TextCodec *, codec);
        const TextCodec *likely = TextCodec::likelyCodecOfData(data);
        QCOMPARE(likely->name(), resolved(codec)->name());
        QCOMPARE(likely, resolved(codec));
    }

    void localeCodec()
    {
        const TextCodec *locale = TextCodec::likelyCodecOfData(hex("E9 01 02"));
        for (const TextCodec *shared : {TextCodec::ascii, TextCodec::latin1, TextCodec::cp1252, TextCodec::utf8,
                                        TextCodec::utf16, TextCodec::utf16Be, TextCodec::utf16Le,
                                        TextCodec::utf32Be, TextCodec::utf32Le})
            QVERIFY(locale != shared);
        QCOMPARE(locale->name(), QString::fromLatin1(QTextCodec::codecForLocale()->name()));
    }

    // The same bytes give the same codec every time, in any thread.
    void deterministic()
    {
        const QList<QByteArray> samples = {hex("0041 0042"), hex("E974E9"), hex("936194"),
                                           hex("E9 61 62 63 64 65 66 67 68 01"), hex("6100 6200"),
                                           hex("0102 0102 0102 0102 0102 0102 0102 0102 0102 0102")};
        QList<const TextCodec *> first;
        for (const QByteArray &data : samples)
            first.append(TextCodec::likelyCodecOfData(data));
        QList<const TextCodec *> inThread;
        QThread *thread = QThread::create([&] {
            for (int round = 0; round < 50; ++round) {
                inThread.clear();
                for (const QByteArray &data : samples)
                    inThread.append(TextCodec::likelyCodecOfData(data));
            }
        });
        thread->start();
        for (int round = 0; round < 50; ++round) {
            for (int k = 0; k < samples.size(); ++k)
                QCOMPARE(TextCodec::likelyCodecOfData(samples.at(k)), first.at(k));
        }
        QVERIFY(thread->wait(60000));
        delete thread;
        QCOMPARE(inThread, first);
    }
};

} // namespace EncodingDetectionTests

QUAVERO_TEST_GUILESS_MAIN(EncodingDetectionTests::TestEncodingDetection)
#include "tst_encodingdetection.moc"
