// MP3 files made by lame and ffmpeg, with ID3v2.3/2.4, APE and ID3v1 tags in several arrangements,
// loaded through AudioFile with their tags and audio attributes and saved with edited tags in
// place. After each save the decoded audio is unchanged, mutagen reads what was written, the tags
// that were to go are gone, and saving the same tags again leaves the file byte-identical. Values
// that other formats keep in part (several UTF-16 values in one frame, cut-off ID3v1 copies, APE
// covers without description, one artist with a slash) read back as saved, by us, mutagen and
// TagLib.
#include "support/TestMain.h"

#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/TagIoCalls.h"
#include "support/TestCatalogue.h"
#include "support/TestFiles.h"

#include "coreutil/FileStream.h"
#include "guiutil/CodedImage.h"
#include "support/ExternalTool.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/TagItemType.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace Mp3EndToEndTests {

using TestSupport::Fixtures;
using TestSupport::Oracle;

namespace {

// Opens a file the way each step of these tests needs it: the options are copied, changed and set
// back before the tags are read. The plan has one letter each for ID3v2, APE and ID3v1 and decides
// which of them a later save writes. The first and the repeated load must use the same plan and
// version, or saving again could not give the same bytes.
std::unique_ptr<AudioFile> load(const QString &path, const QString &plan, int id3v2Version)
{
    auto file = std::make_unique<AudioFile>(new FileStream(path));
    AudioTaggingOptions options = file->taggingOptions();
    // A tagging date would change with the time of the save and break the byte-for-byte comparison
    // of two saves.
    options.updateTaggingDate = false;
    options.id3v2.version = id3v2Version;
    options.writtenTagTypes[AudioStreamType::Mpeg] = TestSupport::freeStreamWrittenTypes(plan);
    file->setTaggingOptions(options);
    file->readTag_E(AudioTagType::All, false);
    return file;
}

// Accepts both shapes found in the dumps: an object with its texts under "text", or the array
// itself. Anything else, a missing frame included, gives an empty list, which is also what a row
// without artists expects.
QStringList textsOf(const QJsonValue &value)
{
    QStringList texts;
    const QJsonValue list = value.isObject() ? value.toObject()[QStringLiteral("text")] : value;
    for (const QJsonValue &v : list.toArray())
        texts << v.toString();
    return texts;
}

// TagLib's frames: id (with the description for user texts) -> fields; pictures as "type:description".
QMap<QString, QStringList> taglibFrames(const QJsonObject &dump)
{
    // Frames with the same id add to one list in the order of the dump, so two pictures end up as
    // two entries under APIC and their order can be checked.
    QMap<QString, QStringList> frames;
    for (const QJsonValue &value : dump[QStringLiteral("frames")].toArray()) {
        const QJsonObject frame = value.toObject();
        const QString id = frame[QStringLiteral("id")].toString();
        if (id == QLatin1String("APIC")) {
            frames[id] << QStringLiteral("%1:%2").arg(frame[QStringLiteral("type")].toInt())
                              .arg(frame[QStringLiteral("description")].toString());
        } else if (id == QLatin1String("TXXX")) {
            // The description becomes part of the key, as in "TXXX:Artists", so that user texts
            // with different descriptions stay apart and can be looked up like mutagen's.
            frames[id + QLatin1Char(':') + frame[QStringLiteral("description")].toString()] +=
                textsOf(frame[QStringLiteral("fields")]);
        } else {
            frames[id] += textsOf(frame[QStringLiteral("fields")]);
        }
    }
    return frames;
}

// Takes an array or a plain string. A missing value gives an empty string, so a frame that was not
// written fails the comparison with the edited text.
QString firstText(const QJsonValue &value)
{
    if (value.isArray())
        return value.toArray().first().toString();
    return value.toString();
}

} // namespace

// loadEditSave() runs through arrangements of tags with one fixed edit, and savedValuesReadBack()
// through difficult values on one fixed file. Both end with a fresh load and a save without
// change, which must leave the bytes alone.
class TestMp3EndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml")); }
    void loadEditSave_data();
    void loadEditSave();
    void savedValuesReadBack_data();
    void savedValuesReadBack();
};

void TestMp3EndToEnd::loadEditSave_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("source");      // the untagged encoder output it was made from
    QTest::addColumn<QString>("titleBefore"); // of the combined tag; empty for a file without tags
    QTest::addColumn<QString>("plan");        // ID3v2, APE, ID3v1: S save, R remove
    // This matters only where the plan starts with S. In the RSR rows no ID3v2 tag is written and
    // the number is not checked.
    QTest::addColumn<int>("id3v2Version");

    // In the rows without tags, fixture and source are the same file. The others name the untagged
    // file whose audio they contain.
    QTest::newRow("lame, no tags, ID3v2.3 and ID3v1") << "mpeg/cbr128.mp3" << "mpeg/cbr128.mp3"
                  << "" << "SRS" << 3;
    QTest::newRow("lame VBR, no tags, every kind") << "mpeg/vbr.mp3" << "mpeg/vbr.mp3"
                  << "" << "SSS" << 4;
    QTest::newRow("ffmpeg, no tags, ID3v2.4 and APE") << "mpeg/ffmpeg-cbr128.mp3" << "mpeg/ffmpeg-cbr128.mp3"
                  << "" << "SSR" << 4;
    QTest::newRow("ffmpeg VBR, no tags, APE only") << "mpeg/ffmpeg-vbr.mp3" << "mpeg/ffmpeg-vbr.mp3"
                  << "" << "RSR" << 3;
    QTest::newRow("ID3v2.3 kept as 2.3, APE added") << "mpeg/id3v23.mp3" << "mpeg/cbr128.mp3"
                  << "Fixture Title" << "SSR" << 3;
    QTest::newRow("ID3v2.4 with cover, ID3v1 added") << "mpeg/id3v24.mp3" << "mpeg/cbr128.mp3"
                  << "Fixture Title" << "SRS" << 4;
    QTest::newRow("ID3v1 only, replaced by ID3v2.4") << "mpeg/id3v1.mp3" << "mpeg/cbr128.mp3"
                  << "Fixture Title" << "SRR" << 4;
    QTest::newRow("APE only, ID3v2.3 and ID3v1 instead") << "mpeg/ape.mp3" << "mpeg/cbr128.mp3"
                  << "Fixture Title" << "SRS" << 3;
    // All three kinds of tag are present, and the expected title shows that the one from ID3v2
    // wins in the combined tag.
    QTest::newRow("ID3v2, APE and ID3v1, all kept") << "mpeg/id3v2-ape-id3v1.mp3" << "mpeg/cbr128.mp3"
                  << "ID3v2 Title" << "SSS" << 4;
    QTest::newRow("ID3v2, APE and ID3v1, APE removed") << "mpeg/id3v2-ape-id3v1.mp3" << "mpeg/cbr128.mp3"
                  << "ID3v2 Title" << "SRS" << 3;
    // With a tag at each end the front one supplies the title. The save must then leave a single
    // set of values, which mutagen reads as the edited ones.
    QTest::newRow("ID3v2 on both sides") << "mpeg/id3v2-both-sides.mp3" << "mpeg/cbr128.mp3"
                  << "Front Title" << "SRR" << 4;
    QTest::newRow("APE on both sides") << "mpeg/ape-both-sides.mp3" << "mpeg/cbr128.mp3"
                  << "Front Title" << "RSR" << 3;
}

void TestMp3EndToEnd::loadEditSave()
{
    QFETCH(QString, fixture);
    QFETCH(QString, source);
    QFETCH(QString, titleBefore);
    QFETCH(QString, plan);
    QFETCH(int, id3v2Version);

    QTemporaryDir dir;
    // The test works on a copy because it saves in place, and the fixture has to stay unchanged
    // for the other rows.
    const QString path = Fixtures::copy(fixture, dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    // ffmpeg decodes a leading APE tag as a broken frame, so the reference is the untagged file.
    const QByteArray frames = TestSupport::readFile(Fixtures::path(source));
    // Every byte array contains the empty one, so an unreadable source would let the contains()
    // check after the save pass for nothing.
    QVERIFY(!frames.isEmpty());
    const QString md5 = Oracle::audioMd5(Fixtures::path(source));
    // In the same way, two failed decodings would both give an empty sum and compare as equal.
    QVERIFY2(!md5.isEmpty(), qPrintable(Oracle::lastError()));

    std::unique_ptr<AudioFile> file = load(path, plan, id3v2Version);
    AudioTag *combined = file->tag(AudioTagType::All);
    // A file without tags has no combined tag at all, so the pointer may be null. That case counts
    // as an empty title, which is what these rows expect.
    QCOMPARE(combined ? combined->tagString(TagItemType::Title, 0) : QString(), titleBefore);
    const AudioAttributes attributes = file->attributes_E();
    QVERIFY(attributes.valid);
    QCOMPARE(attributes.codecName, QStringLiteral("MP3"));
    QCOMPARE(attributes.sampleRate, 44100);
    QCOMPARE(attributes.channels, 2);
    // ffprobe writes the duration into its JSON as a string, in seconds, so it is taken as text
    // and then converted.
    const double seconds = Oracle::ffprobe(path)[QStringLiteral("format")].toObject()[QStringLiteral("duration")]
                               .toString()
                               .toDouble();
    // The two programs may count the start and end of the stream differently. 100 ms is a little
    // under four MP3 frames of 1,152 samples, each about 26 ms long at 44,100 Hz.
    QVERIFY2(qAbs(attributes.duration - seconds * 1000) < 100,
             qPrintable(QStringLiteral("%1 ms against %2 s").arg(attributes.duration).arg(seconds)));

    // The new tag is given to the file first and edited afterwards through the same pointer, so
    // the test relies on the file keeping this very object.
    if (!combined) {
        combined = new AudioTag(nullptr);
        file->setTag(combined, AudioTagType::All);
    }
    QVERIFY(combined->setTagValues(TagItemType::Title, {QStringLiteral("Edited Title")}, false));
    QVERIFY(combined->setTagValues(TagItemType::Artist, {QStringLiteral("Edited Artist")}, false));
    file->saveTag_E(AudioTagType::All);
    QCOMPARE(Oracle::audioMd5(path), md5);
    // This is stricter than the decoded sum: the encoded bytes of the source must still be there
    // in one unbroken run, so the save may only change what lies around them.
    QVERIFY(TestSupport::readFile(path).contains(frames));

    const QJsonObject seen = Oracle::mutagen(path);
    QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
    const bool id3v2 = plan.at(0) == QLatin1Char('S');
    const bool ape = plan.at(1) == QLatin1Char('S');
    const bool id3v1 = plan.at(2) == QLatin1Char('S');
    // Comparing with the plan works in both directions: a tag that should have been written is
    // missed, and one that should have been removed is noticed.
    QCOMPARE(seen.contains(QStringLiteral("id3")), id3v2);
    QCOMPARE(seen.contains(QStringLiteral("apev2")), ape);
    QCOMPARE(seen.contains(QStringLiteral("id3v1")), id3v1);
    if (id3v2) {
        const QJsonObject id3 = seen[QStringLiteral("id3")].toObject();
        QCOMPARE(id3[QStringLiteral("version")].toString(), QStringLiteral("2.%1.0").arg(id3v2Version));
        // This JSON object hides the outer frames, the audio bytes, until the end of the block.
        const QJsonObject frames = id3[QStringLiteral("frames")].toObject();
        QCOMPARE(firstText(frames[QStringLiteral("TIT2")]), QStringLiteral("Edited Title"));
        QCOMPARE(firstText(frames[QStringLiteral("TPE1")]), QStringLiteral("Edited Artist"));
    }
    if (ape) {
        const QJsonObject items = seen[QStringLiteral("apev2")].toObject();
        QCOMPARE(items[QStringLiteral("Title")].toString(), QStringLiteral("Edited Title"));
        QCOMPARE(items[QStringLiteral("Artist")].toString(), QStringLiteral("Edited Artist"));
    }
    if (id3v1) {
        // mutagen presents an ID3v1 record as ID3v2 frames, which is why its title and artist are
        // found under TIT2 and TPE1.
        const QJsonObject record = seen[QStringLiteral("id3v1")].toObject();
        QCOMPARE(firstText(record[QStringLiteral("TIT2")]), QStringLiteral("Edited Title"));
        QCOMPARE(firstText(record[QStringLiteral("TPE1")]), QStringLiteral("Edited Artist"));
    }

    // Saving the same tags again changes nothing.
    const QByteArray once = TestSupport::readFile(path);
    // The second save uses the same AudioFile, so it must already know the layout the first one
    // left behind. Stale tag positions would damage the file or add a second tag.
    file->saveTag_E(AudioTagType::All);
    QCOMPARE(TestSupport::readFile(path), once);

    // A fresh load reads what was saved, and saving it unchanged keeps the file as it is.
    std::unique_ptr<AudioFile> again = load(path, plan, id3v2Version);
    QCOMPARE(again->tag(AudioTagType::All)->tagString(TagItemType::Title, 0), QStringLiteral("Edited Title"));
    // The tags around the audio have changed since the first load, so an equal duration shows that
    // their bytes do not enter the calculation.
    QCOMPARE(again->attributes_E().duration, attributes.duration);
    // Unlike the repeated save above, this one writes values parsed from the file, so it also
    // catches anything lost or altered in reading.
    again->saveTag_E(AudioTagType::All);
    QCOMPARE(TestSupport::readFile(path), once);
}

void TestMp3EndToEnd::savedValuesReadBack_data()
{
    QTest::addColumn<QString>("mutagenTitle"); // a title that mutagen saves with ID3v1 first
    QTest::addColumn<QStringList>("titles");    // saved by us; empty: the file is saved unchanged
    QTest::addColumn<QStringList>("artists");
    QTest::addColumn<QStringList>("covers"); // "type:description", JPEG then PNG
    QTest::addColumn<QString>("plan");
    QTest::addColumn<int>("id3v2Version");

    // 16 characters that take 48 bytes in UTF-8, against the 30 bytes of an ID3v1 title. The full
    // text must come back from ID3v2 and not from the shortened copy.
    const QString cut = QString::fromUtf8("日本語のタイトル日本語のタイトル");
    // The second name cannot be written in Latin-1, and ID3v2.3 has no UTF-8, so UTF-16 is needed
    // there. Both names have to survive as separate values.
    const QStringList two{QString::fromUtf8("Björk"), QString::fromUtf8("坂本龍一")};
    QTest::newRow("two artists in UTF-16, ID3v2.3") << QString() << QStringList() << two << QStringList() << "SRS" << 3;
    QTest::newRow("two artists in UTF-16, ID3v2.4") << QString() << QStringList() << two << QStringList() << "SRS" << 4;
    QTest::newRow("title cut in ID3v1 by our writer") << QString() << QStringList{cut} << QStringList() << QStringList()
                                                      << "SRS" << 3;
    // ID3v1 as mutagen writes it is Latin-1, where the two Japanese characters become question
    // marks. The damaged copy must not replace the ID3v2 title or be added to it.
    QTest::newRow("title with ? in mutagen's ID3v1") << QString::fromUtf8("Grüße aus 日本") << QStringList()
                                                     << QStringList() << QStringList() << "SRS" << 4;
    QTest::newRow("front cover in ID3v2 and APE") << QString() << QStringList() << QStringList()
                                                  << QStringList{"3:Front"} << "SSS" << 3;
    // The second cover has an empty description. Splitting "4:" still gives two parts, the second
    // one empty, so parts.at(1) exists in the test.
    QTest::newRow("front and back covers in ID3v2 and APE") << QString() << QStringList() << QStringList()
                                                            << QStringList{"3:Front", "4:"} << "SSS" << 4;
    // ID3v2.3 uses the slash to separate several artists in one frame, so this name could come
    // back as "AC" and "DC". It has to stay one artist.
    QTest::newRow("one artist with a slash, ID3v2.3") << QString() << QStringList() << QStringList{"AC/DC"}
                                                      << QStringList() << "SRS" << 3;
}

void TestMp3EndToEnd::savedValuesReadBack()
{
    QFETCH(QString, mutagenTitle);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, artists);
    QFETCH(QStringList, covers);
    QFETCH(QString, plan);
    QFETCH(int, id3v2Version);

    QTemporaryDir dir;
    const QString path = Fixtures::copy(QStringLiteral("mpeg/cbr128.mp3"), dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    if (!mutagenTitle.isEmpty()) {
        // The script gets the path as argument 1 and the title as argument 2. Encoding 1 is
        // UTF-16, and v1=2 makes mutagen create an ID3v1 record even though the file has none. The
        // option -I keeps Python's environment variables and the user's own packages out of the
        // run.
        const Oracle::Result made = Oracle::run(
            TestSupport::systemPython(),
            {QStringLiteral("-I"), QStringLiteral("-c"),
             QStringLiteral("import sys\nfrom mutagen.id3 import ID3, TIT2\nt = ID3()\n"
                            "t.add(TIT2(encoding=1, text=sys.argv[2]))\nt.save(sys.argv[1], v1=2)\n"),
             path, mutagenTitle});
        QVERIFY2(made.ok(), made.err.constData());
        // From here on the title made by mutagen is the expected one for every reader.
        titles = QStringList{mutagenTitle};
    }

    // The values the user saves; then a fresh load and a save without change.
    std::unique_ptr<AudioFile> file = load(path, plan, id3v2Version);
    AudioTag *tag = file->tag(AudioTagType::All);
    if (!tag) {
        tag = new AudioTag(nullptr);
        file->setTag(tag, AudioTagType::All);
    }
    // In the mutagen row the title is deliberately not set. What gets saved is then the title that
    // loading combined from the two tags, and that is the value under test. In the other rows a
    // plain title fills in when none is given, and it is noted in titles for the comparisons.
    if (mutagenTitle.isEmpty()) {
        QVERIFY(tag->setTagValues(TagItemType::Title, {titles.value(0, QStringLiteral("Title"))}, false));
        if (titles.isEmpty())
            titles << QStringLiteral("Title");
    }
    QList<QVariant> artistValues;
    for (const QString &artist : artists)
        artistValues << artist;
    QVERIFY(tag->setTagValues(TagItemType::Artist, artistValues, false));
    // The images are matched to the covers by index, so a row can have at most two covers. A third
    // would read past the end of this array.
    const QByteArray images[] = {TestSupport::readFile(Fixtures::path(QStringLiteral("source/cover.jpg"))),
                                 TestSupport::readFile(Fixtures::path(QStringLiteral("source/cover.png")))};
    QList<TagItem *> coverItems;
    for (int i = 0; i < covers.size(); ++i) {
        const QStringList parts = covers.at(i).split(QLatin1Char(':'));
        coverItems << new ArtworkTagItem(CodedImage(images[i]), ArtworkTagType(parts.at(0).toInt()), parts.at(1));
    }
    tag->setTagItems(TagItemType::Artwork, coverItems);
    file->saveTag_E(AudioTagType::All);
    // Kept before the second load, as the reference for the save without change.
    const QByteArray saved = TestSupport::readFile(path);

    std::unique_ptr<AudioFile> again = load(path, plan, id3v2Version);
    const AudioTag *read = again->tag(AudioTagType::All);
    QVERIFY(read);
    QCOMPARE(read->tagStrings(TagItemType::Title), titles);
    QCOMPARE(read->tagStrings(TagItemType::Artist), artists);
    QStringList readCovers;
    for (const TagItem *item : read->tagItems(TagItemType::Artwork)) {
        // The cast is not checked at run time. It relies on items filed under Artwork being
        // ArtworkTagItem objects, as the ones set above are.
        const auto *cover = static_cast<const ArtworkTagItem *>(item);
        readCovers << QStringLiteral("%1:%2").arg(int(cover->artworkType())).arg(cover->description());
    }
    // The order counts as well as the content, so the front cover has to stay before the back
    // cover.
    QCOMPARE(readCovers, covers);
    again->saveTag_E(AudioTagType::All);
    QVERIFY2(TestSupport::readFile(path) == saved, "a save without change changed the file");

    const QJsonObject seen = Oracle::mutagen(path);
    QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
    const QJsonObject frames = seen[QStringLiteral("id3")].toObject()[QStringLiteral("frames")].toObject();
    QCOMPARE(textsOf(frames[QStringLiteral("TIT2")]), titles);
    QCOMPARE(textsOf(frames[QStringLiteral("TPE1")]), artists);
    // The artists are also expected one by one in a user text frame. In rows without artists this
    // frame must be missing or empty, because textsOf() then gives the same empty list.
    QCOMPARE(textsOf(frames[QStringLiteral("TXXX:Artists")]), artists);
    QStringList mutagenCovers;
    // mutagen puts the description into the key of a picture, so the frames are found by their
    // prefix. Qt goes through the keys in sorted order: "APIC:" comes before "APIC:Front", which
    // puts the back cover first. For that reason both lists are sorted before they are compared.
    for (auto it = frames.constBegin(); it != frames.constEnd(); ++it) {
        if (it.key().startsWith(QLatin1String("APIC:")))
            mutagenCovers << QStringLiteral("%1:%2").arg(it.value().toObject()[QStringLiteral("type")].toInt())
                                 .arg(it.value().toObject()[QStringLiteral("desc")].toString());
    }
    std::sort(mutagenCovers.begin(), mutagenCovers.end());
    QStringList sortedCovers = covers;
    std::sort(sortedCovers.begin(), sortedCovers.end());
    QCOMPARE(mutagenCovers, sortedCovers);

    // QSKIP leaves the function, so the TagLib part has to come last. By then all the other checks
    // of the row have been made.
    if (!Oracle::hasTaglib())
        QSKIP("the TagLib reader was not built (no libtag1-dev)");
    const QJsonObject dump = Oracle::taglibId3(path);
    QVERIFY2(!dump.isEmpty(), qPrintable(Oracle::lastError()));
    const QMap<QString, QStringList> taglib = taglibFrames(dump);
    QCOMPARE(taglib.value(QStringLiteral("TIT2")), titles);
    QCOMPARE(taglib.value(QStringLiteral("TPE1")), artists);
    QCOMPARE(taglib.value(QStringLiteral("TXXX:Artists")), artists);
    // TagLib's pictures are compared unsorted, so this also checks the order of the frames in the
    // file.
    QCOMPARE(taglib.value(QStringLiteral("APIC")), covers);
}

} // namespace Mp3EndToEndTests

QUAVERO_TEST_GUILESS_MAIN(Mp3EndToEndTests::TestMp3EndToEnd)
#include "tst_mp3endtoend.moc"
