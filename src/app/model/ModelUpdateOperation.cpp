/*
 * Keeps a pair of tags for each file: a snapshot of the combined tag and a copy to edit. Callers
 * edit the copy from newAudioTag() and may narrow it by update rules; apply, undo and redo then
 * pass the operation to the table model. The previews work out what a rule would give without
 * changing either tag. The set of modified cells is derived from the pairs when asked for and kept
 * until a tag is handed out or restricted.
 */
#include "app/model/ModelUpdateOperation.h"

#include "app/model/IAudioFileModel.h"
#include "app/model/OperationApplyType.h"
#include "app/model/UpdateSet.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItem.h"

#include <QSet>

#include <algorithm>
#include <memory>

namespace {

// Width times height in 64 bits: a header may claim 65535 x 65535.
qint64 largestImage(const QList<ArtworkTagItem *> &covers)
{
    // An empty list gives -1 and so ranks below a cover of 0 x 0 pixels.
    qint64 largest = -1;
    for (const ArtworkTagItem *cover : covers) {
        const QSize size = cover->image().size();
        largest = std::max(largest, qint64(size.width()) * qint64(size.height()));
    }
    return largest;
}

QList<TagItem *> asTagItems(const QList<ArtworkTagItem *> &covers)
{
    QList<TagItem *> items;
    for (ArtworkTagItem *cover : covers)
        items.append(cover);
    return items;
}

// Decides separately for each cover type, so a new front cover never displaces an old back cover.
// The result follows the sorted order of the types and holds the tags' own items, not copies.
QList<TagItem *> previewCovers(const AudioTag *oldTag, const AudioTag *newTag, UpdateType updateType)
{
    const QList<ArtworkTagType> oldTypes = oldTag->artworkTypes();
    const QList<ArtworkTagType> newTypes = newTag->artworkTypes();
    QList<TagItem *> result;
    const QList<ArtworkTagType> order = ArtworkTagItem::sortedArtworkTagTypes();
    for (ArtworkTagType type : order) {
        const bool inOld = oldTypes.contains(type);
        const bool inNew = newTypes.contains(type);
        const QList<ArtworkTagItem *> oldCovers = inOld ? oldTag->artworkTagItems(type) : QList<ArtworkTagItem *>();
        const QList<ArtworkTagItem *> newCovers = inNew ? newTag->artworkTagItems(type) : QList<ArtworkTagItem *>();
        // A type that only one of the tags has is taken whatever the rule, so even UpdateAlways
        // keeps an old cover that has no counterpart.
        if (inOld && !inNew) {
            result += asTagItems(oldCovers);
        } else if (inNew && !inOld) {
            result += asTagItems(newCovers);
        } else if (inOld && inNew) {
            switch (updateType) {
            case UpdateAlways:
                result += asTagItems(newCovers);
                break;
            case UpdateIfBetter:
                // Compares the largest image on each side and takes one side whole. Old 500 x 500
                // (250000) beats new 600 x 400 (240000); on a tie the new covers win.
                result += asTagItems(largestImage(newCovers) < largestImage(oldCovers) ? oldCovers : newCovers);
                break;
            case UpdateIfEmpty:
                result += asTagItems(oldCovers);
                break;
            case KeepExistingAddNew:
                // The new tag starts as a copy of the old one: a cover already there is not added
                // a second time.
                result += asTagItems(oldCovers);
                for (ArtworkTagItem *cover : newCovers) {
                    if (std::none_of(oldCovers.cbegin(), oldCovers.cend(),
                                     [cover](const ArtworkTagItem *old) { return old->isEqual(cover); }))
                        result.append(cover);
                }
                break;
            case NoUpdateRule:
                break;
            }
        }
    }
    return result;
}

// Rule 0, and rules 2 and 4 on types other than covers, have no meaning for a restriction: such
// an entry keeps the old values rather than deleting them.
bool restrictionHasMeaning(TagItemType type, UpdateType updateType)
{
    // For example, UpdateIfBetter on a text field makes previewTagItems() return nothing, and
    // storing that would empty the field.
    if (type == TagItemType::Artwork)
        return updateType != NoUpdateRule;
    return updateType == UpdateAlways || updateType == UpdateIfEmpty;
}

QList<TagItem *> clones(const QList<TagItem *> &items, QObject *parent)
{
    QList<TagItem *> copies;
    for (const TagItem *item : items)
        copies.append(item->clone(parent));
    return copies;
}

} // namespace

ModelUpdateOperation::ModelUpdateOperation(const AudioFileSelection &selection, QObject *parent)
    : ModelOperation(selection, parent), _modifiedSelection(selection.model())
{
}

// The first call for a file takes the snapshot; later calls return the same tag, so edits add up
// and the old values stay those of the first call. Editing may follow, so the cached selection is
// marked stale here; ask again for the tag before editing it after modifiedSelection().
AudioTag *ModelUpdateOperation::newAudioTag(const AudioFile *file)
{
    _modifiedSelectionDirty = true;
    auto it = _tags.find(file);
    if (it != _tags.end())
        return it.value().second;
    const AudioTag *combined = file->tag(AudioTagType::All);
    // A file without a combined tag gets a null old tag and a blank new one. The null is kept on
    // purpose: the restrictions and previews read it as "nothing to protect".
    AudioTag *oldTag = combined ? combined->clone(this) : nullptr;
    AudioTag *newTag = combined ? combined->clone(this) : new AudioTag(this);
    _tags.insert(file, qMakePair(oldTag, newTag));
    return newTag;
}

QList<AudioTag *> ModelUpdateOperation::newAudioTags() const
{
    // The tags handed out can be edited, so the cache is stale even though this method is const.
    _modifiedSelectionDirty = true;
    QList<AudioTag *> tags;
    for (const auto &pair : _tags)
        tags.append(pair.second);
    return tags;
}

// Runs through the pairs in the same order as newAudioTags(), so equal positions belong to the
// same file while no file is added. An entry is null where the file had no tag.
QList<AudioTag *> ModelUpdateOperation::oldAudioTags() const
{
    QList<AudioTag *> tags;
    for (const auto &pair : _tags)
        tags.append(pair.first);
    return tags;
}

AudioFileSelection ModelUpdateOperation::modifiedSelection() const
{
    if (_modifiedSelectionDirty) {
        // Rebuilds the selection from nothing, so a field edited back to its old value drops out
        // again.
        _modifiedSelectionDirty = false;
        _modifiedSelection.clear();
        for (auto it = _tags.cbegin(); it != _tags.cend(); ++it) {
            const QSet<TagItemType> types = AudioTag::differentTagItemTypes(it.value().first, it.value().second);
            for (TagItemType type : types)
                _modifiedSelection.unite(it.key(), ModelDataType(type));
        }
    }
    return _modifiedSelection;
}

QList<TagItem *> ModelUpdateOperation::oldTagItems(const AudioFile *file, TagItemType type) const
{
    // An unknown file yields a pair of null pointers and so an empty list.
    const AudioTag *oldTag = _tags.value(file).first;
    return oldTag ? oldTag->tagItems(type) : QList<TagItem *>();
}

// Returns items that still belong to the old or new tag; clone them before changing either tag.
// With only one tag present its items are returned whatever the rule.
QList<TagItem *> ModelUpdateOperation::previewTagItems(const AudioFile *file, TagItemType type,
                                                       UpdateType updateType) const
{
    const auto it = _tags.constFind(file);
    if (it == _tags.cend())
        return {};
    const AudioTag *oldTag = it.value().first;
    const AudioTag *newTag = it.value().second;
    if (!oldTag && !newTag)
        return {};
    if (!oldTag)
        return newTag->tagItems(type);
    if (!newTag)
        return oldTag->tagItems(type);
    if (type == TagItemType::Artwork)
        return previewCovers(oldTag, newTag, updateType);
    switch (updateType) {
    case UpdateAlways:
        return newTag->tagItems(type);
    case UpdateIfEmpty: {
        // Only the first item decides: if it is missing or empty, the new items replace the whole
        // field.
        const TagItem *first = oldTag->tagItem(type, 0);
        return first && !first->isEmpty() ? oldTag->tagItems(type) : newTag->tagItems(type);
    }
    case NoUpdateRule:
    case UpdateIfBetter:
    case KeepExistingAddNew:
        break;
    }
    return {};
}

bool ModelUpdateOperation::previewIsChanged(const AudioFile *file, ModelDataType dataType, UpdateType updateType) const
{
    if (dataType.category() != ModelDataTypeCategory::TagField)
        return false;
    const auto type = static_cast<TagItemType>(dataType.type());
    const QList<TagItem *> preview = previewTagItems(file, type, updateType);
    const QList<TagItem *> old = oldTagItems(file, type);
    // Items are compared position by position, so the same values in another order count as a
    // change.
    if (preview.size() != old.size())
        return true;
    for (int i = 0; i < old.size(); ++i) {
        // True when exactly one of the two pointers is null; two nulls count as equal.
        if (!old.at(i) != !preview.at(i))
            return true;
        if (old.at(i) && !old.at(i)->isEqual(preview.at(i)))
            return true;
    }
    return false;
}

// Rewrites one field in the new tag of each file and leaves its other fields alone. The rule's
// result becomes the new value, so a second restriction starts from the first one's outcome.
void ModelUpdateOperation::restrictByUpdateType(ModelDataType dataType, UpdateType updateType)
{
    if (dataType.category() != ModelDataTypeCategory::TagField)
        return;
    _modifiedSelectionDirty = true;
    const auto type = static_cast<TagItemType>(dataType.type());
    for (auto it = _tags.cbegin(); it != _tags.cend(); ++it) {
        // Without an old tag the preview is the new tag's own field, so the rule changes nothing
        // there.
        AudioTag *newTag = it.value().second;
        // Clone before replacing: the preview may hold the new tag's own items.
        const QList<TagItem *> source = restrictionHasMeaning(type, updateType) || !it.value().first
                                            ? previewTagItems(it.key(), type, updateType)
                                            : oldTagItems(it.key(), type);
        const QList<TagItem *> items = clones(source, newTag);
        newTag->setTagItems(type, items);
    }
}

void ModelUpdateOperation::restrictByUpdateSet(const UpdateSet &set)
{
    _modifiedSelectionDirty = true;
    // The set with id 0 limits covers only; all other fields keep their new values.
    if (set.id == 0) {
        restrictByUpdateType(ModelDataType(TagItemType::Artwork), UpdateIfBetter);
        return;
    }
    QObject holder;
    for (auto it = _tags.cbegin(); it != _tags.cend(); ++it) {
        const AudioTag *oldTag = it.value().first;
        // Starting from the old values means that a field the set does not name loses its edit.
        // Without an old tag the start is blank, so only the named fields remain.
        AudioTag *working = oldTag ? oldTag->clone(&holder) : new AudioTag(&holder);
        for (auto entry = set.updateTypes.cbegin(); entry != set.updateTypes.cend(); ++entry) {
            if (entry.key().category() != ModelDataTypeCategory::TagField)
                continue;
            const auto type = static_cast<TagItemType>(entry.key().type());
            if (oldTag && !restrictionHasMeaning(type, entry.value()))
                continue; // the working tag holds the old values
            // previewTagItems() reads the new tag, which therefore stays untouched until all
            // entries are done.
            working->setTagItems(type, clones(previewTagItems(it.key(), type, entry.value()), working));
        }
        AudioTag *newTag = it.value().second;
        // Runs after the last preview of this file; the holder deletes the working tag when the
        // function ends.
        newTag->clear();
        newTag->takeTagItemsFrom(working);
    }
}

QString ModelUpdateOperation::defaultDescription() const
{
    const AudioFileSelection modified = modifiedSelection();
    const QList<ModelDataType> dataTypes = modified.dataTypes();
    const int n = dataTypes.size();
    UiString text;
    // Up to five fields are named one by one; from six on the text receives only the files.
    if (n > 5) {
        text = UiString(0x0f0ac303_msg);
    } else {
        UiString list = UiString::enumString(n);
        for (const ModelDataType &type : dataTypes)
            list.arg(toUiString(type));
        text = UiString(0x7aad7533_msg);
        text.arg(list);
    }
    text.arg(toUiString(modified.audioFiles()));
    return text.toString(false);
}

void ModelUpdateOperation::apply_E()
{
    // A description set by the caller is kept; otherwise one is made from the fields that differ
    // now, before the model runs the update.
    if (description().isEmpty())
        setDescription(defaultDescription());
    selection().model()->update_E(this, OperationApplyType::Apply);
}

void ModelUpdateOperation::undo_E()
{
    selection().model()->update_E(this, OperationApplyType::Undo);
}

void ModelUpdateOperation::redo_E()
{
    selection().model()->update_E(this, OperationApplyType::Redo);
}

bool ModelUpdateOperation::canUndo() const
{
    return true;
}

bool ModelUpdateOperation::canRedo() const
{
    return true;
}

// Includes files whose old and new tags do not differ, unlike modifiedSelection().
QSet<const AudioFile *> ModelUpdateOperation::referencedAudioFiles() const
{
    QSet<const AudioFile *> files;
    for (auto it = _tags.cbegin(); it != _tags.cend(); ++it)
        files.insert(it.key());
    return files;
}
