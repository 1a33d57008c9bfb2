/*
 * Copies, compares and hashes an embedded file by all four of its fields, while only the bytes
 * decide whether it is empty.
 */
#include "tagutil/EncapsulatedObjectTagItem.h"

EncapsulatedObjectTagItem::EncapsulatedObjectTagItem(QObject *parent) : TagItem(parent) {}

TagItem *EncapsulatedObjectTagItem::clone(QObject *parent) const
{
    auto *item = new EncapsulatedObjectTagItem(parent);
    // The constructor takes the parent alone, so a field not assigned here would be missing from
    // every copy.
    item->_mimeType = _mimeType;
    item->_fileName = _fileName;
    item->_description = _description;
    item->_data = _data;
    return item;
}

bool EncapsulatedObjectTagItem::isEqual(const TagItem *other) const
{
    const auto *item = asSameType<EncapsulatedObjectTagItem>(other);
    return item && item->_mimeType == _mimeType && item->_fileName == _fileName
           && item->_description == _description && item->_data == _data;
}

uint EncapsulatedObjectTagItem::equalityHash() const
{
    // Each hash seeds the next, over the same fields that isEqual compares.
    return qHash(_data, qHash(_description, qHash(_fileName, qHash(_mimeType, qHash(type())))));
}

bool EncapsulatedObjectTagItem::isEmpty() const
{
    return _data.isEmpty();
}
