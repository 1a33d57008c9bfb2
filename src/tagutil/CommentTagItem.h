#pragma once

#include "tagutil/LocalizedTextTagItem.h"

// A comment (ID3v2 COMM) with its description and language.
class CommentTagItem final : public LocalizedTextTagItem
{
public:
    using LocalizedTextTagItem::LocalizedTextTagItem;

    TagItem *clone(QObject *parent) const override;
    TagItemType type() const override { return TagItemType::Comment; }
};
