// Deleting, cutting and reverting tags from the edit menu on the real main window: which cells each
// context covers (tag cells of the selection, or whole tags with fields that no column shows),
// reverting to what was loaded (also for a file that had no tag then, and in saved order), the
// enabled states, the undo texts, and the internet-access check of the server commands.
#include "support/AlbumFiles.h"
#include "support/MainWindowTest.h"
#include "support/ModalAnswerer.h"
#include "support/TestMain.h"

#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/CommonActionCode.h"
#include "app/mainwindow/EditActions.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/ModelInsertOperation.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/Operation.h"
#include "app/model/OperationQueue.h"
#include "app/settings/InternetAccessSettingsPage.h"
#include "app/settings/SettingsDialog.h"
#include "app/widgets/AudioFileTableView.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "guiutil/BooleanSettingEditorWidget.h"
#include "guiutil/ExtCheckBox.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace CommonActionCodeTests {

// A cell of file A (0) or B (1): its column.
using FileCell = QPair<int, int>;

namespace Column {
// The numbers are positions in the table's item model as select() uses them, so they must follow
// the window's column order. FileName stands for a column that holds no tag field; Title and
// Artist are tag cells.
enum { FileName = 0, Title = 1, Artist = 2 };
}

// One main window serves all the tests. Each test that works on tags calls loadEdited() for a
// known pair of files, picks cells with select(), triggers an action from EditActions and compares
// the outcome through state(). cleanup() then empties the window, so the rows of a data table
// don't build on each other.
class TestCommonActionCode : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;
    QTemporaryDir _files;
    AppMainWindow *_window = nullptr;
    // Number of the next subfolder of _files. Every load writes files named a and b, so each needs
    // a folder of its own: "0" for the first load, "1" for the second.
    int _loaded = 0;
    // A was loaded with a tag, B without one; both then edited in one step.
    AudioFile *_a = nullptr;
    // loadEdited() assigns both pointers anew, so they must not be used in a test before it has
    // run.
    AudioFile *_b = nullptr;

    IAudioFileModel *model() const { return _window->audioFileModel(); }
    QAbstractItemModel *itemModel() const { return model()->itemModel(); }
    OperationQueue *queue() const { return _window->operationQueue(); }

    // Title, artists and comment (no column shows it), each list joined by "/".
    static QString state(const AudioFile *file)
    {
        const AudioTag *tag = file->tag(AudioTagType::All);
        // Kept apart from ";;", which means a tag is there but has none of the three fields.
        if (!tag)
            return QStringLiteral("no tag");
        // A as loaded gives "Saved A;First/Second;saved comment". A missing field leaves its place
        // empty, so the two semicolons are there whenever a tag exists.
        return QStringList{tag->tagStrings(TagItemType::Title).join(QLatin1Char('/')),
                           tag->tagStrings(TagItemType::Artist).join(QLatin1Char('/')),
                           tag->tagStrings(TagItemType::Comment).join(QLatin1Char('/'))}
            .join(QLatin1Char(';'));
    }

    // Brings both files to the same starting point through two queued operations, an insertion and
    // then an edit. The values before the insertion are what the revert commands must bring back;
    // the edited ones are what undoing a command must restore.
    void loadEdited()
    {
        const QString folder = _files.filePath(QString::number(_loaded++));
        QDir().mkpath(folder);
        _a = TestSupport::albumFile(folder, QStringLiteral("a"), {{}, {}, QStringLiteral("First"), false,
                                                                  QStringLiteral("Saved A")});
        _b = TestSupport::albumFile(folder, QStringLiteral("b"), {}, true);
        QVERIFY(_a && _b);
        AudioTag *tag = _a->tag(AudioTagType::All);
        // Set before the files enter the model, so that two artists and the comment belong to the
        // loaded state and not to an edit.
        tag->setTagValues(TagItemType::Artist, {QStringLiteral("First"), QStringLiteral("Second")}, false);
        tag->setTagValues(TagItemType::Comment, {QStringLiteral("saved comment")}, false);
        auto *insert = new ModelInsertOperation(AudioFileSelection(model()));
        insert->setAudioFiles({_a, _b});
        queue()->apply(insert);

        AudioFileSelection both(model());
        // Only the title is united into the selection, yet the artist and comment changes made on
        // the new tag below arrive as well, as the comparison of A's state shows.
        both.unite({_a, _b}, {ModelDataType(TagItemType::Title)});
        auto *edit = new ModelUpdateOperation(both);
        AudioTag *newA = edit->newAudioTag(_a);
        newA->setTagValues(TagItemType::Title, {QStringLiteral("Edited A")}, false);
        newA->setTagValues(TagItemType::Artist, {QStringLiteral("Other")}, false);
        // Leaves A without a comment, so "revert all" has a field without a column to bring back.
        newA->removeTagItems(TagItemType::Comment);
        edit->newAudioTag(_b)->setTagValues(TagItemType::Title, {QStringLiteral("Edited B")}, false);
        queue()->apply(edit);
        QCOMPARE(state(_a), QStringLiteral("Edited A;Other;"));
        QCOMPARE(state(_b), QStringLiteral("Edited B;;"));
    }

    // Replaces the table's selection with exactly the given cells. An empty list leaves nothing
    // selected.
    void select(const QList<FileCell> &cells)
    {
        QItemSelectionModel *selection = _window->tableView()->selectionModel();
        selection->clearSelection();
        const QList<AudioFile *> rows = model()->rows();
        for (const FileCell &cell : cells) {
            // The row is looked up by file because the model's row order need not be A before B.
            const int row = rows.indexOf(cell.first == 0 ? _a : _b);
            selection->select(itemModel()->index(row, cell.second), QItemSelectionModel::Select);
        }
        // Lets posted events run before the caller reads action states or triggers a command.
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_home.isValid() && _files.isValid());
        _window = TestSupport::showMainWindow(_home.path());
        QVERIFY(_window);
    }

    // Qt Test runs this after every test function and every data row, also when one has failed.
    void cleanup()
    {
        TestSupport::removeAllFiles(_window);
    }

    void enabledStates_data()
    {
        QTest::addColumn<QList<FileCell>>("cells");
        QTest::addColumn<bool>("files");
        QTest::addColumn<bool>("tagCells");
        QTest::newRow("empty") << QList<FileCell>() << false << false;
        // A cell in the file name column is enough to choose file A, but it offers no tag field,
        // so the two selection commands stay disabled.
        QTest::newRow("attribute column only") << QList<FileCell>{{0, Column::FileName}} << true << false;
        QTest::newRow("tag cells") << QList<FileCell>{{1, Column::Title}} << true << true;
    }

    void enabledStates()
    {
        QFETCH(QList<FileCell>, cells);
        QFETCH(bool, files);
        QFETCH(bool, tagCells);
        loadEdited();
        select(cells);
        for (QAction *action : {EditActions::cutAction(), EditActions::revertAction(), EditActions::revertTagAction(),
                                EditActions::deleteAction(), EditActions::deleteTagAction()})
            QVERIFY2(action->isEnabled() == files, qPrintable(action->text()));
        // These two work on single fields and therefore need at least one tag cell, unlike the
        // five actions above.
        QCOMPARE(EditActions::revertSelectionAction()->isEnabled(), tagCells);
        QCOMPARE(EditActions::deleteSelectionAction()->isEnabled(), tagCells);
    }

    void commands_data()
    {
        QTest::addColumn<QString>("command"); // "delete", "delete all", "revert", "revert all"
        QTest::addColumn<QList<FileCell>>("cells");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("undo");
        QTest::addColumn<QString>("aTail"); // A's last two items, when it matters


        // A loses only its title and keeps the artist "Other". B is selected by its file name
        // alone, so its title survives.
        QTest::newRow("delete: tag cells only")
            << "delete" << QList<FileCell>{{0, Column::Title}, {1, Column::FileName}} << ";Other;" << "Edited B;;"
            << "Undo delete selected tags" << QString();
        QTest::newRow("delete all: fields without column too")
            << "delete all" << QList<FileCell>{{0, Column::FileName}} << ";;" << "Edited B;;" << "Undo delete all tags" << QString();
        QTest::newRow("revert: one field, the others stay edited")
            << "revert" << QList<FileCell>{{0, Column::Title}, {1, Column::FileName}} << "Saved A;Other;"
            << "Edited B;;" << "Undo revert selected changes" << QString();
        // The single edited artist "Other" gives way to the two loaded ones. The title isn't
        // selected and stays "Edited A".
        QTest::newRow("revert: several values come back in saved order")
            << "revert" << QList<FileCell>{{0, Column::Artist}} << "Edited A;First/Second;" << "Edited B;;"
            << "Undo revert selected changes" << "First/Second";
        // The expected ";;" rather than "no tag" means that B still has a tag object after its
        // only field is gone.
        QTest::newRow("revert: a file without tag at load loses the field")
            << "revert" << QList<FileCell>{{1, Column::Title}} << "Edited A;Other;" << ";;"
            << "Undo revert selected changes" << QString();
        QTest::newRow("revert all: fields without column too")
            << "revert all" << QList<FileCell>{{0, Column::FileName}} << "Saved A;First/Second;saved comment"
            << "Edited B;;" << "Undo revert all tag changes" << QString();
        // The selected artist cell is empty, but the command covers the whole tag, so the title
        // goes too.
        QTest::newRow("revert all: a file without tag at load")
            << "revert all" << QList<FileCell>{{1, Column::Artist}} << "Edited A;Other;" << ";;"
            << "Undo revert all tag changes" << QString();
    }

    // Runs one command, checks both files, the undo text and, where given, the item order, then
    // undoes it. The single undo must restore both files, so each command has to be one step in
    // the queue.
    void commands()
    {
        QFETCH(QString, command);
        QFETCH(QList<FileCell>, cells);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, undo);
        QFETCH(QString, aTail);
        loadEdited();
        // Taken before the command as the reference for the undo check at the end.
        const QString editedA = state(_a);
        const QString editedB = state(_b);
        select(cells);
        QAction *action = command == QLatin1String("delete")       ? EditActions::deleteSelectionAction()
                          : command == QLatin1String("delete all") ? EditActions::deleteTagAction()
                          : command == QLatin1String("revert")     ? EditActions::revertSelectionAction()
                                                                   : EditActions::revertTagAction();
        action->trigger();
        QCOMPARE(state(_a), a);
        QCOMPARE(state(_b), b);
        // Read before undo is triggered, while the command is still the next operation to undo.
        QCOMPARE(EditActions::undoAction()->whatsThis(), undo);
        // Restored items follow those that stayed, in their saved order.
        if (!aTail.isEmpty()) {
            // state() groups values by field and can't show where items stand in the whole tag, so
            // the item list itself is examined.
            const QList<TagItem *> items = _a->tag(AudioTagType::All)->tagItems();
            QVERIFY(items.size() >= 2);
            QCOMPARE(items.at(items.size() - 2)->toString(QString()) + QLatin1Char('/') + items.last()->toString(QString()),
                     aTail);
        }
        EditActions::undoAction()->trigger();
        QCOMPARE(state(_a), editedA);
        QCOMPARE(state(_b), editedB);
    }

    // Two neighbouring cells of one row form a block, which is copied as text with a tab between
    // the columns. The selection is left as it was, so pasting puts both values back into the same
    // cells.
    void cut()
    {
        loadEdited();
        select({{0, Column::Title}, {0, Column::Artist}});
        EditActions::cutAction()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Edited A\tOther"));
        QCOMPARE(state(_a), QStringLiteral(";;"));
        QCOMPARE(EditActions::undoAction()->whatsThis(), QStringLiteral("Undo cut selection"));
        // The cut cells paste back.
        EditActions::pasteAction()->trigger();
        QCOMPARE(state(_a), QStringLiteral("Edited A;Other;"));
    }

    // A selection that is no block cannot be copied, so nothing is deleted.
    void cutRefused()
    {
        loadEdited();
        // A known text, so that a refused cut which still touched the clipboard would be noticed.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        // Different rows and different columns: the two cells lie diagonally and leave gaps in the
        // rectangle around them.
        select({{0, Column::Title}, {1, Column::Artist}});
        // Kept only to compare addresses: the same next undo operation afterwards means that the
        // cut queued nothing.
        const Operation *before = queue()->nextUndoOperation();
        {
            TestSupport::ModalAnswerer answerer;
            answerer.answerExec("LogMessageDialog", 0x63673ad2_msg, QDialog::Accepted);
            EditActions::cutAction()->trigger();
            // Confirms that the message really appeared and the cut wasn't dropped silently.
            QVERIFY(answerer.isDone());
        }
        QCOMPARE(state(_a), QStringLiteral("Edited A;Other;"));
        QCOMPARE(queue()->nextUndoOperation(), before);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    }

    void internetAccess_data()
    {
        QTest::addColumn<QString>("answer"); // "no", "cancel" in the dialog, "enable" the box and OK
        QTest::addColumn<bool>("result");
        QTest::newRow("no") << "no" << false;
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("enable") << "enable" << true;
    }

    // With access off, the check asks a question; Yes leads to the settings dialog, and the result
    // depends on whether access was enabled there. "cancel" answers Yes but rejects the dialog, so
    // it must still give false.
    void internetAccess()
    {
        QFETCH(QString, answer);
        QFETCH(bool, result);
        // On: no question (the guard fails any modal call).
        Settings::setBoolValue(QuaveroApp::internetAccessSetting, true);
        QVERIFY(CommonActionCode::checkInternetAccess());

        Settings::setBoolValue(QuaveroApp::internetAccessSetting, false);
        Settings::save_E(QuaveroApp::configFile());
        QString shown;
        TestSupport::ModalAnswerer answerer;
        answerer.answerQuestion(0x76559428_msg, answer == QLatin1String("no") ? QMessageBox::No : QMessageBox::Yes);
        // After "no" the settings dialog must not open, so no answer is prepared for it.
        if (answer != QLatin1String("no")) {
            answerer.answerExec("SettingsDialog", 0x70a00605_msg, [&](QDialog *dialog) {
                auto *settings = static_cast<SettingsDialog *>(dialog);
                // Noted while the dialog is open and compared after the check has returned.
                shown = settings->currentPage()->identifier();
                if (answer == QLatin1String("cancel")) {
                    settings->reject();
                } else {
                    settings->internetAccessPage()->internetAccessEditor()->checkBox()->setChecked(true);
                    settings->accept();
                }
                // reject() or accept() has set this code, which is handed on as the outcome of the
                // modal call.
                return settings->result();
            });
        }
        QCOMPARE(CommonActionCode::checkInternetAccess(), result);
        QVERIFY(answerer.isDone());
        if (answer != QLatin1String("no"))
            QCOMPARE(shown, QStringLiteral("internetAccess"));
        // "no" and "cancel" leave access off, so it is switched on again both in memory and in the
        // configuration file.
        Settings::setBoolValue(QuaveroApp::internetAccessSetting, true);
        Settings::save_E(QuaveroApp::configFile());
    }
};

} // namespace CommonActionCodeTests

QUAVERO_TEST_MAIN(CommonActionCodeTests::TestCommonActionCode)
#include "tst_commonactioncode.moc"
