/*
 * Checks the bytes that Id3v2TagIo and Id3v2FrameEncoder produce from an AudioTag in ID3v2.2, 2.3
 * and 2.4. Helpers fill a tag with typed items, write it to a memory stream and split the result
 * into frames with a small parser, which borrows only the sync-safe and unsynchronisation routines
 * from Id3v2TagIo. Tests then compare frame identifiers and raw data with literal bytes, or send
 * the tag back through locateTag_E and readTag_E and compare items. The last test lets mutagen and
 * TagLib read the tag from an MP3 file. Tests build their own tags and streams, so none relies on
 * another having run.
 */
#include "support/TestMain.h"
#include "support/Id3v2TestBytes.h"
#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/ThrownException.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/TextCodec.h"
#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/BooleanTagItem.h"
#include "tagutil/CommentTagItem.h"
#include "tagutil/DateTimeTagItem.h"
#include "tagutil/DiscTocTagItem.h"
#include "tagutil/EncapsulatedObjectTagItem.h"
#include "tagutil/EventTimingTagItem.h"
#include "tagutil/FileIdentifierTagItem.h"
#include "tagutil/FloatingPointTagItem.h"
#include "tagutil/IntegerTagItem.h"
#include "tagutil/InvolvedPeopleListTagItem.h"
#include "tagutil/LanguageTagItem.h"
#include "tagutil/LyricsTagItem.h"
#include "tagutil/PrivateTagItem.h"
#include "tagutil/ReleaseCountryTagItem.h"
#include "tagutil/ScriptTagItem.h"
#include "tagutil/StringTagItem.h"
#include "tagutil/SynchronizedLyricsTagItem.h"
#include "tagutil/TagInfo.h"
#include "tagutil/UnknownId3v2DataTagItem.h"
#include "tagutil/UnknownStringTagItem.h"
#include "tagutil/UserDefinedLinkTagItem.h"
#include "tagutil/UserDefinedTextTagItem.h"
#include "tagutil/VolumeAdjustmentTagItem.h"
#include "tagutil/tagio/Id3v2BodyReader.h"
#include "tagutil/tagio/Id3v2FrameEncoder.h"
#include "tagutil/tagio/Id3v2TagIo.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>

namespace Id3v2WritingTests {

using namespace TestSupport;

namespace {

// The default encoding, 6, writes Latin-1 while a frame's texts fit into it and big-endian UTF-16
// otherwise. Tests that pass only a version therefore expect encoding byte 0 for plain text.
AudioTaggingOptions optionsFor(int version, int encoding = 6)
{
    AudioTaggingOptions options = AudioTaggingOptions::defaultOptions();
    options.id3v2.version = version;
    options.id3v2.textEncoding = encoding;
    return options;
}

// Returns the whole content of the stream: the ten header bytes, the frames and the padding. The
// name is set only when given; it matters for linked covers, whose files are placed relative to
// the folder of the named song.
QByteArray write(const AudioTag *tag, const AudioTaggingOptions &options, const QString &name = QString())
{
    MemoryStream stream;
    if (!name.isEmpty())
        stream.setName(name);
    Id3v2TagIo::instance()->writeTag_E(&stream, tag, &options);
    return stream.data_E();
}

// The frames of a written tag: identifier as written, data as written after the frame header.
QList<QPair<QString, QByteArray>> framesOf(const QByteArray &tagBytes)
{
    // Byte 3 of the header is the major version. It decides the length of identifiers, the length
    // of frame headers and the form of the frame sizes below.
    const int version = tagBytes.at(3);
    // The size field at bytes 6 to 9 carries seven bits per byte and does not count the ten header
    // bytes, so it is exactly the length of the body taken next.
    const int size = static_cast<int>(Id3v2TagIo::fromSyncSafeInteger(tagBytes.constData() + 6));
    QByteArray body = tagBytes.mid(10, size);
    // Up to 2.3 the header flag 0x80 covers the whole body, so the inserted zero bytes must go
    // before frame sizes can be followed. In 2.4 frames are marked one by one, and their data is
    // returned here as written.
    if (version < 4 && (tagBytes.at(5) & 0x80))
        Id3v2TagIo::removeUnsynchronization(body);
    QList<QPair<QString, QByteArray>> frames;
    int position = 0;
    const int headerLength = version == 2 ? 6 : 10;
    // A zero byte where an identifier should begin is the start of the padding. The length check
    // comes first, so that a body without padding, or with less than a header left, ends the loop
    // without reading past it.
    while (position + headerLength <= body.size() && body.at(position) != 0) {
        const QString id = QString::fromLatin1(body.mid(position, version == 2 ? 3 : 4));
        // Frame sizes differ by version: three plain big-endian bytes in 2.2, four plain ones in
        // 2.3 and four sync-safe ones in 2.4. A size of 200 is 00 00 00 c8 in 2.3 but 00 00 01 48
        // in 2.4.
        int length = 0;
        if (version == 2)
            length = (uchar(body[position + 3]) << 16) | (uchar(body[position + 4]) << 8) | uchar(body[position + 5]);
        else if (version == 3)
            length = (uchar(body[position + 4]) << 24) | (uchar(body[position + 5]) << 16)
                     | (uchar(body[position + 6]) << 8) | uchar(body[position + 7]);
        else
            length = static_cast<int>(Id3v2TagIo::fromSyncSafeInteger(body.constData() + position + 4));
        // The data still includes the extra bytes that frame flags announce, such as a group or
        // encryption byte, because the size in the frame header counts them.
        frames.append({id, body.mid(position + headerLength, length)});
        position += headerLength + length;
    }
    return frames;
}

// Keeps the order of the frames and lists repeated identifiers as often as they occur, so a
// comparison with it also proves that no other frame was written.
QStringList idsOf(const QByteArray &tagBytes)
{
    QStringList ids;
    for (const auto &f : framesOf(tagBytes))
        ids << f.first;
    return ids;
}

QByteArray frameData(const QByteArray &tagBytes, const QString &id, int index = 0)
{
    for (const auto &f : framesOf(tagBytes)) {
        // The index is lowered only when the identifier matches, because && stops at the first
        // false part. For the second COMM, index 1 fails at the first match and becomes 0, and the
        // next match returns.
        if (f.first == id && index-- == 0)
            return f.second;
    }
    return QByteArray("<none>");
}

// Hands the item back with its own type, so that a test can go on setting it up once it is in the
// tag. The tag holds the same object, and values set afterwards are written too.
template <class T>
T *add(AudioTag &tag, T *item)
{
    tag.appendTagItem(item);
    return item;
}

// The cast is not checked, so the type must be one for which TagItem::create returns a
// StringTagItem. Text types with a class of their own, such as comments, are added with add
// instead.
void addText(AudioTag &tag, TagItemType type, const QString &text)
{
    auto *item = static_cast<StringTagItem *>(TagItem::create(type, nullptr));
    item->setText(text);
    tag.appendTagItem(item);
}

// Sets the number through the base class, so that no cast to the concrete item class is needed.
void addInteger(AudioTag &tag, TagItemType type, int value)
{
    TagItem *item = TagItem::create(type, nullptr);
    item->setValue(value);
    tag.appendTagItem(item);
}

// The text may stop after any part, as in "2004" or "2004-05". An empty text gives a date without
// parts, which numbersAndDates uses to check that no frame is written for it.
void addDate(AudioTag &tag, TagItemType type, const QString &text)
{
    auto *item = static_cast<DateTimeTagItem *>(TagItem::create(type, nullptr));
    item->setDateTime(PartialDateTime(text, DateTimeTagItem::dataPattern));
    tag.appendTagItem(item);
}

// Tests call this again to get the expected bytes instead of keeping the first result, so two
// calls with one colour must give identical data.
QByteArray png(Qt::GlobalColor color)
{
    // RGB32 has no alpha channel, and a picture of one colour keeps the encoded cover small. The
    // constructor leaves the pixels uninitialised, so fill has to come before save.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// Returns null when no tag is found, which callers check before they use the result. The parent is
// passed on to readTag_E, and callers keep it alive as long as they look at the tag.
AudioTag *readBack(const QByteArray &bytes, const AudioTaggingOptions &options, QObject *parent)
{
    MemoryStream stream(bytes, QIODevice::ReadOnly);
    TagInfo *info = Id3v2TagIo::instance()->locateTag_E(&stream, true, nullptr);
    if (!info)
        return nullptr;
    // Reading starts at the stream position, so the stream has to be moved to the first byte of
    // the body after the tag was located.
    stream.seek_E(info->bodyOffset());
    return Id3v2TagIo::instance()->readTag_E(&stream, info, &options, parent);
}

using Builder = std::function<void(AudioTag &, int version)>;

} // namespace

} // namespace Id3v2WritingTests
// The macro specialises a Qt template and has to stand in the global namespace, which is why the
// surrounding namespace is closed and opened again around it. QTest needs the declaration to carry
// a Builder in a data column, so it must come before the first addColumn<Builder>.
Q_DECLARE_METATYPE(Id3v2WritingTests::Builder)
namespace Id3v2WritingTests {

// QtTest runs the private slots in the order they are declared. A slot ending in _data is not a
// test itself: it fills the table from which the slot of the same name without the ending runs
// once per row.
class TestId3v2Writing : public QObject
{
    Q_OBJECT

private slots:
    void emptyTag();
    void writtenAtTheStreamPosition();
    void framesInTypeOrder();
    void padding_data();
    void padding();
    void textEncodings();
    void multipleValuesInUtf16_data();
    void multipleValuesInUtf16();
    void urlFrames();
    void numbersAndDates();
    void dateForms_data();
    void dateForms();
    void artists();
    void people();
    void otherFrameBodies();
    void version22Frames();
    void unsynchronisation();
    void frameHeaders();
    void failuresStayWithTheirItem();
    void linkedCoversStayInTheirFolder();
    void roundTrip_data();
    void roundTrip();
    void unknownFramesSurvive();
    void independentReaders_data();
    void independentReaders();
};

// A tag without items is still written: a header and 2048 bytes of padding, 2058 bytes in all. The
// size field reads 00 00 10 00, since 2048 is 16 times 128 and a sync-safe byte holds seven bits.
// Byte 3 shows that the default version is 2.3.
void TestId3v2Writing::emptyTag()
{
    AudioTag tag;
    const QByteArray bytes = write(&tag, AudioTaggingOptions::defaultOptions());
    QCOMPARE(bytes.size(), 2058);
    QCOMPARE(bytes.left(10).toHex(), hexBytes("49443303000000001000").toHex());
    QCOMPARE(bytes.mid(10), QByteArray(2048, '\0'));
    // What is written is found again from the start.
    MemoryStream stream(bytes);
    // No parent is passed, so the unique_ptr is the one that deletes the info.
    std::unique_ptr<TagInfo> info(Id3v2TagIo::instance()->locateTag_E(&stream, true, nullptr));
    QVERIFY(info);
    // The size of a TagInfo counts the ten header bytes, unlike the size field in the header
    // itself.
    QCOMPARE(info->size(), 2058);
}

void TestId3v2Writing::writtenAtTheStreamPosition()
{
    // A memory stream without content takes the tag's bytes as they are; one with content gets them
    // written at its position. Either way the position ends behind the tag.
    AudioTag tag;
    addText(tag, TagItemType::Title, "x");
    const AudioTaggingOptions &options = AudioTaggingOptions::defaultOptions();
    MemoryStream fresh;
    Id3v2TagIo::instance()->writeTag_E(&fresh, &tag, &options);
    const QByteArray bytes = fresh.data_E();
    // The frame data is the encoding byte 0 for Latin-1, the text, and a closing zero. Text frames
    // in these tests end with a terminator even when they hold a single value.
    QCOMPARE(frameData(bytes, "TIT2"), bytesOf("\0" "x\0"));
    QCOMPARE(fresh.device()->pos(), qint64(bytes.size()));
    MemoryStream held(QByteArray("abcd"));
    // The stream holds "abcd" and is moved to offset 3, so the tag overwrites the "d" and grows
    // the stream from there, while "abc" stays.
    held.seek_E(3);
    Id3v2TagIo::instance()->writeTag_E(&held, &tag, &options);
    QCOMPARE(held.data_E(), "abc" + bytes);
    QCOMPARE(held.device()->pos(), qint64(3 + bytes.size()));
}

void TestId3v2Writing::framesInTypeOrder()
{
    // Frames follow the order of the item types whatever the order of the tag, and the values of
    // one type keep the tag's order.
    AudioTag mixed;
    addText(mixed, TagItemType::Title, "t1");
    addText(mixed, TagItemType::Genre, "g");
    addText(mixed, TagItemType::Album, "a");
    addText(mixed, TagItemType::Title, "t2");
    addText(mixed, TagItemType::Artist, "x");
    addText(mixed, TagItemType::Album, "b");
    // The second tag gets the same texts sorted by type. QMap walks its keys in ascending order,
    // so this is the order the writer should produce by itself, and both tags must give the same
    // bytes.
    AudioTag grouped;
    const QMap<TagItemType, QList<TagItem *>> groups = mixed.tagItemGroups();
    for (auto group = groups.cbegin(); group != groups.cend(); ++group)
        for (const TagItem *item : *group)
            addText(grouped, group.key(), item->toString(QString()));
    const QByteArray bytes = write(&mixed, optionsFor(3));
    QCOMPARE(bytes, write(&grouped, optionsFor(3)));
    // Two titles share one TIT2 frame, separated by a zero, in the order they had in the mixed tag
    // although other items stood between them.
    QCOMPARE(frameData(bytes, "TIT2"), bytesOf("\0" "t1\0t2\0"));
    QCOMPARE(frameData(bytes, "TALB"), bytesOf("\0" "a\0b\0"));
}

// The old size counts the ten header bytes, the body does not. With an old tag of 4096 bytes a
// body of 4086 just fits, and 4087 makes the tag grow to 10 + 4087 + 2048 = 6145 bytes.
void TestId3v2Writing::padding_data()
{
    QTest::addColumn<int>("existing");
    QTest::addColumn<int>("body");
    QTest::addColumn<int>("total");
    QTest::newRow("fits with room") << 4096 << 1000 << 4096;
    QTest::newRow("fits exactly") << 4096 << 4086 << 4096;
    QTest::newRow("one byte too many") << 4096 << 4087 << 10 + 4087 + 2048;
    // Reusing the old size would leave 18990 bytes of padding here, so the tag shrinks to 3058
    // bytes. The first row accepts 3086 bytes of room, so the limit lies between the two; these
    // rows do not fix it more closely.
    QTest::newRow("too much room") << 20000 << 1000 << 10 + 1000 + 2048;
    QTest::newRow("no old tag") << 0 << 1000 << 10 + 1000 + 2048;
}

void TestId3v2Writing::padding()
{
    QFETCH(int, existing);
    QFETCH(int, body);
    QFETCH(int, total);
    AudioTag tag;
    // The frame header takes ten bytes, so data of body - 10 bytes makes the frames exactly as
    // long as the row says. The "fits exactly" row needs this to hold to the byte.
    add(tag, new UnknownId3v2DataTagItem("XABC", {}, QByteArray(body - 10, 'x')));
    AudioTaggingOptions options = AudioTaggingOptions::defaultOptions();
    options.id3v2.existingTagSize = existing;
    const QByteArray bytes = write(&tag, options);
    QCOMPARE(bytes.size(), total);
    // The size field has to cover the padding as well as the frames; otherwise a reader would take
    // the padding for the start of the audio.
    QCOMPARE(Id3v2TagIo::fromSyncSafeInteger(bytes.constData() + 6), quint32(total - 10));
}

// One codec is chosen per frame, for its texts together, and named by the first data byte: 0 for
// Latin-1, 1 for UTF-16 with a byte order mark, 3 for UTF-8. The expected hex strings show that
// byte, the values and the terminator of each value.
void TestId3v2Writing::textEncodings()
{
    AudioTag latin;
    addText(latin, TagItemType::Title, "caf\u00e9");
    // The accented letter is the single byte e9 in Latin-1, so the frame stays at encoding 0 and
    // the hex reads 00, 63 61 66 e9, 00.
    QCOMPARE(frameData(write(&latin, optionsFor(3)), "TIT2").toHex(), hexBytes("00636166e900").toHex());

    // Encoding 6 with a euro sign: UTF-16 big-endian, BOM before each string.
    AudioTag wide;
    addText(wide, TagItemType::Title, "\u20ac");
    addText(wide, TagItemType::Title, "A");
    // The euro sign forces UTF-16 on the whole frame, so "A" becomes 00 41 as well. Terminators
    // are two zero bytes wide in this encoding.
    QCOMPARE(frameData(write(&wide, optionsFor(3)), "TIT2").toHex(), hexBytes("01feff20ac0000feff00410000").toHex());
    // Encoding 5: little-endian.
    QCOMPARE(frameData(write(&wide, optionsFor(4, 5)), "TIT2").toHex(), hexBytes("01fffeac200000fffe41000000").toHex());
    // Encoding 1 in 2.3 and 2.2: still UTF-8 with byte 3.
    QCOMPARE(frameData(write(&wide, optionsFor(3, 1)), "TIT2").toHex(), hexBytes("03e282ac004100").toHex());
    QCOMPARE(frameData(write(&wide, optionsFor(2, 1)), "TT2").toHex(), hexBytes("03e282ac004100").toHex());
    // Encoding 0 drops what Latin-1 cannot hold.
    QCOMPARE(frameData(write(&wide, optionsFor(3, 0)), "TIT2").toHex(), hexBytes("00004100").toHex());

    AudioTag two;
    addText(two, TagItemType::Album, "A");
    addText(two, TagItemType::Album, "B");
    QCOMPARE(frameData(write(&two, optionsFor(4)), "TALB").toHex(), hexBytes("0041004200").toHex());

    // The encoder's pieces.
    Id3v2TagIo::Options options;
    // With 4 the choice is Latin-1 if all strings of the list fit, otherwise UTF-8 for the whole
    // list. An empty list has nothing that fails to fit and gives Latin-1.
    options.textEncoding = 4;
    QCOMPARE(Id3v2FrameEncoder::textCodecFor_E(QStringList{"a", "\u00e9"}, options).codec, TextCodec::latin1);
    QCOMPARE(Id3v2FrameEncoder::textCodecFor_E(QStringList{}, options).codec, TextCodec::latin1);
    QCOMPARE(Id3v2FrameEncoder::textCodecFor_E(QStringList{"a", "\u4e2d"}, options).codec, TextCodec::utf8);
    BufferedLogger logger;
    options.textEncoding = 7;
    QUAVERO_COMPARE_THROWN(Id3v2FrameEncoder::textCodecFor_E(QString("a"), options), 0x8f149058_msg);
    MemoryStream target;
    // ID3v2 has no encoding byte for Windows-1252, so asking for one throws instead of passing the
    // text off as Latin-1.
    QUAVERO_COMPARE_THROWN(Id3v2FrameEncoder::textEncodingByte_E(&target, TextCodec::cp1252), 0xbbeba481_msg);
    // Big-endian UTF-16 gets byte 1, the one for text with a byte order mark, because the encoder
    // puts a mark before each string.
    QCOMPARE(int(Id3v2FrameEncoder::textEncodingByte_E(&target, TextCodec::utf16Be)), 1);
}

// Most link frames hold a bare address without an encoding byte, as WOAR does here. WFED is laid
// out like a text frame and starts with one, so the two go through different checks.
void TestId3v2Writing::urlFrames()
{
    AudioTag tag;
    addText(tag, TagItemType::ArtistWebsiteUrl, "http://a/");
    addText(tag, TagItemType::PodcastUrl, "http://p/");
    QByteArray bytes = write(&tag, optionsFor(3));
    QCOMPARE(frameData(bytes, "WOAR"), bytesOf("http://a/\0"));
    QCOMPARE(frameData(bytes, "WFED"), bytesOf("\0http://p/\0"));

    AudioTag wide;
    addText(wide, TagItemType::ArtistWebsiteUrl, "http://\u00fc\u4e2d/");
    addText(wide, TagItemType::PodcastUrl, "http://\u4e2d/");
    // Option 0 asks for Latin-1, but an address that lost characters would point elsewhere. Both
    // frames therefore use UTF-8, and WFED announces it with byte 3. In WOAR no byte can say so,
    // and the bytes are simply UTF-8, even for the letter that Latin-1 could hold.
    bytes = write(&wide, optionsFor(3, 0));
    QCOMPARE(frameData(bytes, "WOAR"), QString("http://\u00fc\u4e2d/").toUtf8() + '\0');
    QCOMPARE(frameData(bytes, "WFED"), '\3' + QString("http://\u4e2d/").toUtf8() + '\0');

    // Copyright texts that are URLs go to WCOP, after TCOP.
    AudioTag copyright;
    // The address is added first, so the expected order TCOP, WCOP shows that it comes from the
    // writer and not from the order of the tag.
    addText(copyright, TagItemType::Copyright, "http://c.example/");
    addText(copyright, TagItemType::Copyright, "2004 Someone");
    bytes = write(&copyright, optionsFor(3));
    QCOMPARE(idsOf(bytes), (QStringList{"TCOP", "WCOP"}));
    QCOMPARE(frameData(bytes, "WCOP"), bytesOf("http://c.example/\0"));
}

// Covers values that share a frame or spread over several. A number and its count join as "1/2"; a
// count without a number writes nothing; a date is split into several frames in 2.3 and kept whole
// in 2.4.
void TestId3v2Writing::numbersAndDates()
{
    AudioTag tag;
    addInteger(tag, TagItemType::DiscNumber, 1);
    addInteger(tag, TagItemType::DiscCount, 2);
    addInteger(tag, TagItemType::TrackCount, 12);
    addDate(tag, TagItemType::ReleaseDate, "2004-05-06T07:08");
    addDate(tag, TagItemType::OriginalReleaseDate, "0998");
    addDate(tag, TagItemType::EncodingDate, "2004-05");
    addDate(tag, TagItemType::TaggingDate, "");
    QByteArray v3 = write(&tag, optionsFor(3));
    // The literal is split after \0 because a digit right behind it would be read as part of the
    // octal escape: "\01" is a single byte. Other literals here are split before digits for the
    // same reason.
    QCOMPARE(frameData(v3, "TPOS"), bytesOf("\0" "1/2\0"));
    QVERIFY(!idsOf(v3).contains("TRCK"));
    QCOMPARE(frameData(v3, "TYER"), bytesOf("\0" "2004\0"));
    // TDAT holds day before month, so 2004-05-06 becomes "0605". TIME holds hour and minute,
    // "0708". 2.3 needs three frames for what 2.4 keeps in one TDRC.
    QCOMPARE(frameData(v3, "TDAT"), bytesOf("\0" "0605\0"));
    QCOMPARE(frameData(v3, "TIME"), bytesOf("\0" "0708\0"));
    QCOMPARE(frameData(v3, "TORY"), bytesOf("\0" "0998\0"));
    QCOMPARE(frameData(v3, "TDEN"), bytesOf("\0" "2004-05\0"));
    // A date without parts writes no frame at all, in contrast to a frame with an empty text.
    QVERIFY(!idsOf(v3).contains("TDTG"));
    QByteArray v4 = write(&tag, optionsFor(4));
    QCOMPARE(frameData(v4, "TDRC"), bytesOf("\0" "2004-05-06T07:08\0"));
    QCOMPARE(frameData(v4, "TDOR"), bytesOf("\0" "0998\0"));
    QVERIFY(!idsOf(v4).contains("TYER"));

    // Each number takes the count of its place, if there is one.
    AudioTag tracks;
    addInteger(tracks, TagItemType::TrackNumber, 3);
    addInteger(tracks, TagItemType::TrackCount, 9);
    addInteger(tracks, TagItemType::TrackNumber, 4);
    // Counts are paired with numbers by their place among items of their own type. The first
    // number, 3, takes the only count, 9; the second, 4, finds none and stands alone.
    QCOMPARE(frameData(write(&tracks, optionsFor(3)), "TRCK"), bytesOf("\0" "3/9\0" "4\0"));

    AudioTag yearOnly;
    addDate(yearOnly, TagItemType::ReleaseDate, "2004");
    // A part that is missing leaves out its frame: with only a year there is neither TDAT nor
    // TIME.
    QCOMPARE(idsOf(write(&yearOnly, optionsFor(3))), QStringList{"TYER"});
    QCOMPARE(frameData(write(&yearOnly, optionsFor(4)), "TDRC"), bytesOf("\0" "2004\0"));

    AudioTag flags;
    add(flags, new PartOfCompilationTagItem(false));
    add(flags, new PartOfCompilationTagItem(true));
    add(flags, new RatingTagItem(0.5));
    addInteger(flags, TagItemType::PlayCount, 70000);
    const QByteArray bytes = write(&flags, optionsFor(3));
    // Of the two flags only the true one leaves a value; the false one does not show up as "0".
    QCOMPARE(frameData(bytes, "TCMP"), bytesOf("\0" "1\0"));
    // The data is an empty e-mail address with its terminator, the rating byte and a four-byte
    // counter. A rating of 0.5 is half of 255, rounded up to 128, hex 80. The counter stays 0
    // although the tag has a play count, which goes to PCNT.
    QCOMPARE(frameData(bytes, "POPM").toHex(), hexBytes("008000000000").toHex());
    // 70000 is 0x11170, written as a plain big-endian number of four bytes and not sync-safe.
    QCOMPARE(frameData(bytes, "PCNT").toHex(), hexBytes("00011170").toHex());
}

// The same two artist names are expected in both versions and both byte orders. TXXX repeats them
// behind the description "Artists", so it must equal TPE1 with one more marked string at the
// front.
void TestId3v2Writing::multipleValuesInUtf16_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QByteArray>("tpe1");
    QTest::addColumn<QByteArray>("txxx");
    // Every string of a UTF-16 frame carries its own byte order mark: the text frame's values and
    // the user text's description and each of its values.
    const QByteArray be = hexBytes("01feff0042006a00f60072006b0000feff5742672c9f8d4e000000");
    const QByteArray beArtists =
        hexBytes("01feff00410072007400690073007400730000feff0042006a00f60072006b0000feff5742672c9f8d4e000000");
    const QByteArray le = hexBytes("01fffe42006a00f60072006b000000fffe42572c678d9f004e0000");
    const QByteArray leArtists =
        hexBytes("01fffe41007200740069007300740073000000fffe42006a00f60072006b000000fffe42572c678d9f004e0000");
    QTest::newRow("2.3, big-endian") << 3 << 6 << be << beArtists;
    QTest::newRow("2.4, big-endian") << 4 << 6 << be << beArtists;
    QTest::newRow("2.3, little-endian") << 3 << 5 << le << leArtists;
    QTest::newRow("2.4, little-endian") << 4 << 5 << le << leArtists;
}

void TestId3v2Writing::multipleValuesInUtf16()
{
    QFETCH(int, version);
    QFETCH(int, encoding);
    QFETCH(QByteArray, tpe1);
    QFETCH(QByteArray, txxx);
    AudioTag tag;
    addText(tag, TagItemType::Artist, QString::fromUtf8("Björk"));
    addText(tag, TagItemType::Artist, QString::fromUtf8("坂本龍一"));
    const QByteArray bytes = write(&tag, optionsFor(version, encoding));
    QCOMPARE(frameData(bytes, "TPE1").toHex(), tpe1.toHex());
    QCOMPARE(frameData(bytes, "TXXX").toHex(), txxx.toHex());

    // Read back, every value is whole.
    QObject parent;
    MemoryStream stream(bytes, QIODevice::ReadOnly);
    TagInfo *info = Id3v2TagIo::instance()->locateTag_E(&stream, true, &parent);
    QVERIFY(info);
    stream.seek_E(info->bodyOffset());
    const AudioTaggingOptions options = optionsFor(version, encoding);
    const AudioTag *read = Id3v2TagIo::instance()->readTag_E(&stream, info, &options, &parent);
    // The names come twice because TPE1 and the "Artists" text both hold them, and reading keeps
    // both sets. roundTrip removes such duplicates before it compares.
    QCOMPARE(read->tagStrings(TagItemType::Artist),
             (QStringList{QString::fromUtf8("Björk"), QString::fromUtf8("坂本龍一"), QString::fromUtf8("Björk"),
                          QString::fromUtf8("坂本龍一")}));
}

// Date frames hold a date's parts up to the first one missing, as PartialDateTime writes them.
void TestId3v2Writing::dateForms_data()
{
    // The seven numbers are year, month, day, hour, minute, second and millisecond, with -1 for a
    // missing part.
    QTest::addColumn<QList<int>>("parts");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("year") << QList<int>{2004, -1, -1, -1, -1, -1, -1} << QByteArray("2004");
    // The year is filled up to four digits, so 5 is written as "0005".
    QTest::newRow("small year") << QList<int>{5, 1, -1, -1, -1, -1, -1} << QByteArray("0005-01");
    QTest::newRow("all parts") << QList<int>{2004, 5, 6, 7, 8, 9, 10} << QByteArray("2004-05-06T07:08:09");
    // Zero is a real value for hour, minute and second and must not be treated like the -1 of a
    // missing part.
    QTest::newRow("midnight") << QList<int>{2004, 12, 31, 0, 0, 0, -1} << QByteArray("2004-12-31T00:00:00");
    // The day and hour are set but cannot be written without a month between them, so the text
    // ends at the year.
    QTest::newRow("day without month") << QList<int>{2004, -1, 6, 7, -1, -1, -1} << QByteArray("2004");
    QTest::newRow("minute without hour") << QList<int>{2004, 5, 6, -1, 8, -1, -1} << QByteArray("2004-05-06");
    // Five digits do not fit the four of the year, and nothing can follow a year that is left out.
    // A frame is still expected, with the data 00 00: the encoding byte and an empty text.
    QTest::newRow("year too wide") << QList<int>{12345, 5, -1, -1, -1, -1, -1} << QByteArray("");
    // Only -1 means missing. Here -5 is written as it is and happens to fill the two places of a
    // month, so the day follows it.
    QTest::newRow("negative month") << QList<int>{2004, -5, 6, -1, -1, -1, -1} << QByteArray("2004--5-06");
    // Three digits do not fit the month, so the text stops before it and the valid day is lost
    // with it.
    QTest::newRow("month too wide") << QList<int>{2004, 123, 6, -1, -1, -1, -1} << QByteArray("2004");
}

// Compares two ways to the same text: toString with the full pattern, and the data of a TDRC
// frame. A change to either formatting has to keep both in agreement with the expected column.
void TestId3v2Writing::dateForms()
{
    QFETCH(QList<int>, parts);
    QFETCH(QByteArray, expected);
    PartialDateTime date;
    date.initialize(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6]);
    // The general way: every part but the millisecond through the pattern.
    PartialDateTime reference = date;
    // The millisecond is set to missing because the pattern used next ends in ":zzz" while the
    // frame never holds that part. The text then stops after the second, as the frame does.
    reference.initialize(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], -1);
    QCOMPARE(reference.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss:zzz")).toLatin1(), expected);
    AudioTag tag;
    auto *item = static_cast<DateTimeTagItem *>(TagItem::create(TagItemType::ReleaseDate, nullptr));
    item->setDateTime(date);
    tag.appendTagItem(item);
    QCOMPARE(frameData(write(&tag, optionsFor(4)), "TDRC"), QByteArray(1, '\0') + expected + '\0');
}

// The first artist text can be a combination of the others, as "A & B" is of "A" and "B". The
// "Artists" user text always gets only the single names in these cases; the option decides whether
// TPE1 has them behind the combined text or not.
void TestId3v2Writing::artists()
{
    AudioTag tag;
    addText(tag, TagItemType::Artist, "A & B");
    addText(tag, TagItemType::Artist, "A");
    addText(tag, TagItemType::Artist, "B");
    AudioTaggingOptions options = optionsFor(3);
    options.multipleArtistsInExtraFieldOnly = true;
    QByteArray bytes = write(&tag, options);
    QCOMPARE(frameData(bytes, "TPE1"), bytesOf("\0A & B\0"));
    QCOMPARE(frameData(bytes, "TXXX"), bytesOf("\0" "Artists\0" "A\0B\0"));
    options.multipleArtistsInExtraFieldOnly = false;
    bytes = write(&tag, options);
    QCOMPARE(frameData(bytes, "TPE1"), bytesOf("\0A & B\0A\0B\0"));
    QCOMPARE(frameData(bytes, "TXXX"), bytesOf("\0" "Artists\0" "A\0B\0"));

    AudioTag single;
    addText(single, TagItemType::Artist, "Solo");
    bytes = write(&single, options);
    QCOMPARE(frameData(bytes, "TXXX"), bytesOf("\0" "Artists\0" "Solo\0"));

    // Without a combined text the option has nothing to leave out of TPE1.
    AudioTag unrelated;
    addText(unrelated, TagItemType::Artist, "A");
    addText(unrelated, TagItemType::Artist, "B");
    options.multipleArtistsInExtraFieldOnly = true;
    bytes = write(&unrelated, options);
    QCOMPARE(frameData(bytes, "TPE1"), bytesOf("\0A\0B\0"));
    QCOMPARE(frameData(bytes, "TXXX"), bytesOf("\0" "Artists\0" "A\0B\0"));
}

// In 2.4 musicians go to TMCL and other functions to TIPL; 2.3 has one IPLS for both and 2.2 one
// IPL. The true in the first entry marks Jane as a musician. Producer and mix-DJ are items of
// their own but join the same list instead of getting frames.
void TestId3v2Writing::people()
{
    AudioTag tag;
    addText(tag, TagItemType::Producer, "P");
    addText(tag, TagItemType::MixDj, "D");
    add(tag, new InvolvedPeopleListTagItem({{true, "Jane", "violin"}, {false, "Joe", "engineer"}}));
    QByteArray v4 = write(&tag, optionsFor(4));
    QCOMPARE(idsOf(v4), (QStringList{"TIPL", "TMCL"}));
    // People in the order of their item groups: the list (type 51), then mix-DJ (60), producer (83).
    QCOMPARE(frameData(v4, "TIPL"), bytesOf("\0" "engineer\0Joe\0" "DJ-mix\0D\0producer\0P\0"));
    // The people frames hold pairs, the function or instrument first and the name second, although
    // the item is built with the name first.
    QCOMPARE(frameData(v4, "TMCL"), bytesOf("\0violin\0Jane\0"));
    QByteArray v3 = write(&tag, optionsFor(3));
    QCOMPARE(idsOf(v3), QStringList{"IPLS"});
    QCOMPARE(frameData(v3, "IPLS"), bytesOf("\0violin\0Jane\0" "engineer\0Joe\0" "DJ-mix\0D\0producer\0P\0"));
    QCOMPARE(idsOf(write(&tag, optionsFor(2))), QStringList{"IPL"});
}

// Puts many kinds of items into one tag and checks the layout of their frames, including items
// that are written as user text because no frame of their own is used for them.
void TestId3v2Writing::otherFrameBodies()
{
    AudioTag tag;
    add(tag, new CommentTagItem("text", "d", QLocale::AnyLanguage));
    add(tag, new LyricsTagItem("la", "", QLocale::German));
    // This description is special: the value goes into a comment frame with language "eng" instead
    // of TXXX, as iTunes stores it. That is why it turns up below as the second COMM and not among
    // the user texts.
    add(tag, new UserDefinedTextTagItem("0000 1111", "iTunNORM"));
    add(tag, new UserDefinedTextTagItem("value", "My Key"));
    add(tag, new IsPodcastTagItem(true));
    add(tag, new UserDefinedLinkTagItem("http://s/", "Shop"));
    // The spaces around the address are not written. The frame is a WXXX with the description
    // OFFICIAL_RELEASE, ahead of the link the user defined.
    addText(tag, TagItemType::AlbumWebsiteUrl, " http://r/ ");
    // The accented letter is dropped, since the expected identifier is "abc-f". The owner of the
    // private frame below keeps the same letter as the Latin-1 byte e9.
    addText(tag, TagItemType::RecordingMbid, "abc-\u00e9f");
    add(tag, new PrivateTagItem("own\u00e9r", QByteArray("\1\2", 2)));
    auto *volume = add(tag, new VolumeAdjustmentTagItem());
    volume->setTrackGain(-6.5);
    volume->setTrackPeak(0.5);
    add(tag, new IsClassicalMusicTagItem(true));
    add(tag, new ReleaseCountryTagItem(QLocale::UnitedKingdom));
    const QByteArray bytes = write(&tag, optionsFor(3));
    // An unknown language is "XXX", as the standard has it.
    QCOMPARE(frameData(bytes, "COMM"), bytesOf("\0XXXd\0text\0"));
    QCOMPARE(frameData(bytes, "COMM", 1), bytesOf("\0engiTunNORM\0" "0000 1111\0"));
    QCOMPARE(frameData(bytes, "USLT"), bytesOf("\0deu\0la\0"));
    QCOMPARE(frameData(bytes, "PCST"), QByteArray(4, '\0'));
    // The tag has neither a podcast address nor an album, so the word "podcast" stands in. The
    // podcast tag further down shows the album title taking its place, and then an address of its
    // own.
    QCOMPARE(frameData(bytes, "WFED"), bytesOf("\0podcast\0"));
    // The identifier runs to the end of the frame and has no terminator, unlike the owner before
    // it.
    QCOMPARE(frameData(bytes, "UFID"), bytesOf("http://musicbrainz.org\0" "abc-f"));
    QCOMPARE(frameData(bytes, "PRIV"), QByteArray("own\xe9r\0\1\2", 8));
    QStringList userTexts;
    for (int i = 0; frameData(bytes, "TXXX", i) != "<none>"; ++i)
        userTexts << QString::fromLatin1(frameData(bytes, "TXXX", i).mid(1).replace('\0', '|'));
    QCOMPARE(userTexts, (QStringList{"SHOWMOVEMENT|1|", "MusicBrainz Album Release Country|GB|", "Country|GB|",
                                     "My Key|value|", "REPLAYGAIN_TRACK_GAIN|-6.50 dB|",
                                     "REPLAYGAIN_TRACK_PEAK|0.500000|"}));
    QCOMPARE(frameData(bytes, "WXXX"), bytesOf("\0OFFICIAL_RELEASE\0http://r/\0"));
    QCOMPARE(frameData(bytes, "WXXX", 1), bytesOf("\0Shop\0http://s/\0"));
    // Deferred frames come last, in this order.
    const QStringList ids = idsOf(bytes);
    // Takes everything from the first TXXX to the end of the tag, so a frame of another kind
    // between or after the deferred ones would make the lists differ.
    QCOMPARE(ids.mid(ids.indexOf("TXXX")),
             (QStringList{"TXXX", "TXXX", "TXXX", "TXXX", "TXXX", "TXXX", "WXXX", "WXXX"}));

    // A podcast URL of its own: no WFED from the album.
    AudioTag podcast;
    add(podcast, new IsPodcastTagItem(true));
    addText(podcast, TagItemType::Album, "Show");
    QCOMPARE(frameData(write(&podcast, optionsFor(3)), "WFED"), bytesOf("\0Show\0"));
    addText(podcast, TagItemType::PodcastUrl, "http://feed/");
    QCOMPARE(idsOf(write(&podcast, optionsFor(3))), (QStringList{"TALB", "PCST", "WFED"}));

    // Grouping and work with and without the iTunes variants.
    AudioTag grouping;
    addText(grouping, TagItemType::Grouping, "G");
    addText(grouping, TagItemType::Work, "W");
    AudioTaggingOptions options = optionsFor(3);
    QByteArray plain = write(&grouping, options);
    QCOMPARE(frameData(plain, "TIT1"), bytesOf("\0G\0"));
    QCOMPARE(frameData(plain, "TXXX"), bytesOf("\0Work\0W\0"));
    options.id3v2.iTunesTags = true;
    QByteArray itunes = write(&grouping, options);
    QCOMPARE(frameData(itunes, "GRP1"), bytesOf("\0G\0"));
    QCOMPARE(frameData(itunes, "TIT1"), bytesOf("\0W\0"));
}

// Collects items that have no frame in 2.2. They are left out without failing the rest of the tag,
// so only the cover, the title and the unknown frame with a three-character identifier remain.
void TestId3v2Writing::version22Frames()
{
    AudioTag tag;
    addText(tag, TagItemType::Title, "T");
    add(tag, new ArtworkTagItem(CodedImage(png(Qt::red)), ArtworkTagType::FrontCover, "d"));
    for (TagItemType type : {TagItemType::DiscSubtitle, TagItemType::FileOwner, TagItemType::PhonographicCopyright,
                             TagItemType::RadioStationName, TagItemType::RadioStationOwner,
                             TagItemType::PaymentWebsiteUrl, TagItemType::RadioStationWebsiteUrl})
        addText(tag, type, "x");
    add(tag, new PrivateTagItem("o", "d"));
    addText(tag, TagItemType::License, "l");
    addDate(tag, TagItemType::EncodingDate, "2001");
    addDate(tag, TagItemType::TaggingDate, "2001");
    add(tag, new UnknownId3v2DataTagItem("XABC", {}, "data"));
    add(tag, new UnknownId3v2DataTagItem("XAB", {}, "data"));
    const QByteArray bytes = write(&tag, optionsFor(2));
    QCOMPARE(bytes.at(3), '\2');
    QCOMPARE(idsOf(bytes), (QStringList{"PIC", "TT2", "XAB"}));
    // 2.2 names the picture format by three letters without a terminator, where APIC has a MIME
    // type. Then come the picture type 3 and the description.
    QCOMPARE(frameData(bytes, "PIC").left(7), bytesOf("\0PNG\3d\0"));
    // The same in 2.3 keeps them all (but the 3-character unknown frame).
    QCOMPARE(idsOf(write(&tag, optionsFor(3))).size(), 14);
}

// Unsynchronisation puts a zero after an ff byte where the pair could be taken for the start of an
// MPEG frame. The option only allows it: the flags are set only where the data needed a change.
void TestId3v2Writing::unsynchronisation()
{
    // 2.4: per frame.
    AudioTag tag;
    // ff e0 looks like a frame start, so it becomes ff 00 e0, the size grows to 3 and the frame
    // flags read 00 02. The ff 00 of the other frame is no such pattern and stays at two bytes
    // with clear flags.
    add(tag, new UnknownId3v2DataTagItem("XABC", {}, hexBytes("ffe0")));
    add(tag, new UnknownId3v2DataTagItem("XABD", {}, hexBytes("ff00")));
    AudioTaggingOptions options = optionsFor(4);
    options.id3v2.useUnsync = true;
    QByteArray bytes = write(&tag, options);
    QCOMPARE(bytes.at(5), '\0');
    QCOMPARE(bytes.mid(10, 25).toHex(), hexBytes("5841424300000003000" "2ff00e0" "5841424400000002000" "0ff00").toHex());

    // 2.3: over the whole body, flagged in the header.
    AudioTag cover;
    // The two bytes behind the PNG data make sure that the pattern occurs, whatever the encoder
    // produced for the picture itself.
    add(cover, new ArtworkTagItem(CodedImage(png(Qt::red) + hexBytes("ffe0")), ArtworkTagType::FrontCover, ""));
    options = optionsFor(3);
    options.id3v2.useUnsync = true;
    bytes = write(&cover, options);
    QCOMPARE(uchar(bytes.at(5)), uchar(0x80));
    QObject parent;
    AudioTag *back = readBack(bytes, options, &parent);
    QCOMPARE(static_cast<ArtworkTagItem *>(back->tagItem(TagItemType::Artwork, 0))->image().data(),
             png(Qt::red) + hexBytes("ffe0"));
    // The option is still on, but a body without the pattern is written unchanged, so the header
    // flag must stay clear.
    AudioTag plain;
    addText(plain, TagItemType::Title, "x");
    QCOMPARE(write(&plain, options).at(5), '\0');
}

// Calls the encoder directly, because the flag bits, their extra bytes and the size limits are
// easier to reach than through a whole tag. Flags only describe the data: "zz" is written as given
// and not compressed or encrypted here.
void TestId3v2Writing::frameHeaders()
{
    Id3v2TagIo::Options options;
    Id3v2FrameHeaderFlagData flags;
    flags.compression = true;
    flags.grouping = true;
    flags.groupId = 0x21;
    flags.dataLength = 1000;
    flags.tagAlterPreservation = true;
    MemoryStream target;
    target.setName("/music/song.mp3");
    QByteArray v3;
    options.version = 3;
    Id3v2FrameEncoder::appendFrame_E(v3, &target, "XABC", "zz", options, &flags);
    // The size 7 is four bytes of data length, one group byte and two of data. In the flags, 80 is
    // the tag alter bit and a0 is compression with grouping. 2.3 writes the length, 1000, as plain
    // 03 e8.
    QCOMPARE(v3.toHex(), (bytesOf("XABC") + hexBytes("00000007" "80a0" "000003e8" "21") + "zz").toHex());

    // Frames go after what the tag holds already.
    QByteArray v4("ab");
    options.version = 4;
    flags.dataLengthIndicator = true;
    flags.encryption = true;
    flags.encryptionMethod = 0x85;
    Id3v2FrameEncoder::appendFrame_E(v4, &target, "XABC", "zz", options, &flags);
    // 2.4 uses other bits, 4d for grouping, compression, encryption and data length, and another
    // order: group, encryption method, then length. The length is sync-safe now: 1000 is 7 times
    // 128 plus 104, so 07 68. The size is 1 + 1 + 4 + 2 = 8.
    QCOMPARE(v4.toHex(), ("ab" + bytesOf("XABC") + hexBytes("00000008" "404d" "21" "85" "00000768") + "zz").toHex());

    // Version 2 size limits: 16,777,215 bytes is written, one more is not, and what the tag held
    // stays.
    options.version = 2;
    QByteArray v2;
    BufferedLogger logger;
    Id3v2FrameEncoder::appendFrame_E(v2, &target, "TT2", QByteArray(0xFFFFFF, 'a'), options);
    QCOMPARE(v2.left(6), bytesOf("TT2\xff\xff\xff"));
    QVERIFY(!logger.containsId(0x0b6df836_msg));
    QByteArray tooLarge("ab");
    // The three size bytes of 2.2 end at 0xFFFFFF. A larger frame is logged and left out instead
    // of throwing, so the rest of a tag can still be written.
    Id3v2FrameEncoder::appendFrame_E(tooLarge, &target, "TT2", QByteArray(0x1000000, 'a'), options);
    QCOMPARE(tooLarge, QByteArray("ab"));
    QVERIFY(logger.containsId(0x0b6df836_msg));

    // Identifiers: unknown 4-character ones stay in 2.3 and 2.4, go in 2.2; TSST has no 2.2 form.
    QByteArray dropped;
    Id3v2FrameEncoder::appendFrame_E(dropped, &target, "XABC", "a", options);
    Id3v2FrameEncoder::appendFrame_E(dropped, &target, "TSST", "a", options);
    QCOMPARE(dropped.size(), 0);
    options.version = 5;
    // An unknown version throws, in contrast to an identifier without a 2.2 form, which just adds
    // nothing.
    QUAVERO_COMPARE_THROWN(Id3v2FrameEncoder::appendFrame_E(dropped, &target, "TIT2", "a", options), 0xb6997316_msg);
}

// Separates two kinds of failure. A problem with a single item is logged and costs only that
// item's frame; a problem with the version or the total size throws to the caller and leaves the
// stream empty.
void TestId3v2Writing::failuresStayWithTheirItem()
{
    BufferedLogger logger;
    // A cover without bytes leaves the other covers of its group.
    AudioTag covers;
    add(covers, new ArtworkTagItem(CodedImage(png(Qt::red)), ArtworkTagType::FrontCover, "1"));
    add(covers, new ArtworkTagItem(CodedImage(), ArtworkTagType::BackCover, "2"));
    add(covers, new ArtworkTagItem(CodedImage(png(Qt::blue)), ArtworkTagType::Media, "3"));
    QByteArray bytes = write(&covers, optionsFor(3));
    QCOMPARE(idsOf(bytes), (QStringList{"APIC", "APIC"}));
    QVERIFY(logger.containsId(0x972e0ae0_msg));

    // An unknown encoding fails the frames that use it; the others are written.
    AudioTag tag;
    addText(tag, TagItemType::Title, "T");
    addText(tag, TagItemType::ArtistWebsiteUrl, "http://a/");
    add(tag, new RatingTagItem(1.0));
    // TIT2 needs an encoding byte and fails with the unknown value 9. WOAR has no such byte and
    // POPM holds no encoded text, so they do not depend on the option. The message is the one
    // textCodecFor_E throws, here found in the log.
    bytes = write(&tag, optionsFor(3, 9));
    QCOMPARE(idsOf(bytes), (QStringList{"WOAR", "POPM"}));
    QVERIFY(logger.containsId(0x8f149058_msg));

    // An unknown version is refused before anything is written.
    MemoryStream target;
    AudioTaggingOptions options = optionsFor(5);
    QUAVERO_COMPARE_THROWN(Id3v2TagIo::instance()->writeTag_E(&target, &tag, &options), 0xb6997316_msg);
    QCOMPARE(target.data_E().size(), 0);

    // A tag too large for its size field is refused before anything is written.
    AudioTag huge;
    // The size field holds 28 bits, at most 0x0FFFFFFF. The frame with its header stays 90 bytes
    // below that, so it is the 2048 bytes of padding that take the tag over the limit.
    add(huge, new UnknownId3v2DataTagItem("XABC", {}, QByteArray(0x0FFFFFFF - 100, 'x')));
    AudioTaggingOptions defaults = AudioTaggingOptions::defaultOptions();
    QUAVERO_COMPARE_THROWN(Id3v2TagIo::instance()->writeTag_E(&target, &huge, &defaults), 0x4c6520a6_msg);
    QCOMPARE(target.data_E().size(), 0);
}

// Writing a linked cover stores the link in the frame and the picture in a file next to the song.
// A link that leads out of the song's folder is still written to the frame, but no file is created
// for it.
void TestId3v2Writing::linkedCoversStayInTheirFolder()
{
    QTemporaryDir dir;
    // The song lives one level below the temporary folder, so "../escape.png" would land inside
    // that folder, where the test can look for it.
    QVERIFY(QDir(dir.path()).mkdir("music"));
    AudioTag tag;
    auto *inside = add(tag, new ArtworkTagItem(CodedImage(png(Qt::red)), ArtworkTagType::FrontCover, ""));
    inside->link("cover.png");
    auto *outside = add(tag, new ArtworkTagItem(CodedImage(png(Qt::blue)), ArtworkTagType::BackCover, ""));
    outside->link("../escape.png");
    BufferedLogger logger;
    const QByteArray bytes = write(&tag, optionsFor(3), dir.filePath("music/song.mp3"));
    // The MIME type "-->" says that the picture data is a link. After it come the picture type, an
    // empty description and the link text.
    QCOMPARE(frameData(bytes, "APIC"), bytesOf("\0-->\0\3\0cover.png\0"));
    QCOMPARE(frameData(bytes, "APIC", 1), bytesOf("\0-->\0\4\0../escape.png\0"));
    QVERIFY(QFile::exists(dir.filePath("music/cover.png")));
    QVERIFY(!QFile::exists(dir.filePath("escape.png")));
}

// Builds a table of item kinds crossed with the three versions. A new item type needs a row here,
// with the last column false if 2.2 has no frame for it.
void TestId3v2Writing::roundTrip_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<Builder>("build");
    using T = TagItemType;
    // The builders run later, in roundTrip, when this function has returned. Type and value are
    // therefore captured by copy; a reference would be dangling by then.
    const auto text = [](T type, const QString &value) {
        return Builder([type, value](AudioTag &tag, int) { addText(tag, type, value); });
    };
    const auto integer = [](T type, int value) {
        return Builder([type, value](AudioTag &tag, int) { addInteger(tag, type, value); });
    };
    const auto date = [](T type, const QString &value) {
        return Builder([type, value](AudioTag &tag, int) { addDate(tag, type, value); });
    };
    struct Row
    {
        const char *name;
        Builder build;
        bool in22;
    };
    const QList<Row> rows = {
        {"AcoustId", text(T::AcoustId, "id"), true},
        {"Album", text(T::Album, "Album"), true},
        {"AlbumArtist", text(T::AlbumArtist, "AA"), true},
        {"AlbumArtistMbid", text(T::AlbumArtistMbid, "m1"), true},
        {"AlbumArtistSortName", text(T::AlbumArtistSortName, "s"), true},
        {"AlbumMbid", text(T::AlbumMbid, "m2"), true},
        {"AlbumSortName", text(T::AlbumSortName, "s"), true},
        {"AlbumWebsiteUrl", text(T::AlbumWebsiteUrl, "http://a/"), true},
        {"AlbumWikipediaUrl", text(T::AlbumWikipediaUrl, "http://w/"), true},
        {"AmazonAsin", text(T::AmazonAsin, "B000"), true},
        {"Arranger", text(T::Arranger, "Arr"), true},
        {"Artist", [](AudioTag &tag, int) { addText(tag, T::Artist, "A1"); addText(tag, T::Artist, "A2 \u4e2d"); }, true},
        {"ArtistMbid", text(T::ArtistMbid, "m3"), true},
        {"ArtistSortName", text(T::ArtistSortName, "s"), true},
        {"ArtistWebsiteUrl", text(T::ArtistWebsiteUrl, "http://x/"), true},
        {"ArtistWikipediaUrl", text(T::ArtistWikipediaUrl, "http://y/"), true},
        {"Artwork", [](AudioTag &tag, int) { add(tag, new ArtworkTagItem(CodedImage(png(Qt::red)), ArtworkTagType::BackCover, "back \u00e9")); }, true},
        {"AudioSourceWebsiteUrl", text(T::AudioSourceWebsiteUrl, "http://s/"), true},
        {"Barcode", text(T::Barcode, "0123"), true},
        {"Bpm", integer(T::Bpm, 120), true},
        {"CatalogNumber", text(T::CatalogNumber, "CAT 1"), true},
        {"Comment", [](AudioTag &tag, int) { add(tag, new CommentTagItem("text\nline", "desc", QLocale::German)); }, true},
        {"CommercialWebsiteUrl", text(T::CommercialWebsiteUrl, "http://c/"), true},
        {"Composer", text(T::Composer, "C"), true},
        {"ComposerSortName", text(T::ComposerSortName, "s"), true},
        {"Conductor", text(T::Conductor, "Cond"), true},
        {"Copyright", [](AudioTag &tag, int) { addText(tag, T::Copyright, "2004 X"); addText(tag, T::Copyright, "http://copy/"); }, true},
        {"Description", text(T::Description, "desc"), true},
        {"DiscIdMusicBrainz", text(T::DiscIdMusicBrainz, "disc"), true},
        {"DiscNumber and DiscCount", [](AudioTag &tag, int) { addInteger(tag, T::DiscNumber, 1); addInteger(tag, T::DiscCount, 2); }, true},
        {"DiscSubtitle", text(T::DiscSubtitle, "sub"), false},
        {"DiscToc", [](AudioTag &tag, int) { tag.appendTagItem(DiscTocTagItem::fromBytes_E(hexBytes("0012010100100100000000960010aa0000004000"), nullptr)); }, true},
        {"EncapsulatedObject", [](AudioTag &tag, int) { auto *o = add(tag, new EncapsulatedObjectTagItem()); o->setMimeType("text/plain"); o->setFileName("f.txt"); o->setDescription("d"); o->setData("abc"); }, true},
        {"EncodedBy", text(T::EncodedBy, "E"), true},
        {"Encoder", text(T::Encoder, "LAME"), true},
        {"EncodingDate", date(T::EncodingDate, "2004-05-06T07:08:09"), false},
        {"Engineer", text(T::Engineer, "Eng"), true},
        {"EventTiming", [](AudioTag &tag, int) { auto *e = add(tag, new EventTimingTagItem()); e->setEvents({{3, 1000}, {4, 2000}}); }, true},
        {"FileIdentifier", [](AudioTag &tag, int) { add(tag, new FileIdentifierTagItem("owner", "id")); }, true},
        {"FileName", text(T::FileName, "f.mp3"), true},
        {"FileOwner", text(T::FileOwner, "me"), false},
        {"FileSize", integer(T::FileSize, 12345), true},
        {"FileType", text(T::FileType, "MP3"), true},
        {"Fingerprint", text(T::Fingerprint, "AQAA"), true},
        {"Genre", [](AudioTag &tag, int) { addText(tag, T::Genre, "Rock"); addText(tag, T::Genre, "Synthpop"); }, true},
        {"Grouping", text(T::Grouping, "G"), true},
        {"InitialKey", text(T::InitialKey, "Am"), true},
        {"InvolvedPeopleList", [](AudioTag &tag, int version) { add(tag, new InvolvedPeopleListTagItem({{version == 4, "Jane", "violin"}})); }, true},
        {"IsClassicalMusic", [](AudioTag &tag, int) { add(tag, new IsClassicalMusicTagItem(true)); }, true},
        {"IsPodcast", [](AudioTag &tag, int) { add(tag, new IsPodcastTagItem(true)); addText(tag, T::PodcastUrl, "http://feed/"); }, true},
        {"Isrc", text(T::Isrc, "USABC0000001"), true},
        {"Language", [](AudioTag &tag, int) { add(tag, new LanguageTagItem(QLocale::German)); }, true},
        {"License", text(T::License, "CC"), false},
        {"Lyricist", text(T::Lyricist, "L"), true},
        {"Lyrics", [](AudioTag &tag, int) { add(tag, new LyricsTagItem("la\nla", "", QLocale::English)); }, true},
        {"MediaType", text(T::MediaType, "CD"), true},
        {"MixDj", text(T::MixDj, "DJ"), true},
        {"Mixer", text(T::Mixer, "Mix"), true},
        {"Mood", text(T::Mood, "Happy"), true},
        {"Movement", text(T::Movement, "Allegro"), true},
        {"MovementNumber and MovementCount", [](AudioTag &tag, int) { addInteger(tag, T::MovementNumber, 2); addInteger(tag, T::MovementCount, 4); }, true},
        {"OriginalAlbum", text(T::OriginalAlbum, "OA"), true},
        {"OriginalAlbumMbid", text(T::OriginalAlbumMbid, "m4"), true},
        {"OriginalArtist", text(T::OriginalArtist, "OArt"), true},
        {"OriginalArtistMbid", text(T::OriginalArtistMbid, "m5"), true},
        {"OriginalLyricist", text(T::OriginalLyricist, "OL"), true},
        {"OriginalReleaseDate", date(T::OriginalReleaseDate, "1999"), true},
        {"PartOfCompilation", [](AudioTag &tag, int) { add(tag, new PartOfCompilationTagItem(true)); }, true},
        {"PaymentWebsiteUrl", text(T::PaymentWebsiteUrl, "http://pay/"), false},
        {"PhonographicCopyright", text(T::PhonographicCopyright, "P"), false},
        {"PlaybackDelay", integer(T::PlaybackDelay, 10), true},
        {"PlayCount", integer(T::PlayCount, 70000), true},
        {"PlayDuration", integer(T::PlayDuration, 180000), true},
        {"PodcastCategory", text(T::PodcastCategory, "cat"), true},
        {"PodcastGuid", text(T::PodcastGuid, "guid"), true},
        {"PodcastKeywords", text(T::PodcastKeywords, "k"), true},
        {"PodcastUrl", text(T::PodcastUrl, "http://feed/"), true},
        {"Private", [](AudioTag &tag, int) { add(tag, new PrivateTagItem("owner", QByteArray("\0\1", 2))); }, false},
        {"Producer", text(T::Producer, "Prod"), true},
        {"RadioStationName", text(T::RadioStationName, "R"), false},
        {"RadioStationOwner", text(T::RadioStationOwner, "RO"), false},
        {"RadioStationWebsiteUrl", text(T::RadioStationWebsiteUrl, "http://radio/"), false},
        {"Rating", [](AudioTag &tag, int) { add(tag, new RatingTagItem(0.5)); }, true},
        {"RecordingMbid", text(T::RecordingMbid, "rec"), true},
        {"RecordLabel", text(T::RecordLabel, "Label"), true},
        {"RecordLabelWebsiteUrl", text(T::RecordLabelWebsiteUrl, "http://label/"), true},
        {"ReleaseCountry", [](AudioTag &tag, int) { add(tag, new ReleaseCountryTagItem(QLocale::Germany)); }, true},
        {"ReleaseDate", date(T::ReleaseDate, "2004-05-06T07:08"), true},
        {"ReleaseGroupMbid", text(T::ReleaseGroupMbid, "m6"), true},
        {"ReleaseStatus", text(T::ReleaseStatus, "official"), true},
        {"ReleaseType", text(T::ReleaseType, "album"), true},
        {"Remixer", text(T::Remixer, "Rmx"), true},
        {"Script", [](AudioTag &tag, int) { add(tag, new ScriptTagItem(QLocale::LatinScript)); }, true},
        {"SongWebsiteUrl", text(T::SongWebsiteUrl, "http://song/"), true},
        {"Subtitle", text(T::Subtitle, "Sub"), true},
        {"SynchronizedLyrics", [](AudioTag &tag, int) { add(tag, new SynchronizedLyricsTagItem(QLocale::English, "d", SynchronizedLyricsType::Lyrics, {{"one", 1000}, {"two \u4e2d", 2000}})); }, true},
        {"TaggingDate", date(T::TaggingDate, "2020-01-02T03:04:05"), false},
        {"Title", text(T::Title, "Title \u00e9\u20ac"), true},
        {"TitleSortName", text(T::TitleSortName, "s"), true},
        {"TrackMbid", text(T::TrackMbid, "m7"), true},
        {"TrackNumber and TrackCount", [](AudioTag &tag, int) { addInteger(tag, T::TrackNumber, 3); addInteger(tag, T::TrackCount, 12); }, true},
        {"UnknownId3v2Data", [](AudioTag &tag, int version) { Id3v2FrameHeaderFlagData f; f.readOnly = true; add(tag, new UnknownId3v2DataTagItem(version == 2 ? "XAB" : "XABC", version == 2 ? Id3v2FrameHeaderFlagData() : f, "bytes")); }, true},
        {"UnknownId3v2String", [](AudioTag &tag, int version) { add(tag, new UnknownId3v2StringTagItem(version == 2 ? "TXY" : "TXYZ", "text")); }, true},
        {"UserDefinedLink", [](AudioTag &tag, int) { add(tag, new UserDefinedLinkTagItem("http://u/", "Shop")); }, true},
        {"UserDefinedText", [](AudioTag &tag, int) { add(tag, new UserDefinedTextTagItem("value", "My Key")); }, true},
        {"VolumeAdjustment", [](AudioTag &tag, int) { auto *v = add(tag, new VolumeAdjustmentTagItem()); v->setTrackGain(-6.5); v->setTrackPeak(0.5); v->setAlbumGain(1.25); v->setAlbumPeak(0.75); }, true},
        {"Work", text(T::Work, "Opus 1"), true},
        {"WorkMbid", text(T::WorkMbid, "m8"), true},
        {"Writer", text(T::Writer, "W"), true},
    };
    for (int version : {2, 3, 4}) {
        for (const Row &row : rows) {
            if (version == 2 && !row.in22)
                continue;
            // The version in the row name keeps names distinct when one item is tested in several
            // versions.
            QTest::newRow(qPrintable(QString("2.%1 %2").arg(version).arg(row.name))) << version << row.build;
        }
    }
}

void TestId3v2Writing::roundTrip()
{
    QFETCH(int, version);
    QFETCH(Builder, build);
    AudioTag tag;
    build(tag, version);
    // Guards against a builder that adds nothing, for which the comparisons below would hold
    // without testing anything.
    QVERIFY(!tag.tagItems().isEmpty());
    const AudioTaggingOptions options = optionsFor(version);
    QObject parent;
    AudioTag *back = readBack(write(&tag, options), options, &parent);
    QVERIFY(back);
    // Some items are written to more than one frame, such as artists in TPE1 and TXXX or the
    // release country in two user texts. They come back more than once and have to be reduced
    // before the lists can match.
    back->removeDuplicateTagItems();
    const auto types = tag.tagItemGroups().keys();
    // Comparing the types first catches items of a type that was not written; the loop below looks
    // only at the types of the original tag.
    QCOMPARE(back->tagItemGroups().keys(), types);
    for (TagItemType type : types) {
        const QList<TagItem *> written = tag.tagItems(type);
        const QList<TagItem *> read = back->tagItems(type);
        QVERIFY2(TagItem::areEqual({written.begin(), written.end()}, {read.begin(), read.end()}),
                 qPrintable(QString("type %1").arg(int(type))));
    }
}

void TestId3v2Writing::unknownFramesSurvive()
{
    // 2.3: status flags and grouping; 2.4: status flags, encryption with data length, and a frame
    // of an identifier nobody knows. Known frames are encoded anew; unknown ones go out as they came.
    const QByteArray v3Frames = bytesOf("XABC\0\0\0\x07\xe0\x20\x42" "abcdef") + bytesOf("XABD\0\0\0\x02\x00\x40\x07z");
    // The size 10 covers the encryption byte 81, the four-byte data length and five bytes of data.
    // If any of these were lost or written twice, the comparison with the original would fail.
    const QByteArray v4Frames = bytesOf("XABC") + syncSafeBytes(10) + bytesOf("\x70\x05\x81") + syncSafeBytes(5) + "abcde"
                                + bytesOf("XYZW") + syncSafeBytes(3) + bytesOf("\x10\x00\x01\x02\x03");
    for (const auto &[version, frames] : {std::pair<int, QByteArray>{3, v3Frames}, {4, v4Frames}}) {
        const QByteArray original = "ID3" + QByteArray(1, char(version)) + bytesOf("\0\0") + syncSafeBytes(frames.size()) + frames;
        const AudioTaggingOptions options = optionsFor(version);
        QObject parent;
        AudioTag *tag = readBack(original, options, &parent);
        QVERIFY(tag);
        QCOMPARE(tag->tagItemCount(TagItemType::UnknownId3v2Data), 2);
        const QByteArray written = write(tag, options);
        // Compares only as many bytes as the original frames have, since the original was built
        // without padding and the written tag adds some.
        QCOMPARE(written.mid(10, frames.size()).toHex(), frames.toHex());
    }
}

// The expected texts are the same for all rows: the readers decode them, so version and encoding
// must make no difference to what they see.
void TestId3v2Writing::independentReaders_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("encoding");
    QTest::newRow("2.3 Latin-1 or UTF-16") << 3 << 6;
    QTest::newRow("2.4 UTF-8") << 4 << 1;
    QTest::newRow("2.4 UTF-16LE") << 4 << 2;
    QTest::newRow("2.2") << 2 << 6;
}

// Reading back with the same library could hide an error made the same way in both directions.
// Here other programs read the tag from a real MP3 file.
void TestId3v2Writing::independentReaders()
{
    using namespace TestSupport;
    QFETCH(int, version);
    QFETCH(int, encoding);
    QTemporaryDir dir;
    const QString base = Fixtures::copy("mpeg/cbr128.mp3", dir.path());
    QVERIFY2(!base.isEmpty(), qPrintable(Fixtures::lastError()));
    const QString file = dir.filePath("written.mp3");

    AudioTag tag;
    // Mixes letters that Latin-1 has with a dash and Japanese characters that it lacks, so
    // encoding 6 has to switch to UTF-16 for this title.
    addText(tag, TagItemType::Title, "Gr\u00fc\u00dfe \u2013 \u30c6\u30b9\u30c8");
    addText(tag, TagItemType::Artist, "One");
    addText(tag, TagItemType::Artist, "Two");
    addText(tag, TagItemType::Album, "Album");
    addInteger(tag, TagItemType::TrackNumber, 3);
    addInteger(tag, TagItemType::TrackCount, 12);
    addInteger(tag, TagItemType::DiscNumber, 1);
    addText(tag, TagItemType::Genre, "Rock");
    addDate(tag, TagItemType::ReleaseDate, "2004-05-06");
    add(tag, new CommentTagItem("A comment", "", QLocale::English));
    add(tag, new CommentTagItem("No language", "n", QLocale::AnyLanguage));
    add(tag, new LyricsTagItem("Zeile", "", QLocale::German));
    addText(tag, TagItemType::AlbumMbid, "0f1e2d3c");
    addText(tag, TagItemType::RecordingMbid, "rec-id");
    addText(tag, TagItemType::ArtistWebsiteUrl, "http://artist.example/");
    add(tag, new RatingTagItem(1.0));
    const QByteArray cover = png(Qt::red);
    add(tag, new ArtworkTagItem(CodedImage(cover), ArtworkTagType::FrontCover, "front"));
    AudioTaggingOptions options = optionsFor(version, encoding);
    options.multipleArtistsInExtraFieldOnly = false;
    {
        // The inner block closes both files before the outside programs open the new one; until
        // then, written data might still be in a buffer.
        QFile in(base);
        QFile out(file);
        QVERIFY(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
        out.write(write(&tag, options) + in.readAll());
    }
    // The sound must be unchanged with the tag in front. A wrong tag size would make a reader
    // start the audio too early or too late.
    QCOMPARE(Oracle::audioMd5(file), Oracle::audioMd5(base));

    const QJsonObject seen = Oracle::mutagen(file);
    QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
    const QJsonObject frames = seen["id3"].toObject()["frames"].toObject();
    // A key that is missing gives an empty list, so an absent frame fails the comparison instead
    // of stopping the test.
    const auto texts = [&frames](const QString &key) {
        QStringList list;
        for (const QJsonValue &v : frames[key].toArray())
            list << v.toString();
        return list;
    };
    QCOMPARE(texts("TIT2"), QStringList{"Gr\u00fc\u00dfe \u2013 \u30c6\u30b9\u30c8"});
    QCOMPARE(texts("TPE1"), (QStringList{"One", "Two"}));
    QCOMPARE(texts("TALB"), QStringList{"Album"});
    QCOMPARE(texts("TRCK"), QStringList{"3/12"});
    QCOMPARE(texts("TPOS"), QStringList{"1"});
    QCOMPARE(texts("TCON"), QStringList{"Rock"});
    // mutagen converts older tags to the 2.4 frames when it loads them, so the separate date
    // frames of 2.3 and the short identifiers of 2.2 can be checked under the same keys in all
    // rows.
    QCOMPARE(texts("TDRC"), QStringList{"2004-05-06"});
    // mutagen's key for a comment holds the description and the language. The description is empty
    // here, which leaves two colons in a row.
    QCOMPARE(frames["COMM::eng"].toObject()["text"].toArray().first().toString(), QString("A comment"));
    QCOMPARE(frames["COMM:n:XXX"].toObject()["text"].toArray().first().toString(), QString("No language"));
    QCOMPARE(frames["USLT::deu"].toObject()["text"].toArray(), QJsonArray{QStringLiteral("Zeile")});
    QCOMPARE(frames["TXXX:MusicBrainz Album Id"].toObject()["text"].toArray().first().toString(), QString("0f1e2d3c"));
    QCOMPARE(frames["WOAR:http://artist.example/"].toString(), QString("http://artist.example/"));
    QCOMPARE(frames["APIC:front"].toObject()["size"].toInt(), cover.size());
    QCOMPARE(frames["APIC:front"].toObject()["type"].toInt(), 3);
    QVERIFY(frames.contains("UFID:http://musicbrainz.org"));
    QVERIFY(frames.contains("POPM:"));

    // TagLib names 2.2 frames by their later identifiers.
    if (!Oracle::hasTaglib())
        QSKIP("the TagLib reader was not built (no libtag1-dev)");
    // Only reached when the TagLib reader was built. Without it the row is reported as skipped,
    // although the mutagen checks above have run by then.
    const Oracle::Result result = Oracle::run(Oracle::taglibDump(), {QStringLiteral("id3"), file});
    QVERIFY2(result.ok(), result.err.constData());
    const QJsonObject taglib = QJsonDocument::fromJson(result.out).object();
    QCOMPARE(taglib["version"].toInt(), version);
    // A multimap, because COMM and TXXX occur more than once. A lookup with value() returns just
    // one of the frames, so it is used for identifiers that occur once, and values() for the
    // others.
    QMultiMap<QString, QJsonObject> byId;
    for (const QJsonValue &v : taglib["frames"].toArray())
        byId.insert(v.toObject()["id"].toString(), v.toObject());
    const auto fields = [&byId](const QString &id) {
        QStringList list;
        for (const QJsonValue &v : byId.value(id)["fields"].toArray())
            list << v.toString();
        return list;
    };
    QCOMPARE(fields("TIT2"), QStringList{"Gr\u00fc\u00dfe \u2013 \u30c6\u30b9\u30c8"});
    QCOMPARE(fields("TPE1"), (QStringList{"One", "Two"}));
    QCOMPARE(fields("TRCK"), QStringList{"3/12"});
    QStringList comments;
    for (const QJsonObject &f : byId.values("COMM"))
        comments << f["language"].toString() + ": " + f["text"].toString();
    // The map does not promise the order of the tag, so the texts are sorted. Capital letters come
    // before small ones, which puts "XXX" ahead of "eng".
    comments.sort();
    QCOMPARE(comments, (QStringList{"XXX: No language", "eng: A comment"}));
    QCOMPARE(byId.value("USLT")["language"].toString(), QString("deu"));
    QCOMPARE(byId.value("APIC")["size"].toInt(), cover.size());
    QCOMPARE(byId.value("APIC")["description"].toString(), QString("front"));
    QCOMPARE(byId.value("UFID")["identifier"].toString(), QString("rec-id"));
    // The highest rating, 1.0, uses the full range of the byte.
    QCOMPARE(byId.value("POPM")["rating"].toInt(), 255);
    QCOMPARE(byId.value("WOAR")["url"].toString(), QString("http://artist.example/"));
    // Other user texts, such as the artist list, stand in the tag as well, so the album identifier
    // is searched among all of them.
    bool albumId = false;
    for (const QJsonObject &f : byId.values("TXXX"))
        albumId = albumId || (f["description"].toString() == "MusicBrainz Album Id" && f["fields"].toArray().first().toString() == "0f1e2d3c");
    QVERIFY(albumId);
}

} // namespace Id3v2WritingTests

// Stands outside the namespace and names the class in full. The moc include after it is needed
// because the Q_OBJECT class is declared in a source file and not in a header.
QUAVERO_TEST_GUILESS_MAIN(Id3v2WritingTests::TestId3v2Writing)
#include "tst_id3v2writing.moc"
