// Lyrics3 tags: locating both versions, reading, writing version 2, the timed-lyrics parse, and
// exiftool's reading of the same bytes.
#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/TagIoCalls.h"
#include "support/TagItemValues.h"
#include "support/TestMain.h"
#include "support/ThrownException.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioTag.h"
#include "tagutil/CommentTagItem.h"
#include "tagutil/LyricsTagItem.h"
#include "tagutil/SynchronizedLyricsTagItem.h"
#include "tagutil/TagInfo.h"
#include "tagutil/UnknownStringTagItem.h"
#include "tagutil/tagio/ApeTagIo.h"
#include "tagutil/tagio/Id3v1TagIo.h"
#include "tagutil/tagio/Lyrics3FieldTable.h"
#include "tagutil/tagio/Lyrics3TagIo.h"
#include "tagutil/tagio/Lyrics3TimedLyrics.h"

#include <QDir>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

namespace Lyrics3Tests {

using TestSupport::Fixtures;
using TestSupport::Oracle;

namespace {

// A version 2 field as other programs write it.
QByteArray field(const char *identifier, const QByteArray &value)
{
    // The five digits count the bytes of the value, not its characters, so a test passes text that
    // is already encoded. field("ETT", "Title") gives ETT00005Title, 13 bytes.
    return QByteArray(identifier) + QByteArray::number(value.size()).rightJustified(5, '0') + value;
}

// Builds a whole tag around the fields. The six digits before the end marker count the begin
// marker and the fields, but neither themselves nor the end marker: with the 13-byte title field
// they read 000024, and the tag is 24 + 6 + 9 = 39 bytes. A size of 0 or more is written in place
// of the true one, to make a tag whose size is wrong.
QByteArray version2(const QByteArray &fields, int size = -1)
{
    const QByteArray body = "LYRICSBEGIN" + fields;
    return body + QByteArray::number(size < 0 ? body.size() : size).rightJustified(6, '0') + "LYRICS200";
}

// Version 1 stores no size, so a reader has to search backwards for the begin marker. The two
// markers add 11 + 9 = 20 bytes: "Hello" makes a tag of 25.
QByteArray version1(const QByteArray &lyrics)
{
    return "LYRICSBEGIN" + lyrics + "LYRICSEND";
}

// Items to put into a tag: type number and value.
using TypedValues = QList<QPair<int, QVariant>>;

// Filler that holds no marker. Its 200 bytes are the reason why expected offsets start at 200 for
// a tag and at 211 for its body.
const QByteArray audio(200, '\x55');
// 128 bytes, the fixed length of an ID3v1 record. A Lyrics3 tag in front of it ends 128 bytes
// before the stream's end.
const QByteArray id3v1 = "TAG" + QByteArray(125, '\0');

// The position is the end of the tag, not its start, because the locator looks backwards from
// where the stream stands. A parent that is passed becomes the owner of the information found;
// without one the caller has to delete it.
TagInfo *locateAt(IoStream &stream, qint64 position, QObject *parent = nullptr)
{
    stream.seek_E(position);
    return Lyrics3TagIo::instance()->locateTag_E(&stream, false, parent);
}

// The tag ending at position (the end when -1), read by our locator and reader; null when none.
std::unique_ptr<AudioTag> readAt(const QByteArray &bytes, qint64 position = -1, const QString &name = QString())
{
    // The stream's name stands in for the path of the audio file: the reader gives it to covers as
    // their base path, which readCovers checks.
    MemoryStream stream(bytes, QIODevice::ReadOnly);
    stream.setName(name);
    return TestSupport::readTagAt_E(Lyrics3TagIo::instance(), &stream, position < 0 ? bytes.size() : position);
}

// Returns the bytes of the tag alone, with no audio in front, so a test can compare them directly
// with what version2() builds.
QByteArray written(const AudioTag &tag, const QString &name = QString())
{
    return TestSupport::writtenTag_E(Lyrics3TagIo::instance(), tag, nullptr, name);
}

// What a parse gave: "none", "lyrics: text" or "timed: time text | time text ...".
QString describe(const TagItem *item)
{
    // A parse may give no item at all, so null is a valid result here and not a failed test.
    if (!item)
        return QStringLiteral("none");
    // Language and description are checked here once for every caller. A wrong one changes the
    // returned text and so fails the comparison, without each expected string having to name them.
    if (const auto *lyrics = dynamic_cast<const LyricsTagItem *>(item)) {
        if (lyrics->language() != QLocale::English || !lyrics->description().isEmpty())
            return QStringLiteral("lyrics with wrong language or description");
        return QStringLiteral("lyrics: ") + lyrics->text();
    }
    const auto *timed = dynamic_cast<const SynchronizedLyricsTagItem *>(item);
    if (!timed)
        return QStringLiteral("unexpected item");
    if (timed->language() != QLocale::English || !timed->description().isEmpty()
        || timed->contentType() != SynchronizedLyricsType::Lyrics)
        return QStringLiteral("timed lyrics with wrong language, description or content type");
    QStringList phrases;
    // Times are shown in milliseconds, so a stamp of [00:10] appears as 10000.
    for (const SynchronizedLyricsTextPhrase &phrase : timed->phrases())
        phrases.append(QString::number(phrase.time) + u' ' + phrase.text);
    return QStringLiteral("timed: ") + phrases.join(QStringLiteral(" | "));
}

// The tags at the end of a free stream, walked backwards as the free-stream code walks them: at
// each position ID3v1, Lyrics3 and APE are asked in turn, and the first tag found moves the
// position to its start. "type@offset" per tag in stream order, then where the audio ends.
QStringList chainFromEnd(IoStream &stream)
{
    const QList<const ITagIo *> formats = {Id3v1TagIo::instance(), Lyrics3TagIo::instance(), ApeTagIo::instance()};
    QStringList found;
    qint64 position = stream.device()->size();
    // Owns each TagInfo found during the walk and deletes them on return; the result keeps nothing
    // but strings.
    QObject owner;
    // A found tag restarts the round with the first format at the new position, so the tags may
    // stand in whatever order. The walk ends after a round in which none of the three formats
    // finds a tag.
    for (bool more = true; more;) {
        more = false;
        for (const ITagIo *format : formats) {
            // Needed before each format, since the locator asked before may have left the stream
            // somewhere else.
            stream.seek_E(position);
            TagInfo *info = nullptr;
            // A locator that throws counts as having found nothing: info is still null then, and
            // the next format is asked at the same position.
            try {
                info = format->locateTag_E(&stream, false, &owner);
            } catch (const Exception &) {
                // No tag of this format here.
            }
            if (info) {
                // The walk meets the last tag first, so prepending puts the list into stream
                // order.
                found.prepend(QStringLiteral("%1@%2").arg(int(info->tagType())).arg(info->offset()));
                // Moves by the size and not to the offset, so a locator whose two values disagree
                // shows up as a wrong position for the next tag or for the audio's end.
                position -= info->size();
                more = true;
                break;
            }
        }
    }
    // Where the walk stopped. With 200 bytes of audio and tags that are all recognized this is
    // 200; a higher number means that a tag was missed.
    return found << QStringLiteral("audio end %1").arg(position);
}

// One text per item in the tag's order, led by the number of the item's type, so a comparison
// checks order, type and value together. Lyrics of both kinds go to the overload above.
QStringList describe(const AudioTag *tag)
{
    QStringList texts;
    for (const TagItem *item : tag->tagItems()) {
        const QString prefix = QString::number(int(item->type())) + u' ';
        // Link and description are filled in by one call of arg(), so a percent sign with a digit
        // in the link is not taken for the place of the description.
        if (const auto *cover = dynamic_cast<const ArtworkTagItem *>(item))
            texts.append(prefix + QStringLiteral("type %1, link %2, description %3")
                                      .arg(int(cover->artworkType()))
                                      .arg(cover->link(), cover->description()));
        else if (const auto *unknown = dynamic_cast<const UnknownStringTagItem *>(item))
            texts.append(prefix + unknown->key() + QStringLiteral(" = ") + unknown->text());
        else if (item->type() == TagItemType::Lyrics || item->type() == TagItemType::SynchronizedLyrics)
            texts.append(prefix + describe(item));
        else if (const auto *comment = dynamic_cast<const CommentTagItem *>(item))
            texts.append(prefix + comment->text() + QStringLiteral(" [%1/%2]").arg(comment->description()).arg(comment->language()));
        else
            texts.append(prefix + item->toString(QString()));
    }
    return texts;
}

} // namespace

// Tests the Lyrics3 format from the bytes up: finding a tag, reading it, writing it, and walking a
// chain of tags from the stream's end. Expected bytes come from field(), version1() and
// version2(), which share no code with the writer, so reader and writer cannot agree on the same
// mistake unnoticed; exiftool serves as a second judge. A slot ending in _data supplies the rows
// for the slot of the same name without that ending, and the columns it adds must match the names
// and types fetched there.
class TestLyrics3 : public QObject
{
    Q_OBJECT

private slots:
    void tables()
    {
        QStringList identifiers;
// The field tables are macros that call X once per field. Text fields pass an identifier and an
// item type, the other fields an identifier alone, so X has to be undefined and defined anew
// between the two lists.
#define X(identifier, type) identifiers.append(QStringLiteral(identifier));
        QUAVERO_LYRICS3_TEXT_FIELDS(X)
#undef X
#define X(identifier) identifiers.append(QStringLiteral(identifier));
        QUAVERO_LYRICS3_OTHER_FIELDS(X)
#undef X
        QCOMPARE(identifiers.size(), 8);
        QVERIFY(identifiers.contains(QStringLiteral("EAR")));
        const QList<TagItemType> supported = Lyrics3TagIo::instance()->supportedTags();
        // One more than the eight identifiers; the list is not a plain copy of the field table.
        // Plain and timed lyrics are separate item types here, although both are stored in the one
        // LYR field.
        QCOMPARE(supported.size(), 9);
        QCOMPARE(supported.first(), TagItemType::Album);
        QCOMPARE(supported.at(5), TagItemType::SynchronizedLyrics);
        QCOMPARE(supported.last(), TagItemType::Lyrics);
        QCOMPARE(Lyrics3TagIo::instance()->tagType(), AudioTagType::Lyrics3);
        QVERIFY(!Lyrics3TagIo::instance()->isPrepended());
    }

    void locate_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<qint64>("end");
        // An end of -1 stands for the end of the stream.
        QTest::addColumn<QList<qint64>>("expected"); // version, offset, size, body offset, body size
        const QByteArray titleOnly = version2(field("ETT", "Title"));
        // The tag starts behind the 200 bytes of audio and is 11 + 5 + 9 = 25 bytes long. Its
        // body, the lyrics without markers, starts at 200 + 11 = 211.
        QTest::newRow("version 1") << audio + version1("Hello") << qint64(-1) << QList<qint64>{1, 200, 25, 211, 5};
        // The locator is asked at 200 + 25 = 225, where the ID3v1 record begins; it does not skip
        // that record itself.
        QTest::newRow("version 1 before ID3v1") << audio + version1("Hello") + id3v1 << qint64(225)
                                                << QList<qint64>{1, 200, 25, 211, 5};
        QTest::newRow("version 1 at the stream's start") << version1("Hello") << qint64(-1)
                                                         << QList<qint64>{1, 0, 25, 11, 5};
        // The longest version 1 lyrics that are found: 5100 bytes and 20 bytes of markers. One
        // byte more is refused, see locateNothing.
        QTest::newRow("version 1 of 5100 bytes of lyrics") << audio + version1(QByteArray(5100, 'x')) << qint64(-1)
                                                           << QList<qint64>{1, 200, 5120, 211, 5100};
        // The whole tag has 39 bytes, the body 13: the title field without the begin marker, the
        // six size digits and the end marker.
        QTest::newRow("version 2") << audio + titleOnly << qint64(-1) << QList<qint64>{2, 200, 39, 211, 13};
        // A size padded with blanks instead of zeros is accepted and gives the same result as
        // 000024.
        QTest::newRow("version 2 with blanks in its size")
            << audio + "LYRICSBEGIN" + field("ETT", "Title") + "    24LYRICS200" << qint64(-1)
            << QList<qint64>{2, 200, 39, 211, 13};
    }

    void locate()
    {
        QFETCH(QByteArray, stream);
        QFETCH(qint64, end);
        QFETCH(QList<qint64>, expected);
        MemoryStream memory(stream, QIODevice::ReadOnly);
        QObject owner;
        TagInfo *info = locateAt(memory, end < 0 ? stream.size() : end, &owner);
        QVERIFY(info);
        QCOMPARE(info->parent(), &owner);
        QCOMPARE(info->tagType(), AudioTagType::Lyrics3);
        QVERIFY(!info->isPrepended());
        const QList<qint64> found = {info->version(), info->offset(), info->size(), info->bodyOffset(),
                                     info->bodySize()};
        QCOMPARE(found, expected);
        // The information keeps the bytes of the whole tag, markers included, and not just the
        // body.
        QCOMPARE(info->data(), stream.mid(int(info->offset()), info->size()));
    }

    void locateNothing_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("atStart");
        // The bytes are a valid tag, but the locator is asked for one at the stream's start.
        // Lyrics3 tags are found from their end, so the answer is null.
        QTest::newRow("at the start") << version1("Hello") << true;
        // One byte less than either end marker, so there is nothing to compare.
        QTest::newRow("8 bytes") << QByteArray("LYRICS20") << false;
        // The version 2 end marker is there, but there are no bytes in front of it for the size.
        QTest::newRow("end marker alone") << QByteArray("LYRICS200") << false;
        QTest::newRow("end marker in lower case") << audio + "LYRICSBEGINHellolyricsend" << false;
        QTest::newRow("version 1 without begin marker") << audio + "HelloLYRICSEND" << false;
        QTest::newRow("version 1 over 5100 bytes of lyrics") << audio + version1(QByteArray(5101, 'x')) << false;
        // The stream has 35 bytes, so a size of 999 would put the begin marker at 35 - 15 - 999 =
        // -979.
        QTest::newRow("version 2 size before the stream's start") << version2(field("ETT", "T"), 999) << false;
        // The true size is 20. A size of 30 leads to a place 10 bytes too early, inside the audio,
        // where no begin marker stands; the locator does not search on from there.
        QTest::newRow("version 2 size not at the begin marker") << audio + version2(field("ETT", "T"), 30) << false;
        QTest::newRow("version 2 size no number") << audio + "LYRICSBEGINETT00001Tabcdef" + "LYRICS200" << false;
        // The six characters -00001 do parse as a number, so the sign has to be refused separately
        // from text that is no number.
        QTest::newRow("version 2 negative size") << audio + "LYRICSBEGINETT00001T-00001LYRICS200" << false;
        // One byte short of the 15 that six size digits and the end marker take up.
        QTest::newRow("version 2 in 14 bytes") << QByteArray("00000LYRICS200") << false;
        QTest::newRow("other bytes") << audio << false;
    }

    void locateNothing()
    {
        QFETCH(QByteArray, stream);
        QFETCH(bool, atStart);
        MemoryStream memory(stream, QIODevice::ReadOnly);
        memory.seek_E(atStart ? 0 : stream.size());
        // Finding no tag is an ordinary answer while a file is probed for several formats: the
        // locator returns null and must neither throw nor log.
        BufferedLogger logger;
        QVERIFY(!Lyrics3TagIo::instance()->locateTag_E(&memory, atStart, nullptr));
        QCOMPARE(logger.events().size(), 0);
    }

    void read_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("version 1 lyrics") << audio + version1("Hello")
                                          << QStringList{QStringLiteral("58 lyrics: Hello")};
        QTest::newRow("version 1 timed lyrics") << audio + version1("[00:10]Hello\r\n[00:20]World")
                                                << QStringList{"102 timed: 10000 Hello | 20000 World"};
        // A tag with blank lyrics is still read as a tag; it just holds no items.
        QTest::newRow("version 1 blank") << audio + version1("  \r\n") << QStringList{};
        // Items come in the order of the fields, not in that of the table. IND makes no item, and
        // the CR LF inside INF becomes a single line feed.
        QTest::newRow("version 2 fields in their order")
            << audio
                   + version2(field("IND", "110") + field("EAR", "Artist X") + field("ETT", "Title Y")
                              + field("LYR", "[00:10]Hello\r\n[00:20]World") + field("EAL", "Album Z")
                              + field("AUT", "Writer") + field("INF", "Info\r\nmore"))
            << QStringList{"11 Artist X", "104 Title Y", "102 timed: 10000 Hello | 20000 World", "1 Album Z",
                           "57 Writer", QStringLiteral("21 Info\nmore [/%1]").arg(QLocale::English)};
        QTest::newRow("identifiers in lower case") << audio + version2(field("lyr", "Words") + field("ett", "T"))
                                                   << QStringList{"58 lyrics: Words", "104 T"};
        // Known identifiers match in either case, but an unknown one keeps its spelling: XyZ does
        // not become XYZ.
        QTest::newRow("unknown field kept with its identifier as read")
            << audio + version2(field("XyZ", "other")) << QStringList{"114 XyZ = other"};
        QTest::newRow("blank values and IND make nothing")
            << audio + version2(field("IND", "111") + field("ETT", "  ") + field("EAR", "")) << QStringList{};
        QTest::newRow("values untrimmed") << audio + version2(field("ETT", " T ")) << QStringList{"104  T "};
        // Each value is decoded on its own. The byte E9 followed by "st" is not valid UTF-8 and is
        // read as Latin-1; the second value is valid UTF-8 and is read as such.
        QTest::newRow("Latin-1 and UTF-8 values")
            << audio + version2(field("ETT", "T\xe9st") + field("EAR", "\xc3\xa9\xe2\x9c\x93"))
            << QStringList{QStringLiteral("104 Tést"), QStringLiteral("11 é✓")};
        // The field claims 99 bytes where 3 are left in the body. The value ends with the body, so
        // the size digits and end marker behind it do not get into the text.
        QTest::newRow("field size cut at the body's end")
            << audio + version2(field("ETT", "T") + "EAR00099abc") << QStringList{"104 T", "11 abc"};
        QTest::newRow("before ID3v1") << audio + version2(field("ETT", "T")) + id3v1 << QStringList{"104 T"};
    }

    void read()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QStringList, expected);
        // The reader has to be asked at the end of the Lyrics3 tag, which lies before the ID3v1
        // record where a row has one.
        const qint64 end = stream.endsWith(id3v1) ? stream.size() - id3v1.size() : stream.size();
        const std::unique_ptr<AudioTag> tag = readAt(stream, end);
        QVERIFY(tag);
        QCOMPARE(describe(tag.get()), expected);
        QCOMPARE(tag->tagType(), AudioTagType::Lyrics3);
    }

    void readCovers()
    {
        QTemporaryDir dir;
        const QString audioPath = dir.filePath(QStringLiteral("song.mp3"));
        // The folder is made but no image in it: the links are read without the pictures having to
        // exist.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("art")));
        // Covers stand one per line with their parts divided by two bars. The empty line makes no
        // cover, the backslash becomes a slash, and parts missing at the end, as after plain.png,
        // are read as blank.
        const std::unique_ptr<AudioTag> tag = readAt(
            audio + version2(field("IMG", "cover.jpg||Front||\r\n\r\nart\\back.png||Back\r\nplain.png")), -1, audioPath);
        QCOMPARE(describe(tag.get()), QStringList({"16 type 3, link cover.jpg, description Front",
                                                   "16 type 3, link art/back.png, description Back",
                                                   "16 type 3, link plain.png, description "}));
        QCOMPARE(static_cast<ArtworkTagItem *>(tag->tagItem(TagItemType::Artwork, 0))->basePath(), audioPath);
    }

    void readRefusesBadFieldSizes_data()
    {
        QTest::addColumn<QByteArray>("sizeDigits");
        QTest::newRow("no number") << QByteArray("0000x");
        // Five characters that parse as -1. Taken as a length, this would move the reader
        // backwards.
        QTest::newRow("negative") << QByteArray("-0001");
    }

    void readRefusesBadFieldSizes()
    {
        QFETCH(QByteArray, sizeDigits);
        // The size of the whole tag is right, so the locator accepts it; the error appears only
        // when the reader gets to the second field.
        const QByteArray bytes = audio + version2(field("ETT", "T") + "EAR" + sizeDigits + "abc");
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        QObject owner;
        // The guarded pointer turns null if the object is deleted, which is how the test can tell
        // that a failed read left the information alone.
        QPointer<TagInfo> info = locateAt(stream, bytes.size(), &owner);
        QVERIFY(info);
        // The reader starts where the stream stands, so the caller has to move it to the body
        // first.
        stream.seek_E(info->bodyOffset());
        BufferedLogger logger;
        QUAVERO_COMPARE_THROWN(Lyrics3TagIo::instance()->readTag_E(&stream, info, nullptr, nullptr), 0x8a77e32e_msg);
        // The logged position is just behind the header of the bad field: 200 of audio, 11 of
        // begin marker, 9 for ETT00001T, then 8 for EAR and its size digits, 228 in all.
        QCOMPARE(logger.lastError().arguments().value(1).toLongLong(), 200 + 11 + 9 + 8);
        QVERIFY(!info.isNull()); // still the caller's
        QCOMPARE(info->parent(), &owner);
    }

    void readRefusesForeignInformation()
    {
        MemoryStream stream(audio + version1("Hello"), QIODevice::ReadOnly);
        BufferedLogger logger;
        QUAVERO_COMPARE_THROWN(Lyrics3TagIo::instance()->readTag_E(&stream, nullptr, nullptr, nullptr), 0xb93ce27b_msg);
        // Information without a tag type is refused just like null and like that of another
        // format. It can live on the stack because a refused call does not take it over.
        TagInfo info;
        QUAVERO_COMPARE_THROWN(Lyrics3TagIo::instance()->readTag_E(&stream, &info, nullptr, nullptr), 0xb93ce27b_msg);
        info.setTagType(int(AudioTagType::Ape));
        QUAVERO_COMPARE_THROWN(Lyrics3TagIo::instance()->readTag_E(&stream, &info, nullptr, nullptr), 0xb93ce27b_msg);
    }

    void readOtherVersion()
    {
        MemoryStream stream(audio + version1("Hello"), QIODevice::ReadOnly);
        // Made without a parent: after a successful read the tag carries this very object, as the
        // last check shows. An unknown version is no error and gives a tag without items.
        auto *info = new TagInfo;
        info->setTagType(int(AudioTagType::Lyrics3));
        info->setVersion(3);
        const std::unique_ptr<AudioTag> tag(Lyrics3TagIo::instance()->readTag_E(&stream, info, nullptr, nullptr));
        QCOMPARE(tag->tagItems().size(), 0);
        QCOMPARE(tag->info(), info);
    }

    void writeTitleOnly()
    {
        AudioTag tag;
        tag.appendTagItem(TestSupport::tagItem(TagItemType::Title, QStringLiteral("Title")));
        const QByteArray bytes = written(tag);
        // The size is 11 for the begin marker, 11 for the IND field and 13 for the title: 35. IND
        // is written even when its three digits are all zero.
        QCOMPARE(bytes, QByteArray("LYRICSBEGININD00003000ETT00005Title000035LYRICS200"));
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        TagInfo *info = locateAt(stream, bytes.size(), &stream);
        QVERIFY(info);
        QCOMPARE(info->version(), 2);
        QCOMPARE(info->data(), bytes);
    }

    void write_data()
    {
        QTest::addColumn<TypedValues>("items");
        QTest::addColumn<QByteArray>("fields");
        // The items are appended out of order on purpose: the writer follows its own field order,
        // with IND first and the title behind the lyrics. The first digit of IND is 1 because a
        // LYR field is written.
        QTest::newRow("field order") << TypedValues{{104, "T"}, {21, "C"}, {57, "W"}, {11, "A"}, {1, "L"}, {58, "Words"}}
                                     << field("IND", "100") + field("EAL", "L") + field("EAR", "A") + field("INF", "C")
                                            + field("AUT", "W") + field("LYR", "Words") + field("ETT", "T");
        QTest::newRow("first item of a type only") << TypedValues{{11, "A"}, {11, "B"}}
                                                   << field("IND", "000") + field("EAR", "A");
        // The first item of the type decides alone. When it is blank, the writer does not go on to
        // the second one.
        QTest::newRow("blank first item leaves the field out") << TypedValues{{11, " "}, {11, "B"}} << field("IND", "000");
        QTest::newRow("untrimmed value") << TypedValues{{104, " T "}} << field("IND", "000") + field("ETT", " T ");
        // A lone line feed and a lone carriage return both become CR LF.
        QTest::newRow("line breaks as CR LF") << TypedValues{{21, "a\nb\rc"}} << field("IND", "000") + field("INF", "a\r\nb\r\nc");
        QTest::newRow("Latin-1 when it fits") << TypedValues{{104, "Tést"}} << field("IND", "000") + field("ETT", "T\xe9st");
        // The check mark has no place in Latin-1, so the whole value changes to UTF-8, including
        // the é that would have fitted.
        QTest::newRow("UTF-8 otherwise") << TypedValues{{104, "é✓"}} << field("IND", "000") + field("ETT", "\xc3\xa9\xe2\x9c\x93");
        // Without a LYR field the first digit of IND has to stay 0.
        QTest::newRow("blank lyrics") << TypedValues{{58, "  "}} << field("IND", "000");
        QTest::newRow("other formats' fields not written") << TypedValues{{113, "x"}, {48, "Rock"}} << field("IND", "000");
    }

    void write()
    {
        QFETCH(TypedValues, items);
        QFETCH(QByteArray, fields);
        AudioTag tag;
        for (const auto &entry : items)
            tag.appendTagItem(TestSupport::tagItem(TagItemType(entry.first), entry.second));
        // version2() computes its own size, so this also checks the size that the writer put at
        // the end.
        QCOMPARE(written(tag), version2(fields));
    }

    void writeTimedLyrics()
    {
        AudioTag tag;
        // The plain lyrics come first in the tag, yet the timed ones are written: there is one LYR
        // field, and timed lyrics with phrases take it.
        tag.appendTagItem(new LyricsTagItem(QStringLiteral("plain"), QString(), QLocale::English));
        tag.appendTagItem(new SynchronizedLyricsTagItem(
            QLocale::English, QString(), SynchronizedLyricsType::Lyrics,
            {{QStringLiteral("late"), 3723000}, {QStringLiteral("very late"), 7200000}, {QStringLiteral("a\nb"), 0}}));
        // Phrases keep the item's order and are not sorted by time. 3723000 ms are 62 minutes and
        // 3 seconds; 7200000 ms would need 120 minutes, which two digits cannot hold, so the
        // largest stamp is written. Each phrase ends with CR LF.
        const QByteArray lyrics = "[62:03]late\r\n[99:59]very late\r\n[00:00]a\r\nb\r\n";
        QCOMPARE(written(tag), version2(field("IND", "110") + field("LYR", lyrics)));

        // Timed lyrics without phrases fall back to the plain lyrics.
        AudioTag blank;
        blank.appendTagItem(new SynchronizedLyricsTagItem);
        blank.appendTagItem(new LyricsTagItem(QStringLiteral("plain"), QString(), QLocale::English));
        // The second digit of IND is 0 here, against 1 above, because the lyrics written contain
        // no stamps.
        QCOMPARE(written(blank), version2(field("IND", "100") + field("LYR", "plain")));
    }

    void writeCoversAndUnknownFields()
    {
        QTemporaryDir dir;
        const QString audioPath = dir.filePath(QStringLiteral("song.mp3"));
        AudioTag tag;
        // Appended first but expected last: unknown fields follow the known ones, under their own
        // identifiers.
        tag.appendTagItem(new UnknownLyrics3StringTagItem(QStringLiteral("XYZ"), QStringLiteral("other")));
        tag.appendTagItem(new ArtworkTagItem(audioPath, QStringLiteral("cover.jpg"), ArtworkTagType::FrontCover,
                                             QStringLiteral("Front")));
        // The type of a cover leaves no trace in the written line: a back cover differs from the
        // front cover just by its link and description. An empty description still gets its bars,
        // hence the four in a row.
        tag.appendTagItem(new ArtworkTagItem(audioPath, QStringLiteral("back.jpg"), ArtworkTagType::BackCover, QString()));
        tag.appendTagItem(TestSupport::tagItem(TagItemType::Title, QStringLiteral("T")));
        QCOMPARE(written(tag, audioPath),
                 version2(field("IND", "000") + field("ETT", "T") + field("IMG", "cover.jpg||Front||\r\nback.jpg||||")
                          + field("XYZ", "other")));
    }

    void writeRefusesOversizedTags()
    {
        AudioTag tag;
        // Each value just fits the five size digits of its field, but eleven of them make 1099989
        // bytes, more than the six digits of the tag's size can express.
        for (int i = 0; i < 11; ++i)
            tag.appendTagItem(new UnknownLyrics3StringTagItem(QStringLiteral("X%1").arg(i), QString(99999, u'x')));
        MemoryStream stream;
        BufferedLogger logger;
        QUAVERO_COMPARE_THROWN(Lyrics3TagIo::instance()->writeTag_E(&stream, &tag, nullptr), 0xee04dd57_msg);
        // The size is checked before the first byte goes out, so a refused tag leaves no partial
        // data in the stream.
        QCOMPARE(stream.device()->size(), 0);
    }

    void writeCutsLongValues()
    {
        AudioTag tag;
        // The check mark at the end forces UTF-8, in which each é takes two bytes: 100000 bytes
        // and 3 more, over the 99999 that a field can hold. The cut must not leave half a
        // character. The size is looked up behind the begin marker and the IND field, 11 bytes
        // each.
        tag.appendTagItem(TestSupport::tagItem(TagItemType::Title, QString(50000, QChar(0xe9)) + QChar(0x2713)));
        const QByteArray bytes = written(tag);
        // 49999 two-byte characters fit 99999 bytes; the next one would be split.
        QCOMPARE(bytes.mid(11 + 11, 8), QByteArray("ETT99998"));
    }

    void roundTrip()
    {
        AudioTag tag;
        tag.appendTagItem(TestSupport::tagItem(TagItemType::Title, QStringLiteral("Tést")));
        tag.appendTagItem(TestSupport::tagItem(TagItemType::Artist, QStringLiteral("é✓")));
        tag.appendTagItem(TestSupport::tagItem(TagItemType::Comment, QStringLiteral("two\nlines")));
        tag.appendTagItem(new SynchronizedLyricsTagItem(QLocale::English, QString(), SynchronizedLyricsType::Lyrics,
                                                        {{QStringLiteral("A"), 10000}, {QStringLiteral("B"), 20000}}));
        // The position is the end of the Lyrics3 tag, so the ID3v1 record behind it must not
        // disturb the read.
        const std::unique_ptr<AudioTag> read = readAt(audio + written(tag) + id3v1, audio.size() + written(tag).size());
        // The items come back in the writer's field order, with the title last although it was
        // appended first. The comment's line break was stored as CR LF and is a line feed again.
        QCOMPARE(describe(read.get()), QStringList({"11 é✓", QStringLiteral("21 two\nlines [/%1]").arg(QLocale::English),
                                                    "102 timed: 10000 A | 20000 B", "104 Tést"}));
    }

    // exiftool reads the same bytes that we read, and the bytes that we write.
    void exiftoolCrossRead()
    {
        // A frame of 417 bytes, 4 of header and 413 zeros, so that exiftool gets a file that
        // starts like MPEG audio instead of the plain filler used elsewhere.
        const QByteArray frame = QByteArray("\xff\xfb\x90\x64", 4) + QByteArray(413, '\0');
        // Put together by hand, so that exiftool and our reader are compared on bytes that our
        // writer had no part in.
        const QByteArray handMade = version2(field("IND", "110") + field("EAR", "Artist X") + field("ETT", "Title Y")
                                             + field("LYR", "[00:10]Hello\r\n[00:20]World") + field("XYZ", "other"));
        AudioTag tag;
        tag.appendTagItem(TestSupport::tagItem(TagItemType::Title, QStringLiteral("Tést")));
        tag.appendTagItem(TestSupport::tagItem(TagItemType::Album, QStringLiteral("Album Z")));
        tag.appendTagItem(new SynchronizedLyricsTagItem(QLocale::English, QString(), SynchronizedLyricsType::Lyrics,
                                                        {{QStringLiteral("A"), 10000}}));
        const QByteArray ours = written(tag);

        QTemporaryDir dir;
        const QList<QPair<QByteArray, QVariantMap>> cases = {
            {handMade, {{"Lyrics3:Indications", 110}, {"Lyrics3:ExtendedArtistName", "Artist X"},
                        {"Lyrics3:ExtendedTrackTitle", "Title Y"}, {"Lyrics3:Lyrics", "[00:10]Hello\r\n[00:20]World"},
                        {"Lyrics3:Lyrics3_XYZ", "other"}}},
            {ours, {{"Lyrics3:Indications", 110}, {"Lyrics3:ExtendedAlbumName", "Album Z"},
                    {"Lyrics3:ExtendedTrackTitle", "Tést"}, {"Lyrics3:Lyrics", "[00:10]A\r\n"}}},
        };
        for (const auto &entry : cases) {
            const QString path = dir.filePath(QStringLiteral("f.mp3"));
            QFile file(path);
            // Both cases use the same path, so the file has to be emptied first or bytes of a
            // longer earlier case could remain behind the new ones.
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(frame + frame + frame + entry.first + id3v1);
            file.close();
            const QJsonObject seen = Oracle::exiftool(path);
            QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
            QVariantMap found;
            for (auto it = seen.constBegin(); it != seen.constEnd(); ++it) {
                // Properties of other groups describe the file itself and would not match. Within
                // the Lyrics3 group the whole map is compared, so a field that exiftool sees
                // beyond the expected ones fails the test too.
                if (it.key().startsWith(QLatin1String("Lyrics3:")))
                    found.insert(it.key(), it.value().toVariant());
            }
            QCOMPARE(found, entry.second);
        }
        // The same bytes through our own reader, here behind a single frame, so the tag ends at
        // one frame plus its own length.
        const std::unique_ptr<AudioTag> read = readAt(frame + handMade + id3v1, frame.size() + handMade.size());
        QCOMPARE(describe(read.get()), QStringList({"11 Artist X", "104 Title Y", "102 timed: 10000 Hello | 20000 World",
                                                    "114 XYZ = other"}));
    }

    void chainFromStreamEnd_data()
    {
        AudioTag title;
        title.appendTagItem(TestSupport::tagItem(TagItemType::Title, QStringLiteral("T")));
        // A real tag from the APE writer. Its length is not fixed here, so the expected offsets
        // are computed from it.
        const QByteArray ape = TestSupport::writtenTag_E(ApeTagIo::instance(), title);
        const QByteArray lyrics2 = version2(field("ETT", "T"));
        const QByteArray lyrics1 = version1("Hello");
        const int ape0 = audio.size();
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("expected");
        // The leading numbers are tag types: 5 is APE, 4 is Lyrics3, 2 is ID3v1. The Lyrics3 tag
        // has 35 bytes, so ID3v1 is expected at 200 + the APE size + 35, and the walk ends at 200.
        QTest::newRow("APE, Lyrics3 version 2, ID3v1")
            << audio + ape + lyrics2 + id3v1
            << QStringList{QStringLiteral("5@%1").arg(ape0), QStringLiteral("4@%1").arg(ape0 + ape.size()),
                           QStringLiteral("2@%1").arg(ape0 + ape.size() + lyrics2.size()),
                           QStringLiteral("audio end %1").arg(ape0)};
        QTest::newRow("APE, Lyrics3 version 1, ID3v1")
            << audio + ape + lyrics1 + id3v1
            << QStringList{QStringLiteral("5@%1").arg(ape0), QStringLiteral("4@%1").arg(ape0 + ape.size()),
                           QStringLiteral("2@%1").arg(ape0 + ape.size() + lyrics1.size()),
                           QStringLiteral("audio end %1").arg(ape0)};
        // The reverse order. At the stream's end ID3v1 and Lyrics3 find nothing and APE does; at
        // the APE tag's start, 235, the formats are asked afresh and Lyrics3 is found.
        QTest::newRow("Lyrics3 behind APE") << audio + lyrics2 + ape
                                            << QStringList{QStringLiteral("4@%1").arg(ape0),
                                                           QStringLiteral("5@%1").arg(ape0 + lyrics2.size()),
                                                           QStringLiteral("audio end %1").arg(ape0)};
        QTest::newRow("Lyrics3 alone") << audio + lyrics1
                                       << QStringList{QStringLiteral("4@%1").arg(ape0),
                                                      QStringLiteral("audio end %1").arg(ape0)};
    }

    void chainFromStreamEnd()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QStringList, expected);
        MemoryStream memory(stream, QIODevice::ReadOnly);
        QCOMPARE(chainFromEnd(memory), expected);
    }

    // A file tagged by mutagen (APE) and id3lib (ID3v1 behind it), with ID3v2 before the audio.
    void chainOfTaggedFile()
    {
        const QString path = Fixtures::path(QStringLiteral("mpeg/id3v2-ape-id3v1.mp3"));
        QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
        FileStream stream(path);
        stream.open_E(QIODevice::ReadOnly);
        const QStringList chain = chainFromEnd(stream);
        // Two tags and the line for the audio's end. The ID3v2 tag is not in the chain, since it
        // stands before the audio and its format is not among those asked.
        QCOMPARE(chain.size(), 3);
        QVERIFY(chain.at(0).startsWith(QLatin1String("5@")));
        QCOMPARE(chain.at(1), QStringLiteral("2@%1").arg(stream.device()->size() - 128));
        // The APE tag ends where the 128 bytes of ID3v1 begin, so it is read from there.
        const std::unique_ptr<AudioTag> ape =
            TestSupport::readTagAt_E(ApeTagIo::instance(), &stream, stream.device()->size() - 128);
        QCOMPARE(ape->tagString(TagItemType::Title, 0), QStringLiteral("APE Title"));
    }

    void parseTimedLyrics_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two lines") << "[00:10]Hello\n[00:20]World" << "timed: 10000 Hello | 20000 World";
        QTest::newRow("sorted by time") << "[00:20]B\n[00:10]A" << "timed: 10000 A | 20000 B";
        // Stamps with no text between them share the text that follows, which makes one phrase for
        // each stamp.
        QTest::newRow("stamps in a row") << "[00:05][00:30]Chorus" << "timed: 5000 Chorus | 30000 Chorus";
        // Once a valid stamp exists, text in front of it is kept as a phrase at time 0 instead of
        // being lost.
        QTest::newRow("text before the first stamp") << "Intro\n[00:10]Verse" << "timed: 0 Intro | 10000 Verse";
        // Letters among the digits make it no stamp. With no valid stamp at all, the whole text,
        // brackets included, becomes plain lyrics.
        QTest::newRow("no valid stamp") << "[0a:10]x" << "lyrics: [0a:10]x";
        QTest::newRow("plain lines trimmed") << "  Line one\nLine two \n" << "lyrics: Line one\nLine two";
        // A phrase reaches to the next stamp and not to the end of its line, so it can hold line
        // breaks.
        QTest::newRow("line break inside a phrase") << "[00:10]a\nb[00:20]c" << "timed: 10000 a\nb | 20000 c";
        // Minutes run past 59 as there is no field for hours: 62 * 60 + 3 = 3723 seconds.
        QTest::newRow("62 minutes") << "[62:03]late" << "timed: 3723000 late";
        QTest::newRow("99:59") << "[99:59]last" << "timed: 5999000 last";
        // Each pair of characters is read as a number that may have a leading blank or sign: 1
        // minute and 5 seconds, 65000 ms.
        QTest::newRow("blank and sign in the digits") << "[ 1:+5]x" << "timed: 65000 x";
        QTest::newRow("stamp cut at the end") << "text [00:10" << "lyrics: text [00:10";
        // The second stamp has just blanks behind it and makes no phrase; the blank behind "a" is
        // trimmed.
        QTest::newRow("stamp followed by blanks only") << "[00:10]a [00:20]  \n" << "timed: 10000 a";
        // Valid stamps without text give no item. The text does not fall back to plain lyrics,
        // which would show the bare stamps to the user.
        QTest::newRow("only stamps") << "[00:10][00:20]" << "none";
        QTest::newRow("blank") << " \n\t" << "none";
        QTest::newRow("empty") << "" << "none";
    }

    void parseTimedLyrics()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The parse may return null, which describe() turns into "none". No parent is passed, so
        // the test owns the item.
        const std::unique_ptr<TagItem> item(Lyrics3TimedLyrics::parse(text, nullptr));
        QCOMPARE(describe(item.get()), expected);
    }

    void formatTimedLyrics_data()
    {
        QTest::addColumn<int>("time");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("zero") << 0 << "[00:00]";
        // 5999 ms is almost 6 seconds but gives 5, so a phrase is never stamped later than its
        // true time by rounding.
        QTest::newRow("seconds cut, not rounded") << 5999 << "[00:05]";
        QTest::newRow("62 minutes 3 seconds") << 3723000 << "[62:03]";
        // The last time with a stamp of its own: 5999 full seconds are 99 minutes and 59 seconds.
        // Later times share this stamp.
        QTest::newRow("largest") << 5999999 << "[99:59]";
        QTest::newRow("two hours") << 7200000 << "[99:59]";
        // A sign in the digits reads a time before the start ("[-2:10]"): it is written as a stamp
        // that reads again.
        QTest::newRow("before the start") << -110000 << "[00:00]";
    }

    void formatTimedLyrics()
    {
        QFETCH(int, time);
        QFETCH(QString, stamp);
        // The second phrase at time 0 stays behind a later first one, which shows that formatting
        // does not sort. Lines end with a plain line feed here; the CR LF seen in written tags
        // comes in when the field is written.
        QCOMPARE(Lyrics3TimedLyrics::format({{QStringLiteral("text"), time}, {QStringLiteral("next"), 0}}),
                 stamp + QStringLiteral("text\n[00:00]next\n"));
    }
};

} // namespace Lyrics3Tests

QUAVERO_TEST_GUILESS_MAIN(Lyrics3Tests::TestLyrics3)
#include "tst_lyrics3.moc"
