#include "app/mainwindow/AppDockWidget.h"

#include "app/mainwindow/AppMainWindow.h"
#include "guiutil/ActionTree.h"

AppDockWidget::AppDockWidget(QWidget *parent) : ExtDockWidget(parent)
{
    // A tab brought to the front or sent behind changes whether the user sees the dock.
    connect(this, &QDockWidget::visibilityChanged, this, &AppDockWidget::updateWindowActions);
}

void AppDockWidget::setVisible(bool visible)
{
    ExtDockWidget::setVisible(visible);
    updateWindowActions();
}

void AppDockWidget::updateWindowActions()
{
    // The window's own dock: the window is its parent from construction on. During the window's
    // build the action tree may not exist yet.
    if (auto *window = qobject_cast<AppMainWindow *>(parentWidget())) {
        if (ActionTree *tree = window->actionTree())
            tree->updateActions();
    }
}
