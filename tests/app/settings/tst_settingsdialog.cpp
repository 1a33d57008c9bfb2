// The settings dialog over the real settings store and file: its page tree and identifiers, the
// album cover download gate, restoring defaults, OK saving the file, cancel reading it back, and
// the album cover and automatic tagger pages it hosts.
#include "support/MainWindowTest.h"
#include "support/ModalAnswerer.h"
#include "support/Screenshot.h"
#include "support/TestMain.h"

#include "app/identification/IdMainHandler.h"
#include "app/library/MusicLibrary.h"
#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/model/ImageHandler.h"
#include "app/settings/ArtworkDownloadSettingsPage.h"
#include "app/settings/ArtworkResizingSettingsPage.h"
#include "app/settings/ArtworkSizeSettingsPage.h"
#include "app/settings/AutoTaggerArtistNameSettingsPage.h"
#include "app/settings/InternetAccessSettingsPage.h"
#include "app/settings/SettingValueCheck.h"
#include "app/settings/SettingsDialog.h"
#include "app/settings/UserInterfaceLanguageSettingsPage.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "coreutil/MessageType.h"
#include "coreutil/Settings.h"
#include "guiutil/BooleanSettingEditorWidget.h"
#include "guiutil/CommonDialogSettingsPage.h"
#include "guiutil/EnumSettingEditorWidget.h"
#include "guiutil/ExtCheckBox.h"
#include "guiutil/ExtTreeWidget.h"
#include "guiutil/LayoutUtil.h"
#include "guiutil/SettingEditorWidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

namespace SettingsDialogTests {

namespace {

// Reads from disk on each call, so a comparison sees what was saved and not what the store holds
// in memory. A file that cannot be opened gives the bytes "missing", which an empty file, giving
// an empty array, does not.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
}

// Whether every widget of the editor's row (title, description, editor) is enabled.
bool rowEnabled(const QWidget *editor)
{
    // The row is taken to be the layout that directly holds the editor, so title and description
    // are found without the page having to expose them. An editor in no layout counts as not
    // enabled, which fails a check instead of dereferencing null.
    QLayout *row = LayoutUtil::parentLayout(editor);
    if (!row)
        return false;
    for (int i = 0; i < row->count(); ++i) {
        // A layout item without a widget, such as a spacer or a nested layout, returns null here
        // and is passed over; it neither enables nor disables the row.
        const QWidget *widget = row->itemAt(i)->widget();
        if (widget && !widget->isEnabled())
            return false;
    }
    // Qt's isEnabled also turns false when an ancestor is disabled, so a row on a disabled page
    // reads as disabled even if nobody touched the row itself.
    return editor->isEnabled();
}

// Searches the registered pages without changing the current one, so finding a page this way does
// not show it. No match gives null; a caller that goes on to use the page relies on the identifier
// being registered.
CommonDialogPage *pageOf(const SettingsDialog *dialog, const QString &identifier)
{
    for (CommonDialogPage *page : dialog->registeredPages()) {
        if (page->identifier() == identifier)
            return page;
    }
    return nullptr;
}

// Matches by prefix, so the value may be just the start of a longer label. It sets the checked
// state directly, which also works on a disabled button, and leaves the buttons as they are if no
// text matches.
void checkButton(const QList<QAbstractButton *> &buttons, const QString &value)
{
    for (QAbstractButton *button : buttons) {
        if (button->text().startsWith(value))
            button->setChecked(true);
    }
}

} // namespace

// The cases share one main window, one temporary home and the static settings store, so what a
// case stores would reach the next one without init. Each case builds its own dialog on the stack
// after preparing the store, because the dialog is expected to show the values found at that time.
class TestSettingsDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;
    // Set once in initTestCase and passed as the parent of each dialog; this class does not delete
    // it.
    AppMainWindow *_window = nullptr;

    // A settings file holding exactly the store.
    void saveStore() { Settings::save_E(QuaveroApp::configFile()); }

private slots:
    // QtTest runs this once before the cases, and a failed check here keeps them from running, so
    // they may use the window without testing it for null.
    void initTestCase()
    {
        QVERIFY(_home.isValid());
        _window = TestSupport::showMainWindow(_home.path());
        QVERIFY(_window);
    }

    // Every case starts from an empty user document, saved.
    void init()
    {
        // The order matters: loading first replaces what the last case left in the store, and
        // saving then writes that emptied state to the file. The other way round, the file would
        // keep the values of the last case. QtTest calls init before each data row too, so rows do
        // not influence one another.
        Settings::load_E(QStringLiteral(":/settings/empty.xml"));
        saveStore();
    }

    // With no page asked for, the dialog has to open on the internet access page with the tree
    // selection in step. The rest pins down the shape of the tree, which other cases rely on when
    // they pick items by index.
    void openedWithoutPage()
    {
        SettingsDialog dialog(_window);
        // The cast to the base type gives both sides of QCOMPARE the same pointer type.
        QCOMPARE(dialog.currentPage(), static_cast<CommonDialogPage *>(dialog.internetAccessPage()));
        QCOMPARE(dialog.pageTree()->currentItem(), dialog.itemOfPage(dialog.internetAccessPage()));
        QStringList topLevel;
        for (int i = 0; i < dialog.pageTree()->topLevelItemCount(); ++i)
            topLevel.append(dialog.pageTree()->topLevelItem(i)->text(0));
        // This order fixes the indexes used below and in other cases: 1 is the automatic tagger, 2
        // the album cover and 5 the tagging settings. Moving a group means adjusting those indexes
        // as well.
        QCOMPARE(topLevel, QStringList({"Internet access", "Automatic tagger", "Album cover", "User interface settings",
                                        "Audio file settings", "Tagging settings"}));
        QCOMPARE(dialog.pageTree()->topLevelItem(1)->childCount(), 5);
        QCOMPARE(dialog.pageTree()->topLevelItem(5)->childCount(), 11);
        // The formatting page carries its own two child pages.
        QCOMPARE(dialog.pageTree()->topLevelItem(2)->child(2)->childCount(), 2);
        TestSupport::saveScreenshot(&dialog, QStringLiteral("settingsdialog"));
    }

    // Identifiers are written out here rather than taken from the page classes, so a changed
    // identifier shows up as a failing row. The title is the text of the tree item, not of the
    // page's content.
    void pageIds_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("title");
        QTest::newRow("internetAccess") << "internetAccess" << "Internet access";
        QTest::newRow("autoTaggerArtistName") << "autoTaggerArtistName" << "Artist name settings";
        QTest::newRow("autoTaggerLocalization") << "autoTaggerLocalization" << "Preferred language and country";
        QTest::newRow("artworkDownload") << "artworkDownload" << "Download settings";
        QTest::newRow("artworkSize") << "artworkSize" << "Preferred size";
        QTest::newRow("artworkFormatting") << "artworkFormatting" << "Reformat album covers";
        QTest::newRow("userInterfaceLanguage") << "userInterfaceLanguage" << "Language";
        QTest::newRow("userInterfaceColumns") << "userInterfaceColumns" << "Columns";
        QTest::newRow("userInterfaceColors") << "userInterfaceColors" << "Colors";
    }

    // Selecting by identifier must move both the current page and the tree selection; the two are
    // compared with each other and then with the expected title.
    void pageIds()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, title);
        SettingsDialog dialog(_window);
        dialog.setCurrentPageId(identifier);
        // Checked before the next line dereferences it; QVERIFY leaves the function if the
        // identifier led to no page.
        QVERIFY(dialog.currentPage());
        QCOMPARE(dialog.currentPage()->identifier(), identifier);
        QCOMPARE(dialog.pageTree()->currentItem(), dialog.itemOfPage(dialog.currentPage()));
        QCOMPARE(dialog.pageTree()->currentItem()->text(0), title);
        // An unknown identifier leaves the page as it is.
        dialog.setCurrentPageId(QStringLiteral("noSuchPage"));
        QCOMPARE(dialog.currentPage()->identifier(), identifier);
    }

    // Internet access off: the version check row greys, the download page is disabled with a
    // warning that links back; checking the box enables it before anything is stored.
    void downloadGate()
    {
        // Stored before the dialog is built, because its pages take their values from the store
        // when they load.
        Settings::setBoolValue(QuaveroApp::internetAccessSetting, false);
        SettingsDialog dialog(_window);
        InternetAccessSettingsPage *internet = dialog.internetAccessPage();
        QVERIFY(!rowEnabled(internet->versionCheckEditor()));
        dialog.setCurrentPageId(ArtworkDownloadSettingsPage::id);
        CommonDialogPage *download = dialog.currentPage();
        QVERIFY(!download->isEnabled());
        // The notification is a warning and not an error: the input stays valid, so OK is not
        // blocked by a page that is merely switched off.
        QVERIFY(dialog.isInputValid());
        QCOMPARE(dialog.userNotifications().size(), 1);
        QVERIFY(dialog.notificationLabel()->text().contains(QStringLiteral("href='internetAccess'")));
        TestSupport::saveScreenshot(&dialog, QStringLiteral("settingsdialog-download-off"));
        // Emitting the label's signal stands in for a mouse click on the link. The argument is the
        // href checked above, and the dialog has to take it as a page identifier.
        emit dialog.notificationLabel()->linkActivated(QStringLiteral("internetAccess"));
        QCOMPARE(dialog.currentPage(), static_cast<CommonDialogPage *>(internet));

        // Only the editor changes here. The row and the download page must follow the box, since
        // the store still holds false, as the last check of this block confirms.
        internet->internetAccessEditor()->checkBox()->setChecked(true);
        QVERIFY(rowEnabled(internet->versionCheckEditor()));
        dialog.setCurrentPageId(ArtworkDownloadSettingsPage::id);
        // The pointer from before is still the same page: returning to it has to enable it and
        // clear its warning without building a new dialog.
        QVERIFY(download->isEnabled());
        QVERIFY(dialog.userNotifications().isEmpty());
        QVERIFY(!Settings::boolValue(QuaveroApp::internetAccessSetting));

        // Off again and OK: stored and saved.
        internet->internetAccessEditor()->checkBox()->setChecked(false);
        // The download page is the current one at this point, so this also shows that OK writes a
        // page that was shown earlier and then left. False differs from the default, which is
        // true, so it has to appear in the file.
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!Settings::boolValue(QuaveroApp::internetAccessSetting));
        QVERIFY(fileBytes(QuaveroApp::configFile()).contains("<internetAccess>false</internetAccess>"));
    }

    // Restoring one page acts on the store at once, without waiting for OK, and must leave the
    // keys of other pages alone.
    void restorePageDefaults()
    {
        // Both values differ from their defaults and belong to different pages, so the case can
        // tell a reset of one page from a reset of everything.
        Settings::setBoolValue(ImageHandler::forceSquareArtworkSizeSetting, false);
        Settings::setBoolValue(ImageHandler::downloadArtworkSetting, true);
        SettingsDialog dialog(_window);
        // The album cover group item has no settings of its own to restore, so the action is
        // disabled there. Triggering it anyway must change nothing: the download value checked
        // further down is still true.
        dialog.pageTree()->setCurrentItem(dialog.pageTree()->topLevelItem(2));
        QVERIFY(!dialog.restorePageDefaultsAction()->isEnabled());
        dialog.restorePageDefaultsAction()->trigger();
        dialog.setCurrentPageId(ArtworkDownloadSettingsPage::id);
        QVERIFY(dialog.restorePageDefaultsAction()->isEnabled());
        // The cast is unchecked and relies on the identifier selected two lines above; choosing
        // another page there requires another type here.
        auto *download = static_cast<ArtworkDownloadSettingsPage *>(dialog.currentPage());
        QVERIFY(download->downloadArtworkEditor()->value());
        dialog.restorePageDefaultsAction()->trigger();
        // Two effects are checked: the key is gone from the user's settings, and the editor
        // already shows the default, so a later OK does not write the old value back.
        QVERIFY(Settings::usesDefault(ImageHandler::downloadArtworkSetting));
        QVERIFY(!download->downloadArtworkEditor()->value());
        // Another page's key stays.
        QVERIFY(!Settings::usesDefault(ImageHandler::forceSquareArtworkSizeSetting));
    }

    // No changes nothing; Yes resets pages never shown too; cancel brings back the file.
    void restoreAllDefaults()
    {
        // None of the three values is a default, and the pages they belong to are not opened in
        // this case, so a reset limited to loaded pages would be noticed.
        Settings::setBoolValue(ImageHandler::forceSquareArtworkSizeSetting, false);
        Settings::setIntValue(IdMainHandler::artistNameFormatSetting, 2);
        Settings::setValue(QStringLiteral("appMainWindow/columns/column"), QStringLiteral("title"));
        saveStore();
        // The bytes are taken before the dialog exists. Cancel reads this file, so the values must
        // have been saved by now for it to bring them back.
        const QByteArray before = fileBytes(QuaveroApp::configFile());
        SettingsDialog dialog(_window);
        {
            // The answerer has to be prepared before the action is triggered, because the modal
            // box blocks inside trigger(). The block limits each answerer to one question, and
            // isDone proves that the question was really asked.
            TestSupport::ModalAnswerer answerer;
            answerer.answerQuestion(0x4c63b81e_msg, QMessageBox::No);
            dialog.restoreAllDefaultsAction()->trigger();
            QVERIFY(answerer.isDone());
        }
        QVERIFY(!Settings::usesDefault(ImageHandler::forceSquareArtworkSizeSetting));
        {
            TestSupport::ModalAnswerer answerer;
            answerer.answerQuestion(0x4c63b81e_msg, QMessageBox::Yes);
            dialog.restoreAllDefaultsAction()->trigger();
            QVERIFY(answerer.isDone());
        }
        // The reset has reached the store already, while the file still holds the old values; that
        // difference is what lets Cancel undo it.
        QVERIFY(Settings::usesDefault(ImageHandler::forceSquareArtworkSizeSetting));
        QVERIFY(Settings::usesDefault(IdMainHandler::artistNameFormatSetting));
        QVERIFY(Settings::usesDefault(QStringLiteral("appMainWindow/columns/column")));
        dialog.reject();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Equal bytes show that neither the reset nor the cancel wrote the file. The checks that
        // follow show that its values are back in the store.
        QCOMPARE(fileBytes(QuaveroApp::configFile()), before);
        QCOMPARE(Settings::intValue(IdMainHandler::artistNameFormatSetting), 2);
        QVERIFY(!Settings::boolValue(ImageHandler::forceSquareArtworkSizeSetting));
        QCOMPARE(Settings::stringValue(QStringLiteral("appMainWindow/columns/column")), QStringLiteral("title"));
    }

    // OK writes only pages that were shown.
    void okWritesShownPages()
    {
        // The store starts empty here, so each element found in the file afterwards was put there
        // by this OK.
        SettingsDialog dialog(_window);
        dialog.setCurrentPageId(ArtworkDownloadSettingsPage::id);
        dialog.accept();
        const QByteArray saved = fileBytes(QuaveroApp::configFile());
        // Values equal to the defaults are written as well. The download page was selected and the
        // internet access page is the one the dialog opens on, while the artist name page was not
        // visited and leaves no element.
        QVERIFY(saved.contains("<enabled>false</enabled>"));
        QVERIFY(saved.contains("<internetAccess>true</internetAccess>"));
        QVERIFY(!saved.contains("artistNameFormat"));
    }

    // A value of the settings file that no page offers reads as its default, and the dialog shows
    // the default, on a page opened or not. OK keeps what the dialog shows: the file no longer
    // holds the value, and neither the next start nor a Cancel, which read the file again, tells
    // it again.
    void okWritesDefaultsOfValuesSetAside_data()
    {
        // Each row stores an unusable text, names the warning expected for it and picks one of two
        // ways to read the file. The yes or no row on a page runs both ways with the same value,
        // so a difference between them would show.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<uint>("told");
        QTest::addColumn<bool>("readByCancel"); // else read as at start-up
        // The key of a library default is put together from the prefix of the template and the
        // setting's own name, joined by a slash.
        const QString retagging = MusicLibrary::libraryDefaultSettingsSetting + QLatin1Char('/') + MusicLibrary::retagFilesSetting;
        QTest::newRow("yes or no on a page, start") << QuaveroApp::internetAccessSetting << "vielleicht" << 0x3dae30d0u << false;
        QTest::newRow("yes or no on a page, cancel") << QuaveroApp::internetAccessSetting << "vielleicht" << 0x3dae30d0u << true;
        // The language and the cover format rows expect the same id, since both are values missing
        // from a list of choices; the number and the yes or no rows have ids of their own.
        QTest::newRow("interface language, start") << QuaveroApp::guiLocaleSetting << "tlh" << 0xbf640632u << false;
        QTest::newRow("a choice, cancel") << ImageHandler::forceArtworkFormatSetting << "JPG" << 0xbf640632u << true;
        QTest::newRow("a number on a page, start") << ImageHandler::preferredArtworkSizeSetting << "99999" << 0x3d2eb3beu << false;
        QTest::newRow("no page shows it, cancel") << QuaveroApp::showAutoTaggerHintSetting << "perhaps" << 0xdbf1bebbu << true;
        QTest::newRow("the library template, start") << retagging << "maybe" << 0x78d7396cu << false;
    }

    void okWritesDefaultsOfValuesSetAside()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(uint, told);
        QFETCH(bool, readByCancel);
        // Taken while the store is still empty, so it is the default. After the next line the same
        // call would return the unusable text.
        const QString defaultValue = Settings::stringValue(key);
        // Storing accepts the text unchecked; it is judged when the file is read, which is why the
        // case has to save and read back before it can see a warning.
        QVERIFY(Settings::setValue(key, value));
        saveStore();
        // The surrounding brackets make this match a whole element text, for example ">maybe<",
        // and not the same letters inside some other value.
        const QByteArray stored = QStringLiteral(">%1<").arg(value).toUtf8();
        QVERIFY(fileBytes(QuaveroApp::configFile()).contains(stored));
        // Reads the file as start-up or a Cancel does; the ids of the warnings told. A Cancel shows
        // them in a box.
        const auto readFile = [readByCancel, this](uint expected) {
            // Created before the file is read, so that it collects each event of the reading.
            BufferedLogger logger;
            if (readByCancel) {
                SettingsDialog dialog(_window);
                TestSupport::ModalAnswerer answerer;
                // Zero stands for no warning expected: no answer is prepared then, because no box
                // should open.
                if (expected)
                    answerer.answerExec("LogMessageDialog", expected, QDialog::Accepted);
                dialog.reject();
            } else {
                QuaveroApp::loadSettings_E();
                // At start-up, loading and checking are two steps, and it is the check after the
                // load that reports the unusable value. Loading alone would leave the list of ids
                // without it.
                SettingValueCheck::checkSettings();
            }
            QList<uint> ids;
            for (const LogEvent &event : logger.events()) {
                // Events of other types are left out, so an informational message while reading
                // does not spoil the comparison.
                if (event.type() == MessageType::Warning)
                    ids.append(event.id());
            }
            return ids;
        };
        // Comparing whole lists demands exactly one warning: a second one, or the same one told
        // twice, fails too.
        QCOMPARE(readFile(told), QList<uint>{told});
        QCOMPARE(Settings::stringValue(key), defaultValue);

        SettingsDialog dialog(_window);
        // No page is selected before OK, so the value has to be replaced even if the page that
        // shows it was not opened, or if no page shows it.
        dialog.accept();
        QVERIFY2(!fileBytes(QuaveroApp::configFile()).contains(stored), fileBytes(QuaveroApp::configFile()).constData());
        QCOMPARE(Settings::stringValue(key), defaultValue);
        // The second reading goes the same way as the first but must tell nothing, since the file
        // no longer holds the unusable text.
        QCOMPARE(readFile(0), QList<uint>());
        QCOMPARE(Settings::stringValue(key), defaultValue);
    }

    // OK with another interface language makes its locale the default one at once, so numbers and
    // sorting follow it; the texts follow at the next start. An unchanged language leaves it.
    void languageSetsDefaultLocale_data()
    {
        // The stored language, the button to check and the name of the locale expected to be the
        // default after OK.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("chosen"); // the radio button's text
        QTest::addColumn<QString>("defaultLocale");
        QTest::newRow("German chosen") << "" << "Deutsch" << "de_DE";
        QTest::newRow("English chosen") << "de" << "English" << "en_US";
        // Choosing the language already stored is no change, so the "C" locale that the case sets
        // beforehand has to survive.
        QTest::newRow("unchanged") << "de" << "Deutsch" << "C";
    }

    void languageSetsDefaultLocale()
    {
        QFETCH(QString, stored);
        QFETCH(QString, chosen);
        QFETCH(QString, defaultLocale);
        if (!stored.isEmpty())
            Settings::setValue(QuaveroApp::guiLocaleSetting, stored);
        // The C locale serves as a marker: its name is neither de_DE nor en_US, so a default that
        // was left alone can be told from one that was set.
        QLocale::setDefault(QLocale::c());
        {
            SettingsDialog dialog(_window);
            // The page has to be shown first, as its radio buttons are created when it loads; a
            // search for them before that would come back empty.
            dialog.setCurrentPageId(UserInterfaceLanguageSettingsPage::id);
            checkButton(pageOf(&dialog, UserInterfaceLanguageSettingsPage::id)->findChildren<QAbstractButton *>(), chosen);
            dialog.accept();
        }
        const QString name = QLocale().name();
        // The name is read and the default put back before the comparison, because a failing
        // QCOMPARE returns at once and would leave later cases with a German or C locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(name, defaultLocale);
    }

    // A folder where the file goes: OK logs, shows the log and stays open; cancel then has no
    // file to read and leaves only the defaults, as at start-up.
    void failedSave()
    {
        const QString path = QuaveroApp::configFile();
        // A folder under the file's name makes writing fail on any platform without changing
        // permissions. The file has to go first, or the folder could not be created in its place.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
        SettingsDialog dialog(_window);
        // Shown for real, so that isVisible can tell afterwards whether the dialog stayed open or
        // closed.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.internetAccessPage()->internetAccessEditor()->checkBox()->setChecked(false);
        {
            TestSupport::ModalAnswerer answerer;
            BufferedLogger logger;
            // Prepared before accept(), which blocks in the log box. The same id is expected
            // twice: in the box shown to the user and in the log.
            answerer.answerExec("LogMessageDialog", 0x8b2f14fc_msg, QDialog::Accepted);
            dialog.accept();
            QVERIFY(answerer.isDone());
            QVERIFY(logger.containsId(0x8b2f14fc_msg));
        }
        QVERIFY(dialog.isVisible());
        // The changed value has reached the store although saving failed, so it is up to Cancel to
        // take it back.
        QVERIFY(!Settings::boolValue(QuaveroApp::internetAccessSetting));
        QVERIFY(QDir(path).removeRecursively());
        // A new logger, so that only what Cancel logs counts. The id 0 below means that no error
        // was logged: a settings file that does not exist is no failure, unlike one that cannot be
        // read.
        BufferedLogger logger;
        dialog.reject();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(logger.lastError().id(), 0u);
        QVERIFY(Settings::usesDefault(QuaveroApp::internetAccessSetting));
        QVERIFY(Settings::boolValue(QuaveroApp::internetAccessSetting));
    }

    // A cancel whose reading of the file fails puts the store back as the dialog found it, a value
    // set aside included, and says why: what the dialog changed must not reach the next save, which
    // then keeps the damaged file aside and writes the values of before.
    void unreadableFileOnCancel_data()
    {
        QTest::addColumn<QString>("change");  // what the dialog does before the file goes bad
        QTest::addColumn<bool>("folder");     // a folder takes the file's place, else a damaged file
        QTest::addColumn<QString>("reason");  // a part of the box's text that says what is wrong
        // The text stops before the line number, so the rows do not depend on where the parser
        // gives up.
        const QString parse = QStringLiteral("Failed to parse XML file. Line:");
        QTest::newRow("nothing changed, damaged file") << "none" << false << parse;
        QTest::newRow("page defaults restored, damaged file") << "page defaults" << false << parse;
        QTest::newRow("all defaults restored, damaged file") << "all defaults" << false << parse;
        QTest::newRow("OK failed, folder in place") << "failed OK" << true << "";
    }

    void unreadableFileOnCancel()
    {
        QFETCH(QString, change);
        QFETCH(bool, folder);
        QFETCH(QString, reason);
        const QString path = QuaveroApp::configFile();
        // These values differ from the defaults, so each way of restoring defaults below has
        // something to change.
        Settings::setIntValue(IdMainHandler::artistNameFormatSetting, 3);
        Settings::setBoolValue(ImageHandler::downloadArtworkSetting, true);
        // Out of range: set aside when read, so it reads as its default; the file keeps it.
        Settings::setIntValue(ImageHandler::preferredArtworkSizeSetting, 99999);
        saveStore();
        // Saving comes first, so that the number out of range is in the file, and the checked load
        // then sets it aside. After these two lines file and store disagree on purpose: the file
        // has 99999, the store reads the default.
        SettingValueCheck::load_E(path);
        const QStringList keys = {IdMainHandler::artistNameFormatSetting, ImageHandler::downloadArtworkSetting,
                                  ImageHandler::preferredArtworkSizeSetting, QuaveroApp::internetAccessSetting};
        // One text per key, with its origin and its value, such as a key followed by " own 3". The
        // origin matters: a value stored by the user that equals the default must not pass for an
        // absent one.
        auto storeState = [&keys] {
            QStringList state;
            for (const QString &key : keys)
                state.append(key + (Settings::usesDefault(key) ? " default " : " own ") + Settings::stringValue(key));
            return state;
        };
        // Taken before the dialog is built; it is the state that Cancel has to bring back and that
        // the next save has to write.
        const QStringList opened = storeState();
        QVERIFY(Settings::usesDefault(ImageHandler::preferredArtworkSizeSetting));

        SettingsDialog dialog(_window);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (change == QLatin1String("page defaults")) {
            // The action works on the current page, so each page is selected first. The three
            // pages cover the first three keys; the fourth key changes in the row where OK fails.
            for (const QString &id : {AutoTaggerArtistNameSettingsPage::id, ArtworkDownloadSettingsPage::id,
                                      ArtworkSizeSettingsPage::id}) {
                dialog.setCurrentPageId(id);
                dialog.restorePageDefaultsAction()->trigger();
            }
        } else if (change == QLatin1String("all defaults")) {
            TestSupport::ModalAnswerer answerer;
            answerer.answerQuestion(0x4c63b81e_msg, QMessageBox::Yes);
            dialog.restoreAllDefaultsAction()->trigger();
            QVERIFY(answerer.isDone());
        }
        // The file goes bad after the dialog has opened and made its change. The folder also has
        // to be in place before the OK below, as it is what makes that OK fail.
        if (folder) {
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkpath(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("<settings><unclosed>");
        }
        if (change == QLatin1String("failed OK")) {
            // The box puts a changed value into the store through a failed OK. The dialog stays
            // open, so that Cancel can still follow.
            dialog.internetAccessPage()->internetAccessEditor()->checkBox()->setChecked(false);
            TestSupport::ModalAnswerer answerer;
            answerer.answerExec("LogMessageDialog", 0x8b2f14fc_msg, QDialog::Accepted);
            dialog.accept();
            QVERIFY(answerer.isDone());
            QVERIFY(dialog.isVisible());
        }
        // Guards the case against proving nothing: if the change had not altered the store,
        // finding the old state after Cancel would mean little.
        if (change != QLatin1String("none"))
            QVERIFY(storeState() != opened);

        BufferedLogger logger;
        QString boxText;
        {
            TestSupport::ModalAnswerer answerer;
            answerer.answerExec("LogMessageDialog", 0x65924331_msg, [&boxText](QDialog *box) {
                // The text is read while the box is open, since the dialog may be gone once
                // reject() returns. A box of another type leaves the text empty, which fails the
                // check of its wording below.
                auto *messageBox = qobject_cast<QMessageBox *>(box);
                boxText = messageBox ? messageBox->text() : QString();
                return int(QDialog::Accepted);
            });
            dialog.reject();
            QVERIFY(answerer.isDone());
        }
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        QVERIFY(logger.containsId(0x65924331_msg));
        QVERIFY2(boxText.contains(QLatin1String("Failed to read the settings file")), qPrintable(boxText));
        QVERIFY2(boxText.contains(reason), qPrintable(boxText));
        // Values and origins must both match, so the default read in place of 99999 counts as a
        // default again and not as a value of the user.
        QCOMPARE(storeState(), opened);

        // The next save writes what the dialog found, and keeps a damaged file beside it.
        if (folder)
            QVERIFY(QDir(path).removeRecursively());
        const QDir configFolder(QFileInfo(path).path());
        // Counted after the folder is gone and before the save, so the difference below comes from
        // the save alone. Folders are not in the count.
        const int files = configFolder.entryList(QDir::Files).size();
        saveStore();
        // The number set aside is written again although the store reads it as the default, so a
        // failed Cancel does not cost the user the original text.
        QVERIFY(fileBytes(path).contains("99999"));
        // One file more: the damaged one's copy, or the settings file where the folder was.
        QCOMPARE(configFolder.entryList(QDir::Files).size(), files + 1);
        SettingValueCheck::load_E(path);
        QCOMPARE(storeState(), opened);
    }

    void artistNameRows_data()
    {
        // The rows below the editors are greyed only if both formats take the name as printed: 2
        // with 3 and 3 with 3 disable them, while a common name in either place, such as 2 with 1,
        // keeps them enabled.
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("sortableFormat");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("common, common") << 0 << 1 << true;
        QTest::newRow("sortable common, printed") << 1 << 3 << true;
        QTest::newRow("printed, common") << 2 << 1 << true;
        QTest::newRow("printed, printed") << 2 << 3 << false;
        QTest::newRow("printed sortable, printed") << 3 << 3 << false;
    }

    void artistNameRows()
    {
        QFETCH(int, format);
        QFETCH(int, sortableFormat);
        QFETCH(bool, enabled);
        // Both formats are stored before the dialog is built, so the rows must be right as soon as
        // the page loads and not only after a click.
        Settings::setIntValue(IdMainHandler::artistNameFormatSetting, format);
        Settings::setIntValue(IdMainHandler::sortableArtistNameFormatSetting, sortableFormat);
        SettingsDialog dialog(_window);
        dialog.setCurrentPageId(AutoTaggerArtistNameSettingsPage::id);
        auto *page = static_cast<AutoTaggerArtistNameSettingsPage *>(dialog.currentPage());
        QCOMPARE(page->sortableArtistNameFormatEditor()->radioButtons().size(), 2);
        QCOMPARE(rowEnabled(page->localizeArtistNamesEditor()), enabled);
        QCOMPARE(rowEnabled(page->localizeSpecialArtistNamesEditor()), enabled);
        QCOMPARE(rowEnabled(page->standardizeArtistNameChangesEditor()), enabled);
        // This row does not depend on the two formats; it has to be enabled for each data row.
        QVERIFY(rowEnabled(page->removeContributingArtistNamesEditor()));
        // Choosing 1 in the first editor enables the rows at once.
        page->artistNameFormatEditor()->radioButtons().at(1)->click();
        QVERIFY(rowEnabled(page->localizeArtistNamesEditor()));
    }

    // Checks the list of picture types against the defaults. Download is off by default, so the
    // row is greyed while its check boxes still show the stored choice.
    void artworkDownloadTypes()
    {
        SettingsDialog dialog(_window);
        dialog.setCurrentPageId(ArtworkDownloadSettingsPage::id);
        auto *page = static_cast<ArtworkDownloadSettingsPage *>(dialog.currentPage());
        QStringList texts;
        QStringList checked;
        for (const QAbstractButton *box : page->artworkDownloadTypesEditor()->checkBoxes()) {
            texts.append(box->text());
            if (box->isChecked())
                checked.append(box->text());
        }
        QCOMPARE(texts.size(), 13);
        // The first, the eighth and the last text are enough to notice a changed order, which the
        // count alone would miss.
        QCOMPARE(texts.first(), QStringLiteral("Front cover"));
        QCOMPARE(texts.at(7), QStringLiteral("Tray artwork (image behind the medium tray)"));
        QCOMPARE(texts.last(), QStringLiteral("Other"));
        QCOMPARE(checked, QStringList({"Front cover", "Back cover"}));
        QVERIFY(!rowEnabled(page->artworkDownloadTypesEditor()));
        // Checking the box enables the types at once, with nothing stored yet.
        page->downloadArtworkEditor()->checkBox()->setChecked(true);
        QVERIFY(rowEnabled(page->artworkDownloadTypesEditor()));
    }

    void resizingMethodRow()
    {
        SettingsDialog dialog(_window);
        CommonDialogPage *formatting = pageOf(&dialog, QStringLiteral("artworkFormatting"));
        QVERIFY(formatting);
        // The page is reached as the second child of the formatting page and shown through its
        // pointer, not through an identifier. The cast depends on the order of the children.
        auto *page = static_cast<ArtworkResizingSettingsPage *>(formatting->childPages().at(1));
        dialog.setCurrentPage(page);
        QVERIFY(rowEnabled(page->distortEditor()));
        // The method matters only when a square size is forced, so clearing this box greys its
        // row. The notification links to the parent page by that page's identifier.
        page->forceSquareEditor()->checkBox()->setChecked(false);
        QVERIFY(!rowEnabled(page->distortEditor()));
        QVERIFY(dialog.notificationLabel()->text().contains(QStringLiteral("href='artworkFormatting'")));
        // The method shown is still written.
        checkButton(page->distortEditor()->radioButtons(), QStringLiteral("Scaling"));
        // A greyed row is still written on OK, so the chosen method is kept for when the square
        // size is forced again.
        dialog.accept();
        QVERIFY(Settings::boolValue(ImageHandler::distortArtworkSetting));
    }

    // Each album cover and automatic tagger page, shown once, for the screenshots.
    void pageScreenshots()
    {
        SettingsDialog dialog(_window);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The list is a queue walked level by level: children go to its end, so deeper pages, such
        // as the two below the formatting page, are reached without recursion.
        QList<QTreeWidgetItem *> items = {dialog.pageTree()->topLevelItem(1), dialog.pageTree()->topLevelItem(2)};
        int shown = 0;
        while (!items.isEmpty()) {
            QTreeWidgetItem *item = items.takeFirst();
            for (int i = 0; i < item->childCount(); ++i)
                items.append(item->child(i));
            // The two group items are not shown themselves, but their children are queued by now;
            // the order of these steps must stay, or the walk would end at once.
            if (!item->parent())
                continue;
            dialog.pageTree()->setCurrentItem(item);
            // Selecting the tree item must be enough to load the page; an unloaded page would give
            // an empty picture.
            QVERIFY(dialog.currentPage()->isLoaded());
            TestSupport::saveScreenshot(&dialog, QStringLiteral("settingspage-%1").arg(++shown));
        }
        // Five automatic tagger pages, the album cover pages and the two below the formatting page
        // make ten. Adding a page to either group changes this number.
        QCOMPARE(shown, 10);
        dialog.reject();
    }
};

} // namespace SettingsDialogTests

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated
// meta-object code has to be included here, after the class.
QUAVERO_TEST_MAIN(SettingsDialogTests::TestSettingsDialog)
#include "tst_settingsdialog.moc"
