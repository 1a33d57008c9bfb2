#pragma once

#include <QString>

namespace TestSupport {

// What the main window needs before it is made, as the program sets it up: a home folder of the
// test's own (so settings go there), every catalogue, the settings, the application icons and the
// editing event filter. The window stays alive when it is closed.
void prepareMainWindowEnvironment(const QString &homePath);

} // namespace TestSupport
