#pragma once

#include <QString>

class QWidget;

namespace TestSupport {

// Saves what the widget shows as "<name>.png" into the folder named by QUAVERO_TEST_ARTIFACTS (CTest
// sets it to a folder of the build tree); does nothing when the variable is unset. Returns the path
// written, or an empty string.
QString saveScreenshot(QWidget *widget, const QString &name);

} // namespace TestSupport
