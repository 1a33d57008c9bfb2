#include "tagutil/PlayCountTagItem.h"

#include <cmath>

template class ValueTagItem<quint64, TagItemDataType::Integer>;

TagItem *PlayCountTagItem::clone(QObject *parent) const
{
    auto *item = new PlayCountTagItem(parent);
    item->copyValueFrom(*this);
    return item;
}

QString PlayCountTagItem::toString(const QString &) const
{
    return QString::number(count());
}

bool PlayCountTagItem::setValue(const QVariant &value)
{
    if (value.userType() == QMetaType::Double || value.userType() == QMetaType::Float) {
        const double number = value.toDouble();
        // 2^64 is the first double that no longer fits.
        if (!std::isfinite(number) || number < 0 || number >= 18446744073709551616.0 || std::trunc(number) != number)
            return false;
        setCount(static_cast<quint64>(number));
        return true;
    }
    // Any other number as its decimal text, which a minus sign makes invalid.
    bool ok = false;
    const quint64 number = value.toString().trimmed().toULongLong(&ok, 10);
    if (!ok || value.toString().trimmed().startsWith(QLatin1Char('-')))
        return false;
    setCount(number);
    return true;
}
