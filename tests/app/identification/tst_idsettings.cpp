// Identification settings: the defaults of every key as a user file without an "identification"
// group reads them, and the update sets behind the two update-set keys.
#include "support/TestMain.h"

#include "app/identification/IdFingerprinter.h"
#include "app/identification/IdMainHandler.h"
#include "app/model/UpdateSet.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "tagutil/TagItemType.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace IdSettingsTests {

// The slots share the static Settings: initTestCase loads the defaults and then a user file, and
// the later slots read what that left. Qt Test runs the slots in the order they are declared.
// removedStoredSetGivesBuiltInSet writes 4711 to the data key of the update set, so it has to stay
// behind defaults, which expects 0 there.
class TestIdSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Both locales are fixed to US English, so the run does not depend on the language of the
        // machine.
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        UiString::createTranslations_E(english, english);
        QVERIFY(_dir.isValid());
        Settings::loadDefaults_E(QStringLiteral(":/settings/defaults.xml"));
        // A user file with other groups but none for the identification.
        const QString path = _dir.filePath(QStringLiteral("user.xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?>\n<settings><colors><modified>#00ff00</modified></colors></settings>\n");
        // Closing flushes the buffered text to disk. Without it load_E could find an empty or cut
        // file under this path.
        file.close();
        Settings::load_E(path);
        // Reads back the one value the user file sets, so that a load that went wrong shows up
        // here and is not mistaken for a file without the group.
        QCOMPARE(Settings::stringValue(QStringLiteral("colors/modified")), QStringLiteral("#00ff00"));
    }

    void defaults_data()
    {
        // Each row pairs the key constant with the path written out. The path is what stands in
        // users' files, so a changed constant has to fail here even if its default still reads
        // correctly.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("value");
        QTest::newRow("artist name format") << IdMainHandler::artistNameFormatSetting
                                            << "identification/artistNameFormat" << "0";
        QTest::newRow("sortable artist name format") << IdMainHandler::sortableArtistNameFormatSetting
                                                     << "identification/sortableArtistNameFormat" << "1";
        QTest::newRow("localize") << IdMainHandler::localizeArtistNamesSetting
                                  << "identification/localizeArtistNames" << "true";
        QTest::newRow("localize special") << IdMainHandler::localizeSpecialArtistNamesSetting
                                          << "identification/localizeSpecialArtistNames" << "true";
        QTest::newRow("standardize") << IdMainHandler::standardizeArtistNameChangesSetting
                                     << "identification/standardizeArtistNameChanges" << "false";
        QTest::newRow("remove contributing") << IdMainHandler::removeContributingArtistNamesSetting
                                             << "identification/removeContributingArtistNames" << "false";
        QTest::newRow("prefer original") << IdMainHandler::preferOriginalReleasesSetting
                                         << "identification/preferOriginalReleases" << "1";
        QTest::newRow("original date") << IdMainHandler::originalReleaseDateSetting
                                       << "identification/originalReleaseDate" << "true";
        QTest::newRow("preferred country") << IdMainHandler::considerPreferredCountrySetting
                                           << "identification/considerPreferredCountry" << "true";
        QTest::newRow("capitalization style") << IdMainHandler::capitalizationStyleSetting
                                              << "identification/capitalization/style" << "0";
        // The update-set constants name a group, not a value: the set is kept in two values below
        // it, type and data.
        QTest::newRow("capitalization set type")
            << IdMainHandler::capitalizationUpdateSetSetting + QStringLiteral("/type")
            << "identification/capitalization/updateSet/type" << "1";
        // With type 1 the data spells the set out as a list of fields, each with a number after a
        // colon.
        QTest::newRow("capitalization set data")
            << IdMainHandler::capitalizationUpdateSetSetting + QStringLiteral("/data")
            << "identification/capitalization/updateSet/data" << "album:0,albumArtist:0,artist:0,title:0";
        // With type 0 the data is the id of a set, here id 0.
        QTest::newRow("update set type") << IdMainHandler::updateSetSetting + QStringLiteral("/type")
                                         << "identification/updateSet/type" << "0";
        QTest::newRow("update set data") << IdMainHandler::updateSetSetting + QStringLiteral("/data")
                                         << "identification/updateSet/data" << "0";
    }

    void defaults()
    {
        QFETCH(QString, key);
        QFETCH(QString, path);
        QFETCH(QString, value);
        QCOMPARE(key, path);
        QCOMPARE(Settings::stringValue(key), value);
        // Only the rows whose text is true or false are read as a bool as well. The rows with 0 or
        // 1 hold numbers and are left out.
        if (value == QLatin1String("true") || value == QLatin1String("false"))
            QCOMPARE(Settings::boolValue(key), value == QLatin1String("true"));
    }

    void updateSetsFromDefaults()
    {
        UpdateSet identification;
        identification.readFromSettings(IdMainHandler::updateSetSetting);
        // Type 0 with data 0 gives id 0, which has the same update types as the built-in set that
        // updates everything.
        QCOMPARE(identification.id, 0);
        QCOMPARE(identification.updateTypes, UpdateSet::updateAllSet().updateTypes);

        UpdateSet caps;
        caps.readFromSettings(IdMainHandler::capitalizationUpdateSetSetting);
        // A set spelled out in the settings (type 1) refers to no stored set, which shows as id
        // -1.
        QCOMPARE(caps.id, -1);
        const QList<ModelDataType> fields{ModelDataType(TagItemType::Album), ModelDataType(TagItemType::AlbumArtist),
                                          ModelDataType(TagItemType::Artist), ModelDataType(TagItemType::Title)};
        // Equal size plus every field found means exactly these four fields, in whatever order.
        // The numbers after the colons are not compared.
        QCOMPARE(caps.updateTypes.keys().size(), fields.size());
        for (const ModelDataType &field : fields)
            QVERIFY(caps.updateTypes.contains(field));
    }

    // A stored set that was removed since: the identification updates all tags.
    void removedStoredSetGivesBuiltInSet()
    {
        QVERIFY(Settings::setIntValue(IdMainHandler::updateSetSetting + QStringLiteral("/type"), 0));
        // No set has the id 4711. The result must have id 0, not the id that was asked for. The
        // two values are not put back afterwards.
        QVERIFY(Settings::setIntValue(IdMainHandler::updateSetSetting + QStringLiteral("/data"), 4711));
        UpdateSet set;
        set.readFromSettings(IdMainHandler::updateSetSetting);
        QCOMPARE(set.id, 0);
        QCOMPARE(set.updateTypes, UpdateSet::updateAllSet().updateTypes);
    }

    void fingerprintProgram()
    {
        QCOMPARE(IdFingerprinter::fingerprintProgram, QStringLiteral("fpcalc"));
        // The program is expected beside the running executable. applicationDirPath uses forward
        // slashes, so the native path is converted before the two are compared.
        QCOMPARE(QDir::fromNativeSeparators(IdFingerprinter::fingerprintProgramPath()),
                 QCoreApplication::applicationDirPath() + QStringLiteral("/fpcalc"));
    }

private:
    // Holds user.xml and deletes it when the test object goes. As a local of initTestCase it would
    // remove the file while the later slots still run.
    QTemporaryDir _dir;
};

} // namespace IdSettingsTests

QUAVERO_TEST_GUILESS_MAIN(IdSettingsTests::TestIdSettings)
#include "tst_idsettings.moc"
