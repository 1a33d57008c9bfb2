/*
 * Keeps the marks of changed cells current by reacting to signals of the store and the queue.
 * Before a tag is replaced, a clone of it goes into a hash; after a queue step, the cells touched
 * by the step are unmarked and then marked again where the current tag differs from the clone.
 * Saving or loading a file drops its clone, so that its current tag counts as the saved state. The
 * order matters: the clone must be taken before the replacement, and a file must be forgotten
 * before it is deleted.
 */
#include "app/model/ModifiedSelectionTracker.h"

#include "app/model/AudioFileModel.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/AudioFileProxyModel.h"
#include "app/model/CompoundOperation.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/OperationQueue.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemType.h"

ModifiedSelectionTracker::ModifiedSelectionTracker(IAudioFileModel *model, OperationQueue *queue, QObject *parent)
    : QObject(parent), _modifiedSelection(model)
{
    if (AudioFileModelData *store = model ? model->dataSource() : nullptr) {
        connect(store, &AudioFileModelData::audioFileLoaded, this, &ModifiedSelectionTracker::onAudioFileLoaded);
        connect(store, &AudioFileModelData::audioTagsAboutToBeReplaced, this,
                &ModifiedSelectionTracker::onAudioTagsAboutToBeReplaced);
        connect(store, &AudioFileModelData::audioFileAboutToBeDeleted, this,
                &ModifiedSelectionTracker::onAudioFileAboutToBeDeleted);
    }
    if (queue)
        connect(queue, &OperationQueue::changed, this, &ModifiedSelectionTracker::onOperationQueueChanged);
    QObject *itemModel = model ? model->itemModel() : nullptr;
    // The item model is either the table model or the proxy, and each has its own modelChanged to
    // forward to.
    if (auto *tableModel = qobject_cast<AudioFileModel *>(itemModel))
        connect(this, &ModifiedSelectionTracker::modifiedSelectionChanged, tableModel, &AudioFileModel::modelChanged);
    else if (auto *proxy = qobject_cast<AudioFileProxyModel *>(itemModel))
        connect(this, &ModifiedSelectionTracker::modifiedSelectionChanged, proxy, &AudioFileProxyModel::modelChanged);
}

void ModifiedSelectionTracker::onAudioFilesSaved(const QList<const AudioFile *> &audioFiles)
{
    for (const AudioFile *file : audioFiles) {
        updateSavedTag(file);
        _modifiedSelection.subtract(file);
    }
    emit modifiedSelectionChanged();
}

const AudioTag *ModifiedSelectionTracker::savedTag(const AudioFile *audioFile) const
{
    if (!audioFile)
        return nullptr;
    // The iterator is tested, not the pointer: an entry holding null means that the file had no
    // tag before its first change, while a missing entry means that its current tag is the saved
    // one.
    const auto saved = _savedTags.constFind(audioFile);
    return saved != _savedTags.cend() ? saved.value() : audioFile->tag(AudioTagType::All);
}

void ModifiedSelectionTracker::updateSavedTag(const AudioFile *audioFile)
{
    // The current tag is the saved state until it is next replaced.
    if (audioFile)
        delete _savedTags.take(audioFile);
}

void ModifiedSelectionTracker::onAudioTagsAboutToBeReplaced(const QList<const AudioFile *> &audioFiles)
{
    for (const AudioFile *file : audioFiles) {
        // Only the first replacement is copied. When tag A is replaced by B and then by C, the
        // entry stays A.
        if (!file || _savedTags.contains(file))
            continue;
        const AudioTag *tag = file->tag(AudioTagType::All);
        _savedTags.insert(file, tag ? tag->clone(this) : nullptr);
    }
}

void ModifiedSelectionTracker::processOperation(Operation *operation)
{
    if (auto *compound = qobject_cast<CompoundOperation *>(operation)) {
        const QList<Operation *> parts = compound->operations();
        for (Operation *part : parts)
            processOperation(part);
        return;
    }
    auto *update = qobject_cast<ModelUpdateOperation *>(operation);
    if (!update)
        return;
    const AudioFileSelection touched = update->modifiedSelection();
    // All touched cells lose their mark first and get it back only if they still differ: a title
    // changed from A to B is marked, and the undo to A leaves it unmarked.
    _modifiedSelection.subtract(touched);
    const AudioFileSelection::FileIndex &cells = touched.fileIndex();
    for (auto it = cells.constBegin(); it != cells.constEnd(); ++it) {
        const AudioFile *file = it.key();
        const QSet<TagItemType> differences =
            AudioTag::differentTagItemTypes(savedTag(file), file->tag(AudioTagType::All));
        for (TagItemType type : differences) {
            const ModelDataType dataType(type);
            // The comparison covers the whole tag, but cells outside this step keep the marks they
            // have.
            if (it.value().contains(dataType))
                _modifiedSelection.unite(file, dataType);
        }
    }
}

void ModifiedSelectionTracker::onAudioFileLoaded(AudioFile *audioFile)
{
    updateSavedTag(audioFile);
}

void ModifiedSelectionTracker::onAudioFileAboutToBeDeleted(AudioFile *audioFile)
{
    delete _savedTags.take(audioFile);
    _modifiedSelection.subtract(audioFile);
}

void ModifiedSelectionTracker::onOperationQueueChanged(Operation *operation)
{
    // Null comes from clearing the queue, which changes no tag, so the marks stay.
    if (operation)
        processOperation(operation);
    emit modifiedSelectionChanged();
}
