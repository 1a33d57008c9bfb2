/*
 * Runs its child operations as one through runAll, which calls the same step on each and remembers
 * whether one threw. The compound throws its own Exception only after the pass, so with three
 * parts of which the second fails, the third still runs. Nothing is rolled back on failure.
 */
#include "app/model/CompoundOperation.h"

#include "coreutil/Exception.h"
#include "coreutil/MessageId.h"

#include <algorithm>

namespace {

// Runs step on every operation, going on after a failure (which logged itself); true when one failed.
template <class Iterator, class Step>
bool runAll(Iterator begin, Iterator end, Step step)
{
    bool failed = false;
    for (Iterator it = begin; it != end; ++it) {
        try {
            step(*it);
        } catch (const Exception &) {
            // Only Exception is caught; anything else thrown leaves the loop at once and skips the
            // remaining parts.
            failed = true;
        }
    }
    return failed;
}

} // namespace

CompoundOperation::CompoundOperation(QObject *parent) : Operation(parent)
{
}

void CompoundOperation::addOperation(Operation *operation)
{
    // Requires a non-null operation; as a QObject child it is deleted with this object.
    operation->setParent(this);
    _operations.append(operation);
}

void CompoundOperation::apply_E()
{
    if (runAll(_operations.cbegin(), _operations.cend(), [](Operation *operation) { operation->apply_E(); }))
        throw Exception(0x5f94a363_msg);
}

void CompoundOperation::undo_E()
{
    // Reverse iterators, since a later part may build on what an earlier one did.
    if (runAll(_operations.crbegin(), _operations.crend(), [](Operation *operation) { operation->undo_E(); }))
        throw Exception(0x485ad418_msg);
}

void CompoundOperation::redo_E()
{
    if (runAll(_operations.cbegin(), _operations.cend(), [](Operation *operation) { operation->redo_E(); }))
        throw Exception(0x05e5dbee_msg);
}

bool CompoundOperation::canUndo() const
{
    return std::all_of(_operations.cbegin(), _operations.cend(),
                       [](const Operation *operation) { return operation->canUndo(); });
}

bool CompoundOperation::canRedo() const
{
    return std::all_of(_operations.cbegin(), _operations.cend(),
                       [](const Operation *operation) { return operation->canRedo(); });
}

QSet<const AudioFile *> CompoundOperation::referencedAudioFiles() const
{
    QSet<const AudioFile *> files;
    for (const Operation *operation : _operations)
        files.unite(operation->referencedAudioFiles());
    return files;
}
