// The texts of the system's errors in the interface's language: each error a user meets named by
// the catalogue in English and German, the system's own text (as Qt passes it on, alone or behind
// Qt's words) taken back to its error, and a file that cannot be opened for writing told so in
// German where the system says it in English.
#include "support/PermissionsObeyed.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"
#include "support/ThrownException.h"

#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/SystemErrorText.h"
#include "coreutil/UiString.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <cerrno>
#include <optional>

namespace SystemErrorTextTests {

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);

} // namespace

class TestSystemErrorText : public QObject
{
    Q_OBJECT

    QTemporaryDir _catalogue;

    // The catalogue of this module in the language, English where a text lacks it.
    void useLanguage(const QLocale &locale)
    {
        UiString::createTranslations_E(locale, english, _catalogue.path());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_catalogue.isValid());
        QVERIFY(QFile::copy(QStringLiteral(":/translations/coreutil.xml"), _catalogue.filePath(QStringLiteral("coreutil.xml"))));
    }

    void cleanupTestCase() { useLanguage(english); }

    void namedErrors_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("englishText");
        QTest::addColumn<QString>("germanText");
        QTest::newRow("EACCES") << EACCES << "Permission denied" << "Zugriff verweigert";
        QTest::newRow("EROFS") << EROFS << "Read-only file system" << "Das Dateisystem ist schreibgeschützt";
        QTest::newRow("ENOSPC") << ENOSPC << "No space left on the device"
                                << "Kein freier Speicherplatz mehr auf dem Datenträger";
        QTest::newRow("EIO") << EIO << "Input/output error (the device could not be read or written)"
                             << "Ein-/Ausgabefehler (der Datenträger konnte nicht gelesen oder beschrieben werden)";
        QTest::newRow("ENOENT") << ENOENT << "No such file or folder" << "Die Datei oder der Ordner existiert nicht";
        QTest::newRow("EISDIR") << EISDIR << "Is a folder" << "Es handelt sich um einen Ordner";
        QTest::newRow("ELOOP") << ELOOP << "Too many levels of symbolic links"
                               << "Zu viele Ebenen symbolischer Verknüpfungen";
        QTest::newRow("EXDEV") << EXDEV << "Not possible across file systems"
                               << "Über Dateisystemgrenzen hinweg nicht möglich";
        QTest::newRow("ENOEXEC") << ENOEXEC << "Not a program that runs on this system"
                                 << "Kein Programm, das auf diesem System ausgeführt werden kann";
    }

    // Each error in both languages, directly and from the system's text; every error of the table
    // has a text of its own in both.
    void namedErrors()
    {
        QFETCH(int, error);
        QFETCH(QString, englishText);
        QFETCH(QString, germanText);
        QVERIFY(SystemErrorText::namedErrors().contains(error));
        useLanguage(english);
        QCOMPARE(SystemErrorText::of(error), englishText);
        QCOMPARE(SystemErrorText::fromText(qt_error_string(error)), englishText);
        useLanguage(german);
        QCOMPARE(SystemErrorText::of(error), germanText);
        QCOMPARE(SystemErrorText::fromText(qt_error_string(error)), germanText);
        for (int named : SystemErrorText::namedErrors()) {
            QVERIFY2(!SystemErrorText::of(named).contains(QLatin1String("Systemfehler")), qPrintable(qt_error_string(named)));
            QVERIFY2(SystemErrorText::of(named) != qt_error_string(named), qPrintable(qt_error_string(named)));
        }
    }

    void otherTexts_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("germanText");
        QTest::newRow("behind Qt's words") << QStringLiteral("Process failed to start: ") + qt_error_string(ENOENT)
                                           << "Process failed to start: Die Datei oder der Ordner existiert nicht";
        QTest::newRow("Qt's own text") << "Destination file exists" << "Destination file exists";
        QTest::newRow("empty") << "" << "";
    }

    // The system's text is taken back to its error where it stands alone or behind Qt's words; any
    // other text stays as it is.
    void otherTexts()
    {
        QFETCH(QString, given);
        QFETCH(QString, germanText);
        useLanguage(german);
        QCOMPARE(SystemErrorText::fromText(given), germanText);
    }

    // An error the catalogue does not name keeps the system's text, with its number.
    void unnamedError()
    {
        QVERIFY(!SystemErrorText::namedErrors().contains(EDOM));
        useLanguage(german);
        QCOMPARE(SystemErrorText::of(EDOM), QStringLiteral("%1 (Systemfehler %2)").arg(qt_error_string(EDOM)).arg(EDOM));
    }

    // A read-only file opened for writing: the failure names the system's reason in German.
    void readOnlyFileOpened()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("read-only.mp3"));
        TestSupport::writeFile(path, "ID3");
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        useLanguage(german);
        std::optional<Exception> thrown;
        {
            TestSupport::PermissionsObeyed obeyed;
            if (!obeyed.isBound())
                QSKIP("the file permissions cannot be made to bind this test");
            FileStream stream(path);
            thrown = TestSupport::thrownBy([&] { stream.open_E(QIODevice::ReadWrite); });
        }
        QVERIFY(thrown);
        QCOMPARE(thrown->id(), 0xe4551ae1_msg);
        const QString told = thrown->message();
        QVERIFY2(told.endsWith(QStringLiteral("Details: Zugriff verweigert")), qPrintable(told));
    }
};

} // namespace SystemErrorTextTests

QUAVERO_TEST_GUILESS_MAIN(SystemErrorTextTests::TestSystemErrorText)
#include "tst_systemerrortext.moc"
