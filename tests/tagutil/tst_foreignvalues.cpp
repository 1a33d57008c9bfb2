// Values that other programs wrote come back from a save as they were, or the save says why it
// cannot keep them: replay gain values that were never set stay unset, a kind of file that keeps
// no tags refuses the save, a damaged comment block is never joined by a second one, covers keep
// their MIME type and picture fields, a WMA's CD table of contents keeps its form, and play counts
// keep every bit. The fixtures are made, and the saved files read, by mutagen.
#include "support/TestMain.h"

#include "support/Fixtures.h"
#include "support/FlacTestBytes.h"
#include "support/Oracle.h"
#include "support/TagIoCalls.h"
#include "support/TestCatalogue.h"
#include "support/TestFiles.h"
#include "support/ThrownException.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/FileStream.h"
#include "coreutil/MemoryStream.h"
#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/DiscTocTagItem.h"
#include "tagutil/PlayCountTagItem.h"
#include "tagutil/TagItemType.h"
#include "tagutil/streamio/FlacStreamIo.h"

#include <QTemporaryDir>

#include <memory>

namespace ForeignValuesTests {

using namespace TestSupport;

namespace {

// Runs python code with mutagen on the file (sys.argv[1]) and gives what it printed, trimmed.
QString python(const QString &path, const QString &code)
{
    // The imports are put before the caller's code, so the snippets below use sys, base64 and
    // struct without importing them.
    const QString script = QStringLiteral("import sys, base64, struct\n") + code;
    // With -c, python puts the path after the code into sys.argv[1]. The option -I runs it
    // isolated, so that PYTHON variables of the environment and the user's own site packages do
    // not change what mutagen does.
    const Oracle::Result result = Oracle::run(QStringLiteral("/usr/bin/python3"),
                                              {QStringLiteral("-I"), QStringLiteral("-c"), script, path});
    // A failure shows in what the test compares next.
    return result.ok() ? QString::fromUtf8(result.out).trimmed() : QString::fromUtf8(result.err);
}

// Loads all tags as the application does; MPEG files write the tags of the plan (ID3v2, APE,
// ID3v1: S save, R remove).
std::unique_ptr<AudioFile> load(const QString &path, const QString &plan = QString())
{
    auto file = std::make_unique<AudioFile>(new FileStream(path));
    // The changes are made on a local object and take effect through setTaggingOptions, which is
    // called before the tags are read.
    AudioTaggingOptions options = file->taggingOptions();
    options.updateTaggingDate = false;
    // Without a plan the options' own tag types stay. With one, only the entry for MPEG streams is
    // replaced: "SRR" saves ID3v2 and removes APE and ID3v1, while FLAC, Ogg and WMA files loaded
    // with the same plan keep their own entries.
    if (!plan.isEmpty())
        options.writtenTagTypes[AudioStreamType::Mpeg] = freeStreamWrittenTypes(plan);
    file->setTaggingOptions(options);
    file->readTag_E(AudioTagType::All, true);
    return file;
}

// The combined tag, made when the file had none.
AudioTag *combinedTag(AudioFile &file)
{
    // The pointer returned belongs to the file's tree, so the caller must keep the AudioFile alive
    // while using it and must not delete it. A file that had no tag holds the new, empty one from
    // here on, which is what a later save looks at.
    AudioTag *tag = file.tag(AudioTagType::All);
    if (!tag) {
        tag = new AudioTag(nullptr);
        file.setTag(tag, AudioTagType::All);
    }
    return tag;
}

// Loads, sets a new title and saves.
void saveWithNewTitle(const QString &path, const QString &plan = QString())
{
    // QVERIFY leaves only this helper when it fails: the calling test is marked as failed but runs
    // on with an unsaved file. An exception from the load or the save goes through to the caller.
    std::unique_ptr<AudioFile> file = load(path, plan);
    QVERIFY(combinedTag(*file)->setTagValues(TagItemType::Title, {QStringLiteral("New Title")}, false));
    file->saveTag_E(AudioTagType::All);
}

// Bytes of a WebP file as a camera would give them, which the image reader here does not decode.
QByteArray webpBytes()
{
    // The four zero bytes hold the place of the RIFF size, which is filled in below once the
    // length is known. The text literals and the 40 filler bytes make 56 bytes in all: 4 + 4 + 8 +
    // 40.
    QByteArray bytes = QByteArray("RIFF") + QByteArray(4, '\0') + "WEBPVP8 " + QByteArray(40, '\x5a');
    // The RIFF size leaves out the tag and the size field itself, thus 56 - 8 = 48, stored little
    // endian at offset 4 whatever the byte order of the machine.
    qToLittleEndian(quint32(bytes.size() - 8), bytes.data() + 4);
    return bytes;
}

// Prints one line per picture, so a cover that was lost, doubled or changed in any field alters
// the output. The expected texts in the rows follow this order of fields.
const char *const flacPictures = "from mutagen.flac import FLAC\n"
                                 "for p in FLAC(sys.argv[1]).pictures:\n"
                                 "    print(p.mime, p.type, p.desc, p.width, p.height, p.depth, p.colors)\n";

} // namespace

// Most tests go the same way: mutagen writes a value into a copied fixture, the application's own
// code loads the file, changes only the title and saves, and mutagen lists the value again. Where
// a listing is also compared before the save, a fixture that was not made as intended fails there
// and is not mistaken for a fault of the save. Each test works in its own temporary directory, so
// they share no files and need no order among themselves.
class TestForeignValues : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the catalogue is loaded for all of them.
    void initTestCase() { loadCatalogue(QStringLiteral(":/translations/tagutil.xml")); }
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row.
    // Renaming one means renaming the other.
    void replayGainOnlyWhenSet_data();
    void replayGainOnlyWhenSet();
    void kindWithoutTagsRefusesSave_data();
    void kindWithoutTagsRefusesSave();
    void damagedCommentBlockIsNeverJoined();
    void damagedOggFlacCommentIsNeverJoined();
    void coverFieldsAsRead_data();
    void coverFieldsAsRead();
    void discTocKeepsItsForm_data();
    void discTocKeepsItsForm();
    void playCountsKeepEveryBit_data();
    void playCountsKeepEveryBit();
};

void TestForeignValues::replayGainOnlyWhenSet_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("tagging"); // mutagen code that writes the replay gain values
    QTest::addColumn<QString>("listing"); // mutagen code that prints them, sorted
    // The listing has to give this text both before and after the save.
    QTest::addColumn<QString>("values");

    const QString id3 = QStringLiteral("from mutagen.id3 import ID3, TXXX\n"
                                       "t = ID3()\n"
                                       "for d, v in %1:\n"
                                       "    t.add(TXXX(encoding=3, desc=d, text=[v]))\n"
                                       "t.save(sys.argv[1], v2_version=3)\n");
    // Keys are put in upper case and sorted, so neither the order nor the case in which a save
    // writes them matters. Every TXXX frame is printed, not only those of replay gain, so a save
    // that adds any other one fails the comparison too.
    const QString id3Listing = QStringLiteral("from mutagen.id3 import ID3\n"
                                              "print('\\n'.join(sorted(f.desc.upper() + '=' + f.text[0]"
                                              " for f in ID3(sys.argv[1]).getall('TXXX'))))\n");
    const QString ape = QStringLiteral("import mutagen.apev2\n"
                                       "t = mutagen.apev2.APEv2()\n"
                                       "for d, v in %1:\n"
                                       "    t[d] = v\n"
                                       "t.save(sys.argv[1])\n");
    // Only replay gain items are listed here, because the new title is an item of the same APE tag
    // and would otherwise show up after the save.
    const QString apeListing = QStringLiteral("import mutagen.apev2\n"
                                              "print('\\n'.join(sorted(k.upper() + '=' + str(v)"
                                              " for k, v in mutagen.apev2.APEv2(sys.argv[1]).items()"
                                              " if k.upper().startswith('REPLAYGAIN'))))\n");
    // As LAME writes it: the track's values only.
    const QString track = QStringLiteral("[('replaygain_track_gain', '-1.02 dB'), ('replaygain_track_peak', '0.920032')]");
    const QString all = QStringLiteral("[('replaygain_track_gain', '-1.02 dB'), ('replaygain_track_peak', '0.920032'),"
                                       " ('replaygain_album_gain', '-2.50 dB'), ('replaygain_album_peak', '0.990000')]");
    const QString trackValues = QStringLiteral("REPLAYGAIN_TRACK_GAIN=-1.02 dB\nREPLAYGAIN_TRACK_PEAK=0.920032");
    // The album lines come first because the listing is sorted and ALBUM stands before TRACK.
    const QString allValues = QStringLiteral("REPLAYGAIN_ALBUM_GAIN=-2.50 dB\nREPLAYGAIN_ALBUM_PEAK=0.990000\n")
                              + trackValues;

    // The plan must save the kind of tag that the listing reads: "SRR" keeps only ID3v2, "RSR"
    // only APE. With the wrong one the listing would find no tag after the save.
    QTest::newRow("ID3v2, track only") << "SRR" << id3.arg(track) << id3Listing << trackValues;
    QTest::newRow("ID3v2, all four") << "SRR" << id3.arg(all) << id3Listing << allValues;
    QTest::newRow("APE, track only") << "RSR" << ape.arg(track) << apeListing << trackValues;
    QTest::newRow("APE, all four") << "RSR" << ape.arg(all) << apeListing << allValues;
}

void TestForeignValues::replayGainOnlyWhenSet()
{
    QFETCH(QString, plan);
    QFETCH(QString, tagging);
    QFETCH(QString, listing);
    QFETCH(QString, values);

    QTemporaryDir dir;
    const QString path = Fixtures::copy(QStringLiteral("mpeg/cbr128.mp3"), dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    // The output is not looked at here. Should the script fail, the comparison below shows a
    // listing that differs.
    python(path, tagging);
    QCOMPARE(python(path, listing), values);

    // In the rows with track values only, an album gain or peak written although it was not set,
    // even as zero, would add a line to the listing and fail the comparison below.
    saveWithNewTitle(path, plan);
    QCOMPARE(python(path, listing), values);
}

void TestForeignValues::kindWithoutTagsRefusesSave_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content"); // empty: the fixture of that name

    // A header and one track that only ends.
    const QByteArray midi = QByteArray("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + QByteArray("MTrk\0\0\0\4\0\xff\x2f\0", 12);
    // The MIDI bytes are built with explicit lengths, 14 and 12, since a plain C string would end
    // at the first zero byte. The header says 6 bytes follow: format 0, one track, 0x60 ticks per
    // quarter note. The track says 4 bytes follow: a delta time of 0 and the end-of-track event.
    QTest::newRow("MIDI") << "song.mid" << midi;
    QTest::newRow("AC3") << "song.ac3" << QByteArray("\x0b\x77", 2) + QByteArray(200, '\0');
    QTest::newRow("Sun audio") << "other/tone.au" << QByteArray();
}

void TestForeignValues::kindWithoutTagsRefusesSave()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);

    QTemporaryDir dir;
    // This path serves the rows that bring their own content; for a fixture it is replaced by the
    // path of the copy.
    QString path = dir.filePath(fileName);
    if (content.isEmpty()) {
        path = Fixtures::copy(fileName, dir.path());
        QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    } else {
        writeFile(path, content);
    }
    // Taken before the file is loaded, so that a change made by loading would show as well as one
    // made by saving.
    const QByteArray before = readFile(path);

    std::unique_ptr<AudioFile> file = load(path);
    // Loading such a file and editing a tag on it must work; only the save is refused.
    AudioTag *tag = combinedTag(*file);
    QVERIFY(tag->setTagValues(TagItemType::Title, {QStringLiteral("New Title")}, false));
    QUAVERO_COMPARE_THROWN(file->saveTag_E(AudioTagType::All), 0x8e104435_msg);
    // The refusal has to come before anything is written: the file must match byte for byte, not
    // merely still open.
    QCOMPARE(readFile(path), before);
    // The edit stays in the tag, to be saved elsewhere or dropped by the user.
    QCOMPARE(file->tag(AudioTagType::All)->tagString(TagItemType::Title, 0), QStringLiteral("New Title"));

    // Nothing to write is no failure.
    std::unique_ptr<AudioFile> untouched = load(path);
    // With the tag taken away there is nothing the file's kind could fail to keep. An exception
    // from the save would leave the test function and fail the test.
    untouched->setTag(nullptr, AudioTagType::All);
    untouched->saveTag_E(AudioTagType::All);
    QCOMPARE(readFile(path), before);
}

// The body made below has 41 bytes: 4 + 10 for the vendor, 4 for the field count, 4 + 15 for the
// title and 4 for the empty field. The block header says 37. A reader that trusts the header finds
// a count of two but only one field, and takes the four zero bytes left over for the next block's
// header. The save has to give up here and leave the file as it was, instead of adding a comment
// block of its own.
void TestForeignValues::damagedCommentBlockIsNeverJoined()
{
    QTemporaryDir dir;
    const QString path = Fixtures::copy(QStringLiteral("flac/plain.flac"), dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    // The comment block is replaced by one whose body ends in an empty field that its length
    // leaves out, as an old tagger wrote it; mutagen reads the comment by its own lengths.
    python(path, QStringLiteral("data = open(sys.argv[1], 'rb').read()\n"
                                "pos, out = 4, bytearray(data[:4])\n"
                                "while True:\n"
                                "    head = data[pos]\n"
                                "    size = int.from_bytes(data[pos + 1:pos + 4], 'big')\n"
                                "    if head & 0x7f == 4:\n"
                                "        body = struct.pack('<I', 10) + b'old tagger' + struct.pack('<I', 2)\n"
                                "        body += struct.pack('<I', 15) + b'TITLE=Old Title' + struct.pack('<I', 0)\n"
                                "        out += bytes([head]) + (len(body) - 4).to_bytes(3, 'big') + body\n"
                                "    else:\n"
                                "        out += data[pos:pos + 4 + size]\n"
                                "    pos += 4 + size\n"
                                "    if head & 0x80: break\n"
                                "out += data[pos:]\n"
                                "open(sys.argv[1], 'wb').write(bytes(out))\n"));
    // Counts the blocks of type 4, the comments, next to the title, so a second comment block
    // would show even if the title read correctly.
    const QString comments = QStringLiteral("from mutagen.flac import FLAC\n"
                                            "f = FLAC(sys.argv[1])\n"
                                            "print(sum(1 for b in f.metadata_blocks if b.code == 4), f['title'])\n");
    // Proves that the damage is of the kind wanted: mutagen still sees one comment block and its
    // title.
    QCOMPARE(python(path, comments), QStringLiteral("1 ['Old Title']"));
    const QByteArray before = readFile(path);

    std::unique_ptr<AudioFile> file = load(path);
    QVERIFY(combinedTag(*file)->setTagValues(TagItemType::Title, {QStringLiteral("New Title")}, false));
    // Any exception will do for the first check; the reason is looked for by its message id in the
    // logger, which therefore has to exist before the save starts.
    BufferedLogger logger;
    QVERIFY(thrownBy([&] { file->saveTag_E(AudioTagType::All); }).has_value());
    QVERIFY(logger.containsId(0x8e1fc7f3_msg));
    QCOMPARE(readFile(path), before);
}

void TestForeignValues::damagedOggFlacCommentIsNeverJoined()
{
    // Packet 0 with the mapping, the marker and STREAMINFO, then a comment block that counts two
    // fields and holds one.
    QByteArray comment = flacCommentBody("old tagger", {"TITLE=Old Title"});
    // The vendor takes 4 bytes of length and 10 of text, so offset 14 is the lowest byte of the
    // little-endian field count. It goes from 1 to 2 while the body still ends after the one
    // field.
    comment[4 + 10] = 2;
    // The literal is split after \x7f because the F of FLAC is a hexadecimal digit and would be
    // read as part of the escape. The length 9 keeps the zero bytes: the marker, FLAC, version 1.0
    // and a count of one further header packet. The flag given to flacBlock marks the last block,
    // here the comment.
    const QList<QByteArray> packets{QByteArray("\x7f" "FLAC\x01\x00\x00\x01", 9) + "fLaC"
                                        + flacBlock(0, false, flacStreamInfoBody()),
                                    flacBlock(4, true, comment)};
    // The writer gets this list to change, and packets stays as the measure: after the refusal
    // both must still be equal.
    QList<QByteArray> written = packets;
    AudioTag tag;
    QVERIFY(tag.setTagValues(TagItemType::Title, {QStringLiteral("New Title")}, false));
    MemoryStream file;
    QUAVERO_COMPARE_THROWN(FlacStreamIo::instance()->writeOggTags_E(&file, written, &tag, {}, nullptr),
                           0x8e1fc7f3_msg);
    QCOMPARE(written, packets);
}

void TestForeignValues::coverFieldsAsRead_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("tagging"); // mutagen code that adds the cover; empty: we add it
    QTest::addColumn<QString>("listing"); // mutagen code that prints the covers' fields
    // The fields are separated by spaces and begin with the MIME type, which the test cuts off at
    // the first space. A listing must keep that order.
    QTest::addColumn<QString>("fields");

    // The image goes into the python source as base64, which needs no escaping. The size of 500 by
    // 500 and the depth of 24 cannot be worked out from bytes that do not decode, so they survive
    // a save only if they are kept as read.
    const QString picture = QStringLiteral("from mutagen.flac import Picture\n"
                                           "p = Picture()\n"
                                           "p.type, p.mime, p.desc = 3, 'image/webp', 'Front'\n"
                                           "p.width, p.height, p.depth, p.colors = 500, 500, 24, 0\n"
                                           "p.data = base64.b64decode('%1')\n")
                                .arg(QString::fromLatin1(webpBytes().toBase64()));
    const QString flac = picture + QStringLiteral("from mutagen.flac import FLAC\n"
                                                  "f = FLAC(sys.argv[1])\nf.add_picture(p)\nf.save()\n");
    // Ogg Vorbis has no picture blocks; the same block is stored as base64 text in a comment
    // field.
    const QString ogg = picture + QStringLiteral("from mutagen.oggvorbis import OggVorbis\n"
                                                 "f = OggVorbis(sys.argv[1])\n"
                                                 "f['metadata_block_picture'] = [base64.b64encode(p.write()).decode()]\n"
                                                 "f.save()\n");
    // A file without the field prints nothing, so a lost cover shows as an empty result in the
    // comparison.
    const QString oggListing = QStringLiteral("from mutagen.oggvorbis import OggVorbis\n"
                                              "from mutagen.flac import Picture\n"
                                              "for b in OggVorbis(sys.argv[1]).get('metadata_block_picture', []):\n"
                                              "    p = Picture(base64.b64decode(b))\n"
                                              "    print(p.mime, p.type, p.desc, p.width, p.height, p.depth, p.colors)\n");
    // A JPEG XL cover, which neither the image reader nor the bytes' signature tell.
    const QString mp3 = QStringLiteral("from mutagen.id3 import ID3, APIC\n"
                                       "t = ID3()\n"
                                       "t.add(APIC(encoding=3, mime='image/jxl', type=4, desc='Back', data=b'\\xff\\x0a' + bytes(30)))\n"
                                       "t.save(sys.argv[1], v2_version=3)\n");
    // An APIC frame has no width, height, depth or colour count, so the MP3 rows compare only
    // three fields. The type is turned into an int to print as a number.
    const QString mp3Listing = QStringLiteral("from mutagen.id3 import ID3\n"
                                              "for p in ID3(sys.argv[1]).getall('APIC'): print(p.mime, int(p.type), p.desc)\n");
    // The same cover in a WM/Picture attribute: type, image size, MIME type and description
    // (UTF-16 ending in a zero), then the image.
    const QString wma = QStringLiteral("from mutagen.asf import ASF, ASFByteArrayAttribute\n"
                                       "data = b'\\xff\\x0a' + bytes(30)\n"
                                       "text = lambda s: s.encode('utf-16-le') + bytes(2)\n"
                                       "f = ASF(sys.argv[1])\n"
                                       "f['WM/Picture'] = [ASFByteArrayAttribute("
                                       "bytes([4]) + struct.pack('<I', len(data)) + text('image/jxl') + text('Back') + data)]\n"
                                       "f.save()\n");
    // The text starts at offset 5, after one byte of type and four of image size. For image/jxl it
    // takes 18 bytes and its zero ends at 25, where the description begins. The search goes in
    // steps of two bytes, so the zero high byte of a Latin letter is not taken for the end.
    const QString wmaListing = QStringLiteral("from mutagen.asf import ASF\n"
                                              "def text(b, o):\n"
                                              "    e = o\n"
                                              "    while b[e:e + 2] != bytes(2): e += 2\n"
                                              "    return b[o:e].decode('utf-16-le'), e + 2\n"
                                              "for v in ASF(sys.argv[1]).get('WM/Picture', []):\n"
                                              "    mime, o = text(v.value, 5)\n"
                                              "    print(mime, v.value[0], text(v.value, o)[0])\n");

    QTest::newRow("FLAC, read") << "flac/plain.flac" << flac << flacPictures << "image/webp 3 Front 500 500 24 0";
    QTest::newRow("Ogg Vorbis, read") << "ogg/plain.ogg" << ogg << oggListing << "image/webp 3 Front 500 500 24 0";
    QTest::newRow("MP3, read") << "mpeg/cbr128.mp3" << mp3 << mp3Listing << "image/jxl 4 Back";
    // A copy is changed, since replace works in place and the script for version 2.3 is constant.
    // Only the version that mutagen writes differs; the expected fields are the same.
    QTest::newRow("MP3 (ID3v2.4), read") << "mpeg/cbr128.mp3" << QString(mp3).replace(QStringLiteral("v2_version=3"), QStringLiteral("v2_version=4"))
                                         << mp3Listing << "image/jxl 4 Back";
    QTest::newRow("WMA, read") << "asf/wma2.wma" << wma << wmaListing << "image/jxl 4 Back";
    // In the new covers the MIME type has to come from the signature of the bytes, as nothing else
    // gives it, and the measures are 0 because the image cannot be decoded.
    QTest::newRow("FLAC, new") << "flac/plain.flac" << QString() << flacPictures << "image/webp 3 New 0 0 0 0";
    QTest::newRow("Ogg Vorbis, new") << "ogg/plain.ogg" << QString() << oggListing << "image/webp 3 New 0 0 0 0";
    QTest::newRow("MP3, new") << "mpeg/cbr128.mp3" << QString() << mp3Listing << "image/webp 3 New";
    QTest::newRow("WMA, new") << "asf/wma2.wma" << QString() << wmaListing << "image/webp 3 New";
}

void TestForeignValues::coverFieldsAsRead()
{
    QFETCH(QString, fixture);
    QFETCH(QString, tagging);
    QFETCH(QString, listing);
    QFETCH(QString, fields);

    QTemporaryDir dir;
    const QString path = Fixtures::copy(fixture, dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    // Both branches end with a saved file that must give the same listing. A cover written by
    // mutagen is also checked before the save; one added here has no earlier state to compare.
    if (!tagging.isEmpty()) {
        python(path, tagging);
        QCOMPARE(python(path, listing), fields);
        saveWithNewTitle(path, QStringLiteral("SRR"));
    } else {
        std::unique_ptr<AudioFile> file = load(path, QStringLiteral("SRR"));
        AudioTag *tag = combinedTag(*file);
        QVERIFY(tag->setTagValues(TagItemType::Title, {QStringLiteral("New Title")}, false));
        // FrontCover is the type that the listings print as 3. No MIME type or size is given along
        // with the image.
        tag->appendTagItem(new ArtworkTagItem(CodedImage(webpBytes()), ArtworkTagType::FrontCover,
                                              QStringLiteral("New"), nullptr));
        file->saveTag_E(AudioTagType::All);
    }
    QCOMPARE(python(path, listing), fields);

    // A new image drops what the old one was stored with.
    std::unique_ptr<AudioFile> file = load(path, QStringLiteral("SRR"));
    auto *cover = static_cast<ArtworkTagItem *>(file->tag(AudioTagType::All)->tagItem(TagItemType::Artwork, 0));
    QVERIFY(cover);
    // The first word of the fields, such as image/webp out of "image/webp 3 Front 500 500 24 0".
    // Our own reader must give the type that mutagen printed.
    QCOMPARE(cover->mimeType(), fields.section(QLatin1Char(' '), 0, 0));
    // A real picture of another format and size: had the old fields stayed, a PNG of 4 by 4 pixels
    // would still be called WebP or carry the measures 500 by 500. This is checked on the item
    // alone and not saved.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    cover->setValue(CodedImage(image, QStringLiteral("PNG"), -1));
    QCOMPARE(cover->mimeType(), QStringLiteral("image/png"));
    QVERIFY(!cover->storedFields().hasGeometry);
}

void TestForeignValues::discTocKeepsItsForm_data()
{
    QTest::addColumn<QByteArray>("stored"); // the WM/MCDI bytes of the file; empty: we add the table
    QTest::addColumn<QByteArray>("written");

    const QString text = QStringLiteral("2+96+5000+9000");
    // QString holds 16-bit units, hence twice the number of characters: 14 characters give 28
    // bytes, and with the closing zero 30. The units are taken in the byte order of the machine,
    // which matches the file's little-endian text on a little-endian one.
    QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    utf16.append(QByteArray(2, '\0'));
    // Made without a parent, so the pointer here has to delete the item. The bytes taken from it
    // next are a value of their own and outlive it.
    const std::unique_ptr<TagItem> toc(DiscTocTagItem::fromTocString_E(text, nullptr));
    const QByteArray binary = static_cast<const DiscTocTagItem *>(toc.get())->toBytes();
    QTest::newRow("text, as Windows Media Player writes it") << utf16 << utf16;
    QTest::newRow("binary") << binary << binary;
    // A table that was not read from a file has no form to keep, and is expected as text.
    QTest::newRow("new") << QByteArray() << utf16;
}

void TestForeignValues::discTocKeepsItsForm()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, written);

    QTemporaryDir dir;
    const QString path = Fixtures::copy(QStringLiteral("asf/wma1.wma"), dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    // Prints a line for each attribute, so one written in both forms, or twice, fails as well. The
    // type is printed first: 1 is mutagen's number for a byte array.
    const QString listing = QStringLiteral("from mutagen.asf import ASF\n"
                                           "for v in ASF(sys.argv[1]).get('WM/MCDI', []): print(v.TYPE, v.value.hex())\n");
    if (!stored.isEmpty()) {
        // The bytes travel as hexadecimal digits, since both forms hold zero bytes that could not
        // stand in a program argument.
        python(path, QStringLiteral("from mutagen.asf import ASF, ASFByteArrayAttribute\n"
                                    "f = ASF(sys.argv[1])\n"
                                    "f['WM/MCDI'] = [ASFByteArrayAttribute(bytes.fromhex('%1'))]\n"
                                    "f.save()\n")
                         .arg(QString::fromLatin1(stored.toHex())));
        saveWithNewTitle(path);
    } else {
        std::unique_ptr<AudioFile> file = load(path);
        AudioTag *tag = combinedTag(*file);
        QVERIFY(tag->setTagValues(TagItemType::Title, {QStringLiteral("New Title")}, false));
        tag->appendTagItem(DiscTocTagItem::fromTocString_E(QStringLiteral("2+96+5000+9000"), nullptr));
        file->saveTag_E(AudioTagType::All);
    }
    QCOMPARE(python(path, listing), QStringLiteral("1 ") + QString::fromLatin1(written.toHex()));

    std::unique_ptr<AudioFile> file = load(path);
    const auto *toc = static_cast<const DiscTocTagItem *>(file->tag(AudioTagType::All)->tagItem(TagItemType::DiscToc, 0));
    QVERIFY(toc);
    // Whichever form the attribute has, reading it back must give the same table.
    QCOMPARE(toc->toTocString(DiscTocTagItem::HexAllTracks), QStringLiteral("2+96+5000+9000"));
}

void TestForeignValues::playCountsKeepEveryBit_data()
{
    QTest::addColumn<QString>("frame"); // mutagen's frame that holds the count
    QTest::addColumn<quint64>("count");

    // The count fits four bytes but has the top bit set: read as a signed 32-bit number it would
    // come out as -1585774235.
    QTest::newRow("POPM, four bytes above 2^31") << "POPM(email='player', rating=0, count=%1)" << quint64(2709193061u);
    // The largest value of a quint64, 18446744073709551615; a signed 64-bit number on the way
    // would turn it into -1.
    QTest::newRow("POPM, eight bytes") << "POPM(email='player', rating=0, count=%1)" << quint64(0xFFFFFFFFFFFFFFFFu);
    // This is 2^40, or 1099511627776. Its low 32 bits are all zero, so a count cut to 32 bits
    // would come out as 0.
    QTest::newRow("PCNT, five bytes") << "PCNT(count=%1)" << quint64(0x10000000000u);
}

void TestForeignValues::playCountsKeepEveryBit()
{
    QFETCH(QString, frame);
    QFETCH(quint64, count);

    QTemporaryDir dir;
    const QString path = Fixtures::copy(QStringLiteral("mpeg/cbr128.mp3"), dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    python(path, QStringLiteral("from mutagen.id3 import ID3, POPM, PCNT\n"
                                "t = ID3()\nt.add(%1)\nt.save(sys.argv[1], v2_version=3)\n")
                     .arg(frame.arg(count)));

    std::unique_ptr<AudioFile> file = load(path, QStringLiteral("SRR"));
    // The dynamic cast also checks the kind of the item: one of another class gives null and fails
    // at the next line, as a missing one does.
    const auto *item = dynamic_cast<const PlayCountTagItem *>(
        file->tag(AudioTagType::All)->tagItem(TagItemType::PlayCount, 0));
    QVERIFY(item);
    QCOMPARE(item->count(), count);
    // The text is compared apart from the number, because a conversion through a signed type would
    // spoil only the text.
    QCOMPARE(item->toString(QString()), QString::number(count));

    saveWithNewTitle(path, QStringLiteral("SRR"));
    // The count is read from a PCNT frame in every row, so the save has to write one also when the
    // count came from a POPM frame. Without such a frame the script fails, and its error text does
    // not match the number.
    QCOMPARE(python(path, QStringLiteral("from mutagen.id3 import ID3\n"
                                         "print(ID3(sys.argv[1]).getall('PCNT')[0].count)\n")),
             QString::number(count));
    // Closes the circle with our own reader, on the file that our own save wrote.
    std::unique_ptr<AudioFile> again = load(path, QStringLiteral("SRR"));
    QCOMPARE(again->tag(AudioTagType::All)->tagString(TagItemType::PlayCount, 0), QString::number(count));
}

} // namespace ForeignValuesTests

// The class with Q_OBJECT is defined in a source file and not in a header, so the moc output has
// to be included below, after the class.
QUAVERO_TEST_GUILESS_MAIN(ForeignValuesTests::TestForeignValues)
#include "tst_foreignvalues.moc"
