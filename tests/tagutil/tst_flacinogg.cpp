// FLAC carried in Ogg through FlacStreamIo's Ogg codec interface: the mapping header, the header
// page rule, tags and stream information from the header packets, and a file made by flac --ogg
// rewritten through the Ogg reader-writer and checked with flac, ffprobe and mutagen.
#include "support/TestMain.h"

#include "coreutil/FileStream.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "guiutil/CodedImage.h"
#include "support/Fixtures.h"
#include "support/FlacTestBytes.h"
#include "support/Oracle.h"
#include "support/TagItemValues.h"
#include "support/ThrownException.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/TagInfo.h"
#include "tagutil/streamio/FlacMetadataBlock.h"
#include "tagutil/streamio/FlacStreamIo.h"
#include "tagutil/streamio/OggPage.h"
#include "tagutil/streamio/OggStreamIo.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace FlacInOggTests {

using namespace TestSupport;

namespace {

// Typed as the Ogg codec interface, so calls through it can use only what that interface declares.
// The static helpers, such as openOggFlacMetadataStream_E, are called on FlacStreamIo by name
// instead.
IOggAudioStreamIo *codec()
{
    return FlacStreamIo::instance();
}

// Nine bytes: 0x7f, "FLAC", the major and minor version, and the number of further header packets
// as a big-endian 16-bit value, so a count of 3 ends in 00 03.
QByteArray mappingBytes(int major = 1, int count = 1)
{
    // The literal is split because the F of FLAC is a hex digit and would otherwise be taken into
    // the \x escape.
    return QByteArray("\x7f" "FLAC", 5) + char(major) + char(0) + char(count >> 8) + char(count);
}

// Packet 0 and one packet per further block, as the Ogg FLAC mapping lays them out.
QList<QByteArray> packets(const QList<QPair<int, QByteArray>> &blocks, int major = 1)
{
    // STREAMINFO shares packet 0 with the mapping header and the "fLaC" marker, so the count is
    // the number of blocks passed in, not of all blocks. STREAMINFO carries the last-block flag
    // itself when nothing follows it.
    QList<QByteArray> result{mappingBytes(major, blocks.size()) + "fLaC"
                             + flacBlock(0, blocks.isEmpty(), flacStreamInfoBody(44100, 2, 16, 441000))};
    // The last-block flag goes on the final block alone: with two blocks, i = 0 leaves it clear
    // and i = 1 sets it.
    for (int i = 0; i < blocks.size(); ++i)
        result.append(flacBlock(blocks.at(i).first, i + 1 == blocks.size(), blocks.at(i).second));
    return result;
}

QByteArray jpegBytes()
{
    // A new QImage has undefined pixels, so it is filled before it is encoded.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor(200, 10, 10));
    return CodedImage(image, QStringLiteral("JPEG"), -1).data();
}

// The cover matters as much as the title: it forces a picture block into the written file, which
// makes the metadata grow and gives the callers a second packet to count.
std::unique_ptr<AudioTag> titleAndCover(const QString &title)
{
    auto tag = std::make_unique<AudioTag>();
    tag->appendTagItem(tagItem(TagItemType::Title, title));
    tag->appendTagItem(new ArtworkTagItem(CodedImage(jpegBytes()), ArtworkTagType(3), QString(), nullptr));
    return tag;
}

// The pages of an Ogg file from its start through the last header page of its first stream, as
// the Ogg layer collects them with the codec's header page rule.
struct HeaderPages
{
    // Passed to decodePageHeader_E as the owner of the pages, so it has to live as long as the
    // list below is used. Being a QObject it also keeps the struct from being copied, hence the
    // reference parameter of readHeaderPages.
    QObject owner;
    QList<OggPage *> pages;
    quint32 serialNumber = 0;
    // Stream position just behind the last page kept; the file size minus this is the audio size
    // handed to the codec.
    qint64 audioStart = 0;
};

// Expects the stream at the start of a page and an empty header. Afterwards the device may stand
// behind the first audio page, since a page has to be read before the rule can judge it;
// audioStart is the position to use.
void readHeaderPages(IoStream *stream, HeaderPages &header)
{
    int completed = 0;
    while (stream->device()->pos() < stream->device()->size()) {
        OggPage *page = OggPage::decodePageHeader_E(stream, &header.owner);
        page->readPageData_E(stream);
        // The first page decides which logical stream is followed.
        if (header.pages.isEmpty())
            header.serialNumber = page->serialNumber();
        // Pages with another serial number are collected without asking the rule and without
        // counting their packets; only the followed stream can end the loop.
        if (page->serialNumber() == header.serialNumber) {
            if (!codec()->isOggHeaderPage(completed, page))
                break;
            // Added after the rule was asked, so the rule is given the packets completed before
            // this page and not those ending on it.
            completed += page->finishPacketCount();
        }
        header.pages.append(page);
        // Moved only for a page that was kept. When the loop breaks, this still names the end of
        // the page before the rejected one.
        header.audioStart = stream->device()->pos();
    }
}

// The attributes, or the id of what was thrown, as text.
QString attributesOrThrown(const std::function<AudioAttributes()> &read)
{
    // Putting a result and an exception into the same kind of text lets one QCOMPARE check that
    // two ways of reading either agree in these fields or fail with the same id. A valid result
    // starts with "1 ", which the caller relies on.
    try {
        const AudioAttributes a = read();
        return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
            .arg(a.valid)
            .arg(a.channels)
            .arg(a.bitrate)
            .arg(a.sampleRate)
            .arg(a.bitsPerSample)
            .arg(a.duration)
            .arg(a.streamSize)
            .arg(a.audioSize)
            .arg(int(a.containerType))
            + QStringLiteral(" %1 %2").arg(int(a.codec)).arg(a.codecName);
    } catch (const Exception &e) {
        // The id is printed in base 16, the way the _msg constants in these tests are written.
        return QStringLiteral("thrown %1").arg(e.id(), 0, 16);
    }
}

// The same bytes in packets that end after each of the given lengths (the rest in one last).
QList<QByteArray> divided(const QByteArray &joined, const QList<int> &lengths)
{
    // Ten bytes with lengths 3 and 4 give packets of 3, 4 and 3 bytes; no lengths give one packet
    // with everything. Lengths past the end give short and then empty packets: 11 bytes with 21,
    // 30 and 2 become 11, 0 and 0.
    QList<QByteArray> result;
    int at = 0;
    for (int length : lengths) {
        result.append(joined.mid(at, length));
        at += length;
    }
    if (at < joined.size())
        result.append(joined.mid(at));
    return result;
}

} // namespace

class TestFlacInOgg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void identifier();
    void mappingHeader_data();
    void mappingHeader();
    void headerPageRule_data();
    void headerPageRule();
    void packetCount_data();
    void packetCount();
    void tagsAndAttributesOfFlacOgg();
    void attributesWhereverPacketsDivide_data();
    void attributesWhereverPacketsDivide();
    void throughTheOggStreamIo();

private:
    // Holds the copies that are rewritten, so the fixtures themselves stay as they are; the
    // directory is removed with the test object.
    QTemporaryDir _dir;
};

void TestFlacInOgg::initTestCase()
{
    // Qt Test runs no test function when a check in initTestCase fails, so the others need not
    // check the directory again.
    QVERIFY(_dir.isValid());
    QVERIFY2(!Fixtures::dir().isEmpty(), qPrintable(Fixtures::lastError()));
}

void TestFlacInOgg::identifier()
{
    // The sixth byte is the major version, as in mappingBytes, so matching the identifier also
    // settles the version.
    QCOMPARE(codec()->oggStreamIdentifier(), QByteArray::fromHex("7f464c414301"));
    QCOMPARE(codec()->supportedOggTags(), FlacStreamIo::instance()->supportedTags());
    // A stream of mapping version 2 does not begin with the identifier.
    QVERIFY(!packets({}, 2).first().startsWith(codec()->oggStreamIdentifier()));
}

void TestFlacInOgg::mappingHeader_data()
{
    // Each row breaks one thing in the mapping header and names the message that must come of it.
    QTest::addColumn<QList<QByteArray>>("headerPackets");
    QTest::addColumn<quint32>("id");
    QTest::newRow("nothing") << QList<QByteArray>() << quint32(0x4c257c9d_msg);
    // One byte short of the nine the mapping header needs; it is refused like no packets at all.
    QTest::newRow("eight bytes") << QList<QByteArray>{mappingBytes().left(8)} << quint32(0x4c257c9d_msg);
    QList<QByteArray> wrongFirst = packets({});
    // The rest of the packet stays well formed, so nothing but the first byte can cause the
    // refusal.
    wrongFirst[0][0] = 0x7e;
    QTest::newRow("first byte") << wrongFirst << quint32(0x105f9ca5_msg);
    QList<QByteArray> wrongName = packets({});
    // Index 4 is the C of FLAC: the name is compared with regard to case.
    wrongName[0][4] = 'c';
    QTest::newRow("name") << wrongName << quint32(0x7e3b3d45_msg);
    QTest::newRow("version 2") << packets({{4, flacCommentBody("", {"TITLE=t"})}}, 2) << quint32(0x9b281530_msg);
}

void TestFlacInOgg::mappingHeader()
{
    // The same bad packets go to the metadata stream, the tag reader, the attribute reader and the
    // tag writer, and all four have to refuse them with the same id.
    QFETCH(QList<QByteArray>, headerPackets);
    QFETCH(quint32, id);
    QObject owner;
    QUAVERO_COMPARE_THROWN(FlacStreamIo::openOggFlacMetadataStream_E(headerPackets, &owner), id);
    // Left empty, so the refusal has to come from the packets passed beside it.
    MemoryStream file;
    QUAVERO_COMPARE_THROWN(codec()->readOggTags_E(&file, headerPackets, {}, nullptr, &owner), id);
    QUAVERO_COMPARE_THROWN(codec()->readOggAudioAttributes_E(headerPackets, 1000, 500), id);
    // The writer changes the packet list it is given. It works on a copy here, and the comparison
    // below shows that a refused write leaves the list untouched.
    QList<QByteArray> written = headerPackets;
    const auto tag = titleAndCover(QStringLiteral("t"));
    QUAVERO_COMPARE_THROWN(codec()->writeOggTags_E(&file, written, tag.get(), {}, nullptr), id);
    QCOMPARE(written, headerPackets);

    // The mapping header may end anywhere in the packets: the joined bytes count.
    if (id == 0x9b281530_msg) {
        // Only the version byte is wrong in this row, so setting it to 1 gives a usable header.
        // The split after three bytes falls inside the name.
        QByteArray joined = headerPackets.join();
        joined[5] = 1;
        MemoryStream *stream = FlacStreamIo::openOggFlacMetadataStream_E({joined.left(3), joined.mid(3)}, &owner);
        QCOMPARE(stream->parent(), &owner);
        QCOMPARE(stream->device()->pos(), qint64(0));
        // The stream starts behind the nine mapping bytes, at the "fLaC" marker, so the code for
        // native files can read it from position 0.
        QCOMPARE(stream->data_E(), joined.mid(9));
    }
}

void TestFlacInOgg::headerPageRule_data()
{
    // What decides is the first byte of a packet that starts on the page: a frame starts with the
    // sync byte 0xFF. On a page that continues a packet, that byte is just the middle of a block.
    QTest::addColumn<bool>("continued");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("header");
    // The length is given because the zero bytes would otherwise end the literal. 0x84 is the
    // last-block flag with block type 4.
    QTest::newRow("metadata block") << false << QByteArray("\x84\0\0\x10", 4) << true;
    QTest::newRow("no data") << false << QByteArray() << true;
    QTest::newRow("frame") << false << QByteArray("\xff\xf8\x69\x08", 4) << false;
    QTest::newRow("continued block starting 0xFF") << true << QByteArray("\xff\xf8\x69\x08", 4) << true;
}

void TestFlacInOgg::headerPageRule()
{
    QFETCH(bool, continued);
    QFETCH(QByteArray, data);
    QFETCH(bool, header);
    OggPage page;
    page.setContainsContinuedPacket(continued);
    page.setData(data);
    // The count of completed packets does not matter.
    for (int completed : {0, 2, 10})
        QCOMPARE(codec()->isOggHeaderPage(completed, &page), header);
}

void TestFlacInOgg::packetCount_data()
{
    QTest::addColumn<int>("preferred");
    QTest::addColumn<int>("expectedPackets");
    // Four packets are STREAMINFO, comment, picture and padding; a preferred size of 0 drops the
    // last.
    QTest::newRow("with padding") << 2048 << 4;
    QTest::newRow("without padding") << 0 << 3;
}

void TestFlacInOgg::packetCount()
{
    // STREAMINFO and a comment; a cover adds a picture and, unless the preferred size is 0, a
    // padding block; the count in packet 0 names the packets after it.
    QFETCH(int, preferred);
    QFETCH(int, expectedPackets);
    // The comment is the last block here and packet 0 counts one packet after it. Both have to
    // change when a picture follows.
    const QList<QByteArray> before = packets({{4, flacCommentBody("vendor", {"TITLE=old"})}});
    QList<QByteArray> after = before;
    AudioTaggingOptions options;
    // The picture makes the metadata larger than before, which is the case where the preferred
    // size is used.
    options.flac.preferredPaddingSize = preferred;
    MemoryStream file;
    file.setName(_dir.filePath(QStringLiteral("count.oga")));
    const auto tag = titleAndCover(QStringLiteral("new"));
    codec()->writeOggTags_E(&file, after, tag.get(), {AudioTagType::VorbisComment}, &options);
    QCOMPARE(after.size(), expectedPackets);
    // Marker, name and version stay; the two bytes behind them are the count, which is rewritten.
    QCOMPARE(after.first().left(7), before.first().left(7));
    QCOMPARE(int(quint8(after.first().at(7))) * 256 + quint8(after.first().at(8)), expectedPackets - 1);
    QCOMPARE(after.first().mid(9), before.first().mid(9)); // "fLaC" and STREAMINFO
    // Compared without a mask: the flag that made this byte 0x84 before the write has to be gone
    // now that a picture follows.
    QCOMPARE(quint8(after.at(1).at(0)), quint8(4));
    // Masked because without padding the picture is the last block and carries the flag.
    QCOMPARE(quint8(after.at(2).at(0)) & 0x7f, 6);
    QCOMPARE((quint8(after.last().at(0)) & 0x80) != 0, true);

    // Read back: the tag knows its size but no offsets, which would be those of the packets.
    QObject parent;
    const QList<AudioTag *> tags = codec()->readOggTags_E(&file, after, {}, nullptr, &parent);
    QCOMPARE(tags.size(), 1);
    QCOMPARE(tags.first()->tagString(TagItemType::Title, 0), QStringLiteral("new"));
    QCOMPARE(tags.first()->tagItems(TagItemType::Artwork).size(), 1);
    const TagInfo *info = tags.first()->info();
    QCOMPARE(info->properties().keys(), (QList<int>{0, 1, 3, 6}));
    // The size counts both packets with their block headers, but not the padding.
    QCOMPARE(info->size(), after.at(1).size() + after.at(2).size());

    // Deleting leaves STREAMINFO and the padding; other tag types leave the packets alone.
    QList<QByteArray> deleted = after;
    codec()->deleteOggTags_E(&file, deleted, {AudioTagType::Id3v2}, nullptr);
    QCOMPARE(deleted, after);
    // An empty list of types stands for all of them, unlike the list above that names only ID3v2.
    codec()->deleteOggTags_E(&file, deleted, {}, &options);
    QCOMPARE(deleted.size(), 2); // the freed space stays as padding
    // 0x81 is the last-block flag with type 1, padding. This holds in the row written without
    // padding too, where the space comes from the comment and picture alone.
    QCOMPARE(quint8(deleted.last().at(0)), quint8(0x81));
    QCOMPARE(int(quint8(deleted.first().at(8))), deleted.size() - 1);
    QVERIFY(codec()->readOggTags_E(&file, deleted, {}, nullptr, &parent).isEmpty());
}

void TestFlacInOgg::tagsAndAttributesOfFlacOgg()
{
    // Read where it lies and opened read-only, so no copy is needed.
    const QString path = Fixtures::path(QStringLiteral("flac/ogg-flac.oga"));
    FileStream stream(path);
    stream.open_E(QIODevice::ReadOnly);
    HeaderPages header;
    readHeaderPages(&stream, header);
    QVERIFY(!header.pages.isEmpty());
    QVERIFY(header.pages.first()->data().startsWith(codec()->oggStreamIdentifier()));
    // A packet can run over several pages, so the page data has to be joined before the blocks can
    // be looked at.
    const QList<QByteArray> headerPackets = OggStreamIo::joinOggPackets(header.pages);
    QCOMPARE(int(quint8(headerPackets.first().at(8))), headerPackets.size() - 1);

    QObject parent;
    const QList<AudioTag *> tags = codec()->readOggTags_E(&stream, headerPackets, {}, nullptr, &parent);
    QCOMPARE(tags.size(), 1);
    QCOMPARE(tags.first()->tagString(TagItemType::Title, 0), QStringLiteral("Fixture Title"));
    QCOMPARE(tags.first()->tagString(TagItemType::Artist, 0), QStringLiteral("Fixture Artist"));
    QVERIFY(!tags.first()->info()->contains(TagInfo::OffsetKey));

    const qint64 size = stream.device()->size();
    // The header packets say nothing about the size of the file, so both sizes are passed in: the
    // whole file, and what lies behind the last header page.
    const AudioAttributes attributes = codec()->readOggAudioAttributes_E(headerPackets, size, size - header.audioStart);
    QVERIFY(attributes.valid);
    QCOMPARE(attributes.containerType, AudioContainerType::Ogg);
    QCOMPARE(attributes.codec, AudioCodecType::Flac);
    QCOMPARE(attributes.streamSize, size);
    QCOMPARE(attributes.audioSize, size - header.audioStart);
    const QJsonObject probe = Oracle::ffprobe(path);
    QVERIFY2(!probe.isEmpty(), qPrintable(Oracle::lastError()));
    const QJsonObject audio = probe.value("streams").toArray().first().toObject();
    // ffprobe gives the sample rate as a JSON string but the channels as a number, hence the
    // different conversions.
    QCOMPARE(attributes.sampleRate, audio.value("sample_rate").toString().toInt());
    QCOMPARE(attributes.channels, audio.value("channels").toInt());
    QCOMPARE(attributes.bitsPerSample, 16);
    QCOMPARE(attributes.duration, 1000);
    QVERIFY(attributes.bitrate > 0);
}

void TestFlacInOgg::attributesWhereverPacketsDivide_data()
{
    QTest::addColumn<QByteArray>("joined");
    // Whether the row can be read at all; refused rows still have to fail with the same id in
    // every division.
    QTest::addColumn<bool>("valid");
    // The count of 3 does not fit every row: "STREAMINFO alone" has no further packet and is still
    // valid, because the blocks end at the last-block flag and not at the count.
    const QByteArray mapping = mappingBytes(1, 3) + "fLaC";
    const QByteArray info = flacBlock(0, false, flacStreamInfoBody(48000, 6, 24, 96000));
    const QByteArray comment = flacBlock(4, false, flacCommentBody("", {"TITLE=t"}));
    const QByteArray picture = flacBlock(6, true, QByteArray(300, 'p'));
    QTest::newRow("blocks") << mapping + info + comment + picture << true;
    QTest::newRow("STREAMINFO alone") << mapping + flacBlock(0, true, flacStreamInfoBody()) << true;
    // The block is 44 bytes with its header and is cut to 20. A last block that runs out of bytes
    // is accepted, but STREAMINFO is not, as the next row shows.
    QTest::newRow("last block longer than the bytes") << mapping + info + flacBlock(1, true, QByteArray(40, 0)).left(20)
                                                      << true;
    QTest::newRow("STREAMINFO longer than the bytes") << mapping + flacBlock(0, true, flacStreamInfoBody()).left(16)
                                                      << false;
    QTest::newRow("STREAMINFO too short") << mapping + flacBlock(0, true, QByteArray(5, 1)) << false;
    // The comment is not flagged as last, so another block header is expected where the bytes end.
    QTest::newRow("no last block") << mapping + info + comment << false;
    // Two of the four bytes of a block header.
    QTest::newRow("header cut") << mapping + info + comment + picture.left(2) << false;
    QTest::newRow("comment first") << mapping + flacBlock(4, false, flacCommentBody("", {}))
                                          + flacBlock(0, true, flacStreamInfoBody())
                                   << false;
    QTest::newRow("no marker") << mappingBytes(1, 1) + "fLaX" + flacBlock(0, true, flacStreamInfoBody()) << false;
    QTest::newRow("marker cut") << mappingBytes(1, 0) + "fL" << false;
    QTest::newRow("nothing after the mapping") << mappingBytes(1, 0) << false;
}

void TestFlacInOgg::attributesWhereverPacketsDivide()
{
    // The attributes walk the blocks where the packets hold them; the joined stream that the tags
    // are read from must find the same, or refuse the same, however the packets divide the bytes.
    QFETCH(QByteArray, joined);
    QFETCH(bool, valid);
    // The expected outcome comes from the path the tags take: all bytes as one packet, opened as a
    // stream. The marker has to be checked first, as that moves the stream on to the first block.
    const auto reference = [&joined] {
        QObject owner;
        MemoryStream *metadata = FlacStreamIo::openOggFlacMetadataStream_E({joined}, &owner);
        FlacMetadataBlock::checkFlacHeader_E(metadata);
        const FlacMetadataBlockList blocks =
            FlacMetadataBlock::readFlacMetadataBlocks_E(metadata, FlacMetadataBlock::PaddingBodies::StreamInfoOnly);
        AudioAttributes attributes = FlacStreamIo::readFlacStreamInfo_E(blocks, 5000, 4000);
        // The text compared includes the container type, so it is set here to match what the Ogg
        // reader reports.
        attributes.containerType = AudioContainerType::Ogg;
        return attributes;
    };
    const QString expected = attributesOrThrown(reference);
    // Without this a row meant to be readable would pass when both ways fail alike.
    QCOMPARE(expected.startsWith(QLatin1String("1 ")), valid);
    // The mapping ends at byte 9, the marker at 13, the STREAMINFO header at 17 and its body at
    // 51. So 3 cuts the name, 9 falls between mapping and marker, 10 and 14 cut the marker and the
    // block header, 13, 23 and 24 follow the marker and cut the body, and 21, 51 and 53 cut the
    // body, end it and cut the next header.
    QList<QList<int>> divisions{{}, {3}, {9}, {10, 4}, {13, 10, 1}, {21, 30, 2}};
    // The last division puts each byte in a packet of its own, so whatever spans more than one
    // byte is cut everywhere.
    divisions.append(QList<int>());
    for (int i = 0; i < joined.size(); ++i)
        divisions.last().append(1);
    for (const QList<int> &lengths : qAsConst(divisions)) {
        const QList<QByteArray> packets = divided(joined, lengths);
        // The sizes have to be those given to the reference, since they are part of the text.
        QCOMPARE(attributesOrThrown([&] { return codec()->readOggAudioAttributes_E(packets, 5000, 4000); }), expected);
    }
}

void TestFlacInOgg::throughTheOggStreamIo()
{
    // flac's own Ogg file through the Ogg reader-writer, which picks this codec: read, grown by
    // header pages, shrunk again and deleted. flac still decodes it with the same audio, and
    // mutagen and ffprobe read the values we wrote.
    const QString path = Fixtures::copy(QStringLiteral("flac/ogg-flac.oga"), _dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    const QString audio = Oracle::audioMd5(path);
    QVERIFY2(!audio.isEmpty(), qPrintable(Oracle::lastError()));
    OggStreamIo *ogg = OggStreamIo::instance();
    {
        // The stream gets its own scope so that it is gone before the file is opened again for
        // writing and given to the other programs.
        FileStream stream(path);
        stream.open_E(QIODevice::ReadOnly);
        QObject parent;
        const QList<AudioTag *> tags = ogg->readTags_E(&stream, {}, nullptr, &parent);
        QCOMPARE(tags.size(), 1);
        QCOMPARE(tags.first()->tagString(TagItemType::Title, 0), QStringLiteral("Fixture Title"));
        // Reading the tags moved the stream; the attributes are read from the first page again.
        stream.seek_E(0);
        const AudioAttributes attributes = ogg->readAudioAttributes_E(&stream, nullptr);
        QCOMPARE(attributes.codec, AudioCodecType::Flac);
        QCOMPARE(attributes.containerType, AudioContainerType::Ogg);
        QCOMPARE(attributes.duration, 1000);
        QCOMPARE(attributes.streamSize, QFileInfo(path).size());
        QVERIFY(attributes.bitrate > 0);
    }
    // The first title has 70007 characters, more than the 65025 bytes one Ogg page can hold, so
    // the comment has to run over several pages. The second makes those pages superfluous again.
    for (const QString &title : {QStringLiteral("Longer ") + QString(70000, QLatin1Char('x')), QStringLiteral("Short")}) {
        {
            FileStream stream(path);
            stream.open_E(QIODevice::ReadWrite);
            // The temporary tag lives until the call returns, so the raw pointer stays valid for
            // the write.
            ogg->writeTags_E(&stream, titleAndCover(title).get(), {AudioTagType::VorbisComment}, nullptr);
        }
        QVERIFY(Oracle::run(QStringLiteral("flac"), {QStringLiteral("-t"), QStringLiteral("-s"), path}).ok());
        QCOMPARE(Oracle::audioMd5(path), audio);
        const QJsonObject seen = Oracle::mutagen(path);
        QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
        QCOMPARE(seen.value("file").toObject().value("type").toString(), QStringLiteral("OggFLAC"));
        QCOMPARE(seen.value("file").toObject().value("tags").toObject().value("TITLE").toArray(), QJsonArray{title});
        const QJsonObject probe = Oracle::ffprobe(path);
        // For Ogg files ffprobe lists the comment under the stream and not under the format.
        const QJsonObject streamTags = probe.value("streams").toArray().first().toObject().value("tags").toObject();
        QCOMPARE(streamTags.value("TITLE").toString(), title);

        FileStream stream(path);
        stream.open_E(QIODevice::ReadOnly);
        QObject parent;
        const QList<AudioTag *> tags = ogg->readTags_E(&stream, {}, nullptr, &parent);
        QCOMPARE(tags.size(), 1);
        QCOMPARE(tags.first()->tagString(TagItemType::Title, 0), title);
        // Still one after the second round: the write replaces the earlier cover and does not add
        // to it.
        QCOMPARE(tags.first()->tagItems(TagItemType::Artwork).size(), 1);
    }
    {
        FileStream stream(path);
        stream.open_E(QIODevice::ReadWrite);
        // The empty list deletes whatever tag is there, which the last check of this test
        // confirms.
        ogg->deleteTags_E(&stream, {}, nullptr);
    }
    QVERIFY(Oracle::run(QStringLiteral("flac"), {QStringLiteral("-t"), QStringLiteral("-s"), path}).ok());
    QCOMPARE(Oracle::audioMd5(path), audio);
    FileStream stream(path);
    stream.open_E(QIODevice::ReadOnly);
    QObject parent;
    QVERIFY(ogg->readTags_E(&stream, {}, nullptr, &parent).isEmpty());
}

} // namespace FlacInOggTests

QUAVERO_TEST_GUILESS_MAIN(FlacInOggTests::TestFlacInOgg)
#include "tst_flacinogg.moc"
