/*
 * Checks reading, writing and deleting tags in Ogg files, from the splitting of packets into pages
 * up to whole files. TestCodec stands between the Ogg layer and VorbisCommentTagIo: it turns
 * header packets into tags and back and records what it was handed. Helpers build multiplexed
 * files page by page, and summarize takes a file apart again so that the state before and after a
 * write can be compared. Real files from encoders are also judged by external programs. The codecs
 * are static objects shared by the tests, so recorded values and the set duration outlive a single
 * test.
 */
#include "support/TestMain.h"

#include "support/ExternalTool.h"
#include "support/Fixtures.h"
#include "support/OggTestPages.h"
#include "support/Oracle.h"
#include "support/TagItemValues.h"
#include "support/ThrownException.h"
#include "support/WavFixture.h"

#include "coreutil/ByteArrayUtil.h"
#include "coreutil/EditStream.h"
#include "coreutil/Exception.h"
#include "coreutil/FileCommit.h"
#include "coreutil/FileStream.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/TagInfo.h"
#include "tagutil/streamio/IOggAudioStreamIo.h"
#include "tagutil/streamio/OggPage.h"
#include "tagutil/streamio/OggStreamIo.h"
#include "tagutil/streamio/StreamIoRegistry.h"
#include "tagutil/tagio/VorbisCommentTagIo.h"

#include <QJsonArray>
#include <QJsonObject>

#include <QtEndian>
#include <QTemporaryDir>

#include <functional>

namespace OggStreamIoTests {

namespace {

// A Vorbis comment packet with the vendor of the old one and a single field of the given size.
QByteArray commentPacket(const QByteArray &oldPacket, int fieldSize)
{
    // The 7-byte packet start comes before the 32-bit vendor length, so the vendor text begins at
    // offset 11 and ends at 11 + vendorLength. The old packet must hold at least those bytes.
    const quint32 vendorLength = qFromLittleEndian<quint32>(oldPacket.constData() + 7);
    QByteArray packet = oldPacket.left(int(11 + vendorLength));
    const QByteArray field = "COMMENT=" + QByteArray(fieldSize, 'c');
    char b[4];
    qToLittleEndian<quint32>(1, b);
    packet.append(b, 4);
    // The length covers name and value: a fieldSize of 10 gives 18, as "COMMENT=" has 8
    // characters.
    qToLittleEndian<quint32>(field.size(), b);
    packet.append(b, 4);
    packet.append(field);
    // Vorbis closes its comment packet with a framing byte whose lowest bit is set.
    packet.append(char(1));
    return packet;
}

// The pages belong to the QObject given to readVorbisHeader, so this struct must not be used after
// that owner is gone.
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
    // The loop has no seek: readPageData_E leaves the stream at the next page. A packet over
    // several pages counts on the page where it ends, so the list also holds the pages in between.
    while (packets < 3) {
        OggPage *page = OggPage::decodePageHeader_E(stream, owner);
        page->readPageData_E(stream);
        result.serial = page->serialNumber();
        result.headerPages.append(page);
        packets += page->finishPacketCount();
    }
    return result;
}

// Holds copies, so a summary stays valid after the decoded pages and the stream are gone. The
// bytes member is the whole page as it stands in the file, header included.
struct PageSummary
{
    quint32 sequence;
    qint64 granule;
    QByteArray data;
    quint32 serial;
    QByteArray bytes;
};

// Walks from start to the end of the file and needs pages without gaps between them; a broken page
// throws out of it. The start parameter skips data in front of the Ogg stream.
QList<PageSummary> summarize(const QByteArray &file, qint64 start = 0)
{
    QList<PageSummary> pages;
    MemoryStream stream(file, QIODevice::ReadOnly);
    stream.seek_E(start);
    QObject owner;
    while (stream.device()->pos() < file.size()) {
        OggPage *page = OggPage::decodePageHeader_E(&stream, &owner);
        page->readPageData_E(&stream);
        pages.append({page->sequenceNumber(), page->granulePosition(), page->data(), page->serialNumber(),
                      file.mid(int(page->offset()), page->headerSize() + page->dataSize())});
    }
    return pages;
}

// An Ogg codec made up for these tests. Its streams begin with an identifier; its header has a
// number of packets, of which the second holds a Vorbis comment after a prefix; the sample rate is
// the 32-bit number at offset 12 of the first packet. Set up like Vorbis or Opus it serves the
// header of real files. It records what the Ogg layer hands it.
class TestCodec : public IOggAudioStreamIo
{
public:
    // The comment prefix is stripped before the comment is parsed and put back when it is written.
    // The framing flag decides whether a written comment ends with the framing bit, as Vorbis
    // needs and Opus does not.
    TestCodec(const QByteArray &identifier, int headerPackets, const QByteArray &commentPrefix, bool framing,
              AudioCodecType codec)
        : _identifier(identifier), _headerPackets(headerPackets), _commentPrefix(commentPrefix), _framing(framing),
          _codec(codec)
    {
    }

    QList<AudioTag *> readOggTags_E(const IoStream *stream, const QList<QByteArray> &headerPackets,
                                    const QList<AudioTagType> &, const AudioTaggingOptions *options,
                                    QObject *parent) const override
    {
        // The packets are copied, but of the options only the address is kept. Tests compare that
        // address and must not read through it.
        packetsSeen = headerPackets;
        optionsSeen = options;
        // VorbisCommentTagIo expects the bare comment, so it gets a stream of its own that begins
        // behind the codec's prefix.
        MemoryStream body(commentBody_E(headerPackets), QIODevice::ReadOnly);
        body.setName(stream->name());
        TagInfo *info = VorbisCommentTagIo::instance()->locateTag_E(&body, true, parent);
        if (!info)
            throw Exception(0, {}, false);
        return {VorbisCommentTagIo::instance()->readTag_E(&body, info, options, parent)};
    }

    void writeOggTags_E(const IoStream *, QList<QByteArray> &headerPackets, const AudioTag *tag,
                        const QList<AudioTagType> &, const AudioTaggingOptions *options) const override
    {
        optionsSeen = options;
        MemoryStream old(commentBody_E(headerPackets), QIODevice::ReadOnly);
        // The caller's options stay as they are: vendor and framing bit are set on a copy. The
        // vendor is read from the old packet first, so a rewrite keeps it.
        AudioTaggingOptions own = *options;
        own.vorbisComment.vendorString = VorbisCommentTagIo::instance()->readVendorString_E(&old);
        own.vorbisComment.framingBit = _framing;
        const AudioTag empty;
        MemoryStream comment;
        // A null tag stands for deletion and is written as an empty tag.
        VorbisCommentTagIo::instance()->writeTag_E(&comment, tag ? tag : &empty, &own);
        // Just the second packet is replaced. The identification packet and, for Vorbis, the setup
        // packet go back to the Ogg layer as they came. commentBody_E has already made sure that
        // index 1 exists.
        headerPackets[1] = _commentPrefix + comment.data_E();
    }

    // Deleting is writing without a tag: the comment packet remains, with its vendor and no
    // fields, because the header needs its full number of packets.
    void deleteOggTags_E(const IoStream *stream, QList<QByteArray> &headerPackets, const QList<AudioTagType> &types,
                         const AudioTaggingOptions *options) const override
    {
        writeOggTags_E(stream, headerPackets, nullptr, types, options);
    }

    AudioAttributes readOggAudioAttributes_E(const QList<QByteArray> &headerPackets, qint64 streamSize,
                                             qint64 audioSize) const override
    {
        packetsSeen = headerPackets;
        AudioAttributes attributes;
        attributes.valid = true;
        attributes.containerType = AudioContainerType::Ogg;
        attributes.codec = _codec;
        // The first packet must be at least 16 bytes long. Offset 12 is also where the sample rate
        // stands in Vorbis (7 + 4 + 1 bytes before it) and the input rate in Opus (8 + 1 + 1 + 2).
        attributes.sampleRate = int(qFromLittleEndian<quint32>(headerPackets.at(0).constData() + 12));
        // With 0 here the Ogg layer works the duration out from granule positions; another value
        // is taken as it is. The bitrate is left to the Ogg layer.
        attributes.duration = duration;
        attributes.streamSize = streamSize;
        attributes.audioSize = audioSize;
        return attributes;
    }

    QList<TagItemType> supportedOggTags() const override { return VorbisCommentTagIo::instance()->supportedTags(); }
    QByteArray oggStreamIdentifier() const override { return _identifier; }
    bool isOggHeaderPage(int completedPackets, const OggPage *) const override
    {
        // With two header packets a page still belongs to the header after 0 or 1 completed
        // packets, and no longer after 2.
        return completedPackets < _headerPackets;
    }

    // What readOggAudioAttributes_E reports as the duration.
    int duration = 0;
    // The overrides are const, so the records have to be mutable. They hold the latest call until
    // the next one replaces them.
    mutable QList<QByteArray> packetsSeen;
    mutable const AudioTaggingOptions *optionsSeen = nullptr;

private:
    // Returns the comment without the codec's prefix. A missing second packet or a different
    // prefix throws, so callers can use index 1 afterwards.
    QByteArray commentBody_E(const QList<QByteArray> &headerPackets) const
    {
        if (headerPackets.size() < 2 || !headerPackets.at(1).startsWith(_commentPrefix))
            throw Exception(0, {}, false);
        return headerPackets.at(1).mid(_commentPrefix.size());
    }

    QByteArray _identifier;
    int _headerPackets;
    QByteArray _commentPrefix;
    bool _framing;
    AudioCodecType _codec;
};

// Each of these functions hands out the same static object on every call. That lets tests compare
// codec pointers and look at the records left by a read.
TestCodec &vorbisCodec()
{
    static TestCodec codec(QByteArray("\x01vorbis", 7), 3, QByteArray("\x03vorbis", 7), true, AudioCodecType::Vorbis);
    return codec;
}

// An Opus header has two packets, and its comment packet carries no framing bit.
TestCodec &opusCodec()
{
    static TestCodec codec("OpusHead", 2, "OpusTags", false, AudioCodecType::Opus);
    return codec;
}

// The made-up codec of the byte-built files; its sample rate is 44100 Hz.
TestCodec &madeUpCodec()
{
    static TestCodec codec("TSTC", 2, "\x03tst", false, AudioCodecType::Unknown);
    return codec;
}

const quint32 madeUpSerial = 3;
const quint32 otherSerial = 7;

// Vorbis comments and the made-up identification packet store their numbers in little-endian
// order, whatever the machine's own order.
QByteArray u32(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// The identification packet of the made-up codec.
QByteArray madeUpIdPacket(quint32 sampleRate = 44100)
{
    // 4 bytes of identifier and 8 of padding put the rate at offset 12, where TestCodec looks for
    // it.
    return QByteArray("TSTC") + QByteArray(8, '\0') + u32(sampleRate);
}

// Its comment packet: vendor "v" and the fields.
QByteArray madeUpCommentPacket(const QList<QByteArray> &fields)
{
    // Without fields the packet has 4 + 4 + 1 + 4 = 13 bytes. Each field adds its 4-byte length
    // and its text, so "TITLE=Old" makes it 26.
    QByteArray packet = QByteArray("\x03tst") + u32(1) + "v" + u32(quint32(fields.size()));
    for (const QByteArray &field : fields)
        packet += u32(quint32(field.size())) + field;
    return packet;
}

// A made-up stream interleaved with a second stream of an unknown kind. Its header pages carry the
// start granule position; its audio pages 1024, 20000 and lastGranule, the last one with the
// end-of-stream flag when asked.
struct MuxedFile
{
    QByteArray bytes;
    qint64 headerEnd = 0; // the end of the made-up stream's second page
    qint64 otherPagesStart = 0;
};

// The tests address the eight pages by index. Pages 0, 2 and 5 are the other stream's; 1 and 3 are
// the made-up stream's header, 4, 6 and 7 its audio. Page 7 carries lastGranule and 500 bytes of
// 'c'.
MuxedFile muxedFile(qint64 lastGranule = 441000, bool endFlag = true, const QByteArray &idPacket = madeUpIdPacket(),
                    qint64 startGranule = 0, const QByteArray &commentPacket = madeUpCommentPacket({"TITLE=Old"}))
{
    using TestSupport::validOggPage;
    MuxedFile file;
    file.bytes = validOggPage(2, 0, otherSerial, 0, "fishead other stream")
        + validOggPage(2, startGranule, madeUpSerial, 0, idPacket)
        + validOggPage(0, 0, otherSerial, 1, "other stream data")
        + validOggPage(0, startGranule, madeUpSerial, 1, commentPacket);
    file.headerEnd = file.bytes.size();
    file.bytes += validOggPage(0, 1024, madeUpSerial, 2, QByteArray(300, 'a'))
        + validOggPage(4, 5000, otherSerial, 2, "other end")
        + validOggPage(0, 20000, madeUpSerial, 3, QByteArray(400, 'b'))
        + validOggPage(endFlag ? 4 : 0, lastGranule, madeUpSerial, 4, QByteArray(500, 'c'));
    return file;
}

// Holds pointers to the static codecs. The Vorbis and Opus entries serve the real files, the third
// one the files built from bytes.
OggStreamIo &testIo()
{
    static OggStreamIo io({&opusCodec(), &vorbisCodec(), &madeUpCodec()});
    return io;
}

// The tag belongs to parent, so callers can pass the result straight into a write call.
AudioTag *titleTag(const QString &title, QObject *parent)
{
    auto *tag = new AudioTag(parent);
    tag->appendTagItem(TestSupport::tagItem(TagItemType::Title, title));
    return tag;
}

QStringList readTitles(const QByteArray &file, const OggStreamIo &io = testIo())
{
    MemoryStream stream(file, QIODevice::ReadOnly);
    QObject owner;
    const QList<AudioTag *> tags = io.readTags_E(&stream, {}, nullptr, &owner);
    // Any count but one comes back as text with the number in it, so a comparison with an expected
    // title fails and shows the count.
    if (tags.size() != 1)
        return {QStringLiteral("<%1 tags>").arg(tags.size())};
    return tags.first()->tagStrings(TagItemType::Title);
}

// A field of a tag as ffprobe shows it, whatever the letter case of its name.
QString ffprobeField(const QJsonObject &tags, const QString &name)
{
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value().toString();
    }
    return QString();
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
    void registeredSingleton();
    void findsStream_data();
    void findsStream();
    void requestedTagTypes();
    void muxedReadWriteDelete();
    void muxedGrowingHeaderRenumbersOwnPagesOnly();
    void oggDataAfterPrefix();
    void duration_data();
    void duration();
    void damagedFilesRefused_data();
    void damagedFilesRefused();
    void filesReadLikeMemory_data();
    void filesReadLikeMemory();
    void realFiles_data();
    void realFiles();
    void realMultiplexedFile();

private:
    QString copyFixture(const QString &name);
    void checkWithOracles(const QString &path);
    QTemporaryDir _dir;
    // The encoded original stays unchanged; tests that write to disk work on the copies that
    // copyFixture makes.
    QString _fixture;
};

// Qt Test runs this before the other tests, and a failure here skips them. The fixture is 3
// seconds of audio with one TITLE field.
void TestOggStreamIo::initTestCase()
{
    QVERIFY(_dir.isValid());
    const QString wavPath = _dir.filePath(QStringLiteral("in.wav"));
    QFile wav(wavPath);
    QVERIFY(wav.open(QIODevice::WriteOnly));
    wav.write(TestSupport::makeWav(44100, 44100 * 3));
    // The samples must be on disk before oggenc opens the file.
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
    // QFile::copy does not overwrite, so a copy left under this name has to go first.
    QFile::remove(path);
    QFile::copy(_fixture, path);
    // The copy takes over the source's permissions; the tests need to write to it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// The checks return from this helper only. A failure marks the test as failed, but the calling
// test goes on with its next line.
void TestOggStreamIo::checkWithOracles(const QString &path)
{
    bool ok = false;
    const QByteArray info = TestSupport::runTool(QStringLiteral("ogginfo"), {path}, &ok);
    QVERIFY2(ok, info.constData());
    // The output is searched as well as the exit code, so a file that ogginfo reads to the end but
    // complains about fails too.
    QVERIFY2(!info.contains("WARNING") && !info.contains("ERROR"), info.constData());
    // Decodes the whole file into nothing; with -xerror ffmpeg stops with a failure at the first
    // error.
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
    // The packets need 1 + 2 + 1 + 275 = 279 lacing values: 70000 is 274 * 255 + 130. The first
    // page takes 255 of them and the second the other 24, all from the long packet.
    QCOMPARE(filled.size(), 2);
    QCOMPARE(filled.at(0)->segmentTable().size(), 255);
    QCOMPARE(filled.at(1)->sequenceNumber(), quint32(2));
    QVERIFY(filled.at(1)->containsContinuedPacket());
    // These pages were numbered from 1. The begin flag goes with sequence number 0, as the next
    // group shows.
    QVERIFY(!filled.at(0)->isBeginOfStreamPage());
    QCOMPARE(OggStreamIo::joinOggPackets(filled), packets);

    const QList<QByteArray> small = packets.mid(0, 3);
    // Three packets and three available pages: each packet gets a page of its own, including the
    // empty one.
    const QList<OggPage *> single = OggStreamIo::paginateOggPackets_E(small, 9, 0, 3, &owner);
    QCOMPARE(single.size(), 3);
    QVERIFY(single.at(0)->isBeginOfStreamPage());
    QCOMPARE(single.at(1)->segmentTable(), OggPage::lacePacket(255));
    QCOMPARE(single.at(2)->granulePosition(), qint64(0));
    QCOMPARE(OggStreamIo::joinOggPackets(single), small);
    // A fragment continued from before the first page and an unfinished last packet are dropped.
    QCOMPARE(OggStreamIo::joinOggPackets(filled.mid(1)), QList<QByteArray>());
    QCOMPARE(OggStreamIo::paginateOggPackets_E({}, 9, 0, 1, &owner).size(), 0);

    // Bytes that differ everywhere, so that a piece taken from a wrong offset shows: packets that
    // share pages, fill a page alone and go on over a page's end.
    QList<QByteArray> patterned;
    for (int size : {30, 400, 255, 0, 3000, 7}) {
        QByteArray packet(size, Qt::Uninitialized);
        // The pattern repeats after 251 bytes, not 255. Bytes one full lacing value apart differ:
        // 255 * 7 is 28 modulo 251. The size in the sum gives each packet a different start.
        for (int i = 0; i < size; ++i)
            packet[i] = char((i * 7 + size) % 251);
        patterned << packet;
    }
    // The six packets need 1 + 2 + 2 + 1 + 12 + 1 = 19 lacing values, which fit one page. One
    // available page makes them share it, while six leave room for a page each.
    for (int available : {1, 6}) {
        const QList<OggPage *> pages = OggStreamIo::paginateOggPackets_E(patterned, 9, 1, available, &owner);
        QCOMPARE(OggStreamIo::joinOggPackets(pages), patterned);
    }

    // Pages whose data disagrees with their lacing values: the values cut the pages' bytes, read as
    // one run.
    auto *shortPage = new OggPage(&owner);
    shortPage->setSegmentTable_E(QByteArray(1, char(10)));
    shortPage->setData("abcde");
    auto *longPage = new OggPage(&owner);
    longPage->setSegmentTable_E(QByteArray(1, char(5)));
    longPage->setData("fghijklmno");
    // The pages hold 5 and 10 bytes but declare 10 and 5. The joined 15 bytes are cut by the
    // declared values, so the first packet takes five bytes from the second page.
    QCOMPARE(OggStreamIo::joinOggPackets({shortPage, longPage}), QList<QByteArray>({"abcdefghij", "klmno"}));
}

void TestOggStreamIo::growingHeaderRenumbers_data()
{
    QTest::addColumn<qint64>("chunkSize");
    // Through an edit record, as a save writes: the later pages keep their data as the file's own
    // bytes, and only their page headers are new.
    QTest::addColumn<bool>("edited");
    QTest::newRow("one chunk") << qint64(32 * 1024 * 1024) << false;
    QTest::newRow("small chunks") << qint64(4096) << false;
    QTest::newRow("edit record") << qint64(4096) << true;
}

void TestOggStreamIo::growingHeaderRenumbers()
{
    QFETCH(qint64, chunkSize);
    QFETCH(bool, edited);
    const QString path = copyFixture(QStringLiteral("grow.ogg"));
    const QByteArray before = readFile(path);
    int oldHeaderPages = 0;
    qint64 oldHeaderEnd = 0;
    qint64 newHeaderSize = 0;
    {
        // The block ends the stream's life before the file is read back below, so what was written
        // has reached the file by then.
        FileStream stream(path);
        stream.open_E(QIODevice::ReadWrite);
        stream.setChunkSize(chunkSize);
        QObject owner;
        const FilePages header = readVorbisHeader(&stream, &owner);
        oldHeaderPages = header.headerPages.size();
        const OggPage *last = header.headerPages.last();
        // The end of the last header page, counted from the start of the file. The bytes behind it
        // are audio pages, which keep their size.
        oldHeaderEnd = last->offset() + last->headerSize() + last->dataSize();
        QList<QByteArray> packets = OggStreamIo::joinOggPackets(header.headerPages);
        QCOMPARE(packets.size(), 3);
        packets[1] = commentPacket(packets.at(1), 200000);
        // Lays the header out in the same way as the write under test: the first packet alone on
        // page 0, the others from page 1 on with the remaining old pages available. The encoded
        // sizes add up to the expected new header size.
        for (const OggPage *page : OggStreamIo::paginateOggPackets_E(packets.mid(0, 1), header.serial, 0, 1, &owner)
                 + OggStreamIo::paginateOggPackets_E(packets.mid(1), header.serial, 1, oldHeaderPages - 1, &owner))
            newHeaderSize += page->encodePage_E().size();
        if (!edited) {
            OggStreamIo::writeOggHeaderPackets_E(&stream, header.headerPages, packets, header.serial);
        } else {
            // Writes to the EditStream are only recorded. The file changes when commit_E applies
            // the record, which happens after the pieces have been counted.
            EditStream edits(&stream);
            OggStreamIo::writeOggHeaderPackets_E(&edits, header.headerPages, packets, header.serial);
            qint64 added = 0;
            // A piece of the kind Base refers to bytes already in the file; the other kinds carry
            // new bytes, and their lengths are the cost of the edit.
            for (const EditStream::Piece &piece : edits.pieces())
                if (piece.kind != EditStream::PieceKind::Base)
                    added += piece.length;
            // The new header and a page header of each later page (at most 27 + 255 bytes); the
            // rest of the later pages stays the file's own.
            const qint64 laterPages = summarize(before).size() - oldHeaderPages;
            QVERIFY2(added <= newHeaderSize + laterPages * 282, qPrintable(QString::number(added)));
            // The counterpart of the limit above: of the old bytes behind the header, at most 282
            // per page may be missing from the pieces taken over from the file.
            QVERIFY2(edits.size() - added >= before.size() - oldHeaderEnd - laterPages * 282,
                     qPrintable(QString::number(added)));
            FileCommit::commit_E(edits, stream);
        }
    }
    const QByteArray after = readFile(path);
    // Renumbering changes a page's sequence number and checksum but not its length, so only the
    // header accounts for the difference in size.
    QCOMPARE(after.size(), before.size() - oldHeaderEnd + newHeaderSize);
    const QList<PageSummary> oldPages = summarize(before);
    const QList<PageSummary> newPages = summarize(after);
    const int added = newPages.size() - oldPages.size();
    // A page holds at most 255 * 255 = 65025 data bytes, so a comment of 200000 bytes alone takes
    // four pages.
    QVERIFY(added > 0);
    // An old page i is now at i + added. In a file with a single stream numbered from 0 the index
    // is also the sequence number.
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
        // 200000 bytes of comment spread the header over several pages, which the second write
        // then finds already in the file.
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
    // The page count must stay equal: empty pages take the place of the header pages no longer
    // needed. The audio pages keep their numbers this way and need no rewriting.
    QCOMPARE(smallPages.size(), bigPages.size());
    QVERIFY(bigHeaderPages > 3);
    QCOMPARE(smallPages.at(bigHeaderPages - 1).data, QByteArray());
    // No packet ends on a filler page, hence position -1.
    QCOMPARE(smallPages.at(bigHeaderPages - 1).granule, qint64(-1));
    // The tail is compared as raw bytes, so a changed sequence number or checksum in the last
    // audio pages would show as well.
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
        // Only the header pages get new numbers; the audio pages keep theirs. Encoding computes
        // the checksums again, so the pages are valid apart from their numbering.
        for (OggPage *page : header.headerPages) {
            page->setSequenceNumber(page->sequenceNumber() + 5);
            rewritten.append(page->encodePage_E());
        }
        // The encoded pages are as long as before, so replacing that many bytes leaves the audio
        // where it was.
        renumbered.replace(0, rewritten.size(), rewritten);
    }
    MemoryStream numbered(renumbered);
    QObject owner;
    FilePages header = readVorbisHeader(&numbered, &owner);
    QList<QByteArray> packets = OggStreamIo::joinOggPackets(header.headerPages);
    // The packets are passed on unchanged, so the numbering alone is the reason for the refusal.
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

void TestOggStreamIo::registeredSingleton()
{
    // The registry must hand out the very object that instance() returns, not a second one with
    // codecs of its own.
    QCOMPARE(StreamIoRegistry::streamIo(QStringLiteral("OggStreamIo")), OggStreamIo::instance());
    QCOMPARE(OggStreamIo::instance()->supportedTags(), VorbisCommentTagIo::instance()->supportedTags());
}

void TestOggStreamIo::findsStream_data()
{
    using TestSupport::validOggPage;
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<quint32>("serial");
    // 0 means that a stream is found and the serial column counts; otherwise it is the id of the
    // exception and the serial is not looked at.
    QTest::addColumn<quint32>("error");
    // A complete header without audio pages is enough for the search, which looks at the pages
    // that begin streams.
    const QByteArray own = validOggPage(2, 0, madeUpSerial, 0, madeUpIdPacket());
    const QByteArray comment = validOggPage(0, 0, madeUpSerial, 1, madeUpCommentPacket({}));
    QTest::newRow("alone") << own + comment << madeUpSerial << 0u;
    QTest::newRow("after an unknown stream") << muxedFile().bytes << madeUpSerial << 0u;
    // The first stream of a known codec wins, whatever the codec order.
    QTest::newRow("first of two known")
        << validOggPage(2, 0, 9, 0, QByteArray("OpusHead") + QByteArray(12, '\0')) + own + comment << 9u << 0u;
    QTest::newRow("no known codec") << validOggPage(2, 0, 9, 0, "fishead") + validOggPage(2, 0, 10, 0, "XYZ")
                                    << 0u << 0x066b80beu;
    // Streams that begin later (a chain) are not searched.
    QTest::newRow("known codec after a non-first page")
        << validOggPage(2, 0, 9, 0, "fishead") + validOggPage(0, 0, 9, 1, "x") + own << 0u << 0x066b80beu;
    QTest::newRow("first page not a stream start") << validOggPage(0, 0, madeUpSerial, 0, madeUpIdPacket()) << 0u
                                                   << 0x066b80beu;
    // A stream without any bytes reports that there is no known stream, whereas bytes that are not
    // Ogg fail at the capture pattern.
    QTest::newRow("empty") << QByteArray() << 0u << 0x066b80beu;
    QTest::newRow("not Ogg") << QByteArray("RIFF0000WAVEfmt xxxxxxxxxxxxxxxxxxxxxxxxxxxxx") << 0u << 0xc8e916bdu;
}

void TestOggStreamIo::findsStream()
{
    QFETCH(QByteArray, file);
    QFETCH(quint32, serial);
    QFETCH(quint32, error);
    MemoryStream stream(file, QIODevice::ReadOnly);
    // Finding, reading tags, reading attributes and writing must all give the same error. The
    // stream is sent back to 0 between the calls because each starts at the current position.
    if (error) {
        QUAVERO_COMPARE_THROWN(testIo().findOggAudioStream_E(&stream), error);
        stream.seek_E(0);
        QObject owner;
        QUAVERO_COMPARE_THROWN(testIo().readTags_E(&stream, {}, nullptr, &owner), error);
        stream.seek_E(0);
        QUAVERO_COMPARE_THROWN(testIo().readAudioAttributes_E(&stream, nullptr), error);
        // The write gets its own stream, since the first one is read-only. Its bytes must be the
        // same after the refusal.
        MemoryStream writable(file);
        AudioTag tag;
        QUAVERO_COMPARE_THROWN(testIo().writeTags_E(&writable, &tag, {AudioTagType::VorbisComment}, nullptr), error);
        QCOMPARE(writable.data_E(), file);
        return;
    }
    const OggAudioStreamId id = testIo().findOggAudioStream_E(&stream);
    QCOMPARE(id.serialNumber, serial);
    // Serial number 9 is given to the Opus stream in the data rows, so it also tells which codec
    // to expect.
    QCOMPARE(id.streamIo, serial == 9u ? static_cast<const IOggAudioStreamIo *>(&opusCodec()) : &madeUpCodec());
}

void TestOggStreamIo::requestedTagTypes()
{
    const QByteArray file = muxedFile().bytes;
    MemoryStream stream(file);
    QObject owner;
    // A tag type that Ogg does not hold yields an empty list, not an error.
    QCOMPARE(testIo().readTags_E(&stream, {AudioTagType::Id3v2}, nullptr, &owner).size(), 0);
    // Neither call names a Vorbis comment, so both return without a change to the file.
    testIo().writeTags_E(&stream, titleTag(QStringLiteral("New"), &owner), {AudioTagType::Id3v2, AudioTagType::Ape},
                         nullptr);
    testIo().deleteTags_E(&stream, {AudioTagType::Id3v1}, nullptr);
    QCOMPARE(stream.data_E(), file);
    // Nothing is read for types the container does not hold, not even a file that is no Ogg.
    MemoryStream notOgg(QByteArray("not an Ogg file at all"));
    QCOMPARE(testIo().readTags_E(&notOgg, {AudioTagType::Id3v2}, nullptr, &owner).size(), 0);

    stream.seek_E(0);
    const QList<AudioTag *> tags = testIo().readTags_E(&stream, {AudioTagType::VorbisComment}, nullptr, &owner);
    QCOMPARE(tags.size(), 1);
    QCOMPARE(tags.first()->parent(), &owner);
    QCOMPARE(tags.first()->tagType(), AudioTagType::VorbisComment);
    QCOMPARE(tags.first()->tagStrings(TagItemType::Title), QStringList{"Old"});
    // Null options reach the codec as the defaults.
    QCOMPARE(madeUpCodec().optionsSeen, &AudioTaggingOptions::defaultOptions());
    // The codec gets the packets of its own stream only; the other stream's page between the two
    // header pages leaves no trace.
    QCOMPARE(madeUpCodec().packetsSeen,
             QList<QByteArray>({madeUpIdPacket(), madeUpCommentPacket({"TITLE=Old"})}));
}

void TestOggStreamIo::muxedReadWriteDelete()
{
    const MuxedFile before = muxedFile();
    const QList<PageSummary> oldPages = summarize(before.bytes);
    QObject owner;
    MemoryStream stream(before.bytes);
    AudioTaggingOptions options;
    // An empty type list stands for all types the container supports.
    testIo().writeTags_E(&stream, titleTag(QStringLiteral("A longer title"), &owner), {}, &options);
    QCOMPARE(madeUpCodec().optionsSeen, &options);
    const QByteArray written = stream.data_E();
    QCOMPARE(readTitles(written), QStringList{"A longer title"});

    // Same number of pages: the other stream's pages keep their bytes and place in the order, the
    // audio after the header is not touched, and the file grows by the comment's growth.
    const QList<PageSummary> newPages = summarize(written);
    QCOMPARE(newPages.size(), oldPages.size());
    // These are all pages but number 3, which holds the comment.
    for (int i : {0, 2, 4, 5, 6, 7})
        QCOMPARE(newPages.at(i).bytes, oldPages.at(i).bytes);
    QCOMPARE(newPages.at(3).sequence, quint32(1));
    QCOMPARE(newPages.at(3).granule, qint64(0));
    // "A longer title" has 14 characters and "Old" has 3, so the file grows by 11. The packet
    // grows from 26 to 37 bytes and still needs one lacing value, so the page header keeps its
    // size.
    const int growth = QByteArray("A longer title").size() - 3;
    QCOMPARE(written.size(), before.bytes.size() + growth);

    stream.seek_E(0);
    // The codec sees a null tag here, so the vendor stays and the fields go.
    testIo().deleteTags_E(&stream, {}, nullptr);
    const QByteArray deleted = stream.data_E();
    MemoryStream check(deleted, QIODevice::ReadOnly);
    const QList<AudioTag *> tags = testIo().readTags_E(&check, {}, nullptr, &owner);
    QCOMPARE(tags.size(), 1);
    QVERIFY(tags.first()->tagStrings(TagItemType::Title).isEmpty());
    QCOMPARE(summarize(deleted).at(3).data, madeUpCommentPacket({}));
    // The deleted field takes its 4-byte length and its 9 characters with it, 13 bytes in all.
    QCOMPARE(deleted.size(), before.bytes.size() - 4 - int(QByteArray("TITLE=Old").size()));
}

void TestOggStreamIo::muxedGrowingHeaderRenumbersOwnPagesOnly()
{
    const MuxedFile before = muxedFile();
    const QList<PageSummary> oldPages = summarize(before.bytes);
    QObject owner;
    MemoryStream stream(before.bytes);
    // A page holds at most 65025 data bytes, so the comment of a little over 100000 bytes needs
    // two pages instead of one.
    const QString longTitle(100000, QLatin1Char('t'));
    testIo().writeTags_E(&stream, titleTag(longTitle, &owner), {}, nullptr);
    const QByteArray written = stream.data_E();
    QCOMPARE(readTitles(written), QStringList{longTitle});

    const QList<PageSummary> newPages = summarize(written);
    const int added = newPages.size() - oldPages.size();
    QCOMPARE(added, 1);
    // The other stream keeps its pages byte for byte; the made-up stream's pages are numbered on.
    QCOMPARE(newPages.at(0).bytes, oldPages.at(0).bytes);
    QCOMPARE(newPages.at(2).bytes, oldPages.at(2).bytes);
    // The new page comes in behind page 3, so later pages move up by one index. The other stream's
    // page 5 is now at 6 with the same bytes, its own sequence number included.
    QCOMPARE(newPages.at(5 + added).bytes, oldPages.at(5).bytes);
    // Counts the made-up stream's pages alone: its numbers must run on without a gap or a repeat,
    // whatever pages lie between them.
    quint32 expected = 0;
    for (const PageSummary &page : newPages) {
        if (page.serial == madeUpSerial)
            QCOMPARE(page.sequence, expected++);
    }
    // These are the made-up stream's audio pages. Their headers are new, so data and position are
    // compared, not the raw bytes.
    for (int i : {4, 6, 7}) {
        QCOMPARE(newPages.at(i + added).data, oldPages.at(i).data);
        QCOMPARE(newPages.at(i + added).granule, oldPages.at(i).granule);
    }
}

void TestOggStreamIo::oggDataAfterPrefix()
{
    // The caller places the stream after a tag that another program put in front of the Ogg data;
    // reading starts there, and a rewrite leaves the bytes before it alone.
    const QByteArray prefix = QByteArray("ID3") + QByteArray(97, 'p');
    const QByteArray file = prefix + muxedFile().bytes;
    // The short title keeps the number of pages and the long one adds a page, so both ways of
    // writing are tried behind the prefix.
    for (const QString &title : {QStringLiteral("Same size"), QString(100000, QLatin1Char('g'))}) {
        MemoryStream stream(file);
        stream.seek_E(prefix.size());
        QObject owner;
        QCOMPARE(testIo().readTags_E(&stream, {}, nullptr, &owner).first()->tagStrings(TagItemType::Title),
                 QStringList{"Old"});
        // Reading has moved the stream, and the write takes the current position as the start of
        // the Ogg data.
        stream.seek_E(prefix.size());
        testIo().writeTags_E(&stream, titleTag(title, &owner), {}, nullptr);
        const QByteArray written = stream.data_E();
        QCOMPARE(written.left(prefix.size()), prefix);
        QCOMPARE(readTitles(written.mid(prefix.size())), QStringList{title});
        // Reads the rewritten file page by page to its end, so a page put at a wrong place would
        // already throw.
        QCOMPARE(summarize(written, prefix.size()).last().data, QByteArray(500, 'c'));
    }
}

void TestOggStreamIo::duration_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("codecDuration");
    QTest::addColumn<int>("expectedDuration");
    // 441000 samples at 44100 Hz are 10 seconds, given in milliseconds.
    QTest::newRow("end page") << muxedFile(441000).bytes << 0 << 10000;
    // The same pages as an Opus stream of 44100 Hz input: granules count at 48 kHz.
    const QByteArray opusHead = QByteArray("OpusHead") + QByteArray(4, '\1') + u32(44100);
    const QByteArray opusTags = QByteArray("OpusTags") + u32(0) + u32(0);
    // 441000 / 48000 is 9.1875 seconds, cut down to 9187 milliseconds. Dividing by the 44100 Hz of
    // the header would give 10000.
    QTest::newRow("granule rate of Opus") << muxedFile(441000, true, opusHead, 0, opusTags).bytes << 0 << 9187;
    // The stream starts where its header pages say, not where the first audio page ends.
    QTest::newRow("start granule") << muxedFile(441000 + 1024, true, madeUpIdPacket(), 1024).bytes << 0 << 10000;
    // Without an end flag the last page with a position serves in its place.
    QTest::newRow("last page without end flag") << muxedFile(441000, false).bytes << 0 << 10000;
    MuxedFile zeroEnd = muxedFile(441000, false);
    zeroEnd.bytes += TestSupport::validOggPage(4, 0, madeUpSerial, 5, QByteArray());
    QTest::newRow("empty end page with granule 0") << zeroEnd.bytes << 0 << 10000;
    // An end page that says 0: the last page of the stream with a position serves (20000).
    QTest::newRow("end page with data and granule 0") << muxedFile(0).bytes << 0 << int(20000 / 44.1);
    // The last position is not beyond the first: no duration rather than a wrapped difference.
    QTest::newRow("last below first") << muxedFile(441000, true, madeUpIdPacket(), 500000).bytes << 0 << 0;
    // The granule positions would give 10000, so 1234 shows that the codec's own duration wins.
    QTest::newRow("duration of the codec") << muxedFile().bytes << 1234 << 1234;
    // A sample rate of 0 must give a duration of 0 and not a division by it.
    QTest::newRow("no sample rate") << muxedFile(441000, true, madeUpIdPacket(0)).bytes << 0 << 0;
    // A granule position far beyond any real file gives the largest duration, not a negative one.
    QTest::newRow("huge granule") << muxedFile(Q_INT64_C(1) << 60).bytes << 0 << std::numeric_limits<int>::max();
}

void TestOggStreamIo::duration()
{
    QFETCH(QByteArray, file);
    QFETCH(int, codecDuration);
    QFETCH(int, expectedDuration);
    madeUpCodec().duration = codecDuration;
    MemoryStream stream(file, QIODevice::ReadOnly);
    const AudioAttributes attributes = testIo().readAudioAttributes_E(&stream, nullptr);
    // The codec is shared between tests, so its duration goes back to 0 before the checks, which
    // leave the function on a failure.
    madeUpCodec().duration = 0;
    QVERIFY(attributes.valid);
    QCOMPARE(attributes.duration, expectedDuration);
    // The codec is told the whole size and the bytes after the header pages.
    const QList<PageSummary> pages = summarize(file);
    qint64 headerEnd = 0;
    // The made-up stream's header ends with page 3, so the other stream's pages 0 and 2 count as
    // header bytes too. Everything behind page 3 is audio size, whichever stream it belongs to.
    for (int i = 0; i < 4; ++i)
        headerEnd += pages.at(i).bytes.size();
    QCOMPARE(attributes.streamSize, qint64(file.size()));
    QCOMPARE(attributes.audioSize, file.size() - headerEnd);
    // Bits divided by seconds, cut down to a whole number; without a duration the bitrate is 0.
    QCOMPARE(attributes.bitrate,
             expectedDuration ? int(double(attributes.audioSize) * 8 / (expectedDuration / 1000.0)) : 0);
}

void TestOggStreamIo::damagedFilesRefused_data()
{
    using TestSupport::validOggPage;
    QTest::addColumn<QByteArray>("file");
    // 0 means that reading works and only the write is refused.
    QTest::addColumn<quint32>("readError");
    QTest::addColumn<quint32>("writeError");
    const QByteArray first = validOggPage(2, 0, madeUpSerial, 0, madeUpIdPacket());
    const QByteArray comment = madeUpCommentPacket({"TITLE=" + QByteArray(600, 'x')});
    // The packet has 13 + 4 + 606 = 623 bytes, so its lacing values are 255, 255 and 113. Taking
    // the first two with 510 bytes of data leaves the packet open at the end of the page.
    const QByteArray lacing = OggPage::lacePacket(comment.size());
    // The comment spans two pages, and the file ends after the first of them.
    const QByteArray openComment = validOggPage(0, -1, madeUpSerial, 1, lacing.left(2), comment.left(510));
    QTest::newRow("cut between header pages") << first + openComment << 0x4f213c01u << 0x4f213c01u;
    // The page header takes 27 + 2 bytes, so 271 of the 510 data bytes are left.
    QTest::newRow("cut inside a header page") << first + openComment.left(300) << 0xb53a62e5u << 0xb53a62e5u;
    QTest::newRow("cut inside the first packet") << first.left(first.size() - 3) << 0xb53a62e5u << 0xb53a62e5u;
    // A first page marked as continuing a packet yields no packet: the codec never gets a packet
    // list without its first packet.
    QTest::newRow("first page marked continued")
        << validOggPage(2 | 1, 0, madeUpSerial, 0, madeUpIdPacket()) << 0x4f213c01u << 0x4f213c01u;
    // The same with a second header page of two packets: they would read as the header, and a
    // rewrite would put the first of them on the first page, leaving a file without the stream.
    const QByteArray oldComment = madeUpCommentPacket({"TITLE=Old"});
    QTest::newRow("first page marked continued, header goes on")
        << validOggPage(2 | 1, 0, madeUpSerial, 0, madeUpIdPacket())
            + validOggPage(1, 0, madeUpSerial, 1, OggPage::lacePacket(5) + OggPage::lacePacket(oldComment.size()),
                           "first" + oldComment)
        << 0x4f213c01u << 0x4f213c01u;
    // Two first pages of one serial number, the codec's second: its packets would start with the
    // other one's.
    QTest::newRow("first page of the serial is not the codec's")
        << validOggPage(2, 0, madeUpSerial, 0, "other") + validOggPage(2, 0, madeUpSerial, 0, madeUpIdPacket())
            + validOggPage(0, 0, madeUpSerial, 1, madeUpCommentPacket({"TITLE=Old"}))
        << 0x4f213c01u << 0x4f213c01u;
    // The last header page starts the first audio packet, which goes on on the next page: reading
    // works, but laying the header out anew would cut that packet.
    const QByteArray sharedLacing = OggPage::lacePacket(comment.size()) + QByteArray(1, char(255));
    // The closing 255 opens an audio packet whose other 10 bytes are on the next page. The comment
    // itself ends on this page, so the header can be read in full.
    const QByteArray shared = validOggPage(0, 0, madeUpSerial, 1, sharedLacing, comment + QByteArray(255, 'a'));
    const QByteArray rest = validOggPage(1, 4096, madeUpSerial, 2, QByteArray(1, char(10)), QByteArray(10, 'a'));
    QTest::newRow("header page continued by audio") << first + shared + rest << 0u << 0x2668712eu;
    // A damaged page after the header: reading is not concerned; a rewrite that keeps the number of
    // header pages leaves the damage alone, one that adds pages is refused before writing.
    const QByteArray cutAudio = muxedFile().bytes.chopped(20);
    // The cut takes 20 bytes off the last audio page, far behind the header.
    QTest::newRow("cut audio page") << cutAudio << 0u << 0xb53a62e5u;
    // Header pages numbered from 5.
    QByteArray numbered = validOggPage(2, 0, madeUpSerial, 5, madeUpIdPacket())
        + validOggPage(0, 0, madeUpSerial, 6, madeUpCommentPacket({"TITLE=Old"}))
        + validOggPage(4, 2048, madeUpSerial, 7, "audio");
    // Reading does not ask for a start at 0, but a rewrite refuses such a header.
    QTest::newRow("header numbered from 5") << numbered << 0u << 0xf0bca94bu;
}

void TestOggStreamIo::damagedFilesRefused()
{
    QFETCH(QByteArray, file);
    QFETCH(quint32, readError);
    QFETCH(quint32, writeError);
    QObject owner;
    MemoryStream stream(file);
    if (readError) {
        QUAVERO_COMPARE_THROWN(testIo().readTags_E(&stream, {}, nullptr, &owner), readError);
        stream.seek_E(0);
        QUAVERO_COMPARE_THROWN(testIo().readAudioAttributes_E(&stream, nullptr), readError);
    } else {
        QCOMPARE(readTitles(file).size(), 1);
    }
    // The one-letter title keeps the header's page count, while 100000 letters need more pages and
    // so a renumbering of the audio pages.
    for (const QString &title : {QStringLiteral("T"), QString(100000, QLatin1Char('g'))}) {
        stream.seek_E(0);
        const AudioTag *tag = titleTag(title, &owner);
        // This picks out the row with the cut audio page: its header reads without error, and the
        // missing data matters only when later pages have to be rewritten.
        if (title.size() == 1 && writeError == 0xb53a62e5u && !readError) {
            // Only the header is rewritten: the damage behind it stays as it was.
            testIo().writeTags_E(&stream, tag, {}, nullptr);
            QCOMPARE(stream.data_E().right(100), file.right(100));
            // Puts the damaged original back, so that the long title starts from the same bytes.
            stream.setData_E(file);
            continue;
        }
        QUAVERO_COMPARE_THROWN(testIo().writeTags_E(&stream, tag, {}, nullptr), writeError);
        QCOMPARE(stream.data_E(), file);
    }
}

void TestOggStreamIo::filesReadLikeMemory_data()
{
    using TestSupport::validOggPage;
    QTest::addColumn<QByteArray>("file");
    // Where the Ogg data begins; both streams are placed there before a call.
    QTest::addColumn<int>("start");
    const QByteArray first = validOggPage(2, 0, madeUpSerial, 0, madeUpIdPacket());
    const QByteArray comment = madeUpCommentPacket({"TITLE=" + QByteArray(600, 'x')});
    const QByteArray openComment =
        validOggPage(0, -1, madeUpSerial, 1, OggPage::lacePacket(comment.size()).left(2), comment.left(510));
    QTest::newRow("muxed") << muxedFile().bytes << 0;
    QTest::newRow("after a prefix") << QByteArray(333, 'p') + muxedFile().bytes << 333;
    // A file is read in pieces: a header of filled pages reaches past the first ones.
    QObject owner;
    QByteArray large;
    const QByteArray longComment = madeUpCommentPacket({"TITLE=" + QByteArray(300000, 'l')});
    // Two calls keep the identification packet alone on page 0. The comment of 300023 bytes needs
    // 1177 lacing values and fills pages 1 to 5, the last one partly.
    for (const OggPage *page : OggStreamIo::paginateOggPackets_E({madeUpIdPacket()}, madeUpSerial, 0, 1, &owner)
             + OggStreamIo::paginateOggPackets_E({longComment}, madeUpSerial, 1, 1, &owner))
        large += page->encodePage_E();
    // Counting the capture patterns gives the number of pages, since neither packet contains
    // "OggS". As numbering began at 0, it is also the next free sequence number.
    const int headerPages = large.count("OggS");
    large += validOggPage(4, 2048, madeUpSerial, quint32(headerPages), QByteArray(1000, 'a'));
    QTest::newRow("header past the first pieces") << large << 0;
    // 20 bytes are fewer than the 27 of the fixed page header.
    QTest::newRow("cut inside a page header") << first + openComment.left(20) << 0;
    // 28 bytes hold the fixed header and one of the two lacing values.
    QTest::newRow("cut inside the lacing values") << first + openComment.left(28) << 0;
    QTest::newRow("cut inside page data") << first + openComment.left(300) << 0;
    // The audio page has 27 + 4 + 1000 = 1031 bytes. Taking off 1100 removes it and the last 69
    // data bytes of the final header page.
    QTest::newRow("cut after a long header page") << large.left(large.size() - 1100) << 0;
}

void TestOggStreamIo::filesReadLikeMemory()
{
    // A file's pages are read in large pieces, a stream in memory's one by one: both give the same
    // packets, positions, errors and written bytes.
    QFETCH(QByteArray, file);
    QFETCH(int, start);
    const QString path = _dir.filePath(QStringLiteral("pieces.ogg"));
    // Used again before each write, so that every title starts from the original bytes.
    const auto writeFile = [&] {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(file), qint64(file.size()));
    };
    writeFile();
    // What a call gives, or the id of what it throws, and where it leaves the stream.
    const auto outcome = [](IoStream *stream, const std::function<QString()> &call) {
        const qint64 from = stream->device()->pos();
        QString result;
        try {
            result = call();
        } catch (const Exception &e) {
            result = QStringLiteral("error %1").arg(e.id(), 0, 16);
        }
        // Goes back after an error too, so that each call begins at the same position. The
        // position a call leaves behind is put into its result text before this line.
        stream->seek_E(from);
        return result;
    };
    // Turns four operations into texts, one each, so that the two kinds of stream can be compared
    // with a single check whose failure shows the differing text.
    const auto reads = [&](IoStream *stream) {
        QStringList results;
        QObject owner;
        results << outcome(stream, [&] {
            const OggAudioStreamId id = testIo().findOggAudioStream_E(stream);
            return QStringLiteral("%1 at %2").arg(id.serialNumber).arg(stream->device()->pos());
        });
        results << outcome(stream, [&] {
            const QList<AudioTag *> tags = testIo().readTags_E(stream, {}, nullptr, &owner);
            const QString title = tags.first()->tagStrings(TagItemType::Title).join(QLatin1Char('/'));
            return QStringLiteral("%1 (%2) at %3").arg(title.left(10)).arg(title.size()).arg(stream->device()->pos());
        });
        results << outcome(stream, [&] {
            const AudioAttributes attributes = testIo().readAudioAttributes_E(stream, nullptr);
            QStringList packets;
            // The packets come from the shared codec's record of the read just done. Checksums
            // stand in for them, so the text stays short even with a comment of 300000 bytes.
            for (const QByteArray &packet : qAsConst(madeUpCodec().packetsSeen))
                packets << QString::number(ByteArrayUtil::crc32(packet, 0, 0x04C11DB7), 16);
            return QStringLiteral("%1 %2 %3 at %4")
                .arg(attributes.audioSize)
                .arg(attributes.duration)
                .arg(packets.join(QLatin1Char(' ')))
                .arg(stream->device()->pos());
        });
        results << outcome(stream, [&] {
            const OggAudioStreamId id{&madeUpCodec(), madeUpSerial};
            QStringList pages;
            // Offset and data size of each header page show whether both ways of reading cut the
            // pages at the same places.
            for (const OggPage *page : OggStreamIo::readOggPackets_E(stream, id, &owner))
                pages << QStringLiteral("%1:%2").arg(page->offset()).arg(page->data().size());
            return pages.join(QLatin1Char(' ')) + QStringLiteral(" at %1").arg(stream->device()->pos());
        });
        return results;
    };
    FileStream fileStream(path);
    fileStream.open_E(QIODevice::ReadOnly);
    fileStream.seek_E(start);
    MemoryStream memory(file, QIODevice::ReadOnly);
    memory.seek_E(start);
    QCOMPARE(reads(&fileStream), reads(&memory));
    // Closed here because the loop below truncates and rewrites the same path.
    fileStream.device()->close();

    for (const QString &title : {QStringLiteral("New"), QString(100000, QLatin1Char('n'))}) {
        writeFile();
        QObject owner;
        const AudioTag *tag = titleTag(title, &owner);
        FileStream writtenFile(path);
        writtenFile.open_E(QIODevice::ReadWrite);
        writtenFile.seek_E(start);
        MemoryStream writtenMemory(file);
        writtenMemory.seek_E(start);
        // A successful write gives an empty text and a refused one its error id, so rows with
        // damaged files are compared as well.
        QCOMPARE(outcome(&writtenFile, [&] { testIo().writeTags_E(&writtenFile, tag, {}, nullptr); return QString(); }),
                 outcome(&writtenMemory,
                         [&] { testIo().writeTags_E(&writtenMemory, tag, {}, nullptr); return QString(); }));
        // Closing brings the written bytes to disk before the file is read back. After a refusal
        // the comparison shows that both hold the same content.
        writtenFile.device()->close();
        QCOMPARE(readFile(path), writtenMemory.data_E());
    }
}

void TestOggStreamIo::realFiles_data()
{
    QTest::addColumn<QString>("fixture");
    // 0 marks a file without a known codec, for which the test expects an error and ends early.
    QTest::addColumn<int>("sampleRate");
    QTest::newRow("oggenc") << QStringLiteral("ogg/vorbis.ogg") << 44100;
    QTest::newRow("opusenc") << QStringLiteral("opus/tagged.opus") << 44100;
    QTest::newRow("flac --ogg: no known codec") << QStringLiteral("flac/ogg-flac.oga") << 0;
}

void TestOggStreamIo::realFiles()
{
    QFETCH(QString, fixture);
    QFETCH(int, sampleRate);
    const QString path = TestSupport::Fixtures::copy(fixture, _dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(TestSupport::Fixtures::lastError()));
    const QJsonObject seen = TestSupport::Oracle::mutagen(path);
    QVERIFY2(!seen.isEmpty(), qPrintable(TestSupport::Oracle::lastError()));
    const QJsonObject info = seen.value(QStringLiteral("file")).toObject().value(QStringLiteral("info")).toObject();
    // Taken before the first write, as the reference for the audio after each later change.
    const QString md5 = TestSupport::Oracle::audioMd5(path);
    QVERIFY(!md5.isEmpty());
    QObject owner;
    {
        FileStream stream(path);
        stream.open_E(QIODevice::ReadOnly);
        if (!sampleRate) {
            QUAVERO_COMPARE_THROWN(testIo().readTags_E(&stream, {}, nullptr, &owner), 0x066b80be_msg);
            return;
        }
        const QList<AudioTag *> tags = testIo().readTags_E(&stream, {}, nullptr, &owner);
        QCOMPARE(tags.size(), 1);
        QCOMPARE(tags.first()->tagStrings(TagItemType::Title), QStringList{"Fixture Title"});
        stream.seek_E(0);
        const AudioAttributes attributes = testIo().readAudioAttributes_E(&stream, nullptr);
        QCOMPARE(attributes.sampleRate, sampleRate);
        // Opus counts its pre-skip in, a few milliseconds.
        const double length = info.value(QStringLiteral("length")).toDouble() * 1000;
        // The tolerance is in milliseconds; 312 samples at 48 kHz, for example, are 6.5 of them.
        QVERIFY2(qAbs(attributes.duration - length) < 20,
                 qPrintable(QStringLiteral("%1 / %2").arg(attributes.duration).arg(length)));
        QVERIFY(attributes.bitrate > 0);
        // A load reads both from one walk through the header, and finds the same.
        stream.seek_E(0);
        const IAudioStreamIo::TagsAndAttributes both =
            testIo().readTagsAndAudioAttributes_E(&stream, {}, nullptr, &owner, nullptr);
        // Tells that the attributes were really read along with the tags, so the comparisons below
        // mean something.
        QVERIFY(both.measured);
        QCOMPARE(both.tags.size(), 1);
        QCOMPARE(both.tags.first()->tagStrings(TagItemType::Title), QStringList{"Fixture Title"});
        QCOMPARE(both.attributes.sampleRate, attributes.sampleRate);
        QCOMPARE(both.attributes.channels, attributes.channels);
        QCOMPARE(both.attributes.duration, attributes.duration);
        QCOMPARE(both.attributes.bitrate, attributes.bitrate);
    }
    // Growing the header by pages and shrinking it again: the audio is untouched, the independent
    // readers see what was written.
    for (const QString &title : {QString(150000, QLatin1Char('w')), QStringLiteral("Short")}) {
        {
            // The inner block closes the file before the external programs open it.
            FileStream stream(path);
            stream.open_E(QIODevice::ReadWrite);
            testIo().writeTags_E(&stream, titleTag(title, &owner), {}, nullptr);
        }
        const QJsonObject after = TestSupport::Oracle::mutagen(path);
        const QJsonObject fields =
            after.value(QStringLiteral("file")).toObject().value(QStringLiteral("tags")).toObject();
        // Writing replaces the whole comment: the fixture's other fields are gone and only the
        // title remains.
        QCOMPARE(fields.keys(), QStringList{"TITLE"});
        QCOMPARE(fields.value(QStringLiteral("TITLE")).toArray(), QJsonArray{title});
        QCOMPARE(TestSupport::Oracle::audioMd5(path), md5);
        checkWithOracles(path);
    }
    {
        FileStream stream(path);
        stream.open_E(QIODevice::ReadWrite);
        testIo().deleteTags_E(&stream, {}, nullptr);
    }
    const QJsonObject deleted = TestSupport::Oracle::mutagen(path);
    // The comment packet is still there after a deletion, but an independent reader finds no field
    // in it.
    QVERIFY(deleted.value(QStringLiteral("file")).toObject().value(QStringLiteral("tags")).toObject().isEmpty());
    QCOMPARE(TestSupport::Oracle::audioMd5(path), md5);
}

void TestOggStreamIo::realMultiplexedFile()
{
    // A Vorbis and an Opus stream multiplexed by ffmpeg, their pages interleaved.
    const QString path = _dir.filePath(QStringLiteral("muxed.ogg"));
    bool ok = false;
    // Both inputs are copied without new encoding; -map 0 before -map 1 makes the Vorbis stream
    // the first.
    TestSupport::runTool(QStringLiteral("ffmpeg"),
                         {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"),
                          TestSupport::Fixtures::path(QStringLiteral("ogg/vorbis.ogg")), QStringLiteral("-i"),
                          TestSupport::Fixtures::path(QStringLiteral("opus/plain.opus")), QStringLiteral("-map"),
                          QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-c"),
                          QStringLiteral("copy"), path},
                         &ok);
    QVERIFY(ok);
    // Hashes the decoded audio of one stream, chosen by its index among the audio streams, so
    // changed tags or page numbers do not alter the result. A failed run gives an empty array.
    const auto streamMd5 = [&path](int index) {
        bool ran = false;
        const QByteArray md5 = TestSupport::runTool(
            QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                       QStringLiteral("-map"), QStringLiteral("0:a:%1").arg(index),
                                       QStringLiteral("-f"), QStringLiteral("md5"), QStringLiteral("-")},
            &ran);
        return ran ? md5 : QByteArray();
    };
    const QByteArray vorbisMd5 = streamMd5(0);
    const QByteArray opusMd5 = streamMd5(1);
    // Two failed runs would compare as equal later, so empty results are ruled out here.
    QVERIFY(!vorbisMd5.isEmpty() && !opusMd5.isEmpty());

    // The first stream of a known codec is the Vorbis one; its header grows by pages. An Ogg
    // reader-writer that knows only Opus passes over the Vorbis stream to the Opus one.
    const QString longTitle(150000, QLatin1Char('v'));
    // This object has no Vorbis codec, so the Vorbis stream counts as unknown to it.
    const OggStreamIo opusOnly({&opusCodec()});
    QObject owner;
    {
        FileStream stream(path);
        stream.open_E(QIODevice::ReadWrite);
        testIo().writeTags_E(&stream, titleTag(longTitle, &owner), {}, nullptr);
        // The stream goes back to the start before each call, since the search for a codec's first
        // page begins at the current position.
        stream.seek_E(0);
        // Runs on the file that the Vorbis write has already changed, so the Opus pages must have
        // come through that write intact to be found.
        opusOnly.writeTags_E(&stream, titleTag(QStringLiteral("Opus title"), &owner), {}, nullptr);
        stream.seek_E(0);
        QCOMPARE(opusOnly.readTags_E(&stream, {}, nullptr, &owner).first()->tagStrings(TagItemType::Title),
                 QStringList{"Opus title"});
    }
    const QJsonArray streams = TestSupport::Oracle::ffprobe(path).value(QStringLiteral("streams")).toArray();
    QCOMPARE(streams.size(), 2);
    // ffprobe lists the streams in the order of the file, Vorbis at 0 and Opus at 1. Each must
    // show its own title, so neither write has touched the other's comment.
    QCOMPARE(ffprobeField(streams.at(0).toObject().value(QStringLiteral("tags")).toObject(), QStringLiteral("title")),
             longTitle);
    QCOMPARE(ffprobeField(streams.at(1).toObject().value(QStringLiteral("tags")).toObject(), QStringLiteral("title")),
             QStringLiteral("Opus title"));
    QCOMPARE(streamMd5(0), vorbisMd5);
    QCOMPARE(streamMd5(1), opusMd5);
    checkWithOracles(path);
}

} // namespace OggStreamIoTests

// The class declares Q_OBJECT in this .cpp, so its .moc is included behind it.
QUAVERO_TEST_GUILESS_MAIN(OggStreamIoTests::TestOggStreamIo)
#include "tst_oggstreamio.moc"
