#include "guiutil/ExtDockWidget.h"

#include "guiutil/ExtDockWidgetStyle.h"

ExtDockWidget::ExtDockWidget(QWidget *parent) : QDockWidget(parent, Qt::WindowFlags())
{
    // The widget does not take ownership of a style set on it; the dock owns its own.
    auto *style = new ExtDockWidgetStyle;
    style->setParent(this);
    setStyle(style);
}
