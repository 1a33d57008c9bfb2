/*
 * Compares, hashes and copies a key with its bytes; the macro list at the end defines the plain
 * leaf classes.
 */
#include "tagutil/UnknownDataTagItem.h"

UnknownDataTagItem::UnknownDataTagItem(QObject *parent) : TagItem(parent) {}

UnknownDataTagItem::UnknownDataTagItem(const QString &key, const QByteArray &data, QObject *parent)
    : TagItem(parent), _key(key), _data(data)
{
}

bool UnknownDataTagItem::isEqual(const TagItem *other) const
{
    const auto *item = asSameType<UnknownDataTagItem>(other);
    return item && item->_key == _key && item->_data == _data;
}

uint UnknownDataTagItem::equalityHash() const
{
    // Built from the type, key and bytes that isEqual compares, so equal items hash alike.
    return qHash(_data, qHash(_key, qHash(type())));
}

bool UnknownDataTagItem::isEmpty() const
{
    return _data.isEmpty();
}

// Leaves with fields of their own must copy those themselves.
void UnknownDataTagItem::copyValueFrom(const UnknownDataTagItem &other)
{
    _key = other._key;
    _data = other._data;
}

QUAVERO_PLAIN_UNKNOWN_DATA_TAG_ITEMS(QUAVERO_DEFINE_PLAIN_TAG_ITEM)
