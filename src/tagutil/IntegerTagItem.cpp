/*
 * Turns whole-number tag values into decimal text, and takes them from loosely typed input that
 * setValue checks before it reaches setIntValue.
 */
#include "tagutil/IntegerTagItem.h"

#include "coreutil/PartialDateTime.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

template class ValueTagItem<int, TagItemDataType::Integer>;

QString IntegerTagItem::toString(const QString &) const
{
    // Track and disc numbers and counts are small, and writers ask for their texts in every save:
    // those texts are made once and shared.
    static const std::array<QString, 256> smallNumbers = [] {
        std::array<QString, 256> texts;
        for (std::size_t i = 0; i < texts.size(); ++i)
            texts[i] = QString::number(uint(i));
        return texts;
    }();
    const int value = intValue();
    // The sign is tested first, since a negative int cast to size_t would become a huge index. 255
    // still comes from the table, 256 is formatted anew.
    if (value >= 0 && std::size_t(value) < smallNumbers.size())
        return smallNumbers[std::size_t(value)];
    return QString::number(value);
}

bool IntegerTagItem::setValue(const QVariant &value)
{
    qlonglong number = -1;
    if (value.userType() == qMetaTypeId<PartialDateTime>()) {
        number = value.value<PartialDateTime>().year();
    } else {
        // NaN and infinity have no integer value, so they are refused before the conversion.
        if ((value.userType() == QMetaType::Double || value.userType() == QMetaType::Float)
            && !std::isfinite(value.toDouble()))
            return false;
        bool ok = false;
        number = value.toLongLong(&ok);
        if (!ok)
            return false;
    }
    // Checked in 64 bits, so that 2147483648 is rejected here instead of reaching the narrowing
    // cast.
    if (number < 0 || number > std::numeric_limits<int>::max())
        return false;
    setIntValue(static_cast<int>(number));
    return true;
}

QUAVERO_PLAIN_INTEGER_TAG_ITEMS(QUAVERO_DEFINE_PLAIN_TAG_ITEM)
