// The words, choices, colours and languages of the settings file are checked as the numbers are:
// at start-up and at the settings dialog's Cancel, a value that no page would show as it stands
// (a word that is neither yes nor no, a choice a page does not offer) reads as its default and is
// told with the page and the label the user knows, or, for a setting no page shows, by its key;
// values a page writes, the defaults among them, stay.
#include "support/LibraryFiles.h"
#include "support/ModalAnswerer.h"
#include "support/SettingsPagesTest.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include "app/library/FsMusicLibrary.h"
#include "app/library/MusicLibrary.h"
#include "app/main/QuaveroApp.h"
#include "app/model/ImageHandler.h"
#include "app/settings/SettingValueCheck.h"
#include "app/settings/SettingsDialog.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/XmlUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace SettingValueCheckTests {

namespace {

constexpr quint32 pageYesNoId = 0x3dae30d0_msg;
constexpr quint32 pageChoiceId = 0xbf640632_msg;
constexpr quint32 keptYesNoId = 0xdbf1bebb_msg;
constexpr quint32 libraryYesNoId = 0x78d7396c_msg;

// The warnings a check logged.
QList<LogEvent> warningsOf(const BufferedLogger &logger)
{
    QList<LogEvent> warnings;
    for (const LogEvent &event : logger.events()) {
        if (event.type() == MessageType::Warning)
            warnings.append(event);
    }
    return warnings;
}

} // namespace

class TestSettingValueCheck : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;

    // The user's settings file with the one value, read as start-up reads it.
    static void writeSettingsFile(const QString &key, const QString &value)
    {
        TestSupport::writeFile(QuaveroApp::configFile(), "<settings version=\"1\"/>");
        Settings::load_E(QuaveroApp::configFile());
        QVERIFY(Settings::setValue(key, value));
        Settings::save_E(QuaveroApp::configFile());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        TestSupport::prepareSettingsPages(_dir.filePath(QStringLiteral("home")));
        QVERIFY(QDir().mkpath(QFileInfo(QuaveroApp::configFile()).path()));
    }

    void cleanup() { QFile::remove(QuaveroApp::configFile()); }

    void valueNoPageOffers_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<uint>("told");
        QTest::addColumn<QString>("named"); // how the warning names the setting
        QTest::newRow("internet access, maybe") << QuaveroApp::internetAccessSetting << "vielleicht"
                                                << uint(pageYesNoId) << "\"Allow internet access\" on the page \"Internet access\"";
        QTest::newRow("internet access, empty") << QuaveroApp::internetAccessSetting << "" << uint(pageYesNoId)
                                                << "\"Allow internet access\"";
        QTest::newRow("image format not offered") << ImageHandler::forceArtworkFormatSetting << "JPG" << uint(pageChoiceId)
                                                  << "on the page \"Album cover > Reformat album covers > Image format\"";
        QTest::newRow("a cover type not offered") << ImageHandler::artworkDownloadTypesSetting << "1,99"
                                                  << uint(pageChoiceId) << "on the page \"Album cover > Download settings\"";
        QTest::newRow("a colour that is none") << QuaveroApp::modifiedColorSetting << "greenish" << uint(pageChoiceId)
                                               << "on the page \"User interface settings > Colors\"";
        QTest::newRow("an interface language not offered") << QuaveroApp::guiLocaleSetting << "tlh" << uint(pageChoiceId)
                                                           << "on the page \"User interface settings > Language\"";
        QTest::newRow("a locale that is none") << QuaveroApp::preferredLocaleSetting << "Klingon" << uint(pageChoiceId)
                                               << "\"Preferred language and country\"";
        QTest::newRow("a hint no page shows") << QuaveroApp::showAutoTaggerHintSetting << "perhaps" << uint(keptYesNoId)
                                              << QuaveroApp::showAutoTaggerHintSetting;
        QTest::newRow("the library template's retagging")
            << MusicLibrary::libraryDefaultSettingsSetting + QLatin1Char('/') + MusicLibrary::retagFilesSetting << "maybe"
            << uint(libraryYesNoId) << MusicLibrary::retagFilesSetting;
    }

    // Read at start-up and at the settings dialog's Cancel, the value reads as its default and
    // is told once each time, naming the setting as the user meets it, the value and the default;
    // the file keeps the value.
    void valueNoPageOffers()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(uint, told);
        QFETCH(QString, named);
        const QString defaultValue = Settings::stringValue(key);
        writeSettingsFile(key, value);
        if (QTest::currentTestFailed())
            return;
        {
            BufferedLogger logger;
            // As start-up reads it, and checks it once the interface language is known.
            QuaveroApp::loadSettings_E();
            SettingValueCheck::checkSettings();
            const QList<LogEvent> warnings = warningsOf(logger);
            QCOMPARE(warnings.size(), 1);
            QCOMPARE(warnings.first().id(), quint32(told));
            const QString message = warnings.first().message();
            QVERIFY2(message.contains(named), qPrintable(message));
            QVERIFY2(message.contains(QStringLiteral("\"%1\"").arg(value)), qPrintable(message));
            QVERIFY2(message.endsWith(QStringLiteral("is used instead.")), qPrintable(message));
            QCOMPARE(Settings::stringValue(key), defaultValue);
        }
        {
            BufferedLogger logger;
            SettingsDialog dialog(nullptr);
            TestSupport::ModalAnswerer answerer;
            answerer.answerExec("LogMessageDialog", told, QDialog::Accepted);
            dialog.reject();
            QVERIFY(answerer.isDone());
            QCOMPARE(warningsOf(logger).size(), 1);
            QCOMPARE(Settings::stringValue(key), defaultValue);
        }
        const QString kept = value.isEmpty() ? QStringLiteral("<%1/>").arg(key.section(QLatin1Char('/'), -1))
                                             : QStringLiteral(">%1<").arg(value);
        QVERIFY(TestSupport::readFile(QuaveroApp::configFile()).contains(kept.toUtf8()));
    }

    // The words of a yes or a no, however written, the values the pages write and every default as
    // the user's own value stay, with nothing told.
    void valuesPagesWrite_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("internet access, No") << QuaveroApp::internetAccessSetting << " No ";
        QTest::newRow("internet access, 1") << QuaveroApp::internetAccessSetting << "1";
        QTest::newRow("no forced image format") << ImageHandler::forceArtworkFormatSetting << "";
        QTest::newRow("PNG") << ImageHandler::forceArtworkFormatSetting << "PNG";
        QTest::newRow("no cover type") << ImageHandler::artworkDownloadTypesSetting << "";
        QTest::newRow("cover types") << ImageHandler::artworkDownloadTypesSetting << "3,1,13";
        QTest::newRow("a colour") << QuaveroApp::modifiedColorSetting << "#102030";
        QTest::newRow("German") << QuaveroApp::guiLocaleSetting << "de";
        QTest::newRow("no preferred locale") << QuaveroApp::preferredLocaleSetting << "";
        QTest::newRow("a preferred locale") << QuaveroApp::preferredLocaleSetting << "de-AT";
    }

    void valuesPagesWrite()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        writeSettingsFile(key, value);
        BufferedLogger logger;
        QCOMPARE(SettingValueCheck::load_E(QuaveroApp::configFile()), 0);
        QCOMPARE(warningsOf(logger).size(), 0);
        QCOMPARE(Settings::stringValue(key), value);
    }

    void overlappingLibraryRoots_data()
    {
        QTest::addColumn<QStringList>("roots"); // of "Library 0", "Library 1" and on, below the folder; "@": a link to the first
        QTest::addColumn<QStringList>("told");  // each pair told: "inner in outer" or "first = second"
        QTest::newRow("inside") << QStringList{"music/sorted", "music/sorted/Artists"}
                                << QStringList{"Library 1 in Library 0"};
        QTest::newRow("above") << QStringList{"music/sorted/Artists", "music/sorted"}
                               << QStringList{"Library 0 in Library 1"};
        QTest::newRow("the same, with a trailing slash") << QStringList{"music/sorted", "music/sorted/"}
                                                         << QStringList{"Library 0 = Library 1"};
        QTest::newRow("the same, through a link") << QStringList{"music/sorted", "@"}
                                                  << QStringList{"Library 0 = Library 1"};
        QTest::newRow("two inside a third") << QStringList{"music", "music/a", "music/b"}
                                            << QStringList{"Library 1 in Library 0", "Library 2 in Library 0"};
        QTest::newRow("apart, one name the start of the other's") << QStringList{"music/sorted", "music/sorted2"}
                                                                  << QStringList();
    }

    // Libraries stored with root folders one inside the other, or one folder for both, are told at
    // start-up and at the settings dialog's Cancel, once a pair, naming both libraries; their
    // settings stay as the file has them, and both stay libraries.
    void overlappingLibraryRoots()
    {
        QFETCH(QStringList, roots);
        QFETCH(QStringList, told);
        const QString path = QuaveroApp::configFile();
        TestSupport::writeFile(path, "<settings version=\"1\"/>");
        Settings::load_E(path);
        QList<MusicLibrary *> libraries;
        const auto cleanup = qScopeGuard([&libraries] { TestSupport::removeStoredLibraries(libraries); });
        for (int i = 0; i < roots.size(); ++i) {
            QString root = _dir.filePath(roots.at(i));
            if (roots.at(i) == QLatin1String("@")) {
                root = _dir.filePath(QStringLiteral("link"));
                QFile::remove(root);
                QVERIFY(QDir().mkpath(libraries.first()->rootPath()));
                QVERIFY(QFile::link(libraries.first()->rootPath(), root));
            }
            libraries.append(TestSupport::storedLibrary(QStringLiteral("Library %1").arg(i), root));
        }
        Settings::save_E(path);
        const QByteArray stored = TestSupport::readFile(path);
        // Each pair as its warning names it.
        const auto pairs = [](const BufferedLogger &logger) {
            QStringList pairs;
            for (const LogEvent &event : warningsOf(logger)) {
                const QList<QVariant> &values = event.arguments();
                if (event.id() == 0x7afe3fe3_msg)
                    pairs << QStringLiteral("%1 in %2").arg(values.value(0).toString(), values.value(2).toString());
                else if (event.id() == 0xdb088aa1_msg)
                    pairs << QStringLiteral("%1 = %2").arg(values.value(0).toString(), values.value(1).toString());
                else
                    pairs << event.message();
            }
            return pairs;
        };
        quint32 shownId = 0; // the newest warning's, which a box shows
        {
            BufferedLogger logger;
            // As start-up reads it.
            QuaveroApp::loadSettings_E();
            QCOMPARE(SettingValueCheck::checkSettings(), told.size());
            QCOMPARE(pairs(logger), told);
            if (!told.isEmpty()) {
                const QString message = warningsOf(logger).first().message();
                QVERIFY2(message.contains(QDir::toNativeSeparators(libraries.first()->rootPath())), qPrintable(message));
                QVERIFY2(message.contains(QStringLiteral("Configure destination folders\"")), qPrintable(message));
                shownId = warningsOf(logger).last().id();
            }
        }
        {
            BufferedLogger logger;
            SettingsDialog dialog(nullptr);
            TestSupport::ModalAnswerer answerer;
            if (shownId)
                answerer.answerExec("LogMessageDialog", shownId, QDialog::Accepted);
            dialog.reject();
            QVERIFY(answerer.isDone());
            QCOMPARE(pairs(logger), told);
        }
        QCOMPARE(TestSupport::readFile(path), stored);
        QCOMPARE(MusicLibrary::libraryMap().size(), roots.size());
    }

    void everyDefaultAsTheUsersValue()
    {
        const QString path = QuaveroApp::configFile();
        {
            QMutexLocker locker(&Settings::_mutex);
            TestSupport::writeFile(path, XmlUtil::writeDocumentToByteArray(Settings::defaultSettings(), false));
        }
        BufferedLogger logger;
        QCOMPARE(SettingValueCheck::load_E(path), 0);
        QCOMPARE(warningsOf(logger).size(), 0);
    }
};

} // namespace SettingValueCheckTests

QUAVERO_TEST_MAIN(SettingValueCheckTests::TestSettingValueCheck)
#include "tst_settingvaluecheck.moc"
