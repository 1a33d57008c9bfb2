// The tagging options: defaults against the default settings document, the "writtenTagTypes" text
// in both directions, the option records of containers and tag formats, and their display names.
#include "support/TestMain.h"

#include "support/TestCatalogue.h"

#include "coreutil/Settings.h"
#include "coreutil/XmlUtil.h"
#include "tagutil/AudioStream.h"
#include "tagutil/AudioTaggingOptions.h"

namespace AudioTaggingOptionsTests {

namespace {

using Map = AudioTaggingOptions::WrittenTagTypeMap;

const QString key = QStringLiteral("tagging/writtenTagTypes");

// Replaces the user document by an empty root, so that reads afterwards find only the default
// settings. The defaults loaded in initTestCase() are left alone and need no second load.
void resetUserSettings()
{
    // Held to the end of the function, so that the new document and the emptied cache appear as
    // one change to other users of this mutex.
    QMutexLocker locker(&Settings::_mutex);
    Settings::settings() = XmlUtil::createDocumentFromByteArray_E(QByteArrayLiteral("<settings/>"));
    // Has to go together with the document: a value kept from the old one could otherwise still be
    // returned to the next test.
    Settings::_cache.clear();
}

// Changes the entry of the tag in the list of the stream type, in place. A tag that the list lacks
// is not added, so the caller has to name a pair that exists for the change to take effect.
void setUpdate(Map &map, AudioStreamType stream, AudioTagType tag, WrittenTagUpdateType update)
{
    // The operator[] inserts an empty list for a stream type that the map lacks, and the map would
    // then no longer equal the built-in one.
    for (WrittenTagType &written : map[stream])
        if (written.tagType == tag)
            written.updateType = update;
}

WrittenTagUpdateType updateOf(const Map &map, AudioStreamType stream, AudioTagType tag)
{
    // Unlike operator[], value() leaves the map as it is and gives an empty list for an unknown
    // stream type, which ends in the return below.
    for (const WrittenTagType &written : map.value(stream))
        if (written.tagType == tag)
            return written.updateType;
    // Equals none of Save (0), Keep (1) and Remove (2), so a missing pair fails the caller's
    // comparison instead of passing for a real update type.
    return static_cast<WrittenTagUpdateType>(-1);
}

} // namespace

// Qt Test runs each private slot as a test, apart from initTestCase() and init(). A slot whose
// name ends in _data supplies the rows for the slot of the same name without that ending.
class TestAudioTaggingOptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before every test function and again before every data row, so no stored value reaches
    // the next one.
    void init() { resetUserSettings(); }

    void defaultRecord();
    void readFromDefaultsGivesTheDefaultRecord();
    void userValuesAreRead();
    void missingKeysReadAsZero();
    void parseWrittenTagTypes_data();
    void parseWrittenTagTypes();
    void writeWrittenTagTypes_data();
    void writeWrittenTagTypes();
    void writtenTagTypesRoundTrip();
    void recordsWriteAndReadBack();
    void displayNames();
};

// Runs once before all tests. displayNames() needs the catalogue for its texts, and the tests that
// read the "tagging" group need the default document.
void TestAudioTaggingOptions::initTestCase()
{
    TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml"));
    Settings::loadDefaults_E(QStringLiteral(":/settings/defaults.xml"));
}

void TestAudioTaggingOptions::defaultRecord()
{
    const AudioTaggingOptions &options = AudioTaggingOptions::defaultOptions();
    // Compares addresses, not contents: each call has to return the same object, so that callers
    // may hold the reference.
    QCOMPARE(&options, &AudioTaggingOptions::defaultOptions());
    QVERIFY(options.multipleArtistsInExtraFieldOnly);
    QVERIFY(options.updateTaggingDate);
    QVERIFY(!options.updateWriteProtectedFiles);
    QCOMPARE(options.aiff.maximumPaddingSize, 8192);
    QCOMPARE(options.aiff.id3Version, 3);
    QCOMPARE(options.riff.id3TextEncoding, 6);
    QCOMPARE(options.asf.preferredPaddingSize, 2048);
    QVERIFY(!options.asf.writeTrackAndDiscCountSeparately);
    QCOMPARE(options.flac.preferredPaddingSize, 2048);
    QCOMPARE(options.opus.maximumPaddingSize, 8192);
    QCOMPARE(options.speex.coverArtType, 1);
    QCOMPARE(options.id3v1.textEncoding, Id3v1TextEncoding::Latin1OrUtf8);
    QCOMPARE(options.id3v2.version, 3);
    QCOMPARE(options.id3v2.textEncoding, 6);
    QCOMPARE(options.id3v2.existingTagSize, 0);
    QCOMPARE(options.vorbisComment.coverArtType, 1);
    QVERIFY(options.vorbisComment.vendorString.isEmpty());
    QVERIFY(options.vorbisComment.framingBit);

    const Map &builtIn = AudioTaggingOptions::defaultWrittenTagTypes();
    QCOMPARE(options.writtenTagTypes, builtIn);
    QCOMPARE(builtIn.size(), 15);
    QVERIFY(!builtIn.contains(AudioStreamType::Other));
    // Stream types without a list are absent from the map, not present with an empty list. The
    // "Matroska" row of the parser test relies on this.
    QVERIFY(!builtIn.contains(AudioStreamType::Matroska));
    QCOMPARE(builtIn.value(AudioStreamType::Tak), AudioStream::writtenTagTypes(AudioStreamType::Tak));
}

// The user document is empty here, so the values come from the default document. A default changed
// in the code or in the document alone makes this comparison fail.
void TestAudioTaggingOptions::readFromDefaultsGivesTheDefaultRecord()
{
    QCOMPARE(AudioTaggingOptions::readFromSettings(QStringLiteral("tagging")), AudioTaggingOptions::defaultOptions());
}

void TestAudioTaggingOptions::userValuesAreRead()
{
    // Flags are stored as words: "no", "Yes" and "on" check several spellings and a capital
    // letter.
    Settings::setValue(QStringLiteral("tagging/updateTaggingDate"), QStringLiteral("no"));
    Settings::setValue(QStringLiteral("tagging/updateWriteProtectedFiles"), QStringLiteral("Yes"));
    Settings::setValue(QStringLiteral("tagging/asf/writeCountSeparately"), QStringLiteral("on"));
    Settings::setIntValue(QStringLiteral("tagging/id3v2/version"), 4);
    // Only the RIFF group is changed. The AIFF encoding, which uses the same record type, has to
    // stay at 6 below.
    Settings::setIntValue(QStringLiteral("tagging/riff/id3TextEncoding"), 1);
    Settings::setIntValue(QStringLiteral("tagging/vorbisComment/coverArtType"), 2);
    Settings::setIntValue(QStringLiteral("tagging/id3v1/textEncoding"), 1);
    // The fields are stream type, tag type and update type: MPEG (1), ID3v2 (3), Keep (1).
    Settings::setValue(key, QStringLiteral("1:3:1"));
    const AudioTaggingOptions options = AudioTaggingOptions::readFromSettings(QStringLiteral("tagging"));
    QVERIFY(!options.updateTaggingDate);
    QVERIFY(options.updateWriteProtectedFiles);
    QVERIFY(options.asf.writeTrackAndDiscCountSeparately);
    QCOMPARE(options.id3v2.version, 4);
    QCOMPARE(options.riff.id3TextEncoding, 1);
    QCOMPARE(options.aiff.id3TextEncoding, 6);
    QCOMPARE(options.vorbisComment.coverArtType, 2);
    QCOMPARE(options.id3v1.textEncoding, Id3v1TextEncoding::Utf8);
    QCOMPARE(updateOf(options.writtenTagTypes, AudioStreamType::Mpeg, AudioTagType::Id3v2), WrittenTagUpdateType::Keep);
    // The text does not mention this pair, so it keeps its built-in update type: the stored
    // entries are laid over the built-in map and do not replace it.
    QCOMPARE(updateOf(options.writtenTagTypes, AudioStreamType::Mpeg, AudioTagType::Id3v1), WrittenTagUpdateType::Save);
}

void TestAudioTaggingOptions::missingKeysReadAsZero()
{
    // A group that neither document holds: numbers read 0, flags false.
    const Id3v2TagIoOptions id3v2 = Id3v2TagIoOptions::readFromSettings(QStringLiteral("nowhere/id3v2"));
    QCOMPARE(id3v2.version, 0);
    QCOMPARE(id3v2.preferredPaddingSize, 0);
    QVERIFY(!id3v2.useUnsync);
    QCOMPARE(Id3v1TagIo::Options::readFromSettings(QStringLiteral("nowhere/id3v1")).textEncoding, Id3v1TextEncoding::Latin1);
    QCOMPARE(VorbisCommentTagIoOptions::readFromSettings(QStringLiteral("nowhere/vc")).coverArtType, 0);
    // The key exists this time, but its text is no number, which reads as 0 as well.
    Settings::setValue(QStringLiteral("tagging/mp4/maximumPaddingSize"), QStringLiteral("lots"));
    QCOMPARE(ContainerPaddingOptions::readFromSettings(QStringLiteral("tagging/mp4")).maximumPaddingSize, 0);
}

// Each row holds text without one usable entry, so the parser has to return the built-in map.
void TestAudioTaggingOptions::parseWrittenTagTypes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("unchanged");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("pair not in the list") << "1:9:0" << true;
    QTest::newRow("no number") << "abc" << true;
    QTest::newRow("two fields") << "1:3" << true;
    QTest::newRow("update no number") << "1:3:x" << true;
    QTest::newRow("Matroska") << "15:11:0" << true;
    QTest::newRow("empty parts") << ",,," << true;
    // Its first three fields alone would set MPEG ID3v2 to Keep, so this row shows that an entry
    // with a field too many is dropped as a whole.
    QTest::newRow("four fields") << "1:3:1:0" << true;
}

void TestAudioTaggingOptions::parseWrittenTagTypes()
{
    QFETCH(QString, text);
    QFETCH(bool, unchanged);
    const Map parsed = AudioTaggingOptions::parseWrittenTagTypes(text);
    QCOMPARE(parsed == AudioTaggingOptions::defaultWrittenTagTypes(), unchanged);

    // The same text taken through the settings has to give the same map as parsing it directly.
    Settings::setValue(key, text);
    QCOMPARE(AudioTaggingOptions::readTagTypesFromSettings(key), parsed);
}

// The writer stores only what differs from the built-in map, ordered by the number of the stream
// type and then by the place in its list.
void TestAudioTaggingOptions::writeWrittenTagTypes_data()
{
    QTest::addColumn<QString>("changes"); // what to change, as the stored text would say it
    QTest::addColumn<QString>("stored");  // what is stored; empty: the key is removed
    QTest::newRow("built-in") << QString() << QString();
    QTest::newRow("MPEG ID3v1 removed") << "1:2:2" << "1:2:2";
    QTest::newRow("order by stream type") << "12:5:0,1:4:1" << "1:4:1,12:5:0";
    QTest::newRow("keep MPEG ID3v2, APE into True Audio") << "1:3:1,12:5:0" << "1:3:1,12:5:0";
    // Sets MPEG ID3v2 to Keep and then back to Save, its built-in value. No difference remains, so
    // nothing is stored.
    QTest::newRow("later entry wins") << "1:3:1,1:3:0" << QString();
    QTest::newRow("within a type, list order") << "1:5:0,1:2:1" << "1:2:1,1:5:0";
}

void TestAudioTaggingOptions::writeWrittenTagTypes()
{
    QFETCH(QString, changes);
    QFETCH(QString, stored);
    Map map = AudioTaggingOptions::defaultWrittenTagTypes();
    // The entries are split by hand, not by parseWrittenTagTypes(), so that a mistake in the
    // parser cannot hide one in the writer. The empty row gives no entries and leaves the map as
    // built in.
    for (const QString &entry : changes.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList f = entry.split(QLatin1Char(':'));
        setUpdate(map, static_cast<AudioStreamType>(f[0].toInt()), static_cast<AudioTagType>(f[1].toInt()),
                  static_cast<WrittenTagUpdateType>(f[2].toInt()));
    }
    Settings::setValue(key, QStringLiteral("1:2:1")); // something to replace or remove
    AudioTaggingOptions::writeTagTypesToSettings(map, key);
    if (stored.isEmpty()) {
        // An empty text alone would not prove that the key is gone, since a stored empty value
        // reads the same; hence the check that the default is in use.
        QVERIFY(Settings::usesDefault(key));
        QVERIFY(Settings::stringValue(key).isEmpty());
    } else {
        QCOMPARE(Settings::stringValue(key), stored);
    }
}

void TestAudioTaggingOptions::writtenTagTypesRoundTrip()
{
    Map map = AudioTaggingOptions::defaultWrittenTagTypes();
    setUpdate(map, AudioStreamType::Mpeg, AudioTagType::Lyrics3, WrittenTagUpdateType::Keep);
    setUpdate(map, AudioStreamType::WavPack, AudioTagType::Id3v1, WrittenTagUpdateType::Save);
    setUpdate(map, AudioStreamType::Aiff, AudioTagType::Id3v2, WrittenTagUpdateType::Remove);
    AudioTaggingOptions::writeTagTypesToSettings(map, key);
    // Shows the numbers behind the names: MPEG 1, Lyrics3 4, Keep 1; then WavPack 9, ID3v1 2, Save
    // 0; then AIFF 14, ID3v2 3, Remove 2.
    QCOMPARE(Settings::stringValue(key), QStringLiteral("1:4:1,9:2:0,14:3:2"));
    // Only three entries are stored, yet the whole map has to match: the reader fills in the rest
    // from the built-in one.
    QCOMPARE(AudioTaggingOptions::readTagTypesFromSettings(key), map);
}

void TestAudioTaggingOptions::recordsWriteAndReadBack()
{
    Id3v2TagIoOptions id3v2;
    id3v2.version = 4;
    id3v2.textEncoding = 1;
    id3v2.useUnsync = true;
    id3v2.iTunesTags = true;
    id3v2.preferredPaddingSize = 100;
    id3v2.maximumPaddingSize = 200;
    // This field belongs to the record but is not stored. The value is set to show that the writer
    // leaves it out and that reading gives 0.
    id3v2.existingTagSize = 999;
    Id3v2TagIoOptions::writeToSettings(id3v2, QStringLiteral("lib/id3v2"));
    QCOMPARE(Settings::stringValue(QStringLiteral("lib/id3v2/useUnsync")), QStringLiteral("true"));
    QVERIFY(Settings::stringValue(QStringLiteral("lib/id3v2/existingTagSize")).isEmpty());
    Id3v2TagIoOptions back = Id3v2TagIoOptions::readFromSettings(QStringLiteral("lib/id3v2"));
    QCOMPARE(back.existingTagSize, 0);
    // Put back by hand, so that the comparison of whole records covers the fields that are stored.
    back.existingTagSize = 999;
    QCOMPARE(back, id3v2);

    AsfStreamIoOptions asf;
    // Two different paddings, so that swapped keys would be noticed.
    asf.preferredPaddingSize = 1;
    asf.maximumPaddingSize = 2;
    asf.writeTrackAndDiscCountSeparately = true;
    AsfStreamIoOptions::writeToSettings(asf, QStringLiteral("lib/asf"));
    QCOMPARE(AsfStreamIoOptions::readFromSettings(QStringLiteral("lib/asf")), asf);

    ChunkContainerOptions chunk;
    chunk.maximumPaddingSize = 7;
    chunk.id3Version = 4;
    chunk.id3TextEncoding = 0;
    ChunkContainerOptions::writeToSettings(chunk, QStringLiteral("lib/aiff"));
    QCOMPARE(ChunkContainerOptions::readFromSettings(QStringLiteral("lib/aiff")), chunk);

    VorbisCommentTagIoOptions comment;
    comment.coverArtType = 2;
    comment.vendorString = QStringLiteral("vendor");
    VorbisCommentTagIoOptions::writeToSettings(comment, QStringLiteral("lib/vorbisComment"));
    // The vendor string is not stored either, so only the cover art type is compared afterwards.
    QCOMPARE(Settings::count(QStringLiteral("lib/vorbisComment/vendorString")), 0);
    QCOMPARE(VorbisCommentTagIoOptions::readFromSettings(QStringLiteral("lib/vorbisComment")).coverArtType, 2);

    Id3v1TagIo::Options v1;
    v1.textEncoding = Id3v1TextEncoding::Utf8;
    Id3v1TagIo::Options::writeToSettings(v1, QStringLiteral("lib/id3v1"));
    // The encoding is stored as the number of its enumerator, so renumbering the enum would change
    // the meaning of saved settings.
    QCOMPARE(Settings::stringValue(QStringLiteral("lib/id3v1/textEncoding")), QStringLiteral("1"));
}

void TestAudioTaggingOptions::displayNames()
{
    QCOMPARE(toUiString(Id3v1TextEncoding::Latin1OrUtf8), QStringLiteral("ISO 8859-1 if possible, UTF-8 otherwise"));
    QCOMPARE(toUiString(Id3v2Version::V4), QStringLiteral("ID3 version 2.4"));
    QCOMPARE(toUiString(Id3v2TextEncoding::Utf16Be), QStringLiteral("UTF-16 big-endian"));
    QCOMPARE(toUiString(Id3v2TextEncoding::Latin1), toUiString(Id3v1TextEncoding::Latin1));
    QCOMPARE(toUiString(VorbisCommentCoverArtType::MetadataBlockPicture),
             QStringLiteral("Store album cover by using the \"METADATA_BLOCK_PICTURE\" format (recommended)."));
    QCOMPARE(toUiString(VorbisCommentCoverArtType::None), QStringLiteral("none"));
    // Numbers that name no enumerator give an empty text. Such values can arise because settings
    // hold plain numbers.
    QVERIFY(toUiString(static_cast<Id3v2Version>(1)).isEmpty());
    QVERIFY(toUiString(static_cast<Id3v2TextEncoding>(7)).isEmpty());
    QVERIFY(toUiString(static_cast<Id3v1TextEncoding>(3)).isEmpty());
    QVERIFY(toUiString(static_cast<VorbisCommentCoverArtType>(3)).isEmpty());
}

} // namespace AudioTaggingOptionsTests

// The class with Q_OBJECT is defined in this source file, so the generated .moc has to be included
// after it; without that the program does not link.
QUAVERO_TEST_GUILESS_MAIN(AudioTaggingOptionsTests::TestAudioTaggingOptions)
#include "tst_audiotaggingoptions.moc"
