#include "support/TestMain.h"

#include "app/AppResources.h"
#include "coreutil/CoreUtilResources.h"
#include "coreutil/HeapPolicy.h"
#include "guiutil/GuiUtilResources.h"
#include "support/ModalAnswerer.h"
#include "tagutil/TagUtilResources.h"

#include <QLocale>
#include <QStandardPaths>

void TestSupport::initTestEnvironment()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QStandardPaths::setTestModeEnabled(true);
    HeapPolicy::apply();
    CoreUtilResources::registerResources();
    GuiUtilResources::registerResources();
    TagUtilResources::registerResources();
    AppResources::registerResources();
    // No test may block on a modal dialog: one nobody answers fails the test.
    ModalAnswerer::installGuard();
}
