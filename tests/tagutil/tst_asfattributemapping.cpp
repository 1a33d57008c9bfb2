// ASF attributes into tag items: keys, the value decodings by data type, the fallbacks to unknown
// items with their warnings, and what gives no item at all.
#include "support/TestMain.h"

#include "support/AsfTestBytes.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioTag.h"
#include "tagutil/DateTimeTagItem.h"
#include "tagutil/DescribedTextTagItem.h"
#include "tagutil/DiscTocTagItem.h"
#include "tagutil/LanguageTagItem.h"
#include "tagutil/LocalizedTextTagItem.h"
#include "tagutil/ReleaseCountryTagItem.h"
#include "tagutil/ScriptTagItem.h"
#include "tagutil/SynchronizedLyricsTagItem.h"
#include "tagutil/UnknownAsfDataTagItem.h"
#include "tagutil/UnknownAsfStringTagItem.h"
#include "tagutil/streamio/AsfAttribute.h"
#include "tagutil/streamio/AsfTagReading.h"

#include <QBuffer>
#include <QImage>

namespace AsfAttributeMappingTests {

using TestSupport::asfLe;
using TestSupport::asfText;

namespace {

// Turns an item into "number=details", where the number is that of its type. The expected strings
// therefore depend on the numeric values of the types, and renumbering them means changing the
// rows. Each cast relies on the type that the item reports.
QString describe(const TagItem *item)
{
    const QString type = QString::number(int(item->type())) + QLatin1Char('=');
    switch (item->type()) {
    // All parts of the record are shown, with the value type right after the key, for example
    // "110=Mine/1/4/5/07" for type 1, language 4, stream 5 and one byte 07.
    case TagItemType::UnknownAsfData: {
        const auto *data = static_cast<const UnknownAsfDataTagItem *>(item);
        return type + QStringLiteral("%1/%2/%3/%4/%5")
                          .arg(data->key())
                          .arg(data->valueType())
                          .arg(data->languageIndex())
                          .arg(data->streamNumber())
                          .arg(QString::fromLatin1(data->data().toHex()));
    }
    case TagItemType::UnknownAsfString: {
        const auto *text = static_cast<const UnknownAsfStringTagItem *>(item);
        return type + QStringLiteral("%1/%2/%3/%4")
                          .arg(text->key())
                          .arg(text->languageIndex())
                          .arg(text->streamNumber())
                          .arg(text->text());
    }
    // The image is reduced to its format and size, since its bytes would make the rows unreadable.
    case TagItemType::Artwork: {
        const auto *artwork = static_cast<const ArtworkTagItem *>(item);
        return type + QStringLiteral("%1/%2/%3/%4")
                          .arg(int(artwork->artworkType()))
                          .arg(artwork->description())
                          .arg(artwork->image().format())
                          .arg(artwork->image().data().size());
    }
    // The phrases are listed as "time:text" in the order in which the item holds them, so the
    // string also shows whether they were sorted.
    case TagItemType::SynchronizedLyrics: {
        const auto *lyrics = static_cast<const SynchronizedLyricsTagItem *>(item);
        QStringList phrases;
        for (const SynchronizedLyricsTextPhrase &phrase : lyrics->phrases())
            phrases.append(QStringLiteral("%1:%2").arg(phrase.time).arg(phrase.text));
        return type + QStringLiteral("%1/%2/%3/%4")
                          .arg(lyrics->description())
                          .arg(int(lyrics->contentType()))
                          .arg(int(lyrics->language()))
                          .arg(phrases.join(QLatin1Char(',')));
    }
    // Gives text, description and language number, so "21=c//" followed by a number means a
    // comment with an empty description.
    case TagItemType::Comment:
    case TagItemType::Lyrics: {
        const auto *text = static_cast<const LocalizedTextTagItem *>(item);
        return type + QStringLiteral("%1/%2/%3").arg(text->text(), text->description()).arg(int(text->language()));
    }
    case TagItemType::UserDefinedText:
    case TagItemType::UserDefinedLink: {
        const auto *text = static_cast<const DescribedTextTagItem *>(item);
        return type + text->description() + QLatin1Char('/') + text->text();
    }
    case TagItemType::DiscToc:
        return type + static_cast<const DiscTocTagItem *>(item)->toTocString(DiscTocTagItem::HexAllTracks);
    // Languages, countries and scripts are printed as their standard codes, which keeps the rows
    // free of display names.
    case TagItemType::Language:
        return type + item->toString(LanguageTagItem::iso639Part1);
    case TagItemType::ReleaseCountry:
        return type + item->toString(ReleaseCountryTagItem::iso3166Part1Alpha2);
    case TagItemType::Script:
        return type + item->toString(ScriptTagItem::iso15924);
    default:
        // Dates with a time are printed down to the millisecond, so that lost fractions of a
        // second become visible.
        if (item->dataType() == TagItemDataType::DateTime)
            return type + static_cast<const DateTimeTagItem *>(item)->dateTime().toString(
                       QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz"));
        return type + item->toString(TagItem::dataFormat);
    }
}

// Encodes a real picture, so that its format can be recognised from its bytes. The size depends on
// the PNG writer, so rows must take it from the result and not write it as a number.
QByteArray pngBytes()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Puts the fields in stored order: one byte for the picture type, the image size in 4 bytes, the
// MIME type, the description and then the image itself.
QByteArray picture(int type, const QString &description, const QByteArray &image)
{
    return QByteArray(1, char(type)) + asfLe(quint32(image.size()), 4) + asfText(QStringLiteral("image/png"))
           + asfText(description) + image;
}

// The rows convert these to int, because QtTest requires the type of a value to match that of its
// column.
enum Type { Text = 0, Bytes = 1, Bool = 2, DWord = 3, QWord = 4, Word = 5, Guid = 6 };

} // namespace

class TestAsfAttributeMapping : public QObject
{
    Q_OBJECT

private slots:
    void attributes_data();
    void attributes();
    void unknownItemsKeepTheirRecord();
};

// Each row gives one attribute, the items expected from it in order, and the id of a warning. A
// warning of 0 means that no message is looked for, not that there must be none.
void TestAsfAttributeMapping::attributes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<quint32>("warning");

    const auto text = [](const char *value) { return asfText(QString::fromUtf8(value)); };
    const QByteArray png = pngBytes();
    const QString pngSize = QString::number(png.size());

    // Keys and texts.
    QTest::newRow("album artist") << "WM/AlbumArtist" << int(Text) << text("X") << QStringList{"2=X"} << 0u;
    // Case, spaces and punctuation do not count when a name is looked up, so this name finds the
    // same key as "WM/AlbumArtist".
    QTest::newRow("key by letters and digits") << "wm album-ARTIST" << int(Text) << text("X") << QStringList{"2=X"}
                                               << 0u;
    // The bytes hold two terminated texts in a row. Reading stops at the first terminator and
    // leaves "B" out.
    QTest::newRow("text ends at the first zero unit")
        << "Author" << int(Text) << text("A") + text("B") << QStringList{"11=A"} << 0u;
    // The explicit length makes this one complete code unit, 41 00, with no terminator after it.
    // The text is accepted all the same.
    QTest::newRow("text without terminator") << "Author" << int(Text) << QByteArray("A\0", 2) << QStringList{"11=A"}
                                             << 0u;
    QTest::newRow("text kept untrimmed") << "Author" << int(Text) << text(" A ") << QStringList{"11= A "} << 0u;
    // A text of spaces gives no item for a known or an unknown name, although spaces around other
    // text are kept.
    QTest::newRow("blank text") << "Author" << int(Text) << text("  ") << QStringList{} << 0u;
    QTest::newRow("blank unknown text") << "My Field" << int(Text) << text(" ") << QStringList{} << 0u;
    QTest::newRow("unknown text") << "My Field" << int(Text) << text("v") << QStringList{"111=My Field/0/0/v"} << 0u;
    QTest::newRow("description is a comment") << "Description" << int(Text) << text("c")
                                              << QStringList{QStringLiteral("21=c//%1").arg(int(QLocale::English))}
                                              << 0u;
    // Line ends are CR LF in the attribute and a single line feed in the item.
    QTest::newRow("lines break as line feeds") << "WM/Lyrics" << int(Text) << text("a\r\nb")
                                               << QStringList{QStringLiteral("58=a\nb//%1").arg(int(QLocale::English))}
                                               << 0u;
    // One text can give several items: each number in parentheses is looked up as a genre, 17
    // being Rock and 13 Pop.
    QTest::newRow("two genres in parentheses") << "WM/Genre" << int(Text) << text("(17)(13)")
                                               << QStringList{"48=Rock", "48=Pop"} << 0u;
    QTest::newRow("beats per minute") << "WM/BeatsPerMinute" << int(Text) << text("120") << QStringList{"19=120"}
                                      << 0u;
    // A text without a number becomes 0 here, whereas a track number without digits, further down,
    // is kept as an unknown text.
    QTest::newRow("beats per minute, no number") << "WM/BeatsPerMinute" << int(Text) << text("fast")
                                                 << QStringList{"19=0"} << 0u;
    QTest::newRow("track and count as text") << "WM/TrackNumber" << int(Text) << text("3/12")
                                             << QStringList{"108=3", "106=12"} << 0u;
    QTest::newRow("track text without a number") << "WM/TrackNumber" << int(Text) << text("abc")
                                                 << QStringList{"111=WM/TrackNumber/0/0/abc"} << 0u;
    // "WM/Track" counts from 0 and "WM/TrackNumber" from 1, so the stored 2 is track 3. The same
    // shift applies when the value is a DWORD.
    QTest::newRow("zero-based track as text") << "WM/Track" << int(Text) << text("2") << QStringList{"108=3"} << 0u;
    QTest::newRow("part of set") << "WM/PartOfSet" << int(Text) << text("1/2") << QStringList{"30=1", "28=2"} << 0u;
    QTest::newRow("year") << "WM/Year" << int(Text) << text("2003") << QStringList{"94=2003"} << 0u;
    QTest::newRow("original release time") << "WM/OriginalReleaseTime" << int(Text) << text("1999-05")
                                           << QStringList{"71=1999-05"} << 0u;
    // A value that does not fit its key is not lost: it stays under its own name as an unknown
    // text.
    QTest::newRow("year that is no date") << "WM/Year" << int(Text) << text("soon")
                                          << QStringList{"111=WM/Year/0/0/soon"} << 0u;
    QTest::newRow("explicit") << "WM/ParentalRating" << int(Text) << text("Explicit Lyrics") << QStringList{"40=1"}
                              << 0u;
    QTest::newRow("not explicit") << "WM/ParentalRating" << int(Text) << text("PG") << QStringList{"40=0"} << 0u;
    QTest::newRow("country") << "MusicBrainz/Album Release Country" << int(Text) << text("DE")
                             << QStringList{"93=DE"} << 0u;
    QTest::newRow("unknown country code") << "WM/Country" << int(Text) << text("zz")
                                          << QStringList{"111=WM/Country/0/0/zz"} << 0u;
    QTest::newRow("language") << "WM/Language" << int(Text) << text("de") << QStringList{"55=de"} << 0u;
    QTest::newRow("script") << "WM/Script" << int(Text) << text("Latn") << QStringList{"99=Latn"} << 0u;
    QTest::newRow("disc TOC as text") << "WM/MCDI" << int(Text) << text("2+96+5000+9000")
                                      << QStringList{"32=2+96+5000+9000"} << 0u;
    QTest::newRow("disc TOC text that does not parse")
        << "WM/MCDI" << int(Text) << text("5") << QStringList{"111=WM/MCDI/0/0/5"} << quint32(0xe3b919ca_msg);
    // A text under this name is kept as an unknown item, while a number under the same name,
    // further down, gives no item at all.
    QTest::newRow("average level as text") << "AverageLevel" << int(Text) << text("7")
                                           << QStringList{"111=AverageLevel/0/0/7"} << 0u;

    // Byte arrays.
    QTest::newRow("picture") << "WM/Picture" << int(Bytes) << picture(3, QStringLiteral("Front"), png)
                             << QStringList{"16=3/Front/PNG/" + pngSize} << 0u;
    // The record is well formed up to its description but has an image size of 0 and no image
    // bytes. It is kept whole as unknown data, with a warning.
    const QByteArray noImage = picture(3, QStringLiteral("Front"), QByteArray());
    QTest::newRow("picture that ends after its description")
        << "WM/Picture" << int(Bytes) << noImage
        << QStringList{"110=WM/Picture/1/0/0/" + QString::fromLatin1(noImage.toHex())} << quint32(0xfdfa95c5_msg);
    // This attribute holds the bare image without any fields before it, so the item gets the fixed
    // picture type 6 and an empty description.
    QTest::newRow("banner image") << "BannerImageData" << int(Bytes) << png << QStringList{"16=6//PNG/" + pngSize}
                                  << 0u;
    QTest::newRow("disc TOC bytes that do not parse")
        << "WM/MCDI" << int(Bytes) << QByteArray("\x01\x02\x03", 3) << QStringList{"110=WM/MCDI/1/0/0/010203"}
        << quint32(0xdfee7aa4_msg);
    // The phrases are given with the times 200 and 100 to show that the reader sorts them. The
    // 4-byte size before the description is 0 here, yet both phrases are expected, so reading must
    // not rely on it.
    const QByteArray lyrics = QByteArray("\x00\x01", 2) + asfLe(0, 4) + asfText(QStringLiteral("d"))
                              + asfText(QStringLiteral("b")) + asfLe(200, 4) + asfText(QStringLiteral("a"))
                              + asfLe(100, 4);
    QTest::newRow("synchronised lyrics sorted by time")
        << "WM/Lyrics_Synchronised" << int(Bytes) << lyrics
        << QStringList{QStringLiteral("102=d/1/%1/100:a,200:b").arg(int(QLocale::AnyLanguage))} << 0u;
    // Without the last two bytes the time of the second phrase is incomplete. The whole value then
    // becomes unknown data, and the phrase that was still readable is not taken on its own.
    const QByteArray cutLyrics = lyrics.left(lyrics.size() - 2);
    QTest::newRow("synchronised lyrics cut short")
        << "WM/Lyrics_Synchronised" << int(Bytes) << cutLyrics
        << QStringList{"110=WM/Lyrics_Synchronised/1/0/0/" + QString::fromLatin1(cutLyrics.toHex())} << 0u;
    QTest::newRow("user text") << "WM/Text" << int(Bytes) << text("k") + text("v") << QStringList{"121=k/v"} << 0u;
    QTest::newRow("user link") << "WM/UserWebURL" << int(Bytes) << text("k") + text("http://x")
                               << QStringList{"120=k/http://x"} << 0u;
    // An empty byte array gives no item, not even an unknown one.
    QTest::newRow("empty byte array") << "WM/Picture" << int(Bytes) << QByteArray() << QStringList{} << 0u;
    QTest::newRow("unknown byte array") << "Mine" << int(Bytes) << QByteArray("\x07", 1)
                                        << QStringList{"110=Mine/1/0/0/07"} << 0u;

    // Numbers: their width comes from the value length.
    QTest::newRow("compilation as 4-byte BOOL") << "WM/IsCompilation" << int(Bool) << asfLe(1, 4)
                                                << QStringList{"72=1"} << 0u;
    QTest::newRow("compilation as 2-byte BOOL") << "WM/IsCompilation" << int(Bool) << asfLe(1, 2)
                                                << QStringList{"72=1"} << 0u;
    QTest::newRow("false BOOL") << "WM/IsCompilation" << int(Bool) << asfLe(0, 4) << QStringList{"72=0"} << 0u;
    // A number of 3 bytes has no valid width, so the value stays as raw bytes even though the key
    // is known and the next byte would only add a zero.
    QTest::newRow("DWORD of 3 bytes") << "WM/IsCompilation" << int(DWord) << asfLe(1, 3)
                                      << QStringList{"110=WM/IsCompilation/3/0/0/010000"} << 0u;
    QTest::newRow("track as DWORD") << "WM/TrackNumber" << int(DWord) << asfLe(3, 4) << QStringList{"108=3"} << 0u;
    QTest::newRow("zero-based track as DWORD") << "WM/Track" << int(DWord) << asfLe(2, 4) << QStringList{"108=3"}
                                               << 0u;
    QTest::newRow("track total as WORD") << "WM/TrackTotal" << int(Word) << asfLe(12, 2) << QStringList{"106=12"}
                                         << 0u;
    // Reverses the scale from 1 to 99 as (n - 1) / 98: 1 gives 0.0, 50 gives 0.5 and 99 gives 1.0.
    // The value 0 gives no item, and values above 99, such as 255, are limited to 1.0.
    QTest::newRow("rating 0") << "WM/SharedUserRating" << int(DWord) << asfLe(0, 4) << QStringList{} << 0u;
    QTest::newRow("rating 1") << "WM/SharedUserRating" << int(DWord) << asfLe(1, 4) << QStringList{"87=0.000000"}
                              << 0u;
    QTest::newRow("rating 50") << "WM/SharedUserRating" << int(DWord) << asfLe(50, 4)
                               << QStringList{"87=0.500000"} << 0u;
    QTest::newRow("rating 99") << "WM/SharedUserRating" << int(DWord) << asfLe(99, 4)
                               << QStringList{"87=1.000000"} << 0u;
    QTest::newRow("rating 255") << "WM/SharedUserRating" << int(DWord) << asfLe(255, 4)
                                << QStringList{"87=1.000000"} << 0u;
    // 10,000 units of 100 ns make a millisecond. 1,234,567,890 units are 123,456.789 ms, and the
    // fraction is cut off, not rounded.
    QTest::newRow("duration") << "Duration" << int(QWord) << asfLe(1234567890, 8) << QStringList{"77=123456"} << 0u;
    QTest::newRow("encoding time 0") << "WM/EncodingTime" << int(QWord) << asfLe(0, 8)
                                     << QStringList{"37=1601-01-01 00:00:00:000"} << 0u;
    // 2000-01-01 00:00:01.5 in 100 ns units since 1601.
    QTest::newRow("encoding time") << "WM/EncodingTime" << int(QWord) << asfLe(125911584015000000ULL, 8)
                                   << QStringList{"37=2000-01-01 00:00:01:500"} << 0u;
    QTest::newRow("average level as number") << "AverageLevel" << int(DWord) << asfLe(7, 4) << QStringList{} << 0u;
    QTest::newRow("peak value as number") << "PeakValue" << int(DWord) << asfLe(7, 4) << QStringList{} << 0u;
    QTest::newRow("unknown number") << "Mine" << int(QWord) << asfLe(5, 8)
                                    << QStringList{"110=Mine/4/0/0/0500000000000000"} << 0u;
    QTest::newRow("GUID") << "WM/MediaClassPrimaryID" << int(Guid) << QByteArray(16, '\x01')
                          << QStringList{"110=WM/MediaClassPrimaryID/6/0/0/"
                                         + QString::fromLatin1(QByteArray(16, '\x01').toHex())}
                          << 0u;
    // The key is known, but a data type outside 0 to 6 cannot be decoded, so the bytes are kept
    // together with that type number.
    QTest::newRow("data type beyond the known") << "WM/Year" << 7 << QByteArray("\x01", 1)
                                                << QStringList{"110=WM/Year/7/0/0/01"} << 0u;
}

void TestAsfAttributeMapping::attributes()
{
    QFETCH(QString, name);
    QFETCH(int, dataType);
    QFETCH(QByteArray, value);
    QFETCH(QStringList, items);
    QFETCH(quint32, warning);

    // The stream has a name but no content, as the attribute is handed over ready made.
    MemoryStream stream;
    stream.setName(QStringLiteral("/music/song.wma"));
    // The logger has to exist before the reading call, because its messages are looked up
    // afterwards.
    BufferedLogger logger;
    AudioTag tag;
    readAsfTagItems_E(&stream, AsfAttribute(name, value, dataType), &tag);
    QStringList seen;
    for (const TagItem *item : tag.tagItems())
        seen.append(describe(item));
    // The whole list is compared, so the order of the items counts too: "3/12" must give the track
    // number before the count.
    QCOMPARE(seen, items);
    if (warning)
        QVERIFY(logger.containsId(warning));
}

void TestAsfAttributeMapping::unknownItemsKeepTheirRecord()
{
    // Language index and stream number of a Metadata Library record stay with the unknown items.
    MemoryStream stream;
    AudioTag tag;
    // The last two numbers are the language index and the stream number. They differ within each
    // call, so swapping them on the way would fail the comparison.
    readAsfTagItems_E(&stream, AsfAttribute(QStringLiteral("Mine"), asfText(QStringLiteral("v")), int(Text), 3, 2), &tag);
    readAsfTagItems_E(&stream, AsfAttribute(QStringLiteral("Mine"), QByteArray("\x07", 1), int(Bytes), 4, 5), &tag);
    QStringList seen;
    for (const TagItem *item : tag.tagItems())
        seen.append(describe(item));
    // The outer parentheses are needed because the preprocessor would otherwise take the comma
    // between the braces as a separator of macro arguments.
    QCOMPARE(seen, (QStringList{"111=Mine/3/2/v", "110=Mine/1/4/5/07"}));
}

} // namespace AsfAttributeMappingTests

// As the test class is defined in this source file, its .moc file is included below, after the
// definition.
QUAVERO_TEST_GUILESS_MAIN(AsfAttributeMappingTests::TestAsfAttributeMapping)
#include "tst_asfattributemapping.moc"
