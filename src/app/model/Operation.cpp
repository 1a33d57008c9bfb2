/*
 * Supplies what an operation inherits unless it overrides it: undo and redo are allowed, redo runs
 * apply_E again, and no files are reported as needed.
 */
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

QString Operation::stepDescription() const
{
    // The walk ends at the first parent that is no operation, such as the queue.
    for (const QObject *object = this; object; object = object->parent()) {
        const auto *operation = qobject_cast<const Operation *>(object);
        if (!operation)
            break;
        if (!operation->description().isEmpty())
            return operation->description();
    }
    return QString();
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
