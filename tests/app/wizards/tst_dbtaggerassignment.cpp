// The database tagger's assignment of release tracks to files on the real main window: the
// automatic matching by disc number, track number and title, the table and its buttons, the row
// editor (a combo box over the release tree) and the block editor dialog, and the tagging
// operation built over the metadata service stand-in, applied, undone, saved and read back.
#include "support/LookupService.h"
#include "support/AppTestMain.h"

#include "support/MainWindowTest.h"
#include "support/ModalAnswerer.h"
#include "support/Oracle.h"
#include "support/Screenshot.h"

#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/model/AudioFileHandler.h"
#include "app/model/DbAlbumModel.h"
#include "app/model/OperationQueue.h"
#include "app/serverapi/DbAlbum.h"
#include "app/serverapi/DbAlbumGroup.h"
#include "app/serverapi/DbMedium.h"
#include "app/serverapi/DbTrack.h"
#include "app/serverapi/ReleaseGroupLookupApiCall.h"
#include "app/serverapi/ServerApiCall.h"
#include "app/widgets/AudioFileTableView.h"
#include "app/wizards/DbTaggerAssignmentDelegate.h"
#include "app/wizards/DbTaggerAssignmentEditorDialog.h"
#include "app/wizards/DbTaggerAssignmentPage.h"
#include "app/wizards/DbTaggerPreviewPage.h"
#include "app/wizards/DbTaggerWizard.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/CommonDialogErrorPage.h"
#include "guiutil/ExtComboBox.h"
#include "guiutil/ExtTableWidget.h"
#include "guiutil/ItemSelectionUtil.h"
#include "metadataservice/CatalogueLookups.h"
#include "metadataservice/MetadataService.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

namespace DbTaggerAssignmentTests {

namespace CatalogueLookups = metadataservice::CatalogueLookups;
using metadataservice::MetadataService;
using metadataservice::ServiceFault;

namespace {

// The numbers and title a test file carries; 0 and a null title leave the field out, and
// `untagged` leaves the file without a combined tag.
struct FileTags
{
    int disc = 0;
    int track = 0;
    QString title;
    bool untagged = false;
};

// A file made with tags(0, 0, "") still has a tag, only without these three fields; that is a
// different case from untagged(), where the whole tag goes.
FileTags tags(int disc, int track, const QString &title)
{
    FileTags result;
    result.disc = disc;
    result.track = track;
    result.title = title;
    return result;
}

// The numbers and title stay at their defaults and don't matter, because load() drops the tag and
// returns before it reads them.
FileTags untagged()
{
    FileTags result;
    result.untagged = true;
    return result;
}

// "disc.track" of a track, empty for none.
QString trackName(const DbTrack *track)
{
    // The empty string lets an expected list write "" for a file without a track, so a whole
    // assignment compares as one list of strings.
    if (!track)
        return QString();
    // Track 3 on the medium at position 2 gives "2.3". A track with no medium set gets disc 0, so
    // makeRelease() has to set the back pointer.
    return QStringLiteral("%1.%2").arg(track->medium ? track->medium->position : 0).arg(track->position);
}

} // namespace

} // namespace DbTaggerAssignmentTests
// The macro specialises a Qt template, so it must stand at global scope, after the full definition
// of FileTags and before the data functions use it; that is why the namespace is closed and opened
// again around it. With the element type declared, QList<FileTags> works as a column type too.
Q_DECLARE_METATYPE(DbTaggerAssignmentTests::FileTags)
namespace DbTaggerAssignmentTests {

// One service, one main window and one set of releases serve all the tests. Each data row brings
// its own files: load() inserts and selects them, a wizard made on the stack picks them up from
// the selection, and cleanup() takes them out again. The releases are read through const pointers
// and shared, so a test must not depend on changing them.
class TestDbTaggerAssignment : public QObject
{
    Q_OBJECT

    MetadataService _service;
    // The two folders are kept apart: this one is handed to the main window as its home, the other
    // one receives the copies of the fixture files.
    QTemporaryDir _home;
    QTemporaryDir _files;
    // Set once in initTestCase() and then used as the parent of every wizard and as the place the
    // files are inserted.
    AppMainWindow *_window = nullptr;
    // Three digits from here on, so that the folders sort as they were made.
    int _loaded = 100;
    // Passed as the parent of the groups and releases created here. As a member it lives as long
    // as the test object, so the plain pointers kept in the map stay usable from one test to the
    // next.
    QObject _records;
    // Keyed by the short names the data rows use in their release column. An unknown name gives a
    // null release, which the page takes as no release at all, so a new row needs its key inserted
    // in initTestCase().
    QMap<QString, const DbAlbum *> _albums;

    // The releases of a group as the stand-in gives them.
    const DbAlbum *fetchRelease(int groupId)
    {
        // The call writes its result into the group it was given, so the releases are read from
        // the group once execute_E has returned. A group that comes back without releases gives
        // null, which initTestCase() checks; of several releases only the first is used.
        auto *group = new DbAlbumGroup(&_records);
        group->id = groupId;
        ReleaseGroupLookupApiCall call({group}, nullptr);
        call.execute_E(nullptr);
        return group->albums().isEmpty() ? nullptr : group->albums().first();
    }

    // A release made here, one list of titles per disc; every track one second long per position.
    const DbAlbum *makeRelease(const QString &name, const QList<QStringList> &discs)
    {
        // Static, so that the ids go on counting over all releases made here and no two of their
        // tracks share one. The first track gets 900001, because the number is raised before it is
        // used.
        static int nextId = 900000;
        auto *album = new DbAlbum(&_records);
        album->name = name;
        album->artistCredit = QStringLiteral("Test Artist");
        QList<DbMedium *> mediums;
        for (int d = 0; d < discs.size(); ++d) {
            auto *medium = new DbMedium;
            medium->album = album;
            // Disc and track positions count from one while the loops count from zero; the
            // expected names such as "1.1" rely on this.
            medium->position = d + 1;
            QList<DbTrack *> tracks;
            for (int t = 0; t < discs.at(d).size(); ++t) {
                auto *track = new DbTrack;
                // Set before the track is handed over, as trackName() reads the disc number
                // through this pointer.
                track->medium = medium;
                track->id = ++nextId;
                track->position = t + 1;
                track->name = discs.at(d).at(t);
                track->artistCredit = album->artistCredit;
                track->length = 1000 * (t + 1);
                tracks.append(track);
            }
            medium->setTracks(tracks);
            mediums.append(medium);
        }
        album->setMediums(mediums);
        return album;
    }

    // Copies of a tagged MP3 (or of the fixtures named, one per file) with the given numbers and
    // titles, selected in the window, in the order the wizard lists them.
    QList<AudioFile *> load(const QList<FileTags> &wanted, QStringList fixtures = {})
    {
        // Starts after the fixtures the caller named, so the list ends up at least as long as the
        // wanted files. With no names given and three files wanted, all three are copies of the
        // same MP3.
        for (int i = fixtures.size(); i < wanted.size(); ++i)
            fixtures.append(QStringLiteral("mpeg/id3v24.mp3"));
        const QList<AudioFile *> files =
            TestSupport::insertFixtureCopies(_window, _files.path(), _loaded, fixtures, [&wanted](AudioFile *file, int i) {
                const FileTags &fields = wanted.at(i);
                if (fields.untagged) {
                    // There is no tag left to write fields into, hence the early return.
                    file->setTag(nullptr, AudioTagType::All);
                    return;
                }
                AudioTag *tag = file->tag(AudioTagType::All);
                // The fixture brings its own numbers and title. They are removed first, so that a
                // field left out in the test data is really missing and not the fixture's own
                // value; the fixture's other fields stay.
                for (TagItemType type : {TagItemType::DiscNumber, TagItemType::TrackNumber, TagItemType::Title})
                    tag->removeTagItems(type);
                if (fields.disc)
                    tag->setTagValue(TagItemType::DiscNumber, fields.disc, 0);
                if (fields.track)
                    tag->setTagValue(TagItemType::TrackNumber, fields.track, 0);
                if (!fields.title.isEmpty())
                    tag->setTagValue(TagItemType::Title, fields.title, 0);
            });
        // The wizard gets its files from the window's selection, so this has to come before a
        // wizard is constructed. Running the event loop once lets handlers queued by the selection
        // change finish first.
        _window->tableView()->selectAll();
        QCoreApplication::processEvents();
        return files;
    }

    // One name per file in row order, with "" for a file that has no track. Nearly all checks on
    // the page go through this list.
    static QStringList assigned(const DbTaggerAssignmentPage *page)
    {
        QStringList names;
        for (const DbTrack *track : page->assignments())
            names.append(trackName(track));
        return names;
    }

    // Selects whole rows, both ends included, and replaces the earlier selection. The current cell
    // stays where it was, since only the selection is touched; a test that looks at the current
    // row sets it itself.
    static void selectRows(DbTaggerAssignmentPage *page, int top, int bottom)
    {
        ExtTableWidget *table = page->table();
        table->selectionModel()->select(QItemSelection(table->model()->index(top, 0),
                                                       table->model()->index(bottom, table->columnCount() - 1)),
                                        QItemSelectionModel::ClearAndSelect);
    }

    static QStringList rowTexts(const DbTaggerAssignmentPage *page, int row)
    {
        QStringList texts;
        for (int column = 0; column < page->table()->columnCount(); ++column) {
            const QTableWidgetItem *item = page->table()->item(row, column);
            texts.append(item ? item->text() : QStringLiteral("<none>"));
        }
        return texts;
    }

private slots:
    // Runs once, before the first init(), so it can't rely on anything set there. The service is
    // started first, and its address is set before the two releases are fetched through it.
    void initTestCase()
    {
        QVERIFY(_home.isValid() && _files.isValid());
        QString error;
        QVERIFY2(TestSupport::startLookupService(_service, &error), qPrintable(error));
        _window = TestSupport::showMainWindow(_home.path());
        QVERIFY(_window);
        ServerApiCall::testApiUrl = _service.apiUrl();
        _albums.insert(QStringLiteral("harbour"), fetchRelease(1001));
        _albums.insert(QStringLiteral("granary"), fetchRelease(1003));
        QVERIFY(_albums.value(QStringLiteral("harbour")) && _albums.value(QStringLiteral("granary")));
        // Expected values build on these ten tracks: "1.10" is the last one, and a block of three
        // rows can start at index 7 at the latest.
        QCOMPARE(_albums.value(QStringLiteral("harbour"))->tracks().size(), 10);
        // Both discs are needed for the rows that use the same track number on disc 1 and disc 2.
        QCOMPARE(_albums.value(QStringLiteral("granary"))->mediums().size(), 2);
        // Two discs of equal length with the same titles, and a short single disc.
        _albums.insert(QStringLiteral("twin"), makeRelease(QStringLiteral("Twin Sets"),
                                                           {{"Morning", "Noon", "Night"}, {"Morning", "Noon", "Night"}}));
        // Three tracks, so that a test can have more files, or more selected rows, than the
        // release has tracks.
        _albums.insert(QStringLiteral("trio"), makeRelease(QStringLiteral("Trio"), {{"First", "Second", "Third"}}));
    }

    void init()
    {
        ServerApiCall::testApiUrl = _service.apiUrl();
        // Waiting comes before clearing the log, so that a call still running from earlier can't
        // add an entry to the cleared log.
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        _service.log().clear();
        // A fault added by one row of nextFromAssignment() would otherwise still answer the calls
        // of the next row.
        _service.faults().clear();
        // Set before every test, so that a changed setting doesn't carry over and each wizard
        // starts with internet access allowed.
        Settings::setBoolValue(QuaveroApp::internetAccessSetting, true);
    }

    // Qt Test calls this after a failed test as well. The files have to go because load() selects
    // everything in the table, and leftovers would turn up in the next wizard and shift the rows.
    void cleanup()
    {
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        TestSupport::removeAllFiles(_window);
    }

    // The release and the files' tags -> the track ("disc.track") each file gets, in file order.
    void matching_data()
    {
        QTest::addColumn<QString>("release");
        QTest::addColumn<QList<FileTags>>("files");
        QTest::addColumn<QStringList>("expected");
        // Two titles lack their last letter and still match together with their number. The files
        // come as tracks 1, 3, 2, so handing out the tracks in order would give a different
        // result.
        QTest::newRow("track number and title") << "harbour"
            << QList<FileTags>{tags(0, 1, "Lantern Light"), tags(0, 3, "Salt and Signa"), tags(0, 2, "Harbour Wal")}
            << QStringList{"1.1", "1.3", "1.2"};
        // The second file carries number 9 but gets track 6: with a similar title and a number
        // that doesn't fit, the title decides. The first file shows that upper and lower case make
        // no difference.
        QTest::newRow("title alone, similar") << "harbour"
            << QList<FileTags>{tags(0, 0, "harbour wall"), tags(0, 9, "Fog Bel")} << QStringList{"1.2", "1.6"};
        // Track 4 and not track 1 shows that the number was used, as a single file filled in order
        // would get 1.1.
        QTest::newRow("track number alone") << "harbour" << QList<FileTags>{tags(0, 4, "")} << QStringList{"1.4"};
        // The first file doesn't get 1.4, because its title contradicts the number. As the second
        // file does match, the tracks aren't handed out in order either, and the first file stays
        // empty.
        QTest::newRow("a foreign title keeps its number from matching") << "harbour"
            << QList<FileTags>{tags(0, 4, "Completely Different Song"), tags(0, 1, "Lantern Light")}
            << QStringList{"", "1.1"};
        // A single match, here track 10, is enough to switch off filling in order, both for a file
        // with an empty tag and for one with none.
        QTest::newRow("one match, no order for the rest") << "harbour"
            << QList<FileTags>{tags(0, 0, ""), tags(0, 0, "Homeward"), untagged()} << QStringList{"", "1.10", ""};
        // One track goes to one file: the first file, or the one of a stricter pass, keeps it.
        QTest::newRow("same title twice: the first file keeps the track") << "harbour"
            << QList<FileTags>{tags(0, 0, "Northbound"), tags(0, 0, "Northbound")} << QStringList{"1.4", ""};
        // The second file is an exact copy and gets nothing, not even the next free track, while
        // the third file is still matched as usual.
        QTest::newRow("a copy with the same tags") << "harbour"
            << QList<FileTags>{tags(0, 5, "The Keeper's Daughter"), tags(0, 5, "The Keeper's Daughter"),
                               tags(0, 6, "Fog Bell")}
            << QStringList{"1.5", "", "1.6"};
        // The first file would take track 6 by its title if the files were simply handled in
        // order. The second file fits by number and title, that pass runs earlier, and the first
        // file is left empty.
        QTest::newRow("number and title before title alone") << "harbour"
            << QList<FileTags>{tags(0, 0, "Fog Bell"), tags(0, 6, "Fog Bell")} << QStringList{"", "1.6"};
        // Track number 3 exists on both discs, so 1.3 and 2.3 are told apart by disc and title.
        // The last file repeats the second one and gets nothing.
        QTest::newRow("the same number on two discs, one of them twice") << "granary"
            << QList<FileTags>{tags(1, 3, "Grain Store Waltz"), tags(2, 3, "Copper Kettle"), tags(2, 3, "Copper Kettle")}
            << QStringList{"1.3", "2.3", ""};
        // No file fits, so the tracks are handed out in order. The file with a foreign title takes
        // part in this like the untagged ones.
        QTest::newRow("nothing matches, fewer files than tracks") << "harbour"
            << QList<FileTags>{untagged(), tags(0, 0, "Unknown"), untagged()} << QStringList{"1.1", "1.2", "1.3"};
        QTest::newRow("nothing matches, more files than tracks") << "trio"
            << QList<FileTags>{untagged(), untagged(), untagged(), untagged()} << QStringList{"1.1", "1.2", "1.3", ""};
        // Number and title are the same on both discs, so only the disc number can decide. The
        // file of disc 2 comes first, which rules out a result that is merely in order.
        QTest::newRow("two discs, same number and title") << "twin"
            << QList<FileTags>{tags(2, 2, "Noon"), tags(1, 2, "Noon")} << QStringList{"2.2", "1.2"};
        // Each number fits a track on both discs, so it decides nothing. The files numbered 3, 1,
        // 2 get 1.1, 1.2, 1.3 in file order and not 1.3, 1.1, 1.2.
        QTest::newRow("two equal discs, numbers without discs: in order") << "twin"
            << QList<FileTags>{tags(0, 3, ""), tags(0, 1, ""), tags(0, 2, "")} << QStringList{"1.1", "1.2", "1.3"};
        // The last file says disc 2, track 6 but gets 1.6: its title outweighs the disc number.
        // The third file has a title only and is still found on disc 2.
        QTest::newRow("two discs by number, title and disc") << "granary"
            << QList<FileTags>{tags(2, 3, "Copper Kettle"), tags(1, 4, "Lowland"), tags(0, 0, "Keeper's Daughter"),
                               tags(2, 6, "Interval")}
            << QStringList{"2.3", "1.4", "2.2", "1.6"};
    }

    void matching()
    {
        QFETCH(QString, release);
        QFETCH(QList<FileTags>, files);
        QFETCH(QStringList, expected);
        const QList<AudioFile *> loaded = load(files);
        QCOMPARE(loaded.size(), files.size());
        DbTaggerWizard wizard(DbTaggerWizard::TagLookup, _window);
        // The expected names are listed in file order, so the wizard has to hold the files in the
        // order they were loaded.
        QCOMPARE(wizard.audioFiles(), loaded);
        DbTaggerAssignmentPage *page = wizard.assignmentPage();
        // Before a release is set no file can have a track, so the page can't be left yet.
        QVERIFY(!page->inputStatus().valid);
        page->setAlbum(_albums.value(release));
        QCOMPARE(assigned(page), expected);
        // The names joined together are empty only if no file has a track. One assigned file is
        // enough to make the page valid: {"", "1.1"} joins to "1.1".
        QCOMPARE(page->inputStatus().valid, !expected.join(QString()).isEmpty());
    }

    // The table shows each assigned track; the same release keeps manual changes, another one
    // assigns anew, and the row editor follows the release.
    void tableAndRelease()
    {
        // On the two-disc release these files give 2.3, nothing and 1.1, so the table has filled
        // rows on both sides of an empty one.
        load({tags(2, 3, "Copper Kettle"), untagged(), tags(0, 1, "Opening Remarks")});
        DbTaggerWizard wizard(DbTaggerWizard::TagLookup, _window);
        wizard.show();
        DbTaggerAssignmentPage *page = wizard.assignmentPage();
        const DbAlbum *granary = _albums.value(QStringLiteral("granary"));
        page->setAlbum(granary);
        wizard.showPage(page, CommonDialogPage::NextUpdate);
        QCOMPARE(wizard.currentPage(), page);
        QStringList headers;
        for (int column = 0; column < page->table()->columnCount(); ++column)
            headers.append(page->table()->horizontalHeaderItem(column)->text());
        QCOMPARE(headers, QStringList({"File", "Disc number", "Track number", "Title", "Artist", "Duration"}));
        const QString firstFile = page->table()->item(0, 0)->text();
        // The first column shows the file name without its folder; the slash in front makes sure
        // that the whole name is compared and not just its end.
        QVERIFY(wizard.audioFiles().first()->stream()->name().endsWith(QLatin1Char('/') + firstFile));
        // Enabled and nothing else: the file name can be neither edited nor selected as a cell.
        QCOMPARE(page->table()->item(0, 0)->flags(), Qt::ItemIsEnabled);
        QCOMPARE(rowTexts(page, 0).mid(1), QStringList({"2", "3", "Copper Kettle", "Ada Quill", "00:05"}));
        // A row without a track has no items at all in the track columns, which the empty cell
        // text alone would not show.
        QCOMPARE(rowTexts(page, 1).mid(1), QStringList({"<none>", "<none>", "<none>", "<none>", "<none>"}));
        QCOMPARE(rowTexts(page, 2).mid(1), QStringList({"1", "1", "Opening Remarks", "Ada Quill", "00:02"}));
        QVERIFY(page->table()->columnWidth(DbTaggerAssignmentPage::TitleColumn) >= 150);
        QVERIFY(page->table()->columnWidth(DbTaggerAssignmentPage::ArtistColumn) >= 150);
        QVERIFY(wizard.nextButton()->isEnabled());
        TestSupport::saveScreenshot(&wizard, QStringLiteral("dbtagger-assignment"));

        // The pointer is kept to see below whether the model is replaced or stays.
        const DbAlbumModel *model = page->delegate()->model();
        QVERIFY(model);
        QCOMPARE(model->album(), granary);
        selectRows(page, 0, 0);
        page->removeButton()->click();
        QCOMPARE(assigned(page), QStringList({"", "", "1.1"}));
        // Matching anew would give row 0 its track 2.3 back, so the unchanged list proves that
        // setting the same release again leaves the assignment alone. The model must be the same
        // object too.
        page->setAlbum(granary);
        QCOMPARE(assigned(page), QStringList({"", "", "1.1"}));
        QCOMPARE(page->delegate()->model(), model);
        // Nothing of the other release matches: the tracks in order.
        page->setAlbum(_albums.value(QStringLiteral("harbour")));
        // The file tagged as track 1 doesn't match by number here, because its title is foreign to
        // this release. With no match at all, the three files are filled in order.
        QCOMPARE(assigned(page), QStringList({"1.1", "1.2", "1.3"}));
        QCOMPARE(rowTexts(page, 1).at(DbTaggerAssignmentPage::TitleColumn), QStringLiteral("Harbour Wall"));
        QCOMPARE(page->delegate()->model()->album(), _albums.value(QStringLiteral("harbour")));
        // Without a release every row is emptied, and Next goes off as it does when the last track
        // is removed.
        page->setAlbum(nullptr);
        QCOMPARE(assigned(page), QStringList({"", "", ""}));
        QVERIFY(!wizard.nextButton()->isEnabled());
    }

    // Selected rows -> which buttons are enabled; up and down move the tracks, not the files.
    void buttons()
    {
        // Five untagged files match nothing and are filled in order, which gives a known start of
        // 1.1 to 1.5.
        load({untagged(), untagged(), untagged(), untagged(), untagged()});
        DbTaggerWizard wizard(DbTaggerWizard::TagLookup, _window);
        wizard.show();
        DbTaggerAssignmentPage *page = wizard.assignmentPage();
        page->setAlbum(_albums.value(QStringLiteral("harbour")));
        wizard.showPage(page, CommonDialogPage::NextUpdate);
        QCOMPARE(assigned(page), QStringList({"1.1", "1.2", "1.3", "1.4", "1.5"}));
        // The order is edit, remove, up, down, the same in every list compared below.
        const auto states = [page] {
            return QList<bool>{page->editButton()->isEnabled(), page->removeButton()->isEnabled(),
                               page->upButton()->isEnabled(), page->downButton()->isEnabled()};
        };
        page->table()->clearSelection();
        QCOMPARE(states(), QList<bool>({false, false, false, false}));
        // The selection touches the first row, so up has nowhere to go; with the last row selected
        // below, the same holds for down.
        selectRows(page, 0, 1);
        QCOMPARE(states(), QList<bool>({true, true, false, true}));
        selectRows(page, 3, 4);
        QCOMPARE(states(), QList<bool>({true, true, true, false}));

        // Up on rows 2 to 4: their tracks one row up, the track above them below.
        selectRows(page, 2, 4);
        // NoUpdate moves the current cell without touching the selection of rows 2 to 4. The
        // current row is checked after each move and has to follow its track from row 4 to row 3
        // and back.
        page->table()->setCurrentCell(4, 2, QItemSelectionModel::NoUpdate);
        page->upButton()->click();
        QCOMPARE(assigned(page), QStringList({"1.1", "1.3", "1.4", "1.5", "1.2"}));
        QCOMPARE(rowTexts(page, 4).at(DbTaggerAssignmentPage::TitleColumn), QStringLiteral("Harbour Wall"));
        QCOMPARE(rowTexts(page, 1).at(DbTaggerAssignmentPage::TitleColumn), QStringLiteral("Salt and Signal"));
        // The selection has to travel with the tracks, from rows 2 to 4 to rows 1 to 3, so that
        // repeated clicks go on moving the same block.
        const QRect moved = ItemSelectionUtil::boundingRect(page->table()->selectionModel()->selection());
        QCOMPARE(moved.top(), 1);
        QCOMPARE(moved.bottom(), 3);
        QCOMPARE(page->table()->currentRow(), 3);
        // No rows are selected again before this click. It undoes the move only because the
        // selection followed: rows 1 to 3 go down and 1.2 returns from row 4 to row 1.
        page->downButton()->click();
        QCOMPARE(assigned(page), QStringList({"1.1", "1.2", "1.3", "1.4", "1.5"}));
        QCOMPARE(page->table()->currentRow(), 4);

        // Remove empties the rows; a selection of empty rows cannot remove; the last track gone
        // disables Next.
        selectRows(page, 0, 3);
        page->removeButton()->click();
        QCOMPARE(assigned(page), QStringList({"", "", "", "", "1.5"}));
        QCOMPARE(rowTexts(page, 0).at(DbTaggerAssignmentPage::TitleColumn), QStringLiteral("<none>"));
        // The rows are still selected but hold no track any more, so the button has to follow the
        // assignments and not just the selection.
        QVERIFY(!page->removeButton()->isEnabled());
        QVERIFY(wizard.nextButton()->isEnabled());
        selectRows(page, 4, 4);
        QVERIFY(page->removeButton()->isEnabled());
        page->removeButton()->click();
        QVERIFY(!wizard.nextButton()->isEnabled());
    }

    // The release, the files' titles and the rows selected -> the block the dialog offers, where
    // down stops, and every row's track after OK.
    void editorDialog_data()
    {
        QTest::addColumn<QString>("release");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("downs");
        QTest::addColumn<QStringList>("expected");
        // A block of three among ten tracks can start at index 0 to 7. Nine clicks on down
        // therefore end at 7, which gives tracks 8, 9 and 10.
        QTest::newRow("three rows, ten tracks, down to the end")
            << "harbour" << QStringList{"", "", ""} << 0 << 2 << 9 << QStringList{"1.8", "1.9", "1.10"};
        // The block's tracks leave the other rows that had them; a row after a short block is not
        // written.
        QTest::newRow("four rows, three tracks: the first row's track goes into the block")
            << "trio" << QStringList{"Third", "Third", "Third", "Third", "Third"} << 1 << 4 << 1
            << QStringList{"", "1.1", "1.2", "1.3", ""};
        // The four files start with 1.1, 1.2, 1.3 and 2.1, filled in order. One click puts the
        // block on 1.2 and 1.3 for rows 2 and 3; row 1 held 1.2 and loses it, row 0 keeps 1.1.
        QTest::newRow("two rows at the end, one down: the row above loses its track")
            << "twin" << QStringList{"", "", "", ""} << 2 << 3 << 1 << QStringList{"1.1", "", "1.2", "1.3"};
    }

    void editorDialog()
    {
        QFETCH(QString, release);
        QFETCH(QStringList, titles);
        QFETCH(int, top);
        QFETCH(int, bottom);
        QFETCH(int, downs);
        QFETCH(QStringList, expected);
        QList<FileTags> wanted;
        // Only the title is set, so an empty title means a file that matches nothing.
        for (const QString &title : titles)
            wanted.append(tags(0, 0, title));
        load(wanted);
        DbTaggerWizard wizard(DbTaggerWizard::TagLookup, _window);
        wizard.show();
        DbTaggerAssignmentPage *page = wizard.assignmentPage();
        const DbAlbum *album = _albums.value(release);
        page->setAlbum(album);
        wizard.showPage(page, CommonDialogPage::NextUpdate);

        selectRows(page, top, bottom);
        TestSupport::ModalAnswerer answerer;
        QList<QList<int>> blocks;
        // The answer has to be in place before the edit button is clicked, because the click runs
        // the dialog modally and returns only once it is closed.
        answerer.answerExec("DbTaggerAssignmentEditorDialog", 0x49b6d3ee_msg, [&](QDialog *shown) {
            auto *dialog = static_cast<DbTaggerAssignmentEditorDialog *>(shown);
            // A snapshot of the block: first row, first track, length, whether up and down are
            // enabled, and how many tree rows are selected. The enabled states are stored as 0 or
            // 1, so one list comparison covers everything.
            const auto block = [dialog] {
                return QList<int>{dialog->firstRow(), dialog->firstTrack(), dialog->count(),
                                  dialog->upButton()->isEnabled(), dialog->downButton()->isEnabled(),
                                  dialog->tree()->selectionModel()->selectedRows().size()};
            };
            blocks.append(block());
            TestSupport::saveScreenshot(dialog, QStringLiteral("dbtagger-assignment-editor"));
            // A click elsewhere in the tree snaps back to the block.
            const QModelIndex other = static_cast<const DbAlbumModel *>(dialog->tree()->model())
                                          ->indexFromTrack(album->tracks().last());
            // Selects the last track alone. If the dialog puts its block back, the snapshot is the
            // same as before and nothing is appended, which is why two snapshots are expected at
            // the end and not three.
            dialog->tree()->selectionModel()->select(other, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            if (block() != blocks.first())
                blocks.append(block());
            // Clicking a disabled button does nothing, so there may be more clicks than steps; the
            // block just stays at the end.
            for (int i = 0; i < downs; ++i)
                dialog->downButton()->click();
            blocks.append(block());
            dialog->accept();
            return dialog->result();
        });
        // With several rows selected this opens the block dialog; a single row opens the combo box
        // used in rowEditor() instead.
        page->editButton()->click();
        QVERIFY(answerer.isDone());
        // The block is as long as the selection or the release, whichever is shorter: four rows
        // over three tracks give 3.
        const int count = qMin(bottom - top + 1, album->tracks().size());
        QCOMPARE(blocks.size(), 2);
        // The block starts at the first track whatever the rows held before, so up is off, and
        // down is on only if tracks are left after the block.
        QCOMPARE(blocks.first(), QList<int>({top, 0, count, 0, count < album->tracks().size(), count}));
        // The clicks are capped by the room below the block: min(9, 10 - 3) is 7, min(1, 6 - 2) is
        // 1, and for three tracks in a block of three min(1, 0) is 0, so the block can't move.
        const int last = qMin(downs, album->tracks().size() - count);
        QCOMPARE(blocks.last(), QList<int>({top, last, count, last > 0, last + count < album->tracks().size(), count}));
        // In the short release row 0 starts with 1.3, as the first of five files titled "Third".
        // The block gives rows 1 to 3 the tracks 1.1 to 1.3, so row 0 loses its track, and row 4,
        // past the end of the block, stays empty.
        QCOMPARE(assigned(page), expected);
        // The table cells must agree with the assignments, also for selected rows that a short
        // block doesn't reach.
        for (int row = top; row <= bottom; ++row) {
            const DbTrack *track = page->assignments().at(row);
            QCOMPARE(rowTexts(page, row).at(DbTaggerAssignmentPage::TitleColumn),
                     track ? track->name : QStringLiteral("<none>"));
        }

        // Cancel changes nothing.
        const QStringList kept = assigned(page);
        TestSupport::ModalAnswerer canceller;
        canceller.answerExec("DbTaggerAssignmentEditorDialog", 0x49b6d3ee_msg, [](QDialog *shown) {
            // Where there is room, the block is moved before the dialog is rejected, so that a
            // change written before OK would show up in the comparison below.
            static_cast<DbTaggerAssignmentEditorDialog *>(shown)->downButton()->click();
            return int(QDialog::Rejected);
        });
        // Uses the rows selected earlier, which are still selected after the first dialog.
        page->editButton()->click();
        QVERIFY(canceller.isDone());
        QCOMPARE(assigned(page), kept);
    }

    // The row editor: a combo box over the release with an empty first entry; no entry is current
    // for a row without a track, the row's track otherwise; a pick or a plain close writes back.
    void rowEditor()
    {
        // The one matching title leaves the other two rows empty, as a match switches off filling
        // in order. The test needs an assigned row next to empty ones.
        load({tags(0, 0, "Harbour Wall"), untagged(), untagged()});
        DbTaggerWizard wizard(DbTaggerWizard::TagLookup, _window);
        wizard.show();
        DbTaggerAssignmentPage *page = wizard.assignmentPage();
        const DbAlbum *harbour = _albums.value(QStringLiteral("harbour"));
        page->setAlbum(harbour);
        wizard.showPage(page, CommonDialogPage::NextUpdate);
        QCOMPARE(assigned(page), QStringList({"1.2", "", ""}));
        // The row must be the only one selected for the combo box to open. The result is null when
        // there is no editor or it isn't this kind of combo box, so callers check it.
        const auto openEditor = [page](int row) -> ExtComboBox * {
            selectRows(page, row, row);
            page->editButton()->click();
            return qobject_cast<ExtComboBox *>(page->delegate()->editor());
        };
        // The editor need not be gone as soon as the popup is hidden, so this runs the event loop
        // until the delegate reports no editor, for five seconds at most.
        const auto waitClosed = [page] {
            return QTest::qWaitFor([page] { return !page->delegate()->editor(); }, 5000);
        };

        // An assigned row: its track is current; closing without a pick writes it back.
        ExtComboBox *combo = openEditor(0);
        QVERIFY(combo);
        QVERIFY(combo->view()->isVisible());
        // Index 1 is the second track, the "1.2" this row was matched to.
        QCOMPARE(page->delegate()->model()->trackFromIndex(combo->currentModelIndex()), harbour->tracks().at(1));
        // The editor covers the whole track while it is open.
        QCOMPARE(page->table()->columnSpan(0, DbTaggerAssignmentPage::DiscColumn), DbTaggerAssignmentPage::ColumnCount - 1);
        // The rectangle of a spanned cell covers all columns of its span, so the combo box must be
        // as wide as all track columns together. The next check rules out that it got only the
        // first of them.
        QCOMPARE(combo->width(), page->table()->visualRect(page->table()->model()->index(0, 1)).width());
        QVERIFY(combo->width() > page->table()->columnWidth(DbTaggerAssignmentPage::DiscColumn));
        TestSupport::saveScreenshot(&wizard, QStringLiteral("dbtagger-assignment-row-editor"));
        combo->hidePopup();
        QVERIFY(waitClosed());
        // The span has to go back to one column on closing, or the track's other cells would stay
        // hidden behind the first.
        QCOMPARE(page->table()->columnSpan(0, DbTaggerAssignmentPage::DiscColumn), 1);
        QCOMPARE(assigned(page), QStringList({"1.2", "", ""}));

        // A row without a track: nothing current; closing leaves it empty.
        combo = openEditor(1);
        QVERIFY(combo);
        // No entry at all is current, not even the empty first one, so that an unassigned row can
        // be told from a picked empty entry.
        QVERIFY(!combo->currentModelIndex().isValid());
        combo->hidePopup();
        QVERIFY(waitClosed());
        QCOMPARE(assigned(page), QStringList({"1.2", "", ""}));

        // A click on a track of the tree assigns it; on the empty entry, removes it.
        const auto pick = [&](int row, const QModelIndex &index) {
            ExtComboBox *editor = openEditor(row);
            QVERIFY(editor);
            auto *tree = qobject_cast<QTreeView *>(editor->view());
            QVERIFY(tree);
            QVERIFY(!tree->header()->isVisible());
            // The entry has to be scrolled into view first, because the click goes to a position
            // inside the viewport. An entry that isn't shown has no valid rectangle, which is
            // checked before clicking.
            tree->scrollTo(index);
            const QRect rect = tree->visualRect(index);
            QVERIFY(rect.isValid());
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
            QVERIFY(waitClosed());
        };
        const DbAlbumModel *model = page->delegate()->model();
        // Index 6 is the seventh track, hence "1.7".
        pick(1, model->indexFromTrack(harbour->tracks().at(6)));
        QCOMPARE(assigned(page), QStringList({"1.2", "1.7", ""}));
        QCOMPARE(rowTexts(page, 1).at(DbTaggerAssignmentPage::TitleColumn), QStringLiteral("Low Tide Letters"));
        // The first top-level entry of the model is the empty one; picking it takes the track away
        // from row 0.
        pick(0, model->index(0, 0));
        QCOMPARE(assigned(page), QStringList({"", "1.7", ""}));
        QCOMPARE(rowTexts(page, 0).at(DbTaggerAssignmentPage::TitleColumn), QStringLiteral("<none>"));
        // The track of another row: that row loses it, and the page says where it went.
        pick(2, model->indexFromTrack(harbour->tracks().at(6)));
        QCOMPARE(assigned(page), QStringList({"", "", "1.7"}));
        QCOMPARE(rowTexts(page, 1).at(DbTaggerAssignmentPage::TitleColumn), QStringLiteral("<none>"));
        QCOMPARE(rowTexts(page, 2).at(DbTaggerAssignmentPage::TitleColumn), QStringLiteral("Low Tide Letters"));
        const QString name1 = page->table()->item(1, 0)->text();
        const QString name2 = page->table()->item(2, 0)->text();
        // There must be exactly one notification, and it must name row 1 together with the row
        // that now holds track 7. The guard in the message keeps first() away from an empty list
        // when nothing was reported.
        QVERIFY2(wizard.userNotifications().size() == 1
                     && wizard.userNotifications().first().text.contains(
                         QStringLiteral("\"%1\" (track 7 \"Low Tide Letters\" is assigned to \"%2\")").arg(name1, name2)),
                 qPrintable(wizard.userNotifications().isEmpty() ? QString() : wizard.userNotifications().first().text));
        // The wizard may go with the editor still open.
        QVERIFY(openEditor(2));
    }

    // Every file left without a track is named under the table, in the interface's language, with
    // where its track went when another file has it; past five files the rest are counted. The
    // names stand for the files in the wizard's order: "<0>" the first.
    void unassignedFilesNamed_data()
    {
        QTest::addColumn<bool>("german");
        QTest::addColumn<QList<FileTags>>("files");
        QTest::addColumn<QString>("expected");
        // Row 0 gets track 5. Row 1 is its copy and names row 0 as the holder; rows 2 and 3 match
        // nothing and are listed by name only.
        const QList<FileTags> copyAndTwo{tags(0, 5, "The Keeper's Daughter"), tags(0, 5, "The Keeper's Daughter"),
                                         untagged(), tags(0, 0, "Rehearsal Tape")};
        QTest::newRow("a copy and two without a match")
            << false << copyAndTwo
            << "3 audio files get no track of the release and stay unchanged: \"<1>\" (track 5 \"The Keeper's "
               "Daughter\" is assigned to \"<0>\"), \"<2>\" and \"<3>\".";
        QTest::newRow("German")
            << true << copyAndTwo
            << "3 Audiodateien erhalten keinen Titel der Veröffentlichung und bleiben unverändert: „<1>“ (Titel 5 „The "
               "Keeper's Daughter“ ist „<0>“ zugeordnet), „<2>“ und „<3>“.";
        QTest::newRow("one file") << false << QList<FileTags>{tags(0, 1, "Lantern Light"), untagged()}
                                  << "1 audio file gets no track of the release and stays unchanged: \"<1>\".";
        // One matched file and seven without a track make eight: five are named and the other 2
        // counted. The matched file is needed, as otherwise all files would be filled in order.
        QList<FileTags> many{tags(0, 1, "Lantern Light")};
        for (int i = 0; i < 7; ++i)
            many.append(untagged());
        QTest::newRow("more than five")
            << false << many
            << "7 audio files get no track of the release and stay unchanged: \"<1>\", \"<2>\", \"<3>\", "
               "\"<4>\", \"<5>\" and 2 more.";
        // An empty text means that no notification is expected at all, not one with an empty text.
        QTest::newRow("every file has a track") << false << QList<FileTags>{tags(0, 1, "Lantern Light")} << "";
    }

    void unassignedFilesNamed()
    {
        QFETCH(bool, german);
        QFETCH(QList<FileTags>, files);
        QFETCH(QString, expected);
        // Files of names of their own, so that each name stands for one row.
        const QString folder = QStringLiteral("albums/The Lanterns/2004 - Harbour Lights/");
        // A data row can have at most these eight files, since the names are looked up by row. The
        // tags are still written from the data row, so a name says nothing about the track its
        // file gets.
        const QStringList names{"01 - Lantern Light.mp3", "02 - Harbour Wall.mp3", "03 - Salt and Signal.mp3",
                                "04 - Northbound.mp3", "05 - The Keeper's Daughter.mp3", "06 - Fog Bell.mp3",
                                "07 - Low Tide Letters.mp3", "08 - Driftwood Choir.mp3"};
        QStringList fixtures;
        for (int i = 0; i < files.size(); ++i)
            fixtures.append(folder + names.at(i));
        QCOMPARE(load(files, fixtures).size(), files.size());
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        // The language is switched before the wizard is constructed, so that its texts are created
        // in that language.
        if (german)
            UiString::createTranslations_E(QLocale(QLocale::German, QLocale::Germany), english);
        // A failed check returns from the function early; the guard restores English on that way
        // out too, so the next tests don't run in German. The wizard is declared later and so is
        // destroyed before the language changes back.
        const auto restoreEnglish = qScopeGuard([&english] { UiString::createTranslations_E(english, english); });
        DbTaggerWizard wizard(DbTaggerWizard::TagLookup, _window);
        wizard.show();
        DbTaggerAssignmentPage *page = wizard.assignmentPage();
        page->setAlbum(_albums.value(QStringLiteral("harbour")));
        wizard.showPage(page, CommonDialogPage::NextUpdate);
        for (int row = 0; row < files.size(); ++row) {
            QCOMPARE(page->table()->item(row, 0)->text(), names.at(row));
            // Fills in the real names, so "<1>" becomes the name of the second file. The check
            // before it makes sure that the name belongs to that row.
            expected.replace(QStringLiteral("<%1>").arg(row), names.at(row));
        }
        QStringList warnings;
        for (const UserNotification &notification : wizard.userNotifications())
            warnings.append(QLatin1String(notification.type == MessageType::Warning ? "W:" : "?:") + notification.text);
        QCOMPARE(warnings, expected.isEmpty() ? QStringList() : QStringList{QStringLiteral("W:") + expected});
        // Files without a track don't hold up the wizard as long as one file has one, which is so
        // in every row here.
        QVERIFY(wizard.nextButton()->isEnabled());
        TestSupport::saveScreenshot(&wizard, QStringLiteral("dbtagger-assignment-unassigned-%1")
                                                 .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
    }

    // Fault of the stand-in when Next leaves the assignment page -> the page shown, which leads
    // back to the assignment page.
    void nextFromAssignment_data()
    {
        // An empty key means no fault, and a logged id of 0 means that no particular message is
        // looked for.
        QTest::addColumn<QString>("faultKey");
        QTest::addColumn<bool>("error");
        QTest::addColumn<unsigned int>("loggedId");
        QTest::newRow("preview") << "" << false << 0u;
        QTest::newRow("connection test fails") << MetadataService::pingApiId() << true << unsigned(0x83e8d6ee_msg);
        QTest::newRow("track lookup fails") << CatalogueLookups::trackLookupApiId() << true << 0u;
    }

    void nextFromAssignment()
    {
        QFETCH(QString, faultKey);
        QFETCH(bool, error);
        QFETCH(unsigned int, loggedId);
        // Added before the wizard exists, so the chosen call is answered with status 500 from its
        // first use. init() has already removed the faults of the row before.
        if (!faultKey.isEmpty())
            _service.faults().add(faultKey, ServiceFault::httpStatus(500));
        load({tags(0, 1, "Lantern Light")});
        DbTaggerWizard wizard(DbTaggerWizard::TagLookup, _window);
        wizard.show();
        DbTaggerAssignmentPage *page = wizard.assignmentPage();
        page->setAlbum(_albums.value(QStringLiteral("harbour")));
        wizard.showPage(page, CommonDialogPage::NextUpdate);
        wizard.nextButton()->click();
        // Both sides are cast to the common base, because the conditional operator needs one type
        // for the two pages.
        QCOMPARE(wizard.currentPage(), error ? static_cast<CommonDialogPage *>(wizard.errorPage())
                                             : static_cast<CommonDialogPage *>(wizard.previewPage()));
        if (loggedId)
            QVERIFY(wizard.logger()->containsId(loggedId));
        if (error) {
            // A failed lookup must not leave an operation behind, and the log must hold something
            // to show for it, even in the row that expects no particular message.
            QVERIFY(!wizard.previewPage()->operation());
            QVERIFY(!wizard.logger()->events().isEmpty());
        }
        // Back has to lead to the assignment page from the error page as well as from the preview,
        // with the assignment kept.
        wizard.backButton()->click();
        QCOMPARE(wizard.currentPage(), page);
        QCOMPARE(assigned(page), QStringList({"1.1"}));
    }

    // Four files of the album, two of them untagged: the tagged ones are matched, the block editor
    // assigns all four, the service's metadata goes into the tags as one undoable step, and the
    // saved files carry it with their audio unchanged.
    void taggingOperation()
    {
        const QString folder = QStringLiteral("albums/The Lanterns/2004 - Harbour Lights/");
        const QStringList names{"01 - Lantern Light.mp3", "02 - Harbour Wall.mp3", "03 - Salt and Signal.mp3",
                                "04 - Northbound.mp3"};
        QStringList fixtures;
        for (const QString &name : names)
            fixtures.append(folder + name);
        // Called directly and not through load(), since load() would overwrite the tags and this
        // test needs the files as they are.
        const QList<AudioFile *> files = TestSupport::insertFixtureCopies(_window, _files.path(), _loaded, fixtures);
        QCOMPARE(files.size(), 4);
        _window->tableView()->selectAll();
        QCoreApplication::processEvents();
        QStringList md5s;
        QStringList titles;
        for (const AudioFile *file : files) {
            // Taken before anything is changed and compared again after saving.
            md5s.append(TestSupport::Oracle::audioMd5(file->stream()->name()));
            QVERIFY(!md5s.last().isEmpty());
            const QList<TagItem *> items = file->tag(AudioTagType::All)->tagItems(TagItemType::Title);
            titles.append(items.isEmpty() ? QString() : items.first()->toString(QString()));
        }
        QCOMPARE(titles, QStringList({"Lantern Light", "", "Salt and Signal", ""}));

        DbTaggerWizard wizard(DbTaggerWizard::TagLookup, _window);
        wizard.show();
        QCOMPARE(wizard.audioFiles(), files);
        DbTaggerAssignmentPage *page = wizard.assignmentPage();
        const DbAlbum *harbour = _albums.value(QStringLiteral("harbour"));
        page->setAlbum(harbour);
        wizard.showPage(page, CommonDialogPage::NextUpdate);
        // The two matched titles leave the other two files empty, so the block editor has
        // something to fill in.
        QCOMPARE(assigned(page), QStringList({"1.1", "", "1.3", ""}));
        selectRows(page, 0, 3);
        TestSupport::ModalAnswerer answerer;
        // The dialog is accepted as it opens: a block from the first track over four rows gives
        // 1.1 to 1.4.
        answerer.answerExec("DbTaggerAssignmentEditorDialog", 0x49b6d3ee_msg, [](QDialog *dialog) {
            dialog->accept();
            return dialog->result();
        });
        page->editButton()->click();
        QVERIFY(answerer.isDone());
        QCOMPARE(assigned(page), QStringList({"1.1", "1.2", "1.3", "1.4"}));

        wizard.nextButton()->click();
        QCOMPARE(wizard.currentPage(), wizard.previewPage());
        // The log is read only once it has settled. One call is expected for all four files, and
        // the next check finds four "t" entries in it, one for each.
        const auto lookups = TestSupport::settledLog(_service).entriesOf(CatalogueLookups::trackLookupApiId());
        QCOMPARE(lookups.size(), 1);
        QCOMPARE(lookups.first().call.data.child(QStringLiteral("g"))->childrenNamed(QStringLiteral("t")).size(), 4);
        TestSupport::saveScreenshot(&wizard, QStringLiteral("dbtagger-assignment-preview"));
        QVERIFY(wizard.isLastPage(wizard.currentPage()));
        // Only the difference is checked, so that steps already in the queue don't matter. All
        // four files together must add a single step.
        const int steps = _window->operationQueue()->undoStack().size();
        wizard.okButton()->click();
        QCOMPARE(_window->operationQueue()->undoStack().size(), steps + 1);

        // Reads the first value of each of the three fields, or "" where the field is missing.
        const auto fieldsOf = [](const AudioFile *file) {
            QStringList fields;
            for (TagItemType type : {TagItemType::Title, TagItemType::TrackNumber, TagItemType::Album}) {
                const QList<TagItem *> items = file->tag(AudioTagType::All)->tagItems(type);
                fields.append(items.isEmpty() ? QString() : items.first()->toString(QString()));
            }
            return fields;
        };
        for (int i = 0; i < files.size(); ++i) {
            // After the block editor, file i holds track i of the release, so the same index
            // serves both lists and the track number is i + 1.
            QCOMPARE(fieldsOf(files.at(i)),
                     QStringList({harbour->tracks().at(i)->name, QString::number(i + 1), QStringLiteral("Harbour Lights")}));
        }
        // One undo brings every file back.
        _window->operationQueue()->undo();
        // Undo has to restore the missing titles as well: for the second and fourth file the
        // expected text is "".
        for (int i = 0; i < files.size(); ++i)
            QCOMPARE(fieldsOf(files.at(i)).first(), titles.at(i));
        // The new tags are brought back before saving, otherwise the old ones would be written.
        _window->operationQueue()->redo();

        // A list of pointers doesn't convert to a list of const pointers, so it is copied one by
        // one.
        QList<const AudioFile *> saved;
        for (const AudioFile *file : files)
            saved.append(file);
        QVERIFY(AudioFileHandler::saveAudioFiles(saved, false));
        for (int i = 0; i < files.size(); ++i) {
            const QString path = files.at(i)->stream()->name();
            // The saved file is read back with mutagen, so the check doesn't depend on the
            // application's own tag code.
            const QJsonObject frames = TestSupport::Oracle::mutagen(path)
                                           .value(QStringLiteral("id3")).toObject().value(QStringLiteral("frames")).toObject();
            QCOMPARE(frames.value(QStringLiteral("TIT2")).toArray().first().toString(), harbour->tracks().at(i)->name);
            // The frame may hold the number with a total, as in "3/10"; only the part before the
            // slash is compared.
            QCOMPARE(frames.value(QStringLiteral("TRCK")).toArray().first().toString().section(QLatin1Char('/'), 0, 0),
                     QString::number(i + 1));
            QCOMPARE(frames.value(QStringLiteral("TALB")).toArray().first().toString(), QStringLiteral("Harbour Lights"));
            // Saving may rewrite the tag but must leave the audio data as it was, so the checksum
            // has to equal the one taken at the start.
            QCOMPARE(TestSupport::Oracle::audioMd5(path), md5s.at(i));
        }
    }
};

} // namespace DbTaggerAssignmentTests

// Supplies the program's main function for this test class. The moc include after it is needed
// because a class with Q_OBJECT is defined in a source file and not in a header.
QUAVERO_TEST_APP_MAIN(DbTaggerAssignmentTests::TestDbTaggerAssignment)
#include "tst_dbtaggerassignment.moc"
