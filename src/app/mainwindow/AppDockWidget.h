#pragma once

#include "guiutil/ExtDockWidget.h"

// A dock of the main window. Whether the user sees it decides the check marks of the window's view
// commands, so showing, hiding or tabbing it to the front or behind refreshes the window's commands.
class AppDockWidget : public ExtDockWidget
{
    Q_OBJECT

public:
    explicit AppDockWidget(QWidget *parent = nullptr);

    void setVisible(bool visible) override;

protected:
    // Refreshes the commands of the window the dock belongs to.
    void updateWindowActions();
};
