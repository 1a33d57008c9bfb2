// The library pages: building and reading once, the general page's input rules, move offer and
// writing, the tagging page, and the naming pattern pages.
#include "support/LibraryFiles.h"
#include "support/ModalAnswerer.h"
#include "support/Screenshot.h"
#include "support/TestMain.h"

#include "app/dialogs/LibraryAlbumRenamingSettingsPage.h"
#include "app/dialogs/LibraryCompilationRenamingSettingsPage.h"
#include "app/dialogs/LibraryGeneralSettingsPage.h"
#include "app/dialogs/LibraryTracksRenamingSettingsPage.h"
#include "app/dialogs/LibraryTaggingSettingsPage.h"
#include "app/library/FsMusicLibrary.h"
#include "app/widgets/FilePatternEditorWidget.h"
#include "app/widgets/FolderPatternEditorWidget.h"
#include "coreutil/FileSystem.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtLineEdit.h"
#include "guiutil/TreeViewDialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QToolButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace LibraryPagesTests {

namespace {

// "E:", "W:" or "I:" and the text of each notification, in order.
QStringList notificationList(const CommonDialogPage::InputStatus &status)
{
    QStringList list;
    for (const UserNotification &notification : status.notifications) {
        // Any type other than Error and Warning falls through to "I:", so a message type added
        // later would be listed here as information.
        const char *kind = notification.type == MessageType::Error     ? "E:"
                           : notification.type == MessageType::Warning ? "W:"
                                                                       : "I:";
        list << QLatin1String(kind) + notification.text;
    }
    return list;
}

// Builds an expected text in the same form as notificationList, so the two can be compared as
// whole strings. Placeholders in the message stay in the result, and callers that need them filled
// call arg on it.
QString message(const char *kind, unsigned int id)
{
    return QLatin1String(kind) + UiString(id).toString(true);
}

// Makes the missing parent folders first, because opening a file for writing does not create them,
// and leaves an empty file. A failing QVERIFY leaves only this helper: the test is marked as
// failed, but the calling function goes on.
void makeFile(const QString &path)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Kind 0 is the album page, 1 the compilation page and any other number the tracks page. The
// numbers must agree with libraryPattern, or a page would be compared with another page's pattern.
// The page gets no parent, so the caller has to delete it.
LibraryRenamingSettingsPage *renamingPage(int kind, MusicLibrary *library)
{
    if (kind == 0)
        return new LibraryAlbumRenamingSettingsPage(library, nullptr);
    if (kind == 1)
        return new LibraryCompilationRenamingSettingsPage(library, nullptr);
    return new LibraryTracksRenamingSettingsPage(library, nullptr);
}

// Pairs each kind with the pattern that the page from renamingPage edits: 0 with single artist
// albums, 1 with various artist albums, the rest with tracks outside albums.
const NamingPattern &libraryPattern(int kind, const MusicLibrary &library)
{
    return kind == 0   ? library.singleArtistAlbumsPattern()
           : kind == 1 ? library.variousArtistAlbumsPattern()
                       : library.nonAlbumTracksPattern();
}

// Compares field by field, so a failure reports which of the two differs. As in makeFile, a
// failure returns to the caller, which then continues with its next line.
void compareBasicPatterns(const BasicNamingPattern &actual, const BasicNamingPattern &expected)
{
    QCOMPARE(actual.isSimple, expected.isSimple);
    QCOMPARE(actual.levels, expected.levels);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills a table, and the slot of the same name without the ending then runs once for each row. The
// pages read other libraries and the interface language from state shared by the whole process, so
// tests that change it put it back or work on libraries of their own.
class TestLibraryPages : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, not before each one, so what it prepares is
    // shared by all tests and their rows.
    void initTestCase() { TestSupport::prepareLibraryTests(); }

    // A page is built and read on its first show only, and an unshown one writes nothing.
    void pagesLoadOnce()
    {
        FsMusicLibrary library;
        // The value is set before the page exists, so that the check box can later be traced back
        // to it.
        library.setRetagFiles(false);
        auto *tagging = new LibraryTaggingSettingsPage(&library, nullptr);
        auto *general = new LibraryGeneralSettingsPage(&library, nullptr);
        QVERIFY(!tagging->isLoaded());
        // The check box does not exist before the first show, so callers must expect null from an
        // unloaded page.
        QCOMPARE(tagging->updateCheckBox(), nullptr);
        QVERIFY(tagging->inputStatus().valid);
        // Neither page is loaded yet, so both must be skipped. Writing them anyway would have no
        // widgets to read from and could overwrite the library's values.
        LibraryEditorDialogPage::writeLoadedPages({tagging, general});
        QCOMPARE(library.retagFiles(), false);
        QCOMPARE(library.name(), QString());

        TreeViewDialog dialog;
        // Setting the pages shows the first one, which loads it. The second stays unloaded until
        // it becomes the current page.
        dialog.setTopLevelPages({tagging, general});
        QVERIFY(tagging->isLoaded());
        QVERIFY(!general->isLoaded());
        QCheckBox *box = tagging->updateCheckBox();
        QVERIFY(!box->isChecked());
        // Changes the library behind the page's back. If coming back to the page read the library
        // again, the box would now be checked; if the page were built again, the pointer would
        // differ.
        library.setRetagFiles(true);
        dialog.setCurrentPage(general);
        dialog.setCurrentPage(tagging);
        QCOMPARE(tagging->updateCheckBox(), box);
        QVERIFY(!box->isChecked());
    }

    // Each row has two expected results, one for each case rule. Only the "letter case" row tells
    // them apart: "/M/Lib" and "/M/lib" are two folders when case counts and one when it does not.
    void rootPathComparison_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("changedSensitive");
        QTest::addColumn<bool>("changedInsensitive");
        QTest::newRow("same") << "/M/Lib" << "/M/Lib" << false << false;
        QTest::newRow("trailing slash") << "/M/Lib" << "/M/Lib/" << false << false;
        QTest::newRow("dot segment") << "/M/Lib" << "/M/./Lib" << false << false;
        QTest::newRow("letter case") << "/M/Lib" << "/M/lib" << true << false;
        QTest::newRow("other folder") << "/M/Lib" << "/M/Other" << true << true;
        // With nothing stored, any entered path counts as a change under both rules.
        QTest::newRow("nothing stored") << "" << "/M/Lib" << true << true;
    }

    void rootPathComparison()
    {
        QFETCH(QString, stored);
        QFETCH(QString, entered);
        QFETCH(bool, changedSensitive);
        QFETCH(bool, changedInsensitive);
        // The case rule is an argument and not taken from the machine, so both kinds of file
        // system are covered wherever the test runs.
        QCOMPARE(LibraryGeneralSettingsPage::hasRootPathChanged(stored, entered, Qt::CaseSensitive), changedSensitive);
        QCOMPARE(LibraryGeneralSettingsPage::hasRootPathChanged(stored, entered, Qt::CaseInsensitive),
                 changedInsensitive);
    }

    // The note of a new library names the other program once, without a second "for example".
    void newLibraryNote_data()
    {
        QTest::addColumn<QLocale>("language");
        // This text must occur in the note, while the one in the next column must not. The German
        // note, for example, must have "(z. B. iTunes)" but not "wie z. B.".
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("doubled");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "(like iTunes)" << "e.g.";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "(z. B. iTunes)" << "wie z. B.";
    }

    void newLibraryNote()
    {
        QFETCH(QLocale, language);
        QFETCH(QString, named);
        QFETCH(QString, doubled);
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        // The translations are global, so this switches the language for the whole process and not
        // just for this message.
        UiString::createTranslations_E(language, english);
        const QString note = UiString(0x6205dcde_msg).toString(true);
        // English comes back before the check, because a failing QVERIFY2 returns at once and
        // would leave the later tests, which compare message texts, running in German.
        UiString::createTranslations_E(english, english);
        QVERIFY2(note.contains(named) && !note.contains(doubled), qPrintable(note));
    }

    // "$T" stands for the temporary folder, which holds "Stored" (the library's root, not empty),
    // "Full" (not empty) and "Empty".
    void generalStatus_data()
    {
        // Id 3 stands for a stored library and -1 for a new one, which gets the extra note
        // 0x6205dcde.
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("valid");
        // The texts are looked up while the table is being built, so the language has to be the
        // same here and when the rows run.
        const QString nameMissing = message("E:", 0x749aacb6_msg);
        const QString pathMissing = message("E:", 0x3bea9788_msg);
        const QString notAbsolute = message("E:", 0xb1160030_msg);
        const QString notEmpty = message("W:", 0xaef813c5_msg);
        const QString created = message("I:", 0x17b7f0e9_msg);
        const QString newLibrary = message("I:", 0x6205dcde_msg);
        // "Stored" holds a file, yet there is no warning: the library's own root may be full,
        // while the equally full "$T/Full" further down gets one.
        QTest::newRow("stored root") << 3 << "Sorted" << "$T/Stored" << QStringList() << true;
        // A name of blanks only counts as missing. Blanks around a real name, as in the next row,
        // are accepted.
        QTest::newRow("blank name") << 3 << "   " << "$T/Stored" << QStringList{nameMissing} << false;
        QTest::newRow("name with blanks") << 3 << " Sorted " << "$T/Stored" << QStringList() << true;
        QTest::newRow("empty path") << 3 << "Sorted" << "  " << QStringList{pathMissing} << false;
        // The file system's root is absolute, but it is refused with the same message as a
        // relative path.
        QTest::newRow("root") << 3 << "Sorted" << "/" << QStringList{notAbsolute} << false;
        QTest::newRow("relative") << 3 << "Sorted" << "Music/Sorted" << QStringList{notAbsolute} << false;
        // The NUL is put in with arg because a plain C string would end at it, and the row would
        // then test "$T/Sto" instead.
        QTest::newRow("NUL") << 3 << "Sorted" << QStringLiteral("$T/Sto%1red").arg(QChar(0)) << QStringList{notAbsolute}
                             << false;
        QTest::newRow("tab") << 3 << "Sorted" << "$T/New\tFolder" << QStringList{notAbsolute} << false;
        // A path that starts with "~" is accepted as absolute. The odd folder name makes it very
        // unlikely to exist, which the message about a folder to be created depends on; this test
        // only asks for the status and writes nothing.
        QTest::newRow("home") << 3 << "Sorted" << "~/quavero-no-such-folder-4d1e" << QStringList{created} << true;
        // Backslashes and a trailing separator lead to the stored root too, so this row expects no
        // message at all.
        QTest::newRow("backslashes") << 3 << "Sorted" << "$T\\Stored\\" << QStringList() << true;
        // A full folder that is not the library's own only brings a warning, and the input stays
        // valid.
        QTest::newRow("other full folder") << 3 << "Sorted" << "$T/Full" << QStringList{notEmpty} << true;
        QTest::newRow("other empty folder") << 3 << "Sorted" << "$T/Empty" << QStringList() << true;
        QTest::newRow("missing folder") << 3 << "Sorted" << "$T/Missing" << QStringList{created} << true;
        // The lists are compared in order, so the note on the new library has to come after the
        // messages about name and path.
        QTest::newRow("new library") << -1 << "Sorted" << "$T/Missing" << QStringList{created, newLibrary} << true;
        // The checks do not stop at the first error: name and path are both reported, and the
        // information is still added to invalid input.
        QTest::newRow("all wrong") << -1 << "" << "" << QStringList{nameMissing, pathMissing, newLibrary} << false;
        // A file where the folder should be, or above it, leaves no folder to make.
        const auto fileThere = [](const QString &file) {
            // Leaves "$T" in the text, since the temporary folder does not exist while the table
            // is built. The test puts the real path in later.
            return QLatin1String("E:") + UiString(0x5e0b7a93_msg).arg(file).toString(true);
        };
        QTest::newRow("file at the path") << 3 << "Sorted" << "$T/Full/b.mp3" << QStringList{fileThere("$T/Full/b.mp3")}
                                          << false;
        // The message names the file that is in the way and not the path entered: for
        // "$T/Full/b.mp3/Sorted/Music" that is "$T/Full/b.mp3". No message about creating the
        // folder is expected beside it.
        QTest::newRow("file above the path") << -1 << "Sorted" << "$T/Full/b.mp3/Sorted/Music"
                                             << QStringList{fileThere("$T/Full/b.mp3"), newLibrary} << false;
    }

    void generalStatus()
    {
        QFETCH(int, id);
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(QStringList, expected);
        QFETCH(bool, valid);
        QTemporaryDir dir;
        makeFile(dir.filePath(QStringLiteral("Stored/a.mp3")));
        makeFile(dir.filePath(QStringLiteral("Full/b.mp3")));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("Empty"))));
        FsMusicLibrary library;
        library.setId(id);
        library.setName(QStringLiteral("Sorted"));
        library.setRootPath(dir.filePath(QStringLiteral("Stored")));
        LibraryGeneralSettingsPage page(&library, nullptr);
        // The title depends on the id alone and is available before the page is loaded.
        QCOMPARE(page.title(), UiString(id == -1 ? 0x24664247_msg : 0x9942d69e_msg).toString(true));
        // No dialog shows this page, so the test loads it by hand before it types into the edits.
        page.load();
        page.nameEdit()->setText(name);
        // QFETCH gives a local copy, so replacing "$T" here changes this run only and not the
        // table.
        page.rootPathEdit()->setText(path.replace(QStringLiteral("$T"), dir.path()));
        const CommonDialogPage::InputStatus status = page.inputStatus();
        QCOMPARE(notificationList(status).replaceInStrings(QStringLiteral("$T"), dir.path()),
                 expected.replaceInStrings(QStringLiteral("$T"), dir.path()));
        QCOMPARE(status.valid, valid);
    }

    // One destination folder per root folder, whatever their names, and none inside another's: a
    // root that a stored library has already, one inside it or one above it, however it is
    // written, is refused with the message of that relation; another is not. The stored library
    // "Mein sortierter Musikordner" has the root "$T/Taken" (or "$T/Missing/Sorted", not made
    // yet); "$T/Link" leads to "$T/Taken", "$T/LinkToMissing" to "$T/Missing".
    void rootOfAnotherLibrary_data()
    {
        QTest::addColumn<int>("id"); // of the library edited: -1 a new one, 3 a stored one
        QTest::addColumn<QString>("storedRoot");
        QTest::addColumn<QString>("path");
        QTest::addColumn<unsigned int>("refusal"); // the message id, 0 for none
        const unsigned int same = 0xd39c1c30_msg;
        const unsigned int inside = 0xa1edcd2a_msg;
        const unsigned int above = 0x43543e78_msg;
        // A new and a stored library are refused alike, so several relations are tested with both
        // ids.
        QTest::newRow("new, same root") << -1 << "Taken" << "$T/Taken" << same;
        QTest::newRow("stored, same root") << 3 << "Taken" << "$T/Taken" << same;
        QTest::newRow("trailing slash") << -1 << "Taken" << "$T/Taken/" << same;
        // "$T/./Other/../Taken" comes down to "$T/Taken" once the dots are resolved.
        QTest::newRow("dot segments") << -1 << "Taken" << "$T/./Other/../Taken" << same;
        QTest::newRow("backslashes") << -1 << "Taken" << "$T\\Taken" << same;
        QTest::newRow("symbolic link") << -1 << "Taken" << "$T/Link" << same;
        QTest::newRow("missing root, same path") << -1 << "Missing/Sorted" << "$T/Missing/Sorted" << same;
        // The link exists but "Sorted" below it does not. The existing part has to be resolved to
        // "$T/Missing" and the missing rest kept, which gives "$T/Missing/Sorted".
        QTest::newRow("missing root below a link") << -1 << "Missing/Sorted" << "$T/LinkToMissing/Sorted" << same;
        QTest::newRow("inside it") << -1 << "Taken" << "$T/Taken/Artists" << inside;
        QTest::newRow("stored, inside it") << 3 << "Taken" << "$T/Taken/Artists" << inside;
        QTest::newRow("inside it, double slashes") << -1 << "Taken" << "$T//Taken//Artists/" << inside;
        QTest::newRow("inside it through a link") << -1 << "Taken" << "$T/Link/Artists" << inside;
        QTest::newRow("deep inside it") << -1 << "Taken" << "$T/Taken/A/B/C" << inside;
        QTest::newRow("inside a missing root") << -1 << "Missing/Sorted" << "$T/LinkToMissing/Sorted/Inner" << inside;
        // "$T" is the temporary folder itself, which directly holds "Taken", so the stored root
        // would end up inside the new one.
        QTest::newRow("its parent") << -1 << "Taken" << "$T" << above;
        QTest::newRow("its parent, trailing slash") << 3 << "Taken" << "$T/" << above;
        QTest::newRow("above a missing root") << -1 << "Missing/Sorted" << "$T/Missing" << above;
        QTest::newRow("above a missing root through a link") << -1 << "Missing/Sorted" << "$T/LinkToMissing" << above;
        // The value has to be 0u: Qt Test requires the type of the column, and a plain 0 would be
        // an int.
        QTest::newRow("beside it") << -1 << "Taken" << "$T/Other" << 0u;
        // "Taken Too" starts with the letters of "Taken" but is a folder beside it. A comparison
        // of bare text beginnings would wrongly take it for one inside.
        QTest::newRow("a name that starts alike") << -1 << "Taken" << "$T/Taken Too" << 0u;
        QTest::newRow("beside a missing root") << -1 << "Missing/Sorted" << "$T/Missing/Sorted Too" << 0u;
    }

    void rootOfAnotherLibrary()
    {
        QFETCH(int, id);
        QFETCH(QString, storedRoot);
        QFETCH(QString, path);
        QFETCH(unsigned int, refusal);
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("Taken"))));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("Other"))));
        // Only "Missing" is made and never "Missing/Sorted", so the rows with that root deal with
        // a folder that is not on the disk.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("Missing"))));
        // The first argument is the target and the second the link to be made.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("Taken")), dir.filePath(QStringLiteral("Link"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("Missing")), dir.filePath(QStringLiteral("LinkToMissing"))));
        auto *stored = new FsMusicLibrary();
        stored->setName(QStringLiteral("Mein sortierter Musikordner"));
        stored->setRootPath(dir.filePath(storedRoot));
        // The page is only given the edited library, so it can learn of this one only through what
        // is stored.
        stored->writeToSettings();
        FsMusicLibrary library;
        // The id alone makes the edited library look stored. It is never written itself, so it is
        // not among the stored ones that are compared.
        library.setId(id);
        library.setName(QStringLiteral("My sorted music folder"));
        library.setRootPath(dir.filePath(QStringLiteral("Own")));
        LibraryGeneralSettingsPage page(&library, nullptr);
        page.load();
        page.rootPathEdit()->setText(path.replace(QStringLiteral("$T"), dir.path()));
        const CommonDialogPage::InputStatus status = page.inputStatus();
        QStringList refusals;
        // Looks for all three refusals and not just the expected one, so a wrong relation or a
        // second message shows up as a different list.
        for (const unsigned int known : {0xd39c1c30_msg, 0xa1edcd2a_msg, 0x43543e78_msg}) {
            // The message for the same root takes only the library's name; the other two take its
            // name and its root path.
            const QString text = known == 0xd39c1c30_msg ? message("E:", known).arg(stored->name())
                                                         : message("E:", known).arg(stored->name(), stored->rootPath());
            if (notificationList(status).contains(text))
                refusals.append(QString::number(known, 16));
        }
        // The ids are listed as hexadecimal text, so a failure prints them as they are written in
        // the source, for example "d39c1c30".
        QCOMPARE(refusals, refusal ? QStringList{QString::number(refusal, 16)} : QStringList());
        // Other notifications, such as the one about a folder to be created, are ignored above and
        // must not make the input invalid.
        QCOMPARE(status.valid, refusal == 0);
        QObject bin;
        stored->removeFromSettings(&bin);
    }

    // The move offer follows the entered root: only a changed root of a stored library whose old
    // folder holds something; the signal follows every usable root.
    void moveOffer()
    {
        QTemporaryDir dir;
        const QString stored = dir.filePath(QStringLiteral("Stored"));
        // A hidden file is the folder's only content, so it has to count as something to move.
        makeFile(stored + QStringLiteral("/.hidden"));
        FsMusicLibrary library;
        library.setId(3);
        library.setName(QStringLiteral("Sorted"));
        library.setRootPath(stored);
        auto *page = new LibraryGeneralSettingsPage(&library, nullptr);
        TreeViewDialog dialog;
        dialog.setTopLevelPages({page});
        // isVisible is true only when the window and all parents of a widget are shown, so the
        // checks below need the dialog on the screen.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The spy starts once the page is loaded, so filling in the stored path is not counted.
        QSignalSpy spy(page, &LibraryGeneralSettingsPage::rootPathChanged);
        QVERIFY(!page->moveButton()->isVisible());

        const QString other = dir.filePath(QStringLiteral("Other/Sorted"));
        page->rootPathEdit()->setText(QDir::toNativeSeparators(other));
        QVERIFY(page->moveButton()->isVisible());
        QVERIFY(page->keepButton()->isVisible());
        // Moving is the choice set at first. The test then picks the other one to see whether it
        // lasts.
        QVERIFY(page->moveButton()->isChecked());
        QCOMPARE(page->folderLabel()->text(), UiString(0xbda1a485_msg)
                                                  .arg(QDir::toNativeSeparators(stored))
                                                  .arg(QDir::toNativeSeparators(other))
                                                  .toString(true));
        TestSupport::saveScreenshot(&dialog, QStringLiteral("librarypages-general-move"));
        page->keepButton()->click();

        // With a trailing slash it is still the same folder, so the offer goes away, although the
        // path is usable and the signal is sent.
        page->rootPathEdit()->setText(stored + QStringLiteral("/"));
        QVERIFY(!page->moveButton()->isVisible());
        page->rootPathEdit()->setText(QStringLiteral("relative"));
        QVERIFY(!page->moveButton()->isVisible());
        page->rootPathEdit()->setText(other);
        // The choice made before stays.
        QVERIFY(page->keepButton()->isChecked());
        // Four texts were entered but only three signals came: the other root, the stored one with
        // its slash, and the other root again. The relative path is not usable and sends none.
        QCOMPARE(spy.size(), 3);
        QCOMPARE(spy.at(0).at(0).toString(), other);
        // The path is passed on as entered, with the slash at its end.
        QCOMPARE(spy.at(1).at(0).toString(), stored + QStringLiteral("/"));

        // An emptied old folder offers nothing.
        QVERIFY(QFile::remove(stored + QStringLiteral("/.hidden")));
        // The text has to differ from the current one, because a line edit reports no change when
        // the same text is set again and the page would not look at the old folder anew.
        page->rootPathEdit()->setText(other + QStringLiteral("2"));
        QVERIFY(!page->moveButton()->isVisible());
    }

    // A stored library whose root folder is another library's, holds it or lies inside it, offers
    // no move of its old folder's entries when it gets another root folder: the other library's
    // files would go along. A note names the other library, and writing the page makes the new
    // folder and leaves the old one as it is. Beside another library, the files move.
    void noMoveOfAnotherLibrarysFiles_data()
    {
        // This text is appended to the edited library's root "Music/Sorted": "/.." gives "Music"
        // and "/../Other" gives "Music/Other".
        QTest::addColumn<QString>("other"); // the other library's root, from the edited one's
        QTest::addColumn<bool>("offered");
        QTest::newRow("the same folder, with a trailing slash") << "/" << false;
        QTest::newRow("a folder inside it") << "/Artists" << false;
        QTest::newRow("the folder that holds it") << "/.." << false;
        QTest::newRow("a folder beside it") << "/../Other" << true;
    }

    void noMoveOfAnotherLibrarysFiles()
    {
        QFETCH(QString, other);
        QFETCH(bool, offered);
        QTemporaryDir dir;
        const QString stored = dir.filePath(QStringLiteral("Music/Sorted"));
        // The file lies below "Artists", so in the row "a folder inside it" it belongs to the
        // other library as well.
        const QString held = stored + QStringLiteral("/Artists/Band/01 Song.mp3");
        makeFile(held);
        const QList<MusicLibrary *> libraries{TestSupport::storedLibrary(QStringLiteral("Sorted"), stored),
                                              TestSupport::storedLibrary(QStringLiteral("Other"), stored + other)};
        // The guard runs on every way out, including a failed check and the early return below, so
        // no stored library is left to disturb later tests.
        const auto cleanup = qScopeGuard([&libraries] { TestSupport::removeStoredLibraries(libraries); });
        MusicLibrary *library = libraries.first();
        auto *page = new LibraryGeneralSettingsPage(library, nullptr);
        TreeViewDialog dialog;
        dialog.setTopLevelPages({page});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QString elsewhere = dir.filePath(QStringLiteral("Elsewhere"));
        page->rootPathEdit()->setText(elsewhere);
        QCOMPARE(page->moveButton()->isVisible(), offered);
        const QString note = message("I:", 0x39accc7c_msg).arg(QDir::toNativeSeparators(stored), QStringLiteral("Other"));
        const QStringList shown = notificationList(page->inputStatus());
        // The note and the offer exclude each other: the note must be there exactly when no move
        // is offered.
        QVERIFY2(shown.contains(note) != offered, qPrintable(shown.join(QLatin1Char('\n'))));
        // The note is information only, so the user can still go on to the new folder.
        QVERIFY(page->inputStatus().valid);
        // The row with an offer ends here, since the rest checks what writing does when nothing is
        // moved.
        if (offered)
            return;
        TestSupport::saveScreenshot(&dialog, QStringLiteral("librarypages-general-nomove"));
        page->writeSettings();
        QCOMPARE(library->rootPath(), elsewhere);
        QVERIFY(QFileInfo(elsewhere).isDir());
        // The new folder is made but stays empty, and the file is still in its old place: nothing
        // was moved or copied.
        QVERIFY(QDir(elsewhere).isEmpty());
        QVERIFY(QFileInfo::exists(held));
    }

    // What writing the general page does to the library and the disk when nothing moves.
    void generalWrite()
    {
        QTemporaryDir dir;
        const QString stored = dir.filePath(QStringLiteral("Stored"));
        FsMusicLibrary library;
        library.setId(3);
        library.setName(QStringLiteral("Sorted"));
        library.setRootPath(stored);
        LibraryGeneralSettingsPage page(&library, nullptr);
        page.load();

        // Unchanged: a root deleted meanwhile is made again.
        QVERIFY(!QFileInfo::exists(stored));
        // "Stored" was never made in this test, which stands for a root that has been deleted.
        page.writeSettings();
        QVERIFY(QFileInfo(stored).isDir());
        QCOMPARE(library.rootPath(), stored);

        // A root that names a file: shown, the root stays, the name is written as typed.
        const QString file = dir.filePath(QStringLiteral("file"));
        makeFile(file);
        page.nameEdit()->setText(QStringLiteral(" Renamed "));
        page.rootPathEdit()->setText(file + QStringLiteral("/Sorted"));
        {
            TestSupport::ModalAnswerer answerer;
            // The answer has to be prepared before writing, because the message box blocks inside
            // writeSettings until someone closes it.
            answerer.answerExec("LogMessageDialog", 0xbcd351a7_msg, QDialog::Accepted);
            page.writeSettings();
            // Without this check the test would also pass if the message had never been shown.
            QVERIFY(answerer.isDone());
        }
        // The name is kept with its blanks, and it is written although the root could not be.
        QCOMPARE(library.name(), QStringLiteral(" Renamed "));
        QCOMPARE(library.rootPath(), stored);

        // Backslashes typed become slashes in the stored path.
        page.rootPathEdit()->setText(QString(dir.path() + QStringLiteral("/New/Sorted")).replace('/', '\\'));
        // Neither "New" nor "Sorted" exists, so the missing parent folder has to be made as well.
        page.writeSettings();
        QCOMPARE(library.rootPath(), dir.filePath(QStringLiteral("New/Sorted")));
        QVERIFY(QFileInfo(library.rootPath()).isDir());
    }

    void browse()
    {
        QTemporaryDir dir;
        FsMusicLibrary library;
        library.setName(QStringLiteral("Sorted"));
        library.setRootPath(dir.filePath(QStringLiteral("Stored")));
        LibraryGeneralSettingsPage page(&library, nullptr);
        page.load();
        // Takes the first tool button found on the page, so a second one added there could be
        // picked up instead.
        auto *button = page.findChild<QToolButton *>();
        QVERIFY(button);
        TestSupport::ModalAnswerer answerer;
        // The answers are used in the order they are added: the first click cancels the dialog and
        // the second accepts it.
        answerer.answerExec("QFileDialog", 0, QDialog::Rejected);
        const QString chosen = dir.filePath(QStringLiteral("Chosen"));
        QVERIFY(QDir().mkpath(chosen));
        // The function runs while the dialog is open, picks the folder and returns the result the
        // dialog is to end with.
        answerer.answerExec("QFileDialog", 0, [chosen](QDialog *dialog) {
            static_cast<QFileDialog *>(dialog)->selectFile(chosen);
            return int(QDialog::Accepted);
        });
        button->click();
        // Cancelling must leave the path as it was.
        QCOMPARE(page.rootPathEdit()->text(), QDir::toNativeSeparators(library.rootPath()));
        button->click();
        QVERIFY(answerer.isDone());
        QCOMPARE(page.rootPathEdit()->text(), QDir::toNativeSeparators(chosen));
    }

    void taggingPage_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("expected");
        // A stored library gets one more piece of information than a new one, and it comes first.
        QTest::newRow("stored") << 4 << QStringList{message("I:", 0x8431db39_msg), message("I:", 0x1d383032_msg)};
        QTest::newRow("new") << -1 << QStringList{message("I:", 0x1d383032_msg)};
    }

    void taggingPage()
    {
        QFETCH(int, id);
        QFETCH(QStringList, expected);
        FsMusicLibrary library;
        library.setId(id);
        library.setRetagFiles(false);
        LibraryTaggingSettingsPage page(&library, nullptr);
        QCOMPARE(page.title(), UiString(0x1c190ed1_msg).toString(true));
        page.load();
        QVERIFY(!page.updateCheckBox()->isChecked());
        QCOMPARE(notificationList(page.inputStatus()), expected);
        QVERIFY(page.inputStatus().valid);
        // The box was unchecked, so one click checks it. The library changes only when the page is
        // written.
        page.updateCheckBox()->click();
        page.writeSettings();
        QVERIFY(library.retagFiles());
    }

    // A pattern written by its page, stored with the library, saved and read back is the one the
    // page showed; the other two patterns stay as they were.
    void patternRoundTrip_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("subfolder");
        // Three kinds, each with and without a subfolder, make six rows. The kind is part of the
        // row name so that a failure can be told apart.
        for (int kind = 0; kind < 3; ++kind) {
            QTest::addRow("kind %d, subfolder", kind) << kind << true;
            QTest::addRow("kind %d, no subfolder", kind) << kind << false;
        }
    }

    void patternRoundTrip()
    {
        QFETCH(int, kind);
        QFETCH(bool, subfolder);
        QTemporaryDir dir;
        // Joins the registry when stored, which then owns it.
        auto *library = new FsMusicLibrary();
        // The patterns have to be filled before the page is loaded, as the page reads them then.
        library->restoreDefaultSettings();
        library->setRootPath(dir.filePath(QStringLiteral("Sorted")));
        const FsMusicLibrary defaults;
        LibraryRenamingSettingsPage *page = renamingPage(kind, library);
        page->load();
        QCOMPARE(page->pattern().subfolderPath, libraryPattern(kind, *library).subfolderPath);
        compareBasicPatterns(page->pattern().folderPattern, libraryPattern(kind, *library).folderPattern);
        compareBasicPatterns(page->pattern().filePattern, libraryPattern(kind, *library).filePattern);
        if (subfolder) {
            page->subfolderCheckBox()->setChecked(true);
            // The blanks around the text and the backslash are there on purpose: the page has to
            // turn " Own\Sub " into "Own/Sub".
            page->subfolderEdit()->setText(QStringLiteral(" Own\\Sub "));
        } else {
            page->subfolderCheckBox()->setChecked(false);
        }
        const NamingPattern shown = page->pattern();
        // With the box off, the pattern has no subfolder, whatever the edit holds.
        QCOMPARE(shown.subfolderPath, subfolder ? QStringLiteral("Own/Sub") : QString());
        page->writeSettings();
        // Taken after the page has written, so it holds all three patterns just as they are about
        // to be stored.
        const QList<NamingPattern> before = {library->singleArtistAlbumsPattern(), library->variousArtistAlbumsPattern(),
                                             library->nonAlbumTracksPattern()};
        library->writeToSettings();
        const QString file = dir.filePath(QStringLiteral("settings.xml"));
        // Saving and loading the same file replaces the settings in memory by what the file holds,
        // so a value that does not survive the file shows up.
        Settings::save_E(file);
        Settings::load_E(file);
        FsMusicLibrary reread;
        // A second object reads the data, so nothing can come from the fields of the first.
        reread.readData(MusicLibrary::settingsKey(library->id()));
        for (int other = 0; other < 3; ++other) {
            const NamingPattern &expected = before.at(other);
            QCOMPARE(libraryPattern(other, reread).subfolderPath, expected.subfolderPath);
            compareBasicPatterns(libraryPattern(other, reread).folderPattern, expected.folderPattern);
            compareBasicPatterns(libraryPattern(other, reread).filePattern, expected.filePattern);
        }
        // Compares with what the page showed as well. The loop above would still pass if the page
        // had written nothing, since it only compares the library with itself.
        QCOMPARE(libraryPattern(kind, reread).subfolderPath, shown.subfolderPath);
        compareBasicPatterns(libraryPattern(kind, reread).filePattern, shown.filePattern);
        compareBasicPatterns(libraryPattern(kind, reread).folderPattern, shown.folderPattern);
        // The page has no parent and has to be deleted here. The library must not be, because the
        // registry holds it by now.
        delete page;
    }

    void patternStatus_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("emptyFilePattern");
        QTest::addColumn<bool>("subfolderOn");
        QTest::addColumn<QString>("subfolder");
        QTest::addColumn<QStringList>("expected");
        const QString empty = message("E:", 0x39d930ea_msg);
        const QString pathMissing = message("E:", 0x3bea9788_msg);
        const QString notRelative = message("E:", 0x0aeb4075_msg);
        const QString outside = message("E:", 0x008401b4_msg);
        const QString stored = message("I:", 0x8431db39_msg);
        QTest::newRow("defaults, new") << -1 << false << true << "Artists" << QStringList();
        QTest::newRow("defaults, stored") << 2 << false << true << "Artists" << QStringList{stored};
        QTest::newRow("empty file pattern") << -1 << true << false << "" << QStringList{empty};
        // A subfolder of blanks only counts as missing while the box is on.
        QTest::newRow("subfolder empty") << -1 << false << true << "  " << QStringList{pathMissing};
        QTest::newRow("absolute") << -1 << false << true << "/x" << QStringList{notRelative};
        QTest::newRow("home") << -1 << false << true << "~" << QStringList{notRelative};
        QTest::newRow("climbing out") << -1 << false << true << "../x" << QStringList{outside};
        // "a\..\..\x" becomes "../x" once it is resolved, which lies outside the root.
        QTest::newRow("climbing out, backslashes") << -1 << false << true << "a\\..\\..\\x" << QStringList{outside};
        // "x/.." leads back to the root. That is refused too, since a subfolder has to lie below
        // it.
        QTest::newRow("the root itself") << -1 << false << true << "x/.." << QStringList{outside};
        // Going up is allowed as long as the result stays inside: "a/../b" is simply "b".
        QTest::newRow("down and up") << -1 << false << true << "a/../b" << QStringList();
        // The same "/x" that is refused above is ignored here because the box is off.
        QTest::newRow("off ignores the text") << -1 << false << false << "/x" << QStringList();
        QTest::newRow("all wrong") << 2 << true << true << "/x" << QStringList{empty, notRelative, stored};
        // The settings file cannot hold half of a surrogate pair nor most control characters.
        QTest::newRow("unstorable subfolder") << -1 << false << true << QString("Artists" + QString(QChar(0xD800)))
                                              << QStringList{message("E:", 0x90e43af9_msg).arg("U+D800")};
        // A tab can be stored, so it passes here, while the general page refuses one in the root
        // path.
        QTest::newRow("tab in the subfolder") << -1 << false << true << "Art\tists" << QStringList();
    }

    void patternStatus()
    {
        QFETCH(int, id);
        QFETCH(bool, emptyFilePattern);
        QFETCH(bool, subfolderOn);
        QFETCH(QString, subfolder);
        QFETCH(QStringList, expected);
        FsMusicLibrary library;
        library.restoreDefaultSettings();
        library.setId(id);
        library.setRootPath(QStringLiteral("/Volumes/Music/Sorted"));
        LibraryAlbumRenamingSettingsPage page(&library, nullptr);
        page.load();
        if (emptyFilePattern) {
            // No levels are added to this pattern, and it is marked as not simple, which together
            // give the empty file pattern the rows ask for.
            BasicNamingPattern blank;
            blank.isSimple = false;
            page.filePatternEditor()->setPattern(blank);
        }
        page.subfolderCheckBox()->setChecked(subfolderOn);
        page.subfolderEdit()->setText(subfolder);
        const CommonDialogPage::InputStatus status = page.inputStatus();
        QCOMPARE(notificationList(status), expected);
        // The expected validity follows from the list: one "E:" entry makes the input invalid,
        // while information alone leaves it valid.
        QCOMPARE(status.valid, !expected.join(QString()).contains(QLatin1String("E:")));
    }

    // The folder editor shows the root joined with the subfolder, following the general page
    // also before the page was shown.
    void patternRootShown()
    {
        FsMusicLibrary library;
        library.restoreDefaultSettings();
        library.setRootPath(QStringLiteral("/Volumes/Music/Sorted"));
        auto *album = new LibraryAlbumRenamingSettingsPage(&library, nullptr);
        auto *tracks = new LibraryTracksRenamingSettingsPage(&library, nullptr);
        TreeViewDialog dialog;
        dialog.setTopLevelPages({album, tracks});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // "Artists" is the subfolder from the default settings.
        QCOMPARE(album->folderPatternEditor()->rootPath(), QStringLiteral("/Volumes/Music/Sorted/Artists"));
        // The text is cleared and typed key by key, so the editor has to follow every change. The
        // slash at the end must not appear in the path shown.
        album->subfolderEdit()->clear();
        QTest::keyClicks(album->subfolderEdit(), QStringLiteral("Artists/"));
        QCOMPARE(album->folderPatternEditor()->rootPath(), QStringLiteral("/Volumes/Music/Sorted/Artists"));
        TestSupport::saveScreenshot(&dialog, QStringLiteral("librarypages-album-pattern"));
        album->subfolderCheckBox()->click();
        QVERIFY(!album->subfolderEdit()->isEnabled());
        // With the subfolder off, only the root is left, although the edit still holds its text.
        QCOMPARE(album->folderPatternEditor()->rootPath(), QStringLiteral("/Volumes/Music/Sorted"));

        QVERIFY(!tracks->isLoaded());
        // There is no general page in this dialog, so the test calls the slot itself. The tracks
        // page has no editor yet and has to remember the root until it is loaded.
        tracks->onRootPathChanged(QStringLiteral("/Elsewhere"));
        album->onRootPathChanged(QStringLiteral("/Elsewhere"));
        // The album page's subfolder was switched off above, so it shows the bare root, while the
        // tracks page below adds its default "Artists".
        QCOMPARE(album->folderPatternEditor()->rootPath(), QStringLiteral("/Elsewhere"));
        dialog.setCurrentPage(tracks);
        QCOMPARE(tracks->folderPatternEditor()->rootPath(), QStringLiteral("/Elsewhere/Artists"));
        // The library keeps its root: only the general page writes it.
        QCOMPARE(library.rootPath(), QStringLiteral("/Volumes/Music/Sorted"));
    }
};

} // namespace LibraryPagesTests

// The class with Q_OBJECT is defined in a .cpp file, so the code that moc generates for it has to
// be included at the end of the same file.
QUAVERO_TEST_MAIN(LibraryPagesTests::TestLibraryPages)
#include "tst_librarypages.moc"
