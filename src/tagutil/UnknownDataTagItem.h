#pragma once

#include "tagutil/TagItem.h"

#include <QByteArray>

// A binary field that a tag format read but could not map to a tag item type: its key in the format
// and its bytes, unchanged, so that the same format's writer writes it back. Each format has its own
// leaf class, so that a writer recognises its own leftovers and ignores those of other formats.
class UnknownDataTagItem : public TagItem
{
public:
    explicit UnknownDataTagItem(QObject *parent = nullptr);
    UnknownDataTagItem(const QString &key, const QByteArray &data, QObject *parent = nullptr);

    const QString &key() const { return _key; }
    void setKey(const QString &key) { _key = key; }
    const QByteArray &data() const { return _data; }
    void setData(const QByteArray &data) { _data = data; }

    // Same type, the same key (case counts) and the same bytes; the extra fields of the leaves do not count.
    bool isEqual(const TagItem *other) const override;
    uint equalityHash() const override;
    // No bytes; the key does not count.
    bool isEmpty() const override;

protected:
    void copyValueFrom(const UnknownDataTagItem &other);

private:
    QString _key;
    QByteArray _data;
};

#define QUAVERO_DECLARE_PLAIN_UNKNOWN_DATA_TAG_ITEM(Name) QUAVERO_DECLARE_PLAIN_TAG_ITEM(UnknownDataTagItem, Name)
QUAVERO_PLAIN_UNKNOWN_DATA_TAG_ITEMS(QUAVERO_DECLARE_PLAIN_UNKNOWN_DATA_TAG_ITEM)
#undef QUAVERO_DECLARE_PLAIN_UNKNOWN_DATA_TAG_ITEM
