/*
 * Writes a number with a chosen count of decimals and takes a new one only after it has converted
 * and, for a rating, passed a range check.
 */
#include "tagutil/FloatingPointTagItem.h"

template class ValueTagItem<double, TagItemDataType::FloatingPoint>;

QString FloatingPointTagItem::toString(const QString &format) const
{
    int decimals = 2;
    if (format == dataFormat) {
        decimals = 6;
    } else if (!format.isEmpty()) {
        bool ok = false;
        const int number = format.toInt(&ok);
        // For 0.5 the format "3" gives "0.500"; "0", "-1" or "abc" leave the 2 decimals.
        if (ok && number > 0)
            decimals = number;
    }
    return QString::number(doubleValue(), 'f', decimals);
}

bool FloatingPointTagItem::setValue(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return false;
    // The negated form also refuses NaN, for which both comparisons are false.
    if (type() == TagItemType::Rating && !(number >= 0.0 && number <= 1.0))
        return false;
    setDoubleValue(number);
    return true;
}

QUAVERO_PLAIN_FLOATING_POINT_TAG_ITEMS(QUAVERO_DEFINE_PLAIN_TAG_ITEM)
