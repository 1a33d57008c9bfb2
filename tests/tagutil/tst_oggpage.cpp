/*
 * Checks OggPage's decoding, encoding, lacing, segment tables and granule searches at byte level.
 * Files made by oggenc and opusenc supply real pages, while rawOggPage and validOggPage build the
 * special cases by hand; both reach the decoder through a MemoryStream. Decoding a header leaves
 * the stream at the page's data, so readPageData_E follows it on the same stream without a seek.
 * Decoded pages belong to a parent QObject or, when decoded without one, to a smart pointer.
 */
#include "support/TestMain.h"

#include "support/ExternalTool.h"
#include "support/OggTestPages.h"
#include "support/ThrownException.h"
#include "support/WavFixture.h"

#include "coreutil/ByteArrayUtil.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "tagutil/streamio/OggPage.h"

#include <QtEndian>
#include <QTemporaryDir>

namespace OggPageTests {

using TestSupport::rawOggPage;
using TestSupport::validOggPage;

class TestOggPage : public QObject
{
    Q_OBJECT

private slots:
    void encodedFilesReencodeIdentically_data();
    void encodedFilesReencodeIdentically();
    void lacing_data();
    void lacing();
    void segmentTable();
    void decodeErrors_data();
    void decodeErrors();
    void emptyPageAndWrongChecksum();
    void lastGranuleSearch();
    void firstGranuleSearch();

private:
    QByteArray encode(const QString &encoder, int sampleRate, int samples);
    QTemporaryDir _dir;
};

// Writes a WAV file, runs the encoder on it and returns the bytes of the result. An unwritable
// WAV, a failing tool and an unreadable output all give an empty array, so a caller must check for
// that before it parses.
QByteArray TestOggPage::encode(const QString &encoder, int sampleRate, int samples)
{
    const QString wavPath = _dir.filePath(QStringLiteral("in%1.wav").arg(sampleRate));
    QFile wav(wavPath);
    if (!wav.open(QIODevice::WriteOnly))
        return {};
    wav.write(TestSupport::makeWav(sampleRate, samples));
    // Closing flushes the samples to disk before the external tool opens the file.
    wav.close();
    const QString outPath = _dir.filePath(encoder + QStringLiteral(".ogg"));
    bool ok = false;
    // The two tools take their paths differently: oggenc wants the output behind -o, opusenc the
    // input first and the output last.
    if (encoder == QLatin1String("oggenc"))
        TestSupport::runTool(encoder, {QStringLiteral("-Q"), QStringLiteral("-o"), outPath, wavPath}, &ok);
    else
        TestSupport::runTool(encoder, {QStringLiteral("--quiet"), wavPath, outPath}, &ok);
    QFile out(outPath);
    if (!ok || !out.open(QIODevice::ReadOnly))
        return {};
    return out.readAll();
}

void TestOggPage::encodedFilesReencodeIdentically_data()
{
    QTest::addColumn<QString>("encoder");
    QTest::addColumn<qint64>("expectedLastGranule");
    // Vorbis counts samples at the input rate; Opus at 48 kHz after its 312-sample pre-skip.
    QTest::newRow("vorbis") << QStringLiteral("oggenc") << qint64(132300);
    // 132300 samples at 44100 Hz last 3 seconds, which are 3 * 48000 = 144000 samples at 48 kHz.
    QTest::newRow("opus") << QStringLiteral("opusenc") << qint64(144000 + 312);
}

void TestOggPage::encodedFilesReencodeIdentically()
{
    QFETCH(QString, encoder);
    QFETCH(qint64, expectedLastGranule);
    const QByteArray file = encode(encoder, 44100, 132300);
    QVERIFY(!file.isEmpty());
    MemoryStream stream(file, QIODevice::ReadOnly);
    QObject owner;
    int pages = 0;
    quint32 serial = 0;
    qint64 position = 0;
    // The next position comes from the decoded sizes, not from where the stream stands. A wrong
    // headerSize() or dataSize() therefore makes the next decode start off a page boundary.
    while (position < file.size()) {
        stream.seek_E(position);
        OggPage *page = OggPage::decodePageHeader_E(&stream, &owner);
        QCOMPARE(page->parent(), &owner);
        QCOMPARE(page->offset(), position);
        QCOMPARE(page->isBeginOfStreamPage(), pages == 0);
        QCOMPARE(page->sequenceNumber(), quint32(pages));
        serial = page->serialNumber();
        page->readPageData_E(&stream);
        // The compared bytes include the checksum field, so encoding has to arrive at the
        // encoder's own checksum too.
        const QByteArray original = file.mid(int(position), page->headerSize() + page->dataSize());
        QCOMPARE(page->encodePage_E(), original);
        position += page->headerSize() + page->dataSize();
        ++pages;
    }
    QVERIFY(pages >= 3);
    QCOMPARE(OggPage::readLastGranulePos_E(&stream, {nullptr, serial}), expectedLastGranule);
    // A serial number that no page carries gives 0, not an error.
    QCOMPARE(OggPage::readLastGranulePos_E(&stream, {nullptr, serial + 1}), qint64(0));
}

void TestOggPage::lacing_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("empty") << 0 << ByteArrayUtil::fromData({0});
    QTest::newRow("short") << 100 << ByteArrayUtil::fromData({100});
    // A lacing value of 255 means that the packet goes on, so a length that is a multiple of 255
    // needs a closing 0. 256 is 255 + 1 and ends with the 1.
    QTest::newRow("255") << 255 << ByteArrayUtil::fromData({char(255), 0});
    QTest::newRow("510") << 510 << ByteArrayUtil::fromData({char(255), char(255), 0});
    QTest::newRow("256") << 256 << ByteArrayUtil::fromData({char(255), 1});
}

void TestOggPage::lacing()
{
    QFETCH(int, length);
    QFETCH(QByteArray, expected);
    QCOMPARE(OggPage::lacePacket(length), expected);
}

void TestOggPage::segmentTable()
{
    OggPage page;
    QCOMPARE(page.granulePosition(), qint64(-1));
    QCOMPARE(page.headerSize(), 27);
    // The 100 ends a packet and the 255 leaves the next one open: one finished packet, hence
    // position 0, and a header of 27 + 2 bytes.
    page.setSegmentTable_E(ByteArrayUtil::fromData({100, char(255)}));
    QCOMPARE(page.granulePosition(), qint64(0));
    QCOMPARE(page.headerSize(), 29);
    QCOMPARE(page.finishPacketCount(), 1);
    // With 255 values of 255 no packet ends on the page, which a granule position of -1 expresses.
    page.setSegmentTable_E(QByteArray(255, char(255)));
    QCOMPARE(page.granulePosition(), qint64(-1));
    QCOMPARE(page.headerSize(), 27 + 255);
    QCOMPARE(page.finishPacketCount(), 0);
    page.setSegmentTable_E(QByteArray());
    QCOMPARE(page.granulePosition(), qint64(-1));
    // The segment count is a single byte in the page header, so 255 values are the limit. The
    // refused table must leave the earlier, empty one in place.
    QUAVERO_COMPARE_THROWN(page.setSegmentTable_E(QByteArray(256, 1)), 0xf09f3c6c_msg);
    QCOMPARE(page.segmentTable(), QByteArray());
    QCOMPARE(page.headerSize(), 27);

    // Flags: the setters leave the other bits alone.
    page.setHeaderType(0x84);
    page.setContainsContinuedPacket(true);
    page.setIsBeginOfStreamPage(true);
    // 0x84 with the continued bit 0x01 and the begin bit 0x02 gives 0x87; clearing 0x01 leaves
    // 0x86, with the end bit 0x04 still set.
    QCOMPARE(page.headerType(), quint8(0x87));
    page.setContainsContinuedPacket(false);
    QCOMPARE(page.headerType(), quint8(0x86));
    QVERIFY(page.isEndOfStreamPage());
}

void TestOggPage::decodeErrors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("id");
    QByteArray lowerCase = rawOggPage(2, 0, 1, 0, ByteArrayUtil::fromData({1}), "x");
    lowerCase[0] = 'o';
    QTest::newRow("capture pattern case") << lowerCase << quint32(0xc8e916bd_msg);
    QByteArray version = rawOggPage(2, 0, 1, 0, ByteArrayUtil::fromData({1}), "x");
    version[4] = 1;
    QTest::newRow("version 1") << version << quint32(0x76c29657_msg);
    // The lacing value promises 10 bytes but only the 5 of "short" follow. Decoding the header
    // already throws for this, before any data is read.
    QTest::newRow("data past the end") << rawOggPage(2, 0, 1, 0, ByteArrayUtil::fromData({10}), "short")
                                       << quint32(0xb53a62e5_msg);
}

void TestOggPage::decodeErrors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, id);
    MemoryStream stream(bytes, QIODevice::ReadOnly);
    QUAVERO_COMPARE_THROWN(OggPage::decodePageHeader_E(&stream, nullptr), id);
}

void TestOggPage::emptyPageAndWrongChecksum()
{
    // Cutting after 26 bytes drops the segment count and what follows it; the appended 0 makes a
    // 27-byte page without lacing values.
    const QByteArray empty = validOggPage(0, -1, 7, 3, QByteArray()).left(26) + QByteArray(1, 0);
    MemoryStream emptyStream(empty, QIODevice::ReadOnly);
    std::unique_ptr<OggPage> page(OggPage::decodePageHeader_E(&emptyStream, nullptr));
    QCOMPARE(page->headerSize(), 27);
    QCOMPARE(page->dataSize(), 0);

    const QByteArray good = validOggPage(4, 12345, 9, 2, "payload");
    QByteArray bad = good;
    // Byte 22 is the first of the four checksum bytes, and an XOR with a nonzero value is bound to
    // change it.
    bad[22] = char(bad[22] ^ 0x55);
    MemoryStream stream(bad, QIODevice::ReadOnly);
    page.reset(OggPage::decodePageHeader_E(&stream, nullptr));
    // 27 fixed bytes and one lacing value for the 7-byte payload put the data at offset 28. The
    // wrong checksum does not stop the decoding.
    QCOMPARE(stream.device()->pos(), qint64(28));
    QCOMPARE(page->granulePosition(), qint64(12345));
    QCOMPARE(page->serialNumber(), quint32(9));
    QCOMPARE(page->sequenceNumber(), quint32(2));
    QVERIFY(page->isEndOfStreamPage());
    page->readPageData_E(&stream);
    QCOMPARE(page->data(), QByteArray("payload"));
    // checksum() gives the value stored in the file, while encodePage_E computes a new one and so
    // restores the good page.
    QCOMPARE(page->checksum(), qFromLittleEndian<quint32>(bad.constData() + 22));
    QCOMPARE(page->encodePage_E(), good);
}

void TestOggPage::lastGranuleSearch()
{
    const OggAudioStreamId id{nullptr, 5};
    MemoryStream tiny(QByteArray("OggS\0\0", 6), QIODevice::ReadOnly);
    QCOMPARE(OggPage::readLastGranulePos_E(&tiny, id), qint64(0));

    // Nothing with a valid checksum in the final window.
    QByteArray noValid = QByteArray(70000, 'a') + rawOggPage(4, 99, 5, 1, ByteArrayUtil::fromData({3}), "abc", 1);
    MemoryStream noValidStream(noValid, QIODevice::ReadOnly);
    QCOMPARE(OggPage::readLastGranulePos_E(&noValidStream, id), qint64(0));

    // "OggS" inside data before the first real page is not taken for a page; the stream's own
    // end-of-stream page is the answer even when another stream's page follows it.
    const QByteArray fake = rawOggPage(4, 777, 5, 9, ByteArrayUtil::fromData({0}), QByteArray(), 1);
    const QByteArray file = QByteArray(100, 'z') + fake + validOggPage(0, 500, 5, 2, "audio")
        + validOggPage(4, 1000, 5, 3, "end") + validOggPage(4, 3000, 6, 1, "other");
    MemoryStream stream(file, QIODevice::ReadOnly);
    // Both wrong answers are distinct numbers: 777 would come from the fake page, 3000 from the
    // stream with serial number 6.
    QCOMPARE(OggPage::readLastGranulePos_E(&stream, id), qint64(1000));

    // Behind kilobytes of audio: the stream's end-of-stream page at the very end of the file is
    // found in the tail; another stream's page after it sends the search back to the whole window.
    const QByteArray audio(9000, 'z');
    const QByteArray longFile = audio + validOggPage(0, 500, 5, 2, "audio") + validOggPage(4, 1000, 5, 3, "end");
    MemoryStream longStream(longFile, QIODevice::ReadOnly);
    QCOMPARE(OggPage::readLastGranulePos_E(&longStream, id), qint64(1000));
    MemoryStream longOtherStream(longFile + validOggPage(4, 3000, 6, 1, "other"), QIODevice::ReadOnly);
    QCOMPARE(OggPage::readLastGranulePos_E(&longOtherStream, id), qint64(1000));
    // An end-of-stream page that begins before the file's last 4 KiB block is found all the same:
    // the file's last page tells, not an earlier one that the whole window would meet first.
    const QByteArray acrossBlocks = QByteArray(8000, 'z') + validOggPage(4, 700, 5, 2, "early")
        + validOggPage(4, 1000, 5, 3, QByteArray(200, 'e'));
    // The early page starts at 8000 and takes 27 + 1 + 5 bytes, so the last page starts at 8033,
    // before the block boundary at 8192.
    MemoryStream acrossBlocksStream(acrossBlocks, QIODevice::ReadOnly);
    QCOMPARE(OggPage::readLastGranulePos_E(&acrossBlocksStream, id), qint64(1000));

    // Without an end-of-stream page the stream's last page with a granule position serves, and a
    // page cut short at the end of the file does not fail the search.
    const QByteArray cut = validOggPage(0, 500, 5, 2, "audio") + validOggPage(0, 800, 5, 3, "more")
        + validOggPage(0, -1, 5, 4, "open") + validOggPage(0, 900, 5, 5, "truncated").left(35);
    // The last page would be 27 + 1 + 9 = 37 bytes long, so its 900 must not count; the page
    // before it has position -1 and is passed over.
    MemoryStream cutStream(cut, QIODevice::ReadOnly);
    QCOMPARE(OggPage::readLastGranulePos_E(&cutStream, id), qint64(800));

    // An end-of-stream page that says 0 (an empty closing page) does not hide the real end.
    const QByteArray zeroEnd = validOggPage(0, 500, 5, 2, "audio") + validOggPage(0, 0, 5, 3, "zero")
        + validOggPage(4, 0, 5, 4, QByteArray());
    MemoryStream zeroEndStream(zeroEnd, QIODevice::ReadOnly);
    QCOMPARE(OggPage::readLastGranulePos_E(&zeroEndStream, id), qint64(500));
}

void TestOggPage::firstGranuleSearch()
{
    const QByteArray file = validOggPage(2, 0, 5, 0, "head") + validOggPage(0, -1, 5, 1, "cont")
        + validOggPage(0, 4000, 6, 0, "other") + validOggPage(0, 1024, 5, 2, "audio");
    MemoryStream stream(file, QIODevice::ReadOnly);
    const qint64 audioStart = validOggPage(2, 0, 5, 0, "head").size();
    // From the second page on, the search passes over the -1 and the other stream's 4000. Started
    // at 0 it would meet the first page, whose position 0 is then the answer.
    QCOMPARE(OggPage::readFirstGranulePos_E(&stream, audioStart, {nullptr, 5}), qint64(1024));
    QCOMPARE(OggPage::readFirstGranulePos_E(&stream, audioStart, {nullptr, 8}), qint64(0));
    QCOMPARE(OggPage::readFirstGranulePos_E(&stream, 0, {nullptr, 5}), qint64(0));
}

} // namespace OggPageTests

// The class with Q_OBJECT is defined in a .cpp, so its generated .moc has to be included after it.
QUAVERO_TEST_GUILESS_MAIN(OggPageTests::TestOggPage)
#include "tst_oggpage.moc"
