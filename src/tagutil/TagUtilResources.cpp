/*
 * Makes the Qt resource collection named tagutil available at run time.
 */
#include "tagutil/TagUtilResources.h"

#include <QtGlobal>

// Stays a free function because Q_INIT_RESOURCE must not be expanded inside a namespace.
static void initResources()
{
    Q_INIT_RESOURCE(tagutil);
}

void TagUtilResources::registerResources()
{
    initResources();
}
