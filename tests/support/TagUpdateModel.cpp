/*
 * Applies update operations straight to a caller's audio files and tells listeners about it, with
 * no real table behind it. The two selection conversions ignore their input and return empty
 * results; selection() builds the cells a test needs instead.
 */
#include "support/TagUpdateModel.h"

#include "app/model/AudioFileSelection.h"
#include "app/model/ModelUpdateOperation.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"

#include <QItemSelection>

namespace TestSupport {

TagUpdateModel::TagUpdateModel(const QList<AudioFile *> &files, QObject *parent) : QObject(parent), _files(files)
{
}

void TagUpdateModel::update_E(ModelUpdateOperation *operation, OperationApplyType type)
{
    const QList<const AudioFile *> files = operation->audioFiles();
    // Files and tags are matched by index, so both lists must run in the same order.
    const QList<AudioTag *> tags =
        type == OperationApplyType::Undo ? operation->oldAudioTags() : operation->newAudioTags();
    for (int i = 0; i < files.size(); ++i) {
        auto *file = const_cast<AudioFile *>(files.at(i));
        // The file gets a clone, so the operation's own tag object stays separate from it. A null
        // entry leaves the file without a combined tag.
        file->setTag(tags.at(i) ? tags.at(i)->clone(nullptr) : nullptr, AudioTagType::All);
    }
    emit modelChanged();
    emit selectionUpdated();
}

AudioFileSelection TagUpdateModel::audioFileSelection(const QItemSelection &)
{
    return AudioFileSelection(this);
}

QItemSelection TagUpdateModel::itemSelection(const AudioFileSelection &) const
{
    return QItemSelection();
}

AudioFileSelection TagUpdateModel::selection(TagItemType type)
{
    AudioFileSelection cells(this);
    for (AudioFile *file : qAsConst(_files))
        cells.unite(file, ModelDataType(type));
    return cells;
}

} // namespace TestSupport
