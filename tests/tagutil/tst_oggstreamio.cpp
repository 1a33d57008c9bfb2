#include "support/TestMain.h"

#include "support/ExternalTool.h"
#include "support/ThrownException.h"
#include "support/WavFixture.h"

#include "coreutil/FileStream.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "tagutil/streamio/OggPage.h"
#include "tagutil/streamio/OggStreamIo.h"

#include <QtEndian>
#include <QTemporaryDir>

namespace {

// A Vorbis comment packet with the vendor of the old one and a single field of the given size.
QByteArray commentPacket(const QByteArray &oldPacket, int fieldSize)
{
    const quint32 vendorLength = qFromLittleEndian<quint32>(oldPacket.constData() + 7);
    QByteArray packet = oldPacket.left(int(11 + vendorLength));
    const QByteArray field = "COMMENT=" + QByteArray(fieldSize, 'c');
    char b[4];
    qToLittleEndian<quint32>(1, b);
    packet.append(b, 4);
    qToLittleEndian<quint32>(field.size(), b);
    packet.append(b, 4);
    packet.append(field);
    packet.append(char(1));
    return packet;
}

struct FilePages
{
    QList<OggPage *> headerPages;
    quint32 serial = 0;
};

// The pages of a single-stream Vorbis file up to the one where its third packet ends.
FilePages readVorbisHeader(IoStream *stream, QObject *owner)
{
    FilePages result;
    int packets = 0;
    stream->seek_E(0);
    while (packets < 3) {
        OggPage *page = OggPage::decodePageHeader_E(stream, owner);
        page->readPageData_E(stream);
        result.serial = page->serialNumber();
        result.headerPages.append(page);
        packets += page->finishPacketCount();
    }
    return result;
}

struct PageSummary
{
    quint32 sequence;
    qint64 granule;
    QByteArray data;
};

QList<PageSummary> summarize(const QByteArray &file)
{
    QList<PageSummary> pages;
    MemoryStream stream(file, QIODevice::ReadOnly);
    QObject owner;
    while (stream.device()->pos() < file.size()) {
        OggPage *page = OggPage::decodePageHeader_E(&stream, &owner);
        page->readPageData_E(&stream);
        pages.append({page->sequenceNumber(), page->granulePosition(), page->data()});
    }
    return pages;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestOggStreamIo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void joinAndPaginate();
    void growingHeaderRenumbers_data();
    void growingHeaderRenumbers();
    void shrinkingHeaderAddsFillerPages();
    void refusedWritesLeaveFileUntouched();

private:
    QString copyFixture(const QString &name);
    void checkWithOracles(const QString &path);
    QTemporaryDir _dir;
    QString _fixture;
};

void TestOggStreamIo::initTestCase()
{
    QVERIFY(_dir.isValid());
    const QString wavPath = _dir.filePath(QStringLiteral("in.wav"));
    QFile wav(wavPath);
    QVERIFY(wav.open(QIODevice::WriteOnly));
    wav.write(TestSupport::makeWav(44100, 44100 * 3));
    wav.close();
    _fixture = _dir.filePath(QStringLiteral("fixture.ogg"));
    bool ok = false;
    TestSupport::runTool(QStringLiteral("oggenc"), {QStringLiteral("-Q"), QStringLiteral("-c"), QStringLiteral("TITLE=x"),
                         QStringLiteral("-o"), _fixture, wavPath}, &ok);
    QVERIFY(ok);
}

QString TestOggStreamIo::copyFixture(const QString &name)
{
    const QString path = _dir.filePath(name);
    QFile::remove(path);
    QFile::copy(_fixture, path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

void TestOggStreamIo::checkWithOracles(const QString &path)
{
    bool ok = false;
    const QByteArray info = TestSupport::runTool(QStringLiteral("ogginfo"), {path}, &ok);
    QVERIFY2(ok, info.constData());
    QVERIFY2(!info.contains("WARNING") && !info.contains("ERROR"), info.constData());
    TestSupport::runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-xerror"),
                         QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")}, &ok);
    QVERIFY(ok);
}

void TestOggStreamIo::joinAndPaginate()
{
    QObject owner;
    const QList<QByteArray> packets{QByteArray(30, 'a'), QByteArray(255, 'b'), QByteArray(), QByteArray(70000, 'd')};
    // Too long for one page each: filled pages of 255 lacing values.
    const QList<OggPage *> filled = OggStreamIo::paginateOggPackets_E(packets, 9, 1, 10, &owner);
    QCOMPARE(filled.size(), 2);
    QCOMPARE(filled.at(0)->segmentTable().size(), 255);
    QCOMPARE(filled.at(1)->sequenceNumber(), quint32(2));
    QVERIFY(filled.at(1)->containsContinuedPacket());
    QVERIFY(!filled.at(0)->isBeginOfStreamPage());
    QCOMPARE(OggStreamIo::joinOggPackets(filled), packets);

    const QList<QByteArray> small = packets.mid(0, 3);
    const QList<OggPage *> single = OggStreamIo::paginateOggPackets_E(small, 9, 0, 3, &owner);
    QCOMPARE(single.size(), 3);
    QVERIFY(single.at(0)->isBeginOfStreamPage());
    QCOMPARE(single.at(1)->segmentTable(), OggPage::lacePacket(255));
    QCOMPARE(single.at(2)->granulePosition(), qint64(0));
    QCOMPARE(OggStreamIo::joinOggPackets(single), small);
    // A fragment continued from before the first page and an unfinished last packet are dropped.
    QCOMPARE(OggStreamIo::joinOggPackets(filled.mid(1)), QList<QByteArray>());
    QCOMPARE(OggStreamIo::paginateOggPackets_E({}, 9, 0, 1, &owner).size(), 0);
}

void TestOggStreamIo::growingHeaderRenumbers_data()
{
    QTest::addColumn<qint64>("chunkSize");
    QTest::newRow("one chunk") << qint64(OggStreamIo::rewriteChunkSize);
    QTest::newRow("small chunks") << qint64(4096);
}

void TestOggStreamIo::growingHeaderRenumbers()
{
    QFETCH(qint64, chunkSize);
    const QString path = copyFixture(QStringLiteral("grow.ogg"));
    const QByteArray before = readFile(path);
    int oldHeaderPages = 0;
    qint64 oldHeaderEnd = 0;
    qint64 newHeaderSize = 0;
    {
        FileStream stream(path);
        stream.open_E(QIODevice::ReadWrite);
        stream.setChunkSize(chunkSize);
        QObject owner;
        const FilePages header = readVorbisHeader(&stream, &owner);
        oldHeaderPages = header.headerPages.size();
        const OggPage *last = header.headerPages.last();
        oldHeaderEnd = last->offset() + last->headerSize() + last->dataSize();
        QList<QByteArray> packets = OggStreamIo::joinOggPackets(header.headerPages);
        QCOMPARE(packets.size(), 3);
        packets[1] = commentPacket(packets.at(1), 200000);
        for (const OggPage *page : OggStreamIo::paginateOggPackets_E(packets.mid(0, 1), header.serial, 0, 1, &owner)
                 + OggStreamIo::paginateOggPackets_E(packets.mid(1), header.serial, 1, oldHeaderPages - 1, &owner))
            newHeaderSize += page->encodePage_E().size();
        OggStreamIo::writeOggHeaderPackets_E(&stream, header.headerPages, packets, header.serial);
    }
    const QByteArray after = readFile(path);
    QCOMPARE(after.size(), before.size() - oldHeaderEnd + newHeaderSize);
    const QList<PageSummary> oldPages = summarize(before);
    const QList<PageSummary> newPages = summarize(after);
    const int added = newPages.size() - oldPages.size();
    QVERIFY(added > 0);
    for (int i = oldHeaderPages; i < oldPages.size(); ++i) {
        QCOMPARE(newPages.at(i + added).sequence, quint32(i + added));
        QCOMPARE(newPages.at(i + added).granule, oldPages.at(i).granule);
        QCOMPARE(newPages.at(i + added).data, oldPages.at(i).data);
    }
    checkWithOracles(path);
}

void TestOggStreamIo::shrinkingHeaderAddsFillerPages()
{
    // First a header of several pages, then a comment so small that they are not all needed.
    const QString path = copyFixture(QStringLiteral("shrink.ogg"));
    {
        FileStream stream(path);
        stream.open_E(QIODevice::ReadWrite);
        QObject owner;
        const FilePages header = readVorbisHeader(&stream, &owner);
        QList<QByteArray> packets = OggStreamIo::joinOggPackets(header.headerPages);
        packets[1] = commentPacket(packets.at(1), 200000);
        OggStreamIo::writeOggHeaderPackets_E(&stream, header.headerPages, packets, header.serial);
    }
    const QByteArray big = readFile(path);
    int bigHeaderPages = 0;
    {
        FileStream stream(path);
        stream.open_E(QIODevice::ReadWrite);
        QObject owner;
        const FilePages header = readVorbisHeader(&stream, &owner);
        bigHeaderPages = header.headerPages.size();
        QList<QByteArray> packets = OggStreamIo::joinOggPackets(header.headerPages);
        packets[1] = commentPacket(packets.at(1), 10);
        OggStreamIo::writeOggHeaderPackets_E(&stream, header.headerPages, packets, header.serial);
    }
    const QByteArray small = readFile(path);
    const QList<PageSummary> bigPages = summarize(big);
    const QList<PageSummary> smallPages = summarize(small);
    QCOMPARE(smallPages.size(), bigPages.size());
    QVERIFY(bigHeaderPages > 3);
    QCOMPARE(smallPages.at(bigHeaderPages - 1).data, QByteArray());
    QCOMPARE(smallPages.at(bigHeaderPages - 1).granule, qint64(-1));
    QCOMPARE(small.right(4000), big.right(4000));
    for (int i = bigHeaderPages; i < bigPages.size(); ++i)
        QCOMPARE(smallPages.at(i).data, bigPages.at(i).data);
    checkWithOracles(path);
}

void TestOggStreamIo::refusedWritesLeaveFileUntouched()
{
    // Header pages numbered from 5.
    QByteArray renumbered = readFile(_fixture);
    {
        MemoryStream stream(renumbered);
        QObject owner;
        FilePages header = readVorbisHeader(&stream, &owner);
        QByteArray rewritten;
        for (OggPage *page : header.headerPages) {
            page->setSequenceNumber(page->sequenceNumber() + 5);
            rewritten.append(page->encodePage_E());
        }
        renumbered.replace(0, rewritten.size(), rewritten);
    }
    MemoryStream numbered(renumbered);
    QObject owner;
    FilePages header = readVorbisHeader(&numbered, &owner);
    QList<QByteArray> packets = OggStreamIo::joinOggPackets(header.headerPages);
    QUAVERO_COMPARE_THROWN(OggStreamIo::writeOggHeaderPackets_E(&numbered, header.headerPages, packets, header.serial),
                           0xf0bca94b_msg);
    QCOMPARE(numbered.data_E(), renumbered);

    // A cut last page: the growing rewrite is refused before anything is written.
    const QByteArray cut = readFile(_fixture).chopped(20);
    MemoryStream cutStream(cut);
    header = readVorbisHeader(&cutStream, &owner);
    packets = OggStreamIo::joinOggPackets(header.headerPages);
    packets[1] = commentPacket(packets.at(1), 200000);
    QUAVERO_COMPARE_THROWN(OggStreamIo::writeOggHeaderPackets_E(&cutStream, header.headerPages, packets, header.serial),
                           0xb53a62e5_msg);
    QCOMPARE(cutStream.data_E(), cut);
}

QUAVERO_TEST_GUILESS_MAIN(TestOggStreamIo)
#include "tst_oggstreamio.moc"
