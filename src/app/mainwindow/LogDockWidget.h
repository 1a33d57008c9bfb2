#pragma once

#include "app/mainwindow/AppDockWidget.h"

class BufferedLogger;
class LogTableWidget;
class QAction;
class QMainWindow;

// The "program log" dock: the messages the main window's logger collected during the run, in a
// table that can be filtered by type, sorted and limited in rows, with commands to copy or save
// the whole log as text and to clear it. Copying and saving always take every message, oldest
// first, whatever the table shows. The logger is shared with every thread that logs; it copies and
// clears its events under its own lock. GUI thread only.
class LogDockWidget : public AppDockWidget
{
    Q_OBJECT

public:
    explicit LogDockWidget(BufferedLogger *logger, QWidget *parent = nullptr);

    // Every event of the logger, oldest first, one log line (time stamp, id, type, text) each,
    // each ended by a line feed.
    QString logText() const;

    LogTableWidget *logTableWidget() const { return _logTableWidget; }
    QAction *showErrorsAction() const { return _showErrorsAction; }
    QAction *showWarningsAction() const { return _showWarningsAction; }
    QAction *showInformationAction() const { return _showInformationAction; }
    QAction *sortAscendingAction() const { return _sortAscendingAction; }
    QAction *sortDescendingAction() const { return _sortDescendingAction; }
    QAction *saveAction() const { return _saveAction; }
    QAction *copyAction() const { return _copyAction; }
    QAction *clearAction() const { return _clearAction; }
    QAction *rowCountLimitAction() const { return _rowCountLimitAction; }

    // Lets the view menu's check mark follow the dock.

private slots:
    // Applies the type filters and the sort order to the table.
    void refresh();
    void onSave();
    void onCopy();
    void onClear();
    void onSetRowCountLimit();

private:
    void setupDockWidget();
    void createActions();
    void createMainWindow();
    void createToolbar();
    void createLogTable();

    QAction *_showErrorsAction = nullptr;
    QAction *_showWarningsAction = nullptr;
    QAction *_showInformationAction = nullptr;
    QAction *_sortAscendingAction = nullptr;
    QAction *_sortDescendingAction = nullptr;
    QAction *_saveAction = nullptr;
    QAction *_copyAction = nullptr;
    QAction *_clearAction = nullptr;
    QAction *_rowCountLimitAction = nullptr;
    BufferedLogger *_logger;
    QMainWindow *_mainWindow = nullptr;
    LogTableWidget *_logTableWidget = nullptr;
};
