#pragma once

#include "tagutil/ValueTagItem.h"

extern template class ValueTagItem<double, TagItemDataType::FloatingPoint>;

// A floating-point value: the rating, a fraction from 0.0 to 1.0 into which the tag formats convert
// their own scales.
class FloatingPointTagItem : public ValueTagItem<double, TagItemDataType::FloatingPoint>
{
public:
    using ValueTagItem::ValueTagItem;

    double doubleValue() const { return storedValue(); }
    void setDoubleValue(double value) { setStoredValue(value); }

    // Fixed notation with 2 decimals for the display form, 6 for dataFormat, otherwise as many as the
    // format gives as a positive number (2 when it gives none).
    QString toString(const QString &format) const override;
    // Takes anything that converts to a number. A rating outside 0.0 to 1.0 (NaN included) is rejected,
    // so that an unreadable rating is kept as it was read rather than stored as a wrong one.
    bool setValue(const QVariant &value) override;
};

#define QUAVERO_DECLARE_PLAIN_FLOATING_POINT_TAG_ITEM(Name)                                             \
    QUAVERO_DECLARE_PLAIN_TAG_ITEM(FloatingPointTagItem, Name)
QUAVERO_PLAIN_FLOATING_POINT_TAG_ITEMS(QUAVERO_DECLARE_PLAIN_FLOATING_POINT_TAG_ITEM)
#undef QUAVERO_DECLARE_PLAIN_FLOATING_POINT_TAG_ITEM
