/*
 * Picks and mixes display colours: a list built once on first use, a black or white text choice by
 * brightness, and an average in which more opaque colours count for more.
 */
#include "guiutil/ColorUtil.h"

#include <QtGlobal>

const QColor ColorUtil::warningColor(254, 243, 218);
const QColor ColorUtil::errorColor(254, 231, 224);

const QList<QColor> &ColorUtil::basicColors()
{
    static const QList<QColor> colors = [] {
        QList<QColor> list;
        // Relies on Qt numbering these colours consecutively, from red to dark yellow.
        for (int color = Qt::red; color <= Qt::darkYellow; ++color)
            list.append(QColor(static_cast<Qt::GlobalColor>(color)));
        return list;
    }();
    return colors;
}

QColor ColorUtil::textColor(const QColor &background)
{
    // Perceived brightness by the ITU-R BT.601 weights, scaled by 1000.
    const int brightness = 299 * background.red() + 587 * background.green() + 114 * background.blue();
    // Grey 127 gives 127000 and white text; grey 128 gives 128000 and black.
    return brightness < 127501 ? QColor(Qt::white) : QColor(Qt::black);
}

QColor ColorUtil::blendColors(const QList<QColor> &colors)
{
    if (colors.isEmpty())
        return QColor();
    if (colors.size() == 1)
        return colors.first();
    qreal alpha = 0;
    qreal red = 0;
    qreal green = 0;
    qreal blue = 0;
    for (const QColor &color : colors) {
        const qreal a = color.alphaF();
        alpha += a;
        red += color.redF() * a;
        green += color.greenF() * a;
        blue += color.blueF() * a;
    }
    // With every colour fully transparent the divisions below would be by zero.
    if (alpha <= 0)
        return QColor();
    return QColor::fromRgbF(qBound<qreal>(0, red / alpha, 1), qBound<qreal>(0, green / alpha, 1),
                            qBound<qreal>(0, blue / alpha, 1));
}
