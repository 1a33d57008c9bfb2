#pragma once

#include "tagutil/StringTagItem.h"

// A text field that a tag format read but could not map to a tag item type: the text and the field's
// key in the format, kept so that the same format's writer writes it back. Each format has its own
// leaf class.
class UnknownStringTagItem : public StringTagItem
{
public:
    explicit UnknownStringTagItem(QObject *parent = nullptr);
    // The key comes first, although the text is the item's value.
    UnknownStringTagItem(const QString &key, const QString &text, QObject *parent = nullptr);

    const QString &key() const { return _key; }
    void setKey(const QString &key) { _key = key; }

    // Same type, the same text and the same key (case counts); the extra fields of the leaves do not count.
    bool isEqual(const TagItem *other) const override;
    uint equalityHash() const override;
    // The text rule of string items, for two fields of the same key only: a field is never taken for a
    // cut-off copy of another field.
    bool isTruncationOf(const TagItem *other) const override;

protected:
    void copyValueFrom(const UnknownStringTagItem &other);

private:
    QString _key;
};

#define QUAVERO_DECLARE_PLAIN_UNKNOWN_STRING_TAG_ITEM(Name)                                             \
    QUAVERO_DECLARE_PLAIN_TAG_ITEM(UnknownStringTagItem, Name)
QUAVERO_PLAIN_UNKNOWN_STRING_TAG_ITEMS(QUAVERO_DECLARE_PLAIN_UNKNOWN_STRING_TAG_ITEM)
#undef QUAVERO_DECLARE_PLAIN_UNKNOWN_STRING_TAG_ITEM
