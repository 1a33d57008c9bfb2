// The audio file table over the real model chain: column widths by data type and resized widths
// kept per data type, the edit dispatch by trigger and selection, in-place editing through the
// delegate (one operation per changed edit, none unchanged or canceled), Tab and Backtab through
// the cells that can be edited in place, selections pushed by the model, and dropped paths.
#include "support/AudioFileModelChain.h"
#include "support/ModalAnswerer.h"
#include "support/Screenshot.h"
#include "support/TestCatalogue.h"
#include "support/TestMain.h"

#include "app/dialogs/SingleTagEditorDialog.h"
#include "app/model/AudioFileModel.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/AudioFileProxyModel.h"
#include "app/model/ModelAttributeTable.h"
#include "app/model/OperationQueue.h"
#include "app/mainwindow/EditActions.h"
#include "app/mainwindow/FileActions.h"
#include "app/mainwindow/ViewActions.h"
#include "app/widgets/AudioFileTableView.h"
#include "app/widgets/TagEditorWidget.h"
#include "coreutil/MessageId.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTimer>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace AudioFileTableViewTests {

using TestSupport::AudioFileModelChain;

namespace {

// These three types are the table's columns in the order init() sets them: file name is column 0,
// title 1 and artist 2. The data tables further down use the bare numbers, so the order must not
// change on its own.
const ModelDataType fileNameType(FileAttributeType::FileName);
const ModelDataType titleType(TagItemType::Title);
const ModelDataType artistType(TagItemType::Artist);

// Gives only the first item of the type, so a cell with two artists reads as its first one. A file
// with no tag, or a tag with no such item, gives a null string instead of failing.
QString tagValue(const AudioFile *file, TagItemType type)
{
    const AudioTag *tag = file->tag(AudioTagType::All);
    const QList<TagItem *> items = tag ? tag->tagItems(type) : QList<TagItem *>();
    return items.isEmpty() ? QString() : items.first()->toString(QString());
}

// Creates the tag on demand, so a fixture that was loaded without one can still be filled. Several
// values of one type become several items, and that is what keeps a cell from being edited in
// place.
void setValues(AudioFile *file, TagItemType type, const QStringList &values)
{
    if (!file->tag(AudioTagType::All))
        file->setTag(new AudioTag, AudioTagType::All);
    QList<QVariant> variants;
    for (const QString &value : values)
        variants.append(value);
    file->tag(AudioTagType::All)->setTagValues(type, variants, false);
}

// The actions of the next popup menu (null for a separator), read and closed once it is shown.
QList<QAction *> *captureNextMenu(QList<QAction *> *actions)
{
    // The timer is armed before the menu exists and fires from the event loop that runs while the
    // menu is open. Callers therefore call this first and open the menu afterwards, and the list
    // must live until then. If no popup menu is active by that time, the list stays empty.
    QTimer::singleShot(0, [actions] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *action : menu->actions())
                actions->append(action->isSeparator() ? nullptr : action);
            // Closing the menu lets the call that opened it return. Without this the test would
            // hang in the menu.
            menu->close();
        }
    });
    return actions;
}

} // namespace

class TestAudioFileTableView : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;
    // The view is built on raw pointers to this chain's queue and proxy, so the chain has to
    // outlive the view. Declaring the view after it gives the right order on implicit destruction
    // too.
    std::unique_ptr<AudioFileModelChain> _chain;
    std::unique_ptr<AudioFileTableView> _view;
    QList<AudioFile *> _files;

    QAbstractItemModel *itemModel() const { return _view->model(); }
    // Looks the column up by data type in the proxy's current columns, so it stays right after
    // setColumns(). For a type that is not shown, indexOf() gives -1 and there is no such cell.
    QModelIndex cell(int row, const ModelDataType &type) const
    {
        return itemModel()->index(row, _chain->proxy->columns().indexOf(type));
    }
    // Any column would do here, since a row is one file. Column 0 is used because it exists
    // whatever columns are set.
    AudioFile *fileAt(int row) const { return _chain->proxy->audioFile(itemModel()->index(row, 0)); }
    // Makes exactly the given cells selected and the first of them current. The list must not be
    // empty, because first() is taken from it. Select adds to the selection, so separate cells
    // such as (0, 1) and (2, 1) stay selected together, and NoUpdate keeps the change of the
    // current cell from altering that selection.
    void selectOnly(const QList<QModelIndex> &cells)
    {
        _view->selectionModel()->clearSelection();
        for (const QModelIndex &index : cells)
            _view->selectionModel()->select(index, QItemSelectionModel::Select);
        _view->selectionModel()->setCurrentIndex(cells.first(), QItemSelectionModel::NoUpdate);
    }
    // Finds the editor through the current cell, so it works only while the edited cell is the
    // current one. Without an editor there, or with a widget of another class, the result is null.
    TagEditorWidget *openEditor() const
    {
        return qobject_cast<TagEditorWidget *>(_view->indexWidget(_view->currentIndex()));
    }

private slots:
    // Runs once, before any view is created. The fixed font gives the views and screenshots the
    // same text metrics from test to test.
    void initTestCase()
    {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
    }

    // Runs before each test function and again for each of its data rows, so every row starts with
    // a new folder, new files and an undo stack that holds only the insertion.
    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        _chain = std::make_unique<AudioFileModelChain>();
        _chain->proxy->setColumns({fileNameType, titleType, artistType});
        _view = std::make_unique<AudioFileTableView>(_chain->queue.get(), _chain->proxy.get());
        _view->resize(900, 300);
        _view->show();
        // The tests send keys, open menus and take screenshots, which need a window that is really
        // on screen.
        QVERIFY(QTest::qWaitForWindowExposed(_view.get()));
        // Three files, sorted by file name (mp3 fixtures are named so): the second has two artists.
        _files = _chain->load({QStringLiteral("mpeg/id3v24.mp3"), QStringLiteral("mpeg/id3v23.mp3"),
                               QStringLiteral("mpeg/id3v1.mp3")},
                              _dir->path(), [](AudioFile *file, int position) {
                                  // The position ends up in the title, which gives "Title 0" to
                                  // "Title 2". Sorting by title then makes the row number equal to
                                  // the position, whatever the file names are.
                                  setValues(file, TagItemType::Title, {QStringLiteral("Title %1").arg(position)});
                                  setValues(file, TagItemType::Artist,
                                            position == 1 ? QStringList{"First", "Second"} : QStringList{"Artist"});
                              });
        QVERIFY2(_files.size() == 3, qPrintable(_chain->lastError()));
        _view->sortByColumn(1, Qt::AscendingOrder); // by title: the rows are the positions
        // Checks the assumption the other tests rest on: row n holds "Title n", and so row 1 is
        // the file with two artists.
        QCOMPARE(tagValue(fileAt(1), TagItemType::Title), QStringLiteral("Title 1"));
    }

    void cleanup()
    {
        // The order matters: the view uses the chain's queue and proxy, and the chain works on
        // files inside the temporary folder. Each goes before the thing it depends on.
        _view.reset();
        _chain.reset();
        _dir.reset();
    }

    // The expected widths are counted in average characters of the view's font, not in pixels.
    // With an average of 7 pixels, a title column of 25 characters would be 175 pixels wide.
    void columnWidths_data()
    {
        QTest::addColumn<ModelDataType>("type");
        QTest::addColumn<int>("characters");
        QTest::newRow("title") << titleType << 25;
        QTest::newRow("artist") << artistType << 25;
        QTest::newRow("file name in the tag") << ModelDataType(TagItemType(42)) << 40;
        QTest::newRow("rating") << ModelDataType(TagItemType::Rating) << 10;
        QTest::newRow("album cover") << ModelDataType(TagItemType::Artwork) << 10;
        QTest::newRow("release date (date)") << ModelDataType(TagItemType::ReleaseDate) << 15;
        QTest::newRow("track number (integer)") << ModelDataType(TagItemType::TrackNumber) << 10;
        QTest::newRow("genre (string)") << ModelDataType(TagItemType::Genre) << 20;
        QTest::newRow("file path") << ModelDataType(FileAttributeType::FilePath) << 45;
        QTest::newRow("file name") << fileNameType << 40;
        QTest::newRow("file extension") << ModelDataType(FileAttributeType::FileSuffix) << 20;
        QTest::newRow("file size") << ModelDataType(FileAttributeType::FileSize) << 20;
        QTest::newRow("audio attribute") << ModelDataType(AudioAttributeType::AudioBitrate) << 20;
    }

    void columnWidths()
    {
        QFETCH(ModelDataType, type);
        QFETCH(int, characters);
        if (type == ModelDataType(TagItemType::Artwork)) {
            // A cover is a picture in the display role, which Qt's model tester takes for a fault;
            // the width does not depend on it (the files may pick up the fixture folder's cover).
            for (AudioFile *file : _chain->store->modelAudioFiles()) {
                // Files without a tag have no cover to remove and are passed over.
                if (AudioTag *tag = file->tag(AudioTagType::All))
                    tag->removeTagItems(TagItemType::Artwork);
            }
        }
        // The type under test becomes the only column, so its width is always read from column 0.
        _chain->proxy->setColumns({type});
        QCOMPARE(_view->columnWidth(0), characters * _view->fontMetrics().averageCharWidth());
    }

    void resizedWidthSurvivesColumnChanges()
    {
        // Column 2 is the artist. The width is set through the view as a user's resize would leave
        // it, and 333 is chosen to differ from the default.
        _view->setColumnWidth(2, 333);
        _chain->proxy->setColumns({titleType});
        // Column 0 held the file name, with a default of 40 characters, before this change. The 25
        // shows that a width belongs to the data type and not to the position.
        QCOMPARE(_view->columnWidth(0), 25 * _view->fontMetrics().averageCharWidth());
        // The artist comes back at another position with the width the user gave it.
        _chain->proxy->setColumns({artistType, titleType});
        QCOMPARE(_view->columnWidth(0), 333);
        QCOMPARE(_view->columnWidth(1), 25 * _view->fontMetrics().averageCharWidth());
    }

    // Each row has one of three outcomes: an editor in the cell, a dialog, or nothing at all.
    // "edits" and "dialog" are never both set, and a row with neither expects edit() to return
    // false.
    void editDispatch_data()
    {
        QTest::addColumn<QList<QPoint>>("selected"); // (row, column) cells
        QTest::addColumn<QPoint>("target");
        QTest::addColumn<int>("trigger");
        QTest::addColumn<bool>("edits");      // in place
        QTest::addColumn<QString>("dialog");  // the dialog opened instead; empty for none
        const int doubleClick = QAbstractItemView::DoubleClicked;
        const int key = QAbstractItemView::EditKeyPressed;
        const int typed = QAbstractItemView::AnyKeyPressed;
        const QString single = QStringLiteral("SingleTagEditorDialog");
        const QString multi = QStringLiteral("MultiTagEditorDialog");
        QTest::newRow("one title cell, double-click")
            << QList<QPoint>{{0, 1}} << QPoint(0, 1) << doubleClick << true << QString();
        // The target cell is not part of the selection, so a double-click on it must not start an
        // edit, although the same trigger on the selected cell does.
        QTest::newRow("double-click outside the selection")
            << QList<QPoint>{{0, 1}} << QPoint(2, 1) << doubleClick << false << QString();
        // Two cells of one type cannot share an editor in the table, so the dialog for a single
        // type takes over.
        QTest::newRow("Return on the first of two titles")
            << QList<QPoint>{{0, 1}, {2, 1}} << QPoint(0, 1) << key << false << single;
        QTest::newRow("typing over two titles") << QList<QPoint>{{0, 1}, {2, 1}} << QPoint(0, 1) << typed << false
                                                << single;
        // This row and the next differ only in the trigger. Over a title and an artist a stray key
        // press must do nothing, while Return asks for an edit and opens the dialog for several
        // types.
        QTest::newRow("typing over two data types")
            << QList<QPoint>{{0, 1}, {0, 2}} << QPoint(0, 1) << typed << false << QString();
        QTest::newRow("Return over two data types")
            << QList<QPoint>{{0, 1}, {0, 2}} << QPoint(0, 1) << key << false << multi;
        // One cell is enough to need the dialog when it holds two items, because the line in the
        // cell can take only one.
        QTest::newRow("a cell with two artists") << QList<QPoint>{{1, 2}} << QPoint(1, 2) << key << false << single;
        QTest::newRow("a file attribute") << QList<QPoint>{{0, 0}} << QPoint(0, 0) << key << false << multi;
        QTest::newRow("typing over a file attribute")
            << QList<QPoint>{{0, 0}} << QPoint(0, 0) << typed << false << QString();
        QTest::newRow("a trigger the view does not take")
            << QList<QPoint>{{0, 1}} << QPoint(0, 1) << int(QAbstractItemView::SelectedClicked) << false << QString();
        // AllEditTriggers contains the other trigger bits, and with one plain title cell the edit
        // opens in place.
        QTest::newRow("forced") << QList<QPoint>{{0, 1}} << QPoint(0, 1) << int(QAbstractItemView::AllEditTriggers)
                                << true << QString();
    }

    void editDispatch()
    {
        QFETCH(QList<QPoint>, selected);
        QFETCH(QPoint, target);
        QFETCH(int, trigger);
        QFETCH(bool, edits);
        QFETCH(QString, dialog);
        QList<QModelIndex> cells;
        for (const QPoint &point : selected)
            cells.append(itemModel()->index(point.x(), point.y()));
        // The first selected cell becomes current, not the target. In the row that clicks outside
        // the selection the two differ: (0, 1) is current and (2, 1) is the target.
        selectOnly(cells);
        const QModelIndex index = itemModel()->index(target.x(), target.y());
        TestSupport::ModalAnswerer answerer;
        // The answer has to be armed before edit(), because the dialog blocks inside that call.
        // Rejecting it closes it without storing a value. A row without a dialog arms nothing, so
        // an unexpected dialog gets no answer here.
        if (!dialog.isEmpty())
            answerer.answerExec(qPrintable(dialog),
                                dialog == QLatin1String("SingleTagEditorDialog") ? 0x0f0ac303_msg : 0xc2fb79f6_msg,
                                QDialog::Rejected);
        // edit() reports true for a dialog as well as for an editor in the cell, even though the
        // dialog was rejected.
        QCOMPARE(_view->edit(index, QAbstractItemView::EditTrigger(trigger), nullptr), edits || !dialog.isEmpty());
        QVERIFY(answerer.isDone());
        QCOMPARE(_view->isEditing(), edits);
        // The state the view reports and the editor widget actually present in the cell must
        // agree.
        QCOMPARE(openEditor() != nullptr, edits);
    }

    // The single tag editor dialog takes all items of a type a file may hold several of.
    void singleDialogEditorType()
    {
        selectOnly({cell(1, artistType), cell(2, artistType)});
        TestSupport::ModalAnswerer answerer;
        int lines = 0;
        // The lambda runs while edit() below is still blocked in the dialog, so capturing the
        // local by reference works. The cast relies on the class name given as the first argument.
        answerer.answerExec("SingleTagEditorDialog", 0x0f0ac303_msg, [&lines](QDialog *dialog) {
            TagEditorWidget *editor = static_cast<SingleTagEditorDialog *>(dialog)->tagEditorWidget();
            // A dialog without an editor, or with an editor of another type, gives -1, which can
            // never equal the expected count.
            lines = editor && editor->editorType() == TagEditorType::AllItems ? editor->tagItemCount() : -1;
            return int(QDialog::Rejected);
        });
        QVERIFY(_view->edit(cell(1, artistType), QAbstractItemView::EditKeyPressed, nullptr));
        QVERIFY(answerer.isDone());
        // Two is the number of artist items in the edited cell of row 1, "First" and "Second".
        QCOMPARE(lines, 2);
    }

    // The key that starts the edit must also arrive in the editor. If it were swallowed on the
    // way, the line edit would show the old title or nothing instead of "x".
    void typingStartsAnEdit()
    {
        selectOnly({cell(0, titleType)});
        _view->setFocus();
        QTest::keyClick(_view.get(), Qt::Key_X);
        QVERIFY(_view->isEditing());
        TagEditorWidget *editor = openEditor();
        QVERIFY(editor);
        auto *lineEdit = editor->findChild<QLineEdit *>();
        QVERIFY(lineEdit);
        QCOMPARE(lineEdit->text(), QStringLiteral("x"));
        TestSupport::saveScreenshot(_view.get(), QStringLiteral("audiofiletableview-typing"));
        // Over two data types typing does nothing.
        _view->commitOpenEditor();
        // The open editor was committed just before, so the next key goes to the table and not
        // into that editor, and isEditing() below tells about this key alone.
        selectOnly({cell(0, titleType), cell(0, artistType)});
        QTest::keyClick(_view.get(), Qt::Key_Y);
        QVERIFY(!_view->isEditing());
    }

    void finishedEdits_data()
    {
        QTest::addColumn<QString>("typed"); // null: nothing typed
        QTest::addColumn<bool>("canceled");
        QTest::addColumn<int>("operations");
        QTest::newRow("changed and finished") << QStringLiteral("New title") << false << 1;
        QTest::newRow("finished unchanged") << QString() << false << 0;
        QTest::newRow("changed and canceled") << QStringLiteral("New title") << true << 0;
    }

    void finishedEdits()
    {
        QFETCH(QString, typed);
        QFETCH(bool, canceled);
        QFETCH(int, operations);
        // The stack is not empty at this point, since loading the files left an operation on it.
        // Only the difference counts.
        const int before = _chain->queue->undoStack().size();
        // The file is remembered before the edit, because a changed title can move it to another
        // row of the sorted table.
        AudioFile *file = fileAt(0);
        selectOnly({cell(0, titleType)});
        QVERIFY(_view->edit(cell(0, titleType), QAbstractItemView::EditKeyPressed, nullptr));
        TagEditorWidget *editor = openEditor();
        QVERIFY(editor);
        // Null and empty differ here: a null string leaves the title untouched, while an empty one
        // would clear it and count as a change.
        if (!typed.isNull())
            editor->findChild<QLineEdit *>()->setText(typed);
        // The spy has to exist before the signals below, as the editor is deleted in response to
        // them. Its count stays readable after the editor is gone, but the editor pointer must not
        // be used any more.
        QSignalSpy destroyed(editor, &QObject::destroyed);
        // The editor's signals are emitted directly, so the test covers what the delegate does
        // with them and not which key or focus change leads to them.
        if (canceled)
            emit editor->editingCanceled(editor);
        else
            emit editor->editingFinished(editor);
        // The delegate commits and closes from the event loop.
        QTRY_COMPARE(destroyed.count(), 1);
        QCOMPARE(_chain->queue->undoStack().size(), before + operations);
        // Without an operation the file must still hold the title from init(), also when text was
        // typed and then canceled.
        QCOMPARE(tagValue(file, TagItemType::Title), operations ? typed : QStringLiteral("Title 0"));
        if (operations) {
            // The single operation must carry the old value, so that one undo brings back the
            // title completely.
            _chain->queue->undo();
            QCOMPARE(tagValue(file, TagItemType::Title), QStringLiteral("Title 0"));
        }
    }

    void openEditorIsCommitted()
    {
        // What a command that saves or closes the window does first.
        selectOnly({cell(2, titleType)});
        QVERIFY(_view->edit(cell(2, titleType), QAbstractItemView::EditKeyPressed, nullptr));
        openEditor()->findChild<QLineEdit *>()->setText(QStringLiteral("Typed, not finished"));
        // Unlike the finishing signals, this call commits and closes at once. The checks below
        // follow without waiting, as a command that goes on to save needs.
        _view->commitOpenEditor();
        QVERIFY(!_view->isEditing());
        // Row 2 is still the same file, even if the table sorts again: "Typed" comes after "Title
        // 1", so the new title remains last.
        QCOMPARE(tagValue(fileAt(2), TagItemType::Title), QStringLiteral("Typed, not finished"));
        QCOMPARE(_chain->queue->undoStack().size(), 2); // the insertion and this edit
    }

    // Of the nine cells, three are file names and one holds two artists, which leaves five stops.
    // Each walk has five steps and so ends where it began, which also covers the wrap at the last
    // and the first cell.
    void tabWalksEditableCells_data()
    {
        QTest::addColumn<int>("hint");
        QTest::addColumn<QList<QPoint>>("walk"); // (row, column) after each step, from (0, title)
        const QPoint title0(0, 1), artist0(0, 2), title1(1, 1), title2(2, 1), artist2(2, 2);
        // The artists of row 1 cannot be edited in place (two items); file names never.
        QTest::newRow("Tab") << int(QAbstractItemDelegate::EditNextItem)
                             << QList<QPoint>{artist0, title1, title2, artist2, title0};
        QTest::newRow("Backtab") << int(QAbstractItemDelegate::EditPreviousItem)
                                 << QList<QPoint>{artist2, title2, title1, artist0, title0};
    }

    void tabWalksEditableCells()
    {
        QFETCH(int, hint);
        QFETCH(QList<QPoint>, walk);
        selectOnly({cell(0, titleType)});
        QVERIFY(_view->edit(cell(0, titleType), QAbstractItemView::EditKeyPressed, nullptr));
        for (const QPoint &expected : walk) {
            // The editor is fetched again in every step, because closing one editor opens another
            // in the next cell.
            QWidget *editor = _view->indexWidget(_view->currentIndex());
            QVERIFY(editor);
            // closeEditor() is a protected slot of the item view, so it is called by name. In the
            // same thread the call is direct, and the new current cell can be checked right after
            // it. The argument types must be spelled as in the slot, or invokeMethod() returns
            // false.
            QVERIFY(QMetaObject::invokeMethod(_view.get(), "closeEditor", Q_ARG(QWidget *, editor),
                                              Q_ARG(QAbstractItemDelegate::EndEditHint,
                                                    QAbstractItemDelegate::EndEditHint(hint))));
            QCOMPARE(QPoint(_view->currentIndex().row(), _view->currentIndex().column()), expected);
            QVERIFY(_view->isEditing());
        }
    }

    void modelSelectionIsNotAnnounced()
    {
        // qOverload<>() picks the view's signal without arguments. The name alone would be
        // ambiguous, because item views also have a selectionChanged() slot that takes two
        // selections.
        QSignalSpy announced(_view.get(), qOverload<>(&AudioFileTableView::selectionChanged));
        // The two corners span a block of rows 1 to 2 and columns 1 to 2. That is four cells but
        // one range, hence the size of 1 below.
        const QItemSelection pushed(cell(1, titleType), cell(2, artistType));
        emit _chain->proxy->selectionChanged(pushed);
        QCOMPARE(announced.count(), 0);
        QCOMPARE(_view->itemSelection().size(), 1);
        QCOMPARE(_view->itemSelection().first().topLeft(), cell(1, titleType));
        QCOMPARE(_view->itemSelection().first().bottomRight(), cell(2, artistType));
        QVERIFY(_view->isVisible());
        // A user's change is announced.
        _view->selectionModel()->select(cell(0, titleType), QItemSelectionModel::ClearAndSelect);
        QCOMPARE(announced.count(), 1);
    }

    void contextMenus()
    {
        QList<QAction *> cellMenu;
        // Must come before the event is sent. sendEvent() returns only after the menu was read and
        // closed, so the list is complete in the next check.
        captureNextMenu(&cellMenu);
        const QPoint pos = _view->visualRect(cell(0, titleType)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, _view->viewport()->mapToGlobal(pos));
        QCoreApplication::sendEvent(_view->viewport(), &event);
        // The whole menu is compared by pointer and in order, with null for each separator.
        // Adding, moving or removing an entry has to be repeated here.
        QCOMPARE(cellMenu, (QList<QAction *>{FileActions::autoTaggerAction(), FileActions::moveToLibraryAction(),
                                             FileActions::copyToLibraryAction(), nullptr, EditActions::cutAction(),
                                             EditActions::copyAction(), EditActions::pasteAction(), nullptr,
                                             EditActions::editAction(), EditActions::swapAction(),
                                             EditActions::revertAction(), EditActions::deleteAction(), nullptr,
                                             FileActions::showPropertiesAction()}));

        QList<QAction *> headerMenu;
        captureNextMenu(&headerMenu);
        QHeaderView *header = _view->horizontalHeader();
        // The signal stands in for a right click on the header. The point lies 5 pixels inside
        // section 1, so the menu is asked for on the title column.
        emit header->customContextMenuRequested(QPoint(header->sectionViewportPosition(1) + 5, 5));
        QCOMPARE(headerMenu.size(), 5);
        QVERIFY(headerMenu.at(0)->isEnabled()); // select this column
        QCOMPARE(headerMenu.at(3), nullptr);
        QCOMPARE(headerMenu.at(4), ViewActions::changeColumnsAction());
    }

    void drops_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QStringList>("paths"); // empty: nothing emitted
        // The web address is left out and the order of the local paths is kept. The folder is
        // passed on like a file.
        QTest::newRow("two files and a web address")
            << QList<QUrl>{QUrl::fromLocalFile("/music/a.mp3"), QUrl("https://example.invalid/b.mp3"),
                           QUrl::fromLocalFile("/music/folder")}
            << QStringList{"/music/a.mp3", "/music/folder"};
        QTest::newRow("only a web address") << QList<QUrl>{QUrl("https://example.invalid/b.mp3")} << QStringList();
    }

    void drops()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QStringList, paths);
        QSignalSpy dropped(_view.get(), &AudioFileTableView::dragAndDrop);
        // The events carry only a pointer to this object, so it has to live until both have been
        // delivered.
        QMimeData data;
        data.setUrls(urls);
        const QPoint pos = _view->viewport()->rect().center();
        // Both actions are offered, and the view has to settle on copying. With a move, the source
        // of the drag could remove its files after the drop.
        QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(_view->viewport(), &enter);
        // The drag is accepted in both rows, also when it holds only a web address. The filtering
        // shows later, in the paths that are emitted or not.
        QVERIFY(enter.isAccepted());
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        QDropEvent drop(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(_view->viewport(), &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(dropped.count(), 0); // after the drop has returned
        // That nothing is emitted can only be shown by waiting. A check without the wait would
        // pass even if an emission were still queued.
        if (paths.isEmpty()) {
            QTest::qWait(20);
            QCOMPARE(dropped.count(), 0);
            return;
        }
        QTRY_COMPARE(dropped.count(), 1);
        QCOMPARE(dropped.first().first().toStringList(), paths);
        // The second wait catches a repeated emission, which QTRY_COMPARE would not see because it
        // stops at the first match.
        QTest::qWait(20);
        QCOMPARE(dropped.count(), 1);
    }
};

} // namespace AudioFileTableViewTests

// The test class is declared in this source file, so the moc output for its Q_OBJECT has to be
// included here, after the class.
QUAVERO_TEST_MAIN(AudioFileTableViewTests::TestAudioFileTableView)
#include "tst_audiofiletableview.moc"
