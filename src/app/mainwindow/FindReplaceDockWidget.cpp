/*
 * Shows the state of the current search in a dock with three stacked pages: a result table, a task
 * page for a search without a list, and one for no search at all. The query and its result belong
 * to SearchHandler; its queryChanged signal runs updateGui(), which picks the page, refills the
 * table and then sets the actions. The current match travels both ways: a selected row is passed
 * to the result, and resultIndexChanged moves the row selection. This rests on row numbers being
 * equal to entry indexes, so rows and entries have to be filled and removed together.
 */
#include "app/mainwindow/FindReplaceDockWidget.h"

#include "app/mainwindow/EditActions.h"
#include "app/model/ModelDataType.h"
#include "app/model/SearchHandler.h"
#include "app/model/SearchQuery.h"
#include "app/model/SearchResult.h"
#include "app/model/SearchResultEntry.h"
#include "coreutil/FileSystem.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/Static.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtTableWidget.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LayoutUtil.h"
#include "guiutil/ModalUtil.h"
#include "guiutil/TaskWidget.h"
#include "tagutil/AudioFile.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The numbers must match the order of the header labels and the column count of 4 in
// createResultPage(); a new column has to be added in all three places.
enum FindReplaceDockColumn { FileNameColumn = 0, DataTypeColumn = 1, TextColumn = 2, ReplacedTextColumn = 3 };

// Made without a parent, so that a dock being deleted leaves the action alive for the other docks.
QAction *findReplaceDockAction(const char *iconName, unsigned int textId)
{
    auto *action = new QAction(IconProvider::icon(iconName), UiString(textId).toString(true));
    action->setShortcut(QKeySequence());
    action->setWhatsThis(QString());
    return action;
}

// Tells whether the query fills the table page. Plain Find and Replace, and type 0 for no query,
// give false.
bool findReplaceDockHasList(int queryType)
{
    return queryType == SearchQuery::FindAndList || queryType == SearchQuery::ReplaceAndList;
}

} // namespace

FindReplaceDockWidget::FindReplaceDockWidget(SearchHandler *handler, QWidget *parent)
    : AppDockWidget(parent), _searchHandler(handler)
{
    connect(_searchHandler, &SearchHandler::resultIndexChanged, this, &FindReplaceDockWidget::onResultIndexChanged);
    connect(_searchHandler, &SearchHandler::queryChanged, this, &FindReplaceDockWidget::updateGui);
    setMinimumSize(100, 150);
    // Floating is left out: the dock can be closed and moved to another area but not detached from
    // the window.
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    setIcon(IconProvider::icon("find"));
    // QMainWindow recognizes docks by object name when it saves and restores its layout. Renaming
    // the class changes this name, and a stored position would no longer be found.
    setObjectName(QString::fromLatin1(metaObject()->className()));

    _stackedWidget = new QStackedWidget(this);
    _stackedWidget->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setWidget(_stackedWidget);

    // The actions are shared by every dock made (tests make several): a connection per dock.
    connect(findAllAction(), &QAction::triggered, this, &FindReplaceDockWidget::onFindAll);
    connect(selectAllAction(), &QAction::triggered, this, &FindReplaceDockWidget::onSelectAll);
    connect(replaceAllAction(), &QAction::triggered, this, &FindReplaceDockWidget::onReplaceAll);
    connect(removeMatchesAction(), &QAction::triggered, this, &FindReplaceDockWidget::onRemoveMatches);
    connect(stopFindReplaceAction(), &QAction::triggered, this, &FindReplaceDockWidget::onStopFindReplace);
    connect(refreshResultAction(), &QAction::triggered, this, &FindReplaceDockWidget::onRefreshResult);

    // Pages get their index in the order they are added: result, active, inactive. That order must
    // agree with ResultPage, ActivePage and InactivePage, which updateGui() passes to the stack.
    createResultPage();

    _activeTaskWidget = new TaskWidget(_stackedWidget);
    // Automatic updating is off while the actions go in, and a single updateTasks() call
    // afterwards brings the page up to date.
    _activeTaskWidget->setAutoUpdate(false);
    _activeTaskWidget->addAction(EditActions::previousMatchAction());
    _activeTaskWidget->addAction(EditActions::nextMatchAction());
    _activeTaskWidget->addAction(findAllAction());
    _activeTaskWidget->addAction(stopFindReplaceAction());
    _activeTaskWidget->setAutoUpdate(true);
    _activeTaskWidget->updateTasks();
    _stackedWidget->addWidget(_activeTaskWidget);

    _inactiveTaskWidget = new TaskWidget(_stackedWidget);
    _inactiveTaskWidget->setAutoUpdate(false);
    _inactiveTaskWidget->setHeading(UiString(0xee376286_msg).toString(true));
    _inactiveTaskWidget->addAction(EditActions::findAction());
    _inactiveTaskWidget->addAction(EditActions::replaceAction());
    _inactiveTaskWidget->setAutoUpdate(true);
    _inactiveTaskWidget->updateTasks();
    _stackedWidget->addWidget(_inactiveTaskWidget);

    // A tab brought to the front or sent behind changes whether the user sees the dock.
    updateGui();
}

void FindReplaceDockWidget::createResultPage()
{
    // A main window inside the dock, used for its tool bar area. It starts without a parent and is
    // owned by the stack once added there.
    auto *page = new QMainWindow(nullptr);
    // QMainWindow makes itself a top-level window; this turns it back into an ordinary widget that
    // can serve as a page.
    page->setWindowFlags(Qt::Widget);
    // Keeps away the menu a main window otherwise offers for showing and hiding its tool bars.
    page->setContextMenuPolicy(Qt::NoContextMenu);
    _stackedWidget->addWidget(page);

    auto *toolBar = new QToolBar(page);
    const int extent = IconProvider::defaultIconExtent();
    toolBar->setIconSize(QSize(extent, extent));
    toolBar->setFloatable(false);
    toolBar->setMovable(false);
    toolBar->setMinimumWidth(300);
    toolBar->addAction(EditActions::previousMatchAction());
    toolBar->addAction(EditActions::nextMatchAction());
    toolBar->addSeparator();
    toolBar->addAction(selectAllAction());
    toolBar->addAction(replaceAllAction());
    toolBar->addAction(removeMatchesAction());
    toolBar->addAction(stopFindReplaceAction());
    toolBar->addAction(refreshResultAction());
    page->addToolBar(Qt::TopToolBarArea, toolBar);

    auto *central = new QWidget(page);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    _resultTableWidget = new ExtTableWidget(central);
    _resultTableWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    _resultTableWidget->setFrameShape(QFrame::NoFrame);
    _resultTableWidget->setColumnCount(4);
    _resultTableWidget->setHorizontalHeaderLabels(
        {UiString(0x349a3bb8_msg).toString(true), UiString(0xec62bea0_msg).toString(true),
         UiString(0x4a05879d_msg).toString(true), UiString(0x9d1994ef_msg).toString(true)});
    layout->addWidget(_resultTableWidget);
    page->setCentralWidget(central);
    // Selecting a row makes it the result's current entry; activating a cell asks the handler to
    // select that match.
    connect(_resultTableWidget, &QTableWidget::itemSelectionChanged, this, &FindReplaceDockWidget::onSelectionChanged);
    connect(_resultTableWidget, &QTableWidget::cellActivated, this, &FindReplaceDockWidget::onCellActivated);
}

// The accessors return one action for all docks, so a state set by updateActions() in one dock
// shows in the others too.
QAction *FindReplaceDockWidget::findAllAction()
{
    return Static::constant([] { return findReplaceDockAction("list", 0xe3bec9f2_msg); });
}

QAction *FindReplaceDockWidget::selectAllAction()
{
    return Static::constant([] { return findReplaceDockAction("selectAll", 0xe7305b14_msg); });
}

QAction *FindReplaceDockWidget::replaceAllAction()
{
    return Static::constant([] { return findReplaceDockAction("replace", 0xfba07ee8_msg); });
}

QAction *FindReplaceDockWidget::removeMatchesAction()
{
    return Static::constant([] { return findReplaceDockAction("remove", 0x687ee559_msg); });
}

QAction *FindReplaceDockWidget::stopFindReplaceAction()
{
    return Static::constant([] { return findReplaceDockAction("exit", 0x12d11437_msg); });
}

QAction *FindReplaceDockWidget::refreshResultAction()
{
    return Static::constant([] { return findReplaceDockAction("refresh", 0xd0007b18_msg); });
}

// Brings the whole dock in line with the handler, whatever it showed before, so it can be called
// at any time once the pages exist.
void FindReplaceDockWidget::updateGui()
{
    const int type = _searchHandler->queryType();
    const QString findText = _searchHandler->queryText();
    const QString replaceText = _searchHandler->replaceText();
    if (type == 0) {
        setWindowTitle(UiString(0xc5efc87b_msg).toString(true));
        _stackedWidget->setCurrentIndex(InactivePage);
    } else if (!findReplaceDockHasList(type)) {
        setWindowTitle(UiString(0xc5efc87b_msg).toString(true));
        // Find has one text to name, Replace also the text to put in its place.
        const UiString heading = type == SearchQuery::Find ? UiString(0xdfed9517_msg).arg(findText)
                                                           : UiString(0x9cedbfc9_msg).arg(findText).arg(replaceText);
        _activeTaskWidget->setHeading(heading.toString(true));
        _stackedWidget->setCurrentIndex(ActivePage);
    } else {
        const int count = _searchHandler->resultSize();
        // The count both chooses the message and is filled into it, after the search text and, for
        // a replace list, the replacement text.
        const UiString title = type == SearchQuery::FindAndList
                                   ? UiString(UiString::countedId(count, 0xce28b5ee_msg, 0xf9368c95_msg))
                                         .arg(findText)
                                         .arg(count)
                                   : UiString(UiString::countedId(count, 0x91f68305_msg, 0xaa7b6d1a_msg))
                                         .arg(findText)
                                         .arg(replaceText)
                                         .arg(count);
        setWindowTitle(title.toString(true));
        fillResultTable(type);
        _stackedWidget->setCurrentIndex(ResultPage);
    }
    // Has to follow the page switch, because the remove action depends on which page is current.
    updateActions();
    // The window's find previous and next, shown on the pages here, follow the query too.
    updateWindowActions();
}

void FindReplaceDockWidget::fillResultTable(int queryType)
{
    const SearchResult *result = _searchHandler->result();
    // Without a result the list is empty, and the table is left with no rows.
    const QList<SearchResultEntry *> entries = result ? result->entries() : QList<SearchResultEntry *>();
    const bool showReplaced = queryType == SearchQuery::ReplaceAndList;
    // Filling the rows must not move the result's current entry.
    const QSignalBlocker blocker(_resultTableWidget);
    _resultTableWidget->clearContents();
    // Row n shows entry n. The slots below pass row numbers on as entry indexes, so the table must
    // not be sorted or filtered on its own.
    _resultTableWidget->setRowCount(entries.size());
    _resultTableWidget->setColumnHidden(ReplacedTextColumn, !showReplaced);
    for (int row = 0; row < entries.size(); ++row) {
        const SearchResultEntry *entry = entries.at(row);
        const QString typeName = toUiString(entry->dataType());
        _resultTableWidget->setItem(
            row, FileNameColumn,
            new QTableWidgetItem(FileSystem::fileName(entry->audioFile()->stream()->name())));
        _resultTableWidget->setItem(row, DataTypeColumn, new QTableWidgetItem(UiString::capitalized(typeName)));
        _resultTableWidget->setItem(row, TextColumn, new QTableWidgetItem(entry->text()));
        if (!showReplaced)
            continue;
        // For a tag field the last column previews the text after the replacement; the entry
        // itself still holds the old text.
        if (entry->dataType().category() == ModelDataTypeCategory::TagField) {
            _resultTableWidget->setItem(row, ReplacedTextColumn,
                                        new QTableWidgetItem(entry->replacedString(_searchHandler->query())));
        } else {
            // Attributes of the file or its audio are not changed by a replace.
            auto *item = new QTableWidgetItem(IconProvider::icon("warning"), entry->text());
            item->setToolTip(UiString(0xa6b06ec5_msg).arg(typeName).toString(true));
            _resultTableWidget->setItem(row, ReplacedTextColumn, item);
        }
    }
    LayoutUtil::resizeColumnsToContents(_resultTableWidget);
}

void FindReplaceDockWidget::updateActions()
{
    const int type = _searchHandler->queryType();
    const bool hasList = findReplaceDockHasList(type);
    const int count = _searchHandler->resultSize();
    const bool replaceList = type == SearchQuery::ReplaceAndList;
    // Offered while a search has no list yet; with a list, the refresh action takes over and calls
    // the same findAll().
    findAllAction()->setEnabled(type != 0 && !hasList);
    selectAllAction()->setEnabled(hasList && count > 0);
    replaceAllAction()->setEnabled(replaceList && count > 0);
    replaceAllAction()->setVisible(replaceList);
    // selectedRows() counts only rows selected in all columns, which matches the isRowSelected()
    // test in onRemoveMatches(). A single selected cell does not enable the action unless the
    // table selects whole rows.
    removeMatchesAction()->setEnabled(type != 0 && _stackedWidget->currentIndex() == ResultPage &&
                                      !_resultTableWidget->selectionModel()->selectedRows().isEmpty());
    stopFindReplaceAction()->setEnabled(type != 0);
    refreshResultAction()->setEnabled(hasList);
}

void FindReplaceDockWidget::onFindAll()
{
    _searchHandler->findAll();
}

void FindReplaceDockWidget::onSelectAll()
{
    _searchHandler->selectResult();
}

void FindReplaceDockWidget::onReplaceAll()
{
    // Read first: replacing ends the query.
    const QString findText = _searchHandler->queryText();
    const QString replaceText = _searchHandler->replaceText();
    const int count = _searchHandler->replaceAll();
    // Filled in by replaceAllResultText() along with the text, so that call must come before the
    // message is shown.
    unsigned int messageId = 0;
    const QString text = _searchHandler->replaceAllResultText(count, findText, replaceText, &messageId);
    ModalUtil::information(this, window()->windowTitle(), messageId, text);
}

void FindReplaceDockWidget::onRemoveMatches()
{
    if (!findReplaceDockHasList(_searchHandler->queryType()))
        return;
    QList<int> indexes;
    const QItemSelectionModel *selection = _resultTableWidget->selectionModel();
    // The rows go before their entries: a row removed must not become the result's current entry.
    const QSignalBlocker blocker(_resultTableWidget);
    // Goes from the last row up, so that a removal does not shift rows still to be tested. With
    // rows 1 and 3 selected, row 3 goes first and then row 1, and indexes becomes {3, 1}; going
    // down, old row 3 would have moved to 2 after the first removal.
    for (int row = _resultTableWidget->rowCount() - 1; row >= 0; --row) {
        if (selection->isRowSelected(row, QModelIndex())) {
            _resultTableWidget->removeRow(row);
            indexes.append(row);
        }
    }
    _searchHandler->removeResults(indexes);
    // Called directly, because the blocker holds back the selection signal that would otherwise
    // lead here through onSelectionChanged().
    updateActions();
}

void FindReplaceDockWidget::onStopFindReplace()
{
    _searchHandler->clearQuery();
}

void FindReplaceDockWidget::onRefreshResult()
{
    _searchHandler->findAll();
}

void FindReplaceDockWidget::onSelectionChanged()
{
    if (findReplaceDockHasList(_searchHandler->queryType())) {
        // With several rows selected, the current row, the one with the keyboard focus, becomes
        // the result's current entry.
        if (SearchResult *result = _searchHandler->result())
            result->setCurrentIndex(_resultTableWidget->currentRow());
    }
    // Runs for every query type, as the remove action follows the selection.
    updateActions();
}

void FindReplaceDockWidget::onCellActivated(int row, int column)
{
    // Any cell of a row stands for the same match, so the row alone matters.
    Q_UNUSED(column)
    _searchHandler->selectResult(row);
}

void FindReplaceDockWidget::onResultIndexChanged(int resultIndex)
{
    QItemSelectionModel *selection = _resultTableWidget->selectionModel();
    const QAbstractItemModel *model = _resultTableWidget->model();
    const QModelIndex first = model->index(resultIndex, 0);
    // The current row moves first, with the selection untouched. The select() call below can
    // trigger onSelectionChanged(), which reads currentRow(); in the other order it would write
    // the old row back into the result.
    selection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    // Spans the first to the last column, 0 to 3, even when the last is hidden, so the row counts
    // as fully selected for updateActions(). An index outside the table, such as -1, gives invalid
    // model indexes and simply clears the selection.
    selection->select(QItemSelection(first, model->index(resultIndex, model->columnCount() - 1)),
                      QItemSelectionModel::ClearAndSelect);
}

