#include "tagutil/IntegerTagItem.h"

#include "coreutil/PartialDateTime.h"

#include <cmath>
#include <limits>

template class ValueTagItem<int, TagItemDataType::Integer>;

QString IntegerTagItem::toString(const QString &) const
{
    return QString::number(intValue());
}

bool IntegerTagItem::setValue(const QVariant &value)
{
    qlonglong number = -1;
    if (value.userType() == qMetaTypeId<PartialDateTime>()) {
        number = value.value<PartialDateTime>().year();
    } else {
        if ((value.userType() == QMetaType::Double || value.userType() == QMetaType::Float)
            && !std::isfinite(value.toDouble()))
            return false;
        bool ok = false;
        number = value.toLongLong(&ok);
        if (!ok)
            return false;
    }
    if (number < 0 || number > std::numeric_limits<int>::max())
        return false;
    setIntValue(static_cast<int>(number));
    return true;
}

QUAVERO_PLAIN_INTEGER_TAG_ITEMS(QUAVERO_DEFINE_PLAIN_TAG_ITEM)
