#pragma once

#include "tagutil/TagItemType.h"

#include <QList>

class AudioTag;
class AudioTaggingOptions;
class Mp4Box;
class QString;
class TagItem;

// Turns tag items into the item boxes of an MP4 "ilst" box: each type has its item box or freeform
// name and its value form. The texts of one box type or freeform name share one item box, a "data"
// box each, as other readers take several values; numbers and flags give one item box per item.
// The reading side is the MP4 reader's; the two are not exact mirrors (user-defined links come back
// as user-defined texts, "ORIGINAL YEAR" carries a whole date).
class Mp4TagEncoding
{
public:
    Mp4TagEncoding() = delete;

    // Appends to ilst the item boxes of the items of one type (in tag order); tag and options serve
    // the types that look at other items or at a setting. A type MP4 does not store appends nothing.
    static void createMp4TagBoxes_E(Mp4Box *ilst, const AudioTag *tag, const AudioTaggingOptions *options,
                                    TagItemType type, const QList<TagItem *> &items);
    // One text item box of boxType holding the texts of all items whole; nothing for no items.
    static void createMp4TextBoxes_E(Mp4Box *ilst, const QString &boxType, const QList<TagItem *> &items);
    // One freeform item box of the mean "com.apple.iTunes" and the name holding the texts of all items.
    static void createMp4ReverseDnsBoxes_E(Mp4Box *ilst, const QString &name, const QList<TagItem *> &items);

    // The item types MP4 metadata stores: every type that has an item box, and the track and disc
    // counts, which go into the number pairs. Built once.
    static const QList<TagItemType> &supportedTags();
};
