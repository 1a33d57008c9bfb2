// The database tagger wizard on the real main window against the metadata service stand-in: the
// routes of a search to the dead-end and error pages and back, the input page's prefill and input
// check, a cancel during a silent search, the album cover selection (tiles, default choice, more
// downloads, the covers stored) and the result pages' texts.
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
#include "app/model/ImageHandler.h"
#include "app/model/OperationQueue.h"
#include "app/serverapi/DbAlbumImage.h"
#include "app/serverapi/DbAlbumImageType.h"
#include "app/wizards/DbTaggerImagePreviewPage.h"
#include "app/wizards/DbTaggerImageSelectionPage.h"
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
#include "metadataservice/ServiceCatalogue.h"
#include "metadataservice/XmlElement.h"
#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/ArtworkTagType.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "coreutil/IoStream.h"
#include "tagutil/TagItemType.h"

#include <QDesktopServices>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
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

    // Image size -> the tile's size and the place of the scaled image on it.
    void imageTile_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("tile");
        QTest::addColumn<QRect>("picture");
        QTest::newRow("wide, scaled") << QSize(800, 400) << QSize(300, 212) << QRect(25, 87, 250, 125);
        QTest::newRow("tall, scaled") << QSize(100, 300) << QSize(300, 275) << QRect(108, 25, 83, 250);
        QTest::newRow("small, kept") << QSize(200, 100) << QSize(300, 200) << QRect(50, 100, 200, 100);
    }

    void imageTile()
    {
        QFETCH(QSize, image);
        QFETCH(QSize, tile);
        QFETCH(QRect, picture);
        QImage source(image, QImage::Format_RGB32);
        source.fill(Qt::red);
        const CodedImage coded(source, QStringLiteral("PNG"), -1);
        const QImage plain = DbTaggerImageSelectionPage::createImageTile(coded, false).toImage();
        QCOMPARE(plain.size(), tile);
        QCOMPARE(plain.pixelColor(picture.topLeft()), QColor(Qt::red));
        QCOMPARE(plain.pixelColor(picture.bottomRight()), QColor(Qt::red));
        QCOMPARE(plain.pixelColor(picture.left(), picture.top() - 1).alpha(), 0);
        QCOMPARE(plain.pixelColor(picture.left() - 1, picture.bottom()).alpha(), 0);
        // The check mark sits in the image's lower right corner.
        const QImage checked = DbTaggerImageSelectionPage::createImageTile(coded, true).toImage();
        QCOMPARE(checked.size(), tile);
        QVERIFY(checked.copy(picture.right() - 31, picture.bottom() - 31, 32, 32)
                != plain.copy(picture.right() - 31, picture.bottom() - 31, 32, 32));
        QCOMPARE(checked.copy(0, 0, picture.left(), tile.height()), plain.copy(0, 0, picture.left(), tile.height()));
    }

    // Preferred size and the covers (image type, provider position, side, downloaded) -> which
    // ones start selected.
    void defaultChoice_data()
    {
        QTest::addColumn<int>("preferredSize");
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QList<int>>("providers");
        QTest::addColumn<QList<int>>("sides");
        QTest::addColumn<QList<bool>>("downloaded");
        QTest::addColumn<QList<bool>>("selected");
        QTest::addColumn<QStringList>("tabs");
        const QStringList front{"Front cover"};
        QTest::newRow("both reach the size, equal ranks") << 500 << QList<int>{1, 1} << QList<int>{0, 0} << QList<int>{500, 1200}
                                                          << QList<bool>{true, true} << QList<bool>{true, false} << front;
        QTest::newRow("no preferred size, the larger") << 0 << QList<int>{1, 1} << QList<int>{0, 0} << QList<int>{500, 1200}
                                                       << QList<bool>{true, true} << QList<bool>{false, true} << front;
        QTest::newRow("reaching the size beats the rank") << 500 << QList<int>{1, 1} << QList<int>{0, 1} << QList<int>{300, 600}
                                                          << QList<bool>{true, true} << QList<bool>{false, true} << front;
        QTest::newRow("rank among those reaching") << 500 << QList<int>{1, 1} << QList<int>{1, 0} << QList<int>{600, 600}
                                                   << QList<bool>{true, true} << QList<bool>{false, true} << front;
        QTest::newRow("tray and sticker on the other tab") << 500 << QList<int>{9, 10} << QList<int>{0, 0} << QList<int>{500, 500}
                                                           << QList<bool>{true, true} << QList<bool>{true, true}
                                                           << QStringList{"Other"};
        QTest::newRow("missing never selected") << 500 << QList<int>{1, 2} << QList<int>{0, 0} << QList<int>{500, 500}
                                                << QList<bool>{false, true} << QList<bool>{false, true}
                                                << QStringList{"Back cover"};
    }

    void defaultChoice()
    {
        QFETCH(int, preferredSize);
        QFETCH(QList<int>, types);
        QFETCH(QList<int>, providers);
        QFETCH(QList<int>, sides);
        QFETCH(QList<bool>, downloaded);
        QFETCH(QList<bool>, selected);
        QFETCH(QStringList, tabs);
        TestSupport::setAutomaticLookupSettings();
        QVERIFY(Settings::setIntValue(ImageHandler::preferredArtworkSizeSetting, preferredSize));
        const QStringList known = ImageHandler::preferredProviders();
        QVERIFY(known.size() >= 2);
        ManualImageLookupApiResult result;
        for (int i = 0; i < types.size(); ++i) {
            DbAlbumImage image;
            image.type = static_cast<DbAlbumImageType>(types.at(i));
            image.provider = known.at(providers.at(i));
            QImage picture(sides.at(i), sides.at(i), QImage::Format_RGB32);
            picture.fill(Qt::blue);
            result.covers.append(qMakePair(image, downloaded.at(i) ? CodedImage(picture, QStringLiteral("PNG"), -1) : CodedImage()));
        }
        DbTaggerWizard wizard(DbTaggerWizard::ArtworkLookup, _window);
        DbTaggerImageSelectionPage *page = wizard.imageSelectionPage();
        page->setLookupResult(result);
        QCOMPARE(page->selected(), selected);
        QStringList shown;
        for (int i = 0; i < page->tabs()->count(); ++i)
            shown.append(page->tabs()->tabText(i));
        QCOMPARE(shown, tabs);
        QCOMPARE(page->downloadLinkLabel()->isVisibleTo(page), downloaded.contains(false));

        // A click toggles a tile and its check mark, a second one restores both.
        auto *list = qobject_cast<QListWidget *>(page->tabs()->widget(0));
        QVERIFY(list);
        QListWidgetItem *item = list->item(0);
        const int index = item->data(Qt::UserRole).toInt();
        const QImage before = item->data(Qt::DecorationRole).value<QPixmap>().toImage();
        emit list->itemClicked(item);
        QCOMPARE(page->selected().at(index), !selected.at(index));
        QVERIFY(item->data(Qt::DecorationRole).value<QPixmap>().toImage() != before);
        emit list->itemClicked(item);
        QCOMPARE(page->selected(), selected);
        QCOMPARE(item->data(Qt::DecorationRole).value<QPixmap>().toImage(), before);
    }

    // Covers of the first release over two files: the marked front cover starts selected, the
    // link downloads the rest but the one that fails, and OK stores exactly the chosen covers.
    void coversEndToEnd()
    {
        TestSupport::setAutomaticLookupSettings();
        const metadataservice::ServiceCatalogue::Cover *failing =
            _service.catalogue().findCover(QStringLiteral("harbour-lights-bootleg-front"));
        QVERIFY(failing);
        for (const auto &size : failing->sizes)
            _service.faults().add(metadataservice::ServiceCatalogue::coverPath(failing->id, size.width, size.height),
                                  ServiceFault::httpStatus(404), 5);
        load({{"The Lanterns", "Harbour Lights", "Lantern Song"}, {"The Lanterns", "Harbour Lights", "Harbour Wall"}});
        DbTaggerWizard wizard(DbTaggerWizard::ArtworkLookup, _window);
        wizard.show();
        QCOMPARE(wizard.audioFiles().size(), 2);
        QVERIFY(wizard.nextButton()->isEnabled());
        wizard.nextButton()->click();
        QVERIFY(waitForResult(wizard));
        DbTaggerImageSelectionPage *page = wizard.imageSelectionPage();
        QCOMPARE(wizard.currentPage(), page);
        const ManualImageLookupApiResult &result = page->lookupResult();
        QCOMPARE(result.downloadedImageCount(), 1);
        int front = -1;
        for (int i = 0; i < result.covers.size(); ++i) {
            if (result.covers.at(i).first.marked)
                front = i;
        }
        QVERIFY(front >= 0);
        QCOMPARE(page->selected().count(true), 1);
        QVERIFY(page->selected().at(front));
        QVERIFY(page->downloadLinkLabel()->isVisible());
        TestSupport::saveScreenshot(&wizard, QStringLiteral("dbtagger-covers"));

        emit page->downloadLinkLabel()->linkActivated(QStringLiteral("."));
        QCOMPARE(page->lookupResult().downloadedImageCount(), result.covers.size() - 1);
        QVERIFY(page->downloadLinkLabel()->isVisible());
        QVERIFY(page->downloadLinkLabel()->text().contains(QLatin1String("1 more")));
        QCOMPARE(page->selected().count(true), 1);

        // Also the back cover, from its own tab.
        int back = -1;
        for (int t = 0; t < page->tabs()->count(); ++t) {
            auto *list = qobject_cast<QListWidget *>(page->tabs()->widget(t));
            for (int i = 0; list && i < list->count(); ++i) {
                const int index = list->item(i)->data(Qt::UserRole).toInt();
                if (page->lookupResult().covers.at(index).first.type == DbAlbumImageType::BackCover) {
                    back = index;
                    emit list->itemClicked(list->item(i));
                }
            }
        }
        QVERIFY(back >= 0);
        TestSupport::saveScreenshot(&wizard, QStringLiteral("dbtagger-covers-all"));

        wizard.nextButton()->click();
        QCOMPARE(wizard.currentPage(), wizard.imagePreviewPage());
        TestSupport::saveScreenshot(&wizard, QStringLiteral("dbtagger-cover-preview"));
        wizard.backButton()->click();
        QCOMPARE(wizard.currentPage(), page);
        wizard.nextButton()->click();
        QCOMPARE(wizard.currentPage(), wizard.imagePreviewPage());
        const int steps = _window->operationQueue()->undoStack().size();
        wizard.okButton()->click();
        QCOMPARE(_window->operationQueue()->undoStack().size(), steps + 1);
        for (const AudioFile *file : wizard.audioFiles()) {
            QList<QByteArray> stored;
            QList<ArtworkTagType> types;
            for (const TagItem *item : file->tag(AudioTagType::All)->tagItems(TagItemType::Artwork)) {
                const auto *artwork = static_cast<const ArtworkTagItem *>(item);
                stored.append(artwork->image().data());
                types.append(artwork->artworkType());
            }
            QCOMPARE(types, QList<ArtworkTagType>({page->lookupResult().covers.at(front).first.artworkType(),
                                                   page->lookupResult().covers.at(back).first.artworkType()}));
            QCOMPARE(stored, QList<QByteArray>({page->lookupResult().covers.at(front).second.data(),
                                                page->lookupResult().covers.at(back).second.data()}));
        }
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
