#pragma once

#include <QColor>
#include <QList>

// The basic colour list, a readable text colour on a background, and blending of colours.
class ColorUtil
{
public:
    ColorUtil() = delete;

    // Red, green, blue, cyan, magenta, yellow and their dark forms, in Qt's order.
    static const QList<QColor> &basicColors();
    // White or black, whichever reads better on the background.
    static QColor textColor(const QColor &background);
    // The alpha-weighted mean of the colours, fully opaque; invalid for no colour or no alpha.
    static QColor blendColors(const QList<QColor> &colors);

    // The backgrounds of warning and error rows in log tables.
    static const QColor warningColor;
    static const QColor errorColor;
};
