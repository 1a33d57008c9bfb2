// ID3v1 and ID3v1.1: locating the record (and not mistaking an APE marker for it), reading its
// fields, writing them with the three encodings, track and genre rules, and files tagged by
// id3v2 -1 and mutagen read by us, ours read by mutagen, the audio left alone.
#include "support/TestMain.h"

#include "support/TestCatalogue.h"

#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/PartialDateTime.h"
#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/TagInfo.h"
#include "tagutil/TagItem.h"
#include "tagutil/tagio/Id3v1TagIo.h"

#include <QJsonArray>
#include <QPointer>
#include <QTemporaryDir>

namespace Id3v1TagIoTests {

using TestSupport::Fixtures;
using TestSupport::Oracle;

namespace {

// A record from its fields; text fields are Latin-1, zero-filled.
QByteArray record(const QByteArray &title, const QByteArray &artist, const QByteArray &album, const QByteArray &year,
                  const QByteArray &comment, int byte125, int byte126, int genre)
{
    // Text longer than the field is cut, shorter text is padded with zero bytes. The widths add up
    // to 3 + 30 + 30 + 30 + 4 + 30 = 127, so the title starts at byte 3, the artist at 33, the
    // album at 63, the year at 93 and the comment at 97.
    auto field = [](const QByteArray &text, int width) { return text.left(width).leftJustified(width, '\0'); };
    QByteArray bytes = "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) + field(comment, 30);
    // Bytes 125 and 126 are the last two of the comment field and are overwritten whatever the
    // comment holds. A test that wants a full 30-byte comment must pass its own last two
    // characters here again.
    bytes[125] = static_cast<char>(byte125);
    bytes[126] = static_cast<char>(byte126);
    // The genre is byte 127 and completes the 128 bytes; 255 stands for no genre.
    bytes += static_cast<char>(genre);
    return bytes;
}

// Locates the record at the end of the stream's bytes and reads it; null when none is found.
AudioTag *readRecord(IoStream *stream, QObject *owner)
{
    // The search for an appended record looks at the 128 bytes before the current position, so the
    // stream has to stand at its end first.
    stream->seek_E(stream->device()->size());
    TagInfo *info = Id3v1TagIo::instance()->locateTag_E(stream, false, owner);
    if (!info)
        return nullptr;
    // Locating leaves the position behind the record, while the reader starts at the current
    // position. Without this seek to the byte after the marker it would read past the record.
    stream->seek_E(info->bodyOffset());
    return Id3v1TagIo::instance()->readTag_E(stream, info, nullptr, owner);
}

// The stream belongs to the owner, like the tag read from it, so callers delete neither.
AudioTag *readBytes(const QByteArray &bytes, QObject *owner)
{
    auto *stream = new MemoryStream(bytes, QIODevice::ReadOnly, owner);
    return readRecord(stream, owner);
}

// Writes into a fresh memory stream, so the result is the record alone, with the title at byte 3.
// Both id3v1 encodings and their fallback are reached through the second parameter.
QByteArray writeTag(const AudioTag &tag, Id3v1TextEncoding encoding = Id3v1TextEncoding::Latin1OrUtf8)
{
    AudioTaggingOptions options;
    options.id3v1.textEncoding = encoding;
    MemoryStream stream;
    Id3v1TagIo::instance()->writeTag_E(&stream, &tag, &options);
    return stream.data_E();
}

void add(AudioTag &tag, TagItemType type, const QVariant &value)
{
    // QVERIFY returns from this helper alone: a value the item refuses marks the test as failed
    // and stays out of the tag, but the calling test runs on.
    TagItem *item = TagItem::create(type, nullptr);
    QVERIFY(item->setValue(value));
    tag.appendTagItem(item);
}

// Keeps the order of the items, so comparing two of these lists checks the order as well as the
// types.
QStringList itemTypes(const AudioTag *tag)
{
    QStringList result;
    for (const TagItem *item : tag->tagItems())
        result << QString::number(static_cast<int>(item->type()));
    return result;
}

} // namespace

// Each slot builds its own tags, streams and owner object, so the tests do not depend on one
// another; they share the one Id3v1TagIo instance. Qt Test finds the tests as private slots and
// calls a slot ending in _data first, to fill the rows that the slot of the same name without the
// ending then fetches one by one.
class TestId3v1TagIo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml")); }
    void constantsAndSupportedTypes();
    void locateRejectsWhatIsNoRecord_data();
    void locateRejectsWhatIsNoRecord();
    void locateDescribesTheRecord();
    void readsEveryField();
    void readsVersion10AndEdgeValues();
    void readRejectsForeignTagInfoAndLeavesItWithTheCaller();
    void writesCutsAndFills_data();
    void writesCutsAndFills();
    void writesEncodingPerField();
    void writesTrackAndGenreRules_data();
    void writesTrackAndGenreRules();
    void writesYearAndLineBreaks();
    void writtenRecordIsFoundAndReadBack();
    void genreTables();
    void filesTaggedByOtherToolsAreRead_data();
    void filesTaggedByOtherToolsAreRead();
    void ourRecordIsReadByMutagen();
    void copiesOfOtherTexts_data();
    void copiesOfOtherTexts();
    void commentsAreNeverJoined();
};

void TestId3v1TagIo::constantsAndSupportedTypes()
{
    Id3v1TagIo *io = Id3v1TagIo::instance();
    QCOMPARE(io, Id3v1TagIo::instance());
    QCOMPARE(io->tagType(), AudioTagType::Id3v1);
    QVERIFY(!io->isPrepended());
    // The numeric values are compared, order included, so renumbering a type or reordering the
    // supported list shows up here.
    QList<int> types;
    for (TagItemType type : io->supportedTags())
        types << static_cast<int>(type);
    QCOMPARE(types, QList<int>({1, 11, 21, 48, 94, 104, 108}));
}

void TestId3v1TagIo::locateRejectsWhatIsNoRecord_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("atStart");
    const QByteArray valid = record("Title", "", "", "", "", 0, 0, 255);
    // Still begins with the marker, so it is the missing last byte alone that rules it out.
    QTest::newRow("127 bytes") << valid.left(127) << false;
    QTest::newRow("lower-case marker") << QByteArray("tag" + valid.mid(3)) << false;
    // A complete record, refused because the caller asks for a tag at the start: ID3v1 is an
    // appended tag.
    QTest::newRow("at the start") << valid << true;
    // An APE footer followed by exactly 99 bytes has "TAG" 128 bytes before the end.
    QByteArray ape = "APETAGEX" + QByteArray(24, '\x01') + QByteArray(99, 'x');
    // The APE part is 8 + 24 + 99 = 131 bytes long, so 128 bytes before the end is its fourth
    // byte, where "APETAGEX" reads "TAGEX". The three letters "APE" in front of it are what tells
    // it from a record.
    QTest::newRow("APE marker") << QByteArray("audio" + ape) << false;
}

void TestId3v1TagIo::locateRejectsWhatIsNoRecord()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, atStart);
    QObject owner;
    MemoryStream stream(bytes, QIODevice::ReadOnly);
    // The position has to match the flag: the start when looking for a prepended tag, the end when
    // looking for an appended one.
    stream.seek_E(atStart ? 0 : bytes.size());
    // Finding no record is an ordinary result, a null pointer without an exception, even where
    // there are fewer than 128 bytes to look at.
    QVERIFY(!Id3v1TagIo::instance()->locateTag_E(&stream, atStart, &owner));
}

void TestId3v1TagIo::locateDescribesTheRecord()
{
    QObject owner;
    const QByteArray tag = record("Title", "", "", "", "", 0, 7, 255);
    MemoryStream stream(QByteArray(1000, 'a') + tag + QByteArray(50, 'b'), QIODevice::ReadOnly);
    // The record ends at 1000 + 128 = 1128, while the stream goes on to 1178. Standing at 1128
    // shows that the search goes by the position and not by the end of the device.
    stream.seek_E(1128);
    TagInfo *info = Id3v1TagIo::instance()->locateTag_E(&stream, false, &owner);
    QVERIFY(info);
    QCOMPARE(info->parent(), &owner);
    QCOMPARE(info->tagType(), AudioTagType::Id3v1);
    QCOMPARE(info->data(), tag);
    QCOMPARE(info->offset(), qint64(1000));
    QCOMPARE(info->size(), 128);
    // The body starts behind the three marker bytes, at 1000 + 3, and has the remaining 128 - 3 =
    // 125 bytes.
    QCOMPARE(info->bodyOffset(), qint64(1003));
    QCOMPARE(info->bodySize(), 125);
    QVERIFY(!info->isPrepended());
    // A zero byte 125 followed by a non-zero byte 126 is a track number, which makes the record
    // version 1.1, reported as 1.
    QCOMPARE(info->version(), 1);
    // Locating puts the position back, so a caller can go on looking for another tag from the same
    // place.
    QCOMPARE(stream.device()->pos(), qint64(1128));

    // With byte 126 zero as well there is no track number, and the version is 0.
    MemoryStream v10(record("Title", "", "", "", "", 0, 0, 255), QIODevice::ReadOnly);
    v10.seek_E(128);
    QCOMPARE(Id3v1TagIo::instance()->locateTag_E(&v10, false, &owner)->version(), 0);
}

void TestId3v1TagIo::readsEveryField()
{
    QObject owner;
    AudioTag *tag = readBytes(record("Fixture Title", "Fixture Artist", "Fixture Album", "1999", "A comment", 0, 7, 147), &owner);
    QVERIFY(tag);
    QCOMPARE(tag->parent(), &owner);
    // The items come in the order of the fields in the record: title 104, artist 11, album 1,
    // release date 94, comment 21, then track 108 and genre 48. The track comes after the comment
    // although its byte lies inside the comment field.
    QCOMPARE(itemTypes(tag), QStringList({"104", "11", "1", "94", "21", "108", "48"}));
    QCOMPARE(tag->tagString(TagItemType::Title, 0), QStringLiteral("Fixture Title"));
    QCOMPARE(tag->tagString(TagItemType::Artist, 0), QStringLiteral("Fixture Artist"));
    QCOMPARE(tag->tagString(TagItemType::Album, 0), QStringLiteral("Fixture Album"));
    QCOMPARE(tag->tagValue(TagItemType::ReleaseDate, 0).value<PartialDateTime>().year(), 1999);
    QCOMPARE(tag->tagString(TagItemType::Comment, 0), QStringLiteral("A comment"));
    QCOMPARE(tag->tagValue(TagItemType::TrackNumber, 0).toInt(), 7);
    QCOMPARE(tag->tagString(TagItemType::Genre, 0), QStringLiteral("Synthpop"));
    QVERIFY(tag->info());
    // Reading moves the TagInfo from the owner that locating gave it to over to the tag, so from
    // then on it lives and dies with the tag.
    QCOMPARE(tag->info()->parent(), tag);

    // UTF-8 bytes are recognised as such.
    AudioTag *utf8 = readBytes(record(QString::fromUtf8("Grüße").toUtf8(), "", "", "", "", 0, 0, 255), &owner);
    QCOMPARE(utf8->tagString(TagItemType::Title, 0), QString::fromUtf8("Grüße"));
}

void TestId3v1TagIo::readsVersion10AndEdgeValues()
{
    QObject owner;
    // Byte 125 and 126 zero: no track, the comment ends at its first zero byte.
    QByteArray bytes = record("   ", "  word  ", "", "    ", "Comment", 0, 0, 148);
    AudioTag *tag = readBytes(bytes, &owner);
    // A title and a year of nothing but spaces give no item, and neither does genre 148, one past
    // the last name in the table. Spaces around a real text are kept, as the artist shows.
    QCOMPARE(itemTypes(tag), QStringList({"11", "21"}));
    QCOMPARE(tag->tagString(TagItemType::Artist, 0), QStringLiteral("  word  "));
    QCOMPARE(tag->tagString(TagItemType::Comment, 0), QStringLiteral("Comment"));

    // A 30-byte comment (ID3v1.0) is read whole; year of zero bytes and genre 255 give nothing.
    const QByteArray comment30 = "A comment that fills all 30 by";
    // The last two characters, 'b' and 'y', are handed over again because record() overwrites
    // bytes 125 and 126. As byte 125 is not zero, byte 126 belongs to the comment and is no track
    // number.
    tag = readBytes(record("", "", "", QByteArray(4, '\0'), comment30, comment30.at(28), comment30.at(29), 255), &owner);
    QCOMPARE(itemTypes(tag), QStringList({"21"}));
    QCOMPARE(tag->tagString(TagItemType::Comment, 0), QString::fromLatin1(comment30));

    tag = readBytes(record("", "", "", "", "", 0, 0, 0), &owner);
    // Genre 0 is a real entry and must not be taken for a missing one.
    QCOMPARE(tag->tagString(TagItemType::Genre, 0), QStringLiteral("Blues"));
}

void TestId3v1TagIo::readRejectsForeignTagInfoAndLeavesItWithTheCaller()
{
    QObject owner;
    MemoryStream stream(record("Title", "", "", "", "", 0, 0, 255), QIODevice::ReadOnly);
    // Byte 3 is where the reader expects to start, so a wrong position cannot be the reason for
    // the exceptions that follow.
    stream.seek_E(3);
    try {
        Id3v1TagIo::instance()->readTag_E(&stream, nullptr, nullptr, &owner);
        QFAIL("no exception");
    } catch (const Exception &e) {
        // Checking the id makes sure that the null TagInfo was refused, and not that something
        // else failed later.
        QCOMPARE(e.id(), 0x9a2c0bf2u);
    }
    // A QPointer turns null when its object is deleted, so the checks after the throw can tell
    // whether the reader deleted the TagInfo. The parent check then shows that it was not moved to
    // the half-made tag either.
    QPointer<TagInfo> foreign = new TagInfo(&owner);
    foreign->setTagType(static_cast<int>(AudioTagType::Id3v2));
    QVERIFY_EXCEPTION_THROWN(Id3v1TagIo::instance()->readTag_E(&stream, foreign, nullptr, &owner), Exception);
    QVERIFY(foreign);
    QCOMPARE(foreign->parent(), &owner);

    // A read that fails halfway leaves the caller's TagInfo where it was.
    QPointer<TagInfo> own = new TagInfo(&owner);
    own->setTagType(static_cast<int>(AudioTagType::Id3v1));
    // The tag type is right this time, so the reader gets past that check and fails on the data: 5
    // bytes follow the marker where the body needs 125.
    MemoryStream shortStream(QByteArray("TAGshort"), QIODevice::ReadOnly);
    shortStream.seek_E(3);
    QVERIFY_EXCEPTION_THROWN(Id3v1TagIo::instance()->readTag_E(&shortStream, own, nullptr, &owner), Exception);
    QVERIFY(own);
    QCOMPARE(own->parent(), &owner);
}

void TestId3v1TagIo::writesCutsAndFills_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QByteArray>("field");
    const QString twoByte = QString(QChar(0x00e9)); // é: 2 bytes in UTF-8
    QTest::newRow("31 ASCII letters") << QString(31, QLatin1Char('a')) << 0 << QByteArray(30, 'a');
    QTest::newRow("short, zero-filled") << "abc" << 0 << QByteArray("abc").leftJustified(30, '\0');
    QTest::newRow("UTF-8 31 ASCII letters") << QString(31, QLatin1Char('b')) << 1 << QByteArray(30, 'b');
    // All the letters exist in Latin-1, so the mixed mode takes one byte for each and 30 of the 31
    // fit. UTF-8 would have room for 15.
    QTest::newRow("Latin-1 or UTF-8, 31 Latin-1 letters") << twoByte.repeated(31) << 2 << QByteArray(30, '\xe9');
    // 14 × 2 + 1 = 29 bytes, so one zero byte fills the field.
    QTest::newRow("UTF-8 14 two-byte + 1") << twoByte.repeated(14) + "x" << 1
                                           << QByteArray(twoByte.repeated(14).toUtf8() + "x" + QByteArray(1, '\0'));
    // 16 × 2 = 32 bytes do not fit; 15 letters fill the 30 bytes exactly.
    QTest::newRow("UTF-8 16 two-byte") << twoByte.repeated(16) << 1 << twoByte.repeated(15).toUtf8();
    // The euro sign takes three bytes and would end at byte 31, so it is left out whole instead of
    // being split. The "b" behind it would fit but is not moved up: the text ends at the first
    // letter that does not fit.
    QTest::newRow("UTF-8 three-byte over the end") << QString(28, QLatin1Char('a')) + QChar(0x20ac) + "b" << 1
                                                   << QByteArray(28, 'a') + QByteArray(2, '\0');
    // The letter vanishes without a '?' in its place, and the text after it closes up.
    QTest::newRow("Latin-1 drops what it cannot encode") << QString::fromUtf8("a日b") << 0
                                                         << QByteArray("ab").leftJustified(30, '\0');
    // A value outside the known encodings leaves the text field empty; it does not throw, and the
    // record keeps its 128 bytes.
    QTest::newRow("unknown encoding writes zeros") << "abc" << 9 << QByteArray(30, '\0');
}

void TestId3v1TagIo::writesCutsAndFills()
{
    QFETCH(QString, title);
    QFETCH(int, encoding);
    QFETCH(QByteArray, field);
    AudioTag tag;
    add(tag, TagItemType::Title, title);
    const QByteArray bytes = writeTag(tag, static_cast<Id3v1TextEncoding>(encoding));
    QCOMPARE(bytes.size(), 128);
    QCOMPARE(bytes.left(3), QByteArray("TAG"));
    QCOMPARE(bytes.mid(3, 30), field);
    QCOMPARE(static_cast<uchar>(bytes.at(127)), uchar(255));
}

void TestId3v1TagIo::writesEncodingPerField()
{
    AudioTag tag;
    add(tag, TagItemType::Title, QString::fromUtf8("Café"));
    add(tag, TagItemType::Artist, QString::fromUtf8("日本"));
    const QByteArray bytes = writeTag(tag);
    // The length is given because a QByteArray made from a plain literal would stop at the zero
    // byte. The é is the single byte E9, so the title went out as Latin-1.
    QCOMPARE(bytes.mid(3, 5), QByteArray("Caf\xe9\0", 5));
    // The same record holds the artist as UTF-8, 2 × 3 bytes and a zero: the mixed mode decides
    // for each field by what its text needs.
    QCOMPARE(bytes.mid(33, 7), QByteArray(QString::fromUtf8("日本").toUtf8() + '\0'));
    // Latin-1 has neither letter, both are dropped, and the artist field is empty from its first
    // byte.
    QCOMPARE(writeTag(tag, Id3v1TextEncoding::Latin1).mid(33, 1), QByteArray(1, '\0'));
}

void TestId3v1TagIo::writesTrackAndGenreRules_data()
{
    QTest::addColumn<QVariant>("track");
    QTest::addColumn<QString>("genre");
    QTest::addColumn<QByteArray>("tail"); // bytes 125 to 127
    // Exactly 30 characters long, so the last two, "rs", show in bytes 125 and 126 whenever no
    // track number takes their place.
    const QByteArray comment = "A comment of thirty characters";
    // The genre is matched by its letters and digits without regard to case: "hip hop" and
    // "HIP-HOP" both find "Hip-Hop", number 7.
    QTest::newRow("track 7, hip hop") << QVariant(7) << "hip hop" << QByteArray("\0\x07\x07", 3);
    QTest::newRow("track 0, HIP-HOP") << QVariant(0) << "HIP-HOP" << QByteArray(comment.mid(28, 2) + '\x07');
    // 256 does not fit into one byte, so no track is written and the comment keeps its end.
    // "Hip-Hop/Rap" has more letters than the entry "Hip-Hop", matches no name and becomes 255.
    QTest::newRow("track 256, Hip-Hop/Rap") << QVariant(256) << "Hip-Hop/Rap" << QByteArray(comment.mid(28, 2) + '\xff');
    // 255 is the largest track number that fits; "rock" is genre 17, hexadecimal 11.
    QTest::newRow("track 255, rock") << QVariant(255) << "rock" << QByteArray("\0\xff\x11", 3);
    QTest::newRow("no track, no genre") << QVariant() << QString() << QByteArray(comment.mid(28, 2) + '\xff');
}

void TestId3v1TagIo::writesTrackAndGenreRules()
{
    QFETCH(QVariant, track);
    QFETCH(QString, genre);
    QFETCH(QByteArray, tail);
    AudioTag tag;
    add(tag, TagItemType::Comment, QStringLiteral("A comment of thirty characters"));
    if (track.isValid())
        add(tag, TagItemType::TrackNumber, track);
    // A null string means that the tag gets no genre item at all, as an invalid variant does for
    // the track.
    if (!genre.isNull())
        add(tag, TagItemType::Genre, genre);
    const QByteArray bytes = writeTag(tag);
    QCOMPARE(bytes.mid(125, 3), tail);
    // A written track number costs the comment its last two characters: bytes 97 to 124 hold the
    // first 28.
    if (bytes.at(125) == '\0')
        QCOMPARE(bytes.mid(97, 28), QByteArray("A comment of thirty characte"));
}

void TestId3v1TagIo::writesYearAndLineBreaks()
{
    AudioTag tag;
    add(tag, TagItemType::ReleaseDate, QVariant::fromValue(PartialDateTime(QStringLiteral("2001-05-03"), QStringLiteral("yyyy-MM-dd"))));
    add(tag, TagItemType::Comment, QStringLiteral("one\ntwo"));
    const QByteArray bytes = writeTag(tag);
    QCOMPARE(bytes.mid(93, 4), QByteArray("2001"));
    // A line feed is written as carriage return and line feed, so 7 characters take 8 bytes, and
    // the zero byte follows them.
    QCOMPARE(bytes.mid(97, 9), QByteArray("one\r\ntwo\0", 9));

    AudioTag empty;
    const QByteArray blank = writeTag(empty);
    // An empty tag still gives a full record of 3 + 124 + 1 = 128 bytes, in which the genre is
    // 255, since 0 would mean "Blues".
    QCOMPARE(blank, QByteArray("TAG") + QByteArray(124, '\0') + '\xff');
}

void TestId3v1TagIo::writtenRecordIsFoundAndReadBack()
{
    QObject owner;
    AudioTag tag;
    add(tag, TagItemType::Title, QStringLiteral("Title"));
    add(tag, TagItemType::Artist, QString::fromUtf8("Björk"));
    add(tag, TagItemType::Album, QStringLiteral("Album"));
    add(tag, TagItemType::ReleaseDate, QVariant::fromValue(PartialDateTime(QStringLiteral("1999"), QStringLiteral("yyyy"))));
    add(tag, TagItemType::Comment, QStringLiteral("Comment"));
    add(tag, TagItemType::TrackNumber, 12);
    add(tag, TagItemType::Genre, QStringLiteral("Trip-Hop"));
    MemoryStream stream;
    // The options may be null; the writer then goes by its defaults.
    Id3v1TagIo::instance()->writeTag_E(&stream, &tag, nullptr);
    // The writer leaves the position behind the record, which is just where locating starts from,
    // so no seek is needed in between.
    QCOMPARE(stream.device()->pos(), qint64(128));
    TagInfo *info = Id3v1TagIo::instance()->locateTag_E(&stream, false, &owner);
    QVERIFY(info);
    QCOMPARE(info->data(), stream.data_E());
    AudioTag *back = readRecord(&stream, &owner);
    QCOMPARE(itemTypes(back), itemTypes(&tag));
    for (const TagItem *item : tag.tagItems())
        QCOMPARE(back->tagString(item->type(), 0), item->toString(QString()));
}

void TestId3v1TagIo::genreTables()
{
    const QHash<int, QString> &genres = Id3v1TagIo::_genreIndexHash();
    QCOMPARE(genres.size(), 148);
    QCOMPARE(genres.value(0), QStringLiteral("Blues"));
    // The spelling is part of the table. Correcting it would change the text shown for genre 67
    // and how that text is looked up.
    QCOMPARE(genres.value(67), QStringLiteral("Psychadelic"));
    QCOMPARE(genres.value(93), QStringLiteral("Psychedelic Rock"));
    QCOMPARE(genres.value(123), QStringLiteral("A capella"));
    QCOMPARE(genres.value(147), QStringLiteral("Synthpop"));
    QVERIFY(!genres.contains(148));
    const QStringList &list = Id3v1TagIo::genreList();
    QCOMPARE(list.size(), 148);
    // The list is sorted by name and not by number: "A capella" is number 123 but comes first. A
    // position in this list is therefore no genre number; genreIndex gives that.
    QCOMPARE(list.mid(0, 6), QStringList({"A capella", "Acid", "Acid Jazz", "Acid Punk", "Acoustic", "Alternative"}));
    QCOMPARE(list.mid(142), QStringList({"Top 40", "Trailer", "Trance", "Tribal", "Trip-Hop", "Vocal"}));
    // Every name is found again by its own letters and digits.
    for (auto it = genres.cbegin(); it != genres.cend(); ++it)
        QCOMPARE(Id3v1TagIo::genreIndex(it.value()), it.key());
}

void TestId3v1TagIo::filesTaggedByOtherToolsAreRead_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("track");
    QTest::addColumn<QString>("genre");
    QTest::addColumn<int>("year");
    QTest::newRow("id3v2 -1") << "mpeg/id3v1.mp3" << "Fixture Title" << 7 << "Rock" << 2001;
    // The title fills all 30 bytes, so no zero byte ends it. Track 0 in these rows means that the
    // file has none.
    QTest::newRow("id3v2 -1, v1.0") << "mpeg/id3v10.mp3" << "A title of exactly thirty char" << 0 << "Synthpop" << 1999;
    QTest::newRow("mutagen") << "mpeg/id3v1-mutagen.mp3" << "Fixture Title" << 7 << "Hip-Hop" << 2001;
    // The APE tag lies before the record, which is still the last 128 bytes of the file. The title
    // names its tag, so a value taken from another one would be noticed.
    QTest::newRow("behind an APE tag") << "mpeg/id3v2-ape-id3v1.mp3" << "ID3v1 Title" << 0 << "Rock" << 2001;
}

void TestId3v1TagIo::filesTaggedByOtherToolsAreRead()
{
    QFETCH(QString, fixture);
    QFETCH(QString, title);
    QFETCH(int, track);
    QFETCH(QString, genre);
    QFETCH(int, year);
    const QString path = Fixtures::path(fixture);
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    QObject owner;
    FileStream stream(path);
    stream.open_E(QIODevice::ReadOnly);
    AudioTag *tag = readRecord(&stream, &owner);
    QVERIFY(tag);
    QCOMPARE(tag->tagString(TagItemType::Title, 0), title);
    // A missing track must give no item at all, not an item with the value 0.
    QCOMPARE(tag->tagItemCount(TagItemType::TrackNumber), track ? 1 : 0);
    if (track)
        QCOMPARE(tag->tagValue(TagItemType::TrackNumber, 0).toInt(), track);
    QCOMPARE(tag->tagString(TagItemType::Genre, 0), genre);
    QCOMPARE(tag->tagValue(TagItemType::ReleaseDate, 0).value<PartialDateTime>().year(), year);
}

void TestId3v1TagIo::ourRecordIsReadByMutagen()
{
    QTemporaryDir dir;
    const QString path = Fixtures::copy(QStringLiteral("mpeg/cbr128.mp3"), dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    // Taken before the write and compared at the end, to show that adding the record leaves the
    // audio as it was.
    const QString audioBefore = Oracle::audioMd5(path);
    QVERIFY2(!audioBefore.isEmpty(), qPrintable(Oracle::lastError()));

    AudioTag tag;
    add(tag, TagItemType::Title, QString::fromUtf8("Café au lait"));
    add(tag, TagItemType::Artist, QStringLiteral("Fixture Artist"));
    add(tag, TagItemType::Album, QStringLiteral("Fixture Album"));
    add(tag, TagItemType::ReleaseDate, QVariant::fromValue(PartialDateTime(QStringLiteral("2001"), QStringLiteral("yyyy"))));
    add(tag, TagItemType::Comment, QStringLiteral("Fixture comment"));
    add(tag, TagItemType::TrackNumber, 7);
    add(tag, TagItemType::Genre, QStringLiteral("Rock"));
    {
        // The block closes the file before mutagen opens it, so that the whole record has reached
        // the disk.
        FileStream stream(path);
        stream.open_E(QIODevice::ReadWrite);
        // The writer puts the record at the current position and does not look for the end itself;
        // without this seek it would overwrite the first 128 bytes of the audio.
        stream.seek_E(stream.device()->size());
        Id3v1TagIo::instance()->writeTag_E(&stream, &tag, nullptr);
    }
    const QJsonObject seen = Oracle::mutagen(path);
    QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
    const QJsonObject v1 = seen.value("id3v1").toObject();
    auto first = [&](const char *key) { return v1.value(QLatin1String(key)).toArray().first().toString(); };
    QCOMPARE(first("TIT2"), QString::fromUtf8("Café au lait"));
    QCOMPARE(first("TPE1"), QStringLiteral("Fixture Artist"));
    QCOMPARE(first("TALB"), QStringLiteral("Fixture Album"));
    QCOMPARE(first("TDRC"), QStringLiteral("2001"));
    QCOMPARE(first("TRCK"), QStringLiteral("7"));
    // Mutagen's result is compared with the genre's number, 17 for "Rock", not with its name.
    QCOMPARE(first("TCON"), QStringLiteral("17"));
    QCOMPARE(v1.value("COMM").toObject().value("text").toArray().first().toString(), QStringLiteral("Fixture comment"));
    QCOMPARE(Oracle::audioMd5(path), audioBefore);
}

void TestId3v1TagIo::copiesOfOtherTexts_data()
{
    QTest::addColumn<QString>("copy"); // as our reader gives it, trimmed
    QTest::addColumn<QString>("text"); // of another tag
    QTest::addColumn<bool>("expected");

    const QString title = QString::fromUtf8("日本語のタイトル日本語のタイトル");
    QTest::newRow("the same text") << "Fixture Title" << "Fixture Title" << true;
    // Each letter takes three bytes in UTF-8, so 10 of the 16 fill the 30 bytes of the field.
    QTest::newRow("UTF-8 cut to 30 bytes") << title.left(10) << title << true;
    // The copy has 28 bytes and the next letter needs three, which would make 31.
    QTest::newRow("UTF-8 cut before a letter that would not fit")
        << "abcdefghijklmnopqrstuvwxyzab" << QString::fromUtf8("abcdefghijklmnopqrstuvwxyzab日本") << true;
    // Eight letters make 24 bytes and a ninth would still fit with 27, so no writer would have cut
    // the text here.
    QTest::newRow("a shorter prefix is no cut") << title.left(8) << title << false;
    QTest::newRow("? for what ISO 8859-1 lacks") << QString::fromUtf8("Grüße aus ??") << QString::fromUtf8("Grüße aus 日本")
                                                 << true;
    // Some writers put one '?' for the whole character, others one for each of its two UTF-16
    // units; this row and the next accept both.
    QTest::newRow("? for a letter outside the BMP") << "Album ?" << QString::fromUtf8("Album 😀") << true;
    QTest::newRow("? for each UTF-16 unit") << "Album ??" << QString::fromUtf8("Album 😀") << true;
    QTest::newRow("another sign is no ?") << QString::fromUtf8("Grüße aus !!") << QString::fromUtf8("Grüße aus 日本")
                                          << false;
    // Both ü and ß exist in ISO 8859-1, so a writer has no reason to replace them, and the '?'
    // signs point to a different text.
    QTest::newRow("? where ISO 8859-1 has the letter") << "Gr??e" << QString::fromUtf8("Grüße") << false;
    // 日 U+65E5, 本 U+672C, 語 U+8A9E: the byte 9E reads as ž in Windows-1252, as U+009E in ISO 8859-1.
    QTest::newRow("low bytes, read as Windows-1252") << QString::fromUtf8("å,ž") << QString::fromUtf8("日本語") << true;
    QTest::newRow("low bytes, read as ISO 8859-1") << QString::fromUtf8("å,\u009e") << QString::fromUtf8("日本語") << true;
    // 😀 is D83D DE00: the zero low byte ends the field.
    QTest::newRow("a zero low byte ends the field") << "Album =" << QString::fromUtf8("Album 😀 アルバム") << true;
    QTest::newRow("dropped and trimmed") << QString::fromUtf8("Grüße aus") << QString::fromUtf8("Grüße aus 日本") << true;
    const QString comment = QString::fromUtf8("A long comment, 長いコメント 💬. A long comment");
    // With a track number the comment has 28 bytes: 16 up to the first foreign letter, six '?', a
    // space, one '?' for the emoji, then ". A" and a space. That last space is trimmed, which
    // leaves 27.
    QTest::newRow("28 bytes, the space after them trimmed") << "A long comment, ?????? ?. A" << comment << true;
    // Here the emoji gives two bytes, 3D and AC from its units D83D and DCAC, so the 28 bytes
    // already end with the "A".
    QTest::newRow("28 low bytes") << QString::fromUtf8("A long comment, wD³áóÈ =¬. A") << comment << true;
    QTest::newRow("first of values joined by /") << QString::fromUtf8("Björk") << QString::fromUtf8("Björk/坂本龍一")
                                                 << true;
    QTest::newRow("first of values joined by ; ") << "A" << QString::fromUtf8("A; 坂本龍一") << true;
    // The " & " does not separate values, so "A" is merely the beginning of one artist's name.
    QTest::newRow("part of a combined artist") << "A" << "A & B" << false;
    // Ten bytes are far from filling a field, so the missing letter cannot come from a cut.
    QTest::newRow("a prefix of ten letters") << "Sunset Roa" << "Sunset Road" << false;
    QTest::newRow("empty") << "" << "Title" << false;
}

void TestId3v1TagIo::copiesOfOtherTexts()
{
    // What ID3v1 writers make of a text that is longer than a field or holds characters ISO 8859-1
    // lacks (our writer, mutagen, eyeD3 and lame: '?'; TagLib-based kid3: the low byte of each
    // UTF-16 unit; ffmpeg: UTF-8 cut to the field) is a copy of that text, and the tags read together
    // show it once.
    QFETCH(QString, copy);
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(Id3v1TagIo::isTextCopyOf(copy, text), expected);

    AudioTag v1;
    // An empty copy is replaced by "x" so that the title item has a text; "x" is no copy of
    // "Title", and the expected result stays false.
    add(v1, TagItemType::Title, copy.isEmpty() ? QStringLiteral("x") : copy);
    AudioTag other;
    add(other, TagItemType::Title, text);
    QCOMPARE(Id3v1TagIo::isCopyOf(v1.tagItem(TagItemType::Title, 0), other.tagItem(TagItemType::Title, 0)),
             expected && !copy.isEmpty());
    AudioTag album;
    add(album, TagItemType::Album, text);
    // Items of different types are not copies of each other, even in the rows where the texts
    // match.
    QVERIFY(!Id3v1TagIo::isCopyOf(v1.tagItem(TagItemType::Title, 0), album.tagItem(TagItemType::Album, 0)));
}

void TestId3v1TagIo::commentsAreNeverJoined()
{
    // A comment's first part before a "/" is no copy of it: comments hold one value.
    AudioTag v1;
    add(v1, TagItemType::Comment, QStringLiteral("http:"));
    AudioTag other;
    add(other, TagItemType::Comment, QStringLiteral("http://example.com"));
    // For a title or an artist, a value that ends before a "/" would count as the first of several
    // joined ones. Here the same kind of match has to be refused.
    QVERIFY(!Id3v1TagIo::isCopyOf(v1.tagItem(TagItemType::Comment, 0), other.tagItem(TagItemType::Comment, 0)));
    AudioTag full;
    add(full, TagItemType::Comment, QStringLiteral("http:"));
    // The rule against joined values leaves the plain case alone: a comment with the same text is
    // still a copy.
    QVERIFY(Id3v1TagIo::isCopyOf(v1.tagItem(TagItemType::Comment, 0), full.tagItem(TagItemType::Comment, 0)));
}

} // namespace Id3v1TagIoTests

// The test class is declared in a .cpp file, so the moc output has to be included after it;
// without that the Q_OBJECT members would have no definitions and linking would fail.
QUAVERO_TEST_GUILESS_MAIN(Id3v1TagIoTests::TestId3v1TagIo)
#include "tst_id3v1tagio.moc"
