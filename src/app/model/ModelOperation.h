#pragma once

#include "app/model/AudioFileSelection.h"
#include "app/model/Operation.h"

// An operation whose apply, undo and redo are the work of its selection's table model.
class ModelOperation : public Operation
{
    Q_OBJECT

public:
    ModelOperation(const AudioFileSelection &selection, QObject *parent = nullptr);

    const AudioFileSelection &selection() const { return _selection; }

private:
    AudioFileSelection _selection;
};
