#pragma once

#include "tagutil/DescribedTextTagItem.h"

// A user defined text field: the text is its value, the description its name.
class UserDefinedTextTagItem final : public DescribedTextTagItem
{
public:
    using DescribedTextTagItem::DescribedTextTagItem;

    TagItem *clone(QObject *parent) const override;
    TagItemType type() const override { return TagItemType::UserDefinedText; }
};
