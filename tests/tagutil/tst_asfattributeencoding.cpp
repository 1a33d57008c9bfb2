// How tag items become ASF attributes: the filing and serialising of one attribute, the value
// forms of every kind of item, the names by type, the content description's four texts and the
// list of stored types.
#include "support/TestMain.h"

#include "support/TagItemValues.h"
#include "support/TestCatalogue.h"

#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/DiscTocTagItem.h"
#include "tagutil/SynchronizedLyricsTagItem.h"
#include "tagutil/UnknownAsfDataTagItem.h"
#include "tagutil/UnknownAsfStringTagItem.h"
#include "tagutil/UserDefinedTextTagItem.h"
#include "tagutil/streamio/AsfAttribute.h"
#include "tagutil/streamio/AsfAttributeEncoding.h"

#include <QtEndian>

namespace AsfAttributeEncodingTests {

namespace {

// Builds little-endian UTF-16 by hand, low byte first, so that expected bytes do not come from the
// encoder under test. "x" gives 78 00 00 00, and an empty text gives just the two zero bytes of
// the terminator. Characters beyond the BMP come out as their two surrogate units, as QString
// holds them.
QByteArray utf16(const QString &text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes + QByteArray(2, '\0');
}

// Reads a little-endian number by walking from its last byte back to the first, so 0a 00 gives 10.
// The result has 32 bits, so the width may be 4 at most, and the caller must make sure that offset
// plus width lies inside the array.
quint32 le(const QByteArray &bytes, int offset, int width)
{
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(offset + i));
    return value;
}

// A UTF-16 text that must end with its terminator; what follows a missing one is made visible.
QString text(const QByteArray &bytes)
{
    // An odd size counts as unterminated too, because the text would then end in half a code unit.
    if (bytes.size() < 2 || bytes.size() % 2 || !bytes.endsWith(QByteArray(2, '\0')))
        return QStringLiteral("<unterminated>");
    QString result;
    // The bound leaves out the last two bytes, which are the terminator: with 6 bytes, i takes the
    // values 0 and 2 and two characters result. A zero unit before the end is kept in the result,
    // so a doubled terminator would show up in a comparison.
    for (int i = 0; i + 2 < bytes.size(); i += 2)
        result.append(QChar(ushort(le(bytes, i, 2))));
    return result;
}

// Type 0 is decoded as text at full length. Other values are shown in hexadecimal up to 64 bytes
// and by their size alone above that, which keeps the rows with large pictures readable.
QString value(int dataType, const QByteArray &bytes)
{
    if (dataType == 0)
        return text(bytes);
    return bytes.size() > 64 ? QStringLiteral("size:%1").arg(bytes.size()) : QString::fromLatin1(bytes.toHex());
}

// A content descriptor as "name|type|value", a description record as "L lang stream name|type|value";
// texts decoded, other values in hexadecimal. Lengths that disagree with the entry show as such.
QString render(const QByteArray &entry, bool library)
{
    if (library) {
        // A library record has a fixed head of 12 bytes: language index at 0, stream number at 2,
        // name length at 4, data type at 6, each 2 bytes wide, and the value length at 8 in 4
        // bytes. The name follows at 12 and the value right after it.
        const int nameLength = int(le(entry, 4, 2));
        const int dataType = int(le(entry, 6, 2));
        const int valueLength = int(le(entry, 8, 4));
        // The sizes must match exactly, so surplus bytes at the end are reported just like missing
        // ones.
        if (entry.size() != 12 + nameLength + valueLength)
            return QStringLiteral("<bad lengths>");
        return QStringLiteral("L %1 %2 %3|%4|%5")
            .arg(le(entry, 0, 2))
            .arg(le(entry, 2, 2))
            .arg(text(entry.mid(12, nameLength)))
            .arg(dataType)
            .arg(value(dataType, entry.mid(12 + nameLength)));
    }
    // In a content descriptor the name stands between its length and the data type, so the later
    // offsets move with it. For the name "A" the name length is 4, which puts the type at 6, the
    // value length at 8 and the value at 10.
    const int nameLength = int(le(entry, 0, 2));
    const int dataType = int(le(entry, 2 + nameLength, 2));
    const int valueLength = int(le(entry, 4 + nameLength, 2));
    if (entry.size() != 6 + nameLength + valueLength)
        return QStringLiteral("<bad lengths>");
    return QStringLiteral("%1|%2|%3")
        .arg(text(entry.mid(2, nameLength)))
        .arg(dataType)
        .arg(value(dataType, entry.mid(6 + nameLength)));
}

// Lists the content entries first and the library entries after them, whatever order they were
// added in. Expected lists in the rows have to follow this: an attribute that goes to the library
// list comes last even if its item was the first in the tag.
QStringList render(const AsfAttributeEncoding::Lists &lists)
{
    QStringList lines;
    for (const QByteArray &entry : lists.contentList())
        lines << render(entry, false);
    for (const QByteArray &entry : lists.libraryList())
        lines << render(entry, true);
    return lines;
}

QStringList render(const AsfAttributeEncoding::ContentDescription &description)
{
    // The field number is the index into this array, so the names must stand in the same order as
    // the fields.
    static const char *const names[] = {"Title", "Author", "Copyright", "Description"};
    QStringList lines;
    // The presence flag decides here, not the text, so a field that is present but empty appears
    // as "Title=" and can be told from an absent one.
    for (int field = 0; field < AsfAttributeEncoding::ContentDescription::FieldCount; ++field)
        if (description.present[field])
            lines << QStringLiteral("%1=%2").arg(QLatin1String(names[field]), description.texts[field]);
    return lines;
}

// Maps the names used in the rows to item types. A row that needs a further type also needs an
// entry here.
TagItemType typeNamed(const QString &name)
{
    static const QHash<QString, TagItemType> types = {
        {QStringLiteral("Album"), TagItemType::Album},
        {QStringLiteral("Artist"), TagItemType::Artist},
        {QStringLiteral("Bpm"), TagItemType::Bpm},
        {QStringLiteral("Comment"), TagItemType::Comment},
        {QStringLiteral("Copyright"), TagItemType::Copyright},
        {QStringLiteral("Description"), TagItemType::Description},
        {QStringLiteral("DiscCount"), TagItemType::DiscCount},
        {QStringLiteral("DiscNumber"), TagItemType::DiscNumber},
        {QStringLiteral("EncodingDate"), TagItemType::EncodingDate},
        {QStringLiteral("ExplicitContent"), TagItemType::ExplicitContent},
        {QStringLiteral("FileSize"), TagItemType::FileSize},
        {QStringLiteral("Genre"), TagItemType::Genre},
        {QStringLiteral("Language"), TagItemType::Language},
        {QStringLiteral("Lyrics"), TagItemType::Lyrics},
        {QStringLiteral("OriginalReleaseDate"), TagItemType::OriginalReleaseDate},
        {QStringLiteral("PartOfCompilation"), TagItemType::PartOfCompilation},
        {QStringLiteral("PlayDuration"), TagItemType::PlayDuration},
        {QStringLiteral("Rating"), TagItemType::Rating},
        {QStringLiteral("ReleaseCountry"), TagItemType::ReleaseCountry},
        {QStringLiteral("ReleaseDate"), TagItemType::ReleaseDate},
        {QStringLiteral("Script"), TagItemType::Script},
        {QStringLiteral("Title"), TagItemType::Title},
        {QStringLiteral("TrackCount"), TagItemType::TrackCount},
        {QStringLiteral("TrackNumber"), TagItemType::TrackNumber},
        {QStringLiteral("VolumeAdjustment"), TagItemType::VolumeAdjustment},
    };
    // Without this stop a misspelt name would yield a default-constructed type, and the row would
    // test some other item than the one it names.
    if (!types.contains(name))
        qFatal("unknown item type in a test row");
    return types.value(name);
}

// "Type=value" for an item taking the value; "Type" alone for a default item; the rest built by
// hand: "Cover=<n>" (n image bytes 'x', front cover, description d), "SyncLyrics",
// "UnknownData=key:type:language:stream:hex", "UnknownString=key:text:language:stream",
// "UserText=description:text".
TagItem *makeItem(const QString &spec)
{
    // The spec is cut at its first equals sign only, so an argument may contain further ones.
    const QString kind = spec.section(QLatin1Char('='), 0, 0);
    const QString argument = spec.section(QLatin1Char('='), 1);
    // Empty parts are kept, and the kinds built by hand index the parts without a check, so their
    // specs must spell out each separator. "UnknownData=X/Empty:1:0:0:" ends in a colon for this
    // reason: its fifth part is empty and becomes an empty byte array.
    const QStringList parts = argument.split(QLatin1Char(':'));
    if (kind == QLatin1String("Cover"))
        return new ArtworkTagItem(CodedImage(QByteArray(argument.toInt(), 'x')), ArtworkTagType::FrontCover,
                                  QStringLiteral("d"));
    if (kind == QLatin1String("SyncLyrics"))
        return new SynchronizedLyricsTagItem(QLocale::English, QStringLiteral("d"), SynchronizedLyricsType::Lyrics,
                                             {{QStringLiteral("a"), 1000}, {QStringLiteral("b"), 2000}});
    if (kind == QLatin1String("UnknownData"))
        return new UnknownAsfDataTagItem(parts[0], QByteArray::fromHex(parts[4].toLatin1()), parts[1].toInt(),
                                         parts[2].toInt(), parts[3].toInt());
    if (kind == QLatin1String("UnknownString"))
        return new UnknownAsfStringTagItem(parts[0], parts[1], parts[2].toInt(), parts[3].toInt());
    if (kind == QLatin1String("UserText"))
        return new UserDefinedTextTagItem(parts[1], parts[0]);
    // "Title=" and "Title" are different specs: the first has an equals sign and makes an item
    // from an empty value, the second makes a default item. The row for an encoding date without
    // year relies on the second form.
    if (!spec.contains(QLatin1Char('=')))
        return TagItem::create(typeNamed(kind), nullptr);
    return TestSupport::tagItem(typeNamed(kind), argument);
}

// Takes the numbers in the order of the row columns, while the constructor wants value and data
// type before language and stream. The name is fixed to "A", which is why the expected entries
// contain a name length of 4 and the bytes 41 00 00 00.
AsfAttribute attribute(int languageIndex, int streamNumber, int dataType, const QByteArray &value)
{
    return AsfAttribute(QStringLiteral("A"), value, dataType, languageIndex, streamNumber);
}

} // namespace

class TestAsfAttributeEncoding : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this slot once before the first test function, so the catalogue is loaded for
    // all the rows.
    void initTestCase() { TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml")); }

    void appendAttribute_data();
    void appendAttribute();
    void repeatedEntriesAreDropped();
    void tagAttributes_data();
    void tagAttributes();
    void discTocIsTheBinaryTable();
    void withoutContentDescriptionAllAreAttributes();
    void contentDescriptionPayload();
    void utf16Texts_data();
    void utf16Texts();
    void longNamesAreCut_data();
    void longNamesAreCut();
    void supportedTags();
};

// The rows pin which list an attribute goes to and the bytes it gets there. The expected
// hexadecimal is split into one string literal for each field, which the compiler joins again.
void TestAsfAttributeEncoding::appendAttribute_data()
{
    QTest::addColumn<int>("languageIndex");
    QTest::addColumn<int>("streamNumber");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("library");
    QTest::addColumn<QByteArray>("hex"); // the whole entry; empty: only the list and size are checked

    const QByteArray x = utf16(QStringLiteral("x"));
    // Read in order: name length 4, "A" with its terminator, type 0, value length 4, "x" with its
    // terminator.
    QTest::newRow("text to content") << 0 << 0 << 0 << x << false
                                     << QByteArray("0400" "41000000" "0000" "0400" "78000000");
    // A language index or a stream number other than 0 is enough to move an attribute to the
    // library list, since a content descriptor has no room for either. The value length also grows
    // here from 2 bytes to 4.
    QTest::newRow("language index to library") << 1 << 0 << 0 << x << true
                                               << QByteArray("0100" "0000" "0400" "0000" "04000000" "41000000" "78000000");
    QTest::newRow("stream number to library") << 0 << 2 << 3 << QByteArray::fromHex("01000000") << true
                                              << QByteArray("0000" "0200" "0400" "0300" "04000000" "41000000" "01000000");
    // Both fields are 16 bits wide: 0x10001 is written as 1 and 0x20002 as 2, without an error and
    // without dropping the attribute.
    QTest::newRow("numbers keep their low 16 bits") << 0x10001 << 0x20002 << 5 << QByteArray::fromHex("0700") << true
                                                    << QByteArray("0100" "0200" "0400" "0500" "02000000" "41000000" "0700");
    QTest::newRow("WORD to content") << 0 << 0 << 5 << QByteArray::fromHex("0700") << false
                                     << QByteArray("0400" "41000000" "0500" "0200" "0700");
    // The expected value is 32 times the digit 1, the hexadecimal form of sixteen bytes 0x11. Type
    // 6 goes to the library list even when language and stream are 0.
    QTest::newRow("GUID to library") << 0 << 0 << 6 << QByteArray(16, '\x11') << true
                                     << QByteArray("0000" "0000" "0400" "0600" "10000000" "41000000") + QByteArray(32, '1');
    QTest::newRow("unknown type to library") << 0 << 0 << 9 << QByteArray(1, '\x01') << true
                                             << QByteArray("0000" "0000" "0400" "0900" "01000000" "41000000" "01");
    // The width of a BOOL depends on the list and not on the input: 4 bytes in the content list, 2
    // in the library list. The value is reduced to 0 or 1 on the way.
    QTest::newRow("BOOL of 2 bytes made 4 in content") << 0 << 0 << 2 << QByteArray::fromHex("0100") << false
                                                       << QByteArray("0400" "41000000" "0200" "0400" "01000000");
    // Only the third input byte is set, so looking at the first byte or the first two would
    // wrongly give false. The entry holds a plain 1 in 2 bytes.
    QTest::newRow("BOOL true by a later byte, 2 in library") << 0 << 1 << 2 << QByteArray::fromHex("00000100") << true
                                                             << QByteArray("0000" "0100" "0400" "0200" "02000000" "41000000" "0100");
    QTest::newRow("BOOL false") << 0 << 0 << 2 << QByteArray::fromHex("00000000") << false
                                << QByteArray("0400" "41000000" "0200" "0400" "00000000");
    QTest::newRow("empty BOOL is false") << 0 << 0 << 2 << QByteArray() << false
                                         << QByteArray("0400" "41000000" "0200" "0400" "00000000");
    // 65,535 is the largest number the 2-byte value length of a content descriptor can hold. One
    // byte more, in the next row, needs the 4-byte length of a library record.
    QTest::newRow("65,535 value bytes stay content") << 0 << 0 << 1 << QByteArray(0xffff, 'v') << false
                                                     << QByteArray();
    QTest::newRow("65,536 value bytes go to library") << 0 << 0 << 1 << QByteArray(0x10000, 'v') << true
                                                      << QByteArray();
}

void TestAsfAttributeEncoding::appendAttribute()
{
    QFETCH(int, languageIndex);
    QFETCH(int, streamNumber);
    QFETCH(int, dataType);
    QFETCH(QByteArray, value);
    QFETCH(bool, library);
    QFETCH(QByteArray, hex);
    AsfAttributeEncoding::Lists lists;
    AsfAttributeEncoding::appendAsfAttribute(attribute(languageIndex, streamNumber, dataType, value), lists);
    const QList<QByteArray> &chosen = library ? lists.libraryList() : lists.contentList();
    const QList<QByteArray> &other = library ? lists.contentList() : lists.libraryList();
    // Together the two checks show that the attribute is filed once: it is in the expected list
    // and has no second copy in the other.
    QCOMPARE(chosen.size(), 1);
    QVERIFY(other.isEmpty());
    if (!hex.isEmpty())
        QCOMPARE(chosen.first().toHex(), hex);
    else
        QCOMPARE(render(chosen.first(), library).isEmpty(), false);
    // This also covers the large rows without expected bytes: if the lengths in the entry
    // disagreed with its size, the rendering would be "<bad lengths>".
    QVERIFY(!render(chosen.first(), library).startsWith(QLatin1Char('<')));
}

void TestAsfAttributeEncoding::repeatedEntriesAreDropped()
{
    AsfAttributeEncoding::Lists lists;
    const QByteArray x = utf16(QStringLiteral("x"));
    // The repeat of "x" comes after "y", so the check for repeats has to look at the whole list
    // and not just at the last entry. The first occurrence keeps its place.
    AsfAttributeEncoding::appendAsfAttribute(attribute(0, 0, 0, x), lists);
    AsfAttributeEncoding::appendAsfAttribute(attribute(0, 0, 0, utf16(QStringLiteral("y"))), lists);
    AsfAttributeEncoding::appendAsfAttribute(attribute(0, 0, 0, x), lists);
    // Equal after normalisation: BOOL true in 2 and in 4 bytes.
    AsfAttributeEncoding::appendAsfAttribute(attribute(0, 0, 2, QByteArray::fromHex("0100")), lists);
    AsfAttributeEncoding::appendAsfAttribute(attribute(0, 0, 2, QByteArray::fromHex("01000000")), lists);
    // The same attribute in the other list is no repeat.
    AsfAttributeEncoding::appendAsfAttribute(attribute(0, 1, 0, x), lists);
    AsfAttributeEncoding::appendAsfAttribute(attribute(0, 1, 0, x), lists);
    QCOMPARE(render(lists), QStringList({"A|0|x", "A|0|y", "A|2|01000000", "L 0 1 A|0|x"}));
}

// Each row gives the items in tag order, two options, the rendered attributes and the rendered
// content description. The order of the items matters, because the first suitable text of a kind
// takes the place in the content description and the later ones become attributes.
void TestAsfAttributeEncoding::tagAttributes_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("separately");  // writeTrackAndDiscCountSeparately
    QTest::addColumn<bool>("extraField");  // multipleArtistsInExtraFieldOnly
    QTest::addColumn<QStringList>("attributes");
    QTest::addColumn<QStringList>("description");

    const QStringList none;
    QTest::newRow("title into the content description")
        << QStringList{"Title=Song"} << false << true << none << QStringList{"Title=Song"};
    QTest::newRow("empty title still written")
        << QStringList{"Title="} << false << true << none << QStringList{"Title="};
    // "A" fills the description, "B" becomes an attribute, and the second "A" is dropped because
    // the description already has that text.
    QTest::newRow("further titles as attributes, copies dropped")
        << QStringList{"Title=A", "Title=B", "Title=A"} << false << true << QStringList{"Title|0|B"}
        << QStringList{"Title=A"};
    // 40,000 characters take 80,000 bytes and the terminator 2 more, which exceeds a 16-bit
    // length. So the title leaves the content description and, for the same reason, lands in the
    // library list instead of the content list.
    QTest::newRow("a title too long for the object")
        << QStringList{QStringLiteral("Title=") + QString(40000, QLatin1Char('t'))} << false << true
        << QStringList{"L 0 0 Title|0|" + QString(40000, QLatin1Char('t'))} << none;
    QTest::newRow("comments")
        << QStringList{"Comment=first", "Comment=second"} << false << true << QStringList{"Description|0|second"}
        << QStringList{"Description=first"};
    // An artist is written twice, once as the author and once in "WM/ARTISTS", even if there is
    // just one.
    QTest::newRow("single artist")
        << QStringList{"Artist=A"} << false << true << QStringList{"WM/ARTISTS|0|A"} << QStringList{"Author=A"};
    // "A & B" counts as the combined form of the two artists that follow it. It becomes the
    // author, while the single names go to "WM/ARTISTS" alone.
    QTest::newRow("artists, extra field only")
        << QStringList{"Artist=A & B", "Artist=A", "Artist=B"} << false << true
        << QStringList{"WM/ARTISTS|0|A", "WM/ARTISTS|0|B"} << QStringList{"Author=A & B"};
    // With the option off, the single names are written as further "Author" attributes as well.
    // The combined text stays out of "WM/ARTISTS" in both cases.
    QTest::newRow("artists, all as authors")
        << QStringList{"Artist=A & B", "Artist=A", "Artist=B"} << false << false
        << QStringList{"Author|0|A", "Author|0|B", "WM/ARTISTS|0|A", "WM/ARTISTS|0|B"} << QStringList{"Author=A & B"};
    // Without a combined artist text every artist stays an author, whatever the option says.
    QTest::newRow("artists that do not combine")
        << QStringList{"Artist=A", "Artist=B"} << false << true
        << QStringList{"Author|0|B", "WM/ARTISTS|0|A", "WM/ARTISTS|0|B"} << QStringList{"Author=A"};
    QTest::newRow("copyright and copyright URL")
        << QStringList{"Copyright=http://x.org", "Copyright=(c) Me", "Copyright=(p) Other"} << false << true
        << QStringList{"Copyright|0|(p) Other", "CopyrightURL|0|http://x.org"} << QStringList{"Copyright=(c) Me"};
    QTest::newRow("only a copyright URL")
        << QStringList{"Copyright=www.x.org"} << false << true << QStringList{"CopyrightURL|0|www.x.org"} << none;
    // Other readers take "WM/TrackNumber" as a number: the count goes to "WM/TrackTotal" always.
    QTest::newRow("track with count")
        << QStringList{"TrackNumber=3", "TrackCount=12"} << false << true
        << QStringList{"WM/TrackTotal|0|12", "WM/TrackNumber|0|3"} << none;
    QTest::newRow("track with count, separately")
        << QStringList{"TrackNumber=3", "TrackCount=12"} << true << true
        << QStringList{"WM/TrackTotal|0|12", "WM/TrackNumber|0|3"} << none;
    // A track count is written only along with a track number, so on its own it leaves nothing
    // behind.
    QTest::newRow("track count alone") << QStringList{"TrackCount=12"} << false << true << none << none;
    // Unlike the track number, the disc number carries its count in the same text, "1/2", unless
    // the option asks for separate attributes.
    QTest::newRow("disc with count")
        << QStringList{"DiscNumber=1", "DiscCount=2"} << false << true << QStringList{"WM/PartOfSet|0|1/2"} << none;
    QTest::newRow("disc with count, separately")
        << QStringList{"DiscNumber=1", "DiscCount=2"} << true << true
        << QStringList{"WM/DiscTotal|0|2", "WM/PartOfSet|0|1"} << none;
    // The value holds the picture type 03, the image size 4 in 4 bytes, the text "image", the
    // description "d" and the four image bytes 'x', 78 each.
    QTest::newRow("cover") << QStringList{"Cover=4"} << false << true
                           << QStringList{"WM/Picture|1|03" "04000000" "69006d006100670065000000" "64000000" "78787878"}
                           << none;
    // The fields before the image take 1 + 4 + 12 + 4 = 21 bytes, so 65,520 image bytes make a
    // value of 65,541. That is more than a content descriptor can hold, though the image alone
    // would fit.
    QTest::newRow("cover of 65,536 bytes or more")
        << QStringList{"Cover=65520"} << false << true << QStringList{"L 0 0 WM/Picture|1|size:65541"} << none;
    QTest::newRow("cover without bytes") << QStringList{"Cover=0"} << false << true << none << none;
    QTest::newRow("encoding date on the first day")
        << QStringList{"EncodingDate=1601-01-01"} << false << true << QStringList{"WM/EncodingTime|4|0000000000000000"}
        << none;
    // The value counts units of 100 ns since 1601-01-01. One day is 86,400 times 10,000,000, or
    // 864,000,000,000, which is 0xc92a69c000 and appears here with its lowest byte first.
    QTest::newRow("encoding date a day later")
        << QStringList{"EncodingDate=1601-01-02"} << false << true
        << QStringList{"WM/EncodingTime|4|00c0692ac9000000"} << none;
    QTest::newRow("encoding date before 1601") << QStringList{"EncodingDate=1600-12-31"} << false << true << none << none;
    // A default item has no date, yet it is written as 0 and so looks the same as the first day of
    // 1601. A real date before 1601 gives no attribute.
    QTest::newRow("encoding date without year")
        << QStringList{"EncodingDate"} << false << true << QStringList{"WM/EncodingTime|4|0000000000000000"} << none;
    QTest::newRow("explicit") << QStringList{"ExplicitContent=true"} << false << true
                              << QStringList{"WM/ParentalRating|0|Explicit Lyrics"} << none;
    QTest::newRow("not explicit") << QStringList{"ExplicitContent=false"} << false << true << none << none;
    // The scale runs from 1 to 99, so a rating r becomes 1 + 98 * r: 0.0 gives 1, 0.5 gives 50
    // (0x32) and 1.0 gives 99 (0x63). The lowest rating is therefore never written as 0.
    QTest::newRow("rating 0.0") << QStringList{"Rating=0.0"} << false << true
                                << QStringList{"WM/SharedUserRating|3|01000000"} << none;
    QTest::newRow("rating 0.5") << QStringList{"Rating=0.5"} << false << true
                                << QStringList{"WM/SharedUserRating|3|32000000"} << none;
    QTest::newRow("rating 1.0") << QStringList{"Rating=1.0"} << false << true
                                << QStringList{"WM/SharedUserRating|3|63000000"} << none;
    QTest::newRow("compilation") << QStringList{"PartOfCompilation=true"} << false << true
                                 << QStringList{"WM/IsCompilation|2|01000000"} << none;
    // Both are 8-byte numbers. 1234 is 0x04d2, and the duration of 1000 ms turns into 10,000,000
    // units of 100 ns, which is 0x989680.
    QTest::newRow("file size and duration")
        << QStringList{"FileSize=1234", "PlayDuration=1000"} << false << true
        << QStringList{"FileSize|4|d204000000000000", "Duration|4|8096980000000000"} << none;
    // The third group, 0x10, is the size of the phrases: each has 4 bytes of text and 4 bytes of
    // time, which makes 16 for the two. The times 1000 and 2000 follow their texts as 0x3e8 and
    // 0x7d0.
    QTest::newRow("synchronised lyrics")
        << QStringList{"SyncLyrics"} << false << true
        << QStringList{"WM/Lyrics_Synchronised|1|00" "01" "10000000" "64000000" "61000000" "e8030000" "62000000" "d0070000"}
        << none;
    // Description and text are stored one after the other, each with its terminator, in a byte
    // array and not as a text value.
    QTest::newRow("user text") << QStringList{"UserText=d:t"} << false << true
                               << QStringList{"WM/Text|1|6400000074000000"} << none;
    QTest::newRow("line breaks as CR LF")
        << QStringList{"Lyrics=one\ntwo\rthree\r\nfour"} << false << true
        << QStringList{"WM/Lyrics|0|one\r\ntwo\r\nthree\r\nfour"} << none;
    QTest::newRow("genres, a repeat dropped")
        << QStringList{"Genre=Rock", "Genre=Pop", "Genre=Rock"} << false << true
        << QStringList{"WM/Genre|0|Rock", "WM/Genre|0|Pop"} << none;
    // The release date is cut down to its year, while the original release date is written twice,
    // as the year and as the full text given.
    QTest::newRow("dates by year and in full")
        << QStringList{"ReleaseDate=2003-05-17", "OriginalReleaseDate=1999-05"} << false << true
        << QStringList{"WM/OriginalReleaseYear|0|1999", "WM/OriginalReleaseTime|0|1999-05", "WM/Year|0|2003"} << none;
    // The release country goes out under two names, so a change to one of them has to keep the
    // other in step.
    QTest::newRow("codes")
        << QStringList{"Language=de", "ReleaseCountry=DE", "Script=Latn"} << false << true
        << QStringList{"WM/Language|0|de", "MusicBrainz/Album Release Country|0|DE", "WM/Country|0|DE",
                       "WM/Script|0|Latn"}
        << none;
    // The attributes follow the order of the item types and not that of the tag, so the items are
    // given here in a different order.
    QTest::newRow("types in ascending order")
        << QStringList{"Genre=Rock", "Bpm=120", "Album=X"} << false << true
        << QStringList{"WM/AlbumTitle|0|X", "WM/BeatsPerMinute|0|120", "WM/Genre|0|Rock"} << none;
    QTest::newRow("not stored") << QStringList{"Description=d", "VolumeAdjustment"} << false << true << none << none;
    // The stream number 2 and the type 6 send two of the items to the library list. The item
    // without bytes gives no attribute.
    QTest::newRow("unknown data with its numbers")
        << QStringList{"UnknownData=X/Stream:3:0:2:01000000", "UnknownData=X/Word:5:0:0:0700",
                       "UnknownData=X/Guid:6:0:0:00112233445566778899aabbccddeeff", "UnknownData=X/Empty:1:0:0:"}
        << false << true
        << QStringList{"X/Word|5|0700", "L 0 2 X/Stream|3|01000000", "L 0 0 X/Guid|6|00112233445566778899aabbccddeeff"}
        << none;
    QTest::newRow("unknown text with its numbers")
        << QStringList{"UnknownString=X/Plain:p:0:0", "UnknownString=X/Lang:l:1:0"} << false << true
        << QStringList{"X/Plain|0|p", "L 1 0 X/Lang|0|l"} << none;
}

// Fills a tag in row order, encodes it with the two options and compares both outputs as text. As
// the lists are compared whole, a surplus attribute fails a row as surely as a missing one.
void TestAsfAttributeEncoding::tagAttributes()
{
    QFETCH(QStringList, items);
    QFETCH(bool, separately);
    QFETCH(bool, extraField);
    QFETCH(QStringList, attributes);
    QFETCH(QStringList, description);
    AudioTag tag;
    for (const QString &spec : items)
        tag.appendTagItem(makeItem(spec));
    AudioTaggingOptions options;
    options.asf.writeTrackAndDiscCountSeparately = separately;
    options.multipleArtistsInExtraFieldOnly = extraField;
    AsfAttributeEncoding::Lists lists;
    AsfAttributeEncoding::ContentDescription contentDescription;
    AsfAttributeEncoding::appendAsfTagAttributes(&tag, options, lists, &contentDescription);
    QCOMPARE(render(lists), attributes);
    QCOMPARE(render(contentDescription), description);
}

// The table is checked by parsing it back and comparing the items, so this test does not depend on
// the exact bytes of the value.
void TestAsfAttributeEncoding::discTocIsTheBinaryTable()
{
    AudioTag tag;
    tag.appendTagItem(DiscTocTagItem::fromTocString_E(QStringLiteral("2+96+5000+9000"), nullptr));
    AsfAttributeEncoding::Lists lists;
    AsfAttributeEncoding::ContentDescription description;
    AsfAttributeEncoding::appendAsfTagAttributes(&tag, AudioTaggingOptions(), lists, &description);
    QCOMPARE(lists.contentList().size(), 1);
    const QByteArray entry = lists.contentList().first();
    // The name starts behind its 2-byte length. Its size in bytes, terminator included, then gives
    // the place of the data type (2 + size) and of the value (6 + size).
    const QByteArray name = utf16(QStringLiteral("WM/MCDI"));
    QCOMPARE(entry.mid(2, name.size()), name);
    QCOMPARE(le(entry, 2 + name.size(), 2), 1u);
    QObject owner;
    const DiscTocTagItem *back = DiscTocTagItem::fromBytes_E(entry.mid(6 + name.size()), &owner);
    QVERIFY(back->isEqual(tag.tagItems(TagItemType::DiscToc).first()));
}

void TestAsfAttributeEncoding::withoutContentDescriptionAllAreAttributes()
{
    AudioTag tag;
    for (const char *spec : {"Title=T", "Artist=A", "Copyright=C", "Comment=D"})
        tag.appendTagItem(makeItem(QString::fromLatin1(spec)));
    AsfAttributeEncoding::Lists lists;
    AsfAttributeEncoding::appendAsfTagAttributes(&tag, AudioTaggingOptions(), lists, nullptr);
    QCOMPARE(render(lists),
             QStringList({"Author|0|A", "WM/ARTISTS|0|A", "Description|0|D", "Copyright|0|C", "Title|0|T"}));
}

void TestAsfAttributeEncoding::contentDescriptionPayload()
{
    AsfAttributeEncoding::ContentDescription description;
    QCOMPARE(description.isEmpty(), true);
    // The line feed is written as CR LF, so the text has 4 characters. That makes 8 bytes plus 2
    // for the terminator, the length 0a 00 in the payload.
    description.texts[AsfAttributeEncoding::ContentDescription::Author] = QStringLiteral("a\nb");
    description.present[AsfAttributeEncoding::ContentDescription::Author] = true;
    // A present but empty text still has its terminator and so the length 2. An absent field has
    // the length 0 and adds no bytes after the five lengths.
    description.texts[AsfAttributeEncoding::ContentDescription::Description] = QString();
    description.present[AsfAttributeEncoding::ContentDescription::Description] = true;
    QCOMPARE(description.isEmpty(), false);
    // Lengths of title, author, copyright, description and rating; then the texts present.
    QCOMPARE(description.toPayload().toHex(),
             QByteArray("0000" "0a00" "0000" "0200" "0000" "61000d000a0062000000" "0000"));
}

void TestAsfAttributeEncoding::utf16Texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected"); // little-endian UTF-16 with its terminator

    QTest::newRow("empty") << QString() << QByteArray(2, '\0');
    // The character U+1F600 becomes the surrogates d83d and de00. Each is stored low byte first,
    // giving 3d d8 00 de.
    QTest::newRow("latin, greek and beyond the BMP")
        << QStringLiteral("a\u03a9\U0001F600") << QByteArray::fromHex("6100a9033dd800de0000");
    QString lines;
    // Repeats numbered lines until the text has at least 60,000 characters. The running number
    // makes each line different, so lost or swapped parts of a long text would be noticed.
    for (int i = 0; lines.size() < 60000; ++i)
        lines += QStringLiteral("Line %1 \u00e4\u6f22\n").arg(i);
    QString crLf = lines;
    crLf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QTest::newRow("60,000 characters, lines as CR LF") << lines << utf16(crLf);
}

void TestAsfAttributeEncoding::utf16Texts()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(AsfAttributeEncoding::utf16Text(text), expected);
}

void TestAsfAttributeEncoding::longNamesAreCut_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("kept"); // characters of the name written

    // The name's bytes with their terminator must fit the 16-bit length field.
    QTest::newRow("short") << 3 << 3;
    // 32,766 characters take 65,532 bytes, and the terminator brings them to 65,534. One more
    // character would make 65,536, which a 16-bit length cannot hold.
    QTest::newRow("longest whole") << 32766 << 32766;
    QTest::newRow("one more") << 32767 << 32766;
    QTest::newRow("far longer") << 40000 << 32766;
}

void TestAsfAttributeEncoding::longNamesAreCut()
{
    QFETCH(int, length);
    QFETCH(int, kept);
    QString name(length, QLatin1Char('n'));
    // The first character uses both bytes of its code unit and differs from the rest, so cutting
    // the name at its front instead of its end would fail the comparison.
    name[0] = QChar(0x6f22);
    AsfAttributeEncoding::Lists lists;
    AsfAttributeEncoding::appendAsfAttribute(AsfAttribute(name, utf16(QStringLiteral("v")), 0), lists);
    QCOMPARE(lists.contentList().size(), 1);
    const QByteArray entry = lists.contentList().first();
    QCOMPARE(int(le(entry, 0, 2)), kept * 2 + 2);
    QCOMPARE(entry.mid(2, kept * 2 + 2), utf16(name.left(kept)));
    // Rendering the entry shows that the value still follows the cut name directly and that all
    // lengths add up.
    QCOMPARE(render(entry, false), QStringLiteral("%1|0|v").arg(name.left(kept)));
}

void TestAsfAttributeEncoding::supportedTags()
{
    const QList<TagItemType> types = AsfAttributeEncoding::supportedTags();
    // The count and the two fixed positions below have to be adjusted whenever a stored type is
    // added or removed.
    QCOMPARE(types.size(), 91);
    QCOMPARE(types.first(), TagItemType::AcoustId);
    QCOMPARE(types.at(26), TagItemType::Copyright);
    QCOMPARE(types.at(27), TagItemType::DiscCount);
    QCOMPARE(types.last(), TagItemType::Writer);
    QVERIFY(!types.contains(TagItemType::Description));
    QVERIFY(types.contains(TagItemType::VolumeAdjustment));
    QVERIFY(types.contains(TagItemType::UnknownAsfString));
    QVERIFY(!types.contains(TagItemType::UnknownMp4Data));
    // The strict comparison rules out repeated types as well as a wrong order.
    for (int i = 1; i < types.size(); ++i)
        QVERIFY(types.at(i - 1) < types.at(i));
}

} // namespace AsfAttributeEncodingTests

// The class with Q_OBJECT is defined in this source file and not in a header, so the .moc file has
// to be included after it.
QUAVERO_TEST_GUILESS_MAIN(AsfAttributeEncodingTests::TestAsfAttributeEncoding)
#include "tst_asfattributeencoding.moc"
