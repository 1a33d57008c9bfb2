/*
 * Adds a language index and a stream number to a keyed text; items that differ only in these
 * numbers compare equal.
 */
#include "tagutil/UnknownAsfStringTagItem.h"

UnknownAsfStringTagItem::UnknownAsfStringTagItem(QObject *parent) : UnknownStringTagItem(parent) {}

UnknownAsfStringTagItem::UnknownAsfStringTagItem(const QString &key, const QString &text, int languageIndex,
                                                 int streamNumber, QObject *parent)
    : UnknownStringTagItem(key, text, parent), _languageIndex(languageIndex), _streamNumber(streamNumber)
{
}

TagItem *UnknownAsfStringTagItem::clone(QObject *parent) const
{
    // The copy goes to the given parent, not to this item's own.
    return new UnknownAsfStringTagItem(key(), text(), _languageIndex, _streamNumber, parent);
}
