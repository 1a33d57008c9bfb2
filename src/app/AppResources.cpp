#include "app/AppResources.h"

#include "app/model/ModelDataType.h"

#include <QtGlobal>

static void initResources()
{
    Q_INIT_RESOURCE(quavero_app);
}

void AppResources::registerResources()
{
    initResources();
    // Table columns and chooser items carry data types in QVariants, which must compare by value.
    ModelDataType::registerMetaType();
}
