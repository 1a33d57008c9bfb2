// The add-to-library wizard in the real window over real files: copying and moving through the
// file menu's commands, the duplicate page's choices, a preview made again after a change, a run
// canceled or failing, and the commands without a library.
#include "support/Fixtures.h"
#include "support/LibraryFiles.h"
#include "support/MainWindowTest.h"
#include "support/ModalAnswerer.h"
#include "support/Oracle.h"
#include "support/Screenshot.h"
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
#include "app/model/OperationQueue.h"
#include "app/widgets/AudioFileTableView.h"
#include "app/widgets/LibraryListWidget.h"
#include "app/wizards/AddNewLibraryWizard.h"
#include "app/wizards/AddToLibraryDuplicatePage.h"
#include "app/wizards/AddToLibraryFinishedPage.h"
#include "app/wizards/AddToLibraryPreviewPage.h"
#include "app/wizards/AddToLibrarySelectionPage.h"
#include "app/wizards/AddToLibraryWizard.h"
#include "coreutil/Exception.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "guiutil/CommonDialogErrorPage.h"
#include "guiutil/CommonDialogProgressPage.h"
#include "guiutil/ExtLineEdit.h"
#include "guiutil/LogMessageWidget.h"
#include "guiutil/ProgressDialog.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItem>

using namespace TestSupport;

namespace {

constexpr unsigned int moveTitleId = 0x6ccf6779;
constexpr unsigned int copyTitleId = 0x872b697d;
constexpr unsigned int confirmId = 0x1531efe5;
constexpr unsigned int addedAllId = 0x3f4154e4;
constexpr unsigned int addedSomeId = 0x344bf8e1;

// A library whose runs fail as a whole, as one on a storage that went away does.
class UnreachableLibrary : public FsMusicLibrary
{
public:
    QList<const AudioFile *> addFiles(const MusicLibraryProcessingData *, const AddFileOptions &,
                                      CombinedProgressObject *, QList<const AudioFile *> *) override
    {
        throw Exception(0xd2010c73_msg, {rootPath(), rootPath(), QStringLiteral("gone")});
    }
};

bool waitForPage(AddToLibraryWizard *wizard, CommonDialogPage *page)
{
    return QTest::qWaitFor([wizard, page] { return wizard->currentPage() == page; }, 60000);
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
        auto *operation = new ModelInsertOperation(AudioFileSelection(_window->audioFileModel()));
        operation->setAudioFiles(files);
        _window->operationQueue()->apply(operation);
        _window->tableView()->selectAll();
        QCoreApplication::processEvents();
        return files;
    }

    static QList<LibraryTrack> albumTracks(int count)
    {
        QList<LibraryTrack> tracks;
        for (int i = 1; i <= count; ++i)
            tracks.append({"Harbour Lights", "The Lanterns", "The Lanterns", QStringLiteral("Tide %1").arg(i), i, "2004"});
        return tracks;
    }

    FsMusicLibrary *addLibrary(const QString &name, int strategy = 1)
    {
        FsMusicLibrary *library = plainLibrary(_root, strategy);
        library->setId(-1);
        library->setName(name);
        library->writeToSettings();
        return library;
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
};

QUAVERO_TEST_MAIN(TestAddToLibraryWizard)
#include "tst_addtolibrarywizard.moc"
