#pragma once

#include <QProxyStyle>

// The style of the main window's docks: the application style, with a hook for drawing their
// controls.
class ExtDockWidgetStyle : public QProxyStyle
{
    Q_OBJECT

public:
    ExtDockWidgetStyle();

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
};
