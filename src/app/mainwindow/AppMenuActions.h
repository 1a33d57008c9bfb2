#pragma once

#include "guiutil/ActionTree.h"

class QAction;

// The application menu: destination folders, settings, the start-up wizard, about and exit. Its
// commands are process-wide actions, built on first use. The platform's application menu and the
// ribbon's application button show it; it makes no tool bar. GUI thread only.
class AppMenuActions : public ActionTree
{
    Q_OBJECT

public:
    explicit AppMenuActions(QObject *parent = nullptr);
    ~AppMenuActions() override;

    static QAction *editLibrariesAction();
    static QAction *showSettingsAction();
    static QAction *startupWizardAction();
    static QAction *aboutAction();
    static QAction *exitAction();

private slots:
    void onEditLibraries();
    void onShowSettings();
    void onStartupWizard();
    void onAbout();
    void onExit();
};
