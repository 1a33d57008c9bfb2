// The ASF reader on byte-built files: which tag types it reads, the five metadata objects in their
// reading order, the TagInfo, and the audio attributes from the header objects.
#include "support/TestMain.h"

#include "support/AsfTestBytes.h"
#include "support/ThrownException.h"

#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagInfo.h"
#include "tagutil/TagItem.h"
#include "tagutil/UnknownDataTagItem.h"
#include "tagutil/streamio/AsfStreamIo.h"
#include "tagutil/streamio/AsfUuids.h"
#include "tagutil/streamio/StreamIoRegistry.h"

#include <QtEndian>

#include <limits>

// Builds small ASF files byte by byte and feeds them to the reader. The builder functions nest:
// record lists become metadata objects, these become children of a Header Object, and a Data
// Object of zero bytes closes the file. Each file is read from a MemoryStream by AsfStreamIo,
// which gives back either tags owned by the passed parent or one record of audio attributes. The
// row-driven tests compare these with expected texts and numbers, while damaged files must end in
// a thrown message and leave nothing behind in the parent.
Q_DECLARE_METATYPE(AudioTagType)

namespace AsfStreamIoTests {

using namespace TestSupport;

namespace {

// One attribute for the two record builders below. The Extended Content Description Object has no
// place for a language or a stream, so its builder drops both fields, while metadataObject writes
// them.
struct Record
{
    QString name;
    // The raw bytes as they go into the file. Their count becomes the length field of the record.
    QByteArray value;
    // 0 marks a text value and 1 a value of plain bytes, as textRecord and the cover record in
    // largeCovers use them.
    int dataType = 0;
    int languageIndex = 0;
    int streamNumber = 0;
};

Record textRecord(const QString &name, const QString &value, int languageIndex = 0, int streamNumber = 0)
{
    return {name, asfText(value), 0, languageIndex, streamNumber};
}

QByteArray contentDescription(const QStringList &texts)
{
    QByteArray lengths;
    QByteArray body;
    for (const QString &text : texts) {
        // An empty text gets length 0 and no bytes at all. A blank such as " " is not empty and is
        // encoded like any other text, which the rows with blank titles rely on.
        const QByteArray bytes = text.isEmpty() ? QByteArray() : asfText(text);
        lengths += asfLe(quint64(bytes.size()), 2);
        body += bytes;
    }
    return asfObject(AsfUuids::uuidContentDescription, lengths + body);
}

QByteArray extendedContentDescription(const QList<Record> &records)
{
    // Behind the record count, each record is name length, name, type, value length and value.
    // Both lengths have two bytes here, so a value has to stay below 65,536 bytes.
    QByteArray payload = asfLe(quint64(records.size()), 2);
    for (const Record &record : records) {
        const QByteArray name = asfText(record.name);
        payload += asfLe(quint64(name.size()), 2) + name + asfLe(quint64(record.dataType), 2)
                   + asfLe(quint64(record.value.size()), 2) + record.value;
    }
    return asfObject(AsfUuids::uuidExtendedContentDescription, payload);
}

QByteArray metadataObject(const QUuid &uuid, const QList<Record> &records, int valueLengthExtra = 0)
{
    // The value length has four bytes in these objects, so this is where the large covers fit.
    // Name and value follow after all the fixed fields. valueLengthExtra is added to the length
    // field but not to the bytes: with 10, a value of 4 bytes claims to have 14 and reaches past
    // the end of the object.
    QByteArray payload = asfLe(quint64(records.size()), 2);
    for (const Record &record : records) {
        const QByteArray name = asfText(record.name);
        payload += asfLe(quint64(record.languageIndex), 2) + asfLe(quint64(record.streamNumber), 2)
                   + asfLe(quint64(name.size()), 2) + asfLe(quint64(record.dataType), 2)
                   + asfLe(quint64(record.value.size() + valueLengthExtra), 4) + name + record.value;
    }
    return asfObject(uuid, payload);
}

QByteArray branding(const QByteArray &image, const QByteArray &copyrightUrl)
{
    return asfObject(AsfUuids::uuidBranding, asfLe(0, 4) + asfLe(quint64(image.size()), 4) + image
                                                 + asfLe(3, 4) + "url" + asfLe(quint64(copyrightUrl.size()), 4)
                                                 + copyrightUrl);
}

QByteArray paddingObject(int size)
{
    // The size counts the whole object with its 24 bytes of GUID and size field, so it must be at
    // least 24. A size of 30 leaves 6 zero bytes.
    return asfObject(AsfUuids::uuidPadding, QByteArray(size - 24, '\0'));
}

QByteArray asfFile(const QList<QByteArray> &headerObjects, int audioBytes = 8)
{
    // The payload of the Data Object is the audio: audioBytes zeros, 8 unless a row asks for more.
    // The audio size expected in audioAttributes is this same number.
    return asfHeaderObject(AsfUuids::uuidHeader, headerObjects)
           + asfObject(AsfUuids::uuidData, QByteArray(audioBytes, '\0'));
}

QStringList itemTexts(const AudioTag *tag)
{
    QStringList result;
    // The type number keeps an item visible that has no text of its own, such as the picture that
    // gives "16=".
    for (const TagItem *item : tag->tagItems())
        result.append(QString::number(int(item->type())) + QLatin1Char('=') + item->toString(QString()));
    return result;
}

QByteArray fileProperties(quint64 playDuration, quint64 preroll)
{
    // The play duration starts at byte 40 of the payload and counts units of 100 ns, while the
    // preroll 16 bytes later counts milliseconds. A play duration of 20000000 is therefore 2000
    // ms. The zero field between them is the send duration.
    return asfObject(AsfUuids::uuidFileProperties,
                     QByteArray(40, '\0') + asfLe(playDuration, 8) + asfLe(0, 8) + asfLe(preroll, 8)
                         + QByteArray(16, '\0'));
}

QByteArray streamProperties(const QUuid &streamType, int formatTag, int channels, int rate, quint32 bytesPerSecond)
{
    // The stream type GUID is followed by 38 bytes of fixed fields, left zero here, and then the
    // 18 bytes of a WAVEFORMATEX structure: format tag, channels, sample rate, bytes per second,
    // block size 4, 16 bits per sample and no extra bytes.
    return asfObject(AsfUuids::uuidStreamProperties,
                     asfGuid(streamType) + QByteArray(38, '\0') + asfLe(quint64(formatTag), 2)
                         + asfLe(quint64(channels), 2) + asfLe(quint64(rate), 4) + asfLe(bytesPerSecond, 4)
                         + asfLe(4, 2) + asfLe(16, 2) + asfLe(0, 2));
}

QByteArray bitrateProperties(int count, quint32 bitrate)
{
    // The count is written as given, but one record for stream 1 follows in any case. With a count
    // of 0 the record is still there and must not be used.
    return asfObject(AsfUuids::uuidBitrateProperties, asfLe(quint64(count), 2) + asfLe(1, 2) + asfLe(bitrate, 4));
}

QByteArray extendedStreamProperties(quint64 start, quint64 end)
{
    // Start and end time lead the payload and count milliseconds. The 48 zero bytes fill it up to
    // the 64 bytes of fixed fields.
    return asfObject(AsfUuids::uuidExtendedStreamProperties, asfLe(start, 8) + asfLe(end, 8) + QByteArray(48, '\0'));
}

// The stream type of a video stream, for a row where the audio fields of a stream must be ignored
// because it is not audio.
const QUuid videoMedia(0xBC19EFC0, 0x5B4D, 0x11CF, 0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B);

} // namespace

// Qt Test runs the private slots in this order and calls a slot ending in _data once, before its
// test, to build the rows. No slot leaves anything for another one, since each test creates its
// own stream and parent.
class TestAsfStreamIo : public QObject
{
    Q_OBJECT

private slots:
    void registered();
    void requestedTypes_data();
    void requestedTypes();
    void metadataObjects_data();
    void metadataObjects();
    void tagInfo();
    void largeCovers_data();
    void largeCovers();
    void recordBeyondItsObject();
    void audioAttributes_data();
    void audioAttributes();
    void bitrateRecordCutShort();
};

void TestAsfStreamIo::registered()
{
    // Compares pointers: the registry must hand out the one shared reader object under this name,
    // not a second one of the same class.
    QCOMPARE(StreamIoRegistry::streamIo(QStringLiteral("AsfStreamIo")), AsfStreamIo::instance());
}

void TestAsfStreamIo::requestedTypes_data()
{
    // A list of an enumeration can be a test column because the element type is declared as a
    // metatype at the top; without that declaration this line does not compile.
    QTest::addColumn<QList<AudioTagType>>("types");
    QTest::addColumn<bool>("read");
    QTest::newRow("every type") << QList<AudioTagType>{} << true;
    QTest::newRow("ASF and ID3v2") << QList<AudioTagType>{AudioTagType::Asf, AudioTagType::Id3v2} << true;
    QTest::newRow("ID3v2 only") << QList<AudioTagType>{AudioTagType::Id3v2} << false;
    // The combined tag is a type of its own and no wish for all types. Asking for it alone reads
    // nothing, whereas the empty list in the first row reads the tag.
    QTest::newRow("the combined tag alone") << QList<AudioTagType>{AudioTagType::All} << false;
}

void TestAsfStreamIo::requestedTypes()
{
    QFETCH(QList<AudioTagType>, types);
    QFETCH(bool, read);

    QObject parent;
    MemoryStream asf(asfFile({contentDescription({"T", "", "", "", ""})}), QIODevice::ReadOnly);
    const QList<AudioTag *> tags = AsfStreamIo::instance()->readTags_E(&asf, types, nullptr, &parent);
    QCOMPARE(tags.size(), read ? 1 : 0);
    if (read) {
        QCOMPARE(tags.first()->parent(), &parent);
        QCOMPARE(tags.first()->tagType(), AudioTagType::Asf);
        return;
    }
    // Types the reader does not serve are answered without reading: not even ASF is required.
    MemoryStream other(QByteArray(64, 'x'), QIODevice::ReadOnly);
    QVERIFY(AsfStreamIo::instance()->readTags_E(&other, types, nullptr, &parent).isEmpty());
}

void TestAsfStreamIo::metadataObjects_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("items");

    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC");
    QTest::newRow("no metadata objects") << asfFile({paddingObject(30)}) << QStringList{};
    // Neither the blank title nor the rating "x" gives an item, and the other three objects hold
    // zero records. With no item at all there is no tag either.
    QTest::newRow("metadata objects without content")
        << asfFile({contentDescription({" ", "", "", "", "x"}), extendedContentDescription({}),
                    metadataObject(AsfUuids::uuidMetadata, {}), metadataObject(AsfUuids::uuidMetadataLibrary, {})})
        << QStringList{};
    QTest::newRow("blank title, author with a trailing blank")
        << asfFile({contentDescription({"  ", "A ", "", "", ""})}) << QStringList{"11=A "};
    // Five texts but four items: the rating "R" is not taken over.
    QTest::newRow("content description") << asfFile({contentDescription({"T", "A", "C", "D", "R"})})
                                         << QStringList{"104=T", "11=A", "26=C", "21=D"};
    QTest::newRow("branding without image, empty copyright URL") << asfFile({branding(QByteArray(), QByteArray())})
                                                                 << QStringList{"26="};
    QTest::newRow("branding with image and copyright URL")
        << asfFile({branding(png, "http://c")}) << QStringList{"16=", "26=http://c"};
    // Writers put the first value of a name into the Extended Content Description Object and the
    // further ones into the Metadata Library Object.
    QTest::newRow("the same attribute in two objects")
        << asfFile({extendedContentDescription({textRecord("WM/AlbumArtist", "E")}),
                    metadataObject(AsfUuids::uuidMetadataLibrary, {textRecord("WM/AlbumArtist", "L")})})
        << QStringList{"2=E", "2=L"};
    // The objects lie in the file in another order than the one expected. The items come from the
    // Content Description, Metadata, Extended Content Description, Metadata Library and Branding
    // Objects in turn, wherever these are placed.
    QTest::newRow("reading order")
        << asfFile({branding(QByteArray(), "B"), contentDescription({"T", "", "", "", ""}),
                    extendedContentDescription({textRecord("WM/Composer", "E")}),
                    metadataObject(AsfUuids::uuidMetadataLibrary, {textRecord("WM/Conductor", "L")}),
                    metadataObject(AsfUuids::uuidMetadata, {textRecord("WM/Mood", "M")})})
        << QStringList{"104=T", "62=M", "23=E", "25=L", "26=B"};
    QTest::newRow("metadata inside the header extension")
        << asfFile({asfExtensionObject(AsfUuids::uuidExtendedHeader,
                                       {metadataObject(AsfUuids::uuidMetadata, {textRecord("WM/Mood", "M")})})})
        << QStringList{"62=M"};
    QTest::newRow("several values of one name")
        << asfFile({extendedContentDescription({textRecord("WM/Genre", "Rock"), textRecord("WM/Genre", "Pop")})})
        << QStringList{"48=Rock", "48=Pop"};
}

void TestAsfStreamIo::metadataObjects()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, items);

    MemoryStream stream(file, QIODevice::ReadOnly);
    QObject parent;
    const QList<AudioTag *> tags = AsfStreamIo::instance()->readTags_E(&stream, {}, nullptr, &parent);
    // A file without items must give an empty list, not a tag that holds nothing.
    if (items.isEmpty()) {
        QVERIFY(tags.isEmpty());
        return;
    }
    QCOMPARE(tags.size(), 1);
    QCOMPARE(itemTexts(tags.first()), items);
}

void TestAsfStreamIo::tagInfo()
{
    // The Content Description Object at offset 120, the Extended Content Description Object at 200.
    const QByteArray content = contentDescription({"T", "", "", "", ""});
    const QByteArray extended = extendedContentDescription({textRecord("WM/Composer", "C")});
    // The header's own fields take 30 bytes (24, then a four-byte count and two more), and 30 + 90
    // = 120. The second padding object fills up to 200 whatever the size of the content
    // description, provided at least 24 bytes are left for it.
    const QByteArray file =
        asfFile({paddingObject(90), content, paddingObject(200 - 120 - content.size()), extended});
    MemoryStream stream(QByteArray(50, 'I') + file, QIODevice::ReadOnly);
    // Reading starts at the current position, behind 50 bytes that are not ASF. The offset in the
    // TagInfo is still counted from the start of the stream, so 50 + 120 = 170 is expected.
    stream.seek_E(50);
    QObject parent;
    const QList<AudioTag *> tags = AsfStreamIo::instance()->readTags_E(&stream, {}, nullptr, &parent);
    QCOMPARE(tags.size(), 1);
    const TagInfo *info = tags.first()->info();
    QVERIFY(info);
    QCOMPARE(info->tagType(), AudioTagType::Asf);
    QCOMPARE(info->offset(), qint64(50 + 120));
    // The size counts both objects with their 24-byte heads and leaves out the padding between
    // them. The data holds the payloads alone, so it is 48 bytes shorter than the size.
    QCOMPARE(info->size(), content.size() + extended.size());
    QCOMPARE(info->data(), content.mid(24) + extended.mid(24));
    QCOMPARE(info->isPrepended(), true);

    // Without a data object nothing says where the audio is.
    MemoryStream headerOnly(asfHeaderObject(AsfUuids::uuidHeader, {content}), QIODevice::ReadOnly);
    const QList<AudioTag *> alone = AsfStreamIo::instance()->readTags_E(&headerOnly, {}, nullptr, &parent);
    QCOMPARE(alone.size(), 1);
    QVERIFY(!alone.first()->info()->contains(TagInfo::PrependedKey));
}

void TestAsfStreamIo::largeCovers_data()
{
    // The image bytes of a large cover in a Metadata or Metadata Library Object are read apart from
    // the rest of the object where its fields lie in its first bytes; every reading gives the same.
    QTest::addColumn<QUuid>("object");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("imageSize");
    QTest::addColumn<bool>("picture");

    const QUuid library = AsfUuids::uuidMetadataLibrary;
    QTest::newRow("library") << library << "WM/Picture" << "front" << 100000 << true;
    QTest::newRow("metadata") << QUuid(AsfUuids::uuidMetadata) << "WM/Picture" << "" << 70000 << true;
    QTest::newRow("small image") << library << "WM/Picture" << "front" << 1000 << true;
    // The 3000 characters take 6000 bytes in the file, so the image begins far behind the start of
    // its record, unlike in the other rows.
    QTest::newRow("long description") << library << "WM/Picture" << QString(3000, QLatin1Char('d')) << 90000 << true;
    QTest::newRow("other bytes") << library << "WM/Other" << "front" << 90000 << false;
}

void TestAsfStreamIo::largeCovers()
{
    QFETCH(QUuid, object);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(int, imageSize);
    QFETCH(bool, picture);
    QByteArray image(imageSize, Qt::Uninitialized);
    // The pattern repeats after 2048 bytes, so an image cut or shifted by a few bytes does not
    // compare equal, as it could with constant bytes. The product stays within an int: 100000 *
    // 7919 is about 792 million.
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((i * 7919) >> 3);
    // The value of a picture: picture type 3, the image length in four bytes, MIME type,
    // description, image.
    const QByteArray value = '\3' + asfLe(quint64(image.size()), 4) + asfText("image/jpeg") + asfText(description) + image;
    // The text records on both sides show that the reader finds its place again behind the image.
    // A wrong step over the image bytes would lose or damage "after".
    const QByteArray records = metadataObject(object, {textRecord("WM/Mood", "before"), {name, value, 1},
                                                       textRecord("WM/Conductor", "after")});
    MemoryStream stream(asfFile({records}), QIODevice::ReadOnly);
    QObject parent;
    const QList<AudioTag *> tags = AsfStreamIo::instance()->readTags_E(&stream, {}, nullptr, &parent);
    QCOMPARE(tags.size(), 1);
    const AudioTag *tag = tags.first();
    // The TagInfo must hold the complete payload, image included, even where the image was read
    // separately.
    QCOMPARE(tag->info()->data(), records.mid(24));
    QCOMPARE(tag->tagItem(TagItemType::Mood, 0)->toString(QString()), QStringLiteral("before"));
    QCOMPARE(tag->tagItem(TagItemType::Conductor, 0)->toString(QString()), QStringLiteral("after"));
    // Null in the row "other bytes": a value of another name must not turn into a picture, even
    // though its bytes are built like one. It then has to come back whole as unknown data.
    const auto *cover = static_cast<const ArtworkTagItem *>(tag->tagItem(TagItemType::Artwork, 0));
    QCOMPARE(cover != nullptr, picture);
    if (cover) {
        QCOMPARE(cover->image().data(), image);
        QCOMPARE(cover->description(), description);
        QCOMPARE(int(cover->artworkType()), 3);
    } else {
        QCOMPARE(tag->tagItemCount(TagItemType::UnknownAsfData), 1);
        QCOMPARE(static_cast<const UnknownDataTagItem *>(tag->tagItem(TagItemType::UnknownAsfData, 0))->data(), value);
    }
}

void TestAsfStreamIo::recordBeyondItsObject()
{
    // The value length is 10 more than the bytes that follow, so the record runs past the end of
    // its object.
    MemoryStream stream(asfFile({metadataObject(AsfUuids::uuidMetadata, {textRecord("WM/Mood", "M")}, 10)}),
                        QIODevice::ReadOnly);
    QObject parent;
    QUAVERO_COMPARE_THROWN(AsfStreamIo::instance()->readTags_E(&stream, {}, nullptr, &parent), 0xed254e67_msg);
    // A tag that was begun before the throw must not stay behind as a child of the parent.
    QVERIFY(parent.children().isEmpty());
}

void TestAsfStreamIo::audioAttributes_data()
{
    QTest::addColumn<QByteArray>("file");
    // codec number, names, compression and bitrate type
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<int>("duration");

    const QUuid audio = AsfUuids::uuidAudioMedia;
    QTest::newRow("WMA v2 with a bitrate object")
        << asfFile({fileProperties(20000000, 0), streamProperties(audio, 0x161, 2, 44100, 16000),
                    bitrateProperties(1, 128000)})
        << "7 WMA/Windows Media Audio version 2 0 1" << 2 << 44100 << 128000 << 2000;
    // Without a bitrate object the rate comes from the bytes per second of the stream: 16000 * 8 =
    // 128000.
    QTest::newRow("PCM") << asfFile({fileProperties(20000000, 0), streamProperties(audio, 1, 1, 8000, 16000)})
                         << "14 PCM/Pulse Code Modulation 1 0" << 1 << 8000 << 128000 << 2000;
    QTest::newRow("MP3") << asfFile({fileProperties(20000000, 0), streamProperties(audio, 0x55, 2, 48000, 24000)})
                         << "0 MP3/MPEG-1 Layer 3 0 1" << 2 << 48000 << 192000 << 2000;
    QTest::newRow("unknown format tag") << asfFile({streamProperties(audio, 0x999, 2, 44100, 0)})
                                        << "7 / 2 1" << 2 << 44100 << 0 << 0;
    // The video stream comes first, and the audio stream behind it is not used, so codec, channels
    // and sample rate stay unknown. The bit rate is completed from the data: 8 bytes are 64 bits,
    // over 2 seconds that is 32.
    QTest::newRow("video stream first")
        << asfFile({fileProperties(20000000, 0), streamProperties(videoMedia, 0x161, 2, 44100, 16000),
                    streamProperties(audio, 0x161, 2, 44100, 16000)})
        << "7 / 2 1" << 0 << 0 << 32 << 2000;
    // 2000000000 units of 100 ns are 200000 ms, and less 3000 ms of preroll that is 197000. In the
    // next row 1000 - 3000 would be negative and must give 0.
    QTest::newRow("play duration less the preroll") << asfFile({fileProperties(2000000000, 3000)})
                                                    << "7 / 2 1" << 0 << 0 << 0 << 197000;
    QTest::newRow("preroll longer than the play duration") << asfFile({fileProperties(10000000, 3000)})
                                                           << "7 / 2 1" << 0 << 0 << 0 << 0;
    QTest::newRow("duration from the extended stream properties")
        << asfFile({fileProperties(0, 0), asfExtensionObject(AsfUuids::uuidExtendedHeader,
                                                             {extendedStreamProperties(0, 180000)})})
        << "7 / 2 1" << 0 << 0 << 0 << 180000;
    // 1600000 bytes are 12800000 bits, which take 100 seconds at 128000 bits per second. The next
    // row runs the same numbers the other way round.
    QTest::newRow("duration completed from the bit rate")
        << asfFile({bitrateProperties(1, 128000)}, 1600000) << "7 / 2 1" << 0 << 0 << 128000 << 100000;
    QTest::newRow("bit rate completed from the duration")
        << asfFile({fileProperties(1000000000, 0)}, 1600000) << "7 / 2 1" << 0 << 0 << 128000 << 100000;
    // Eight times 0xFFFFFFFF does not fit into an int, so the largest int is expected rather than
    // a wrapped number.
    QTest::newRow("bytes per second beyond a 32-bit bit rate")
        << asfFile({streamProperties(audio, 0x161, 2, 44100, 0xFFFFFFFF)}) << "7 WMA/Windows Media Audio version 2 0 1"
        << 2 << 44100 << std::numeric_limits<int>::max() << 0;
    // The record with 99 lies behind a count of 0 and is ignored. The 32 comes from the 8 audio
    // bytes and the 2 seconds.
    QTest::newRow("no bitrate records") << asfFile({fileProperties(20000000, 0), bitrateProperties(0, 99)})
                                        << "7 / 2 1" << 0 << 0 << 32 << 2000;
}

void TestAsfStreamIo::audioAttributes()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, codec);
    QFETCH(int, channels);
    QFETCH(int, sampleRate);
    QFETCH(int, bitrate);
    QFETCH(int, duration);

    MemoryStream stream(file, QIODevice::ReadOnly);
    const AudioAttributes attributes = AsfStreamIo::instance()->readAudioAttributes_E(&stream, nullptr);
    QVERIFY(attributes.valid);
    QCOMPARE(attributes.containerType, AudioContainerType::Asf);
    // Five values are folded into one text so that a row can state them in a single column. An
    // unknown codec leaves both names empty, which reads "7 / 2 1".
    QCOMPARE(QStringLiteral("%1 %2/%3 %4 %5")
                 .arg(int(attributes.codec))
                 .arg(attributes.codecName, attributes.codecFullName)
                 .arg(int(attributes.compressionType))
                 .arg(int(attributes.bitrateType)),
             codec);
    QCOMPARE(attributes.channels, channels);
    QCOMPARE(attributes.sampleRate, sampleRate);
    QCOMPARE(attributes.bitrate, bitrate);
    QCOMPARE(attributes.duration, duration);
    QCOMPARE(attributes.bitsPerSample, 0);
    QCOMPARE(attributes.streamSize, qint64(file.size()));
    // The size of the Header Object is stored at byte 16 of the file. What remains behind it, less
    // the 24-byte head of the Data Object, is the audio.
    const int headerSize = int(qFromLittleEndian<quint64>(file.constData() + 16));
    QCOMPARE(attributes.audioSize, qint64(file.size() - headerSize - 24));
}

void TestAsfStreamIo::bitrateRecordCutShort()
{
    // The count promises one record, but the object ends after its stream number, so the four
    // bytes of the bit rate are missing.
    const QByteArray cut = asfObject(AsfUuids::uuidBitrateProperties, asfLe(1, 2) + asfLe(1, 2));
    MemoryStream stream(asfFile({cut}), QIODevice::ReadOnly);
    QUAVERO_COMPARE_THROWN(AsfStreamIo::instance()->readAudioAttributes_E(&stream, nullptr), 0xed254e67_msg);
}

} // namespace AsfStreamIoTests

// A class with Q_OBJECT that is defined in a .cpp file needs its moc output included in that file,
// hence the include after the main macro.
QUAVERO_TEST_GUILESS_MAIN(AsfStreamIoTests::TestAsfStreamIo)
#include "tst_asfstreamio.moc"
