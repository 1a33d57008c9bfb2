/*
 * Forwards each control to QProxyStyle unchanged, so the docks look just as the underlying style
 * draws them.
 */
#include "guiutil/ExtDockWidgetStyle.h"

ExtDockWidgetStyle::ExtDockWidgetStyle() : QProxyStyle() {}

void ExtDockWidgetStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                     const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
}
