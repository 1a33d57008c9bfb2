// The database tagger wizard on the real main window against the metadata service stand-in: the
// routes of a search to the dead-end and error pages and back, the input page's prefill and input
// check, a cancel during a silent search, and the result pages' texts.
#include "support/LookupService.h"
#include "support/AppTestMain.h"

#include "support/MainWindowTest.h"
#include "support/ModalAnswerer.h"
#include "support/Screenshot.h"
#include "support/Watchdog.h"

#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/ToolsActions.h"
#include "app/serverapi/ServerApiCall.h"
#include "app/widgets/AudioFileTableView.h"
#include "app/wizards/DbTaggerImagePreviewPage.h"
#include "app/wizards/DbTaggerInputPage.h"
#include "app/wizards/DbTaggerNoResultPage.h"
#include "app/wizards/DbTaggerPreviewPage.h"
#include "app/wizards/DbTaggerTooManyResultsPage.h"
#include "app/wizards/DbTaggerWizard.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "guiutil/CommonDialogErrorPage.h"
#include "guiutil/CommonDialogProgressPage.h"
#include "guiutil/ExtLineEdit.h"
#include "metadataservice/CatalogueLookups.h"
#include "metadataservice/MetadataService.h"
#include "metadataservice/XmlElement.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "coreutil/IoStream.h"
#include "tagutil/TagItemType.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

namespace CatalogueLookups = metadataservice::CatalogueLookups;
using metadataservice::MetadataService;
using metadataservice::ServiceFault;

namespace {

// Catches the links the program hands to the system's web browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls.append(url); }
};

// A file's artist, album and title as a test wants them; an empty text leaves the type out.
struct FileTags
{
    QString artist;
    QString album;
    QString title;
};

} // namespace

Q_DECLARE_METATYPE(FileTags)
Q_DECLARE_METATYPE(DbTaggerWizard::LookupMode)

class TestDbTaggerWizard : public QObject
{
    Q_OBJECT

    MetadataService _service;
    QTemporaryDir _home;
    QTemporaryDir _files;
    AppMainWindow *_window = nullptr;
    int _loaded = 0;

    // Inserts copies of the fixture with the tags given and selects them all; a file whose tags
    // are all null gets no combined tag at all.
    void load(const QList<FileTags> &tags)
    {
        QStringList fixtures;
        for (int i = 0; i < tags.size(); ++i)
            fixtures.append(QStringLiteral("mpeg/id3v24.mp3"));
        const QList<AudioFile *> files =
            TestSupport::insertFixtureCopies(_window, _files.path(), _loaded, fixtures, [&tags](AudioFile *file, int i) {
                const FileTags &wanted = tags.at(i);
                if (wanted.artist.isNull() && wanted.album.isNull() && wanted.title.isNull()) {
                    file->setTag(nullptr, AudioTagType::All);
                    return;
                }
                AudioTag *tag = file->tag(AudioTagType::All);
                const QList<QPair<TagItemType, QString>> values{{TagItemType::Artist, wanted.artist},
                                                                 {TagItemType::Album, wanted.album},
                                                                 {TagItemType::Title, wanted.title}};
                for (const auto &value : values) {
                    tag->removeTagItems(value.first);
                    if (!value.second.isEmpty())
                        tag->setTagValue(value.first, value.second, 0);
                }
            });
        QCOMPARE(files.size(), tags.size());
        _window->tableView()->selectAll();
        QCoreApplication::processEvents();
    }

    // Waits until the wizard has left the progress page.
    static bool waitForResult(DbTaggerWizard &wizard)
    {
        return QTest::qWaitFor([&wizard] { return wizard.currentPage() != wizard.progressPage(); }, 20000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_home.isValid() && _files.isValid());
        QString error;
        QVERIFY2(TestSupport::startLookupService(_service, &error), qPrintable(error));
        _window = TestSupport::showMainWindow(_home.path());
        QVERIFY(_window);
    }

    void init()
    {
        ServerApiCall::testApiUrl = _service.apiUrl();
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        _service.log().clear();
        _service.faults().clear();
        Settings::setBoolValue(QuaveroApp::internetAccessSetting, true);
    }

    void cleanup()
    {
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        _service.setCallHandler(CatalogueLookups::coverSearchApiId(), &CatalogueLookups::coverSearch);
        TestSupport::removeAllFiles(_window);
    }

    // Mode, search texts and a fault of the stand-in -> the page the search ends on ("tooMany",
    // "noResult", "error"), where only Back leads on: to the input page, with the texts kept.
    void routes_data()
    {
        QTest::addColumn<DbTaggerWizard::LookupMode>("mode");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("album");
        QTest::addColumn<QString>("faultKey");
        QTest::addColumn<int>("faultStatus");
        QTest::addColumn<QString>("page");
        QTest::addColumn<unsigned int>("loggedId");
        const auto tags = DbTaggerWizard::TagLookup;
        const auto covers = DbTaggerWizard::ArtworkLookup;
        const QString search = CatalogueLookups::manualSearchApiId();
        const QString ping = MetadataService::pingApiId();
        QTest::newRow("tags, too many") << tags << "the" << "" << "" << 0 << "tooMany" << 0u;
        QTest::newRow("tags, nothing") << tags << "nobody of that name" << "" << "" << 0 << "noResult" << 0u;
        QTest::newRow("tags, artists without groups") << tags << "glass orchard" << "" << "" << 0 << "noResult" << 0u;
        QTest::newRow("tags, search fails") << tags << "lanterns" << "" << search << 500 << "error" << 0u;
        QTest::newRow("tags, connection test fails") << tags << "lanterns" << "" << ping << 500 << "error"
                                                     << unsigned(0x83e8d6ee_msg);
        QTest::newRow("covers, too many") << covers << "the" << "many" << "" << 0 << "tooMany" << 0u;
        QTest::newRow("covers, nothing") << covers << "nobody of that name" << "x" << "" << 0 << "noResult" << 0u;
        QTest::newRow("covers, search fails") << covers << "lanterns" << "harbour lights"
                                              << CatalogueLookups::coverSearchApiId() << 500 << "error" << 0u;
        QTest::newRow("covers, connection test fails") << covers << "lanterns" << "harbour lights" << ping << 500
                                                       << "error" << unsigned(0x83e8d6ee_msg);
    }

    void routes()
    {
        QFETCH(DbTaggerWizard::LookupMode, mode);
        QFETCH(QString, artist);
        QFETCH(QString, album);
        QFETCH(QString, faultKey);
        QFETCH(int, faultStatus);
        QFETCH(QString, page);
        QFETCH(unsigned int, loggedId);
        if (!faultKey.isEmpty())
            _service.faults().add(faultKey, ServiceFault::httpStatus(faultStatus));
        // The stand-in's catalogue has too few groups for a cover search to pass its limit.
        if (mode == DbTaggerWizard::ArtworkLookup && page == QLatin1String("tooMany")) {
            metadataservice::XmlElement data;
            QString error;
            QVERIFY2(metadataservice::XmlElement::parse("<d><tmr>1</tmr></d>", &data, &error), qPrintable(error));
            _service.setCallHandler(CatalogueLookups::coverSearchApiId(), [data](const metadataservice::ServiceCall &,
                                                                                 const MetadataService &) {
                MetadataService::CallResult result;
                result.data = data;
                return result;
            });
        }

        DbTaggerWizard wizard(mode, _window);
        wizard.show();
        QCOMPARE(wizard.currentPage(), wizard.inputPage());
        QVERIFY(!wizard.nextButton()->isEnabled());
        wizard.inputPage()->artistEdit()->setText(artist);
        wizard.inputPage()->albumEdit()->setText(album);
        QVERIFY(wizard.nextButton()->isEnabled());
        wizard.nextButton()->click();
        QVERIFY(waitForResult(wizard));

        const QMap<QString, CommonDialogPage *> pages{{"tooMany", wizard.tooManyResultsPage()},
                                                      {"noResult", wizard.noResultPage()},
                                                      {"error", wizard.errorPage()}};
        QCOMPARE(wizard.currentPage(), pages.value(page));
        QVERIFY(!wizard.nextButton()->isEnabled());
        if (loggedId)
            QVERIFY(wizard.logger()->containsId(loggedId));
        if (page == QLatin1String("error"))
            QVERIFY(!wizard.logger()->events().isEmpty());
        TestSupport::saveScreenshot(&wizard, QStringLiteral("dbtagger-%1-%2").arg(int(mode)).arg(page));

        wizard.backButton()->click();
        QCOMPARE(wizard.currentPage(), wizard.inputPage());
        QCOMPARE(wizard.inputPage()->artistEdit()->text(), artist);
        QCOMPARE(wizard.inputPage()->albumEdit()->text(), album);

        // Next again starts from a cleared log, and the connection test passes now that the fault
        // is used up.
        if (page == QLatin1String("error")) {
            wizard.nextButton()->click();
            QCOMPARE(wizard.currentPage(), wizard.progressPage());
            QVERIFY(!wizard.logger()->containsId(0x83e8d6ee_msg));
        }
    }

    // Artist, album and title of each file (null: no combined tag) -> the prefilled texts.
    void prefill_data()
    {
        QTest::addColumn<QList<FileTags>>("files");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("one file") << QList<FileTags>{{"X", "A", "T"}} << QStringList{"X", "A", "T"};
        QTest::newRow("one of two without artist")
            << QList<FileTags>{{"X", "A", "T"}, {"", "A", "U"}} << QStringList{"", "A", ""};
        QTest::newRow("one of two without tag")
            << QList<FileTags>{{QString(), QString(), QString()}, {"X", "A", "T"}} << QStringList{"X", "A", ""};
        QTest::newRow("two of three")
            << QList<FileTags>{{"X", "A", "T"}, {"Y", "A", "T"}, {"X", "B", "T"}} << QStringList{"X", "A", ""};
        QTest::newRow("all differ")
            << QList<FileTags>{{"X", "A", "T"}, {"Y", "B", "T"}, {"Z", "C", "T"}} << QStringList{"X", "A", ""};
    }

    void prefill()
    {
        QFETCH(QList<FileTags>, files);
        QFETCH(QStringList, texts);
        load(files);
        DbTaggerWizard wizard(DbTaggerWizard::TagLookup, _window);
        QCOMPARE(wizard.audioFiles().size(), files.size());
        for (int i = 1; i < wizard.audioFiles().size(); ++i)
            QVERIFY(QString::localeAwareCompare(wizard.audioFiles().at(i - 1)->stream()->name(),
                                                wizard.audioFiles().at(i)->stream()->name()) < 0);
        const DbTaggerInputPage *input = wizard.inputPage();
        QCOMPARE(QStringList({input->artistEdit()->text(), input->albumEdit()->text(), input->titleEdit()->text()}), texts);
        if (files.size() == 1)
            TestSupport::saveScreenshot(&wizard, QStringLiteral("dbtagger-input"));
    }

    // Mode and the three texts -> whether Next may search.
    void inputCheck_data()
    {
        QTest::addColumn<DbTaggerWizard::LookupMode>("mode");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("valid");
        const auto tags = DbTaggerWizard::TagLookup;
        const auto covers = DbTaggerWizard::ArtworkLookup;
        QTest::newRow("tags, nothing") << tags << QStringList{"", "", ""} << false;
        QTest::newRow("tags, blanks") << tags << QStringList{" ", "\t", "  "} << false;
        QTest::newRow("tags, title alone") << tags << QStringList{"", "", "T"} << true;
        QTest::newRow("covers, artist and title") << covers << QStringList{"X", "", "T"} << true;
        QTest::newRow("covers, artist and album") << covers << QStringList{"X", "A", ""} << true;
        QTest::newRow("covers, album and title") << covers << QStringList{"", "A", "T"} << false;
        QTest::newRow("covers, artist alone") << covers << QStringList{"X", " ", ""} << false;
    }

    void inputCheck()
    {
        QFETCH(DbTaggerWizard::LookupMode, mode);
        QFETCH(QStringList, texts);
        QFETCH(bool, valid);
        DbTaggerWizard wizard(mode, _window);
        QVERIFY(wizard.audioFiles().isEmpty());
        wizard.show();
        wizard.inputPage()->artistEdit()->setText(texts.at(0));
        wizard.inputPage()->albumEdit()->setText(texts.at(1));
        wizard.inputPage()->titleEdit()->setText(texts.at(2));
        QCOMPARE(wizard.inputPage()->inputStatus().valid, valid);
        QCOMPARE(wizard.nextButton()->isEnabled(), valid);
    }

    // Cancel while the stand-in stays silent: back on the input page at once; a new search, then
    // closing the wizard with the first worker still waiting, ends in time.
    void cancel_data()
    {
        QTest::addColumn<DbTaggerWizard::LookupMode>("mode");
        QTest::newRow("tags") << DbTaggerWizard::TagLookup;
        QTest::newRow("covers") << DbTaggerWizard::ArtworkLookup;
    }

    void cancel()
    {
        QFETCH(DbTaggerWizard::LookupMode, mode);
        const QString key = mode == DbTaggerWizard::TagLookup ? CatalogueLookups::manualSearchApiId()
                                                              : CatalogueLookups::coverSearchApiId();
        _service.faults().add(key, ServiceFault::silence(), 2);
        TestSupport::Watchdog watchdog("closing the database tagger during a search", 20);
        auto *wizard = new DbTaggerWizard(mode, _window);
        wizard->show();
        wizard->inputPage()->artistEdit()->setText(QStringLiteral("lanterns"));
        wizard->inputPage()->albumEdit()->setText(QStringLiteral("harbour lights"));
        wizard->nextButton()->click();
        QCOMPARE(wizard->currentPage(), wizard->progressPage());
        QVERIFY(QTest::qWaitFor([this, &key] { return !_service.log().entriesOf(key).isEmpty(); }, 10000));
        TestSupport::saveScreenshot(wizard, QStringLiteral("dbtagger-progress"));
        wizard->reject();
        QCOMPARE(wizard->currentPage(), wizard->inputPage());
        QVERIFY(wizard->isVisible());

        wizard->nextButton()->click();
        QCOMPARE(wizard->currentPage(), wizard->progressPage());
        delete wizard;
    }

    void resultPages()
    {
        DbTaggerWizard wizard(DbTaggerWizard::TagLookup, _window);
        wizard.show();
        wizard.showPage(wizard.noResultPage(), CommonDialogPage::DirectUpdate);
        QLabel *hint = wizard.noResultPage()->hintLabel();
        const QString site = DbTaggerNoResultPage::databaseWebsite;
        QVERIFY(QUrl(site).host().endsWith(QLatin1String(".invalid")));
        QVERIFY(hint->text().contains(QStringLiteral("<a href=\"%1\">%1</a>").arg(site)));

        // The link reached by keyboard opens in the web browser.
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        hint->setFocus();
        QTest::keyClick(hint, Qt::Key_Tab);
        QTest::keyClick(hint, Qt::Key_Return);
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(catcher.urls, QList<QUrl>({QUrl(site)}));

        QVERIFY(wizard.tooManyResultsPage()->hintLabel()->text().contains(QLatin1String("too many")));
        QVERIFY(!wizard.tooManyResultsPage()->hintLabel()->openExternalLinks());

        // Pages that never got an operation close the wizard without applying anything.
        QVERIFY(!wizard.previewPage()->operation());
        QVERIFY(!wizard.imagePreviewPage()->operation());
        wizard.showPage(wizard.previewPage(), CommonDialogPage::DirectUpdate);
        QVERIFY(wizard.isLastPage(wizard.currentPage()));
        wizard.accept();
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
    }
};


QUAVERO_TEST_APP_MAIN(TestDbTaggerWizard)
#include "tst_dbtaggerwizard.moc"
