// The main window as start-up builds it, with real files in its table: the build (menus, tool
// bars, columns from the settings, first-start size), the status bar and the file commands'
// enabled states by selection, removing files, and closing with and without unsaved changes, also
// changes still being typed into a cell.
#include "support/Fixtures.h"
#include "support/MainWindowTest.h"
#include "support/ModalAnswerer.h"
#include "support/Screenshot.h"
#include "support/TestCatalogue.h"
#include "support/TestMain.h"

#include "app/dialogs/AboutDialog.h"
#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/AppMenuActions.h"
#include "app/mainwindow/DisplayFilterDockWidget.h"
#include "app/mainwindow/FileActions.h"
#include "app/mainwindow/MultiTagEditorDockWidget.h"
#include "app/mainwindow/TagEditorDockWidget.h"
#include "app/model/AudioFileHandler.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/ModelRemoveOperation.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/ModifiedSelectionTracker.h"
#include "app/model/Operation.h"
#include "app/model/OperationQueue.h"
#include "app/settings/SettingsDialog.h"
#include "app/widgets/AudioFileTableView.h"
#include "app/widgets/TagEditorWidget.h"
#include "app/widgets/TagEditorWidgetEventFilter.h"
#include "coreutil/ByteArrayUtil.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "guiutil/ActionTree.h"
#include "guiutil/CodedImage.h"
#include "guiutil/CommonDialog.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ProgressDialog.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QMenuBar>
#include <QStatusBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

namespace AppMainWindowTests {

namespace {

// The first title of the file as text. A file without a tag and a tag without a title both give an
// empty string, so the result alone doesn't tell the two apart.
QString titleOf(const AudioFile *file)
{
    const AudioTag *tag = file->tag(AudioTagType::All);
    const QList<TagItem *> items = tag ? tag->tagItems(TagItemType::Title) : QList<TagItem *>();
    return items.isEmpty() ? QString() : items.first()->toString(QString());
}

// Whole content of a file on disk, for comparing it before and after a command. A file that can't
// be opened gives an empty array, the same as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// One window serves all the tests, as AppMainWindow::instance() keeps handing out the same object.
// So init() shows it again after a test that closed it, and cleanup() empties the table, the undo
// history and the settings that a close writes. A test that changes something else in the window
// or the settings has to put it back itself, as tableStaysInPlace() does with the docks.
class TestAppMainWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;
    // Holds the copies of the fixtures, so that tests may change or delete them without touching
    // the originals. The folder goes with the test object, its content included.
    QTemporaryDir _files;
    // Set once in initTestCase() and not deleted here.
    AppMainWindow *_window = nullptr;
    // Handed to each insertFixtureCopies() call. cleanup() does not set it back, so it belongs to
    // the whole run and not to one test.
    int _loaded = 0;

    // These shortcuts ask the window each time instead of keeping a pointer or a text, so they
    // show its state at the moment of the call.
    IAudioFileModel *model() const { return _window->audioFileModel(); }
    QAbstractItemModel *itemModel() const { return model()->itemModel(); }
    QString statusText() const { return _window->statusBar()->currentMessage(); }

    // Reads copies of the fixtures and inserts them through the window's queue, each with a title
    // of its position.
    QList<AudioFile *> load(const QStringList &fixtures)
    {
        // The callback's index counts from 0 within this call, so the first file gets "Title 0".
        // The fixture's own titles are removed first, which leaves exactly one title per file
        // whatever the fixture held.
        return TestSupport::insertFixtureCopies(_window, _files.path(), _loaded, fixtures, [](AudioFile *file, int i) {
            file->tag(AudioTagType::All)->removeTagItems(TagItemType::Title);
            file->tag(AudioTagType::All)->setTagValue(TagItemType::Title, QStringLiteral("Title %1").arg(i), 0);
        });
    }

    // The cell of a file in the column of a tag type. Both must be in the table: indexOf() gives
    // -1 for a file that was removed or a column that isn't shown. Rows move when the table is
    // sorted or files are removed, so ask again afterwards instead of keeping the index.
    QModelIndex cell(const AudioFile *file, TagItemType type) const
    {
        // rows() holds non-const pointers; the cast only lets the file be looked up by its address
        // and changes nothing.
        const int row = model()->rows().indexOf(const_cast<AudioFile *>(file));
        // Columns can show tag values or file attributes, so the tag type is wrapped in a
        // ModelDataType before it is looked up.
        return itemModel()->index(row, model()->columns().indexOf(ModelDataType(type)));
    }

    // Replaces the table's selection with exactly these cells; an empty list leaves nothing
    // selected. It selects single cells, not rows, so two cells of one file are still one selected
    // file for the window.
    void select(const QList<QModelIndex> &cells)
    {
        QItemSelectionModel *selection = _window->tableView()->selectionModel();
        selection->clearSelection();
        for (const QModelIndex &index : cells)
            selection->select(index, QItemSelectionModel::Select);
        // The current cell is where keyboard commands start from. NoUpdate moves it without
        // altering the selection just made.
        if (!cells.isEmpty())
            selection->setCurrentIndex(cells.first(), QItemSelectionModel::NoUpdate);
        // The window follows the table from the event loop.
        QCoreApplication::processEvents();
    }

    // Changes a title as an edit in the program does: an update operation through the window's
    // queue, which gives an undo step and an unsaved change. The file on disk stays as it is.
    void changeTitle(const AudioFile *file, const QString &title)
    {
        QObject owner;
        const QModelIndex index = cell(file, TagItemType::Title);
        // The selection covers the single title cell, first and last index being the same.
        auto *operation = new ModelUpdateOperation(model()->audioFileSelection(QItemSelection(index, index)), &owner);
        // The new title goes into the tag that the operation provides, not into the file's own,
        // and has to be complete before the queue applies the operation.
        AudioTag *tag = operation->newAudioTag(file);
        tag->removeTagItems(TagItemType::Title);
        tag->setTagValue(TagItemType::Title, title, 0);
        _window->operationQueue()->apply(operation);
    }

    // Tells by the visibility whether the close went through, as a refused close leaves the window
    // on the screen. A question that the close asks is shown inside close(), so its answer must be
    // set up before this call.
    bool closeWindow()
    {
        _window->close();
        return !_window->isVisible();
    }

private slots:
    // The environment has to be prepared before instance() is first called, because the window
    // takes its columns and its first size while it is built.
    void initTestCase()
    {
        QVERIFY(_home.isValid() && _files.isValid());
        TestSupport::prepareMainWindowEnvironment(_home.path());
        _window = AppMainWindow::instance();
        // A second call must give the same window, as the application's actions and the tests both
        // rely on there being one.
        QCOMPARE(AppMainWindow::instance(), _window);
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window));
    }

    // closing() and closeDuringLoad() can leave the window closed. Closing only hides it, so
    // showing it again is enough and the same object goes on.
    void init()
    {
        if (!_window->isVisible()) {
            _window->show();
            QVERIFY(QTest::qWaitForWindowExposed(_window));
        }
    }

    // The order matters. An open cell editor is committed while its row still exists, then the
    // files leave the table by an ordinary remove operation, and last the queue is cleared. Until
    // then the undo steps keep the removed files loaded.
    void cleanup()
    {
        // An empty table and history; the files are released with the history.
        _window->tableView()->commitOpenEditor();
        // The files in the table only. Files that were removed earlier and are held by an undo
        // step are not among them; they go when the queue is cleared.
        const QList<AudioFile *> files = model()->dataSource()->modelAudioFiles().values();
        if (!files.isEmpty()) {
            auto *operation = new ModelRemoveOperation(AudioFileSelection(model()));
            operation->setAudioFiles(files);
            _window->operationQueue()->apply(operation);
        }
        _window->operationQueue()->clear();
        // Checks loadedAudioFiles() and not the rows, so a file that something still holds after
        // the history has gone fails the test that loaded it.
        QVERIFY(model()->dataSource()->loadedAudioFiles().isEmpty());
        // A close writes both settings and the configuration file, and closing() judges by their
        // presence whether a close went through. Left in place, they would make its next row with
        // a refused close fail.
        Settings::remove(AppMainWindow::windowGeometrySetting);
        Settings::remove(AppMainWindow::windowStateSetting);
        QFile::remove(QuaveroApp::configFile());
    }

    // Qt Test runs the slots in the order of their declaration, so this one sees the window fresh
    // from start-up: no files, the default columns and the first size.
    void built()
    {
        QCOMPARE(_window->windowTitle(), QCoreApplication::applicationName());
        QVERIFY(qobject_cast<AudioFileTableView *>(_window->centralWidget()));
        QCOMPARE(_window->centralWidget(), _window->tableView());
        const QList<QAction *> menus = _window->menuBar()->actions();
        // The menus are checked by number and position, so adding or moving one means changing the
        // indexes below too.
        QCOMPARE(menus.size(), 6);
        QCOMPARE(menus.at(0)->text(), QCoreApplication::applicationName());
        QCOMPARE(menus.at(1)->text(), QStringLiteral("File"));
        QCOMPARE(menus.at(2)->text(), QStringLiteral("Edit"));
        // The album cover editor's commands, its four groups apart.
        QCOMPARE(menus.at(3)->text(), QStringLiteral("Album cover"));
        // Separators count as actions: 13 commands in four groups need three separators between
        // them, 16 actions in all.
        QCOMPARE(menus.at(3)->menu()->actions().size(), 13 + 3);
        QCOMPARE(menus.at(4)->text(), QStringLiteral("Tools"));
        QCOMPARE(menus.at(5)->text(), QStringLiteral("View"));
        // The album cover dock stands on the left, in no tab group.
        TagEditorDockWidget *artworkDock = _window->artworkDockWidget();
        QVERIFY(artworkDock);
        QCOMPARE(_window->dockWidgetArea(artworkDock), Qt::LeftDockWidgetArea);
        // An empty list means that no other dock shares a tab group with this one.
        QVERIFY(_window->tabifiedDockWidgets(artworkDock).isEmpty());
        QVERIFY(artworkDock->isVisible());
        QCOMPARE(artworkDock->tagEditorWidget()->editorType(), TagEditorType::DockPanel);
        // The window's own tool bars; docks carry tool bars of their own.
        const QList<QToolBar *> toolBars = _window->findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(toolBars.size(), 3);
        QCOMPARE(toolBars.first()->objectName(), QStringLiteral("FileActionsToolbar"));
        QCOMPARE(toolBars.at(1)->objectName(), QStringLiteral("EditActionsToolbar"));
        QCOMPARE(toolBars.at(2)->objectName(), QStringLiteral("ToolsActionsToolbar"));
        // The file tool bar shows the first four groups: add, save, organise, remove.
        QCOMPARE(toolBars.first()->actions().size(), 3 + 2 + 3 + 2 + 3);
        QCOMPARE(_window->operationQueue()->undoLimit(), 10);
        QCOMPARE(statusText(), QStringLiteral("0 out of 0 audio files selected"));
        // The columns of the settings.
        QCOMPARE(model()->columns().size(), 14);
        QCOMPARE(model()->columns().first(), ModelDataType(FileAttributeType::FileName));
        QCOMPARE(model()->columns().at(1), ModelDataType(TagItemType::Title));
        // A first start takes three quarters of the screen, within its limits and its available area.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // The screen of the test machine isn't known here, so only the upper bound is checked;
        // firstSize() checks exact sizes with made-up screens.
        QVERIFY(_window->width() <= available.width());
        QVERIFY(_window->height() <= available.height());
    }

    // The first size of the window: three quarters of the screen within 1200 x 800 to
    // 1920 x 1350, then no larger than the available area leaves below a title bar (72 pixels).
    void firstSize_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("expected");
        // Three quarters would be about 1024 x 576, so both sides rise to the lower limits 1200
        // and 800. The panel leaves 728 pixels of height, and 728 - 72 = 656 then cuts the 800.
        QTest::newRow("laptop 1366 x 768 with a panel") << QSize(1366, 768) << QSize(1366, 728) << QSize(1200, 656);
        // Three quarters are 960 x 540, raised to 1200 x 800; the height is then cut to 720 - 72 =
        // 648. The available area wins over the lower limit.
        QTest::newRow("1280 x 720") << QSize(1280, 720) << QSize(1280, 720) << QSize(1200, 648);
        // Three quarters are 1440 x 810, which is within the limits and below the 1040 - 72 = 968
        // pixels left, so nothing is adjusted.
        QTest::newRow("full HD") << QSize(1920, 1080) << QSize(1920, 1040) << QSize(1440, 810);
        // Three quarters would be 2880 x 1620, which the upper limits cut to 1920 x 1350.
        QTest::newRow("4K") << QSize(3840, 2160) << QSize(3840, 2160) << QSize(1920, 1350);
        // Without a screen the lower limits are the result. QSize() is invalid, with both sides
        // -1, and must not be taken as an area to fit into, or the size would turn negative.
        QTest::newRow("no screen") << QSize(0, 0) << QSize() << QSize(1200, 800);
    }

    void firstSize()
    {
        QFETCH(QSize, screen);
        QFETCH(QSize, available);
        QFETCH(QSize, expected);
        QCOMPARE(AppMainWindow::firstSize(screen, available), expected);
    }

    // A name in the settings that no column matches keeps its place as an invalid column. It
    // neither vanishes nor shifts the columns after it.
    void unknownColumnNames()
    {
        // The entries are cleared first, so that the two set below are the whole list.
        Settings::removeChilds(QStringLiteral("appMainWindow/columns"));
        // The "[]" at the end adds an entry with each call instead of replacing the last one,
        // which is why two columns come out.
        Settings::setValue(QStringLiteral("appMainWindow/columns/column[]"), QStringLiteral("TITLE"));
        Settings::setValue(QStringLiteral("appMainWindow/columns/column[]"), QStringLiteral("noSuchName"));
        _window->onSettingsChanged();
        QCOMPARE(model()->columns().size(), 2);
        QCOMPARE(model()->columns().at(0), ModelDataType(TagItemType::Title));
        QVERIFY(!model()->columns().at(1).isValid());
        // Without entries of its own the table goes back to the 14 default columns, which the
        // later tests need, since cell() looks for the title and artist columns.
        Settings::remove(QStringLiteral("appMainWindow/columns"));
        _window->onSettingsChanged();
        QCOMPARE(model()->columns().size(), 14);
    }

    void appMenu()
    {
        QCOMPARE(AppMenuActions::aboutAction()->text(), QStringLiteral("About %1").arg(QCoreApplication::applicationName()));
        // Compared with the standard key and not with a fixed combination, because the keys behind
        // it differ between platforms.
        QCOMPARE(AppMenuActions::exitAction()->shortcut(), QKeySequence(QKeySequence::Quit));
        // On macOS Qt uses this role to move the command into the application menu.
        QCOMPARE(AppMenuActions::showSettingsAction()->menuRole(), QAction::PreferencesRole);
        // The table is empty here, so these commands must not depend on files or a selection.
        QVERIFY(AppMenuActions::exitAction()->isEnabled());
        QVERIFY(AppMenuActions::editLibrariesAction()->isEnabled());
        QVERIFY(AppMenuActions::showSettingsAction()->isEnabled());
        QVERIFY(AppMenuActions::startupWizardAction()->isEnabled());
        QVERIFY(AppMenuActions::aboutAction()->isEnabled());
    }

    // The settings command opens the dialog at its first page.
    void showSettings()
    {
        // Filled in by the callback below. It stays empty if the dialog never opens, and then the
        // comparison fails as well.
        QString shown;
        TestSupport::ModalAnswerer answerer;
        // The answer has to be in place before the trigger, since a modal dialog holds up the
        // caller until it is closed. The callback reads the page while the dialog still exists,
        // and its return value ends the dialog; Rejected leaves the settings as they were.
        answerer.answerExec("SettingsDialog", 0x70a00605_msg, [&shown](QDialog *dialog) {
            shown = static_cast<SettingsDialog *>(dialog)->currentPage()->identifier();
            return int(QDialog::Rejected);
        });
        AppMenuActions::showSettingsAction()->trigger();
        QVERIFY(answerer.isDone());
        QCOMPARE(shown, QStringLiteral("internetAccess"));
    }

    // The about command opens its dialog over the window.
    void about()
    {
        // Starts as null, so that a dialog without a parent and one that never opened both fail
        // the comparison with the window.
        QWidget *parent = nullptr;
        TestSupport::ModalAnswerer answerer;
        answerer.answerExec("AboutDialog", 0x75545ab8_msg, [&parent](QDialog *dialog) {
            parent = dialog->parentWidget();
            return int(QDialog::Accepted);
        });
        AppMenuActions::aboutAction()->trigger();
        QVERIFY(answerer.isDone());
        QCOMPARE(parent, static_cast<QWidget *>(_window));
    }

    // Takes the window from an empty table through no selection and two files to a single file,
    // and checks each time which commands are enabled.
    void commandStates()
    {
        const QList<QAction *> always = {FileActions::addFileAction(), FileActions::addFolderAction(),
                                         FileActions::addSubfolderAction()};
        // The three flags are the conditions the commands depend on: something is selected, the
        // table has files, and exactly one file is selected. The commands for adding files need
        // none of them.
        auto check = [&](bool selected, bool tableHasFiles, bool oneFile) {
            for (QAction *action : always)
                QVERIFY(action->isEnabled());
            QCOMPARE(FileActions::saveAction()->isEnabled(), selected);
            QCOMPARE(FileActions::moveToLibraryAction()->isEnabled(), selected);
            QCOMPARE(FileActions::copyToLibraryAction()->isEnabled(), selected);
            QCOMPARE(FileActions::autoTaggerAction()->isEnabled(), selected);
            QCOMPARE(FileActions::removeAction()->isEnabled(), selected);
            QCOMPARE(FileActions::showPropertiesAction()->isEnabled(), selected);
            QCOMPARE(FileActions::saveAllAction()->isEnabled(), tableHasFiles);
            QCOMPARE(FileActions::removeAllAction()->isEnabled(), tableHasFiles);
            QCOMPARE(FileActions::openInFileManagerAction()->isEnabled(), oneFile);
            QCOMPARE(FileActions::openInMusicPlayerAction()->isEnabled(), oneFile);
        };
        check(false, false, false);
        const QList<AudioFile *> files =
            load({QStringLiteral("mpeg/id3v24.mp3"), QStringLiteral("mpeg/id3v23.mp3"), QStringLiteral("mpeg/id3v1.mp3")});
        QCOMPARE(files.size(), 3);
        // Nothing is to be selected, but the call is still needed: it also runs the event loop,
        // from which the window brings the status text and the commands up to date.
        select({});
        QCOMPARE(statusText(), QStringLiteral("0 out of 3 audio files selected"));
        check(false, true, false);
        // One cell in each of two files: the commands for a selection are enabled, those for a
        // single file are not.
        select({cell(files.at(0), TagItemType::Title), cell(files.at(1), TagItemType::Title)});
        QCOMPARE(statusText(), QStringLiteral("2 out of 3 audio files selected"));
        check(true, true, false);
        // Two cells of the same file count as one file, so the status bar says 1 out of 3 and the
        // commands for a single file are enabled.
        select({cell(files.at(2), TagItemType::Title), cell(files.at(2), TagItemType::Artist)});
        QCOMPARE(statusText(), QStringLiteral("1 out of 3 audio files selected"));
        check(true, true, true);
        QCOMPARE(FileActions::addFileAction()->shortcut(), QKeySequence(QKeySequence::Open));
        QCOMPARE(FileActions::saveAction()->shortcut(), QKeySequence(QKeySequence::Save));
        QCOMPARE(FileActions::removeAction()->shortcut(), QKeySequence(QKeySequence::Close));
        QVERIFY(FileActions::moveToLibraryAction()->whatsThis().startsWith(QLatin1String("Move the currently selected")));
        QVERIFY(FileActions::copyToLibraryAction()->whatsThis().contains(QLatin1String("This will copy, organize")));
        QVERIFY(FileActions::copyToLibraryAction()->whatsThis().endsWith(
            QLatin1String("clicking \"configure destination folders\" within the main application menu.")));
        QVERIFY(FileActions::audioFileFilter().startsWith(QLatin1String("Audio files (*.")));
        // The leading space shows that the patterns are separated by spaces, as Qt's file dialogs
        // expect them in a filter.
        QVERIFY(FileActions::audioFileFilter().contains(QLatin1String(" *.flac")));
        TestSupport::saveScreenshot(_window, QStringLiteral("appmainwindow-selection"));
    }

    // Removing files, selected or all: the question (which says when unsaved changes go with the
    // files, and that undo brings them back), the undo step, and the undo that brings the files
    // back with their unsaved changes.
    void removeFiles_data()
    {
        // The selected and the edited files are both counted from the first file on. With 1
        // selected and 2 edited, file 0 is selected while files 0 and 1 have unsaved changes.
        QTest::addColumn<int>("selectedFiles"); // 0: remove all
        QTest::addColumn<int>("edited");        // files whose title is changed and not saved
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("description"); // %1: the first file's name
        // Qt Test checks the type of each value against its column, so this must be the very type
        // of the _msg literals. The answers are cast to int for the same reason.
        QTest::addColumn<unsigned int>("questionId");
        QTest::addColumn<QString>("question");
        // The sentence counts only those unsaved files that are about to be removed, not all that
        // the table has.
        const QString unsavedOne = QStringLiteral("\n\nThe unsaved changes of 1 file are removed with it. \"Undo\" brings them back.");
        const QString unsavedTwo = QStringLiteral("\n\nThe unsaved changes of 2 files are removed with them. \"Undo\" brings them back.");
        // Several selected files, a single one and all files each have a question with its own
        // identifier, while the undo step is worded only by the number of files.
        QTest::newRow("three selected") << 3 << 0 << int(QMessageBox::Yes) << "remove 3 files from the program"
                                        << 0xc9fb5c98_msg
                                        << "Do you really want to remove the 3 selected files from the program?";
        QTest::newRow("one selected") << 1 << 0 << int(QMessageBox::Yes) << "remove file %1 from the program" << 0x94f2afc4_msg
                                      << "Do you really want to remove the selected file from the program?";
        QTest::newRow("one selected, edited") << 1 << 1 << int(QMessageBox::Yes) << "remove file %1 from the program"
                                              << 0x94f2afc4_msg
                                              << "Do you really want to remove the selected file from the program?" + unsavedOne;
        // Files 0 and 1 are edited but only file 0 is removed, so the question speaks of 1 file.
        QTest::newRow("one selected, another edited") << 1 << 2 << int(QMessageBox::Yes) << "remove file %1 from the program"
                                                      << 0x94f2afc4_msg
                                                      << "Do you really want to remove the selected file from the program?" + unsavedOne;
        QTest::newRow("all") << 0 << 0 << int(QMessageBox::Yes) << "remove 3 files from the program" << 0x5571210e_msg
                             << "Do you really want to remove all 3 files from the program?";
        // Removing all takes both edited files along, though nothing is selected, so the question
        // speaks of 2 files.
        QTest::newRow("all, two edited") << 0 << 2 << int(QMessageBox::Yes) << "remove 3 files from the program" << 0x5571210e_msg
                                         << "Do you really want to remove all 3 files from the program?" + unsavedTwo;
        // The description is empty and isn't looked at, since a declined question makes no undo
        // step.
        QTest::newRow("declined") << 3 << 0 << int(QMessageBox::No) << "" << 0xc9fb5c98_msg
                                  << "Do you really want to remove the 3 selected files from the program?";
    }

    void removeFiles()
    {
        QFETCH(int, selectedFiles);
        QFETCH(int, edited);
        QFETCH(int, answer);
        QFETCH(QString, description);
        QFETCH(unsigned int, questionId);
        QFETCH(QString, question);
        const QList<AudioFile *> files =
            load({QStringLiteral("mpeg/id3v24.mp3"), QStringLiteral("mpeg/id3v23.mp3"), QStringLiteral("mpeg/id3v1.mp3")});
        QCOMPARE(files.size(), 3);
        // The edits come before the selection and the count of undo steps below, as each of them
        // is an undo step itself.
        for (int i = 0; i < edited; ++i)
            changeTitle(files.at(i), QStringLiteral("Edited %1").arg(i));
        QList<QModelIndex> cells;
        for (int i = 0; i < selectedFiles; ++i)
            cells.append(cell(files.at(i), TagItemType::Title));
        select(cells);
        // Taken after the edits, so that the difference later shows the removal alone. With two
        // edited files it goes from 2 to 3 steps.
        const int steps = _window->operationQueue()->undoStack().size();
        {
            TestSupport::ModalAnswerer answerer;
            answerer.answerQuestion(questionId, QMessageBox::StandardButton(answer));
            (selectedFiles ? FileActions::removeAction() : FileActions::removeAllAction())->trigger();
            QVERIFY(answerer.isDone());
            // The text is compared as a whole, so it covers the number of files and also that
            // nothing is said of unsaved changes when there are none.
            QCOMPARE(answerer.calls().first().text, question);
            QCOMPARE(answerer.calls().first().title, _window->windowTitle());
        }
        // After No both the history and the table must be as before, and there is nothing to undo.
        if (answer != QMessageBox::Yes) {
            QCOMPARE(_window->operationQueue()->undoStack().size(), steps);
            QCOMPARE(model()->rows().size(), 3);
            return;
        }
        // However many files are removed, they make one undo step, so a single undo brings them
        // all back.
        QCOMPARE(_window->operationQueue()->undoStack().size(), steps + 1);
        // Only the description for a single file has a place for the name. The others are compared
        // as they stand, since arg() warns about a text without a placeholder.
        QCOMPARE(_window->operationQueue()->nextUndoOperation()->description(),
                 description.contains(QLatin1String("%1"))
                     ? description.arg(QFileInfo(files.first()->stream()->name()).fileName())
                     : description);
        // 0 selected files stands for all, so nothing remains: 3 - 3 = 0. With one selected, 3 - 1
        // = 2 remain.
        QCOMPARE(model()->rows().size(), 3 - (selectedFiles ? selectedFiles : 3));
        // Undoable: the files stay loaded for it, with their changes, still unsaved.
        _window->operationQueue()->undo();
        QCOMPARE(model()->rows().size(), 3);
        // The tracker is asked after the undo, so this also shows that files which return to the
        // table count as unsaved again.
        const QList<const AudioFile *> unsaved = _window->modifiedSelectionTracker()->modifiedSelection().audioFiles();
        QCOMPARE(unsaved.size(), edited);
        for (int i = 0; i < edited; ++i) {
            // Compared by address: the undo brings back the same file objects, not copies read
            // again from disk, and that is how the changes survive.
            QVERIFY(unsaved.contains(files.at(i)));
            QCOMPARE(files.at(i)->tag(AudioTagType::All)->tagValue(TagItemType::Title, 0).toString(),
                     QStringLiteral("Edited %1").arg(i));
        }
    }

    void dropFolder()
    {
        // A dropped folder is searched with its subfolders; a dropped file is added as it is.
        const QString folder = _files.filePath(QStringLiteral("dropped"));
        // One call makes both folders, as mkpath() also creates missing parents.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
        QVERIFY(!TestSupport::Fixtures::copy(QStringLiteral("mpeg/id3v24.mp3"), folder).isEmpty());
        QVERIFY(!TestSupport::Fixtures::copy(QStringLiteral("mpeg/id3v23.mp3"), folder + QStringLiteral("/sub")).isEmpty());
        const QString single = TestSupport::Fixtures::copy(QStringLiteral("mpeg/id3v1.mp3"), _files.path());
        QVERIFY(!single.isEmpty());
        // Switched off just for the drop, since no answerer stands ready here for a dialog.
        // Removing the setting afterwards puts its default back for the later tests.
        Settings::setBoolValue(QuaveroApp::showAutoTaggerHintSetting, false);
        _window->onDragAndDrop({folder, single});
        Settings::remove(QuaveroApp::showAutoTaggerHintSetting);
        // One file in the folder, one in its subfolder and the single one make 3. The checks can
        // follow at once, because onDragAndDrop() returns with the files in the table.
        QCOMPARE(model()->rows().size(), 3);
        // Folder and file came with the same drop, so they share one undo step.
        QCOMPARE(_window->operationQueue()->undoStack().size(), 1);
        QCOMPARE(FileActions::saveAllAction()->isEnabled(), true);
    }

    void closeDuringLoad()
    {
        // A close while files are read keeps the window and its progress in view; once the files
        // are in, the window closes as it would have.
        const QString folder = _files.filePath(QStringLiteral("long load"));
        QVERIFY(QDir().mkpath(folder));
        const QString fixture = TestSupport::Fixtures::path(QStringLiteral("mpeg/id3v24.mp3"));
        QVERIFY(!fixture.isEmpty());
        QStringList paths;
        // Enough files for the loading to be still under way when the timer below gets its turn.
        // The numbers are padded to three digits: 7 becomes "007.mp3".
        for (int i = 0; i < 120; ++i) {
            paths.append(folder + QStringLiteral("/%1.mp3").arg(i, 3, 10, QLatin1Char('0')));
            QVERIFY(QFile::copy(fixture, paths.last()));
        }
        bool closeTried = false;
        bool stayedOpen = false;
        // Starts as true because it is only judged when a progress dialog was visible before the
        // close; otherwise it has no say.
        bool progressKept = true;
        QTimer attempt;
        // With an interval of 0 the timer fires whenever the event loop runs. The loading is
        // started from this same thread, so the timer gets its turn only when the loading lets
        // events through.
        attempt.setInterval(0);
        // Everything local is captured by reference, which holds because the timer is stopped
        // before this function ends.
        connect(&attempt, &QTimer::timeout, this, [&] {
            if (closeTried || !AudioFileHandler::isBusy())
                return;
            // Once the progress shows, if it does before the files are in.
            const QList<ProgressDialog *> dialogs = _window->findChildren<ProgressDialog *>();
            const bool progressShown =
                std::any_of(dialogs.cbegin(), dialogs.cend(), [](const ProgressDialog *d) { return d->isVisible(); });
            // Waits for a later turn as long as there is no progress dialog at all. One that
            // exists but is hidden is enough to go on, so that a short load doesn't pass without
            // an attempt to close.
            if (!progressShown && dialogs.isEmpty())
                return;
            // Set before close(), so that a further timeout, also one during the close itself,
            // doesn't try a second time.
            closeTried = true;
            _window->close();
            stayedOpen = _window->isVisible();
            // Looks at the same dialogs as before the close: at least one of them must still be
            // visible.
            if (progressShown)
                progressKept = std::any_of(dialogs.cbegin(), dialogs.cend(),
                                           [](const ProgressDialog *d) { return d->isVisible(); });
        });
        attempt.start();
        Settings::setBoolValue(QuaveroApp::showAutoTaggerHintSetting, false);
        // Returns only when the loading is over, so the timer's attempt happens during this call
        // and its results can be checked right after it.
        AudioFileHandler::addAudioFiles(paths, folder);
        Settings::remove(QuaveroApp::showAutoTaggerHintSetting);
        attempt.stop();
        QVERIFY(closeTried);
        QVERIFY(stayedOpen);
        QVERIFY(progressKept);
        // The attempt to close must not cut the loading short: all 120 files are in the table.
        QCOMPARE(model()->rows().size(), paths.size());
        // The close asked for happens once the work has ended: nothing is modified, so it asks nothing.
        QTRY_VERIFY(!_window->isVisible());
        // cleanup() removes this file after each test, so it must come from this close. The window
        // went through the whole closing and wasn't merely hidden.
        QVERIFY(QFile::exists(QuaveroApp::configFile()));
    }

    void saveAll()
    {
        // Save all writes the files with unsaved changes and leaves every other file as it is.
        QStringList fixtures;
        // Even positions get one fixture and odd ones the other, so that both kinds of file are
        // among the edited and the unedited ones.
        for (int i = 0; i < 20; ++i)
            fixtures.append(i % 2 ? QStringLiteral("mpeg/id3v24.mp3") : QStringLiteral("mpeg/id3v23.mp3"));
        const QList<AudioFile *> files = load(fixtures);
        QCOMPARE(files.size(), 20);
        // Taken after load() and before the edits, so a difference later can only come from the
        // edits and the save.
        QList<QByteArray> before;
        for (const AudioFile *file : files)
            before.append(fileBytes(file->stream()->name()));
        // One even and two odd positions, apart from each other and with the last file among them,
        // so a save that stopped early or took neighbours along would show.
        const QList<int> edited{2, 7, 19};
        for (int i : edited)
            changeTitle(files.at(i), QStringLiteral("Edited %1").arg(i));
        {
            TestSupport::ModalAnswerer answerer;
            // Saving ends with a dialog, which is accepted so that the trigger can return.
            answerer.answerExec("LogMessageDialog", 0xd136e266_msg, QDialog::Accepted);
            FileActions::saveAllAction()->trigger();
            QVERIFY(answerer.isDone());
        }
        for (int i = 0; i < files.size(); ++i) {
            const QString path = files.at(i)->stream()->name();
            if (edited.contains(i)) {
                QVERIFY2(fileBytes(path) != before.at(i), qPrintable(path));
                // Read by a new object from the path, as the file in the table has the new title
                // in memory whether or not it was written.
                AudioFile reread(new FileStream(path));
                reread.readTag_E(AudioTagType::All, true);
                QCOMPARE(titleOf(&reread), QStringLiteral("Edited %1").arg(i));
            } else {
                // Compared byte by byte, so even a rewrite that kept the same tags but laid them
                // out differently would fail.
                QVERIFY2(fileBytes(path) == before.at(i), qPrintable(path));
            }
        }
        QVERIFY(_window->modifiedSelectionTracker()->modifiedSelection().isEmpty());
        // Nothing left to save: nothing is written and nothing is shown.
        FileActions::saveAllAction()->trigger();
    }

    void keyboardSelection_data()
    {
        // The key is stored as an int and turned back into Qt::Key for the key click.
        QTest::addColumn<int>("key");
        QTest::addColumn<QList<int>>("rows"); // the rows selected after the key, from row 2
        QTest::newRow("Ctrl+Shift+End") << int(Qt::Key_End) << QList<int>{2, 3, 4};
        QTest::newRow("Ctrl+Shift+Home") << int(Qt::Key_Home) << QList<int>{0, 1, 2};
    }

    void keyboardSelection()
    {
        // Ctrl+Shift+End and Ctrl+Shift+Home extend the selection to the last or first cell.
        QFETCH(int, key);
        QFETCH(QList<int>, rows);
        QStringList fixtures;
        for (int i = 0; i < 5; ++i)
            fixtures.append(QStringLiteral("mpeg/id3v23.mp3"));
        const QList<AudioFile *> files = load(fixtures);
        QCOMPARE(files.size(), 5);
        // The middle one of five rows, so that both directions have two rows to take in.
        const QModelIndex start = itemModel()->index(2, model()->columns().indexOf(ModelDataType(TagItemType::Title)));
        // Also makes the cell the current one, from which the keys extend the selection.
        select({start});
        _window->tableView()->setFocus();
        QTest::keyClick(_window->tableView(), Qt::Key(key), Qt::ControlModifier | Qt::ShiftModifier);
        // The window takes over the table's selection from the event loop, and selection() below
        // must already know the new one.
        QCoreApplication::processEvents();
        const QModelIndexList selected = _window->tableView()->selectionModel()->selectedIndexes();
        // The extended selection can hold many cells of a row, so they are reduced to their row
        // numbers before comparing.
        QSet<int> selectedRows;
        for (const QModelIndex &index : selected)
            selectedRows.insert(index.row());
        QCOMPARE(selectedRows, QSet<int>(rows.cbegin(), rows.cend()));
        QVERIFY(_window->tableView()->selectionModel()->isSelected(start));
        // The window's own selection counts files and not cells, so it must have as many entries
        // as there are rows selected.
        QCOMPARE(_window->selection().audioFiles().size(), rows.size());
    }

    void tableStaysInPlace()
    {
        // The docks beside the table do not follow what their editors show: moving between a file
        // with a cover and one without leaves the table where it is (else it is repainted whole).
        const QList<AudioFile *> files = TestSupport::insertFixtureCopies(
            _window, _files.path(), _loaded, {QStringLiteral("mpeg/id3v23.mp3"), QStringLiteral("mpeg/id3v23.mp3")},
            [](AudioFile *file, int i) {
                // Only the first file gets a cover, so the two files differ in just what the test
                // is about.
                if (i > 0)
                    return;
                QImage image(800, 800, QImage::Format_RGB32);
                image.fill(Qt::red);
                file->tag(AudioTagType::All)->insertTagItem(
                    new ArtworkTagItem(CodedImage(image, QStringLiteral("PNG"), -1), ArtworkTagType::FrontCover,
                                       QString()),
                    0);
            });
        QCOMPARE(files.size(), 2);
        // Delivering a layout request can cause new ones in the parent widgets. Several rounds let
        // such a chain run out before the geometry is read.
        auto settle = [] {
            for (int i = 0; i < 3; ++i) {
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            }
        };
        // The cover dock alone on its side, whose editor is wider with a cover than without.
        QList<QDockWidget *> hidden{_window->multiTagEditorDockWidget(), _window->displayFilterDockWidget()};
        for (QDockWidget *dock : hidden)
            dock->hide();
        settle();
        // The place to compare with, read only after the hidden docks have given up their room and
        // before a file is selected.
        const QRect table = _window->tableView()->geometry();
        // The first round goes from the cover to no cover; only the second also goes back from no
        // cover to the cover, so both changes are tried.
        for (int round = 0; round < 2; ++round) {
            for (const AudioFile *file : files) {
                select({cell(file, TagItemType::Title)});
                settle();
                QCOMPARE(_window->tableView()->geometry(), table);
            }
        }
        // The window is shared, so the later tests need the docks back. raise() puts the editor in
        // front again, should it share a tab group, which show() alone doesn't promise.
        for (QDockWidget *dock : hidden)
            dock->show();
        _window->multiTagEditorDockWidget()->raise();
    }

    void sortingByText()
    {
        // Rows sort as people read: by the locale's collation, without regard to case, and with
        // the numbers in a text by their value.
        const QStringList titles{QStringLiteral("track10"), QStringLiteral("Midnight"), QStringLiteral("walk"),
                                 QStringLiteral("AUDIO_FILE"), QStringLiteral("Track01"), QStringLiteral("Wave"),
                                 QStringLiteral("M\u00e4dchen"), QStringLiteral("track2")};
        // All files come from the same fixture, so the title is what sets them apart for the
        // sorting.
        QStringList fixtures;
        for (int i = 0; i < titles.size(); ++i)
            fixtures.append(QStringLiteral("mpeg/id3v23.mp3"));
        const QList<AudioFile *> files =
            TestSupport::insertFixtureCopies(_window, _files.path(), _loaded, fixtures, [&titles](AudioFile *file, int i) {
                file->tag(AudioTagType::All)->removeTagItems(TagItemType::Title);
                file->tag(AudioTagType::All)->setTagValue(TagItemType::Title, titles.at(i), 0);
            });
        QCOMPARE(files.size(), titles.size());
        // Sorted through the view, as a click on the column header would do it.
        _window->tableView()->sortByColumn(model()->columns().indexOf(ModelDataType(TagItemType::Title)),
                                           Qt::AscendingOrder);
        QStringList sorted;
        // The order is read from the model's rows, as sorting moves the files there and not merely
        // in the view.
        for (const AudioFile *file : model()->rows())
            sorted.append(titleOf(file));
        // Each neighbour tests a rule. The umlaut sorts as an a and so comes before "Midnight",
        // though its character code is higher than that of i. "track2" stands before "track10"
        // because 2 is less than 10, and "Track01" before both in spite of its capital. "walk"
        // comes before "Wave" because l precedes v; by character code the capital W would come
        // first.
        QCOMPARE(sorted, (QStringList{QStringLiteral("AUDIO_FILE"), QStringLiteral("M\u00e4dchen"),
                                      QStringLiteral("Midnight"), QStringLiteral("Track01"), QStringLiteral("track2"),
                                      QStringLiteral("track10"), QStringLiteral("walk"), QStringLiteral("Wave")}));
        _window->tableView()->sortByColumn(-1, Qt::AscendingOrder); // back to the order of insertion
    }

    void closing_data()
    {
        QTest::addColumn<QString>("change");  // "none", "applied", "typed" (an open cell editor), "removed"
        QTest::addColumn<int>("answer");      // the answer to the question; 0: no question expected
        QTest::addColumn<bool>("closes");
        QTest::newRow("nothing modified") << "none" << 0 << true;
        // Cancel keeps the window open with the change still in the table.
        QTest::newRow("modified, Cancel (also Escape's button)") << "applied" << int(QMessageBox::Cancel) << false;
        QTest::newRow("modified, Discard") << "applied" << int(QMessageBox::Discard) << true;
        QTest::newRow("modified, Save") << "applied" << int(QMessageBox::Save) << true;
        // A failed save must not close the window, as the change exists only in memory then and
        // would be lost.
        QTest::newRow("modified, Save fails: the file is gone") << "applied, gone" << int(QMessageBox::Save) << false;
        // The changed file has left the table and is held by the undo history alone, so its change
        // is no reason to ask.
        QTest::newRow("modified only in files kept for undo") << "removed" << 0 << true;
        // The question can only come if the close first takes over what stands in the open editor,
        // as nothing else is modified.
        QTest::newRow("a value typed into a cell, not finished") << "typed" << int(QMessageBox::Discard) << true;
    }

    void closing()
    {
        QFETCH(QString, change);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        const QList<AudioFile *> files = load({QStringLiteral("mpeg/id3v24.mp3"), QStringLiteral("mpeg/id3v23.mp3")});
        QCOMPARE(files.size(), 2);
        // The prefix takes in both "applied" and "applied, gone". "removed" needs the change too,
        // or the missing question would prove nothing.
        if (change.startsWith(QLatin1String("applied")) || change == QLatin1String("removed"))
            changeTitle(files.at(0), QStringLiteral("Changed"));
        // Deleted behind the program's back: the table still has the file with its unsaved change,
        // but saving it will fail.
        if (change == QLatin1String("applied, gone"))
            QVERIFY(QFile::remove(files.at(0)->stream()->name()));
        // Takes away only the changed file; the other one stays in the table unmodified.
        if (change == QLatin1String("removed")) {
            auto *operation = new ModelRemoveOperation(AudioFileSelection(model()));
            operation->setAudioFiles({files.at(0)});
            _window->operationQueue()->apply(operation);
        }
        if (change == QLatin1String("typed")) {
            const QModelIndex index = cell(files.at(1), TagItemType::Title);
            select({index});
            QVERIFY(_window->tableView()->edit(index, QAbstractItemView::EditKeyPressed, nullptr));
            auto *editor = qobject_cast<TagEditorWidget *>(_window->tableView()->indexWidget(index));
            QVERIFY(editor);
            // Only puts the text into the line edit. No key ends the editing, so the model still
            // has the old title when the window is closed.
            editor->findChild<QLineEdit *>()->setText(QStringLiteral("Typed"));
        }
        // Read while the window is still open, to compare with what the close has stored.
        const QRect geometry = _window->geometry();
        {
            TestSupport::ModalAnswerer answerer;
            // Without an expected question no answer is set up, so the close has to go through by
            // itself.
            if (answer)
                answerer.answerQuestion(0xffec6ee3_msg, QMessageBox::StandardButton(answer));
            // The failed save reports in a dialog of its own after the question, so two answers
            // are needed in this case.
            if (answer == QMessageBox::Save && !closes)
                answerer.answerExec("LogMessageDialog", 0xd0530b80_msg, QDialog::Accepted);
            QCOMPARE(closeWindow(), closes);
            QVERIFY(answerer.isDone());
            // In each case that asks, exactly one file is modified, hence the same text with the
            // number 1.
            if (answer) {
                QCOMPARE(answerer.calls().first().text,
                         QStringLiteral("There is 1 audio file with unsaved changes. Do you want to save or "
                                        "discard these changes before closing?"));
            }
        }
        // Discard only leaves the value unwritten; it doesn't take it back from the file in
        // memory.
        if (change == QLatin1String("typed"))
            QCOMPARE(titleOf(files.at(1)), QStringLiteral("Typed")); // applied, one undo step
        // Geometry, layout and the settings file are written only when the window closes.
        QCOMPARE(Settings::stringValue(AppMainWindow::windowGeometrySetting).isEmpty(), !closes);
        QCOMPARE(Settings::stringValue(AppMainWindow::windowStateSetting).isEmpty(), !closes);
        QCOMPARE(QFile::exists(QuaveroApp::configFile()), closes);
        // Restored into a blank widget, which shows that the stored text can be read back. Only
        // the size is compared, as restoreGeometry() may move a window to fit it on the screen.
        if (closes) {
            QWidget probe;
            QVERIFY(probe.restoreGeometry(ByteArrayUtil::fromBase64(Settings::stringValue(AppMainWindow::windowGeometrySetting))));
            QCOMPARE(probe.geometry().size(), geometry.size());
        }
        // Neither Cancel nor a failed save may take the change away, so that the user can still
        // save it.
        if (change.startsWith(QLatin1String("applied")) && !closes)
            QCOMPARE(titleOf(files.at(0)), QStringLiteral("Changed"));
        // Only the case where saving worked; when it fails the window stays open and there is no
        // file to read.
        if (answer == QMessageBox::Save && closes) {
            // Saved: read back from the file.
            AudioFile reread(new FileStream(files.at(0)->stream()->name()));
            reread.readTag_E(AudioTagType::All, true);
            QCOMPARE(titleOf(&reread), QStringLiteral("Changed"));
            QVERIFY(_window->modifiedSelectionTracker()->modifiedSelection().isEmpty());
        }
    }
};

} // namespace AppMainWindowTests

// The class is declared in a source file and not in a header, so its moc output has to be included
// at the end, after the class is complete.
QUAVERO_TEST_MAIN(AppMainWindowTests::TestAppMainWindow)
#include "tst_appmainwindow.moc"
