// MP4 tag reading from byte-built files: what each kind of item box becomes (text, integer and
// freeform tables, covers, unknown boxes), the tag's position information, the ID3v2 tags of
// "ID32" boxes, and the requested types.
#include "support/TestMain.h"

#include "support/Mp4TestBytes.h"
#include "support/ThrownException.h"

#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioTag.h"
#include "tagutil/DiscTocTagItem.h"
#include "tagutil/LocalizedTextTagItem.h"
#include "tagutil/TagInfo.h"
#include "tagutil/UnknownDataTagItem.h"
#include "tagutil/UnknownMp4StringTagItem.h"
#include "tagutil/UserDefinedTextTagItem.h"
#include "tagutil/streamio/Mp4StreamIo.h"

#include <QImage>

namespace Mp4TagReadingTests {

using namespace TestSupport;

namespace {

// An item as text: the type number, then its value and the fields that matter here.
QString describe(const TagItem *item)
{
    // The type number leads each line, so a right value under a wrong type still fails. A title
    // "T" reads as "104 T".
    const QString type = QString::number(int(item->type())) + QLatin1Char(' ');
    switch (item->type()) {
    case TagItemType::UnknownMp4String: {
        const auto *unknown = static_cast<const UnknownMp4StringTagItem *>(item);
        // All four fields are joined even when empty, so missing ones show as bars: a plain text
        // box without mean and name gives "117 xid |id||".
        return type + QStringList{unknown->key(), unknown->text(), unknown->mean(), unknown->name()}.join(QLatin1Char('|'));
    }
    case TagItemType::UnknownMp4Data: {
        const auto *unknown = static_cast<const UnknownDataTagItem *>(item);
        // The bytes include the 8 at the start of the "data" box, so the rows also check that
        // version and type indicator are kept.
        return type + unknown->key() + QLatin1Char('|') + QString::fromLatin1(unknown->data().toHex());
    }
    case TagItemType::UserDefinedText: {
        const auto *text = static_cast<const UserDefinedTextTagItem *>(item);
        return type + text->description() + QLatin1Char('=') + text->text();
    }
    case TagItemType::Comment:
    case TagItemType::Lyrics: {
        // Both types share this base class, so one cast serves them. The description stands
        // between text and language, and an empty one leaves two bars, as in "21 nice||English".
        const auto *text = static_cast<const LocalizedTextTagItem *>(item);
        return type + QStringList{text->text(), text->description(), QLocale::languageToString(text->language())}.join(QLatin1Char('|'));
    }
    case TagItemType::Artwork: {
        // Covers are compared by byte count, not by content, together with their kind and
        // description.
        const auto *cover = static_cast<const ArtworkTagItem *>(item);
        return type + QStringLiteral("%1 bytes, type %2, '%3'")
                          .arg(cover->image().data().size())
                          .arg(int(cover->artworkType()))
                          .arg(cover->description());
    }
    case TagItemType::Rating:
        return type + QString::number(item->value().toDouble());
    case TagItemType::DiscToc:
        return type + static_cast<const DiscTocTagItem *>(item)->toTocString(DiscTocTagItem::HexAudioTracks);
    default:
        // Printed as 0 or 1, to match BooleanText() whatever words toString() would use.
        if (item->dataType() == TagItemDataType::Boolean)
            return type + QString::number(int(item->value().toBool()));
        // Gives the display form of the value, which is why the rows expect "Germany" for the code
        // DE and "German" for deu.
        return type + item->toString(QString());
    }
}

QStringList describe(const QList<TagItem *> &items)
{
    QStringList result;
    for (const TagItem *item : items)
        result << describe(item);
    return result;
}

// Encodes a real picture at run time. Its size depends on the JPEG encoder in use, so rows must
// take it from the result and not from a constant.
QByteArray jpegBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    return CodedImage(image, QStringLiteral("JPEG"), -1).data();
}

// An "ID32" box: version and flags, the packed language code, then the ID3v2 tag.
QByteArray id32Box(const QString &type, const QByteArray &tag)
{
    // Six bytes stand between the box header and the tag; id32Boxes() counts on them in its
    // offsets.
    return mp4Box(type, QByteArray(4, '\0') + QByteArray::fromHex("15C7") + tag);
}

// An ID3v2.4 tag with one TIT2 frame of a UTF-8 text.
QByteArray id3v2Tag(const QByteArray &title)
{
    const QByteArray frameBody = QByteArray(1, '\x03') + title;
    // ID3v2.4 stores sizes with seven bits per byte. The plain number written here is the same
    // below 128, so it suits titles of up to 126 bytes plus the encoding byte.
    const QByteArray frame = QByteArray("TIT2") + mp4UInt32(quint32(frameBody.size())) + QByteArray(2, '\0') + frameBody;
    QByteArray size(4, '\0');
    // Spreads the size over four bytes of seven bits, the lowest into the last byte. "ID3 Title"
    // has a body of 10 bytes and a frame of 20, giving 00 00 00 14; a size of 200 would give 00 00
    // 01 48.
    for (int i = 0; i < 4; ++i)
        size[3 - i] = char((frame.size() >> (7 * i)) & 0x7F);
    // The length is given explicitly because the text has zero bytes in it.
    return QByteArray("ID3\x04\x00\x00", 6) + size + frame;
}

QList<AudioTag *> readTags(const QByteArray &file, const QList<AudioTagType> &types, QObject *parent)
{
    // Opened for reading only, so the reader has to manage without changing the file.
    MemoryStream stream(file, QIODevice::ReadOnly);
    stream.setName(QStringLiteral("/music/song.m4a"));
    // An empty type list asks for everything. The tags become children of the parent and are
    // deleted with it, so callers must keep the parent alive while they use them.
    return Mp4StreamIo::instance()->readTags_E(&stream, types, nullptr, parent);
}

} // namespace

// Each test builds its file from boxes in memory, reads it through readTags() and compares the
// lines that describe() makes of the items. The tags belong to a local QObject in each test, so
// nothing is shared between tests.
class TestMp4TagReading : public QObject
{
    Q_OBJECT

private slots:
    // Each row holds the content of the item list as bytes and the expected items in the order of
    // their boxes. An empty expected list means that no tag is returned at all.
    void items_data()
    {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QStringList>("expected");

        const QString iTunes = QStringLiteral("com.apple.iTunes");
        // Text items.
        QTest::newRow("title") << mp4TextItem(QStringLiteral("©nam"), QStringLiteral(" Grüße \n 𝄞 "))
                               << QStringList{QStringLiteral("104  Grüße \n 𝄞 ")};
        // The length of 10 takes in the zero character and "rest". Without it the literal would
        // end at "Album" and the row would test nothing.
        QTest::newRow("text stops at a zero character")
            << mp4Item(QStringLiteral("©alb"), 1, QByteArray("Album\0rest", 10)) << QStringList{"1 Album"};
        QTest::newRow("line breaks become LF")
            << mp4TextItem(QStringLiteral("©lyr"), QStringLiteral("one\r\ntwo")) << QStringList{"58 one\ntwo||English"};
        QTest::newRow("comment") << mp4TextItem(QStringLiteral("©cmt"), QStringLiteral("nice"))
                                 << QStringList{"21 nice||English"};
        // Two box types lead to the same item type. Both values are kept, neither replaces the
        // other.
        QTest::newRow("grouping by both types")
            << mp4TextItem(QStringLiteral("©grp"), QStringLiteral("a")) + mp4TextItem(QStringLiteral("grup"), QStringLiteral("b"))
            << QStringList{"49 a", "49 b"};
        QTest::newRow("description by both types")
            << mp4TextItem(QStringLiteral("desc"), QStringLiteral("a")) + mp4TextItem(QStringLiteral("ldes"), QStringLiteral("b"))
            << QStringList{"27 a", "27 b"};
        // The time is kept as well, shown without the "T" and "Z" of the stored form.
        QTest::newRow("release date") << mp4TextItem(QStringLiteral("©day"), QStringLiteral("2001-05-06T10:11:12Z"))
                                      << QStringList{"94 2001-05-06 10:11:12"};
        QTest::newRow("release year") << mp4TextItem(QStringLiteral("©day"), QStringLiteral("1999"))
                                      << QStringList{"94 1999"};
        // The text cannot become a date item, so it is kept as an unknown text with its box type,
        // and the value is not lost.
        QTest::newRow("release date without a date is kept")
            << mp4TextItem(QStringLiteral("©day"), QStringLiteral("someday")) << QStringList{"117 ©day|someday||"};
        // A text of nothing but blanks and line breaks is dropped, whereas the title row above
        // keeps the blanks around its words.
        QTest::newRow("blank text adds nothing") << mp4TextItem(QStringLiteral("©nam"), QStringLiteral(" \n "))
                                                 << QStringList{};
        // Eight bytes are just version, type indicator and four more bytes, with no value behind
        // them.
        QTest::newRow("8-byte data box is skipped") << mp4Box(QStringLiteral("©nam"), mp4Box(QStringLiteral("data"), QByteArray(8, '\0')))
                                                    << QStringList{};
        QTest::newRow("unknown text box") << mp4TextItem(QStringLiteral("xid "), QStringLiteral("id"))
                                          << QStringList{"117 xid |id||"};
        // Several values can be stored as several "data" boxes in one item box or as several item
        // boxes, as in the next row. Both give the same items in the same order.
        QTest::newRow("two data boxes give two items")
            << mp4Box(QStringLiteral("©ART"), mp4DataBox(1, "A") + mp4DataBox(1, "B")) << QStringList{"11 A", "11 B"};
        QTest::newRow("two item boxes of one name give two items")
            << mp4Box(QStringLiteral("©ART"), mp4DataBox(1, "A")) + mp4Box(QStringLiteral("©ART"), mp4DataBox(1, "B"))
            << QStringList{"11 A", "11 B"};
        QTest::newRow("freeform with two data boxes")
            << mp4Box(QStringLiteral("----"), mp4FreeformPart(QStringLiteral("mean"), QStringLiteral("com.apple.iTunes"))
                                                  + mp4FreeformPart(QStringLiteral("name"), QStringLiteral("ARTISTS"))
                                                  + mp4DataBox(1, "A") + mp4DataBox(1, "B"))
            << QStringList{"11 A", "11 B"};
        // The first byte is the version, the next three are the type indicator, hence 01 000001 in
        // the expected bytes. A version other than 0 makes the reader keep the whole body, even
        // for a box type it knows.
        QTest::newRow("version not 0 is unknown data")
            << mp4Box(QStringLiteral("©nam"), mp4Box(QStringLiteral("data"), mp4DataBody(1, "T", 1)))
            << QStringList{"116 ©nam|0100000100000000" + QString::fromLatin1(QByteArray("T").toHex())};
        // An indicator the reader does not handle as text is treated the same way: the body is
        // kept with its 8 leading bytes and the 54 of "T".
        QTest::newRow("unknown type indicator") << mp4Item(QStringLiteral("©nam"), 2, "T")
                                                << QStringList{"116 ©nam|000000020000000054"};

        // Integer items.
        QTest::newRow("trkn of 8 bytes") << mp4Item(QStringLiteral("trkn"), 0, QByteArray::fromHex("00000005000C0000"))
                                         << QStringList{"108 5", "106 12"};
        // A count of 0 means that no count is known, so it gives no item.
        QTest::newRow("trkn of 6 bytes without count")
            << mp4Item(QStringLiteral("trkn"), 0, QByteArray::fromHex("000000050000")) << QStringList{"108 5"};
        // Too short for number and count, so the 5 is not taken either.
        QTest::newRow("trkn of 4 bytes") << mp4Item(QStringLiteral("trkn"), 0, QByteArray::fromHex("00000005"))
                                         << QStringList{};
        QTest::newRow("disk") << mp4Item(QStringLiteral("disk"), 0, QByteArray::fromHex("000000010002"))
                              << QStringList{"30 1", "28 2"};
        // Ratings run from 1 to 100. The lower end 1 reads as 0 and the upper end 100 as 1, while
        // values outside the range, 0 and 101, add nothing.
        QTest::newRow("rate 0") << mp4Item(QStringLiteral("rate"), 21, mp4UInt16(0)) << QStringList{};
        QTest::newRow("rate 1") << mp4Item(QStringLiteral("rate"), 21, mp4UInt16(1)) << QStringList{"87 0"};
        QTest::newRow("rate 100") << mp4Item(QStringLiteral("rate"), 21, mp4UInt16(100)) << QStringList{"87 1"};
        QTest::newRow("rate 101") << mp4Item(QStringLiteral("rate"), 21, mp4UInt16(101)) << QStringList{};
        // 1 is true and 2 is false. 0 makes no statement, so it must not be read as false.
        QTest::newRow("rtng 0") << mp4Item(QStringLiteral("rtng"), 21, QByteArray(1, '\0')) << QStringList{};
        QTest::newRow("rtng 1") << mp4Item(QStringLiteral("rtng"), 21, QByteArray(1, '\1'))
                                << QStringList{"40 " + BooleanText(true)};
        QTest::newRow("rtng 2") << mp4Item(QStringLiteral("rtng"), 21, QByteArray(1, '\2'))
                                << QStringList{"40 " + BooleanText(false)};
        // The genre numbers start at 1, so 1 is the first genre, Blues. 0 and 257 name none and
        // are dropped.
        QTest::newRow("gnre 1") << mp4Item(QStringLiteral("gnre"), 0, mp4UInt16(1)) << QStringList{"48 Blues"};
        QTest::newRow("gnre 0") << mp4Item(QStringLiteral("gnre"), 0, mp4UInt16(0)) << QStringList{};
        QTest::newRow("gnre 257") << mp4Item(QStringLiteral("gnre"), 0, mp4UInt16(257)) << QStringList{};
        QTest::newRow("tmpo") << mp4Item(QStringLiteral("tmpo"), 21, mp4UInt16(120)) << QStringList{"19 120"};
        QTest::newRow("tmpo 0") << mp4Item(QStringLiteral("tmpo"), 21, mp4UInt16(0)) << QStringList{};
        QTest::newRow("movement") << mp4Item(QStringLiteral("©mvi"), 21, mp4UInt16(2)) + mp4Item(QStringLiteral("©mvc"), 21, mp4UInt16(3))
                                  << QStringList{"65 2", "64 3"};
        // For these flags 0 is a real false and gives an item, unlike in "rtng". A value other
        // than 1, the 2 here, counts as true.
        QTest::newRow("flags") << mp4Item(QStringLiteral("cpil"), 21, "\1") + mp4Item(QStringLiteral("pgap"), 21, QByteArray(1, '\0'))
                                      + mp4Item(QStringLiteral("pcst"), 21, "\2") + mp4Item(QStringLiteral("shwm"), 21, "\1")
                               << QStringList{"72 " + BooleanText(true), "47 " + BooleanText(false),
                                              "53 " + BooleanText(true), "52 " + BooleanText(true)};
        // The tempo needs two bytes; a value of one byte is dropped rather than read as a smaller
        // number.
        QTest::newRow("integer too short") << mp4Item(QStringLiteral("tmpo"), 21, "\1") << QStringList{};
        QTest::newRow("unknown integer box") << mp4Item(QStringLiteral("stik"), 21, "\1")
                                             << QStringList{"116 stik|000000150000000001"};

        // Covers.
        const QByteArray jpeg = jpegBytes();
        // The second cover has an image indicator but no image in it. It is kept with its 12 bytes
        // all the same, so no cover is lost for being undecodable.
        QTest::newRow("two covers") << mp4Box(QStringLiteral("covr"), mp4DataBox(13, jpeg) + mp4DataBox(14, "not an image"))
                                    << QStringList{QStringLiteral("16 %1 bytes, type 3, ''").arg(jpeg.size()),
                                                   "16 12 bytes, type 3, ''"};
        // The image indicator makes a cover within "covr" alone; in another box the body is kept
        // as unknown data, 0d being the 13 and 6162 the "ab".
        QTest::newRow("image data outside covr") << mp4Item(QStringLiteral("xcvr"), 13, "ab")
                                                 << QStringList{"116 xcvr|0000000d000000006162"};

        // Freeform items.
        QTest::newRow("freeform MusicBrainz id")
            << mp4FreeformItem(iTunes, QStringLiteral("MusicBrainz Album Id"), 1, "id-1") << QStringList{"5 id-1"};
        // Names are matched regardless of case and of blanks, underscores and hyphens between the
        // words, in line with the lower-case keys of the freeform table.
        QTest::newRow("freeform name in another form")
            << mp4FreeformItem(iTunes, QStringLiteral("musicbrainz_album-ID"), 1, "id-1") << QStringList{"5 id-1"};
        QTest::newRow("freeform artists") << mp4FreeformItem(iTunes, QStringLiteral("ARTISTS"), 1, "A")
                                          << QStringList{"11 A"};
        // A missing mean is treated like com.apple.iTunes, so the name is still looked up in the
        // table.
        QTest::newRow("freeform without a mean box")
            << mp4Box(QStringLiteral("----"), mp4FreeformPart(QStringLiteral("name"), QStringLiteral("MOOD")) + mp4DataBox(1, "calm"))
            << QStringList{"62 calm"};
        // The table applies to the iTunes mean. Under another mean even a known name such as
        // ARTISTS stays an unknown text, with both parts kept so that it can be written back.
        QTest::newRow("freeform with another mean")
            << mp4FreeformItem(QStringLiteral("org.example"), QStringLiteral("ARTISTS"), 1, "A")
            << QStringList{"117 ----|A|org.example|ARTISTS"};
        QTest::newRow("freeform name not in the table")
            << mp4FreeformItem(iTunes, QStringLiteral("My Field"), 1, "v") << QStringList{"121 My Field=v"};
        QTest::newRow("freeform without a name adds nothing")
            << mp4Box(QStringLiteral("----"), mp4FreeformPart(QStringLiteral("mean"), iTunes) + mp4DataBox(1, "v"))
            << QStringList{};
        // One text can hold number and count, separated by a slash, and then gives two items.
        QTest::newRow("freeform track number")
            << mp4FreeformItem(iTunes, QStringLiteral("iTunes_CDDB_TrackNumber"), 1, "3/9") << QStringList{"108 3", "106 9"};
        QTest::newRow("freeform disc TOC") << mp4FreeformItem(iTunes, QStringLiteral("iTunes_CDDB_1"), 1, "2+96+5000+9000")
                                           << QStringList{"32 2+96+5000+9000"};
        // Unlike an unlisted name, which becomes a user-defined text, a listed name with an
        // unreadable TOC stays an unknown text with mean and name.
        QTest::newRow("freeform damaged disc TOC keeps its name")
            << mp4FreeformItem(iTunes, QStringLiteral("iTunes_CDDB_1"), 1, "not a toc")
            << QStringList{"117 ----|not a toc|com.apple.iTunes|iTunes_CDDB_1"};
        QTest::newRow("freeform language") << mp4FreeformItem(iTunes, QStringLiteral("LANGUAGE"), 1, "deu")
                                           << QStringList{"55 German"};
        // Here the unreadable value does become a user-defined text under its name, unlike the
        // damaged TOC above.
        QTest::newRow("freeform unknown language code is kept")
            << mp4FreeformItem(iTunes, QStringLiteral("LANGUAGE"), 1, "qqq") << QStringList{"121 LANGUAGE=qqq"};
        // Each name gives its own item, and the code may be in lower case. With the writer storing
        // a country under both names, this is where doubled countries come from.
        QTest::newRow("freeform country by both names")
            << mp4FreeformItem(iTunes, QStringLiteral("MusicBrainz Album Release Country"), 1, "DE")
                   + mp4FreeformItem(iTunes, QStringLiteral("Country"), 1, "fr")
            << QStringList{"93 Germany", "93 France"};
        QTest::newRow("freeform original year") << mp4FreeformItem(iTunes, QStringLiteral("ORIGINAL YEAR"), 1, "1999-02")
                                                << QStringList{"71 1999-02"};
        // The data kept is the whole body, "mean" and "name" boxes included. Without them the item
        // could not be written back under its name.
        QTest::newRow("binary freeform keeps its mean and name")
            << mp4FreeformItem(iTunes, QStringLiteral("Encoding Params"), 0, "vers")
            << QStringList{"116 ----|" + QString::fromLatin1((mp4FreeformPart(QStringLiteral("mean"), iTunes)
                                                             + mp4FreeformPart(QStringLiteral("name"), QStringLiteral("Encoding Params"))
                                                             + mp4DataBox(0, "vers"))
                                                                .toHex())};
    }

    void items()
    {
        QFETCH(QByteArray, items);
        QFETCH(QStringList, expected);

        QObject parent;
        const QList<AudioTag *> tags = readTags(mp4FileWithItems(items), {}, &parent);
        // Items that are all dropped must not leave an empty tag behind, so the list itself has to
        // be empty.
        if (expected.isEmpty()) {
            QVERIFY(tags.isEmpty());
            return;
        }
        // Checked before first() is used, which needs a list that is not empty.
        QCOMPARE(tags.size(), 1);
        QCOMPARE(tags.first()->parent(), &parent);
        QCOMPARE(describe(tags.first()->tagItems()), expected);
    }

    void tagInfo()
    {
        const QByteArray items = mp4TextItem(QStringLiteral("©nam"), QStringLiteral("T"));
        QObject parent;
        // ftyp (20 bytes), moov (8), udta (8), meta (12), hdlr (33): the item list starts at 81.
        const QByteArray before = mp4FileWithItems(items);
        AudioTag *tag = readTags(before, {}, &parent).first();
        QCOMPARE(tag->info()->tagType(), AudioTagType::Mp4);
        QCOMPARE(tag->info()->offset(), qint64(81));
        // The size counts the 8 header bytes of the item list along with the items in it.
        QCOMPARE(tag->info()->size(), items.size() + 8);
        // The data entry is there but empty, so the two checks belong together: an empty result
        // alone would not show whether the entry exists.
        QVERIFY(tag->info()->contains(TagInfo::DataKey));
        QVERIFY(tag->info()->data().isEmpty());
        // The item list stands in front of the media data in this file.
        QCOMPARE(tag->info()->isPrepended(), true);

        // Media data in front of the item list, and none at all.
        const QByteArray media = mp4Box(QStringLiteral("mdat"), "m");
        // The last 24 bytes are the "mdat" box of the built file. They are cut off, and a small
        // "mdat" is put behind the 20 bytes of "ftyp", so the item list now follows the media
        // data.
        const QByteArray after = before.left(20) + media + before.mid(20, before.size() - 20 - 24);
        QCOMPARE(readTags(after, {}, &parent).first()->info()->isPrepended(), false);
        const QByteArray without = before.left(before.size() - 24);
        // Without media data there is nothing to be in front of, so the entry is missing instead
        // of being false.
        QVERIFY(!readTags(without, {}, &parent).first()->info()->contains(TagInfo::PrependedKey));
    }

    void id32Boxes()
    {
        const QByteArray items = mp4TextItem(QStringLiteral("©nam"), QStringLiteral("MP4 Title"));
        QByteArray file = mp4FileWithItems(items);
        // The ID32 boxes go into "meta" after the item list: grow moov, udta and meta by their size.
        const QByteArray id32 = id32Box(QStringLiteral("ID32"), id3v2Tag("ID3 Title"))
                                + id32Box(QStringLiteral("id32"), id3v2Tag("Lower"))
                                + id32Box(QStringLiteral("ID32"), QByteArray("no tag here"));
        const int moovAt = 20;
        const int metaEnd = file.size() - 24; // before mdat
        // Inserted at the end of "meta", which is also the end of "udta" and "moov", so these
        // three are the boxes whose sizes no longer fit.
        file.insert(metaEnd, id32);
        // The three headers follow one another at 20, 28 and 36, each starting with its big-endian
        // size. With one size left unchanged, the new boxes would lie partly outside their parent.
        for (const int at : {moovAt, moovAt + 8, moovAt + 16})
            file.replace(at, 4, mp4UInt32(qFromBigEndian<quint32>(file.constData() + at) + quint32(id32.size())));

        QObject parent;
        const QList<AudioTag *> all = readTags(file, {}, &parent);
        // Three boxes went in, but the one without an ID3v2 tag is passed over. The MP4 tag comes
        // first, then the others in file order, the lower-case box type included.
        QCOMPARE(all.size(), 3);
        QCOMPARE(all.at(0)->tagType(), AudioTagType::Mp4);
        QCOMPARE(all.at(1)->tagType(), AudioTagType::Id3v2);
        QCOMPARE(describe(all.at(1)->tagItems()), QStringList{"104 ID3 Title"});
        QCOMPARE(describe(all.at(2)->tagItems()), QStringList{"104 Lower"});
        // Offsets count from the start of the file: the tag starts behind the box header and the
        // six bytes of version, flags and language.
        QCOMPARE(all.at(1)->info()->offset(), qint64(metaEnd + 8 + 6));
        // The frames begin behind the 10 bytes of the ID3v2 header.
        QCOMPARE(all.at(1)->info()->bodyOffset(), qint64(metaEnd + 8 + 6 + 10));
        QCOMPARE(all.at(1)->info()->isPrepended(), true);

        // The ID3v2 tags come along with a request for MP4 tags. Asking this reader for ID3v2
        // alone gives nothing, although the file has such tags.
        QCOMPARE(readTags(file, {AudioTagType::Mp4}, &parent).size(), 3);
        QVERIFY(readTags(file, {AudioTagType::Id3v2}, &parent).isEmpty());
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<quint32>("id");

        QTest::newRow("no ftyp") << mp4Box(QStringLiteral("moov")) << quint32(0xaf0eddf5_msg);
        // The file is well formed; the brand alone makes the reader refuse it.
        QTest::newRow("3GP brand") << mp4Ftyp("3gp4") + mp4Box(QStringLiteral("moov")) << quint32(0xb97a0c5f_msg);
        // A size of 3 cannot even cover the 8 bytes of the header, so stepping on by it would land
        // inside the same box.
        QTest::newRow("box below its header") << mp4Ftyp() + mp4Header(3, QStringLiteral("moov")) + QByteArray(8, '\0')
                                              << quint32(0x0f9146c4_msg);
    }

    void refusedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(quint32, id);

        QObject parent;
        // Tags and audio attributes are read through separate entry points, and both must refuse
        // the file with the same id. The second check makes a fresh stream, so it does not depend
        // on where the first one stopped.
        QUAVERO_COMPARE_THROWN(readTags(bytes, {}, &parent), id);
        QUAVERO_COMPARE_THROWN(
            MemoryStream stream(bytes, QIODevice::ReadOnly); Mp4StreamIo::instance()->readAudioAttributes_E(&stream, nullptr),
            id);
    }

    void fileWithoutItems()
    {
        QObject parent;
        // A valid file without an item list is no error: the result is empty and nothing is
        // thrown, in contrast to the refused files above.
        QVERIFY(readTags(mp4Ftyp() + mp4Box(QStringLiteral("moov")), {}, &parent).isEmpty());
    }

private:
    // Mirrors how describe() prints a flag, so the two must be changed together.
    static QString BooleanText(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }
};

} // namespace Mp4TagReadingTests

QUAVERO_TEST_GUILESS_MAIN(Mp4TagReadingTests::TestMp4TagReading)
#include "tst_mp4tagreading.moc"
