// The item boxes that MP4 metadata gets for tag items: their bytes for the cases with rules of their
// own, every supported type read back equal after a save, and what mutagen reads of a real file.
#include "support/TestMain.h"

#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/TagItemValues.h"
#include "support/TestCatalogue.h"
#include "support/TestFiles.h"
#include "support/ThrownException.h"

#include "coreutil/FileStream.h"
#include "coreutil/MemoryStream.h"
#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/CommentTagItem.h"
#include "tagutil/DiscTocTagItem.h"
#include "tagutil/LyricsTagItem.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"
#include "tagutil/UnknownDataTagItem.h"
#include "tagutil/UnknownMp4StringTagItem.h"
#include "tagutil/UserDefinedLinkTagItem.h"
#include "tagutil/UserDefinedTextTagItem.h"
#include "tagutil/streamio/Mp4Box.h"
#include "tagutil/streamio/Mp4StreamIo.h"
#include "tagutil/streamio/Mp4TagEncoding.h"
#include "tagutil/streamio/Mp4TagWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>

#include <memory>

// Drives the writing side at three depths: the box tree that Mp4TagEncoding builds in memory, a
// save into a tiny in-memory file that Mp4StreamIo reads again, and two saves into a copy of a
// real file. Items are allocated by the helpers and handed to an AudioTag, whose groups by type
// decide the order of the boxes. The expected strings use the notation of encoded_E(), so a change
// there affects each row of itemBoxes_data(). The metatype declared here is what lets a test table
// column hold a list of items.
Q_DECLARE_METATYPE(QList<TagItem *>)

namespace Mp4TagEncodingTests {

using TestSupport::Fixtures;
using TestSupport::Oracle;
using TestSupport::tagItem;

namespace {

// The smallest file the MP4 reader and writer take: a brand, an empty "moov" and media data.
QByteArray minimalMp4()
{
    // The size field is big-endian and counts its own 8 header bytes: an empty "moov" gets 8, and
    // "mdat" with the 5 bytes of "media" gets 13.
    auto box = [](const QByteArray &type, const QByteArray &body) {
        QByteArray size(4, '\0');
        qToBigEndian<quint32>(quint32(body.size() + 8), size.data());
        return size + type + body;
    };
    // The brand body contains zero bytes, so its length is given explicitly; without it the text
    // would end after "M4A ". The media data stands behind "moov", where a growing "moov" has to
    // take it into account.
    return box("ftyp", QByteArray("M4A \0\0\0\0", 8)) + box("moov", QByteArray()) + box("mdat", "media");
}

// The item boxes of the tag as text: per item box its type, then each child as "type=bytes", the
// "data" bodies in hex, "mean" and "name" as their text.
QStringList encoded_E(const AudioTag &tag, const AudioTaggingOptions &options)
{
    Mp4Box ilst(QStringLiteral("ilst"), QByteArray());
    // The map is kept in a variable so that both iterators belong to the same object. It is sorted
    // by type, so boxes come out in the order of the type values and not in the order the items
    // were appended.
    const QMap<TagItemType, QList<TagItem *>> groups = tag.tagItemGroups();
    for (auto group = groups.cbegin(); group != groups.cend(); ++group)
        Mp4TagEncoding::createMp4TagBoxes_E(&ilst, &tag, &options, group.key(), group.value());
    QStringList result;
    for (const Mp4Box *item : qAsConst(ilst.children)) {
        QStringList parts{item->type};
        // An item box with bytes of its own is a binary freeform item, whose inner boxes are not
        // split into children but held as one body.
        if (!item->data.isEmpty())
            parts << QStringLiteral("body=") + QString::fromLatin1(item->data.toHex());
        // "data" bodies are shown whole, with their 8 leading bytes, so a wrong type indicator
        // fails the comparison. For "mean" and "name" the first four bytes, version and flags, are
        // cut off before the text is decoded.
        for (const Mp4Box *child : item->children) {
            if (child->type == QLatin1String("data"))
                parts << QStringLiteral("data=") + QString::fromLatin1(child->data.toHex());
            else
                parts << child->type + QLatin1Char('=') + QString::fromUtf8(child->data.mid(4));
        }
        result << parts.join(QLatin1Char(' '));
    }
    return result;
}

QString hexOfText(const QByteArray &utf8)
{
    // toHex() writes lower-case digits, so hex constants in the expected strings must be lower
    // case as well.
    return QString::fromLatin1(utf8.toHex());
}

// Appends in list order, which matters for repeated items of one type. The caller owns the
// returned tag; both callers put it into a unique_ptr.
AudioTag *tagOf(const QList<TagItem *> &items)
{
    auto *tag = new AudioTag;
    for (TagItem *item : items)
        tag->appendTagItem(item);
    return tag;
}

// Type indicator 1 for text and four zero bytes come before the text itself. "One" becomes
// data=0000000100000000 followed by 4f6e65.
QString textData(const QByteArray &utf8)
{
    return QStringLiteral("data=0000000100000000") + hexOfText(utf8);
}

// One sample item of the type, as the MP4 reader gives it back (English comments without a
// description, front covers).
QList<TagItem *> sampleItems(TagItemType type, const QByteArray &jpeg)
{
    // Types that have a class of their own, or that take only certain values, are listed here; the
    // remaining ones get a value by their data type further down. A new supported type with
    // restricted values needs a case here, or its row gets a text that may not survive the round
    // trip.
    switch (type) {
    case TagItemType::Artwork:
        return {new ArtworkTagItem(CodedImage(jpeg), ArtworkTagType::FrontCover, QString())};
    case TagItemType::Comment:
        return {new CommentTagItem(QStringLiteral("Kommentar ü"), QString(), QLocale::English)};
    case TagItemType::Lyrics:
        return {new LyricsTagItem(QStringLiteral("la\nla"), QString(), QLocale::English)};
    case TagItemType::DiscToc:
        return {DiscTocTagItem::fromTocString_E(QStringLiteral("2+96+5000+9000"), nullptr)};
    case TagItemType::UnknownMp4Data:
        // The bytes start with the 8-byte head of a "data" box, here with the integer indicator
        // 0x15, then the value 0102. Because the box type is not a known one, the reader returns
        // these bytes as they are.
        return {new UnknownMp4DataTagItem(QStringLiteral("xyz "), QByteArray::fromHex("00000015000000000102"))};
    case TagItemType::UnknownMp4String:
        // Covers both forms of unknown text: a plain box type and a freeform item. The freeform
        // mean must not be com.apple.iTunes, since a name that is not in the table would then be
        // read back as a user-defined text.
        return {new UnknownMp4StringTagItem(QStringLiteral("xid "), QStringLiteral("v"), QString(), QString()),
                new UnknownMp4StringTagItem(QStringLiteral("----"), QStringLiteral("w"), QStringLiteral("org.example"),
                                            QStringLiteral("N"))};
    case TagItemType::UserDefinedLink:
        return {new UserDefinedLinkTagItem(QStringLiteral("http://example.org/"), QStringLiteral("Home"))};
    case TagItemType::UserDefinedText:
        return {new UserDefinedTextTagItem(QStringLiteral("v"), QStringLiteral("My Text"))};
    case TagItemType::TrackCount:
        // A count is written into the box of its number, and without a number no box is made at
        // all. So the number has to come along, and it is compared too.
        return {tagItem(TagItemType::TrackNumber, 3), tagItem(type, 12)};
    case TagItemType::DiscCount:
        return {tagItem(TagItemType::DiscNumber, 1), tagItem(type, 2)};
    case TagItemType::Language:
        // Has to be a real language code: it is written as "deu" and mapped back on reading, while
        // an unknown code would return as a user-defined text.
        return {tagItem(type, "de")};
    case TagItemType::ReleaseCountry:
        return {tagItem(type, "DE")};
    case TagItemType::Script:
        return {tagItem(type, "Latn")};
    case TagItemType::Rating:
        // Full rating is written as 100 and read as exactly 1, so the comparison is not troubled
        // by rounding.
        return {tagItem(type, 1.0)};
    default:
        break;
    }
    switch (TagItem::dataType(type)) {
    case TagItemDataType::Boolean:
        return {tagItem(type, true)};
    case TagItemDataType::DateTime:
        return {tagItem(type, "2001-02-03")};
    case TagItemDataType::Integer:
        return {tagItem(type, 7)};
    default:
        // The text has a two-byte character and one outside the 16-bit range, which is a surrogate
        // pair in a QString and four bytes in UTF-8.
        return {tagItem(type, QStringLiteral("Wert \u00fc \U0001F600"))};
    }
}

// A QList<TagItem *> does not convert to a QList<const TagItem *>, although the single pointers
// do. Only the pointers are copied; the items stay with their owner.
QList<const TagItem *> constItems(const QList<TagItem *> &items)
{
    QList<const TagItem *> result;
    for (const TagItem *item : items)
        result << item;
    return result;
}

} // namespace

// Qt Test pairs each "_data" slot with the test slot of the same name and runs that test once per
// row, so the two must be renamed together. Each row of itemBoxes() encodes without any file,
// while the other tests go through Mp4TagWriter.
class TestMp4TagEncoding : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test function, so the catalogue is loaded before
    // anything is encoded or thrown.
    void initTestCase() { TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml")); }
    void itemBoxes_data();
    void itemBoxes();
    void everySupportedTypeReadsBack_data();
    void everySupportedTypeReadsBack();
    void coversWithoutBytesFailTheWrite();
    void mutagenReadsTheValues();
};

// Each row gives the items in tag order, the artist option, and the boxes in the notation of
// encoded_E(). Items of different types can therefore appear in another order in the expected list
// than in the tag.
void TestMp4TagEncoding::itemBoxes_data()
{
    QTest::addColumn<QList<TagItem *>>("items");
    QTest::addColumn<bool>("artistsInExtraField");
    QTest::addColumn<QStringList>("expected");
    // Builds the text of a freeform item with the default mean. Further values of the same item
    // are appended by the rows as more "data" parts.
    auto freeform = [](const QString &name, const QByteArray &value) {
        return QStringLiteral("---- mean=com.apple.iTunes name=") + name + QLatin1Char(' ') + textData(value);
    };
    const QString nam = QStringLiteral("\u00a9nam ");
    const QString art = QStringLiteral("\u00a9ART ");

    // Several values share one item box, a "data" box each: other readers keep only one of several
    // item boxes of a name.
    QTest::newRow("two titles, in tag order")
        << QList<TagItem *>{tagItem(TagItemType::Title, "One"), tagItem(TagItemType::Title, "Two")} << true
        << QStringList{nam + textData("One") + ' ' + textData("Two")};
    // An empty text still gets its box, with the 8 leading bytes and nothing after them. The
    // reader skips a "data" box of that length, so such a title does not come back.
    QTest::newRow("empty title") << QList<TagItem *>{tagItem(TagItemType::Title, QString())} << true
                                 << QStringList{nam + "data=0000000100000000"};
    QTest::newRow("long title whole") << QList<TagItem *>{tagItem(TagItemType::Title, QString(300, 'a'))}
                                      << true << QStringList{nam + textData(QByteArray(300, 'a'))};
    // U+9577 takes three bytes in UTF-8, so the 5000 characters make a value of 15000 bytes, and
    // none may be cut.
    QTest::newRow("long comment whole")
        << QList<TagItem *>{new CommentTagItem(QString(5000, QChar(0x9577)), QString(), QLocale::English)} << true
        << QStringList{QStringLiteral("\u00a9cmt ") + textData(QString(5000, QChar(0x9577)).toUtf8())};
    QTest::newRow("lyrics uncut")
        << QList<TagItem *>{new LyricsTagItem(QString(300, 'l'), QString(), QLocale::English)} << true
        << QStringList{QStringLiteral("\u00a9lyr ") + textData(QByteArray(300, 'l'))};
    QTest::newRow("line breaks become LF")
        << QList<TagItem *>{new CommentTagItem(QStringLiteral("a\r\nb"), QString(), QLocale::English)} << true
        << QStringList{QStringLiteral("\u00a9cmt ") + textData("a\nb")};
    // The value is two zero bytes, the number 0003, the count 000a and two more zero bytes. Number
    // and count are two items of the tag but share one box.
    QTest::newRow("track number with count")
        << QList<TagItem *>{tagItem(TagItemType::TrackNumber, 3), tagItem(TagItemType::TrackCount, 10)} << true
        << QStringList{"trkn data=0000000000000000" "00000003000a0000"};
    QTest::newRow("track number without count") << QList<TagItem *>{tagItem(TagItemType::TrackNumber, 3)} << true
                                                << QStringList{"trkn data=0000000000000000" "0000000300000000"};
    // The single count goes to the first 3. The second 3 has no count and adds nothing new, so it
    // gets no box, while the 4 does get one with a count of 0.
    QTest::newRow("repeated number without count")
        << QList<TagItem *>{tagItem(TagItemType::TrackNumber, 3), tagItem(TagItemType::TrackCount, 10),
                            tagItem(TagItemType::TrackNumber, 3), tagItem(TagItemType::TrackNumber, 4)}
        << true
        << QStringList{"trkn data=0000000000000000" "00000003000a0000", "trkn data=0000000000000000" "0000000400000000"};
    // The group of the count alone yields no box. This is why sampleItems() adds a number to each
    // count.
    QTest::newRow("count without number") << QList<TagItem *>{tagItem(TagItemType::TrackCount, 10)} << true
                                          << QStringList{};
    // The count comes first in the tag and still lands behind the number. Unlike "trkn", the
    // "disk" value ends after the count, so it has 6 bytes and not 8.
    QTest::newRow("disc number with count")
        << QList<TagItem *>{tagItem(TagItemType::DiscCount, 5), tagItem(TagItemType::DiscNumber, 2)} << true
        << QStringList{"disk data=0000000000000000" "000000020005"};
    // The rating is scaled by 100 and stored in two bytes: 0.5 becomes 50, which is 0x0032. The
    // indicator is 0x15 for an integer.
    QTest::newRow("rating 0.5 is 50") << QList<TagItem *>{tagItem(TagItemType::Rating, 0.5)} << true
                                      << QStringList{"rate data=0000001500000000" "0032"};
    // False needs a value of its own, because the reader takes a 0 in this box as no statement and
    // adds no item.
    QTest::newRow("explicit content false is 2") << QList<TagItem *>{tagItem(TagItemType::ExplicitContent, false)}
                                                 << true << QStringList{"rtng data=0000001500000000" "02"};
    QTest::newRow("compilation") << QList<TagItem *>{tagItem(TagItemType::PartOfCompilation, true)} << true
                                 << QStringList{"cpil data=0000001500000000" "01"};
    // The box has two bytes for the value, so 0x10078 loses its upper part and 0x0078 is stored,
    // which is 120.
    QTest::newRow("bpm, low 16 bits") << QList<TagItem *>{tagItem(TagItemType::Bpm, 0x10078)} << true
                                      << QStringList{"tmpo data=0000001500000000" "0078"};
    // The date is written as precisely as it is known: no month or day is made up for a bare year.
    QTest::newRow("release date, year only") << QList<TagItem *>{tagItem(TagItemType::ReleaseDate, "2001")} << true
                                             << QStringList{QStringLiteral("\u00a9day ") + textData("2001")};
    // The name speaks of a year, but the full date is written under it.
    QTest::newRow("original date as freeform")
        << QList<TagItem *>{tagItem(TagItemType::OriginalReleaseDate, "1999-05-06")} << true
        << QStringList{freeform("ORIGINAL YEAR", "1999-05-06")};
    QTest::newRow("country twice") << QList<TagItem *>{tagItem(TagItemType::ReleaseCountry, "DE")} << true
                                   << QStringList{freeform("MusicBrainz Album Release Country", "DE"),
                                                  freeform("Country", "DE")};
    // The reader returns one country item per name, so a file with both names gives each country
    // twice. Repeated values are dropped on writing: DE, DE, AT becomes DE, AT under each name.
    // Otherwise the list would double with each load and save.
    QTest::newRow("country read from both names, written once under each")
        << QList<TagItem *>{tagItem(TagItemType::ReleaseCountry, "DE"), tagItem(TagItemType::ReleaseCountry, "DE"),
                            tagItem(TagItemType::ReleaseCountry, "AT")}
        << true
        << QStringList{freeform("MusicBrainz Album Release Country", "DE") + ' ' + textData("AT"),
                       freeform("Country", "DE") + ' ' + textData("AT")};
    // The two-letter code of the item is written in its three-letter form.
    QTest::newRow("language code") << QList<TagItem *>{tagItem(TagItemType::Language, "de")} << true
                                   << QStringList{freeform("LANGUAGE", "deu")};
    // Without a combined artist text every artist stays in "©ART", whatever the option says.
    QTest::newRow("two artists, extra field on")
        << QList<TagItem *>{tagItem(TagItemType::Artist, "A"), tagItem(TagItemType::Artist, "B")} << true
        << QStringList{art + textData("A") + ' ' + textData("B"), freeform("ARTISTS", "A") + ' ' + textData("B")};
    QTest::newRow("two artists, extra field off")
        << QList<TagItem *>{tagItem(TagItemType::Artist, "A"), tagItem(TagItemType::Artist, "B")} << false
        << QStringList{art + textData("A") + ' ' + textData("B"), freeform("ARTISTS", "A") + ' ' + textData("B")};
    // "A & B" is recognized as the text that combines the other two artists. With the option on,
    // it alone goes into "©ART", and the single artists go into ARTISTS, A before B although the
    // tag has B first.
    QTest::newRow("combined artist left out of ARTISTS")
        << QList<TagItem *>{tagItem(TagItemType::Artist, "A & B"), tagItem(TagItemType::Artist, "B"),
                            tagItem(TagItemType::Artist, "A")}
        << true << QStringList{art + textData("A & B"), freeform("ARTISTS", "A") + ' ' + textData("B")};
    // With the option off, "©ART" takes all three texts in tag order. ARTISTS is the same as in
    // the row above, so the option affects "©ART" alone.
    QTest::newRow("combined artist, extra field off")
        << QList<TagItem *>{tagItem(TagItemType::Artist, "A & B"), tagItem(TagItemType::Artist, "B"),
                            tagItem(TagItemType::Artist, "A")}
        << false
        << QStringList{art + textData("A & B") + ' ' + textData("B") + ' ' + textData("A"),
                       freeform("ARTISTS", "A") + ' ' + textData("B")};
    // A single artist is written to both places as well, so it is read back as two items;
    // everySupportedTypeReadsBack() allows for that.
    QTest::newRow("one artist in both") << QList<TagItem *>{tagItem(TagItemType::Artist, "A")} << true
                                        << QStringList{art + textData("A"), freeform("ARTISTS", "A")};
    // Kept in a variable because the row needs it twice, as an item and for the expected text,
    // which is the decimal form with the disc id and not the string parsed here.
    DiscTocTagItem *toc = DiscTocTagItem::fromTocString_E(QStringLiteral("2+96+5000+9000"), nullptr);
    // With a TOC in the tag the track number is written twice, as freeform text beside the TOC and
    // as the usual "trkn" box.
    QTest::newRow("disc TOC with the track number")
        << QList<TagItem *>{toc, tagItem(TagItemType::TrackNumber, 4)} << true
        << QStringList{freeform("iTunes_CDDB_1", toc->toTocString(DiscTocTagItem::DecimalWithDiscId).toUtf8()),
                       freeform("iTunes_CDDB_TrackNumber", "4"), "trkn data=0000000000000000" "0000000400000000"};
    // The text is appended first, yet the link box comes first, because the groups are sorted by
    // type. Both become freeform items named after their description.
    QTest::newRow("user-defined text and link")
        << QList<TagItem *>{new UserDefinedTextTagItem(QStringLiteral("x"), QStringLiteral("My Text")),
                            new UserDefinedLinkTagItem(QStringLiteral("http://a"), QStringLiteral("My Link"))}
        << true << QStringList{freeform("My Link", "http://a"), freeform("My Text", "x")};
    // Empty mean and name texts still get their boxes and are not replaced by the default mean.
    QTest::newRow("unknown freeform text keeps mean and name")
        << QList<TagItem *>{new UnknownMp4StringTagItem(QStringLiteral("----"), QStringLiteral("v"),
                                                        QStringLiteral("org.example"), QStringLiteral("N")),
                            new UnknownMp4StringTagItem(QStringLiteral("----"), QStringLiteral("w"), QString(),
                                                        QString())}
        << true << QStringList{"---- mean=org.example name=N " + textData("v"), "---- mean= name= " + textData("w")};
    // The box type has four characters including the blank at its end, hence the two blanks in the
    // expected text.
    QTest::newRow("unknown text box") << QList<TagItem *>{new UnknownMp4StringTagItem(QStringLiteral("xid "),
                                                                                       QStringLiteral("v"), QString(),
                                                                                       QString())}
                                      << true << QStringList{"xid  " + textData("v")};
    // A binary freeform item keeps its whole body: "mean", "name" and "data" boxes as read.
    const QByteArray freeformBody = QByteArray::fromHex("0000000c6d65616e00000000" "0000000d6e616d65000000004e"
                                                        "0000000d64617461000000000000000001");
    // The bytes of "xyz " go into a "data" child, while those of "----" already contain boxes and
    // become the body of the item box itself. Wrapping them once more would bury "mean" and "name"
    // inside a "data" box.
    QTest::newRow("unknown data, also freeform")
        << QList<TagItem *>{new UnknownMp4DataTagItem(QStringLiteral("xyz "), QByteArray::fromHex("000000150000000001")),
                            new UnknownMp4DataTagItem(QStringLiteral("----"), freeformBody)}
        << true
        << QStringList{"xyz  data=000000150000000001", "---- body=" + QString::fromLatin1(freeformBody.toHex())};
}

void TestMp4TagEncoding::itemBoxes()
{
    QFETCH(QList<TagItem *>, items);
    QFETCH(bool, artistsInExtraField);
    QFETCH(QStringList, expected);
    const std::unique_ptr<AudioTag> tag(tagOf(items));
    AudioTaggingOptions options;
    // The other options keep their defaults, so the rows depend on those defaults too.
    options.multipleArtistsInExtraFieldOnly = artistsInExtraField;
    QCOMPARE(encoded_E(*tag, options), expected);
}

void TestMp4TagEncoding::everySupportedTypeReadsBack_data()
{
    QTest::addColumn<int>("type");
    // The rows come from the encoder's own list, so a type added there is tested without a change
    // here. The type travels as an int, and its number names the row.
    for (TagItemType type : Mp4TagEncoding::supportedTags())
        QTest::newRow(qPrintable(QString::number(int(type)))) << int(type);
}

void TestMp4TagEncoding::everySupportedTypeReadsBack()
{
    QFETCH(int, type);
    const QByteArray jpeg = TestSupport::readFile(Fixtures::path(QStringLiteral("source/cover.jpg")));
    // Stops here if the picture cannot be loaded: a cover without bytes makes the save throw,
    // which would hide the real cause.
    QVERIFY(!jpeg.isEmpty());
    const QList<TagItem *> items = sampleItems(TagItemType(type), jpeg);
    const std::unique_ptr<AudioTag> tag(tagOf(items));

    MemoryStream stream(minimalMp4());
    Mp4TagWriter::writeTags_E(&stream, tag.get(), {AudioTagType::Mp4}, nullptr);
    // Reading has to begin at the first box, wherever the writer left the position.
    stream.seek_E(0);
    // Parent of the tags that are read and of the item made for the link comparison, so all of
    // them are deleted when the test ends, also after a failed check.
    QObject scope;
    const QList<AudioTag *> read = Mp4StreamIo::instance()->readTags_E(&stream, {}, nullptr, &scope);
    QCOMPARE(read.size(), 1);
    const AudioTag *back = read.first();

    // The differences of the two directions: "©ART" and "ARTISTS" both come back as artists, the
    // release country comes back from both of its names, and a user-defined link comes back as a
    // user-defined text.
    QList<TagItem *> expected = items;
    // One artist written means two read, so the expected list is the sample twice over. The same
    // holds for the release country with its two names.
    if (TagItemType(type) == TagItemType::Artist || TagItemType(type) == TagItemType::ReleaseCountry)
        expected += items;
    QList<TagItem *> actual;
    // The file does not record that the value was a link, so the expected item is rebuilt as a
    // text with the same description, and the tag is asked for that type.
    if (TagItemType(type) == TagItemType::UserDefinedLink) {
        const auto *link = static_cast<const UserDefinedLinkTagItem *>(items.first());
        expected = {new UserDefinedTextTagItem(link->text(), link->description(), &scope)};
        actual = back->tagItems(TagItemType::UserDefinedText);
    } else {
        // The counts come with their numbers: the items of each type written, in that order.
        QList<TagItemType> types;
        for (const TagItem *item : items) {
            // Each type is asked for once. The sample for unknown texts has two items of one type;
            // without this check both would be fetched twice, giving four items against two
            // expected.
            if (!types.contains(item->type()))
                types << item->type();
        }
        for (TagItemType written : qAsConst(types))
            actual += back->tagItems(written);
    }
    QVERIFY2(TagItem::areEqual(constItems(actual), constItems(expected)),
             qPrintable(QStringLiteral("%1 item(s) read back").arg(actual.size())));
}

void TestMp4TagEncoding::coversWithoutBytesFailTheWrite()
{
    AudioTag tag;
    // The title is valid and could be written, so the failure is due to the cover alone, and a
    // partly done save would show up in the bytes.
    tag.appendTagItem(tagItem(TagItemType::Title, "Title"));
    tag.appendTagItem(new ArtworkTagItem(CodedImage(QByteArray()), ArtworkTagType::FrontCover, QString()));
    const QByteArray file = minimalMp4();
    MemoryStream stream(file);
    // The number identifies the exact exception, so a failure for another reason does not pass.
    QUAVERO_COMPARE_THROWN(Mp4TagWriter::writeTags_E(&stream, &tag, {AudioTagType::Mp4}, nullptr), 0xb7f44ab6);
    // A refused save must leave the file as it was, byte for byte, including the title that was in
    // order.
    QCOMPARE(stream.data_E(), file);
}

// Spot rows through an independent reader: what mutagen reads of a real file after a save.
void TestMp4TagEncoding::mutagenReadsTheValues()
{
    // The fixture is copied into a directory that is deleted with this object, so the saves below
    // do not alter the shared file.
    QTemporaryDir dir;
    const QString path = Fixtures::copy(QStringLiteral("mp4/alac.m4a"), dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    // Taken before the first save, as the reference for both passes of the loop.
    const QString md5 = Oracle::audioMd5(path);
    QVERIFY2(!md5.isEmpty(), qPrintable(Oracle::lastError()));

    AudioTag tag;
    tag.appendTagItem(tagItem(TagItemType::Title, QString(300, QLatin1Char('t'))));
    tag.appendTagItem(tagItem(TagItemType::Artist, "A"));
    tag.appendTagItem(tagItem(TagItemType::Artist, "B"));
    tag.appendTagItem(tagItem(TagItemType::TrackNumber, 3));
    tag.appendTagItem(tagItem(TagItemType::TrackCount, 10));
    tag.appendTagItem(tagItem(TagItemType::DiscNumber, 1));
    tag.appendTagItem(tagItem(TagItemType::DiscCount, 2));
    tag.appendTagItem(tagItem(TagItemType::Rating, 0.5));
    tag.appendTagItem(tagItem(TagItemType::ExplicitContent, false));
    tag.appendTagItem(tagItem(TagItemType::ReleaseCountry, "DE"));
    tag.appendTagItem(tagItem(TagItemType::Bpm, 120));
    tag.appendTagItem(tagItem(TagItemType::PartOfCompilation, true));
    DiscTocTagItem *toc = DiscTocTagItem::fromTocString_E(QStringLiteral("2+96+5000+9000"), nullptr);
    // Taken from the object itself, as the expected text for the freeform TOC item.
    const QString tocText = toc->toTocString(DiscTocTagItem::DecimalWithDiscId);
    tag.appendTagItem(toc);

    // Both passes expect the same values, because two artists without a combined text are treated
    // alike under either setting. The second pass saves over the first one's tags, so items that
    // were added instead of replaced would show as doubled values.
    for (bool extraField : {true, false}) {
        AudioTaggingOptions options;
        options.multipleArtistsInExtraFieldOnly = extraField;
        {
            // The stream lives in a block of its own, so it is gone before other programs open the
            // file by its path.
            FileStream stream(path);
            stream.open_E(QIODevice::ReadWrite);
            Mp4TagWriter::writeTags_E(&stream, &tag, {AudioTagType::Mp4}, &options);
        }
        // The audio must decode to the same samples after the save. Media data that moved without
        // its offsets being corrected would give another sum or none.
        QCOMPARE(Oracle::audioMd5(path), md5);

        // Freeform values as their text, number pairs as lists, items mutagen does not know as the
        // hex of their boxes.
        const QString script = QStringLiteral(
            "import json, sys\n"
            "from mutagen.mp4 import MP4\n"
            "tags = MP4(sys.argv[1]).tags\n"
            "out = {}\n"
            "for key, values in tags.items():\n"
            "    values = values if isinstance(values, list) else [values]\n"
            "    out[key] = [bytes(v).decode('utf-8') if isinstance(v, bytes) else list(v)"
            " if isinstance(v, tuple) else v for v in values]\n"
            "for key, values in tags._failed_atoms.items():\n"
            "    out['failed:' + key] = [bytes(v).hex() for v in values]\n"
            "print(json.dumps(out))\n");
        // "-I" keeps Python apart from its environment variables and the user's own packages. The
        // file path follows the script and so arrives as sys.argv[1].
        const Oracle::Result result = Oracle::run(QStringLiteral("/usr/bin/python3"), {"-I", "-c", script, path});
        QVERIFY2(result.ok(), result.err.constData());
        // Output that is not JSON gives an empty object, and then the first comparison below
        // fails.
        const QJsonObject seen = QJsonDocument::fromJson(result.out).object();
        const QString free = QStringLiteral("----:com.apple.iTunes:");
        QCOMPARE(seen[QStringLiteral("\u00a9nam")].toArray(), QJsonArray{QString(300, QLatin1Char('t'))});
        QCOMPARE(seen[QStringLiteral("\u00a9ART")].toArray(), QJsonArray({"A", "B"}));
        QCOMPARE(seen[free + "ARTISTS"].toArray(), QJsonArray({"A", "B"}));
        // One value that is itself a pair of number and count, hence a list inside a list.
        QCOMPARE(seen[QStringLiteral("trkn")].toArray(), QJsonArray{QJsonArray({3, 10})});
        QCOMPARE(seen[QStringLiteral("disk")].toArray(), QJsonArray{QJsonArray({1, 2})});
        // The stored 2 stands for "not explicit", as in the row of itemBoxes_data().
        QCOMPARE(seen[QStringLiteral("rtng")].toArray(), QJsonArray{2});
        QCOMPARE(seen[QStringLiteral("tmpo")].toArray(), QJsonArray{120});
        QCOMPARE(seen[QStringLiteral("cpil")].toArray(), QJsonArray{true});
        QCOMPARE(seen[free + "MusicBrainz Album Release Country"].toArray(), QJsonArray{"DE"});
        QCOMPARE(seen[free + "Country"].toArray(), QJsonArray{"DE"});
        QCOMPARE(seen[free + "iTunes_CDDB_1"].toArray(), QJsonArray{tocText});
        // Present because the tag has a TOC; it is text here, not a number.
        QCOMPARE(seen[free + "iTunes_CDDB_TrackNumber"].toArray(), QJsonArray{"3"});
        // "rate" 50: mutagen keeps the box it does not know as its "data" box.
        QCOMPARE(seen[QStringLiteral("failed:rate")].toArray(),
                 QJsonArray{QStringLiteral("0000001264617461000000150000000000") + QStringLiteral("32")});
    }
}

} // namespace Mp4TagEncodingTests

// The class has Q_OBJECT inside a .cpp file, so the output of moc has to be included at the end,
// after the class is complete.
QUAVERO_TEST_GUILESS_MAIN(Mp4TagEncodingTests::TestMp4TagEncoding)
#include "tst_mp4tagencoding.moc"
