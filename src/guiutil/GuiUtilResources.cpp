#include "guiutil/GuiUtilResources.h"

#include "guiutil/CodedImage.h"

#include <QtGlobal>

static void initResources()
{
    Q_INIT_RESOURCE(guiutil);
}

void GuiUtilResources::registerResources()
{
    initResources();
    // Settings and tag values carry covers in QVariants, which must compare by their bytes.
    CodedImage::registerMetaType();
}
