#pragma once

#include "tagutil/TagItem.h"

#include <QVariant>

namespace TestSupport {

// A new item of the type holding the value, without parent; the test fails hard when the item
// rejects the value, since every later check would then test the wrong thing.
inline TagItem *tagItem(TagItemType type, const QVariant &value)
{
    TagItem *item = TagItem::create(type, nullptr);
    if (!item || !item->setValue(value))
        qFatal("a test item rejects its value");
    return item;
}

} // namespace TestSupport
