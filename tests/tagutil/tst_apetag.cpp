// APE tags: header and footer blocks, the key tables, locating, reading and writing, and the tags of
// other writers (mutagen, wavpack, mpcenc) read by us and ours read by mutagen.
#include "support/ExternalTool.h"
#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/TagIoCalls.h"
#include "support/TagItemValues.h"
#include "support/TestMain.h"
#include "support/ThrownException.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/FileStream.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/PartialDateTime.h"
#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/DescribedTextTagItem.h"
#include "tagutil/DiscTocTagItem.h"
#include "tagutil/InvolvedPeopleListTagItem.h"
#include "tagutil/LocalizedTextTagItem.h"
#include "tagutil/TagInfo.h"
#include "tagutil/TagItemType.h"
#include "tagutil/StringTagItem.h"
#include "tagutil/UnknownDataTagItem.h"
#include "tagutil/UserDefinedLinkTagItem.h"
#include "tagutil/UserDefinedTextTagItem.h"
#include "tagutil/VolumeAdjustmentTagItem.h"
#include "tagutil/tagio/ApeTagHeader.h"
#include "tagutil/tagio/ApeTagIo.h"
#include "tagutil/tagio/ApeTagKeyTable.h"

#include <QDir>
#include <QCryptographicHash>
#include <QImage>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QtEndian>

#include <memory>

namespace ApeTagTests {

using TestSupport::Fixtures;
using TestSupport::Oracle;

namespace {

QByteArray le32(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

QByteArray block(const char *marker, quint32 version, quint32 size, quint32 count, quint32 flags)
{
    return QByteArray(marker, 8) + le32(version) + le32(size) + le32(count) + le32(flags) + QByteArray(8, '\0');
}

// One item as other programs write it; kind 0 text, 1 binary, 2 link, 3 reserved.
QByteArray item(const QByteArray &key, const QByteArray &value, int kind = 0, qint64 valueSize = -1)
{
    return le32(quint32(valueSize < 0 ? value.size() : valueSize)) + le32(quint32(kind << 1)) + key + '\0' + value;
}

// A version 2 tag with header and footer around the items.
QByteArray tag2(const QList<QByteArray> &items)
{
    QByteArray body;
    for (const QByteArray &i : items)
        body += i;
    const auto size = quint32(body.size() + 32);
    return block("APETAGEX", 2000, size, quint32(items.size()), 0xA0000000) + body
           + block("APETAGEX", 2000, size, quint32(items.size()), 0x80000000);
}

// A version 1 tag: the items and a footer with all flags clear.
QByteArray tag1(const QList<QByteArray> &items)
{
    QByteArray body;
    for (const QByteArray &i : items)
        body += i;
    return body + block("APETAGEX", 1000, quint32(body.size() + 32), quint32(items.size()), 0);
}

const QByteArray audio = QByteArray(100, '\x55');

// Items to put into a tag: type number and value.
using TypedValues = QList<QPair<int, QVariant>>;

TagInfo *locateAtEnd(IoStream &stream, QObject *parent = nullptr)
{
    stream.seek_E(stream.device()->size());
    return ApeTagIo::instance()->locateTag_E(&stream, false, parent);
}

// The tag at the end of the bytes, read with our locator and reader; null when none is found.
std::unique_ptr<AudioTag> readAtEnd(const QByteArray &bytes, const QString &name = QString())
{
    MemoryStream stream(bytes, QIODevice::ReadOnly);
    stream.setName(name);
    return TestSupport::readTagAt_E(ApeTagIo::instance(), &stream, bytes.size());
}

// A small image that decodes, as linked covers must be.
QByteArray pngImage()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    return CodedImage(image, QStringLiteral("PNG"), -1).data();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write a test file");
}

QString describe(const TagItem *i)
{
    const QString prefix = QString::number(int(i->type())) + u' ';
    if (const auto *cover = dynamic_cast<const ArtworkTagItem *>(i))
        return prefix + QStringLiteral("type %1, link %2, %3 bytes")
                            .arg(int(cover->artworkType()))
                            .arg(cover->link())
                            .arg(cover->image().data().size());
    if (const auto *localized = dynamic_cast<const LocalizedTextTagItem *>(i))
        return prefix + localized->text() + QStringLiteral(" [%1/%2]").arg(localized->description()).arg(localized->language());
    if (const auto *described = dynamic_cast<const DescribedTextTagItem *>(i))
        return prefix + described->description() + QStringLiteral(" = ") + described->text();
    if (const auto *unknown = dynamic_cast<const UnknownDataTagItem *>(i))
        return prefix + unknown->key() + QStringLiteral(" = ") + QString::fromLatin1(unknown->data().toHex());
    if (const auto *gain = dynamic_cast<const VolumeAdjustmentTagItem *>(i))
        return prefix + QStringLiteral("%1 %2 %3 %4").arg(gain->trackGain()).arg(gain->trackPeak()).arg(gain->albumGain()).arg(gain->albumPeak());
    if (i->type() == TagItemType::InvolvedPeopleList) {
        QStringList people;
        for (const auto &person : static_cast<const InvolvedPeopleListTagItem *>(i)->people())
            people.append(QStringLiteral("%1 (%2)%3").arg(person.name, person.role, person.musicianCredit ? "" : "?"));
        return prefix + people.join(QStringLiteral(", "));
    }
    if (const auto *text = dynamic_cast<const StringTagItem *>(i))
        return prefix + text->text();
    if (i->dataType() == TagItemDataType::DateTime)
        return prefix + QStringLiteral("date ") + i->toString(TagItem::dataFormat);
    return prefix + i->toString(TagItem::dataFormat);
}

QStringList describe(const AudioTag *tag)
{
    QStringList texts;
    for (const TagItem *i : tag->tagItems())
        texts.append(describe(i));
    return texts;
}

QByteArray written(const AudioTag &tag, const AudioTaggingOptions *options = nullptr, const QString &name = QString())
{
    return TestSupport::writtenTag_E(ApeTagIo::instance(), tag, options, name);
}

// The items of a written tag as "key=value" (text and link values with their zero bytes as "|"),
// binary values as hexadecimal, in the order written; the header and footer are checked.
QStringList writtenItems(const QByteArray &bytes)
{
    ApeTagHeader header;
    ApeTagHeader footer;
    if (!ApeTagHeader::parse(bytes, &header) || !ApeTagHeader::parse(bytes.right(32), &footer)
        || header.flags() != 0xA0000000 || footer.flags() != 0x80000000 || header.tagSize() != footer.tagSize()
        || header.itemCount() != footer.itemCount() || int(header.tagSize()) != bytes.size() - 32)
        return {QStringLiteral("bad header or footer")};
    QStringList items;
    int at = 32;
    while (at < bytes.size() - 32) {
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at);
        const quint32 flags = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        const int keyEnd = bytes.indexOf('\0', at + 8);
        const QString key = QString::fromLatin1(bytes.mid(at + 8, keyEnd - at - 8));
        const QByteArray value = bytes.mid(keyEnd + 1, int(size));
        const int kind = int(flags >> 1) & 3;
        if ((flags & ~6u) != 0x80000000u)
            return {QStringLiteral("bad flags")};
        const QString shown = kind == 1 ? QString::fromLatin1(value.toHex())
                                        : QString::fromUtf8(value.constData(), value.size()).replace(QChar(0), u'|');
        items.append(QStringLiteral("%1%2=%3").arg(kind == 2 ? "link " : kind == 1 ? "binary " : "", key, shown));
        at = keyEnd + 1 + int(size);
    }
    if (items.size() != int(header.itemCount()))
        return {QStringLiteral("item count differs")};
    return items;
}

QStringList writtenItems(const AudioTag &tag, const AudioTaggingOptions *options = nullptr)
{
    return writtenItems(written(tag, options));
}

} // namespace

class TestApeTag : public QObject
{
    Q_OBJECT

private slots:
    void keyTables()
    {
        QList<QPair<QString, TagItemType>> plainRead;
#define X(key, type) plainRead.append({QStringLiteral(key), TagItemType::type});
        QUAVERO_APE_PLAIN_READ_KEYS(X)
#undef X
        QCOMPARE(plainRead.size(), 68);
        QVERIFY(plainRead.contains({"albumartist", TagItemType::AlbumArtist}));
        QVERIFY(plainRead.contains({"weblink", TagItemType::ArtistWebsiteUrl}));
        QVERIFY(plainRead.contains({"debutalbum", TagItemType::OriginalAlbum}));
        QCOMPARE(plainRead.first().first, QStringLiteral("acoustidfingerprint"));
        QCOMPARE(plainRead.last(), qMakePair(QStringLiteral("writer"), TagItemType::Writer));

        QList<QPair<QString, TagItemType>> convertedRead;
#define X(key, type) convertedRead.append({QStringLiteral(key), TagItemType::type});
        QUAVERO_APE_CONVERTED_READ_KEYS(X)
#undef X
        QCOMPARE(convertedRead.size(), 23);
        QVERIFY(convertedRead.contains({"originalyear", TagItemType::OriginalReleaseDate}));
        QVERIFY(convertedRead.contains({"replaygaintrackpeak", TagItemType::VolumeAdjustment}));

        QList<QPair<TagItemType, QString>> plainWrite;
#define X(type, key) plainWrite.append({TagItemType::type, QStringLiteral(key)});
        QUAVERO_APE_PLAIN_WRITE_KEYS(X)
#undef X
        QCOMPARE(plainWrite.size(), 69);
        QVERIFY(plainWrite.contains({TagItemType::RecordingDate, "Record Date"}));
        QVERIFY(plainWrite.contains({TagItemType::PhonographicCopyright, "Publicationright"}));
        QCOMPARE(plainWrite.first(), qMakePair(TagItemType::AcoustId, QStringLiteral("ACOUSTID_ID")));
        QCOMPARE(plainWrite.last(), qMakePair(TagItemType::Writer, QStringLiteral("Writer")));

        const QList<TagItemType> supported = ApeTagIo::instance()->supportedTags();
        QCOMPARE(supported.size(), 82);
        QCOMPARE(supported.mid(15, 4), QList<TagItemType>({TagItemType::ArtistWikipediaUrl, TagItemType::Artwork,
                                                            TagItemType::Barcode, TagItemType::Bpm}));
        QCOMPARE(supported.last(), TagItemType::Writer);
        QVERIFY(std::is_sorted(supported.cbegin(), supported.cend()));
        QCOMPARE(ApeTagIo::instance()->tagType(), AudioTagType::Ape);
        QVERIFY(!ApeTagIo::instance()->isPrepended());
    }

    void parseHeader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("version 2 footer") << block("APETAGEX", 2000, 47, 1, 0x80000000) << true;
        QTest::newRow("version 1 footer") << block("APETAGEX", 1000, 47, 1, 0) << true;
        QTest::newRow("marker in another case") << block("APETAGEx", 2000, 47, 1, 0) << false;
        QTest::newRow("version 1999") << block("APETAGEX", 1999, 47, 1, 0) << false;
        QTest::newRow("31 bytes") << block("APETAGEX", 2000, 47, 1, 0).left(31) << false;
    }

    void parseHeader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        ApeTagHeader header(1, 2, 3, 4);
        QCOMPARE(ApeTagHeader::parse(bytes, &header), valid);
        if (!valid) {
            QCOMPARE(header.tagSize(), 2u);
            return;
        }
        QCOMPARE(header.tagSize(), 47u);
        QCOMPARE(header.itemCount(), 1u);
        QCOMPARE(header.toBytes(), bytes);
    }

    // Where the located tag lies, for a tag put behind 100 bytes of audio and located from the
    // stream's end (or from its start, at offset 100).
    void locate_data()
    {
        const QByteArray title = item("Title", "A");
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<QList<qint64>>("expected"); // offset, size, body offset, body size, version, header, footer
        QTest::newRow("version 2 at the end") << audio + tag2({title}) << false
                                              << QList<qint64>{100, 79, 132, 15, 2, 1, 1};
        QTest::newRow("version 2 from its header") << audio + tag2({title}) + audio << true
                                                   << QList<qint64>{100, 79, 132, 15, 2, 1, 1};
        QTest::newRow("version 1 without header") << audio + tag1({title}) << false
                                                  << QList<qint64>{100, 47, 100, 15, 1, 0, 1};
        QTest::newRow("empty version 2 tag") << audio + tag2({}) << false << QList<qint64>{100, 64, 132, 0, 2, 1, 1};
        // No room for a header before the items: the tag is read from its first byte all the same.
        QTest::newRow("version 1 at the stream's start") << tag1({title}) << false
                                                       << QList<qint64>{0, 47, 0, 15, 1, 0, 1};
        // A header without footer at the start: its size counts the items alone.
        QTest::newRow("header of a tag without footer")
            << audio + block("APETAGEX", 2000, 15, 1, 0xE0000000) + title + audio << true
            << QList<qint64>{100, 47, 132, 15, 2, 1, 0};
        // A trailing block that claims no footer: the first item's size tells whether the tag
        // size counts the block.
        QTest::newRow("no-footer flag, size counts the block")
            << audio + title + block("APETAGEX", 2000, 47, 1, 0x40000000) << false
            << QList<qint64>{100, 47, 100, 15, 2, 0, 1};
        const QByteArray longTitle = item("Title", QByteArray(40, 'x'));
        QTest::newRow("no-footer flag, size without the block")
            << audio + longTitle + block("APETAGEX", 2000, 54, 1, 0x40000000) << false
            << QList<qint64>{100, 86, 100, 54, 2, 0, 1};
    }

    void locate()
    {
        QFETCH(QByteArray, stream);
        QFETCH(bool, atStart);
        QFETCH(QList<qint64>, expected);
        MemoryStream memory(stream, QIODevice::ReadOnly);
        memory.seek_E(atStart ? 100 : stream.size());
        QObject owner;
        TagInfo *info = ApeTagIo::instance()->locateTag_E(&memory, atStart, &owner);
        QVERIFY(info);
        QCOMPARE(info->parent(), &owner);
        QCOMPARE(info->tagType(), AudioTagType::Ape);
        QCOMPARE(info->isPrepended(), atStart);
        const QList<qint64> found = {info->offset(), info->size(), info->bodyOffset(), info->bodySize(),
                                     info->version(), info->hasHeader(), info->hasFooter()};
        QCOMPARE(found, expected);
        QCOMPARE(info->data(), stream.mid(int(info->offset()), info->size()));
        QCOMPARE(memory.device()->pos(), info->offset() + info->size());
    }

    void locateNothing_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("atStart");
        QTest::newRow("31 bytes") << tag2({}).right(31) << false;
        QTest::newRow("31 bytes from the start") << tag2({}).left(31) << true;
        QTest::newRow("marker in another case") << audio + block("APETAGEx", 2000, 32, 0, 0) << false;
        QTest::newRow("version 1999") << audio + block("APETAGEX", 1999, 32, 0, 0) << false;
        QTest::newRow("footer size below its own size") << audio + block("APETAGEX", 2000, 31, 0, 0) << false;
        QTest::newRow("no audio tag") << audio << false;
        QTest::newRow("no-footer flag, no plausible first item")
            << audio + item("Title", "A", 0, 999) + block("APETAGEX", 2000, 15, 1, 0x40000000) << false;
    }

    void locateNothing()
    {
        QFETCH(QByteArray, stream);
        QFETCH(bool, atStart);
        MemoryStream memory(stream, QIODevice::ReadOnly);
        memory.seek_E(atStart ? 0 : stream.size());
        QVERIFY(!ApeTagIo::instance()->locateTag_E(&memory, atStart, nullptr));
    }

    // Sizes up to 4 GiB come from the file: they are checked against the stream and the cap before
    // anything is read.
    void locateRefusesImplausibleSizes_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("atStart");
        QTest::newRow("footer of almost 4 GiB") << audio + block("APETAGEX", 2000, 0xFFFFFFF0u, 0, 0x80000000) << false;
        QTest::newRow("footer beyond the stream's start") << audio + block("APETAGEX", 2000, 200, 0, 0x80000000) << false;
        QTest::newRow("header beyond the stream's end") << audio + block("APETAGEX", 2000, 1000, 0, 0xA0000000) << true;
        QTest::newRow("header of almost 4 GiB") << audio + block("APETAGEX", 2000, 0xFFFFFFF0u, 0, 0xA0000000) << true;
    }

    void locateRefusesImplausibleSizes()
    {
        QFETCH(QByteArray, stream);
        QFETCH(bool, atStart);
        MemoryStream memory(stream, QIODevice::ReadOnly);
        memory.seek_E(atStart ? 100 : stream.size());
        BufferedLogger logger;
        QUAVERO_COMPARE_THROWN(ApeTagIo::instance()->locateTag_E(&memory, atStart, nullptr), 0xa2be2725_msg);
    }

    void locateRefusesTagsOverTheCap()
    {
        // A tag one byte over the cap that lies wholly in the stream, a sparse file, is not taken.
        const qint64 tagSize = ApeTagIo::maximumTagSize + 1;
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("big.ape")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(block("APETAGEX", 2000, quint32(tagSize - 32), 1, 0xA0000000)) == 32);
        QVERIFY(file.resize(tagSize - 32));
        QVERIFY(file.seek(tagSize - 32));
        QVERIFY(file.write(block("APETAGEX", 2000, quint32(tagSize - 32), 1, 0x80000000)) == 32);
        file.close();
        FileStream stream(file.fileName());
        stream.open_E(QIODevice::ReadOnly);
        BufferedLogger logger;
        QUAVERO_COMPARE_THROWN(locateAtEnd(stream), 0xa2be2725_msg);
        stream.seek_E(0);
        QUAVERO_COMPARE_THROWN(ApeTagIo::instance()->locateTag_E(&stream, true, nullptr), 0xa2be2725_msg);
    }

    void read_data()
    {
        QTest::addColumn<QList<QByteArray>>("items");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("two values") << QList<QByteArray>{item("Artist", QByteArray("A\0B", 3))}
                                    << QStringList{"11 A", "11 B"};
        QTest::newRow("blank value skipped, value kept untrimmed")
            << QList<QByteArray>{item("Artist", QByteArray(" A\0  \0B", 7))} << QStringList{"11  A", "11 B"};
        QTest::newRow("keys by their letters and digits")
            << QList<QByteArray>{item("Album Artist", "X"), item("ALBUMARTIST", "Y"), item("album_artist", "Z")}
            << QStringList{"2 X", "2 Y", "2 Z"};
        QTest::newRow("unknown text key") << QList<QByteArray>{item("My Field", "v")}
                                          << QStringList{"121 My Field = v"};
        QTest::newRow("unknown link key") << QList<QByteArray>{item("Home Page", "http://x", 2)}
                                          << QStringList{"120 Home Page = http://x"};
        QTest::newRow("year") << QList<QByteArray>{item("Year", "2009")} << QStringList{"94 date 2009"};
        QTest::newRow("year that is no date") << QList<QByteArray>{item("Year", "soon")} << QStringList{"94 date "};
        QTest::newRow("full date") << QList<QByteArray>{item("Record Date", "2009-05-06T07:08:09:010")}
                                   << QStringList{"88 date 2009-05-06T07:08:09:010"};
        QTest::newRow("original year") << QList<QByteArray>{item("ORIGINALYEAR", "1971")} << QStringList{"71 date 1971"};
        QTest::newRow("track pair") << QList<QByteArray>{item("Track", "3/12")} << QStringList{"108 3", "106 12"};
        QTest::newRow("disc number") << QList<QByteArray>{item("DISCNUMBER", "2")} << QStringList{"30 2"};
        QTest::newRow("bpm") << QList<QByteArray>{item("BPM", "120"), item("Beats Per Minute", "fast")}
                             << QStringList{"19 120", "19 0"};
        QTest::newRow("compilation") << QList<QByteArray>{item("Compilation", " 1 "), item("Compilation", "yes")}
                                     << QStringList{"72 1", "72 0"};
        QTest::newRow("comment and lyrics")
            << QList<QByteArray>{item("Comment", "c"), item("Lyrics", "l")}
            << QStringList{QStringLiteral("21 c [/%1]").arg(QLocale::English),
                           QStringLiteral("58 l [/%1]").arg(QLocale::English)};
        QTest::newRow("language, country, script")
            << QList<QByteArray>{item("Language", "deu"), item("Country", "DE"), item("Script", "Latn")}
            << QStringList{"55 deu", "93 DE", "99 Latn"};
        QTest::newRow("performers gathered at the end")
            << QList<QByteArray>{item("Performer", "Jane Doe (violin)"), item("Title", "T"), item("Performer", "Joe")}
            << QStringList{"104 T", "51 Jane Doe (violin), Joe ()"};
        QTest::newRow("replay gain")
            << QList<QByteArray>{item("REPLAYGAIN_TRACK_GAIN", "-6.54 dB"), item("REPLAYGAIN_ALBUM_PEAK", "0.5")}
            << QStringList{"122 -6.54 0 0 0.5"};
        QTest::newRow("replay gain all zero")
            << QList<QByteArray>{item("REPLAYGAIN_TRACK_GAIN", "0.00 dB"), item("REPLAYGAIN_TRACK_PEAK", "none")}
            << QStringList{};
        QTest::newRow("value size 0 gives nothing and reading goes on")
            << QList<QByteArray>{item("Title", ""), item("Album", "L")} << QStringList{"1 L"};
        QTest::newRow("reserved kind skipped") << QList<QByteArray>{item("Title", "T", 3), item("Album", "L")}
                                               << QStringList{"1 L"};
        QTest::newRow("unknown binary") << QList<QByteArray>{item("Blob", QByteArray("\x01\x00\x02", 3), 1)}
                                        << QStringList{"109 Blob = 010002"};
        QTest::newRow("covers") << QList<QByteArray>{item("Cover Art (Back)", QByteArray("b.jpg\0BACK", 10), 1),
                                                     item("Cover Art (Front)", QByteArray("f.jpg\0FRONT", 11), 1),
                                                     item("Cover Art (Other)", QByteArray("\0OTHER", 6), 1)}
                                << QStringList{"16 type 4, link , 4 bytes", "16 type 3, link , 5 bytes",
                                               "16 type 3, link , 5 bytes"};
        QTest::newRow("value one byte past the end stops the reading")
            << QList<QByteArray>{item("Title", "T"), item("Album", "L", 0, 2)} << QStringList{"104 T"};
    }

    void read()
    {
        QFETCH(QList<QByteArray>, items);
        QFETCH(QStringList, expected);
        BufferedLogger logger;
        const std::unique_ptr<AudioTag> tag = readAtEnd(audio + tag2(items));
        QVERIFY(tag);
        QCOMPARE(describe(tag.get()), expected);
        QVERIFY(!logger.containsId(0x773b2a98_msg));
        QCOMPARE(tag->tagType(), AudioTagType::Ape);
    }

    void readLinkedCover()
    {
        QTemporaryDir dir;
        const QString audioPath = dir.filePath(QStringLiteral("song.ape"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("art")));
        writeFile(dir.filePath(QStringLiteral("art/front.png")), pngImage());
        const std::unique_ptr<AudioTag> tag =
            readAtEnd(audio + tag2({item("Picture", "art\\front.png", 2)}), audioPath);
        QCOMPARE(describe(tag.get()),
                 QStringList{QStringLiteral("16 type 3, link art/front.png, %1 bytes").arg(pngImage().size())});
        QCOMPARE(static_cast<ArtworkTagItem *>(tag->tagItem(TagItemType::Artwork, 0))->basePath(), audioPath);
    }

    // Values that do not decode are kept as unknown data, with a warning.
    void readUndecodableBinaries_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<quint32>("warning");
        QTest::newRow("cover of a file name only") << item("Cover Art (Front)", QByteArray("a.jpg\0", 6), 1)
                                                   << "109 Cover Art (Front) = 612e6a706700" << quint32(0x773b2a98_msg);
        QTest::newRow("cover without file name end") << item("Cover Art (Front)", "abc", 1)
                                                     << "109 Cover Art (Front) = 616263" << quint32(0x773b2a98_msg);
        QTest::newRow("broken disc table of contents") << item("_CDTOC", "xyz", 1) << "109 _CDTOC = 78797a"
                                                       << quint32(0x80661952_msg);
    }

    void readUndecodableBinaries()
    {
        QFETCH(QByteArray, item);
        QFETCH(QString, expected);
        QFETCH(quint32, warning);
        BufferedLogger logger;
        const std::unique_ptr<AudioTag> tag = readAtEnd(audio + tag2({item, ApeTagTests::item("Title", "T")}));
        QCOMPARE(describe(tag.get()), QStringList({expected, "104 T"}));
        QVERIFY(logger.containsId(warning));
        QCOMPARE(logger.lastOfType({MessageType::Warning}).arguments().value(0).toString(),
                 QStringLiteral("[QBuffer, size = %1]").arg(audio.size() + 32 + item.size() + 15 + 32));
    }

    void readDiscToc()
    {
        AudioTag source;
        DiscTocTagItem::TrackEntry first;
        first.trackNumber = 1;
        first.address = 0;
        DiscTocTagItem::TrackEntry leadOut;
        leadOut.trackNumber = DiscTocTagItem::leadOutTrackNumber;
        leadOut.address = 20000;
        auto *toc = new DiscTocTagItem(1, 1, {first, leadOut}, 0);
        source.appendTagItem(toc);
        const std::unique_ptr<AudioTag> tag = readAtEnd(audio + tag2({item("_cdtoc", toc->toBytes(), 1)}));
        QCOMPARE(tag->tagItemCount(TagItemType::DiscToc), 1);
        QVERIFY(tag->tagItem(TagItemType::DiscToc, 0)->isEqual(toc));
    }

    void readRefusesForeignInformation()
    {
        MemoryStream stream(audio + tag2({item("Title", "T")}), QIODevice::ReadOnly);
        BufferedLogger logger;
        QUAVERO_COMPARE_THROWN(ApeTagIo::instance()->readTag_E(&stream, nullptr, nullptr, nullptr), 0xeb0730b1_msg);
        QObject owner;
        QPointer<TagInfo> info = new TagInfo(&owner);
        QUAVERO_COMPARE_THROWN(ApeTagIo::instance()->readTag_E(&stream, info, nullptr, nullptr), 0xeb0730b1_msg);
        info->setTagType(int(AudioTagType::Id3v1));
        QUAVERO_COMPARE_THROWN(ApeTagIo::instance()->readTag_E(&stream, info, nullptr, nullptr), 0xeb0730b1_msg);
        QVERIFY(!info.isNull());
        QCOMPARE(info->parent(), &owner);
    }

    // Tag information that claims more than the stream holds reads what is there.
    void readStaysInsideTheStream()
    {
        const QByteArray bytes = audio + tag1({item("Title", "T"), item("Album", "L", 0, 0x7fffffff)});
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        QObject owner;
        auto *info = new TagInfo(&owner);
        info->setTagType(int(AudioTagType::Ape));
        info->setBodyOffset(100);
        info->setBodySize(0x7fffffff);
        stream.seek_E(100);
        const std::unique_ptr<AudioTag> tag(ApeTagIo::instance()->readTag_E(&stream, info, nullptr, nullptr));
        QCOMPARE(describe(tag.get()), QStringList{"104 T"});
        QCOMPARE(tag->info(), info);
    }

    void encodeItem()
    {
        QCOMPARE(ApeTagIo::encodeItem_E(QStringLiteral("B\u00e9\u2713y"), "v", ApeTagIo::LinkItem),
                 le32(1) + le32(0x80000004) + QByteArray("B\xe9y\0v", 5));
        QCOMPARE(ApeTagIo::encodeTextItem_E(QStringLiteral("K"), {}, ApeTagIo::TextItem), QByteArray());
        BufferedLogger logger;
        QUAVERO_COMPARE_THROWN(ApeTagIo::encodeItem_E(QStringLiteral("K"), "v", ApeTagIo::ReservedItem), 0x105b2d27_msg);
        QUAVERO_COMPARE_THROWN(ApeTagIo::encodeTextItem_E(QStringLiteral("K"), {"v"}, 7), 0x105b2d27_msg);
    }

    void writeEmptyTag()
    {
        const AudioTag tag;
        QCOMPARE(written(tag), block("APETAGEX", 2000, 32, 0, 0xA0000000) + block("APETAGEX", 2000, 32, 0, 0x80000000));
    }

    void writeOneLetterTitle()
    {
        AudioTag tag;
        tag.appendTagItem(TestSupport::tagItem(TagItemType::Title, QStringLiteral("A")));
        const QByteArray titleItem = le32(1) + le32(0x80000000) + QByteArray("Title\0A", 7);
        QCOMPARE(written(tag), block("APETAGEX", 2000, 47, 1, 0xA0000000) + titleItem
                                   + block("APETAGEX", 2000, 47, 1, 0x80000000));
    }

    void write_data()
    {
        QTest::addColumn<TypedValues>("items");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("two genres") << TypedValues{{48, "Rock"}, {48, "Pop"}} << QStringList{"Genre=Rock|Pop"};
        QTest::newRow("empty text still written") << TypedValues{{48, ""}} << QStringList{"Genre="};
        QTest::newRow("line break as CR") << TypedValues{{21, "a\r\nb\nc"}} << QStringList{"Comment=a\rb\rc"};
        QTest::newRow("track pair") << TypedValues{{108, 3}, {106, 12}} << QStringList{"Track=3/12"};
        QTest::newRow("disc count alone") << TypedValues{{28, 3}} << QStringList{};
        QTest::newRow("disc numbers") << TypedValues{{30, 1}, {28, 2}, {30, 2}} << QStringList{"DISCNUMBER=1/2|2"};
        QTest::newRow("year") << TypedValues{{94, QVariant::fromValue(PartialDateTime(QStringLiteral("2009"), QStringLiteral("yyyy")))}}
                              << QStringList{"Year=2009"};
        QTest::newRow("full date") << TypedValues{{94, QDateTime(QDate(2009, 5, 6), QTime(7, 8, 9, 10))}}
                                   << QStringList{"Year=2009-05-06 07:08:09"};
        QTest::newRow("compilation") << TypedValues{{72, true}} << QStringList{"Compilation=1"};
        QTest::newRow("bpm") << TypedValues{{19, 120}} << QStringList{"BPM=120"};
        QTest::newRow("codes") << TypedValues{{55, "ger"}, {99, "Latn"}} << QStringList{"Script=Latn", "Language=deu"};
        QTest::newRow("release country twice") << TypedValues{{93, "de"}} << QStringList{"COUNTRY=DE", "RELEASECOUNTRY=DE"};
        QTest::newRow("other formats' fields not written") << TypedValues{{113, "x"}, {114, "y"}, {17, "z"}, {27, "d"}} << QStringList{};
        QTest::newRow("shortest first") << TypedValues{{1, "A longer album title here"}, {104, "A"}}
                                        << QStringList{"Title=A", "Album=A longer album title here"};
    }

    void write()
    {
        QFETCH(TypedValues, items);
        QFETCH(QStringList, expected);
        AudioTag tag;
        for (const auto &entry : items)
            tag.appendTagItem(TestSupport::tagItem(TagItemType(entry.first), entry.second));
        QCOMPARE(writtenItems(tag), expected);
    }

    void writeDescribedItems()
    {
        AudioTag tag;
        tag.appendTagItem(new UserDefinedTextTagItem(QStringLiteral("happy"), QStringLiteral("MOOD2")));
        tag.appendTagItem(new UserDefinedTextTagItem(QStringLiteral("lost"), QString()));
        tag.appendTagItem(new UserDefinedLinkTagItem(QStringLiteral("http://a"), QStringLiteral("Shop")));
        tag.appendTagItem(new UnknownApeDataTagItem(QStringLiteral("Blob"), QByteArray("\x01\x02", 2)));
        QCOMPARE(writtenItems(tag), QStringList({"binary Blob=0102", "MOOD2=happy", "link Shop=http://a"}));
    }

    // Descriptions from other formats that are no valid item key are left out with a warning; the
    // tag stays readable.
    void writeDescribedItemsWithInvalidKeys_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("written");
        QTest::newRow("plain ASCII with space and tilde") << "My key~" << true;
        QTest::newRow("two letters") << "AB" << true;
        QTest::newRow("255 letters") << QString(255, QLatin1Char('k')) << true;
        QTest::newRow("one letter") << "K" << false;
        QTest::newRow("256 letters") << QString(256, QLatin1Char('k')) << false;
        QTest::newRow("Latin-1 letter") << "Stimmung ä" << false;
        QTest::newRow("outside Latin-1") << "気分" << false;
        QTest::newRow("control character") << "A	B" << false;
        QTest::newRow("DEL") << "A" << false;
        QTest::newRow("tag marker TAG") << "tag" << false;
        QTest::newRow("tag marker ID3") << "Id3" << false;
        QTest::newRow("tag marker OggS") << "OGGS" << false;
        QTest::newRow("tag marker MP+") << "mp+" << false;
    }

    void writeDescribedItemsWithInvalidKeys()
    {
        QFETCH(QString, description);
        QFETCH(bool, written);
        AudioTag tag;
        tag.appendTagItem(new UserDefinedTextTagItem(QStringLiteral("v"), description));
        tag.appendTagItem(new UserDefinedTextTagItem(QStringLiteral("kept"), QStringLiteral("Other")));
        BufferedLogger logger;
        const QStringList items = writtenItems(tag);
        QCOMPARE(items.contains(description + QStringLiteral("=v")), written);
        QVERIFY(items.contains(QStringLiteral("Other=kept")));
        QCOMPARE(logger.containsId(0x43490b5e_msg), !written);
    }

    void writePerformersAndReplayGain()
    {
        AudioTag tag;
        tag.appendTagItem(new InvolvedPeopleListTagItem({{true, QStringLiteral("Jane"), QStringLiteral("violin")},
                                                         {false, QStringLiteral("Joe"), QStringLiteral("producer")}}));
        auto *gain = new VolumeAdjustmentTagItem;
        gain->setTrackGain(-6.5);
        gain->setTrackPeak(0.25);
        tag.appendTagItem(gain);
        tag.appendTagItem(new VolumeAdjustmentTagItem); // only the first one counts
        // The album values are 0, not set: a player then falls back to the track's.
        QCOMPARE(writtenItems(tag), QStringList({"Performer=Jane (violin)", "REPLAYGAIN_TRACK_GAIN=-6.50 dB",
                                                 "REPLAYGAIN_TRACK_PEAK=0.250000"}));
    }

    void writeArtists_data()
    {
        QTest::addColumn<QStringList>("artists");
        QTest::addColumn<bool>("extraFieldOnly");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("combined, extra field only") << QStringList{"A & B", "A", "B"} << true
                                                    << QStringList{"Artists=A|B", "Artist=A & B"};
        QTest::newRow("combined, all in the artist field") << QStringList{"A & B", "A", "B"} << false
                                                           << QStringList{"Artists=A|B", "Artist=A & B|A|B"};
        QTest::newRow("single artist") << QStringList{"A"} << true << QStringList{"Artist=A", "Artists=A"};
        QTest::newRow("two unrelated artists") << QStringList{"A", "B"} << false << QStringList{"Artist=A|B", "Artists=A|B"};
        // No combined text: the option leaves every artist in "Artist", where other readers look.
        QTest::newRow("two unrelated artists, extra field only")
            << QStringList{"A", "B"} << true << QStringList{"Artist=A|B", "Artists=A|B"};
    }

    void writeArtists()
    {
        QFETCH(QStringList, artists);
        QFETCH(bool, extraFieldOnly);
        QFETCH(QStringList, expected);
        AudioTag tag;
        for (const QString &artist : artists)
            tag.appendTagItem(TestSupport::tagItem(TagItemType::Artist, artist));
        AudioTaggingOptions options;
        options.multipleArtistsInExtraFieldOnly = extraFieldOnly;
        QCOMPARE(writtenItems(tag, &options), expected);
    }

    // Embedded covers are written under the key of their picture type, so a back cover is read back
    // as a back cover; linked covers become one link item. The covers keep their order, whatever
    // their sizes, so that they read back in it.
    void writeCovers()
    {
        QTemporaryDir dir;
        const QString audioPath = dir.filePath(QStringLiteral("song.ape"));
        writeFile(dir.filePath(QStringLiteral("linked.png")), pngImage());

        AudioTag tag;
        tag.appendTagItem(new ArtworkTagItem(audioPath, QStringLiteral("linked.png"), ArtworkTagType::FrontCover,
                                             QString()));
        tag.appendTagItem(new ArtworkTagItem(CodedImage(QByteArray("FRONT")), ArtworkTagType::FrontCover, QString()));
        tag.appendTagItem(new ArtworkTagItem(CodedImage(QByteArray("BACK")), ArtworkTagType::BackCover, QStringLiteral("d")));
        tag.appendTagItem(new ArtworkTagItem(CodedImage(QByteArray("MEDIA")), ArtworkTagType::Media, QString()));
        const QByteArray bytes = written(tag, nullptr, audioPath);
        QCOMPARE(writtenItems(bytes),
                 QStringList({"binary Cover art (front)=696d6167652e0046524f4e54",
                              "binary Cover Art (Back)=696d6167652e004241434b",
                              "binary Cover art (front)=696d6167652e004d45444941", "link Picture=linked.png"}));
        const std::unique_ptr<AudioTag> read = readAtEnd(audio + bytes, audioPath);
        QCOMPARE(describe(read.get()),
                 QStringList({"16 type 3, link , 5 bytes", "16 type 4, link , 4 bytes", "16 type 3, link , 5 bytes",
                              QStringLiteral("16 type 3, link linked.png, %1 bytes").arg(pngImage().size())}));

        // Saved for an audio file in another folder, the linked image goes there too.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("other")));
        written(tag, nullptr, dir.filePath(QStringLiteral("other/song.ape")));
        QFile copy(dir.filePath(QStringLiteral("other/linked.png")));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), pngImage());
    }

    // What the writer makes, its own locator finds whole at the end of the stream, and its reader
    // gives the items back.
    void roundTrip()
    {
        AudioTag tag;
        tag.appendTagItem(TestSupport::tagItem(TagItemType::Title, QStringLiteral("Tést ✓")));
        tag.appendTagItem(TestSupport::tagItem(TagItemType::Artist, QStringLiteral("A")));
        tag.appendTagItem(TestSupport::tagItem(TagItemType::TrackNumber, 3));
        tag.appendTagItem(TestSupport::tagItem(TagItemType::TrackCount, 12));
        tag.appendTagItem(TestSupport::tagItem(TagItemType::Comment, QStringLiteral("two\nlines")));
        tag.appendTagItem(TestSupport::tagItem(TagItemType::ReleaseDate, QStringLiteral("2009-05-06T07:08:09")));
        tag.appendTagItem(TestSupport::tagItem(TagItemType::PartOfCompilation, true));
        MemoryStream stream;
        ApeTagIo::instance()->writeTag_E(&stream, &tag, nullptr);
        QObject owner;
        TagInfo *info = locateAtEnd(stream, &owner);
        QVERIFY(info);
        QCOMPARE(info->offset(), 0);
        QCOMPARE(info->data(), stream.data_E());
        stream.seek_E(info->bodyOffset());
        const std::unique_ptr<AudioTag> read(ApeTagIo::instance()->readTag_E(&stream, info, nullptr, &owner));
        QCOMPARE(read->parent(), &owner);
        QCOMPARE(describe(read.get()),
                 QStringList({"11 A", "11 A", "108 3", "106 12", "72 1", "104 Tést ✓",
                              QStringLiteral("21 two\nlines [/%1]").arg(QLocale::English),
                              "94 date 2009-05-06T07:08:09"}));
    }

    // Tags that mutagen's APEv2 writer made, read by us.
    void readMutagenTag()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("m.mpc"));
        writeFile(path, audio);
        const Oracle::Result written =
            Oracle::run(TestSupport::systemPython(),
                        {QStringLiteral("-I"), QStringLiteral(QUAVERO_SOURCE_DIR "/tests/support/apev2.py"), path});
        QVERIFY2(written.ok(), written.err.constData());
        QFile tagged(path);
        QVERIFY(tagged.open(QIODevice::ReadOnly));
        const std::unique_ptr<AudioTag> tag = readAtEnd(tagged.readAll());
        QVERIFY(tag);
        QStringList items = describe(tag.get());
        items.sort();
        QCOMPARE(items, QStringList({"104 Tést", "106 12", "108 3", "11 A", "11 B", "120 Related = http://example.org",
                                     "121 My Field = mine", "122 -6.54 0 0 0", "16 type 3, link , 10 bytes",
                                     "16 type 4, link , 9 bytes", "94 date 2009"}));
    }

    // Files that other programs tagged (mutagen, and wavpack, mpcenc and ffmpeg while encoding),
    // read by us from the file's end.
    void readFixtureTags_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("expected");
        const QStringList full = {"1 Fixture Album",   "104 Fixture Title", "106 12", "108 7",
                                  "11 Fixture Artist", "48 Rock",           "94 date 2001"};
        QTest::newRow("mutagen") << "mpeg/ape.mp3" << full;
        QTest::newRow("wavpack") << "wavpack/tagged.wv" << full;
        QTest::newRow("mpcenc") << "musepack/tagged.mpc"
                                << QStringList{"1 Fixture Album", "104 Fixture Title", "108 7", "11 Fixture Artist",
                                               "48 Rock", "94 date 2001"};
        QTest::newRow("ffmpeg") << "truaudio/tagged.tta" << QStringList{"104 Fixture Title", "11 Fixture Artist"};
    }

    void readFixtureTags()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, expected);
        const QString path = Fixtures::path(fixture);
        QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
        FileStream stream(path);
        stream.open_E(QIODevice::ReadOnly);
        QObject owner;
        TagInfo *info = locateAtEnd(stream, &owner);
        QVERIFY(info);
        QCOMPARE(info->offset() + info->size(), stream.device()->size());
        QCOMPARE(info->version(), 2);
        stream.seek_E(info->bodyOffset());
        const std::unique_ptr<AudioTag> tag(ApeTagIo::instance()->readTag_E(&stream, info, nullptr, nullptr));
        QStringList items = describe(tag.get());
        items.sort();
        QCOMPARE(items, expected);
    }

    // Our tags read back by mutagen.
    void mutagenReadsOurTag()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ours.mpc"));
        writeFile(dir.filePath(QStringLiteral("linked.png")), pngImage());
        AudioTag tag;
        tag.appendTagItem(TestSupport::tagItem(TagItemType::Title, QStringLiteral("Tést ✓")));
        tag.appendTagItem(TestSupport::tagItem(TagItemType::Artist, QStringLiteral("A & B")));
        tag.appendTagItem(TestSupport::tagItem(TagItemType::Artist, QStringLiteral("A")));
        tag.appendTagItem(TestSupport::tagItem(TagItemType::Artist, QStringLiteral("B")));
        tag.appendTagItem(TestSupport::tagItem(TagItemType::TrackNumber, 3));
        tag.appendTagItem(TestSupport::tagItem(TagItemType::TrackCount, 12));
        tag.appendTagItem(TestSupport::tagItem(TagItemType::Genre, QStringLiteral("Rock")));
        tag.appendTagItem(TestSupport::tagItem(TagItemType::Genre, QStringLiteral("Pop")));
        tag.appendTagItem(new ArtworkTagItem(CodedImage(QByteArray("BACK")), ArtworkTagType::BackCover, QString()));
        tag.appendTagItem(new ArtworkTagItem(path, QStringLiteral("linked.png"), ArtworkTagType::FrontCover, QString()));
        tag.appendTagItem(new UserDefinedLinkTagItem(QStringLiteral("http://x"), QStringLiteral("Shop")));
        tag.appendTagItem(new UserDefinedTextTagItem(QStringLiteral("x"), QStringLiteral("Stimmung \u00e4")));
        writeFile(path, audio + written(tag, nullptr, path));
        const QJsonObject seen = Oracle::mutagen(path);
        QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
        const QVariantMap expected = {
            {"Title", "Tést ✓"},
            {"Artist", "A & B"},
            {"Artists", QStringLiteral("A%1B").arg(QChar(0))},
            {"Track", "3/12"},
            {"Genre", QStringLiteral("Rock%1Pop").arg(QChar(0))},
            {"Cover Art (Back)", QVariantMap{{"md5", QString::fromLatin1(QCryptographicHash::hash(
                                                         QByteArray("image.\0BACK", 11), QCryptographicHash::Md5)
                                                         .toHex())},
                                             {"size", 11}}},
            {"Picture", QVariantMap{{"link", "linked.png"}}},
            {"Shop", QVariantMap{{"link", "http://x"}}},
        };
        QCOMPARE(seen.value(QStringLiteral("apev2")).toObject().toVariantMap(), expected);
    }
};

} // namespace ApeTagTests

QUAVERO_TEST_GUILESS_MAIN(ApeTagTests::TestApeTag)
#include "tst_apetag.moc"
