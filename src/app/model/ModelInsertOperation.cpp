/*
 * Hands each step of an insertion to the table model of the selection, telling it by the apply
 * type which step is meant. The operation itself only carries the files and changes nothing.
 */
#include "app/model/ModelInsertOperation.h"

#include "app/model/IAudioFileModel.h"
#include "app/model/OperationApplyType.h"

ModelInsertOperation::ModelInsertOperation(const AudioFileSelection &selection, QObject *parent)
    : ModelOperation(selection, parent)
{
}

void ModelInsertOperation::apply_E()
{
    selection().model()->insert_E(this, OperationApplyType::Apply);
}

void ModelInsertOperation::undo_E()
{
    selection().model()->insert_E(this, OperationApplyType::Undo);
}

void ModelInsertOperation::redo_E()
{
    selection().model()->insert_E(this, OperationApplyType::Redo);
}

bool ModelInsertOperation::canUndo() const
{
    return true;
}

bool ModelInsertOperation::canRedo() const
{
    return true;
}

// A file listed twice is reported once, and the answer is the same before and after an undo.
QSet<const AudioFile *> ModelInsertOperation::referencedAudioFiles() const
{
    QSet<const AudioFile *> files;
    for (const AudioFile *file : _audioFiles)
        files.insert(file);
    return files;
}
