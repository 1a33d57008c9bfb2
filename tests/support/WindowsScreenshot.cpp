/*
 * Paints several windows into one picture at their relative screen positions and saves it as a
 * PNG.
 */
#include "support/WindowsScreenshot.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace TestSupport {

QString saveWindowsScreenshot(const QList<QWidget *> &windows, const QString &name)
{
    const QString folder = qEnvironmentVariable("QUAVERO_TEST_ARTIFACTS");
    if (folder.isEmpty())
        return QString();
    QList<QWidget *> shown;
    QRect area;
    for (QWidget *window : windows)
        if (window && window->isVisible()) {
            shown.append(window);
            // The union is in screen coordinates, so windows that lie apart leave a gap that stays
            // gray.
            area |= QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
        }
    if (area.isEmpty())
        return QString();
    QPixmap picture(area.size());
    picture.fill(Qt::darkGray);
    QPainter painter(&picture);
    // With the area starting at (100, 150), a window at (300, 200) is drawn at (200, 50).
    for (QWidget *window : shown)
        painter.drawPixmap(window->mapToGlobal(QPoint(0, 0)) - area.topLeft(), window->grab());
    painter.end();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    return picture.save(path, "PNG") ? path : QString();
}

} // namespace TestSupport
