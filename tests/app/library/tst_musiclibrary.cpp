// Music libraries in the settings: the registry built from stored entries, ids, storing, removing,
// the template of a new library, and every field through a saved and reloaded settings file.
#include "support/TestMain.h"

#include "app/library/FsMusicLibrary.h"
#include "app/script/TsVariable.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/FileSystem.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"

#include <QStandardPaths>
#include <QTemporaryDir>

namespace MusicLibraryTests {

namespace {

// Indices count from zero in the order of storing: entry(0) is "libraries/library[0]".
QString entry(int index)
{
    return QStringLiteral("libraries/library[%1]").arg(index);
}

// Writes an entry straight to the settings, past the registry and its checks, which is how an
// unknown type and a repeated id can get in. Values other than these three stay missing.
void storeEntry(int index, const QString &type, int id, const QString &name)
{
    Settings::setValue(entry(index) + "/type", type);
    Settings::setIntValue(entry(index) + "/id", id);
    Settings::setValue(entry(index) + "/name", name);
}

// The three pattern texts of a library, for comparing patterns without their editor's fields.
QStringList patternTexts(const MusicLibrary &library)
{
    // Six texts in a fixed order, folder before file: albums by one artist, albums by various
    // artists, then tracks outside albums. The expected lists in the tests follow this order.
    QStringList texts;
    for (const NamingPattern *pattern : {&library.singleArtistAlbumsPattern(), &library.variousArtistAlbumsPattern(),
                                         &library.nonAlbumTracksPattern()})
        texts << pattern->folderNamePatternString() << pattern->fileNamePatternString();
    return texts;
}

} // namespace

// The tests share the process-wide settings and the library registry, and Qt Test runs them in the
// order they are declared. That order matters: the registry is built once, in the first test, from
// the entries stored in initTestCase, and the last test removes library 5, which earlier ones use.
// Tests in between that add an entry remove it again, since storingAgainRewritesInPlace counts on
// exactly four entries.
class TestMusicLibrary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        PartialDateTime::registerMetaType();
        // The defaults are loaded first, and the entries below are stored on top of them.
        Settings::loadDefaults_E(QStringLiteral(":/settings/defaults.xml"));
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        UiString::createTranslations_E(english, english);
        // Stored before the registry is first asked for; it is built from them once.
        storeEntry(0, "fs", 3, "First");
        // An entry of a type the registry does not know, and after it a second entry with the id
        // 3: the two irregular cases that registryBuiltFromSettings checks.
        storeEntry(1, "cloud", 4, "Elsewhere");
        storeEntry(2, "fs", 3, "Second of the same id");
        storeEntry(3, "fs", 5, "Third");
    }

    void registryBuiltFromSettings()
    {
        // Has to exist before the first call of libraryMap, because the warning about the unknown
        // type is logged while the map is being built.
        BufferedLogger logger;
        QMap<int, MusicLibrary *> &map = MusicLibrary::libraryMap();
        const LogEvent warning = logger.lastErrorOrWarning();
        QCOMPARE(warning.id(), 0x62ab1031_msg);
        QCOMPARE(warning.type(), MessageType::Warning);
        QCOMPARE(warning.arguments(), QList<QVariant>{QStringLiteral("cloud")});
        // Four entries give two libraries: "cloud" is skipped and the two entries with id 3 share
        // one key.
        QCOMPARE(map.keys(), (QList<int>{3, 5}));
        // For a repeated id the later entry supplies the library in the map, while settingsKey,
        // checked below, finds the earlier entry. The next write of this library therefore goes to
        // entry 0.
        QCOMPARE(map.value(3)->name(), QStringLiteral("Second of the same id"));
        QCOMPARE(map.value(5)->name(), QStringLiteral("Third"));
        QCOMPARE(map.value(5)->parent(), nullptr);
        QCOMPARE(map.value(5)->typeId(), QStringLiteral("fs"));
        // Comparing addresses shows that a second call returns the same map and does not build a
        // new one.
        QCOMPARE(&MusicLibrary::libraryMap(), &map);
        // The entry of another type stays in the settings.
        QCOMPARE(Settings::stringValue(entry(1) + "/type"), QStringLiteral("cloud"));
        QCOMPARE(MusicLibrary::settingsKey(3), entry(0));
        QCOMPARE(MusicLibrary::settingsKey(5), entry(3));
        // An id without an entry gives an empty key, which callers can test for.
        QCOMPARE(MusicLibrary::settingsKey(99), QString());
    }

    void defaultLibrary()
    {
        QCOMPARE(MusicLibrary::defaultLibrary(), nullptr);
        MusicLibrary *third = MusicLibrary::libraryMap().value(5);
        QVERIFY(MusicLibrary::setDefaultLibrary(third));
        QCOMPARE(Settings::intValue("libraries/defaultLibrary"), 5);
        QCOMPARE(MusicLibrary::defaultLibrary(), third);
        // An id that names no library gives no default; the lookup returns null.
        Settings::setIntValue("libraries/defaultLibrary", 77);
        QCOMPARE(MusicLibrary::defaultLibrary(), nullptr);
        QVERIFY(MusicLibrary::setDefaultLibrary(nullptr));
        // Passing null removes the stored value instead of writing a special number, so the count
        // is 0.
        QCOMPARE(Settings::count("libraries/defaultLibrary"), 0);
        QCOMPARE(MusicLibrary::defaultLibrary(), nullptr);
    }

    void constructorDefaults()
    {
        const FsMusicLibrary library;
        // An id of -1 marks a library that was never stored. writeToSettings gives such a library
        // a new id, and removeFromSettings sets it back to -1.
        QCOMPARE(library.id(), -1);
        QVERIFY(library.name().isEmpty());
        QVERIFY(library.rootPath().isEmpty());
        QVERIFY(library.retagFiles());
        QCOMPARE(library.duplicateDetectionStrategy(), 1);
        // The constructor starts with 2, whereas restoreDefaultSettings sets 1, as
        // templateOfNewLibrary checks. The two sets of defaults are not interchangeable.
        QCOMPARE(library.duplicateResolutionStrategy(), 2);
        QVERIFY(library.duplicateResolutionConditions().isEmpty());
        QVERIFY(library.duplicateSubfolderPath().isEmpty());
        QCOMPARE(patternTexts(library), QStringList() << "" << "" << "" << "" << "" << "");
    }

    void newIds_data()
    {
        QTest::addColumn<QString>("nextId");
        QTest::addColumn<int>("id");

        // A null string stands for a missing value, which newIds turns into removing the key.
        // Missing, zero and negative values all lead to the first id, 1.
        QTest::newRow("none stored") << QString() << 1;
        QTest::newRow("zero") << "0" << 1;
        QTest::newRow("negative") << "-4" << 1;
        QTest::newRow("stored") << "7" << 7;
        // Ids of stored entries are never given again, those of other types included.
        QTest::newRow("names a stored library") << "5" << 6;
        // Starting at 3, the search passes 3, 4 and 5, as all three are stored, and arrives at 6.
        // The 4 belongs to the "cloud" entry, which has no library in the map, so looking at the
        // map alone would not be enough.
        QTest::newRow("names stored entries in a row") << "3" << 6;
        QTest::newRow("the largest") << "2147483647" << 2147483647;
    }

    void newIds()
    {
        QFETCH(QString, nextId);
        QFETCH(int, id);
        if (nextId.isNull())
            Settings::remove("libraries/nextId");
        else
            Settings::setValue("libraries/nextId", nextId);
        // Taken before the write, so it is also the index of the entry that will be appended.
        const int count = Settings::count("libraries/library");

        QObject owner;
        auto *library = new FsMusicLibrary(&owner);
        library->setName("New");
        library->writeToSettings();
        QCOMPARE(library->id(), id);
        // Storing takes the library away from its parent. Otherwise the owner would delete it at
        // the end of its scope while the map still pointed to it.
        QCOMPARE(library->parent(), nullptr);
        QCOMPARE(MusicLibrary::libraryMap().value(id), library);
        // Compared as text and computed in 64 bits, because after the largest id the next one is
        // 2147483648, which does not fit an int.
        QCOMPARE(Settings::stringValue("libraries/nextId"), QString::number(qint64(id) + 1));
        QCOMPARE(Settings::count("libraries/library"), count + 1);
        QCOMPARE(Settings::stringValue(entry(count) + "/name"), QStringLiteral("New"));
        QCOMPARE(Settings::stringValue(entry(count) + "/type"), QStringLiteral("fs"));
        QCOMPARE(Settings::intValue(entry(count) + "/id"), id);

        // The reverse of storing: the entry and the map lose the library, and the given parent
        // takes it over and deletes it with the scope. It also restores the entry count for the
        // next row.
        library->removeFromSettings(&owner);
        QCOMPARE(library->id(), -1);
        QCOMPARE(library->parent(), &owner);
        QVERIFY(!MusicLibrary::libraryMap().contains(id));
        QCOMPARE(Settings::count("libraries/library"), count);
    }

    void storingAgainRewritesInPlace()
    {
        // This is the library read from entry 2, the later of the two with id 3.
        MusicLibrary *first = MusicLibrary::libraryMap().value(3);
        DuplicateResolutionCondition size;
        size.dataType = TsVariable::modelDataTypeForName("fileSize");
        size.type = 1;
        DuplicateResolutionCondition title;
        title.dataType = TsVariable::modelDataTypeForName("title");
        // Two conditions are stored first so that the shorter list further down has something left
        // over to clear.
        first->setDuplicateResolutionConditions({size, title});
        first->writeToSettings();
        // The earlier entry of the id is the one rewritten.
        QCOMPARE(Settings::stringValue(entry(0) + "/name"), QStringLiteral("Second of the same id"));
        QCOMPARE(Settings::count(entry(0) + "/duplicate/resolution/conditions/condition"), 2);
        first->setName("Renamed");
        // Shorter than the list stored before. The old second condition must vanish from the
        // settings, or it would be read back as part of the new list; the title then stands at
        // index 0.
        first->setDuplicateResolutionConditions({title});
        first->writeToSettings();
        // The two irregular entries still count, and storing a known id again adds none.
        QCOMPARE(Settings::count("libraries/library"), 4);
        QCOMPARE(Settings::stringValue(entry(0) + "/name"), QStringLiteral("Renamed"));
        QCOMPARE(Settings::count(entry(0) + "/duplicate/resolution/conditions/condition"), 1);
        QCOMPARE(Settings::stringValue(entry(0) + "/duplicate/resolution/conditions/condition[0]/dataType"),
                 QStringLiteral("title"));
        // The second entry with id 3 is left as it was: only the first match is rewritten.
        QCOMPARE(Settings::stringValue(entry(2) + "/name"), QStringLiteral("Second of the same id"));
    }

    void existingLibraryWithoutEntryWritesNothing()
    {
        FsMusicLibrary stray;
        // An id set by hand without an entry behind it. Only the id -1 asks for a new entry, so
        // writing this library neither appends one nor changes another.
        stray.setId(1234);
        stray.setName("Stray");
        const int count = Settings::count("libraries/library");
        stray.writeToSettings();
        QCOMPARE(Settings::count("libraries/library"), count);
        QCOMPARE(MusicLibrary::settingsKey(1234), QString());
    }

    // The template takes the default names in the interface language of the moment; a library
    // stored under an English default name keeps it in German.
    void templateOfNewLibrary_data()
    {
        // The rows show which parts are translated: the literal words, such as "Disc" and "CD" or
        // "Artists" and "Interpreten". Field and function names are the same in both languages.
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("duplicates");
        QTest::addColumn<QStringList>("patterns");
        QTest::newRow("English") << QLocale::English << "My Sorted Music Folder" << "Duplicates"
                                 << QStringList{"Artists/$if(%albumArtist%,%artist%)/$date(%releaseDate%,yyyy) - %album%/"
                                                "$ifgreater(%discCount%,1,Disc %discNumber%,)",
                                                "$num(%trackNumber%,2) - %artist% - %album% - %title%",
                                                "Compilations/%album%/$ifgreater(%discCount%,1,Disc %discNumber%,)",
                                                "$num(%trackNumber%,2) - %album% - %artist% - %title%", "Artists/%artist%",
                                                "%artist% - %title%"};
        QTest::newRow("German") << QLocale::German << "Mein sortierter Musikordner" << "Duplikate"
                                << QStringList{"Interpreten/$if(%albumArtist%,%artist%)/$date(%releaseDate%,yyyy) - %album%/"
                                               "$ifgreater(%discCount%,1,CD %discNumber%,)",
                                               "$num(%trackNumber%,2) - %artist% - %album% - %title%",
                                               "Kompilationen/%album%/$ifgreater(%discCount%,1,CD %discNumber%,)",
                                               "$num(%trackNumber%,2) - %album% - %artist% - %title%",
                                               "Interpreten/%artist%", "%artist% - %title%"};
    }

    void templateOfNewLibrary()
    {
        QFETCH(QLocale::Language, language);
        QFETCH(QString, name);
        QFETCH(QString, duplicates);
        QFETCH(QStringList, patterns);
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        FsMusicLibrary englishLibrary;
        englishLibrary.restoreDefaultSettings();
        // Stored outside "libraries", so neither the registry nor the entry count is touched.
        englishLibrary.writeData(QStringLiteral("test/stored"));
        UiString::createTranslations_E(QLocale(language), english);
        FsMusicLibrary library;
        library.setId(42);
        library.restoreDefaultSettings();
        FsMusicLibrary stored;
        // Read while the language of the row is still active. Names translated again on reading
        // would show here as German ones.
        stored.readData(QStringLiteral("test/stored"));
        // Switched back before the first comparison, since a failing QCOMPARE leaves the function
        // at once and later tests would run in German.
        UiString::createTranslations_E(english, english);
        Settings::remove(QStringLiteral("test"));
        // The template replaces the contents but leaves the id alone.
        QCOMPARE(library.id(), 42);
        QCOMPARE(library.name(), name);
        // The folder takes the translated name, so the root path differs between the languages as
        // well.
        QCOMPARE(library.rootPath(),
                 FileSystem::joinPath(QStandardPaths::writableLocation(QStandardPaths::MusicLocation), name));
        QVERIFY(library.retagFiles());
        QCOMPARE(library.duplicateDetectionStrategy(), 1);
        QCOMPARE(library.duplicateResolutionStrategy(), 1);
        QCOMPARE(library.duplicateSubfolderPath(), duplicates);
        QCOMPARE(library.duplicateResolutionConditions().size(), 1);
        QCOMPARE(library.duplicateResolutionConditions().first().dataType,
                 TsVariable::modelDataTypeForName("fileSize"));
        QCOMPARE(library.duplicateResolutionConditions().first().type, 1);
        QCOMPARE(patternTexts(library), patterns);
        // In the German row this shows that the English texts were read back as stored.
        QCOMPARE(stored.name(), englishLibrary.name());
        QCOMPARE(stored.duplicateSubfolderPath(), englishLibrary.duplicateSubfolderPath());
        QCOMPARE(patternTexts(stored), patternTexts(englishLibrary));
    }

    void everyFieldThroughASavedFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QObject owner;
        auto *library = new FsMusicLibrary(&owner);
        // Starts from the template so that the patterns have texts. Nearly every other field is
        // then given a value unlike its default, so that a field which is not stored cannot pass
        // unnoticed.
        library->restoreDefaultSettings();
        library->setName("Everything");
        library->setRootPath(dir.filePath("music"));
        // Patterns differ from one another so that a swap would show.
        const NamingPattern single = library->singleArtistAlbumsPattern();
        // The old pattern was copied before this line, so the two can be exchanged without losing
        // one.
        library->setSingleArtistAlbumsPattern(library->nonAlbumTracksPattern());
        library->setNonAlbumTracksPattern(single);
        library->setRetagFiles(false);
        library->setDuplicateDetectionStrategy(0);
        DuplicateResolutionCondition closest;
        closest.dataType = TsVariable::modelDataTypeForName("releaseDate");
        closest.type = 2;
        // A date known to the month only, to show that the preferred value keeps its type and
        // precision through the file and does not come back as a plain string.
        closest.preferredValue = QVariant::fromValue(PartialDateTime("1999-12", "yyyy-MM"));
        DuplicateResolutionCondition bitrate;
        bitrate.dataType = TsVariable::modelDataTypeForName("bitrate");
        bitrate.type = 1;
        library->setDuplicateResolutionConditions({closest, bitrate});
        library->setDuplicateResolutionStrategy(3);
        library->setDuplicateSubfolderPath("Twice/Over");
        // Assigns the id and releases the library from its owner, so it has to be removed again at
        // the end of the test.
        library->writeToSettings();
        const int id = library->id();

        const QString file = dir.filePath("settings.xml");
        Settings::save_E(file);
        // With the whole branch gone, the values read below can come only from the file. The empty
        // key checked next confirms that it is gone.
        Settings::remove("libraries");
        QCOMPARE(MusicLibrary::settingsKey(id), QString());
        Settings::load_E(file);

        const QString key = MusicLibrary::settingsKey(id);
        QVERIFY(!key.isEmpty());
        QCOMPARE(Settings::stringValue(key + "/type"), QStringLiteral("fs"));
        // A fresh object is read by key. The map would return the very library that was written
        // and prove nothing.
        FsMusicLibrary read;
        read.readData(key);
        QCOMPARE(read.id(), id);
        QCOMPARE(read.name(), library->name());
        QCOMPARE(read.rootPath(), library->rootPath());
        QCOMPARE(patternTexts(read), patternTexts(*library));
        QCOMPARE(read.retagFiles(), false);
        QCOMPARE(read.duplicateDetectionStrategy(), 0);
        QCOMPARE(read.duplicateResolutionStrategy(), 3);
        QCOMPARE(read.duplicateSubfolderPath(), QStringLiteral("Twice/Over"));
        QCOMPARE(read.duplicateResolutionConditions().size(), 2);
        QVERIFY(read.duplicateResolutionConditions().at(0) == closest);
        QVERIFY(read.duplicateResolutionConditions().at(1) == bitrate);
        // Hands the library back to the owner for deletion and takes away its entry, so the
        // following tests find the earlier state.
        library->removeFromSettings(&owner);
    }

    void missingValuesReadAsEmpty()
    {
        // One value exists below the key and nothing else.
        Settings::setValue("test/empty/name", "Only a name");
        FsMusicLibrary library;
        library.readData("test/empty");
        // Reading overwrites what the constructor set, also where no value is stored: the id goes
        // from -1 to 0, retagging from true to false and the strategies from 1 and 2 to 0.
        QCOMPARE(library.id(), 0);
        QCOMPARE(library.name(), QStringLiteral("Only a name"));
        QVERIFY(!library.retagFiles());
        QCOMPARE(library.duplicateDetectionStrategy(), 0);
        QCOMPARE(library.duplicateResolutionStrategy(), 0);
        QCOMPARE(patternTexts(library), QStringList() << "" << "" << "" << "" << "" << "");
        Settings::remove("test");
    }

    void removingMovesLaterEntriesUp()
    {
        MusicLibrary *third = MusicLibrary::libraryMap().value(5);
        QVERIFY(third);
        // Made the default first, in order to see what becomes of the stored id once its library
        // is removed.
        QVERIFY(MusicLibrary::setDefaultLibrary(third));
        const int count = Settings::count("libraries/library");
        QObject owner;
        // An entry behind it moves up one place.
        FsMusicLibrary *behind = new FsMusicLibrary();
        behind->setName("Behind");
        behind->writeToSettings();
        // Appended at the end. With four entries before it, it gets index 4.
        QCOMPARE(MusicLibrary::settingsKey(behind->id()), entry(count));

        third->removeFromSettings(&owner);
        QCOMPARE(third->parent(), &owner);
        QCOMPARE(third->id(), -1);
        QVERIFY(!MusicLibrary::libraryMap().contains(5));
        QCOMPARE(MusicLibrary::settingsKey(5), QString());
        // One entry was added and one removed. Library 5 stood at index 3, so the one behind moves
        // from 4 to 3, and settingsKey has to find it at its new place.
        QCOMPARE(Settings::count("libraries/library"), count);
        QCOMPARE(MusicLibrary::settingsKey(behind->id()), entry(count - 1));
        // The default stays stored but names no library now.
        QCOMPARE(Settings::intValue("libraries/defaultLibrary"), 5);
        QCOMPARE(MusicLibrary::defaultLibrary(), nullptr);
        // A library never stored only changes its parent.
        FsMusicLibrary fresh;
        // With the id still -1 there is no entry and no place in the map to clear.
        fresh.removeFromSettings(&owner);
        QCOMPARE(fresh.parent(), &owner);
        // The object is on the stack, so it is taken back from the owner, which would otherwise
        // count it among the children it has to delete.
        fresh.setParent(nullptr);
    }
};

} // namespace MusicLibraryTests

// Supplies main for the class without needing a GUI.
QUAVERO_TEST_GUILESS_MAIN(MusicLibraryTests::TestMusicLibrary)
#include "tst_musiclibrary.moc"
