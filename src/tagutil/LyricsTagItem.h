#pragma once

#include "tagutil/LocalizedTextTagItem.h"

// Unsynchronised song lyrics (ID3v2 USLT) with their description and language.
class LyricsTagItem final : public LocalizedTextTagItem
{
public:
    using LocalizedTextTagItem::LocalizedTextTagItem;

    TagItem *clone(QObject *parent) const override;
    TagItemType type() const override { return TagItemType::Lyrics; }
};
