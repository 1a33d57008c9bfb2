/*
 * Gives the owner and bytes held by the base class a concrete item type that can copy itself.
 */
#include "tagutil/PrivateTagItem.h"

PrivateTagItem::PrivateTagItem(QObject *parent) : OwnedDataTagItem(parent) {}

PrivateTagItem::PrivateTagItem(const QString &owner, const QByteArray &data, QObject *parent)
    : OwnedDataTagItem(owner, data, parent)
{
}

TagItem *PrivateTagItem::clone(QObject *parent) const
{
    return new PrivateTagItem(owner(), data(), parent);
}
