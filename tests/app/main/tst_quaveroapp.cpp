// The application object's start-up values that the engine reads: the test-server switch, the
// year of the build and the preferred locale of metadata.
#include "support/AppTestMain.h"

#include "coreutil/Settings.h"

#include <QDate>
#include <QLocale>

class TestQuaveroApp : public QObject
{
    Q_OBJECT

private slots:
    void testServerSwitch()
    {
        // The test main adds the switch for the application object only.
        const auto *app = qobject_cast<QuaveroApp *>(QCoreApplication::instance());
        QVERIFY(app);
        QVERIFY(app->useTestserver);
        QVERIFY(QCoreApplication::arguments().contains(QStringLiteral("--use-testserver")));
        QCOMPARE(QuaveroApp::useTestserverArg, QStringLiteral("--use-testserver"));
    }

    void compileTimeYear()
    {
        const int built = QString::fromLatin1(__DATE__).right(4).toInt();
        QCOMPARE(QuaveroApp::compileTimeYear, built);
        QVERIFY(QuaveroApp::compileTimeYear >= 2024);
        QVERIFY(QuaveroApp::compileTimeYear <= QDate::currentDate().year() + 1);
    }

    void preferredLocale_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("name");
        QTest::newRow("empty: the default locale") << "" << QLocale().name();
        QTest::newRow("language and country") << "de_DE" << "de_DE";
        QTest::newRow("BCP 47 form") << "fr-CA" << "fr_CA";
        QTest::newRow("language only") << "it" << "it_IT";
        QTest::newRow("unknown: C") << "xx_unknown" << "C";
    }

    void preferredLocale()
    {
        QFETCH(QString, setting);
        QFETCH(QString, name);
        QCOMPARE(QuaveroApp::preferredLocaleSetting, QStringLiteral("preferredLocale"));
        if (setting.isEmpty())
            Settings::remove(QuaveroApp::preferredLocaleSetting);
        else
            Settings::setValue(QuaveroApp::preferredLocaleSetting, setting);
        QCOMPARE(QuaveroApp::preferredLocale().name(), name);
        Settings::remove(QuaveroApp::preferredLocaleSetting);
    }
};

QUAVERO_TEST_APP_MAIN(TestQuaveroApp)
#include "tst_quaveroapp.moc"
