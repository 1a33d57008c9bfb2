/*
 * Turns flags into text and back: the machine form is a digit that setValue() accepts again, while
 * the display form comes from the message catalogue.
 */
#include "tagutil/BooleanTagItem.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

// Matches the extern template declaration in the header, so the shared base is instantiated once,
// here.
template class ValueTagItem<bool, TagItemDataType::Boolean>;

QString BooleanTagItem::toString(const QString &format) const
{
    if (format == dataFormat)
        return boolValue() ? QStringLiteral("1") : QStringLiteral("0");
    return displayText(boolValue());
}

QString BooleanTagItem::displayText(bool value)
{
    return UiString(value ? 0x746995fb_msg : 0xdf6b1d6e_msg).toString(true);
}

bool BooleanTagItem::setValue(const QVariant &value)
{
    if (value.userType() == QMetaType::Bool) {
        setBoolValue(value.toBool());
        return true;
    }
    // Texts aren't left to QVariant::toBool(), which would turn "no" and "off" into true.
    if (value.userType() != QMetaType::QString)
        return false;
    const QString text = value.toString().trimmed().toLower();
    static const QStringList trueTexts = {QStringLiteral("true"), QStringLiteral("yes"), QStringLiteral("on"),
                                          QStringLiteral("1")};
    static const QStringList falseTexts = {QStringLiteral("false"), QStringLiteral("no"), QStringLiteral("off"),
                                           QStringLiteral("0")};
    // Rejecting before storing keeps the old value; past this check, a text missing from trueTexts
    // means false, as " Off " does.
    if (!trueTexts.contains(text) && !falseTexts.contains(text))
        return false;
    setBoolValue(trueTexts.contains(text));
    return true;
}

QUAVERO_PLAIN_BOOLEAN_TAG_ITEMS(QUAVERO_DEFINE_PLAIN_TAG_ITEM)
