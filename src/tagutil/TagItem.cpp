#include "tagutil/TagItem.h"

#include "tagutil/ArtworkTagItem.h"
#include "tagutil/BooleanTagItem.h"
#include "tagutil/CommentTagItem.h"
#include "tagutil/DateTimeTagItem.h"
#include "tagutil/DiscTocTagItem.h"
#include "tagutil/EncapsulatedObjectTagItem.h"
#include "tagutil/EventTimingTagItem.h"
#include "tagutil/FileIdentifierTagItem.h"
#include "tagutil/FloatingPointTagItem.h"
#include "tagutil/IntegerTagItem.h"
#include "tagutil/InvolvedPeopleListTagItem.h"
#include "tagutil/LanguageTagItem.h"
#include "tagutil/LyricsTagItem.h"
#include "tagutil/PrivateTagItem.h"
#include "tagutil/ReleaseCountryTagItem.h"
#include "tagutil/ScriptTagItem.h"
#include "tagutil/StringTagItem.h"
#include "tagutil/SynchronizedLyricsTagItem.h"
#include "tagutil/UnknownAsfDataTagItem.h"
#include "tagutil/UnknownAsfStringTagItem.h"
#include "tagutil/UnknownDataTagItem.h"
#include "tagutil/UnknownId3v2DataTagItem.h"
#include "tagutil/UnknownMp4StringTagItem.h"
#include "tagutil/UnknownStringTagItem.h"
#include "tagutil/UserDefinedLinkTagItem.h"
#include "tagutil/UserDefinedTextTagItem.h"
#include "tagutil/VolumeAdjustmentTagItem.h"

const QString TagItem::dataFormat = QStringLiteral("[data]");

TagItem::TagItem(QObject *parent) : QObject(parent) {}

bool TagItem::isEmpty() const
{
    return false;
}

bool TagItem::isTruncationOf(const TagItem *) const
{
    return false;
}

bool TagItem::hasStringRepresentation() const
{
    return false;
}

QString TagItem::toString(const QString &) const
{
    return QString();
}

bool TagItem::hasValue() const
{
    return false;
}

QVariant TagItem::value() const
{
    return QVariant();
}

bool TagItem::setValue(const QVariant &)
{
    return false;
}

TagItemDataType TagItem::dataType() const
{
    return TagItemDataType::Other;
}

// The registry is filled here, on first use, by naming every leaf class of the type table. Prototypes
// that registered themselves through static objects in their own source files would be dropped by
// the linker from a static library whenever nothing else in those files is referenced. It is
// indexed by type number, for the lookups made for every item read or created.
const TagItem *TagItem::_prototype(TagItemType type)
{
    struct Registry
    {
        const TagItem *items[tagItemTypeCount] = {};
    };
    static const Registry registry = [] {
        Registry prototypes;
#define QUAVERO_REGISTER_PROTOTYPE(number, name, ...) Prototype<name##TagItem>::registerIn(prototypes.items);
        QUAVERO_TAG_ITEM_TYPES(QUAVERO_REGISTER_PROTOTYPE)
#undef QUAVERO_REGISTER_PROTOTYPE
        return prototypes;
    }();
    const int number = static_cast<int>(type);
    return number >= 0 && number < tagItemTypeCount ? registry.items[number] : nullptr;
}

TagItem *TagItem::create(TagItemType type, QObject *parent)
{
    const TagItem *prototype = _prototype(type);
    return prototype ? prototype->clone(parent) : nullptr;
}

bool TagItem::hasStringRepresentation(TagItemType type)
{
    const TagItem *prototype = _prototype(type);
    return prototype && prototype->hasStringRepresentation();
}

TagItemDataType TagItem::dataType(TagItemType type)
{
    const TagItem *prototype = _prototype(type);
    return prototype ? prototype->dataType() : TagItemDataType::Other;
}

QList<TagItemType> TagItem::byCategory(TagItemCategory category)
{
#define QUAVERO_CATEGORY_TYPES(number, name, displayNameId, ...) QList<TagItemType>{__VA_ARGS__},
    static const QList<TagItemType> lists[] = {QUAVERO_TAG_ITEM_CATEGORIES(QUAVERO_CATEGORY_TYPES)};
#undef QUAVERO_CATEGORY_TYPES
    static_assert(sizeof(lists) / sizeof(lists[0]) == tagItemCategoryCount);

    const int number = static_cast<int>(category);
    if (number < 0 || number >= tagItemCategoryCount)
        return QList<TagItemType>();
    return lists[number];
}

bool TagItem::areEqual(const QList<const TagItem *> &a, const QList<const TagItem *> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!a.at(i) || !b.at(i)) {
            if (a.at(i) || b.at(i))
                return false;
        } else if (!a.at(i)->isEqual(b.at(i))) {
            return false;
        }
    }
    return true;
}
