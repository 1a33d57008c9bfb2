// The find and replace dialog and the text processing dialog on the real main window with real
// files: what each puts into a query or into the cells, their rules of enablement and input, and
// the effects through the search handler and the queue, checked in the table and after saving.
#include "support/InterfaceLanguage.h"
#include "support/MainWindowTest.h"
#include "support/ModalAnswerer.h"
#include "support/Oracle.h"
#include "support/Screenshot.h"
#include "support/TestMain.h"

#include "app/dialogs/FindReplaceDialog.h"
#include "app/dialogs/HowToRemoveGroupBox.h"
#include "app/dialogs/TextProcessingDialog.h"
#include "app/dialogs/WhatToInsertGroupBox.h"
#include "app/dialogs/WhatToRemoveGroupBox.h"
#include "app/dialogs/WhereToInsertGroupBox.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/EditActions.h"
#include "app/mainwindow/FindReplaceDockWidget.h"
#include "app/mainwindow/ToolsActions.h"
#include "app/model/AudioFileHandler.h"
#include "app/model/ExtMimeData.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/Operation.h"
#include "app/model/OperationQueue.h"
#include "app/model/SearchHandler.h"
#include "app/model/SearchQuery.h"
#include "app/model/SearchResult.h"
#include "app/model/SearchResultEntry.h"
#include "app/model/SearchScope.h"
#include "app/script/BasicNamingPattern.h"
#include "app/widgets/AdvancedPatternEditorWidget.h"
#include "app/widgets/AudioFileTableView.h"
#include "app/widgets/SimplePatternEditorWidget.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/IoStream.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "guiutil/CodedImage.h"
#include "guiutil/ExtComboBox.h"
#include "guiutil/ExtLineEdit.h"
#include "guiutil/ExtSpinBox.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemType.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>

namespace TextDialogsTests {

using Cell = QPair<int, int>; // row, column of the table
using TestSupport::ModalAnswerer;

namespace Column {
// Positions in the table's default column set. They hold only while that set is shown, so a test
// that changes the columns has to put the old list back before others use these numbers. The enum
// is unscoped so that its values turn into the ints of a Cell.
enum { FileName = 0, Title = 1, Artist = 2, Artwork = 5, TrackNumber = 6 };
}

namespace {

// Compares the whole text, not a part of it, and returns the first match in the order of
// findChildren(), or null. T can be any widget class with a text() method.
template <typename T>
T *childByText(QWidget *parent, const QString &text)
{
    for (T *child : parent->findChildren<T *>()) {
        if (child->text() == text)
            return child;
    }
    return nullptr;
}

// Reduces notifications to their texts so that a whole list can be compared at once, order
// included. The type is lost here; userNotifications() checks it separately.
QStringList notificationTexts(const QList<UserNotification> &notifications)
{
    QStringList texts;
    for (const UserNotification &notification : notifications)
        texts.append(notification.text);
    return texts;
}

} // namespace

// The test functions share one main window and its find and replace dialog. State therefore
// outlives a test unless cleanup() or open() resets it. Widgets are found by their visible English
// texts, so a changed label breaks the lookups as well as the comparisons. Shared helpers load
// files, select cells and read values back from the table or the tags.
class TestTextDialogs : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;
    // Holds the copies of the fixtures, so saving in a test never touches the fixtures themselves.
    // The folder goes away with the test object.
    QTemporaryDir _files;
    // Null until initTestCase() has run. The accessors below dereference it without a check, so
    // they must not be used earlier.
    AppMainWindow *_window = nullptr;
    // Folder numbers of equal width keep the table's path order the order of loading.
    int _loaded = 100;

    IAudioFileModel *model() const { return _window->audioFileModel(); }
    QAbstractItemModel *itemModel() const { return model()->itemModel(); }
    OperationQueue *queue() const { return _window->operationQueue(); }
    FindReplaceDialog *dialog() const { return _window->findReplaceDialog(); }

    // mp3 files with these titles (none for an empty text), artist "artist N" and track N.
    QList<AudioFile *> load(const QStringList &titles)
    {
        // The files start as copies of the same fixture; the callback below gives them the values
        // that tell them apart.
        QStringList fixtures;
        for (int i = 0; i < titles.size(); ++i)
            fixtures.append(QStringLiteral("mpeg/id3v23.mp3"));
        // The callback gets the index of the file in the list, which ties titles[i] to file i. The
        // files returned are in that order too, which titlesOf() relies on when a test compares
        // with its list of titles.
        const QList<AudioFile *> inserted = TestSupport::insertFixtureCopies(
            _window, _files.path(), _loaded, fixtures, [&titles](AudioFile *file, int i) {
                AudioTag *tag = file->tag(AudioTagType::All);
                const QString title = titles.at(i);
                // An empty text becomes an empty list of values, not one empty value, so the file
                // has no title at all.
                tag->setTagValues(TagItemType::Title, title.isEmpty() ? QList<QVariant>() : QList<QVariant>{title},
                                  false);
                // Counting starts at 1: the first file gets "artist 1" and track 1. The simple
                // pattern row of textToInsert_data() expects exactly that artist.
                tag->setTagValues(TagItemType::Artist, {QStringLiteral("artist %1").arg(i + 1)}, false);
                tag->setTagValues(TagItemType::TrackNumber, {i + 1}, false);
            });
        // All or nothing: if fewer files arrive than titles were given, the result is empty, so a
        // caller that checks isEmpty() or the size stops there. An empty list of titles looks the
        // same as a failure.
        return inserted.size() == titles.size() ? inserted : QList<AudioFile *>();
    }

    // The same with the titles given by table row: row r gets titles[r] (set in memory).
    bool loadByRows(const QStringList &titles)
    {
        // The titles set by load() are only provisional and are replaced below. Artist and track
        // number stay as load() gave them, by order of loading.
        if (load(titles).isEmpty())
            return false;
        for (int row = 0; row < titles.size(); ++row) {
            // Column 0 merely stands for the row: the index is used to get from the row to the
            // file shown there.
            AudioTag *tag = model()->audioFile(itemModel()->index(row, 0))->tag(AudioTagType::All);
            tag->setTagValues(TagItemType::Title,
                              titles.at(row).isEmpty() ? QList<QVariant>() : QList<QVariant>{titles.at(row)}, false);
        }
        return true;
    }

    // Gives one string for each file, in the order of the list passed in and not in table order.
    // Several titles in one file are joined with '|', and a file without a title gives an empty
    // string. The tags are read directly, so this works without the table.
    static QStringList titlesOf(const QList<AudioFile *> &files)
    {
        QStringList titles;
        for (const AudioFile *file : files)
            titles.append(file->tag(AudioTagType::All)->tagStrings(TagItemType::Title).join(QLatin1Char('|')));
        return titles;
    }

    // Reads the strings from the tag, not the text that the table displays. The column's type is
    // cast to a tag item type, so this is meant for columns that show tag fields and not for the
    // file name. Several values are joined with '|'; a file without a tag gives an empty string.
    QString cell(int row, int column) const
    {
        const QModelIndex index = itemModel()->index(row, column);
        const AudioTag *tag = model()->audioFile(index)->tag(AudioTagType::All);
        return tag ? tag->tagStrings(TagItemType(model()->dataType(index).type())).join(QLatin1Char('|')) : QString();
    }

    // One entry for each row in the table's present order. Callers that compare with a list of
    // titles cut the result to the length of that list.
    QStringList column(int column) const
    {
        QStringList values;
        for (int row = 0; row < itemModel()->rowCount(); ++row)
            values.append(cell(row, column));
        return values;
    }

    // Replaces the selection with exactly these cells and makes the first one current, which is
    // the cell a search starts from. NoUpdate keeps setCurrentIndex() from changing the selection
    // just built. With an empty list the selection is cleared but the current cell stays where it
    // was. Events are processed at the end so that pending updates are done before the caller
    // checks buttons or actions.
    void select(const QList<Cell> &cells)
    {
        QItemSelectionModel *selection = _window->tableView()->selectionModel();
        selection->clearSelection();
        for (const Cell &c : cells)
            selection->select(itemModel()->index(c.first, c.second), QItemSelectionModel::Select);
        if (!cells.isEmpty())
            selection->setCurrentIndex(itemModel()->index(cells.first().first, cells.first().second),
                                       QItemSelectionModel::NoUpdate);
        QCoreApplication::processEvents();
    }

    // Push, radio and check buttons; the tool bar's mode buttons share texts with push buttons.
    QAbstractButton *button(const QString &text) const
    {
        // The text has to match exactly. Hidden and disabled buttons are found too, which the mode
        // tests need in order to check that a button is not visible.
        for (QAbstractButton *child : dialog()->findChildren<QAbstractButton *>()) {
            if (child->text() == text && !qobject_cast<QToolButton *>(child))
                return child;
        }
        // Most callers use the result without a check, so a wrong text ends in a null dereference;
        // setCheckedByClick() reports it as a failure instead.
        return nullptr;
    }

    // Depends on the find field coming before the replace field among the dialog's line edits. A
    // new line edit ahead of them would shift both lookups. value() gives null when there is no
    // such entry, where at() would assert.
    QLineEdit *findEdit() const
    {
        return dialog()->findChildren<QLineEdit *>().value(0);
    }

    // The second line edit of the dialog. It is found in find mode too, where it is only hidden.
    QLineEdit *replaceEdit() const
    {
        return dialog()->findChildren<QLineEdit *>().value(1);
    }

    // Clicks as a user would, so the slots bound to clicked() run, and clicks only when the state
    // differs, because a second click would undo the first. A disabled button ignores click() and
    // keeps its state. A failed QVERIFY2 leaves only this helper; the calling test goes on.
    void setCheckedByClick(const QString &text, bool checked)
    {
        QAbstractButton *b = button(text);
        QVERIFY2(b, qPrintable(text));
        if (b->isChecked() != checked)
            b->click();
    }

    // Opens the dialog by its command, with the defaults of a fresh dialog.
    void open(bool find, const QString &text)
    {
        (find ? EditActions::findAction() : EditActions::replaceAction())->trigger();
        // The same dialog is shown again and again, so the options set below would otherwise carry
        // over from the previous test or data row. The waiting makes sure that the window is on
        // screen before isVisible() checks and screenshots.
        QVERIFY(QTest::qWaitForWindowExposed(dialog()));
        for (const QString &box : {QStringLiteral("Case sensitive"), QStringLiteral("Whole word"),
                                   QStringLiteral("Enable wildcards"), QStringLiteral("Enable regular expressions")})
            setCheckedByClick(box, false);
        setCheckedByClick(QStringLiteral("Wrap search"), true);
        // These three belong to groups of radio buttons, so a plain click is enough: clicking a
        // checked one leaves it checked. The choice of columns is not set here, so a test that
        // depends on it has to set it itself.
        button(QStringLiteral("All files"))->click();
        button(QStringLiteral("Forward"))->click();
        button(QStringLiteral("Contains"))->click();
        findEdit()->setText(text);
        replaceEdit()->clear();
    }

    // Counts the events in the whole log, which also holds those of earlier tests. A test has to
    // take the number before its action and compare with that number plus one. Adding the bool
    // adds 0 or 1.
    int eventsWith(unsigned int id) const
    {
        int count = 0;
        for (const LogEvent &event : _window->logger()->events())
            count += event.id() == id;
        return count;
    }

    // Goes through the whole log and keeps overwriting the text, so the latest event with this id
    // wins. The result is empty if there is none.
    QString lastEventText(unsigned int id) const
    {
        QString text;
        for (const LogEvent &event : _window->logger()->events()) {
            if (event.id() == id)
                text = event.message();
        }
        return text;
    }

private slots:
    // Runs once before the tests. A failed check here makes QtTest skip the test functions, so
    // they can rely on the window and the dialog. The dialog exists from the start but must not be
    // shown before a command asks for it.
    void initTestCase()
    {
        QVERIFY(_home.isValid() && _files.isValid());
        _window = TestSupport::showMainWindow(_home.path());
        QVERIFY(_window);
        QVERIFY(dialog());
        QVERIFY(!dialog()->isVisible());
    }

    // QtTest calls this after each test function and after each data row, failed ones included. It
    // does not restore the table's columns, which is why the tests that change them do so on their
    // own.
    void cleanup()
    {
        dialog()->hide();
        _window->searchHandler()->clearQuery();
        TestSupport::removeAllFiles(_window);
    }

    // Find and replace start from any selection; the commands show the dialog in their mode.
    void commandsAndModes()
    {
        // Neither command depends on a selection, and at this point no files are loaded either.
        select({});
        QVERIFY(EditActions::findAction()->isEnabled());
        QVERIFY(EditActions::replaceAction()->isEnabled());
        open(true, QStringLiteral("x"));
        QVERIFY(dialog()->isFind());
        QCOMPARE(dialog()->windowTitle(), QStringLiteral("Find"));
        // Find mode only hides the replace widgets. They remain children of the dialog, so the
        // lookups still work.
        QVERIFY(!replaceEdit()->isVisible());
        QVERIFY(!button(QStringLiteral("Replace all"))->isVisible());
        QVERIFY(button(QStringLiteral("Find"))->isVisible());
        TestSupport::saveScreenshot(dialog(), QStringLiteral("findreplacedialog-find"));
        // The dialog is still open here: triggering the other command switches the mode of the
        // visible dialog, title included.
        open(false, QStringLiteral("x"));
        QVERIFY(!dialog()->isFind());
        QCOMPARE(dialog()->windowTitle(), QStringLiteral("Replace"));
        QVERIFY(replaceEdit()->isVisible());
        QVERIFY(button(QStringLiteral("Replace all"))->isVisible());
        // Close is the dialog's cancel button under another text, and the OK button is hidden, so
        // the search buttons are the way to act.
        QCOMPARE(childByText<QPushButton>(dialog(), QStringLiteral("Close")), dialog()->cancelButton());
        QVERIFY(!dialog()->okButton()->isVisible());
        TestSupport::saveScreenshot(dialog(), QStringLiteral("findreplacedialog-replace"));
        // The tool bar's mode actions switch too.
        QAction *findMode = nullptr;
        for (QAction *action : dialog()->findChildren<QAction *>()) {
            // Asking for a checkable action tells the mode switch apart from any other action with
            // the text "Find". If several matched, the last would be taken.
            if (action->text() == QStringLiteral("Find") && action->isCheckable())
                findMode = action;
        }
        QVERIFY(findMode);
        findMode->trigger();
        QVERIFY(dialog()->isFind());
        QVERIFY(!replaceEdit()->isVisible());
        // Close hides; the fields stay.
        dialog()->cancelButton()->click();
        QVERIFY(!dialog()->isVisible());
        // Hiding does not reset the fields: the text is the one given to open() above.
        QCOMPARE(findEdit()->text(), QStringLiteral("x"));
    }

    // The cells whose text holds the text, in table order.
    QList<QModelIndex> cellsContaining(const QString &text) const
    {
        // Works out the expected matches independently of the search handler. It goes by the
        // displayed text, unlike cell(), and ignores case because open() switches case sensitivity
        // off. Rows are the outer loop, so the order is left to right and then down.
        QList<QModelIndex> cells;
        for (int row = 0; row < itemModel()->rowCount(); ++row) {
            for (int c = 0; c < itemModel()->columnCount(); ++c) {
                const QModelIndex index = itemModel()->index(row, c);
                if (index.data().toString().contains(text, Qt::CaseInsensitive))
                    cells.append(index);
            }
        }
        return cells;
    }

    // "fixture" in all files (the fixture's own tags hold it too): find steps through the
    // matches in table order, backward goes back; find all lists them and logs the count.
    void findAndFindAll()
    {
        QVERIFY(!load({QStringLiteral("Fixture Title"), QStringLiteral("other"), QStringLiteral("more fixture")})
                     .isEmpty());
        const QList<QModelIndex> matches = cellsContaining(QStringLiteral("fixture"));
        // The number of matches depends on the fixture's tags, so it is not written down. Stepping
        // forward and back needs at least two.
        QVERIFY(matches.size() >= 2);
        // Puts the current cell at the start of the first row, so that the first step forward
        // lands on the first match.
        select({{0, Column::FileName}});
        open(true, QStringLiteral("fixture"));
        button(QStringLiteral("Find"))->click();
        QCOMPARE(_window->tableView()->currentIndex(), matches.at(0));
        // A step selects the match alone; the file name cell selected before must be gone from the
        // selection.
        QCOMPARE(_window->tableView()->selectionModel()->selectedIndexes(), QModelIndexList{matches.at(0)});
        button(QStringLiteral("Find"))->click();
        QCOMPARE(_window->tableView()->currentIndex(), matches.at(1));
        // The current cell is the second match now, so one step backward has to return to the
        // first.
        button(QStringLiteral("Backward"))->click();
        button(QStringLiteral("Find"))->click();
        QCOMPARE(_window->tableView()->currentIndex(), matches.at(0));

        // Taken before the click, since the log may already hold such events; the test then asks
        // for exactly one more.
        const int found = eventsWith(0xee032164_msg);
        button(QStringLiteral("Find all"))->click();
        // Find all hides the dialog and shows the dock with the results instead. The next search
        // therefore has to open the dialog again.
        QVERIFY(!dialog()->isVisible());
        QVERIFY(_window->findReplaceDockWidget()->isVisible());
        QCOMPARE(_window->searchHandler()->resultSize(), matches.size());
        QCOMPARE(eventsWith(0xee032164_msg), found + 1);
        QCOMPARE(lastEventText(0xee032164_msg), QStringLiteral("Found %1 matches of 'fixture'.").arg(matches.size()));
        // Nothing found is logged too.
        open(true, QStringLiteral("absent"));
        // No match still produces an event with a count of 0 and the plural form.
        button(QStringLiteral("Find all"))->click();
        QCOMPARE(lastEventText(0xee032164_msg), QStringLiteral("Found 0 matches of 'absent'."));
    }

    // A search typed with a keyboard's straight apostrophe finds the typographic ones that country
    // names (in German) and titles use, and a typographic one finds straight ones; the matches are
    // listed with the cells' own texts.
    void apostrophesAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        const QString title = QStringLiteral("Titel C\u00f4te d\u2019Ivoire");
        const QString country = QStringLiteral("C\u00f4te d\u2019Ivoire");
        // Both files get the country CI, so its name is expected twice, next to the one title that
        // holds it. The list is compared after sorting, so its order here has no meaning.
        QTest::newRow("straight") << "d'Ivoire" << QStringList{title, country, country};
        QTest::newRow("a whole name, straight") << QStringLiteral("C\u00f4te d'Ivoire") << QStringList{title, country, country};
        QTest::newRow("typographic") << QStringLiteral("rock \u2019n\u2019 roll") << QStringList{"rock 'n' roll"};
    }

    void apostrophesAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        const QList<ModelDataType> columns = model()->columns();
        // The country column goes to the end, so the positions in Column stay right for the
        // columns before it.
        model()->setColumns(columns + QList<ModelDataType>{ModelDataType(TagItemType::ReleaseCountry)});
        const QList<AudioFile *> files =
            load({QStringLiteral("Titel C\u00f4te d\u2019Ivoire"), QStringLiteral("rock 'n' roll")});
        QCOMPARE(files.size(), 2);
        // The tag holds the code "CI", which contains neither the search text nor an apostrophe. A
        // match in this column can therefore come only from the country name that the cell shows.
        for (AudioFile *file : files)
            QVERIFY(file->tag(AudioTagType::All)->setTagValues(TagItemType::ReleaseCountry, {QStringLiteral("CI")}, false));
        select({{0, Column::Title}});
        open(true, text);
        QAbstractButton *findAll = button(QStringLiteral("Find all"));
        QStringList texts;
        {
            // The dialog was made in English; the cells show the names of the interface language.
            const TestSupport::InterfaceLanguage german(QLocale::German);
            // The results are read inside this block, while German still applies. Without a result
            // the list stays empty and the comparison below fails.
            findAll->click();
            if (const SearchResult *result = _window->searchHandler()->result()) {
                for (const SearchResultEntry *entry : result->entries())
                    texts.append(entry->text());
            }
        }
        // Comes before the comparisons on purpose: a failing QCOMPARE returns at once and would
        // leave the extra column in place for later tests.
        model()->setColumns(columns);
        texts.sort();
        // Only which cells were found counts here, not their order, so both lists are sorted.
        found.sort();
        QCOMPARE(texts, found);
        // Find steps to a title among them.
        open(true, text);
        // The country column is gone by now, so this step has to reach the title.
        button(QStringLiteral("Find"))->click();
        const QString current = _window->tableView()->currentIndex().data().toString();
        QVERIFY2(found.contains(current), qPrintable(current));
    }

    void replaceAllAndSave_data()
    {
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replace");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<bool>("wholeWord");
        // The id of the logged event. It differs for a single match, while the message box is
        // awaited under the same id in all rows.
        QTest::addColumn<unsigned int>("messageId");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("titles");
        // The second title has no match and must come out unchanged, so three titles give two
        // matches.
        QTest::newRow("fixed text over titles")
            << QStringLiteral("Fixture") << QStringLiteral("Test") << false << false << 0x6bc3058a_msg
            << QStringLiteral("Replaced 2 matches of 'Fixture' with 'Test'.")
            << QStringList{QStringLiteral("Test Title"), QStringLiteral("Other"), QStringLiteral("more Test")};
        // The message shows what the user typed, not the expression made of it.
        QTest::newRow("whole words")
            << QStringLiteral("Fixture") << QStringLiteral("Test") << false << true << 0x6bc3058a_msg
            << QStringLiteral("Replaced 2 matches of 'Fixture' with 'Test'.")
            << QStringList{QStringLiteral("Test Title"), QStringLiteral("Other"), QStringLiteral("more Test")};
        // On "Fixture Title" the group catches "Fixture", so \1 Name gives "Fixture Name". "more
        // Fixture" has no " Title" after a word and stays, which leaves one match and the singular
        // message.
        QTest::newRow("regular expression with a group")
            << QStringLiteral("(\\w+) Title") << QStringLiteral("\\1 Name") << true << false << 0x4ad557c7_msg
            << QStringLiteral("Replaced 1 match of '(\\w+) Title' with '\\1 Name'.")
            << QStringList{QStringLiteral("Fixture Name"), QStringLiteral("Other"), QStringLiteral("more Fixture")};
    }

    void replaceAllAndSave()
    {
        QFETCH(QString, find);
        QFETCH(QString, replace);
        QFETCH(bool, regex);
        QFETCH(bool, wholeWord);
        QFETCH(unsigned int, messageId);
        QFETCH(QString, message);
        QFETCH(QStringList, titles);
        const QList<AudioFile *> files =
            load({QStringLiteral("Fixture Title"), QStringLiteral("Other"), QStringLiteral("more Fixture")});
        QCOMPARE(files.size(), 3);
        // The current cell is in the middle row, yet the rows before and after it have to change:
        // replace all covers all files wherever the search would start.
        select({{1, Column::Title}});
        open(false, find);
        // Regular expressions go first because they decide whether the whole word box can be
        // clicked at all. No row asks for both.
        setCheckedByClick(QStringLiteral("Enable regular expressions"), regex);
        setCheckedByClick(QStringLiteral("Case sensitive"), true);
        setCheckedByClick(QStringLiteral("Whole word"), wholeWord);
        replaceEdit()->setText(replace);
        // Titles only.
        auto *columns = dialog()->findChild<ExtComboBox *>();
        // Other fields of the fixture hold the word as well and would raise the count of matches.
        // findText() gives -1 for a missing entry and index 0 is "All columns", so the check for
        // more than 0 catches both.
        columns->setCurrentIndex(columns->findText(QStringLiteral("Title")));
        QVERIFY(columns->currentIndex() > 0);

        // Remembered as a pointer and only compared, to see that a step was added and that one
        // undo leads back here.
        const Operation *before = queue()->nextUndoOperation();
        ModalAnswerer answerer;
        QString shown;
        // Has to be set up before the click: the message box runs its own event loop inside
        // click(), which does not return until the box is answered. The text is copied out because
        // it is compared only after the box has closed.
        answerer.answerExec("QMessageBox", 0x6bc3058a_msg, [&shown](QDialog *box) {
            shown = static_cast<QMessageBox *>(box)->text();
            return int(QMessageBox::Ok);
        });
        button(QStringLiteral("Replace all"))->click();
        // Shows that the box really appeared. Without this a missing box would be noticed only
        // through the empty text.
        QVERIFY(answerer.isDone());
        QCOMPARE(shown, message);
        // The log and the message box have to carry the same wording.
        QCOMPARE(lastEventText(messageId), message);
        QCOMPARE(titlesOf(files), titles);
        // The dialog stays open; the query is gone, so the search scope cannot be chosen.
        QVERIFY(dialog()->isVisible());
        QVERIFY(!button(QStringLiteral("Current search scope"))->isEnabled());
        // One step.
        const Operation *step = queue()->nextUndoOperation();
        QVERIFY(step != before);
        // Both changed titles have to return with a single undo, and the queue then has to be back
        // at the operation remembered above.
        queue()->undo();
        QCOMPARE(queue()->nextUndoOperation(), before);
        QCOMPARE(titlesOf(files).at(0), QStringLiteral("Fixture Title"));
        // Redone not only to check redo itself: the file saved next has to hold the replaced
        // title.
        queue()->redo();
        QCOMPARE(titlesOf(files), titles);

        QVERIFY(AudioFileHandler::saveAudioFiles({files.first()}, false));
        // Reads the saved file with mutagen instead of the program's own code, so an error shared
        // by writing and reading cannot hide. TIT2 is the ID3v2 title frame. A missing key along
        // the way gives an empty string, which fails the comparison.
        const QJsonObject frames = TestSupport::Oracle::mutagen(files.first()->stream()->name())
                                       .value(QStringLiteral("id3")).toObject().value(QStringLiteral("frames")).toObject();
        QCOMPARE(frames.value(QStringLiteral("TIT2")).toArray().first().toString(), titles.first());
    }

    // An empty text, or an invalid pattern while regular expressions are on, disables all four.
    void inputStatus_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wildcards");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QStringList>("notifications");
        const QString wildcardHelp = QStringLiteral("Use * to match any text, and ? to match a single character.");
        const QString regexHelp = QStringLiteral("Press Ctrl + Space within the text input field to display input help.");
        const QString invalid = QStringLiteral("The current input text is not a valid regular expression.");
        // The open parenthesis is harmless here: without regular expressions the text is taken
        // literally.
        QTest::newRow("text") << QStringLiteral("a(") << false << false << true << QStringList();
        // An empty text disables the buttons without telling the user why, as the list of
        // notifications is empty.
        QTest::newRow("empty") << QString() << false << false << false << QStringList();
        QTest::newRow("wildcards") << QStringLiteral("a*") << true << false << true << QStringList{wildcardHelp};
        QTest::newRow("valid pattern") << QStringLiteral("(\\w+)") << false << true << true << QStringList{regexHelp};
        // The missing parenthesis makes the pattern invalid. The help stays and the error follows
        // it; the comparison fixes that order.
        QTest::newRow("invalid pattern") << QStringLiteral("(\\w+") << false << true << false
                                         << QStringList{regexHelp, invalid};
    }

    void inputStatus()
    {
        QFETCH(QString, text);
        QFETCH(bool, wildcards);
        QFETCH(bool, regex);
        QFETCH(bool, valid);
        QFETCH(QStringList, notifications);
        // Replace mode, because the loop below checks the two replace buttons as well.
        open(false, text);
        setCheckedByClick(QStringLiteral("Enable wildcards"), wildcards);
        setCheckedByClick(QStringLiteral("Enable regular expressions"), regex);
        const CommonDialogPage::InputStatus status = dialog()->inputStatus();
        QCOMPARE(status.valid, valid);
        QCOMPARE(notificationTexts(status.notifications), notifications);
        // The status and the dialog's own list have to agree, so the list is compared with both.
        QCOMPARE(notificationTexts(dialog()->userNotifications()), notifications);
        // Enabled has to equal valid in both directions: invalid input disables all four buttons
        // and valid input enables all four.
        for (const QString &name : {QStringLiteral("Find"), QStringLiteral("Find all"), QStringLiteral("Replace"),
                                    QStringLiteral("Replace all")})
            QVERIFY2(button(name)->isEnabled() == valid, qPrintable(name));
        // A regular expression field offers input help.
        QCOMPARE(findEdit()->metaObject()->className(), "ContentAssistLineEdit");
    }

    void query_data()
    {
        QTest::addColumn<bool>("find");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("option"); // the one check box on, or empty
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("operatorText");
        // The operator as the number behind the enum. The rows pair it with the button's text:
        // "Contains" is 0, "Equals" 1, "Equals not" 2, "Starts with" 3, "Ends with" 4 and "Greater
        // than" 6. A reordered enum shows up here.
        QTest::addColumn<int>("comparison");
        // The type of the value chooses the check in query(): a long long expects a numeric search
        // value, a string expects a regular expression.
        QTest::addColumn<QVariant>("value"); // a number, or the pattern of the expression
        QTest::addColumn<bool>("replace");
        QTest::addColumn<bool>("escapes");

        const QString greater = QStringLiteral("Greater than");
        const QString contains = QStringLiteral("Contains");
        // Digits with a numeric operator become a number. The rows after this one mark the border:
        // blanks around the digits are ignored, but a sign or a decimal point turns the input into
        // text.
        QTest::newRow("number") << true << QStringLiteral("12") << QString() << false << greater << 6
                                << QVariant(qlonglong(12)) << false << false;
        QTest::newRow("number with blanks") << true << QStringLiteral(" 12 ") << QString() << false << greater << 6
                                            << QVariant(qlonglong(12)) << false << false;
        // The text is escaped for the expression, hence \-12 for -12 and, in the next row, 1\.5
        // for 1.5.
        QTest::newRow("negative number is text") << true << QStringLiteral("-12") << QString() << false << greater << 6
                                                 << QVariant(QStringLiteral("\\-12")) << false << false;
        QTest::newRow("fraction is text") << true << QStringLiteral("1.5") << QString() << false << greater << 6
                                          << QVariant(QStringLiteral("1\\.5")) << false << false;
        QTest::newRow("fraction whole word") << true << QStringLiteral("1.5") << QStringLiteral("Whole word") << false
                                             << greater << 6 << QVariant(QStringLiteral("\\b1\\.5\\b")) << false
                                             << false;
        // The same digits as in the first row: the operator alone decides that they are searched
        // as text.
        QTest::newRow("number with contains is text") << true << QStringLiteral("12") << QString() << true << contains
                                                      << 0 << QVariant(QStringLiteral("12")) << false << false;
        // The dot must match only a dot, so it is escaped before the word boundaries go around it:
        // a.b becomes \ba\.b\b.
        QTest::newRow("whole word escapes the dot") << true << QStringLiteral("a.b") << QStringLiteral("Whole word")
                                                    << true << QStringLiteral("Equals") << 1
                                                    << QVariant(QStringLiteral("\\ba\\.b\\b")) << false << false;
        // The star becomes .* and the question mark a single dot, so a*b? turns into a.*b. in the
        // expression.
        QTest::newRow("wildcards") << true << QStringLiteral("a*b?") << QStringLiteral("Enable wildcards") << false
                                   << contains << 0 << QVariant(QStringLiteral("a.*b.")) << false << false;
        QTest::newRow("regular expression, find mode") << true << QStringLiteral("(\\w+) x")
                                                       << QStringLiteral("Enable regular expressions") << false
                                                       << QStringLiteral("Starts with") << 3
                                                       << QVariant(QStringLiteral("(\\w+) x")) << false << false;
        // Differs from the row before in mode: the expression is passed on unescaped in both, but
        // escapes such as \1 in the replacement count only when replacing with regular
        // expressions.
        QTest::newRow("regular expression, replace mode") << false << QStringLiteral("(\\w+) x")
                                                          << QStringLiteral("Enable regular expressions") << true
                                                          << QStringLiteral("Ends with") << 4
                                                          << QVariant(QStringLiteral("(\\w+) x")) << true << true;
        QTest::newRow("fixed text, replace mode") << false << QStringLiteral("a+b") << QString() << false
                                                  << QStringLiteral("Equals not") << 2
                                                  << QVariant(QStringLiteral("a\\+b")) << true << false;
    }

    void query()
    {
        QFETCH(bool, find);
        QFETCH(QString, text);
        QFETCH(QString, option);
        QFETCH(bool, caseSensitive);
        QFETCH(QString, operatorText);
        QFETCH(int, comparison);
        QFETCH(QVariant, value);
        QFETCH(bool, replace);
        QFETCH(bool, escapes);
        open(find, text);
        if (!option.isEmpty())
            setCheckedByClick(option, true);
        // Set after the option so that the rows can combine the two freely; open() has switched
        // both off.
        setCheckedByClick(QStringLiteral("Case sensitive"), caseSensitive);
        button(operatorText)->click();
        // Filled in find mode too, where the field is hidden, so the check of replaceText() below
        // proves that it is then left out of the query.
        replaceEdit()->setText(QStringLiteral("with"));
        QObject owner;
        // The query becomes a child of the owner passed in, which is on the stack here and deletes
        // it at the end of the test.
        const SearchQuery *query = dialog()->query(&owner);
        QCOMPARE(query->parent(), &owner);
        QCOMPARE(int(query->comparisonOperator()), comparison);
        if (value.type() == QVariant::LongLong) {
            // The type is checked first because comparing variants may convert between types, and
            // the text "12" could then pass for the number 12.
            QCOMPARE(query->value().userType(), int(QMetaType::LongLong));
            QCOMPARE(query->value(), value);
        } else {
            const QRegularExpression expression = query->value().toRegularExpression();
            QVERIFY(expression.isValid());
            // The expected piece only has to occur in the pattern, so the rows need not spell out
            // what an operator may put around it.
            QVERIFY2(expression.pattern().contains(value.toString()), qPrintable(expression.pattern()));
            // The option has the opposite sense of the check box, hence the negation.
            QCOMPARE(bool(expression.patternOptions() & QRegularExpression::CaseInsensitiveOption), !caseSensitive);
        }
        QCOMPARE(query->scope().scopeType(), SearchScope::AllFiles);
        QVERIFY(query->wrapAround());
        QCOMPARE(query->isReplace(), replace);
        QCOMPARE(query->replaceText(), replace ? QStringLiteral("with") : QString());
        QCOMPARE(query->replaceWithEscapes(), escapes);
    }

    // Wildcards and regular expressions exclude each other by the box clicked last; meanwhile whole
    // word and the numeric operators are off, a checked numeric operator falling back to contains.
    void optionRules()
    {
        open(true, QStringLiteral("x"));
        // A numeric operator is checked first so that the fallback to "Contains" can be seen once
        // wildcards are on.
        button(QStringLiteral("Less than or equals"))->click();
        QAbstractButton *wildcards = button(QStringLiteral("Enable wildcards"));
        QAbstractButton *regex = button(QStringLiteral("Enable regular expressions"));
        wildcards->click();
        QVERIFY(button(QStringLiteral("Contains"))->isChecked());
        QVERIFY(!button(QStringLiteral("Less than or equals"))->isEnabled());
        QVERIFY(!button(QStringLiteral("Whole word"))->isEnabled());
        // Only the numeric operators are switched off; the ones that work on text stay available.
        QVERIFY(button(QStringLiteral("Ends with"))->isEnabled());
        regex->click();
        QVERIFY(regex->isChecked());
        QVERIFY(!wildcards->isChecked());
        wildcards->click();
        QVERIFY(wildcards->isChecked());
        QVERIFY(!regex->isChecked());
        // With both boxes off again, whole word and the numeric operators have to come back.
        wildcards->click();
        QVERIFY(button(QStringLiteral("Whole word"))->isEnabled());
        QVERIFY(button(QStringLiteral("Greater than"))->isEnabled());
    }

    // Scopes: the selection ones need a selection, the search scope a query; a disabled choice
    // falls back to all files. After a find in the selected files the search keeps their cells.
    void scopeRules()
    {
        // Each title holds "qq", so whichever file is in a row, the title cell of that row is a
        // match.
        QVERIFY(!load({QStringLiteral("one qq"), QStringLiteral("two qq"), QStringLiteral("three qq")}).isEmpty());
        select({});
        open(true, QStringLiteral("qq"));
        QVERIFY(!button(QStringLiteral("Selected files"))->isEnabled());
        QVERIFY(!button(QStringLiteral("Current selection"))->isEnabled());
        QVERIFY(!button(QStringLiteral("Current search scope"))->isEnabled());

        // The dialog is already open here: its scope buttons have to follow the selection without
        // another showing.
        select({{1, Column::FileName}, {2, Column::FileName}});
        QVERIFY(button(QStringLiteral("Selected files"))->isEnabled());
        button(QStringLiteral("Selected files"))->click();
        button(QStringLiteral("Find"))->click();
        // Finding selects the match and so changes the selection it was started from. Switching to
        // the search scope keeps the next click in the two files instead of narrowing it to the
        // row just found.
        QVERIFY(button(QStringLiteral("Current search scope"))->isChecked());
        // File name cells were selected but the match is in the title column: this scope takes the
        // whole files, not the selected cells.
        QCOMPARE(_window->tableView()->currentIndex(), itemModel()->index(1, Column::Title));
        QCOMPARE(_window->searchHandler()->query()->scope().scopeType(), SearchScope::SelectedFiles);
        button(QStringLiteral("Find"))->click();
        QCOMPARE(_window->tableView()->currentIndex(), itemModel()->index(2, Column::Title));
        // Wraps within the two files, never to the first row.
        button(QStringLiteral("Find"))->click();
        QCOMPARE(_window->tableView()->currentIndex(), itemModel()->index(1, Column::Title));

        // The cells of the selection: no column choice.
        button(QStringLiteral("Current selection"))->click();
        // The selected cells already settle the columns, so the box is disabled and the scope
        // carries no data types.
        QVERIFY(!dialog()->findChild<ExtComboBox *>()->isEnabled());
        QObject owner;
        const SearchQuery *query = dialog()->query(&owner);
        QCOMPARE(query->scope().scopeType(), SearchScope::Selection);
        QVERIFY(query->scope().dataTypes().isEmpty());

        // The query cleared: the search scope falls back to all files.
        button(QStringLiteral("Current search scope"))->click();
        // Done with the search scope chosen and the dialog open, so the button has to react to the
        // query going away and not only at the next showing.
        _window->searchHandler()->clearQuery();
        QVERIFY(button(QStringLiteral("All files"))->isChecked());
        // The selection emptied: so do the selection scopes.
        button(QStringLiteral("Selected files"))->click();
        select({});
        QVERIFY(button(QStringLiteral("All files"))->isChecked());
    }

    // Each showing offers the table's current columns, the album cover never.
    void columnsOffered()
    {
        const QList<ModelDataType> columns = model()->columns();
        // A precondition: unless the artwork column is shown, its absence from the box would prove
        // nothing.
        QVERIFY(columns.contains(ModelDataType(TagItemType::Artwork)));
        open(true, QStringLiteral("x"));
        auto *box = dialog()->findChild<ExtComboBox *>();
        // The sizes are equal because "All columns" is added while the artwork column is left out.
        QCOMPARE(box->count(), columns.size());
        QCOMPARE(box->itemText(0), QStringLiteral("All columns"));
        // The entry for all columns carries -1 as its data.
        QCOMPARE(box->itemData(0).toInt(), -1);
        QVERIFY(!dialog()->searchableColumns().contains(ModelDataType(TagItemType::Artwork)));
        QCOMPARE(box->itemText(1), QStringLiteral("File name"));
        QCOMPARE(box->itemText(2), QStringLiteral("Title"));
        // Chosen so that the next showing has something to reset.
        box->setCurrentIndex(2);

        dialog()->hide();
        // Artwork is put first to show that entries follow the columns offered, not the table's
        // positions: Album is table column 1 and also entry 1 only because "All columns" takes the
        // place of the cover.
        model()->setColumns({ModelDataType(TagItemType::Artwork), ModelDataType(TagItemType::Album)});
        open(true, QStringLiteral("x"));
        QCOMPARE(box->count(), 2);
        // The earlier choice, entry 2, no longer exists, so the box starts at "All columns" again.
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(box->itemText(1), QStringLiteral("Album"));
        box->setCurrentIndex(1);
        QObject owner;
        QCOMPARE(dialog()->query(&owner)->scope().dataTypes(), QList<ModelDataType>{ModelDataType(TagItemType::Album)});
        // Later tests count on the default columns and cleanup() does not bring them back.
        model()->setColumns(columns);
    }

    // ---- Text processing ------------------------------------------------------------------

    // Ranges and insertion points for every row, in characters: a surrogate pair counts once.
    void textRanges_data()
    {
        QTest::addColumn<QString>("row"); // which option
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<QString>("text");
        // The range starts at 0 and its end is exclusive: the first 3 of seven characters are 0 to
        // 3.
        QTest::addColumn<int>("start"); // remove start, or insert index for the insert rows
        // The value -1 also serves as the switch in textRanges() between the insert box and the
        // remove box.
        QTest::addColumn<int>("end");   // remove end; -1 for the insert rows

        const QString seven = QStringLiteral("abcdefg");
        const QString nonBmp = QString::fromUcs4(U"\U0001D11Ebc"); // 3 characters, 4 code units
        QTest::newRow("all, empty") << "all" << 0 << 0 << QString() << 0 << 0;
        QTest::newRow("all") << "all" << 0 << 0 << seven << 0 << 7;
        QTest::newRow("all, non-BMP") << "all" << 0 << 0 << nonBmp << 0 << 3;
        QTest::newRow("first 3") << "first" << 3 << 0 << seven << 0 << 3;
        QTest::newRow("first 3, non-BMP") << "first" << 3 << 0 << nonBmp << 0 << 3;
        QTest::newRow("first 6, past the end") << "first" << 6 << 0 << QStringLiteral("abc") << 0 << 3;
        QTest::newRow("first 3, empty") << "first" << 3 << 0 << QString() << 0 << 0;
        // Counted from the length: 7 - 3 = 4, up to 7. In the next row 3 - 6 would be negative, so
        // the start stays at 0.
        QTest::newRow("last 3") << "last" << 3 << 0 << seven << 4 << 7;
        QTest::newRow("last 6, past the start") << "last" << 6 << 0 << nonBmp << 0 << 3;
        // The user's positions count from 1 and include both ends, so 2 to 5 is the range 1 to 5,
        // the text "bcde". The next row swaps the numbers and must give the same.
        QTest::newRow("2 to 5 from the beginning") << "fromBeginning" << 2 << 5 << seven << 1 << 5;
        QTest::newRow("5 to 2 from the beginning") << "fromBeginning" << 5 << 2 << seven << 1 << 5;
        QTest::newRow("2 to 5 from the beginning, short") << "fromBeginning" << 2 << 5 << QStringLiteral("abc") << 1 << 3;
        // In order, the positions are 3 to 6, both beyond the two characters. Start and end are
        // then limited to 2, which gives an empty range at the end of the text.
        QTest::newRow("6 to 3 from the beginning, outside") << "fromBeginning" << 6 << 3 << QStringLiteral("ab") << 2 << 2;
        // Position 1 is the last character. For six characters the start is 6 - 2 = 4 and the end
        // is 6 - 1 + 1 = 6.
        QTest::newRow("1 to 2 from the end") << "fromEnd" << 1 << 2 << QStringLiteral("abcdef") << 4 << 6;
        QTest::newRow("2 to 1 from the end, non-BMP") << "fromEnd" << 2 << 1 << nonBmp << 1 << 3;
        // All positions lie before the start of the text, so both ends become 0 and nothing is
        // removed.
        QTest::newRow("7 to 9 from the end, outside") << "fromEnd" << 7 << 9 << QStringLiteral("abcdef") << 0 << 0;
        QTest::newRow("1 to 2 from the end, empty") << "fromEnd" << 1 << 2 << QString() << 0 << 0;
        QTest::newRow("insert at the beginning") << "atBeginning" << 0 << 0 << seven << 0 << -1;
        // The number counts the characters left before the insertion: 3 gives index 3. Index 10 in
        // a text of four is limited to 4 in the next row.
        QTest::newRow("insert 3 from the beginning") << "insertFromBeginning" << 3 << 0 << seven << 3 << -1;
        QTest::newRow("insert 10 from the beginning") << "insertFromBeginning" << 10 << 0 << QStringLiteral("abcd") << 4 << -1;
        QTest::newRow("insert 1 from the beginning, non-BMP") << "insertFromBeginning" << 1 << 0 << nonBmp << 1 << -1;
        // Three characters stay behind the insertion, so the index is 7 - 3 = 4. A number larger
        // than the text gives 0.
        QTest::newRow("insert 3 from the end") << "insertFromEnd" << 3 << 0 << seven << 4 << -1;
        QTest::newRow("insert 10 from the end") << "insertFromEnd" << 10 << 0 << QStringLiteral("abcd") << 0 << -1;
        QTest::newRow("insert 6 from the end, empty") << "insertFromEnd" << 6 << 0 << QString() << 0 << -1;
        // The end is index 3, not 4: the surrogate pair counts as one character here too.
        QTest::newRow("insert at the end, non-BMP") << "atEnd" << 0 << 0 << nonBmp << 3 << -1;
    }

    void textRanges()
    {
        QFETCH(QString, row);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);
        // Both boxes are used on their own, without a dialog or a parent, since the ranges depend
        // only on the buttons and numbers.
        WhatToRemoveGroupBox remove;
        WhereToInsertGroupBox insert;
        // Maps the name in a data row to the radio button and its number fields, in the order in
        // which a and b are filled in.
        const QMap<QString, QPair<QRadioButton *, QList<ExtSpinBox *>>> rows = {
            {"all", {remove.allButton(), {}}},
            {"first", {remove.firstButton(), {remove.firstBox()}}},
            {"last", {remove.lastButton(), {remove.lastBox()}}},
            {"fromBeginning", {remove.fromBeginningButton(), {remove.fromBeginningBox1(), remove.fromBeginningBox2()}}},
            {"fromEnd", {remove.fromEndButton(), {remove.fromEndBox1(), remove.fromEndBox2()}}},
            {"atBeginning", {insert.beginningButton(), {}}},
            {"insertFromBeginning", {insert.fromBeginningButton(), {insert.fromBeginningBox()}}},
            {"insertFromEnd", {insert.fromEndButton(), {insert.fromEndBox()}}},
            {"atEnd", {insert.endButton(), {}}},
        };
        const auto chosen = rows.value(row);
        // An unknown name gives a default pair whose button is null, so a misspelt row fails here
        // instead of crashing.
        QVERIFY(chosen.first);
        // Comes before the numbers because the loop below expects the fields of the chosen option
        // to be enabled.
        chosen.first->click();
        const QList<int> numbers = {a, b};
        for (int i = 0; i < chosen.second.size(); ++i) {
            QVERIFY(chosen.second.at(i)->isEnabled());
            chosen.second.at(i)->setValue(numbers.at(i));
        }
        // The negative end marks an insert row. Only the box that the row is about is asked.
        if (end < 0) {
            QCOMPARE(insert.insertIndex(text), start);
        } else {
            QCOMPARE(remove.removeStartIndex(text), start);
            QCOMPARE(remove.removeEndIndex(text), end);
        }
    }

    // The option rows: place marks become fields in their order, the other pieces labels.
    void radioButtonOption()
    {
        QWidget widget;
        auto *layout = new QVBoxLayout(&widget);
        QList<ExtSpinBox *> boxes;
        QRadioButton *button =
            TextProcessingDialog::addRadioButtonOption(layout, QStringLiteral("characters %2 to %1 from the end"), boxes);
        // The text up to the first place mark becomes the radio button's own text, without the
        // blank before the mark.
        QCOMPARE(button->text(), QStringLiteral("characters"));
        QCOMPARE(boxes.size(), 2);
        auto *row = qobject_cast<QHBoxLayout *>(layout->itemAt(0)->layout());
        QVERIFY(row);
        // Button, field, "to", field and "from the end" make five items.
        QCOMPARE(row->count(), 5);
        // %1 stands fourth in the row but comes first.
        QCOMPARE(row->itemAt(3)->widget(), boxes.at(0));
        QCOMPARE(row->itemAt(1)->widget(), boxes.at(1));
        QCOMPARE(qobject_cast<QLabel *>(row->itemAt(2)->widget())->text(), QStringLiteral("to"));
        // Positions count from 1, so 1 is both the smallest value and the one a new field starts
        // with.
        QCOMPARE(boxes.at(0)->value(), 1);
        QCOMPARE(boxes.at(0)->minimum(), 1);
        // Unlike a wheel focus policy, this one does not let the mouse wheel give the field the
        // focus.
        QCOMPARE(boxes.at(0)->focusPolicy(), Qt::StrongFocus);
        // The same list is passed again with two fields in it. The size of 1 afterwards shows that
        // the method replaces its contents instead of adding to them.
        button = TextProcessingDialog::addRadioButtonOption(layout, QStringLiteral("%1 characters from the end"), boxes);
        QVERIFY(button->text().isEmpty());
        QCOMPARE(boxes.size(), 1);
        // Without a place mark the whole text belongs to the button, and the list comes back
        // empty.
        button = TextProcessingDialog::addRadioButtonOption(layout, QStringLiteral("at the end"), boxes);
        QCOMPARE(button->text(), QStringLiteral("at the end"));
        QVERIFY(boxes.isEmpty());
    }

    void textToInsert_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("input");   // fixed text, pattern or clipboard text
        QTest::addColumn<QList<int>>("numbers"); // start, increment, digits
        // Row and column counted from the start of the target block, not table positions; the test
        // may therefore use values beyond any loaded file.
        QTest::addColumn<QList<Cell>>("offsets");
        QTest::addColumn<QStringList>("expected");
        const QList<Cell> one = {{0, 0}};
        const QList<Cell> fiveDown = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
        QTest::newRow("fixed text") << "fixed" << QStringLiteral(" a b ") << QList<int>() << one << QStringList{" a b "};
        // The '|' only separates the parts of the pattern in this data and is not in the output:
        // "Song" and "artist 1" follow each other directly.
        QTest::newRow("simple pattern") << "simple" << QStringLiteral("%title%|%artist%") << QList<int>() << one
                                        << QStringList{"Songartist 1"};
        QTest::newRow("advanced pattern") << "advanced" << QStringLiteral("$upper(%title%)") << QList<int>() << one
                                          << QStringList{"SONG"};
        // The bracket is never closed. A pattern that cannot be read gives an empty text.
        QTest::newRow("pattern syntax error") << "advanced" << QStringLiteral("[%title%") << QList<int>() << one
                                              << QStringList{QString()};
        QTest::newRow("no clipboard") << "clipboard" << QString() << QList<int>() << one << QStringList{QString()};
        QTest::newRow("clipboard 1x1") << "clipboard" << QStringLiteral("v") << QList<int>() << fiveDown
                                       << QStringList{"v", "v", "v", "v", "v"};
        // The block starts over when the offsets pass its end: rows 0 to 4 taken modulo 2 give 1,
        // 2, 1, 2, 1.
        QTest::newRow("clipboard 2x1 repeats") << "clipboard" << QStringLiteral("1\n2\n") << QList<int>() << fiveDown
                                               << QStringList{"1", "2", "1", "2", "1"};
        // Both directions repeat on their own: offset (0, 2) is column 0 and gives "a", and (3, 3)
        // is row 1, column 1 and gives "d".
        QTest::newRow("clipboard 2x2 block with offsets")
            << "clipboard" << QStringLiteral("a\tb\nc\td\n") << QList<int>()
            << QList<Cell>{{0, 0}, {0, 1}, {0, 2}, {1, 1}, {2, 0}, {3, 3}} << QStringList{"a", "b", "a", "d", "a", "d"};
        // Only the row offset counts: (2, 3) gives 1 + 2 * 1 = 3, padded to "03", whatever the
        // column.
        QTest::newRow("numbers, defaults") << "numbers" << QString() << QList<int>{1, 1, 2}
                                           << QList<Cell>{{0, 0}, {1, 0}, {2, 3}} << QStringList{"01", "02", "03"};
        // The values are 10, 7, 4, 1 and -2. The width of 2 includes the minus sign, so the last
        // is "-2" and not "-02".
        QTest::newRow("numbers, negative step") << "numbers" << QString() << QList<int>{10, -3, 2} << fiveDown
                                                << QStringList{"10", "07", "04", "01", "-2"};
        // Row offset -11 gives 7 - 55 = -48 and 245 gives 7 + 1225 = 1232. The width is a minimum,
        // so the four digits are not cut.
        QTest::newRow("numbers, widths") << "numbers" << QString() << QList<int>{7, 5, 3}
                                         << QList<Cell>{{0, 0}, {1, 0}, {-11, 0}, {245, 0}}
                                         << QStringList{"007", "012", "-48", "1232"};
        // The sequence is that of 32-bit integers: one more than 2147483647 continues at
        // -2147483648, and the next row does the same downwards.
        QTest::newRow("numbers wrap around") << "numbers" << QString() << QList<int>{2147483647, 1, 1}
                                             << QList<Cell>{{0, 0}, {1, 0}, {2, 0}}
                                             << QStringList{"2147483647", "-2147483648", "-2147483647"};
        // The smallest int is written as a subtraction because 2147483648 does not fit an int as a
        // literal.
        QTest::newRow("numbers wrap below") << "numbers" << QString() << QList<int>{-2147483647 - 1, -1, 10}
                                            << QList<Cell>{{0, 0}, {1, 0}, {2, 0}}
                                            << QStringList{"-2147483648", "2147483647", "2147483646"};
    }

    void textToInsert()
    {
        QFETCH(QString, choice);
        QFETCH(QString, input);
        QFETCH(QList<int>, numbers);
        QFETCH(QList<Cell>, offsets);
        QFETCH(QStringList, expected);
        const QList<AudioFile *> files = load({QStringLiteral("Song")});
        QCOMPARE(files.size(), 1);
        WhatToInsertGroupBox group;
        // Created before a mode is chosen so that the signal of that click is counted.
        QSignalSpy changed(&group, &WhatToInsertGroupBox::insertModeChanged);
        BasicNamingPattern pattern;
        // One level whose parts come from splitting at '|'. The other choices build it too but do
        // not use it.
        pattern.levels = {input.split(QLatin1Char('|'))};
        QObject owner;
        // Stays null when the row has no clipboard text, which is the "no clipboard" case.
        const ExtMimeData *clipboard = nullptr;
        if (choice == QLatin1String("fixed")) {
            group.fixedTextEdit()->setText(input);
        } else if (choice == QLatin1String("simple")) {
            group.simplePatternButton()->click();
            pattern.isSimple = true;
            group.simplePatternEditor()->setPattern(pattern);
        } else if (choice == QLatin1String("advanced")) {
            group.advancedPatternButton()->click();
            group.advancedPatternEditor()->setPattern(pattern);
        } else if (choice == QLatin1String("clipboard")) {
            group.clipboardButton()->click();
            if (!input.isEmpty())
                clipboard = ExtMimeData::fromText(input, &owner);
        } else {
            group.numberSequenceButton()->click();
            group.startValueBox()->setValue(numbers.at(0));
            group.incrementBox()->setValue(numbers.at(1));
            group.digitCountBox()->setValue(numbers.at(2));
        }
        // Fixed text is the mode a new group starts in, so that row clicks no button and gets no
        // signal. The others switch once.
        QCOMPARE(changed.count(), choice == QLatin1String("fixed") ? 0 : 1);
        // Only clipboard text is set off with blanks where it is inserted; textToolCommands_data()
        // shows the effect in the cells.
        QCOMPARE(group.padWithSpaces(), choice == QLatin1String("clipboard"));
        QCOMPARE(group.startValueBox()->isEnabled(), choice == QLatin1String("numbers"));
        QCOMPARE(group.fixedTextEdit()->isEnabled(), choice == QLatin1String("fixed"));
        QStringList texts;
        for (const Cell &offset : offsets)
            texts.append(group.textToInsert(files.first(), clipboard, offset.first, offset.second));
        QCOMPARE(texts, expected);
    }

    void userNotifications_data()
    {
        QTest::addColumn<QString>("choice");
        // The value "copy" exists as well: it copies the title cells of both rows with the
        // program's own command.
        QTest::addColumn<QString>("clipboard"); // "text:...", "covers", "image", or empty for none
        QTest::addColumn<QList<Cell>>("cells");
        QTest::addColumn<QString>("error");
        const QString incompatible = QStringLiteral("Please make sure that the clipboard contains compatible data.");
        const QString rectangular = QStringLiteral("Please make sure that the current selection is rectangular.");
        const QString column = QStringLiteral(
            "Please make sure that the current selection is rectangular and covers a single column only.");
        // Two cells lying diagonally, so the block around them has gaps.
        const QList<Cell> notRectangular = {{0, Column::Title}, {1, Column::Artist}};
        const QList<Cell> block = {{0, Column::Title}, {1, Column::Title}};
        QTest::newRow("fixed text") << "fixed" << QString() << notRectangular << QString();
        QTest::newRow("no clipboard") << "clipboard" << QString() << block << incompatible;
        // The first line has two values and the second only one, so the text does not form a
        // block.
        QTest::newRow("unequal rows") << "clipboard" << QStringLiteral("text:a\tb\nc\n") << block << incompatible;
        QTest::newRow("copied covers") << "clipboard" << QStringLiteral("covers") << block << incompatible;
        QTest::newRow("foreign image") << "clipboard" << QStringLiteral("image") << block << incompatible;
        QTest::newRow("block, rectangle") << "clipboard" << QStringLiteral("text:a\nb\n") << block << QString();
        QTest::newRow("block, not a rectangle") << "clipboard" << QStringLiteral("text:a\nb\n") << notRectangular
                                                << rectangular;
        // A single value goes into any cell alike, so the shape of the selection does not matter.
        QTest::newRow("one value, not a rectangle") << "clipboard" << QStringLiteral("text:a") << notRectangular
                                                    << QString();
        QTest::newRow("copied text cells") << "clipboard" << QStringLiteral("copy") << notRectangular << rectangular;
        QTest::newRow("numbers, one column") << "numbers" << QString() << block << QString();
        // One row with two columns is a rectangle, yet a number sequence runs down and needs a
        // single column.
        QTest::newRow("numbers, two columns")
            << "numbers" << QString() << QList<Cell>{{0, Column::Title}, {0, Column::Artist}} << column;
        QTest::newRow("numbers, not a rectangle") << "numbers" << QString() << notRectangular << column;
    }

    void userNotifications()
    {
        QFETCH(QString, choice);
        QFETCH(QString, clipboard);
        QFETCH(QList<Cell>, cells);
        QFETCH(QString, error);
        QVERIFY(loadByRows({QStringLiteral("one"), QStringLiteral("two")}));
        QClipboard *system = QGuiApplication::clipboard();
        // The system clipboard outlives the data row, so what an earlier row left there is removed
        // first.
        system->clear();
        if (clipboard.startsWith(QLatin1String("text:"))) {
            // Skips the five characters of "text:".
            system->setText(clipboard.mid(5));
        } else if (clipboard == QLatin1String("image")) {
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(Qt::red);
            system->setImage(image);
        } else if (clipboard == QLatin1String("covers") || clipboard == QLatin1String("copy")) {
            // The program's own copy: two cover cells, or the titles of both rows.
            if (clipboard == QLatin1String("covers")) {
                {
                    // Gives the first row a cover, so that there is something to copy. CodedImage
                    // takes the bytes of an encoded image, so the picture is written as PNG into
                    // memory first.
                    AudioFile *file = model()->audioFile(itemModel()->index(0, 0));
                    QImage image(4, 4, QImage::Format_RGB32);
                    image.fill(Qt::blue);
                    QByteArray bytes;
                    QBuffer buffer(&bytes);
                    buffer.open(QIODevice::WriteOnly);
                    image.save(&buffer, "PNG");
                    file->tag(AudioTagType::All)->setTagValues(TagItemType::Artwork,
                                                                {QVariant::fromValue(CodedImage(bytes))}, false);
                }
                select({{0, Column::Artwork}});
            } else {
                select({{0, Column::Title}, {1, Column::Title}});
            }
            // Copies what is selected at this moment, which is why the target cells are selected
            // only afterwards.
            EditActions::copySelection_E();
        }
        select(cells);
        // A new group is in fixed text mode, so the row "fixed" needs no click.
        WhatToInsertGroupBox group;
        if (choice == QLatin1String("clipboard"))
            group.clipboardButton()->click();
        else if (choice == QLatin1String("numbers"))
            group.numberSequenceButton()->click();
        QObject owner;
        // Takes what the clipboard holds now; the object belongs to the owner and lives until the
        // end of the test.
        const ExtMimeData *data = ExtMimeData::fromClipboard(&owner);
        const QList<UserNotification> notifications =
            group.userNotifications(_window->tableView()->itemSelection(), data);
        QCOMPARE(notificationTexts(notifications), error.isEmpty() ? QStringList() : QStringList{error});
        for (const UserNotification &notification : notifications)
            QCOMPARE(notification.type, MessageType::Error);
    }

    // The tools on the table, opened by their commands, enabled by tag cells.
    void textToolCommands_data()
    {
        // The tool: 0 inserts, 1 overwrites and 2 removes. The number also picks the message id
        // that the dialog is awaited with.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<Cell>>("cells");
        QTest::addColumn<QString>("clipboard"); // text for the system clipboard; empty: none
        // Steps separated by semicolons, with a value after a colon: "fixed:X;at:1" enters X and
        // inserts it after the first character. Parts that are not named keep the dialog's
        // defaults.
        QTest::addColumn<QString>("setup");     // what the answer does in the dialog
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("step");

        const QString nonBmp = QString::fromUcs4(U"\U0001D11E Clef");
        const QList<Cell> titles3 = {{0, Column::Title}, {1, Column::Title}, {2, Column::Title}};
        // The first character takes two code units. Position 1 has to fall behind both, or the
        // pair would be torn apart.
        QTest::newRow("insert X at 1 of a non-BMP title")
            << 0 << QStringList{nonBmp} << QList<Cell>{{0, Column::Title}} << QString() << "fixed:X;at:1"
            << QStringList{QString::fromUcs4(U"\U0001D11EX Clef")} << true;
        QTest::newRow("insert into an empty title") << 0 << QStringList{QString()} << QList<Cell>{{0, Column::Title}}
                                                    << QString() << "fixed:new;end" << QStringList{"new"} << true;
        // Inside a text, clipboard text gets a blank on either side: "b" put into "ac" at 1 gives
        // "a b c". The single value fills all three rows.
        QTest::newRow("insert clipboard text padded") << 0 << QStringList{"ac", "ac", "ac"} << titles3
                                                      << QStringLiteral("b") << "clipboard;at:1"
                                                      << QStringList{"a b c", "a b c", "a b c"} << true;
        // At the end there is nothing to separate on the right, so only the left blank is added.
        QTest::newRow("insert clipboard text at the end") << 0 << QStringList{"ac"} << QList<Cell>{{0, Column::Title}}
                                                          << QStringLiteral("b") << "clipboard;end"
                                                          << QStringList{"ac b"} << true;
        // The copied text brings its own blank on the left, so no second one is added there.
        QTest::newRow("insert clipboard text with a blank") << 0 << QStringList{"ac"} << QList<Cell>{{0, Column::Title}}
                                                            << QStringLiteral(" b") << "clipboard;at:1"
                                                            << QStringList{"a b c"} << true;
        // The defaults of the number sequence: start 1, increment 1 and two digits.
        QTest::newRow("number sequence") << 0 << QStringList{"a", "b", "c"} << titles3 << QString() << "numbers;end"
                                         << QStringList{"a01", "b02", "c03"} << true;
        QTest::newRow("remove first 3") << 2 << QStringList{"abcdefg"} << QList<Cell>{{0, Column::Title}} << QString()
                                        << "first:3" << QStringList{"defg"} << true;
        // The same range as in the row before; keeping removes what lies outside it.
        QTest::newRow("keep first 3") << 2 << QStringList{"abcdefg"} << QList<Cell>{{0, Column::Title}} << QString()
                                      << "first:3;keep" << QStringList{"abc"} << true;
        // The empty setup relies on all text being the default range.
        QTest::newRow("remove all text") << 2 << QStringList{"abc"} << QList<Cell>{{0, Column::Title}} << QString()
                                         << "" << QStringList{QString()} << true;
        // The last two rows are only the source of the copy. The block of two repeats over the
        // five selected rows, and the source must stay as it was.
        QTest::newRow("overwrite all with a 2x1 block down five rows")
            << 1 << QStringList{"a", "b", "c", "d", "e", "1", "2"}
            << QList<Cell>{{0, Column::Title}, {1, Column::Title}, {2, Column::Title}, {3, Column::Title}, {4, Column::Title}}
            << QStringLiteral("copy") << "clipboard" << QStringList{"1", "2", "1", "2", "1", "1", "2"} << true;
        QTest::newRow("overwrite the last character") << 1 << QStringList{"abc"} << QList<Cell>{{0, Column::Title}}
                                                      << QString() << "fixed:Z;last:1" << QStringList{"abZ"} << true;
        // The command is enabled and the dialog is accepted, but no text cell is selected, so no
        // undo step may appear.
        QTest::newRow("album cover cells only") << 0 << QStringList{"a"} << QList<Cell>{{0, Column::Artwork}}
                                                << QString() << "fixed:X" << QStringList{"a"} << false;
        // Inserting an empty text leaves the cells as they are, and an unchanged table adds no
        // step to the queue.
        QTest::newRow("nothing changes") << 0 << QStringList{"a"} << QList<Cell>{{0, Column::Title}} << QString()
                                         << "fixed:" << QStringList{"a"} << false;
    }

    void textToolCommands()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, titles);
        QFETCH(QList<Cell>, cells);
        QFETCH(QString, clipboard);
        QFETCH(QString, setup);
        QFETCH(QStringList, expected);
        QFETCH(bool, step);
        // Loaded by rows because the cells and the expected titles are given by table row.
        QVERIFY(loadByRows(titles));
        QGuiApplication::clipboard()->clear();
        if (clipboard == QLatin1String("copy")) {
            // The titles of the last two rows, copied by the program itself.
            const int first = titles.size() - 2;
            // The copy takes the selection, so this has to come before the target cells are
            // selected below.
            select({{first, Column::Title}, {first + 1, Column::Title}});
            EditActions::copySelection_E();
        } else if (!clipboard.isEmpty()) {
            QGuiApplication::clipboard()->setText(clipboard);
        }
        select(cells);
        QAction *command = mode == 0   ? ToolsActions::insertTextAction()
                           : mode == 1 ? ToolsActions::overwriteTextAction()
                                       : ToolsActions::removeTextAction();
        // Album covers are tag cells too: the dialog passes them over.
        QVERIFY(command->isEnabled());
        // Indexed by mode, so the order has to be insert, overwrite, remove.
        const unsigned int ids[] = {0xbfcf430b_msg, 0xfe1288a4_msg, 0xdf930411_msg};
        const Operation *before = queue()->nextUndoOperation();
        ModalAnswerer answerer;
        // Registered before the command is triggered, since the dialog runs modally inside
        // trigger(). The local variables captured by reference are still alive at that point.
        answerer.answerExec("TextProcessingDialog", ids[mode], [&](QDialog *shown) {
            auto *dialog = qobject_cast<TextProcessingDialog *>(shown);
            WhatToInsertGroupBox *what = dialog->whatToInsertGroupBox();
            // Empty parts are skipped, so an empty setup accepts the dialog with its defaults.
            for (const QString &part : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                // The text after the first colon, which is empty for parts without a value and for
                // "fixed:".
                const QString value = part.section(QLatin1Char(':'), 1);
                if (part.startsWith(QLatin1String("fixed:"))) {
                    what->fixedTextEdit()->setText(value);
                } else if (part == QLatin1String("clipboard")) {
                    what->clipboardButton()->click();
                } else if (part == QLatin1String("numbers")) {
                    what->numberSequenceButton()->click();
                } else if (part.startsWith(QLatin1String("at:"))) {
                    dialog->whereToInsertGroupBox()->fromBeginningButton()->click();
                    dialog->whereToInsertGroupBox()->fromBeginningBox()->setValue(value.toInt());
                } else if (part == QLatin1String("end")) {
                    dialog->whereToInsertGroupBox()->endButton()->click();
                } else if (part.startsWith(QLatin1String("first:"))) {
                    dialog->whatToRemoveGroupBox()->firstButton()->click();
                    dialog->whatToRemoveGroupBox()->firstBox()->setValue(value.toInt());
                } else if (part.startsWith(QLatin1String("last:"))) {
                    dialog->whatToRemoveGroupBox()->lastButton()->click();
                    dialog->whatToRemoveGroupBox()->lastBox()->setValue(value.toInt());
                } else if (part == QLatin1String("keep")) {
                    dialog->howToRemoveGroupBox()->keepButton()->click();
                }
            }
            // Rejecting closes the dialog, so that trigger() returns and the test can fail on its
            // comparisons. The warning tells the reason, which would be lost otherwise.
            if (!dialog->isInputValid()) {
                qWarning() << notificationTexts(dialog->userNotifications());
                return int(QDialog::Rejected);
            }
            TestSupport::saveScreenshot(dialog, QStringLiteral("textprocessingdialog-%1").arg(QTest::currentDataTag()));
            dialog->accept();
            return dialog->result();
        });
        command->trigger();
        QVERIFY(answerer.isDone());
        // Limited to the rows this test has loaded; the titles are read from the tags, not from
        // the display.
        QCOMPARE(column(Column::Title).mid(0, titles.size()), expected);
        QCOMPARE(queue()->nextUndoOperation() != before, step);
        if (step) {
            // A single undo has to bring back all rows, however many cells the tool has changed.
            queue()->undo();
            QCOMPARE(column(Column::Title).mid(0, titles.size()), titles);
        }
    }

    // Two fields of the same rows change together as one step, and what is saved is what mutagen
    // reads; flac's two artists each get the text.
    void textToolTwoFieldsSaved()
    {
        // The fixture's own artists are kept; only the title is set to a known value.
        const QList<AudioFile *> files = TestSupport::insertFixtureCopies(
            _window, _files.path(), _loaded, {QStringLiteral("flac/tagged.flac")}, [](AudioFile *file, int) {
                file->tag(AudioTagType::All)->setTagValues(TagItemType::Title, {QStringLiteral("Title")}, false);
            });
        QCOMPARE(files.size(), 1);
        // The test is about several values in one field, so it makes sure that the fixture has
        // exactly two artists.
        const QStringList artists = cell(0, Column::Artist).split(QLatin1Char('|'));
        QCOMPARE(artists.size(), 2);
        // The file name is selected too, although the tool works on tag cells. The test expects
        // the title and both artists to change all the same.
        select({{0, Column::Title}, {0, Column::Artist}, {0, Column::FileName}});
        const Operation *before = queue()->nextUndoOperation();
        ModalAnswerer answerer;
        answerer.answerExec("TextProcessingDialog", 0xbfcf430b_msg, [](QDialog *shown) {
            auto *dialog = qobject_cast<TextProcessingDialog *>(shown);
            // No position is chosen, so the text goes where the dialog inserts by default, at the
            // beginning.
            dialog->whatToInsertGroupBox()->fixedTextEdit()->setText(QStringLiteral("New "));
            dialog->accept();
            return dialog->result();
        });
        ToolsActions::insertTextAction()->trigger();
        QVERIFY(answerer.isDone());
        QCOMPARE(cell(0, Column::Title), QStringLiteral("New Title"));
        // The text goes in front of each artist and not just once in front of the joined value.
        QCOMPARE(cell(0, Column::Artist), QStringLiteral("New %1|New %2").arg(artists.at(0), artists.at(1)));
        queue()->undo();
        // One undo leads back to the earlier operation, so both fields belong to one step.
        QCOMPARE(queue()->nextUndoOperation(), before);
        // Without the redo the file would be saved with the old values.
        queue()->redo();
        QVERIFY(AudioFileHandler::saveAudioFiles({files.first()}, false));
        const QJsonObject seen = TestSupport::Oracle::mutagen(files.first()->stream()->name());
        // The whole output is searched as text, so the test does not depend on where mutagen lists
        // the fields.
        const QString dump = QString::fromUtf8(QJsonDocument(seen).toJson(QJsonDocument::Compact));
        QVERIFY2(dump.contains(QStringLiteral("\"New Title\"")), qPrintable(dump));
        // The quotes make the second artist a value of its own; two artists joined into one string
        // would not match.
        QVERIFY2(dump.contains(QStringLiteral("\"New %1\"").arg(artists.at(1))), qPrintable(dump));
    }

    // Every clipboard change takes a new snapshot; the dialog keeps only the latest of its own.
    void clipboardSnapshots()
    {
        QVERIFY(loadByRows({QStringLiteral("a")}));
        select({{0, Column::Title}});
        // Built directly and never run modally, so the test can change the clipboard between its
        // checks.
        TextProcessingDialog dialog(TextProcessingDialog::InsertText, _window->selection(), queue(), _window);
        dialog.whatToInsertGroupBox()->clipboardButton()->click();
        QGuiApplication::clipboard()->clear();
        // With the clipboard as the source and nothing on it, there is nothing to insert and the
        // input is not valid.
        QVERIFY(!dialog.isInputValid());
        for (int i = 0; i < 5; ++i) {
            QImage image(64, 64, QImage::Format_RGB32);
            image.fill(QColor(i * 40, 0, 0));
            QGuiApplication::clipboard()->setText(QStringLiteral("text %1").arg(i));
            QVERIFY(dialog.isInputValid());
            // The file is null because clipboard text does not depend on it; only the patterns
            // read from the file.
            QCOMPARE(dialog.whatToInsertGroupBox()->textToInsert(nullptr, dialog.clipboardData(), 0, 0),
                     QStringLiteral("text %1").arg(i));
            // The snapshots are direct children of the dialog. Exactly one after each change means
            // that the previous one was deleted and did not pile up until the dialog closed.
            QCOMPARE(dialog.findChildren<ExtMimeData *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
        }
        QGuiApplication::clipboard()->clear();
        // An emptied clipboard leaves no snapshot behind, so the old text cannot be inserted by
        // mistake.
        QCOMPARE(dialog.findChildren<ExtMimeData *>(QString(), Qt::FindDirectChildrenOnly).size(), 0);
        QVERIFY(!dialog.isInputValid());
    }
};

} // namespace TextDialogsTests

// The test class is declared in this source file with Q_OBJECT, so the output of moc has to be
// included at its end.
QUAVERO_TEST_MAIN(TextDialogsTests::TestTextDialogs)
#include "tst_textdialogs.moc"
