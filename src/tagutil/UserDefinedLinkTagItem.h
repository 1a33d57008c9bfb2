#pragma once

#include "tagutil/DescribedTextTagItem.h"

// A user defined link: the text is the link, the description names it.
class UserDefinedLinkTagItem final : public DescribedTextTagItem
{
public:
    using DescribedTextTagItem::DescribedTextTagItem;

    TagItem *clone(QObject *parent) const override;
    TagItemType type() const override { return TagItemType::UserDefinedLink; }
};
