#pragma once

#include "guiutil/ActionTree.h"

class QAction;
class QDockWidget;

// The view menu: checkable commands that show or hide the main window's docks, and the settings
// pages of the user interface (language, table columns, colours). Its commands are process-wide
// actions, built on first use; the table header's context menu shares the columns command. It makes
// no tool bar. GUI thread only.
class ViewActions : public ActionTree
{
    Q_OBJECT

public:
    explicit ViewActions(QObject *parent = nullptr);
    ~ViewActions() override;

    // A dock command is checked while its dock shows (not hidden, not behind another tab of its
    // group), and enabled once the window has that dock. The settings commands are always enabled.
    void updateActions() override;

    static QAction *showTagEditorDockAction();
    static QAction *showDisplayFilterDockAction();
    static QAction *showArtworkDockAction();
    static QAction *showFindReplaceDockAction();
    static QAction *showLoggingDockAction();
    static QAction *changeLanguageAction();
    static QAction *changeColumnsAction();
    static QAction *changeColorsAction();

    // The main window's dock of that object name (its class name; the album cover dock is the
    // "TagEditorDockWidget"), or null while the window has none.
    static QDockWidget *dockWidget(const QString &objectName);

private slots:
    void onShowTagEditorDock();
    void onShowDisplayFilterDock();
    void onShowArtworkDock();
    void onShowFindReplaceDock();
    void onShowLoggingDock();
    void onChangeLanguage();
    void onChangeColumns();
    void onChangeColors();

private:
    static void toggleDock(const QString &objectName);
    // Runs a new settings dialog at that page.
    static void showSettingsPage(const QString &pageId);
};
