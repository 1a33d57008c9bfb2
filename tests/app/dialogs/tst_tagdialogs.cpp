// The tag dialogs on the real main window: the single tag editor dialog opened from the table over
// differing titles and saved into three formats, the outcomes of OK and cancel in the single and
// the multi tag editor dialog (undo steps, their description, nothing for an untouched or unopened
// page), the dialogs' frames, "edit all tags" over two pages as one step, the details dialog's
// entries and result, and comment details saved as mutagen reads them.
#include "support/MainWindowTest.h"
#include "support/ModalAnswerer.h"
#include "support/Oracle.h"
#include "support/Screenshot.h"
#include "support/TestMain.h"
#include "support/TestMetaTypes.h"

#include "app/dialogs/MultiTagEditorDialog.h"
#include "app/dialogs/MultiTagEditorDialogPage.h"
#include "app/dialogs/SingleTagEditorDialog.h"
#include "app/dialogs/TagEditorDetailsDialog.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/EditActions.h"
#include "app/model/AudioFileHandler.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/Operation.h"
#include "app/model/OperationQueue.h"
#include "app/widgets/AudioFileTableView.h"
#include "app/widgets/LineTagEditorWidget.h"
#include "app/widgets/MultiTagEditorWidget.h"
#include "app/widgets/TagEditorWidget.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "guiutil/ExtLineEdit.h"
#include "guiutil/LanguageComboBox.h"
#include "guiutil/TreeViewDialog.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemCategory.h"

#include <QAction>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace TagDialogsTests {

using TestSupport::ModalAnswerer;
using TestSupport::Oracle;

namespace {

// Reads through the combined tag, so the same call serves MP3, FLAC and Ogg files. A file without
// a tag gives an empty list, which makes a comparison with expected values fail instead of
// dereferencing null.
QStringList tagValues(const AudioFile *file, TagItemType type)
{
    const AudioTag *tag = file->tag(AudioTagType::All);
    return tag ? tag->tagStrings(type) : QStringList();
}

// The editor of a type among the editors the widget made.
TagEditorWidget *editorOf(const MultiTagEditorWidget *widget, TagItemType type)
{
    // The widget keeps its editors as lists inside a map, hence the two nested loops. A page that
    // hasn't made its editors yet has an empty map, and the search ends in null.
    const auto &editors = widget->tagEditorWidgets();
    for (auto it = editors.cbegin(); it != editors.cend(); ++it) {
        for (TagEditorWidget *editor : it.value()) {
            if (editor->tagItemType() == type)
                return editor;
        }
    }
    return nullptr;
}

// The text field of a line editor's first line; null for another kind of editor.
QLineEdit *firstLineEdit(TagEditorWidget *editor)
{
    // qobject_cast accepts null and returns null, so the result of editorOf() can be passed in
    // unchecked. The emptiness test has to come before first(), which must not be called on an
    // empty list.
    auto *lines = qobject_cast<LineTagEditorWidget *>(editor);
    return lines && !lines->editorLines().isEmpty() ? qobject_cast<QLineEdit *>(lines->editorLines().first().editorWidget)
                                                    : nullptr;
}

// Replaces the whole content of the field with key events, as a user would, so the field emits
// textEdited, which setText() does not. An empty text leaves the field cleared. The field must not
// be null.
void typeInto(QLineEdit *field, const QString &text)
{
    field->setFocus(Qt::OtherFocusReason);
    // Without the selection, Delete would remove at most one character and the new text would be
    // mixed with the old.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

} // namespace

// One main window serves the whole run, while the files in it are replaced for each test and data
// row. The tests therefore note the size of the undo stack before they act and compare against
// that, rather than expecting an absolute number of steps.
class TestTagDialogs : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;
    QTemporaryDir _files;
    // Null until initTestCase() has shown the window. If that function fails, Qt Test runs none of
    // the test functions, so they can use the pointer without checking it.
    AppMainWindow *_window = nullptr;
    int _loaded = 0;

    OperationQueue *queue() const { return _window->operationQueue(); }

    // Copies of the fixtures in the table, the tagging date left alone; titles "Title <i>" when asked.
    QList<AudioFile *> load(const QStringList &fixtures, bool differingTitles)
    {
        return TestSupport::insertFixtureCopies(
            _window, _files.path(), _loaded, fixtures, [differingTitles](AudioFile *file, int i) {
                // The options are read, changed in one place and set again, so the file keeps its
                // other options.
                AudioTaggingOptions options = file->taggingOptions();
                options.updateTaggingDate = false;
                file->setTaggingOptions(options);
                // Sets the title on the tag directly instead of through the operation queue, so
                // preparing the files is not itself an edit made by a dialog.
                if (differingTitles)
                    file->tag(AudioTagType::All)->setTagValue(TagItemType::Title, QStringLiteral("Title %1").arg(i), 0);
            });
    }

    // Builds the cross product of files and types, without touching the table's selection: two
    // files and one type give two cells. Tests that construct a dialog themselves use this; those
    // that go through the window use selectInTable().
    AudioFileSelection cells(const QList<AudioFile *> &files, const QList<ModelDataType> &types) const
    {
        AudioFileSelection selection(_window->audioFileModel());
        for (const AudioFile *file : files)
            for (const ModelDataType &type : types)
                selection.unite(file, type);
        return selection;
    }

    // Selects the cells of the files in one column of the table and gives the table the focus.
    void selectInTable(const QList<AudioFile *> &files, TagItemType type)
    {
        IAudioFileModel *model = _window->audioFileModel();
        QItemSelectionModel *selection = _window->tableView()->selectionModel();
        selection->clearSelection();
        // The column is looked up in the model, so the tests don't depend on the column order. A
        // type without a column gives -1 and thus an invalid index, and nothing gets selected.
        const int column = model->columns().indexOf(ModelDataType(type));
        QModelIndex first;
        for (const AudioFile *file : files) {
            // The const_cast is only there for the lookup, as the model's rows are pointers to
            // non-const files.
            const QModelIndex index =
                model->itemModel()->index(model->rows().indexOf(const_cast<AudioFile *>(file)), column);
            // Select adds to what is already selected, so the cells of several files accumulate;
            // the selection was cleared once before the loop.
            selection->select(index, QItemSelectionModel::Select);
            if (!first.isValid())
                first = index;
        }
        // NoUpdate moves the current cell without changing the selection. A command that selects
        // anew here would reduce the cells gathered above to one.
        selection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        _window->tableView()->setFocus(Qt::OtherFocusReason);
        // Lets queued reactions to the new selection and focus run before the caller presses a key
        // or triggers an action.
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        // An invalid temporary directory has no usable path, so this is checked before the window
        // is given one.
        QVERIFY(_home.isValid() && _files.isValid());
        _window = TestSupport::showMainWindow(_home.path());
        QVERIFY(_window);
        // Keyboard focus belongs to the active window. The tests set the focus on widgets and send
        // them keys, so they wait here until the window is really active.
        _window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(_window));
    }

    // Qt Test calls this after each test function and each data row, so load() starts from an
    // empty table. The file pointers a test got from load() must not be kept beyond that test.
    void cleanup() { TestSupport::removeAllFiles(_window); }

    // Return over the differing titles of three formats: the dialog opens ready to take one title,
    // OK gives one undo step, and saving writes it into each file, its audio untouched.
    void singleDialogFromTheTable()
    {
        const QStringList fixtures{QStringLiteral("mpeg/rich-mutagen-v24.mp3"), QStringLiteral("flac/tagged.flac"),
                                   QStringLiteral("ogg/vorbis.ogg")};
        const QList<AudioFile *> files = load(fixtures, true);
        QCOMPARE(files.size(), 3);
        // The audio checksums are taken before the edit, in the order of the files, so that
        // payloads.at(i) can be compared with file i after saving.
        QStringList payloads;
        for (const AudioFile *file : files)
            payloads.append(Oracle::audioMd5(file->stream()->name()));
        selectInTable(files, TagItemType::Title);
        const int steps = queue()->undoStack().size();
        {
            // The answer has to be registered before the key press: the dialog runs modally, and
            // the code after the key press continues only once it is closed.
            ModalAnswerer answerer;
            // QVERIFY can't be used in here, because it returns without a value and this function
            // must return the dialog's result. An unexpected state therefore returns Rejected, no
            // undo step is made, and the check of the stack size below fails.
            answerer.answerExec("SingleTagEditorDialog", 0x0f0ac303_msg, [](QDialog *dialog) {
                auto *single = static_cast<SingleTagEditorDialog *>(dialog);
                QLineEdit *field = firstLineEdit(single->tagEditorWidget());
                if (!field || !field->isEnabled() || !field->text().isEmpty())
                    return int(QDialog::Rejected);
                TestSupport::saveScreenshot(dialog, QStringLiteral("singletageditordialog"));
                // The field was just found to be empty, so the text can be typed without clearing
                // it first.
                QTest::keyClicks(field, QStringLiteral("One Title"));
                single->okButton()->click();
                return dialog->result();
            });
            QTest::keyClick(_window->tableView(), Qt::Key_Return);
            // Fails if the key press opened no dialog, in which case the checks inside the answer
            // never ran.
            QVERIFY(answerer.isDone());
        }
        QCOMPARE(queue()->undoStack().size(), steps + 1);
        QCOMPARE(queue()->undoStack().last()->description(), QStringLiteral("edit title of 3 files"));
        for (const AudioFile *file : files)
            QCOMPARE(tagValues(file, TagItemType::Title), QStringList{"One Title"});

        // A list of pointers to const files is a different type from the list load() returns and
        // doesn't convert implicitly, so it is built from iterators.
        QList<const AudioFile *> saved(files.cbegin(), files.cend());
        QVERIFY(AudioFileHandler::saveAudioFiles(saved, false));
        // An empty result means that reading the file failed, and is reported with the oracle's
        // own error. Further down, a missing JSON key gives an empty value, so an absent title
        // frame shows up as a failed comparison.
        const QJsonObject mp3 = Oracle::mutagen(files.at(0)->stream()->name());
        QVERIFY2(!mp3.isEmpty(), qPrintable(Oracle::lastError()));
        QCOMPARE(mp3.value("id3").toObject().value("frames").toObject().value("TIT2").toArray(),
                 QJsonArray{QStringLiteral("One Title")});
        // Starts at 1 because file 0 is the MP3 checked above; the FLAC and Ogg files at 1 and 2
        // both carry Vorbis comments and are read the same way.
        for (int i = 1; i < files.size(); ++i) {
            const QJsonObject seen = Oracle::mutagen(files.at(i)->stream()->name());
            QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
            // Vorbis comment field names are matched without regard to case.
            QJsonArray titles;
            // If no field name matches, titles stays empty and the comparison after the loop
            // fails.
            const QJsonObject fields = seen.value("file").toObject().value("tags").toObject();
            for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
                if (it.key().compare(QLatin1String("title"), Qt::CaseInsensitive) == 0)
                    titles = it.value().toArray();
            }
            QCOMPARE(titles, QJsonArray{QStringLiteral("One Title")});
        }
        for (int i = 0; i < files.size(); ++i)
            QCOMPARE(Oracle::audioMd5(files.at(i)->stream()->name()), payloads.at(i));
    }

    void dialogOutcomes_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<bool>("differing");
        QTest::addColumn<QString>("typed"); // null: nothing typed
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("description"); // empty: no undo step
        // The five rows are added once per dialog, ten in all, with names such as "multi: no
        // change". Both dialogs have to give the same undo steps for the same input.
        for (bool multi : {false, true}) {
            const char *name = multi ? "multi" : "single";
            // QString() is null and not merely empty. The test asks isNull() to decide whether to
            // type, so an empty string here would mean "clear the field" instead.
            QTest::addRow("%s: no change", name) << multi << false << QString() << true << QString();
            QTest::addRow("%s: a change", name)
                << multi << false << QStringLiteral("New") << true << QStringLiteral("edit title of 2 files");
            QTest::addRow("%s: a change, cancelled", name) << multi << false << QStringLiteral("New") << false << QString();
            QTest::addRow("%s: differing values, OK at once", name) << multi << true << QString() << true << QString();
            QTest::addRow("%s: differing values overwritten", name)
                << multi << true << QStringLiteral("New") << true << QStringLiteral("edit title of 2 files");
        }
    }

    void dialogOutcomes()
    {
        QFETCH(bool, multi);
        QFETCH(bool, differing);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, description);
        // Both files are copies of the same fixture, so they share their title unless differing
        // titles are asked for.
        const QList<AudioFile *> files =
            load({QStringLiteral("mpeg/id3v24.mp3"), QStringLiteral("mpeg/id3v24.mp3")}, differing);
        QCOMPARE(files.size(), 2);
        const QStringList before = tagValues(files.at(0), TagItemType::Title);
        const int steps = queue()->undoStack().size();

        // Held by the common base class so that the steps below can drive either dialog. The main
        // window is the parent, but the pointer deletes the dialog at the end of the function,
        // also when a check returns early, and a deleted child removes itself from its parent.
        std::unique_ptr<CommonDialog> dialog;
        TagEditorWidget *title = nullptr;
        const AudioFileSelection selection = cells(files, {ModelDataType(TagItemType::Title)});
        if (multi) {
            auto *multiDialog = new MultiTagEditorDialog(selection, queue(), _window);
            dialog.reset(multiDialog);
            // Only the first page has its editors when the dialog opens, and the title is among
            // them. No page needs to be changed before the search.
            title = editorOf(multiDialog->tagEditorWidgets().first(), TagItemType::Title);
        } else {
            auto *single = new SingleTagEditorDialog(TagItemType::Title, TagEditorType::SingleItem, selection, queue(),
                                                     _window);
            dialog.reset(single);
            title = single->tagEditorWidget();
        }
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QLineEdit *field = firstLineEdit(title);
        QVERIFY(field);
        // The multi dialog shows differing values as such, and its edit button overwrites them;
        // the single dialog opens ready to take one value.
        QCOMPARE(field->isEnabled(), !(differing && multi));
        if (!typed.isNull()) {
            // A disabled field ignores typing, so the line's edit button is clicked first. This
            // happens in the row "multi: differing values overwritten".
            if (!field->isEnabled())
                static_cast<LineTagEditorWidget *>(title)->editorLines().first().editButton->click();
            typeInto(field, typed);
        }
        if (accepted)
            dialog->okButton()->click();
        else
            dialog->cancelButton()->click();
        QVERIFY(!dialog->isVisible());

        // Expects the stack to have grown by exactly one step or not at all: an accepted dialog
        // without a change must not leave an empty step behind.
        QCOMPARE(queue()->undoStack().size(), steps + (description.isEmpty() ? 0 : 1));
        if (!description.isEmpty()) {
            QCOMPARE(queue()->undoStack().last()->description(), description);
            for (const AudioFile *file : files)
                QCOMPARE(tagValues(file, TagItemType::Title), QStringList{typed});
        } else {
            // The earlier title was noted for the first file only. The second may have a title of
            // its own, so it is just checked to still have a single value, not a joined or cleared
            // one.
            QCOMPARE(tagValues(files.at(0), TagItemType::Title), before);
            QCOMPARE(tagValues(files.at(1), TagItemType::Title).size(), 1);
        }
    }

    // Editors with a field of their own fill the dialog to its edges; the dialog keeps its size.
    void singleDialogFrame_data()
    {
        QTest::addColumn<TagItemType>("type");
        QTest::addColumn<bool>("margins");
        QTest::addColumn<QString>("title");
        QTest::newRow("title") << TagItemType::Title << true << QStringLiteral("Edit title");
        QTest::newRow("comment") << TagItemType::Comment << true << QStringLiteral("Edit comment");
        QTest::newRow("song lyrics") << TagItemType::Lyrics << false << QStringLiteral("Edit song lyrics");
    }

    // The dialog is never shown here; its title and layout are already settled by the constructor.
    void singleDialogFrame()
    {
        QFETCH(TagItemType, type);
        QFETCH(bool, margins);
        QFETCH(QString, title);
        const QList<AudioFile *> files = load({QStringLiteral("mpeg/id3v24.mp3")}, false);
        QCOMPARE(files.size(), 1);
        SingleTagEditorDialog dialog(type, TagEditorType::SingleItem, cells(files, {ModelDataType(type)}), queue(),
                                     _window);
        QVERIFY(dialog.tagEditorWidget());
        QCOMPARE(dialog.windowTitle(), title);
        QCOMPARE(dialog.layout()->sizeConstraint(), QLayout::SetFixedSize);
        // Margins are null when all four are zero, which is expected for the lyrics row only.
        QCOMPARE(dialog.layout()->contentsMargins().isNull(), !margins);
    }

    // "Edit all tags" with changes on two pages: one undo step, which reverts both; the changed
    // cells are selected afterwards. The pages are the categories, in order, without decoration.
    void editAllTagsOverTwoPages()
    {
        const QList<AudioFile *> files =
            load({QStringLiteral("mpeg/id3v24.mp3"), QStringLiteral("mpeg/id3v24.mp3")}, false);
        QCOMPARE(files.size(), 2);
        selectInTable(files, TagItemType::Title);
        // The action depends on the selection made just before; triggering a disabled action would
        // do nothing and open no dialog.
        QVERIFY(EditActions::editTagAction()->isEnabled());
        const int steps = queue()->undoStack().size();
        // Title stands for "none found" here. The answer below replaces it with the type it typed
        // into, and the check after the dialog fails if it is still Title.
        TagItemType supplementary = TagItemType::Title;
        {
            ModalAnswerer answerer;
            // Capturing by reference is fine because the answer runs while trigger() below is
            // still on the stack, so the variable outlives it.
            answerer.answerExec("MultiTagEditorDialog", 0xc2fb79f6_msg, [&supplementary](QDialog *dialog) {
                auto *multi = static_cast<MultiTagEditorDialog *>(dialog);
                const QList<CommonDialogPage *> pages = multi->topLevelPages();
                if (pages.size() != 18 || pages.at(0)->title() != QStringLiteral("Basic tags")
                    || pages.at(1)->title() != QStringLiteral("Supplementary tags") || !pages.at(0)->isUndecorated())
                    return int(QDialog::Rejected);
                // Only the page shown so far has its editors.
                if (multi->tagEditorWidgets().at(1)->tagEditorWidgets().size() != 0)
                    return int(QDialog::Rejected);
                typeInto(firstLineEdit(editorOf(multi->tagEditorWidgets().at(0), TagItemType::Album)),
                         QStringLiteral("Other Album"));
                TestSupport::saveScreenshot(dialog, QStringLiteral("multitageditordialog-basictags"));
                // Showing the second page makes its editors. Searching it before this call would
                // find none.
                multi->setCurrentPage(pages.at(1));
                // Takes the first type of the category whose editor is an enabled line field and
                // types into that one alone. Types without an editor or with another kind of
                // editor give null and are passed over.
                for (TagItemType type : TagItem::byCategory(TagItemCategory::SupplementaryTags)) {
                    QLineEdit *field = firstLineEdit(editorOf(multi->tagEditorWidgets().at(1), type));
                    if (field && field->isEnabled()) {
                        typeInto(field, QStringLiteral("Supplement"));
                        supplementary = type;
                        break;
                    }
                }
                multi->okButton()->click();
                return dialog->result();
            });
            EditActions::editTagAction()->trigger();
            QVERIFY(answerer.isDone());
        }
        QVERIFY(supplementary != TagItemType::Title);
        QCOMPARE(queue()->undoStack().size(), steps + 1);
        for (const AudioFile *file : files) {
            QCOMPARE(tagValues(file, TagItemType::Album), QStringList{"Other Album"});
            QCOMPARE(tagValues(file, supplementary), QStringList{"Supplement"});
        }
        // The table selects the changed cells of its columns.
        QCoreApplication::processEvents();
        const AudioFileSelection selected = _window->selection();
        // The supplementary type was changed too but is not in the selection, so Album is the only
        // type expected.
        QCOMPARE(selected.dataTypes(), QList<ModelDataType>{ModelDataType(TagItemType::Album)});
        QCOMPARE(selected.audioFiles().size(), 2);

        // A single undo has to bring back both pages. Had each page made its own step, one of the
        // two checks below would fail.
        queue()->undo();
        for (const AudioFile *file : files) {
            QCOMPARE(tagValues(file, TagItemType::Album), QStringList{"Fixture Album"});
            // The chosen supplementary tag had no value in the fixture, so undoing must remove it
            // rather than leave an empty string.
            QVERIFY(tagValues(file, supplementary).isEmpty());
        }
    }

    void detailsDialog_data()
    {
        QTest::addColumn<QVariant>("description"); // null: not given
        QTest::addColumn<QVariant>("language");
        QTest::addColumn<QStringList>("clicks");  // "edit 0", "undo 1", ...
        QTest::addColumn<QString>("typed");       // into the description after the clicks
        QTest::addColumn<QVariantMap>("expected"); // by detail number
        // Two different markers are needed: a null variant is passed to the dialog and means that
        // the files differ, while "<absent>" keeps the detail out of the map, so that the dialog
        // has no entry for it.
        const QVariant differs = QVariant();
        const QVariant absent = QVariant::fromValue(QStringLiteral("<absent>"));
        QTest::newRow("shared values") << QVariant("About") << QVariant("deu") << QStringList() << QString()
                                       << QVariantMap{{"0", "About"}, {"1", "deu"}};
        QTest::newRow("shared value changed") << QVariant("About") << QVariant("deu") << QStringList()
                                              << QStringLiteral("Notes") << QVariantMap{{"0", "Notes"}, {"1", "deu"}};
        // Differing values that nobody touched must be missing from the result, not returned as
        // empty, because an empty value means overwriting.
        QTest::newRow("differing values left alone")
            << differs << differs << QStringList() << QString() << QVariantMap();
        QTest::newRow("differing description given one value")
            << differs << QVariant("eng") << QStringList{"edit 0"} << QStringLiteral("Liner")
            << QVariantMap{{"0", "Liner"}, {"1", "eng"}};
        QTest::newRow("edit then undo") << differs << differs << QStringList{"edit 0", "undo 0"} << QString()
                                        << QVariantMap();
        // Clicking edit without choosing a language gives an empty string under "1". Compare the
        // row above, where undo takes the entry out of the result again.
        QTest::newRow("language overwritten with none")
            << QVariant("About") << differs << QStringList{"edit 1"} << QString()
            << QVariantMap{{"0", "About"}, {"1", ""}};
        QTest::newRow("no details") << absent << absent << QStringList() << QString() << QVariantMap();
    }

    void detailsDialog()
    {
        QFETCH(QVariant, description);
        QFETCH(QVariant, language);
        QFETCH(QStringList, clicks);
        QFETCH(QString, typed);
        QFETCH(QVariantMap, expected);
        const QVariant absent = QVariant::fromValue(QStringLiteral("<absent>"));
        // QMap sorts by key, so with both details present the description is entry 0 and the
        // language entry 1, whatever the order of insertion.
        QMap<TagEditorDetail, QVariant> incoming;
        if (description != absent)
            incoming.insert(TagEditorDetail::Description, description);
        if (language != absent)
            incoming.insert(TagEditorDetail::Language, language);
        // The two counts are equal, so no file is left out and the notice checked further down
        // stays hidden.
        TagEditorDetailsDialog dialog(incoming, TagItemType::Comment, 2, 2, _window);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Comment properties"));
        QCOMPARE(dialog.entryCount(), incoming.size());
        for (int i = 0; i < dialog.entryCount(); ++i) {
            // A shared value shows without buttons; a differing one only with its edit button.
            const bool shared = incoming.value(dialog.entryDetail(i)).isValid();
            QCOMPARE(dialog.isEntryUniform(i), shared);
            QCOMPARE(dialog.entryEditButton(i)->isVisible(), !shared);
            QVERIFY(!dialog.entryUndoButton(i)->isVisible());
            QCOMPARE(dialog.entryEditor(i)->isEnabled(), shared);
        }
        for (const QString &click : clicks) {
            // "edit 1" splits at the space into the button and the row, here the edit button of
            // entry 1.
            const int row = click.section(QLatin1Char(' '), 1).toInt();
            QToolButton *button = click.startsWith(QLatin1String("edit")) ? dialog.entryEditButton(row)
                                                                           : dialog.entryUndoButton(row);
            // This also checks the effect of the click before: in "edit 0", "undo 0" the undo
            // button was hidden at first and appears only after the edit.
            QVERIFY(button->isVisible());
            button->click();
        }
        if (!typed.isNull())
            typeInto(qobject_cast<QLineEdit *>(dialog.entryEditor(0)), typed);
        QVERIFY(dialog.okButton()->isEnabled());
        QVERIFY(dialog.notificationLabel()->isHidden());
        // The result is converted to string keys because that is how the data rows give it:
        // description "About" becomes {"0": "About"}.
        QVariantMap result;
        const QMap<TagEditorDetail, QVariant> details = dialog.details();
        for (auto it = details.cbegin(); it != details.cend(); ++it)
            result.insert(QString::number(int(it.key())), it.value());
        QCOMPARE(result, expected);
    }

    // A language chosen by name gives its three-letter code; the notice names the files left out.
    void detailsDialogLanguageAndNotice()
    {
        // The description differs and the language is shared. The counts 3 and 5 are the ones the
        // notice has to name.
        TagEditorDetailsDialog dialog({{TagEditorDetail::Description, QVariant()},
                                       {TagEditorDetail::Language, QStringLiteral("eng")}},
                                      TagItemType::Lyrics, 3, 5, _window);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *languages = qobject_cast<LanguageComboBox *>(dialog.entryEditor(1));
        QVERIFY(languages);
        QCOMPARE(languages->currentText(), QStringLiteral("English"));
        // The focus goes to the first entry the files share.
        QVERIFY(dialog.focusWidget() == languages || dialog.focusWidget() == languages->lineEdit());
        // If the name is not in the list, findText() gives -1 and the box ends up without a
        // choice, so the check of the code below fails.
        languages->setCurrentIndex(languages->findText(QStringLiteral("German")));
        QCOMPARE(dialog.details().value(TagEditorDetail::Language), QVariant(QStringLiteral("deu")));
        // Changing the language must not draw in the differing description, which was never opened
        // for editing.
        QVERIFY(!dialog.details().contains(TagEditorDetail::Description));
        QVERIFY(dialog.okButton()->isEnabled());
        QVERIFY(dialog.notificationLabel()->isVisible());
        QVERIFY(dialog.notificationLabel()->text().contains(
            QStringLiteral("Only 3 out of the selected 5 files will be updated, as the other ones don't have any song lyrics.")));
        TestSupport::saveScreenshot(&dialog, QStringLiteral("tageditordetailsdialog-notice"));
    }

    // The comment of two MP3 copies set to German through its details button and saved.
    void commentDetailsSaved()
    {
        const QList<AudioFile *> files =
            load({QStringLiteral("mpeg/rich-mutagen-v24.mp3"), QStringLiteral("mpeg/rich-mutagen-v24.mp3")}, false);
        QCOMPARE(files.size(), 2);
        // Counted before either dialog opens, so the check after OK covers both: changing the
        // details and accepting the editor make one step together.
        const int steps = queue()->undoStack().size();
        SingleTagEditorDialog dialog(TagItemType::Comment, TagEditorType::AllItems,
                                     cells(files, {ModelDataType(TagItemType::Comment)}), queue(), _window);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *comment = qobject_cast<LineTagEditorWidget *>(dialog.tagEditorWidget());
        QVERIFY(comment);
        QToolButton *details = comment->editorLines().first().detailButton;
        QVERIFY(details && details->isVisible() && details->isEnabled());
        {
            // The details dialog opens modally on top of the editor dialog, which was opened with
            // show() and so doesn't block this function. The answer must be in place before the
            // details button is clicked.
            ModalAnswerer answerer;
            answerer.answerExec("TagEditorDetailsDialog", 0x197abeeb_msg, [](QDialog *shown) {
                auto *detailsDialog = static_cast<TagEditorDetailsDialog *>(shown);
                auto *languages = qobject_cast<LanguageComboBox *>(detailsDialog->entryEditor(1));
                // Makes sure that the comment starts out as English, otherwise finding German in
                // the saved files would prove nothing.
                if (!languages || languages->currentText() != QStringLiteral("English"))
                    return int(QDialog::Rejected);
                languages->setCurrentIndex(languages->findText(QStringLiteral("German")));
                detailsDialog->okButton()->click();
                return shown->result();
            });
            details->click();
            QVERIFY(answerer.isDone());
        }
        // The details dialog is closed by now; accepting the editor dialog is what hands the
        // change to the queue for both files.
        dialog.okButton()->click();
        QCOMPARE(queue()->undoStack().size(), steps + 1);

        QList<const AudioFile *> saved(files.cbegin(), files.cend());
        QVERIFY(AudioFileHandler::saveAudioFiles(saved, false));
        for (const AudioFile *file : files) {
            const QJsonObject frames =
                Oracle::mutagen(file->stream()->name()).value("id3").toObject().value("frames").toObject();
            QVERIFY2(!frames.isEmpty(), qPrintable(Oracle::lastError()));
            bool german = false;
            for (auto it = frames.constBegin(); it != frames.constEnd(); ++it) {
                // Compared by prefix because mutagen's keys for comment frames go on after "COMM"
                // with the description and language, which changes the key when the language does.
                if (it.key().startsWith(QLatin1String("COMM")))
                    german = it.value().toObject().value("lang").toString() == QLatin1String("deu");
            }
            // Prints all frames of the file on failure, so the language that was actually written
            // can be seen.
            QVERIFY2(german, qPrintable(QJsonDocument(frames).toJson()));
        }
    }
};

} // namespace TagDialogsTests

// The test class with its Q_OBJECT macro is declared in this source file and not in a header, so
// the generated moc code has to be included at the end, after the class.
QUAVERO_TEST_MAIN(TagDialogsTests::TestTagDialogs)

#include "tst_tagdialogs.moc"
