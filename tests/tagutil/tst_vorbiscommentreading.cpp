// Vorbis comment blocks: locating, measuring and reading, on hand-built blocks and on blocks that
// vorbiscomment, metaflac, opusenc and mutagen made in real files.
#include "support/TestMain.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/ByteArrayUtil.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "guiutil/CodedImage.h"
#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/ThrownException.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioTag.h"
#include "tagutil/BooleanTagItem.h"
#include "tagutil/CommentTagItem.h"
#include "tagutil/DateTimeTagItem.h"
#include "tagutil/DiscTocTagItem.h"
#include "tagutil/FloatingPointTagItem.h"
#include "tagutil/IntegerTagItem.h"
#include "tagutil/InvolvedPeopleListTagItem.h"
#include "tagutil/StringTagItem.h"
#include "tagutil/TagInfo.h"
#include "tagutil/UserDefinedTextTagItem.h"
#include "tagutil/VolumeAdjustmentTagItem.h"
#include "tagutil/tagio/VorbisCommentTagIo.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <memory>

namespace VorbisCommentReadingTests {

using TestSupport::Fixtures;
using TestSupport::Oracle;

namespace {

// Lengths in a comment block are little-endian whatever the host is. The array is built with an
// explicit size because the bytes contain zeros: uint32(3) is 03 00 00 00.
QByteArray uint32(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// The length counts bytes, not characters, so text must already be encoded. "TITLE=x" becomes 07
// 00 00 00 and its seven bytes; an empty array becomes four zero bytes.
QByteArray sized(const QByteArray &bytes)
{
    return uint32(quint32(bytes.size())) + bytes;
}

// Builds vendor length, vendor, comment count, then the comments with their lengths, without a
// framing byte. Tests patch the result at fixed offsets. With the vendor "v" the count is at 5 and
// the first comment's length at 9; with "vendor" the count is at 10.
QByteArray block(const QByteArray &vendor, const QList<QByteArray> &comments)
{
    QByteArray result = sized(vendor) + uint32(quint32(comments.size()));
    for (const QByteArray &comment : comments)
        result += sized(comment);
    return result;
}

// The enumerator name of a type.
QString typeName(TagItemType type)
{
    // Built once, on the first call, by expanding the type list into one insert per entry, so a
    // new type gets its name here without a change. A number that is not in the list gives an
    // empty string.
    static const QHash<int, QString> names = [] {
        QHash<int, QString> result;
#define QUAVERO_NAME(number, name, base, dataType, category, id) result.insert(number, QStringLiteral(#name));
        QUAVERO_TAG_ITEM_TYPES(QUAVERO_NAME)
#undef QUAVERO_NAME
        return result;
    }();
    return names.value(int(type));
}

// An item in a short form that shows its type and value.
QString describe(const TagItem *item)
{
    const QString name = typeName(item->type());
    // The casts below are static, so the type alone decides which class the item is taken for. A
    // type whose item class changes needs its case changed too. The resulting strings are compared
    // literally with the expected rows.
    switch (item->type()) {
    case TagItemType::Artwork: {
        // Shows the size of the image instead of its bytes. An embedded back cover of 6000 bytes
        // reads "cover=4|Back||6000 bytes", with the link empty between the last two bars.
        const auto *cover = static_cast<const ArtworkTagItem *>(item);
        return QStringLiteral("cover=%1|%2|%3|%4 bytes")
            .arg(int(cover->artworkType()))
            .arg(cover->description(), cover->link())
            .arg(cover->image().data().size());
    }
    case TagItemType::InvolvedPeopleList: {
        QStringList people;
        // Gives credit, name and role: "Jane Doe (violin)" becomes "1:Jane Doe:violin", and a
        // person without a role ends in a bare colon.
        for (const auto &person : static_cast<const InvolvedPeopleListTagItem *>(item)->people())
            people << QStringLiteral("%1:%2:%3").arg(person.musicianCredit).arg(person.name, person.role);
        return QStringLiteral("people=") + people.join(QLatin1Char(','));
    }
    case TagItemType::VolumeAdjustment: {
        const auto *v = static_cast<const VolumeAdjustmentTagItem *>(item);
        // The order is track gain, track peak, album gain, album peak, with 0 for a value the
        // block did not give: a track gain of -6.50 dB alone reads "gain=-6.5|0|0|0".
        return QStringLiteral("gain=%1|%2|%3|%4").arg(v->trackGain()).arg(v->trackPeak()).arg(v->albumGain()).arg(v->albumPeak());
    }
    case TagItemType::Comment:
    case TagItemType::Lyrics: {
        const auto *text = static_cast<const LocalizedTextTagItem *>(item);
        return QStringLiteral("%1=%2|%3|%4").arg(name, text->description(), text->text()).arg(int(text->language()));
    }
    case TagItemType::UserDefinedText:
        // The description holds the field's name as written, so MYFIELD=x reads "free=MYFIELD|x".
        // Both strings go in with one arg call, which keeps a %2 inside the name from being taken
        // for a placeholder.
        return QStringLiteral("free=%1|%2").arg(static_cast<const DescribedTextTagItem *>(item)->description(),
                                                  static_cast<const StringTagItem *>(item)->text());
    case TagItemType::DiscToc:
        return name + QLatin1Char('=') + static_cast<const DiscTocTagItem *>(item)->toTocString(1);
    default:
        // String items are shown by their bare text. Others go through dataFormat, which gives the
        // rating 0.750000 and the date 2004-05-06T12:34:56 that the rows expect.
        if (item->dataType() == TagItemDataType::String)
            return name + QLatin1Char('=') + static_cast<const StringTagItem *>(item)->text();
        return name + QLatin1Char('=') + item->toString(TagItem::dataFormat);
    }
}

// Keeps the tag's own order, so the expected lists fix the order of the items as well as their
// values.
QStringList describe(const AudioTag *tag)
{
    QStringList result;
    for (const TagItem *item : tag->tagItems())
        result << describe(item);
    return result;
}

// Reads without a TagInfo. The name stands for the audio file, which warnings quote and linked
// covers are resolved against. The caller owns the tag; the stream ends with this call, so the tag
// has to stand on its own afterwards. Exceptions pass through to the caller.
std::unique_ptr<AudioTag> readBlock(const QByteArray &bytes, const QString &name = QString())
{
    MemoryStream stream(bytes, QIODevice::ReadWrite);
    stream.setName(name);
    return std::unique_ptr<AudioTag>(VorbisCommentTagIo::instance()->readTag_E(&stream, nullptr, nullptr, nullptr));
}

QString helper()
{
    return QStringLiteral(QUAVERO_SOURCE_DIR "/tests/support/metadata-blocks.py");
}

// The raw comment block of a file, as the independent helper takes it out.
QByteArray commentBlock(const QString &path)
{
    // A failed run is only logged, and what the script printed is returned all the same, so a test
    // sees the failure as a missing or wrong block.
    const Oracle::Result result = Oracle::run(QStringLiteral("/usr/bin/python3"), {helper(), QStringLiteral("comment"), path});
    if (!result.ok())
        qWarning("%s", result.err.constData());
    return result.out;
}

// A file that cannot be opened gives an empty array, which then shows up as a difference in the
// comparison.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Encoded at run time, so its length depends on the JPEG encoder. Rows that use it take the size
// from the array instead of a fixed number.
QByteArray jpegBytes()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    return CodedImage(image, QStringLiteral("JPEG"), -1).data();
}

// A picture body with an embedded image.
QByteArray pictureBody(quint32 type, const QByteArray &mime, const QByteArray &description, const QByteArray &data)
{
    // The numbers in a FLAC picture are big-endian, unlike those of the comment block that carries
    // it.
    const auto be = [](quint32 value) {
        char bytes[4];
        qToBigEndian(value, bytes);
        return QByteArray(bytes, 4);
    };
    // Type, MIME type, description, then four zero words for width, height, colour depth and
    // number of colours, then the data. The eight numbers take 32 bytes, so a body is 32 bytes
    // plus the MIME type, description and data.
    return be(type) + be(quint32(mime.size())) + mime + be(quint32(description.size())) + description + be(0) + be(0)
           + be(0) + be(0) + be(quint32(data.size())) + data;
}

} // namespace

// Most tests build a block with block(), read it with readBlock() and compare the lines from
// describe(). The tests of damaged blocks overwrite a length or count at a known offset. The later
// ones take blocks out of real files with the helper script, so that the reader is not checked
// against this file's own idea of the format alone.
class TestVorbisCommentReading : public QObject
{
    Q_OBJECT

private slots:
    void readComments_data()
    {
        QTest::addColumn<QList<QByteArray>>("comments");
        // The vendor "v" shows up as "Encoder=v" unless the block has a usable ENCODER field. It
        // follows the items made from single fields; performers and gains, gathered from several
        // fields, come after it.
        QTest::addColumn<QStringList>("items");

        const QByteArray jpeg = jpegBytes();
        using L = QList<QByteArray>;
        QTest::newRow("ALBUMARTIST") << L{"ALBUMARTIST=A"} << QStringList{"AlbumArtist=A", "Encoder=v"};
        QTest::newRow("Album Artist") << L{"Album Artist=A"} << QStringList{"AlbumArtist=A", "Encoder=v"};
        QTest::newRow("album_artist") << L{"album_artist=A"} << QStringList{"AlbumArtist=A", "Encoder=v"};
        QTest::newRow("artists") << L{"ARTIST=A", "ARTISTS=B", "GUESTARTIST=C"}
                                 << QStringList{"Artist=A", "Artist=B", "Artist=C", "Encoder=v"};
        // One field yields two items. The next row reaches the same items from two separate
        // fields.
        QTest::newRow("track pair") << L{"TRACKNUMBER=3/12"}
                                    << QStringList{"TrackNumber=3", "TrackCount=12", "Encoder=v"};
        QTest::newRow("track and total") << L{"TRACKNUMBER=3", "TRACKTOTAL=12"}
                                         << QStringList{"TrackNumber=3", "TrackCount=12", "Encoder=v"};
        QTest::newRow("disc pair") << L{"DISC=1/2"} << QStringList{"DiscNumber=1", "DiscCount=2", "Encoder=v"};
        // A count that is not a number still gives an item, with the value 0; it does not fall
        // back to free text as a bad rating does.
        QTest::newRow("disc total no number") << L{"DISCTOTAL=two"} << QStringList{"DiscCount=0", "Encoder=v"};
        // Stars 1 to 5 are spread over 0 to 1 as (stars - 1) / 4: 4 gives 0.75, and 3 in the next
        // row gives 0.5.
        QTest::newRow("rating 4") << L{"RATING=4"} << QStringList{"Rating=0.750000", "Encoder=v"};
        QTest::newRow("rating wmp 3") << L{"RATING:WMP=3"} << QStringList{"Rating=0.500000", "Encoder=v"};
        // Ratings outside 1 to 5 stay as they are written, so that saving keeps them.
        QTest::newRow("rating 0") << L{"RATING=0"} << QStringList{"free=RATING|0", "Encoder=v"};
        QTest::newRow("rating 80") << L{"RATING=80"} << QStringList{"free=RATING|80", "Encoder=v"};
        QTest::newRow("rating text") << L{"rating=good"} << QStringList{"free=rating|good", "Encoder=v"};
        QTest::newRow("track gain") << L{"REPLAYGAIN_TRACK_GAIN=-6.50 dB"}
                                    << QStringList{"Encoder=v", "gain=-6.5|0|0|0"};
        QTest::newRow("peaks only") << L{"REPLAYGAIN_TRACK_PEAK=0.5", "REPLAYGAIN_ALBUM_PEAK=0.25"}
                                    << QStringList{"Encoder=v", "gain=0|0.5|0|0.25"};
        // Zero is also the value for "not given", so gains that are all zero leave nothing to
        // store and no item is made.
        QTest::newRow("gains all zero") << L{"REPLAYGAIN_TRACK_GAIN=0 dB", "REPLAYGAIN_ALBUM_GAIN=0.00 dB"}
                                        << QStringList{"Encoder=v"};
        // Both spellings name the same field and the second value replaces the first. The parser
        // also takes a plus sign and a unit without a blank before it.
        QTest::newRow("later gain wins") << L{"REPLAYGAIN_ALBUM_GAIN=1 dB", "replaygain_album_gain=+2.5dB"}
                                         << QStringList{"Encoder=v", "gain=0|0|2.5|0"};
        // Blanks around a text are kept, but a value of nothing but blanks, as in the next row,
        // makes no item.
        QTest::newRow("comment blanks kept") << L{"COMMENT=  spaced  "}
                                             << QStringList{"Comment=|  spaced  |31", "Encoder=v"};
        QTest::newRow("blank title") << L{"TITLE=   "} << QStringList{"Encoder=v"};
        // Without an equals sign there is no field and the comment is dropped. The next row has
        // the sign but no name, and that is kept as free text with an empty name.
        QTest::newRow("no equals sign") << L{"TITLE"} << QStringList{"Encoder=v"};
        QTest::newRow("empty name") << L{"=x"} << QStringList{"free=|x", "Encoder=v"};
        QTest::newRow("unknown field") << L{"MYFIELD=x"} << QStringList{"free=MYFIELD|x", "Encoder=v"};
        // The first equals sign separates name and value; later ones belong to the value.
        QTest::newRow("value with equals") << L{"TITLE=a=b"} << QStringList{"Title=a=b", "Encoder=v"};
        QTest::newRow("non-ASCII value") << L{"TITLE=Caf\xC3\xA9=1"}
                                         << QStringList{QString::fromUtf8("Title=Caf\xC3\xA9=1"), "Encoder=v"};
        // The name is five bytes but four characters long, so a position of the equals sign found
        // in the bytes would be off by one in the decoded text.
        QTest::newRow("non-ASCII name") << L{"N\xC3\x84ME=a=b"}
                                        << QStringList{QString::fromUtf8("free=N\xC3\x84ME|a=b"), "Encoder=v"};
        QTest::newRow("compilation 1") << L{"COMPILATION=1"} << QStringList{"PartOfCompilation=1", "Encoder=v"};
        // Only the spelling changes from the row above, yet the item becomes 0: "true" is not read
        // as a set flag.
        QTest::newRow("compilation true") << L{"COMPILATION=true"}
                                          << QStringList{"PartOfCompilation=0", "Encoder=v"};
        QTest::newRow("coverart mime") << L{"COVERARTMIME=image/png"}
                                       << QStringList{"free=COVERARTMIME|image/png", "Encoder=v"};
        // The decoded bytes are not checked for being an image: the twelve characters of "not an
        // image" come back as a cover of 12 bytes. COVERART carries no picture type, and the cover
        // is given type 3.
        QTest::newRow("coverart no image") << L{"COVERART=" + QByteArray("not an image").toBase64()}
                                           << QStringList{"cover=3|||12 bytes", "Encoder=v"};
        // This alphabet writes - and _ where standard base64 has + and /. Both must decode to the
        // same bytes.
        QTest::newRow("coverart url alphabet") << L{"COVERART=" + jpeg.toBase64(QByteArray::Base64UrlEncoding)}
                                               << QStringList{QStringLiteral("cover=3|||%1 bytes").arg(jpeg.size()),
                                                              "Encoder=v"};
        // Nothing here is base64, so decoding leaves no bytes. The value is kept as free text, and
        // warnings() checks that this is also reported.
        QTest::newRow("coverart no bytes") << L{"COVERART=!!!!"} << QStringList{"free=COVERART|!!!!", "Encoder=v"};
        QTest::newRow("picture block")
            << L{"METADATA_BLOCK_PICTURE=" + pictureBody(4, "image/jpeg", "Back", jpeg).toBase64()}
            << QStringList{QStringLiteral("cover=4|Back||%1 bytes").arg(jpeg.size()), "Encoder=v"};
        // The data ends before the picture's fields are complete, so the field stays as it was
        // written instead of becoming a broken cover.
        QTest::newRow("picture block cut") << L{"METADATA_BLOCK_PICTURE=AAAAAwAAAA"}
                                           << QStringList{"free=METADATA_BLOCK_PICTURE|AAAAAwAAAA", "Encoder=v"};
        // Covers of several kilobytes are taken from the comment's bytes: the same items as from
        // its text, whatever the name's case, line breaks, blanks or non-ASCII bytes in it.
        const QByteArray big(6000, 'x');
        const QString bigCover = QStringLiteral("cover=3|||%1 bytes").arg(big.size());
        QByteArray wrapped = pictureBody(4, "image/jpeg", "Back", big).toBase64();
        // Works from the end to the front so that the positions still to come are not shifted. The
        // 6046 bytes of the body make 8064 characters, so the first break goes in at 8056 and the
        // last at 76.
        for (int i = wrapped.size() - wrapped.size() % 76; i > 0; i -= 76)
            wrapped.insert(i, "\r\n");
        // 5000 characters decode to 3750 bytes: the picture's header is whole, but its data length
        // still claims 6000.
        const QByteArray cut = pictureBody(4, "image/jpeg", "Back", big).toBase64().left(5000);
        QTest::newRow("large coverart") << L{"COVERART=" + big.toBase64()} << QStringList{bigCover, "Encoder=v"};
        QTest::newRow("large picture block with line breaks")
            << L{"metadata_block_picture=" + wrapped}
            << QStringList{QStringLiteral("cover=4|Back||%1 bytes").arg(big.size()), "Encoder=v"};
        QTest::newRow("large picture block cut")
            << L{"METADATA_BLOCK_PICTURE=" + cut}
            << QStringList{"free=METADATA_BLOCK_PICTURE|" + QString::fromLatin1(cut), "Encoder=v"};
        // Blank values are dropped on the path for large covers as well, just like the blank title
        // above.
        QTest::newRow("large blank coverart") << L{"COVERART=" + QByteArray(5000, ' ')} << QStringList{"Encoder=v"};
        // The stray bytes after the base64 are skipped, and the cover keeps its full 6000 bytes.
        QTest::newRow("large coverart with non-ASCII") << L{"COVERART=" + big.toBase64() + "\xC3\xA9"}
                                                       << QStringList{bigCover, "Encoder=v"};
        // Size alone does not make a field a cover; an unknown name still arrives complete as free
        // text.
        QTest::newRow("large unknown field") << L{"X=" + big}
                                             << QStringList{"free=X|" + QString::fromLatin1(big), "Encoder=v"};
        QTest::newRow("encoder field") << L{"ENCODER=enc"} << QStringList{"Encoder=enc"};
        // A blank field does not count as an encoder, so the vendor string fills in as if the
        // field were missing.
        QTest::newRow("blank encoder") << L{"ENCODER= "} << QStringList{"Encoder=v"};
        // DATE and RELEASEDATE both become ReleaseDate, and the second does not replace the first.
        // A date keeps the precision it has, a year or a year and month, and a blank before the
        // time is accepted in place of the T.
        QTest::newRow("dates") << L{"DATE=2004", "ORIGINALDATE=2004-05-06 12:34:56", "RELEASEDATE=1999-12"}
                               << QStringList{"ReleaseDate=2004", "OriginalReleaseDate=2004-05-06T12:34:56",
                                              "ReleaseDate=1999-12", "Encoder=v"};
        // A date the format cannot hold stays text rather than an empty date that saving drops.
        QTest::newRow("date text") << L{"DATE=May 2004"} << QStringList{"free=DATE|May 2004", "Encoder=v"};
        // Month and day need two digits; 2004-5-3 is not read as a date.
        QTest::newRow("date other layout") << L{"DATE=2004-5-3"} << QStringList{"free=DATE|2004-5-3", "Encoder=v"};
        QTest::newRow("locale codes") << L{"LANGUAGE=deu", "RELEASECOUNTRY=GB", "SCRIPT=Latn"}
                                      << QStringList{"Language=deu", "ReleaseCountry=GB", "Script=Latn",
                                                     "Encoder=v"};
        // Codes that name nothing are kept as written.
        QTest::newRow("unknown codes") << L{"LANGUAGE=Klingonish", "COUNTRY=XW"}
                                       << QStringList{"free=LANGUAGE|Klingonish", "free=COUNTRY|XW", "Encoder=v"};
        // The two performers go into one item behind the encoder, although the first of them
        // stands before the title in the block. The role is what the parentheses hold; John has
        // none.
        QTest::newRow("performers") << L{"PERFORMER=Jane Doe (violin)", "TITLE=t", "PERFORMER=John"}
                                    << QStringList{"Title=t", "Encoder=v", "people=1:Jane Doe:violin,1:John:"};
        // CR LF in the text becomes a single LF.
        QTest::newRow("lyrics line breaks") << L{"LYRICS=one\r\ntwo"}
                                            << QStringList{"Lyrics=|one\ntwo|31", "Encoder=v"};
        QTest::newRow("cdtoc") << L{"CDTOC=2+96+5000+9000"} << QStringList{"DiscToc=2+96+5000+9000", "Encoder=v"};
        QTest::newRow("cdtoc broken") << L{"CDTOC=zz+q"} << QStringList{"free=CDTOC|zz+q", "Encoder=v"};
        QTest::newRow("bpm") << L{"BPM=128"} << QStringList{"Bpm=128", "Encoder=v"};
        // Less common names for known types. AUTHOR becomes the lyricist and not the artist, which
        // speexBlock meets again in a real file.
        QTest::newRow("aliases") << L{"LABELNO=X1", "ORGANIZATION=Lbl", "AUTHOR=Au", "WEBSITE=http://a", "SOURCEMEDIA=CD"}
                                 << QStringList{"CatalogNumber=X1", "RecordLabel=Lbl", "Lyricist=Au",
                                                "ArtistWebsiteUrl=http://a", "MediaType=CD", "Encoder=v"};
        QTest::newRow("utf-8") << L{QStringLiteral("TITLE=Grüße – テスト").toUtf8()}
                               << QStringList{QStringLiteral("Title=Grüße – テスト"), "Encoder=v"};
    }

    void readComments()
    {
        QFETCH(QList<QByteArray>, comments);
        QFETCH(QStringList, items);
        // Takes up the warnings that some rows cause; what they say is checked in warnings().
        BufferedLogger logger;
        const auto tag = readBlock(block("v", comments));
        QCOMPARE(describe(tag.get()), items);
    }

    void warnings_data()
    {
        QTest::addColumn<QByteArray>("comment");
        // QFETCH demands exactly the column's type, so the column and the variable in warnings()
        // both say unsigned int.
        QTest::addColumn<unsigned int>("id");
        QTest::newRow("cdtoc") << QByteArray("CDTOC=zz+q") << 0xb2172a49_msg;
        QTest::newRow("coverart") << QByteArray("COVERART=!!!!") << 0xfa86eb10_msg;
    }

    void warnings()
    {
        QFETCH(QByteArray, comment);
        QFETCH(unsigned int, id);
        BufferedLogger logger;
        // Only the log matters here, so the tag is dropped. The stream is given a name because the
        // warning carries it as its first argument.
        readBlock(block("v", {comment}), QStringLiteral("/music/song.ogg"));
        QVERIFY(logger.containsId(id));
        const LogEvent event = logger.lastOfType({MessageType::Warning});
        QCOMPARE(event.id(), id);
        QCOMPARE(event.arguments().value(0).toString(), QStringLiteral("/music/song.ogg"));
    }

    void emptyBlock()
    {
        const auto tag = readBlock(block("", {}));
        // An empty vendor still gives an Encoder item, with an empty value, whereas a blank
        // ENCODER field gives none.
        QCOMPARE(describe(tag.get()), QStringList{"Encoder="});
        QCOMPARE(tag->info(), nullptr);
    }

    // A linked cover resolves against the stream's name, the audio file.
    void linkedCover()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("covers")));
        const QByteArray jpeg = jpegBytes();
        QFile file(dir.filePath(QStringLiteral("covers/front.jpg")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(jpeg);
        file.close();
        // The audio file itself is not created: only its name is needed, since the link is looked
        // up in the directory of that name.
        const QString audio = dir.filePath(QStringLiteral("song.ogg"));
        const auto tag = readBlock(block("v", {"COVERARTFILE=covers\\front.jpg"}), audio);
        const auto *cover = static_cast<const ArtworkTagItem *>(tag->tagItem(TagItemType::Artwork, 0));
        QVERIFY(cover);
        // The backslash written in the field comes back as a slash, which lets a link made on
        // Windows open here.
        QCOMPARE(cover->link(), QStringLiteral("covers/front.jpg"));
        QCOMPARE(cover->basePath(), audio);
        QCOMPARE(cover->image().data(), jpeg);

        // In a FLAC picture the MIME type "-->" says that the data is a link and not an image.
        const QByteArray body = pictureBody(3, "-->", "", "covers\\front.jpg");
        const auto fromBlock = readBlock(block("v", {"METADATA_BLOCK_PICTURE=" + body.toBase64()}), audio);
        const auto *linked = static_cast<const ArtworkTagItem *>(fromBlock->tagItem(TagItemType::Artwork, 0));
        QVERIFY(linked);
        QCOMPARE(linked->link(), QStringLiteral("covers/front.jpg"));
        QCOMPARE(linked->image().data(), jpeg);
    }

    // A link read from the file opens nothing but a plain file of modest size.
    void linkToDevice()
    {
        BufferedLogger logger;
        // /dev/zero has no end, so reading it like a file would not finish. The item and its link
        // must survive all the same, so that the link is not lost.
        const auto tag = readBlock(block("v", {"COVERARTFILE=/dev/zero"}), QStringLiteral("/music/song.ogg"));
        const auto *cover = static_cast<const ArtworkTagItem *>(tag->tagItem(TagItemType::Artwork, 0));
        QVERIFY(cover);
        QCOMPARE(cover->link(), QStringLiteral("/dev/zero"));
        QVERIFY(cover->image().isEmpty());
    }

    void readTakesTagInfo()
    {
        const QByteArray bytes = block("v", {"TITLE=t"});
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        // Locating goes back to where it began, so the read below can start on the same stream
        // without a seek. The info has no parent; after a successful read the tag holds it.
        auto *info = VorbisCommentTagIo::instance()->locateTag_E(&stream, true, nullptr);
        QVERIFY(info);
        std::unique_ptr<AudioTag> tag(VorbisCommentTagIo::instance()->readTag_E(&stream, info, nullptr, nullptr));
        QCOMPARE(tag->info(), info);
        QCOMPARE(tag->tagType(), AudioTagType::VorbisComment);
    }

    // A comment length beyond the end is cut; a further comment then has no length to read.
    void cutComment()
    {
        QByteArray bytes = block("v", {"TITLE=abc"});
        // Offset 9 is the first comment's length: 4 for the vendor length, 1 for "v" and 4 for the
        // count. Only the 9 bytes of TITLE=abc follow, not 1000.
        bytes.replace(9, 4, uint32(1000));
        QCOMPARE(describe(readBlock(bytes).get()), (QStringList{"Title=abc", "Encoder=v"}));

        BufferedLogger logger;
        QByteArray twoAnnounced = bytes;
        // The count is at offset 5. The first comment now uses up the rest of the block, so
        // nothing is left for the second one's length and the read must throw.
        twoAnnounced.replace(5, 4, uint32(2));
        QVERIFY(TestSupport::thrownBy([&] { readBlock(twoAnnounced); }));
    }

    // A failed read leaves the TagInfo with the caller.
    void failedReadKeepsTagInfo()
    {
        BufferedLogger logger;
        // Announces a vendor of 50 bytes and supplies five, so the read fails early.
        MemoryStream stream(uint32(50) + "short", QIODevice::ReadOnly);
        QObject owner;
        // A QPointer turns null when its object is deleted, so the check after the failed read
        // notices if the reader has deleted the info. The owner is declared first and disposes of
        // it at the end.
        QPointer<TagInfo> info = new TagInfo(&owner);
        QVERIFY(TestSupport::thrownBy([&] { VorbisCommentTagIo::instance()->readTag_E(&stream, info, nullptr, nullptr); }));
        QVERIFY(info);
        QCOMPARE(info->parent(), &owner);
    }

    // Every cut of a block and every length or count that claims more than there is ends in an
    // Exception, without allocating what the field claims.
    void malformedBlocks()
    {
        BufferedLogger logger;
        const QByteArray whole = block("vendor", {"TITLE=x", "ARTIST=y"});
        // The vendor length, "vendor" and the count take 4 + 6 + 4 = 14 bytes. Sizes 0 to 13
        // therefore end before that part is whole.
        for (int size = 0; size < 14; ++size) {
            const QByteArray bytes = whole.left(size);
            QVERIFY2(TestSupport::thrownBy([&] { readBlock(bytes); }), qPrintable(QString::number(size)));
        }
        QByteArray hugeVendor = whole;
        hugeVendor.replace(0, 4, uint32(0xFFFFFFF0u));
        QUAVERO_COMPARE_THROWN(readBlock(hugeVendor), 0xd9914329_msg);
        QByteArray hugeCount = whole;
        // Still positive as a signed 32-bit number, so it is taken as a real count and rejected,
        // with a different message from that of the vendor length. One with the top bit set is the
        // case of negativeCount().
        hugeCount.replace(10, 4, uint32(0x7FFFFFF0u));
        QUAVERO_COMPARE_THROWN(readBlock(hugeCount), 0x705355f9_msg);
    }

    // A count of 2^31 or more is a negative count: no comment.
    void negativeCount()
    {
        QByteArray bytes = block("v", {"TITLE=x"});
        // As a signed number this is -2147483647.
        bytes.replace(5, 4, uint32(0x80000001u));
        QCOMPARE(describe(readBlock(bytes).get()), QStringList{"Encoder=v"});
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        std::unique_ptr<TagInfo> info(VorbisCommentTagIo::instance()->locateTag_E(&stream, false, nullptr));
        QVERIFY(info);
        // The measured block ends after the count: the bytes of TITLE=x are still in the stream
        // but do not belong to it.
        QCOMPARE(info->size(), 4 + 1 + 4);
    }

    void locate()
    {
        const QByteArray blockBytes = block("vendor", {"TITLE=x", "ARTIST=y"});
        // Three bytes in front make an offset counted from the block differ from one counted from
        // the stream. The framing byte and the text behind it must not be measured.
        const QByteArray bytes = "pre" + blockBytes + QByteArray(1, '\x01') + "after";
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        stream.seek_E(3);
        QObject parent;
        TagInfo *info = VorbisCommentTagIo::instance()->locateTag_E(&stream, true, &parent);
        QVERIFY(info);
        QCOMPARE(info->parent(), &parent);
        // Locating must leave the stream where it found it.
        QCOMPARE(stream.device()->pos(), qint64(3));
        QCOMPARE(info->tagType(), AudioTagType::VorbisComment);
        QCOMPARE(info->offset(), qint64(3));
        QCOMPARE(info->size(), blockBytes.size());
        // The body starts at the comment count, behind the vendor string. The block has 4 + 6 + 4
        // + 11 + 12 = 37 bytes, so its body has 27.
        QCOMPARE(info->bodyOffset(), qint64(3 + 4 + 6));
        QCOMPARE(info->bodySize(), blockBytes.size() - 10);
        QCOMPARE(info->data(), blockBytes);
        QCOMPARE(info->isPrepended(), true);
        QCOMPARE(info->version(), -1);
    }

    void locateFails()
    {
        BufferedLogger logger;
        // A vendor length beyond the end: nothing is found, and a writable stream is not grown.
        QByteArray bytes = block("vendor", {"TITLE=x"});
        bytes.replace(0, 4, uint32(0x40000000u));
        MemoryStream stream(bytes, QIODevice::ReadWrite);
        stream.seek_E(0);
        // Where reading throws, locating answers with null and puts the stream back.
        QCOMPARE(VorbisCommentTagIo::instance()->locateTag_E(&stream, false, nullptr), nullptr);
        QCOMPARE(stream.device()->pos(), qint64(0));
        QCOMPARE(stream.data_E(), bytes);

        // 20 bytes reach two bytes into the text of TITLE=x. That comment is cut to fit, and then
        // the second one has no length to read.
        MemoryStream cut(block("vendor", {"TITLE=x", "B=y"}).left(20), QIODevice::ReadOnly);
        QCOMPARE(VorbisCommentTagIo::instance()->locateTag_E(&cut, true, nullptr), nullptr);
        QCOMPARE(cut.device()->pos(), qint64(0));
    }

    // A comment length beyond the end is cut to what is there, as in reading.
    void locateCutComment()
    {
        QByteArray bytes = block("v", {"TITLE=abc"});
        bytes.replace(9, 4, uint32(1000));
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        std::unique_ptr<TagInfo> info(VorbisCommentTagIo::instance()->locateTag_E(&stream, true, nullptr));
        QVERIFY(info);
        // 22 bytes, although the patched length claims a comment of 1000.
        QCOMPARE(info->size(), bytes.size());
    }

    void measure()
    {
        const QByteArray blockBytes = block("vendor", {"TITLE=x", "ARTIST=y"});
        // Left at its defaults, which include the framing bit, as the extra byte expected below
        // shows.
        VorbisCommentTagIo::Options withFraming;
        VorbisCommentTagIo::Options withoutFraming;
        withoutFraming.framingBit = false;
        MemoryStream stream(blockBytes + QByteArray(1, '\x01') + "tail", QIODevice::ReadOnly);
        QCOMPARE(VorbisCommentTagIo::instance()->vorbisCommentSize_E(&stream, &withFraming), blockBytes.size() + 1);
        // Unlike locating, measuring leaves the stream behind what it measured, so the next call
        // needs a seek back to the start.
        QCOMPARE(stream.device()->pos(), qint64(blockBytes.size() + 1));
        stream.seek_E(0);
        QCOMPARE(VorbisCommentTagIo::instance()->vorbisCommentSize_E(&stream, &withoutFraming), blockBytes.size());
        // A framing byte that is not there is not counted.
        MemoryStream bare(blockBytes, QIODevice::ReadOnly);
        QCOMPARE(VorbisCommentTagIo::instance()->vorbisCommentSize_E(&bare, &withFraming), blockBytes.size());

        BufferedLogger logger;
        QByteArray cut = blockBytes;
        // Takes the last byte of ARTIST=y. Reading and locating would cut the comment to fit;
        // measuring must throw.
        cut.chop(1);
        MemoryStream broken(cut, QIODevice::ReadOnly);
        QVERIFY(TestSupport::thrownBy([&] { VorbisCommentTagIo::instance()->vorbisCommentSize_E(&broken, &withFraming); }));
    }

    void vendorString()
    {
        // The ö takes two bytes, so the stored length is 11 for ten characters. A reader that
        // counts characters would lose the last one.
        MemoryStream stream(block(QStringLiteral("Vendör 1.0").toUtf8(), {}), QIODevice::ReadOnly);
        QCOMPARE(VorbisCommentTagIo::instance()->readVendorString_E(&stream), QStringLiteral("Vendör 1.0"));
    }

    void interfaceConstants()
    {
        QCOMPARE(VorbisCommentTagIo::instance()->tagType(), AudioTagType::VorbisComment);
        // This is the answer of the format itself; the TagInfo in locate() says true for the block
        // it was made for.
        QCOMPARE(VorbisCommentTagIo::instance()->isPrepended(), false);
        QCOMPARE(VorbisCommentTagIo::instance()->supportedTags().size(), 79);
        QCOMPARE(VorbisCommentTagIo::coverArtTypeSetting, QStringLiteral("coverArtType"));
    }

    // ---- blocks made by independent tools ----

    void vorbiscommentBlock()
    {
        const QByteArray bytes = commentBlock(Fixtures::path(QStringLiteral("ogg/vorbiscomment.oga")));
        QVERIFY(!bytes.isEmpty());
        const auto tag = readBlock(bytes);
        // The vendor string depends on the installed library, so the expected line is taken from
        // the tag itself, and only its beginning is checked below.
        QCOMPARE(describe(tag.get()),
                 (QStringList{QStringLiteral("Title=Grüße – テスト"), "Artist=Fixture Artist", "Artist=Second Artist",
                              tag->tagString(TagItemType::Encoder, 0).prepend("Encoder=")}));
        QVERIFY(tag->tagString(TagItemType::Encoder, 0).startsWith(QStringLiteral("Xiph.Org")));
    }

    // vorbiscomment writes the fields a user typed, in every spelling.
    void vorbiscommentVariants()
    {
        QTemporaryDir dir;
        // vorbiscomment changes the file in place, so it works on a copy and the shared fixture
        // stays as it is.
        const QString file = Fixtures::copy(QStringLiteral("ogg/plain.ogg"), dir.path());
        QVERIFY2(!file.isEmpty(), qPrintable(Fixtures::lastError()));
        // -w replaces the comments already in the file, so nothing but these fields and the vendor
        // string is expected.
        const QStringList arguments{"-w",
                                    "-t", "Album Artist=AA",
                                    "-t", "tracknumber=3/12",
                                    "-t", "RATING=80",
                                    "-t", "COMPILATION=1",
                                    "-t", "REPLAYGAIN_TRACK_GAIN=-6.50 dB",
                                    "-t", "PERFORMER=Jane Doe (violin)",
                                    "-t", "MY_FIELD=x",
                                    file};
        const Oracle::Result result = Oracle::run(QStringLiteral("vorbiscomment"), arguments);
        QVERIFY2(result.ok(), result.err.constData());
        const auto tag = readBlock(commentBlock(file));
        QStringList items = describe(tag.get());
        // The encoder's text varies with the tool. It is removed by pattern because it is not last
        // here: the performer and the gain follow it.
        items.removeAt(items.indexOf(QRegularExpression(QStringLiteral("Encoder=.*"))));
        QCOMPARE(items, (QStringList{"AlbumArtist=AA", "TrackNumber=3", "TrackCount=12", "free=RATING|80",
                                     "PartOfCompilation=1", "free=MY_FIELD|x", "people=1:Jane Doe:violin",
                                     "gain=-6.5|0|0|0"}));
    }

    // metaflac --import-tags-from, on a FLAC file.
    void metaflacImportedTags()
    {
        QTemporaryDir dir;
        const QString file = Fixtures::copy(QStringLiteral("flac/plain.flac"), dir.path());
        QVERIFY2(!file.isEmpty(), qPrintable(Fixtures::lastError()));
        QFile tags(dir.filePath(QStringLiteral("tags.txt")));
        QVERIFY(tags.open(QIODevice::WriteOnly));
        // One NAME=VALUE per line. "ger" is the other ISO 639-2 code for German and comes back as
        // deu.
        tags.write("album_artist=AA\nALBUM-ARTIST=AB\nTRACKNUMBER=3\nTRACKTOTAL=12\nDISCTOTAL=two\nRATING:WMP=3\n"
                   "COVERARTMIME=image/png\nLANGUAGE=ger\n");
        tags.close();
        const Oracle::Result result = Oracle::run(QStringLiteral("metaflac"),
                                                  {QStringLiteral("--import-tags-from=") + tags.fileName(), file});
        QVERIFY2(result.ok(), result.err.constData());
        const auto tag = readBlock(commentBlock(file));
        QStringList items = describe(tag.get());
        QVERIFY(items.last().startsWith(QStringLiteral("Encoder=reference libFLAC")));
        // No performer or gain was imported, so here the encoder is the last item.
        items.removeLast();
        QCOMPARE(items, (QStringList{"AlbumArtist=AA", "AlbumArtist=AB", "TrackNumber=3", "TrackCount=12",
                                     "DiscCount=0", "Rating=0.500000", "free=COVERARTMIME|image/png", "Language=deu"}));
    }

    void metaflacTaggedFile()
    {
        const auto tag = readBlock(commentBlock(Fixtures::path(QStringLiteral("flac/tagged.flac"))));
        QCOMPARE(tag->tagStrings(TagItemType::Artist), (QStringList{"Fixture Artist", "Second Artist"}));
        QCOMPARE(tag->tagString(TagItemType::Title, 0), QStringLiteral("Fixture Title"));
        QCOMPARE(tag->tagString(TagItemType::TrackNumber, 0), QStringLiteral("7"));
        QCOMPARE(tag->tagString(TagItemType::TrackCount, 0), QStringLiteral("12"));
        // dataFormat gives the date as stored, a bare year.
        QCOMPARE(tag->tagString(TagItemType::ReleaseDate, 0, TagItem::dataFormat), QStringLiteral("2001"));
        QCOMPARE(static_cast<const StringTagItem *>(tag->tagItem(TagItemType::Comment, 0))->text(),
                 QStringLiteral("Fixture comment"));
    }

    // opusenc --picture stores the cover as a METADATA_BLOCK_PICTURE field.
    void opusencPicture()
    {
        const auto tag = readBlock(commentBlock(Fixtures::path(QStringLiteral("opus/tagged.opus"))));
        QCOMPARE(tag->tagItemCount(TagItemType::Artwork), 1);
        const auto *cover = static_cast<const ArtworkTagItem *>(tag->tagItem(TagItemType::Artwork, 0));
        QCOMPARE(cover->artworkType(), ArtworkTagType::FrontCover);
        QCOMPARE(cover->description(), QStringLiteral("Front"));
        // Byte for byte the file that opusenc was given: the reader must hand out the stored image
        // without encoding it again.
        QCOMPARE(cover->image().data(), fileBytes(Fixtures::path(QStringLiteral("source/cover.jpg"))));
        QCOMPARE(tag->tagString(TagItemType::Title, 0), QStringLiteral("Fixture Title"));
        QCOMPARE(tag->tagString(TagItemType::Genre, 0), QStringLiteral("Rock"));
    }

    void mutagenPicture()
    {
        const auto tag = readBlock(commentBlock(Fixtures::path(QStringLiteral("ogg/vorbis-cover.ogg"))));
        const auto *cover = static_cast<const ArtworkTagItem *>(tag->tagItem(TagItemType::Artwork, 0));
        QVERIFY(cover);
        // The other covers here are JPEG; this one shows that a PNG is recognised as such.
        QCOMPARE(cover->image().format(), QStringLiteral("PNG"));
        QCOMPARE(cover->image().data(), fileBytes(Fixtures::path(QStringLiteral("source/cover.png"))));
    }

    // speexenc writes the artist as AUTHOR, which the format reads as the lyricist.
    void speexBlock()
    {
        const auto tag = readBlock(commentBlock(Fixtures::path(QStringLiteral("speex/tagged.spx"))));
        QCOMPARE(tag->tagString(TagItemType::Title, 0), QStringLiteral("Fixture Title"));
        QCOMPARE(tag->tagString(TagItemType::Lyricist, 0), QStringLiteral("Fixture Artist"));
        QCOMPARE(tag->tagString(TagItemType::Album, 0), QStringLiteral("Fixture Album"));
    }

    // Blocks of Ogg Vorbis carry the framing byte; locating measures without it.
    void locateRealBlocks_data()
    {
        QTest::addColumn<QString>("fixture");
        // True where the block as taken from the file ends with the framing byte.
        QTest::addColumn<bool>("framing");
        QTest::newRow("vorbis") << "ogg/vorbis.ogg" << true;
        QTest::newRow("opus") << "opus/tagged.opus" << false;
        QTest::newRow("flac") << "flac/tagged.flac" << false;
        QTest::newRow("flac in ogg") << "flac/ogg-flac.oga" << false;
    }

    void locateRealBlocks()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, framing);
        const QByteArray bytes = commentBlock(Fixtures::path(fixture));
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        std::unique_ptr<TagInfo> info(VorbisCommentTagIo::instance()->locateTag_E(&stream, true, nullptr));
        QVERIFY(info);
        VorbisCommentTagIo::Options options;
        options.framingBit = framing;
        // Locating has put the stream back at the start, so measuring can follow without a seek.
        // The two sizes may differ by the framing byte alone.
        QCOMPARE(VorbisCommentTagIo::instance()->vorbisCommentSize_E(&stream, &options), info->size() + (framing ? 1 : 0));
        // The byte right behind the located block must be the framing byte. In FLAC files the
        // block has to fill the data exactly; Opus is left unchecked, as its comment packet may
        // carry padding.
        if (framing)
            QCOMPARE(bytes.at(info->size()), '\x01');
        else if (fixture.startsWith(QLatin1String("flac")))
            QCOMPARE(info->size(), bytes.size());
    }
};

} // namespace VorbisCommentReadingTests

QUAVERO_TEST_GUILESS_MAIN(VorbisCommentReadingTests::TestVorbisCommentReading)
#include "tst_vorbiscommentreading.moc"
