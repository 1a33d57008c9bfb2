/*
 * Lists the data types and finds their display names. Both work on a category and a type number
 * counted from 0, so the numbers of each enumeration must run without gaps up to its count. A name
 * is found by category first, then by the overload for that enumeration. The comparators are
 * registered at program start and need no call from the users of the lists.
 */
#include "app/model/ModelDataType.h"

#include "coreutil/UiString.h"
#include "tagutil/TagItemType.h"

namespace {

void registerModelDataType()
{
    ModelDataType::registerMetaType();
}

// The number of types of each valid category.
int typeCount(ModelDataTypeCategory category)
{
    switch (category) {
    case ModelDataTypeCategory::TagField:
        return tagItemTypeCount;
    case ModelDataTypeCategory::FileAttribute:
        return fileAttributeTypeCount;
    case ModelDataTypeCategory::AudioAttribute:
        return audioAttributeTypeCount;
    case ModelDataTypeCategory::None:
        // No data type has no numbers to count, so a loop up to this result adds nothing.
        break;
    }
    return 0;
}

} // namespace

// QVariants of data types compare through the registered comparators: register them as soon as the
// program holds this code (AppResources registers them again, which keeps this file linked).
Q_CONSTRUCTOR_FUNCTION(registerModelDataType)

void ModelDataType::registerMetaType()
{
    // The initialiser of a static runs once, so the call at start-up and later ones together
    // register the comparators a single time.
    static const bool registered = [] {
        qRegisterMetaType<ModelDataType>("ModelDataType");
        return QMetaType::registerComparators<ModelDataType>();
    }();
    Q_UNUSED(registered)
}

QList<ModelDataType> ModelDataType::allDataTypes()
{
    static const QList<ModelDataType> all = byTypeCategories(
        {ModelDataTypeCategory::TagField, ModelDataTypeCategory::FileAttribute, ModelDataTypeCategory::AudioAttribute});
    return all;
}

QList<ModelDataType> ModelDataType::byTypeCategories(const QList<ModelDataTypeCategory> &categories)
{
    QList<ModelDataType> result;
    // The fixed order drives the loop and the argument is only asked for membership:
    // {AudioAttribute, TagField, TagField} gives the tag fields once, then the audio attributes.
    for (const ModelDataTypeCategory category :
         {ModelDataTypeCategory::TagField, ModelDataTypeCategory::FileAttribute, ModelDataTypeCategory::AudioAttribute}) {
        if (!categories.contains(category))
            continue;
        const int count = typeCount(category);
        result.reserve(result.size() + count);
        for (int type = 0; type < count; ++type)
            result.append(ModelDataType(category, type));
    }
    return result;
}

QString toUiString(const ModelDataType &dataType)
{
    switch (dataType.category()) {
    case ModelDataTypeCategory::TagField:
        return toUiString(static_cast<TagItemType>(dataType.type()));
    case ModelDataTypeCategory::FileAttribute:
        return toUiString(static_cast<FileAttributeType>(dataType.type()));
    case ModelDataTypeCategory::AudioAttribute:
        return toUiString(static_cast<AudioAttributeType>(dataType.type()));
    case ModelDataTypeCategory::None:
        break;
    }
    return QString();
}

QString toUiString(FileAttributeType type)
{
// Picks the id column of the attribute table. The ids stand in table order and are indexed by the
// enumeration value, so the rows must follow the values from 0; the assertion checks their number,
// not their order.
#define QUAVERO_DISPLAY_NAME_ID(value, enumerator, name, id) id,
    static const quint32 ids[] = {QUAVERO_FILE_ATTRIBUTE_TYPES(QUAVERO_DISPLAY_NAME_ID)};
#undef QUAVERO_DISPLAY_NAME_ID
    static_assert(sizeof(ids) / sizeof(ids[0]) == fileAttributeTypeCount);
    const int value = static_cast<int>(type);
    // The value may come from a cast of any type number, so it is checked before it indexes the
    // array.
    if (value < 0 || value >= fileAttributeTypeCount)
        return QString();
    return UiString(ids[value]).toString(false);
}

QString toUiString(AudioAttributeType type)
{
#define QUAVERO_DISPLAY_NAME_ID(value, enumerator, name, id) id,
    static const quint32 ids[] = {QUAVERO_AUDIO_ATTRIBUTE_TYPES(QUAVERO_DISPLAY_NAME_ID)};
#undef QUAVERO_DISPLAY_NAME_ID
    static_assert(sizeof(ids) / sizeof(ids[0]) == audioAttributeTypeCount);
    const int value = static_cast<int>(type);
    if (value < 0 || value >= audioAttributeTypeCount)
        return QString();
    return UiString(ids[value]).toString(false);
}
