// Writing and removing the tag of ASF (WMA) files: the write options, the padding rule, the
// rebuilt header of small byte-built files (what goes, what stays, where the new objects and the
// padding go), failures that leave the file untouched, and real files saved and checked with
// TagLib, mutagen, ffprobe and exiftool, with the audio unchanged and a second save byte-identical.
#include "support/TestMain.h"

#include "support/AudioFileLoading.h"
#include "support/FaultyStream.h"
#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/TagItemValues.h"
#include "support/TestCatalogue.h"
#include "support/TestFiles.h"
#include "support/ThrownException.h"

#include "coreutil/FileStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/XmlUtil.h"
#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/CommentTagItem.h"
#include "tagutil/DiscTocTagItem.h"
#include "tagutil/SynchronizedLyricsTagItem.h"
#include "tagutil/UnknownAsfDataTagItem.h"
#include "tagutil/UnknownAsfStringTagItem.h"
#include "tagutil/UserDefinedLinkTagItem.h"
#include "tagutil/UserDefinedTextTagItem.h"
#include "tagutil/streamio/AsfAttributeEncoding.h"
#include "tagutil/streamio/AsfStreamIo.h"
#include "tagutil/streamio/AsfTagWriter.h"
#include "tagutil/streamio/AsfUuids.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace AsfWritingTests {

using TestSupport::Fixtures;
using TestSupport::Oracle;
using TestSupport::loadAudioFile_E;

namespace {

// Runs the ASF writer on two kinds of input. Byte-built files go through a FaultyStream, and the
// new header is taken apart by a small parser of the test's own, so an error shared by the reader
// and the writer can't hide. Real fixtures are copied into a temporary directory, saved, and
// compared with what other programs and our own reader find in them. initTestCase loads the
// message catalogue and the default settings before the rest runs, and the options test changes
// the shared user settings, so it resets them at both ends.
QByteArray le(quint64 value, int width)
{
    QByteArray bytes;
    for (int i = 0; i < width; ++i)
        bytes.append(char((value >> (8 * i)) & 0xff));
    return bytes;
}

// Reads from the highest byte down, the reverse of le: the bytes 00 01 give 256. The caller makes
// sure that offset + width lies within the bytes.
quint64 readLe(const QByteArray &bytes, int offset, int width)
{
    quint64 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(offset + i));
    return value;
}

// ASF stores the first three fields of a GUID in little-endian order and the last eight bytes as
// they are, while RFC 4122 has all of them big-endian. ABD3D211-A9BA-11CF therefore begins with 11
// D2 D3 AB BA A9 CF 11.
QByteArray guid(const QUuid &uuid)
{
    const QByteArray rfc = uuid.toRfc4122();
    QByteArray bytes;
    for (int i : {3, 2, 1, 0, 5, 4, 7, 6})
        bytes.append(rfc.at(i));
    return bytes + rfc.mid(8);
}

// The size field counts its own 24-byte head too, so an empty payload gives 24.
QByteArray object(const QUuid &uuid, const QByteArray &payload)
{
    return guid(uuid) + le(quint64(payload.size()) + 24, 8) + payload;
}

// A Header Object with the children, and garbage bytes after them that no object holds.
QByteArray header(const QList<QByteArray> &children, const QByteArray &trailing = QByteArray())
{
    // The trailing bytes count in the object's size but not in the number of children. In front of
    // the first child lie 30 bytes: the 24-byte head, the four-byte count and two reserved bytes.
    return object(AsfUuids::uuidHeader, le(quint64(children.size()), 4) + "\x01\x02" + children.join() + trailing);
}

QByteArray extension(const QList<QByteArray> &children)
{
    // 22 fixed bytes come before the children: a GUID, a two-byte field and the length of the
    // children in four bytes. An empty extension is thus 46 bytes long, and parseLevel relies on
    // the same positions 18 and 22.
    const QByteArray inner = children.join();
    return object(AsfUuids::uuidExtendedHeader,
                  guid(QUuid(QStringLiteral("ABD3D211-A9BA-11cf-8EE6-00C00C205365"))) + le(6, 2)
                      + le(quint64(inner.size()), 4) + inner);
}

QByteArray fileProperties()
{
    // The filler is not zero, so that a rewritten or cleared field would show when rebuiltHeader
    // compares the object byte by byte.
    return object(AsfUuids::uuidFileProperties, QByteArray(80, '\x05'));
}

// The size includes the 24-byte head and must not be smaller than that.
QByteArray padding(int size)
{
    return object(AsfUuids::uuidPadding, QByteArray(size - 24, '\0'));
}

// The Data Object with some packet bytes, and an index object after it: both must stay as they are.
QByteArray tail()
{
    return object(AsfUuids::uuidData, QByteArray(26, '\x07') + QByteArray(300, '\x5a'))
           + object(QUuid(QStringLiteral("33000890-E5B1-11CF-89F4-00A0C90349CB")), QByteArray(40, '\x33'));
}

// One object as parseLevel finds it. A default Node, with the null GUID, stands for a level that
// could not be read.
struct Node
{
    QUuid uuid;
    // The whole object with its 24-byte head, as stored in the file. The payload is 24 bytes
    // shorter.
    qint64 size = 0;
    QByteArray payload;
    // Filled for the Header Object and the Header Extension Object; other objects keep their bytes
    // in the payload alone.
    QList<Node> children;
};

QUuid uuidAt(const QByteArray &bytes, int offset)
{
    // The same byte order list as in guid, because swapping the bytes twice restores them.
    QByteArray rfc;
    for (int i : {3, 2, 1, 0, 5, 4, 7, 6})
        rfc.append(bytes.at(offset + i));
    return QUuid::fromRfc4122(rfc + bytes.mid(offset + 8, 8));
}

// The test's own reading of the header: the objects of a level and, for the two containers, their
// children. Sizes must add up exactly, or the level reads as one object of the null GUID.
QList<Node> parseLevel(const QByteArray &bytes)
{
    QList<Node> nodes;
    int offset = 0;
    // Fewer than 24 bytes can't hold another object, so the loop ends and the final check finds
    // the rest left over. An empty level is valid and gives an empty list.
    while (offset + 24 <= bytes.size()) {
        Node node;
        node.uuid = uuidAt(bytes, offset);
        node.size = qint64(readLe(bytes, offset + 16, 8));
        // A size below 24 would stall the loop or move it backwards, and a size past the end would
        // cut the payload short. Both make the whole level unreadable.
        if (node.size < 24 || offset + node.size > bytes.size())
            return {Node()};
        node.payload = bytes.mid(offset + 24, int(node.size) - 24);
        if (node.uuid == AsfUuids::uuidHeader) {
            // Skips the four-byte count and the two reserved bytes. The count is then compared
            // with the objects really found, so a writer that adds or removes a child without
            // correcting the count fails here.
            node.children = parseLevel(node.payload.mid(6));
            if (int(readLe(node.payload, 0, 4)) != node.children.size())
                return {Node()};
        } else if (node.uuid == AsfUuids::uuidExtendedHeader) {
            // The length field of the extension must match the bytes behind it exactly, as it has
            // to be rewritten whenever an object inside comes or goes.
            if (int(readLe(node.payload, 18, 4)) != node.payload.size() - 22)
                return {Node()};
            node.children = parseLevel(node.payload.mid(22));
        }
        nodes << node;
        offset += int(node.size);
    }
    return offset == bytes.size() ? nodes : QList<Node>{Node()};
}

QString nameOf(const QUuid &uuid)
{
    // Objects not listed here, such as the stream properties and the test's made-up one, appear as
    // "?" in a layout.
    static const QList<QPair<QUuid, QString>> names = {
        {AsfUuids::uuidHeader, QStringLiteral("H")},
        {AsfUuids::uuidFileProperties, QStringLiteral("FP")},
        {AsfUuids::uuidExtendedHeader, QStringLiteral("X")},
        {AsfUuids::uuidContentDescription, QStringLiteral("CD")},
        {AsfUuids::uuidExtendedContentDescription, QStringLiteral("ECD")},
        {AsfUuids::uuidMetadata, QStringLiteral("M")},
        {AsfUuids::uuidMetadataLibrary, QStringLiteral("ML")},
        {AsfUuids::uuidBranding, QStringLiteral("B")},
        {AsfUuids::uuidPadding, QStringLiteral("P")},
        {AsfUuids::uuidData, QStringLiteral("D")},
    };
    for (const auto &entry : names)
        if (entry.first == uuid)
            return entry.second;
    return QStringLiteral("?");
}

// The header's layout as "FP X(ML) CD ECD P2048": padding objects with their size.
QString layout(const QList<Node> &nodes)
{
    QStringList parts;
    for (const Node &node : nodes) {
        QString part = nameOf(node.uuid);
        if (node.uuid == AsfUuids::uuidPadding)
            part += QString::number(node.size);
        // An extension gets its parentheses even when it is empty, so "X()" shows that it was kept
        // although everything inside it went.
        if (!node.children.isEmpty() || node.uuid == AsfUuids::uuidExtendedHeader)
            part += QLatin1Char('(') + layout(node.children) + QLatin1Char(')');
        parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

QString headerLayout(const QByteArray &file)
{
    // The size at byte 16 is that of the Header Object, so the Data Object and the index behind it
    // are cut off before parsing. If that piece is not exactly one Header Object, the text can't
    // equal an expected layout.
    const qint64 size = qint64(readLe(file, 16, 8));
    const QList<Node> nodes = parseLevel(file.left(int(size)));
    return nodes.size() == 1 && nodes.first().uuid == AsfUuids::uuidHeader ? layout(nodes.first().children)
                                                                          : QStringLiteral("<unreadable>");
}

std::unique_ptr<AudioTag> tagOf(const QStringList &texts)
{
    auto tag = std::make_unique<AudioTag>();
    // Each text is split at its first "=", so a value may contain more of them. Empty texts are
    // skipped, and a kind other than the four named ones becomes an Album.
    for (const QString &text : texts) {
        if (text.isEmpty())
            continue;
        const QString kind = text.section(QLatin1Char('='), 0, 0);
        const QString value = text.section(QLatin1Char('='), 1);
        const TagItemType type = kind == QLatin1String("Title")     ? TagItemType::Title
                                 : kind == QLatin1String("Genre")   ? TagItemType::Genre
                                 : kind == QLatin1String("Artist")  ? TagItemType::Artist
                                 : kind == QLatin1String("Comment") ? TagItemType::Comment
                                                                    : TagItemType::Album;
        tag->appendTagItem(TestSupport::tagItem(type, value));
    }
    return tag;
}

AudioTaggingOptions paddingOptions(int maximum, int preferred)
{
    AudioTaggingOptions options;
    options.asf.maximumPaddingSize = maximum;
    options.asf.preferredPaddingSize = preferred;
    return options;
}

void resetUserSettings()
{
    // The document and the cache are replaced together under the lock. With the old cache a lookup
    // could still return a value that an earlier row had stored.
    QMutexLocker locker(&Settings::_mutex);
    Settings::settings() = XmlUtil::createDocumentFromByteArray_E(QByteArrayLiteral("<settings/>"));
    Settings::_cache.clear();
}

// Writes the tag into the file with the ASF writer alone.
void writeFile_E(const QString &path, const AudioTag *tag, const AudioTaggingOptions &options = AudioTaggingOptions())
{
    FileStream stream(path);
    stream.open_E(QIODevice::ReadWrite);
    AsfTagWriter::writeTags_E(&stream, tag, {}, &options);
    stream.device()->close();
}

// The tag our reader finds in the file, without the clean-up of the tag model.
std::unique_ptr<QObject> readRaw(const QString &path, AudioTag **tag)
{
    // The tag is a child of the returned owner and dies with it, so the caller has to keep the
    // owner while it uses the tag. When the file has no tag, the pointer is set to null.
    auto owner = std::make_unique<QObject>();
    FileStream stream(path);
    stream.open_E(QIODevice::ReadOnly);
    const QList<AudioTag *> tags = AsfStreamIo::instance()->readTags_E(&stream, {}, nullptr, owner.get());
    *tag = tags.value(0);
    return owner;
}

QStringList texts(const QJsonValue &value)
{
    QStringList result;
    // An entry is either a plain string or an object with the string under "value", and both forms
    // end up as plain texts. A missing field is no array and gives an empty list.
    for (const QJsonValue &entry : value.toArray())
        result << (entry.isObject() ? entry.toObject()[QStringLiteral("value")].toString() : entry.toString());
    return result;
}

// An item of the type holding a typical value, with the texts our reader gives back for it after a
// save (none when the type is not stored that way).
TagItem *sampleItem(TagItemType type, QStringList *expected)
{
    // The first switch serves the types that need more than one value and therefore have
    // constructors of their own. The remaining types go on to the list of candidate texts. The new
    // item is handed to the caller, who puts it into a tag.
    switch (type) {
    case TagItemType::Artwork: {
        const QByteArray jpeg = TestSupport::readFile(Fixtures::path(QStringLiteral("source/cover.jpg")));
        auto *item = new ArtworkTagItem(CodedImage(jpeg), ArtworkTagType::BackCover, QStringLiteral("back"));
        *expected = QStringList{item->toString(QString())};
        return item;
    }
    case TagItemType::DiscToc: {
        TagItem *item = DiscTocTagItem::fromTocString_E(QStringLiteral("2+96+5000+9000"), nullptr);
        *expected = QStringList{item->toString(QString())};
        return item;
    }
    case TagItemType::SynchronizedLyrics: {
        // The lines are given out of order, the one at 2000 before the one at 1000, while the
        // expected text is built from the sorted list: saving puts them into time order.
        auto *item = new SynchronizedLyricsTagItem(QLocale::AnyLanguage, QStringLiteral("d"), SynchronizedLyricsType::Lyrics,
                                                   {{QStringLiteral("b"), 2000}, {QStringLiteral("a"), 1000}});
        auto *sorted = new SynchronizedLyricsTagItem(QLocale::AnyLanguage, QStringLiteral("d"), SynchronizedLyricsType::Lyrics,
                                                     {{QStringLiteral("a"), 1000}, {QStringLiteral("b"), 2000}});
        *expected = QStringList{sorted->toString(QString())};
        delete sorted;
        return item;
    }
    case TagItemType::UnknownAsfData:
        *expected = QStringList{QStringLiteral("X")};
        // After the name and the bytes come value type 1, language index 0 and stream number 2.
        // The length is passed explicitly so that the array has exactly three bytes.
        return new UnknownAsfDataTagItem(QStringLiteral("X/Data"), QByteArray("\x01\x02\x03", 3), 1, 0, 2);
    case TagItemType::UnknownAsfString:
        *expected = QStringList{QStringLiteral("text")};
        return new UnknownAsfStringTagItem(QStringLiteral("X/Text"), QStringLiteral("text"), 1, 3);
    case TagItemType::UserDefinedLink:
        *expected = QStringList{QStringLiteral("http://example.org/")};
        return new UserDefinedLinkTagItem(QStringLiteral("http://example.org/"), QStringLiteral("site"));
    case TagItemType::UserDefinedText:
        *expected = QStringList{QStringLiteral("text")};
        return new UserDefinedTextTagItem(QStringLiteral("text"), QStringLiteral("what"));
    default:
        break;
    }
    // Tried from the top until the item accepts one. The plain word comes first for types that
    // take free text; dates, numbers, codes and links follow for the types that check their value.
    static const QList<QVariant> candidates = {
        QStringLiteral("Value"), QStringLiteral("2003-05-17"), QStringLiteral("7"), QStringLiteral("0.5"),
        QStringLiteral("de"), QStringLiteral("DE"), QStringLiteral("Latn"), QStringLiteral("true"),
        QStringLiteral("b8a6c1e4-3f21-4d6e-9c0a-2f5b7d9e1a3c"), QStringLiteral("USRC17607839"),
        QStringLiteral("http://example.org/x"), QStringLiteral("Am"), QStringLiteral("012345678905"),
        QStringLiteral("B000002UAL")};
    TagItem *item = TagItem::create(type, nullptr);
    const bool numeric = TagItem::dataType(type) != TagItemDataType::String;
    for (const QVariant &candidate : candidates) {
        // Types that are not text skip "Value" and start with the date. Later candidates are not
        // tried once one has been accepted.
        if ((!numeric || candidate != QStringLiteral("Value")) && item->setValue(candidate))
            break;
    }
    *expected = QStringList{item->toString(QString())};
    // Corrects the expectation where the stored form holds less or other text than the item
    // itself. For the release date just the year 2003 comes back from 2003-05-17.
    switch (type) {
    case TagItemType::ReleaseDate:
        *expected = QStringList{QStringLiteral("2003")};
        break;
    case TagItemType::OriginalReleaseDate: // also as a year, a cut-off copy that the tag model drops
        *expected = QStringList{QStringLiteral("2003-05-17")};
        break;
    case TagItemType::EncodingDate: // a point in time
        *expected = QStringList{QStringLiteral("2003-05-17 00:00:00:000")};
        break;
    case TagItemType::TrackCount: // travels inside the number text, which there is none of
    case TagItemType::DiscCount:
    case TagItemType::VolumeAdjustment:
        expected->clear();
        break;
    default:
        break;
    }
    return item;
}

} // namespace

// The tests up to otherTagTypesAreNotRead need nothing but memory and the settings. Those after
// them work on copies of fixture files, and several call the external programs, so they fail with
// the message from Fixtures or Oracle when a file or a program is missing.
class TestAsfWriting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void options_data();
    void options();
    void paddingRule_data();
    void paddingRule();
    void rebuiltHeader_data();
    void rebuiltHeader();
    void newObjectsAndWhatStays();
    void failuresLeaveTheFileAlone_data();
    void failuresLeaveTheFileAlone();
    void otherTagTypesAreNotRead();

    void peersSeeWhatWasWritten();
    void everyTypeReadsBack_data();
    void everyTypeReadsBack();
    void unknownAttributesKeepTheirNumbers();
    void deleteLeavesOnlyPadding();
    void anotherWritersFileRoundTrip();
    void everyFixtureSavesUnchanged_data();
    void everyFixtureSavesUnchanged();
};

void TestAsfWriting::initTestCase()
{
    TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml"));
    Settings::loadDefaults_E(QStringLiteral(":/settings/defaults.xml"));
}

void TestAsfWriting::options_data()
{
    QTest::addColumn<QStringList>("stored"); // key=text pairs in the user's settings
    QTest::addColumn<int>("preferred");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("separately");
    QTest::newRow("defaults") << QStringList() << 2048 << 8192 << false;
    QTest::newRow("yes is true") << QStringList{"writeCountSeparately=yes"} << 2048 << 8192 << true;
    QTest::newRow("ON is true") << QStringList{"writeCountSeparately=ON"} << 2048 << 8192 << true;
    // A text that is no number reads as 0 instead of falling back to the default 2048, while the
    // valid 12 beside it is taken as it is.
    QTest::newRow("no number reads 0") << QStringList{"preferredPaddingSize=lots", "maximumPaddingSize=12"} << 0 << 12
                                       << false;
}

void TestAsfWriting::options()
{
    QFETCH(QStringList, stored);
    QFETCH(int, preferred);
    QFETCH(int, maximum);
    QFETCH(bool, separately);
    // Each row starts from empty user settings, so it does not depend on the row before, even if
    // that one failed halfway.
    resetUserSettings();
    const QString group = QStringLiteral("tagging/") + AudioTaggingOptions::asfSetting;
    for (const QString &pair : stored)
        Settings::setValue(group + QLatin1Char('/') + pair.section(QLatin1Char('='), 0, 0),
                           pair.section(QLatin1Char('='), 1));
    const AsfStreamIo::Options record = AsfStreamIo::Options::readFromSettings(group);
    QCOMPARE(record.preferredPaddingSize, preferred);
    QCOMPARE(record.maximumPaddingSize, maximum);
    QCOMPARE(record.writeTrackAndDiscCountSeparately, separately);
    QCOMPARE(AudioTaggingOptions::readFromSettings(QStringLiteral("tagging")).asf, record);

    // Written back under the same keys and read again: the same record.
    AsfStreamIo::Options changed = record;
    // Two values are changed before writing, so that reading back under the new group can't
    // succeed by returning the defaults or the values of the first group.
    changed.preferredPaddingSize += 1;
    changed.writeTrackAndDiscCountSeparately = !separately;
    AsfStreamIo::Options::writeToSettings(changed, QStringLiteral("library/tagging/asf"));
    // Whatever spelling was read ("yes", "ON"), the stored text is "true" or "false".
    QCOMPARE(Settings::stringValue(QStringLiteral("library/tagging/asf/") + AsfStreamIo::writeTrackAndDiscCountSeparatelySetting),
             separately ? QStringLiteral("false") : QStringLiteral("true"));
    QCOMPARE(AsfStreamIo::Options::readFromSettings(QStringLiteral("library/tagging/asf")), changed);
    resetUserSettings();
}

// The rule these rows fix: the leftover is the old size less the new size. A leftover of 0 needs
// no padding, one from 24 up to the maximum is kept as it is, and anything else gives the
// preferred size, with a negative preference read as 0.
void TestAsfWriting::paddingRule_data()
{
    QTest::addColumn<qint64>("oldSize");
    QTest::addColumn<qint64>("newSize");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("preferred");
    QTest::addColumn<qint64>("padding");
    QTest::newRow("same size") << 1000LL << 1000LL << 8192 << 2048 << 0LL;
    QTest::newRow("leftover of one object header") << 1024LL << 1000LL << 8192 << 2048 << 24LL;
    // 3148 - 1000 = 2148 lies between 24 and 8192, so the file keeps its length and nothing behind
    // the header has to move.
    QTest::newRow("shrunk by 100 over 2048 of padding") << 3148LL << 1000LL << 8192 << 2048 << 2148LL;
    QTest::newRow("leftover at the maximum") << 9192LL << 1000LL << 8192 << 2048 << 8192LL;
    // One byte more than in the row before: 8193 is over the maximum, so the padding shrinks to
    // the preferred size.
    QTest::newRow("leftover over the maximum") << 9193LL << 1000LL << 8192 << 2048 << 2048LL;
    // Between 1 and 23 bytes can't be filled, since a padding object needs 24 bytes for its head
    // alone. The header has to change its length instead.
    QTest::newRow("leftover of 1") << 1001LL << 1000LL << 8192 << 2048 << 2048LL;
    QTest::newRow("leftover of 23") << 1023LL << 1000LL << 8192 << 2048 << 2048LL;
    QTest::newRow("grown") << 900LL << 1000LL << 8192 << 2048 << 2048LL;
    QTest::newRow("grown, preferred 0") << 900LL << 1000LL << 8192 << 0 << 0LL;
    // The rule itself returns 10. The writer turns that into the smallest possible object, as the
    // row "grown, preferred 10" of rebuiltHeader shows with P24.
    QTest::newRow("grown, preferred 10") << 900LL << 1000LL << 8192 << 10 << 10LL;
    QTest::newRow("maximum 0 keeps no leftover") << 1100LL << 1000LL << 0 << 2048 << 2048LL;
    QTest::newRow("negative preferred is none") << 900LL << 1000LL << 8192 << -5 << 0LL;
}

void TestAsfWriting::paddingRule()
{
    QFETCH(qint64, oldSize);
    QFETCH(qint64, newSize);
    QFETCH(int, maximum);
    QFETCH(int, preferred);
    QFETCH(qint64, padding);
    QCOMPARE(AsfTagWriter::paddingSize(oldSize, newSize, maximum, preferred), padding);
}

void TestAsfWriting::rebuiltHeader_data()
{
    QTest::addColumn<QList<QByteArray>>("children"); // of the old Header Object
    QTest::addColumn<int>("trailing");               // stray bytes at the end of the old header
    QTest::addColumn<QStringList>("tag");            // empty: the tag is removed
    QTest::addColumn<int>("preferred");
    QTest::addColumn<QString>("layout");             // of the new header
    QTest::addColumn<qint64>("growth");              // of the file

    const QByteArray fp = fileProperties();
    const QByteArray x = extension({});
    const QByteArray branding = object(AsfUuids::uuidBranding, QByteArray(76, '\0')); // 100 bytes
    const QByteArray bigBranding = object(AsfUuids::uuidBranding, QByteArray(9000 - 24, '\0'));
    // A content description of title "T": five lengths and the text with its terminator.
    const qint64 titleObject = 24 + 10 + 4;
    QTest::newRow("deleted, nothing to free") << QList<QByteArray>{fp, x} << 0 << QStringList() << 2048
                                              << "FP X()" << 0LL;
    // The branding object frees 100 bytes and the old padding 2048, which makes one padding object
    // of 2148 and leaves the file size alone.
    QTest::newRow("deleted, 100 bytes freed over 2048 of padding")
        << QList<QByteArray>{fp, x, branding, padding(2048)} << 0 << QStringList() << 2048 << "FP X() P2148" << 0LL;
    // The 10 stray bytes are too few for a padding object. The header gets 2048 new bytes and
    // loses the 10, so the file grows by 2038.
    QTest::newRow("deleted, leftover of 10 bytes") << QList<QByteArray>{fp, x} << 10 << QStringList() << 2048
                                                   << "FP X() P2048" << 2038LL;
    // 9000 freed bytes are over the maximum of 8192, so the file shrinks by 9000 - 2048 = 6952
    // bytes.
    QTest::newRow("deleted, leftover over the maximum") << QList<QByteArray>{fp, x, bigBranding} << 0 << QStringList()
                                                        << 2048 << "FP X() P2048" << 2048LL - 9000;
    QTest::newRow("grown") << QList<QByteArray>{fp, x} << 0 << QStringList{"Title=T"} << 2048 << "FP X() CD P2048"
                           << titleObject + 2048;
    QTest::newRow("grown, preferred 0") << QList<QByteArray>{fp, x} << 0 << QStringList{"Title=T"} << 0 << "FP X() CD"
                                        << titleObject;
    // A preference of 10 still costs 24 bytes, so the file grows by 38 + 24 = 62.
    QTest::newRow("grown, preferred 10") << QList<QByteArray>{fp, x} << 0 << QStringList{"Title=T"} << 10
                                         << "FP X() CD P24" << titleObject + 24;
    // The padding is taken out of the extension and its 500 bytes pay for the 38 of the title. The
    // remaining 462 go to the end of the header, and the file keeps its size.
    QTest::newRow("padding inside the extension moves out")
        << QList<QByteArray>{fp, extension({padding(500)})} << 0 << QStringList{"Title=T"} << 2048
        << QStringLiteral("FP X() CD P%1").arg(500 - titleObject) << 0LL;
    // The freed objects have 34, 26, 26, 26, 100 and 100 bytes, 312 together, and all of it
    // becomes one padding object.
    QTest::newRow("old tag objects go")
        << QList<QByteArray>{fp, object(AsfUuids::uuidContentDescription, QByteArray(10, '\0')),
                             extension({object(AsfUuids::uuidMetadata, le(0, 2)),
                                        object(AsfUuids::uuidMetadataLibrary, le(0, 2))}),
                             object(AsfUuids::uuidExtendedContentDescription, le(0, 2)), branding, padding(100)}
        << 0 << QStringList() << 2048 << "FP X() P312" << 0LL;
}

void TestAsfWriting::rebuiltHeader()
{
    QFETCH(QList<QByteArray>, children);
    QFETCH(int, trailing);
    QFETCH(QStringList, tag);
    QFETCH(int, preferred);
    QFETCH(QString, layout);
    QFETCH(qint64, growth);

    const QByteArray old = header(children, QByteArray(trailing, '\x01')) + tail();
    FaultyStream stream(old);
    // The maximum is 8192 in all rows; the expected layouts depend on it.
    const AudioTaggingOptions options = paddingOptions(8192, preferred);
    const std::unique_ptr<AudioTag> written = tagOf(tag);
    // An empty text list passes a null tag, which stands for removal. A tag object without items
    // would be a different call.
    AsfTagWriter::writeTags_E(&stream, tag.isEmpty() ? nullptr : written.get(), {}, &options);
    const QByteArray result = stream.content();
    QCOMPARE(headerLayout(result), layout);
    QCOMPARE(qint64(result.size()) - old.size(), growth);
    // Data and index must follow unchanged at the end, whether the header grew, shrank or kept its
    // size.
    QVERIFY(result.endsWith(tail()));
    // The first child starts at byte 30, directly behind the fixed fields of the Header Object.
    QCOMPARE(result.mid(30, children.first().size()), children.first()); // File Properties untouched

    // The same again: the leftover is reused and nothing changes.
    stream.seek_E(0);
    AsfTagWriter::writeTags_E(&stream, tag.isEmpty() ? nullptr : written.get(), {}, &options);
    // Holds for a padding of 24 as well: the old padding counts as leftover, 24 is the smallest
    // size that is kept, and the same layout results.
    QCOMPARE(stream.content(), result);
}

void TestAsfWriting::newObjectsAndWhatStays()
{
    const QByteArray unknown = object(QUuid(QStringLiteral("12345678-1234-1234-1234-123456789abc")), "kept");
    const QByteArray streamProperties = object(AsfUuids::uuidStreamProperties, QByteArray(50, '\x09'));
    const QByteArray extendedStream = object(AsfUuids::uuidExtendedStreamProperties, QByteArray(64, '\x0a'));
    const QByteArray old = header({fileProperties(), unknown, extension({extendedStream}), streamProperties}) + tail();
    FaultyStream stream(old);
    AudioTag tag;
    tag.appendTagItem(TestSupport::tagItem(TagItemType::Title, QStringLiteral("T")));
    tag.appendTagItem(TestSupport::tagItem(TagItemType::Album, QStringLiteral("Album")));
    // Together the three items need all kinds of new objects: the title goes into the Content
    // Description Object, the album into the extended one, and the bytes with stream number 2 into
    // the Metadata Library Object inside the extension.
    tag.appendTagItem(new UnknownAsfDataTagItem(QStringLiteral("X/Data"), "\x01", 1, 0, 2));
    // ASF is in the list next to another type, which is enough for the tag to be written. A null
    // options pointer leads to the default padding of 2048.
    AsfTagWriter::writeTags_E(&stream, &tag, {AudioTagType::Id3v2, AudioTagType::Asf}, nullptr);
    const QByteArray result = stream.content();
    // Unknown and kept objects in their places, the new ones at the end of their containers.
    QCOMPARE(headerLayout(result), QStringLiteral("FP ? X(? ML) ? CD ECD P2048"));
    QVERIFY(result.contains(unknown));
    QVERIFY(result.contains(streamProperties));
    QVERIFY(result.contains(extendedStream));
    QVERIFY(result.endsWith(tail()));
}

void TestAsfWriting::failuresLeaveTheFileAlone_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("genres");
    QTest::addColumn<int>("failReadAt");
    QTest::addColumn<quint32>("id");
    const QByteArray good = header({fileProperties(), extension({}), padding(100)}) + tail();
    // The Metadata Library Object belongs inside the extension, and the writer refuses a header
    // without one rather than adding it.
    QTest::newRow("no Header Extension Object") << QByteArray(header({fileProperties()}) + tail()) << 1 << 0
                                                << quint32(0xd62d688e_msg);
    QTest::newRow("Data Object first") << tail() << 1 << 0 << quint32(0xca7a92a9_msg);
    // The records of an object are counted in two bytes, so 65,535 is the most it can hold. The
    // texts g0 to g65535 all differ, so none can be dropped as a duplicate.
    QTest::newRow("65,536 distinct genres") << good << 65536 << 0 << quint32(0xab55e71f_msg);
    // An id of 0 tells the test to accept any message, because here the error comes from the
    // stream and not from a check of the writer.
    QTest::newRow("a read fails") << good << 1 << 3 << quint32(0); // any message
}

void TestAsfWriting::failuresLeaveTheFileAlone()
{
    QFETCH(QByteArray, file);
    QFETCH(int, genres);
    QFETCH(int, failReadAt);
    QFETCH(quint32, id);
    AudioTag tag;
    // Several rows need just one genre, so that there is something to write; the large count is
    // for the row about the limit.
    for (int i = 0; i < genres; ++i)
        tag.appendTagItem(TestSupport::tagItem(TagItemType::Genre, QStringLiteral("g%1").arg(i)));
    FaultyStream stream(file);
    stream.buffer()->failReadAt = failReadAt;
    const std::optional<Exception> thrown =
        TestSupport::thrownBy([&] { AsfTagWriter::writeTags_E(&stream, &tag, {}, nullptr); });
    QVERIFY(thrown.has_value());
    if (id != 0)
        QCOMPARE(QString::number(thrown->id(), 16), QString::number(id, 16));
    // Zero write calls is stronger than equal content: the new header must be complete, with all
    // checks passed, before the first byte goes out.
    QCOMPARE(stream.buffer()->writeCalls, 0);
    QCOMPARE(stream.content(), file);
}

void TestAsfWriting::otherTagTypesAreNotRead()
{
    const QByteArray file = header({fileProperties(), extension({})}) + tail();
    FaultyStream stream(file);
    // Set to the very first read, so a writer that merely looked at the file would already run
    // into the failure.
    stream.buffer()->failReadAt = 1;
    AudioTag tag;
    tag.appendTagItem(TestSupport::tagItem(TagItemType::Title, QStringLiteral("T")));
    AsfTagWriter::writeTags_E(&stream, &tag, {AudioTagType::Id3v2}, nullptr);
    // The combined tag alone does not mean ASF here, just as in reading, so deleting with it must
    // not touch the file.
    AsfStreamIo::instance()->deleteTags_E(&stream, {AudioTagType::All}, nullptr);
    QCOMPARE(stream.buffer()->readCalls, 0);
    QCOMPARE(stream.content(), file);
}

void TestAsfWriting::peersSeeWhatWasWritten()
{
    QTemporaryDir dir;
    const QString path = Fixtures::copy(QStringLiteral("asf/wma2.wma"), dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    // Taken before the save, as the copy is changed in place and the same path is measured again
    // afterwards.
    const QString md5 = Oracle::audioMd5(path);
    QVERIFY2(!md5.isEmpty(), qPrintable(Oracle::lastError()));

    std::unique_ptr<AudioFile> file = loadAudioFile_E(path, true);
    AudioTag *tag = file->tag(AudioTagType::All);
    QVERIFY(tag);
    // Covers a Latin letter with a diacritic, a Chinese character, and a symbol outside the BMP
    // that takes two UTF-16 units.
    const QString title = QStringLiteral("Neue Ära \u6771\U0001F3B5");
    QVERIFY(tag->setTagValues(TagItemType::Title, {title}, false));
    // The first value is the joined text for display and the other two are the single names. The
    // writer stores them apart: "A & B" as Author, "A" and "B" as WM/ARTISTS, which the checks
    // below look up separately.
    QVERIFY(tag->setTagValues(TagItemType::Artist, {QStringLiteral("A & B"), QStringLiteral("A"), QStringLiteral("B")},
                              false));
    tag->setTagItems(TagItemType::Comment, {new CommentTagItem(QStringLiteral("line one\nline two"), QString(),
                                                                QLocale::English)});
    QVERIFY(tag->setTagValues(TagItemType::Copyright, {QStringLiteral("(c) 2003 Me")}, false));
    QVERIFY(tag->setTagValues(TagItemType::Genre, {QStringLiteral("Rock"), QStringLiteral("Pop")}, false));
    QVERIFY(tag->setTagValues(TagItemType::TrackNumber, {QStringLiteral("3")}, false));
    QVERIFY(tag->setTagValues(TagItemType::TrackCount, {QStringLiteral("12")}, false));
    const QByteArray jpeg = TestSupport::readFile(Fixtures::path(QStringLiteral("source/cover.jpg")));
    tag->setTagItems(TagItemType::Artwork,
                     {new ArtworkTagItem(CodedImage(jpeg), ArtworkTagType::FrontCover, QStringLiteral("front"))});
    file->saveTag_E(AudioTagType::All);
    // Only the header may differ after the save, so the checksum of the audio has to stay the
    // same.
    QCOMPARE(Oracle::audioMd5(path), md5);
    const QJsonObject probe = Oracle::ffprobe(path);
    QVERIFY2(!probe.isEmpty(), qPrintable(Oracle::lastError()));
    const QJsonObject probeTags = probe[QStringLiteral("format")].toObject()[QStringLiteral("tags")].toObject();
    QCOMPARE(probeTags[QStringLiteral("title")].toString(), title);
    QCOMPARE(probeTags[QStringLiteral("artist")].toString(), QStringLiteral("A & B"));
    // A line feed is stored as carriage return and line feed. Our reader turns it back, so the raw
    // tag further down shows a plain line feed again.
    QCOMPARE(probeTags[QStringLiteral("comment")].toString(), QStringLiteral("line one\r\nline two"));

    // TagLib shows these four only from the Content Description Object.
    if (Oracle::hasTaglib()) {
        const QJsonObject taglib = Oracle::taglibAsf(path);
        QVERIFY2(!taglib.isEmpty(), qPrintable(Oracle::lastError()));
        QCOMPARE(taglib[QStringLiteral("title")].toString(), title);
        QCOMPARE(taglib[QStringLiteral("artist")].toString(), QStringLiteral("A & B"));
        QCOMPARE(taglib[QStringLiteral("comment")].toString(), QStringLiteral("line one\r\nline two"));
        QCOMPARE(taglib[QStringLiteral("copyright")].toString(), QStringLiteral("(c) 2003 Me"));
        const QJsonObject attributes = taglib[QStringLiteral("attributes")].toObject();
        QCOMPARE(texts(attributes[QStringLiteral("WM/ARTISTS")]), QStringList({"A", "B"}));
        QCOMPARE(texts(attributes[QStringLiteral("WM/Genre")]), QStringList({"Rock", "Pop"}));
        // TagLib gives the cover as an object of its own parts, so size, MIME type and picture
        // type are checked without counting header bytes.
        const QJsonObject picture = attributes[QStringLiteral("WM/Picture")].toArray().first().toObject()
                                        [QStringLiteral("picture")].toObject();
        QCOMPARE(picture[QStringLiteral("size")].toInt(), jpeg.size());
        QCOMPARE(picture[QStringLiteral("mime")].toString(), QStringLiteral("image/jpeg"));
        QCOMPARE(picture[QStringLiteral("pictureType")].toInt(), 3);
    } else {
        qWarning("TagLib's ASF reader was not built: %s", qPrintable(Oracle::lastError()));
    }

    // mutagen reads the names and values, the title once.
    const QJsonObject seen = Oracle::mutagen(path);
    QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
    const QJsonObject tags = seen[QStringLiteral("file")].toObject()[QStringLiteral("tags")].toObject();
    QCOMPARE(texts(tags[QStringLiteral("Title")]), QStringList{title});
    QCOMPARE(texts(tags[QStringLiteral("Author")]), QStringList{"A & B"});
    QCOMPARE(texts(tags[QStringLiteral("Description")]), QStringList{"line one\r\nline two"});
    QCOMPARE(texts(tags[QStringLiteral("WM/TrackNumber")]), QStringList{"3"});
    QCOMPARE(texts(tags[QStringLiteral("WM/TrackTotal")]), QStringList{"12"});
    QCOMPARE(texts(tags[QStringLiteral("WM/Genre")]), QStringList({"Rock", "Pop"}));
    // The cover's value: type, size, MIME type and description (30 bytes here), then the image.
    const QJsonArray covers = tags[QStringLiteral("WM/Picture")].toArray();
    QCOMPARE(covers.size(), 1);
    // 5 is one byte of type and four of size. "image/jpeg" has 10 characters and a terminator, 22
    // bytes in UTF-16, and "front" likewise takes 12. That makes 39 bytes in front of the image.
    QCOMPARE(covers.first().toObject()[QStringLiteral("size")].toInt(), jpeg.size() + 5 + 22 + 12);

    // exiftool too.
    const QJsonObject exif = Oracle::exiftool(path);
    QVERIFY2(!exif.isEmpty(), qPrintable(Oracle::lastError()));
    // exiftool shows characters outside the BMP as question marks.
    QVERIFY(exif[QStringLiteral("ASF:Title")].toString().startsWith(title.left(10)));
    QCOMPARE(exif[QStringLiteral("ASF:Author")].toString(), QStringLiteral("A & B"));

    // Our reader gives title, comment and copyright once each.
    AudioTag *raw = nullptr;
    const std::unique_ptr<QObject> owner = readRaw(path, &raw);
    QVERIFY(raw);
    // Reading without the clean-up matters here: a title stored in two objects would appear twice,
    // and the tag model could hide that.
    QCOMPARE(raw->tagStrings(TagItemType::Title), QStringList{title});
    QCOMPARE(raw->tagStrings(TagItemType::Comment), QStringList{"line one\nline two"});
    QCOMPARE(raw->tagStrings(TagItemType::Copyright), QStringList{"(c) 2003 Me"});
    QCOMPARE(raw->tagItemCount(TagItemType::Artwork), 1);

    // A second save of the same tag leaves the file as it is, and so does a load and save.
    const QByteArray once = TestSupport::readFile(path);
    file->saveTag_E(AudioTagType::All);
    QCOMPARE(TestSupport::readFile(path), once);
    std::unique_ptr<AudioFile> again = loadAudioFile_E(path, true);
    // The names from Author and WM/ARTISTS come together again in the order in which they were
    // set.
    QCOMPARE(again->tag(AudioTagType::All)->tagStrings(TagItemType::Artist), QStringList({"A & B", "A", "B"}));
    QCOMPARE(again->tag(AudioTagType::All)->tagStrings(TagItemType::Title), QStringList{title});
    again->saveTag_E(AudioTagType::All);
    QCOMPARE(TestSupport::readFile(path), once);
}

void TestAsfWriting::everyTypeReadsBack_data()
{
    QTest::addColumn<int>("type");
    // One row for each type the encoding claims to support, so a new type is tested without a
    // change here, as long as sampleItem finds a value that it accepts.
    for (TagItemType type : AsfAttributeEncoding::supportedTags())
        QTest::newRow(qPrintable(QStringLiteral("type %1").arg(int(type)))) << int(type);
    // Stored by a rule of their own: false is stored as nothing.
    QTest::newRow("explicit false") << -int(TagItemType::ExplicitContent);
}

void TestAsfWriting::everyTypeReadsBack()
{
    QFETCH(int, type);
    QTemporaryDir dir;
    const QString path = Fixtures::copy(QStringLiteral("asf/wma2.wma"), dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    AudioTag tag;
    QStringList expected;
    if (type < 0) {
        // The expected list stays empty: after loading, a false value must look as if it had never
        // been set.
        tag.appendTagItem(TestSupport::tagItem(TagItemType::ExplicitContent, false));
    } else {
        tag.appendTagItem(sampleItem(static_cast<TagItemType>(type), &expected));
    }
    writeFile_E(path, &tag);
    const TagItemType itemType = static_cast<TagItemType>(qAbs(type));
    // Loads through the tag model, not with readRaw, because some expectations depend on its
    // clean-up, such as the dropped year of the original release date.
    std::unique_ptr<AudioFile> file = loadAudioFile_E(path, true);
    AudioTag *read = file->tag(AudioTagType::All);
    // A type that is not stored can leave the file without a tag, and the pointer may be null.
    // That counts as no texts.
    const QStringList got = read ? read->tagStrings(itemType) : QStringList();
    // For unknown data the name and the bytes are what must survive, so they are compared directly
    // instead of through a text.
    if (itemType == TagItemType::UnknownAsfData) {
        QCOMPARE(read->tagItemCount(itemType), 1);
        const auto *unknown = static_cast<const UnknownAsfDataTagItem *>(read->tagItems(itemType).first());
        QCOMPARE(unknown->key(), QStringLiteral("X/Data"));
        QCOMPARE(unknown->data(), QByteArray("\x01\x02\x03", 3));
    } else {
        QCOMPARE(got, expected);
    }
}

void TestAsfWriting::unknownAttributesKeepTheirNumbers()
{
    QTemporaryDir dir;
    const QString path = Fixtures::copy(QStringLiteral("asf/wma2.wma"), dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    AudioTag tag;
    // Behind the bytes come value type, language index and stream number: 16 bytes of type 6
    // without language or stream here, two bytes of type 5 with language 1 and stream 2 in the
    // next line.
    tag.appendTagItem(new UnknownAsfDataTagItem(QStringLiteral("X/Guid"), QByteArray(16, '\x42'), 6, 0, 0));
    tag.appendTagItem(new UnknownAsfDataTagItem(QStringLiteral("X/Word"), QByteArray("\x05\x00", 2), 5, 1, 2));
    tag.appendTagItem(new UnknownAsfStringTagItem(QStringLiteral("X/Text"), QStringLiteral("t"), 3, 4));
    writeFile_E(path, &tag);
    AudioTag *read = nullptr;
    const std::unique_ptr<QObject> owner = readRaw(path, &read);
    QVERIFY(read);
    QStringList seen;
    for (const TagItem *item : read->tagItems(TagItemType::UnknownAsfData)) {
        const auto *data = static_cast<const UnknownAsfDataTagItem *>(item);
        seen << QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(data->key())
                    .arg(data->valueType())
                    .arg(data->languageIndex())
                    .arg(data->streamNumber())
                    .arg(QString::fromLatin1(data->data().toHex()));
    }
    for (const TagItem *item : read->tagItems(TagItemType::UnknownAsfString)) {
        const auto *text = static_cast<const UnknownAsfStringTagItem *>(item);
        seen << QStringLiteral("%1 %2 %3 %4").arg(text->key(), text->text()).arg(text->languageIndex()).arg(text->streamNumber());
    }
    // The items were collected by type, bytes first and texts after them. Sorting makes the
    // comparison independent of that and of the order in the file.
    seen.sort();
    QCOMPARE(seen, QStringList({"X/Guid 6 0 0 42424242424242424242424242424242", "X/Text t 3 4", "X/Word 5 1 2 0500"}));
}

void TestAsfWriting::deleteLeavesOnlyPadding()
{
    QTemporaryDir dir;
    const QString path = Fixtures::copy(QStringLiteral("asf/wma2.wma"), dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    const QString md5 = Oracle::audioMd5(path);
    FileStream stream(path);
    stream.open_E(QIODevice::ReadWrite);
    AsfStreamIo::instance()->deleteTags_E(&stream, {}, nullptr);
    // Closed before other programs and the helper functions open the same path.
    stream.device()->close();
    QCOMPARE(Oracle::audioMd5(path), md5);
    AudioTag *read = nullptr;
    const std::unique_ptr<QObject> owner = readRaw(path, &read);
    QVERIFY(!read);
    // "CD" is also part of "ECD", so this rules out both content description objects.
    QVERIFY(!headerLayout(TestSupport::readFile(path)).contains(QStringLiteral("CD")));
}

void TestAsfWriting::anotherWritersFileRoundTrip()
{
    QTemporaryDir dir;
    const QString path = Fixtures::copy(QStringLiteral("asf/mutagen.wma"), dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    const QString md5 = Oracle::audioMd5(path);
    QVERIFY2(!md5.isEmpty(), qPrintable(Oracle::lastError()));
    const QJsonObject before = Oracle::mutagen(path)[QStringLiteral("file")].toObject()[QStringLiteral("tags")].toObject();
    QVERIFY2(!before.isEmpty(), qPrintable(Oracle::lastError()));

    std::unique_ptr<AudioFile> file = loadAudioFile_E(path, true);
    file->saveTag_E(AudioTagType::All);
    QCOMPARE(Oracle::audioMd5(path), md5);
    // Not const, because the expected difference in the track fields is undone in this copy before
    // the general comparison.
    QJsonObject after = Oracle::mutagen(path)[QStringLiteral("file")].toObject()[QStringLiteral("tags")].toObject();
    // The track count joined to the number ("7/12") comes apart into "WM/TrackTotal".
    QCOMPARE(texts(after[QStringLiteral("WM/TrackNumber")]), QStringList{"7"});
    // take removes the field while reading it, so that the keys can match those from before the
    // save, where WM/TrackTotal did not exist.
    QCOMPARE(texts(after.take(QStringLiteral("WM/TrackTotal"))), QStringList{"12"});
    // Puts the joined text back in place of the "7" checked above. After this, any other
    // difference between the two objects is a real change.
    after[QStringLiteral("WM/TrackNumber")] = QJsonArray{QStringLiteral("7/12")};
    // Every field keeps its values in their order.
    QCOMPARE(after.keys(), before.keys());
    for (const QString &key : before.keys())
        QCOMPARE(after[key].toArray(), before[key].toArray());
    QCOMPARE(texts(after[QStringLiteral("Author")]), QStringList{"Fixture Artist & Second Artist"});
    QCOMPARE(texts(after[QStringLiteral("WM/ARTISTS")]), QStringList({"Fixture Artist", "Second Artist"}));

    const QByteArray once = TestSupport::readFile(path);
    std::unique_ptr<AudioFile> again = loadAudioFile_E(path, true);
    again->saveTag_E(AudioTagType::All);
    QCOMPARE(TestSupport::readFile(path), once);
}

void TestAsfWriting::everyFixtureSavesUnchanged_data()
{
    QTest::addColumn<QString>("fixture");
    // The fixtures cover two WMA versions, PCM and MP3 audio, and files with several attribute
    // types, texts and a branding object.
    for (const char *name : {"asf/wma2.wma", "asf/wma1.wma", "asf/pcm.asf", "asf/mp3.asf", "asf/mutagen-types.wma",
                             "asf/mutagen-text.wma", "asf/branding.wma", "asf/mutagen.wma"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestAsfWriting::everyFixtureSavesUnchanged()
{
    QFETCH(QString, fixture);
    QTemporaryDir dir;
    const QString path = Fixtures::copy(fixture, dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    const QString md5 = Oracle::audioMd5(path);
    QVERIFY2(!md5.isEmpty(), qPrintable(Oracle::lastError()));

    std::unique_ptr<AudioFile> file = loadAudioFile_E(path, true);
    file->saveTag_E(AudioTagType::All);
    QCOMPARE(Oracle::audioMd5(path), md5);
    QVERIFY2(!Oracle::ffprobe(path).isEmpty(), qPrintable(Oracle::lastError()));

    // A fresh load gives every item of the first one, and saving it again changes no byte.
    std::unique_ptr<AudioFile> again = loadAudioFile_E(path, true);
    const AudioTag *before = file->tag(AudioTagType::All);
    const AudioTag *after = again->tag(AudioTagType::All);
    // A fixture may come without any tag. The map is then empty, and the loaded copy must have no
    // groups either.
    const QMap<TagItemType, QList<TagItem *>> groups = before ? before->tagItemGroups() : QMap<TagItemType, QList<TagItem *>>();
    QCOMPARE(after ? after->tagItemGroups().keys() : QList<TagItemType>(), groups.keys());
    // The keys were found equal before, so the second tag exists whenever this loop has a group to
    // visit.
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        QStringList a;
        QStringList b;
        for (const TagItem *item : group.value())
            a << item->toString(QString());
        for (const TagItem *item : after->tagItems(group.key()))
            b << item->toString(QString());
        // The order within a type may change through saving, as items move between objects. The
        // texts and their number may not.
        a.sort();
        b.sort();
        QCOMPARE(b, a);
    }
    const QByteArray once = TestSupport::readFile(path);
    again->saveTag_E(AudioTagType::All);
    // The first save may rearrange the header of a foreign file. From then on the form is settled,
    // and a further load and save must reproduce it byte for byte.
    QCOMPARE(TestSupport::readFile(path), once);
}

} // namespace AsfWritingTests

QUAVERO_TEST_GUILESS_MAIN(AsfWritingTests::TestAsfWriting)
#include "tst_asfwriting.moc"
