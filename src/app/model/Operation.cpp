#include "app/model/Operation.h"

Operation::Operation(QObject *parent) : QObject(parent)
{
}

Operation::~Operation() = default;

void Operation::setUseDefaultDescription(bool useDefault)
{
    if (useDefault)
        _description = QString();
}

void Operation::redo_E()
{
    apply_E();
}

bool Operation::canUndo() const
{
    return true;
}

bool Operation::canRedo() const
{
    return true;
}

QSet<const AudioFile *> Operation::referencedAudioFiles() const
{
    return {};
}
