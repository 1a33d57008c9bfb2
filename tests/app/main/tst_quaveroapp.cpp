// The application object: its start-up steps one by one (settings with a missing or malformed
// file, the catalogue and Qt's translation per locale, the style sheet, the weekly version check
// against the metadata service stand-in), its settings keys and accessors, the real program's
// "--version" switch, and the real program finishing the state folder's journals as it starts.
#include "support/LookupService.h"
#include "support/AppTestMain.h"

#include "support/ModalAnswerer.h"
#include "support/Screenshot.h"
#include "support/TestCatalogue.h"

#include "app/serverapi/ServerApiCall.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/EditStream.h"
#include "coreutil/FileStream.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "coreutil/SaveJournal.h"
#include "coreutil/Settings.h"
#include "coreutil/StreamLogger.h"
#include "coreutil/UiString.h"
#include "metadataservice/MetadataService.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTranslator>
#include <QVersionNumber>

namespace QuaveroAppTests {

using metadataservice::MetadataService;

namespace {

// The cast gives null when the application object is of another class, and the cases dereference
// the result directly, so they need a QuaveroApp to be running before the first of them starts.
QuaveroApp *app()
{
    return qobject_cast<QuaveroApp *>(QCoreApplication::instance());
}

// Walks the whole tree below dir. Hidden and System are added to the filter because a plain file
// listing leaves out dot files and special entries, and a stray one should be seen too. Folders
// are not in the result, so a caller that cares about empty folders has to list them itself, as
// versionSwitch does.
QStringList filesBelow(const QString &dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

QString programPath()
{
    return QStringLiteral(QUAVERO_BINARY_DIR "/src/app/quavero");
}

// The program's environment with its home and XDG folders in dir (the runtime folder exists, as a
// session provides it).
QProcessEnvironment programEnvironment(const QString &dir)
{
    // Starting from the system's environment keeps things like PATH and the library search path;
    // the inserts below then replace any values the session already has for these names.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), dir + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir + QStringLiteral("/run"));
    // The offscreen platform needs no display, so these program runs work without an X server.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

// Starts the program with the arguments and ends it once it has logged its start (or ended by
// itself): what it wrote to its standard output until then, and whether it was still running.
QByteArray outputUntilStarted(const QProcessEnvironment &environment, const QStringList &arguments,
                              bool *running = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(programPath(), arguments);
    // On this early return running is left as the caller set it, so a caller should start it as
    // false, as versionSwitchInOtherCase does.
    if (!process.waitForStarted(30000))
        return QByteArray();
    QByteArray output;
    // The id is looked for in everything gathered so far, not in the latest piece, because one log
    // line can arrive split over two reads. Each wait lasts at most a second, after which the
    // process state is looked at again, so a program that ends by itself also ends the loop.
    while (!output.contains("a2e82d24") && process.state() == QProcess::Running) {
        process.waitForReadyRead(1000);
        output += process.readAllStandardOutput();
    }
    // The state has to be read before the kill; afterwards the process is stopped in either case
    // and the answer would say nothing.
    if (running)
        *running = process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished(30000);
    // Output written between the last read and the kill is still in the pipe and is added here, so
    // the result can go on past the start line.
    return output + process.readAllStandardOutput();
}

// Cases use the count to check that a message came exactly once, or not at all, which a mere
// search for it would not tell.
int eventsWithId(const BufferedLogger &logger, unsigned int id)
{
    int count = 0;
    for (const LogEvent &event : logger.events())
        count += event.id() == id ? 1 : 0;
    return count;
}

// Gives the first event with the id, or a default LogEvent when there is none. The callers check
// the number with eventsWithId first, so a message that never came is reported as a wrong count
// and not as a wrong argument.
LogEvent eventWithId(const BufferedLogger &logger, unsigned int id)
{
    for (const LogEvent &event : logger.events()) {
        if (event.id() == id)
            return event;
    }
    return LogEvent();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase first, init
// before each case and each data row, and cleanupTestCase last. The settings, the UiString
// catalogue, the default QLocale and ServerApiCall::testApiUrl are shared by the whole process, so
// a case that changes one of them has to put it back for the cases after it. Cases that start the
// real program give it a temporary home of its own and judge it by its output and its files.
class TestQuaveroApp : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;
    // Runs for the whole test, since testApiUrl points to it from initTestCase on. Its log of
    // received calls shows whether a version check really reached the service.
    MetadataService _service;
    // The call handler reads this at the time of each call, so a case changes the service's answer
    // just by assigning another version.
    QVersionNumber _serviceVersion{3, 5, 0};

    // Empties the user's settings document, as at the start of a run, and removes the file.
    void resetUserSettings()
    {
        // The settings folder must exist already, because opening a QFile for writing creates the
        // file but no folders; the callers run mkpath first.
        QFile file(QuaveroApp::configFile());
        // A QVERIFY that fails in a helper returns from the helper only: the failure is recorded,
        // but the calling case goes on.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<settings version=\"1\"/>");
        file.close();
        // The loaded values live on in memory when the file is gone, so removing the file alone
        // would leave the values of an earlier case in force. Loading a document without entries
        // first clears them.
        Settings::load_E(QuaveroApp::configFile());
        QVERIFY(file.remove());
    }

    void removeQtTranslators()
    {
        // The translators are found as children of the application object. findChildren returns a
        // list of its own, so deleting the objects inside the loop does not disturb the iteration.
        for (QTranslator *translator : app()->findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }

private slots:
    void initTestCase()
    {
        // The settings file and the log live below the home folder of the test mode.
        QVERIFY(_home.isValid());
        // Has to come before the first use of configFile, so that the cases write and delete
        // settings below the temporary folder and not in the home of whoever runs the test. The
        // next line stops the whole test if the path did not follow.
        qputenv("HOME", QFile::encodeName(_home.path()));
        QVERIFY2(QuaveroApp::configFile().startsWith(_home.path()), qPrintable(QuaveroApp::configFile()));
        // There is no settings file yet, so this loads the defaults alone, which the defaults case
        // then reads.
        QuaveroApp::loadSettings_E();
        TestSupport::loadCatalogue(QStringLiteral(":/translations/coreutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/guiutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));

        QString error;
        QVERIFY2(_service.loadCatalogue(MetadataService::defaultCatalogueFolder(), &error), qPrintable(error));
        // Answers a version call with two elements: for 3.4.10, v has a=3, b=4, c=10, and d has
        // y=2026, m=3, d=9. The lambda takes _serviceVersion through this, so the version is the
        // one set when the call comes. The date is fixed, and versionCheck expects it in the box
        // as "March 9, 2026".
        _service.setCallHandler(MetadataService::appVersionApiId(),
                                [this](const metadataservice::ServiceCall &, const MetadataService &) {
                                    MetadataService::CallResult result;
                                    metadataservice::XmlElement version(QStringLiteral("v"));
                                    version.setAttribute(QStringLiteral("a"), _serviceVersion.majorVersion());
                                    version.setAttribute(QStringLiteral("b"), _serviceVersion.minorVersion());
                                    version.setAttribute(QStringLiteral("c"), _serviceVersion.microVersion());
                                    metadataservice::XmlElement date(QStringLiteral("d"));
                                    date.setAttribute(QStringLiteral("y"), 2026);
                                    date.setAttribute(QStringLiteral("m"), 3);
                                    date.setAttribute(QStringLiteral("d"), 9);
                                    result.data.appendChild(version);
                                    result.data.appendChild(date);
                                    return result;
                                });
        QVERIFY2(_service.start(0, true, &error), qPrintable(error));
        // The address is asked for only once the service has started. versionCheckFails swaps this
        // value for a short time and puts it back.
        ServerApiCall::testApiUrl = _service.apiUrl();
    }

    void init()
    {
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        // Runs before each data row as well, so the number of calls that versionCheck counts
        // belongs to its own row only.
        _service.log().clear();
    }

    void identity()
    {
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Quavero"));
        // The same version is written out elsewhere: newerVersion passes it as the own version,
        // the row "up to date" of versionCheck has the service report it, and the cases that start
        // the real program look for it in the output. A new version means changing them together.
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("3.4.8"));
        QCOMPARE(QCoreApplication::organizationDomain(), QStringLiteral("www.quavero.invalid"));
        QVERIFY(app()->useTestserver);
        QVERIFY(QCoreApplication::arguments().contains(QStringLiteral("--use-testserver")));
    }

    void compileTimeYear()
    {
        // The configure run's UTC year, or that of SOURCE_DATE_EPOCH.
        const QByteArray epoch = qgetenv("SOURCE_DATE_EPOCH");
        const int now = epoch.isEmpty() ? QDateTime::currentDateTimeUtc().date().year()
                                        : QDateTime::fromSecsSinceEpoch(epoch.toLongLong(), Qt::UTC).date().year();
        QVERIFY(QuaveroApp::compileTimeYear >= 2024);
        // The year before is accepted too, because a build configured in December can be tested in
        // January: with a build year of 2025 and a run on January 1, 2026, now is 2026 and now - 1
        // matches.
        QVERIFY2(QuaveroApp::compileTimeYear == now || QuaveroApp::compileTimeYear == now - 1,
                 qPrintable(QString::number(QuaveroApp::compileTimeYear)));
    }

    // Has to run before any case stores a user value. The two empty strings have a meaning of
    // their own: an empty last check counts as never checked, and an empty interface locale stands
    // for the default locale, as versionCheck and guiLocale show.
    void defaults()
    {
        QVERIFY(Settings::boolValue(QuaveroApp::firstStartSetting));
        QVERIFY(Settings::boolValue(QuaveroApp::internetAccessSetting));
        QVERIFY(Settings::boolValue(QuaveroApp::versionCheckSetting));
        QVERIFY(Settings::boolValue(QuaveroApp::showAutoTaggerHintSetting));
        QVERIFY(Settings::boolValue(QuaveroApp::showAddToLibraryHintSetting));
        QVERIFY(Settings::boolValue(QuaveroApp::trimSeparatorsSetting));
        QCOMPARE(Settings::stringValue(QuaveroApp::lastVersionCheckSetting), QString());
        QCOMPARE(Settings::stringValue(QuaveroApp::guiLocaleSetting), QString());
        QCOMPARE(Settings::stringValue(QuaveroApp::modifiedColorSetting), QStringLiteral("#c8ffc8"));
        QCOMPARE(Settings::stringValue(QuaveroApp::deletedColorSetting), QStringLiteral("#ffc8c8"));
        QCOMPARE(Settings::stringValue(QuaveroApp::searchResultColorSetting), QStringLiteral("#ffee80"));
        QCOMPARE(Settings::count(QuaveroApp::audioTaggingSetting), 1);
        QCOMPARE(QuaveroApp::relatedFileSuffixes(), (QStringList{"jpg", "jpeg", "png", "txt", "m3u"}));
    }

    void relatedFileSuffixesFromTheUser()
    {
        // The "[]" at the end of the key adds an entry with each call instead of overwriting one,
        // so three calls give three entries.
        Settings::setValue(QStringLiteral("relatedFiles/suffix[]"), QStringLiteral("PNG"));
        Settings::setValue(QStringLiteral("relatedFiles/suffix[]"), QStringLiteral("PNG"));
        Settings::setValue(QStringLiteral("relatedFiles/suffix[]"), QString());
        // The user's list takes the place of the five defaults and is handed on as it is: the
        // duplicate, the upper case and the empty entry all stay.
        QCOMPARE(QuaveroApp::relatedFileSuffixes(), (QStringList{"PNG", "PNG", ""}));
        // With the user's entries removed, the defaults show through again.
        Settings::remove(QuaveroApp::relatedFileSuffixesSetting);
        QCOMPARE(QuaveroApp::relatedFileSuffixes().size(), 5);
    }

    void lastBrowsingPath()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/music");
        QVERIFY(QDir().mkpath(folder));
        QuaveroApp::storeLastBrowsingPath(folder);
        QCOMPARE(QuaveroApp::lastBrowsingPath(), folder);
        // Storing the path also writes the settings file at once, which is why this case has to
        // delete the file at its end.
        QVERIFY(QFile::exists(QuaveroApp::configFile()));
        QVERIFY(QDir(folder).removeRecursively());
        // Gone: the music folder, while the stale value stays stored.
        QCOMPARE(QuaveroApp::lastBrowsingPath(), QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
        // Only the answer of lastBrowsingPath falls back. The stored path is kept, so it counts
        // again if the folder comes back, for example on a drive that is mounted later.
        QCOMPARE(Settings::stringValue(QuaveroApp::lastBrowsingPathSetting), folder);
        Settings::remove(QuaveroApp::lastBrowsingPathSetting);
        QFile::remove(QuaveroApp::configFile());
    }

    void guiLocale_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("name");
        // The expected name is taken from QLocale when the rows are made, so the row holds for
        // whatever default locale the test runs with.
        QTest::newRow("empty: the default locale") << "" << QLocale().name();
        // A language alone is completed by QLocale with its main country, so "de" reads back as
        // "de_DE".
        QTest::newRow("German") << "de" << "de_DE";
        QTest::newRow("unknown: C") << "xx_unknown" << "C";
    }

    void guiLocale()
    {
        QFETCH(QString, setting);
        QFETCH(QString, name);
        // The empty row really stores an empty string here, whereas preferredLocale removes the
        // setting for it; both have to lead to the default locale.
        Settings::setValue(QuaveroApp::guiLocaleSetting, setting);
        QCOMPARE(QuaveroApp::guiLocale().name(), name);
        Settings::remove(QuaveroApp::guiLocaleSetting);
    }

    void preferredLocale_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("name");
        QTest::newRow("empty: the default locale") << "" << QLocale().name();
        QTest::newRow("language and country") << "de_DE" << "de_DE";
        // QLocale reads the hyphen as well as the underscore, but its name() writes the
        // underscore, hence "fr-CA" in and "fr_CA" out.
        QTest::newRow("BCP 47 form") << "fr-CA" << "fr_CA";
        QTest::newRow("unknown: C") << "xx_unknown" << "C";
    }

    void preferredLocale()
    {
        QFETCH(QString, setting);
        QFETCH(QString, name);
        // An empty row means that the user has no value, so the setting is taken away instead of
        // being stored as an empty string.
        if (setting.isEmpty())
            Settings::remove(QuaveroApp::preferredLocaleSetting);
        else
            Settings::setValue(QuaveroApp::preferredLocaleSetting, setting);
        QCOMPARE(QuaveroApp::preferredLocale().name(), name);
        Settings::remove(QuaveroApp::preferredLocaleSetting);
    }

    void settingsFile_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<bool>("warned");
        QTest::addColumn<bool>("firstStart");
        QTest::newRow("no file: the defaults, no warning") << QByteArray() << false << true;
        QTest::newRow("the user's value") << QByteArray("<settings version=\"1\"><firstStart>false</firstStart></settings>")
                                          << false << false;
        // The text breaks off inside the closing tag, after a complete value "false". The expected
        // true shows that nothing read before the error is kept.
        QTest::newRow("not well-formed: one dialog, the defaults")
            << QByteArray("<settings><firstStart>false</first") << true << true;
    }

    void settingsFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, warned);
        QFETCH(bool, firstStart);
        // QFile creates no folders, and the case before may have removed this one, so it is made
        // anew for each row.
        QDir().mkpath(QFileInfo(QuaveroApp::configFile()).path());
        resetUserSettings();
        if (!content.isEmpty()) {
            // The file object ends with this block, which flushes and closes it; loadSettings_E
            // must find the whole content on disk.
            QFile file(QuaveroApp::configFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // Made before the load so that the load's own messages are collected.
        BufferedLogger logger;
        {
            TestSupport::ModalAnswerer answerer;
            // The warning is a modal dialog, which would wait for a click without end; the
            // answerer accepts it. In the rows without a warning nothing is announced to it, and
            // the count of events below shows that none was logged.
            if (warned)
                answerer.answerExec("LogMessageDialog", 0x20f41137_msg, QDialog::Accepted);
            QuaveroApp::loadSettings_E();
            QVERIFY(answerer.isDone());
        }
        QCOMPARE(eventsWithId(logger, 0x20f41137_msg), warned ? 1 : 0);
        if (warned) {
            QCOMPARE(eventWithId(logger, 0x20f41137_msg).arguments().value(0).toString(),
                     QDir::toNativeSeparators(QuaveroApp::configFile()));
        }
        QCOMPARE(Settings::boolValue(QuaveroApp::firstStartSetting), firstStart);
        // The default list of 14 columns must be there in all three rows: a user's document that
        // sets another key does not hide it, and a broken one does not lose it.
        QCOMPARE(Settings::count(AppMainWindowColumnsKey()), 14);
        // Back to the defaults alone.
        QDir(QFileInfo(QuaveroApp::configFile()).path()).removeRecursively();
        // The folder is gone by now, so this load brings back the plain defaults for the next row
        // and the next case.
        QuaveroApp::loadSettings_E();
    }

    // A damaged settings file met before the catalogue of the user's language is there: the box
    // says in English what is wrong with the file, and start-up goes on with the defaults. The
    // files too large to be settings are not parsed and are moved aside whole.
    void damagedSettingsFile_data()
    {
        // The file of a row is head, then repeated count times, then tail. A row can thus describe
        // 200 MB while holding about one in memory.
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("repeated"); // written count times after the head
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QString>("reason"); // a part of the text that says what is wrong
        QTest::addColumn<bool>("movedAside");
        // Ten characters in a, ten times a in b and ten times b in c make 1,000 characters for
        // each "&c;", and 1,000 of those would grow to a million from a file of a few kilobytes.
        // The declarations are refused as such, before any value is used, and the file stays where
        // it is.
        QTest::newRow("entity bomb")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE settings [<!ENTITY a \"aaaaaaaaaa\">"
                          "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
                          "<settings><firstStart>")
            << QByteArray("&c;") << 1000 << QByteArray("</firstStart></settings>")
            << "Entity declarations are not accepted" << false;
        // The elements are never closed, yet the reason is the depth: the limit of 512 is passed
        // long before the end of the text is reached. 2,000 elements are well within the 100,000
        // allowed, so the file is not moved aside.
        QTest::newRow("2,000 levels deep") << QByteArray("<settings>") << QByteArray("<a>") << 2000 << QByteArray()
                                           << "Elements are nested deeper than 512 levels" << false;
        // Both limits are broken here, the depth and the number of elements, and the number is the
        // one reported. At three bytes an element the file has only about 600 kB, so the size
        // limit plays no part.
        QTest::newRow("200,000 levels deep")
            << QByteArray("<settings>") << QByteArray("<a>") << 200000 << QByteArray()
            << "holds more than 100000 elements, more than a settings file can hold" << true;
        QByteArray noise(4096, 0);
        // A fixed start value makes the noise the same in every run, so a failure can be repeated.
        // It must not be 0, because shifts and exclusive-ors of 0 give 0 for ever.
        quint32 state = 2463534242u;
        for (char &c : noise) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // Keeps the lowest eight bits of the 32-bit state. The 4,096 bytes are then written 16
            // times, which makes a file of 65,536 bytes.
            c = char(state);
        }
        QTest::newRow("random bytes") << QByteArray() << noise << 16 << QByteArray() << "Failed to parse XML file. Line:"
                                      << false;
        // 200 pieces of 1,048,576 bytes are 209,715,200 bytes, far over the limit of 16,777,216,
        // although the document has just two elements.
        QTest::newRow("a value of 200 MB") << QByteArray("<settings><firstStart>") << QByteArray(1 << 20, 'x') << 200
                                           << QByteArray("</firstStart></settings>")
                                           << "bytes long, more than the 16777216 bytes a settings file can hold" << true;
        // Each entry has 18 bytes with its line break, so three million make 54,000,000 bytes. The
        // number of elements is over its limit as well, but the size is the reason expected.
        QTest::newRow("3 million elements") << QByteArray("<settings>") << QByteArray("<entry>12</entry>\n") << 3000000
                                            << QByteArray("</settings>")
                                            << "bytes long, more than the 16777216 bytes a settings file can hold" << true;
        // Just over the limit: 100,000 empty elements and the root make 100,001. At four bytes
        // each the file has about 400,000 bytes, so only the count can refuse it.
        QTest::newRow("more elements than settings hold, in 400 kB")
            << QByteArray("<settings>") << QByteArray("<e/>") << 100000 << QByteArray("</settings>")
            << "holds more than 100000 elements, more than a settings file can hold" << true;
    }

    void damagedSettingsFile()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, repeated);
        QFETCH(int, count);
        QFETCH(QByteArray, tail);
        QFETCH(QString, reason);
        QFETCH(bool, movedAside);
        QDir().mkpath(QFileInfo(QuaveroApp::configFile()).path());
        resetUserSettings();
        {
            // In pieces: the test itself stays small for the 200 MB file.
            QFile file(QuaveroApp::configFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray chunk;
            file.write(head);
            for (int i = 0; i < count; ++i) {
                chunk += repeated;
                // Gathers repetitions until there is a megabyte to write, and the second condition
                // writes the rest after the last one. Entries of 18 bytes go out in pieces of
                // 58,255, the first number that reaches 1,048,576 bytes; a repetition of a full
                // megabyte is written at once.
                if (chunk.size() >= (1 << 20) || i + 1 == count) {
                    QCOMPARE(file.write(chunk), qint64(chunk.size()));
                    chunk.clear();
                }
            }
            file.write(tail);
        }
        // Measured before the load, since the load may move the file; the size of the moved file
        // is compared with it below.
        const qint64 size = QFileInfo(QuaveroApp::configFile()).size();
        // The box and the log must therefore get their text without a loaded catalogue. The case
        // after this one, translations, builds the catalogue again through installTranslations_E.
        UiString::_translations.clear(); // as at start-up, before the user's language is known

        BufferedLogger logger;
        // A log file gets each line when it comes.
        auto *logLines = new QBuffer();
        QVERIFY(logLines->open(QIODevice::WriteOnly));
        StreamLogger lineLogger;
        lineLogger.setStream(logLines); // owns it
        lineLogger.setEnabled(true);
        QString boxText;
        {
            TestSupport::ModalAnswerer answerer;
            // The answer is a function here, because the text can only be read and the picture
            // only taken while the dialog is open. Its return value becomes the dialog's result.
            answerer.answerExec("LogMessageDialog", 0x20f41137_msg, [&](QDialog *dialog) {
                auto *box = qobject_cast<QMessageBox *>(dialog);
                boxText = box ? box->text() : QString();
                // The name of the row becomes a part of the picture's name, with each run of other
                // characters turned into one hyphen: "200,000 levels deep" gives
                // "200-000-levels-deep".
                TestSupport::saveScreenshot(dialog, QStringLiteral("damaged-settings-%1")
                                                        .arg(QString::fromLatin1(QTest::currentDataTag())
                                                                 .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")),
                                                                          QStringLiteral("-"))));
                return int(QDialog::Accepted);
            });
            QuaveroApp::loadSettings_E();
            QVERIFY(answerer.isDone());
        }
        QVERIFY2(boxText.contains(QLatin1String("Failed to load the settings file")), qPrintable(boxText));
        QVERIFY2(boxText.contains(reason), qPrintable(boxText));
        QCOMPARE(eventsWithId(logger, 0x20f41137_msg), 1);
        // The log has the texts too, not only the ids.
        lineLogger.setEnabled(false);
        // logLines belongs to lineLogger and can be read as long as that lives, which is until the
        // end of the case.
        const QString lines = QString::fromUtf8(logLines->data());
        QVERIFY2(lines.contains(QLatin1String("Failed to load the settings file")), qPrintable(lines));
        QVERIFY2(lines.contains(reason), qPrintable(lines));
        QCOMPARE(Settings::boolValue(QuaveroApp::firstStartSetting), true);
        // A file that is only malformed stays in place, where the user can still mend it; only the
        // rows over the size or element limit lose it from its path.
        QCOMPARE(QFileInfo::exists(QuaveroApp::configFile()), !movedAside);
        if (movedAside) {
            QVERIFY2(boxText.contains(QLatin1String("was moved to")), qPrintable(boxText));
            // The moved file keeps its full name with ".unreadable" added, and the equal size
            // shows that nothing was cut off.
            QCOMPARE(QFileInfo(QuaveroApp::configFile() + QStringLiteral(".unreadable")).size(), size);
        }
        // Takes the ".unreadable" file along with the folder, so the next row does not find the
        // one from this row.
        QDir(QFileInfo(QuaveroApp::configFile()).path()).removeRecursively();
        QuaveroApp::loadSettings_E();
    }

    void translations_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("qtTranslated");
        QTest::addColumn<QString>("missingName"); // the name logged when Qt has no file for it
        QTest::addColumn<QString>("defaultLocale"); // numbers, dates and sorting follow the language
        // English needs no translator, as Qt's own texts are English already, so neither a
        // translator nor a message about a missing file is expected.
        QTest::newRow("English: no Qt translator") << "en" << false << "" << "en_US";
        QTest::newRow("German: Qt's German texts") << "de" << true << "" << "de_DE";
        QTest::newRow("French in France: no Qt file") << "fr_FR" << false << "fr_FR" << "fr_FR";
    }

    void translations()
    {
        QFETCH(QString, locale);
        QFETCH(bool, qtTranslated);
        QFETCH(QString, missingName);
        QFETCH(QString, defaultLocale);
        Settings::setValue(QuaveroApp::guiLocaleSetting, locale);
        BufferedLogger logger;
        // Sets a default that none of the rows expects, so the next check can only pass if
        // installTranslations_E has set the locale itself.
        QLocale::setDefault(QLocale::c());
        app()->installTranslations_E();
        QCOMPARE(QLocale().name(), defaultLocale);
        // The translators are counted as children of the application object, so one left over from
        // the row before would be counted too; that is why each row ends with removeQtTranslators.
        QCOMPARE(app()->findChildren<QTranslator *>().size(), qtTranslated ? 1 : 0);
        // translate returns the source text when no translator knows it, so "Cancel" stands for no
        // Qt translation, in the French row as well.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                 qtTranslated ? QStringLiteral("Abbrechen") : QStringLiteral("Cancel"));
        QCOMPARE(eventsWithId(logger, 0xca3f1081_msg), missingName.isEmpty() ? 0 : 1);
        if (!missingName.isEmpty())
            QCOMPARE(eventWithId(logger, 0xca3f1081_msg).arguments().value(0).toString(), missingName);
        // The catalogue follows the locale, with English for what German lacks.
        QCOMPARE(UiString(0x088b6e2d_msg).toString(true),
                 locale == QLatin1String("de") ? QStringLiteral("Ordner hinzufügen") : QStringLiteral("Add folder"));
        removeQtTranslators();
        Settings::remove(QuaveroApp::guiLocaleSetting);
        // Dates of later cases are written in English again.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Qt Test finds this by its name and runs it last, wherever it stands in the class. It
    // restores the translators, the locale and the catalogue once more, because a failed check
    // leaves its case before the restoring lines at the end.
    void cleanupTestCase()
    {
        removeQtTranslators();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        UiString::createTranslations_E(QLocale(QLocale::English, QLocale::UnitedStates),
                                       QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void styleSheet()
    {
        QPalette palette;
        // Three different parts give "#123456" in the sheet, which would also show red, green or
        // blue being swapped, and is unlikely to come from anywhere but this palette.
        palette.setColor(QPalette::Base, QColor(0x12, 0x34, 0x56));
        const QString sheet = QuaveroApp::styleSheet(palette, app()->style());
        QVERIFY(!sheet.contains(QLatin1Char('$')));
        QVERIFY(sheet.startsWith(QLatin1String("QGroupBox {font-weight: bold;}")));
        QVERIFY(sheet.endsWith(QLatin1String("QRadioButton {padding: 4px;}")));
        QVERIFY(sheet.contains(QLatin1String("QHeaderView {background-color: #123456;}")));
        // Only the start of the gradient is compared. Its second colour is left open after the
        // "#", so the check does not depend on how that one is worked out.
        QVERIFY(sheet.contains(
            QLatin1String("border-bottom: 1px solid qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0, stop: 0 #123456, stop: 1 #")));
        QCOMPARE(sheet.count(QLatin1String("#d9ebf9")), 1);
    }

    void newerVersion_data()
    {
        QTest::addColumn<QVersionNumber>("latest");
        QTest::addColumn<bool>("newer");
        // The parts are compared as numbers: 10 is more than 8, while as text "3.4.10" would sort
        // before "3.4.8".
        QTest::newRow("3.4.10") << QVersionNumber(3, 4, 10) << true;
        QTest::newRow("3.5.0") << QVersionNumber(3, 5, 0) << true;
        QTest::newRow("4.0.0") << QVersionNumber(4, 0, 0) << true;
        QTest::newRow("3.4.8") << QVersionNumber(3, 4, 8) << false;
        QTest::newRow("3.4.7") << QVersionNumber(3, 4, 7) << false;
        // The first part that differs decides: 3 is less than 4 in the middle, so the 99 behind it
        // does not count.
        QTest::newRow("3.3.99") << QVersionNumber(3, 3, 99) << false;
    }

    void newerVersion()
    {
        QFETCH(QVersionNumber, latest);
        QFETCH(bool, newer);
        // The same version is not newer, so a user who is up to date gets no notice.
        QCOMPARE(QuaveroApp::isNewerVersion(latest, QStringLiteral("3.4.8")), newer);
        // Missing or malformed parts of the own version count as 0.
        QCOMPARE(QuaveroApp::isNewerVersion(QVersionNumber(3, 4, 1), QStringLiteral("3.4.x")), true);
        // The own version "3" has to be filled up to 3.0.0 first. QVersionNumber by itself ranks
        // 3.0.0 above a bare 3, and the notice would then offer the version already installed.
        QCOMPARE(QuaveroApp::isNewerVersion(QVersionNumber(3, 0, 0), QStringLiteral("3")), false);
    }

    void versionCheck_data()
    {
        QTest::addColumn<QString>("lastCheck");   // "absent" or a day relative to today
        QTest::addColumn<bool>("internetAccess");
        QTest::addColumn<bool>("versionCheck");
        QTest::addColumn<QVersionNumber>("latest");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("boxShown");
        const QVersionNumber newer(3, 4, 10);
        const QVersionNumber same(3, 4, 8);
        // A call goes out when both switches are on and the last check is absent or at least seven
        // days old; a box comes only if the answer is also newer than 3.4.8. The rows for six and
        // seven days sit on either side of that limit, and a day in the future counts as checked
        // recently.
        QTest::newRow("never checked") << "absent" << true << true << newer << true << true;
        QTest::newRow("six days ago") << "-6" << true << true << newer << false << false;
        QTest::newRow("seven days ago") << "-7" << true << true << newer << true << true;
        QTest::newRow("in the future") << "+3" << true << true << newer << false << false;
        QTest::newRow("up to date") << "absent" << true << true << same << true << false;
        QTest::newRow("older") << "-30" << true << true << QVersionNumber(3, 3, 99) << true << false;
        QTest::newRow("no internet access") << "absent" << false << true << newer << false << false;
        QTest::newRow("no version check") << "absent" << true << false << newer << false << false;
    }

    void versionCheck()
    {
        QFETCH(QString, lastCheck);
        QFETCH(bool, internetAccess);
        QFETCH(bool, versionCheck);
        QFETCH(QVersionNumber, latest);
        QFETCH(bool, asked);
        QFETCH(bool, boxShown);
        _serviceVersion = latest;
        const int today = QuaveroApp::today();
        // today is a plain day number, so the offset can be added to it: with 20500 as today, "-6"
        // stores "20494" and "+3" stores "20503". For "absent" the text stays empty, and the
        // setting is removed below.
        const QString stored = lastCheck == QLatin1String("absent") ? QString() : QString::number(today + lastCheck.toInt());
        if (stored.isEmpty())
            Settings::remove(QuaveroApp::lastVersionCheckSetting);
        else
            Settings::setValue(QuaveroApp::lastVersionCheckSetting, stored);
        Settings::setBoolValue(QuaveroApp::internetAccessSetting, internetAccess);
        Settings::setBoolValue(QuaveroApp::versionCheckSetting, versionCheck);
        QWidget window;
        window.setWindowTitle(QStringLiteral("Quavero"));
        BufferedLogger logger;
        QString shown;
        {
            TestSupport::ModalAnswerer answerer;
            if (boxShown) {
                // Announced only in rows that expect the box. The function keeps title and text in
                // one string, parted by a bar, since the dialog is gone by the time they are
                // checked.
                answerer.answerExec("QMessageBox", 0xc31ce124_msg, [&shown](QDialog *dialog) {
                    auto *box = qobject_cast<QMessageBox *>(dialog);
                    if (box)
                        shown = box->windowTitle() + QLatin1Char('|') + box->text();
                    return int(QDialog::Accepted);
                });
            }
            QuaveroApp::checkForNewVersion(&window);
            // Fails if the announced box never came, which the text checks alone would report as
            // an empty string.
            QVERIFY(answerer.isDone());
            if (boxShown) {
                QCOMPARE(answerer.calls().value(0).className, QStringLiteral("QMessageBox"));
                // The web site as it is written, not with a capital first letter.
                QVERIFY2(shown.startsWith(QLatin1String("Quavero|"))
                             && shown.contains(QLatin1String("version 3.4.10 from March 9, 2026)"))
                             && shown.endsWith(QLatin1String("<b>www.quavero.invalid</b>.")),
                         qPrintable(shown));
            }
        }
        // Counted on the service's side, so a call that was only logged by the application but
        // never sent would be noticed. The checks after it look at the application's own messages.
        QCOMPARE(TestSupport::settledLog(_service).entriesOf(MetadataService::appVersionApiId()).size(), asked ? 1 : 0);
        QCOMPARE(eventsWithId(logger, 0xb97cd368_msg), asked ? 1 : 0);
        // A check that was made ends in just one of two messages, this one for a newer version or
        // the next one for none; without a check neither may come.
        QCOMPARE(eventsWithId(logger, 0x73a30086_msg), boxShown ? 1 : 0);
        QCOMPARE(eventsWithId(logger, 0x2e70a30a_msg), asked && !boxShown ? 1 : 0);
        // The day is stored after each check that was made, also when nothing newer was found, so
        // the next one waits its week. If none was made, the old value stays untouched, even the
        // one in the future.
        QCOMPARE(Settings::stringValue(QuaveroApp::lastVersionCheckSetting), asked ? QString::number(today) : stored);
        Settings::remove(QuaveroApp::lastVersionCheckSetting);
        Settings::remove(QuaveroApp::internetAccessSetting);
        Settings::remove(QuaveroApp::versionCheckSetting);
        QFile::remove(QuaveroApp::configFile());
    }

    // The update notice names the release date as the interface language writes it, and ends with
    // a full stop, in English and in German.
    void updateNotice_data()
    {
        QTest::addColumn<QLocale>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                                 << "A new Quavero update is available (version 3.4.10 from March 9, 2026).<br/><br/>You "
                                    "can download the latest version from <b>www.quavero.invalid</b>.";
        // Language and date format have to change together: the German text takes "9. März 2026",
        // the English one "March 9, 2026".
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                                << "Ein neues Update für Quavero ist verfügbar (Version 3.4.10 vom 9. März 2026).<br/><br/>"
                                   "Sie können die neueste Version von <b>www.quavero.invalid</b> herunterladen.";
    }

    void updateNotice()
    {
        QFETCH(QLocale, language);
        QFETCH(QString, expected);
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        // releaseDateText gets no locale from its caller, so the default one is set as well as the
        // catalogue; with the catalogue alone the sentence and its date could be in different
        // languages.
        QLocale::setDefault(language);
        UiString::createTranslations_E(language, english);
        const QString text = UiString(0xc31ce124_msg)
                                 .arg(QStringLiteral("Quavero"))
                                 .arg(QStringLiteral("3.4.10"))
                                 .arg(QuaveroApp::releaseDateText(QDate(2026, 3, 9)))
                                 .arg(QStringLiteral("www.quavero.invalid"))
                                 .toString(true);
        // English is restored before the comparison, because a QCOMPARE that fails leaves the case
        // at once and the later cases would run in German.
        QLocale::setDefault(english);
        UiString::createTranslations_E(english, english);
        QCOMPARE(text, expected);
    }

    void versionCheckFails()
    {
        // Nothing listens there: the failure is logged and the day stored all the same.
        const QString url = ServerApiCall::testApiUrl;
        {
            // A service is started only to get a valid address, and its end at the close of the
            // block frees the port again. The call that follows then finds a well-formed address
            // with nobody behind it.
            MetadataService closed;
            QString error;
            QVERIFY2(closed.start(0, true, &error), qPrintable(error));
            ServerApiCall::testApiUrl = closed.apiUrl();
        }
        Settings::remove(QuaveroApp::lastVersionCheckSetting);
        BufferedLogger logger;
        // No answerer is set up here, as a failed check should show no box; it is only logged.
        QuaveroApp::checkForNewVersion(nullptr);
        // Put back before the first check, since a failure there would otherwise leave the later
        // cases with the dead address.
        ServerApiCall::testApiUrl = url;
        QCOMPARE(eventsWithId(logger, 0x2ea1bf92_msg), 1);
        QCOMPARE(eventWithId(logger, 0x2ea1bf92_msg).arguments().value(0).toString(),
                 QStringLiteral("www.quavero.invalid"));
        // With the day stored, a machine without a connection does not try again at each start but
        // only after the usual seven days.
        QCOMPARE(Settings::stringValue(QuaveroApp::lastVersionCheckSetting), QString::number(QuaveroApp::today()));
        QVERIFY(QFile::exists(QuaveroApp::configFile()));
        Settings::remove(QuaveroApp::lastVersionCheckSetting);
        QFile::remove(QuaveroApp::configFile());
    }

    void versionSwitch_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("alone") << QStringList{"--version"};
        QTest::newRow("after other switches") << QStringList{"--stdout-logging", "--use-testserver", "--version"};
        QTest::newRow("before a file name") << QStringList{"--version", "song.mp3"};
    }

    void versionSwitch()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        // Made beforehand, since programEnvironment only names the runtime folder. It is also the
        // one entry allowed to be there at the end.
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/run")));
        QProcess process;
        process.setProcessEnvironment(programEnvironment(dir.path()));
        process.start(programPath(), arguments);
        QVERIFY2(process.waitForFinished(60000), qPrintable(process.errorString()));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        // Compared as a whole, so the switch has to work before any logging starts: even with
        // "--stdout-logging" in front of it, no log line may appear.
        QCOMPARE(process.readAllStandardOutput(), QByteArray("Quavero 3.4.8\n"));
        // No log file, no folder, no settings file.
        QCOMPARE(filesBelow(dir.path()), QStringList());
        // filesBelow lists files only, so an empty data or config folder made by the program would
        // slip through; this listing includes folders.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("run")});
    }

    void versionSwitchInOtherCase()
    {
        // "--VERSION" is no switch: the program starts and is ended here once it has logged its
        // start. On a first start the start-up wizard waits over the window, and no version check
        // is made.
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/run")));
        bool running = false;
        const QByteArray output = outputUntilStarted(
            programEnvironment(dir.path()), {QStringLiteral("--VERSION"), QStringLiteral("--stdout-logging")}, &running);
        // The program must still be up when its start is logged. If it had taken the argument for
        // the version switch, it would have ended by itself.
        QVERIFY2(running, output.constData());
        QVERIFY2(output.contains("[a2e82d24] [INFO] Successfully started Quavero version 3.4.8."), output.constData());
        QVERIFY(!output.startsWith("Quavero 3.4.8"));
        QVERIFY(!output.contains("[WARNING]"));
        QVERIFY(!output.contains("b97cd368")); // no version check on a first start
        const QStringList logs = QDir(dir.path() + QStringLiteral("/data/Quavero/log")).entryList(QDir::Files);
        QCOMPARE(logs.size(), 1);
        // The name is a date and a time joined by hyphens, such as 2026-03-09-14-05-30.txt.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d\\.txt$")).match(logs.first()).hasMatch());
        // The wizard has not been answered: the first start is not over.
        QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/data/Quavero/config/settings.xml")));
    }

    // The real program started on a German system with a settings file whose interface language
    // is none it offers: the language goes back to its default, the system's, and the warning
    // names its page, label and default in German, as the warning of another value does; it is
    // the log's first line.
    void badLanguageToldInTheLanguageThatStays()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/run")));
        const QString config = dir.path() + QStringLiteral("/data/Quavero/config");
        QVERIFY(QDir().mkpath(config));
        {
            QFile file(config + QStringLiteral("/settings.xml"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Two values that cannot be used: a language the program does not offer, and a word
            // where true or false belongs. The second gives the ordinary warning whose language
            // the first one is compared with.
            file.write("<settings version=\"1\"><locale>tlh</locale><internetAccess>vielleicht</internetAccess></settings>");
        }
        QProcessEnvironment environment = programEnvironment(dir.path());
        // All three are set because LC_ALL overrides the other two, and programEnvironment passes
        // on whatever the test's own session has in them.
        for (const QString &name : {QStringLiteral("LANG"), QStringLiteral("LC_ALL"), QStringLiteral("LC_MESSAGES")})
            environment.insert(name, QStringLiteral("de_DE.UTF-8"));
        const QByteArray output = outputUntilStarted(environment, {QStringLiteral("--stdout-logging")});
        QVERIFY2(output.contains("a2e82d24"), output.constData());

        const QLocale english(QLocale::English, QLocale::UnitedStates);
        // The expected words come from the test's own German catalogue and are not written out
        // here, so a reworded translation does not break the case. English is restored as soon as
        // they are read.
        UiString::createTranslations_E(QLocale(QLocale::German, QLocale::Germany), english);
        const QString label = UiString(0xb8e7c137_msg).toString(true);
        const QString page = UiString(0xea109f2f_msg).toString(true);
        const QString shownDefault = UiString(0x5002fadb_msg).toString(true);
        const QString internetLabel = UiString(0x40bb089e_msg).toString(true);
        UiString::createTranslations_E(english, english);
        // Makes sure that the German label differs from the English one; if they were the same,
        // the checks below could not tell which language the warning is in.
        QVERIFY(label != UiString(0xb8e7c137_msg).toString(true));
        QString languageLine;
        QString internetLine;
        for (const QString &line : QString::fromUtf8(output).split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1String("[bf640632]")))
                languageLine = line;
            if (line.contains(QLatin1String("[3dae30d0]")))
                internetLine = line;
        }
        // Each part is looked for by itself, so the sentence around them may change. The message
        // has to name the page, the label, the default that is used instead and the refused value.
        for (const QString &part : {label, QStringLiteral(" > ") + page, shownDefault, QStringLiteral("tlh")})
            QVERIFY2(languageLine.contains(part), qPrintable(languageLine + QStringLiteral(" / ") + part));
        QVERIFY2(internetLine.contains(internetLabel), qPrintable(internetLine));
        // Nothing is said in the language set aside: the log begins with its warning, in German,
        // and no line is about the translations of the locale that "tlh" gave.
        const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // languageLine stays empty if its id was not found, but empty lines are skipped in the
        // split, so the comparison cannot pass by two empty strings being equal.
        QVERIFY2(!lines.isEmpty() && lines.first() == languageLine, output.constData());
        // This is the id that translations expects when Qt has no file for a locale; here it would
        // mean that the program had tried to load texts for "tlh".
        QVERIFY2(!output.contains("ca3f1081"), output.constData());
    }

    // A save in place that an earlier run left with a whole journal in the state folder is
    // finished by the start of the real program, before it has looked at any folder of files.
    void stateFolderJournalFinishedAtStart()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/run")));
        const QString state = dir.path() + QStringLiteral("/data/Quavero/journals");
        QVERIFY(QDir().mkpath(state));
        QVERIFY(QFile::setPermissions(state, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QString music = dir.path() + QStringLiteral("/music");
        QVERIFY(QDir().mkpath(music));
        const QString path = music + QStringLiteral("/song.bin");
        // The two changed bytes lie near the start and near the end of the 9,000, so a save that
        // was finished only in part would show. Each edit puts one byte in place of one, and the
        // length stays the same.
        const QByteArray original(9000, 'o');
        QByteArray expected = original;
        expected[10] = 'N';
        expected[8990] = 'N';
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(original), qint64(original.size()));
        }
        QString journalPath;
        {
            // The journal of a save of two bytes that stopped before its first write: the journal
            // object goes as a killed program leaves its file, closed and not removed.
            FileStream stream(path);
            stream.open_E(QIODevice::ReadWrite);
            // The edits are only collected here and never written to the file by this block, so
            // song.bin still has its old content when the program starts.
            EditStream edits(&stream);
            for (const int at : {10, 8990}) {
                edits.seek_E(at);
                edits.replace_E(1, "N");
            }
            SaveJournal journal;
            // The journal is given the handle of the opened file, so the stream has to be open and
            // alive at this point. The cast gets at the QFile, as handle() is not part of
            // QIODevice.
            QCOMPARE(journal.create_E(state, path, edits, static_cast<QFile *>(stream.device())->handle(), false), 0);
            // Copied out because the journal object ends with this block, while its file is needed
            // below.
            journalPath = journal.path();
        }
        QVERIFY(journalPath.startsWith(state));
        // The journal has to outlive its object. Without this check a journal that was removed
        // early would only show later, as a program that does nothing.
        QVERIFY(QFile::exists(journalPath));

        const QByteArray output = outputUntilStarted(programEnvironment(dir.path()), {QStringLiteral("--stdout-logging")});
        QVERIFY2(output.contains("a2e82d24"), output.constData());
        // Finished and told before the start is logged.
        const int finished = output.indexOf("[713806c7]");
        // indexOf gives -1 for a message that is not there, and -1 is less than any position, so
        // the first condition is needed to keep a missing message from passing as an early one.
        QVERIFY2(finished >= 0 && finished < output.indexOf("[a2e82d24]"), output.constData());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The program has been ended by now, so the bytes read here are what it had written by the
        // time its start was logged.
        QVERIFY(file.readAll() == expected);
        // The journal must go once the save is finished, or the next start would find it and take
        // the save up again.
        QVERIFY(!QFile::exists(journalPath));
    }

private:
    // Qt Test runs slots only, so this plain private function is not taken for a case.
    static QString AppMainWindowColumnsKey() { return QStringLiteral("appMainWindow/columns/column"); }
};

} // namespace QuaveroAppTests

// The moc file is included after this because the class with Q_OBJECT is defined in a source file
// and not in a header; its generated code needs the full definition above it.
QUAVERO_TEST_APP_MAIN(QuaveroAppTests::TestQuaveroApp)
#include "tst_quaveroapp.moc"
