// AIFF and AIFC files made by ffmpeg, and layouts built from them, read and saved through the real
// reader-writer: exiftool reads the text and comment chunks we write, mutagen and TagLib the ID3
// chunk, ffprobe and ffmpeg's audio MD5 show that the sound data survives every save, also when it
// has to move inside the file.
#include "support/TestMain.h"

#include "support/AiffTestBytes.h"
#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/TestCatalogue.h"
#include "support/TestFiles.h"

#include "coreutil/FileStream.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/StringTagItem.h"
#include "tagutil/TagInfo.h"
#include "tagutil/TagItemType.h"
#include "tagutil/streamio/AiffChunk.h"
#include "tagutil/streamio/AiffStreamIo.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextCodec>

#include <memory>

namespace AiffEndToEndTests {

using namespace TestSupport;

namespace {

// A constant time for the comment clock. AIFF comments carry a time stamp, so with the running
// clock two saves of the same tags could differ in those bytes, and the tests that compare whole
// files after repeated saves would depend on when they run.
QDateTime fixedClock()
{
    return QDateTime(QDate(2020, 5, 1), QTime(12, 0), Qt::LocalTime);
}

// Where one chunk sits: offset is that of its 8-byte header, counted from the start of the file,
// and size leaves out both the header and the pad byte.
struct ChunkPlace
{
    QByteArray id;
    int offset;
    int size; // the size field
};

// The children of the FORM chunk at 0, read independently of the code under test.
QList<ChunkPlace> formChildren(const QByteArray &bytes)
{
    QList<ChunkPlace> places;
    // The size in the FORM header doesn't count its own 8 bytes, hence the 8 added. The smaller of
    // this and the real length is taken, so bytes behind the FORM chunk are not listed as
    // children. The caller must pass at least 8 bytes.
    const int end = qMin(bytes.size(), 8 + int(qFromBigEndian<quint32>(bytes.constData() + 4)));
    // The first child starts at 12, after the FORM id, its size and the form type. The loop needs
    // a full header of 8 bytes before the end to go on.
    for (int offset = 12; offset + 8 <= end;) {
        const int size = int(qFromBigEndian<quint32>(bytes.constData() + offset + 4));
        places.append({bytes.mid(offset, 4), offset, size});
        // Chunks start at even offsets, and the pad byte is not part of the size field: a chunk
        // with 11 bytes of data takes 8 + 11 + 1 = 20.
        offset += 8 + size + (size & 1);
    }
    return places;
}

// Offset of the header of the first chunk with this id, or -1. The comparison is case-sensitive,
// so "name" and "NAME" are different chunks, which readBuiltLayouts relies on.
int offsetOf(const QByteArray &bytes, const QByteArray &id)
{
    for (const ChunkPlace &place : formChildren(bytes))
        if (place.id == id)
            return place.offset;
    return -1;
}

// Data of the first chunk with this id, without header and pad byte. A missing chunk and one
// without data both give an empty array, so a test that has to tell them apart needs offsetOf.
QByteArray chunkData(const QByteArray &bytes, const QByteArray &id)
{
    for (const ChunkPlace &place : formChildren(bytes))
        if (place.id == id)
            return bytes.mid(place.offset + 8, place.size);
    return QByteArray();
}

// The file with chunks put in front of the chunk with the id, the FORM size fixed.
QByteArray insertedBefore(const QByteArray &bytes, const QByteArray &id, const QByteArray &chunks)
{
    QByteArray result = bytes;
    // The id must exist in the file, as the -1 of offsetOf is not handled here. The chunks must
    // come complete with headers and pad bytes, or those behind them would start at a wrong
    // offset.
    result.insert(offsetOf(bytes, id), chunks);
    // The old size is read from the untouched bytes and grows by the whole length of the
    // insertion, headers included. Without this the last chunks would fall outside the FORM chunk.
    const QByteArray size = aiffUInt32(quint32(qFromBigEndian<quint32>(bytes.constData() + 4) + chunks.size()));
    result.replace(4, 4, size);
    return result;
}

QStringList exiftoolComments(const QString &path)
{
    // -a keeps exiftool from dropping repeated tags and -s3 prints bare values, so the output has
    // one line for each comment and can be split at the line feeds.
    const Oracle::Result result = Oracle::run(QStringLiteral("exiftool"),
                                              {QStringLiteral("-a"), QStringLiteral("-s3"), QStringLiteral("-AIFF:Comment"), path});
    return QString::fromUtf8(result.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Opens a file the way the tests of AudioFile need it, with its tags already read. The ID3 version
// is the one a later save uses for the ID3 chunk.
std::unique_ptr<AudioFile> load(const QString &path, int id3Version = 3)
{
    auto file = std::make_unique<AudioFile>(new FileStream(path));
    AudioTaggingOptions options = file->taggingOptions();
    // A tagging date would bring the current time into the file and break the comparisons of one
    // save with the next.
    options.updateTaggingDate = false;
    options.aiff.id3Version = id3Version;
    file->setTaggingOptions(options);
    file->readTag_E(AudioTagType::All, false);
    return file;
}

// Reads tags straight through the reader-writer, without AudioFile and its combined tag. The tags
// are made with the given parent, so keep that object alive while they are in use.
QList<AudioTag *> readTags(const QString &path, AudioTagType type, QObject *parent)
{
    FileStream stream(path);
    stream.open_E(QIODevice::ReadOnly);
    // The reader-writer takes a list of types, where an empty list stands for all of them.
    // AudioTagType::All is therefore turned into an empty list and not passed on as an element.
    const QList<AudioTagType> types = type == AudioTagType::All ? QList<AudioTagType>() : QList<AudioTagType>{type};
    return AiffStreamIo::instance()->readTags_E(&stream, types, nullptr, parent);
}

// Writes a tag that holds nothing but a title, and just as AIFF text chunks. Other fields the file
// had, such as an ordinary comment, are gone afterwards. The stream ends with the function, so
// callers can read the file back at once.
void writeTitle(const QString &path, const QString &title)
{
    FileStream stream(path);
    stream.open_E(QIODevice::ReadWrite);
    AudioTag tag;
    tag.appendTagItem(new TitleTagItem(title));
    AiffStreamIo::instance()->writeTags_E(&stream, &tag, {AudioTagType::Aiff}, nullptr);
}

} // namespace

// Qt Test runs initTestCase first and calls a test once for each row of the slot with the same
// name and _data. Tests that save work in a temporary directory, on a copy of a fixture or on a
// file built from its bytes, so the shared fixtures stay as they were for the next test.
class TestAiffEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        loadCatalogue(QStringLiteral(":/translations/tagutil.xml"));
        // The clock is static state of AiffChunk and is not reset, so it holds for all tests of
        // this class.
        AiffChunk::setCommentClock(&fixedClock);
    }

    void attributes_data();
    void attributes();
    void readFixtures();
    void readBuiltLayouts();
    void unchangedSave_data();
    void unchangedSave();
    void saveThroughAudioFile_data();
    void saveThroughAudioFile();
    void paddingOrMove_data();
    void paddingOrMove();
    void deleteKeepsMarkerComment();
};

void TestAiffEndToEnd::attributes_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("codecName");
    QTest::addColumn<QString>("codecFullName");
    QTest::addColumn<int>("compression");
    QTest::addColumn<int>("bitsPerSample");
    // The frame count behind the expected duration. It is 44100 for the one-second PCM files. For
    // ima4 it is a whole number of packets: 689 * 64 = 44096 would miss the last 4 frames, so
    // there are 690, which make 44160.
    QTest::addColumn<int>("sampleFrames");
    const QString pcm = QStringLiteral("Pulse Code Modulation");
    QTest::newRow("AIFF") << "aiff/plain.aiff" << "PCM" << pcm << int(CompressionType::Lossless) << 16 << 44100;
    QTest::newRow("AIFF with tags") << "aiff/text.aiff" << "PCM" << pcm << int(CompressionType::Lossless) << 16 << 44100;
    QTest::newRow("A-law") << "aiff/alaw.aifc" << "PCM" << pcm << int(CompressionType::Lossless) << 8 << 44100;
    QTest::newRow("sowt") << "aiff/sowt.aifc" << "PCM" << pcm << int(CompressionType::Lossless) << 16 << 44100;
    QTest::newRow("fl32") << "aiff/fl32.aifc" << "PCM" << pcm + " (floating point)" << int(CompressionType::Lossless)
                          << 32 << 44100;
    // COMM counts packets of 64 frames: 690 of them hold the second of the tone and a last partial packet.
    QTest::newRow("ima4") << "aiff/ima4.aifc" << "" << "" << int(CompressionType::Lossy) << 4 << 690 * 64;
}

void TestAiffEndToEnd::attributes()
{
    QFETCH(QString, fixture);
    QFETCH(QString, codecName);
    QFETCH(QString, codecFullName);
    QFETCH(int, compression);
    QFETCH(int, bitsPerSample);
    QFETCH(int, sampleFrames);
    const QString path = Fixtures::path(fixture);
    // An empty directory means that the fixtures could not be provided. Checking it here reports
    // that cause instead of a confusing failure further down.
    QVERIFY2(!Fixtures::dir().isEmpty(), qPrintable(Fixtures::lastError()));
    const QJsonObject probe = Oracle::ffprobe(path);
    QVERIFY2(!probe.isEmpty(), qPrintable(Oracle::lastError()));
    // The fixtures hold one audio stream, so the first entry is the one to compare with.
    const QJsonObject stream = probe[QStringLiteral("streams")].toArray().first().toObject();

    FileStream file(path);
    file.open_E(QIODevice::ReadOnly);
    const AudioAttributes attributes = AiffStreamIo::instance()->readAudioAttributes_E(&file, nullptr);
    QVERIFY(attributes.valid);
    QCOMPARE(attributes.sampleRate, stream[QStringLiteral("sample_rate")].toString().toInt());
    QCOMPARE(attributes.channels, stream[QStringLiteral("channels")].toInt());
    // The duration is cut to whole milliseconds, not rounded: at 44100 Hz the 44160 frames of ima4
    // last 1001.36 ms, which gives 1001.
    QCOMPARE(attributes.duration, int(sampleFrames / (attributes.sampleRate / 1000.0)));
    const double seconds = probe[QStringLiteral("format")].toObject()[QStringLiteral("duration")].toString().toDouble();
    // ffprobe reports fractions of a second while our value has lost its fraction, so the two may
    // differ by anything below one millisecond.
    QVERIFY2(qAbs(attributes.duration - seconds * 1000) < 1.0, qPrintable(QString::number(seconds)));
    QCOMPARE(attributes.bitsPerSample, bitsPerSample);
    QCOMPARE(attributes.codecName, codecName);
    QCOMPARE(attributes.codecFullName, codecFullName);
    QCOMPARE(int(attributes.compressionType), compression);
    QCOMPARE(attributes.containerType, AudioContainerType::Aiff);
    QCOMPARE(attributes.streamSize, QFileInfo(path).size());
    // The stream size covers the whole file, but the audio size has to be smaller because the
    // chunk headers don't count as sound.
    QVERIFY(attributes.audioSize > 0 && attributes.audioSize < attributes.streamSize);
}

void TestAiffEndToEnd::readFixtures()
{
    const QString text = Fixtures::path(QStringLiteral("aiff/text.aiff"));
    QVERIFY2(!Fixtures::dir().isEmpty(), qPrintable(Fixtures::lastError()));
    // exiftool's reading gives the expected values, so the test doesn't depend on our own idea of
    // what ffmpeg wrote.
    const QJsonObject seen = Oracle::exiftool(text);
    QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
    QObject parent;
    const QList<AudioTag *> tags = readTags(text, AudioTagType::All, &parent);
    // One tag, because ffmpeg wrote this fixture with text chunks and no ID3 chunk. A file with
    // both would give a tag for each type.
    QCOMPARE(tags.size(), 1);
    const AudioTag *aiff = tags.first();
    QCOMPARE(aiff->tagType(), AudioTagType::Aiff);
    QCOMPARE(aiff->tagStrings(TagItemType::Title), QStringList{seen[QStringLiteral("AIFF:Name")].toString()});
    QCOMPARE(aiff->tagStrings(TagItemType::Artist), QStringList{seen[QStringLiteral("AIFF:Author")].toString()});
    QCOMPARE(aiff->tagStrings(TagItemType::Copyright), QStringList{seen[QStringLiteral("AIFF:Copyright")].toString()});
    // The annotation chunk is read as a comment, although AIFF also has a chunk of its own for
    // comments.
    QCOMPARE(aiff->tagStrings(TagItemType::Comment), QStringList{seen[QStringLiteral("AIFF:Annotation")].toString()});
    // A fixed text as well, since the comparisons above would also pass if both readers found an
    // empty string.
    QCOMPARE(aiff->tagString(TagItemType::Title, 0), QStringLiteral("Fixture Title"));
    // Here the text chunks come before the sound data; the ID3 fixture below covers the opposite
    // case.
    QVERIFY(aiff->info()->isPrepended());

    // ffmpeg's ID3 chunk follows the sound data.
    const QList<AudioTag *> id3 = readTags(Fixtures::path(QStringLiteral("aiff/id3.aiff")), AudioTagType::Id3v2, &parent);
    QCOMPARE(id3.size(), 1);
    QCOMPARE(id3.first()->tagStrings(TagItemType::Title), QStringList{"Fixture Title"});
    QCOMPARE(id3.first()->tagStrings(TagItemType::Artist), QStringList{"Fixture Artist"});
    QVERIFY(!id3.first()->info()->isPrepended());
    // A file without tag chunks gives an empty list, not a tag without items.
    QVERIFY(readTags(Fixtures::path(QStringLiteral("aiff/plain.aiff")), AudioTagType::All, &parent).isEmpty());
}

void TestAiffEndToEnd::readBuiltLayouts()
{
    QTemporaryDir dir;
    const QByteArray plain = readFile(Fixtures::path(QStringLiteral("aiff/plain.aiff")));
    QVERIFY2(!plain.isEmpty(), qPrintable(Fixtures::lastError()));
    // The second argument is the marker id, where 0 means that the comment belongs to no marker. A
    // comment on a marker describes a place in the sound, so the reader must leave it out of the
    // Comment field.
    const QByteArray comments = aiffChunk("COMT", aiffCommentsData({aiffComment(100, 2, "at a marker"),
                                                                    aiffComment(200, 0, "plain comment")}));
    // The standard ids are NAME and AUTH. Lower-case ones are accepted when reading, but a save
    // leaves them alone and writes its own chunk.
    const QByteArray lower = aiffChunk("name", "lower title") + aiffChunk("auth", "lower artist");
    const QString path = dir.filePath(QStringLiteral("built.aiff"));
    // 10 bytes after the FORM chunk, which other programs ignore.
    writeFile(path, insertedBefore(plain, "SSND", comments + lower) + aiffChunk("APPL", "xy"));

    // Checks the built file before our reader sees it: exiftool finds both comments, so the one
    // missing from our tag below was left out on purpose and not lost through a broken layout.
    QCOMPARE(exiftoolComments(path), (QStringList{"at a marker", "plain comment"}));
    QObject parent;
    const QList<AudioTag *> tags = readTags(path, AudioTagType::Aiff, &parent);
    QCOMPARE(tags.size(), 1);
    QCOMPARE(tags.first()->tagStrings(TagItemType::Comment), QStringList{"plain comment"});
    QCOMPARE(tags.first()->tagStrings(TagItemType::Title), QStringList{"lower title"});
    QCOMPARE(tags.first()->tagStrings(TagItemType::Artist), QStringList{"lower artist"});

    // A save keeps the marker comment, the lower-case chunks and the bytes after the FORM chunk.
    const QString md5 = Oracle::audioMd5(path);
    QVERIFY2(!md5.isEmpty(), qPrintable(Oracle::lastError()));
    writeTitle(path, QStringLiteral("New"));
    QCOMPARE(Oracle::audioMd5(path), md5);
    const QByteArray saved = readFile(path);
    QVERIFY(saved.endsWith(aiffChunk("APPL", "xy")));
    // The old lower-case title is still there next to the new one, which exiftool reads from NAME
    // below.
    QCOMPARE(chunkData(saved, "name"), QByteArray("lower title"));
    // The new tag has no comment, so the plain one is removed, while the comment at the marker is
    // not ours to delete and stays in the rewritten chunk.
    QCOMPARE(exiftoolComments(path), QStringList{"at a marker"});
    QCOMPARE(Oracle::exiftool(path)[QStringLiteral("AIFF:Name")].toString(), QStringLiteral("New"));
}

void TestAiffEndToEnd::unchangedSave_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("text chunks by ffmpeg") << "aiff/text.aiff";
    QTest::newRow("NAME and ID3 chunk by ffmpeg") << "aiff/id3.aiff";
    QTest::newRow("no tags") << "aiff/plain.aiff";
}

void TestAiffEndToEnd::unchangedSave()
{
    QFETCH(QString, fixture);
    QTemporaryDir dir;
    const QString path = Fixtures::copy(fixture, dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    const QString md5 = Oracle::audioMd5(path);
    QVERIFY2(!md5.isEmpty(), qPrintable(Oracle::lastError()));
    // Collects the fields to compare as one string per type. A file without a tag gives an empty
    // list, which differs from the four empty strings of a tag without these fields.
    const auto fields = [](const AudioFile &file) {
        QStringList values;
        if (const AudioTag *tag = file.tag(AudioTagType::All)) {
            for (TagItemType type : {TagItemType::Title, TagItemType::Artist, TagItemType::Copyright, TagItemType::Comment})
                values << tag->tagStrings(type).join(QLatin1Char('|'));
        }
        return values;
    };

    std::unique_ptr<AudioFile> file = load(path);
    const QStringList before = fields(*file);
    // The first save may still change the file, for instance by writing chunks that ffmpeg did
    // not, so just the sound is compared with the original. From here on the bytes must stay the
    // same.
    file->saveTag_E(AudioTagType::All);
    QCOMPARE(Oracle::audioMd5(path), md5);
    const QByteArray once = readFile(path);
    // A second object reads the saved file anew, which shows that the fields survived the way
    // through the file and are not merely still in memory.
    std::unique_ptr<AudioFile> again = load(path);
    QCOMPARE(fields(*again), before);
    again->saveTag_E(AudioTagType::All);
    QCOMPARE(readFile(path), once);
    // The first object saves again although another one has written the file since. What it
    // remembers of the layout must still fit.
    file->saveTag_E(AudioTagType::All);
    QCOMPARE(readFile(path), once);
}

void TestAiffEndToEnd::saveThroughAudioFile_data()
{
    // The rows cover both ID3 versions, both file types and different starting points: text
    // chunks, an ID3 chunk and an AIFC file.
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("id3Version");
    QTest::newRow("text chunks by ffmpeg, ID3v2.3") << "aiff/text.aiff" << 3;
    QTest::newRow("ID3 chunk by ffmpeg, ID3v2.4") << "aiff/id3.aiff" << 4;
    QTest::newRow("AIFC, ID3v2.3") << "aiff/sowt.aifc" << 3;
}

void TestAiffEndToEnd::saveThroughAudioFile()
{
    QFETCH(QString, fixture);
    QFETCH(int, id3Version);
    QTemporaryDir dir;
    const QString path = Fixtures::copy(fixture, dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    const QString md5 = Oracle::audioMd5(path);
    QVERIFY2(!md5.isEmpty(), qPrintable(Oracle::lastError()));

    std::unique_ptr<AudioFile> file = load(path, id3Version);
    AudioTag *combined = file->tag(AudioTagType::All);
    // The text and ID3 fixtures have tags, so this branch is there for the AIFC row. The new tag
    // has to be set on the file before the save, which otherwise would not know of it.
    if (!combined) { // a file without tags
        combined = new AudioTag;
        file->setTag(combined, AudioTagType::All);
    }
    // The characters are chosen to catch wrong encodings: umlauts, a dash, Japanese, and a clef
    // outside the Basic Multilingual Plane, which takes a surrogate pair in UTF-16 and four bytes
    // in UTF-8.
    const QString title = QStringLiteral("Grüße – テスト 𝄞");
    QVERIFY(combined->setTagValues(TagItemType::Title, {title}, false));
    QVERIFY(combined->setTagValues(TagItemType::Artist, {QStringLiteral("Edited Artist")}, false));
    QVERIFY(combined->setTagValues(TagItemType::Copyright, {QStringLiteral("2024 Label")}, false));
    // Two comments, one with a line break, test both how several values are stored and how line
    // ends are converted.
    QVERIFY(combined->setTagValues(TagItemType::Comment,
                                   {QStringLiteral("First comment\nsecond line"), QStringLiteral("Second comment")}, false));
    file->saveTag_E(AudioTagType::All);
    QCOMPARE(Oracle::audioMd5(path), md5);

    const QJsonObject seen = Oracle::exiftool(path);
    QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
    // exiftool takes the text chunks for Mac OS Roman; the text we write is UTF-8.
    QCOMPARE(seen[QStringLiteral("AIFF:Name")].toString(), QTextCodec::codecForName("Apple Roman")->toUnicode(title.toUtf8()));
    QCOMPARE(seen[QStringLiteral("AIFF:Author")].toString(), QStringLiteral("Edited Artist"));
    QCOMPARE(seen[QStringLiteral("AIFF:Copyright")].toString(), QStringLiteral("2024 Label"));
    // The line feed was written as a carriage return, the line end of the AIFF text. The
    // annotation shows the first comment; both are expected in the comment chunk, which is looked
    // at next.
    QCOMPARE(seen[QStringLiteral("AIFF:Annotation")].toString(), QStringLiteral("First comment\rsecond line"));
    // Its text listing shows the CR as a dot.
    QCOMPARE(exiftoolComments(path), (QStringList{"First comment.second line", "Second comment"}));

    // The ID3 chunk, as mutagen finds it in the AIFF file and, with its version, as a tag of its own
    // in front of MPEG audio, where TagLib reads it too.
    const QJsonObject aiff = Oracle::mutagen(path);
    QVERIFY2(!aiff.isEmpty(), qPrintable(Oracle::lastError()));
    const QJsonObject mutagenTags = aiff[QStringLiteral("file")].toObject()[QStringLiteral("tags")].toObject();
    QCOMPARE(mutagenTags[QStringLiteral("TIT2")].toArray(), QJsonArray{title});
    QCOMPARE(mutagenTags[QStringLiteral("TCOP")].toArray(), QJsonArray{"2024 Label"});
    // chunkData leaves out the chunk header and the pad byte, so the data must begin with the ID3
    // tag's own header and can be used as a tag without further cutting.
    const QByteArray id3 = chunkData(readFile(path), "ID3 ");
    QVERIFY(id3.startsWith("ID3"));
    const QString mp3 = dir.filePath(QStringLiteral("id3.mp3"));
    writeFile(mp3, id3 + readFile(Fixtures::path(QStringLiteral("mpeg/cbr128.mp3"))));
    const QJsonObject alone = Oracle::mutagen(mp3);
    // For version 3 the expected text is "2.3.0", for version 4 "2.4.0".
    QCOMPARE(alone[QStringLiteral("id3")].toObject()[QStringLiteral("version")].toString(),
             QStringLiteral("2.%1.0").arg(id3Version));
    // TagLib is an optional oracle: where it is not installed, the checks by mutagen have to do.
    if (Oracle::hasTaglib()) {
        const QJsonObject taglib = Oracle::taglibId3(mp3);
        QVERIFY2(!taglib.isEmpty(), qPrintable(Oracle::lastError()));
        QCOMPARE(taglib[QStringLiteral("version")].toInt(), id3Version);
        // Starts as false so that a tag without a title frame fails too; the loop alone would pass
        // over it silently.
        bool titleFound = false;
        for (const QJsonValue &frame : taglib[QStringLiteral("frames")].toArray()) {
            if (frame.toObject()[QStringLiteral("id")].toString() == QLatin1String("TIT2"))
                titleFound = frame.toObject()[QStringLiteral("fields")].toArray() == QJsonArray{title};
        }
        QVERIFY(titleFound);
    }

    // The same tags again, and a fresh load saved unchanged, leave the file as it is.
    const QByteArray once = readFile(path);
    file->saveTag_E(AudioTagType::All);
    QCOMPARE(readFile(path), once);
    std::unique_ptr<AudioFile> again = load(path, id3Version);
    QCOMPARE(again->tag(AudioTagType::All)->tagString(TagItemType::Title, 0), title);
    // The second object read the saved file and the first one the original, so the tag chunks must
    // not have changed what counts as sound.
    QCOMPARE(again->attributes_E().duration, file->attributes_E().duration);
    again->saveTag_E(AudioTagType::All);
    QCOMPARE(readFile(path), once);
}

void TestAiffEndToEnd::paddingOrMove_data()
{
    // Replacing the title frees the whole old NAME chunk, 8 bytes of header and its data: 10 + 8 =
    // 18, 8184 + 8 = 8192, 8186 + 8 = 8194. The last two rows sit on both sides of the limit up to
    // which the gap is filled and the sound data stays in place. The lengths are even, so no pad
    // byte comes into the sums.
    QTest::addColumn<int>("nameBytes"); // data of the NAME chunk put in front of the sound data
    QTest::addColumn<int>("shift");     // how far the sound data moves
    QTest::newRow("18 bytes freed: JUNK") << 10 << 0;
    QTest::newRow("8192 bytes freed: JUNK") << 8184 << 0;
    QTest::newRow("8194 bytes freed: move") << 8186 << -8194;
}

void TestAiffEndToEnd::paddingOrMove()
{
    QFETCH(int, nameBytes);
    QFETCH(int, shift);
    QTemporaryDir dir;
    const QByteArray plain = readFile(Fixtures::path(QStringLiteral("aiff/plain.aiff")));
    QVERIFY2(!plain.isEmpty(), qPrintable(Fixtures::lastError()));
    const QString path = dir.filePath(QStringLiteral("name.aiff"));
    writeFile(path, insertedBefore(plain, "SSND", aiffChunk("NAME", QByteArray(nameBytes, 'n'))));
    const QString md5 = Oracle::audioMd5(path);
    QVERIFY2(!md5.isEmpty(), qPrintable(Oracle::lastError()));
    // Taken before the save, as the rows give the shift relative to the file with the long NAME
    // chunk and not to the plain fixture.
    const int soundOffset = offsetOf(readFile(path), "SSND");

    writeTitle(path, QStringLiteral("Title"));
    const QByteArray once = readFile(path);
    QCOMPARE(offsetOf(once, "SSND"), soundOffset + shift);
    QCOMPARE(Oracle::audioMd5(path), md5);
    const QList<ChunkPlace> places = formChildren(once);
    // The new title is written behind the sound data, even when the old one stood in front of it.
    QCOMPARE(places.last().id, QByteArray("NAME"));
    QCOMPARE(chunkData(once, "NAME"), QByteArray("Title"));
    if (shift == 0) {
        // The order at the end is JUNK, SSND, NAME, so the filler is third from last. Its header
        // takes the 8 bytes of the old NAME header, which leaves a data size of exactly nameBytes.
        QCOMPARE(places.at(places.size() - 3).id, QByteArray("JUNK"));
        QCOMPARE(places.at(places.size() - 3).size, nameBytes);
    }
    // The new chunk adds 14 bytes: 8 of header, 5 for "Title" and a pad byte. With 10 old bytes
    // the file is 18 + 14 = 32 longer than the plain one; after a move the 14 remain.
    QCOMPARE(once.size(), plain.size() + (shift ? 0 : nameBytes + 8) + 14);
    QCOMPARE(Oracle::exiftool(path)[QStringLiteral("AIFF:Name")].toString(), QStringLiteral("Title"));

    // Writing the same title once more must neither add another filler nor move anything.
    writeTitle(path, QStringLiteral("Title"));
    QCOMPARE(readFile(path), once);
}

void TestAiffEndToEnd::deleteKeepsMarkerComment()
{
    QTemporaryDir dir;
    const QByteArray plain = readFile(Fixtures::path(QStringLiteral("aiff/plain.aiff")));
    QVERIFY2(!plain.isEmpty(), qPrintable(Fixtures::lastError()));
    const QString path = dir.filePath(QStringLiteral("comments.aiff"));
    // Kept in a variable because the same bytes are needed for the file and for the expected chunk
    // after the delete.
    const QByteArray marker = aiffComment(100, 2, "at a marker");
    writeFile(path, insertedBefore(plain, "SSND",
                                   aiffChunk("COMT", aiffCommentsData({marker, aiffComment(200, 0, "plain")}))
                                       + aiffChunk("NAME", "t")));
    const QString md5 = Oracle::audioMd5(path);
    {
        // The inner block ends the stream's life before the file is read again by ffmpeg and by
        // the test.
        FileStream stream(path);
        stream.open_E(QIODevice::ReadWrite);
        // An empty list of types asks for all tags to be deleted.
        AiffStreamIo::instance()->deleteTags_E(&stream, {}, nullptr);
    }
    QCOMPARE(Oracle::audioMd5(path), md5);
    const QByteArray after = readFile(path);
    // The chunk is rewritten, not dropped: the comment count now covers the marker comment alone,
    // whose time stamp and text are unchanged.
    QCOMPARE(chunkData(after, "COMT"), aiffCommentsData({marker}));
    // The sound data must not have moved. Its place is that in the plain file plus the two
    // inserted chunks: the original comment data with 8 bytes of header, and 10 for NAME, which is
    // 8 of header, the one letter and a pad byte.
    QCOMPARE(offsetOf(after, "SSND"), offsetOf(readFile(Fixtures::path(QStringLiteral("aiff/plain.aiff"))), "SSND")
                                          + int(aiffCommentsData({marker, aiffComment(200, 0, "plain")}).size()) + 8 + 10);
    QCOMPARE(exiftoolComments(path), QStringList{"at a marker"});
    // Looks for the key itself, as an empty title would also mean that the chunk was still there.
    QVERIFY(!Oracle::exiftool(path).contains(QStringLiteral("AIFF:Name")));
}

} // namespace AiffEndToEndTests

// The macro stands outside the namespace and so needs the qualified class name. The moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QUAVERO_TEST_GUILESS_MAIN(AiffEndToEndTests::TestAiffEndToEnd)
#include "tst_aiffendtoend.moc"
