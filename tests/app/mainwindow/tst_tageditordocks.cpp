// The tag editor dock inside the real main window, driven by clicks and keys: every finished edit
// is one undo step on the window's queue (none for a field left unchanged), undo restores every
// selected file, removing the last of several artists with Return, a rating given in the dock and
// saved as mutagen reads it, and the view menu following the dock's close button.
#include "support/MainWindowTest.h"
#include "support/Oracle.h"
#include "support/Screenshot.h"
#include "support/TestCatalogue.h"
#include "support/TestMain.h"

#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/MultiTagEditorDockWidget.h"
#include "app/mainwindow/TagEditorDockWidget.h"
#include "app/mainwindow/ViewActions.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/ModelRemoveOperation.h"
#include "app/model/Operation.h"
#include "app/model/OperationQueue.h"
#include "app/widgets/AudioFileTableView.h"
#include "app/widgets/LineTagEditorWidget.h"
#include "app/widgets/MultiTagEditorWidget.h"
#include "app/widgets/RatingWidget.h"
#include "app/widgets/TagEditorWidget.h"
#include "app/widgets/TagEditorWidgetEventFilter.h"
#include "coreutil/FileStream.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/UiString.h"
#include "coreutil/Settings.h"
#include "guiutil/IconProvider.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemCategory.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QDockWidget>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace TagEditorDocksTests {

using TestSupport::Oracle;

// Drives one shared main window through Qt Test. A typical test inserts fixture copies with
// load(), hands them to the dock with select(), finds the field through editor() or lineEdit(),
// sends it real mouse and key events, and ends the edit with leaveDock(). It then compares the
// size of the queue's undo stack and the tag values of the files. The window lives across the
// tests, so cleanup() empties the model and the queue after each one. Event processing matters
// throughout, because the dock takes over a new selection only when the event loop runs.
class TestTagEditorDocks : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;
    QTemporaryDir _files;
    // Set once in initTestCase() from the application's single instance and not deleted here. The
    // helpers below dereference it unchecked, so none of them may run before that.
    AppMainWindow *_window = nullptr;
    // Passed to each insertFixtureCopies() call together with the directory all tests share.
    // cleanup() does not reset it, although it removes the files from the model.
    int _loaded = 0;

    IAudioFileModel *model() const { return _window->audioFileModel(); }
    MultiTagEditorDockWidget *dock() const { return _window->multiTagEditorDockWidget(); }
    OperationQueue *queue() const { return _window->operationQueue(); }

    // Copies of the fixture read with their tags and inserted through the window's queue, each
    // given the values of the function.
    QList<AudioFile *> load(int count, const std::function<void(AudioTag *, int)> &fill)
    {
        // The same fixture is repeated count times, so the files start with equal tags, and any
        // difference between them comes from the fill function.
        QStringList fixtures;
        for (int i = 0; i < count; ++i)
            fixtures.append(QStringLiteral("mpeg/id3v24.mp3"));
        // The fill function is captured by reference, which holds only as long as the callback
        // runs before load() returns.
        return TestSupport::insertFixtureCopies(_window, _files.path(), _loaded, fixtures, [&fill](AudioFile *file, int i) {
            // The options are changed in a local copy, so the flag takes effect only once they are
            // set back on the file. This happens before the values are filled in.
            AudioTaggingOptions options = file->taggingOptions();
            options.updateTaggingDate = false;
            file->setTaggingOptions(options);
            // The values go straight into the tag and not through an operation, so they add no
            // undo step of their own. Undoing a later edit therefore comes back to these values.
            fill(file->tag(AudioTagType::All), i);
        });
    }

    // Selects the title cells of the files in the table; the window hands them to the dock.
    void select(const QList<AudioFile *> &files)
    {
        QItemSelectionModel *selection = _window->tableView()->selectionModel();
        // Cells are added one at a time below, so the old selection has to go first or files of an
        // earlier call would stay selected.
        selection->clearSelection();
        QAbstractItemModel *items = model()->itemModel();
        const int column = model()->columns().indexOf(ModelDataType(TagItemType::Title));
        QModelIndex first;
        for (const AudioFile *file : files) {
            // Rows are found by pointer in the model's current order, so the files may be given in
            // any order. The const_cast only serves the lookup in a list of non-const pointers.
            const QModelIndex index = items->index(model()->rows().indexOf(const_cast<AudioFile *>(file)), column);
            selection->select(index, QItemSelectionModel::Select);
            if (!first.isValid())
                first = index;
        }
        // NoUpdate moves the current cell to the first file without touching the selection just
        // built; a selecting flag here could reduce several files to one.
        selection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        // The dock gets the selection from the event loop, not inside the select() calls. Without
        // this the editors would still show the previous files when the caller reads them.
        QCoreApplication::processEvents();
    }

    // Searches the editors of all groups for the first one of the type. Returns null if the dock
    // has none, and most callers use the result unchecked.
    TagEditorWidget *editor(TagItemType type) const
    {
        const auto &editors = dock()->multiTagEditorWidget()->tagEditorWidgets();
        for (auto it = editors.cbegin(); it != editors.cend(); ++it) {
            for (TagEditorWidget *editor : it.value()) {
                if (editor->tagItemType() == type)
                    return editor;
            }
        }
        return nullptr;
    }

    QLineEdit *lineEdit(TagItemType type, int line = 0) const
    {
        auto *lines = qobject_cast<LineTagEditorWidget *>(editor(type));
        return lines && line < lines->editorLines().size()
                   ? qobject_cast<QLineEdit *>(lines->editorLines().at(line).editorWidget)
                   : nullptr;
    }

    // Clicks into the field and types the text in place of what it holds.
    static void typeInto(QLineEdit *field, const QString &text)
    {
        // The click comes first because it gives the field the focus and would drop a selection
        // made earlier. Delete then empties the field by itself, so an empty text leaves it empty.
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }

    // Moves the keyboard focus out of the dock into the table (the selection stays), which ends
    // the edit.
    void leaveDock()
    {
        // Losing the focus is what commits the edit. The second pass over the event loop picks up
        // what the first one left queued, so callers can compare the undo stack right away.
        _window->tableView()->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // A file without a tag gives an empty list, so a comparison fails with a readable message
    // instead of crashing.
    static QStringList values(const AudioFile *file, TagItemType type)
    {
        const AudioTag *tag = file->tag(AudioTagType::All);
        return tag ? tag->tagStrings(type) : QStringList();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_home.isValid() && _files.isValid());
        // Has to come before instance(), which creates the window, so that the window starts in
        // the prepared environment under the temporary home.
        TestSupport::prepareMainWindowEnvironment(_home.path());
        _window = AppMainWindow::instance();
        _window->resize(1400, 1000);
        _window->show();
        _window->activateWindow();
        // Qt delivers focus changes only within the active window. The edits here begin and end
        // with the focus, so nothing below would work in an inactive one.
        QVERIFY(QTest::qWaitForWindowActive(_window));
    }

    // Qt Test runs this after each test function, also after a failed one, so it must cope with an
    // edit left open, files still loaded or a hidden dock.
    void cleanup()
    {
        // An open edit is ended while its files are still in the model, before they are removed
        // below.
        TagEditorWidgetEventFilter::instance()->finishEditing();
        const QList<AudioFile *> files = model()->dataSource()->modelAudioFiles().values();
        if (!files.isEmpty()) {
            auto *operation = new ModelRemoveOperation(AudioFileSelection(model()));
            operation->setAudioFiles(files);
            queue()->apply(operation);
        }
        // Comes after the removal, which is itself applied through the queue. The next test thus
        // starts with an empty undo stack, and its first load() makes the first step.
        queue()->clear();
        if (!dock()->isVisible())
            dock()->show();
    }

    // Runs first, since Qt Test keeps the order of declaration, and loads no files. The checks for
    // disabled editors depend on that.
    void built()
    {
        QVERIFY(dock());
        // QMainWindow identifies docks by object name when it saves and restores its layout, so a
        // changed name would lose the saved position.
        QCOMPARE(dock()->objectName(), QStringLiteral("MultiTagEditorDockWidget"));
        QCOMPARE(dock()->windowTitle(), QStringLiteral("Tag editor"));
        QCOMPARE(dock()->features(), QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
        QCOMPARE(_window->dockWidgetArea(dock()), Qt::LeftDockWidgetArea);
        QTabWidget *tabs = dock()->multiTagEditorWidget()->tabWidget();
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Basic tags"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Supplementary tags"));
        // The left area owns the bottom left corner and the right area the top right one, so docks
        // at the top or bottom do not cut into them there.
        QCOMPARE(_window->corner(Qt::BottomLeftCorner), Qt::LeftDockWidgetArea);
        QCOMPARE(_window->corner(Qt::TopRightCorner), Qt::RightDockWidgetArea);
        // Nothing selected: the editors are disabled.
        QVERIFY(!editor(TagItemType::Title)->isEnabled());
        // The album cover dock holds the album cover editor in its dock panel form.
        TagEditorDockWidget *artwork = _window->findChild<TagEditorDockWidget *>();
        QVERIFY(artwork);
        QCOMPARE(artwork->windowTitle(), QStringLiteral("Album cover"));
        QCOMPARE(artwork->tagEditorWidget()->editorType(), TagEditorType::DockPanel);
        QVERIFY(!artwork->tagEditorWidget()->isEnabled());
    }

    void editsAreUndoSteps()
    {
        const QList<AudioFile *> files = load(2, [](AudioTag *tag, int i) {
            tag->setTagValue(TagItemType::Title, QStringLiteral("Title %1").arg(i), 0);
        });
        QCOMPARE(files.size(), 2);
        select(files);
        QVERIFY(editor(TagItemType::Title)->isEnabled());
        QCOMPARE(lineEdit(TagItemType::Album)->text(), QStringLiteral("Fixture Album"));
        TestSupport::saveScreenshot(_window, QStringLiteral("tageditordock-basictags"));
        // Counted after load(), because the insertion is a step on the same queue. The checks
        // below look only at what the edits add.
        const int steps = queue()->undoStack().size();

        // Into a field and out again: nothing.
        QTest::mouseClick(lineEdit(TagItemType::Album), Qt::LeftButton);
        leaveDock();
        QCOMPARE(queue()->undoStack().size(), steps);

        // The differing titles overwritten through the edit button: one step.
        auto *title = qobject_cast<LineTagEditorWidget *>(editor(TagItemType::Title));
        QCOMPARE(title->selection().audioFiles().size(), 2);
        QVERIFY(title->editorLines().first().editButton->isVisible());
        // The two titles differ, so the field has to be opened with its button before it accepts
        // text. The album is equal in both files and can be typed into directly.
        QTest::mouseClick(title->editorLines().first().editButton, Qt::LeftButton);
        typeInto(lineEdit(TagItemType::Title), QStringLiteral("One Title"));
        leaveDock();
        QCOMPARE(queue()->undoStack().size(), steps + 1);
        for (const AudioFile *file : files)
            QCOMPARE(values(file, TagItemType::Title), QStringList{"One Title"});

        // A second field: a second step.
        select(files);
        typeInto(lineEdit(TagItemType::Album), QStringLiteral("Other Album"));
        leaveDock();
        QCOMPARE(queue()->undoStack().size(), steps + 2);
        for (const AudioFile *file : files)
            QCOMPARE(values(file, TagItemType::Album), QStringList{"Other Album"});

        // Undo restores each file's own value, step by step.
        queue()->undo();
        for (const AudioFile *file : files)
            QCOMPARE(values(file, TagItemType::Album), QStringList{"Fixture Album"});
        // The album edit came last and was undone first, so this call reaches the title step.
        // Getting back "Title 0" and "Title 1" shows that the old value is kept for each file and
        // not once for the whole step.
        queue()->undo();
        QCOMPARE(values(files.at(0), TagItemType::Title), QStringList{"Title 0"});
        QCOMPARE(values(files.at(1), TagItemType::Title), QStringList{"Title 1"});
    }

    // A large insertion selects every new file: the docks load that selection once, when the event
    // loop comes back, and show the files' values; an edit of them all shows the new value.
    void largeInsertionLoadedOnce()
    {
        const QList<AudioFile *> files = load(1000, [](AudioTag *tag, int i) {
            tag->setTagValue(TagItemType::Title, QStringLiteral("Title %1").arg(i), 0);
        });
        QCOMPARE(files.size(), 1000);
        TagEditorWidget *album = editor(TagItemType::Album);
        TagEditorWidget *cover = _window->findChild<TagEditorDockWidget *>()->tagEditorWidget();
        QCOMPARE(_window->selection().audioFiles().size(), 1000);
        // No event has been processed since the insertion, so the window already has 1000 files
        // while the editor still has 0. Any event processing before this line would break the
        // check; the QTRY_COMPARE below then lets the loop run.
        QCOMPARE(album->selection().audioFiles().size(), 0);
        QTRY_COMPARE(album->selection().audioFiles().size(), 1000);
        QCOMPARE(cover->selection().audioFiles().size(), 1000);
        QCOMPARE(lineEdit(TagItemType::Album)->text(), QStringLiteral("Fixture Album"));
        QVERIFY(qobject_cast<LineTagEditorWidget *>(editor(TagItemType::Title))->editorLines().first().editButton->isVisible());

        const int steps = queue()->undoStack().size();
        typeInto(lineEdit(TagItemType::Album), QStringLiteral("One Album"));
        leaveDock();
        QCOMPARE(queue()->undoStack().size(), steps + 1);
        // The field may be reloaded only after the edit has been applied, hence the wait.
        QTRY_COMPARE(lineEdit(TagItemType::Album)->text(), QStringLiteral("One Album"));
        QCOMPARE(values(files.first(), TagItemType::Album), QStringList{"One Album"});
        QCOMPARE(values(files.last(), TagItemType::Album), QStringList{"One Album"});
        QCOMPARE(album->selection().audioFiles().size(), 1000);
    }

    void differingValuesReloaded()
    {
        const QList<AudioFile *> files = load(2, [](AudioTag *tag, int i) {
            tag->setTagValue(TagItemType::Album, QStringLiteral("Album %1").arg(i), 0);
        });
        // Overwriting differing values offers them for completion; each reload replaces the
        // completer, which goes with it.
        for (int round = 0; round < 3; ++round) {
            // Clearing and selecting again makes the dock reload, although the files are the same
            // in each round.
            select(files);
            auto *album = qobject_cast<LineTagEditorWidget *>(editor(TagItemType::Album));
            QTest::mouseClick(album->editorLines().first().editButton, Qt::LeftButton);
            QCompleter *completer = lineEdit(TagItemType::Album)->completer();
            QVERIFY(completer);
            // One row for each differing value, "Album 0" and "Album 1". A count still at 2 in the
            // third round shows that the values do not pile up over the reloads.
            QCOMPARE(completer->model()->rowCount(), 2);
        }
    }

    void lastArtistRemovedWithReturn()
    {
        const QList<AudioFile *> files = load(1, [](AudioTag *tag, int) {
            tag->setTagValues(TagItemType::Artist, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, false);
        });
        select(files);
        auto *artists = qobject_cast<LineTagEditorWidget *>(editor(TagItemType::Artist));
        QCOMPARE(artists->editorLines().size(), 3);
        QLineEdit *third = lineEdit(TagItemType::Artist, 2);
        QTest::mouseClick(third, Qt::LeftButton);
        third->selectAll();
        QTest::keyClick(third, Qt::Key_Delete);
        QTest::keyClick(third, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(values(files.first(), TagItemType::Artist), (QStringList{"A", "B"}));
        // One step for the insertion in load() and one for the removed artist.
        QCOMPARE(queue()->undoStack().size(), 2);
        // The window reloaded the dock inside the edit; it goes on working.
        QTRY_COMPARE(artists->editorLines().size(), 2);
        typeInto(lineEdit(TagItemType::Artist, 1), QStringLiteral("D"));
        QTest::keyClick(lineEdit(TagItemType::Artist, 1), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(values(files.first(), TagItemType::Artist), (QStringList{"A", "D"}));
    }

    void ratingSaved()
    {
        const QList<AudioFile *> files = load(2, [](AudioTag *tag, int i) {
            tag->setTagValue(TagItemType::Rating, i == 0 ? 0.25 : 0.5, 0);
        });
        select(files);
        auto *rating = qobject_cast<LineTagEditorWidget *>(editor(TagItemType::Rating));
        const EditorLine &line = rating->editorLines().first();
        // The ratings 0.25 and 0.5 differ, so the stars stay disabled until the edit button is
        // clicked.
        QVERIFY(!line.editorWidget->isEnabled());
        QTest::mouseClick(line.editButton, Qt::LeftButton);
        // The last star stands for the full rating, 1.0 in the tag, whatever the number of stars.
        QTest::mouseClick(static_cast<RatingWidget *>(line.editorWidget)->starLabels().last(), Qt::LeftButton);
        leaveDock();
        for (AudioFile *file : files) {
            QCOMPARE(file->tag(AudioTagType::All)->tagItems(TagItemType::Rating).first()->value().toDouble(), 1.0);
            file->saveTag_E(AudioTagType::All);
            const QJsonObject seen = Oracle::mutagen(file->stream()->name());
            QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
            const QJsonObject frames = seen.value("id3").toObject().value("frames").toObject();
            QString popm;
            for (auto it = frames.begin(); it != frames.end(); ++it) {
                // mutagen adds the frame's email field to the key, so only the beginning can be
                // compared.
                if (it.key().startsWith(QLatin1String("POPM")))
                    popm = it.value().toString();
            }
            // The full rating of 1.0 has to arrive as 255, the highest value of the POPM rating
            // byte. The album checked next shows that saving kept the other frames.
            QVERIFY2(popm.contains(QLatin1String("rating=255")), qPrintable(popm));
            QCOMPARE(frames.value("TALB").toArray(), QJsonArray{QStringLiteral("Fixture Album")});
        }
    }

    void enterCommits_data()
    {
        // The item type travels as a plain int and is cast back in enterCommits().
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected"); // the value both files hold afterwards
        QTest::newRow("genre") << int(TagItemType::Genre) << "Krautrock" << "Krautrock";
        QTest::newRow("track number") << int(TagItemType::TrackNumber) << "7" << "7";
        // Typed without separators, the date is still read as year, month and day: 20080501
        // becomes 2008-05-01.
        QTest::newRow("release date") << int(TagItemType::ReleaseDate) << "20080501" << "2008-05-01";
    }

    void enterCommits()
    {
        // Enter ends the edit of every kind of field of the dock at once, as in a text field; Tab
        // afterwards only moves on.
        QFETCH(int, type);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        const auto itemType = TagItemType(type);
        const QList<AudioFile *> files = load(2, [itemType](AudioTag *tag, int i) {
            // The fixture's own values go first. Each file then gets a different one, such as
            // track numbers 1 and 2 or the years 2000 and 2001, so that the field starts out
            // locked behind its edit button.
            tag->removeTagItems(itemType);
            if (itemType == TagItemType::Genre)
                tag->setTagValue(itemType, QStringLiteral("Genre %1").arg(i), 0);
            else if (itemType == TagItemType::TrackNumber)
                tag->setTagValue(itemType, i + 1, 0);
            else {
                PartialDateTime date;
                date.initialize(2000 + i, -1, -1, -1, -1, -1, -1);
                tag->setTagValue(itemType, QVariant::fromValue(date), 0);
            }
        });
        select(files);
        auto *lines = qobject_cast<LineTagEditorWidget *>(editor(itemType));
        QVERIFY(lines);
        const int steps = queue()->undoStack().size();
        QTest::mouseClick(lines->editorLines().first().editButton, Qt::LeftButton);
        QWidget *control = lines->editorLines().first().editorWidget;
        QVERIFY(control->isEnabled());
        control->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // The old content is selected so that the typed text replaces it. Spin boxes can do this
        // themselves, a combo box only through its line edit.
        if (auto *spinBox = qobject_cast<QAbstractSpinBox *>(control))
            spinBox->selectAll();
        else if (auto *comboBox = qobject_cast<QComboBox *>(control))
            comboBox->lineEdit()->selectAll();
        QTest::keyClicks(control, typed);
        QTest::keyClick(control, Qt::Key_Enter);
        QCOMPARE(queue()->undoStack().size(), steps + 1);
        // Sent to whatever holds the focus now, since the commit may have moved it or reloaded the
        // field. The stack must not grow again when the focus leaves.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(queue()->undoStack().size(), steps + 1);
        for (const AudioFile *file : files)
            QCOMPARE(values(file, itemType), QStringList{expected});
        // The selection stays with both files.
        QCOMPARE(_window->selection().audioFiles().size(), 2);
    }

    void numberFieldsFitTheirPlaceholder()
    {
        // Differing numbers show the placeholder whole, in the longer German word too.
        const unsigned int placeholderId = 0x82ffd30f;
        const UiString english = UiString::_translations.value(placeholderId);
        // The table is shared by the whole program. The longer word has to be in place before
        // select() loads the editors, and the English one is put back before the checks, because a
        // failing check returns from the test at once.
        UiString::_translations.insert(placeholderId, UiString::fromText(QStringLiteral("unterschiedlich")));
        const QList<AudioFile *> files = load(2, [](AudioTag *tag, int i) {
            tag->removeTagItems(TagItemType::TrackNumber);
            tag->setTagValue(TagItemType::TrackNumber, i + 1, 0);
            tag->removeTagItems(TagItemType::TrackCount);
            tag->setTagValue(TagItemType::TrackCount, i + 10, 0);
        });
        select(files);
        UiString::_translations.insert(placeholderId, english);
        QCoreApplication::processEvents();
        for (TagItemType type : {TagItemType::TrackNumber, TagItemType::TrackCount}) {
            auto *lines = qobject_cast<LineTagEditorWidget *>(editor(type));
            auto *spinBox = qobject_cast<QAbstractSpinBox *>(lines->editorLines().first().editorWidget);
            QVERIFY(spinBox);
            // The editor capitalizes the word, which is inserted in lower case. A spin box shows
            // this text in place of a number while it is at its minimum.
            QCOMPARE(spinBox->specialValueText(), QStringLiteral("Unterschiedlich"));
            const auto *field = spinBox->findChild<QLineEdit *>();
            QCOMPARE(field->text(), QStringLiteral("Unterschiedlich"));
            // The text must stay more than 4 pixels narrower than the field: in a field 100 pixels
            // wide it may take up less than 96.
            QVERIFY2(field->fontMetrics().horizontalAdvance(field->text()) < field->width() - 4,
                     qPrintable(QStringLiteral("%1 wide").arg(field->width())));
        }
        TestSupport::saveScreenshot(_window, QStringLiteral("tageditordock-differing-numbers"));
    }

    void singleTypeDock()
    {
        // A dock of one item type whose editor has no dock panel form holds its single item editor.
        auto *typeDock = new TagEditorDockWidget(TagItemType::Comment, queue(), _window);
        QCOMPARE(typeDock->windowTitle(), QStringLiteral("Comment"));
        QCOMPARE(typeDock->objectName(), QStringLiteral("TagEditorDockWidget"));
        QCOMPARE(typeDock->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        QVERIFY(typeDock->tagEditorWidget());
        QCOMPARE(typeDock->tagEditorWidget()->editorType(), TagEditorType::SingleItem);
        _window->addDockWidget(Qt::LeftDockWidgetArea, typeDock);
        typeDock->show();
        const QList<AudioFile *> files = load(2, [](AudioTag *, int) {});
        AudioFileSelection cells(model());
        for (AudioFile *file : files)
            cells.unite(file, ModelDataType(TagItemType::Comment));
        // The selection is built by hand from the comment cells and given straight to the dock,
        // without going through the table.
        typeDock->setSelection(cells);
        QCOMPARE(typeDock->tagEditorWidget()->selection().audioFiles().size(), 2);
        const int steps = queue()->undoStack().size();

        // Leaving the editor unchanged applies nothing; an edit is one step for both files.
        auto *comment = qobject_cast<LineTagEditorWidget *>(typeDock->tagEditorWidget());
        QVERIFY(comment);
        auto *text = qobject_cast<QPlainTextEdit *>(comment->editorLines().first().editorWidget);
        QVERIFY(text);
        // A text edit receives mouse events on its viewport, while the keys below go to the widget
        // itself.
        QTest::mouseClick(text->viewport(), Qt::LeftButton);
        leaveDock();
        QCOMPARE(queue()->undoStack().size(), steps);
        QTest::mouseClick(text->viewport(), Qt::LeftButton);
        text->selectAll();
        QTest::keyClicks(text, QStringLiteral("New comment"));
        leaveDock();
        QCOMPARE(queue()->undoStack().size(), steps + 1);
        for (const AudioFile *file : files)
            QCOMPARE(values(file, TagItemType::Comment), QStringList{"New comment"});
        // The window is the parent and outlives the test. Deleting the dock takes it out of the
        // layout, so a later findChild() for this type cannot return it.
        delete typeDock;
    }

    void closeButtonUnchecksViewCommand()
    {
        QAction *command = ViewActions::showTagEditorDockAction();
        // Brings the state of the actions up to date before it is read. The checks after the click
        // do without this call, so the command has to follow the dock by itself.
        _window->actionTree()->updateActions();
        QVERIFY(command->isEnabled());
        QVERIFY(command->isChecked());
        // The dock's close button.
        auto *close = dock()->findChild<QAbstractButton *>(QStringLiteral("qt_dockwidget_closebutton"));
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!dock()->isVisible());
        QVERIFY(!command->isChecked());
        // Triggering the unchecked command checks it and shows the dock again, so both directions
        // are covered.
        command->trigger();
        QVERIFY(dock()->isVisible());
        QVERIFY(command->isChecked());
    }
};

} // namespace TagEditorDocksTests

// The class with Q_OBJECT is declared in a source file, so the moc output has to be included below
// for its meta object to be built.
QUAVERO_TEST_MAIN(TagEditorDocksTests::TestTagEditorDocks)

#include "tst_tageditordocks.moc"
