#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class AppMainWindow;
class AudioFile;

namespace TestSupport {

// What the main window needs before it is made, as the program sets it up: a home folder of the
// test's own (so settings go there), every catalogue, the settings, the application icons and the
// editing event filter. The window stays alive when it is closed.
void prepareMainWindowEnvironment(const QString &homePath);
// Prepares the environment, makes the window and shows it; null when it is not shown in time.
AppMainWindow *showMainWindow(const QString &homePath);
// As start-up does it in an interface language ("de", "en"): the settings, the catalogue and Qt's
// translation of that language, then the window, shown; null when it is not shown in time.
AppMainWindow *showMainWindowInLanguage(const QString &homePath, const QString &language);
// Ends an open cell editor, removes every file from the window's table as one operation and clears
// the history, which releases the files: the next test starts from an empty window.
void removeAllFiles(AppMainWindow *window);
// Reads a copy of each fixture, each in a folder of its own below the root (numbered on from the
// counter, so calls never share one), gives each file an empty combined tag when it has none, lets
// `prepare` change the file with its position, and inserts the files into the window's table as one
// operation. Empty when a fixture is missing.
QList<AudioFile *> insertFixtureCopies(AppMainWindow *window, const QString &root, int &counter,
                                       const QStringList &fixtures,
                                       const std::function<void(AudioFile *, int)> &prepare = {});

} // namespace TestSupport
