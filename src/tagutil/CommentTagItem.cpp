/*
 * Copies a comment by passing its three parts to a new item.
 */
#include "tagutil/CommentTagItem.h"

TagItem *CommentTagItem::clone(QObject *parent) const
{
    return new CommentTagItem(text(), description(), language(), parent);
}
