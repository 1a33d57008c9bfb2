#pragma once

#include "tagutil/ArtworkTagType.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemType.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariant>

class ArtworkTagItem;
class TagInfo;
class TagItem;

// The format-neutral, in-memory form of one tag: tag items in tag order and an optional TagInfo
// saying where the tag lies in its stream. The tag owns both. Items are addressed by type and
// per-type index: the n-th item of a type counts only the items of that type, in tag order. No
// operation sorts the tag; operations that add items append them unless they take a position.
class AudioTag : public QObject
{
public:
    explicit AudioTag(QObject *parent = nullptr);

    // Takes info as child and deletes the one it replaces; null leaves the tag without TagInfo.
    void setInfo(TagInfo *info);
    TagInfo *info() const { return _info; }
    // The TagInfo's tag type; Unknown when there is no TagInfo or it does not say.
    AudioTagType tagType() const;
    AudioTag *clone(QObject *parent) const;

    // Reading; the items stay owned by the tag.
    QList<TagItem *> tagItems() const { return _items; }
    QList<TagItem *> tagItems(TagItemType type) const;
    TagItem *tagItem(TagItemType type, int index) const;
    int tagItemCount(TagItemType type) const;
    bool contains(TagItemType type) const;
    QString tagString(TagItemType type, int index, const QString &format = QString()) const;
    QStringList tagStrings(TagItemType type, const QString &format = QString()) const;
    QVariant tagValue(TagItemType type, int index) const;
    QList<QVariant> tagValues(TagItemType type) const;
    QMap<TagItemType, QList<TagItem *>> tagItemGroups() const;
    QList<ArtworkTagType> artworkTypes() const;
    QList<ArtworkTagItem *> artworkTagItems(ArtworkTagType type) const;
    // "number/count" for every number item with a count item of the same per-type index, else the
    // number alone.
    QStringList obtainNumberStrings(TagItemType numberType, TagItemType countType) const;
    // The single artists that make up a combined artist text, in text order; every artist when no
    // artist item combines the others.
    QList<TagItem *> singleArtistTagItems() const;

    // Editing. Items handed in become children of the tag; items dropped are deleted.
    void appendTagItem(TagItem *item);
    // Before the index-th item of the item's type, or appended; returns the item's per-type index.
    int insertTagItem(TagItem *item, int index);
    // Replaces the index-th item of the item's type, or appends; returns the item's per-type index.
    int setTagItem(TagItem *item, int index);
    // A new item holding value, placed as setTagItem places it; -1 when the item rejects the value.
    int setTagValue(TagItemType type, const QVariant &value, int index);
    // Replaces every item of the type by items, which end up at the end of the tag in their order.
    void setTagItems(TagItemType type, const QList<TagItem *> &items);
    // Replaces every item of the type by new items holding values. A rejected value makes the call
    // return false: at once and without change when skip is false, after dropping it otherwise.
    bool setTagValues(TagItemType type, const QList<QVariant> &values, bool skip);
    bool removeTagItem(TagItemType type, int index);
    void removeTagItems(TagItemType type);
    void removeEmptyTagItems();
    // Trims every string item; identifier items also lose one enclosing "{" and "}". Returns
    // whether any item changed.
    bool trimStringTagItems();
    // Deletes every item; the TagInfo stays.
    void clear();
    void copyTagItemsFrom(const AudioTag *other);
    void copyTagItemsFrom(const AudioTag *other, TagItemType type);
    // Moves every item of other to the end of this tag; other keeps its TagInfo.
    void takeTagItemsFrom(AudioTag *other);
    // Reads a pair such as "3/12" and appends a number item and a count item for what it finds.
    void appendNumberString(const QString &text, TagItemType numberType, TagItemType countType);

    // Combination and comparison.
    // A new tag that merges the items of tags: Vorbis comment, ID3v2, APE, Lyrics3 and ID3v1 first,
    // then the rest in list order; duplicates and cut-off copies dropped, a combined artist first.
    static AudioTag *combineTags(const QList<const AudioTag *> &tags, QObject *parent);
    // Deletes every item equal to an earlier item.
    void removeDuplicateTagItems();
    // The tag as a save writes it into the audio file at audioPath (told as identifier): a copy
    // without the linked covers whose file there holds no image (ArtworkTagItem::linksToNoImage),
    // each left out with one warning; null when there is none, and the tag is written as it is.
    AudioTag *withoutLinksToNoImage(const QString &audioPath, const QString &identifier, QObject *parent) const;
    // When one item's text contains the texts of all others, puts it first and the others after it
    // in the order they occur in its text; returns whether it did.
    static bool reorderMultipleArtistTagItems(QList<TagItem *> &items);
    // The static reordering applied to the tag's artist items, which then move to the tag's end.
    void reorderMultipleArtistTagItems();
    // The types whose item lists differ between a and b; a null tag counts as a tag without items.
    static QSet<TagItemType> differentTagItemTypes(const AudioTag *a, const AudioTag *b);

private:
    // The list position of the index-th item of type, -1 when there is none.
    int position(TagItemType type, int index) const;
    // Room for count children, the TagInfo included, made at once.
    void reserveChildren(int count);
    void take(TagItem *item);
    // Appends the item and returns its per-type index.
    int appendCounted(TagItem *item);
    // Deletes and removes the items at the positions for which drop answers true, from the end.
    template <typename Predicate>
    void removeWhere(Predicate drop);
    // Deletes the count items whose entry in drops (one per item, in tag order) is true.
    void dropItems(const bool *drops, int count);
    static TagItem *createItem(TagItemType type, const QVariant &value, QObject *owner);

    QList<TagItem *> _items;
    TagInfo *_info = nullptr;
};
