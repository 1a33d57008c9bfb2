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
#include "tagutil/PlayCountTagItem.h"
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

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QUAVERO_REUSE_ITEM_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUAVERO_REUSE_ITEM_BLOCKS 0
#endif
#endif
#ifndef QUAVERO_REUSE_ITEM_BLOCKS
#define QUAVERO_REUSE_ITEM_BLOCKS 1
#endif

namespace {

#if QUAVERO_REUSE_ITEM_BLOCKS
// The blocks of the small items a thread freed, by size class, for its next items. glibc keeps
// only seven free blocks per size for a thread; a file brings dozens of items, which all go at
// once when its tags are dropped. Plain data: there in every thread without construction, and
// still there while the thread's other objects are destroyed at its end.
struct FreeItemBlocks
{
    static constexpr std::size_t granule = 16;
    static constexpr std::size_t classCount = 8; // blocks up to 128 bytes
    static constexpr int maxPerClass = 128;

    struct Block
    {
        Block *next;
    };

    Block *heads[classCount];
    int counts[classCount];
    bool drainSet;
    bool closed; // the thread ends: blocks go back to the heap
};

thread_local FreeItemBlocks freeItemBlocks = {};

// Gives the kept blocks back to the heap when the thread ends.
struct FreeItemBlocksDrain
{
    ~FreeItemBlocksDrain()
    {
        FreeItemBlocks &blocks = freeItemBlocks;
        blocks.closed = true;
        for (std::size_t c = 0; c < FreeItemBlocks::classCount; ++c) {
            while (FreeItemBlocks::Block *block = blocks.heads[c]) {
                blocks.heads[c] = block->next;
                ::operator delete(block);
            }
            blocks.counts[c] = 0;
        }
    }
};

// Made once per thread, on the first block kept, so that its end drains the blocks.
void setFreeItemBlocksDrain()
{
    thread_local FreeItemBlocksDrain drain;
    (void)drain;
    freeItemBlocks.drainSet = true;
}
#endif

} // namespace

void *TagItem::operator new(std::size_t size)
{
#if QUAVERO_REUSE_ITEM_BLOCKS
    const std::size_t sizeClass = (size - 1) / FreeItemBlocks::granule;
    if (size > 0 && sizeClass < FreeItemBlocks::classCount) {
        FreeItemBlocks &blocks = freeItemBlocks;
        if (FreeItemBlocks::Block *block = blocks.heads[sizeClass]) {
            blocks.heads[sizeClass] = block->next;
            --blocks.counts[sizeClass];
            return block;
        }
        // Every block of a class has the class's full size: any item of the class fits it later.
        return ::operator new((sizeClass + 1) * FreeItemBlocks::granule);
    }
#endif
    return ::operator new(size);
}

void TagItem::operator delete(void *block, std::size_t size) noexcept
{
    if (!block)
        return;
#if QUAVERO_REUSE_ITEM_BLOCKS
    const std::size_t sizeClass = (size - 1) / FreeItemBlocks::granule;
    if (size > 0 && sizeClass < FreeItemBlocks::classCount) {
        FreeItemBlocks &blocks = freeItemBlocks;
        if (!blocks.closed && blocks.counts[sizeClass] < FreeItemBlocks::maxPerClass) {
            if (!blocks.drainSet)
                setFreeItemBlocksDrain();
            auto *kept = static_cast<FreeItemBlocks::Block *>(block);
            kept->next = blocks.heads[sizeClass];
            blocks.heads[sizeClass] = kept;
            ++blocks.counts[sizeClass];
            return;
        }
    }
#else
    (void)size;
#endif
    ::operator delete(block);
}

const QString TagItem::dataFormat = QStringLiteral("[data]");

TagItem::TagItem(QObject *parent) : QObject(parent) {}

bool TagItem::isEmpty() const
{
    return false;
}

uint TagItem::equalityHash() const
{
    return qHash(type());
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
