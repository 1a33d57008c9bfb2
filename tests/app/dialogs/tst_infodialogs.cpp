// The legal information and about dialogs: the agreement's section about third-party websites cut
// out of its text, the texts per user interface language, the licence texts the credits link to,
// and the links that open these dialogs.
#include "support/AppTestMain.h"
#include "support/Screenshot.h"

#include "app/dialogs/LegalInfoDialog.h"
#include "coreutil/FileSystem.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/TextCodec.h"
#include "coreutil/UiString.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Sets the user interface language for the dialogs made while it lives.
class GuiLanguage
{
public:
    explicit GuiLanguage(const QString &name) { Settings::setValue(QuaveroApp::guiLocaleSetting, name); }
    ~GuiLanguage() { Settings::remove(QuaveroApp::guiLocaleSetting); }
    GuiLanguage(const GuiLanguage &) = delete;
    GuiLanguage &operator=(const GuiLanguage &) = delete;
};

QString resourceText(const QString &path)
{
    return FileSystem::readTextFile_E(path, TextCodec::utf8);
}

// The relative links of a credits text: the licence texts it names.
QStringList licenceLinks(const QString &credits)
{
    QStringList links;
    const QRegularExpression href(QStringLiteral("href='([^']*)'"));
    for (auto it = href.globalMatch(credits); it.hasNext();) {
        const QString link = it.next().captured(1);
        if (!link.contains(QLatin1String("://")))
            links.append(link);
    }
    return links;
}

} // namespace

class TestInfoDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Settings::loadDefaults_E(QStringLiteral(":/settings/defaults.xml"));
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        UiString::createTranslations_E(english, english);
    }

    // Agreement lines -> the HTML of section 6.
    void legalSection_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("html");
        QTest::newRow("sections 5 to 7")
            << QStringList{"  5. Updates", "Five.", "  6. Third-party websites", "", "First.", "",
                           "* one", "", "Last.", "  7. No warranty", "Seven.", "* seven"}
            << "<p>First.</p><ul><li>one</li></ul><p>Last.</p>";
        QTest::newRow("list across empty lines")
            << QStringList{"6. Sites", "*a", "", "  *  b  ", "", "\t* c"}
            << "<ul><li>a</li><li>b</li><li>c</li></ul>";
        QTest::newRow("list ending at a number")
            << QStringList{"6. Sites", "Intro.", "* a", "* b", "7. Next", "Not shown.", "* not shown"}
            << "<p>Intro.</p><ul><li>a</li><li>b</li></ul>";
        QTest::newRow("markup characters")
            << QStringList{"6. Sites", "Use <b> & \"quotes\".", "* a < b & c"}
            << "<p>Use &lt;b&gt; &amp; &quot;quotes&quot;.</p><ul><li>a &lt; b &amp; c</li></ul>";
        QTest::newRow("section 6 again after another")
            << QStringList{"6. Sites", "First.", "8. Other", "Other.", "6. Sites again", "Again."}
            << "<p>First.</p><p>Again.</p>";
        QTest::newRow("no section 6") << QStringList{"1. One", "Text.", "16. Sixteen", "* item"} << QString();
        QTest::newRow("text before any section") << QStringList{"Title", "* item", "6. Sites", "Shown."}
                                                 << "<p>Shown.</p>";
        QTest::newRow("carriage returns") << QStringList{"6. Sites\r", "Line.\r", "\r", "* item\r"}
                                          << "<p>Line.</p><ul><li>item</li></ul>";
    }

    void legalSection()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, html);
        QCOMPARE(LegalInfoDialog::sectionHtml(lines), html);
    }

    // Language -> words of its section 6 that the dialog shows.
    void legalDialogLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("eula");
        QTest::newRow("English") << "en_US" << ":/licenses/eula/eula-en.txt";
        QTest::newRow("German") << "de_DE" << ":/licenses/eula/eula-de.txt";
        QTest::newRow("no agreement in French") << "fr_FR" << QString();
    }

    void legalDialogLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, eula);
        GuiLanguage language(locale);
        LegalInfoDialog dialog;
        const QString expected = eula.isEmpty()
                                     ? QString()
                                     : LegalInfoDialog::sectionHtml(resourceText(eula).split(QLatin1Char('\n')));
        QCOMPARE(dialog.label()->text(), expected);
        if (!eula.isEmpty()) {
            // The shipped agreement has paragraphs and a list in its section 6, and nothing of
            // the sections around it.
            QVERIFY(expected.contains(QLatin1String("<ul><li>")));
            QVERIFY(expected.contains(QLatin1String("&amp;")));
            QVERIFY(!expected.contains(QLatin1String("6.")));
            const QStringList lines = resourceText(eula).split(QLatin1Char('\n'));
            const int fifth = lines.indexOf(QRegularExpression(QStringLiteral("\\s*5\\..*")));
            const int seventh = lines.indexOf(QRegularExpression(QStringLiteral("\\s*7\\..*")));
            QVERIFY(fifth >= 0 && seventh > fifth);
            QVERIFY(!expected.contains(lines.at(fifth + 2).toHtmlEscaped()));
            QVERIFY(!expected.contains(lines.at(seventh + 2).toHtmlEscaped()));
        }
        QCOMPARE(dialog.windowTitle(), UiString(0xd43d8a58_msg).toString(true));
        QVERIFY(dialog.okButton()->isVisibleTo(&dialog));
        QCOMPARE(dialog.okButton()->text(), UiString(0x615f01ff_msg).toString(true));
        QVERIFY(!dialog.cancelButton()->isVisibleTo(&dialog));
        QCOMPARE(dialog.label()->width(), 900);
        QVERIFY(dialog.label()->wordWrap());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        TestSupport::saveScreenshot(&dialog, QStringLiteral("legalinfo-") + locale);
        dialog.okButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
    }

    // Every licence text the credits link to is there, and the copied ones are the licences named.
    void licenceTexts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("GPL 3") << "gpl/gpl-3.0.txt" << QStringList{"GNU GENERAL PUBLIC LICENSE", "Version 3"};
        QTest::newRow("LGPL 2.1") << "lgpl/lgpl-2.1.txt" << QStringList{"GNU LESSER GENERAL PUBLIC LICENSE", "Version 2.1"};
        QTest::newRow("LGPL 3") << "lgpl/lgpl-3.0.txt" << QStringList{"GNU LESSER GENERAL PUBLIC LICENSE", "Version 3"};
        QTest::newRow("Apache 2.0") << "apache/apache-2.0.txt" << QStringList{"Apache License", "Version 2.0"};
        QTest::newRow("CC0") << "cc/cc0-1.0.txt" << QStringList{"CC0 1.0 Universal"};
        QTest::newRow("icons") << "adwaita/adwaita-icon-theme.txt" << QStringList{"adwaita-icon-theme", "LGPL-3"};
        QTest::newRow("fingerprints") << "chromaprint/chromaprint.txt" << QStringList{"chromaprint", "Permission is hereby granted"};
    }

    void licenceTexts()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, words);
        const QString text = resourceText(QStringLiteral(":/licenses/") + path);
        for (const QString &word : words)
            QVERIFY2(text.contains(word), qPrintable(word));
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("de")}) {
            const QStringList links = licenceLinks(resourceText(QStringLiteral(":/translations/credits-%1.txt").arg(language)));
            QVERIFY(links.size() >= 5);
            for (const QString &link : links)
                QVERIFY2(FileSystem::exists(QStringLiteral(":/licenses/") + link), qPrintable(link));
        }
    }
};

QUAVERO_TEST_APP_MAIN(TestInfoDialogs)
#include "tst_infodialogs.moc"
