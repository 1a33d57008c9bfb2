#pragma once

#include <QByteArray>
#include <QString>

// The data types of ASF attributes, as stored in their 16-bit type field.
enum class AsfAttributeDataType : int {
    UnicodeString = 0,
    ByteArray = 1,
    Bool = 2,
    DWord = 3,
    QWord = 4,
    Word = 5,
    Guid = 6,
};

// One named attribute as the Extended Content Description, Metadata and Metadata Library objects
// store it. The value bytes are kept as stored; dataType holds the stored type field, which may lie
// outside AsfAttributeDataType in a damaged file. languageIndex and streamNumber are 0 in the
// Extended Content Description Object, which has neither.
struct AsfAttribute
{
    AsfAttribute() = default;
    AsfAttribute(const QString &name, const QByteArray &value, int dataType, int languageIndex = 0,
                 int streamNumber = 0);

    QString name;
    QByteArray value;
    int dataType = int(AsfAttributeDataType::UnicodeString);
    int languageIndex = 0;
    int streamNumber = 0;
    // The image bytes of a large cover, read into an array of their own so that the cover takes them
    // without a copy; value then holds the cover's fields before them. Empty for every other value.
    QByteArray image;

    bool operator==(const AsfAttribute &other) const;
    bool operator!=(const AsfAttribute &other) const { return !(*this == other); }
};
