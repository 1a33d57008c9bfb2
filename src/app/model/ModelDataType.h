#pragma once

#include "app/model/ModelAttributeTable.h"

#include <QList>
#include <QMetaType>
#include <QString>

enum class TagItemType : int;

// What the type number of a ModelDataType counts.
enum class ModelDataTypeCategory : int {
    TagField = 0,       // a TagItemType of the combined tag
    FileAttribute = 1,  // a FileAttributeType
    AudioAttribute = 2, // an AudioAttributeType
    None = 3,           // no data type
};

// One value of an audio file that the program shows, edits, searches or computes with: a tag
// field, a file attribute or an audio attribute. The column key of the tables, the key of the value
// cache and half of every selected cell. A value of two numbers; the default one is no data type.
class ModelDataType
{
public:
    ModelDataType() = default;
    ModelDataType(ModelDataTypeCategory category, int type) : _category(category), _type(type) {}
    ModelDataType(TagItemType type) : ModelDataType(ModelDataTypeCategory::TagField, static_cast<int>(type)) {}
    ModelDataType(FileAttributeType type)
        : ModelDataType(ModelDataTypeCategory::FileAttribute, static_cast<int>(type)) {}
    ModelDataType(AudioAttributeType type)
        : ModelDataType(ModelDataTypeCategory::AudioAttribute, static_cast<int>(type)) {}

    ModelDataTypeCategory category() const { return _category; }
    int type() const { return _type; }
    // A tag field, file attribute or audio attribute; the default value is none of them.
    bool isValid() const
    {
        return _category == ModelDataTypeCategory::TagField || _category == ModelDataTypeCategory::FileAttribute
               || _category == ModelDataTypeCategory::AudioAttribute;
    }

    bool operator==(const ModelDataType &other) const { return _category == other._category && _type == other._type; }
    bool operator!=(const ModelDataType &other) const { return !(*this == other); }
    // By category, then by type: tag fields, then file attributes, then audio attributes.
    bool operator<(const ModelDataType &other) const
    {
        return _category != other._category ? _category < other._category : _type < other._type;
    }

    // Every data type: the 126 tag fields, the 11 file attributes and the 12 audio attributes.
    static QList<ModelDataType> allDataTypes();
    // Every type of each category 0, 1 and 2 that the list names, in category order whatever the
    // order and repetitions of the list; other categories add nothing.
    static QList<ModelDataType> byTypeCategories(const QList<ModelDataTypeCategory> &categories);

    // Registers the meta type "ModelDataType" with its comparators, so that QVariants holding data
    // types compare by the rules above. Done at start-up; harmless to repeat.
    static void registerMetaType();

private:
    ModelDataTypeCategory _category = ModelDataTypeCategory::None;
    int _type = 0;
};

Q_DECLARE_METATYPE(ModelDataType)

// The category in the top byte, the type in the 24 bits below.
inline uint qHash(const ModelDataType &dataType, uint seed = 0) noexcept
{
    return ((uint(dataType.type()) & 0xFFFFFFu) | (uint(dataType.category()) << 24)) ^ seed;
}

// The display name of a data type, in lower case; empty for no data type.
QString toUiString(const ModelDataType &dataType);
// The display names of the attributes, in lower case; empty for a value outside the enumeration.
QString toUiString(FileAttributeType type);
QString toUiString(AudioAttributeType type);
