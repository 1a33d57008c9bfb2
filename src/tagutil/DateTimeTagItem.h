#pragma once

#include "coreutil/PartialDateTime.h"
#include "tagutil/ValueTagItem.h"

extern template class ValueTagItem<PartialDateTime, TagItemDataType::DateTime>;

// A date and time of which only the leading parts may be known, as tags store them.
class DateTimeTagItem : public ValueTagItem<PartialDateTime, TagItemDataType::DateTime>
{
public:
    using ValueTagItem::ValueTagItem;

    const PartialDateTime &dateTime() const { return storedValue(); }
    void setDateTime(const PartialDateTime &value) { setStoredValue(value); }

    // The pattern of the display form and of the machine form; both put a colon before the milliseconds.
    static const QString displayPattern;
    static const QString dataPattern;

    // Every part is absent.
    bool isEmpty() const override;
    // The date is a less precise form of the other's.
    bool isTruncationOf(const TagItem *other) const override;
    // The display pattern for the empty format, the machine pattern for dataFormat, else the format
    // itself as pattern; the text ends before the first absent part.
    QString toString(const QString &format) const override;
    // Takes a PartialDateTime as it is, a QDateTime, QDate or QTime, an integer from 0 up as the year,
    // or a text in the machine pattern. A text is rejected when it gives no valid date or holds digits
    // beyond the parts it gives ("2001-5-3" would otherwise shrink to the year 2001).
    bool setValue(const QVariant &value) override;
};

#define QUAVERO_DECLARE_PLAIN_DATE_TIME_TAG_ITEM(Name) QUAVERO_DECLARE_PLAIN_TAG_ITEM(DateTimeTagItem, Name)
QUAVERO_PLAIN_DATE_TIME_TAG_ITEMS(QUAVERO_DECLARE_PLAIN_DATE_TIME_TAG_ITEM)
#undef QUAVERO_DECLARE_PLAIN_DATE_TIME_TAG_ITEM
