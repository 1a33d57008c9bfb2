/*
 * Copies lyrics with their text, description and language under a new parent.
 */
#include "tagutil/LyricsTagItem.h"

TagItem *LyricsTagItem::clone(QObject *parent) const
{
    return new LyricsTagItem(text(), description(), language(), parent);
}
