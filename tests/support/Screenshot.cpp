/*
 * Grabs a widget into a PNG for later inspection; an unset variable, a null widget and a failed
 * save give the same empty path.
 */
#include "support/Screenshot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace TestSupport {

QString saveScreenshot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("QUAVERO_TEST_ARTIFACTS");
    if (folder.isEmpty() || widget == nullptr)
        return QString();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    return widget->grab().save(path, "PNG") ? path : QString();
}

} // namespace TestSupport
