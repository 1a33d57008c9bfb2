#include "coreutil/CoreUtilResources.h"

#include <QtGlobal>

static void initResources()
{
    Q_INIT_RESOURCE(coreutil);
    // Qt's own German translation, copied from Qt's translations folder by the build.
    Q_INIT_RESOURCE(coreutil_qt);
}

void CoreUtilResources::registerResources()
{
    initResources();
}
