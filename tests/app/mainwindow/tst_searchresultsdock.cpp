// The main window's docks of this area on the real window with real files: the layout of the file
// browser, search results and program log docks, the browser narrowing the table, and the search
// results dock over the window's search handler: its three pages, its commands' states, listing,
// replacing all as one undo step, removing matches, stepping on from a clicked row, and an empty
// list.
#include "support/MainWindowTest.h"
#include "support/ModalAnswerer.h"
#include "support/Screenshot.h"
#include "support/TestMain.h"

#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/DisplayFilterDockWidget.h"
#include "app/mainwindow/EditActions.h"
#include "app/mainwindow/FindReplaceDockWidget.h"
#include "app/mainwindow/LogDockWidget.h"
#include "app/mainwindow/MultiTagEditorDockWidget.h"
#include "app/mainwindow/ViewActions.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/Operation.h"
#include "app/model/OperationQueue.h"
#include "app/model/SearchHandler.h"
#include "app/model/SearchQuery.h"
#include "app/model/SearchResult.h"
#include "app/model/SearchResultEntry.h"
#include "app/model/SearchScope.h"
#include "app/widgets/AudioFileTableView.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "guiutil/TaskWidget.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemType.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QSet>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace SearchResultsDockTests {

using TestSupport::ModalAnswerer;

namespace {

const ModelDataType titleType(TagItemType::Title);
const ModelDataType artistType(TagItemType::Artist);
const ModelDataType fileNameType(FileAttributeType::FileName);

QStringList labelTexts(const QWidget *widget)
{
    QStringList texts;
    for (const QLabel *label : widget->findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

} // namespace

class TestSearchResultsDock : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;
    QTemporaryDir _files;
    AppMainWindow *_window = nullptr;
    int _loaded = 0;

    IAudioFileModel *model() const { return _window->audioFileModel(); }
    SearchHandler *handler() const { return _window->searchHandler(); }
    FindReplaceDockWidget *dock() const { return _window->findReplaceDockWidget(); }
    QTableWidget *results() const { return dock()->resultTableWidget(); }

    // Files with these titles and artists ("title/artist"), inserted through the window's queue.
    QList<AudioFile *> load(const QStringList &values)
    {
        QStringList fixtures;
        for (int i = 0; i < values.size(); ++i)
            fixtures.append(QStringLiteral("mpeg/id3v23.mp3"));
        return TestSupport::insertFixtureCopies(_window, _files.path(), _loaded, fixtures,
                                                [&values](AudioFile *file, int i) {
                                                    auto *tag = new AudioTag;
                                                    const QString &value = values.at(i);
                                                    tag->setTagValue(TagItemType::Title, value.section(QLatin1Char('/'), 0, 0), 0);
                                                    tag->setTagValue(TagItemType::Artist, value.section(QLatin1Char('/'), 1, 1), 0);
                                                    file->setTag(tag, AudioTagType::All);
                                                });
    }

    // A query over the titles (and the other types) of all files, made current.
    void search(const QString &pattern, bool replace = false, const QString &replaceText = QString(),
                const QList<ModelDataType> &types = {titleType})
    {
        SearchScope scope(model());
        scope.setScopeToAllFiles(types);
        auto *query = new SearchQuery(QRegularExpression(pattern), scope, SearchQueryComparisonOperator::Contains);
        if (replace)
            query->setReplaceText(replaceText, false);
        handler()->setQuery(query);
    }

    QStringList titles() const
    {
        QStringList values;
        for (const AudioFile *file : model()->rows())
            values.append(file->tag(AudioTagType::All)->tagValue(TagItemType::Title, 0).toString());
        return values;
    }

    QStringList column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < results()->rowCount(); ++row)
            texts.append(results()->item(row, column) ? results()->item(row, column)->text() : QString());
        return texts;
    }

    // "<enabled>" for each of the six commands: find all, select all, replace all, remove, stop, refresh.
    static QString commandStates()
    {
        QString states;
        for (const QAction *action :
             {FindReplaceDockWidget::findAllAction(), FindReplaceDockWidget::selectAllAction(),
              FindReplaceDockWidget::replaceAllAction(), FindReplaceDockWidget::removeMatchesAction(),
              FindReplaceDockWidget::stopFindReplaceAction(), FindReplaceDockWidget::refreshResultAction()})
            states += action->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return states;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_home.isValid() && _files.isValid());
        _window = TestSupport::showMainWindow(_home.path());
        QVERIFY(_window);
    }

    void cleanup()
    {
        handler()->clearQuery();
        TestSupport::removeAllFiles(_window);
    }

    // The browser shares the tag editor's tab group on the left; the search results and the log
    // share one below the table, and a first start hides them; the view commands find them all.
    void layout()
    {
        QCOMPARE(_window->dockWidgetArea(_window->displayFilterDockWidget()), Qt::LeftDockWidgetArea);
        QCOMPARE(_window->tabifiedDockWidgets(_window->multiTagEditorDockWidget()),
                 QList<QDockWidget *>{_window->displayFilterDockWidget()});
        QCOMPARE(_window->dockWidgetArea(dock()), Qt::BottomDockWidgetArea);
        QCOMPARE(_window->dockWidgetArea(_window->logDockWidget()), Qt::BottomDockWidgetArea);
        QVERIFY(Settings::boolValue(QuaveroApp::firstStartSetting));
        QVERIFY(!dock()->isVisible());
        QVERIFY(!_window->logDockWidget()->isVisible());
        QVERIFY(_window->displayFilterDockWidget()->isVisible());
        for (QAction *action : {ViewActions::showDisplayFilterDockAction(), ViewActions::showFindReplaceDockAction(),
                                ViewActions::showLoggingDockAction()})
            QVERIFY(action->isEnabled());
        QVERIFY(!ViewActions::showFindReplaceDockAction()->isChecked());

        // Shown from the view menu, the dock's check mark follows; a tab sent behind unchecks it.
        ViewActions::showLoggingDockAction()->trigger();
        QVERIFY(_window->logDockWidget()->isVisible());
        QVERIFY(ViewActions::showLoggingDockAction()->isChecked());
        ViewActions::showFindReplaceDockAction()->trigger();
        QTRY_VERIFY(ViewActions::showFindReplaceDockAction()->isChecked());
        QTRY_VERIFY(!ViewActions::showLoggingDockAction()->isChecked());
        QCOMPARE(_window->tabifiedDockWidgets(dock()), QList<QDockWidget *>{_window->logDockWidget()});
        // So do the tag editor and the file browser.
        _window->displayFilterDockWidget()->raise();
        QTRY_VERIFY(ViewActions::showDisplayFilterDockAction()->isChecked());
        QTRY_VERIFY(!ViewActions::showTagEditorDockAction()->isChecked());
        _window->multiTagEditorDockWidget()->raise();
        QTRY_VERIFY(ViewActions::showTagEditorDockAction()->isChecked());
        QTRY_VERIFY(!ViewActions::showDisplayFilterDockAction()->isChecked());
    }

    // Choosing an artist in the browser narrows the table to that artist's files.
    void browserNarrowsTheTable()
    {
        QCOMPARE(load({"one/Ann", "two/Ann", "three/Bob"}).size(), 3);
        // The browser follows the files once the user brings it to the front.
        _window->displayFilterDockWidget()->raise();
        QTRY_VERIFY(!_window->displayFilterDockWidget()->isTreeStale());
        QTreeWidget *tree = _window->displayFilterDockWidget()->treeWidget();
        QTreeWidgetItem *ann = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->text(0) == QLatin1String("Ann"))
                ann = *it;
        }
        QVERIFY(ann);
        tree->setCurrentItem(ann);
        QCOMPARE(model()->rows().size(), 2);
        tree->setCurrentItem(tree->topLevelItem(0));
        QCOMPARE(model()->rows().size(), 3);
    }

    // No query: the find and replace commands, and every command of the dock disabled.
    void noQuery()
    {
        QCOMPARE(dock()->windowTitle(), QStringLiteral("Search results"));
        QCOMPARE(dock()->stackedWidget()->currentWidget(), static_cast<QWidget *>(dock()->inactiveTaskWidget()));
        QVERIFY(labelTexts(dock()->inactiveTaskWidget()).contains(QStringLiteral("No search is currently active.")));
        QCOMPARE(dock()->inactiveTaskWidget()->actions(),
                 (QList<QAction *>{EditActions::findAction(), EditActions::replaceAction()}));
        QCOMPARE(commandStates(), QStringLiteral("000000"));
    }

    // A find without list steps through matches; listing all shows the table.
    void findThenListAll()
    {
        QCOMPARE(load({"a1/x", "b/x", "a2/x"}).size(), 3);
        search(QStringLiteral("a"));
        QCOMPARE(dock()->windowTitle(), QStringLiteral("Search results"));
        QCOMPARE(dock()->stackedWidget()->currentWidget(), static_cast<QWidget *>(dock()->activeTaskWidget()));
        QVERIFY(labelTexts(dock()->activeTaskWidget()).contains(QStringLiteral("Currently searching for 'a'")));
        QCOMPARE(dock()->activeTaskWidget()->actions(),
                 (QList<QAction *>{EditActions::previousMatchAction(), EditActions::nextMatchAction(),
                                   FindReplaceDockWidget::findAllAction(),
                                   FindReplaceDockWidget::stopFindReplaceAction()}));
        QCOMPARE(commandStates(), QStringLiteral("100010"));
        QVERIFY(EditActions::nextMatchAction()->isEnabled());

        FindReplaceDockWidget::findAllAction()->trigger();
        QCOMPARE(dock()->windowTitle(), QStringLiteral("Search result for 'a' (2 matches)"));
        QCOMPARE(dock()->stackedWidget()->currentIndex(), int(FindReplaceDockWidget::ResultPage));
        // In table order; files of equal sort keys come in no fixed order.
        QStringList matching = titles();
        matching.removeAll(QStringLiteral("b"));
        QCOMPARE(column(2), matching);
        QCOMPARE(QSet<QString>(matching.cbegin(), matching.cend()), (QSet<QString>{"a1", "a2"}));
        QCOMPARE(column(1), (QStringList{"Title", "Title"}));
        QVERIFY(column(0).first().endsWith(QLatin1String(".mp3")));
        QVERIFY(results()->isColumnHidden(3));
        QCOMPARE(commandStates(), QStringLiteral("010011"));

        FindReplaceDockWidget::stopFindReplaceAction()->trigger();
        QVERIFY(!handler()->query());
        QCOMPARE(dock()->stackedWidget()->currentWidget(), static_cast<QWidget *>(dock()->inactiveTaskWidget()));
    }

    // A replace list shows the replaced texts; a file name cannot be replaced and says so.
    void replaceListWithAnAttribute()
    {
        QCOMPARE(load({"Song/x"}).size(), 1);
        search(QStringLiteral("[a-z]+"), true, QStringLiteral("new"), {titleType, fileNameType});
        QVERIFY(labelTexts(dock()->activeTaskWidget()).contains(QStringLiteral("Currently replacing '[a-z]+' with 'new'")));
        QCOMPARE(handler()->findAll(), 2);
        QCOMPARE(dock()->windowTitle(), QStringLiteral("Replacing '[a-z]+' with 'new' (2 matches)"));
        QVERIFY(!results()->isColumnHidden(3));
        QCOMPARE(column(1), (QStringList{"File name", "Title"}));
        QCOMPARE(column(3).at(1), QStringLiteral("Snew"));
        const QTableWidgetItem *attribute = results()->item(0, 3);
        QCOMPARE(attribute->text(), results()->item(0, 2)->text());
        QVERIFY(!attribute->icon().isNull());
        QCOMPARE(attribute->toolTip(), QStringLiteral("Replacing isn't possible because the file name can't be changed."));
        QVERIFY(results()->item(1, 3)->icon().isNull());
        QVERIFY(FindReplaceDockWidget::replaceAllAction()->isVisible());
        QCOMPARE(commandStates(), QStringLiteral("011011"));
        dock()->setVisible(true);
        dock()->raise();
        QTRY_VERIFY(dock()->isVisible());
        const auto *toolBar = dock()->findChild<QToolBar *>();
        QVERIFY(toolBar);
        QTRY_VERIFY(toolBar->widgetForAction(FindReplaceDockWidget::replaceAllAction())->isVisible());
        TestSupport::saveScreenshot(dock(), QStringLiteral("search-results-dock-replace-list"));
    }

    // Replace all over three matches: one undo step, the message with both texts, then no query.
    void replaceAll()
    {
        QCOMPARE(load({"ax/1", "b/2", "cx/3", "dx/4"}).size(), 4);
        search(QStringLiteral("x"), true, QStringLiteral("y"));
        handler()->findAll();
        QCOMPARE(handler()->resultSize(), 3);
        const Operation *before = _window->operationQueue()->nextUndoOperation();
        QString message;
        {
            ModalAnswerer answerer;
            answerer.answerExec("QMessageBox", 0x6bc3058a_msg, [&message](QDialog *box) {
                message = static_cast<QMessageBox *>(box)->text();
                return int(QDialog::Accepted);
            });
            FindReplaceDockWidget::replaceAllAction()->trigger();
            QVERIFY(answerer.isDone());
        }
        QCOMPARE(message, QStringLiteral("Replaced 3 matches of 'x' with 'y'."));
        QVERIFY(!handler()->query());
        QCOMPARE(dock()->stackedWidget()->currentWidget(), static_cast<QWidget *>(dock()->inactiveTaskWidget()));
        QStringList after = titles();
        after.sort();
        QCOMPARE(after, (QStringList{"ay", "b", "cy", "dy"}));
        const Operation *step = _window->operationQueue()->nextUndoOperation();
        QVERIFY(step && step != before);
        QCOMPARE(step->description(), QStringLiteral("replace text"));
        _window->operationQueue()->undo();
        after = titles();
        after.sort();
        QCOMPARE(after, (QStringList{"ax", "b", "cx", "dx"}));
    }

    // A replace all in cells that show names, of which one match makes a name and one does not:
    // the one is replaced, the other refused, and the box says both, the refused text with the
    // field and the file.
    void replaceAllPartlyRefused()
    {
        const ModelDataType countryType(TagItemType::ReleaseCountry);
        const QList<ModelDataType> columns = model()->columns();
        model()->setColumns(QList<ModelDataType>{countryType} + columns);
        const QList<AudioFile *> files = TestSupport::insertFixtureCopies(
            _window, _files.path(), _loaded, {QStringLiteral("mpeg/id3v23.mp3"), QStringLiteral("mpeg/id3v23.mp3")},
            [](AudioFile *file, int i) {
                auto *tag = new AudioTag;
                tag->setTagValue(TagItemType::ReleaseCountry, i == 0 ? QStringLiteral("DE") : QStringLiteral("FR"), 0);
                file->setTag(tag, AudioTagType::All);
            });
        QCOMPARE(files.size(), 2);
        const auto countryOf = [](const AudioFile *file) {
            return file->tag(AudioTagType::All)->tagValue(TagItemType::ReleaseCountry, 0).toString();
        };
        search(QStringLiteral("Germany|Fr"), true, QStringLiteral("France"), {countryType});
        handler()->findAll();
        QCOMPARE(handler()->resultSize(), 2);
        QString message;
        {
            ModalAnswerer answerer;
            answerer.answerExec("QMessageBox", 0x18a3f505_msg, [&message](QDialog *box) {
                message = static_cast<QMessageBox *>(box)->text();
                return int(QDialog::Accepted);
            });
            FindReplaceDockWidget::replaceAllAction()->trigger();
            QVERIFY(answerer.isDone());
        }
        model()->setColumns(columns);
        QCOMPARE(countryOf(files.at(0)), QStringLiteral("FR"));
        QCOMPARE(countryOf(files.at(1)), QStringLiteral("FR"));
        QCOMPARE(message, QStringLiteral("Replaced 1 match of 'Germany|Fr' with 'France'.\n\n\"Franceance\" is not one of "
                                         "the names of the field \"%1\", so it was not stored. Not replaced in: %2")
                              .arg(toUiString(countryType), QDir::toNativeSeparators(files.at(1)->stream()->name())));
    }

    // Removing the selected rows 2 and 5 (counted from 0) removes exactly those entries.
    void removeRows()
    {
        QCOMPARE(load({"m0/x", "m1/x", "m2/x", "m3/x", "m4/x", "m5/x"}).size(), 6);
        search(QStringLiteral("m"));
        handler()->findAll();
        // The rows in the table's order.
        QStringList remaining = column(2);
        QCOMPARE(remaining.size(), 6);
        QCOMPARE(commandStates().at(3), QLatin1Char('0'));
        results()->selectionModel()->select(results()->model()->index(2, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        results()->selectionModel()->select(results()->model()->index(5, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(commandStates().at(3), QLatin1Char('1'));
        FindReplaceDockWidget::removeMatchesAction()->trigger();
        remaining.removeAt(5);
        remaining.removeAt(2);
        QCOMPARE(column(2), remaining);
        QCOMPARE(dock()->windowTitle(), QStringLiteral("Search result for 'm' (4 matches)"));
        QStringList entries;
        for (const SearchResultEntry *entry : handler()->result()->entries())
            entries.append(entry->text());
        QCOMPARE(entries, remaining);
    }

    // A clicked row is where find next goes on from; activating a row selects its cell in the table.
    void clickedRowThenFindNext()
    {
        QCOMPARE(load({"m0/x", "m1/x", "m2/x", "m3/x"}).size(), 4);
        search(QStringLiteral("m"));
        handler()->findAll();
        results()->setCurrentCell(1, 0);
        results()->selectRow(1);
        QCOMPARE(handler()->result()->currentIndex(), 1);
        EditActions::nextMatchAction()->trigger();
        QCOMPARE(handler()->result()->currentIndex(), 2);
        QCOMPARE(results()->currentRow(), 2);
        const QModelIndexList selected = results()->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().row(), 2);

        emit results()->cellActivated(3, 2);
        const QModelIndexList cells = _window->tableView()->selectionModel()->selectedIndexes();
        QCOMPARE(cells.size(), 1);
        QCOMPARE(model()->audioFile(cells.first()), handler()->result()->entries().at(3)->audioFile());
        QCOMPARE(model()->dataType(cells.first()), titleType);
    }

    // A list without entries: nothing to select or replace, but the search can run again.
    void emptyList()
    {
        QCOMPARE(load({"a/x"}).size(), 1);
        search(QStringLiteral("zzz"), true, QStringLiteral("y"));
        handler()->findAll();
        QCOMPARE(handler()->queryType(), int(SearchQuery::ReplaceAndList));
        QCOMPARE(results()->rowCount(), 0);
        QCOMPARE(dock()->windowTitle(), QStringLiteral("Replacing 'zzz' with 'y' (0 matches)"));
        QVERIFY(!FindReplaceDockWidget::selectAllAction()->isEnabled());
        QVERIFY(!FindReplaceDockWidget::replaceAllAction()->isEnabled());
        QVERIFY(FindReplaceDockWidget::refreshResultAction()->isEnabled());
        // The search runs again and finds what the files hold now.
        load({"zzz/x"});
        FindReplaceDockWidget::refreshResultAction()->trigger();
        QCOMPARE(results()->rowCount(), 1);
    }
};

} // namespace SearchResultsDockTests

QUAVERO_TEST_MAIN(SearchResultsDockTests::TestSearchResultsDock)
#include "tst_searchresultsdock.moc"
