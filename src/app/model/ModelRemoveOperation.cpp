/*
 * Hands each step of a removal to the table model of the selection, telling it by the apply type
 * which step is meant. The operation itself only carries the files and changes nothing.
 */
#include "app/model/ModelRemoveOperation.h"

#include "app/model/IAudioFileModel.h"
#include "app/model/OperationApplyType.h"

ModelRemoveOperation::ModelRemoveOperation(const AudioFileSelection &selection, QObject *parent)
    : ModelOperation(selection, parent)
{
}

void ModelRemoveOperation::apply_E()
{
    selection().model()->remove_E(this, OperationApplyType::Apply);
}

void ModelRemoveOperation::undo_E()
{
    selection().model()->remove_E(this, OperationApplyType::Undo);
}

void ModelRemoveOperation::redo_E()
{
    selection().model()->remove_E(this, OperationApplyType::Redo);
}

bool ModelRemoveOperation::canUndo() const
{
    return true;
}

bool ModelRemoveOperation::canRedo() const
{
    return true;
}

// Reports the files even while they are removed, since the list stays as it was set.
QSet<const AudioFile *> ModelRemoveOperation::referencedAudioFiles() const
{
    QSet<const AudioFile *> files;
    for (const AudioFile *file : _audioFiles)
        files.insert(file);
    return files;
}
