// The RIFF reader-writer on hand-built files: where the tags it reads lie, which chunks a write
// keeps, removes and adds for the requested tag types, when the freed space becomes padding and
// when the audio moves instead, and the audio attributes of PCM and byte-rate formats.
#include "support/TestMain.h"

#include "support/RiffTestBytes.h"
#include "support/TestCatalogue.h"
#include "support/TestMetaTypes.h"
#include "support/ThrownException.h"

#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/TagInfo.h"
#include "tagutil/streamio/RiffChunk.h"
#include "tagutil/streamio/RiffStreamIo.h"
#include "tagutil/tagio/Id3v2TagIo.h"

#include <limits>

namespace RiffStreamIoTests {

using namespace TestSupport;

namespace {

// An "id3 " chunk holding an ID3v2.3 tag with the title.
QByteArray id3Chunk(const QString &title)
{
    AudioTag tag;
    tag.setTagValue(TagItemType::Title, title, 0);
    AudioTaggingOptions options;
    // Without padding the chunk's size follows from the title alone, which lets writeTypes_data
    // work out the expected sizes from a second chunk made with the same title.
    options.id3v2.preferredPaddingSize = 0;
    MemoryStream memory;
    Id3v2TagIo::instance()->writeTag_E(&memory, &tag, &options);
    return riffChunk("id3 ", memory.data_E());
}

// The fill adds zero bytes behind the one that ends the text, which enlarges the chunk without
// changing the title. "Old" gives 12 bytes of list header, 8 of chunk header and 4 of text, 24 in
// all.
QByteArray infoList(const QString &title, int fill = 0)
{
    return riffContainer("LIST", "INFO", {riffChunk("INAM", title.toLatin1() + QByteArray(1 + fill, '\0'))});
}

// The root's children as ids, padding chunks with their size.
QString layout(const QByteArray &bytes)
{
    MemoryStream stream(bytes, QIODevice::ReadOnly);
    QObject owner;
    const QSysInfo::Endian endian = checkRiffHeader_E(&stream);
    // The header check has moved the stream, and the tree is read from the root chunk, so the
    // position goes back to 0.
    stream.seek_E(0);
    const QList<RiffChunk *> chunks = readRiffChunkTree_E(&stream, bytes.size(), endian, &owner);
    QStringList ids;
    // The total size includes the 8 bytes of the chunk header, so a "JUNK" chunk with 12 bytes of
    // content reads "JUNK20". Ids keep their trailing space, as in "fmt " and "PAD ".
    for (const RiffChunk *child : chunks.first()->children)
        ids << (child->id == QLatin1String("JUNK") ? child->id + QString::number(child->totalSize) : child->id);
    return ids.join(QLatin1Char(','));
}

// The tag belongs to the parent, so a test can pass the result straight to the writer without
// deleting it.
AudioTag *titleTag(const QString &title, QObject *parent)
{
    auto *tag = new AudioTag(parent);
    tag->setTagValue(TagItemType::Title, title, 0);
    return tag;
}

} // namespace

// Most tests build a file from the chunk helpers, run one operation of RiffStreamIo on a
// MemoryStream and compare the outcome with layout, offsets or whole bytes. The _data slots supply
// the rows.
class TestRiffStreamIo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { loadCatalogue(QStringLiteral(":/translations/tagutil.xml")); }

    void readTagInfo()
    {
        const QByteArray fmt = riffPcmFormatChunk();
        const QByteArray first = infoList(QStringLiteral("One"));
        const QByteArray id3 = id3Chunk(QStringLiteral("Id3 title"));
        const QByteArray data = riffChunk("data", riffAudio(10));
        const QByteArray second = riffContainer("LIST", "INFO", {riffChunk("IART", "Two")});
        // The two INFO lists are separated by the ID3v2 chunk and the audio, so the test can tell
        // a merged tag from one that only covers the first list.
        const QByteArray bytes = riffWave({fmt, first, id3, data, second});
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        QObject owner;
        const QList<AudioTag *> tags = RiffStreamIo::instance()->readTags_E(&stream, {}, nullptr, &owner);
        QCOMPARE(tags.size(), 2);

        // Both lists make one tag that starts at the first and counts both.
        const AudioTag *riff = tags.at(0);
        QCOMPARE(riff->parent(), &owner);
        QCOMPARE(riff->tagType(), AudioTagType::Riff);
        QCOMPARE(riff->tagString(TagItemType::Title, 0), QStringLiteral("One"));
        QCOMPARE(riff->tagString(TagItemType::Artist, 0), QStringLiteral("Two"));
        // The root header, "RIFF", size and "WAVE", takes 12 bytes, and the format chunk comes
        // before the first list.
        QCOMPARE(riff->info()->offset(), qint64(12 + fmt.size()));
        // The size is the sum of the two lists with their headers. It leaves out the chunks
        // between them, so offset plus size is not the end of the tag in the file.
        QCOMPARE(riff->info()->size(), first.size() + second.size());
        // Each list adds the four bytes of its list type to the data.
        QCOMPARE(riff->info()->data(), QByteArray("INFOINFO"));
        // The first list decides: it lies before "data", although the second one follows it.
        QVERIFY(riff->info()->isPrepended());

        // The ID3v2 tag's offsets are those in the file.
        const AudioTag *id3v2 = tags.at(1);
        QCOMPARE(id3v2->parent(), &owner);
        QCOMPARE(id3v2->tagType(), AudioTagType::Id3v2);
        QCOMPARE(id3v2->tagString(TagItemType::Title, 0), QStringLiteral("Id3 title"));
        const qint64 id3Offset = 12 + fmt.size() + first.size();
        // The ID3v2 tag starts after the 8 bytes of the chunk header, and its body after another
        // 10 for the ID3v2 header. The last check reads "ID3" at that offset in the file itself.
        QCOMPARE(id3v2->info()->offset(), id3Offset + 8);
        QCOMPARE(id3v2->info()->bodyOffset(), id3Offset + 8 + 10);
        QVERIFY(id3v2->info()->isPrepended());
        QCOMPARE(bytes.mid(int(id3v2->info()->offset()), 3), QByteArray("ID3"));
    }

    void readRequestedTypes_data()
    {
        QTest::addColumn<QList<AudioTagType>>("types");
        QTest::addColumn<QList<AudioTagType>>("found");
        using L = QList<AudioTagType>;
        // An empty list of types stands for all of them.
        QTest::newRow("all") << L{} << L{AudioTagType::Riff, AudioTagType::Id3v2};
        QTest::newRow("RIFF") << L{AudioTagType::Riff} << L{AudioTagType::Riff};
        QTest::newRow("ID3v2") << L{AudioTagType::Id3v2} << L{AudioTagType::Id3v2};
        // A type that RIFF files do not carry gives an empty result and not an exception.
        QTest::newRow("neither") << L{AudioTagType::Ape} << L{};
    }

    void readRequestedTypes()
    {
        QFETCH(QList<AudioTagType>, types);
        QFETCH(QList<AudioTagType>, found);
        const QByteArray bytes = riffWave({riffPcmFormatChunk(), riffChunk("data", riffAudio(4)),
                                           infoList(QStringLiteral("T")), id3Chunk(QStringLiteral("I"))});
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        QObject owner;
        QList<AudioTagType> read;
        for (const AudioTag *tag : RiffStreamIo::instance()->readTags_E(&stream, types, nullptr, &owner)) {
            read << tag->tagType();
            QVERIFY(!tag->info()->isPrepended()); // both lie after "data"
        }
        QCOMPARE(read, found);
    }

    void invalidTree()
    {
        // A root without children, as a file cut after its header leaves it.
        const QByteArray bytes("RIFF\4\0\0\0WAVE", 12);
        MemoryStream stream(bytes, QIODevice::ReadWrite);
        QObject owner;
        QUAVERO_COMPARE_THROWN(RiffStreamIo::instance()->readTags_E(&stream, {}, nullptr, &owner), 0x94645165_msg);
        QUAVERO_COMPARE_THROWN(RiffStreamIo::instance()->writeTags_E(&stream, titleTag("T", &owner), {}, nullptr),
                               0xcf6650fb_msg);
        QUAVERO_COMPARE_THROWN(RiffStreamIo::instance()->readAudioAttributes_E(&stream, nullptr), 0xcb3bee4f_msg);
        // The failed write must leave the stream untouched, so the tree has to be checked before
        // the first byte is changed.
        QCOMPARE(stream.data_E(), bytes);
    }

    // Which chunks a write removes, keeps and adds, by the tag types it concerns. The padding
    // chunks go whatever the types; what is freed in front of "data" becomes one "JUNK" chunk.
    void writeTypes_data()
    {
        QTest::addColumn<QList<AudioTagType>>("types");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QString>("chunks");
        using L = QList<AudioTagType>;
        // The sizes are measured on chunks built like those writeTypes puts in its file, so the
        // expected layouts follow if the helpers change. The padding is 8 + 12 bytes for "JUNK"
        // and 8 + 2 for "PAD ".
        const int info = infoList(QStringLiteral("Old")).size();
        const int id3 = id3Chunk(QStringLiteral("Old")).size();
        const int padding = 20 + 10;
        auto junk = [](int size) { return QStringLiteral("JUNK%1").arg(size); };
        QTest::newRow("all") << L{} << false
                             << "fmt ," + junk(info + id3 + padding) + ",data,LIST,id3 ";
        // The ID3v2 chunk is kept but moves up to follow the format chunk. The space of the old
        // list and of both padding chunks, 24 + 30 bytes, is joined into one "JUNK" chunk of 54
        // directly before "data".
        QTest::newRow("RIFF only") << L{AudioTagType::Riff} << false
                                   << "fmt ,id3 ," + junk(info + padding) + ",data,LIST";
        QTest::newRow("ID3v2 only") << L{AudioTagType::Id3v2} << false
                                    << "fmt ,LIST," + junk(id3 + padding) + ",data,id3 ";
        // Deleting frees the same space as writing all types, but nothing is added after the
        // audio.
        QTest::newRow("delete all") << L{} << true << "fmt ," + junk(info + id3 + padding) + ",data";
        QTest::newRow("delete RIFF") << L{AudioTagType::Riff} << true
                                     << "fmt ,id3 ," + junk(info + padding) + ",data";
        // When no requested type belongs to RIFF, the file keeps its layout, and even the two
        // padding chunks stay.
        QTest::newRow("neither") << L{AudioTagType::Ape} << false << "fmt ,LIST,id3 ,JUNK20,PAD ,data,cust";
    }

    void writeTypes()
    {
        QFETCH(QList<AudioTagType>, types);
        QFETCH(bool, remove);
        QFETCH(QString, chunks);
        const QByteArray audio = riffAudio(100);
        const QByteArray bytes = riffWave({riffPcmFormatChunk(), infoList(QStringLiteral("Old")),
                                           id3Chunk(QStringLiteral("Old")), riffChunk("JUNK", QByteArray(12, '\0')),
                                           riffChunk("PAD ", QByteArray(2, '\0')), riffChunk("data", audio),
                                           riffChunk("cust", "kept")});
        // The offset is taken before the write, as the audio is expected at the same place
        // afterwards.
        const int dataOffset = bytes.indexOf("data");
        MemoryStream stream(bytes, QIODevice::ReadWrite);
        QObject owner;
        if (remove)
            RiffStreamIo::instance()->deleteTags_E(&stream, types, nullptr);
        else
            RiffStreamIo::instance()->writeTags_E(&stream, titleTag("New", &owner), types, nullptr);
        const QByteArray written = stream.data_E();
        // The unknown chunk after "data" stays; the new chunks follow the kept ones.
        const QString expected = chunks.endsWith(QLatin1String("cust")) ? chunks
                                 : chunks.replace(QLatin1String(",data"), QLatin1String(",data,cust"));
        QCOMPARE(layout(written), expected);
        // All space freed before the audio has become padding, so "data" has not moved. Its
        // content starts 8 bytes after the id, behind the size field.
        QCOMPARE(written.indexOf("data"), dataOffset);
        QCOMPARE(written.mid(dataOffset + 8, audio.size()), audio);
    }

    // Where the freed space goes: into a "JUNK" chunk in front of "data" when it is at most the
    // maximum padding size, so that "data" stays; otherwise "data" moves. A second save changes
    // nothing.
    void padding_data()
    {
        QTest::addColumn<QList<QByteArray>>("before");
        QTest::addColumn<QList<QByteArray>>("after");
        QTest::addColumn<int>("maximumPaddingSize");
        QTest::addColumn<int>("junk"); // 0: none
        QTest::addColumn<int>("dataMove");
        using B = QList<QByteArray>;
        // The fill is what 300 bytes leave after 12 for the list header, 8 for the chunk header
        // and 6 for "Title" with its zero byte, thus 274. The rows below rely on the exact total,
        // so it is verified first.
        const QByteArray info300 = infoList(QStringLiteral("Title"), 300 - 12 - 8 - 6);
        QVERIFY(info300.size() == 300);
        QTest::newRow("300 bytes before data") << B{info300} << B{} << 8192 << 300 << 0;
        // The limit is inclusive: 300 freed bytes still become padding at a maximum of 300.
        QTest::newRow("300 bytes, maximum 300") << B{info300} << B{} << 300 << 300 << 0;
        // With 300 bytes over the limit of 256 no padding is written at all, not even a part of
        // it, and "data" moves forward by the full 300.
        QTest::newRow("300 bytes, maximum 256") << B{info300} << B{} << 256 << 0 << -300;
        QTest::newRow("300 bytes, maximum 0") << B{info300} << B{} << 0 << 0 << -300;
        // The list's content is 8 + 4 + 3 = 15 bytes, 23 with the header. The pad byte that brings
        // an odd chunk to an even length is freed too, which makes 24.
        QTest::newRow("odd chunk counts its pad byte")
            << B{riffChunk("LIST", QByteArray("INFOINAM") + riffSize(3) + "abc")} << B{} << 8192 << 24 << 0;
        // With their headers the chunks take 100 and 50 bytes, and one "JUNK" chunk of 150
        // replaces them.
        QTest::newRow("padding chunks add up")
            << B{riffChunk("JUNK", QByteArray(92, '\0')), riffChunk("PAD ", QByteArray(42, '\0'))} << B{} << 8192
            << 150 << 0;
        // Space freed behind the audio needs no padding: the old list and the "JUNK" chunk
        // disappear, and "data" stays where it is even at a maximum of 0.
        QTest::newRow("metadata after data") << B{} << B{info300, riffChunk("JUNK", QByteArray(10, '\0'))} << 0 << 0
                                             << 0;
        // An unknown chunk is not removed, so nothing is freed and the new list is just added at
        // the end.
        QTest::newRow("nothing removed") << B{riffChunk("cust", "x")} << B{} << 8192 << 0 << 0;
    }

    void padding()
    {
        QFETCH(QList<QByteArray>, before);
        QFETCH(QList<QByteArray>, after);
        QFETCH(int, maximumPaddingSize);
        QFETCH(int, junk);
        QFETCH(int, dataMove);
        // The odd length gives the data chunk a pad byte, which the new list has to follow.
        const QByteArray audio = riffAudio(1001);
        const QByteArray bytes = riffWave(QList<QByteArray>{riffPcmFormatChunk()} + before
                                          + QList<QByteArray>{riffChunk("data", audio)} + after);
        const int dataOffset = bytes.indexOf("data");
        AudioTaggingOptions options;
        options.riff.maximumPaddingSize = maximumPaddingSize;
        QObject owner;
        const AudioTag *tag = titleTag("New title", &owner);

        MemoryStream stream(bytes, QIODevice::ReadWrite);
        RiffStreamIo::instance()->writeTags_E(&stream, tag, {AudioTagType::Riff}, &options);
        const QByteArray once = stream.data_E();
        const int newOffset = once.indexOf("data");
        QCOMPARE(newOffset, dataOffset + dataMove);
        QCOMPARE(once.mid(newOffset + 8, audio.size()), audio);
        const QStringList chunks = layout(once).split(QLatin1Char(','));
        const int junkIndex = chunks.indexOf(QStringLiteral("JUNK%1").arg(junk));
        QCOMPARE(junkIndex >= 0, junk > 0);
        // The padding must lie directly before the audio, behind the chunks that are kept.
        if (junk > 0)
            QCOMPARE(chunks.at(junkIndex + 1), QStringLiteral("data"));
        QCOMPARE(chunks.last(), QStringLiteral("LIST"));
        // The root's size field states the new size.
        QCOMPARE(qFromLittleEndian<quint32>(once.constData() + 4), quint32(once.size() - 8));

        // The second save removes the padding and the list of the first and must arrive at the
        // same bytes, so repeated saves neither grow the file nor move the audio.
        RiffStreamIo::instance()->writeTags_E(&stream, tag, {AudioTagType::Riff}, &options);
        QCOMPARE(stream.data_E().toHex(), once.toHex());
    }

    // A RIFX file keeps big-endian sizes at every level.
    void rifx()
    {
        const QByteArray audio = riffAudio(6);
        const QByteArray bytes = riffWave({riffPcmFormatChunk(true), riffChunk("data", audio, true)}, true);
        MemoryStream stream(bytes, QIODevice::ReadWrite);
        QObject owner;
        RiffStreamIo::instance()->writeTags_E(&stream, titleTag("T", &owner), {AudioTagType::Riff}, nullptr);
        // Nothing is freed, so the expected file has no padding, only the list at the end. The
        // sizes of the root, the list and the title chunk are all big-endian, and the whole file
        // is compared.
        const QByteArray expected = riffWave({riffPcmFormatChunk(true), riffChunk("data", audio, true),
                                              riffContainer("LIST", "INFO", {riffChunk("INAM", QByteArray("T\0", 2), true)},
                                                            true)},
                                             true);
        QCOMPARE(stream.data_E().toHex(), expected.toHex());
        const QList<AudioTag *> tags = RiffStreamIo::instance()->readTags_E(&stream, {}, nullptr, &owner);
        QCOMPARE(tags.size(), 1);
        QCOMPARE(tags.first()->tagString(TagItemType::Title, 0), QStringLiteral("T"));
    }

    void attributes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<int>("bitsPerSample");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("bitrate");
        QTest::addColumn<qint64>("audioSize");
        QTest::addColumn<bool>("pcm");

        // One second of 16-bit stereo at 44100 Hz is 44100 * 2 * 2 = 176400 bytes, which gives a
        // bit rate of 176400 * 8 = 1411200. Durations are in milliseconds.
        const QByteArray second = riffChunk("data", QByteArray(176400, '\0'));
        QTest::newRow("PCM 16-bit stereo 1 s")
            << riffWave({riffPcmFormatChunk(), second}) << 2 << 44100 << 16 << 1000 << 1411200 << qint64(176400) << true;
        QTest::newRow("PCM in RIFX") << riffWave({riffPcmFormatChunk(true), riffChunk("data", QByteArray(176400, '\0'), true)}, true)
                                     << 2 << 44100 << 16 << 1000 << 1411200 << qint64(176400) << true;
        // A zero sample rate or zero bits makes the bit rate 0, and the duration is then 0 as well
        // instead of a division by zero. The attributes still count as valid.
        QTest::newRow("PCM, sample rate 0") << riffWave({riffFormatChunk(1, 2, 0, 0, 4, 16), second}) << 2 << 0 << 16
                                            << 0 << 0 << qint64(176400) << true;
        QTest::newRow("PCM, 0 bits") << riffWave({riffFormatChunk(1, 2, 44100, 0, 4, 0), second}) << 2 << 44100 << 0
                                     << 0 << 0 << qint64(176400) << true;
        // Without audio the duration and the bit rate are both 0, although the format chunk alone
        // would give a rate.
        QTest::newRow("PCM without data") << riffWave({riffPcmFormatChunk()}) << 2 << 44100 << 16 << 0 << 0
                                          << qint64(0) << true;
        // The rate is 8000 * 8 = 64000 bits per second, and 12000 bytes at 8000 per second last
        // 1.5 seconds.
        QTest::newRow("PCM 8-bit mono, 1.5 s") << riffWave({riffFormatChunk(1, 1, 8000, 8000, 1, 8),
                                                            riffChunk("data", QByteArray(12000, '\0'))})
                                               << 1 << 8000 << 8 << 1500 << 64000 << qint64(12000) << true;
        // For other formats the rate comes from the format chunk's byte rate: 352800 * 8 =
        // 2822400. The bits per sample are reported as 0 although the chunk states 32.
        QTest::newRow("float by byte rate")
            << riffWave({riffFormatChunk(3, 2, 44100, 352800, 8, 32), riffChunk("data", QByteArray(352800, '\0'))})
            << 2 << 44100 << 0 << 1000 << 2822400 << qint64(352800) << false;
        QTest::newRow("byte rate 0") << riffWave({riffFormatChunk(0xFFFE, 6, 48000, 0, 18, 24), second}) << 6
                                     << 48000 << 0 << 0 << 0 << qint64(176400) << false;
        // A byte rate whose bit rate exceeds int is held at int's limit, not wrapped.
        QTest::newRow("huge byte rate") << riffWave({riffFormatChunk(2, 2, 44100, 0xFFFFFFFF, 4, 4), second}) << 2
                                        << 44100 << 0 << 0 << std::numeric_limits<int>::max() << qint64(176400)
                                        << false;
    }

    void attributes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, channels);
        QFETCH(int, sampleRate);
        QFETCH(int, bitsPerSample);
        QFETCH(int, duration);
        QFETCH(int, bitrate);
        QFETCH(qint64, audioSize);
        QFETCH(bool, pcm);
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        const AudioAttributes attributes = RiffStreamIo::instance()->readAudioAttributes_E(&stream, nullptr);
        QVERIFY(attributes.valid);
        QCOMPARE(attributes.channels, channels);
        QCOMPARE(attributes.sampleRate, sampleRate);
        QCOMPARE(attributes.bitsPerSample, bitsPerSample);
        QCOMPARE(attributes.duration, duration);
        QCOMPARE(attributes.bitrate, bitrate);
        QCOMPARE(attributes.audioSize, audioSize);
        // The stream size is that of the whole file, while the audio size counts only the content
        // of the data chunk.
        QCOMPARE(attributes.streamSize, qint64(bytes.size()));
        QCOMPARE(attributes.containerType, AudioContainerType::Riff);
        // The pcm column decides the codec, its two names, the bit rate type and the compression
        // type together. For other formats these are unknown or empty.
        QCOMPARE(attributes.codec, pcm ? AudioCodecType::Pcm : AudioCodecType::Unknown);
        QCOMPARE(attributes.codecName, pcm ? QStringLiteral("PCM") : QString());
        QCOMPARE(attributes.codecFullName, pcm ? QStringLiteral("Pulse Code Modulation") : QString());
        QCOMPARE(attributes.bitrateType, pcm ? BitrateType::Constant : BitrateType::Unknown);
        QCOMPARE(attributes.compressionType, pcm ? CompressionType::Lossless : CompressionType::Unknown);
    }

    void attributeErrors_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // An error of 0 means that an exception is expected but its id is not compared.
        QTest::addColumn<quint32>("error");
        // The bits per sample are at offset 14 of the format chunk, so 14 bytes end just before
        // them.
        QByteArray shortFormat = riffChunk("fmt ", QByteArray(14, '\1'));
        QTest::newRow("format chunk of 14 bytes") << riffWave({shortFormat, riffChunk("data", "ab")})
                                                  << quint32(0xace2a5e6_msg);
        QTest::newRow("no format chunk") << riffWave({riffChunk("data", "ab")}) << quint32(0x0cf95901_msg);
        // "fmt" without its trailing space is another chunk.
        QTest::newRow("fmt without space") << riffWave({riffChunk(QByteArray("fmt\0", 4), QByteArray(16, '\1')), riffChunk("data", "ab")})
                                           << quint32(0x0cf95901_msg);
        // The format chunk inside a list is not the file's.
        QTest::newRow("format chunk in a list")
            << riffWave({riffContainer("LIST", "wrap", {riffPcmFormatChunk()}), riffChunk("data", "ab")})
            << quint32(0x0cf95901_msg);
        // Zero bytes contain no MPEG frame sync, so no frame can be found in them.
        QTest::newRow("MPEG without frames") << riffWave({riffFormatChunk(0x55, 2, 44100, 16000, 1, 0),
                                                          riffChunk("data", QByteArray(64, '\0'))})
                                             << quint32(0);
    }

    void attributeErrors()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(quint32, error);
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        const std::optional<Exception> thrown =
            thrownBy([&] { RiffStreamIo::instance()->readAudioAttributes_E(&stream, nullptr); });
        // The optional is checked first, because the id can be read only when something was
        // thrown.
        QVERIFY(thrown.has_value());
        if (error != 0)
            QCOMPARE(QString::number(thrown->id(), 16), QString::number(error, 16));
    }
};

} // namespace RiffStreamIoTests

// The moc output is included after the class, as its meta-object code needs the full definition.
QUAVERO_TEST_GUILESS_MAIN(RiffStreamIoTests::TestRiffStreamIo)
#include "tst_riffstreamio.moc"
