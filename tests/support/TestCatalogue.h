#pragma once

#include <QString>

namespace TestSupport {

// Fills the message texts from a module's catalogue file (for example
// ":/translations/tagutil.xml"), so that tests see the English texts of display names and
// messages before the application's own catalogue loading exists in the test.
void loadCatalogue(const QString &path);

} // namespace TestSupport
