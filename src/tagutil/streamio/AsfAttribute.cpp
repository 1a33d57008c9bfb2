/*
 * Builds attributes from their stored fields, leaving image empty, and compares them by stored
 * form without decoding the value.
 */
#include "tagutil/streamio/AsfAttribute.h"

AsfAttribute::AsfAttribute(const QString &name, const QByteArray &value, int dataType, int languageIndex,
                           int streamNumber)
    : name(name), value(value), dataType(dataType), languageIndex(languageIndex), streamNumber(streamNumber)
{
}

bool AsfAttribute::operator==(const AsfAttribute &other) const
{
    // The number 1 held as a Word (type 5) and as a DWord (type 3) compares unequal; names match
    // case-sensitively.
    return name == other.name && value == other.value && dataType == other.dataType
           && languageIndex == other.languageIndex && streamNumber == other.streamNumber;
}
