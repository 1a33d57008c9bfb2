// The library editor dialog and its duplicate pages: which pages write on accept, root changes
// reaching pages not shown yet, the condition editor over its data types, the priority list, the
// duplicate action page, an edit that ends in the saved settings file, and a root change that
// moves the files, asked first and told after.
#include "support/LibraryFiles.h"
#include "support/ModalAnswerer.h"
#include "support/Screenshot.h"
#include "support/TestMain.h"

#include "app/dialogs/DuplicateResolutionConditionEditorDialog.h"
#include "app/dialogs/LibraryAlbumRenamingSettingsPage.h"
#include "app/dialogs/LibraryDuplicateActionSettingsPage.h"
#include "app/dialogs/LibraryDuplicateResolutionSettingsPage.h"
#include "app/dialogs/LibraryEditorDialog.h"
#include "app/dialogs/LibraryGeneralSettingsPage.h"
#include "app/dialogs/LibraryRelocationThread.h"
#include "app/library/FsMusicLibrary.h"
#include "app/model/ModelAttributeTable.h"
#include "app/model/ModelDataProvider.h"
#include "app/widgets/FolderPatternEditorWidget.h"
#include "app/widgets/ModelDataTypeComboBox.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "coreutil/MessageType.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/ByteSizeEditor.h"
#include "guiutil/CommonDialogNavigationPage.h"
#include "guiutil/DateTimeEditor.h"
#include "guiutil/ExtComboBox.h"
#include "guiutil/ExtLineEdit.h"
#include "guiutil/ExtSpinBox.h"
#include "guiutil/IconProvider.h"
#include "tagutil/TagItemType.h"

#include <QCheckBox>
#include <QDomDocument>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace LibraryEditorTests {

namespace {

// The folders the listings below a library's root read, as the listing hook saw them.
QStringList &walkedFolders()
{
    // One list for the whole process, since the listing hook is a plain static callback and
    // outlives no particular test. rootChangeMovesFiles() clears it before use, or the folders of
    // the row before would be counted too.
    static QStringList folders;
    return folders;
}

QMutex &walkedFoldersLock()
{
    // Held by the listing hook while it appends, as the listing belongs to the relocation thread
    // class and need not run on the thread of the test.
    static QMutex lock;
    return lock;
}

// Marks a field with a value no page shows, so that a page that writes is seen.
void markFields(MusicLibrary &library)
{
    // Has to run after the wanted pages were loaded. A loaded page holds the earlier values and
    // writes them over the marks on accept, while a page that was not loaded leaves its marks
    // alone.
    library.setName(QStringLiteral("marked"));
    NamingPattern marked;
    marked.subfolderPath = QStringLiteral("marked");
    library.setSingleArtistAlbumsPattern(marked);
    library.setVariousArtistAlbumsPattern(marked);
    library.setNonAlbumTracksPattern(marked);
    // Tells the tagging page apart because that page has loaded true from the default settings.
    // The empty condition list works the same way, as the defaults have one condition.
    library.setRetagFiles(false);
    library.setDuplicateResolutionConditions({});
    // No page writes 9: the buttons of the action page stand for 0 to 3, and an unknown strategy
    // is written as 4.
    library.setDuplicateResolutionStrategy(9);
}

// The fields a page wrote over the marks, in page order.
QStringList writtenFields(const MusicLibrary &library)
{
    // Compares each field with its mark from markFields(), so the two functions have to change
    // together. The names returned are the ones the rows of acceptWritesLoadedPages_data() list,
    // in the same order.
    QStringList written;
    if (library.name() != QLatin1String("marked"))
        written << QStringLiteral("general");
    if (library.singleArtistAlbumsPattern().subfolderPath != QLatin1String("marked"))
        written << QStringLiteral("album");
    if (library.variousArtistAlbumsPattern().subfolderPath != QLatin1String("marked"))
        written << QStringLiteral("compilation");
    if (library.nonAlbumTracksPattern().subfolderPath != QLatin1String("marked"))
        written << QStringLiteral("tracks");
    if (library.retagFiles())
        written << QStringLiteral("tagging");
    if (!library.duplicateResolutionConditions().isEmpty())
        written << QStringLiteral("resolution");
    if (library.duplicateResolutionStrategy() != 9)
        written << QStringLiteral("action");
    return written;
}

// Finds a page by its class, so tests do not depend on the order of registration. The first match
// is returned, and null if there is none; callers use the result directly, so the class has to be
// among the registered pages.
template <typename Page>
Page *pageOf(const CommonDialog &dialog)
{
    for (CommonDialogPage *page : dialog.registeredPages()) {
        if (auto *found = qobject_cast<Page *>(page))
            return found;
    }
    return nullptr;
}

void chooseDataType(ModelDataTypeComboBox *box, const ModelDataType &type)
{
    // Setting the type in code does not count as a user's choice, and a combo box sends
    // activated() just for those. It is emitted by hand so that the dialog reacts as it does to a
    // click, and after the change, so that it carries the new index.
    box->setCurrentDataType(type);
    emit box->activated(box->currentIndex());
}

PartialDateTime yearAndMonth(int year, int month)
{
    PartialDateTime date;
    // The five parts after the month are passed as -1, which leaves them unknown, so that (1999,
    // 3) is shown as "1999-03".
    date.initialize(year, month, -1, -1, -1, -1, -1);
    return date;
}

// Builds one expected entry in the form notificationList() gives: a letter for the kind, a colon
// and the text. An expected list can then be compared as plain strings.
QString message(const char *kind, unsigned int id)
{
    return QLatin1String(kind) + UiString(id).toString(true);
}

QStringList notificationList(const CommonDialogPage::InputStatus &status)
{
    // Keeps the order of the notifications. A type other than error or warning is listed as "I:".
    QStringList list;
    for (const UserNotification &notification : status.notifications)
        list << QLatin1String(notification.type == MessageType::Error     ? "E:"
                              : notification.type == MessageType::Warning ? "W:"
                                                                          : "I:")
                    + notification.text;
    return list;
}

} // namespace

// Most tests build a library, open the editor or a single page over it, work its widgets directly
// and then look at the library. The slots share the temporary folder and the settings of the
// process, so a test that stores libraries with clashing roots has to remove them again.
class TestLibraryEditor : public QObject
{
    Q_OBJECT

private:
    // Deleted with its contents when the test object goes. Tests whose files must not meet those
    // of another row make a folder of their own.
    QTemporaryDir _dir;

    // A library of the default settings with its root in the temporary folder.
    void prepare(MusicLibrary &library, int id = 5)
    {
        // The defaults go first, so that the id and the root path set after them stay. The library
        // is not written to the settings and the root folder is not created here.
        library.restoreDefaultSettings();
        library.setId(id);
        library.setRootPath(_dir.filePath(QStringLiteral("Sorted")));
    }

private slots:
    void initTestCase()
    {
        TestSupport::prepareLibraryTests();
        ModelDataType::registerMetaType();
    }

    // Pages shown, by their place among the registered pages -> the fields written on accept.
    void acceptWritesLoadedPages_data()
    {
        QTest::addColumn<QList<int>>("visited");
        QTest::addColumn<QStringList>("written");
        // 0 general, 1 names, 2 album, 3 compilation, 4 tracks, 5 tagging, 6 duplicates,
        // 7 resolution, 8 action
        QTest::newRow("nothing but the first") << QList<int>{} << QStringList{"general"};
        // Pages 1 and 6 lead to other pages and have no fields, so visiting them adds nothing to
        // the result.
        QTest::newRow("navigation pages") << QList<int>{1, 6} << QStringList{"general"};
        QTest::newRow("one pattern") << QList<int>{3} << QStringList{"general", "compilation"};
        QTest::newRow("every page") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8}
                                    << QStringList{"general", "album", "compilation", "tracks", "tagging",
                                                   "resolution", "action"};
    }

    void acceptWritesLoadedPages()
    {
        QFETCH(QList<int>, visited);
        QFETCH(QStringList, written);
        FsMusicLibrary library;
        prepare(library);
        LibraryEditorDialog dialog(&library, nullptr);
        // The rows above address pages by their index, so a page added or moved has to be followed
        // there.
        QCOMPARE(dialog.registeredPages().size(), 9);
        for (int index : visited)
            dialog.setCurrentPage(dialog.registeredPages().at(index));
        // After the visits and before accept: set earlier, the marks would be loaded into the
        // pages and written back unchanged.
        markFields(library);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(writtenFields(library), written);
        // prepare() set just the path, so accepting has to leave an existing folder there.
        QVERIFY(QFileInfo(library.rootPath()).isDir());
    }

    // The root typed on the general page reaches the pattern and duplicate pages, shown or not;
    // cancel leaves the library as it was.
    void rootChangesAndCancel()
    {
        FsMusicLibrary library;
        prepare(library);
        // The old values are copied before the dialog exists, to compare the library with them
        // after the cancel.
        const QString oldRoot = library.rootPath();
        const QList<DuplicateResolutionCondition> oldConditions = library.duplicateResolutionConditions();
        LibraryEditorDialog dialog(&library, nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *general = pageOf<LibraryGeneralSettingsPage>(dialog);
        const QString newRoot = _dir.filePath(QStringLiteral("Elsewhere"));
        // The general page does not have to be shown for this; the change of its text is what the
        // other pages hear about.
        general->rootPathEdit()->setText(newRoot);
        auto *album = pageOf<LibraryAlbumRenamingSettingsPage>(dialog);
        auto *action = pageOf<LibraryDuplicateActionSettingsPage>(dialog);
        // Makes sure that the page has not read the library yet. The library still has the old
        // root, so on loading the page must not bring that one back.
        QVERIFY(!album->isLoaded());
        dialog.setCurrentPage(album);
        // "Artists" is the default subfolder of the album pattern, appended to the root that was
        // just typed.
        QCOMPARE(album->folderPatternEditor()->rootPath(), newRoot + QStringLiteral("/Artists"));
        dialog.setCurrentPage(action);
        QCOMPARE(action->rootPathLabel()->text(), QDir::toNativeSeparators(newRoot));
        // The action page is loaded and shown by now, so this checks the update of a live page,
        // where the step before checked the one that arrives before loading.
        general->rootPathEdit()->setText(newRoot + QStringLiteral("2"));
        QCOMPARE(action->rootPathLabel()->text(), QDir::toNativeSeparators(newRoot + QStringLiteral("2")));

        // Changes two loaded pages away from the defaults, strategy 1 and "Artists", so that the
        // checks after the cancel would notice a page that writes too early.
        action->strategyButtons().at(0)->click();
        album->subfolderEdit()->setText(QStringLiteral("Changed"));
        dialog.reject();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(library.rootPath(), oldRoot);
        QCOMPARE(library.duplicateResolutionStrategy(), 1);
        QCOMPARE(library.singleArtistAlbumsPattern().subfolderPath, QStringLiteral("Artists"));
        QCOMPARE(library.duplicateResolutionConditions(), oldConditions);
    }

    // A row of the table below: the data type (none for the empty entry), whether "closer" is
    // offered, the value page, the unit, and the condition of accepting with closer (or smaller).
    void conditionEditor_data()
    {
        QTest::addColumn<ModelDataType>("type");
        QTest::addColumn<bool>("closer");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QVariant>("value");
        // An invalid variant: a condition made with "smaller" has no preferred value.
        const QVariant noValue;
        // An int of 0, the value the spin box has when nothing is entered. The test leaves it
        // untouched in the "number" rows.
        const QVariant number = 0;
        // Equals the date typed as "2001-02" in the test, with day and time unknown.
        const QVariant date = QVariant::fromValue(yearAndMonth(2001, 2));
        const QString bitsPerSample = UiString(0xede0a3fa_msg).toString(false);
        QTest::newRow("none") << ModelDataType() << false << "" << "" << noValue;
        QTest::newRow("artwork") << ModelDataType(TagItemType(16)) << false << "" << "" << noValue;
        QTest::newRow("rating") << ModelDataType(TagItemType(87)) << false << "" << "" << noValue;
        for (int tag : {37, 71, 88, 94, 103})
            QTest::addRow("tag %d", tag) << ModelDataType(TagItemType(tag)) << true << "date" << "" << date;
        // 5 times 1024 times 1024 is 5242880, entered as 5 with the unit at index 2. The literal
        // makes an int variant, which matters because the test compares the variant's type as
        // well.
        QTest::newRow("fileSize") << ModelDataType(FileAttributeType::FileSize) << true << "bytes" << ""
                                  << QVariant(5242880);
        QTest::newRow("fileDateCreated") << ModelDataType(FileAttributeType::FileDateCreated) << true << "date" << ""
                                         << date;
        QTest::newRow("fileDateModified") << ModelDataType(FileAttributeType::FileDateModified) << true << "date"
                                          << "" << date;
        QTest::newRow("audioChannels") << ModelDataType(AudioAttributeType(0)) << true << "number" << "" << number;
        QTest::newRow("audioBitrate") << ModelDataType(AudioAttributeType(1)) << true << "number"
                                      << UiString(0x7c2a17c1_msg).toString(false) << number;
        QTest::newRow("audioSampleRate") << ModelDataType(AudioAttributeType(3)) << true << "number" << "Hz" << number;
        QTest::newRow("audioSampleSize") << ModelDataType(AudioAttributeType(4)) << true << "number" << bitsPerSample
                                         << number;
        QTest::newRow("playDuration") << ModelDataType(AudioAttributeType(5)) << true << "number"
                                      << UiString(0x7ab0d12c_msg).toString(false) << number;
        QTest::newRow("audioSize") << ModelDataType(AudioAttributeType::AudioSize) << true << "bytes" << ""
                                   << QVariant(5242880);
        QTest::newRow("audioMetaDataSize") << ModelDataType(AudioAttributeType::AudioMetaDataSize) << true << "bytes"
                                           << "" << QVariant(5242880);
    }

    void conditionEditor()
    {
        QFETCH(ModelDataType, type);
        QFETCH(bool, closer);
        QFETCH(QString, page);
        QFETCH(QString, unit);
        QFETCH(QVariant, value);
        // The table above has the same number of rows with a data type: 2 without a value, 5 date
        // tags, 3 file attributes and 7 audio attributes. A type added to the dialog needs a row
        // there and a new number here.
        QCOMPARE(DuplicateResolutionConditionEditorDialog::preferredValueTypes().size(), 17);
        DuplicateResolutionConditionEditorDialog dialog;
        // isVisible() is false for the children of a hidden dialog, so the visibility checks below
        // need it on screen.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.dataTypeComboBox()->currentDataType(), ModelDataType());
        QVERIFY(!dialog.okButton()->isEnabled());
        // Checked before a type is chosen, to see what the choice does to it: a type that offers
        // "closer" keeps it, another one has to move the choice to "smaller".
        dialog.closerButton()->setChecked(true);
        chooseDataType(dialog.dataTypeComboBox(), type);
        const bool hasType = type.category() != ModelDataTypeCategory::None;
        QCOMPARE(dialog.smallerButton()->isVisible(), hasType);
        QCOMPARE(dialog.largerButton()->isVisible(), hasType);
        QCOMPARE(dialog.closerButton()->isVisible(), closer);
        // The value editor appears together with "closer", whichever button is checked.
        QCOMPARE(dialog.valueStack()->isVisible(), closer);
        QCOMPARE(dialog.unitLabel()->isVisible(), !unit.isEmpty());
        QCOMPARE(dialog.unitLabel()->text(), unit);
        QCOMPARE(dialog.okButton()->isEnabled(), hasType);
        // Without a type the dialog gives a hint and no error, yet OK is off all the same.
        QCOMPARE(notificationList(dialog.inputStatus()),
                 hasType ? QStringList() : QStringList{message("I:", 0x34952bf6_msg)});
        // The empty entry cannot make a condition, so there is nothing to accept.
        if (!hasType)
            return;
        if (type == ModelDataType(FileAttributeType::FileSize))
            TestSupport::saveScreenshot(&dialog, QStringLiteral("libraryeditor-condition-filesize"));
        const QString text = dialog.smallerButton()->text();
        // The button text is put together from a pattern, the name of the data type and the word
        // for smaller, so it has to be renewed with each choice of a type.
        QCOMPARE(text, UiString(0x69d72d20_msg).arg(toUiString(type)).arg(UiString(0x5bc9010d_msg)).toString(true));
        if (!closer) {
            // Closer was checked before; smaller takes over.
            QVERIFY(dialog.smallerButton()->isChecked());
            dialog.accept();
            // The condition types seen in these tests are 0 for smaller, 1 for larger and 2 for
            // closer.
            QCOMPARE(dialog.condition().type, 0);
            QVERIFY(!dialog.condition().preferredValue.isValid());
            QCOMPARE(dialog.condition().dataType, type);
            return;
        }
        QVERIFY(dialog.valueStack()->isEnabled());
        // The casts give the three editors the common pointer type the conditional expression
        // needs.
        QWidget *expectedPage = page == QLatin1String("date")    ? static_cast<QWidget *>(dialog.dateEditor())
                                : page == QLatin1String("bytes") ? static_cast<QWidget *>(dialog.byteSizeEditor())
                                                                 : static_cast<QWidget *>(dialog.spinBox());
        QCOMPARE(dialog.valueStack()->currentWidget(), expectedPage);
        if (page == QLatin1String("date")) {
            dialog.dateEditor()->setText(QStringLiteral("2001-02"));
        } else if (page == QLatin1String("bytes")) {
            // Index 2 multiplies by 1024 twice, so 5 becomes 5242880 bytes, the value of the
            // "bytes" rows.
            dialog.byteSizeEditor()->unitComboBox()->setCurrentIndex(2);
            dialog.byteSizeEditor()->spinBox()->setValue(5);
        }
        dialog.accept();
        QCOMPARE(dialog.condition().dataType, type);
        QCOMPARE(dialog.condition().type, 2);
        // Compared on its own because two variants with different number types can still be equal:
        // an int 0 and a 64-bit 0 would pass the value check below.
        QCOMPARE(dialog.condition().preferredValue.userType(), value.userType());
        if (page == QLatin1String("date"))
            QCOMPARE(dialog.condition().preferredValue.value<PartialDateTime>(), value.value<PartialDateTime>());
        else
            QCOMPARE(dialog.condition().preferredValue, value);
    }

    // The smaller and larger choices keep the value editor visible but disabled; an empty date
    // gives a date of unknown parts.
    void conditionEditorValueStates()
    {
        DuplicateResolutionConditionEditorDialog dialog;
        // The dialog is never shown in this test, so the next check asks isHidden(), which reports
        // whether the widget itself was hidden, and not isVisible(), which would be false here in
        // any case.
        chooseDataType(dialog.dataTypeComboBox(), ModelDataType(TagItemType(94)));
        QVERIFY(!dialog.valueStack()->isHidden());
        QVERIFY(!dialog.valueStack()->isEnabled());
        dialog.closerButton()->click();
        QVERIFY(dialog.valueStack()->isEnabled());
        dialog.largerButton()->click();
        QVERIFY(!dialog.valueStack()->isEnabled());
        dialog.closerButton()->click();
        dialog.accept();
        // Accepted with "closer" and an untouched date editor. The variant still holds a
        // PartialDateTime, so code that reads the condition has to ask the date itself whether it
        // is valid.
        const PartialDateTime date = dialog.condition().preferredValue.value<PartialDateTime>();
        QCOMPARE(dialog.condition().preferredValue.userType(), qMetaTypeId<PartialDateTime>());
        QVERIFY(!date.isValid());
        QCOMPARE(date.toString(QStringLiteral("yyyy")), QString());
    }

    // The priority list: actions on three conditions -> order (by file attribute), current row
    // and the enabled state of remove, up and down.
    void priorityList_data()
    {
        // The row to select before the action, -1 for none. The three columns after the action
        // describe the page once it is done.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("buttons"); // remove, up, down as 1 or 0
        QTest::newRow("nothing selected") << -1 << "" << QList<int>{8, 9, 10} << -1 << "000";
        QTest::newRow("first selected") << 0 << "" << QList<int>{8, 9, 10} << 0 << "101";
        QTest::newRow("last selected") << 2 << "" << QList<int>{8, 9, 10} << 2 << "110";
        // Up is disabled in the first row and click() does nothing on a disabled button, so the
        // order and the selection stay. "last down" is the same at the other end.
        QTest::newRow("first up") << 0 << "up" << QList<int>{8, 9, 10} << 0 << "101";
        QTest::newRow("last down") << 2 << "down" << QList<int>{8, 9, 10} << 2 << "110";
        QTest::newRow("second up") << 1 << "up" << QList<int>{9, 8, 10} << 0 << "101";
        // Rows 1 and 2 change places, so 8, 9, 10 becomes 8, 10, 9. The selection moves with the
        // condition to row 2, the last one, where down is off.
        QTest::newRow("second down") << 1 << "down" << QList<int>{8, 10, 9} << 2 << "110";
        // Removing clears the selection, so a second click on remove takes nothing until a row is
        // chosen again.
        QTest::newRow("remove first") << 0 << "remove" << QList<int>{9, 10} << -1 << "000";
        QTest::newRow("remove nothing") << -1 << "remove" << QList<int>{8, 9, 10} << -1 << "000";
    }

    void priorityList()
    {
        QFETCH(int, row);
        QFETCH(QString, action);
        QFETCH(QList<int>, order);
        QFETCH(int, current);
        QFETCH(QString, buttons);
        FsMusicLibrary library;
        QList<DuplicateResolutionCondition> conditions;
        // Three different attributes under the same kind of condition, so the attribute number
        // alone tells the rows apart in the resulting order.
        for (int attribute : {8, 9, 10}) {
            DuplicateResolutionCondition condition;
            condition.dataType = ModelDataType(FileAttributeType(attribute));
            condition.type = DuplicateResolutionCondition::KeepHigher;
            conditions.append(condition);
        }
        library.setDuplicateResolutionConditions(conditions);
        LibraryDuplicateResolutionSettingsPage page(&library, nullptr);
        QCOMPARE(page.title(), UiString(0xefaeecaa_msg).toString(true));
        // The page stands alone here, so the test loads it itself, which the dialog otherwise does
        // when the page is shown. Nothing is selected after loading.
        page.load();
        if (row >= 0)
            page.listWidget()->setCurrentRow(row);
        if (action == QLatin1String("up"))
            page.upButton()->click();
        else if (action == QLatin1String("down"))
            page.downButton()->click();
        else if (action == QLatin1String("remove"))
            page.removeButton()->click();
        QList<int> shownOrder;
        for (int i = 0; i < page.conditions().size(); ++i) {
            shownOrder << page.conditions().at(i).dataType.type();
            // A row's text starts with its place in the list, so a move or a removal has to renew
            // the texts of the rows it shifts. Comparing with conditionText() for the current
            // index catches an old number.
            QCOMPARE(page.listWidget()->item(i)->text(),
                     LibraryDuplicateResolutionSettingsPage::conditionText(i, page.conditions().at(i)));
        }
        QCOMPARE(shownOrder, order);
        QCOMPARE(page.listWidget()->count(), order.size());
        QCOMPARE(page.listWidget()->currentRow(), current);
        QVERIFY(page.addButton()->isEnabled());
        // QString::number() turns each bool into 1 or 0. For the middle one of three rows the
        // result would be "111".
        QCOMPARE(QString::number(page.removeButton()->isEnabled()) + QString::number(page.upButton()->isEnabled())
                     + QString::number(page.downButton()->isEnabled()),
                 buttons);
        // Writes the list in its shown order to the library, which the page had left alone until
        // now.
        page.writeSettings();
        QCOMPARE(library.duplicateResolutionConditions(), page.conditions());
    }

    void conditionTexts()
    {
        DuplicateResolutionCondition larger;
        larger.dataType = ModelDataType(FileAttributeType::FileSize);
        larger.type = DuplicateResolutionCondition::KeepHigher;
        const QString fileSize = toUiString(larger.dataType);
        // The index counts from 0 and the text from 1, so index 0 is shown as 1. The condition's
        // own words are a nested pattern of the data type and the word for larger.
        QCOMPARE(LibraryDuplicateResolutionSettingsPage::conditionText(0, larger),
                 UiString(0xade1889b_msg)
                     .arg(1)
                     .arg(UiString(0x69d72d20_msg).arg(fileSize).arg(UiString(0x45fe2f02_msg)))
                     .toString(true));
        DuplicateResolutionCondition closerSize = larger;
        closerSize.type = DuplicateResolutionCondition::KeepClosest;
        closerSize.preferredValue = qlonglong(5242880);
        // A plain number says nothing about bytes, so the display hint of the data type is passed
        // along; with it 5242880 is formatted as a size.
        const QString size = ModelDataProvider::data(closerSize.preferredValue, Qt::DisplayRole,
                                                     ModelDataProvider::displayHint(closerSize.dataType))
                                 .toString();
        QCOMPARE(size, UiString::fromSize(5242880, true).toString(false));
        QVERIFY(LibraryDuplicateResolutionSettingsPage::conditionText(1, closerSize).endsWith(size));
        DuplicateResolutionCondition closerDate;
        closerDate.dataType = ModelDataType(TagItemType(94));
        closerDate.type = DuplicateResolutionCondition::KeepClosest;
        closerDate.preferredValue = QVariant::fromValue(yearAndMonth(1999, 3));
        // The unknown parts of the date are left out of the text, so it ends with the month.
        QVERIFY2(LibraryDuplicateResolutionSettingsPage::conditionText(2, closerDate).endsWith(QStringLiteral("1999-03")),
                 qPrintable(LibraryDuplicateResolutionSettingsPage::conditionText(2, closerDate)));
    }

    // Strategy and subfolder -> notifications and the stored values.
    void duplicateAction_data()
    {
        QTest::addColumn<int>("strategy");
        QTest::addColumn<QString>("subfolder");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("stored");
        const QString pathMissing = message("E:", 0x3bea9788_msg);
        const QString notRelative = message("E:", 0x0aeb4075_msg);
        const QString outside = message("E:", 0x008401b4_msg);
        const QString deletion = message("W:", 0xc27575e1_msg);
        // Strategies 1 and 2 use the subfolder, so they check it. It may not be empty, absolute or
        // lead out of the root.
        QTest::newRow("1, empty") << 1 << "" << QStringList{pathMissing} << "";
        // The blanks around the name are cut before it is stored, so " x " becomes "x".
        QTest::newRow("1, blanks") << 1 << " x " << QStringList() << "x";
        QTest::newRow("1, absolute") << 1 << "/x" << QStringList{notRelative} << "/x";
        // "~" is refused like an absolute path, because it stands for the home folder.
        QTest::newRow("2, home") << 2 << "~" << QStringList{notRelative} << "~";
        // Backslashes are stored as slashes, so the saved path has one form on each platform.
        QTest::newRow("2, backslashes") << 2 << "a\\b" << QStringList() << "a/b";
        QTest::newRow("2, climbing out") << 2 << "../x" << QStringList{outside} << "../x";
        QTest::newRow("0, empty") << 0 << "" << QStringList() << "";
        // Strategy 0 does not use the subfolder, so a path refused for 1 and 2 passes here and is
        // still stored.
        QTest::newRow("0, climbing out") << 0 << "../x" << QStringList() << "../x";
        // The only entry is the warning about deletion, which leaves the page valid. The absolute
        // path is not mentioned, as strategy 3 does not use it.
        QTest::newRow("3, absolute") << 3 << "/x" << QStringList{deletion} << "/x";
    }

    void duplicateAction()
    {
        QFETCH(int, strategy);
        QFETCH(QString, subfolder);
        QFETCH(QStringList, expected);
        QFETCH(QString, stored);
        FsMusicLibrary library;
        prepare(library);
        LibraryDuplicateActionSettingsPage page(&library, nullptr);
        page.load();
        QCOMPARE(page.checkedStrategy(), 1);
        QCOMPARE(page.subfolderEdit()->text(), QStringLiteral("Duplicates"));
        // The buttons are listed by strategy number, so the index is the stored value. The page
        // starts at 1, which makes the first two rows click a button already checked.
        page.strategyButtons().at(strategy)->click();
        // The field is off for 0 and 3, but setText() below works on a disabled field too, which
        // is how those rows get their path in.
        QCOMPARE(page.subfolderEdit()->isEnabled(), strategy == 1 || strategy == 2);
        page.subfolderEdit()->setText(subfolder);
        const CommonDialogPage::InputStatus status = page.inputStatus();
        QCOMPARE(notificationList(status), expected);
        // An error makes the page invalid, a warning does not. The first entry decides because no
        // row expects more than one.
        QCOMPARE(status.valid, expected.isEmpty() || !expected.first().startsWith(QLatin1String("E:")));
        // Writing does not check the input: "../x" is stored under strategy 2 despite its error.
        // Holding back an invalid page is the dialog's part, through the OK button and accept().
        page.writeSettings();
        QCOMPARE(library.duplicateResolutionStrategy(), strategy);
        QCOMPARE(library.duplicateSubfolderPath(), stored);
    }

    // A stored strategy outside 0-3 checks nothing, reports nothing and is written as 4.
    void duplicateActionUnknownStrategy()
    {
        FsMusicLibrary library;
        prepare(library);
        // Has to follow prepare(), which restores strategy 1. The page has no button for 7, so
        // loading must cope without one to check.
        library.setDuplicateResolutionStrategy(7);
        LibraryDuplicateActionSettingsPage page(&library, nullptr);
        page.load();
        QCOMPARE(page.checkedStrategy(), -1);
        QVERIFY(!page.subfolderEdit()->isEnabled());
        QVERIFY(page.inputStatus().notifications.isEmpty());
        // The page does not keep the number it could not show: loading 7 and writing without a
        // choice changes the library.
        page.writeSettings();
        QCOMPARE(library.duplicateResolutionStrategy(), 4);
    }

    // A stored library edited at the naming pages: a changed album pattern, strategy 3 and a
    // condition "file size closer to 5 MiB" end up in the saved settings file, nothing else
    // changes.
    void editEndsInTheSettingsFile()
    {
        auto *library = new FsMusicLibrary();
        library->restoreDefaultSettings();
        library->setRootPath(_dir.filePath(QStringLiteral("Stored")));
        // Stores the library before the edit, so that the dialog works on one the settings already
        // know.
        library->writeToSettings();
        // Copies of the two patterns this test does not touch, compared with the file at the end
        // to show that their pages wrote nothing different.
        const NamingPattern compilation = library->variousArtistAlbumsPattern();
        const NamingPattern tracks = library->nonAlbumTracksPattern();

        LibraryEditorDialog dialog(library, nullptr);
        dialog.setCurrentPageId(LibraryEditorDialog::renamingPageId);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(qobject_cast<CommonDialogNavigationPage *>(dialog.currentPage()));
        TestSupport::saveScreenshot(&dialog, QStringLiteral("libraryeditor-renamingpage"));

        auto *album = pageOf<LibraryAlbumRenamingSettingsPage>(dialog);
        dialog.setCurrentPage(album);
        album->subfolderEdit()->setText(QStringLiteral("Albums"));

        auto *action = pageOf<LibraryDuplicateActionSettingsPage>(dialog);
        dialog.setCurrentPage(action);
        action->strategyButtons().at(3)->click();
        // Strategy 3 deletes files, which is a warning and no error, so OK stays on while the
        // label shows the text.
        QVERIFY(dialog.okButton()->isEnabled());
        // Compares the first 20 characters, enough to recognise the message without depending on
        // how the label lays out the rest.
        QVERIFY(dialog.notificationLabel()->text().contains(UiString(0xc27575e1_msg).toString(true).left(20)));

        auto *resolution = pageOf<LibraryDuplicateResolutionSettingsPage>(dialog);
        dialog.setCurrentPage(resolution);
        // The one condition of the default settings; the one added below becomes the second.
        QCOMPARE(resolution->listWidget()->count(), 1);
        TestSupport::ModalAnswerer answerer;
        // Runs while the add button's click is still waiting for the editor. The cast relies on
        // the class name given here, so both have to name the same dialog.
        answerer.answerExec("DuplicateResolutionConditionEditorDialog", 0x2f857681_msg, [](QDialog *shown) {
            auto *editor = static_cast<DuplicateResolutionConditionEditorDialog *>(shown);
            chooseDataType(editor->dataTypeComboBox(), ModelDataType(FileAttributeType::FileSize));
            editor->closerButton()->click();
            editor->byteSizeEditor()->unitComboBox()->setCurrentIndex(2);
            editor->byteSizeEditor()->spinBox()->setValue(5);
            // accept() goes before result(), so that the value returned is Accepted and the page
            // takes over the condition.
            editor->accept();
            return editor->result();
        });
        resolution->addButton()->click();
        QVERIFY(answerer.isDone());
        QCOMPARE(resolution->listWidget()->count(), 2);
        // The new condition is appended and selected.
        QCOMPARE(resolution->listWidget()->currentRow(), 1);
        const QString row = resolution->listWidget()->item(1)->text();
        // The pattern filled with 2 and an empty text leaves just the numbering in front, which is
        // what the second row has to start with.
        QVERIFY2(row.startsWith(UiString(0xade1889b_msg).arg(2).arg(QString()).toString(true)), qPrintable(row));
        QVERIFY2(row.endsWith(UiString::fromSize(5242880, true).toString(false)), qPrintable(row));

        dialog.okButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Accepting changes the library object. This call brings it into the settings, and
        // save_E() then brings the settings into the file.
        library->writeToSettings();
        const QString file = _dir.filePath(QStringLiteral("settings.xml"));
        Settings::save_E(file);

        // The file as written, parsed back.
        Settings::load_E(file);
        FsMusicLibrary reread;
        // The settings are filed by the library's id, so the second object finds the values of the
        // first through the same key.
        const QString key = MusicLibrary::settingsKey(library->id());
        reread.readData(key);
        QCOMPARE(reread.duplicateResolutionStrategy(), 3);
        QCOMPARE(reread.singleArtistAlbumsPattern().subfolderPath, QStringLiteral("Albums"));
        // The edited album pattern is checked above; these three comparisons cover the patterns
        // that had to stay as they were.
        QCOMPARE(reread.variousArtistAlbumsPattern().subfolderPath, compilation.subfolderPath);
        QCOMPARE(reread.variousArtistAlbumsPattern().fileNamePatternString(), compilation.fileNamePatternString());
        QCOMPARE(reread.nonAlbumTracksPattern().folderNamePatternString(), tracks.folderNamePatternString());
        QCOMPARE(reread.duplicateResolutionConditions().size(), 2);
        QCOMPARE(reread.duplicateResolutionConditions().at(0).dataType, ModelDataType(FileAttributeType::FileSize));
        // The default condition on the file size, of the "larger" kind, is still in front; the new
        // one follows with type 2.
        QCOMPARE(reread.duplicateResolutionConditions().at(0).type, 1);
        QCOMPARE(reread.duplicateResolutionConditions().at(1).type, 2);
        QCOMPARE(reread.duplicateResolutionConditions().at(1).preferredValue.toLongLong(), 5242880LL);
        // Entries are counted from 0 here, so condition[1] is the second one. The value is stored
        // as bare bytes, without the unit or the format of the list row.
        QCOMPARE(Settings::stringValue(key + QStringLiteral("/duplicate/resolution/conditions/condition[1]/preferredValue")),
                 QStringLiteral("5242880"));
    }

    // The editor refuses to give a library the root folder of another one, a folder inside it or
    // one above it, however it is written: OK is off and the message names the other library, and
    // an accept all the same writes nothing; another folder is taken. "<first>" is the root of
    // the library "First", "<link>" a symbolic link to it.
    void rootOfAnotherLibrary_data()
    {
        // The placeholders are filled in by the test, since the real folders are known just at run
        // time.
        QTest::addColumn<QString>("path");
        QTest::addColumn<unsigned int>("refusal");
        QTest::newRow("same, trailing slash") << "<first>/" << unsigned(0xd39c1c30_msg);
        // The doubled slash has to be reduced before the paths are compared, or the folder would
        // not be seen as lying inside the first root.
        QTest::newRow("inside, double slashes") << "<first>//Artists" << unsigned(0xa1edcd2a_msg);
        // The spelling shares no prefix with the first root, so the link has to be resolved to
        // find the overlap.
        QTest::newRow("inside, through a link") << "<link>/Artists/" << unsigned(0xa1edcd2a_msg);
        QTest::newRow("above, its parent") << "<first>/.." << unsigned(0x43543e78_msg);
    }

    void rootOfAnotherLibrary()
    {
        QFETCH(QString, path);
        QFETCH(unsigned int, refusal);
        const QString link = _dir.filePath(QStringLiteral("Link to First"));
        MusicLibrary *first = TestSupport::storedLibraryWithLink(
            QStringLiteral("First"), _dir.filePath(QStringLiteral("Libraries/First")), link);
        QVERIFY(first);
        auto *second = new FsMusicLibrary();
        second->restoreDefaultSettings();
        second->setName(QStringLiteral("Second"));
        second->setRootPath(_dir.filePath(QStringLiteral("Libraries/Second")));
        second->writeToSettings();
        // Changes the fetched copy of the path, so the row's own data keeps its placeholders.
        path.replace(QStringLiteral("<first>"), first->rootPath()).replace(QStringLiteral("<link>"), link);
        {
            // The block ends the dialog before the libraries are taken out of the settings below,
            // as it works on the second one.
            LibraryEditorDialog dialog(second, nullptr);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            auto *general = pageOf<LibraryGeneralSettingsPage>(dialog);
            dialog.setCurrentPage(general);
            general->rootPathEdit()->setText(path);
            QVERIFY(!dialog.okButton()->isEnabled());
            // The flag is a filler, since notificationList() reads nothing but the notifications.
            const QStringList shown = notificationList(CommonDialogPage::InputStatus{dialog.userNotifications(), false});
            // The message for the same folder names the other library; the two for inside and
            // above add its root path as a second argument.
            const QString expected = refusal == 0xd39c1c30_msg
                                         ? message("E:", refusal).arg(QStringLiteral("First"))
                                         : message("E:", refusal).arg(QStringLiteral("First"), first->rootPath());
            QVERIFY2(shown.contains(expected), qPrintable(shown.join('\n')));
            // Makes a file name of the row's name: "inside, double slashes" becomes
            // "inside-double-slashes".
            TestSupport::saveScreenshot(&dialog, QStringLiteral("libraryeditor-rootofanotherlibrary-%1")
                                                     .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').remove(',')));
            // Calls accept() directly, past the disabled button, to see that the dialog itself
            // refuses.
            dialog.accept();
            QCOMPARE(second->rootPath(), _dir.filePath(QStringLiteral("Libraries/Second")));
            // A folder beside the first root does not overlap it, so the error has to go away
            // again as soon as the text changes.
            general->rootPathEdit()->setText(_dir.filePath(QStringLiteral("Libraries/Third")));
            QVERIFY(dialog.okButton()->isEnabled());
            dialog.reject();
        }
        // Takes both libraries out of the settings, so that later tests do not find their roots
        // taken. The bin lives to the end of this function.
        QObject bin;
        first->removeFromSettings(&bin);
        second->removeFromSettings(&bin);
    }

    // Two libraries, one's root folder inside the other's (an older version let them be), with
    // the outer one's files below the inner root. Either gets a new root folder in the editor: the
    // files under the old root are not its alone, so the editor offers no move, says why and
    // names the other library; OK makes the new folder, empty, and every file stays where it was.
    void rootChangeLeavesTheOtherLibrarysFiles_data()
    {
        QTest::addColumn<bool>("inner"); // whether the inner library is edited
        QTest::newRow("the inner library") << true;
        QTest::newRow("the outer library") << false;
    }

    void rootChangeLeavesTheOtherLibrarysFiles()
    {
        QFETCH(bool, inner);
        QTemporaryDir dir;
        // A folder for each run, as the files made here are checked again after the edit.
        const QString mainRoot = dir.filePath(QStringLiteral("main"));
        const QString innerRoot = mainRoot + QStringLiteral("/Artists");
        // The first file lies below both roots and the second below the outer one alone, so a move
        // of either library's old root would take at least one of them away.
        const QStringList held{innerRoot + QStringLiteral("/The Lanterns/Harbour Lights/01 Tide.mp3"),
                               mainRoot + QStringLiteral("/Compilations/Night Drive/01 Granary.mp3")};
        for (const QString &file : held) {
            QVERIFY(QDir().mkpath(QFileInfo(file).path()));
            QFile made(file);
            QVERIFY(made.open(QIODevice::WriteOnly) && made.write("audio") == 5);
        }
        const QList<MusicLibrary *> libraries{TestSupport::storedLibrary(QStringLiteral("Main"), mainRoot),
                                              TestSupport::storedLibrary(QStringLiteral("Second"), innerRoot)};
        // Runs also when a check fails and leaves the function. It is declared before the dialog,
        // so the dialog is gone by the time the libraries are removed.
        const auto cleanup = qScopeGuard([&libraries] { TestSupport::removeStoredLibraries(libraries); });
        MusicLibrary *edited = libraries.at(inner ? 1 : 0);
        const QString other = libraries.at(inner ? 0 : 1)->name();
        const QString oldRoot = edited->rootPath();
        // Lies beside "main" and in neither root, so the new folder is allowed and the overlap of
        // the old roots is the only thing to report.
        const QString newRoot = dir.filePath(QStringLiteral("second"));

        LibraryEditorDialog dialog(edited, nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *general = pageOf<LibraryGeneralSettingsPage>(dialog);
        general->rootPathEdit()->setText(QDir::toNativeSeparators(newRoot));
        // Both choices are hidden, not just unchecked: with a second library using the files there
        // is no question of moving them.
        QVERIFY(!general->moveButton()->isVisible());
        QVERIFY(!general->keepButton()->isVisible());
        QVERIFY(dialog.okButton()->isEnabled());
        const QStringList shown = notificationList(CommonDialogPage::InputStatus{dialog.userNotifications(), true});
        // The old root is escaped because the message is shown as rich text. Passing both
        // arguments in one call keeps a percent sign in the path from being taken for a
        // placeholder.
        const QString note = message("I:", 0x39accc7c_msg).arg(QDir::toNativeSeparators(oldRoot).toHtmlEscaped(), other);
        QVERIFY2(shown.contains(note), qPrintable(shown.join('\n')));
        TestSupport::saveScreenshot(&dialog, QStringLiteral("libraryeditor-overlap-%1").arg(inner ? "inner" : "outer"));
        // Nothing to ask or to report: the guard fails any message box.
        dialog.okButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(edited->rootPath(), newRoot);
        QVERIFY(QFileInfo(newRoot).isDir());
        // An empty folder shows that nothing was moved or copied, and the loop below that nothing
        // was lost.
        QVERIFY(QDir(newRoot).isEmpty());
        for (const QString &file : held)
            QVERIFY2(QFile::exists(file), qPrintable(file));
    }

    // A library's root changed in the editor from lib/main to another folder with its files, and
    // OK: the move is asked first, naming how many files go from where to where; then the files
    // move, the result is shown and the program log has it, in the interface's language. The tree
    // is walked once, for the question: the move takes what it counted, also when the new root
    // lies inside the old one and the old folder moves as a whole.
    void rootChangeMovesFiles_data()
    {
        QTest::addColumn<bool>("german");
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("newRootName"); // below lib
        QTest::addColumn<QString>("question");    // %1 the old root, %2 the new one
        QTest::addColumn<QString>("result");
        // The new root lies beside the old one, so the old folder is expected to be gone after the
        // move.
        QTest::newRow("six files")
            << false << 6 << "main2"
            << "Move 6 files from \"%1\" to \"%2\"? If you choose No, nothing is moved and the destination folder "
               "keeps its storage location \"%1\"."
            << "Moved 6 files from \"%1\" to \"%2\".";
        // The new root lies below the old one, so the old folder has to remain and hold "sorted"
        // alone.
        QTest::newRow("six files, into a folder of the old root")
            << false << 6 << "main/sorted"
            << "Move 6 files from \"%1\" to \"%2\"? If you choose No, nothing is moved and the destination folder "
               "keeps its storage location \"%1\"."
            << "Moved 6 files from \"%1\" to \"%2\".";
        // A single file has its own question and result message, in place of the plural ones with
        // a 1 put in.
        QTest::newRow("one file, German")
            << true << 1 << "main2"
            << "1 Datei von „%1“ nach „%2“ verschieben? Wenn Sie „Nein“ wählen, wird nichts verschoben und der "
               "Zielordner behält seinen Speicherort „%1“."
            << "1 Datei wurde von „%1“ nach „%2“ verschoben.";
    }

    void rootChangeMovesFiles()
    {
        QFETCH(bool, german);
        QFETCH(int, files);
        QFETCH(QString, newRootName);
        QFETCH(QString, question);
        QFETCH(QString, result);
        QTemporaryDir dir;
        const QString oldRoot = dir.filePath(QStringLiteral("lib/main"));
        const QString newRoot = dir.filePath(QStringLiteral("lib/") + newRootName);
        QStringList held;
        for (int i = 0; i < files; ++i) {
            // Kept relative, so the same name can be looked up below the old and the new root. The
            // digit follows a fixed 0, giving "01 Tide.mp3" to "06 Tide.mp3" for six files.
            held.append(QStringLiteral("The Lanterns/Harbour Lights/0%1 Tide.mp3").arg(i + 1));
            const QString file = QDir(oldRoot).filePath(held.last());
            QVERIFY(QDir().mkpath(QFileInfo(file).path()));
            QFile made(file);
            QVERIFY(made.open(QIODevice::WriteOnly) && made.write("audio") == 5);
        }
        const QList<MusicLibrary *> libraries{TestSupport::storedLibrary(QStringLiteral("Main"), oldRoot)};
        const auto cleanup = qScopeGuard([&libraries] { TestSupport::removeStoredLibraries(libraries); });
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        if (german)
            UiString::createTranslations_E(QLocale(QLocale::German, QLocale::Germany), english);
        // Puts English back also after a failed check, as the other tests share the translations.
        // For the English rows it changes nothing.
        const auto restoreEnglish = qScopeGuard([&english] { UiString::createTranslations_E(english, english); });

        LibraryEditorDialog dialog(libraries.first(), nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *general = pageOf<LibraryGeneralSettingsPage>(dialog);
        general->rootPathEdit()->setText(QDir::toNativeSeparators(newRoot));
        // Moving is offered and already chosen, so OK alone is enough to start it. The library
        // shares its files with no other one here.
        QVERIFY(general->moveButton()->isVisible() && general->moveButton()->isChecked());
        // The progress dialog's icons, as the program has them: a missing one would be a warning
        // of its own.
        if (!IconProvider::_iconRootPaths.contains(QStringLiteral(":/icons")))
            IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
        TestSupport::ModalAnswerer answerer;
        // The id depends on the number of files, so answering this question already confirms that
        // the count was one or more than one.
        answerer.answerQuestion(files == 1 ? 0x4849acfe_msg : 0xa0b7ec11_msg, QMessageBox::Yes);
        const unsigned int resultId = files == 1 ? 0xde03be7d_msg : 0x1c1652ca_msg;
        QString shown;
        // Shown after the move has ended. Its text is copied out for the comparison with the log
        // entry at the end.
        answerer.answerExec("QMessageBox", resultId, [&shown](QDialog *box) {
            shown = static_cast<QMessageBox *>(box)->text();
            TestSupport::saveScreenshot(box, QStringLiteral("libraryeditor-moved"));
            return int(QDialog::Accepted);
        });
        // Created after the set-up, so the events it holds come from the move alone.
        BufferedLogger logger;
        walkedFolders().clear();
        // Records each folder as it is listed, with its path cleaned so that a trailing or doubled
        // slash does not hide a match. The lock covers the append.
        LibraryRelocationThread::setListingHook([](const QString &folder, ProgressObject *) {
            const QMutexLocker locker(&walkedFoldersLock());
            walkedFolders().append(QDir::cleanPath(folder));
        });
        // The hook is static and would stay in place for later tests, including when a check below
        // fails.
        const auto unhook = qScopeGuard([] { LibraryRelocationThread::setListingHook(nullptr); });
        // Returns after the question, the move and the result box are all through, so the checks
        // below see the final state.
        dialog.okButton()->click();
        QVERIFY(answerer.isDone());
        // The question is the first dialog answered. %1 may occur twice in the text, and arg()
        // fills both places with the old root.
        QCOMPARE(answerer.calls().first().text, question.arg(oldRoot, newRoot));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(libraries.first()->rootPath(), newRoot);
        for (const QString &file : held)
            QVERIFY2(QFile::exists(QDir(newRoot).filePath(file)), qPrintable(file));
        if (newRootName.startsWith(QLatin1String("main/")))
            QCOMPARE(QDir(oldRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                     QStringList{QStringLiteral("sorted")});
        else
            QVERIFY(!QFileInfo::exists(oldRoot));
        // Each folder of the old tree read once.
        QStringList walked = walkedFolders();
        // Sorted because the order of listing is not part of the check. The three expected paths
        // are in order already, each being the start of the next.
        walked.sort();
        // A second walk would list the folders twice and give six entries. The outer parentheses
        // keep the macro from splitting its argument at the commas in the braces.
        QCOMPARE(walked, (QStringList{oldRoot, oldRoot + QStringLiteral("/The Lanterns"),
                                      oldRoot + QStringLiteral("/The Lanterns/Harbour Lights")}));
        QCOMPARE(shown, result.arg(oldRoot, newRoot));
        // Exactly one entry, so the move adds no warning of its own next to the result.
        QCOMPARE(logger.events().size(), 1);
        QCOMPARE(logger.events().first().id(), resultId);
        QCOMPARE(logger.events().first().type(), MessageType::Info);
        // The log has the same text as the message box, so in the German row it is German too.
        QCOMPARE(logger.events().first().message(), shown);
    }
};

} // namespace LibraryEditorTests

// Makes the main function that runs the class. The moc output is included after it because the
// Q_OBJECT class is defined in this source file.
QUAVERO_TEST_MAIN(LibraryEditorTests::TestLibraryEditor)
#include "tst_libraryeditor.moc"
