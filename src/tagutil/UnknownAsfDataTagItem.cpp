/*
 * Adds three record numbers to the key and bytes of the base; equality and hash are inherited and
 * ignore them.
 */
#include "tagutil/UnknownAsfDataTagItem.h"

UnknownAsfDataTagItem::UnknownAsfDataTagItem(QObject *parent) : UnknownDataTagItem(parent) {}

UnknownAsfDataTagItem::UnknownAsfDataTagItem(const QString &key, const QByteArray &data, int valueType,
                                             int languageIndex, int streamNumber, QObject *parent)
    : UnknownDataTagItem(key, data, parent), _valueType(valueType), _languageIndex(languageIndex),
      _streamNumber(streamNumber)
{
}

TagItem *UnknownAsfDataTagItem::clone(QObject *parent) const
{
    // Passes each field by position: swapped ints would still compile, and a field left out would
    // be lost in copies.
    return new UnknownAsfDataTagItem(key(), data(), _valueType, _languageIndex, _streamNumber, parent);
}
