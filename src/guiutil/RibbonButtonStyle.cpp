/*
 * Answers the two button shift metrics with 0 and passes every other metric on to QProxyStyle.
 */
#include "guiutil/RibbonButtonStyle.h"

RibbonButtonStyle::RibbonButtonStyle() : QProxyStyle() {}

int RibbonButtonStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    if (metric == PM_ButtonShiftHorizontal || metric == PM_ButtonShiftVertical)
        return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
}
