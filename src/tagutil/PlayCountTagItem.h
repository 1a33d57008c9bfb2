#pragma once

#include "tagutil/ValueTagItem.h"

extern template class ValueTagItem<quint64, TagItemDataType::Integer>;

// How often the file was played. Players keep counters of up to 64 bits, so the count is one too:
// a smaller one would change a count at every save.
class PlayCountTagItem final : public ValueTagItem<quint64, TagItemDataType::Integer>
{
public:
    using ValueTagItem::ValueTagItem;

    quint64 count() const { return storedValue(); }
    void setCount(quint64 count) { setStoredValue(count); }

    TagItem *clone(QObject *parent) const override;
    TagItemType type() const override { return TagItemType::PlayCount; }
    // The decimal number.
    QString toString(const QString &format) const override;
    // Takes a whole number from 0 up to 2^64-1, given as number or text; anything else is rejected.
    bool setValue(const QVariant &value) override;
};
