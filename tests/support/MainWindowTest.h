#pragma once

#include <QString>

class AppMainWindow;

namespace TestSupport {

// What the main window needs before it is made, as the program sets it up: a home folder of the
// test's own (so settings go there), every catalogue, the settings, the application icons and the
// editing event filter. The window stays alive when it is closed.
void prepareMainWindowEnvironment(const QString &homePath);
// Prepares the environment, makes the window and shows it; null when it is not shown in time.
AppMainWindow *showMainWindow(const QString &homePath);
// Ends an open cell editor, removes every file from the window's table as one operation and clears
// the history, which releases the files: the next test starts from an empty window.
void removeAllFiles(AppMainWindow *window);

} // namespace TestSupport
