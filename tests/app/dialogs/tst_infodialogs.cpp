// The legal information and about dialogs: the agreement's section about third-party websites cut
// out of its text, the texts per user interface language, the licence texts the credits link to,
// and the links that open these dialogs.
#include "support/AppTestMain.h"
#include "support/ModalAnswerer.h"
#include "support/Screenshot.h"

#include "app/dialogs/AboutDialog.h"
#include "app/dialogs/LegalInfoDialog.h"
#include "app/settings/ArtworkDownloadSettingsPage.h"
#include "app/settings/SettingsDialog.h"
#include "coreutil/FileSystem.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/TextCodec.h"
#include "coreutil/UiString.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

namespace InfoDialogsTests {

namespace {

// Sets the user interface language for the dialogs made while it lives.
class GuiLanguage
{
public:
    // The constructor stores the name and the destructor removes the setting instead of putting an
    // earlier value back, so two of these objects must not overlap. Declare one before the dialog
    // it is meant for, so that the dialog is built after the change and destroyed before the
    // removal.
    explicit GuiLanguage(const QString &name) { Settings::setValue(QuaveroApp::guiLocaleSetting, name); }
    ~GuiLanguage() { Settings::remove(QuaveroApp::guiLocaleSetting); }
    // A copy would remove the setting in its own destructor while the first object still lives.
    GuiLanguage(const GuiLanguage &) = delete;
    GuiLanguage &operator=(const GuiLanguage &) = delete;
};

QString resourceText(const QString &path)
{
    return FileSystem::readTextFile_E(path, TextCodec::utf8);
}

// The link targets of a document, in order.
QStringList anchors(const QTextDocument *document)
{
    // A link whose text changes format is split into several fragments with the same target, so a
    // target equal to the last one found is skipped. Fragments with the targets a, a, b, a give a,
    // b, a: a target that returns after another one is kept.
    QStringList hrefs;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString href = it.fragment().charFormat().anchorHref();
            if (!href.isEmpty() && (hrefs.isEmpty() || hrefs.last() != href))
                hrefs.append(href);
        }
    }
    return hrefs;
}

// The relative links of a credits text: the licence texts it names.
QStringList licenceLinks(const QString &credits)
{
    QStringList links;
    // Matches single-quoted attributes alone, which is how the credits texts have to write their
    // links for this to find them. The captured group stops at the closing quote.
    const QRegularExpression href(QStringLiteral("href='([^']*)'"));
    for (auto it = href.globalMatch(credits); it.hasNext();) {
        const QString link = it.next().captured(1);
        if (!link.contains(QLatin1String("://")))
            links.append(link);
    }
    return links;
}

} // namespace

// Takes the web links that would go to the system browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Filled in the order the links are opened; an empty list proves that no web link was
    // followed.
    QList<QUrl> urls;

public slots:
    // QDesktopServices calls this by its name, given as a string in aboutLinks(), so it has to
    // stay a slot, and a new name has to be changed there too. The compiler does not notice a
    // mismatch.
    void openUrl(const QUrl &url) { urls.append(url); }
};

// Qt Test runs initTestCase() first and then each test slot once per row of the slot of the same
// name ending in _data. The rows share no dialog: each run builds its own and reads its expected
// texts from the resources.
class TestInfoDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The defaults come first, then the translations, both locales being US English.
        // GuiLanguage changes the setting afterwards but does not load other translations, which
        // is why the German rows below still expect English titles such as "About ..." around a
        // German document.
        Settings::loadDefaults_E(QStringLiteral(":/settings/defaults.xml"));
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        UiString::createTranslations_E(english, english);
    }

    // Agreement lines -> the HTML of section 6.
    void legalSection_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("html");
        // Headings may be indented, empty lines vanish, each line of text becomes its own
        // paragraph, and neighbouring "*" lines share one list that is closed before the next
        // paragraph. The heading of section 6 is not part of the result.
        QTest::newRow("sections 5 to 7")
            << QStringList{"  5. Updates", "Five.", "  6. Third-party websites", "", "First.", "",
                           "* one", "", "Last.", "  7. No warranty", "Seven.", "* seven"}
            << "<p>First.</p><ul><li>one</li></ul><p>Last.</p>";
        // The marker may follow spaces or a tab and needs no space after it, and the item's text
        // is trimmed: "  *  b  " gives "b". Empty lines between items do not split the list.
        QTest::newRow("list across empty lines")
            << QStringList{"6. Sites", "*a", "", "  *  b  ", "", "\t* c"}
            << "<ul><li>a</li><li>b</li><li>c</li></ul>";
        QTest::newRow("list ending at a number")
            << QStringList{"6. Sites", "Intro.", "* a", "* b", "7. Next", "Not shown.", "* not shown"}
            << "<p>Intro.</p><ul><li>a</li><li>b</li></ul>";
        // Escaping applies to paragraphs and items alike, while the tags around them stay markup.
        QTest::newRow("markup characters")
            << QStringList{"6. Sites", "Use <b> & \"quotes\".", "* a < b & c"}
            << "<p>Use &lt;b&gt; &amp; &quot;quotes&quot;.</p><ul><li>a &lt; b &amp; c</li></ul>";
        QTest::newRow("section 6 again after another")
            << QStringList{"6. Sites", "First.", "8. Other", "Other.", "6. Sites again", "Again."}
            << "<p>First.</p><p>Again.</p>";
        QTest::newRow("a list ends at a number, a new one starts")
            << QStringList{"6. Sites", "* a", "7. Next", "* not shown", "6. Sites again", "* b"}
            << "<ul><li>a</li></ul><ul><li>b</li></ul>";
        // "16." must not count as section 6 because its last digit is a 6. With nothing to show
        // the result is an empty string, without an empty list or paragraph.
        QTest::newRow("no section 6") << QStringList{"1. One", "Text.", "16. Sixteen", "* item"} << QString();
        QTest::newRow("text before any section") << QStringList{"Title", "* item", "6. Sites", "Shown."}
                                                 << "<p>Shown.</p>";
        // Splitting a text with Windows line ends at "\n" leaves the "\r" on each line, so a line
        // of just "\r" has to count as empty and the others have to lose it.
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
        // Has to precede the dialog, which takes its agreement by this setting when it is built.
        GuiLanguage language(locale);
        LegalInfoDialog dialog;
        const QString expected = eula.isEmpty()
                                     ? QString()
                                     : LegalInfoDialog::sectionHtml(resourceText(eula).split(QLatin1Char('\n')));
        // Both sides go through sectionHtml(), so this checks which agreement was picked, while
        // legalSection() checks the conversion itself. Without an agreement for the language the
        // label stays empty and does not fall back to English.
        QCOMPARE(dialog.label()->text(), expected);
        if (!eula.isEmpty()) {
            // The shipped agreement has paragraphs and a list in its section 6, and nothing of
            // the sections around it.
            QVERIFY(expected.contains(QLatin1String("<ul><li>")));
            QVERIFY(expected.contains(QLatin1String("&amp;")));
            QVERIFY(!expected.contains(QLatin1String("6.")));
            const QStringList lines = resourceText(eula).split(QLatin1Char('\n'));
            // indexOf() with a regular expression wants the whole line to match, hence the ".*" at
            // the end. It also keeps "15." from being found as section 5.
            const int fifth = lines.indexOf(QRegularExpression(QStringLiteral("\\s*5\\..*")));
            const int seventh = lines.indexOf(QRegularExpression(QStringLiteral("\\s*7\\..*")));
            QVERIFY(fifth >= 0 && seventh > fifth);
            // The line two below the heading has to hold text: contains() is true for an empty
            // string, so an empty line there would fail the check. It is escaped because the
            // expected text is HTML.
            QVERIFY(!expected.contains(lines.at(fifth + 2).toHtmlEscaped()));
            QVERIFY(!expected.contains(lines.at(seventh + 2).toHtmlEscaped()));
        }
        QCOMPARE(dialog.windowTitle(), UiString(0xd43d8a58_msg).toString(true));
        // The dialog is not shown yet, so isVisible() would be false for both buttons.
        // isVisibleTo() tells whether a button would appear together with the dialog.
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

    // The settings page's "third-party websites" link opens the dialog over the settings dialog,
    // which stays at its page; the other description links still lead to pages.
    void thirdPartyWebsitesLink()
    {
        SettingsDialog settings;
        settings.setCurrentPageId(ArtworkDownloadSettingsPage::id);
        CommonDialogPage *page = settings.currentPage();
        QCOMPARE(page->identifier(), ArtworkDownloadSettingsPage::id);
        QLabel *description = nullptr;
        for (QLabel *label : page->findChildren<QLabel *>()) {
            // The label is known by the link in its text, so the page's markup has to keep the
            // single quotes and the id.
            if (label->text().contains(QStringLiteral("href='%1'").arg(LegalInfoDialog::linkId)))
                description = label;
        }
        QVERIFY(description);
        QString shown;
        QWidget *parent = nullptr;
        TestSupport::ModalAnswerer answerer;
        // The answer has to be registered before the link is activated, because the dialog runs
        // modally inside that call. The handler copies out the text and the parent, as the dialog
        // need not exist any more when the call returns.
        answerer.answerExec("LegalInfoDialog", 0xd43d8a58_msg, [&](QDialog *dialog) {
            shown = static_cast<LegalInfoDialog *>(dialog)->label()->text();
            parent = dialog->parentWidget();
            return int(QDialog::Accepted);
        });
        emit description->linkActivated(LegalInfoDialog::linkId);
        QVERIFY(answerer.isDone());
        // The parent is the page holding the link, and it is compared by address.
        QCOMPARE(parent, page);
        QCOMPARE(shown, LegalInfoDialog::sectionHtml(resourceText(":/licenses/eula/eula-en.txt").split(QLatin1Char('\n'))));
        QCOMPARE(settings.currentPage(), page);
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
        // The credits do not depend on the row, so both languages are checked again with each
        // licence.
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("de")}) {
            const QStringList links = licenceLinks(resourceText(QStringLiteral(":/translations/credits-%1.txt").arg(language)));
            // Without a lower bound, a changed quoting style in the credits would leave the list
            // empty and the loop below would pass without checking a link.
            QVERIFY(links.size() >= 5);
            for (const QString &link : links)
                QVERIFY2(FileSystem::exists(QStringLiteral(":/licenses/") + link), qPrintable(link));
        }
    }

    // Language -> what the about text holds and links to.
    void aboutText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("credits");
        QTest::newRow("English") << "en_US" << "en" << true;
        QTest::newRow("German") << "de_DE" << "de" << true;
        QTest::newRow("no texts in French") << "fr_FR" << "fr" << false;
    }

    void aboutText()
    {
        QFETCH(QString, locale);
        QFETCH(QString, code);
        QFETCH(bool, credits);
        GuiLanguage language(locale);
        AboutDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("About %1").arg(QCoreApplication::applicationName()));
        QVERIFY(!dialog.cancelButton()->isVisibleTo(&dialog));
        // The browser must not follow links by itself, since a relative link would replace the
        // about text. The dialog handles anchorClicked() instead, as aboutLinks() shows.
        QVERIFY(!dialog.textBrowser()->openLinks());
        const QString text = dialog.textBrowser()->toPlainText();
        // With an empty version the next check would look for "Version " alone and prove nothing.
        QVERIFY(!QCoreApplication::applicationVersion().isEmpty());
        QVERIFY(text.contains(QStringLiteral("Version %1").arg(QCoreApplication::applicationVersion())));
        QVERIFY(text.startsWith(QCoreApplication::applicationName()));
        QVERIFY(text.contains(QCoreApplication::organizationDomain()));

        // Built in the order of the document: the website, the links of the credits, the
        // agreement, the privacy policy. anchors() drops a repeat directly after its equal, so two
        // of these parts must not meet with the same target.
        QStringList expected{QStringLiteral("https://") + QCoreApplication::organizationDomain()};
        if (credits) {
            const QString creditsText = resourceText(QStringLiteral(":/translations/credits-%1.txt").arg(code));
            // Renders the credits the way the browser does, so that plain text and targets can be
            // compared without the markup. Outer blank space is trimmed because the text stands in
            // the middle of a longer one.
            QTextDocument creditsDocument;
            creditsDocument.setHtml(creditsText);
            expected += anchors(&creditsDocument);
            QVERIFY(text.contains(creditsDocument.toPlainText().trimmed()));
        }
        // These two links follow the language code alone. In the French row they name texts such
        // as eula/eula-fr.txt, and a click on that one does nothing, as the "missing text" row of
        // aboutLinks() checks.
        expected << QStringLiteral("eula/eula-%1.txt").arg(code)
                 << QStringLiteral("privacy-policy/privacy-policy-%1.txt").arg(code);
        QCOMPARE(anchors(dialog.textBrowser()->document()), expected);
        QVERIFY(text.contains(QStringLiteral("Use of this app is governed by the end user license agreement.")));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        TestSupport::saveScreenshot(&dialog, QStringLiteral("about-") + locale);
    }

    // Link -> the title of the nested text dialog, the resource it shows; web links go to the
    // browser, links to missing texts do nothing.
    void aboutLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("resource");
        QTest::newRow("licence") << "lgpl/lgpl-3.0.txt" << "lgpl-3.0.txt" << ":/licenses/lgpl/lgpl-3.0.txt";
        QTest::newRow("agreement") << "eula/eula-en.txt" << "eula-en.txt" << ":/licenses/eula/eula-en.txt";
        QTest::newRow("privacy policy") << "privacy-policy/privacy-policy-de.txt" << "privacy-policy-de.txt"
                                        << ":/licenses/privacy-policy/privacy-policy-de.txt";
        // "%2D" is an encoded hyphen, so the path has to be decoded before the resource is looked
        // up and before the title is taken from its last part.
        QTest::newRow("encoded path") << "lgpl/lgpl%2D3.0.txt" << "lgpl-3.0.txt" << ":/licenses/lgpl/lgpl-3.0.txt";
        // An empty title stands for no dialog at all; the test then expects no text and no parent
        // either.
        QTest::newRow("missing text") << "eula/eula-fr.txt" << QString() << QString();
        QTest::newRow("web") << "https://www.qt.io/" << QString() << QString();
    }

    void aboutLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, title);
        QFETCH(QString, resource);
        AboutDialog dialog;
        UrlCatcher catcher;
        // Diverts https links from the system browser to the catcher while the test runs.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "openUrl");
        QString shownTitle;
        QString shownText;
        QWidget *parent = nullptr;
        {
            TestSupport::ModalAnswerer answerer;
            // Rows without a dialog register no answer, so isDone() has nothing to wait for there.
            if (!title.isEmpty()) {
                answerer.answerExec("CommonDialog", 0, [&](QDialog *text) {
                    shownTitle = text->windowTitle();
                    shownText = text->findChild<QPlainTextEdit *>()->toPlainText();
                    parent = text->parentWidget();
                    TestSupport::saveScreenshot(text, QStringLiteral("about-text"));
                    return int(QDialog::Accepted);
                });
            }
            emit dialog.textBrowser()->anchorClicked(QUrl(link));
            QVERIFY(answerer.isDone());
        }
        // Done ahead of the comparisons, because a failing QCOMPARE leaves the function at once
        // and would skip it.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(shownTitle, title);
        QCOMPARE(shownText, resource.isEmpty() ? QString() : resourceText(resource));
        QCOMPARE(parent, title.isEmpty() ? nullptr : static_cast<QWidget *>(&dialog));
        QCOMPARE(catcher.urls, link.startsWith(QLatin1String("https:")) ? QList<QUrl>{QUrl(link)} : QList<QUrl>{});
    }
};

} // namespace InfoDialogsTests

// The moc output is included in this source file because its Q_OBJECT classes are defined here and
// not in a header.
QUAVERO_TEST_APP_MAIN(InfoDialogsTests::TestInfoDialogs)
#include "tst_infodialogs.moc"
