// The database tagger wizard on the real main window against the metadata service stand-in: the
// routes of a search to the dead-end and error pages and back, the input page's prefill and input
// check, a cancel during a silent search, the release selection (artists, groups and their order,
// the studio filter, the preferred release, the version dialog, a failing release lookup), the
// album cover selection (tiles, default choice, more downloads, the covers stored) and the result
// pages' texts.
#include "support/LookupService.h"
#include "support/AppTestMain.h"

#include "support/MainWindowTest.h"
#include "support/ModalAnswerer.h"
#include "support/Oracle.h"
#include "support/Screenshot.h"
#include "support/Watchdog.h"

#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/ToolsActions.h"
#include "app/serverapi/DbAlbum.h"
#include "app/serverapi/DbAlbumGroup.h"
#include "app/serverapi/ManualLookupApiCall.h"
#include "app/serverapi/ServerApiCall.h"
#include "app/widgets/AudioFileTableView.h"
#include "app/model/AudioFileHandler.h"
#include "app/model/ImageHandler.h"
#include "app/model/UpdateSet.h"
#include "app/widgets/TaggingPreviewWidget.h"
#include "app/widgets/UpdateSetSelectorWidget.h"
#include "app/model/OperationQueue.h"
#include "app/serverapi/DbAlbumImage.h"
#include "app/serverapi/DbAlbumImageType.h"
#include "app/wizards/DbTaggerImagePreviewPage.h"
#include "app/wizards/DbTaggerImageSelectionPage.h"
#include "app/wizards/DbTaggerInputPage.h"
#include "app/wizards/DbTaggerNoResultPage.h"
#include "app/wizards/DbTaggerPreviewPage.h"
#include "app/wizards/DbTaggerSelectionPage.h"
#include "app/wizards/DbTaggerTooManyResultsPage.h"
#include "app/wizards/DbTaggerWizard.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "guiutil/CommonDialogErrorPage.h"
#include "guiutil/CommonDialogProgressPage.h"
#include "guiutil/ExtLineEdit.h"
#include "guiutil/ExtTableWidget.h"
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

#include <QCheckBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeView>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QUrl>

// Drives a DbTaggerWizard inside the test process against a local MetadataService and compares
// pages, labels, tables, the service's call log and the stored tags with fixed expectations. One
// service and one main window serve all tests; before each data row the log and faults are
// emptied, and after it the loaded files are removed. A test first loads files or sets faults,
// then builds the wizard, because the wizard takes its files from the window's selection. From
// there it either clicks Next and waits for the progress page to go, or hands a ready search
// result straight to a page.
Q_DECLARE_METATYPE(DbTaggerWizard::LookupMode)

namespace DbTaggerWizardTests {

namespace CatalogueLookups = metadataservice::CatalogueLookups;
using metadataservice::MetadataService;
using metadataservice::ServiceFault;

namespace {

// Catches the links the program hands to the system's web browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Kept in order of arrival and compared as a whole list, so a link opened twice fails the test
    // just as one that is not opened at all.
    QList<QUrl> urls;

public slots:
    // QDesktopServices finds the handler by its method name, so this has to stay a slot with a
    // single QUrl argument, and its name has to match the text given to setUrlHandler.
    void open(const QUrl &url) { urls.append(url); }
};

// A file's artist, album and title as a test wants them; an empty text leaves the type out.
struct FileTags
{
    // Null and empty differ here. Three null texts make load() drop the combined tag, while three
    // "" texts keep a tag that merely lacks artist, album and title.
    QString artist;
    QString album;
    QString title;
};

} // namespace

} // namespace DbTaggerWizardTests
// The macro specialises a template of the global namespace, hence the closing and reopening of the
// test namespace around it. It also needs FileTags to be complete. With the element declared,
// QList<FileTags> can serve as a data column without a declaration of its own.
Q_DECLARE_METATYPE(DbTaggerWizardTests::FileTags)
namespace DbTaggerWizardTests {

// One instance runs all the tests, so its members carry over from row to row. Only init() and
// cleanup() bring the shared state back to a known start, and whatever a new test changes on the
// service or the window has to be undone there.
class TestDbTaggerWizard : public QObject
{
    Q_OBJECT

    MetadataService _service;
    QTemporaryDir _home;
    // Receives the copies made by load(). The directory is not emptied between tests; it goes away
    // with the test object.
    QTemporaryDir _files;
    // Null until initTestCase() has run. It is the parent of the wizards and the source of their
    // files through its table selection.
    AppMainWindow *_window = nullptr;
    // Passed to insertFixtureCopies on each load and, like the directory the copies go to, not
    // reset by init() or cleanup().
    int _loaded = 0;

    // Inserts copies of the fixture with the tags given and selects them all; a file whose tags
    // are all null gets no combined tag at all.
    void load(const QList<FileTags> &tags)
    {
        // The same fixture is named once per entry, so the copies differ only by file name and by
        // what the callback below writes into them.
        QStringList fixtures;
        for (int i = 0; i < tags.size(); ++i)
            fixtures.append(QStringLiteral("mpeg/id3v24.mp3"));
        const QList<AudioFile *> files =
            TestSupport::insertFixtureCopies(_window, _files.path(), _loaded, fixtures, [&tags](AudioFile *file, int i) {
                // The index pairs each copy with its entry in tags, so the order of the test's
                // list is the order of the files.
                const FileTags &wanted = tags.at(i);
                // The test is for null, not for empty: FileTags{"", "", ""} as used by
                // selectionFill() passes on to the loop below and keeps its tag, whereas the
                // untagged file of prefill_data() ends here.
                if (wanted.artist.isNull() && wanted.album.isNull() && wanted.title.isNull()) {
                    file->setTag(nullptr, AudioTagType::All);
                    return;
                }
                AudioTag *tag = file->tag(AudioTagType::All);
                const QList<QPair<TagItemType, QString>> values{{TagItemType::Artist, wanted.artist},
                                                                 {TagItemType::Album, wanted.album},
                                                                 {TagItemType::Title, wanted.title}};
                for (const auto &value : values) {
                    // The removal comes before the check for an empty text, so an empty wanted
                    // value leaves no item of that type, whatever the fixture brought along.
                    tag->removeTagItems(value.first);
                    if (!value.second.isEmpty())
                        tag->setTagValue(value.first, value.second, 0);
                }
            });
        // A failed QCOMPARE returns from this helper only. The test is marked as failed, yet the
        // calling test function goes on with whatever was inserted.
        QCOMPARE(files.size(), tags.size());
        // The wizard works on the selected files, so this has to happen before it is constructed.
        // Handling the pending events lets the window take in the new selection first.
        _window->tableView()->selectAll();
        QCoreApplication::processEvents();
    }

    // For tests where only the number of files counts: four equal files, for example, make the
    // selection page prefer a release that has a disc of four tracks.
    static QList<FileTags> sameTags(int count, const FileTags &tags)
    {
        QList<FileTags> list;
        for (int i = 0; i < count; ++i)
            list.append(tags);
        return list;
    }

    // The stand-in's catalogue search, over HTTP, with records owned by the owner.
    static ManualLookupApiCall::Result search(const QString &artist, const QString &album, QObject *owner)
    {
        // The third search text, the title, stays empty. The call is carried out right here and
        // its result read on the next line, so a test gets a result without going through the
        // wizard's progress page. The owner has to outlive the result, which is why the tests pass
        // their wizard.
        ManualLookupApiCall call({artist, album, QString(), owner}, nullptr);
        call.execute_E(nullptr);
        return call.result();
    }

    static QStringList itemTexts(const QListWidget *list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts.append(list->item(i)->text());
        return texts;
    }

    // The rows as shown, cells joined by "|".
    static QStringList rowTexts(const QTableWidget *table)
    {
        // The rows come in the order the user sees, since a QTableWidget sorts the items
        // themselves. A cell without an item gives an empty text, so the number of separators
        // stays the same and a gap shows up in the comparison instead of crashing it.
        QStringList rows;
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < table->columnCount(); ++column)
                cells.append(table->item(row, column) ? table->item(row, column)->text() : QString());
            rows.append(cells.join(QLatin1Char('|')));
        }
        return rows;
    }

    // "hidden", "disabled", "checked" or "unchecked"; a box that is hidden or disabled is never
    // checked.
    static QString studioState(const DbTaggerSelectionPage *page)
    {
        // Visibility and enabling are asked relative to the page, so the answer does not depend on
        // whether the wizard itself is on screen. The text "checked while off" is expected by no
        // test; it makes a box that stays checked while hidden or disabled fail any comparison.
        const QCheckBox *box = page->studioCheckBox();
        if (!box->isVisibleTo(page) || !box->isEnabledTo(page))
            return box->isChecked() ? QStringLiteral("checked while off") : box->isVisibleTo(page) ? "disabled" : "hidden";
        return box->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
    }

    // Album, format, track count and release date of the information panel; empty while it shows
    // that there is no release.
    static QString shownRelease(const DbTaggerSelectionPage *page)
    {
        // The stack's first page stands for no release. The labels are not read in that case, so
        // their texts cannot be mistaken for a current release.
        if (page->infoStack()->currentIndex() == 0)
            return QString();
        QStringList values;
        // The order of this list fixes the expected texts: a two-disc release reads "Lowland Songs
        // (Anniversary Edition)|2×CD|4 + 4|2019-05-04", with the track count given per disc.
        for (auto row : {DbTaggerSelectionPage::AlbumInfo, DbTaggerSelectionPage::FormatInfo,
                         DbTaggerSelectionPage::TrackCountInfo, DbTaggerSelectionPage::ReleaseDateInfo})
            values.append(page->infoLabel(row)->text());
        return values.join(QLatin1Char('|'));
    }

    // The ids of the groups whose releases the stand-in was asked for, in order.
    QList<int> lookedUpGroups() const
    {
        QList<int> ids;
        // One entry per call, repeats included, so the tests can tell a release list that was kept
        // from one that was fetched again.
        for (const auto &entry : TestSupport::settledLog(_service).entriesOf(CatalogueLookups::releaseGroupLookupApiId())) {
            const metadataservice::XmlElement *id = entry.call.data.child(QStringLiteral("i"));
            // A call without an "i" element counts as -1 instead of being skipped, so it makes the
            // comparison fail rather than go unnoticed.
            ids.append(id ? id->text.toInt() : -1);
        }
        return ids;
    }

    // Waits until the wizard has left the progress page.
    static bool waitForResult(DbTaggerWizard &wizard)
    {
        // The condition already holds if the progress page has not been shown yet, so this is to
        // be called right after a click on Next that switches to it. After 20 seconds it returns
        // false, which the callers turn into a failure with QVERIFY.
        return QTest::qWaitFor([&wizard] { return wizard.currentPage() != wizard.progressPage(); }, 20000);
    }

private slots:
    // If a check fails here, Qt Test runs none of the test functions, so they may rely on a
    // started service and a window without testing for them.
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
        // The address is a static of ServerApiCall and is known only once the service has started,
        // so it is set here and not in an initialiser.
        ServerApiCall::testApiUrl = _service.apiUrl();
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        // Emptied after the wait, so that a call left over from the previous row does not put its
        // entry into the log this row will read.
        _service.log().clear();
        _service.faults().clear();
        // Written before every row, so that no test depends on what an earlier one left in the
        // settings.
        Settings::setBoolValue(QuaveroApp::internetAccessSetting, true);
    }

    // Runs after each data row, also when the row failed halfway, which makes it the right place
    // to undo changes to the service.
    void cleanup()
    {
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        // routes() replaces this handler for one of its rows. Without putting the normal one back,
        // the later cover tests would get that row's fixed answer instead of a search of the
        // catalogue.
        _service.setCallHandler(CatalogueLookups::coverSearchApiId(), &CatalogueLookups::coverSearch);
        // Files left in the window could be selected for the next wizard and prefill its input
        // page; inputCheck() relies on starting with none.
        TestSupport::removeAllFiles(_window);
    }

    // Mode, search texts and a fault of the stand-in -> the page the search ends on ("tooMany",
    // "noResult", "error"), where only Back leads on: to the input page, with the texts kept.
    void routes_data()
    {
        QTest::addColumn<DbTaggerWizard::LookupMode>("mode");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("album");
        // An empty key means no fault, and faultStatus is then not used.
        QTest::addColumn<QString>("faultKey");
        QTest::addColumn<int>("faultStatus");
        QTest::addColumn<QString>("page");
        // Zero means that no particular message is looked for in the wizard's log. Only the rows
        // where the connection test fails name one.
        QTest::addColumn<unsigned int>("loggedId");
        const auto tags = DbTaggerWizard::TagLookup;
        const auto covers = DbTaggerWizard::ArtworkLookup;
        const QString search = CatalogueLookups::manualSearchApiId();
        const QString ping = MetadataService::pingApiId();
        QTest::newRow("tags, too many") << tags << "the" << "" << "" << 0 << "tooMany" << 0u;
        QTest::newRow("tags, nothing") << tags << "nobody of that name" << "" << "" << 0 << "noResult" << 0u;
        // Differs from the row above in that artists are found but have no groups; both cases end
        // on the same page.
        QTest::newRow("tags, artists without groups") << tags << "glass orchard" << "" << "" << 0 << "noResult" << 0u;
        QTest::newRow("tags, search fails") << tags << "lanterns" << "" << search << 500 << "error" << 0u;
        QTest::newRow("tags, connection test fails") << tags << "lanterns" << "" << ping << 500 << "error"
                                                     << unsigned(0x83e8d6ee_msg);
        QTest::newRow("covers, too many") << covers << "the" << "many" << "" << 0 << "tooMany" << 0u;
        // A cover search needs an artist together with an album or a title, so the rows for covers
        // fill in an album even where its text does not matter.
        QTest::newRow("covers, nothing") << covers << "nobody of that name" << "x" << "" << 0 << "noResult" << 0u;
        QTest::newRow("covers, search fails") << covers << "lanterns" << "harbour lights"
                                              << CatalogueLookups::coverSearchApiId() << 500 << "error" << 0u;
        QTest::newRow("covers, connection test fails") << covers << "lanterns" << "harbour lights" << ping << 500
                                                       << "error" << unsigned(0x83e8d6ee_msg);
    }

    // Every row takes the same path: input, Next, the expected end page, and Back. Only the mode,
    // the texts and the disturbance of the service differ.
    void routes()
    {
        QFETCH(DbTaggerWizard::LookupMode, mode);
        QFETCH(QString, artist);
        QFETCH(QString, album);
        QFETCH(QString, faultKey);
        QFETCH(int, faultStatus);
        QFETCH(QString, page);
        QFETCH(unsigned int, loggedId);
        // Added without a count, the fault hits one call. The second search at the end of the test
        // builds on that.
        if (!faultKey.isEmpty())
            _service.faults().add(faultKey, ServiceFault::httpStatus(faultStatus));
        // The stand-in's catalogue has too few groups for a cover search to pass its limit.
        if (mode == DbTaggerWizard::ArtworkLookup && page == QLatin1String("tooMany")) {
            metadataservice::XmlElement data;
            QString error;
            QVERIFY2(metadataservice::XmlElement::parse("<d><tmr>1</tmr></d>", &data, &error), qPrintable(error));
            // The lambda holds its own copy of the data, because it is called later, when the
            // service answers the search, and the local element is gone by then.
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
        // No files are loaded in this test, so the input page starts empty and Next must be off
        // until the texts are set.
        QVERIFY(!wizard.nextButton()->isEnabled());
        wizard.inputPage()->artistEdit()->setText(artist);
        wizard.inputPage()->albumEdit()->setText(album);
        QVERIFY(wizard.nextButton()->isEnabled());
        wizard.nextButton()->click();
        QVERIFY(waitForResult(wizard));

        // A page name that is not in the map would give a null pointer, which cannot equal the
        // current page, so a misspelt row fails instead of passing.
        const QMap<QString, CommonDialogPage *> pages{{"tooMany", wizard.tooManyResultsPage()},
                                                      {"noResult", wizard.noResultPage()},
                                                      {"error", wizard.errorPage()}};
        QCOMPARE(wizard.currentPage(), pages.value(page));
        QVERIFY(!wizard.nextButton()->isEnabled());
        if (loggedId)
            QVERIFY(wizard.logger()->containsId(loggedId));
        // Holds for every row that ends on the error page, including those that name no message
        // id: the page must come with something in the log.
        if (page == QLatin1String("error"))
            QVERIFY(!wizard.logger()->events().isEmpty());
        TestSupport::saveScreenshot(&wizard, QStringLiteral("dbtagger-%1-%2").arg(int(mode)).arg(page));

        // Back skips the progress page and returns to the input page, where both texts must have
        // survived the search.
        wizard.backButton()->click();
        QCOMPARE(wizard.currentPage(), wizard.inputPage());
        QCOMPARE(wizard.inputPage()->artistEdit()->text(), artist);
        QCOMPARE(wizard.inputPage()->albumEdit()->text(), album);

        // Next again starts from a cleared log, and the connection test passes now that the fault
        // is used up.
        if (page == QLatin1String("error")) {
            wizard.nextButton()->click();
            // No event loop runs between the click and these checks, so the page change and the
            // clearing of the log have to happen within the click itself. The test then ends while
            // the new search may still be running, which the wizard's destructor has to cope with.
            QCOMPARE(wizard.currentPage(), wizard.progressPage());
            QVERIFY(!wizard.logger()->containsId(0x83e8d6ee_msg));
        }
    }

    // Artist, album and title of each file (null: no combined tag) -> the prefilled texts.
    void prefill_data()
    {
        QTest::addColumn<QList<FileTags>>("files");
        QTest::addColumn<QStringList>("texts");
        // Only this row expects a title. The rows with several files expect none, even the last
        // two, where all three files share the title T.
        QTest::newRow("one file") << QList<FileTags>{{"X", "A", "T"}} << QStringList{"X", "A", "T"};
        QTest::newRow("one of two without artist")
            << QList<FileTags>{{"X", "A", "T"}, {"", "A", "U"}} << QStringList{"", "A", ""};
        // A file without a tag does not stand in the way of the artist X, whereas in the row above
        // a tagged file that merely lacks the artist leaves the field empty.
        QTest::newRow("one of two without tag")
            << QList<FileTags>{{QString(), QString(), QString()}, {"X", "A", "T"}} << QStringList{"X", "A", ""};
        // X and A each occur in two of the three files and are taken, although one file disagrees
        // in each case.
        QTest::newRow("two of three")
            << QList<FileTags>{{"X", "A", "T"}, {"Y", "A", "T"}, {"X", "B", "T"}} << QStringList{"X", "A", ""};
        // No value has a majority here, and the expected artist and album are those of the first
        // file.
        QTest::newRow("all differ")
            << QList<FileTags>{{"X", "A", "T"}, {"Y", "B", "T"}, {"Z", "C", "T"}} << QStringList{"X", "A", ""};
    }

    // The wizard is built after load() and is not shown for these checks; the texts are in place
    // as soon as the constructor is done.
    void prefill()
    {
        QFETCH(QList<FileTags>, files);
        QFETCH(QStringList, texts);
        load(files);
        DbTaggerWizard wizard(DbTaggerWizard::TagLookup, _window);
        QCOMPARE(wizard.audioFiles().size(), files.size());
        // The files are expected in the order of their names. The comparison is strict, so the
        // same file listed twice would fail as well. With a single file the loop does nothing.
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
        // For tags one text that is not blank is enough, whichever it is. Blanks and tabs count as
        // empty, so the row after this one is refused too.
        QTest::newRow("tags, nothing") << tags << QStringList{"", "", ""} << false;
        QTest::newRow("tags, blanks") << tags << QStringList{" ", "\t", "  "} << false;
        QTest::newRow("tags, title alone") << tags << QStringList{"", "", "T"} << true;
        // For covers the artist is required, and with it an album or a title. Album and title
        // without an artist are refused, and so is an artist with an album of one blank.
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
        // Makes sure that nothing was prefilled, so the three texts set below are the whole input.
        QVERIFY(wizard.audioFiles().isEmpty());
        wizard.show();
        wizard.inputPage()->artistEdit()->setText(texts.at(0));
        wizard.inputPage()->albumEdit()->setText(texts.at(1));
        wizard.inputPage()->titleEdit()->setText(texts.at(2));
        // The page's own verdict and the button are compared separately, so a button that is not
        // updated after the last change of text is noticed.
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

    // The wizard lives on the heap so that its destruction is a step of the test, carried out
    // while the searches are still unanswered.
    void cancel()
    {
        QFETCH(DbTaggerWizard::LookupMode, mode);
        const QString key = mode == DbTaggerWizard::TagLookup ? CatalogueLookups::manualSearchApiId()
                                                              : CatalogueLookups::coverSearchApiId();
        // Two silent answers, one for the search that is cancelled and one for the search started
        // after it. With only one, the second search could finish and the closing below would no
        // longer meet a running call.
        _service.faults().add(key, ServiceFault::silence(), 2);
        // Lives until the end of the function and so covers the delete as well, where a destructor
        // that waits for a silent service would hang.
        TestSupport::Watchdog watchdog("closing the database tagger during a search", 20);
        auto *wizard = new DbTaggerWizard(mode, _window);
        wizard->show();
        wizard->inputPage()->artistEdit()->setText(QStringLiteral("lanterns"));
        wizard->inputPage()->albumEdit()->setText(QStringLiteral("harbour lights"));
        wizard->nextButton()->click();
        QCOMPARE(wizard->currentPage(), wizard->progressPage());
        // Waits until the call is in the service's log. Otherwise the cancel could come before
        // anything was sent and would not test a worker that waits for an answer.
        QVERIFY(QTest::qWaitFor([this, &key] { return !_service.log().entriesOf(key).isEmpty(); }, 10000));
        TestSupport::saveScreenshot(wizard, QStringLiteral("dbtagger-progress"));
        // During a search reject() only cancels it: the wizard must stay visible and be back on
        // the input page without any event loop in between.
        wizard->reject();
        QCOMPARE(wizard->currentPage(), wizard->inputPage());
        QVERIFY(wizard->isVisible());

        wizard->nextButton()->click();
        QCOMPARE(wizard->currentPage(), wizard->progressPage());
        delete wizard;
    }

    // A search of the stand-in, the artist typed on the input page and the number of files ->
    // the artists offered and the one chosen, the studio filter, the album table and the release
    // shown first.
    void selectionFill_data()
    {
        // Artist and album make up the search that fills the result. The typed text goes to the
        // input page and decides which artist is chosen, so the two can differ within a row.
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("album");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("files");
        QTest::addColumn<QStringList>("artists");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("studio");
        QTest::addColumn<QStringList>("rows");
        // Whether the link to other versions is visible. It is compared only in rows that expect a
        // release.
        QTest::addColumn<bool>("versions");
        QTest::addColumn<QString>("release");
        const QString canadian = QStringLiteral("Ada Quill (Canadian jazz pianist)");
        const QString english = QStringLiteral("Ada Quill (English singer-songwriter)");
        const QString lowland = QStringLiteral("2009|Ada Quill|Lowland Songs|Album");
        const QString firstCd = QStringLiteral("Lowland Songs|CD|7|2009-05-04");
        // The typed text has other capitals and outer blanks and still matches. Since it matches
        // both artists, the score decides between them.
        QTest::newRow("typed name of two artists: the larger score, its studio albums")
            << "ada quill" << "" << " ada QUILL " << 0 << QStringList{canadian, english} << english << "checked"
            << QStringList{lowland} << true << firstCd;
        QTest::newRow("nothing typed, several artists: all of them, newest first")
            << "ada quill" << "" << "" << 0 << QStringList{"All artists", canadian, english} << "All artists" << "checked"
            << QStringList{"2015|Ada Quill|Snowline|Album", lowland} << false << "Snowline|CD|6|2015-02-10";
        // The chosen artist has no groups, so the table stays empty, no release is shown and Next
        // is off. The better name match is kept all the same.
        QTest::newRow("exact name beats a larger score, even without groups")
            << "lanterns" << "" << "Lanterns" << 0
            << QStringList{"Lanterns (German electronic duo)", "The Lanterns (British indie band)"}
            << "Lanterns (German electronic duo)" << "hidden" << QStringList{} << false << "";
        QTest::newRow("one artist, nothing typed: no all-artists item")
            << "the lanterns" << "" << "" << 0 << QStringList{"The Lanterns (British indie band)"}
            << "The Lanterns (British indie band)" << "hidden" << QStringList{"2004|The Lanterns|Harbour Lights|Album"}
            << true << "Harbour Lights|CD|10|2004-03-15";
        QTest::newRow("no artist: various artists alone")
            << "" << "harbour lights" << "" << 0 << QStringList{"Various artists"} << "Various artists" << "hidden"
            << QStringList{"2004|The Lanterns|Harbour Lights|Album"} << true << "Harbour Lights|CD|10|2004-03-15";
        // Three files fit neither the CD of seven tracks nor the edition of 4 + 4, so the choice
        // is the same as with no files at all.
        QTest::newRow("three files: no track count")
            << "ada quill" << "" << "Ada Quill" << 3 << QStringList{canadian, english} << english << "checked"
            << QStringList{lowland} << true << firstCd;
        // Four files match one disc of the 4 + 4 edition, and eight files in the next row match
        // both discs together, 4 + 4 = 8. Both therefore prefer it to the older CD of seven
        // tracks.
        QTest::newRow("four files: the version with a disc of four")
            << "ada quill" << "" << "Ada Quill" << 4 << QStringList{canadian, english} << english << "checked"
            << QStringList{lowland} << true << "Lowland Songs (Anniversary Edition)|2×CD|4 + 4|2019-05-04";
        QTest::newRow("eight files: the version of eight tracks")
            << "ada quill" << "" << "Ada Quill" << 8 << QStringList{canadian, english} << english << "checked"
            << QStringList{lowland} << true << "Lowland Songs (Anniversary Edition)|2×CD|4 + 4|2019-05-04";
    }

    void selectionFill()
    {
        QFETCH(QString, artist);
        QFETCH(QString, album);
        QFETCH(QString, typed);
        QFETCH(int, files);
        QFETCH(QStringList, artists);
        QFETCH(QString, current);
        QFETCH(QString, studio);
        QFETCH(QStringList, rows);
        QFETCH(bool, versions);
        QFETCH(QString, release);
        // Empty tags keep the input page from being prefilled with an artist, so only the number
        // of files plays a part.
        if (files > 0)
            load(sameTags(files, FileTags{"", "", ""}));
        DbTaggerWizard wizard(DbTaggerWizard::TagLookup, _window);
        QCOMPARE(wizard.audioFiles().size(), files);
        wizard.show();
        const ManualLookupApiCall::Result result = search(artist, album, &wizard);
        // Has to be set before setLookupResult(), which chooses the current artist by the text on
        // the input page at that moment.
        wizard.inputPage()->artistEdit()->setText(typed);
        DbTaggerSelectionPage *page = wizard.selectionPage();
        // Brings up the page directly, without a search by the wizard, so the service sees just
        // the search made above and the release lookup that the page itself starts.
        wizard.showPage(page, CommonDialogPage::DirectUpdate);
        page->setLookupResult(result);

        QCOMPARE(itemTexts(page->artistList()), artists);
        // Guards the next line, which would otherwise read the text of a null item.
        QVERIFY(page->artistList()->currentItem());
        QCOMPARE(page->artistList()->currentItem()->text(), current);
        QCOMPARE(studioState(page), studio);
        QCOMPARE(rowTexts(page->albumTable()), rows);
        QCOMPARE(shownRelease(page), release);
        // The shown release, the current album and the Next button must agree: either all three
        // are there or none is.
        QCOMPARE(page->currentAlbum() != nullptr, !release.isEmpty());
        QCOMPARE(wizard.nextButton()->isEnabled(), !release.isEmpty());
        if (!release.isEmpty()) {
            QCOMPARE(page->albumTable()->currentRow(), 0);
            QCOMPARE(page->versionLabel()->isVisibleTo(page), versions);
            QCOMPARE(page->currentAlbum()->group, page->currentAlbumGroup());
            // The track list shows the release: its row, and under it its mediums.
            QCOMPARE(page->trackView()->model()->rowCount(), 1);
            // A release of 2×CD has two rows below its own, a single CD has one.
            QCOMPARE(page->trackView()->model()->rowCount(page->trackView()->model()->index(0, 0)),
                     page->currentAlbum()->mediums().size());
        }
        // Only the group shown is fetched.
        QCOMPARE(lookedUpGroups(), page->currentAlbumGroup() ? QList<int>{page->currentAlbumGroup()->id} : QList<int>{});
        // Each run of characters other than small letters and digits becomes one hyphen, so the
        // row "three files: no track count" gives "three-files-no-track-count", which is usable as
        // a file name.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^a-z0-9]+"), "-");
        TestSupport::saveScreenshot(&wizard, QStringLiteral("dbtagger-selection-%1").arg(tag));
    }

    // The studio filter keeps the user's choice while an artist without a choice is current, and
    // a group's releases are fetched once.
    void selectionStudioFilter()
    {
        DbTaggerWizard wizard(DbTaggerWizard::TagLookup, _window);
        wizard.show();
        const ManualLookupApiCall::Result result = search(QStringLiteral("ada quill"), QString(), &wizard);
        // An empty artist text makes "All artists" the current item, so the table starts with the
        // studio albums of both artists.
        wizard.inputPage()->artistEdit()->clear();
        DbTaggerSelectionPage *page = wizard.selectionPage();
        wizard.showPage(page, CommonDialogPage::DirectUpdate);
        page->setLookupResult(result);
        const QString snowline = QStringLiteral("2015|Ada Quill|Snowline|Album");
        const QString lowland = QStringLiteral("2009|Ada Quill|Lowland Songs|Album");
        const QString live = QStringLiteral("2012|Ada Quill|Live at the Granary|Live album");
        QCOMPARE(rowTexts(page->albumTable()), QStringList({snowline, lowland}));

        // Unchecked by the user: every group, and the current one stays current.
        page->studioCheckBox()->click();
        QCOMPARE(studioState(page), QStringLiteral("unchecked"));
        QCOMPARE(page->currentAlbumGroup()->name, QStringLiteral("Snowline"));
        QCOMPARE(page->albumTable()->item(page->albumTable()->currentRow(), 2)->text(), QStringLiteral("Snowline"));
        // The two studio albums and the live album that the filter had held back.
        QCOMPARE(page->albumTable()->rowCount(), 3);

        // The Canadian has studio albums only; the English one both kinds, and her list comes back
        // as the user left it.
        const QList<std::pair<int, QStringList>> steps{{1, {snowline}}, {2, {live, lowland}}};
        for (const auto &step : steps) {
            page->artistList()->setCurrentRow(step.first);
            QCOMPARE(rowTexts(page->albumTable()), step.second);
        }
        QCOMPARE(studioState(page), QStringLiteral("unchecked"));
        page->studioCheckBox()->click();
        QCOMPARE(rowTexts(page->albumTable()), QStringList({lowland}));
        page->artistList()->setCurrentRow(1);
        // This state also implies that the box is not checked while it is disabled. The "checked"
        // expected for the next artist must therefore come from the remembered choice and not from
        // the box.
        QCOMPARE(studioState(page), QStringLiteral("disabled"));
        page->artistList()->setCurrentRow(2);
        QCOMPARE(studioState(page), QStringLiteral("checked"));
        QCOMPARE(rowTexts(page->albumTable()), QStringList({lowland}));

        // A sort chosen in the header survives a refill.
        page->studioCheckBox()->click();
        // By year, ascending, which is the opposite of the order the page starts with. After the
        // refill the album of 2009 comes first; without the kept sort it would be the one of 2015.
        page->albumTable()->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
        page->artistList()->setCurrentRow(0);
        QCOMPARE(rowTexts(page->albumTable()).first(), lowland);
        // Snowline is current first and gives 1005. Unchecked, the English singer's list starts
        // with the live album, 1003. With the filter on again, Lowland Songs follows as 1004. All
        // later changes return to groups already fetched and add nothing.
        QCOMPARE(lookedUpGroups(), QList<int>({1005, 1003, 1004}));
    }

    // The version dialog lists the group's releases by date, then country, with the current one
    // selected; Cancel keeps the release, OK and a double click take the one chosen.
    void selectionVersionDialog()
    {
        // Two files fit no version's track count, so the dialog starts from the default release.
        // The artist in the tags selects the English singer without a click.
        load(sameTags(2, FileTags{"Ada Quill", "Lowland Songs", ""}));
        DbTaggerWizard wizard(DbTaggerWizard::TagLookup, _window);
        wizard.show();
        const ManualLookupApiCall::Result result = search(QStringLiteral("ada quill"), QStringLiteral("lowland"), &wizard);
        DbTaggerSelectionPage *page = wizard.selectionPage();
        wizard.showPage(page, CommonDialogPage::DirectUpdate);
        page->setLookupResult(result);
        QCOMPARE(page->artistList()->currentItem()->text(), QStringLiteral("Ada Quill (English singer-songwriter)"));
        QCOMPARE(shownRelease(page), QStringLiteral("Lowland Songs|CD|7|2009-05-04"));
        QVERIFY(page->versionLabel()->isVisible());

        // Date, country and format of each row as shown, and the row selected.
        const auto shownVersions = [](QDialog *dialog, int *selected) {
            // If the dialog has no such table, the list stays empty and the row becomes -1, so the
            // comparison after the dialog fails instead of the lambda crashing. Columns 4, 5 and 2
            // hold date, country and format.
            auto *table = dialog->findChild<ExtTableWidget *>();
            QStringList rows;
            for (int row = 0; table && row < table->rowCount(); ++row)
                rows.append(QStringList{table->item(row, 4)->text(), table->item(row, 5)->text(), table->item(row, 2)->text()}
                                .join(QLatin1Char('|')));
            *selected = table ? table->currentRow() : -1;
            return rows;
        };
        // The worldwide release names its region.
        const QStringList versions{"2009-05-04|United Kingdom|CD", "2009-05-04|United States|Cassette",
                                   "2019-05-04|World|2×CD"};
        // Only moves the selection. Whether it counts is decided by how the dialog is closed.
        const auto pick = [](QDialog *dialog, int row) {
            dialog->findChild<ExtTableWidget *>()->setCurrentCell(row, 0);
        };
        QStringList seen;
        // Starts at -1, so a dialog that never opened cannot look like one with its first row
        // selected.
        int selected = -1;
        {
            // Both answers are registered before the link is activated, because the dialog blocks
            // inside that signal. They are used in turn, the first for the cancelled dialog and
            // the second for the accepted one.
            TestSupport::ModalAnswerer answerer;
            answerer.answerExec("CommonDialog", 0xc94e1962_msg, [&](QDialog *dialog) {
                seen = shownVersions(dialog, &selected);
                TestSupport::saveScreenshot(dialog, QStringLiteral("dbtagger-versions"));
                // Another row is chosen before the cancel, so the test shows that a changed
                // selection is dropped and not just that nothing was touched.
                pick(dialog, 1);
                return int(QDialog::Rejected);
            });
            answerer.answerExec("CommonDialog", 0xc94e1962_msg, [&](QDialog *dialog) {
                pick(dialog, 1);
                return int(QDialog::Accepted);
            });
            emit page->versionLabel()->linkActivated(QStringLiteral("."));
            QCOMPARE(seen, versions);
            QCOMPARE(selected, 0);
            QCOMPARE(shownRelease(page), QStringLiteral("Lowland Songs|CD|7|2009-05-04"));
            emit page->versionLabel()->linkActivated(QStringLiteral("."));
            QVERIFY(answerer.isDone());
        }
        QCOMPARE(shownRelease(page), QStringLiteral("Lowland Songs|Cassette|7|2009-05-04"));
        // The cassette and the CD share their date and track count, so the country confirms that
        // the second row's release was really taken.
        QCOMPARE(QStringList(page->currentAlbum()->releaseEvents.keys()), QStringList{"US"});
        QVERIFY(wizard.nextButton()->isEnabled());

        // A double click takes its row, and the dialog opens on the current release.
        {
            TestSupport::ModalAnswerer answerer;
            answerer.answerExec("CommonDialog", 0xc94e1962_msg, [&](QDialog *dialog) {
                // Read before the pick, so it tells which row the dialog opened on: row 1, the
                // cassette accepted above.
                shownVersions(dialog, &selected);
                pick(dialog, 2);
                emit dialog->findChild<ExtTableWidget *>()->cellDoubleClickReleased(2, 0);
                // Returns the dialog's own result instead of a fixed one. The release can change
                // only if the double click itself accepted the dialog.
                return dialog->result();
            });
            page->selectAlbumVersion();
            QVERIFY(answerer.isDone());
        }
        QCOMPARE(selected, 1);
        QCOMPARE(shownRelease(page), QStringLiteral("Lowland Songs (Anniversary Edition)|2×CD|4 + 4|2019-05-04"));
        // Three openings of the dialog and two changes of version needed no further lookup, since
        // the group's releases had come with the first one.
        QCOMPARE(lookedUpGroups(), QList<int>{1004});
    }

    // The whole road through the wizard: search, the selection page, Next and Back; and a release
    // lookup that fails leaves the selection page without a release behind the error page.
    void selectionRoute_data()
    {
        QTest::addColumn<bool>("lookupFails");
        QTest::newRow("releases found") << false;
        QTest::newRow("release lookup fails") << true;
    }

    // Both rows end with the same release on the selection page; the failing one takes a detour
    // over the error page and a second search.
    void selectionRoute()
    {
        QFETCH(bool, lookupFails);
        // The search itself succeeds and only the lookup of the group's releases fails, so the
        // selection page is already filled when the error page appears.
        if (lookupFails)
            _service.faults().add(CatalogueLookups::releaseGroupLookupApiId(), ServiceFault::httpStatus(500));
        load(sameTags(4, FileTags{"Ada Quill", "Lowland Songs", ""}));
        DbTaggerWizard wizard(DbTaggerWizard::TagLookup, _window);
        wizard.show();
        QCOMPARE(wizard.inputPage()->artistEdit()->text(), QStringLiteral("Ada Quill"));
        wizard.nextButton()->click();
        QVERIFY(waitForResult(wizard));
        DbTaggerSelectionPage *page = wizard.selectionPage();
        // Checked before the two cases part, because the group found by the search must be there
        // even when its releases could not be fetched.
        QCOMPARE(page->albumGroups().size(), 1);
        QCOMPARE(page->currentAlbumGroup(), page->albumGroups().first());

        if (lookupFails) {
            QCOMPARE(wizard.currentPage(), wizard.errorPage());
            QVERIFY(!wizard.logger()->events().isEmpty());
            QVERIFY(!wizard.nextButton()->isEnabled());
            // Unlike in routes(), Back leads from the error page to the selection page here, since
            // that is where the failed lookup started.
            wizard.backButton()->click();
            QCOMPARE(wizard.currentPage(), page);
            QVERIFY(!page->currentAlbum());
            QCOMPARE(shownRelease(page), QString());
            QVERIFY(!wizard.nextButton()->isEnabled());
            TestSupport::saveScreenshot(&wizard, QStringLiteral("dbtagger-selection-no-release"));
            // A new search asks again.
            wizard.backButton()->click();
            QCOMPARE(wizard.currentPage(), wizard.inputPage());
            wizard.nextButton()->click();
            QVERIFY(waitForResult(wizard));
        }
        QCOMPARE(wizard.currentPage(), page);
        QCOMPARE(shownRelease(page), QStringLiteral("Lowland Songs (Anniversary Edition)|2×CD|4 + 4|2019-05-04"));
        QVERIFY(wizard.nextButton()->isEnabled());
        QVERIFY(wizard.backButton()->isVisible());
        // Kept as a pointer: after Next and Back the page must still hold the very same album, not
        // an equal one made anew.
        DbAlbum *chosen = page->currentAlbum();

        // The track assignment page follows once the wizard has one, the preview page until then.
        wizard.nextButton()->click();
        const QByteArray after = wizard.currentPage()->metaObject()->className();
        // The page is compared by class name, so the page's header need not be included. The
        // second argument prints the name of an unexpected page on failure.
        QVERIFY2(wizard.currentPage() == wizard.previewPage() || after == "DbTaggerAssignmentPage", after.constData());
        wizard.backButton()->click();
        QCOMPARE(wizard.currentPage(), page);
        QCOMPARE(page->currentAlbum(), chosen);
        // In the failing row the group is asked for twice, once in vain and once by the repeated
        // search. Going to the next page and back adds no call.
        QCOMPARE(lookedUpGroups(), lookupFails ? QList<int>({1004, 1004}) : QList<int>{1004});
        wizard.backButton()->click();
        QCOMPARE(wizard.currentPage(), wizard.inputPage());
        QCOMPARE(wizard.lastRegularPage(), wizard.inputPage());
    }

    // Image size -> the tile's size and the place of the scaled image on it.
    void imageTile_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("tile");
        QTest::addColumn<QRect>("picture");
        // The image is fitted into 250 by 250 and centred on a width of 300. Above it lie 25
        // pixels plus half of the unused height: 800 by 400 becomes 250 by 125, its top is 25 + 62
        // = 87, its left edge (300 - 250) / 2 = 25, and the tile is 87 + 125 = 212 high.
        QTest::newRow("wide, scaled") << QSize(800, 400) << QSize(300, 212) << QRect(25, 87, 250, 125);
        QTest::newRow("tall, scaled") << QSize(100, 300) << QSize(300, 275) << QRect(108, 25, 83, 250);
        // Smaller images are not enlarged. The top is 25 + (250 - 100) / 2 = 100 and the tile 100
        // + 100 = 200 high.
        QTest::newRow("small, kept") << QSize(200, 100) << QSize(300, 200) << QRect(50, 100, 200, 100);
    }

    // The picture is one plain colour, so a few pixels at its edges are enough to find where it
    // lies on the transparent tile.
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
        // QRect::bottomRight() is the last pixel inside the rectangle, which for these tiles lies
        // in the tile's bottom row; there is no margin below the picture.
        QCOMPARE(plain.pixelColor(picture.bottomRight()), QColor(Qt::red));
        // The pixels just above and just left of the picture are transparent, so together with the
        // two corners they fix its place and size.
        QCOMPARE(plain.pixelColor(picture.left(), picture.top() - 1).alpha(), 0);
        QCOMPARE(plain.pixelColor(picture.left() - 1, picture.bottom()).alpha(), 0);
        // The check mark sits in the image's lower right corner.
        const QImage checked = DbTaggerImageSelectionPage::createImageTile(coded, true).toImage();
        QCOMPARE(checked.size(), tile);
        // The 32 by 32 square that ends in the picture's last pixel must differ, while the strip
        // to the left of the picture, compared below, must stay the same.
        QVERIFY(checked.copy(picture.right() - 31, picture.bottom() - 31, 32, 32)
                != plain.copy(picture.right() - 31, picture.bottom() - 31, 32, 32));
        QCOMPARE(checked.copy(0, 0, picture.left(), tile.height()), plain.copy(0, 0, picture.left(), tile.height()));
    }

    // Preferred size and the covers (image type, provider position, side, downloaded) -> which
    // ones start selected.
    void defaultChoice_data()
    {
        QTest::addColumn<int>("preferredSize");
        // The four lists from here on run in parallel, one entry per cover. The provider is given
        // as its position in the preferred order, so a lower number is the better rank.
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QList<int>>("providers");
        QTest::addColumn<QList<int>>("sides");
        QTest::addColumn<QList<bool>>("downloaded");
        QTest::addColumn<QList<bool>>("selected");
        QTest::addColumn<QStringList>("tabs");
        const QStringList front{"Front cover"};
        QTest::newRow("both reach the size, equal ranks") << 500 << QList<int>{1, 1} << QList<int>{0, 0} << QList<int>{500, 1200}
                                                          << QList<bool>{true, true} << QList<bool>{true, false} << front;
        // The same two covers as in the row above; only the preferred size has gone, and the
        // choice moves from the first to the larger one.
        QTest::newRow("no preferred size, the larger") << 0 << QList<int>{1, 1} << QList<int>{0, 0} << QList<int>{500, 1200}
                                                       << QList<bool>{true, true} << QList<bool>{false, true} << front;
        // The cover of 300 has the better provider but stays below 500, so the one of 600 wins. In
        // the next row both reach the size, and the provider decides.
        QTest::newRow("reaching the size beats the rank") << 500 << QList<int>{1, 1} << QList<int>{0, 1} << QList<int>{300, 600}
                                                          << QList<bool>{true, true} << QList<bool>{false, true} << front;
        QTest::newRow("rank among those reaching") << 500 << QList<int>{1, 1} << QList<int>{1, 0} << QList<int>{600, 600}
                                                   << QList<bool>{true, true} << QList<bool>{false, true} << front;
        // Both are selected although they share a tab: a cover is chosen for each image type, not
        // for each tab.
        QTest::newRow("tray and sticker on the other tab") << 500 << QList<int>{9, 10} << QList<int>{0, 0} << QList<int>{500, 500}
                                                           << QList<bool>{true, true} << QList<bool>{true, true}
                                                           << QStringList{"Other"};
        // The front cover was not downloaded, so it gets no tab and is not selected, but it keeps
        // its place in the list of selections.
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
        // Written after the shared settings, so that the row's own size is the one that counts.
        QVERIFY(Settings::setIntValue(ImageHandler::preferredArtworkSizeSetting, preferredSize));
        const QStringList known = ImageHandler::preferredProviders();
        // The rows use the positions 0 and 1, which the list of known providers has to cover.
        QVERIFY(known.size() >= 2);
        ManualImageLookupApiResult result;
        for (int i = 0; i < types.size(); ++i) {
            DbAlbumImage image;
            image.type = static_cast<DbAlbumImageType>(types.at(i));
            image.provider = known.at(providers.at(i));
            QImage picture(sides.at(i), sides.at(i), QImage::Format_RGB32);
            picture.fill(Qt::blue);
            // An empty CodedImage marks a cover that was listed but not downloaded.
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
        // The link is offered exactly when at least one cover has not been downloaded. The wizard
        // is not shown, hence the question relative to the page.
        QCOMPARE(page->downloadLinkLabel()->isVisibleTo(page), downloaded.contains(false));

        // A click toggles a tile and its check mark, a second one restores both.
        auto *list = qobject_cast<QListWidget *>(page->tabs()->widget(0));
        QVERIFY(list);
        QListWidgetItem *item = list->item(0);
        // The tile carries the index of its cover, which need not be its place on the tab. In the
        // last row the first tile belongs to cover 1, because cover 0 has none.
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
        // Every size of the cover fails, several times over, so neither a smaller size nor a
        // repeated request can deliver it.
        for (const auto &size : failing->sizes)
            _service.faults().add(metadataservice::ServiceCatalogue::coverPath(failing->id, size.width, size.height),
                                  ServiceFault::httpStatus(404), 5);
        // Artist and album are the same in both files and are prefilled, so Next can be clicked
        // without typing anything.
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
        // The search fetches just one picture. The others are listed without data until the link
        // is used.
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
        // Compared straight after the signal, so the download has to be finished by the time the
        // signal returns. The one cover left out is the failing one.
        QCOMPARE(page->lookupResult().downloadedImageCount(), result.covers.size() - 1);
        QVERIFY(page->downloadLinkLabel()->isVisible());
        QVERIFY(page->downloadLinkLabel()->text().contains(QLatin1String("1 more")));
        // Newly downloaded covers must not change the selection, even where they bring a new image
        // type.
        QCOMPARE(page->selected().count(true), 1);

        // Also the back cover, from its own tab.
        int back = -1;
        for (int t = 0; t < page->tabs()->count(); ++t) {
            auto *list = qobject_cast<QListWidget *>(page->tabs()->widget(t));
            for (int i = 0; list && i < list->count(); ++i) {
                const int index = list->item(i)->data(Qt::UserRole).toInt();
                // Goes by the cover's type and not by the tab's title, using the index stored in
                // each tile.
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
        // The preview is built a second time after going back. The stored covers are counted
        // below, so artwork applied twice would be noticed.
        wizard.backButton()->click();
        QCOMPARE(wizard.currentPage(), page);
        wizard.nextButton()->click();
        QCOMPARE(wizard.currentPage(), wizard.imagePreviewPage());
        const int steps = _window->operationQueue()->undoStack().size();
        wizard.okButton()->click();
        // Both files are changed in a single step, so one undo takes back the whole wizard.
        QCOMPARE(_window->operationQueue()->undoStack().size(), steps + 1);
        for (const AudioFile *file : wizard.audioFiles()) {
            QList<QByteArray> stored;
            QList<ArtworkTagType> types;
            for (const TagItem *item : file->tag(AudioTagType::All)->tagItems(TagItemType::Artwork)) {
                const auto *artwork = static_cast<const ArtworkTagItem *>(item);
                stored.append(artwork->image().data());
                types.append(artwork->artworkType());
            }
            // Lists are compared, not sets: the front cover has to come before the back cover, and
            // nothing else may be stored.
            QCOMPARE(types, QList<ArtworkTagType>({page->lookupResult().covers.at(front).first.artworkType(),
                                                   page->lookupResult().covers.at(back).first.artworkType()}));
            // The bytes must equal the downloaded data, which rules out that a picture was scaled
            // or encoded again on the way into the tag.
            QCOMPARE(stored, QList<QByteArray>({page->lookupResult().covers.at(front).second.data(),
                                                page->lookupResult().covers.at(back).second.data()}));
        }
    }

    // The stand-in's tray and sticker covers share the tab of other covers once downloaded; the
    // wide sticker becomes a wide tile.
    void coversOfOtherTypes()
    {
        // No files are loaded here, so the search texts are typed in and only the display of the
        // covers is checked.
        TestSupport::setAutomaticLookupSettings();
        DbTaggerWizard wizard(DbTaggerWizard::ArtworkLookup, _window);
        wizard.show();
        wizard.inputPage()->artistEdit()->setText(QStringLiteral("Ada Quill"));
        wizard.inputPage()->albumEdit()->setText(QStringLiteral("Snowline"));
        wizard.nextButton()->click();
        QVERIFY(waitForResult(wizard));
        DbTaggerImageSelectionPage *page = wizard.imageSelectionPage();
        QCOMPARE(wizard.currentPage(), page);
        QCOMPARE(page->lookupResult().covers.size(), 3);
        // How many covers the search already brought does not matter for this test; the link is
        // used only if some are left.
        if (page->lookupResult().downloadedImageCount() < 3)
            emit page->downloadLinkLabel()->linkActivated(QStringLiteral("."));
        QCOMPARE(page->lookupResult().downloadedImageCount(), 3);
        QStringList tabs;
        for (int i = 0; i < page->tabs()->count(); ++i)
            tabs.append(page->tabs()->tabText(i));
        QCOMPARE(tabs, QStringList({"Front cover", "Other"}));
        // The second tab is the shared one, as the comparison of the titles has just confirmed.
        auto *other = qobject_cast<QListWidget *>(page->tabs()->widget(1));
        QVERIFY(other);
        QMap<int, QSize> tiles; // cover type -> tile size
        for (int i = 0; i < other->count(); ++i) {
            const int index = other->item(i)->data(Qt::UserRole).toInt();
            const auto &cover = page->lookupResult().covers.at(index);
            if (cover.first.type == DbAlbumImageType::Sticker)
                QCOMPARE(cover.second.size(), QSize(800, 400));
            tiles.insert(int(cover.first.type), other->item(i)->data(Qt::DecorationRole).value<QPixmap>().size());
        }
        // The sticker of 800 by 400 gives 300 by 212, as worked out for the same size in
        // imageTile_data(). The tray's tile has the full height, 25 + 250 = 275.
        QCOMPARE(tiles, (QMap<int, QSize>{{9, QSize(300, 275)}, {10, QSize(300, 212)}}));
        page->tabs()->setCurrentIndex(1);
        TestSupport::saveScreenshot(&wizard, QStringLiteral("dbtagger-covers-other"));
    }

    // The seven tracks of the release the page offers, tagged with "update all tags" and saved:
    // the file holds what the wizard showed of the release (date, country, track count) and of its
    // track, as the automatic tagger writes it, also where the service's answer does not repeat it.
    void shownReleaseValuesSaved()
    {
        // The order is that of the release's tracks, since the expected track number is the
        // position in this list plus one.
        const QStringList titles{"Lowland",    "Flood Meadow", "Reed Cutter",        "Tide Mill",
                                 "Drove Road", "Heron Light",  "Sluice Gate Lullaby"};
        QList<FileTags> tags;
        for (const QString &title : titles)
            tags.append({"Ada Quill", "Lowland Songs", title});
        // Seven files match the CD of seven tracks, so this release is offered without a choice by
        // the user.
        load(tags);
        DbTaggerWizard wizard(DbTaggerWizard::TagLookup, _window);
        wizard.show();
        wizard.nextButton()->click();
        QVERIFY(waitForResult(wizard));
        DbTaggerSelectionPage *page = wizard.selectionPage();
        QCOMPARE(wizard.currentPage(), page);
        QCOMPARE(shownRelease(page), QStringLiteral("Lowland Songs|CD|7|2009-05-04"));
        QCOMPARE(page->infoLabel(DbTaggerSelectionPage::ReleaseCountryInfo)->text(), QStringLiteral("United Kingdom"));
        wizard.nextButton()->click();
        QCOMPARE(QByteArray(wizard.currentPage()->metaObject()->className()), QByteArray("DbTaggerAssignmentPage"));
        wizard.nextButton()->click();
        QCOMPARE(wizard.currentPage(), wizard.previewPage());
        // The update set is only checked, not chosen: "update all" has to be the one preselected
        // here.
        QCOMPARE(wizard.previewPage()->previewWidget()->updateSetSelector()->selectedUpdateSet().id,
                 UpdateSet::updateAllSet().id);
        wizard.okButton()->click();
        const QList<const AudioFile *> files(wizard.audioFiles().cbegin(), wizard.audioFiles().cend());
        QCOMPARE(files.size(), titles.size());
        // Accepting the wizard changes the files in memory. They have to be saved before another
        // program can read them from disk.
        QVERIFY(AudioFileHandler::saveAudioFiles(files, false));

        for (const AudioFile *file : files) {
            // The tags are read back by the Python library mutagen, so an error shared by the
            // program's own writing and reading would still show. An empty object means that the
            // reading failed, and lastError() tells why.
            const QJsonObject seen = TestSupport::Oracle::mutagen(file->stream()->name());
            QVERIFY2(!seen.isEmpty(), qPrintable(TestSupport::Oracle::lastError()));
            const QJsonObject frames = seen.value("id3").toObject().value("frames").toObject();
            // Takes the first text of a frame. A frame that is absent gives an empty string
            // through the JSON defaults, so the comparison fails without a crash.
            const auto text = [&frames](const char *key) { return frames.value(key).toArray().first().toString(); };
            const QString title = text("TIT2");
            QVERIFY2(titles.contains(title), qPrintable(QJsonDocument(frames).toJson()));
            // The track is found by the title read from the file, not by the order of the files:
            // "Flood Meadow" is at index 1 and has to carry "2/7".
            QCOMPARE(text("TRCK"), QStringLiteral("%1/7").arg(titles.indexOf(title) + 1));
            QCOMPARE(text("TDRC"), QStringLiteral("2009-05-04"));
            // This frame is an object with its texts under "text", unlike the plain text frames
            // above. The file holds the code GB where the page showed United Kingdom.
            QCOMPARE(frames.value("TXXX:MusicBrainz Album Release Country").toObject().value("text").toArray(),
                     QJsonArray{QStringLiteral("GB")});
            QCOMPARE(text("TALB"), QStringLiteral("Lowland Songs"));
            QCOMPARE(text("TPE1"), QStringLiteral("Ada Quill"));
        }
    }

    // Shows the pages directly, without a search, so no operation is ever set on the preview
    // pages.
    void resultPages()
    {
        DbTaggerWizard wizard(DbTaggerWizard::TagLookup, _window);
        wizard.show();
        wizard.showPage(wizard.noResultPage(), CommonDialogPage::DirectUpdate);
        QLabel *hint = wizard.noResultPage()->hintLabel();
        const QString site = DbTaggerNoResultPage::databaseWebsite;
        // The top-level domain .invalid is reserved and never resolves, so even a link that
        // escaped the handler below would not reach a real site.
        QVERIFY(QUrl(site).host().endsWith(QLatin1String(".invalid")));
        QVERIFY(hint->text().contains(QStringLiteral("<a href=\"%1\">%1</a>").arg(site)));

        // The link reached by keyboard opens in the web browser.
        UrlCatcher catcher;
        // The handler is bound to the https scheme, so the link is caught only if it uses that
        // scheme.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        hint->setFocus();
        // Tab moves the focus to the link inside the label and Return activates it, with no mouse
        // involved.
        QTest::keyClick(hint, Qt::Key_Tab);
        QTest::keyClick(hint, Qt::Key_Return);
        // Taken back before the comparison, because a failed QCOMPARE returns at once and would
        // leave the handler pointing at the destroyed local catcher.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(catcher.urls, QList<QUrl>({QUrl(site)}));

        QVERIFY(wizard.tooManyResultsPage()->hintLabel()->text().contains(QLatin1String("too many")));
        QVERIFY(!wizard.tooManyResultsPage()->hintLabel()->openExternalLinks());

        // Pages that never got an operation close the wizard without applying anything.
        QVERIFY(!wizard.previewPage()->operation());
        QVERIFY(!wizard.imagePreviewPage()->operation());
        wizard.showPage(wizard.previewPage(), CommonDialogPage::DirectUpdate);
        QVERIFY(wizard.isLastPage(wizard.currentPage()));
        // Accepting on a last page whose operation is null has to end the dialog normally, with
        // the result Accepted.
        wizard.accept();
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
    }
};

} // namespace DbTaggerWizardTests

// The test class is declared in a source file, not in a header, so the generated moc code has to
// be included below it for its slots to be found and run.
QUAVERO_TEST_APP_MAIN(DbTaggerWizardTests::TestDbTaggerWizard)
#include "tst_dbtaggerwizard.moc"
