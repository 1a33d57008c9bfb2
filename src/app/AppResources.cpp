#include "app/AppResources.h"

#include "app/model/ModelDataType.h"
#include "app/serverapi/DbAlbumImage.h"

#include <QtGlobal>

static void initResources()
{
    Q_INIT_RESOURCE(quavero_app);
}

void AppResources::registerResources()
{
    initResources();
    // Album models and tag values carry service covers in QVariants, which must compare.
    DbAlbumImage::registerMetaType();
    // Table columns and chooser items carry data types in QVariants, which must compare by value.
    ModelDataType::registerMetaType();
}
