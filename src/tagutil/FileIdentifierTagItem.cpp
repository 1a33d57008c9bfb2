/*
 * Passes owner and identifier bytes on to the base class, which holds them, and copies an item by
 * constructing a new one from these two.
 */
#include "tagutil/FileIdentifierTagItem.h"

FileIdentifierTagItem::FileIdentifierTagItem(QObject *parent) : OwnedDataTagItem(parent) {}

FileIdentifierTagItem::FileIdentifierTagItem(const QString &owner, const QByteArray &identifier, QObject *parent)
    : OwnedDataTagItem(owner, identifier, parent)
{
}

TagItem *FileIdentifierTagItem::clone(QObject *parent) const
{
    return new FileIdentifierTagItem(owner(), identifier(), parent);
}
