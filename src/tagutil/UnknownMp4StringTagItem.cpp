/*
 * Adds two strings, mean and name, to a keyed text; neither counts for equality.
 */
#include "tagutil/UnknownMp4StringTagItem.h"

UnknownMp4StringTagItem::UnknownMp4StringTagItem(QObject *parent) : UnknownStringTagItem(parent) {}

UnknownMp4StringTagItem::UnknownMp4StringTagItem(const QString &key, const QString &text, const QString &mean,
                                                 const QString &name, QObject *parent)
    : UnknownStringTagItem(key, text, parent), _mean(mean), _name(name)
{
}

TagItem *UnknownMp4StringTagItem::clone(QObject *parent) const
{
    // Four strings in a row: a swapped order would compile unnoticed.
    return new UnknownMp4StringTagItem(key(), text(), _mean, _name, parent);
}
