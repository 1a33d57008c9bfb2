/*
 * Copies a link item through the inherited constructor, text before description.
 */
#include "tagutil/UserDefinedLinkTagItem.h"

TagItem *UserDefinedLinkTagItem::clone(QObject *parent) const
{
    return new UserDefinedLinkTagItem(text(), description(), parent);
}
