#include "tagutil/StringTagItem.h"

#include "coreutil/StringUtil.h"

template class ValueTagItem<QString, TagItemDataType::String>;

bool StringTagItem::isEmpty() const
{
    return text().trimmed().isEmpty();
}

bool StringTagItem::isTruncationOf(const TagItem *other) const
{
    if (!other || other->type() != type())
        return false;
    const QString &ownText = text();
    const QString otherText = other->toString(QString());
    if (ownText.size() > otherText.size())
        return false;
    // 7 against 007
    if (StringUtil::isNumericallyEqual(ownText, otherText))
        return true;
    // A fixed field of 30 characters cuts the text there, less a few trailing blanks or bytes.
    if (ownText.size() >= 27 && ownText.size() <= 30 && otherText.startsWith(ownText))
        return true;
    const QString ownIndex = StringUtil::indexString(ownText);
    const QString otherIndex = StringUtil::indexString(otherText);
    if (ownIndex == otherIndex)
        return true;
    // A prefix of 20 letters and digits or more is long enough not to be a different text.
    return ownIndex.size() >= 20 && otherIndex.startsWith(ownIndex);
}

QString StringTagItem::toString(const QString &) const
{
    return text();
}

bool StringTagItem::setValue(const QVariant &value)
{
    if (!value.canConvert<QString>())
        return false;
    setText(value.toString());
    return true;
}

QUAVERO_PLAIN_STRING_TAG_ITEMS(QUAVERO_DEFINE_PLAIN_TAG_ITEM)
