/*
 * Moves operations between an undo and a redo stack, the last element of each being the next to
 * run. Apply, undo and redo share one pattern: run the step under a local logger, push the
 * operation even if it threw an Exception, emit the specific signal and then changed, and show the
 * problems last. Receivers of the signals therefore see stacks that are already settled.
 */
#include "app/model/OperationQueue.h"

#include "app/model/Operation.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/LogEvent.h"
#include "guiutil/LogMessageDialog.h"

#include <QWidget>

OperationQueue::OperationQueue(QObject *parent) : QObject(parent)
{
}

// The operations are children: they go with the queue.
OperationQueue::~OperationQueue() = default;

void OperationQueue::setUndoLimit(int limit)
{
    // With at least 1, the trimming in apply cannot delete the operation just pushed, which the
    // signals still need.
    _undoLimit = qMax(limit, 1);
}

Operation *OperationQueue::nextUndoOperation() const
{
    return _undoStack.isEmpty() ? nullptr : _undoStack.last();
}

Operation *OperationQueue::nextRedoOperation() const
{
    return _redoStack.isEmpty() ? nullptr : _redoStack.last();
}

QSet<const AudioFile *> OperationQueue::referencedAudioFiles() const
{
    QSet<const AudioFile *> files;
    for (const Operation *operation : _undoStack)
        files.unite(operation->referencedAudioFiles());
    for (const Operation *operation : _redoStack)
        files.unite(operation->referencedAudioFiles());
    return files;
}

void OperationQueue::apply(Operation *operation, Problems problems)
{
    // A pointer held twice by the stacks would be deleted twice.
    if (!operation || _undoStack.contains(operation) || _redoStack.contains(operation))
        return;
    operation->setParent(this);
    // From here on the logger receives everything logged anywhere in the process, also by the
    // slots of the signals below, until it goes out of scope.
    BufferedLogger logger;
    try {
        operation->apply_E();
    } catch (const Exception &) {
        // Logged when it was made; the logger holds it.
    }
    _undoStack.append(operation);
    while (_undoStack.size() > _undoLimit)
        delete _undoStack.takeFirst();
    // With A and B applied and B undone, applying C deletes B and leaves A and C to undo.
    while (!_redoStack.isEmpty())
        delete _redoStack.takeLast();
    emit operationApplied(operation);
    emit changed(operation);
    if (problems == Problems::Show)
        showProblems(&logger);
}

void OperationQueue::undo()
{
    if (_undoStack.isEmpty())
        return;
    Operation *operation = _undoStack.takeLast();
    // The operation is off the stack while canUndo runs; a refusal puts it back on top and sends
    // no signal.
    if (!operation->canUndo()) {
        _undoStack.append(operation);
        return;
    }
    BufferedLogger logger;
    try {
        operation->undo_E();
    } catch (const Exception &) {
    }
    _redoStack.append(operation);
    emit operationUndone(operation);
    emit changed(operation);
    showProblems(&logger);
}

void OperationQueue::redo()
{
    if (_redoStack.isEmpty())
        return;
    Operation *operation = _redoStack.takeLast();
    if (!operation->canRedo()) {
        _redoStack.append(operation);
        return;
    }
    BufferedLogger logger;
    try {
        operation->redo_E();
    } catch (const Exception &) {
    }
    // No limit here: the operation was on the undo stack before.
    _undoStack.append(operation);
    emit operationRedone(operation);
    emit changed(operation);
    showProblems(&logger);
}

void OperationQueue::clear()
{
    // Each operation leaves its stack before it is deleted, the newest first.
    while (!_undoStack.isEmpty())
        delete _undoStack.takeLast();
    while (!_redoStack.isEmpty())
        delete _redoStack.takeLast();
    emit changed(nullptr);
}

void OperationQueue::showProblems(const BufferedLogger *logger)
{
    // A step that logged neither a warning nor an error opens no dialog.
    if (logger->lastErrorOrWarning().type() == MessageType::None)
        return;
    LogMessageDialog::showDialog(logger, qobject_cast<QWidget *>(parent()));
}
