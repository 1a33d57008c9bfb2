/*
 * Copies a text item through the inherited constructor, text before description.
 */
#include "tagutil/UserDefinedTextTagItem.h"

TagItem *UserDefinedTextTagItem::clone(QObject *parent) const
{
    return new UserDefinedTextTagItem(text(), description(), parent);
}
