#pragma once

#include "tagutil/ValueTagItem.h"

extern template class ValueTagItem<QString, TagItemDataType::String>;

// A free-text field: title, artist, identifiers, web links. The value class of the plain string leaves
// and the base of the text items with extra fields and of the unknown text fields. Texts are kept as
// given: no length limit, no normalisation, no validation; two texts are equal code unit by code unit.
class StringTagItem : public ValueTagItem<QString, TagItemDataType::String>
{
public:
    using ValueTagItem::ValueTagItem;

    const QString &text() const { return storedValue(); }
    void setText(const QString &text) { setStoredValue(text); }

    // The text is blank after trimming.
    bool isEmpty() const override;
    // Whether the text is a shortened or normalised copy of the other item's display text, as a tag
    // format with a length limit or a restricted character set leaves it.
    bool isTruncationOf(const TagItem *other) const override;
    // The text, whatever the format.
    QString toString(const QString &format) const override;
    // Takes every value that Qt converts to text.
    bool setValue(const QVariant &value) override;
};

#define QUAVERO_DECLARE_PLAIN_STRING_TAG_ITEM(Name) QUAVERO_DECLARE_PLAIN_TAG_ITEM(StringTagItem, Name)
QUAVERO_PLAIN_STRING_TAG_ITEMS(QUAVERO_DECLARE_PLAIN_STRING_TAG_ITEM)
#undef QUAVERO_DECLARE_PLAIN_STRING_TAG_ITEM
