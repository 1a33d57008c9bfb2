// The add-to-library wizard in the real window over real files: copying and moving through the
// file menu's commands, the duplicate page's choices, a preview made again after a change, a run
// canceled or failing, and the commands without a library.
#include "support/Fixtures.h"
#include "support/LibraryFiles.h"
#include "support/MainWindowTest.h"
#include "support/ModalAnswerer.h"
#include "support/Oracle.h"
#include "support/Screenshot.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include "app/library/FsMusicLibrary.h"
#include "app/library/MusicLibraryProcessingData.h"
#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/FileActions.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/ModelInsertOperation.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/ModifiedSelectionTracker.h"
#include "app/model/OperationQueue.h"
#include "app/widgets/AudioFileTableView.h"
#include "app/widgets/LibraryListWidget.h"
#include "app/dialogs/LibraryGeneralSettingsPage.h"
#include "app/wizards/AddNewLibraryWizard.h"
#include "app/wizards/AddToLibraryDuplicatePage.h"
#include "app/wizards/AddToLibraryFinishedPage.h"
#include "app/wizards/AddToLibraryPreviewPage.h"
#include "app/wizards/AddToLibrarySelectionPage.h"
#include "app/wizards/AddToLibraryWizard.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/LogEvent.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/CommonDialogErrorPage.h"
#include "guiutil/CommonDialogProgressPage.h"
#include "guiutil/ExtLineEdit.h"
#include "guiutil/ExtTreeWidget.h"
#include "guiutil/LogMessageWidget.h"
#include "guiutil/LogTableWidget.h"
#include "guiutil/ProgressDialog.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItem>

#include <atomic>
#include <memory>

namespace AddToLibraryWizardTests {

using namespace TestSupport;

namespace {

constexpr unsigned int moveTitleId = 0x6ccf6779;
constexpr unsigned int copyTitleId = 0x872b697d;
constexpr unsigned int confirmId = 0x1531efe5;
constexpr unsigned int addedAllId = 0x3f4154e4;
constexpr unsigned int addedSomeId = 0x344bf8e1;

// Holds a worker at its first log entry until the test lets it go, so that what the test does
// meanwhile surely comes before the worker's end. Entries logged on the main thread pass.
class WorkerGate : public Logger
{
public:
    WorkerGate() { setEnabled(true); }
    ~WorkerGate() override { setEnabled(false); }
    void log(const LogEvent *) override
    {
        if (!_armed || QThread::currentThread() == thread())
            return;
        _armed = false;
        _reached.release();
        _open.acquire();
    }
    void arm() { _armed = true; }
    bool waitForWorker() { return _reached.tryAcquire(1, 30000); }
    void open() { _open.release(); }

private:
    std::atomic<bool> _armed{false};
    QSemaphore _reached;
    QSemaphore _open;
};

// A library whose runs fail as a whole, as one on a storage that went away does.
class UnreachableLibrary : public FsMusicLibrary
{
public:
    QList<const AudioFile *> addFiles(const MusicLibraryProcessingData *, const AddFileOptions &,
                                      CombinedProgressObject *, QList<const AudioFile *> *,
                                      QHash<const AudioFile *, QString> *, int *) override
    {
        throw Exception(0xd2010c73_msg, {rootPath(), rootPath(), QStringLiteral("gone")});
    }
};

// A library whose run strands the first planned file, as a moved file whose retagging fails and
// whose way back is taken meanwhile: it lies at the library's temporary name, and the old name
// belongs to another file now.
class StrandingLibrary : public FsMusicLibrary
{
public:
    QList<const AudioFile *> addFiles(const MusicLibraryProcessingData *data, const AddFileOptions &,
                                      CombinedProgressObject *progress, QList<const AudioFile *> *,
                                      QHash<const AudioFile *, QString> *stranded, int *) override
    {
        const AudioFile *file = data->newAudioFilePaths().firstKey();
        const QString at = temporaryPath(data->newAudioFilePaths().first());
        const QString source = file->stream()->name();
        if (QDir().mkpath(QFileInfo(at).path()) && QFile::rename(source, at)) {
            QFile other(source);
            if (other.open(QIODevice::WriteOnly) && other.write("another file") > 0 && stranded)
                stranded->insert(file, at);
        }
        progress->finish();
        return {};
    }
};

bool waitForPage(AddToLibraryWizard *wizard, CommonDialogPage *page)
{
    return QTest::qWaitFor([wizard, page] { return wizard->currentPage() == page; }, 60000);
}

// Shows the wizard, confirms the run on the preview page and waits for the finished page.
bool runToFinishedPage(AddToLibraryWizard *wizard)
{
    wizard->show();
    if (!waitForPage(wizard, wizard->previewPage()))
        return false;
    ModalAnswerer answerer;
    answerer.answerQuestion(confirmId, QMessageBox::Yes);
    wizard->okButton()->click();
    return waitForPage(wizard, wizard->finishedPage());
}

} // namespace

class TestAddToLibraryWizard : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;
    QTemporaryDir *_dir = nullptr;
    QString _source;
    QString _root;
    AppMainWindow *_window = nullptr;

    // Copies of the fixture with the tags, named by their position, in the folder below the
    // source; inserted into the table and all selected.
    QList<AudioFile *> load(const QString &folder, const QString &fixture, const QList<LibraryTrack> &tracks)
    {
        QList<AudioFile *> files;
        const QString suffix = fixture.section(QLatin1Char('.'), -1);
        for (int i = 0; i < tracks.size(); ++i) {
            AudioFile *file =
                libraryTrack(fixture, QStringLiteral("%1/%2/%3.%4").arg(_source, folder).arg(i).arg(suffix), tracks.at(i));
            if (!file)
                return {};
            files.append(file);
        }
        insertAndSelect(files);
        return files;
    }

    // Inserts the files into the table and selects all.
    void insertAndSelect(const QList<AudioFile *> &files)
    {
        auto *operation = new ModelInsertOperation(AudioFileSelection(_window->audioFileModel()));
        operation->setAudioFiles(files);
        _window->operationQueue()->apply(operation);
        _window->tableView()->selectAll();
        QCoreApplication::processEvents();
    }

    static QList<LibraryTrack> albumTracks(int count)
    {
        QList<LibraryTrack> tracks;
        for (int i = 1; i <= count; ++i)
            tracks.append({"Harbour Lights", "The Lanterns", "The Lanterns", QStringLiteral("Tide %1").arg(i), i, "2004"});
        return tracks;
    }

    // A plain library at the root folder, or at the one given.
    FsMusicLibrary *addLibrary(const QString &name, int strategy = 1, const QString &root = QString())
    {
        FsMusicLibrary *library = plainLibrary(root.isEmpty() ? _root : root, strategy);
        library->setId(-1);
        library->setName(name);
        library->writeToSettings();
        return library;
    }

    // Plain libraries named "Library 0", "Library 1" and on, the first at the root folder, each
    // at a root folder of its own: one at another's would be refused.
    QList<MusicLibrary *> addLibraries(int count)
    {
        QList<MusicLibrary *> created;
        for (int i = 0; i < count; ++i)
            created.append(addLibrary(QStringLiteral("Library %1").arg(i), 1,
                                      i == 0 ? _root : _dir->filePath(QStringLiteral("library %1").arg(i))));
        return created;
    }

    // The library, with the patterns of a plain one, as the only one of the registry.
    void addCustomLibrary(FsMusicLibrary *library, const QString &name)
    {
        const std::unique_ptr<FsMusicLibrary> plain(plainLibrary(_root, 1));
        library->setName(name);
        library->setRootPath(_root);
        library->setSingleArtistAlbumsPattern(plain->singleArtistAlbumsPattern());
        library->setVariousArtistAlbumsPattern(plain->variousArtistAlbumsPattern());
        library->setNonAlbumTracksPattern(plain->nonAlbumTracksPattern());
        library->setId(7);
        MusicLibrary::libraryMap().insert(7, library);
    }

    int tableFileCount() const { return _window->audioFileModel()->dataSource()->modelAudioFiles().size(); }

    // Runs the command and answers its wizard with the function; the wizard's result.
    void runCommand(QAction *action, unsigned int titleId, const std::function<void(AddToLibraryWizard *)> &work,
                    ModalAnswerer &answerer)
    {
        answerer.answerExec("AddToLibraryWizard", titleId, [&work](QDialog *dialog) {
            auto *wizard = static_cast<AddToLibraryWizard *>(dialog);
            work(wizard);
            return wizard->result();
        });
        action->trigger();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_home.isValid());
        _window = showMainWindow(_home.path());
        QVERIFY(_window);
        QVERIFY2(!Fixtures::dir().isEmpty(), qPrintable(Fixtures::lastError()));
    }

    void init()
    {
        _dir = new QTemporaryDir();
        QVERIFY(makeLibraryFolders(*_dir, &_source, &_root));
    }

    void cleanup()
    {
        removeAllFiles(_window);
        for (MusicLibrary *library : MusicLibrary::libraryMap().values()) {
            library->removeFromSettings(nullptr);
            delete library;
        }
        MusicLibrary::setDefaultLibrary(nullptr);
        delete _dir;
        _dir = nullptr;
    }

    // Moving or copying an album with its cover and a compilation track into the only library:
    // the wizard opens on the progress page, shows the preview, and after OK and Yes the files are
    // in the library with their tags written and their audio unchanged; the table and the undo
    // history are empty; moving removes the emptied source folders.
    void run_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("move") << true;
    }

    void run()
    {
        QFETCH(bool, move);
        addLibrary(QStringLiteral("Sorted"));
        QCOMPARE(load(QStringLiteral("album"), QStringLiteral("library/track.mp3"), albumTracks(4)).size(), 4);
        QList<LibraryTrack> compilation;
        // Albums need four tracks.
        for (const char *artist : {"Ada Quill", "Ben Reed", "Cleo Marsh", "Dan Frey"})
            compilation.append({"Night Drive Sessions", "Various Artists", artist, "Granary", compilation.size() + 1,
                                "2010", true});
        QCOMPARE(load(QStringLiteral("compilation"), QStringLiteral("library/track.mp3"), compilation).size(), 4);
        QFile cover(_source + "/album/cover.jpg");
        QVERIFY(cover.open(QIODevice::WriteOnly) && cover.write("jpeg") == 4);
        cover.close();
        const QString audio = Oracle::audioMd5(_source + "/album/0.mp3");
        QVERIFY(!audio.isEmpty());

        ModalAnswerer answerer;
        bool openedOnProgress = false;
        QStringList previewed;
        runCommand(move ? FileActions::moveToLibraryAction() : FileActions::copyToLibraryAction(),
                   move ? moveTitleId : copyTitleId,
                   [&](AddToLibraryWizard *wizard) {
                       openedOnProgress = wizard->currentPage() == wizard->progressPage();
                       QVERIFY(waitForPage(wizard, wizard->previewPage()));
                       previewed = wizard->previewData().audioFilePaths + wizard->previewData().relatedFilePaths;
                       QVERIFY(wizard->backButton()->isHidden());
                       QVERIFY(wizard->okButton()->isVisible() && wizard->okButton()->isEnabled());
                       QCOMPARE(wizard->previewPage()->removeEmptyFoldersCheckBox()->isVisibleTo(wizard), move);
                       saveScreenshot(wizard, QStringLiteral("addtolibrary-preview"));
                       answerer.answerQuestion(confirmId, QMessageBox::Yes);
                       wizard->okButton()->click();
                       QVERIFY(waitForPage(wizard, wizard->finishedPage()));
                       QCOMPARE(wizard->finishedPage()->logWidget()->shownEvent().id(), addedAllId);
                       QVERIFY(wizard->backButton()->isHidden());
                       saveScreenshot(wizard, QStringLiteral("addtolibrary-finished"));
                       wizard->okButton()->click();
                   },
                   answerer);
        QVERIFY(answerer.isDone());
        QVERIFY(openedOnProgress);

        QStringList expected;
        for (int i = 1; i <= 4; ++i)
            expected.append(QStringLiteral("Artists/The Lanterns/Harbour Lights/%1 Tide %1.mp3").arg(i));
        expected.append(QStringLiteral("Artists/The Lanterns/Harbour Lights/cover.jpg"));
        const QStringList artists{"Ada Quill", "Ben Reed", "Cleo Marsh", "Dan Frey"};
        for (int i = 1; i <= 4; ++i)
            expected.append(QStringLiteral("Compilations/Night Drive Sessions/%1 %2 - Granary.mp3").arg(i).arg(artists.at(i - 1)));
        QCOMPARE(filesBelow(_root).join('\n'), expected.join('\n'));
        QStringList sortedPreview = previewed;
        sortedPreview.sort();
        QCOMPARE(sortedPreview, expected);
        const QString placed = _root + "/" + expected.first();
        QCOMPARE(Oracle::audioMd5(placed), audio);
        const QJsonObject seen = Oracle::mutagen(placed);
        QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
        QVERIFY(QJsonDocument(seen).toJson().contains("Tide 1"));
        QCOMPARE(filesBelow(_source).size(), move ? 0 : 9);
        QCOMPARE(QDir(_source + "/compilation").exists(), !move);
        QCOMPARE(QDir(_source + "/album").exists(), !move);
        QCOMPARE(tableFileCount(), 0);
        QVERIFY(_window->operationQueue()->undoStack().isEmpty());
    }

    // The library's own tracks renamed onto each other's names (a chain: T1 becomes T2 and T2
    // becomes T3; or a swap), copied or moved, the root reached directly or through a link: the
    // preview lists the library's files as the run leaves them, no track at a name it leaves.
    void previewOfCrossingNames_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<bool>("swap");
        QTest::addColumn<bool>("rootByLink");
        QTest::addColumn<QStringList>("expected");
        const QString name = "Artists/Band/Band - %1.mp3";
        for (const bool rootByLink : {false, true}) {
            for (const bool move : {false, true}) {
                const char *mode = move ? "move" : "copy";
                const char *root = rootByLink ? "root by link" : "root";
                QTest::addRow("chain, %s, %s", mode, root)
                    << move << false << rootByLink
                    << (move ? QStringList{name.arg("T2"), name.arg("T3")}
                             : QStringList{name.arg("T1"), name.arg("T2"), name.arg("T3")});
                QTest::addRow("swap, %s, %s", mode, root)
                    << move << true << rootByLink << QStringList{name.arg("T1"), name.arg("T2")};
            }
        }
    }

    void previewOfCrossingNames()
    {
        QFETCH(bool, move);
        QFETCH(bool, swap);
        QFETCH(bool, rootByLink);
        QFETCH(QStringList, expected);
        const QString link = _dir->filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(_root, link));
        addLibrary(QStringLiteral("Sorted"), 3, rootByLink ? link : QString());
        const QString band = _root + "/Artists/Band/Band - ";
        const QList<AudioFile *> files{
            libraryTrack("mpeg/noxing-12s.mp3", band + "T1.mp3", {"", "", "Band", "T2", 0, "", false}),
            libraryTrack("mpeg/cbr128.mp3", band + "T2.mp3", {"", "", "Band", swap ? "T1" : "T3", 0, "", false})};
        QVERIFY(!files.contains(nullptr));
        insertAndSelect(files);

        ModalAnswerer answerer;
        QStringList previewed;
        QStringList again;
        QStringList changed;
        runCommand(move ? FileActions::moveToLibraryAction() : FileActions::copyToLibraryAction(),
                   move ? moveTitleId : copyTitleId,
                   [&](AddToLibraryWizard *wizard) {
                       QVERIFY(waitForPage(wizard, wizard->previewPage()));
                       previewed = wizard->previewData().audioFilePaths;
                       // The preview made again from the page, as after a change of the pattern.
                       QVERIFY(wizard->previewPage()->recreatePreview());
                       again = wizard->previewData().audioFilePaths;
                       changed = wizard->previewData().changedPaths;
                       QVERIFY(!wizard->previewPage()->duplicateGroupBox()->isVisibleTo(wizard));
                       answerer.answerQuestion(confirmId, QMessageBox::Yes);
                       wizard->okButton()->click();
                       QVERIFY(waitForPage(wizard, wizard->finishedPage()));
                       QCOMPARE(wizard->finishedPage()->logWidget()->shownEvent().id(), addedAllId);
                       wizard->okButton()->click();
                   },
                   answerer);
        QVERIFY(answerer.isDone());
        previewed.sort();
        QCOMPARE(previewed, expected);
        again.sort();
        QCOMPARE(again, expected);
        QCOMPARE(filesBelow(_root), expected);
        changed.sort();
        QCOMPARE(changed, swap ? expected : expected.mid(expected.size() - 2));
    }

    // A move into a library whose target folder cannot be made (a file stands in its place): the
    // files stay where they are, and the table keeps them there.
    void moveWithFailingTarget()
    {
        addLibrary(QStringLiteral("Sorted"));
        const QList<AudioFile *> files = load(QStringLiteral("album"), QStringLiteral("library/track.mp3"), albumTracks(4));
        QCOMPARE(files.size(), 4);
        QStringList sources;
        for (const AudioFile *file : files)
            sources.append(file->stream()->name());
        QFile blocker(_root + "/Artists");
        QVERIFY(blocker.open(QIODevice::WriteOnly) && blocker.write("not a folder") > 0);
        blocker.close();

        ModalAnswerer answerer;
        runCommand(FileActions::moveToLibraryAction(), moveTitleId,
                   [&](AddToLibraryWizard *wizard) {
                       QVERIFY(waitForPage(wizard, wizard->previewPage()));
                       answerer.answerQuestion(confirmId, QMessageBox::Yes);
                       wizard->okButton()->click();
                       QVERIFY(waitForPage(wizard, wizard->finishedPage()));
                       QVERIFY(wizard->finishedPage()->logWidget()->shownEvent().id() != addedAllId);
                       wizard->okButton()->click();
                   },
                   answerer);
        QVERIFY(answerer.isDone());
        QStringList rows;
        for (const AudioFile *file : _window->audioFileModel()->rows())
            rows.append(file->stream()->name());
        rows.sort();
        sources.sort();
        QCOMPARE(rows, sources);
        for (const QString &source : qAsConst(sources))
            QVERIFY2(QFile::exists(source), qPrintable(source));
    }

    // A move whose audio files all arrive while a related file cannot follow (another notes.txt
    // lies at its target) is no success: the finished page shows a warning that counts the file,
    // under the warning icon, and offers OK alone, since nothing is left to cancel.
    void partialFailureIsNoSuccess()
    {
        addLibrary(QStringLiteral("Sorted"));
        QCOMPARE(load(QStringLiteral("album"), QStringLiteral("library/track.mp3"), albumTracks(4)).size(), 4);
        writeFile(_source + "/album/notes.txt", "mine");
        const QString targetFolder = _root + "/Artists/The Lanterns/Harbour Lights";
        writeFile(targetFolder + "/notes.txt", "theirs");

        ModalAnswerer answerer;
        BufferedLogger logger;
        runCommand(FileActions::moveToLibraryAction(), moveTitleId,
                   [&](AddToLibraryWizard *wizard) {
                       QVERIFY(waitForPage(wizard, wizard->previewPage()));
                       QVERIFY(wizard->cancelButton()->isVisible());
                       answerer.answerQuestion(confirmId, QMessageBox::Yes);
                       wizard->okButton()->click();
                       QVERIFY(waitForPage(wizard, wizard->finishedPage()));
                       LogMessageWidget *shown = wizard->finishedPage()->logWidget();
                       QCOMPARE(shown->shownEvent().id(), 0xbdc87127_msg);
                       QCOMPARE(shown->shownEvent().arguments(), QVariantList{1});
                       QCOMPARE(shown->messageType(), MessageType::Warning);
                       QVERIFY(shown->messageLabel()->text().contains(QLatin1String("1 related file could not be added")));
                       QVERIFY(wizard->okButton()->isVisible());
                       QVERIFY(!wizard->cancelButton()->isVisible());
                       QVERIFY(!wizard->backButton()->isVisible());
                       saveScreenshot(wizard, QStringLiteral("addtolibrary-partial-failure"));
                       // The wrapped summary is shown whole, and the details below it.
                       QLabel *label = shown->messageLabel();
                       QVERIFY(label->height() >= label->heightForWidth(label->width()));
                       emit label->linkActivated(QStringLiteral("."));
                       QCoreApplication::processEvents();
                       QVERIFY(shown->isTableShown());
                       QVERIFY(shown->table()->height() > 3 * label->height());
                       wizard->okButton()->click();
                   },
                   answerer);
        QVERIFY(answerer.isDone());
        QCOMPARE(filesBelow(_root).size(), 5);
        QCOMPARE(readFile(targetFolder + "/notes.txt"), QByteArray("theirs"));
        QCOMPARE(readFile(_source + "/album/notes.txt"), QByteArray("mine"));
        // The error names the destination folder, not a file in it.
        QCOMPARE(logger.lastError().id(), 0x503e54b4_msg);
        QCOMPARE(logger.lastError().arguments().value(1).toString(), QDir::toNativeSeparators(targetFolder));
    }

    // Which page the wizard opens on by the libraries and the default, and the selection page's
    // road: back from the preview returns to it, and "use as default" stores the chosen library.
    void routes_data()
    {
        QTest::addColumn<int>("libraries");
        QTest::addColumn<int>("defaultIndex"); // -1 none, 99 an id no library has
        QTest::addColumn<bool>("selectionPage");
        QTest::newRow("one library") << 1 << -1 << false;
        QTest::newRow("one library, default gone") << 1 << 99 << false;
        QTest::newRow("default of two") << 2 << 1 << false;
        QTest::newRow("two, default gone") << 2 << 99 << true;
        QTest::newRow("two") << 2 << -1 << true;
    }

    void routes()
    {
        QFETCH(int, libraries);
        QFETCH(int, defaultIndex);
        QFETCH(bool, selectionPage);
        const QList<MusicLibrary *> created = addLibraries(libraries);
        if (defaultIndex == 99)
            Settings::setIntValue(MusicLibrary::librariesDefaultLibrarySetting, 99);
        else if (defaultIndex >= 0)
            MusicLibrary::setDefaultLibrary(created.at(defaultIndex));
        QCOMPARE(load(QStringLiteral("album"), QStringLiteral("library/track.mp3"), albumTracks(1)).size(), 1);

        AddToLibraryWizard wizard(false, _window);
        wizard.show();
        QCOMPARE(wizard.currentPage() == wizard.selectionPage(), selectionPage);
        QCOMPARE(wizard.selectionPageUsed(), selectionPage);
        if (!selectionPage) {
            QCOMPARE(wizard.library(), created.at(qBound(0, defaultIndex, libraries - 1)));
            QVERIFY(waitForPage(&wizard, wizard.previewPage()));
            QVERIFY(wizard.backButton()->isHidden());
            return;
        }
        saveScreenshot(&wizard, QStringLiteral("addtolibrary-selection"));
        QVERIFY(wizard.nextButton()->isEnabled());
        wizard.selectionPage()->libraryList()->setCurrentRow(1);
        wizard.nextButton()->click();
        QVERIFY(waitForPage(&wizard, wizard.previewPage()));
        QCOMPARE(wizard.library(), created.at(1));
        QVERIFY(wizard.backButton()->isVisible());
        wizard.previewPage()->considerRelatedFilesCheckBox()->click();
        wizard.backButton()->click();
        QCOMPARE(wizard.currentPage(), wizard.selectionPage());
        // Going back stored the preview's options; the row chosen stays.
        QVERIFY(!Settings::boolValue(AddToLibraryPreviewPage::considerRelatedFilesSetting));
        Settings::setBoolValue(AddToLibraryPreviewPage::considerRelatedFilesSetting, true);
        QCOMPARE(wizard.selectionPage()->libraryList()->currentRow(), 1);
        wizard.selectionPage()->useAsDefaultCheckBox()->setChecked(true);
        wizard.nextButton()->click();
        QVERIFY(waitForPage(&wizard, wizard.previewPage()));
        QCOMPARE(Settings::intValue(MusicLibrary::librariesDefaultLibrarySetting), created.at(1)->id());
        QFile settings(QuaveroApp::configFile());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(settings.readAll().contains(
            QStringLiteral("<defaultLibrary>%1</defaultLibrary>").arg(created.at(1)->id()).toUtf8()));
    }

    // Files without an artist, or with one but no title, count as incomplete and make a warning.
    void incompleteTags_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("incomplete");
        QTest::newRow("complete") << "Artist A" << "Song" << 0;
        QTest::newRow("no title") << "Artist A" << "" << 2;
        QTest::newRow("no artist") << "" << "Song" << 2;
        QTest::newRow("nothing") << "" << "" << 2;
    }

    void incompleteTags()
    {
        QFETCH(QString, artist);
        QFETCH(QString, title);
        QFETCH(int, incomplete);
        addLibrary(QStringLiteral("Sorted"));
        const LibraryTrack track{"", "", artist, title, 0, "", false};
        QCOMPARE(load(QStringLiteral("single"), QStringLiteral("library/track.mp3"), {track, track}).size(), 2);
        AddToLibraryWizard wizard(false, _window);
        wizard.show();
        QVERIFY(waitForPage(&wizard, wizard.previewPage()));
        QCOMPARE(wizard.previewPage()->incompleteFileCount(), incomplete);
        QCOMPARE(wizard.notificationLabel()->text().contains(QStringLiteral("incomplete")), incomplete > 0);
        // A warning only: the run may still go.
        QVERIFY(wizard.okButton()->isEnabled());
    }

    // Six tagged FLAC files of an album and an MP3 without tags, copied: the MP3 has nothing to be
    // named by, so the plan leaves it out. The preview's warning names it with its reason, the
    // confirmation counts the six that are added, and the result's details give the MP3 with its
    // reason, not only the count.
    void leftOutFileNamed()
    {
        addLibrary(QStringLiteral("Sorted"));
        QCOMPARE(load(QStringLiteral("album"), QStringLiteral("library/track.flac"), albumTracks(6)).size(), 6);
        const QList<AudioFile *> loose = load(QStringLiteral("loose"), QStringLiteral("library/untagged.mp3"), {LibraryTrack()});
        QCOMPARE(loose.size(), 1);
        const QString untagged = QDir::toNativeSeparators(loose.first()->stream()->name());
        const QString reason = UiString::fillMessage(0x95502563_msg, {untagged});

        ModalAnswerer answerer;
        QString warning;
        QStringList leftOut;
        unsigned int summary = 0;
        QStringList details;
        runCommand(FileActions::copyToLibraryAction(), copyTitleId,
                   [&](AddToLibraryWizard *wizard) {
                       QVERIFY(waitForPage(wizard, wizard->previewPage()));
                       warning = wizard->notificationLabel()->text();
                       leftOut = wizard->previewPage()->leftOutReasons();
                       saveScreenshot(wizard, QStringLiteral("addtolibrary-leftout-preview"));
                       answerer.answerQuestion(confirmId, QMessageBox::Yes);
                       wizard->okButton()->click();
                       QVERIFY(waitForPage(wizard, wizard->finishedPage()));
                       LogMessageWidget *result = wizard->finishedPage()->logWidget();
                       summary = result->shownEvent().id();
                       // The user's click on "show details".
                       emit result->messageLabel()->linkActivated(QStringLiteral("."));
                       QVERIFY(result->isTableShown());
                       const LogTableWidget *table = result->table();
                       for (int row = 0; row < table->rowCount(); ++row)
                           details.append(table->item(row, 3)->text());
                       saveScreenshot(wizard, QStringLiteral("addtolibrary-leftout-finished"));
                       wizard->okButton()->click();
                   },
                   answerer);
        QVERIFY(answerer.isDone());
        const QList<ModalAnswerer::Call> &calls = answerer.calls();
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.at(1).messageId, confirmId);
        QCOMPARE(calls.at(1).text, UiString(confirmId).arg(6).toString(true));
        QCOMPARE(leftOut, QStringList{reason});
        QVERIFY2(warning.contains(reason.toHtmlEscaped()), qPrintable(warning));
        QCOMPARE(summary, addedSomeId);
        // Right below the summary.
        QCOMPARE(details.value(1), reason);
        QCOMPARE(filesBelow(_root).size(), 6);
        QVERIFY(QFile::exists(loose.first()->stream()->name()));
    }

    // Canceling the preview waits for its thread, which reads the selected files, before the
    // wizard goes back to the selection page or closes.
    void cancelPreview_data()
    {
        QTest::addColumn<int>("libraries");
        QTest::newRow("selection page") << 2;
        QTest::newRow("one library") << 1;
    }

    void cancelPreview()
    {
        QFETCH(int, libraries);
        addLibraries(libraries);
        QCOMPARE(load(QStringLiteral("album"), QStringLiteral("library/track.mp3"), albumTracks(120)).size(), 120);
        AddToLibraryWizard wizard(false, _window);
        wizard.show();
        if (libraries > 1)
            wizard.nextButton()->click();
        QCOMPARE(wizard.currentPage(), wizard.progressPage());
        wizard.reject();
        for (const ProgressThread *thread : wizard.findChildren<ProgressThread *>())
            QVERIFY(!thread->isRunning());
        QVERIFY(!wizard.processingData());
        if (libraries > 1) {
            QCOMPARE(wizard.currentPage(), wizard.selectionPage());
            QVERIFY(wizard.isVisible());
        } else {
            QVERIFY(!wizard.isVisible());
        }
    }

    // The library holds a larger copy of one of six files being moved. Strategy 1 puts the loser
    // into the duplicate folder: by default the new file, or the old one when the duplicate page
    // keeps the new one. Strategy 0 leaves the new file where it is and in the table, and the
    // summary says five out of six.
    void duplicates_data()
    {
        QTest::addColumn<int>("strategy");
        QTest::addColumn<bool>("keepNew");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<int>("tableFiles");
        QTest::addColumn<unsigned int>("summaryId");
        const QString old = QStringLiteral("Artists/Artist A/Artist A - Song.flac");
        const QString placed = QStringLiteral("Artists/Artist A/Artist A - Song.mp3");
        QTest::newRow("library keeps its copy") << 1 << false << QStringList{old, "Duplicates/0.mp3"} << 0 << addedAllId;
        QTest::newRow("keep the new one")
            << 1 << true << QStringList{placed, "Duplicates/Artist A - Song.flac"} << 0 << addedAllId;
        QTest::newRow("leave in place") << 0 << false << QStringList{old} << 1 << addedSomeId;
    }

    void duplicates()
    {
        QFETCH(int, strategy);
        QFETCH(bool, keepNew);
        QFETCH(QStringList, present);
        QFETCH(int, tableFiles);
        QFETCH(unsigned int, summaryId);
        addLibrary(QStringLiteral("Sorted"), strategy);
        QVERIFY(!Fixtures::copy(QStringLiteral("library/track.flac"), _root).isEmpty());
        QDir().mkpath(_root + "/Artists/Artist A");
        QVERIFY(QFile::rename(_root + "/track.flac", _root + "/Artists/Artist A/Artist A - Song.flac"));
        const QList<AudioFile *> single =
            load(QStringLiteral("single"), QStringLiteral("library/track.mp3"), {{"", "", "Artist A", "Song", 0, "", false}});
        QCOMPARE(single.size(), 1);
        QCOMPARE(load(QStringLiteral("album"), QStringLiteral("library/track.mp3"), albumTracks(5)).size(), 5);

        AddToLibraryWizard wizard(true, _window);
        wizard.show();
        QVERIFY(waitForPage(&wizard, wizard.previewPage()));
        AddToLibraryPreviewPage *page = wizard.previewPage();
        QVERIFY(page->duplicateGroupBox()->isVisibleTo(&wizard));
        QVERIFY(wizard.okButton()->isVisible());
        page->manualDuplicateResolutionCheckBox()->click();
        QVERIFY(wizard.nextButton()->isVisible());
        QVERIFY(!wizard.okButton()->isVisible());
        wizard.nextButton()->click();
        AddToLibraryDuplicatePage *duplicates = wizard.duplicatePage();
        QCOMPARE(wizard.currentPage(), duplicates);
        ExtTreeWidget *tree = duplicates->duplicateTree();
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem *newRow = duplicates->fileItem(single.first());
        QVERIFY(newRow);
        const int keepColumn = duplicates->columnDataTypes().size() + 1;
        QCOMPARE(tree->columnCount(), keepColumn + 1);
        QVERIFY(!newRow->data(keepColumn, Qt::UserRole).toBool());
        QVERIFY(!duplicates->keepButton()->isEnabled());
        tree->topLevelItem(0)->setSelected(true);
        QVERIFY(!duplicates->keepButton()->isEnabled());
        saveScreenshot(&wizard, QStringLiteral("addtolibrary-duplicates"));
        if (keepNew) {
            newRow->setSelected(true);
            QVERIFY(duplicates->keepButton()->isEnabled());
            duplicates->keepButton()->click();
            QVERIFY(newRow->data(keepColumn, Qt::UserRole).toBool());
            // Back and next again rebuild the tree from the plan, which kept the choice.
            wizard.backButton()->click();
            wizard.nextButton()->click();
            newRow = duplicates->fileItem(single.first());
            QVERIFY(newRow && newRow->data(keepColumn, Qt::UserRole).toBool());
        }
        ModalAnswerer answerer;
        answerer.answerQuestion(confirmId, QMessageBox::Yes);
        wizard.okButton()->click();
        QVERIFY(answerer.isDone());
        QVERIFY(waitForPage(&wizard, wizard.finishedPage()));
        const LogEvent summary = wizard.finishedPage()->logWidget()->shownEvent();
        QCOMPARE(summary.id(), summaryId);
        if (summaryId == addedSomeId)
            QCOMPARE(summary.arguments(), (QList<QVariant>{5, 6}));

        const QStringList below = filesBelow(_root);
        for (const QString &path : qAsConst(present))
            QVERIFY2(below.contains(path), qPrintable(below.join(", ")));
        QCOMPARE(below.size(), 6 + (tableFiles == 0 ? 1 : 0));
        QCOMPARE(tableFileCount(), tableFiles);
        QCOMPARE(QFile::exists(_source + "/single/0.mp3"), tableFiles == 1);
        QVERIFY(_window->operationQueue()->undoStack().isEmpty());
    }

    // After the library's folder changed, a preview canceled half-way leaves no plan: OK stays
    // disabled until the link makes the preview again, and the run then follows the new folder.
    void previewOutOfDate()
    {
        MusicLibrary *library = addLibrary(QStringLiteral("Sorted"));
        QCOMPARE(load(QStringLiteral("album"), QStringLiteral("library/track.mp3"), albumTracks(3)).size(), 3);
        // Left out with a warning, which the preview's worker logs before it ends.
        QCOMPARE(load(QStringLiteral("loose"), QStringLiteral("library/untagged.mp3"), {LibraryTrack()}).size(), 1);
        AddToLibraryWizard wizard(false, _window);
        wizard.show();
        QVERIFY(waitForPage(&wizard, wizard.previewPage()));
        AddToLibraryPreviewPage *page = wizard.previewPage();
        QVERIFY(wizard.okButton()->isEnabled());

        const QString moved = _dir->filePath(QStringLiteral("moved"));
        WorkerGate gate;
        bool canceledAtWork = false;
        ModalAnswerer answerer;
        answerer.answerExec("LibraryEditorDialog", 0x8e0f2a61_msg, [&](QDialog *) {
            library->setRootPath(moved);
            gate.arm();
            QTimer::singleShot(0, page, [&] {
                auto *progress = page->findChild<ProgressDialog *>();
                canceledAtWork = progress && gate.waitForWorker();
                if (progress)
                    progress->reject();
                gate.open();
            });
            return int(QDialog::Accepted);
        });
        emit page->libraryLabel()->linkActivated(QStringLiteral("changeNamePattern"));
        QVERIFY(answerer.isDone());
        QVERIFY(canceledAtWork);
        QVERIFY(page->isOutOfDate());
        QVERIFY(!wizard.processingData());
        QVERIFY(!wizard.okButton()->isEnabled());
        QVERIFY(wizard.notificationLabel()->text().contains(QStringLiteral("recreatePreview")));
        saveScreenshot(&wizard, QStringLiteral("addtolibrary-outofdate"));

        emit wizard.notificationLabel()->linkActivated(AddToLibraryPreviewPage::recreatePreviewLink);
        QVERIFY(!page->isOutOfDate());
        QVERIFY(wizard.processingData());
        QVERIFY(wizard.okButton()->isEnabled());
        answerer.answerQuestion(confirmId, QMessageBox::Yes);
        wizard.okButton()->click();
        QVERIFY(waitForPage(&wizard, wizard.finishedPage()));
        QCOMPARE(filesBelow(moved).size(), 3);
        QVERIFY(filesBelow(_root).isEmpty());
    }

    // Canceling a run of 300 moves waits for the worker, then closes: the files it moved left the
    // table, the others stay there and at their place; no summary is logged.
    void cancelRun()
    {
        addLibrary(QStringLiteral("Sorted"));
        const QList<AudioFile *> files =
            load(QStringLiteral("album"), QStringLiteral("library/track.mp3"), albumTracks(300));
        QCOMPARE(files.size(), 300);
        QStringList sources;
        for (const AudioFile *file : files)
            sources.append(file->stream()->name());
        AddToLibraryWizard wizard(true, _window);
        wizard.show();
        QVERIFY(waitForPage(&wizard, wizard.previewPage()));
        ModalAnswerer answerer;
        answerer.answerQuestion(confirmId, QMessageBox::Yes);
        wizard.okButton()->click();
        QCOMPARE(wizard.currentPage(), wizard.progressPage());
        wizard.reject();
        QVERIFY(!wizard.isVisible());
        QCOMPARE(wizard.result(), int(QDialog::Rejected));

        int moved = 0;
        for (const QString &source : qAsConst(sources))
            moved += QFile::exists(source) ? 0 : 1;
        // Canceled right after it started, the run stops long before its end.
        QVERIFY(moved < files.size());
        QCOMPARE(filesBelow(_root).size(), moved);
        QCOMPARE(tableFileCount(), 300 - moved);
        QVERIFY(_window->operationQueue()->undoStack().isEmpty());
        for (const LogEvent &event : wizard.logger()->events())
            QVERIFY(event.id() != addedAllId && event.id() != addedSomeId);
    }

    // A run that fails as a whole ends on the finished page with the error, the table and the
    // history cleaned up as after any run.
    void runFailure()
    {
        addCustomLibrary(new UnreachableLibrary(), QStringLiteral("Gone"));
        QCOMPARE(load(QStringLiteral("album"), QStringLiteral("library/track.mp3"), albumTracks(2)).size(), 2);

        AddToLibraryWizard wizard(false, _window);
        QVERIFY(runToFinishedPage(&wizard));
        const LogEvent shown = wizard.finishedPage()->logWidget()->shownEvent();
        QCOMPARE(shown.id(), 0xd2010c73_msg);
        QCOMPARE(shown.type(), MessageType::Error);
        QVERIFY(wizard.backButton()->isHidden());
        QVERIFY(wizard.okButton()->isVisible());
        QCOMPARE(tableFileCount(), 2);
        QVERIFY(_window->operationQueue()->undoStack().isEmpty());
        wizard.okButton()->click();
        QVERIFY(!wizard.isVisible());
    }

    // A file that the run strands is shown where it is now and no longer at its old path, where
    // another file lies now: its tags as the file holds them, and the entry's unsaved edits on top,
    // still unsaved. The other file stays as it was.
    void strandedFileFollowed()
    {
        addCustomLibrary(new StrandingLibrary(), QStringLiteral("Stranding"));
        const QList<AudioFile *> files = load(QStringLiteral("album"), QStringLiteral("library/track.mp3"), albumTracks(2));
        QCOMPARE(files.size(), 2);
        QStringList before;
        auto *edit = new ModelUpdateOperation(AudioFileSelection(_window->audioFileModel()));
        for (const AudioFile *file : files) {
            before.append(file->stream()->name());
            edit->newAudioTag(file)->setTagValue(TagItemType::Title, QStringLiteral("Edited %1").arg(before.size()), 0);
        }
        _window->operationQueue()->apply(edit);

        AddToLibraryWizard wizard(true, _window);
        QVERIFY(runToFinishedPage(&wizard));
        wizard.okButton()->click();

        const QStringList placed = filesBelow(_root);
        QCOMPARE(placed.size(), 1);
        const QString stranded = _root + "/" + placed.first();
        QVERIFY2(QFileInfo(stranded).fileName().startsWith(QLatin1Char('.')), qPrintable(stranded));
        QHash<QString, const AudioFile *> rows;
        for (const AudioFile *file : _window->audioFileModel()->rows())
            rows.insert(file->stream()->name(), file);
        QCOMPARE(rows.size(), 2);
        QVERIFY2(rows.contains(stranded), qPrintable(QStringList(rows.keys()).join(", ")));
        const int moved = rows.contains(before.first()) ? 1 : 0;
        QVERIFY(rows.contains(before.at(1 - moved)));
        QCOMPARE(readFile(before.at(moved)), QByteArray("another file"));
        const AudioTag *tag = rows.value(stranded)->tag(AudioTagType::All);
        QVERIFY(tag);
        QCOMPARE(tag->tagValue(TagItemType::Title, 0).toString(), QStringLiteral("Edited %1").arg(moved + 1));
        // Not edited: as the file holds it, not as the entry showed it.
        QCOMPARE(tag->tagValue(TagItemType::Artist, 0).toString(), QStringLiteral("Artist A"));
        const AudioFileSelection unsaved = _window->modifiedSelectionTracker()->modifiedSelection();
        QCOMPARE(unsaved.fileIndex().value(rows.value(stranded)), QSet<ModelDataType>{ModelDataType(TagItemType::Title)});
        QVERIFY(_window->operationQueue()->undoStack().isEmpty());
    }

    // A library whose root folder lies inside another library's, holds it, or is the same folder
    // (stored so by an older version or by hand) gets no plan and so no run, however the wizard
    // comes to it: as the default library, chosen on the selection page, or chosen instead of
    // another on the preview page. The error page names both libraries; nothing on disk changes,
    // and a library apart from the others is still taken.
    void overlappingRootsRefused_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("nested"); // the refused library's root folder, from the root's
        QTest::addColumn<uint>("told");
        const uint inside = 0x7afe3fe3;
        const uint same = 0xdb088aa1;
        QTest::newRow("default, inside") << "default" << "library/Artists" << inside;
        QTest::newRow("default, above") << "default" << "." << inside;
        QTest::newRow("default, the same with a trailing slash") << "default" << "library/" << same;
        QTest::newRow("selection page, inside") << "selection" << "library/Artists" << inside;
        QTest::newRow("preview page, above") << "preview" << "." << inside;
    }

    void overlappingRootsRefused()
    {
        QFETCH(QString, route);
        QFETCH(QString, nested);
        QFETCH(uint, told);
        addLibrary(QStringLiteral("Sorted"));
        // Apart from both, also from a library that holds the temporary folder.
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        MusicLibrary *apart = addLibrary(QStringLiteral("Apart"), 1, elsewhere.filePath(QStringLiteral("apart")));
        MusicLibrary *refused = addLibrary(QStringLiteral("Nested"), 1,
                                           nested == QLatin1String(".") ? _dir->path() : _dir->filePath(nested));
        QCOMPARE(load(QStringLiteral("album"), QStringLiteral("library/track.mp3"), albumTracks(2)).size(), 2);
        const QStringList before = filesBelow(_dir->path());

        // The default is taken when the wizard is made.
        if (route == QLatin1String("default"))
            MusicLibrary::setDefaultLibrary(refused);
        else if (route == QLatin1String("preview"))
            MusicLibrary::setDefaultLibrary(apart);
        AddToLibraryWizard wizard(false, _window);
        wizard.show();
        if (route == QLatin1String("selection")) {
            QCOMPARE(wizard.currentPage(), static_cast<CommonDialogPage *>(wizard.selectionPage()));
            wizard.selectionPage()->libraryList()->setSelectedLibrary(refused);
            wizard.nextButton()->click();
        } else if (route == QLatin1String("preview")) {
            QVERIFY(waitForPage(&wizard, wizard.previewPage()));
            ModalAnswerer answerer;
            answerer.answerExec("CommonDialog", 0xfacae26b_msg, [refused](QDialog *dialog) {
                dialog->findChild<LibraryListWidget *>()->setSelectedLibrary(refused);
                return int(QDialog::Accepted);
            });
            emit wizard.previewPage()->libraryLabel()->linkActivated(QStringLiteral("changeDestFolder"));
            QVERIFY(answerer.isDone());
        }
        QVERIFY(waitForPage(&wizard, wizard.errorPage()));
        saveScreenshot(&wizard, QStringLiteral("addtolibrary-overlappingroots-%1").arg(route));
        const LogEvent error = wizard.errorPage()->logMessageWidget()->shownEvent();
        QCOMPARE(error.id(), quint32(told));
        QCOMPARE(error.type(), MessageType::Error);
        for (const QString &name : {QStringLiteral("\"Nested\""), QStringLiteral("\"Sorted\"")})
            QVERIFY2(error.message().contains(name), qPrintable(error.message()));
        // No plan of the refused library: none, or that of the library chosen before, which comes back.
        if (route == QLatin1String("preview"))
            QCOMPARE(wizard.library(), apart);
        else
            QVERIFY(!wizard.processingData());
        QVERIFY(!wizard.nextButton()->isVisible() || !wizard.nextButton()->isEnabled());
        QCOMPARE(filesBelow(_dir->path()), before);

        // Back leads where the library was chosen, and a library apart is taken from there.
        if (route == QLatin1String("default")) {
            QVERIFY(!wizard.backButton()->isVisible());
            return;
        }
        wizard.backButton()->click();
        if (route == QLatin1String("selection")) {
            QCOMPARE(wizard.currentPage(), static_cast<CommonDialogPage *>(wizard.selectionPage()));
            wizard.selectionPage()->libraryList()->setSelectedLibrary(apart);
            wizard.nextButton()->click();
        }
        QVERIFY(waitForPage(&wizard, wizard.previewPage()));
        QCOMPARE(wizard.library(), apart);
        QVERIFY(wizard.processingData());
    }

    // Without a library the command asks first; Yes runs the new-library wizard, stores the new
    // library in the settings file and then opens this wizard on it.
    void noLibrary_data()
    {
        QTest::addColumn<bool>("create");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }

    void noLibrary()
    {
        QFETCH(bool, create);
        QVERIFY(MusicLibrary::libraryMap().isEmpty());
        QCOMPARE(load(QStringLiteral("album"), QStringLiteral("library/track.mp3"), albumTracks(1)).size(), 1);
        QVERIFY(FileActions::copyToLibraryAction()->isEnabled());
        ModalAnswerer answerer;
        answerer.answerQuestion(0x59608ba1_msg, create ? QMessageBox::Yes : QMessageBox::No);
        QString opened;
        if (create) {
            answerer.answerExec("AddNewLibraryWizard", 0xcba59a1b_msg, [this](QDialog *dialog) {
                auto *wizard = static_cast<AddNewLibraryWizard *>(dialog);
                wizard->generalPage()->load();
                wizard->generalPage()->rootPathEdit()->setText(_root);
                wizard->generalPage()->nameEdit()->setText(QStringLiteral("Fresh"));
                wizard->accept();
                return int(QDialog::Accepted);
            });
            answerer.answerExec("AddToLibraryWizard", copyTitleId, [&opened](QDialog *dialog) {
                auto *wizard = static_cast<AddToLibraryWizard *>(dialog);
                if (waitForPage(wizard, wizard->previewPage()))
                    opened = wizard->library()->name();
                return int(QDialog::Rejected);
            });
        }
        FileActions::copyToLibraryAction()->trigger();
        QVERIFY(answerer.isDone());
        QCOMPARE(MusicLibrary::libraryMap().size(), create ? 1 : 0);
        if (!create)
            return;
        QCOMPARE(opened, QStringLiteral("Fresh"));
        QFile settings(QuaveroApp::configFile());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(settings.readAll().contains(_root.toUtf8()));
        QCOMPARE(tableFileCount(), 1);
    }
};

} // namespace AddToLibraryWizardTests

QUAVERO_TEST_MAIN(AddToLibraryWizardTests::TestAddToLibraryWizard)
#include "tst_addtolibrarywizard.moc"
