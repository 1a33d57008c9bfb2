#include "app/mainwindow/AppMainWindow.h"

#include "app/dialogs/FindReplaceDialog.h"
#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMenuActions.h"
#include "app/mainwindow/DisplayFilterDockWidget.h"
#include "app/mainwindow/FindReplaceDockWidget.h"
#include "app/mainwindow/LogDockWidget.h"
#include "app/mainwindow/EditActions.h"
#include "app/mainwindow/FileActions.h"
#include "app/mainwindow/MultiTagEditorDockWidget.h"
#include "app/mainwindow/TagEditorDockWidget.h"
#include "app/mainwindow/ToolsActions.h"
#include "app/mainwindow/ViewActions.h"
#include "app/model/AudioFileHandler.h"
#include "app/model/AudioFileModel.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/AudioFileProxyModel.h"
#include "app/model/ModifiedSelectionTracker.h"
#include "app/model/Operation.h"
#include "app/model/OperationQueue.h"
#include "app/model/SearchHandler.h"
#include "app/model/SearchQuery.h"
#include "app/model/SearchResult.h"
#include "app/script/TsVariable.h"
#include "app/widgets/ArtworkTagEditorWidget.h"
#include "app/widgets/AudioFileTableView.h"
#include "app/widgets/TagEditorWidgetEventFilter.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/ByteArrayUtil.h"
#include "coreutil/Exception.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/ActionTree.h"
#include "guiutil/CodedImage.h"
#include "guiutil/CommonDialog.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ModalUtil.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {

// From this many selected files on, the docks load the selection once per pass of the event loop.
constexpr int dockDeferredSelectionSize = 1000;

// "%_total_files%" of tag scripts: the files of the window's current selection.
int appMainWindowSelectedFileCount()
{
    return AppMainWindow::instance()->selection().audioFiles().size();
}

} // namespace

AppMainWindow::AppMainWindow(QWidget *parent, Qt::WindowFlags flags) : QMainWindow(parent, flags)
{
    updateGui();
}

AppMainWindow::~AppMainWindow() = default;

AppMainWindow *AppMainWindow::instance()
{
    static AppMainWindow *const window = new AppMainWindow();
    // Set before the first build step, so that calls made while the window builds (commands and
    // widgets made by the build ask for the window) return it and start no second build.
    static bool built = false;
    if (built)
        return window;
    built = true;
    window->createAppModel();
    window->createAppComponents();
    window->createAppWidgets();
    window->initializeWindowStateAndGeometry();
    window->onSettingsChanged();
    window->onSelectionUpdated();
    window->onOperationQueueChanged();
    return window;
}

void AppMainWindow::updateGui()
{
    setWindowTitle(QCoreApplication::applicationName());
    setWindowIcon(QApplication::windowIcon());
}

void AppMainWindow::finishEditing()
{
    // The filter's editor first: its finished signal reaches the table's delegate queued, before
    // the table's editor is closed below, so it never outlives its own signal.
    TagEditorWidgetEventFilter::instance()->finishEditing();
    if (_tableView)
        _tableView->commitOpenEditor();
}

QList<const AudioFile *> AppMainWindow::unsavedAudioFiles() const
{
    const QSet<AudioFile *> &inTable = _audioFileModel->dataSource()->modelAudioFiles();
    QList<const AudioFile *> files;
    for (const AudioFile *file : _modifiedSelectionTracker->modifiedSelection().audioFiles()) {
        if (inTable.contains(const_cast<AudioFile *>(file)))
            files.append(file);
    }
    return files;
}

void AppMainWindow::createAppModel()
{
    auto *data = new AudioFileModelData(this);
    auto *tableModel = new AudioFileModel(data, this);
    auto *proxyModel = new AudioFileProxyModel(tableModel, this);
    _audioFileModel = proxyModel;
    connect(tableModel, &AudioFileModel::selectionUpdated, this, &AppMainWindow::onSelectionUpdated);
    _selection = AudioFileSelection(_audioFileModel);
    TsVariable::setTotalFilesProvider(&appMainWindowSelectedFileCount);
}

void AppMainWindow::createAppComponents()
{
    _dockSelectionTimer = new QTimer(this);
    _dockSelectionTimer->setSingleShot(true);
    _dockSelectionTimer->setInterval(0);
    connect(_dockSelectionTimer, &QTimer::timeout, this, &AppMainWindow::updateDockSelection);
    _logger = new BufferedLogger(this);
    _operationQueue = new OperationQueue(this);
    _operationQueue->setUndoLimit(OperationQueue::defaultUndoLimit);
    connect(_operationQueue, &OperationQueue::changed, this, &AppMainWindow::onOperationQueueChanged);
    _searchHandler = new SearchHandler(_audioFileModel, _operationQueue, this);
    connect(_searchHandler, &SearchHandler::queryChanged, this, &AppMainWindow::onSearchQueryChanged);
    _modifiedSelectionTracker = new ModifiedSelectionTracker(_audioFileModel, _operationQueue, this);
    connect(_modifiedSelectionTracker, &ModifiedSelectionTracker::modifiedSelectionChanged, this,
            &AppMainWindow::onModifiedSelectionChanged);
}

void AppMainWindow::createAppWidgets()
{
    createDockWidgets();
    createTableView();
    createNonModalDialogs();
    createActions();
    _menuBar = _actionTree->toMenuBar(this);
    setMenuBar(_menuBar);
    createToolBars();
    setStatusBar(new QStatusBar(this));
}

void AppMainWindow::createDockWidgets()
{
    // Left and right docks run the full height; the bottom area lies between them.
    setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::South);
    setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    _multiTagEditorDockWidget = new MultiTagEditorDockWidget(_operationQueue, this);
    addDockWidget(Qt::LeftDockWidgetArea, _multiTagEditorDockWidget);

    // The file browser shares the tag editor's tab group, starting at the root of all files.
    _displayFilterDockWidget = new DisplayFilterDockWidget(this);
    _displayFilterDockWidget->addToFilterTree(_audioFileModel->dataSource());
    _displayFilterDockWidget->updateTree();
    _displayFilterDockWidget->setPath({AudioFileModelData::pathPrefix});
    addDockWidget(Qt::LeftDockWidgetArea, _displayFilterDockWidget);
    tabifyDockWidget(_multiTagEditorDockWidget, _displayFilterDockWidget);
    _multiTagEditorDockWidget->raise();
    // The album cover editor has a dock of its own on the left.
    _artworkDockWidget = new TagEditorDockWidget(TagItemType::Artwork, _operationQueue, this);
    addDockWidget(Qt::LeftDockWidgetArea, _artworkDockWidget);

    // The search results and the program log share a tab group below the table.
    _findReplaceDockWidget = new FindReplaceDockWidget(_searchHandler, this);
    addDockWidget(Qt::BottomDockWidgetArea, _findReplaceDockWidget);
    _logDockWidget = new LogDockWidget(_logger, this);
    addDockWidget(Qt::BottomDockWidgetArea, _logDockWidget);
    tabifyDockWidget(_findReplaceDockWidget, _logDockWidget);
    _findReplaceDockWidget->raise();
}

void AppMainWindow::createTableView()
{
    _tableView = new AudioFileTableView(_operationQueue, _audioFileModel, this);
    setCentralWidget(_tableView);
    _tableView->setFocus();
    // Queued: the selection is read after the view has finished its own selection handling.
    connect(_tableView, qOverload<>(&AudioFileTableView::selectionChanged), this, &AppMainWindow::onSelectionUpdated,
            Qt::QueuedConnection);
    connect(_tableView, &AudioFileTableView::dragAndDrop, this, &AppMainWindow::onDragAndDrop);
    _searchHandler->setTableView(_tableView);
}

void AppMainWindow::createNonModalDialogs()
{
    _findReplaceDialog = new FindReplaceDialog(_audioFileModel, _searchHandler, this);
    _findReplaceDialog->hide();
    connect(_searchHandler, &SearchHandler::queryChanged, _findReplaceDialog, &FindReplaceDialog::updateGui);
}

void AppMainWindow::createActions()
{
    _actionTree = new ActionTree(QString(), this);
    _actionTree->subTrees.append(new AppMenuActions(this));
    _actionTree->subTrees.append(new FileActions(this));
    _actionTree->subTrees.append(new EditActions(this));
    // The album cover editor's menu comes between edit and tools.
    if (auto *artworkEditor = qobject_cast<ArtworkTagEditorWidget *>(_artworkDockWidget->tagEditorWidget()))
        _actionTree->subTrees.append(artworkEditor->actionTree());
    _actionTree->subTrees.append(new ToolsActions(this));
    _actionTree->subTrees.append(new ViewActions(this));
}

void AppMainWindow::createToolBars()
{
    _toolBars = _actionTree->toToolBars(IconProvider::defaultIconExtent(), this);
    for (QToolBar *toolBar : qAsConst(_toolBars))
        addToolBar(toolBar);
}

QSize AppMainWindow::firstSize(const QSize &screen, const QSize &available)
{
    const QSize portion = CommonDialog::sizeByScreenPortion(screen, 75, QSize(1200, 800), QSize(1920, 1350));
    return available.isEmpty() ? portion : CommonDialog::fittingMinimumSize(portion, available);
}

void AppMainWindow::initializeWindowStateAndGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize first = screen ? firstSize(screen->geometry().size(), screen->availableGeometry().size())
                               : firstSize(QSize(0, 0), QSize());
    if (Settings::boolValue(QuaveroApp::firstStartSetting)) {
        _findReplaceDockWidget->setVisible(false);
        _logDockWidget->setVisible(false);
        resize(first);
        return;
    }
    // An empty or unusable value leaves the layout as built, and the window at its first size.
    if (!restoreGeometry(ByteArrayUtil::fromBase64(Settings::stringValue(windowGeometrySetting))))
        resize(first);
    restoreState(ByteArrayUtil::fromBase64(Settings::stringValue(windowStateSetting)), 0);
}

void AppMainWindow::onSettingsChanged()
{
    QList<ModelDataType> columns;
    const int count = Settings::count(userInterfaceColumnsSetting);
    for (int i = 0; i < count; ++i)
        columns.append(TsVariable::modelDataTypeForName(Settings::stringValue(userInterfaceColumnsSetting, i)));
    _audioFileModel->setColumns(columns);
}

void AppMainWindow::onSelectionUpdated()
{
    _selection = _audioFileModel->audioFileSelection(_tableView->itemSelection());
    _actionTree->updateActions();
    const int rows = _audioFileModel->itemModel()->rowCount();
    statusBar()->showMessage(UiString(UiString::countedId(rows, 0xc3514a6f_msg, 0x0854a4be_msg))
                                 .arg(_selection.fileIndex().size())
                                 .arg(rows)
                                 .toString(true));
    // The docks read the tags of every selected file. A large insertion changes the selection
    // twice in one pass of the event loop (the insertion itself, then the view's report, queued):
    // a large selection is loaded once, when the loop comes back; a small one at once.
    if (_selection.audioFiles().size() >= dockDeferredSelectionSize) {
        _dockSelectionTimer->start();
    } else {
        _dockSelectionTimer->stop();
        updateDockSelection();
    }
    _findReplaceDialog->updateGui();
}

void AppMainWindow::updateDockSelection()
{
    _multiTagEditorDockWidget->setSelection(_selection);
    _artworkDockWidget->setSelection(_selection);
}

void AppMainWindow::onDragAndDrop(const QStringList &paths)
{
    AudioFileHandler::addAudioFilesFromPaths(paths, true);
}

void AppMainWindow::onOperationQueueChanged()
{
    _actionTree->updateActions();
    _audioFileModel->dataSource()->garbageCollect(_operationQueue);
    CodedImage::purgeStaticCache();
}

void AppMainWindow::onSearchQueryChanged()
{
    const SearchQuery *query = _searchHandler->query();
    const SearchResult *result = query ? query->result() : nullptr;
    _audioFileModel->setHighlight(AudioFileHighlightType::SearchResult,
                                  result ? _audioFileModel->itemSelection(result->audioFileSelection())
                                         : QItemSelection());
}

void AppMainWindow::onModifiedSelectionChanged()
{
    _audioFileModel->setHighlight(AudioFileHighlightType::Modified,
                                  _audioFileModel->itemSelection(_modifiedSelectionTracker->modifiedSelection()));
}

void AppMainWindow::onFileWorkEnded()
{
    if (!_closeWhenFileWorkEnds || AudioFileHandler::isBusy())
        return;
    _closeWhenFileWorkEnds = false;
    if (isVisible())
        close();
}

void AppMainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (_dockSizesKept)
        return;
    _dockSizesKept = true;
    // Once the first layout is done, from the event loop.
    QMetaObject::invokeMethod(this, &AppMainWindow::keepDockSizes, Qt::QueuedConnection);
}

void AppMainWindow::keepDockSizes()
{
    // Without a restored or dragged size a dock area follows the size hints of its docks, which
    // change with what the editors show: the table would move sideways and be repainted whole at
    // every change of the selection or edit. The sizes of the first layout stay instead (a dock
    // still grows when its contents need more than its minimum).
    QList<QDockWidget *> columns;
    QList<int> widths;
    QList<QDockWidget *> rows;
    QList<int> heights;
    const QList<QDockWidget *> docks = findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QDockWidget *dock : docks) {
        if (dock->isFloating() || !dock->isVisible())
            continue;
        const Qt::DockWidgetArea area = dockWidgetArea(dock);
        if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea) {
            columns.append(dock);
            widths.append(dock->width());
        } else if (area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea) {
            rows.append(dock);
            heights.append(dock->height());
        }
    }
    resizeDocks(columns, widths, Qt::Horizontal);
    resizeDocks(rows, heights, Qt::Vertical);
}

void AppMainWindow::closeEvent(QCloseEvent *event)
{
    // Closing would hide the progress dialog of the work under way, which goes on unseen; the
    // window waits for it and closes then, asking about unsaved changes as always.
    if (AudioFileHandler::isBusy()) {
        _closeWhenFileWorkEnds = true;
        event->ignore();
        return;
    }
    // What is still being typed counts as a change.
    finishEditing();
    const QList<const AudioFile *> files = unsavedAudioFiles();
    if (!files.isEmpty()) {
        const unsigned int textId = UiString::countedId(files.size(), 0xffec6ee3_msg, 0x5450b26c_msg);
        const QMessageBox::StandardButton answer =
            ModalUtil::question(this, windowTitle(), textId, UiString(textId).arg(files.size()).toString(true),
                                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        if (answer == QMessageBox::Save) {
            // A save that failed or was canceled keeps the window open with its changes.
            if (!AudioFileHandler::saveAudioFiles(files, false)) {
                event->ignore();
                return;
            }
        } else if (answer != QMessageBox::Discard) {
            event->ignore();
            return;
        }
    }
    Settings::setValue(windowGeometrySetting, ByteArrayUtil::toBase64(saveGeometry()));
    Settings::setValue(windowStateSetting, ByteArrayUtil::toBase64(saveState(0)));
    try {
        Settings::save_E(QuaveroApp::configFile());
    } catch (const Exception &) {
        Logger::error(0x10c2c506_msg);
    }
    QMainWindow::closeEvent(event);
}
