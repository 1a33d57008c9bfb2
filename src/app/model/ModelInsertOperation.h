/*
 * Carries the files to insert from the caller to the table model, which reads them back from the
 * operation it is given.
 */
#pragma once

#include "app/model/ModelOperation.h"

#include <QList>

class ModelInsertOperation : public ModelOperation
{
    Q_OBJECT

public:
    ModelInsertOperation(const AudioFileSelection &selection, QObject *parent = nullptr);

    /* Set the list before apply_E(): undo and redo pass on the same operation and find the same
       list. */
    QList<AudioFile *> audioFiles() const { return _audioFiles; }
    void setAudioFiles(const QList<AudioFile *> &files) { _audioFiles = files; }

    void apply_E() override;
    void undo_E() override;
    void redo_E() override;
    bool canUndo() const override;
    bool canRedo() const override;
    QSet<const AudioFile *> referencedAudioFiles() const override;

private:
    QList<AudioFile *> _audioFiles;
};
