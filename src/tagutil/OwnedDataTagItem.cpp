/*
 * Stores an owner text with its bytes, and compares and hashes the two together with the item
 * type.
 */
#include "tagutil/OwnedDataTagItem.h"

OwnedDataTagItem::OwnedDataTagItem(QObject *parent) : TagItem(parent) {}

OwnedDataTagItem::OwnedDataTagItem(const QString &owner, const QByteArray &data, QObject *parent)
    : TagItem(parent), _owner(owner), _data(data)
{
}

bool OwnedDataTagItem::isEqual(const TagItem *other) const
{
    const auto *item = asSameType<OwnedDataTagItem>(other);
    return item && item->_owner == _owner && item->_data == _data;
}

uint OwnedDataTagItem::equalityHash() const
{
    // Chains type, owner and bytes, the parts isEqual compares, so equal items hash alike.
    return qHash(_data, qHash(_owner, qHash(type())));
}

bool OwnedDataTagItem::isEmpty() const
{
    return _data.isEmpty();
}
