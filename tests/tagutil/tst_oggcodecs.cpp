// The Ogg codecs Vorbis, Opus and Speex on their header packets: the comment read from and written
// into its packet (vendor kept, requested types, cover forms, the padding rule), the audio
// properties of the identification packets, and Speex as a plain stream outside Ogg.
#include "support/TestMain.h"

#include "support/Fixtures.h"
#include "support/TestFiles.h"
#include "support/TestMetaTypes.h"
#include "support/ThrownException.h"

#include "coreutil/FileStream.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/TagInfo.h"
#include "tagutil/streamio/OggPage.h"
#include "tagutil/streamio/OggStreamIo.h"
#include "tagutil/streamio/OpusStreamIo.h"
#include "tagutil/streamio/SpeexStreamIo.h"
#include "tagutil/streamio/StreamIoRegistry.h"
#include "tagutil/streamio/VorbisStreamIo.h"
#include "tagutil/tagio/VorbisCommentTagIo.h"

#include <QtEndian>

#include <memory>

namespace OggCodecsTests {

using TestSupport::Fixtures;

namespace {

// The length is passed explicitly because most small numbers contain zero bytes, which a plain C
// string would end at. For example, 300 becomes 2c 01 00 00.
QByteArray u32(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// A Vorbis comment block: vendor, count and "NAME=value" comments, without framing byte.
QByteArray commentBlock(const QByteArray &vendor, const QList<QByteArray> &comments)
{
    // Every length is counted in bytes, so a caller with non-ASCII text must encode it first. With
    // vendor "v" and no comments the block is 4 + 1 + 4 = 9 bytes.
    QByteArray block = u32(quint32(vendor.size())) + vendor + u32(quint32(comments.size()));
    for (const QByteArray &comment : comments)
        block += u32(quint32(comment.size())) + comment;
    return block;
}

// A block taken apart again: what lies behind the comments is the rest.
struct Block
{
    // The vendor string without its length field. A write or a delete has to carry it over
    // unchanged.
    QByteArray vendor;
    // Raw "NAME=value" bytes in stored order, not decoded, so tests can compare the exact bytes
    // written.
    QList<QByteArray> comments;
    // Depending on the codec and the source this holds the framing byte, padding, foreign data or,
    // for a plain Speex stream, the audio itself. The parser does not tell them apart; the tests
    // do.
    QByteArray rest;
};

// Reads a block independently of the codecs under test, so an error shared by their reader and
// writer still shows. A complete block must start at the offset: number() reads four bytes from
// whatever take() hands it.
Block parseBlock(const QByteArray &bytes, int offset)
{
    Block block;
    int position = offset;
    // Both lambdas share the position by reference, so the order of calls is the order of the
    // fields. In take(number()) the length is read first: for a 6-byte vendor the position moves
    // by 4 and then by 6.
    auto take = [&](int count) {
        const QByteArray part = bytes.mid(position, count);
        position += count;
        return part;
    };
    auto number = [&] { return int(qFromLittleEndian<quint32>(take(4).constData())); };
    block.vendor = take(number());
    const int count = number();
    for (int i = 0; i < count; ++i)
        block.comments.append(take(number()));
    block.rest = bytes.mid(position);
    return block;
}

// The first complete header packets of the file's first logical stream.
QList<QByteArray> headerPackets(const QString &path, int count)
{
    FileStream stream(path);
    stream.open_E(QIODevice::ReadOnly);
    // The owner is handed to every page and lives until the packets have been joined. The list
    // itself holds only raw pointers and deletes nothing.
    QObject owner;
    QList<OggPage *> pages;
    int complete = 0;
    while (complete < count) {
        OggPage *page = OggPage::decodePageHeader_E(&stream, &owner);
        // The data must be read before the next round, since the next page header follows directly
        // behind it in the stream.
        page->readPageData_E(&stream);
        pages.append(page);
        // A page can finish several packets or none, so the total may pass the wanted count. If
        // the first page finishes one packet and the second finishes two, a request for 2 ends
        // with 3, and mid() below cuts the list back to 2.
        complete += page->finishPacketCount();
    }
    return OggStreamIo::joinOggPackets(pages).mid(0, count);
}

QList<QByteArray> fixturePackets(const QString &name, int count)
{
    return headerPackets(Fixtures::path(name), count);
}

// The caller keeps ownership and passes tag.get() to the codec, so the pointer must stay in scope
// during the write. The title is the only item, so a written comment block should hold exactly one
// comment.
std::unique_ptr<AudioTag> titleTag(const QString &title)
{
    auto tag = std::make_unique<AudioTag>();
    tag->setTagValue(TagItemType::Title, title, 0);
    return tag;
}

// Builds a 30-byte packet: 7 + 4 + 1 + 4 + 3 * 4 + 2. The nominal bitrate is fixed at 128000
// between the maximum and the minimum, so only those two vary between rows.
QByteArray vorbisIdentification(quint32 version, int channels, quint32 rate, qint32 maximum, qint32 minimum)
{
    // The char() cast appends the channel count as one raw byte, not as a digit. The signed
    // bitrates are cast to unsigned, which keeps their bit pattern.
    return QByteArray("\x01vorbis", 7) + u32(version) + char(channels) + u32(rate) + u32(quint32(maximum))
        + u32(128000) + u32(quint32(minimum)) + QByteArray("\xb8\x01", 2);
}

// Builds a 19-byte packet: 8 + 1 + 1 + 2 + 4 + 3. The rate is the input sample rate, which Opus
// stores for information only.
QByteArray opusHead(int version, int channels, quint32 rate)
{
    return QByteArray("OpusHead") + char(version) + char(channels) + QByteArray("\x38\x01", 2) + u32(rate)
        + QByteArray(3, '\0');
}

// The identifier must be 8 bytes long. Together with the 20-byte version text and 13 fields of 4
// bytes that makes 8 + 20 + 52 = 80 bytes, the same size the second field states. The identifier
// is a parameter so that a test can pass a wrong one.
QByteArray speexHeader(const QByteArray &identifier, quint32 rate, quint32 channels, qint32 bitrate, quint32 vbr)
{
    QByteArray header = identifier + QByteArray("speex-1.2").leftJustified(20, '\0');
    // The order is the order in the packet. A bitrate of -1 is stored as ff ff ff ff and has to be
    // read back as a signed number.
    const QList<quint32> fields{1, 80, rate, 1, 4, channels, quint32(bitrate), 320, vbr, 1, 0, 0, 0};
    for (quint32 field : fields)
        header += u32(field);
    return header;
}

QList<AudioTagType> vorbisCommentType()
{
    return {AudioTagType::VorbisComment};
}

// Gives the shared Ogg interface, so one test body can run for all three codecs. Any name other
// than "vorbis" or "opus" yields Speex, here and in the two functions below, so a mistyped row
// name would silently test Speex.
const IOggAudioStreamIo *codec(const QString &name)
{
    if (name == QLatin1String("vorbis"))
        return VorbisStreamIo::instance();
    if (name == QLatin1String("opus"))
        return OpusStreamIo::instance();
    return SpeexStreamIo::instance();
}

// Where the comment begins in each codec's comment packet.
int commentOffset(const QString &name)
{
    // The Vorbis comment packet starts with a type byte and "vorbis", 1 + 6 = 7 bytes, and the
    // Opus one with the 8 bytes "OpusTags". Speex has no prefix, so its comment starts at byte 0.
    if (name == QLatin1String("vorbis"))
        return 7;
    if (name == QLatin1String("opus"))
        return 8;
    return 0;
}

QString codecFixture(const QString &name)
{
    if (name == QLatin1String("vorbis"))
        return QStringLiteral("ogg/vorbis.ogg");
    if (name == QLatin1String("opus"))
        return QStringLiteral("opus/tagged.opus");
    return QStringLiteral("speex/tagged.spx");
}

// Serves as the whole data function of the tests that run unchanged for each codec. The row name
// equals the value, so a failure report names the codec.
void addCodecColumn()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"vorbis", "opus", "speex"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

} // namespace

// Qt Test runs the private slots and calls a slot's _data function first to fill its rows. The
// tests share no members: each one loads or builds its own packets and streams, so any of them can
// run alone. Most call the codecs directly on packet lists, while the speexPlain tests go through
// a whole in-memory stream.
class TestOggCodecs : public QObject
{
    Q_OBJECT

private slots:
    void readFixtureTags_data();
    void readFixtureTags();
    void otherTagTypesAreLeftAlone_data() { addCodecColumn(); }
    void otherTagTypesAreLeftAlone();
    void writeKeepsVendorAndOtherPackets_data() { addCodecColumn(); }
    void writeKeepsVendorAndOtherPackets();
    void deleteLeavesVendorOnly_data() { addCodecColumn(); }
    void deleteLeavesVendorOnly();
    void coverForms_data();
    void coverForms();
    void cutHeaderIsRefused_data() { addCodecColumn(); }
    void cutHeaderIsRefused();
    void headerPages();

    void vorbisAttributes_data();
    void vorbisAttributes();

    void commentPadding_data();
    void commentPadding();
    void opusNegativePaddingLeavesPacket();
    void opusAttributes_data();
    void opusAttributes();

    void speexOggAttributes_data();
    void speexOggAttributes();
    void speexPlainStream();
    void speexPlainKeepsAudio_data();
    void speexPlainKeepsAudio();
    void speexPlainRefusesOtherStreams_data();
    void speexPlainRefusesOtherStreams();
    void speexIsRegistered();

private:
    // A plain Speex stream made of the fixture's header, its comment and the given audio bytes.
    static QByteArray plainSpeex(const QByteArray &commentTail, const QByteArray &audio);
};

void TestOggCodecs::readFixtureTags_data()
{
    QTest::addColumn<QString>("name");
    // The second item differs by codec because the encoders map the same source tags to different
    // fields, or the fixture carries different ones.
    QTest::addColumn<TagItemType>("secondType");
    QTest::addColumn<QString>("secondValue");
    QTest::newRow("vorbis") << "vorbis" << TagItemType::Genre << "Rock";
    QTest::newRow("opus") << "opus" << TagItemType::Artist << "Fixture Artist";
    // speexenc writes the artist as AUTHOR, which the format reads as the lyricist.
    QTest::newRow("speex") << "speex" << TagItemType::Lyricist << "Fixture Artist";
}

void TestOggCodecs::readFixtureTags()
{
    QFETCH(QString, name);
    QFETCH(TagItemType, secondType);
    QFETCH(QString, secondValue);
    const QList<QByteArray> packets = fixturePackets(codecFixture(name), 2);
    MemoryStream file;
    file.setName(QStringLiteral("/music/song"));
    QObject parent;
    // An empty type list stands for all types, so the Vorbis comment is read without being asked
    // for.
    const QList<AudioTag *> tags = codec(name)->readOggTags_E(&file, packets, {}, nullptr, &parent);
    QCOMPARE(tags.size(), 1);
    const AudioTag *tag = tags.first();
    // The tag is a child of the given parent, which deletes it at the end of the test. Nothing
    // here may delete it as well.
    QCOMPARE(tag->parent(), &parent);
    QCOMPARE(tag->tagString(TagItemType::Title, 0), QStringLiteral("Fixture Title"));
    QCOMPARE(tag->tagString(secondType, 0), secondValue);
    // Positions inside a packet mean nothing in the file.
    const TagInfo *info = tag->info();
    QVERIFY(info);
    QCOMPARE(info->tagType(), AudioTagType::VorbisComment);
    QVERIFY(!info->contains(TagInfo::OffsetKey));
    QVERIFY(!info->contains(TagInfo::BodyOffsetKey));
    QVERIFY(info->contains(TagInfo::SizeKey));
    if (name == QLatin1String("opus")) {
        // The cast comes before the check, which is fine because a null pointer stays null through
        // static_cast.
        const auto *cover = static_cast<const ArtworkTagItem *>(tag->tagItem(TagItemType::Artwork, 0));
        QVERIFY(cover);
        QCOMPARE(cover->image().data(), TestSupport::readFile(Fixtures::path(QStringLiteral("source/cover.jpg"))));
    }

    // A packet that holds no well-formed comment gives no tag.
    QList<QByteArray> broken = packets;
    // The prefix is kept, so the packet is still recognised and only the comment is bad: its
    // vendor length claims 1000 bytes and none follow. The result is an empty list and no
    // exception, unlike a missing packet, which throws (see cutHeaderIsRefused).
    broken[1] = broken.at(1).left(commentOffset(name)) + u32(1000);
    QVERIFY(codec(name)->readOggTags_E(&file, broken, vorbisCommentType(), nullptr, &parent).isEmpty());
}

void TestOggCodecs::otherTagTypesAreLeftAlone()
{
    QFETCH(QString, name);
    const QList<QByteArray> packets = fixturePackets(codecFixture(name), 2);
    QList<QByteArray> written = packets;
    MemoryStream file;
    QObject parent;
    const auto tag = titleTag(QStringLiteral("New"));
    // A type list without VorbisComment must turn read, write and delete into no-ops. The write
    // and the delete work on the same list, so the single comparison below covers both.
    QVERIFY(codec(name)->readOggTags_E(&file, packets, {AudioTagType::Id3v2}, nullptr, &parent).isEmpty());
    codec(name)->writeOggTags_E(&file, written, tag.get(), {AudioTagType::Id3v2, AudioTagType::Ape}, nullptr);
    codec(name)->deleteOggTags_E(&file, written, {AudioTagType::Id3v2}, nullptr);
    QCOMPARE(written, packets);
    // A foreign type next to VorbisComment does not block the read.
    QCOMPARE(codec(name)->readOggTags_E(&file, packets, {AudioTagType::Id3v2, AudioTagType::VorbisComment}, nullptr,
                                        &parent).size(), 1);
}

void TestOggCodecs::writeKeepsVendorAndOtherPackets()
{
    QFETCH(QString, name);
    // Vorbis has a third header packet, the setup header, which must come through a comment write
    // untouched.
    const int count = name == QLatin1String("vorbis") ? 3 : 2;
    const QList<QByteArray> packets = fixturePackets(codecFixture(name), count);
    const int offset = commentOffset(name);
    const Block old = parseBlock(packets.at(1), offset);
    // Guards the later vendor comparison, which would prove little if the fixture had no vendor
    // string.
    QVERIFY(!old.vendor.isEmpty());

    QList<QByteArray> written = packets;
    MemoryStream file;
    // The title has 5 characters but 7 bytes in UTF-8, so the stored comment length must be 6 + 7
    // = 13. A length counted in characters, or a Latin-1 encoding, would fail here.
    const auto tag = titleTag(QStringLiteral("Grüße"));
    codec(name)->writeOggTags_E(&file, written, tag.get(), {}, nullptr);
    QCOMPARE(written.size(), count);
    QCOMPARE(written.at(0), packets.at(0));
    if (count == 3)
        QCOMPARE(written.at(2), packets.at(2));
    // The codec's own prefix in front of the comment has to survive, otherwise the packet would no
    // longer be recognised. For Speex the compared part is empty.
    QCOMPARE(written.at(1).left(offset), packets.at(1).left(offset));
    const Block block = parseBlock(written.at(1), offset);
    QCOMPARE(block.vendor, old.vendor);
    // The new tag replaces the old comments and is not merged with them: the artist and other
    // fields of the fixture are gone.
    QCOMPARE(block.comments, QList<QByteArray>({QStringLiteral("TITLE=Grüße").toUtf8()}));
    // The comment shrank: the packet keeps its length, the leftover padded with zero bytes behind
    // the framing byte that Vorbis and Speex end the comment with (Opus has none).
    QCOMPARE(written.at(1).size(), packets.at(1).size());
    const int framing = name == QLatin1String("opus") ? 0 : 1;
    QCOMPARE(block.rest.left(framing), QByteArray(framing, '\x01'));
    QCOMPARE(block.rest.mid(framing), QByteArray(block.rest.size() - framing, '\0'));

    QObject parent;
    // The padded packet must also read back, so the zero bytes behind the comment may not disturb
    // the reader.
    const QList<AudioTag *> tags = codec(name)->readOggTags_E(&file, written, {}, nullptr, &parent);
    QCOMPARE(tags.size(), 1);
    QCOMPARE(tags.first()->tagString(TagItemType::Title, 0), QStringLiteral("Grüße"));

    // Bytes that are not padding right behind the old comment and its framing byte stay behind the
    // new one (Opus, whose encoder pads, has its own rule: see commentPadding).
    if (name != QLatin1String("opus")) {
        QList<QByteArray> extra = packets;
        extra[1] += QByteArray("some data");
        codec(name)->writeOggTags_E(&file, extra, tag.get(), {}, nullptr);
        // No zero bytes are put between the framing byte and the data, although the comment is
        // shorter than before. Foreign data is moved up and the length of the packet is not held.
        QCOMPARE(parseBlock(extra.at(1), offset).rest, QByteArray(framing, '\x01') + "some data");
    }
}

void TestOggCodecs::deleteLeavesVendorOnly()
{
    QFETCH(QString, name);
    const QList<QByteArray> packets = fixturePackets(codecFixture(name), 2);
    const int offset = commentOffset(name);
    QList<QByteArray> written = packets;
    MemoryStream file;
    // An empty type list means all types here too. The packet itself has to stay, since the stream
    // needs its comment header even without comments.
    codec(name)->deleteOggTags_E(&file, written, {}, nullptr);
    const Block block = parseBlock(written.at(1), offset);
    QCOMPARE(block.vendor, parseBlock(packets.at(1), offset).vendor);
    QVERIFY(block.comments.isEmpty());
    // The comment shrank within the packet: the leftover is padding of zero bytes.
    QCOMPARE(written.at(1).size(), packets.at(1).size());
    const int framing = name == QLatin1String("opus") ? 0 : 1;
    // Without comments the rest is the framing byte, where the codec has one, followed only by
    // zeros.
    QCOMPARE(block.rest, QByteArray(framing, '\x01') + QByteArray(block.rest.size() - framing, '\0'));
}

void TestOggCodecs::coverForms_data()
{
    QTest::addColumn<QString>("name");
    // The first number goes into the Vorbis and Speex options, the second into the general comment
    // options. A codec value of 0 suppresses the cover even though the general value is 1.
    QTest::addColumn<int>("codecCoverArtType");
    QTest::addColumn<int>("commentCoverArtType");
    QTest::addColumn<QString>("expectedField");
    QTest::newRow("vorbis legacy") << "vorbis" << 2 << 1 << "COVERART=";
    QTest::newRow("vorbis picture block") << "vorbis" << 1 << 2 << "METADATA_BLOCK_PICTURE=";
    QTest::newRow("vorbis none") << "vorbis" << 0 << 1 << QString();
    QTest::newRow("speex legacy") << "speex" << 2 << 1 << "COVERART=";
    QTest::newRow("speex none") << "speex" << 0 << 1 << QString();
    // Opus knows only picture blocks, whatever the options say.
    QTest::newRow("opus legacy asked") << "opus" << 2 << 2 << "METADATA_BLOCK_PICTURE=";
    QTest::newRow("opus none asked") << "opus" << 0 << 0 << "METADATA_BLOCK_PICTURE=";
}

void TestOggCodecs::coverForms()
{
    QFETCH(QString, name);
    QFETCH(int, codecCoverArtType);
    QFETCH(int, commentCoverArtType);
    QFETCH(QString, expectedField);
    // The Opus options have no part in this test, so the codec column has no effect on the Opus
    // rows.
    AudioTaggingOptions options;
    options.vorbis.coverArtType = codecCoverArtType;
    options.speex.coverArtType = codecCoverArtType;
    options.vorbisComment.coverArtType = commentCoverArtType;
    // The cover is the only item, and a write replaces the old comments, so any field found
    // afterwards comes from the cover.
    AudioTag tag;
    const QByteArray image = TestSupport::readFile(Fixtures::path(QStringLiteral("source/cover.png")));
    tag.appendTagItem(new ArtworkTagItem(CodedImage(image), ArtworkTagType::FrontCover, QString(), &tag));

    QList<QByteArray> packets = fixturePackets(codecFixture(name), 2);
    MemoryStream file;
    codec(name)->writeOggTags_E(&file, packets, &tag, {}, &options);
    QStringList fields;
    // Keeps the name with its equals sign and drops the long image data: in "COVERART=abcd" the
    // sign is at index 8, so 9 characters stay. A comment without the sign would give an empty
    // string and fail the comparison.
    for (const QByteArray &comment : parseBlock(packets.at(1), commentOffset(name)).comments)
        fields.append(QString::fromUtf8(comment.left(comment.indexOf('=') + 1)));
    // The old cover form may bring a second field for the image type. It is dropped so that each
    // row can name one field.
    fields.removeAll(QStringLiteral("COVERARTMIME="));
    QCOMPARE(fields, expectedField.isEmpty() ? QStringList() : QStringList{expectedField});
}

void TestOggCodecs::cutHeaderIsRefused()
{
    QFETCH(QString, name);
    // Only the identification packet is loaded, so the comment packet is missing altogether.
    const QList<QByteArray> packets = fixturePackets(codecFixture(name), 1);
    MemoryStream file;
    file.setName(QStringLiteral("/music/cut"));
    QObject parent;
    const auto tag = titleTag(QStringLiteral("x"));
    QUAVERO_COMPARE_THROWN(codec(name)->readOggTags_E(&file, packets, {}, nullptr, &parent), 0x860317fa_msg);
    QList<QByteArray> written = packets;
    QUAVERO_COMPARE_THROWN(codec(name)->writeOggTags_E(&file, written, tag.get(), {}, nullptr), 0x860317fa_msg);
    // A refused write must not leave a half-changed list behind.
    QCOMPARE(written, packets);
    // The audio properties need only the identification packet, so here it takes an empty list to
    // provoke the error, and the message is a different one.
    QUAVERO_COMPARE_THROWN(codec(name)->readOggAudioAttributes_E({}, 100, 50), 0xcafb722f_msg);
}

void TestOggCodecs::headerPages()
{
    // The page stays empty: the answers below differ only with the number passed in. That number
    // counts from 0, so 2 means the third.
    OggPage page;
    // Vorbis has three header packets, Opus and Speex two; extra Speex headers count as audio.
    QVERIFY(VorbisStreamIo::instance()->isOggHeaderPage(2, &page));
    QVERIFY(!VorbisStreamIo::instance()->isOggHeaderPage(3, &page));
    QVERIFY(OpusStreamIo::instance()->isOggHeaderPage(1, &page));
    QVERIFY(!OpusStreamIo::instance()->isOggHeaderPage(2, &page));
    QVERIFY(SpeexStreamIo::instance()->isOggHeaderPage(1, &page));
    QVERIFY(!SpeexStreamIo::instance()->isOggHeaderPage(2, &page));

    QCOMPARE(VorbisStreamIo::instance()->oggStreamIdentifier(), QByteArray("\x01vorbis"));
    QCOMPARE(OpusStreamIo::instance()->oggStreamIdentifier(), QByteArray("OpusHead"));
    // The three trailing spaces belong to the identifier and fill it up to 8 bytes.
    QCOMPARE(SpeexStreamIo::instance()->oggStreamIdentifier(), QByteArray("Speex   "));
    const QList<TagItemType> supported = VorbisCommentTagIo::instance()->supportedTags();
    QCOMPARE(VorbisStreamIo::instance()->supportedOggTags(), supported);
    QCOMPARE(OpusStreamIo::instance()->supportedOggTags(), supported);
    QCOMPARE(SpeexStreamIo::instance()->supportedOggTags(), supported);
    // Speex offers both the Ogg interface and the plain stream interface, and the two have to name
    // the same tags.
    QCOMPARE(SpeexStreamIo::instance()->supportedTags(), supported);
}

void TestOggCodecs::vorbisAttributes_data()
{
    // Equal limits above zero mean a constant bitrate and a lone maximum means a variable one.
    // With both at zero nothing is known, although they are equal too, so zero has to be told
    // apart from the constant case.
    QTest::addColumn<qint32>("maximum");
    QTest::addColumn<qint32>("minimum");
    QTest::addColumn<BitrateType>("bitrateType");
    QTest::newRow("equal") << 128000 << 128000 << BitrateType::Constant;
    QTest::newRow("both zero") << 0 << 0 << BitrateType::Unknown;
    QTest::newRow("maximum only") << 160000 << 0 << BitrateType::Variable;
}

void TestOggCodecs::vorbisAttributes()
{
    QFETCH(qint32, maximum);
    QFETCH(qint32, minimum);
    QFETCH(BitrateType, bitrateType);
    // The second packet is empty and the result is still valid: the properties come from the
    // identification packet alone.
    const AudioAttributes attributes = VorbisStreamIo::instance()->readOggAudioAttributes_E(
        {vorbisIdentification(0, 2, 44100, maximum, minimum), QByteArray()}, 5000, 4000);
    QVERIFY(attributes.valid);
    QCOMPARE(attributes.bitrateType, bitrateType);
    QCOMPARE(attributes.channels, 2);
    QCOMPARE(attributes.sampleRate, 44100);
    QCOMPARE(attributes.codecFullName, QStringLiteral("Vorbis version 0"));
    QCOMPARE(attributes.codecName, QStringLiteral("Vorbis"));
    QCOMPARE(attributes.codec, AudioCodecType::Vorbis);
    QCOMPARE(attributes.containerType, AudioContainerType::Ogg);
    QCOMPARE(attributes.compressionType, CompressionType::Lossy);
    QCOMPARE(attributes.streamSize, qint64(5000));
    QCOMPARE(attributes.audioSize, qint64(4000));
    // Duration and bitrate stay 0 although the header states a nominal 128000. The codec sees only
    // header packets and passes on the two sizes it was given.
    QCOMPARE(attributes.duration, 0);
    QCOMPARE(attributes.bitrate, 0);

    const AudioAttributes real = VorbisStreamIo::instance()->readOggAudioAttributes_E(
        fixturePackets(QStringLiteral("ogg/vorbis.ogg"), 1), 1, 1);
    QCOMPARE(real.channels, 2);
    QCOMPARE(real.sampleRate, 44100);
    QCOMPARE(real.bitrateType, BitrateType::Unknown); // oggenc -q leaves maximum and minimum 0
}

void TestOggCodecs::commentPadding_data()
{
    QTest::addColumn<QString>("name");
    // The lengths count title characters, one byte each. The leftover is trailing + oldLength -
    // newLength: a leftover from 0 to 8192 stays as padding, while a negative one or one above
    // 8192 is replaced by fresh padding. The expected rest leaves out the framing byte.
    QTest::addColumn<int>("oldLength");
    QTest::addColumn<QByteArray>("trailing");
    QTest::addColumn<int>("newLength");
    QTest::addColumn<int>("preferred");
    QTest::addColumn<QByteArray>("expectedRest");

    // Opus marks data worth keeping by a set lowest bit in the first byte behind the comment. 0x01
    // has it set, so these 21 bytes are kept.
    const QByteArray kept("\x01" "other program's data", 21);
    // 0x02 has the lowest bit clear, so Opus treats all 4 bytes as padding and writes zeros. For
    // Vorbis and Speex the same bytes are data, because they are not zero.
    const QByteArray unmarked("\x02xyz", 4);
    // 100 + 10 - 50 leaves 60 bytes.
    QTest::newRow("leftover kept as padding") << "opus" << 10 << QByteArray(100, '\0') << 50 << 2048
                                              << QByteArray(60, '\0');
    // Kept data rules out padding: the packet grows by the 40 bytes the title gained, and none of
    // the preferred 2048 are added.
    QTest::newRow("data behind the comment kept") << "opus" << 10 << kept << 50 << 2048 << kept;
    QTest::newRow("bit 0 clear is padding") << "opus" << 10 << unmarked << 10 << 2048 << QByteArray(4, '\0');
    QTest::newRow("exact fit") << "opus" << 10 << QByteArray(40, '\0') << 50 << 2048 << QByteArray();
    // 20 + 10 - 50 is -20, so the packet has to grow anyway and gets the full preferred padding
    // for later edits.
    QTest::newRow("growth past the packet") << "opus" << 10 << QByteArray(20, '\0') << 50 << 2048
                                            << QByteArray(2048, '\0');
    QTest::newRow("growth without old padding") << "opus" << 10 << QByteArray() << 11 << 2048
                                                << QByteArray(2048, '\0');
    QTest::newRow("shrinking without old padding") << "opus" << 50 << QByteArray() << 10 << 2048
                                                   << QByteArray(40, '\0');
    QTest::newRow("leftover of the maximum") << "opus" << 10 << QByteArray(8192, '\0') << 10 << 2048
                                             << QByteArray(8192, '\0');
    // One byte above the limit: the packet is cut down to the preferred size instead of carrying
    // 8193 bytes along.
    QTest::newRow("leftover above the maximum") << "opus" << 10 << QByteArray(8193, '\0') << 10 << 2048
                                                << QByteArray(2048, '\0');
    // With a preferred size of 0 the packet grows by just the bytes needed.
    QTest::newRow("growth, no preferred padding") << "opus" << 10 << QByteArray() << 50 << 0 << QByteArray();
    // Vorbis and Speex pad behind the framing byte with the same fixed sizes, whatever the Opus
    // settings; with no mark to tell data from padding, any byte that is not zero is data.
    for (const char *codecName : {"vorbis", "speex"}) {
        const QString name = QString::fromLatin1(codecName);
        // The return type must be written out. Without it the lambda would return by value, and
        // QTestData cannot be copied; the row has to be filled through the reference.
        const auto row = [codecName](const char *what) -> QTestData & {
            return QTest::addRow("%s, %s", codecName, what);
        };
        row("leftover kept as padding") << name << 10 << QByteArray(100, '\0') << 50 << 0 << QByteArray(60, '\0');
        row("data behind the comment kept") << name << 10 << unmarked << 50 << 0 << unmarked;
        row("exact fit") << name << 10 << QByteArray(40, '\0') << 50 << 0 << QByteArray();
        // The preferred Opus size is 0 in all these rows, yet 2048 bytes are expected, which shows
        // that the setting has no influence here.
        row("growth past the packet") << name << 10 << QByteArray(20, '\0') << 50 << 0 << QByteArray(2048, '\0');
        row("growth without old padding") << name << 10 << QByteArray() << 11 << 0 << QByteArray(2048, '\0');
        row("leftover of the maximum") << name << 10 << QByteArray(8192, '\0') << 10 << 0
                                       << QByteArray(8192, '\0');
        row("leftover above the maximum") << name << 10 << QByteArray(8193, '\0') << 10 << 0
                                          << QByteArray(2048, '\0');
    }
}

void TestOggCodecs::commentPadding()
{
    QFETCH(QString, name);
    QFETCH(int, oldLength);
    QFETCH(QByteArray, trailing);
    QFETCH(int, newLength);
    QFETCH(int, preferred);
    QFETCH(QByteArray, expectedRest);
    const bool opus = name == QLatin1String("opus");
    // The framing byte is Vorbis's own: Opus never writes it, Vorbis and Speex end the comment with it.
    const QByteArray framing = opus ? QByteArray() : QByteArray(1, '\x01');
    const int offset = commentOffset(name);
    // Stays empty for Speex, which agrees with the offset of 0 checked below.
    QByteArray prefix;
    QList<QByteArray> packets;
    if (name == QLatin1String("vorbis")) {
        prefix = QByteArray("\x03vorbis", 7);
        packets = {vorbisIdentification(0, 2, 44100, 0, 0), QByteArray(), QByteArray("\x05vorbis", 7)};
    } else if (opus) {
        prefix = "OpusTags";
        packets = {opusHead(1, 2, 48000), QByteArray()};
    } else {
        packets = {speexHeader("Speex   ", 16000, 1, 16800, 0), QByteArray()};
    }
    QCOMPARE(prefix.size(), offset);
    // The old packet in full: prefix, block with one title, framing byte if any, then the trailing
    // bytes of the row. The vendor and the field name are the same before and after, so only the
    // title length changes the size of the block.
    packets[1] = prefix + commentBlock("vendor", {"TITLE=" + QByteArray(oldLength, 'a')}) + framing + trailing;
    const int oldSize = packets.at(1).size();

    AudioTaggingOptions options;
    options.opus.preferredPaddingSize = preferred;
    // Set explicitly so that the rows do not depend on a default. The Opus rows expect no framing
    // byte even so.
    options.vorbisComment.framingBit = true;
    const auto tag = titleTag(QString(newLength, QLatin1Char('b')));
    MemoryStream file;
    codec(name)->writeOggTags_E(&file, packets, tag.get(), {}, &options);
    QCOMPARE(packets.at(1).left(offset), prefix);
    const Block block = parseBlock(packets.at(1), offset);
    QCOMPARE(block.vendor, QByteArray("vendor"));
    QCOMPARE(block.comments, QList<QByteArray>({"TITLE=" + QByteArray(newLength, 'b')}));
    QCOMPARE(block.rest, framing + expectedRest);
    // Where the expected rest is as long as the leftover, the change was absorbed inside the
    // packet and its size must not move. For 100, 10 and 50 both sides are 60. Rows with fresh
    // padding or kept data skip this check.
    if (expectedRest.size() == trailing.size() + oldLength - newLength)
        QCOMPARE(packets.at(1).size(), oldSize);
}

void TestOggCodecs::opusNegativePaddingLeavesPacket()
{
    // The block has no comments and nothing behind it. "TITLE=longer" needs 4 + 12 = 16 more
    // bytes, so the packet must grow and the preferred size of -1 comes into play.
    const QList<QByteArray> packets{opusHead(1, 2, 48000), "OpusTags" + commentBlock("vendor", {})};
    QList<QByteArray> written = packets;
    AudioTaggingOptions options;
    options.opus.preferredPaddingSize = -1;
    const auto tag = titleTag(QStringLiteral("longer"));
    MemoryStream file;
    QUAVERO_COMPARE_THROWN(OpusStreamIo::instance()->writeOggTags_E(&file, written, tag.get(), {}, &options),
                           0x60e3e649_msg);
    // The exception must come before the list is changed.
    QCOMPARE(written, packets);
}

void TestOggCodecs::opusAttributes_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("fullName");
    QTest::newRow("version 1") << 1 << 2 << 44100 << "Opus version 1";
    // Version 10 checks that the number is printed in decimal and not as a single character or
    // digit.
    QTest::newRow("version 10") << 10 << 1 << 16000 << "Opus version 10";
}

void TestOggCodecs::opusAttributes()
{
    QFETCH(int, version);
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(QString, fullName);
    // The identification packet alone is enough; no comment packet is passed.
    const AudioAttributes attributes =
        OpusStreamIo::instance()->readOggAudioAttributes_E({opusHead(version, channels, quint32(rate))}, 900, 800);
    QVERIFY(attributes.valid);
    QCOMPARE(attributes.codecFullName, fullName);
    QCOMPARE(attributes.codecName, QStringLiteral("Opus"));
    QCOMPARE(attributes.codec, AudioCodecType::Opus);
    QCOMPARE(attributes.containerType, AudioContainerType::Ogg);
    QCOMPARE(attributes.channels, channels);
    // The input rate, not the 48 kHz at which Opus decodes.
    QCOMPARE(attributes.sampleRate, rate);
    QCOMPARE(attributes.bitrateType, BitrateType::Unknown);
    QCOMPARE(attributes.compressionType, CompressionType::Lossy);
    QCOMPARE(attributes.bitsPerSample, 0);
    QCOMPARE(attributes.streamSize, qint64(900));
    QCOMPARE(attributes.audioSize, qint64(800));
}

void TestOggCodecs::speexOggAttributes_data()
{
    QTest::addColumn<qint32>("bitrate");
    QTest::addColumn<quint32>("vbr");
    // Differs from the stored value only for -1, which must come out as 0 and never as a negative
    // or huge bitrate. The bitrate type follows the vbr field alone, so it is known even when the
    // bitrate is not.
    QTest::addColumn<int>("expectedBitrate");
    QTest::addColumn<BitrateType>("bitrateType");
    QTest::newRow("constant") << 24600 << 0u << 24600 << BitrateType::Constant;
    QTest::newRow("variable") << 16800 << 1u << 16800 << BitrateType::Variable;
    // speexenc stores -1, "not known": the Ogg layer computes the bitrate from the audio size.
    QTest::newRow("unknown") << -1 << 1u << 0 << BitrateType::Variable;
}

void TestOggCodecs::speexOggAttributes()
{
    QFETCH(qint32, bitrate);
    QFETCH(quint32, vbr);
    QFETCH(int, expectedBitrate);
    QFETCH(BitrateType, bitrateType);
    const QByteArray header = speexHeader("Speex   ", 16000, 2, bitrate, vbr);
    const AudioAttributes attributes = SpeexStreamIo::instance()->readOggAudioAttributes_E({header}, 700, 600);
    QVERIFY(attributes.valid);
    QCOMPARE(attributes.containerType, AudioContainerType::Ogg);
    QCOMPARE(attributes.codec, AudioCodecType::Speex);
    QCOMPARE(attributes.codecName, QStringLiteral("Speex"));
    QCOMPARE(attributes.codecFullName, QStringLiteral("Speex"));
    QCOMPARE(attributes.sampleRate, 16000);
    QCOMPARE(attributes.channels, 2);
    QCOMPARE(attributes.bitrate, expectedBitrate);
    QCOMPARE(attributes.bitrateType, bitrateType);
    QCOMPARE(attributes.duration, 0);
    QCOMPARE(attributes.streamSize, qint64(700));
    QCOMPARE(attributes.audioSize, qint64(600));

    // The real header has another rate and channel count than the built one, so fixed or swapped
    // values would show.
    const AudioAttributes real = SpeexStreamIo::instance()->readOggAudioAttributes_E(
        fixturePackets(QStringLiteral("speex/tagged.spx"), 1), 1, 1);
    QCOMPARE(real.sampleRate, 22050);
    QCOMPARE(real.channels, 1);
}

QByteArray TestOggCodecs::plainSpeex(const QByteArray &commentTail, const QByteArray &audio)
{
    // A plain stream has no pages and no packet lengths: the comment starts right behind the
    // 80-byte header, and the audio starts where the comment ends. The tail lets a test put a
    // framing byte between comment and audio.
    const QList<QByteArray> packets = fixturePackets(QStringLiteral("speex/tagged.spx"), 2);
    return packets.at(0) + packets.at(1) + commentTail + audio;
}

void TestOggCodecs::speexPlainStream()
{
    const QByteArray audio = QByteArray(300, '\x5a');
    const QByteArray bytes = plainSpeex(QByteArray(), audio);
    // The comment packet of the fixture ends with its last comment, so its size is also the size
    // of the tag in the plain stream.
    const int commentSize = fixturePackets(QStringLiteral("speex/tagged.spx"), 2).at(1).size();
    MemoryStream stream(bytes);
    stream.setName(QStringLiteral("/music/plain.spx"));
    QObject parent;
    const QList<AudioTag *> tags = SpeexStreamIo::instance()->readTags_E(&stream, {}, nullptr, &parent);
    QCOMPARE(tags.size(), 1);
    QCOMPARE(tags.first()->tagString(TagItemType::Album, 0), QStringLiteral("Fixture Album"));
    // Here the TagInfo holds positions in the file.
    QCOMPARE(tags.first()->info()->offset(), qint64(80));
    QCOMPARE(tags.first()->info()->size(), commentSize);
    // Every call on the plain stream is started at position 0, where the Speex header stands.
    stream.seek_E(0);
    QVERIFY(SpeexStreamIo::instance()->readTags_E(&stream, {AudioTagType::Ape}, nullptr, &parent).isEmpty());

    stream.seek_E(0);
    AudioAttributes attributes = SpeexStreamIo::instance()->readAudioAttributes_E(&stream, nullptr);
    QVERIFY(attributes.valid);
    // The same codec reports Ogg as the container when it is asked through the Ogg interface.
    QCOMPARE(attributes.containerType, AudioContainerType::None);
    QCOMPARE(attributes.sampleRate, 22050);
    QCOMPARE(attributes.streamSize, qint64(bytes.size()));
    QCOMPARE(attributes.audioSize, qint64(audio.size()));

    // Saved as read, the comment gains the framing byte; a comment that then grows by 100 bytes
    // grows the stream by 100 bytes, with the audio unchanged behind it.
    AudioTag *tag = tags.first();
    stream.seek_E(0);
    SpeexStreamIo::instance()->writeTags_E(&stream, tag, {}, nullptr);
    const QByteArray saved = stream.data_E();
    // The audio starts with 0x5a, so the 0x01 in front of it can only be the framing byte.
    QVERIFY(saved.endsWith('\x01' + audio));
    tag->setTagValue(TagItemType::Title, QStringLiteral("Fixture Title") + QString(100, QLatin1Char('x')), 0);
    stream.seek_E(0);
    SpeexStreamIo::instance()->writeTags_E(&stream, tag, {}, nullptr);
    const QByteArray grown = stream.data_E();
    // The added letters are ASCII, so 100 characters are 100 bytes, and the length field keeps its
    // 4 bytes. An exact match also shows that a plain stream gets no padding, where an Ogg packet
    // that grows would get 2048 bytes.
    QCOMPARE(grown.size(), saved.size() + 100);
    QVERIFY(grown.endsWith('\x01' + audio));
    QCOMPARE(grown.left(80), bytes.left(80));
    stream.seek_E(0);
    attributes = SpeexStreamIo::instance()->readAudioAttributes_E(&stream, nullptr);
    // Still 300 bytes: the framing byte counts as part of the comment and not as audio.
    QCOMPARE(attributes.audioSize, qint64(audio.size()));

    // With cover art type 0 no cover goes into the comment.
    AudioTaggingOptions options;
    options.speex.coverArtType = 0;
    const QByteArray image = TestSupport::readFile(Fixtures::path(QStringLiteral("source/cover.png")));
    tag->appendTagItem(new ArtworkTagItem(CodedImage(image), ArtworkTagType::FrontCover, QString(), tag));
    stream.seek_E(0);
    SpeexStreamIo::instance()->writeTags_E(&stream, tag, {}, &options);
    // The tag is otherwise the same as in the last save, so the whole stream must match it byte
    // for byte.
    QCOMPARE(stream.data_E(), grown);

    // Deleting keeps the vendor string and the audio.
    stream.seek_E(0);
    SpeexStreamIo::instance()->deleteTags_E(&stream, {}, nullptr);
    const QByteArray deleted = stream.data_E();
    const Block block = parseBlock(deleted, 80);
    QCOMPARE(block.vendor, parseBlock(bytes, 80).vendor);
    QVERIFY(block.comments.isEmpty());
    // The audio follows the framing byte at once, with no padding in the space the comments took
    // up.
    QCOMPARE(block.rest, '\x01' + audio);
}

void TestOggCodecs::speexPlainKeepsAudio_data()
{
    QTest::addColumn<QByteArray>("commentTail");
    // 0x01 is the hard case, because an audio byte of that value looks just like a framing byte.
    // The rows combine it and other first bytes with a file that has or lacks the framing byte and
    // with the option on or off.
    QTest::addColumn<char>("firstAudioByte");
    QTest::addColumn<bool>("framingBit");
    for (const bool framing : {true, false}) {
        const char *option = framing ? "framing written" : "no framing written";
        QTest::addRow("no framing byte, audio 0x00, %s", option) << QByteArray() << '\0' << framing;
        QTest::addRow("no framing byte, audio 0x01, %s", option) << QByteArray() << '\x01' << framing;
        QTest::addRow("no framing byte, audio 0xc3, %s", option) << QByteArray() << '\xc3' << framing;
        QTest::addRow("framing byte, audio 0x00, %s", option) << QByteArray(1, '\x01') << '\0' << framing;
        QTest::addRow("framing byte, audio 0x01, %s", option) << QByteArray(1, '\x01') << '\x01' << framing;
    }
}

// Whether the file holds a framing byte after the comment is read from the file, not assumed from
// the options: no save may take a byte of the audio with the old comment.
void TestOggCodecs::speexPlainKeepsAudio()
{
    QFETCH(QByteArray, commentTail);
    QFETCH(char, firstAudioByte);
    QFETCH(bool, framingBit);
    // 27 bytes in all, the first one taken from the row. The length is explicit so that a first
    // byte of 0x00 or a zero at the end counts as audio.
    const QByteArray audio = firstAudioByte + QByteArray("\x11\x22\x33 the rest of the audio", 26);
    MemoryStream stream(plainSpeex(commentTail, audio));
    AudioTaggingOptions options;
    options.vorbisComment.framingBit = framingBit;
    // The titles have 10, 19 and 5 characters, so the comment grows and then shrinks. Each save
    // works on the result of the one before, and an error of one byte per save would add up.
    for (const QString &title : {QStringLiteral("First save"), QStringLiteral("Second, longer save"),
                                 QStringLiteral("Third")}) {
        const auto tag = titleTag(title);
        stream.seek_E(0);
        SpeexStreamIo::instance()->writeTags_E(&stream, tag.get(), {}, &options);
        const QByteArray bytes = stream.data_E();
        QVERIFY2(bytes.endsWith(audio), qPrintable(title));
        const Block block = parseBlock(bytes, 80);
        QCOMPARE(block.comments, QList<QByteArray>({"TITLE=" + title.toUtf8()}));
        // At most one framing byte may stand before the audio, so 28 bytes here. A writer that put
        // a new one in front of the old at each save would exceed this.
        QVERIFY(block.rest.size() <= audio.size() + 1);
    }
}

void TestOggCodecs::speexPlainRefusesOtherStreams_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Complete in every other way, 80 bytes of header and a 9-byte comment block, so only the
    // lower-case "s" can be the reason for the refusal.
    QTest::newRow("letter case") << speexHeader("speex   ", 8000, 1, 0, 0) + commentBlock("v", {});
    // An Ogg file starts with a page header and not with the Speex identifier, so the plain reader
    // must leave it alone.
    QTest::newRow("Ogg") << TestSupport::readFile(Fixtures::path(QStringLiteral("speex/tagged.spx")));
    // Three bytes are fewer than the identifier itself, and this must give the same message as a
    // wrong identifier.
    QTest::newRow("short") << QByteArray("Spe");
}

void TestOggCodecs::speexPlainRefusesOtherStreams()
{
    QFETCH(QByteArray, bytes);
    MemoryStream stream(bytes);
    QObject parent;
    QUAVERO_COMPARE_THROWN(SpeexStreamIo::instance()->readTags_E(&stream, {}, nullptr, &parent), 0x0a92342c_msg);
    stream.seek_E(0);
    QUAVERO_COMPARE_THROWN(SpeexStreamIo::instance()->readAudioAttributes_E(&stream, nullptr), 0x0a92342c_msg);
    stream.seek_E(0);
    const auto tag = titleTag(QStringLiteral("x"));
    QUAVERO_COMPARE_THROWN(SpeexStreamIo::instance()->writeTags_E(&stream, tag.get(), {}, nullptr), 0x0a92342c_msg);
    // The identifier has to be checked before anything is written, so the refused stream keeps
    // every byte.
    QCOMPARE(stream.data_E(), bytes);
}

void TestOggCodecs::speexIsRegistered()
{
    // The cast gives both sides the same pointer type, which QCOMPARE needs, and turns the codec
    // pointer into its plain stream base, the one the registry returns.
    QCOMPARE(StreamIoRegistry::streamIo(QStringLiteral("SpeexStreamIo")),
             static_cast<IAudioStreamIo *>(SpeexStreamIo::instance()));
}

} // namespace OggCodecsTests

// A class with Q_OBJECT that is declared in a .cpp file needs its moc output included behind the
// definition. Without that the meta object would be missing at link time.
QUAVERO_TEST_GUILESS_MAIN(OggCodecsTests::TestOggCodecs)
#include "tst_oggcodecs.moc"
