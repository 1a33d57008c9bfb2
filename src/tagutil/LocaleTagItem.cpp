/*
 * Keeps an enumeration value and its code in step: setValue resolves the input to a value, derives
 * the stored code from it and writes both, while subclasses supply the tables through virtual
 * methods. Zero stands for no particular value.
 */
#include "tagutil/LocaleTagItem.h"

LocaleTagItem::LocaleTagItem(int localeValue, const QString &code, QObject *parent)
    : StringTagItem(code, parent), _localeValue(localeValue)
{
}

bool LocaleTagItem::isEqual(const TagItem *other) const
{
    const auto *item = asSameType<LocaleTagItem>(other);
    return item && StringTagItem::isEqual(other) && item->_localeValue == _localeValue;
}

uint LocaleTagItem::equalityHash() const
{
    return qHash(_localeValue, StringTagItem::equalityHash());
}

QString LocaleTagItem::toString(const QString &format) const
{
    return format.isEmpty() ? displayName(_localeValue) : code(_localeValue, format);
}

bool LocaleTagItem::setValue(const QVariant &value)
{
    int localeValue = 0;
    if (value.userType() == enumerationMetaType()) {
        localeValue = value.toInt();
    } else if (value.canConvert<QString>()) {
        const QString text = value.toString().trimmed();
        // A blank text skips the lookup and leaves localeValue at 0, which clears the item below;
        // 0 out of the lookup means an unknown code.
        if (!text.isEmpty()) {
            localeValue = valueOfCode(text);
            if (localeValue == 0)
                return false;
        }
    } else {
        return false;
    }
    // The code is derived from the value rather than taken from the input, so a language given as
    // "de" is stored as "deu".
    const QString storedCode = localeValue == 0 ? QString() : code(localeValue, storedCodeFormat());
    if (localeValue != 0 && storedCode.isEmpty())
        return false;
    // Value and text change after the last check, so a rejected input leaves both as they were.
    _localeValue = localeValue;
    setText(storedCode);
    return true;
}

void LocaleTagItem::copyValueFrom(const LocaleTagItem &other)
{
    StringTagItem::copyValueFrom(other);
    _localeValue = other._localeValue;
}
