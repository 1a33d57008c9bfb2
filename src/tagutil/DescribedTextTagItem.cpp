/*
 * Extends the comparison, hash and truncation test of plain text items with the description, so
 * that two items match only when their descriptions match too.
 */
#include "tagutil/DescribedTextTagItem.h"

DescribedTextTagItem::DescribedTextTagItem(QObject *parent) : StringTagItem(parent) {}

DescribedTextTagItem::DescribedTextTagItem(const QString &text, const QString &description, QObject *parent)
    : StringTagItem(text, parent), _description(description)
{
}

bool DescribedTextTagItem::isEqual(const TagItem *other) const
{
    const auto *item = asSameType<DescribedTextTagItem>(other);
    return item && StringTagItem::isEqual(other) && item->_description == _description;
}

uint DescribedTextTagItem::equalityHash() const
{
    // The hash of the text part is the seed, so both things that isEqual compares enter the
    // result.
    return qHash(_description, StringTagItem::equalityHash());
}

bool DescribedTextTagItem::isTruncationOf(const TagItem *other) const
{
    const auto *item = asSameType<DescribedTextTagItem>(other);
    return item && item->_description == _description && StringTagItem::isTruncationOf(other);
}
