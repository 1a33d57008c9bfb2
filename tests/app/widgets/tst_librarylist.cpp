// The music library list and its editor, and the "configure destination folders" command that
// shows them: adding through the new-library wizard, editing, removing, the default mark, and the
// settings file saved after each change.
#include "support/MainWindowTest.h"
#include "support/ModalAnswerer.h"
#include "support/Screenshot.h"
#include "support/TestMain.h"

#include "app/dialogs/LibraryConfigDialog.h"
#include "app/dialogs/LibraryEditorDialog.h"
#include "app/dialogs/LibraryGeneralSettingsPage.h"
#include "app/library/MusicLibrary.h"
#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMenuActions.h"
#include "app/widgets/LibraryListSettingEditorWidget.h"
#include "app/widgets/LibraryListWidget.h"
#include "app/wizards/AddNewLibraryWizard.h"
#include "coreutil/MessageId.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtLineEdit.h"

#include <QAction>
#include <QDomDocument>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace LibraryListTests {

namespace {

// The names of the libraries in the settings file on disk, read by a fresh parser.
QStringList storedNames()
{
    QFile file(QuaveroApp::configFile());
    QDomDocument document;
    // The marker differs from an empty list, so a missing or broken file cannot pass for one
    // without libraries.
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return {QStringLiteral("<unreadable>")};
    QStringList names;
    const QDomNodeList libraries = document.documentElement()
                                       .firstChildElement(QStringLiteral("libraries"))
                                       .elementsByTagName(QStringLiteral("library"));
    for (int i = 0; i < libraries.size(); ++i)
        names << libraries.at(i).firstChildElement(QStringLiteral("name")).text();
    return names;
}

QStringList rows(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The text of a row whose library is the default: the name, a space and the translated mark. The
// mark is for display only; the stored name does not have it.
QString defaultMark(const QString &name)
{
    return name + QLatin1Char(' ') + UiString(0x908fc98d_msg).toString(false);
}

// Four digits, in order: edit enabled, remove enabled, default enabled, default checked. "1110" is
// thus a selected library that is not the default, and "0000" is no selection.
QString buttonStates(const LibraryListSettingEditorWidget &editor)
{
    return QString::number(editor.editButton()->isEnabled()) + QString::number(editor.removeButton()->isEnabled())
           + QString::number(editor.defaultButton()->isEnabled())
           + QString::number(editor.defaultButton()->isChecked());
}

} // namespace

// The slots build on each other and must run in the order declared: the libraries and the default
// key left by one are the starting point of the next. First, Second and Third are added, Third is
// removed, First becomes Renamed, and the menu test adds one more. Running a later slot alone
// fails.
class TestLibraryList : public QObject
{
    Q_OBJECT

private:
    // Holds the settings file and the library folders for the whole run; the directory is removed
    // together with the test object.
    QTemporaryDir _home;

    // Answers the next new-library wizard with a library of the name in the temporary folder,
    // accepted on its finish page with the defaults.
    void answerWizard(TestSupport::ModalAnswerer &answerer, const QString &name)
    {
        const QString root = _home.filePath(QStringLiteral("Music/") + name);
        // Name and root are captured by value, because the answer runs only when the wizard opens,
        // after this function has returned.
        answerer.answerExec("AddNewLibraryWizard", 0xcba59a1b_msg, [name, root](QDialog *dialog) {
            auto *wizard = static_cast<AddNewLibraryWizard *>(dialog);
            // The first click leaves the opening page for the general one. Once the fields are
            // filled, two more lead to the finish page, where OK accepts. A page added to the
            // wizard changes the number of clicks needed.
            wizard->nextButton()->click();
            wizard->generalPage()->nameEdit()->setText(name);
            wizard->generalPage()->rootPathEdit()->setText(root);
            wizard->nextButton()->click();
            wizard->nextButton()->click();
            wizard->okButton()->click();
            return wizard->result();
        });
    }

private slots:
    void initTestCase()
    {
        TestSupport::prepareMainWindowEnvironment(_home.path());
        PartialDateTime::registerMetaType();
        // Later slots overwrite, delete and recreate this file, so it must lie in the temporary
        // folder and not be the user's own. A failure here keeps Qt Test from running the other
        // slots.
        QVERIFY(QuaveroApp::configFile().startsWith(_home.path()));
    }

    // Has to come before the first library is added, as the list is filled from the shared
    // settings.
    void emptyList()
    {
        LibraryListSettingEditorWidget editor;
        QCOMPARE(editor.listWidget()->count(), 0);
        QCOMPARE(editor.listWidget()->currentRow(), -1);
        QCOMPARE(editor.listWidget()->selectedLibrary(), nullptr);
        QVERIFY(editor.addButton()->isEnabled());
        QCOMPARE(buttonStates(editor), QStringLiteral("0000"));
    }

    // Each library added through the wizard is the current last row and in the file on disk.
    void addThroughWizard()
    {
        LibraryListSettingEditorWidget editor;
        TestSupport::ModalAnswerer answerer;
        // The answers are queued before the first click and used up in this order, one for each
        // wizard that opens.
        answerWizard(answerer, QStringLiteral("First"));
        answerWizard(answerer, QStringLiteral("Second"));
        answerWizard(answerer, QStringLiteral("Third"));
        for (int i = 0; i < 3; ++i) {
            editor.addButton()->click();
            QCOMPARE(editor.listWidget()->currentRow(), i);
        }
        // Confirms that all three wizards really opened; an answer left over would mean that a
        // click did nothing.
        QVERIFY(answerer.isDone());
        QCOMPARE(rows(editor.listWidget()), (QStringList{"First", "Second", "Third"}));
        QCOMPARE(storedNames(), (QStringList{"First", "Second", "Third"}));
        // Accepting the wizard also creates the library's folder on disk.
        QVERIFY(QFileInfo(_home.filePath(QStringLiteral("Music/Second"))).isDir());
        QCOMPARE(buttonStates(editor), QStringLiteral("1110"));
        // A cancelled wizard adds nothing.
        answerer.answerExec("AddNewLibraryWizard", 0xcba59a1b_msg, QDialog::Rejected);
        editor.addButton()->click();
        QCOMPARE(editor.listWidget()->count(), 3);
    }

    void defaultButton()
    {
        LibraryListSettingEditorWidget editor;
        LibraryListWidget *list = editor.listWidget();
        QCOMPARE(list->currentRow(), 0);
        const int firstId = list->libraries().at(0)->id();
        // The button works as a toggle on the current row: this click sets the default, the next
        // one takes it away.
        editor.defaultButton()->click();
        QCOMPARE(rows(list), (QStringList{defaultMark("First"), "Second", "Third"}));
        QCOMPARE(Settings::intValue(MusicLibrary::librariesDefaultLibrarySetting), firstId);
        QCOMPARE(buttonStates(editor), QStringLiteral("1111"));
        TestSupport::saveScreenshot(&editor, QStringLiteral("librarylist-default"));
        editor.defaultButton()->click();
        // Taking the default away removes the key itself; no placeholder id is left in the
        // settings.
        QCOMPARE(Settings::count(MusicLibrary::librariesDefaultLibrarySetting), 0);
        QCOMPARE(rows(list), (QStringList{"First", "Second", "Third"}));
        // First is the default again before the row changes, which shows that the checked state
        // follows the selected row and does not stick to the button.
        editor.defaultButton()->click();
        list->setCurrentRow(2);
        QCOMPARE(buttonStates(editor), QStringLiteral("1110"));
        editor.defaultButton()->click();
        // There is one default at a time: choosing Third takes the mark from First without a
        // separate click.
        QCOMPARE(rows(list), (QStringList{"First", "Second", defaultMark("Third")}));
        QCOMPARE(Settings::intValue(MusicLibrary::librariesDefaultLibrarySetting), list->libraries().at(2)->id());
        // Stored in the file too.
        Settings::load_E(QuaveroApp::configFile());
        QCOMPARE(Settings::intValue(MusicLibrary::librariesDefaultLibrarySetting), list->libraries().at(2)->id());
    }

    // No keeps everything; Yes removes the library from list and settings, never its folder; a
    // default key naming it marks no row, and another default can be chosen.
    void remove()
    {
        LibraryListSettingEditorWidget editor;
        LibraryListWidget *list = editor.listWidget();
        list->setCurrentRow(2);
        TestSupport::ModalAnswerer answerer;
        // The same question is asked twice; the first click gets No and must leave all three rows,
        // the second gets Yes.
        answerer.answerQuestion(0xc04c3610_msg, QMessageBox::No);
        answerer.answerQuestion(0xc04c3610_msg, QMessageBox::Yes);
        editor.removeButton()->click();
        QCOMPARE(list->count(), 3);
        editor.removeButton()->click();
        QVERIFY(answerer.isDone());
        QCOMPARE(rows(list), (QStringList{"First", "Second"}));
        QCOMPARE(storedNames(), (QStringList{"First", "Second"}));
        QVERIFY(QFileInfo(_home.filePath(QStringLiteral("Music/Third"))).isDir());
        // Third was the default when it was removed. Its key stays behind and matches no row,
        // which is why neither name above carries the mark.
        QCOMPARE(Settings::count(MusicLibrary::librariesDefaultLibrarySetting), 1);
        QCOMPARE(list->currentRow(), 0);
        list->setCurrentRow(1);
        editor.defaultButton()->click();
        QCOMPARE(rows(list), (QStringList{"First", defaultMark("Second")}));
        // The new choice replaces the leftover id of the removed library.
        QCOMPARE(Settings::intValue(MusicLibrary::librariesDefaultLibrarySetting), list->libraries().at(1)->id());
    }

    // A double click opens the editor; accepting it stores the library and saves the file.
    void edit()
    {
        LibraryListSettingEditorWidget editor;
        LibraryListWidget *list = editor.listWidget();
        editor.show();
        // The mouse events below need a window that is really shown, with its rows laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        TestSupport::ModalAnswerer answerer;
        // The double click gets this rejection, which must leave the rows as they are; the edit
        // button gets the next answer, which renames the library.
        answerer.answerExec("LibraryEditorDialog", 0x8e0f2a61_msg, QDialog::Rejected);
        answerer.answerExec("LibraryEditorDialog", 0x8e0f2a61_msg, [](QDialog *dialog) {
            // Relies on the general page being the first one registered; for another type the cast
            // gives null and the next line crashes.
            auto *general = qobject_cast<LibraryGeneralSettingsPage *>(
                static_cast<LibraryEditorDialog *>(dialog)->registeredPages().first());
            general->nameEdit()->setText(QStringLiteral("Renamed"));
            dialog->accept();
            return dialog->result();
        });
        // The rectangle is in viewport coordinates, so the clicks go to the viewport and not to
        // the list itself.
        const QRect first = list->visualItemRect(list->item(0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
        QCOMPARE(rows(list), (QStringList{"First", defaultMark("Second")}));
        list->setCurrentRow(0);
        editor.editButton()->click();
        QVERIFY(answerer.isDone());
        QCOMPARE(rows(list), (QStringList{"Renamed", defaultMark("Second")}));
        QCOMPARE(list->currentRow(), 0);
        // Only the name changes in the file: the order stays, and Second is stored without its
        // mark.
        QCOMPARE(storedNames(), (QStringList{"Renamed", "Second"}));
    }

    // A settings file that cannot be written: the message after each change, the change kept.
    void failingSave()
    {
        const QString file = QuaveroApp::configFile();
        QVERIFY(QFile::remove(file));
        // A directory in the file's place makes opening it for writing fail, even for a user whom
        // file permissions would not stop.
        QVERIFY(QDir().mkpath(file));
        LibraryListSettingEditorWidget editor;
        TestSupport::ModalAnswerer answerer;
        // Two changes follow, setting and clearing the default, and each save that fails shows its
        // own message; hence two answers.
        answerer.answerExec("LogMessageDialog", 0xc3c08298_msg, QDialog::Accepted);
        answerer.answerExec("LogMessageDialog", 0xc3c08298_msg, QDialog::Accepted);
        editor.defaultButton()->click();
        QCOMPARE(rows(editor.listWidget()), (QStringList{defaultMark("Renamed"), "Second"}));
        editor.defaultButton()->click();
        QVERIFY(answerer.isDone());
        QCOMPARE(rows(editor.listWidget()), (QStringList{"Renamed", "Second"}));
        // Removing a directory works only while it is empty, so this also shows that the failed
        // saves left nothing in it. The path must be free before the next save.
        QVERIFY(QDir().rmdir(file));
        // Writes the file anew from memory, which proves that the libraries outlived the failed
        // saves.
        editor.saveSettings();
        QCOMPARE(storedNames(), (QStringList{"Renamed", "Second"}));
    }

    // The application menu's command: the dialog with its note and one button; a library added
    // in it is stored, whatever closes the dialog.
    void configureCommand()
    {
        QVERIFY(TestSupport::showMainWindow(_home.path()));
        QAction *action = AppMenuActions::editLibrariesAction();
        QVERIFY(action->isEnabled());
        TestSupport::ModalAnswerer answerer;
        // The answer runs inside the trigger call below, while the dialog is open, so capturing
        // the local answerer by reference holds.
        answerer.answerExec("LibraryConfigDialog", 0x590caae0_msg, [this, &answerer](QDialog *dialog) {
            auto *config = static_cast<LibraryConfigDialog *>(dialog);
            // The QtTest macros return without a value and cannot be used in a lambda that returns
            // int. A mismatch leaves early instead: no library is added, and the comparison of
            // stored names after the trigger fails.
            if (!config->okButton()->isVisible() || config->cancelButton()->isVisible())
                return int(QDialog::Rejected);
            if (config->okButton()->text() != UiString(0x615f01ff_msg).toString(true))
                return int(QDialog::Rejected);
            const QString note = UiString(0xe8ebd9a2_msg).toString(true) + QLatin1Char(' ')
                                 + UiString(0x3609461a_msg).toString(true);
            // The label holds rich text, so the plain messages are escaped before the search.
            if (!config->notificationLabel()->text().contains(note.toHtmlEscaped()))
                return int(QDialog::Rejected);
            // Queued only now, because the wizard opens on top of this dialog while its own answer
            // is still running.
            answerWizard(answerer, QStringLiteral("From the menu"));
            config->listEditor()->addButton()->click();
            TestSupport::saveScreenshot(config, QStringLiteral("libraryconfigdialog"));
            // Closing by rejection must not undo the addition: the library was stored when its
            // wizard was accepted.
            config->reject();
            return config->result();
        });
        action->trigger();
        QVERIFY(answerer.isDone());
        QCOMPARE(storedNames(), (QStringList{"Renamed", "Second", "From the menu"}));
        QVERIFY(QFileInfo(_home.filePath(QStringLiteral("Music/From the menu"))).isDir());
        // One call for the dialog and one for the wizard nested in it, the outer one listed first.
        QCOMPARE(answerer.calls().size(), 2);
        QCOMPARE(answerer.calls().at(0).className, QStringLiteral("LibraryConfigDialog"));
    }
};

} // namespace LibraryListTests

QUAVERO_TEST_MAIN(LibraryListTests::TestLibraryList)
#include "tst_librarylist.moc"
