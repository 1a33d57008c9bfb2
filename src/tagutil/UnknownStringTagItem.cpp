/*
 * Extends the equality, hash, truncation and copy rules of string items by a key, and defines the
 * plain leaf classes.
 */
#include "tagutil/UnknownStringTagItem.h"

UnknownStringTagItem::UnknownStringTagItem(QObject *parent) : StringTagItem(parent) {}

UnknownStringTagItem::UnknownStringTagItem(const QString &key, const QString &text, QObject *parent)
    : StringTagItem(text, parent), _key(key)
{
}

bool UnknownStringTagItem::isEqual(const TagItem *other) const
{
    const auto *item = asSameType<UnknownStringTagItem>(other);
    return item && StringTagItem::isEqual(other) && item->_key == _key;
}

uint UnknownStringTagItem::equalityHash() const
{
    return qHash(_key, StringTagItem::equalityHash());
}

bool UnknownStringTagItem::isTruncationOf(const TagItem *other) const
{
    const auto *item = asSameType<UnknownStringTagItem>(other);
    // The key decides first: "abc" under one key is no truncation of "abcdef" under another.
    return item && item->_key == _key && StringTagItem::isTruncationOf(other);
}

void UnknownStringTagItem::copyValueFrom(const UnknownStringTagItem &other)
{
    // The qualifier is needed: the bare name would find this function again and recurse without
    // end.
    StringTagItem::copyValueFrom(other);
    _key = other._key;
}

QUAVERO_PLAIN_UNKNOWN_STRING_TAG_ITEMS(QUAVERO_DEFINE_PLAIN_TAG_ITEM)
