// The stream type table: entries and their order, lookup by suffix, the supported suffixes and
// name filters, display names, and the stand-ins of reader-writers this build does not have yet.
#include "support/TestMain.h"

#include "support/TestCatalogue.h"

#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/MemoryStream.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioStream.h"
#include "tagutil/streamio/IAudioStreamIo.h"
#include "tagutil/streamio/ICodecIo.h"
#include "tagutil/streamio/StreamIoRegistry.h"

#include <QTemporaryDir>

namespace AudioStreamTableTests {

// Checks the stream type table that AudioStream hands out and the things built from it: suffix
// lookup, tag types per stream type, supported extensions, file name filters and display texts.
// Rows are addressed by position, and reader-writers and probes are compared by pointer, so the
// tests rest on a fixed row order and on StreamIoRegistry giving the same object for the same name
// each time. Lookups go from a stream's name to its suffix and from there to a row or null. The
// text catalogue has to be loaded before the tests that compare literal UI texts.
class TestAudioStreamTable : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds this slot by its name and runs it once ahead of the first test function.
    void initTestCase() { TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml")); }
    void tableHasTheEntriesInOrder();
    void spotRows();
    void writtenAndSupportedTagTypes();
    void suffixLookup_data();
    void suffixLookup();
    void streamWithoutSuffixIsLeftAsFound();
    void supportedExtensionsAndFilters();
    void displayNames();
    void fileListNames();
    void everyClassNameResolves();
};

void TestAudioStreamTable::tableHasTheEntriesInOrder()
{
    // Kept as a reference and not copied, because the address of the list itself is compared at
    // the end.
    const QList<const AudioStream::StreamDescription *> &table = AudioStream::streamDescriptions();
    QCOMPARE(table.size(), 16);
    QList<int> types;
    for (const AudioStream::StreamDescription *entry : table) {
        types << static_cast<int>(entry->type);
        // No row carries magic bytes, and each has at least one reader-writer. A null in the list
        // would mean that a class name did not resolve, since the registry answers unknown names
        // with null.
        QVERIFY(entry->magic.isEmpty());
        QVERIFY(!entry->streamIos.isEmpty());
        QVERIFY(!entry->streamIos.contains(nullptr));
    }
    // Position and type value differ: row 0 has type 1, row 14 has type 16 and the catch-all type
    // 0 comes last. Code that uses table.at() must therefore pass a position, not a cast type.
    QCOMPARE(types, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 0}));
    QCOMPARE(&AudioStream::streamDescriptions(), &table); // built once
}

void TestAudioStreamTable::spotRows()
{
    const QList<const AudioStream::StreamDescription *> &table = AudioStream::streamDescriptions();
    IAudioStreamIo *freeStream = StreamIoRegistry::freeStreamIo();
    IAudioStreamIo *ogg = StreamIoRegistry::streamIo(QStringLiteral("OggStreamIo"));
    IAudioStreamIo *flac = StreamIoRegistry::streamIo(QStringLiteral("FlacStreamIo"));
    IAudioStreamIo *speex = StreamIoRegistry::streamIo(QStringLiteral("SpeexStreamIo"));

    const AudioStream::StreamDescription *mpeg = table.at(0);
    QCOMPARE(mpeg->suffixes, QStringList({"mp1", "mp2", "mp3"}));
    // List equality compares the pointers, so this holds only while freeStreamIo() returns the
    // very object the table was built with.
    QCOMPARE(mpeg->streamIos, QList<IAudioStreamIo *>{freeStream});
    QCOMPARE(mpeg->codecIo, StreamIoRegistry::codecIo(QStringLiteral("MpegCodecIo")));
    QVERIFY(mpeg->codecIo);

    const AudioStream::StreamDescription *flacEntry = table.at(2);
    QCOMPARE(flacEntry->suffixes, QStringList({"flac", "fla"}));
    // The order of the reader-writers is part of the expectation: FLAC has its own first and Ogg
    // second, while the Speex row below has Ogg first.
    QCOMPARE(flacEntry->streamIos, QList<IAudioStreamIo *>({flac, ogg}));
    QVERIFY(!flacEntry->codecIo);

    const AudioStream::StreamDescription *speexEntry = table.at(3);
    QCOMPARE(speexEntry->streamIos, QList<IAudioStreamIo *>({ogg, speex}));

    const AudioStream::StreamDescription *musePack = table.at(7);
    QCOMPARE(musePack->suffixes, QStringList({"mpc", "mpp", "mp+"}));
    QCOMPARE(musePack->codecIo, StreamIoRegistry::codecIo(QStringLiteral("MusePackCodecIo")));

    // The last row gathers the remaining suffixes under type 0. It has no probe and writes no
    // tags, so a match here gives a stream type but no tag type to save.
    const AudioStream::StreamDescription *other = table.at(15);
    QCOMPARE(other->suffixes.size(), 12);
    QCOMPARE(other->suffixes.first(), QStringLiteral("raw"));
    QCOMPARE(other->suffixes.last(), QStringLiteral("vqf"));
    QVERIFY(!other->codecIo);
    QVERIFY(other->writtenTagTypes.isEmpty());
}

void TestAudioStreamTable::writtenAndSupportedTagTypes()
{
    using W = WrittenTagType;
    using T = AudioTagType;
    using U = WrittenTagUpdateType;
    // Each pair couples a tag type with what is done to it on writing. QList equality also checks
    // the order, so swapping two pairs fails the test.
    QCOMPARE(AudioStream::writtenTagTypes(AudioStreamType::Mpeg),
             QList<W>({{T::Id3v1, U::Save}, {T::Id3v2, U::Save}, {T::Lyrics3, U::Remove}, {T::Ape, U::Remove}}));
    QCOMPARE(AudioStream::writtenTagTypes(AudioStreamType::WavPack), QList<W>({{T::Id3v1, U::Remove}, {T::Ape, U::Save}}));
    QCOMPARE(AudioStream::writtenTagTypes(AudioStreamType::TrueAudio),
             QList<W>({{T::Id3v1, U::Save}, {T::Id3v2, U::Save}, {T::Ape, U::Remove}}));
    QCOMPARE(AudioStream::writtenTagTypes(AudioStreamType::Riff), QList<W>({{T::Riff, U::Save}, {T::Id3v2, U::Save}}));
    QCOMPARE(AudioStream::writtenTagTypes(AudioStreamType::Asf), QList<W>({{T::Asf, U::Save}}));
    QVERIFY(AudioStream::writtenTagTypes(AudioStreamType::Matroska).isEmpty());
    QVERIFY(AudioStream::supportedTagTypes(AudioStreamType::Matroska).isEmpty());
    QVERIFY(AudioStream::writtenTagTypes(AudioStreamType::Other).isEmpty());
    // The supported types are the tag types of the written pairs in the same order, and those
    // marked Remove are included.
    QCOMPARE(AudioStream::supportedTagTypes(AudioStreamType::Mpeg),
             QList<T>({T::Id3v1, T::Id3v2, T::Lyrics3, T::Ape}));
}

// Qt Test runs this before suffixLookup because of the _data ending, and then calls suffixLookup
// once per row.
void TestAudioStreamTable::suffixLookup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type"); // -1: no entry
    QTest::newRow("mp3") << "/music/song.mp3" << 1;
    QTest::newRow("MP3") << "/music/song.MP3" << 1;
    QTest::newRow("Mp3") << "/music/song.Mp3" << 1;
    // Only the part after the last dot counts, here "bak", so the "mp3" in the middle must not
    // match.
    QTest::newRow("backup") << "/music/song.mp3.bak" << -1;
    QTest::newRow("last suffix counts") << "/music/archive.tar.flac" << 3;
    QTest::newRow("mp+") << "/music/song.mp+" << 8;
    QTest::newRow("opus is Ogg") << "/music/song.opus" << 2;
    QTest::newRow("spx") << "/music/song.spx" << 4;
    QTest::newRow("m4b") << "/music/book.m4b" << 6;
    QTest::newRow("aacp") << "/music/radio.aacp" << 16;
    QTest::newRow("mid is other") << "/music/tune.mid" << 0;
    QTest::newRow("matroska has none") << "/music/song.mka" << -1;
    // The last dot of the path belongs to the folder. The suffix has to be taken from the file
    // name alone, which is "song" and has none.
    QTest::newRow("dot in folder") << "/music.mp3/song" << -1;
}

void TestAudioStreamTable::suffixLookup()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    // The stream has a name but no content, so the result can come only from the name.
    MemoryStream stream;
    stream.setName(name);
    const AudioStream::StreamDescription *entry = AudioStream::streamDescription(&stream);
    // Type 0 is a real result, as for tune.mid, so a missing entry is coded as -1. The fallback in
    // the comparison turns a null entry into a plain test failure instead of a crash.
    if (type < 0)
        QVERIFY(!entry);
    else
        QCOMPARE(entry ? static_cast<int>(entry->type) : -1, type);
}

// A name without a suffix gives no entry, and the lookup must leave the stream open or closed just
// as the caller had it. This is tried with a closed, an open and a nonexistent file.
void TestAudioStreamTable::streamWithoutSuffixIsLeftAsFound()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("noSuffix"));
    {
        // The inner block ends the life of the QFile, which flushes and closes it before a
        // FileStream uses the same path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content begins like an ID3 tag, yet the lookups below return null: content does not
        // make up for a missing suffix.
        file.write("ID3\x04\x00");
    }
    FileStream closed(path);
    QVERIFY(!AudioStream::streamDescription(&closed));
    QVERIFY(!closed.device()->isOpen());

    FileStream open(path);
    open.open_E(QIODevice::ReadOnly);
    open.seek_E(2);
    QVERIFY(!AudioStream::streamDescription(&open));
    QVERIFY(open.device()->isOpen());

    // A file that does not exist must give null like any other name without a suffix, with no
    // exception and without leaving the device open.
    FileStream missing(dir.filePath(QStringLiteral("absent")));
    QVERIFY(!AudioStream::streamDescription(&missing));
    QVERIFY(!missing.device()->isOpen());
}

void TestAudioStreamTable::supportedExtensionsAndFilters()
{
    const QStringList &extensions = AudioFile::supportedFileExtensions();
    QCOMPARE(extensions.size(), 46);
    // Extensions follow the table order: the three MPEG suffixes of row 0, then the first one of
    // the Ogg row, and at the very end the last suffix of the catch-all row.
    QCOMPARE(extensions.mid(0, 4), QStringList({"mp1", "mp2", "mp3", "ogg"}));
    QCOMPARE(extensions.last(), QStringLiteral("vqf"));
    // A set drops duplicates, so an equal size shows that no suffix is listed twice, and hence
    // that no suffix belongs to two rows.
    QCOMPARE(QSet<QString>(extensions.begin(), extensions.end()).size(), 46);
    const QStringList &filters = AudioFile::supportedFileNameFilters();
    QCOMPARE(filters.size(), 46);
    QCOMPARE(filters.first(), QStringLiteral("*.mp1"));
    QVERIFY(filters.contains(QStringLiteral("*.mp+")));
    // Filters and extensions run in parallel: the filter at an index is "*." plus the extension at
    // that index.
    QCOMPARE(filters.indexOf(QStringLiteral("*.mp+")), extensions.indexOf(QStringLiteral("mp+")));
}

void TestAudioStreamTable::displayNames()
{
    QCOMPARE(toUiString(AudioStreamType::Other), QStringLiteral("other"));
    QCOMPARE(toUiString(AudioStreamType::Mpeg), QStringLiteral("MPEG-1 / MP3"));
    QCOMPARE(toUiString(AudioStreamType::Riff), QStringLiteral("RIFF / Wave / Midi"));
    QCOMPARE(toUiString(AudioStreamType::Matroska), QStringLiteral("Matroska"));
    QCOMPARE(toUiString(AudioStreamType::RawAac), QStringLiteral("Raw AAC"));
    QVERIFY(!toUiString(AudioStreamType::Tak).isEmpty());
    // Values just outside the used range, 17 above and -1 below, must give an empty text and not
    // read past the known names.
    QVERIFY(toUiString(static_cast<AudioStreamType>(17)).isEmpty());
    QVERIFY(toUiString(static_cast<AudioStreamType>(-1)).isEmpty());
}

// A list of one file is shown by its file name, any other size by the count, including zero. The
// files are never created in the folder, so the text depends on the names alone.
void TestAudioStreamTable::fileListNames()
{
    QTemporaryDir dir;
    AudioFile one(new FileStream(dir.filePath(QStringLiteral("song.mp3"))));
    AudioFile two(new FileStream(dir.filePath(QStringLiteral("other.flac"))));
    QCOMPARE(toUiString(QList<const AudioFile *>{&one}), QStringLiteral("file song.mp3"));
    QCOMPARE(toUiString(QList<const AudioFile *>{&one, &two}), QStringLiteral("2 files"));
    QCOMPARE(toUiString(QList<const AudioFile *>{}), QStringLiteral("0 files"));
}

// QVERIFY2 passes the class name as the failure message, because the loops would otherwise not
// tell which name failed.
void TestAudioStreamTable::everyClassNameResolves()
{
    // Each name of the stream type table has its reader-writer or probe; other names have none.
    for (const char *name : {"AiffStreamIo", "AsfStreamIo", "FlacStreamIo", "FreeStreamIo", "Mp4StreamIo",
                             "OggStreamIo", "RiffStreamIo", "SpeexStreamIo"})
        QVERIFY2(StreamIoRegistry::streamIo(QString::fromLatin1(name)), name);
    for (const char *name : {"MonkeysAudioCodecIo", "MpegCodecIo", "MusePackCodecIo", "OptimFrogCodecIo",
                             "TakCodecIo", "TrueAudioCodecIo", "WavPackCodecIo"})
        QVERIFY2(StreamIoRegistry::codecIo(QString::fromLatin1(name)), name);
    // Unknown names must give null in both registries, or a misspelt name in the table would go
    // unnoticed.
    QVERIFY(!StreamIoRegistry::streamIo(QStringLiteral("NoSuchStreamIo")));
    QVERIFY(!StreamIoRegistry::codecIo(QStringLiteral("NoSuchCodecIo")));
}

} // namespace AudioStreamTableTests

QUAVERO_TEST_GUILESS_MAIN(AudioStreamTableTests::TestAudioStreamTable)
#include "tst_audiostreamtable.moc"
