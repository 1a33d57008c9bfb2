#pragma once

#include "tagutil/ValueTagItem.h"

extern template class ValueTagItem<bool, TagItemDataType::Boolean>;

// A flag such as "part of compilation". The value class of the boolean leaves.
class BooleanTagItem : public ValueTagItem<bool, TagItemDataType::Boolean>
{
public:
    using ValueTagItem::ValueTagItem;

    bool boolValue() const { return storedValue(); }
    void setBoolValue(bool value) { setStoredValue(value); }

    // "1" or "0" for dataFormat, the capitalised catalogue word "yes" or "no" for any other format.
    QString toString(const QString &format) const override;
    // Takes a bool, or a text that reads "true", "yes", "on", "1", "false", "no", "off" or "0" in any
    // case once trimmed; rejects any other text and every other type, numbers included.
    bool setValue(const QVariant &value) override;

    // The display words, for editors that offer the two values.
    static QString displayText(bool value);
};

#define QUAVERO_DECLARE_PLAIN_BOOLEAN_TAG_ITEM(Name) QUAVERO_DECLARE_PLAIN_TAG_ITEM(BooleanTagItem, Name)
QUAVERO_PLAIN_BOOLEAN_TAG_ITEMS(QUAVERO_DECLARE_PLAIN_BOOLEAN_TAG_ITEM)
#undef QUAVERO_DECLARE_PLAIN_BOOLEAN_TAG_ITEM
