#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace TestSupport {

// Saves the windows as the screen would show them together (popups and tips are windows of their
// own, which a grab of one widget leaves out): each is painted at its place on the screen, in the
// order given, into "<name>.png" of the folder named by QUAVERO_TEST_ARTIFACTS. Hidden windows are
// left out. Does nothing when the variable is unset; returns the path written, or an empty string.
QString saveWindowsScreenshot(const QList<QWidget *> &windows, const QString &name);

} // namespace TestSupport
