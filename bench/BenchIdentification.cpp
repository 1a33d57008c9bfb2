#include "BenchIdentification.h"

#include "app/AppResources.h"
#include "coreutil/CoreUtilResources.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagUtilResources.h"

#include <QVariant>

void benchRegisterAppResources()
{
    CoreUtilResources::registerResources();
    TagUtilResources::registerResources();
    AppResources::registerResources();
}

void benchAddTagValue(AudioTag *tag, TagItemType type, const QVariant &value)
{
    TagItem *item = TagItem::create(type, tag);
    item->setValue(value);
    tag->appendTagItem(item);
}
