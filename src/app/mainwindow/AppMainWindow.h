#pragma once

#include "app/model/AudioFileSelection.h"

#include <QList>
#include <QMainWindow>

class ActionTree;
class AudioFile;
class AudioFileTableView;
class BufferedLogger;
class DisplayFilterDockWidget;
class FindReplaceDialog;
class FindReplaceDockWidget;
class LogDockWidget;
class IAudioFileModel;
class ModifiedSelectionTracker;
class MultiTagEditorDockWidget;
class OperationQueue;
class SearchHandler;
class TagEditorDockWidget;
class QMenuBar;
class QTimer;
class QToolBar;

// The application's one window and the hub through which commands, dialogs, docks and the file
// handler reach the loaded files: the table model, the selected cells, the undo queue and the
// record of unsaved cells. It builds all of them on the first call of instance(), lays out the
// table, the menus and tool bars from one action tree, restores its geometry and layout, keeps
// the status bar and the commands in step with the selection, adds dropped files, and on closing
// offers to save unsaved changes and stores its layout and the settings. GUI thread only.
class AppMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    inline static const QString windowGeometrySetting = QStringLiteral("appMainWindow/windowGeometry");
    inline static const QString windowStateSetting = QStringLiteral("appMainWindow/windowState");
    // One data type name (tag-script variable name) per table column, in column order.
    inline static const QString userInterfaceColumnsSetting = QStringLiteral("appMainWindow/columns/column");

    explicit AppMainWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~AppMainWindow() override;

    // The window, created and built on the first call. Calls made while it builds return the
    // window under construction.
    static AppMainWindow *instance();
    // The size of a window with no stored geometry on a screen of this size and available area:
    // three quarters of the screen within 1200 x 800 to 1920 x 1350, then cut to what the
    // available area leaves below a title bar, so that no part is off the screen where no window
    // manager shrinks it.
    static QSize firstSize(const QSize &screen, const QSize &available);

    IAudioFileModel *audioFileModel() const { return _audioFileModel; }
    const AudioFileSelection &selection() const { return _selection; }
    BufferedLogger *logger() const { return _logger; }
    OperationQueue *operationQueue() const { return _operationQueue; }
    SearchHandler *searchHandler() const { return _searchHandler; }
    ModifiedSelectionTracker *modifiedSelectionTracker() const { return _modifiedSelectionTracker; }
    ActionTree *actionTree() const { return _actionTree; }
    AudioFileTableView *tableView() const { return _tableView; }
    MultiTagEditorDockWidget *multiTagEditorDockWidget() const { return _multiTagEditorDockWidget; }
    DisplayFilterDockWidget *displayFilterDockWidget() const { return _displayFilterDockWidget; }
    TagEditorDockWidget *artworkDockWidget() const { return _artworkDockWidget; }
    FindReplaceDockWidget *findReplaceDockWidget() const { return _findReplaceDockWidget; }
    LogDockWidget *logDockWidget() const { return _logDockWidget; }
    // The one find and replace dialog, hidden between uses.
    FindReplaceDialog *findReplaceDialog() const { return _findReplaceDialog; }

    // Title and icon from the application.
    void updateGui();
    // Ends every edit in progress at once, applying what was typed: the editor the editing event
    // filter holds and the table's open cell editor. Called before the files are counted or saved.
    void finishEditing();
    // The files of the table with unsaved changes (files kept only for undo do not count), in the
    // order of the modified-file tracker.
    QList<const AudioFile *> unsavedAudioFiles() const;
    // Called once the file handler's work has ended: a close asked for meanwhile happens now.
    void onFileWorkEnded();

public slots:
    void onSelectionUpdated();
    void onDragAndDrop(const QStringList &paths);
    void onOperationQueueChanged();
    // Marks the cells of the current search's results.
    void onSearchQueryChanged();
    void onModifiedSelectionChanged();
    // Reads the table's columns from the settings.
    void onSettingsChanged();

protected:
    // While files are read or written the window stays open, with the progress in view, and
    // closes when that work has ended.
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createAppModel();
    void createAppComponents();
    void createAppWidgets();
    void createTableView();
    void createDockWidgets();
    void createNonModalDialogs();
    void createActions();
    void createToolBars();
    void initializeWindowStateAndGeometry();
    // The tag editor docks load the current selection.
    void updateDockSelection();
    // The dock areas keep the sizes they have now instead of following their contents.
    void keepDockSizes();

    IAudioFileModel *_audioFileModel = nullptr;
    AudioFileSelection _selection;
    BufferedLogger *_logger = nullptr;
    OperationQueue *_operationQueue = nullptr;
    SearchHandler *_searchHandler = nullptr;
    ModifiedSelectionTracker *_modifiedSelectionTracker = nullptr;
    ActionTree *_actionTree = nullptr;
    QMenuBar *_menuBar = nullptr;
    QList<QToolBar *> _toolBars;
    AudioFileTableView *_tableView = nullptr;
    MultiTagEditorDockWidget *_multiTagEditorDockWidget = nullptr;
    DisplayFilterDockWidget *_displayFilterDockWidget = nullptr;
    TagEditorDockWidget *_artworkDockWidget = nullptr;
    FindReplaceDockWidget *_findReplaceDockWidget = nullptr;
    LogDockWidget *_logDockWidget = nullptr;
    FindReplaceDialog *_findReplaceDialog = nullptr;
    // A close came while the file handler was at work.
    bool _closeWhenFileWorkEnds = false;
    // A large selection waits here for the docks until the event loop comes back.
    QTimer *_dockSelectionTimer = nullptr;
    bool _dockSizesKept = false;
};
