// The tags of hand-built AIFF files: which chunks are read as what, where the tags lie, and what a
// write or a removal leaves in the file, byte for byte, padding and moves of the sound data included.
#include "support/TestMain.h"

#include "support/AiffTestBytes.h"
#include "support/TestCatalogue.h"
#include "support/ThrownException.h"

#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/CommentTagItem.h"
#include "tagutil/StringTagItem.h"
#include "tagutil/TagInfo.h"
#include "tagutil/streamio/AiffChunk.h"
#include "tagutil/streamio/AiffStreamIo.h"
#include "tagutil/tagio/Id3v2TagIo.h"

#include <QDateTime>

#include <memory>

namespace AiffTagsTests {

using namespace TestSupport;

namespace {

// AIFF comment stamps count seconds from the start of 1904. The clock below stands one day and one
// second after that, so a comment written in a test is stamped 24 * 60 * 60 + 1 = 86401. The two
// have to change together.
const quint32 fixedStamp = 86401;

QDateTime fixedClock()
{
    return QDateTime(QDate(1904, 1, 2), QTime(0, 0, 1), Qt::LocalTime);
}

// Used in both directions: makeTag() looks up the type of a name, describe() the name of a type. A
// name used in an entry has to be listed here, except Comment, which makeTag() builds itself.
const QHash<QString, TagItemType> &itemNames()
{
    static const QHash<QString, TagItemType> names = {{QStringLiteral("Title"), TagItemType::Title},
                                                      {QStringLiteral("Artist"), TagItemType::Artist},
                                                      {QStringLiteral("Copyright"), TagItemType::Copyright},
                                                      {QStringLiteral("Comment"), TagItemType::Comment},
                                                      {QStringLiteral("Album"), TagItemType::Album}};
    return names;
}

// A tag of "Type=text" entries, in order.
std::unique_ptr<AudioTag> makeTag(const QStringList &entries)
{
    auto tag = std::make_unique<AudioTag>();
    for (const QString &entry : entries) {
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        // Takes all that follows the first "=", so a text may hold further equal signs.
        const QString text = entry.section(QLatin1Char('='), 1);
        // Comments are built directly, with no description and in English. The test read() expects
        // the same two properties of comments that come from a file.
        if (name == QLatin1String("Comment"))
            tag->appendTagItem(new CommentTagItem(text, QString(), QLocale::English));
        else {
            TagItem *item = TagItem::create(itemNames().value(name), nullptr);
            item->setValue(text);
            tag->appendTagItem(item);
        }
    }
    return tag;
}

// "type[Name=text ...]" per tag, the tag type as a number.
QString describe(const QList<AudioTag *> &tags)
{
    QStringList parts;
    for (const AudioTag *tag : tags) {
        QStringList items;
        // A type without a name in itemNames() shows up as its number, so an unexpected item makes
        // the comparison fail visibly. A tag without items would give "10[]", whereas an empty
        // string means that there was no tag at all.
        for (const TagItem *item : tag->tagItems())
            items.append(itemNames().key(item->type(), QString::number(int(item->type()))) + QLatin1Char('=')
                         + item->toString(QString()));
        parts.append(QStringLiteral("%1[%2]").arg(int(tag->tagType())).arg(items.join(QLatin1Char(' '))));
    }
    return parts.join(QLatin1Char(' '));
}

// An ID3v2 tag as the AIFF writer makes it: the given version, no padding.
QByteArray id3Tag(const QStringList &entries, int version = 3)
{
    // The rows of write_data() use these bytes as the expected content of ID3 chunks, so version 3
    // here has to agree with what the AIFF writer uses by default.
    AudioTaggingOptions options;
    options.id3v2.version = version;
    options.id3v2.preferredPaddingSize = 0;
    options.id3v2.maximumPaddingSize = 1;
    MemoryStream stream;
    Id3v2TagIo::instance()->writeTag_E(&stream, makeTag(entries).get(), &options);
    return stream.data_E();
}

// The order of these constants matters: they are initialised from top to bottom, and the sound
// chunk is built from the samples. The 16 bytes match the COMM data: 4 frames of 2 channels with 2
// bytes each.
const QByteArray samples = QByteArray("0123456789abcdef");
// The chunk takes 26 bytes: a header of 8 and 2 + 4 + 2 + 10 bytes of data. The sound chunk takes
// 32: a header of 8, two fields of 4 bytes and the samples. The offsets in tagPlaces_data() are
// built on these sizes.
const QByteArray common = aiffChunk("COMM", aiffCommonData(2, 4, 16, aiffFloat80(44100)));
const QByteArray sound = aiffChunk("SSND", aiffSoundData(samples));

QByteArray file(const QByteArray &chunks)
{
    return aiffForm(chunks);
}

// The rows give tag types as plain numbers: 10 is the AIFF text chunks' tag, 3 is ID3v2, and 5
// stands for a type that this reader and writer do not handle. An empty list selects both handled
// kinds.
QList<AudioTagType> tagTypes(const QList<int> &numbers)
{
    QList<AudioTagType> types;
    for (int number : numbers)
        types.append(AudioTagType(number));
    return types;
}

} // namespace

// Qt Test runs initTestCase() once before the others, and runs each test that has a function of
// the same name ending in _data once per row of it.
class TestAiffTags : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        loadCatalogue(QStringLiteral(":/translations/tagutil.xml"));
        // The clock is set on the class, not on a stream, so it holds for all tests that follow.
        // With the real time, the COMT bytes expected in write_data() would differ from run to
        // run.
        AiffChunk::setCommentClock(&fixedClock);
    }

    void read_data();
    void read();
    void tagPlaces_data();
    void tagPlaces();
    void readFailures_data();
    void readFailures();
    void write_data();
    void write();
    void failedWriteLeavesFile();
    void writeThatLeavesNoChunkIsRefused_data();
    void writeThatLeavesNoChunkIsRefused();
    void supportedTags();
};

void TestAiffTags::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QString>("tags");

    const QByteArray texts = aiffChunk("NAME", "Title") + aiffChunk("AUTH", "Artist") + aiffChunk("(c) ", "2001 Someone")
                             + aiffChunk("ANNO", "Note");
    // The title is put in first, yet the expected texts below list the album first: the items of
    // an ID3v2 tag do not come back in the order of the entries.
    const QByteArray id3 = aiffChunk("ID3 ", id3Tag({"Title=Id3 Title", "Album=Id3 Album"}));
    const QByteArray both = file(common + texts + id3 + sound);
    // NAME and the ID3 tag both hold a title. They stay apart in two tags, the AIFF one first, and
    // neither replaces the other.
    QTest::newRow("every type") << both << QList<int>{}
                                << "10[Title=Title Artist=Artist Copyright=2001 Someone Comment=Note] "
                                   "3[Album=Id3 Album Title=Id3 Title]";
    QTest::newRow("AIFF tag") << both << QList<int>{10}
                              << "10[Title=Title Artist=Artist Copyright=2001 Someone Comment=Note]";
    QTest::newRow("ID3v2 tag") << both << QList<int>{3} << "3[Album=Id3 Album Title=Id3 Title]";
    // These four bytes are no AIFF header. That no error comes shows that the stream is not
    // checked when none of the requested types can be delivered.
    QTest::newRow("neither, without a look at the file") << QByteArray("RIFF") << QList<int>{5} << "";
    // "Id3x" is accepted as well, so the fourth character need not be a space. Each chunk yields a
    // tag of its own, here one of version 3 and one of version 4.
    QTest::newRow("ID3 chunks in any case, in chunk order")
        << file(common + aiffChunk("id3 ", id3Tag({"Title=One"})) + sound + aiffChunk("Id3x", id3Tag({"Title=Two"}, 4)))
        << QList<int>{} << "3[Title=One] 3[Title=Two]";
    QTest::newRow("ID3 chunk without a tag") << file(common + aiffChunk("ID3 ", "no tag here") + sound) << QList<int>{}
                                             << "";
    // A readable ID3v2 tag without items is dropped, otherwise the result would be "3[]".
    QTest::newRow("ID3 chunk with an empty tag") << file(common + aiffChunk("ID3 ", id3Tag({})) + sound)
                                                 << QList<int>{} << "";

    QTest::newRow("text ids in any case")
        << file(common + aiffChunk("name", "lower") + aiffChunk("Name", "mixed") + aiffChunk("auth", "a") + sound)
        << QList<int>{} << "10[Title=lower Title=mixed Artist=a]";
    // The length is given because a plain literal would end at the zero byte: 6 + 1 + 5 = 12. The
    // reader ends the text there.
    QTest::newRow("zero byte inside a text") << file(aiffChunk("NAME", QByteArray("before\0after", 12)) + sound)
                                             << QList<int>{} << "10[Title=before]";
    QTest::newRow("empty text chunk") << file(aiffChunk("NAME", QByteArray()) + sound) << QList<int>{} << "";
    // The literal is split before the "e" because a hexadecimal escape takes in all hex digits
    // that follow, and "\x9fe" would be one oversized character. The carriage return in the chunk
    // is read as a line feed.
    QTest::newRow("text as UTF-8 and line breaks")
        << file(aiffChunk("ANNO", "Gr\xc3\xbc\xc3\x9f" "e\rzwei") + sound) << QList<int>{}
        << "10[Comment=Grüße\nzwei]";

    // The arguments of a comment are its time stamp, its marker and its text. A marker other than
    // 0 ties the comment to a place in the sound, and such a comment is not taken as a tag item.
    const QByteArray comments = aiffCommentsData(
        {aiffComment(1, 0, "first"), aiffComment(2, 5, "at a marker"), aiffComment(3, 0, "odd")});
    QTest::newRow("comments, one at a marker") << file(aiffChunk("COMT", comments) + sound) << QList<int>{}
                                               << "10[Comment=first Comment=odd]";
    // Unlike the ids of the text chunks, COMT is recognised in capitals only.
    QTest::newRow("comments chunk in lower case") << file(aiffChunk("comt", comments) + sound) << QList<int>{}
                                                  << "";
    // The count still says three, but the last four bytes of the third comment are gone. The
    // chunk's own size fits the shortened data, so the NAME chunk behind it is found as usual.
    QTest::newRow("comments cut short keep the earlier ones")
        << file(aiffChunk("COMT", comments.left(comments.size() - 4)) + aiffChunk("NAME", "t") + sound)
        << QList<int>{} << "10[Comment=first Title=t]";
    QTest::newRow("comments and text chunks")
        << file(aiffChunk("ANNO", "annotation") + aiffChunk("COMT", aiffCommentsData({aiffComment(1, 0, "c")})))
        << QList<int>{} << "10[Comment=annotation Comment=c]";
    // The inner FORM is passed over like an unknown chunk, so its NAME does not become the title
    // of the file.
    QTest::newRow("nested FORM not examined") << file(aiffForm(aiffChunk("NAME", "inner")) + sound) << QList<int>{}
                                              << "";
}

void TestAiffTags::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, types);
    QFETCH(QString, tags);
    MemoryStream stream(bytes, QIODevice::ReadOnly);
    QObject parent;
    const QList<AudioTag *> read = AiffStreamIo::instance()->readTags_E(&stream, tagTypes(types), nullptr, &parent);
    QCOMPARE(describe(read), tags);
    for (const AudioTag *tag : read) {
        QCOMPARE(tag->parent(), &parent);
        for (const TagItem *item : tag->tagItems()) {
            if (const auto *comment = dynamic_cast<const CommentTagItem *>(item)) {
                QCOMPARE(comment->language(), QLocale::English);
                QVERIFY(comment->description().isEmpty());
            }
        }
    }
    // Helper objects made while reading, such as tag information, must be deleted or belong to a
    // tag. One left directly under the parent would make the numbers differ.
    QCOMPARE(parent.children().size(), read.size()); // nothing else outlives the call
}

void TestAiffTags::tagPlaces_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("type");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<int>("size");
    // For ID3v2 rows the size and this column are placeholders, as tagPlaces() compares them for
    // type 10 only.
    QTest::addColumn<QByteArray>("data"); // of the AIFF tag
    QTest::addColumn<QVariant>("prepended");

    const QByteArray name = aiffChunk("NAME", "0123456789");
    const QByteArray auth = aiffChunk("AUTH", "abcdefgh");
    // The FORM header takes 12 bytes, so NAME starts at 12. The size counts whole chunks, (8 + 10)
    // + (8 + 8) = 34, while the data joins their contents without the headers.
    QTest::newRow("NAME and AUTH before SSND") << file(name + auth + common + sound) << 10 << qint64(12) << 34
                                               << QByteArray("0123456789abcdefgh") << QVariant(true);
    // 12 bytes of FORM header, 26 of COMM and 32 of SSND put NAME at 70.
    QTest::newRow("after SSND") << file(common + sound + name + auth) << 10 << qint64(70) << 34
                                << QByteArray("0123456789abcdefgh") << QVariant(false);
    // The size is the sum of the two chunks, still 34, although 32 bytes of sound lie between
    // them. Offset and size therefore do not describe one continuous range here, and the first
    // chunk alone decides whether the tag counts as prepended.
    QTest::newRow("around SSND") << file(name + sound + auth) << 10 << qint64(12) << 34
                                 << QByteArray("0123456789abcdefgh") << QVariant(true);
    // Without sound data there is no before or after, so the value stays unset instead of being
    // false.
    QTest::newRow("no SSND") << file(common + name) << 10 << qint64(38) << 18 << QByteArray("0123456789")
                             << QVariant();
    // A COMT chunk without comments adds no item but still counts towards the place: (8 + 2) + (8
    // + 10) = 28, starting at 12. The data literal is split so that the digits are not read as
    // part of the octal escape.
    QTest::newRow("comments with count 0 count") << file(aiffChunk("COMT", aiffUInt16(0)) + name + sound) << 10
                                                 << qint64(12) << 28 << QByteArray("\0\0" "0123456789", 12)
                                                 << QVariant(true);

    const QByteArray id3 = aiffChunk("ID3 ", id3Tag({"Title=T"}));
    // The offset is that of the tag inside the chunk, hence 8 bytes behind the chunk's start.
    QTest::newRow("ID3 before SSND") << file(common + id3 + sound) << 3 << qint64(38 + 8) << 0 << QByteArray()
                                     << QVariant(true);
    QTest::newRow("ID3 after SSND") << file(common + sound + id3) << 3 << qint64(70 + 8) << 0 << QByteArray()
                                    << QVariant(false);
}

void TestAiffTags::tagPlaces()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, type);
    QFETCH(qint64, offset);
    QFETCH(int, size);
    QFETCH(QByteArray, data);
    QFETCH(QVariant, prepended);
    MemoryStream stream(bytes, QIODevice::ReadOnly);
    QObject parent;
    const QList<AudioTag *> tags = AiffStreamIo::instance()->readTags_E(&stream, {}, nullptr, &parent);
    // Each row holds tags of one kind only, so an empty type list must give exactly one tag.
    QCOMPARE(tags.size(), 1);
    const TagInfo *info = tags.first()->info();
    QVERIFY(info);
    QCOMPARE(int(info->tagType()), type);
    QCOMPARE(info->offset(), offset);
    QCOMPARE(info->value(TagInfo::PrependedKey), prepended);
    if (type == 10) {
        QCOMPARE(info->size(), size);
        QCOMPARE(info->data(), data);
        return;
    }
    // The ID3v2 tag's own offsets, moved from the chunk data into the file.
    QCOMPARE(info->bodyOffset(), offset + 10);
    // Looks at the bytes themselves: an offset still counted from the chunk's data would not point
    // at the tag's marker.
    QCOMPARE(bytes.mid(int(offset), 3), QByteArray("ID3"));
}

void TestAiffTags::readFailures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("error");
    QTest::newRow("FORM without chunks") << aiffForm(QByteArray()) << quint32(0xd09c0137_msg);
    // A chunk header takes 8 bytes, so these 7 count as no chunk and give the same error as an
    // empty FORM.
    QTest::newRow("only bytes that hold no chunk") << aiffForm("1234567") << quint32(0xd09c0137_msg);
    QTest::newRow("another tag in front") << QByteArray("ID3\4\0\0\0\0\0\0", 10) + file(common + sound)
                                          << quint32(0x5ea24ad5_msg);
    QTest::newRow("not AIFF") << QByteArray("RIFF\0\0\0\4WAVE", 12) << quint32(0x5ea24ad5_msg);
}

void TestAiffTags::readFailures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, error);
    MemoryStream stream(bytes, QIODevice::ReadOnly);
    // Even standing at the FORM chunk, the header is checked at the start of the file.
    if (bytes.startsWith("ID3"))
        stream.seek_E(10);
    QObject parent;
    QUAVERO_COMPARE_THROWN(AiffStreamIo::instance()->readTags_E(&stream, {}, nullptr, &parent), error);
    // A read that fails must not leave half-made tags with the caller's parent.
    QVERIFY(parent.children().isEmpty());
}

void TestAiffTags::write_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("tag"); // "-": no tag (removal)
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<int>("maximumPadding");
    QTest::addColumn<QByteArray>("after");

    const QByteArray name10 = aiffChunk("NAME", "Old title!");
    const QByteArray newName = aiffChunk("NAME", "New");
    // The old chunk took 8 + 10 bytes, and JUNK with 10 zero bytes takes the same, so the sound
    // data keeps its place and need not be moved. The new text goes behind it.
    QTest::newRow("NAME before SSND becomes JUNK") << file(common + name10 + sound) << QStringList{"Title=New"}
                                                   << QList<int>{10} << 8192
                                                   << file(common + aiffChunk("JUNK", QByteArray(10, '\0')) + sound
                                                           + newName);
    // The limit includes the chunk header: 8 + 8184 = 8192 freed bytes are just allowed. With 8186
    // in the next row it is 8194, so no padding is left and the sound data moves forward.
    QTest::newRow("freed bytes at the maximum")
        << file(common + aiffChunk("NAME", QByteArray(8184, 'o')) + sound) << QStringList{"Title=New"} << QList<int>{10}
        << 8192 << file(common + aiffChunk("JUNK", QByteArray(8184, '\0')) + sound + newName);
    QTest::newRow("freed bytes beyond the maximum move the sound data")
        << file(common + aiffChunk("NAME", QByteArray(8186, 'o')) + sound) << QStringList{"Title=New"} << QList<int>{10}
        << 8192 << file(common + sound + newName);
    // Both chunks have 3 bytes of data and a pad byte, 8 + 3 + 1 = 12 each. The 24 freed bytes
    // become one JUNK chunk with 24 - 8 = 16 zero bytes.
    QTest::newRow("several freed chunks, odd sizes padded")
        << file(common + aiffChunk("NAME", "odd") + aiffChunk("PAD ", QByteArray(3, '\0')) + sound)
        << QStringList{"Title=New"} << QList<int>{10} << 8192
        << file(common + aiffChunk("JUNK", QByteArray(16, '\0')) + sound + newName);
    QTest::newRow("no padding allowed") << file(common + name10 + sound) << QStringList{"Title=New"} << QList<int>{10}
                                        << 0 << file(common + sound + newName);
    // A padding chunk counts as free space only if its data is all zero. The single 1 here may be
    // somebody's data, so the chunk is kept.
    QTest::newRow("JUNK with data stays") << file(common + aiffChunk("JUNK", QByteArray("\0\1", 2)) + sound)
                                          << QStringList{"Title=New"} << QList<int>{10} << 8192
                                          << file(common + aiffChunk("JUNK", QByteArray("\0\1", 2)) + sound + newName);
    // The empty VOID frees just 8 bytes, enough for a JUNK header with no data. The PAD behind the
    // sound is dropped without a replacement, since nothing after it has to keep its place.
    QTest::newRow("empty VOID before SSND and zero PAD after it go")
        << file(common + aiffChunk("VOID", QByteArray()) + sound + aiffChunk("PAD ", QByteArray(6, '\0')))
        << QStringList{"Title=New"} << QList<int>{10} << 8192
        << file(common + aiffChunk("JUNK", QByteArray()) + sound + newName);
    // The first title decides even though it is blank: no NAME chunk is written, and "Second" does
    // not step in for it.
    QTest::newRow("first items only, blank title skipped")
        << file(common + sound) << QStringList{"Title= ", "Title=Second", "Artist=A1", "Artist=A2"} << QList<int>{10}
        << 8192 << file(common + sound + aiffChunk("AUTH", "A1"));
    // The chunks follow a fixed order, whatever the order of the items. COMT takes both comments,
    // ANNO only the first.
    QTest::newRow("every text chunk, comments also in ANNO")
        << file(common + sound) << QStringList{"Comment=c1", "Copyright=(C) 2001", "Title=T", "Artist=A", "Comment=c2"}
        << QList<int>{10} << 8192
        << file(common + sound
                + aiffChunk("COMT", aiffCommentsData({aiffComment(fixedStamp, 0, "c1"), aiffComment(fixedStamp, 0, "c2")}))
                + aiffChunk("NAME", "T") + aiffChunk("AUTH", "A") + aiffChunk("(c) ", "(C) 2001")
                + aiffChunk("ANNO", "c1"));
    // The reader takes "name" as a title, but the writer replaces only the exact id, so this file
    // ends up with both chunks.
    QTest::newRow("text chunks in other letter case stay")
        << file(common + aiffChunk("name", "lower") + sound) << QStringList{"Title=New"} << QList<int>{10} << 8192
        << file(common + aiffChunk("name", "lower") + sound + newName);

    const QByteArray markers = aiffCommentsData({aiffComment(7, 2, "marker"), aiffComment(8, 0, "plain")});
    const QByteArray markerOnly = aiffChunk("COMT", aiffCommentsData({aiffComment(7, 2, "marker")}));
    // Only comments with marker 0 belong to the tag. The one at marker 2 keeps its stamp and text,
    // and the count in the rebuilt chunk drops to 1.
    QTest::newRow("removal keeps the marker comment") << file(common + sound + aiffChunk("COMT", markers)) << QStringList{"-"}
                                                      << QList<int>{} << 8192 << file(common + sound + markerOnly);
    // With no comment left the whole chunk goes. It held 2 + 8 + 5 + 1 = 16 bytes behind its
    // header, which is the size of the JUNK data.
    QTest::newRow("removal of only plain comments")
        << file(common + aiffChunk("COMT", aiffCommentsData({aiffComment(8, 0, "plain")})) + sound) << QStringList{"-"}
        << QList<int>{10} << 8192 << file(common + aiffChunk("JUNK", QByteArray(16, '\0')) + sound);
    // The cut falls into the second comment. The complete marker comment before it survives, and
    // the count is written anew to match what the chunk now holds.
    QTest::newRow("comments whose count exceeds the data")
        << file(common + sound + aiffChunk("COMT", markers.left(markers.size() - 3))) << QStringList{"Comment=new"}
        << QList<int>{10} << 8192
        << file(common + sound
                + aiffChunk("COMT", aiffCommentsData({aiffComment(7, 2, "marker"), aiffComment(fixedStamp, 0, "new")}))
                + aiffChunk("ANNO", "new"));

    const QByteArray oldId3 = aiffChunk("ID3 ", id3Tag({"Title=Old"}));
    // Taking the size from the finished chunk minus its header includes a pad byte, if there is
    // one, so the JUNK chunk fills exactly the old space.
    QTest::newRow("ID3v2 only: text chunks stay")
        << file(common + name10 + oldId3 + sound) << QStringList{"Title=New"} << QList<int>{3} << 8192
        << file(common + name10 + aiffChunk("JUNK", QByteArray(oldId3.size() - 8, '\0')) + sound
                + aiffChunk("ID3 ", id3Tag({"Title=New"})));
    QTest::newRow("ID3v2 in lower case goes too")
        << file(common + sound + aiffChunk("id3 ", id3Tag({"Title=Old"}))) << QStringList{"Title=New"} << QList<int>{3}
        << 8192 << file(common + sound + aiffChunk("ID3 ", id3Tag({"Title=New"})));
    // A chunk named ID3 is replaced only if a tag is found in it. Foreign data stays, and the new
    // tag gets a chunk of its own.
    QTest::newRow("ID3 chunk without a tag stays")
        << file(common + aiffChunk("ID3 ", "not a tag") + sound) << QStringList{"Title=New"} << QList<int>{3} << 8192
        << file(common + aiffChunk("ID3 ", "not a tag") + sound + aiffChunk("ID3 ", id3Tag({"Title=New"})));
    QTest::newRow("both kinds") << file(common + sound) << QStringList{"Title=New"} << QList<int>{} << 8192
                                << file(common + sound + newName + aiffChunk("ID3 ", id3Tag({"Title=New"})));
    // With no handled type requested, writing returns without checking the header, just as reading
    // does, so even this content causes no error.
    QTest::newRow("neither kind: untouched") << QByteArray("not even AIFF") << QStringList{"Title=New"}
                                             << QList<int>{5} << 8192 << QByteArray("not even AIFF");

    // Eight bytes are enough for a chunk header, so what follows the FORM is kept behind the grown
    // form. The 7 bytes of the next row cannot be a chunk and are cut off.
    QTest::newRow("8 bytes after FORM stay") << file(common + sound) + aiffChunk("APPL", QByteArray())
                                             << QStringList{"Title=New"} << QList<int>{10} << 8192
                                             << file(common + sound + newName) + aiffChunk("APPL", QByteArray());
    QTest::newRow("7 bytes after FORM go") << file(common + sound) + "1234567" << QStringList{"Title=New"}
                                           << QList<int>{10} << 8192 << file(common + sound + newName);
    // These 5 bytes lie inside the FORM's size but are too short for a chunk. New chunks go in
    // front of them, since a chunk placed behind them could not be found by stepping from chunk to
    // chunk.
    QTest::newRow("bytes left at the end of FORM stay there")
        << aiffChunk("FORM", "AIFF" + common + sound + "12345") << QStringList{"Title=New"} << QList<int>{10} << 8192
        << aiffChunk("FORM", "AIFF" + common + sound + newName + "12345");
    QTest::newRow("AIFC keeps its form type")
        << aiffForm(common + sound, "AIFC") << QStringList{"Title=New"} << QList<int>{10} << 8192
        << aiffForm(common + sound + newName, "AIFC");
}

void TestAiffTags::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, tag);
    QFETCH(QList<int>, types);
    QFETCH(int, maximumPadding);
    QFETCH(QByteArray, after);

    AudioTaggingOptions options;
    options.aiff.maximumPaddingSize = maximumPadding;
    const std::unique_ptr<AudioTag> written = makeTag(tag == QStringList{"-"} ? QStringList() : tag);
    // A null tag selects the removal below. The empty tag made for that case is not passed on.
    const AudioTag *given = tag == QStringList{"-"} ? nullptr : written.get();

    MemoryStream stream(before, QIODevice::ReadWrite);
    if (given)
        AiffStreamIo::instance()->writeTags_E(&stream, given, tagTypes(types), &options);
    else
        AiffStreamIo::instance()->deleteTags_E(&stream, tagTypes(types), &options);
    // Compared as hexadecimal text so that a failure shows readable bytes.
    QCOMPARE(stream.data_E().toHex(' '), after.toHex(' '));

    // The same write again finds its own padding and leaves the bytes as they are.
    stream.seek_E(0);
    // This also shows that a chunk written behind the sound data is replaced by the second call,
    // not joined by another of the same kind.
    if (given)
        AiffStreamIo::instance()->writeTags_E(&stream, given, tagTypes(types), &options);
    else
        AiffStreamIo::instance()->deleteTags_E(&stream, tagTypes(types), &options);
    QCOMPARE(stream.data_E().toHex(' '), after.toHex(' '));
}

void TestAiffTags::failedWriteLeavesFile()
{
    const QByteArray bytes = file(common + aiffChunk("NAME", "Old title!") + sound);
    AudioTaggingOptions options;
    // No ID3v2 tag can be written in this version, so the call fails. The type list is empty, so
    // the AIFF chunks are due as well, and the old NAME would have to become JUNK. Unchanged bytes
    // prove that nothing is written before the ID3v2 tag has been made.
    options.aiff.id3Version = 9;
    MemoryStream stream(bytes, QIODevice::ReadWrite);
    QVERIFY(thrownBy([&] { AiffStreamIo::instance()->writeTags_E(&stream, makeTag({"Title=New"}).get(), {}, &options); }));
    QCOMPARE(stream.data_E(), bytes);
}

void TestAiffTags::writeThatLeavesNoChunkIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("a text chunk only") << file(aiffChunk("NAME", "Title"));
    // What a save of a damaged file once left: a FORM of two bytes that the reader refuses.
    QTest::newRow("a text chunk and bytes that hold no chunk") << file(aiffChunk("NAME", "Title") + QByteArray(2, '\0'));
}

// Removing the last chunks would leave a FORM that no reader takes for one: the write is refused
// and the file stays as it was.
void TestAiffTags::writeThatLeavesNoChunkIsRefused()
{
    QFETCH(QByteArray, bytes);
    MemoryStream stream(bytes, QIODevice::ReadWrite);
    // The removal runs without options, so a null pointer has to be accepted here. Both kinds of
    // tag are selected by the empty list.
    QUAVERO_COMPARE_THROWN(AiffStreamIo::instance()->deleteTags_E(&stream, {}, nullptr), 0x83c53f5d_msg);
    QCOMPARE(stream.data_E(), bytes);
}

void TestAiffTags::supportedTags()
{
    // The lists are compared element by element, so their order has to agree too.
    QCOMPARE(AiffStreamIo::instance()->supportedTags(), Id3v2TagIo::instance()->supportedTags());
}

} // namespace AiffTagsTests

// The class with Q_OBJECT is defined in this source file, so the moc output named after the file
// has to be included below, behind the class.
QUAVERO_TEST_GUILESS_MAIN(AiffTagsTests::TestAiffTags)
#include "tst_aifftags.moc"
