/*
 * Reads, edits and writes lists of FLAC metadata blocks, in memory and in a real file, and
 * compares them with bytes put together by hand and with what flac and metaflac report. One
 * encoded file is made at the start and shared; the test that rewrites a file works on a copy of
 * it. The rewriting test shows the order the calls need: check the marker, read the blocks, edit
 * the list, append padding worked out from the old and new totals, then replace the old blocks.
 * Blocks are held by unique_ptr in the list, and their order there is their order in the file.
 */
#include "support/TestMain.h"

#include "support/ExternalTool.h"
#include "support/FlacTestBytes.h"
#include "support/ThrownException.h"
#include "support/WavFixture.h"

#include "coreutil/FileStream.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "tagutil/streamio/FlacMetadataBlock.h"

#include <QtEndian>
#include <QTemporaryDir>

namespace FlacMetadataBlocksTests {

namespace {

using TestSupport::flacBlockHeader;
using TestSupport::flacCommentBody;

// Reduces a list to its type numbers, so one comparison covers both the number of blocks and their
// order.
QList<int> types(const FlacMetadataBlockList &blocks)
{
    QList<int> result;
    for (const auto &block : blocks)
        result.append(block->type);
    return result;
}

} // namespace

class TestFlacMetadataBlocks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readAndEncodeEncodedFile();
    void rewriteInPlace_data();
    void rewriteInPlace();
    void paddingRule_data();
    void paddingRule();
    void malformedBlocks();
    void paddingReadBySizeOnly();
    void writtenInPlaceAsEncoded_data();
    void writtenInPlaceAsEncoded();

private:
    QString copyFixture(const QString &name);
    QTemporaryDir _dir;
    // Path of the encoded file, set once in initTestCase. Tests open it read-only or go through
    // copyFixture, so the order they run in does not matter.
    QString _fixture;
};

void TestFlacMetadataBlocks::initTestCase()
{
    QVERIFY(_dir.isValid());
    const QString wavPath = _dir.filePath(QStringLiteral("in.wav"));
    QFile wav(wavPath);
    QVERIFY(wav.open(QIODevice::WriteOnly));
    wav.write(TestSupport::makeWav(44100, 44100));
    // Closed before flac starts, so that the buffered bytes are in the file.
    wav.close();
    _fixture = _dir.filePath(QStringLiteral("fixture.flac"));
    bool ok = false;
    // The -S option asks for a seek point each second, which puts a seek table (type 3) into the
    // file; the block orders expected below count on it.
    TestSupport::runTool(QStringLiteral("flac"), {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-S"),
                         QStringLiteral("1s"), QStringLiteral("-o"), _fixture, wavPath}, &ok);
    QVERIFY(ok);
    TestSupport::runTool(QStringLiteral("metaflac"), {QStringLiteral("--set-tag=TITLE=Old title"),
                         QStringLiteral("--set-tag=ARTIST=Someone"), _fixture}, &ok);
    QVERIFY(ok);
}

QString TestFlacMetadataBlocks::copyFixture(const QString &name)
{
    const QString path = _dir.filePath(name);
    // QFile::copy does not overwrite, and the rows of a test use the same name one after another.
    QFile::remove(path);
    QFile::copy(_fixture, path);
    return path;
}

void TestFlacMetadataBlocks::readAndEncodeEncodedFile()
{
    QFile file(_fixture);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // An ID3v2 tag in front: offsets stay absolute.
    const QByteArray id3 = QByteArray("ID3\x04\0\0\0\0\0\x0a", 10) + QByteArray(10, 0);
    MemoryStream stream(id3 + bytes, QIODevice::ReadOnly);
    // The marker is read at the current position, so the stream is first moved past the 20 bytes
    // of the tag.
    stream.seek_E(id3.size());
    FlacMetadataBlock::checkFlacHeader_E(&stream);
    const FlacMetadataBlockList blocks = FlacMetadataBlock::readFlacMetadataBlocks_E(&stream);
    QCOMPARE(types(blocks), (QList<int>{0, 3, 4, 1}));
    // The offset is that of the block header, not of the body: 20 bytes of tag and 4 of marker
    // give 24.
    QCOMPARE(blocks.front()->offset, qint64(id3.size() + 4));
    QCOMPARE(blocks.front()->body.size(), 34);
    const qint64 end = stream.device()->pos();
    // Reading stops right behind the last block, where the audio starts, and totalSize counts the
    // four header bytes of the blocks as well.
    QCOMPARE(end, qint64(id3.size() + 4 + FlacMetadataBlock::totalSize(blocks)));
    // Blocks that were not changed encode to the very bytes they were read from, padding included.
    const QByteArray encoded = FlacMetadataBlock::writeFlacMetadataBlocks_E(&stream, blocks).join();
    QCOMPARE(encoded, bytes.mid(4, int(end) - id3.size() - 4));
}

void TestFlacMetadataBlocks::rewriteInPlace_data()
{
    QTest::addColumn<int>("commentSize");
    QTest::addColumn<bool>("sizeKept");
    // flac leaves 8192 bytes of padding: a new comment that fits keeps the audio in place, one
    // larger than the old comment and padding together moves it behind a 2048-byte padding.
    QTest::newRow("fits") << 300 << true;
    QTest::newRow("grows") << 12000 << false;
}

void TestFlacMetadataBlocks::rewriteInPlace()
{
    QFETCH(int, commentSize);
    QFETCH(bool, sizeKept);
    const QString path = copyFixture(QStringLiteral("rewrite.flac"));
    const qint64 oldSize = QFileInfo(path).size();
    {
        FileStream stream(path);
        stream.open_E(QIODevice::ReadWrite);
        FlacMetadataBlock::checkFlacHeader_E(&stream);
        FlacMetadataBlockList blocks = FlacMetadataBlock::readFlacMetadataBlocks_E(&stream);
        const qint64 end = stream.device()->pos();
        // Taken before blocks are removed, since the padding is worked out from how much room the
        // old ones had.
        const int oldTotal = FlacMetadataBlock::totalSize(blocks);
        // The old padding goes too, so that its room counts as free and a single new padding block
        // takes what is left.
        blocks.erase(std::remove_if(blocks.begin(), blocks.end(), [](const auto &block) {
                         return block->type == FlacMetadataBlock::VorbisComment || block->type == FlacMetadataBlock::Padding;
                     }), blocks.end());
        const QByteArray title = "TITLE=" + QByteArray(commentSize, 'n');
        // STREAMINFO has to stay the first block, so the comment goes in behind it and ahead of
        // the seek table. This is why the order checked below is 0, 4, 3, 1.
        blocks.insert(blocks.begin() + 1, std::make_unique<FlacMetadataBlock>(
                          FlacMetadataBlock::VorbisComment, flacCommentBody("vendor", {title})));
        FlacMetadataBlock::appendPadding_E(&stream, blocks, oldTotal, 2048, 8192);
        // The marker stays; the replaced range is the old blocks only, from byte 4 to where
        // reading stopped.
        stream.seek_E(4);
        stream.replace_E(end - 4, FlacMetadataBlock::writeFlacMetadataBlocks_E(&stream, blocks).join());
        // The preferred 2048 bytes include the block header, which leaves 2044 for the body.
        if (!sizeKept)
            QCOMPARE(blocks.back()->body.size(), 2044);
    }
    QCOMPARE(QFileInfo(path).size() == oldSize, sizeKept);
    bool ok = false;
    TestSupport::runTool(QStringLiteral("flac"), {QStringLiteral("-t"), QStringLiteral("-s"), path}, &ok);
    QVERIFY(ok);
    const QByteArray list = TestSupport::runTool(QStringLiteral("metaflac"), {QStringLiteral("--list"), path}, &ok);
    QVERIFY(ok);
    QStringList order;
    for (const QByteArray &line : list.split('\n')) {
        // metaflac prints the type as a number followed by its name; the text behind the
        // eight-character prefix is cut at the first space to keep the number.
        if (line.startsWith("  type: "))
            order.append(QString::fromLatin1(line.mid(8).split(' ').first()));
    }
    QCOMPARE(order, (QStringList{"0", "4", "3", "1"}));
    const QByteArray title = TestSupport::runTool(QStringLiteral("metaflac"), {QStringLiteral("--show-tag=TITLE"), path}, &ok);
    QCOMPARE(title.trimmed(), "TITLE=" + QByteArray(commentSize, 'n'));
}

void TestFlacMetadataBlocks::paddingRule_data()
{
    // Totals and results count block headers, so a padding of 4 is a header with an empty body and
    // 0 means no padding block at all.
    QTest::addColumn<int>("oldTotal");
    QTest::addColumn<int>("newTotal");
    QTest::addColumn<int>("preferred");
    QTest::addColumn<int>("expected"); // -1: refused
    QTest::newRow("same size") << 1000 << 1000 << 2048 << 0;
    // One to three freed bytes cannot hold a block header, so the old size cannot be kept and the
    // preferred padding is used instead.
    QTest::newRow("shrinks by 1") << 1000 << 999 << 2048 << 2048;
    QTest::newRow("shrinks by 3") << 1000 << 997 << 2048 << 2048;
    QTest::newRow("shrinks by 4") << 1000 << 996 << 2048 << 4;
    // 10000 - 1808 is exactly the maximum of 8192 and is kept as padding; one byte more, in the
    // next row, falls back to the preferred size.
    QTest::newRow("frees maximum") << 10000 << 1808 << 2048 << 8192;
    QTest::newRow("frees more than maximum") << 10000 << 1807 << 2048 << 2048;
    QTest::newRow("grows") << 1000 << 1001 << 2048 << 2048;
    QTest::newRow("grows without padding") << 1000 << 1500 << 0 << 0;
    // Not 0, yet too small for a block header, so it cannot be written as asked.
    QTest::newRow("preferred 2") << 1000 << 1500 << 2 << -1;
    QTest::newRow("preferred negative") << 1000 << 1500 << -8 << -1;
    // Deleting a 500-byte comment and a 1000-byte padding frees 1508 bytes.
    QTest::newRow("delete example") << 42 + 1508 << 42 << 2048 << 1508;
}

void TestFlacMetadataBlocks::paddingRule()
{
    QFETCH(int, oldTotal);
    QFETCH(int, newTotal);
    QFETCH(int, preferred);
    QFETCH(int, expected);
    MemoryStream stream;
    if (expected < 0) {
        // The exception itself is caught here because its second argument, the refused size, is
        // checked along with the id.
        const auto thrown = TestSupport::thrownBy([&] { FlacMetadataBlock::paddingSize_E(&stream, oldTotal, newTotal, preferred, 8192); });
        QVERIFY(thrown.has_value());
        QCOMPARE(thrown->id(), quint32(0xef1185e1_msg));
        QCOMPARE(thrown->arguments().value(1).toInt(), preferred);
    } else {
        QCOMPARE(FlacMetadataBlock::paddingSize_E(&stream, oldTotal, newTotal, preferred, 8192), expected);
    }
}

void TestFlacMetadataBlocks::malformedBlocks()
{
    // Not flagged as last, so whatever is appended to it is read as a further block.
    const QByteArray streamInfo = flacBlockHeader(0, false, 34) + QByteArray(34, 1);
    MemoryStream notFlac(QByteArray("flaC") + streamInfo, QIODevice::ReadOnly);
    QUAVERO_COMPARE_THROWN(FlacMetadataBlock::checkFlacHeader_E(&notFlac), 0x6a6067ba_msg);

    // A well-formed comment, whose eight bytes are two zero length fields, is still refused
    // because STREAMINFO has to come first.
    MemoryStream noStreamInfo(flacBlockHeader(4, true, 8) + flacCommentBody("", {}), QIODevice::ReadOnly);
    QUAVERO_COMPARE_THROWN(FlacMetadataBlock::readFlacMetadataBlocks_E(&noStreamInfo), 0x868bdc6e_msg);

    // A length past the end is cut to what remains.
    MemoryStream cut(streamInfo + flacBlockHeader(2, true, 5000) + "APPLdata", QIODevice::ReadOnly);
    // The header claims 5000 bytes and 8 are there. The flag on this block ends the reading, so
    // the missing bytes do no harm.
    const FlacMetadataBlockList blocks = FlacMetadataBlock::readFlacMetadataBlocks_E(&cut);
    QCOMPARE(types(blocks), (QList<int>{0, 2}));
    QCOMPARE(blocks.back()->body, QByteArray("APPLdata"));
    // Without the last-block flag the next header read fails with the stream's own exception.
    MemoryStream open(streamInfo + flacBlockHeader(2, false, 5000) + "APPLdata", QIODevice::ReadOnly);
    QVERIFY(TestSupport::thrownBy([&] { FlacMetadataBlock::readFlacMetadataBlocks_E(&open); }).has_value());

    FlacMetadataBlockList huge;
    huge.push_back(std::make_unique<FlacMetadataBlock>(0, QByteArray(34, 0)));
    // One byte more than the length field of a block can express.
    huge.push_back(std::make_unique<FlacMetadataBlock>(2, QByteArray(FlacMetadataBlock::maxBodySize + 1, 0)));
    QUAVERO_COMPARE_THROWN(FlacMetadataBlock::writeFlacMetadataBlocks_E(&cut, huge), 0xc5a24dfd_msg);
    huge.pop_back();
    // STREAMINFO alone is 38 bytes, more than the old total of 10, so the preferred size applies
    // and is too large for a block. The list must come back without a half-added padding.
    QUAVERO_COMPARE_THROWN(FlacMetadataBlock::appendPadding_E(&cut, huge, 10, 2000000000, 8192), 0xc5a24dfd_msg);
    QCOMPARE(huge.size(), std::size_t(1));
}

void TestFlacMetadataBlocks::paddingReadBySizeOnly()
{
    // Padding of other bytes than zeros shows which was read; the longer one is past the limit.
    const QByteArray shortPadding(40, 'p');
    // One byte past the limit, so its body is really read even when padding is asked for by size
    // only.
    const QByteArray longPadding(FlacMetadataBlock::maxUnreadPaddingSize + 1, 'q');
    const QByteArray application("APPLdata");
    const QByteArray bytes = flacBlockHeader(0, false, 34) + QByteArray(34, 1) + flacBlockHeader(1, false, 40)
        + shortPadding + flacBlockHeader(2, false, application.size()) + application
        + flacBlockHeader(1, false, longPadding.size()) + longPadding + flacBlockHeader(1, true, 9000) + "tail";
    MemoryStream read(bytes, QIODevice::ReadOnly);
    const FlacMetadataBlockList full = FlacMetadataBlock::readFlacMetadataBlocks_E(&read);
    MemoryStream counted(bytes, QIODevice::ReadOnly);
    const FlacMetadataBlockList sized =
        FlacMetadataBlock::readFlacMetadataBlocks_E(&counted, FlacMetadataBlock::PaddingBodies::SizeOnly);
    QCOMPARE(types(sized), (QList<int>{0, 1, 2, 1, 1}));
    // Padding whose body is not read is still passed over, so the stream ends where a full read
    // would.
    QCOMPARE(counted.device()->pos(), qint64(bytes.size()));
    // The short padding comes back as zeros and not as its p bytes, the long one with its own
    // bytes. The last claims 9000 bytes but gets 4, the length of "tail", so the size is cut to
    // what remains here too.
    const QList<QByteArray> expected = {QByteArray(34, 1), QByteArray(40, 0), application, longPadding,
                                        QByteArray(4, 0)};
    for (std::size_t i = 0; i < sized.size(); ++i) {
        QCOMPARE(sized[i]->offset, full[i]->offset);
        QCOMPARE(sized[i]->body, expected.at(int(i)));
    }
    // The default mode keeps the real bytes, which shows that the zeros above come from the mode
    // and not from the data.
    QCOMPARE(full[1]->body, shortPadding);
}

void TestFlacMetadataBlocks::writtenInPlaceAsEncoded_data()
{
    // Both lists run in parallel: entry i of each belongs to block i.
    QTest::addColumn<QList<int>>("bodySizes");
    QTest::addColumn<QList<int>>("tailSizes");
    // Small pieces are gathered, large ones written on their own: both kinds in every place, with
    // and without a tail (a cover's image bytes).
    QTest::newRow("small only") << QList<int>{34, 300, 20} << QList<int>{0, 0, 0};
    QTest::newRow("large between small") << QList<int>{34, 5000, 300, 9000, 20} << QList<int>{0, 0, 0, 0, 0};
    QTest::newRow("large last") << QList<int>{34, 300, 70000} << QList<int>{0, 0, 0};
    QTest::newRow("large one after another") << QList<int>{34, 4096, 8000} << QList<int>{0, 0, 0};
    QTest::newRow("large tail") << QList<int>{34, 40, 300} << QList<int>{0, 17000, 0};
    QTest::newRow("small tail, large last") << QList<int>{34, 40, 6000} << QList<int>{0, 12, 5000};
}

void TestFlacMetadataBlocks::writtenInPlaceAsEncoded()
{
    QFETCH(QList<int>, bodySizes);
    QFETCH(QList<int>, tailSizes);
    FlacMetadataBlockList blocks;
    QByteArray encoded;
    for (int i = 0; i < bodySizes.size(); ++i) {
        // Each block has its own letter, lower case for the body and upper case for the tail, so a
        // piece written twice or in the wrong place shows.
        const QByteArray body(bodySizes.at(i), char('a' + i));
        const QByteArray tail(tailSizes.at(i), char('A' + i));
        // STREAMINFO first, then the types 3, 4, 2 and 3 for the blocks after it.
        const int type = i == 0 ? 0 : 2 + i % 3;
        blocks.push_back(std::make_unique<FlacMetadataBlock>(type, body));
        blocks.back()->tail = tail;
        // Body and tail form one block: a single header whose length covers both.
        encoded += TestSupport::flacBlock(type, i + 1 == bodySizes.size(), body + tail);
    }
    const QByteArray head("fLaC");
    const QByteArray tail("audio");
    // Opened read-only: encoding returns the bytes and leaves the stream alone.
    MemoryStream joined(head, QIODevice::ReadOnly);
    QCOMPARE(FlacMetadataBlock::encodeFlacMetadataBlocks_E(&joined, blocks), encoded);
    // The gap has exactly the size of the blocks, so the write neither moves the bytes behind it
    // nor leaves an x standing.
    MemoryStream stream(head + QByteArray(encoded.size(), 'x') + tail, QIODevice::ReadWrite);
    stream.seek_E(head.size());
    FlacMetadataBlock::writeFlacMetadataBlocksTo_E(&stream, blocks);
    QCOMPARE(stream.device()->pos(), qint64(head.size() + encoded.size()));
    QCOMPARE(stream.data_E(), head + encoded + tail);

    // A block too large for its length field is refused before anything is written.
    blocks.push_back(std::make_unique<FlacMetadataBlock>(2, QByteArray(FlacMetadataBlock::maxBodySize, 0)));
    // The body alone would just fit; the one-byte tail takes the block over the limit, so the
    // check has to add the two.
    blocks.back()->tail = QByteArray(1, 0);
    MemoryStream refused(head + tail, QIODevice::ReadWrite);
    refused.seek_E(head.size());
    QUAVERO_COMPARE_THROWN(FlacMetadataBlock::writeFlacMetadataBlocksTo_E(&refused, blocks), 0xc5a24dfd_msg);
    // The blocks ahead of the oversized one are fine, yet none of them has been written either.
    QCOMPARE(refused.data_E(), head + tail);
}

} // namespace FlacMetadataBlocksTests

QUAVERO_TEST_GUILESS_MAIN(FlacMetadataBlocksTests::TestFlacMetadataBlocks)
#include "tst_flacmetadatablocks.moc"
