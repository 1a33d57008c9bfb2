// The tools commands on the real main window with real files in its table: where the menu and tool
// bar sit, the capitalisation menu, enabled states by selection, and capitalising the selected text
// cells as one undoable step that saves as such.
#include "support/MainWindowTest.h"
#include "support/ModalAnswerer.h"
#include "support/Oracle.h"
#include "support/Screenshot.h"
#include "support/TestMain.h"

#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/ToolsActions.h"
#include "app/model/AudioFileHandler.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/Operation.h"
#include "app/model/OperationQueue.h"
#include "app/widgets/AudioFileTableView.h"
#include "app/wizards/DbTaggerWizard.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/IoStream.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemType.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

namespace ToolsActionsTests {

using Cell = QPair<int, int>; // row, column of the table

namespace Column {
// Table positions, not field ids: a test picks a cell by column, and cell() asks the model which
// tag item that column holds. They match the column set the window starts with, so a change to the
// default columns needs a change here. The enum is unscoped so that its values convert to int in a
// Cell.
enum { FileName = 0, Title = 1, Artist = 2, TrackNumber = 6 };
}

// All tests share one window. A test fills the empty table with load() or insertFixtureCopies(),
// marks cells with select(), triggers an action through the static getters of ToolsActions, and
// then reads the tags, the undo queue or the dialog that came up.
class TestToolsActions : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;
    // Holds the fixture copies, apart from the home folder, so saving a file in a test changes a
    // copy and not the fixture.
    QTemporaryDir _files;
    AppMainWindow *_window = nullptr;
    // Passed to insertFixtureCopies() together with the folder. cleanup() empties the table but
    // does not reset this.
    int _loaded = 0;

    // These three shortcuts go through _window, so they can be used once initTestCase() has set
    // it.
    IAudioFileModel *model() const { return _window->audioFileModel(); }
    QAbstractItemModel *itemModel() const { return model()->itemModel(); }
    OperationQueue *queue() const { return _window->operationQueue(); }

    // Files with the titles (none for an empty text) and track numbers 1, 2 ... by table row.
    QList<AudioFile *> load(const QStringList &titles)
    {
        QStringList fixtures;
        for (int i = 0; i < titles.size(); ++i)
            fixtures.append(QStringLiteral("mpeg/id3v23.mp3"));
        // Of this first result just the size counts. The list is filled again below from the
        // table, so that entry i is the file in row i and belongs to title i, in whatever order
        // the copies were returned.
        QList<AudioFile *> files = TestSupport::insertFixtureCopies(_window, _files.path(), _loaded, fixtures);
        // An empty list tells the caller that the setup failed; the callers check for it before
        // they select cells.
        if (files.size() != titles.size())
            return {};
        files.clear();
        for (int row = 0; row < titles.size(); ++row) {
            // Rows are read from 0 upwards, which finds the new files because cleanup() has
            // emptied the table after the test before.
            AudioFile *file = model()->audioFile(itemModel()->index(row, 0));
            AudioTag *tag = file->tag(AudioTagType::All);
            // An empty title becomes an empty value list, not a value holding an empty text. The
            // "empty cells" case of capitalize_data() depends on that difference.
            tag->setTagValues(TagItemType::Title,
                              titles.at(row).isEmpty() ? QList<QVariant>() : QList<QVariant>{titles.at(row)}, false);
            // Row 0 gets 1, row 1 gets 2, and so on. capitalize() later expects exactly these
            // numbers, to show that the commands leave numeric cells alone.
            tag->setTagValues(TagItemType::TrackNumber, {row + 1}, false);
            files.append(file);
        }
        return files;
    }

    // Reads the tag behind a cell instead of the displayed text. Several values are joined with
    // "|", so a lost or added value shows in a comparison. A file without a tag gives an empty
    // text, just like a tag without that item. Use it for tag columns: the type number of the
    // column is cast to TagItemType unchecked.
    QString cell(int row, int column) const
    {
        const QModelIndex index = itemModel()->index(row, column);
        const AudioTag *tag = model()->audioFile(index)->tag(AudioTagType::All);
        return tag ? tag->tagStrings(TagItemType(model()->dataType(index).type())).join(QLatin1Char('|')) : QString();
    }

    // Replaces the selection by exactly these cells, each added on its own so that cells from
    // different rows and columns can be combined. An empty list leaves nothing selected.
    void select(const QList<Cell> &cells)
    {
        QItemSelectionModel *selection = _window->tableView()->selectionModel();
        selection->clearSelection();
        for (const Cell &c : cells)
            selection->select(itemModel()->index(c.first, c.second), QItemSelectionModel::Select);
        // Work that the selection change posts to the event loop runs here, before the caller
        // looks at enabled states or triggers a command.
        QCoreApplication::processEvents();
    }

    // Finds a style by its visible text, compared with regard to case, since the entries' own
    // capitals illustrate the styles. Returns null when no entry has that text, for instance after
    // a change of wording or language.
    static QAction *styleEntry(const QString &text)
    {
        for (QAction *action : ToolsActions::capitalizeAction()->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    // Separators appear as "-", so comparing the list also checks where the groups of a menu begin
    // and end.
    static QStringList texts(const QList<QAction *> &actions)
    {
        QStringList result;
        for (const QAction *action : actions)
            result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return result;
    }

private slots:
    // A failure here makes Qt Test skip the test functions, so they can use _window without
    // checking it.
    void initTestCase()
    {
        QVERIFY(_home.isValid() && _files.isValid());
        _window = TestSupport::showMainWindow(_home.path());
        QVERIFY(_window);
    }

    // Runs after each test function and after each data row, also when one has failed, so load()
    // can count on an empty table.
    void cleanup()
    {
        TestSupport::removeAllFiles(_window);
    }

    void menuAndToolBar()
    {
        QStringList menus = texts(_window->menuBar()->actions());
        const int edit = menus.indexOf(QStringLiteral("Edit"));
        // A missing menu would give -1, and 0 would mean that nothing stands before Edit. Both are
        // refused before the index is used for the positions below.
        QVERIFY(edit > 0);
        // The album cover editor's menu stands between edit and tools.
        QCOMPARE(menus.mid(edit, 4), (QStringList{QStringLiteral("Edit"), QStringLiteral("Album cover"),
                                                  QStringLiteral("Tools"), QStringLiteral("View")}));
        // The comparison above has fixed the order, so Tools is two places after Edit: with Edit
        // at 1 it is at 3.
        QMenu *tools = _window->menuBar()->actions().at(edit + 2)->menu();
        QCOMPARE(texts(tools->actions()).join(QLatin1Char(',')),
                 QStringLiteral("Automatic tagger,Database tagger,File name tagger,-,Text capitalization,Insert text,"
                                "Overwrite text,Remove text,-,Move to custom folder,Copy to custom folder,Rename files"));
        // Its tool bar holds the taggers alone.
        auto *toolBar = _window->findChild<QToolBar *>(QStringLiteral("ToolsActionsToolbar"));
        QVERIFY(toolBar);
        QCOMPARE(texts(toolBar->actions()),
                 (QStringList{QStringLiteral("Automatic tagger"), QStringLiteral("Database tagger"),
                              QStringLiteral("File name tagger")}));

        QMenu *capitalize = ToolsActions::capitalizeAction()->menu();
        QVERIFY(capitalize);
        // The window owns the menu, not the action or the action tree. It therefore outlives a
        // tree that is destroyed, which the second tree below relies on.
        QCOMPARE(capitalize->parent(), _window);
        QCOMPARE(ToolsActions::capitalizeAction()->property("popupMode").toInt(), 2);
        QCOMPARE(texts(capitalize->actions()),
                 (QStringList{QStringLiteral("Automatic capitalization"), QStringLiteral("Change to all lower case"),
                              QStringLiteral("Capitalize first letter only"),
                              QStringLiteral("Capitalize First Letter Of Each Word"),
                              QStringLiteral("CHANGE TO ALL UPPER CASE")}));
        // Each entry carries its style number as action data. The numbers rise in menu order but
        // leave out 1, so the second entry holds 2 and the last 5. The position in the menu cannot
        // replace the stored number.
        QList<int> styles;
        for (const QAction *action : capitalize->actions())
            styles.append(action->data().toInt());
        QCOMPARE(styles, (QList<int>{0, 2, 3, 4, 5}));
        QCOMPARE(ToolsActions::moveToFolderAction()->whatsThis(),
                 QStringLiteral("Move the currently selected audio files to a user-defined folder. To move, organize, "
                                "tag and rename your audio files in one single operation, please use the \"move to "
                                "destination folder\" feature instead."));
        // A second tree shares the menu and does not add entries.
        {
            // The inner block ends the life of this owner before the rest of the test and the
            // later tests go through the static getters again.
            QObject owner;
            new ToolsActions(&owner);
            // The menu must be the same object, and its count must stay at five. A constructor
            // that filled the shared menu again would leave ten entries.
            QCOMPARE(ToolsActions::capitalizeAction()->menu(), capitalize);
            QCOMPARE(capitalize->actions().size(), 5);
        }

        // A selected title cell enables the text commands as well, so the screenshot shows the
        // menu with its entries enabled.
        QVERIFY(!load({QStringLiteral("a title")}).isEmpty());
        select({{0, Column::Title}});
        // popup() returns at once, unlike exec(), which would block here until the menu closes.
        // That leaves room to wait for the menu, take its picture and hide it.
        tools->popup(_window->mapToGlobal(QPoint(100, 40)));
        QVERIFY(QTest::qWaitForWindowExposed(tools));
        TestSupport::saveScreenshot(tools, QStringLiteral("toolsactions-menu"));
        tools->hide();
    }

    // The flag is the expected state of the four text tools. The state of the other six commands
    // needs no column of its own, as it follows from whether the cell list is empty.
    void enabledStates_data()
    {
        QTest::addColumn<QList<Cell>>("cells");
        QTest::addColumn<bool>("capitalize");
        QTest::newRow("empty") << QList<Cell>() << false;
        // File names are attributes and not tag items, so the text tools stay disabled although
        // two files are selected.
        QTest::newRow("attribute column only") << QList<Cell>{{0, Column::FileName}, {1, Column::FileName}} << false;
        QTest::newRow("tag cells") << QList<Cell>{{0, Column::TrackNumber}} << true;
        // One tag cell is enough; attribute cells beside it do not disable the text tools.
        QTest::newRow("tag plus attribute cells") << QList<Cell>{{1, Column::FileName}, {1, Column::Title}} << true;
    }

    void enabledStates()
    {
        QFETCH(QList<Cell>, cells);
        QFETCH(bool, capitalize);
        QVERIFY(!load({QStringLiteral("one"), QStringLiteral("two")}).isEmpty());
        select(cells);
        // The text tools work on tag cells.
        for (QAction *action : {ToolsActions::capitalizeAction(), ToolsActions::insertTextAction(),
                                ToolsActions::overwriteTextAction(), ToolsActions::removeTextAction()})
            QVERIFY2(action->isEnabled() == capitalize, qPrintable(action->text()));
        // These commands work on whole files, so a selected cell of either kind enables them. In
        // the row with file names alone they are enabled while the text tools are not.
        for (QAction *action : {ToolsActions::autoTaggerAction(), ToolsActions::databaseTaggerAction(),
                                ToolsActions::filenameTaggerAction(), ToolsActions::moveToFolderAction(),
                                ToolsActions::copyToFolderAction(), ToolsActions::renameAction()})
            QVERIFY2(action->isEnabled() == !cells.isEmpty(), qPrintable(action->text()));
    }

    // Internet access on or off (and the answer to the question) -> the database tagger opens in
    // its tag mode over the selected files, or nothing happens.
    void databaseTagger_data()
    {
        QTest::addColumn<bool>("internet");
        QTest::addColumn<bool>("opened");
        QTest::newRow("internet access on") << true << true;
        QTest::newRow("internet access off, not enabled") << false << false;
    }

    void databaseTagger()
    {
        QFETCH(bool, internet);
        QFETCH(bool, opened);
        QVERIFY(!load({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}).isEmpty());
        // Rows 0 and 2 of three are selected, so the wizard must report two files. A count of
        // three would mean that it took the whole table.
        select({{0, Column::Title}, {2, Column::Title}});
        QVERIFY(ToolsActions::databaseTaggerAction()->isEnabled());
        Settings::setBoolValue(QuaveroApp::internetAccessSetting, internet);
        // The answers have to be in place before trigger(), because a modal dialog keeps trigger()
        // from returning until it is closed.
        TestSupport::ModalAnswerer answerer;
        if (!internet)
            answerer.answerQuestion(0x76559428_msg, QMessageBox::No);
        QString shown;
        if (opened) {
            // The wizard is inspected while it is open and then rejected, so the test goes no
            // further than its opening. The cast relies on the class name given as the first
            // argument.
            answerer.answerExec("DbTaggerWizard", 0xba89e3bc_msg, [&shown](QDialog *dialog) {
                auto *wizard = static_cast<DbTaggerWizard *>(dialog);
                shown = QStringLiteral("%1 %2 %3")
                            .arg(int(wizard->lookupMode()))
                            .arg(wizard->audioFiles().size())
                            .arg(wizard->windowTitle());
                return int(QDialog::Rejected);
            });
        }
        ToolsActions::databaseTaggerAction()->trigger();
        // Removed straight after the trigger and ahead of the checks: a failing check returns from
        // the function, and the setting would otherwise stay for the tests that follow.
        Settings::remove(QuaveroApp::internetAccessSetting);
        QVERIFY(answerer.isDone());
        // The text reads as lookup mode 0, two files, then the window title. Without a wizard,
        // shown was never assigned and stays empty.
        QCOMPARE(shown, opened ? QStringLiteral("0 2 Database tagger") : QString());
    }

    // The file name tagger opens for 500 selected files and refuses 501 with a message.
    void filenameTaggerLimit()
    {
        QStringList fixtures;
        for (int i = 0; i < 501; ++i)
            fixtures.append(QStringLiteral("mpeg/id3v23.mp3"));
        // Calls insertFixtureCopies() directly because titles and track numbers play no part in
        // this test.
        QCOMPARE(TestSupport::insertFixtureCopies(_window, _files.path(), _loaded, fixtures).size(), 501);
        const int steps = queue()->undoStack().size();
        // Checks both sides of the limit on the same table. In the second pass all 501 files are
        // still there, but the last row is not selected.
        for (const int count : {501, 500}) {
            QItemSelectionModel *selection = _window->tableView()->selectionModel();
            // The range covers the columns FileName and Title, so 500 rows make 1000 selected
            // cells. The size check below shows that the selection still counts each file once.
            selection->select(QItemSelection(itemModel()->index(0, Column::FileName),
                                             itemModel()->index(count - 1, Column::Title)),
                              QItemSelectionModel::ClearAndSelect);
            QCoreApplication::processEvents();
            QCOMPARE(_window->selection().audioFiles().size(), count);
            TestSupport::ModalAnswerer answerer;
            QString text;
            QString title;
            if (count > 500) {
                // The texts are copied out while the box exists and compared after the trigger.
                // QCOMPARE cannot stand in this lambda, since on failure it returns without a
                // value and the lambda must return an int.
                answerer.answerExec("QMessageBox", 0xd17bf661_msg, [&](QDialog *dialog) {
                    text = static_cast<QMessageBox *>(dialog)->text();
                    title = dialog->windowTitle();
                    return int(QMessageBox::Ok);
                });
            } else {
                answerer.answerExec("FileTaggerDialog", 0x6d4285df_msg, int(QDialog::Rejected));
            }
            ToolsActions::filenameTaggerAction()->trigger();
            QVERIFY(answerer.isDone());
            if (count > 500) {
                QCOMPARE(text, QStringLiteral("Please select at most 500 audio files at once to use the file name "
                                              "tagger."));
                QCOMPARE(title, _window->windowTitle());
            }
        }
        // Neither the refusal nor a dialog that was opened and rejected may leave an undo step.
        QCOMPARE(queue()->undoStack().size(), steps);
    }

    // Each row gives the titles by table row, the cells to select, the menu entry, the titles
    // expected afterwards, and whether the command adds an undo step.
    void capitalize_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<Cell>>("cells");
        QTest::addColumn<QString>("style"); // the menu entry
        QTest::addColumn<QStringList>("expected"); // titles afterwards
        QTest::addColumn<bool>("step");

        const QStringList two = {QStringLiteral("the sound of the sea"), QStringLiteral("NIGHT drive")};
        const QString upper = QStringLiteral("CHANGE TO ALL UPPER CASE");
        QTest::newRow("title and track number of two files, titles only")
            << two << QList<Cell>{{0, Column::Title}, {0, Column::TrackNumber}, {1, Column::Title}, {1, Column::TrackNumber}}
            << upper << QStringList{QStringLiteral("THE SOUND OF THE SEA"), QStringLiteral("NIGHT DRIVE")} << true;
        // The command is enabled here, since a track number is a tag cell, but it finds no text to
        // change and so must not add a step.
        QTest::newRow("track number alone") << two << QList<Cell>{{0, Column::TrackNumber}, {1, Column::TrackNumber}}
                                            << upper << two << false;
        // The title comes out the same, yet a step is expected. What decides is that a selected
        // cell holds text, not that the text changes; compare the next row, where the cells are
        // empty.
        QTest::newRow("already capitalised") << QStringList{QStringLiteral("LOUD")} << QList<Cell>{{0, Column::Title}}
                                             << upper << QStringList{QStringLiteral("LOUD")} << true;
        QTest::newRow("empty cells") << QStringList{QString(), QString()}
                                     << QList<Cell>{{0, Column::Title}, {1, Column::Title}} << upper
                                     << QStringList{QString(), QString()} << false;
        QTest::newRow("one of two selected") << two << QList<Cell>{{1, Column::Title}}
                                             << QStringLiteral("Change to all lower case")
                                             << QStringList{two.at(0), QStringLiteral("night drive")} << true;
        // The rest of the title is lowered too: "NIGHT drive" becomes "Night drive", not "NIGHT
        // drive".
        QTest::newRow("first letter") << two << QList<Cell>{{0, Column::Title}, {1, Column::Title}}
                                      << QStringLiteral("Capitalize first letter only")
                                      << QStringList{QStringLiteral("The sound of the sea"), QStringLiteral("Night drive")}
                                      << true;
        // Row 1 is not selected and keeps "NIGHT drive", while "of the" in row 0 becomes "Of The".
        QTest::newRow("each word") << two << QList<Cell>{{0, Column::Title}}
                                   << QStringLiteral("Capitalize First Letter Of Each Word")
                                   << QStringList{QStringLiteral("The Sound Of The Sea"), two.at(1)} << true;
        // Differs from the style for each word in the small words: "of the" stays in lower case
        // within the title, but the "the" at its start gets a capital.
        QTest::newRow("automatic") << two << QList<Cell>{{0, Column::Title}, {1, Column::Title}}
                                   << QStringLiteral("Automatic capitalization")
                                   << QStringList{QStringLiteral("The Sound of the Sea"), QStringLiteral("Night Drive")}
                                   << true;
        // The automatic tagger's rule: the word that names a featured artist keeps its form.
        const QStringList featuring = {QStringLiteral("song (feat. mika strand)")};
        QTest::newRow("automatic, featuring") << featuring << QList<Cell>{{0, Column::Title}}
                                              << QStringLiteral("Automatic capitalization")
                                              << QStringList{QStringLiteral("Song (feat. Mika Strand)")} << true;
        // The rule for "feat." holds in this style as well, although it does capitalise small
        // words such as "of".
        QTest::newRow("each word, featuring") << featuring << QList<Cell>{{0, Column::Title}}
                                              << QStringLiteral("Capitalize First Letter Of Each Word")
                                              << QStringList{QStringLiteral("Song (feat. Mika Strand)")} << true;
    }

    void capitalize()
    {
        QFETCH(QStringList, titles);
        QFETCH(QList<Cell>, cells);
        QFETCH(QString, style);
        QFETCH(QStringList, expected);
        QFETCH(bool, step);
        const QList<AudioFile *> files = load(titles);
        QCOMPARE(files.size(), titles.size());
        select(cells);
        // Taken after load() and select(), so steps that were there earlier do not count. It is
        // null when there is nothing to undo.
        const Operation *before = queue()->nextUndoOperation();
        QAction *entry = styleEntry(style);
        QVERIFY(entry);
        entry->trigger();
        QStringList after;
        for (int row = 0; row < titles.size(); ++row) {
            after.append(cell(row, Column::Title));
            // Checked in every row and for every style, whether the number was selected or not.
            QCOMPARE(cell(row, Column::TrackNumber), QString::number(row + 1));
        }
        QCOMPARE(after, expected);
        const Operation *applied = queue()->nextUndoOperation();
        QCOMPARE(applied != before, step);
        if (!step)
            return;
        // One step: its undo brings every title back.
        queue()->undo();
        // A single undo must lead back to the operation that was on top before. With one operation
        // per file, two changed titles would still leave the first of them here.
        QCOMPARE(queue()->nextUndoOperation(), before);
        for (int row = 0; row < titles.size(); ++row)
            QCOMPARE(cell(row, Column::Title), titles.at(row));
    }

    // What the command changed is what is saved: mutagen reads the new title, the track stays.
    void capitalizedAndSaved()
    {
        const QList<AudioFile *> files = load({QStringLiteral("salt and signal")});
        QCOMPARE(files.size(), 1);
        // The track number is selected along with the title, so the saved file can show that the
        // command passed it over.
        select({{0, Column::Title}, {0, Column::TrackNumber}});
        styleEntry(QStringLiteral("Capitalize First Letter Of Each Word"))->trigger();
        QVERIFY(AudioFileHandler::saveAudioFiles({files.first()}, false));
        // Reads the copy from disk through another library, so the result does not depend on the
        // tag object in memory. The saving above must have succeeded first.
        const QJsonObject frames = TestSupport::Oracle::mutagen(files.first()->stream()->name())
                                       .value(QStringLiteral("id3")).toObject().value(QStringLiteral("frames")).toObject();
        QCOMPARE(frames.value(QStringLiteral("TIT2")).toArray().first().toString(), QStringLiteral("Salt And Signal"));
        // An ID3 track frame may hold a total after a slash, as in "1/12". Just the part before it
        // is compared, so "1" matches with or without a total.
        QCOMPARE(frames.value(QStringLiteral("TRCK")).toArray().first().toString().section(QLatin1Char('/'), 0, 0),
                 QStringLiteral("1"));
    }
};

} // namespace ToolsActionsTests

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included here,
// after the class is complete.
QUAVERO_TEST_MAIN(ToolsActionsTests::TestToolsActions)
#include "tst_toolsactions.moc"
