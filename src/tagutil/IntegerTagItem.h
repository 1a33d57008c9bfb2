#pragma once

#include "tagutil/ValueTagItem.h"

extern template class ValueTagItem<int, TagItemDataType::Integer>;

// A count or number such as the track number or the play count. Its unit and scale are those of
// the tag formats that read and write it.
class IntegerTagItem : public ValueTagItem<int, TagItemDataType::Integer>
{
public:
    using ValueTagItem::ValueTagItem;

    int intValue() const { return storedValue(); }
    void setIntValue(int value) { setStoredValue(value); }

    // The decimal number, whatever the format.
    QString toString(const QString &format) const override;
    // Takes a whole number from 0 up, given as number or text, or the year of a PartialDateTime. A text
    // that is no number, a negative number and a date without a year are rejected.
    bool setValue(const QVariant &value) override;
};

#define QUAVERO_DECLARE_PLAIN_INTEGER_TAG_ITEM(Name) QUAVERO_DECLARE_PLAIN_TAG_ITEM(IntegerTagItem, Name)
QUAVERO_PLAIN_INTEGER_TAG_ITEMS(QUAVERO_DECLARE_PLAIN_INTEGER_TAG_ITEM)
#undef QUAVERO_DECLARE_PLAIN_INTEGER_TAG_ITEM
