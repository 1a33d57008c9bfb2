#pragma once

#include "app/mainwindow/AppDockWidget.h"

class QAction;
class QStackedWidget;
class QTableWidget;
class SearchHandler;
class TaskWidget;

// The search results dock: the state of the search handler's current query. With no query it
// offers find and replace; a query without a list offers stepping, listing and stopping; a query
// with a list shows every match (and, for a replace, its replaced text) with commands to select,
// replace or remove matches and to search again. The dock only reads the query and calls the
// handler. Its commands are process-wide actions, built on first use. GUI thread only.
class FindReplaceDockWidget : public AppDockWidget
{
    Q_OBJECT

public:
    // The pages of the stacked widget.
    enum Page { ResultPage = 0, ActivePage = 1, InactivePage = 2 };

    explicit FindReplaceDockWidget(SearchHandler *handler, QWidget *parent = nullptr);

    static QAction *findAllAction();
    static QAction *selectAllAction();
    static QAction *replaceAllAction();
    static QAction *removeMatchesAction();
    static QAction *stopFindReplaceAction();
    static QAction *refreshResultAction();

    QStackedWidget *stackedWidget() const { return _stackedWidget; }
    QTableWidget *resultTableWidget() const { return _resultTableWidget; }
    TaskWidget *activeTaskWidget() const { return _activeTaskWidget; }
    TaskWidget *inactiveTaskWidget() const { return _inactiveTaskWidget; }

    // Lets the view menu's check mark follow the dock.

private slots:
    void onFindAll();
    void onSelectAll();
    void onReplaceAll();
    void onRemoveMatches();
    void onStopFindReplace();
    void onRefreshResult();
    void onSelectionChanged();
    void onCellActivated(int row, int column);
    void onResultIndexChanged(int resultIndex);
    void updateGui();

private:
    void createResultPage();
    void fillResultTable(int queryType);
    // Enabled states (and the visibility of replace all) of the six commands.
    void updateActions();

    SearchHandler *_searchHandler;
    QStackedWidget *_stackedWidget = nullptr;
    QTableWidget *_resultTableWidget = nullptr;
    TaskWidget *_inactiveTaskWidget = nullptr;
    TaskWidget *_activeTaskWidget = nullptr;
};
