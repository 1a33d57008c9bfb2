// Ogg Vorbis, Opus and Speex files (and plain Speex streams) end to end through the audio stream
// model: tags read, written and deleted in place and attributes reported. After every save the
// decoded audio is unchanged, ogginfo finds nothing wrong, the vendor string is the encoder's and
// vorbiscomment, opusinfo and mutagen read what we wrote.
#include "support/TestMain.h"

#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/TestFiles.h"
#include "support/TestMetaTypes.h"

#include "coreutil/FileStream.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/streamio/OggPage.h"
#include "tagutil/streamio/OggStreamIo.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace OggAudioFilesTests {

using TestSupport::Fixtures;
using TestSupport::Oracle;

namespace {

// Each call builds a new AudioFile over a new FileStream, so a check made through it after a save
// sees what is on disk and not state left over from the object that wrote it.
std::unique_ptr<AudioStream> openFile(const QString &path)
{
    return std::make_unique<AudioFile>(new FileStream(path));
}

// The tags mutagen reads, keys lower-cased.
QMap<QString, QStringList> mutagenTags(const QString &path)
{
    const QJsonObject seen = Oracle::mutagen(path);
    QMap<QString, QStringList> result;
    // A missing key gives an undefined value and toObject() turns that into an empty object, so a
    // file without tags ends as an empty map and needs no special case.
    const QJsonObject tags = seen.value(QStringLiteral("file")).toObject().value(QStringLiteral("tags")).toObject();
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        // Values are appended, not assigned: keys that differ only in case fall together after
        // toLower(), and a repeated field keeps all its values. A value that is not a string still
        // adds one entry, so size() counts it.
        for (const QJsonValue &value : it.value().toArray())
            result[it.key().toLower()].append(value.isString() ? value.toString() : QStringLiteral("<binary>"));
    }
    return result;
}

// The encoder lines of ogginfo and opusinfo, which hold the vendor string of the comment.
QStringList vendorLines(const QString &path)
{
    QStringList lines;
    // Both tools run on every file whatever its codec, always in this order, so the lists taken
    // before and after a save can be compared directly.
    for (const QString &tool : {QStringLiteral("ogginfo"), QStringLiteral("opusinfo")}) {
        const Oracle::Result result = Oracle::run(tool, {path});
        for (const QString &line : QString::fromUtf8(result.out).split(QLatin1Char('\n'))) {
            // The whole line is kept, so a change anywhere in it shows up in the comparison, not
            // just one in the prefix.
            if (line.startsWith(QLatin1String("Vendor:")) || line.startsWith(QLatin1String("Encoded with")))
                lines.append(line);
        }
    }
    return lines;
}

// A PNG of noise, too big for the header pages the encoders wrote.
QByteArray noisePng(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    // The fixed seed gives the same pixels on every run, which keeps the size of the PNG and the
    // page counts that depend on it repeatable.
    QRandomGenerator random(17);
    for (int y = 0; y < side; ++y) {
        // generate() fills all 32 bits; the OR forces the top byte to 0xff, as Format_RGB32
        // expects, and leaves the three colour bytes random.
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named because a buffer has no file extension to take it from.
    image.save(&buffer, "PNG");
    return bytes;
}

// Reads the file's tags, lets edit change the combined tag (null when the file has none) and saves
// it.
void saveEdited(const QString &path, const std::function<void(AudioStream *)> &edit)
{
    // Reading comes first so that edit works on the tags already in the file, and nothing is
    // written before saveTag_E. The object is local and gone when this returns, before the callers
    // run other programs on the path.
    const auto file = openFile(path);
    file->readTag_E(AudioTagType::All, false);
    edit(file.get());
    file->saveTag_E(AudioTagType::All);
}

// Walks from page header to page header without reading the bodies. All pages count, audio as well
// as header pages, and an empty file gives 0.
int pageCount(const QString &path)
{
    const QByteArray bytes = TestSupport::readFile(path);
    MemoryStream stream(bytes, QIODevice::ReadOnly);
    QObject owner;
    int count = 0;
    while (stream.device()->pos() < bytes.size()) {
        const OggPage *page = OggPage::decodePageHeader_E(&stream, &owner);
        // The next header starts where this page's data ends: a page at offset 0 with a 28 byte
        // header and 30 bytes of data leads to 58. Without the seek the next decode would not
        // start on a page boundary.
        stream.seek_E(page->offset() + page->headerSize() + page->dataSize());
        ++count;
    }
    return count;
}

} // namespace

// Qt Test runs each slot once for every row of the _data slot with the same name. Each test works
// on files of its own below _dir, so a save in one row cannot disturb another.
class TestOggAudioFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void attributes_data();
    void attributes();
    void writeAndDelete_data();
    void writeAndDelete();
    void legacyCovers_data();
    void legacyCovers();
    void plainSpeexIsReadAndSaved();

private:
    QString copy(const QString &fixture);
    // The checks after every save: audio, ogginfo, vendor.
    void checkSaved(const QString &path, const QString &audioMd5, const QStringList &vendor);

    QTemporaryDir _dir;
    // Numbers the folders made by copy().
    int _copies = 0;
};

void TestOggAudioFiles::initTestCase()
{
    QVERIFY(_dir.isValid());
}

QString TestOggAudioFiles::copy(const QString &fixture)
{
    // The counter is raised before use, so the copies go to folders 1, 2, 3 and so on. Several
    // rows use ogg/vorbis.ogg, and this keeps their files apart under the same name.
    const QString folder = _dir.filePath(QString::number(++_copies));
    QDir().mkpath(folder);
    const QString path = Fixtures::copy(fixture, folder);
    // The reason is printed here; the callers only see the empty path and stop on it.
    if (path.isEmpty())
        qWarning("%s", qPrintable(Fixtures::lastError()));
    return path;
}

// audioMd5 and vendor must be taken from the copy before its first save. A failing check returns
// from this function only: the test is marked as failed, but the caller carries on.
void TestOggAudioFiles::checkSaved(const QString &path, const QString &audioMd5, const QStringList &vendor)
{
    QCOMPARE(Oracle::audioMd5(path), audioMd5);
    const Oracle::Result info = Oracle::run(QStringLiteral("ogginfo"), {path});
    QVERIFY2(info.ok(), info.out.constData());
    // A good exit status is not enough: a WARNING or ERROR anywhere in the output fails too, and
    // the output is then shown as the message.
    QVERIFY2(!info.out.contains("WARNING") && !info.out.contains("ERROR"), info.out.constData());
    QCOMPARE(vendorLines(path), vendor);
}

void TestOggAudioFiles::attributes_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<AudioCodecType>("codec");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("sampleRate");
    QTest::newRow("vorbis") << "ogg/vorbis.ogg" << AudioCodecType::Vorbis << 2 << 44100;
    // Encoded from 44.1 kHz: the input rate is reported, the granules count at 48 kHz.
    QTest::newRow("opus") << "opus/tagged.opus" << AudioCodecType::Opus << 2 << 44100;
    QTest::newRow("speex") << "speex/tagged.spx" << AudioCodecType::Speex << 1 << 22050;
}

void TestOggAudioFiles::attributes()
{
    QFETCH(QString, fixture);
    QFETCH(AudioCodecType, codec);
    QFETCH(int, channels);
    QFETCH(int, sampleRate);
    const QString path = copy(fixture);
    QVERIFY(!path.isEmpty());
    const auto file = openFile(path);
    // The attributes are asked for without reading a tag first, so they have to work on their own.
    const AudioAttributes attributes = file->attributes_E();
    QVERIFY(attributes.valid);
    QCOMPARE(attributes.codec, codec);
    QCOMPARE(attributes.containerType, AudioContainerType::Ogg);
    QCOMPARE(attributes.channels, channels);
    QCOMPARE(attributes.sampleRate, sampleRate);
    QCOMPARE(attributes.streamSize, QFileInfo(path).size());
    // Strictly smaller, because the stream size also takes in the header packets, which are not
    // audio.
    QVERIFY(attributes.audioSize > 0 && attributes.audioSize < attributes.streamSize);
    QVERIFY(attributes.bitrate > 0);

    const QJsonObject probe = Oracle::ffprobe(path);
    QVERIFY2(!probe.isEmpty(), qPrintable(Oracle::lastError()));
    // ffprobe writes the duration as a string in seconds. If it is missing the conversion gives 0,
    // which the check on 0.5 below catches.
    const double seconds = probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration"))
                               .toString().toDouble();
    QVERIFY(seconds > 0.5);
    // Our duration is in milliseconds, hence the factor 1000. Against 2.000 s from ffprobe, 2020
    // passes and 2030 fails.
    QVERIFY2(qAbs(attributes.duration - seconds * 1000) <= 25,
             qPrintable(QStringLiteral("%1 ms against ffprobe's %2 s").arg(attributes.duration).arg(seconds)));
}

void TestOggAudioFiles::writeAndDelete_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("commentTool");
    QTest::newRow("vorbis") << "ogg/vorbis.ogg" << "vorbiscomment";
    QTest::newRow("opus") << "opus/tagged.opus" << "opusinfo";
    QTest::newRow("speex") << "speex/tagged.spx" << "ogginfo";
    // This row starts from a file without fields, so the edit has to fill a tag and not just
    // change one.
    QTest::newRow("vorbis without comments") << "ogg/plain.ogg" << "vorbiscomment";
}

void TestOggAudioFiles::writeAndDelete()
{
    QFETCH(QString, fixture);
    QFETCH(QString, commentTool);
    const QString path = copy(fixture);
    QVERIFY(!path.isEmpty());
    const QString audioMd5 = Oracle::audioMd5(path);
    QVERIFY2(!audioMd5.isEmpty(), qPrintable(Oracle::lastError()));
    const QStringList vendor = vendorLines(path);
    // With an empty list the later comparisons would hold even if no vendor line were ever found.
    QVERIFY(!vendor.isEmpty());
    // The dash, the umlaut and the sharp s lie outside ASCII, so the title also tests the UTF-8
    // encoding of the fields.
    const QString title = QStringLiteral("Neuer Titel – Grüße");
    // 150 x 150 pixels of 3 bytes are 67500 bytes, and noise hardly compresses. An Ogg page holds
    // at most 255 x 255 = 65025 bytes of data, so the cover alone needs more than one page.
    const QByteArray cover = noisePng(150);

    // An edit that grows the header by pages: the rest of the stream is renumbered.
    const int pagesBefore = pageCount(path);
    saveEdited(path, [&](AudioStream *file) {
        AudioTag *tag = file->tag(AudioTagType::All);
        tag->setTagValue(TagItemType::Title, title, 0);
        tag->setTagValue(TagItemType::Artist, QStringLiteral("New Artist"), 0);
        tag->setTagValue(TagItemType::Album, QStringLiteral("New Album"), 0);
        // Any cover already in the file goes first, so that exactly one picture is left for the
        // count below.
        tag->removeTagItems(TagItemType::Artwork);
        tag->appendTagItem(new ArtworkTagItem(CodedImage(cover), ArtworkTagType::FrontCover, QString(), tag));
    });
    checkSaved(path, audioMd5, vendor);
    QVERIFY(pageCount(path) > pagesBefore);
    // Only vorbiscomment needs the switch that lists the comments; the other tools print them when
    // given just the path.
    const Oracle::Result comments = Oracle::run(commentTool, commentTool == QLatin1String("vorbiscomment")
                                                               ? QStringList{QStringLiteral("-l"), path}
                                                               : QStringList{path});
    QVERIFY2(comments.ok(), comments.err.constData());
    QVERIFY2(QString::fromUtf8(comments.out).contains(QStringLiteral("TITLE=") + title), comments.out.constData());
    QVERIFY(comments.out.contains("ARTIST=New Artist"));
    QMap<QString, QStringList> seen = mutagenTags(path);
    QCOMPARE(seen.value(QStringLiteral("title")), QStringList{title});
    QCOMPARE(seen.value(QStringLiteral("album")), QStringList{QStringLiteral("New Album")});
    QCOMPARE(seen.value(QStringLiteral("metadata_block_picture")).size(), 1);
    {
        const auto file = openFile(path);
        file->readTag_E(AudioTagType::All, false);
        const AudioTag *tag = file->tag(AudioTagType::All);
        QVERIFY(tag);
        QCOMPARE(tag->tagString(TagItemType::Title, 0), title);
        // The cast is unchecked and relies on artwork being held as ArtworkTagItem. A null item
        // stays null through it, so the next check still catches a missing cover.
        const auto *read = static_cast<const ArtworkTagItem *>(tag->tagItem(TagItemType::Artwork, 0));
        QVERIFY(read);
        // The image must come back byte for byte, not merely as an equal picture.
        QCOMPARE(read->image().data(), cover);
        QVERIFY(file->attributes_E().valid);
    }

    // A small edit after it keeps the number of pages.
    const int pagesGrown = pageCount(path);
    saveEdited(path, [](AudioStream *file) {
        AudioTag *tag = file->tag(AudioTagType::All);
        tag->removeTagItems(TagItemType::Artwork);
        tag->setTagValue(TagItemType::Title, QStringLiteral("Short"), 0);
    });
    checkSaved(path, audioMd5, vendor);
    // The comment has just lost its whole cover, and still the stream must not get shorter in
    // pages.
    QCOMPARE(pageCount(path), pagesGrown);
    seen = mutagenTags(path);
    QCOMPARE(seen.value(QStringLiteral("title")), QStringList{QStringLiteral("Short")});
    QVERIFY(!seen.contains(QStringLiteral("metadata_block_picture")));

    // Deleting leaves the vendor string and no field.
    saveEdited(path, [](AudioStream *file) { file->setTag(nullptr, AudioTagType::All); });
    checkSaved(path, audioMd5, vendor);
    QVERIFY(mutagenTags(path).isEmpty());
    {
        const auto file = openFile(path);
        file->readTag_E(AudioTagType::All, false);
        const AudioTag *tag = file->tag(AudioTagType::All);
        // Both outcomes are accepted: no tag at all, or a tag without a title.
        QVERIFY(!tag || !tag->contains(TagItemType::Title));
    }
}

void TestOggAudioFiles::legacyCovers_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("expectedKey");
    QTest::newRow("vorbis") << "ogg/vorbis.ogg" << "coverart";
    QTest::newRow("speex") << "speex/tagged.spx" << "coverart";
    // Opus stores picture blocks whatever the options say.
    QTest::newRow("opus") << "opus/plain.opus" << "metadata_block_picture";
}

// With the codec's cover art type 2 a cover goes in as COVERART, though the Vorbis comment options
// ask for picture blocks.
void TestOggAudioFiles::legacyCovers()
{
    QFETCH(QString, fixture);
    QFETCH(QString, expectedKey);
    const QString path = copy(fixture);
    QVERIFY(!path.isEmpty());
    const QString audioMd5 = Oracle::audioMd5(path);
    const QStringList vendor = vendorLines(path);
    const QByteArray cover = TestSupport::readFile(Fixtures::path(QStringLiteral("source/cover.png")));
    saveEdited(path, [&](AudioStream *file) {
        // This is a local copy, so the changes count only once setTaggingOptions hands it back.
        // The codec options and the general Vorbis comment options get different values on
        // purpose: the key found afterwards shows which of them decided.
        AudioTaggingOptions options = file->taggingOptions();
        options.vorbis.coverArtType = 2;
        options.speex.coverArtType = 2;
        options.vorbisComment.coverArtType = 1;
        file->setTaggingOptions(options);
        AudioTag *tag = file->tag(AudioTagType::All);
        tag->removeTagItems(TagItemType::Artwork);
        tag->appendTagItem(new ArtworkTagItem(CodedImage(cover), ArtworkTagType::FrontCover, QString(), tag));
    });
    checkSaved(path, audioMd5, vendor);
    const QMap<QString, QStringList> seen = mutagenTags(path);
    QCOMPARE(seen.value(expectedKey).size(), 1);
    // Both keys are checked, so a cover stored in the two forms at once would fail as well.
    QCOMPARE(seen.contains(QStringLiteral("coverart")), expectedKey == QLatin1String("coverart"));
    QCOMPARE(seen.contains(QStringLiteral("metadata_block_picture")), expectedKey != QLatin1String("coverart"));
    const auto file = openFile(path);
    file->readTag_E(AudioTagType::All, false);
    const auto *read = static_cast<const ArtworkTagItem *>(file->tag(AudioTagType::All)->tagItem(TagItemType::Artwork, 0));
    QVERIFY(read);
    // Whichever key was used, our own reader must return the original image bytes.
    QCOMPARE(read->image().data(), cover);
}

// A Speex stream outside Ogg: the Ogg reader refuses it and the plain Speex reader takes over, for
// reading and for saving.
void TestOggAudioFiles::plainSpeexIsReadAndSaved()
{
    const QString source = Fixtures::path(QStringLiteral("speex/tagged.spx"));
    QList<QByteArray> packets;
    {
        FileStream stream(source);
        stream.open_E(QIODevice::ReadOnly);
        QObject owner;
        QList<OggPage *> pages;
        int complete = 0;
        // The first two packets are the Speex header and the comment. A page may finish no packet
        // when the comment runs on: pages finishing 1, 0 and 1 packets make three rounds.
        // readPageData_E has to leave the stream at the next header for the following round.
        while (complete < 2) {
            OggPage *page = OggPage::decodePageHeader_E(&stream, &owner);
            page->readPageData_E(&stream);
            pages.append(page);
            complete += page->finishPacketCount();
        }
        // Joined while owner and the pages still exist; the packets are byte arrays and outlive
        // this block.
        packets = OggStreamIo::joinOggPackets(pages);
    }
    // Filler, not real Speex data: the test needs only a known length and content to find again
    // after the save.
    const QByteArray audio(4000, '\x42');
    const QString path = _dir.filePath(QStringLiteral("plain.spx"));
    // The packets are written back to back without page headers, so nothing of the Ogg framing
    // remains.
    TestSupport::writeFile(path, packets.at(0) + packets.at(1) + audio);

    const auto file = openFile(path);
    file->readTag_E(AudioTagType::All, false);
    const AudioTag *tag = file->tag(AudioTagType::All);
    QVERIFY(tag);
    QCOMPARE(tag->tagString(TagItemType::Album, 0), QStringLiteral("Fixture Album"));
    const AudioAttributes attributes = file->attributes_E();
    QVERIFY(attributes.valid);
    QCOMPARE(attributes.containerType, AudioContainerType::None);
    QCOMPARE(attributes.codec, AudioCodecType::Speex);
    QCOMPARE(attributes.sampleRate, 22050);
    // Everything behind the two header packets counts as audio, here exactly 4000 bytes.
    QCOMPARE(attributes.audioSize, qint64(audio.size()));

    // The new name has 24 characters against 13 in "Fixture Album", so the comment packet grows
    // and the audio behind it has to move.
    saveEdited(path, [](AudioStream *edited) {
        edited->tag(AudioTagType::All)->setTagValue(TagItemType::Album, QStringLiteral("A much longer album name"), 0);
    });
    const QByteArray saved = TestSupport::readFile(path);
    // The header packet must stay as it was at the front and the audio complete at the end; only
    // the comment between them may change.
    QVERIFY(saved.startsWith(packets.at(0)));
    QVERIFY(saved.endsWith(audio));
    const auto reread = openFile(path);
    reread->readTag_E(AudioTagType::All, false);
    QCOMPARE(reread->tag(AudioTagType::All)->tagString(TagItemType::Album, 0),
             QStringLiteral("A much longer album name"));
    QCOMPARE(reread->attributes_E().audioSize, qint64(audio.size()));
}

} // namespace OggAudioFilesTests

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included below.
QUAVERO_TEST_GUILESS_MAIN(OggAudioFilesTests::TestOggAudioFiles)
#include "tst_oggaudiofiles.moc"
