#include "guiutil/GuiUtilResources.h"

#include <QtGlobal>

static void initResources()
{
    Q_INIT_RESOURCE(guiutil);
}

void GuiUtilResources::registerResources()
{
    initResources();
}
