// Writing Vorbis comment blocks: the fixed field names and value forms, covers in their three forms,
// field names from descriptions, a round trip of every supported type, and what mutagen and metaflac
// read of the blocks we write.
#include "support/TestMain.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/ByteArrayUtil.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "guiutil/CodedImage.h"
#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/BooleanTagItem.h"
#include "tagutil/CommentTagItem.h"
#include "tagutil/DateTimeTagItem.h"
#include "tagutil/DiscTocTagItem.h"
#include "tagutil/FloatingPointTagItem.h"
#include "tagutil/IntegerTagItem.h"
#include "tagutil/InvolvedPeopleListTagItem.h"
#include "tagutil/LanguageTagItem.h"
#include "tagutil/LyricsTagItem.h"
#include "tagutil/ReleaseCountryTagItem.h"
#include "tagutil/ScriptTagItem.h"
#include "tagutil/StringTagItem.h"
#include "tagutil/TagInfo.h"
#include "tagutil/UserDefinedLinkTagItem.h"
#include "tagutil/UserDefinedTextTagItem.h"
#include "tagutil/VolumeAdjustmentTagItem.h"
#include "tagutil/tagio/VorbisCommentTagIo.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>

#include <memory>

namespace VorbisCommentWritingTests {

using TestSupport::Fixtures;
using TestSupport::Oracle;

namespace {

// A written block taken apart again.
struct Block
{
    // Vendor text and comments are decoded from UTF-8; the comments keep the order in which they
    // stand in the block, so comparing the list also checks the writer's order.
    QString vendor;
    QStringList comments;
    // True if a byte of value 1 follows the last comment.
    bool framing = false;
    // Bytes left over after the last comment and the optional framing byte. It is 0 only if the
    // stored count covers every comment in the block.
    int trailing = 0;
};

// Walks the block with one shared position: vendor length and text, comment count, then a length
// and text for each comment. Lengths are taken as they stand, so the input has to be a complete
// block.
Block parse(const QByteArray &bytes)
{
    Block result;
    int position = 0;
    // Reads a 32-bit little-endian number and moves on by its four bytes. Both lengths and the
    // comment count go through here, so the calls have to follow the order of the block.
    const auto number = [&] {
        const quint32 value = qFromLittleEndian<quint32>(bytes.constData() + position);
        position += 4;
        return value;
    };
    // The length has to be read first, because number() moves the position to the first byte of
    // the text. The size counts UTF-8 bytes, not characters.
    const auto text = [&] {
        const int size = int(number());
        const QString value = QString::fromUtf8(bytes.mid(position, size));
        position += size;
        return value;
    };
    result.vendor = text();
    const quint32 count = number();
    for (quint32 i = 0; i < count; ++i)
        result.comments << text();
    // The size is tested first, so a block that ends right after its last comment is not read past
    // its end.
    if (position < bytes.size() && bytes.at(position) == '\x01') {
        result.framing = true;
        ++position;
    }
    result.trailing = bytes.size() - position;
    return result;
}

// Writes the tag into memory and returns the bytes. The name stands for the path of the audio
// file; tests with linked covers pass it, and most others leave it empty.
QByteArray write(const AudioTag *tag, const AudioTaggingOptions &options, const QString &name = QString())
{
    MemoryStream stream;
    stream.setName(name);
    VorbisCommentTagIo::instance()->writeTag_E(&stream, tag, &options);
    return stream.data_E();
}

// The written comments alone, as "NAME=value" strings in block order, for tests that don't look at
// vendor, framing or trailing bytes.
QStringList comments(const AudioTag *tag, const AudioTaggingOptions &options = AudioTaggingOptions())
{
    return parse(write(tag, options)).comments;
}

// The cast is unchecked: use this only for types for which TagItem::create() makes a
// StringTagItem. The item is returned as a plain pointer and is meant to be handed to a tag; the
// tests don't delete it.
TagItem *text(TagItemType type, const QString &value)
{
    auto *item = TagItem::create(type, nullptr);
    static_cast<StringTagItem *>(item)->setText(value);
    return item;
}

// As with text(), the cast is unchecked, so the type has to be one that is kept in an
// IntegerTagItem.
TagItem *integer(TagItemType type, int value)
{
    auto *item = TagItem::create(type, nullptr);
    static_cast<IntegerTagItem *>(item)->setIntValue(value);
    return item;
}

// Appends the items in list order. That order need not be the order of the written fields:
// mutagenReadsBlock passes the title first and finds it last.
std::unique_ptr<AudioTag> tagOf(const QList<TagItem *> &items)
{
    auto tag = std::make_unique<AudioTag>();
    for (TagItem *item : items)
        tag->appendTagItem(item);
    return tag;
}

// A square JPEG of one colour with the given edge length in pixels. Tests compare these bytes
// exactly, so they also notice a cover that was encoded anew instead of being copied.
QByteArray jpegBytes(int size = 8)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return CodedImage(image, QStringLiteral("JPEG"), -1).data();
}

// Default options except for the form of the covers. The values in use are listed in
// coverForms_data: 0 writes none, 1 the picture block, 2 the older pair of fields.
AudioTaggingOptions coverOptions(int coverArtType)
{
    AudioTaggingOptions options;
    options.vorbisComment.coverArtType = coverArtType;
    return options;
}

// The path is joined from string literals at compile time, so QUAVERO_SOURCE_DIR has to be defined
// as a quoted string. The first argument given to the script selects what it does, such as
// "vcomment" or "pictureinfo".
QString helper()
{
    return QStringLiteral(QUAVERO_SOURCE_DIR "/tests/support/metadata-blocks.py");
}

// Counterpart of write(). Pass the same name to both if the tag has linked covers, so that a
// relative link refers to the same folder. The caller owns the returned tag.
std::unique_ptr<AudioTag> readBack(const QByteArray &bytes, const QString &name = QString())
{
    MemoryStream stream(bytes, QIODevice::ReadOnly);
    stream.setName(name);
    return std::unique_ptr<AudioTag>(VorbisCommentTagIo::instance()->readTag_E(&stream, nullptr, nullptr, nullptr));
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data only supplies the
// rows for the test of the same name. The item factories at the end are plain private functions,
// so they are not run as tests.
class TestVorbisCommentWriting : public QObject
{
    Q_OBJECT

private slots:
    void emptyTag()
    {
        AudioTaggingOptions options;
        options.vorbisComment.vendorString = QStringLiteral("vendor");
        AudioTag tag;
        const QByteArray bytes = write(&tag, options);
        // Vendor length (4), "vendor" (6), a comment count of zero (4) and the framing byte (1)
        // make 15 bytes. An empty tag therefore still gives a complete block.
        QCOMPARE(bytes.size(), 4 + 6 + 4 + 1);
        const Block block = parse(bytes);
        QCOMPARE(block.vendor, QStringLiteral("vendor"));
        QVERIFY(block.comments.isEmpty());
        QVERIFY(block.framing);

        // Without the framing byte the same block is one byte shorter, 14 in all; nothing else may
        // change.
        options.vorbisComment.framingBit = false;
        QCOMPARE(write(&tag, options).size(), 4 + 6 + 4);
    }

    // Its own locator finds exactly what the writer wrote, framing byte left out.
    void locatorFindsWrittenBlock()
    {
        const auto tag = tagOf({text(TagItemType::Title, QStringLiteral("t")), text(TagItemType::Album, QStringLiteral("a"))});
        const QByteArray bytes = write(tag.get(), AudioTaggingOptions());
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        // The locator gets the block at the very start of the stream, with nothing in front of it.
        std::unique_ptr<TagInfo> info(VorbisCommentTagIo::instance()->locateTag_E(&stream, false, nullptr));
        QVERIFY(info);
        // The default options write the framing byte, as the last byte of the block, so cutting
        // one byte off leaves what the locator has to return.
        QCOMPARE(info->data(), bytes.left(bytes.size() - 1));
    }

    void artists_data()
    {
        QTest::addColumn<QStringList>("artists");
        QTest::addColumn<bool>("extraFieldOnly");
        QTest::addColumn<QStringList>("expected");
        // Even a single artist is written twice, once under ARTIST and once under ARTISTS.
        QTest::newRow("single") << QStringList{"A"} << true << QStringList{"ARTIST=A", "ARTISTS=A"};
        // The first text joins the names that follow it, so it counts as the combined form. It
        // goes to ARTIST only, and the single names go to ARTISTS only.
        QTest::newRow("combined, extra field only")
            << QStringList{"A & B", "A", "B"} << true << QStringList{"ARTIST=A & B", "ARTISTS=A", "ARTISTS=B"};
        // With the option off, the single names are repeated under ARTIST after the combined text,
        // while the combined text still stays out of ARTISTS.
        QTest::newRow("combined, every field")
            << QStringList{"A & B", "A", "B"} << false
            << QStringList{"ARTIST=A & B", "ARTIST=A", "ARTIST=B", "ARTISTS=A", "ARTISTS=B"};
        // Without a combined text the option has nothing to leave out: other readers find every
        // artist under ARTIST.
        QTest::newRow("two, extra field only") << QStringList{"A", "B"} << true
                                               << QStringList{"ARTIST=A", "ARTIST=B", "ARTISTS=A", "ARTISTS=B"};
    }

    // One Artist item is made for each name, in row order, because the combined text has to come
    // before its parts. The full lists are compared, so order and repeats count as well.
    void artists()
    {
        QFETCH(QStringList, artists);
        QFETCH(bool, extraFieldOnly);
        QFETCH(QStringList, expected);
        QList<TagItem *> items;
        for (const QString &artist : artists)
            items << text(TagItemType::Artist, artist);
        const auto tag = tagOf(items);
        AudioTaggingOptions options;
        options.multipleArtistsInExtraFieldOnly = extraFieldOnly;
        QCOMPARE(comments(tag.get(), options), expected);
    }

    // The sample is a key that textSample() turns into an item. An empty expected list means that
    // the item must not leave any field behind.
    void itemTexts_data()
    {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QStringList>("expected");
        // Totals are written under two names each. Reading them back gives duplicates, which is
        // why the round trip test removes duplicates before it compares.
        QTest::newRow("track count") << "track count 12" << QStringList{"TRACKTOTAL=12", "TOTALTRACKS=12"};
        QTest::newRow("disc count") << "disc count 2" << QStringList{"DISCTOTAL=2", "TOTALDISCS=2"};
        // Zero is a value here and is written, unlike the zero gains and peaks in replayGain_data.
        QTest::newRow("track number 0") << "track number 0" << QStringList{"TRACKNUMBER=0"};
        QTest::newRow("release country") << "country Germany" << QStringList{"RELEASECOUNTRY=DE", "COUNTRY=DE"};
        // Languages are written as three-letter codes, countries as two-letter codes and scripts
        // as four-letter codes, not as the names used in the samples.
        QTest::newRow("language") << "language German" << QStringList{"LANGUAGE=deu"};
        QTest::newRow("script") << "script Cyrillic" << QStringList{"SCRIPT=Cyrl"};
        // The three rating rows fit 1 + 4 * rating, rounded to a whole number: 0.75 gives 4, 0.6
        // gives 3.4 and so 3, and 0 gives 1. The lowest rating is therefore written as 1, not 0.
        QTest::newRow("rating 0.75") << "rating 0.75" << QStringList{"RATING=4"};
        QTest::newRow("rating 0.6") << "rating 0.6" << QStringList{"RATING=3"};
        QTest::newRow("rating 0") << "rating 0" << QStringList{"RATING=1"};
        QTest::newRow("compilation") << "compilation 1" << QStringList{"COMPILATION=1"};
        QTest::newRow("no compilation") << "compilation 0" << QStringList{"COMPILATION=0"};
        // The item is set from "2004-05-06T12:30"; in the field a space replaces the "T", and no
        // seconds are added.
        QTest::newRow("date") << "date" << QStringList{"DATE=2004-05-06 12:30"};
        // Only the year is known, so no month or day may be made up.
        QTest::newRow("year") << "year" << QStringList{"ORIGINALDATE=1999"};
        // textSample() cuts off "title " and leaves two spaces as the text. A title of nothing but
        // blanks gives no field at all rather than an empty one.
        QTest::newRow("blank title") << "title   " << QStringList{};
        QTest::newRow("title trimmed") << "title   t  " << QStringList{"TITLE=t"};
        // The sample mixes CR LF, CR and LF. Each of them has to come out as a single LF, so CR LF
        // must not turn into two line breaks.
        QTest::newRow("line breaks") << "lyrics" << QStringList{"LYRICS=a\nb\nc\nd"};
        // The item also has a description and a language; only its text reaches the field.
        QTest::newRow("comment") << "comment" << QStringList{"COMMENT=c"};
        QTest::newRow("encoded by") << "encoded by" << QStringList{"ENCODED_BY=me"};
        QTest::newRow("user text") << "free MYFIELD|x" << QStringList{"MYFIELD=x"};
        // In contrast to the blank title, the value of a user-defined field is kept as it is, even
        // if it is a single space.
        QTest::newRow("user text, blank value") << "free MYFIELD| " << QStringList{"MYFIELD= "};
        // The description supplies the field name, so without one there is nothing to write the
        // value under.
        QTest::newRow("user text, no description") << "free |x" << QStringList{};
        QTest::newRow("user link") << "link" << QStringList{"HOMEPAGE=http://a"};
        // A description becomes a legal field name: no "=", nothing beyond "}".
        QTest::newRow("name with equals") << "free A=B|x" << QStringList{"AB=x"};
        // The accented letter is reduced to its base letter, so "Ärger~" becomes "Arger"; "~"
        // comes just after "}" in ASCII and is dropped.
        QTest::newRow("accented name") << QStringLiteral("free Ärger~|x") << QStringList{"Arger=x"};
        // Neither character has a legal replacement, so no name is left and the whole item is
        // skipped.
        QTest::newRow("no legal character") << QStringLiteral("free 日本|x") << QStringList{};
        // This key matches none of the branches in textSample() and gets the Description item at
        // its end, a type for which the writer has no field.
        QTest::newRow("unsupported type") << "description" << QStringList{};
    }

    void itemTexts()
    {
        QFETCH(QString, sample);
        QFETCH(QStringList, expected);
        BufferedLogger logger;
        const auto tag = tagOf({textSample(sample)});
        QCOMPARE(comments(tag.get()), expected);
    }

    // Covers the messages for the two cases that itemTexts checks by their output: a name that
    // loses a character and a name of which nothing remains. The logger is created before the
    // write because it is asked afterwards.
    void fieldNameWarnings()
    {
        BufferedLogger logger;
        const auto tag = tagOf({new UserDefinedTextTagItem(QStringLiteral("x"), QStringLiteral("A=B")),
                                new UserDefinedTextTagItem(QStringLiteral("y"), QStringLiteral("日本"))});
        write(tag.get(), AudioTaggingOptions(), QStringLiteral("/music/song.ogg"));
        QVERIFY(logger.containsId(0x61ea218e_msg));
        QVERIFY(logger.containsId(0xb00468d5_msg));
    }

    // What the writer makes of a field name, the reader takes back under the same name.
    void describedRoundTrip()
    {
        BufferedLogger logger;
        // "A=B" comes back changed, as "AB". "MY FIELD" comes back unchanged because a space is
        // legal in a field name, and the line break in its value is kept too.
        const auto tag = tagOf({new UserDefinedTextTagItem(QStringLiteral("x"), QStringLiteral("A=B")),
                                new UserDefinedTextTagItem(QStringLiteral("y\nz"), QStringLiteral("MY FIELD"))});
        const auto back = readBack(write(tag.get(), AudioTaggingOptions()));
        const QList<TagItem *> items = back->tagItems(TagItemType::UserDefinedText);
        // A failed QCOMPARE leaves the test function, so the indexes used below are known to
        // exist.
        QCOMPARE(items.size(), 2);
        QCOMPARE(static_cast<DescribedTextTagItem *>(items.at(0))->description(), QStringLiteral("AB"));
        QCOMPARE(static_cast<DescribedTextTagItem *>(items.at(1))->description(), QStringLiteral("MY FIELD"));
        QCOMPARE(static_cast<StringTagItem *>(items.at(1))->text(), QStringLiteral("y\nz"));
    }

    void replayGain_data()
    {
        QTest::addColumn<QList<double>>("values"); // track gain, track peak, album gain, album peak
        QTest::addColumn<QStringList>("expected");
        // Zero counts as not set. Each of the four values is judged by itself, as the next row
        // shows with only a track peak.
        QTest::newRow("all zero") << QList<double>{0, 0, 0, 0} << QStringList{};
        QTest::newRow("track peak only") << QList<double>{0, 0.5, 0, 0} << QStringList{"REPLAYGAIN_TRACK_PEAK=0.500000"};
        // Gains have two decimals and the unit, peaks have six decimals and no unit. The values
        // are listed track first, but the album fields are written first.
        QTest::newRow("all") << QList<double>{-6.5, 0.98, 1.25, 1.0}
                             << QStringList{"REPLAYGAIN_ALBUM_GAIN=1.25 dB", "REPLAYGAIN_ALBUM_PEAK=1.000000",
                                            "REPLAYGAIN_TRACK_GAIN=-6.50 dB", "REPLAYGAIN_TRACK_PEAK=0.980000"};
    }

    void replayGain()
    {
        QFETCH(QList<double>, values);
        QFETCH(QStringList, expected);
        // All four values live in one item, which can therefore produce up to four fields.
        auto *item = new VolumeAdjustmentTagItem;
        item->setTrackGain(values.at(0));
        item->setTrackPeak(values.at(1));
        item->setAlbumGain(values.at(2));
        item->setAlbumPeak(values.at(3));
        const auto tag = tagOf({item});
        QCOMPARE(comments(tag.get()), expected);
    }

    void performers()
    {
        using P = InvolvedPeopleListTagItem::InvolvedPerson;
        // The flag marks musicians. "John %2" looks like a QString::arg() placeholder on purpose:
        // if name and role were filled in by chained arg() calls, the role would replace the "%2"
        // in the name.
        const auto tag = tagOf({new InvolvedPeopleListTagItem(
            {P(true, QStringLiteral("Jane Doe"), QStringLiteral("violin")), P(false, QStringLiteral("Joe"), QStringLiteral("producer")),
             P(true, QStringLiteral("John %2"), QString())})});
        // A musician without a role is written without empty parentheses; other credits are not
        // performers.
        QCOMPARE(comments(tag.get()), (QStringList{"PERFORMER=Jane Doe (violin)", "PERFORMER=John %2"}));
    }

    void coverForms_data()
    {
        QTest::addColumn<int>("coverArtType");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("none") << 0 << QStringList{};
        QTest::newRow("picture block") << 1 << QStringList{"METADATA_BLOCK_PICTURE"};
        QTest::newRow("legacy") << 2 << QStringList{"COVERARTMIME", "COVERART"};
        // A value outside the known forms acts like 0: no cover is written, and there is no
        // fallback to another form.
        QTest::newRow("unknown form") << 7 << QStringList{};
    }

    void coverForms()
    {
        QFETCH(int, coverArtType);
        QFETCH(QStringList, names);
        const QByteArray jpeg = jpegBytes();
        const auto tag = tagOf({new ArtworkTagItem(CodedImage(jpeg), ArtworkTagType::BackCover, QStringLiteral("d"))});
        const QStringList written = comments(tag.get(), coverOptions(coverArtType));
        QStringList writtenNames;
        // Only the text before the first "=" is the name; the Base64 data after it may itself end
        // in "=" signs.
        for (const QString &comment : written)
            writtenNames << comment.section(QLatin1Char('='), 0, 0);
        QCOMPARE(writtenNames, names);
        // This form carries only the MIME type and the image bytes. The cover's type and
        // description have no field here, so the items are not compared as a whole.
        if (coverArtType == 2) {
            QCOMPARE(written.at(0), QStringLiteral("COVERARTMIME=image/jpeg"));
            QCOMPARE(written.at(1), QStringLiteral("COVERART=") + QString::fromLatin1(jpeg.toBase64()));
        }
        // The picture block also keeps the cover type and the description, so the item has to come
        // back equal in full.
        if (coverArtType == 1) {
            const auto back = readBack(write(tag.get(), coverOptions(1)));
            QVERIFY(back->tagItem(TagItemType::Artwork, 0)->isEqual(tag->tagItem(TagItemType::Artwork, 0)));
        }
    }

    // A cover that cannot be written leaves the covers after it in.
    void coverWithoutBytes()
    {
        BufferedLogger logger;
        const QByteArray jpeg = jpegBytes();
        // The cover without image data comes first on purpose: if the writer gave up at it, the
        // second cover would be missing. The title shows that other fields survive too.
        const auto tag = tagOf({new ArtworkTagItem(CodedImage(), ArtworkTagType::FrontCover, QString()),
                                new ArtworkTagItem(CodedImage(jpeg), ArtworkTagType::BackCover, QString()),
                                text(TagItemType::Title, QStringLiteral("t"))});
        // Both forms that embed image data have to skip the empty cover and go on.
        for (int form : {1, 2}) {
            const auto back = readBack(write(tag.get(), coverOptions(form)));
            QCOMPARE(back->tagItemCount(TagItemType::Artwork), 1);
            QCOMPARE(static_cast<ArtworkTagItem *>(back->tagItem(TagItemType::Artwork, 0))->image().data(), jpeg);
            QCOMPARE(back->tagString(TagItemType::Title, 0), QStringLiteral("t"));
        }
        QVERIFY(logger.containsId(0x9cad1826_msg));
    }

    void linkedCovers()
    {
        QTemporaryDir dir;
        const QString audio = dir.filePath(QStringLiteral("song.ogg"));
        const QByteArray jpeg = jpegBytes(5);
        // The item gets the path of the audio file and a link relative to its folder. No such
        // image file exists yet; the data come from setValue() below.
        auto *cover = new ArtworkTagItem(audio, QStringLiteral("cover.jpg"), ArtworkTagType::FrontCover, QString());
        cover->setValue(CodedImage(jpeg));
        const auto tag = tagOf({cover});

        // For a linked cover the older form writes a single field with the link and no image data.
        // Writing the tag also creates the image file beside the audio path, which the next lines
        // check byte for byte.
        QCOMPARE(parse(write(tag.get(), coverOptions(2), audio)).comments, QStringList{"COVERARTFILE=cover.jpg"});
        QFile file(dir.filePath(QStringLiteral("cover.jpg")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), jpeg);

        // The audio path is given on both sides because the link alone doesn't say which folder it
        // starts from. Afterwards the item has both its link and its image data.
        const auto back = readBack(write(tag.get(), coverOptions(1), audio), audio);
        const auto *linked = static_cast<ArtworkTagItem *>(back->tagItem(TagItemType::Artwork, 0));
        QCOMPARE(linked->link(), QStringLiteral("cover.jpg"));
        QCOMPARE(linked->image().data(), jpeg);
    }

    // A link that leads out of the audio file's folder keeps its text, but no image is written there.
    void linkOutsideTheFolder()
    {
        BufferedLogger logger;
        QTemporaryDir dir;
        // The audio path lies one folder below the temporary directory, so "../outside.jpg" still
        // points into that directory and the test can look for a stray file there.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("album")));
        const QString audio = dir.filePath(QStringLiteral("album/song.ogg"));
        auto *cover = new ArtworkTagItem(audio, QStringLiteral("../outside.jpg"), ArtworkTagType::FrontCover, QString());
        cover->setValue(CodedImage(jpegBytes(5)));
        const auto tag = tagOf({cover});
        QCOMPARE(parse(write(tag.get(), coverOptions(2), audio)).comments, QStringList{"COVERARTFILE=../outside.jpg"});
        // The returned bytes are not needed; this call adds the picture block form, so the check
        // below covers both forms.
        write(tag.get(), coverOptions(1), audio);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("outside.jpg"))));
    }

    // The vendor string of a block without ENCODER field comes back as one.
    void encoderFromVendor()
    {
        AudioTaggingOptions options;
        // The title gives the block one ordinary field, and no ENCODER field is written, so the
        // vendor string is the only source for the encoder.
        options.vorbisComment.vendorString = QStringLiteral("libVendor 1");
        const auto tag = tagOf({text(TagItemType::Title, QStringLiteral("t"))});
        const auto read = readBack(write(tag.get(), options));
        QCOMPARE(read->tagString(TagItemType::Encoder, 0), QStringLiteral("libVendor 1"));
        // Writing the tag again turns the encoder into a field of its own, next to the same text
        // in the vendor string.
        QCOMPARE(comments(read.get(), options), (QStringList{"ENCODER=libVendor 1", "TITLE=t"}));
    }

    void countIsCommentCount()
    {
        // Two items give four fields: TRACKTOTAL and TOTALTRACKS for the count, ARTIST and ARTISTS
        // for the artist. If the number of items were stored instead, parse() would stop after two
        // comments and the rest would show up as trailing bytes.
        const auto tag = tagOf({integer(TagItemType::TrackCount, 9), text(TagItemType::Artist, QStringLiteral("A"))});
        const Block block = parse(write(tag.get(), AudioTaggingOptions()));
        QCOMPARE(block.comments.size(), 4);
        QCOMPARE(block.trailing, 0);
    }

    void lineBreakTypeRestored()
    {
        const auto tag = tagOf({text(TagItemType::Title, QStringLiteral("a\nb"))});
        // write() is not used here because the stream itself is examined afterwards. The options
        // are passed as null, which the writer has to accept.
        MemoryStream stream;
        // The stream is set to CR LF beforehand. The comment must still be written with a plain
        // LF, and the setting must be back in place after the write.
        stream.setWriteLineBreakType(LineBreakType::CrLf);
        VorbisCommentTagIo::instance()->writeTag_E(&stream, tag.get(), nullptr);
        QCOMPARE(stream.writeLineBreakType(), LineBreakType::CrLf);
        QCOMPARE(parse(stream.data_E()).comments, QStringList{"TITLE=a\nb"});
    }

    // One item of every supported type comes back equal (a link comes back as free text; the
    // second names of counts and the ARTISTS field give duplicates, which reading cleans away).
    void roundTripOfEverySupportedType()
    {
        QTemporaryDir dir;
        const QString audio = dir.filePath(QStringLiteral("song.ogg"));
        AudioTag tag;
        const QList<TagItemType> types = VorbisCommentTagIo::instance()->supportedTags();
        // The fixed number makes the test fail when a type is added or removed. A new type then
        // needs a look at sampleItem(), whose default branch fits text types only.
        QCOMPARE(types.size(), 79);
        for (TagItemType type : types)
            tag.appendTagItem(sampleItem(type));
        const auto back = readBack(write(&tag, AudioTaggingOptions(), audio), audio);
        // Has to happen before the comparison, which would otherwise find two items where one was
        // written, for instance for each total.
        back->removeDuplicateTagItems();
        for (TagItemType type : types) {
            QList<const TagItem *> expected;
            QList<const TagItem *> actual;
            // A link has no type of its own in the format, so it is looked for among the
            // user-defined texts.
            const TagItemType readType = type == TagItemType::UserDefinedLink ? TagItemType::UserDefinedText : type;
            for (const TagItem *item : tag.tagItems(type))
                expected << item;
            for (const TagItem *item : back->tagItems(readType)) {
                // Both user-defined items come back under the same type. The description HOMEPAGE,
                // set in sampleItem(), tells them apart: it is left out when the free text is
                // checked, and it alone is kept when the link is checked.
                if (type == TagItemType::UserDefinedText
                    && static_cast<const DescribedTextTagItem *>(item)->description() == QLatin1String("HOMEPAGE"))
                    continue;
                if (type == TagItemType::UserDefinedLink
                    && static_cast<const DescribedTextTagItem *>(item)->description() != QLatin1String("HOMEPAGE"))
                    continue;
                actual << item;
            }
            // The item that was read has another type than the one written, so only its text can
            // be compared.
            if (type == TagItemType::UserDefinedLink) {
                QCOMPARE(actual.size(), 1);
                QCOMPARE(static_cast<const StringTagItem *>(actual.first())->text(), QStringLiteral("http://home"));
                continue;
            }
            // The message is the number of the type, since the loop would not otherwise show which
            // one failed.
            QVERIFY2(TagItem::areEqual(expected, actual), qPrintable(QString::number(int(type))));
        }
    }

    // ---- independent readers ----

    void mutagenReadsBlock()
    {
        QTemporaryDir dir;
        AudioTaggingOptions options;
        options.vorbisComment.vendorString = QStringLiteral("Quavero test");
        options.vorbisComment.framingBit = false;
        const QByteArray jpeg = jpegBytes(12);
        // The title mixes umlauts, a dash and Japanese to check the UTF-8 text and its byte
        // lengths with a foreign reader; the lyrics bring CR LF, which has to arrive as LF.
        const auto tag = tagOf({text(TagItemType::Title, QStringLiteral("Grüße – テスト")),
                                text(TagItemType::Artist, QStringLiteral("A")),
                                text(TagItemType::Lyrics, QStringLiteral("one\r\ntwo")),
                                new ArtworkTagItem(CodedImage(jpeg), ArtworkTagType::FrontCover, QStringLiteral("F"))});
        QFile file(dir.filePath(QStringLiteral("block.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(write(tag.get(), options));
        // Closing flushes the data to disk before another process opens the file.
        file.close();
        const Oracle::Result result = Oracle::run(QStringLiteral("/usr/bin/python3"), {helper(), QStringLiteral("vcomment"), file.fileName()});
        QVERIFY2(result.ok(), result.err.constData());
        const QJsonObject seen = QJsonDocument::fromJson(result.out).object();
        QCOMPARE(seen.value(QStringLiteral("vendor")).toString(), QStringLiteral("Quavero test"));
        const QJsonArray fields = seen.value(QStringLiteral("comments")).toArray();
        // Four items give five fields, because the artist is written under two names.
        QCOMPARE(fields.size(), 5);
        // Each entry is an array of its own: part 0 is the field name, part 1 the value.
        const auto field = [&](int i, int part) { return fields.at(i).toArray().at(part).toString(); };
        // In type order: artist, album cover, lyrics, title.
        QCOMPARE(field(0, 0), QStringLiteral("ARTIST"));
        QCOMPARE(field(1, 0), QStringLiteral("ARTISTS"));
        QCOMPARE(field(2, 0), QStringLiteral("METADATA_BLOCK_PICTURE"));
        QCOMPARE(field(3, 0), QStringLiteral("LYRICS"));
        QCOMPARE(field(3, 1), QStringLiteral("one\ntwo"));
        QCOMPARE(field(4, 0), QStringLiteral("TITLE"));
        QCOMPARE(field(4, 1), QStringLiteral("Grüße – テスト"));

        QFile picture(dir.filePath(QStringLiteral("picture.bin")));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        // The field holds the picture block as Base64. It is decoded into a second file so that
        // the script can take the picture itself apart.
        picture.write(QByteArray::fromBase64(field(2, 1).toLatin1()));
        picture.close();
        const Oracle::Result pictureResult = Oracle::run(QStringLiteral("/usr/bin/python3"),
                                                         {helper(), QStringLiteral("pictureinfo"), picture.fileName()});
        QVERIFY2(pictureResult.ok(), pictureResult.err.constData());
        const QJsonObject pictureSeen = QJsonDocument::fromJson(pictureResult.out).object();
        // 3 is the number of the front cover in the picture types that FLAC shares with ID3v2.
        QCOMPARE(pictureSeen.value(QStringLiteral("type")).toInt(), 3);
        QCOMPARE(pictureSeen.value(QStringLiteral("desc")).toString(), QStringLiteral("F"));
        // The script hands over the image as Base64 because JSON cannot hold raw bytes.
        QCOMPARE(QByteArray::fromBase64(pictureSeen.value(QStringLiteral("data")).toString().toLatin1()), jpeg);
    }

    // A FLAC file whose comment block we wrote: metaflac reads our fields, and the audio still decodes.
    void metaflacReadsBlockInFile()
    {
        QTemporaryDir dir;
        const QString flac = Fixtures::copy(QStringLiteral("flac/tagged.flac"), dir.path());
        QVERIFY2(!flac.isEmpty(), qPrintable(Fixtures::lastError()));
        // Taken before the file is changed; the comparison near the end shows that replacing the
        // block left the audio alone.
        const QString md5 = Oracle::audioMd5(flac);
        QVERIFY2(!md5.isEmpty(), qPrintable(Oracle::lastError()));
        const Oracle::Result extracted = Oracle::run(QStringLiteral("/usr/bin/python3"), {helper(), QStringLiteral("comment"), flac});
        QVERIFY2(extracted.ok(), extracted.err.constData());
        // Starts from the tag that is already in the file, so the checks can tell fields that were
        // carried over, such as the title and track number, from those changed here.
        const auto read = readBack(extracted.out);
        // All old artists are removed before the new one is added; otherwise the old name would
        // still be written beside it.
        read->removeTagItems(TagItemType::Artist);
        read->appendTagItem(text(TagItemType::Artist, QStringLiteral("New Artist")));
        read->appendTagItem(new UserDefinedTextTagItem(QStringLiteral("x"), QStringLiteral("MYFIELD")));
        AudioTaggingOptions options;
        options.vorbisComment.vendorString = QStringLiteral("reference libFLAC 1.4.2 20221022");
        // A comment block inside FLAC has no framing byte, unlike one in an Ogg Vorbis stream.
        options.vorbisComment.framingBit = false;
        QFile block(dir.filePath(QStringLiteral("block.bin")));
        QVERIFY(block.open(QIODevice::WriteOnly));
        block.write(write(read.get(), options));
        block.close();
        // The script changes the copy in place, so every check from here on reads the same path
        // again.
        const Oracle::Result replaced = Oracle::run(QStringLiteral("/usr/bin/python3"),
                                                    {helper(), QStringLiteral("replacecomment"), flac, block.fileName()});
        QVERIFY2(replaced.ok(), replaced.err.constData());

        const QStringList tags = Oracle::metaflacTags(flac);
        QVERIFY2(!tags.isEmpty(), qPrintable(Oracle::lastError()));
        QVERIFY(tags.contains(QStringLiteral("TITLE=Fixture Title")));
        QVERIFY(tags.contains(QStringLiteral("ARTIST=New Artist")));
        QVERIFY(tags.contains(QStringLiteral("ARTISTS=New Artist")));
        QVERIFY(tags.contains(QStringLiteral("MYFIELD=x")));
        QVERIFY(tags.contains(QStringLiteral("TRACKNUMBER=7")));
        QVERIFY(tags.contains(QStringLiteral("TRACKTOTAL=12")));
        // The old artist must be gone, not merely joined by the new one.
        QVERIFY(!tags.contains(QStringLiteral("ARTIST=Fixture Artist")));
        QCOMPARE(Oracle::audioMd5(flac), md5);
        // "-t" decodes the whole file without writing output, and "-s" keeps the tool quiet. This
        // shows that the file is still intact around the new block.
        const Oracle::Result tested = Oracle::run(QStringLiteral("flac"), {QStringLiteral("-t"), QStringLiteral("-s"), flac});
        QVERIFY2(tested.ok(), tested.err.constData());
    }

private:
    // The item of a row of itemTexts.
    static TagItem *textSample(const QString &sample)
    {
        // Everything after the first space. Only the rating, compilation and "free" samples use
        // it; for the counts, the country, the language and the script, the words after the key
        // are mere labels and the value is fixed in the branch.
        const QString rest = sample.section(QLatin1Char(' '), 1);
        if (sample.startsWith(QLatin1String("track count")))
            return integer(TagItemType::TrackCount, 12);
        if (sample.startsWith(QLatin1String("disc count")))
            return integer(TagItemType::DiscCount, 2);
        if (sample.startsWith(QLatin1String("track number")))
            return integer(TagItemType::TrackNumber, 0);
        if (sample.startsWith(QLatin1String("country")))
            return new ReleaseCountryTagItem(QLocale::Germany);
        if (sample.startsWith(QLatin1String("language")))
            return new LanguageTagItem(QLocale::German);
        if (sample.startsWith(QLatin1String("script")))
            return new ScriptTagItem(QLocale::CyrillicScript);
        if (sample.startsWith(QLatin1String("rating"))) {
            auto *item = TagItem::create(TagItemType::Rating, nullptr);
            static_cast<FloatingPointTagItem *>(item)->setDoubleValue(rest.toDouble());
            return item;
        }
        if (sample.startsWith(QLatin1String("compilation"))) {
            auto *item = TagItem::create(TagItemType::PartOfCompilation, nullptr);
            // Only "1" gives true; any other text gives false.
            static_cast<BooleanTagItem *>(item)->setBoolValue(rest == QLatin1String("1"));
            return item;
        }
        if (sample == QLatin1String("date")) {
            auto *item = TagItem::create(TagItemType::ReleaseDate, nullptr);
            item->setValue(QStringLiteral("2004-05-06T12:30"));
            return item;
        }
        if (sample == QLatin1String("year")) {
            auto *item = TagItem::create(TagItemType::OriginalReleaseDate, nullptr);
            // A plain number sets only the year, in contrast to the full date string above.
            item->setValue(1999);
            return item;
        }
        // "title " has six characters. Any further blanks stay in the text, which the blank and
        // trimmed rows depend on.
        if (sample.startsWith(QLatin1String("title")))
            return text(TagItemType::Title, sample.mid(6));
        if (sample == QLatin1String("lyrics"))
            return new LyricsTagItem(QStringLiteral("a\r\nb\rc\nd"), QString(), QLocale::English);
        if (sample == QLatin1String("comment"))
            return new CommentTagItem(QStringLiteral("c"), QStringLiteral("desc"), QLocale::German);
        if (sample == QLatin1String("encoded by"))
            return text(TagItemType::EncodedBy, QStringLiteral("me"));
        // The text before the first "|" becomes the description and the text after it the value.
        // The constructor takes them the other way round, value first.
        if (sample.startsWith(QLatin1String("free ")))
            return new UserDefinedTextTagItem(rest.section(QLatin1Char('|'), 1), rest.section(QLatin1Char('|'), 0, 0));
        if (sample == QLatin1String("link"))
            return new UserDefinedLinkTagItem(QStringLiteral("http://a"), QStringLiteral("HOMEPAGE"));
        // Every key that matched nothing above ends up here too, so a new row in itemTexts_data
        // needs a branch of its own.
        return text(TagItemType::Description, QStringLiteral("d"));
    }

    // An item of the type with a value that survives the format.
    static TagItem *sampleItem(TagItemType type)
    {
        // Types with a class of their own or a restricted value have a case here. The default
        // branch goes through text() and its unchecked cast, so a type that isn't kept as text
        // must not reach it.
        switch (type) {
        case TagItemType::Artwork:
            return new ArtworkTagItem(CodedImage(jpegBytes(6)), ArtworkTagType::Media, QStringLiteral("disc"));
        case TagItemType::Bpm:
        case TagItemType::DiscCount:
        case TagItemType::DiscNumber:
        case TagItemType::TrackCount:
        case TagItemType::TrackNumber:
            // Gives 3 to 9, so never zero. Types with neighbouring numbers get different values,
            // so a mix-up between, say, a number and its total would show.
            return integer(type, 3 + int(type) % 7);
        case TagItemType::Comment:
            // No description, because only the text of a comment is written and the item could not
            // come back equal otherwise.
            return new CommentTagItem(QStringLiteral("comment text"), QString(), QLocale::English);
        case TagItemType::Lyrics:
            return new LyricsTagItem(QStringLiteral("la\nla"), QString(), QLocale::English);
        case TagItemType::DiscToc:
            return DiscTocTagItem::fromTocString_E(QStringLiteral("2+96+5000+9000"), nullptr);
        case TagItemType::InvolvedPeopleList:
            // Has to be a musician: other credits are not written as performers.
            return new InvolvedPeopleListTagItem({{true, QStringLiteral("Jane"), QStringLiteral("cello")}});
        case TagItemType::Language:
            return new LanguageTagItem(QLocale::French);
        case TagItemType::ReleaseCountry:
            return new ReleaseCountryTagItem(QLocale::Japan);
        case TagItemType::Script:
            return new ScriptTagItem(QLocale::GreekScript);
        case TagItemType::Rating: {
            auto *item = TagItem::create(type, nullptr);
            // Falls on a whole step: 1 + 4 * 0.25 is 2. A value between the steps, such as 0.6,
            // would come back changed.
            item->setValue(0.25);
            return item;
        }
        case TagItemType::PartOfCompilation: {
            auto *item = TagItem::create(type, nullptr);
            item->setValue(true);
            return item;
        }
        case TagItemType::ReleaseDate:
        case TagItemType::OriginalReleaseDate: {
            auto *item = TagItem::create(type, nullptr);
            item->setValue(QStringLiteral("2004-05-06"));
            return item;
        }
        case TagItemType::UserDefinedLink:
            // roundTripOfEverySupportedType looks for exactly this address and description, so
            // change them together.
            return new UserDefinedLinkTagItem(QStringLiteral("http://home"), QStringLiteral("HOMEPAGE"));
        case TagItemType::UserDefinedText:
            return new UserDefinedTextTagItem(QStringLiteral("free"), QStringLiteral("MYFIELD"));
        case TagItemType::VolumeAdjustment: {
            auto *item = new VolumeAdjustmentTagItem;
            // No value is zero, since zeros are not written, and each is exact in the decimals
            // kept: two for gains, six for peaks.
            item->setTrackGain(-6.5);
            item->setTrackPeak(0.75);
            item->setAlbumGain(2.25);
            item->setAlbumPeak(0.5);
            return item;
        }
        default:
            // The number of the type makes each text different, so a value that comes back under
            // the wrong type is noticed.
            return text(type, QStringLiteral("value of type ") + QString::number(int(type)));
        }
    }
};

} // namespace VorbisCommentWritingTests

// The class with Q_OBJECT is defined in a source file, not in a header, so the moc file has to be
// included below it.
QUAVERO_TEST_GUILESS_MAIN(VorbisCommentWritingTests::TestVorbisCommentWriting)
#include "tst_vorbiscommentwriting.moc"
