#pragma once

#include <QProxyStyle>

// The application style, except that a pressed ribbon button does not shift its contents.
class RibbonButtonStyle : public QProxyStyle
{
    Q_OBJECT

public:
    RibbonButtonStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
};
