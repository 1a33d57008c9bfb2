// The update set dialogs: the editor's input check and what it writes into its set, and the
// configure dialog over the list editor, which stores the list and the settings file only on OK,
// opened from the update set selector's link.
#include "support/AppTestMain.h"
#include "support/MainWindowTest.h"
#include "support/ModalAnswerer.h"
#include "support/Screenshot.h"

#include "app/dialogs/UpdateSetConfigDialog.h"
#include "app/dialogs/UpdateSetEditorDialog.h"
#include "app/model/ModelDataType.h"
#include "app/model/UpdateSet.h"
#include "app/widgets/ModelDataTypeTreeView.h"
#include "app/widgets/UpdateSetListSettingEditorWidget.h"
#include "app/widgets/UpdateSetSelectorWidget.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtLineEdit.h"
#include "tagutil/TagItemType.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace UpdateSetDialogsTests {

using UpdateTypes = QMap<ModelDataType, UpdateType>;
} // namespace UpdateSetDialogsTests
// The macro specialises a template of the global namespace, so the test namespace is closed here
// and opened again below. The alias is needed as well: the comma in QMap<ModelDataType,
// UpdateType> would split the macro's argument in two.
Q_DECLARE_METATYPE(UpdateSetDialogsTests::UpdateTypes)
namespace UpdateSetDialogsTests {

namespace {

// The stored update sets of a settings file: name -> data text, in file order.
QList<QPair<QString, QString>> updateSetsInFile(const QString &path)
{
    QList<QPair<QString, QString>> sets;
    QFile file(path);
    QDomDocument document;
    // A file that can't be opened or parsed gives one entry with its path instead of an empty
    // list, so a comparison fails with the path in its output and isn't mistaken for a file
    // without sets.
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return {{QStringLiteral("unreadable"), path}};
    // Without an updateSets element the lookup runs on a null element and finds nothing, so the
    // result is an empty list.
    const QDomNodeList entries = document.documentElement().firstChildElement(QStringLiteral("updateSets"))
                                     .elementsByTagName(QStringLiteral("updateSet"));
    for (int i = 0; i < entries.size(); ++i) {
        const QDomElement entry = entries.at(i).toElement();
        sets.append({entry.firstChildElement(QStringLiteral("name")).text(),
                     entry.firstChildElement(QStringLiteral("data")).text()});
    }
    return sets;
}

// The stored sets without the built-in one: name -> data types with their update types.
QMap<QString, UpdateTypes> storedSets()
{
    // The map sorts by name, whatever the order in the store, so callers compare keys() with
    // alphabetical lists. A name stored twice would show up once here; a test that cares about
    // duplicates or order has to read the file with updateSetsInFile().
    QMap<QString, UpdateTypes> sets;
    for (const UpdateSet &set : UpdateSet::updateSetMap()) {
        if (set.id > 0)
            sets.insert(set.name, set.updateTypes);
    }
    return sets;
}

// The id keeps its default value. Tests that look a set up by id later call writeToSettings() on
// it first. With an empty name the result serves as a mere carrier of update types for
// setSelectedUpdateSet().
UpdateSet makeSet(const QString &name, const UpdateTypes &types)
{
    UpdateSet set;
    set.name = name;
    set.updateTypes = types;
    return set;
}

// The texts keep the order of the dialog's notifications, so a comparison checks their order along
// with their number.
QStringList notificationTexts(const CommonDialog &dialog)
{
    QStringList texts;
    for (const UserNotification &notification : dialog.userNotifications())
        texts.append(notification.text);
    return texts;
}

// Answers the editor dialog: types the name over the old one, checks the data types with their
// update types and clicks OK (or cancel).
std::function<int(QDialog *)> fillEditor(const QString &name, const UpdateTypes &types, bool ok = true)
{
    // The captures are copies because the answer runs later, from inside the dialog's exec, when
    // the arguments of fillEditor() are gone.
    return [name, types, ok](QDialog *dialog) {
        // The cast is unchecked: the answer may be queued for an UpdateSetEditorDialog and nothing
        // else.
        auto *editor = static_cast<UpdateSetEditorDialog *>(dialog);
        // Typed keys go in at the cursor, so without the selection "renamed" would be added to the
        // old name "to rename". An empty name types nothing and leaves the old one standing.
        editor->nameEditor()->selectAll();
        QTest::keyClicks(editor->nameEditor(), name);
        // Empty types leave the tree as the dialog filled it, which is how a test edits the name
        // alone.
        if (!types.isEmpty())
            editor->treeView()->setSelectedUpdateSet(makeSet(QString(), types));
        // The input is made before this point, so a cancelled editor has changes to throw away.
        if (!ok)
            return int(QDialog::Rejected);
        // A refused input ends as a rejected dialog, and the caller sees it as a missing row in
        // the list. Clicking a disabled button would do nothing.
        if (!editor->okButton()->isEnabled())
            return int(QDialog::Rejected);
        editor->okButton()->click();
        return editor->result();
    };
}

// Answers the configure dialog: runs the work on its list editor, then presses OK.
std::function<int(QDialog *)> workConfigDialog(const std::function<void(UpdateSetListSettingEditorWidget *)> &work,
                                               bool ok = true)
{
    // The work runs while the configure dialog is open, so editors it opens are nested in it and
    // need answers of their own in the queue.
    return [work, ok](QDialog *dialog) {
        auto *config = static_cast<UpdateSetConfigDialog *>(dialog);
        work(config->listEditor());
        // Rejecting comes after the work, so changes made by the work are dropped with the dialog.
        if (!ok)
            return int(QDialog::Rejected);
        config->okButton()->click();
        return config->result();
    };
}

} // namespace

// The cases share the application's update set store and one settings file, which outlive a single
// case. init() therefore brings both back to a known state, and a case can count rows or compare
// the whole file without regard to the cases before it.
class TestUpdateSetDialogs : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;

private slots:
    void initTestCase()
    {
        // Without a valid temporary folder the run stops here, before the environment is prepared
        // with its path.
        QVERIFY(_home.isValid());
        TestSupport::prepareMainWindowEnvironment(_home.path());
        ModelDataType::registerMetaType();
    }

    // Every case starts without stored sets, the store saved to the settings file.
    void init()
    {
        // values() makes a list of its own, so removing sets from the store doesn't disturb the
        // loop. The id check spares the built-in set, which isn't a stored one.
        for (UpdateSet set : UpdateSet::updateSetMap().values()) {
            if (set.id > 0)
                set.removeFromSettings();
        }
        // Opening a file for writing doesn't create missing folders, so the parent folder has to
        // exist before the save. A folder that is already there is no error.
        QDir().mkpath(QFileInfo(QuaveroApp::configFile()).path());
        // The save also guarantees that the file exists: configureFailedSave() begins by removing
        // it and checks that this worked.
        Settings::save_E(QuaveroApp::configFile());
    }

    // Name typed, data types checked, names of the other sets -> the errors, in order (OK is
    // enabled without any).
    void editorInputStatus_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<UpdateTypes>("types");
        QTest::addColumn<QStringList>("otherNames");
        QTest::addColumn<QStringList>("errors");
        const UpdateTypes title{{ModelDataType(TagItemType::Title), UpdateAlways}};
        // The expected texts come from the message ids the dialog is to use, so a reworded message
        // doesn't break the rows.
        const QString noName = UiString(0xa66f7dd6_msg).toString(true);
        const QString noField = UiString(0xb2c561d7_msg).toString(true);
        // The argument is the typed name without its outer blanks, not the name of the other set
        // as it is listed.
        const QString taken = UiString(0xe51d6907_msg).arg(QStringLiteral("titles")).toString(true);
        QTest::newRow("new set") << QString() << UpdateTypes() << QStringList() << QStringList{noName, noField};
        QTest::newRow("blanks only") << "   " << title << QStringList() << QStringList{noName};
        QTest::newRow("no tag field") << "titles" << UpdateTypes() << QStringList() << QStringList{noField};
        // Outer blanks alone are no error, and the line edit keeps them: the test compares its
        // text with the unchanged name.
        QTest::newRow("leading blanks") << "  titles" << title << QStringList() << QStringList();
        QTest::newRow("taken") << "titles" << title << QStringList{"covers", "titles"} << QStringList{taken};
        // " titles " and " Titles" count as the same name, since blanks and case are left out of
        // the comparison. The message still says "titles", the typed form. The row also fixes the
        // order of two errors: the name first, then the missing tag field.
        QTest::newRow("taken, other case and blanks") << " titles " << UpdateTypes() << QStringList{" Titles"}
                                                      << QStringList{taken, noField};
        // Whole names are compared, so "titles" in the list doesn't block "titles 2".
        QTest::newRow("a longer name") << "titles 2" << title << QStringList{"titles"} << QStringList();
    }

    void editorInputStatus()
    {
        QFETCH(QString, name);
        QFETCH(UpdateTypes, types);
        QFETCH(QStringList, otherNames);
        QFETCH(QStringList, errors);
        // The dialog gets a pointer to the set and writes into it on OK, so the set is declared
        // first and outlives the dialog.
        UpdateSet set = makeSet(name, types);
        UpdateSetEditorDialog dialog(&set);
        // The other names arrive after construction, and no input follows before the check. The
        // "taken" rows pass only if setting the names runs the input check again.
        dialog.setOtherNames(otherNames);
        QCOMPARE(notificationTexts(dialog), errors);
        for (const UserNotification &notification : dialog.userNotifications())
            QCOMPARE(notification.type, MessageType::Error);
        QCOMPARE(dialog.okButton()->isEnabled(), errors.isEmpty());
        // Built directly, the dialog carries the title for editing; the list editor's add button
        // opens it under another one, which configureAddEditRemove() checks.
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit update set"));
        QCOMPARE(dialog.nameEditor()->text(), name);
    }

    // Typing and unchecking follow at once: the last tag field unchecked shows the second error.
    void editorFollowsInput()
    {
        UpdateSet set = makeSet(QStringLiteral("titles"), {{ModelDataType(TagItemType::Title), UpdateIfEmpty}});
        UpdateSetEditorDialog dialog(&set);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.okButton()->isEnabled());
        // Title is the one checked field, so this leaves none, while the name "titles" stays
        // valid. Just the field error may appear.
        dialog.treeView()->setAllChecked(false);
        QCOMPARE(notificationTexts(dialog), QStringList{UiString(0xb2c561d7_msg).toString(true)});
        QVERIFY(!dialog.okButton()->isEnabled());
        // The carrier set has an empty name. OK being enabled afterwards shows that only its types
        // reach the dialog and the typed name isn't overwritten.
        dialog.treeView()->setSelectedUpdateSet(makeSet(QString(), {{ModelDataType(TagItemType::Genre), UpdateAlways}}));
        QVERIFY(dialog.okButton()->isEnabled());
        // Genre is still checked, so the name error has to stand alone.
        dialog.nameEditor()->clear();
        QCOMPARE(notificationTexts(dialog), QStringList{UiString(0xa66f7dd6_msg).toString(true)});
        QVERIFY(!dialog.okButton()->isEnabled());
        TestSupport::saveScreenshot(&dialog, QStringLiteral("updateseteditor-noname"));
        // Cancel leaves the set untouched.
        dialog.cancelButton()->click();
        QCOMPARE(set.name, QStringLiteral("titles"));
        // The outer parentheses keep the comma between type and update type from splitting the
        // macro's arguments.
        QCOMPARE(set.updateTypes, (UpdateTypes{{ModelDataType(TagItemType::Title), UpdateIfEmpty}}));
    }

    // The tree offers tag fields only, album covers included (the tree leaves out those it cannot
    // name).
    void editorOffersTagFields()
    {
        UpdateSet set;
        UpdateSetEditorDialog dialog(&set);
        // Checking everything and reading the selection back gives the list of what the tree
        // offers, as the set itself starts without types.
        dialog.treeView()->setAllChecked(true);
        const QList<ModelDataType> offered = dialog.treeView()->selectedDataTypes();
        // These two checks also make sure that the list isn't empty, in which case the loop and
        // all_of() below would pass without testing anything.
        QVERIFY(offered.contains(ModelDataType(TagItemType::Artwork)));
        QVERIFY(offered.contains(ModelDataType(TagItemType::Title)));
        for (const ModelDataType &type : offered)
            QCOMPARE(int(type.category()), int(ModelDataTypeCategory::TagField));
        // The offered types need to be a subset and not equal to the full list, because the tree
        // may leave some tag fields out.
        const QList<ModelDataType> tagFields = ModelDataType::byTypeCategories({ModelDataTypeCategory::TagField});
        QVERIFY(std::all_of(offered.cbegin(), offered.cend(),
                            [&tagFields](const ModelDataType &type) { return tagFields.contains(type); }));
    }

    // OK writes the name as typed and the checked fields with their update types; the id stays.
    void editorAccept()
    {
        UpdateSet set = makeSet(QStringLiteral("old"), {{ModelDataType(TagItemType::Title), UpdateAlways}});
        // The value is arbitrary; it has to differ from the default so that a lost id would be
        // noticed.
        set.id = 7;
        UpdateSetEditorDialog dialog(&set);
        dialog.nameEditor()->setText(QStringLiteral("  covers "));
        const UpdateTypes types{{ModelDataType(TagItemType::Artwork), KeepExistingAddNew},
                                {ModelDataType(TagItemType::Album), UpdateIfEmpty}};
        // Title is unchecked first, so the result must hold Artwork and Album alone, without the
        // field the set came with.
        dialog.treeView()->setAllChecked(false);
        dialog.treeView()->setSelectedUpdateSet(makeSet(QString(), types));
        dialog.okButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(set.id, 7);
        QCOMPARE(set.name, QStringLiteral("  covers "));
        QCOMPARE(set.updateTypes, types);
    }

    // Add, edit (rename and new fields) and remove in one run of the configure dialog: nothing is
    // stored before OK, then the store and the settings file hold the list.
    void configureAddEditRemove()
    {
        // The order of the three writes fixes the rows the test uses below: kept is row 0, "to
        // rename" row 1 and "to remove" row 2.
        UpdateSet kept = makeSet(QStringLiteral("kept"), {{ModelDataType(TagItemType::Title), UpdateAlways}});
        kept.writeToSettings();
        UpdateSet renamed = makeSet(QStringLiteral("to rename"), {{ModelDataType(TagItemType::Genre), UpdateAlways}});
        renamed.writeToSettings();
        UpdateSet removed = makeSet(QStringLiteral("to remove"), {{ModelDataType(TagItemType::Artist), UpdateAlways}});
        removed.writeToSettings();
        Settings::save_E(QuaveroApp::configFile());

        UpdateSetConfigDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Configure update sets"));
        QCOMPARE(notificationTexts(dialog), QStringList{UiString(0x1d3b926a_msg).toString(true)});
        UpdateSetListSettingEditorWidget *list = dialog.listEditor();
        // Three rows for three stored sets: the built-in one isn't offered for configuring.
        QCOMPARE(list->listWidget()->count(), 3);
        QVERIFY(list->addButton()->isEnabled());
        QVERIFY(list->editButton()->isEnabled());
        // The dialog has to be on screen before the mouse clicks below, which take their position
        // from the laid-out list.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        const UpdateTypes albumOnly{{ModelDataType(TagItemType::Album), UpdateAlways}};
        const UpdateTypes renamedTypes{{ModelDataType(TagItemType::Genre), UpdateIfEmpty},
                                       {ModelDataType(TagItemType::Artwork), UpdateIfBetter}};
        // The answers are queued before the first click, because a click that opens a modal dialog
        // returns only once that dialog is closed. They stand in the order of the clicks: add,
        // edit, remove, three adds and a last edit. Whoever adds a click in between has to put its
        // answer at the same place.
        TestSupport::ModalAnswerer answerer;
        answerer.answerExec("UpdateSetEditorDialog", 0x6747b3c7_msg, [&](QDialog *editor) {
            // A new set starts empty, under its own title.
            [&] {
                // QCOMPARE and QVERIFY leave their function with a plain return on failure, which
                // a lambda returning int can't contain. The inner lambda returns nothing and takes
                // them in; after a failed check the editor is still filled and answered.
                QCOMPARE(editor->windowTitle(), QStringLiteral("Add update set"));
                QCOMPARE(static_cast<UpdateSetEditorDialog *>(editor)->nameEditor()->text(), QString());
                QVERIFY(!static_cast<UpdateSetEditorDialog *>(editor)->okButton()->isEnabled());
            }();
            return fillEditor(QStringLiteral("album only"), albumOnly)(editor);
        });
        answerer.answerExec("UpdateSetEditorDialog", 0x250aaa7a_msg, fillEditor(QStringLiteral("renamed"), renamedTypes));
        answerer.answerQuestion(0xf22f41b6_msg, QMessageBox::Yes);
        // A cancelled add lists nothing; neither does one under a listed name or the built-in
        // set's, whose OK stays disabled.
        answerer.answerExec("UpdateSetEditorDialog", 0x6747b3c7_msg,
                            fillEditor(QStringLiteral("cancelled"), albumOnly, false));
        // "Kept" differs from the listed "kept" by case alone, so the editor must refuse it and
        // fillEditor() returns Rejected.
        answerer.answerExec("UpdateSetEditorDialog", 0x6747b3c7_msg, fillEditor(QStringLiteral("Kept"), albumOnly));
        answerer.answerExec("UpdateSetEditorDialog", 0x6747b3c7_msg,
                            fillEditor(UpdateSet::updateAllSet().name, albumOnly));
        // Editing a set under its own name is fine.
        answerer.answerExec("UpdateSetEditorDialog", 0x250aaa7a_msg, fillEditor(QStringLiteral("kept"), {}));
        list->addButton()->click();
        // The new set is appended and becomes the current row. The list now reads kept, to rename,
        // to remove, album only.
        QCOMPARE(list->listWidget()->currentItem()->text(), QStringLiteral("album only"));
        list->listWidget()->setCurrentRow(1);
        // The item's rectangle is in the coordinates of the viewport, which is also the widget
        // that receives the mouse events of an item view. The clicks go there and not to the list
        // widget.
        const QPoint second = list->listWidget()->visualItemRect(list->listWidget()->item(1)).center();
        QTest::mouseClick(list->listWidget()->viewport(), Qt::LeftButton, {}, second);
        // A double click must open the editor just as the edit button does, and takes the second
        // queued answer.
        QTest::mouseDClick(list->listWidget()->viewport(), Qt::LeftButton, {}, second);
        QCOMPARE(list->listWidget()->item(1)->text(), QStringLiteral("renamed"));
        // Row 2 is "to remove", as the rename left the order alone. Removing it moves "album only"
        // up to this row.
        list->listWidget()->setCurrentRow(2);
        list->removeButton()->click();
        // Three adds in a row: the cancelled one, the one named "Kept" and the one with the
        // built-in set's name. None may leave a row behind.
        list->addButton()->click();
        list->addButton()->click();
        list->addButton()->click();
        list->listWidget()->setCurrentRow(0);
        list->editButton()->click();
        // An answer left over would mean that a click opened no dialog.
        QVERIFY(answerer.isDone());
        QStringList rows;
        for (int i = 0; i < list->listWidget()->count(); ++i)
            rows.append(list->listWidget()->item(i)->text());
        QCOMPARE(rows, (QStringList{"kept", "renamed", "album only"}));
        TestSupport::saveScreenshot(&dialog, QStringLiteral("updatesetconfig"));

        // Nothing stored yet.
        QCOMPARE(storedSets().keys(), (QStringList{"kept", "to remove", "to rename"}));
        dialog.okButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The kept set must have its original fields: the last edit retyped its name and passed no
        // types.
        const QMap<QString, UpdateTypes> expected{
            {"kept", {{ModelDataType(TagItemType::Title), UpdateAlways}}},
            {"renamed", renamedTypes},
            {"album only", albumOnly}};
        QCOMPARE(storedSets(), expected);
        // The edited set is found under the id it had before, so a rename updates the stored entry
        // and doesn't replace it with a new one.
        QCOMPARE(UpdateSet::updateSetMap().value(renamed.id).name, QStringLiteral("renamed"));
        QVERIFY(!UpdateSet::updateSetMap().contains(removed.id));
        // The file has the order of the rows in the dialog, with the added set last, not the
        // alphabetical order of storedSets().
        QCOMPARE(updateSetsInFile(QuaveroApp::configFile()),
                 (QList<QPair<QString, QString>>{{"kept", UpdateSet::dataString(expected.value("kept"))},
                                                 {"renamed", UpdateSet::dataString(renamedTypes)},
                                                 {"album only", UpdateSet::dataString(albumOnly)}}));
    }

    // Cancel after changes: the store and the file stay as they were.
    void configureCancel()
    {
        UpdateSet kept = makeSet(QStringLiteral("kept"), {{ModelDataType(TagItemType::Title), UpdateAlways}});
        kept.writeToSettings();
        Settings::save_E(QuaveroApp::configFile());
        // A file that can't be opened gives an empty array, which the check below refuses.
        // Otherwise the final comparison could start from nothing.
        const QByteArray before = [] {
            QFile file(QuaveroApp::configFile());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QVERIFY(!before.isEmpty());

        UpdateSetConfigDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        {
            TestSupport::ModalAnswerer answerer;
            answerer.answerExec("UpdateSetEditorDialog", 0x6747b3c7_msg,
                                fillEditor(QStringLiteral("added"), {{ModelDataType(TagItemType::Album), UpdateAlways}}));
            answerer.answerExec("UpdateSetEditorDialog", 0x250aaa7a_msg,
                                fillEditor(QStringLiteral("renamed"), {}));
            answerer.answerQuestion(0xf22f41b6_msg, QMessageBox::Yes);
            // The added set goes to row 1, then row 0 is renamed and removed. So one change of
            // each kind is pending when the dialog is cancelled.
            dialog.listEditor()->addButton()->click();
            dialog.listEditor()->listWidget()->setCurrentRow(0);
            dialog.listEditor()->editButton()->click();
            dialog.listEditor()->removeButton()->click();
            QVERIFY(answerer.isDone());
        }
        // One stored set plus one added minus one removed leaves one row. The changes are in the
        // list at this point, so the cancel has something to discard.
        QCOMPARE(dialog.listEditor()->listWidget()->count(), 1);
        dialog.cancelButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(storedSets(), (QMap<QString, UpdateTypes>{{"kept", {{ModelDataType(TagItemType::Title), UpdateAlways}}}}));
        QFile file(QuaveroApp::configFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Comparing the bytes also catches a save that would write the same sets in another form.
        QCOMPARE(file.readAll(), before);
    }

    // A folder where the settings file goes: OK logs and shows the failure and stays open; a
    // second OK once the file can be written stores the added set once.
    void configureFailedSave()
    {
        const QString path = QuaveroApp::configFile();
        // The file has to go first, because a folder can't be made under a name that is taken.
        // Opening a folder for writing fails, so the save fails without any change of permissions.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
        UpdateSetConfigDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        {
            TestSupport::ModalAnswerer answerer;
            answerer.answerExec("UpdateSetEditorDialog", 0x6747b3c7_msg,
                                fillEditor(QStringLiteral("album only"), {{ModelDataType(TagItemType::Album), UpdateAlways}}));
            dialog.listEditor()->addButton()->click();
            QVERIFY(answerer.isDone());
        }
        {
            TestSupport::ModalAnswerer answerer;
            // The logger is in place before OK is pressed, so it collects what the failed save
            // logs. The dialog shown to the user and the log must carry the same message id.
            BufferedLogger logger;
            answerer.answerExec("LogMessageDialog", 0x6aefddbe_msg, QDialog::Accepted);
            dialog.okButton()->click();
            QVERIFY(answerer.isDone());
            QVERIFY(logger.containsId(0x6aefddbe_msg));
        }
        QVERIFY(dialog.isVisible());
        // The set is already in the store although the file couldn't be written. The second OK
        // therefore meets a set that is stored, and must not add it again.
        QCOMPARE(storedSets().keys(), QStringList{"album only"});

        // With the folder gone the path is free, and the second OK can create the file.
        QVERIFY(QDir(path).removeRecursively());
        dialog.okButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(storedSets().keys(), QStringList{"album only"});
        QCOMPARE(updateSetsInFile(path).size(), 1);
        // The size alone wouldn't do, since an unreadable file gives one entry too; the name tells
        // them apart.
        QCOMPARE(updateSetsInFile(path).first().first, QStringLiteral("album only"));
    }

    // The selector's link opens the configure dialog; a set added there is listed at once.
    void selectorConfigureLink()
    {
        UpdateSetSelectorWidget selector(true, ModelDataTypeTreeViewFlag::UpdateTypeComboBoxes,
                                         DataTypeModelFlag::TagItemsWithoutText);
        selector.setDataTypes(ModelDataType::byTypeCategories({ModelDataTypeCategory::TagField}));
        QVERIFY(selector.configureLabel()->isEnabled());
        // init() has emptied the store, so the single row is the built-in set.
        QCOMPARE(selector.listWidget()->count(), 1);
        const UpdateTypes albumOnly{{ModelDataType(TagItemType::Album), UpdateAlways}};
        TestSupport::ModalAnswerer answerer;
        // The configure dialog opens first and its work then clicks the add button, so its answer
        // stands ahead of the editor's. The third answer belongs to the second activation of the
        // link.
        answerer.answerExec("UpdateSetConfigDialog", 0x478dbf1a_msg,
                            workConfigDialog([](UpdateSetListSettingEditorWidget *list) { list->addButton()->click(); }));
        answerer.answerExec("UpdateSetEditorDialog", 0x6747b3c7_msg, fillEditor(QStringLiteral("album only"), albumOnly));
        // Cancelled: the list stays.
        answerer.answerExec("UpdateSetConfigDialog", 0x478dbf1a_msg,
                            workConfigDialog([](UpdateSetListSettingEditorWidget *) {}, false));
        // The signal is emitted directly, which spares the test from finding the link's place on
        // the label. The slot runs the dialog before the call returns, so the selector's list can
        // be checked right after.
        emit selector.configureLabel()->linkActivated(QStringLiteral("."));
        QCOMPARE(selector.listWidget()->count(), 2);
        // The added set follows the built-in one, which stays in row 0.
        QCOMPARE(selector.listWidget()->item(1)->text(), QStringLiteral("album only"));
        emit selector.configureLabel()->linkActivated(QStringLiteral("."));
        QVERIFY(answerer.isDone());
        QCOMPARE(selector.listWidget()->count(), 2);
        QCOMPARE(updateSetsInFile(QuaveroApp::configFile()).size(), 1);
    }
};

} // namespace UpdateSetDialogsTests

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc file has to be included
// at the end, after the definition.
QUAVERO_TEST_APP_MAIN(UpdateSetDialogsTests::TestUpdateSetDialogs)
#include "tst_updatesetdialogs.moc"
