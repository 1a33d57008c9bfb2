// The edit commands on the real main window with real files in its table: the menu and tool bar,
// enabled states by selection, undo and redo texts, the selection commands, copying blocks of cells
// to the clipboard and pasting them (tiling, partial and failed pastes, saving what was pasted),
// swapping two tag fields, and the system clipboard as another program sees it (xclip under Xvfb).
#include "support/ExternalTool.h"
#include "support/InterfaceLanguage.h"
#include "support/MainWindowTest.h"
#include "support/MemoryUsage.h"
#include "support/ModalAnswerer.h"
#include "support/Oracle.h"
#include "support/Screenshot.h"
#include "support/TestCatalogue.h"
#include "support/TestMain.h"

#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/EditActions.h"
#include "app/model/AudioFileHandler.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/Operation.h"
#include "app/model/OperationQueue.h"
#include "app/model/DataTypeModel.h"
#include "app/widgets/AudioFileTableView.h"
#include "app/widgets/ModelDataTypeTreeView.h"
#include "app/widgets/TagEditorWidgetEventFilter.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "guiutil/CommonDialog.h"
#include "guiutil/IconProvider.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QAction>
#include <QClipboard>
#include <QJsonArray>
#include <QLabel>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QStandardItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

namespace EditActionsTests {

using Cell = QPair<int, int>; // row, column of the table

// The default columns: file name, title, artist, album artist, album, album cover, track number...
namespace Column {
// The values are positions in model()->columns() and serve as table columns as well, so they must
// follow the window's default column order. Title to Album are the values 1 to 4, the four text
// columns that loadGrid() fills and grid() reads. A plain enum converts to int, which Cell needs.
enum { FileName = 0, Title = 1, Artist = 2, AlbumArtist = 3, Album = 4, Artwork = 5, TrackNumber = 6 };
}

// One main window serves the whole run, and the edit actions are reached through static functions
// of EditActions, so state would leak from test to test without cleanup(). The usual path of a
// test is to load files, select() cells, trigger() an action and then compare tags, the length of
// the undo stack and the logged messages.
class TestEditActions : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;
    // The folder for the fixture copies. As a member it lives until the test object goes, so files
    // can be saved and read back by path throughout a test.
    QTemporaryDir _files;
    // Set in initTestCase() and dereferenced unchecked by the helpers below. That holds because Qt
    // Test runs no test function after a failed initTestCase().
    AppMainWindow *_window = nullptr;
    // Handed to insertFixtureCopies() with each load and not reset in cleanup(), while the copies
    // of all tests go into the one folder.
    int _loaded = 0;

    // These three ask the window anew at each call rather than keeping pointers of their own.
    IAudioFileModel *model() const { return _window->audioFileModel(); }
    QAbstractItemModel *itemModel() const { return model()->itemModel(); }
    OperationQueue *queue() const { return _window->operationQueue(); }

    // Reads copies of the fixtures and inserts them through the window's queue.
    QList<AudioFile *> load(const QStringList &fixtures)
    {
        // Tests rely on the returned list following the order of the fixtures. The table's row
        // order is a separate matter, so a test that needs the row of a certain file looks it up
        // in model()->rows().
        return TestSupport::insertFixtureCopies(_window, _files.path(), _loaded, fixtures);
    }

    // Six files whose title, artist, album artist and album cells read "r<row>c<column>".
    bool loadGrid()
    {
        // Returns bool because QVERIFY leaves its function with a plain return and so cannot stand
        // in a function that has a value to return. Callers wrap the call in QVERIFY instead.
        QStringList fixtures;
        // Six copies of the same fixture start out alike, so it doesn't matter which copy ends up
        // in which row. The values are written by row afterwards.
        for (int i = 0; i < 6; ++i)
            fixtures.append(QStringLiteral("mpeg/id3v23.mp3"));
        if (load(fixtures).size() != 6)
            return false;
        for (int row = 0; row < 6; ++row) {
            // Any column of the row leads to its file, so column 0 will do.
            AudioTag *tag = model()->audioFile(itemModel()->index(row, 0))->tag(AudioTagType::All);
            for (int column = Column::Title; column <= Column::Album; ++column) {
                const auto type = TagItemType(model()->columns().at(column).type());
                // The value goes straight into the tag and not through an edit command. Tests that
                // count undo steps take their starting count after this, and so see just the step
                // of the command under test. Row 2, column 3 gets "r2c3".
                tag->setTagValues(type, {QStringLiteral("r%1c%2").arg(row).arg(column)}, false);
            }
        }
        return true;
    }

    // The values of a tag cell, joined by "|".
    QString text(int row, int column) const
    {
        // An index without a tag gives an empty text instead of a crash. Joining with a bar keeps
        // two values apart from a single one: "a" and "b" read "a|b".
        const QModelIndex index = itemModel()->index(row, column);
        const AudioTag *tag = model()->audioFile(index)->tag(AudioTagType::All);
        if (!tag)
            return QString();
        return tag->tagStrings(TagItemType(model()->dataType(index).type())).join(QLatin1Char('|'));
    }

    // The four text columns of the whole table, row by row. The cell at (row, column) stands at
    // row * 4 + column - Column::Title, so (2, 3) is entry 2 * 4 + 3 - 1 = 10. The tests that
    // build expected grids use this formula and must change with the column range here.
    QStringList grid() const
    {
        QStringList cells;
        for (int row = 0; row < model()->rows().size(); ++row) {
            for (int column = Column::Title; column <= Column::Album; ++column)
                cells.append(text(row, column));
        }
        return cells;
    }

    // Replaces the table's selection by exactly these cells, which need not touch each other. An
    // empty list just clears the selection and leaves the current index where it was.
    void select(const QList<Cell> &cells)
    {
        QItemSelectionModel *selection = _window->tableView()->selectionModel();
        selection->clearSelection();
        for (const Cell &cell : cells)
            selection->select(itemModel()->index(cell.first, cell.second), QItemSelectionModel::Select);
        // The first cell becomes the current one, as after a click. NoUpdate is needed because
        // moving the current index must not alter the selection that was just built.
        if (!cells.isEmpty())
            selection->setCurrentIndex(itemModel()->index(cells.first().first, cells.first().second),
                                       QItemSelectionModel::NoUpdate);
        // The window follows the table from the event loop.
        QCoreApplication::processEvents();
    }

    // All four bounds are inclusive: rect(5, 3, 5, 4) gives (5, 3) and (5, 4). The cells come row
    // by row, which is also the order selectedCells() sorts into, so the two lists can be compared
    // directly.
    static QList<Cell> rect(int top, int left, int bottom, int right)
    {
        QList<Cell> cells;
        for (int row = top; row <= bottom; ++row) {
            for (int column = left; column <= right; ++column)
                cells.append({row, column});
        }
        return cells;
    }

    static QStringList repeated(const QString &value, int count)
    {
        QStringList values;
        for (int i = 0; i < count; ++i)
            values.append(value);
        return values;
    }

    // selectedIndexes() promises no order. Sorting the pairs puts them by row and then by column,
    // so a test can compare the result with a list in reading order.
    QList<Cell> selectedCells() const
    {
        QList<Cell> cells;
        for (const QModelIndex &index : _window->tableView()->selectionModel()->selectedIndexes())
            cells.append({index.row(), index.column()});
        std::sort(cells.begin(), cells.end());
        return cells;
    }

    // The title, artist, album artist and album values mutagen reads from the file.
    static QStringList mutagenFields(const QString &path)
    {
        // Reads the file on disk and not the tag in memory, so it shows a change only after
        // saving.
        const QJsonObject frames = TestSupport::Oracle::mutagen(path).value(QStringLiteral("id3")).toObject()
                                       .value(QStringLiteral("frames")).toObject();
        QStringList fields;
        // The result has four entries whatever the file holds: a missing frame turns into an empty
        // array and then an empty string. Callers can therefore use at(3) for the album without
        // checking the size.
        for (const char *id : {"TIT2", "TPE1", "TPE2", "TALB"}) {
            QStringList values;
            for (const QJsonValue &value : frames.value(QLatin1String(id)).toArray())
                values.append(value.toString());
            fields.append(values.join(QLatin1Char('|')));
        }
        return fields;
    }

    // Runs the command with the clipboard, expecting a log dialog for the message when it is not 0.
    static bool trigger(QAction *action, unsigned int failureId)
    {
        // The answer has to be registered before the action is triggered, because a modal dialog
        // keeps trigger() from returning until it is closed. With a failureId of 0 no dialog is
        // registered, and the callers still expect true.
        TestSupport::ModalAnswerer answerer;
        if (failureId)
            answerer.answerExec("LogMessageDialog", failureId, QDialog::Accepted);
        action->trigger();
        return answerer.isDone();
    }

private slots:
    // Runs once, before the first test. The window gets a temporary folder as its home, apart from
    // the folder with the audio files.
    void initTestCase()
    {
        QVERIFY(_home.isValid() && _files.isValid());
        _window = TestSupport::showMainWindow(_home.path());
        QVERIFY(_window);
    }

    // Qt Test calls this after each test function and after each data row, also when one has
    // failed. Tests count on it: undoRedoTexts(), for one, begins by checking that there is
    // nothing to undo.
    void cleanup()
    {
        // An empty table and history; the files are released with the history.
        TestSupport::removeAllFiles(_window);
        QVERIFY(model()->dataSource()->loadedAudioFiles().isEmpty());
    }

    void menuAndToolBar()
    {
        // The Edit menu is found by its place, third in the menu bar, and then checked by its
        // text.
        const QList<QAction *> menus = _window->menuBar()->actions();
        QCOMPARE(menus.at(2)->text(), QStringLiteral("Edit"));
        QStringList items;
        // Writing separators as "-" lets one comparison cover the texts, their order and the
        // grouping.
        for (const QAction *action : menus.at(2)->menu()->actions())
            items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(items.join(QLatin1Char(',')),
                 QStringLiteral("Undo,Redo,-,Cut,Copy,Paste,-,Select all,Invert selection,Clear selection,-,"
                                "Find,Replace,Find previous,Find next,-,Edit,Swap,Revert changes,Delete"));
        // The tool bar shows the undo, clipboard and edit groups.
        auto *toolBar = _window->findChild<QToolBar *>(QStringLiteral("EditActionsToolbar"));
        QVERIFY(toolBar);
        QCOMPARE(toolBar->windowTitle(), QStringLiteral("Edit"));
        items.clear();
        for (const QAction *action : toolBar->actions())
            items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(items.join(QLatin1Char(',')),
                 QStringLiteral("Undo,Redo,-,Cut,Copy,Paste,-,Edit,Swap,Revert changes,Delete"));
        // The three menu buttons open their menus at once.
        const QList<QPair<QAction *, QStringList>> buttons = {
            {EditActions::editAction(), {QStringLiteral("Edit selected tags"), QStringLiteral("Edit all tags")}},
            {EditActions::revertAction(),
             {QStringLiteral("Revert changes of selected tags"), QStringLiteral("Revert changes of all tags")}},
            {EditActions::deleteAction(), {QStringLiteral("Delete selected tags"), QStringLiteral("Delete all tags")}},
        };
        // Each button's menu must belong to the window and list its commands in this order. The
        // QToolButton is the widget that the tool bar made for the action, and InstantPopup means
        // a click opens the menu instead of triggering the action.
        for (const auto &button : buttons) {
            QVERIFY(button.first->menu());
            QCOMPARE(button.first->menu()->parent(), _window);
            QStringList texts;
            for (const QAction *action : button.first->menu()->actions())
                texts.append(action->text());
            QCOMPARE(texts, button.second);
            auto *toolButton = qobject_cast<QToolButton *>(toolBar->widgetForAction(button.first));
            QVERIFY(toolButton);
            QCOMPARE(toolButton->popupMode(), QToolButton::InstantPopup);
        }
        QCOMPARE(EditActions::editSelectionAction()->shortcut(), QKeySequence(Qt::Key_Return));
        // Compared by pointer: the filter that watches the cell editors has to hold the same
        // action as the menu, so that both use one shortcut and one enabled state.
        QCOMPARE(TagEditorWidgetEventFilter::instance()->editSelectionAction(), EditActions::editSelectionAction());
        QCOMPARE(EditActions::pasteAction()->shortcut(), QKeySequence(QKeySequence::Paste));
        QCOMPARE(EditActions::deleteSelectionAction()->shortcut(), QKeySequence(QKeySequence::Delete));
        QCOMPARE(EditActions::swapAction()->whatsThis(),
                 QStringLiteral("Swap the current selection with another column. Please make sure that the current "
                                "selection only spans a single column."));
        // A second tree (another window's) shares the actions and their menus.
        {
            // The owner goes out of scope at the end of this block. The code below goes on using
            // the actions and the edit menu, so both must outlive the second tree's owner.
            QObject owner;
            QMenu *menu = EditActions::editAction()->menu();
            new EditActions(&owner);
            QCOMPARE(EditActions::editAction()->menu(), menu);
        }

        // The tool bar with the edit menu button open, the menu painted where it shows.
        QVERIFY(loadGrid());
        // The edit command is enabled only while something is selected, so the button and its menu
        // are shown with a cell chosen.
        select({{0, Column::Title}});
        QToolButton *editButton = qobject_cast<QToolButton *>(toolBar->widgetForAction(EditActions::editAction()));
        QMenu *menu = EditActions::editAction()->menu();
        // The point (0, height) of the button is its lower left corner, where a tool button's menu
        // normally opens. popup() returns at once, unlike exec(), so the test can go on while the
        // menu is open.
        menu->popup(editButton->mapToGlobal(QPoint(0, editButton->height())));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // Without this variable the test still checks that the menu opens, and merely skips
        // writing the picture.
        const QString folder = qEnvironmentVariable("QUAVERO_TEST_ARTIFACTS");
        if (!folder.isEmpty()) {
            // The menu is a top-level window of its own and would be absent from a grab of the
            // main window. Its screen position is therefore mapped into the window's coordinates,
            // in which the tool bar's geometry is taken too.
            const QRect menuRect(_window->mapFromGlobal(menu->mapToGlobal(QPoint())), menu->size());
            // The smallest rectangle around tool bar and menu, with 8 pixels more at the right and
            // the bottom. Both pixmaps are drawn relative to its top left corner, since the image
            // starts there and not at the window's corner.
            const QRect area = QRect(toolBar->geometry()).united(menuRect).adjusted(0, 0, 8, 8);
            QImage image(area.size(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.drawPixmap(toolBar->geometry().topLeft() - area.topLeft(), toolBar->grab());
            painter.drawPixmap(menuRect.topLeft() - area.topLeft(), menu->grab());
            // Ends the painting before the image is saved, while the painter object itself is
            // still in scope.
            painter.end();
            QDir().mkpath(folder);
            QVERIFY(image.save(QDir(folder).filePath(QStringLiteral("editactions-toolbar-menu.png"))));
        }
        // An open popup takes the mouse and keyboard input of the program, so it must not stay
        // open for the tests that follow.
        menu->hide();
    }

    // The rows differ in two respects that matter to the commands: how many distinct columns are
    // selected, and whether one of them is a tag field. The file name stands for the columns that
    // are none.
    void enabledStates_data()
    {
        QTest::addColumn<QList<Cell>>("cells");
        QTest::newRow("empty") << QList<Cell>();
        QTest::newRow("attribute columns only") << QList<Cell>{{0, Column::FileName}, {1, Column::FileName}};
        QTest::newRow("one tag column") << QList<Cell>{{0, Column::Title}, {2, Column::Title}};
        QTest::newRow("two tag columns") << QList<Cell>{{0, Column::Title}, {0, Column::Artist}};
        QTest::newRow("tag plus attribute column") << QList<Cell>{{1, Column::FileName}, {1, Column::Title}};
    }

    // Compares the state of the actions after select() has let the window follow the table. The
    // expected states are worked out from the cells, so a new data row needs no expectations of
    // its own as long as FileName stays the one attribute column used.
    void enabledStates()
    {
        QFETCH(QList<Cell>, cells);
        QVERIFY(loadGrid());
        select(cells);
        const bool selected = !cells.isEmpty();
        for (QAction *action : {EditActions::copyAction(), EditActions::pasteAction(), EditActions::editAction(),
                                EditActions::editSelectionAction(), EditActions::editTagAction()})
            QVERIFY2(action->isEnabled() == selected, qPrintable(action->text()));
        // Find and replace open their dialog whatever is selected.
        for (QAction *action : {EditActions::selectAllAction(), EditActions::invertSelectionAction(),
                                EditActions::clearSelectionAction(), EditActions::findAction(),
                                EditActions::replaceAction()})
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));
        // Without a search nothing to step through.
        QVERIFY(!EditActions::previousMatchAction()->isEnabled());
        QVERIFY(!EditActions::nextMatchAction()->isEnabled());
        // Swap: one tag column and nothing else.
        QSet<int> columns;
        // Counts columns, not cells. Two title cells in rows 0 and 2 give the set {1}, so swap is
        // enabled. A file name and a title in one row give {0, 1}, and an empty selection gives no
        // column at all, so both disable it.
        for (const Cell &cell : cells)
            columns.insert(cell.second);
        QCOMPARE(EditActions::swapAction()->isEnabled(), columns.size() == 1 && !columns.contains(Column::FileName));
        // Cut and the commands on whole tags by files; the ones on selected tags by tag cells.
        for (QAction *action : {EditActions::cutAction(), EditActions::revertAction(), EditActions::revertTagAction(),
                                EditActions::deleteAction(), EditActions::deleteTagAction()})
            QVERIFY2(action->isEnabled() == selected, qPrintable(action->text()));
        // False for an empty selection, since any_of finds nothing there. With file-name cells
        // alone it is false as well, although revert and delete are enabled by the files in the
        // loop above. That case tells the two rules apart.
        const bool tagCells =
            std::any_of(cells.cbegin(), cells.cend(), [](const Cell &cell) { return cell.second != Column::FileName; });
        QCOMPARE(EditActions::revertSelectionAction()->isEnabled(), tagCells);
        QCOMPARE(EditActions::deleteSelectionAction()->isEnabled(), tagCells);
    }

    // Follows the texts through one paste, its undo and its redo, and then through clearing the
    // history. The first checks need an empty history, which cleanup() leaves behind.
    void undoRedoTexts()
    {
        QVERIFY(!EditActions::undoAction()->isEnabled());
        QVERIFY(EditActions::undoAction()->whatsThis().isEmpty());
        QVERIFY(!EditActions::redoAction()->isEnabled());
        QVERIFY(loadGrid());
        QVERIFY(EditActions::undoAction()->isEnabled());
        QGuiApplication::clipboard()->setText(QStringLiteral("Pasted"));
        select({{0, Column::Title}});
        QVERIFY(trigger(EditActions::pasteAction(), 0));
        QCOMPARE(text(0, Column::Title), QStringLiteral("Pasted"));
        QCOMPARE(EditActions::undoAction()->whatsThis(), QStringLiteral("Undo paste selection"));
        // The tool tip may hold more than this text, so it is searched and not compared.
        QVERIFY(EditActions::undoAction()->toolTip().contains(QLatin1String("Undo paste selection")));
        QVERIFY(!EditActions::redoAction()->isEnabled());

        // Undo moves the paste to the other side: the redo action takes over its description and
        // the undo action falls back to the step below.
        EditActions::undoAction()->trigger();
        QCOMPARE(text(0, Column::Title), QStringLiteral("r0c1"));
        QCOMPARE(EditActions::redoAction()->whatsThis(), QStringLiteral("Redo paste selection"));
        QVERIFY(EditActions::redoAction()->isEnabled());
        // Next below is the insertion of the files.
        QCOMPARE(EditActions::undoAction()->whatsThis(),
                 QStringLiteral("Undo %1").arg(queue()->nextUndoOperation()->description()));
        EditActions::redoAction()->trigger();
        QCOMPARE(text(0, Column::Title), QStringLiteral("Pasted"));
        QCOMPARE(EditActions::undoAction()->whatsThis(), QStringLiteral("Undo paste selection"));
        QVERIFY(EditActions::redoAction()->whatsThis().isEmpty());
        // Clearing the history has to refresh the undo action too, although no step was undone or
        // redone.
        queue()->clear();
        QVERIFY(!EditActions::undoAction()->isEnabled());
        QVERIFY(EditActions::undoAction()->whatsThis().isEmpty());
    }

    // Covers inverting from no cells, from some and back again, then clearing and selecting all.
    void selectionCommands()
    {
        // Nothing to invert in an empty table.
        EditActions::invertSelectionAction()->trigger();
        QVERIFY(selectedCells().isEmpty());
        QVERIFY(loadGrid());
        // Counts the cells of all columns, including those past the ones named in Column.
        const int cellCount = itemModel()->rowCount() * itemModel()->columnCount();
        select({});
        EditActions::invertSelectionAction()->trigger();
        QCOMPARE(selectedCells().size(), cellCount);
        const QList<Cell> chosen = {{0, Column::Title}, {2, Column::Artist}, {3, Column::FileName}};
        select(chosen);
        EditActions::invertSelectionAction()->trigger();
        // Three cells were chosen, so the inverted selection lacks exactly three, and the loop
        // makes sure they are the right ones.
        QCOMPARE(selectedCells().size(), cellCount - 3);
        for (const Cell &cell : chosen)
            QVERIFY(!selectedCells().contains(cell));
        // Inverting twice must give back the first selection. selectedCells() returns its cells
        // sorted, so the chosen list is sorted the same way before the two are compared.
        EditActions::invertSelectionAction()->trigger();
        QList<Cell> sorted = chosen;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(selectedCells(), sorted);
        // The window's selection() follows the table from the event loop and would be out of date
        // without this. The three cells lie in rows 0, 2 and 3, hence three files.
        QCoreApplication::processEvents();
        QCOMPARE(_window->selection().audioFiles().size(), 3);
        EditActions::clearSelectionAction()->trigger();
        QVERIFY(selectedCells().isEmpty());
        EditActions::selectAllAction()->trigger();
        QCOMPARE(selectedCells().size(), cellCount);
        QCoreApplication::processEvents();
        QCOMPARE(_window->selection().audioFiles().size(), 6);
    }

    void editSelection()
    {
        QVERIFY(loadGrid());
        select({{1, Column::Title}});
        EditActions::editSelectionAction()->trigger();
        QVERIFY(_window->tableView()->isEditing());
        // isEditing() tells only that some editor is open. The widget at this index shows that it
        // opened in the selected cell.
        QVERIFY(_window->tableView()->indexWidget(itemModel()->index(1, Column::Title)));
        // Closes the editor, so that none is left open over a cell when cleanup() removes the
        // rows.
        _window->tableView()->commitOpenEditor();
    }

    void copyBlock()
    {
        QVERIFY(loadGrid());
        // Gives one artist a tab and a line break. Left as they are, they would read as the start
        // of a new cell and of a new line in the copied text, so the expected text below has
        // spaces in their place. The last line ends without a line break.
        AudioTag *tag = model()->audioFile(itemModel()->index(1, 0))->tag(AudioTagType::All);
        tag->setTagValues(TagItemType::Artist, {QStringLiteral("tab\there\nand line")}, false);
        select(rect(0, Column::Title, 1, Column::AlbumArtist));
        QVERIFY(trigger(EditActions::copyAction(), 0));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("r0c1\tr0c2\tr0c3\nr1c1\ttab here and line\tr1c3"));
        // Next to the text the clipboard carries a format of the program's own. Plain text
        // couldn't do for every field: pasteFailures() shows the cover column refusing it, while
        // pasteSpecialCells() copies a cover from cell to cell.
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("application/x-extendeddata")));

        // A selection that is no rectangle copies nothing.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        // The two cells are opposite corners of a 2 x 2 block whose other corners are not
        // selected. The copy is refused with a dialog, and what was on the clipboard before has to
        // stay there.
        select({{0, Column::Title}, {1, Column::Artist}});
        QVERIFY(trigger(EditActions::copyAction(), 0x63673ad2_msg));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    }

    // Each row gives the text on the clipboard, the cells selected before the paste, and the cells
    // that must change with their new values. The changed cells must be in reading order, because
    // they are also compared with the sorted selection after the paste.
    void pasteTiling_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QList<Cell>>("selection");
        QTest::addColumn<QList<Cell>>("changed"); // in reading order
        QTest::addColumn<QStringList>("values");  // of the changed cells
        const QString one = QStringLiteral("X");
        // This block ends with a line break and the next one does not. A closing line break must
        // not count as a further, empty line, or the 2 x 2 block would be read as lines of unequal
        // length.
        const QString twoByTwo = QStringLiteral("A\tB\nC\tD\n");
        const QString twoByThree = QStringLiteral("A\tB\tE\nC\tD\tF");
        QTest::newRow("one cell into 4 x 3") << one << rect(0, 1, 3, 3) << rect(0, 1, 3, 3) << repeated(one, 12);
        // A single clipboard cell goes into whatever is selected, gaps included. A larger block
        // needs a selection without gaps, which pasteFailures_data() covers.
        const QList<Cell> scattered = {{0, 1}, {2, 3}, {4, 2}};
        QTest::newRow("one cell into scattered cells") << one << scattered << scattered << repeated(one, 3);
        // One selected cell is just the top left corner: the whole block is written, beyond the
        // selection.
        QTest::newRow("2 x 2 into one cell") << twoByTwo << QList<Cell>{{1, 1}} << rect(1, 1, 2, 2)
                                             << QStringList{"A", "B", "C", "D"};
        // Row 5 is the last of the six, so the line with C and D has no row to go to. It is
        // dropped without a warning.
        QTest::newRow("2 x 2 at the last row") << twoByTwo << QList<Cell>{{5, 3}} << rect(5, 3, 5, 4)
                                               << QStringList{"A", "B"};
        // The block repeats down the selection and may break off in the middle: rows 0 and 1 take
        // it whole, rows 2 and 3 take it again, and row 4 gets just its first line, A and B.
        QTest::newRow("2 x 2 into 5 x 2") << twoByTwo << rect(0, 1, 4, 2) << rect(0, 1, 4, 2)
                                          << QStringList{"A", "B", "C", "D", "A", "B", "C", "D", "A", "B"};
        // The selection is two columns wide and the block three, so the paste reaches one column
        // past the selection, to column 4. Downwards the two lines fit twice into rows 1 to 4.
        QTest::newRow("2 x 3 into 4 x 2") << twoByThree << rect(1, 2, 4, 3) << rect(1, 2, 4, 4)
                                          << QStringList{"A", "B", "E", "C", "D", "F", "A", "B", "E", "C", "D", "F"};
    }

    void pasteTiling()
    {
        QFETCH(QString, clipboard);
        QFETCH(QList<Cell>, selection);
        QFETCH(QList<Cell>, changed);
        QFETCH(QStringList, values);
        QVERIFY(loadGrid());
        QStringList expected = grid();
        // Starts from the present grid and overwrites the cells that should change, so the
        // comparison also catches a paste that touches other cells. The position follows the
        // layout of grid(): cell (5, 3) is entry 5 * 4 + 3 - 1 = 22.
        for (int i = 0; i < changed.size(); ++i)
            expected[changed.at(i).first * 4 + changed.at(i).second - Column::Title] = values.at(i);
        const int steps = queue()->undoStack().size();
        QGuiApplication::clipboard()->setText(clipboard);
        select(selection);
        // Made right before the command, so that messages from loading the files don't count.
        BufferedLogger logger;
        QVERIFY(trigger(EditActions::pasteAction(), 0));
        QCOMPARE(grid(), expected);
        QVERIFY(logger.events().isEmpty());
        // One step, after which the changed cells are selected.
        QCOMPARE(queue()->undoStack().size(), steps + 1);
        QCOMPARE(queue()->nextUndoOperation()->description(), QStringLiteral("paste selection"));
        QCoreApplication::processEvents();
        QCOMPARE(selectedCells(), changed);
    }

    // Either failureId is set and nothing may change, or it is 0 and the paste succeeds in part
    // with the given warning. No row has both.
    void pasteFailures_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QList<Cell>>("selection");
        QTest::addColumn<uint>("failureId");   // the log dialog's message; 0: none
        QTest::addColumn<QString>("warning");  // the partial-success warning; empty: none
        QTest::addColumn<QList<Cell>>("changed");
        // The file name refuses the text but the title takes it. One updated column is enough for
        // success, so a warning names the other and no dialog appears.
        QTest::newRow("text into title and file name")
            << "X" << QList<Cell>{{0, Column::FileName}, {0, Column::Title}} << 0u
            << "Paste was only partially successful. The following columns couldn't be updated: File name"
            << QList<Cell>{{0, Column::Title}};
        // All seven columns from file name to track number are selected in one row. The four text
        // columns accept "X", and the three that refuse it are listed in the warning in table
        // order.
        QTest::newRow("two columns fail")
            << "X" << QList<Cell>{{0, Column::FileName}, {0, Column::Title}, {0, Column::Artist},
                                  {0, Column::AlbumArtist}, {0, Column::Album}, {0, Column::Artwork},
                                  {0, Column::TrackNumber}} << 0u
            << "Paste was only partially successful. The following columns couldn't be updated: File name, "
               "Album cover, Track number"
            << rect(0, Column::Title, 0, Column::Album);
        // With no other column to take the text, the same refusal is an error and brings up the
        // dialog.
        QTest::newRow("file name only") << "X" << QList<Cell>{{0, Column::FileName}} << uint(0x42a381ce_msg)
                                        << QString() << QList<Cell>();
        // The first line has two cells and the second has one, so the text is no rectangular
        // block. It is refused as a whole, and the cells that could be placed are not written
        // either.
        QTest::newRow("lines of unequal cell counts") << "A\tB\nC" << QList<Cell>{{0, Column::Title}}
                                                      << uint(0x669594d1_msg) << QString() << QList<Cell>();
        // One line of two cells meets a selection that skips row 1. Unlike a single value, a block
        // cannot be spread over such a gap.
        QTest::newRow("block into scattered cells") << "A\tB" << QList<Cell>{{0, Column::Title}, {2, Column::Title}}
                                                    << uint(0xaed23169_msg) << QString() << QList<Cell>();
        QTest::newRow("nothing selected") << "X" << QList<Cell>() << uint(0x42a381ce_msg) << QString()
                                          << QList<Cell>();
    }

    void pasteFailures()
    {
        QFETCH(QString, clipboard);
        QFETCH(QList<Cell>, selection);
        QFETCH(uint, failureId);
        QFETCH(QString, warning);
        QFETCH(QList<Cell>, changed);
        QVERIFY(loadGrid());
        const QStringList before = grid();
        const int steps = queue()->undoStack().size();
        QGuiApplication::clipboard()->setText(clipboard);
        select(selection);
        BufferedLogger logger;
        // The command is enabled by a selection; the routine itself also handles none.
        if (selection.isEmpty()) {
            TestSupport::ModalAnswerer answerer;
            try {
                // Called directly, because the action is disabled without a selection. The routine
                // reports failure by throwing, so reaching QFAIL means it accepted the empty
                // selection.
                EditActions::pasteSelection_E();
                QFAIL("no exception");
            } catch (const Exception &) {
            }
        } else {
            QVERIFY(trigger(EditActions::pasteAction(), failureId));
        }
        if (failureId) {
            // Holds for both ways in: the error is logged whether the action showed it in a dialog
            // or the routine threw it. A failed paste must leave neither changed cells nor a step
            // on the undo stack.
            QCOMPARE(logger.lastError().id(), failureId);
            QCOMPARE(grid(), before);
            QCOMPARE(queue()->undoStack().size(), steps);
            return;
        }
        // A partial success is still one undo step for the columns that did change.
        QCOMPARE(queue()->undoStack().size(), steps + 1);
        QStringList expected = before;
        for (const Cell &cell : changed)
            expected[cell.first * 4 + cell.second - Column::Title] = QStringLiteral("X");
        QCOMPARE(grid(), expected);
        QCOMPARE(logger.lastErrorOrWarning().id(), 0xbe02c946_msg);
        QCOMPARE(logger.lastErrorOrWarning().message(), warning);
    }

    // Text of another program pasted into fields that store codes: a name of the interface's
    // language, or a code, in any letter case, stores the code (one item each for several names)
    // and is saved as such; a text that is neither is refused for that reason, not for the column.
    void pasteNames_data()
    {
        QTest::addColumn<bool>("german");
        QTest::addColumn<int>("type");       // TagItemType of the column pasted into
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QStringList>("stored"); // empty: refused
        QTest::addColumn<QString>("saved");      // the frame mutagen reads back; empty: not saved
        const int status = int(TagItemType::ReleaseStatus);
        const int country = int(TagItemType::ReleaseCountry);
        // This is the one row that names a frame, and so the one that is also saved and read back
        // from disk.
        QTest::newRow("status named in capitals") << true << status << "Offiziell" << QStringList{"official"}
                                                 << "TXXX:MusicBrainz Album Status";
        QTest::newRow("status code in capitals") << false << status << "OFFICIAL" << QStringList{"official"} << "";
        QTest::newRow("country in small letters") << true << country << QStringLiteral("\u00f6sterreich")
                                                  << QStringList{"AT"} << "";
        QTest::newRow("English country in small letters") << false << country << "france" << QStringList{"FR"} << "";
        QTest::newRow("country code in small letters") << false << country << "de" << QStringList{"DE"} << "";
        // The semicolon separates the names, each of which is looked up by itself, and their order
        // is kept.
        QTest::newRow("two countries") << true << country << QStringLiteral("deutschland; \u00d6sterreich")
                                       << QStringList{"DE", "AT"} << "";
        QTest::newRow("a word that names no status") << true << status << "Kompilation" << QStringList() << "";
        // The same word that the first row accepts in German is unknown while the interface is
        // English: names are matched in the current language only.
        QTest::newRow("the other language's name") << false << status << "Offiziell" << QStringList() << "";
        QTest::newRow("a name that is no country") << false << country << "Elbonia" << QStringList() << "";
    }

    void pasteNames()
    {
        QFETCH(bool, german);
        QFETCH(int, type);
        QFETCH(QString, clipboard);
        QFETCH(QStringList, stored);
        QFETCH(QString, saved);
        const TagItemType itemType = TagItemType(type);
        const QList<ModelDataType> columns = model()->columns();
        // Adds a column for the field under test behind the existing ones. Counting from 0, its
        // position is the old number of columns, which is why the cell selected below is at
        // columns.size().
        model()->setColumns(columns + QList<ModelDataType>{ModelDataType(itemType)});
        const QList<AudioFile *> files = load({QStringLiteral("mpeg/id3v23.mp3")});
        QCOMPARE(files.size(), 1);
        const int steps = queue()->undoStack().size();
        // Held by a pointer so that the German interface can be ended before the checks. For the
        // English rows the pointer stays null and the language is left alone.
        std::unique_ptr<TestSupport::InterfaceLanguage> language(
            german ? new TestSupport::InterfaceLanguage(QLocale::German) : nullptr);
        // Read while the test language is in force, because the refusal names the field in that
        // language and the arguments are compared with this text.
        const QString field = toUiString(ModelDataType(itemType));
        const auto storedValues = [&] {
            QStringList values;
            // Takes the raw values and not the strings for display, since the test is about the
            // stored codes: "AT" and not the name of the country.
            for (const QVariant &value : files.first()->tag(AudioTagType::All)->tagValues(itemType))
                values.append(value.toString());
            return values;
        };
        const QStringList before = storedValues();
        QGuiApplication::clipboard()->setText(clipboard);
        select({{0, columns.size()}});
        BufferedLogger logger;
        // The result is kept and checked further down. A failing QVERIFY here would leave the
        // function before the language and the columns are put back, and the tests after it would
        // run with both changed.
        const bool answered = trigger(EditActions::pasteAction(), stored.isEmpty() ? 0xaf6d14fd_msg : 0);
        language.reset();
        model()->setColumns(columns);
        QVERIFY(answered);
        if (stored.isEmpty()) {
            QCOMPARE(logger.lastError().id(), 0xaf6d14fd_msg);
            QCOMPARE(logger.lastError().arguments(), (QList<QVariant>{clipboard, field}));
            // The message for a paste that no column could take must not appear as well: the
            // reason given is the text, not the column.
            QVERIFY(!logger.containsId(0x42a381ce_msg));
            QCOMPARE(storedValues(), before);
            QCOMPARE(queue()->undoStack().size(), steps);
            return;
        }
        // An id of 0 stands for neither an error nor a warning.
        QCOMPARE(logger.lastErrorOrWarning().id(), 0u);
        QCOMPARE(storedValues(), stored);
        if (saved.isEmpty())
            return;
        QVERIFY(AudioFileHandler::saveAudioFiles({files.first()}, false));
        const QJsonObject frames = TestSupport::Oracle::mutagen(files.first()->stream()->name())
                                       .value(QStringLiteral("id3")).toObject().value(QStringLiteral("frames")).toObject();
        // The file has to hold the code, "official", and not the German name that was pasted. For
        // this frame mutagen's result is an object with a list named "text", unlike the plain
        // lists that mutagenFields() reads.
        QCOMPARE(frames.value(saved).toObject().value(QStringLiteral("text")).toArray().first().toString(),
                 stored.first());
    }

    // Ten million characters of text from another program, pasted near the end of a small table:
    // only the cells the table can take are made, not one object per line of the text.
    void pasteHugeText()
    {
        QVERIFY(loadGrid());
        QStringList expected = grid();
        // The paste starts in row 4 of six, so just two lines of the text find a row. They fill
        // the title and artist of rows 4 and 5, which are entries 16, 17, 20 and 21 of the grid.
        for (int row = 4; row < 6; ++row) {
            expected[row * 4] = QStringLiteral("T");
            expected[row * 4 + 1] = QStringLiteral("A");
        }
        // Four characters a line, the tab and the line break included, times 2,500,000 lines make
        // the ten million.
        QGuiApplication::clipboard()->setText(QStringLiteral("T\tA\n").repeated(2500000));
        select({{4, Column::Title}});
        // False where the peak can't be reset. An older, higher peak could then be mistaken for
        // this paste's, so the memory limit is skipped and only the cells are checked.
        const bool peakReset = TestSupport::MemoryUsage::resetPeak();
        // Measured after the text was put on the clipboard, so the text itself is part of the
        // starting value and the difference shows what the paste needs on top.
        const qint64 before = TestSupport::MemoryUsage::residentBytes();
        QVERIFY(trigger(EditActions::pasteAction(), 0));
        const qint64 peak = TestSupport::MemoryUsage::peakResidentBytes() - before;
        // Lets go of the long text before the first check that could leave the function, so that
        // later tests don't carry it along.
        QGuiApplication::clipboard()->clear();
        QCOMPARE(grid(), expected);
        // The limit of 256 MiB comes to about 107 bytes for each of the 2,500,000 lines, which a
        // paste that made objects for each line would soon use up. The shift by 20 bits turns
        // bytes into MiB for the message.
        if (peakReset)
            QVERIFY2(peak < 256 * 1024 * 1024, qPrintable(QStringLiteral("peak %1 MiB").arg(peak >> 20)));
    }

    void pasteSpecialCells()
    {
        // An id3v2.4 file with a front cover and two without.
        const QList<AudioFile *> files = load({QStringLiteral("mpeg/id3v24.mp3"), QStringLiteral("mpeg/id3v23.mp3"),
                                               QStringLiteral("mpeg/id3v23.mp3")});
        QCOMPARE(files.size(), 3);
        // The rows are looked up by file, since the test depends on which file has the cover and
        // the table decides the order itself.
        const int coverRow = model()->rows().indexOf(files.at(0));
        const int emptyRow = model()->rows().indexOf(files.at(1));
        const int otherRow = model()->rows().indexOf(files.at(2));
        const AudioTag *target = files.at(1)->tag(AudioTagType::All);
        // States what the steps below build on: one cover in the first file and none in the
        // second.
        QVERIFY(files.at(0)->tag(AudioTagType::All)->tagItemCount(TagItemType::Artwork) == 1);
        QCOMPARE(target->tagItemCount(TagItemType::Artwork), 0);

        // A cover into a selection of the cover column and the file-name column: no warning.
        select({{coverRow, Column::Artwork}});
        QVERIFY(trigger(EditActions::copyAction(), 0));
        // Plain text in a file-name column gives a warning in pasteFailures(). Here the copied
        // cell is a cover, which the file name could not take anyway, and the paste must pass
        // without one.
        select({{emptyRow, Column::FileName}, {emptyRow, Column::Artwork}});
        {
            BufferedLogger logger;
            QVERIFY(trigger(EditActions::pasteAction(), 0));
            QVERIFY(logger.lastErrorOrWarning().id() == 0);
        }
        QCOMPARE(files.at(1)->tag(AudioTagType::All)->tagItemCount(TagItemType::Artwork), 1);
        // Compares the contents of the two covers, so an item of the right kind with other data
        // would fail.
        QVERIFY(files.at(1)->tag(AudioTagType::All)->tagItem(TagItemType::Artwork, 0)->isEqual(
            files.at(0)->tag(AudioTagType::All)->tagItem(TagItemType::Artwork, 0)));

        // A copied cell without value empties the field it is pasted into.
        select({{otherRow, Column::Artwork}});
        QVERIFY(trigger(EditActions::copyAction(), 0));
        // Both files have a cover by now, one its own and one from the paste above, so the test
        // sees two different fields emptied by one command.
        select({{coverRow, Column::Artwork}, {emptyRow, Column::Artwork}});
        QVERIFY(trigger(EditActions::pasteAction(), 0));
        QCOMPARE(files.at(0)->tag(AudioTagType::All)->tagItemCount(TagItemType::Artwork), 0);
        QCOMPARE(files.at(1)->tag(AudioTagType::All)->tagItemCount(TagItemType::Artwork), 0);
        // Undone in one step.
        queue()->undo();
        // The single undo brings back both covers. The second file keeps the one pasted earlier,
        // because that paste is a step of its own further down the history.
        QCOMPARE(files.at(0)->tag(AudioTagType::All)->tagItemCount(TagItemType::Artwork), 1);
        QCOMPARE(files.at(1)->tag(AudioTagType::All)->tagItemCount(TagItemType::Artwork), 1);
    }

    void pasteSaveAndUndo()
    {
        const QList<AudioFile *> files = load({QStringLiteral("mpeg/id3v24.mp3"), QStringLiteral("mpeg/id3v23.mp3"),
                                               QStringLiteral("mpeg/id3v24.mp3"), QStringLiteral("mpeg/id3v23.mp3")});
        QCOMPARE(files.size(), 4);
        // Kept in table order, so that a position in this list, in payloads and in albums means
        // the same file as the row in the table.
        QList<const AudioFile *> rows;
        for (AudioFile *file : model()->rows())
            rows.append(file);
        for (int row = 0; row < 2; ++row) {
            AudioTag *tag = model()->rows().at(row)->tag(AudioTagType::All);
            // Only rows 0 and 1 get known values. Rows 2 and 3 keep those of the fixtures until
            // the paste overwrites them, and before records row 2 for the undo check at the end.
            tag->setTagValues(TagItemType::Title, {QStringLiteral("Title %1").arg(row)}, false);
            tag->setTagValues(TagItemType::Artist, {QStringLiteral("Artist %1").arg(row)}, false);
            tag->setTagValues(TagItemType::AlbumArtist, {QStringLiteral("Album artist %1").arg(row)}, false);
        }
        const QStringList before = {text(2, Column::Title), text(2, Column::Artist), text(2, Column::AlbumArtist)};
        select(rect(0, Column::Title, 1, Column::AlbumArtist));
        QVERIFY(trigger(EditActions::copyAction(), 0));
        // One cell is enough as the target: the copied block of 2 x 3 grows from it over rows 2
        // and 3 and the columns title to album artist.
        select({{2, Column::Title}});
        QVERIFY(trigger(EditActions::pasteAction(), 0));
        QCOMPARE(queue()->nextUndoOperation()->description(), QStringLiteral("paste selection"));
        QCoreApplication::processEvents();
        QCOMPARE(selectedCells(), rect(2, Column::Title, 3, Column::AlbumArtist));

        // Taken from the files before they are saved. Afterwards they show that the audio and a
        // field outside the pasted block came through unchanged.
        QStringList payloads, albums;
        for (const AudioFile *file : rows) {
            payloads.append(TestSupport::Oracle::audioMd5(file->stream()->name()));
            albums.append(mutagenFields(file->stream()->name()).at(3));
        }
        QVERIFY(AudioFileHandler::saveAudioFiles(rows, false));
        // Row 2 received the values of row 0 and row 3 those of row 1, hence row - 2 in the
        // expected texts. The album was not part of the block and must still be the file's own.
        for (int row = 2; row < 4; ++row) {
            const QString path = rows.at(row)->stream()->name();
            QCOMPARE(mutagenFields(path),
                     (QStringList{QStringLiteral("Title %1").arg(row - 2), QStringLiteral("Artist %1").arg(row - 2),
                                  QStringLiteral("Album artist %1").arg(row - 2), albums.at(row)}));
            // The audio is untouched.
            QVERIFY(payloads.at(row).startsWith(QLatin1String("MD5=")));
            // The check of the prefix above makes sure there is a real checksum to compare.
            // Otherwise two equal failures to read the file would pass as unchanged audio.
            QCOMPARE(TestSupport::Oracle::audioMd5(path), payloads.at(row));
        }
        // The paste can still be undone after saving. This checks the values in the table, not
        // those in the saved file.
        EditActions::undoAction()->trigger();
        QCOMPARE((QStringList{text(2, Column::Title), text(2, Column::Artist), text(2, Column::AlbumArtist)}), before);
    }

    void swap_data()
    {
        QTest::addColumn<int>("otherType");                // the TagItemType swapped with the titles
        QTest::addColumn<QStringList>("titles");           // before, one per file
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QStringList>("expectedTitles");
        QTest::addColumn<QStringList>("expectedOthers");
        QTest::addColumn<QString>("description");
        // Positions as strings, so that the list can be compared directly with the one collected
        // from the warnings.
        QTest::addColumn<QStringList>("refused");          // the files' positions that kept their values
        QTest::newRow("two strings") << int(TagItemType::Artist) << QStringList{"T0", "T1", "T2"}
                                     << QStringList{"A0", "A1", "A2"} << QStringList{"A0", "A1", "A2"}
                                     << QStringList{"T0", "T1", "T2"} << "swap title with artist for 3 audio files"
                                     << QStringList();
        // "Intro" can't become a track number, so the second file keeps both of its values and is
        // reported as position 1. The others do swap: the first goes from title 7 and track 3 to
        // title 3 and track 7. The description still counts all three selected files.
        QTest::newRow("a title that is no number") << int(TagItemType::TrackNumber) << QStringList{"7", "Intro", "12"}
                                                   << QStringList{"3", "4", "5"} << QStringList{"3", "Intro", "5"}
                                                   << QStringList{"7", "4", "12"}
                                                   << "swap title with track number for 3 audio files"
                                                   << QStringList{"1"};
    }

    void swap()
    {
        QFETCH(int, otherType);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, others);
        QFETCH(QStringList, expectedTitles);
        QFETCH(QStringList, expectedOthers);
        QFETCH(QString, description);
        QFETCH(QStringList, refused);
        const auto other = TagItemType(otherType);
        const QList<AudioFile *> files = load({QStringLiteral("mpeg/id3v24.mp3"), QStringLiteral("mpeg/id3v23.mp3"),
                                               QStringLiteral("mpeg/id3v24.mp3")});
        QCOMPARE(files.size(), 3);
        for (int i = 0; i < 3; ++i) {
            AudioTag *tag = files.at(i)->tag(AudioTagType::All);
            // Checked here because a starting value the field refuses would make the test compare
            // against values that were never set.
            QVERIFY(tag->setTagValues(TagItemType::Title, {titles.at(i)}, false));
            QVERIFY(tag->setTagValues(other, {others.at(i)}, false));
        }
        QList<Cell> titleCells;
        // The selection goes by the rows in which the table shows the files. The cast is needed as
        // rows() holds pointers to non-const files, and it is used for the search alone.
        for (const AudioFile *file : files)
            titleCells.append({model()->rows().indexOf(const_cast<AudioFile *>(file)), Column::Title});
        select(titleCells);
        const int steps = queue()->undoStack().size();
        BufferedLogger logger;
        // Calls the routine behind the command without its dialog. It works on the window's
        // selection, which is up to date because select() has run the event loop.
        QVERIFY(EditActions::swapSelection(_window->selection(), ModelDataType(other)));
        QCOMPARE(queue()->undoStack().size(), steps + 1);
        QCOMPARE(queue()->nextUndoOperation()->description(), description);
        QStringList seenTitles, seenOthers;
        for (const AudioFile *file : files) {
            seenTitles.append(file->tag(AudioTagType::All)->tagStrings(TagItemType::Title).join(QLatin1Char('|')));
            seenOthers.append(file->tag(AudioTagType::All)->tagStrings(other).join(QLatin1Char('|')));
        }
        QCOMPARE(seenTitles, expectedTitles);
        QCOMPARE(seenOthers, expectedOthers);
        // A warning for each file that kept its values.
        QStringList warned;
        for (const LogEvent &event : logger.events()) {
            if (event.id() != 0x65fc0eb2_msg)
                continue;
            // The third argument of the warning is the file's path with native separators. It is
            // turned back into the file's position in the list, so the result can be compared with
            // refused. For a message with fewer arguments value(2) gives an empty string, which
            // matches no file.
            for (int i = 0; i < files.size(); ++i) {
                if (event.arguments().value(2).toString() == QDir::toNativeSeparators(files.at(i)->stream()->name()))
                    warned.append(QString::number(i));
            }
            // The field names can be written out because the row with the track number is the only
            // one in which a file refuses.
            QCOMPARE(event.message(), QStringLiteral("Couldn't swap title with track number for file %1 because a "
                                                     "value doesn't fit the other field.")
                                          .arg(event.arguments().value(2).toString()));
        }
        QCOMPARE(warned, refused);
        // The changed cells are selected: both fields of every swapped file.
        QCoreApplication::processEvents();
        // A file that kept its values is left out of the new selection: with one refusal, two
        // files remain. The two data types are the title and the field it was swapped with.
        QCOMPARE(_window->selection().audioFiles().size(), 3 - refused.size());
        QCOMPARE(_window->selection().dataTypes().size(), 2);

        // Saved, the files hold what the table shows.
        QList<const AudioFile *> saved(files.cbegin(), files.cend());
        // The albums are read before saving, to show that a field outside the swap stays as it was
        // on disk.
        QStringList albums;
        for (const AudioFile *file : files)
            albums.append(mutagenFields(file->stream()->name()).at(3));
        QVERIFY(AudioFileHandler::saveAudioFiles(saved, false));
        for (int i = 0; i < 3; ++i) {
            const QStringList fields = mutagenFields(files.at(i)->stream()->name());
            QCOMPARE(fields.at(0), expectedTitles.at(i));
            // mutagenFields() reads no track number, so the other field is checked on disk for the
            // artist alone. The track numbers are compared through the tags above.
            if (other == TagItemType::Artist)
                QCOMPARE(fields.at(1), expectedOthers.at(i));
            QCOMPARE(fields.at(3), albums.at(i));
        }
        // One undo step restores every file.
        queue()->undo();
        // Goes over all three files, so a file that had refused the swap must also be unharmed by
        // the undo.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(files.at(i)->tag(AudioTagType::All)->tagStrings(TagItemType::Title), QStringList{titles.at(i)});
            QCOMPARE(files.at(i)->tag(AudioTagType::All)->tagStrings(other), QStringList{others.at(i)});
        }
    }

    // From the edit menu: the dialog offers every other tag field; the one pointed at is swapped in.
    void swapFromMenu()
    {
        const QList<AudioFile *> files = load({QStringLiteral("mpeg/id3v24.mp3"), QStringLiteral("mpeg/id3v23.mp3"),
                                               QStringLiteral("mpeg/id3v24.mp3")});
        QCOMPARE(files.size(), 3);
        // Values that name their field and file, "T0" or "A0", show after the swap where each one
        // came from.
        for (int i = 0; i < 3; ++i) {
            AudioTag *tag = files.at(i)->tag(AudioTagType::All);
            QVERIFY(tag->setTagValues(TagItemType::Title, {QStringLiteral("T%1").arg(i)}, false));
            QVERIFY(tag->setTagValues(TagItemType::Artist, {QStringLiteral("A%1").arg(i)}, false));
        }
        QList<Cell> artistCells;
        for (const AudioFile *file : files)
            artistCells.append({model()->rows().indexOf(const_cast<AudioFile *>(file)), Column::Artist});
        // The selected column is the artist this time, so the title is the field to be chosen in
        // the dialog.
        select(artistCells);
        QVERIFY(EditActions::swapAction()->isEnabled());
        const int steps = queue()->undoStack().size();

        // Cancelled, and OK on a category: nothing changes.
        for (const bool onCategory : {false, true}) {
            // The first round rejects the dialog. The second accepts it while a category is the
            // current entry, which names no field to swap with. Both must leave the undo stack as
            // it was.
            TestSupport::ModalAnswerer answerer;
            answerer.answerExec("CommonDialog", 0x27764991_msg, [&](QDialog *dialog) {
                auto *view = dialog->findChild<ModelDataTypeTreeView *>();
                if (!view || !onCategory)
                    return int(QDialog::Rejected);
                // The first top-level row of the tree is a category, and the fields are found
                // below it.
                view->setCurrentIndex(view->model()->index(0, 0));
                return int(QDialog::Accepted);
            });
            EditActions::swapAction()->trigger();
            QVERIFY(answerer.isDone());
            QCOMPARE(queue()->undoStack().size(), steps);
        }

        TestSupport::ModalAnswerer answerer;
        // Looks at the dialog and points at the title.
        const auto work = [](QDialog *dialog) {
            auto *view = dialog->findChild<ModelDataTypeTreeView *>();
            QLabel *label = nullptr;
            // The dialog has a label of its own for notifications, which has to be passed over to
            // find the one with the prompt.
            for (QLabel *child : dialog->findChildren<QLabel *>()) {
                if (child != static_cast<CommonDialog *>(dialog)->notificationLabel())
                    label = child;
            }
            QVERIFY(view && label);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Swap"));
            QCOMPARE(label->text(), QStringLiteral("Swap artist with:"));
            QVERIFY(view->isHeaderHidden());
            QCOMPARE(view->minimumSize(), QSize(500, 500));
            // Swapping a field with itself makes no sense, so the artist must be missing from the
            // list while other fields, such as the album, are there.
            QVERIFY(!view->dataTypeModel()->dataTypes().contains(ModelDataType(TagItemType::Artist)));
            QVERIFY(view->dataTypeModel()->dataTypes().contains(ModelDataType(TagItemType::Album)));
            QStandardItem *title = DataTypeModel::itemForDataType(view->dataTypeModel()->invisibleRootItem(),
                                                                  ModelDataType(TagItemType::Title));
            // The choice is the current entry and not a tick, so the entries must have no check
            // box.
            QVERIFY(title && !title->isCheckable());
            view->setCurrentIndex(title->index());
            // Brings the entry into view for the screenshot. The choice itself is made by
            // setCurrentIndex().
            view->scrollTo(title->index());
            TestSupport::saveScreenshot(dialog, QStringLiteral("editactions-swap"));
        };
        answerer.answerExec("CommonDialog", 0x27764991_msg, [&work](QDialog *dialog) {
            work(dialog);
            return int(QDialog::Accepted);
        });
        EditActions::swapAction()->trigger();
        QVERIFY(answerer.isDone());
        QCOMPARE(queue()->undoStack().size(), steps + 1);
        QCOMPARE(queue()->nextUndoOperation()->description(), QStringLiteral("swap artist with title for 3 audio files"));
        for (int i = 0; i < 3; ++i) {
            const AudioTag *tag = files.at(i)->tag(AudioTagType::All);
            // Each file swaps within itself: file 1 ends with title "A1" and artist "T1".
            QCOMPARE(tag->tagStrings(TagItemType::Title), QStringList{QStringLiteral("A%1").arg(i)});
            QCOMPARE(tag->tagStrings(TagItemType::Artist), QStringList{QStringLiteral("T%1").arg(i)});
        }
        QCoreApplication::processEvents();
        QCOMPARE(_window->selection().audioFiles().size(), 3);
        QCOMPARE(_window->selection().dataTypes().size(), 2);
    }

    // Four reasons to refuse: more than one column, a column that is no tag field, a swap of a
    // field with itself, and values that fit in no file.
    void swapRefused_data()
    {
        QTest::addColumn<QList<Cell>>("cells");
        QTest::addColumn<int>("otherType");
        QTest::newRow("two columns") << QList<Cell>{{0, Column::Title}, {0, Column::Artist}} << int(TagItemType::Album);
        QTest::newRow("an attribute column") << QList<Cell>{{0, Column::FileName}} << int(TagItemType::Album);
        QTest::newRow("the same field") << QList<Cell>{{0, Column::Title}} << int(TagItemType::Title);
        // The grid's titles read "r0c1" and "r1c1", which are no numbers. In swap() one refusing
        // file still leaves a step for the others. Here none is left to change, so the whole
        // command counts as refused.
        QTest::newRow("every file refuses") << QList<Cell>{{0, Column::Title}, {1, Column::Title}}
                                            << int(TagItemType::TrackNumber);
    }

    void swapRefused()
    {
        QFETCH(QList<Cell>, cells);
        QFETCH(int, otherType);
        QVERIFY(loadGrid());
        select(cells);
        const QStringList before = grid();
        const int steps = queue()->undoStack().size();
        // The routine reports a refusal by returning false. It must not leave an empty step on the
        // undo stack, which the user would have to undo without seeing any effect.
        QVERIFY(!EditActions::swapSelection(_window->selection(), ModelDataType(TagItemType(otherType))));
        QCOMPARE(queue()->undoStack().size(), steps);
        QCOMPARE(grid(), before);
    }

    // Copying and pasting through the X11 clipboard against xclip. Under the offscreen platform of
    // the other tests the program starts itself under Xvfb for this test alone.
    void systemClipboard()
    {
        // On the way in from the normal test run this branch does the work: it starts the program
        // again and judges its output. The second run has the xcb platform, skips the branch and
        // carries out the real test below.
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
            if (xvfbRun.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty()
                || QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
                QSKIP("xclip, Xvfb and xvfb-run are needed for the system clipboard test (scripts/setup installs them)");
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // Overrides the platform inherited from this run. Without it the child would find
            // itself on the same platform again and start yet another child.
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            child.setProcessEnvironment(environment);
            // Puts error output and normal output into one stream, so that the message of a failed
            // check shows all the child wrote.
            child.setProcessChannelMode(QProcess::MergedChannels);
            // The -a option lets xvfb-run look for a free display number, so an X server that is
            // already running doesn't get in the way. The name at the end limits the child to this
            // one test function.
            child.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24"),
                                  QCoreApplication::applicationFilePath(), QStringLiteral("systemClipboard")});
            QVERIFY(child.waitForStarted());
            QVERIFY(child.waitForFinished(300000));
            const QByteArray output = child.readAll();
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
            // An exit code of 0 is not enough, since a skipped test ends with 0 too. The PASS line
            // proves that the test did run.
            QVERIFY2(output.contains("PASS   : EditActionsTests::TestEditActions::systemClipboard()"), output.constData());
            return;
        }

        QVERIFY(loadGrid());
        select(rect(0, Column::Title, 1, Column::AlbumArtist));
        QVERIFY(trigger(EditActions::copyAction(), 0));
        // Another program reads the block as tab-separated text; the event loop serves it.
        QProcess reader;
        reader.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                               QStringLiteral("clipboard")});
        QVERIFY(reader.waitForStarted());
        // The wait has to run the event loop. With X11 the owner of the clipboard hands out the
        // data itself on request, so a blocking waitForFinished() would keep this program from
        // answering while xclip waits for it. For the same reason xclip cannot finish before the
        // spy is in place.
        QSignalSpy finished(&reader, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
        QVERIFY(finished.wait(60000));
        QCOMPARE(reader.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()),
                 QStringLiteral("r0c1\tr0c2\tr0c3\nr1c1\tr1c2\tr1c3"));

        // Text that another program owns pastes as a block; xclip serves it in the foreground and
        // leaves when the program takes the clipboard back.
        QProcess writer;
        // With -quiet xclip stays in the foreground instead of going on in a background process,
        // so the QProcess object stands for the real owner of the clipboard and can wait for its
        // end.
        writer.start(QStringLiteral("xclip"), {QStringLiteral("-i"), QStringLiteral("-quiet"),
                                               QStringLiteral("-selection"), QStringLiteral("clipboard")});
        QVERIFY(writer.waitForStarted());
        writer.write("From xclip\tSecond\nThird\tFourth\n");
        // Closing the channel gives xclip the end of its input, up to which it reads before it
        // offers the text.
        writer.closeWriteChannel();
        // xclip takes the clipboard over at some time after its input ends, so the text is polled,
        // with the event loop running, until it arrives.
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::clipboard()->text() == QLatin1String("From xclip\tSecond\nThird\tFourth\n"),
                                 60000);
        // The two lines fill rows 4 and 5, the last two of the table, starting from the one
        // selected cell.
        select({{4, Column::Title}});
        QVERIFY(trigger(EditActions::pasteAction(), 0));
        QCOMPARE(text(4, Column::Title), QStringLiteral("From xclip"));
        QCOMPARE(text(4, Column::Artist), QStringLiteral("Second"));
        QCOMPARE(text(5, Column::Title), QStringLiteral("Third"));
        QCOMPARE(text(5, Column::Artist), QStringLiteral("Fourth"));
        // Makes this program the owner of the clipboard again, which tells xclip that its text is
        // no longer wanted and lets it end.
        QGuiApplication::clipboard()->setText(QStringLiteral("taken back"));
        if (!writer.waitForFinished(10000)) {
            // Makes sure the process has ended before its QProcess object is destroyed, which must
            // not happen while it is still running.
            writer.kill();
            writer.waitForFinished();
        }
    }
};

} // namespace EditActionsTests

// systemClipboard() starts this same program with the name of a test function as its argument, so
// the command line has to reach Qt Test. The moc file is included below because the class with
// Q_OBJECT is declared in a source file and not in a header.
QUAVERO_TEST_MAIN(EditActionsTests::TestEditActions)
#include "tst_editactions.moc"
