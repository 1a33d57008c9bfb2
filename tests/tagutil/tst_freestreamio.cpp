// The free-stream tag chain and reader-writer on byte-built streams: which tags are found on each
// side of the audio, where new tags go, replacing, deleting and reordering whole tags in place,
// files that are almost all tags, text "TAG" that is no ID3v1 record, and the audio range handed to
// the codec probe. After every edit the audio bytes must be exactly those the file started with.
// Last, a raw AAC file, the one stream type without a probe, loaded and saved whole.
#include "support/TestMain.h"

#include "support/AudioFrames.h"
#include "support/CodecHeaderBytes.h"
#include "support/Fixtures.h"
#include "support/Id3v2TestBytes.h"
#include "support/ExternalTool.h"
#include "support/Oracle.h"
#include "support/TagIoCalls.h"
#include "support/TestCatalogue.h"
#include "support/TestFiles.h"
#include "support/TestMetaTypes.h"
#include "support/ThrownException.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/IoStream.h"
#include "coreutil/MemoryStream.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioStream.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/TagInfo.h"
#include "tagutil/TagItem.h"
#include "tagutil/streamio/FreeStreamIo.h"
#include "tagutil/streamio/FreeStreamTagManager.h"
#include "tagutil/streamio/ICodecIo.h"
#include "tagutil/streamio/StreamIoRegistry.h"
#include "tagutil/tagio/ApeTagIo.h"
#include "tagutil/tagio/Id3v1TagIo.h"
#include "tagutil/tagio/Id3v2TagIo.h"
#include "tagutil/tagio/Lyrics3TagIo.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <memory>

namespace FreeStreamIoTests {

namespace {

// Audio stand-in: no byte sequence of it looks like any tag marker.
QByteArray audioBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 500; ++i)
        bytes += char(0x80 + (i * 7) % 100);
    return bytes;
}

// Where the frames of a native FLAC stream begin: behind the last metadata block.
int flacFramesStart(const QByteArray &bytes)
{
    int position = 4;
    for (bool last = false; !last && position + 4 <= bytes.size();) {
        last = quint8(bytes.at(position)) & 0x80;
        position += 4 + int(qFromBigEndian<quint32>(bytes.constData() + position) & 0xffffff);
    }
    return position;
}

AudioTag *tagWithTitle(const QString &title, QObject *parent = nullptr)
{
    auto *tag = new AudioTag(parent);
    for (const auto &[type, text] :
         {qMakePair(TagItemType::Title, title), qMakePair(TagItemType::Artist, QStringLiteral("Artist")),
          qMakePair(TagItemType::Lyrics, QStringLiteral("Some lyrics"))}) {
        TagItem *item = TagItem::create(type, nullptr);
        item->setValue(text);
        tag->appendTagItem(item);
    }
    return tag;
}

QByteArray syncSafe(int value)
{
    QByteArray bytes(4, '\0');
    for (int i = 3; i >= 0; --i, value >>= 7)
        bytes[i] = char(value & 0x7f);
    return bytes;
}

// An ID3v2.4 tag with a footer, as some writers put after the audio: findable from both ends.
QByteArray id3v24WithFooter(const QString &title)
{
    const QByteArray text = '\x03' + title.toUtf8();
    const QByteArray body = "TIT2" + syncSafe(text.size()) + QByteArray(2, '\0') + text;
    return "ID3" + QByteArray("\x04\x00\x10", 3) + syncSafe(body.size()) + body + "3DI"
           + QByteArray("\x04\x00\x10", 3) + syncSafe(body.size());
}

// 10 bytes of audio, the whole audio of a file that is almost all tags.
const QByteArray tinyAudio("0123456789");

// The bytes of one piece of a layout: "I2" ID3v2.3, "I2f" ID3v2.4 with footer, "A" APE, "L"
// Lyrics3v2, "V1" ID3v1, "audio" 500 bytes of audio, "tiny" 10 bytes of audio; "I2t" is an ID3v2.4
// tag with footer whose title holds, 128 bytes before the end of a file that has "tiny" after
// it, what reads as an ID3v1 record: "TAG", text, and a zero byte before the footer's bytes.
QByteArray piece(const QString &token, int index)
{
    if (token == QLatin1String("I2t"))
        return id3v24WithFooter(QString(92, QLatin1Char('x')) + "TAG" + QString(97, QLatin1Char('y'))
                                + QChar(0) + QString(7, QLatin1Char('z')));
    if (token == QLatin1String("tiny"))
        return tinyAudio;
    const QString title = QStringLiteral("%1 #%2").arg(token).arg(index);
    std::unique_ptr<AudioTag> tag(tagWithTitle(title));
    AudioTaggingOptions options;
    options.id3v2.preferredPaddingSize = 0;
    if (token == QLatin1String("I2"))
        return TestSupport::writtenTag_E(Id3v2TagIo::instance(), *tag, &options);
    if (token == QLatin1String("I2f"))
        return id3v24WithFooter(title);
    if (token == QLatin1String("A"))
        return TestSupport::writtenTag_E(ApeTagIo::instance(), *tag, &options);
    if (token == QLatin1String("L"))
        return TestSupport::writtenTag_E(Lyrics3TagIo::instance(), *tag, &options);
    if (token == QLatin1String("V1"))
        return TestSupport::writtenTag_E(Id3v1TagIo::instance(), *tag, &options);
    return audioBytes();
}

// The audio bytes of a layout.
QByteArray audioOf(const QString &layout)
{
    QByteArray bytes;
    for (const QString &token : layout.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (token == QLatin1String("audio") || token == QLatin1String("tiny"))
            bytes += piece(token, 0);
    return bytes;
}

QByteArray build(const QString &layout)
{
    QByteArray bytes;
    const QStringList tokens = layout.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 0; i < tokens.size(); ++i)
        bytes += piece(tokens.at(i), i);
    return bytes;
}

QString tokenOf(AudioTagType type)
{
    switch (type) {
    case AudioTagType::Id3v2:
        return QStringLiteral("I2");
    case AudioTagType::Ape:
        return QStringLiteral("A");
    case AudioTagType::Lyrics3:
        return QStringLiteral("L");
    case AudioTagType::Id3v1:
        return QStringLiteral("V1");
    default:
        return QStringLiteral("?");
    }
}

// What a fresh chain finds in the stream, as a layout ("I2 audio A V1"), and the bytes between the
// two sides.
struct Seen
{
    QString layout;
    QByteArray audio;
};

Seen seen(IoStream *stream)
{
    FreeStreamTagManager manager(stream, nullptr);
    QStringList tokens;
    qint64 begin = 0;
    qint64 end = stream->device()->size();
    bool audioDone = false;
    for (const TagInfo *info : manager.tagInfos()) {
        if (!info->isPrepended() && !audioDone) {
            tokens << QStringLiteral("audio");
            audioDone = true;
        }
        if (info->isPrepended())
            begin = info->offset() + info->size();
        else
            end = std::min(end, info->offset());
        tokens << tokenOf(info->tagType());
    }
    if (!audioDone)
        tokens << QStringLiteral("audio");
    stream->seek_E(begin);
    return {tokens.join(QLatin1Char(' ')), stream->read_E(end - begin)};
}

// A probe that notes where it was asked to look.
class RecordingCodec : public ICodecIo
{
public:
    AudioAttributes readAudioAttributes_E(IoStream *stream, qint64 size) const override
    {
        position = stream->device()->pos();
        this->size = size;
        AudioAttributes attributes;
        attributes.valid = true;
        attributes.duration = 42;
        return attributes;
    }
    // Takes any bytes for the audio's start.
    bool startsAudio_E(IoStream *, qint64) const override { return true; }
    mutable qint64 position = -1;
    mutable qint64 size = -1;
};

// A container reader-writer that notes where the stream stood when asked for attributes.
class PositionNotingContainer : public IAudioStreamIo
{
public:
    QList<AudioTag *> readTags_E(IoStream *stream, const QList<AudioTagType> &, const AudioTaggingOptions *,
                                 QObject *) const override
    {
        readPosition = stream->device()->pos();
        return {};
    }
    void writeTags_E(IoStream *, const AudioTag *, const QList<AudioTagType> &,
                     const AudioTaggingOptions *) const override
    {
    }
    void deleteTags_E(IoStream *, const QList<AudioTagType> &, const AudioTaggingOptions *) const override {}
    AudioAttributes readAudioAttributes_E(IoStream *stream, const ICodecIo *) const override
    {
        attributesPosition = stream->device()->pos();
        AudioAttributes attributes;
        attributes.valid = true;
        return attributes;
    }
    QList<TagItemType> supportedTags() const override { return {}; }
    mutable qint64 readPosition = -1;
    mutable qint64 attributesPosition = -1;
};

class TestAudioStream : public AudioStream
{
public:
    TestAudioStream(IoStream *stream, const StreamDescription *description)
        : AudioStream(stream, description, FreeStreamIo::instance(), nullptr)
    {
    }
};

TagInfo *rawTag(const QByteArray &bytes, qint64 offset, QObject *parent)
{
    auto *info = new TagInfo(parent);
    info->setTagType(static_cast<int>(AudioTagType::Unknown));
    info->setData(bytes);
    info->setOffset(offset);
    info->setSize(bytes.size());
    info->setBodyOffset(offset);
    return info;
}

// What a save of the file's combined tag told: the message of the exception it threw (empty when
// it saved) and the ids of the messages logged on the way, each with its arguments.
struct SaveOutcome
{
    bool saved = true;
    QString told;
    QList<LogEvent> events;

    bool logged(quint32 id) const
    {
        return std::any_of(events.cbegin(), events.cend(), [id](const LogEvent &event) { return event.id() == id; });
    }
};

SaveOutcome saveLogged(AudioFile &file)
{
    SaveOutcome outcome;
    BufferedLogger logger;
    logger.setEnabled(true);
    try {
        file.saveTag_E(AudioTagType::All);
    } catch (const Exception &exception) {
        outcome.saved = false;
        outcome.told = exception.message();
    }
    logger.setEnabled(false);
    outcome.events = logger.events();
    return outcome;
}

// Loads the file that holds the bytes at path, whose title is "Tone", gives it the title "Edited"
// and saves it. A refused save says why (a size that does not end where the audio begins, or the
// last frame that takes in what reads as its start) and leaves the bytes as they were; a saved file holds the kept bytes and the new title (in the APE tag, where the
// ID3v2 tag is kept as it is).
void checkTitleSave(const QString &path, const QByteArray &bytes, const QByteArray &kept, bool refused)
{
    TestSupport::writeFile(path, bytes);
    AudioFile file(new FileStream(path));
    file.readTag_E(AudioTagType::All, true);
    AudioTag *tag = file.tag(AudioTagType::All);
    QVERIFY(tag);
    QCOMPARE(tag->tagString(TagItemType::Title, 0), QStringLiteral("Tone"));
    QVERIFY(tag->setTagValues(TagItemType::Title, {QStringLiteral("Edited")}, false));
    const SaveOutcome outcome = saveLogged(file);
    // The message of the refused save says why: a size that does not end where the audio begins,
    // or the last frame, named, that takes in what reads as the audio's start.
    QCOMPARE(outcome.told.contains(QStringLiteral("does not begin where that size ends"))
                 || outcome.told.contains(QStringLiteral("holds what reads as the start of the audio data")),
             refused);
    QCOMPARE(!outcome.saved, refused);
    QCOMPARE(outcome.logged(0x1cef616b_msg) || outcome.logged(0x54ead139_msg), refused);
    if (refused) {
        QCOMPARE(TestSupport::readFile(path), bytes);
        return;
    }
    QVERIFY(TestSupport::readFile(path).contains(kept));
    AudioFile reloaded(new FileStream(path));
    reloaded.readTag_E(AudioTagType::All, true);
    const AudioTag *ape = reloaded.tag(AudioTagType::Ape);
    const AudioTag *titled = ape ? ape : reloaded.tag(AudioTagType::All);
    QCOMPARE(titled->tagString(TagItemType::Title, 0), QStringLiteral("Edited"));
}

// A UTF-16 comment frame of 160 bytes whose byte order mark and the description "T" after it read
// as the header of an MPEG-1 Layer I frame of 160 bytes: comments of that length one after another
// look like frames that follow each other.
QByteArray framelikeComment(int version)
{
    QByteArray data("\x01" "eng" "\xff\xfe" "T\0\0\0" "\xff\xfe", 12);
    while (data.size() < 150)
        data += QByteArray("x\0", 2);
    return TestSupport::id3Frame(version, "COMM", data);
}

// A Monkey's Audio file of one frame as the descriptor layout lays it out: descriptor, header, a
// seek table of one entry, 3,000 bytes of frame data (no decoder's, but the sizes are right).
QByteArray monkeysAudioFile()
{
    TestSupport::CodecHeaderBytes::MonkeysAudio header;
    header.headerLength = 24;
    header.seekTableLength = 4;
    header.totalFrames = 1;
    header.finalFrameBlocks = 1000;
    header.frameDataLength = 3000;
    QByteArray bytes = header.bytes();
    const QByteArray seekTable(4, '\0');
    bytes += seekTable;
    qToLittleEndian(quint32(bytes.size()), bytes.data() + bytes.size() - 4);
    return bytes + audioBytes().repeated(6);
}

// A MusePack stream version 7 file of three frames of stand-in bits, its bit stream as decoders
// read it: 32-bit little-endian words, each from its most significant bit, the first frame 8 bits
// into the word behind the 24 bytes of the header, each frame its length in 20 bits and that many
// bits; the last word filled up.
QByteArray musePackSv7File()
{
    const int lengths[] = {6001, 7517, 7999};
    QVector<bool> bits(8, false);
    for (int length : lengths) {
        for (int i = 19; i >= 0; --i)
            bits << bool((length >> i) & 1);
        for (int i = 0; i < length; ++i)
            bits << ((i * 7 + length) % 3 == 0);
    }
    while (bits.size() % 32 != 0)
        bits << false;
    QByteArray bytes = TestSupport::CodecHeaderBytes::musePackSv7(3, 0, 1152).left(24);
    for (int at = 0; at < bits.size(); at += 32) {
        quint32 word = 0;
        for (int i = 0; i < 32; ++i)
            word = word << 1 | quint32(bits.at(at + i));
        char little[4];
        qToLittleEndian(word, little);
        bytes.append(little, 4);
    }
    return bytes;
}

// A stream in memory that counts the reads that reach its bytes.
class CountingStream : public IoStream
{
public:
    explicit CountingStream(const QByteArray &bytes)
    {
        _buffer.setData(bytes);
        _buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    QIODevice *device() const override { return &_buffer; }
    int reads() const { return _buffer.reads; }

private:
    struct Buffer : QBuffer
    {
        int reads = 0;
        qint64 readData(char *data, qint64 count) override
        {
            ++reads;
            return QBuffer::readData(data, count);
        }
    };
    mutable Buffer _buffer;
};

} // namespace

class TestFreeStreamIo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml")); }

    void chainAndEdits_data();
    void chainAndEdits();
    void readReturnsTagsInStreamOrderAndProbeGetsTheAudio();
    void replacingKeepsTheRoomOfAnId3v2Tag();
    void managerMovesTheOtherTagsByTheEditedSize();
    void foreignTagInfoIsRefused();
    void offsetsThatDoNotRiseAreRefused();
    void textTagIsNoId3v1Record_data();
    void textTagIsNoId3v1Record();
    void errorsOfTheReaderWriter();
    void rawAacIsReadAndSavedWithoutAttributes();
    void containerWithId3v2InFront();
    void id3v2SizeReachingIntoTheAudio_data();
    void id3v2SizeReachingIntoTheAudio();
    void id3v2SizesLyingTogether_data();
    void id3v2SizesLyingTogether();
    void validFilesWithAudioLikeLastFrame_data();
    void validFilesWithAudioLikeLastFrame();
    void lastFrameLeavingTheAudioStartOpenIsNamed_data();
    void lastFrameLeavingTheAudioStartOpenIsNamed();
    void audioStartInsideATag_data();
    void audioStartInsideATag();
    void id3v2FooterFlagWithoutFooter_data();
    void id3v2FooterFlagWithoutFooter();
    void apeTagSizeBeforeTheAudio_data();
    void apeTagSizeBeforeTheAudio();
    void streamCutShortKeepsItsEnd_data();
    void streamCutShortKeepsItsEnd();
    void blockCutShortOfEachCodec_data();
    void blockCutShortOfEachCodec();
    void wholeStreamProvenFromItsEnd_data();
    void wholeStreamProvenFromItsEnd();
    void registryHandsOutTheFreeStreamIo();
};

void TestFreeStreamIo::chainAndEdits_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("operation"); // "write", "delete" or "order"
    QTest::addColumn<QList<AudioTagType>>("types");
    QTest::addColumn<QString>("after");

    using T = AudioTagType;
    // Locating and the order check.
    QTest::newRow("no tag") << "audio" << "audio" << "order" << QList<T>() << "audio";
    QTest::newRow("ID3v2 then APE at the start") << "I2 A audio" << "I2 A audio" << "order" << QList<T>()
                                                 << "I2 A audio";
    QTest::newRow("APE then ID3v2 at the start") << "A I2 audio" << "A I2 audio" << "order" << QList<T>()
                                                 << "I2 A audio";
    QTest::newRow("usual end chain") << "audio A L V1" << "audio A L V1" << "order" << QList<T>() << "audio A L V1";
    QTest::newRow("ID3v1 before APE at the end") << "audio V1 A" << "audio V1 A" << "order" << QList<T>()
                                                 << "audio A V1";
    QTest::newRow("every kind on both sides") << "I2 A audio I2f A L V1" << "I2 A audio I2 A L V1" << "order"
                                              << QList<T>() << "I2 A audio I2 A L V1";
    // Each kind alone at an end where it may stand: its own marker is all that shows a tag there.
    const struct
    {
        const char *name;
        const char *layout;
        const char *found;
    } alone[] = {
        {"ID3v2 alone at the start", "I2 audio", "I2 audio"},
        {"APE alone at the start", "A audio", "A audio"},
        {"ID3v2.4 alone at the end", "audio I2f", "audio I2"},
        {"APE alone at the end", "audio A", "audio A"},
        {"Lyrics3 alone at the end", "audio L", "audio L"},
        {"ID3v1 alone at the end", "audio V1", "audio V1"},
    };
    for (const auto &row : alone)
        QTest::newRow(row.name) << row.layout << row.found << "order" << QList<T>() << row.found;
    // Files that are (almost) all tags: a tag findable from both ends is listed once.
    QTest::newRow("only an ID3v2.4 tag with footer") << "I2f" << "I2 audio" << "order" << QList<T>() << "I2 audio";
    QTest::newRow("only an APE tag") << "A" << "A audio" << "order" << QList<T>() << "A audio";
    QTest::newRow("ID3v1 look-alike inside a leading tag") << "I2t tiny" << "I2 audio" << "order" << QList<T>()
                                                          << "I2 audio";

    // Writing.
    QTest::newRow("write ID3v2 into bare audio") << "audio" << "audio" << "write" << QList<T>{T::Id3v2}
                                                 << "I2 audio";
    QTest::newRow("write all into bare audio") << "audio" << "audio" << "write" << QList<T>() << "I2 audio A L V1";
    QTest::newRow("write ID3v2 where it stands only after the audio")
        << "audio I2f" << "audio I2" << "write" << QList<T>{T::Id3v2} << "I2 audio";
    QTest::newRow("write APE before ID3v1") << "audio V1" << "audio V1" << "write" << QList<T>{T::Ape}
                                            << "audio A V1";
    QTest::newRow("write APE before Lyrics3 and ID3v1")
        << "audio L V1" << "audio L V1" << "write" << QList<T>{T::Ape} << "audio A L V1";
    QTest::newRow("write APE over two APE tags") << "audio A A" << "audio A A" << "write" << QList<T>{T::Ape}
                                                 << "audio A";
    QTest::newRow("write ID3v1 over one out of order") << "audio V1 A" << "audio V1 A" << "write"
                                                       << QList<T>{T::Id3v1} << "audio A V1";
    QTest::newRow("write ID3v2 into an out-of-order start") << "A I2 audio" << "A I2 audio" << "write"
                                                            << QList<T>{T::Id3v2} << "I2 A audio";
    QTest::newRow("write Lyrics3 between APE and ID3v1") << "I2 audio A V1" << "I2 audio A V1" << "write"
                                                         << QList<T>{T::Lyrics3} << "I2 audio A L V1";
    QTest::newRow("write ID3v2 over an ID3v2.4 file without audio") << "I2f" << "I2 audio" << "write"
                                                                    << QList<T>{T::Id3v2} << "I2 audio";

    // Deleting.
    QTest::newRow("delete APE on both sides") << "I2 A audio A V1" << "I2 A audio A V1" << "delete"
                                              << QList<T>{T::Ape} << "I2 audio V1";
    QTest::newRow("delete everything") << "I2 A audio I2f A L V1" << "I2 A audio I2 A L V1" << "delete"
                                       << QList<T>() << "audio";
    QTest::newRow("delete all of a file that is almost all tags") << "I2t tiny" << "I2 audio" << "delete"
                                                                  << QList<T>() << "audio";
    QTest::newRow("delete the only tag of a file that is all tag") << "I2f" << "I2 audio" << "delete"
                                                                   << QList<T>() << "audio";
    QTest::newRow("delete ID3v1 out of order") << "audio V1 A" << "audio V1 A" << "delete" << QList<T>{T::Id3v1}
                                               << "audio A";
}

void TestFreeStreamIo::chainAndEdits()
{
    QFETCH(QString, layout);
    QFETCH(QString, found);
    QFETCH(QString, operation);
    QFETCH(QList<AudioTagType>, types);
    QFETCH(QString, after);

    const QByteArray original = build(layout);
    const QByteArray audio = audioOf(layout);
    MemoryStream stream(original);
    stream.setName(QStringLiteral("song.mp3"));
    const Seen before = seen(&stream);
    QCOMPARE(before.layout, found);
    QCOMPARE(before.audio, audio);
    QCOMPARE(FreeStreamIo::instance()->hasTags_E(&stream), found != QLatin1String("audio"));

    std::unique_ptr<AudioTag> tag(tagWithTitle(QStringLiteral("New title")));
    if (operation == QLatin1String("write")) {
        FreeStreamIo::instance()->writeTags_E(&stream, tag.get(), types, nullptr);
    } else if (operation == QLatin1String("delete")) {
        FreeStreamIo::instance()->deleteTags_E(&stream, types, nullptr);
    } else {
        FreeStreamTagManager manager(&stream, nullptr);
        manager.ensureCorrectTagOrder_E();
        // The moved TagInfo objects name the tags' new places.
        for (const TagInfo *info : manager.tagInfos()) {
            stream.seek_E(info->offset());
            QCOMPARE(stream.read_E(info->size()), info->data());
        }
    }
    const Seen result = seen(&stream);
    QCOMPARE(result.layout, after);
    QCOMPARE(result.audio, audio);
    if (operation == QLatin1String("order") && found == after)
        QCOMPARE(stream.data_E(), original);

    if (operation == QLatin1String("write")) {
        // Every written tag reads back, and a second identical save changes nothing.
        QObject parent;
        for (const AudioTag *read : FreeStreamIo::instance()->readTags_E(&stream, types, nullptr, &parent))
            if (read->tagType() != AudioTagType::Lyrics3)
                QCOMPARE(read->tagString(TagItemType::Title, 0), QStringLiteral("New title"));
        const QByteArray once = stream.data_E();
        FreeStreamIo::instance()->writeTags_E(&stream, tag.get(), types, nullptr);
        QCOMPARE(stream.data_E(), once);
    }

    // Removing every tag leaves exactly the audio.
    FreeStreamIo::instance()->deleteTags_E(&stream, {}, nullptr);
    QCOMPARE(stream.data_E(), audio);
}

void TestFreeStreamIo::readReturnsTagsInStreamOrderAndProbeGetsTheAudio()
{
    const QByteArray head = piece(QStringLiteral("I2"), 0);
    const QByteArray ape = piece(QStringLiteral("A"), 2);
    MemoryStream stream(head + audioBytes() + ape + piece(QStringLiteral("V1"), 3));
    QObject parent;
    const QList<AudioTag *> tags = FreeStreamIo::instance()->readTags_E(&stream, {}, nullptr, &parent);
    QCOMPARE(tags.size(), 3);
    QCOMPARE(tags.at(0)->tagType(), AudioTagType::Id3v2);
    QCOMPARE(tags.at(0)->tagString(TagItemType::Title, 0), QStringLiteral("I2 #0"));
    QCOMPARE(tags.at(1)->tagType(), AudioTagType::Ape);
    QCOMPARE(tags.at(1)->tagString(TagItemType::Title, 0), QStringLiteral("A #2"));
    QCOMPARE(tags.at(2)->tagType(), AudioTagType::Id3v1);
    for (const AudioTag *tag : tags)
        QCOMPARE(tag->parent(), &parent);

    const QList<AudioTag *> apeOnly =
        FreeStreamIo::instance()->readTags_E(&stream, {AudioTagType::Ape}, nullptr, &parent);
    QCOMPARE(apeOnly.size(), 1);
    QCOMPARE(apeOnly.at(0)->tagType(), AudioTagType::Ape);

    RecordingCodec codec;
    QCOMPARE(FreeStreamIo::instance()->readAudioAttributes_E(&stream, &codec).duration, 42);
    QCOMPARE(codec.position, qint64(head.size()));
    QCOMPARE(codec.size, qint64(audioBytes().size()));

    // A load's one search for the tags: the same tags, and the probe gets the same audio after them.
    RecordingCodec along;
    stream.seek_E(0);
    const IAudioStreamIo::TagsAndAttributes both =
        FreeStreamIo::instance()->readTagsAndAudioAttributes_E(&stream, {}, nullptr, &parent, &along);
    QCOMPARE(both.tags.size(), 3);
    for (int i = 0; i < tags.size(); ++i) {
        QCOMPARE(both.tags.at(i)->tagType(), tags.at(i)->tagType());
        QCOMPARE(both.tags.at(i)->tagString(TagItemType::Title, 0), tags.at(i)->tagString(TagItemType::Title, 0));
        QCOMPARE(both.tags.at(i)->parent(), &parent);
    }
    QVERIFY(both.measured);
    QCOMPARE(both.attributes.duration, 42);
    QCOMPARE(along.position, qint64(head.size()));
    QCOMPARE(along.size, qint64(audioBytes().size()));
}

void TestFreeStreamIo::replacingKeepsTheRoomOfAnId3v2Tag()
{
    // A 4,096-byte ID3v2 tag: the new, shorter one keeps its size, so the audio stays where it was.
    std::unique_ptr<AudioTag> old(tagWithTitle(QStringLiteral("Old")));
    AudioTaggingOptions options;
    options.id3v2.preferredPaddingSize = 4096 - 10 - 60;
    QByteArray head = TestSupport::writtenTag_E(Id3v2TagIo::instance(), *old, &options);
    options.id3v2.preferredPaddingSize += 4096 - head.size();
    head = TestSupport::writtenTag_E(Id3v2TagIo::instance(), *old, &options);
    QCOMPARE(head.size(), 4096);
    MemoryStream stream(head + audioBytes());
    std::unique_ptr<AudioTag> tag(tagWithTitle(QStringLiteral("New")));
    FreeStreamIo::instance()->writeTags_E(&stream, tag.get(), {AudioTagType::Id3v2}, nullptr);
    QCOMPARE(stream.device()->size(), qint64(4096 + audioBytes().size()));
    QCOMPARE(seen(&stream).audio, audioBytes());
    QObject parent;
    const QList<AudioTag *> tags = FreeStreamIo::instance()->readTags_E(&stream, {}, nullptr, &parent);
    QCOMPARE(tags.size(), 1);
    QCOMPARE(tags.at(0)->tagString(TagItemType::Title, 0), QStringLiteral("New"));
}

void TestFreeStreamIo::managerMovesTheOtherTagsByTheEditedSize()
{
    // [1,000-byte raw tag at 10][audio] with a located ID3v1 record at the end.
    const QByteArray v1 = piece(QStringLiteral("V1"), 0);
    const QByteArray audio = audioBytes();
    MemoryStream stream(audio + v1);
    FreeStreamTagManager manager(&stream, nullptr);
    QCOMPARE(manager.tagInfos().size(), 1);
    TagInfo *record = manager.tagInfos().first();
    const qint64 recordOffset = record->offset();

    // Inserting at exactly a tag's offset moves that tag.
    auto *big = rawTag(QByteArray(1000, 'b'), recordOffset, nullptr);
    manager.insertTag_E(big);
    QCOMPARE(record->offset(), recordOffset + 1000);
    QCOMPARE(stream.device()->size(), qint64(audio.size() + 1000 + 128));

    // Inserting at the end moves nothing.
    auto *last = rawTag(QByteArray(5, 'e'), stream.device()->size(), nullptr);
    manager.insertTag_E(last);
    QCOMPARE(record->offset(), recordOffset + 1000);
    QCOMPARE(big->offset(), recordOffset);

    // Replacing 1,000 bytes by 600 moves the later tags back by 400.
    auto *smaller = rawTag(QByteArray(600, 's'), -1, nullptr);
    manager.replaceTag_E(big, smaller);
    QCOMPARE(smaller->offset(), recordOffset);
    QCOMPARE(record->offset(), recordOffset + 600);
    QCOMPARE(last->offset(), recordOffset + 600 + 128);
    QCOMPARE(stream.device()->size(), qint64(audio.size() + 600 + 128 + 5));

    // Deleting removes exactly the tag's bytes.
    manager.deleteTag_E(record);
    QCOMPARE(last->offset(), recordOffset + 600);
    manager.deleteTag_E(smaller);
    manager.deleteTag_E(last);
    QVERIFY(manager.tagInfos().isEmpty());
    QCOMPARE(stream.data_E(), audio);
}

void TestFreeStreamIo::foreignTagInfoIsRefused()
{
    const QByteArray original = audioBytes() + piece(QStringLiteral("V1"), 0);
    MemoryStream stream(original);
    FreeStreamTagManager manager(&stream, nullptr);
    FreeStreamTagManager other(&stream, nullptr);
    TagInfo *foreign = other.tagInfos().first();
    QUAVERO_COMPARE_THROWN(manager.deleteTag_E(foreign), 0x6e9b1c51_msg);
    QObject parent;
    QUAVERO_COMPARE_THROWN(manager.replaceTag_E(foreign, rawTag("x", 0, &parent)), 0x28f88968_msg);
    QCOMPARE(stream.data_E(), original);
    QCOMPARE(manager.tagInfos().size(), 1);
}

void TestFreeStreamIo::offsetsThatDoNotRiseAreRefused()
{
    MemoryStream stream(audioBytes() + piece(QStringLiteral("V1"), 0));
    FreeStreamTagManager manager(&stream, nullptr);
    // An insertion appends its entry to the list, here with an offset before the last one's.
    manager.insertTag_E(rawTag("raw", 10, nullptr));
    QUAVERO_COMPARE_THROWN(manager.ensureCorrectTagOrder_E(), 0x65e39e32_msg);
}

void TestFreeStreamIo::textTagIsNoId3v1Record_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("isTag");

    QByteArray binary = "TAG" + QByteArray(125, '\0');
    for (int i = 3; i < 128; ++i)
        binary[i] = char((i * 37 + 11) % 256);
    QTest::newRow("binary bytes behind TAG") << binary << false;
    QByteArray junk = piece(QStringLiteral("V1"), 0);
    junk.replace(3 + 20, 5, QByteArray("\0\x01\x02\x03\x04", 5));
    QTest::newRow("junk after a field's zero byte") << junk << true;
    QByteArray lineBreak = piece(QStringLiteral("V1"), 0);
    lineBreak.replace(97, 6, QByteArray("a\r\nb\tc", 6));
    QTest::newRow("line breaks in the comment") << lineBreak << true;
}

void TestFreeStreamIo::textTagIsNoId3v1Record()
{
    QFETCH(QByteArray, record);
    QFETCH(bool, isTag);
    const QByteArray original = audioBytes() + record;
    MemoryStream stream(original);
    QObject parent;
    QCOMPARE(FreeStreamIo::instance()->readTags_E(&stream, {}, nullptr, &parent).size(), isTag ? 1 : 0);
    QCOMPARE(FreeStreamIo::instance()->hasTags_E(&stream), isTag);
    FreeStreamIo::instance()->deleteTags_E(&stream, {}, nullptr);
    QCOMPARE(stream.data_E(), isTag ? audioBytes() : original);
}

void TestFreeStreamIo::errorsOfTheReaderWriter()
{
    const QByteArray original = piece(QStringLiteral("I2"), 0) + audioBytes();
    MemoryStream stream(original);
    QUAVERO_COMPARE_THROWN(FreeStreamIo::instance()->writeTags_E(&stream, nullptr, {}, nullptr), 0x42a2aa0e_msg);
    QCOMPARE(stream.data_E(), original);
    QUAVERO_COMPARE_THROWN(FreeStreamIo::instance()->readAudioAttributes_E(&stream, nullptr), 0x704c90f7_msg);
    {
        // Without a probe a load still gets the tags; the failure to measure is logged.
        BufferedLogger logger;
        logger.setEnabled(true);
        QObject parent;
        const IAudioStreamIo::TagsAndAttributes both =
            FreeStreamIo::instance()->readTagsAndAudioAttributes_E(&stream, {}, nullptr, &parent, nullptr);
        logger.setEnabled(false);
        QCOMPARE(both.tags.size(), 1);
        QVERIFY(both.measured);
        QVERIFY(!both.attributes.valid);
        int failures = 0;
        for (const LogEvent &event : logger.events())
            failures += event.id() == 0x704c90f7_msg ? 1 : 0;
        QCOMPARE(failures, 1);
    }
    QVERIFY(FreeStreamIo::instance()->supportedTags().isEmpty());
    {
        // A file that cannot be flushed (here: one never opened) cannot be searched; the reader
        // that never throws finds no tags and logs why, instead of ending the program.
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("a.mp3"));
        TestSupport::writeFile(name, original);
        FileStream closed(name);
        BufferedLogger logger;
        logger.setEnabled(true);
        QObject parent;
        QVERIFY(FreeStreamIo::instance()->readTags_E(&closed, {}, nullptr, &parent).isEmpty());
        logger.setEnabled(false);
        QCOMPARE(logger.events().size(), 1);
        QCOMPARE(logger.events().first().id(), 0x510e203a_msg);
    }

    // A header that claims more bytes than the stream holds is no tag: the probe gets everything.
    QByteArray cut = original.left(40);
    MemoryStream shortStream(cut);
    QObject parent;
    QVERIFY(FreeStreamIo::instance()->readTags_E(&shortStream, {}, nullptr, &parent).isEmpty());
    RecordingCodec codec;
    FreeStreamIo::instance()->readAudioAttributes_E(&shortStream, &codec);
    QCOMPARE(codec.position, qint64(0));
    QCOMPARE(codec.size, qint64(40));
}

void TestFreeStreamIo::rawAacIsReadAndSavedWithoutAttributes()
{
    // A load reads the tags and says once that the audio cannot be measured; asking for the
    // attributes afterwards fails without reading the file again. A save writes the tags the table
    // gives raw AAC (ID3v2 and ID3v1) around ADTS frames that stay as they were.
    QTemporaryDir dir;
    const QString path = TestSupport::Fixtures::copy(QStringLiteral("aac/id3v24.aac"), dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(TestSupport::Fixtures::lastError()));
    const QByteArray frames = TestSupport::readFile(TestSupport::Fixtures::path(QStringLiteral("aac/plain.aac")));
    QVERIFY(!frames.isEmpty());
    const auto titleOf = [](const AudioFile &file) {
        const AudioTag *tag = file.tag(AudioTagType::All);
        return tag ? tag->tagString(TagItemType::Title, 0) : QString();
    };
    {
        AudioFile file(new FileStream(path));
        BufferedLogger logger;
        logger.setEnabled(true);
        file.readTag_E(AudioTagType::All, true);
        QCOMPARE(titleOf(file), QStringLiteral("Fixture Title"));
        QUAVERO_COMPARE_THROWN(file.attributes_E(), 0xbf81483d_msg);
        logger.setEnabled(false);
        int unmeasured = 0;
        for (const LogEvent &event : logger.events())
            unmeasured += event.id() == 0x704c90f7_msg ? 1 : 0;
        QCOMPARE(unmeasured, 1);
        QVERIFY(file.tag(AudioTagType::All)->setTagValues(TagItemType::Title, {QStringLiteral("Edited Title")}, false));
        file.saveTag_E(AudioTagType::All);
    }
    QVERIFY(TestSupport::readFile(path).contains(frames));
    AudioFile reloaded(new FileStream(path));
    reloaded.readTag_E(AudioTagType::All, true);
    QCOMPARE(titleOf(reloaded), QStringLiteral("Edited Title"));

    const QJsonObject seen = TestSupport::Oracle::mutagen(path);
    QVERIFY2(!seen.isEmpty(), qPrintable(TestSupport::Oracle::lastError()));
    const QJsonObject id3v2 = seen[QStringLiteral("id3")].toObject()[QStringLiteral("frames")].toObject();
    const QJsonObject id3v1 = seen[QStringLiteral("id3v1")].toObject();
    QCOMPARE(id3v2[QStringLiteral("TIT2")].toArray().first().toString(), QStringLiteral("Edited Title"));
    QCOMPARE(id3v2[QStringLiteral("TPE1")].toArray().first().toString(), QStringLiteral("Fixture Artist"));
    QCOMPARE(id3v1[QStringLiteral("TIT2")].toArray().first().toString(), QStringLiteral("Edited Title"));
}

void TestFreeStreamIo::id3v2SizeReachingIntoTheAudio_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<char>("padding");
    // How far the tag's size claims beyond its padding: bytes, then whole frames of the audio.
    QTest::addColumn<int>("overreach");
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("refused");
    const QString trueAudio = QStringLiteral("truaudio/plain.tta");
    const QString mpeg = QStringLiteral("mpeg/noxing.mp3");
    const QString aac = QStringLiteral("aac/plain.aac");
    const QString wavPack = QStringLiteral("wavpack/plain.wv");
    const QString flac = QStringLiteral("flac/plain.flac");
    QTest::newRow("True Audio, size right") << trueAudio << "song.tta" << '\0' << 0 << 0 << false;
    QTest::newRow("True Audio, size one too large") << trueAudio << "song.tta" << '\0' << 1 << 0 << true;
    QTest::newRow("True Audio, size three too large") << trueAudio << "song.tta" << '\0' << 3 << 0 << true;
    QTest::newRow("True Audio, size 100 too large") << trueAudio << "song.tta" << '\0' << 100 << 0 << true;
    QTest::newRow("True Audio, padding of junk") << trueAudio << "song.tta" << 'x' << 0 << 0 << false;
    QTest::newRow("True Audio, padding of junk, size 100 too large")
        << trueAudio << "song.tta" << 'x' << 100 << 0 << true;
    QTest::newRow("MPEG, size right") << mpeg << "song.mp3" << '\0' << 0 << 0 << false;
    QTest::newRow("MPEG, size one too large") << mpeg << "song.mp3" << '\0' << 1 << 0 << true;
    QTest::newRow("MPEG, size two too large") << mpeg << "song.mp3" << '\0' << 2 << 0 << true;
    QTest::newRow("MPEG, size 100 too large") << mpeg << "song.mp3" << '\0' << 100 << 0 << true;
    QTest::newRow("MPEG, size on the second frame") << mpeg << "song.mp3" << '\0' << 0 << 1 << true;
    QTest::newRow("MPEG, size on the third frame") << mpeg << "song.mp3" << '\0' << 0 << 2 << true;
    QTest::newRow("MPEG, padding of junk") << mpeg << "song.mp3" << 'x' << 0 << 0 << false;
    QTest::newRow("MPEG, padding of junk, size 100 too large") << mpeg << "song.mp3" << 'x' << 100 << 0 << true;
    QTest::newRow("MPEG, padding of junk, size on the second frame") << mpeg << "song.mp3" << 'x' << 0 << 1 << true;
    QTest::newRow("raw AAC, size right") << aac << "song.aac" << '\0' << 0 << 0 << false;
    QTest::newRow("raw AAC, size 100 too large") << aac << "song.aac" << '\0' << 100 << 0 << true;
    QTest::newRow("raw AAC, padding of junk") << aac << "song.aac" << 'x' << 0 << 0 << false;
    QTest::newRow("raw AAC, padding of junk, size on the second frame") << aac << "song.aac" << 'x' << 0 << 1 << true;
    QTest::newRow("WavPack, padding of junk") << wavPack << "song.wv" << 'x' << 0 << 0 << false;
    QTest::newRow("WavPack, padding of junk, size on the second block")
        << wavPack << "song.wv" << 'x' << 0 << 1 << true;
    QTest::newRow("FLAC, size right") << flac << "song.flac" << '\0' << 0 << 0 << false;
    // A size that reaches into the container leaves no container to load.
    QTest::newRow("FLAC, padding of junk") << flac << "song.flac" << 'x' << 0 << 0 << false;
}

void TestFreeStreamIo::id3v2SizeReachingIntoTheAudio()
{
    // An ID3v2 tag whose size takes the first audio bytes as padding, by a few bytes, into the first
    // frame or up to a later frame: the tag loads, a save is refused and leaves the file as it was.
    // Padding that is not zeros, with the audio right after the tag, is saved.
    QFETCH(QString, fixture);
    QFETCH(QString, fileName);
    QFETCH(char, padding);
    QFETCH(int, overreach);
    QFETCH(int, frames);
    QFETCH(bool, refused);
    const QByteArray audio = TestSupport::readFile(TestSupport::Fixtures::path(fixture));
    QVERIFY2(!audio.isEmpty(), qPrintable(TestSupport::Fixtures::lastError()));
    if (frames > 0) {
        const QList<int> starts = TestSupport::laterFrameStarts(audio, 0, frames);
        QCOMPARE(starts.size(), frames);
        overreach += starts.last();
    }
    const QByteArray body = TestSupport::id3Frame(4, "TIT2", "\x03Tone") + QByteArray(64, padding);
    QByteArray bytes = TestSupport::id3Tag(4, body) + audio;
    bytes.replace(6, 4, TestSupport::syncSafeBytes(quint32(body.size() + overreach)));
    QTemporaryDir dir;
    // A container's own blocks take the new title: its audio frames are what must stay.
    checkTitleSave(dir.filePath(fileName), bytes, audio.mid(audio.startsWith("fLaC") ? flacFramesStart(audio) : 0),
                   refused);
}

void TestFreeStreamIo::id3v2SizesLyingTogether_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("version");
    // What follows the title and album frames in the tag: padding, or what an older tag left.
    QTest::addColumn<QByteArray>("rest");
    // How much larger than right the tag's size and the album frame's size are (smaller when
    // negative).
    QTest::addColumn<int>("tagOverreach");
    QTest::addColumn<int>("frameOverreach");
    QTest::addColumn<bool>("refused");
    const QString trueAudio = QStringLiteral("truaudio/plain.tta");
    const QString mpeg = QStringLiteral("mpeg/noxing.mp3");
    const QString aac = QStringLiteral("aac/plain.aac");
    const QString wavPack = QStringLiteral("wavpack/plain.wv");
    const QByteArray none;
    QTest::newRow("MPEG, sizes right") << mpeg << "song.mp3" << 4 << none << 0 << 0 << false;
    QTest::newRow("MPEG, tag and last frame 1 too large") << mpeg << "song.mp3" << 3 << none << 1 << 1 << true;
    QTest::newRow("MPEG, tag and last frame 100 too large") << mpeg << "song.mp3" << 4 << none << 100 << 100 << true;
    QTest::newRow("MPEG, tag 300, last frame 100 too large") << mpeg << "song.mp3" << 4 << none << 300 << 100 << true;
    // The audio's first frame whole (417 bytes) in the album's text: frames from the tag's end on
    // are the same either way, but no text is made of them.
    QTest::newRow("MPEG, ID3v2.3, tag and last frame a whole audio frame too large")
        << mpeg << "song.mp3" << 3 << none << 417 << 417 << true;
    QTest::newRow("MPEG, ID3v2.4, tag and last frame a whole audio frame too large")
        << mpeg << "song.mp3" << 4 << none << 417 << 417 << true;
    QTest::newRow("True Audio, sizes right") << trueAudio << "song.tta" << 4 << none << 0 << 0 << false;
    QTest::newRow("True Audio, tag and last frame 3 too large")
        << trueAudio << "song.tta" << 4 << none << 3 << 3 << true;
    QTest::newRow("raw AAC, tag and last frame 100 too large") << aac << "song.aac" << 3 << none << 100 << 100 << true;
    // The ID3v2 tag is kept as it is: the APE tag must not take over the audio its frame holds.
    QTest::newRow("WavPack, tag and last frame 100 too large")
        << wavPack << "song.wv" << 4 << none << 100 << 100 << true;
    // The first block of six channels' first frame (11,256 bytes) taken in: the tag ends on the
    // frame's next block, which carries the same first samples' index.
    QTest::newRow("WavPack of six channels, tag and last frame the first block too large")
        << QStringLiteral("wavpack/six.wv") << "song.wv" << 4 << none << 11256 << 11256 << true;
    // A frame header that a cut left at the tag's end, stating 1,000 bytes.
    QByteArray cutHeader = TestSupport::id3Frame(4, "PRIV", QByteArray());
    cutHeader.replace(4, 4, TestSupport::syncSafeBytes(1000));
    QTest::newRow("MPEG, a bare frame header stating 1000, tag 1252 too large")
        << mpeg << "song.mp3" << 4 << cutHeader << 1252 << 0 << true;
    // Comments behind a broken frame, which the padding holds: no frames that run into the audio.
    const QByteArray comments = QByteArray(10, '\0') + framelikeComment(4).repeated(3) + QByteArray(20, '\0');
    QTest::newRow("MPEG, comments in the padding that look like frames")
        << mpeg << "song.mp3" << 4 << comments << 0 << 0
                                                                           << false;
    // An ADTS header without the frames that would follow it.
    QByteArray loneHeader(200, '\0');
    loneHeader.replace(40, 7, QByteArray("\xff\xf1\x50\x80\x02\x1f\xfc", 7));
    QTest::newRow("raw AAC, ID3v2.3, a lone ADTS header in the padding")
        << aac << "song.aac" << 3 << loneHeader << 0 << 0
                                                                         << false;
    // A tag size too small leaves the rest of the tag in front of the ADTS frames.
    const QByteArray padding(64, '\0');
    QTest::newRow("raw AAC, tag 20 too small") << aac << "song.aac" << 4 << padding << -20 << 0 << true;
    QTest::newRow("MPEG, tag 20 too small") << mpeg << "song.mp3" << 4 << padding << -20 << 0 << false;
}

void TestFreeStreamIo::id3v2SizesLyingTogether()
{
    // An ID3v2 tag whose size lies together with the size of its last frame, or whose last frame is
    // a header cut off from its bytes, takes the audio's first bytes into that frame: the save is
    // refused and leaves the file as it was. Bytes in the tag that only look like the audio's start
    // do not refuse it.
    QFETCH(QString, fixture);
    QFETCH(QString, fileName);
    QFETCH(int, version);
    QFETCH(QByteArray, rest);
    QFETCH(int, tagOverreach);
    QFETCH(int, frameOverreach);
    QFETCH(bool, refused);
    const QByteArray audio = TestSupport::readFile(TestSupport::Fixtures::path(fixture));
    QVERIFY2(!audio.isEmpty(), qPrintable(TestSupport::Fixtures::lastError()));
    const auto text = [version](const char *value) { return (version == 3 ? '\0' : '\3') + QByteArray(value); };
    const QByteArray title = TestSupport::id3Frame(version, "TIT2", text("Tone"));
    const QByteArray album = text("Album");
    QByteArray body = title + TestSupport::id3Frame(version, "TALB", album) + rest;
    const QByteArray albumSize = version == 4 ? TestSupport::syncSafeBytes(quint32(album.size() + frameOverreach))
                                              : TestSupport::bigEndianBytes(quint32(album.size() + frameOverreach), 4);
    body.replace(title.size() + 4, 4, albumSize);
    QByteArray bytes = TestSupport::id3Tag(version, body) + audio;
    bytes.replace(6, 4, TestSupport::syncSafeBytes(quint32(body.size() + tagOverreach)));
    QTemporaryDir dir;
    checkTitleSave(dir.filePath(fileName), bytes, audio, refused);
}

void TestFreeStreamIo::validFilesWithAudioLikeLastFrame_data()
{
    // The audio (a fixture), the file's name, the last frame or block that mutagen (ID3v2.3 or 2.4,
    // after a title frame) or metaflac (behind a title comment) writes, with its data, and the
    // padding behind it.
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("padding");
    const auto fixture = [](const char *name) { return TestSupport::readFile(TestSupport::Fixtures::path(name)); };
    const QByteArray mpeg = fixture("mpeg/noxing.mp3");
    const QByteArray mpegClip = mpeg.left(TestSupport::laterFrameStarts(mpeg, 0, 4).value(3));
    const QByteArray adts = fixture("aac/plain.aac");
    const QByteArray adtsClip = adts.left(TestSupport::laterFrameStarts(adts, 0, 4).value(3));
    // UTF-16 lyrics whose code units U+FBFF U+6492 read as the header of an MPEG frame of 418
    // bytes, one every 418 bytes, the last ending with the text's terminator at the tag's end.
    QByteArray lyrics;
    for (int group = 0; group < 6; ++group)
        lyrics += QByteArray("\xff\xfb\x92\x64", 4) + QByteArray("a\0", 2).repeated(207);
    lyrics.chop(2);
    const QString mp3 = QStringLiteral("mpeg/noxing.mp3");
    QTest::newRow("MP3, GEOB holding an MP3 clip, ID3v2.3, no padding")
        << mp3 << "song.mp3" << "GEOB" << mpegClip << 3 << 0;
    QTest::newRow("MP3, GEOB holding an MP3 clip, ID3v2.4, no padding")
        << mp3 << "song.mp3" << "GEOB" << mpegClip << 4 << 0;
    QTest::newRow("MP3, GEOB holding an MP3 clip, ID3v2.4, padding")
        << mp3 << "song.mp3" << "GEOB" << mpegClip << 4 << 500;
    QTest::newRow("MP3, APIC of a JPEG with an MP3 clip behind it, no padding")
        << mp3 << "song.mp3" << "APIC" << fixture("source/cover.jpg") + mpegClip << 3 << 0;
    QTest::newRow("MP3, PRIV holding MPEG frames, no padding") << mp3 << "song.mp3" << "PRIV" << mpegClip << 4 << 0;
    QTest::newRow("MP3, UTF-16 lyrics that read as MPEG headers, no padding")
        << mp3 << "song.mp3" << "USLT" << lyrics << 3 << 0;
    QTest::newRow("raw AAC, GEOB holding ADTS frames, no padding")
        << QStringLiteral("aac/plain.aac") << "song.aac" << "GEOB" << adtsClip << 4 << 0;
    QTest::newRow("raw AAC, GEOB holding ADTS frames, padding")
        << QStringLiteral("aac/plain.aac") << "song.aac" << "GEOB" << adtsClip << 3 << 300;
    const QString trueAudio = QStringLiteral("truaudio/plain.tta");
    const QByteArray trueAudioClip = fixture("truaudio/mono24.tta").left(3000);
    QTest::newRow("True Audio, GEOB holding a True Audio clip, no padding")
        << trueAudio << "song.tta" << "GEOB" << trueAudioClip << 4 << 0;
    QTest::newRow("True Audio, GEOB holding a True Audio clip, padding")
        << trueAudio << "song.tta" << "GEOB" << trueAudioClip << 3 << 200;
    const QString musePack = QStringLiteral("musepack/tagged.mpc");
    QTest::newRow("MusePack, comment \"Packed by MPCKIT\", no padding")
        << musePack << "song.mpc" << "COMM" << QByteArray("Packed by MPCKIT") << 4 << 0;
    QTest::newRow("MusePack, comment \"Packed by MPCKIT\", padding")
        << musePack << "song.mpc" << "COMM" << QByteArray("Packed by MPCKIT") << 3 << 100;
    QTest::newRow("WavPack, GEOB holding a WavPack clip, no padding")
        << QStringLiteral("wavpack/plain.wv") << "song.wv" << "GEOB" << fixture("wavpack/mono8.wv").left(2000) << 4
        << 0;
    // A FLAC clip of the same stream's format: its frames have the audio's sample rate and channels.
    QTest::newRow("FLAC, last PICTURE holding a FLAC clip, no padding")
        << QStringLiteral("source/tone.wav") << "song.flac" << "PICTURE" << QByteArray() << 0 << 0;
    QTest::newRow("FLAC, last PICTURE holding a FLAC clip, padding")
        << QStringLiteral("source/tone.wav") << "song.flac" << "PICTURE" << QByteArray() << 0 << 4096;
}

void TestFreeStreamIo::validFilesWithAudioLikeLastFrame()
{
    // Valid files whose last frame or block holds what reads as audio of the file's own kind, the
    // tag or blocks ending right where the audio begins or behind padding: a clip in an object,
    // picture or private frame, lyrics whose code units read as frame headers, a comment with the
    // magic of the codec. Their sizes add up, and a save takes them, the audio as it was.
    QFETCH(QString, fixture);
    QFETCH(QString, fileName);
    QFETCH(QString, frame);
    QFETCH(QByteArray, data);
    QFETCH(int, version);
    QFETCH(int, padding);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    const QString clip = dir.filePath(QStringLiteral("clip.bin"));
    bool ok = true;
    if (frame == QLatin1String("PICTURE")) {
        const QString source = TestSupport::Fixtures::path(fixture);
        TestSupport::runTool(QStringLiteral("flac"),
                             {QStringLiteral("--silent"), QStringLiteral("--padding=%1").arg(padding),
                              QStringLiteral("-T"), QStringLiteral("TITLE=Tone"), QStringLiteral("-o"), path, source},
                             &ok);
        QVERIFY(ok);
        TestSupport::runTool(QStringLiteral("flac"), {QStringLiteral("--silent"), QStringLiteral("--until=4410"),
                                                      QStringLiteral("-o"), clip, source}, &ok);
        QVERIFY(ok);
        QStringList import{QStringLiteral("--import-picture-from=3|audio/flac|Clip|1x1x24|") + clip, path};
        if (padding == 0)
            import.prepend(QStringLiteral("--dont-use-padding"));
        TestSupport::runTool(QStringLiteral("metaflac"), import, &ok);
        QVERIFY(ok);
    } else {
        TestSupport::writeFile(path, TestSupport::readFile(TestSupport::Fixtures::path(fixture)));
        TestSupport::writeFile(clip, data);
        static const QString script = QStringLiteral(
            "import sys\n"
            "from mutagen.id3 import ID3, TIT2, GEOB, APIC, PRIV, USLT, COMM\n"
            "path, version, padding, frame, clip = sys.argv[1:6]\n"
            "data = open(clip, 'rb').read()\n"
            "tag = ID3()\n"
            "tag.add(TIT2(encoding=1 if version == '3' else 3, text='Tone'))\n"
            "if frame == 'GEOB':\n"
            "    tag.add(GEOB(encoding=0, mime='application/octet-stream', filename='clip', desc='Clip', data=data))\n"
            "if frame == 'APIC': tag.add(APIC(encoding=0, mime='image/jpeg', type=3, desc='', data=data))\n"
            "if frame == 'PRIV': tag.add(PRIV(owner='example.org', data=data))\n"
            "if frame == 'USLT': tag.add(USLT(encoding=1, lang='eng', desc='', text=data.decode('utf-16-le')))\n"
            "if frame == 'COMM': tag.add(COMM(encoding=0, lang='eng', desc='', text=data.decode('latin-1')))\n"
            "tag.save(path, v2_version=int(version), padding=lambda info: int(padding))\n");
        TestSupport::runTool(TestSupport::systemPython(),
                             {QStringLiteral("-I"), QStringLiteral("-c"), script, path, QString::number(version),
                              QString::number(padding), frame, clip},
                             &ok);
        QVERIFY(ok);
    }
    const QByteArray bytes = TestSupport::readFile(path);
    const QString md5 = TestSupport::Oracle::audioMd5(path);
    QVERIFY2(md5.startsWith(QLatin1String("MD5=")), qPrintable(TestSupport::Oracle::lastError()));
    // The audio's bytes: a FLAC file's frames; the fixture's, without the APE tag that the save
    // writes anew.
    QByteArray audio = bytes.startsWith("fLaC") ? bytes.mid(flacFramesStart(bytes))
                                                : TestSupport::readFile(TestSupport::Fixtures::path(fixture));
    if (audio.contains("APETAGEX"))
        audio.truncate(audio.indexOf("APETAGEX"));
    checkTitleSave(path, bytes, audio, false);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(TestSupport::Oracle::audioMd5(path), md5);
    // The clip of an object, picture or private frame is carried over whole.
    if (frame == QLatin1String("GEOB") || frame == QLatin1String("APIC") || frame == QLatin1String("PRIV"))
        QVERIFY(TestSupport::readFile(path).contains(data));
    if (bytes.startsWith("fLaC")) {
        TestSupport::runTool(QStringLiteral("flac"), {QStringLiteral("--silent"), QStringLiteral("-t"), path}, &ok);
        QVERIFY(ok);
    }
}

void TestFreeStreamIo::lastFrameLeavingTheAudioStartOpenIsNamed_data()
{
    // The ID3v2 version, the last frame's identifier and what its content holds before the MP3 clip
    // that ends it, right at the tag's end (no padding).
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("head");
    QTest::newRow("MCDI, ID3v2.3") << 3 << QByteArray("MCDI") << QByteArray();
    QTest::newRow("UFID, ID3v2.4") << 4 << QByteArray("UFID") << QByteArray("example.org\0", 12);
    QTest::newRow("POPM, ID3v2.3") << 3 << QByteArray("POPM") << QByteArray("someone@example.org\0\xff", 21);
    QTest::newRow("binary TXXX, ID3v2.4") << 4 << QByteArray("TXXX") << QByteArray("\0Clip\0", 6);
    QTest::newRow("unknown identifier, ID3v2.3") << 3 << QByteArray("XCLP") << QByteArray();
}

void TestFreeStreamIo::lastFrameLeavingTheAudioStartOpenIsNamed()
{
    // An MP3 file without a Xing or Info frame behind an ID3v2 tag whose last frame, of a kind whose
    // fields do not explain its content, ends with a whole small MP3: whether the audio begins in
    // that frame or behind the tag is not certain, so the save is refused, and the message names the
    // frame that leaves it open.
    QFETCH(int, version);
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, head);
    const QByteArray mpeg = TestSupport::readFile(TestSupport::Fixtures::path(QStringLiteral("mpeg/noxing.mp3")));
    QVERIFY2(!mpeg.isEmpty(), qPrintable(TestSupport::Fixtures::lastError()));
    const QByteArray clip = mpeg.left(TestSupport::laterFrameStarts(mpeg, 0, 4).value(3));
    QVERIFY(!clip.isEmpty());
    const QByteArray title = TestSupport::id3Frame(version, "TIT2", QByteArray("\0Tone", 5));
    const QByteArray bytes =
        TestSupport::id3Tag(version, title + TestSupport::id3Frame(version, frame, head + clip)) + mpeg;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("song.mp3"));
    TestSupport::writeFile(path, bytes);
    AudioFile file(new FileStream(path));
    file.readTag_E(AudioTagType::All, true);
    QVERIFY(file.tag(AudioTagType::All));
    QVERIFY(file.tag(AudioTagType::All)->setTagValues(TagItemType::Title, {QStringLiteral("Edited")}, false));
    const SaveOutcome outcome = saveLogged(file);
    QVERIFY(std::any_of(outcome.events.cbegin(), outcome.events.cend(), [&frame](const LogEvent &event) {
        return event.id() == 0x54ead139_msg && event.arguments().value(3) == frame;
    }));
    QVERIFY2(outcome.told.contains(QStringLiteral("a %1 frame").arg(QString::fromLatin1(frame))),
             qPrintable(outcome.told));
    QCOMPARE(TestSupport::readFile(path), bytes);
}

void TestFreeStreamIo::audioStartInsideATag_data()
{
    // A probe by its class name, bytes whose start it is asked about, where the tag around them
    // ends (the rest is the audio behind it), whether the audio surely begins there, and whether
    // one of its frames ends right at the tag's end.
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("tagEnd");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<bool>("atTagEnd");
    namespace Bytes = TestSupport::CodecHeaderBytes;
    const QByteArray text(" of a tag's text frame that follows", 35);
    QTest::newRow("True Audio header")
        << "TrueAudioCodecIo" << Bytes::TrueAudio().bytes() + text << 40 << true << false;
    QByteArray wrongCrc = Bytes::TrueAudio().bytes();
    wrongCrc[20] = char(wrongCrc.at(20) ^ 1);
    QTest::newRow("True Audio header with a wrong CRC")
        << "TrueAudioCodecIo" << wrongCrc + text << 40 << false << false;
    QTest::newRow("True Audio magic in a text") << "TrueAudioCodecIo" << "TTA1" + text << 40 << false << false;
    QTest::newRow("Monkey's Audio header")
        << "MonkeysAudioCodecIo" << Bytes::MonkeysAudio().bytes() << 40 << true << false;
    QTest::newRow("Monkey's Audio magic in a text")
        << "MonkeysAudioCodecIo" << "MAC 3.99" + text << 40 << false << false;
    QTest::newRow("WavPack block")
        << "WavPackCodecIo" << Bytes::wavPackBlock(1000, 0, 1000, Bytes::wavPackFlags(2, false, false, 9)) << 20 << true
        << false;
    QTest::newRow("WavPack magic in a text") << "WavPackCodecIo" << "wvpk" + text << 20 << false << false;
    const QByteArray streamHeader = "MPCK" + Bytes::musePackPacket("SH", Bytes::musePackStreamHeader(1000, 0, 0, 2));
    QTest::newRow("MusePack stream version 8") << "MusePackCodecIo" << streamHeader << 8 << true << false;
    QByteArray wrongChecksum = streamHeader;
    wrongChecksum[8] = char(wrongChecksum.at(8) ^ 1);
    QTest::newRow("MusePack stream header with a wrong CRC")
        << "MusePackCodecIo" << wrongChecksum << 8 << false << false;
    QTest::newRow("MusePack magic and capitals in a comment")
        << "MusePackCodecIo" << QByteArray("MPCKIT, the packer") + text << 8 << false << false;
    QTest::newRow("MusePack stream version 7")
        << "MusePackCodecIo" << Bytes::musePackSv7(10, 0, 100) << 20 << true << false;
    QTest::newRow("MusePack magic in a text") << "MusePackCodecIo" << "MP+Gold" + text << 20 << false << false;
    QTest::newRow("OptimFROG header") << "OptimFrogCodecIo" << Bytes::OptimFrog().bytes() << 20 << true << false;
    QTest::newRow("OptimFROG magic in a text") << "OptimFrogCodecIo" << "OFR " + text << 20 << false << false;
    QTest::newRow("TAK header")
        << "TakCodecIo" << "tBaK" + Bytes::takBlock(1, Bytes::takStreamInformation(1, 44100, 16, 2))
                                << 20 << true << false;
    QTest::newRow("TAK magic in a text") << "TakCodecIo" << "tBaK" + text << 20 << false << false;
    // MPEG: frames that run on across the tag's end, and comments whose byte order marks read as
    // Layer I frames that follow each other, but not into the Layer III audio behind them.
    const QByteArray mpeg = TestSupport::readFile(TestSupport::Fixtures::path(QStringLiteral("mpeg/noxing.mp3")));
    QTest::newRow("MPEG frames across the tag's end") << "MpegCodecIo" << mpeg << 1000 << true << false;
    const int third = TestSupport::laterFrameStarts(mpeg, 0, 2).value(1);
    QTest::newRow("MPEG frames ending at the tag's end") << "MpegCodecIo" << mpeg.left(third) + QByteArray(400, 'x')
                                                          << third << false << false;
    QTest::newRow("MPEG frames ending at the tag's end, more behind it")
        << "MpegCodecIo" << mpeg << third << true << true;
    // One frame in the tag and one behind it are not enough.
    QTest::newRow("MPEG frame ending at the tag's end, one more behind it")
        << "MpegCodecIo" << mpeg.left(third) + QByteArray(400, 'x') << 417 << false << false;
    const QByteArray comments = framelikeComment(4).repeated(3);
    QTest::newRow("comments that look like MPEG frames") << "MpegCodecIo" << comments.mid(14) + mpeg
                                                           << comments.size() - 14 << false << false;
}

void TestFreeStreamIo::audioStartInsideATag()
{
    // Where a tag's sizes may lie, the audio's start inside it counts only where a chance match in
    // a frame's text cannot make it: a stream header whole, its checksum right where it has one, and
    // MPEG frames that run on across the tag's end (and whether one ends right there).
    QFETCH(QString, codec);
    QFETCH(QByteArray, bytes);
    QFETCH(int, tagEnd);
    QFETCH(bool, starts);
    QFETCH(bool, atTagEnd);
    const ICodecIo *probe = StreamIoRegistry::codecIo(codec);
    QVERIFY(probe);
    MemoryStream stream(bytes, QIODevice::ReadOnly);
    bool met = !atTagEnd;
    QCOMPARE(probe->startsAudioInsideTag_E(&stream, tagEnd, bytes.size(), &met), starts);
    if (starts)
        QCOMPARE(met, atTagEnd);
}

void TestFreeStreamIo::id3v2FooterFlagWithoutFooter_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("MPEG") << QStringLiteral("mpeg/noxing.mp3") << "song.mp3";
    QTest::newRow("True Audio") << QStringLiteral("truaudio/plain.tta") << "song.tta";
}

void TestFreeStreamIo::id3v2FooterFlagWithoutFooter()
{
    // An ID3v2.4 tag whose flags promise a footer that is not there: the 10 bytes behind it are the
    // audio's, and the save keeps them.
    QFETCH(QString, fixture);
    QFETCH(QString, fileName);
    const QByteArray audio = TestSupport::readFile(TestSupport::Fixtures::path(fixture));
    QVERIFY2(!audio.isEmpty(), qPrintable(TestSupport::Fixtures::lastError()));
    const QByteArray bytes =
        TestSupport::id3Tag(4, TestSupport::id3Frame(4, "TIT2", "\x03Tone") + QByteArray(64, '\0'), 0x10) + audio;
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    TestSupport::writeFile(path, bytes);
    {
        AudioFile file(new FileStream(path));
        file.readTag_E(AudioTagType::All, true);
        QVERIFY(file.tag(AudioTagType::All));
        QVERIFY(file.tag(AudioTagType::All)->setTagValues(TagItemType::Title, {QStringLiteral("Edited")}, false));
        file.saveTag_E(AudioTagType::All);
    }
    QVERIFY(TestSupport::readFile(path).contains(audio));
    AudioFile reloaded(new FileStream(path));
    reloaded.readTag_E(AudioTagType::All, true);
    QCOMPARE(reloaded.tag(AudioTagType::All)->tagString(TagItemType::Title, 0), QStringLiteral("Edited"));
}

void TestFreeStreamIo::apeTagSizeBeforeTheAudio_data()
{
    // How far the size in the header of the APE tag before the audio claims beyond the tag.
    QTest::addColumn<int>("overreach");
    QTest::addColumn<bool>("refused");
    QTest::newRow("size right") << 0 << false;
    QTest::newRow("size 100 too large") << 100 << true;
    QTest::newRow("size on the second frame") << -1 << true;
}

void TestFreeStreamIo::apeTagSizeBeforeTheAudio()
{
    // An MPEG file with APE tags on both sides: a save removes them (MPEG keeps no APE tag), so the
    // size of the one before the audio says how many bytes go. One that lies is refused.
    QFETCH(int, overreach);
    QFETCH(bool, refused);
    QByteArray bytes = TestSupport::readFile(TestSupport::Fixtures::path(QStringLiteral("mpeg/ape-both-sides.mp3")));
    QVERIFY2(bytes.startsWith("APETAGEX"), qPrintable(TestSupport::Fixtures::lastError()));
    const int audioStart = 32 + int(qFromLittleEndian<quint32>(bytes.constData() + 12));
    const QByteArray audio = bytes.mid(audioStart, bytes.indexOf("APETAGEX", audioStart) - audioStart);
    if (overreach < 0)
        overreach = TestSupport::laterFrameStarts(bytes, audioStart, 1).value(0, audioStart) - audioStart;
    QVERIFY(overreach >= 0);
    qToLittleEndian(quint32(audioStart - 32 + overreach), bytes.data() + 12);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("song.mp3"));
    TestSupport::writeFile(path, bytes);

    AudioFile file(new FileStream(path));
    file.readTag_E(AudioTagType::All, true);
    QVERIFY(file.tag(AudioTagType::All));
    QVERIFY(file.tag(AudioTagType::All)->setTagValues(TagItemType::Title, {QStringLiteral("Edited")}, false));
    if (refused) {
        BufferedLogger logger;
        logger.setEnabled(true);
        QUAVERO_COMPARE_THROWN(file.saveTag_E(AudioTagType::All), 0x34f55f27_msg);
        logger.setEnabled(false);
        bool sizeReported = false;
        for (const LogEvent &event : logger.events())
            sizeReported = sizeReported || event.id() == 0x1cef616b_msg;
        QVERIFY(sizeReported);
        QCOMPARE(TestSupport::readFile(path), bytes);
        return;
    }
    file.saveTag_E(AudioTagType::All);
    const QByteArray after = TestSupport::readFile(path);
    QVERIFY(after.contains(audio));
    QVERIFY(!after.contains("APETAGEX"));
}

void TestFreeStreamIo::streamCutShortKeepsItsEnd_data()
{
    // The audio (a fixture without tags, or a byte-built Monkey's Audio or MusePack stream version 7
    // file: "monkeys", "sv7"), the bytes cut off its end, the tags another program wrote behind the
    // cut audio (as piece names them), the tags the save writes ("" for the kind's own; "I2": only
    // ID3v2, in front; "I2 -A": that, and the APE tag removed), and whether the save is refused.
    QTest::addColumn<QString>("audio");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("cut");
    QTest::addColumn<QString>("behind");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("refused");
    const struct
    {
        const char *name;
        const char *audio;
        const char *fileName;
    } kinds[] = {
        {"WavPack", "wavpack/plain.wv", "song.wv"},
        {"True Audio", "truaudio/two-frames.tta", "song.tta"},
        {"MusePack", "musepack/tagged.mpc", "song.mpc"},
        {"Monkey's Audio", "monkeys", "song.ape"},
        {"MusePack stream version 7", "sv7", "song.mpc"},
    };
    for (const auto &kind : kinds) {
        QTest::addRow("%s whole", kind.name) << kind.audio << kind.fileName << 0 << "" << "" << false;
        for (int cut : {1, 36, 200, 2000})
            QTest::addRow("%s cut %d bytes short", kind.name, cut)
                << kind.audio << kind.fileName << cut << "" << "" << true;
        // The last block already takes in a tag's bytes: the tag stays as it is.
        QTest::addRow("%s cut 36 bytes short, APE tag behind", kind.name)
            << kind.audio << kind.fileName << 36 << "A" << "" << true;
        // Nothing changes behind the audio.
        QTest::addRow("%s cut 36 bytes short, ID3v2 in front only", kind.name)
            << kind.audio << kind.fileName << 36 << "" << "I2" << false;
    }
    // What the save does behind the audio, whatever the codec.
    const QString wavPack = QStringLiteral("wavpack/plain.wv");
    QTest::newRow("WavPack cut 36 bytes short, APE tag behind kept, ID3v2 in front")
        << wavPack << "song.wv" << 36 << "A" << "I2" << false;
    QTest::newRow("WavPack cut 36 bytes short, APE tag behind removed")
        << wavPack << "song.wv" << 36 << "A" << "I2 -A" << true;
    QTest::newRow("WavPack cut 36 bytes short, ID3v1 before APE behind, put in order")
        << wavPack << "song.wv" << 36 << "V1 A" << "I2" << true;
}

void TestFreeStreamIo::streamCutShortKeepsItsEnd()
{
    // A copy or download that stopped early: the last block of the audio states more bytes than the
    // file holds. A tag written behind it would be decoded as the rest of that block, so a save
    // that changes what stands behind the audio is refused and leaves the file as it was; one that
    // leaves the end alone goes ahead, and decoders play the same before and after.
    QFETCH(QString, audio);
    QFETCH(QString, fileName);
    QFETCH(int, cut);
    QFETCH(QString, behind);
    QFETCH(QString, written);
    QFETCH(bool, refused);
    // The byte-built files hold no audio a decoder could play: their bytes are compared instead.
    const bool built = !audio.contains(QLatin1Char('/'));
    QByteArray bytes = audio == QLatin1String("monkeys") ? monkeysAudioFile()
                       : audio == QLatin1String("sv7")   ? musePackSv7File()
                                                         : TestSupport::readFile(TestSupport::Fixtures::path(audio));
    QVERIFY2(!bytes.isEmpty(), qPrintable(TestSupport::Fixtures::lastError()));
    if (bytes.contains("APETAGEX"))
        bytes.truncate(bytes.indexOf("APETAGEX"));
    bytes.chop(cut);
    const QByteArray kept = bytes;
    const QStringList tags = behind.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 0; i < tags.size(); ++i)
        bytes += piece(tags.at(i), i);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    TestSupport::writeFile(path, bytes);
    const QString md5 = built ? QString() : TestSupport::Oracle::audioMd5(path);
    QVERIFY2(built || md5.startsWith(QLatin1String("MD5=")), qPrintable(TestSupport::Oracle::lastError()));

    AudioFile file(new FileStream(path));
    file.readTag_E(AudioTagType::All, true);
    if (!written.isEmpty()) {
        AudioTaggingOptions options = file.taggingOptions();
        QList<WrittenTagType> types{{AudioTagType::Id3v2, WrittenTagUpdateType::Save}};
        if (written.contains(QLatin1String("-A")))
            types.append({AudioTagType::Ape, WrittenTagUpdateType::Remove});
        options.writtenTagTypes[file.description()->type] = types;
        file.setTaggingOptions(options);
    }
    AudioTag *tag = file.tag(AudioTagType::All);
    if (!tag) {
        tag = new AudioTag;
        file.setTag(tag, AudioTagType::All);
    }
    QVERIFY(tag->setTagValues(TagItemType::Title, {QStringLiteral("Edited")}, false));
    const SaveOutcome outcome = saveLogged(file);
    QCOMPARE(outcome.logged(0xe2148a4d_msg), refused);
    if (refused) {
        QVERIFY2(outcome.told.contains(QStringLiteral("cut short")), qPrintable(outcome.told));
        QCOMPARE(TestSupport::readFile(path), bytes);
        return;
    }
    QVERIFY2(outcome.saved, qPrintable(outcome.told));
    const QByteArray after = TestSupport::readFile(path);
    QVERIFY(after.contains(kept));
    // Whatever stood behind the audio stands there still.
    if (!written.isEmpty())
        QVERIFY(after.endsWith(bytes.mid(kept.size())));
    if (!built)
        QCOMPARE(TestSupport::Oracle::audioMd5(path), md5);
    AudioFile reloaded(new FileStream(path));
    reloaded.readTag_E(AudioTagType::All, true);
    const AudioTag *saved = reloaded.tag(written.isEmpty() ? AudioTagType::All : AudioTagType::Id3v2);
    QVERIFY(saved);
    QCOMPARE(saved->tagString(TagItemType::Title, 0), QStringLiteral("Edited"));
}

void TestFreeStreamIo::blockCutShortOfEachCodec_data()
{
    // A probe by its class name, the audio, where it ends (the rest of the bytes stand behind it,
    // a tag's), and the block the probe finds cut short: where it begins and the bytes it takes at
    // least (-1: none).
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size");
    namespace Bytes = TestSupport::CodecHeaderBytes;
    const QByteArray tag = piece(QStringLiteral("A"), 0);

    const QByteArray block = Bytes::wavPackBlock(2000, 0, 1000, Bytes::wavPackFlags(2, false, false, 9), audioBytes());
    const int blockSize = block.size();
    const QString wavPack = QStringLiteral("WavPackCodecIo");
    QTest::newRow("WavPack, two whole blocks") << wavPack << block + block + tag << 2 * blockSize << -1 << 0;
    QTest::newRow("WavPack, the second block cut short")
        << wavPack << block + block + tag << 2 * blockSize - 1 << blockSize << blockSize;
    QTest::newRow("WavPack, the second block's size cut off")
        << wavPack << block + block + tag << blockSize + 6 << blockSize << 32;
    QTest::newRow("WavPack, a block's bytes before its magic") << wavPack << block + block << blockSize + 3 << -1 << 0;
    QTest::newRow("WavPack, junk behind the blocks") << wavPack << block + audioBytes() << blockSize + 400 << -1 << 0;
    QByteArray oldVersion = block;
    oldVersion[8] = 0x00;
    oldVersion[9] = 0x03;
    QTest::newRow("WavPack, a stream version that does not exist")
        << wavPack << block + oldVersion << 2 * blockSize - 1 << -1 << 0;

    // 16,000 samples at 8,000 Hz: frames of 8,359 samples, two of them, of 300 and 200 bytes.
    Bytes::TrueAudio header;
    header.sampleRate = 8000;
    header.samples = 16000;
    QByteArray seekTable;
    for (quint32 value : {300u, 200u, 0u}) {
        char little[4];
        qToLittleEndian(value, little);
        seekTable.append(little, 4);
    }
    const QByteArray trueAudio = header.bytes() + seekTable + audioBytes();
    const QString trueAudioCodec = QStringLiteral("TrueAudioCodecIo");
    QTest::newRow("True Audio, whole") << trueAudioCodec << trueAudio << 534 << -1 << 0;
    QTest::newRow("True Audio, the last frame cut short") << trueAudioCodec << trueAudio << 533 << 334 << 200;
    QTest::newRow("True Audio, the seek table cut short") << trueAudioCodec << trueAudio << 30 << 22 << 12;

    const QByteArray streamHeader = Bytes::musePackPacket("SH", Bytes::musePackStreamHeader(1000, 0, 0, 2));
    const QByteArray audioPacket = Bytes::musePackPacket("AP", audioBytes());
    const QByteArray musePack = "MPCK" + streamHeader + audioPacket + Bytes::musePackPacket("SE", QByteArray());
    const int endPacket = 4 + streamHeader.size() + audioPacket.size();
    const QString musePackCodec = QStringLiteral("MusePackCodecIo");
    QTest::newRow("MusePack, whole") << musePackCodec << musePack + tag << int(musePack.size()) << -1 << 0;
    QTest::newRow("MusePack, the end packet's size cut off")
        << musePackCodec << musePack + tag << endPacket + 2 << endPacket << 3;
    QTest::newRow("MusePack, an audio packet cut short")
        << musePackCodec << musePack << endPacket - 1 << endPacket - audioPacket.size() << int(audioPacket.size());
    QTest::newRow("MusePack, no packet key behind the header")
        << musePackCodec << "MPCK" + streamHeader + audioBytes() << int(4 + streamHeader.size() + 100) << -1 << 0;
    const QByteArray sv7 = musePackSv7File();
    QTest::newRow("MusePack stream version 7, whole") << musePackCodec << sv7 + tag << int(sv7.size()) << -1 << 0;
    // The last frame begins 8 + 6,021 + 7,537 = 13,566 bits into the bit stream, in its 424th word;
    // it ends 20 + 7,999 bits later, in the stream's last word (1,008 bytes, as ffmpeg reads it).
    QTest::newRow("MusePack stream version 7, the last frame cut short")
        << musePackCodec << sv7 + tag << int(sv7.size()) - 1 << 24 + 423 * 4 << 1008;

    const QByteArray monkeys = monkeysAudioFile();
    const QString monkeysCodec = QStringLiteral("MonkeysAudioCodecIo");
    QTest::newRow("Monkey's Audio, whole") << monkeysCodec << monkeys + tag << int(monkeys.size()) << -1 << 0;
    QTest::newRow("Monkey's Audio, the frames cut short")
        << monkeysCodec << monkeys + tag << int(monkeys.size()) - 1 << 80 << 3000;
    QTest::newRow("Monkey's Audio, the seek table cut short") << monkeysCodec << monkeys << 78 << 0 << 3080;
}

void TestFreeStreamIo::blockCutShortOfEachCodec()
{
    // Each codec follows its blocks by the sizes they state, as decoders read them, and tells the
    // first that runs past the audio's end; bytes that begin no block end the walk.
    QFETCH(QString, codec);
    QFETCH(QByteArray, bytes);
    QFETCH(int, end);
    QFETCH(int, offset);
    QFETCH(int, size);
    const ICodecIo *probe = StreamIoRegistry::codecIo(codec);
    QVERIFY(probe);
    MemoryStream stream(bytes, QIODevice::ReadOnly);
    const ICodecIo::CutBlock cut = probe->cutBlock_E(&stream, end);
    QCOMPARE(cut.offset, qint64(offset));
    if (offset >= 0)
        QCOMPARE(cut.size, qint64(size));
}

void TestFreeStreamIo::wholeStreamProvenFromItsEnd_data()
{
    // A probe by its class name, a long stream (blocks of the right indices, or packets behind a seek
    // table offset that points to the seek table and the end packet at the end), the bytes cut off
    // its end, the block found cut short (-1: none), and the most reads the answer may take (-1: no
    // limit, the walk through every block answers).
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("cut");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("maxReads");
    namespace Bytes = TestSupport::CodecHeaderBytes;
    constexpr int blocks = 400;

    QByteArray wavPack;
    int lastBlock = 0;
    for (int i = 0; i < blocks; ++i) {
        lastBlock = wavPack.size();
        wavPack += Bytes::wavPackBlock(blocks * 1000, quint32(i) * 1000, 1000, Bytes::wavPackFlags(2, false, false, 9),
                                       audioBytes());
    }
    const int wavPackBlockSize = wavPack.size() - lastBlock;
    const QString wavPackCodec = QStringLiteral("WavPackCodecIo");
    QTest::newRow("WavPack, whole") << wavPackCodec << wavPack << 0 << -1 << 4;
    QTest::newRow("WavPack, the last block cut short") << wavPackCodec << wavPack << 1 << lastBlock << -1;
    QTest::newRow("WavPack, cut where a block begins") << wavPackCodec << wavPack << wavPackBlockSize << -1 << -1;
    QByteArray unknownTotal = wavPack;
    qToLittleEndian<quint32>(0xFFFFFFFF, unknownTotal.data() + 12);
    QTest::newRow("WavPack, a total the first block does not know") << wavPackCodec << unknownTotal << 0 << -1 << -1;
    // A frame of more than two channels ends with the block that closes it.
    QByteArray openFrame = wavPack;
    openFrame.chop(wavPackBlockSize);
    openFrame += Bytes::wavPackBlock(blocks * 1000, (blocks - 1) * 1000, 1000,
                                     Bytes::wavPackFlags(2, false, false, 9, true, false), audioBytes());
    QTest::newRow("WavPack, the last frame left open") << wavPackCodec << openFrame << 0 << -1 << -1;

    const QByteArray streamHeader =
        "MPCK" + Bytes::musePackPacket("SH", Bytes::musePackStreamHeader(blocks * 1152, 0, 0, 2));
    QByteArray audio;
    for (int i = 0; i < blocks; ++i)
        audio += Bytes::musePackPacket("AP", audioBytes());
    const QByteArray seekTable = Bytes::musePackPacket("ST", QByteArray(4, '\x11'));
    const QByteArray endPacket = Bytes::musePackPacket("SE", QByteArray());
    // The seek table offset packet's own size depends on its offset's: both are found together.
    QByteArray offsetPacket;
    for (int size = 4; offsetPacket.size() != size;) {
        size = offsetPacket.isEmpty() ? size : offsetPacket.size();
        offsetPacket = Bytes::musePackPacket("SO", Bytes::musePackSize(quint64(size + audio.size())));
    }
    const QByteArray musePack = streamHeader + offsetPacket + audio + seekTable + endPacket;
    const int lastAudioPacket = streamHeader.size() + offsetPacket.size() + audio.size() - 504;
    const QString musePackCodec = QStringLiteral("MusePackCodecIo");
    QTest::newRow("MusePack, whole") << musePackCodec << musePack << 0 << -1 << 8;
    QTest::newRow("MusePack, the end packet's size cut off")
        << musePackCodec << musePack << 1 << int(musePack.size()) - endPacket.size() << -1;
    QTest::newRow("MusePack, cut in the last audio packet")
        << musePackCodec << musePack << int(seekTable.size() + endPacket.size()) + 1 << lastAudioPacket << -1;
    QByteArray endStatingMore = musePack;
    endStatingMore[endStatingMore.size() - 1] = 5;
    QTest::newRow("MusePack, an end packet stating more than stands there")
        << musePackCodec << endStatingMore << 0 << int(musePack.size()) - endPacket.size() << -1;
    QByteArray elsewhere = musePack;
    elsewhere[streamHeader.size() + offsetPacket.size() - 1] = elsewhere.at(streamHeader.size() + offsetPacket.size() - 1) - 1;
    QTest::newRow("MusePack, an offset beside the seek table") << musePackCodec << elsewhere << 0 << -1 << -1;

    // Streams of the encoders, their tags taken off.
    for (const auto &fixture : {std::make_pair("wavpack/plain.wv", wavPackCodec),
                                std::make_pair("musepack/tagged.mpc", musePackCodec)}) {
        QByteArray encoded = TestSupport::readFile(TestSupport::Fixtures::path(QString::fromLatin1(fixture.first)));
        if (encoded.contains("APETAGEX"))
            encoded.truncate(encoded.indexOf("APETAGEX"));
        QTest::addRow("%s, whole", fixture.first) << fixture.second << encoded << 0 << -1 << 8;
    }
}

void TestFreeStreamIo::wholeStreamProvenFromItsEnd()
{
    // A save that changes what stands behind the audio needs to know the stream is not cut short.
    // Where the stream's end shows it whole, a few reads answer, however long the audio; a stream
    // cut short, or an end that shows nothing, is walked block by block as before.
    QFETCH(QString, codec);
    QFETCH(QByteArray, bytes);
    QFETCH(int, cut);
    QFETCH(int, offset);
    QFETCH(int, maxReads);
    const ICodecIo *probe = StreamIoRegistry::codecIo(codec);
    QVERIFY(probe);
    bytes.chop(cut);
    CountingStream stream(bytes);
    const ICodecIo::CutBlock found = probe->cutBlock_E(&stream, bytes.size());
    QCOMPARE(found.offset, qint64(offset));
    if (maxReads >= 0)
        QVERIFY2(stream.reads() <= maxReads, qPrintable(QString::number(stream.reads())));
}

void TestFreeStreamIo::containerWithId3v2InFront()
{
    // A FLAC-like file that another program tagged with ID3v2 in front of its own data.
    const QByteArray head = piece(QStringLiteral("I2"), 0);
    const QByteArray container = "fLaC" + audioBytes();
    QTemporaryDir dir;
    MemoryStream *memory = new MemoryStream(head + container);
    memory->setName(dir.filePath(QStringLiteral("song.flac")));
    QObject parent;
    const QList<AudioTag *> tags = FreeStreamIo::instance()->readTags_E(memory, {}, nullptr, &parent);
    QCOMPARE(tags.size(), 1);
    QCOMPARE(tags.at(0)->tagType(), AudioTagType::Id3v2);
    QVERIFY(tags.at(0)->info()->isPrepended());
    QCOMPARE(tags.at(0)->info()->offset() + tags.at(0)->info()->size(), qint64(head.size()));

    // The container reader reads its tags and its attributes where its own data begins.
    PositionNotingContainer flac;
    AudioStream::StreamDescription entry;
    entry.type = AudioStreamType::Flac;
    entry.suffixes = QStringList{QStringLiteral("flac")};
    entry.streamIos = {&flac};
    memory->device()->close();
    TestAudioStream stream(memory, &entry);
    stream.readTag_E(AudioTagType::All, false);
    QCOMPARE(flac.readPosition, qint64(head.size()));
    QVERIFY(stream.attributes_E().valid);
    QCOMPARE(flac.attributesPosition, qint64(head.size()));
    QCOMPARE(stream.tag(AudioTagType::Id3v2)->tagString(TagItemType::Title, 0), QStringLiteral("I2 #0"));
}

void TestFreeStreamIo::registryHandsOutTheFreeStreamIo()
{
    QCOMPARE(StreamIoRegistry::freeStreamIo(), static_cast<IAudioStreamIo *>(FreeStreamIo::instance()));
    QCOMPARE(StreamIoRegistry::streamIo(QStringLiteral("FreeStreamIo")),
             static_cast<IAudioStreamIo *>(FreeStreamIo::instance()));
}

} // namespace FreeStreamIoTests

QUAVERO_TEST_GUILESS_MAIN(FreeStreamIoTests::TestFreeStreamIo)
#include "tst_freestreamio.moc"
