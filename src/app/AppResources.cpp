#include "app/AppResources.h"

#include <QtGlobal>

static void initResources()
{
    Q_INIT_RESOURCE(quavero_app);
}

void AppResources::registerResources()
{
    initResources();
}
