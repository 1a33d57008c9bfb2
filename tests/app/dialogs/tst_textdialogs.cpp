// The find and replace dialog and the text processing dialog on the real main window with real
// files: what each puts into a query or into the cells, their rules of enablement and input, and
// the effects through the search handler and the queue, checked in the table and after saving.
#include "support/MainWindowTest.h"
#include "support/ModalAnswerer.h"
#include "support/Oracle.h"
#include "support/Screenshot.h"
#include "support/TestMain.h"

#include "app/dialogs/FindReplaceDialog.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/EditActions.h"
#include "app/mainwindow/FindReplaceDockWidget.h"
#include "app/model/AudioFileHandler.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/Operation.h"
#include "app/model/OperationQueue.h"
#include "app/model/SearchHandler.h"
#include "app/model/SearchQuery.h"
#include "app/model/SearchScope.h"
#include "app/widgets/AudioFileTableView.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/IoStream.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "guiutil/ExtComboBox.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemType.h"

#include <QAction>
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

using Cell = QPair<int, int>; // row, column of the table
using TestSupport::ModalAnswerer;

namespace Column {
enum { FileName = 0, Title = 1, Artist = 2, Artwork = 5, TrackNumber = 6 };
}

namespace {

template <typename T>
T *childByText(QWidget *parent, const QString &text)
{
    for (T *child : parent->findChildren<T *>()) {
        if (child->text() == text)
            return child;
    }
    return nullptr;
}

QStringList notificationTexts(const QList<UserNotification> &notifications)
{
    QStringList texts;
    for (const UserNotification &notification : notifications)
        texts.append(notification.text);
    return texts;
}

} // namespace

class TestTextDialogs : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;
    QTemporaryDir _files;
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
        QStringList fixtures;
        for (int i = 0; i < titles.size(); ++i)
            fixtures.append(QStringLiteral("mpeg/id3v23.mp3"));
        const QList<AudioFile *> inserted = TestSupport::insertFixtureCopies(
            _window, _files.path(), _loaded, fixtures, [&titles](AudioFile *file, int i) {
                AudioTag *tag = file->tag(AudioTagType::All);
                const QString title = titles.at(i);
                tag->setTagValues(TagItemType::Title, title.isEmpty() ? QList<QVariant>() : QList<QVariant>{title},
                                  false);
                tag->setTagValues(TagItemType::Artist, {QStringLiteral("artist %1").arg(i + 1)}, false);
                tag->setTagValues(TagItemType::TrackNumber, {i + 1}, false);
            });
        return inserted.size() == titles.size() ? inserted : QList<AudioFile *>();
    }

    static QStringList titlesOf(const QList<AudioFile *> &files)
    {
        QStringList titles;
        for (const AudioFile *file : files)
            titles.append(file->tag(AudioTagType::All)->tagStrings(TagItemType::Title).join(QLatin1Char('|')));
        return titles;
    }

    QString cell(int row, int column) const
    {
        const QModelIndex index = itemModel()->index(row, column);
        const AudioTag *tag = model()->audioFile(index)->tag(AudioTagType::All);
        return tag ? tag->tagStrings(TagItemType(model()->dataType(index).type())).join(QLatin1Char('|')) : QString();
    }

    QStringList column(int column) const
    {
        QStringList values;
        for (int row = 0; row < itemModel()->rowCount(); ++row)
            values.append(cell(row, column));
        return values;
    }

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
        for (QAbstractButton *child : dialog()->findChildren<QAbstractButton *>()) {
            if (child->text() == text && !qobject_cast<QToolButton *>(child))
                return child;
        }
        return nullptr;
    }

    QLineEdit *findEdit() const
    {
        return dialog()->findChildren<QLineEdit *>().value(0);
    }

    QLineEdit *replaceEdit() const
    {
        return dialog()->findChildren<QLineEdit *>().value(1);
    }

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
        QVERIFY(QTest::qWaitForWindowExposed(dialog()));
        for (const QString &box : {QStringLiteral("Case sensitive"), QStringLiteral("Whole word"),
                                   QStringLiteral("Enable wildcards"), QStringLiteral("Enable regular expressions")})
            setCheckedByClick(box, false);
        setCheckedByClick(QStringLiteral("Wrap search"), true);
        button(QStringLiteral("All files"))->click();
        button(QStringLiteral("Forward"))->click();
        button(QStringLiteral("Contains"))->click();
        findEdit()->setText(text);
        replaceEdit()->clear();
    }

    int eventsWith(unsigned int id) const
    {
        int count = 0;
        for (const LogEvent &event : _window->logger()->events())
            count += event.id() == id;
        return count;
    }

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
    void initTestCase()
    {
        QVERIFY(_home.isValid() && _files.isValid());
        _window = TestSupport::showMainWindow(_home.path());
        QVERIFY(_window);
        QVERIFY(dialog());
        QVERIFY(!dialog()->isVisible());
    }

    void cleanup()
    {
        dialog()->hide();
        _window->searchHandler()->clearQuery();
        TestSupport::removeAllFiles(_window);
    }

    // Find and replace start from any selection; the commands show the dialog in their mode.
    void commandsAndModes()
    {
        select({});
        QVERIFY(EditActions::findAction()->isEnabled());
        QVERIFY(EditActions::replaceAction()->isEnabled());
        open(true, QStringLiteral("x"));
        QVERIFY(dialog()->isFind());
        QCOMPARE(dialog()->windowTitle(), QStringLiteral("Find"));
        QVERIFY(!replaceEdit()->isVisible());
        QVERIFY(!button(QStringLiteral("Replace all"))->isVisible());
        QVERIFY(button(QStringLiteral("Find"))->isVisible());
        TestSupport::saveScreenshot(dialog(), QStringLiteral("findreplacedialog-find"));
        open(false, QStringLiteral("x"));
        QVERIFY(!dialog()->isFind());
        QCOMPARE(dialog()->windowTitle(), QStringLiteral("Replace"));
        QVERIFY(replaceEdit()->isVisible());
        QVERIFY(button(QStringLiteral("Replace all"))->isVisible());
        QCOMPARE(childByText<QPushButton>(dialog(), QStringLiteral("Close")), dialog()->cancelButton());
        QVERIFY(!dialog()->okButton()->isVisible());
        TestSupport::saveScreenshot(dialog(), QStringLiteral("findreplacedialog-replace"));
        // The tool bar's mode actions switch too.
        QAction *findMode = nullptr;
        for (QAction *action : dialog()->findChildren<QAction *>()) {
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
        QCOMPARE(findEdit()->text(), QStringLiteral("x"));
    }

    // The cells whose text holds the text, in table order.
    QList<QModelIndex> cellsContaining(const QString &text) const
    {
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
        QVERIFY(matches.size() >= 2);
        QCOMPARE(matches.first(), itemModel()->index(0, Column::Title));
        select({{0, Column::FileName}});
        open(true, QStringLiteral("fixture"));
        button(QStringLiteral("Find"))->click();
        QCOMPARE(_window->tableView()->currentIndex(), matches.at(0));
        QCOMPARE(_window->tableView()->selectionModel()->selectedIndexes(), QModelIndexList{matches.at(0)});
        button(QStringLiteral("Find"))->click();
        QCOMPARE(_window->tableView()->currentIndex(), matches.at(1));
        button(QStringLiteral("Backward"))->click();
        button(QStringLiteral("Find"))->click();
        QCOMPARE(_window->tableView()->currentIndex(), matches.at(0));

        const int found = eventsWith(0xee032164_msg);
        button(QStringLiteral("Find all"))->click();
        QVERIFY(!dialog()->isVisible());
        QVERIFY(_window->findReplaceDockWidget()->isVisible());
        QCOMPARE(_window->searchHandler()->resultSize(), matches.size());
        QCOMPARE(eventsWith(0xee032164_msg), found + 1);
        QCOMPARE(lastEventText(0xee032164_msg), QStringLiteral("Found %1 matches of 'fixture'.").arg(matches.size()));
        // Nothing found is logged too.
        open(true, QStringLiteral("absent"));
        button(QStringLiteral("Find all"))->click();
        QCOMPARE(lastEventText(0xee032164_msg), QStringLiteral("Found 0 matches of 'absent'."));
    }

    void replaceAllAndSave_data()
    {
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replace");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("fixed text over titles")
            << QStringLiteral("Fixture") << QStringLiteral("Test") << false
            << QStringLiteral("Replaced 2 matches of 'Fixture' with 'Test'.")
            << QStringList{QStringLiteral("Test Title"), QStringLiteral("Other"), QStringLiteral("more Test")};
        QTest::newRow("regular expression with a group")
            << QStringLiteral("(\\w+) Title") << QStringLiteral("\\1 Name") << true
            << QStringLiteral("Replaced 1 matches of '(\\w+) Title' with '\\1 Name'.")
            << QStringList{QStringLiteral("Fixture Name"), QStringLiteral("Other"), QStringLiteral("more Fixture")};
    }

    void replaceAllAndSave()
    {
        QFETCH(QString, find);
        QFETCH(QString, replace);
        QFETCH(bool, regex);
        QFETCH(QString, message);
        QFETCH(QStringList, titles);
        const QList<AudioFile *> files =
            load({QStringLiteral("Fixture Title"), QStringLiteral("Other"), QStringLiteral("more Fixture")});
        QCOMPARE(files.size(), 3);
        select({{1, Column::Title}});
        open(false, find);
        setCheckedByClick(QStringLiteral("Enable regular expressions"), regex);
        setCheckedByClick(QStringLiteral("Case sensitive"), true);
        replaceEdit()->setText(replace);
        // Titles only.
        auto *columns = dialog()->findChild<ExtComboBox *>();
        columns->setCurrentIndex(columns->findText(QStringLiteral("Title")));
        QVERIFY(columns->currentIndex() > 0);

        const Operation *before = queue()->nextUndoOperation();
        ModalAnswerer answerer;
        QString shown;
        answerer.answerExec("QMessageBox", 0x6bc3058a_msg, [&shown](QDialog *box) {
            shown = static_cast<QMessageBox *>(box)->text();
            return int(QMessageBox::Ok);
        });
        button(QStringLiteral("Replace all"))->click();
        QVERIFY(answerer.isDone());
        QCOMPARE(shown, message);
        QCOMPARE(lastEventText(0x6bc3058a_msg), message);
        QCOMPARE(titlesOf(files), titles);
        // The dialog stays open; the query is gone, so the search scope cannot be chosen.
        QVERIFY(dialog()->isVisible());
        QVERIFY(!button(QStringLiteral("Current search scope"))->isEnabled());
        // One step.
        const Operation *step = queue()->nextUndoOperation();
        QVERIFY(step != before);
        queue()->undo();
        QCOMPARE(queue()->nextUndoOperation(), before);
        QCOMPARE(titlesOf(files).at(0), QStringLiteral("Fixture Title"));
        queue()->redo();
        QCOMPARE(titlesOf(files), titles);

        QVERIFY(AudioFileHandler::saveAudioFiles({files.first()}, false));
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
        QTest::newRow("text") << QStringLiteral("a(") << false << false << true << QStringList();
        QTest::newRow("empty") << QString() << false << false << false << QStringList();
        QTest::newRow("wildcards") << QStringLiteral("a*") << true << false << true << QStringList{wildcardHelp};
        QTest::newRow("valid pattern") << QStringLiteral("(\\w+)") << false << true << true << QStringList{regexHelp};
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
        open(false, text);
        setCheckedByClick(QStringLiteral("Enable wildcards"), wildcards);
        setCheckedByClick(QStringLiteral("Enable regular expressions"), regex);
        const CommonDialogPage::InputStatus status = dialog()->inputStatus();
        QCOMPARE(status.valid, valid);
        QCOMPARE(notificationTexts(status.notifications), notifications);
        QCOMPARE(notificationTexts(dialog()->userNotifications()), notifications);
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
        QTest::addColumn<int>("comparison");
        QTest::addColumn<QVariant>("value"); // a number, or the pattern of the expression
        QTest::addColumn<bool>("replace");
        QTest::addColumn<bool>("escapes");

        const QString greater = QStringLiteral("Greater than");
        const QString contains = QStringLiteral("Contains");
        QTest::newRow("number") << true << QStringLiteral("12") << QString() << false << greater << 6
                                << QVariant(qlonglong(12)) << false << false;
        QTest::newRow("number with blanks") << true << QStringLiteral(" 12 ") << QString() << false << greater << 6
                                            << QVariant(qlonglong(12)) << false << false;
        QTest::newRow("negative number is text") << true << QStringLiteral("-12") << QString() << false << greater << 6
                                                 << QVariant(QStringLiteral("\\-12")) << false << false;
        QTest::newRow("fraction is text") << true << QStringLiteral("1.5") << QString() << false << greater << 6
                                          << QVariant(QStringLiteral("1\\.5")) << false << false;
        QTest::newRow("fraction whole word") << true << QStringLiteral("1.5") << QStringLiteral("Whole word") << false
                                             << greater << 6 << QVariant(QStringLiteral("\\b1\\.5\\b")) << false
                                             << false;
        QTest::newRow("number with contains is text") << true << QStringLiteral("12") << QString() << true << contains
                                                      << 0 << QVariant(QStringLiteral("12")) << false << false;
        QTest::newRow("whole word escapes the dot") << true << QStringLiteral("a.b") << QStringLiteral("Whole word")
                                                    << true << QStringLiteral("Equals") << 1
                                                    << QVariant(QStringLiteral("\\ba\\.b\\b")) << false << false;
        QTest::newRow("wildcards") << true << QStringLiteral("a*b?") << QStringLiteral("Enable wildcards") << false
                                   << contains << 0 << QVariant(QStringLiteral("a.*b.")) << false << false;
        QTest::newRow("regular expression, find mode") << true << QStringLiteral("(\\w+) x")
                                                       << QStringLiteral("Enable regular expressions") << false
                                                       << QStringLiteral("Starts with") << 3
                                                       << QVariant(QStringLiteral("(\\w+) x")) << false << false;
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
        setCheckedByClick(QStringLiteral("Case sensitive"), caseSensitive);
        button(operatorText)->click();
        replaceEdit()->setText(QStringLiteral("with"));
        QObject owner;
        const SearchQuery *query = dialog()->query(&owner);
        QCOMPARE(query->parent(), &owner);
        QCOMPARE(int(query->comparisonOperator()), comparison);
        if (value.type() == QVariant::LongLong) {
            QCOMPARE(query->value().userType(), int(QMetaType::LongLong));
            QCOMPARE(query->value(), value);
        } else {
            const QRegularExpression expression = query->value().toRegularExpression();
            QVERIFY(expression.isValid());
            QVERIFY2(expression.pattern().contains(value.toString()), qPrintable(expression.pattern()));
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
        button(QStringLiteral("Less than or equals"))->click();
        QAbstractButton *wildcards = button(QStringLiteral("Enable wildcards"));
        QAbstractButton *regex = button(QStringLiteral("Enable regular expressions"));
        wildcards->click();
        QVERIFY(button(QStringLiteral("Contains"))->isChecked());
        QVERIFY(!button(QStringLiteral("Less than or equals"))->isEnabled());
        QVERIFY(!button(QStringLiteral("Whole word"))->isEnabled());
        QVERIFY(button(QStringLiteral("Ends with"))->isEnabled());
        regex->click();
        QVERIFY(regex->isChecked());
        QVERIFY(!wildcards->isChecked());
        wildcards->click();
        QVERIFY(wildcards->isChecked());
        QVERIFY(!regex->isChecked());
        wildcards->click();
        QVERIFY(button(QStringLiteral("Whole word"))->isEnabled());
        QVERIFY(button(QStringLiteral("Greater than"))->isEnabled());
    }

    // Scopes: the selection ones need a selection, the search scope a query; a disabled choice
    // falls back to all files. After a find in the selected files the search keeps their cells.
    void scopeRules()
    {
        QVERIFY(!load({QStringLiteral("one qq"), QStringLiteral("two qq"), QStringLiteral("three qq")}).isEmpty());
        select({});
        open(true, QStringLiteral("qq"));
        QVERIFY(!button(QStringLiteral("Selected files"))->isEnabled());
        QVERIFY(!button(QStringLiteral("Current selection"))->isEnabled());
        QVERIFY(!button(QStringLiteral("Current search scope"))->isEnabled());

        select({{1, Column::FileName}, {2, Column::FileName}});
        QVERIFY(button(QStringLiteral("Selected files"))->isEnabled());
        button(QStringLiteral("Selected files"))->click();
        button(QStringLiteral("Find"))->click();
        QVERIFY(button(QStringLiteral("Current search scope"))->isChecked());
        QCOMPARE(_window->tableView()->currentIndex(), itemModel()->index(1, Column::Title));
        QCOMPARE(_window->searchHandler()->query()->scope().scopeType(), SearchScope::SelectedFiles);
        button(QStringLiteral("Find"))->click();
        QCOMPARE(_window->tableView()->currentIndex(), itemModel()->index(2, Column::Title));
        // Wraps within the two files, never to the first row.
        button(QStringLiteral("Find"))->click();
        QCOMPARE(_window->tableView()->currentIndex(), itemModel()->index(1, Column::Title));

        // The cells of the selection: no column choice.
        button(QStringLiteral("Current selection"))->click();
        QVERIFY(!dialog()->findChild<ExtComboBox *>()->isEnabled());
        QObject owner;
        const SearchQuery *query = dialog()->query(&owner);
        QCOMPARE(query->scope().scopeType(), SearchScope::Selection);
        QVERIFY(query->scope().dataTypes().isEmpty());

        // The query cleared: the search scope falls back to all files.
        button(QStringLiteral("Current search scope"))->click();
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
        QVERIFY(columns.contains(ModelDataType(TagItemType::Artwork)));
        open(true, QStringLiteral("x"));
        auto *box = dialog()->findChild<ExtComboBox *>();
        QCOMPARE(box->count(), columns.size());
        QCOMPARE(box->itemText(0), QStringLiteral("All columns"));
        QCOMPARE(box->itemData(0).toInt(), -1);
        QVERIFY(!dialog()->searchableColumns().contains(ModelDataType(TagItemType::Artwork)));
        QCOMPARE(box->itemText(1), QStringLiteral("File name"));
        QCOMPARE(box->itemText(2), QStringLiteral("Title"));
        box->setCurrentIndex(2);

        dialog()->hide();
        model()->setColumns({ModelDataType(TagItemType::Artwork), ModelDataType(TagItemType::Album)});
        open(true, QStringLiteral("x"));
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(box->itemText(1), QStringLiteral("Album"));
        box->setCurrentIndex(1);
        QObject owner;
        QCOMPARE(dialog()->query(&owner)->scope().dataTypes(), QList<ModelDataType>{ModelDataType(TagItemType::Album)});
        model()->setColumns(columns);
    }
};

QUAVERO_TEST_MAIN(TestTextDialogs)
#include "tst_textdialogs.moc"
