#pragma once

#include "tagutil/TagItemCategory.h"
#include "tagutil/TagItemDataType.h"
#include "tagutil/TagItemType.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <typeinfo>

// One field of a tag: a title, a track number, an album cover, a comment with its language. There is
// one leaf class per TagItemType; the rest of the program creates items by type through the prototype
// registry (create) and reaches their values through the virtual operations below.
//
// An item is owned through the QObject parent tree: by the tag that holds it, by the parent it was
// given, or by the caller when it has none. Items are used by one thread at a time. Tag item classes
// carry no meta-object of their own.
class TagItem : public QObject
{
public:
    explicit TagItem(QObject *parent);

    // A new item of the same leaf class holding a deep copy of every field, with the given parent.
    virtual TagItem *clone(QObject *parent) const = 0;
    // Whether other (not null) has the same type and an equal value; each class says which fields count.
    virtual bool isEqual(const TagItem *other) const = 0;
    // A hash of what isEqual compares: equal items have equal hashes. A tag finds its equal items
    // by it instead of comparing each item with every other one.
    virtual uint equalityHash() const;
    // The item holds nothing worth keeping.
    virtual bool isEmpty() const;
    // This item's value is a cut-off form of the value of other (not null), an item of the same type.
    virtual bool isTruncationOf(const TagItem *other) const;
    // Whether toString gives the value as text.
    virtual bool hasStringRepresentation() const;
    // The value as text: an empty format asks for the display form, dataFormat for the machine form,
    // any other text for an item-specific form.
    virtual QString toString(const QString &format) const;
    // Whether value and setValue carry the item's whole value as one QVariant.
    virtual bool hasValue() const;
    virtual QVariant value() const;
    // Takes the value and returns true when it converts; otherwise returns false and changes nothing.
    virtual bool setValue(const QVariant &value);
    virtual TagItemType type() const = 0;
    virtual TagItemDataType dataType() const;

    // A new item of the type holding the default value of its class; null for a number outside the table.
    static TagItem *create(TagItemType type, QObject *parent);
    static bool hasStringRepresentation(TagItemType type);
    static TagItemDataType dataType(TagItemType type);
    // The types of a category in the order in which they are shown; empty for an unknown category.
    static QList<TagItemType> byCategory(TagItemCategory category);
    // Both lists have the same length and, position by position, both entries are null or the entry
    // of a isEqual the entry of b.
    static bool areEqual(const QList<const TagItem *> &a, const QList<const TagItem *> &b);

    // The format of toString that asks for the machine form, the one stored or exchanged as text.
    static const QString dataFormat;

    // Items come and go by the dozen with every file read: the memory of the small ones is taken
    // from those the thread freed last, not from the heap each time.
    static void *operator new(std::size_t size);
    static void operator delete(void *block, std::size_t size) noexcept;

    template <class T>
    class Prototype;

protected:
    // Other as a T when it is of this item's type (the same leaf class), else null. Called by T's own
    // methods: an item of this item's leaf class is then a T as this one is, which needs no search.
    template <class T>
    const T *asSameType(const TagItem *other) const
    {
        if (!other || other->type() != type())
            return nullptr;
        if (typeid(*other) == typeid(*this))
            return static_cast<const T *>(other);
        return dynamic_cast<const T *>(other);
    }

private:
    // The registry's default item of the type, null outside the table. The registry holds one per
    // type, built on first use and only read afterwards.
    static const TagItem *_prototype(TagItemType type);
};

// Registers the one default item of the leaf class T.
template <class T>
class TagItem::Prototype
{
public:
    static void registerIn(const TagItem *(&registry)[tagItemTypeCount])
    {
        static const T tagItem(nullptr);
        const int number = static_cast<int>(tagItem.type());
        if (number >= 0 && number < tagItemTypeCount && !registry[number])
            registry[number] = &tagItem;
    }
};

// A leaf class that adds nothing to its value class but its type. Its clone is defined in the value
// class's source file by QUAVERO_DEFINE_PLAIN_TAG_ITEM, through the value class's copyValueFrom.
#define QUAVERO_DECLARE_PLAIN_TAG_ITEM(Base, Name)                                                       \
    class Name##TagItem final : public Base                                                              \
    {                                                                                                    \
    public:                                                                                              \
        using Base::Base;                                                                                \
        TagItem *clone(QObject *parent) const override;                                                  \
        TagItemType type() const override { return TagItemType::Name; }                                  \
    };

#define QUAVERO_DEFINE_PLAIN_TAG_ITEM(Name)                                                              \
    TagItem *Name##TagItem::clone(QObject *parent) const                                                 \
    {                                                                                                    \
        auto *item = new Name##TagItem(parent);                                                          \
        item->copyValueFrom(*this);                                                                      \
        return item;                                                                                     \
    }
