#include "coreutil/CoreUtilResources.h"

#include <QtGlobal>

static void initResources()
{
    Q_INIT_RESOURCE(coreutil);
}

void CoreUtilResources::registerResources()
{
    initResources();
}
