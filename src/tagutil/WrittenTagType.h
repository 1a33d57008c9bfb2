#pragma once

#include "tagutil/AudioTagType.h"

#include <QMetaType>

// What saving a combined tag does with one tag type of a stream type.
enum class WrittenTagUpdateType : int {
    Save = 0,   // write or update the tag
    Keep = 1,   // leave the tag as it is
    Remove = 2, // remove the tag
};

// A tag type with its update type; a plain value.
struct WrittenTagType
{
    AudioTagType tagType = AudioTagType::Unknown;
    WrittenTagUpdateType updateType = WrittenTagUpdateType::Save;

    friend bool operator==(const WrittenTagType &a, const WrittenTagType &b)
    {
        return a.tagType == b.tagType && a.updateType == b.updateType;
    }
    friend bool operator!=(const WrittenTagType &a, const WrittenTagType &b) { return !(a == b); }
};

Q_DECLARE_METATYPE(WrittenTagType)
