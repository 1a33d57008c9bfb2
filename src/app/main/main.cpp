#include "app/main/QuaveroApp.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/HeapPolicy.h"
#include "guiutil/LogMessageDialog.h"

#include <cstring>

int main(int argc, char *argv[])
{
    HeapPolicy::apply();
    // Printing the version needs no screen: without this, a machine with no display would end
    // in the platform plugin before the switch is read.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            break;
        }
    }

    auto *app = new QuaveroApp(argc, argv);
    // Collects every message of the run, so that an exception that escapes can be shown with them.
    auto *startupLogger = new BufferedLogger();
    int exitCode = 0;
    try {
        exitCode = app->run_E();
    } catch (const Exception &) {
        LogMessageDialog::showDialog(startupLogger, nullptr);
        exitCode = 1;
    }
    delete startupLogger;
    delete app;
    return exitCode;
}
