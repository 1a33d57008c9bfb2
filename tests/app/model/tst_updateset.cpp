// Update sets: the data string, the registry of stored sets in a real settings file, and the
// references to sets under other keys.
#include "support/TestMain.h"

#include "app/model/UpdateSet.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "tagutil/TagItemType.h"

#include <QTemporaryDir>

#include <limits>

namespace UpdateSetTests {

namespace {

using Entries = QMap<ModelDataType, UpdateType>;

// Builds the map key for a tag item, so the sets under test and the expected maps go through the
// same conversion to ModelDataType.
ModelDataType tagField(TagItemType type)
{
    return ModelDataType(type);
}

} // namespace

} // namespace UpdateSetTests
// The macro specialises a Qt template and must stand at global scope, so the namespace closes
// before it and opens again after it. The alias also keeps the comma of the QMap type out of the
// macro's argument.
Q_DECLARE_METATYPE(UpdateSetTests::Entries)
namespace UpdateSetTests {

// Qt Test runs the slots in the order of their declaration, and that order matters here: the
// settings store and the registry of sets live for the whole process and carry over from slot to
// slot. The first test empties the list of stored sets, storeSequence leaves the sets 2 and 3
// behind, and a row of the reference test then names set 2. A slot that is moved or inserted can
// change the ids the others expect.
class TestUpdateSet : public QObject
{
    Q_OBJECT

private slots:
    // The name of set 0 is compared as English text, so the language is fixed before any test
    // reads the registry. A failure here makes Qt Test skip the remaining slots.
    void initTestCase()
    {
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        UiString::createTranslations_E(english, english);
        QVERIFY(_dir.isValid());
    }

    // Runs first: the registry is built once, from what the settings hold at its first use.
    void registryReadFromSettingsFile()
    {
        // The index in the key is the place in the list and the id is a value stored under it.
        // Place 0 with id 5 keeps the two apart, so code that mixed them up would fail below.
        Settings::setIntValue(QStringLiteral("updateSets/updateSet[0]/id"), 5);
        Settings::setValue(QStringLiteral("updateSets/updateSet[0]/name"), QStringLiteral("Stored"));
        Settings::setValue(QStringLiteral("updateSets/updateSet[0]/data"), QStringLiteral("title:3"));
        Settings::setIntValue(QStringLiteral("updateSets/nextId"), 6);
        const QString path = _dir.filePath(QStringLiteral("first.xml"));
        Settings::save_E(path);
        // Without this removal the values would still be in memory, and the checks could pass even
        // if the file had not been read.
        Settings::remove(QStringLiteral("updateSets"));
        Settings::load_E(path);

        const QMap<int, UpdateSet> &registry = UpdateSet::updateSetMap();
        // Only id 5 was in the file; id 0 is the built-in set, which the registry adds itself.
        QCOMPARE(registry.keys(), (QList<int>{0, 5}));
        QCOMPARE(registry.value(0).name, QStringLiteral("Update all tags"));
        QCOMPARE(registry.value(5).name, QStringLiteral("Stored"));
        // The number after the colon is the update rule, so "title:3" becomes the title with
        // UpdateIfEmpty.
        QCOMPARE(registry.value(5).updateTypes, (Entries{{tagField(TagItemType::Title), UpdateIfEmpty}}));
        // The lookup goes from id to place: id 5 is found at place 0, while id 4, which is not
        // stored, gives a null key.
        QCOMPARE(UpdateSet::settingsKey(5), QStringLiteral("updateSets/updateSet[0]"));
        QVERIFY(UpdateSet::settingsKey(4).isNull());

        // The registry is only reachable as const, so the removal is done on a copy. It deletes
        // the stored entry and sets the copy's id back to -1, which marks a set that is not
        // stored. The list is then empty for storeSequence.
        UpdateSet stored = registry.value(5);
        stored.removeFromSettings();
        QCOMPARE(stored.id, -1);
        QCOMPARE(Settings::count(UpdateSet::updateSetsSetting), 0);
    }

    // Each row has the stored text, the map it must be read as, and the text written from that
    // map. The last differs from the first where reading drops, merges or reorders parts.
    void dataStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<QString>("written");
        QTest::newRow("cover before title") << "artwork:2,title:1"
                                            << Entries{{tagField(TagItemType::Artwork), UpdateIfBetter},
                                                       {tagField(TagItemType::Title), UpdateAlways}}
                                            << "artwork:2,title:1";
        QTest::newRow("empty") << "" << Entries{} << "";
        QTest::newRow("capitalisation default")
            << "album:0,albumArtist:0,artist:0,title:0"
            << Entries{{tagField(TagItemType::Album), NoUpdateRule},
                       {tagField(TagItemType::AlbumArtist), NoUpdateRule},
                       {tagField(TagItemType::Artist), NoUpdateRule},
                       {tagField(TagItemType::Title), NoUpdateRule}}
            << "album:0,albumArtist:0,artist:0,title:0";
        // Names match in any letter case, so "TITLE:1" counts. Dropped are the empty part, the
        // unknown name, "album" without a rule, " genre" with its leading space and "composer"
        // with two colons. "artist:x" stays, with NoUpdateRule because x is no number. The written
        // order comes from the map, so artist now precedes title.
        QTest::newRow("malformed parts") << "TITLE:1,,bogus:1,album,artist:x, genre:1,composer:1:2"
                                         << Entries{{tagField(TagItemType::Artist), NoUpdateRule},
                                                    {tagField(TagItemType::Title), UpdateAlways}}
                                         << "artist:0,title:1";
        // "track" is read as trackNumber, so both parts set one entry and the rule 3 replaces the
        // rule 1. Writing uses the name trackNumber. fileSize shows that a key may also be a file
        // attribute.
        QTest::newRow("alias, later rule wins") << "track:1,trackNumber:3,fileSize:1"
                                                << Entries{{tagField(TagItemType::TrackNumber), UpdateIfEmpty},
                                                           {ModelDataType(FileAttributeType::FileSize), UpdateAlways}}
                                                << "trackNumber:3,fileSize:1";
    }

    void dataStrings()
    {
        QFETCH(QString, text);
        QFETCH(Entries, entries);
        const QString key = QStringLiteral("test/data");
        Settings::setValue(key, text);
        UpdateSet set;
        // No row expects Genre, so this entry proves that reading replaces the earlier map instead
        // of adding to it, even when the text is empty.
        set.updateTypes.insert(tagField(TagItemType::Genre), UpdateAlways);
        UpdateSet::readDataFromSettings(set, key);
        QCOMPARE(set.updateTypes, entries);
        // Writes from the expected map, so a reading error does not distort the check of the
        // writer.
        UpdateSet::writeDataToSettings(entries, key);
        QTEST(Settings::stringValue(key), "written");
    }

    void storeSequence()
    {
        // With no counter stored, numbering starts at 1: the first set gets id 1 and the counter
        // becomes 2.
        Settings::remove(QStringLiteral("updateSets/nextId"));
        UpdateSet first;
        first.name = QStringLiteral("First");
        first.updateTypes.insert(tagField(TagItemType::Title), UpdateAlways);
        first.writeToSettings();
        QCOMPARE(first.id, 1);
        QCOMPARE(Settings::intValue(UpdateSet::updateSetsNextIdSetting), 2);
        UpdateSet second;
        second.name = QStringLiteral("Second");
        second.updateTypes.insert(tagField(TagItemType::Artwork), KeepExistingAddNew);
        second.writeToSettings();
        QCOMPARE(second.id, 2);
        first.removeFromSettings();
        QCOMPARE(first.id, -1);
        // Removing the first set moves the second from place 1 to place 0, but its id stays 2.
        // References hold ids, so a key must be looked up again after a removal and not kept.
        QCOMPARE(UpdateSet::settingsKey(2), QStringLiteral("updateSets/updateSet[0]"));
        UpdateSet third;
        third.name = QStringLiteral("Third");
        third.writeToSettings();
        // The counter does not go back on a removal. The third set gets id 3, not the free id 1,
        // so an old reference to set 1 cannot come to mean another set.
        QCOMPARE(third.id, 3);
        QCOMPARE(Settings::intValue(UpdateSet::updateSetsNextIdSetting), 4);
        QCOMPARE(UpdateSet::settingsKey(3), QStringLiteral("updateSets/updateSet[1]"));
        QCOMPARE(UpdateSet::updateSetMap().keys(), (QList<int>{0, 2, 3}));

        // Renaming a stored set rewrites its entry in place.
        second.name = QStringLiteral("Second renamed");
        // The set still has id 2 from its first writing, so this updates the entry found by that
        // id and the count stays at 2.
        second.writeToSettings();
        QCOMPARE(Settings::count(UpdateSet::updateSetsSetting), 2);

        const QString path = _dir.filePath(QStringLiteral("sets.xml"));
        Settings::save_E(path);
        Settings::remove(QStringLiteral("updateSets"));
        QCOMPARE(Settings::count(UpdateSet::updateSetsSetting), 0);
        Settings::load_E(path);
        // The counter is saved along with the sets. If it were lost, numbering would start again
        // at ids that are in use.
        QCOMPARE(Settings::intValue(UpdateSet::updateSetsNextIdSetting), 4);
        QCOMPARE(Settings::stringValue(QStringLiteral("updateSets/updateSet[0]/id")), QStringLiteral("2"));
        QCOMPARE(Settings::stringValue(QStringLiteral("updateSets/updateSet[0]/name")), QStringLiteral("Second renamed"));
        QCOMPARE(Settings::stringValue(QStringLiteral("updateSets/updateSet[0]/data")), QStringLiteral("artwork:4"));
        QCOMPARE(Settings::stringValue(QStringLiteral("updateSets/updateSet[1]/id")), QStringLiteral("3"));
        QCOMPARE(Settings::stringValue(QStringLiteral("updateSets/updateSet[1]/name")), QStringLiteral("Third"));

        // The built-in set and custom sets are never removed.
        UpdateSet builtIn = UpdateSet::updateAllSet();
        builtIn.removeFromSettings();
        QCOMPARE(builtIn.id, 0);
        QVERIFY(UpdateSet::updateSetMap().contains(0));
    }

    // A counter that names a stored set, or the largest id, never makes a set take another's id.
    void newIdNamesStoredSet_data()
    {
        QTest::addColumn<bool>("namesStoredSet");
        QTest::newRow("names a stored set") << true;
        QTest::newRow("the largest") << false;
    }

    void newIdNamesStoredSet()
    {
        // The counter is spoilt on purpose before a second set is added. If the first set gets id
        // 4, the counter is put back to 4 and the new set must take 5; in the other row the new
        // set takes the largest int itself.
        QFETCH(bool, namesStoredSet);
        UpdateSet stored;
        stored.name = QStringLiteral("Stored");
        stored.writeToSettings();
        const int count = Settings::count(UpdateSet::updateSetsSetting);
        const int next = namesStoredSet ? stored.id : std::numeric_limits<int>::max();
        Settings::setIntValue(UpdateSet::updateSetsNextIdSetting, next);
        UpdateSet added;
        added.name = QStringLiteral("Added");
        added.writeToSettings();
        QCOMPARE(added.id, namesStoredSet ? stored.id + 1 : next);
        // After the largest id the counter is 2147483648, which does not fit an int. It is
        // therefore compared as text, and the sum is done in 64 bits.
        QCOMPARE(Settings::stringValue(UpdateSet::updateSetsNextIdSetting), QString::number(qint64(added.id) + 1));
        QCOMPARE(Settings::count(UpdateSet::updateSetsSetting), count + 1);
        // The older set must keep its name both in the settings and in the registry, which shows
        // that the new one did not overwrite it.
        QCOMPARE(Settings::stringValue(UpdateSet::settingsKey(stored.id) + QStringLiteral("/name")), stored.name);
        QCOMPARE(UpdateSet::updateSetMap().value(stored.id).name, stored.name);
        QCOMPARE(UpdateSet::updateSetMap().value(added.id).name, added.name);
        // Takes both sets out again, so the next row and the later tests find the list as it was
        // before.
        added.removeFromSettings();
        stored.removeFromSettings();
    }

    void references_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("id");
        QTest::addColumn<Entries>("entries");
        // Type 0 means that the data is the id of a stored set. Id 7 is not stored, so the
        // built-in set 0 is used, whose map is empty.
        QTest::newRow("unknown id") << 0 << "7" << 0 << Entries{};
        // Set 2 is stored at this point, but an unknown type does not look it up and gives set 0
        // as well.
        QTest::newRow("type 5") << 5 << "2" << 0 << Entries{};
        // Type 1 means that the data is itself a data string. The set read from it belongs to no
        // registry entry and so has id -1.
        QTest::newRow("custom") << 1 << "title:1" << -1 << Entries{{tagField(TagItemType::Title), UpdateAlways}};
    }

    void references()
    {
        QFETCH(int, type);
        QFETCH(QString, data);
        const QString key = QStringLiteral("test/reference");
        Settings::setIntValue(key + QStringLiteral("/type"), type);
        Settings::setValue(key + QStringLiteral("/data"), data);
        UpdateSet set;
        set.readFromSettings(key);
        QTEST(set.id, "id");
        QTEST(set.updateTypes, "entries");
        if (set.id == -1)
            QVERIFY(set.name.isEmpty());
    }

    void referenceRoundTrip()
    {
        const QString key = QStringLiteral("test/roundTrip");
        UpdateSet custom;
        custom.updateTypes.insert(tagField(TagItemType::Album), UpdateIfEmpty);
        // Unlike the member function without arguments, this static one stores a reference under
        // the given key and adds nothing to the list of sets. A set with id -1 is written out in
        // full as type 1.
        UpdateSet::writeToSettings(custom, key);
        QCOMPARE(Settings::stringValue(key + QStringLiteral("/type")), QStringLiteral("1"));
        UpdateSet read;
        read.readFromSettings(key);
        QCOMPARE(read.id, -1);
        QCOMPARE(read.updateTypes, custom.updateTypes);

        // Uses the same key and the same object again, so the reference by id must replace the
        // data string, and the id must change from -1 to 0.
        UpdateSet::writeToSettings(UpdateSet::updateAllSet(), key);
        QCOMPARE(Settings::stringValue(key + QStringLiteral("/data")), QStringLiteral("0"));
        read.readFromSettings(key);
        QCOMPARE(read.id, 0);

        read.readFromSettings(QStringLiteral("test/nothingHere"));
        QCOMPARE(read.id, 0);
    }

private:
    QTemporaryDir _dir;
};

} // namespace UpdateSetTests

QUAVERO_TEST_GUILESS_MAIN(UpdateSetTests::TestUpdateSet)
#include "tst_updateset.moc"
